// The Windows target unit of the i386 build: Win32 and WinCE.
#pragma once

namespace qxc {

// Registers the Win32 and WinCE target descriptions.
void t_win_initialisation();

}  // namespace qxc
