// The statement parser: its state that the scanner's directives and the
// statement nodes read, and the readers of statements and compound statements.
#pragma once

#include <cstdint>

namespace qxc {

// True while the statement parser reads an inline-assembler block.
extern bool inside_assembler_block;

// The number of the exception block being parsed (each protected, handler
// and finally part of a try statement gets its own); 0 outside any.  Nodes
// that jump record it.
extern std::int32_t current_exception_block;

class tnode;

// `begin` (or `initialization`, `finalization`), statements separated by
// `;`, `end`; a block node of the statements.
tnode* parse_compound_statement();
// One statement; nil for an empty one.
tnode* parse_statement();

// Back to the start-up state (tests).
void reset_parsestatement_state();

}  // namespace qxc
