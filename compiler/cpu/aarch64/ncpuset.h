// The AArch64 case statement: jump tables of 32-bit distances and the
// longer linear test lists this processor affords.
//
// `taarch64casenode`, installed by `ncpuset_initialisation` (last of the node
// units): up to 10 labels tested one by one; jump tables of 32-bit distances
// from the table label (`ldrsw`, `add`, `br`), the selector widened to 64
// bits before the lowest label is subtracted and the range checked unsigned
// (none when the labels cover the selector's type), the holes pointing to the
// else block; the table in the routine's local data, a read-only section
// named after the routine (a code section between data-region directives on
// the Darwin family).
#pragma once

#include "ncg/ncgset.h"

namespace qxc {

class taarch64casenode : public tcgcasenode {
  QXC_NODE_CLASS(taarch64casenode, tcgcasenode)
  explicit taarch64casenode(tnode* selector) : tcgcasenode(selector) {}
  explicit taarch64casenode(tnode_empty_tag e) : tcgcasenode(e) {}

  void set_case_costs(std::int32_t& max_linear_list, std::int64_t& max_spread) override;
  bool jump_tables_supported() override;
  // The selector is widened to 64 bits before the lowest label is
  // subtracted, so that the index and the range check see the whole
  // distance whatever the selector's size.
  void emit_jump_table_case(pcaselabel root, std::int64_t lowest, std::int64_t highest) override;
};

// Installs the class in the case-node class variable.
void ncpuset_initialisation();

}  // namespace qxc
