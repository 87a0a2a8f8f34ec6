// String-concatenation optimisation nodes.  Only their class variables are
// here so far; the nodes and chain builders are built by a later step.
#include "nodes/nopt.h"

namespace qxc {

const taddsstringcharoptnode_class* addsstringcharoptnode_class = nullptr;
const taddsstringcsstringoptnode_class* addsstringcsstringoptnode_class = nullptr;

}  // namespace qxc
