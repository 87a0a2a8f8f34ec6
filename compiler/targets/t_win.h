// The Windows target unit of the i386 build: Win32 and WinCE programs and
// DLLs.  It turns a module's DLL imports into an import library or import
// sections, gives a library its export directory, links through GNU ld with
// a complete linker script (and dlltool for a relocation section or a
// definition file) and patches the PE file ld wrote, or links them itself,
// and finds routines declared without a DLL in the DLLs that export them.
//
// Win32 and WinCE: `TImportLibWin` (`t_win_import.cpp`: the import library of
// PE members, or the import sections in `al_imports` with `-WI`),
// `TExportLibWin` (`t_win_export.cpp`: ordinals for the exports without one,
// the export directory in `al_exports`), `TExternalLinkerWin` (the complete
// linker script, ld with `-T`, dlltool and a second ld for a relocation
// section or definition file with temporary files named for the link, the
// patching of the PE file with 09128 for anything that is not a whole 32-bit
// PE file), `TInternalLinkerWin` (the default linker `ld_int_windows`: PE
// COFF objects and archives into a `TPECoffexeoutput` image; its script: the
// inputs with every shared library through its import library (09043 when
// none is found), "ISSHAREDLIBRARY" for a DLL, the entry point of
// `add_entry_name`, the image base (default 0x400000, 0x10000 for WinCE,
// 0x10000000 for a DLL, written into the setting; one the 32-bit header
// cannot hold is 09200), the section layout of a PE image, the prefixed
// sections from `.edata` to the DWARF ones, `.stab`, `.stabstr`, "STABS" and
// "SYMBOLS"), `choose_windows_startup_unit`, `TDLLScannerWin`,
// `res_gnu_windres_info`; the registrations of both targets.
//
// Beyond the rule of targets/ it includes formats/ogcoff.h and
// formats/ogcoff_exe.h (the PE image class of its internal linker),
// output/owar.h, codegen/, cpu/x86/aasmcpu.h, symbols/ and modules/fmodule.h
// (the members of an import library, the import and export lists with their
// jump, the exported symbols, the module's import libraries, export list and
// names to scan).
#pragma once

#include <cstdint>
#include <string>

#include "driver/classes/cclasses.h"
#include "driver/systems.h"
#include "link/export.h"
#include "link/import.h"
#include "link/link.h"

namespace qxc {

class TLinkRes;

// ---------------------------------------------------------------------------
// Imports.

class TImportLibWin : public timportlib {
  QXC_CLASS(TImportLibWin, timportlib)

  // Import sections in the module's own object when the import-section
  // setting is on, else an import library linked with the module.
  void generate_import_data() override;
  void generate_import_library();
  void generate_import_sections();
};
extern const timportlib_class TImportLibWin_record;

// ---------------------------------------------------------------------------
// Exports.

class TExportLibWin : public texportlib {
  QXC_CLASS(TExportLibWin, texportlib)

  ~TExportLibWin() override;

  void prepare_exports(const std::string& module_name) override;
  void export_routine(texported_item* item) override;
  void export_variable(texported_item* item) override;
  // Gives ordinals to the exports without one and writes the export
  // directory into the module's export list.
  void generate_export_table() override;
  // The assemblers that take export directives instead of a directory.
  virtual void generate_nasm_exports();

  TKZList* indexed_exports = nullptr;    // not owning
  TKZList* unindexed_exports = nullptr;  // not owning
};
extern const texportlib_class TExportLibWin_record;

// ---------------------------------------------------------------------------
// The GNU ld linker.

class TExternalLinkerWin : public TExternalLinker {
  QXC_CLASS(TExternalLinkerWin, TExternalLinker)

  // The external linker's construction; the file lists keep duplicates,
  // and the temporary files of the relocation step get names of this link.
  void after_construction() override;
  void set_default_commands() override;
  void init_startup_settings() override;
  bool make_executable() override;
  bool make_shared_library() override;

  // Writes the response file, a complete linker script, in the executable
  // output directory; false when it cannot be written.
  bool write_response_file(bool is_library);
  // Patches the headers of the PE file ld wrote (or, in script mode, adds
  // the post-processing command to the script).  False when the file is no
  // PE file or cannot be read or written whole (09128).
  bool post_process_executable(const std::string& file_name, bool is_library);

  // The temporary files of the steps with dlltool, unique to this link.
  std::string base_file_name;
  std::string export_file_name;

 private:
  bool link(bool is_library);
};
extern const TLinker_class TExternalLinkerWin_record;

// ---------------------------------------------------------------------------
// The internal linker.

// Links Win32 and WinCE programs and DLLs itself: the inputs, the image
// base and the entry point, and the section layout of a PE image, written
// as an internal link script that the PE image writer runs.
class TInternalLinkerWin : public TInternalLinker {
  QXC_CLASS(TInternalLinkerWin, TInternalLinker)

  // Reads objects and archives as PE COFF and writes a PE image.
  TInternalLinkerWin();

  void init_startup_settings() override;
  // The whole script of the link.
  void set_default_script() override;
  // The lines that name the entry point (and, for a DLL, say it again
  // that it is a library).
  virtual void add_entry_name();
};
extern const TLinker_class TInternalLinkerWin_record;

// The system-initialisation unit of a Win32 program: "sysinitgprof" with
// profiling, "sysinitcyg" when a module links the Cygwin library, else
// "sysinitpas"; other targets leave the field as it is.
void choose_windows_startup_unit(TLinker& linker);

// ---------------------------------------------------------------------------
// The DLL scanner.

class TDLLScannerWin : public TDLLScanner {
  QXC_CLASS(TDLLScannerWin, TDLLScanner)

  // True when the DLL exports at least one routine the current module was
  // looking for; false when an import library of that name exists or the
  // DLL is not found.
  bool scan(const std::string& binary_name) override;
  void check_dll_function(const std::string& dll_name, const std::string& function_name);

  bool import_found = false;
};
extern const TDLLScanner_class TDLLScannerWin_record;

extern const tresinfo res_gnu_windres_info;

// Registers the internal and the GNU ld linker, the import, export and
// DLL-scanner classes and the descriptions of Win32 and WinCE, and the
// windres resources.
void t_win_initialisation();

}  // namespace qxc
