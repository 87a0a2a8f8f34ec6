// The x86 call node: function results on the x87 stack and calls through a
// code address in memory.
#pragma once

#include "ncg/ncgcal.h"

namespace qxc {

class tx86callnode : public tcgcallnode {
  QXC_NODE_CLASS(tx86callnode, tcgcallnode)

 public:
  using tcgcallnode::tcgcallnode;

  // A result on the x87 stack stays there: the modelled stack one deeper.
  void choose_result_location(tdef* def) override;
  // An x87 result nobody uses is popped.
  void drop_unused_result() override;
  // The reference made simple; false only when it needs a virtual register
  // under a far16 or old-register convention.
  bool may_call_via_memory(treference& ref) override;
  // call with the memory operand.
  void emit_call_via_memory(treference& ref) override;
};

}  // namespace qxc
