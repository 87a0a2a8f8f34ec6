// Constant-integer arithmetic over -2^63 .. 2^64 - 1 with an overflow flag,
// the conversions out of it and the internal-error hook they report through.
#include "driver/constint.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <string>

#include "driver/pasbase.h"

namespace qxc {

namespace {

constexpr std::uint64_t max_signed = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
constexpr std::uint64_t two_pow_63 = max_signed + 1;  // also the magnitude of -2^63
constexpr std::uint64_t max_unsigned = std::numeric_limits<std::uint64_t>::max();

// The payload is always written and read through uvalue; the signed
// reading is the two's-complement conversion.
std::int64_t signed_payload(const Tconstexprint& v) { return static_cast<std::int64_t>(v.uvalue); }

bool is_negative(const Tconstexprint& v) { return v.is_signed && signed_payload(v) < 0; }

std::uint64_t magnitude(const Tconstexprint& v) { return is_negative(v) ? 0 - v.uvalue : v.uvalue; }

Tconstexprint make_value(bool is_signed, std::uint64_t payload) {
  Tconstexprint r;
  r.overflow = false;
  r.is_signed = is_signed;
  r.uvalue = payload;
  return r;
}

Tconstexprint overflowed() {
  Tconstexprint r;
  r.overflow = true;
  r.is_signed = false;
  r.uvalue = 0;
  return r;
}

double payload_to_double(const Tconstexprint& v) {
  return v.is_signed ? static_cast<double>(signed_payload(v)) : static_cast<double>(v.uvalue);
}

}  // namespace

// ---------------------------------------------------------------------------
// The internal-error hook

void default_low_level_internal_error(std::int32_t code) {
  std::printf("Internal error %d\n", static_cast<int>(code));
  std::fflush(stdout);
  throw Exception("Internal error " + std::to_string(code));
}

errorproc low_level_internal_error_procedure = &default_low_level_internal_error;

void constexprint_internal_error(std::int32_t code) {
  errorproc hook = low_level_internal_error_procedure;
  if (hook != nullptr) hook(code);
  throw Exception("Internal error " + std::to_string(code));
}

void reset_constint_state() { low_level_internal_error_procedure = &default_low_level_internal_error; }

// ---------------------------------------------------------------------------
// Construction and conversions

Tconstexprint constexprint_from_int64(std::int64_t v) { return make_value(true, static_cast<std::uint64_t>(v)); }

Tconstexprint constexprint_from_qword(std::uint64_t v) { return make_value(false, v); }

std::uint64_t constexprint_to_qword(Tconstexprint v) {
  if (v.overflow) constexprint_internal_error(200706091);
  if (is_negative(v)) constexprint_internal_error(200706092);
  return v.uvalue;
}

std::int64_t constexprint_to_int64(Tconstexprint v) {
  if (v.overflow) constexprint_internal_error(200706093);
  if (!v.is_signed && v.uvalue > max_signed) constexprint_internal_error(200706094);
  return signed_payload(v);
}

double constexprint_to_double(Tconstexprint v) {
  if (v.overflow) constexprint_internal_error(200706095);
  return payload_to_double(v);
}

shortstring constexprint_to_text(Tconstexprint v) {
  char buffer[24];
  std::to_chars_result r = v.is_signed ? std::to_chars(buffer, buffer + sizeof buffer, signed_payload(v))
                                       : std::to_chars(buffer, buffer + sizeof buffer, v.uvalue);
  return shortstring(std::string_view(buffer, static_cast<std::size_t>(r.ptr - buffer)));
}

// ---------------------------------------------------------------------------
// Addition and subtraction of magnitudes

Tconstexprint constexprint_add_magnitude(Tconstexprint a, std::uint64_t m) {
  if (a.overflow) return overflowed();
  if (is_negative(a)) {
    // Room in the signed range: 2^63 - 1 + |a|.  Beyond it the sum is at
    // most 2^64 - 1 - |a|, so it always fits the unsigned range.
    std::uint64_t room = max_signed + magnitude(a);
    return make_value(m <= room, a.uvalue + m);
  }
  if (a.uvalue <= max_signed && m <= max_signed - a.uvalue) return make_value(true, a.uvalue + m);
  if (m <= max_unsigned - a.uvalue) return make_value(false, a.uvalue + m);
  return overflowed();
}

Tconstexprint constexprint_subtract_magnitude(Tconstexprint a, std::uint64_t m) {
  if (a.overflow) return overflowed();
  if (is_negative(a) || a.uvalue <= max_signed) {
    // Room in the signed range: a + 2^63; a difference below it is below -2^63.
    std::uint64_t room = a.uvalue + two_pow_63;
    if (m <= room) return make_value(true, a.uvalue - m);
    return overflowed();
  }
  // a is at least 2^63: the difference stays unsigned down to 0; below 0 it
  // is -(m - a) with m - a < 2^63, always in the signed range.
  if (m <= a.uvalue) return make_value(false, a.uvalue - m);
  return make_value(true, a.uvalue - m);
}

Tconstexprint constexprint_add(Tconstexprint a, Tconstexprint b) {
  if (a.overflow || b.overflow) return overflowed();
  if (is_negative(b)) return constexprint_subtract_magnitude(a, magnitude(b));
  return constexprint_add_magnitude(a, b.uvalue);
}

Tconstexprint constexprint_subtract(Tconstexprint a, Tconstexprint b) {
  if (a.overflow || b.overflow) return overflowed();
  if (is_negative(b)) return constexprint_add_magnitude(a, magnitude(b));
  return constexprint_subtract_magnitude(a, b.uvalue);
}

// ---------------------------------------------------------------------------
// Multiplication and division

Tconstexprint constexprint_multiply(Tconstexprint a, Tconstexprint b) {
  if (a.overflow || b.overflow) return overflowed();
  bool negative_a = is_negative(a);
  bool negative_b = is_negative(b);
  std::uint64_t ma = magnitude(a);
  std::uint64_t mb = magnitude(b);
  if (mb != 0 && max_unsigned / mb < ma) return overflowed();
  std::uint64_t product = ma * mb;
  if (negative_a == negative_b) return make_value(false, product);
  // A negative product reaches down to -2^63.
  if (product > two_pow_63) return overflowed();
  return make_value(true, 0 - product);
}

Tconstexprint constexprint_divide(Tconstexprint a, Tconstexprint b) {
  if (a.overflow || b.overflow || b.uvalue == 0) return overflowed();
  std::uint64_t q = magnitude(a) / magnitude(b);
  if (is_negative(a) == is_negative(b)) return make_value(false, q);
  // A negative quotient reaches down to -2^63 (-2^63 div 1).
  if (q > two_pow_63) return overflowed();
  return make_value(true, 0 - q);
}

Tconstexprint constexprint_modulo(Tconstexprint a, Tconstexprint b) {
  if (a.overflow || b.overflow || b.uvalue == 0) return overflowed();
  std::uint64_t r = magnitude(a) % magnitude(b);
  if (is_negative(a)) return make_value(true, 0 - r);
  return make_value(false, r);
}

Tconstexprint constexprint_negate(Tconstexprint a) {
  if (is_negative(a)) {
    // -(-2^63) is 2^63, which only the unsigned form holds.
    if (a.uvalue == two_pow_63) return make_value(false, two_pow_63);
    return make_value(true, 0 - a.uvalue);
  }
  // Down to -2^63: the unsigned 2^63 negates to the smallest signed value.
  if (a.uvalue > two_pow_63) return overflowed();
  return make_value(true, 0 - a.uvalue);
}

double constexprint_divide_real(Tconstexprint a, Tconstexprint b) {
  if (a.overflow || b.overflow) constexprint_internal_error(200706096);
  return payload_to_double(a) / payload_to_double(b);
}

// ---------------------------------------------------------------------------
// Bitwise operations and shifts

Tconstexprint constexprint_and(Tconstexprint a, Tconstexprint b) {
  return make_value(a.is_signed || b.is_signed, a.uvalue & b.uvalue);
}

Tconstexprint constexprint_or(Tconstexprint a, Tconstexprint b) {
  return make_value(a.is_signed || b.is_signed, a.uvalue | b.uvalue);
}

Tconstexprint constexprint_xor(Tconstexprint a, Tconstexprint b) {
  return make_value(a.is_signed || b.is_signed, a.uvalue ^ b.uvalue);
}

Tconstexprint constexprint_shift_left(Tconstexprint a, std::int32_t count) {
  return make_value(a.is_signed, a.uvalue << (static_cast<std::uint32_t>(count) & 63u));
}

Tconstexprint constexprint_shift_right(Tconstexprint a, std::int32_t count) {
  return make_value(a.is_signed, a.uvalue >> (static_cast<std::uint32_t>(count) & 63u));
}

// ---------------------------------------------------------------------------
// Comparisons.  Two negative values compare like their payloads as well, since
// both have the top bit set.

bool constexprint_equal(Tconstexprint a, Tconstexprint b) {
  return is_negative(a) == is_negative(b) && a.uvalue == b.uvalue;
}

bool constexprint_less(Tconstexprint a, Tconstexprint b) {
  bool negative_a = is_negative(a);
  bool negative_b = is_negative(b);
  if (negative_a != negative_b) return negative_a;
  return a.uvalue < b.uvalue;
}

bool constexprint_less_equal(Tconstexprint a, Tconstexprint b) { return !constexprint_less(b, a); }

bool constexprint_greater(Tconstexprint a, Tconstexprint b) { return constexprint_less(b, a); }

bool constexprint_greater_equal(Tconstexprint a, Tconstexprint b) { return !constexprint_less(a, b); }

}  // namespace qxc
