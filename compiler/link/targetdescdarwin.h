// Target descriptions of the Darwin (macOS), iOS and iPhone-simulator
// family, one constant record per processor.
//
// Each deliverable registers the descriptions of its own processor.
#pragma once

#include "driver/systems.h"

namespace qxc {

extern const tsysteminfo system_powerpc_darwin_info;
extern const tsysteminfo system_i386_darwin_info;
extern const tsysteminfo system_i386_iphonesim_info;
extern const tsysteminfo system_powerpc64_darwin_info;
extern const tsysteminfo system_x86_64_darwin_info;
extern const tsysteminfo system_x86_64_iphonesim_info;
extern const tsysteminfo system_arm_ios_info;
extern const tsysteminfo system_aarch64_ios_info;
extern const tsysteminfo system_aarch64_darwin_info;

}  // namespace qxc
