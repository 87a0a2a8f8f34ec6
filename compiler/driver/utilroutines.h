// The compiler's toolbox of small routines: integer and alignment arithmetic,
// bit mirroring, case tables, short-string and text helpers, number texts,
// zero-terminated texts, a small text compressor and the double neighbour.
//
// Small helpers: min/max, alignment, bit mirroring, case tables and
// conversion, short-string and text helpers, quoting, comparisons, number
// formatting, LZW text compression, IEEE neighbours; the constant-integer
// helpers (min, max, power-of-two tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/constint.h"
#include "driver/enumset.h"
#include "driver/shortstr.h"

namespace qxc {

// ---------------------------------------------------------------------------
// Internal errors of the low-level conversions (wide strings).

using tutility_error_proc = void (*)(std::int32_t code);

// Points at report_utility_internal_error after the unit's initialisation.
extern tutility_error_proc utility_internal_error_procedure;

// Reports the internal error through low_level_internal_error_procedure
// (constint), as every internal error of the low-level units: the message
// output aborts the compilation with its report.
[[noreturn]] void report_utility_internal_error(std::int32_t code);

// Unit initialisation: sets the error procedure and builds the case tables.
void utilroutines_initialisation();
// Puts the unit's globals back to their start-up values (the same work).
void reset_utilroutines_state();

// ---------------------------------------------------------------------------
// Integers and alignment.

std::int32_t min_int32(std::int32_t a, std::int32_t b);
std::int64_t min_int64(std::int64_t a, std::int64_t b);
std::uint64_t min_qword(std::uint64_t a, std::uint64_t b);
std::int32_t max_int32(std::int32_t a, std::int32_t b);
std::int64_t max_int64(std::int64_t a, std::int64_t b);
std::uint64_t max_qword(std::uint64_t a, std::uint64_t b);

// Rounds up to a multiple of the alignment (down for negative values, so the
// result is the multiple on the side away from zero); alignment <= 1 leaves
// the value unchanged.
std::int32_t align_up_int32(std::int32_t value, std::int32_t alignment);
std::int64_t align_up_int64(std::int64_t value, std::int64_t alignment);
std::uint64_t align_up_qword(std::uint64_t value, std::uint64_t alignment);

// Halves the alignment until it divides the offset.  The alignment must be
// positive; 0 raises EDivByZero.
std::int32_t largest_dividing_alignment(std::int32_t alignment, std::int32_t offset);

// 1, 2, 4, 8, 16 or 32: the alignment class of a size.
std::int32_t size_alignment_class(std::int64_t size);

// Bytes to load for a packed field of the given number of bits.
std::int32_t lookup_size_class_table(std::int64_t bit_length);

// True when new_offset is better aligned than old_offset, looking at the
// powers of two 2, 4, 8, ... up to the limit.
bool offset_better_aligned(std::uint32_t new_offset, std::uint32_t old_offset, std::uint32_t limit);

// The wanted alignment, raised to a positive minimum or lowered to a
// positive maximum.
std::int32_t bound_alignment(std::int32_t wanted, std::int32_t minimum, std::int32_t maximum);

bool log2_if_power_of_two(std::int64_t value, std::int32_t& exponent);
// The smallest power of two at or above the value for 1 <= value <= 2^62 - 1,
// else 0 with exponent -1.
std::int64_t round_up_to_power_of_two(std::int64_t value, std::int32_t& exponent);
std::int64_t odd_at_least(std::int64_t value);

std::uint8_t mirror_byte_bits(std::uint8_t b);
std::uint16_t mirror_word_bits(std::uint16_t w);
std::uint32_t mirror_dword_bits(std::uint32_t d);

// The IEEE 754 double next to x in the direction of y.
double next_double_toward(double x, double y);

// Helpers on constant integers; comparisons are by mathematical value.
Tconstexprint constexprint_min(Tconstexprint a, Tconstexprint b);
Tconstexprint constexprint_max(Tconstexprint a, Tconstexprint b);
bool constexprint_log2_if_power_of_two(Tconstexprint v, std::int32_t& exponent);
bool constexprint_log2_of_magnitude(Tconstexprint v, std::int32_t& exponent);

// ---------------------------------------------------------------------------
// Characters and case.  The tables map every byte to itself except a-z
// (upper table) and A-Z (lower table).

extern char upper_case_table[256];
extern char lower_case_table[256];

void build_case_tables();

char upcase_char(char c);
char lowercase_char(char c);
shortstring upcase_shortstring(const shortstring& s);
shortstring lowercase_shortstring(const shortstring& s);
std::string upcase_ansistring(std::string_view s);
std::string lowercase_ansistring(std::string_view s);
// Converts the caller's string and returns it.
shortstring& upcase_shortstring_in_place(shortstring& s);
// Lower case in the DOS code page 437.
char lowercase_oem_char(char c);

// ---------------------------------------------------------------------------
// Short strings and text.

// Without leading and trailing blanks and tabs.
shortstring trim_blanks_short(const shortstring& s);
// Without leading blanks and tabs; the last character always stays.
shortstring trim_leading_blanks_short(const shortstring& s);
shortstring blank_shortstring(int n);
shortstring pad_right_short(const shortstring& s, int n);

// Removes the first item of a list from s and returns it.  An item in single
// or double quotes runs to its closing quote (a doubled quote stands for one).
shortstring take_next_item(shortstring& s, char separator);

// 1-based position of the last occurrence, 0 when absent.
int last_char_position(char c, const shortstring& s);
int last_substring_position(const shortstring& sub, const shortstring& s);

// Replace every occurrence of the pattern, left to right; inserted text is
// not searched again.  An empty pattern changes nothing.
void replace_all_ignoring_case_short(shortstring& s, const shortstring& pattern, const shortstring& replacement);
void replace_all_ignoring_case(std::string& s, std::string_view pattern, std::string_view replacement);
void replace_all_short(shortstring& s, const shortstring& pattern, const shortstring& replacement);
void replace_all_in_ansistring(std::string& s, std::string_view pattern, std::string_view replacement);

// Greedy match of "*" (any run) and "?" (any one character), no backtracking.
bool matches_wildcard_pattern(const shortstring& pattern, const shortstring& s);

shortstring backslash_escape_chars_in_set(const shortstring& s, const charset& set);
shortstring octal_escape_chars_in_set(const shortstring& s, const charset& set);

// Replaces a single-quoted text by its contents; false (s unchanged) when s
// does not start with a quote or the closing quote is missing.
bool unquote_ansistring(std::string& s);

// Negative, 0 or positive.
int compare_shortstrings(const shortstring& a, const shortstring& b);
// Upper-cases both arguments in place, then compares them.
int compare_shortstrings_ignoring_case(shortstring& a, shortstring& b);
// Compares dotted version numbers by the values of their digit runs.  The
// arguments may get ".0" appended; two equal versions compare as 1.
std::int32_t compare_in_natural_order(shortstring& a, shortstring& b);
// -1, 0 or 1.
int compare_byte_ranges(const void* p, const void* q, std::int32_t length_p, std::int32_t length_q);

// 1234567 gives 1.234.567.
shortstring format_with_thousand_dots(std::int32_t n);
shortstring int32_to_text(std::int32_t n);
shortstring int64_to_text(std::int64_t n);
shortstring qword_to_text(std::uint64_t n);
shortstring int64_to_text_with_plus(std::int64_t n);
// Scientific notation with 17 significant digits and a signed exponent of
// at least three digits; a non-negative value starts with a blank.
shortstring real_to_text(double x);
// True for a 32-bit signed integer: optional leading blanks, an optional
// sign, then decimal digits, or "$"/"0x" hexadecimal, "&" octal or "%"
// binary digits.
bool is_integer_text(const shortstring& s);
// The value of a digit (0-9, a-f, A-F) in a base up to 16, -1 for a
// character that is no digit of that base.
int digit_value(char c, int base);

// LZW code over texts of characters below 128; codes 128 to 255 are the
// dictionary.
shortstring compress_short_text(const shortstring& s);
shortstring expand_short_text(const shortstring& s);

// ---------------------------------------------------------------------------
// Zero-terminated texts and heap copies.  Every returned char block is
// allocated with new[] and freed by the caller (free_memory_and_clear).

char* ansistring_to_new_pchar(std::string_view s);
char* shortstring_to_new_pchar(const shortstring& s);
char* ansistring_copy_with_terminator(std::string_view s);
pshortstring new_shortstring_copy(const shortstring& s);
// A new block of the first `position` bytes of text followed by the
// `tail_length` bytes of tail and a zero.
char* insert_into_pchar(const char* text, const char* tail, std::int32_t position, std::int32_t tail_length);
// Turns a zero-terminated text into length byte + characters in the same
// buffer (which needs one byte more than the text; cut at 255).
void pchar_to_shortstring_in_place(char* buffer);
// The reverse: characters followed by a zero.
void shortstring_to_pchar_in_place(char* buffer);
void free_memory_and_clear(char*& p);
void dispose_buffer_and_clear(unsigned char*& p);

}  // namespace qxc
