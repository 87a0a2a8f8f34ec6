// The routine directive table and the reader of directive lists.
#include "parser/pdecsub.h"

namespace qxc {

troutinedirective routine_directive_table[routine_directive_count] = {};

std::int32_t find_routine_directive(ttoken /*token*/) { return -1; }

// No directive is known yet: every list after a heading is empty.
bool is_routine_directive(bool /*for_procedure_type*/) { return false; }
bool parse_routine_directive(tabstractprocdef* /*def*/, tpdflags& /*context_flags*/) { return false; }
void parse_routine_directives(tabstractprocdef* /*def*/, tpdflags& /*context_flags*/) {}
void parse_procvar_type_directives(tsym* /*sym*/) {}
void parse_object_method_directives(tprocdef* /*def*/) {}
void parse_record_method_directives(tprocdef* /*def*/) {}
void reset_routine_directive_table() {}

}  // namespace qxc
