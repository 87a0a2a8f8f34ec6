// The PowerPC call node: indirect calls load the code address into r12
// (the entry register of ELFv2 routines), every routine that calls needs
// the TOC register under ELFv2, and there are no system calls.
//
// `tppccallnode` (the code address of indirect calls in r12, `pi_needs_got`
// for every routine that calls under ELFv2, no system calls), `tgppccasenode`
// (linear tests up to 10 labels, jump tables of 32-bit distances following
// `bctr` in the code, the record-form subtraction chain for 32-bit signed
// selectors), `tgppcinlinenode` (Abs and Sqr inline; Sqrt, Round and Trunc
// inline on a PPC970 or later, the integers of `fctid`/`fctidz` read back
// from a temporary; Prefetch as `dcbt`).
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
