// Tests of the single-letter switches and of the pending state: what each
// kind of letter does and says, the answers for $IFOPT, and when pending
// values take effect.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "driver/buildcfg.h"
#include "driver/msgidx.h"
#include "scanner/localswitch.h"
#include "scanner/scanner.h"
#include "scanner_fixture.h"
#include "symbols/symtable.h"

using namespace qxc;
using namespace qxc::testing_scanner;

namespace {

// Fixture for tests that work on shared global state: the settings in force, the pending state and
// the list of shown messages. A test changes current_settings directly to set its starting point,
// then goes through the switch functions and compares the settings before and after a flush.
class LocalSwitch : public ScannerFixture {
 protected:
  void SetUp() override {
    ScannerFixture::SetUp();
    use_module();
    // The pending state outlives a single test, so it is emptied both here and in TearDown.
    // Otherwise a switch recorded but not flushed by one test would take effect at the first flush
    // of the next.
    reset_localswitch_state();
    init_scanner();
  }
  void TearDown() override {
    // Some tests leave heap nodes in this list, either put there by hand or moved there by a
    // flush. They are released first, while current_settings still points at them.
    dispose_message_state_list(current_settings.message_state_changes);
    ScannerFixture::TearDown();
    done_scanner();
    reset_localswitch_state();
  }
  // Each number is followed by a space, so two messages give "2009 2009 " and no message gives an
  // empty string. Comparing the whole string checks count and order together.
  static std::string numbers() {
    std::string out;
    for (const shown_message& m : shown_messages) out += std::to_string(m.number) + " ";
    return out;
  }
};

// Looks at the settings in force only, so a range check switch that is still pending reads as off.
bool range_on() { return current_settings.local_switches.contains(cs_check_range); }

TEST_F(LocalSwitch, LettersActByTheirKind) {
  struct Case {
    bool mac;
    bool in_header;
    bool line_info;
    char letter;
    char state;
    const char* messages;    // numbers given, in order
    const char* shown_text;  // of the first message, when there is one
    // A plain function pointer is enough because the lambdas in the table capture nothing. They
    // read the global settings at the time they are called, after the flush.
    bool (*effect)();        // after the flush; nil: nothing to check
  } cases[] = {
      {false, true, false, 'F', '+', "2008 ", "Ignored compiler switch \"$F\"", nullptr},
      {false, true, false, 'K', '+', "2041 ", "Unsupported switch \"$K\"", nullptr},
      {false, true, false, 'U', '-', "", nullptr, nullptr},
      {false, true, false, 'U', '+', "2041 ", "Unsupported switch \"$U\"", nullptr},
      {true, true, false, 'U', '+', "2009 ", "Illegal compiler switch \"$U\"", nullptr},
      {true, true, false, 'A', '+', "2041 ", "Unsupported switch \"$A\"", nullptr},
      {false, true, false, '1', '+', "2009 ", "Illegal compiler switch \"\"", nullptr},
      {false, true, false, 'R', '*', "2009 ", "Illegal compiler switch \"\"", [] { return !range_on(); }},
      {false, true, false, 'r', '+', "", nullptr, range_on},
      {false, true, false, 'A', '+', "", nullptr, [] { return current_settings.record_packing == 4; }},
      {false, true, false, 'A', '-', "", nullptr, [] { return current_settings.record_packing == 1; }},
      {false, true, false, 'Z', '+', "", nullptr, [] { return current_settings.enum_packing == 4; }},
      {false, true, false, 'Z', '-', "", nullptr, [] { return current_settings.enum_packing == 1; }},
      {true, true, false, 'Z', '+', "", nullptr,
       [] {
         // In Mac mode the letter Z sets a visibility switch. The second condition makes sure it
         // does not also change the enum packing, as it does in the rows without Mac mode.
         return current_settings.local_switches.contains(cs_externally_visible) &&
                current_settings.enum_packing == default_settings.enum_packing;
       }},
      {false, true, false, 'J', '-', "", nullptr,
       [] { return !current_settings.local_switches.contains(cs_typed_const_writable); }},
      {true, true, false, 'J', '+', "", nullptr,
       [] { return current_settings.local_switches.contains(cs_external_var); }},
      {false, true, false, 'O', '+', "", nullptr,
       [] {
         // The comparison is for the whole set. The loop starts every row with cs_opt_level3,
         // which is not expected here, so the letter must replace the set and not add to it.
         return current_settings.optimizer_switches ==
                toptimizerswitches{cs_opt_level1, cs_opt_level2, cs_opt_regvar, cs_opt_stackframe, cs_opt_peephole,
                                   cs_opt_tailrecursion, cs_opt_nodecse, cs_opt_remove_emtpy_proc};
       }},
      {false, true, false, 'X', '-', "", nullptr,
       [] { return !current_settings.module_switches.contains(cs_extsyntax); }},
      {false, false, false, 'X', '-', "2010 ", "Misplaced global compiler switch, ignored",
       [] { return current_settings.module_switches.contains(cs_extsyntax); }},
      {false, true, false, 'D', '+', "", nullptr,
       [] { return current_settings.module_switches.contains(cs_debuginfo); }},
      // Line information keeps the debug information on.
      {false, true, true, 'D', '-', "", nullptr,
       [] { return current_settings.module_switches.contains(cs_debuginfo); }},
      {false, true, false, 'E', '+', "2082 ", "The switch \"$E\" is not supported by the currently selected target",
       [] { return !current_settings.module_switches.contains(cs_fp_emulation); }},
  };
  for (const Case& c : cases) {
    // Every row starts from the defaults again, so an effect left by one row can't satisfy or
    // spoil the check of a later one.
    current_settings = default_settings;
    current_settings.optimizer_switches = {cs_opt_level3};
    if (c.mac) current_settings.mode_switches = {m_mac};
    // Debug information starts switched on, so the row for D- with line information has something
    // to keep.
    current_settings.module_switches.include(cs_debuginfo);
    if (c.line_info) current_settings.global_switches.include(cs_use_lineinfo);
    // For D+ the switch must start off, or the check would succeed even if the letter did nothing.
    if (c.letter == 'D' && c.state == '+') current_settings.module_switches.exclude(cs_debuginfo);
    // Outside the header part a global switch such as X is refused with message 2010 and the
    // setting stays as it was.
    test_module->header_part = c.in_header;
    shown_messages.clear();
    handle_switch(c.letter, c.state);
    // Letters for local switches reach the settings only here, while others act at once. Flushing
    // in every row lets one check serve both kinds.
    flush_pending_switches();
    std::string where = std::string(1, c.letter) + c.state + (c.mac ? " (Mac)" : "");
    EXPECT_EQ(numbers(), c.messages) << where;
    // The text is compared only when a message exists, since front() on an empty list is
    // undefined. A missing message has already been reported by the comparison of the numbers.
    if (c.shown_text != nullptr && !shown_messages.empty()) {
      EXPECT_EQ(shown_messages.front().text, c.shown_text) << where;
    }
    if (c.effect != nullptr) {
      EXPECT_TRUE(c.effect()) << where;
    }
  }
}

TEST_F(LocalSwitch, OptimizerLetterOffEmptiesTheSet) {
  // cs_opt_size is not one of the switches that O+ sets, so this shows that O- clears everything
  // and not just what O+ would have added.
  current_settings.optimizer_switches = {cs_opt_level1, cs_opt_size};
  handle_switch('O', '-');
  EXPECT_TRUE(current_settings.optimizer_switches.empty());
}

TEST_F(LocalSwitch, LocalSwitchesWaitForTheFlushOthersDoNot) {
  handle_switch('R', '+');
  handle_switch('Z', '+');
  EXPECT_FALSE(range_on());
  EXPECT_EQ(current_settings.enum_packing, 4);
  // check_switch answers from the settings in force. A recorded R+ is therefore still reported as
  // off until the flush.
  EXPECT_FALSE(check_switch('R', '+'));
  flush_pending_switches();
  EXPECT_TRUE(range_on());
  EXPECT_TRUE(check_switch('R', '+'));
}

TEST_F(LocalSwitch, CheckSwitchAnswersPerKind) {
  current_settings.local_switches = {cs_check_range};
  // Assigning the whole set also drops cs_extsyntax, which is why the table expects X- to be true.
  current_settings.module_switches = {cs_openstring};
  current_settings.enum_packing = 4;
  struct Case {
    char letter;
    char state;
    bool result;
  } cases[] = {
      {'R', '+', true},  {'R', '-', false}, {'r', '+', true},  {'Q', '+', false}, {'Q', '-', true},
      {'P', '+', true},  {'X', '-', true},  {'Z', '+', true},  {'Z', '-', false},
      // Letters that name no switch are off.
      {'K', '+', false}, {'K', '-', true},  {'F', '-', true},  {'A', '+', false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(check_switch(c.letter, c.state), c.result) << c.letter << c.state;
  // A character that is no letter and a state other than plus or minus both give message 2009 and
  // the answer false, hence two numbers at the end.
  shown_messages.clear();
  EXPECT_FALSE(check_switch('7', '+'));
  EXPECT_FALSE(check_switch('R', '?'));
  EXPECT_EQ(numbers(), "2009 2009 ");
}

TEST_F(LocalSwitch, PendingLocalSwitchesStartFromTheCurrentOnes) {
  // Traced through: {io, stack} loses stack by the minus, gains range because the initial settings
  // have it, and loses io because they do not. That leaves {range}.
  current_settings.local_switches = {cs_check_io, cs_check_stack};
  initial_settings.local_switches = {cs_check_range};
  record_pending_local_switch(cs_check_stack, '-');
  // Any other state: the state the module started with.
  record_pending_local_switch(cs_check_range, '*');
  record_pending_local_switch(cs_check_io, '*');
  flush_pending_switches();
  EXPECT_EQ(current_settings.local_switches, (tlocalswitches{cs_check_range}));

  // Recording a whole set replaces what the pending set would have started from, so range is gone
  // afterwards. The single switch recorded next is added on top, giving {overflow, io}.
  record_pending_local_switches({cs_check_overflow});
  record_pending_local_switch(cs_check_io, '+');
  flush_pending_switches();
  EXPECT_EQ(current_settings.local_switches, (tlocalswitches{cs_check_overflow, cs_check_io}));
  // Nothing is left pending.
  current_settings.local_switches.clear();
  // If the flush kept the old pending set, this second flush would bring overflow and io back.
  flush_pending_switches();
  EXPECT_TRUE(current_settings.local_switches.empty());
}

TEST_F(LocalSwitch, PendingValuesTakeEffectAtTheFlush) {
  // Starting from the default alignment leaves proc_align as the one field that differs.
  talignmentinfo alignment = default_settings.alignment;
  alignment.proc_align = 64;
  record_pending_alignment(alignment);
  record_pending_enum_packing(2);
  record_pending_record_packing(8);
  record_pending_set_packing(4);
  compiler_status.verbosity = vl_all;
  record_pending_verbosity_switch('W', '-');
  record_pending_verbosity_switch('H', '-');
  // These checks also show that the recorded values differ from the ones in force, so the
  // equalities after the flush can't hold by accident.
  EXPECT_NE(current_settings.alignment.proc_align, 64);
  EXPECT_NE(current_settings.enum_packing, 2);
  EXPECT_TRUE(compiler_status.verbosity & vl_warning);
  flush_pending_switches();
  EXPECT_EQ(current_settings.alignment.proc_align, 64);
  EXPECT_EQ(current_settings.enum_packing, 2);
  EXPECT_EQ(current_settings.record_packing, 8);
  EXPECT_EQ(current_settings.set_packing, 4);
  // Only W and H were switched off, so of these three bits the one for notes must survive.
  EXPECT_EQ(compiler_status.verbosity & (vl_warning | vl_hint | vl_note), vl_note);

  // A whole level drops the letters recorded before it.
  record_pending_verbosity_switch('W', '+');
  // Were the earlier W+ still applied, vl_warning would appear in the result next to the two bits
  // of the level.
  record_pending_verbosity_level(static_cast<std::int32_t>(vl_error | vl_fatal));
  flush_pending_switches();
  EXPECT_EQ(compiler_status.verbosity, vl_error | vl_fatal);
}

// A message changed twice before one flush keeps the later change.
TEST_F(LocalSwitch, LaterMessageStateChangeIsInForce) {
  // This node stands for a change already in force before the test. The settings take it over, and
  // TearDown frees it with the rest of the list.
  pmessagestaterecord earlier_list = new tmessagestaterecord;
  earlier_list->number = scan_w_unsupported_switch;
  earlier_list->state = ms_off;
  current_settings.message_state_changes = earlier_list;

  struct Case {
    tmsgstate first, second;
  } cases[] = {{ms_off, ms_error}, {ms_error, ms_on}, {ms_on, ms_off}};
  for (const Case& c : cases) {
    record_pending_message_state(scan_w_illegal_compiler_directive, c.first);
    record_pending_message_state(scan_w_illegal_compiler_directive, c.second);
    flush_pending_switches();
    // Only the low four bits are compared with the state.
    EXPECT_EQ(message_state_of(scan_w_illegal_compiler_directive) & 0x0F, c.second);
    // The list in force is newest first, the pending nodes in front.
    pmessagestaterecord head = current_settings.message_state_changes;
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->state, c.second);
    ASSERT_NE(head->next, nullptr);
    EXPECT_EQ(head->next->state, c.first);
  }
  // Changes for the same message are not merged: three rows of two nodes each plus the earlier
  // node make seven. The oldest node stays last, so new nodes must be linked in front without
  // losing the tail.
  std::int32_t n = 0;
  pmessagestaterecord last = nullptr;
  for (pmessagestaterecord p = current_settings.message_state_changes; p != nullptr; p = p->next, ++n) last = p;
  EXPECT_EQ(n, 7);
  EXPECT_EQ(last, earlier_list);
}

TEST_F(LocalSwitch, VerbosityMessageListsArePending) {
  localswitch_initialisation();
  // The numbers are recorded from left to right and each goes to the front, so 2042 heads the
  // pending list and 2041 follows it.
  ASSERT_TRUE(apply_verbosity_letters("m2041,2042"));
  ASSERT_NE(pending_state.message_states, nullptr);
  EXPECT_EQ(pending_state.message_states->number, scan_w_illegal_compiler_directive);
  flush_pending_switches();
  ASSERT_NE(current_settings.message_state_changes, nullptr);
  EXPECT_EQ(current_settings.message_state_changes->number, scan_w_illegal_compiler_directive);
  EXPECT_EQ(current_settings.message_state_changes->next->number, scan_w_unsupported_switch);
  // The flush hands the nodes over to the settings. The pending pointer must be cleared, or the
  // same nodes would be linked in a second time by the next flush.
  EXPECT_EQ(pending_state.message_states, nullptr);
}

TEST_F(LocalSwitch, CallingConventionIsCheckedAtTheFlush) {
  current_settings.default_calling_convention = pocall_none;
  // Any name is accepted without a message at this point; it is looked up only when the flush
  // applies it.
  record_pending_calling_convention("FOO");
  EXPECT_EQ(numbers(), "");
  flush_pending_switches();
  EXPECT_EQ(numbers(), "3094 ");
  EXPECT_EQ(message_text(parser_w_unknown_procedure_directive_had), "Unknown procedure directive had to be ignored: \"FOO\"");

  shown_messages.clear();
  record_pending_calling_convention("CDECL");
  flush_pending_switches();
  EXPECT_EQ(numbers(), "");
  EXPECT_EQ(current_settings.default_calling_convention, pocall_cdecl);

  record_pending_calling_convention("PASCAL");
  flush_pending_switches();
  // The pascal convention is accepted only by a build for i386. Elsewhere message 3195 is given
  // and the cdecl set just before stays in force.
  if (build_cpu == tbuild_cpu::i386) {
    EXPECT_EQ(numbers(), "");
    EXPECT_EQ(current_settings.default_calling_convention, pocall_pascal);
  } else {
    EXPECT_EQ(numbers(), "3195 ");
    EXPECT_EQ(current_settings.default_calling_convention, pocall_cdecl);
  }
  // The name is used once.
  shown_messages.clear();
  // A name kept after its flush would be checked again here, and on builds other than i386 it
  // would repeat message 3195.
  flush_pending_switches();
  EXPECT_EQ(numbers(), "");
}

// The token reader flushes before it reads: a switch between two tokens is
// in force from the token after the next one on.
TEST_F(LocalSwitch, SwitchDirectivesTakeEffectAtTheFollowingToken) {
  // Reading B passes over {$R+}, but the flush for that read has already happened, so B is still
  // off. The flush at the start of the next read turns the check on for C. In the same way {$R-}
  // is met while reading D and shows first at E.
  open("a {$R+} b c {$R-} d e");
  struct Step {
    const char* token;
    bool range;
  } steps[] = {{"A", false}, {"B", false}, {"C", true}, {"D", true}, {"E", false}};
  for (const Step& s : steps) {
    scanner->read_next_token();
    EXPECT_EQ(token_upper_text.str(), s.token);
    EXPECT_EQ(range_on(), s.range) << s.token;
  }
}

}  // namespace
