// The target description of NetWare with its C library (clib) in the i386 build.
#pragma once

#include "driver/systems.h"

namespace qxc {

extern const tsysteminfo system_i386_Netware_info;

}  // namespace qxc
