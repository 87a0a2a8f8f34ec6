// The integer operators that are not additive: div and mod, the shifts,
// unary minus and plus, and not.
//
// `tmoddivnode`, `tshlshrnode`, `tunaryminusnode`, `tunaryplusnode`,
// `tnotnode` with their class variables: type checks, constant folding,
// powers of two as shifts and masks, the i386 helper calls of 64-bit division
// and shifts, the ISO `mod`; a constant zero divisor that a later pass puts
// in (an inlined argument, a propagated constant) held in a temp, so that the
// division keeps its run-time check.
#pragma once

#include "nodes/node.h"

namespace qxc {

// `divn` and `modn`: `left` the dividend, `right` the divisor.  Flags read:
// `nf_isomod` (a mod written in ISO mode), `nf_is_currency`.
class tmoddivnode : public tbinopnode {
  QXC_NODE_CLASS(tmoddivnode, tbinopnode)

 public:
  tmoddivnode(tnodetype nodetype, tnode* left, tnode* right);
  explicit tmoddivnode(tnode_empty_tag e);

  tnode* first_pass() override;
  tnode* check_types() override;
  tnode* try_simplify(bool forinline) override;

  // Whether the operation goes to a run-time helper (the i386 build's
  // operations wider than the native integer).
  virtual bool use_helper_call();
  virtual tnode* first_pass_helper_call();
  // Division by a power of two as shifts and masks; nil when it does not apply.
  virtual tnode* first_pass_by_constant();
  // Left to the processor classes; nil here.
  virtual tnode* first_pass_inline();

 private:
  tnode* iso_mod_block();
  tnode* divisor_in_temp_block();
  tnode* signed_division_by_power_of_two(std::int32_t k);
  tnode* checked_wide_quotient();
};

// `shln` and `shrn`: `left` the value, `right` the count.
class tshlshrnode : public tbinopnode {
  QXC_NODE_CLASS(tshlshrnode, tbinopnode)

 public:
  tshlshrnode(tnodetype nodetype, tnode* left, tnode* right);
  explicit tshlshrnode(tnode_empty_tag e);

  tnode* first_pass() override;
  tnode* check_types() override;
  tnode* try_simplify(bool forinline) override;

#if defined(QXC_CPU_I386)
  // The helper call of a shift wider than the native integer.
  virtual tnode* first_pass_64bit_helper_call();
#endif
};

class tunaryminusnode : public tunarynode {
  QXC_NODE_CLASS(tunaryminusnode, tunarynode)

 public:
  // The virtual constructor `create_negate`.
  explicit tunaryminusnode(tnode* operand);
  explicit tunaryminusnode(tnode_empty_tag e);

  tnode* first_pass() override;
  tnode* check_types() override;
  tnode* try_simplify(bool forinline) override;
};

// Never survives the type check: it is replaced by its operand.
class tunaryplusnode : public tunarynode {
  QXC_NODE_CLASS(tunaryplusnode, tunarynode)

 public:
  // The virtual constructor `create_unary_plus`.
  explicit tunaryplusnode(tnode* operand);
  explicit tunaryplusnode(tnode_empty_tag e);

  tnode* first_pass() override;
  tnode* check_types() override;
};

class tnotnode : public tunarynode {
  QXC_NODE_CLASS(tnotnode, tunarynode)

 public:
  // The virtual constructor `create_not`.
  explicit tnotnode(tnode* operand);
  explicit tnotnode(tnode_empty_tag e);

  tnode* first_pass() override;
  tnode* check_types() override;
  tnode* try_simplify(bool forinline) override;
};

struct tmoddivnode_class : tbinopnode_class {};
struct tshlshrnode_class : tbinopnode_class {};
struct tunaryminusnode_class : tnode_class {
  tunaryminusnode* (*create_negate)(tnode* operand);
};
struct tunaryplusnode_class : tnode_class {
  tunaryplusnode* (*create_unary_plus)(tnode* operand);
};
struct tnotnode_class : tnode_class {
  tnotnode* (*create_not)(tnode* operand);
};

extern const tmoddivnode_class* moddivnode_class;
extern const tshlshrnode_class* shlshrnode_class;
extern const tunaryminusnode_class* unaryminusnode_class;
extern const tunaryplusnode_class* unaryplusnode_class;
extern const tnotnode_class* notnode_class;

}  // namespace qxc
