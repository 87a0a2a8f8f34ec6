// Tests of the utility routines (alignment, bits, case, text helpers, number
// texts, the text compressor) and of the field splitter and memory meter.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/buildcfg.h"
#include "driver/classes/cclasses.h"
#include "driver/constint.h"
#include "driver/enumset.h"
#include "driver/pasbase.h"
#include "driver/utilroutines.h"

using namespace qxc;

namespace {

// Runs the utility routines over tables of inputs and expected results, mostly one group of
// related routines per test. The fixture resets the routines' shared state before each of its
// tests, since some of them replace the global error procedures. The field splitter and memory
// meter tests are plain tests without that reset. The meter reports on standard output, so its
// tests capture the output around the call or the destruction that prints.
class UtilRoutines : public ::testing::Test {
 protected:
  void SetUp() override { reset_utilroutines_state(); }
};

// The flag and its matching payload field are set together, because the flag decides how the
// payload is read.
Tconstexprint signed_value(std::int64_t v) {
  Tconstexprint r;
  r.is_signed = true;
  r.svalue = v;
  return r;
}

Tconstexprint unsigned_value(std::uint64_t v) {
  Tconstexprint r;
  r.is_signed = false;
  r.uvalue = v;
  return r;
}

// ---------------------------------------------------------------------------
// Integers and alignment

TEST_F(UtilRoutines, AlignUpRoundsAwayFromZeroToTheMultiple) {
  struct Case { std::int64_t value, alignment, expected; };
  // Negative values move down, so -5 to 4 gives -8 and not -4. An alignment of 1, 0 or below
  // leaves the value as it is. Alignments need not be powers of two (7 to 3 gives 9), so masking
  // low bits would not do.
  const Case cases[] = {
      {-5, 4, -8}, {-4, 4, -4}, {-1, 4, -4}, {5, 4, 8}, {8, 4, 8}, {0, 4, 0},
      {5, 1, 5},   {5, 0, 5},   {-5, -4, -5}, {7, 3, 9}, {-7, 3, -9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(align_up_int32(static_cast<std::int32_t>(c.value), static_cast<std::int32_t>(c.alignment)), c.expected)
        << c.value << " to " << c.alignment;
    EXPECT_EQ(align_up_int64(c.value, c.alignment), c.expected) << c.value << " to " << c.alignment;
  }
  // Values near the ends of the range do not overflow on the way.
  EXPECT_EQ(align_up_int32(2147483640, 8), 2147483640);
  // The lowest value is itself a multiple of 16 and must come back unchanged; stepping away from
  // zero before dividing would leave the range.
  EXPECT_EQ(align_up_int64(std::numeric_limits<std::int64_t>::min(), 16), std::numeric_limits<std::int64_t>::min());
  // One below -2^62 rounds away to -2 * 2^62 = -2^63, which is the lowest value that still fits.
  EXPECT_EQ(align_up_int64(-(std::int64_t{1} << 62) - 1, std::int64_t{1} << 62), std::numeric_limits<std::int64_t>::min());

  EXPECT_EQ(align_up_qword(5, 4), 8u);
  EXPECT_EQ(align_up_qword(5, 1), 5u);
  EXPECT_EQ(align_up_qword(0xFFFFFFFFFFFFFFF0u, 16), 0xFFFFFFFFFFFFFFF0u);
}

TEST_F(UtilRoutines, LargestDividingAlignment) {
  // The results follow from halving the first argument until it divides the second: 16 and 8 do
  // not divide 20, 4 does. Zero is divided by everything, so 8 stays 8.
  EXPECT_EQ(largest_dividing_alignment(16, 20), 4);
  EXPECT_EQ(largest_dividing_alignment(8, 0), 8);
  EXPECT_EQ(largest_dividing_alignment(16, 7), 1);
  EXPECT_EQ(largest_dividing_alignment(16, -24), 8);
  EXPECT_EQ(largest_dividing_alignment(6, 4), 1);  // 6 does not divide 4, 3 neither
  // Halving keeps the sign: the second argument is odd, so -8 passes -4 and -2 and ends at -1.
  EXPECT_EQ(largest_dividing_alignment(-8, std::numeric_limits<std::int32_t>::min() + 1), -1);
  EXPECT_THROW(largest_dividing_alignment(0, 4), EDivByZero);
}

TEST_F(UtilRoutines, SizeClassesAndBounds) {
  struct Case { std::int64_t size; std::int32_t cls; };
  // The class is the size rounded up to a power of two and held between 1 and 32: 9 gives 16, 1000
  // gives 32, and zero or negative sizes give 1.
  const Case classes[] = {{-3, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {4, 4}, {5, 8},
                          {8, 8},  {9, 16}, {16, 16}, {17, 32}, {1000, 32}};
  for (const Case& c : classes) EXPECT_EQ(size_alignment_class(c.size), c.cls) << c.size;

  // Indexed by the number of bits; entry 0 is a filler that the loop skips. The values do not rise
  // steadily: 3 bits give 2 but 4 bits give 1, and 15 give 4 but 16 give 2, so plain rounding up
  // would not reproduce them.
  const int expected_load[33] = {0, 1, 1, 2, 1, 2, 2, 2, 1, 2, 2, 4, 2, 4, 4, 4, 2,
                                 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
  for (int bits = 1; bits <= 32; ++bits) EXPECT_EQ(lookup_size_class_table(bits), expected_load[bits]) << bits;
  // Outside 1 to 32 the answer depends on the width of the build, not on the argument: 0, 33, 64
  // and -1 all give the same value.
  const std::int32_t other = build_is_64bit ? 8 : 4;
  EXPECT_EQ(lookup_size_class_table(0), other);
  EXPECT_EQ(lookup_size_class_table(33), other);
  EXPECT_EQ(lookup_size_class_table(64), other);
  EXPECT_EQ(lookup_size_class_table(-1), other);

  // The arguments are the wanted alignment, the minimum and the maximum: 1 is raised to 4, 32 is
  // lowered to 16, and 8 lies between and stays.
  EXPECT_EQ(bound_alignment(1, 4, 16), 4);
  EXPECT_EQ(bound_alignment(32, 4, 16), 16);
  EXPECT_EQ(bound_alignment(8, 4, 16), 8);
  EXPECT_EQ(bound_alignment(1, 0, 16), 1);    // no minimum
  EXPECT_EQ(bound_alignment(32, 4, 0), 32);   // no maximum
  // A negative bound counts as absent, just as zero does.
  EXPECT_EQ(bound_alignment(32, -1, -1), 32);
}

TEST_F(UtilRoutines, OffsetBetterAligned) {
  struct Case { std::uint32_t new_offset, old_offset, limit; bool expected; };
  // The remainders modulo 2, 4, 8 and so on up to the limit are compared, and the first difference
  // decides in favour of the smaller one. A tie throughout is false. The rows with 0x80000000 take
  // the modulus to the top bit, where one more doubling no longer fits 32 bits.
  const Case cases[] = {
      {8, 4, 8, true},     // equal mod 2 and 4, 0 < 4 mod 8
      {4, 8, 8, false},
      {4, 8, 4, false},    // differences above the limit are not looked at
      {2, 3, 8, true},     // decided at m = 2
      {3, 2, 8, false},
      {16, 16, 16, false},
      {0, 1, 1, false},    // nothing to look at below 2
      {0, 0x80000000u, 0xFFFFFFFFu, false},
      {0, 0x80000000u + 0u, 0x80000000u, false},
      {0x80000000u, 0x40000000u, 0xFFFFFFFFu, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(offset_better_aligned(c.new_offset, c.old_offset, c.limit), c.expected)
        << c.new_offset << " vs " << c.old_offset << " up to " << c.limit;
}

TEST_F(UtilRoutines, PowersOfTwo) {
  struct Case { std::int64_t value; bool is_power; std::int32_t exponent; };
  // The lowest 64-bit value has a single bit set but is negative, so a bare one-bit test would
  // wrongly accept it. Zero is refused too.
  const Case cases[] = {{1, true, 0}, {2, true, 1}, {6, false, 0}, {1024, true, 10},
                        {0, false, 0}, {-8, false, 0}, {std::int64_t{1} << 62, true, 62},
                        {std::numeric_limits<std::int64_t>::min(), false, 0},
                        {std::numeric_limits<std::int64_t>::max(), false, 0}};
  for (const Case& c : cases) {
    // No case expects -99, so a call that forgets to store the exponent is noticed.
    std::int32_t e = -99;
    EXPECT_EQ(log2_if_power_of_two(c.value, e), c.is_power) << c.value;
    // The exponent is compared on success alone; what a refused value leaves in e is not laid down
    // here.
    if (c.is_power) {
      EXPECT_EQ(e, c.exponent) << c.value;
    }
  }

  struct RoundCase { std::int64_t value, result; std::int32_t exponent; };
  // 6 goes up to 8 = 2^3. Zero, negative values and 2^62 itself give 0 with exponent -1, so here a
  // refusal does have a fixed result and both outputs are compared every time.
  const RoundCase rounds[] = {
      {6, 8, 3}, {0, 0, -1}, {1, 1, 0}, {2, 2, 1}, {3, 4, 2}, {-5, 0, -1},
      {(std::int64_t{1} << 62) - 1, std::int64_t{1} << 62, 62},
      {std::int64_t{1} << 62, 0, -1},  // beyond the domain
  };
  for (const RoundCase& c : rounds) {
    std::int32_t e = -99;
    EXPECT_EQ(round_up_to_power_of_two(c.value, e), c.result) << c.value;
    EXPECT_EQ(e, c.exponent) << c.value;
  }
  EXPECT_EQ(odd_at_least(8), 9);
  EXPECT_EQ(odd_at_least(9), 9);
  EXPECT_EQ(odd_at_least(0), 1);
}

TEST_F(UtilRoutines, BitMirroring) {
  struct ByteCase { std::uint8_t in, out; };
  // 0xB4 is 10110100 in binary and reads 00101101 backwards, which is 0x2D.
  const ByteCase bytes[] = {{1, 128}, {128, 1}, {0x0F, 0xF0}, {0xB4, 0x2D}, {0x00, 0x00}, {0xFF, 0xFF}, {0x12, 0x48}};
  for (const ByteCase& c : bytes) EXPECT_EQ(mirror_byte_bits(c.in), c.out) << int(c.in);
  EXPECT_EQ(mirror_word_bits(1), 32768);
  // Each byte is mirrored and the bytes change places: 0x34 becomes 0x2C and moves to the front,
  // 0x12 becomes 0x48 and moves to the back.
  EXPECT_EQ(mirror_word_bits(0x1234), 0x2C48);
  EXPECT_EQ(mirror_dword_bits(1), 0x80000000u);
  EXPECT_EQ(mirror_dword_bits(0x12345678u), 0x1E6A2C48u);
  // Mirroring twice gives the value back.
  for (std::uint32_t v : {0xDEADBEEFu, 0x00000003u, 0xF0F0F0F0u}) EXPECT_EQ(mirror_dword_bits(mirror_dword_bits(v)), v);
}

TEST_F(UtilRoutines, NextDoubleToward) {
  const double max = std::numeric_limits<double>::max();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();

  EXPECT_TRUE(std::isnan(next_double_toward(nan, 1.0)));
  EXPECT_TRUE(std::isnan(next_double_toward(1.0, nan)));
  EXPECT_EQ(next_double_toward(1.5, 1.5), 1.5);
  // Equal arguments give x itself, also for zeros of different sign.
  EXPECT_TRUE(std::signbit(next_double_toward(-0.0, 0.0)));
  // From zero the next value is the smallest denormal. Its sign comes from the direction and not
  // from the zero, so -0.0 toward 1.0 is also positive.
  EXPECT_EQ(next_double_toward(0.0, 1.0), tiny);
  EXPECT_EQ(next_double_toward(0.0, -1.0), -tiny);
  EXPECT_EQ(next_double_toward(-0.0, 1.0), tiny);
  EXPECT_EQ(next_double_toward(tiny, -1.0), 0.0);
  // Stepping up from the smallest negative value lands on negative zero. Since -0.0 equals 0.0 in
  // a comparison, the sign bit has to be asked for.
  EXPECT_TRUE(std::signbit(next_double_toward(-tiny, 1.0)));
  EXPECT_EQ(next_double_toward(max, inf), inf);
  EXPECT_EQ(next_double_toward(-max, -inf), -inf);
  // Infinity steps back to the largest finite value, the reverse of the overflow two lines above.
  EXPECT_EQ(next_double_toward(inf, 0.0), max);
  EXPECT_EQ(next_double_toward(-inf, 0.0), -max);
  EXPECT_EQ(next_double_toward(1.0, 2.0), 1.0 + std::numeric_limits<double>::epsilon());
  // Below 1.0 doubles lie half as far apart as above it, hence half of epsilon here and a whole
  // one in the line before.
  EXPECT_EQ(next_double_toward(1.0, 0.0), 1.0 - std::numeric_limits<double>::epsilon() / 2);

  // Away from the special cases it agrees with the C library.
  const double xs[] = {1.0, -1.0, 3.25e-300, -7.5e307, std::numeric_limits<double>::min(), 123456.789};
  // The smallest normal value stepped toward zero enters the denormals, so that crossing is
  // compared as well. The pair of -1.0 with itself is left out; equal arguments were handled
  // above.
  for (double x : xs)
    for (double y : {-inf, -1.0, 0.0, 2.0, inf})
      if (x != y) {
        EXPECT_EQ(next_double_toward(x, y), std::nextafter(x, y)) << x << " toward " << y;
      }
}

TEST_F(UtilRoutines, ConstexprintHelpers) {
  // -1 and 2^64 - 1 have the same 64 bits, so the sign flag is what tells them apart. The checks
  // read is_signed of the result to see which operand came back.
  const Tconstexprint minus_one = signed_value(-1);
  const Tconstexprint big = unsigned_value(0xFFFFFFFFFFFFFFFFu);
  // The two fives are the same number with different flags, so the flag of the result shows which
  // operand wins a tie.
  const Tconstexprint five_s = signed_value(5);
  const Tconstexprint five_u = unsigned_value(5);

  // A negative value is below every non-negative one, however large.
  EXPECT_TRUE(constexprint_min(minus_one, big).is_signed);
  EXPECT_TRUE(constexprint_min(big, minus_one).is_signed);
  EXPECT_FALSE(constexprint_max(minus_one, big).is_signed);
  EXPECT_EQ(constexprint_max(minus_one, big).uvalue, 0xFFFFFFFFFFFFFFFFu);
  // Large unsigned payloads compare as unsigned.
  EXPECT_EQ(constexprint_min(unsigned_value(std::uint64_t{1} << 63), signed_value(7)).svalue, 7);
  EXPECT_EQ(constexprint_min(signed_value(-9), signed_value(-3)).svalue, -9);
  EXPECT_EQ(constexprint_max(signed_value(-9), signed_value(-3)).svalue, -3);
  // Equal values: the first operand.
  EXPECT_TRUE(constexprint_min(five_s, five_u).is_signed);
  EXPECT_FALSE(constexprint_min(five_u, five_s).is_signed);
  EXPECT_TRUE(constexprint_max(five_s, five_u).is_signed);
  EXPECT_FALSE(constexprint_max(five_u, five_s).is_signed);

  struct Case { Tconstexprint v; bool power; bool magnitude; std::int32_t exponent; };
  // For -8 the value is no power of two but its magnitude 8 = 2^3 is. The lowest signed value
  // fails both questions, although its magnitude would be 2^63, which does not fit a signed 64-bit
  // integer; the unsigned 2^63 in the first row passes with exponent 63.
  const Case cases[] = {
      {unsigned_value(std::uint64_t{1} << 63), true, true, 63},
      {signed_value(-8), false, true, 3},
      {signed_value(8), true, true, 3},
      {unsigned_value(1), true, true, 0},
      {signed_value(0), false, false, 0},
      {signed_value(-1), false, true, 0},
      {signed_value(-6), false, false, 0},
      {signed_value(std::numeric_limits<std::int64_t>::min()), false, false, 0},
      {unsigned_value(12), false, false, 0},
  };
  for (const Case& c : cases) {
    std::int32_t e = -99;
    EXPECT_EQ(constexprint_log2_if_power_of_two(c.v, e), c.power) << c.v.svalue;
    if (c.power) {
      EXPECT_EQ(e, c.exponent);
    }
    // Set back so that the exponent of the first call cannot pass for the second one's.
    e = -99;
    EXPECT_EQ(constexprint_log2_of_magnitude(c.v, e), c.magnitude) << c.v.svalue;
    if (c.magnitude) {
      EXPECT_EQ(e, c.exponent);
    }
  }
}

// ---------------------------------------------------------------------------
// Characters and case

TEST_F(UtilRoutines, CaseTablesAreAsciiOnly) {
  for (int i = 0; i < 256; ++i) {
    // The range checks below use the int i and not c, because a plain char may be signed and would
    // then be negative from 128 on.
    const char c = static_cast<char>(i);
    const char up = i >= 'a' && i <= 'z' ? static_cast<char>(i - 32) : c;
    const char low = i >= 'A' && i <= 'Z' ? static_cast<char>(i + 32) : c;
    EXPECT_EQ(upcase_char(c), up) << i;
    EXPECT_EQ(lowercase_char(c), low) << i;
  }
  EXPECT_EQ(upcase_shortstring("Hello, w\xE4rld_1").view(), "HELLO, W\xE4RLD_1");
  EXPECT_EQ(lowercase_shortstring("Hello, W\xC4RLD").view(), "hello, w\xC4rld");
  // 300 characters are more than a short string holds, so this also shows that the long variant
  // does not cut.
  EXPECT_EQ(upcase_ansistring(std::string(300, 'q')), std::string(300, 'Q'));
  EXPECT_EQ(lowercase_ansistring("MiXeD"), "mixed");
  shortstring s("abc");
  shortstring& r = upcase_shortstring_in_place(s);
  // The same address proves that the routine hands back its own argument and not a changed copy.
  EXPECT_EQ(&r, &s);
  EXPECT_EQ(s.view(), "ABC");
}

TEST_F(UtilRoutines, LowercaseOemChar) {
  struct Case { int in, out; };
  // Letters outside ASCII have pairs at irregular distances: 128 goes to 135 but 144 to 130. Bytes
  // without a lower-case partner, such as 200, stay as they are.
  const Case cases[] = {{'A', 'a'}, {'Z', 'z'}, {'a', 'a'}, {'@', '@'}, {128, 135}, {142, 132}, {143, 134},
                        {144, 130}, {153, 148}, {154, 129}, {165, 164}, {226, 231}, {228, 229}, {232, 227},
                        {129, 129}, {200, 200}, {255, 255}};
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<unsigned char>(lowercase_oem_char(static_cast<char>(c.in))), c.out) << c.in;
}

// ---------------------------------------------------------------------------
// Short strings and text

TEST_F(UtilRoutines, Trimming) {
  struct Case { const char* in; const char* both; const char* leading; };
  // Trimming the front stops at the last character even if that is blank: three blanks leave one,
  // and a blank with a tab leaves the tab. Trimming both ends leaves nothing in these cases.
  const Case cases[] = {
      {"   ", "", " "},
      {"", "", ""},
      {"  a b \t", "a b", "a b \t"},
      {"\t\tx", "x", "x"},
      {"x", "x", "x"},
      {" \t", "", "\t"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trim_blanks_short(c.in).view(), c.both) << '[' << c.in << ']';
    EXPECT_EQ(trim_leading_blanks_short(c.in).view(), c.leading) << '[' << c.in << ']';
  }
  EXPECT_EQ(blank_shortstring(0).view(), "");
  EXPECT_EQ(blank_shortstring(3).view(), "   ");
  EXPECT_EQ(blank_shortstring(255).length(), 255);
  EXPECT_EQ(pad_right_short("ab", 5).view(), "ab   ");
  // Padding does not cut: a text already longer than the width comes back whole.
  EXPECT_EQ(pad_right_short("abcdef", 3).view(), "abcdef");
  // The width of 300 is limited by the 255 characters a short string can hold.
  EXPECT_EQ(pad_right_short("ab", 300).length(), 255);
}

TEST_F(UtilRoutines, TakeNextItem) {
  struct Step { const char* item; const char* rest; };
  struct Case { const char* text; char separator; std::vector<Step> steps; };
  // A plain item takes its separator with it, so "one two" leaves "two". A quoted item ends at its
  // closing quote and leaves the separator, so the next call returns an empty item before "c" is
  // reached. Leading blanks are skipped, trailing ones kept, as in "x ". Empty text gives an empty
  // item, so an empty item alone does not mean the end; the rest must be looked at.
  const Case cases[] = {
      {"\"a b\",c", ',', {{"a b", ",c"}, {"", "c"}, {"c", ""}}},
      {"'it''s'", ',', {{"it's", ""}}},
      {"  x , y  ", ',', {{"x ", " y"}, {"y", ""}, {"", ""}}},
      {"one two", ' ', {{"one", "two"}, {"two", ""}}},
      // The closing quote ends the item; what follows stays.
      {"'a,b' rest", ' ', {{"a,b", " rest"}, {"rest", ""}}},
      // Only the opening kind of quote closes; the other is plain text.
      {"\"it's\" x", ' ', {{"it's", " x"}}},
      {"\"say \"\"hi\"\"\"", ',', {{"say \"hi\"", ""}}},
      // Without a closing quote the whole text is the item, quote included.
      {"'abc", ',', {{"'abc", ""}}},
      {"'ab''cd", ',', {{"'ab'cd", ""}}},
      {"", ',', {{"", ""}}},
  };
  for (const Case& c : cases) {
    shortstring s(c.text);
    for (const Step& st : c.steps) {
      // The call shortens s itself, so the steps of a case build on one another and their order
      // matters.
      EXPECT_EQ(take_next_item(s, c.separator).view(), st.item) << c.text;
      EXPECT_EQ(s.view(), st.rest) << c.text;
    }
  }
}

TEST_F(UtilRoutines, LastPositions) {
  // Positions count from 1, which leaves 0 free to mean "not found".
  EXPECT_EQ(last_char_position('a', "banana"), 6);
  EXPECT_EQ(last_char_position('n', "banana"), 5);
  EXPECT_EQ(last_char_position('x', "banana"), 0);
  EXPECT_EQ(last_char_position('x', ""), 0);

  struct Case { const char* sub; const char* s; int expected; };
  // The last start position counts even where matches overlap: "aa" in "aaa" is found at 2. An
  // empty search text gives 0, as if absent.
  const Case cases[] = {{"ab", "xxab", 3}, {"ab", "ab", 1}, {"abc", "ab", 0}, {"", "ab", 0},
                        {"ab", "abab", 3}, {"aa", "aaa", 2}, {"x", "abc", 0}, {"ab", "abxx", 1}};
  for (const Case& c : cases) EXPECT_EQ(last_substring_position(c.sub, c.s), c.expected) << c.sub << " in " << c.s;
}

TEST_F(UtilRoutines, Replacements) {
  struct Case { const char* text; const char* pattern; const char* replacement; const char* exact; const char* nocase; };
  // The search goes from left to right and resumes behind the match: in "aaa" the first two
  // letters become "X" and the single one left is no match, giving "Xa". An empty pattern changes
  // nothing. The $exe row tells the two kinds apart, since ignoring case replaces both spellings.
  const Case cases[] = {
      // Text brought in by a replacement is not searched again.
      {"$A$", "$A$", "x$A$", "x$A$", "x$A$"},
      {"aaa", "a", "aa", "aaaaaa", "aaaaaa"},
      {"aaa", "aa", "X", "Xa", "Xa"},
      {"$exe -o $EXE", "$EXE", "prog", "$exe -o prog", "prog -o prog"},
      {"abc", "", "x", "abc", "abc"},
      {"abc", "abcd", "x", "abc", "abc"},
      {"a.b.c", ".", "", "abc", "abc"},
      {"?x?", "?", "__q$$", "__q$$x__q$$", "__q$$x__q$$"},
  };
  for (const Case& c : cases) {
    std::string s(c.text);
    replace_all_in_ansistring(s, c.pattern, c.replacement);
    EXPECT_EQ(s, c.exact) << c.text;
    // Each variant changes its argument in place, so the text is set afresh before the next one.
    s = c.text;
    replace_all_ignoring_case(s, c.pattern, c.replacement);
    EXPECT_EQ(s, c.nocase) << c.text;
    shortstring ss(c.text);
    replace_all_short(ss, c.pattern, c.replacement);
    EXPECT_EQ(ss.view(), c.exact) << c.text;
    ss = c.text;
    replace_all_ignoring_case_short(ss, c.pattern, c.replacement);
    EXPECT_EQ(ss.view(), c.nocase) << c.text;
  }
  // Short results are cut at 255; long strings are not.
  shortstring ss(std::string(200, 'a'));
  replace_all_short(ss, "a", "bb");
  EXPECT_EQ(ss.view(), std::string(255, 'b'));
  std::string ls(200, 'a');
  replace_all_in_ansistring(ls, "a", "bb");
  EXPECT_EQ(ls, std::string(400, 'b'));
}

TEST_F(UtilRoutines, WildcardMatch) {
  struct Case { const char* pattern; const char* text; bool expected; };
  // The pattern has to cover the whole text, so "ab" fails on "abc" just as "abc" fails on "ab". A
  // '?' in the pattern needs a character to stand for and fails on empty text, whereas a lone '*'
  // accepts it.
  const Case cases[] = {
      {"*.pas", "unit.pas", true},
      {"*.pas", "unit.pp", false},
      {"a?c", "abc", true},
      {"abc", "ab", false},
      {"ab", "abc", false},
      {"a*c", "abc", true},
      {"a*", "abcdef", true},
      {"*", "anything", true},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"a", "", false},
      {"?", "", false},
      {".text.*", ".text.startup", true},
      {".text.*", ".data", false},
      {"abc", "abc", true},
      {"abc", "abd", false},
      // A '?' in the text matches any pattern character.
      {"abc", "a?c", true},
      {"a*c", "abd", false},
      {"a*b", "ab", true},  // a star inside the pattern may match nothing
      // Without backtracking a leading star always takes the first character.
      {"*abc", "abc", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(matches_wildcard_pattern(c.pattern, c.text), c.expected) << c.pattern << " on " << c.text;
}

TEST_F(UtilRoutines, Escapes) {
  const charset set = charset_of("\n\r\"\\$");
  // Line ends become a backslash with the letter n or r; the other members of the set keep their
  // character behind the backslash.
  EXPECT_EQ(backslash_escape_chars_in_set("a\"b\nc\rd\\e$f", set).view(), "a\\\"b\\nc\\rd\\\\e\\$f");
  // The newline is not in this set and therefore stays a raw line end, while the plain letter a is
  // escaped because it is.
  EXPECT_EQ(backslash_escape_chars_in_set("a\nb", charset_of("a")).view(), "\\a\nb");
  // The code is a backslash, a zero and the octal digits without padding: newline 10 gives 012,
  // '@' 64 gives 0100 and 255 gives 0377. The length of an escape thus varies with the character.
  EXPECT_EQ(octal_escape_chars_in_set("a\nb@\xFF", charset_of("\n@\xFF")).view(), "a\\012b\\0100\\0377");
  EXPECT_EQ(octal_escape_chars_in_set("a?", charset_of("?")).view(), "a\\077");
  // 200 escaped characters would need 400 places; the result is cut at 255.
  EXPECT_EQ(backslash_escape_chars_in_set(shortstring(std::string(200, '$')), set).length(), 255);
}

TEST_F(UtilRoutines, UnquoteAnsistring) {
  struct Case { const char* in; bool result; const char* out; };
  // Success needs an opening and a closing single quote; what follows the closing one is dropped.
  // In 'ab'' the last two quotes count as one doubled quote, so the text is unclosed. On failure
  // the text must come back untouched.
  const Case cases[] = {
      {"'abc'", true, "abc"},
      {"'it''s'", true, "it's"},
      {"'a' tail", true, "a"},
      {"''", true, ""},
      {"''''", true, "'"},
      {"'abc", false, "'abc"},
      {"'ab''", false, "'ab''"},
      {"abc", false, "abc"},
      {"", false, ""},
      {"\"abc\"", false, "\"abc\""},
  };
  for (const Case& c : cases) {
    std::string s(c.in);
    EXPECT_EQ(unquote_ansistring(s), c.result) << c.in;
    EXPECT_EQ(s, c.out) << c.in;
  }
  std::string long_text = "'" + std::string(400, 'z') + "'";
  EXPECT_TRUE(unquote_ansistring(long_text));
  EXPECT_EQ(long_text, std::string(400, 'z'));
}

// Reduces a result to -1, 0 or 1, for comparisons whose size is not fixed.
int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

TEST_F(UtilRoutines, ComparisonsAreUnsignedThenByLength) {
  struct Case { const char* a; const char* b; int sign; };
  // Bytes compare as unsigned: 0x80 is above 0x7F, though as signed chars it would be -128 against
  // 127. With a common beginning, the shorter text is the smaller.
  const Case cases[] = {{"abc", "abd", -1}, {"abc", "abc", 0}, {"ab", "abc", -1}, {"b", "abc", 1},
                        {"\x80", "\x7F", 1}, {"", "", 0}, {"", "a", -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(sign(compare_shortstrings(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
    // No sign() here: this routine has to return exactly -1, 0 or 1.
    EXPECT_EQ(compare_byte_ranges(c.a, c.b, static_cast<std::int32_t>(std::strlen(c.a)),
                                  static_cast<std::int32_t>(std::strlen(c.b))),
              c.sign)
        << c.a << " vs " << c.b;
  }
  shortstring a("Hello");
  shortstring b("HELLO");
  EXPECT_EQ(compare_shortstrings_ignoring_case(a, b), 0);
  EXPECT_EQ(a.view(), "HELLO");  // converted in place
  shortstring c("abc_");
  shortstring d("ABC[");
  // '_' (95) against '[' (91) after upper-casing: positive.
  EXPECT_GT(compare_shortstrings_ignoring_case(c, d), 0);
}

TEST_F(UtilRoutines, NaturalOrder) {
  struct Case { const char* a; const char* b; int sign; };
  // Runs of digits compare as numbers, so 10.10 is above 10.9 although '1' sorts before '9'. Where
  // one text ends first it is the smaller, as with 10.6 and 10.6.1.
  const Case cases[] = {
      {"10.5", "10.6", -1},
      {"10.10", "10.9", 1},
      {"10.6", "10.10", -1},
      {"10.6", "10.6.1", -1},
      {"10.6.1", "10.6", 1},
      {"10.8", "10.10", -1},
      // Equal versions compare as 1, not 0.
      {"10.6", "10.6", 1},
      {"7", "7", 1},
      {"", "", 0},
      {"abc", "abc", 0},
      {"", "1", -1},
      {"1", "", 1},
      {"2", "10", -1},
      {"11.0", "11", 1},
  };
  for (const Case& c : cases) {
    shortstring a(c.a);
    shortstring b(c.b);
    EXPECT_EQ(sign(compare_in_natural_order(a, b)), c.sign) << c.a << " vs " << c.b;
  }
  shortstring a("10.5");
  shortstring b("10.7");
  // The size of the result counts here too: 5 - 7 = -2.
  EXPECT_EQ(compare_in_natural_order(a, b), -2);  // the difference of the runs
  // Digit runs past the 32-bit range neither crash nor wrap around.
  shortstring big("99999999999999999999");
  shortstring small("5");
  // The first number has twenty digits; wrapped into 32 bits it could have come out below 5.
  EXPECT_GT(compare_in_natural_order(big, small), 0);
  // Texts at the length limit end as well.
  shortstring full(std::string(255, '1'));
  shortstring full2(std::string(255, '1'));
  // Equal texts of 255 digits give 0, unlike the equal short numbers in the table, which give 1.
  EXPECT_EQ(compare_in_natural_order(full, full2), 0);
}

// ---------------------------------------------------------------------------
// Number texts

TEST_F(UtilRoutines, ThousandDots) {
  struct Case { std::int32_t n; const char* text; };
  // Groups are counted from the right over the digits alone, so the sign earns no dot: -123 stays
  // "-123" and not "-.123". The lowest value has no positive counterpart in 32 bits, so it cannot
  // simply be negated first.
  const Case cases[] = {{0, "0"},         {999, "999"},           {1000, "1.000"},       {1234567, "1.234.567"},
                        {-123456, "-123.456"}, {-123, "-123"},     {-1000, "-1.000"},     {100000, "100.000"},
                        {std::numeric_limits<std::int32_t>::max(), "2.147.483.647"},
                        {std::numeric_limits<std::int32_t>::min(), "-2.147.483.648"}};
  for (const Case& c : cases) EXPECT_EQ(format_with_thousand_dots(c.n).view(), c.text) << c.n;
}

TEST_F(UtilRoutines, NumberTexts) {
  EXPECT_EQ(int32_to_text(-42).view(), "-42");
  EXPECT_EQ(int64_to_text(std::numeric_limits<std::int64_t>::min()).view(), "-9223372036854775808");
  EXPECT_EQ(qword_to_text(0xFFFFFFFFFFFFFFFFu).view(), "18446744073709551615");
  // Zero counts as non-negative and gets the plus sign.
  EXPECT_EQ(int64_to_text_with_plus(0).view(), "+0");
  EXPECT_EQ(int64_to_text_with_plus(5).view(), "+5");
  EXPECT_EQ(int64_to_text_with_plus(-5).view(), "-5");
  // A blank holds the place of the sign, so positive and negative texts have equal width. One
  // digit before the point and sixteen behind it make 17 significant digits, enough to restore any
  // double, which the loop at the end relies on.
  EXPECT_EQ(real_to_text(1.0).view(), " 1.0000000000000000E+000");
  EXPECT_EQ(real_to_text(-0.5).view(), "-5.0000000000000000E-001");
  EXPECT_EQ(real_to_text(0.0).view(), " 0.0000000000000000E+000");
  EXPECT_EQ(real_to_text(0.0625).view(), " 6.2500000000000000E-002");
  EXPECT_EQ(real_to_text(std::ldexp(1.0, 1000)).view(), " 1.0715086071862673E+301");
  // The text reads back as the same double.
  for (double x : {0.1, -3.14159, 6.02214076e23, 5e-324}) EXPECT_EQ(std::strtod(real_to_text(x).data(), nullptr), x);
}

TEST_F(UtilRoutines, IsIntegerTextNeverFailsOnBadInput) {
  struct Case { const char* text; bool expected; };
  // The limits are those of a signed 32-bit integer in every base: $80000000 is 2^31 and too
  // large, but with a minus sign it is the lowest value and fits. $ and 0x introduce hexadecimal,
  // % binary and & octal digits, so &8 fails. Blanks may stand in front but not behind, and a sign
  // or prefix alone is no number.
  const Case cases[] = {
      {"0", true},           {"123", true},          {"-123", true},       {"+7", true},
      {"2147483647", true},  {"2147483648", false},  {"-2147483648", true}, {"-2147483649", false},
      {"$7FFFFFFF", true},   {"$7fffffff", true},    {"$80000000", false}, {"-$80000000", true},
      {"0x1F", true},        {"%101", true},         {"%102", false},      {"&17", true},
      {"&8", false},         {"  12", true},         {"12 ", false},       {"1 2", false},
      {"", false},           {"-", false},           {"+", false},         {"$", false},
      {"12a", false},        {"abc", false},         {"--1", false},       {"99999999999999999999999", false},
      {"$FFFFFFFFFFFFFFFFFFFF", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_integer_text(c.text), c.expected) << '[' << c.text << ']';
}

// ---------------------------------------------------------------------------
// Short-text compression

shortstring round_trip(const shortstring& s) { return expand_short_text(compress_short_text(s)); }

TEST_F(UtilRoutines, CompressionRoundTrips) {
  // No repeated pairs: the code is the text itself.
  EXPECT_EQ(compress_short_text("abcdefg").view(), "abcdefg");
  EXPECT_EQ(compress_short_text("").view(), "");
  EXPECT_EQ(compress_short_text("x").view(), "x");

  // All but the last text repeat themselves enough to be coded shorter; "ab" has no repeated pair
  // and falls under the length check below.
  const char* texts[] = {"abababababababab", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "TOBEORNOTTOBEORTOBEORNOT",
                         "qxc_shortstr_assign_qxc_shortstr_decr_ref_qxc_shortstr_incr_ref", "abcabcabcabcabcabc", "ab"};
  for (const char* t : texts) {
    shortstring code = compress_short_text(t);
    EXPECT_EQ(expand_short_text(code).view(), t) << t;
    if (std::strlen(t) > 8) {
      EXPECT_LT(code.length(), static_cast<int>(std::strlen(t))) << t;
    }
  }
  // A run of one character produces the code of an entry before that entry
  // is complete on the expanding side.
  shortstring run = compress_short_text("aaaa");
  // The output is 'a', then code 128 for "aa", then the 'a' left over. Code 128 is used directly
  // after the step that created it, which is the awkward case for expanding. Positions count from
  // 1, so it is run[2].
  ASSERT_EQ(run.length(), 3);
  EXPECT_EQ(static_cast<unsigned char>(run[2]), 128u);
}

TEST_F(UtilRoutines, CompressionEmptiesAFullDictionary) {
  // Texts of 255 characters with few repeats output far more than the 128
  // dictionary codes, so the dictionary is emptied and refilled.
  std::mt19937 rng(12345);
  for (int round = 0; round < 200; ++round) {
    std::string text;
    // Even rounds draw from 95 characters and find few repeats, odd rounds from 4 and find many,
    // so both long and short codes are expanded.
    const int alphabet = round % 2 == 0 ? 95 : 4;
    for (int i = 0; i < 255; ++i) text.push_back(static_cast<char>(32 + rng() % alphabet));
    shortstring code = compress_short_text(text);
    if (alphabet == 95) {
      // With 128 dictionary codes and one taken per output, more than 129 outputs prove that the
      // dictionary was emptied on the way.
      EXPECT_GT(code.length(), 129) << text;
    }
    EXPECT_EQ(expand_short_text(code).view(), text) << text;
  }
  // A text whose first 140 pairs all differ outputs one code per character
  // and fills the dictionary; the run of 'z' that follows is coded with
  // entries of the refilled dictionary.
  std::string text(1, 'a');
  // Remembers each pair of neighbours already used. A repeated pair would be found in the
  // dictionary and save an output, which would upset the code numbers calculated below.
  bool seen[128][128] = {};
  while (text.size() < 140) {
    const int prev = text.back();
    const int c = 32 + static_cast<int>(rng() % 90);  // never 'z'
    // Draws again on a repeated pair. 90 characters allow 8100 pairs and 139 are needed, so the
    // loop finds its way out.
    if (seen[prev][c]) continue;
    seen[prev][c] = true;
    text.push_back(static_cast<char>(c));
  }
  text += std::string(30, 'z');
  shortstring code = compress_short_text(text);
  // 140 plain codes; codes 128 to 255 were taken by the first 128 outputs,
  // the 129th emptied the dictionary, the next eleven refilled 128 to 138,
  // so the first pair of 'z' becomes code 139.
  ASSERT_GE(code.length(), 142);
  EXPECT_EQ(code.substr(1, 140).view(), text.substr(0, 140));
  // 'z' does not occur earlier, so the first one is output as itself; that output enters the pair
  // "zz", whose code can follow at once.
  EXPECT_EQ(code[141], 'z');
  EXPECT_EQ(static_cast<unsigned char>(code[142]), 139u);
  bool refilled_code = false;
  for (int i = 141; i <= code.length(); ++i) refilled_code |= static_cast<unsigned char>(code[i]) >= 128;
  EXPECT_TRUE(refilled_code);
  EXPECT_EQ(round_trip(text).view(), text);
}

TEST_F(UtilRoutines, ExpandingGarbageDoesNotCrash) {
  std::mt19937 rng(777);
  for (int round = 0; round < 300; ++round) {
    std::string code;
    const int n = 1 + static_cast<int>(rng() % 255);
    // Random bytes include codes from 128 up that no earlier step has entered. The result has no
    // meaning, so the check is limited to its length.
    for (int i = 0; i < n; ++i) code.push_back(static_cast<char>(rng() % 256));
    EXPECT_LE(expand_short_text(code).length(), 255);
  }
}

// ---------------------------------------------------------------------------
// Zero-terminated texts and heap copies

TEST_F(UtilRoutines, HeapCopies) {
  // An empty text still gets a block of its own holding the terminator, so the pointer is not null
  // and must be freed.
  char* p = ansistring_copy_with_terminator("");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], '\0');
  free_memory_and_clear(p);
  EXPECT_EQ(p, nullptr);
  free_memory_and_clear(p);  // nil stays nil

  // The explicit length carries the text past its embedded zero. The comparison covers four bytes
  // for the same reason: a string comparison would stop after the 'a'.
  p = ansistring_to_new_pchar(std::string_view("a\0b", 3));
  EXPECT_EQ(std::memcmp(p, "a\0b\0", 4), 0);
  free_memory_and_clear(p);
  p = shortstring_to_new_pchar("hello");
  EXPECT_STREQ(p, "hello");
  free_memory_and_clear(p);

  // Keeps the first 2 characters, writes 3 from the second text and ends there; "cdef" is not
  // moved behind the insertion.
  p = insert_into_pchar("abcdef", "XYZ", 2, 3);
  EXPECT_STREQ(p, "abXYZ");
  free_memory_and_clear(p);
  p = insert_into_pchar("abc", "", 0, 0);
  EXPECT_STREQ(p, "");
  free_memory_and_clear(p);

  pshortstring h = new_shortstring_copy("abc");
  EXPECT_EQ(h.view(), "abc");
  // One length byte and three characters make 4, so the block has no spare room; an empty text
  // needs the length byte alone.
  EXPECT_EQ(h.block_size(), 4u);
  EXPECT_EQ(new_shortstring_copy("").block_size(), 1u);

  unsigned char* b = new unsigned char[4];
  dispose_buffer_and_clear(b);
  EXPECT_EQ(b, nullptr);
}

TEST_F(UtilRoutines, InPlaceConversions) {
  char buf[8] = "hello";
  // The length byte in front takes the place of the terminator behind, so the text moves up by one
  // and needs no more room: 6 bytes either way. Converting back moves it down again.
  pchar_to_shortstring_in_place(buf);
  EXPECT_EQ(buf[0], 5);
  EXPECT_EQ(std::memcmp(buf + 1, "hello", 5), 0);
  shortstring_to_pchar_in_place(buf);
  EXPECT_STREQ(buf, "hello");

  char empty[2] = "";
  pchar_to_shortstring_in_place(empty);
  EXPECT_EQ(empty[0], 0);
  shortstring_to_pchar_in_place(empty);
  EXPECT_STREQ(empty, "");

  // A text longer than a short string keeps its first 255 characters.
  std::vector<char> big(302, 'q');
  // Makes a text of 300 characters in a buffer of 302.
  big[300] = '\0';
  pchar_to_shortstring_in_place(big.data());
  // The length is a single byte, hence the limit. The cast is needed because 255 in a signed char
  // reads as -1.
  EXPECT_EQ(static_cast<unsigned char>(big[0]), 255u);
  EXPECT_EQ(big[255], 'q');
}

// ---------------------------------------------------------------------------
// Internal errors

TEST_F(UtilRoutines, InitialisationInstallsTheErrorReport) {
  // Cleared first, so that the comparison proves the initialisation did the installing and not an
  // earlier call.
  utility_internal_error_procedure = nullptr;
  utilroutines_initialisation();
  EXPECT_EQ(utility_internal_error_procedure, &report_utility_internal_error);
}

TEST_F(UtilRoutines, InternalErrorTakesTheLowLevelInternalErrorPath) {
  // The utility error goes where every low-level internal error goes; the
  // message output installs its abort there (see the compile entry tests).
  static std::int32_t reported = 0;
  // The static outlives the test and would keep its value on a repeated run. It is static so that
  // the lambda below can reach it without a capture.
  reported = 0;
  low_level_internal_error_procedure = [](std::int32_t code) {
    reported = code;
    // The exception leaves the error report in place of an abort and carries control back to the
    // test.
    throw std::runtime_error("aborted");
  };
  EXPECT_THROW(utility_internal_error_procedure(2009051801), std::runtime_error);
  EXPECT_EQ(reported, 2009051801);
  // A procedure that returns does not return into the caller either.
  low_level_internal_error_procedure = [](std::int32_t) {};
  EXPECT_THROW(utility_internal_error_procedure(2009051802), Exception);
  // The procedure set above is shared state that outlives this test, hence the reset before
  // leaving.
  reset_constint_state();
}

// ---------------------------------------------------------------------------
// Field splitter

TEST(FieldSplitter, SplitsAtSeparatorsOutsideQuotes) {
  const charset blanks = charset_of(" \t");
  const charset none;
  struct Case {
    const char* text;
    charset separators;
    charset skip;
    bool allow_empty;
    std::vector<std::string> fields;
  };
  // The skip set applies to the front of a field: "b " keeps its trailing blank. With empty fields
  // allowed, two separators in a row give one, but a separator at the very end opens no further
  // field, so "a,,b," has three. Empty text, or text of skipped characters alone, gives none at
  // all.
  const Case cases[] = {
      {"a b  c", charset_of(" "), blanks, false, {"a", "b", "c"}},
      {"  a b", charset_of(" "), blanks, false, {"a", "b"}},
      {"a,,b,", charset_of(","), none, false, {"a", "b"}},
      {"a,,b,", charset_of(","), none, true, {"a", "", "b"}},
      {",a", charset_of(","), none, true, {"", "a"}},
      {"a, b ,c", charset_of(","), blanks, false, {"a", "b ", "c"}},
      // Quoted parts stay whole, quotes included; a doubled quote does not close.
      {"x 'a b' \"c d\"", charset_of(" "), none, false, {"x", "'a b'", "\"c d\""}},
      {"'it''s here' y", charset_of(" "), none, false, {"'it''s here'", "y"}},
      {"pre'a,b'post,z", charset_of(","), none, false, {"pre'a,b'post", "z"}},
      {"\"a 'b\" c", charset_of(" "), none, false, {"\"a 'b\"", "c"}},
      {"'unterminated, text", charset_of(","), none, false, {"'unterminated, text"}},
      // Line ends always separate; quote characters never do.
      {"a\nb\r\nc", charset_of(","), none, false, {"a", "b", "c"}},
      {"a'b'c", charset_of("'"), none, false, {"a'b'c"}},
      {"", charset_of(","), none, true, {}},
      {"   ", charset_of(","), blanks, true, {}},
  };
  for (const Case& c : cases) {
    TDynStringArray fields;
    // The fields are appended to the array, and the return value counts the new ones.
    std::int32_t n = split_text_into_fields(c.separators, c.skip, c.text, fields, c.allow_empty);
    std::vector<std::string> got;
    for (const shortstring& f : fields) got.push_back(f.str());
    EXPECT_EQ(got, c.fields) << '[' << c.text << ']';
    EXPECT_EQ(n, static_cast<std::int32_t>(c.fields.size())) << '[' << c.text << ']';
  }
}

TEST(FieldSplitter, AppendsToExistingFieldsAndCutsLongOnes) {
  TDynStringArray fields{shortstring("old")};
  std::string text = std::string(300, 'x') + " y";
  EXPECT_EQ(split_text_into_fields(charset_of(" "), charset(), text.c_str(), fields, false), 2);
  // One old field and two new ones, although the call returned 2. The check ends the test on
  // failure because the lines below index the array.
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].view(), "old");
  // The characters beyond 255 are dropped and do not start another field.
  EXPECT_EQ(fields[1].view(), std::string(255, 'x'));
  EXPECT_EQ(fields[2].view(), "y");
}

// ---------------------------------------------------------------------------
// Memory meter

TEST(MemoryMeter, ShowsKibibytesWithDirection) {
  struct Case { std::int64_t total; const char* line; };
  // A negative total means memory was taken, a positive one that it was given back, and zero is
  // shown as allocated. The amount is divided by 1024 towards zero: 3048 bytes show as 2 and -1023
  // as 0. Larger numbers get thousand dots, so 5 * 1024 shows as 5.120.
  const Case cases[] = {
      {-5 * 1024 * 1024, "memory [parser] 5.120 Kb allocated\n"},
      {0, "memory [parser] 0 Kb allocated\n"},
      {2048 + 1000, "memory [parser] 2 Kb released\n"},
      {-1023, "memory [parser] 0 Kb allocated\n"},
  };
  for (const Case& c : cases) {
    tmemdebug* m = create<tmemdebug>("parser");
    // A fixed total replaces a measured one, so the line can be compared exactly.
    m->total_bytes = c.total;
    ::testing::internal::CaptureStdout();
    m->show();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.line);
    ::testing::internal::CaptureStdout();
    // Creating a meter starts a period at once. Left running, it would be closed on destruction
    // and add real heap use to the fixed total.
    m->start_bytes = 0;  // no period runs: destroying only shows
    free_object(m);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.line);
  }
  ::testing::internal::CaptureStdout();
  {
    // The label is cut to 40 characters. The block around the meter makes it print its line before
    // the captured text is fetched.
    tmemdebug long_label(std::string(50, 'L'));
    EXPECT_EQ(long_label.label.length(), 40);
    long_label.start_bytes = 0;
    long_label.total_bytes = 0;
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "memory [" + std::string(40, 'L') + "] 0 Kb allocated\n");
}

TEST(MemoryMeter, MeasuresHeapUseBetweenStartAndStop) {
#if defined(__SANITIZE_ADDRESS__)
  // The test leaves here before the capture begins, so no capture stays open.
  GTEST_SKIP() << "the address sanitizer's allocator bypasses the heap status";
#endif
  ::testing::internal::CaptureStdout();
  {
    tmemdebug m("blocks");
    std::vector<char*> blocks;
    for (int i = 0; i < 1000; ++i) blocks.push_back(new char[1000]);
    m.stop();
    // stop() sets the start mark back to 0, which is how the second call below can tell that
    // nothing runs.
    EXPECT_EQ(m.start_bytes, 0);
    // The blocks take at least 1,000,000 bytes; the bound of 900,000 leaves a margin for memory
    // the heap counts differently.
    EXPECT_LE(m.total_bytes, -900 * 1000);
    const std::int64_t after_allocation = m.total_bytes;
    m.stop();  // no period runs: nothing changes
    EXPECT_EQ(m.total_bytes, after_allocation);
    m.start();
    for (char* b : blocks) delete[] b;
    m.stop();
    // The second period adds to the total of the first and does not replace it, so releasing the
    // blocks raises the total from the value kept above.
    EXPECT_GT(m.total_bytes, after_allocation + 900 * 1000);
    // Measured totals vary from run to run, so a known one is set for the line printed on
    // destruction: 2048 / 1024 = 2. No period runs by now, so it stays as set.
    m.total_bytes = -2048;
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "memory [blocks] 2 Kb allocated\n");
}

}  // namespace
