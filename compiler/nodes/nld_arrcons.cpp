// The array constructor nodes: bracketed element lists with their ranges.
#include "nodes/nld.h"

#include "driver/messageout.h"

namespace qxc {

// Nil until the array constructor nodes are built.
const tarrayconstructornode_class* arrayconstructornode_class = nullptr;
const tarrayconstructorrangenode_class* arrayconstructorrangenode_class = nullptr;

// Stand-in until the array constructor class is built: no constructor node
// exists yet to retype.
void force_array_constructor_type(tnode* node, tdef*) {
  if (node != nullptr) report_internal_error(2026122796);
}

}  // namespace qxc
