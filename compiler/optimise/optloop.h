// Loop unrolling: counting loops with constant bounds replaced by copies of
// their body; induction variables of loops strength-reduced.
//
// Loop unrolling: `unroll_for_loop`, which the type check of a counting loop
// asks for a replacement under `-OoLOOPUNROLL`: constant bounds, every
// iteration a copy of the body (as many as its code nodes allow), the loop
// variable a constant in each and the last value after them; never for -Os,
// TP7/MacPas, jumping bodies, a changed or reachable variable or an empty
// range; induction variables under `-OoSTRENGTH`: `strength_reduce_for_loop`,
// which the first pass of a counting loop asks before it lowers the loop
// (products of the variable and an unchanged factor with a constant start
// become temporaries stepped by Inc/Dec, a[i] of elements whose size is no
// power of two a pointer stepped by one element; not with continue, labels or
// gotos in the body, nor under range or overflow checking), and
// `optimize_induction_variables` (routine-body driver: the counting loops
// still in the tree).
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
