// The PowerPC intrinsic node: Abs and Sqr of reals inline, Sqrt, Round and
// Trunc inline on a PPC970 or later (fsqrt, fctid and fctidz, the integer
// read back from memory), Prefetch as dcbt, and the frame pointer.
//
// `tppccallnode` (the code address of indirect calls in r12, `pi_needs_got`
// for every routine that calls under ELFv2, no system calls), `tgppccasenode`
// (linear tests up to 10 labels, jump tables of 32-bit distances following
// `bctr` in the code, the record-form subtraction chain for 32-bit signed
// selectors), `tgppcinlinenode` (Abs and Sqr inline; Sqrt, Round and Trunc
// inline on a PPC970 or later, the integers of `fctid`/`fctidz` read back
// from a temporary; Prefetch as `dcbt`).
#pragma once

#include "ncg/ncginl.h"

namespace qxc::powerpc64 {

class tgppcinlinenode : public tcginlinenode {
  QXC_NODE_CLASS(tgppcinlinenode, tcginlinenode)

 public:
  tgppcinlinenode(tinlinenumber number, bool is_constant, tnode* argument)
      : tcginlinenode(number, is_constant, argument) {}
  explicit tgppcinlinenode(tnode_empty_tag e) : tcginlinenode(e) {}

  tnode* first_pass_abs_real() override;
  tnode* first_pass_sqr_real() override;
  tnode* first_pass_sqrt_real() override;
  tnode* first_pass_round_real() override;
  tnode* first_pass_trunc_real() override;
  void generate_abs_real() override;
  void generate_sqr_real() override;
  void generate_sqrt_real() override;
  void generate_prefetch() override;
  void generate_round_real() override;
  void generate_trunc_real() override;

 private:
  // The operand in a floating-point register, the node's a new one of the
  // result's size; false when the operand failed.
  bool load_float_operand();
  // fctid or fctidz into a temporary the node's location names.
  void convert_float_to_integer(TAsmOp op);
};

// Whether the selected processor is a PPC970 or later.
bool is_ppc970_or_later();

// Installs the class in the intrinsic-node class variable (after ncginl's).
void nppcinl_initialisation();

}  // namespace qxc::powerpc64

namespace qxc {
using powerpc64::nppcinl_initialisation;
}  // namespace qxc
