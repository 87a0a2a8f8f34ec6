// The target description of Haiku in the i386 build.
#pragma once

#include "driver/systems.h"

namespace qxc {

extern const tsysteminfo system_i386_haiku_info;

}  // namespace qxc
