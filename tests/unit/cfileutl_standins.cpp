// Weak stand-ins for the globals that the file utilities read, for as long as
// the globals unit brings only its interface; its own definitions replace them.
#include <string>

#include "driver/globals.h"

namespace qxc {

__attribute__((weak)) tsettings current_settings{};
__attribute__((weak)) std::string compiler_exe_dir;
__attribute__((weak)) void expand_path_macros(std::string& text) { (void)text; }

}  // namespace qxc
