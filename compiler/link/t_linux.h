// The Linux target unit: registers the Linux target of the build's processor.
// The Linux linker, import and export classes join it here.
#pragma once

namespace qxc {

// Adds the Linux description of the build's processor to the target registry.
void t_linux_initialisation();

}  // namespace qxc
