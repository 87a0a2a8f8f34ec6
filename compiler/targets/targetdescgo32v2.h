// The target description of the GO32 V2 DOS extender in the i386 build.
#pragma once

#include "driver/systems.h"

namespace qxc {

extern const tsysteminfo system_i386_GO32V2_info;

}  // namespace qxc
