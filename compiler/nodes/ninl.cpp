// The intrinsic node and its dispatchers.
#include "nodes/ninl.h"

namespace qxc {

// The class variable stays nil until the class is built: the node tree then
// installs its record.  Until then a stored tree that holds an intrinsic
// node is reported as a damaged file.
const tinlinenode_class* inlinenode_class = nullptr;

}  // namespace qxc
