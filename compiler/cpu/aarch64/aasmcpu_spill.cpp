// The AArch64 spill instructions of the register allocator: an unscaled
// load or store for small offsets without an index, else the scaled form.
#include "cpu/aarch64/aasmcpu_spill.h"

#include "codegen/rgobj.h"
#include "cpu/aarch64/aasmcpu.h"
#include "driver/messageout.h"

namespace qxc {

namespace {

// The opcode for the reference after checking that the register and the
// offset can be spilled at all.
TAsmOp aarch64_spill_opcode(TAsmOp scaled, TAsmOp unscaled, const treference& ref, TRegister r) {
  TAsmOp op = scaled;
  if (ref.index == 0 && ref.offset >= -256 && ref.offset < 256) op = unscaled;
  std::int64_t size = 0;
  switch (subregister_of(r)) {
    case R_SUBD: case R_SUBMMS: size = 4; break;
    case R_SUBQ: case R_SUBMMD: size = 8; break;
    default: report_internal_error(2014120301);
  }
  const std::int64_t offset = ref.offset;
  if (offset > 4095 * size || offset < -256 || (offset >= 256 && offset % size != 0))
    report_internal_error(2014120302);
  if (register_type_of(r) != R_INTREGISTER && register_type_of(r) != R_MMREGISTER)
    report_internal_error(200401041);
  return op;
}

}  // namespace

tai_cpu_abstract* spilling_create_load(const treference& ref, TRegister r) {
  return taicpu::create_reg_ref(aarch64_spill_opcode(A_LDR, A_LDUR, ref, r), r, ref);
}

tai_cpu_abstract* spilling_create_store(TRegister r, const treference& ref) {
  return taicpu::create_reg_ref(aarch64_spill_opcode(A_STR, A_STUR, ref, r), r, ref);
}

namespace {
const tspill_instruction_class aarch64_spill_instruction_record = {&spilling_create_load, &spilling_create_store};
}  // namespace

void aasmcpu_spill_initialisation() { spill_instruction_class = &aarch64_spill_instruction_record; }

}  // namespace qxc
