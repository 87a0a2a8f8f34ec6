// The message table: loading of the built-in block and of message files, the
// index by number, the state bytes and the placeholder substitution.
#include "driver/msgtable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace qxc {

tmsgcodepageconversion message_code_page_conversion = nullptr;

namespace {

// ---------------------------------------------------------------------------
// The built-in rows.

struct builtin_row {
  std::int32_t number;
  const char* levels;
  const char* text;
};

constexpr builtin_row builtin_rows[] = {
#define QXC_MSG(name, number, levels, text) {number, levels, text},
#include "driver/msgtable_texts.def"
};

constexpr bool builtin_rows_ascending() {
  for (std::size_t i = 1; i < std::size(builtin_rows); ++i)
    if (builtin_rows[i].number <= builtin_rows[i - 1].number) return false;
  return true;
}

constexpr bool builtin_rows_inside_table() {
  for (const builtin_row& row : builtin_rows) {
    std::int32_t area = row.number / 1000;
    if (area < 1 || area >= max_message_parts || row.number % 1000 >= message_area_sizes[area - 1])
      return false;
  }
  return true;
}

static_assert(builtin_rows_ascending(), "the message rows must be in ascending number order");
static_assert(builtin_rows_inside_table(), "a message number lies outside the areas of the table");

constexpr std::uint8_t initial_state = ms_on_global;

// Message files are read whole before they are parsed, so that the parse
// sees one consistent text even when the file changes meanwhile, and so that
// a file that can be read only once (a pipe, a terminal) works too.  The
// bound stops an endless input (a device, a pipe that never ends) long
// before memory runs out; the built-in texts are about 83 KB.
constexpr std::size_t max_message_file_size = 16 * 1024 * 1024;

// The whole file in contents; false when it cannot be opened or read (a
// directory, a read error) or holds more than max_message_file_size bytes.
bool read_message_file(const std::string& file_name, std::string& contents) {
  contents.clear();
  std::FILE* f = std::fopen(file_name.c_str(), "rb");
  if (f == nullptr) return false;
  char chunk[8192];
  bool ok = true;
  for (;;) {
    std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
    if (contents.size() + n > max_message_file_size) {
      ok = false;
      break;
    }
    contents.append(chunk, n);
    if (n < sizeof chunk) {
      ok = std::ferror(f) == 0;
      break;
    }
  }
  std::fclose(f);
  return ok;
}

// Takes the lines of a text as Pascal-style text files do: a line ends at a
// line feed, a carriage return or both; at most 255 characters of a line are
// kept, the rest of it is skipped.
class message_file_reader {
 public:
  explicit message_file_reader(std::string_view text) : text_(text) {}

  bool read_line(std::string& line) {
    line.clear();
    if (at_ >= text_.size()) return false;
    std::size_t end = text_.find_first_of("\r\n", at_);
    if (end == std::string_view::npos) end = text_.size();
    line.assign(text_.substr(at_, std::min<std::size_t>(end - at_, 255)));
    at_ = end;
    if (at_ < text_.size()) {
      char line_end = text_[at_++];
      if (line_end == '\r' && at_ < text_.size() && text_[at_] == '\n') ++at_;
    }
    return true;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

bool is_comment_line(const std::string& line) {
  return line.empty() || line[0] == '#' || line[0] == '%' || line[0] == ';';
}

// The decimal code page after "# CodePage "; false when the rest of the line
// (trailing blanks aside) is not a decimal number of at most 16 bits.
bool code_page_of_comment(const std::string& line, std::uint16_t& code_page) {
  std::size_t i = 11;
  std::size_t end = line.size();
  while (end > i && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  if (i >= end) return false;
  std::uint32_t value = 0;
  for (; i < end; ++i) {
    char c = line[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 0xFFFF) return false;
  }
  code_page = static_cast<std::uint16_t>(value);
  return true;
}

// What a message line (not a comment) says about itself.
struct message_line {
  bool has_equals = false;
  std::size_t equals = 0;       // 0-based position of the first "="
  std::size_t digit_count = 0;  // length of the digit run after it
  bool multi_line = false;      // the character after the one after the digits is "["
};

message_line parse_message_line(const std::string& line) {
  message_line m;
  std::size_t eq = line.find('=');
  if (eq == std::string::npos) return m;
  m.has_equals = true;
  m.equals = eq;
  std::size_t i = eq + 1;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
  m.digit_count = i - (eq + 1);
  m.multi_line = i + 1 < line.size() && line[i + 1] == '[';
  return m;
}

}  // namespace

// ---------------------------------------------------------------------------

TMessage* TMessage::construct(std::int32_t part_count, std::span<const std::int32_t> area_sizes) {
  if (part_count < 0 || part_count > max_message_parts ||
      area_sizes.size() != static_cast<std::size_t>(part_count))
    return nullptr;
  for (std::int32_t size : area_sizes)
    if (size < 0) return nullptr;
  TMessage* m = new TMessage();
  m->part_count = part_count;
  for (int i = 0; i < part_count; ++i) {
    std::int32_t size = area_sizes[i];
    m->area_size[i] = size;
    m->index[i] = new const char*[size > 0 ? size : 1]();
    m->states[i] = new std::uint8_t[size > 0 ? size : 1];
    std::memset(m->states[i], initial_state, static_cast<std::size_t>(size > 0 ? size : 1));
  }
  return m;
}

TMessage::~TMessage() {
  for (int i = 0; i < part_count; ++i) {
    delete[] index[i];
    delete[] states[i];
  }
  if (alloc_size > 0) delete[] text;
}

bool TMessage::load_builtin(const char* block, std::int32_t size, std::uint16_t page) {
  code_page = page;
  if (alloc_size > 0) delete[] text;
  text = block;
  text_size = size;
  alloc_size = 0;
  from_builtin = true;
  clear_index();
  build_index();
  return true;
}

void TMessage::clear_index() {
  for (int i = 0; i < part_count; ++i)
    for (std::int32_t j = 0; j < area_size[i]; ++j) index[i][j] = nullptr;
}

void TMessage::build_index() {
  const char* p = text;
  const char* end = text + text_size;
  while (p < end) {
    // One entry: up to its zero byte (or the end of the block).
    const char* entry_end = static_cast<const char*>(std::memchr(p, 0, static_cast<std::size_t>(end - p)));
    if (entry_end == nullptr) entry_end = end;
    std::size_t length = static_cast<std::size_t>(entry_end - p);
    bool digits = length >= 5;
    std::int32_t number = 0;
    for (std::size_t i = 0; digits && i < 5; ++i) {
      if (p[i] < '0' || p[i] > '9') digits = false;
      else number = number * 10 + (p[i] - '0');
    }
    if (digits) {
      std::int32_t area = number / 1000;
      std::int32_t idx = number % 1000;
      // An entry of the digits alone (an empty multi-line block) has an
      // empty text: its zero byte.
      const char* t = length >= 6 ? p + 6 : entry_end;
      if (area >= 1 && area <= part_count && idx < area_size[area - 1]) {
        if (*t == '-') {
          states[area - 1][idx] = ms_off_global;
          ++t;
        }
        index[area - 1][idx] = t;
      }
    }
    p = entry_end + 1;
  }
}

bool TMessage::set_state(std::int32_t number, std::uint8_t state) {
  std::int32_t area = number / 1000;
  std::int32_t idx = number % 1000;
  if (number < 0 || area < 1 || area > part_count || idx >= area_size[area - 1]) return false;
  std::uint8_t& byte = states[area - 1][idx];
  std::uint8_t old = byte;
  if (state < 16)
    byte = static_cast<std::uint8_t>((byte & 0xF0) | (state & 0x0F));
  else
    byte = state;
  if (byte != old) has_local_changes = true;
  return true;
}

std::uint8_t TMessage::state_of(std::int32_t number) const {
  std::int32_t area = number / 1000;
  std::int32_t idx = number % 1000;
  if (number < 0 || area < 1 || area > part_count || idx >= area_size[area - 1]) return ms_on_global;
  return states[area - 1][idx];
}

void TMessage::reset_local_states() {
  if (!has_local_changes) return;
  for (int i = 0; i < part_count; ++i)
    for (std::int32_t j = 0; j < area_size[i]; ++j)
      states[i][j] = static_cast<std::uint8_t>((states[i][j] / 16) * 17);
  has_local_changes = false;
}

const char* TMessage::entry_of(std::int32_t number) const {
  std::int32_t area = number / 1000;
  std::int32_t idx = number % 1000;
  if (number < 0 || area < 1 || area >= part_count || idx >= area_size[area - 1]) return nullptr;
  return index[area - 1][idx];
}

std::string TMessage::get(std::int32_t number, tmsgargs arguments) const {
  const char* entry = entry_of(number);
  if (entry == nullptr) return "msg nr " + std::to_string(number);
  std::string found(entry);
  if (code_page != 0 && message_code_page_conversion != nullptr)
    found = message_code_page_conversion(found, code_page);
  return substitute_arguments(found, arguments);
}

std::string TMessage::substitute_arguments(std::string_view text, tmsgargs arguments) {
  std::string result;
  result.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '$' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      std::size_t n = static_cast<std::size_t>(text[i + 1] - '1');
      if (n < arguments.size()) result += arguments[n];
      i += 2;
      continue;
    }
    result += c;
    ++i;
  }
  return result;
}

bool TMessage::load_file(const std::string& file_name) {
  code_page = 0;
  std::string contents;
  if (!read_message_file(file_name, contents)) {
    std::printf("*** QXC, can not open message file %s\n", file_name.c_str());
    return false;
  }

  // One pass over the lines: check them and store the entries.
  bool errors = false;
  auto report = [&](long line_number, const char* what) {
    std::printf("*** QXC, file %s, error in line %ld: %s\n", file_name.c_str(), line_number, what);
    errors = true;
  };
  std::string entries;
  long line_number = 0;
  bool multi_line = false;
  std::string line;
  message_file_reader reader(contents);
  while (reader.read_line(line)) {
    ++line_number;
    if (multi_line) {
      if (line == "]") {
        // The last line feed ends the entry.
        if (!entries.empty()) entries.back() = '\0';
        multi_line = false;
      } else {
        entries += line;
        entries += '\n';
      }
      continue;
    }
    if (is_comment_line(line)) {
      if (line.size() > 11 && line.compare(0, 11, "# CodePage ") == 0) {
        std::uint16_t page = 0;
        // A code page that is not a number is an error of the file like
        // the others, so that the table in use stays as it was.
        if (code_page_of_comment(line, page))
          code_page = page;
        else
          report(line_number, "code page is not a number");
      }
      continue;
    }
    message_line m = parse_message_line(line);
    if (!m.has_equals) {
      report(line_number, "no = found");
      continue;
    }
    if (m.digit_count == 0) report(line_number, "no number found");
    if (m.digit_count != 5) report(line_number, "number length is not 5");
    if (m.multi_line) {
      // The digits and the character after them open the entry.
      entries.append(line, m.equals + 1, 6);
      multi_line = true;
    } else {
      entries.append(line, m.equals + 1, std::string::npos);
      entries += '\0';
    }
  }
  if (multi_line) report(line_number, "still in multiline mode");
  if (errors) return false;

  // An empty file owns no block: its index is the one in use.
  char* block = nullptr;
  if (!entries.empty()) {
    block = new char[entries.size()];
    std::memcpy(block, entries.data(), entries.size());
  }
  if (!from_builtin) clear_index();
  if (alloc_size > 0) delete[] text;
  text = block;
  text_size = static_cast<std::int32_t>(entries.size());
  alloc_size = text_size;
  build_index();
  from_builtin = false;
  return true;
}

std::span<const char> builtin_message_block() {
  static const std::string block = [] {
    std::string b;
    b.reserve(90000);
    char digits[8];
    for (const builtin_row& row : builtin_rows) {
      std::snprintf(digits, sizeof digits, "%05d", static_cast<int>(row.number));
      b += digits;
      b += '_';
      if (*row.levels != '\0') {
        b += row.levels;
        b += '_';
      }
      b += row.text;
      b += '\0';
    }
    return b;
  }();
  return std::span<const char>(block.data(), block.size());
}

shortstring take_line_from_text(const char*& cursor) {
  shortstring line;
  if (cursor == nullptr) return line;
  const char* p = cursor;
  while (*p != '\0' && *p != '\n') {
    line.append(*p);
    ++p;
  }
  if (*p == '\n') ++p;
  cursor = *p == '\0' ? nullptr : p;
  return line;
}

}  // namespace qxc
