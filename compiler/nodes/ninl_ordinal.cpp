// Ordinal, set, bound and size intrinsics, and the simplification and
// constant folding of intrinsics.
#include "nodes/ninl.h"

#include "driver/messageout.h"

namespace qxc {

namespace {

// Not built yet: reaching one of these is an internal error that names the
// family.
constexpr std::int32_t ie_first_pass_not_built = 2026122756;
constexpr std::int32_t ie_ordinal_check_not_built = 2026122752;

}  // namespace

tnode* tinlinenode::try_simplify(bool) { return nullptr; }
tnode* tinlinenode::check_types_ordinal() { report_internal_error(ie_ordinal_check_not_built); }
tnode* tinlinenode::first_pass_inc_dec() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_include_exclude() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_ordinal() { report_internal_error(ie_first_pass_not_built); }
tnode* tinlinenode::first_pass_gettypekind() { report_internal_error(ie_first_pass_not_built); }

}  // namespace qxc
