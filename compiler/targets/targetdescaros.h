// The target description of AROS in the i386 build.
#pragma once

#include "driver/systems.h"

namespace qxc {

extern const tsysteminfo system_i386_aros_info;

}  // namespace qxc
