// Tail recursion elimination: a routine's calls of itself in tail position
// become jumps back to its start.
//
// `eliminate_tail_recursion`: calls of the routine to itself that end it (the
// last statement, both branches of a final if, alone or assigned to the
// result) become the arguments evaluated into temps, the parameters set from
// them and a goto to the label "$opttail" before the first statement;
// routines with var, out, constref, by-address const, managed or hidden
// parameters stay.
#pragma once

namespace qxc {

class tnode;
class tprocdef;

// Changes the code in place or leaves it untouched.
void eliminate_tail_recursion(tnode*& code, tprocdef* routine);

}  // namespace qxc
