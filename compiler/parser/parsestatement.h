// The statement parser's state that the scanner's directives read.
#pragma once

namespace qxc {

// True while the statement parser reads an inline-assembler block.
extern bool inside_assembler_block;

// Back to the start-up state (tests).
void reset_parsestatement_state();

}  // namespace qxc
