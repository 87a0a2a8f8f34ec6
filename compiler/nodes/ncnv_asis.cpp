// The is and as nodes.
#include "nodes/ncnv.h"

namespace qxc {

// Nil until the nodes are built.
const tisnode_class* isnode_class = nullptr;
const tasnode_class* asnode_class = nullptr;

}  // namespace qxc
