// The AIX target descriptions of the PowerPC build: 32-bit and 64-bit AIX,
// which differ only in name, processor, alignments, stack and data layout.
//
// Data only: the descriptions of 32-bit and 64-bit AIX (XCOFF assembler,
// `ld_aix`, ".a" shared libraries, stabx, big-endian, the AIX ABI); only the
// 64-bit one is registered.
#pragma once

#include "driver/systems.h"

namespace qxc {

// Only the 64-bit record is registered (by t_aix).
extern const tsysteminfo system_powerpc_aix_info;
extern const tsysteminfo system_powerpc64_aix_info;

}  // namespace qxc
