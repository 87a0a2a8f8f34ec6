// The x86 code generation of the floating-point intrinsics: on the x87
// register stack, or in SSE/AVX registers for the types that live there.
#include "cpu/x86/nx86inl.h"

namespace qxc {

tnode* tx86inlinenode::try_simplify(bool after_first_pass) { return tcginlinenode::try_simplify(after_first_pass); }
tnode* tx86inlinenode::first_pass_pi() { return tcginlinenode::first_pass_pi(); }
tnode* tx86inlinenode::first_pass_arctan_real() { return tcginlinenode::first_pass_arctan_real(); }
tnode* tx86inlinenode::first_pass_abs_real() { return tcginlinenode::first_pass_abs_real(); }
tnode* tx86inlinenode::first_pass_sqr_real() { return tcginlinenode::first_pass_sqr_real(); }
tnode* tx86inlinenode::first_pass_sqrt_real() { return tcginlinenode::first_pass_sqrt_real(); }
tnode* tx86inlinenode::first_pass_ln_real() { return tcginlinenode::first_pass_ln_real(); }
tnode* tx86inlinenode::first_pass_cos_real() { return tcginlinenode::first_pass_cos_real(); }
tnode* tx86inlinenode::first_pass_sin_real() { return tcginlinenode::first_pass_sin_real(); }
tnode* tx86inlinenode::first_pass_frac_real() { return tcginlinenode::first_pass_frac_real(); }
tnode* tx86inlinenode::first_pass_round_real() { return tcginlinenode::first_pass_round_real(); }
tnode* tx86inlinenode::first_pass_trunc_real() { return tcginlinenode::first_pass_trunc_real(); }
tnode* tx86inlinenode::first_pass_int_real() { return tcginlinenode::first_pass_int_real(); }
tnode* tx86inlinenode::first_pass_fma() { return tcginlinenode::first_pass_fma(); }
void tx86inlinenode::generate_pi() { tcginlinenode::generate_pi(); }
void tx86inlinenode::generate_arctan_real() { tcginlinenode::generate_arctan_real(); }
void tx86inlinenode::generate_abs_real() { tcginlinenode::generate_abs_real(); }
void tx86inlinenode::generate_sqr_real() { tcginlinenode::generate_sqr_real(); }
void tx86inlinenode::generate_sqrt_real() { tcginlinenode::generate_sqrt_real(); }
void tx86inlinenode::generate_ln_real() { tcginlinenode::generate_ln_real(); }
void tx86inlinenode::generate_cos_real() { tcginlinenode::generate_cos_real(); }
void tx86inlinenode::generate_sin_real() { tcginlinenode::generate_sin_real(); }
void tx86inlinenode::generate_round_real() { tcginlinenode::generate_round_real(); }
void tx86inlinenode::generate_trunc_real() { tcginlinenode::generate_trunc_real(); }
void tx86inlinenode::generate_int_real() { tcginlinenode::generate_int_real(); }
void tx86inlinenode::generate_fma() { tcginlinenode::generate_fma(); }
void tx86inlinenode::generate_frac_real() { tcginlinenode::generate_frac_real(); }

void tx86inlinenode::adjust_round_trunc_operand() {}

void tx86inlinenode::load_operand_onto_x87_stack(tnode*) {}
bool tx86inlinenode::load_operand_into_new_mm_register() { return false; }

}  // namespace qxc
