// The statement parser: its state that the scanner's directives and the
// statement nodes read, and the readers of the statements of a routine body.
#pragma once

#include <cstdint>

#include "parser/parsetokens.h"

namespace qxc {

// True while the statement parser reads an inline-assembler block.
extern bool inside_assembler_block;

// The number of the exception block being parsed (each protected, handler
// and finally part of a try statement gets its own); 0 outside any.  Nodes
// that jump record it.
extern std::int32_t current_exception_block;
// The count of exception blocks numbered so far.
extern std::int32_t exception_block_counter;

class tnode;

// One statement; nil only after a fatal end of file.
tnode* parse_statement();
// The opening token (`begin`, `initialization` or `finalization`) is
// current; statements separated by `;` up to `end`; a block node with the
// opening token's position.
// The tokens that end a statement: a statement position holding one of
// them is an empty statement.
bool is_statement_end_token(ttoken t);
// A routine body: `begin` is expected.
tnode* parse_compound_statement();
tnode* parse_compound_statement(ttoken opening);
// Statements separated by `;` up to `end`, which is consumed; a block node.
tnode* parse_statement_list_until_end();

// Each is called with its keyword as the current token.
tnode* parse_if_statement();
tnode* parse_while_statement();
tnode* parse_repeat_statement();
tnode* parse_for_statement();
tnode* parse_case_statement();
// The rest of a for statement after its loop variable.
tnode* parse_for_to_loop(tnode* counter);
tnode* parse_for_in_loop(tnode* counter);

// `with` list, `do` and the statement; nil when an expression was no
// structure.
tnode* parse_with_statement();
// One expression of a `with` list, the rest recursively.
tnode* parse_with_list();
tnode* parse_try_statement();
tnode* parse_raise_statement();
tnode* parse_asm_statement();
// The body of a routine declared `assembler`.
tnode* parse_assembler_routine_body();

// Back to the start-up state (tests).
void reset_parsestatement_state();

}  // namespace qxc
