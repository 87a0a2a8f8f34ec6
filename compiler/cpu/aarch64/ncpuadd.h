// The AArch64 code generator of the binary operator nodes: comparisons into
// the flags, floating-point arithmetic and the widening 32-bit multiplication.
//
// `taarch64addnode`, installed by `ncpuadd_initialisation` after `ncgadd`:
// integer, boolean and 64-bit comparisons into `LOC_FLAGS` (`cmp` register or
// immediate, a negative constant as `cmn` of its magnitude except the most
// negative 32- or 64-bit value, compared from a register; the flags by node
// type, signedness and `nf_swapped`), small-set equality and subset tests
// (AND then compare, `F_EQ`), floating-point arithmetic and `fcmpe`
// comparisons in vector registers (operands swapped back to source order;
// unordered operands make every comparison but `<>` false), a 32 x 32 ->
// 64-bit product as one `smull`/`umull`; 64-bit operations as ordinal ones.
#pragma once

#include "cpu/aarch64/cpubase.h"
#include "ncg/ncgadd.h"

namespace qxc {

class taarch64addnode : public tcgaddnode {
  QXC_NODE_CLASS(taarch64addnode, tcgaddnode)

 public:
  taarch64addnode(tnodetype nodetype, tnode* left, tnode* right) : tcgaddnode(nodetype, left, right) {}
  explicit taarch64addnode(tnode_empty_tag e) : tcgaddnode(e) {}

  bool int64_multiply_by_helper() override;
  void generate_float_op() override;
  void generate_int64_op() override;
  void generate_ordinal_op() override;
  void generate_float_compare() override;
  void generate_boolean_compare() override;
  void generate_set_compare() override;
  void generate_int64_compare() override;
  void generate_ordinal_compare() override;

  // The condition that holds after comparing left with right, by node type
  // and `nf_swapped`.
  TResFlags result_flags_for_integer_compare(bool unsigned_compare) const;
  TResFlags result_flags_for_float_compare() const;

 private:
  // Both operands into vector registers, swapped back to source order.
  void load_float_operands();
};

// Installs the class in the add-node class variable.
void ncpuadd_initialisation();

}  // namespace qxc
