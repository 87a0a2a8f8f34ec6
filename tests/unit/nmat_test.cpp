// Tests of the div, mod, shift, negation, unary plus and not nodes: their
// type checks, constant folding and first-pass lowering.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/msgidx.h"
#include "nodes/nadd.h"
#include "nodes/ncal.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/nmat.h"
#include "nmat_fixture.h"
#include "symbols/builtinsyms.h"

namespace qxc {
namespace {

using testing_nodes::normalised_dump;
using testing_nodes::ord;
using testing_symtable::shown_messages;

// Chooses the node class that fits the operator. Whatever is not a division, remainder or shift
// goes to the general binary node, which the comparisons below rely on.
tnode* op(tnodetype t, tnode* l, tnode* r) {
  if (t == divn || t == modn) return moddivnode_class->create_binary_operator(t, l, r);
  if (t == shln || t == shrn) return shlshrnode_class->create_binary_operator(t, l, r);
  return addnode_class->create_binary_operator(t, l, r);
}

tnode* iso_mod(tnode* l, tnode* r) {
  tnode* n = op(modn, l, r);
  // The flag must be in place before the type check, because constants fold there. Without it -7
  // mod 3 gives -1; with it the result is 2.
  n->flags.include(nf_isomod);
  return n;
}

class ArithmeticNodes : public testing_nodes::OperatorFixture {
 protected:
  // Keeps the order and the repetitions of the messages, so comparing with an expected list also
  // catches an extra message or a duplicate, and an empty list demands silence.
  std::vector<std::int32_t> message_numbers() {
    std::vector<std::int32_t> numbers;
    for (const auto& m : shown_messages) numbers.push_back(m.number);
    return numbers;
  }
};

struct tcase {
  const char* what;
  // The tree is built only when its row runs, so any variable it needs is inserted then and not
  // while the table is set up.
  std::function<tnode*()> build;
  std::string expected;
};

// The native integer depends on the processor the tests are built for, so expected dumps are put
// together from this name at run time.
std::string native_sint_name() { return native_sint_type->type_display_name().str(); }

TEST_F(ArithmeticNodes, ConstantDivisionAndRemainderFold) {
  // Division truncates toward zero: -7 div 2 is -3, and the remainder keeps the dividend's sign,
  // so -7 mod 3 is -1. The ISO form adds the divisor to a negative remainder, -1 + 3 = 2, but
  // leaves a zero remainder alone, so -6 gives 0 and not 3. The folded constants take a small type
  // that fits the value, hence ShortInt.
  const tcase cases[] = {
      {"-7 div 2", [] { return op(divn, ord(-7, longint_type), ord(2, longint_type)); }, "ordconstn:ShortInt -3"},
      {"7 div -2", [] { return op(divn, ord(7, longint_type), ord(-2, longint_type)); }, "ordconstn:ShortInt -3"},
      {"-7 div -2", [] { return op(divn, ord(-7, longint_type), ord(-2, longint_type)); }, "ordconstn:ShortInt 3"},
      {"-7 mod 3", [] { return op(modn, ord(-7, longint_type), ord(3, longint_type)); }, "ordconstn:ShortInt -1"},
      {"ISO -7 mod 3", [] { return iso_mod(ord(-7, longint_type), ord(3, longint_type)); }, "ordconstn:ShortInt 2"},
      {"ISO -6 mod 3", [] { return iso_mod(ord(-6, longint_type), ord(3, longint_type)); }, "ordconstn:ShortInt 0"},
      {"ISO lowest Int64 mod 3",
       [] {
         // 9223372036854775808 is 3 * 3074457345618258602 + 2, so the truncated remainder is -2
         // and the ISO result is -2 + 3 = 1. The dividend cannot be negated within Int64, so the
         // fold must not go that way.
         return iso_mod(ordconstnode_class->create_ordinal_constant(
                            constexprint_from_int64(INT64_MIN), int64_type, false),
                        ord(3, int64_type));
       },
       "ordconstn:ShortInt 1"},
  };
  for (const tcase& c : cases) EXPECT_EQ(checked(c.build()), c.expected) << c.what;
  EXPECT_TRUE(shown_messages.empty());
}

TEST_F(ArithmeticNodes, ConstantDivisorsAreRepairedOrSimplified) {
  struct trepair {
    const char* what;
    std::function<tnode*(tnode*)> build;
    std::string expected;
    std::vector<std::int32_t> messages;
  };
  const std::string S = native_sint_name();
  // After the error a zero divisor is treated like 1, so the check can go on with a usable tree: 7
  // div 1 is 7 and 7 mod 1 is 0. The negative ISO divisor also ends in 0 after its message.
  // Divisors of 1 and -1 need no division at all and raise no message.
  const trepair cases[] = {
      {"7 div 0", [](tnode* unused) {
         // The loop hands a fresh load of x to each builder. Rows made only of constants do not
         // put it into their tree, so they have to delete it themselves.
         delete unused; return op(divn, ord(7, longint_type), ord(0, longint_type)); }, "ordconstn:ShortInt 7",
       {parser_e_division_zero}},
      {"7 mod 0", [](tnode* unused) {
         delete unused; return op(modn, ord(7, longint_type), ord(0, longint_type)); }, "ordconstn:ShortInt 0",
       {parser_e_division_zero}},
      {"x div 1", [](tnode* x) { return op(divn, x, ord(1, native_sint_type)); }, "loadn:" + S + " x", {}},
      {"x mod 1", [](tnode* x) { return op(modn, x, ord(1, native_sint_type)); }, "ordconstn:" + S + " 0", {}},
      {"x div -1", [](tnode* x) { return op(divn, x, ord(-1, native_sint_type)); },
       "unaryminusn:" + S + "(loadn:" + S + " x)", {}},
      {"ISO 7 mod 0", [](tnode* unused) {
         delete unused; return iso_mod(ord(7, longint_type), ord(0, longint_type)); },
       "ordconstn:ShortInt 0", {parser_e_division_zero}},
      {"ISO 7 mod -3", [](tnode* unused) {
         delete unused; return iso_mod(ord(7, longint_type), ord(-3, longint_type)); },
       "ordconstn:ShortInt 0", {cg_e_iso_mode_mod_operator}},
  };
  for (const trepair& c : cases) {
    // Messages and the error flag persist from one row to the next, so both are reset to judge
    // each row on its own.
    shown_messages.clear();
    error_already_reported = false;
    EXPECT_EQ(checked(c.build(var("x", native_sint_type))), c.expected) << c.what;
    EXPECT_EQ(message_numbers(), c.messages) << c.what;
  }
}

TEST_F(ArithmeticNodes, PowersOfTwoBecomeShiftsAndMasks) {
  const std::string S = native_sint_name();
  const std::string U = native_uint_type->type_display_name().str();
  // 8 is two to the third, so the quotient is a shift by 3 and the remainder a mask with 8 - 1 =
  // 7. Byte operands are first widened to a signed type, where a plain shift would round the wrong
  // way: -7 shifted right by one is -4, while -7 div 2 is -3. The division by 4 therefore stays.
  const tcase cases[] = {
      {"unsigned x div 8", [this] { return op(divn, var("x", native_uint_type), ord(8, native_uint_type)); },
       "shrn:" + U + "(loadn:" + U + " x, ordconstn:" + S + " 3)"},
      {"unsigned x mod 8", [this] { return op(modn, var("x", native_uint_type), ord(8, native_uint_type)); },
       "andn:" + U + "(loadn:" + U + " x, ordconstn:" + U + " 7)"},
      {"Byte operands are computed signed", [this] { return op(divn, var("x", byte_type), ord(4, byte_type)); },
       build_cpu == tbuild_cpu::i386 ? "divn:LongInt(typeconvn:LongInt(loadn:Byte x), ordconstn:LongInt 4)"
                                     : "divn:Int64(typeconvn:Int64(loadn:Byte x), ordconstn:Int64 4)"},
      {"unsigned x div 6 is no power", [this] { return op(divn, var("x", native_uint_type), ord(6, native_uint_type)); },
       "divn:" + U + "(loadn:" + U + " x, ordconstn:" + U + " 6)"},
  };
  // These rewrites belong to the first pass, so the dumps are taken with lowered and not with
  // checked.
  for (const tcase& c : cases) EXPECT_EQ(lowered(c.build()), c.expected) << c.what;
}

TEST_F(ArithmeticNodes, SignedDivisionByPowerOfTwoFollowsTheProcessor) {
  // On the 64-bit processors the processor class decides; on i386 only a
  // division wider than the native integer is lowered here.
  const std::string S = native_sint_name();
  // The dividend is signed, so unlike the unsigned case above the division by 8 must come through
  // the first pass as a division.
  const std::string dump = lowered(op(divn, var("x", native_sint_type), ord(8, native_sint_type)));
  EXPECT_EQ(dump, "divn:" + S + "(loadn:" + S + " x, ordconstn:" + S + " 8)");
}

TEST_F(ArithmeticNodes, WideDivisionOnI386CallsTheHelperWithTheDivisorFirst) {
  if (build_cpu != tbuild_cpu::i386) GTEST_SKIP() << "64-bit division is native elsewhere";
  const std::string dump = lowered(op(divn, var("x", int64_type), var("y", int64_type)));
  // The chain holds the last argument first: (y, x) in call order.
  EXPECT_EQ(dump, "calln:Int64 kzr_div_int64(callparan:Int64(loadn:Int64 x, callparan:Int64(loadn:Int64 y)))");
}

TEST_F(ArithmeticNodes, CurrencyQuotientIsScaledAgain) {
  // The replacement as the division's own check builds it (the product is
  // checked by the binary-operator node afterwards).
  tnode*& slot = keep(op(divn, var("a", s64currency_type), var("b", s64currency_type)));
  // Called directly, since the in-place helper would go on to put the product in the slot. The
  // call returns the replacement, and the product itself is still unchecked, which is why its dump
  // shows no type after muln and the constant.
  tnode* product = slot->check_types();
  ASSERT_NE(product, nullptr);
  // The slot still holds the original division, so the replacement has to be kept separately.
  keep(product);
  // Currency values are stored as integers scaled by 10000, and dividing two of them cancels the
  // scale. For 6 divided by 2 the stored values give 60000 div 20000 = 3, and multiplying by 10000
  // restores 30000, which stands for 3.
  EXPECT_EQ(normalised_dump(product),
            "muln(divn:Currency(loadn:Currency a, loadn:Currency b), ordconstn 10000)");
  EXPECT_TRUE(product->flags.contains(nf_is_currency));
  // The copied quotient is marked too, so that checking it again does not
  // scale it a second time.
  EXPECT_TRUE(static_cast<tbinarynode*>(product)->left->flags.contains(nf_is_currency));
}

// The ISO mod of expressions with side effects: each operand is evaluated
// once, and the result needs no negation of the dividend (whose lowest
// value has no positive counterpart).
TEST_F(ArithmeticNodes, IsoModEvaluatesEachOperandOnce) {
  const std::string dump = checked(iso_mod(var("x", longint_type), var("y", longint_type)));
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    // Each search resumes one character after the previous hit, so the loop ends after the last
    // occurrence and n is the number of times the text appears.
    for (std::size_t at = dump.find(what); at != std::string::npos; at = dump.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("loadn:LongInt x"), 1u) << dump;
  EXPECT_EQ(count("loadn:LongInt y"), 1u) << dump;
  // A negated dividend would overflow for the lowest LongInt, so the sign has to be corrected on
  // the remainder instead.
  EXPECT_EQ(count("unaryminusn"), 0u) << dump;
  // The divisor is a variable, so a zero cannot be found while folding. The tree must contain the
  // call that handles it at run time.
  EXPECT_NE(dump.find("kzr_divbyzero"), std::string::npos) << dump;
}

TEST_F(ArithmeticNodes, ConstantShiftsFoldOnTheRightWidth) {
  // Both operands are LongInt, yet the fold works on 64 bits. The pattern of -8 ends in F8 with
  // all higher bits set, and shifted right by one it becomes 9223372036854775804, a positive
  // number that needs Int64.
  auto shift = [](tnodetype t, std::int64_t value, std::int64_t count) {
    return op(t, ord(value, longint_type), ord(count, longint_type));
  };
  // Outside inlined bodies on the 64-bit pattern, the count modulo 64.
  EXPECT_EQ(checked(shift(shrn, -8, 1)), "ordconstn:Int64 9223372036854775804");
  // 65 modulo 64 is 1, so 1 is shifted by one place and gives 2.
  EXPECT_EQ(checked(shift(shln, 1, 65)), "ordconstn:ShortInt 2");

  // Inside an inlined body the value is first cut to the 32-bit result
  // type and the count masked with 31.
  struct tinline {
    tnodetype t;
    std::int64_t value, count;
    const char* expected;
  };
  // Cut to 32 bits, -8 is 4294967288, and half of that is 2147483644. The count 70 masked with 31
  // is 6, and 1 shifted left by 6 is 64.
  const tinline inlined[] = {
      {shrn, -8, 1, "ordconstn 2147483644"},
      {shln, 1, 70, "ordconstn 64"},
  };
  for (const tinline& c : inlined) {
    tnode*& slot = keep(shift(c.t, c.value, c.count));
    auto* node = static_cast<tbinarynode*>(slot);
    // Only the operands are checked. Checking the shift itself would already fold it by the rule
    // for code outside inlined bodies, so its result type is set by hand below.
    check_types_in_place(node->left);
    check_types_in_place(node->right);
    slot->resultdef = longint_type;
    // The argument true asks for the folding used inside an inlined body. The result is a new node
    // beside the one in the slot, so it is kept on its own, and without a check it prints no type.
    tnode* folded = slot->try_simplify(true);
    ASSERT_NE(folded, nullptr);
    keep(folded);
    EXPECT_EQ(normalised_dump(folded), c.expected);
  }
}

TEST_F(ArithmeticNodes, ShiftOfZeroFoldsOnlyWithoutSideEffects) {
  tlocalvarsym* v = variable("n", longint_type);
  // Zero shifted by any count is zero, and reading a variable has no side effect, so the count can
  // be dropped. The result keeps the type LongInt and is not narrowed to ShortInt as in the folds
  // of two constants.
  EXPECT_EQ(checked(op(shln, ord(0, longint_type), testing_nodes::load(v))), "ordconstn:LongInt 0");
  // An assignment in the count must still run.
  if (assignmentnode_class != nullptr) {
    // The block assigns to n and then yields its value as the count. Folding to zero would lose
    // the assignment, so the shift has to remain.
    tnode* side_effect = testing_nodes::block(
        {assignmentnode_class->create_assignment(testing_nodes::load(v), ord(1, longint_type)),
         testing_nodes::load(v)});
    // A result of 0 from rfind with start 0 means that the dump begins with this text, so the root
    // is still the shift.
    EXPECT_EQ(checked(op(shln, ord(0, longint_type), side_effect)).rfind("shln", 0), 0u);
  }
}

TEST_F(ArithmeticNodes, NotInvertsComparisonsAndCancelsItself) {
  // For integers the opposite of less is greater or equal, so the not disappears into the
  // comparison. The byte 5 is widened to a signed type before it is inverted, so the result is -5
  // - 1 = -6 and not the 250 of an eight-bit inversion.
  const tcase cases[] = {
      {"not (a < b)",
       [this] { return notnode_class->create_not(op(ltn, var("a", longint_type), var("b", longint_type))); },
       "gten:Boolean(loadn:LongInt a, loadn:LongInt b)"},
      {"not not p", [this] { return notnode_class->create_not(notnode_class->create_not(var("p", boolean_type))); },
       "loadn:Boolean p"},
      {"not 5", [] { return notnode_class->create_not(ord(5, byte_type)); },
       build_cpu == tbuild_cpu::i386 ? "ordconstn:LongInt -6" : "ordconstn:Int64 -6"},
  };
  for (const tcase& c : cases) EXPECT_EQ(checked(c.build()), c.expected) << c.what;
}

TEST_F(ArithmeticNodes, NotOfSetOrderingStays) {
  tdef* set = create<tsetdef>(byte_type, 0, 255, true);
  // On sets this operator tests inclusion, which is only a partial order. For [1] and [2] neither
  // contains the other, so both directions are false and turning the comparison round would give
  // the wrong answer. The not must stay.
  const std::string dump = checked(notnode_class->create_not(op(lten, var("s1", set), var("s2", set))));
  EXPECT_EQ(dump.rfind("notn:Boolean(lten", 0), 0u) << dump;
}

TEST_F(ArithmeticNodes, NegationAndUnaryPlus) {
  // A Byte cannot hold a negative result, so the operand is converted to a signed type before it
  // is negated. Unary plus makes the same conversion and then vanishes, leaving only the
  // typeconvn.
  const tcase cases[] = {
      {"-(5)", [] { return unaryminusnode_class->create_negate(ord(5, longint_type)); }, "ordconstn:ShortInt -5"},
      {"-b for a Byte", [this] { return unaryminusnode_class->create_negate(var("b", byte_type)); },
       build_cpu == tbuild_cpu::i386 ? "unaryminusn:LongInt(typeconvn:LongInt(loadn:Byte b))"
                                     : "unaryminusn:Int64(typeconvn:Int64(loadn:Byte b))"},
      {"+b", [this] { return unaryplusnode_class->create_unary_plus(var("b", byte_type)); },
       build_cpu == tbuild_cpu::i386 ? "typeconvn:LongInt(loadn:Byte b)" : "typeconvn:Int64(loadn:Byte b)"},
  };
  for (const tcase& c : cases) EXPECT_EQ(checked(c.build()), c.expected) << c.what;
}

// A constant negation without a value in the 64-bit ranges is an overflow:
// reported, and the constant 0 in its place.
TEST_F(ArithmeticNodes, ConstantNegationsThatOverflowFoldToZero) {
  // The two helpers build a new node on each call, since a node belongs to one tree and several
  // rows need the same value.
  auto qword_max = [] {
    return ordconstnode_class->create_ordinal_constant(constexprint_from_qword(UINT64_MAX), qword_type, false);
  };
  auto int64_min = [] {
    return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(INT64_MIN), int64_type, false);
  };
  struct trow {
    const char* what;
    std::function<tnode*()> build;
    std::string expected;
    std::vector<std::int32_t> messages;
  };
  // Negating Low(Int64) gives 9223372036854775808, one more than High(Int64). Dividing it by -1
  // has the same value and must report the same single error. High(Int64) is the neighbouring case
  // that still fits: its negation is one above Low(Int64), so it folds without a message.
  const trow cases[] = {
      {"-QWord($FFFFFFFFFFFFFFFF)", [&] { return unaryminusnode_class->create_negate(qword_max()); },
       "ordconstn:ShortInt 0", {parser_e_overflow_arithmetic_operation}},
      {"-Low(Int64)", [&] { return unaryminusnode_class->create_negate(int64_min()); }, "ordconstn:ShortInt 0",
       {parser_e_overflow_arithmetic_operation}},
      {"Low(Int64) div -1", [&] { return op(divn, int64_min(), ord(-1, int64_type)); }, "ordconstn:ShortInt 0",
       {parser_e_overflow_arithmetic_operation}},
      {"-High(Int64)",
       [&] {
         return unaryminusnode_class->create_negate(
             ordconstnode_class->create_ordinal_constant(constexprint_from_int64(INT64_MAX), int64_type, false));
       },
       "ordconstn:Int64 -9223372036854775807", {}},
  };
  for (const trow& c : cases) {
    shown_messages.clear();
    error_already_reported = false;
    // An overflow still leaves a valid constant node, so the dump is compared for the failing rows
    // as well as for the one that folds.
    EXPECT_EQ(checked(c.build()), c.expected) << c.what;
    EXPECT_EQ(message_numbers(), c.messages) << c.what;
  }
}

// One error each: the search for an operator overload reports it, and the
// node's own type mismatch is not added.
TEST_F(ArithmeticNodes, NonNumericOperandsReportOneError) {
  const tcase cases[] = {
      {"-s", [this] { return unaryminusnode_class->create_negate(var("s", shortstring_type)); }, ""},
      {"not s", [this] { return notnode_class->create_not(var("s", shortstring_type)); }, ""},
  };
  for (const tcase& c : cases) {
    shown_messages.clear();
    error_already_reported = false;
    checked(c.build());
    // The whole list is compared with a single entry, so a second message from the node's own
    // check would fail the test just as a missing one would.
    EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{parser_e_operator_not_overloaded_unary}) << c.what;
  }
}

}  // namespace
}  // namespace qxc
