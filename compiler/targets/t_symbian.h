// The Symbian target unit: Symbian programs are linked as Win32 ones, by
// the Windows linkers with the Windows import and export libraries.
//
// The registrations of Symbian: the Windows linkers, import and export
// libraries and DLL scanner of `t_win`, and the description, whose external
// linker is `ld_windows`.
//
// Beyond the rule of targets/ it includes the classes of t_win.
#pragma once

namespace qxc {

// Registers the Windows linkers, import and export libraries and DLL
// scanner for Symbian, and the Symbian target.
void t_symbian_initialisation();

}  // namespace qxc
