// The x86 optimiser's register queries and the helpers its rules share.
#include "cpu/x86/aoptx86.h"

namespace qxc {

bool TX86AsmOptimizer::instruction_reads_register(TRegister r, const tai* item) const {
  return TAsmOptimizer::instruction_reads_register(r, item);
}

bool TX86AsmOptimizer::instruction_loads_new_value(TRegister, const tai*) const { return false; }

}  // namespace qxc
