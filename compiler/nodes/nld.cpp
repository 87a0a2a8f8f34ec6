// The load, type, type-information, assignment and array-constructor nodes.
#include "nodes/nld.h"

namespace qxc {

// The class variables stay nil until the classes are built: the node tree
// then installs their records.  Until then a stored tree that holds such a
// node is reported as a damaged file.
const tloadnode_class* loadnode_class = nullptr;
const ttypenode_class* typenode_class = nullptr;
const trttinode_class* rttinode_class = nullptr;
const tassignmentnode_class* assignmentnode_class = nullptr;
const tarrayconstructornode_class* arrayconstructornode_class = nullptr;
const tarrayconstructorrangenode_class* arrayconstructorrangenode_class = nullptr;

tassignmentnode* current_assignment_node = nullptr;

void reset_nld_state() { current_assignment_node = nullptr; }

}  // namespace qxc
