// The statement parser's state that the scanner's directives and the
// statement nodes read.
#pragma once

#include <cstdint>

namespace qxc {

// True while the statement parser reads an inline-assembler block.
extern bool inside_assembler_block;

// The number of the exception block being parsed (each protected, handler
// and finally part of a try statement gets its own); 0 outside any.  Nodes
// that jump record it.
extern std::int32_t current_exception_block;

// Back to the start-up state (tests).
void reset_parsestatement_state();

}  // namespace qxc
