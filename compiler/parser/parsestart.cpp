// The module compile entry.  For now it announces the file and reports that
// modules cannot be compiled yet, as a fatal message.
#include "parser/parsestart.h"

#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/sigintguard.h"
#include "modules/fmodule.h"
#include "scanner/directives.h"
#include "scanner/scanner.h"

namespace qxc {

// The scanner's directive tables exist for the whole compilation.
void start_parser_support() {
  make_module_current(nullptr);
  init_scanner();
  register_directive_handlers();
}

void stop_parser_support() {
  done_scanner();
  make_module_current(nullptr);
}

void compile_module_from_file(const std::string& file_name) {
  check_control_c_abort();
  ++compile_level;
  try {
    current_source_file_name = file_name;
    emit_message1(parser_i_compiling_file, file_name);
    report_message_text(vl_fatal, "Modules cannot be compiled yet: " + file_name);
  } catch (...) {
    --compile_level;
    throw;
  }
  --compile_level;
}

}  // namespace qxc
