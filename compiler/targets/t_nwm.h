// The NetWare target unit of the clib runtime: NetWare Loadable Modules
// made either in two steps, GNU ld combining the objects into one
// relocatable object and the converter nlmconv turning that into the module
// under a definition file, or by the internal linker through the NLM
// writer; the import and export libraries; and the link files that the
// libc target (t_nwl) writes the same way.
//
// NetWare with clib: `timportlibnetware` (the imported libraries become other
// shared libraries), `texportlibnetware` (the export list in byte order of
// name, "can't export with index under netware", 03008 for a second entry;
// 03164 for a variable; an aligned jump stub in `al_procedures` for a routine
// exported under another name than its own), `tlinkernetware` (`ld_netware`:
// "ld -Ur -T $RES $STRIP -o $TMPOBJ" making "link~tmp._o_", then "nlmconv
// -T$RES" with the definition file "n" + response-file name, written only
// once ld has succeeded; the ld script's INPUT block of the prelude "nwpre"
// and the objects and GROUP of the archives, quoted as one word each (09037
// for what it cannot hold); the definition file's texts without double
// quotes, "VERSION a,b,c", STACKSIZE raised to 32768, INPUT, OUTPUT (the
// output name whole, the extension appended only when missing),
// START/EXIT/CHECK, DEBUG unless stripping, "IMPORT @" for the ".imp" lists
// of import libraries and shared libraries, "MODULE" unless the name begins
// with "!", EXPORT lines and the linker options split at ";"; a name it
// cannot hold (blank, control character, quote, "#") is refused with 09037
// and nothing is written or run); the helpers the libc target shares
// (`write_netware_link_files`, `run_netware_link_steps`,
// `netware_export_routine`, `netware_generate_export_table`); in
// `t_nwm_internal.cpp` `TInternalLinkerNetware` (NLM COFF objects and
// archives into a `TNLMexeoutput`; owns `netware_script_symbols`; shared
// libraries refused; its script: the prelude found from a "PRELUDE name"
// linker-option part or options-file line (default "nwpre", ".o" added), the
// inputs, the entry of `add_entry_lines`, "IMAGEBASE $00000000", "HEADER",
// the layout of the code and data images and of the loader tables with its
// symbols entered as code or data, the prefixed sections, `.stab`,
// `.stabstr`, "STABS", "SYMBOLS", an empty line, the linker options
// (";"-separated parts, "@file" options files along the include path; these
// and the lines below are the NLM writer's, which `is_target_option_line`, a
// hook of `TInternalLinker`, keeps the script reader from calling unknown or
// unhandled), the COPYRIGHT, SCREENNAME, THREADNAME, VERSION, DESCRIPTION and
// STACKSIZE lines of the directives that no option gave, and the prelude's
// ".imp" names imported from "!clib"); the registration of both linkers
// (`ld_netware`, `ld_int_netware`), the classes and NetWare clib.
//
// Beyond the rule of targets/ it includes formats/ognlm.h (the NLM image
// class and the link-script symbols), codegen/, cpu/x86/aasmcpu.h, symbols/
// and modules/fmodule.h (the export list and its jump stubs).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/ognlm.h"
#include "link/export.h"
#include "link/import.h"
#include "link/link.h"

namespace qxc {

class TLinkRes;

// ---------------------------------------------------------------------------
// Imports and exports.

// The libraries a module imports from are linked as its other shared
// libraries; the definition file then imports their ".imp" lists.
class timportlibnetware : public timportlib {
  QXC_CLASS(timportlibnetware, timportlib)

  void generate_import_data() override;
};
extern const timportlib_class timportlibnetware_record;

// The export list in ascending byte order of name, without indexes, and
// jump stubs for routines exported under a name that is not their own.
class texportlibnetware : public texportlib {
  QXC_CLASS(texportlibnetware, texportlib)

  void export_routine(texported_item* item) override;
  void export_variable(texported_item* item) override;
  void generate_export_table() override;
};
extern const texportlib_class texportlibnetware_record;

// What both NetWare export writers do.  An indexed entry is refused ("can't
// export with index under netware"); an entry without a name takes its
// symbol's; a second entry of one name is reported (03008) and dropped.
void netware_export_routine(texportlib& writer, texported_item* item);
// For each export of the current module: 03164 for a variable, else a jump
// stub when the routine's own name is not the export name.
void netware_generate_export_table();

// ---------------------------------------------------------------------------
// The link files and the two link steps, shared with the libc target.

struct tnetwarelinkfiles {
  bool is_library = false;
  // The libc preludes and entry points in place of the clib ones.
  bool libc_runtime = false;
  // The object ld makes and nlmconv reads, in the output directory.
  std::string temporary_object;
};

// The name as one word of the definition file: false for a name that the
// converter would read as several words or not at all (empty, a blank or
// control character, a quote, a comment sign).
bool netware_definition_word(const std::string& name);

// Writes the ld script (response-file name, output directory) and fills
// the definition file ("n" + response-file name), which is kept open for
// the caller; a name that the definition file cannot hold is refused
// (09037).  False when a name was refused or the script cannot be
// written; nothing is left to link then.
bool write_netware_link_files(TExternalLinker& linker, TLinkRes*& definition_file, const tnetwarelinkfiles& files);

// Runs ld with the script and, when it succeeded, writes the definition
// file and runs nlmconv; the files each successful step used are deleted
// unless only scripting.  `converted` tells whether nlmconv ran and
// succeeded.  The result is the success of the last command run.
bool run_netware_link_steps(TExternalLinker& linker, TLinkRes*& definition_file, const tnetwarelinkfiles& files,
                            bool& converted);

// The two command templates of both NetWare targets.
void set_netware_default_commands(TExternalLinker& linker);

// ---------------------------------------------------------------------------
// The external linker of the clib target.

class tlinkernetware : public TExternalLinker {
  QXC_CLASS(tlinkernetware, TExternalLinker)

  // Filled by write_link_files and written when ld has succeeded; owned.
  TLinkRes* definition_file = nullptr;

  ~tlinkernetware() override;

  void set_default_commands() override;
  // ld, then nlmconv; a module is made only as a program here.
  bool make_executable() override;
  bool write_link_files(bool is_library);
};
extern const TLinker_class tlinkernetware_record;

// ---------------------------------------------------------------------------
// The internal linker.

// Links NLMs itself: the prelude object and the inputs, the entry, the
// layout of the two images and the loader tables, then the NLM options of
// the directives and the linker options, which the NLM writer reads from
// the same script; the prelude's import file names routines of the C
// library.  Every symbol the script defines is entered into the link-script
// symbols with the image it lies in.
class TInternalLinkerNetware : public TInternalLinker {
  QXC_CLASS(TInternalLinkerNetware, TInternalLinker)

  // Reads objects and archives as NLM COFF and writes an NLM.
  TInternalLinkerNetware();
  ~TInternalLinkerNetware() override;

  // Not made by this target: an error, false.
  bool make_shared_library() override;
  void set_default_script() override;
  // "ISSHAREDLIBRARY" for a library, then the entry.
  virtual void add_entry_lines();
  // The lines after the empty line that ends the layout: the NLM options.
  bool is_target_option_line(std::size_t index) const override;

  // The prelude named by a "PRELUDE name" linker option (in the option
  // text or in an options file), else the runtime's own.
  std::string find_prelude_name();
  // The linker options as script lines; tells which of the directive
  // options they gave.
  struct tgivenoptions {
    bool copyright = false, screen_name = false, thread_name = false, version = false, description = false,
         stack_size = false;
  };
  tgivenoptions add_linker_option_lines();
  // The routines the prelude's import file names, as imports of the C library.
  void add_prelude_imports();

  std::string prelude_object_name;

 private:
  // The option parts of the linker-option text, blanks around them removed.
  static std::vector<std::string> option_parts();
  // The lines of a linker options file; false (after the error, given once
  // per name) when it is not found.
  bool read_options_file(const std::string& name, std::vector<std::string>& lines);
  void add_script_symbol_lines(const char* const* lines, std::size_t count, TsecType kind);

  std::vector<std::string> missing_option_files_;
  // The index of the first option line; none before the script is made.
  std::size_t first_option_line_ = SIZE_MAX;
};
extern const TLinker_class TInternalLinkerNetware_record;

// Registers the external and internal linkers, the import and export
// classes and the description of NetWare with clib.
void t_nwm_initialisation();

}  // namespace qxc
