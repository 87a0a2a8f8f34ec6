// The AArch64 code of the integer-to-real and integer-to-boolean
// conversions: one convert instruction from an integer register, and a
// compare with zero turned into 0/1 or all ones.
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
