// The AArch64 intrinsic node: Abs, Sqr, Sqrt, Round and Trunc of reals kept
// inline, Abs of an ordinal by a flag-setting negation, and the frame pointer.
//
// `taarch64inlinenode`, installed by `ncpuinl_initialisation` after
// `ncpucnv`: Abs, Sqr and Sqrt of reals (`fabs`, `fmul`, `fsqrt` in vector
// registers of the operand's size, so Single stays single), Round (`frintx`
// in the current rounding mode, then `fcvtzs`) and Trunc (`fcvtzs`) kept as
// nodes instead of helper calls, Abs of an ordinal by `negs` and `csel` on
// `ge` (the lowest value stays itself), Get_Frame in x29.
#pragma once

#include "ncg/ncginl.h"

namespace qxc {

class taarch64inlinenode : public tcginlinenode {
  QXC_NODE_CLASS(taarch64inlinenode, tcginlinenode)

 public:
  taarch64inlinenode(tinlinenumber number, bool is_constant, tnode* argument)
      : tcginlinenode(number, is_constant, argument) {}
  explicit taarch64inlinenode(tnode_empty_tag e) : tcginlinenode(e) {}

  // The real intrinsics stay nodes instead of calls of the run-time helpers.
  tnode* first_pass_abs_real() override;
  tnode* first_pass_sqr_real() override;
  tnode* first_pass_sqrt_real() override;
  tnode* first_pass_round_real() override;
  tnode* first_pass_trunc_real() override;
  void generate_abs_real() override;
  void generate_sqr_real() override;
  void generate_sqrt_real() override;
  void generate_get_frame() override;
  void generate_round_real() override;
  void generate_trunc_real() override;
  void generate_abs_long() override;

 private:
  // The operand in a vector register as a scalar; the node gets a new
  // vector register of the operand's size.  False when the operand failed.
  bool load_real_operand_into_result();
  // The operand in a vector register and the node's result in a new
  // integer register of the result type's size.  False when the operand
  // failed.
  bool load_real_operand_for_integer_result();
};

// Installs the class in the intrinsic-node class variable (after ncginl).
void ncpuinl_initialisation();

}  // namespace qxc
