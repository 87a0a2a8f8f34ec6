// Tests of the is and as nodes: the operand checks of their type check and
// their lowering to helper calls or to the inline test of a sealed class.
#include <gtest/gtest.h>

#include <string>

#include "driver/globals.h"
#include "driver/msgidx.h"
#include "nodes/ncnv.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nmat_fixture.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"

namespace qxc {
namespace {

using testing_nodes::normalised_dump;
using testing_symtable::shown_messages;

// Fixture that builds small class and interface types and turns is and as nodes into text dumps.
// Nodes go through keep, and where a pass may put another node in place of the one it is given,
// the tests work on the slot that keep returns.
class IsAsNodes : public testing_nodes::OperatorFixture {
 protected:
  // GUID constants take the system unit's TGUID record, as a loaded system
  // unit records it.
  void SetUp() override {
    OperatorFixture::SetUp();
    // Needs the base set-up first, as the lookup relies on the system types that it provides. GUID
    // constants built later take their type from this global.
    guid_record_type = static_cast<trecorddef*>(find_system_type_symbol("TGUID")->type_def);
  }
  void TearDown() override {
    // Cleared before the base fixture goes, so that the global does not keep pointing to a type of
    // a finished test.
    guid_record_type = nullptr;
    OperatorFixture::TearDown();
  }

  // Without a parent the type stands alone, which the tests use for classes that must be
  // unrelated.
  tobjectdef* object(tobjecttyp kind, const char* name, tobjectdef* parent = nullptr) {
    return create<tobjectdef>(kind, shortstring(name), parent, true);
  }
  tobjectdef* interface_with_guid(const char* name, bool valid) {
    // The identifier is filled in either way, so an interface made with valid set to false differs
    // just in the missing option. The check under test must therefore go by the option and not by
    // the contents.
    tobjectdef* i = object(odt_interfacecom, name);
    *i->guid = tguid{0x12345678, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
    if (valid) i->object_options.include(oo_has_valid_guid);
    return i;
  }
  tnode* class_ref(tobjectdef* c) {
    return loadvmtaddrnode_class->create_load_vmt_address(typenode_class->create_type_node(c));
  }
  // The replacement that the test's first pass builds, before the passes
  // of the nodes it is made of.
  std::string replacement_of(tnode* test) {
    // The type check has to come before the first pass and may exchange the node, hence the
    // reference to the slot. The first pass is called directly, so its result is seen before any
    // pass runs on it. A null result means that the node stays as it is and is reported as nil. A
    // replacement is a separate tree and is registered too.
    tnode*& slot = keep(test);
    check_types_in_place(slot);
    tnode* replacement = slot->first_pass();
    if (replacement == nullptr) return "nil";
    keep(replacement);
    return normalised_dump(replacement);
  }
  // Reduces the shown messages to their numbers, in order, so that a test can compare the whole
  // list and notice an extra message as well as a missing one.
  std::vector<std::int32_t> message_numbers() {
    std::vector<std::int32_t> numbers;
    for (const auto& m : shown_messages) numbers.push_back(m.number);
    return numbers;
  }
};

TEST_F(IsAsNodes, TestAgainstASealedClassComparesTheMethodTable) {
  tobjectdef* sealed = object(odt_class, "TSEALED");
  // A sealed class has no descendants, so an object is of that class exactly when its method table
  // is the class's own. One comparison replaces the walk up the ancestors.
  sealed->object_options.include(oo_is_sealed);
  const std::string dump = replacement_of(isnode_class->create_is(var("c", sealed), class_ref(sealed)));
  // (c <> nil) and (vmt(c) = TSEALED)
  const std::string c = "loadn:<Currently Parsed Class> c";
  // The nil test must be the left operand. Reading the method table goes through the object's
  // pointer, so it may happen just after that pointer is known not to be nil.
  EXPECT_EQ(dump, "andn(unequaln(" + c + ", niln), equaln(loadvmtaddrn(" + c +
                      "), loadvmtaddrn:Class Of <Currently Parsed Class>(typen:<Currently Parsed Class>)))");
}

TEST_F(IsAsNodes, SealedTestOfAnExpressionWithSideEffectsUsesATemp) {
  tobjectdef* sealed = object(odt_class, "TSEALED");
  sealed->object_options.include(oo_is_sealed);
  tlocalvarsym* c = variable("c", sealed);
  tlocalvarsym* d = variable("d", sealed);
  // (d := c; d) as the tested object: the assignment must run once.
  tnode* operand = testing_nodes::block(
      {assignmentnode_class->create_assignment(testing_nodes::load(d), testing_nodes::load(c)), testing_nodes::load(d)});
  // The object is used twice in the lowered test, for nil and for its method table. Inserting this
  // operand in both places would run the assignment twice.
  const std::string dump = replacement_of(isnode_class->create_is(operand, class_ref(sealed)));
  // t := (d := c; d); r := (t <> nil) and (vmt(t) = TSEALED); the object
  // temp is deleted and the result temp is the block's value.
  const std::string operand_text =
      "blockn:<Currently Parsed Class>(statementn(assignn:untyped(loadn:<Currently Parsed Class> d, loadn:<Currently "
      "Parsed Class> c)), statementn(loadn:<Currently Parsed Class> d))";
  // The operand's text occurs once, in the assignment to the first temp, and both uses read that
  // temp. The first temp has the size of an object reference, the second the single byte of the
  // boolean. The second is turned into a normal temp before the last statement, so its value can
  // still be read as the result of the block.
  EXPECT_EQ(dump,
            "blockn(statementn(nothingn), statementn(tempcreaten size=" + std::to_string(sealed->byte_size()) +
                "), statementn(assignn(temprefn, " +
                operand_text +
                ")), statementn(tempcreaten size=1), statementn(assignn(temprefn, andn(unequaln(temprefn, niln), "
                "equaln(loadvmtaddrn(temprefn), loadvmtaddrn:Class Of <Currently Parsed Class>(typen:<Currently "
                "Parsed Class>))))), statementn(tempdeleten), statementn(tempdeleten to-normal), statementn(temprefn))");
}

TEST_F(IsAsNodes, ClassTestsAndCastsCallTheClassHelpers) {
  tobjectdef* base = object(odt_class, "TBASE");
  tobjectdef* derived = object(odt_class, "TDERIVED", base);
  const std::string is_dump = lowered(isnode_class->create_is(var("b", base), class_ref(derived)));
  // Call order: class reference, object.
  EXPECT_EQ(is_dump.rfind("calln:Boolean kzr_do_is(", 0), 0u) << is_dump;
  EXPECT_EQ(is_dump.find('!'), std::string::npos) << is_dump;
  tnode*& cast = keep(asnode_class->create_as(var("b", base), class_ref(derived)));
  first_pass_in_place(cast);
  // Unlike is, the as node survives its first pass and carries the call in helper_call. Both the
  // node and the call have the target class as their type.
  ASSERT_EQ(cast->nodetype, asn);
  EXPECT_EQ(cast->resultdef, derived);
  const tnode* helper = static_cast<tasnode*>(cast)->helper_call;
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->resultdef, derived);
  EXPECT_EQ(normalised_dump(helper).find('!'), std::string::npos) << normalised_dump(helper);
  // Call order: class reference, object.
  EXPECT_EQ(arguments_by_parameter(helper).rfind("p1=typeconvn:^untyped(loadvmtaddrn", 0), 0u)
      << arguments_by_parameter(helper);
  // Casting from a base class to a descendant is accepted at compile time; whether the object fits
  // is left to the helper at run time.
  EXPECT_TRUE(shown_messages.empty());
}

TEST_F(IsAsNodes, OperandErrors) {
  // Each case holds a function instead of a finished node, so that the node is built within its
  // own round, after the error state has been cleared.
  struct tcase {
    const char* what;
    std::function<tnode*()> build;
    tmsgnumber message;
  };
  tobjectdef* base = object(odt_class, "TBASE");
  tobjectdef* other = object(odt_class, "TOTHER");
  // It has an identifier but lacks the option that marks it as valid, which is what the last case
  // relies on.
  tobjectdef* intf = interface_with_guid("IFOO", false);
  const tcase cases[] = {
      {"cast to an unrelated class", [&] { return asnode_class->create_as(var("b", base), class_ref(other)); },
       type_e_class_object_types_not},
      {"test of an integer", [&] { return isnode_class->create_is(var("i", longint_type), class_ref(other)); },
       type_e_class_com_interface_type},
      {"test against an integer type",
       [&] { return isnode_class->create_is(var("b", base), typenode_class->create_type_node(longint_type)); },
       type_e_class_interface_type_expected},
      {"interface without a valid GUID",
       [&] { return isnode_class->create_is(var("b", base), typenode_class->create_type_node(intf)); },
       type_e_interface_type_no_valid},
  };
  for (const tcase& c : cases) {
    // Messages and the error flag are global and would carry over from the case before.
    shown_messages.clear();
    error_already_reported = false;
    checked(c.build());
    // Compares with a list of one element: the operand error must be reported once and must not
    // bring further messages with it.
    EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{c.message}) << c.what;
  }
}

TEST_F(IsAsNodes, InterfaceCastsPassTheInterfaceIdentifier) {
  // The two interface kinds are identified differently: a COM interface by its GUID record, a
  // CORBA interface by a string. The second argument of the helper call has to match the kind.
  tobjectdef* com = interface_with_guid("ICOM", true);
  tobjectdef* corba = object(odt_interfacecorba, "ICORBA");
  corba->guid_text = pshortstring(shortstring("my.corba.id"));
  tobjectdef* cls = object(odt_class, "TIMPL");

  tnode*& to_com = keep(asnode_class->create_as(var("i", com), typenode_class->create_type_node(com)));
  first_pass_in_place(to_com);
  const tnode* helper = static_cast<tasnode*>(to_com)->helper_call;
  ASSERT_NE(helper, nullptr);
  // The call's result is converted to the cast's type.
  ASSERT_EQ(helper->nodetype, typeconvn) << normalised_dump(helper);
  EXPECT_EQ(helper->resultdef, com);
  // Steps through the conversion to the call itself, whose name and arguments are checked next.
  const tnode* call = static_cast<const tunarynode*>(helper)->left;
  // The left operand is an interface here, which selects a different helper from the cast of a
  // class instance further down.
  EXPECT_NE(normalised_dump(call).find("kzr_intf_as("), std::string::npos) << normalised_dump(call);
  EXPECT_EQ(arguments_by_parameter(call), "p1=typeconvn:^untyped(loadn:<Currently Parsed Class> i), p2=guidconstn:<record type>");

  tnode*& to_corba = keep(asnode_class->create_as(var("c", cls), typenode_class->create_type_node(corba)));
  first_pass_in_place(to_corba);
  helper = static_cast<tasnode*>(to_corba)->helper_call;
  ASSERT_NE(helper, nullptr);
  ASSERT_EQ(helper->nodetype, typeconvn) << normalised_dump(helper);
  // The same two steps for an operand that is a class instance: the helper is now the one for
  // classes, and the identifier is passed as a short string constant.
  call = static_cast<const tunarynode*>(helper)->left;
  EXPECT_NE(normalised_dump(call).find("kzr_class_as_corbaintf("), std::string::npos) << normalised_dump(call);
  EXPECT_NE(arguments_by_parameter(call).find("p2=stringconstn:ShortString"), std::string::npos)
      << arguments_by_parameter(call);
}

// An interface named in an expression is a VMT load of its type, as every
// class-like type name is: is and as test against the interface itself.
TEST_F(IsAsNodes, AnInterfaceNamedInAnExpressionIsTheInterface) {
  tobjectdef* com = interface_with_guid("ICOM", true);
  tobjectdef* corba = object(odt_interfacecorba, "ICORBA");
  corba->guid_text = pshortstring(shortstring("my.corba.id"));
  tobjectdef* cls = object(odt_class, "TIMPL");
  // Covers is and as for both interface kinds. The targets are given through class_ref, so the
  // node sees a method table load and has to recognise the interface behind it instead of calling
  // the class helpers.
  struct {
    bool cast;
    tobjectdef* target;
    const char* helper;
    const char* identifier;
  } cases[] = {
      {false, corba, "kzr_class_is_corbaintf(", "p2=stringconstn:ShortString"},
      {true, corba, "kzr_class_as_corbaintf(", "p2=stringconstn:ShortString"},
      {false, com, "kzr_class_is_intf(", "p2=guidconstn"},
      {true, com, "kzr_class_as_intf(", "p2=guidconstn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.helper);
    shown_messages.clear();
    error_already_reported = false;
    tnode* node = c.cast ? static_cast<tnode*>(asnode_class->create_as(var("c", cls), class_ref(c.target)))
                         : static_cast<tnode*>(isnode_class->create_is(var("c", cls), class_ref(c.target)));
    tnode*& slot = keep(node);
    // The type check runs separately from the first pass because the result type is tested in
    // between: the target interface for as, boolean for is. After the first pass the is node is no
    // longer there to ask.
    check_types_in_place(slot);
    EXPECT_TRUE(message_numbers().empty());
    EXPECT_EQ(slot->resultdef, c.cast ? static_cast<tdef*>(c.target) : static_cast<tdef*>(boolean_type));
    first_pass_in_place(slot);
    // The call, or its conversion to the cast's type.
    const tnode* call = c.cast ? static_cast<tasnode*>(slot)->helper_call : slot;
    ASSERT_NE(call, nullptr);
    if (call->nodetype == typeconvn) call = static_cast<const tunarynode*>(call)->left;
    ASSERT_EQ(call->nodetype, calln) << normalised_dump(call);
    EXPECT_NE(normalised_dump(call).find(c.helper), std::string::npos) << normalised_dump(call);
    EXPECT_NE(arguments_by_parameter(call).find(c.identifier), std::string::npos) << arguments_by_parameter(call);
  }
}

TEST_F(IsAsNodes, CopiedCastKeepsItsHelperCall) {
  tobjectdef* base = object(odt_class, "TBASE");
  tobjectdef* derived = object(odt_class, "TDERIVED", base);
  tnode*& cast = keep(asnode_class->create_as(var("b", base), class_ref(derived)));
  // The helper call is created by the first pass, so it has to run before copying; a copy made
  // earlier would have no call to keep.
  first_pass_in_place(cast);
  auto* original = static_cast<tasnode*>(cast);
  ASSERT_NE(original->helper_call, nullptr);

  auto* copy = static_cast<tasnode*>(keep(copy_node_tree(cast)));
  ASSERT_NE(copy->helper_call, nullptr);
  // The copy needs a call of its own, equal in structure but a different object. If both nodes
  // shared one, changing or deleting it through one tree would affect the other.
  EXPECT_NE(copy->helper_call, original->helper_call);
  EXPECT_TRUE(node_trees_equal(copy, original));

  // A second first pass leaves the call as it is.
  const tnode* before = copy->helper_call;
  // A null result means that no replacement was made, and the unchanged pointer shows that the
  // call was not built a second time.
  EXPECT_EQ(copy->first_pass(), nullptr);
  EXPECT_EQ(copy->helper_call, before);
}

}  // namespace
}  // namespace qxc
