// The Android target unit: registers the Android target of the build's
// processor (the PowerPC64 build has none).  The Android linker, import and
// export classes join it here.
#pragma once

namespace qxc {

// Adds the Android description of the build's processor to the target registry.
void t_android_initialisation();

}  // namespace qxc
