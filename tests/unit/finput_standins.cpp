// Weak stand-ins for the globals that the input files, the module base and
// the code-page conversions read, for as long as the globals unit brings only
// its interface; its own definitions replace them.
#include <cstdint>
#include <string>

#include "driver/globals.h"

namespace qxc {

__attribute__((weak)) tsettings current_settings{};
__attribute__((weak)) std::string code_page_map_dir;
__attribute__((weak)) std::string output_exe_dir;
__attribute__((weak)) std::string output_unit_dir;
__attribute__((weak)) std::string output_file_name;
__attribute__((weak)) std::string output_prefix;
__attribute__((weak)) std::string output_suffix;
__attribute__((weak)) std::uint16_t compile_level = 0;

}  // namespace qxc
