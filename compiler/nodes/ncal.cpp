// The call and argument nodes and the globals of calls and inline expansion.
#include "nodes/ncal.h"

namespace qxc {

// The class variable of the call node stays nil until the class is built:
// the node tree then installs its record.  Until then a stored tree that
// holds such a node is reported as a damaged file.  The argument node's
// record is in ncal_para.cpp.
const tcallnode_class* callnode_class = nullptr;

tcallnode* current_call_node = nullptr;
std::int32_t inline_depth = 0;

void reset_ncal_state() {
  current_call_node = nullptr;
  inline_depth = 0;
}

}  // namespace qxc
