// The native NT target unit: for now its target description alone.
#include "targets/t_nativent.h"

#include "driver/systems.h"
#include "targets/targetdescnativent.h"

namespace qxc {

void t_nativent_initialisation() { add_target_to_registry(system_i386_nativent_info); }

}  // namespace qxc
