// The message table: the built-in block of numbered message texts or a
// message file that replaces it, indexed by number, with a state byte per
// message and the substitution of the $1..$9 placeholders.
//
// `TMessage`: the built-in message block (built from `msgtable_texts.def`),
// message files, per-message states, argument substitution.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "driver/shortstr.h"

namespace qxc {

// State of one message: the low four bits are in force, the high four bits
// are restored when the local changes are reset.
enum tmsgstate : std::uint8_t {
  ms_on = 1,
  ms_off = 2,
  ms_error = 3,
  ms_on_global = 0x11,
  ms_off_global = 0x22,
  ms_error_global = 0x33
};

// Most areas a table can have (area n holds the numbers n*1000 .. n*1000+999).
inline constexpr int max_message_parts = 20;

// The area sizes of the compiler's own table, areas 1 to 20.
inline constexpr std::int32_t message_area_sizes[max_message_parts] = {
    28, 106, 350, 127, 99, 59, 142, 34, 221, 67, 63, 20, 30, 1, 1, 1, 1, 1, 1, 1};

// Arguments of a message: the texts for $1, $2, ...
using tmsgargs = std::span<const std::string_view>;

// Converts a text from a code page to the default system code page.
using tmsgcodepageconversion = std::string (*)(std::string_view text, std::uint16_t code_page);
// The conversion that get() applies; nil (the default) leaves texts as they
// are.  The code-page unit installs the platform's conversion.
extern tmsgcodepageconversion message_code_page_conversion;

class TMessage {
 public:
  // The table with part_count areas of the given sizes (zeroed text pointers,
  // states 0x11); nil when the number of sizes differs from part_count (or
  // exceeds max_message_parts).
  static TMessage* construct(std::int32_t part_count, std::span<const std::int32_t> area_sizes);
  ~TMessage();
  TMessage(const TMessage&) = delete;
  TMessage& operator=(const TMessage&) = delete;

  // Uses a block of consecutive zero-terminated entries "NNNNN_levels_text"
  // (not copied; it must outlive its use) and rebuilds the index.  True.
  bool load_builtin(const char* block, std::int32_t size, std::uint16_t code_page);
  // Parses a message file, read whole first (any kind of file that can be
  // read, up to 16 MiB); false (table unchanged) when it cannot be read or
  // holds errors, which are written to standard output.
  bool load_file(const std::string& file_name);

  void clear_index();
  void build_index();

  // False when the number is outside the table.  A local state (below 16)
  // replaces only the state in force.
  bool set_state(std::int32_t number, std::uint8_t state);
  // The whole state byte; 0x11 for a number outside the table.
  std::uint8_t state_of(std::int32_t number) const;
  void reset_local_states();

  // The text of the number (after "NNNNN_": level letters, "_", text) with
  // its placeholders filled in; "msg nr <number>" when there is none.
  std::string get(std::int32_t number, tmsgargs arguments) const;
  std::string get(std::int32_t number, std::initializer_list<std::string_view> arguments = {}) const {
    return get(number, tmsgargs(arguments.begin(), arguments.size()));
  }
  // True when the number has a text in the table in use.
  bool has_text(std::int32_t number) const { return entry_of(number) != nullptr; }
  // Every "$" and digit 1..9 becomes that argument (empty when not given).
  static std::string substitute_arguments(std::string_view text, tmsgargs arguments);

  bool from_builtin = false;
  std::int32_t alloc_size = 0;   // bytes of an owned text copy (0: built-in)
  std::int32_t text_size = 0;
  std::int32_t part_count = 0;
  const char* text = nullptr;    // the block in use (owned when alloc_size > 0)
  const char** index[max_message_parts] = {};
  std::int32_t area_size[max_message_parts] = {};
  std::uint8_t* states[max_message_parts] = {};
  std::uint16_t code_page = 0;   // 0: the default system code page
  bool has_local_changes = false;

 private:
  TMessage() = default;
  // The text pointer of the number, nil when there is none.
  const char* entry_of(std::int32_t number) const;
};

// The built-in block: the compiler's own message texts, one zero-terminated
// entry "NNNNN_levels_text" (or "NNNNN_text" for the entries without level
// letters) per message in number order, built once on first use.
std::span<const char> builtin_message_block();
inline constexpr std::uint16_t builtin_message_code_page = 20127;  // US-ASCII

// Copies a line of a zero-terminated text (up to a zero or a line feed, at
// most 255 characters), moves the cursor past the line feed and sets it to
// nil when it then stands on the terminating zero.
shortstring take_line_from_text(const char*& cursor);

}  // namespace qxc
