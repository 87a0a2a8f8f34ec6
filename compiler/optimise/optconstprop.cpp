// Constant propagation and dead store elimination.  The code stays as it is.
#include "optimise/optconstprop.h"

namespace qxc {

tnode* propagate_constants(tnode*& code) { return code; }

tnode* eliminate_dead_stores(tnode*& code) { return code; }

}  // namespace qxc
