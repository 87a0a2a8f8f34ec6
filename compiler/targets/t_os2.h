// The native OS/2 target unit: one import archive of a.out members for the
// whole module, and the ld and emxbind link of the EMX target with the
// stack clamped to what OS/2 accepts.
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
