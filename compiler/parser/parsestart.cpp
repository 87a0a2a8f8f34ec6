// The module compile entry.  For now it announces the file, reads its source
// through the scanner and reports that modules cannot be compiled yet, as a
// fatal message.
#include "parser/parsestart.h"

#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/sigintguard.h"
#include "modules/fmodule.h"
#include "nodes/node.h"
#include "scanner/directives.h"
#include "scanner/scanner.h"
#include "scanner/tokens.h"
#include "symbols/builtinsyms.h"

namespace qxc {

// The scanner's directive tables exist for the whole compilation; the class
// tables of stored items are filled before any compiled unit is read.
void start_parser_support() {
  make_module_current(nullptr);
  init_scanner();
  register_directive_handlers();
  register_node_classes();
  register_assembler_item_classes();
}

void stop_parser_support() {
  done_scanner();
  make_module_current(nullptr);
}

namespace {

// Reads the module's source to its end, token by token, so that what the
// scanner finds (directives, conditional blocks, bad characters) is reported
// at its position while the parser is still to come.
void scan_module_source(tmodule* module, const std::string& file_name) {
  make_module_current(module);
  tscannerfile* scanner = create<tscannerfile>(file_name);
  active_scanner = scanner;
  try {
    scanner->open_first_file();
    do
      scanner->read_next_token(true);
    while (current_token != _EOF);
  } catch (...) {
    free_object(scanner);
    make_module_current(nullptr);
    throw;
  }
  free_object(scanner);
  make_module_current(nullptr);
}

}  // namespace

void compile_module_from_file(const std::string& file_name) {
  check_control_c_abort();
  ++compile_level;
  tmodule* module = nullptr;
  try {
    current_source_file_name = file_name;
    // Every module starts from the settings the options left.
    current_settings = initial_settings;
    emit_message1(parser_i_compiling_file, file_name);
    module = create<tmodule>(nullptr, shortstring(), file_name, false);
    if (main_source_module == nullptr) main_source_module = module;
    scan_module_source(module, file_name);
    free_object(module);
    module = nullptr;
    report_message_text(vl_fatal, "Modules cannot be compiled yet: " + file_name);
  } catch (...) {
    if (module != nullptr) free_object(module);
    --compile_level;
    throw;
  }
  --compile_level;
}

}  // namespace qxc
