// Load-modify-store rewriting: assignments of the form x := x op y become
// in-place operations (Inc, Dec, and-, or-, xor-assignments, negation and
// not in place; on i386 also shifts and rotations in place).
//
// `optimize_load_modify_store`, `rewrite_load_modify_store`: x := x op y, y
// op x, Succ/Pred(x), -x, not x (also done wider and narrowed back) become
// the in-place intrinsics (Inc, Dec, and/or/xor-assign, neg/not-assign; on
// i386 also shift, rotate and arithmetic-shift assign); nothing under range
// or overflow checking.
#pragma once

namespace qxc {

class tnode;
class tassignmentnode;

// Rewrites the assignments of the code in place; whether any was.
bool optimize_load_modify_store(tnode*& code);

// The in-place intrinsic that does the assignment's work, or nil when the
// assignment has no such form.  The intrinsic takes over the target and the
// operand; the caller frees the assignment.
tnode* rewrite_load_modify_store(tassignmentnode* assignment);

}  // namespace qxc
