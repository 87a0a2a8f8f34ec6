// Tests of the jump and exception statements: what raise, a goto out of a
// nested routine and exit with a value lower to, the rules of jumps and
// their messages, the routine state the first passes record, and the
// stored exception-block numbers.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "nodes/ncal.h"
#include "nodes/nflw.h"
#include "nodes/passdriver.h"
#include "ncal_firstpass_fixture.h"
#include "nodetestkit.h"
#include "parser/parsestatement.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

using testing_nodes::load;
using testing_nodes::normalised_dump;
using testing_nodes::nothing;
using testing_nodes::shown_message_numbers;
using testing_scanner::shown_messages;

// Routine state for a nested routine, with just enough behaviour for the passes under test.
class tnestedroutineinfo : public tprocinfo {
  QXC_CLASS(tnestedroutineinfo, tprocinfo)

 public:
  // The parent links this state to the enclosing routine's, which is how a jump can be seen to
  // leave the nested routine.
  explicit tnestedroutineinfo(tprocinfo* parent_info) : tprocinfo(parent_info) {}
  // Left empty because these tests generate no code and so need no frame size.
  void compute_frame_size() override {}
};

// The unit-level routine of the fixture (`routine`, level 2) with a class
// type for exceptions and the system unit's jump buffer; a test may enter
// a routine nested in it.
class JumpNodes : public testing_nodes::CallPassFixture {
 protected:
  // The base set-up has to run first: it provides the current routine state saved here and the
  // system symbols searched for JMP_BUF.
  void SetUp() override {
    CallPassFixture::SetUp();
    nflw_initialisation();
    outer_info = current_procinfo;
    jmp_buf_record_type = static_cast<trecorddef*>(find_system_type_symbol(shortstring("JMP_BUF"))->type_def);
    exception_class = create<tobjectdef>(odt_class, shortstring("EFAULT"), nullptr, false);
  }
  // The globals go back to their resting values before the base tears down, so that it finds the
  // outer routine current. `nested` is freed last, because its state belongs to the outer
  // routine's state and points to it through `procdef` until the base is done.
  void TearDown() override {
    current_exception_block = 0;
    current_procinfo = outer_info;
    jmp_buf_record_type = nullptr;
    free_object(exception_class);
    CallPassFixture::TearDown();
    free_and_nil(nested);
  }

  // Runs the complete first pass, including the passes over whatever replaces the statement. Use
  // it for final results and messages; `own_lowering` shows the tree before those later passes
  // touch it.
  tnode* lowered(tnode* statement) {
    tnode*& slot = keep(statement);
    first_pass_in_place(slot);
    return slot;
  }

  // What the statement's own passes make of it: its type check, then its
  // own first pass, whose replacement is not taken through the passes (so
  // that it shows the lowering as built).
  tnode* own_lowering(tnode* statement) {
    tnode*& slot = keep(statement);
    check_types_in_place(slot);
    // A raise or a goto is replaced by its own first pass, but an exit is already done after the
    // type check: exit(5) has become a block by then and is returned as it stands.
    if (slot->nodetype != raisen && slot->nodetype != goton) return slot;
    // A null result means that the statement stays as it is. A replacement gets a slot of its own,
    // since the original still occupies the first one.
    tnode* replacement = slot->first_pass();
    return replacement != nullptr ? keep(replacement) : slot;
  }

  // A routine nested in the fixture's routine becomes current; the outer
  // routine's state owns its state.
  tprocinfo& enter_nested_routine() {
    // Level 3 places it one below the fixture's routine at level 2. A second call overwrites
    // `nested`, so a test that enters several nested routines has to free the previous definition
    // first.
    nested = create<tprocdef>(3, false);
    auto* info = create<tnestedroutineinfo>(outer_info);
    info->procdef = nested;
    current_procinfo = info;
    return *info;
  }

  // A label declared in the table of `owner`, with a jump buffer when asked.
  tlabelsym* label_of(tprocdef* owner, const char* name, bool with_jump_buffer) {
    // The label belongs to `owner` whichever routine is current, which lets a test declare a label
    // in one routine and jump to it from another.
    tlabelsym* label = tlabelsymclass->construct(shortstring(name));
    owner->local_table->insert_symbol(label, false);
    if (with_jump_buffer) {
      // The buffer is an ordinary local of the label's routine named after the label, so label L
      // gets `LABEL$_L`, the name seen in the lowered long jump.
      auto* buffer = create<tlocalvarsym>((std::string("LABEL$_") + name).c_str(), vs_value, jmp_buf_record_type,
                                          tvaroptions{});
      // Marked as written at once, because no statement in these tests fills it before a jump
      // loads it.
      buffer->var_state = vs_written;
      owner->local_table->insert_symbol(buffer, false);
      // This link is what a jump out of a nested routine needs; without it the goto gives 6049
      // even in the right mode.
      label->jump_buffer = buffer;
    }
    return label;
  }

  // State that was current after set-up, restored in TearDown. A test that enters another routine
  // at the same level has to update it.
  tprocinfo* outer_info = nullptr;
  // Null until a test enters a nested routine; owned by the fixture.
  tprocdef* nested = nullptr;
  // Created without a symbol table to own it, so the fixture frees it.
  tobjectdef* exception_class = nullptr;
};

// ---------------------------------------------------------------------------
// Lowering

TEST_F(JumpNodes, StatementsLowerToTheirRunTimeCallsAndAssignments) {
  tlocalvarsym* e = local("E", exception_class);
  tlocalvarsym* p = local("P", void_pointer_type);
  tlocalvarsym* result = local("RESULT", longint_type);
  // exit with a value assigns to this symbol, so the routine needs both a result symbol and a
  // result type before the statement is built.
  routine->result_symbol = result;
  routine->result_def = longint_type;
  struct tcase {
    const char* statement;
    std::function<tnode*()> build;
    std::string expected;
  };
  // Argument chains hold the last argument first: frame, address, object.
  const std::string object = "loadn:" + std::string(exception_class->type_display_name().view()) + " E";
  // With an explicit address, P is passed on and the frame is the constant 0. A plain `raise E`
  // instead passes the address of a label placed just before the call, along with the current
  // frame.
  const std::string raise_at_p = "blockn(statementn(nothingn), statementn(calln kzr_raiseexception(callparan(pointerconstn 0, "
                                 "callparan(loadn:^untyped P, callparan(" + object + "))))))";
  // The 5 of exit(5) is built as a byte and arrives as `ordconstn:LongInt 5`, converted to the
  // type of RESULT. The exit trees carry types because the type check built them; the raise trees
  // come straight from the first pass and carry none.
  const tcase cases[] = {
      {"raise E",
       [&] { return raisenode_class->create_raise(load(e), nullptr, nullptr); },
       "blockn(statementn(nothingn), statementn(labeln(nothingn)), statementn(calln kzr_raiseexception("
       "callparan(inlinen in_get_frame, callparan(addrn(loadn $raiseaddr), callparan(" + object + "))))))"},
      {"raise E at P", [&] { return raisenode_class->create_raise(load(e), load(p), nullptr); }, raise_at_p},
      {"raise", [&] { return raisenode_class->create_raise(nullptr, nullptr, nullptr); },
       "blockn(statementn(nothingn), statementn(calln kzr_popaddrstack), statementn(calln kzr_reraise))"},
      {"exit(5)", [&] { return exitnode_class->create_exit(testing_nodes::ord(5, byte_type)); },
       "blockn:untyped(statementn(nothingn:untyped), statementn(assignn:untyped(loadn:LongInt RESULT, "
       "ordconstn:LongInt 5)), statementn(exitn:untyped))"},
      {"exit", [&] { return exitnode_class->create_exit(nullptr); }, "exitn:untyped"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.statement);
    tnode* tree = own_lowering(c.build());
    EXPECT_EQ(normalised_dump(tree), c.expected);
    // The message list is not cleared between the cases, so one unexpected message also fails
    // those that follow.
    EXPECT_EQ(shown_message_numbers(), "");
  }
}

TEST_F(JumpNodes, RaiseCallsNeverReturnAndTheAddressLabelPrecedesTheCall) {
  tlocalvarsym* e = local("E", exception_class);
  for (bool reraise : {false, true}) {
    SCOPED_TRACE(reraise ? "raise" : "raise E");
    tnode* tree = own_lowering(raisenode_class->create_raise(reraise ? nullptr : load(e), nullptr, nullptr));
    // Both forms end in the run-time call: `raise E` has its address label earlier in the block,
    // and a bare `raise` first pops the address stack. Taking the last statement therefore finds
    // the call in either shape.
    tstatementnode* last = last_statement_of_block(static_cast<tblocknode*>(tree));
    // Stops the test before the cast below if the last statement is something other than a call.
    ASSERT_EQ(last->left->nodetype, calln);
    EXPECT_TRUE(static_cast<tcallnode*>(last->left)->call_flags.contains(cnf_call_never_returns));
  }
}

TEST_F(JumpNodes, TheExitAfterTheResultAssignmentIsInternal) {
  tlocalvarsym* result = local("RESULT", longint_type);
  routine->result_symbol = result;
  routine->result_def = longint_type;
  // The full pass is needed here because `expectloc` is checked below.
  tnode* tree = lowered(exitnode_class->create_exit(testing_nodes::ord(5, longint_type)));
  tnode* exit = last_statement_of_block(static_cast<tblocknode*>(tree))->left;
  ASSERT_EQ(exit->nodetype, exitn);
  EXPECT_TRUE(exit->flags.contains(nf_internal));
  // The value has moved into the assignment in front, so the exit itself must no longer carry one;
  // otherwise it would be handled twice.
  EXPECT_EQ(static_cast<texitnode*>(exit)->left, nullptr);
  EXPECT_EQ(exit->expectloc, LOC_VOID);
}

TEST_F(JumpNodes, RaisingWhatIsNotAClassIsAnError) {
  tlocalvarsym* n = local("N", longint_type);
  tnode* tree = lowered(raisenode_class->create_raise(load(n), nullptr, nullptr));
  EXPECT_EQ(shown_message_numbers(), "4009;");
  EXPECT_TRUE(tree->flags.contains(nf_error));
  // Stops the test when there is no message, since calling back() on an empty list is undefined.
  ASSERT_FALSE(shown_messages.empty());
  EXPECT_NE(shown_messages.back().text.find("LongInt"), std::string::npos) << shown_messages.back().text;
}

// ---------------------------------------------------------------------------
// Gotos out of nested routines

TEST_F(JumpNodes, AGotoToALabelOfTheEnclosingRoutineBecomesALongJump) {
  // The mode switch and the jump buffer are both required; the cases of the jump rules below drop
  // one at a time and get 6049.
  current_settings.mode_switches.include(m_non_local_goto);
  tlabelsym* label = label_of(routine, "L", true);
  // Set on both routines, so that the expectations can show the passes taking it away.
  routine->routine_options.include(po_inline);
  // The label is placed while its own routine is current. The slot reference is used again after
  // further nodes were kept, so it relies on the fixture's slots staying where they are.
  tnode*& outer_label = keep(labelnode_class->create_label(nothing(), label));

  enter_nested_routine();
  nested->routine_options.include(po_inline);
  tnode* jump = own_lowering(gotonode_class->create_goto(label));
  // Arguments are listed last first, so the call receives the label's jump buffer and then the
  // value 1.
  EXPECT_EQ(normalised_dump(jump), "calln kzr_longjmp(callparan(ordconstn 1, callparan(loadn LABEL$_L)))");
  EXPECT_EQ(shown_message_numbers(), "");
  // The goto's pass marks the label itself, which is how the enclosing routine learns of a jump
  // that sits in another routine's code.
  EXPECT_TRUE(label->nonlocal);
  EXPECT_FALSE(nested->routine_options.contains(po_inline)) << "the routine that jumps out is not inlined";

  // The enclosing routine, compiled after it, keeps the label out of reach
  // of inlining.
  current_procinfo = outer_info;
  // This has to follow the goto's pass: the flags expected below belong to a label that is already
  // marked as nonlocal.
  first_pass_in_place(outer_label);
  EXPECT_TRUE(outer_info->flags.contains(pi_has_interproclabel));
  EXPECT_TRUE(outer_info->flags.contains(pi_has_label));
  EXPECT_FALSE(routine->routine_options.contains(po_inline));
  EXPECT_EQ(shown_message_numbers(), "");
}

// The messages of the jump rules.  `nested_goto` puts the goto into a
// routine nested in the label's; otherwise both are in the same routine.
TEST_F(JumpNodes, JumpRulesReportTheirMessages) {
  struct tcase {
    // Doubles as the label's name, so that the labels of all cases can share the routine's local
    // table.
    const char* name;
    bool non_local_mode;
    bool nested_goto;
    bool jump_buffer;
    // Exception block current when the goto and the label are created; 0 means outside any block.
    std::int32_t goto_block, label_block;
    // Routine state before the jump; a set `pi_uses_exceptions` stands for a routine that has an
    // exception frame.
    tprocinfoflags outer_flags, nested_flags;
    const char* expected;
  };
  const tprocinfoflags none{};
  // Different block numbers give 6039 in either direction, also for a jump out of the routine that
  // has mode and buffer. Exception frames are reported once for each routine that has one, so two
  // routines with frames give "6053;6053;" and one gives "6053;".
  const tcase cases[] = {
      {"same routine, same block", false, false, false, 0, 0, none, none, ""},
      {"into a try block", false, false, false, 0, 1, none, none, "6039;"},
      {"out of a try block", false, false, false, 2, 0, none, none, "6039;"},
      {"out of the routine without the mode", false, true, true, 0, 0, none, none, "6049;"},
      {"out of the routine without a jump buffer", true, true, false, 0, 0, none, none, "6049;"},
      {"out of the routine from a try block", true, true, true, 1, 0, none, none, "6039;"},
      {"out of routines with frames", true, true, true, 0, 0, tprocinfoflags{pi_uses_exceptions},
       tprocinfoflags{pi_uses_exceptions}, "6053;6053;"},
      {"out of a routine with a frame", true, true, true, 0, 0, tprocinfoflags{pi_uses_exceptions}, none, "6053;"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.name);
    shown_messages.clear();
    // The previous case may have left its nested routine current, while this case's label has to
    // be placed in the outer one.
    current_procinfo = outer_info;
    // Switches outlive a case, so the mode is taken out first and then added where the case asks
    // for it.
    current_settings.mode_switches.exclude(m_non_local_goto);
    if (c.non_local_mode) current_settings.mode_switches.include(m_non_local_goto);
    outer_info->flags = c.outer_flags;
    tlabelsym* label = label_of(routine, c.name, c.jump_buffer);
    // Nodes take the current block number when they are created, so it is set before each of the
    // two nodes rather than before the passes.
    current_exception_block = c.label_block;
    keep(labelnode_class->create_label(nothing(), label));
    if (c.nested_goto) {
      // The definition of an earlier case is freed before `enter_nested_routine` stores a new one
      // in the same field.
      free_and_nil(nested);
      enter_nested_routine().flags = c.nested_flags;
    }
    current_exception_block = c.goto_block;
    lowered(gotonode_class->create_goto(label));
    current_exception_block = 0;
    EXPECT_EQ(shown_message_numbers(), c.expected);
  }
}

TEST_F(JumpNodes, TheUndefinedLabelMessageNamesTheLabel) {
  // The label has its jump buffer, so the mode, which this test does not switch on, is what is
  // missing. The mixed-case name shows that the message keeps the spelling.
  tlabelsym* label = label_of(routine, "Faraway", true);
  enter_nested_routine();
  lowered(gotonode_class->create_goto(label));
  ASSERT_EQ(shown_message_numbers(), "6049;");
  EXPECT_NE(shown_messages.back().text.find("\"Faraway\""), std::string::npos) << shown_messages.back().text;
}

TEST_F(JumpNodes, JumpsIntoNestedRoutinesAndLabelsOfOtherScopesAreRejected) {
  current_settings.mode_switches.include(m_non_local_goto);
  enter_nested_routine();
  tlabelsym* inner = label_of(nested, "INNER", true);
  tlabelsym* outer = label_of(routine, "OUTER", true);
  // Placed in its own routine and only kept, not taken through a pass, so that the goto below has
  // a target without adding a message.
  keep(labelnode_class->create_label(nothing(), inner));

  // The label of the enclosing routine placed in the nested one.
  lowered(labelnode_class->create_label(nothing(), outer));
  EXPECT_EQ(shown_message_numbers(), "6052;");

  shown_messages.clear();
  // Back in the outer routine, so that the jump goes inwards. The mode and a jump buffer are both
  // present, which shows that they help only for jumps outwards.
  current_procinfo = outer_info;
  lowered(gotonode_class->create_goto(inner));
  EXPECT_EQ(shown_message_numbers(), "6051;");
}

// ---------------------------------------------------------------------------
// Stored form

// Exception blocks are numbered per routine without limit: blocks 1 and 257
// must stay apart in a stored inline body.
TEST_F(JumpNodes, StoredExceptionBlockNumbersKeepAllTheirBits) {
  tlabelsym* label = create<tlabelsym>(shortstring("L"));
  // 257 is 256 + 1, so a stored form that kept just the low eight bits would read it back as 1.
  // That equals the jump's block, and the illegal jump would look like one within a single block.
  current_exception_block = 257;
  tlabelnode* target = labelnode_class->create_label(nothing(), label);
  current_exception_block = 1;
  tgotonode* jump = gotonode_class->create_goto(label);
  current_exception_block = 0;
  // Linked by hand, because no pass has run that could connect the goto with its label; the
  // reloaded goto has to find the reloaded label through this link.
  jump->labelnode = target;
  tnode* tree = testing_nodes::statements({jump, target});
  keep(tree);

  tnode* loaded = stored_and_reloaded(tree);
  auto* loaded_goto = static_cast<tgotonode*>(static_cast<tstatementnode*>(loaded)->left);
  ASSERT_NE(loaded_goto->labelnode, nullptr);
  EXPECT_EQ(loaded_goto->exceptionblock, 1);
  EXPECT_EQ(loaded_goto->labelnode->exceptionblock, 257);

  // Null means that the goto was not replaced; the message shows that the block comparison works
  // on the reloaded numbers.
  EXPECT_EQ(loaded_goto->first_pass(), nullptr);
  EXPECT_EQ(shown_message_numbers(), "6039;") << "the jump still leaves its block";
}

// ---------------------------------------------------------------------------
// Exception blocks

TEST_F(JumpNodes, ExceptionBlocksRecordFramesAndFlagsInTheRoutine) {
  // Frame space is expected in multiples of the jump buffer: one for a try-finally, explicit or
  // implicit, and two for a try-except.
  const std::uint32_t buffer = static_cast<std::uint32_t>(jmp_buf_record_type->byte_size());
  // With a size of 0 the expected space would be 0 too, and the comparison could not notice that
  // nothing was reserved.
  ASSERT_GT(buffer, 0u);
  struct tcase {
    const char* name;
    std::function<tnode*()> build;
    // False for the implicit form, which reserves a buffer as well but must not mark the routine
    // as using exceptions.
    bool uses_exceptions;
    std::uint32_t frame_space;
  };
  // Each protected block holds a constant because an empty one would make the whole statement
  // disappear.
  const tcase cases[] = {
      {"try-except", [] { return tryexceptnode_class->create_try_except(testing_nodes::block({testing_nodes::ord(1, longint_type)}), nothing(), nullptr); },
       true, 2 * buffer},
      {"try-finally", [] { return tryfinallynode_class->create_try_finally(testing_nodes::block({testing_nodes::ord(1, longint_type)}), nothing()); },
       true, buffer},
      {"implicit try-finally",
       [] { return tryfinallynode_class->create_implicit_try_finally(testing_nodes::block({testing_nodes::ord(1, longint_type)}), nothing()); },
       false, buffer},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh state for each case, so that flags and frame space come from this one statement and
    // do not add up over the loop.
    tprocinfo& info = enter_routine();
    info.procdef = routine;
    tnode* tree = lowered(c.build());
    EXPECT_NE(tree->nodetype, nothingn);
    EXPECT_EQ(tree->expectloc, LOC_VOID);
    EXPECT_TRUE(info.flags.contains(pi_do_call));
    EXPECT_EQ(info.flags.contains(pi_uses_exceptions), c.uses_exceptions);
    EXPECT_EQ(info.exception_frame_space, c.frame_space);
  }
  // Entering routines has changed the current state, so the saved pointer follows it; TearDown
  // would otherwise bring back the one from set-up.
  outer_info = current_procinfo;
}

TEST_F(JumpNodes, ExceptionBlocksWithNothingProtectedDisappear) {
  tlocalvarsym* v = local("V", longint_type);
  // Without protected code no exception can arise, so the handler goes too and its load of V is
  // gone from the result.
  tnode* except_tree = lowered(tryexceptnode_class->create_try_except(
      testing_nodes::block({}), testing_nodes::block({load(v)}), nullptr));
  EXPECT_EQ(normalised_dump(except_tree), "nothingn:untyped");
  // The finally part has to run in any case, so it survives as a plain block. A protected block
  // that holds just an empty statement counts as empty here.
  tnode* finally_tree = lowered(tryfinallynode_class->create_try_finally(
      testing_nodes::block({nothing()}), testing_nodes::block({load(v)})));
  EXPECT_EQ(normalised_dump(finally_tree), "blockn:LongInt(statementn(loadn:LongInt V))");
}

TEST_F(JumpNodes, AnOnClauseNeedsAClassAndItsCopySharesTheHandlerTable) {
  tonnode* clause = onnode_class->create_on(nullptr, nothing());
  clause->excepttype = exception_class;
  auto* table = create<tstoredsymtable>(shortstring("E"));
  clause->exceptsymtable = table;
  // Copied before the clause goes through its pass. The copy takes another share of the handler
  // table instead of duplicating it, so the count goes from 1 to 2.
  tnode*& copy = keep(copy_node_tree(clause));
  EXPECT_EQ(table->share_count, 2);
  EXPECT_EQ(static_cast<tonnode*>(copy)->excepttype, exception_class);
  lowered(clause);
  EXPECT_EQ(shown_message_numbers(), "");
  EXPECT_TRUE(current_procinfo->flags.contains(pi_do_call));

  tonnode* wrong = onnode_class->create_on(nullptr, nothing());
  // An old-style object has the same kind of definition but is not a class, which is enough for
  // 4009.
  auto* old_style_object = create<tobjectdef>(odt_object, shortstring("TOLD"), nullptr, false);
  wrong->excepttype = old_style_object;
  lowered(wrong);
  EXPECT_EQ(shown_message_numbers(), "4009;");
  free_object(old_style_object);

  // A clause whose class the parser could not find reports nothing more.
  shown_messages.clear();
  // `excepttype` is left as `create_on` made it, which is the state after a failed lookup; a
  // second complaint about the same class would only repeat the first.
  lowered(onnode_class->create_on(nullptr, nothing()));
  EXPECT_EQ(shown_message_numbers(), "");
}

}  // namespace
}  // namespace qxc
