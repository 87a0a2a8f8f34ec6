// The Darwin and iOS target unit.
#include "link/t_darwin.h"

#include "driver/buildcfg.h"
#include "driver/systems.h"
#include "link/targetdescdarwin.h"

namespace qxc {

void t_darwin_initialisation() {
  if constexpr (build_cpu == tbuild_cpu::aarch64) {
    add_target_to_registry(system_aarch64_ios_info);
    add_target_to_registry(system_aarch64_darwin_info);
  } else if constexpr (build_cpu == tbuild_cpu::i386) {
    add_target_to_registry(system_i386_darwin_info);
    add_target_to_registry(system_i386_iphonesim_info);
  } else {
    add_target_to_registry(system_powerpc64_darwin_info);
  }
}

}  // namespace qxc
