// The target description of BeOS in the i386 build.
//
// Data only: the i386 descriptions that a target unit registers (FreeBSD,
// NetBSD, OpenBSD; Solaris; EMX; OS/2; Win32, WinCE; NetWare clib; NetWare
// libc; GO32 V2; BeOS; Haiku; WDOSX; Watcom; Symbian; native NT; embedded;
// AROS); the i386 Linux and Darwin records stay in `link/targetdesclinux` and
// `link/targetdescdarwin`. The descriptions of other processors that no unit
// of this build registers are not carried: the x86-64, m68k, PowerPC, SPARC,
// ARM, AArch64, MIPS, AVR and i8086 records of these families, x86-64
// DragonFly, and the x86-64 and ARM records of Windows, Haiku, Symbian,
// embedded and AROS. Each is registered by its target unit (`t_bsd`,
// `t_sunos`, `t_win`, `t_nativent`, `t_go32v2`, `t_wdosx`, `t_watcom`,
// `t_beos`, `t_haiku`, `t_symbian`, `t_embed`, `t_aros`, `t_emx`, `t_os2`,
// `t_nwm`, `t_nwl`).
#pragma once

#include "driver/systems.h"

namespace qxc {

extern const tsysteminfo system_i386_beos_info;

}  // namespace qxc
