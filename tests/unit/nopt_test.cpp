// Tests of the string-concatenation optimisation: chains of additions as
// one multi-concatenation call, and the length bounds of the append nodes.
#include <gtest/gtest.h>

#include <string>

#include "driver/globals.h"
#include "nodes/nadd.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/nopt.h"
#include "nmat_fixture.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"

namespace qxc {
namespace {

using testing_nodes::load;
using testing_nodes::normalised_dump;

tnode* add(tnode* l, tnode* r) { return addnode_class->create_binary_operator(addn, l, r); }

tnode* text(const char* s) { return stringconstnode_class->create_from_shortstring(shortstring(s)); }

class ConcatenationChains : public testing_nodes::OperatorFixture {};

TEST_F(ConcatenationChains, ThreeOperandsMakeAChainTwoDoNot) {
  tdef* ansi = default_ansistring_type;
  tnode*& two = keep(add(var("a", ansi), var("b", ansi)));
  tnode*& three = keep(add(add(var("a", ansi), var("b", ansi)), var("c", ansi)));
  check_types_in_place(two);
  check_types_in_place(three);
  EXPECT_FALSE(is_string_add_chain(static_cast<taddnode*>(two)));
  EXPECT_TRUE(is_string_add_chain(static_cast<taddnode*>(three)));
  EXPECT_FALSE(is_dynarray_add_chain(static_cast<taddnode*>(three)));
}

TEST_F(ConcatenationChains, AssignedSumIsOneCallIntoTheDestination) {
  tdef* ansi = default_ansistring_type;
  tlocalvarsym* s = variable("s", ansi);
  tnode*& slot = keep(assignmentnode_class->create_assignment(
      load(s), add(add(var("a", ansi), var("b", ansi)), var("c", ansi))));
  first_pass_in_place(slot);
  ASSERT_EQ(slot->nodetype, calln) << normalised_dump(slot);
  // Call order: the destination, the operands in source order, the code page.
  EXPECT_EQ(arguments_by_parameter(slot),
            "p1=loadn:AnsiString s, "
            "p2=typeconvn:{Array Of Const/Constant Open} Array of AnsiString("
            "arrayconstructn:{Array Of Const/Constant Open} Array of AnsiString(loadn:AnsiString a, "
            "arrayconstructn(loadn:AnsiString b, arrayconstructn(loadn:AnsiString c)))), "
            "p3=ordconstn:Word 0");
}

TEST_F(ConcatenationChains, ShortStringOperandsArePassedByAddress) {
  tdef* shortstr = shortstring_type;
  tnode*& chain = keep(add(add(var("a", shortstr), var("b", shortstr)), var("c", shortstr)));
  check_types_in_place(chain);
  ASSERT_EQ(chain->resultdef, shortstr);
  tnode* call = keep(make_string_concat_multi(static_cast<taddnode*>(chain)));
  const std::string dump = normalised_dump(call);
  // The value form: a temp receives the result.
  EXPECT_EQ(dump,
            "blockn(statementn(nothingn), statementn(tempcreaten size=256), statementn(calln "
            "kzr_shortstr_concat_multi(callparan(arrayconstructn(addrn(loadn:ShortString a), "
            "arrayconstructn(addrn typed(loadn:ShortString b), arrayconstructn(addrn typed(loadn:ShortString c)))), "
            "callparan(temprefn)))), statementn(tempdeleten to-normal), statementn(temprefn))");
}

TEST_F(ConcatenationChains, AppendNodesBoundTheLeftLength) {
  // A left operand that is itself an append node with a known bound of 250.
  auto bounded_left = [] {
    auto* inner = static_cast<taddsstringoptnode*>(
        addsstringcharoptnode_class->create_append_char(text("x"), ordconstnode_class->create_ordinal_constant(
                                                                       constexprint_from_int64('y'), char_type, false)));
    inner->known_left_length = 250;
    inner->resultdef = shortstring_type;
    return inner;
  };
  struct tcase {
    const char* what;
    std::function<tnode*()> build;
    std::uint8_t expected;
  };
  const tcase cases[] = {
      {"250 plus a 10-character constant",
       [&] { return addsstringcsstringoptnode_class->create_append_const_string(bounded_left(), text("0123456789")); },
       255},
      {"250 plus a character",
       [&] {
         return addsstringcharoptnode_class->create_append_char(
             bounded_left(), ordconstnode_class->create_ordinal_constant(constexprint_from_int64('z'), char_type, false));
       },
       251},
      {"a three-character constant",
       [] { return addsstringcsstringoptnode_class->create_append_const_string(text("abc"), text("de")); }, 3},
      {"an unknown string",
       [this] { return addsstringcsstringoptnode_class->create_append_const_string(var("s", shortstring_type), text("de")); },
       255},
  };
  for (const tcase& c : cases) {
    tnode*& slot = keep(c.build());
    check_types_in_place(slot);
    EXPECT_EQ(static_cast<taddsstringoptnode*>(slot)->known_left_length, c.expected) << c.what;
    EXPECT_EQ(slot->resultdef, shortstring_type) << c.what;
  }
}

TEST_F(ConcatenationChains, AppendNodesCompareAndCopyTheirFields) {
  tnode*& a = keep(addsstringcsstringoptnode_class->create_append_const_string(text("abc"), text("de")));
  check_types_in_place(a);
  tnode*& b = keep(copy_node_tree(a));
  EXPECT_TRUE(node_trees_equal(a, b));
  static_cast<taddsstringoptnode*>(b)->known_left_length = 7;
  EXPECT_FALSE(node_trees_equal(a, b));
}

}  // namespace
}  // namespace qxc
