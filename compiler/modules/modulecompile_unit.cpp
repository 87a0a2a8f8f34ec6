// Unit compilation and the uses clause.
#include "modules/modulecompile.h"

#include <string>

#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "modules/fmodule.h"
#include "parser/parsetokens.h"
#include "scanner/scanner.h"

namespace qxc {

bool compile_unit() {
  consume_expected_token(_UNIT);
  report_message_text(vl_fatal, "Units cannot be compiled yet");
  throw ECompilerAbort();
}

void finish_unit_compilation(tmodule* /*module*/, bool /*state_is_current*/) {}

void parse_uses_clause(TSymtable* /*anchor*/) {
  report_message_text(vl_fatal, "Uses clauses cannot be compiled yet");
  throw ECompilerAbort();
}

tmodule* add_unit_by_name(const shortstring& /*name*/, bool /*record*/) { return nullptr; }

tmodule* add_default_unit(const shortstring& name) { return add_unit_by_name(name, true); }

void add_units_from_option() {}

void add_variants_unit_if_needed() {}

bool parse_unit_hint_directives(std::uint8_t& /*options*/, pshortstring& /*deprecation_text*/) { return false; }

bool module_has_code() { return compiler_status.error_count == 0; }

}  // namespace qxc
