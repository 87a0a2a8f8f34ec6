// Tests of references, locations and the division magic numbers.
#include "codegen/cgutils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "codegen_fixture.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;

// Checks the helpers that set up references and locations, the text form of register locations,
// and the magic numbers that turn a division by a constant into a multiplication and a shift. The
// reference and location cases fill a variable through one helper and then read its fields, so
// defaults such as a zero base or a temp position of INT64_MIN are pinned too. Magic numbers are
// compared with tables of exact constants, and the signed ones are also run through a model of the
// generated sequence and compared with the / operator. Table rows wider than the build's word are
// skipped.
TEST(CgUtilsReferences, ClearedReferencesCompareEqualAndHaveNoTemporary) {
  treference a, b;
  // Garbage first: the set-up must clear every byte, padding included.
  std::memset(static_cast<void*>(&a), 0xAB, sizeof(a));
  // The fill differs from that of a, so a compared byte that clear_reference left alone would make
  // the two references unequal.
  std::memset(static_cast<void*>(&b), 0xCD, sizeof(b));
  clear_reference(a, 8, tvolatilityset());
  clear_reference(b, 8, tvolatilityset());
  EXPECT_TRUE(same_reference(a, b));
  EXPECT_EQ(a.temp_position, INT64_MIN);
  EXPECT_EQ(a.base, 0u);
  EXPECT_EQ(a.alignment, 8);

  treference c = reference_with_alignment(a, 4);
  EXPECT_FALSE(same_reference(a, c));
  EXPECT_EQ(c.alignment, 4);
}

TEST(CgUtilsReferences, BaseAndSymbolForms) {
  treference ref;
  TRegister base = make_register(R_INTREGISTER, 3, R_SUBQ);
  make_base_reference(ref, base, -16, 24, 8, tvolatilityset{vol_read});
  EXPECT_EQ(ref.offset, -16);
  EXPECT_EQ(ref.base, base);
  EXPECT_EQ(ref.temp_position, 24);
  EXPECT_TRUE(ref.volatility.contains(vol_read));

  TAsmSymbol* symbol = reinterpret_cast<TAsmSymbol*>(&ref);  // only its address is stored
  // ref still holds the base, offset -16 and temp position 24 from above; the symbol form must
  // replace them all.
  make_symbol_reference(ref, symbol, 12, 1, tvolatilityset());
  EXPECT_EQ(ref.symbol, symbol);
  EXPECT_EQ(ref.offset, 12);
  EXPECT_EQ(ref.base, 0u);
  EXPECT_EQ(ref.temp_position, INT64_MIN);
}

TEST(CgUtilsLocations, SetUps) {
  tlocation loc;
  clear_location(loc, LOC_REGISTER, OS_32);
  EXPECT_EQ(loc.kind, LOC_REGISTER);
  EXPECT_EQ(loc.size, OS_32);
  EXPECT_EQ(loc.register_, 0u);
  EXPECT_EQ(loc.register_high, 0u);
  // These kinds hold labels or a reference and have set-up helpers of their own, so clear_location
  // refuses them with an internal error.
  for (TCGLoc kind : {LOC_JUMP, LOC_CREFERENCE, LOC_REFERENCE})
    EXPECT_EQ(internal_error_of([&] { clear_location(loc, kind, OS_NO); }), 2009020705) << int(kind);

  clear_reference_location(loc, LOC_REFERENCE, OS_64, 16, tvolatilityset{vol_write});
  EXPECT_EQ(loc.reference.alignment, 16);
  EXPECT_EQ(loc.reference.temp_position, INT64_MIN);

  TAsmLabel* yes = reinterpret_cast<TAsmLabel*>(&loc);
  tlocation jump;
  make_jump_location(jump, yes, nullptr);
  EXPECT_EQ(jump.kind, LOC_JUMP);
  EXPECT_EQ(jump.size, OS_NO);
  EXPECT_EQ(jump.true_label, yes);
  swap_locations(loc, jump);
  EXPECT_EQ(loc.kind, LOC_JUMP);
  EXPECT_EQ(jump.kind, LOC_REFERENCE);
}

TEST(CgUtilsLocations, RegisterText) {
  TRegister low = make_register(R_INTREGISTER, 40, R_SUBQ);
  TRegister high = make_register(R_INTREGISTER, 41, R_SUBQ);
  // The high half is written first: registers 41 and 40 give ireg41q:ireg40q.
  struct Case {
    TCGLoc kind;
    TCgSize size;
    TRegister high;
    const char* text;
  } cases[] = {
      {LOC_CREGISTER, OS_S128, high, "ireg41q:ireg40q"},
      {LOC_REGISTER, OS_128, high, "ireg41q:ireg40q"},
      {LOC_REGISTER, OS_64, high, "ireg40q"},  // a high half counts only for 128-bit sizes
      {LOC_MMREGISTER, OS_64, high, "ireg41q:ireg40q"},
      {LOC_CFPUREGISTER, OS_F64, 0, "ireg40q"},
  };
  for (const Case& c : cases) {
    tlocation loc;
    clear_location(loc, c.kind, c.size);
    // clear_location sets both registers to 0, so they are filled in after it.
    loc.register_ = low;
    loc.register_high = c.high;
    EXPECT_EQ(location_to_text(loc).str(), c.text) << int(c.kind);
  }
  tlocation constant;
  clear_location(constant, LOC_CONSTANT, OS_32);
  EXPECT_EQ(internal_error_of([&] { location_to_text(constant); }), 2013122301);
}

// The quotient the multiply-and-shift sequence gives, as the code generator
// builds it from the magic numbers.
std::int64_t signed_quotient_via_magic(int n, std::int64_t d, std::int64_t x) {
  aint magic;
  std::uint8_t shift;
  signed_division_magic(n, static_cast<aint>(d), magic, shift);
  // A 32-bit magic number is sign-extended from bit 31, because the corrections below depend on
  // its sign.
  __int128 m = n == 32 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(magic)) : static_cast<std::int64_t>(magic);
  __int128 t = (m * x) >> n;
  // A multiplier too large for n signed bits is stored 2^n too small, and adding x makes up for
  // it. For n = 32, d = 7, x = 100 the high half is -43; -43 + 100 = 57, and 57 >> 2 = 14.
  if (d > 0 && m < 0) t += x;
  if (d < 0 && m > 0) t -= x;
  t >>= shift;
  // The shifts round down, while division truncates toward zero. For -100 / 7 the shift gives -15,
  // and adding 1 gives -14.
  if (t < 0) t += 1;
  return static_cast<std::int64_t>(t);
}

TEST(CgUtilsDivision, SignedMagicNumbers) {
  struct Case {
    int n;
    std::int64_t d;
    std::uint64_t magic;
    int shift;
  } cases[] = {
      {32, 3, 0x55555556, 0},
      {32, 10, 0x66666667, 2},
      {64, 7, 0x4924924924924925, 1},
      {64, -7, 0xB6DB6DB6DB6DB6DB, 1},
  };
  for (const Case& c : cases) {
    if (c.n > build_word_size * 8) continue;
    aint magic;
    std::uint8_t shift;
    signed_division_magic(c.n, static_cast<aint>(c.d), magic, shift);
    // The step through aword keeps a 32-bit build from sign-extending the number to 64 bits.
    EXPECT_EQ(static_cast<std::uint64_t>(static_cast<aword>(magic)), c.magic) << c.n << " " << c.d;
    EXPECT_EQ(shift, c.shift) << c.n << " " << c.d;
  }
}

TEST(CgUtilsDivision, SignedMagicNumbersDivideAlsoByNegativeDivisorsOfNarrowOperands) {
  for (std::int64_t d : {3, 7, 10, 641, -3, -7, -10, -1000, 2147483647, -2147483647}) {
    for (std::int64_t x : {0LL, 1LL, -1LL, 100LL, -100LL, 2147483647LL, -2147483648LL, 123456789LL}) {
      EXPECT_EQ(signed_quotient_via_magic(32, d, x), x / d) << d << " " << x;
    }
  }
}

TEST(CgUtilsDivision, UnsignedMagicNumbers) {
  // add means that the multiplier needs bit n as well: for 7 it is 2^32 + 0x24924925, which is
  // 2^35 / 7 rounded up. For 10 the multiplier fits in 32 bits. One row needs a shift as large as
  // the operand width.
  struct Case {
    int n;
    std::uint64_t d;
    std::uint64_t magic;
    bool add;
    int shift;
  } cases[] = {
      {32, 7, 0x24924925, true, 3},
      {32, 10, 0xCCCCCCCD, false, 3},
      {32, 2659576149u, 0x9D6A863D, true, 32},
      {64, 1000, 0x0624DD2F1A9FBE77, true, 10},
  };
  for (const Case& c : cases) {
    if (c.n > build_word_size * 8) continue;
    aword magic;
    bool add;
    std::uint8_t shift;
    unsigned_division_magic(c.n, static_cast<aword>(c.d), magic, add, shift);
    EXPECT_EQ(static_cast<std::uint64_t>(magic), c.magic) << c.d;
    EXPECT_EQ(add, c.add) << c.d;
    EXPECT_EQ(shift, c.shift) << c.d;
  }
}

}  // namespace
}  // namespace qxc
