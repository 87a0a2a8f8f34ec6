// Calls on dispatch interfaces and variants: the packed argument record,
// the call descriptor and the call of the run-time dispatcher.
#include "nodes/ncal.h"

#include "driver/messageout.h"

namespace qxc {

// Least body until dispatch calls are built.
tnode* lower_dispatch_call(tnode*, tnode*, std::uint8_t, const shortstring&, std::int32_t, tdef*) {
  report_internal_error(2026122738);
}

}  // namespace qxc
