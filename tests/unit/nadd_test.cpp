// Tests of the binary-operator node: operand widening and result types of
// numbers, booleans, characters and floats, fixed comparison warnings,
// string kinds, set widening, pointer arithmetic and the stored form.
#include "nodes/nadd.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/globals.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/nmat.h"
#include "nodes/passdriver.h"
#include "nodetestkit.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

#if defined(QXC_CPU_AARCH64)
#include "cpu/aarch64/cpupara.h"
#elif defined(QXC_CPU_I386)
#include "cpu/x86/cpupara.h"
#else
#include "cpu/powerpc64/cpupara.h"
#endif

namespace qxc {
namespace {

using testing_nodes::load;
using testing_nodes::normalised_dump;
using testing_nodes::ord;
using testing_symtable::internal_errors;
using testing_symtable::shown_messages;

// Picks the expected column in the widening table. It is true only for 32-bit x86; the two other
// builds this test supports share the 64-bit column.
constexpr bool i386_build = build_cpu == tbuild_cpu::i386;

// Yields the shown message numbers in order, each closed by a semicolon, such as "4035;", or an
// empty string when nothing was shown. The list grows until shown_messages is cleared, so a test
// that checks it twice must clear it in between or expect it still empty.
std::string message_list() { return testing_nodes::shown_message_numbers(); }

// A routine body with variables of its own; string conversions call
// run-time helpers, whose results the processor's parameter manager
// places and whose use the test unit's unit map counts.
class AddNodes : public testing_nodes::RoutineBodyFixture {
 protected:
  // The base fixture goes first because the lines below change state on top of it, such as
  // test_module's unit map. TearDown undoes this in the opposite order.
  void SetUp() override {
    RoutineBodyFixture::SetUp();
    // The previous manager is put aside and the global cleared before cpupara_initialisation runs,
    // so that TearDown can free this test's manager without touching the one that was there
    // before.
    saved_manager_ = paramanager;
    paramanager = nullptr;
    cpupara_initialisation();
    lookup_scanner_state = [] { return tlookupscannerstate::reading_source; };
    test_module->unit_map.resize(3);
    current_settings.source_code_page = 1252;
  }

  // The test's own parameter manager must be freed while the global still points at it. Restoring
  // the saved pointer first would free the wrong object and lose this one.
  void TearDown() override {
    lookup_scanner_state = nullptr;
    free_object(paramanager);
    paramanager = saved_manager_;
    RoutineBodyFixture::TearDown();
  }

  // Declares a new local on each call, so var(t) used twice gives two different variables. The
  // counter is raised first, making the first name v1. C++ leaves the evaluation order of
  // arguments open, so with two var calls in one argument list either may become v1; tests that
  // compare dumps by number use a single var.
  tnode* var(tdef* type) { return load(local(("v" + std::to_string(++locals_)).c_str(), type)); }

  // The operator on the operands, type-checked as the driver does it, with
  // the node's switches those in force now.
  tnode* checked(tnodetype op, tnode* l, tnode* r, tnodeflags extra = {}) {
    // Builds the operator, gives it its switches and flags, then checks it in a slot the fixture
    // holds. Settings a test wants to influence the check must be changed before this is called,
    // because they are copied here.
    tnode* node = addnode_class->create_binary_operator(op, l, r);
    node->localswitches = current_settings.local_switches;
    // Extra flags have to be in place before the check, since flags such as nf_internal change
    // what it reports.
    node->flags = node->flags + extra;
    // The check may replace the node altogether, for example by a division or a plain load. The
    // slot is bound by reference so that the returned pointer is the replacement and not the node
    // created above.
    tnode*& slot = keep(node);
    check_types_in_place(slot);
    return slot;
  }

  // Guards the downcast to taddnode: a test that goes through here also asserts that the operator
  // survived the check and was not replaced. It uses EXPECT because gtest's fatal assertions
  // cannot be used in a function that returns a value.
  static taddnode* as_add(tnode* n) {
    EXPECT_TRUE(n->is_a(taddnode::static_class())) << normalised_dump(n);
    return static_cast<taddnode*>(n);
  }

  // gtest builds a new fixture object for each test, so numbering restarts at v1 every time.
  // Expected dumps that spell out v1 rely on this.
  int locals_ = 0;

 private:
  tparamanager* saved_manager_ = nullptr;
};

// Turns a name from the widening table into the type's global pointer. The two @ names stand for
// the native integer types of the build, whose identity differs between processors. An unknown
// name records a test failure and yields null.
tdef* named(const char* name) {
  const std::string n(name);
  if (n == "ShortInt") return shortint_type;
  if (n == "Byte") return byte_type;
  if (n == "SmallInt") return smallint_type;
  if (n == "Word") return word_type;
  if (n == "LongInt") return longint_type;
  if (n == "LongWord") return ulong_type;
  if (n == "Int64") return int64_type;
  if (n == "QWord") return qword_type;
  if (n == "@native_sint") return native_sint_type;
  if (n == "@native_uint") return native_uint_type;
  ADD_FAILURE() << "no type " << n;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Integer widening

struct twideningcase {
  const char* left;
  tnodetype op;
  const char* right;
  // The type both operands end with, per build.
  const char* common_i386;
  // Used for every build that is not i386.
  const char* common_64;
  bool hint_i386;  // 04035, only where LongWord is the native unsigned type
  // Whether the checked node must carry nf_internal on i386. On other builds the flag must be
  // absent in every row.
  bool internal_i386;
};

// Each row names two operand types and the type both must end with. For LongWord + LongInt both
// sides become Int64 on every build, but only i386 also gives hint 4035. LongWord + LongWord stays
// LongWord on i386 and becomes QWord elsewhere.
TEST_F(AddNodes, IntegerOperandsAreWidenedToOneType) {
  const twideningcase cases[] = {
      {"ShortInt", addn, "Byte", "@native_sint", "@native_sint", false, false},
      {"Byte", addn, "Byte", "@native_uint", "@native_uint", false, false},
      {"Byte", subn, "Byte", "@native_sint", "@native_sint", false, false},
      {"Byte", equaln, "Word", "Word", "Word", false, false},
      {"Byte", andn, "ShortInt", "SmallInt", "SmallInt", false, false},
      {"Int64", addn, "QWord", "Int64", "Int64", false, false},
      {"QWord", addn, "LongInt", "QWord", "QWord", false, false},
      {"LongWord", addn, "LongInt", "Int64", "Int64", true, false},
      {"LongWord", subn, "LongWord", "Int64", "Int64", false, true},
      {"LongWord", addn, "LongWord", "LongWord", "QWord", false, false},
      {"LongWord", orn, "SmallInt", "Int64", "Int64", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.left) + " " + node_type_names[c.op] + " " + c.right);
    // Messages left by the previous row would otherwise be counted against this one.
    shown_messages.clear();
    taddnode* n = as_add(checked(c.op, var(named(c.left)), var(named(c.right))));
    tdef* common = named(i386_build ? c.common_i386 : c.common_64);
    EXPECT_EQ(n->left->resultdef, common) << normalised_dump(n);
    EXPECT_EQ(n->right->resultdef, common) << normalised_dump(n);
    // The range test relies on the comparison operators lying together in tnodetype, from ltn to
    // unequaln. For Byte = Word the operands become Word while the result is Boolean; for the
    // arithmetic and bitwise rows the result is the common type itself.
    EXPECT_EQ(n->resultdef, (c.op >= ltn && c.op <= unequaln) ? boolean_type : common);
    EXPECT_EQ(message_list(), i386_build && c.hint_i386 ? "4035;" : "");
    EXPECT_EQ(n->flags.contains(nf_internal), i386_build && c.internal_i386);
  }
}

TEST_F(AddNodes, AConstantThatFitsTheOtherSignednessIsConvertedAlone) {
  // The constant is typed ShortInt, which differs in signedness from Byte, but 100 fits in 0..255.
  // Only the constant changes type, and the variable stays a bare load without a conversion around
  // it.
  taddnode* fits = as_add(checked(ltn, var(byte_type), ord(100, shortint_type)));
  EXPECT_EQ(normalised_dump(fits), "ltn:Boolean(loadn:Byte v1, ordconstn:Byte 100)");

  // A constant of the same signedness widens with the variable instead.
  taddnode* same_sign = as_add(checked(ltn, var(smallint_type), ord(-1, shortint_type)));
  EXPECT_EQ(same_sign->left->resultdef, smallint_type);
  EXPECT_EQ(same_sign->right->resultdef, smallint_type);
}

TEST_F(AddNodes, FitConstantToTypeOnlyWrapsConstantsInRange) {
  // The reference to the slot matters: fit_constant_to_type may put another node there, and the
  // lines after the call must see that one.
  tnode*& inside = keep(ord(200, longint_type));
  check_types_in_place(inside);
  EXPECT_TRUE(fit_constant_to_type(inside, byte_type));
  EXPECT_EQ(inside->resultdef, byte_type);

  // 256 is one past the top of Byte. A refused constant must leave the slot untouched, which is
  // checked by comparing the node pointer with the one from before.
  tnode*& outside = keep(ord(256, longint_type));
  check_types_in_place(outside);
  tnode* before = outside;
  EXPECT_FALSE(fit_constant_to_type(outside, byte_type));
  EXPECT_EQ(outside, before);

  // Every LongInt value fits Int64, yet the call refuses, because the operand is a variable and
  // not a constant.
  tnode*& not_constant = keep(var(longint_type));
  check_types_in_place(not_constant);
  EXPECT_FALSE(fit_constant_to_type(not_constant, int64_type));
}

// ---------------------------------------------------------------------------
// Comparisons with a fixed outcome

TEST_F(AddNodes, ComparisonsOutsideTheVariablesRangeWarn) {
  // In these rows 4044 goes with a comparison that can never hold and 4045 with one that holds for
  // every Byte value. Rows with an empty list can go either way: b = 255 is still possible, as 255
  // is the top of the range.
  struct tcase {
    tnodetype op;
    std::int64_t constant;
    bool constant_left;
    const char* messages;
  } cases[] = {
      {ltn, 0, false, "4044;"},    // b < 0
      {lten, 255, false, "4045;"}, // b <= 255
      {gten, 0, false, "4045;"},   // b >= 0
      {gtn, 255, false, "4044;"},  // b > 255
      {ltn, 255, true, "4044;"},   // 255 < b
      {gtn, 0, true, "4044;"},     // 0 > b
      {equaln, 300, false, "4044;"},
      {unequaln, -5, true, "4045;"},
      {ltn, 10, false, ""},
      {equaln, 255, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(node_type_names[c.op]) + " " + std::to_string(c.constant));
    shown_messages.clear();
    // The constant gets the smallest type that holds it, so 300 and -5 reach the operator with
    // their values intact instead of being forced into Byte.
    tnode* constant = ord(c.constant, smallest_integer_type_for_value(constexprint_from_int64(c.constant)));
    // The side changes the meaning of the operator: 0 > b is the same test as b < 0, so a constant
    // on the left must be judged with the comparison mirrored.
    if (c.constant_left)
      checked(c.op, constant, var(byte_type));
    else
      checked(c.op, var(byte_type), constant);
    EXPECT_EQ(message_list(), c.messages);
  }
}

TEST_F(AddNodes, AnExplicitConversionSetsTheRangeTested) {
  // A bare b <= 255 gives 4045, as the table above shows. After the conversion to Word the range
  // reaches 65535, so the outcome no longer counts as fixed even though the value still comes from
  // a Byte.
  tnode* widened = typeconvnode_class->create_explicit_conversion(var(byte_type), word_type);
  checked(lten, widened, ord(255, byte_type));
  EXPECT_EQ(message_list(), "");

  // The compiler's own comparisons do not warn.
  checked(ltn, var(byte_type), ord(0, byte_type), tnodeflags{nf_internal});
  EXPECT_EQ(message_list(), "");
}

// ---------------------------------------------------------------------------
// Booleans and characters

TEST_F(AddNodes, ComparingABooleanWithAConstantBecomesTheValueOrItsNegation) {
  // The dumps are templates written with v1; the loop puts in the number of the variable that the
  // row really uses.
  struct tcase {
    tnodetype op;
    std::int64_t constant;
    const char* dump;
  } cases[] = {
      {equaln, 1, "loadn:Boolean v1"},
      {unequaln, 0, "loadn:Boolean v1"},
      {equaln, 0, "notn:Boolean(loadn:Boolean v1)"},
      {unequaln, 1, "notn:Boolean(loadn:Boolean v1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(node_type_names[c.op]) + " " + std::to_string(c.constant));
    // The variable must be created before locals_ is read below, because the counter then names
    // exactly this variable. In the third row it is v3 and the expected text becomes
    // "notn:Boolean(loadn:Boolean v3)".
    tnode* b = var(boolean_type);
    std::string expected = c.dump;
    expected.replace(expected.find("v1"), 2, "v" + std::to_string(locals_));
    EXPECT_EQ(normalised_dump(checked(c.op, ord(c.constant, boolean_type), b)), expected);
  }
  // With full boolean evaluation both sides stay and compare as booleans.
  current_settings.local_switches.include(cs_full_boolean_eval);
  // Without the switch, 1 = b would shrink to the variable itself. Here as_add requires the
  // operator node to be still there.
  taddnode* full = as_add(checked(equaln, ord(1, boolean_type), var(boolean_type)));
  EXPECT_EQ(full->resultdef, boolean_type);
}

TEST_F(AddNodes, BooleanOperandsOfOtherSizesMeetInOneType) {
  // For or and and, the Boolean side is converted to the sized boolean type, whichever side it
  // stands on, and the result has that type too.
  taddnode* bb = as_add(checked(orn, var(bytebool_type), var(boolean_type)));
  EXPECT_EQ(bb->right->resultdef, bytebool_type);
  EXPECT_EQ(static_cast<ttypeconvnode*>(bb->right)->convtype, tc_bool_2_bool);

  taddnode* lb = as_add(checked(andn, var(boolean_type), var(longbool_type)));
  EXPECT_EQ(lb->left->resultdef, longbool_type);
  EXPECT_EQ(lb->resultdef, longbool_type);

  // Ordering goes the other way: the ByteBool operand is converted to Boolean, unlike in the two
  // cases above.
  taddnode* ordered = as_add(checked(ltn, var(bytebool_type), var(boolean_type)));
  EXPECT_EQ(ordered->left->resultdef, boolean_type);
}

// Booleans have no built-in + : the operator search finds no user operator
// and leaves nothing; ordering them compares as Boolean.
TEST_F(AddNodes, AddingBooleansIsAnErrorAndLeavesNothing) {
  tnode* n = checked(addn, var(boolean_type), var(boolean_type));
  EXPECT_EQ(n->nodetype, nothingn);
  EXPECT_EQ(message_list(), "3082;");
  // The failure has to come out as an ordinary message, with no internal error raised on the way.
  EXPECT_TRUE(internal_errors.empty());
}

TEST_F(AddNodes, CharactersJoinIntoStrings) {
  // Two character constants stay as they are for the folding.
  tnode* constants = checked(addn, ord('a', char_type), ord('b', char_type));
  EXPECT_EQ(constants->resultdef, shortstring_type);

  taddnode* wide = as_add(checked(addn, var(widechar_type), var(widechar_type)));
  EXPECT_EQ(wide->resultdef, unicodestring_type);
  EXPECT_EQ(wide->left->resultdef, unicodestring_type);
  // Only the left character is turned into a string. The right one stays a WideChar and is joined
  // to it as a single character.
  EXPECT_EQ(wide->right->resultdef, widechar_type);

  taddnode* compared = as_add(checked(ltn, var(widechar_type), ord('a', char_type)));
  EXPECT_EQ(compared->right->resultdef, widechar_type);
  EXPECT_EQ(compared->resultdef, boolean_type);
}

// ---------------------------------------------------------------------------
// Floating point and currency

TEST_F(AddNodes, RealOperationsComputeInTheWiderFloat) {
  // Two operands of the same width need no conversion, so the left side is still the plain load
  // and the calculation type equals the operand type.
  taddnode* singles = as_add(checked(addn, var(s32real_type), var(s32real_type)));
  EXPECT_EQ(singles->floatcalcdef, s32real_type);
  EXPECT_EQ(singles->left->nodetype, loadn);
  EXPECT_EQ(singles->resultdef, s32real_type);

  // Constants of two widths fold in the wider one.
  tnode* mixed = checked(muln, realconstnode_class->create_real_constant(s32real_type, 1.5),
                         realconstnode_class->create_real_constant(s64real_type, 2.0));
  EXPECT_EQ(mixed->resultdef, s64real_type) << normalised_dump(mixed);

  taddnode* currency = as_add(checked(addn, var(s64currency_type), var(s64currency_type)));
  EXPECT_EQ(currency->resultdef, s64currency_type);

  // With excess precision the calculation type no longer follows the operands: two 64-bit reals
  // are computed in the best real type of the build.
  current_settings.local_switches.include(cs_excessprecision);
  taddnode* excess = as_add(checked(addn, var(s64real_type), var(s64real_type)));
  EXPECT_EQ(excess->floatcalcdef, best_real_type);
}

TEST_F(AddNodes, WiderFloatTypeRanksThePrecisions) {
  EXPECT_EQ(wider_float_type(s32real_type, s64real_type), s64real_type);
  EXPECT_EQ(wider_float_type(s64real_type, s32real_type), s64real_type);
  // An operand that is not a float does not take part in the ranking, so the float type wins
  // whatever the integer's size.
  EXPECT_EQ(wider_float_type(longint_type, s32real_type), s32real_type);
  EXPECT_EQ(wider_float_type(s80real_type, s64real_type), s80real_type);
  tfloatdef* comp = create<tfloatdef>(s64comp, true);
  // Comp next to a 64-bit real gives neither of the two, but the best real type.
  EXPECT_EQ(wider_float_type(comp, s64real_type), best_real_type);
  // With no float on either side there is nothing to choose. The function raises an internal
  // error, which reaches the test as an ECompilerAbort exception and is also recorded in
  // internal_errors.
  EXPECT_THROW(wider_float_type(longint_type, byte_type), ECompilerAbort);
  EXPECT_EQ(internal_errors, std::vector<std::int32_t>{200508061});
}

TEST_F(AddNodes, DivisionAlwaysComputesInAFloat) {
  tnode* ints = checked(slashn, var(longint_type), var(longint_type));
  EXPECT_EQ(ints->resultdef, best_real_type);

  // Currency held as an integer is divided as two plain 64-bit values.
  taddnode* currencies = as_add(checked(slashn, var(s64currency_type), var(s64currency_type)));
  // Both operands carry the same factor of 10000, so it cancels in the quotient: 2 / 4 is held as
  // 20000 / 40000, which is still 0.5. The left operand is therefore a conversion to the best real
  // type wrapped around a reading of the currency as Int64.
  EXPECT_EQ(currencies->resultdef, best_real_type);
  EXPECT_EQ(currencies->left->resultdef, best_real_type);
  EXPECT_EQ(static_cast<tunarynode*>(currencies->left)->left->resultdef, int64_type);
}

TEST_F(AddNodes, ACurrencyProductIsScaledBack) {
  // Multiplying two scaled values applies the factor twice. For 2 * 3 the stored values give 20000
  // * 30000 = 600000000, and dividing by 10000 gives 60000, which is 6 as currency. The check
  // therefore returns a division with the product on its left.
  tnode* product = checked(muln, var(s64currency_type), var(s64currency_type));
  // This stops the test on a mismatch, because the cast below is valid only for a binary node.
  ASSERT_EQ(product->nodetype, divn) << normalised_dump(product);
  auto* div = static_cast<tbinarynode*>(product);
  EXPECT_TRUE(div->left->flags.contains(nf_is_currency));
  EXPECT_EQ(normalised_dump(div->right), "ordconstn:Currency 10000");

  // A constant converted to currency already carries the factor: it is
  // divided instead.
  taddnode* by_constant = as_add(checked(muln, var(s64currency_type), ord(30000, s64currency_type)));
  EXPECT_EQ(normalised_dump(by_constant->right), "ordconstn:Currency 3");
}

TEST_F(AddNodes, CurrencyConstantProductsFoldToCurrency) {
  // The expected dumps are ordinal constants, which can only appear where currency is stored as an
  // integer.
  if (s64currency_type->def_kind != orddef) GTEST_SKIP() << "currency is a floating-point type here";
  // The value goes in as a plain LongInt and the explicit conversion applies the scale:
  // currency(2) ends as 20000.
  auto currency = [](std::int64_t v) {
    return typeconvnode_class->create_explicit_conversion(ord(v, longint_type), s64currency_type);
  };
  struct tcase {
    const char* what;
    tnodetype op;
    tnode* left;
    tnode* right;
    const char* expected;
  };
  // Each product must carry the factor exactly once. Currency(2) * 3 is 20000 * 3 = 60000, and
  // Currency(2) * Currency(3) is 20000 * 30000 / 10000 = 60000. In a sum the plain 3 must first be
  // scaled: 20000 + 30000 = 50000.
  const tcase cases[] = {
      {"Currency(2) * 3", muln, currency(2), ord(3, longint_type), "ordconstn:Currency 60000"},
      {"3 * Currency(2)", muln, ord(3, longint_type), currency(2), "ordconstn:Currency 60000"},
      {"Currency(2) * Currency(3)", muln, currency(2), currency(3), "ordconstn:Currency 60000"},
      {"Currency(2) + 3", addn, currency(2), ord(3, longint_type), "ordconstn:Currency 50000"},
  };
  for (const tcase& c : cases) EXPECT_EQ(normalised_dump(checked(c.op, c.left, c.right)), c.expected) << c.what;
  EXPECT_EQ(message_list(), "");
}

// ---------------------------------------------------------------------------
// Strings

TEST_F(AddNodes, TheStringKindFollowsTheOperandsAndSwitches) {
  struct tcase {
    bool refcounted;
    bool unicode_mode;
    tnodetype op;
    tdef* expected;
  } cases[] = {
      {false, false, addn, nullptr},  // ShortString
      {true, false, addn, nullptr},   // the current ansistring
      {true, true, ltn, nullptr},     // UnicodeString
  };
  cases[0].expected = shortstring_type;
  cases[1].expected = current_ansistring_type();
  cases[2].expected = unicodestring_type;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.refcounted) + std::to_string(c.unicode_mode));
    // Both switches are cleared first so that a row depends only on its own two fields and not on
    // what the previous row left set.
    current_settings.local_switches.exclude(cs_refcountedstrings);
    current_settings.mode_switches.exclude(m_default_unicodestring);
    if (c.refcounted) current_settings.local_switches.include(cs_refcountedstrings);
    if (c.unicode_mode) current_settings.mode_switches.include(m_default_unicodestring);
    // The same operands, a ShortString variable and a string constant, are used in every row, so a
    // change of type can come only from the switches. Operand types are compared and not the
    // result, since the last row is a comparison.
    taddnode* n = as_add(checked(c.op, var(shortstring_type), stringconstnode_class->create_from_shortstring("ab")));
    EXPECT_EQ(n->right->resultdef, c.expected) << normalised_dump(n);
    EXPECT_EQ(n->left->resultdef, c.expected) << normalised_dump(n);
  }
}

TEST_F(AddNodes, APlainAnsistringTakesTheOtherOperandsCodePage) {
  tdef* cp1252 = tstringdef::construct_ansi(1252, true);
  tdef* cp866 = tstringdef::construct_ansi(866, true);
  taddnode* n = as_add(checked(addn, var(cp1252), var(default_ansistring_type)));
  EXPECT_EQ(n->right->resultdef, cp1252);

  // When two specific code pages differ, neither operand is converted to the other: both remain
  // bare loads.
  taddnode* different = as_add(checked(addn, var(cp1252), var(cp866)));
  EXPECT_EQ(different->left->nodetype, loadn);
  EXPECT_EQ(different->right->nodetype, loadn);
}

// ---------------------------------------------------------------------------
// Sets

TEST_F(AddNodes, SetsOfDifferentRangesMeetInACoveringSet) {
  // The ranges 0..7 and 5..20 overlap but neither contains the other, so a third set type running
  // from the lower base to the higher maximum, 0..20, is needed.
  tsetdef* low = create<tsetdef>(byte_type, 0, 7, true);
  tsetdef* high = create<tsetdef>(byte_type, 5, 20, true);
  taddnode* n = as_add(checked(addn, var(low), var(high)));
  ASSERT_TRUE(is_set_type(n->left->resultdef));
  auto* covering = static_cast<tsetdef*>(n->left->resultdef);
  EXPECT_EQ(covering->set_base, 0);
  EXPECT_EQ(covering->set_max, 20);
  // These compare pointers: both operands and the result must share one and the same set type, not
  // merely types with equal bounds.
  EXPECT_EQ(n->right->resultdef, covering);
  EXPECT_EQ(n->resultdef, covering);

  // A set within the other's range takes the other's type.
  tsetdef* inner = create<tsetdef>(byte_type, 0, 3, true);
  // 0..3 lies inside 0..7, so no covering type is built and the existing wider type is used as it
  // is.
  taddnode* within = as_add(checked(muln, var(inner), var(low)));
  EXPECT_EQ(within->left->resultdef, low);
  EXPECT_EQ(message_list(), "");
}

TEST_F(AddNodes, SetsAreNotOrdered) {
  tsetdef* set = create<tsetdef>(byte_type, 0, 7, true);
  // On sets <= is the subset test and is accepted, while the strict < has no meaning for them and
  // gives 4013.
  checked(lten, var(set), var(set));
  EXPECT_EQ(message_list(), "");
  checked(ltn, var(set), var(set));
  EXPECT_EQ(message_list(), "4013;");
  shown_messages.clear();
  checked(addn, var(set), var(longint_type));
  EXPECT_EQ(message_list(), "4000;");
}

// ---------------------------------------------------------------------------
// Dynamic arrays, enumerations and routine values

TEST_F(AddNodes, DynamicArraysOnlyCompareWithEachOtherOrNil) {
  // Dynamic arrays are described by the empty range 0..-1 together with the ado_IsDynamicArray
  // option.
  auto* dyn = create<tarraydef>(0, -1, ptr_sint_type);
  dyn->assign_element_def(longint_type);
  dyn->array_options.include(ado_IsDynamicArray);
  taddnode* with_nil = as_add(checked(equaln, var(dyn), nilnode_class->create_nil()));
  // Nil takes on the array's type, so both sides of the comparison agree.
  EXPECT_EQ(with_nil->right->resultdef, dyn);
  EXPECT_EQ(with_nil->resultdef, boolean_type);
  EXPECT_EQ(message_list(), "");

  current_settings.mode_switches.include(m_array_operators);
  taddnode* joined = as_add(checked(addn, var(dyn), var(dyn)));
  EXPECT_EQ(joined->resultdef, dyn);
  EXPECT_EQ(message_list(), "");
}

// a := a + [x] inserts in place; two elements, or another array than the
// one assigned, stay a concatenation.
TEST_F(AddNodes, AppendingToTheAssignedArrayInsertsOnlyASingleElement) {
  current_settings.mode_switches.include(m_array_operators);
  auto* dyn = create<tarraydef>(0, -1, ptr_sint_type);
  dyn->assign_element_def(longint_type);
  dyn->array_options.include(ado_IsDynamicArray);
  tlocalvarsym* a = local("a", dyn);
  tlocalvarsym* b = local("b", dyn);
  // Builds the constructor from the last value to the first, because each new node takes the rest
  // of the list as its tail. For {1, 2} the node for 2 is made first and the node for 1 is put in
  // front of it. The list must hold at least one value, as head is used after the loop.
  const auto elements = [](std::initializer_list<std::int64_t> values) {
    tarrayconstructornode* head = nullptr;
    for (auto it = std::rbegin(values); it != std::rend(values); ++it)
      head = arrayconstructornode_class->create_array_constructor(ord(*it, longint_type), head);
    // As the parser leaves a constructor that may stand for an array.
    head->allow_array_constructor = true;
    return head;
  };
  // Checks target := source + constructor with current_assignment_node pointing at the assignment.
  // That is how the check of the sum can compare its operand with the variable being assigned. The
  // global is put back afterwards so that later checks do not see this assignment.
  const auto assign_sum = [&](tsym* target, tsym* source, tnode* constructor) {
    tnode* sum = addnode_class->create_binary_operator(addn, load(source), constructor);
    auto* assignment = static_cast<tassignmentnode*>(
        keep(assignmentnode_class->create_assignment(load(target), sum)));
    check_types_in_place(assignment->left);
    tassignmentnode* saved = current_assignment_node;
    current_assignment_node = assignment;
    // Checking through the right field of the assignment lets any replacement land in the tree,
    // where the callers then look for it.
    check_types_in_place(assignment->right);
    current_assignment_node = saved;
    return assignment;
  };
  // Here the target matches, so the number of elements alone keeps the sum a concatenation.
  tassignmentnode* two = assign_sum(a, a, elements({1, 2}));
  EXPECT_EQ(two->right->nodetype, addn) << normalised_dump(two);
  EXPECT_FALSE(two->flags.contains(nf_assign_done_in_right));

  // Here there is a single element but the sum reads b while a is assigned. Inserting into either
  // array would not give the required result.
  tassignmentnode* other = assign_sum(a, b, elements({1}));
  EXPECT_EQ(other->right->nodetype, addn) << normalised_dump(other);
  EXPECT_FALSE(other->flags.contains(nf_assign_done_in_right));

  // The insert is the check's replacement; its own check is not run here.
  for (bool prepend : {false, true}) {
    SCOPED_TRACE(prepend ? "[7] + a" : "a + [7]");
    tnode* constructor = elements({7});
    tnode* sum = prepend ? addnode_class->create_binary_operator(addn, constructor, load(a))
                         : addnode_class->create_binary_operator(addn, load(a), constructor);
    auto* assignment = static_cast<tassignmentnode*>(keep(assignmentnode_class->create_assignment(load(a), sum)));
    check_types_in_place(assignment->left);
    tassignmentnode* saved = current_assignment_node;
    current_assignment_node = assignment;
    // The pending-error mark and the messages are reset so that the checks below reflect only this
    // one call.
    error_already_reported = false;
    shown_messages.clear();
    // check_types is called directly and returns the replacement, or null when the node stays. The
    // in-place helper would go on to check the insert as well.
    tnode* insert = assignment->right->check_types();
    // The global is restored before the assertion, because a failing ASSERT_NE leaves the test at
    // once and would leave it pointing at this assignment.
    current_assignment_node = saved;
    ASSERT_NE(insert, nullptr);
    keep(insert);
    // Prepending inserts at index 0. Appending uses the highest native signed integer as the
    // index, a position beyond any real element, so the current length need not be read.
    const std::string index = prepend ? "0" : constexprint_to_text(native_sint_type->high).str();
    // The parameters are chained last to first: index, array, then the element. The index constant
    // is dumped without a type because the insert has not been checked yet, whereas the 7 was
    // checked as part of the sum and shows LongInt.
    EXPECT_EQ(normalised_dump(insert), "inlinen in_insert_x_y_z(callparan(ordconstn " + index +
                                           ", callparan(loadn:{Dynamic} Array Of LongInt a, callparan(ordconstn:LongInt "
                                           "7))))");
    // The flag on the assignment records that the insert already changes the target itself.
    EXPECT_TRUE(assignment->flags.contains(nf_assign_done_in_right));
    EXPECT_EQ(message_list(), "");
  }
}

TEST_F(AddNodes, EnumerationsCompareButOnlyComputeWhenAllowed) {
  current_settings.enum_packing = 1;
  auto* colour = create<tenumdef>();
  colour->set_min_value(0);
  colour->set_max_value(3);
  taddnode* compared = as_add(checked(ltn, var(colour), var(colour)));
  EXPECT_EQ(compared->resultdef, boolean_type);
  EXPECT_EQ(message_list(), "");

  // Comparing worked without this switch; it is turned on for the sum, whose result stays the
  // enumeration type instead of becoming an integer.
  current_settings.local_switches.include(cs_allow_enum_calc);
  taddnode* sum = as_add(checked(addn, var(colour), var(colour)));
  EXPECT_EQ(sum->resultdef, colour);
  EXPECT_EQ(message_list(), "");
}

TEST_F(AddNodes, AMethodPointerComparedWithNilComparesItsCodeAddress) {
  tprocvardef* method = tprocvardef::construct(2);
  method->routine_options.include(po_methodpointer);
  taddnode* n = as_add(checked(equaln, var(method), nilnode_class->create_nil(), tnodeflags{nf_load_procvar}));
  // A method pointer holds more than a code address, so the operand becomes a selection of one
  // field from it. The plain routine variable below has no such parts and remains a simple load,
  // with nil taking its type.
  EXPECT_EQ(n->left->nodetype, subscriptn) << normalised_dump(n);
  EXPECT_EQ(n->resultdef, boolean_type);
  EXPECT_EQ(message_list(), "");

  // A plain routine address is compared as it is.
  tprocvardef* plain = tprocvardef::construct(2);
  taddnode* p = as_add(checked(unequaln, var(plain), nilnode_class->create_nil(), tnodeflags{nf_load_procvar}));
  EXPECT_EQ(p->left->nodetype, loadn) << normalised_dump(p);
  EXPECT_EQ(p->right->resultdef, plain);
}

// ---------------------------------------------------------------------------
// Pointers

class AddPointerNodes : public AddNodes {
 protected:
  void SetUp() override {
    AddNodes::SetUp();
    pint_ = tpointerdef::shared_pointer_to(longint_type);
  }
  // Points at LongInt, whose size of 4 bytes is the source of the divisor 4 and the offset 12
  // expected below.
  tpointerdef* pint_ = nullptr;
};

TEST_F(AddPointerNodes, TheDifferenceOfTypedPointersCountsElements) {
  current_settings.module_switches.include(cs_extsyntax);
  tnode* n = checked(subn, var(pint_), var(pint_));
  // The check returns (p - q) div 4: addresses 12 bytes apart give 3 elements. The subtraction is
  // the left operand of the division and carries nf_has_pointerdiv, so the cast below needs the
  // node to be a division.
  ASSERT_EQ(n->nodetype, divn) << normalised_dump(n);
  auto* div = static_cast<tbinarynode*>(n);
  EXPECT_TRUE(div->left->flags.contains(nf_has_pointerdiv));
  EXPECT_EQ(div->left->resultdef, ptr_sint_type);
  EXPECT_EQ(div->right->resultdef, ptr_sint_type);
  EXPECT_EQ(constexprint_to_int64(static_cast<tordconstnode*>(div->right)->value), 4);
  EXPECT_EQ(n->resultdef, ptr_sint_type);
  EXPECT_EQ(message_list(), "");

  // The list was empty up to here, so the single 4053 belongs to the subtraction without extended
  // syntax.
  current_settings.module_switches.exclude(cs_extsyntax);
  checked(subn, var(pint_), var(pint_));
  EXPECT_EQ(message_list(), "4053;");
}

// Two character-pointer constants subtract to a constant: the difference
// of byte-sized elements needs no division but still counts as a pointer
// difference for the folding.
TEST_F(AddPointerNodes, TheDifferenceOfTwoPointerConstantsFolds) {
  current_settings.module_switches.include(cs_extsyntax);
  tnode* n = checked(subn, pointerconstnode_class->create_pointer_constant(10, char_pointer_type),
                     pointerconstnode_class->create_pointer_constant(4, char_pointer_type));
  EXPECT_TRUE(internal_errors.empty());
  EXPECT_EQ(message_list(), "");
  EXPECT_EQ(n->resultdef, ptr_sint_type);
  tnode* folded = nullptr;
  // Folding runs on the already checked node. An internal error would surface as an exception,
  // hence the no-throw check, and null would mean that nothing was folded.
  EXPECT_NO_THROW(folded = n->try_simplify(true));
  EXPECT_TRUE(internal_errors.empty());
  ASSERT_NE(folded, nullptr) << normalised_dump(n);
  keep(folded);
  EXPECT_TRUE(folded->nodetype == ordconstn || folded->nodetype == pointerconstn) << normalised_dump(folded);
}

TEST_F(AddPointerNodes, PointerArithmeticScalesByTheElementSize) {
  current_settings.local_switches.include(cs_pointermath);
  taddnode* plus = as_add(checked(addn, var(pint_), ord(3, longint_type)));
  EXPECT_EQ(plus->resultdef, pint_);
  // The offset 3 is multiplied by the element size 4 when compiling, giving 12 as a constant in
  // the smallest type that holds it.
  EXPECT_EQ(normalised_dump(plus->right), "ordconstn:ShortInt 12");

  // A variable offset cannot be folded, so the scaling stays in the tree as a multiplication in
  // the signed pointer-sized type. The same happens below when the offset stands on the left.
  taddnode* in_front = as_add(checked(subn, var(pint_), var(longint_type)));
  EXPECT_EQ(in_front->right->nodetype, muln) << normalised_dump(in_front);
  EXPECT_EQ(in_front->right->resultdef, ptr_sint_type);

  taddnode* left_offset = as_add(checked(addn, var(longint_type), var(pint_)));
  EXPECT_EQ(left_offset->left->nodetype, muln) << normalised_dump(left_offset);

  taddnode* chars = as_add(checked(addn, var(char_pointer_type), var(longint_type)));
  // Elements of one byte need no scaling, so no multiplication may appear.
  EXPECT_NE(chars->right->nodetype, muln) << normalised_dump(chars);

  EXPECT_EQ(message_list(), "");
}

TEST_F(AddPointerNodes, PointerArithmeticNeedsItsSwitches) {
  checked(addn, var(pint_), ord(3, longint_type));
  EXPECT_EQ(message_list(), "4053;");
  shown_messages.clear();

  // Character pointers only need extended syntax.
  current_settings.module_switches.include(cs_extsyntax);
  checked(addn, var(char_pointer_type), ord(3, longint_type));
  EXPECT_EQ(message_list(), "");

  current_settings.local_switches.include(cs_pointermath);
  // Nil has no element type to scale by, so adding to it fails even with both switches on. The
  // message must name the operand's type as "NIL".
  checked(addn, nilnode_class->create_nil(), ord(1, longint_type));
  ASSERT_EQ(message_list(), "4053;");
  EXPECT_NE(shown_messages[0].text.find("\"NIL\""), std::string::npos) << shown_messages[0].text;
}

TEST_F(AddPointerNodes, OrderingPointersNeedsExtendedSyntaxUnlessInternal) {
  checked(ltn, var(pint_), var(pint_));
  EXPECT_EQ(message_list(), "4053;");
  shown_messages.clear();
  // Nodes marked internal may order pointers without extended syntax. Equality, tested last, needs
  // neither the flag nor the switch.
  checked(ltn, var(pint_), var(pint_), tnodeflags{nf_internal});
  EXPECT_EQ(message_list(), "");
  checked(equaln, var(pint_), var(pint_));
  EXPECT_EQ(message_list(), "");
}

// ---------------------------------------------------------------------------
// The node itself

TEST_F(AddNodes, CopiesComparisonsAndTheStoredFormKeepTheCalculationType) {
  taddnode* n = as_add(checked(addn, var(s32real_type), var(s64real_type)));
  auto* copy = static_cast<taddnode*>(keep(copy_node_tree(n)));
  // The copy is compared first as made and then with only its calculation type changed, which
  // shows that node_trees_equal takes that field into account.
  EXPECT_EQ(copy->floatcalcdef, s64real_type);
  EXPECT_TRUE(node_trees_equal(n, copy));
  copy->floatcalcdef = s32real_type;
  EXPECT_FALSE(node_trees_equal(n, copy));

  // This operator is never type-checked. It is stored once before the test assigns a calculation
  // type and once after, so the stored form is tried in both states. Each time a copy is handed
  // over, leaving the node itself available for the second round.
  taddnode* internal = taddnode::create_internal_operator(muln, ord(2, longint_type), ord(3, longint_type));
  keep(internal);
  EXPECT_TRUE(internal->flags.contains(nf_internal));
  EXPECT_EQ(internal->nodetype, muln);

  auto* reloaded = static_cast<taddnode*>(stored_and_reloaded(keep(copy_node_tree(internal))));
  internal->floatcalcdef = s64real_type;
  auto* with_float = static_cast<taddnode*>(stored_and_reloaded(keep(copy_node_tree(internal))));
  EXPECT_EQ(reloaded->nodetype, muln);
  // The reloaded node must refer to the very same type object, as the comparison is between
  // pointers.
  EXPECT_EQ(with_float->floatcalcdef, s64real_type);
}

}  // namespace
}  // namespace qxc
