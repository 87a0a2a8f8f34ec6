// The i386 binary operator node: 64-bit operators and comparisons on
// register pairs and the multiplications whose double-width product or
// carry is wanted.
//
// `ti386addnode` (installed by `register_n386add_classes` after `nx86add`):
// 64-bit operators on register pairs (add/adc, sub/sbb, the reversed
// subtraction through one register, the overflow check on the high halves),
// 64-bit comparisons as two 32-bit ones into a jump location (the high halves
// with the operands' signedness, the low halves unsigned, and no low
// comparison for >= or < against a constant whose low half is 0), the 64-bit
// product from three 32-bit products (a constant's zero halves skipped; by
// the constant 0 the constant result, the other operand still evaluated), 32
// x 32-bit products into edx:eax by one-operand mul or imul where the 64-bit
// result or the carry check is wanted; `int64_multiply_by_helper` false, so
// that the first pass keeps narrowed 64-bit products inline, and 64-bit
// products left to the run-time routines under overflow checking or size
// optimisation.
#pragma once

#include "cpu/x86/nx86add.h"

namespace qxc {

struct tregister64;

class ti386addnode : public tx86addnode {
  QXC_NODE_CLASS(ti386addnode, tx86addnode)

 public:
  using tx86addnode::tx86addnode;

  // A character appended to a short string is appended in line (from -O1).
  tnode* first_pass() override;

  // 64-bit multiplications stay inline unless overflow is checked or the
  // code is optimised for size.
  bool int64_multiply_by_helper() override;
  bool int64_multiply_helper_wanted() override;
  void generate_int64_op() override;
  // A widening or carry-checked multiplication through mul or imul into
  // edx:eax; everything else as on every x86.
  void generate_ordinal_op() override;
  // Two 32-bit comparisons with jumps: the high halves with the operands'
  // signedness, the low halves unsigned.
  void generate_int64_compare() override;

  // 32 x 32 bits into edx:eax by the one-operand mul (`unsigned_`) or imul,
  // with the carry check of a 32-bit result when overflow is checked.
  void emit_multiply(bool unsigned_);
  // 64 x 64 -> 64 bits from three 32-bit products.
  void emit_int64_multiply();
  // The product in edx:eax moved into new registers as the node's location.
  void set_multiply_result_location();

 private:
  // The jumps after the comparison of the high halves and of the low halves
  // (`shortcut` is the label a comparison of the low halves cannot change,
  // or nullptr).
  void jump_after_high_compare(bool unsigned_, TAsmLabel* shortcut);
  void jump_after_low_compare();
};

// Installs ti386addnode in the add-node class variable (after nx86add).
void register_n386add_classes();

}  // namespace qxc
