// Expressions: the entries through which declarations read values.
#pragma once

#include "driver/constint.h"
#include "driver/shortstr.h"

namespace qxc {

class tnode;
class tdef;

// A complete expression, type-checked; never nil (an error node after an error).
tnode* parse_typed_expression();
// An expression without the comparison level.
tnode* parse_sub_expression();
// An integer constant; 0 after an error.
Tconstexprint parse_integer_constant();
// A string constant; empty after an error.
shortstring parse_string_constant();
// The type written as `string`, with `string` consumed.
tdef* parse_string_type_declaration();

// What a constant operand of a declaration names: a type, an ordinal value
// with its type, or nothing after an error (already reported).
enum class tconstoperandkind : unsigned char { none, type_name, ordinal, other };
struct tconstoperand {
  tconstoperandkind kind = tconstoperandkind::none;
  tdef* def = nullptr;
  Tconstexprint value{};
};
// Reads an expression and classifies it.
tconstoperand parse_constant_operand();

}  // namespace qxc
