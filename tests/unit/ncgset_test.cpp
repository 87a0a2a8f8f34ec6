// The case statement's strategies and the in test's analysis of constant
// sets on the test machine: every selector value in and around the labels
// reaches its block, and the strategy follows the labels and switches.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/procinfo.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "hlcg_fixture.h"
#include "ncg/ncgbas.h"
#include "ncg/ncgset.h"
#include "ncg/ncgutil.h"
#include "ncg/pass_2.h"
#include "symbols/symdef.h"
#include "testcpu.h"

namespace qxc {
namespace {

using testing_cpu::list_text;
using testing_cpu::ttestcgsession;
using testing_hlcg::ordinal_value;

// The selector: a register of the selector's type holding its value.
class ncgset_selector_node : public tcgnothingnode {
  QXC_NODE_CLASS(ncgset_selector_node, tcgnothingnode)
  ncgset_selector_node(TRegister r, tdef* def) : selector(r) { resultdef = def; }
  explicit ncgset_selector_node(tnode_empty_tag e) : tcgnothingnode(e) {}
  // Emits no instruction: run_case has already loaded the value, so only the location is
  // described, with its size taken from the selector's type.
  void generate_code() override {
    clear_location(location, LOC_REGISTER, tcgsize_of_type(resultdef));
    location.register_ = selector;
  }
  TRegister selector = 0;
};

// A block: writes its number into the result register.
class ncgset_block_node : public tcgnothingnode {
  QXC_NODE_CLASS(ncgset_block_node, tcgnothingnode)
  ncgset_block_node(TRegister r, std::int64_t number) : result(r), number(number) {}
  explicit ncgset_block_node(tnode_empty_tag e) : tcgnothingnode(e) {}
  void generate_code() override {
    tcgnothingnode::generate_code();
    // Written as 64 bits whatever the selector's type, because run_case reads the whole register
    // back and the else block's -1 must stay negative.
    current_cg->load_constant_to_register(current_asmdata->current_list, OS_64, number, result);
  }
  TRegister result = 0;
  std::int64_t number = 0;
};

// The value none means that no emitter of the probe was entered.
enum class ncgset_strategy { none, test_sequence, comparisons, jump_table, search_tree };

// Records the strategy chosen; with `tables` a back end with jump tables
// whose table is a comparison sequence, so that the code still runs.
class ncgset_probe_casenode : public tcgcasenode {
  QXC_NODE_CLASS(ncgset_probe_casenode, tcgcasenode)
  explicit ncgset_probe_casenode(tnode* selector) : tcgcasenode(selector) {}
  explicit ncgset_probe_casenode(tnode_empty_tag e) : tcgcasenode(e) {}
  // Only offers the table; the choice itself stays with the code in tcgcasenode.
  bool jump_tables_supported() override { return tables; }
  void emit_jump_table_case(pcaselabel root, std::int64_t, std::int64_t) override {
    chosen = ncgset_strategy::jump_table;
    // The qualified call goes past the override below, so the sequence standing in for the table
    // is not recorded as comparisons.
    tcgcasenode::emit_label_test_sequence(root);
  }
  void emit_test_sequence(pcaselabel root) override {
    // Recorded only when nothing is yet, so a strategy that falls back on a test sequence for part
    // of its labels keeps its own name.
    if (chosen == ncgset_strategy::none) chosen = ncgset_strategy::test_sequence;
    tcgcasenode::emit_test_sequence(root);
  }
  void emit_label_test_sequence(pcaselabel root) override {
    // A test sequence that hands over to the label comparisons ends up as comparisons, whereas a
    // jump table or search tree that uses them stays what it was.
    if (chosen == ncgset_strategy::none || chosen == ncgset_strategy::test_sequence)
      chosen = ncgset_strategy::comparisons;
    tcgcasenode::emit_label_test_sequence(root);
  }
  void emit_search_tree_case(pcaselabel root) override {
    chosen = ncgset_strategy::search_tree;
    tcgcasenode::emit_search_tree_case(root);
  }
  bool tables = false;
  ncgset_strategy chosen = ncgset_strategy::none;
};

// Both ends are inclusive; a single value has low equal to high.
struct ncgset_label {
  std::int64_t low;
  std::int64_t high;
};

// check_case drives the tests: for each selector value it has run_case build, generate and execute
// a fresh case statement, then compares the block reached with expected_block and the strategy
// with the one the test names.
class NcgSetTest : public testing_hlcg::HlCgFixture {
 protected:
  void SetUp() override {
    HlCgFixture::SetUp();
    // Taken before the initialisation calls below, which may install other node classes. TearDown
    // casts the entries back by position, so the order here and there must agree.
    saved_classes = {nothingnode_class, statementnode_class, blocknode_class};
    ncgbas_initialisation();
    ncgutil_initialisation();
    reset_pass_2_state();
    // run_case points the current list at the list of a local session, so TearDown has to put this
    // one back before the base class is torn down.
    own_list = current_asmdata->current_list;
    // Every test starts without optimisation, and those that need a switch include it themselves.
    current_settings.optimizer_switches = toptimizerswitches();
    current_settings.alignment.jump_align = 4;
  }
  void TearDown() override {
    nothingnode_class = static_cast<const tnothingnode_class*>(saved_classes[0]);
    statementnode_class = static_cast<const tstatementnode_class*>(saved_classes[1]);
    blocknode_class = static_cast<const tblocknode_class*>(saved_classes[2]);
    reset_pass_2_state();
    current_asmdata->current_list = own_list;
    HlCgFixture::TearDown();
  }

  // Generates a case over the labels (label i leads to block i + 1, the
  // else block writes -1) and runs it for the selector value; the block
  // reached, and the strategy chosen.
  std::pair<std::int64_t, ncgset_strategy> run_case(tdef* selectordef, const std::vector<ncgset_label>& labels,
                                                    std::int64_t value, bool tables) {
    // The selector value is a constant in the generated code, so each value needs its own session
    // and list.
    ttestcgsession session;
    current_asmdata->current_list = &session.list;
    // Created before generation, so that code can jump to it, and emitted after the case as the
    // common end of the program.
    current_asmdata->create_jump_label(current_procinfo->exit_label);
    const TRegister selector = session.cg->new_integer_register(&session.list, tcgsize_of_type(selectordef));
    const TRegister result = session.cg->new_integer_register(&session.list, OS_64);
    session.cg->load_constant_to_register(&session.list, tcgsize_of_type(selectordef), value, selector);
    // A value no block writes: blocks write 1 and up, the else block -1. Reading back -1000
    // therefore means that no block was reached.
    session.cg->load_constant_to_register(&session.list, OS_64, -1000, result);
    auto* node = new ncgset_probe_casenode(new ncgset_selector_node(selector, selectordef));
    node->tables = tables;
    for (std::size_t i = 0; i < labels.size(); ++i) {
      node->add_block(static_cast<std::int32_t>(i), new ncgset_block_node(result, static_cast<std::int64_t>(i) + 1));
      node->add_ordinal_label(static_cast<std::int32_t>(i), ordinal_value(labels[i].low), ordinal_value(labels[i].high));
    }
    node->set_else_block(new ncgset_block_node(result, -1));
    // The flag is global, so it is cleared to make the check below speak for this node alone.
    code_generation_failed = false;
    generate_node_code(node);
    EXPECT_FALSE(code_generation_failed);
    session.cg->emit_label(&session.list, current_procinfo->exit_label);
    // Copied out before the node is deleted.
    const ncgset_strategy chosen = node->chosen;
    delete node;
    testing_cpu::ttestmachine machine = machine_for(false);
    // A failed run prints the machine's reason and the generated code.
    EXPECT_TRUE(machine.run(session.list, 100000)) << machine.failure << "\n" << list_text(session.list);
    return {static_cast<std::int64_t>(machine.read_register(result)), chosen};
  }

  // The block each value should reach.
  static std::int64_t expected_block(const std::vector<ncgset_label>& labels, std::int64_t value) {
    // A plain linear search that shares nothing with the generated code. With the labels 0..3, 4,
    // 6..9 the value 8 matches the third and gives 3, while 5 matches none and gives -1.
    for (std::size_t i = 0; i < labels.size(); ++i)
      if (labels[i].low <= value && value <= labels[i].high) return static_cast<std::int64_t>(i) + 1;
    return -1;
  }

  // Every value from `from` to `to` reaches its block by the expected strategy.
  void check_case(const char* what, tdef* def, const std::vector<ncgset_label>& labels, std::int64_t from,
                  std::int64_t to, bool tables, ncgset_strategy strategy) {
    for (std::int64_t v = from; v <= to; ++v) {
      const auto [block, chosen] = run_case(def, labels, v, tables);
      // The assertion leaves only this helper, so the first wrong value ends the sweep for its
      // case but the calling test continues.
      ASSERT_EQ(block, expected_block(labels, v)) << what << ", selector " << v;
      ASSERT_EQ(static_cast<int>(chosen), static_cast<int>(strategy)) << what;
    }
  }

  // A selector held in one register: a 64-bit value needs a register pair
  // on a 32-bit target.
  tdef* native() const { return build_word_size == 8 ? static_cast<tdef*>(s64) : static_cast<tdef*>(s32); }

  std::vector<const void*> saved_classes;
  TAsmList* own_list = nullptr;
};

// Evenly spaced single labels: first 3, step 5 and count 70 give 3, 8, 13 up to 348.
std::vector<ncgset_label> ncgset_singles(std::int64_t first, std::int64_t step, int count) {
  std::vector<ncgset_label> labels;
  for (int i = 0; i < count; ++i) labels.push_back({first + i * step, first + i * step});
  return labels;
}

// Jump tables are offered in all three calls, yet the test sequence is expected: without
// optimisation their availability does not matter.
TEST_F(NcgSetTest, WithoutOptimisationEveryCaseIsATestSequence) {
  // Ranges next to each other and single values, the first range at the
  // type's lowest value (no subtraction) and above it.
  const std::vector<ncgset_label> from_zero = {{0, 3}, {4, 4}, {6, 9}, {10, 12}, {20, 20}};
  check_case("byte from 0", u8, from_zero, 0, 25, true, ncgset_strategy::test_sequence);
  // Sweeps the whole byte range; the last label ends at 255, the type's highest value, and 6 and
  // 12 to 199 must go to the else block.
  check_case("byte from 5", u8, {{5, 5}, {7, 8}, {9, 11}, {200, 255}}, 0, 255, true,
             ncgset_strategy::test_sequence);
  check_case("many labels", native(), ncgset_singles(3, 5, 70), 0, 360, true, ncgset_strategy::test_sequence);
}

TEST_F(NcgSetTest, ASignedSelectorWithNegativeLabelsUsesTheComparisons) {
  // -7..-5 and -4..-1 touch, so -5 must reach block 2 and -4 block 3, and 0 directly after them
  // block 4. The gaps, such as 1 and 2, belong to the else block.
  const std::vector<ncgset_label> labels = {{-20, -20}, {-7, -5}, {-4, -1}, {0, 0}, {3, 10}, {11, 11}};
  // Covers every value of the type, including both extremes.
  check_case("shortint", s8, labels, -128, 127, false, ncgset_strategy::comparisons);
  check_case("longint", s32, labels, -25, 15, false, ncgset_strategy::comparisons);
  // Non-negative labels of a signed selector subtract as they go; values
  // below the first label go to the else block.
  check_case("smallint above 0", s16, {{2, 4}, {6, 6}}, -3, 8, false, ncgset_strategy::test_sequence);
}

TEST_F(NcgSetTest, TheStrategyFollowsTheLabelsAndTheSwitches) {
  struct strategy_case {
    const char* what;
    bool size;
    std::vector<ncgset_label> labels;
    ncgset_strategy expected;
  };
  // Spread is the highest label minus the lowest. Three labels from 1 in steps of 5 end at 11, a
  // spread of 10, below 4 * 3 = 12, so a table is used; steps of 6 end at 13, and a spread of
  // exactly 12 is too much. Two labels get no table however close they are. For size, 1, 2, 3
  // spread by 2, within 3 * 3 = 9, but 1 to 200 by 199. The cases with 63 and 70 labels lie on
  // either side of the point where speed turns to the search tree.
  const strategy_case cases[] = {
      // Speed: more than two labels spread below 4 per label give a table.
      {"speed, three below 12", false, ncgset_singles(1, 5, 3), ncgset_strategy::jump_table},
      {"speed, three at 12", false, ncgset_singles(1, 6, 3), ncgset_strategy::test_sequence},
      {"speed, two labels", false, ncgset_singles(1, 1, 2), ncgset_strategy::test_sequence},
      {"speed, seventy spread", false, ncgset_singles(0, 37, 70), ncgset_strategy::search_tree},
      {"speed, sixty-three spread", false, ncgset_singles(0, 37, 63), ncgset_strategy::test_sequence},
      // Size: more than two labels spread at most 3 per label.
      {"size, 1 2 3", true, ncgset_singles(1, 1, 3), ncgset_strategy::jump_table},
      {"size, 1 100 200", true, {{1, 1}, {100, 100}, {200, 200}}, ncgset_strategy::test_sequence},
      {"size, seventy spread", true, ncgset_singles(0, 37, 70), ncgset_strategy::test_sequence},
  };
  for (const strategy_case& c : cases) {
    // Reset for each case, or the size switch of an earlier one would carry over.
    current_settings.optimizer_switches = toptimizerswitches();
    current_settings.optimizer_switches.include(cs_opt_level1);
    if (c.size) current_settings.optimizer_switches.include(cs_opt_size);
    // Relies on the labels being in ascending order. The sweep starts at -2, below every first
    // label in the table, and ends two past the last, so both outer sides reach the else block.
    const std::int64_t last = c.labels.back().high;
    check_case(c.what, native(), c.labels, -2, last + 2, true, c.expected);
  }
}

TEST_F(NcgSetTest, TheSearchTreeReachesEveryLabelAndRange) {
  current_settings.optimizer_switches.include(cs_opt_level1);
  // 66 single labels from -300 to 285; with the three ranges and values added below there are 69,
  // enough for the search tree. No table is offered.
  std::vector<ncgset_label> labels = ncgset_singles(-300, 9, 66);
  labels.push_back({400, 410});
  // Leaves 411 as a gap of one value, which must reach the else block, while 412 and 413 are
  // neighbours with different blocks, 68 and 69.
  labels.push_back({412, 412});
  labels.push_back({413, 500});
  check_case("mixed", s32, labels, -305, 505, false, ncgset_strategy::search_tree);
}

// Each part is written as range, start, stop. For a single value only stop counts, and the 0 in
// start is a filler that is not compared.
TEST_F(NcgSetTest, TheSetIsCutIntoRunsUpToTheLimit) {
  struct ranges_case {
    const char* what;
    std::vector<int> members;
    bool small;
    bool size;
    bool fits;
    std::vector<tsetpart> parts;
  };
  // The cases bracket the limits on the number of runs: normally five fit and six do not; for size
  // six fit and nine do not. A small set allows fewer: three runs fit, and four do not when
  // optimising for size.
  const ranges_case cases[] = {
      {"1, 3, 5..9", {1, 3, 5, 6, 7, 8, 9}, false, false, true, {{false, 0, 1}, {false, 0, 3}, {true, 5, 9}}},
      {"a pair is a range", {7, 8}, false, false, true, {{true, 7, 8}}},
      {"all values", {}, false, false, true, {{true, 0, 255}}},
      {"five singles", {0, 2, 4, 6, 8}, false, false, true,
       {{false, 0, 0}, {false, 0, 2}, {false, 0, 4}, {false, 0, 6}, {false, 0, 8}}},
      {"six singles", {0, 2, 4, 6, 8, 10}, false, false, false, {}},
      {"six singles for size", {0, 2, 4, 6, 8, 10}, false, true, true,
       {{false, 0, 0}, {false, 0, 2}, {false, 0, 4}, {false, 0, 6}, {false, 0, 8}, {false, 0, 10}}},
      {"nine singles for size", {1, 3, 5, 7, 9, 11, 13, 15, 17}, false, true, false, {}},
      {"four singles of a small set", {0, 2, 4, 6}, true, true, false, {}},
      {"three runs of a small set", {0, 2, 3, 255}, true, false, true, {{false, 0, 0}, {true, 2, 3}, {false, 0, 255}}},
  };
  for (const ranges_case& c : cases) {
    std::uint8_t set[32] = {};
    // An empty member list stands for the full set of 256 values, not for the empty set.
    if (c.members.empty()) {
      for (std::uint8_t& b : set) b = 0xff;
    }
    // One bit per value, lowest bit first: 9 is bit 1 of byte 1, and 255 is bit 7 of byte 31.
    for (int m : c.members) set[m / 8] |= static_cast<std::uint8_t>(1u << (m % 8));
    current_settings.optimizer_switches = toptimizerswitches();
    if (c.size) current_settings.optimizer_switches.include(cs_opt_size);
    tsetparts parts;
    // Starts at a value that matches no expected number of parts, so a count left unwritten is
    // noticed.
    std::int32_t count = -1;
    ASSERT_EQ(tcginnode::analyse_set_ranges(set, parts, count, c.small), c.fits) << c.what;
    // When the set does not fit, neither the parts nor the count is looked at.
    if (!c.fits) continue;
    // Must hold before the loop, which indexes parts by the expected number.
    ASSERT_EQ(count, static_cast<std::int32_t>(c.parts.size())) << c.what;
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
      EXPECT_EQ(parts[i].range, c.parts[i].range) << c.what << " part " << i;
      if (c.parts[i].range) {
        EXPECT_EQ(parts[i].start, c.parts[i].start) << c.what << " part " << i;
      }
      EXPECT_EQ(parts[i].stop, c.parts[i].stop) << c.what << " part " << i;
    }
  }
}

// The second operand is what makes the element a range, here between two registers; generating
// code for it directly must end in the internal error.
TEST_F(NcgSetTest, ARangeOfASetElementIsAnInternalError) {
  tcgsetelementnode node(new ncgset_selector_node(1, u8), new ncgset_selector_node(2, u8));
  EXPECT_EQ(qxc_test::internal_error_of([&] { node.generate_code(); }), 2015111106);
}

}  // namespace
}  // namespace qxc
