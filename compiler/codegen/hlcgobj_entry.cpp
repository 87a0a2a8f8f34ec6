// The pieces of a routine's entry and exit: its symbols, the incoming
// parameters and their private copies, the initialisation and finalisation
// of managed temporaries and parameters, a program's start-up and exit
// calls, the stack check, the function result, and the insertion of the
// finished routine into the module's code.
#include <algorithm>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cg128.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/parabase.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "codegen/tgobj.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

bool entry_is_aarch64_target() {
  const tsystem s = target_system.system;
  return s == system_aarch64_ios || s == system_aarch64_linux || s == system_aarch64_darwin;
}

tprocdef* entry_routine() { return current_procinfo->procdef; }

// The data of a location: with `holds_pointer` the location holds its
// address.
treference entry_reference_of(TAsmList* list, tdef* pointed_def, const tlocation& loc, bool holds_pointer,
                              std::uint8_t alignment) {
  treference ref;
  current_hlcg->reference_from_location(list, pointed_def, loc, ref, holds_pointer, alignment);
  return ref;
}

// The location of an open array's upper bound: the companion parameter's
// initial location when the convention passes one, else invalid.
tlocation entry_high_location(tparavarsym* para, std::int32_t missing_error) {
  tlocation high;
  clear_location(high, LOC_INVALID, OS_NO);
  tprocdef* pd = entry_routine();
  if (!paramanager->has_hidden_high_parameter(para->var_spez, para->var_def, pd->calling_convention)) return high;
  tsym* companion = find_high_companion_symbol(para);
  if (companion == nullptr) report_internal_error(missing_error);
  return static_cast<tparavarsym*>(companion)->initial_loc;
}

tparavarsym* entry_parameter_symbol(tsym* sym) {
  if (sym->sym_kind != paravarsym) return nullptr;
  return static_cast<tparavarsym*>(sym);
}

// Calls `visit` for every symbol of the table, in table order.
template <class F>
void entry_each_symbol(TSymtable* table, F visit) {
  if (table == nullptr || table->symbols == nullptr) return;
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i)
    visit(static_cast<tsym*>(table->symbols->item_at(i)));
}

// A by-address managed value parameter on the AArch64 targets is reached
// through its address, like an open array.
bool entry_parameter_holds_pointer(tparavarsym* para) {
  if (is_open_array_type(para->var_def)) return true;
  return entry_is_aarch64_target() &&
         paramanager->passes_by_address(para->var_spez, para->var_def, entry_routine()->calling_convention);
}

}  // namespace

void thlcgobj::emit_routine_entry_symbols(TAsmList* list) {
  tprocdef* pd = entry_routine();
  std::vector<shortstring> names{pd->assembler_name()};
  // The routine reader puts the assembler name first into the alias names:
  // each name is defined once.
  for (auto* item = pd->alias_names->first_item(); item != nullptr; item = static_cast<TCmdStrListItem*>(item->next)) {
    const shortstring alias(item->text());
    if (std::find(names.begin(), names.end(), alias) == names.end()) names.push_back(alias);
  }
  const bool darwin = is_darwin_family(target_system.system);
  const bool global = current_settings.module_switches.contains(cs_profile) ||
                      (smartlink_by_library() && pd->owner != nullptr && pd->owner->level < 3) ||
                      pd->routine_options.contains(po_global);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0 && darwin) list->append_item(tai_directive::create_with_text(asd_reference, names[i].str()));
    list->append_item(global ? tai_symbol::start_global_symbol_by_name(names[i], AT_FUNCTION, 0, pd)
                             : tai_symbol::start_local_symbol_by_name(names[i], AT_FUNCTION, 0, pd));
    if (i > 0 && darwin) list->append_item(tai_directive::create_with_text(asd_reference, names[i - 1].str()));
    if (!target_assembler.flags.contains(af_stabs_use_function_absolute_addresses))
      list->append_item(tai_function_name::create_with_name(names[i]));
  }
  pd->set_code_start_item(list->last);
}

void thlcgobj::emit_routine_entry(TAsmList* list, aint frame_size, bool no_stack_frame) {
  current_cg->emit_routine_entry(list, frame_size, no_stack_frame);
}

void thlcgobj::emit_routine_exit(TAsmList* list, aint parameter_size, bool no_stack_frame) {
  current_cg->emit_routine_exit(list, parameter_size, no_stack_frame);
}

void thlcgobj::emit_routine_end_symbol(TAsmList* list) {
  tprocdef* pd = entry_routine();
  list->append_item(tai_symbol_end::end_symbol_by_name(pd->assembler_name()));
  pd->set_code_end_item(list->last);
}

void thlcgobj::make_external_routine_local_wrapper(TAsmList* list, tprocdef* pd, const shortstring& external_name) {
  if (pd->is_forward_declared() || !pd->has_matched_redeclaration()) return;
  if (!external_name.empty()) emit_forwarding_routine(list, pd, pd->assembler_name(), external_name, true);
  pd->routine_options.exclude(po_external);
  pd->routine_options.exclude(po_has_importdll);
  pd->routine_options.exclude(po_has_importname);
  pd->import_library = pshortstring();
  pd->import_name = pshortstring();
  pd->import_index = 0;
}

void thlcgobj::initialize_at_routine_entry(TAsmList* list) {
  tprocdef* pd = entry_routine();
  if (pd->routine_kind == potype_proginit || pd->routine_kind == potype_unitinit) {
    tsymbolmodule* module = symbol_module();
    if (module != nullptr) entry_each_symbol(module->implementation_symtable, [&](tsym* sym) { zero_register_variable(sym, list); });
  }
  if (pd->routine_kind != potype_exceptfilter) initialize_managed_temps(list);
}

void thlcgobj::finalize_at_routine_exit(TAsmList* list) {
  tprocinfo* saved = current_procinfo;
  if (entry_routine()->routine_kind == potype_exceptfilter) {
    // A filter finalises only as its parent's finalisation routine, on the
    // parent's data.
    tprocinfo* parent = current_procinfo->parent;
    if (parent == nullptr || parent->finally_filter_routine != current_procinfo) return;
    current_procinfo = parent;
  }
  try {
    finalize_managed_temps(list);
    tprocdef* pd = entry_routine();
    if (pd->parameter_table != nullptr && !pd->routine_options.contains(po_assembler))
      entry_each_symbol(pd->parameter_table, [&](tsym* sym) { finalize_managed_parameter(sym, list); });
  } catch (...) {
    current_procinfo = saved;
    throw;
  }
  current_procinfo = saved;
}

void thlcgobj::emit_body_start_code(TAsmList* list) {
  tprocdef* pd = entry_routine();
  if (current_settings.module_switches.contains(cs_profile) && !pd->routine_options.contains(po_assembler) &&
      !(pd->routine_kind == potype_proginit &&
        (target_system.system == system_i386_Win32 || target_system.system == system_i386_wdosx)))
    emit_profiling_call(list);
  if (pd->routine_kind == potype_proginit)
    call_helper_with_arguments(list, compiler_status.is_library ? "kzr_libinitializeunits" : "kzr_initializeunits",
                               {});
  list->append_item(create<tai_force_line>());
}

void thlcgobj::emit_body_end_code(TAsmList* list) {
  if (entry_routine()->routine_kind == potype_proginit && !compiler_status.is_library)
    call_helper_with_arguments(list, "kzr_do_exit", {});
}

void thlcgobj::emit_profiling_call(TAsmList* /*list*/) {}

void thlcgobj::initialize_managed_temps(TAsmList* list) {
  for (ttemprecord* temp = current_tg->all_temps; temp != nullptr; temp = temp->next) {
    if (!temp->fini || temp->def == nullptr || !temp->def->needs_managed_init()) continue;
    treference ref;
    current_tg->temp_reference(*temp, ref);
    initialize_managed_value(list, temp->def, ref);
  }
}

void thlcgobj::finalize_managed_temps(TAsmList* list) {
  for (ttemprecord* temp = current_tg->all_temps; temp != nullptr; temp = temp->next) {
    if (!temp->fini || temp->def == nullptr || !temp->def->needs_managed_init()) continue;
    treference ref;
    current_tg->temp_reference(*temp, ref);
    finalize_managed_value(list, temp->def, ref);
  }
}

void thlcgobj::zero_register_variable(tsym* sym, TAsmList* list) {
  if (sym->sym_kind != staticvarsym) return;
  auto* var = static_cast<tstaticvarsym*>(sym);
  const tlocation& loc = var->initial_loc;
  switch (loc.kind) {
    case LOC_INVALID:
      return;
    case LOC_CREGISTER:
#if !defined(QXC_CPU_I386)
      if (loc.size == OS_128 || loc.size == OS_S128) {
        current_cg128->load_constant_to_register_pair(list, 0, 0, tregister128{loc.register_, loc.register_high});
        return;
      }
#endif
      load_constant_to_register(list, var->var_def, 0, loc.register_);
      return;
    case LOC_CFPUREGISTER: {
      // Loaded from the variable's own storage.
      treference ref;
      make_symbol_reference(ref, current_asmdata->reference_external_symbol(var->assembler_name(), AT_DATA), 0,
                            static_cast<std::uint8_t>(bound_variable_alignment(var->var_def->natural_alignment())),
                            tvolatilityset{});
      load_reference_to_fpu_register(list, var->var_def, var->var_def, ref, loc.register_);
      return;
    }
    case LOC_CMMREGISTER:
      mm_operation_register_register(list, OP_XOR, var->var_def, loc.register_, loc.register_, nullptr);
      return;
    default:
      report_internal_error(200410124);
  }
}

void thlcgobj::emit_variable_location_comment(TAsmList* list, tsym* sym) {
  auto* var = static_cast<tabstractnormalvarsym*>(sym);
  const tlocation& loc = var->initial_loc;
  if (current_settings.global_switches.contains(cs_asm_source) && loc.kind == LOC_REFERENCE &&
      loc.reference.symbol == nullptr) {
    std::string text = "Var " + sym->source_name().str() + " located at " +
                       assembler_name_of_register(loc.reference.base).str();
    if (loc.reference.offset >= 0) text += "+";
    text += std::to_string(loc.reference.offset) + ", size=" + tcgsize_name(loc.size).str();
    char* owned = new char[text.size() + 1];
    text.copy(owned, text.size());
    owned[text.size()] = '\0';
    list->append_item(tai_comment::create_with_text(owned));
  }
  var->local_loc = var->initial_loc;
}

void thlcgobj::use_incoming_stack_location_for_parameter(tparavarsym* para) {
  const TCGParaLocation* part = para->callee_loc->first_part;
  make_base_reference(para->initial_loc.reference, part->reference.base,
                      static_cast<std::int32_t>(part->reference.offset), no_temp_position,
                      static_cast<std::uint8_t>(para->callee_loc->alignment), tvolatilityset{});
}

void thlcgobj::store_incoming_parameters(TAsmList* list) {
  tprocdef* pd = entry_routine();
  if (pd->routine_options.contains(po_assembler) || pd->routine_kind == potype_exceptfilter) return;
  pd->ensure_parameter_locations(calleeside);
  if (pd->parameters != nullptr) {
    for (std::int32_t i = 0; i < pd->parameters->item_count(); ++i) {
      tparavarsym* para = pd->parameter_at(i);
      const bool reuse = paramanager->parameter_used_in_place(para, pd->calling_convention);
      store_incoming_parameter(list, para->callee_loc->def, *para->callee_loc, para->initial_loc, reuse);
    }
  }
  entry_each_symbol(pd->parameter_table, [&](tsym* sym) { prepare_value_parameter(sym, list); });
  entry_each_symbol(pd->parameter_table, [&](tsym* sym) { initialize_managed_parameter(sym, list); });
}

void thlcgobj::store_incoming_parameter(TAsmList* list, tdef* def, const TCGPara& parameter,
                                        tlocation& destination, bool reuse) {
  parameter.require_single_part();
  const TCGParaLocation& part = *parameter.first_part;
  if (part.loc == LOC_VOID) return;
  if (destination.kind != LOC_REFERENCE) report_internal_error(2011010308);
  if (reuse) return;
  if (part.loc != LOC_REFERENCE) report_internal_error(2013102301);
  treference slot;
  make_base_reference(slot, part.reference.base, static_cast<std::int32_t>(part.reference.offset), no_temp_position,
                      static_cast<std::uint8_t>(parameter.alignment > 0 ? parameter.alignment : 1), tvolatilityset{});
  copy_reference_to_reference(list, def, def, slot, destination.reference);
}

void thlcgobj::prepare_value_parameter(tsym* sym, TAsmList* list) {
  tparavarsym* para = entry_parameter_symbol(sym);
  if (para == nullptr) return;
  tdef* def = para->var_def;
  const bool open = is_open_array_type(def) || is_array_of_const_type(def);
  if (!para->var_options.contains(vo_has_local_copy) &&
      (entry_is_aarch64_target() || para->var_spez != vs_value || !open))
    return;
  tprocdef* pd = entry_routine();
  if (open && c_like_conventions.contains(pd->calling_convention)) return;
  const treference data = entry_reference_of(list, def, para->initial_loc, true, 1);
  if (open) {
    const tlocation high = entry_high_location(para, 2011020506);
    if (is_bitpacked_array_type(def)) report_internal_error(2011020507);
    TRegister copy = new_address_register(list, void_pointer_type);
    copy_value_open_array_to_heap(list, data, high, static_cast<tarraydef*>(def), copy);
    store_register_to_location(list, tpointerdef::shared_pointer_keep_unregistered(def),
                               tpointerdef::shared_pointer_keep_unregistered(def), copy, para->initial_loc);
    return;
  }
  const asizeint size = def->byte_size();
  treference temp;
  current_tg->allocate_temp_for_def(list, size, def, temp);
  tlocation copy;
  clear_reference_location(copy, LOC_REFERENCE, integer_tcgsize(size), temp.alignment, tvolatilityset{});
  copy.reference = temp;
  if (is_shortstring_type(def)) {
    current_procinfo->flags.include(pi_do_call);
    assign_short_string(list, data, temp, def);
  } else if (def->def_kind == variantdef) {
    current_procinfo->flags.include(pi_do_call);
    assign_variant(list, data, temp, def);
  } else {
    copy_block(list, def, data, temp);
  }
  if (is_memory_kind(para->local_loc.kind)) release_location_temp(list, para->local_loc);
  para->local_loc = copy;
  para->initial_loc = copy;
}

void thlcgobj::initialize_managed_parameter(tsym* sym, TAsmList* list) {
  tparavarsym* para = entry_parameter_symbol(sym);
  if (para == nullptr || !para->var_def->needs_managed_init()) return;
  tdef* def = para->var_def;
  const bool open = is_open_array_type(def);
  tprocdef* pd = entry_routine();
  if (para->var_spez == vs_value) {
    if (def->def_kind == variantdef && paramanager->passes_by_address(vs_value, def, pd->calling_convention)) return;
    treference ref = entry_reference_of(list, def, para->initial_loc, entry_parameter_holds_pointer(para), 8);
    if (!open) {
      increment_reference_count(list, def, ref);
    } else {
      tdef* element = static_cast<tarraydef*>(def)->element_def;
      call_managed_array_helper(list, element, ref, entry_high_location(para, 201003032), "kzr_addref_array");
    }
  } else if (para->var_spez == vs_out) {
    treference ref = entry_reference_of(list, def, para->initial_loc, true, 1);
    if (!open) {
      initialize_managed_value(list, def, ref);
    } else {
      tdef* element = static_cast<tarraydef*>(def)->element_def;
      call_managed_array_helper(list, element, ref, entry_high_location(para, 201003032), "kzr_initialize_array");
    }
  }
}

void thlcgobj::finalize_managed_parameter(tsym* sym, TAsmList* list) {
  tparavarsym* para = entry_parameter_symbol(sym);
  if (para == nullptr) return;
  tdef* def = para->var_def;
  tprocdef* pd = entry_routine();
  const bool open = is_open_array_type(def);
  if (para->var_spez == vs_value && def->needs_managed_init()) {
    current_procinfo->flags.include(pi_needs_implicit_finally);
    treference ref = entry_reference_of(list, def, para->local_loc, entry_parameter_holds_pointer(para), 8);
    if (!open) {
      finalize_managed_value(list, def, ref);
    } else {
      tdef* element = static_cast<tarraydef*>(def)->element_def;
      call_managed_array_helper(list, element, ref, entry_high_location(para, 201003032), "kzr_finalize_array");
    }
  }
  if (!entry_is_aarch64_target() && para->var_spez == vs_value && (open || is_array_of_const_type(def)) &&
      !c_like_conventions.contains(pd->calling_convention))
    free_value_open_array_copy(list, def, para->local_loc);
}

void thlcgobj::result_never_assigned_hook(TAsmList* /*list*/, tprocdef* /*pd*/, tdef* /*result_def*/,
                                          const TCGPara& /*result*/) {}

void thlcgobj::load_result_to_return_registers(TAsmList* list, tdef* def, const tlocation& loc) {
  tprocdef* pd = entry_routine();
  load_location_to_result_location(list, def, loc, paramanager->cached_result_location(pd, calleeside));
}

void thlcgobj::load_location_to_result_location(TAsmList* list, tdef* def, const tlocation& loc,
                                                const TCGPara& result) {
  const TCGParaLocation* part = result.first_part;
  if (part == nullptr || part->loc == LOC_VOID) return;
  const bool float_place = loc.kind == LOC_FPUREGISTER || loc.kind == LOC_CFPUREGISTER ||
                           part->loc == LOC_FPUREGISTER || part->loc == LOC_CFPUREGISTER;
  if (def->def_kind == floatdef || float_place) {
    pass_location_value_to_parameter(list, def, loc, result, def->byte_size());
    return;
  }
  // A 128-bit value in a register pair (a record held in two registers)
  // for one part (a stack slot) goes through memory too: the part takes
  // one register only.
  const bool register_pair = is_integer_register_kind(loc.kind) && (loc.size == OS_128 || loc.size == OS_S128);
  if ((result.part_count() == 1 && !register_pair) || is_memory_kind(loc.kind)) {
    if (loc.kind == LOC_CONSTANT || is_integer_register_kind(loc.kind) || is_memory_kind(loc.kind)) {
      load_location_to_parameter(list, def, loc, result);
    } else if (loc.kind == LOC_MMREGISTER || loc.kind == LOC_CMMREGISTER) {
      if (!floats_in_vector_registers()) report_internal_error(2012071212);
      load_mm_location_to_parameter(list, def, loc, result, scalar_move_shuffle);
    } else {
      report_internal_error(2011010213);
    }
    return;
  }
  // Several parts: the value goes through memory.
  tlocation in_memory = loc;
  force_location_into_memory(list, in_memory, def);
  load_location_to_parameter(list, def, in_memory, result);
  release_location_temp(list, in_memory);
}

void thlcgobj::load_function_result(TAsmList* list) {
  tprocdef* pd = entry_routine();
  if (pd->result_def == nullptr || is_void_type(pd->result_def)) return;
  if (pd->routine_options.contains(po_assembler) &&
      (pd->result_symbol == nullptr || pd->result_symbol->ref_count == 0 ||
       pd->routine_options.contains(po_nostackframe)))
    return;
  tabstractnormalvarsym* result = nullptr;
  tdef* def = nullptr;
  if (pd->routine_kind == potype_constructor) {
    tsym* self = pd->parameter_table != nullptr ? static_cast<tsym*>(pd->parameter_table->find_plain("self")) : nullptr;
    if (self == nullptr) return;
    result = static_cast<tabstractnormalvarsym*>(self);
    def = result->var_def;
    if (is_old_object_type(def)) def = tpointerdef::shared_pointer_keep_unregistered(def);
  } else {
    if (pd->result_symbol == nullptr) return;
    result = static_cast<tabstractnormalvarsym*>(pd->result_symbol);
    def = result->var_def;
  }
  if (result->ref_count == 0 && !def->needs_managed_init()) {
    result_never_assigned_hook(list, pd, def, paramanager->cached_result_location(pd, calleeside));
    return;
  }
  if (paramanager->returns_result_in_hidden_parameter(def, pd)) return;
  load_result_to_return_registers(list, def, result->local_loc);
}

void thlcgobj::pass_frame_size_to_stack_checker(TAsmList* list) {
  tprocdef* checker = find_runtime_helper_routine("kzr_stackcheck");
  if (checker == nullptr) return;
  TCGPara para;
  paramanager->parameter_location_by_index(checker, 1, para);
  // The check comes before the entry code is made, which sizes the frame
  // itself: the size is computed here.
  current_procinfo->compute_frame_size();
  current_hlcg->load_constant_to_parameter(list, para.def, static_cast<aint>(current_procinfo->computed_frame_size()), para);
  paramanager->release_parameter_registers(list, para);
}

void thlcgobj::call_stack_checker(TAsmList* list) {
  tprocdef* checker = find_runtime_helper_routine("kzr_stackcheck");
  if (checker == nullptr) return;
  TCGPara para;
  paramanager->parameter_location_by_index(checker, 1, para);
  paramanager->release_parameter_registers(list, para);
  TCGPara* paras[] = {&para};
  TCGPara result;
  current_hlcg->call_compiler_helper(list, checker, paras, nullptr, result);
  result.clear_if_temporary();
}

void thlcgobj::insert_routine_code_into_output(tprocdef* pd, TAsmList* code, TAsmList* data) {
  TAsmList* target =
      current_asmdata->lists[pd->routine_options.contains(po_assembler) ? al_pure_assembler : al_procedures];
  append_cut_marker_if_smartlinking(target);
  const std::int32_t alignment =
      current_settings.module_switches.contains(cs_profile) ? 16 : current_settings.alignment.proc_align;
  append_section_with_alignment(target, sec_code, lowercase_shortstring(pd->assembler_name()),
                                static_cast<std::uint8_t>(alignment), secorder_default);
  target->append_list(*code);
  if (data != nullptr && !data->is_empty()) target->append_list(*data);
}

}  // namespace qxc
