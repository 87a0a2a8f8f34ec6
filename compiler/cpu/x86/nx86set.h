// The x86 set membership test and case statement: `in` as compares and
// jumps for a constant set of few runs, else as a bit test, its answer in
// the flags; the case statement's jump tables, test sequences and search
// tree branches in x86 form.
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

#include "ncg/ncgset.h"
#include "nodes/nset.h"

namespace qxc {

class tx86innode : public tinnode {
  QXC_NODE_CLASS(tx86innode, tinnode)
  tx86innode(tnode* element, tnode* set) : tinnode(element, set) {}
  explicit tx86innode(tnode_empty_tag e) : tinnode(e) {}

  // The answer is always a flags condition; the set's operand before the
  // element's.
  tnode* first_pass() override;
  void generate_code() override;

  // The runs of members of a constant set for the compare-and-jump form;
  // false when they are more than the limit (3 with `small_form`, else 8
  // when optimising for size, else 5).  Internal error 2002072301 for the
  // empty set.
  static bool analyse_set_constant(const std::uint8_t* set, bool small_form, tsetparts& parts,
                                   std::int32_t& part_count, bool& has_ranges);
};

class tx86casenode : public tcgcasenode {
  QXC_NODE_CLASS(tx86casenode, tcgcasenode)
  explicit tx86casenode(tnode* selector) : tcgcasenode(selector) {}
  explicit tx86casenode(tnode_empty_tag e) : tcgcasenode(e) {}

  bool jump_tables_supported() override;
  // A table of 32-bit entries indexed by the selector; under position-
  // independent code outside Darwin the entries are offsets from the global
  // offset table, added to its register before the jump.
  void emit_jump_table_case(pcaselabel root, std::int64_t lowest, std::int64_t highest) override;
  // Subtracts from the selector as it goes and branches on the flags of
  // each subtraction.
  void emit_test_sequence(pcaselabel root) override;
  // Reuses the flags of the lower bound's compare for the upper one where
  // it can, and leaves out the bound the parent's compare already settled.
  void emit_label_tree_branches(pcaselabel node, const Tconstexprint& parent_bound) override;
};

// Installs the classes in the in-node and case-node class variables.
void nx86set_initialisation();

}  // namespace qxc
