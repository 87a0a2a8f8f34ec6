// Constant integers: compile-time integers over the union of the signed and
// unsigned 64-bit ranges, with an overflow flag instead of errors.
//
// `Tconstexprint`: compile-time integers over the signed and unsigned 64-bit
// ranges with overflow flags.
#pragma once

#include <cstdint>

#include "driver/shortstr.h"

namespace qxc {

struct Tconstexprint {
  bool overflow = false;
  bool is_signed = false;
  union {
    std::int64_t svalue;
    std::uint64_t uvalue = 0;
  };
};

// ---------------------------------------------------------------------------
// Constant-integer operations.

// The internal-error hook of the low-level units: called with the
// internal-error code of a failed conversion.  It should not return (the
// message output installs one that aborts the compilation); when it does,
// constexprint_internal_error throws an Exception instead.
using errorproc = void (*)(std::int32_t code);

// The start-up hook: prints "Internal error <code>" and throws an Exception.
void default_low_level_internal_error(std::int32_t code);
extern errorproc low_level_internal_error_procedure;

// Calls the hook with code; never returns into the caller.
[[noreturn]] void constexprint_internal_error(std::int32_t code);

// Puts low_level_internal_error_procedure back to the start-up hook.
void reset_constint_state();

Tconstexprint constexprint_from_int64(std::int64_t v);
Tconstexprint constexprint_from_qword(std::uint64_t v);

// Conversions out; an unusable value goes to the hook with its code:
// qword 200706091 (overflow) / 200706092 (negative), int64 200706093
// (overflow) / 200706094 (2^63 or more), double 200706095 (overflow).
std::uint64_t constexprint_to_qword(Tconstexprint v);
std::int64_t constexprint_to_int64(Tconstexprint v);
double constexprint_to_double(Tconstexprint v);
// Decimal text of the payload as read by is_signed; overflow is not looked at.
shortstring constexprint_to_text(Tconstexprint v);

// Arithmetic on the mathematical values.  A result outside -2^63 .. 2^64 - 1
// (and any result of an operand with the overflow flag, or a division by
// zero) has the overflow flag, and only such a result: every representable
// result comes without it, also at the edges of the two ranges, e.g.
// -1 + (2^64 - 1) = 2^64 - 2, 2^63 - (2^63 + 1) = -1, -2^62 * 2 = -2^63,
// -2^63 div 1 = -2^63, -(2^63) = -2^63 and -(-2^63) = 2^63 (unsigned).
// Constant folding relies on this: a flag means the value does not exist.
// Sums and differences are signed up to 2^63 - 1 and unsigned above.
Tconstexprint constexprint_add_magnitude(Tconstexprint a, std::uint64_t m);
Tconstexprint constexprint_subtract_magnitude(Tconstexprint a, std::uint64_t m);
Tconstexprint constexprint_add(Tconstexprint a, Tconstexprint b);
Tconstexprint constexprint_subtract(Tconstexprint a, Tconstexprint b);
// Unsigned when the signs are equal, signed when they differ.
Tconstexprint constexprint_multiply(Tconstexprint a, Tconstexprint b);
Tconstexprint constexprint_divide(Tconstexprint a, Tconstexprint b);
// The remainder takes the sign of the dividend: signed for a negative
// dividend, else unsigned.
Tconstexprint constexprint_modulo(Tconstexprint a, Tconstexprint b);
// The operand's overflow flag is not looked at.
Tconstexprint constexprint_negate(Tconstexprint a);
// Division in doubles; an operand with the overflow flag goes to the hook
// with 200706096; a zero divisor gives the host's infinity or NaN.
double constexprint_divide_real(Tconstexprint a, Tconstexprint b);

// Bitwise operations on the payloads: signed when either operand is signed,
// never with the overflow flag.
Tconstexprint constexprint_and(Tconstexprint a, Tconstexprint b);
Tconstexprint constexprint_or(Tconstexprint a, Tconstexprint b);
Tconstexprint constexprint_xor(Tconstexprint a, Tconstexprint b);
// Shifts of the payload by count (0 to 63; a larger count is taken modulo
// 64); the right shift fills with zero bits.  Keep is_signed, clear overflow.
Tconstexprint constexprint_shift_left(Tconstexprint a, std::int32_t count);
Tconstexprint constexprint_shift_right(Tconstexprint a, std::int32_t count);

// Comparisons of the mathematical values; overflow flags are not looked at.
bool constexprint_equal(Tconstexprint a, Tconstexprint b);
bool constexprint_less(Tconstexprint a, Tconstexprint b);
bool constexprint_less_equal(Tconstexprint a, Tconstexprint b);
bool constexprint_greater(Tconstexprint a, Tconstexprint b);
bool constexprint_greater_equal(Tconstexprint a, Tconstexprint b);

}  // namespace qxc
