// Load-modify-store rewriting: assignments of the form x := x op y become
// in-place operations (Inc, Dec, and-, or-, xor-assignments, negation and
// not in place; on i386 also shifts and rotations in place).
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
