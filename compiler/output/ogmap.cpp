// The map file's lines and their column layout.
#include "output/ogmap.h"

#include "driver/cfileutl.h"
#include "driver/rtlprocess.h"
#include "driver/utilroutines.h"
#include "output/ogbase.h"

namespace qxc {

texemap* exemap = nullptr;

namespace {

// Always 16 digits with leading zeros, so addresses line up: 0x401000 becomes 0000000000401000.
std::string map_upper_hex16(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(value));
  return text;
}

// The width is a minimum: "abc" at width 5 gains two blanks, while longer text is returned whole
// and pushes the later columns to the right.
std::string map_pad_right(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string map_pad_left(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace

shortstring map_hex_text(std::uint64_t value) {
  if (value == 0) return shortstring("0x0");
  char text[24];
  // At most 2 + 16 characters and the terminator, which fits the buffer.
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return shortstring(text);
}

shortstring pad_left_short(const shortstring& text, int width) {
  if (text.length() >= width) return text;
  shortstring padded = blank_shortstring(width - text.length());
  padded.append(text.view());
  return padded;
}

// A file that cannot be opened ends in a run-time error, so the other methods use map_text without
// testing it.
texemap::texemap(const std::string& file_name) {
  map_text = std::fopen(adapt_file_name_to_host(file_name).c_str(), "w");
  if (map_text == nullptr) run_time_error(rte_file_write_error);
}

texemap::~texemap() {
  if (map_text != nullptr) {
    // Output is buffered, so a full disk may show only when the file is closed. The pointer is
    // cleared before the error is raised, so the file is not closed twice.
    const bool failed = std::fclose(map_text) != 0;
    map_text = nullptr;
    if (failed) run_time_error(rte_file_write_error);
  }
}

void texemap::add_line(const std::string& text) {
  // Writes by length and adds the line end itself; a short write of either part counts as failure.
  if (std::fwrite(text.data(), 1, text.size(), map_text) != text.size() || std::fputc('\n', map_text) == EOF)
    run_time_error(rte_file_write_error);
}

void texemap::add_header(const std::string& text) {
  add_line("");
  add_line(text);
}

void texemap::add_common_symbols_header() {
  add_header("Allocating common symbols");
  add_line("Common symbol       size              file");
  add_line("");
}

void texemap::add_common_symbol(TObjSymbol* symbol) {
  std::string name(symbol->name_text().view());
  // A name longer than its column gets a line of its own, and blanks take its place on the next,
  // so the size and file columns stay aligned.
  if (name.size() > 20) {
    add_line(name);
    name.clear();
  }
  add_line(map_pad_right(name, 20) + map_pad_right(std::string(map_hex_text(symbol->size).view()), 16) +
           symbol->object_data()->name);
}

void texemap::add_memory_map_header(std::uint64_t base) {
  // Kept for the section and symbol lines, which add it to their addresses; this call must
  // therefore come before them.
  image_base = base;
  if (base != 0)
    add_header("Memory map (ImageBase=0x" + map_upper_hex16(base) + ")");
  else
    add_header("Memory map");
  add_line("");
}

void texemap::add_exe_section(TExeSection* section) {
  add_line(map_pad_right(std::string(section->name_text().view()), 15) + " 0x" +
           map_upper_hex16(section->memory_position + image_base) + " " +
           map_pad_left(std::string(map_hex_text(section->size).view()), 9));
}

void texemap::add_object_section(TObjSection* section) {
  std::string name(section->name_text().view());
  if (name.size() > 14) {
    add_line(" " + name);
    name.clear();
  }
  // A section that belongs to no object gets an empty last column.
  const std::string owner = section->object_data != nullptr ? section->object_data->name : std::string();
  add_line(" " + map_pad_right(name, 14) + " " + map_pad_right(section->position_text(image_base), 12) + " " +
           map_pad_left(std::string(map_hex_text(section->size).view()), 9) + " " + owner);
}

void texemap::add_symbol(TObjSymbol* symbol) {
  // The 16 blanks equal the name column of a section line (1 + 14 + 1), so symbol addresses stand
  // below section addresses.
  add_line(std::string(16, ' ') + map_pad_right(symbol->address_text(image_base), 25) + " " +
           std::string(symbol->name_text().view()));
}

}  // namespace qxc
