// The type check of calls: choosing the routine, checking the arguments and
// the method pointer, default parameters, intrinsics written as calls and
// the abstract-method check of constructor calls.
#include "codegen/parabase.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "nodes/compinnr.h"
#include "nodes/htypechk.h"
#include "nodes/nadd.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "scanner/scanner.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

bool is_class_reference(const tdef* def) { return def != nullptr && def->def_kind == classrefdef; }

// The cast is unchecked, so callers must test is_class_reference first, as determine_result_type
// and check_abstract_instantiation do.
tdef* referenced_class(tdef* def) { return static_cast<tclassrefdef*>(def)->pointed_def; }

bool is_procdef(const tabstractprocdef* def) { return def != nullptr && def->def_kind == procdef; }

bool owned_by_table_kind(const tabstractprocdef* def, TSymtabletype kind) {
  return def->owner != nullptr && def->owner->table_kind == kind;
}

bool is_constructor(const tabstractprocdef* def) { return def->routine_kind == potype_constructor; }
bool is_destructor(const tabstractprocdef* def) { return def->routine_kind == potype_destructor; }

bool is_class_or_static_method(const tabstractprocdef* def) {
  return def->routine_options.contains(po_classmethod) || def->routine_options.contains(po_staticmethod);
}

// Hidden parameters are counted too, so the result can exceed the number of arguments a caller may
// write. A routine without a parameter list gives 0, which keeps loops over parameter_at from
// running.
std::int32_t parameter_count(const tabstractprocdef* def) {
  return def->parameters != nullptr ? def->parameters->item_count() : 0;
}

bool is_hidden(const tparavarsym* p) { return p->var_options.contains(vo_is_hidden_para); }

// The candidate list of one overload decision, freed on every way out of
// the check.
class tcandidatesguard {
 public:
  explicit tcandidatesguard(tcallcandidates* list) : list_(list) {}
  ~tcandidatesguard() { release(); }
  tcandidatesguard(const tcandidatesguard&) = delete;
  tcandidatesguard& operator=(const tcandidatesguard&) = delete;

  tcallcandidates* operator->() const { return list_; }
  void release() {
    // The member is cleared before the list is freed, so the destructor does not free it a second
    // time after an explicit release.
    TObject* list = list_;
    list_ = nullptr;
    free_object(list);
  }

 private:
  tcallcandidates* list_;
};

// Keeps the call being checked in `current_call_node` and puts the previous
// one back however the check ends.
class tcurrentcallscope {
 public:
  // The initializer runs before the body, so the outer call is saved before it is overwritten.
  // Checks of calls nested in the arguments therefore unwind in order.
  explicit tcurrentcallscope(tcallnode* call) : saved_(current_call_node) { current_call_node = call; }
  ~tcurrentcallscope() { current_call_node = saved_; }
  tcurrentcallscope(const tcurrentcallscope&) = delete;
  tcurrentcallscope& operator=(const tcurrentcallscope&) = delete;

 private:
  tcallnode* saved_;
};

// Whether the argument's type, or the element type of an array (of arrays)
// argument, is still a generic parameter.
bool some_argument_has_undefined_part(tnode* arguments) {
  for (auto* para = static_cast<tcallparanode*>(arguments); para != nullptr; para = next_argument(para))
    if (para->left != nullptr && type_has_undefined_part(para->left->resultdef)) return true;
  return false;
}

bool is_ordinal_or_real_constant(const tnode* node) {
  return node != nullptr && (node->nodetype == ordconstn || node->nodetype == realconstn);
}

// The intrinsic's "constant" flag: a routine marked as foldable in a type
// or constant declaration, or with constant first arguments.
bool is_constant_intrinsic_call(const tabstractprocdef* routine, tnode* arguments) {
  // Without this mark the answer is false even when all arguments are constants.
  if (!routine->routine_options.contains(po_internconst)) return false;
  // In these declaration blocks the arguments are not looked at, so even a call without arguments
  // counts as constant here.
  if (block_type == bt_type || block_type == bt_const || block_type == bt_const_type || block_type == bt_var_type)
    return true;
  if (arguments == nullptr) return false;
  // The chain's head is the last argument: walk to the first two written.
  TKZList order;
  for (auto* para = static_cast<tcallparanode*>(arguments); para != nullptr; para = next_argument(para))
    order.append(para);
  const std::int32_t n = order.count;
  // For f(a, b, c) the list holds c, b, a and n is 3, so item 2 is a and item 1 is b. A third or
  // later argument has no influence on the result.
  auto* first = static_cast<tcallparanode*>(order.item_at(n - 1));
  if (!is_ordinal_or_real_constant(first->left)) return false;
  if (n >= 2 && !is_ordinal_or_real_constant(static_cast<tcallparanode*>(order.item_at(n - 2))->left)) return false;
  return true;
}

// The integer square of the system unit, called where overflows or ranges
// are checked: it is computed in place as a product, so that the checks
// of the product apply.
bool is_checked_integer_square(const tprocdef* routine, const tlocalswitches& switches) {
  return routine->routine_options.contains(po_internconst) && routine->intrinsic_number == in_const_sqr &&
         (switches.contains(cs_check_overflow) || switches.contains(cs_check_range));
}

bool is_typed_file_reset_or_rewrite(std::int32_t number) {
  return number == in_reset_typedfile || number == in_rewrite_typedfile || number == in_reset_typedfile_name ||
         number == in_rewrite_typedfile_name;
}

// Looks through field accesses and indexing to the expression they start from.
tnode* base_of_access(tnode* node) {
  // For a.b[i].c the walk goes from the field c through the indexing and the field b to a; the
  // index expression i is not followed. A missing link ends it with null.
  while (node != nullptr && (node->nodetype == subscriptn || node->nodetype == vecn))
    node = static_cast<tunarynode*>(node)->left;
  return node;
}

bool is_self_load(const tnode* node) {
  return node != nullptr && node->nodetype == loadn &&
         static_cast<const tloadnode*>(node)->loadnodeflags.contains(loadnf_is_self);
}

// Enters every routine of the class's members under its name and parameter
// list; a redeclaration in a descendant takes its ancestor's entry.
void add_to_abstract_method_map(TKZHashList* map, tobjectdef* def) {
  TSymtable* table = def->member_table;
  if (table == nullptr || table->symbols == nullptr) return;
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(table->symbols->item_at(i));
    if (sym == nullptr || sym->sym_kind != procsym) continue;
    TKZObjectList* routines = static_cast<tprocsym*>(sym)->overloads;
    if (routines == nullptr) continue;
    for (std::int32_t j = 0; j < routines->item_count(); ++j) {
      auto* routine = static_cast<tprocdef*>(routines->item_at(j));
      std::string key(sym->name_text().view());
      // The parameter list is part of the key so that overloads of one name get separate entries;
      // with the name alone, a concrete overload could hide an abstract one.
      key += routine->parameter_list_text(tprocnameoptions{});
      const shortstring name(std::string_view(key).substr(0, 255));
      // The caller enters ancestors before descendants, so a hit here is normally an inherited
      // declaration. Replacing it lets a concrete override hide the abstract method above it, and
      // lets an abstract redeclaration make the method abstract again.
      const std::int32_t found = map->find_index_by_name(name);
      if (found < 0)
        map->add_named(name, routine);
      else
        map->set_item_at(found, routine);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Queries used around the check.

bool type_has_undefined_part(tdef* def) {
  while (def != nullptr && def->def_kind == arraydef) def = static_cast<tarraydef*>(def)->element_def;
  // An array of array of T has been unwrapped twice by now, so the test sees T itself. A null
  // type, or an array without an element type, gives false.
  return def != nullptr && def->def_kind == undefineddef;
}

std::int32_t count_required_arguments(const tcallnode* call) {
  std::int32_t count = 0;
  for (auto* para = static_cast<tcallparanode*>(call->left); para != nullptr; para = next_argument(para)) {
    const tparavarsym* p = para->parameter_symbol;
    // An argument with no parameter symbol has nothing to exempt it and counts as required. With a
    // symbol, it counts if the parameter is visible and has no default value: arguments for (a; b
    // = 1) give 1.
    if (p == nullptr || (!is_hidden(p) && p->default_const == nullptr)) ++count;
  }
  return count;
}

// ---------------------------------------------------------------------------
// The type check.

tnode* tcallnode::check_types() {
  // The steps below build on each other: argument types, choice of routine, defaults, result type,
  // method pointer, binding and conversion, then self. A non-null result is a node to use instead
  // of this call; null means that the call stays or that the check has stopped.
  tcurrentcallscope call_scope(this);

  std::int32_t written = 0;
  for (auto* para = static_cast<tcallparanode*>(left); para != nullptr; para = next_argument(para)) ++written;
  // This counts the arguments before append_default_parameters adds any. That method and
  // check_procvar_arguments both compare it with max_param_count to find out how many are missing.
  argument_count = static_cast<std::int16_t>(written);

  if (left != nullptr) {
    // Argument types have to be known before a routine is chosen, because resolve_routine reads
    // them. After an error the check stops here, since choosing by incomplete types would only
    // cause follow-on messages.
    static_cast<tcallparanode*>(left)->check_argument_chain();
    if (error_already_reported) return nullptr;
  }
  if (methodpointer != nullptr) check_types_in_place(methodpointer);

  // A call with neither a routine nor a procedure variable goes through overload resolution, and
  // one with a variable is checked against its type. If proc is set already and there is no
  // variable, both steps are skipped.
  if (right == nullptr && proc == nullptr) {
    // A null result alone does not tell success from failure, so proc is tested as well: null with
    // proc set means that a routine was chosen and the check goes on.
    if (tnode* replacement = resolve_routine(); replacement != nullptr || proc == nullptr) return replacement;
  } else if (right != nullptr) {
    if (!check_procvar_arguments()) return nullptr;
  }
  if (proc == nullptr) return nullptr;

  // For a call through a procedure variable proc is the variable's type, which has no routine
  // symbol to give hints for or to record as used.
  if (is_procdef(proc)) {
    auto* routine = static_cast<tprocdef*>(proc);
    if (routine->routine_symbol != nullptr) {
      emit_symbol_hints(routine->routine_symbol, routine->symbol_options, routine->deprecated_message);
      record_symbol_use(routine->routine_symbol);
    }
  }

  // Defaults are added before the intrinsic test and the binding, so that the later steps see them
  // in the argument chain like written arguments.
  append_default_parameters();

  // This marks direct recursion: the routine being compiled calls itself by name. The null test
  // comes first because there may be no current routine.
  if (tprocdef* compiled = current_routine(); compiled != nullptr && compiled == proc)
    current_procinfo->flags.include(pi_is_recursive);

  if (is_procdef(proc) &&
      (proc->calling_convention == pocall_internproc || is_constant_intrinsic_call(proc, left)))
    return make_intrinsic_from_call();
  // The constant test above comes first, so sqr(5) with a foldable routine becomes the intrinsic,
  // while sqr(x) of a variable in a statement reaches this line and becomes a product when checks
  // are on.
  if (is_procdef(proc) && is_checked_integer_square(static_cast<tprocdef*>(proc), localswitches))
    return make_checked_square();

  // The result type is set before the dispatch case further down, because make_dispatch_call reads
  // resultdef to decide whether it needs a temporary.
  determine_result_type();
  if (tnode* replacement = check_method_pointer(); replacement != nullptr) return replacement;

  if (proc->routine_options.contains(po_varargs)) call_flags.include(cnf_uses_varargs);
  if (proc->routine_options.contains(po_noreturn)) call_flags.include(cnf_call_never_returns);

  // The expansion must come before bind_parameters, because it changes the argument chain: the
  // array constructor is taken apart and its elements become arguments of their own.
  const std::int32_t count = parameter_count(proc);
  if (count > 0 && is_array_of_const_type(proc->parameter_at(count - 1)->var_def) &&
      c_like_conventions.contains(proc->calling_convention))
    expand_c_array_of_const();

  // Binding comes before conversion, and make_checked_square and make_intrinsic_from_call keep the
  // same order.
  bind_parameters();
  if (left != nullptr) static_cast<tcallparanode*>(left)->insert_argument_conversions();

  if (methodpointer != nullptr && is_dispinterface_type(methodpointer->resultdef)) return make_dispatch_call();

  // The flag is set even when no self argument turns out to be needed, so the decision is made
  // once and a repeated check of this node does not build a second one.
  if (!call_flags.contains(cnf_call_self_node_done)) {
    call_flags.include(cnf_call_self_node_done);
    if (needs_self_argument()) build_self_argument();
  }
  if (self_argument != nullptr) check_types_in_place(self_argument);
  if (vmt_argument != nullptr) check_types_in_place(vmt_argument);
  return nullptr;
}

// Chooses the routine among the symbol's overloads.  Returns a replacement
// node, or nil; `proc` stays nil when the check ends without one.
tnode* tcallnode::resolve_routine() {
  // With no routine, no procedure variable and no symbol there is nothing to call, which is a
  // mistake in the compiler and not in the user's program.
  if (routine_symbol == nullptr) report_internal_error(200411015);
  TSymtable* found_in = routine_table != nullptr ? routine_table : routine_symbol->owner;
  const bool in_system_unit = found_in != nullptr && !found_in->name.is_nil() && found_in->name.view() == "SYSTEM";
  if (left != nullptr && in_system_unit) {
    tnode* value = static_cast<tcallparanode*>(left)->left;
    // SQR and ABS of a variant skip overload resolution and become the real-number intrinsic. The
    // argument is copied because this call still holds its own argument chain. Other names fall
    // through to the normal choice.
    if (value != nullptr && value->resultdef != nullptr && value->resultdef->def_kind == variantdef) {
      const shortstring name = routine_symbol->name_text();
      if (name == "SQR" || name == "ABS")
        return inlinenode_class->create_intrinsic(name == "SQR" ? in_sqr_real : in_abs_real, false,
                                                  copy_node_tree(value));
    }
  }

  // An accessor reached through a property may itself be hidden from the caller, so visibility is
  // not applied to it. The same goes for a bare inherited call in Delphi mode and for calls that
  // carry the explicit flag.
  const bool ignore_visibility = flags.contains(nf_isproperty) ||
                                 (in_mode(m_delphi) && call_flags.contains(cnf_anon_inherited)) ||
                                 call_flags.contains(cnf_ignore_visibility);
  tcandidatesguard candidates(tcallcandidates::create_for_call(
      routine_symbol, routine_table, static_cast<tcallparanode*>(left), ignore_visibility,
      !flags.contains(nf_isproperty), call_flags.contains(cnf_objc_id_call), call_flags.contains(cnf_unit_specified),
      !call_flags.contains(cnf_inherited) && !call_flags.contains(cnf_anon_inherited),
      call_flags.contains(cnf_anon_inherited), specialization_context));

  if (candidates->candidate_count == 0) {
    const std::int32_t routines = routine_symbol->overloads != nullptr ? routine_symbol->overloads->item_count() : 0;
    auto* first = routines > 0 ? static_cast<tprocdef*>(routine_symbol->overloads->item_at(0)) : nullptr;
    // In Delphi mode a bare inherited call that matches none of several overloads is not an error:
    // it turns into an empty node. The overload directive is read from the first routine alone,
    // and at least two routines are required.
    if (call_flags.contains(cnf_anon_inherited) && in_mode(m_delphi) && routine_symbol->owner != nullptr &&
        routine_symbol->owner->table_kind == ObjectSymtable && first != nullptr &&
        first->routine_options.contains(po_overload) && routines >= 2)
      return nothingnode_class->create_nothing();
    // In the procedure-variable modes a name without arguments that cannot be a call stands for
    // the routine itself, so it becomes a load. Inherited calls and calls qualified by a type name
    // are excluded.
    if (left == nullptr && !call_flags.contains(cnf_inherited) && (in_mode(m_tp_procvar) || in_mode(m_mac_procvar)) &&
        (methodpointer == nullptr || methodpointer->nodetype != typen)) {
      tloadnode* load = loadnode_class->create_load(routine_symbol, routine_table);
      // The load of a method needs its instance as well. It gets a copy, because this call keeps
      // its own method pointer.
      if (methodpointer != nullptr) load->left = copy_node_tree(methodpointer);
      tnode* result = load;
      check_types_in_place(result);
      return result;
    }
    emit_message1_at_guarded(pos, parser_e_wrong_number_parameters_specified, routine_symbol->source_name().view());
    routine_symbol->report_other_declarations(nullptr);
    return nullptr;
  }

  candidates->rate_candidates();
  // A count of 1 guarantees that the chain has a head, so left can be dereferenced without a null
  // test.
  const bool single_variant = argument_count == 1 && static_cast<tcallparanode*>(left)->left->resultdef != nullptr &&
                              static_cast<tcallparanode*>(left)->left->resultdef->def_kind == variantdef;
  tprocdef* best = nullptr;
  const std::int32_t equally_good = candidates->choose_best(best, single_variant);
  if (equally_good < 1) {
    candidates->report_wrong_argument();
    candidates->list_candidates(true);
    return nullptr;
  }
  // Several equally good routines are accepted silently inside a generic whose arguments still
  // have undefined types, because the real types are not known there. Elsewhere the ambiguity is
  // reported. In both cases the check goes on with the routine in best.
  if (equally_good > 1) {
    tprocdef* compiled = current_routine();
    const bool generic_context = compiled != nullptr && compiled->options.contains(df_generic) &&
                                 some_argument_has_undefined_part(left);
    if (!generic_context) {
      emit_message_at_guarded(pos, type_e_cant_determine_overloaded_function);
      candidates->list_candidates(false);
    }
  }
  proc = best;
  if (best == nullptr) return nullptr;
  // A symbol given without a table gets the table of the chosen routine, which
  // check_method_pointer later looks at for with statements.
  if (routine_table == nullptr) routine_table = best->owner;
  best->register_in_module();
  if (best->is_nested_generic_specialization() && queue_specialization_for_generation != nullptr)
    queue_specialization_for_generation(best);
  return nullptr;
}

// Checks a call through a procedure variable against the variable's
// parameter list; false when the check ends here.
bool tcallnode::check_procvar_arguments() {
  record_variable_access(right, vs_read, tvarstateflags{vsf_must_be_valid});
  check_types_in_place(right);
  if (error_already_reported) return false;
  if (right->resultdef == nullptr || right->resultdef->def_kind != procvardef) {
    emit_message_at_guarded(right->pos, parser_e_illegal_expression);
    return false;
  }
  // From here on proc is the variable's type and not a declared routine, which is why other steps
  // test is_procdef before they cast it.
  proc = static_cast<tabstractprocdef*>(right->resultdef);
  auto report = [](const tfileposinfo& at) {
    emit_message1_at_guarded(at, parser_e_wrong_number_parameters_specified, "<Procedure Variable>");
  };
  auto skip_hidden = [this](std::int32_t& i) {
    while (i >= 0 && is_hidden(proc->parameter_at(i))) --i;
  };
  // The index starts at the last parameter and moves down, because the argument chain also runs
  // from last to first.
  std::int32_t i = parameter_count(proc) - 1;
  const bool varargs = proc->routine_options.contains(po_varargs);
  if (!varargs) {
    skip_hidden(i);
    // Each missing argument must fall on a trailing default. For (a; b = 1; c = 2) called with one
    // argument, 2 are missing: c and b are passed over and i stops at a. With too many arguments
    // the difference is negative and the loop does not run.
    for (std::int32_t missing = proc->max_param_count - argument_count; missing > 0; --missing) {
      if (i < 0) report_internal_error(200402265);
      if (proc->parameter_at(i)->default_const == nullptr) {
        report(pos);
        return false;
      }
      --i;
      skip_hidden(i);
    }
  }
  skip_hidden(i);
  // The head of the chain holds the last argument; surplus variable
  // arguments come first and take no parameter.
  std::int32_t running = argument_count;
  auto* para = static_cast<tcallparanode*>(left);
  while (para != nullptr && i >= 0) {
    // With variable arguments, one fixed parameter and three arguments, running is 3, then 2, and
    // i stays put; at 1 the argument takes the parameter. Without variable arguments each one
    // moves i.
    if (!varargs || running <= proc->max_param_count) {
      --i;
      skip_hidden(i);
    }
    --running;
    para = next_argument(para);
  }
  // An argument left over means too many were written, and the error points at it. A visible
  // parameter left over without a default means too few, and the error points at the call.
  if (para != nullptr || (i >= 0 && proc->parameter_at(i)->default_const == nullptr)) {
    report(para != nullptr ? para->pos : pos);
    return false;
  }
  return true;
}

// The missing trailing parameters get their default values, at the head of
// the chain (which is the end in source order).
void tcallnode::append_default_parameters() {
  if (argument_count >= proc->max_param_count) return;
  const std::int32_t count = parameter_count(proc);
  std::int32_t i = 0;
  // This finds the first parameter not covered by a written argument. For (a; hidden; b = 1; c =
  // 2) called with one argument, i stops at 1; the loop below then skips the hidden one and adds b
  // and c.
  for (std::int32_t consumed = 0; consumed < argument_count; ++i) {
    if (i >= count) report_internal_error(200306181);
    if (!is_hidden(proc->parameter_at(i))) ++consumed;
  }
  for (; i < count; ++i) {
    tparavarsym* p = proc->parameter_at(i);
    if (is_hidden(p)) continue;
    // A missing default is an internal error here, not a message to the user: for procedure
    // variables, check_procvar_arguments has already refused such a call.
    if (p->default_const == nullptr || p->default_const->sym_kind != constsym) report_internal_error(200212142);
    tnode* value = create_constant_node_for_symbol(static_cast<tconstsym*>(p->default_const));
    left = callparanode_class->create_para(value, left);
    // The new node was not in the chain when check_argument_chain ran, so its value is checked
    // here and its type copied to the parameter node by hand.
    check_types_in_place(static_cast<tcallparanode*>(left)->left);
    left->resultdef = static_cast<tcallparanode*>(left)->left->resultdef;
  }
}

// sqr(x) of an integer as x * x converted to the routine's result type; an
// argument whose evaluation has an effect is evaluated once, into a
// temporary.
tnode* tcallnode::make_checked_square() {
  bind_parameters();
  static_cast<tcallparanode*>(left)->insert_argument_conversions();
  tnode* value = static_cast<tcallparanode*>(left)->left;
  // The value moves into the new tree and must be detached, or this call and the product would
  // both hold the same node.
  static_cast<tcallparanode*>(left)->left = nullptr;
  tdef* result_type = proc->result_def;
  // For a plain variable the product of the value and its copy is enough. For sqr(next()) that
  // would call next twice, so the block below stores the value first.
  if (!tree_has_side_effects(value))
    return typeconvnode_class->create_conversion(
        addnode_class->create_binary_operator(muln, copy_node_tree(value), value), result_type);
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  ttempcreatenode* argument =
      tempcreatenode_class->create_temp(value->resultdef, value->resultdef->byte_size(), tt_persistent, true);
  chain_statement(cursor, argument);
  chain_statement(cursor,
                  assignmentnode_class->create_internal_assignment(temprefnode_class->create_temp_ref(argument), value));
  ttempcreatenode* square =
      tempcreatenode_class->create_temp(result_type, result_type->byte_size(), tt_persistent, true);
  chain_statement(cursor, square);
  chain_statement(cursor, assignmentnode_class->create_internal_assignment(
                              temprefnode_class->create_temp_ref(square),
                              typeconvnode_class->create_conversion(
                                  addnode_class->create_binary_operator(muln,
                                                                        temprefnode_class->create_temp_ref(argument),
                                                                        temprefnode_class->create_temp_ref(argument)),
                                  result_type)));
  chain_statement(cursor, tempdeletenode_class->create_temp_delete(argument));
  // The argument's temporary can go, but the square is still read by the last statement. It is
  // therefore released to normal and not deleted outright.
  chain_statement(cursor, tempdeletenode_class->create_release_to_normal(square));
  chain_statement(cursor, temprefnode_class->create_temp_ref(square));
  return block;
}

// A call of a compiler intrinsic becomes the intrinsic node.
tnode* tcallnode::make_intrinsic_from_call() {
  auto* routine = static_cast<tprocdef*>(proc);
  // The flag has to be worked out while the arguments are still attached, since left is cleared
  // further down.
  const bool is_constant = is_constant_intrinsic_call(routine, left);
  const auto number = static_cast<tinlinenumber>(routine->intrinsic_number);
  if (left == nullptr) return inlinenode_class->create_intrinsic(number, is_constant, nullptr);
  // Reset and rewrite of typed files keep their arguments as written, without binding or
  // conversion to the declared parameters.
  if (!is_typed_file_reset_or_rewrite(number)) {
    bind_parameters();
    static_cast<tcallparanode*>(left)->insert_argument_conversions();
  }
  tnode* argument = left;
  left = nullptr;
  // A single argument is handed over as a bare expression, while two or more stay a chain of
  // parameter nodes. The expression is unlinked before its wrapper is deleted so that it survives.
  if (static_cast<tcallparanode*>(argument)->right == nullptr) {
    tnode* value = static_cast<tcallparanode*>(argument)->left;
    static_cast<tcallparanode*>(argument)->left = nullptr;
    delete argument;
    argument = value;
  }
  return inlinenode_class->create_intrinsic(number, is_constant, argument);
}

void tcallnode::determine_result_type() {
  if (proc->routine_options.contains(po_objc_related_result_type) && methodpointer != nullptr) {
    call_flags.include(cnf_typedefset);
    forced_result_type = methodpointer->resultdef;
    if (is_class_reference(forced_result_type)) forced_result_type = referenced_class(forced_result_type);
  }
  if (call_flags.contains(cnf_typedefset))
    resultdef = forced_result_type;
  else if (is_constructor(proc) && methodpointer != nullptr && is_class_reference(methodpointer->resultdef))
    resultdef = referenced_class(methodpointer->resultdef);
  else if (is_constructor(proc) && methodpointer != nullptr && is_self_load(methodpointer) &&
           is_class_type(methodpointer->resultdef))
    resultdef = void_type;
  else
    resultdef = proc->result_def;
}

// The checks of the instance or class a method is called on; returns a
// replacement node or nil.
tnode* tcallnode::check_method_pointer() {
  if (methodpointer == nullptr) {
    // A method of an object or record that takes self must have a method pointer by now. Calls
    // through a procedure variable and routines without self are exempt.
    if (right == nullptr && (owned_by_table_kind(proc, ObjectSymtable) || owned_by_table_kind(proc, recordsymtable)) &&
        !proc->has_no_self())
      report_internal_error(200305061);
    return nullptr;
  }
  if (call_flags.contains(cnf_inherited) && proc->routine_options.contains(po_abstractmethod)) {
    if (in_mode(m_delphi) && call_flags.contains(cnf_anon_inherited)) {
      emit_message_at_guarded(pos, cg_h_inherited_call_abstract_method);
      return nothingnode_class->create_nothing();
    }
    emit_message_at_guarded(pos, cg_e_abstract_methods_cannot_called);
  }
  tdef* mp_type = methodpointer->resultdef;
  // A method pointer in error has been reported already.
  if (mp_type == nullptr) return nullptr;
  const bool via_type = methodpointer->nodetype == typen;
  auto* routine = is_procdef(proc) ? static_cast<tprocdef*>(proc) : nullptr;
  const bool of_helper = routine != nullptr && is_helper_type(routine->owner_struct);
  // An interface type name cannot stand before a call, except for a routine of a helper. For
  // Objective-C protocols and categories there is no such exception.
  if (via_type && ((is_interface_type(mp_type) && !of_helper) || is_objc_protocol_or_category_type(mp_type)))
    emit_message1_at_guarded(pos, type_e_class_type_expected_but, mp_type->type_display_name().view());
  // With old-style objects, an inherited constructor or destructor call is expected inside another
  // constructor or destructor; elsewhere, including outside any routine, it draws a warning.
  if (call_flags.contains(cnf_inherited) && (is_constructor(proc) || is_destructor(proc)) &&
      is_old_object_type(mp_type)) {
    tprocdef* compiled = current_routine();
    if (compiled == nullptr || (!is_constructor(compiled) && !is_destructor(compiled)))
      emit_message_at_guarded(pos, cg_w_possible_illegal_call_constructor);
  }
  if (!via_type) {
    tnode* base = base_of_access(methodpointer);
    // The access starts from a class and not from an instance, either through a method table
    // address or through a loaded class reference. There is no instance to pass, so just
    // constructors and class or static methods are accepted.
    const bool class_level = base != nullptr && (base->nodetype == loadvmtaddrn ||
                                                 (base->nodetype == loadn && is_class_reference(base->resultdef)));
    if (class_level && !is_constructor(proc) && !is_class_or_static_method(proc))
      emit_message_at_guarded(pos, parser_e_only_class_methods_class_properties);
    if (is_constructor(proc) && routine_table != nullptr && routine_table->table_kind == withsymtable) {
      auto* with_node = static_cast<tnode*>(static_cast<twithsymtable*>(routine_table)->with_node);
      if (with_node != nullptr && with_node->nodetype == temprefn)
        emit_message_at_guarded(pos, cg_e_constructors_destructors_cannot_called);
    }
    // A record or old-style object without virtual methods may be filled in by the very method
    // being called, so the variable need not have a value yet. Constructors are treated the same
    // way; other calls require a valid instance.
    const bool plain_structure =
        (is_record_type(mp_type) || is_old_object_type(mp_type)) &&
        !static_cast<tabstractrecorddef*>(mp_type)->object_options.contains(oo_has_virtual) &&
        methodpointer->nodetype == loadn;
    if (is_constructor(proc) || plain_structure)
      record_variable_access(methodpointer, vs_readwritten, tvarstateflags{});
    else
      record_variable_access(methodpointer, vs_read, tvarstateflags{vsf_must_be_valid});
  }
  // Inherited calls and calls marked as member calls are left out because they work on an instance
  // that exists already, so nothing is being instantiated.
  if (is_constructor(proc) && !call_flags.contains(cnf_inherited) && !call_flags.contains(cnf_member_call))
    check_abstract_instantiation();
  return nullptr;
}

// Calls on a dispatch interface become the dispatch code.
tnode* tcallnode::make_dispatch_call() {
  std::uint8_t call_kind = 0;
  if (proc->routine_kind == potype_propgetter) call_kind = 1;
  if (proc->routine_kind == potype_propsetter) call_kind = 2;
  const std::int32_t dispatch_number = is_procdef(proc) ? static_cast<tprocdef*>(proc)->dispatch_id : 0;
  tnode* self_expression = methodpointer;
  tnode* arguments = left;
  // Both subtrees pass to the dispatch code and are cleared here, so that this call no longer
  // holds them.
  methodpointer = nullptr;
  left = nullptr;
  // Without a result to deliver, the bare call is enough. Otherwise the result is stored in a
  // temporary, and the reference at the end of the block supplies the value.
  if (!call_flags.contains(cnf_return_value_used) || is_void_type(resultdef))
    return lower_dispatch_call(self_expression, arguments, call_kind, shortstring(), dispatch_number, void_type);
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  ttempcreatenode* temp = tempcreatenode_class->create_temp(resultdef, 8, tt_persistent, true);
  chain_statement(cursor, temp);
  tnode* value = lower_dispatch_call(self_expression, arguments, call_kind, shortstring(), dispatch_number, resultdef);
  wrap_in_internal_type_conversion(value, resultdef);
  chain_statement(cursor, assignmentnode_class->create_assignment(temprefnode_class->create_temp_ref(temp), value));
  chain_statement(cursor, tempdeletenode_class->create_release_to_normal(temp));
  chain_statement(cursor, temprefnode_class->create_temp_ref(temp));
  return block;
}

// ---------------------------------------------------------------------------
// Self argument.

bool tcallnode::needs_self_argument() {
  bool has_self = false;
  for (std::int32_t i = 0; i < parameter_count(proc); ++i)
    if (proc->parameter_at(i)->var_options.contains(vo_is_self)) has_self = true;
  if (!has_self) return false;
  // An inherited call works on the current instance, whatever the method pointer looks like.
  if (call_flags.contains(cnf_inherited)) return true;
  if (methodpointer == nullptr || methodpointer->nodetype != typen) return false;
  tdef* mp_type = methodpointer->resultdef;
  // A constructor called through the name of an object type, without creating a new instance, runs
  // on the current self.
  if (is_constructor(proc) && mp_type != nullptr && mp_type->def_kind == objectdef &&
      !call_flags.contains(cnf_new_call))
    return true;
  // An instance method qualified by a type name, such as TBase.Show inside a descendant's method,
  // also runs on the current self. Class and static methods need no instance.
  return !is_constructor(proc) && !is_class_or_static_method(proc);
}

void tcallnode::build_self_argument() {
  // An earlier self argument is deleted first, so building it again does not leak the old node.
  delete self_argument;
  self_argument = make_self_load();
}

// ---------------------------------------------------------------------------
// An array of const passed to a C-style routine becomes variable arguments.

void tcallnode::expand_c_array_of_const() {
  // The head of the chain is the last written argument, the one that belongs to the array of const
  // parameter.
  auto* para = static_cast<tcallparanode*>(left);
  if (para == nullptr) return;
  tnode* constructor = para->left;
  // The elements can be passed one by one only if they are written out in brackets. An array held
  // in a variable is reported, with an empty type name if the argument has no type.
  if (constructor == nullptr || constructor->nodetype != arrayconstructorn) {
    tdef* type = constructor != nullptr ? constructor->resultdef : nullptr;
    emit_message1_at_guarded(pos, type_e_wrong_type_array_constructor,
                             type != nullptr ? type->type_display_name().view() : std::string_view());
    return;
  }
  call_flags.include(cnf_uses_varargs);
  for (tnode* element = constructor; element != nullptr; element = static_cast<tbinarynode*>(element)->right) {
    auto* item = static_cast<tbinarynode*>(element);
    // An empty constructor has a node without a value, which adds no argument.
    if (item->left == nullptr) continue;
    tnode* value = item->left;
    // The value is unlinked so that deleting the constructor below does not free it along with the
    // array nodes.
    item->left = nullptr;
    auto* added = callparanode_class->create_para(value, left);
    added->resultdef = value->resultdef;
    added->argument_flags.include(cpf_varargs_para);
    // Each element goes in front, which keeps source order in a chain that runs backwards: f(s,
    // [1, 2]) becomes 2, 1, the emptied array argument, s.
    left = added;
  }
  delete constructor;
  // The parameter node stays in the chain as a placeholder for the declared array parameter, with
  // an empty node as its value.
  para->left = nothingnode_class->create_nothing();
  check_types_in_place(para->left);
}

// ---------------------------------------------------------------------------
// Abstract methods of an instantiated class.

void tcallnode::check_abstract_instantiation() {
  tdef* mp_type = methodpointer->resultdef;
  tobjectdef* instantiated = nullptr;
  if (mp_type != nullptr && mp_type->def_kind == objectdef) {
    // A constructor called on self continues building an existing instance, so the class is left
    // unset and no warning follows.
    if (!is_self_load(methodpointer)) instantiated = static_cast<tobjectdef*>(mp_type);
  } else if (is_class_reference(mp_type) &&
             (methodpointer->nodetype == typen || methodpointer->nodetype == loadvmtaddrn)) {
    tdef* pointed = referenced_class(mp_type);
    // The class is certain here because it was named directly. A class reference variable does not
    // get this far, since it may hold a descendant that implements the methods.
    if (pointed != nullptr && pointed->def_kind == objectdef) instantiated = static_cast<tobjectdef*>(pointed);
  }
  if (instantiated == nullptr || instantiated->abstract_method_count == 0) return;

  TLinkedList chain;
  // Prepending puts the root first: for TC derived from TB derived from TA the chain is TA, TB,
  // TC. The map depends on this order, because later entries replace earlier ones.
  for (tobjectdef* def = instantiated; def != nullptr; def = def->parent) chain.prepend_item(new tobjectinfoitem(def));
  abstract_method_map = create<TKZHashList>();
  for (auto* item = static_cast<tobjectinfoitem*>(chain.first); item != nullptr;
       item = static_cast<tobjectinfoitem*>(item->next))
    add_to_abstract_method_map(abstract_method_map, item->objectdef);
  const shortstring class_name = instantiated->record_source_name.is_nil() ? instantiated->type_display_name()
                                                                            : instantiated->record_source_name.value();
  for (std::int32_t i = 0; i < abstract_method_map->count(); ++i) {
    auto* routine = static_cast<tprocdef*>(abstract_method_map->item_at(i));
    // An entry that is still abstract after all levels were entered has no override in the class.
    // Each one gives a warning at the call and a hint at its declaration.
    if (!routine->routine_options.contains(po_abstractmethod)) continue;
    emit_message2(type_w_constructing_class_abstract_method, class_name.view(),
                  routine->routine_symbol != nullptr ? routine->routine_symbol->source_name().view()
                                                     : std::string_view());
    emit_message1_at(routine->declaration_pos, sym_h_found_abstract_method,
                     routine->describe_routine_short(false).view());
  }
  free_object(abstract_method_map);
  // The map is a member of the call, so the pointer is cleared to keep it from dangling after the
  // free.
  abstract_method_map = nullptr;
}

}  // namespace qxc
