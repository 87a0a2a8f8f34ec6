// The x86 call node: function results on the x87 stack and calls through a
// code address in memory.
//
// `tx86callnode` (the parent of the i386 call node, installed by no unit of
// its own): a result on the x87 stack stays there (the modelled stack one
// deeper), an unused one is popped by `fstp` of st; a code address in memory
// is called through its simplified reference (`call` with the memory
// operand), except where a far16 or old-register convention would need a
// virtual register there.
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
