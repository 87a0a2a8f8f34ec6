// What the two halves of the binary operators' type check share: the rules
// of pointers, strings, sets and references, and the message and
// conversion helpers both use.  Included only by nadd_check*.cpp.
#pragma once

#include <cstdint>
#include <string_view>

#include "nodes/nadd.h"

namespace qxc {

// Stand-ins while the classes a rewrite builds are not installed.
inline constexpr std::int32_t ie_add_not_class_missing = 2026122718;
inline constexpr std::int32_t ie_add_moddiv_class_missing = 2026122719;

// Error 04053 for the node's operator and operand types (guarded).
void report_unsupported_operation(const taddnode& node);
void report_unsupported_operation_of(const taddnode& node, std::string_view left_name, std::string_view right_name);
bool is_comparison_node(tnodetype nodetype);
tnode* new_nothing();

// The rows after the numbers: sets, pointers, strings, classes and
// interfaces, routine values, dynamic arrays, vectors, enumerations and
// the rest.  `stop` ends the check at once with the result.
tnode* check_reference_operands(taddnode& node, bool& stop);

}  // namespace qxc
