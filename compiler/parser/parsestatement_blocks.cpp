// With, try, raise and asm statements and assembler routine bodies.  Not
// built yet: each stops with a fatal text.
#include <string>

#include "driver/comphook.h"
#include "driver/messageout.h"
#include "parser/parsestatement.h"

namespace qxc {

namespace {

[[noreturn]] void parsestatement_blocks_not_yet(const char* what) {
  report_message_text(vl_fatal, std::string(what) + " cannot be compiled yet");
  throw ECompilerAbort();
}

}  // namespace

tnode* parse_with_statement() { parsestatement_blocks_not_yet("With statements"); }
tnode* parse_with_list() { parsestatement_blocks_not_yet("With statements"); }
tnode* parse_try_statement() { parsestatement_blocks_not_yet("Try statements"); }
tnode* parse_raise_statement() { parsestatement_blocks_not_yet("Raise statements"); }
tnode* parse_asm_statement() { parsestatement_blocks_not_yet("Assembler statements"); }
tnode* parse_assembler_routine_body() { parsestatement_blocks_not_yet("Assembler routine bodies"); }

}  // namespace qxc
