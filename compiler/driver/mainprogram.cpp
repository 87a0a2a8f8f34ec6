// The compiler's process entry: the unit initialisations in link order
// (unitstartup), the exit procedure for run-time errors, then one
// compilation whose result is the exit code.
#include "driver/compileentry.h"
#include "driver/globals.h"
#include "driver/rtlprocess.h"
#include "driver/unitstartup.h"

namespace qxc {
namespace {

std::int32_t main_block() { return run_compiler(std::string()); }

}  // namespace
}  // namespace qxc

int main(int argc, char** argv) {
  using namespace qxc;
  set_process_parameters(argc, argv);
  install_run_time_error_handlers();
  set_unit_finalisation_procedure(&finalise_compiler_units);
  initialise_compiler_units();
  program_path = argc > 0 ? argv[0] : "";

  previous_exit_procedure = exit_procedure;
  exit_procedure = &report_runtime_error_on_exit;
  return run_main_block(&main_block);
}
