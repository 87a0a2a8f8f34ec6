// Fuzz target: a GNU ld script read by the internal linker where it expected
// a library, as a shared C library often is.  The input may hold further
// files ("//--- name" lines, see fuzz_support.h) that the script names; they
// are read from memory, as archives, objects or scripts of their own, and
// every other name is an empty file.
//
// A damaged script must end in an error naming it; an internal error, a read
// outside the input or a reading without end is a finding.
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
#include "link/link.h"
#include "link/targets_init.h"
#include "output/ogbase.h"
#include "output/ogelf.h"
#include "output/owar.h"

namespace {

std::vector<qxc_fuzz::input_file> fuzz_files;

qxc::tobjectreader* fuzz_library_reader(const std::string& name, bool failure_allowed) {
  std::vector<std::uint8_t> contents;
  for (const qxc_fuzz::input_file& f : fuzz_files)
    if (f.name == name) contents.assign(f.contents.begin(), f.contents.end());
  return qxc::create<qxc::tarobjectreader>(std::move(contents), name, failure_allowed);
}

const qxc::tobjectreader_class fuzz_reader_class = {qxc::tarobjectreader::static_class(), &fuzz_library_reader};

class tfuzzlinker : public qxc::TInternalLinker {
 public:
  void set_default_script() override {}
};

}  // namespace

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
  fuzz_files = qxc_fuzz::split_files(qxc_fuzz::input_text(data, size), "libc.so");
  auto* linker = create<tfuzzlinker>();
  linker->archive_reader_class = &fuzz_reader_class;
  linker->object_input_class = &TElfObjInput_record;
  try {
    linker->read_static_library("libc.so", false);
  } catch (const ECompilerAbort&) {
  }
  free_object(linker);
  fuzz_files.clear();
  reset_messageout_state();
  reset_comphook_state();
  return 0;
}
