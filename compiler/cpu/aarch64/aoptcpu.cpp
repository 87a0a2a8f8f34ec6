// The AArch64 assembler-list optimiser and its installation.
#include "cpu/aarch64/aoptcpu.h"

namespace qxc {

bool TCpuAsmOptimizer::main_pass_instruction(tai*&) { return false; }

const TAsmOptimizer_class TCpuAsmOptimizer_record = {TCpuAsmOptimizer::static_class(),
                                                     &TCpuAsmOptimizer::create_for_list};

void aoptcpu_initialisation() { asmoptimizer_class = &TCpuAsmOptimizer_record; }

}  // namespace qxc
