// Tests of the form of the built-in message texts: numbering, named constants,
// level letters and the table-entry form that the message table reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One message as written in the definition file. The levels may start with "-" for a message that
// is off by default, and are empty for a text that is stored without a level group.
struct msg_row {
  const char* name;
  int32_t number;
  const char* levels;
  const char* text;
};

// Each entry of the definition file expands to one row, with its constant's name turned into a
// string. The rows keep the file's order, which the ascending test checks.
const msg_row msg_rows[] = {
#define QXC_MSG(name, number, levels, text) {#name, number, levels, text},
#include "driver/msgtable_texts.def"
};

// Indexes 0..size-1 of areas 1 to 20.
constexpr int32_t area_sizes[20] = {28, 106, 350, 127, 99, 59, 142, 34, 221, 67,
                                    63, 20,  30,  1,   1,  1,  1,   1,  1,   1};

// The letters a level group may be made of; the leading "-" is handled apart and is not one of
// them.
constexpr std::string_view level_letters = "FEWNHITUDCXOLS";

// Indexed by area number, so the slot for area 0 is null and must not be read. The areas above 13
// hold no texts and need no prefix.
const char* const area_prefixes[14] = {nullptr,  "general", "scan",   "parser", "type",
                                       "sym",    "cg",      "asmr",   "asmw",   "exec",
                                       "unit",   "option",  "wpo",    "package"};

// Pads with zeros on the left, so 1000 becomes "01000". The min keeps the unsigned subtraction
// from wrapping around when a number has more than five digits.
std::string five_digits(int32_t number) {
  std::string s = std::to_string(number);
  return std::string(5 - std::min<size_t>(5, s.size()), '0') + s;
}

// The entry as it stands in the built-in block.
std::string table_entry(const msg_row& row) {
  std::string entry = five_digits(row.number) + "_";
  // Without levels the second separator is left out as well: 1019 gives "01019_bytes code",
  // whereas a row with levels gives "01000_T_Compiler: $1".
  if (*row.levels != '\0') {
    entry += row.levels;
    entry += "_";
  }
  return entry + row.text;
}

// Reads an entry the way the table loader and the message writer do: five
// digits, the separator, an optional "-", the level group up to the first "_"
// (which must lie within the first five characters) and the text.
struct parsed_entry {
  // The other fields can be partly filled when parsing stops early, so they count only if ok is
  // true.
  bool ok = false;
  int32_t number = 0;
  bool off_by_default = false;
  std::string levels;
  std::string text;
};

// Checks the parts from left to right and returns with ok false at the first that does not fit. An
// entry without levels is refused too, as a rule because it has no second "_" near its start;
// callers have to sort those out first.
parsed_entry parse_entry(const std::string& entry) {
  parsed_entry p;
  if (entry.size() < 6 || entry[5] != '_') return p;
  for (int i = 0; i < 5; ++i) {
    if (entry[i] < '0' || entry[i] > '9') return p;
    p.number = p.number * 10 + (entry[i] - '0');
  }
  std::string rest = entry.substr(6);
  // The "-" is removed before the separator is searched, so it does not use up one of the five
  // characters.
  if (!rest.empty() && rest[0] == '-') {
    p.off_by_default = true;
    rest.erase(0, 1);
  }
  size_t sep = rest.find('_');
  // The separator may be the fifth character at the latest, which allows one to four letters. A
  // later "_" belongs to the text and means there is no level group.
  if (sep == std::string::npos || sep == 0 || sep + 1 > 5) return p;
  p.levels = rest.substr(0, sep);
  for (char c : p.levels)
    if (level_letters.find(c) == std::string_view::npos) return p;
  p.text = rest.substr(sep + 1);
  p.ok = true;
  return p;
}

// Splits at each newline without keeping it. A text without one gives a single line, and a final
// newline gives an empty last line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// Returns null when no row has the number.
const msg_row* find_row(int32_t number) {
  for (const msg_row& row : msg_rows)
    if (row.number == number) return &row;
  return nullptr;
}

// The two unit names for sizes and the three multi-line texts; they are exempt from the checks on
// the level group.
const std::set<int32_t> rows_without_levels = {1019, 1020, 11023, 11024, 11025};

}  // namespace

// Numbers that strictly ascend rule out both disorder and duplicates. With every index of area 1
// below its size of 28, a count of 28 also proves that the area has no gap.
TEST(MsgTableTexts, NumbersAscendAndLieInsideTheirArea) {
  int32_t previous = 0;
  std::map<int32_t, int> per_area;
  for (const msg_row& row : msg_rows) {
    SCOPED_TRACE(row.name);
    EXPECT_GT(row.number, previous) << "rows out of order or a number given twice";
    previous = row.number;
    int32_t area = row.number / 1000;
    int32_t index = row.number % 1000;
    // These two must stop the test, because the next line uses the area as an array index.
    ASSERT_GE(area, 1);
    ASSERT_LE(area, 20);
    EXPECT_LT(index, area_sizes[area - 1]);
    ++per_area[area];
  }
  // Areas 14 to 20 hold no texts; the general area is complete.
  for (int32_t area = 14; area <= 20; ++area) EXPECT_EQ(per_area[area], 0) << area;
  EXPECT_EQ(per_area[1], area_sizes[0]);
}

// Every name starts with its area's prefix and its levels in lower case. Message 4106 with "-W" in
// the "type" area must start with "type_w_", and a row without levels takes "x", as in
// "general_x_".
TEST(MsgTableTexts, NamesAreUniqueAndFollowAreaAndLevel) {
  std::set<std::string> names;
  for (const msg_row& row : msg_rows) {
    std::string name = row.name;
    SCOPED_TRACE(name);
    EXPECT_TRUE(names.insert(name).second) << "name given twice";
    for (char c : name)
      EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') << c;
    int32_t area = row.number / 1000;
    ASSERT_LE(area, 13);
    std::string levels;
    for (const char* p = row.levels; *p != '\0'; ++p)
      if (*p != '-') levels += static_cast<char>(*p - 'A' + 'a');
    if (levels.empty()) levels.push_back('x');
    std::string head = std::string(area_prefixes[area]).append("_").append(levels).append("_");
    // Something must follow the head, so a name made of area and level alone fails.
    ASSERT_GT(name.size(), head.size());
    EXPECT_EQ(name.substr(0, head.size()), head);
  }
}

// Collects the special rows while checking the letters, then compares both sets whole, so a row
// that joins or leaves either one fails here until the list is changed too.
TEST(MsgTableTexts, LevelGroupsUseOnlyLevelLetters) {
  std::set<int32_t> off_by_default;
  std::set<int32_t> without_levels;
  for (const msg_row& row : msg_rows) {
    SCOPED_TRACE(row.name);
    std::string_view levels = row.levels;
    if (levels.empty()) {
      without_levels.insert(row.number);
      continue;
    }
    if (levels[0] == '-') {
      off_by_default.insert(row.number);
      levels.remove_prefix(1);
    }
    ASSERT_FALSE(levels.empty());
    // Four letters and the closing "_" make five characters, the limit that parse_entry applies.
    EXPECT_LE(levels.size(), 4u) << "the level group must end within five characters";
    for (char c : levels) EXPECT_NE(level_letters.find(c), std::string_view::npos) << c;
  }
  EXPECT_EQ(off_by_default, (std::set<int32_t>{4106, 4107, 4116}));
  for (int32_t number : off_by_default) EXPECT_STREQ(find_row(number)->levels, "-W");
  EXPECT_EQ(without_levels, rows_without_levels);
}

// Pins a few texts exactly, with and without a level group; the first row has to match the start
// of the built-in block.
TEST(MsgTableTexts, FirstEntryAndLevelPrefixes) {
  ASSERT_GT(std::size(msg_rows), 0u);
  EXPECT_EQ(table_entry(msg_rows[0]), "01000_T_Compiler: $1");
  // The level prefixes of the message writer are taken from these texts.
  const std::pair<int32_t, const char*> prefixes[] = {
      {1012, "Fatal:"}, {1013, "Error:"}, {1014, "Warning:"}, {1015, "Note:"}, {1016, "Hint:"}};
  for (const auto& [number, text] : prefixes) {
    const msg_row* row = find_row(number);
    ASSERT_NE(row, nullptr) << number;
    EXPECT_STREQ(row->text, text);
  }
  ASSERT_NE(find_row(1019), nullptr);
  EXPECT_EQ(table_entry(*find_row(1019)), "01019_bytes code");
}

// Substitution knows only $1 to $9, so a "$0" would be shown as it stands. A "$" before a letter
// is a named placeholder and passes.
TEST(MsgTableTexts, PlaceholdersAreOneToNine) {
  for (const msg_row& row : msg_rows) {
    SCOPED_TRACE(row.name);
    for (const char* p = row.text; *p != '\0'; ++p) {
      if (p[0] == '$' && p[1] >= '0' && p[1] <= '9') {
        EXPECT_NE(p[1], '0');
      }
    }
  }
  EXPECT_STREQ(find_row(1008)->text, "$1 lines compiled, $2 sec$3");
}

// Builds each entry and reads it back, so a row whose text or levels would be split at the wrong
// "_" is caught. For rows without levels only the number and its separator are compared.
TEST(MsgTableTexts, EntriesHaveTheBlockForm) {
  for (const msg_row& row : msg_rows) {
    SCOPED_TRACE(row.name);
    std::string entry = table_entry(row);
    if (rows_without_levels.count(row.number) != 0) {
      EXPECT_EQ(entry.substr(0, 6), five_digits(row.number) + "_");
      continue;
    }
    parsed_entry p = parse_entry(entry);
    ASSERT_TRUE(p.ok) << entry;
    EXPECT_EQ(p.number, row.number);
    EXPECT_EQ(p.off_by_default, row.levels[0] == '-');
    EXPECT_EQ(p.text, row.text);
  }
}

// The limit of 255 is where take_line_from_text cuts a line, so a longer one would lose its end.
// The characters are taken as unsigned so that bytes above 127 fail the range check instead of
// turning negative.
TEST(MsgTableTexts, TextsAreAsciiLinesOfAtMost255Characters) {
  for (const msg_row& row : msg_rows) {
    SCOPED_TRACE(row.name);
    std::string text = row.text;
    bool multi_line = text.find('\n') != std::string::npos;
    EXPECT_EQ(multi_line, row.number >= 11023 && row.number <= 11025);
    for (unsigned char c : text) EXPECT_TRUE(c == '\n' || (c >= 32 && c < 127)) << int(c);
    for (const std::string& line : lines_of(text)) EXPECT_LE(line.size(), 255u);
  }
}

// A help line has two selector characters, a level digit from 0 to 3, the option and then "_". In
// a line starting "**1a_" the separator is at position 4; at position 3 the option would be empty.
// The shortest valid line therefore has five characters, which also makes the fixed positions
// readable.
TEST(MsgTableTexts, HelpLinesCarrySelectorsLevelAndOption) {
  const msg_row* help = find_row(11025);
  ASSERT_NE(help, nullptr);
  std::vector<std::string> lines = lines_of(help->text);
  ASSERT_GT(lines.size(), 50u);
  int shown_in_every_build = 0;
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    ASSERT_GE(line.size(), 5u);
    EXPECT_NE(std::string_view("*a3pF").find(line[0]), std::string_view::npos);
    EXPECT_TRUE(line[2] >= '0' && line[2] <= '3');
    size_t sep = line.find('_');
    ASSERT_NE(sep, std::string::npos);
    EXPECT_GT(sep, 3u) << "empty option text (use *)";
    if (line[0] == '*' && line[1] == '*') ++shown_in_every_build;
  }
  EXPECT_GT(shown_in_every_build, 0);
  // The usage line names the program.
  EXPECT_STREQ(find_row(11000)->text, "$1 [options] <inputfile> [options]");
}

// The leading "$" is part of each search, so "$INSTRUCTIONSETS" is not found inside
// "$FPUINSTRUCTIONSETS" and the check for a second occurrence stays exact.
TEST(MsgTableTexts, InformationPageHoldsEveryListPlaceholder) {
  const msg_row* info = find_row(11024);
  ASSERT_NE(info, nullptr);
  std::string text = info->text;
  for (const char* placeholder :
       {"$ABITARGETS", "$INSTRUCTIONSETS", "$FPUINSTRUCTIONSETS", "$ASMMODES", "$OPTIMIZATIONS",
        "$FEATURELIST", "$OSTARGETS", "$CONTROLLERTYPES", "$WPOPTIMIZATIONS"}) {
    size_t at = text.find(placeholder);
    ASSERT_NE(at, std::string::npos) << placeholder;
    // A placeholder is expanded once per list, so it stands once in the page.
    EXPECT_EQ(text.find(placeholder, at + 1), std::string::npos) << placeholder;
  }
}
