// The AROS target unit: programs linked by the AROS tool collect-aros
// through a GNU ld script, stripped on request.
//
// `TLinkeraros` (`ld_aros`): the linker script without start-up object
// (SEARCH_DIR lines quoted only when needed, the inputs, GROUP, the
// libraries), collect-aros with "-e _start" and "--gc-sections" when
// assembler and target collect sections, strip with -Xs, "si_prc"; the
// registrations of AROS and the ELF resource handler.
#pragma once

#include "link/link.h"

namespace qxc {

class TLinkeraros : public TExternalLinker {
  QXC_CLASS(TLinkeraros, TExternalLinker)

  // The external linker's construction; the library lists keep duplicates.
  void after_construction() override;
  void set_default_commands() override;
  // The system-initialisation unit "si_prc".
  void init_startup_settings() override;
  bool make_executable() override;

  // Writes the linker script "output directory + response file name";
  // false when a name cannot be held (09037) or the file cannot be written.
  bool write_response_file();
};
extern const TLinker_class TLinkeraros_record;

// Registers the linker, the ELF resource handler and the AROS target.
void t_aros_initialisation();

}  // namespace qxc
