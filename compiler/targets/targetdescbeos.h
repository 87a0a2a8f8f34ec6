// The target description of BeOS in the i386 build.
#pragma once

#include "driver/systems.h"

namespace qxc {

extern const tsysteminfo system_i386_beos_info;

}  // namespace qxc
