// The x86 spill instructions of the register allocator.  The instruction
// model has no load or store opcodes yet, so both are internal errors.
#include "cpu/x86/aasmcpu_spill.h"

#include "codegen/rgobj.h"
#include "driver/messageout.h"

namespace qxc {

tai_cpu_abstract* create_spill_load_instruction(const treference&, TRegister) { report_internal_error(2026122882); }

tai_cpu_abstract* create_spill_store_instruction(TRegister, const treference&) { report_internal_error(2026122883); }

namespace {
const tspill_instruction_class x86_spill_instruction_record = {&create_spill_load_instruction,
                                                               &create_spill_store_instruction};
}  // namespace

void aasmcpu_spill_initialisation() { spill_instruction_class = &x86_spill_instruction_record; }

}  // namespace qxc
