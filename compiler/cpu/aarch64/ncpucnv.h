// The AArch64 code of the integer-to-real and integer-to-boolean
// conversions: one convert instruction from an integer register, and a
// compare with zero turned into 0/1 or all ones.
//
// `taarch64typeconvnode`, installed by `ncpucnv_initialisation` after
// `ncgcnv`: integer to real through a double for currency results, operands
// below 32 bits widened to longint or ulong during type checking, then one
// `ucvtf`/`scvtf` from an integer register into a vector register; integer to
// Boolean by `cmp` with 0 (or the operand's own flags) and `cset`, or `csetm`
// for the kinds where any non-zero value is true, the flags released.
#pragma once

#include "ncg/ncgcnv.h"

namespace qxc {

class taarch64typeconvnode : public tcgtypeconvnode {
  QXC_NODE_CLASS(taarch64typeconvnode, tcgtypeconvnode)

 public:
  taarch64typeconvnode(tnode* node, tdef* def) : tcgtypeconvnode(node, def) {}
  explicit taarch64typeconvnode(tnode_empty_tag e) : tcgtypeconvnode(e) {}

  tnode* check_types_int_2_real() override;
  tnode* first_pass_int_2_real() override;
  void generate_code_int_2_real() override;
  void generate_code_int_2_bool() override;
};

// Installs the class in the conversion node class variable.
void ncpucnv_initialisation();

}  // namespace qxc
