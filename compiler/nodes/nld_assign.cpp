// The assignment node.
#include "nodes/nld.h"

namespace qxc {

// Nil until the assignment node is built: a stored assignment then reads as
// a damaged file.
const tassignmentnode_class* assignmentnode_class = nullptr;

}  // namespace qxc
