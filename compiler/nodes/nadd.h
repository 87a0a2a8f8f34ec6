// The binary-operator node of every operator that is not a division, modulo
// or shift (`taddnode`), with the float-type choice and range tests of its type check.
//
// The binary-operator node `taddnode` (`addnode_class`) of every operator but
// div, mod and the shifts, with `wider_float_type`,
// `constant_comparison_outcome` and `fit_constant_to_type`.  Split into
// `nadd.cpp` (class, stored form, copy), `nadd_check.cpp` (type check of
// numbers, booleans, characters, currency; result type and currency scaling),
// `nadd_check_refs.cpp` (sets, pointers, strings, references, routine values,
// dynamic arrays; `nadd_check_rules.h` is what the two halves share),
// `nadd_simplify.cpp` (folding) and `nadd_firstpass.cpp` (the first pass:
// locations and the lowerings of strings, large sets, dynamic arrays, 64-bit
// products, fused multiply-add and software floating point).
#pragma once

#include "nodes/node.h"

namespace qxc {

// `addn`, `subn`, `muln`, `slashn`, the comparisons, `orn`, `xorn`, `andn`,
// `symdifn`, `starstarn` and `addoptn`.  `left` and `right` are the operands.
class taddnode : public tbinopnode {
  QXC_NODE_CLASS(taddnode, tbinopnode)

 public:
  // The virtual constructor `create_binary_operator`.
  taddnode(tnodetype nodetype, tnode* left, tnode* right);
  explicit taddnode(tnode_empty_tag e);

  // An operator built by the compiler itself: made through `addnode_class`
  // and marked `nf_internal`, which relaxes several checks.
  static taddnode* create_internal_operator(tnodetype nodetype, tnode* left, tnode* right);

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  void build_deref_data() override;
  void resolve_deref_data() override;
  tnode* first_pass() override;
  tnode* check_types() override;
  tnode* try_simplify(bool forinline) override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;

  // The lowerings of the first pass; a back end overrides those it does
  // itself.  Nil: no replacement.
  virtual tnode* first_pass_string();
  virtual tnode* first_pass_set();
  virtual tnode* first_pass_dynarray_concat();
  virtual tnode* first_pass_int64_multiply();
  virtual tnode* first_pass_int64_or_pointer_op();
  virtual tnode* first_pass_int64_or_pointer_compare();
  // Whether a 64-bit product of two widened 32-bit values must not be done
  // as one widening multiply.
  virtual bool int64_multiply_by_helper();
  // Whether a general 64-bit product needs a run-time helper.
  virtual bool int64_multiply_helper_wanted();
  virtual bool fused_multiply_add_available();
  virtual tnode* first_pass_soft_float();

  // The floating-point (or currency) type a real-valued operation is
  // computed in; set by the type check for every operator.
  tdef* floatcalcdef = nullptr;
  tderef floatcalcdefref;
  // Whether an operand was a QWord before the type check widened the two:
  // a folded integer result then keeps that type (set by the type check
  // for the folding that ends it).
  bool qword_operand = false;
  // Whether both operands are constants whose types their values chose
  // (real literals, integer constants): the operation is folded in the best
  // real type and the result typed by its value, as a literal would be (set
  // by the type check for the folding that ends it).
  bool literal_operands = false;
};

struct taddnode_class : tbinopnode_class {};

extern const taddnode_class* addnode_class;

// Of two types, at least one a float, the one to compute in; internal error
// 200508061 when neither is a float.
tdef* wider_float_type(tdef* a, tdef* b);

// True when the comparison of an integer constant with an operand of the
// same ordinal family has a fixed outcome given the operand's range;
// `always_true` tells which.
bool constant_comparison_outcome(const taddnode* node, bool& always_true);

// When the ordinal constant in `node` lies in the range of `type`, wraps it
// in an implicit conversion to `type` and answers true; else changes nothing.
bool fit_constant_to_type(tnode*& node, tdef* type);

}  // namespace qxc
