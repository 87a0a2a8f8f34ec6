// The memory-access nodes: method-table addresses, enclosing frames,
// address-of, dereference, field access and indexing.
#include "nodes/nmem.h"

namespace qxc {

// The class variables stay nil until the classes are built: the node tree
// then installs their records.  Until then a stored tree that holds such a
// node is reported as a damaged file.
const tloadvmtaddrnode_class* loadvmtaddrnode_class = nullptr;
const tloadparentfpnode_class* loadparentfpnode_class = nullptr;
const taddrnode_class* addrnode_class = nullptr;
const tderefnode_class* derefnode_class = nullptr;
const tsubscriptnode_class* subscriptnode_class = nullptr;
const tvecnode_class* vecnode_class = nullptr;

const char* const taddrnodeflag_names[taddrnodeflag_count] = {"anf_ofs", "anf_typedaddr"};

}  // namespace qxc
