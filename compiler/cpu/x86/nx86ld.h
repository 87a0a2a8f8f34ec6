// The x86 load node: thread variables of the targets that keep them in a
// section of their own, reached through the Windows helper or through gs.
#pragma once

#include "ncg/ncgld.h"

namespace qxc {

class tx86loadnode : public tcgloadnode {
  QXC_NODE_CLASS(tx86loadnode, tcgloadnode)

 public:
  using tcgloadnode::tcgloadnode;

  // On Windows the address comes from KZR_TLS_ADD called with the
  // variable's address; on i386 Linux and Android the reference is made
  // gs-relative.
  void emit_thread_variable_address(tstaticvarsym* sym) override;
};

// Installs tx86loadnode in the load-node class variable (after ncgld's).
void nx86ld_initialisation();

}  // namespace qxc
