// Weak stand-ins for the globals that the switch lists, the information
// output and the predefined macros read, for as long as the globals unit
// brings only its interface; its own definitions replace them.
#include "driver/globals.h"

namespace qxc {

__attribute__((weak)) shortstring auto_getter_prefix;
__attribute__((weak)) shortstring auto_setter_prefix;

}  // namespace qxc
