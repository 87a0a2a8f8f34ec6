// The code generation of the binary operator nodes: operand evaluation,
// boolean, small-set, 64-bit and ordinal operations with their overflow checks.
//
// `tcgaddnode`, the code-generating class of the binary operator nodes,
// installed by `ncgadd_initialisation` (after `ncgcal`): dispatch by the left
// operand's type and operation versus comparison; `generate_operands`
// (operands ordered, a constant left operand swapped to the right, jumps and
// flags forced into registers), `load_operands_into_registers` (a constant
// stays only on the right); booleans full (xor, `cs_full_boolean_eval`
// without `nf_short_bool`: register operations) or short-circuit (a jump
// location, the right side branched on under `fc_inflowcontrol`); small sets
// (union, intersection, symmetric difference, difference as AND with the
// complement, computed at compile time for a constant subtrahend; one element
// added as a shifted bit, little- or big-endian); 64-bit and ordinal
// operations through the checked operations with the overflow check for +, -
// and * unless pointer arithmetic or compiler-made, a product signed only for
// two signed operands; floating-point, vector and comparison slots left to
// the back end (run-time error 211); in the i386 build a 64-bit result is a
// register pair, 64-bit operations (and fully evaluated 64-bit Booleans) go
// through the pair generator (`current_cg64`), and the slot `generate_mmx_op`
// (abstract) serves MMX-able arrays.
#pragma once

#include "codegen/cgbase.h"
#include "nodes/nadd.h"

namespace qxc {

// The processor-independent part; a back end supplies the comparisons and
// the floating-point and vector operations.
class tcgaddnode : public taddnode {
  QXC_NODE_CLASS(tcgaddnode, taddnode)

 public:
  tcgaddnode(tnodetype nodetype, tnode* left, tnode* right) : taddnode(nodetype, left, right) {}
  explicit tcgaddnode(tnode_empty_tag e) : taddnode(e) {}

  void generate_code() override;

  virtual void generate_operands();
  // Forces the operands into registers; a constant (or constant register)
  // may stay where `allow_constant` permits, and two constants are swapped
  // so that the constant is the right operand (only with `allow_swap`).
  virtual void load_operands_into_registers(bool allow_swap, bool allow_constant);
  virtual void generate_string_op();
  virtual void generate_float_op();
  virtual void generate_boolean_op();
  virtual void generate_set_op();
  virtual void generate_set_element_add();
#if defined(QXC_CPU_I386)
  // Operators on arrays that fit an MMX register.
  virtual void generate_mmx_op();
#endif
  virtual void generate_vector_op();
  virtual void generate_int64_op();
  virtual void generate_ordinal_op();
  virtual void generate_float_compare();
  virtual void generate_boolean_compare();
  virtual void generate_set_compare();
  virtual void generate_int64_compare();
  virtual void generate_ordinal_compare();

  // A new integer register of the result type as the node's location.
  void set_register_result_location();
  static TOpCmp comparison_condition(tnodetype nodetype, bool unsigned_compare);

  void dispatch_set_operation();
  void dispatch_boolean_operation();
  void dispatch_int64_operation();
  void dispatch_float_operation();
  void dispatch_ordinal_operation();

 private:
  // The checked operation of the integer families, into the result register.
  void emit_integer_operation(topcg op, bool check);
};

// Installs the class in the add-node class variable.
void ncgadd_initialisation();

}  // namespace qxc
