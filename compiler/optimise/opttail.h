// Tail recursion elimination: a routine's calls of itself in tail position
// become jumps back to its start.
#pragma once

namespace qxc {

class tnode;
class tprocdef;

// Changes the code in place or leaves it untouched.
void eliminate_tail_recursion(tnode*& code, tprocdef* routine);

}  // namespace qxc
