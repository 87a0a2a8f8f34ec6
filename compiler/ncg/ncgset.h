// The code generation of set elements, of the `in` test (jumps for a
// constant set of few runs, else a bit test) and of the case statement.
//
// The code-generating classes of set elements, `in` and the case statement,
// installed by `ncgset_initialisation` (after `ncgcal`); `in` against a
// constant set of few runs of members (3 beside a small-set bit test, else 5,
// or 8 under `cs_opt_size`; `tcginnode.analyse_set_ranges`) as comparisons
// and jumps without set data, all 256 values of a byte one jump; otherwise a
// bit test, the element reduced by the set's base; a set held in the
// instruction tests only elements 0 to 31 (compared unsigned, so a negative
// element is outside), a set in memory guards elements its range may not
// hold; the case statement: the selector once into a register, then a
// subtracting test sequence (without `-O1`, or few labels), the comparison
// sequence (a signed selector with a negative lowest label), a jump table
// where the back end has one and the labels lie close, or a balanced search
// tree from 64 labels on; a 64-bit selector of the i386 build, a register
// pair, always by the comparison sequence, half by half
// (`compare_selector_pair_and_branch`); blocks, else block and end label laid
// out after the tests.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "codegen/cgbase.h"
#include "driver/constint.h"
#include "nodes/nset.h"

namespace qxc {

class TAsmLabel;
class tdef;

class tcgsetelementnode : public tsetelementnode {
  QXC_NODE_CLASS(tcgsetelementnode, tsetelementnode)
  tcgsetelementnode(tnode* left, tnode* right) : tsetelementnode(left, right) {}
  explicit tcgsetelementnode(tnode_empty_tag e) : tsetelementnode(e) {}
  void generate_code() override;
};

// One run of members of a constant set: a single element (`stop`) or the
// range `start`..`stop`.
struct tsetpart {
  bool range = false;
  std::uint8_t start = 0;
  std::uint8_t stop = 0;
};
inline constexpr std::int32_t max_set_parts = 8;
using tsetparts = std::array<tsetpart, max_set_parts>;

class tcginnode : public tinnode {
  QXC_NODE_CLASS(tcginnode, tinnode)
  tcginnode(tnode* element, tnode* set) : tinnode(element, set) {}
  explicit tcginnode(tnode_empty_tag e) : tinnode(e) {}
  tnode* first_pass() override;
  void generate_code() override;

  // The bit test of a set of at most 32 elements, the element of `elementdef`.
  virtual void generate_in_small_set(tdef* elementdef, std::int64_t setbase);
  // Whether the set is a constant whose members fit in few enough runs to be
  // tested by comparisons; `small` tells whether a small-set bit test is the
  // alternative (which lowers the limit of runs).
  virtual bool use_jump_tests(tsetparts& ranges, std::int32_t& count, bool& small);
  // The runs of members of the 32-byte member map; false when there are more
  // than the limit (3 when small, else 8 under cs_opt_size, else 5).
  static bool analyse_set_ranges(const std::uint8_t* set, tsetparts& ranges, std::int32_t& count, bool small);
};

class tcgcasenode : public tcasenode {
  QXC_NODE_CLASS(tcgcasenode, tcasenode)
  explicit tcgcasenode(tnode* selector) : tcasenode(selector) {}
  explicit tcgcasenode(tnode_empty_tag e) : tcasenode(e) {}
  void generate_code() override;

  // The bounds between the strategies: the longest label list tested one by
  // one, and the largest spread of a jump table.
  virtual void set_case_costs(std::int32_t& max_linear_list, std::int64_t& max_spread);
  virtual bool jump_tables_supported();
  virtual void emit_jump_table_case(pcaselabel root, std::int64_t lowest, std::int64_t highest);
  // Subtracts as it goes; falls back to the comparisons for a signed
  // selector with a negative lowest label.
  virtual void emit_test_sequence(pcaselabel root);
  virtual void emit_label_test_sequence(pcaselabel root);
  // A branch on the comparison of the 64-bit selector held in a register
  // pair (32-bit targets) with `value`: the high halves decide unless they
  // are equal, then the low halves unsigned.
  void compare_selector_pair_and_branch(TOpCmp cmp, std::int64_t value, TAsmLabel* label);
  virtual void emit_label_tree_branches(pcaselabel node, const Tconstexprint& parent_bound);
  virtual void emit_search_tree_case(pcaselabel root);

  // Internal error 200411301 when the block is missing.
  TAsmLabel* label_of_case_block(std::int32_t index);

  bool with_sign = false;
  tdef* operand_def = nullptr;
  TOpCmp greater_condition = OC_A;
  TOpCmp less_condition = OC_B;
  TOpCmp less_equal_condition = OC_BE;
  TRegister selector_register = 0;
  // The high half of a 64-bit selector on a 32-bit target, else 0.
  TRegister selector_register_high = 0;
  TAsmLabel* end_label = nullptr;
  TAsmLabel* else_label = nullptr;
  bool jump_table_without_range = false;
  Tconstexprint lowest_label;
};

// The labels of the tree in ascending order.
std::vector<pcaselabel> case_labels_in_order(pcaselabel root);

// Installs the classes in the node class variables.
void ncgset_initialisation();

}  // namespace qxc
