// Operator overloading: where an operator may get a user-defined meaning and
// the replacement of operator nodes by calls of operator routines.
#include "nodes/htypechk.h"

namespace qxc {

// Not built yet: no operator has an overload.
bool try_unary_operator_overload(tnode*&, toverload_check_flags) { return false; }
bool try_binary_operator_overload(tnode*&, toverload_check_flags) { return false; }

}  // namespace qxc
