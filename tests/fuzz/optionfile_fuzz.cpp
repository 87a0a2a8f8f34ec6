// Fuzz target: a configuration file read by the option reader, with the
// files it may read in turn (#INCLUDE): lines "//--- name" split the input
// into the configuration file and those.  While an input runs the current
// directory is a scratch directory, so that relative names stay inside it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/cfileutl.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "fuzz_support.h"
#include "link/targets_init.h"
#include "modules/packagesupport.h"
#include "scanner/options.h"
#include "symbols/symtable.h"

namespace fs = std::filesystem;

namespace {

std::string scratch_dir;
std::string start_dir;

void read_configuration(const std::vector<qxc_fuzz::input_file>& files) {
  using namespace qxc;
  reset_comphook_state();
  qxc_fuzz::install_fuzz_hooks();
  // The status of the previous run (error count and limit) goes first.
  reset_messageout_state();
  init_messages();
  reset_options_state();
  reset_packagesupport_state();
  reset_systems_state();
  systems_initialisation();
  init_target_units();
  select_host_as_target();
  init_globals();
  init_file_utilities();
  reset_symtable_state();
  symtable_init();
  TOption* o = create<TOption>();
  try {
    o->interpret_option_file(files[0].name);
    o->check_option_combinations();
  } catch (const ECompilerAbortSilent&) {
  } catch (const ECompilerAbort&) {
  }
  free_object(o);
  reset_options_state();
  done_messages();
  symtable_done();
  done_file_utilities();
  done_globals();
  reset_packagesupport_state();
  reset_systems_state();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qxc::utilroutines_initialisation();
  start_dir = fs::current_path().string();
  scratch_dir = qxc_fuzz::make_scratch_dir("qxc_fuzz_cfg_");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (chdir(scratch_dir.c_str()) != 0) std::abort();
  std::vector<qxc_fuzz::input_file> files = qxc_fuzz::split_files(qxc_fuzz::input_text(data, size), "kzr.cfg");
  // Whatever the previous input left behind (files, directories) goes first.
  for (const fs::directory_entry& e : fs::directory_iterator(scratch_dir)) fs::remove_all(e.path());
  for (const qxc_fuzz::input_file& f : files) std::ofstream(f.name, std::ios::binary) << f.contents;
  read_configuration(files);
  if (chdir(start_dir.c_str()) != 0) std::abort();
  return 0;
}
