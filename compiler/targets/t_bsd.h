// The BSD target unit: FreeBSD, NetBSD and OpenBSD programs and libraries
// linked by GNU ld through a linker script.
//
// `tlinkerbsd`: the library directories below the system root, ld (ld.bfd on
// OpenBSD) with FreeBSD's object format and emulation, the dynamic linkers of
// NetBSD and OpenBSD, the start-up choice (prt0, cprt0, gprt0 with "-lc_p",
// dllprt0), the linker script (SEARCH_DIR lines, a library's version script,
// the start-up object except on OpenBSD, the C library's crt files found on
// the library path, GROUP, the libraries with "-lc" last, the end files) and
// the ld and strip runs; `timportlibbsd`, `texportlibbsd`; the initialisation
// registers the linker of `ld_bsd`, the classes and descriptions of the three
// BSD targets and the ELF resource handler.
#pragma once

#include "driver/shortstr.h"
#include "link/expunix.h"
#include "link/import.h"
#include "link/link.h"

namespace qxc {

class tlinkerbsd : public TExternalLinker {
  QXC_CLASS(tlinkerbsd, TExternalLinker)

  char libc_suffix = ' ';      // 'p' when profiling: "-lc_p"
  sstring<80> startup_object;  // without extension ("prt0", "cprt0", ...)
  bool link_libc = false;      // the C library and its start-up files are linked

  // The external linker's construction, then the BSD library directories.
  void after_construction() override;
  void set_default_commands() override;
  void init_startup_settings() override;
  bool make_executable() override;
  bool make_shared_library() override;

  // Writes the linker script "output directory + response file name"; false
  // when a name cannot be held (09037) or the file cannot be written.
  bool write_response_file(bool is_library);
};
extern const TLinker_class tlinkerbsd_record;

class timportlibbsd : public timportlib {
  QXC_CLASS(timportlibbsd, timportlib)

  void generate_import_data() override;
};
extern const timportlib_class timportlibbsd_record;

class texportlibbsd : public texportlibunix {
  QXC_CLASS(texportlibbsd, texportlibunix)
};
extern const texportlib_class texportlibbsd_record;

// Registers the linker, the import and export classes and the descriptions
// of the three i386 BSD targets, and the ELF resource handler.
void t_bsd_initialisation();

}  // namespace qxc
