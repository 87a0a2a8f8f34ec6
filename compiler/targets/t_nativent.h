// The native NT target unit of the i386 build: programs and drivers that
// import from DLLs and export as Win32 ones do.
#pragma once

#include "targets/t_win.h"

namespace qxc {

class TImportLibNativeNT : public TImportLibWin {
  QXC_CLASS(TImportLibNativeNT, TImportLibWin)
};
extern const timportlib_class TImportLibNativeNT_record;

class TExportLibNativeNT : public TExportLibWin {
  QXC_CLASS(TExportLibNativeNT, TExportLibWin)
};
extern const texportlib_class TExportLibNativeNT_record;

// Registers the import and export classes and the native NT target
// description.
void t_nativent_initialisation();

}  // namespace qxc
