// Expressions: the operator levels, the statement-level expression with its
// compound assignments, and the constant readers.
#include "parser/pexpr.h"

#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "nodes/nbas.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/node.h"
#include "parser/parsetokens.h"
#include "scanner/scanner.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

bool in_value_context = false;
bool in_parameter_list = false;
bool in_named_parameter = false;
bool last_argument_was_named = false;
bool in_address_operand = false;
tprocvardef* expected_procvar_type = nullptr;
bool anonymous_inherited = false;
tprocdef* inherited_message_handler = nullptr;

void reset_pexpr_state() {
  in_value_context = false;
  in_parameter_list = false;
  in_named_parameter = false;
  last_argument_was_named = false;
  in_address_operand = false;
  expected_procvar_type = nullptr;
  anonymous_inherited = false;
  inherited_message_handler = nullptr;
}

tnode* parse_sub_expression(toperator_precedence, texprflags flags, tnode* first) {
  if (first != nullptr) return first;
  return parse_factor(false, flags);
}

tnode* parse_typed_expression(texprflags flags) { return parse_sub_expression(opcompare, flags, nullptr); }

tnode* parse_expression_or_assignment(bool) { return parse_typed_expression(texprflags{ef_accept_equal}); }

tnode* expand_compound_assignment(tnodetype, tnode* target, tnode* value) {
  delete target;
  delete value;
  return errornode_class->create_error_node();
}

void match_procvar_assignment_source(tprocvardef*, tnode*&) {}

tnode* parse_inline_specialisation(tdef*, tnode* left, const tfileposinfo&, tdef*, tsym*, tnode* type_arg_node) {
  delete left;
  delete type_arg_node;
  return errornode_class->create_error_node();
}

Tconstexprint parse_integer_constant() {
  tnode* n = parse_typed_expression(texprflags{ef_accept_equal});
  Tconstexprint v{};
  if (n->nodetype == ordconstn && is_integer_type(static_cast<tordconstnode*>(n)->typedef_))
    v = static_cast<tordconstnode*>(n)->value;
  else if (n->nodetype != errorn)
    emit_message(type_e_ordinal_expression_expected);
  delete n;
  return v;
}

shortstring parse_string_constant() {
  if (current_token == _CSTRING || current_token == _CCHAR) {
    shortstring s(current_token == _CSTRING ? string_token_text : token_upper_text.str());
    consume_expected_token(current_token);
    return s;
  }
  emit_message(parser_e_illegal_expression);
  consume_expected_token(_CSTRING);
  return shortstring();
}

tconstoperand parse_constant_operand() {
  tnode* n = parse_sub_expression(opaddition, texprflags{ef_accept_equal}, nullptr);
  tconstoperand result;
  switch (n->nodetype) {
    case ordconstn:
      result.kind = tconstoperandkind::ordinal;
      result.def = static_cast<tordconstnode*>(n)->typedef_;
      result.value = static_cast<tordconstnode*>(n)->value;
      break;
    case typen:
      result.kind = tconstoperandkind::type_name;
      result.def = static_cast<ttypenode*>(n)->typedef_;
      break;
    case errorn:
      break;
    default:
      result.kind = tconstoperandkind::other;
      break;
  }
  delete n;
  return result;
}

}  // namespace qxc
