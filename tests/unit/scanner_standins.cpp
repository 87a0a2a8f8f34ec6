// Weak stand-ins for the globals that the scanner units read, for as long as
// the units that own them bring only their interfaces; their own definitions
// replace these.
#include "driver/globals.h"

namespace qxc {

__attribute__((weak)) tsettings current_settings{};
__attribute__((weak)) tsettings initial_settings{};

}  // namespace qxc
