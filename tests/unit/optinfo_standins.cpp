// Weak stand-ins for the mode setters of the scanner, which the option
// processing calls, for as long as the scanner unit brings only their
// declarations; its own definitions replace them.
#include <string_view>

#include "driver/globtype.h"
#include "scanner/scanner.h"

namespace qxc {

__attribute__((weak)) bool set_compile_mode(std::string_view, bool) { return false; }
__attribute__((weak)) bool set_mode_switch(std::string_view, bool) { return false; }
__attribute__((weak)) void set_app_type(tapptype) {}

}  // namespace qxc
