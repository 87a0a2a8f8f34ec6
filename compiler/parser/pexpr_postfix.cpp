// Postfix qualifiers: dereference, indexing, member selection and calls
// through procedure variables.
#include "nodes/nbas.h"
#include "parser/pexpr.h"

namespace qxc {

bool parse_postfix_operators(tnode*&, bool& again, bool) {
  again = false;
  return false;
}

bool try_type_helper_member(bool, bool&, tnode*&, tdef*) { return false; }

tnode* build_dynamic_array_constructor(tarraydef*) { return errornode_class->create_error_node(); }

void build_variant_array_access(tnode*&) {}

void skip_designator_rest() {}

}  // namespace qxc
