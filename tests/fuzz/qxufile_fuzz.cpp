// Fuzz target: a compiled-unit file read as a loading module reads it (the
// compiler's file class): the header and its checks, then the entries up to
// the closing one.  An entry of an even number holds an assembler list
// (item frames up to the end frame, as an inline-assembler block is stored).
// Until the loaders of whole symbol tables can be driven here, the body of
// an entry of an odd number is read as typed values, each chosen by the
// byte before it, so that every reader meets bad lengths, bad kinds and
// values cut at the end of an entry.  Bad data in a compiled-unit file is an
// internal error of its reader by design, which ends the compilation: here
// it ends the input like a fatal message.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgbase.h"
#include "cpu/x86/aasmcpu.h"
#include "driver/classes/cstreams.h"
#include "driver/comphook.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "fuzz_support.h"
#include "modules/qxu.h"
#include "symbols/symtype.h"

namespace {

std::string unit_path;

// Reads the rest of the current entry as typed values.
void read_entry_body(qxc::Tcompilerqxufile& f) {
  while (!f.at_end_of_entry() && !f.error) {
    std::uint8_t set[32];
    char bytes[64];
    switch (f.read_uint8() % 19) {
      case 0: f.read_uint16(); break;
      case 1: f.read_int32(); break;
      case 2: f.read_uint64(); break;
      case 3: f.read_target_int(); break;
      case 4: f.read_target_sizeuint(); break;
      case 5: f.read_real(); break;
      case 6: f.read_shortstring(); break;
      case 7: f.read_heap_shortstring(); break;
      case 8: f.read_ansistring(); break;
      case 9: f.read_small_set(set); break;
      case 10: f.read_normal_set(set); break;
      case 11: f.read_bytes(bytes, f.read_uint8() % 65); break;
      case 12: f.read_available_bytes(bytes, 64); break;
      case 13: f.read_file_position(); break;
      case 14: f.read_reference(); break;
      case 15: f.read_guid(); break;
      case 16: f.read_constexprint(); break;
      case 17: qxc::free_object(f.read_access_list()); break;
      default: return;  // the next entry
    }
  }
}

// Reads the item frames of the current entry into a list, as a loading
// module reads an assembler block.
void read_assembler_list(qxc::Tcompilerqxufile& f) {
  using namespace qxc;
  TAsmList* list = TAsmList::create_list();
  try {
    while (tai* item = read_list_item(f)) {
      list->append_item(item);
      if (item->item_kind == ait_section) ++list->section_count;
      item->resolve_references_after_loading();
    }
  } catch (...) {
    free_object(list);
    throw;
  }
  free_object(list);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qxc::utilroutines_initialisation();
  qxc::cgbase_initialisation();
  qxc::aasmcpu_initialisation();
  unit_path = qxc_fuzz::make_scratch_dir("qxc_fuzz_qxu_") + "/unit.qxu";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qxc;
  std::ofstream(unit_path, std::ios::binary | std::ios::trunc) << qxc_fuzz::input_text(data, size);
  reset_cstreams_state();
  reset_comphook_state();
  qxc_fuzz::install_fuzz_hooks();
  internal_error_hook = [](std::int32_t) { return true; };
  reset_messageout_state();
  init_messages();
  target_cpu = cpu_i386;
  target_system.system = system_i386_linux;

  shortstring module_name("FUZZED");
  TAsmData* asm_data = create<TAsmData>(&module_name);
  current_asmdata = asm_data;
  auto* f = create<Tcompilerqxufile>(unit_path);
  try {
    if (f->open_for_reading() && f->check_header()) {
      for (;;) {
        std::uint8_t number = f->next_entry();
        if (number == 0 || number == end_entry_number) break;
        if (number % 2 == 0)
          read_assembler_list(*f);
        else
          read_entry_body(*f);
      }
    }
  } catch (const ECompilerAbort&) {
  }
  free_object(f);
  current_asmdata = nullptr;
  free_object(asm_data);
  reset_messageout_state();
  reset_comphook_state();
  return 0;
}
