// The target description of native OS/2 in the i386 build.
#pragma once

#include "driver/systems.h"

namespace qxc {

extern const tsysteminfo system_i386_OS2_info;

}  // namespace qxc
