// The target description of OS/2 through the EMX extender in the i386 build.
#pragma once

#include "driver/systems.h"

namespace qxc {

extern const tsysteminfo system_i386_EMX_info;

}  // namespace qxc
