// The i386 call node: after a call, the stack space of the parameters that
// the caller removes itself, and with a fixed outgoing area the room the
// callee took away from it given back.
#pragma once

#include "ncg/ncgcal.h"

namespace qxc {

class ti386callnode : public tcgcallnode {
  QXC_NODE_CLASS(ti386callnode, tcgcallnode)

 public:
  using tcgcallnode::tcgcallnode;

  // With a fixed outgoing area: esp lowered again by what the callee
  // removed of it (lea, the flags kept). Otherwise `size` bytes removed by
  // one pop, two pops (Pentium, not for size) or an add.
  void release_parameter_stack(std::int64_t size) override;
};

// Installs ti386callnode in the call-node class variable (after ncgcal's).
void n386cal_initialisation();

}  // namespace qxc
