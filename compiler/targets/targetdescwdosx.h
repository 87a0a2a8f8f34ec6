// The target description of the WDOSX DOS extender in the i386 build.
#pragma once

#include "driver/systems.h"

namespace qxc {

extern const tsysteminfo system_i386_wdosx_info;

}  // namespace qxc
