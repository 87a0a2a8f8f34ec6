// The x86 binary operator node: integer, Boolean, pointer and small-set
// operators and comparisons (nx86add.cpp), and floating-point, MMX and
// SSE-vector operators and comparisons (nx86add_float.cpp).
//
// `tx86addnode` (installed by `register_nx86add_classes` after `ncgadd`): the
// shared helpers `emit_generic_code` (left := left op right with the right
// operand in a register, memory or a constant; the reversed subtraction
// through a fresh register; test against 0, inc/dec under size or the 80386,
// shl and lea for products by constants without overflow checking, the
// complement of the right operand for and-not; the jump over "KZR_OVERFLOW"
// on no carry or no overflow), `left_must_be_register` (operands exchanged
// with `nf_swapped` toggled when that saves a load),
// `emit_operation_right_left` (200203232), `result_flags` (by node type,
// signedness and `nf_swapped`; 2013120105 to 2013120108); small sets: union,
// intersection, differences (the full set minus s as one not, a constant
// subtrahend complemented at compile time, `andn` with BMI1 on 4-byte sets,
// else not and and), one element added by bts (byte sets widened to 32 bits
// and back; also the element additions, which the shared class would build by
// shifts), equality and subset tests by and and compare; ordinals and
// pointers in the three-operand form (no register operand, or a sum of
// constants and registers) or in place, with the overflow check of the
// operand types (none for pointers and compiler-made nodes); comparisons with
// a constant directly in memory; 64-bit operands are internal errors
// 200402042/200402043 (the i386 class takes them); `nx86add_float.cpp`: the
// floating-point, MMX and vector forms.
//
// nx86add_float.cpp: the floating-point, MMX and vector operators of
// `tx86addnode`: x87 arithmetic (`x87_operands_with_memory_operand`: one
// single or double operand left in memory, extended ones loaded, `nf_swapped`
// toggled with every exchange and read for the reversed `FSUBR`/`FDIVR`
// forms) and comparisons (`x87_operands_to_stack`; `FCOMPP`, `FNSTSW` and
// `SAHF` before the Pentium II, `FCOMIP` and `FSTP` from it),
// `float_result_flags`; scalar SSE (`generate_sse_float_op`: the sum or
// difference of two squares by `SHUFPD`/`UNPCKLPS`, a packed product and a
// horizontal add under SSE3) and AVX three-operand arithmetic
// (`generate_avx_float_op`: x x 2.0 as x + x); `COMISS`/`COMISD` and their
// AVX forms (`generate_sse_float_compare`; two operands on the x87 stack
// stored top first); MMX operators by element kind and saturation
// (`generate_mmx_op`, 201408201 where no instruction exists); packed SSE
// operators on four singles or two doubles (`generate_vector_op`, a memory
// operand that is not 16-aligned loaded first);
// `fused_multiply_add_available` (vector floats on a processor with FMA).
#pragma once

#include "codegen/cgbase.h"
#include "cpu/x86/cpubase.h"
#include "ncg/ncgadd.h"

namespace qxc {

class tdef;

class tx86addnode : public tcgaddnode {
  QXC_NODE_CLASS(tx86addnode, tcgaddnode)

 public:
  tx86addnode(tnodetype nodetype, tnode* left, tnode* right) : tcgaddnode(nodetype, left, right) {}
  explicit tx86addnode(tnode_empty_tag e) : tcgaddnode(e) {}

  // Integers, pointers and small sets (nx86add.cpp).
  void generate_set_op() override;
  // The small-set form, whose union with one element is a bts.
  void generate_set_element_add() override;
  // Reaching the x86 class itself is internal error 200402042: the i386
  // class works on register pairs.
  void generate_int64_op() override;
  void generate_ordinal_op() override;
  void generate_set_compare() override;
  // Internal error 200402043, as generate_int64_op.
  void generate_int64_compare() override;
  void generate_ordinal_compare() override;

  // Floating point, MMX and SSE vectors (nx86add_float.cpp).
  void generate_float_op() override;
#if defined(QXC_CPU_I386)
  void generate_mmx_op() override;
#endif
  void generate_vector_op() override;
  void generate_float_compare() override;
  // Only where floats live in vector registers and the processor has FMA
  // or FMA4.
  bool fused_multiply_add_available() override;

  // left := left op right for a left operand in a register: inc/dec, shl
  // and lea for the multiplications that allow them, test against 0, the
  // complement of the right operand with `extra_not`, and the call of the
  // overflow routine on carry (unsigned) or overflow when asked and on.
  void emit_generic_code(TAsmOp op, TCgSize size, bool unsigned_, bool extra_not, bool overflow_possible);
  // The left operand in a register of `optype`, the operands exchanged
  // (nf_swapped toggled) when that saves a load and `no_swap` is false;
  // register operands of the operation's size.
  void left_must_be_register(tdef* optype, TCgSize size, bool no_swap);
  // One instruction op right, left, whatever the right operand's location
  // (200203232).
  void emit_operation_right_left(TAsmOp op, TCgSize size);
  // The condition true when the integer comparison of the node holds
  // (2013120105 to 2013120108).
  TResFlags result_flags(bool unsigned_);

  // The pieces of the floating-point forms (nx86add_float.cpp).
  void generate_sse_float_op();
  void generate_avx_float_op();
  void generate_sse_float_compare();
  // Both operands on the x87 stack, nf_swapped toggled so that it tells
  // which one is st(0).
  void x87_operands_to_stack();
  // The operands on the x87 stack except one single or double in memory,
  // returned (nullptr when both are on the stack).
  tnode* x87_operands_with_memory_operand();
  // The condition true when the floating-point comparison holds
  // (2014031402, 2014031403).
  TResFlags float_result_flags();
};

// Installs tx86addnode in the add-node class variable (after ncgadd's).
void register_nx86add_classes();

}  // namespace qxc
