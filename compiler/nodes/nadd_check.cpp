// The type check of binary operators: operand conversions and result types.
#include "nodes/nadd.h"

#include "nodes/passdriver.h"

namespace qxc {

tnode* taddnode::check_types() {
  check_types_in_place(left);
  check_types_in_place(right);
  if (resultdef == nullptr) resultdef = left->resultdef;
  return nullptr;
}

}  // namespace qxc
