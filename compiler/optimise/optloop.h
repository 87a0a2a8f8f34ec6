// Loop unrolling: counting loops with constant bounds replaced by copies of
// their body; induction variables of loops strength-reduced.
#pragma once

namespace qxc {

class tnode;

// A replacement of the type-checked counting loop by unrolled copies of its
// body, or nil when the loop stays.
tnode* unroll_for_loop(tnode* loop);
// Strength-reduces the induction variables of the routine's loops; whether
// the code changed.
bool optimize_induction_variables(tnode* code);

}  // namespace qxc
