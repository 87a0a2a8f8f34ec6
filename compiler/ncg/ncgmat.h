// The code generation of negation, div and mod, the shifts and not: operand
// sizes, the overflow and division-by-zero checks, divisions by powers of two
// as shifts, floating-point negation through memory and not of a jump.
//
// The code-generating classes of negation, div and mod, the shifts and not,
// installed by `ncgmat_initialisation` (after `ncgcal`): integer negation at
// the native signed width (Int64 for wider operands) with the overflow check
// calling "kzr_overflow" for the lowest value, float negation by flipping the
// sign word of a temporary (offset 4 of a little-endian double), soft-float
// negation on the integer bit pattern; div and mod at the native width of the
// dividend's signedness, a div by a positive power of two as shifts (biased
// by 2^n - 1 below 1 when signed), every other divisor loaded and, when not a
// constant, checked for zero ("KZR_HANDLEERROR" with 200), then the back
// end's `emit_div`/`emit_mod`; shifts at 32 or 64 bits with constant counts
// masked to the width; `not` of integers, and `negate_jump_operand` (a jump's
// labels exchanged) for the back ends' Boolean not; in the i386 build also
// the choice of MMX vectors (`cs_mmx`, each x86 back end's own operations)
// and of 64-bit integers, whose negation (with the overflow check of the
// lowest value) and not go to register pairs through the pair generator, and
// `emit_div64` (200109052).
#pragma once

#include "codegen/cgbase.h"
#include "nodes/nmat.h"

namespace qxc {

struct tregister64;

class tcgunaryminusnode : public tunaryminusnode {
  QXC_NODE_CLASS(tcgunaryminusnode, tunaryminusnode)

 public:
  explicit tcgunaryminusnode(tnode* operand) : tunaryminusnode(operand) {}
  explicit tcgunaryminusnode(tnode_empty_tag e) : tunaryminusnode(e) {}

  void generate_code() override;

  // Flips the sign bit of the float in the register through a temporary.
  virtual void negate_float_via_temp(TRegister r, tdef* def);
  virtual void generate_integer_negate();
  virtual void generate_float_negate();
  virtual void generate_soft_float_negate();
#if defined(QXC_CPU_I386)
  // The 32-bit processor's own cases: MMX vectors, which each x86 back end
  // brings, and 64-bit integers in register pairs.
  virtual void generate_mmx_negate();
  virtual void generate_int64_negate();
#endif
};

class tcgmoddivnode : public tmoddivnode {
  QXC_NODE_CLASS(tcgmoddivnode, tmoddivnode)

 public:
  tcgmoddivnode(tnodetype nodetype, tnode* left, tnode* right) : tmoddivnode(nodetype, left, right) {}
  explicit tcgmoddivnode(tnode_empty_tag e) : tmoddivnode(e) {}

  void generate_code() override;

  // The quotient or the remainder into the numerator register; each back
  // end brings its own.
  virtual void emit_div(bool is_signed, TRegister divisor, TRegister numerator);
  virtual void emit_mod(bool is_signed, TRegister divisor, TRegister numerator);
#if defined(QXC_CPU_I386)
  // The quotient or remainder of register pairs into the numerator pair;
  // none here (200109052).
  virtual void emit_div64(bool is_signed, const tregister64& divisor, const tregister64& numerator);
#endif

 private:
  void divide_by_power_of_two(TRegister numerator, tdef* operation_def, bool is_signed, std::int32_t n);
  void emit_division_by_zero_check(TRegister divisor);
};

class tcgshlshrnode : public tshlshrnode {
  QXC_NODE_CLASS(tcgshlshrnode, tshlshrnode)

 public:
  tcgshlshrnode(tnodetype nodetype, tnode* left, tnode* right) : tshlshrnode(nodetype, left, right) {}
  explicit tcgshlshrnode(tnode_empty_tag e) : tshlshrnode(e) {}

  void generate_code() override;
  virtual void generate_integer_shift();
#if defined(QXC_CPU_I386)
  // Each x86 back end brings its own; a 64-bit shift here is 2002081501.
  virtual void generate_mmx_shift();
  virtual void generate_int64_shift();
#endif
};

class tcgnotnode : public tnotnode {
  QXC_NODE_CLASS(tcgnotnode, tnotnode)

 public:
  explicit tcgnotnode(tnode* operand) : tnotnode(operand) {}
  explicit tcgnotnode(tnode_empty_tag e) : tnotnode(e) {}

  void generate_code() override;

  // Each back end brings its own.
  virtual void generate_boolean_not();
  virtual void generate_integer_not();
#if defined(QXC_CPU_I386)
  virtual void generate_mmx_not();
  // The complement of both registers of the pair.
  virtual void generate_int64_not();
#endif

  // When the operand is expected as a jump: generates it and takes its
  // labels the other way round; false, doing nothing, otherwise.
  bool negate_jump_operand();
};

// Installs the classes in the node class variables.
void ncgmat_initialisation();

}  // namespace qxc
