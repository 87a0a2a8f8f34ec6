// The Symbian target unit: Symbian programs are linked as Win32 ones, by
// the Windows linkers with the Windows import and export libraries.
#pragma once

namespace qxc {

// Registers the Windows linkers, import and export libraries and DLL
// scanner for Symbian, and the Symbian target.
void t_symbian_initialisation();

}  // namespace qxc
