// The native OS/2 target unit: one import archive of a.out members for the
// whole module, and the ld and emxbind link of the EMX target with the
// stack clamped to what OS/2 accepts.
//
// Native OS/2: `timportlibos2` (one archive under the module's import-library
// name for every library: ordinal 0 imports by the name with the C prefix,
// the others by ordinal, the module name without directory and extension),
// `tlinkeros2` (`ld_os2`: the EMX link with the stack clamped to 64 to
// 524,288 KB, "-h1 -q" and "-ai -s8"); the initialisation registers the
// linker, the import class and the OS/2 description.
#pragma once

#include "link/import.h"
#include "link/link.h"

namespace qxc {

class tlinkeros2 : public TExternalLinker {
  QXC_CLASS(tlinkeros2, TExternalLinker)

  tlinkeros2();
  void set_default_commands() override;
  bool make_executable() override;
};
extern const TLinker_class tlinkeros2_record;

class timportlibos2 : public timportlib {
  QXC_CLASS(timportlibos2, timportlib)

  // One archive under the module's import-library name for every library.
  void generate_import_data() override;
};
extern const timportlib_class timportlibos2_record;

// Registers the linker, the import class and the description of OS/2.
void t_os2_initialisation();

}  // namespace qxc
