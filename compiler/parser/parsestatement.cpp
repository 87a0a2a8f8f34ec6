// The statement parser: its state and the statement readers.  So far every
// non-empty statement is read as an expression or assignment.
#include "parser/parsestatement.h"

#include <string>

#include "driver/comphook.h"
#include "driver/messageout.h"
#include "nodes/nbas.h"
#include "nodes/nflw.h"
#include "parser/parsetokens.h"
#include "parser/pexpr.h"
#include "scanner/scanner.h"

namespace qxc {

bool inside_assembler_block = false;
std::int32_t current_exception_block = 0;
std::int32_t exception_block_counter = 0;

tnode* parse_statement() {
  tparsernestingguard guard;
  switch (current_token) {
    case _END:
    case _SEMICOLON:
    case _ELSE:
    case _UNTIL:
    case _EXCEPT:
    case _FINALLY:
    case _FINALIZATION:
    case _EOF:
      return nullptr;
    default:
      break;
  }
  tnode* statement = parse_expression_or_assignment(true);
  if (statement->nodetype == labeln && static_cast<tlabelnode*>(statement)->left == nullptr) {
    // `Label: statement`
    tnode* labelled = nullptr;
    try {
      labelled = parse_statement();
    } catch (...) {
      delete statement;
      throw;
    }
    if (labelled == nullptr) labelled = nothingnode_class->create_nothing();
    static_cast<tlabelnode*>(statement)->left = labelled;
  }
  return statement;
}

tnode* parse_compound_statement(ttoken /*opening*/) { return parse_compound_statement(); }

[[noreturn]] static void parsestatement_not_yet() {
  report_message_text(vl_fatal, "Statements cannot be compiled yet");
  throw ECompilerAbort();
}

tnode* parse_statement_list_until_end() { parsestatement_not_yet(); }
tnode* parse_if_statement() { parsestatement_not_yet(); }
tnode* parse_while_statement() { parsestatement_not_yet(); }
tnode* parse_repeat_statement() { parsestatement_not_yet(); }
tnode* parse_for_statement() { parsestatement_not_yet(); }
tnode* parse_case_statement() { parsestatement_not_yet(); }
tnode* parse_for_to_loop(tnode* /*counter*/) { parsestatement_not_yet(); }
tnode* parse_for_in_loop(tnode* /*counter*/) { parsestatement_not_yet(); }

tnode* parse_compound_statement() {
  tparsernestingguard guard;
  const tfileposinfo start = current_token_position;
  if (current_token == _INITIALIZATION || current_token == _FINALIZATION)
    consume_expected_token(current_token);
  else
    consume_expected_token(_BEGIN);
  tnode* statements = nullptr;
  tstatementnode* last = nullptr;
  try {
    for (;;) {
      tnode* statement = parse_statement();
      if (statement != nullptr) {
        tstatementnode* element = statementnode_class->create_statement(statement, nullptr);
        element->pos = statement->pos;
        if (last == nullptr)
          statements = element;
        else
          last->right = element;
        last = element;
      }
      if (!consume_token_if(_SEMICOLON)) break;
    }
    consume_expected_token(_END);
  } catch (...) {
    // A fatal error: the statements read so far go with the unwinding.
    delete statements;
    throw;
  }
  tnode* block = blocknode_class->create_block(statements);
  block->pos = start;
  return block;
}

void reset_parsestatement_state() {
  inside_assembler_block = false;
  current_exception_block = 0;
  exception_block_counter = 0;
}

}  // namespace qxc
