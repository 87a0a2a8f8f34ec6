// The PowerPC code generator of the binary operator nodes: ordinal
// arithmetic with the o-form and carry overflow checks, comparisons into a
// condition-register field (the signedness of an equality test chosen by
// the immediate that fits), Boolean, floating-point and small-set
// operators.
//
// `tgenppcaddnode` and `tppcaddnode`: ordinal operators at the result's size
// (o-forms and `mulldo` for signed overflow checks, the carry compares and
// `mulhdu.` for unsigned ones), comparisons into CR0
// (`cmpd`/`cmpw`/`cmpld`/`cmplw` and their immediate forms; an equality test
// whose constant fits no immediate of its signedness takes the other one; 8-
// and 16-bit operands widened to 32 bits, a variable's register into a copy),
// Boolean operators under full evaluation, floating-point operators and
// comparisons into CR1 (`fcmpo`, `fcmpu` for the clang assemblers; the
// ordering as one CR1 bit, or-ed with the equal bit by `cror`, so that its
// negation holds for a NaN), small sets (the big-endian element bits, `andc`
// subset tests).
#pragma once

#include "cpu/powerpc64/cpubase.h"
#include "ncg/ncgadd.h"

namespace qxc::powerpc64 {

// The parts every PowerPC variant shares.
class tgenppcaddnode : public tcgaddnode {
  QXC_NODE_CLASS(tgenppcaddnode, tcgaddnode)

 public:
  tgenppcaddnode(tnodetype nodetype, tnode* left, tnode* right) : tcgaddnode(nodetype, left, right) {}
  explicit tgenppcaddnode(tnode_empty_tag e) : tcgaddnode(e) {}

  void generate_float_op() override;
  void generate_boolean_op() override;
  void generate_set_op() override;
  // Compares left with right into CR0; the variant brings it.
  virtual void emit_ordinal_compare(bool unsigned_compare);

  // Each operand into a register unless it is one; constants too when
  // asked.  A non-comparison gets a new result register.
  void load_operands(bool comparison, bool load_constants);
  // The field and outcome of the node's comparison: CR1 for floats, CR0
  // otherwise, mirrored when the operands were exchanged.
  TResFlags result_flags() const;
};

class tppcaddnode : public tgenppcaddnode {
  QXC_NODE_CLASS(tppcaddnode, tgenppcaddnode)

 public:
  tppcaddnode(tnodetype nodetype, tnode* left, tnode* right) : tgenppcaddnode(nodetype, left, right) {}
  explicit tppcaddnode(tnode_empty_tag e) : tgenppcaddnode(e) {}

  void generate_code() override;
  void emit_ordinal_compare(bool unsigned_compare) override;

 private:
  void generate_ordinal_code();
};

// Installs tppcaddnode in the add-node class variable.
void nppcadd_initialisation();

}  // namespace qxc::powerpc64

namespace qxc {
using powerpc64::nppcadd_initialisation;
}  // namespace qxc
