// Weak stand-ins for the globals that the message units read, for as long as
// the globals unit brings only its interface; its own definitions replace them.
#include <string>

#include "driver/finput.h"
#include "driver/globals.h"

namespace qxc {

__attribute__((weak)) bool error_already_reported = false;
__attribute__((weak)) std::string pending_message_file;
__attribute__((weak)) bool node_tree_dump = false;
__attribute__((weak)) tfileposinfo current_file_position;
__attribute__((weak)) void expand_path_macros(std::string& text) { (void)text; }

}  // namespace qxc
