// The x86 code generation of div and mod (the divide instructions, and for
// constant divisors shifts, masks, conditional moves and multiplications by
// a magic number), the MMX shifts, negation of MMX vectors and of floats on
// the x87 stack or in vector registers, and not of Booleans through the
// flags and of MMX vectors.  These classes are the parents of the i386
// ones; they are installed by no unit of their own.
#pragma once

#include "ncg/ncgmat.h"

namespace qxc {

class tx86moddivnode : public tcgmoddivnode {
  QXC_NODE_CLASS(tx86moddivnode, tcgmoddivnode)

 public:
  tx86moddivnode(tnodetype nodetype, tnode* left, tnode* right) : tcgmoddivnode(nodetype, left, right) {}
  explicit tx86moddivnode(tnode_empty_tag e) : tcgmoddivnode(e) {}

  // Generates both operands itself; no test of a zero divisor.
  void generate_code() override;

 private:
  // The quotient by a constant divisor other than a power of two.
  TRegister divide_by_signed_magic(TRegister n, std::int32_t c);
  TRegister divide_by_unsigned_magic(TRegister n, std::uint32_t c);
  // A quotient that is 0 or 1: the divisor has its top bit set.
  TRegister divide_by_large_unsigned(TRegister n, std::uint32_t c);
  // The remainders by an unsigned constant.
  TRegister remainder_by_large_unsigned(TRegister n, std::uint32_t c);
  TRegister remainder_by_unsigned_magic(TRegister n, std::uint32_t c);
  // The divide instruction with the divisor as its operand.
  TRegister divide_by_instruction(TRegister n);
};

class tx86shlshrnode : public tcgshlshrnode {
  QXC_NODE_CLASS(tx86shlshrnode, tcgshlshrnode)

 public:
  tx86shlshrnode(tnodetype nodetype, tnode* left, tnode* right) : tcgshlshrnode(nodetype, left, right) {}
  explicit tx86shlshrnode(tnode_empty_tag e) : tcgshlshrnode(e) {}

  // Words and doublewords, shifted logically also when signed.
  void generate_mmx_shift() override;
};

class tx86unaryminusnode : public tcgunaryminusnode {
  QXC_NODE_CLASS(tx86unaryminusnode, tcgunaryminusnode)

 public:
  explicit tx86unaryminusnode(tnode* operand) : tcgunaryminusnode(operand) {}
  explicit tx86unaryminusnode(tnode_empty_tag e) : tcgunaryminusnode(e) {}

  // Floats go to a vector register or the x87 stack, MMX vectors to an MMX
  // register; no replacement node.
  tnode* first_pass() override;
  // 0 minus the vector, element by element (with saturation when asked).
  void generate_mmx_negate() override;
  // In a vector register: the sign bit flipped by an XOR with a mask in
  // read-only data; on the x87 stack: fchs.
  void generate_float_negate() override;
};

class tx86notnode : public tcgnotnode {
  QXC_NODE_CLASS(tx86notnode, tcgnotnode)

 public:
  explicit tx86notnode(tnode* operand) : tcgnotnode(operand) {}
  explicit tx86notnode(tnode_empty_tag e) : tcgnotnode(e) {}

  // The operand's flags inverted, or "equal" after a test of the value
  // against zero; a jump's labels exchanged.
  void generate_boolean_not() override;
  // Every bit inverted by an XOR with all ones.
  void generate_mmx_not() override;
};

}  // namespace qxc
