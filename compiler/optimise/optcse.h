// Common subexpression elimination on a routine's node tree.
//
// `eliminate_common_subexpressions` (`-OoCSE`): in each domain (a subtree of
// operations without side effects, at most one assignment or condition) the
// repeated subexpressions become persistent temporaries, records and arrays
// by address; operands that short-circuit evaluation may skip are not reused;
// counted-reference values are not shared; chains of one associative operator
// re-associated so that their safe operands meet; the safety and shape of
// every subtree are worked out once, bottom up.
#pragma once

namespace qxc {

class tnode;

// Runs the pass on the code in place; false.
bool eliminate_common_subexpressions(tnode*& code);

}  // namespace qxc
