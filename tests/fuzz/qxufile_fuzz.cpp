// Fuzz target: a compiled-unit file read as a loading module reads it (the
// compiler's file class): the header and its checks, then the entries up to
// the closing one through the reading loop the unit tests share
// (tests/unit/unitfile_reading.h): whole symbol tables and node trees after
// the entries that announce them, assembler lists in entries of even
// numbers, typed values in those of odd numbers.  The class tables of
// stored items and nodes are filled as the parser's start-up fills them.
//
// The same file is then loaded as the unit loader loads a unit that a
// program uses: found in the scratch directory, its header checked, its
// header parts, used units and tables read.  A unit it would compile from
// source is not compiled (the source step does nothing).
//
// Damaged data must end in a message of the unit-file readers or in one of
// the internal errors the list-item and node readers give by design for
// frames and kinds they do not know; any other internal error is a crash.
//
// A run over the seeds checks that they still reach the readers: with
// QXC_FUZZ_SEED_CHECK set in the environment, the inputs of the run must
// together read back list items, a symbol table and a node tree, else the
// target fails when it ends (scripts/fuzz.sh --ci runs the seeds so first).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "codegen/aasmdata.h"
#include "codegen/cgbase.h"
#include "cpu/x86/aasmcpu.h"
#include "driver/classes/cstreams.h"
#include "driver/comphook.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "link/targets_init.h"
#include "fuzz_support.h"
#include "modules/fmodule.h"
#include "modules/kzqxu.h"
#include "modules/qxu.h"
#include "nodes/node.h"
#include "symbols/builtinsyms.h"
#include "symbols/symmodule.h"
#include "symbols/symtable.h"
#include "unitfile_reading.h"

namespace {

std::string unit_dir;
std::string unit_path;
qxc::testing_unitfile::treadtally run_tally;

void check_seeds_read_back() {
  if (run_tally.list_items > 0 && run_tally.tables > 0 && run_tally.trees > 0) return;
  std::fprintf(stderr, "seed check: the inputs read back %d list items, %d symbol tables, %d node trees\n",
               static_cast<int>(run_tally.list_items), static_cast<int>(run_tally.tables),
               static_cast<int>(run_tally.trees));
  std::_Exit(1);
}

constexpr std::int32_t fuzzed_module_id = 1;

// The module being loaded; it names no other units.
class tfuzzedmodule : public qxc::tsymbolmodule {
  QXC_CLASS(tfuzzedmodule, qxc::tsymbolmodule)
 public:
  tfuzzedmodule() : qxc::tsymbolmodule("FUZZED") {}
  std::uint16_t unit_number_for_module(std::int32_t) override { return 0; }
  qxc::tsymbolmodule* module_for_unit_number(std::uint16_t) override { return nullptr; }
};

tfuzzedmodule* fuzzed_module = nullptr;

bool accept_readers_internal_error(std::int32_t code) {
  if (qxc::testing_unitfile::is_readers_own_internal_error(code)) return true;
  return qxc_fuzz::crash_on_internal_error(code);
}

// The loader's reading of the file as the unit "unit" of a program in the
// scratch directory.
void load_through_unit_loader() {
  using namespace qxc;
  reset_symtable_state();
  symtable_init();
  fmodule_initialisation();
  reset_kzqxu_state();
  unit_source_compiler = [](const std::string&) {};
  loaded_modules = create<TLinkedList>();
  unloaded_modules = create<TLinkedList>();
  auto* program = create<tmodule>(nullptr, shortstring(), unit_dir + "main.pp", false);
  register_loaded_module(program);
  main_source_module = program;
  program->state = ms_compile;
  make_module_current(program);
  try {
    register_unit(program, shortstring("unit"), std::string())->load_unit();
  } catch (const ECompilerAbort&) {
  }
  make_module_current(nullptr);
  reset_kzqxu_state();
  loaded_modules->free_all_items();
  free_and_nil(loaded_modules);
  unloaded_modules->free_all_items();
  free_and_nil(unloaded_modules);
  main_source_module = nullptr;
  reset_fmodule_state();
  reset_symtable_state();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qxc::utilroutines_initialisation();
  qxc::cgbase_initialisation();
  qxc::aasmcpu_initialisation();
  qxc::node_initialisation();
  qxc::node_tree_storage_initialisation();
  // As the parser's start-up does before any compiled unit is read.
  qxc::register_node_classes();
  qxc::register_assembler_item_classes();
  unit_dir = qxc_fuzz::make_scratch_dir("qxc_fuzz_qxu_") + "/";
  unit_path = unit_dir + "unit.qxu";
  // The loader names the file by the target's extension.
  qxc::init_target_units();
  qxc::set_target(qxc::system_i386_linux);
  if (std::getenv("QXC_FUZZ_SEED_CHECK") != nullptr) std::atexit(check_seeds_read_back);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qxc;
  std::ofstream(unit_path, std::ios::binary | std::ios::trunc) << qxc_fuzz::input_text(data, size);
  reset_cstreams_state();
  reset_comphook_state();
  qxc_fuzz::install_fuzz_hooks();
  internal_error_hook = accept_readers_internal_error;
  reset_messageout_state();
  init_messages();
  target_cpu = cpu_i386;
  target_system.system = system_i386_linux;
  reset_symtable_state();
  symtable_init();
  fuzzed_module = create<tfuzzedmodule>();
  symbol_current_module = [] { return static_cast<tsymbolmodule*>(fuzzed_module); };
  current_module_unit_index = [](std::int32_t& unit_index) {
    unit_index = fuzzed_module_id;
    return true;
  };

  shortstring module_name("FUZZED");
  TAsmData* asm_data = create<TAsmData>(&module_name);
  current_asmdata = asm_data;
  auto* f = create<Tcompilerqxufile>(unit_path);
  testing_unitfile::treadtally tally;
  try {
    if (f->open_for_reading() && f->check_header())
      testing_unitfile::read_unit_file_contents(*f, *fuzzed_module, fuzzed_module_id, tally);
  } catch (const ECompilerAbort&) {
  }
  free_object(f);
  current_asmdata = nullptr;
  free_object(asm_data);
  symbol_current_module = nullptr;
  current_module_unit_index = nullptr;
  free_object(fuzzed_module);
  fuzzed_module = nullptr;
  reset_symtable_state();
  qxc_fuzz::install_fuzz_hooks();
  internal_error_hook = accept_readers_internal_error;
  load_through_unit_loader();
  reset_messageout_state();
  reset_comphook_state();
  run_tally.list_items += tally.list_items;
  run_tally.tables += tally.tables;
  run_tally.trees += tally.trees;
  return 0;
}
