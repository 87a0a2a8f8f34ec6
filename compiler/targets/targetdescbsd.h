// The target descriptions of the BSD family in the i386 build.
#pragma once

#include "driver/systems.h"

namespace qxc {

extern const tsysteminfo system_i386_freebsd_info;
extern const tsysteminfo system_i386_netbsd_info;
extern const tsysteminfo system_i386_openbsd_info;

}  // namespace qxc
