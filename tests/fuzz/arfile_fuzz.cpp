// Fuzz target: a static library read by the ar reader, as the internal
// linker reads one: the magic, the symbol index and the table of long
// member names; then every symbol of the index looked up and its member
// read by the ELF reader of the i386 build.
//
// Damaged data must end in a read error naming the archive (and member);
// an internal error or a read outside the input is a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/comphook.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "formats/cpuelf.h"
#include "fuzz_support.h"
#include "link/targets_init.h"
#include "output/ogelf.h"
#include "output/owar.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qxc::utilroutines_initialisation();
  qxc::init_target_units();
  qxc::set_target(qxc::system_i386_linux);
  qxc::install_i386_elf_target();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qxc;
  reset_comphook_state();
  qxc_fuzz::install_fuzz_hooks();
  reset_messageout_state();
  init_messages();
  auto* reader = create<tarobjectreader>(std::vector<std::uint8_t>(data, data + size), "fuzzed.a", false);
  try {
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < reader->symbols->item_count(); ++i)
      names.emplace_back(reader->symbols->item_at(i)->name_text().view());
    for (const std::string& name : names) {
      if (!reader->open_file(name)) continue;
      auto* input = create<TElfObjInput>();
      TObjData* read = nullptr;
      if (input->can_read_file(reader)) input->read_object_data(reader, read);
      free_object(read);
      free_object(input);
      reader->close_file();
    }
  } catch (const ECompilerAbort&) {
  }
  free_object(reader);
  reset_messageout_state();
  reset_comphook_state();
  return 0;
}
