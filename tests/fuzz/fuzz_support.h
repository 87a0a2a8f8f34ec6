// Helpers shared by the fuzz targets: the input split into several files,
// and the hooks that keep the messages quiet and turn an internal error into
// a crash the fuzzer keeps.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "driver/comphook.h"

namespace qxc_fuzz {

struct input_file {
  std::string name;
  std::string contents;
};

inline std::string_view input_text(const std::uint8_t* data, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// Splits the input into files: the text before the first line "//--- name"
// is the first file (first_name), each such line starts the next one.  A
// name keeps only letters, digits, '.', '_' and '-' and may not start with
// '.', so that every file stays inside the scratch directory; a marker with
// no usable name is kept as text of the file before it.
inline std::vector<input_file> split_files(std::string_view input, const char* first_name) {
  static constexpr std::string_view marker = "//--- ";
  std::vector<input_file> files{{first_name, {}}};
  std::size_t pos = 0;
  while (pos < input.size()) {
    std::size_t end = input.find('\n', pos);
    std::size_t next = end == std::string_view::npos ? input.size() : end + 1;
    std::string_view line = input.substr(pos, next - pos);
    std::string name;
    if (line.substr(0, marker.size()) == marker) {
      for (char c : line.substr(marker.size())) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '_' || c == '-';
        if (ok) name += c;
      }
      if (!name.empty() && name[0] == '.') name.clear();
    }
    if (name.empty())
      files.back().contents.append(line);
    else
      files.push_back(input_file{name, {}});
    pos = next;
  }
  return files;
}

// A new directory below the temporary one, removed when the process ends
// normally (a crash leaves it for a look).
inline std::string make_scratch_dir(const char* name_start) {
  static std::vector<std::string> made;
  std::string dir = (std::filesystem::temp_directory_path() / (std::string(name_start) + "XXXXXX")).string();
  if (mkdtemp(dir.data()) == nullptr) std::abort();
  if (made.empty())
    std::atexit([] {
      for (const std::string& d : made) std::filesystem::remove_all(d);
    });
  made.push_back(dir);
  return dir;
}

// An internal error reached from source text, options or messages is a
// fault of the compiler: it ends the run as a crash, so that the fuzzer
// keeps the input.
inline bool crash_on_internal_error(std::int32_t code) {
  std::fprintf(stderr, "internal error %d\n", static_cast<int>(code));
  std::abort();
}

// Messages are formatted as always but not written: writing them would cost
// most of the time of a run.
inline bool drop_comment(std::uint32_t /*level*/, const std::string& /*text*/) { return false; }

inline void install_fuzz_hooks() {
  qxc::internal_error_hook = crash_on_internal_error;
  qxc::comment_hook = drop_comment;
}

}  // namespace qxc_fuzz
