// The i386 intrinsic node: arithmetic shift right and Abs of 64-bit
// integers on register pairs; everything else as on x86.
//
// `ti386inlinenode`, installed by `n386inl_initialisation` after `n386mat`
// (in the intrinsic-node class variable, replacing `ncginl`'s): the x86 class
// with the 64-bit arithmetic shift right and Abs on register pairs (their
// bodies in `nx86inl_int.cpp`).
#pragma once

#include "cpu/x86/nx86inl.h"

namespace qxc {

class ti386inlinenode : public tx86inlinenode {
  QXC_NODE_CLASS(ti386inlinenode, tx86inlinenode)

 public:
  ti386inlinenode(tinlinenumber number, bool is_constant, tnode* argument)
      : tx86inlinenode(number, is_constant, argument) {}
  explicit ti386inlinenode(tnode_empty_tag e) : tx86inlinenode(e) {}

  // nx86inl_int.cpp
  tnode* first_pass_sar() override;
  void generate_abs_long() override;
  void generate_rotate_sar() override;
};

// Installs the class in the intrinsic-node class variable (after ncginl).
void n386inl_initialisation();

}  // namespace qxc
