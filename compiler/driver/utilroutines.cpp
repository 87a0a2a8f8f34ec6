// The compiler's toolbox of small routines: integer and alignment arithmetic,
// case tables, text helpers, number texts, the text compressor.
#include "driver/utilroutines.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "driver/buildcfg.h"
#include "driver/pasbase.h"

namespace qxc {

// Supplies stateless helpers for the rest of the compiler; the only changeable state kept between
// calls is the error procedure and the two case tables. utilroutines_initialisation fills all
// three and must run before any case conversion or case-ignoring replacement. Narrow routines hand
// over to a wider one: the 32-bit forms call the 64-bit forms, the four replace routines share
// replace_all_impl, and the power-of-two tests end in one 64-bit test. Short strings are indexed
// from 1, std::string and string_view from 0, so loop bounds differ between neighbouring
// functions.
tutility_error_proc utility_internal_error_procedure = nullptr;
// Zero-filled until build_case_tables runs; before that upcase_char gives '\0' for every
// character, and a case-ignoring comparison would find all characters equal.
char upper_case_table[256];
char lower_case_table[256];

namespace {

bool is_blank_or_tab(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A negative constant integer (signed reading below zero).
bool constexprint_negative(const Tconstexprint& v) { return v.is_signed && v.svalue < 0; }

// Compares by mathematical value although the operands may differ in signedness. If just one is
// negative it is the smaller; two negatives compare as signed. All others compare as unsigned, so
// values from 2^63 up still order correctly.
bool constexprint_le(const Tconstexprint& a, const Tconstexprint& b) {
  bool an = constexprint_negative(a);
  bool bn = constexprint_negative(b);
  if (an != bn) return an;
  if (an) return a.svalue <= b.svalue;
  return a.uvalue <= b.uvalue;
}

bool uint64_log2_if_power_of_two(std::uint64_t v, std::int32_t& exponent) {
  // v & (v - 1) clears the lowest set bit, so only a power of two leaves 0: 40 & 39 = 32 is
  // refused, 32 & 31 = 0 passes and gives exponent 5. Zero must be refused here, because the shift
  // loop below would never reach 1. On false the exponent is left untouched.
  if (v == 0 || (v & (v - 1)) != 0) return false;
  std::int32_t e = 0;
  while ((v >> e) != 1) ++e;
  exponent = e;
  return true;
}

// Replacement of every occurrence, left to right, continuing behind the
// inserted text.
std::string replace_all_impl(std::string_view s, std::string_view pattern, std::string_view replacement,
                             bool ignore_case) {
  std::string result;
  if (pattern.empty() || pattern.size() > s.size()) return std::string(s);
  std::size_t i = 0;
  while (i < s.size()) {
    // Near the end of s fewer characters remain than the pattern needs; the test keeps s[i + k] in
    // range and the remaining characters are copied singly.
    bool match = i + pattern.size() <= s.size();
    for (std::size_t k = 0; match && k < pattern.size(); ++k) {
      char a = s[i + k];
      char b = pattern[k];
      if (ignore_case) {
        a = upcase_char(a);
        b = upcase_char(b);
      }
      match = a == b;
    }
    if (match) {
      result.append(replacement);
      i += pattern.size();
    } else {
      result.push_back(s[i]);
      ++i;
    }
  }
  return result;
}

// LZW dictionary of the short-text compressor: codes 128 to 255.
struct tlzw_dictionary {
  // Highest code in use; 127 means an empty dictionary. Entries above it may be left over from
  // before a reset, so every reader must stop at last_code.
  int last_code = 127;
  std::uint8_t prefix[256] = {};
  std::uint8_t suffix[256] = {};

  // Adds (prefix, suffix) as the next code, or empties the dictionary when
  // the last code is taken.
  void add_or_reset(std::uint8_t p, std::uint8_t s) {
    // On a reset the pair passed in is dropped, not stored as code 128. Compressor and expander
    // both go through this method, which keeps their dictionaries in step.
    if (last_code == 255) {
      last_code = 127;
    } else {
      ++last_code;
      prefix[last_code] = p;
      suffix[last_code] = s;
    }
  }

  // The characters of a code, in order.  The chain length is bounded so
  // that a corrupt code text cannot loop.
  std::string decode(std::uint8_t code) const {
    // Room for at most 256 suffixes from the chain plus the plain character that ends it.
    char rev[257];
    int n = 0;
    int c = code;
    // Follows the prefixes from the last character back to the first, so the text collects in
    // reverse and is turned round below.
    while (c >= 128 && c <= last_code && n < 256) {
      rev[n++] = static_cast<char>(suffix[c]);
      c = prefix[c];
    }
    rev[n++] = static_cast<char>(c);
    std::string out;
    out.reserve(n);
    while (n > 0) out.push_back(rev[--n]);
    return out;
  }
};

}  // namespace

int digit_value(char c, int base) {
  int v;
  if (c >= '0' && c <= '9')
    v = c - '0';
  else if (c >= 'a' && c <= 'f')
    v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    v = c - 'A' + 10;
  else
    return -1;
  // A digit too large for the base is refused like any other character: '9' gives -1 in base 8,
  // while 'f' gives 15 in base 16.
  return v < base ? v : -1;
}


// ---------------------------------------------------------------------------
// Internal errors and unit life cycle

void report_utility_internal_error(std::int32_t code) { constexprint_internal_error(code); }

void utilroutines_initialisation() {
  utility_internal_error_procedure = report_utility_internal_error;
  build_case_tables();
}

void reset_utilroutines_state() { utilroutines_initialisation(); }

// ---------------------------------------------------------------------------
// Integers and alignment

std::int32_t min_int32(std::int32_t a, std::int32_t b) { return a < b ? a : b; }
std::int64_t min_int64(std::int64_t a, std::int64_t b) { return a < b ? a : b; }
std::uint64_t min_qword(std::uint64_t a, std::uint64_t b) { return a < b ? a : b; }
std::int32_t max_int32(std::int32_t a, std::int32_t b) { return a > b ? a : b; }
std::int64_t max_int64(std::int64_t a, std::int64_t b) { return a > b ? a : b; }
std::uint64_t max_qword(std::uint64_t a, std::uint64_t b) { return a > b ? a : b; }

std::int32_t align_up_int32(std::int32_t value, std::int32_t alignment) {
  return static_cast<std::int32_t>(align_up_int64(value, alignment));
}

// Moves away from zero on both sides. With alignment 8, 13 has r = 5 and gives 13 + 3 = 16; -13
// has r = -5 and gives -13 - 3 = -16.
std::int64_t align_up_int64(std::int64_t value, std::int64_t alignment) {
  if (alignment <= 1) return value;
  std::int64_t r = value % alignment;  // truncates toward zero: r <= 0 for a negative value
  if (r == 0) return value;
  if (value >= 0) return wrap_add<std::int64_t>(value, alignment - r);
  return wrap_sub<std::int64_t>(value, alignment + r);
}

std::uint64_t align_up_qword(std::uint64_t value, std::uint64_t alignment) {
  if (alignment < 2) return value;
  // Dividing instead of masking lets the alignment be any number, not just a power of two: 13 at
  // alignment 6 gives 6 * (18 / 6) = 18.
  return alignment * ((value + alignment - 1) / alignment);
}

// For alignment 16 and offset 12 the remainders are 12 at 16, 4 at 8 and 0 at 4, so the result is
// 4. A positive alignment reaches 1 at the latest, and offset 0 returns it unchanged.
std::int32_t largest_dividing_alignment(std::int32_t alignment, std::int32_t offset) {
  if (alignment == 0) throw EDivByZero();
  // -1 divides everything (and INT32_MIN % -1 must not be evaluated).
  while (alignment != -1 && offset % alignment != 0) alignment /= 2;
  return alignment;
}

// Rounds up to the next class, so size 3 gives 4 and size 9 gives 16. Everything above 16 shares
// class 32; zero and negative sizes give 1.
std::int32_t size_alignment_class(std::int64_t size) {
  if (size > 16) return 32;
  if (size > 8) return 16;
  if (size > 4) return 8;
  if (size > 2) return 4;
  if (size == 2) return 2;
  return 1;
}

std::int32_t lookup_size_class_table(std::int64_t bit_length) {
  // Indexed by bit length minus one. The values do not rise steadily: 11 bits give 4 but 12 bits
  // give 2, so the table cannot be replaced by rounding up to whole bytes.
  static const std::uint8_t table[32] = {1, 1, 2, 1, 2, 2, 2, 1, 2, 2, 4, 2, 4, 4, 4, 2,
                                         4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
  if (bit_length >= 1 && bit_length <= 32) return table[bit_length - 1];
  // Lengths outside 1 to 32, zero and negative ones included, get the width of the target's 64-bit
  // or 32-bit word.
  return build_is_64bit ? 8 : 4;
}

bool offset_better_aligned(std::uint32_t new_offset, std::uint32_t old_offset, std::uint32_t limit) {
  // m is 64 bits wide so that doubling past 2^31 exceeds any 32-bit limit; in 32 bits it would
  // wrap to 0 and the remainder would divide by zero. The first power with different remainders
  // decides: offset 8 beats 4 at m = 8, where 0 < 4. Full equality returns false.
  for (std::uint64_t m = 2; m <= limit; m *= 2) {
    std::uint64_t n = new_offset % m;
    std::uint64_t o = old_offset % m;
    if (n < o) return true;
    if (n > o) return false;
  }
  return false;
}

std::int32_t bound_alignment(std::int32_t wanted, std::int32_t minimum, std::int32_t maximum) {
  // A bound of zero or below is switched off. The minimum is tested first, so it wins if it
  // exceeds the maximum.
  if (minimum > 0 && wanted < minimum) return minimum;
  if (maximum > 0 && wanted > maximum) return maximum;
  return wanted;
}

bool log2_if_power_of_two(std::int64_t value, std::int32_t& exponent) {
  if (value <= 0) return false;
  return uint64_log2_if_power_of_two(static_cast<std::uint64_t>(value), exponent);
}

std::int64_t round_up_to_power_of_two(std::int64_t value, std::int32_t& exponent) {
  // The upper bound keeps the shift below the sign bit: the largest accepted value, 2^62 - 1, ends
  // at e = 62. For 5 the loop stops at e = 3 and returns 8. Unlike the power-of-two tests, this
  // always writes the exponent.
  if (value < 1 || value > (std::int64_t{1} << 62) - 1) {
    exponent = -1;
    return 0;
  }
  std::int32_t e = 0;
  while ((std::int64_t{1} << e) < value) ++e;
  exponent = e;
  return std::int64_t{1} << e;
}

std::int64_t odd_at_least(std::int64_t value) { return value | 1; }

std::uint8_t mirror_byte_bits(std::uint8_t b) {
  static const std::uint8_t nibble[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
  // Each half is mirrored by the table and the halves change places: 0x13 has halves 1 and 3,
  // which become 8 and 12, giving 0xC8.
  return static_cast<std::uint8_t>((nibble[b & 15] << 4) | nibble[b >> 4]);
}

std::uint16_t mirror_word_bits(std::uint16_t w) {
  // The mirrored low byte becomes the high byte, so 0x0001 gives 0x8000; mirror_dword_bits does
  // the same with words.
  return static_cast<std::uint16_t>((mirror_byte_bits(static_cast<std::uint8_t>(w & 0xFF)) << 8) |
                                    mirror_byte_bits(static_cast<std::uint8_t>(w >> 8)));
}

std::uint32_t mirror_dword_bits(std::uint32_t d) {
  return (static_cast<std::uint32_t>(mirror_word_bits(static_cast<std::uint16_t>(d & 0xFFFF))) << 16) |
         mirror_word_bits(static_cast<std::uint16_t>(d >> 16));
}

double next_double_toward(double x, double y) {
  // The addition passes a NaN operand on as a NaN result.
  if (std::isnan(x) || std::isnan(y)) return x + y;
  if (x == y) return x;
  // Zero is handled apart because its sign bit need not agree with the direction; the result takes
  // its sign from y.
  if (x == 0.0) {
    double smallest = std::numeric_limits<double>::denorm_min();
    return y > 0 ? smallest : -smallest;
  }
  // Neighbouring finite doubles of one sign have neighbouring bit patterns, so adding or
  // subtracting 1 on the integer image gives the next value, also across an exponent change.
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  // Away from zero increases the magnitude bits, toward zero decreases them.
  if ((y > x) == (x > 0))
    ++bits;
  else
    --bits;
  double r;
  std::memcpy(&r, &bits, sizeof r);
  // Stepping beyond the largest finite double lands on infinity; x + x gives that infinity with
  // the right sign through an ordinary overflowing addition.
  if (std::isinf(r)) return x + x;
  return r;
}

// ---------------------------------------------------------------------------
// Constant-integer helpers

Tconstexprint constexprint_min(Tconstexprint a, Tconstexprint b) { return constexprint_le(a, b) ? a : b; }

Tconstexprint constexprint_max(Tconstexprint a, Tconstexprint b) { return constexprint_le(b, a) ? a : b; }

bool constexprint_log2_if_power_of_two(Tconstexprint v, std::int32_t& exponent) {
  // Tested before the bits are read as unsigned: the smallest signed 64-bit value has the pattern
  // of 2^63 and would otherwise pass as a power of two.
  if (constexprint_negative(v)) return false;
  return uint64_log2_if_power_of_two(v.uvalue, exponent);
}

bool constexprint_log2_of_magnitude(Tconstexprint v, std::int32_t& exponent) {
  if (constexprint_negative(v)) {
    // The negation below would overflow for this value, so it is refused although its magnitude is
    // 2^63. For -8 the magnitude 8 gives exponent 3.
    if (v.svalue == std::numeric_limits<std::int64_t>::min()) return false;
    return uint64_log2_if_power_of_two(static_cast<std::uint64_t>(-v.svalue), exponent);
  }
  return uint64_log2_if_power_of_two(v.uvalue, exponent);
}

// ---------------------------------------------------------------------------
// Characters and case

void build_case_tables() {
  for (int i = 0; i < 256; ++i) {
    upper_case_table[i] = static_cast<char>(i >= 'a' && i <= 'z' ? i - 32 : i);
    lower_case_table[i] = static_cast<char>(i >= 'A' && i <= 'Z' ? i + 32 : i);
  }
}

// The cast is needed where char is signed: a byte above 127 would otherwise be a negative index.
char upcase_char(char c) { return upper_case_table[static_cast<unsigned char>(c)]; }
char lowercase_char(char c) { return lower_case_table[static_cast<unsigned char>(c)]; }

shortstring upcase_shortstring(const shortstring& s) {
  shortstring r(s);
  return upcase_shortstring_in_place(r);
}

shortstring lowercase_shortstring(const shortstring& s) {
  shortstring r(s);
  for (int i = 1; i <= r.length(); ++i) r.at(i) = lowercase_char(r[i]);
  return r;
}

std::string upcase_ansistring(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = upcase_char(c);
  return r;
}

std::string lowercase_ansistring(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = lowercase_char(c);
  return r;
}

shortstring& upcase_shortstring_in_place(shortstring& s) {
  for (int i = 1; i <= s.length(); ++i) s.at(i) = upcase_char(s[i]);
  return s;
}

// Works without the case tables, so it needs no initialisation. Bytes not listed in the switch
// come back unchanged.
char lowercase_oem_char(char c) {
  unsigned char b = static_cast<unsigned char>(c);
  if (b >= 'A' && b <= 'Z') return static_cast<char>(b + 32);
  switch (b) {
    case 128: b = 135; break;
    case 142: b = 132; break;
    case 143: b = 134; break;
    case 144: b = 130; break;
    case 153: b = 148; break;
    case 154: b = 129; break;
    case 165: b = 164; break;
    case 226: b = 231; break;
    case 228: b = 229; break;
    case 232: b = 227; break;
    default: break;
  }
  return static_cast<char>(b);
}

// ---------------------------------------------------------------------------
// Short strings and text

shortstring trim_blanks_short(const shortstring& s) {
  int first = 1;
  int last = s.length();
  while (first <= last && is_blank_or_tab(s[first])) ++first;
  while (last >= first && is_blank_or_tab(s[last])) --last;
  // For a text of blanks only, first ends one above last, the length is 0 and the result is empty.
  return s.substr(first, last - first + 1);
}

shortstring trim_leading_blanks_short(const shortstring& s) {
  int first = 1;
  while (first < s.length() && is_blank_or_tab(s[first])) ++first;
  return s.substr(first, s.length() - first + 1);
}

shortstring blank_shortstring(int n) {
  if (n < 0) n = 0;
  if (n > 255) n = 255;
  return shortstring(std::string(static_cast<std::size_t>(n), ' '));
}

shortstring pad_right_short(const shortstring& s, int n) {
  // A text already n or longer is returned uncut; the 255 test in the loop ends it for larger n.
  shortstring r(s);
  while (r.length() < n && r.length() < 255) r.append(' ');
  return r;
}

// Takes the item off the front of s, so repeated calls walk the list: "a,b" with a comma returns
// "a" and leaves "b". Blanks are trimmed from s at the start of each call.
shortstring take_next_item(shortstring& s, char separator) {
  s = trim_blanks_short(s);
  if (!s.empty() && (s[1] == '"' || s[1] == '\'')) {
    char quote = s[1];
    int i = 2;
    while (i <= s.length()) {
      if (s[i] == quote) {
        if (i < s.length() && s[i + 1] == quote) {
          // Erasing shifts the second quote into position i, and the step over it keeps it from
          // being taken as the closing one: 'a''b' yields a'b.
          s.erase(i, 1);  // the first of the pair goes; step over the other
          ++i;
          continue;
        }
        // i stands on the closing quote, so i - 2 characters lie between the quotes. The erase
        // ends at that quote; what follows it, a separator included, stays in s.
        shortstring item = s.substr(2, i - 2);
        s.erase(1, i);
        return item;
      }
      ++i;
    }
    shortstring item = s;
    s = "";
    return item;
  }
  int p = s.pos(separator);
  if (p > 0) {
    shortstring item = s.substr(1, p - 1);
    s.erase(1, p);
    return item;
  }
  // Without a separator the whole rest is the last item, and s becomes empty.
  shortstring item = s;
  s = "";
  return item;
}

int last_char_position(char c, const shortstring& s) {
  for (int i = s.length(); i >= 1; --i)
    if (s[i] == c) return i;
  return 0;
}

int last_substring_position(const shortstring& sub, const shortstring& s) {
  if (sub.empty() || sub.length() > s.length()) return 0;
  for (int i = s.length() - sub.length() + 1; i >= 1; --i)
    if (std::memcmp(s.data() + i - 1, sub.data(), sub.length()) == 0) return i;
  return 0;
}

void replace_all_ignoring_case_short(shortstring& s, const shortstring& pattern, const shortstring& replacement) {
  // The result is built in a string of its own, so the view into s stays valid until the
  // assignment.
  s = replace_all_impl(s.view(), pattern.view(), replacement.view(), true);
}

void replace_all_ignoring_case(std::string& s, std::string_view pattern, std::string_view replacement) {
  s = replace_all_impl(s, pattern, replacement, true);
}

void replace_all_short(shortstring& s, const shortstring& pattern, const shortstring& replacement) {
  s = replace_all_impl(s.view(), pattern.view(), replacement.view(), false);
}

void replace_all_in_ansistring(std::string& s, std::string_view pattern, std::string_view replacement) {
  s = replace_all_impl(s, pattern, replacement, false);
}

bool matches_wildcard_pattern(const shortstring& pattern, const shortstring& s) {
  const int lp = pattern.length();
  const int ls = s.length();
  if (lp == 0) return ls == 0;
  int i = 0;
  int j = 0;
  bool found = true;
  for (;;) {
    ++i;
    if (i > lp) break;
    ++j;
    if (j > ls) break;
    switch (pattern[i]) {
      case '?':
        found = true;
        break;
      // The star gives up characters until one equals the pattern character behind it, then
      // commits to that place. So "a*c" matches "abc", but "a*bc" fails on "abbc": the first b is
      // taken and c then meets the second b.
      case '*':
        found = true;
        if (i == lp) {
          j = ls;
        } else if (pattern[i + 1] != s[j]) {
          if (j < ls) --i;  // the star swallows s[j] and is looked at again
        } else if (j > 1) {
          --j;  // s[j] is matched against the character after the star
        }
        break;
      default:
        found = pattern[i] == s[j] || s[j] == '?';
        break;
    }
    if (!found) break;
  }
  // The text must be used up, and the pattern too, except that one last star may remain: "ab*"
  // matches "ab". Pattern "ab" fails on "abc" because j stops at 2.
  return found && j >= ls && (i > lp || (i == lp && pattern[i] == '*'));
}

shortstring backslash_escape_chars_in_set(const shortstring& s, const charset& set) {
  shortstring r;
  for (int i = 1; i <= s.length(); ++i) {
    char c = s[i];
    // Line feed and carriage return get their letter form only when the set contains them, and a
    // backslash is doubled only when it is in the set.
    if (!in_charset(c, set)) {
      r.append(c);
    } else if (c == '\n') {
      r.append("\\n");
    } else if (c == '\r') {
      r.append("\\r");
    } else {
      r.append('\\');
      r.append(c);
    }
  }
  return r;
}

shortstring octal_escape_chars_in_set(const shortstring& s, const charset& set) {
  shortstring r;
  for (int i = 1; i <= s.length(); ++i) {
    char c = s[i];
    if (!in_charset(c, set)) {
      r.append(c);
      continue;
    }
    // Going through unsigned char keeps the code within 0 to 255, so the text has at most a
    // backslash and four digits and fits buf.
    unsigned code = static_cast<unsigned char>(c);
    char buf[8];
    std::snprintf(buf, sizeof buf, code < 64 ? "\\%03o" : "\\%04o", code);
    r.append(buf);
  }
  return r;
}

bool unquote_ansistring(std::string& s) {
  if (s.empty() || s[0] != '\'') return false;
  // Collected apart so that s stays unchanged if no closing quote turns up. Text behind the
  // closing quote is dropped: 'it''s' x gives it's.
  std::string text;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i] != '\'') {
      text.push_back(s[i]);
    } else if (i + 1 < s.size() && s[i + 1] == '\'') {
      text.push_back('\'');
      ++i;
    } else {
      s = std::move(text);
      return true;
    }
  }
  return false;
}

int compare_shortstrings(const shortstring& a, const shortstring& b) {
  int n = a.length() < b.length() ? a.length() : b.length();
  for (int i = 1; i <= n; ++i) {
    // Bytes compare as unsigned, so those above 127 sort after ASCII whether or not char is
    // signed.
    int d = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
    if (d != 0) return d;
  }
  return a.length() - b.length();
}

int compare_shortstrings_ignoring_case(shortstring& a, shortstring& b) {
  upcase_shortstring_in_place(a);
  upcase_shortstring_in_place(b);
  return compare_shortstrings(a, b);
}

// Digit runs compare by value, so "1.10" ranks above "1.9" (10 - 9 = 1), and the text between runs
// compares by byte. If neither side has a digit where a run is due, the result is 0.
std::int32_t compare_in_natural_order(shortstring& a, shortstring& b) {
  // Reads the digit run at p (advancing p); false when there is none.  Runs
  // beyond the 32-bit range are read as the largest 32-bit value.
  auto read_number = [](const shortstring& s, int& p, std::int64_t& value) {
    if (p > s.length() || !is_digit(s[p])) return false;
    value = 0;
    while (p <= s.length() && is_digit(s[p])) {
      value = value * 10 + (s[p] - '0');
      // Capping after each digit keeps the multiplication within 64 bits and lets the difference
      // na - nb fit the 32-bit result.
      if (value > std::numeric_limits<std::int32_t>::max()) value = std::numeric_limits<std::int32_t>::max();
      ++p;
    }
    return true;
  };
  int p = 1;
  int q = 1;
  for (;;) {
    std::int64_t na = 0;
    std::int64_t nb = 0;
    bool has_a = read_number(a, p, na);
    bool has_b = read_number(b, q, nb);
    if (!has_a) return has_b ? -1 : 0;
    if (!has_b) return 1;
    if (na != nb) return static_cast<std::int32_t>(na - nb);
    // The side that has ended gets another component to compare: "2.6" against "2.6.1" becomes
    // "2.6.0" and gives 0 - 1 = -1. When both have ended, b gets the ".0", and the leftover dot
    // makes the result 1.
    if (p > a.length() && q <= b.length())
      a += ".0";
    else if (q > b.length())
      b += ".0";
    while (p <= a.length() && !is_digit(a[p]) && q <= b.length() && !is_digit(b[q])) {
      int d = static_cast<unsigned char>(a[p]) - static_cast<unsigned char>(b[q]);
      if (d != 0) return d;
      ++p;
      ++q;
    }
    if (p <= a.length() && !is_digit(a[p])) return -1;
    if (q <= b.length() && !is_digit(b[q])) return 1;
    if (!(q > b.length() || is_digit(b[q]))) return 1;
  }
}

int compare_byte_ranges(const void* p, const void* q, std::int32_t length_p, std::int32_t length_q) {
  std::int32_t n = length_p < length_q ? length_p : length_q;
  // With a common length of zero the pointers are not read, and the lengths alone decide.
  if (n > 0) {
    int c = std::memcmp(p, q, static_cast<std::size_t>(n));
    if (c < 0) return -1;
    if (c > 0) return 1;
  }
  if (length_p < length_q) return -1;
  if (length_p > length_q) return 1;
  return 0;
}

// ---------------------------------------------------------------------------
// Number texts

shortstring format_with_thousand_dots(std::int32_t n) {
  shortstring digits = int32_to_text(n);
  shortstring r;
  int i = 1;
  // Without this step "-123" would get a dot after the sign, since three characters are still to
  // come there.
  if (n < 0) r.append(digits[i++]);  // never a dot right after the minus sign
  for (; i <= digits.length(); ++i) {
    r.append(digits[i]);
    int left = digits.length() - i;  // digits still to come
    if (left > 0 && left % 3 == 0) r.append('.');
  }
  return r;
}

shortstring int32_to_text(std::int32_t n) { return int64_to_text(n); }

shortstring int64_to_text(std::int64_t n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(n));
  return shortstring(buf);
}

shortstring qword_to_text(std::uint64_t n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(n));
  return shortstring(buf);
}

shortstring int64_to_text_with_plus(std::int64_t n) {
  if (n < 0) return int64_to_text(n);
  shortstring r("+");
  r += int64_to_text(n);
  return r;
}

shortstring real_to_text(double x) {
  if (std::isnan(x)) return shortstring(" Nan");
  if (std::isinf(x)) return shortstring(x > 0 ? " +Inf" : " -Inf");
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.16E", x);
  // The exponent gets at least three digits.
  std::string_view t(buf);
  std::size_t e = t.find('E');
  shortstring r;
  if (!std::signbit(x)) r.append(' ');
  // e + 2 is the position behind the E and its sign. 1.0 prints as 1.0000000000000000E+00, which
  // has two exponent digits, so one zero is put in to give E+000.
  if (e == std::string_view::npos || e + 2 > t.size()) {
    r.append(t);
    return r;
  }
  r.append(t.substr(0, e + 2));
  for (std::size_t digits = t.size() - (e + 2); digits < 3; ++digits) r.append('0');
  r.append(t.substr(e + 2));
  return r;
}

bool is_integer_text(const shortstring& s) {
  std::string_view t = s.view();
  std::size_t i = 0;
  while (i < t.size() && is_blank_or_tab(t[i])) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    negative = t[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < t.size() && t[i] == '$') {
    base = 16;
    ++i;
  } else if (i < t.size() && t[i] == '&') {
    base = 8;
    ++i;
  } else if (i < t.size() && t[i] == '%') {
    base = 2;
    ++i;
  } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A sign or base prefix without digits behind it is no number.
  if (i >= t.size()) return false;
  // The negative range reaches one further: "-2147483648" passes and "2147483648" does not. The
  // limit holds for every base, so "$FFFFFFFF" is refused as well.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
  std::uint64_t value = 0;
  for (; i < t.size(); ++i) {
    int d = digit_value(t[i], base);
    if (d < 0) return false;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
    if (value > limit) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Short-text compression

shortstring compress_short_text(const shortstring& s) {
  shortstring out;
  if (s.empty()) return out;
  tlzw_dictionary dict;
  std::uint8_t w = static_cast<std::uint8_t>(s[1]);
  // An entry that extends a code is added later than that code and has a higher number, so after a
  // match the search can go on from there instead of from 128.
  int search_from = 128;
  for (int k = 2; k <= s.length(); ++k) {
    std::uint8_t c = static_cast<std::uint8_t>(s[k]);
    bool found = false;
    for (int code = search_from; code <= dict.last_code; ++code) {
      if (dict.prefix[code] == w && dict.suffix[code] == c) {
        w = static_cast<std::uint8_t>(code);
        search_from = code;
        found = true;
        break;
      }
    }
    if (found) continue;
    // w is the longest known text; it goes out, and w plus c becomes a new entry. For "aaaa" the
    // output is a, 128, a, where 128 stands for "aa".
    out.append(static_cast<char>(w));
    dict.add_or_reset(w, c);
    w = c;
    search_from = 128;
  }
  out.append(static_cast<char>(w));
  return out;
}

shortstring expand_short_text(const shortstring& s) {
  shortstring out;
  if (s.empty()) return out;
  tlzw_dictionary dict;
  std::uint8_t prev = static_cast<std::uint8_t>(s[1]);
  out.append(dict.decode(prev));
  for (int k = 2; k <= s.length(); ++k) {
    std::uint8_t code = static_cast<std::uint8_t>(s[k]);
    std::string entry;
    // The compressor can send a code it has only just created, one step before this side adds it.
    // Such an entry is the previous text plus its own first character: in a, 128, a the code 128
    // expands to "a" + "a".
    if (code > dict.last_code) {
      entry = dict.decode(prev);
      entry.push_back(entry[0]);
    } else {
      entry = dict.decode(code);
    }
    out.append(entry);
    // Adds the entry the compressor made when it sent the previous code, so this side runs one
    // entry behind.
    dict.add_or_reset(prev, static_cast<std::uint8_t>(entry[0]));
    prev = code;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Zero-terminated texts and heap copies

char* ansistring_to_new_pchar(std::string_view s) {
  // The size comes from the view, so zero bytes inside the text are copied too.
  char* p = new char[s.size() + 1];
  if (!s.empty()) std::memcpy(p, s.data(), s.size());
  p[s.size()] = '\0';
  return p;
}

char* shortstring_to_new_pchar(const shortstring& s) { return ansistring_to_new_pchar(s.view()); }

char* ansistring_copy_with_terminator(std::string_view s) { return ansistring_to_new_pchar(s); }

pshortstring new_shortstring_copy(const shortstring& s) { return pshortstring(s.view()); }

// Keeps the first position bytes of text and drops the rest: "abcdef" with 3 and tail "XY" with 2
// gives "abcXY". Neither length is checked against its text, so both blocks must hold that many
// bytes; a count of zero leaves its pointer unread.
char* insert_into_pchar(const char* text, const char* tail, std::int32_t position, std::int32_t tail_length) {
  if (position < 0) position = 0;
  if (tail_length < 0) tail_length = 0;
  char* p = new char[static_cast<std::size_t>(position) + static_cast<std::size_t>(tail_length) + 1];
  if (position > 0) std::memcpy(p, text, static_cast<std::size_t>(position));
  if (tail_length > 0) std::memcpy(p + position, tail, static_cast<std::size_t>(tail_length));
  p[position + tail_length] = '\0';
  return p;
}

void pchar_to_shortstring_in_place(char* buffer) {
  std::size_t n = std::strlen(buffer);
  if (n > 255) n = 255;
  // Source and target overlap by all but one byte, hence memmove. The length is taken first
  // because the shift overwrites the terminating zero.
  std::memmove(buffer + 1, buffer, n);
  buffer[0] = static_cast<char>(static_cast<unsigned char>(n));
}

void shortstring_to_pchar_in_place(char* buffer) {
  // Read before the shift, which overwrites the length byte. The result takes n + 1 bytes, the
  // same as before.
  std::size_t n = static_cast<unsigned char>(buffer[0]);
  std::memmove(buffer, buffer + 1, n);
  buffer[n] = '\0';
}

// Takes the pointer by reference, so the caller's variable becomes null and a second call does
// nothing. The block must come from new[].
void free_memory_and_clear(char*& p) {
  if (p != nullptr) {
    delete[] p;
    p = nullptr;
  }
}

void dispose_buffer_and_clear(unsigned char*& p) {
  if (p != nullptr) {
    delete[] p;
    p = nullptr;
  }
}

}  // namespace qxc
