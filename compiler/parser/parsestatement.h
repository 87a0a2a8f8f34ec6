// The statement parser: its state that the scanner's directives and the
// statement nodes read, and the readers of the statements of a routine body.
//
// The statement parser: the flag `inside_assembler_block`, the
// exception-block numbers (`current_exception_block`,
// `exception_block_counter`); `parsestatement.cpp`: the dispatcher
// `parse_statement` (empty statements at the statement-end tokens, 03334,
// 03051 and the constructor's fail code, which finds the structure being
// compiled, the position of the first token), expression statements (03203
// for what is no statement, an operator call or, without extended syntax, a
// function result left unused; procedure variables called), numeric labels
// (05020, 05015, 05081; named by `label_name_of_digits`), goto (05017, 05018,
// 05019, 03201, the same naming of digits so that `goto 0` finds label "0"),
// `parse_compound_statement` (02003 for a missing `;`, `initialization`
// stopping at `finalization`), `parse_statement_list_until_end`,
// `parse_if_statement`, `parse_while_statement`, `parse_repeat_statement`,
// `parse_for_statement` with `parse_for_to_loop` (04007, 04058, 04109 at the
// bound, the counter guarded through `vo_is_loop_counter`; fields in mode tp)
// and `parse_for_in_loop`, `parse_case_statement` (04088, 03037, 03038,
// 03055, 04109/04110, ordinal and string labels, a character label of a
// string selector taken as a string, `otherwise`); every statement reader
// enters the nesting guard.
//
// parsestatement_blocks.cpp: `parse_with_statement`/`parse_with_list` (03033,
// 03079; a variable of the routine or a global one used in place, any other
// designator through a with-temp holding its address or, for classes and
// class references, its value, after a copy into a temp when it cannot be
// addressed; the with tables of helpers, ancestors and the type pushed in
// lookup order, each with a copy of the reference), `parse_try_statement`
// (the exception-block numbers, `bt_body` and `bt_except`; `on` clauses with
// their exception table, the nested type references after a type named and
// only a type name after the variable, 04003 at the name, 04009, an error
// node for a clause without a type; `else`), `parse_raise_statement` (03085;
// object, `at` address and frame), `parse_asm_statement` (fatal 03127 without
// a reader for the mode; block markers around a non-empty list,
// `pi_has_assembler_block`, the register list with 03237 and 07063 and the
// registers' notes around the block), `parse_assembler_routine_body` (03334,
// "$hiddenresult", `pocall_register` in mode delphi, `pi_is_assembler`, no
// frame for a pure assembler routine that references nothing, the result
// counted as set).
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
