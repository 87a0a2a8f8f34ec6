// The integer rules of the x86 peephole optimiser.
#include "cpu/x86/aoptx86.h"

namespace qxc {

bool TX86AsmOptimizer::pre_pass_imul(tai*&) { return false; }
bool TX86AsmOptimizer::pre_pass_shift_right(tai*&) { return false; }
bool TX86AsmOptimizer::pre_pass_xor(tai*&) { return false; }
bool TX86AsmOptimizer::main_pass_and(tai*&) { return false; }
bool TX86AsmOptimizer::main_pass_cmp(tai*&) { return false; }
bool TX86AsmOptimizer::main_pass_lea(tai*&) { return false; }
bool TX86AsmOptimizer::main_pass_sub(tai*&) { return false; }
bool TX86AsmOptimizer::main_pass_shift_left(tai*&) { return false; }
bool TX86AsmOptimizer::main_pass_setcc(tai*&) { return false; }
bool TX86AsmOptimizer::main_pass_push(tai*&) { return false; }

}  // namespace qxc
