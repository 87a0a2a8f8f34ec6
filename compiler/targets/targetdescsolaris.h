// The target description of Solaris in the i386 build.
#pragma once

#include "driver/systems.h"

namespace qxc {

extern const tsysteminfo system_i386_solaris_info;

}  // namespace qxc
