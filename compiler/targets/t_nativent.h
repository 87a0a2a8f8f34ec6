// The native NT target unit of the i386 build: programs and drivers that
// import from DLLs and export as Win32 ones do, linked by the compiler
// itself.
//
// `TInternalLinkerNativeNT` (`ld_int_nativent`: the Win32 script with the
// entry points of native programs and drivers and one "ISSHAREDLIBRARY"),
// `TImportLibNativeNT`, `TExportLibNativeNT` and the registration of native
// NT.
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

// The internal linker of native NT: the classes and the script of Win32
// with the entry points of native programs and drivers.
class TInternalLinkerNativeNT : public TInternalLinkerWin {
  QXC_CLASS(TInternalLinkerNativeNT, TInternalLinkerWin)

  void add_entry_name() override;
};
extern const TLinker_class TInternalLinkerNativeNT_record;

// Registers the internal linker, the import and export classes and the
// native NT target description.
void t_nativent_initialisation();

}  // namespace qxc
