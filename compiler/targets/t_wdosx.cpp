// The WDOSX target unit: the Windows link followed by the stub tool, and
// the unit's initialisation.
#include "targets/t_wdosx.h"

#include <string>

#include "driver/cfileutl.h"
#include "driver/systems.h"
#include "modules/fmodule.h"
#include "targets/targetdescwdosx.h"

namespace qxc {

// Links WDOSX programs by running the whole Windows link and then the "stubit" tool on the
// finished executable. The import library and DLL scanner classes add nothing of their own to the
// Windows ones; the initialisation registers them beside the linker, the Windows export class and
// the target description.
const timportlib_class timportlibwdosx_record{timportlibwdosx::static_class(),
                                              []() -> timportlib* { return create<timportlibwdosx>(); }};

const TDLLScanner_class tDLLScannerWdosx_record{tDLLScannerWdosx::static_class(),
                                                []() -> TDLLScanner* { return create<tDLLScannerWdosx>(); }};

bool TExternalLinkerwdosx::make_executable() {
  const bool linked = TExternalLinkerWin::make_executable();
  // The stub tool works on a finished executable, so it is started only after a successful link.
  // Its own result is dropped, and the caller sees only whether the link worked.
  if (linked) {
    tmodulebase* module = linker_current_module();
    const std::string exe_name = module != nullptr ? module->executable_file_name : std::string();
    // Quoted: the name is split into arguments when the tool is started.
    execute_tool(find_utility("stubit"), shell_quote_ansistring(exe_name), false, false);
  }
  return linked;
}

const TLinker_class TExternalLinkerwdosx_record{TExternalLinkerwdosx::static_class(),
                                                []() -> TLinker* { return create<TExternalLinkerwdosx>(); }};

void t_wdosx_initialisation() {
  register_linker_class(ld_wdosx, &TExternalLinkerwdosx_record);
  register_import_library_class(system_i386_wdosx, &timportlibwdosx_record);
  register_export_library_class(system_i386_wdosx, &TExportLibWin_record);
  register_dll_scanner_class(system_i386_wdosx, &tDLLScannerWdosx_record);
  add_target_to_registry(system_i386_wdosx_info);
}

}  // namespace qxc
