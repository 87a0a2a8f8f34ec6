// Common subexpression elimination.  No subexpression is shared yet.
#include "optimise/optcse.h"

namespace qxc {

bool eliminate_common_subexpressions(tnode*&) { return false; }

}  // namespace qxc
