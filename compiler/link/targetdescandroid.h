// Target descriptions of the Android family, one constant record per processor.
//
// Each deliverable registers the descriptions of its own processor.
#pragma once

#include "driver/systems.h"

namespace qxc {

extern const tsysteminfo system_arm_android_info;
extern const tsysteminfo system_i386_android_info;
extern const tsysteminfo system_aarch64_android_info;
extern const tsysteminfo system_x86_64_android_info;
extern const tsysteminfo system_mipsel_android_info;

}  // namespace qxc
