// The move and extension rules of the x86 peephole optimiser.
#include "cpu/x86/aoptx86.h"

namespace qxc {

bool TX86AsmOptimizer::main_pass_mov(tai*&) { return false; }
bool TX86AsmOptimizer::main_pass_extension(tai*&) { return false; }

}  // namespace qxc
