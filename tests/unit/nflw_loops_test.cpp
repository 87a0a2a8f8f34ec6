// Tests of the structured statements: the type checks of if, while, repeat
// and for (conditions, constant folding, loops that cannot run), the
// lowering of the counting loop, and the stored, copied and compared forms.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "driver/globals.h"
#include "nodes/nadd.h"
#include "nodes/nbas.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/nld.h"
#include "nodes/nmat.h"
#include "nodes/passdriver.h"
#include "ncal_firstpass_fixture.h"
#include "nodetestkit.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {
namespace {

using testing_nodes::block;
using testing_nodes::load;
using testing_nodes::normalised_dump;
using testing_nodes::nothing;
using testing_nodes::ord;
using testing_nodes::shown_message_numbers;

// A statement, the normalised tree its type check leaves (empty: not
// compared) and the numbers of the messages it gives.
struct tcheckcase {
  // Label of the case, shown when an expectation fails.
  const char* what;
  // Builds a fresh tree when called, so the nodes come into being inside expect_checks, after the
  // messages of the case before have been cleared.
  std::function<tnode*()> statement;
  const char* tree;
  // Each number is followed by a semicolon, so one warning reads "6018;" and an empty string
  // demands that no message was given.
  const char* messages;
};

// Supplies the variables the statements are built from: four LongInt locals and one Boolean.
// for_loop counts in i, while j and k mostly stand in for bodies, branches or operands, so that
// the dump tells which of two subtrees survived.
class LoopNodes : public testing_nodes::CallPassFixture {
 protected:
  // The base fixture is set up first; the locals are added to what it prepares.
  void SetUp() override {
    CallPassFixture::SetUp();
    i = local("i", longint_type);
    j = local("j", longint_type);
    k = local("k", longint_type);
    n = local("n", longint_type);
    c = local("c", boolean_type);
  }

  // Adds a parameter to the current routine. The second constructor argument is fixed at 1, so the
  // open array test creates its hidden high parameter directly, with 2 and the options that mark
  // it.
  tparavarsym* param(const char* name, tvarspez spez, tdef* type) {
    auto* p = create<tparavarsym>(name, 1, spez, type, tvaroptions{});
    routine->parameter_table->insert_symbol(p, false);
    return p;
  }

  // The statement after its type check (with the messages it gave), kept
  // for the test.
  std::string checked(tnode* node) {
    // keep returns a reference to the slot that holds the tree. The type check may put another
    // node there, as when an if folds to one of its branches, so the result must be read from the
    // slot and not from the pointer passed in.
    tnode*& slot = keep(node);
    check_types_in_place(slot);
    return normalised_dump(slot);
  }

  // Runs the cases one after another, each with its own message list. A failed case does not stop
  // those after it, because the expectations are not fatal.
  void expect_checks(std::initializer_list<tcheckcase> cases) {
    for (const tcheckcase& t : cases) {
      // Cleared before the statement is built, so messages from building it count for this case
      // and those of the previous case do not.
      testing_scanner::shown_messages.clear();
      const std::string tree = checked(t.statement());
      // The cases that end in a type error leave the tree empty: they pin down the message and not
      // the shape that remains after the error.
      if (*t.tree != 0) {
        EXPECT_EQ(tree, t.tree) << t.what;
      }
      // The dump is added to the failure text because a case without an expected tree would
      // otherwise not show what the check produced.
      EXPECT_EQ(shown_message_numbers(), t.messages) << t.what << ": " << tree;
    }
  }

  // What the first pass of the checked statement replaces it by, before
  // that replacement is checked itself.
  std::string lowered(tnode* node) {
    // Does the type check and then calls the node's own first pass by hand. The driver would go on
    // to check the replacement; here it is dumped as built, which is why the expected trees show
    // bare names such as blockn instead of blockn:untyped.
    tnode*& slot = keep(node);
    check_types_in_place(slot);
    // A loop that can never run has become a nothingn by now, and its first pass would say nothing
    // about lowering. The expectation is a non-fatal one because the fatal kind cannot be used in
    // a function that returns a value.
    EXPECT_EQ(slot->nodetype, forn) << normalised_dump(slot);
    tnode* replacement = slot->first_pass();
    // A null result means that the node stays as it is. The text "nil" keeps that case comparable
    // with a dump.
    if (replacement == nullptr) return "nil";
    keep(replacement);
    return normalised_dump(replacement);
  }

  // Counts in i. The body may be null, and the direction is upwards unless the last argument says
  // otherwise.
  tnode* for_loop(tnode* start, tnode* end, tnode* body, bool downwards = false) {
    return fornode_class->create_for(load(i), start, end, body, downwards);
  }

  // Set anew by SetUp for each test, since the test framework creates one fixture object per test.
  tlocalvarsym* i = nullptr;
  tlocalvarsym* j = nullptr;
  tlocalvarsym* k = nullptr;
  tlocalvarsym* n = nullptr;
  tlocalvarsym* c = nullptr;
};

// Constant conditions and bounds: what stays of the statement and which
// messages it gives.
TEST_F(LoopNodes, ConstantConditionsAndBoundsFold) {
  // The last two arguments of create_while_repeat appear in the dump as testatbegin and
  // checknegate: a while passes true and false, a repeat until passes false and true. Loops with a
  // constant condition keep their node, whereas an if is replaced by the chosen branch. For a
  // counting loop the bounds decide: 5 to 1 is empty and vanishes without a warning, 1 to 1 runs
  // once and loses testatbegin, and 1 to n keeps it because n is unknown.
  expect_checks({
      {"while false do s warns at s",
       [&] { return whilerepeatnode_class->create_while_repeat(ord(0, boolean_type), nothing(), true, false); },
       "whilerepeatn:untyped testatbegin(ordconstn:Boolean 0, nothingn:untyped)", "6018;"},
      {"while false without a body stays silent",
       [&] { return whilerepeatnode_class->create_while_repeat(ord(0, boolean_type), nullptr, true, false); },
       "whilerepeatn:untyped testatbegin(ordconstn:Boolean 0)", ""},
      {"repeat s until true stays silent",
       [&] { return whilerepeatnode_class->create_while_repeat(ord(1, boolean_type), nothing(), false, true); },
       "whilerepeatn:untyped checknegate(ordconstn:Boolean 1, nothingn:untyped)", ""},
      {"if true then a else b is a and warns at b",
       [&] {
         // The dropped branch is a nothingn node, which still counts as a statement and brings the
         // warning. A branch that is a null pointer has nothing to drop, so the if without an else
         // further down stays silent.
         return ifnode_class->create_if(ord(1, boolean_type), load(j), nothing());
       },
       "loadn:LongInt j", "6018;"},
      {"if false then a else b is b and warns at a",
       [&] { return ifnode_class->create_if(ord(0, boolean_type), nothing(), load(k)); }, "loadn:LongInt k", "6018;"},
      {"if false then a is nothing and warns at a",
       [&] { return ifnode_class->create_if(ord(0, boolean_type), load(j), nullptr); }, "nothingn:untyped", "6018;"},
      {"if true then a is a, without a dropped branch to warn about",
       [&] { return ifnode_class->create_if(ord(1, boolean_type), load(j), nullptr); }, "loadn:LongInt j", ""},
      {"a compiler-made if never warns",
       [&] { return ifnode_class->create_internal_if(ord(1, boolean_type), load(j), load(k)); }, "loadn:LongInt j",
       ""},
      {"for i := 5 to 1 never runs", [&] { return for_loop(ord(5, longint_type), ord(1, longint_type), load(j)); },
       "nothingn:untyped", ""},
      {"for i := 1 downto 5 never runs",
       [&] { return for_loop(ord(1, longint_type), ord(5, longint_type), load(j), true); }, "nothingn:untyped", ""},
      {"for i := 1 to 1 runs once",
       [&] { return for_loop(ord(1, longint_type), ord(1, longint_type), nothing()); },
       "forn:untyped(loadn:LongInt i, ordconstn:LongInt 1, ordconstn:LongInt 1, nothingn:untyped)", ""},
      {"for i := 5 downto 1 runs at least once",
       [&] { return for_loop(ord(5, longint_type), ord(1, longint_type), nothing(), true); },
       "forn:untyped backward(loadn:LongInt i, ordconstn:LongInt 5, ordconstn:LongInt 1, nothingn:untyped)", ""},
      {"for i := 1 to n may run zero times",
       [&] { return for_loop(ord(1, longint_type), load(n), nothing()); },
       "forn:untyped testatbegin(loadn:LongInt i, ordconstn:LongInt 1, loadn:LongInt n, nothingn:untyped)", ""},
  });
}

// The warning names the dropped statement, not the condition.
TEST_F(LoopNodes, UnreachableCodeIsReportedAtTheDroppedStatement) {
  tnode* dropped = load(k);
  dropped->pos.line = 17;
  dropped->pos.column = 3;
  EXPECT_EQ(checked(ifnode_class->create_if(ord(1, boolean_type), load(j), dropped)), "loadn:LongInt j");
  // Fatal, because the next lines index the first message. checked does not clear the list, so the
  // count covers all messages of this test.
  ASSERT_EQ(testing_scanner::shown_messages.size(), 1u);
  EXPECT_EQ(testing_scanner::shown_messages[0].position.line, 17);
  EXPECT_EQ(testing_scanner::shown_messages[0].position.column, 3);
}

// A not at the top of a loop condition is absorbed by flipping checknegate, and the loop then
// tests c itself. The while starts with the flag off and ends with it on; the repeat until starts
// with it on and ends with it off. An integer is not converted to a Boolean: both the if and the
// while report 4001, and their trees are not compared.
TEST_F(LoopNodes, ConditionsAreBooleans) {
  expect_checks({
      {"while not c tests c with the sense reversed",
       [&] { return whilerepeatnode_class->create_while_repeat(notnode_class->create_not(load(c)), nothing(), true,
                                                                false); },
       "whilerepeatn:untyped testatbegin,checknegate(loadn:Boolean c, nothingn:untyped)", ""},
      {"repeat until not c runs while c holds",
       [&] { return whilerepeatnode_class->create_while_repeat(notnode_class->create_not(load(c)), nothing(), false,
                                                                true); },
       "whilerepeatn:untyped(loadn:Boolean c, nothingn:untyped)", ""},
      {"an if over a boolean variable stays",
       [&] { return ifnode_class->create_if(load(c), load(j), nullptr); },
       "ifn:untyped(loadn:Boolean c, loadn:LongInt j)", ""},
      {"an integer condition is a type error",
       [&] { return ifnode_class->create_if(load(j), nullptr, load(k)); },
       "", "4001;"},
      {"an integer loop condition is a type error",
       [&] { return whilerepeatnode_class->create_while_repeat(load(j), nothing(), true, false); },
       "", "4001;"},
  });
}

// The counting loop becomes a repeat loop over assignments: constant
// bounds need no guard; other bounds are compared first, and those that
// could change while the loop runs are evaluated once into temps.
TEST_F(LoopNodes, CountingLoopsLowerToGuardedRepeatLoops) {
  // A const parameter cannot be assigned in the routine, so the lowering may read it again on each
  // round. The local n could change in the body and has to be copied first.
  tparavarsym* limit = param("limit", vs_const, longint_type);
  // Unlike tcheckcase this has no message column, since a single check after all cases covers the
  // messages.
  struct tcase {
    const char* what;
    std::function<tnode*()> statement;
    const char* tree;
  };
  // In the first case i starts at pred(1) = 0, and each round steps i, runs the body and stops
  // once i >= 10. The body thus sees 1 to 10 and i is left at 10, not 11. Downwards the same works
  // from succ(10) = 11 until i <= 1. With a variable end the guard comes first: for 0 to n with n
  // = -1 the test 0 <= -1 fails, and neither the assignment to i nor the body runs.
  const tcase cases[] = {
      {"constant bounds: no guard",
       [&] { return for_loop(ord(1, longint_type), ord(10, longint_type), load(j)); },
       "blockn(statementn(nothingn), statementn(blockn(statementn(nothingn),"
       " statementn(assignn(loadn:LongInt i, inlinen in_pred_x(callparan(ordconstn:LongInt 1)))),"
       " statementn(whilerepeatn checknegate(gten(loadn:LongInt i, ordconstn:LongInt 10),"
       " blockn(statementn(nothingn), statementn(assignn(loadn:LongInt i,"
       " inlinen in_succ_x(callparan(loadn:LongInt i)))), statementn(loadn:LongInt j)))))))"},
      {"constant bounds downwards",
       [&] { return for_loop(ord(10, longint_type), ord(1, longint_type), load(j), true); },
       "blockn(statementn(nothingn), statementn(blockn(statementn(nothingn),"
       " statementn(assignn(loadn:LongInt i, inlinen in_succ_x(callparan(ordconstn:LongInt 10)))),"
       " statementn(whilerepeatn checknegate(lten(loadn:LongInt i, ordconstn:LongInt 1),"
       " blockn(statementn(nothingn), statementn(assignn(loadn:LongInt i,"
       " inlinen in_pred_x(callparan(loadn:LongInt i)))), statementn(loadn:LongInt j)))))))"},
      {"a variable end goes into a temp before the guard",
       [&] { return for_loop(ord(0, longint_type), load(n), load(j)); },
       "blockn(statementn(nothingn), statementn(tempcreaten size=4), statementn(assignn(temprefn,"
       " loadn:LongInt n)), statementn(ifn(lten(ordconstn:LongInt 0, temprefn),"
       " blockn(statementn(nothingn), statementn(assignn(loadn:LongInt i,"
       " inlinen in_pred_x(callparan(ordconstn:LongInt 0)))),"
       " statementn(whilerepeatn checknegate(gten(loadn:LongInt i, temprefn),"
       " blockn(statementn(nothingn), statementn(assignn(loadn:LongInt i,"
       " inlinen in_succ_x(callparan(loadn:LongInt i)))), statementn(loadn:LongInt j))))))),"
       " statementn(tempdeleten))"},
      {"a const parameter as end is used directly",
       [&] { return for_loop(ord(0, longint_type), load(limit), nullptr); },
       "blockn(statementn(nothingn), statementn(ifn(lten(ordconstn:LongInt 0, loadn:LongInt limit),"
       " blockn(statementn(nothingn), statementn(assignn(loadn:LongInt i,"
       " inlinen in_pred_x(callparan(ordconstn:LongInt 0)))),"
       " statementn(whilerepeatn checknegate(gten(loadn:LongInt i, loadn:LongInt limit),"
       " blockn(statementn(nothingn), statementn(assignn(loadn:LongInt i,"
       " inlinen in_succ_x(callparan(loadn:LongInt i)))))))))))"},
      {"a costly start goes into a temp too",
       [&] { return for_loop(addnode_class->create_binary_operator(muln, load(j), load(k)), load(n), nullptr, true); },
       "blockn(statementn(nothingn), statementn(tempcreaten size=4), statementn(assignn(temprefn,"
       " muln:LongInt(loadn:LongInt j, loadn:LongInt k))), statementn(tempcreaten size=4),"
       " statementn(assignn(temprefn, loadn:LongInt n)), statementn(ifn(gten(temprefn, temprefn),"
       " blockn(statementn(nothingn), statementn(assignn(loadn:LongInt i, temprefn)),"
       " statementn(assignn(loadn:LongInt i, inlinen in_succ_x(callparan(loadn:LongInt i)))),"
       " statementn(whilerepeatn checknegate(lten(loadn:LongInt i, temprefn),"
       " blockn(statementn(nothingn), statementn(assignn(loadn:LongInt i,"
       " inlinen in_pred_x(callparan(loadn:LongInt i)))))))))), statementn(tempdeleten),"
       " statementn(tempdeleten))"},
  };
  // The label in t.what tells which of the long trees differs.
  for (const tcase& t : cases) EXPECT_EQ(lowered(t.statement()), t.tree) << t.what;
  // lowered never clears the message list, so this one check at the end covers every case above.
  EXPECT_EQ(shown_message_numbers(), "");
}

// The lowering steps once before the first value and once past the last;
// at the ends of the 64-bit ranges those steps wrap at run time and are no
// constants of the source to be range-checked.
TEST_F(LoopNodes, LoopsFromTheEndsOfThe64BitRangesGiveNoRangeMessage) {
  // The ends sn and qn are variables, so neither loop can be folded away and the guard has to be
  // built. Each has the type of its loop variable.
  tlocalvarsym* s = local("s", int64_type);
  tlocalvarsym* q = local("q", qword_type);
  tlocalvarsym* sn = local("sn", int64_type);
  tlocalvarsym* qn = local("qn", qword_type);
  // The first assignment of the lowered loop takes pred of this value. In 64 bits that wraps from
  // the lowest Int64 to the highest, and the first succ in the loop wraps back to the wanted
  // start.
  auto lowest_int64 = [] {
    return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(INT64_MIN), int64_type, false);
  };
  // The mirror case: succ of 2^64 - 1 wraps to 0, and the first pred in the loop leads back to
  // 2^64 - 1.
  auto highest_qword = [] {
    return ordconstnode_class->create_ordinal_constant(constexprint_from_qword(UINT64_MAX), qword_type, false);
  };
  // No expected tree here: these cases are about the absence of messages, and the dump is used
  // only in the failure text.
  struct tcase {
    const char* what;
    std::function<tnode*()> statement;
  };
  const tcase cases[] = {
      {"for s := Low(Int64) to sn", [&] { return fornode_class->create_for(load(s), lowest_int64(), load(sn), load(j), false); }},
      {"for q := High(QWord) downto qn",
       [&] { return fornode_class->create_for(load(q), highest_qword(), load(qn), load(j), true); }},
  };
  for (const tcase& t : cases) {
    // Each loop is judged on its own messages, including those from building the constants.
    testing_scanner::shown_messages.clear();
    tnode*& slot = keep(t.statement());
    check_types_in_place(slot);
    // Fatal, unlike the same check in lowered: calling the first pass of some other node would
    // make the rest of the case meaningless.
    ASSERT_EQ(slot->nodetype, forn) << t.what;
    tnode* replacement = slot->first_pass();
    ASSERT_NE(replacement, nullptr) << t.what;
    // The replacement gets a slot of its own, because its type check may replace the root again.
    tnode*& lowered_slot = keep(replacement);
    // This second check is the point of the test. The pred and succ calls made by the lowering get
    // their types here, and here a constant argument at the end of its range could be reported.
    check_types_in_place(lowered_slot);
    EXPECT_EQ(shown_message_numbers(), "") << t.what << ": " << normalised_dump(lowered_slot);
  }
}

// The start and end temps: the guard compares the two temps, the loop
// starts from the start temp and ends at the end temp; the end temp is
// deleted before the start temp, and the start temp is not synchronised
// back at its end.
TEST_F(LoopNodes, BoundsInTempsAreEvaluatedOnceAndReleasedInReverseOrder) {
  // With the product j * k as start and the local n as end, both bounds need a temp. The outer
  // block then holds, from index 0: a nothingn, the start temp and its assignment, the end temp
  // and its assignment, the guarded loop, and the two deletions at 6 and 7.
  tnode*& slot = keep(for_loop(addnode_class->create_binary_operator(muln, load(j), load(k)), load(n), nothing()));
  check_types_in_place(slot);
  tnode* result = keep(slot->first_pass());
  // Walks the statement chain: right leads to the next statement and left is the statement itself.
  // For index 2 it takes two steps to the right. There is no bounds check, so an index past 7
  // would follow a null pointer.
  auto element = [&](int index) {
    tnode* e = static_cast<tblocknode*>(result)->left;
    for (int at = 0; at < index; ++at) e = static_cast<tstatementnode*>(e)->right;
    return static_cast<tstatementnode*>(e)->left;
  };
  // Valid for the nodes that create, refer to or delete a temp, which share this base. The
  // parameter n hides the fixture's variable of that name.
  auto info = [](tnode* n) { return static_cast<ttempbasenode*>(n)->tempinfo; };
  ttempinfo* start = info(element(1));
  ttempinfo* end = info(element(3));
  // Without two different temps the identity checks below would prove nothing, so the test ends
  // here if they are the same.
  ASSERT_NE(start, end);
  // Index 2 must fill the start temp and index 4 the end temp. The dump prints both merely as
  // temprefn, so a mix-up shows only by comparing the tempinfo pointers.
  EXPECT_EQ(info(static_cast<tassignmentnode*>(element(2))->left), start);
  EXPECT_EQ(info(static_cast<tassignmentnode*>(element(4))->left), end);
  // Just the start temp carries this flag; the check on the end temp makes sure it was not set on
  // both.
  EXPECT_TRUE(start->flags.contains(ti_no_final_regsync));
  EXPECT_FALSE(end->flags.contains(ti_no_final_regsync));
  EXPECT_EQ(start->temptype, tt_persistent);
  // The condition of the if is the guard. For an upward loop it is start <= end, so equal bounds
  // still run the loop once.
  auto* guard = static_cast<tbinarynode*>(static_cast<tifnode*>(element(5))->left);
  EXPECT_EQ(guard->nodetype, lten);
  // Marks the comparison as made by the compiler and not written in the source.
  EXPECT_TRUE(guard->flags.contains(nf_internal));
  EXPECT_EQ(info(guard->left), start);
  EXPECT_EQ(info(guard->right), end);
  // The temp created last goes first: index 6 deletes the end temp and index 7 the start temp.
  EXPECT_EQ(info(element(6)), end);
  EXPECT_EQ(info(element(7)), start);
}

// A loop whose variable need not hold the end value afterwards starts
// from the start value itself and steps after the body; a label placed by
// the unroller is jumped to after the initialisation.
TEST_F(LoopNodes, SimpleLoopsStepAfterTheBodyAndEntryLabelsAreJumpedTo) {
  // With this flag the loop becomes i := 1, then body, step, and stop once i > 3. The body sees 1,
  // 2 and 3 and i is left at 4, whereas the usual form would leave it at 3. That is why this form
  // may be used only where the value of i after the loop does not matter.
  auto* simple = static_cast<tfornode*>(for_loop(ord(1, longint_type), ord(3, longint_type), load(j)));
  // Has to be set before lowered runs, since the first pass chooses the form by it.
  simple->loopflags.include(lnf_dont_mind_loopvar_on_exit);
  EXPECT_EQ(lowered(simple),
            "blockn(statementn(nothingn), statementn(blockn(statementn(nothingn),"
            " statementn(assignn(loadn:LongInt i, ordconstn:LongInt 1)),"
            " statementn(whilerepeatn checknegate(gtn(loadn:LongInt i, ordconstn:LongInt 3),"
            " blockn(statementn(nothingn), statementn(loadn:LongInt j), statementn(assignn(loadn:LongInt i,"
            " inlinen in_succ_x(callparan(loadn:LongInt i))))))))))");

  // The label is kept as a tree of its own. The lowered loop contains just a goton to it and no
  // labeln.
  auto* symbol = create<tlabelsym>(shortstring("$optunrol"));
  tnode*& label = keep(labelnode_class->create_label(nullptr, symbol));
  // The same flag is set, yet the loop has the other form: i starts at succ(3) = 4 and is stepped
  // at the top of each round. The goton stands between that assignment and the repeat loop, so a
  // jump finds i already initialised.
  auto* jumped = static_cast<tfornode*>(for_loop(ord(3, longint_type), ord(1, longint_type), nullptr, true));
  jumped->loopflags.include(lnf_dont_mind_loopvar_on_exit);
  jumped->entrylabel = static_cast<tlabelnode*>(label);
  EXPECT_EQ(lowered(jumped),
            "blockn(statementn(nothingn), statementn(blockn(statementn(nothingn),"
            " statementn(assignn(loadn:LongInt i, inlinen in_succ_x(callparan(ordconstn:LongInt 3)))),"
            " statementn(goton), statementn(whilerepeatn checknegate(lten(loadn:LongInt i, ordconstn:LongInt 1),"
            " blockn(statementn(nothingn), statementn(assignn(loadn:LongInt i,"
            " inlinen in_pred_x(callparan(loadn:LongInt i))))))))))");
}

// A body that reported an error is not lowered.
TEST_F(LoopNodes, ALoopWhoseBodyFailedStaysUnlowered) {
  // The end is the variable n, so the loop is not folded away and the body with the error is what
  // decides.
  tnode*& slot = keep(for_loop(ord(1, longint_type), load(n), testing_nodes::error_node()));
  check_types_in_place(slot);
  // With the global flag cleared, the refusal below cannot be put down to it; it has to come from
  // the state of the loop's tree.
  error_already_reported = false;
  EXPECT_EQ(slot->first_pass(), nullptr);
  // The body must still hang on the loop: an unlowered loop keeps its children.
  EXPECT_NE(static_cast<tfornode*>(slot)->fourth, nullptr);
}

// In ISO mode the bounds of a loop over a subrange variable take the
// subrange's base type; otherwise the variable's own type.
TEST_F(LoopNodes, IsoModeCountsInTheBaseTypeOfTheVariable) {
  // A subrange 0..9 stored in 8 bits, so that the variable's own type differs clearly from the
  // base type expected in ISO mode.
  auto* digits = create<torddef>(s8bit, constexprint_from_int64(0), constexprint_from_int64(9), false);
  tlocalvarsym* d = local("d", digits);
  // Runs both modes on a fresh tree. Each round sets or clears the switch itself and so does not
  // depend on the setting it finds.
  for (bool iso : {false, true}) {
    if (iso)
      current_settings.mode_switches.include(m_iso);
    else
      current_settings.mode_switches.exclude(m_iso);
    // The bounds j and k are LongInt, which matches neither expected type by name, so the check
    // has to give them the counting type in each round.
    tnode*& slot = keep(fornode_class->create_for(load(d), load(j), load(k), nullptr, false));
    check_types_in_place(slot);
    auto* loop = static_cast<tfornode*>(slot);
    // The casts bring two different pointer types to their common base, which the conditional
    // expression needs.
    tdef* expected = iso ? static_cast<tdef*>(ptr_sint_type) : static_cast<tdef*>(digits);
    // The children of a for node are the variable in left, the start in right, the end in third
    // and the body in fourth.
    EXPECT_EQ(loop->right->resultdef, expected) << iso;
    EXPECT_EQ(loop->third->resultdef, expected) << iso;
  }
  free_object(digits);
}

// The loop base stores, copies and compares all four children and the
// flags; only the direction takes part in the comparison.
TEST_F(LoopNodes, LoopsAreStoredCopiedAndComparedWithAllFourChildren) {
  // This tree is never type checked, so a constant can stand in for the loop variable and no
  // symbols need to be stored. A check would also fold the loop away, since 1 downto 2 does not
  // run.
  auto* loop = static_cast<tfornode*>(
      fornode_class->create_for(ord(7, longint_type), ord(1, longint_type), ord(2, longint_type), nothing(), true));
  // This flag does not appear in the dump, so its survival is shown only by comparing the
  // loopflags sets below.
  loop->loopflags.include(lnf_varstate);
  // The if has no then branch but has an else, so a null child between two present ones must come
  // back in its place. The block takes the loop in, and the pointer loop remains valid as a part
  // of root.
  tnode* root = keep(block({loop, ifnode_class->create_if(ord(1, boolean_type), nullptr, nothing()),
                            whilerepeatnode_class->create_while_repeat(ord(0, boolean_type), nothing(), false, true)}));
  const std::string shape =
      "blockn(statementn(forn backward,testatbegin(ordconstn 7, ordconstn 1, ordconstn 2, nothingn)),"
      " statementn(ifn(ordconstn 1, nil, nothingn)), statementn(whilerepeatn checknegate(ordconstn 0, nothingn)))";
  // Both ways of duplicating a tree have to pass the same checks: writing and reading it back, and
  // copying it in memory.
  for (tnode* tree : {stored_and_reloaded(root), keep(copy_node_tree(root))}) {
    EXPECT_EQ(normalised_dump(tree), shape);
    EXPECT_TRUE(node_trees_equal(tree, root));
    // The block's left is the first statement, whose own left is the loop.
    auto* again = static_cast<tfornode*>(static_cast<tstatementnode*>(static_cast<tblocknode*>(tree)->left)->left);
    EXPECT_EQ(again->loopflags, loop->loopflags);
  }

  // Each case changes one thing in a copy of the loop and says whether the copy still counts as
  // equal.
  struct tcase {
    const char* what;
    std::function<void(tfornode*)> change;
    bool equal;
  };
  // Dropping testatbegin keeps the loops equal, while dropping backward does not. The children
  // count as well: an end of 3 instead of 2, or a missing body, makes them different.
  const tcase cases[] = {
      {"may run zero times", [](tfornode* f) { f->loopflags.exclude(lnf_testatbegin); }, true},
      {"other direction", [](tfornode* f) { f->loopflags.exclude(lnf_backward); }, false},
      {"other end", [](tfornode* f) { static_cast<tordconstnode*>(f->third)->value = constexprint_from_int64(3); },
       false},
      {"no body", [](tfornode* f) { free_and_nil(f->fourth); }, false},
  };
  for (const tcase& t : cases) {
    // A fresh copy for each case keeps the changes from adding up and leaves the original as the
    // fixed side of the comparison.
    auto* other = static_cast<tfornode*>(keep(copy_node_tree(loop)));
    t.change(other);
    EXPECT_EQ(node_trees_equal(other, loop), t.equal) << t.what;
  }
}

// The tree dump shows all four children of a loop, absent ones as "nil".
TEST_F(LoopNodes, TheTreeDumpShowsFourChildren) {
  // An if serves here, since it has the same four child places as the loops. Its children are the
  // condition, an absent then, a nothingn as else and an unused fourth.
  tnode*& loop = keep(ifnode_class->create_if(load(c), nullptr, nothing()));
  std::string text;
  loop->dump_tree(text);
  const std::size_t then_at = text.find("nil\n");
  const std::size_t else_at = text.find("(nothingn");
  // Checked before the order, because npos is the largest value of its type: a missing else would
  // pass the test then_at < else_at.
  ASSERT_NE(then_at, std::string::npos) << text;
  ASSERT_NE(else_at, std::string::npos) << text;
  // If the condition were missing, find would give npos and this comparison would fail, so it
  // needs no check of its own.
  EXPECT_LT(text.find("(loadn"), then_at) << text;
  EXPECT_LT(then_at, else_at) << text;
  // The search starts behind the else branch, so the nil of the then branch cannot be found a
  // second time.
  EXPECT_NE(text.find("nil\n", else_at), std::string::npos) << "the fourth child\n" << text;
}

// The position is set on the condition before the loop is created around it. No pass runs in
// between, so the constructor itself has to take it over.
TEST_F(LoopNodes, TheStatementStartsAtItsFirstChild) {
  tnode* condition = load(c);
  condition->pos.line = 40;
  condition->pos.column = 9;
  tnode*& loop = keep(whilerepeatnode_class->create_while_repeat(condition, nullptr, true, false));
  EXPECT_EQ(loop->pos.line, 40);
  EXPECT_EQ(loop->pos.column, 9);
}

// An index into a range-checked open array is checked against the hidden
// high value first: an index past it calls the range-error helper.
TEST_F(LoopNodes, AnOpenArrayIndexUnderRangeChecksBuildsItsRangeErrorTest) {
  // A fresh open array type of LongInt. Its ownership depends on where it goes during the test,
  // which is settled at the end.
  tarraydef* open = tarraydef::construct_open();
  open->element_def = longint_type;
  tparavarsym* array = param("a", vs_const, open);
  // An index of the pointer-sized type needs no conversion in any build.
  tlocalvarsym* x = local("x", ptr_sint_type);
  // Names and size of the pointer-sized types differ between builds, so the expected trees are put
  // together from them.
  const std::string sint(ptr_sint_type->type_display_name().view());
  const std::string uint(ptr_uint_type->type_display_name().view());
  const std::string size = std::to_string(ptr_sint_type->byte_size());
  // On for both index checks. The first one runs before the high parameter exists, and the "!"
  // after vecn in its dump marks the error.
  current_settings.local_switches.include(cs_check_range);
  // Without its hidden high value the index is an error, and no check is built.
  EXPECT_EQ(checked(testing_nodes::index(load(array), load(x))),
            "vecn!:LongInt(loadn:{Open} Array Of LongInt a, loadn:" + sint + " x)");
  EXPECT_EQ(shown_message_numbers(), "3203;");
  // Removes the 3203 just confirmed, so the second index has to be silent by itself.
  testing_scanner::shown_messages.clear();

  // Carries the options that mark it as the hidden high parameter and is number 2, right after the
  // array. Once it is in the parameter table the same index expression can be checked.
  auto* high =
      create<tparavarsym>("$highA", 2, vs_const, ptr_sint_type, tvaroptions{vo_is_hidden_para, vo_is_high_para});
  routine->parameter_table->insert_symbol(high, false);
  const std::string tree = checked(testing_nodes::index(load(array), load(x)));
  current_settings.local_switches.exclude(cs_check_range);
  // The index and the high value compare as unsigned numbers.
  EXPECT_EQ(tree, "blockn:LongInt(statementn(nothingn:untyped), statementn(tempcreaten:untyped size=" + size +
                      "), statementn(assignn:untyped(temprefn:" + sint + ", loadn:" + sint +
                      " x)), statementn(ifn:untyped(gten:Boolean(typeconvn:" + uint + "(temprefn:" + sint +
                      "), addn:" + uint + "(typeconvn:" + uint + "(loadn:" + sint + " $highA), ordconstn:" + uint +
                      " 1)), calln:untyped kzr_rangeerror)), statementn(tempdeleten:untyped to-normal),"
                      " statementn(vecn:LongInt(loadn:{Open} Array Of LongInt a, temprefn)))");
  EXPECT_EQ(shown_message_numbers(), "");
  // The table the open array type went into frees it.
  if (open->owner == nullptr) free_object(open);
}

}  // namespace
}  // namespace qxc
