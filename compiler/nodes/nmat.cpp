// The div, mod, shift, unary minus, unary plus and not nodes.  Only their
// class variables are here so far; the nodes are built by a later step.
#include "nodes/nmat.h"

namespace qxc {

// Nil until the nodes are built: a stored node of these kinds then reads as
// a corrupt file.
const tmoddivnode_class* moddivnode_class = nullptr;
const tshlshrnode_class* shlshrnode_class = nullptr;
const tunaryminusnode_class* unaryminusnode_class = nullptr;
const tunaryplusnode_class* unaryplusnode_class = nullptr;
const tnotnode_class* notnode_class = nullptr;

}  // namespace qxc
