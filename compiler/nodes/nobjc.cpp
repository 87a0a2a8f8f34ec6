// Objective-C selector and protocol nodes.  Only their class variables are
// here so far; the nodes are built by a later step.
#include "nodes/nobjc.h"

namespace qxc {

const tobjcselectornode_class* objcselectornode_class = nullptr;
const tobjcprotocolnode_class* objcprotocolnode_class = nullptr;

}  // namespace qxc
