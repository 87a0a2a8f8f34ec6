// Tests of the compiler's wide strings, the code-page maps (built-in and
// loaded from map files), UTF-8 decoding and encoding, and the conversions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "driver/globals.h"
#include "driver/utilroutines.h"
#include "driver/widechars.h"

using namespace qxc;

namespace {

// Codes arrive here in the order they are raised, so a test compares the whole list and sees both
// a missing and a surplus report. The list sits outside the fixture because record_error is a
// plain function without an object.
std::vector<std::int32_t> reported_errors;
void record_error(std::int32_t code) { reported_errors.push_back(code); }

// Each test starts with freshly reset maps, Latin-1 as the source code page, no map directory, and
// internal errors diverted into reported_errors.
class WideCharsTest : public ::testing::Test {
 protected:
  // The globals are saved before they are overwritten, and after the reset, so TearDown puts back
  // the values that were in force once the reset was done.
  void SetUp() override {
    reset_widechars_state();
    saved_settings_ = current_settings;
    saved_map_dir_ = code_page_map_dir;
    saved_error_proc_ = utility_internal_error_procedure;
    // record_error returns to its caller, so the code under test runs on after an internal error.
    // Tests can therefore check the fallback result as well as the code.
    utility_internal_error_procedure = record_error;
    reported_errors.clear();
    current_settings.source_code_page = cp_latin1;
    code_page_map_dir.clear();
  }
  // The second reset drops maps that the test loaded from files, so a later test finds the
  // built-in ones. The directory is removed only if make_map_dir created one.
  void TearDown() override {
    current_settings = saved_settings_;
    code_page_map_dir = saved_map_dir_;
    utility_internal_error_procedure = saved_error_proc_;
    reset_widechars_state();
    if (!temp_dir_.empty()) std::filesystem::remove_all(temp_dir_);
  }

  // A fresh map directory: <temp>/charset/ with the given files.
  void make_map_dir(const std::vector<std::pair<std::string, std::string>>& files) {
    // mkdtemp replaces the six X in place with the name it chose, so this has to be a writable
    // array.
    char templ[] = "/tmp/widechars_test_XXXXXX";
    // A failing ASSERT leaves only this helper. temp_dir_ is then still empty and TearDown has
    // nothing to remove.
    ASSERT_NE(mkdtemp(templ), nullptr);
    temp_dir_ = templ;
    std::filesystem::create_directory(temp_dir_ + "/charset");
    // An ofstream creates no directories, so charset has to exist first. Each stream is a
    // temporary that closes at the end of the statement, so the text is on disk before a lookup
    // reads it.
    for (const auto& [name, text] : files) std::ofstream(temp_dir_ + "/charset/" + name) << text;
    // The setting ends in a slash and stops above charset: "mycp" is looked for as
    // <temp>/charset/mycp.txt.
    code_page_map_dir = temp_dir_ + "/";
  }

  // Kept without a trailing slash, unlike code_page_map_dir. Empty means that no directory was
  // made.
  std::string temp_dir_;

 private:
  tsettings saved_settings_{};
  std::string saved_map_dir_;
  tutility_error_proc saved_error_proc_ = nullptr;
};

// A wide string that frees itself.
struct WS {
  // Owned by this object. A test that frees the string itself has to set p to null afterwards,
  // since the destructor frees it again and accepts null.
  tcompilerwidecharptr p = nullptr;
  WS() { widestring_create(p); }
  // Delegating to the default constructor means that p exists before the first unit is appended.
  explicit WS(const std::vector<tcompilerwidechar>& units) : WS() {
    for (tcompilerwidechar u : units) widestring_append_unit(p, u);
  }
  ~WS() { widestring_free(p); }
  // Copies up to the length and not the capacity, so spare room never enters a comparison. A
  // string that holds nothing has null units and length 0, which gives an empty vector.
  std::vector<tcompilerwidechar> units() const {
    return std::vector<tcompilerwidechar>(p->units, p->units + p->length);
  }
};

// Passes the size of the string along, so zero bytes are decoded like others and do not end the
// text. The final true asks for conversion; with false each byte would just be widened.
std::vector<tcompilerwidechar> decode(const std::string& bytes, std::uint16_t code_page) {
  WS ws;
  widestring_from_code_page_text(bytes.data(), static_cast<std::int64_t>(bytes.size()), code_page, ws.p, true);
  return ws.units();
}

// ---------------------------------------------------------------------------
// Wide strings.

TEST_F(WideCharsTest, AppendingGrowsBySixteenAndOtherOperationsExactly) {
  // Creating a string reserves no room: the first append makes the first step of 16.
  WS ws;
  EXPECT_EQ(ws.p->capacity, 0);
  EXPECT_EQ(ws.p->units, nullptr);
  widestring_append_unit(ws.p, 'a');
  EXPECT_EQ(ws.p->capacity, 16);
  // Adds units 1 to 15, which brings the length to exactly 16. The capacity must not move yet,
  // since growth is due only when a unit no longer fits.
  for (int i = 1; i < 16; ++i) widestring_append_unit(ws.p, static_cast<tcompilerwidechar>('a' + i));
  EXPECT_EQ(ws.p->capacity, 16);
  // The seventeenth unit is the first one without room, so the capacity goes from 16 to 32.
  widestring_append_unit(ws.p, 0x20AC);
  EXPECT_EQ(ws.p->capacity, 32);
  EXPECT_EQ(widestring_unit_count(ws.p), 17);
  EXPECT_EQ(widestring_unit_at(ws.p, 0), 'a');
  EXPECT_EQ(widestring_unit_at(ws.p, 16), 0x20AC);

  // Appending a string to itself doubles it; the room is exactly the length.
  widestring_append(ws.p, ws.p);
  // 17 units plus 17 units make 34, two more than the room of 32. Source and destination are the
  // same string, so its units have to stay readable while the room grows.
  EXPECT_EQ(ws.p->length, 34);
  EXPECT_EQ(ws.p->capacity, 34);
  // Unit 17 is the first of the second half and unit 33 its last, so both ends of the copied part
  // are checked.
  EXPECT_EQ(widestring_unit_at(ws.p, 17), 'a');
  EXPECT_EQ(widestring_unit_at(ws.p, 33), 0x20AC);

  widestring_ensure_capacity(ws.p, 10);  // never shrinks
  EXPECT_EQ(ws.p->capacity, 34);
  widestring_resize(ws.p, 40);
  EXPECT_EQ(ws.p->capacity, 40);
  EXPECT_EQ(ws.p->length, 40);
  // Shortening changes the length only. The first three units, a, b and c, stay in place and are
  // what the copy below receives.
  widestring_resize(ws.p, 3);
  EXPECT_EQ(ws.p->capacity, 40);

  // The destination starts with five units and the source has three, so the copy also has to
  // shorten its target.
  WS copy({'x', 'y', 'z', 'w', 'v'});
  widestring_copy_to(ws.p, copy.p);
  EXPECT_EQ(copy.units(), (std::vector<tcompilerwidechar>{'a', 'b', 'c'}));
  EXPECT_FALSE(widestring_has_non_ascii(copy.p));
  // 128 is the smallest unit beyond ASCII, so this pins the limit exactly.
  widestring_append_unit(copy.p, 128);
  EXPECT_TRUE(widestring_has_non_ascii(copy.p));

  // widestring_free clears just the variable it is given. copy.p would still point to the released
  // string, so it is set to null before the destructor of copy runs.
  tcompilerwidecharptr freed = copy.p;
  widestring_free(freed);
  EXPECT_EQ(freed, nullptr);
  copy.p = nullptr;
  widestring_free(freed);  // nil is accepted
}

TEST_F(WideCharsTest, OrderComparesUnsignedUnitsThenLengths) {
  struct Case {
    std::vector<tcompilerwidechar> a, b;
    // Only the sign of widestring_order is promised here, not its size.
    int sign;
  } const cases[] = {
      {{}, {}, 0},
      {{'a', 'b'}, {'a', 'b'}, 0},
      {{'a', 'b'}, {'a', 'b', 'c'}, -1},  // a prefix comes first
      {{'a', 'b', 'c'}, {'a', 'b'}, 1},
      {{'a', 'z'}, {'b'}, -1},            // the first difference wins over length
      {{0xFFFF}, {0x0001}, 1},            // units compare unsigned
      {{0x8000, 'a'}, {0x7FFF, 'z'}, 1},
  };
  for (const Case& c : cases) {
    WS a(c.a), b(c.b);
    std::int64_t order = widestring_order(a.p, b.p);
    // Reduces any order to -1, 0 or 1: for -5 the two comparisons give 0 - 1 = -1. The pointer
    // difference in the message is the index of the case.
    EXPECT_EQ((order > 0) - (order < 0), c.sign) << "case " << (&c - cases);
  }
  // Both arguments are the same string, not two equal ones.
  WS same({'q'});
  EXPECT_EQ(widestring_order(same.p, same.p), 0);
}

// ---------------------------------------------------------------------------
// Built-in maps.

TEST_F(WideCharsTest, BuiltInMapsConvertBytesBothWays) {
  // There are two answers for a byte without a character: 0 when it lies beyond the last byte of
  // the map, and replacement_unit when the map covers the byte but leaves it undefined.
  struct Case {
    std::uint16_t code_page;
    unsigned char byte;
    tcompilerwidechar unicode;
  } const cases[] = {
      {20127, 0x41, 0x0041}, {20127, 0x7F, 0x007F}, {20127, 0xC0, 0x0000},  // beyond the last byte
      {28591, 0xE9, 0x00E9}, {28591, 0x80, 0x0080},
      {28592, 0xA1, 0x0104}, {28592, 0xFF, 0x02D9}, {28592, 0xB7, 0x02C7},
      {28595, 0xB0, 0x0410}, {28595, 0xF0, 0x2116}, {28595, 0xFD, 0x00A7},
      {28599, 0xDD, 0x0130}, {28599, 0xFE, 0x015F},
      {28605, 0xA4, 0x20AC}, {28605, 0xBE, 0x0178},
      {1250, 0x8C, 0x015A}, {1250, 0xA5, 0x0104}, {1250, 0xFF, 0x02D9},
      {1251, 0xC0, 0x0410}, {1251, 0xFF, 0x044F}, {1251, 0xB9, 0x2116}, {1251, 0x88, 0x20AC},
      {1252, 0x80, 0x20AC}, {1252, 0x9F, 0x0178}, {1252, 0x8A, 0x0160}, {1252, 0xE4, 0x00E4},
      {1252, 0x81, replacement_unit},  // undefined
      {437, 0x80, 0x00C7}, {437, 0xE1, 0x00DF}, {437, 0x9E, 0x20A7}, {437, 0xFF, 0x00A0},
      {850, 0x9B, 0x00F8}, {850, 0xD5, 0x0131}, {850, 0xF2, 0x2017},
      {866, 0x80, 0x0410}, {866, 0xE0, 0x0440}, {866, 0xF0, 0x0401}, {866, 0xFC, 0x2116},
      {20866, 0xC1, 0x0430}, {20866, 0xE1, 0x0410}, {20866, 0xB3, 0x0401}, {20866, 0x9A, 0x00A0},
  };
  for (const Case& c : cases) {
    std::string text(1, static_cast<char>(c.byte));
    std::vector<tcompilerwidechar> got = decode(text, c.code_page);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], c.unicode) << "code page " << c.code_page << " byte " << int(c.byte);
    // The way back is tried only for real characters. 0 and replacement_unit stand for a missing
    // value and cannot lead back to the byte: 0xC0 in 20127 gives 0, which belongs to byte 0.
    if (c.unicode != 0 && c.unicode != replacement_unit) {
      WS ws({c.unicode});
      // One unit becomes one byte and no terminator is written, so a single char is enough room.
      char back = 0;
      widestring_to_code_page_text(ws.p, &back, c.code_page);
      EXPECT_EQ(static_cast<unsigned char>(back), c.byte) << "code page " << c.code_page;
    }
  }
  EXPECT_TRUE(reported_errors.empty());
}

// Every byte a built-in map defines comes back from its Unicode value: a
// value entered twice in a table would send one of its bytes elsewhere.
TEST_F(WideCharsTest, EveryBuiltInMapIsOneToOneAndAsciiBelow128) {
  // Adding a built-in map means adding its number to this list, or the new table goes unchecked
  // here.
  for (std::uint16_t cp : {20127, 28591, 28592, 28595, 28599, 28605, 1250, 1251, 1252, 437, 850, 866, 20866}) {
    const tcodepagemap* map = find_code_page_map(cp);
    // The assertion ends the test before a missing map is dereferenced below.
    ASSERT_NE(map, nullptr) << cp;
    EXPECT_EQ(map->code_page, cp);
    for (int b = 0; b < 128; ++b) EXPECT_EQ(map->to_unicode[b], b) << cp;
    // b is an int because an unsigned char could never exceed a last_char of 255 and the loop
    // would not end. For 20127 the loop stops after 127.
    for (int b = 0; b <= map->last_char; ++b) {
      tcompilerwidechar u = map->to_unicode[b];
      // Undefined bytes share this one value, so it has no single byte to return to.
      if (u == replacement_unit) continue;
      EXPECT_EQ(static_cast<unsigned char>(map->unicode_to_byte(u)), b) << "code page " << cp << " byte " << b;
    }
  }
  EXPECT_EQ(find_code_page_map(20127)->last_char, 127);
  EXPECT_EQ(find_code_page_map(1252)->last_char, 255);
}

TEST_F(WideCharsTest, UnknownCodePointsBecomeAQuestionMark) {
  struct Case {
    std::uint16_t code_page;
    tcompilerwidechar unicode;
  } const cases[] = {
      {1252, 0x4E2D}, {1252, replacement_unit}, {1252, 0x0410}, {20127, 0x00E9},
      {28591, 0x0100}, {866, 0x00E9}, {437, 0x20AC},
  };
  for (const Case& c : cases) {
    // The neighbours a and b show that the question mark takes exactly one place and that
    // conversion goes on after it.
    WS ws({'a', c.unicode, 'b'});
    char out[3] = {};
    widestring_to_code_page_text(ws.p, out, c.code_page);
    // std::hex is set after the code page has been printed, so the page appears in decimal and the
    // unit in hexadecimal.
    EXPECT_EQ(std::string(out, 3), "a?b") << "code page " << c.code_page << " U+" << std::hex << c.unicode;
  }
}

// These functions read current_settings at each call, so changing the source code page takes
// effect at once, without a reset.
TEST_F(WideCharsTest, CurrentCodePageMappingsFollowTheSourceCodePage) {
  current_settings.source_code_page = 1252;
  EXPECT_EQ(char_to_unicode_current_code_page('\x80'), 0x20AC);
  EXPECT_EQ(unicode_to_char_current_code_page(0x20AC), '\x80');
  EXPECT_EQ(unicode_to_char_current_code_page(0x4E2D), '?');
  current_settings.source_code_page = 20127;
  EXPECT_EQ(char_to_unicode_current_code_page('\xC4'), 0);  // beyond the last byte
  // A single byte above 127 is no character in UTF-8, so it passes through unchanged in both
  // directions and raises no error.
  current_settings.source_code_page = cp_utf8;
  EXPECT_EQ(char_to_unicode_current_code_page('\xC4'), 0xC4);
  EXPECT_EQ(unicode_to_char_current_code_page(0x00C4), '\xC4');
  EXPECT_TRUE(reported_errors.empty());

  // A source code page without a map is a fault of the caller.
  current_settings.source_code_page = 4711;
  // Two effects are expected together: the byte comes back as its own value, and exactly one error
  // code is recorded.
  EXPECT_EQ(char_to_unicode_current_code_page('A'), 'A');
  EXPECT_EQ(reported_errors, std::vector<std::int32_t>{ie_no_code_page_map});
}

TEST_F(WideCharsTest, TextConversionWithAndWithoutConvert) {
  // The three bytes read differently in each mode: as UTF-8 they are a umlaut followed by a stray
  // continuation byte, as 1252 they are three separate characters.
  const std::string text = "\xC3\xA4\x80";
  WS ws;
  // Without conversion the bytes are widened unsigned: 0xC3 becomes 0x00C3 and not 0xFFC3. The
  // code page 1252 has no effect, as 0x80 stays 0x80.
  widestring_from_code_page_text(text.data(), 3, 1252, ws.p, false);
  EXPECT_EQ(ws.units(), (std::vector<tcompilerwidechar>{0xC3, 0xA4, 0x80}));
  EXPECT_EQ(decode(text, 1252), (std::vector<tcompilerwidechar>{0x00C3, 0x00A4, 0x20AC}));
  EXPECT_EQ(decode(text, cp_utf8), (std::vector<tcompilerwidechar>{0x00E4, replacement_unit}));

  // Code page 0 and 0xFFFF stand for the source code page.
  current_settings.source_code_page = 1252;
  // Latin-1, which SetUp chose, has no euro sign and would give a question mark. Byte 0x80 in the
  // result therefore proves that 1252 was used.
  WS euro({0x20AC, 'x'});
  char out[2] = {};
  widestring_to_code_page_text(euro.p, out, cp_none);
  EXPECT_EQ(std::string(out, 2), "\x80x");
  widestring_to_code_page_text(euro.p, out, cp_raw);
  EXPECT_EQ(std::string(out, 2), "\x80x");
  EXPECT_TRUE(reported_errors.empty());

  // Converting to UTF-8 this way is an internal error.
  out[0] = 'k';
  widestring_to_code_page_text(euro.p, out, cp_utf8);
  EXPECT_EQ(reported_errors, std::vector<std::int32_t>{ie_convert_to_utf8});
  EXPECT_EQ(out[0], 'k');
}

// Each byte is replaced by exactly one byte, so source and destination may be the same buffer.
TEST_F(WideCharsTest, ConvertBetweenCodePagesAlsoInPlace) {
  std::string text = "A\x80\xE4\x81";  // 1252: A, euro sign, a umlaut, undefined
  std::string out(4, '\0');
  // The euro sign has no place in 850 and 0x81 has no meaning in 1252. Both end as a question
  // mark, whether the source or the target lacks the character.
  convert_between_code_pages(text.data(), 4, 1252, out.data(), 850);
  EXPECT_EQ(out, "A?\x84?");
  convert_between_code_pages(text.data(), 4, 1252, text.data(), 28605);
  EXPECT_EQ(text, "A\xA4\xE4?");
  std::string cyrillic = "\xC0\xFF";  // 1251: capital A, small ya
  // The step goes through Unicode: 0xC0 is U+0410, which is 0xE1 in 20866, and 0xFF is U+044F,
  // which is 0xD1.
  convert_between_code_pages(cyrillic.data(), 2, 1251, cyrillic.data(), 20866);
  EXPECT_EQ(cyrillic, "\xE1\xD1");
  // Takes the result of the call before as its input: 0xE1 and 0xD1 go back to U+0410 and U+044F,
  // then to 0x80 and 0xEF.
  convert_between_code_pages(cyrillic.data(), 2, 20866, cyrillic.data(), 866);
  EXPECT_EQ(cyrillic, "\x80\xEF");
}

// ---------------------------------------------------------------------------
// UTF-8.

TEST_F(WideCharsTest, Utf8DecodingOfValidAndIllFormedSequences) {
  constexpr tcompilerwidechar R = replacement_unit;
  struct Case {
    const char* name;
    // A std::string and not a char pointer, so that the case with a zero byte keeps what follows
    // the zero.
    std::string bytes;
    // A cut sequence that was valid so far gives one replacement: E2 82 is a proper beginning, so
    // its two bytes give one R. E0 80 can begin no valid sequence, so the three bytes of E0 80 80
    // are replaced one by one.
    std::vector<tcompilerwidechar> units;
    // A surrogate pair is two units but one code point. F0 9F 98 80 is U+1F600; less 0x10000 that
    // leaves 0xF600, whose upper ten bits give D83D and lower ten bits DE00.
    std::int64_t code_points;
  } const cases[] = {
      {"ascii", "az", {'a', 'z'}, 2},
      {"two bytes", "\xC3\xA9", {0x00E9}, 1},
      {"three bytes", "\xE2\x82\xAC", {0x20AC}, 1},
      {"four bytes", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}, 1},
      {"highest", "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}, 1},
      {"stray continuation", "a\x80z", {'a', R, 'z'}, 3},
      {"two stray continuations", "\xBF\x80", {R, R}, 2},
      {"overlong two bytes", "\xC0\x80", {R, R}, 2},
      {"overlong three bytes", "\xE0\x80\x80", {R, R, R}, 3},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", {R, R, R, R}, 4},
      {"encoded surrogate", "\xED\xA0\x80", {R, R, R}, 3},
      {"beyond 10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}, 4},
      {"never occurring bytes", "\xF5\xFE\xFF", {R, R, R}, 3},
      {"truncated at the end", "a\xE2\x82", {'a', R}, 2},
      {"truncated four bytes", "\xF0\x9F\x98", {R}, 1},
      {"cut by ascii", "\xE2\x82z", {R, 'z'}, 2},
      {"cut by a new lead", "\xC3\xC3\xA9", {R, 0x00E9}, 2},
      {"zero byte kept", std::string("a\0b", 3), {'a', 0, 'b'}, 3},
  };
  for (const Case& c : cases) {
    // Decoding never gives more units than there are bytes, so this is enough room. The filler
    // 0x1234 would show up in the comparison if the returned count were larger than what was
    // written.
    std::vector<tcompilerwidechar> units(c.bytes.size() + 1, 0x1234);
    // Starts at an impossible value, so a count that is never stored cannot pass as correct.
    std::int64_t code_points = -1;
    std::int64_t n = utf8_decode(c.bytes.data(), static_cast<std::int64_t>(c.bytes.size()), units.data(),
                                 &code_points);
    units.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(units, c.units) << c.name;
    EXPECT_EQ(code_points, c.code_points) << c.name;
    // A null output only counts. The result has to equal that of the real run, since a caller can
    // size its buffer by it.
    EXPECT_EQ(utf8_decode(c.bytes.data(), static_cast<std::int64_t>(c.bytes.size()), nullptr), n) << c.name;
    EXPECT_EQ(decode(c.bytes, cp_utf8), c.units) << c.name;
  }
}

TEST_F(WideCharsTest, Utf8EncodingJoinsPairsAndReplacesLoneSurrogates) {
  // The last two units are surrogates in the wrong order, low before high. They form no pair, and
  // each becomes its own replacement character, EF BF BD.
  const std::vector<tcompilerwidechar> units = {'A', 0x00E9, 0x20AC, 0xD83D, 0xDE00, 0xDC00, 0xD800};
  // The units need 1 + 2 + 3 + 4 + 3 + 3 = 16 bytes, so 32 leaves room to spare.
  std::string out(32, '\0');
  std::int64_t n = utf8_encode(units.data(), static_cast<std::int64_t>(units.size()), out.data());
  out.resize(static_cast<std::size_t>(n));
  EXPECT_EQ(out, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(utf8_encode(units.data(), static_cast<std::int64_t>(units.size()), nullptr), n);
  // The way back is not lossless: the lone surrogates return as 0xFFFD, while the proper pair
  // returns unchanged.
  std::vector<tcompilerwidechar> back = decode(out, cp_utf8);
  EXPECT_EQ(back, (std::vector<tcompilerwidechar>{'A', 0x00E9, 0x20AC, 0xD83D, 0xDE00, 0xFFFD, 0xFFFD}));
}

TEST_F(WideCharsTest, TextLengthInCharactersFollowsTheDefaultCodePage) {
  struct Case {
    std::uint16_t default_code_page;
    std::string text;
    std::int64_t length;
  } const cases[] = {
      {cp_utf8, "", 0},
      {cp_utf8, "\xC3\xA9", 1},            // one accented letter
      {cp_utf8, "a\xF0\x9F\x98\x80z", 3},  // a pair counts once
      {cp_utf8, "\x80\x80", 2},            // every ill-formed byte counts
      {1252, "a\x80\x81z", 4},             // unmappable in ISO 8859-1 is '?', not an end
      {20127, "ab\xC3\xA9z", 2},           // beyond US-ASCII is 0: the length stops there
      {4711, "\xC3\xA9", 2},               // no map: the byte count
  };
  for (const Case& c : cases) {
    // The length functions take no code page argument; they read this global, so it is set before
    // each case.
    default_system_code_page = c.default_code_page;
    EXPECT_EQ(text_length_in_characters(c.text.data(), static_cast<std::int64_t>(c.text.size())), c.length)
        << c.default_code_page << " " << c.text;
    EXPECT_EQ(shortstring_length_in_characters(shortstring(c.text)), c.length);
  }
  // Unlike the mappings of the source code page, a default code page without a map is no internal
  // error here, even for 4711.
  EXPECT_TRUE(reported_errors.empty());
}

// ---------------------------------------------------------------------------
// Lookups and map files.

TEST_F(WideCharsTest, TextsConvertedToTheDefaultSystemCodePage) {
  struct conversion_case {
    std::uint16_t system_code_page;
    std::uint16_t text_code_page;
    std::string text;
    std::string expected;
  };
  const conversion_case cases[] = {
      {cp_utf8, cp_latin1, "gr\xfc\xdf \xe9", "gr\xc3\xbc\xc3\x9f \xc3\xa9"},
      {cp_latin1, cp_utf8, "gr\xc3\xbc\xc3\x9f", "gr\xfc\xdf"},
      // What the console cannot show becomes a question mark, one per unit.
      {cp_ascii, cp_latin1, "\xe9t\xe9", "?t?"},
      {cp_latin1, cp_utf8, "\xe2\x82\xac", "?"},
      {cp_utf8, cp_ascii, "plain", "plain"},
      // No conversion: code page 0, the same code page, no map for the text.
      {cp_utf8, cp_none, "\xe9", "\xe9"},
      {cp_latin1, cp_latin1, "\xe9", "\xe9"},
      {cp_utf8, 12345, "\xe9", "\xe9"},
      {cp_utf8, cp_latin1, "", ""},
  };
  for (const conversion_case& c : cases) {
    SCOPED_TRACE(c.text);
    // The target of the conversion is this global, and the argument names only the code page of
    // the text.
    default_system_code_page = c.system_code_page;
    EXPECT_EQ(convert_to_default_system_code_page(c.text, c.text_code_page), c.expected);
  }
  // A console of a code page without a map gets the text as it is.
  default_system_code_page = 12345;
  EXPECT_EQ(convert_to_default_system_code_page("\xe9", cp_latin1), "\xe9");
  // A missing map on either side means that the text stays as it is, not that an error is raised.
  EXPECT_TRUE(reported_errors.empty());
}

// Names are matched without regard to case and in full: "latin" does not find "latin1". The result
// 0 means that no map has that name, which holds for UTF-8 too.
TEST_F(WideCharsTest, LookupsByNameAndNumber) {
  struct Case {
    const char* name;
    std::uint16_t code_page;
  } const cases[] = {
      {"cp1252", 1252}, {"CP1252", 1252}, {"Windows-1252", 1252}, {"latin1", 28591}, {"ISO-8859-1", 28591},
      {"iso8859-15", 28605}, {"us-ascii", 20127}, {"koi8-r", 20866}, {"ibm866", 866}, {"cp437", 437},
      {"utf-8", 0}, {"utf8", 0}, {"", 0}, {"cp9999", 0}, {"latin", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(code_page_by_name(c.name), c.code_page) << c.name;
    EXPECT_EQ(charset_name_available(c.name), c.code_page != 0) << c.name;
  }
  EXPECT_EQ(find_code_page_map(1251)->name, "cp1251");
  // Compares pointers, so the lookup by name and the one by number have to return the same map
  // object.
  EXPECT_EQ(find_code_page_map_by_name("LATIN2"), find_code_page_map(28592));
  EXPECT_EQ(find_code_page_map(cp_utf8), nullptr);
  EXPECT_FALSE(code_page_supported(cp_utf8));
  EXPECT_TRUE(code_page_supported(850));
  EXPECT_FALSE(code_page_supported(1253));  // neither built in nor in a map directory
}

TEST_F(WideCharsTest, MapsAreLoadedFromTheCharsetDirectory) {
  // The first file mixes what the parser accepts: a CRLF line end, tabs and blanks between
  // columns, trailing comments, an upper-case 0X prefix and a byte without a value. cp60002.txt
  // names no code page in its text, so the number comes from its file name.
  make_map_dir({
      {"mycp.txt",
       "# test map\r\n"
       "codepage 60001\n"
       "alias my-cp\n"
       "0x00 0x0000\n"
       "0x41\t0x0391   # GREEK CAPITAL LETTER ALPHA\n"
       "0x42 0x0041\n"
       "0x80 0x20AC\n"
       "0x81          #UNDEFINED\n"
       "0X90 0x00e9\n"},
      {"cp60002.txt", "0x00 0x0000\n0x01 0x263A\n"},
      {"broken.txt", "codepage 60003\n0x41 0x0041\n0x41 0x0042\n"},
      {"noname.txt", "0x41 0x0041\n"},
  });
  EXPECT_FALSE(charset_name_available("missing"));
  EXPECT_FALSE(charset_name_available("broken"));      // a byte listed twice
  EXPECT_FALSE(charset_name_available("noname"));      // no code page for it
  // The path would lead back to the existing mycp.txt, so the refusal is due to the form of the
  // name.
  EXPECT_FALSE(charset_name_available("../charset/mycp"));
  // The order matters: code_page_by_name sees loaded maps only, while charset_name_available loads
  // the file. The same query therefore gives 0 before that call and 60001 after it.
  EXPECT_EQ(code_page_by_name("mycp"), 0);            // not loaded yet
  EXPECT_TRUE(charset_name_available("MyCP"));
  EXPECT_EQ(code_page_by_name("mycp"), 60001);
  EXPECT_EQ(code_page_by_name("my-cp"), 60001);
  EXPECT_TRUE(code_page_supported(60001));

  // 0x81 is listed without a value and 0x85 is not listed at all; both lie below the last listed
  // byte, 0x90, and give the replacement. 0x91 lies beyond it and gives 0.
  EXPECT_EQ(decode(std::string("\x41\x42\x80\x81\x85\x90\x91", 7), 60001),
            (std::vector<tcompilerwidechar>{0x0391, 0x0041, 0x20AC, replacement_unit, replacement_unit, 0x00E9, 0}));
  EXPECT_EQ(find_code_page_map(60001)->last_char, 0x90);
  WS ws({0x0391, 0x00E9, 0x0042});
  char out[3] = {};
  // Unit 0x0042 becomes a question mark because this map gives byte 0x42 the value 0x0041, and no
  // byte has 0x0042.
  widestring_to_code_page_text(ws.p, out, 60001);
  EXPECT_EQ(std::string(out, 3), "\x41\x90?");

  // By number: the map "cp<number>".
  EXPECT_FALSE(code_page_supported(60004));
  EXPECT_TRUE(code_page_supported(60002));
  EXPECT_EQ(find_code_page_map(60002)->name, "cp60002");
  EXPECT_EQ(decode("\x01\x02", 60002), (std::vector<tcompilerwidechar>{0x263A, 0}));

  // Without a map directory only what is loaded counts.
  code_page_map_dir.clear();
  // Clearing the directory stops further loading but does not unload. Only the reset below drops
  // the map, and with no directory left it cannot be loaded again.
  EXPECT_TRUE(charset_name_available("mycp"));
  EXPECT_FALSE(charset_name_available("cp60005"));
  reset_widechars_state();
  EXPECT_FALSE(charset_name_available("mycp"));
  EXPECT_EQ(code_page_map_directory(), "");
}

TEST_F(WideCharsTest, MapFilesReplaceAMapOfTheirCodePage) {
  make_map_dir({{"table.txt", "0x80 0x0152\n0x81 0x0153\n"}, {"other.txt", "codepage 1251\n0x41 0x0041\n"}});
  std::string error;
  // The file names no code page, so the number passed in is the one that it gets.
  ASSERT_TRUE(load_code_page_map_file(temp_dir_ + "/charset/table.txt", 1252, error)) << error;
  // The file replaces the whole built-in map and is not merged into it: 0x82 now lies beyond the
  // last byte and gives 0.
  EXPECT_EQ(decode("\x80\x81\x82", 1252), (std::vector<tcompilerwidechar>{0x0152, 0x0153, 0}));
  EXPECT_EQ(find_code_page_map(1252)->name, "cp1252");
  EXPECT_EQ(code_page_by_name("windows-1252"), 0);  // the built-in map is gone

  // The file says 1251 but 1250 is asked for. The mismatch is refused, and the message names the
  // number found in the file.
  EXPECT_FALSE(load_code_page_map_file(temp_dir_ + "/charset/other.txt", 1250, error));
  EXPECT_NE(error.find("1251"), std::string::npos) << error;
  EXPECT_FALSE(load_code_page_map_file(temp_dir_ + "/charset/absent.txt", 1250, error));
  EXPECT_FALSE(load_code_page_map_file(temp_dir_ + "/charset/table.txt", cp_utf8, error));

  // The reset also brings back the built-in map that a file had replaced.
  reset_widechars_state();
  EXPECT_EQ(decode("\x80", 1252), std::vector<tcompilerwidechar>{0x20AC});
}

TEST_F(WideCharsTest, MapFileErrorsNameTheirLine) {
  struct Case {
    const char* text;
    const char* error_part;  // nullptr: the text is a valid map
  } const cases[] = {
      {"0x41 0x0041\n", nullptr},
      {"# only comments\n\n", "no byte"},
      {"0x41 0x0041\n0x100 0x0041\n", "line 2"},
      {"0x41 0x10000\n", "line 1"},
      {"0x41 0x0041 0x0042\n", "line 1"},
      {"0x41 0x0041\n0x41\n", "twice"},
      {"codepage 65001\n0x41 0x0041\n", "65001"},
      {"codepage\n0x41 0x0041\n", "codepage"},
      {"alias\n0x41 0x0041\n", "alias"},
      {"41 0041\n", "line 1"},
      {"0x 0x41\n", "line 1"},
  };
  for (const Case& c : cases) {
    // A fresh map for each case, so that a byte listed by an earlier text cannot count as listed
    // twice.
    tcodepagemap map;
    std::string error;
    bool ok = parse_code_page_map(c.text, map, error);
    EXPECT_EQ(ok, c.error_part == nullptr) << c.text;
    if (!ok && c.error_part != nullptr) {
      EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
    }
  }
}

TEST_F(WideCharsTest, DefaultSystemCodePageFromTheLocale) {
  // The optional tells an unset variable from an empty one, so that each can be put back as it
  // was. The value is a copy, since setenv may invalidate what getenv returned.
  struct Saved {
    const char* name;
    std::optional<std::string> value;
  } saved[] = {{"LC_ALL", {}}, {"LC_CTYPE", {}}, {"LANG", {}}};
  for (Saved& s : saved)
    if (const char* v = std::getenv(s.name)) s.value = v;

  // The first variable that is not empty decides, in the order LC_ALL, LC_CTYPE, LANG. The name is
  // taken after the dot and before an @: "en_US.ISO-8859-15@euro" gives ISO-8859-15. A missing or
  // unknown name gives US-ASCII.
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    std::uint16_t code_page;
  } const cases[] = {
      {"", "", "de_DE.UTF-8", cp_utf8},
      {"", "", "de_DE.utf8", cp_utf8},
      {"", "ru_RU.KOI8-R", "de_DE.UTF-8", 20866},
      {"en_US.ISO-8859-15@euro", "ru_RU.KOI8-R", "", 28605},
      {"", "", "en_US.iso88591", 28591},
      {"", "", "C", cp_ascii},
      {"", "", "POSIX", cp_ascii},
      {"", "", "en_US", cp_ascii},
      {"", "", "xx_XX.unknown", cp_ascii},
      {"", "", "", cp_ascii},
  };
  for (const Case& c : cases) {
    setenv("LC_ALL", c.lc_all, 1);
    setenv("LC_CTYPE", c.lc_ctype, 1);
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(code_page_of_locale(), c.code_page) << c.lc_all << "|" << c.lc_ctype << "|" << c.lang;
  }
  // LC_ALL and LC_CTYPE are still empty from the last case, so LANG decides here.
  setenv("LANG", "pl_PL.CP1250", 1);
  set_default_system_code_page_from_locale();
  EXPECT_EQ(default_system_code_page, 1250);

  // The checks above are EXPECT and not ASSERT, so this loop also runs after a failure and the
  // environment is restored.
  for (const Saved& s : saved) {
    if (s.value)
      setenv(s.name, s.value->c_str(), 1);
    else
      unsetenv(s.name);
  }
}

}  // namespace
