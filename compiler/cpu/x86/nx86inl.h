// The x86 intrinsic node: the floating-point intrinsics kept inline on the
// x87 register stack or in SSE/AVX registers, and the processor's own
// intrinsics (ports, interrupt flag, segment registers), Prefetch, PopCnt,
// Abs of an integer, Include and Exclude.
//
// `tx86inlinenode`, the x86 parent of the i386 intrinsic node (installed by
// no unit of its own); `nx86inl.cpp`: the real intrinsics kept inline: Pi,
// ArcTan, Ln, Cos and Sin by the x87 instructions (`fldpi`, `fpatan`,
// `fyl2x`, `fcos`, `fsin`) only where the preferred real type is extended,
// otherwise the generic helper calls; Abs, Sqr and Sqrt of every real, on the
// x87 stack (`fabs`, `fmul`, `fsqrt`) or in vector registers (`andps`/`andpd`
// with "KZR_ABSMASK_SINGLE"/"KZR_ABSMASK_DOUBLE", the multiplication,
// `sqrtss`/`sqrtsd`, with AVX their three-operand forms); Round by `fistp`
// into a 64-bit temporary in the current rounding mode, Trunc by `fisttp`
// from SSE3 on, before it with the control word saved, forced to truncation
// and 64-bit precision and restored, and a helper call under size
// optimisation; Int and Frac of singles and doubles from SSE4.1 on by
// `roundss`/`roundsd` with immediate 3 (Frac subtracting it), whose implicit
// widening to extended `try_simplify` removes; fused multiply-adds with FMA
// in the 231 or 213 form with at most one memory operand, unary minus signs
// of the parameters folded into `vfmsub`, `vfnmadd`, `vfnmsub`;
// `nx86inl_int.cpp`: the integer, port and segment intrinsics.
#pragma once

#include "ncg/ncginl.h"

namespace qxc {

class tx86inlinenode : public tcginlinenode {
  QXC_NODE_CLASS(tx86inlinenode, tcginlinenode)

 public:
  tx86inlinenode(tinlinenumber number, bool is_constant, tnode* argument)
      : tcginlinenode(number, is_constant, argument) {}
  explicit tx86inlinenode(tnode_empty_tag e) : tcginlinenode(e) {}

  // Int of a single or double under SSE4.1 drops the implicit widening of
  // its operand, so that the result keeps the operand's precision.
  tnode* try_simplify(bool after_first_pass) override;

  // The floating-point intrinsics (nx86inl.cpp).
  tnode* first_pass_pi() override;
  tnode* first_pass_arctan_real() override;
  tnode* first_pass_abs_real() override;
  tnode* first_pass_sqr_real() override;
  tnode* first_pass_sqrt_real() override;
  tnode* first_pass_ln_real() override;
  tnode* first_pass_cos_real() override;
  tnode* first_pass_sin_real() override;
  tnode* first_pass_frac_real() override;
  tnode* first_pass_round_real() override;
  tnode* first_pass_trunc_real() override;
  tnode* first_pass_int_real() override;
  tnode* first_pass_fma() override;
  void generate_pi() override;
  void generate_arctan_real() override;
  void generate_abs_real() override;
  void generate_sqr_real() override;
  void generate_sqrt_real() override;
  void generate_ln_real() override;
  void generate_cos_real() override;
  void generate_sin_real() override;
  void generate_round_real() override;
  void generate_trunc_real() override;
  void generate_int_real() override;
  void generate_fma() override;
  void generate_frac_real() override;

  // The integer, port and segment intrinsics (nx86inl_int.cpp).
  tnode* check_types_cpu_intrinsic() override;
  tnode* first_pass_popcnt() override;
  tnode* first_pass_cpu_intrinsic() override;
  void generate_cpu_intrinsic() override;
  void generate_include_exclude() override;
  void generate_prefetch() override;
  void generate_abs_long() override;
  void generate_popcnt() override;

  // Called by the first passes of Round and Trunc and by the inline first
  // pass of Frac before the operand is used; empty here.
  virtual void adjust_round_trunc_operand();

 protected:
  // Generates `operand` and brings its value onto the x87 stack; the
  // node's location becomes st of the result's size.
  void load_operand_onto_x87_stack(tnode* operand);
  // Generates the single operand and forces it into a vector register (a
  // variable's register may stay); the node's location becomes a new
  // vector register of the operand's size.  False when the operand failed.
  bool load_operand_into_new_mm_register();
};

}  // namespace qxc
