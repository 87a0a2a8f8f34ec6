// The PowerPC case statement: jump tables of 32-bit distances from the
// table, and for 32-bit signed selectors a test chain on the record-form
// additions that leave the comparison with 0 in CR0.
//
// `tppccallnode` (the code address of indirect calls in r12, `pi_needs_got`
// for every routine that calls under ELFv2, no system calls), `tgppccasenode`
// (linear tests up to 10 labels, jump tables of 32-bit distances following
// `bctr` in the code, the record-form subtraction chain for 32-bit signed
// selectors), `tgppcinlinenode` (Abs and Sqr inline; Sqrt, Round and Trunc
// inline on a PPC970 or later, the integers of `fctid`/`fctidz` read back
// from a temporary; Prefetch as `dcbt`).
#pragma once

#include "ncg/ncgset.h"

namespace qxc::powerpc64 {

class tgppccasenode : public tcgcasenode {
  QXC_NODE_CLASS(tgppccasenode, tcgcasenode)

 public:
  explicit tgppccasenode(tnode* selector) : tcgcasenode(selector) {}
  explicit tgppccasenode(tnode_empty_tag e) : tcgcasenode(e) {}

  void set_case_costs(std::int32_t& max_linear_list, std::int64_t& max_spread) override;
  bool jump_tables_supported() override;
  void emit_jump_table_case(pcaselabel root, std::int64_t lowest, std::int64_t highest) override;
  void emit_test_sequence(pcaselabel root) override;

 private:
  // selector := selector - n, CR0 set from the result.
  void subtract_recording(std::int64_t n);
};

// Installs tgppccasenode in the case-node class variable (after ncgset's).
void nppcset_initialisation();

}  // namespace qxc::powerpc64

namespace qxc {
using powerpc64::nppcset_initialisation;
}  // namespace qxc
