// Start-up of the target-description and target units, in link order.
#include "link/targets_init.h"

#include "link/link.h"
#include "link/t_android.h"
#include "link/t_darwin.h"
#include "link/t_linux.h"
#include "link/targetdesclinux.h"

namespace qxc {

void init_target_units() {
  link_initialisation();
  targetdesclinux_initialisation();
  t_linux_initialisation();
  t_darwin_initialisation();
  t_android_initialisation();
}

}  // namespace qxc
