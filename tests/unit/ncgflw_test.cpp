// The flow-control statements on the test machine: loops, if, exit, break,
// continue, goto and labels, generated and run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/msgidx.h"
#include "hlcg_fixture.h"
#include "ncg/ncgbas.h"
#include "ncg/ncgcon.h"
#include "ncg/ncgflw.h"
#include "ncg/ncgutil.h"
#include "ncg/pass_2.h"
#include "nodes/nbas.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "testcpu.h"

namespace qxc {
namespace {

using testing_cpu::list_text;
using testing_cpu::ttestcgsession;
using testing_cpu::ttestinstruction;
using testing_hlcg::error_of;

// Adds a constant to a register: the body of the loops below.
class ncgflw_step_node : public tcgnothingnode {
  QXC_NODE_CLASS(ncgflw_step_node, tcgnothingnode)

  ncgflw_step_node(TRegister r, std::int64_t amount) : counter(r), amount(amount) {}
  explicit ncgflw_step_node(tnode_empty_tag e) : tcgnothingnode(e) {}

  void generate_code() override {
    tcgnothingnode::generate_code();
    current_cg->operation_constant_register(current_asmdata->current_list, OP_ADD, OS_64, amount, counter);
  }

  TRegister counter = 0;
  std::int64_t amount = 0;
};

// A Boolean that compares a register with a constant and leaves its value
// as a jump.
class ncgflw_compare_node : public tcgnothingnode {
  QXC_NODE_CLASS(ncgflw_compare_node, tcgnothingnode)

  ncgflw_compare_node(TRegister r, TOpCmp cmp, std::int64_t value, tdef* boolean)
      : counter(r), cmp(cmp), value(value) {
    resultdef = boolean;
  }
  explicit ncgflw_compare_node(tnode_empty_tag e) : tcgnothingnode(e) {}

  void generate_code() override {
    TAsmList* list = current_asmdata->current_list;
    TAsmLabel* true_label = nullptr;
    TAsmLabel* false_label = nullptr;
    current_asmdata->create_jump_label(true_label);
    current_asmdata->create_jump_label(false_label);
    current_cg->compare_constant_register_and_branch(list, OS_64, cmp, value, counter, true_label);
    current_cg->jump_always(list, false_label);
    make_jump_location(location, true_label, false_label);
  }

  TRegister counter = 0;
  TOpCmp cmp = OC_NONE;
  std::int64_t value = 0;
};

class NcgFlwTest : public testing_hlcg::HlCgFixture {
 protected:
  void SetUp() override {
    HlCgFixture::SetUp();
    saved_basic = {nothingnode_class, statementnode_class, blocknode_class};
    saved_flow = {whilerepeatnode_class, ifnode_class,    fornode_class,        exitnode_class,
                  breaknode_class,       continuenode_class, gotonode_class,    labelnode_class,
                  raisenode_class,       tryexceptnode_class, tryfinallynode_class, onnode_class};
    ncgbas_initialisation();
    ncgflw_initialisation();
    ncgutil_initialisation();
    reset_pass_2_state();
    own_list = current_asmdata->current_list;
    boolean = keep(create<torddef>(pasbool1, testing_hlcg::ordinal_value(0), testing_hlcg::ordinal_value(1), false));
    current_settings.optimizer_switches = toptimizerswitches();
    current_settings.alignment.loop_align = 16;
    current_settings.alignment.jump_align = 8;
  }
  void TearDown() override {
    for (tnode* node : nodes) delete node;
    nothingnode_class = static_cast<const tnothingnode_class*>(saved_basic[0]);
    statementnode_class = static_cast<const tstatementnode_class*>(saved_basic[1]);
    blocknode_class = static_cast<const tblocknode_class*>(saved_basic[2]);
    whilerepeatnode_class = static_cast<const twhilerepeatnode_class*>(saved_flow[0]);
    ifnode_class = static_cast<const tifnode_class*>(saved_flow[1]);
    fornode_class = static_cast<const tfornode_class*>(saved_flow[2]);
    exitnode_class = static_cast<const texitnode_class*>(saved_flow[3]);
    breaknode_class = static_cast<const tbreaknode_class*>(saved_flow[4]);
    continuenode_class = static_cast<const tcontinuenode_class*>(saved_flow[5]);
    gotonode_class = static_cast<const tgotonode_class*>(saved_flow[6]);
    labelnode_class = static_cast<const tlabelnode_class*>(saved_flow[7]);
    raisenode_class = static_cast<const traisenode_class*>(saved_flow[8]);
    tryexceptnode_class = static_cast<const ttryexceptnode_class*>(saved_flow[9]);
    tryfinallynode_class = static_cast<const ttryfinallynode_class*>(saved_flow[10]);
    onnode_class = static_cast<const tonnode_class*>(saved_flow[11]);
    reset_pass_2_state();
    current_asmdata->current_list = own_list;
    HlCgFixture::TearDown();
  }

  // A fresh register set to `initial` at the start of the session's list.
  TRegister counter(ttestcgsession& session, std::int64_t initial = 0) {
    TRegister r = session.cg->new_integer_register(&session.list, OS_64);
    session.cg->load_constant_to_register(&session.list, OS_64, initial, r);
    return r;
  }
  tnode* step(TRegister r, std::int64_t amount = 1) { return new ncgflw_step_node(r, amount); }
  tnode* compare(TRegister r, TOpCmp cmp, std::int64_t value) { return new ncgflw_compare_node(r, cmp, value, boolean); }
  tnode* constant(bool value) {
    tnode* node = new tcgordconstnode(testing_hlcg::ordinal_value(value ? 1 : 0), boolean, false);
    node->resultdef = boolean;
    return node;
  }
  tnode* statements(const std::vector<tnode*>& list) {
    tnode* next = nullptr;
    for (auto it = list.rbegin(); it != list.rend(); ++it) next = statementnode_class->create_statement(*it, next);
    return next;
  }
  tnode* while_loop(tnode* condition, tnode* body) {
    return whilerepeatnode_class->create_while_repeat(condition, body, true, false);
  }
  // repeat body until condition
  tnode* repeat_loop(tnode* body, tnode* condition) {
    return whilerepeatnode_class->create_while_repeat(condition, body, false, true);
  }
  tnode* if_statement(tnode* condition, tnode* then_part, tnode* else_part = nullptr) {
    return ifnode_class->create_if(condition, then_part, else_part);
  }
  // A label symbol without an owner table: the label node made for it
  // frees it.
  tlabelsym* label_symbol(const char* name) { return create<tlabelsym>(shortstring(name)); }
  tnode* keep_tree(tnode* node) {
    nodes.push_back(node);
    return node;
  }
  // Generates the body into the session's list, followed by the routine's
  // exit label; whether that failed.
  bool generate(ttestcgsession& session, tnode* body) {
    current_asmdata->current_list = &session.list;
    current_asmdata->create_jump_label(current_procinfo->exit_label);
    keep_tree(body);
    code_generation_failed = false;
    if (!body->flags.contains(nf_error)) generate_node_code(body);
    const bool failed = code_generation_failed;
    session.cg->emit_label(&session.list, current_procinfo->exit_label);
    return failed;
  }
  // Runs the session's list; the final value of each register.
  std::vector<std::uint64_t> run(ttestcgsession& session, const std::vector<TRegister>& registers) {
    testing_cpu::ttestmachine machine = machine_for(false);
    EXPECT_TRUE(machine.run(session.list, 10000)) << machine.failure << "\n" << list_text(session.list);
    std::vector<std::uint64_t> values;
    for (TRegister r : registers) values.push_back(machine.read_register(r));
    return values;
  }
  template <class T>
  static int count_items(const TAsmList& list) {
    int n = 0;
    for (TLinkedListItem* item = list.first; item != nullptr; item = item->next)
      if (dynamic_cast<T*>(item) != nullptr) ++n;
    return n;
  }

  std::vector<const void*> saved_basic;
  std::vector<const void*> saved_flow;
  std::vector<tnode*> nodes;
  TAsmList* own_list = nullptr;
  tdef* boolean = nullptr;
};

// ---------------------------------------------------------------------------
// Classes

TEST_F(NcgFlwTest, TheClassVariablesMakeCodeGeneratingNodes) {
  tlabelsym* sym = label_symbol("L");
  struct made_case {
    tnode* node;
    const TClassInfo* expected;
  };
  const made_case cases[] = {
      {whilerepeatnode_class->create_while_repeat(nullptr, nullptr, true, false), tcgwhilerepeatnode::static_class()},
      {whilerepeatnode_class->create_loop(whilerepeatn, nullptr, nullptr, nullptr, nullptr),
       tcgwhilerepeatnode::static_class()},
      {ifnode_class->create_if(nullptr, nullptr, nullptr), tcgifnode::static_class()},
      {ifnode_class->create_internal_if(nullptr, nullptr, nullptr), tcgifnode::static_class()},
      {fornode_class->create_for(nullptr, nullptr, nullptr, nullptr, false), tcgfornode::static_class()},
      {exitnode_class->create_exit(nullptr), tcgexitnode::static_class()},
      {breaknode_class->create_break(), tcgbreaknode::static_class()},
      {continuenode_class->create_continue(), tcgcontinuenode::static_class()},
      {gotonode_class->create_goto(sym), tcggotonode::static_class()},
      {labelnode_class->create_label(nullptr, sym), tcglabelnode::static_class()},
      {raisenode_class->create_raise(nullptr, nullptr, nullptr), tcgraisenode::static_class()},
      {tryexceptnode_class->create_try_except(nullptr, nullptr, nullptr), tcgtryexceptnode::static_class()},
      {tryfinallynode_class->create_try_finally(nullptr, nullptr), tcgtryfinallynode::static_class()},
      {tryfinallynode_class->create_implicit_try_finally(nullptr, nullptr), tcgtryfinallynode::static_class()},
      {onnode_class->create_on(nullptr, nullptr), tcgonnode::static_class()},
  };
  for (const made_case& c : cases) {
    keep_tree(c.node);
    EXPECT_EQ(c.node->class_type(), c.expected) << c.expected->name;
    // A copy keeps the class.
    EXPECT_EQ(keep_tree(c.node->copy_node())->class_type(), c.expected) << c.expected->name;
  }
  EXPECT_TRUE(static_cast<ttryfinallynode*>(cases[13].node)->implicit);
  EXPECT_TRUE(cases[3].node->flags.contains(nf_internal));
  EXPECT_TRUE(static_cast<tloopnode*>(cases[0].node)->loopflags.contains(lnf_testatbegin));
}

// ---------------------------------------------------------------------------
// Loops

TEST_F(NcgFlwTest, LoopsRunAsOftenAsTheirConditionSays) {
  struct loop_case {
    const char* name;
    bool repeat;
    TOpCmp cmp;  // of the counter with `limit`
    std::int64_t start, limit, expected;
  };
  const loop_case cases[] = {
      {"while counting up", false, OC_LT, 0, 10, 10},
      {"while false at once", false, OC_LT, 20, 10, 20},
      {"repeat until reached", true, OC_GTE, 0, 10, 10},
      {"repeat until true at once runs once", true, OC_GTE, 20, 10, 21},
  };
  for (const loop_case& c : cases) {
    ttestcgsession session;
    TRegister r = counter(session, c.start);
    tnode* loop = c.repeat ? repeat_loop(step(r), compare(r, c.cmp, c.limit)) : while_loop(compare(r, c.cmp, c.limit), step(r));
    EXPECT_FALSE(generate(session, loop)) << c.name;
    EXPECT_EQ(run(session, {r})[0], static_cast<std::uint64_t>(c.expected)) << c.name << "\n" << list_text(session.list);
    EXPECT_TRUE(loop->location.kind == LOC_VOID) << c.name;
  }
}

TEST_F(NcgFlwTest, RepeatUntilTrueIsOnePassWithoutAJumpBack) {
  ttestcgsession session;
  TRegister r = counter(session);
  tnode* loop = repeat_loop(step(r), constant(true));
  EXPECT_FALSE(generate(session, loop));
  EXPECT_EQ(run(session, {r})[0], 1u);
  // The body, then one unconditional jump forward to the end.
  int jumps = 0;
  int labels_seen = 0;
  for (TLinkedListItem* item = session.list.first; item != nullptr; item = item->next) {
    if (dynamic_cast<tai_label*>(item) != nullptr) ++labels_seen;
    if (auto* instruction = dynamic_cast<ttestinstruction*>(item); instruction != nullptr) {
      EXPECT_NE(instruction->test_op, testing_cpu::tm_cmpb) << list_text(session.list);
      if (instruction->test_op == testing_cpu::tm_jmp) {
        ++jumps;
        // Its target comes after it.
        bool forward = false;
        for (TLinkedListItem* later = item->next; later != nullptr; later = later->next)
          if (auto* label = dynamic_cast<tai_label*>(later); label != nullptr && label->label == instruction->target)
            forward = true;
        EXPECT_TRUE(forward) << list_text(session.list);
      }
    }
  }
  EXPECT_EQ(jumps, 1) << list_text(session.list);
}

TEST_F(NcgFlwTest, AnAlignmentItemPrecedesALoopUnlessOptimisingForSize) {
  for (bool for_size : {false, true}) {
    ttestcgsession session;
    if (for_size) current_settings.optimizer_switches.include(cs_opt_size);
    TRegister r = counter(session);
    generate(session, while_loop(compare(r, OC_LT, 3), step(r)));
    int aligns = 0;
    for (TLinkedListItem* item = session.list.first; item != nullptr; item = item->next)
      if (auto* align = dynamic_cast<tai_align_abstract*>(item); align != nullptr) {
        ++aligns;
        EXPECT_EQ(align->alignment, 16);
        // Right before the loop's first label.
        EXPECT_NE(dynamic_cast<tai_label*>(item->next), nullptr);
      }
    EXPECT_EQ(aligns, for_size ? 0 : 1) << list_text(session.list);
    current_settings.optimizer_switches.exclude(cs_opt_size);
  }
}

TEST_F(NcgFlwTest, BreakAndContinueInNestedLoopsReachTheirOwnLoop) {
  // while outer < 4 do begin
  //   outer += 1;
  //   while inner < 100 do begin        { inner counts on across passes }
  //     inner += 1;
  //     if outer >= 3 then continue;    { the inner loop's own condition }
  //     if inner >= 3 then break;
  //     total += 1
  //   end;
  //   if outer >= 2 then continue;
  //   skipped += 1
  // end
  ttestcgsession second;
  TRegister outer = counter(second);
  TRegister inner = counter(second);
  TRegister total = counter(second);
  TRegister skipped = counter(second);
  tnode* inner_loop = while_loop(
      compare(inner, OC_LT, 100),
      statements({step(inner), if_statement(compare(outer, OC_GTE, 3), continuenode_class->create_continue()),
                  if_statement(compare(inner, OC_GTE, 3), breaknode_class->create_break()), step(total)}));
  tnode* outer_loop = while_loop(compare(outer, OC_LT, 4),
                                 statements({step(outer), inner_loop,
                                             if_statement(compare(outer, OC_GTE, 2), continuenode_class->create_continue()),
                                             step(skipped)}));
  EXPECT_FALSE(generate(second, outer_loop));
  const std::vector<std::uint64_t> values = run(second, {outer, inner, total, skipped});
  // Pass 1: inner 1 and 2 add to total, 3 breaks; pass 2: 4 breaks; passes
  // 3 continues the inner loop until its condition fails, and in pass 4
  // it fails at once.
  EXPECT_EQ(values[0], 4u);
  EXPECT_EQ(values[1], 100u);
  EXPECT_EQ(values[2], 2u);
  EXPECT_EQ(values[3], 1u);
  EXPECT_EQ(current_procinfo->break_label, nullptr);
  EXPECT_EQ(current_procinfo->continue_label, nullptr);
  EXPECT_FALSE(active_flow_control.contains(fc_break));
  EXPECT_FALSE(active_flow_control.contains(fc_continue));
  EXPECT_FALSE(active_flow_control.contains(fc_inflowcontrol));
}

TEST_F(NcgFlwTest, BreakOrContinueOutsideALoopIsReportedOnceAndFails) {
  struct misplaced_case {
    bool is_break;
    std::int32_t number;
  };
  for (const misplaced_case c : {misplaced_case{true, 6044}, misplaced_case{false, 6045}}) {
    ttestcgsession session;
    testing_scanner::shown_messages.clear();
    tnode* jump = c.is_break ? static_cast<tnode*>(breaknode_class->create_break())
                             : static_cast<tnode*>(continuenode_class->create_continue());
    tnode* body = statements({jump});
    EXPECT_TRUE(generate(session, body));
    EXPECT_TRUE(jump->flags.contains(nf_error));
    EXPECT_EQ(testing_symtable::SymtableFixture::message_numbers(), std::vector<std::int32_t>{c.number});
    EXPECT_TRUE(active_flow_control.contains(c.is_break ? fc_break : fc_continue));
    EXPECT_EQ(count_items<ttestinstruction>(session.list), 0) << list_text(session.list);
    reset_pass_2_state();
  }
}

TEST_F(NcgFlwTest, ACountingLoopIsAnInternalError) {
  ttestcgsession session;
  tnode* loop = keep_tree(fornode_class->create_for(nullptr, nullptr, nullptr, nullptr, false));
  current_asmdata->current_list = &session.list;
  EXPECT_EQ(error_of([&] { generate_node_code(loop); }), 2015082501);
}

// ---------------------------------------------------------------------------
// if

TEST_F(NcgFlwTest, IfTakesTheRightPart) {
  struct if_case {
    const char* name;
    std::int64_t start;
    bool with_then, with_else;
    std::int64_t expected;  // then adds 1, else adds 10
  };
  const if_case cases[] = {
      {"then taken", 5, true, true, 6},   {"else taken", 0, true, true, 10}, {"then only, taken", 5, true, false, 6},
      {"then only, skipped", 0, true, false, 0}, {"else only, taken", 0, false, true, 10},
      {"else only, skipped", 5, false, true, 5},
  };
  for (const if_case& c : cases) {
    ttestcgsession session;
    TRegister r = counter(session, c.start);
    tnode* statement =
        if_statement(compare(r, OC_GTE, 1), c.with_then ? step(r, 1) : nullptr, c.with_else ? step(r, 10) : nullptr);
    EXPECT_FALSE(generate(session, statement)) << c.name;
    EXPECT_EQ(run(session, {r})[0], static_cast<std::uint64_t>(c.expected)) << c.name << "\n" << list_text(session.list);
    // Only an if without an else part aligns its end.
    EXPECT_EQ(count_items<tai_align_abstract>(session.list), c.with_else ? 0 : 1) << c.name;
  }
  EXPECT_FALSE(active_flow_control.contains(fc_inflowcontrol));
}

TEST_F(NcgFlwTest, AnIfWhoseConditionFailedFailsWithoutCode) {
  ttestcgsession session;
  TRegister r = counter(session);
  tnode* condition = compare(r, OC_GTE, 1);
  condition->flags.include(nf_error);
  tnode* statement = if_statement(condition, step(r, 1), step(r, 10));
  const int before = count_items<ttestinstruction>(session.list);
  EXPECT_TRUE(generate(session, statement));
  EXPECT_TRUE(statement->flags.contains(nf_error));
  EXPECT_EQ(count_items<ttestinstruction>(session.list), before) << list_text(session.list);
  EXPECT_FALSE(active_flow_control.contains(fc_inflowcontrol));
}

TEST_F(NcgFlwTest, TheJumpOverTheElsePartCarriesTheLineOfTheThenPart) {
  ttestcgsession session;
  TRegister r = counter(session, 5);
  tnode* condition = compare(r, OC_GTE, 1);
  tnode* then_part = step(r, 1);
  tnode* else_part = step(r, 10);
  tnode* statement = if_statement(condition, then_part, else_part);
  statement->pos.line = 10;
  condition->pos.line = 10;
  then_part->pos.line = 20;
  else_part->pos.line = 30;
  generate(session, statement);
  const TAsmLabel* false_label = condition->location.false_label;
  tai* before_false = nullptr;
  for (TLinkedListItem* item = session.list.first; item != nullptr; item = item->next)
    if (auto* label = dynamic_cast<tai_label*>(item); label != nullptr && label->label == false_label)
      before_false = static_cast<tai*>(item->previous);
  auto* jump = dynamic_cast<ttestinstruction*>(before_false);
  ASSERT_NE(jump, nullptr) << list_text(session.list);
  EXPECT_EQ(jump->test_op, testing_cpu::tm_jmp);
  EXPECT_EQ(jump->position.line, 20);
}

// ---------------------------------------------------------------------------
// exit, goto and labels

TEST_F(NcgFlwTest, ExitLeavesALoopForTheRoutinesExitLabel) {
  ttestcgsession session;
  TRegister r = counter(session);
  TRegister after = counter(session);
  tnode* body = statements(
      {while_loop(compare(r, OC_LT, 10),
                  statements({step(r), if_statement(compare(r, OC_GTE, 3), exitnode_class->create_exit(nullptr))})),
       step(after)});
  EXPECT_FALSE(generate(session, body));
  const std::vector<std::uint64_t> values = run(session, {r, after});
  EXPECT_EQ(values[0], 3u);
  EXPECT_EQ(values[1], 0u);
  // The fact goes out of the loop; without the block's flag it is no goto.
  EXPECT_TRUE(active_flow_control.contains(fc_exit));
  EXPECT_FALSE(active_flow_control.contains(fc_gotolabel));

  // Inside a block with its own exit label the exit counts as a goto too.
  ttestcgsession second;
  reset_pass_2_state();
  active_flow_control.include(fc_no_direct_exit);
  generate(second, exitnode_class->create_exit(nullptr));
  EXPECT_TRUE(active_flow_control.contains(fc_exit));
  EXPECT_TRUE(active_flow_control.contains(fc_gotolabel));
}

TEST_F(NcgFlwTest, ExitGeneratesItsResultAssignmentFirst) {
  ttestcgsession session;
  TRegister r = counter(session);
  TRegister after = counter(session);
  // The result assignment stands in as a statement of its own.
  auto* exit_statement = static_cast<texitnode*>(exitnode_class->create_exit(nullptr));
  exit_statement->left = step(r, 7);
  EXPECT_FALSE(generate(session, statements({exit_statement, step(after)})));
  const std::vector<std::uint64_t> values = run(session, {r, after});
  EXPECT_EQ(values[0], 7u);
  EXPECT_EQ(values[1], 0u);
}

TEST_F(NcgFlwTest, AGotoJumpsToItsLabelNode) {
  ttestcgsession session;
  TRegister r = counter(session);
  tlabelsym* sym = label_symbol("SKIP");
  tnode* label = labelnode_class->create_label(step(r, 1), sym);
  auto* jump = static_cast<tgotonode*>(gotonode_class->create_goto(sym));
  jump->labelnode = static_cast<tlabelnode*>(label);
  EXPECT_FALSE(generate(session, statements({jump, step(r, 100), label})));
  EXPECT_EQ(run(session, {r})[0], 1u);
  EXPECT_TRUE(active_flow_control.contains(fc_gotolabel));
  // One label, made once.
  TAsmLabel* made = static_cast<tcglabelnode*>(label)->get_asm_label();
  EXPECT_EQ(jump->location.kind, LOC_VOID);
  EXPECT_EQ(static_cast<tcglabelnode*>(label)->get_asm_label(), made);
  int defined = 0;
  for (TLinkedListItem* item = session.list.first; item != nullptr; item = item->next)
    if (auto* l = dynamic_cast<tai_label*>(item); l != nullptr && l->label == made) ++defined;
  EXPECT_EQ(defined, 1);

  // A goto the first pass left unresolved.
  tnode* unresolved = keep_tree(gotonode_class->create_goto(sym));
  EXPECT_EQ(error_of([&] { generate_node_code(unresolved); }), 2027010440);
}

TEST_F(NcgFlwTest, ALabelOfANonLocalGotoHasTheModulePrefixAndItsSymbolsLabelToo) {
  ttestcgsession session;
  current_asmdata->current_list = &session.list;
  tlabelsym* local = label_symbol("LOCAL");
  tlabelsym* nonlocal = label_symbol("OUTER");
  nonlocal->nonlocal = true;
  auto* plain = static_cast<tcglabelnode*>(keep_tree(labelnode_class->create_label(nullptr, local)));
  auto* far = static_cast<tcglabelnode*>(keep_tree(labelnode_class->create_label(nullptr, nonlocal)));
  const std::string plain_name = plain->get_asm_label()->name_text().str();
  const std::string far_name = far->get_asm_label()->name_text().str();
  EXPECT_NE(far_name.find("MYUNIT"), std::string::npos) << far_name;
  EXPECT_EQ(plain_name.find("MYUNIT"), std::string::npos) << plain_name;

  // A symbol's own label is emitted right after the node's.
  TAsmLabel* own = nullptr;
  current_asmdata->create_jump_label(own);
  local->asm_label = own;
  generate_node_code(plain);
  ASSERT_EQ(count_items<tai_label>(session.list), 2);
  EXPECT_EQ(static_cast<tai_label*>(session.list.first)->label, plain->get_asm_label());
  EXPECT_EQ(static_cast<tai_label*>(session.list.last)->label, own);
  local->asm_label = nullptr;
}

}  // namespace
}  // namespace qxc
