// The target description of NetWare with its libc in the i386 build.
#pragma once

#include "driver/systems.h"

namespace qxc {

extern const tsysteminfo system_i386_netwlibc_info;

}  // namespace qxc
