// Folding of conversions of constants and the narrowing of 64-bit
// expressions to 32 bits.
#include "nodes/ncnv.h"

namespace qxc {

// Not built yet: nothing folds.
tnode* ttypeconvnode::try_simplify(bool) { return nullptr; }

}  // namespace qxc
