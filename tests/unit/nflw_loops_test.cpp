// Tests of the structured statements: the type checks of if, while, repeat
// and for (conditions, constant folding, loops that cannot run), the
// lowering of the counting loop, and the stored, copied and compared forms.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "driver/globals.h"
#include "nodes/nadd.h"
#include "nodes/nbas.h"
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

using testing_nodes::load;
using testing_nodes::normalised_dump;
using testing_nodes::nothing;
using testing_nodes::ord;
using testing_nodes::shown_message_numbers;

class LoopNodes : public testing_nodes::CallPassFixture {
 protected:
  void SetUp() override {
    CallPassFixture::SetUp();
    i = local("i", longint_type);
    j = local("j", longint_type);
    k = local("k", longint_type);
    n = local("n", longint_type);
    c = local("c", boolean_type);
  }

  tparavarsym* param(const char* name, tvarspez spez, tdef* type) {
    auto* p = create<tparavarsym>(name, 1, spez, type, tvaroptions{});
    routine->parameter_table->insert_symbol(p, false);
    return p;
  }

  // The statement after its type check (with the messages it gave), kept
  // for the test.
  std::string checked(tnode* node) {
    tnode*& slot = keep(node);
    check_types_in_place(slot);
    return normalised_dump(slot);
  }

  // What the first pass of the checked statement replaces it by, before
  // that replacement is checked itself.
  std::string lowered(tnode* node) {
    tnode*& slot = keep(node);
    check_types_in_place(slot);
    EXPECT_EQ(slot->nodetype, forn) << normalised_dump(slot);
    tnode* replacement = slot->first_pass();
    if (replacement == nullptr) return "nil";
    keep(replacement);
    return normalised_dump(replacement);
  }

  tnode* for_loop(tnode* start, tnode* end, tnode* body, bool downwards = false) {
    return fornode_class->create_for(load(i), start, end, body, downwards);
  }

  tlocalvarsym* i = nullptr;
  tlocalvarsym* j = nullptr;
  tlocalvarsym* k = nullptr;
  tlocalvarsym* n = nullptr;
  tlocalvarsym* c = nullptr;
};

// Constant conditions and bounds: what stays of the statement and which
// messages it gives.
TEST_F(LoopNodes, ConstantConditionsAndBoundsFold) {
  struct tcase {
    const char* what;
    std::function<tnode*()> statement;
    const char* tree;
    const char* messages;
  };
  const tcase cases[] = {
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
  };
  for (const tcase& t : cases) {
    testing_scanner::shown_messages.clear();
    EXPECT_EQ(checked(t.statement()), t.tree) << t.what;
    EXPECT_EQ(shown_message_numbers(), t.messages) << t.what;
  }
}

// The warning names the dropped statement, not the condition.
TEST_F(LoopNodes, UnreachableCodeIsReportedAtTheDroppedStatement) {
  tnode* dropped = load(k);
  dropped->pos.line = 17;
  dropped->pos.column = 3;
  EXPECT_EQ(checked(ifnode_class->create_if(ord(1, boolean_type), load(j), dropped)), "loadn:LongInt j");
  ASSERT_EQ(testing_scanner::shown_messages.size(), 1u);
  EXPECT_EQ(testing_scanner::shown_messages[0].position.line, 17);
  EXPECT_EQ(testing_scanner::shown_messages[0].position.column, 3);
}

TEST_F(LoopNodes, ConditionsAreBooleans) {
  struct tcase {
    const char* what;
    std::function<tnode*()> statement;
    const char* tree;
    const char* messages;
  };
  const tcase cases[] = {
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
  };
  for (const tcase& t : cases) {
    testing_scanner::shown_messages.clear();
    const std::string tree = checked(t.statement());
    if (*t.tree != 0) {
      EXPECT_EQ(tree, t.tree) << t.what;
    }
    EXPECT_EQ(shown_message_numbers(), t.messages) << t.what << ": " << tree;
  }
}

}  // namespace
}  // namespace qxc
