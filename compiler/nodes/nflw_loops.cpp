// The structured statements: the loop base, if, while and repeat, and the
// counting loop.
#include "nodes/nflw.h"

namespace qxc {

// Nil until the nodes are built: a stored node of these kinds then reads as
// a damaged file.
const twhilerepeatnode_class* whilerepeatnode_class = nullptr;
const tifnode_class* ifnode_class = nullptr;
const tfornode_class* fornode_class = nullptr;

}  // namespace qxc
