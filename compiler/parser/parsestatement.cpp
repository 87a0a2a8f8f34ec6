// The statement parser's state that the scanner's directives and the
// statement nodes read.
#include "parser/parsestatement.h"

namespace qxc {

bool inside_assembler_block = false;
std::int32_t current_exception_block = 0;

void reset_parsestatement_state() {
  inside_assembler_block = false;
  current_exception_block = 0;
}

}  // namespace qxc
