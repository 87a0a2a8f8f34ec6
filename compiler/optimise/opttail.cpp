// Tail recursion elimination.  No call is replaced yet.
#include "optimise/opttail.h"

namespace qxc {

void eliminate_tail_recursion(tnode*&, tprocdef*) {}

}  // namespace qxc
