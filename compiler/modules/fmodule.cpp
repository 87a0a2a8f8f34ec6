// Module objects and the current module.  For now there are no module
// objects: making one current only sets the variable and clears the position.
#include "modules/fmodule.h"

#include "driver/globals.h"

namespace qxc {

tmodule* active_module = nullptr;

void make_module_current(tmodule* module) {
  active_module = module;
  current_file_position = tfileposinfo{};
}

}  // namespace qxc
