// Operator overloading: where an operator may get a user-defined meaning and
// the replacement of operator nodes by calls of operator routines.
#include "nodes/htypechk.h"

#include "driver/globals.h"
#include "scanner/tokens.h"

namespace qxc {

// Not built yet: no operator has an overload.
bool try_unary_operator_overload(tnode*&, toverload_check_flags) { return false; }
bool try_binary_operator_overload(tnode*&, toverload_check_flags) { return false; }

shortstring operator_name_of_node_type(tnodetype nodetype) {
  for (const Ttok2nodeRec& row : operator_table)
    if (row.node_type == nodetype) return shortstring(token_text(row.token));
  return shortstring("<unknown>");
}

bool enum_operation_allowed(tnodetype nodetype) {
  switch (nodetype) {
    case equaln:
    case unequaln:
    case ltn:
    case lten:
    case gtn:
    case gten:
      return true;
    case addn:
    case subn:
      return current_settings.local_switches.contains(cs_allow_enum_calc);
    default:
      return false;
  }
}

}  // namespace qxc
