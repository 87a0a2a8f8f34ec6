// The Windows target unit: for now its target descriptions alone.
#include "targets/t_win.h"

#include "driver/systems.h"
#include "targets/targetdescwindows.h"

namespace qxc {

void t_win_initialisation() {
  add_target_to_registry(system_i386_Win32_info);
  add_target_to_registry(system_i386_wince_info);
}

}  // namespace qxc
