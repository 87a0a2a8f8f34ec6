// The Haiku target unit: the BeOS design (t_beos) with Haiku's library
// directories, its system-initialisation units and no start-up object.
//
// `tlinkerhaiku` (`ld_haiku`), `timportlibhaiku`, `texportlibhaiku` over the
// `beos_family_` steps of `t_beos`: BELIBRARIES as given and Haiku's
// development directories after the others, "si_c" and "si_dllc", no start-up
// object; the registrations of Haiku.
#pragma once

#include <string>

#include "link/export.h"
#include "link/import.h"
#include "link/link.h"

namespace qxc {

class tlinkerhaiku : public TExternalLinker {
  QXC_CLASS(tlinkerhaiku, TExternalLinker)

  // The external linker's construction, then BELIBRARIES and Haiku's
  // development directories.
  void after_construction() override;
  void set_default_commands() override;
  // "si_c" for a program, "si_dllc" for a library.
  void init_startup_settings() override;
  bool make_executable() override;
  bool make_shared_library() override;
};
extern const TLinker_class tlinkerhaiku_record;

class timportlibhaiku : public timportlib {
  QXC_CLASS(timportlibhaiku, timportlib)

  void generate_import_data() override;
};
extern const timportlib_class timportlibhaiku_record;

class texportlibhaiku : public texportlib {
  QXC_CLASS(texportlibhaiku, texportlib)

  void prepare_exports(const std::string& module_name) override;
  void export_routine(texported_item* item) override;
  void export_variable(texported_item* item) override;
  void generate_export_table() override;
};
extern const texportlib_class texportlibhaiku_record;

// Registers the linker, the import and export classes and the Haiku target.
void t_haiku_initialisation();

}  // namespace qxc
