// The PowerPC spill instructions of the register allocator.
#include "cpu/powerpc64/aasmcpu_spill.h"

#include "codegen/rgobj.h"
#include "cpu/powerpc64/aasmcpu.h"
#include "driver/messageout.h"

namespace qxc::powerpc64 {

// Builds the single instruction that reloads or stores a spilled register, choosing the opcode
// from the register's type, and publishes both builders to the allocator through one record of
// function pointers. The record must be installed before the allocator first spills.
tai_cpu_abstract* create_spill_load(const treference& ref, TRegister r) {
  switch (register_type_of(r)) {
    case R_INTREGISTER: return taicpu::create_reg_ref(A_LD, r, ref);
    case R_FPUREGISTER: return taicpu::create_reg_ref(a_lfd, r, ref);
    default: report_internal_error(2005123101);
  }
}

// The register stays the first operand, since PowerPC stores name their source first.
tai_cpu_abstract* create_spill_store(TRegister r, const treference& ref) {
  switch (register_type_of(r)) {
    case R_INTREGISTER: return taicpu::create_reg_ref(A_STD, r, ref);
    case R_FPUREGISTER: return taicpu::create_reg_ref(a_stfd, r, ref);
    default: report_internal_error(2005123102);
  }
}

namespace {
const tspill_instruction_class powerpc64_spill_instruction_record = {&create_spill_load, &create_spill_store};
}  // namespace

// The record has static storage, so the stored pointer stays valid.
void aasmcpu_spill_initialisation() { spill_instruction_class = &powerpc64_spill_instruction_record; }

}  // namespace qxc::powerpc64
