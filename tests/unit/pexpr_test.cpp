// Tests of the expression readers' tree builders: compound assignments (a
// target holding a call is evaluated once, through a temp; a property is no
// target) and, in the routine-variable modes, the address of a routine
// instead of its call on the right side of an assignment.
#include "parser/pexpr.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/globals.h"
#include "ncal_firstpass_fixture.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/node.h"
#include "nodetestkit.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {
namespace {

using testing_nodes::deref;
using testing_nodes::load;
using testing_nodes::normalised_dump;
using testing_nodes::ord;
using testing_symtable::shown_messages;

// Builds small node trees by hand, passes them to the expression builders, and checks the result
// by node type or as a normalised text dump. One fixture hands a target and a value to
// expand_compound_assignment, which returns the tree that the test then deletes. The other
// registers a routine and passes a call of it to match_procvar_assignment_source, which may leave
// another node in the caller's variable. Both reset the expression readers' state before a test,
// and the messages that a builder reports are read back from the shared shown_messages, so they
// must be cleared first.
class CompoundAssignments : public testing_nodes::CallPassFixture {
 protected:
  void SetUp() override {
    CallPassFixture::SetUp();
    reset_pexpr_state();
    shown_messages.clear();
  }

  // A pointer to a LongInt that a helper call returns: the target
  // `PLongInt(kzr_getmem(4))^` reaches a call through a conversion and a
  // dereference.
  static tnode* target_through_call() {
    tnode* call = callnode_class->create_helper_call(shortstring("kzr_getmem"),
                                                     callparanode_class->create_para(ord(4, size_sint_type), nullptr));
    // The conversion wraps the call and the dereference wraps the conversion, so the call sits two
    // levels below the root: looking at the target's own node type is not enough to find it.
    return deref(typeconvnode_class->create_internal_conversion(call, tpointerdef::shared_pointer_to(longint_type)));
  }

  // Counts matches in the dump's text and not nodes, so use it for kinds whose name occurs inside
  // no other name in the dump.
  static int count_kind(const tnode* n, tnodetype kind) {
    const std::string dump = normalised_dump(n);
    const std::string name = std::string(node_type_names[kind]);
    int count = 0;
    for (std::size_t at = dump.find(name); at != std::string::npos; at = dump.find(name, at + 1)) ++count;
    return count;
  }
};

TEST_F(CompoundAssignments, EachOperatorAppliesToACopyOfThePlainTarget) {
  tlocalvarsym* a = local("a", longint_type);
  struct tcase {
    tnodetype op;
    const char* dump;
  };
  const tcase cases[] = {
      {addn, "assignn(loadn a, addn(loadn a, ordconstn 1))"},
      {subn, "assignn(loadn a, subn(loadn a, ordconstn 1))"},
      {muln, "assignn(loadn a, muln(loadn a, ordconstn 1))"},
      {slashn, "assignn(loadn a, slashn(loadn a, ordconstn 1))"},
  };
  for (const tcase& c : cases) {
    // The target and the value are built anew for each operator, because they end up in the
    // returned tree and go with it when n is deleted.
    tnode* n = expand_compound_assignment(c.op, load(a), ord(1, longint_type));
    EXPECT_EQ(normalised_dump(n), c.dump);
    delete n;
  }
  EXPECT_TRUE(shown_messages.empty());
}

TEST_F(CompoundAssignments, ATargetHoldingACallIsEvaluatedOnceThroughATemp) {
  tnode* n = expand_compound_assignment(addn, target_through_call(), ord(1, longint_type));
  // A plain target gives an assignn at the root; a target with a call needs statements around the
  // assignment to create, fill and delete the temp, hence a block.
  ASSERT_EQ(n->nodetype, blockn);
  const std::string dump = normalised_dump(n);
  // The call appears once: in the address that the temp receives; the
  // operation reads and writes through the temp.
  EXPECT_EQ(count_kind(n, calln), 1) << dump;
  // The dump is checked in fragments, which leaves open what tempcreaten and the helper call print
  // in between. Each search starts at the front of the dump, so a fragment fixes the order within
  // itself but not towards the others.
  const char* const parts[] = {
      "blockn(statementn(nothingn), statementn(tempcreaten ",
      "statementn(assignn(temprefn, addrn(derefn:LongInt(typeconvn:^LongInt(calln:^untyped kzr_getmem(",
      "statementn(assignn(derefn(temprefn), addn(derefn(temprefn), ordconstn 1))), statementn(tempdeleten))",
  };
  for (const char* part : parts) EXPECT_NE(dump.find(part), std::string::npos) << part << "\n" << dump;
  delete n;
}

TEST_F(CompoundAssignments, APropertyIsNoTarget) {
  tlocalvarsym* a = local("a", longint_type);
  tnode* target = load(a);
  // The flag alone turns an ordinary variable load into a property for the builder, so no property
  // symbol is needed.
  target->flags.include(nf_isproperty);
  tnode* n = expand_compound_assignment(addn, target, ord(1, longint_type));
  // The refusal comes back as an error node and not as null, so the result can be inspected and
  // deleted like any other tree.
  EXPECT_EQ(n->nodetype, errorn);
  ASSERT_EQ(shown_messages.size(), 1u);
  EXPECT_EQ(shown_messages[0].number, 4004);
  delete n;
}

class RoutineVariableSources : public testing_nodes::CallPassFixture {
 protected:
  void SetUp() override {
    CallPassFixture::SetUp();
    reset_pexpr_state();
    // procedure Run; and a variable type `procedure` that it matches.
    run = tprocdef::construct(1, false);
    test_module->interface_symtable->add_definition(run);
    run_sym = tprocsymclass->construct(shortstring("RUN"));
    test_module->interface_symtable->insert_symbol(run_sym, true);
    // Symbol and definition are linked in both directions: the call node is given only the symbol
    // and reaches the definition through the overloads, while routine_symbol leads from the
    // definition back.
    run_sym->overloads->append(run);
    run->routine_symbol = run_sym;
    run->routine_kind = potype_procedure;
    run->result_def = void_type;
    target = cprocvardef->construct(1, false);
    test_module->interface_symtable->add_definition(target);
  }

  // The null first argument means a call without parameters. Each use gives a new node that the
  // caller has to delete.
  tnode* call_of_run() const {
    return callnode_class->create_call(nullptr, run_sym, test_module->interface_symtable, nullptr, tcallnodeflags{},
                                       nullptr);
  }

  tprocdef* run = nullptr;
  tprocsym* run_sym = nullptr;
  tprocvardef* target = nullptr;
};

TEST_F(RoutineVariableSources, AParameterlessCallBecomesTheRoutineOnlyInTheRoutineVariableModes) {
  struct tcase {
    const char* mode;
    tmodeswitch mode_switch;
    bool becomes_routine;
  };
  const tcase cases[] = {{"tp", m_tp_procvar, true}, {"mac", m_mac_procvar, true}, {"objkzr", m_objkzr, false}};
  for (const tcase& c : cases) {
    // The whole set is replaced, so exactly one mode switch is active and nothing carries over
    // from the case before.
    current_settings.mode_switches = tmodeswitches{c.mode_switch};
    tnode* value = call_of_run();
    // After this call value may be a load instead of the call, so the checks and the delete go
    // through value and keep no earlier copy of the pointer.
    match_procvar_assignment_source(target, value);
    if (c.becomes_routine) {
      // The assertion guards the casts below, which are valid for a load node only.
      ASSERT_EQ(value->nodetype, loadn) << c.mode;
      EXPECT_EQ(static_cast<tloadnode*>(value)->symbol, run_sym) << c.mode;
      EXPECT_EQ(static_cast<tloadnode*>(value)->procdef, run) << c.mode;
    } else {
      EXPECT_EQ(value->nodetype, calln) << c.mode;
    }
    delete value;
  }
}

TEST_F(RoutineVariableSources, ACallWithArgumentsStaysACall) {
  // In this mode the parameterless call turns into a load, so the argument is what keeps the node
  // a call here.
  current_settings.mode_switches = tmodeswitches{m_tp_procvar};
  tnode* value = callnode_class->create_call(callparanode_class->create_para(ord(1, longint_type), nullptr), run_sym,
                                             test_module->interface_symtable, nullptr, tcallnodeflags{}, nullptr);
  match_procvar_assignment_source(target, value);
  EXPECT_EQ(value->nodetype, calln);
  delete value;
}

}  // namespace
}  // namespace qxc
