// The statement parser's state that the scanner's directives read.
#include "parser/parsestatement.h"

namespace qxc {

bool inside_assembler_block = false;

void reset_parsestatement_state() { inside_assembler_block = false; }

}  // namespace qxc
