// Loop unrolling: counting loops with constant bounds replaced by copies of
// their body; induction variables of loops strength-reduced.
#pragma once

namespace qxc {

class tnode;

// A replacement of the type-checked counting loop by unrolled copies of its
// body, or nil when the loop stays.
tnode* unroll_for_loop(tnode* loop);
// The counting loop (after the first pass of its parts, before its
// lowering) with its induction expressions strength-reduced: the
// temporaries' set-up, the new loop and the temporaries' deletions; nil
// when nothing in the loop is reduced.
tnode* strength_reduce_for_loop(tnode* loop);
// Strength-reduces the induction variables of the counting loops left in
// the routine's code; whether the code changed.
bool optimize_induction_variables(tnode* code);

}  // namespace qxc
