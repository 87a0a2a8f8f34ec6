// The intrinsic node of the string and floating-point intrinsic tests: the
// node without the folding that its type check runs last, so that a test
// sees what the family's own check made of it.
#pragma once

#include "nodes/ninl.h"

namespace qxc::testing_nodes {

class tunfoldedinlinenode : public tinlinenode {
  QXC_NODE_CLASS(tunfoldedinlinenode, tinlinenode)

 public:
  using tinlinenode::tinlinenode;
  tnode* try_simplify(bool) override { return nullptr; }
};

}  // namespace qxc::testing_nodes
