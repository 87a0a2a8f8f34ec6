// The Android target unit.
#include "link/t_android.h"

#include "driver/buildcfg.h"
#include "driver/systems.h"
#include "link/targetdescandroid.h"

namespace qxc {

void t_android_initialisation() {
  if constexpr (build_cpu == tbuild_cpu::aarch64) {
    add_target_to_registry(system_aarch64_android_info);
  } else if constexpr (build_cpu == tbuild_cpu::i386) {
    add_target_to_registry(system_i386_android_info);
  }
}

}  // namespace qxc
