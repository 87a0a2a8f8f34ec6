// The compiler's wide strings (growable arrays of 16-bit units) and the
// conversion of 8-bit text between code pages through character maps:
// the built-in maps, maps loaded from map files, and UTF-8 decoding and
// encoding.  See docs/codepage-maps.md for the map-file format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/shortstr.h"

namespace qxc {

// ---------------------------------------------------------------------------
// Wide strings.

using tcompilerwidechar = std::uint16_t;

struct _tcompilerwidestring {
  tcompilerwidechar* units;
  std::int64_t capacity;  // in units
  std::int64_t length;    // in units
};
using tcompilerwidecharptr = _tcompilerwidestring*;

// A new empty wide string: no units, capacity 0, length 0.
void widestring_create(tcompilerwidecharptr& ws);
// Frees the units and the record; ws becomes nil.  Nil is accepted.
void widestring_free(tcompilerwidecharptr& ws);
// The unit at a 0-based index (below the length).
tcompilerwidechar widestring_unit_at(const _tcompilerwidestring* ws, std::int64_t index);
std::int64_t widestring_unit_count(const _tcompilerwidestring* ws);
// When the capacity is smaller, the units are reallocated to exactly that
// many.
void widestring_ensure_capacity(tcompilerwidecharptr ws, std::int64_t units);
// Sets the length, ensuring the capacity first; new units are not cleared.
void widestring_resize(tcompilerwidecharptr ws, std::int64_t length);
// When the string is full its capacity becomes length + 16.
void widestring_append_unit(tcompilerwidecharptr ws, tcompilerwidechar unit);
void widestring_append(tcompilerwidecharptr ws, const _tcompilerwidestring* other);
// The target gets the source's length and units.
void widestring_copy_to(const _tcompilerwidestring* source, tcompilerwidecharptr target);
// Negative, zero or positive: 0 for the same string; else the first unit
// that differs within the shorter length (unsigned); else the difference of
// the lengths.
std::int64_t widestring_order(const _tcompilerwidestring* a, const _tcompilerwidestring* b);
// A unit above 127.
bool widestring_has_non_ascii(const _tcompilerwidestring* ws);

// ---------------------------------------------------------------------------
// Code pages with a meaning of their own.

inline constexpr std::uint16_t cp_none = 0;        // "the default code page"
inline constexpr std::uint16_t cp_utf16 = 1200;    // little-endian UTF-16
inline constexpr std::uint16_t cp_utf16be = 1201;  // big-endian UTF-16
inline constexpr std::uint16_t cp_ascii = 20127;   // US-ASCII
inline constexpr std::uint16_t cp_latin1 = 28591;  // ISO 8859-1
inline constexpr std::uint16_t cp_utf8 = 65001;    // converted algorithmically, never by a map
inline constexpr std::uint16_t cp_raw = 65535;     // raw bytes: no code page

// The byte that a Unicode value without a byte in the target map becomes.
inline constexpr char unmappable_char = '?';
// The Unicode value of a byte that a map lists as undefined, and of every
// ill-formed part of a UTF-8 text.
inline constexpr tcompilerwidechar replacement_unit = 0xFFFD;

// Internal errors of the conversions (reported through
// utility_internal_error_procedure of driver/utilroutines.h).
inline constexpr std::int32_t ie_convert_to_utf8 = 2015092701;      // widestring_to_code_page_text to 65001
inline constexpr std::int32_t ie_no_code_page_map = 2015092702;     // a conversion needs a map that is not there

// ---------------------------------------------------------------------------
// Character maps.

// The map of one 8-bit code page: the Unicode value of every byte up to the
// last one it describes, and the reverse mapping.
class tcodepagemap {
 public:
  std::uint16_t code_page = 0;
  std::string name;     // lower case, e.g. "cp1252"
  std::string aliases;  // further lower-case names, separated by blanks
  std::uint8_t last_char = 0;
  // Bytes above last_char map to 0; undefined bytes to replacement_unit.
  tcompilerwidechar to_unicode[256] = {};

  // The byte of a Unicode value; unmappable_char when the map has none.
  // Where several bytes have the value, the lowest.
  char unicode_to_byte(tcompilerwidechar unicode) const;
  // Whether the lower-case name is the map's name or one of its aliases.
  bool has_name(std::string_view lower_name) const;
  // Builds the reverse table from to_unicode; called by the registration.
  void build_reverse_table();

 private:
  // Unicode value << 8 | byte, sorted; undefined bytes left out.
  std::uint32_t reverse_[256] = {};
  int reverse_count_ = 0;
};

// The registered map of a code page, nil when there is none (the built-in
// maps are always registered).  Never a map for 65001.
const tcodepagemap* find_code_page_map(std::uint16_t code_page);
// The registered map with that name or alias (any case), nil when none.
const tcodepagemap* find_code_page_map_by_name(std::string_view name);

// Loads "<directory>/<name>.txt" (name lower-cased) and registers it under
// that name unless a map of that name is registered already; the registered
// map or nil.  The code page comes from the file's "codepage" line, else
// from a name "cp<number>".
const tcodepagemap* load_code_page_map_from_directory(const std::string& directory, std::string_view name);
// Loads a map file for the given code page and registers it under the name
// "cp<number>", replacing an earlier map of that code page (the built-in
// maps included).  On failure false, with the reason in error_text.
bool load_code_page_map_file(const std::string& file_name, std::uint16_t code_page, std::string& error_text);
// Reads a map from text in the map-file format.  On failure false, with
// the reason (and line number) in error_text.
bool parse_code_page_map(std::string_view text, tcodepagemap& map, std::string& error_text);

// The directory searched for maps that are not loaded: the "charset"
// subdirectory of code_page_map_dir (with a trailing separator), or empty
// when code_page_map_dir is empty.
std::string code_page_map_directory();

// ---------------------------------------------------------------------------
// UTF-8.  Ill-formed input is decoded as the Unicode standard recommends:
// every maximal part of a sequence that cannot be completed (a stray
// continuation byte, a byte that can never occur, an overlong form, a
// surrogate or a value beyond 0x10FFFF, a sequence cut short) becomes one
// replacement_unit, and decoding goes on at the byte that broke it.

// Decodes count bytes into at most count units (fewer with multi-byte
// sequences; values above 0xFFFF become surrogate pairs).  target may be nil
// to measure.  Returns the units produced; code_points (when not nil) gets
// the number of characters.
std::int64_t utf8_decode(const char* text, std::int64_t count, tcompilerwidechar* target,
                         std::int64_t* code_points = nullptr);
// Encodes count units (surrogate pairs joined, a lone surrogate as the
// replacement character) into target, which may be nil to measure.
// Returns the bytes produced.
std::int64_t utf8_encode(const tcompilerwidechar* units, std::int64_t count, char* target);

// ---------------------------------------------------------------------------
// The default code page of the system, taken from the locale.

extern std::uint16_t default_system_code_page;
// The code page of the locale's character set: the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty decides; a character set
// after "." (up to "@") named UTF-8 gives 65001, one known by name to the
// maps gives its code page; "C", "POSIX", no locale or an unknown set give
// 20127.
std::uint16_t code_page_of_locale();
void set_default_system_code_page_from_locale();

// ---------------------------------------------------------------------------
// Conversions.

// Under source code page 65001 the byte value itself; else the Unicode
// value of the byte in the source code page's map (0 beyond its last byte).
tcompilerwidechar char_to_unicode_current_code_page(char c);
// The reverse mapping through the source code page's map; under 65001 the
// low byte unchanged.
char unicode_to_char_current_code_page(tcompilerwidechar u);
// ws gets the text: without convert every byte widened unchanged; with it,
// 65001 decodes UTF-8 (the length becomes the units produced) and any other
// code page maps each byte through its map.
void widestring_from_code_page_text(const char* text, std::int64_t count, std::uint16_t code_page,
                                    tcompilerwidecharptr ws, bool convert);
// Every unit mapped back to one byte of buffer (which holds the unit
// count; no zero byte is added).  Code page 0 or 0xFFFF is the source code
// page; 65001 is internal error 2015092701.
void widestring_to_code_page_text(const _tcompilerwidestring* ws, char* buffer, std::uint16_t code_page);
// The text, in the given code page, converted to the default system code
// page (through Unicode: UTF-8 on either side, maps for the others).
// Unchanged for code page 0 or 0xFFFF, for the default system code page
// itself, and when either side has no map; characters the target cannot
// show become unmappable_char.
std::string convert_to_default_system_code_page(std::string_view text, std::uint16_t code_page);
// A map of that (lower-cased) name is registered or can be loaded from the
// map directory.
bool charset_name_available(std::string_view name);
// A map for the code page is registered, or the map "cp<number>" can be
// loaded from the map directory.  False for 65001, which needs no map.
bool code_page_supported(std::uint16_t code_page);
// Each byte to Unicode through the source map (0 beyond its last byte) and
// back through the target map.  text and buffer may be the same.
void convert_between_code_pages(const char* text, std::int64_t count, std::uint16_t from_code_page, char* buffer,
                                std::uint16_t to_code_page);
// The code page of the registered map with that (lower-cased) name; 0 when
// there is none.
std::uint16_t code_page_by_name(std::string_view name);
// The characters of a text in the default system code page: 0 when empty;
// under 65001 the code points; without a map the byte count; else the
// length up to the first zero byte of its conversion to ISO 8859-1.
std::int64_t text_length_in_characters(const char* text, std::int64_t count);
std::int64_t shortstring_length_in_characters(const shortstring& s);

// ---------------------------------------------------------------------------
// Unit state.

// Only the built-in maps registered; the default system code page 20127.
void reset_widechars_state();

}  // namespace qxc
