// Common subexpression elimination on a routine's node tree.
#pragma once

namespace qxc {

class tnode;

// Runs the pass on the code in place; false.
bool eliminate_common_subexpressions(tnode*& code);

}  // namespace qxc
