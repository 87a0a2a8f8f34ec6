// Calling conventions and hidden parameters of routine definitions.
#pragma once

#include <cstdint>

namespace qxc {

class tprocdef;

// Completes the routine's calling convention; `check_mode` tells where the
// routine is declared (7 in an interface, 6 elsewhere).  For now it only
// gives a routine without one the default convention of the settings.
void handle_calling_convention(tprocdef* def, std::uint8_t check_mode);

}  // namespace qxc
