// Set and case nodes.  Only their class variables are here so far; the
// nodes and the label-tree operations are built by a later step.
#include "nodes/nset.h"

namespace qxc {

// Nil until the nodes are built: a stored node of these kinds then reads as
// a corrupt file.
const tsetelementnode_class* setelementnode_class = nullptr;
const tinnode_class* innode_class = nullptr;
const trangenode_class* rangenode_class = nullptr;
const tcasenode_class* casenode_class = nullptr;

}  // namespace qxc
