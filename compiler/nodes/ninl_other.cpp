// Input and output intrinsics, and the bit, pointer, type-query and
// remaining intrinsics.
#include "nodes/ninl.h"

#include "driver/messageout.h"

namespace qxc {

namespace {

// Not built yet: reaching one of these is an internal error that names the
// family.
constexpr std::int32_t ie_first_pass_not_built = 2026122756;
constexpr std::int32_t ie_other_check_not_built = 2026122755;
constexpr std::int32_t ie_text_io_check_not_built = 2026122751;

}  // namespace

tnode* tinlinenode::check_types_text_io() { report_internal_error(ie_text_io_check_not_built); }
tnode* tinlinenode::check_types_other() { report_internal_error(ie_other_check_not_built); }
tnode* tinlinenode::first_pass_abs_long() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_get_frame() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_assigned() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_assert() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_popcnt() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::fold_to_zero_constant() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_seg() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_sar() { report_internal_error(ie_first_pass_not_built); }
#if defined(QXC_CPU_I386)
tnode* tinlinenode::first_pass_op_assign_64bit() { report_internal_error(ie_first_pass_not_built); }
#endif
tnode* tinlinenode::first_pass_op_assign() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_neg_not_assign() { report_internal_error(ie_first_pass_not_built); }

}  // namespace qxc
