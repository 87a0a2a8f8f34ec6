// The x86 spill instructions of the register allocator: mov for integer
// registers, the scalar and whole moves (their VEX forms with AVX) for
// vector registers.
#include "cpu/x86/aasmcpu_spill.h"

#include "codegen/rgobj.h"
#include "cpu/x86/aasmcpu.h"
#include "driver/globals.h"
#include "driver/messageout.h"

namespace qxc {

namespace {

// Builds the x86 moves that carry a register to and from memory when it is spilled. Load and store
// share one builder, which picks opcode and size from the register's type and subregister and uses
// this direction just for the operand order and one error number. The two public functions are
// thin wrappers around it, reached through the record that the initialisation call installs in
// spill_instruction_class, so that call has to come before the allocator asks for a spill.
enum tx86spilldirection : std::uint8_t { spill_load, spill_store };

taicpu* x86_spill_instruction(tx86spilldirection direction, const treference& ref, TRegister r) {
  if (r < 0x1000000u) report_internal_error(200401041);
  // Copied because a high-byte register moves the offset: AH with its slot at -8 is accessed at
  // -7, while the caller's reference stays unchanged.
  treference where = ref;
  TAsmOp op = A_NONE;
  topsize size = S_NO;
  switch (register_type_of(r)) {
    case R_INTREGISTER:
      op = A_MOV;
      size = x86_register_operand_size(r);
      // The high byte lies one above the register's slot.
      if (subregister_of(r) == R_SUBH) ++where.offset;
      break;
    case R_MMREGISTER: {
      // Vector moves leave size at S_NO, since the opcode alone fixes the width.
      const bool avx = current_settings.fpu_type >= fpu_avx;
      switch (subregister_of(r)) {
        case R_SUBQ:
        case R_SUBMMWHOLE: op = avx ? A_VMOVQ : A_MOVQ; break;
        case R_SUBMMS: op = avx ? A_VMOVSS : A_MOVSS; break;
        case R_SUBMMD: op = avx ? A_VMOVSD : A_MOVSD; break;
        default: report_internal_error(direction == spill_load ? 200506043 : 200506042);
      }
      break;
    }
    default: report_internal_error(200401041);
  }
  return direction == spill_load ? taicpu::create_with_reference_then_register(op, size, where, r)
                                 : taicpu::create_with_register_then_reference(op, size, r, where);
}

}  // namespace

tai_cpu_abstract* create_spill_load_instruction(const treference& ref, TRegister r) {
  return x86_spill_instruction(spill_load, ref, r);
}

tai_cpu_abstract* create_spill_store_instruction(TRegister r, const treference& ref) {
  return x86_spill_instruction(spill_store, ref, r);
}

namespace {
const tspill_instruction_class x86_spill_instruction_record = {&create_spill_load_instruction,
                                                               &create_spill_store_instruction};
}  // namespace

void aasmcpu_spill_initialisation() { spill_instruction_class = &x86_spill_instruction_record; }

}  // namespace qxc
