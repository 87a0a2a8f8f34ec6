// Fuzz target: the scanner over a whole source file with its directives,
// macros and include files.  Lines "//--- name" split the input into the
// main file and the files it may include.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "scanner_run.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qxc_fuzz::init_scanner_units();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qxc_fuzz::scanner_run run;
  run.scan_files(qxc_fuzz::split_files(qxc_fuzz::input_text(data, size), "main.pp"));
  return 0;
}
