// Tests of the first pass of binary operators: the lowering of strings,
// sets, 64-bit products and powers of two, and the locations it sets.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "nodes/nadd.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/nmat.h"
#include "nmat_fixture.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"

namespace qxc {
namespace {

using testing_nodes::normalised_dump;
using testing_nodes::ord;

tnode* op(tnodetype t, tnode* l, tnode* r) { return addnode_class->create_binary_operator(t, l, r); }

tnode* text(const char* s) { return stringconstnode_class->create_from_shortstring(shortstring(s)); }

class BinaryOperatorFirstPass : public testing_nodes::OperatorFixture {
 protected:
  tnode* set_of(std::initializer_list<int> elements) {
    std::uint8_t data[32] = {};
    for (int e : elements) data[e / 8] |= static_cast<std::uint8_t>(1u << (e % 8));
    return setconstnode_class->create_set_constant(data, byte_set());
  }
  tdef* byte_set() {
    if (byte_set_ == nullptr) byte_set_ = create<tsetdef>(byte_type, 0, 255, true);
    return byte_set_;
  }
  tdef* byte_set_ = nullptr;
};

TEST_F(BinaryOperatorFirstPass, MultiplicationByPowerOfTwoIsAShift) {
  tdef* n = native_sint_type;
  const std::string S = n->type_display_name().str();
  const std::string shifted = lowered(op(muln, var("i", n), ord(8, n)));
  EXPECT_EQ(shifted, "shln:" + S + "(loadn:" + S + " i, ordconstn:" + S + " 3)");
  const std::string swapped = lowered(op(muln, ord(4, n), var("j", n)));
  EXPECT_EQ(swapped, "shln:" + S + "(loadn:" + S + " j, ordconstn:" + S + " 2)");

  // Overflow checking needs the real product.
  tnode* checked_product = op(muln, var("k", n), ord(8, n));
  checked_product->localswitches.include(cs_check_overflow);
  EXPECT_EQ(lowered(checked_product), "muln:" + S + "(loadn:" + S + " k, ordconstn:" + S + " 8)");
}

TEST_F(BinaryOperatorFirstPass, LocationsOfOrdinalOperations) {
  struct tcase {
    const char* what;
    tnodetype t;
    tdef* type;
    TCGLoc expected;
  };
  const tcase cases[] = {
      {"integer sum", addn, longint_type, LOC_REGISTER},
      {"integer comparison", ltn, longint_type, LOC_FLAGS},
      {"short-circuit and", andn, boolean_type, LOC_JUMP},
      {"boolean comparison", equaln, boolean_type, LOC_FLAGS},
  };
  for (const tcase& c : cases) {
    tnode*& slot = keep(op(c.t, var("a", c.type), var("b", c.type)));
    first_pass_in_place(slot);
    EXPECT_EQ(slot->expectloc, c.expected) << c.what;
  }
}

TEST_F(BinaryOperatorFirstPass, ProductOfWidenedLongIntsOnI386UsesTheNarrowHelper) {
  if (build_cpu != tbuild_cpu::i386) GTEST_SKIP() << "the 64-bit builds multiply inline";
  tnode* a = var("a", longint_type);
  tnode* b = var("b", longint_type);
  wrap_in_type_conversion(a, int64_type);
  wrap_in_type_conversion(b, int64_type);
  const std::string dump = lowered(op(muln, a, b));
  EXPECT_EQ(dump.rfind("calln:Int64 kzr_mul_longint_to_int64(", 0), 0u) << dump;
  EXPECT_EQ(dump.find("Int64(loadn"), std::string::npos) << "the widening conversions are gone: " << dump;
}

// The replacements as the first pass builds them (checked afterwards by
// their own classes).
TEST_F(BinaryOperatorFirstPass, EmptyStringComparisons) {
  struct tcase {
    const char* what;
    tnodetype t;
    tdef* type;
    bool constant_left;
    const char* expected;
  };
  const tcase cases[] = {
      {"ansistring = ''", equaln, default_ansistring_type, false,
       "equaln(typeconvn:^untyped(loadn:AnsiString s), pointerconstn 0)"},
      {"'' <> ansistring", unequaln, default_ansistring_type, true,
       "unequaln(typeconvn:^untyped(loadn:AnsiString s), pointerconstn 0)"},
      {"shortstring = ''", equaln, shortstring_type, false,
       "equaln(inlinen in_length_x(callparan(loadn:ShortString s)), ordconstn 0)"},
      {"'' < ansistring", ltn, default_ansistring_type, true,
       "gtn(inlinen in_length_x(callparan(loadn:AnsiString s)), ordconstn 0)"},
  };
  for (const tcase& c : cases) {
    tnode* s = var("s", c.type);
    tnode*& slot = keep(c.constant_left ? op(c.t, text(""), s) : op(c.t, s, text("")));
    check_types_in_place(slot);
    tnode* replacement = slot->first_pass();
    ASSERT_NE(replacement, nullptr) << c.what;
    keep(replacement);
    EXPECT_EQ(normalised_dump(replacement), c.expected) << c.what;
  }
}

TEST_F(BinaryOperatorFirstPass, StringComparisonCallsTheKindsHelper) {
  const std::string dump =
      lowered(op(equaln, var("s", default_ansistring_type), var("t", default_ansistring_type)));
  EXPECT_EQ(dump.rfind("equaln:Boolean(calln:", 0), 0u) << dump;
  EXPECT_NE(dump.find("kzr_ansistr_compare_equal("), std::string::npos) << dump;
}

TEST_F(BinaryOperatorFirstPass, ConcatenationWithAnEmptyConstantIsTheOtherOperand) {
  EXPECT_EQ(lowered(op(addn, var("s", default_ansistring_type), text(""))), "loadn:AnsiString s");
  EXPECT_EQ(lowered(op(addn, text(""), var("t", default_ansistring_type))), "loadn:AnsiString t");
}

TEST_F(BinaryOperatorFirstPass, ConcatenationIntoItsOwnDestinationIsOneCall) {
  tlocalvarsym* s = variable("s", default_ansistring_type);
  tlocalvarsym* t = variable("t", default_ansistring_type);
  tnode*& slot = keep(assignmentnode_class->create_assignment(
      testing_nodes::load(s), op(addn, testing_nodes::load(s), testing_nodes::load(t))));
  first_pass_in_place(slot);
  ASSERT_EQ(slot->nodetype, calln) << normalised_dump(slot);
  EXPECT_EQ(arguments_by_parameter(slot),
            "p1=loadn:AnsiString s, p2=loadn:AnsiString s, p3=loadn:AnsiString t, p4=ordconstn:Word 0");
}

TEST_F(BinaryOperatorFirstPass, ConcatenationAsAValueGoesThroughATemp) {
  const std::string dump =
      lowered(op(addn, var("s", default_ansistring_type), var("t", default_ansistring_type)));
  EXPECT_EQ(dump.rfind("blockn:AnsiString(statementn(nothingn:untyped), statementn(tempcreaten", 0), 0u) << dump;
  EXPECT_NE(dump.find("kzr_ansistr_concat"), std::string::npos) << dump;
  EXPECT_NE(dump.find("tempdeleten:untyped to-normal"), std::string::npos) << dump;
}

// The helper gets the result type's information through an address the
// compiler made, which the address check must not refuse.
TEST_F(BinaryOperatorFirstPass, DynamicArrayConcatenationPassesTheTypeInformation) {
  current_settings.mode_switches.include(m_array_operators);
  auto* dyn = create<tarraydef>(0, -1, ptr_sint_type);
  dyn->assign_element_def(longint_type);
  dyn->array_options.include(ado_IsDynamicArray);
  const std::string dump = lowered(op(addn, var("a", dyn), var("b", dyn)));
  EXPECT_NE(dump.find("kzr_dynarray_concat("), std::string::npos) << dump;
  EXPECT_NE(dump.find("addrn:^untyped(rttin"), std::string::npos) << dump;
  EXPECT_EQ(dump.find('!'), std::string::npos) << dump;
  for (auto& m : testing_symtable::shown_messages) ADD_FAILURE() << m.number << " " << m.text;
}

TEST_F(BinaryOperatorFirstPass, LargeSetOperationsCallTheSetHelpers) {
  struct tcase {
    const char* what;
    tnodetype t;
    const char* helper;
  };
  const tcase cases[] = {
      {"s + t", addn, "kzr_varset_add_sets"},
      {"s * t", muln, "kzr_varset_mul_sets"},
      {"s = t", equaln, "kzr_varset_comp_sets"},
      {"s <= t", lten, "kzr_varset_contains_sets"},
  };
  for (const tcase& c : cases) {
    const std::string dump = lowered(op(c.t, var("s", byte_set()), var("t", byte_set())));
    EXPECT_NE(dump.find(c.helper), std::string::npos) << c.what << ": " << dump;
    EXPECT_EQ(dump.find('!'), std::string::npos) << c.what << ": " << dump;
  }
  // s <> t is the negated comparison.
  const std::string unequal = lowered(op(unequaln, var("s", byte_set()), var("t", byte_set())));
  EXPECT_EQ(unequal.rfind("notn:Boolean(calln:Boolean kzr_varset_comp_sets", 0), 0u) << unequal;
}

TEST_F(BinaryOperatorFirstPass, IntersectionTestAgainstTheEmptySet) {
  current_settings.optimizer_switches.include(cs_opt_level1);
  // Five elements are too many for the inline test.
  tnode* tree = op(equaln, op(muln, var("s", byte_set()), set_of({1, 2, 3, 4, 5})), set_of({}));
  const std::string dump = lowered(tree);
  EXPECT_NE(dump.find("kzr_varset_comp_sets"), std::string::npos) << dump;
  EXPECT_EQ(dump.find('!'), std::string::npos) << dump;
}

TEST_F(BinaryOperatorFirstPass, SumOfThreeStringsIsOneMultiConcatenation) {
  const std::string dump = lowered(
      op(addn, op(addn, var("a", default_ansistring_type), var("b", default_ansistring_type)),
         var("c", default_ansistring_type)));
  EXPECT_NE(dump.find("kzr_ansistr_concat_multi"), std::string::npos) << dump;
  EXPECT_EQ(dump.find('!'), std::string::npos) << dump;
  for (auto& m : testing_symtable::shown_messages) ADD_FAILURE() << m.number << " " << m.text;
  EXPECT_EQ(dump.find("kzr_ansistr_concat("), std::string::npos) << dump;
}

}  // namespace
}  // namespace qxc
