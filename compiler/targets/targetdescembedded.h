// The target description of embedded systems without an operating system in the i386 build.
#pragma once

#include "driver/systems.h"

namespace qxc {

extern const tsysteminfo system_i386_embedded_info;

}  // namespace qxc
