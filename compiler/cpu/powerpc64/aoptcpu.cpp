// The PowerPC assembler-list optimiser's installation.
#include "cpu/powerpc64/aoptcpu.h"

namespace qxc::powerpc64 {

// Pairs the optimiser's class reference with its factory in one constant record, whose address
// aoptcpu_initialisation stores as the framework's optimiser class.
const TAsmOptimizer_class TCpuAsmOptimizer_record = {TCpuAsmOptimizer::static_class(),
                                                     &TCpuAsmOptimizer::create_for_list};

void aoptcpu_initialisation() { asmoptimizer_class = &TCpuAsmOptimizer_record; }

}  // namespace qxc::powerpc64
