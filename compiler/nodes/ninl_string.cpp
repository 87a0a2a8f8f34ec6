// String, dynamic-array and floating-point intrinsics.
#include "nodes/ninl.h"

#include "driver/messageout.h"

namespace qxc {

namespace {

// Not built yet: reaching one of these is an internal error that names the
// family.
constexpr std::int32_t ie_first_pass_not_built = 2026122756;
constexpr std::int32_t ie_string_check_not_built = 2026122753;

}  // namespace

tnode* tinlinenode::check_types_string() { report_internal_error(ie_string_check_not_built); }
tnode* tinlinenode::first_pass_pack_unpack() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_setlength() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_copy() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_new() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_length() { report_internal_error(ie_first_pass_not_built); }

}  // namespace qxc
