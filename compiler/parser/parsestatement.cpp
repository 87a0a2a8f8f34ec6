// The statement parser: its state, the statement dispatcher, compound
// statements, expression statements and labels, goto, if, the loops and case.
#include "parser/parsestatement.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "codegen/procinfo.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "nodes/htypechk.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/ngenutil.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/node.h"
#include "nodes/nset.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "parser/parsetokens.h"
#include "parser/pdecl.h"
#include "parser/pexpr.h"
#include "parser/psub.h"
#include "scanner/scanner.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// Turns the token stream into statement trees. parse_statement picks a reader from the current
// token, and the readers call it back for the statements nested in theirs. A reader that collects
// several subtrees keeps them in a tpstmtowned until the finished node takes them over, so an
// exception on the way frees them. The loop readers check the control variable and mark it while
// the body is read; the case reader files its labels in the case node, using a tpstmtcasestate.
// All of them work on the shared current token, so the order of consuming and parsing calls is the
// grammar itself.
bool inside_assembler_block = false;
std::int32_t current_exception_block = 0;
std::int32_t exception_block_counter = 0;

// The tokens that end a statement: a statement position holding one of
// them is an empty statement.
bool is_statement_end_token(ttoken t) {
  // The token is only looked at, not consumed; that is left to the reader of the surrounding
  // construct. In `if a then else b` this test sees the `else`, so the then branch stays null.
  switch (t) {
    case _SEMICOLON:
    case _END:
    case _ELSE:
    case _UNTIL:
    case _EXCEPT:
    case _FINALLY:
      return true;
    default:
      return false;
  }
}

namespace {


bool pstmt_mode(tmodeswitch m) { return current_settings.mode_switches.contains(m); }

// Labels written as digits are compared by value in these modes.
bool pstmt_labels_by_value() { return pstmt_mode(m_iso) || pstmt_mode(m_extpas); }

// Null while there is no table stack, which the level lookup below reports as an unknown level.
TSymtable* pstmt_top_table() { return symtable_stack != nullptr ? symtable_stack->top_table() : nullptr; }

// Null when no routine information is current; each caller below tests for that before using the
// result.
tprocdef* pstmt_current_routine() { return current_procinfo != nullptr ? current_procinfo->procdef : nullptr; }

// The symbol-table level of the routine being read: that of its locals, or
// the top table's outside a routine (with tables may lie above the locals).
bool pstmt_level_of_routine(std::uint8_t& level) {
  tprocdef* routine = pstmt_current_routine();
  if (routine != nullptr && routine->local_table != nullptr) {
    level = routine->local_table->level;
    return true;
  }
  TSymtable* top = pstmt_top_table();
  // level is left untouched on failure, so a caller may read it only after a true result.
  if (top == nullptr) return false;
  level = top->level;
  return true;
}

// A label declared in another routine than the one being read.
bool pstmt_label_of_other_routine(const tlabelsym* label) {
  // Labels are told apart by level, not by table: one owned at level 2 is foreign to a routine
  // whose locals are at level 3. Without an owner or a known level the answer is false.
  std::uint8_t level = 0;
  return label->owner != nullptr && pstmt_level_of_routine(level) && label->owner->level != level;
}

// A goto out of a nested routine returns to its label through the
// label's jump buffer, which brings back the registers as they were when
// the label's routine set it up: that routine must keep no variable in a
// register.  It learns so here, since it is compiled before the routines
// nested in it.
void pstmt_note_label_reached_from_nested_routine(tlabelsym* label) {
  if (!pstmt_mode(m_non_local_goto) || current_procinfo == nullptr) return;
  label->nonlocal = true;
  // The walk starts at the parent, because the current routine is the one that jumps away, and it
  // stops at the first enclosing routine whose locals table owns the label. If none does, only the
  // label's own flag has been set.
  for (tprocinfo* outer = current_procinfo->parent; outer != nullptr; outer = outer->parent) {
    if (outer->procdef != nullptr && outer->procdef->local_table == label->owner) {
      outer->flags.include(pi_has_interproclabel);
      return;
    }
  }
}

// Appends statement to the chain that first and last describe.
void pstmt_append(tnode*& first, tstatementnode*& last, tnode* statement) {
  // first is written for the first element alone; later ones are hooked to last through `right`,
  // so appending costs the same however long the list is. The statement must not be null, since
  // its position is copied to the element.
  tstatementnode* element = statementnode_class->create_statement(statement, nullptr);
  element->pos = statement->pos;
  if (last == nullptr)
    first = element;
  else
    last->right = element;
  last = element;
}

// The position is passed in because the callers remember where the construct began; by the time
// the block is made, reading has moved past it. An empty list arrives as null and still gives a
// block.
tnode* pstmt_block(tnode* statements, const tfileposinfo& pos) {
  tnode* block = blocknode_class->create_block(statements);
  block->pos = pos;
  return block;
}

// Frees what a reader owns when a fatal error unwinds through it.
class tpstmtowned {
 public:
  tpstmtowned() = default;
  // Two holders of the same pointers would each delete them, hence no copying.
  tpstmtowned(const tpstmtowned&) = delete;
  tpstmtowned& operator=(const tpstmtowned&) = delete;
  // Deleting null does nothing, so slots that were released or never filled need no test.
  ~tpstmtowned() {
    for (tnode*& n : nodes_) delete n;
  }
  // Returned by reference so that a node can be stored, or replaced in place by a function that
  // rewrites its pointer. The index must lie in 0 to 4.
  tnode*& slot(std::size_t i) { return nodes_[i]; }
  // Empties the slot before handing the node out, so the destructor no longer frees it. From then
  // on the caller owns the node, which is why the readers release only once everything that they
  // still had to parse is done.
  tnode* release(std::size_t i) {
    tnode* n = nodes_[i];
    nodes_[i] = nullptr;
    return n;
  }

 private:
  tnode* nodes_[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
};

// A numeric label's definition: `digits:` has been read and consumed.
tnode* pstmt_numeric_label(const shortstring& digits) {
  // Built by the same function as in pstmt_goto, so that definition and jump meet at one symbol:
  // where labels compare by value, `007:` and `goto 7` both look up "7".
  const shortstring name = label_name_of_digits(digits, pstmt_labels_by_value());
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  lookup_symbol(name, sym, table);
  if (sym == nullptr || sym->sym_kind != labelsym) {
    emit_message1(sym_e_label_used_but_not, name.str());
    // An empty statement stands in for the label, so the caller still gets a tree.
    return nothingnode_class->create_nothing();
  }
  auto* label = static_cast<tlabelsym*>(sym);
  // A second definition is reported but still carried out, so label->code ends up at the latest
  // node.
  if (label->defined) emit_message(sym_e_label_already_defined);
  if (pstmt_label_of_other_routine(label)) {
    label->nonlocal = true;
    if (tprocdef* routine = pstmt_current_routine()) {
      // A label of another level bars the current routine from being inlined; in unit
      // initialization and finalization code it is an error as well.
      routine->routine_options.exclude(po_inline);
      if (routine->routine_kind == potype_unitinit || routine->routine_kind == potype_unitfinalize)
        emit_message(sym_e_gotos_initialization_finalization_blocks);
    }
  }
  label->defined = true;
  // Created without a statement: the null left side tells pstmt_expression_statement that the
  // labelled statement is still to be read.
  tlabelnode* n = labelnode_class->create_label(nullptr, label);
  label->code = n;
  return n;
}

// Tells which nodes may stand alone as a statement. Any other kind, such as a plain constant, is
// an illegal expression to the caller. Inline functions and calls pass here but face further tests
// there.
bool pstmt_is_statement_kind(tnodetype t) {
  switch (t) {
    case assignn:
    case calln:
    case inlinen:
    case errorn:
    case blockn:
    case ifn:
    case breakn:
    case continuen:
    case exitn:
    case labeln:
    case goton:
    case nothingn:
      return true;
    default:
      return false;
  }
}

// A constructor called on an instance of a class or object type.
bool pstmt_constructor_on_instance(const tcallnode* call) {
  if (call->proc == nullptr || call->proc->routine_kind != potype_constructor) return false;
  return call->methodpointer != nullptr && call->methodpointer->resultdef != nullptr &&
         call->methodpointer->resultdef->def_kind == objectdef;
}

// A missing type counts as void, so a call without a known result type is not reported for
// dropping its value.
bool pstmt_is_void(tdef* def) { return def == nullptr || is_void_type(def); }

tnode* pstmt_expression_statement() {
  // Both are saved first, because parsing moves on to the next token and its text. Only the colon
  // behind the number tells a label from an expression: `10:` is one, `10 + x` is not.
  const bool digits = current_token == _INTCONST;
  const shortstring literal = token_upper_text;
  tnode* n = parse_expression_or_assignment(false);
  if (digits && n->nodetype == ordconstn && current_token == _COLON) {
    consume_expected_token(_COLON);
    delete n;
    n = pstmt_numeric_label(literal);
  }
  if (n->nodetype == labeln && static_cast<tlabelnode*>(n)->left == nullptr) {
    tpstmtowned owned;
    // The label node is held here because reading its statement can throw.
    owned.slot(0) = n;
    // A label right before an end token, as in `1: end`, gets an empty statement. The recursion
    // allows several labels in a row: `1: 2: x := 0` gives label 1 holding label 2 holding the
    // assignment.
    tnode* labelled = is_statement_end_token(current_token) ? nothingnode_class->create_nothing() : parse_statement();
    if (labelled == nullptr) labelled = nothingnode_class->create_nothing();
    check_types_report_error(labelled);
    static_cast<tlabelnode*>(owned.slot(0))->left = labelled;
    return owned.release(0);
  }
  // A procedural variable named on its own, as in `p;`, means a call. These are the node kinds
  // such a designator can have, and the conversion has to come before the kind test, which accepts
  // none of them.
  switch (n->nodetype) {
    case loadn:
    case subscriptn:
    case derefn:
    case typeconvn:
    case vecn:
      convert_procvar_to_call(n, false);
      break;
    default:
      break;
  }
  bool illegal = !pstmt_is_statement_kind(n->nodetype);
  // An inline function that yields a value is no statement; one without a result, or whose type is
  // not known yet, passes.
  if (!illegal && n->nodetype == inlinen && n->resultdef != nullptr && !is_void_type(n->resultdef)) illegal = true;
  if (!illegal && n->nodetype == calln) {
    const auto* call = static_cast<const tcallnode*>(n);
    // An operator call comes from an expression such as `a + b`, so having the form of a call does
    // not make it a statement.
    if (call->proc != nullptr && call->proc->routine_kind == potype_operator) illegal = true;
  }
  if (illegal) emit_message(parser_e_illegal_expression);
  if (n->resultdef == nullptr) {
    // A fatal message in the check (a missing library helper) ends the
    // compilation with the statement not yet in any tree.
    try {
      check_types_report_error(n);
    } catch (...) {
      delete n;
      throw;
    }
  }
  if (n->nodetype == calln) {
    auto* call = static_cast<tcallnode*>(n);
    // The statement drops the value, and the call is told so whether or not it has one.
    call->call_flags.exclude(cnf_return_value_used);
    // Without extended syntax a function's result may not be dropped, so `f;` is an error; a
    // constructor called on an instance is exempt. Testing illegal first avoids giving the same
    // message twice for one statement.
    if (!illegal && !current_settings.module_switches.contains(cs_extsyntax) && !pstmt_is_void(call->resultdef) &&
        !pstmt_constructor_on_instance(call))
      emit_message(parser_e_illegal_expression);
  }
  return n;
}

tnode* pstmt_goto() {
  // Reading goes on after the message, so that the `goto` and its label are still consumed.
  if (!current_settings.module_switches.contains(cs_support_goto)) emit_message(sym_e_goto_label_not_supported);
  consume_expected_token(_GOTO);
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  if (current_token == _ID) {
    read_identifier_symbol(sym, table);
  } else if (current_token == _INTCONST) {
    // Leading zeros go in the modes that compare labels by value, but the
    // last digit stays: `goto 0` and `goto 00` reach label "0".
    const shortstring name = label_name_of_digits(token_upper_text, pstmt_labels_by_value());
    lookup_symbol(name, sym, table);
    if (sym == nullptr) {
      report_identifier_not_found(name);
      // error_symbol marks a failure that has been reported: the kind test further down then
      // returns an error node without a second message.
      sym = error_symbol;
    }
    consume_expected_token(_INTCONST);
  } else {
    // The token behind `goto` is not consumed here; the statement list reader deals with it.
    emit_message(sym_e_label_not_found);
    return errornode_class->create_error_node();
  }
  if (sym == nullptr || sym->sym_kind != labelsym) {
    if (sym != nullptr && sym != error_symbol) emit_message(sym_e_identifier_isnt_label);
    return errornode_class->create_error_node();
  }
  auto* label = static_cast<tlabelsym*>(sym);
  if (pstmt_label_of_other_routine(label)) {
    if (!pstmt_mode(m_non_local_goto)) emit_message(parser_e_goto_statements_not_allowed);
    // The jump concerns two routines: this one gets its flag here, the one holding the label gets
    // its own in the call below, which does nothing unless the mode allows non-local jumps.
    if (current_procinfo != nullptr) current_procinfo->flags.include(pi_has_global_goto);
    pstmt_note_label_reached_from_nested_routine(label);
  }
  // Whether the label is defined yet is not asked, since a forward jump is ordinary.
  label->used = true;
  return gotonode_class->create_goto(label);
}

tnode* pstmt_fail() {
  tprocdef* routine = pstmt_current_routine();
  if (routine == nullptr || routine->routine_kind != potype_constructor)
    emit_message(parser_e_fail_can_used_constructors);
  consume_expected_token(_FAIL);
  // A constructor outside any structure was reported at its heading: there
  // is no instance to release.
  if (routine == nullptr || routine->owner_struct == nullptr) return nothingnode_class->create_nothing();
  // The fail code releases the instance of the structure whose
  // constructor this is: it asks for the structure being compiled.
  const tcurrentstructurefunction saved_lookup = lookup_current_structure;
  // Installed only when no lookup is set. The lookup is global, so the former value is put back on
  // the normal path and on the throwing one; otherwise it would outlast this statement.
  if (saved_lookup == nullptr) lookup_current_structure = []() -> tdef* { return current_structure_def; };
  tnode* code = nullptr;
  try {
    code = nodeutils_class->make_constructor_fail_code();
  } catch (...) {
    lookup_current_structure = saved_lookup;
    throw;
  }
  lookup_current_structure = saved_lookup;
  return code;
}

}  // namespace

// Reads one statement and returns it type-checked and positioned at its first token. The separator
// behind it is left to the caller. Null is returned only at the end of the file, and the list
// readers take it as the signal to stop.
tnode* parse_statement() {
  tparsernestingguard guard;
  const tfileposinfo start = current_token_position;
  tnode* n = nullptr;
  // Tested ahead of the switch, whose default branch would try to read a semicolon or an `end` as
  // an expression.
  if (is_statement_end_token(current_token)) {
    n = nothingnode_class->create_nothing();
    n->pos = start;
    return n;
  }
  switch (current_token) {
    case _EOF:
      emit_message(scan_f_unexpected_end_file);
      return nullptr;
    case _IF:
      n = parse_if_statement();
      break;
    case _ASM:
      // The block is read even after the message, which keeps the token stream in step.
      if (parsing_generic) emit_message(parser_e_assembler_blocks_not_allowed);
      n = parse_asm_statement();
      break;
    case _FOR:
      n = parse_for_statement();
      break;
    case _TRY:
      n = parse_try_statement();
      break;
    case _CASE:
      n = parse_case_statement();
      break;
    case _FAIL:
      n = pstmt_fail();
      break;
    case _GOTO:
      n = pstmt_goto();
      break;
    case _WITH:
      n = parse_with_statement();
      break;
    case _BEGIN:
      n = parse_compound_statement(_BEGIN);
      break;
    case _RAISE:
      n = parse_raise_statement();
      break;
    case _WHILE:
      n = parse_while_statement();
      break;
    case _REPEAT:
      n = parse_repeat_statement();
      break;
    default:
      n = pstmt_expression_statement();
      break;
  }
  if (n == nullptr) n = nothingnode_class->create_nothing();
  check_types_report_error(n);
  // The position of the first token replaces the one the node was created with; pstmt_append
  // copies it to the list element.
  n->pos = start;
  return n;
}

tnode* parse_compound_statement() { return parse_compound_statement(_BEGIN); }

tnode* parse_compound_statement(ttoken opening) {
  tparsernestingguard guard;
  const tfileposinfo start = current_token_position;
  consume_expected_token(opening);
  tpstmtowned owned;
  tstatementnode* last = nullptr;
  // `finalization` ends the list too, because an initialization part followed by one has no `end`
  // of its own.
  while (current_token != _END && current_token != _FINALIZATION) {
    tnode* statement = parse_statement();
    if (statement == nullptr) break;
    pstmt_append(owned.slot(0), last, statement);
    if (current_token == _END || current_token == _FINALIZATION) break;
    if (current_token != _SEMICOLON) {
      // The failed demand gives the message, then reading resumes behind the next semicolon. In `a
      // := 1 b := 2; c := 3` the text from `b` up to the semicolon is dropped and `c := 3` is the
      // next statement.
      consume_expected_token(_SEMICOLON);
      skip_tokens_until(_SEMICOLON);
    }
    consume_expected_token(_SEMICOLON);
    // Surplus semicolons add nothing to the list: `a;;;b` gives two elements.
    skip_semicolons();
  }
  // After an initialization part the `finalization` token is left in place for the reader of that
  // part. With any other opening, `end` is demanded, so a `finalization` inside `begin` is an
  // error here.
  if (!(opening == _INITIALIZATION && current_token == _FINALIZATION)) consume_expected_token(_END);
  return pstmt_block(owned.release(0), start);
}

tnode* parse_statement_list_until_end() {
  tparsernestingguard guard;
  const tfileposinfo start = current_token_position;
  tpstmtowned owned;
  tstatementnode* last = nullptr;
  while (current_token != _END) {
    tnode* statement = parse_statement();
    if (statement == nullptr) break;
    pstmt_append(owned.slot(0), last, statement);
    // In contrast to the compound reader, a missing semicolon ends the list at once and no tokens
    // are skipped; the demand for `end` below then gives the message unless `end` is what follows.
    if (!consume_token_if(_SEMICOLON)) break;
    skip_semicolons();
  }
  consume_expected_token(_END);
  return pstmt_block(owned.release(0), start);
}

tnode* parse_if_statement() {
  consume_expected_token(_IF);
  tpstmtowned owned;
  owned.slot(0) = parse_typed_expression(texprflags{ef_accept_equal});
  consume_expected_token(_THEN);
  if (!is_statement_end_token(current_token)) owned.slot(1) = parse_statement();
  // An `else` goes to the nearest `if`, because the inner reader runs first and takes it: in `if a
  // then if b then x else y`, y belongs to b.
  if (consume_token_if(_ELSE)) owned.slot(2) = parse_statement();
  tnode* condition = owned.release(0);
  tnode* then_branch = owned.release(1);
  tnode* else_branch = owned.release(2);
  return ifnode_class->create_if(condition, then_branch, else_branch);
}

tnode* parse_while_statement() {
  consume_expected_token(_WHILE);
  tpstmtowned owned;
  owned.slot(0) = parse_typed_expression(texprflags{ef_accept_equal});
  consume_expected_token(_DO);
  owned.slot(1) = parse_statement();
  tnode* condition = owned.release(0);
  tnode* body = owned.release(1);
  // The same node class serves `repeat`, which passes these two flags the other way round.
  return whilerepeatnode_class->create_while_repeat(condition, body, true, false);
}

tnode* parse_repeat_statement() {
  const tfileposinfo start = current_token_position;
  consume_expected_token(_REPEAT);
  tpstmtowned owned;
  tstatementnode* last = nullptr;
  // An `end` does not stop this loop by itself: parse_statement returns an empty statement for it,
  // the missing semicolon then breaks off the list, and the demand for `until` reports it.
  while (current_token != _UNTIL) {
    tnode* statement = parse_statement();
    if (statement == nullptr) break;
    pstmt_append(owned.slot(0), last, statement);
    if (!consume_token_if(_SEMICOLON)) break;
    skip_semicolons();
  }
  consume_expected_token(_UNTIL);
  // The list becomes a block before the condition is read, so slot 0 already holds the whole body
  // if that reading throws.
  owned.slot(0) = pstmt_block(owned.release(0), start);
  owned.slot(1) = parse_typed_expression(texprflags{ef_accept_equal});
  tnode* body = owned.release(0);
  tnode* condition = owned.release(1);
  return whilerepeatnode_class->create_while_repeat(condition, body, false, true);
}

namespace {

// The loop variable with what the loops look through stripped: conversions
// to an equal type, array accesses with a constant index and, where
// fields_too, fields of records and old-style objects; the first field
// stripped is remembered.
tnode* pstmt_strip_counter(tnode* n, bool fields_too, tfieldvarsym*& field) {
  // The walk goes from the outside in, so the field remembered is the one written last: with
  // fields_too, `r.a[3].b` strips down to `r` with field `b`. Each round moves to a child node,
  // which ends the loop.
  field = nullptr;
  for (;;) {
    if (n->nodetype == typeconvn && static_cast<ttypeconvnode*>(n)->convtype == tc_equal) {
      n = static_cast<ttypeconvnode*>(n)->left;
    } else if (n->nodetype == vecn && static_cast<tvecnode*>(n)->right != nullptr &&
               static_cast<tvecnode*>(n)->right->nodetype == ordconstn) {
      n = static_cast<tvecnode*>(n)->left;
    } else if (fields_too && n->nodetype == subscriptn) {
      auto* sub = static_cast<tsubscriptnode*>(n);
      tdef* owner = sub->left != nullptr ? sub->left->resultdef : nullptr;
      const bool plain = owner != nullptr &&
                         (owner->def_kind == recorddef ||
                          (owner->def_kind == objectdef && static_cast<tobjectdef*>(owner)->object_kind == odt_object));
      // A field of any other owner, such as a class instance, stops the walk, and the caller then
      // finds no plain variable.
      if (!plain) break;
      if (field == nullptr) field = sub->fieldsym;
      n = sub->left;
    } else {
      break;
    }
  }
  return n;
}

bool pstmt_is_variable_load(const tnode* n) {
  if (n->nodetype != loadn) return false;
  const tsym* sym = static_cast<const tloadnode*>(n)->symbol;
  return sym->sym_kind == staticvarsym || sym->sym_kind == localvarsym || sym->sym_kind == paravarsym;
}

// Checks a constant bound against the loop variable's type; an
// out-of-range value is reported and wrapped into the range.
void pstmt_check_for_bound(tnode* bound, tdef* vardef) {
  // A bound that is not constant has no value to judge yet, and an erroneous type offers no range
  // to check against.
  if (bound->nodetype != ordconstn || vardef == nullptr || vardef->def_kind == errordef) return;
  if (!is_ordinal_type(vardef)) return;
  // Reported at the bound, not where reading has got to.
  const tfileposinfo saved = current_file_position;
  current_file_position = bound->pos;
  adapt_constant_to_type_range(vardef, static_cast<tordconstnode*>(bound)->value, rc_yes);
  current_file_position = saved;
}

// Both bounds are constants and the body never runs.
bool pstmt_loop_never_runs(const tnode* start, const tnode* end, bool downwards) {
  if (start->nodetype != ordconstn || end->nodetype != ordconstn) return false;
  const Tconstexprint& from = static_cast<const tordconstnode*>(start)->value;
  const Tconstexprint& to = static_cast<const tordconstnode*>(end)->value;
  // Equal bounds run once and so do not count as empty: `5 to 4` and `4 downto 5` give true, `5 to
  // 5` gives false in both directions.
  return downwards ? constexprint_less(from, to) : constexprint_less(to, from);
}

// Sets or clears the loop-counter mark of a variable or field.
void pstmt_mark_counter(tabstractvarsym* sym, bool on) {
  if (sym == nullptr) return;
  if (on)
    sym->var_options.include(vo_is_loop_counter);
  else
    sym->var_options.exclude(vo_is_loop_counter);
}

// Marks a loop counter for the body; afterwards (also when the body's
// reader unwinds) the mark is as it was, so that an inner loop over the same
// variable leaves the outer loop's guard in place.
class tpstmtcountermark {
 public:
  explicit tpstmtcountermark(tabstractvarsym* sym)
      : sym_(sym), was_marked_(sym != nullptr && sym->var_options.contains(vo_is_loop_counter)) {
    // The former state was read in the initializers, before this sets the mark. An inner loop over
    // the same variable finds true and restores true; only the outermost loop clears it.
    pstmt_mark_counter(sym_, true);
  }
  ~tpstmtcountermark() { pstmt_mark_counter(sym_, was_marked_); }
  tpstmtcountermark(const tpstmtcountermark&) = delete;
  tpstmtcountermark& operator=(const tpstmtcountermark&) = delete;

 private:
  tabstractvarsym* sym_;
  bool was_marked_;
};

}  // namespace

tnode* parse_for_statement() {
  consume_expected_token(_FOR);
  tpstmtowned owned;
  // Only a factor is read: a whole expression would take `in` as the set operator and swallow the
  // collection along with the variable.
  owned.slot(0) = parse_factor(false, texprflags{});
  if (owned.slot(0)->resultdef == nullptr) check_types_report_error(owned.slot(0));
  valid_for_loop_variable(owned.slot(0), true);
  // Ownership moves to the loop reader, which puts the node into a slot of its own first thing.
  if (current_token == _ASSIGNMENT) return parse_for_to_loop(owned.release(0));
  if (current_token == _OP_IN || current_token == _IN) return parse_for_in_loop(owned.release(0));
  consume_expected_token(_ASSIGNMENT);
  return errornode_class->create_error_node();
}

tnode* parse_for_to_loop(tnode* counter) {
  tpstmtowned owned;
  owned.slot(0) = counter;
  const tfileposinfo counter_pos = counter->pos;
  tdef* vardef = counter->resultdef;
  if (vardef != nullptr && vardef->def_kind != errordef && vardef->def_kind != undefineddef && !is_ordinal_type(vardef))
    emit_message_at(counter_pos, type_e_ordinal_expression_expected);

  const bool tp7 = pstmt_mode(m_tp7);
  tfieldvarsym* field = nullptr;
  // Only the TP7 mode looks through fields, so elsewhere a record field is refused as a counter
  // below.
  tnode* stripped = pstmt_strip_counter(counter, tp7, field);
  tabstractvarsym* marked = nullptr;
  if (!pstmt_is_variable_load(stripped)) {
    if (counter->nodetype != errorn) emit_message_at(stripped->pos, type_e_illegal_counter_variable);
  } else {
    auto* var = static_cast<tabstractnormalvarsym*>(static_cast<tloadnode*>(stripped)->symbol);
    TSymtable* owner = var->owner;
    tprocdef* routine = pstmt_current_routine();
    // Variables at levels 0 and 1 may count in any routine. Above that the level must be the one
    // of the routine's own locals, so a nested routine at level 3 cannot use a variable of its
    // parent at level 2.
    const bool own_level =
        owner != nullptr && (owner->level <= 1 || (routine != nullptr && routine->local_table != nullptr &&
                                                   owner->level == routine->local_table->level));
    const bool typed_const = var->var_options.contains(vo_is_typed_const);
    const bool accepted = own_level && var->var_spez == vs_value && !var->var_options.contains(vo_is_thread_var) &&
                          !typed_const;
    if (accepted) {
      // In the TP7 and Mac modes marked stays null, so the body is read without the loop-counter
      // mark. A typed constant is accepted in TP7 mode alone, also without a mark.
      if (!tp7 && !pstmt_mode(m_mac)) marked = field != nullptr ? static_cast<tabstractvarsym*>(field) : var;
    } else if (!(tp7 && typed_const)) {
      emit_message_at(stripped->pos, type_e_illegal_counter_variable);
    }
  }

  consume_expected_token(_ASSIGNMENT);
  owned.slot(1) = parse_typed_expression(texprflags{ef_accept_equal});
  bool downwards = false;
  if (consume_token_if(_DOWNTO))
    downwards = true;
  else
    consume_expected_token(_TO);
  owned.slot(2) = parse_typed_expression(texprflags{ef_accept_equal});
  consume_expected_token(_DO);

  // A loop between two constants that never runs assigns neither of them.
  if (!pstmt_loop_never_runs(owned.slot(1), owned.slot(2), downwards)) {
    pstmt_check_for_bound(owned.slot(1), vardef);
    pstmt_check_for_bound(owned.slot(2), vardef);
  }
  check_types_report_error(owned.slot(1));
  check_types_report_error(owned.slot(2));
  // Recorded in the order of execution, both bounds before the counter is written. In `for i := i
  // to 10` the start value thus counts as a read of `i` ahead of its assignment by the loop.
  record_variable_access(owned.slot(1), vs_read, tvarstateflags{vsf_must_be_valid});
  record_variable_access(owned.slot(2), vs_read, tvarstateflags{vsf_must_be_valid});
  check_types_report_error(owned.slot(0));
  record_variable_access(owned.slot(0), vs_readwritten, tvarstateflags{});

  {
    // The braces limit the mark to the body: the bounds were read before it is set, and it is gone
    // before the loop node is made.
    const tpstmtcountermark mark(marked);
    owned.slot(3) = parse_statement();
  }
  tnode* variable = owned.release(0);
  tnode* start = owned.release(1);
  tnode* end = owned.release(2);
  tnode* body = owned.release(3);
  return fornode_class->create_for(variable, start, end, body, downwards);
}

tnode* parse_for_in_loop(tnode* counter) {
  tpstmtowned owned;
  owned.slot(0) = counter;
  tfieldvarsym* field = nullptr;
  tnode* stripped = pstmt_strip_counter(counter, false, field);
  tabstractvarsym* marked = nullptr;
  // Here the mark is set in every mode. Fields are not looked through, so a field as loop variable
  // leaves marked null and nothing is marked.
  if (pstmt_is_variable_load(stripped))
    marked = static_cast<tabstractvarsym*>(static_cast<tloadnode*>(stripped)->symbol);
  // parse_for_statement lets two different tokens through as `in`, so whichever is current gets
  // consumed.
  consume_expected_token(current_token);  // `in`
  owned.slot(1) = parse_typed_expression(texprflags{ef_accept_equal});
  consume_expected_token(_DO);
  record_variable_access(owned.slot(0), vs_readwritten, tvarstateflags{});
  {
    const tpstmtcountermark mark(marked);
    owned.slot(2) = parse_statement();
  }
  tnode* variable = owned.release(0);
  tnode* body = owned.release(2);
  // The builders work on copies of the collection; it stays ours to free.
  tnode* loop = create_for_in_loop(variable, body, owned.slot(1));
  return loop;
}

namespace {

// `otherwise` can arrive as a token of its own or as an identifier, and both forms have to start
// the else part.
bool pstmt_at_otherwise() {
  return current_token == _OTHERWISE || (current_token == _ID && current_id_token == _OTHERWISE);
}

// The state of one case statement while its labels are read.
struct tpstmtcasestate {
  // Borrowed: slot 0 of parse_case_statement owns the node.
  tcasenode* node = nullptr;
  tdef* selector_def = nullptr;
  bool string_selector = false;
  // Set when the selector was wrong, whether a constant took its place or the error node stayed.
  // Labels are then still read, but not measured against its type.
  bool selector_replaced = false;
  // Each kind of label error is reported once per statement.
  bool mismatch_reported = false;
  bool bounds_reported = false;
  bool range_reported = false;
};

void pstmt_case_mismatch(tpstmtcasestate& st) {
  // A selector replaced after its own error leaves its labels unchecked.
  if (st.mismatch_reported || st.selector_replaced) return;
  st.mismatch_reported = true;
  emit_message(parser_e_constant_case_types_do);
}

void pstmt_case_bounds(tpstmtcasestate& st) {
  if (st.bounds_reported) return;
  st.bounds_reported = true;
  emit_message(parser_e_upper_bound_case_range);
}

// Converts a label end to the selector's character width where they differ.
void pstmt_case_adapt_char(const tpstmtcasestate& st, tnode*& end) {
  // The selector decides the width: under a wide selector a narrow label is widened, under a
  // narrow one a wide constant is narrowed. Both ends of a range pass through here, so they are
  // compared in the same width.
  if (end == nullptr || end->resultdef == nullptr) return;
  if (is_widechar_type(st.selector_def)) {
    if (!is_widechar_type(end->resultdef)) {
      end = typeconvnode_class->create_conversion(end, widechar_type);
      check_types_report_error(end);
    }
  } else if (is_char_type(st.selector_def) && end->nodetype == ordconstn && is_widechar_type(end->resultdef)) {
    end = typeconvnode_class->create_conversion(end, char_type);
    check_types_report_error(end);
  }
}

// A character constant stands for a one-character string among the labels
// of a string selector.
void pstmt_case_char_to_string(tnode*& end) {
  if (end == nullptr || end->nodetype != ordconstn || !is_char_type(end->resultdef)) return;
  // The view has an explicit length of 1, so a character of value 0 also becomes a string of one
  // character.
  char text[2] = {static_cast<char>(static_cast<tordconstnode*>(end)->value.svalue), '\0'};
  tnode* s = stringconstnode_class->create_from_shortstring(shortstring(std::string_view(text, 1)));
  s->pos = end->pos;
  // The old node may go only once its position has been copied. end refers to the pointer in the
  // parent or slot, so the new node takes its place there directly.
  delete end;
  end = s;
  check_types_report_error(end);
}

bool pstmt_is_narrow_string_constant(const tnode* n) {
  return n != nullptr && n->nodetype == stringconstn && !static_cast<const tstringconstnode*>(n)->is_wide();
}

// Whether a's text sorts after b's.
bool pstmt_string_greater(const tstringconstnode* a, const tstringconstnode* b) {
  // The length decides only when the common part is equal: 'ab' against 'abc' compares two bytes,
  // then 2 > 3 gives false. With an empty text nothing is compared, and the longer one sorts after
  // it.
  const std::int32_t common = std::min(a->len, b->len);
  const int c = common > 0 ? std::memcmp(a->as_text(), b->as_text(), static_cast<std::size_t>(common)) : 0;
  if (c != 0) return c > 0;
  return a->len > b->len;
}

// The value of an ordinal label end, checked against the selector's range;
// false when the end is no constant of the selector's family.
bool pstmt_case_ordinal_value(tpstmtcasestate& st, tnode* end, Tconstexprint& value) {
  if (end == nullptr || end->nodetype != ordconstn) {
    // An error node was reported when it arose, so it fails without a further message.
    if (end == nullptr || end->nodetype != errorn) pstmt_case_mismatch(st);
    return false;
  }
  if (!st.selector_replaced && !same_ordinal_family(end->resultdef, st.selector_def)) {
    pstmt_case_mismatch(st);
    return false;
  }
  value = static_cast<tordconstnode*>(end)->value;
  if (!st.selector_replaced) {
    tperformrangecheck mode = current_settings.local_switches.contains(cs_check_range) ? rc_yes : rc_implicit;
    if (st.range_reported) mode = rc_internal;
    Tconstexprint low, high;
    type_value_range(st.selector_def, low, high);
    // This must look at the value before the adaptation, which can change it. Under a byte
    // selector a label 300 sets range_reported, and a later 400 is then adapted with rc_internal
    // instead of the reporting mode.
    if (mode != rc_internal && (constexprint_less(value, low) || constexprint_greater(value, high)))
      st.range_reported = true;
    adapt_constant_to_type_range(st.selector_def, value, mode);
  }
  return true;
}

// Files one label or range under the number of its block. Anything faulty is left out of the case
// node, so reading can go on with the next label.
void pstmt_case_label(tpstmtcasestate& st, std::int32_t block, tnode*& label) {
  if (label->nodetype == rangen) {
    auto* range = static_cast<trangenode*>(label);
    check_types_report_error(range->left);
    check_types_report_error(range->right);
    pstmt_case_adapt_char(st, range->left);
    pstmt_case_adapt_char(st, range->right);
    if (st.string_selector) {
      pstmt_case_char_to_string(range->left);
      pstmt_case_char_to_string(range->right);
      if (!pstmt_is_narrow_string_constant(range->left) || !pstmt_is_narrow_string_constant(range->right)) {
        pstmt_case_mismatch(st);
        return;
      }
      auto* low = static_cast<tstringconstnode*>(range->left);
      auto* high = static_cast<tstringconstnode*>(range->right);
      if (pstmt_string_greater(low, high)) {
        pstmt_case_bounds(st);
        return;
      }
      st.node->add_string_label(block, low, high);
      return;
    }
    Tconstexprint low, high;
    if (!pstmt_case_ordinal_value(st, range->left, low) || !pstmt_case_ordinal_value(st, range->right, high)) return;
    // Compared after both ends were adapted to the selector's type. `7..3` is refused, while
    // `3..3` is a valid range of one value.
    if (constexprint_less(high, low)) {
      pstmt_case_bounds(st);
      return;
    }
    st.node->add_ordinal_label(block, low, high);
    return;
  }
  check_types_report_error(label);
  pstmt_case_adapt_char(st, label);
  if (st.string_selector) {
    pstmt_case_char_to_string(label);
    if (!pstmt_is_narrow_string_constant(label)) {
      if (label->nodetype != errorn) pstmt_case_mismatch(st);
      return;
    }
    auto* s = static_cast<tstringconstnode*>(label);
    st.node->add_string_label(block, s, s);
    return;
  }
  Tconstexprint value;
  if (!pstmt_case_ordinal_value(st, label, value)) return;
  // A single label is stored as a range with equal ends: 5 becomes 5..5.
  st.node->add_ordinal_label(block, value, value);
}

}  // namespace

tnode* parse_case_statement() {
  consume_expected_token(_CASE);
  tpstmtowned owned;
  owned.slot(0) = parse_typed_expression(texprflags{ef_accept_equal});
  // A reference to the slot, so that replacing the selector keeps the owner up to date. After
  // create_case the same slot holds the case node, so the name must not be used for the selector
  // beyond that point.
  tnode*& selector = owned.slot(0);
  check_types_report_error(selector);
  if (selector->resultdef != nullptr && selector->resultdef->def_kind == variantdef) {
    // A variant is converted to an integer of pointer size, which lets it pass the ordinal test
    // below.
    selector = typeconvnode_class->create_conversion(selector, ptr_sint_type);
    check_types_report_error(selector);
  }
  record_variable_access(selector, vs_read, tvarstateflags{vsf_must_be_valid});

  tpstmtcasestate st;
  const bool strings_allowed = !pstmt_mode(m_delphi) && !pstmt_mode(m_tp7) && !pstmt_mode(m_mac);
  tdef* def = selector->resultdef;
  st.string_selector = strings_allowed && is_string_type(def);
  if (selector->nodetype != errorn && !st.string_selector && (def == nullptr || !is_ordinal_type(def))) {
    emit_message(type_e_ordinal_string_expression_expected);
    delete selector;
    // The constant zero lets the rest of the statement be read as an ordinary ordinal case, and
    // selector_replaced keeps its labels from being reported against a type nobody wrote.
    selector = ordconstnode_class->create_ordinal_constant(Tconstexprint{}, integer_type_for_ordtype(u32bit), false);
    check_types_report_error(selector);
    st.selector_replaced = true;
  } else if (selector->nodetype == errorn) {
    st.selector_replaced = true;
  }
  // Taken after every replacement above, since the labels are measured against the final type.
  st.selector_def = selector->resultdef;
  st.node = casenode_class->create_case(owned.release(0));
  owned.slot(0) = st.node;
  consume_expected_token(_OF);

  // Numbers the statements, not the labels: in `1, 2: a; 3..5: b` the labels 1 and 2 go to block 0
  // and the range to block 1.
  std::int32_t block = 0;
  for (;;) {
    for (;;) {
      owned.slot(1) = parse_expression_or_assignment(false);
      pstmt_case_label(st, block, owned.slot(1));
      delete owned.release(1);
      if (!consume_token_if(_COMMA)) break;
    }
    consume_expected_token(_COLON);
    tnode* statement = parse_statement();
    if (statement == nullptr) statement = nothingnode_class->create_nothing();
    st.node->add_block(block, statement);
    // The semicolon may be left out before `end`, `else` and `otherwise`.
    if (current_token != _END && current_token != _ELSE && !pstmt_at_otherwise()) consume_expected_token(_SEMICOLON);
    // Asked again because the semicolon just consumed may have uncovered the else part, as in `1:
    // a; else b end`.
    if (current_token == _ELSE || pstmt_at_otherwise()) {
      consume_expected_token(current_token);
      // The list reader also consumes the `end` that closes the case statement, so none is
      // demanded here.
      st.node->set_else_block(parse_statement_list_until_end());
      break;
    }
    if (consume_token_if(_END)) {
      // In the ISO modes a selector that no label names is an error,
      // found when ranges are checked.
      if ((pstmt_mode(m_iso) || pstmt_mode(m_extpas)) && current_settings.local_switches.contains(cs_check_range))
        st.node->set_else_block(callnode_class->create_helper_call("kzr_rangeerror", nullptr));
      break;
    }
    ++block;
  }
  return owned.release(0);
}

// These variables are global, so values left by a compilation that broke off midway would
// otherwise carry over.
void reset_parsestatement_state() {
  inside_assembler_block = false;
  current_exception_block = 0;
  exception_block_counter = 0;
}

}  // namespace qxc
