// The statement parser: its state and the statement readers.  Only empty
// statements are read so far.
#include "parser/parsestatement.h"

#include <string>

#include "driver/comphook.h"
#include "driver/messageout.h"
#include "nodes/nbas.h"
#include "parser/parsetokens.h"
#include "scanner/scanner.h"

namespace qxc {

bool inside_assembler_block = false;
std::int32_t current_exception_block = 0;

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
      report_message_text(vl_fatal, "Statements cannot be compiled yet");
      throw ECompilerAbort();
  }
}

tnode* parse_compound_statement() {
  tparsernestingguard guard;
  const tfileposinfo start = current_token_position;
  if (current_token == _INITIALIZATION || current_token == _FINALIZATION)
    consume_expected_token(current_token);
  else
    consume_expected_token(_BEGIN);
  tnode* statements = nullptr;
  for (;;) {
    tnode* statement = parse_statement();
    // Only empty statements are read so far: nothing to keep.
    delete statement;
    if (!consume_token_if(_SEMICOLON)) break;
  }
  consume_expected_token(_END);
  tnode* block = blocknode_class->create_block(statements);
  block->pos = start;
  return block;
}

void reset_parsestatement_state() {
  inside_assembler_block = false;
  current_exception_block = 0;
}

}  // namespace qxc
