// The i386 rules of the type-aware code generator.
#include "cpu/x86/hlcgcpu.h"

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cg64.h"
#include "codegen/cgutils.h"
#include "codegen/parabase.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "codegen/tgobj.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cgcpu.h"
#include "cpu/x86/cgx86.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

bool hlcgcpu_pushes_temps() { return !paramanager->has_fixed_outgoing_area(); }

topsize hlcgcpu_opsize_of(tdef* def) { return tcgsize_to_opsize[tcgsize_of_type(def)]; }

treference hlcgcpu_based(TRegister base, std::int64_t offset) {
  treference ref;
  make_base_reference(ref, base, static_cast<std::int32_t>(offset), no_temp_position, 4, tvolatilityset());
  return ref;
}

// Under the register convention ecx may carry a parameter, and the other
// conventions may keep it.
bool hlcgcpu_ecx_is_free(tprocdef* procdef) {
  const tproccalloption convention = procdef->calling_convention;
  if (!paramanager->volatile_integer_registers(convention).contains(superregister_of(NR_ECX))) return false;
  procdef->ensure_parameter_locations(callerside);
  if (procdef->parameters == nullptr) return true;
  for (std::int32_t i = 0; i < procdef->parameters->item_count(); ++i) {
    const TCGPara* location = procdef->parameter_at(i)->caller_loc;
    if (location == nullptr) continue;
    for (const TCGParaLocation* part = location->first_part; part != nullptr; part = part->next)
      if (part->loc == LOC_REGISTER && superregister_of(part->register_) == superregister_of(NR_ECX)) return false;
  }
  return true;
}

}  // namespace

void thlcgcpu::call_routine_by_name(TAsmList* list, tprocdef* pd, const shortstring& name,
                                    std::span<TCGPara* const> paras, tdef* forced_def, bool weak, TCGPara& result) {
  const bool got_in_ebx = !is_darwin_family(target_system.system) &&
                          current_settings.module_switches.contains(cs_create_pic) &&
                          target_system.flags.contains(tf_pic_uses_got) && pd != nullptr &&
                          pd->routine_options.contains(po_external);
  if (!got_in_ebx) {
    thlcgx86::call_routine_by_name(list, pd, name, paras, forced_def, weak, result);
    return;
  }
  current_cg->reserve_cpu_register(list, NR_EBX);
  list->append_item(taicpu::create_with_two_registers(A_MOV, S_L, current_procinfo->got_register, NR_EBX));
  thlcgx86::call_routine_by_name(list, pd, name, paras, forced_def, weak, result);
  current_cg->release_cpu_register(list, NR_EBX);
}

void thlcgcpu::store_register_to_stack_temp(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                            const treference& ref) {
  if (!hlcgcpu_pushes_temps()) {
    thlcgx86::store_register_to_stack_temp(list, fromdef, todef, r, ref);
    return;
  }
  list->append_item(taicpu::create_with_register(A_PUSH, hlcgcpu_opsize_of(fromdef), r));
}

void thlcgcpu::store_constant_to_stack_temp(TAsmList* list, tdef* def, aint value, const treference& ref) {
  if (!hlcgcpu_pushes_temps()) {
    thlcgx86::store_constant_to_stack_temp(list, def, value, ref);
    return;
  }
  list->append_item(taicpu::create_with_constant(A_PUSH, hlcgcpu_opsize_of(def), static_cast<std::int32_t>(value)));
}

void thlcgcpu::load_stack_temp_to_register(TAsmList* list, tdef* fromdef, tdef* todef, const treference& ref,
                                           TRegister r) {
  if (!hlcgcpu_pushes_temps()) {
    thlcgx86::load_stack_temp_to_register(list, fromdef, todef, ref, r);
    return;
  }
  list->append_item(taicpu::create_with_register(A_POP, hlcgcpu_opsize_of(fromdef), r));
}

void thlcgcpu::discard_stack_temp(TAsmList* list, const treference& ref) {
  if (!hlcgcpu_pushes_temps()) {
    thlcgx86::discard_stack_temp(list, ref);
    return;
  }
  current_cg->reserve_cpu_register(list, NR_EAX);
  list->append_item(taicpu::create_with_register(A_POP, S_L, NR_EAX));
  current_cg->release_cpu_register(list, NR_EAX);
}

void thlcgcpu::emit_interface_method_wrapper(TAsmList* list, tprocdef* procdef, const shortstring& labelname,
                                             aint ioffset) {
  check_interface_wrapper_routine(procdef);
  if (interface_wrapper_is_global(procdef))
    list->append_item(tai_symbol::start_global_symbol_by_name(labelname, AT_FUNCTION, 0, procdef));
  else
    list->append_item(tai_symbol::start_local_symbol_by_name(labelname, AT_FUNCTION, 0, procdef));
  current_cg->adjust_self_parameter(list, procdef, ioffset);

  const tprocoptions& options = procdef->routine_options;
  if (options.contains(po_virtualmethod) && !is_helper_type(procdef->owner_struct)) {
    if (procdef->virtual_slot_number == no_virtual_slot || procdef->owner_struct->def_kind != objectdef)
      report_internal_error(200006139);
    auto* structure = static_cast<tobjectdef*>(procdef->owner_struct);
    const std::int64_t vmt = structure->vmt_field_offset();
    const std::int64_t slot = structure->virtual_slot_byte_offset(procdef->virtual_slot_number);
    const bool register_convention = procdef->calling_convention == pocall_register;
    if (register_convention && !hlcgcpu_ecx_is_free(procdef)) {
      // A slot for the method's address above self; ret enters the method
      // with every parameter register as the caller left it.
      list->append_item(taicpu::create_with_register(A_PUSH, S_L, NR_EBX));
      list->append_item(taicpu::create_with_register(A_PUSH, S_L, NR_EAX));
      list->append_item(taicpu::create_with_reference_then_register(A_MOV, S_L, hlcgcpu_based(NR_EAX, vmt), NR_EAX));
      list->append_item(taicpu::create_with_reference_then_register(A_MOV, S_L, hlcgcpu_based(NR_EAX, slot), NR_EAX));
      list->append_item(taicpu::create_with_register_then_reference(A_MOV, S_L, NR_EAX, hlcgcpu_based(NR_ESP, 4)));
      list->append_item(taicpu::create_with_register(A_POP, S_L, NR_EAX));
      list->append_item(taicpu::create_without_operands(A_RET, S_L));
    } else {
      if (!register_convention) {
        const bool nested = procdef->parameter_table != nullptr && procdef->parameter_table->level > 2;
        list->append_item(taicpu::create_with_reference_then_register(
            A_MOV, S_L, hlcgcpu_based(NR_ESP, nested ? 8 : 4), NR_EAX));
      }
      list->append_item(taicpu::create_with_reference_then_register(A_MOV, S_L, hlcgcpu_based(NR_EAX, vmt), NR_ECX));
      list->append_item(taicpu::create_with_reference(A_JMP, S_NO, hlcgcpu_based(NR_ECX, slot)));
    }
  } else {
    current_cg->jump_to_symbol(list, procdef->assembler_name());
  }
  list->append_item(tai_symbol_end::end_symbol_by_name(labelname));
}

namespace {

treference hlcgcpu_part_reference(const TCGParaLocation& part, std::int8_t alignment) {
  treference ref;
  make_base_reference(ref, part.reference.base, static_cast<std::int32_t>(part.reference.offset), no_temp_position,
                      static_cast<std::uint8_t>(alignment > 0 ? alignment : 1), tvolatilityset());
  return ref;
}

// The part's size rounded up to the parameter's alignment.
aint hlcgcpu_slot_size(TCgSize size, std::int8_t alignment) {
  const aint bytes = tcgsize_byte_size[size];
  const aint a = alignment > 0 ? alignment : 1;
  return (bytes + a - 1) / a * a;
}

// Without a fixed outgoing area an esp-based slot does not exist yet: esp
// is lowered by its size and the value goes to [esp].
bool hlcgcpu_slot_made_below_esp(const TCGParaLocation& part) {
  return !paramanager->has_fixed_outgoing_area() && superregister_of(part.reference.base) == superregister_of(NR_ESP);
}

}  // namespace

void thlcgcpu::pass_location_value_to_parameter(TAsmList* list, tdef* def, const tlocation& loc, const TCGPara& para,
                                                aint size) {
  (void)size;
  const TCGParaLocation& part = *para.first_part;
  TCgSize value_size = loc.size;
  switch (value_size) {
    case OS_32:
    case OS_64:
    case OS_128:
    case OS_S32:
    case OS_S64:
    case OS_S128:
      value_size = float_tcgsize(tcgsize_byte_size[value_size]);
      break;
    default:
      break;
  }
  // The [esp] slot of a parameter that is made here, or the part's own.
  auto slot_for = [&](TCgSize part_size) {
    if (!hlcgcpu_slot_made_below_esp(part)) return hlcgcpu_part_reference(part, para.alignment);
    current_cg->allocate_stack_space(list, hlcgcpu_slot_size(part_size, para.alignment));
    return hlcgcpu_based(NR_ESP, 0);
  };
  if (loc.kind == LOC_FPUREGISTER || loc.kind == LOC_CFPUREGISTER) {
    switch (part.loc) {
      case LOC_REFERENCE:
        if (part.next != nullptr) {
          // An extended pushed in 32-bit parts (no fixed outgoing area):
          // from memory, part by part.
          tlocation copy = loc;
          force_location_into_memory(list, copy, def);
          current_cg->load_reference_to_parameter(list, value_size, copy.reference, para);
          release_location_temp(list, copy);
          return;
        }
        current_cg->store_fpu_register_to_reference(list, value_size, part.size, loc.register_, slot_for(part.size));
        return;
      case LOC_REGISTER:
      case LOC_CREGISTER: {
        tlocation copy = loc;
        force_location_into_memory(list, copy, def);
        TCgSize integer_size = OS_NO;
        if (value_size == OS_F32)
          integer_size = OS_32;
        else if (value_size == OS_F64)
          integer_size = OS_64;
        else
          report_internal_error(2010053116);
        tlocation in_memory = copy;
        in_memory.size = integer_size;
        if (integer_size == OS_64)
          current_cg64->load_location_to_parameter(list, in_memory, para);
        else
          current_cg->load_location_to_parameter(list, in_memory, para);
        release_location_temp(list, copy);
        return;
      }
      case LOC_FPUREGISTER:
      case LOC_CFPUREGISTER:
        current_cg->move_fpu_register_to_register(list, value_size, part.size, loc.register_, part.register_);
        return;
      default:
        report_internal_error(2010053003);
    }
  }
  if (loc.kind == LOC_MMREGISTER || loc.kind == LOC_CMMREGISTER) {
    switch (part.loc) {
      case LOC_FPUREGISTER:
      case LOC_CFPUREGISTER: {
        tlocation copy = loc;
        force_location_into_memory(list, copy, def);
        current_cg->load_fpu_reference_to_parameter(list, value_size, copy.reference, para);
        release_location_temp(list, copy);
        return;
      }
      case LOC_REFERENCE:
        current_cg->store_mm_register_to_reference(list, value_size, part.size, loc.register_, slot_for(part.size),
                                                   scalar_move_shuffle);
        return;
      default:
        report_internal_error(2010053004);
    }
  }
  if (is_memory_kind(loc.kind)) {
    switch (part.loc) {
      case LOC_FPUREGISTER:
      case LOC_CFPUREGISTER:
        current_cg->load_fpu_reference_to_parameter(list, value_size, loc.reference, para);
        return;
      case LOC_REFERENCE: {
        const aint bytes = hlcgcpu_slot_size(value_size, para.alignment);
        if (!hlcgcpu_slot_made_below_esp(part))
          current_cg->copy_block(list, loc.reference, hlcgcpu_part_reference(part, para.alignment), bytes);
        else
          current_cg->load_reference_to_parameter(list, value_size, loc.reference, para);
        return;
      }
      default:
        report_internal_error(2010053005);
    }
  }
  report_internal_error(2002042430);
}

void thlcgcpu::copy_value_open_array_to_heap(TAsmList* list, const treference& ref, const tlocation& high_loc,
                                             tarraydef* array_def, TRegister destination) {
  if (paramanager->has_fixed_outgoing_area()) {
    thlcgx86::copy_value_open_array_to_heap(list, ref, high_loc, array_def, destination);
    return;
  }
  static_cast<tcg386*>(current_cg)
      ->copy_value_open_array_to_stack(list, ref, high_loc, array_def->element_byte_size(), destination);
}

void thlcgcpu::free_value_open_array_copy(TAsmList* list, tdef* array_def, const tlocation& loc) {
  if (paramanager->has_fixed_outgoing_area()) thlcgx86::free_value_open_array_copy(list, array_def, loc);
}

void make_code_generators() {
  free_object(current_hlcg);
  current_hlcg = create<thlcgcpu>();
  create_low_level_code_generators();
}

}  // namespace qxc
