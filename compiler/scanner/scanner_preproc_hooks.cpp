// Least bodies of the macro and include directives, for as long as the
// macro handling is not there (the compile-time expressions of $IF are in
// scanner_expr.cpp).  DEFINE and UNDEF
// define and undefine without values; the include and output-name
// directives do nothing; no identifier is a macro.
#include <cstdint>

#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "scanner/scanner.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

shortstring read_macro_name() {
  tscannerfile& s = *active_scanner;
  s.skip_spaces();
  return s.read_identifier();
}

}  // namespace

void directive_define() {
  shortstring name = read_macro_name();
  if (!name.empty()) define_predefined_macro(name.view());
}

void directive_definec() { directive_define(); }

void directive_undefine() {
  shortstring name = read_macro_name();
  if (!name.empty()) undefine_predefined_macro(name.view());
}

void directive_setc() {}

void directive_include() {}

void directive_libprefix() {}

void directive_libsuffix() {}

void directive_extension() {}

// No identifier is expanded as a macro yet.
bool tscannerfile::expand_macro_identifier() { return false; }

}  // namespace qxc
