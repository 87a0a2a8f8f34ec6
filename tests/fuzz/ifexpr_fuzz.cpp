// Fuzz target: the compile-time expression of an $IF directive, with a few
// macros defined before it (a number, a macro built on another, a text and
// one without a value) whose names the expression may use.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "scanner_run.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qxc_fuzz::init_scanner_units();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string source =
      "{$DEFINE ONE:=1}{$DEFINE TWO:=ONE+ONE}{$DEFINE NAME:='text'}{$DEFINE EMPTY}\n"
      "{$IF ";
  source.append(qxc_fuzz::input_text(data, size));
  source.append("}yes{$ELSE}no{$ENDIF}\n");
  qxc_fuzz::scanner_run run;
  run.scan_files({{"main.pp", source}});
  return 0;
}
