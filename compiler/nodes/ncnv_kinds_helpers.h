// Builders that the conversion kinds of ncnv_kinds*.cpp share: argument
// chains, code-page arguments, result-temp blocks and helper calls.
#pragma once

#include <initializer_list>

#include "driver/constint.h"
#include "driver/shortstr.h"
#include "nodes/node.h"

namespace qxc {

class ttypeconvnode;

// The arguments in the order of the helper's parameters, as a chain whose
// head is the last one.
tnode* argument_chain(std::initializer_list<tnode*> arguments);
// The code page of the target string type as a `word` constant (0 for a
// type without one), range-checked.
tnode* code_page_argument(tdef* target);
// The fragment of helper names for the string type ("ansistr").
shortstring string_kind_part(tdef* def);
// A block that passes a temp of the type to the helper and yields the temp:
// a nil entry of `arguments` stands for the reference to the temp.
tnode* result_temp_block(const shortstring& helper, tdef* type, bool may_be_in_register,
                         std::initializer_list<tnode*> arguments);
tnode* typed_helper_call(const shortstring& helper, tnode* arguments, tdef* type);
// A new conversion of the operand with the same origin (implicit, explicit
// or internal) as the model.
tnode* conversion_like(const ttypeconvnode* model, tnode* operand, tdef* def);
// An operator node through the class variable of its family.
tnode* binary_operator(tnodetype kind, tnode* left, tnode* right);
// Detaches and returns the node's operand.
tnode* take_left(tunarynode* node);
// An integer constant as a Currency constant: its value times 10000; error
// 04109 and 0 when that is beyond the range of Currency.
Tconstexprint integer_as_currency_constant(Tconstexprint value);

}  // namespace qxc
