// The binary-operator node.  Only its class variable is here so far; the
// node's passes, folding and unit-file form are built by a later step.
#include "nodes/nadd.h"

namespace qxc {

// Nil until the binary-operator node is built: a stored node of an operator
// kind then reads as a corrupt file.
const taddnode_class* addnode_class = nullptr;

}  // namespace qxc
