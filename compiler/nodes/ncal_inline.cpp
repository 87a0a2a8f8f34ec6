// Calls of inline routines: the decision, the argument temps and the
// expansion of a copy of the routine's body in place of the call.
#include "nodes/ncal.h"

#include "driver/messageout.h"

namespace qxc {

// Least bodies until calls are expanded in place: no call is chosen.
void tcallnode::decide_auto_inline() {}

tnode* tcallnode::expand_inline() { report_internal_error(2026122736); }

void tcallnode::create_inline_para_address_temp(tcallparanode*) { report_internal_error(2026122764); }

}  // namespace qxc
