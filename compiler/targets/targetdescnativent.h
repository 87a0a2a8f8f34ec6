// The target description of native NT in the i386 build.
#pragma once

#include "driver/systems.h"

namespace qxc {

extern const tsysteminfo system_i386_nativent_info;

}  // namespace qxc
