// The x86 code generation of div and mod (the divide instructions, and for
// constant divisors shifts, masks, conditional moves and multiplications by
// a magic number), the MMX shifts, negation of MMX vectors and of floats on
// the x87 stack or in vector registers, and not of Booleans through the
// flags and of MMX vectors.  These classes are the parents of the i386
// ones; they are installed by no unit of their own.
//
// The x86 parents of the i386 classes of div and mod, the shifts, negation
// and not (installed by no unit of their own): `tx86moddivnode` (both
// operands generated here, no zero test; divisors that are powers of two by
// shifts with the bias of a signed dividend, unsigned divisors with the top
// bit set by `cmp` and `setae` for the quotient and by `cmovae` for the
// remainder when the processor type has conditional moves, the others by a
// multiplication with the magic number of `cgutils` (add-and-`rcr` for the
// unsigned ones that need it), signed remainders and everything else by
// `idiv`/`div` after `cdq` or a cleared edx; a remainder by 1 or -1 is 0,
// without `idiv`, which would stop the program on the lowest value by -1),
// `tx86shlshrnode` (MMX shifts of words and doublewords),
// `tx86unaryminusnode` (floats expected in a vector register or on the x87
// stack, MMX vectors subtracted from 0 with or without saturation, a vector
// register's sign flipped by `xorps`/`xorpd` with a 16-byte, 16-aligned mask
// in read-only data, in AVX's three-operand form straight from memory, `fchs`
// on the x87 stack), `tx86notnode` (Boolean not as the inverted flags (the
// negation of a floating-point ordering true for a NaN: above and above or
// equal become the integer below or equal and below, below and below or equal
// are taken as a value and tested), a test against 0 (`or` of the halves of a
// 64-bit Boolean), a jump's labels exchanged; MMX not by `pxor` with all
// ones).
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
