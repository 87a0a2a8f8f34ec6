// The WDOSX DOS extender target unit of the i386 build: PE programs linked
// as for Win32, then given the extender's stub by "stubit"; imports from
// DLLs and exports work as for Win32.
//
// WDOSX: `TExternalLinkerwdosx` (`ld_wdosx`: the Windows link of
// `TExternalLinkerWin`, then "stubit" without the binutils prefix run
// directly on the quoted executable name; the link's result whatever the stub
// tool does), `timportlibwdosx` and `tDLLScannerWdosx` (the Windows classes
// unchanged); the registrations with `TExportLibWin` and the description.
//
// Beyond the rule of targets/ it includes targets/t_win.h: the classes it
// derives from.
#pragma once

#include "link/link.h"
#include "targets/t_win.h"

namespace qxc {

class timportlibwdosx : public TImportLibWin {
  QXC_CLASS(timportlibwdosx, TImportLibWin)
};
extern const timportlib_class timportlibwdosx_record;

class tDLLScannerWdosx : public TDLLScannerWin {
  QXC_CLASS(tDLLScannerWdosx, TDLLScannerWin)
};
extern const TDLLScanner_class tDLLScannerWdosx_record;

class TExternalLinkerwdosx : public TExternalLinkerWin {
  QXC_CLASS(TExternalLinkerwdosx, TExternalLinkerWin)

  // The Windows link, then "stubit" on the executable when it succeeded.
  // The result is the Windows link's: a failing stub tool is reported by
  // the tool services but leaves the linked program in place.
  bool make_executable() override;
};
extern const TLinker_class TExternalLinkerwdosx_record;

// Registers the linker, the import, export and DLL-scanner classes and
// the WDOSX target description.
void t_wdosx_initialisation();

}  // namespace qxc
