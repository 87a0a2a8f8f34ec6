// Start-up of the target-description and target units of this folder, in
// link order, for the main program's start-up list.
#pragma once

namespace qxc {

// Runs the initialisations of targetdesclinux, t_linux, t_darwin and
// t_android in that order (the Darwin and Android description units have
// none).  Needs the systems unit initialised first.
void init_target_units();

}  // namespace qxc
