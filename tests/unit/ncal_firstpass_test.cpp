// Tests of the first pass of calls: calls of empty routines that vanish,
// results written straight into an assignment's destination, the order in
// which arguments are evaluated, the expected locations of results and the
// statically bound virtual calls.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "nodes/ncal.h"
#include "nodes/nld.h"
#include "nodes/passdriver.h"
#include "ncal_firstpass_fixture.h"
#include "nodetestkit.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

using testing_nodes::deref;
using testing_nodes::load;
using testing_nodes::normalised_dump;
using testing_nodes::ord;
using testing_symtable::shown_messages;

// A routine of the unit being compiled, the routines it calls and the calls
// as the type check leaves them: routine chosen, arguments checked and bound.
class CallFirstPass : public testing_nodes::CallPassFixture {
 protected:
  void TearDown() override {
    CallPassFixture::TearDown();
    for (auto it = routines_.rbegin(); it != routines_.rend(); ++it) free_object(*it);
  }

  // A routine of the unit level, to be called, with value parameters of
  // those types.
  tprocdef* callee(tdef* result, std::initializer_list<tdef*> parameters) {
    auto* def = create<tprocdef>(2, false);
    routines_.push_back(def);
    std::uint16_t number = 1;
    for (tdef* type : parameters) {
      const std::string name = "a" + std::to_string(number);
      def->parameter_table->insert_symbol(create<tparavarsym>(name.c_str(), number, vs_value, type, tvaroptions{}),
                                          false);
      ++number;
    }
    def->rebuild_parameter_list();
    def->result_def = result != nullptr ? result : void_type;
    return def;
  }

  // A call of the routine with the arguments in source order; its result
  // counts as used only when the flags say so.
  tcallnode* call_of(tprocdef* def, std::initializer_list<tnode*> arguments, tnode* methodpointer = nullptr,
                     tcallnodeflags flags = {}) {
    tnode* chain = nullptr;
    for (tnode* value : arguments) chain = callparanode_class->create_para(value, chain);
    tcallnode* call = callnode_class->create_call(chain, nullptr, nullptr, methodpointer, flags, nullptr);
    if (!flags.contains(cnf_return_value_used)) call->call_flags.exclude(cnf_return_value_used);
    call->proc = def;
    call->resultdef = def->result_def;
    bind_checked_arguments(chain, static_cast<std::int32_t>(arguments.size()), def);
    if (methodpointer != nullptr) check_types_in_place(call->methodpointer);
    return call;
  }

  tstaticvarsym* global(const char* name, tdef* type) {
    auto* v = create<tstaticvarsym>(name, vs_value, type, tvaroptions{});
    v->var_state = vs_initialised;
    system_unit_symtable->insert_symbol(v, false);
    return v;
  }

  tnode* lowered(tnode* node) {
    tnode*& slot = keep(node);
    first_pass_in_place(slot);
    return slot;
  }


 private:
  std::vector<tprocdef*> routines_;
};

// The argument values of the call in evaluation order.
std::vector<std::string> argument_order(const tnode* call) {
  std::vector<std::string> out;
  for (auto* para = static_cast<const tcallparanode*>(static_cast<const tcallnode*>(call)->left); para != nullptr;
       para = static_cast<const tcallparanode*>(para->right))
    out.push_back(normalised_dump(para->left));
  return out;
}

// ---------------------------------------------------------------------------
// Calls of empty routines

TEST_F(CallFirstPass, CallsOfEmptyRoutinesVanishWhenNothingIsLost) {
  current_settings.optimizer_switches.include(cs_opt_remove_emtpy_proc);
  current_settings.optimizer_switches.include(cs_opt_dead_values);
  tprocdef* function = callee(longint_type, {});
  struct row {
    const char* what;
    std::function<void(tprocdef*)> prepare;
    std::function<tnode*()> argument;
    bool vanishes;
  } rows[] = {
      {"constant argument", [](tprocdef*) {}, [] { return ord(3, longint_type); }, true},
      {"argument calling a function", [](tprocdef*) {}, [&] { return call_of(function, {}); }, false},
      {"parameter used in the body", [](tprocdef* d) { d->parameter_at(0)->ref_count = 1; },
       [] { return ord(3, longint_type); }, false},
      {"routine with a public name",
       [](tprocdef* d) { d->routine_options.include(po_has_public_name); }, [] { return ord(3, longint_type); },
       false},
      {"routine with a body", [](tprocdef* d) { d->impl_options.exclude(pio_empty); },
       [] { return ord(3, longint_type); }, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    tprocdef* empty = callee(nullptr, {longint_type});
    empty->set_empty_body();
    r.prepare(empty);
    tnode* result = lowered(call_of(empty, {r.argument()}));
    EXPECT_EQ(result->nodetype == nothingn, r.vanishes);
  }
  // Without the optimisation every call stays.
  current_settings.optimizer_switches.exclude(cs_opt_remove_emtpy_proc);
  tprocdef* empty = callee(nullptr, {longint_type});
  empty->set_empty_body();
  EXPECT_EQ(lowered(call_of(empty, {ord(3, longint_type)}))->nodetype, calln);
}

// ---------------------------------------------------------------------------
// Where the result goes

TEST_F(CallFirstPass, StringResultsGoStraightIntoSimpleLocalDestinations) {
  tlocalvarsym* text = local("s", default_ansistring_type);
  tstaticvarsym* shared = global("g", default_ansistring_type);
  struct row {
    const char* what;
    tsym* destination;
    bool destination_is_argument;
    bool compiler_routine;
    bool written_directly;
  } rows[] = {
      {"local variable", text, false, false, true},
      {"local variable that is also an argument", text, true, false, false},
      {"global variable", shared, false, false, false},
      {"global variable, run-time routine", shared, false, true, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    tprocdef* producer = callee(default_ansistring_type, {default_ansistring_type});
    if (r.compiler_routine) producer->routine_options.include(po_compilerproc);
    tnode* argument = r.destination_is_argument ? static_cast<tnode*>(load(r.destination))
                                                : static_cast<tnode*>(load(local("t", default_ansistring_type)));
    tcallnode* call = call_of(producer, {argument}, nullptr, tcallnodeflags{cnf_return_value_used});
    tnode*& slot = keep(assignmentnode_class->create_assignment(load(r.destination), call));
    check_types_in_place(slot);
    first_pass_in_place(slot);
    EXPECT_EQ(shown_messages.size(), 0u);
    if (r.written_directly) {
      // The call alone remains and writes into the destination.
      ASSERT_EQ(slot, call);
      ASSERT_NE(call->funcretnode, nullptr);
      EXPECT_EQ(normalised_dump(call->funcretnode), "loadn:AnsiString " + r.destination->source_name().str());
      EXPECT_TRUE(call->funcretnode->flags.contains(nf_is_funcret));
    } else {
      // A temp receives the result, and the assignment copies it.
      EXPECT_NE(slot, call);
      ASSERT_NE(call->funcretnode, nullptr);
      EXPECT_EQ(call->funcretnode->nodetype, temprefn);
    }
  }
}

// ---------------------------------------------------------------------------
// Argument order

TEST_F(CallFirstPass, RegisterArgumentsAreEvaluatedMostComplexFirst) {
  tdef* pointer = tpointerdef::shared_pointer_to(longint_type);
  tlocalvarsym* p = local("p", pointer);
  tlocalvarsym* n = local("n", longint_type);
  tprocdef* target = callee(nullptr, {longint_type, longint_type, longint_type});
  tnode* call = lowered(call_of(target, {ord(1, longint_type), deref(load(p)), load(n)}));
  EXPECT_EQ(argument_order(call),
            (std::vector<std::string>{"derefn:LongInt(loadn:^LongInt p)", "loadn:LongInt n", "ordconstn:LongInt 1"}));
  EXPECT_EQ(current_call_node, nullptr);
}

// Arguments passed on the stack are evaluated before those in registers,
// the simpler first among themselves.
TEST_F(CallFirstPass, StackArgumentsComeBeforeRegisterArguments) {
  tdef* pointer = tpointerdef::shared_pointer_to(longint_type);
  tlocalvarsym* p = local("p", pointer);
  tlocalvarsym* n = local("n", longint_type);
  tprocdef* target = callee(nullptr, {longint_type, longint_type, longint_type, longint_type});
  manager->placement[target->parameter_at(0)] = LOC_REFERENCE;
  manager->placement[target->parameter_at(3)] = LOC_REFERENCE;
  current_settings.optimizer_switches.include(cs_opt_level1);
  tnode* call = lowered(call_of(target, {deref(load(p)), load(n), ord(2, longint_type), ord(1, longint_type)}));
  EXPECT_EQ(argument_order(call),
            (std::vector<std::string>{"ordconstn:LongInt 1", "derefn:LongInt(loadn:^LongInt p)", "loadn:LongInt n",
                                      "ordconstn:LongInt 2"}));
  // The caller makes a call and reserves the callee's stack area.
  EXPECT_TRUE(current_procinfo->flags.contains(pi_do_call));
  EXPECT_TRUE(current_procinfo->flags.contains(pi_has_stackparameter));
  EXPECT_EQ(static_cast<tcallnode*>(call)->pushed_parameter_size, 8);
  EXPECT_EQ(current_procinfo->max_outgoing_parameter_area, 8);
}

// ---------------------------------------------------------------------------
// Expected locations

TEST_F(CallFirstPass, ExpectedLocationOfTheResult) {
  tdef* record = find_system_type_symbol("TGUID")->type_def;
  struct row {
    const char* what;
    tdef* result;
    bool used;
    TCGLoc expected;
  } rows[] = {
      {"procedure", nullptr, false, LOC_VOID},
      {"integer used", longint_type, true, LOC_REGISTER},
      {"integer unused", longint_type, false, LOC_VOID},
      {"ansistring, unused too", default_ansistring_type, false, LOC_REFERENCE},
      {"record through a hidden parameter", record, true, LOC_REFERENCE},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    tcallnodeflags flags;
    if (r.used) flags.include(cnf_return_value_used);
    tnode* call = lowered(call_of(callee(r.result, {}), {}, nullptr, flags));
    EXPECT_EQ(call->expectloc, r.expected);
  }
}

// ---------------------------------------------------------------------------
// Statically bound calls

// A virtual method called through a type node, as an inherited call is,
// or a method that is not virtual, gets no method-table entry load.
TEST_F(CallFirstPass, CallsThroughATypeAreBoundStatically) {
  auto* parent = create<tobjectdef>(odt_class, shortstring("TBASE"), nullptr, false);
  for (bool is_virtual : {true, false}) {
    SCOPED_TRACE(is_virtual ? "virtual" : "static");
    tprocdef* method = callee(nullptr, {});
    method->owner_struct = parent;
    if (is_virtual) method->routine_options.include(po_virtualmethod);
    ttypenode* type = typenode_class->create_type_node(parent);
    type->allowed = true;
    tnode* call = lowered(call_of(method, {}, type, tcallnodeflags{cnf_inherited}));
    ASSERT_EQ(call->nodetype, calln);
    EXPECT_EQ(static_cast<tcallnode*>(call)->vmt_entry_load, nullptr);
  }
  free_object(parent);
}

}  // namespace
}  // namespace qxc
