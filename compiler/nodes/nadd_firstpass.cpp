// The first pass of binary operators: locations and the lowerings to
// run-time helper calls.
#include "nodes/nadd.h"

namespace qxc {

// Not built yet: no lowering, and the value's location is not decided.
tnode* taddnode::first_pass() { return nullptr; }
tnode* taddnode::first_pass_string() { return nullptr; }
tnode* taddnode::first_pass_set() { return nullptr; }
tnode* taddnode::first_pass_dynarray_concat() { return nullptr; }
tnode* taddnode::first_pass_int64_multiply() { return nullptr; }
tnode* taddnode::first_pass_int64_or_pointer_op() { return nullptr; }
tnode* taddnode::first_pass_int64_or_pointer_compare() { return nullptr; }
bool taddnode::int64_multiply_by_helper() { return false; }
bool taddnode::int64_multiply_helper_wanted() { return false; }
bool taddnode::fused_multiply_add_available() { return false; }
tnode* taddnode::first_pass_soft_float() { return nullptr; }

}  // namespace qxc
