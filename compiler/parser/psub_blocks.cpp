// Routine bodies: the entry and exit blocks put around a body, the initial
// values of variables and the test whether a routine may be inlined.
#include "parser/psub.h"

#include <cstdint>

#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "nodes/nadd.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncnv_kinds_helpers.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/ngenutil.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/node.h"
#include "nodes/nutils.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The routine flags that keep a body from being inlined, in the order they
// are tested, with the reason the hint names.
struct tinlineblocker {
  tprocinfoflag flag;
  const char* reason;
};
// check_inlining_possible stops at the first row whose flag is set, so the row order decides which
// reason is named. A body with both pi_has_assembler_block and pi_has_inherited is reported as
// "assembler" only.
constexpr tinlineblocker psub_inline_blockers[] = {
    {pi_has_assembler_block, "assembler"},
    {pi_has_global_goto, "global goto"},
    {pi_has_nested_exit, "nested exit"},
    {pi_calls_c_varargs, "called C-style varargs functions"},
    {pi_has_inherited, "inherited"},
};

// The reason a parameter keeps the routine from being inlined; nil when it
// does not.
const char* psub_parameter_blocker(const tparavarsym* para) {
  tdef* def = para->var_def;
  if (is_array_of_const_type(def) || is_variant_array_type(def)) return "array of const";
  if (is_open_array_type(def)) return "open array";
  // A formal parameter is an obstacle only when it is not passed with vs_value. The null test is
  // needed because def_kind is read directly here.
  if (def != nullptr && def->def_kind == formaldef && para->var_spez != vs_value) return "formal parameter";
  return nullptr;
}

// The local switches given switched off while a block is built, restored
// when it is done.
class tpsubswitchesoff {
 public:
  // The whole switch set is saved, not just the two checks, so the destructor puts back the exact
  // earlier state, even when an exception leaves the scope. Until then everything that reads
  // current_settings sees range and object checks off.
  tpsubswitchesoff() : saved_(current_settings.local_switches) {
    current_settings.local_switches.exclude(cs_check_range);
    current_settings.local_switches.exclude(cs_check_object);
  }
  ~tpsubswitchesoff() { current_settings.local_switches = saved_; }
  // A copy would write the saved set back a second time, at the end of its own life, and could
  // undo a later change of the switches.
  tpsubswitchesoff(const tpsubswitchesoff&) = delete;
  tpsubswitchesoff& operator=(const tpsubswitchesoff&) = delete;

 private:
  tlocalswitches saved_;
};

tnode* psub_ordinal(std::int64_t value, tdef* type) {
  return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(value), type, false);
}

// Gives both sides of an assignment or comparison the same pointer type. The entry block relies on
// this to store the result of NEWINSTANCE in Self and to compare vmt with the constant 1.
tnode* psub_untyped(tnode* node) { return typeconvnode_class->create_internal_conversion(node, void_pointer_type); }

tnode* psub_pointer_constant(aword value) {
  return pointerconstnode_class->create_pointer_constant(value, void_pointer_type);
}

tnode* psub_binary(tnodetype kind, tnode* left, tnode* right) {
  return addnode_class->create_binary_operator(kind, left, right);
}

tnode* psub_not_nil(tnode* value) { return psub_binary(unequaln, value, nilnode_class->create_nil()); }

// The table comes from the symbol's owner, so a new local has to be inserted into its table before
// it is loaded. wrap_constructor_body keeps to this order with its marker variable.
tnode* psub_load(tsym* sym) { return loadnode_class->create_load(sym, sym->owner); }

// Puts the statement in front of the first statement of the block; what
// is given must be a block (internal error 2027010240).
void psub_put_in_front(tnode* block, tnode* statement) {
  // The statement belongs to this function from the call on. It is freed before the error is
  // reported because it is not yet linked into any tree.
  if (block->nodetype != blockn) {
    delete statement;
    report_internal_error(2027010240);
  }
  // The old first statement becomes the successor of the new one, so repeated calls build the list
  // backwards: adding A and then B gives B, A and then the former contents. An empty block ends up
  // with a single statement.
  auto* list = static_cast<tblocknode*>(block);
  list->left = statementnode_class->create_statement(statement, list->left);
}

// The structure whose routine is compiled, nil for a plain routine.
tabstractrecorddef* psub_current_structure() {
  // An explicitly set current structure wins. The owner of the routine being compiled is only the
  // fallback.
  tdef* def = current_structure_def;
  if (def == nullptr && current_procinfo != nullptr && current_procinfo->procdef != nullptr)
    def = current_procinfo->procdef->owner_struct;
  // Only objects and records pass, which is what makes the cast below valid. The callers treat nil
  // as a routine without instance handling.
  if (def == nullptr || (def->def_kind != objectdef && def->def_kind != recorddef)) return nullptr;
  return static_cast<tabstractrecorddef*>(def);
}

// Without routine information the answer is potype_none. This matches neither constructor nor
// destructor, so the block builders add no instance code.
tproctypeoption psub_current_kind() {
  if (current_procinfo == nullptr || current_procinfo->procdef == nullptr) return potype_none;
  return current_procinfo->procdef->routine_kind;
}

// The class a class's or class helper's methods are looked up in; nil for
// any other kind.
tobjectdef* psub_class_of(tabstractrecorddef* structure) {
  if (is_class_type(structure)) return static_cast<tobjectdef*>(structure);
  if (is_helper_type(structure)) {
    // A helper has no instance of its own to create, so the methods are searched in the class it
    // extends. A helper for something other than a class gives nil.
    tdef* extended = static_cast<tobjectdef*>(structure)->extended_def;
    if (is_class_type(extended)) return static_cast<tobjectdef*>(extended);
  }
  return nullptr;
}

tnode* psub_method_call(tprocsym* method, tnode* object, tcallnodeflags flags = {}) {
  return callnode_class->create_call(nullptr, method, method->owner, object, flags, nullptr);
}

// The jump-back points of the labels reached by a non-local goto: a label
// without a jump buffer is never the target of one.
void psub_add_label_jump_backs(tstatementnode*& cursor) {
  if (!current_settings.mode_switches.contains(m_non_local_goto)) return;
  if (current_procinfo == nullptr || current_procinfo->procdef == nullptr) return;
  TSymtable* locals = current_procinfo->procdef->local_table;
  if (locals == nullptr) return;
  for (std::int32_t i = 0; i < locals->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(locals->symbols->item_at(i));
    if (sym->sym_kind != labelsym) continue;
    auto* label = static_cast<tlabelsym*>(sym);
    if (label->jump_buffer == nullptr) continue;
    // Each label with a buffer gets one statement that both sets the jump-back point and acts on a
    // jump: a result of 1 goes to the label, while another result falls through to the next
    // statement.
    tnode* jump = callnode_class->create_helper_call(shortstring("kzr_setjmp"),
                                                     argument_chain({psub_load(label->jump_buffer)}));
    chain_statement(cursor, ifnode_class->create_if(psub_binary(equaln, jump, psub_ordinal(1, longint_type)),
                                                    gotonode_class->create_goto(label), nullptr));
  }
}

// An internal block holding the statement list of the cursor.
tblocknode* psub_internal_block(tstatementnode*& cursor) {
  // The block is returned empty and the cursor is set to its statement list. Statements chained
  // through the cursor later therefore land in this block, although the caller already holds it.
  tblocknode* block = create_internal_block(cursor);
  block->flags.include(nf_internal);
  return block;
}

}  // namespace

// ---------------------------------------------------------------------------
// Inlining eligibility.

bool check_inlining_possible(tprocdef* def) {
  // A missing definition or a generic is turned down silently; the two messages below are kept for
  // routines with a nameable reason.
  if (def == nullptr || def->options.contains(df_generic)) return false;
  const char* reason = nullptr;
  // Without current routine information the body flags cannot be tested, and the parameters alone
  // decide.
  if (current_procinfo != nullptr)
    for (const tinlineblocker& blocker : psub_inline_blockers)
      if (current_procinfo->flags.contains(blocker.flag)) {
        reason = blocker.reason;
        break;
      }
  // The loop runs only while no reason is known, so a body flag takes precedence over a parameter.
  // A routine with an inherited call and an open array parameter is reported as "inherited".
  for (std::int32_t i = 0; reason == nullptr && def->parameters != nullptr && i < def->parameters->item_count(); ++i)
    reason = psub_parameter_blocker(def->parameter_at(i));
  if (reason == nullptr) return true;
  emit_message1(parser_h_not_yet_supported_inside, reason);
  emit_message(parser_h_inlining_disabled);
  return false;
}

// ---------------------------------------------------------------------------
// Initial values of variables.

void add_default_var_zero_fill(tsym* sym, tnode* block) {
  // Static variables are passed over. The fallback in add_initial_value_or_zero_fill thus does
  // nothing for a static variable without an initial value.
  if (sym == nullptr || block == nullptr || sym->sym_kind != localvarsym) return;
  auto* var = static_cast<tabstractvarsym*>(sym);
  if (!var->var_options.contains(vo_is_default_var) || var->var_def == nullptr) return;
  const std::int64_t size = var->var_def->byte_size();
  // A type that occupies no bytes needs no call; a variable of 12 bytes gets kzr_zeromem with its
  // address and 12.
  if (size < 1) return;
  tnode* fill = callnode_class->create_helper_call(
      shortstring("kzr_zeromem"),
      argument_chain({addrnode_class->create_internal_address_of(psub_load(sym)), psub_ordinal(size, size_sint_type)}));
  psub_put_in_front(block, fill);
}

void add_initial_value_or_zero_fill(tsym* sym, tnode* block) {
  if (sym == nullptr || block == nullptr) return;
  if (sym->sym_kind != localvarsym && sym->sym_kind != staticvarsym) return;
  auto* var = static_cast<tabstractnormalvarsym*>(sym);
  // An initial value and a zero-fill exclude each other. Without an initial value only a variable
  // marked vo_is_default_var is cleared; others are left as they are.
  if (var->default_const == nullptr) {
    add_default_var_zero_fill(sym, block);
    return;
  }
  // A constant symbol is loaded as its value; a resource string by its symbol.
  tnode* value = nullptr;
  if (var->default_const->sym_kind == constsym &&
      static_cast<tconstsym*>(var->default_const)->const_kind != constresourcestring)
    value = create_constant_node_for_symbol(static_cast<tconstsym*>(var->default_const));
  else
    value = psub_load(var->default_const);
  psub_put_in_front(block, assignmentnode_class->create_assignment(psub_load(sym), value));
}

void add_variable_initial_values(TSymtable* table, tnode* block) {
  if (table == nullptr || block == nullptr) return;
  // Initial values are assigned only for a local table. For another kind of table default_const is
  // ignored here and just the zero-fill of default variables remains.
  const bool locals = table->table_kind == localsymtable;
  // Since each statement goes in front, the last symbol is initialised first: a, b and c with
  // values yield the order c, b, a. The statements must therefore not depend on one another.
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(table->symbols->item_at(i));
    if (locals)
      add_initial_value_or_zero_fill(sym, block);
    else
      add_default_var_zero_fill(sym, block);
  }
}

// ---------------------------------------------------------------------------
// Entry and exit blocks of constructors and destructors.

tnode* build_constructor_entry_block() {
  tstatementnode* cursor = nullptr;
  tblocknode* block = psub_internal_block(cursor);
  try {
    tabstractrecorddef* structure = psub_current_structure();
    const tproctypeoption kind = psub_current_kind();
    if (structure != nullptr && kind == potype_constructor) {
      if (tobjectdef* cls = psub_class_of(structure)) {
        tprocsym* new_instance = class_instance_method(cls, "NEWINSTANCE", 200305108);
        // When vmt is 1, Self holds the class reference instead of an instance. It is converted to
        // that type for the NEWINSTANCE call, and the result then overwrites the same Self. With
        // another vmt value Self is already an instance and is left alone.
        tnode* class_ref = typeconvnode_class->create_internal_conversion(make_self_pointer_load(),
                                                                          cclassrefdef->construct(structure));
        tnode* allocate = assignmentnode_class->create_assignment(
            psub_untyped(make_self_pointer_load()), psub_untyped(psub_method_call(new_instance, class_ref)));
        chain_statement(cursor, ifnode_class->create_if(
                                    psub_binary(equaln, psub_untyped(make_vmt_load()), psub_pointer_constant(1)),
                                    allocate, nullptr));
      } else if (is_old_object_type(structure)) {
        // The helper receives Self, vmt and the position of the vmt field in the object. Its
        // result replaces Self, so the nil test further down sees the outcome of the creation.
        const std::int64_t offset = static_cast<tobjectdef*>(structure)->vmt_field_offset();
        tnode* help = callnode_class->create_helper_call(
            shortstring("kzr_help_constructor"),
            argument_chain({psub_untyped(make_self_pointer_load()), psub_untyped(make_vmt_load()),
                            psub_ordinal(offset, native_sint_type)}));
        chain_statement(cursor, assignmentnode_class->create_assignment(psub_untyped(make_self_pointer_load()), help));
      } else if (is_java_class_type(structure)) {
        // No target of this compiler runs Java classes: nothing to create.
      } else if (structure->def_kind != recorddef) {
        // A record takes none of the branches and simply gets no creation code; a structure of
        // another kind here is an internal error.
        report_internal_error(200305103);
      }
      // This test must follow the creation code, since it checks the new Self. A nil instance
      // leaves the constructor before its body can touch a field.
      if (psub_class_of(structure) != nullptr || is_old_object_type(structure))
        chain_statement(cursor, ifnode_class->create_if(psub_binary(equaln, make_self_pointer_load(),
                                                                    nilnode_class->create_nil()),
                                                        exitnode_class->create_exit(nullptr), nullptr));
    } else if (structure != nullptr && kind == potype_destructor && is_class_type(structure)) {
      tprocsym* before = class_instance_method(structure, "BEFOREDESTRUCTION", 200305104);
      // The comparison is made on signed integers so that -1 counts as below nil. With vmt 1
      // BEFOREDESTRUCTION runs; with 0, or with the -1 that a constructor failing in its body
      // passes on, it is left out.
      tnode* condition = psub_binary(gtn, typeconvnode_class->create_internal_conversion(make_vmt_load(), ptr_sint_type),
                                     typeconvnode_class->create_internal_conversion(nilnode_class->create_nil(),
                                                                                    ptr_sint_type));
      chain_statement(cursor, ifnode_class->create_if(condition, psub_method_call(before, make_self_load()), nullptr));
    }
    // This step applies to every kind of routine. For one that is neither constructor nor
    // destructor these jump-back points are the block's only possible contents.
    psub_add_label_jump_backs(cursor);
  } catch (...) {
    // The statements chained so far hang on the block and go with it; the error itself is passed
    // on to the caller.
    delete block;
    throw;
  }
  return block;
}

tnode* build_destructor_exit_block() {
  tstatementnode* cursor = nullptr;
  tblocknode* block = psub_internal_block(cursor);
  tabstractrecorddef* structure = psub_current_structure();
  // The caller gets an empty block rather than nil when there is nothing to release, so it can use
  // the result without a test.
  if (structure == nullptr || psub_current_kind() != potype_destructor) return block;
  const tpsubswitchesoff switches;
  try {
    if (is_class_type(structure)) {
      tprocsym* release = class_instance_method(structure, "FREEINSTANCE", 200305108);
      // Unlike the BEFOREDESTRUCTION test, this one accepts -1, so a half-built instance is still
      // released. In short, vmt 1 runs both methods, -1 only FREEINSTANCE, and 0 neither.
      tnode* condition = psub_binary(andn, psub_not_nil(make_self_pointer_load()),
                                     psub_binary(unequaln, psub_untyped(make_vmt_load()), psub_pointer_constant(0)));
      chain_statement(cursor, ifnode_class->create_if(condition, psub_method_call(release, make_self_load()), nullptr));
    } else if (is_old_object_type(structure)) {
      auto* object = static_cast<tobjectdef*>(structure);
      // Finalisation needs the fields, so it comes before the helper that releases the object. It
      // depends on the type having a vmt and on a non-nil vmt at run time, whereas the helper call
      // below is unconditional.
      if (object->object_options.contains(oo_has_vmt))
        chain_statement(cursor, ifnode_class->create_if(psub_not_nil(make_vmt_load()),
                                                        nodeutils_class->make_finalize_node(make_self_load()), nullptr));
      chain_statement(cursor, callnode_class->create_helper_call(
                                  shortstring("kzr_help_destructor"),
                                  argument_chain({psub_untyped(make_self_pointer_load()), psub_untyped(make_vmt_load()),
                                                  psub_ordinal(object->vmt_field_offset(), native_sint_type)})));
    } else if (!is_java_class_type(structure)) {
      report_internal_error(200305105);
    }
  } catch (...) {
    delete block;
    throw;
  }
  return block;
}

// The slot is replaced in place by a block that contains its former tree. For a routine that is
// not a constructor, or has no structure, it stays untouched.
void wrap_constructor_body(tcgprocinfo* info, tnode*& slot, bool implicit_exceptions) {
  if (info == nullptr || info->procdef == nullptr || info->procdef->routine_kind != potype_constructor) return;
  tabstractrecorddef* structure = psub_current_structure();
  if (structure == nullptr) return;
  const tpsubswitchesoff switches;
  tlocalvarsym* marker_local = nullptr;
  if (is_class_type(structure)) {
    tprocsym* after = class_instance_method(structure, "AFTERCONSTRUCTION", 200305106);
    // The marker records how far the construction got: -1 while the body runs, 1 once the body is
    // done. The failure handler passes it to the destructor as its vmt.
    marker_local = tlocalvarsymclass->construct(shortstring("$vmt_afterconstruction_local"), vs_value, ptr_sint_type,
                                                tvaroptions{});
    info->procdef->local_table->insert_symbol(marker_local, false);
    tstatementnode* cursor = nullptr;
    tblocknode* block = psub_internal_block(cursor);
    chain_statement(cursor, assignmentnode_class->create_assignment(psub_load(marker_local), psub_ordinal(-1, ptr_sint_type)));
    tnode* body = slot;
    // The body is taken out of the slot before it is linked into the new block, so the tree does
    // not have two owners in between.
    slot = nullptr;
    // Both conditions must hold for a try-finally frame to surround the body. Without the frame
    // the finalisation of the variables has to be added here, directly after the body.
    const bool inside_implicit_finally = info->flags.contains(pi_needs_implicit_finally) && implicit_exceptions;
    if (!inside_implicit_finally && body != nullptr && body->nodetype == blockn) body->flags.include(nf_block_with_exit);
    chain_statement(cursor, body);
    if (!inside_implicit_finally) {
      if (info->exit_final_marker != nullptr) chain_statement(cursor, info->exit_final_marker);
      add_variable_finalisations(nodeutils_class, info->procdef, cursor);
      // Tells the routine information that the finalisation marker is now part of the tree, which
      // owns it from here on; otherwise it would be freed separately.
      info->final_code_added = true;
    }
    // The marker changes before AFTERCONSTRUCTION is called. If that method raises, the destructor
    // receives 1 and runs BEFOREDESTRUCTION, as for a complete instance.
    chain_statement(cursor, assignmentnode_class->create_assignment(psub_load(marker_local), psub_ordinal(1, ptr_sint_type)));
    // AFTERCONSTRUCTION is called only with a non-nil instance and a non-nil vmt, so a constructor
    // that was handed a nil vmt skips it.
    tnode* guard = psub_binary(andn, psub_not_nil(make_self_load()), psub_not_nil(make_vmt_load()));
    chain_statement(cursor, ifnode_class->create_if(guard, psub_method_call(after, make_self_load()), nullptr));
    slot = block;
    // A class constructor that raises destroys its instance too: the
    // failure handler below serves classes and objects alike.
  }
  // Records end here, and so does every constructor when implicit exceptions are off. The
  // AFTERCONSTRUCTION block built above for a class stays in the slot in that case.
  if (structure->def_kind != objectdef || !implicit_exceptions) return;
  auto* object = static_cast<tobjectdef*>(structure);
  tprocdef* destructor = object->locate_destructor();
  // A class without a destructor gets no handler. An old-style object without one still does,
  // because kzr_help_fail can take the place of the destructor.
  if (destructor == nullptr && !is_old_object_type(object)) return;
  tstatementnode* handler_cursor = nullptr;
  tblocknode* handler = psub_internal_block(handler_cursor);
  if (destructor != nullptr) {
    tcallnode* call = callnode_class->create_call(nullptr, destructor->routine_symbol, destructor->routine_symbol->owner,
                                                  make_self_load(), tcallnodeflags{cnf_create_failed}, nullptr);
    // The failed construction hands the destructor the constructor's own
    // vmt (an object) or the marker of how far it got (a class: -1 in the
    // body, so that BeforeDestruction is left out, 1 once it is done), also
    // where no structure lookup is installed.
    if (call->vmt_argument == nullptr)
      call->vmt_argument = marker_local != nullptr ? psub_load(marker_local) : make_vmt_load();
    // The condition tests the constructor's own vmt, not the marker, which is non-nil in both of
    // its states. With a nil vmt the handler destroys nothing and only raises again.
    chain_statement(handler_cursor, ifnode_class->create_if(psub_not_nil(make_vmt_load()), call, nullptr));
  } else {
    chain_statement(handler_cursor, callnode_class->create_helper_call(
                                        shortstring("kzr_help_fail"),
                                        argument_chain({psub_untyped(make_self_pointer_load()),
                                                        psub_untyped(make_vmt_load()),
                                                        psub_ordinal(object->vmt_field_offset(), longint_type)})));
  }
  // A raise without operands passes on the exception being handled. It comes last, so the clean-up
  // is done before the caller sees the failure.
  chain_statement(handler_cursor, raisenode_class->create_raise(nullptr, nullptr, nullptr));
  tstatementnode* cursor = nullptr;
  tblocknode* block = psub_internal_block(cursor);
  // For a class the slot already holds the block with the marker and AFTERCONSTRUCTION, so the
  // handler also covers an exception from that method.
  tnode* body = slot;
  slot = nullptr;
  chain_statement(cursor, tryexceptnode_class->create_try_except(body, nullptr, handler));
  slot = block;
}

}  // namespace qxc
