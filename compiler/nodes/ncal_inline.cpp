// Calls of inline routines: the decision, the argument temps and the
// expansion of a copy of the routine's body in place of the call.
#include <cmath>
#include <string>

#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "nodes/htypechk.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ngenutil.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The level flags of the verbose "Not inlining" texts.
constexpr std::uint32_t not_inlining_level = 0x10020000;

// The flags of an inlined routine that the routine it is expanded into
// takes over.
constexpr tprocinfoflag inherited_routine_flags[] = {pi_has_assembler_block, pi_do_call, pi_uses_exceptions};

tcallparanode* first_argument(tnode* chain) { return static_cast<tcallparanode*>(chain); }

tprocdef* inlined_routine(tabstractprocdef* proc) {
  // Only a real routine definition can be expanded; a call through a procedure variable has
  // another kind of definition and yields null here, which the callers treat as nothing to inline.
  return proc != nullptr && proc->def_kind == procdef ? static_cast<tprocdef*>(proc) : nullptr;
}

// The returned tree still belongs to the routine. Users either count its nodes or copy it, since
// it must stay intact for later calls.
tnode* stored_body_of(tprocdef* routine) {
  if (routine == nullptr || routine->inline_body == nullptr) return nullptr;
  return static_cast<tnode*>(routine->inline_body->inline_code);
}

void report_not_inlining(tprocdef* routine, const char* reason) {
  std::string name = routine->routine_symbol != nullptr ? routine->routine_symbol->source_name().str() : "";
  report_message_text(not_inlining_level, "Not inlining \"" + name + "\", " + reason);
}

// The unit-level table the routine belongs to, through the tables of the
// objects and records that enclose it.
TSymtable* unit_table_of(tprocdef* routine) {
  TSymtable* table = routine->owner;
  // Each step leaves one enclosing type: for a method of an object declared inside a record, the
  // first step goes from the object's table to the record's and the second to the table that holds
  // the record. The walk stops at the first table of another kind, which may also be null.
  while (table != nullptr && (table->table_kind == ObjectSymtable || table->table_kind == recordsymtable) &&
         table->owning_def != nullptr)
    table = table->owning_def->owner;
  return table;
}

// States that include a write give false, so a true answer means that the body leaves its
// parameter unchanged and the argument may stand in for it.
bool only_read_in_body(const tabstractvarsym* sym) {
  return sym->var_state == vs_declared || sym->var_state == vs_initialised || sym->var_state == vs_read;
}

bool regable_only_in_memory(tvarregable regable) { return regable == vr_none || regable == vr_addr; }

// Looks at the expected location, so the node must have been through its first pass;
// prepare_inline_arguments runs that pass before asking.
bool expected_in_memory(const tnode* node) {
  return node->expectloc == LOC_CREFERENCE || node->expectloc == LOC_REFERENCE;
}

bool is_foreign_table(TSymtable* table) { return table != nullptr && !table->is_in_current_module(); }

// Adds the statements of a statement list to `out`, looking into nested
// plain blocks and leaving out empty statements; false when there are more
// than four.
const tnodeflags block_markers{nf_usercode_entry, nf_block_with_exit};

// The count is shared by the nested calls, so the limit holds for the flattened list as a whole.
// With two statements, then a block of three, the fifth one found makes every level return false.
bool collect_flat_statements(tnode* list, tnode* (&out)[4], int& count) {
  for (tnode* element = list; element != nullptr; element = static_cast<tstatementnode*>(element)->right) {
    tnode* statement = static_cast<tstatementnode*>(element)->left;
    if (statement == nullptr || statement->nodetype == nothingn) continue;
    // A block that carries one of the markers is not opened but counted as a single statement,
    // because the marker gives the block itself a meaning.
    if (statement->nodetype == blockn && (statement->flags * block_markers).empty()) {
      if (!collect_flat_statements(static_cast<tblocknode*>(statement)->left, out, count)) return false;
      continue;
    }
    if (count == 4) return false;
    out[count++] = statement;
  }
  return true;
}

bool is_funcret_temp_of(const tnode* node, tnodetype kind, const ttempinfo* info) {
  return node->nodetype == kind && node->flags.contains(nf_is_funcret) &&
         static_cast<const ttempbasenode*>(node)->tempinfo == info;
}

// Frees a node it holds unless released first; keeps an expansion that an
// internal error interrupts from leaking its half-built blocks.
struct tnodeholder {
  tnode* node;
  ~tnodeholder() { delete node; }
  // Hands the node to the caller and empties the holder, so that the destructor deletes nothing.
  tnode* release() {
    tnode* n = node;
    node = nullptr;
    return n;
  }
};

}  // namespace

// Computes 10000 to the power 1/(depth + 1), rounded: 10000 at depth 0, 100 at depth 1, 22 at
// depth 2 and 10 at depth 3. Nested expansions are thus held to ever smaller bodies. The depth
// must not be negative, as -1 would divide by zero.
std::int32_t inline_node_limit(std::int32_t depth) {
  const float quotient = 1.0f / static_cast<float>(depth + 1);
  return static_cast<std::int32_t>(std::lround(std::exp(static_cast<double>(quotient) * 9.210340371976184)));
}

// ---------------------------------------------------------------------------
// The decision.

void tcallnode::decide_auto_inline() {
  // This test also ends recursion: expand_inline takes the option away from the routine while it
  // processes the expanded body, so a call of the same routine found there stops here.
  if (proc == nullptr || !proc->routine_options.contains(po_inline)) return;
  tprocdef* routine = inlined_routine(proc);
  if (routine == nullptr || !routine->has_inline_body()) return;

  // The limit itself is already too large: at depth 0 a body of 9999 nodes passes and one of 10000
  // does not. The depth is the shared counter that expand_inline raises, so a decision made during
  // an expansion sees the smaller limit.
  if (count_nodes(stored_body_of(routine)) >= inline_node_limit(inline_depth)) return;
  // The flag is set provisionally. Both checks below must take it out again when they refuse,
  // since its presence is the result of this method.
  call_flags.include(cnf_do_inline);

  if (routine->inline_body != nullptr && routine->inline_body->inline_flags.contains(pi_uses_static_symtable)) {
    TSymtable* unit_table = unit_table_of(routine);
    // Only a routine from the global table of another module is refused. Within the current module
    // the static symbols it uses are at hand, so the same body may be expanded.
    if (unit_table != nullptr && unit_table->table_kind == globalsymtable && !unit_table->is_in_current_module()) {
      report_not_inlining(routine, "references static symtable");
      call_flags.exclude(cnf_do_inline);
      return;
    }
  }

  for (tcallparanode* para = first_argument(left); para != nullptr; para = next_argument(para)) {
    if (para->is_safe_inline_argument()) continue;
    report_not_inlining(routine, "invocation parameter contains an unsafe/unsupported construct");
    call_flags.exclude(cnf_do_inline);
    return;
  }
}

// ---------------------------------------------------------------------------
// The expansion.

tnode* tcallnode::expand_inline() {
  // Raised before anything that can fail. The guard below lowers it on every way out, so that an
  // interrupted expansion does not leave later decisions with too small a limit.
  ++inline_depth;
  struct tdepthguard {
    tcallnode* call;
    ~tdepthguard() {
      --inline_depth;
      // Does work only when the expansion is left early. The normal path frees the list itself and
      // sets the pointer to null, which keeps the list from being freed twice.
      if (call->inline_local_values != nullptr) free_object(call->inline_local_values);
      call->inline_local_values = nullptr;
      call->inline_init_cursor = nullptr;
      call->inline_cleanup_cursor = nullptr;
    }
  } depth_guard{this};

  tprocdef* routine = inlined_routine(proc);
  tnode* stored = stored_body_of(routine);
  if (stored == nullptr) report_internal_error(200412021);

  // The list owns the value nodes stored in it, one for each local at the local's index in the
  // routine's table. Loads in the body must therefore receive copies, never the stored node.
  inline_local_values = TKZObjectList::construct_owning();
  if (current_procinfo != nullptr)
    for (tprocinfoflag flag : inherited_routine_flags)
      if (routine->inline_body->inline_flags.contains(flag)) current_procinfo->flags.include(flag);

  // The statements are chained in the order in which they will run: the call's own preparations,
  // temps for arguments and locals, the body, the release of those temps, the call's own cleanup
  // and last the result, which gives the block its value.
  tnodeholder result{create_internal_block(inline_init_cursor)};
  result.node->flags.include(nf_no_lvalue);
  // Filled in parallel with the result block: whenever a temp is created there, its release is
  // added here. It is chained only after the body, when no further temps will come.
  tnodeholder cleanup{create_internal_block(inline_cleanup_cursor)};

  // Must be copied before the arguments. They may refer to temps created in this block, and a
  // reference copied after its temp's creation follows the copied temp, while one copied earlier
  // would keep the original.
  if (callinitblock != nullptr) chain_statement(inline_init_cursor, copy_node_tree(callinitblock));
  prepare_inline_arguments();

  tnodeholder body{copy_node_tree(stored)};
  // With the marker gone, collect_flat_statements can look into the body's block, which the
  // constant shortcut at the end depends on.
  walk_node_tree(pm_postprocess, body.node, &clear_usercode_entry, nullptr);
  // Runs before the arguments are put in, so that it records just the foreign symbols of the body
  // itself and not those that the caller's arguments mention.
  walk_node_tree(pm_postprocess, body.node, &note_foreign_symbol_use, nullptr);
  // Needs the temps and values made by prepare_inline_arguments. The body is passed by reference
  // because its root node may itself be replaced.
  walk_node_tree_method(pm_preprocess, body.node, foreachnodemethod::bind<&tcallnode::replace_inline_symbol_loads>(this),
                        nullptr);

  chain_statement(inline_init_cursor, body.release());
  chain_statement(inline_init_cursor, cleanup.release());
  if (callcleanupblock != nullptr) chain_statement(inline_init_cursor, copy_node_tree(callcleanupblock));

  const bool result_used = resultdef != nullptr && !is_void_type(resultdef) && call_flags.contains(cnf_return_value_used);
  if (result_used) {
    // The result is loaded after the cleanup blocks so that it is the last statement. Without a
    // result node of the call's own, the hidden result argument serves, in the form that
    // prepare_inline_arguments left it.
    if (funcretnode != nullptr) {
      chain_statement(inline_init_cursor, copy_node_tree(funcretnode));
    } else {
      for (tcallparanode* para = first_argument(left); para != nullptr; para = next_argument(para)) {
        tparavarsym* parameter = para->parameter_symbol;
        if (parameter == nullptr || para->left == nullptr || !parameter->var_options.contains(vo_is_hidden_para) ||
            !parameter->var_options.contains(vo_is_funcret))
          continue;
        chain_statement(inline_init_cursor, copy_node_tree(para->left));
        break;
      }
    }
  }

  // Calls of the routine inside its own body are not expanded again.
  {
    struct tinlineoptionguard {
      tprocdef* routine;
      // Puts the option back also when a pass below is interrupted. Otherwise the routine would no
      // longer be inlined anywhere after one failed expansion.
      ~tinlineoptionguard() { routine->routine_options.include(po_inline); }
    } option_guard{routine};
    routine->routine_options.exclude(po_inline);
    check_types_in_place(result.node);
    simplify_tree_repeatedly(result.node);
    first_pass_in_place(result.node);
  }

  // The expansion takes the call's place in the tree, so its type must be the very same
  // definition, not merely an equal one.
  if (result_used && result.node->resultdef != resultdef) report_internal_error(200709171);

  free_object(inline_local_values);
  inline_local_values = nullptr;
  inline_init_cursor = nullptr;
  inline_cleanup_cursor = nullptr;

  // The shape test of the shortcut admits nothing but the result temp, so
  // it is safe also when the result temp came from the call's own blocks.
  if (tnode* shortcut = simplify_inline_result(result.node)) return shortcut;
  // Here the caller becomes the owner. When the shortcut is taken instead, the holder deletes the
  // whole block, which is why the shortcut returns a copy of the constant.
  return result.release();
}

// ---------------------------------------------------------------------------
// The arguments and locals.

void tcallnode::prepare_inline_arguments() {
  for (tcallparanode* para = first_argument(left); para != nullptr; para = next_argument(para)) {
    tparavarsym* parameter = para->parameter_symbol;
    if (parameter == nullptr || parameter->sym_kind != paravarsym || para->left == nullptr) continue;
    // With no reference in the body there is no load to replace, so the argument can be dropped.
    // One with side effects is kept, because its evaluation is visible even if its value is not
    // used.
    if (parameter->ref_count <= 0 && current_settings.optimizer_switches.contains(cs_opt_dead_values) &&
        !tree_has_side_effects(para->left))
      continue;
    // The fresh copy links references to the call's temps with those of the copied init block. The
    // first pass then supplies the expected location that the decisions below read.
    tnode* copy = copy_node_tree(para->left);
    delete para->left;
    para->left = copy;
    first_pass_in_place(para->left);
    bool needs_address_temp = false;
    // Three outcomes: the value already went into a temp; it is simple enough to be repeated at
    // each load in the body; or it must be evaluated once, which the code below arranges.
    if (make_inline_value_temp(para, needs_address_temp) || !needs_address_temp) continue;
    // Only a value in memory has an address to keep; any other is
    // evaluated once into a temp of its own (`n - 1`).
    if (expected_in_memory(para->left) && valid_for_address_of(para->left, false))
      create_inline_para_address_temp(para);
    else
      put_inline_value_in_temp(para);
  }

  tprocdef* routine = inlined_routine(proc);
  if (routine == nullptr || routine->local_table == nullptr) return;
  TKZHashObjectList* locals = routine->local_table->symbols;
  if (locals == nullptr || locals->item_count() == 0) return;
  // Sized to the whole symbol table, since values are stored by symbol index. Entries of symbols
  // that are not local variables stay empty.
  inline_local_values->resize_count(locals->item_count());
  for (std::int32_t i = 0; i < locals->item_count(); ++i) make_inline_local(static_cast<tsym*>(locals->item_at(i)));
}

bool tcallnode::make_inline_value_temp(tcallparanode* para, bool& needs_address_temp) {
  tparavarsym* parameter = para->parameter_symbol;
  tnode* value = para->left;
  const bool const_by_reference =
      parameter->var_spez == vs_const &&
      paramanager->passes_by_address(vs_const, parameter->var_def, proc->calling_convention);

  const std::uint8_t cost = estimate_tree_cost(value);
  const tnode* bare = skip_neutral_type_conversions(para->left);
  const tvarspez spez = parameter->var_spez;
  const bool cheap_to_repeat =
      cost < 2 ||
      (value->nodetype == derefn && (spez == vs_var || spez == vs_out || spez == vs_constref)) ||
      (value->nodetype == loadn && static_cast<tloadnode*>(value)->is_reference_parameter_load()) ||
      value->nodetype == realconstn;
  // Decides whether repeating the expression is acceptable. A cost of 1 passes; a cost of 2 passes
  // only for the listed forms, such as a real constant or a dereference for a `var` parameter;
  // from 3 on the argument is evaluated once. The routine's result is exempt at any cost.
  needs_address_temp = !(bare->flags.contains(nf_is_funcret) || (cost < 3 && cheap_to_repeat));

  // A value that is already a temp normally needs no second one. The exceptions are a temp that
  // may sit in a register while the parameter has to be in memory, and a constant temp whose
  // parameter the body writes to.
  bool may_replace = value->nodetype != temprefn;
  if (!may_replace) {
    const ttempinfoflags temp_flags = get_temp_info_flags(static_cast<ttempbasenode*>(value));
    may_replace = (temp_flags.contains(ti_may_be_in_reg) && regable_only_in_memory(parameter->var_regable)) ||
                  (temp_flags.contains(ti_const) && !only_read_in_body(parameter));
  }
  if (!may_replace || !inline_value_needs_temp(this, para, const_by_reference)) return false;
  put_inline_value_in_temp(para);
  return true;
}

void tcallnode::put_inline_value_in_temp(tcallparanode* para) {
  tparavarsym* parameter = para->parameter_symbol;
  tnode* value = para->left;
  const tvarspez spez = parameter->var_spez;
  const bool in_register = parameter->may_use_register(false);
  ttempcreatenode* temp =
      tempcreatenode_class->create_temp(parameter->var_def, parameter->var_def->byte_size(), tt_persistent, in_register);
  if (parameter->addr_taken) include_temp_info_flag(temp, ti_addr_taken);
  if (spez == vs_const) {
    include_temp_info_flag(temp, ti_const);
    if (in_register) include_temp_info_flag(temp, ti_may_be_in_reg);
  }
  chain_statement(inline_init_cursor, temp);
  // The assignment takes over the value node itself, so the argument is evaluated once, before the
  // body. The node must not be deleted when the argument slot is overwritten below.
  chain_statement(inline_init_cursor, assignmentnode_class->create_assignment(temprefnode_class->create_temp_ref(temp), value));
  chain_statement(inline_cleanup_cursor, tempdeletenode_class->create_temp_delete(temp));
  // From here on the argument is a plain reference to the temp, and each load of the parameter in
  // the body receives a copy of that reference.
  para->left = temprefnode_class->create_temp_ref(temp);
}

// Decides whether the body would behave differently if the argument expression stood directly in
// place of the parameter. True means that the parameter needs storage of its own.
bool inline_value_needs_temp(tcallnode* call, tcallparanode* para, bool const_by_reference) {
  tparavarsym* parameter = para->parameter_symbol;
  tnode* value = para->left;
  // A parameter that has to live in memory cannot be replaced by a value that will end up in a
  // register or as a constant.
  if (regable_only_in_memory(parameter->var_regable) && !expected_in_memory(value)) return true;
  if (parameter->var_def != nullptr && parameter->var_def->def_kind == formaldef) return false;
  // The body may use the address of such a parameter, so a call result, a constant or any value
  // outside memory has to be stored first.
  if (const_by_reference && (!expected_in_memory(value) || !valid_for_address_of(value, false) ||
                             value->nodetype == calln || node_is_constant(value)))
    return true;
  const tvarspez spez = parameter->var_spez;
  const bool read_only = only_read_in_body(parameter);
  // A parameter that is only read still needs a temp if its argument can change meanwhile. If a
  // global `g` is passed by value and the body assigns to `g`, later reads of the parameter would
  // otherwise see the new value.
  if (((spez == vs_value && read_only) || (spez == vs_const && !const_by_reference)) &&
      walk_node_tree_preorder(para->left, &is_changed_by_body, call))
    return true;
  // The body writes to its own copy of the value; without a temp those writes would land in the
  // caller's variable.
  if (spez == vs_value && !read_only) return true;
  if (spez == vs_const && !const_by_reference && parameter->var_state == vs_readwritten) return true;
  return const_by_reference && !valid_for_address_of(value, false);
}

// Does not examine the body: it answers true for whatever the body could possibly reach, which at
// worst costs an unneeded temp. The call is needed to compare its routine table.
foreachnoderesult is_changed_by_body(tnode*& node, void* arg) {
  auto* call = static_cast<tcallnode*>(arg);
  switch (node->nodetype) {
    case derefn:
      return fen_norecurse_true;
    case loadn: {
      tsym* sym = static_cast<tloadnode*>(node)->symbol;
      TSymtable* owner = sym->owner;
      if (owner != nullptr &&
          (owner->table_kind == globalsymtable || owner->table_kind == ObjectSymtable ||
           (owner->table_kind == staticsymtable && owner == call->routine_table)))
        return fen_norecurse_true;
      // A variable whose address was taken can be changed through a pointer, even if the body
      // never names it.
      if (sym->is_a(tabstractvarsym::static_class()) && static_cast<tabstractvarsym*>(sym)->addr_taken)
        return fen_norecurse_true;
      return fen_false;
    }
    // A field of an object counts as changeable. For a record field the walk goes on, and the
    // record variable beneath it decides.
    case subscriptn: {
      tfieldvarsym* field = static_cast<tsubscriptnode*>(node)->fieldsym;
      if (field != nullptr && field->owner != nullptr && field->owner->table_kind == ObjectSymtable)
        return fen_norecurse_true;
      return fen_false;
    }
    default:
      return fen_false;
  }
}

// Used for arguments in memory that are too costly to repeat, such as an element with a computed
// index. The address is computed once, so the body reads and writes the original variable without
// evaluating the index again.
void tcallnode::create_inline_para_address_temp(tcallparanode* para) {
  tparavarsym* parameter = para->parameter_symbol;
  tnode* value = para->left;
  const bool is_result = skip_neutral_type_conversions(para->left)->flags.contains(nf_is_funcret);
  tdef* pointer_type = tpointerdef::shared_pointer_to(value->resultdef);
  ttempcreatenode* temp =
      tempcreatenode_class->create_temp(pointer_type, pointer_type->byte_size(), tt_persistent, true);
  if (parameter->addr_taken) include_temp_info_flag(temp, ti_addr_taken);
  if (parameter->var_spez == vs_const) include_temp_info_flag(temp, ti_const);
  chain_statement(inline_init_cursor, temp);
  // The address node takes over the argument. Its typed address gives the pointer type of the
  // temp, and the dereference below restores the argument's own type.
  taddrnode* address = addrnode_class->create_address_of(value);
  address->addrnodeflags.include(anf_typedaddr);
  chain_statement(inline_init_cursor,
                  assignmentnode_class->create_assignment(temprefnode_class->create_temp_ref(temp), address));
  chain_statement(inline_cleanup_cursor, is_result ? tempdeletenode_class->create_release_to_normal(temp)
                                                   : tempdeletenode_class->create_temp_delete(temp));
  para->left = derefnode_class->create_deref(temprefnode_class->create_temp_ref(temp));
  if (is_result) para->left->flags.include(nf_is_funcret);
}

void tcallnode::make_inline_local(tsym* local) {
  if (local == nullptr || local->sym_kind != localvarsym) return;
  tprocdef* routine = inlined_routine(proc);
  auto* var = static_cast<tabstractvarsym*>(local);
  const std::int32_t index = routine->local_table->symbols->find_index(local);
  if (index < 0) return;
  if (index >= inline_local_values->item_count()) inline_local_values->resize_count(index + 10);

  // The result variable gets no temp here: its loads become copies of the call's result node, so
  // the body writes directly to where the caller reads the result.
  if (var->var_options.contains(vo_is_funcret)) {
    if (funcretnode == nullptr) report_internal_error(200709081);
    inline_local_values->set_item_at(index, copy_node_tree(funcretnode));
    return;
  }
  ttempcreatenode* temp =
      tempcreatenode_class->create_temp(var->var_def, var->var_def->byte_size(), tt_persistent, var->may_use_register(false));
  if (var->addr_taken) include_temp_info_flag(temp, ti_addr_taken);
  chain_statement(inline_init_cursor, temp);
  // Runs after the temp's creation and before the body; an index of -1 means that locals are not
  // filled.
  if (trash_value_index != -1)
    nodeutils_class->trash_variable(inline_init_cursor, var, temprefnode_class->create_temp_ref(temp));
  chain_statement(inline_cleanup_cursor, tempdeletenode_class->create_temp_delete(temp));
  // The release refers to the temp and is chained to the cleanup block, while this reference goes
  // to the list as the pattern for every load of the local.
  inline_local_values->set_item_at(index, temprefnode_class->create_temp_ref(temp));
}

// ---------------------------------------------------------------------------
// The walks over the copy of the body.

foreachnoderesult tcallnode::replace_inline_symbol_loads(tnode*& node, void*) {
  // Applies to every node, not only to loads, so that the expanded code is placed at the call and
  // not in the routine's source.
  node->pos = pos;
  if (node->nodetype != loadn) return fen_false;
  tsym* sym = static_cast<tloadnode*>(node)->symbol;
  tprocdef* routine = inlined_routine(proc);
  tnode* replacement = nullptr;
  // The owner is compared as well as the kind, so that only variables of the expanded routine are
  // replaced.
  if (sym->sym_kind == localvarsym && routine->local_table != nullptr && sym->owner == routine->local_table) {
    const std::int32_t index = routine->local_table->symbols->find_index(sym);
    // A local without a value means that make_inline_local missed it. Leaving the load in place
    // would refer to a variable that does not exist in the caller.
    if (index < 0 || index >= inline_local_values->item_count() || inline_local_values->item_at(index) == nullptr)
      report_internal_error(20040720);
    replacement = copy_node_tree(static_cast<tnode*>(inline_local_values->item_at(index)));
  } else if (sym->sym_kind == paravarsym && sym->owner == proc->parameter_table) {
    for (tcallparanode* para = first_argument(left); para != nullptr; para = next_argument(para)) {
      if (para->parameter_symbol != sym || para->left == nullptr) continue;
      replacement = copy_node_tree(para->left);
      break;
    }
  }
  // Loads of anything else, such as globals, keep their node.
  if (replacement == nullptr) return fen_false;
  // Carried over because the replacement comes from a place where it was not written to or had no
  // address taken; how it is used is known only from the load it replaces.
  replacement->flags += node->flags * tnodeflags{nf_write, nf_modify, nf_address_taken};
  delete node;
  node = replacement;
  // The load's type check does not cover the new node, so it is done at once.
  check_types_in_place(node);
  return fen_false;
}

foreachnoderesult clear_usercode_entry(tnode*& node, void*) {
  if (!node->flags.contains(nf_usercode_entry)) return fen_false;
  node->flags.exclude(nf_usercode_entry);
  return fen_norecurse_false;
}

// Covers static variables, resource strings and called routines of other modules. Expansion brings
// these uses into the current module, which did not name them itself.
foreachnoderesult note_foreign_symbol_use(tnode*& node, void*) {
  tsymbolmodule* module = symbol_module();
  if (module == nullptr) return fen_false;
  if (node->nodetype == loadn) {
    tsym* sym = static_cast<tloadnode*>(node)->symbol;
    const bool foreign_static = sym->sym_kind == staticvarsym && is_foreign_table(sym->owner);
    const bool foreign_resource = sym->sym_kind == constsym &&
                                  static_cast<tconstsym*>(sym)->const_kind == constresourcestring &&
                                  is_foreign_table(sym->owner);
    if (foreign_static || foreign_resource) module->note_external_symbol_use(sym);
  } else if (node->nodetype == calln) {
    tprocsym* sym = static_cast<tcallnode*>(node)->routine_symbol;
    if (sym != nullptr && is_foreign_table(sym->owner)) module->note_external_symbol_use(sym);
  }
  return fen_false;
}

// ---------------------------------------------------------------------------
// A body that only assigns a constant to the result.

tnode* tcallnode::simplify_inline_result(tnode* block) {
  if (funcretnode == nullptr || !call_flags.contains(cnf_return_value_used) || block == nullptr ||
      block->nodetype != blockn)
    return nullptr;
  tnode* statements[4] = {};
  int count = 0;
  // Exactly four are required; one more statement might have an effect that dropping the block
  // would lose.
  if (!collect_flat_statements(static_cast<tblocknode*>(block)->left, statements, count) || count != 4)
    return nullptr;
  if (statements[0]->nodetype != tempcreaten || !statements[0]->flags.contains(nf_is_funcret)) return nullptr;
  const ttempinfo* info = static_cast<ttempbasenode*>(statements[0])->tempinfo;
  if (statements[1]->nodetype != assignn) return nullptr;
  auto* assignment = static_cast<tassignmentnode*>(statements[1]);
  if (assignment->right == nullptr || !node_is_constant(assignment->right) || assignment->left == nullptr)
    return nullptr;
  const tnode* destination = assignment->left;
  // A conversion between equal types changes nothing about the destination, so the temp reference
  // beneath it is compared.
  if (destination->nodetype == typeconvn && static_cast<const ttypeconvnode*>(destination)->convtype == tc_equal)
    destination = static_cast<const ttypeconvnode*>(destination)->left;
  // All four must concern the one result temp.
  if (destination == nullptr || !is_funcret_temp_of(destination, temprefn, info) ||
      statements[2]->nodetype != tempdeleten || static_cast<ttempbasenode*>(statements[2])->tempinfo != info ||
      !is_funcret_temp_of(statements[3], temprefn, info))
    return nullptr;
  // Copied because the caller deletes the block together with the original constant. The first
  // pass is run again so that the new node is as complete as the block it replaces.
  tnode* constant = copy_node_tree(assignment->right);
  first_pass_in_place(constant);
  return constant;
}

}  // namespace qxc
