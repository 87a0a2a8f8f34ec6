// The Linux target unit.
#include "link/t_linux.h"

#include "driver/systems.h"
#include "link/targetdesclinux.h"

namespace qxc {

void t_linux_initialisation() { add_target_to_registry(build_linux_system_info()); }

}  // namespace qxc
