// The floating-point, MMX and SSE-vector operators and comparisons of the
// x86 binary operator node.
#include "cpu/x86/nx86add.h"

#include "driver/messageout.h"

namespace qxc {

void tx86addnode::generate_float_op() { tcgaddnode::generate_float_op(); }
#if defined(QXC_CPU_I386)
void tx86addnode::generate_mmx_op() { tcgaddnode::generate_mmx_op(); }
#endif
void tx86addnode::generate_vector_op() { tcgaddnode::generate_vector_op(); }
void tx86addnode::generate_float_compare() { tcgaddnode::generate_float_compare(); }
bool tx86addnode::fused_multiply_add_available() { return false; }

void tx86addnode::generate_sse_float_op() { report_internal_error(200312231); }
void tx86addnode::generate_avx_float_op() { report_internal_error(200312231); }
void tx86addnode::generate_sse_float_compare() { report_internal_error(200402222); }
void tx86addnode::x87_operands_to_stack() { report_internal_error(2013090802); }
tnode* tx86addnode::x87_operands_with_memory_operand() { report_internal_error(2013090802); }
TResFlags tx86addnode::float_result_flags() { report_internal_error(2014031403); }

}  // namespace qxc
