// Tests of calls expanded in place: the size limit by expansion depth, the
// reasons that cancel an expansion, the temps that arguments get and the
// shortcut of a function that only yields a constant.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "codegen/procinfo.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "ncal_firstpass_fixture.h"
#include "nodetestkit.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

using testing_nodes::block;
using testing_nodes::deref;
using testing_nodes::load;
using testing_nodes::normalised_dump;
using testing_nodes::ord;

// Each test builds a small inline routine by hand, makes a call of it and checks what becomes of
// that call. The routine comes first, then its body, since the body loads the routine's own
// parameters and result, and then the call with its bound arguments. Tests of the decision run
// decide_auto_inline on the call and look at cnf_do_inline and the captured messages. Tests of the
// expansion run the first pass and search the dumped tree for temps, loads and assignments. The
// message list, the hooks and inline_depth are globals, so the fixture resets them around each
// test.
std::vector<std::string> plain_texts;

// Stands in as comment_hook. It drops the first argument and keeps the bare text, so a test can
// compare whole messages and count them.
bool capture_text(std::uint32_t, const std::string& text) {
  plain_texts.push_back(text);
  return false;
}

class CallInlining : public testing_nodes::CallPassFixture {
 protected:
  void SetUp() override {
    CallPassFixture::SetUp();
    saved_comment_ = comment_hook;
    saved_verbosity_ = check_verbosity_hook;
    comment_hook = capture_text;
    // Answers true for every level, so this check holds back no message that a test expects to
    // capture.
    check_verbosity_hook = [](std::uint32_t) { return true; };
    plain_texts.clear();
    // One test sets the depth by hand, and a depth left over would shrink the node limit for the
    // next test. It is therefore cleared both here and in TearDown.
    inline_depth = 0;
  }
  void TearDown() override {
    comment_hook = saved_comment_;
    check_verbosity_hook = saved_verbosity_;
    inline_depth = 0;
    CallPassFixture::TearDown();
    // Routines are freed newest first, after the base fixture is torn down and before the symbols
    // that their routine_symbol points to.
    for (auto it = routines_.rbegin(); it != routines_.rend(); ++it) free_object(*it);
    for (auto it = symbols_.rbegin(); it != symbols_.rend(); ++it) free_object(*it);
  }

  // An inline routine "f" of the unit being compiled with parameters of
  // those kinds and types; its body is given later with set_body.
  tprocdef* inline_routine(tdef* result, std::vector<std::pair<tvarspez, tdef*>> parameters) {
    auto* def = create<tprocdef>(2, false);
    routines_.push_back(def);
    auto* sym = create<tprocsym>("f");
    symbols_.push_back(sym);
    def->routine_symbol = sym;
    std::uint16_t number = 1;
    for (const auto& [spez, type] : parameters) {
      const std::string name = "a" + std::to_string(number++);
      auto* para = create<tparavarsym>(name.c_str(), number, spez, type, tvaroptions{});
      // Parameters start out as read and referenced once. A test whose body writes a parameter has
      // to change var_state itself, as the test of value parameters does.
      para->var_state = vs_read;
      para->ref_count = 1;
      def->parameter_table->insert_symbol(para, false);
    }
    // Runs after all the inserts, so the list covers every parameter before call_of binds
    // arguments through parameter_at.
    def->rebuild_parameter_list();
    def->result_def = result != nullptr ? result : void_type;
    // Only a function gets a result variable. It goes into the local table and is also kept in
    // result_symbol, where result_of finds it.
    if (result != nullptr) {
      auto* funcret = create<tlocalvarsym>("result", vs_value, result, tvaroptions{vo_is_funcret});
      funcret->var_state = vs_written;
      def->local_table->insert_symbol(funcret, false);
      def->result_symbol = funcret;
    }
    def->routine_options.include(po_inline);
    return def;
  }

  // The body, type-checked as the routine keeps it.
  void set_body(tprocdef* def, tnode* body) {
    // The check may put another node in place of the body, so the tree is stored only afterwards.
    // The caller's own pointer is not updated by this.
    check_types_in_place(body);
    // The inline body is created here, so a test that adds flags to it must call set_body first.
    def->inline_body = new tinlinebody;
    def->inline_body->inline_code = body;
    def->set_has_inline_body(true);
  }

  // A variable of the system unit, another unit than the one compiled.
  tstaticvarsym* global(const char* name) {
    auto* v = create<tstaticvarsym>(name, vs_value, longint_type, tvaroptions{});
    v->var_state = vs_initialised;
    system_unit_symtable->insert_symbol(v, false);
    return v;
  }

  // Meant for routines created with a result type; inline_routine sets no result_symbol for a
  // procedure.
  tlocalvarsym* result_of(tprocdef* def) { return static_cast<tlocalvarsym*>(def->result_symbol); }

  tcallnode* call_of(tprocdef* def, std::initializer_list<tnode*> arguments, bool result_used = false) {
    tnode* chain = nullptr;
    // Each new argument goes in front of the chain, so the last one ends up at its head. For
    // arguments x, y the chain is y, x, and bind_checked_arguments counts down from 2: y gets
    // parameter_at(1) and x gets parameter_at(0). The number of arguments must therefore match the
    // number of parameters.
    for (tnode* value : arguments) chain = callparanode_class->create_para(value, chain);
    tcallnode* call = callnode_class->create_call(chain, nullptr, nullptr, nullptr, {}, nullptr);
    // The flag is set or cleared explicitly, so the outcome does not depend on what create_call
    // chooses for an empty flag set.
    if (result_used)
      call->call_flags.include(cnf_return_value_used);
    else
      call->call_flags.exclude(cnf_return_value_used);
    // The routine is chosen by hand, along with the symbol and result type that belong to it.
    call->proc = def;
    call->routine_symbol = def->routine_symbol;
    call->resultdef = def->result_def;
    bind_checked_arguments(chain, static_cast<std::int32_t>(arguments.size()), def);
    return call;
  }

  tnode* lowered(tnode* node) {
    // The first pass may replace the node, so the result is read back through the kept slot and
    // not through the pointer passed in.
    tnode*& slot = keep(node);
    first_pass_in_place(slot);
    return slot;
  }

  // A body of exactly `nodes` nodes: a block of empty statements.
  static tnode* body_of_size(std::int32_t nodes) {
    // The block itself counts as one node, so the loop starts at 1 and adds nodes - 1 statements.
    // For 3 nodes that is two statements under one block; for 1 node the block stays empty.
    tnode* list = nullptr;
    for (std::int32_t i = 1; i < nodes; ++i) list = statementnode_class->create_statement(nullptr, list);
    return blocknode_class->create_block(list);
  }

  // Routines to free in TearDown. A test that creates a routine without inline_routine has to add
  // it here itself.
  std::vector<tprocdef*> routines_;
  std::vector<tsym*> symbols_;

 private:
  tcommentfunction saved_comment_ = nullptr;
  tcheckverbosityfunction saved_verbosity_ = nullptr;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ---------------------------------------------------------------------------
// The decision

TEST(InlineLimit, ShrinksWithTheExpansionDepth) {
  // The values equal 10000 to the power 1 / (depth + 1), rounded: the square root gives 100 at
  // depth 1, the cube root 21.54 gives 22 at depth 2, and the fourth root gives 10 at depth 3.
  const std::int32_t expected[] = {10000, 100, 22, 10};
  for (std::int32_t depth = 0; depth < 4; ++depth) EXPECT_EQ(inline_node_limit(depth), expected[depth]) << depth;
}

TEST_F(CallInlining, BodiesBelowTheLimitOfTheDepthAreExpanded) {
  // The limit itself is already too large: at depth 1, where it is 100, a body of 99 nodes is
  // expanded and one of 100 is not. A body of 25 nodes fits at depth 1 but not at depth 2, where
  // the limit is 22.
  struct row {
    std::int32_t nodes;
    std::int32_t depth;
    bool inlined;
  } rows[] = {
      {150, 0, true}, {150, 1, false}, {99, 1, true}, {100, 1, false}, {25, 1, true}, {25, 2, false}, {21, 2, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.nodes) + " nodes at depth " + std::to_string(r.depth));
    tprocdef* def = inline_routine(nullptr, {});
    tnode* body = body_of_size(r.nodes);
    // Confirms the helper's node count first, since the rows near the limit depend on it being
    // exact.
    ASSERT_EQ(count_nodes(body), r.nodes);
    set_body(def, body);
    tcallnode* call = call_of(def, {});
    keep(call);
    inline_depth = r.depth;
    call->decide_auto_inline();
    EXPECT_EQ(call->call_flags.contains(cnf_do_inline), r.inlined);
  }
  // A refusal because of size is silent, unlike the refusals for an argument or for the static
  // table, which each give one message.
  EXPECT_TRUE(plain_texts.empty());
}

// Takes away one requirement at a time: first po_inline is set but no body is kept, then a body is
// kept but po_inline is gone. Either lack is enough to refuse.
TEST_F(CallInlining, RoutinesWithoutAKeptBodyAreNotExpanded) {
  tprocdef* def = inline_routine(nullptr, {});
  tcallnode* call = call_of(def, {});
  keep(call);
  call->decide_auto_inline();
  EXPECT_FALSE(call->call_flags.contains(cnf_do_inline));
  set_body(def, body_of_size(3));
  def->routine_options.exclude(po_inline);
  call->decide_auto_inline();
  EXPECT_FALSE(call->call_flags.contains(cnf_do_inline));
}

TEST_F(CallInlining, UnsafeArgumentsCancelTheExpansion) {
  tlocalvarsym* text = local("s", default_ansistring_type);
  tdef* pointer = tpointerdef::shared_pointer_to(longint_type);
  struct row {
    const char* what;
    std::function<tnode*()> argument;
    tdef* parameter_type;
    bool inlined;
  } rows[] = {
      {"nil dereferenced", [] { return static_cast<tnode*>(deref(nilnode_class->create_nil())); }, longint_type, false},
      {"string converted to a pointer",
       [&] {
         auto* conversion = typeconvnode_class->create_internal_conversion(load(text), void_pointer_type);
         return static_cast<tnode*>(conversion);
       },
       void_pointer_type, false},
      {"pointer variable dereferenced", [&] { return static_cast<tnode*>(deref(load(local("p", pointer)))); }, longint_type, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // Cleared for each row, because a refused row expects exactly one message.
    plain_texts.clear();
    tprocdef* def = inline_routine(nullptr, {{vs_value, r.parameter_type}});
    // Three nodes are far below the limit of 10000 at depth 0, so size cannot be what refuses a
    // row.
    set_body(def, body_of_size(3));
    tcallnode* call = call_of(def, {r.argument()});
    keep(call);
    call->decide_auto_inline();
    EXPECT_EQ(call->call_flags.contains(cnf_do_inline), r.inlined);
    if (r.inlined) {
      EXPECT_TRUE(plain_texts.empty());
    } else {
      ASSERT_EQ(plain_texts.size(), 1u);
      EXPECT_EQ(plain_texts[0], "Not inlining \"f\", invocation parameter contains an unsafe/unsupported construct");
    }
  }
}

TEST_F(CallInlining, BodiesUsingTheStaticTableStayInTheirOwnUnit) {
  for (bool own_unit : {true, false}) {
    SCOPED_TRACE(own_unit ? "own unit" : "other unit");
    plain_texts.clear();
    tprocdef* def = inline_routine(nullptr, {});
    set_body(def, body_of_size(3));
    // Marks the body by hand as using the static symbol table; the empty statements in it refer to
    // nothing. The owner set next decides whether that matters.
    def->inline_body->inline_flags.include(pi_uses_static_symtable);
    def->owner = own_unit ? test_module->interface_symtable : system_unit_symtable;
    tcallnode* call = call_of(def, {});
    keep(call);
    call->decide_auto_inline();
    EXPECT_EQ(call->call_flags.contains(cnf_do_inline), own_unit);
    if (own_unit) {
      EXPECT_TRUE(plain_texts.empty());
    } else {
      ASSERT_EQ(plain_texts.size(), 1u);
      EXPECT_EQ(plain_texts[0], "Not inlining \"f\", references static symtable");
    }
    // The owner was assigned without entering the routine in that table, so it is taken back once
    // the decision has been checked.
    def->owner = nullptr;
  }
}

// ---------------------------------------------------------------------------
// The expansion

TEST_F(CallInlining, AFunctionAssigningAConstantBecomesTheConstant) {
  tprocdef* def = inline_routine(longint_type, {});
  set_body(def, block({assignmentnode_class->create_assignment(load(result_of(def)), ord(7, longint_type))}));
  tnode* result = lowered(call_of(def, {}, true));
  EXPECT_EQ(normalised_dump(result), "ordconstn:LongInt 7");
  // The expansion must leave shared state as it found it: the depth is back at 0, and po_inline is
  // still set, without which later calls would not be expanded.
  EXPECT_EQ(inline_depth, 0);
  EXPECT_TRUE(def->routine_options.contains(po_inline));
}

TEST_F(CallInlining, AReloadedBodyExpandsTheSameWay) {
  tprocdef* def = inline_routine(longint_type, {});
  // The routine and its result are the system unit's, as the stored tree is.
  auto* saved_module = testing_symtable::current_test_module;
  // The current module is switched only while the routine and its result are registered, and put
  // back before the body is built.
  testing_symtable::current_test_module = system_module;
  def->local_table->module_id = system_module->id;
  def->owner = system_unit_symtable;
  def->register_in_module();
  result_of(def)->register_in_module();
  testing_symtable::current_test_module = saved_module;
  tnode* body = block({assignmentnode_class->create_assignment(load(result_of(def)), ord(7, longint_type))});
  check_types_in_place(body);
  tnode* reloaded = stored_and_reloaded(keep(body));
  def->owner = nullptr;
  ASSERT_TRUE(node_trees_equal(reloaded, body));
  // The routine gets its own copy, so the tree that was compared above is not shared with the body
  // being expanded.
  set_body(def, copy_node_tree(reloaded));
  tnode* result = lowered(call_of(def, {}, true));
  EXPECT_EQ(normalised_dump(result), "ordconstn:LongInt 7");
}

TEST_F(CallInlining, ValueParametersGetACopyWhenTheBodyWritesThemOrTheArgumentMayChange) {
  tlocalvarsym* n = local("n", longint_type);
  tstaticvarsym* g = global("g");
  tstaticvarsym* h = global("h");
  // In the last row the body assigns g and merely reads the parameter, yet the argument h is still
  // copied. Being a global is enough; whether the body really changes that variable does not
  // count.
  struct row {
    const char* what;
    bool written;
    tsym* argument;
    bool copied;
  } rows[] = {
      {"written, local argument", true, n, true},
      {"only read, local argument", false, n, false},
      {"only read, global argument the body may change", false, h, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    tprocdef* def = inline_routine(nullptr, {{vs_value, longint_type}});
    tparavarsym* a1 = def->parameter_at(0);
    // The state has to agree with the body chosen below, since inline_routine marked the parameter
    // as only read.
    a1->var_state = r.written ? vs_readwritten : vs_read;
    tnode* statement = r.written ? assignmentnode_class->create_assignment(load(a1), ord(1, longint_type))
                                 : assignmentnode_class->create_assignment(load(g), load(a1));
    set_body(def, block({statement}));
    const std::string argument = "loadn:LongInt " + r.argument->source_name().str();
    const std::string dump = normalised_dump(lowered(call_of(def, {load(r.argument)})));
    SCOPED_TRACE(dump);
    EXPECT_EQ(contains(dump, "assignn:untyped(temprefn:LongInt, " + argument + ")"), r.copied);
    if (r.written) {
      // The body writes the copy, never the caller's variable.
      EXPECT_TRUE(contains(dump, "assignn:untyped(temprefn:LongInt, ordconstn:LongInt 1)"));
      EXPECT_FALSE(contains(dump, "assignn:untyped(" + argument));
    } else {
      // Without a copy the argument's load takes the parameter's place, giving g := n. With a
      // copy, g must not be assigned from h directly.
      EXPECT_EQ(contains(dump, "assignn:untyped(loadn:LongInt g, " + argument + ")"), !r.copied);
    }
  }
}

TEST_F(CallInlining, ConstReferenceParametersGetATempForACallArgument) {
  tlocalvarsym* n = local("n", longint_type);
  tstaticvarsym* g = global("g");
  // This routine has neither po_inline nor a kept body, so its call is still a call in the dump
  // after the outer one is expanded.
  tprocdef* producer = create<tprocdef>(2, false);
  routines_.push_back(producer);
  producer->result_def = longint_type;
  for (bool call_argument : {true, false}) {
    SCOPED_TRACE(call_argument ? "call" : "variable");
    tprocdef* def = inline_routine(nullptr, {{vs_const, longint_type}});
    set_body(def, block({assignmentnode_class->create_assignment(load(g), load(def->parameter_at(0)))}));
    tnode* argument = nullptr;
    if (call_argument) {
      tcallnode* inner = callnode_class->create_call(nullptr, nullptr, nullptr, nullptr, {}, nullptr);
      inner->proc = producer;
      inner->resultdef = longint_type;
      argument = inner;
    } else {
      argument = load(n);
    }
    const std::string dump = normalised_dump(lowered(call_of(def, {argument})));
    SCOPED_TRACE(dump);
    if (call_argument) {
      EXPECT_TRUE(contains(dump, "assignn:untyped(temprefn:LongInt, calln:LongInt"));
      EXPECT_TRUE(contains(dump, "assignn:untyped(loadn:LongInt g, temprefn:LongInt)"));
    } else {
      // A plain variable replaces the const parameter directly, so the whole expansion creates no
      // temp.
      EXPECT_FALSE(contains(dump, "tempcreaten"));
      EXPECT_TRUE(contains(dump, "assignn:untyped(loadn:LongInt g, loadn:LongInt n)"));
    }
  }
}

TEST_F(CallInlining, LocalsBecomeTempsTrashedWhenAPatternIsSelected) {
  tstaticvarsym* g = global("g");
  const std::int32_t saved_trash = trash_value_index;
  // With -1 no pattern is selected and the temp is not filled. With 0 each of the four bytes of
  // the LongInt is 0x55, which makes 0x55555555, or 1431655765.
  for (std::int32_t trash : {-1, 0}) {
    SCOPED_TRACE(trash);
    trash_value_index = trash;
    tprocdef* def = inline_routine(nullptr, {});
    auto* x = create<tlocalvarsym>("x", vs_value, longint_type, tvaroptions{});
    // The body reads x without ever assigning it, so a constant stored in the temp can only come
    // from the trash fill.
    x->var_state = vs_read;
    def->local_table->insert_symbol(x, false);
    set_body(def, block({assignmentnode_class->create_assignment(load(g), load(x))}));
    const std::string dump = normalised_dump(lowered(call_of(def, {})));
    SCOPED_TRACE(dump);
    EXPECT_TRUE(contains(dump, "tempcreaten"));
    EXPECT_TRUE(contains(dump, "assignn:untyped(loadn:LongInt g, temprefn:LongInt)"));
    EXPECT_FALSE(contains(dump, "loadn:LongInt x"));
    // The trash pattern 0x55 fills the temp before the body runs.
    EXPECT_EQ(contains(dump, "assignn:untyped(temprefn:LongInt, ordconstn:LongInt 1431655765)"), trash == 0);
  }
  trash_value_index = saved_trash;
}

}  // namespace
}  // namespace qxc
