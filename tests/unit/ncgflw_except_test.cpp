// Protected regions on the test machine: the frames of try/except, on
// clauses, else blocks and try/finally, and the routes of exit, break and
// continue out of them, run with the library's frame routines answering by
// name.  An exception is staged by a set-jump that returns non-zero, as it
// does when the library unwinds to the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgobj.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/msgidx.h"
#include "hlcg_fixture.h"
#include "hlcgcall_fixture.h"
#include "ncg/ncgbas.h"
#include "ncg/ncgflw.h"
#include "ncg/ncgutil.h"
#include "ncg/pass_2.h"
#include "nodes/nbas.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "testcpu.h"

namespace qxc {
namespace {

using testing_cpu::list_text;
using testing_cpu::ttestcall;
using testing_cpu::ttestcallrecorder;
using testing_cpu::ttestcallsession;
using testing_cpu::ttestmachine;

// A statement that calls the routine "MARK_<name>", which the machine
// records in the trace.
class ncgflwexc_mark_node : public tcgnothingnode {
  QXC_NODE_CLASS(ncgflwexc_mark_node, tcgnothingnode)

  // A call, so that a block of marks is not an empty statement.
  explicit ncgflwexc_mark_node(std::string name) : name(std::move(name)) { nodetype = calln; }
  explicit ncgflwexc_mark_node(tnode_empty_tag e) : tcgnothingnode(e) {}

  void generate_code() override {
    tcgnothingnode::generate_code();
    current_cg->call_routine_by_name(current_asmdata->current_list, shortstring("MARK_" + name), false);
  }

  std::string name;
};

// How the library answers: which set-jump calls return as unwound (by
// their number from 1), and which kzr_catches calls match.
struct ncgflwexc_script {
  std::vector<int> unwinding_setjmps;
  std::vector<int> matching_catches;
};

class NcgFlwExceptTest : public testing_cpu::HlCallFixture {
 protected:
  void SetUp() override {
    HlCallFixture::SetUp();
    saved_basic = {nothingnode_class, statementnode_class, blocknode_class};
    saved_flow = {exitnode_class, breaknode_class, continuenode_class, tryexceptnode_class, tryfinallynode_class,
                  onnode_class};
    ncgbas_initialisation();
    ncgflw_initialisation();
    ncgutil_initialisation();
    reset_pass_2_state();
    reset_ncgflw_state();
    own_list = current_asmdata->current_list;
    fresh_session();
    exception_class = exception_class_with_layout("EFOO");
  }
  void TearDown() override {
    for (tnode* node : nodes) delete node;
    session.reset();
    current_asmdata->current_list = own_list;
    nothingnode_class = static_cast<const tnothingnode_class*>(saved_basic[0]);
    statementnode_class = static_cast<const tstatementnode_class*>(saved_basic[1]);
    blocknode_class = static_cast<const tblocknode_class*>(saved_basic[2]);
    exitnode_class = static_cast<const texitnode_class*>(saved_flow[0]);
    breaknode_class = static_cast<const tbreaknode_class*>(saved_flow[1]);
    continuenode_class = static_cast<const tcontinuenode_class*>(saved_flow[2]);
    tryexceptnode_class = static_cast<const ttryexceptnode_class*>(saved_flow[3]);
    tryfinallynode_class = static_cast<const ttryfinallynode_class*>(saved_flow[4]);
    onnode_class = static_cast<const tonnode_class*>(saved_flow[5]);
    reset_pass_2_state();
    reset_ncgflw_state();
    HlCallFixture::TearDown();
  }

  // A class of the unit with a method table and the record of its layout
  // under the name the on clause looks it up by.
  tobjectdef* exception_class_with_layout(const char* name) {
    TSymtable* unit = test_module->interface_symtable;
    auto* cls = create<tobjectdef>(odt_class, shortstring(name), nullptr, false);
    if (cls->owner == nullptr) unit->add_definition(cls);
    cls->owner = unit;
    cls->object_options.include(oo_has_vmt);
    auto* fields = create<trecordsymtable>("VMT", 8, 1, 8);
    auto* layout = create<trecorddef>(shortstring("VMT"), fields);
    if (layout->owner == nullptr) unit->add_definition(layout);
    unit->insert_symbol(ttypesymclass->construct(cls->vmt_layout_record_name(), layout), false);
    return cls;
  }

  // A new session: the old one goes first, putting back the routine it
  // replaced.
  void fresh_session() {
    session.reset();
    session = std::make_unique<ttestcallsession>();
    current_asmdata->current_list = &session->list;
  }

  tnode* mark(const char* name) { return new ncgflwexc_mark_node(name); }
  tnode* statements(const std::vector<tnode*>& list) {
    tnode* next = nullptr;
    for (auto it = list.rbegin(); it != list.rend(); ++it) next = statementnode_class->create_statement(*it, next);
    return blocknode_class->create_block(next);
  }
  tnode* try_finally(tnode* protected_block, tnode* finally_block) {
    return tryfinallynode_class->create_try_finally(protected_block, finally_block);
  }
  tnode* try_except(tnode* protected_block, tnode* handlers, tnode* else_block) {
    return tryexceptnode_class->create_try_except(protected_block, handlers, else_block);
  }
  // An on clause for the test's exception class with a variable "E".
  tonnode* on_clause(tnode* handler, tonnode* next = nullptr) {
    tonnode* clause = onnode_class->create_on(next, handler);
    clause->excepttype = exception_class;
    clause->exceptsymtable = create<tstt_excepTSymtable>();
    clause->exceptsymtable->insert_symbol(
        tlocalvarsymclass->construct(shortstring("E"), vs_value, exception_class, tvaroptions{}), true);
    return clause;
  }

  // Generates the body as the routine's code, inside a loop when asked:
  // the routine's exit label and the loop's break and continue labels are
  // marked after it.
  bool generate(tnode* body, bool in_loop) {
    nodes.push_back(body);
    TAsmList* list = &session->list;
    TAsmLabel* done = nullptr;
    current_asmdata->create_jump_label(done);
    current_asmdata->create_jump_label(current_procinfo->exit_label);
    current_procinfo->break_label = nullptr;
    current_procinfo->continue_label = nullptr;
    if (in_loop) {
      current_asmdata->create_jump_label(current_procinfo->break_label);
      current_asmdata->create_jump_label(current_procinfo->continue_label);
    }
    TAsmLabel* exit_label = current_procinfo->exit_label;
    TAsmLabel* break_label = current_procinfo->break_label;
    TAsmLabel* continue_label = current_procinfo->continue_label;
    code_generation_failed = false;
    generate_node_code(body);
    const bool failed = code_generation_failed;
    EXPECT_EQ(current_procinfo->exit_label, exit_label) << "the routine's exit label is put back";
    EXPECT_EQ(current_procinfo->break_label, break_label);
    EXPECT_EQ(current_procinfo->continue_label, continue_label);
    session->cg->call_routine_by_name(list, shortstring("MARK_end"), false);
    session->cg->jump_always(list, done);
    const std::pair<TAsmLabel*, const char*> targets[] = {
        {exit_label, "MARK_exit"}, {break_label, "MARK_break"}, {continue_label, "MARK_continue"}};
    for (const auto& [label, name] : targets) {
      if (label == nullptr) continue;
      session->cg->emit_label(list, label);
      session->cg->call_routine_by_name(list, shortstring(name), false);
      session->cg->jump_always(list, done);
    }
    session->cg->emit_label(list, done);
    return failed;
  }

  // Runs the list; the names of the marks and of the library's frame
  // routines in the order they ran, up to the first call that does not
  // return.  `more` adds routines of its own to the machine.
  std::vector<std::string> run(const ncgflwexc_script& script,
                               const std::function<void(ttestmachine&, std::vector<std::string>&)>& more = {}) {
    std::vector<std::string> trace;
    frame_calls.clear();
    int setjmps = 0;
    int catches = 0;
    bool stopped = false;
    ttestmachine machine(false);
    const auto contains = [](const std::vector<int>& v, int n) {
      for (int x : v)
        if (x == n) return true;
      return false;
    };
    ttestcallrecorder recorder(machine, all_helpers(), [&](const ttestcall& call, ttestmachine&) -> std::uint64_t {
      if (stopped) return 0;
      // The helper's own name out of its assembler name.
      std::string name = call.name;
      if (const std::size_t start = name.find("$$_"); start != std::string::npos)
        name = name.substr(start + 3, name.find('$', start + 3) - start - 3);
      frame_calls.push_back({name, call.arguments});
      if (name == "kzr_setjmp") {
        const bool unwinding = contains(script.unwinding_setjmps, ++setjmps);
        trace.push_back(unwinding ? "setjmp:unwound" : "setjmp");
        return unwinding ? 1 : 0;
      }
      if (name == "kzr_catches") {
        const bool matching = contains(script.matching_catches, ++catches);
        trace.push_back(matching ? "catches:yes" : "catches:no");
        return matching ? 0x100 : 0;
      }
      if (name == "kzr_pushexceptaddr") {
        trace.push_back("push");
        return call.arguments.size() > 1 ? call.arguments[1] : 0;
      }
      trace.push_back(name);
      if (name == "kzr_reraise" || name == "kzr_raise_nested") stopped = true;
      return 0;
    });
    for (const char* name : {"a", "b", "c", "f", "g", "h", "end", "exit", "break", "continue"})
      machine.routines[std::string("MARK_") + name] = [&trace, &stopped, name](ttestmachine&) {
        if (!stopped) trace.push_back(name);
      };
    if (more) more(machine, trace);
    ttestcallrecorder::prepare(machine);
    EXPECT_TRUE(machine.run(session->list)) << machine.failure << "\n" << list_text(session->list);
    return trace;
  }

  using trace = std::vector<std::string>;

  // The library's calls of the last run with their arguments.
  std::vector<ttestcall> frame_calls;

  std::vector<const void*> saved_basic;
  std::vector<const void*> saved_flow;
  std::vector<tnode*> nodes;
  std::unique_ptr<ttestcallsession> session;
  TAsmList* own_list = nullptr;
  tobjectdef* exception_class = nullptr;
};

// ---------------------------------------------------------------------------
// Classes

TEST_F(NcgFlwExceptTest, TheClassVariablesMakeCodeGeneratingExceptionNodes) {
  tnode* made[] = {try_except(nullptr, nullptr, nullptr), try_finally(nullptr, nullptr),
                   tryfinallynode_class->create_implicit_try_finally(nullptr, nullptr), onnode_class->create_on(nullptr, nullptr)};
  const TClassInfo* expected[] = {tcgtryexceptnode::static_class(), tcgtryfinallynode::static_class(),
                                  tcgtryfinallynode::static_class(), tcgonnode::static_class()};
  for (std::size_t i = 0; i < std::size(made); ++i) {
    nodes.push_back(made[i]);
    EXPECT_EQ(made[i]->class_type(), expected[i]) << i;
  }
  EXPECT_TRUE(static_cast<ttryfinallynode*>(made[2])->implicit);
  EXPECT_EQ(exceptionstatehandler_class, &tcgexceptionstatehandler_class_record);
}

// ---------------------------------------------------------------------------
// try/finally

TEST_F(NcgFlwExceptTest, FinallyRunsAfterTheProtectedBlockAndAfterAnException) {
  struct finally_case {
    const char* what;
    ncgflwexc_script script;
    trace expected;
  };
  const finally_case cases[] = {
      {"normal end", {}, {"push", "setjmp", "a", "kzr_popaddrstack", "f", "end"}},
      {"exception", {{1}, {}}, {"push", "setjmp:unwound", "kzr_popaddrstack", "f", "kzr_reraise"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_session();
    ASSERT_FALSE(generate(try_finally(statements({mark("a")}), statements({mark("f")})), false));
    EXPECT_EQ(run(c.script), c.expected) << list_text(session->list);
  }
}

// The push gets 1, the frame's jump buffer and its exception-address
// record, and the buffer it returns is the one the set-jump sets.
TEST_F(NcgFlwExceptTest, TheFramePushGetsTheBufferAndTheRecordAndSetsTheBufferItReturns) {
  ASSERT_FALSE(generate(try_finally(statements({mark("a")}), statements({mark("f")})), false));
  run({});
  ASSERT_GE(frame_calls.size(), 2u);
  const ttestcall& push = frame_calls[0];
  const ttestcall& setjmp = frame_calls[1];
  ASSERT_EQ(push.name, "kzr_pushexceptaddr");
  ASSERT_EQ(push.arguments.size(), 3u);
  EXPECT_EQ(push.arguments[0], 1u);
  EXPECT_NE(push.arguments[1], push.arguments[2]);
  // Both lie in the frame, far enough apart for the records.
  const std::uint64_t frame = ttestcallsession::frame_address;
  for (std::uint64_t address : {push.arguments[1], push.arguments[2]})
    EXPECT_LT(address > frame ? address - frame : frame - address, 0x1000u);
  const std::uint64_t distance = push.arguments[1] > push.arguments[2] ? push.arguments[1] - push.arguments[2]
                                                                       : push.arguments[2] - push.arguments[1];
  EXPECT_GE(distance, static_cast<std::uint64_t>(std::min(jmp_buf_record_type->byte_size(),
                                                          exception_address_record_type->byte_size())));
  ASSERT_EQ(setjmp.name, "kzr_setjmp");
  ASSERT_EQ(setjmp.arguments.size(), 1u);
  EXPECT_EQ(setjmp.arguments[0], push.arguments[1]);
}

// exit, break and continue out of the protected block run the finally
// block first; out of two nested blocks the inner one runs first.
TEST_F(NcgFlwExceptTest, JumpsOutOfTryFinallyRunTheFinallyBlocksInnerFirst) {
  struct route_case {
    const char* what;
    tnode* (*jump)();
    const char* target;
  };
  const route_case cases[] = {
      {"exit", []() -> tnode* { return exitnode_class->create_exit(nullptr); }, "exit"},
      {"break", []() -> tnode* { return breaknode_class->create_break(); }, "break"},
      {"continue", []() -> tnode* { return continuenode_class->create_continue(); }, "continue"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_session();
    tnode* inner = try_finally(statements({mark("a"), c.jump(), mark("b")}), statements({mark("f")}));
    tnode* outer = try_finally(statements({inner, mark("c")}), statements({mark("g")}));
    ASSERT_FALSE(generate(outer, true));
    const trace expected = {"push", "setjmp", "push", "setjmp", "a", "kzr_popaddrstack", "f",
                            "kzr_popaddrstack", "g", c.target};
    EXPECT_EQ(run({}), expected) << list_text(session->list);
  }
}

TEST_F(NcgFlwExceptTest, ImplicitFrameLeavesThroughItsFinallyBlockAndReraises) {
  tnode* frame = tryfinallynode_class->create_implicit_try_finally(
      statements({mark("a"), exitnode_class->create_exit(nullptr), mark("b")}), statements({mark("f")}));
  ASSERT_FALSE(generate(frame, false));
  // The exit reaches the finally label with reason 0: the routine goes on
  // after the frame, where its exit code follows.
  EXPECT_EQ(run({}), (trace{"push", "setjmp", "a", "kzr_popaddrstack", "f", "end"}));

  fresh_session();
  ASSERT_FALSE(generate(tryfinallynode_class->create_implicit_try_finally(statements({mark("a")}),
                                                                         statements({mark("f")})),
                        false));
  EXPECT_EQ(run({{1}, {}}), (trace{"push", "setjmp:unwound", "kzr_popaddrstack", "f", "kzr_reraise"}));
}

// On a target whose safecall routines turn exceptions into results, the
// implicit frame of a safecall routine hands the exception to the
// library's handler instead of raising it again, and the routine goes on
// to return the handler's result: the handler gets the instance of a
// method of a class, and nil from a class method (whose self is its
// class), a static class method (which has no self) and a plain routine.
TEST_F(NcgFlwExceptTest, SafecallFramesHandTheirExceptionToTheHandler) {
  struct tcase {
    const char* what;
    bool method;
    std::vector<tprocoption> options;
    std::uint64_t expected;
  };
  const tcase cases[] = {
      {"method", true, {}, 0x5e1f},
      {"class method", true, {po_classmethod}, 0},
      {"static class method", true, {po_classmethod, po_staticmethod}, 0},
      {"plain routine", false, {}, 0},
  };
  const tsystemflagset saved_flags = target_system.flags;
  target_system.flags.include(tf_safecall_exceptions);
  tprocdef* saved_routine = current_procinfo->procdef;
  auto* cls = create<tobjectdef>(odt_class, shortstring("TSAFE"), nullptr, false);
  tprocdef* handler = helper("kzr_safecallhandler");
  handler->ensure_parameter_locations(callerside);
  TCGPara first;
  paramanager->parameter_location_by_index(handler, 1, first);
  ASSERT_NE(first.first_part, nullptr);
  const TRegister argument = first.first_part->register_;
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_session();
    auto* routine = create<tprocdef>(2, false);
    routine->routine_kind = potype_function;
    routine->calling_convention = pocall_safecall;
    for (tprocoption option : c.options) routine->routine_options.include(option);
    if (c.method) {
      routine->owner_struct = cls;
      routine->owner = cls->member_table;
      if (!routine->routine_options.contains(po_staticmethod)) {
        auto* self = create<tparavarsym>(shortstring("$self"), 1, vs_value, cls, tvaroptions{vo_is_self});
        routine->parameter_table->insert_symbol(self, false);
        self->local_loc.kind = LOC_CONSTANT;
        self->local_loc.size = OS_64;
        self->local_loc.value = 0x5e1f;
      }
    }
    current_procinfo->procdef = routine;
    ASSERT_FALSE(generate(tryfinallynode_class->create_implicit_try_finally(statements({mark("a")}),
                                                                           statements({mark("f")})),
                          false));
    const auto handler_routine = [argument](ttestmachine& machine, std::vector<std::string>& trace) {
      machine.routines["KZR_SAFECALLHANDLER"] = [argument, &trace](ttestmachine& m) {
        trace.push_back("handler " + std::to_string(m.read_register(argument)));
      };
    };
    EXPECT_EQ(run({{1}, {}}, handler_routine),
              (trace{"push", "setjmp:unwound", "kzr_popaddrstack", "f", "handler " + std::to_string(c.expected),
                     "end"}))
        << list_text(session->list);
    current_procinfo->procdef = saved_routine;
    routine->owner = nullptr;
    free_object(routine);
  }
  free_object(cls);
  target_system.flags = saved_flags;
}

TEST_F(NcgFlwExceptTest, ControlFlowLeavingAFinallyBlockIsReported) {
  testing_scanner::shown_messages.clear();
  tnode* frame = try_finally(statements({mark("a")}), statements({exitnode_class->create_exit(nullptr)}));
  EXPECT_TRUE(generate(frame, false));
  EXPECT_TRUE(has_message(6040));
}

// ---------------------------------------------------------------------------
// try/except

TEST_F(NcgFlwExceptTest, HandlersAreTriedInOrderAndTheExceptionIsFinished) {
  struct handler_case {
    const char* what;
    ncgflwexc_script script;
    bool with_else;
    trace expected;
  };
  const handler_case cases[] = {
      {"no exception", {}, false, {"push", "setjmp", "a", "kzr_popaddrstack", "end"}},
      {"first matches",
       {{1}, {1}},
       false,
       {"push", "setjmp:unwound", "kzr_popaddrstack", "catches:yes", "push", "setjmp", "f", "kzr_popaddrstack",
        "kzr_doneexception", "end"}},
      {"second matches",
       {{1}, {2}},
       false,
       {"push", "setjmp:unwound", "kzr_popaddrstack", "catches:no", "catches:yes", "push", "setjmp", "g",
        "kzr_popaddrstack", "kzr_doneexception", "end"}},
      {"none matches, no else",
       {{1}, {}},
       false,
       {"push", "setjmp:unwound", "kzr_popaddrstack", "catches:no", "catches:no", "kzr_reraise"}},
      {"none matches, else",
       {{1}, {}},
       true,
       {"push", "setjmp:unwound", "kzr_popaddrstack", "catches:no", "catches:no", "push", "setjmp", "h",
        "kzr_popaddrstack", "kzr_doneexception", "end"}},
      {"raise inside a handler",
       {{1, 2}, {1}},
       false,
       {"push", "setjmp:unwound", "kzr_popaddrstack", "catches:yes", "push", "setjmp:unwound", "kzr_popaddrstack",
        "kzr_raise_nested"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_session();
    tonnode* second = on_clause(statements({mark("g")}));
    tonnode* first = on_clause(statements({mark("f")}), second);
    ASSERT_FALSE(generate(try_except(statements({mark("a")}), first, c.with_else ? statements({mark("h")}) : nullptr),
                          false));
    EXPECT_EQ(run(c.script), c.expected) << list_text(session->list);
  }
}

TEST_F(NcgFlwExceptTest, AnEmptyExceptPartSwallowsTheException) {
  ASSERT_FALSE(generate(try_except(statements({mark("a")}), nullptr, statements({})), false));
  EXPECT_EQ(run({{1}, {}}), (trace{"push", "setjmp:unwound", "kzr_popaddrstack", "kzr_doneexception", "end"}));
}

// Out of the protected block the frame is popped on the way; out of a
// handler the handler's frame is popped and the exception finished too.
TEST_F(NcgFlwExceptTest, JumpsOutOfTryExceptPopTheFrames) {
  struct route_case {
    const char* what;
    tnode* (*jump)();
    const char* target;
  };
  const route_case cases[] = {
      {"exit", []() -> tnode* { return exitnode_class->create_exit(nullptr); }, "exit"},
      {"break", []() -> tnode* { return breaknode_class->create_break(); }, "break"},
      {"continue", []() -> tnode* { return continuenode_class->create_continue(); }, "continue"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_session();
    ASSERT_FALSE(generate(try_except(statements({mark("a"), c.jump(), mark("b")}), on_clause(statements({mark("f")})),
                                     nullptr),
                          true));
    EXPECT_EQ(run({}), (trace{"push", "setjmp", "a", "kzr_popaddrstack", c.target})) << list_text(session->list);

    fresh_session();
    ASSERT_FALSE(generate(try_except(statements({mark("a")}), on_clause(statements({mark("f"), c.jump(), mark("g")})),
                                     nullptr),
                          true));
    EXPECT_EQ(run({{1}, {1}}), (trace{"push", "setjmp:unwound", "kzr_popaddrstack", "catches:yes", "push", "setjmp",
                                      "f", "kzr_popaddrstack", "kzr_doneexception", c.target}))
        << list_text(session->list);
  }
}

TEST_F(NcgFlwExceptTest, AnOnClauseWithoutTableIsAnInternalError) {
  tonnode* clause = onnode_class->create_on(nullptr, statements({mark("f")}));
  clause->excepttype = exception_class;
  tnode* node = try_except(statements({mark("a")}), clause, nullptr);
  nodes.push_back(node);
  current_procinfo->exit_label = nullptr;
  current_asmdata->create_jump_label(current_procinfo->exit_label);
  EXPECT_EQ(testing_hlcg::error_of([&] { generate_node_code(node); }), 2011020401);
}

}  // namespace
}  // namespace qxc
