// One run of the scanner as a module's compilation starts it (every
// directive handler registered, macros on, the files enlisted with a main
// module), set up with the unit tests' scanner fixture and torn down after
// each input, so that every input runs alone.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "fuzz_support.h"
#include "link/link.h"
#include "link/targets_init.h"
#include "modules/fmodule.h"
#include "parser/parsestatement.h"
#include "parser/syscallconv.h"
#include "scanner/directives.h"
#include "scanner/localswitch.h"
#include "scanner/scanner.h"
#include "scanner_fixture.h"
#include "symbols/symtable.h"

namespace qxc_fuzz {

// The unit initialisations the main program runs once at start-up; $WAIT
// reads an empty file instead of the terminal.
inline void init_scanner_units() {
  qxc::utilroutines_initialisation();
  qxc::fmodule_initialisation();
  qxc::wait_input_file = std::fopen("/dev/null", "r");
}

class scanner_run : public qxc::testing_scanner::ScannerFixture {
 public:
  void TestBody() override {}

  // Writes the files into a fresh scratch directory, the first as "main.pp",
  // and reads the first to its end (or to a fatal message).
  void scan_files(const std::vector<input_file>& files) {
    using namespace qxc;
    SetUp();
    install_fuzz_hooks();
    reset_systems_state();
    init_target_units();
    set_target(host_system.system);
    reset_symtable_state();
    symtable_init();
    reset_localswitch_state();
    reset_directives_state();
    reset_syscallconv_state();
    reset_parsestatement_state();
    fmodule_initialisation();  // the module hooks, which the table reset cleared
    use_module();
    init_scanner();
    register_directive_handlers();
    main_routine_name = "main";
    app_type = app_cui;
    current_settings.module_switches.include(cs_support_macro);

    for (std::size_t i = 1; i < files.size(); ++i) write_file(files[i].name, files[i].contents);
    try {
      open(files[0].contents);
      while (next() && current_token != _EOF) {
      }
    } catch (const ECompilerAbort&) {
      // A fatal message while the first file was opened.
    }

    free_target_linker();
    dispose_message_state_list(current_settings.message_state_changes);
    reset_directives_state();
    TearDown();
    done_scanner();
    reset_localswitch_state();
    reset_syscallconv_state();
    reset_parsestatement_state();
    reset_symtable_state();
    free_asm_mode_registry();
    reset_systems_state();
  }
};

}  // namespace qxc_fuzz
