// Constant folding and simplification of binary operators.
#include "nodes/nadd.h"

namespace qxc {

// Not built yet: nothing folds.
tnode* taddnode::try_simplify(bool) { return nullptr; }

}  // namespace qxc
