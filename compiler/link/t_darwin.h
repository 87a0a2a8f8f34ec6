// The Darwin and iOS target unit: registers the Darwin, iOS and simulator
// targets of the build's processor.  The Darwin linker, import and export
// classes join it here.
#pragma once

namespace qxc {

// Adds the Darwin-family descriptions of the build's processor to the target registry.
void t_darwin_initialisation();

}  // namespace qxc
