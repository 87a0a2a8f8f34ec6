// The PowerPC layer of the type-aware code generator.
#include "cpu/powerpc64/hlcgppc.h"

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgobj.h"
#include "codegen/procinfo.h"
#include "cpu/powerpc64/aasmcpu.h"
#include "cpu/powerpc64/cgcpu.h"
#include "cpu/powerpc64/cgppc.h"
#include "cpu/powerpc64/cpupi.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symtable.h"

namespace qxc::powerpc64 {

namespace {

// Emits the PowerPC sequences for split bit fields, interface wrappers, jumps by name and incoming
// parameters, falling back on the inherited generator where the target needs nothing special.
// Choices follow the target's system, ABI and byte order. Instructions are appended in execution
// order, and r11, r12 and r0 serve as fixed scratch registers outside the register allocator.
taicpu* hlcgppc_emit(TAsmList* list, taicpu* instruction) {
  // The instruction is handed back so that a caller can still set properties on it, as the
  // wrapper's direct branch does with is_jump.
  list->append_item(instruction);
  return instruction;
}

bool hlcgppc_linux_or_aix() {
  const tsystem system = target_system.system;
  return system == system_powerpc64_linux || system == system_powerpc_aix || system == system_powerpc64_aix;
}

}  // namespace

// v holds the unit with the field's first bits and w the following unit; the joined value ends up
// in v. With 32-bit units, start 28 and length 10, four bits come from v and rest = 10 - (32 - 28)
// = 6 from w.
void thlcgppcgen::merge_split_memory_bitfield(TAsmList* list, tdef* fielddef, std::int32_t unit_bits,
                                              const tsubsetreference& sref, TRegister v, TRegister w) {
  if (target_system.endian != endian_big) {
    thlcg2ll::merge_split_memory_bitfield(list, fielddef, unit_bits, sref, v, w);
    return;
  }
  tdef* native = integer_type_for_ordtype(u64bit);
  const std::int32_t n = sref.bit_length;
  const std::int32_t rest = n - (unit_bits - sref.start_bit);
  if (is_signed_type(fielddef)) {
    // In that example the shift left by 60 puts the field's first bit at bit 63, and the
    // arithmetic shift right by 54 leaves the four bits at 6 to 9, sign-extended, with six zero
    // bits below.
    operation_constant_register(list, OP_SHL, native, 64 - unit_bits + sref.start_bit, v);
    operation_constant_register(list, OP_SAR, native, 64 - n, v);
  } else {
    operation_constant_register(list, OP_SHL, native, rest, v);
    // The mask removes what preceded the field in its unit. A 64-bit field has nothing above it,
    // and shifting 1 by 64 would be undefined.
    if (n != 64)
      operation_constant_register(list, OP_AND, native, static_cast<aint>((std::uint64_t{1} << n) - 1), v);
  }
  // The remaining bits are the topmost ones of w's unit, here bits 26 to 31, and fill the gap at
  // the bottom of v.
  const tsubsetregister from{w, static_cast<std::uint8_t>(unit_bits - rest), static_cast<std::uint8_t>(rest), OS_64};
  const tsubsetregister to{v, 0, static_cast<std::uint8_t>(rest), OS_64};
  copy_register_bitfield_to_register_bitfield(list, native, native, from, to);
}

void thlcgppcgen::emit_interface_method_wrapper(TAsmList* list, tprocdef* procdef, const shortstring& labelname,
                                                aint ioffset) {
  check_interface_wrapper_routine(procdef);
  const tprocoptions& options = procdef->routine_options;

  if (interface_wrapper_is_global(procdef))
    list->append_item(tai_symbol::start_global_symbol_by_name(labelname, AT_FUNCTION, 0, procdef));
  else
    list->append_item(tai_symbol::start_local_symbol_by_name(labelname, AT_FUNCTION, 0, procdef));
  // Self must be adjusted before the dispatch below, which reads the VMT pointer through r3.
  current_cg->adjust_self_parameter(list, procdef, ioffset);

  const tsystem system = target_system.system;
  if (options.contains(po_virtualmethod) && !is_helper_type(procdef->owner_struct)) {
    if (procdef->virtual_slot_number == no_virtual_slot || procdef->owner_struct->def_kind != objectdef)
      report_internal_error(200006139);
    hlcgppc_emit(list, taicpu::create_reg_ref(A_LD, NR_R11, ppc_based_reference(NR_R3, 0)));
    std::int64_t offset =
        static_cast<tobjectdef*>(procdef->owner_struct)->virtual_slot_byte_offset(procdef->virtual_slot_number);
    if (offset < -32768 || offset > 32767) {
      if (offset < INT32_MIN || offset > INT32_MAX) report_internal_error(200510201);
      // The high part counts the sign of the low half that ld adds.
      const std::int64_t high = (offset >> 16) + ((offset & 0x8000) != 0 ? 1 : 0);
      // ld takes a signed 16-bit displacement, so the rest of the offset is added to r11 first.
      // For 40000 (0x9C40) the low half reads as -25536 and the high part becomes 1: 65536 - 25536
      // = 40000.
      hlcgppc_emit(list, taicpu::create_reg_reg_const(a_addis, NR_R11, NR_R11, static_cast<std::int16_t>(high)));
      offset = static_cast<std::int16_t>(offset & 0xFFFF);
    }
    hlcgppc_emit(list, taicpu::create_reg_ref(A_LD, NR_R12, ppc_based_reference(NR_R11, offset)));
    // On these targets the slot points to a function descriptor, whose first doubleword is the
    // code address.
    if (system == system_powerpc_aix || system == system_powerpc64_aix ||
        (system == system_powerpc64_linux && target_system.abi == abi_powerpc_sysv))
      hlcgppc_emit(list, taicpu::create_reg_ref(A_LD, NR_R12, ppc_based_reference(NR_R12, 0)));
    // The branch through the count register leaves the link register alone, so the method returns
    // straight to the wrapper's caller. r12 holds the entry address, from which an ELFv2 callee
    // derives its TOC pointer.
    hlcgppc_emit(list, taicpu::create_reg(a_mtctr, NR_R12));
    hlcgppc_emit(list, taicpu::create_none(a_bctr));
    if (hlcgppc_linux_or_aix()) hlcgppc_emit(list, taicpu::create_none(a_nop));
  } else {
    const shortstring name = procdef->assembler_name();
    TAsmSymbol* target;
    if (system == system_powerpc_darwin || system == system_powerpc64_darwin)
      target = static_cast<tcgppcgen*>(current_cg)->darwin_call_stub(list, name, false);
    else if (target_uses_function_descriptors())
      target = current_asmdata->reference_external_symbol(shortstring("." + name.str()), AT_FUNCTION);
    else
      target = current_asmdata->reference_external_symbol(name, AT_FUNCTION);
    hlcgppc_emit(list, taicpu::create_sym(a_b, target))->is_jump = true;
  }
  list->append_item(tai_symbol_end::end_symbol_by_name(labelname));
}

void thlcgppcgen::jump_to_symbol(TAsmList* list, const shortstring& name) {
  if (!hlcgppc_linux_or_aix()) {
    thlcg2ll::jump_to_symbol(list, name);
    return;
  }
  // A call in a frame of its own: the link register goes to 16(r1) on
  // every ABI.
  hlcgppc_emit(list, taicpu::create_reg(a_mflr, NR_R0));
  // Saved before the frame is opened, because the slot belongs to the caller's frame; stdu then
  // stores the back chain and moves r1 in one step.
  hlcgppc_emit(list, taicpu::create_reg_ref(A_STD, NR_R0, ppc_based_reference(NR_R1, 16)));
  hlcgppc_emit(list, taicpu::create_reg_ref(A_STDU, NR_R1, ppc_based_reference(NR_R1, -112)));
  current_cg->call_routine_by_name(list, name, false);
  // The frame has to be closed before the link register is reloaded: only with the old r1 does
  // 16(r1) name the slot written above, which lies at 128(r1) while the frame is open.
  hlcgppc_emit(list, taicpu::create_reg_reg_const(a_addi, NR_R1, NR_R1, 112));
  hlcgppc_emit(list, taicpu::create_reg_ref(A_LD, NR_R0, ppc_based_reference(NR_R1, 16)));
  hlcgppc_emit(list, taicpu::create_reg(a_mtlr, NR_R0));
  hlcgppc_emit(list, taicpu::create_none(a_blr));
}

// A forwarding routine is entered from elsewhere (an exported name called
// by a program through its PLT stub, which sets r12 but keeps the
// program's TOC pointer): on ELFv2 it computes its own TOC pointer before
// it calls the routine at the routine's local entry.
void thlcgppcgen::emit_forwarding_entry(TAsmList* list, const shortstring& symbol_name) {
  if (target_system.abi == abi_powerpc_elfv2)
    static_cast<tcgppc*>(current_cg)->emit_toc_global_entry(list, symbol_name, nullptr);
}

void thlcgppcgen::store_incoming_parameters(TAsmList* list) {
  // The class is tested before the cast, and a missing procinfo counts as not needing r12. While
  // r12 is reserved, the parameter copies cannot be given it as a scratch register and so cannot
  // destroy the pointer they read through.
  const bool keeps_r12 = current_procinfo != nullptr && current_procinfo->is_a(tcpuprocinfo::static_class()) &&
                         static_cast<tcpuprocinfo*>(current_procinfo)->keeps_caller_stack_pointer;
  if (keeps_r12) current_cg->reserve_cpu_register(list, NR_R12);
  thlcg2ll::store_incoming_parameters(list);
  if (keeps_r12) current_cg->release_cpu_register(list, NR_R12);
}

}  // namespace qxc::powerpc64
