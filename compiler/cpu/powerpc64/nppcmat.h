// The PowerPC code generation of div and mod (the zero test in CR7, the
// record and o-forms under overflow checking, remainders of constants
// without a division), shl and shr, unary minus and not.
//
// `tppcmoddivnode` (`divd`/`divdu`, the record and o-forms under overflow
// checks, the zero test `cmpdi cr7` and "KZR_DIVBYZERO", constant divisors
// through the generator's operations at optimisation level 1, signed
// remainders of powers of two without division), `tppcshlshrnode` (constant
// counts masked to the width), `tppcunaryminusnode` (`neg`/`nego.`, `fneg`),
// `tppcnotnode` (a Boolean as `cmpdi` against 0).
#pragma once

#include "ncg/ncgmat.h"

namespace qxc::powerpc64 {

class tppcmoddivnode : public tmoddivnode {
  QXC_NODE_CLASS(tppcmoddivnode, tmoddivnode)

 public:
  tppcmoddivnode(tnodetype nodetype, tnode* left, tnode* right) : tmoddivnode(nodetype, left, right) {}
  explicit tppcmoddivnode(tnode_empty_tag e) : tmoddivnode(e) {}

  tnode* first_pass() override;
  void generate_code() override;

  // result := numerator mod d.
  void emit_mod_by_constant(aint d, TRegister numerator, TRegister result);
};

class tppcshlshrnode : public tshlshrnode {
  QXC_NODE_CLASS(tppcshlshrnode, tshlshrnode)

 public:
  tppcshlshrnode(tnodetype nodetype, tnode* left, tnode* right) : tshlshrnode(nodetype, left, right) {}
  explicit tppcshlshrnode(tnode_empty_tag e) : tshlshrnode(e) {}

  void generate_code() override;
};

class tppcunaryminusnode : public tunaryminusnode {
  QXC_NODE_CLASS(tppcunaryminusnode, tunaryminusnode)

 public:
  explicit tppcunaryminusnode(tnode* operand) : tunaryminusnode(operand) {}
  explicit tppcunaryminusnode(tnode_empty_tag e) : tunaryminusnode(e) {}

  void generate_code() override;
};

class tppcnotnode : public tcgnotnode {
  QXC_NODE_CLASS(tppcnotnode, tcgnotnode)

 public:
  explicit tppcnotnode(tnode* operand) : tcgnotnode(operand) {}
  explicit tppcnotnode(tnode_empty_tag e) : tcgnotnode(e) {}

  void generate_boolean_not() override;
  void generate_integer_not() override;
};

// Installs the four classes in the node class variables (after ncgmat's).
void nppcmat_initialisation();

}  // namespace qxc::powerpc64

namespace qxc {
using powerpc64::nppcmat_initialisation;
}  // namespace qxc
