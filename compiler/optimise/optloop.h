// Loop unrolling: counting loops with constant bounds replaced by copies of
// their body.
#pragma once

namespace qxc {

class tnode;

// A replacement of the type-checked counting loop by unrolled copies of its
// body, or nil when the loop stays.
tnode* unroll_for_loop(tnode* loop);

}  // namespace qxc
