// The target descriptions of Windows in the i386 build.
#pragma once

#include "driver/systems.h"

namespace qxc {

extern const tsysteminfo system_i386_Win32_info;
extern const tsysteminfo system_i386_wince_info;

}  // namespace qxc
