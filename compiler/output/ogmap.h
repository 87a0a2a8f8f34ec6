// The map file of the internal linker: the libraries used, the archive
// members included and why, COMMON symbols, kept and removed sections and
// the memory map of image sections, input sections and symbols.
//
// The map file `texemap` (`exemap`, the link's one map or none): its headers,
// the COMMON-symbol, image-section, input-section and symbol lines in their
// columns, `map_hex_text`, `pad_left_short`; a failed write is run-time error
// 101.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "driver/pasbase.h"
#include "driver/shortstr.h"

namespace qxc {

class TExeSection;
class TObjSection;
class TObjSymbol;

// "0x0" for 0, else "0x" and the value in lower-case hexadecimal.
shortstring map_hex_text(std::uint64_t value);
// Blanks in front up to the width.
shortstring pad_left_short(const shortstring& text, int width);

class texemap : public TObject {
  QXC_CLASS(texemap, TObject)

  // Creates or truncates the file (the name adapted to the host).
  explicit texemap(const std::string& file_name);
  ~texemap() override;

  void add_line(const std::string& text);
  // An empty line, then the text.
  void add_header(const std::string& text);
  void add_common_symbols_header();
  void add_common_symbol(TObjSymbol* symbol);
  void add_memory_map_header(std::uint64_t base);
  void add_exe_section(TExeSection* section);
  void add_object_section(TObjSection* section);
  void add_symbol(TObjSymbol* symbol);

  std::FILE* map_text = nullptr;
  std::uint64_t image_base = 0;
};

// The map file of the link in progress, or none.
extern texemap* exemap;

}  // namespace qxc
