// String, dynamic-array and floating-point intrinsics.
#include "nodes/ninl.h"

#include "driver/messageout.h"

namespace qxc {

namespace {

// Not built yet: reaching one of these is an internal error that names the
// family.
constexpr std::int32_t ie_first_pass_not_built = 2026122756;
constexpr std::int32_t ie_float_check_not_built = 2026122754;
constexpr std::int32_t ie_string_check_not_built = 2026122753;

}  // namespace

tnode* tinlinenode::check_types_string() { report_internal_error(ie_string_check_not_built); }
tnode* tinlinenode::check_types_float() { report_internal_error(ie_float_check_not_built); }
tnode* tinlinenode::first_pass_pack_unpack() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_setlength() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_copy() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_new() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_length() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_pi() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_arctan_real() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_abs_real() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_sqr_real() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_sqrt_real() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_ln_real() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_cos_real() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_sin_real() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_exp_real() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_frac_real() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_round_real() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_trunc_real() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_int_real() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_fma() { report_internal_error(ie_first_pass_not_built); }

}  // namespace qxc
