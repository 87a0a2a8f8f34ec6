// The i386 case statement: how many labels are tested one by one before a
// jump table, by the processor the code is tuned for.
//
// `tx86innode` (in place of the generic in-node): the answer in the flags; a
// constant set of few runs (`tx86innode::analyse_set_constant`: 3 runs beside
// a small-set bit test, 8 under size optimisation, else 5; 2002072301 for the
// empty set) as compares and jumps to one label (`stc` for a whole byte, a
// range by one subtraction and an unsigned compare, `stc` after each single
// compare and `clc` at the end where ranges make the carry the answer, else
// the zero flag), else a bit test (`test` of a mask for a constant element,
// `bt` of the bit number in a register against the set in a register or
// memory, a constant set of too many runs loaded into a register, an unsigned
// guard against the set's highest element where the element's type reaches
// beyond the set); `tx86casenode`: jump tables of 32-bit entries (absolute,
// or GOT-relative under PIC outside Darwin with the GOT register added before
// the jump; in the routine's data, Darwin's in the constants), test sequences
// that subtract as they go (an x86 `sub` where an unsigned jump reads the
// borrow), search-tree branches that reuse the flags of the lower compare;
// `ti386casenode.set_case_costs` (3, 6, 14 or 9 more labels tested one by one
// by the tuned-for processor); installed by `nx86set_initialisation` and
// `n386set_initialisation`.
#pragma once

#include <cstdint>

#include "cpu/x86/nx86set.h"

namespace qxc {

class ti386casenode : public tx86casenode {
  QXC_NODE_CLASS(ti386casenode, tx86casenode)
  explicit ti386casenode(tnode* selector) : tx86casenode(selector) {}
  explicit ti386casenode(tnode_empty_tag e) : tx86casenode(e) {}

  // 3 more for the 80386, 6 for the Pentium, 14 for the Pentium 4, 9 for
  // the others; the spread of a jump table is left as it is.
  void set_case_costs(std::int32_t& max_linear_list, std::int64_t& max_spread) override;
};

// Installs the class in the case-node class variable (after nx86set's).
void n386set_initialisation();

}  // namespace qxc
