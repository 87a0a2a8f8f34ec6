// The x86 load node: thread variables of the targets that keep them in a
// section of their own, reached through the Windows helper or through gs.
//
// `tx86loadnode` (installed by `nx86ld_initialisation` after `ncgld`): thread
// variables of targets with a thread-variable section, on Win32 and Win64
// through "KZR_TLS_ADD" called with the variable's address (the helper looked
// up as `kzr_tls_add` for its parameter; the address in eax copied to the
// base), on i386 Linux and Android gs-relative; `ti386loadnode` (installed by
// `n386ld_initialisation` after `nx86ld`): absolute variables declared with a
// segment are fs-relative.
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
