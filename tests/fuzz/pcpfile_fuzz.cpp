// Fuzz target: a package file read as a compilation that names the package
// reads it: found in the scratch directory, its header checked, its
// descriptive entries read, then each contained unit's compiled-unit file
// opened through the window the package gives out and its entries walked.
// The processor and target of the run are those the header names, so that
// the fuzzer gets past the header checks.
//
// Damaged data must end in a message of the package-file reader (13020 and
// the fatal messages around it); an internal error or a read outside the
// file is a crash.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "driver/cfileutl.h"
#include "driver/classes/cstreams.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "fuzz_support.h"
#include "link/targets_init.h"
#include "modules/fmodule.h"
#include "modules/kzrp.h"
#include "modules/qxu.h"

namespace {

std::string package_dir;
std::string package_path;
qxc::TSearchPathList* package_path_list = nullptr;

// The entries of one contained unit's file, as far as they go.
void walk_contained_unit(qxc::tpcppackage& package, qxc::tcontainedunit& unit, qxc::tmodulebase* module) {
  using namespace qxc;
  unit.module = module;
  TCStream* window = package.unit_file_stream(module);
  unit.module = nullptr;
  if (window == nullptr) return;
  auto* f = create<tqxufile>("contained.qxu");
  if (f->open_on_stream(window) && f->has_valid_magic())
    for (std::uint8_t n = f->next_entry(); n != 0 && n != end_entry_number; n = f->next_entry()) {
    }
  free_object(f);
  free_object(window);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qxc::utilroutines_initialisation();
  package_dir = qxc_fuzz::make_scratch_dir("qxc_fuzz_pcp_") + "/";
  package_path = package_dir + "fuzzed.pcp";
  qxc::init_target_units();
  qxc::set_target(qxc::system_i386_linux);
  package_path_list = qxc::create<qxc::TSearchPathList>();
  package_path_list->add_one_directory(package_dir, false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qxc;
  std::ofstream(package_path, std::ios::binary | std::ios::trunc) << qxc_fuzz::input_text(data, size);
  reset_cstreams_state();
  reset_comphook_state();
  qxc_fuzz::install_fuzz_hooks();
  reset_messageout_state();
  init_messages();
  package_search_path = package_path_list;
  target_cpu = size > 8 ? static_cast<tsystemcpu>(data[8]) : cpu_i386;
  target_system.system = size > 10 ? static_cast<tsystem>(data[10]) : system_i386_linux;
  auto* package = create<tpcppackage>(shortstring("fuzzed"));
  auto* module = create<tmodulebase>("FUZZED");
  try {
    package->load();
    for (std::int32_t i = 0; i < package->contained_unit_count(); ++i)
      walk_contained_unit(*package, *package->contained_unit_at(i), module);
  } catch (const ECompilerAbort&) {
  }
  free_object(module);
  free_object(package);
  package_search_path = nullptr;
  reset_messageout_state();
  reset_comphook_state();
  return 0;
}
