// Module objects and the current module.
#pragma once

namespace qxc {

class tmodule;

// The module being compiled or loaded; nil before the first module and
// between modules.
extern tmodule* active_module;

// Makes the module current; with nil no module is current and the global
// current position is cleared.
void make_module_current(tmodule* module);

}  // namespace qxc
