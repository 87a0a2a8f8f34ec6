// The GO32 V2 DOS extender target unit of the i386 build: go32 COFF
// programs linked by the internal linker, or by GNU ld through a linker
// script of the "coff-go32-exe" format and a response file.
//
// GO32 V2: `TInternalLinkerGo32v2` (the default linker `ld_int_go32v2`: go32
// COFF objects and archives into a `TDJCoffexeoutput` image behind the stub
// loader; its script: "prt0" found on the object path, it, the objects and
// the static libraries quoted where a name needs it, every shared library but
// "c" as a static C library, then "c" and "gcc" when "c" was among them, each
// missing one 09043; the fixed section layout, the DWARF sections, "STABS"
// and "SYMBOLS") and `TExternalLinkerGo32v2` (`ld_go32v2`: "ld $OPT $RES" run
// directly with "@" and the response file; the "coff-go32-exe" GNU ld script
// with "prt0" and the objects each behind an alignment line and the
// SEARCH_DIR lines; the response file with "--script=", "-Map",
// "--gc-sections", the extra options, "-s", "-o", the static libraries
// between "-(" and "-)" and the "-l" libraries with "-lc" and "-lgcc" last;
// names with "/" for "\\", quoted, a name neither file can hold 09037 and no
// link; both files deleted after a successful link); the registrations of
// both linkers and the description.
//
// Beyond the rule of targets/ it includes formats/ogcoff.h,
// formats/ogcoff_exe.h and output/owar.h: the go32 classes of its internal
// linker.
#pragma once

#include "link/link.h"

namespace qxc {

class TLinkRes;

// GNU ld: the linker script names the start-up object and the objects, the
// response file the options and the libraries.
class TExternalLinkerGo32v2 : public TExternalLinker {
  QXC_CLASS(TExternalLinkerGo32v2, TExternalLinker)

  // The external linker's construction; the library lists keep duplicates.
  void after_construction() override;
  void set_default_commands() override;
  bool make_executable() override;

  // Each file in the output directory; false (09037) when a name cannot be
  // held or the file cannot be written.
  bool write_script_file();
  bool write_response_file();
};
extern const TLinker_class TExternalLinkerGo32v2_record;

// The internal linker: go32 COFF objects and archives into a go32
// executable behind the stub loader.
class TInternalLinkerGo32v2 : public TInternalLinker {
  QXC_CLASS(TInternalLinkerGo32v2, TInternalLinker)

  TInternalLinkerGo32v2();

  void set_default_script() override;
};
extern const TLinker_class TInternalLinkerGo32v2_record;

// Registers both linkers and the GO32 V2 target description.
void t_go32v2_initialisation();

}  // namespace qxc
