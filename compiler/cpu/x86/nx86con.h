// The x86 real constant: 0.0, -0.0 and 1.0 kept on the x87 stack are loaded
// by one instruction instead of being read from constant data.
//
// `tx86realconstnode`: 0.0, -0.0 (`fldz`, `fchs`) and 1.0 (`fld1`, not for
// currency, which the stack holds scaled) of a type kept on the x87 stack
// loaded by instruction, every other real constant from constant data;
// installed by `nx86con_initialisation`.
#pragma once

#include "ncg/ncgcon.h"

namespace qxc {

class tx86realconstnode : public tcgrealconstnode {
  QXC_NODE_CLASS(tx86realconstnode, tcgrealconstnode)
  tx86realconstnode(bestreal value, tdef* def) : tcgrealconstnode(value, def) {}
  explicit tx86realconstnode(tnode_empty_tag e) : tcgrealconstnode(e) {}

  tnode* first_pass() override;
  void generate_code() override;

  // Whether the value is loaded by fld1 (`one`) or fldz (and fchs for -0.0).
  bool loaded_by_instruction(bool& one) const;
};

// Installs the class in the real-constant node class variable.
void nx86con_initialisation();

}  // namespace qxc
