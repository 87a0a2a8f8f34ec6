// The i386 load node: absolute variables declared with a segment are
// fs-relative.
#pragma once

#include "cpu/x86/nx86ld.h"

namespace qxc {

class ti386loadnode : public tx86loadnode {
  QXC_NODE_CLASS(ti386loadnode, tx86loadnode)

 public:
  using tx86loadnode::tx86loadnode;

  void generate_absolute_address(tabsolutevarsym* sym) override;
};

// Installs ti386loadnode in the load-node class variable (after nx86ld's).
void n386ld_initialisation();

}  // namespace qxc
