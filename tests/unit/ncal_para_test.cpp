// Tests of the argument nodes of calls: the chain order and its reversal,
// copies, comparison, the stored form and dumps, and the type check,
// parameter binding and first pass that a call runs over its arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "codegen/paramgr.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "nodes/ncal.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/passdriver.h"
#include "nodeshape_fixture.h"
#include "nodetestkit.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

using testing_nodes::nothing;
using testing_nodes::ord;
using testing_nodeshapes::tleafshape;
using testing_nodeshapes::tunaryshape;
using testing_symtable::shown_messages;

// An argument value that notes when it is checked and first-passed; one
// made failing reports an error when it is checked.
class tprobenode : public tnode {
  QXC_NODE_CLASS(tprobenode, tnode)
  tprobenode(int id, tdef* type, bool fails) : tnode(emptynode), id(id), type(type), fails(fails) {}
  explicit tprobenode(tnode_empty_tag e) : tnode(e) {}

  // The id is logged before the error is raised, so a failing probe still appears in the order of
  // checks. It sets its type either way; the error type seen later on its argument is put there by
  // the chain check.
  tnode* check_types() override {
    log.push_back(id);
    if (fails) emit_message_guarded(parser_e_illegal_parameter_list);
    resultdef = type;
    return nullptr;
  }
  // The first pass logs the negated id, so one list shows how the two passes interleave: 1, -1, 2,
  // -2 means each value was checked and passed before the next. An id of 0 would make the two
  // entries look alike.
  tnode* first_pass() override {
    log.push_back(-id);
    expectloc = LOC_REGISTER;
    return nullptr;
  }

  int id = 0;
  tdef* type = nullptr;
  bool fails = false;
  // All probes share this log, which is what makes the order between different nodes visible.
  // SetUp clears it, and a test that runs two passes sees the entries of both.
  inline static std::vector<int> log;
};

// Passes only var, out and constref parameters by address, so that no
// value argument needs a copy; on the caller's side a parameter of more
// than four bytes goes to memory, a smaller one or an array to a register.
class targumentparamanager : public tparamanager {
  QXC_CLASS(targumentparamanager, tparamanager)

 public:
  // Gives each parameter one location part on the caller's side. It adds nothing for the callee's
  // side or for a routine whose parameter list was not built, so a test routine needs
  // rebuild_parameter_list before its locations mean anything.
  std::int64_t compute_parameter_locations(tabstractprocdef* routine, tcallercallee side) override {
    if (side != callerside || routine->parameters == nullptr) return 0;
    for (std::int32_t i = 0; i < routine->parameters->item_count(); ++i) {
      tparavarsym* p = routine->parameter_at(i);
      // The array test comes first, so the size of an open array is not asked for. A longint of 4
      // bytes gets a register, while an int64 of 8 bytes gets memory.
      const bool in_memory = p->var_def->def_kind != arraydef && p->var_def->byte_size() > 4;
      p->caller_loc->append_part()->loc = in_memory ? LOC_REFERENCE : LOC_REGISTER;
    }
    return 0;
  }
  // Type and calling convention play no part in the answer. A vs_const parameter counts as passed
  // by value here, like vs_value.
  bool passes_by_address(tvarspez spez, tdef*, tproccalloption) override {
    return spez == vs_var || spez == vs_out || spez == vs_constref;
  }
  void compute_result_location(tabstractprocdef*, tcallercallee, tdef*, TCGPara&) override {}
  std::int64_t compute_varargs_locations(tabstractprocdef*, tvarargsparalist*) override { return 0; }
};

// Joins the message numbers in the order shown, each closed by a semicolon: one message gives
// "5057;" and none gives an empty string. Comparing the whole text therefore also catches a
// message nobody expected.
std::string messages_shown() {
  std::string out;
  for (const auto& m : shown_messages) out += std::to_string(m.number) + ";";
  return out;
}

// Runs each test inside a routine of its own with the parameter manager above installed. The
// settings, the node class table and the manager are process-wide, so they are saved in SetUp and
// put back in TearDown; a test may change the first two freely.
class CallArguments : public testing_nodes::NodeTreeFixture {
 protected:
  void SetUp() override {
    NodeTreeFixture::SetUp();
    saved_settings_ = current_settings;
    // The whole table is copied, because the test of the stored form registers classes in it. The
    // copy relies on both arrays having one pointer per node type.
    std::memcpy(saved_classes_, node_classes, sizeof saved_classes_);
    routine_ = create<tprocdef>(2, false);
    enter_routine().procdef = routine_;
    // TearDown pops this same table, so a test must leave the symbol table stack as it found it.
    symtable_stack->push_table(test_module->interface_symtable);
    tprobenode::log.clear();
    saved_manager_ = paramanager;
    manager_ = create<targumentparamanager>();
    paramanager = manager_;
  }

  void TearDown() override {
    symtable_stack->pop_table(test_module->interface_symtable);
    NodeTreeFixture::TearDown();
    // Argument nodes point at these parameters and call nodes at these routines, so the symbols go
    // only after the base class has torn down.
    for (tparavarsym* p : parameters_) free_object(p);
    for (tprocdef* r : routines_) free_object(r);
    free_object(routine_);
    std::memcpy(node_classes, saved_classes_, sizeof saved_classes_);
    current_settings = saved_settings_;
    // The global is set back before the manager is freed, so it does not point at a deleted
    // object.
    paramanager = saved_manager_;
    free_object(manager_);
  }

  // The chain of a call whose arguments are written in this order.
  static tcallparanode* chain(std::initializer_list<tnode*> source_order) {
    // Each new argument becomes the head and takes the earlier ones as its right link, so {a, b,
    // c} yields c, b, a. An empty list yields null.
    tnode* head = nullptr;
    for (tnode* value : source_order) head = callparanode_class->create_para(value, head);
    return static_cast<tcallparanode*>(head);
  }
  // The cast is unchecked: it holds because the right link of an argument is another argument or
  // null. The argument passed in must not be null.
  static tcallparanode* next(tcallparanode* para) { return static_cast<tcallparanode*>(para->right); }

  // A parameter of no routine, as the call binds it.
  tparavarsym* parameter(tvarspez spez, tdef* type, tvaroptions options = {}) {
    // The fixture frees these symbols itself. They can all be named "p" because they are not
    // entered in a symbol table, where names could clash.
    auto* p = create<tparavarsym>("p", 1, spez, type, options);
    parameters_.push_back(p);
    return p;
  }

  // Each a new name, so that a table of cases can make one per case.
  tlocalvarsym* local(tdef* type) {
    // The counter goes up before it is used, so the first variable of a test is v1. The variable
    // goes into the local table of routine_ and, unlike a parameter, is not listed for freeing in
    // TearDown.
    const std::string name = "v" + std::to_string(++locals_made_);
    auto* v = create<tlocalvarsym>(shortstring(name.c_str()), vs_value, type, tvaroptions{});
    routine_->local_table->insert_symbol(v, false);
    return v;
  }

  // Hands the routine to the fixture, which frees it in TearDown; the caller must not free it too.
  tprocdef* keep_routine(tprocdef* routine) {
    routines_.push_back(routine);
    return routine;
  }

  tprocdef* routine_ = nullptr;

 private:
  std::vector<tprocdef*> routines_;
  int locals_made_ = 0;
  tparamanager* saved_manager_ = nullptr;
  targumentparamanager* manager_ = nullptr;
  tsettings saved_settings_;
  const tnode_class* saved_classes_[tnodetype_count] = {};
  std::vector<tparavarsym*> parameters_;
};

// ---------------------------------------------------------------------------
// The chain

TEST_F(CallArguments, TheChainHoldsTheLastArgumentFirstAndReversesInPlace) {
  tnode* a = ord(1, longint_type);
  tnode* b = ord(2, longint_type);
  tnode* c = ord(3, longint_type);
  tnode* head = keep(chain({a, b, c}));
  // The lambda captures head by reference, so it follows the new head that each reversal stores
  // there.
  auto values = [&] {
    std::vector<tnode*> out;
    for (auto* p = static_cast<tcallparanode*>(head); p != nullptr; p = next(p)) out.push_back(p->left);
    return out;
  };
  EXPECT_EQ(values(), (std::vector<tnode*>{c, b, a}));
  reverse_argument_chain(head);
  EXPECT_EQ(values(), (std::vector<tnode*>{a, b, c}));
  // The second reversal restores the starting order, and with it the node given to keep() is the
  // head of the whole chain again.
  reverse_argument_chain(head);
  EXPECT_EQ(values(), (std::vector<tnode*>{c, b, a}));

  // The function takes the head by reference, so the empty chain has to be a variable too; it must
  // stay null.
  tnode* empty = nullptr;
  reverse_argument_chain(empty);
  EXPECT_EQ(empty, nullptr);
}

TEST_F(CallArguments, AValueTakesThePositionOfItsArgument) {
  tnode* value = ord(1, longint_type);
  value->pos.line = 3;
  current_file_position.line = 7;
  tcallparanode* para = static_cast<tcallparanode*>(keep(callparanode_class->create_para(value, nullptr)));
  EXPECT_EQ(value->pos.line, 7u);
  EXPECT_EQ(para->third, nullptr);
  EXPECT_TRUE(para->argument_flags == tcallparaflags{});
}

TEST_F(CallArguments, InternalErrors) {
  struct row {
    const char* what;
    std::function<void()> action;
    std::int32_t code;
  };
  // The actions are stored and run only inside internal_error_of, which hands back the code. An
  // argument node is checked and passed through the functions that walk the chain; calling
  // check_types or first_pass on it directly is an internal error.
  const row rows[] = {
      {"argument without value", [] { callparanode_class->create_para(nullptr, nullptr); }, 200305091},
      {"checked on its own", [&] { keep(chain({ord(1, longint_type)}))->check_types(); }, 200709251},
      {"first pass on its own", [&] { keep(chain({ord(1, longint_type)}))->first_pass(); }, 200709252},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(internal_error_of(r.action), r.code);
  }
}

// ---------------------------------------------------------------------------
// Copies, comparison, stored form and dumps

// An argument with every stored part: high value, statements before and
// after, and flags.
tcallparanode* full_argument(tparavarsym* p) {
  tcallparanode* para = static_cast<tcallparanode*>(callparanode_class->create_para(ord(5, longint_type), nullptr));
  para->third = ord(9, longint_type);
  para->parainit = ord(1, longint_type);
  para->fparacopyback = nothing();
  para->argument_flags.include(cpf_is_colon_para);
  para->parameter_symbol = p;
  // The full argument, with value 5, becomes the second node behind a plain one with value 6.
  // Tests therefore reach it through next(), which also makes copying, comparing and storing
  // follow the right link.
  return static_cast<tcallparanode*>(callparanode_class->create_para(ord(6, longint_type), para));
}

TEST_F(CallArguments, ACopyOwnsItsStatementsAndKeepsItsParameter) {
  tparavarsym* p = parameter(vs_value, longint_type);
  tcallparanode* original = static_cast<tcallparanode*>(keep(full_argument(p)));
  auto* copy = static_cast<tcallparanode*>(keep(copy_node_tree(original)));
  ASSERT_TRUE(node_trees_equal(original, copy));
  tcallparanode* inner = next(copy);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->parameter_symbol, p);
  EXPECT_TRUE(inner->argument_flags.contains(cpf_is_colon_para));
  // Different pointers show that the statements were duplicated. The parameter symbol, in
  // contrast, is the same object in both trees.
  EXPECT_NE(inner->parainit, next(original)->parainit);
  EXPECT_NE(inner->fparacopyback, nullptr);

  struct row {
    const char* what;
    std::function<void(tcallparanode*)> change;
  };
  // Each row changes one part of the second argument and leaves the rest equal, so the comparison
  // has to look at that very part, and beyond the head, to notice it.
  const row rows[] = {
      {"flags", [](tcallparanode* a) { a->argument_flags.include(cpf_varargs_para); }},
      {"statements before",
       [](tcallparanode* a) { static_cast<tordconstnode*>(a->parainit)->value = constexprint_from_int64(2); }},
      {"statements after", [](tcallparanode* a) {
         // The copy owns this statement, so deleting it leaves the source tree whole. The pointer
         // must be cleared as well, or the comparison would follow it into freed memory.
         delete a->fparacopyback;
         a->fparacopyback = nullptr;
       }},
      {"high value", [](tcallparanode* a) { static_cast<tordconstnode*>(a->third)->value = constexprint_from_int64(8); }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // Every row starts from a fresh copy; a change carried over from an earlier row would make the
    // trees differ by itself and hide a part that is not compared.
    auto* changed = static_cast<tcallparanode*>(keep(copy_node_tree(original)));
    r.change(next(changed));
    EXPECT_FALSE(node_trees_equal(original, changed));
  }
}

TEST_F(CallArguments, AStoredArgumentReadsBackWithoutItsParameter) {
  // These are the node types full_argument builds, entered so that the loader finds a class for
  // each of them. TearDown puts the earlier table back.
  node_classes[callparan] = callparanode_class;
  node_classes[ordconstn] = ordconstnode_class;
  node_classes[nothingn] = nothingnode_class;
  tcallparanode* original = static_cast<tcallparanode*>(keep(full_argument(parameter(vs_value, longint_type))));
  // Gives the literal 5 its type before it is written, so that the last expectation can find
  // longint_type on the loaded value.
  check_types_in_place(next(original)->left);

  // The test module is swapped for the whole round trip and put back before the first ASSERT,
  // since a failing ASSERT leaves the function at once and would skip the restoring line.
  auto* saved = testing_symtable::current_test_module;
  testing_symtable::current_test_module = system_module;
  // References to definitions are prepared before the tree is written and resolved only after it
  // is loaded; the loaded value's type is compared after that second step.
  original->build_deref_data();
  Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) { write_node_tree_entry(out, original); });
  auto* loaded = static_cast<tcallparanode*>(keep(load_node_tree_entry(*f)));
  loaded->resolve_deref_data();
  testing_symtable::current_test_module = saved;

  ASSERT_EQ(loaded->nodetype, callparan);
  // The trees count as equal although the loaded argument has no parameter symbol and the stored
  // one had, so the comparison does not take the symbol into account.
  EXPECT_TRUE(node_trees_equal(original, loaded));
  tcallparanode* inner = next(loaded);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->parameter_symbol, nullptr);
  EXPECT_TRUE(inner->argument_flags.contains(cpf_is_colon_para));
  ASSERT_NE(inner->parainit, nullptr);
  EXPECT_EQ(inner->parainit->nodetype, ordconstn);
  ASSERT_NE(inner->fparacopyback, nullptr);
  EXPECT_EQ(inner->fparacopyback->nodetype, nothingn);
  EXPECT_EQ(inner->left->resultdef, longint_type);
}

// The chain is printed argument after argument at one depth, each with its
// statements before the value.
TEST_F(CallArguments, TheDumpListsTheChainAtOneDepth) {
  tcallparanode* head = static_cast<tcallparanode*>(keep(full_argument(parameter(vs_value, longint_type))));
  std::string text;
  // The indentation is global state, so it is emptied to make the dump start at the left margin.
  dump_indent.clear();
  head->dump_tree(text);
  std::vector<std::string> heads;
  std::size_t at = 0;
  while ((at = text.find("(callparan", at)) != std::string::npos) {
    std::size_t line_start = text.rfind('\n', at);
    // Keeps what stands on the line before the node, that is, its indentation. On the first line
    // no newline is found; adding 1 to npos wraps to 0, so the length is still right.
    heads.push_back(text.substr(line_start == std::string::npos ? 0 : line_start + 1, at - (line_start + 1)));
    // Steps past the start of this match; without it the search would find the same node forever.
    ++at;
  }
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_EQ(heads[0], heads[1]);
  std::size_t before = text.find("   (parainit =\n");
  std::size_t after = text.find("   (fparacopyback =\n");
  std::size_t value = text.find("value = 5");
  ASSERT_NE(before, std::string::npos);
  ASSERT_NE(after, std::string::npos);
  EXPECT_LT(before, after);
  EXPECT_LT(after, value);
  // The first and last occurrence coincide, so the heading is printed exactly once: the plain
  // argument, which has no such statements, prints none.
  EXPECT_EQ(text.find("(parainit ="), text.rfind("(parainit ="));
}

// ---------------------------------------------------------------------------
// Type check and first pass of a chain

TEST_F(CallArguments, TheChainIsCheckedFromTheFirstArgumentWritten) {
  // The three types differ, so each expectation below shows that an argument took the type of its
  // own value and not that of a neighbour.
  auto* first = new tprobenode(1, longint_type, false);
  auto* second = new tprobenode(2, int64_type, false);
  auto* last = new tprobenode(3, byte_type, true);
  tcallparanode* head = static_cast<tcallparanode*>(keep(chain({first, second, last})));
  tcallparanode* middle = next(head);
  middle->parainit = new tprobenode(10, void_type, false);
  middle->third = new tprobenode(11, longint_type, false);
  middle->fparacopyback = new tprobenode(12, void_type, false);
  head->check_argument_chain();
  // Within the middle argument the order is statements before (10), value (2), high value (11),
  // statements after (12). The failing probe 3 comes last, and the arguments checked before it
  // keep their types.
  EXPECT_EQ(tprobenode::log, (std::vector<int>{1, 10, 2, 11, 12, 3}));
  EXPECT_EQ(next(middle)->resultdef, longint_type);
  EXPECT_EQ(middle->resultdef, int64_type);
  EXPECT_EQ(head->resultdef, error_definition);
  EXPECT_TRUE(head->left->flags.contains(nf_error));
}

TEST_F(CallArguments, TheFirstPassTakesTheFirstArgumentWrittenFirst) {
  auto* first = new tprobenode(1, longint_type, false);
  auto* second = new tprobenode(2, longint_type, false);
  tcallparanode* head = static_cast<tcallparanode*>(keep(chain({first, second})));
  head->parameter_symbol = parameter(vs_value, longint_type);
  next(head)->parameter_symbol = parameter(vs_value, longint_type);
  head->first_pass_argument_chain();
  // An unchecked value is checked just before its own first pass.
  EXPECT_EQ(tprobenode::log, (std::vector<int>{1, -1, 2, -2}));
  // The probes report LOC_REGISTER, and each argument takes over the location of its value.
  EXPECT_EQ(head->expectloc, LOC_REGISTER);
  EXPECT_EQ(next(head)->expectloc, LOC_REGISTER);
}

// ---------------------------------------------------------------------------
// Binding to preset parameters

TEST_F(CallArguments, BindingGivesTheArgumentItsParameterType) {
  struct row {
    const char* what;
    tvarspez spez;
    tdef* parameter_type;
    tvaroptions options;
    bool varargs;
    std::function<tnode*()> value;
    tdef* expected;  // the argument's resultdef afterwards
    // True when binding is expected to write the argument's type into the parameter instead of
    // leaving the parameter's own type as it was.
    bool parameter_retyped;
  };
  const row rows[] = {
      {"value", vs_value, longint_type, {}, false, [] { return ord(1, longint_type); }, longint_type, false},
      {"hidden parameter keeps the value's type", vs_value, void_pointer_type, tvaroptions{vo_is_hidden_para}, false,
       [] { return ord(1, longint_type); }, longint_type, false},
      {"variable argument types its parameter", vs_value, void_type, {}, true, [] { return ord(1, int64_type); },
       int64_type, true},
      {"formal const takes a variable", vs_const, formal_type, {}, false,
       [&] {
         tlocalvarsym* v = local(longint_type);
         // Marks the variable as set, so that reading it gives no message about an uninitialised
         // variable; the loop expects no message at all.
         v->var_state = vs_initialised;
         return testing_nodes::load(v);
       },
       formal_type, false},
      {"a value filled in later is left alone", vs_value, longint_type, tvaroptions{vo_is_hidden_para}, false,
       [] { return nothing(); }, nullptr, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    shown_messages.clear();
    tparavarsym* p = parameter(r.spez, r.parameter_type, r.options);
    // The value is built here rather than in the table, so it belongs to this row's argument alone
    // and reaches the binding without a separate type check.
    tcallparanode* para = static_cast<tcallparanode*>(keep(chain({r.value()})));
    para->parameter_symbol = p;
    if (r.varargs) para->argument_flags.include(cpf_varargs_para);
    para->insert_argument_conversions();
    EXPECT_EQ(para->resultdef, r.expected);
    EXPECT_EQ(p->var_def, r.parameter_retyped ? r.expected : r.parameter_type);
    EXPECT_EQ(messages_shown(), "");
  }
}

// A literal has no variable behind it, so it is refused here even for a formal const, which
// accepts a variable in the test above.
TEST_F(CallArguments, ArgumentsThatCannotBeWrittenAreRefused) {
  struct row {
    const char* what;
    tvarspez spez;
    tdef* parameter_type;
  };
  const row rows[] = {
      {"var", vs_var, longint_type},
      {"out", vs_out, longint_type},
      {"formal const", vs_const, formal_type},
      {"formal var", vs_var, formal_type},
      {"formal out", vs_out, formal_type},
      {"formal constref", vs_constref, formal_type},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    shown_messages.clear();
    // The guard is global and stays set after the first refusal. Without this reset the second row
    // would show no message and the count of 1 would fail.
    error_already_reported = false;
    tcallparanode* para = static_cast<tcallparanode*>(keep(chain({ord(1, longint_type)})));
    para->parameter_symbol = parameter(r.spez, r.parameter_type);
    para->insert_argument_conversions();
    // One message per argument: the guard keeps a second one back.
    EXPECT_EQ(shown_messages.size(), 1u) << messages_shown();
    EXPECT_TRUE(error_already_reported);
  }
}

// Reference parameters read and write the variable: a var argument must be
// set, an out argument need not be.
TEST_F(CallArguments, ReferenceArgumentsRecordHowTheVariableIsUsed) {
  struct row {
    const char* what;
    tvarspez spez;
    const char* messages;
    tvarstate state;
  };
  const row rows[] = {
      {"var", vs_var, "5057;", vs_readwritten},
      {"out", vs_out, "", vs_readwritten},
      {"value", vs_value, "5036;", vs_read},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    shown_messages.clear();
    // The state is recorded on the variable itself, so each row needs a new one; a variable
    // already used as a var argument would no longer count as unset.
    tlocalvarsym* v = local(longint_type);
    tcallparanode* para = static_cast<tcallparanode*>(keep(chain({testing_nodes::load(v)})));
    para->parameter_symbol = parameter(r.spez, longint_type);
    para->insert_argument_conversions();
    EXPECT_EQ(messages_shown(), r.messages);
    EXPECT_EQ(v->var_state, r.state);
    EXPECT_EQ(para->resultdef, longint_type);
  }
}

TEST_F(CallArguments, StrictVarStringsWantTheSameShortStringType) {
  tstringdef* short10 = tstringdef::construct_short(10, true);
  tstringdef* short20 = tstringdef::construct_short(20, true);
  struct row {
    const char* what;
    bool strict;
    tvarspez spez;
    tstringdef* parameter_type;
    const char* messages;
  };
  // The variable is a string[10] throughout. Under the strict switch only string[20] is refused,
  // while an open string accepts any length; without the switch string[20] passes too.
  const row rows[] = {
      {"strict var of another length", true, vs_var, short20, "4016;"},
      {"strict var of the same type", true, vs_var, short10, ""},
      {"strict open string", true, vs_var, openshortstring_type, ""},
      {"not strict", false, vs_var, short20, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    shown_messages.clear();
    error_already_reported = false;
    // The switch is set or cleared in every row, because the settings carry over from one row to
    // the next.
    if (r.strict)
      current_settings.local_switches.include(cs_strict_var_strings);
    else
      current_settings.local_switches.exclude(cs_strict_var_strings);
    tlocalvarsym* s = local(short10);
    // Keeps the message about an unset var argument out of the result, which should hold only what
    // the string check says.
    s->var_state = vs_initialised;
    tcallparanode* para = static_cast<tcallparanode*>(keep(chain({testing_nodes::load(s)})));
    para->parameter_symbol = parameter(r.spez, r.parameter_type);
    para->insert_argument_conversions();
    EXPECT_EQ(messages_shown(), r.messages);
  }
}

// A short-string value parameter gets a copy when the value may not fit
// the callee's own, also when the value is a literal only the conversion
// makes a short string.
TEST_F(CallArguments, AShortStringValueThatMayNotFitIsCopiedIntoATemp) {
  tstringdef* short10 = tstringdef::construct_short(10, true);
  tstringdef* short30 = tstringdef::construct_short(30, true);
  struct row {
    const char* what;
    const char* literal;
    tstringdef* parameter_type;
    bool copied;
    const char* messages;
  };
  // The rows cover both sides of the limit: 20 characters exceed 10 and are copied with message
  // 4043, 20 fit in 30, and exactly 10 still fit in 10 without a copy.
  const row rows[] = {
      {"20 characters to string[10]", "abcdefghijklmnopqrst", short10, true, "4043;"},
      {"20 characters to string[30]", "abcdefghijklmnopqrst", short30, false, ""},
      {"10 characters to string[10]", "abcdefghij", short10, false, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    shown_messages.clear();
    tnode* literal = stringconstnode_class->create_from_shortstring(shortstring(r.literal));
    tcallparanode* para = static_cast<tcallparanode*>(keep(chain({literal})));
    check_types_in_place(para->left);
    para->parameter_symbol = parameter(vs_value, r.parameter_type);
    para->insert_argument_conversions();
    // A copied value is replaced by a block that fills the temp, whereas one that fits stays a
    // string constant. Both end up with the parameter's type.
    EXPECT_EQ(para->left->nodetype, r.copied ? blockn : stringconstn);
    EXPECT_EQ(para->left->resultdef, r.parameter_type);
    EXPECT_EQ(messages_shown(), r.messages);
  }
}

// Binding goes from the last argument written to the first and stops at an
// argument whose check reported an error.
TEST_F(CallArguments, BindingStopsAtAnArgumentInError) {
  auto* first = new tprobenode(1, longint_type, false);
  auto* last = new tprobenode(2, longint_type, true);
  tcallparanode* head = static_cast<tcallparanode*>(keep(chain({first, last})));
  head->parameter_symbol = parameter(vs_value, longint_type);
  next(head)->parameter_symbol = parameter(vs_value, longint_type);
  // Clears the guard, so that an error left from earlier cannot end the binding before the failing
  // probe does.
  error_already_reported = false;
  head->insert_argument_conversions();
  // The head is the last argument written, so probe 2 is checked first and fails. Probe 1 is never
  // reached, which is why neither it nor its argument has a type.
  EXPECT_EQ(tprobenode::log, (std::vector<int>{2}));
  EXPECT_EQ(next(head)->resultdef, nullptr);
  EXPECT_EQ(first->resultdef, nullptr);
}

// ---------------------------------------------------------------------------
// Calls among the arguments that need the stack

TEST_F(CallArguments, ArgumentsHoldingCallsThatNeedTheStack) {
  auto routine_taking = [&](tdef* type) {
    auto* routine = keep_routine(create<tprocdef>(2, false));
    routine->parameter_table->insert_symbol(create<tparavarsym>("a", 1, vs_value, type, tvaroptions{}), false);
    // Builds the routine's parameter list from its table, so it has to come after the symbol is
    // inserted; the location computation above reads that list.
    routine->rebuild_parameter_list();
    return routine;
  };
  // A call of the routine, below a conversion as an argument value often is.
  auto call_of = [&](tprocdef* routine) {
    // The call gets an empty node as its procedure variable, and the routine is assigned directly.
    // The conversion around it forces the search to go down into the value.
    tcallnode* call = callnode_class->create_procvar_call(nullptr, nothing());
    call->proc = routine;
    return static_cast<tnode*>(new tunaryshape(typeconvn, call));
  };
  struct row {
    const char* what;
    std::function<tnode*()> value;
    bool needs_stack;
  };
  // A longint of 4 bytes lands in a register and an int64 of 8 bytes in memory. The manager would
  // give the open array a register too, so its answer of true has to come from the array type and
  // not from a location.
  const row rows[] = {
      {"no call", [] { return ord(1, longint_type); }, false},
      {"call with a register parameter", [&] { return call_of(routine_taking(longint_type)); }, false},
      {"call with a parameter in memory", [&] { return call_of(routine_taking(int64_type)); }, true},
      // The unit owns the array type.
      {"call with an open array", [&] { return call_of(routine_taking(tarraydef::construct_open())); }, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    tcallparanode* para = static_cast<tcallparanode*>(keep(chain({r.value()})));
    EXPECT_EQ(para->find_stack_argument_call(), r.needs_stack);
    // Stores the same answer in a field of the argument, so both ways of asking are held to the
    // same expectation.
    para->cache_stack_argument_call();
    EXPECT_EQ(para->contains_stack_argument_call, r.needs_stack);
  }
}

// ---------------------------------------------------------------------------
// Inlining safety

TEST_F(CallArguments, ArgumentsUnsafeForInlining) {
  // These trees do not go through a type check, so each helper sets the type by hand where the
  // inlining test depends on it.
  auto conversion = [](tnode* operand, tdef* type) {
    tnode* n = new tunaryshape(typeconvn, operand);
    n->resultdef = type;
    return n;
  };
  auto leaf = [](tnodetype kind, tdef* type) {
    tnode* n = new tleafshape(kind);
    n->resultdef = type;
    return n;
  };
  auto deref = [](tnode* operand) { return new tunaryshape(derefn, operand); };
  struct row {
    const char* what;
    std::function<tnode*()> value;
    bool safe;
  };
  // Refused are a conversion that turns a managed string into a plain pointer, even with another
  // conversion beneath it, and a dereference of nil or of a constant address, which is found
  // through a conversion. A dereferenced variable is accepted, as is a widening, where neither
  // type is managed.
  const row rows[] = {
      {"plain value", [&] { return leaf(loadn, longint_type); }, true},
      {"widening", [&] { return conversion(leaf(loadn, longint_type), int64_type); }, true},
      {"managed value losing its management",
       [&] { return conversion(leaf(loadn, unicodestring_type), void_pointer_type); }, false},
      {"managed through two conversions",
       [&] { return conversion(conversion(leaf(loadn, unicodestring_type), unicodestring_type), void_pointer_type); },
       false},
      {"dereferenced constant address",
       [&] { return deref(conversion(leaf(pointerconstn, void_pointer_type), void_pointer_type)); }, false},
      {"dereferenced nil", [&] { return deref(leaf(niln, void_pointer_type)); }, false},
      {"dereferenced variable", [&] { return deref(leaf(loadn, void_pointer_type)); }, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    tcallparanode* para = static_cast<tcallparanode*>(keep(chain({r.value()})));
    EXPECT_EQ(para->is_safe_inline_argument(), r.safe);
  }
}

}  // namespace
}  // namespace qxc
