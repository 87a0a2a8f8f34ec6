// The i386 load node: absolute variables declared with a segment are
// fs-relative.
//
// `tx86loadnode` (installed by `nx86ld_initialisation` after `ncgld`): thread
// variables of targets with a thread-variable section, on Win32 and Win64
// through "KZR_TLS_ADD" called with the variable's address (the helper looked
// up as `kzr_tls_add` for its parameter; the address in eax copied to the
// base), on i386 Linux and Android gs-relative; `ti386loadnode` (installed by
// `n386ld_initialisation` after `nx86ld`): absolute variables declared with a
// segment are fs-relative.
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
