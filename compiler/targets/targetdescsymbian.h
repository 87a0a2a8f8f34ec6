// The target description of Symbian OS in the i386 build.
#pragma once

#include "driver/systems.h"

namespace qxc {

extern const tsysteminfo system_i386_symbian_info;

}  // namespace qxc
