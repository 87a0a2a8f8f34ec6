// The AArch64 code generation of div and mod (with the division-by-zero and
// overflow checks), Boolean not and floating-point negation.
//
// The AArch64 classes of div and mod, Boolean not and float negation,
// installed by `ncpumat_initialisation` after `ncgmat`: `sdiv`/`udiv` into a
// new register, a divisor that is not a constant checked for zero after the
// division ("KZR_DIVBYZERO"), with overflow checking the lowest value divided
// by -1 found by `cmp` with the lowest value and `ccmn` of the divisor with 1
// ("KZR_OVERFLOW"), the remainder by one `msub`; the first pass marks the
// routine as making calls; Boolean not as the inverted flags or a compare
// with 0 (jumps through `negate_jump_operand`); float negation by `fneg` in a
// vector register.
#pragma once

#include "ncg/ncgmat.h"

namespace qxc {

// Derives from the node tree's class: the division is the processor's own
// from operand generation on.
class taarch64moddivnode : public tmoddivnode {
  QXC_NODE_CLASS(taarch64moddivnode, tmoddivnode)

 public:
  taarch64moddivnode(tnodetype nodetype, tnode* left, tnode* right) : tmoddivnode(nodetype, left, right) {}
  explicit taarch64moddivnode(tnode_empty_tag e) : tmoddivnode(e) {}

  tnode* first_pass() override;
  void generate_code() override;

 private:
  void emit_overflow_check(TRegister dividend, TRegister divisor);
};

class taarch64notnode : public tcgnotnode {
  QXC_NODE_CLASS(taarch64notnode, tcgnotnode)

 public:
  explicit taarch64notnode(tnode* operand) : tcgnotnode(operand) {}
  explicit taarch64notnode(tnode_empty_tag e) : tcgnotnode(e) {}

  void generate_boolean_not() override;
};

class taarch64unaryminusnode : public tcgunaryminusnode {
  QXC_NODE_CLASS(taarch64unaryminusnode, tcgunaryminusnode)

 public:
  explicit taarch64unaryminusnode(tnode* operand) : tcgunaryminusnode(operand) {}
  explicit taarch64unaryminusnode(tnode_empty_tag e) : tcgunaryminusnode(e) {}

  void generate_float_negate() override;
};

// Installs the classes in the node class variables (after ncgmat's).
void ncpumat_initialisation();

}  // namespace qxc
