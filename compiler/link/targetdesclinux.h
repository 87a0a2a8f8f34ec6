// Target descriptions of the Linux family, one constant record per
// processor; the initialisation makes the build's own the host description.
//
// Each deliverable registers the descriptions of its own processor.
#pragma once

#include "driver/systems.h"

namespace qxc {

extern const tsysteminfo system_i386_linux_info;
extern const tsysteminfo system_x86_6432_linux_info;
extern const tsysteminfo system_m68k_linux_info;
extern const tsysteminfo system_powerpc_linux_info;
extern const tsysteminfo system_powerpc64_linux_info;
extern const tsysteminfo system_x86_64_linux_info;
extern const tsysteminfo system_sparc_linux_info;
extern const tsysteminfo system_sparc64_linux_info;
extern const tsysteminfo system_arm_linux_info;
extern const tsysteminfo system_aarch64_linux_info;
extern const tsysteminfo system_mipseb_linux_info;
extern const tsysteminfo system_mipsel_linux_info;

// The Linux description of the build's processor as the build uses it: the
// PowerPC64 build describes little-endian ELFv2 Linux, unlike its constant record.
tsysteminfo build_linux_system_info();

// The file-name conventions and tools that the Unix-like targets share: no
// executable extension, ".so" libraries, the GNU archiver, Unix scripts.
void set_unix_file_conventions(tsysteminfo& d);

// Defines the host system: Linux on the build's processor.
void targetdesclinux_initialisation();

}  // namespace qxc
