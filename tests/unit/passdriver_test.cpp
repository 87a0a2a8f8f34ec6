// Tests of the type-check and first-pass drivers with scripted nodes: the
// order of the passes, replacements, the error flag and what is current
// while a node is processed.
#include "nodes/passdriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/procinfo.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "symbols/symdef.h"
#include "symbols/symtable.h"
#include "symtable_fixture.h"

namespace qxc {
namespace {

// What the scripted nodes did, in order: "check A", "pass1 A", "simplify A",
// "free A".
std::vector<std::string> events;
// The type each scripted node takes in check_types unless it stays untyped. The fixture creates it
// before each test and frees it afterwards, so a node must not be used once TearDown has run.
tdef* checked_type = nullptr;

// A node with one optional child whose passes do what the test says: check
// the child first, report an error, stay untyped, hand back a replacement.
class tscriptnode : public tunarynode {
  QXC_NODE_CLASS(tscriptnode, tunarynode)

  explicit tscriptnode(std::string name, tnode* child = nullptr) : tunarynode(loadn, child), name(std::move(name)) {}
  explicit tscriptnode(tnode_empty_tag e) : tunarynode(e) {}
  // A replacement that was not handed over still belongs to this node and is deleted here. One
  // that was handed over has left a null pointer behind, so it is not deleted a second time.
  ~tscriptnode() override {
    events.push_back("free " + name);
    delete check_replacement;
    delete pass1_replacement;
    delete simplify_replacement;
  }

  // The child is checked through the driver, not by a direct call, so the driver's saving and
  // restoring of the globals is exercised between parent and child.
  tnode* check_types() override {
    events.push_back("check " + name);
    if (left != nullptr) check_types_in_place(left);
    // Recorded after the child's check: the values show what the driver put back for this node,
    // not only what it set before the child was entered.
    position_in_check = current_file_position;
    switches_in_check = current_settings.local_switches;
    verbosity_in_check = compiler_status.verbosity;
    if (report_in_check) emit_message_guarded(parser_e_parser_syntax_error);
    // The type goes to this node even if a replacement follows. The replacement itself arrives
    // untyped, which is why the driver checks it in turn.
    if (!stay_untyped) resultdef = checked_type;
    return hand_over(check_replacement);
  }
  // Mirrors check_types: the child is lowered first, then the position is recorded, so
  // position_in_pass1 shows the parent's position as restored after the child.
  tnode* first_pass() override {
    events.push_back("pass1 " + name);
    if (left != nullptr) first_pass_in_place(left);
    position_in_pass1 = current_file_position;
    if (report_in_pass1) emit_message_guarded(parser_e_parser_syntax_error);
    expectloc = LOC_REGISTER;
    return hand_over(pass1_replacement);
  }
  // The event tells whether the call came after the first pass ("late") or before it ("early").
  // The tests expect it only from the first pass; a type check alone logs no simplify event.
  tnode* try_simplify(bool after_first_pass) override {
    events.push_back(std::string("simplify ") + name + (after_first_pass ? " late" : " early"));
    return hand_over(simplify_replacement);
  }

  // Moves the pointer out and clears the member, so ownership passes to the caller exactly once. A
  // second call returns null, which tells the driver to keep the node.
  static tnode* hand_over(tnode*& replacement) {
    tnode* r = replacement;
    replacement = nullptr;
    return r;
  }

  std::string name;
  bool report_in_check = false;
  bool report_in_pass1 = false;
  bool stay_untyped = false;
  // Each of the three replacements is owned by the node until its pass hands it over; null means
  // that the pass keeps the node.
  tnode* check_replacement = nullptr;
  tnode* pass1_replacement = nullptr;
  tnode* simplify_replacement = nullptr;
  tfileposinfo position_in_check{};
  tfileposinfo position_in_pass1{};
  tlocalswitches switches_in_check;
  std::uint32_t verbosity_in_check = 0;
};

// The smallest routine that can serve as current_procinfo. The test using it reads only its flags,
// so the frame size is left uncomputed.
class tpassdriverprocinfo : public tprocinfo {
  QXC_CLASS(tpassdriverprocinfo, tprocinfo)

  tpassdriverprocinfo() : tprocinfo(nullptr) {}
  void compute_frame_size() override {}
};

class PassDriverTest : public testing_symtable::SymtableFixture {
 protected:
  void SetUp() override {
    SymtableFixture::SetUp();
    // Saved after the base SetUp, so TearDown restores the state which the base fixture
    // established before the base takes it down.
    saved_settings_ = current_settings;
    saved_position_ = current_file_position;
    events.clear();
    // The flag is global, as is the event list: a value left by an earlier test would change what
    // the driver reports and restores here.
    error_already_reported = false;
    checked_type = create<torddef>(s32bit, constexprint_from_int64(0), constexprint_from_int64(9), false);
  }
  void TearDown() override {
    free_object(checked_type);
    checked_type = nullptr;
    error_already_reported = false;
    current_settings = saved_settings_;
    current_file_position = saved_position_;
    SymtableFixture::TearDown();
  }

  // A scripted node created at the line with the local switches.
  static tscriptnode* node_at(std::string name, std::int32_t line, tlocalswitches switches = {},
                              tnode* child = nullptr) {
    current_file_position = tfileposinfo{line, static_cast<std::uint16_t>(line + 1), 1, 0};
    current_settings.local_switches = switches;
    // The node takes its position and switches from the globals while it is constructed, so both
    // have to be set before this line.
    auto* n = new tscriptnode(std::move(name), child);
    // Both globals are cleared again, so a test that needs caller values of its own has to set
    // them after its last call of node_at.
    current_file_position = tfileposinfo{};
    current_settings.local_switches = tlocalswitches{};
    return n;
  }

 private:
  tsettings saved_settings_;
  tfileposinfo saved_position_;
};

// ---------------------------------------------------------------------------
// Type check

TEST_F(PassDriverTest, TypedNodeIsNotCheckedAgain) {
  struct tcase {
    bool carries_error;
    bool flag_after;
  };
  // A node that has a type is left alone, but one carrying nf_error raises the error flag again,
  // so that callers further up still learn of the error.
  for (tcase c : {tcase{false, false}, tcase{true, true}}) {
    error_already_reported = false;
    tnode* slot = node_at("A", 1);
    slot->resultdef = checked_type;
    if (c.carries_error) slot->flags.include(nf_error);
    // Starts as true so that the expectation below shows the driver writing false, not merely
    // leaving the variable alone.
    bool changed = true;
    check_types_in_place_noting_change(slot, changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(error_already_reported, c.flag_after);
    delete slot;
  }
  // One "free A" from each round and no "check A" at all.
  EXPECT_EQ(events, (std::vector<std::string>{"free A", "free A"}));
}

TEST_F(PassDriverTest, ReplacementChainEndsWithTheLastNodeInTheSlot) {
  auto* a = node_at("A", 1);
  auto* b = node_at("B", 2);
  auto* c = node_at("C", 3);
  a->check_replacement = b;
  b->check_replacement = c;
  tnode* slot = a;
  bool changed = false;
  check_types_in_place_noting_change(slot, changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(slot, c);
  EXPECT_EQ(slot->resultdef, checked_type);
  // Each replaced node is freed before its successor is checked. C hands over nothing, so it ends
  // the chain and stays alive in the slot.
  EXPECT_EQ(events, (std::vector<std::string>{"check A", "free A", "check B", "free B", "check C"}));
  delete slot;
}

// A message of a child names the child's line, and the child's switches and
// verbosity are current while it is checked; the parent's come back after.
TEST_F(PassDriverTest, NodeIsCheckedUnderItsOwnPositionAndSwitches) {
  compiler_status.verbosity = vl_all;
  auto* child = node_at("child", 5, tlocalswitches{cs_check_range});
  child->verbosity = vl_all & ~vl_hint;
  child->report_in_check = true;
  auto* parent = node_at("parent", 1, tlocalswitches{cs_check_overflow}, child);
  // The caller's values differ from those of both nodes, so the last expectations can tell a real
  // restore from a value left by the parent or the child.
  current_file_position = tfileposinfo{99, 1, 1, 0};
  current_settings.local_switches = tlocalswitches{cs_full_boolean_eval};
  tnode* slot = parent;
  check_types_in_place(slot);

  ASSERT_EQ(testing_symtable::shown_messages.size(), 1u);
  EXPECT_EQ(testing_symtable::shown_messages[0].number, 3000);
  EXPECT_EQ(testing_symtable::shown_messages[0].position.line, 5);
  EXPECT_EQ(testing_symtable::shown_messages[0].position.column, 6);
  EXPECT_TRUE(child->switches_in_check == tlocalswitches{cs_check_range});
  EXPECT_EQ(child->verbosity_in_check, vl_all & ~vl_hint);
  EXPECT_EQ(parent->position_in_check.line, 1);
  EXPECT_TRUE(parent->switches_in_check == tlocalswitches{cs_check_overflow});
  EXPECT_EQ(parent->verbosity_in_check, vl_all);
  EXPECT_EQ(current_file_position.line, 99);
  EXPECT_TRUE(current_settings.local_switches == tlocalswitches{cs_full_boolean_eval});
  EXPECT_EQ(compiler_status.verbosity, vl_all);
  delete slot;
}

TEST_F(PassDriverTest, ErrorOfAChildMarksTheParent) {
  struct tcase {
    bool parent_untyped;
    tdef* expected_parent_type;
  };
  // The child reports and stays untyped, so it gets error_definition. The parent is marked in both
  // rounds, but its type is replaced only if it has none: a parent that typed itself keeps
  // checked_type.
  for (tcase c : {tcase{true, nullptr}, tcase{false, checked_type}}) {
    auto* child = node_at("child", 2);
    child->report_in_check = true;
    child->stay_untyped = true;
    auto* parent = node_at("parent", 1, {}, child);
    parent->stay_untyped = c.parent_untyped;
    tnode* slot = parent;
    EXPECT_TRUE(check_types_report_error(slot));
    // Null in the table stands for error_definition, so the first round expects that and the
    // second checked_type.
    tdef* expected = c.expected_parent_type != nullptr ? c.expected_parent_type : error_definition;
    EXPECT_TRUE(child->flags.contains(nf_error));
    EXPECT_EQ(child->resultdef, error_definition);
    EXPECT_TRUE(parent->flags.contains(nf_error));
    EXPECT_EQ(parent->resultdef, expected) << c.parent_untyped;
    delete slot;
  }
}

// An error reported before the driver stays reported but does not mark a
// node that checked cleanly; the report form only tells about its own tree.
TEST_F(PassDriverTest, EarlierErrorIsKeptButBelongsToNoLaterNode) {
  error_already_reported = true;
  tnode* slot = node_at("A", 1);
  // This form puts the earlier error back into the flag after the node has been checked.
  check_types_in_place(slot);
  EXPECT_FALSE(slot->flags.contains(nf_error));
  EXPECT_TRUE(error_already_reported);
  delete slot;

  error_already_reported = true;
  slot = node_at("B", 1);
  // The report form answers for the tree in the slot alone, and the flag is left false after a
  // clean tree even though it was true before.
  EXPECT_FALSE(check_types_report_error(slot));
  EXPECT_FALSE(error_already_reported);
  delete slot;
}

// After the first error of a node its further messages are suppressed, but
// the next sibling reports its own.
TEST_F(PassDriverTest, EachNodeReportsItsFirstErrorOnly) {
  auto* first = node_at("first", 2);
  first->report_in_check = true;
  auto* second = node_at("second", 3);
  second->report_in_check = true;
  auto* parent = node_at("parent", 1, {}, first);
  parent->report_in_check = true;
  tnode* slot = parent;
  check_types_in_place(slot);
  // The sibling is checked by a call of its own, so the error of the first tree does not silence
  // it.
  tnode* sibling = second;
  check_types_in_place(sibling);
  ASSERT_EQ(testing_symtable::shown_messages.size(), 2u);
  EXPECT_EQ(testing_symtable::shown_messages[0].position.line, 2);
  EXPECT_EQ(testing_symtable::shown_messages[1].position.line, 3);
  delete slot;
  delete sibling;
}

// An empty slot is the caller's mistake: an internal error, not a crash.
TEST_F(PassDriverTest, EmptySlotIsAnInternalError) {
  tnode* slot = nullptr;
  EXPECT_THROW(check_types_in_place(slot), ECompilerAbort);
  EXPECT_THROW(first_pass_in_place(slot), ECompilerAbort);
  // Both drivers raise the same internal error, hence the number appears twice.
  EXPECT_EQ(testing_symtable::internal_errors, (std::vector<std::int32_t>{2026122783, 2026122783}));
}

// ---------------------------------------------------------------------------
// First pass

TEST_F(PassDriverTest, FirstPassChecksAnUntypedNodeFirstAndRunsOnce) {
  tnode* slot = node_at("A", 1);
  first_pass_in_place(slot);
  // The second call finds nf_pass1_done and adds no event, so the list below holds one round of
  // check, first pass and simplify.
  first_pass_in_place(slot);
  EXPECT_EQ(events, (std::vector<std::string>{"check A", "pass1 A", "simplify A late"}));
  EXPECT_TRUE(slot->flags.contains(nf_pass1_done));
  EXPECT_EQ(slot->resultdef, checked_type);
  EXPECT_EQ(slot->expectloc, LOC_REGISTER);
  delete slot;
}

TEST_F(PassDriverTest, FirstPassFollowsReplacementsToTheEnd) {
  auto* a = node_at("A", 1);
  auto* b = node_at("B", 2);
  auto* c = node_at("C", 3);
  auto* d = node_at("D", 4);
  a->check_replacement = b;  // checked in the first pass, replaced
  b->pass1_replacement = c;  // lowered, replaced
  c->simplify_replacement = d;
  tnode* slot = a;
  first_pass_in_place(slot);
  EXPECT_EQ(slot, d);
  EXPECT_TRUE(d->flags.contains(nf_pass1_done));
  // A is replaced by its check and is not lowered. B is replaced by its first pass, so it is not
  // simplified. C gets as far as simplify and hands over D. Each newcomer is untyped and starts
  // again with the check; D passes all three steps and stays.
  EXPECT_EQ(events, (std::vector<std::string>{"check A", "free A", "check B", "pass1 B", "free B", "check C",
                                              "pass1 C", "simplify C late", "free C", "check D", "pass1 D",
                                              "simplify D late"}));
  delete slot;
}

TEST_F(PassDriverTest, NodeCarryingAnErrorIsNotLowered) {
  tnode* slot = node_at("A", 1);
  // With a type already set the check is skipped as well, so the event list stays empty.
  slot->resultdef = checked_type;
  slot->flags.include(nf_error);
  EXPECT_TRUE(first_pass_report_error(slot));
  EXPECT_TRUE(events.empty());
  // Here the error came with the node. An error that is found by the check inside the first pass
  // does set nf_pass1_done, as the next test shows.
  EXPECT_FALSE(slot->flags.contains(nf_pass1_done));
  delete slot;
}

// An error found by the type check inside the first pass stops the node
// before it is lowered; it is still done.
TEST_F(PassDriverTest, ErrorOfTheTypeCheckInTheFirstPassSkipsTheLowering) {
  auto* a = node_at("A", 1);
  a->report_in_check = true;
  a->stay_untyped = true;
  tnode* slot = a;
  EXPECT_TRUE(first_pass_report_error(slot));
  EXPECT_EQ(events, std::vector<std::string>{"check A"});
  EXPECT_TRUE(slot->flags.contains(nf_error));
  EXPECT_TRUE(slot->flags.contains(nf_pass1_done));
  EXPECT_EQ(slot->resultdef, error_definition);
  delete slot;
}

TEST_F(PassDriverTest, ErrorOfAChildInTheFirstPassMarksTheParent) {
  auto* child = node_at("child", 2);
  // The child checks cleanly and fails only when it is lowered, so the mark on the parent has to
  // come from the first pass.
  child->report_in_pass1 = true;
  auto* parent = node_at("parent", 1, {}, child);
  tnode* slot = parent;
  EXPECT_TRUE(first_pass_report_error(slot));
  EXPECT_TRUE(child->flags.contains(nf_error));
  EXPECT_TRUE(parent->flags.contains(nf_error));
  // An error below does not keep the parent from being done, so a further first pass would not
  // lower it again.
  EXPECT_TRUE(parent->flags.contains(nf_pass1_done));
  ASSERT_EQ(testing_symtable::shown_messages.size(), 1u);
  EXPECT_EQ(testing_symtable::shown_messages[0].position.line, 2);
  delete slot;
}

// An error reported before the first pass of an untyped node neither marks
// the node nor silences its own messages.
TEST_F(PassDriverTest, EarlierErrorDoesNotSilenceTheFirstPassOfAnUntypedNode) {
  // Raised before the call: the driver has to set the old error aside while it works on the node,
  // or the node's message would be suppressed, and has to put it back afterwards.
  error_already_reported = true;
  auto* a = node_at("A", 4);
  a->report_in_pass1 = true;
  tnode* slot = a;
  first_pass_in_place(slot);
  EXPECT_EQ(testing_symtable::shown_messages.size(), 1u);
  EXPECT_TRUE(error_already_reported);
  delete slot;

  error_already_reported = true;
  slot = node_at("B", 5);
  first_pass_in_place(slot);
  EXPECT_FALSE(slot->flags.contains(nf_error));
  EXPECT_TRUE(error_already_reported);
  delete slot;
}

TEST_F(PassDriverTest, RunTimeChecksMakeTheRoutineCallHelpers) {
  struct tcase {
    tlocalswitches switches;
    bool calls;
  };
  tcase cases[] = {
      {tlocalswitches{cs_check_range}, true},
      {tlocalswitches{cs_check_overflow}, true},
      {tlocalswitches{cs_check_stack}, true},
      {tlocalswitches{cs_full_boolean_eval}, false},
  };
  // A routine needs the module's assembler data for its labels.
  cgbase_initialisation();
  shortstring module_name("M");
  auto* asmdata = create<TAsmData>(&module_name);
  current_asmdata = asmdata;
  auto* routine = create<tpassdriverprocinfo>();
  tprocinfo* saved = current_procinfo;
  current_procinfo = routine;
  for (const tcase& c : cases) {
    // The driver sets pi_do_call and does not clear it. Left over from the stack-check round, it
    // would make the last round, which expects false, fail.
    routine->flags.exclude(pi_do_call);
    tnode* slot = node_at("A", 1, c.switches);
    first_pass_in_place(slot);
    EXPECT_EQ(routine->flags.contains(pi_do_call), c.calls);
    delete slot;
  }
  // With no current routine there is nowhere to put the flag; the pass must do without it and
  // still finish.
  current_procinfo = nullptr;
  tnode* slot = node_at("without routine", 1, tlocalswitches{cs_check_range});
  first_pass_in_place(slot);
  EXPECT_TRUE(slot->flags.contains(nf_pass1_done));
  delete slot;
  current_procinfo = saved;
  // The routine goes before the assembler data, since its labels belong to that data.
  free_object(routine);
  current_asmdata = nullptr;
  free_object(asmdata);
}

TEST_F(PassDriverTest, FirstPassRestoresTheCallersPositionAndSwitches) {
  current_file_position = tfileposinfo{50, 1, 1, 0};
  current_settings.local_switches = tlocalswitches{cs_check_object};
  auto* a = node_at("A", 7, tlocalswitches{cs_check_range});
  current_file_position = tfileposinfo{50, 1, 1, 0};
  current_settings.local_switches = tlocalswitches{cs_check_object};
  tnode* slot = a;
  first_pass_in_place(slot);
  EXPECT_EQ(a->position_in_pass1.line, 7);
  EXPECT_EQ(current_file_position.line, 50);
  EXPECT_TRUE(current_settings.local_switches == tlocalswitches{cs_check_object});
  delete slot;
}

}  // namespace
}  // namespace qxc
