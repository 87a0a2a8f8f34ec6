// Fuzz target: an object file read by the COFF reader of the i386 build in
// both flavours, as the internal linker reads its inputs: the header (plain
// or big object), the symbols and string table, the section headers with
// their long names, the contents and the relocations with their overflow
// record.  What was read is then walked (names, targets of relocations).
//
// Damaged data must end in a read error naming the file; an internal error
// or a read outside the input is a crash.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "driver/comphook.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "formats/ogcoff.h"
#include "fuzz_support.h"
#include "link/targets_init.h"
#include "output/owbase.h"

namespace {

std::string object_path;

// Touches everything the reader made.
void walk(qxc::TObjData& data) {
  using namespace qxc;
  std::size_t total = 0;
  for (std::int32_t i = 0; i < data.sections->item_count(); ++i) {
    auto* section = static_cast<TObjSection*>(data.sections->item_at(i));
    total += section->full_name().size();
    for (std::int32_t r = 0; r < section->relocations->item_count(); ++r)
      total += static_cast<TObjRelocation*>(section->relocations->item_at(r))->target_name().size();
  }
  for (std::int32_t i = 0; i < data.symbols->item_count(); ++i)
    total += static_cast<TObjSymbol*>(data.symbols->item_at(i))->address_text(0).size();
  if (total == 1) std::fprintf(stderr, " ");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qxc::utilroutines_initialisation();
  object_path = qxc_fuzz::make_scratch_dir("qxc_fuzz_coff_") + "/fuzzed.o";
  qxc::init_target_units();
  qxc::set_target(qxc::system_i386_linux);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qxc;
  std::ofstream(object_path, std::ios::binary | std::ios::trunc) << qxc_fuzz::input_text(data, size);
  for (bool pe : {true, false}) {
    reset_comphook_state();
    qxc_fuzz::install_fuzz_hooks();
    reset_messageout_state();
    init_messages();
    auto* reader = create<tobjectreader>();
    TCoffObjInput* input = pe ? static_cast<TCoffObjInput*>(create<TPECoffObjInput>())
                              : static_cast<TCoffObjInput*>(create<TDJCoffObjInput>());
    TObjData* read = nullptr;
    try {
      if (reader->open_file(object_path) && input->can_read_file(reader) && input->read_object_data(reader, read))
        walk(*read);
    } catch (const ECompilerAbort&) {
    }
    free_object(read);
    free_object(input);
    free_object(reader);
  }
  reset_messageout_state();
  reset_comphook_state();
  return 0;
}
