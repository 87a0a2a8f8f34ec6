// The GO32 V2 target unit: for now its target description alone.
#include "targets/t_go32v2.h"

#include "driver/systems.h"
#include "targets/targetdescgo32v2.h"

namespace qxc {

void t_go32v2_initialisation() { add_target_to_registry(system_i386_GO32V2_info); }

}  // namespace qxc
