// Routine headings: names (qualified, operator and generic names), the
// result part and the closing of a heading.
#include "parser/pdecsub.h"

#include <string>

#include "driver/comphook.h"
#include "driver/messageout.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

[[noreturn]] void pdecsub_not_built_yet(const char* what) {
  report_message_text(vl_fatal, std::string(what) + " cannot be compiled yet");
  throw ECompilerAbort();
}

}  // namespace

ttoken current_operator_token = NOTOKEN;

const char* const operator_name_table[operator_name_count] = {};

shortstring operator_name_of(ttoken op) {
  const char* name = static_cast<int>(op) < operator_name_count ? operator_name_table[op] : nullptr;
  return shortstring(name != nullptr ? name : "error");
}

tprocdef* parse_routine_declaration(bool, tabstractrecorddef*, bool) { pdecsub_not_built_yet("Routine headings"); }
tprocdef* parse_record_method_declaration(tabstractrecorddef*, bool, bool) {
  pdecsub_not_built_yet("Routine headings");
}
bool parse_routine_name(tabstractrecorddef*, tproctypeoption, bool, tprocdef*, TKZObjectList*, tprocdef*&) {
  pdecsub_not_built_yet("Routine headings");
}
void parse_result_and_finish(tprocdef*, bool, tabstractrecorddef*) { pdecsub_not_built_yet("Routine headings"); }
std::int32_t push_owner_struct_symtables(tabstractrecorddef*) { return 0; }
std::int32_t pop_owner_struct_symtables(tabstractrecorddef*) { return 0; }
tdef* parse_result_type(tprocdef*) { pdecsub_not_built_yet("Routine headings"); }
void skip_to_semicolon() {}

}  // namespace qxc
