// Tests of the constant integers: arithmetic at the ends of the range
// -2^63 .. 2^64 - 1 (cases and a check against 128-bit arithmetic), result
// forms, bitwise operations, comparisons and the conversions' error hook.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "driver/constint.h"
#include "driver/pasbase.h"

using namespace qxc;

namespace {

constexpr std::int64_t i64_min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t i64_max = std::numeric_limits<std::int64_t>::max();
constexpr std::uint64_t u64_max = std::numeric_limits<std::uint64_t>::max();
// 2^63 is the first value that needs the unsigned form, and also the magnitude of the lowest
// signed value.
constexpr std::uint64_t p63 = std::uint64_t{1} << 63;
// Doubling 2^62 gives a magnitude of 2^63, which fits the signed form only when negative.
constexpr std::uint64_t p62 = std::uint64_t{1} << 62;
// The square of 2^32 is 2^64, one more than the range holds.
constexpr std::uint64_t p32 = std::uint64_t{1} << 32;

// S and U build the same number in its two forms. The form of an operand can decide the form of
// the result, so the cases choose it deliberately.
Tconstexprint S(std::int64_t v) { return constexprint_from_int64(v); }
Tconstexprint U(std::uint64_t v) { return constexprint_from_qword(v); }
// An operand already marked as overflowed. Its payload is a definite 1, so operations that ignore
// the flag still have a predictable result: shifted left by 1 it gives unsigned 2.
Tconstexprint OVF() {
  Tconstexprint v;
  v.overflow = true;
  v.is_signed = false;
  v.uvalue = 1;
  return v;
}

// The expected result: overflow, or a value in a given form.
struct Expect {
  // When this is set, the other two fields are not compared.
  bool overflow;
  bool is_signed;
  // The 64 bits of the value in either form; signed -2 is stored as 2^64 - 2.
  std::uint64_t payload;
};
Expect ES(std::int64_t v) { return {false, true, static_cast<std::uint64_t>(v)}; }
Expect EU(std::uint64_t v) { return {false, false, v}; }
const Expect EOVF{true, false, 0};

// Reads the field that belongs to the form. Both describe functions word their results alike, so a
// failure message shows got and expected in the same style.
std::string describe(const Tconstexprint& v) {
  if (v.overflow) return "overflow";
  return v.is_signed ? "signed " + std::to_string(v.svalue) : "unsigned " + std::to_string(v.uvalue);
}
std::string describe(const Expect& e) {
  if (e.overflow) return "overflow";
  return e.is_signed ? "signed " + std::to_string(static_cast<std::int64_t>(e.payload))
                     : "unsigned " + std::to_string(e.payload);
}

// Stricter than comparing numbers: signed 5 does not satisfy EU(5), because the form has to match
// too. Signed results are also compared through uvalue, which relies on svalue and uvalue sharing
// their bits.
void expect_result(const Tconstexprint& r, const Expect& e, const std::string& what) {
  bool same = e.overflow ? r.overflow
                         : (!r.overflow && r.is_signed == e.is_signed && r.uvalue == e.payload);
  // EXPECT rather than ASSERT, so the remaining rows of a table still run after a failure.
  EXPECT_TRUE(same) << what << ": got " << describe(r) << ", expected " << describe(e);
}

using binary_op = Tconstexprint (*)(Tconstexprint, Tconstexprint);

struct BinaryCase {
  const char* what;
  binary_op op;
  Tconstexprint a, b;
  Expect expected;
};

}  // namespace

// Each row fixes the value and the form. For example, -2^63 + (2^64-1) is 2^63 - 1 and must come
// back signed, while (2^63-1) + 1 is 2^63 and must come back unsigned. An overflowed operand makes
// the result overflow even where the other operand is 0, as in overflow * 0.
TEST(ConstInt, ArithmeticAtTheRangeEnds) {
  const BinaryCase cases[] = {
      // Sums prefer the signed form and fall back to unsigned above 2^63 - 1.
      {"(2^63-1) + 1", constexprint_add, S(i64_max), S(1), EU(p63)},
      {"(2^64-1) + 1", constexprint_add, U(u64_max), S(1), EOVF},
      {"-1 + (2^64-1)", constexprint_add, S(-1), U(u64_max), EU(u64_max - 1)},
      {"(2^64-1) + -1", constexprint_add, U(u64_max), S(-1), EU(u64_max - 1)},
      {"-2^63 + (2^64-1)", constexprint_add, S(i64_min), U(u64_max), ES(i64_max)},
      {"-2^63 + -1", constexprint_add, S(i64_min), S(-1), EOVF},
      {"-5 + 3", constexprint_add, S(-5), S(3), ES(-2)},
      {"signed 5 + unsigned 5", constexprint_add, S(5), U(5), ES(10)},
      {"2^63 + -2^63", constexprint_add, U(p63), S(i64_min), EU(0)},
      {"overflow + 0", constexprint_add, OVF(), S(0), EOVF},
      {"0 + overflow", constexprint_add, S(0), OVF(), EOVF},
      // Differences.
      {"0 - 1", constexprint_subtract, S(0), S(1), ES(-1)},
      {"-2^63 - 1", constexprint_subtract, S(i64_min), S(1), EOVF},
      {"unsigned 2^63 - 1", constexprint_subtract, U(p63), S(1), EU(p63 - 1)},
      {"2^63 - (2^63+1)", constexprint_subtract, U(p63), U(p63 + 1), ES(-1)},
      {"(2^64-1) - (2^64-1)", constexprint_subtract, U(u64_max), U(u64_max), EU(0)},
      {"0 - (2^64-1)", constexprint_subtract, U(0), U(u64_max), EOVF},
      {"(2^63-1) - (2^64-1)", constexprint_subtract, S(i64_max), U(u64_max), ES(i64_min)},
      {"(2^64-1) - -2^63", constexprint_subtract, U(u64_max), S(i64_min), EOVF},
      {"-1 - -2^63", constexprint_subtract, S(-1), S(i64_min), ES(i64_max)},
      {"0 - -2^63", constexprint_subtract, S(0), S(i64_min), EU(p63)},
      {"overflow - 0", constexprint_subtract, OVF(), S(0), EOVF},
      // Products: unsigned for equal signs, signed for different ones.
      {"-3 * -4", constexprint_multiply, S(-3), S(-4), EU(12)},
      {"-3 * 4", constexprint_multiply, S(-3), S(4), ES(-12)},
      {"2^32 * 2^32", constexprint_multiply, U(p32), U(p32), EOVF},
      {"(2^32+1) * (2^32-1)", constexprint_multiply, U(p32 + 1), U(p32 - 1), EU(u64_max)},
      {"-2^62 * 2", constexprint_multiply, S(-static_cast<std::int64_t>(p62)), S(2), ES(i64_min)},
      {"2^62 * -2", constexprint_multiply, S(static_cast<std::int64_t>(p62)), S(-2), ES(i64_min)},
      {"-2^63 * 1", constexprint_multiply, S(i64_min), S(1), ES(i64_min)},
      {"unsigned 2^63 * -1", constexprint_multiply, U(p63), S(-1), ES(i64_min)},
      {"(2^63+1) * -1", constexprint_multiply, U(p63 + 1), S(-1), EOVF},
      {"-2^63 * -1", constexprint_multiply, S(i64_min), S(-1), EU(p63)},
      {"-2^63 * 2", constexprint_multiply, S(i64_min), S(2), EOVF},
      {"0 * -2^63", constexprint_multiply, S(0), S(i64_min), ES(0)},
      {"overflow * 0", constexprint_multiply, OVF(), S(0), EOVF},
      // Quotients truncate towards zero.
      {"7 div -2", constexprint_divide, S(7), S(-2), ES(-3)},
      {"-7 div 2", constexprint_divide, S(-7), S(2), ES(-3)},
      {"-7 div -2", constexprint_divide, S(-7), S(-2), EU(3)},
      {"-2^63 div 1", constexprint_divide, S(i64_min), S(1), ES(i64_min)},
      {"-2^63 div -1", constexprint_divide, S(i64_min), S(-1), EU(p63)},
      {"unsigned 2^63 div -1", constexprint_divide, U(p63), S(-1), ES(i64_min)},
      {"(2^64-1) div -1", constexprint_divide, U(u64_max), S(-1), EOVF},
      {"1 div 0", constexprint_divide, S(1), S(0), EOVF},
      {"0 div unsigned 0", constexprint_divide, S(0), U(0), EOVF},
      {"overflow div 1", constexprint_divide, OVF(), S(1), EOVF},
      // Remainders follow the dividend's sign.
      {"-7 mod 2", constexprint_modulo, S(-7), S(2), ES(-1)},
      {"7 mod -2", constexprint_modulo, S(7), S(-2), EU(1)},
      {"-2^63 mod -1", constexprint_modulo, S(i64_min), S(-1), ES(0)},
      {"(2^64-1) mod -2^63", constexprint_modulo, U(u64_max), S(i64_min), EU(p63 - 1)},
      {"-2^63 mod (2^64-1)", constexprint_modulo, S(i64_min), U(u64_max), ES(i64_min)},
      {"5 mod 0", constexprint_modulo, S(5), S(0), EOVF},
      {"5 mod overflow", constexprint_modulo, S(5), OVF(), EOVF},
  };
  for (const BinaryCase& c : cases) expect_result(c.op(c.a, c.b), c.expected, c.what);
}

// The negative side ends at -2^63, so unsigned 2^63 can be negated and 2^63 + 1 cannot. In the
// other direction -(-5) stays signed, and only -(-2^63) has to change to the unsigned form.
TEST(ConstInt, NegationAtTheRangeEnds) {
  struct Case {
    const char* what;
    Tconstexprint a;
    Expect expected;
  };
  const Case cases[] = {
      {"-(unsigned 2^63)", U(p63), ES(i64_min)},
      {"-(unsigned 2^63+1)", U(p63 + 1), EOVF},
      {"-(2^64-1)", U(u64_max), EOVF},
      {"-(2^63-1)", S(i64_max), ES(-i64_max)},
      {"-(-2^63)", S(i64_min), EU(p63)},
      {"-(-5)", S(-5), ES(5)},
      {"-(unsigned 5)", U(5), ES(-5)},
      {"-0", S(0), ES(0)},
  };
  for (const Case& c : cases) expect_result(constexprint_negate(c.a), c.expected, c.what);
}

// Every operation against exact 128-bit arithmetic over values at and near
// the ends of the ranges, in both forms: the overflow flag is set exactly
// when the mathematical result lies outside -2^63 .. 2^64 - 1.
namespace {

using i128 = __int128;
using u128 = unsigned __int128;

// The cast comes before the minus: negated in 64 unsigned bits, 2^63 would wrap round to itself
// and the lower bound would be positive.
const i128 range_low = -static_cast<i128>(p63);
const i128 range_high = static_cast<i128>(u64_max);

// Drops the form and keeps the number; signed 5 and unsigned 5 become equal here. The overflow
// flag is not read, so callers pass only values without it.
i128 exact(const Tconstexprint& v) {
  return v.is_signed ? static_cast<i128>(v.svalue) : static_cast<i128>(v.uvalue);
}

// Gives 15 signed and 12 unsigned values, so the test below runs through 27 * 27 = 729 ordered
// pairs. Several numbers appear in both forms on purpose, to cover mixed operands.
std::vector<Tconstexprint> boundary_values() {
  std::vector<Tconstexprint> values;
  // The items of a braced list in a range-for must all have one type, hence the explicit
  // std::int64_t on the small literals.
  for (std::int64_t v : {std::int64_t{0}, std::int64_t{1}, std::int64_t{-1}, std::int64_t{2}, std::int64_t{-2},
                         std::int64_t{3}, std::int64_t{-3}, i64_max, i64_min, i64_min + 1, i64_max - 1,
                         static_cast<std::int64_t>(p62), -static_cast<std::int64_t>(p62),
                         static_cast<std::int64_t>(p32), -static_cast<std::int64_t>(p32)})
    values.push_back(S(v));
  for (std::uint64_t v : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2}, p63 - 1, p63, p63 + 1, u64_max,
                          u64_max - 1, p32, p32 - 1, p32 + 1, p62})
    values.push_back(U(v));
  return values;
}

// std::to_string has no overload for 128-bit integers, so the digits are taken from the low end
// and put in front: 12 gives "2", then "12".
std::string text_of(i128 v) {
  bool negative = v < 0;
  // Subtracting from zero in unsigned arithmetic yields the magnitude even for the lowest i128,
  // whose signed negation would overflow.
  u128 m = negative ? static_cast<u128>(0) - static_cast<u128>(v) : static_cast<u128>(v);
  std::string s;
  // The body runs at least once, so zero becomes "0" and not an empty string.
  do {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  } while (m != 0);
  return negative ? "-" + s : s;
}

// Compares only the number and the flag, not the form, which the tables of cases check. When
// representable is false, value is not looked at.
void check_against_exact(const Tconstexprint& r, bool representable, i128 value, const std::string& what) {
  if (!representable) {
    EXPECT_TRUE(r.overflow) << what << ": expected overflow, got " << describe(r);
    return;
  }
  EXPECT_FALSE(r.overflow) << what << ": expected " << text_of(value);
  // With the flag wrongly set the value means nothing, so a second failure message is avoided.
  if (!r.overflow) {
    EXPECT_TRUE(exact(r) == value) << what << ": got " << describe(r) << ", expected " << text_of(value);
  }
}

}  // namespace

// Pairs run in both orders, which matters for subtraction, division and the comparisons.
TEST(ConstInt, AgreesWithExactArithmetic) {
  const std::vector<Tconstexprint> values = boundary_values();
  for (const Tconstexprint& a : values) {
    for (const Tconstexprint& b : values) {
      const std::string pair = describe(a) + " and " + describe(b);
      const i128 x = exact(a);
      const i128 y = exact(b);

      // Operands lie within -2^63 .. 2^64 - 1, so sums and differences stay far inside 128 bits
      // and are exact.
      i128 sum = x + y;
      check_against_exact(constexprint_add(a, b), sum >= range_low && sum <= range_high, sum, "add " + pair);
      i128 difference = x - y;
      check_against_exact(constexprint_subtract(a, b), difference >= range_low && difference <= range_high,
                          difference, "subtract " + pair);

      // The product of two magnitudes below 2^64 fits 128 unsigned bits.
      u128 mx = x < 0 ? static_cast<u128>(-x) : static_cast<u128>(x);
      u128 my = y < 0 ? static_cast<u128>(-y) : static_cast<u128>(y);
      // Magnitudes are multiplied unsigned because (2^64-1) squared is just below 2^128, beyond
      // what a signed i128 can hold.
      u128 magnitude = mx * my;
      // Also true for zero times a negative number; the magnitude is then 0, which fits, and the
      // product is 0.
      bool negative = (x < 0) != (y < 0);
      // The limit depends on the sign: -2^62 * 2 has magnitude 2^63 and fits, whereas 2^63 + 1
      // fits only as a positive product.
      bool fits = negative ? magnitude <= static_cast<u128>(p63) : magnitude <= static_cast<u128>(u64_max);
      // The magnitude is converted to i128 only once it is known to fit. The 0 is a filler that
      // check_against_exact ignores.
      i128 product = fits ? (negative ? -static_cast<i128>(magnitude) : static_cast<i128>(magnitude)) : 0;
      check_against_exact(constexprint_multiply(a, b), fits, product, "multiply " + pair);

      // Division by zero is undefined in C++, so the exact calculation must be skipped; the
      // constant operations have to answer with overflow instead.
      if (y == 0) {
        EXPECT_TRUE(constexprint_divide(a, b).overflow) << "divide " << pair;
        EXPECT_TRUE(constexprint_modulo(a, b).overflow) << "modulo " << pair;
      } else {
        // A quotient can leave the range when the divisor is -1: (2^64-1) div -1 lies below -2^63,
        // while -2^63 div -1 is 2^63 and fits as unsigned.
        i128 quotient = x / y;  // truncates towards zero
        check_against_exact(constexprint_divide(a, b), quotient >= range_low && quotient <= range_high, quotient,
                            "divide " + pair);
        i128 remainder = x % y;  // sign of the dividend
        // Always representable, because the remainder has the dividend's sign and is never larger
        // in magnitude than the dividend.
        check_against_exact(constexprint_modulo(a, b), true, remainder, "modulo " + pair);
      }

      EXPECT_EQ(constexprint_equal(a, b), x == y) << "equal " << pair;
      EXPECT_EQ(constexprint_less(a, b), x < y) << "less " << pair;
      EXPECT_EQ(constexprint_less_equal(a, b), x <= y) << "less_equal " << pair;
      EXPECT_EQ(constexprint_greater(a, b), x > y) << "greater " << pair;
      EXPECT_EQ(constexprint_greater_equal(a, b), x >= y) << "greater_equal " << pair;
    }
    // Depends on one operand only, so it is checked once per outer value.
    i128 negation = -exact(a);
    check_against_exact(constexprint_negate(a), negation >= range_low && negation <= range_high, negation,
                        "negate " + describe(a));
  }
}

// Signed -1 and unsigned 2^64 - 1 have identical bits, so a comparison of raw payloads in either
// signedness would get some of these wrong.
TEST(ConstInt, ComparisonsReadTheMathematicalValue) {
  EXPECT_TRUE(constexprint_less(S(-1), U(u64_max)));
  EXPECT_FALSE(constexprint_less(U(u64_max), S(-1)));
  EXPECT_TRUE(constexprint_equal(S(5), U(5)));
  EXPECT_FALSE(constexprint_equal(S(-1), U(u64_max)));  // same payload, different values
  EXPECT_TRUE(constexprint_greater(U(p63), S(i64_max)));
  EXPECT_TRUE(constexprint_less_equal(S(i64_min), S(i64_min)));
}

// These work on the 64 bits and never report overflow here. In the cases one signed operand makes
// the result signed: 2^63 or 1 sets the top and bottom bits, which read as -2^63 + 1. Shifting
// 2^64 - 1 left by 4 drops four high bits and leaves 2^64 - 16, and -1 shifted right by 60 keeps
// four ones, which is 15.
TEST(ConstInt, BitwiseOperationsAndShifts) {
  struct Case {
    const char* what;
    Tconstexprint result;
    Expect expected;
  };
  const Case cases[] = {
      {"-1 and unsigned 255", constexprint_and(S(-1), U(255)), ES(255)},
      {"unsigned and unsigned", constexprint_and(U(0xF0), U(0x3C)), EU(0x30)},
      {"unsigned 2^63 or signed 1", constexprint_or(U(p63), S(1)), ES(i64_min + 1)},
      {"xor", constexprint_xor(U(0xFF), U(0x0F)), EU(0xF0)},
      {"and of an overflowed operand", constexprint_and(OVF(), S(1)), ES(1)},
      {"signed 1 shl 63", constexprint_shift_left(S(1), 63), ES(i64_min)},
      {"unsigned 1 shl 63", constexprint_shift_left(U(1), 63), EU(p63)},
      {"unsigned shl drops high bits", constexprint_shift_left(U(u64_max), 4), EU(u64_max - 15)},
      {"-1 shr 60 fills with zeros", constexprint_shift_right(S(-1), 60), ES(15)},
      {"-2^63 shr 63", constexprint_shift_right(S(i64_min), 63), ES(1)},
      {"shift by 0", constexprint_shift_right(S(-7), 0), ES(-7)},
      {"shift clears overflow", constexprint_shift_left(OVF(), 1), EU(2)},
  };
  for (const Case& c : cases) expect_result(c.result, c.expected, c.what);
}

// The conversions out report unusable values through the hook.
namespace {

// A type of its own, so that catching it proves the hook ran and not some other throw.
struct HookCalled {
  std::int32_t code;
};
// Throwing leaves the conversion at the point of the report, with the code carried along.
void throwing_hook(std::int32_t code) { throw HookCalled{code}; }

// Global because the hook is a plain function pointer and cannot capture; the test clears it
// before use.
std::int32_t last_returning_hook_code = 0;
void returning_hook(std::int32_t code) { last_returning_hook_code = code; }

// The hook is a global pointer, so each test starts with the throwing one and TearDown puts back
// the start-up state, even after a test has installed its own hook or nil.
class ConstIntConversions : public ::testing::Test {
 protected:
  void SetUp() override { low_level_internal_error_procedure = &throwing_hook; }
  void TearDown() override { reset_constint_state(); }
};

}  // namespace

TEST_F(ConstIntConversions, UnusableValuesGoToTheHook) {
  struct Case {
    const char* what;
    // Lambdas without captures convert to this plain function pointer; the converted value is
    // discarded because only the report counts.
    void (*convert)();
    std::int32_t code;
  };
  const Case cases[] = {
      {"qword of overflow", [] { constexprint_to_qword(OVF()); }, 200706091},
      {"qword of -1", [] { constexprint_to_qword(S(-1)); }, 200706092},
      {"int64 of overflow", [] { constexprint_to_int64(OVF()); }, 200706093},
      {"int64 of unsigned 2^63", [] { constexprint_to_int64(U(p63)); }, 200706094},
      {"double of overflow", [] { constexprint_to_double(OVF()); }, 200706095},
      {"real division of overflow", [] { constexprint_divide_real(OVF(), S(1)); }, 200706096},
      {"real division by overflow", [] { constexprint_divide_real(S(1), OVF()); }, 200706096},
  };
  for (const Case& c : cases) {
    // Stays 0 if the conversion never calls the hook, so a missing report shows as a mismatch with
    // the expected code.
    std::int32_t code = 0;
    try {
      c.convert();
    } catch (const HookCalled& e) {
      code = e.code;
    }
    EXPECT_EQ(code, c.code) << c.what;
  }
}

TEST_F(ConstIntConversions, UsableValuesConvert) {
  EXPECT_EQ(constexprint_to_qword(S(5)), 5u);
  EXPECT_EQ(constexprint_to_qword(U(u64_max)), u64_max);
  EXPECT_EQ(constexprint_to_int64(U(p63 - 1)), i64_max);
  EXPECT_EQ(constexprint_to_int64(S(i64_min)), i64_min);
  // 2^64 - 1 has 64 significant bits and a double holds 53, so the value rounds up to exactly
  // 2^64.
  EXPECT_EQ(constexprint_to_double(U(u64_max)), 18446744073709551616.0);
  EXPECT_EQ(constexprint_to_double(S(i64_min)), -9223372036854775808.0);
  EXPECT_EQ(constexprint_to_double(S(-3)), -3.0);

  EXPECT_EQ(constexprint_to_text(S(i64_min)).view(), "-9223372036854775808");
  EXPECT_EQ(constexprint_to_text(U(u64_max)).view(), "18446744073709551615");
  EXPECT_EQ(constexprint_to_text(S(0)).view(), "0");
  Tconstexprint flagged = S(-5);
  flagged.overflow = true;
  EXPECT_EQ(constexprint_to_text(flagged).view(), "-5");  // the flag is not looked at

  EXPECT_EQ(constexprint_divide_real(S(7), S(2)), 3.5);
  EXPECT_EQ(constexprint_divide_real(U(u64_max), S(-1)), -18446744073709551616.0);
  // Real division by zero does not go to the hook: it follows floating-point rules and gives an
  // infinity with the dividend's sign, or NaN for 0 / 0.
  EXPECT_EQ(constexprint_divide_real(S(1), S(0)), std::numeric_limits<double>::infinity());
  EXPECT_EQ(constexprint_divide_real(S(-1), U(0)), -std::numeric_limits<double>::infinity());
  // NaN is unequal even to itself, so EXPECT_EQ could not be used.
  EXPECT_TRUE(std::isnan(constexprint_divide_real(S(0), S(0))));
}

// A caller must never receive a value from a failed conversion. If the hook returns after noting
// the code, or no hook is set at all, the conversion ends with an Exception instead.
TEST_F(ConstIntConversions, AHookThatReturnsDoesNotResumeTheConversion) {
  low_level_internal_error_procedure = &returning_hook;
  last_returning_hook_code = 0;
  EXPECT_THROW(constexprint_to_int64(U(p63)), Exception);
  EXPECT_EQ(last_returning_hook_code, 200706094);
  low_level_internal_error_procedure = nullptr;
  EXPECT_THROW(constexprint_to_qword(S(-1)), Exception);
}

TEST_F(ConstIntConversions, TheStartUpHookReportsTheCode) {
  // Needed because SetUp has installed the throwing hook; the reset brings back the default one,
  // which the next line confirms.
  reset_constint_state();
  EXPECT_EQ(low_level_internal_error_procedure, &default_low_level_internal_error);
  // Capturing starts before the conversion, since the default hook prints its line before the
  // Exception arrives here.
  testing::internal::CaptureStdout();
  std::string message;
  // The message stays empty if nothing is thrown, so the last comparison also proves that the
  // exception came.
  try {
    constexprint_to_qword(OVF());
  } catch (const Exception& e) {
    message = e.message();
  }
  std::string printed = testing::internal::GetCapturedStdout();
  // The printed line ends with a newline and the exception's message does not.
  EXPECT_EQ(printed, "Internal error 200706091\n");
  EXPECT_EQ(message, "Internal error 200706091");
}
