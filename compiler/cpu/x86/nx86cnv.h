// The x86 conversions from integers to reals (one SSE or AVX convert for a
// 32-bit signed operand where the result lives in a vector register, an x87
// integer load otherwise, unsigned values widened or corrected by 2^64),
// between reals (the location the result lives in, the warning for an
// implicit conversion to comp, and the rounding of an x87 value to its own
// type before it is widened) and from integers to Booleans (the truth of
// the operand in the flags, then 0 or 1, or 0 or all ones).
//
// `tx86typeconvnode`: integers to reals (operands below 32 bits widened to
// LongInt in the first pass; one `cvtsi2ss`/`cvtsi2sd`, or the AVX forms, for
// a LongInt where the result lives in a vector register; otherwise an x87
// `fild` from memory, a LongWord through a zero-extended 64-bit temporary, a
// QWord with its top bit set corrected by adding 2^64, a single-precision
// constant; 2007120901), reals to reals (the result's register file by its
// own type; warning 04014 for an implicit conversion to comp), integers to
// Booleans (an explicit cast keeps the value; otherwise the truth in the
// flags by `or`, register pairs and 64-bit memory or-ed half by half, then
// `set`cc, negated for the Booleans whose every non-zero value is true, both
// halves of a 64-bit result; 10062); installed by `nx86cnv_initialisation`.
#pragma once

#include "ncg/ncgcnv.h"

namespace qxc {

class tx86typeconvnode : public tcgtypeconvnode {
  QXC_NODE_CLASS(tx86typeconvnode, tcgtypeconvnode)

 public:
  tx86typeconvnode(tnode* node, tdef* def) : tcgtypeconvnode(node, def) {}
  explicit tx86typeconvnode(tnode_empty_tag e) : tcgtypeconvnode(e) {}

  // Operands narrower than 32 bits are widened to a 32-bit signed integer.
  tnode* first_pass_int_2_real() override;
  tnode* first_pass_real_2_real() override;
  void generate_code_int_2_real() override;
  // A single or double value on the x87 stack may hold more precision than
  // its type: widened, it is rounded to its own type first.
  void generate_code_real_2_real() override;
  void generate_code_int_2_bool() override;

  // The result lives in a vector register and the operand is a 32-bit
  // signed integer: one convert instruction does it.
  bool converts_in_vector_register() const;
};

// Installs the class in the conversion node class variable.
void nx86cnv_initialisation();

}  // namespace qxc
