// The i386 classes of div and mod, the shifts, negation and not: 64-bit
// shifts on register pairs, always inline, and a short signed division by
// a power of two for the 80386 or for size.
//
// The i386 classes, installed by `n386mat_initialisation` after `ncgmat`:
// `ti386moddivnode` (a signed div by a positive power of two as `test`, a
// jump over `inc` or the add of 2^p - 1, `sar` when optimising for the 80386
// or for size; 64-bit quotients are the first pass's helper calls, 200109052
// here), `ti386shlshrnode` (64-bit shifts always inline: constant counts by
// `shld`/`shrd` or a move across the halves, a register variable whose halves
// only change places left in place; counts in ecx tested for bit 5; `shr`
// logical also for signed values), `ti386unaryminusnode`, `ti386notnode`.
#pragma once

#include "cpu/x86/nx86mat.h"

namespace qxc {

class ti386moddivnode : public tx86moddivnode {
  QXC_NODE_CLASS(ti386moddivnode, tx86moddivnode)

 public:
  ti386moddivnode(tnodetype nodetype, tnode* left, tnode* right) : tx86moddivnode(nodetype, left, right) {}
  explicit ti386moddivnode(tnode_empty_tag e) : tx86moddivnode(e) {}

  // A 64-bit quotient never gets here (200109052): the first pass calls
  // the run-time helpers for it.
  void generate_code() override;
};

class ti386shlshrnode : public tx86shlshrnode {
  QXC_NODE_CLASS(ti386shlshrnode, tx86shlshrnode)

 public:
  ti386shlshrnode(tnodetype nodetype, tnode* left, tnode* right) : tx86shlshrnode(nodetype, left, right) {}
  explicit ti386shlshrnode(tnode_empty_tag e) : tx86shlshrnode(e) {}

  // Nil: a 64-bit shift is generated inline.
  tnode* first_pass_64bit_helper_call() override;
  // shld/shrd, or a move across the halves for counts of 32 and more; a
  // count in a register is tested for bit 5.  shr is logical also for
  // signed values.
  void generate_int64_shift() override;
};

class ti386unaryminusnode : public tx86unaryminusnode {
  QXC_NODE_CLASS(ti386unaryminusnode, tx86unaryminusnode)

 public:
  using tx86unaryminusnode::tx86unaryminusnode;
};

class ti386notnode : public tx86notnode {
  QXC_NODE_CLASS(ti386notnode, tx86notnode)

 public:
  using tx86notnode::tx86notnode;
};

// Installs the four classes in the node class variables (after ncgmat's).
void n386mat_initialisation();

}  // namespace qxc
