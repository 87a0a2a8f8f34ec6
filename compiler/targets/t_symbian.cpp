// The Symbian target unit's initialisation.
#include "targets/t_symbian.h"

#include "link/export.h"
#include "link/import.h"
#include "link/link.h"
#include "targets/t_win.h"
#include "targets/targetdescsymbian.h"

namespace qxc {

// Binds the Symbian target to the Windows tool classes: both Windows linkers go in under their own
// linker ids, the import, export and DLL scanner classes under system_i386_symbian, and the
// target's description last.
void t_symbian_initialisation() {
  register_linker_class(ld_windows, &TExternalLinkerWin_record);
  register_linker_class(ld_int_windows, &TInternalLinkerWin_record);
  register_import_library_class(system_i386_symbian, &TImportLibWin_record);
  register_export_library_class(system_i386_symbian, &TExportLibWin_record);
  register_dll_scanner_class(system_i386_symbian, &TDLLScannerWin_record);
  add_target_to_registry(system_i386_symbian_info);
}

}  // namespace qxc
