// The target description of the Watcom-compatible DOS extenders in the i386 build.
#pragma once

#include "driver/systems.h"

namespace qxc {

extern const tsysteminfo system_i386_watcom_info;

}  // namespace qxc
