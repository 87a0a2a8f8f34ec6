// The i386 case statement: how many labels are tested one by one before a
// jump table, by the processor the code is tuned for.
#pragma once

#include <cstdint>

#include "cpu/x86/nx86set.h"

namespace qxc {

class ti386casenode : public tx86casenode {
  QXC_NODE_CLASS(ti386casenode, tx86casenode)
  explicit ti386casenode(tnode* selector) : tx86casenode(selector) {}
  explicit ti386casenode(tnode_empty_tag e) : tx86casenode(e) {}

  // 3 more for the 80386, 6 for the Pentium, 14 for the Pentium 4, 9 for
  // the others; the spread of a jump table is left as it is.
  void set_case_costs(std::int32_t& max_linear_list, std::int64_t& max_spread) override;
};

// Installs the class in the case-node class variable (after nx86set's).
void n386set_initialisation();

}  // namespace qxc
