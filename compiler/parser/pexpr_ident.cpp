// Identifiers in expressions: what the symbol behind a name makes.
#include "nodes/nbas.h"
#include "parser/pexpr.h"
#include "symbols/symdef.h"

namespace qxc {

void parse_identifier_factor(bool, texprflags, tnode*& node, bool& again) {
  again = false;
  node = errornode_class->create_error_node();
}

bool implicit_member_context(tsym*, TSymtable*, tnode*&, tabstractrecorddef*& structure) {
  structure = nullptr;
  return false;
}

bool implicit_self_node(TSymtable*, tnode*&) { return false; }

bool specialise_symbol_in_expression(tsym*&, TSymtable*&, tspecializationcontext*&) { return false; }

tnode* handle_type_symbol_in_expression(tdef*, bool, bool& again, ttypesym*, bool) {
  again = false;
  return errornode_class->create_error_node();
}

bool with_table_on_stack() { return false; }

void parse_qualified_type_reference(tdef*&) {}

}  // namespace qxc
