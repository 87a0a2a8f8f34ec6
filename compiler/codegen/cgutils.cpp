// Set-up, comparison and text of references and locations, and the magic
// numbers of divisions by constants.
#include "codegen/cgutils.h"

#include <cstring>
#include <utility>

#include "driver/messageout.h"
#include "driver/pasbase.h"

namespace qxc {

namespace {

// Width of the native word in which the magic numbers are computed; the operand width n must lie
// between 1 and this.
constexpr int word_bits = static_cast<int>(sizeof(aword) * 8);

shortstring register_pair_text(TRegister high, TRegister low) {
  shortstring text = assembler_name_of_register(high);
  text.append(":");
  text.append(assembler_name_of_register(low).view());
  return text;
}

}  // namespace

// Zeroing the whole record also clears any padding, which same_reference depends on because it
// compares raw bytes. The temp position is set last, since the zero fill would otherwise stand for
// it.
void clear_reference(treference& ref, std::uint8_t alignment, tvolatilityset volatility) {
  std::memset(static_cast<void*>(&ref), 0, sizeof(ref));
  ref.alignment = alignment;
  ref.volatility = volatility;
  ref.temp_position = no_temp_position;
}

void make_base_reference(treference& ref, TRegister base, std::int32_t offset, treftemppos temp_position,
                         std::uint8_t alignment, tvolatilityset volatility) {
  clear_reference(ref, alignment, volatility);
  ref.base = base;
  ref.offset = offset;
  ref.temp_position = temp_position;
}

void make_symbol_reference(treference& ref, TAsmSymbol* symbol, std::int32_t offset, std::uint8_t alignment,
                           tvolatilityset volatility) {
  clear_reference(ref, alignment, volatility);
  ref.symbol = symbol;
  ref.offset = offset;
}

// Compares all bytes, so references to the same address still differ if their alignment,
// volatility or temp position differs.
bool same_reference(const treference& a, const treference& b) {
  return std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b), sizeof(treference)) == 0;
}

treference reference_with_alignment(const treference& ref, std::uint8_t alignment) {
  treference result = ref;
  result.alignment = alignment;
  return result;
}

// For kinds whose zeroed payload is complete as it stands. References need an alignment and a temp
// position and jumps need two labels, so those kinds are reported as errors here and have set-up
// functions of their own.
void clear_location(tlocation& loc, TCGLoc kind, TCgSize size) {
  std::memset(static_cast<void*>(&loc), 0, sizeof(loc));
  loc.kind = kind;
  loc.size = size;
  if (kind == LOC_JUMP || kind == LOC_CREFERENCE || kind == LOC_REFERENCE) report_internal_error(2009020705);
}

void clear_reference_location(tlocation& loc, TCGLoc kind, TCgSize size, std::uint8_t alignment,
                              tvolatilityset volatility) {
  std::memset(static_cast<void*>(&loc), 0, sizeof(loc));
  loc.kind = kind;
  loc.size = size;
  loc.reference.alignment = alignment;
  loc.reference.volatility = volatility;
  loc.reference.temp_position = no_temp_position;
}

void make_jump_location(tlocation& loc, TAsmLabel* true_label, TAsmLabel* false_label) {
  std::memset(static_cast<void*>(&loc), 0, sizeof(loc));
  loc.kind = LOC_JUMP;
  loc.size = OS_NO;
  loc.true_label = true_label;
  loc.false_label = false_label;
}

// Copies the raw record, so the payload is carried over whatever the kind is. Labels and symbols
// are shared with the source, not duplicated.
void duplicate_location(tlocation& dest, const tlocation& src) {
  std::memcpy(static_cast<void*>(&dest), static_cast<const void*>(&src), sizeof(tlocation));
}

void swap_locations(tlocation& a, tlocation& b) {
  tlocation saved;
  duplicate_location(saved, a);
  duplicate_location(a, b);
  duplicate_location(b, saved);
}

shortstring location_to_text(const tlocation& loc) {
  if (loc.kind < LOC_REGISTER || loc.kind > LOC_CMMREGISTER) report_internal_error(2013122301);
  // Integer registers count as a pair by size, while for the other kinds a non-zero high register
  // decides. A pair is written high part first, with a colon between.
  bool pair;
  if (loc.kind == LOC_REGISTER || loc.kind == LOC_CREGISTER)
    pair = loc.size == OS_128 || loc.size == OS_S128;
  else
    pair = loc.register_high != 0;
  if (pair) return register_pair_text(loc.register_high, loc.register_);
  return assembler_name_of_register(loc.register_);
}

// Finds a multiplier and shift that replace a signed division by d at n bits. The divisor needs a
// magnitude of at least 2. The result is not cut to n bits, so a caller with a narrower operand
// must do that itself.
void signed_division_magic(int n, aint d, aint& magic, std::uint8_t& shift) {
  const aword two = aword{1} << (n - 1);
  // Negating in the unsigned type keeps the most negative divisor well defined.
  const aword ad = d < 0 ? wrap_neg(static_cast<aword>(d)) : static_cast<aword>(d);
  // One more for a negative divisor.  Only the sign counts, also when the
  // operand is narrower than the native word.
  const aword t = two + (d < 0 ? 1 : 0);
  // The largest dividend magnitude that leaves remainder ad - 1, the hardest case for the
  // multiplier. For 7 at 32 bits, 2**31 % 7 is 2, so this is 2**31 - 3.
  const aword anc = t - 1 - t % ad;
  int p = n - 1;
  aword q1 = two / anc;
  aword r1 = two - q1 * anc;
  aword q2 = two / ad;
  aword r2 = two - q2 * ad;
  aword delta;
  // q1, r1 and q2, r2 are the quotient and remainder of 2**p by anc and by ad. Doubling them along
  // with p avoids forming 2**p, which would not fit. For 7 at 32 bits the loop stops at p = 34,
  // giving multiplier 0x92492493 and shift 2.
  do {
    ++p;
    q1 *= 2;
    r1 *= 2;
    if (r1 >= anc) {
      ++q1;
      r1 -= anc;
    }
    q2 *= 2;
    r2 *= 2;
    if (r2 >= ad) {
      ++q2;
      r2 -= ad;
    }
    delta = ad - r2;
  } while (q1 < delta || (q1 == delta && r1 == 0));
  aword m = q2 + 1;
  if (d < 0) m = wrap_neg(m);
  magic = static_cast<aint>(m);
  shift = static_cast<std::uint8_t>(p - n);
}

// The unsigned counterpart: add reports that the multiplier needs n + 1 bits, of which magic holds
// the low n. The divisor must not be 0.
void unsigned_division_magic(int n, aword d, aword& magic, bool& add, std::uint8_t& shift) {
  const aword two = aword{1} << (n - 1);
  add = false;
  // Selects the low n bits; with n equal to the word width the shift count is 0 and all bits stay
  // set.
  const aword mask = ~aword{0} >> (word_bits - n);
  // The remainder of -d by d (taken signed) that would be subtracted here is
  // always 0, so the bound is 2**n - 1 for every divisor.
  const aword nc = mask;
  int p = n - 1;
  aword q1 = two / nc;
  aword r1 = two - q1 * nc;
  aword q2 = (two - 1) / d;
  aword r2 = (two - 1) - q2 * d;
  aword delta;
  do {
    ++p;
    // Compares r1 with nc - r1 rather than doubling first, because 2 * r1 could overflow the word
    // when n is the full width. The test on r2 is arranged the same way.
    if (r1 >= nc - r1) {
      q1 = 2 * q1 + 1;
      r1 = 2 * r1 - nc;
    } else {
      q1 = 2 * q1;
      r1 = 2 * r1;
    }
    if (r2 + 1 >= d - r2) {
      // Tested before q2 is doubled, since at full width the top bit is lost in the doubling. Once
      // set, add stays set.
      if (q2 >= two - 1) add = true;
      q2 = 2 * q2 + 1;
      r2 = 2 * r2 + 1 - d;
    } else {
      if (q2 >= two) add = true;
      q2 = 2 * q2;
      r2 = 2 * r2 + 1;
    }
    delta = d - 1 - r2;
  } while (p < 2 * n && (q1 < delta || (q1 == delta && r1 == 0)));
  // The mask drops the bit that add stands for. For 3 at 32 bits the loop ends at p = 33, so magic
  // is 0xAAAAAAAB, shift is 1 and add stays false.
  magic = (q2 + 1) & mask;
  shift = static_cast<std::uint8_t>(p - n);
}

}  // namespace qxc
