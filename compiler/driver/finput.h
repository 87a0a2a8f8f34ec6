// Input files and the module base: source positions, input-file buffers and
// the per-module file manager.
#pragma once

#include <cstdint>

namespace qxc {

// A source position: line, column, the file's index in its module's
// input-file manager (0 for none) and the module's index.
struct tfileposinfo {
  std::int32_t line = 0;
  std::uint16_t column = 0;
  std::uint16_t file_index = 0;
  std::uint16_t module_index = 0;
};

}  // namespace qxc
