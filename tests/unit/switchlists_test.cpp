// Tests of the switch-list parsers: optimiser, whole-program-optimisation,
// debug and target switches and alignment lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "scanner/switchlists.h"
#include "symbols/symtable.h"

using namespace qxc;

namespace {

// Feeds comma-separated lists to the switch-list parsers and checks two results: the returned
// success flag and the set or record changed in place. SetUp routes compiler messages through
// capture_comment into this list, which count_of searches, so a target-switch test can tell how
// often a macro was really defined. The list is shared by the tests and therefore emptied before
// each one.
std::vector<std::string> shown_messages;

bool capture_comment(std::uint32_t /*level*/, const std::string& text) {
  shown_messages.push_back(text);
  return false;
}

class SwitchListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_comphook_state();
    reset_messageout_state();
    init_messages();
    compiler_status.verbosity = vl_all;
    comment_hook = capture_comment;
    reset_symtable_state();
    symtable_init();
    shown_messages.clear();
    // Target switches write these two globals directly, and TargetSwitchValues leaves "Put" and
    // "Fetch" in them, so they are emptied for the next test.
    auto_getter_prefix = "";
    auto_setter_prefix = "";
  }
  void TearDown() override {
    reset_symtable_state();
    reset_messageout_state();
    reset_comphook_state();
  }

  static int count_of(const std::string& text) {
    int n = 0;
    for (const std::string& m : shown_messages) n += m == text;
    return n;
  }
};

// The tables are indexed by enumeration value, so a name added or dropped on one side only would
// shift the entries after it and could break a check here.
TEST_F(SwitchListsTest, NameTablesFollowTheEnumerations) {
  EXPECT_STREQ(optimizer_switch_names[cs_opt_none], "");
  EXPECT_STREQ(optimizer_switch_names[cs_opt_level1], "LEVEL1");
  EXPECT_STREQ(optimizer_switch_names[cs_opt_remove_emtpy_proc], "REMOVEEMPTYPROCS");
  EXPECT_STREQ(optimizer_switch_names[cs_opt_use_load_modify_store], "USELOADMODIFYSTORE");
  EXPECT_STREQ(wpo_switch_names[cs_wpo_symbol_liveness], "SYMBOLLIVENESS");
  EXPECT_STREQ(debug_switch_names[ds_dwarf_omf_linnum], "DWARFOMFLINNUM");
  EXPECT_EQ(target_switch_info[ts_cld].define, "KZR_ENABLED_CLD");
  EXPECT_EQ(target_switch_info[ts_x86_far_procs_push_odd_bp].name, "FARPROCSPUSHODDBP");
}

TEST_F(SwitchListsTest, OptimizerSwitchLists) {
  struct Case {
    const char* text;
    bool ok;
    toptimizerswitches expected;  // starting from {cs_opt_peephole}
  };
  // An unknown name makes the result false but does not stop the list: with REGVAR,FOO,TAILREC
  // both known switches are set. An empty item does stop it, with success, so REGVAR,,TAILREC
  // leaves TAILREC unset. A bare NO has no name left after the prefix and fails, while clearing a
  // switch that is not set, as NOREGVAR does, succeeds.
  const Case cases[] = {
      {"REGVAR,NOPEEPHOLE", true, {cs_opt_regvar}},
      {"regvar,tailrec", true, {cs_opt_peephole, cs_opt_regvar, cs_opt_tailrecursion}},
      {"FOO", false, {cs_opt_peephole}},
      {"REGVAR,FOO,TAILREC", false, {cs_opt_peephole, cs_opt_regvar, cs_opt_tailrecursion}},
      {"REGVAR,,TAILREC", true, {cs_opt_peephole, cs_opt_regvar}},
      {"", true, {cs_opt_peephole}},
      {"NO", false, {cs_opt_peephole}},
      {"NOREGVAR", true, {cs_opt_peephole}},
  };
  for (const Case& c : cases) {
    toptimizerswitches switches{cs_opt_peephole};
    EXPECT_EQ(parse_optimizer_switches(c.text, switches), c.ok) << c.text;
    EXPECT_TRUE(switches == c.expected) << c.text;
  }
}

TEST_F(SwitchListsTest, WholeProgramSwitchListsWithAll) {
  const twpoptimizerswitches all{cs_wpo_devirtualize_calls, cs_wpo_optimize_vmts, cs_wpo_symbol_liveness};
  twpoptimizerswitches switches;
  EXPECT_TRUE(parse_wpo_switches("ALL", switches));
  EXPECT_TRUE(switches == all);
  // `noall` empties the set of three left by the call above and `optvmts` puts one back, so items
  // take effect from left to right, and lower case works too.
  EXPECT_TRUE(parse_wpo_switches("noall,optvmts", switches));
  EXPECT_TRUE(switches == twpoptimizerswitches{cs_wpo_optimize_vmts});
  EXPECT_FALSE(parse_wpo_switches("NODEVIRTCALLS,EVERYTHING", switches));
  EXPECT_TRUE(switches == twpoptimizerswitches{cs_wpo_optimize_vmts});
}

TEST_F(SwitchListsTest, DebugSwitchLists) {
  tdebugswitches switches{ds_dwarf_sets};
  EXPECT_TRUE(parse_debug_switches("NODWARFSETS,DWARFCPP", switches));
  EXPECT_TRUE(switches == tdebugswitches{ds_dwarf_cpp});
  EXPECT_FALSE(parse_debug_switches("ALL", switches));  // ALL belongs to the whole-program list only
  EXPECT_TRUE(switches == tdebugswitches{ds_dwarf_cpp});
}

TEST_F(SwitchListsTest, AlignmentListsOnlySetWhatTheyName) {
  talignmentinfo target{};
  target.var_align_min = 4;
  target.var_align_max = 16;
  target.const_align_max = 8;
  // The copy starts with the target's values, so the checks can tell the fields the list leaves
  // alone (4, 16 and 8) from the two it sets.
  talignmentinfo alignment = target;
  EXPECT_TRUE(parse_alignment_list("PROC=16,LOOP=8", alignment));
  EXPECT_EQ(alignment.proc_align, 16);
  EXPECT_EQ(alignment.loop_align, 8);
  EXPECT_EQ(alignment.jump_align, 0);
  EXPECT_EQ(alignment.var_align_min, 4);
  EXPECT_EQ(alignment.var_align_max, 16);
  EXPECT_EQ(alignment.const_align_max, 8);

  // Into an empty record the parsed values come through unchanged.
  struct Case {
    const char* text;
    std::int32_t var_min, var_max, record_min, record_max;
  };
  // RECORDMIN=4 after RECORDMAX=16 leaves the maximum alone, as 4 does not exceed 16. The
  // malformed number still returns true, unlike an unknown name.
  const Case cases[] = {
      {"varmax=4,varmin=8", 8, 8, 0, 0},      // the minimum raises a lower maximum
      {"VARMIN=8,VARMAX=4", 8, 4, 0, 0},      // a later maximum wins
      {"RECORDMAX=16,RECORDMIN=4", 0, 0, 4, 16},
      {"VARMIN=x", 0, 0, 0, 0},               // a malformed number counts as not set
  };
  for (const Case& c : cases) {
    talignmentinfo fresh{};
    EXPECT_TRUE(parse_alignment_list(c.text, fresh)) << c.text;
    EXPECT_EQ(fresh.var_align_min, c.var_min) << c.text;
    EXPECT_EQ(fresh.var_align_max, c.var_max) << c.text;
    EXPECT_EQ(fresh.record_align_min, c.record_min) << c.text;
    EXPECT_EQ(fresh.record_align_max, c.record_max) << c.text;
  }
}

TEST_F(SwitchListsTest, AlignmentListWithAnUnknownNameMergesNothing) {
  talignmentinfo alignment{};
  // PROC=16 comes before the unknown WIDTH and still leaves proc_align at 0: values reach the
  // record only once the whole list is accepted, whereas the optimiser switch parser keeps what it
  // set before a bad name.
  EXPECT_FALSE(parse_alignment_list("PROC=16,WIDTH=2", alignment));
  EXPECT_EQ(alignment.proc_align, 0);
  EXPECT_FALSE(parse_alignment_list("PROC=3", alignment));  // the merge refuses it
}

TEST_F(SwitchListsTest, TargetSwitchWithMacroDefinesItOnlyWhenTheStateChanges) {
  ttargetswitches switches;
  EXPECT_TRUE(parse_target_switches("CLD", switches, true));
  EXPECT_TRUE(switches.contains(ts_cld));
  EXPECT_TRUE(is_macro_defined("KZR_ENABLED_CLD"));
  // The switch is already on, so this call succeeds without a second message; the count covers
  // both calls.
  EXPECT_TRUE(parse_target_switches("cld", switches, true));
  EXPECT_EQ(count_of("Macro defined: KZR_ENABLED_CLD"), 1);

  EXPECT_TRUE(parse_target_switches("CLD-", switches, true));
  EXPECT_FALSE(switches.contains(ts_cld));
  EXPECT_FALSE(is_macro_defined("KZR_ENABLED_CLD"));
  EXPECT_EQ(count_of("Macro undefined: KZR_ENABLED_CLD"), 1);
}

// With false as the last argument SMALLTOC and CLD are refused without touching the set, while
// FARPROCSPUSHODDBP is accepted and defines its macro.
TEST_F(SwitchListsTest, GlobalTargetSwitchesNeedAGlobalContext) {
  ttargetswitches switches;
  EXPECT_FALSE(parse_target_switches("SMALLTOC", switches, false));
  EXPECT_FALSE(parse_target_switches("CLD", switches, false));
  EXPECT_TRUE(switches.empty());
  EXPECT_EQ(find_macro("KZR_ENABLED_CLD"), nullptr);

  EXPECT_TRUE(parse_target_switches("FARPROCSPUSHODDBP", switches, false));
  EXPECT_TRUE(switches.contains(ts_x86_far_procs_push_odd_bp));
  EXPECT_TRUE(is_macro_defined("KZR_FAR_PROCS_PUSH_ODD_BP"));
}

TEST_F(SwitchListsTest, TargetSwitchValues) {
  struct Case {
    const char* text;
    bool ok;
    const char* getter;
    bool small_toc;
  };
  // A prefix keeps the letter case of its value. Without a value, or with a minus after it, the
  // call fails and the prefix stays empty.
  const Case cases[] = {
      {"AUTOGETTERPREFIX=Get", true, "Get", false},
      {"autogetterprefix=get_", true, "get_", false},
      {"AUTOGETTERPREFIX", false, "", false},
      {"AUTOGETTERPREFIX=Get-", false, "", false},
      {"SMALLTOC=1", false, "", true},  // applied, but a value is not allowed
      {"NOSUCHSWITCH", false, "", false},
  };
  for (const Case& c : cases) {
    auto_getter_prefix = "";
    ttargetswitches switches;
    EXPECT_EQ(parse_target_switches(c.text, switches, true), c.ok) << c.text;
    EXPECT_EQ(auto_getter_prefix, c.getter) << c.text;
    EXPECT_EQ(switches.contains(ts_small_toc), c.small_toc) << c.text;
    // The prefix goes to its own global; the switch itself stays out of the set, even on success.
    EXPECT_FALSE(switches.contains(ts_auto_getter_prefix)) << c.text;
  }
  ttargetswitches switches;
  EXPECT_TRUE(parse_target_switches("AUTOSETTERPREFIX=Put,AUTOGETTERPREFIX=Fetch", switches, false));
  EXPECT_EQ(auto_setter_prefix, "Put");
  EXPECT_EQ(auto_getter_prefix, "Fetch");
}

}  // namespace
