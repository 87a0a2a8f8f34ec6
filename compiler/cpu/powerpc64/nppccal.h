// The PowerPC call node: indirect calls load the code address into r12
// (the entry register of ELFv2 routines), every routine that calls needs
// the TOC register under ELFv2, and there are no system calls.
#pragma once

#include "ncg/ncgcal.h"

namespace qxc::powerpc64 {

class tppccallnode : public tcgcallnode {
  QXC_NODE_CLASS(tppccallnode, tcgcallnode)

 public:
  using tcgcallnode::tcgcallnode;

  tnode* first_pass() override;
  // Internal error 2005120401.
  void generate_syscall() override;
  // r12, reserved until after the call.
  TRegister new_code_address_register() override;
  void after_indirect_call(TRegister reg) override;
};

// Installs tppccallnode in the call-node class variable (after ncgcal's).
void nppccal_initialisation();

}  // namespace qxc::powerpc64

namespace qxc {
using powerpc64::nppccal_initialisation;
}  // namespace qxc
