// Tests of the call node: helper calls found by name (and the fatal message
// for a missing one), forced result types, the blocks run before and after
// the call, copies, comparison, dumps and the stored form.
#include "nodes/ncal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "codegen/paramgr.h"
#include "driver/globals.h"
#include "nodes/nbas.h"
#include "nodes/node.h"
#include "nodetestkit.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "test_support.h"

namespace qxc {
namespace {

using testing_nodes::find_fixture_helper;
using testing_nodes::normalised_dump;
using testing_nodes::ord;
using testing_nodes::temp;
using testing_nodes::temp_delete;
using testing_nodes::temp_ref;
using testing_symtable::internal_errors;
using testing_symtable::shown_messages;

// Returns records through a hidden result parameter, everything else in
// registers.
class tcalltestparamanager : public tparamanager {
  QXC_CLASS(tcalltestparamanager, tparamanager)

 public:
  std::int64_t compute_parameter_locations(tabstractprocdef*, tcallercallee) override { return 0; }
  bool passes_by_address(tvarspez spez, tdef*, tproccalloption) override { return spez != vs_value; }
  bool returns_result_in_hidden_parameter(tdef* def, tabstractprocdef*) override {
    return def != nullptr && def->def_kind == recorddef;
  }
  void compute_result_location(tabstractprocdef*, tcallercallee, tdef*, TCGPara&) override {}
  std::int64_t compute_varargs_locations(tabstractprocdef*, tvarargsparalist*) override { return 0; }
};

class CallNodes : public testing_nodes::NodeTreeFixture {
 protected:
  void SetUp() override {
    NodeTreeFixture::SetUp();
    saved_settings_ = current_settings;
    saved_manager_ = paramanager;
    manager_ = create<tcalltestparamanager>();
    paramanager = manager_;
    lookup_scanner_state = [] { return tlookupscannerstate::reading_source; };
    // Uses of the system unit are counted in the test unit's unit map.
    test_module->unit_map.resize(3);
  }
  void TearDown() override {
    lookup_scanner_state = nullptr;
    paramanager = saved_manager_;
    free_object(manager_);
    current_settings = saved_settings_;
    NodeTreeFixture::TearDown();
  }

  static tcallnode* as_call(tnode* node) { return static_cast<tcallnode*>(node); }

  // The number of the first message or internal error that the action
  // raised; 0 when it went through.
  template <class F>
  std::int32_t failure_of(F action) {
    shown_messages.clear();
    internal_errors.clear();
    try {
      action();
    } catch (const ECompilerAbort&) {
      if (!internal_errors.empty()) return internal_errors.front();
      if (!shown_messages.empty()) return shown_messages.front().number;
      return -1;
    }
    return 0;
  }

  static tdef* guid_type() { return find_system_type_symbol(shortstring("TGUID"))->type_def; }

  tsettings saved_settings_;
  tparamanager* saved_manager_ = nullptr;
  tparamanager* manager_ = nullptr;
};

TEST_F(CallNodes, HelperCallsAreFoundByNameInTheSystemUnit) {
  struct tcase {
    const char* name;
    bool compiling_system;
    const char* found;  // nil: fatal 06046
  } cases[] = {
      {"kzr_getmem", false, "kzr_getmem"},
      {"kzr_getmem", true, "kzr_getmem"},
      // An ordinary system routine is entered under its upper-case name:
      // only the system unit itself reaches it by a lower-case helper name.
      {"move", true, "MOVE"},
      {"move", false, nullptr},
      {"kzr_no_such_helper", true, nullptr},
      // A type of that name is no helper.
      {"TGUID", false, nullptr},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.compiling_system ? " compiling the system unit" : ""));
    if (c.compiling_system)
      current_settings.module_switches.include(cs_compilesystem);
    else
      current_settings.module_switches.exclude(cs_compilesystem);
    tcallnode* call = nullptr;
    std::int32_t failure = failure_of([&] { call = callnode_class->create_helper_call(shortstring(c.name), nullptr); });
    if (c.found == nullptr) {
      EXPECT_EQ(failure, 6046);
      ASSERT_FALSE(shown_messages.empty());
      EXPECT_NE(shown_messages.front().text.find(std::string("\"") + c.name + "\""), std::string::npos)
          << shown_messages.front().text;
      continue;
    }
    ASSERT_EQ(failure, 0);
    keep(call);
    EXPECT_EQ(call->nodetype, calln);
    EXPECT_EQ(call->routine_symbol, find_fixture_helper(c.found));
    EXPECT_EQ(call->routine_table, system_unit_symtable);
    EXPECT_TRUE(call->call_flags == tcallnodeflags{cnf_return_value_used});
    EXPECT_EQ(call->argument_count, -1);
    EXPECT_EQ(call->proc, nullptr);
    EXPECT_EQ(call->methodpointer, nullptr);
    EXPECT_EQ(call->vmt_argument, nullptr);
  }
}

TEST_F(CallNodes, HelperCallsInANamedUnit) {
  symtable_stack->push_table(system_unit_symtable);
  tcallnode* call = nullptr;
  ASSERT_EQ(failure_of([&] {
              call = callnode_class->create_helper_call_in_unit(shortstring("SYSTEM"), shortstring("kzr_freemem"),
                                                                nullptr);
            }),
            0);
  keep(call);
  EXPECT_EQ(call->routine_symbol, find_fixture_helper("kzr_freemem"));
  EXPECT_EQ(call->routine_table, system_unit_symtable);

  // The message names the unit and the routine.
  EXPECT_EQ(failure_of([&] {
              callnode_class->create_helper_call_in_unit(shortstring("SYSTEM"), shortstring("kzr_missing"), nullptr);
            }),
            6046);
  ASSERT_FALSE(shown_messages.empty());
  EXPECT_NE(shown_messages.front().text.find("\"SYSTEM.kzr_missing\""), std::string::npos);
  // A unit that is not there has no helpers.
  EXPECT_EQ(failure_of([&] {
              callnode_class->create_helper_call_in_unit(shortstring("OTHER"), shortstring("kzr_freemem"), nullptr);
            }),
            6046);
  symtable_stack->pop_table(system_unit_symtable);
}

// A forced result type must come back the way the helper's declared result
// does: a record (returned through a hidden parameter here) cannot stand for
// a pointer result.
TEST_F(CallNodes, ForcedResultTypes) {
  symtable_stack->push_table(system_unit_symtable);
  tcallnode* call = nullptr;
  ASSERT_EQ(failure_of([&] {
              call = callnode_class->create_helper_call_with_type(shortstring("kzr_getmem"), nullptr,
                                                                  char_pointer_type);
            }),
            0);
  keep(call);
  EXPECT_TRUE(call->call_flags.contains(cnf_typedefset));
  EXPECT_EQ(call->forced_result_type, char_pointer_type);

  struct tcase {
    const char* what;
    std::function<void()> create;
    std::int32_t failure;
  } cases[] = {
      {"helper",
       [&] { callnode_class->create_helper_call_with_type(shortstring("kzr_getmem"), nullptr, guid_type()); },
       2001082911},
      {"helper in a unit",
       [&] {
         callnode_class->create_helper_call_in_unit_with_type(shortstring("SYSTEM"), shortstring("kzr_getmem"),
                                                              nullptr, guid_type());
       },
       200108291},
      {"a pointer for a pointer",
       [&] {
         keep(callnode_class->create_helper_call_in_unit_with_type(shortstring("SYSTEM"), shortstring("kzr_getmem"),
                                                                   nullptr, char_pointer_type));
       },
       0},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(failure_of(c.create), c.failure);
  }
  symtable_stack->pop_table(system_unit_symtable);
}

TEST_F(CallNodes, ResultLocationAndProcedureVariableCalls) {
  tnode* destination = ord(0, longint_type);
  tcallnode* call = as_call(keep(callnode_class->create_helper_call_with_funcret(
      shortstring("kzr_getmem"), ord(8, longint_type), destination)));
  EXPECT_EQ(call->funcretnode, destination);
  EXPECT_EQ(normalised_dump(call), "calln kzr_getmem(ordconstn 8, nil, nil, ordconstn 0)");

  tnode* procvar = ord(1, longint_type);
  tcallnode* pv = as_call(keep(callnode_class->create_procvar_call(nullptr, procvar)));
  EXPECT_EQ(pv->right, procvar);
  EXPECT_EQ(pv->routine_symbol, nullptr);
  EXPECT_EQ(pv->routine_table, nullptr);
  EXPECT_TRUE(pv->call_flags == tcallnodeflags{cnf_return_value_used});
}

TEST_F(CallNodes, BlocksBeforeAndAfterTheCall) {
  enter_routine();
  tcallnode* call = as_call(keep(callnode_class->create_helper_call(shortstring("kzr_freemem"), nullptr)));
  call->append_to_init_block(nullptr);
  call->append_to_cleanup_block(nullptr);
  EXPECT_EQ(call->callinitblock, nullptr);
  EXPECT_EQ(call->callcleanupblock, nullptr);

  ttempcreatenode* t = temp(longint_type, 4);
  call->append_to_init_block(t);
  ASSERT_NE(call->callinitblock, nullptr);
  EXPECT_TRUE(call->callinitblock->flags.contains(nf_pass1_done));
  EXPECT_TRUE(t->flags.contains(nf_pass1_done));
  EXPECT_EQ(call->callinitblock->expectloc, LOC_VOID);
  // A later statement is chained after the last one and passed on its own;
  // the block's location follows it.
  tnode* value = ord(1, longint_type);
  call->append_to_init_block(value);
  EXPECT_TRUE(value->flags.contains(nf_pass1_done));
  EXPECT_EQ(call->callinitblock->expectloc, LOC_CONSTANT);
  call->append_to_cleanup_block(temp_delete(t));
  EXPECT_EQ(normalised_dump(call),
            "calln kzr_freemem(nil, nil, nil, nil, "
            "blockn:untyped(statementn(tempcreaten:untyped size=4), statementn(ordconstn:LongInt 1)), "
            "blockn:untyped(statementn(tempdeleten:untyped)))");
}

// A call with every owned part filled in: its init block creates the temp
// that receives the result, and its clean-up block hands that temp back as
// a normal variable, as a result temp is.
class CallNodeCopies : public CallNodes {
 protected:
  tcallnode* full_call() {
    enter_routine();
    tcallnode* call = as_call(keep(callnode_class->create_helper_call_with_type(
        shortstring("kzr_getmem"), ord(8, longint_type), char_pointer_type)));
    creation = temp(longint_type, 4, tt_persistent);
    call->append_to_init_block(creation);
    call->funcretnode = temp_ref(creation);
    call->append_to_cleanup_block(tempdeletenode_class->create_release_to_normal(creation));
    call->methodpointer = ord(1, longint_type);
    call->self_argument = ord(2, longint_type);
    call->vmt_argument = ord(3, longint_type);
    call->vmt_entry_load = ord(4, longint_type);
    call->replacement_routine_name = pshortstring("objc_msgSend");
    call->pushed_parameter_size = 16;
    call->call_flags.include(cnf_member_call);
    return call;
  }

  ttempcreatenode* creation = nullptr;
};

TEST_F(CallNodeCopies, ACopyOwnsItsPartsAndFindsItsOwnTemps) {
  tcallnode* call = full_call();
  auto* copy = as_call(keep(copy_node_tree(call)));
  EXPECT_TRUE(node_trees_equal(copy, call));
  EXPECT_EQ(normalised_dump(copy), normalised_dump(call));
  const tnode* originals[] = {call->left,          call->methodpointer,  call->self_argument, call->vmt_argument,
                              call->vmt_entry_load, call->callinitblock, call->callcleanupblock, call->funcretnode};
  const tnode* copies[] = {copy->left,          copy->methodpointer,  copy->self_argument, copy->vmt_argument,
                           copy->vmt_entry_load, copy->callinitblock, copy->callcleanupblock, copy->funcretnode};
  for (std::size_t i = 0; i < std::size(originals); ++i) {
    ASSERT_NE(copies[i], nullptr) << i;
    EXPECT_NE(copies[i], originals[i]) << i;
  }
  // The result location refers to the temp of the copied init block.
  auto* copied_block = static_cast<tblocknode*>(copy->callinitblock);
  auto* copied_creation = static_cast<ttempcreatenode*>(static_cast<tstatementnode*>(copied_block->left)->left);
  EXPECT_EQ(static_cast<ttemprefnode*>(copy->funcretnode)->tempinfo, copied_creation->tempinfo);
  EXPECT_NE(copied_creation->tempinfo, creation->tempinfo);

  EXPECT_EQ(copy->routine_symbol, call->routine_symbol);
  EXPECT_EQ(copy->routine_table, call->routine_table);
  EXPECT_EQ(copy->forced_result_type, char_pointer_type);
  EXPECT_TRUE(copy->call_flags == call->call_flags);
  EXPECT_EQ(copy->pushed_parameter_size, 16);
  EXPECT_EQ(copy->replacement_routine_name_string(), shortstring("objc_msgSend"));
  EXPECT_NE(copy->replacement_routine_name.raw(), call->replacement_routine_name.raw());
  EXPECT_EQ(copy->replacement_routine_name.block_size(), call->replacement_routine_name.block_size());
}

TEST_F(CallNodeCopies, Comparison) {
  tcallnode* call = full_call();
  tprocdef* freemem = static_cast<tprocdef*>(find_fixture_helper("kzr_freemem")->overloads->item_at(0));
  struct tcase {
    const char* change;
    void (*apply)(tcallnode* copy, tprocdef* other_routine);
    bool equal;
  } cases[] = {
      {"none", [](tcallnode*, tprocdef*) {}, true},
      {"routine symbol", [](tcallnode* c, tprocdef* r) { c->routine_symbol = r->routine_symbol; }, false},
      {"chosen routine", [](tcallnode* c, tprocdef* r) { c->proc = r; }, false},
      {"method pointer",
       [](tcallnode* c, tprocdef*) {
         delete c->methodpointer;
         c->methodpointer = ord(9, longint_type);
       },
       false},
      {"argument",
       [](tcallnode* c, tprocdef*) {
         delete c->left;
         c->left = ord(9, longint_type);
       },
       false},
      {"forced type dropped", [](tcallnode* c, tprocdef*) { c->call_flags.exclude(cnf_typedefset); }, false},
      {"other forced type", [](tcallnode* c, tprocdef*) { c->forced_result_type = longint_type; }, false},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.change);
    auto* copy = as_call(keep(copy_node_tree(call)));
    c.apply(copy, freemem);
    EXPECT_EQ(node_trees_equal(call, copy), c.equal);
    EXPECT_EQ(node_trees_equal(copy, call), c.equal);
  }
}

// The labelled lines of a call's dump at its own level, in order.
std::vector<std::string> dump_labels(const tnode* node) {
  std::string text;
  node->dump_tree(text);
  std::vector<std::string> labels;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.size() > 3 && line.compare(0, 3, "   ") == 0 && line[3] != ' ' && line[3] != '(' && line[3] != ')')
      labels.push_back(line.substr(3));
  }
  return labels;
}

TEST_F(CallNodeCopies, Dumps) {
  tcallnode* call = full_call();
  EXPECT_EQ(dump_labels(call),
            (std::vector<std::string>{"proc = kzr_getmem", "methodpointer =", "funcretnode =", "callinitblock =",
                                      "callcleanupblock =", "left ="}));
  auto* chosen = static_cast<tprocdef*>(call->routine_symbol->overloads->item_at(0));
  call->proc = chosen;
  EXPECT_EQ(dump_labels(call).front(), "proc = " + std::string(chosen->describe_routine_short(true).view()));

  auto* procvar_call = as_call(keep(callnode_class->create_procvar_call(nullptr, ord(1, longint_type))));
  EXPECT_EQ(dump_labels(procvar_call), (std::vector<std::string>{"proc = <nil>", "right ="}));
}

// A constructor that may fail hands its own vmt to the failure call; in a
// class constructor that is the local the constructor keeps it in.
tdef* structure_being_compiled = nullptr;

TEST_F(CallNodes, CallsThatMayFailInAClassConstructorCarryItsVmt) {
  tobjectdef* structure = create<tobjectdef>(odt_class, shortstring("TSHAPE"), nullptr, false);
  structure_being_compiled = structure;
  lookup_current_structure = [] { return structure_being_compiled; };
  tprocdef* routine = create<tprocdef>(2, false);
  tlocalvarsym* local = tlocalvarsymclass->construct(shortstring("$vmt_afterconstruction_local"), vs_value,
                                                     char_pointer_type, tvaroptions{});
  routine->local_table->insert_symbol(local, false);
  symtable_stack->push_table(routine->local_table);
  tprocsym* callee = find_fixture_helper("kzr_freemem");

  struct tcase {
    const char* what;
    tproctypeoption routine_kind;
    bool may_fail;
    bool method_call;
    bool in_structure;
    bool carries_vmt;
  } cases[] = {
      {"failing constructor call", potype_constructor, true, true, true, true},
      {"no failure asked", potype_constructor, false, true, true, false},
      {"no method pointer", potype_constructor, true, false, true, false},
      {"in a plain method", potype_procedure, true, true, true, false},
      {"outside a structure", potype_constructor, true, true, false, false},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    enter_routine().procdef = routine;
    routine->routine_kind = c.routine_kind;
    structure_being_compiled = c.in_structure ? structure : nullptr;
    tcallnodeflags flags;
    if (c.may_fail) flags.include(cnf_create_failed);
    tcallnode* call = as_call(keep(callnode_class->create_call(
        nullptr, callee, callee->owner, c.method_call ? ord(0, longint_type) : nullptr, flags, nullptr)));
    EXPECT_TRUE(call->call_flags.contains(cnf_return_value_used));
    if (!c.carries_vmt) {
      EXPECT_EQ(call->vmt_argument, nullptr);
      continue;
    }
    ASSERT_NE(call->vmt_argument, nullptr);
    ASSERT_EQ(call->vmt_argument->nodetype, loadn);
    EXPECT_EQ(static_cast<tloadnode*>(call->vmt_argument)->symbol, local);
  }

  // A class constructor without the local is a compiler fault.
  routine->routine_kind = potype_constructor;
  structure_being_compiled = structure;
  symtable_stack->pop_table(routine->local_table);
  EXPECT_EQ(failure_of([&] {
              keep(callnode_class->create_call(nullptr, callee, callee->owner, nullptr,
                                               tcallnodeflags{cnf_create_failed}, nullptr));
            }),
            0)
      << "without a method pointer nothing is looked up";
  tnode* instance = ord(0, longint_type);
  EXPECT_EQ(failure_of([&] {
              callnode_class->create_call(nullptr, callee, callee->owner, instance, tcallnodeflags{cnf_create_failed},
                                          nullptr);
            }),
            2016090801);
  delete instance;
  lookup_current_structure = nullptr;
  structure_being_compiled = nullptr;
  current_procinfo = nullptr;
  free_object(routine);
  free_object(structure);
}

// Method calls name a member routine of the instance's type.
TEST_F(CallNodes, MethodCallsFindTheMemberRoutine) {
  auto* record = static_cast<trecorddef*>(guid_type());
  tprocsym* method = tprocsymclass->construct(shortstring("CLEAR"));
  record->member_table->insert_symbol(method, false);
  tcallnode* call = nullptr;
  tnode* instance = typenode_class->create_type_node(record);
  ASSERT_EQ(failure_of([&] {
              call = callnode_class->create_method_call_with_type(instance, shortstring("CLEAR"), nullptr,
                                                                  longint_type);
            }),
            0);
  keep(call);
  EXPECT_EQ(call->routine_symbol, method);
  EXPECT_EQ(call->routine_table, record->member_table);
  EXPECT_EQ(call->methodpointer, instance);
  EXPECT_EQ(instance->resultdef, record);
  EXPECT_TRUE(call->call_flags.contains(cnf_typedefset));
  EXPECT_EQ(call->forced_result_type, longint_type);

  // A field of that name is no routine.
  tnode* other = typenode_class->create_type_node(record);
  EXPECT_EQ(failure_of([&] { callnode_class->create_method_call(other, shortstring("D1"), nullptr); }), 2011062806);
  delete other;
}

// The parameter symbols made for C-style variable arguments belong to one
// call: a copy gets its own, and its arguments refer to them.
TEST_F(CallNodes, ACopiedVarargsCallOwnsNewParameterSymbols) {
  auto* call = as_call(keep(callnode_class->create_helper_call(shortstring("kzr_freemem"), nullptr)));
  call->varargs_parameters = create<tvarargsparalist>(true);
  tparavarsym* extra = tparavarsymclass->construct(shortstring("va1"), 2, vs_value, longint_type, tvaroptions{});
  call->varargs_parameters->append(extra);
  tcallparanode* varargs_argument = callparanode_class->create_para(ord(7, longint_type), nullptr);
  varargs_argument->argument_flags.include(cpf_varargs_para);
  varargs_argument->parameter_symbol = extra;
  call->left = varargs_argument;
  call->call_flags.include(cnf_uses_varargs);

  auto* copy = as_call(keep(copy_node_tree(call)));
  ASSERT_NE(copy->varargs_parameters, nullptr);
  ASSERT_NE(copy->varargs_parameters, call->varargs_parameters);
  ASSERT_EQ(copy->varargs_parameters->item_count(), 1);
  auto* copied = static_cast<tparavarsym*>(copy->varargs_parameters->item_at(0));
  EXPECT_NE(copied, extra);
  EXPECT_EQ(copied->source_name(), shortstring("va1"));
  EXPECT_EQ(copied->para_number, 2);
  EXPECT_EQ(copied->var_spez, vs_value);
  EXPECT_EQ(copied->var_def, longint_type);
  EXPECT_EQ(static_cast<tcallparanode*>(copy->left)->parameter_symbol, copied);
  EXPECT_EQ(varargs_argument->parameter_symbol, extra);
}

// A stored call: its nodes, routine references and flags come back, and
// its arguments are bound to the routine's parameters again, the variable
// arguments at the head of the chain skipped.
class StoredCalls : public CallNodes {
 protected:
  void SetUp() override {
    CallNodes::SetUp();
    std::memcpy(saved_classes_, node_classes, sizeof saved_classes_);
    node_classes[calln] = callnode_class;
    node_classes[callparan] = callparanode_class;
    node_classes[nothingn] = nothingnode_class;
    routine_ = static_cast<tprocdef*>(find_fixture_helper("kzr_raiseexception")->overloads->item_at(0));
    // The trees are stored as the system unit's own inline bodies.
    testing_symtable::current_test_module = system_module;
  }
  void TearDown() override {
    std::memcpy(node_classes, saved_classes_, sizeof saved_classes_);
    CallNodes::TearDown();
  }

  // A call of the three-parameter helper with `written` arguments and, at
  // the head of the chain, `varargs` variable ones.
  tcallnode* call_with(int written, int varargs) {
    tnode* chain = nullptr;
    for (int i = 0; i < written; ++i) chain = callparanode_class->create_para(testing_nodes::nothing(), chain);
    for (int i = 0; i < varargs; ++i) {
      tcallparanode* extra = callparanode_class->create_para(testing_nodes::nothing(), chain);
      extra->argument_flags.include(cpf_varargs_para);
      chain = extra;
    }
    tcallnode* call = callnode_class->create_helper_call(shortstring("kzr_raiseexception"), chain);
    call->proc = routine_;
    return call;
  }

  // The call written and read back, its references resolved.
  tcallnode* reload(tcallnode* call) {
    call->build_deref_data();
    Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) { write_node_tree_entry(out, call); });
    tnode* loaded = keep(load_node_tree_entry(*f));
    loaded->resolve_deref_data();
    return as_call(loaded);
  }

  tprocdef* routine_ = nullptr;

 private:
  const tnode_class* saved_classes_[tnodetype_count];
};

TEST_F(StoredCalls, ACallRoundTripsAndBindsItsArgumentsAgain) {
  tcallnode* call = as_call(keep(call_with(3, 1)));
  call->methodpointer = testing_nodes::nothing();
  call->funcretnode = testing_nodes::nothing();
  call->call_flags.include(cnf_member_call);
  call->call_flags.include(cnf_uses_varargs);

  tcallnode* loaded = reload(call);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->nodetype, calln);
  EXPECT_EQ(loaded->routine_symbol, call->routine_symbol);
  EXPECT_EQ(loaded->routine_table, system_unit_symtable);
  EXPECT_EQ(loaded->proc, routine_);
  EXPECT_TRUE(loaded->call_flags == call->call_flags);
  EXPECT_NE(loaded->methodpointer, nullptr);
  EXPECT_NE(loaded->funcretnode, nullptr);
  EXPECT_EQ(loaded->callinitblock, nullptr);
  EXPECT_TRUE(node_trees_equal(loaded, call));

  auto* head = static_cast<tcallparanode*>(loaded->left);
  EXPECT_TRUE(head->argument_flags.contains(cpf_varargs_para));
  EXPECT_EQ(head->parameter_symbol, nullptr);
  // The chain holds the last argument first.
  tnode* argument = head->right;
  for (int i = 2; i >= 0; --i) {
    ASSERT_NE(argument, nullptr);
    EXPECT_EQ(static_cast<tcallparanode*>(argument)->parameter_symbol, routine_->parameters->item_at(i)) << i;
    argument = static_cast<tcallparanode*>(argument)->right;
  }
}

TEST_F(StoredCalls, AChainThatDoesNotFitTheRoutineIsAnInternalError) {
  struct tcase {
    int written;
    std::int32_t failure;
  } cases[] = {{2, 200311077}, {4, 200311078}, {0, 200311077}};
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.written);
    tcallnode* call = as_call(keep(call_with(c.written, 1)));
    EXPECT_EQ(failure_of([&] { reload(call); }), c.failure);
  }
}

}  // namespace
}  // namespace qxc
