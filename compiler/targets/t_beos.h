// The BeOS target unit: programs and shared libraries linked by GNU ld
// through a plain response file, library exports kept in order of name with
// jump stubs for renamed exports.  The Haiku unit shares this design; the
// shared steps are the beos_family_ routines below.
//
// `tlinkerbeos` (`ld_beos`): BELIBRARIES below the system root at the front
// of the library path (empty items left out), ld with a plain response file
// read through a back-quoted `cat` ("-m", "elf_i386_haiku", "-shared",
// "-Bsymbolic", "-L" lines (empty directories left out), prt0, cprt0 or
// "dllprt.o", the C library's crt files with "root", "-l" lines, "-lroot" for
// a library; a name the shell would split or expand is refused with 09037),
// "$INIT" and "$FINI" replaced by nothing, strip after a library;
// `timportlibbeos`, `texportlibbeos` (the export list in byte order of name,
// 03163 by index, 03164 for variables, a jump stub for an export under
// another name than the routine's); the `beos_family_` steps that `t_haiku`
// shares; the registrations of BeOS.
//
// Beyond the rule of targets/ it includes codegen/, cpu/x86/aasmcpu.h,
// symbols/ and modules/fmodule.h: the export list and its jump stubs.
#pragma once

#include <string>

#include "link/export.h"
#include "link/import.h"
#include "link/link.h"

namespace qxc {

class tlinkerbeos : public TExternalLinker {
  QXC_CLASS(tlinkerbeos, TExternalLinker)

  // The external linker's construction, then the BELIBRARIES directories.
  void after_construction() override;
  void set_default_commands() override;
  bool make_executable() override;
  bool make_shared_library() override;
};
extern const TLinker_class tlinkerbeos_record;

class timportlibbeos : public timportlib {
  QXC_CLASS(timportlibbeos, timportlib)

  void generate_import_data() override;
};
extern const timportlib_class timportlibbeos_record;

class texportlibbeos : public texportlib {
  QXC_CLASS(texportlibbeos, texportlib)

  void prepare_exports(const std::string& module_name) override;
  void export_routine(texported_item* item) override;
  void export_variable(texported_item* item) override;
  void generate_export_table() override;
};
extern const texportlib_class texportlibbeos_record;

// ---------------------------------------------------------------------------
// The steps BeOS and Haiku share; `haiku` selects Haiku's differences and
// `target_name` is the name the export messages give ("beos", "haiku").

// BELIBRARIES at the front of the library search path, each directory below
// the system root; Haiku adds its own development directories at the end.
void beos_family_add_library_directories(bool haiku);
void beos_family_set_default_commands(TExternalLinker& linker);
// 03163 for an entry exported by index; otherwise the entry joins the
// current module's export list in ascending byte order of name (a
// duplicate is reported and dropped).
void beos_family_export_routine(texportlib& exports, texported_item* item, const char* target_name);
// A jump stub for every exported routine whose first definition carries
// another name; 03164 for variables and other symbols.
void beos_family_generate_export_table(const char* target_name);
// Writes the response file; false when a name cannot be held in it (09037)
// or the file cannot be written.
bool beos_family_write_response_file(TExternalLinker& linker, bool haiku, bool is_library, bool library_startup);
bool beos_family_make_executable(TExternalLinker& linker, bool haiku);
bool beos_family_make_shared_library(TExternalLinker& linker, bool haiku);

// Registers the linker, the import and export classes and the BeOS target.
void t_beos_initialisation();

}  // namespace qxc
