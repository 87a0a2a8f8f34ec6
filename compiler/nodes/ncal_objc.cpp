// Calls of Objective-C methods as message sends.
#include "nodes/ncal.h"

#include "driver/messageout.h"

namespace qxc {

// Least body until message sends are built.
void tcallnode::rewrite_as_objc_send() { report_internal_error(2026122763); }

}  // namespace qxc
