// Constant propagation and dead store elimination on a routine's node tree.
#pragma once

namespace qxc {

class tnode;

// Each returns the (possibly changed) code.
tnode* propagate_constants(tnode*& code);
tnode* eliminate_dead_stores(tnode*& code);

}  // namespace qxc
