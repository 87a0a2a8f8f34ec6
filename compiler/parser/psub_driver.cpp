// Routine bodies: the pipeline that takes a parsed body through the first
// pass, the node optimisations, the entry and exit blocks, code generation,
// register allocation and the frame into the module's assembler data.
#include <cstdint>
#include <utility>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cg128.h"
#include "codegen/cg64.h"
#include "codegen/cgobj.h"
#include "codegen/hlcgobj.h"
#include "codegen/paramgr.h"
#include "codegen/rgobj.h"
#include "codegen/tgobj.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "output/aggas.h"
#include "output/dbgbase.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "modules/fmodule.h"
#include "ncg/ncgutil.h"
#include "ncg/pass_2.h"
#include "nodes/nbas.h"
#include "nodes/nflw.h"
#include "nodes/ngenutil.h"
#include "nodes/node.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "optimise/aopt.h"
#include "optimise/optconstprop.h"
#include "optimise/optcse.h"
#include "optimise/optdfa.h"
#include "optimise/optloadmodifystore.h"
#include "optimise/optloop.h"
#include "optimise/opttail.h"
#include "optimise/optutils.h"
#include "parser/pdecsub.h"
#include "parser/psub.h"
#include "symbols/defutil.h"
#include "symbols/symbase.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

tcodegeneratormaker code_generator_maker = nullptr;

tcgprocinfo::~tcgprocinfo() {
  delete code_tree;
  if (!final_code_added) delete exit_final_marker;
  free_object(dfa_builder);
}

namespace {

// Module-level routine bodies that the module compiler wraps itself.
bool psubdrv_is_unit_init_or_final(tprocdef* def) {
  return def->routine_kind == potype_unitinit || def->routine_kind == potype_unitfinalize;
}

bool psubdrv_is_main_body_kind(tproctypeoption kind) {
  return (kind >= potype_proginit && kind <= potype_destructor) || kind == potype_class_constructor ||
         kind == potype_class_destructor;
}

bool psubdrv_may_auto_inline(tcgprocinfo* info) {
  tprocdef* def = info->procdef;
  if (!current_settings.optimizer_switches.contains(cs_opt_autoinline)) return false;
  if (!current_settings.local_switches.contains(cs_do_inline)) return false;
  if (def->has_inline_body() || info->has_nested_routines()) return false;
  if (psubdrv_is_main_body_kind(def->routine_kind)) return false;
  for (tprocoption o : {po_virtualmethod, po_interrupt, po_iocheck, po_exports, po_external})
    if (def->routine_options.contains(o)) return false;
  if (def->calling_convention == pocall_safecall) return false;
  if (count_nodes(info->code_tree) >= 11) return false;
  return check_inlining_possible(def);
}

// A managed value or out parameter, or a managed non-string local, needs
// the global offset table when position-independent code is made.
void psubdrv_note_got_use(tcgprocinfo* info) {
  if (current_settings.module_switches.contains(cs_create_pic) && target_system.flags.contains(tf_pic_uses_got))
    info->flags.include(pi_needs_got);
}

// Step 8: what the parameters and locals need of the routine.
void psubdrv_scan_variables(tcgprocinfo* info) {
  tprocdef* def = info->procdef;
  if (def->parameters != nullptr) {
    for (std::int32_t i = 0; i < def->parameters->item_count(); ++i) {
      tparavarsym* para = def->parameter_at(i);
      if (para->var_def == nullptr || !is_managed_type(para->var_def)) continue;
      if (para->var_spez == vs_value) {
        info->flags.include(pi_needs_implicit_finally);
        info->flags.include(pi_do_call);
      }
      if (para->var_spez == vs_value || para->var_spez == vs_out) psubdrv_note_got_use(info);
    }
  }
  TSymtable* locals = def->local_table;
  if (locals == nullptr || locals->symbols == nullptr) return;
  for (std::int32_t i = 0; i < locals->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(locals->symbols->item_at(i));
    if (sym->sym_kind != localvarsym || sym->ref_count == 0) continue;
    tdef* type = static_cast<tabstractvarsym*>(sym)->var_def;
    if (type == nullptr || !is_managed_type(type)) continue;
    info->flags.include(pi_needs_implicit_finally);
    info->flags.include(pi_do_call);
    if (!is_managed_string_type(type)) psubdrv_note_got_use(info);
  }
}

// Step 6: a variable read or written more than once counts as used once.
void psubdrv_normalise_reference_counts(TSymtable* table) {
  if (table == nullptr || table->symbols == nullptr) return;
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(table->symbols->item_at(i));
    if ((sym->sym_kind == localvarsym || sym->sym_kind == paravarsym) && sym->ref_count >= 2) sym->ref_count = 1;
  }
}

foreachnoderesult psubdrv_find_usercode_entry(tnode*& node, void* found) {
  if (!node->flags.contains(nf_usercode_entry)) return fen_false;
  *static_cast<tnode**>(found) = node;
  return fen_norecurse_true;
}

// Whether the body is a block without statements.
bool psubdrv_is_empty_block(tnode* tree) {
  return tree != nullptr && tree->nodetype == blockn && static_cast<tblocknode*>(tree)->left == nullptr;
}

// Moves the list to after the marker's item, or to the end of `code`
// when the marker has none.
void psubdrv_place_after(TAsmList* code, tasmnode* marker, TAsmList& list) {
  if (marker != nullptr && marker->position_item != nullptr)
    code->move_list_after(marker->position_item, list);
  else
    code->append_list(list);
}

void psubdrv_remove_marker_item(TAsmList* code, tasmnode* marker) {
  if (marker == nullptr || marker->position_item == nullptr) return;
  code->unlink_item(marker->position_item);
  free_object(marker->position_item);
  marker->position_item = nullptr;
}

// Once the routine's registers are allocated and its list optimised, the
// allocation markers are read only by the assembler writer's register
// comments: without those the module's list need not keep them.
void psubdrv_drop_register_allocation_markers(tcgprocinfo* info, TAsmList* code) {
  if (current_settings.global_switches.contains(cs_asm_regalloc)) return;
  TLinkedListItem* item = code->first;
  while (item != nullptr) {
    TLinkedListItem* next = item->next;
    if (static_cast<tai*>(item)->item_kind == ait_regalloc) {
      // The end of the entry code stays an item of the list.
      if (info->prologue_end == item) info->prologue_end = item->previous;
      code->unlink_item(item);
      free_object(item);
    }
    item = next;
  }
}

// After allocation the variables kept in registers name the processor
// registers they were given, for the debug information that describes them
// later; a register the allocator spilled keeps its number and so has no
// processor register to name.
void psubdrv_translate_register_variables(TSymtable* table) {
  if (table == nullptr || table->symbols == nullptr) return;
  auto translate = [](TRegister& r) {
    if (r == 0) return;
    const trgobj* allocator = current_cg->allocators[register_type_of(r)];
    if (allocator == nullptr || superregister_of(r) >= allocator->next_virtual ||
        allocator->was_spilled(superregister_of(r)))
      return;
    allocator->translate_register(r);
  };
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(table->symbols->item_at(i));
    if (sym->sym_kind != localvarsym && sym->sym_kind != paravarsym) continue;
    tlocation& loc = static_cast<tabstractnormalvarsym*>(sym)->local_loc;
    switch (loc.kind) {
      case LOC_REGISTER:
      case LOC_CREGISTER:
        translate(loc.register_);
        translate(loc.register_high);
        break;
      case LOC_FPUREGISTER:
      case LOC_CFPUREGISTER:
      case LOC_MMREGISTER:
      case LOC_CMMREGISTER: translate(loc.register_); break;
      case LOC_SUBSETREG:
      case LOC_CSUBSETREG: translate(loc.sreg.subset_register); break;
      default: break;
    }
  }
}

// The stack checker is called at entry and told the frame size.
bool psubdrv_stack_check_applies(tcgprocinfo* info) {
  return !target_system.flags.contains(tf_no_generic_stackcheck) && info->entry_switches.contains(cs_check_stack) &&
         !info->flags.contains(pi_is_assembler) && info->procdef->routine_kind != potype_proginit;
}

// The variables' locations, the tree's code and the code around the body:
// the entry and exit code, the entry symbols (the last of them returned,
// or nil) and the function result.
tai* psubdrv_generate_body(tcgprocinfo* info, TAsmList* generated, TAsmList& scratch) {
  tprocdef* def = info->procdef;
  tfileposinfo& message_position = current_file_position;

  // The locations of the parameters and locals; the incoming parameters
  // stored.
  message_position = info->entry_position;
  allocate_variable_locations(generated, def, def->parameter_table);
  allocate_variable_locations(generated, def, def->local_table);
  info->temps_extent_after_entry = static_cast<std::uint32_t>(current_tg->last_temp);
  current_hlcg->store_incoming_parameters(generated);
  def->ensure_parameter_locations(calleeside);
  calc_execution_weights(info->code_tree, 100);
  if (node_tree_dump) write_tree_log_section(info, "right before code generation");

  // The tree's code.
  TAsmList* code = info->code;
  {
    // The module's current list again also when code generation aborts.
    struct psubdrv_list_guard {
      TAsmList* saved = current_asmdata->current_list;
      ~psubdrv_list_guard() { current_asmdata->current_list = saved; }
    } list_guard;
    current_asmdata->current_list = code;
    generate_tree_code(info->code_tree);
  }
  psubdrv_place_after(code, info->parameter_marker, *generated);

  // The code at the body's start and the initialisations at entry.
  message_position = info->entry_position;
  current_cg->set_live_range_direction(rad_backwards);
  current_hlcg->emit_body_start_code(&scratch);
  psubdrv_place_after(code, info->body_start_marker, scratch);
  current_hlcg->initialize_at_routine_entry(&scratch);
  psubdrv_place_after(code, info->entry_init_marker, scratch);

  // The finalisations and the exit label.
  message_position = info->exit_position;
  current_cg->set_live_range_direction(rad_forward);
  if (info->finally_filter_routine != nullptr) {
    compile_finally_filter_routine(info, static_cast<tcgprocinfo*>(info->finally_filter_routine));
  } else {
    current_hlcg->finalize_at_routine_exit(&scratch);
    psubdrv_place_after(code, info->exit_final_marker, scratch);
  }
  if (info->exit_label == nullptr) current_asmdata->create_jump_label(info->exit_label);
  current_cg->emit_label(&scratch, info->exit_label);
  psubdrv_place_after(code, info->exit_marker, scratch);
  current_hlcg->emit_body_end_code(code);

  // The entry symbols go first.
  message_position = info->entry_position;
  current_hlcg->emit_routine_entry_symbols(&scratch);
  auto* head = static_cast<tai*>(scratch.last);
  code->move_list_to_front(scratch);

  // The locations released and the function result loaded.
  message_position = info->exit_position;
  if (current_settings.module_switches.contains(cs_create_pic) && info->flags.contains(pi_needs_got) &&
      info->got_register != 0)
    current_cg->mark_register_synchronised(code, info->got_register);
  release_variable_locations(code, def->local_table);
  release_variable_locations(code, def->parameter_table);
  current_hlcg->load_function_result(code);
  return head;
}

// Register allocation after the body's code, with the GOT register, the
// stack checker and the saved callee-saved registers.
void psubdrv_allocate_registers(tcgprocinfo* info, TAsmList& scratch, tai* head) {
  tprocdef* def = info->procdef;
  TAsmList* code = info->code;
  tfileposinfo& message_position = current_file_position;

  // The call of the stack checker.
  const bool stack_check = psubdrv_stack_check_applies(info);
  if (stack_check) {
    current_hlcg->call_stack_checker(&scratch);
    psubdrv_place_after(code, info->stack_check_marker, scratch);
  }

  // The GOT register set up and the registers allocated.
  current_cg->set_live_range_direction(rad_backwards_reinit);
  message_position = info->entry_position;
  current_cg->set_up_got_register(&scratch);
  if (head != nullptr) code->move_list_after(head, scratch);
  else code->move_list_to_front(scratch);
  if (current_settings.optimizer_switches.contains(cs_opt_scheduler) && !info->flags.contains(pi_is_assembler))
    schedule_assembler_list(code);
  current_cg->allocate_registers_in_list(code, head != nullptr ? head : static_cast<tai*>(code->first));
  if (!current_settings.global_switches.contains(cs_no_regalloc)) {
    psubdrv_translate_register_variables(def->parameter_table);
    psubdrv_translate_register_variables(def->local_table);
  }
  if (current_settings.module_switches.contains(cs_create_pic) && info->flags.contains(pi_needs_got) &&
      !current_settings.global_switches.contains(cs_no_regalloc) && info->got_register != 0) {
    trgobj* allocator = current_cg->allocators[R_INTREGISTER];
    if (allocator != nullptr) allocator->translate_register(info->got_register);
  }

  // The saved callee-saved registers after the frame entry and
  // before the body, their restores after it.
  message_position = info->entry_position;
  if (!def->routine_options.contains(po_assembler)) save_used_callee_saved_registers(&scratch);
  info->prologue_end = scratch.last != nullptr ? scratch.last : head;
  if (head != nullptr) code->move_list_after(head, scratch);
  else code->move_list_to_front(scratch);
  message_position = info->exit_position;
  if (!def->routine_options.contains(po_assembler)) restore_used_callee_saved_registers(code);

  // The frame size for the stack checker.
  if (stack_check) {
    current_hlcg->pass_frame_size_to_stack_checker(&scratch);
    psubdrv_place_after(code, info->stack_check_marker, scratch);
  }
}

// The frame entry and the return around the allocated code, the markers
// removed, the optimised list handed to the module's output.
void psubdrv_finish_routine_code(tcgprocinfo* info, TAsmList& scratch, tai* head) {
  tprocdef* def = info->procdef;
  TAsmList* code = info->code;
  tfileposinfo& message_position = current_file_position;

  // The frame entry.
  message_position = info->entry_position;
  emit_routine_entry_code(&scratch);
  if (head != nullptr) code->move_list_after(head, scratch);
  else code->move_list_to_front(scratch);

  // Without implicit exception frames nothing turns an exception into a
  // safecall routine's status: it reports success.
  if (!current_settings.module_switches.contains(cs_implicit_exceptions) &&
      target_system.flags.contains(tf_safecall_exceptions) && def->calling_convention == pocall_safecall)
    current_cg->load_constant_to_register(code, OS_32, 0, NR_FUNCTION_RESULT32_REG);

  // The return.
  message_position = info->exit_position;
  emit_routine_exit_code(code);

  // An implicit finally that the body needed and did not get.
  if (current_settings.module_switches.contains(cs_implicit_exceptions) && !psubdrv_is_unit_init_or_final(def) &&
      info->flags.contains(pi_needs_implicit_finally) && !info->flags.contains(pi_has_implicit_finally))
    report_internal_error(200405231);

  // The markers go.
  for (tasmnode* marker : {info->body_start_marker, info->parameter_marker, info->exit_marker,
                           info->stack_check_marker, info->entry_init_marker, info->exit_final_marker})
    psubdrv_remove_marker_item(code, marker);

  // The peephole optimiser and the scheduler.
  if (!current_settings.global_switches.contains(cs_no_regalloc) && !info->flags.contains(pi_is_assembler)) {
    if (current_settings.optimizer_switches.contains(cs_opt_level1)) optimize_assembler_list(code);
    if (current_settings.optimizer_switches.contains(cs_opt_scheduler)) schedule_assembler_list(code);
  }

  // The end symbol, the line information and the hand-over to the output.
  info->post_process_code();
  psubdrv_drop_register_allocation_markers(info, code);
  current_hlcg->emit_routine_end_symbol(code);
  // Every format's line information, stabx's too: its routine stabs are
  // put around the begin-of-function items added here.
  if ((current_settings.module_switches.contains(cs_debuginfo) ||
       current_settings.global_switches.contains(cs_use_lineinfo)) &&
      current_debug_info != nullptr)
    current_debug_info->append_routine_line_info(code);
  current_hlcg->insert_routine_code_into_output(def, code, info->data);
  // The module keeps the routine's text, not its items.
  write_handed_over_routines();
}

// A routine's code generation, register allocation and frame.
void psubdrv_generate_code(tcgprocinfo* info, TAsmList* generated) {
  TAsmList scratch;
  tai* head = psubdrv_generate_body(info, generated, scratch);
  psubdrv_allocate_registers(info, scratch, head);
  psubdrv_finish_routine_code(info, scratch, head);
}

}  // namespace

// ---------------------------------------------------------------------------

void write_external_routine_stub(tprocdef* def) {
  if (def->is_forward_declared() || !def->has_matched_redeclaration()) return;
  if (code_generator_maker == nullptr || current_asmdata == nullptr) return;
  // At module level the stub makes its own generators.
  const bool made = current_hlcg == nullptr;
  if (made) code_generator_maker();
  current_hlcg->make_external_routine_local_wrapper(current_asmdata->lists[al_procedures], def,
                                                    external_import_name(def));
  if (made) release_code_generators();
}

void tcgprocinfo::run_code_generation_passes() {
  if (code_tree == nullptr || compiler_status.error_count > 0) return;
  // A compiler without a code generator has no parameter locations for the
  // first pass either: its bodies stop after the type check, and the output
  // of their module ends in the message that its assembler is missing.
  if (code_generator_maker == nullptr) {
    if (active_module != nullptr) active_module->routine_code_dropped = true;
    return;
  }
  tprocdef* def = procdef;
  // 1
  if (def->options.contains(df_generic)) report_internal_error(200511152);
  const bool is_filter = def->routine_kind == potype_exceptfilter;
  if (is_filter != (current_tg != nullptr)) report_internal_error(200309201);

  // 2
  tprocinfo* saved_info = current_procinfo;
  const tfileposinfo saved_position = current_file_position;
  tdef* saved_structure = current_structure_def;
  const auto saved_fpu_limit = current_settings.max_fpu_registers;
  current_procinfo = this;
  current_file_position = entry_position;
  current_structure_def = def->owner_struct;
  code_tree->flags.include(nf_usercode_entry);

  // 3
  if (!psubdrv_is_unit_init_or_final(def)) code_tree = nodeutils_class->wrap_routine_code(def, code_tree);

  // 4
  if (psubdrv_may_auto_inline(this)) {
    emit_message1(cg_i_auto_inlining, def->describe_routine(tprocnameoptions{pno_ownername}));
    def->routine_options.include(po_inline);
    store_inline_body(this);
  }

  // 5
  TAsmList* generated = TAsmList::create_list();
  push_routine_scope(this);
  bool code_generators_made = false;
  bool temp_generator_made = false;
  ttgobj* saved_tg = current_tg;
  // 14.20 and 15.
  auto clean_up = [&](bool finished) {
    if (temp_generator_made) {
      if (finished) current_tg->reset();
      free_object(current_tg);
      current_tg = saved_tg;
    }
    if (code_generators_made) {
      current_hlcg->tear_down_register_allocators();
      release_code_generators();
    }
    free_object(dfa_builder);
    dfa_builder = nullptr;
    pop_routine_scope(this);
    generated->free_all_items();
    free_object(generated);
    current_settings.max_fpu_registers = saved_fpu_limit;
    current_file_position = saved_position;
    current_structure_def = saved_structure;
    current_procinfo = saved_info;
  };
  try {
    if (code == nullptr) code = TAsmList::create_list();
    if (data == nullptr) data = TAsmList::create_list();
    // 6
    psubdrv_normalise_reference_counts(def->local_table);
    psubdrv_normalise_reference_counts(def->parameter_table);
    // 7
    if (def->local_table != nullptr && def->local_table->level == 1 &&
        (compiler_status.is_executable || compiler_status.is_library)) {
      flags.include(pi_do_call);
      if (!compiler_status.is_library && def->routine_kind == potype_proginit) def->routine_options.include(po_noreturn);
    }
    // 8, 9
    if (!def->routine_options.contains(po_assembler)) psubdrv_scan_variables(this);
    if (target_system.flags.contains(tf_safecall_exceptions) && def->calling_convention == pocall_safecall)
      flags.include(pi_needs_implicit_finally);

    // 10
    active_flow_control = tflowcontrol();
    first_pass_report_error(code_tree);
    if (node_tree_dump) write_tree_log_section(this, "after the firstpass");

    // 11
    const auto& opt = current_settings.optimizer_switches;
    if (opt.contains(cs_opt_tailrecursion) && flags.contains(pi_is_recursive)) eliminate_tail_recursion(code_tree, def);
    if (opt.contains(cs_opt_constant_propagate)) propagate_constants(code_tree);
    if (opt.contains(cs_opt_nodedfa) && !flags.contains(pi_has_assembler_block) &&
        !flags.contains(pi_uses_exceptions) && !flags.contains(pi_is_assembler) && dfa_applies_to(code_tree)) {
      dfa_builder = create<TDFABuilder>();
      dfa_builder->create_dfa_info(code_tree);
      flags.include(pi_dfaavailable);
      if (node_tree_dump) {
        std::string text;
        dump_dfa_info(text, code_tree);
        write_tree_log_text(this, "data-flow information", text);
      }
      if (def->routine_kind != potype_unitfinalize) {
        tnode* start = nullptr;
        walk_node_tree(pm_postprocess, code_tree, &psubdrv_find_usercode_entry, &start);
        if (start == nullptr) report_internal_error(2013111004);
        check_uninitialised_use(dfa_builder, start);
      }
    }
    if (flags.contains(pi_dfaavailable) && opt.contains(cs_opt_dead_store_eliminate)) eliminate_dead_stores(code_tree);
    if (opt.contains(cs_opt_loopstrength) && !flags.contains(pi_has_label)) optimize_induction_variables(code_tree);
    if (opt.contains(cs_opt_remove_emtpy_proc) &&
        (def->routine_kind == potype_operator || def->routine_kind == potype_procedure ||
         def->routine_kind == potype_function) &&
        psubdrv_is_empty_block(code_tree))
      def->set_empty_body();

    // 12
    assemble_body_with_entry_exit(this);

    // 13
    if (opt.contains(cs_opt_nodecse)) eliminate_common_subexpressions(code_tree);
    if (opt.contains(cs_opt_use_load_modify_store)) optimize_load_modify_store(code_tree);

    // 14
    if (compiler_status.error_count == 0) {
      code_generator_maker();
      code_generators_made = true;
      if (!is_filter) {
        current_tg = create<ttgobj>();
        temp_generator_made = true;
        set_up_temp_area();
      }
      current_hlcg->set_up_register_allocators();
      compute_parameter_area_size();
      reserve_got_base_register();
      try {
        psubdrv_generate_code(this, generated);
      } catch (const ENoCodeGenerator&) {
        // The routine keeps no code; the module's output stage stops at the
        // node.
        code->free_all_items();
      }
    }
  } catch (...) {
    // The clean-up runs also when a pass aborts.
    clean_up(false);
    throw;
  }
  clean_up(true);
}

void compile_routine_tree(tcgprocinfo* info) {
  info->run_code_generation_passes();
  for (tprocinfo* nested = info->first_nested_routine(); nested != nullptr;
       nested = static_cast<tprocinfo*>(nested->next)) {
    auto* routine = static_cast<tcgprocinfo*>(nested);
    // An exception filter is compiled in the middle of its parent's code
    // generation; one whose statement no code reached is dropped.
    if (routine->procdef != nullptr && routine->procdef->routine_kind == potype_exceptfilter) {
      free_routine_code_tree(routine);
      continue;
    }
    compile_routine_tree(routine);
  }
  free_routine_code_tree(info);
}

void free_routine_code_tree(tcgprocinfo* info) {
  delete info->code_tree;
  info->code_tree = nullptr;
}

void store_inline_body(tcgprocinfo* info) {
  tprocdef* def = info->procdef;
  auto* body = new tinlinebody();
  tnode* copy = copy_node_tree(info->code_tree);
  if (copy != nullptr && copy->nodetype == blockn) copy->flags.include(nf_block_with_exit);
  body->inline_code = copy;
  body->inline_flags = info->flags;
  if (def->inline_body != nullptr) {
    free_and_nil(def->inline_body->inline_code);
    delete def->inline_body;
  }
  def->inline_body = body;
  def->set_has_inline_body(true);
}

void compile_finally_filter_routine(tcgprocinfo* info, tcgprocinfo* filter) {
  if (filter->procdef->routine_kind != potype_exceptfilter) report_internal_error(201201141);
  (void)info;
  // The parent's code generators go on after the filter's (which make and
  // free their own, the wide-integer one too), and so does the recording
  // of the registers its instructions use (its allocators' live ranges):
  // the filter's allocators set the hook up and clear it.
  struct saved_generators {
    tcg* cg = nullptr;
    thlcgobj* hlcg = nullptr;
#if defined(QXC_CPU_I386)
    tcg64* wide = nullptr;
#else
    tcg128* wide = nullptr;
#endif
    tadd_reg_instruction_proc hook = add_reg_instruction_hook;
    // Puts the kept generators in place of the current ones (none at first).
    void exchange() {
      std::swap(cg, current_cg);
      std::swap(hlcg, current_hlcg);
#if defined(QXC_CPU_I386)
      std::swap(wide, current_cg64);
#else
      std::swap(wide, current_cg128);
#endif
    }
    saved_generators() { exchange(); }
    ~saved_generators() {
      exchange();
      add_reg_instruction_hook = hook;
    }
  } saved;
  filter->run_code_generation_passes();
  free_routine_code_tree(filter);
}

void assemble_body_with_entry_exit(tcgprocinfo* info) {
  tprocdef* def = info->procdef;
  const tfileposinfo saved_position = current_file_position;
  const bool structured_constructor =
      def->routine_kind == potype_constructor && def->owner_struct != nullptr;

  // The entry and exit blocks call on the root class's methods and end the
  // compilation where it has none (the in-memory system unit's): they are
  // built before the markers, so that nothing is left unowned by an abort.
  current_file_position = info->entry_position;
  tnode* entry_block = build_constructor_entry_block();
  current_file_position = info->exit_position;
  tnode* exit_block = nullptr;
  try {
    exit_block = build_destructor_exit_block();
  } catch (...) {
    delete entry_block;
    current_file_position = saved_position;
    throw;
  }

  // 1
  current_file_position = info->entry_position;
  info->body_start_marker = asmnode_class->create_position_marker();
  info->parameter_marker = asmnode_class->create_position_marker();
  info->stack_check_marker = asmnode_class->create_position_marker();
  info->entry_init_marker = asmnode_class->create_position_marker();

  // 2
  current_file_position = info->exit_position;
  info->exit_marker = asmnode_class->create_position_marker();
  info->exit_final_marker = asmnode_class->create_position_marker();
  info->final_code_added = false;
  if (!psubdrv_is_empty_block(exit_block)) active_flow_control.include(fc_no_direct_exit);

  // 3
  current_file_position = info->entry_position;
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  chain_statement(cursor, info->parameter_marker);
  chain_statement(cursor, info->stack_check_marker);
  chain_statement(cursor, info->body_start_marker);
  add_variable_initialisations(nodeutils_class, def, cursor);
  chain_statement(cursor, info->entry_init_marker);
  chain_statement(cursor, entry_block);

  const bool implicit_exceptions = current_settings.module_switches.contains(cs_implicit_exceptions);
  tnode* body = info->code_tree;
  info->code_tree = nullptr;
  if (implicit_exceptions && info->flags.contains(pi_needs_implicit_finally) && !psubdrv_is_unit_init_or_final(def)) {
    // 4
    if (def->result_def != nullptr && is_managed_type(def->result_def) && !paramanager->returns_result_in_hidden_parameter(def->result_def, def) &&
        !is_class_type(def->result_def))
      report_internal_error(2013121301);
    current_file_position = info->exit_position;
    tstatementnode* final_cursor = nullptr;
    tblocknode* final_block = create_internal_block(final_cursor);
    chain_statement(final_cursor, info->exit_final_marker);
    add_variable_finalisations(nodeutils_class, def, final_cursor);
    info->final_code_added = true;
    current_file_position = info->entry_position;
    tnode* protected_part = tryfinallynode_class->create_implicit_try_finally(body, final_block);
    if (structured_constructor) wrap_constructor_body(info, protected_part, implicit_exceptions);
    chain_statement(cursor, protected_part);
    chain_statement(cursor, info->exit_marker);
    chain_statement(cursor, exit_block);
    info->flags.include(pi_has_implicit_finally);
  } else {
    // 5
    if (structured_constructor) wrap_constructor_body(info, body, implicit_exceptions);
    chain_statement(cursor, body);
    current_file_position = info->exit_position;
    if (info->nested_exit_label != nullptr)
      chain_statement(cursor, labelnode_class->create_label(nothingnode_class->create_nothing(),
                                                            info->nested_exit_label));
    chain_statement(cursor, info->exit_marker);
    chain_statement(cursor, exit_block);
    if (!structured_constructor && !info->final_code_added) {
      chain_statement(cursor, info->exit_final_marker);
      add_variable_finalisations(nodeutils_class, def, cursor);
      info->final_code_added = true;
    }
  }
  // 6
  if (!info->final_code_added) {
    current_file_position = info->exit_position;
    chain_statement(cursor, info->exit_final_marker);
    add_variable_finalisations(nodeutils_class, def, cursor);
    info->final_code_added = true;
  }
  // 7
  tnode* tree = block;
  first_pass_report_error(tree);
  info->code_tree = tree;
  current_file_position = saved_position;
}

}  // namespace qxc
