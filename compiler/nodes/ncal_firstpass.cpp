// The first pass of calls: removal of empty-routine calls, the result's
// location, argument order and the binding of virtual and static calls.
#include "nodes/ncal.h"
#include "codegen/parabase.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "nodes/htypechk.h"
#include "nodes/nbas.h"
#include "nodes/ncnv.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "optimise/wpobase.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Routines whose calls stay even when the body is empty: their address,
// calling contract or linkage matters to someone outside the call.
const tprocoptions kept_routine_options{
    po_none,          po_classmethod,      po_staticmethod,       po_interrupt,
    po_iocheck,       po_assembler,        po_msgstr,             po_msgint,
    po_exports,       po_external,         po_overload,           po_nostackframe,
    po_has_mangledname, po_has_public_name, po_forward,           po_global,
    po_inline,        po_compilerproc,     po_has_importdll,      po_has_importname,
    po_kylixlocal,    po_dispid,           po_delphi_nested_cc,   po_rtlproc,
    po_ignore_for_overload_resolution,     po_auto_raised_visibility};

bool is_procdef(const tabstractprocdef* def) { return def != nullptr && def->def_kind == procdef; }

tcallparanode* first_argument(tnode* chain) { return static_cast<tcallparanode*>(chain); }

bool optimising(toptimizerswitch sw) { return current_settings.optimizer_switches.contains(sw); }

// An argument of a call of an empty routine may go when nothing it does
// can be seen.
bool argument_may_be_dropped(tcallparanode* para) {
  tparavarsym* parameter = para->parameter_symbol;
  if (parameter == nullptr || parameter->sym_kind != paravarsym) return true;
  return parameter->ref_count < 1 && !is_array_of_const_type(parameter->var_def) &&
         optimising(cs_opt_dead_values) && !tree_has_side_effects(para->left);
}

// The location kind of the argument's parameter on the caller side.
TCGLoc argument_location_kind(tcallparanode* para) {
  tparavarsym* parameter = para->parameter_symbol;
  if (parameter == nullptr || parameter->caller_loc->first_part == nullptr) report_internal_error(200412152);
  return parameter->caller_loc->first_part->loc;
}

bool is_register_kind(TCGLoc loc) { return loc == LOC_REGISTER || loc == LOC_FPUREGISTER || loc == LOC_MMREGISTER; }

// The stack offset of an argument passed in memory (its first part).
std::int64_t argument_stack_offset(tcallparanode* para) {
  return para->parameter_symbol->caller_loc->first_part->reference.offset;
}

// Whether argument `a` (location kind `la`) is evaluated before `c`.  Where
// the arguments on the stack are pushed, the order of evaluation is the
// order of the pushes, which the calling convention fixes: the argument
// farthest from the return address first.
bool goes_before(tcallparanode* a, TCGLoc la, tcallparanode* c) {
  const bool fixed_area = paramanager->has_fixed_outgoing_area();
  if (fixed_area && a->contains_stack_argument_call) return true;
  const TCGLoc lc = argument_location_kind(c);
  if (is_register_kind(la)) return lc != LOC_REFERENCE && estimate_tree_cost(a->left) > estimate_tree_cost(c->left);
  if (la == LOC_REFERENCE) {
    if (is_register_kind(lc)) return true;
    if (lc == LOC_REFERENCE) {
      if (!fixed_area) return argument_stack_offset(a) > argument_stack_offset(c);
      return estimate_tree_cost(a->left) < estimate_tree_cost(c->left);
    }
  }
  return false;
}

bool register_allowed_symbol(const tsym* sym) {
  if (sym == nullptr || (sym->sym_kind != localvarsym && sym->sym_kind != paravarsym && sym->sym_kind != staticvarsym))
    return true;
  const tvarregable r = static_cast<const tabstractvarsym*>(sym)->var_regable;
  return r == vr_none || r == vr_addr;
}

// E is a destination the call may write its result into without copying.
bool is_simple_destination(tnode* expression, bool registers_allowed) {
  while (expression->nodetype == typeconvn && static_cast<ttypeconvnode*>(expression)->convtype == tc_equal)
    expression = static_cast<tunarynode*>(expression)->left;
  switch (expression->nodetype) {
    case loadn:
      return registers_allowed || register_allowed_symbol(static_cast<tloadnode*>(expression)->symbol);
    case temprefn:
      return registers_allowed ||
             !static_cast<ttemprefnode*>(expression)->tempinfo->flags.contains(ti_may_be_in_reg);
    case addrn:
    case typen:
    case arrayconstructorn:
    case loadvmtaddrn:
      return true;
    default:
      return false;
  }
}

foreachnoderesult refers_to_temp(tnode*& node, void* arg) {
  if (node->nodetype == temprefn && static_cast<ttemprefnode*>(node)->tempinfo == arg) return fen_norecurse_true;
  return fen_false;
}

foreachnoderesult refers_to_symbol(tnode*& node, void* arg) {
  if (node->nodetype == loadn && static_cast<tloadnode*>(node)->symbol == arg) return fen_norecurse_true;
  return fen_false;
}

bool block_type_makes_no_calls() {
  return block_type == bt_type || block_type == bt_const || block_type == bt_const_type || block_type == bt_var_type;
}

// The slot of the routine's method table holding the routine, or -1.
std::int32_t vmt_slot_of(tobjectdef* structure, tprocdef* routine) {
  if (structure->vmt_entries == nullptr) return -1;
  for (std::int32_t i = 0; i < structure->vmt_entries->count; ++i)
    if (static_cast<tvmtentry*>(structure->vmt_entries->item_at(i))->routine == routine) return i;
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// The pass.

tnode* tcallnode::first_pass() {
  // The type check leaves every call it passes with its routine.
  if (proc == nullptr) report_internal_error(2026122737);
  tcallnode* saved_call = current_call_node;
  current_call_node = this;
  struct restore_call {
    tcallnode* saved;
    ~restore_call() { current_call_node = saved; }
  } restore{saved_call};

  tprocdef* routine = is_procdef(proc) ? static_cast<tprocdef*>(proc) : nullptr;

  if (methodpointer != nullptr && methodpointer->nodetype == typen) {
    auto* type_node = static_cast<ttypenode*>(methodpointer);
    if (is_helper_type(type_node->typedef_) && !type_node->helperallowed) {
      emit_message_guarded(parser_e_objective_c_categories_object);
      return nullptr;
    }
  }

  if (optimising(cs_opt_remove_emtpy_proc) && !call_flags.contains(cnf_return_value_used) && routine != nullptr &&
      routine->is_empty_body() && (routine->routine_options * kept_routine_options).empty()) {
    bool droppable = true;
    for (tcallparanode* para = first_argument(left); para != nullptr && droppable; para = next_argument(para))
      droppable = argument_may_be_dropped(para);
    if (droppable) return nothingnode_class->create_nothing();
  }

  if (routine != nullptr && routine->routine_options.contains(po_objc)) {
    if (!call_flags.contains(cnf_objc_processed)) rewrite_as_objc_send();
  } else {
    decide_auto_inline();
    register_class_instantiation();
  }

  if (methodpointer != nullptr) load_into_temp_if_complex(methodpointer);
  if (right != nullptr && proc != nullptr && !proc->is_plain_address()) load_into_temp_if_complex(right);

  create_funcret_node();
  fill_hidden_parameter_values();

  for (tnode** block : {&callinitblock, &callcleanupblock}) {
    if (*block == nullptr) continue;
    check_types_in_place(*block);
    simplify_tree_repeatedly(*block);
  }

  if (current_procinfo != nullptr && current_procinfo->procdef != nullptr &&
      current_procinfo->procdef->routine_kind == potype_constructor && routine != nullptr &&
      routine->routine_kind == potype_constructor &&
      (call_flags.contains(cnf_inherited) || call_flags.contains(cnf_member_call)))
    current_procinfo->constructor_calls_own_constructor = true;

  if (current_settings.local_switches.contains(cs_check_object) &&
      current_settings.module_switches.contains(cs_create_pic) && current_procinfo != nullptr)
    current_procinfo->flags.include(pi_needs_got);

  if (call_flags.contains(cnf_do_inline)) return expand_inline();

  if (proc != nullptr && proc->routine_options.contains(po_inline) &&
      !proc->routine_options.contains(po_compilerproc) && routine != nullptr)
    emit_message1(cg_n_call_subroutine_marked_inline, routine->describe_routine(tprocnameoptions{pno_proctypeoption, pno_ownername, pno_paranames}));
  mark_reference_arguments_unfit();
  return first_pass_call();
}

void tcallnode::mark_reference_arguments_unfit() {
  for (tcallparanode* para = first_argument(left); para != nullptr; para = next_argument(para)) {
    if (para->left == nullptr) continue;
    check_types_report_error(para->left);
    if (para->left->resultdef == nullptr) continue;
    tparavarsym* parameter = para->parameter_symbol;
    if (parameter == nullptr || para->argument_flags.contains(cpf_varargs_para)) continue;
    if (parameter->var_options.contains(vo_is_hidden_para) &&
        (is_pointer_type(para->left->resultdef) || para->left->resultdef->def_kind == classrefdef))
      continue;
    if (!paramanager->passes_by_address(parameter->var_spez, parameter->var_def, proc->calling_convention)) continue;
    if (parameter->var_options.contains(vo_is_funcret) || proc->routine_options.contains(po_compilerproc))
      mark_unfit_for_register(para->left, tregableinfoflags{ra_addr_regable});
    else
      mark_unfit_for_register(para->left, tregableinfoflags{ra_addr_regable, ra_addr_taken});
  }
}

tnode* tcallnode::first_pass_call() {
  proc->ensure_parameter_locations(callerside);
  if (varargs_parameters != nullptr)
    pushed_parameter_size =
        static_cast<std::int32_t>(paramanager->compute_varargs_locations(proc, varargs_parameters));
  else
    pushed_parameter_size = static_cast<std::int32_t>(proc->caller_param_area_size);
  if (current_procinfo != nullptr) current_procinfo->note_outgoing_parameter_area(pushed_parameter_size);

  if (left != nullptr && (optimising(cs_opt_level1) || optimising(cs_opt_stackframe))) note_stack_parameters();

  if (callinitblock != nullptr) first_pass_in_place(callinitblock);
  if (funcretnode != nullptr) first_pass_in_place(funcretnode);
  if (left != nullptr) first_argument(left)->first_pass_argument_chain();
  if (right != nullptr) first_pass_in_place(right);
  if (methodpointer != nullptr && methodpointer->nodetype != typen) first_pass_in_place(methodpointer);
  if (callcleanupblock != nullptr) first_pass_in_place(callcleanupblock);

  if (!block_type_makes_no_calls() && current_procinfo != nullptr) current_procinfo->flags.include(pi_do_call);

  order_arguments();

  if (resultdef == nullptr || is_void_type(resultdef))
    expectloc = LOC_VOID;
  else if (paramanager->returns_result_in_hidden_parameter(resultdef, proc) || is_ansistring_type(resultdef) ||
           is_wide_or_unicode_string_type(resultdef))
    expectloc = LOC_REFERENCE;
  else if (call_flags.contains(cnf_return_value_used))
    expectloc = result_location_kind();
  else
    expectloc = LOC_VOID;

  build_virtual_entry_load();
  return nullptr;
}

TCGLoc tcallnode::result_location_kind() {
  tdef* def = call_flags.contains(cnf_typedefset) && forced_result_type != nullptr ? forced_result_type : resultdef;
  if (is_register_candidate_type(def)) return LOC_REGISTER;
  if (def->def_kind == floatdef && !current_settings.module_switches.contains(cs_fp_emulation))
    return floats_in_vector_registers() ? LOC_MMREGISTER : LOC_FPUREGISTER;
  return LOC_REFERENCE;
}

// ---------------------------------------------------------------------------
// Where the result goes.

void tcallnode::create_funcret_node() {
  if (funcretnode != nullptr || proc == nullptr || proc->routine_kind == potype_constructor || resultdef == nullptr ||
      is_void_type(resultdef))
    return;
  const bool hidden = paramanager->returns_result_in_hidden_parameter(resultdef, proc);
  const bool inlined = call_flags.contains(cnf_do_inline);
  if (!inlined && !resultdef->needs_managed_init() && !hidden) return;

  if (can_reuse_assignment_destination()) {
    funcretnode = copy_node_tree(current_assignment_node->left);
    funcretnode->flags.include(nf_is_funcret);
    current_assignment_node->flags.include(nf_assign_done_in_right);
    return;
  }

  bool in_register = false;
  if (inlined && is_procdef(proc)) {
    tsym* result = static_cast<tprocdef*>(proc)->result_symbol;
    if (result != nullptr && result->is_a(tabstractvarsym::static_class())) {
      const tvarregable r = static_cast<tabstractvarsym*>(result)->var_regable;
      in_register = r != vr_none && r != vr_addr;
    }
  }
  ttempcreatenode* temp = tempcreatenode_class->create_temp(resultdef, resultdef->byte_size(), tt_persistent, in_register);
  temp->flags.include(nf_is_funcret);
  if (hidden) include_temp_info_flag(temp, ti_nofini);
  append_to_init_block(temp);
  if (!call_flags.contains(cnf_return_value_used) && inlined)
    append_to_cleanup_block(tempdeletenode_class->create_temp_delete(temp));
  else
    append_to_cleanup_block(tempdeletenode_class->create_release_to_normal(temp));
  funcretnode = temprefnode_class->create_temp_ref(temp);
  funcretnode->flags.include(nf_is_funcret);
}

bool tcallnode::can_reuse_assignment_destination() {
  tassignmentnode* assignment = current_assignment_node;
  if (assignment == nullptr || assignment->right != this || assignment->left == nullptr ||
      assignment->left->resultdef != resultdef)
    return false;
  tnode* destination = assignment->left;
  if (!is_valid_assignment_target(destination, false) || !is_simple_destination(destination, false)) return false;

  const bool hidden = paramanager->returns_result_in_hidden_parameter(resultdef, proc);
  if (!hidden) {
    if (!call_flags.contains(cnf_do_inline)) return true;
    if (estimate_tree_cost(destination) > 1) return false;
  }

  tnode* plain_destination = skip_neutral_type_conversions(assignment->left);
  if (methodpointer != nullptr && node_trees_equal(skip_neutral_type_conversions(methodpointer), plain_destination))
    return false;

  if (plain_destination->nodetype == temprefn) {
    ttempinfo* info = static_cast<ttemprefnode*>(plain_destination)->tempinfo;
    if (info->flags.contains(ti_addr_taken) || info->flags.contains(ti_may_be_in_reg)) return false;
    return left == nullptr || !walk_node_tree_preorder(left, refers_to_temp, info);
  }
  if (plain_destination->nodetype != loadn || proc->parameter_table == nullptr || proc->parameter_table->level != 2)
    return false;
  tsym* symbol = static_cast<tloadnode*>(plain_destination)->symbol;
  if (!proc->routine_options.contains(po_compilerproc)) {
    if (symbol->sym_kind != localvarsym && symbol->sym_kind != paravarsym) return false;
    auto* variable = static_cast<tabstractvarsym*>(symbol);
    if (symbol->sym_kind == paravarsym && variable->var_spez != vs_value &&
        !variable->var_options.contains(vo_is_funcret))
      return false;
    if (variable->addr_taken || (variable->var_regable != vr_none && variable->var_regable != vr_addr)) return false;
  }
  if (left != nullptr && walk_node_tree_preorder(left, refers_to_symbol, symbol)) return false;
  if (!symbol->is_a(tabstractvarsym::static_class())) return false;
  const std::int32_t wanted = static_cast<tabstractvarsym*>(symbol)->var_def->natural_alignment();
  const talignmentinfo& target_alignment = target_system.default_alignment;
  const talignmentinfo& settings_alignment = current_settings.alignment;
  return bound_alignment(wanted, target_alignment.local_align_min, target_alignment.local_align_max) ==
         bound_alignment(wanted, settings_alignment.local_align_min, settings_alignment.local_align_max);
}

// ---------------------------------------------------------------------------
// Argument order.

void tcallnode::order_arguments() {
  if (left == nullptr) return;
  for (tcallparanode* para = first_argument(left); para != nullptr; para = next_argument(para))
    para->cache_stack_argument_call();

  tcallparanode* ordered = nullptr;
  tcallparanode* para = first_argument(left);
  while (para != nullptr) {
    tcallparanode* next = next_argument(para);
    para->right = nullptr;
    const TCGLoc kind = argument_location_kind(para);
    tcallparanode** slot = &ordered;
    while (*slot != nullptr && !goes_before(para, kind, *slot)) slot = reinterpret_cast<tcallparanode**>(&(*slot)->right);
    para->right = *slot;
    *slot = para;
    para = next;
  }
  left = ordered;

  tcallparanode* last_stack_call = nullptr;
  for (tcallparanode* p = ordered; p != nullptr; p = next_argument(p))
    if (p->contains_stack_argument_call) last_stack_call = p;
  bool before_last = last_stack_call != nullptr;
  for (tcallparanode* p = ordered; p != nullptr; p = next_argument(p)) {
    if (p == last_stack_call) before_last = false;
    p->followed_by_stack_argument_call = before_last;
  }
}

void tcallnode::note_stack_parameters() {
  for (tcallparanode* para = first_argument(left); para != nullptr; para = next_argument(para)) {
    tparavarsym* parameter = para->parameter_symbol;
    if (parameter == nullptr || parameter->caller_loc->first_part == nullptr) continue;
    if (parameter->caller_loc->first_part->loc == LOC_REFERENCE) {
      if (current_procinfo != nullptr) current_procinfo->flags.include(pi_has_stackparameter);
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// Virtual calls and whole-program bookkeeping.

void tcallnode::build_virtual_entry_load() {
  if (right != nullptr || !replacement_routine_name_string().empty() || !is_procdef(proc) ||
      !proc->routine_options.contains(po_virtualmethod) || methodpointer == nullptr || methodpointer->nodetype == typen)
    return;
  auto* routine = static_cast<tprocdef*>(proc);
  if (routine->owner_struct == nullptr || routine->owner_struct->def_kind != objectdef ||
      is_helper_type(routine->owner_struct))
    return;
  auto* structure = static_cast<tobjectdef*>(routine->owner_struct);
  const std::int32_t slot = vmt_slot_of(structure, routine);
  if (slot < 0) report_internal_error(2026122734);
  trecorddef* layout = structure->vmt_layout_record_def();
  tfieldvarsym* entry = layout == nullptr ? nullptr
                                          : static_cast<tabstractrecordsymtable*>(layout->member_table)
                                                ->field_at_or_after_offset(structure->virtual_slot_byte_offset(slot));
  if (entry == nullptr) report_internal_error(2026122735);
  tnode* table = derefnode_class->create_deref(make_checked_vmt_load(copy_node_tree(methodpointer)));
  check_types_in_place(table);
  vmt_entry_load = subscriptnode_class->create_field_access(entry, table);
  first_pass_in_place(vmt_entry_load);
}

// True outside routine bodies and in inline routines; otherwise what the
// whole-program information knows of the routine being compiled.
bool current_routine_may_be_live() {
  if (current_procinfo == nullptr || current_procinfo->procdef == nullptr) return true;
  tprocdef* routine = current_procinfo->procdef;
  if (routine->routine_options.contains(po_inline)) return true;
  return !global_wpo_manager->checks_symbol_liveness() ||
         global_wpo_manager->symbol_may_be_live(routine->assembler_name());
}

void tcallnode::register_class_instantiation() {
  if (methodpointer == nullptr || methodpointer->resultdef == nullptr || !current_routine_may_be_live()) return;
  tdef* type = methodpointer->resultdef;
  if (type->def_kind == classrefdef) {
    if (proc == nullptr || proc->routine_kind != potype_constructor) return;
    tdef* referenced = static_cast<tclassrefdef*>(type)->pointed_def;
    auto* operand = methodpointer->nodetype == loadvmtaddrn ? static_cast<tunarynode*>(methodpointer)->left : nullptr;
    if (methodpointer->nodetype == typen || (operand != nullptr && operand->nodetype == typen)) {
      if (referenced != nullptr) referenced->record_class_instantiation();
      return;
    }
    if (methodpointer->nodetype == calln) {
      auto* inner = static_cast<tcallnode*>(methodpointer);
      tdef* root = find_system_type_symbol("TOBJECT")->type_def;
      tdef* object = inner->methodpointer != nullptr ? inner->methodpointer->resultdef : nullptr;
      if (inner->routine_symbol != nullptr && inner->routine_symbol->lookup_name() == "CLASSTYPE" &&
          is_procdef(inner->proc) && static_cast<tprocdef*>(inner->proc)->owner_struct == root &&
          object != nullptr && object->def_kind == objectdef && object != root) {
        static_cast<tobjectdef*>(object)->record_classref_instantiation();
        return;
      }
    }
    type->record_class_instantiation();
    return;
  }
  if (!is_old_object_type(type)) return;
  if (call_flags.contains(cnf_new_call) ||
      (!call_flags.contains(cnf_dispose_call) && !call_flags.contains(cnf_inherited) &&
       !call_flags.contains(cnf_member_call) && proc != nullptr && proc->routine_kind == potype_constructor &&
       methodpointer->nodetype != typen))
    type->record_class_instantiation();
}

}  // namespace qxc
