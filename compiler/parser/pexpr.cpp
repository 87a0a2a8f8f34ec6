// Expressions: the operator levels, the statement-level expression with its
// compound assignments, and the constant readers.
#include "parser/pexpr.h"

#include <string>
#include <string_view>

#include "codegen/procinfo.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "nodes/nadd.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/nmat.h"
#include "nodes/nmem.h"
#include "nodes/node.h"
#include "nodes/nset.h"
#include "nodes/passdriver.h"
#include "parser/parsetokens.h"
#include "parser/pgentype.h"
#include "parser/specialization.h"
#include "scanner/scanner.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// Expressions are read by precedence climbing: parse_sub_expression reads an operand one level
// tighter, then joins it to further operands for as long as the current token is an operator of
// its own level. Nodes are built by pexpr_build_operator, where a `<` may turn out to open the
// type arguments of a generic, in which case parse_inline_specialisation takes over. What the
// surrounding code expects travels through these globals rather than through parameters, so a
// reader that changes one saves it first and puts it back on the way out. Trees are owned by raw
// pointer: a function that takes a node over must delete it or build it into its result, including
// when an exception passes through.
bool in_value_context = false;
bool in_parameter_list = false;
bool in_named_parameter = false;
bool last_argument_was_named = false;
bool in_address_operand = false;
tprocvardef* expected_procvar_type = nullptr;
tdef* expected_array_value_type = nullptr;
bool anonymous_inherited = false;
tprocdef* inherited_message_handler = nullptr;

// Puts each of the globals above back to its initial value. A value left over from an abandoned
// parse would change how the next expression is read, so a new global of this kind needs a line
// here too.
void reset_pexpr_state() {
  in_value_context = false;
  in_parameter_list = false;
  in_named_parameter = false;
  last_argument_was_named = false;
  in_address_operand = false;
  expected_procvar_type = nullptr;
  expected_array_value_type = nullptr;
  anonymous_inherited = false;
  inherited_message_handler = nullptr;
}

namespace {

// Restores a reader flag on every way out, exceptions included.
class pexpr_saved_flag {
 public:
  // Construction only records the old value; the caller sets the new one afterwards, possibly much
  // later in the same scope.
  explicit pexpr_saved_flag(bool& flag) : flag_(flag), old_(flag) {}
  ~pexpr_saved_flag() { flag_ = old_; }
  pexpr_saved_flag(const pexpr_saved_flag&) = delete;
  pexpr_saved_flag& operator=(const pexpr_saved_flag&) = delete;

 private:
  bool& flag_;
  bool old_;
};

// The same idea for expected_procvar_type: it is remembered at construction and written back at
// scope end, whether or not it was changed in between.
class pexpr_saved_procvar_type {
 public:
  pexpr_saved_procvar_type() : old_(expected_procvar_type) {}
  ~pexpr_saved_procvar_type() { expected_procvar_type = old_; }
  pexpr_saved_procvar_type(const pexpr_saved_procvar_type&) = delete;
  pexpr_saved_procvar_type& operator=(const pexpr_saved_procvar_type&) = delete;

 private:
  tprocvardef* old_;
};

// The operand after an operator at `level`.
tnode* pexpr_level_operand(toperator_precedence level, texprflags flags, tnode* first) {
  // The power level is the tightest, so its operand is a plain factor and the recursion ends here.
  // An operand that was already read comes in as `first`, sinks through the levels to this point
  // and is returned unread, which lets every level on the way back up apply its operators to it.
  if (level == oppower) {
    if (first != nullptr) return first;
    return parse_factor(false, flags);
  }
  // Leaving out ef_accept_equal restricts only the level it was passed to; the tighter levels get
  // it added back.
  return parse_sub_expression(static_cast<toperator_precedence>(level + 1), flags + texprflags{ef_accept_equal}, first);
}

// The symbol of a generic that the operand names, or nil.
tsym* pexpr_generic_symbol_of(tnode* n) {
  switch (n->nodetype) {
    case loadn: {
      tsym* sym = static_cast<tloadnode*>(n)->symbol;
      return sym != nullptr && sym->options.contains(sp_generic_dummy) ? sym : nullptr;
    }
    case typen: {
      tsym* sym = static_cast<ttypenode*>(n)->typesym;
      if (sym == nullptr) sym = static_cast<ttypenode*>(n)->typedef_->type_sym;
      return sym != nullptr && sym->options.contains(sp_generic_dummy) ? sym : nullptr;
    }
    // A class type used as a value is wrapped in this node, so the type underneath is examined
    // instead.
    case loadvmtaddrn: {
      tnode* operand = static_cast<tunarynode*>(n)->left;
      return operand != nullptr && operand->nodetype == typen ? pexpr_generic_symbol_of(operand) : nullptr;
    }
    // A specializen node already stands for a generic awaiting its arguments, so its symbol is
    // returned without testing sp_generic_dummy.
    case specializen:
      return static_cast<tspecializenode*>(n)->sym;
    default:
      return nullptr;
  }
}

// True for a bare type node and for one wrapped in loadvmtaddrn. The two functions below cast
// without checking, so call them only after this one has returned true.
bool pexpr_is_type_operand(tnode* n) {
  return n->nodetype == typen || (n->nodetype == loadvmtaddrn && static_cast<tunarynode*>(n)->left != nullptr &&
                                  static_cast<tunarynode*>(n)->left->nodetype == typen);
}

tdef* pexpr_type_operand_def(tnode* n) {
  if (n->nodetype == loadvmtaddrn) n = static_cast<tunarynode*>(n)->left;
  return static_cast<ttypenode*>(n)->typedef_;
}

tsym* pexpr_type_operand_sym(tnode* n) {
  if (n->nodetype == loadvmtaddrn) n = static_cast<tunarynode*>(n)->left;
  auto* t = static_cast<ttypenode*>(n);
  return t->typesym != nullptr ? t->typesym : t->typedef_->type_sym;
}

// A type symbol gives its type and a routine symbol its first overload, or null when it has none.
// Any other kind of symbol is an internal error, reported under the number the caller passes so
// that the call site can be told apart.
tdef* pexpr_generic_definition_of(tsym* sym, std::int32_t internal_error) {
  if (sym->sym_kind == typesym) return static_cast<ttypesym*>(sym)->type_def;
  if (sym->sym_kind == procsym) {
    auto* overloads = static_cast<tprocsym*>(sym)->overloads;
    return overloads != nullptr && overloads->item_count() > 0 ? static_cast<tdef*>(overloads->item_at(0)) : nullptr;
  }
  report_internal_error(internal_error);
}

// Whether the node is one the operator levels above the comparison build.
bool pexpr_is_arithmetic_operator(const tnode* n) {
  // pexpr_less_than casts the nodes accepted here to tbinarynode and follows their right operand,
  // so only two-operand nodes may be listed. Comparisons are left out, which makes that walk stop
  // at them.
  switch (n->nodetype) {
    case addn:
    case subn:
    case muln:
    case slashn:
    case orn:
    case andn:
    case xorn:
    case divn:
    case modn:
    case shln:
    case shrn:
    case symdifn:
    case starstarn:
      return true;
    default:
      return false;
  }
}

// Set by pexpr_less_than when its `<` began a specialisation.
bool pexpr_less_began_specialisation = false;

tnode* pexpr_specialised_type_operand(tnode* right);

// `<` after an operand: a specialisation in mode delphi, otherwise `ltn`.
tnode* pexpr_less_than(tnode* left, tnode* right, const tfileposinfo& pos) {
  // Cleared on entry, so the flag describes the latest `<` only. By now the `<` and the operand
  // after it have been read: for `Name<T>`, left is Name, right is T and the current token is the
  // one following T.
  pexpr_less_began_specialisation = false;
  // `a + Name<T>...`: the generic is the last operand of an operator of a
  // higher level, which the comparison level read before it met the `<`.
  if (pexpr_is_arithmetic_operator(left) && pexpr_is_type_operand(right) && current_settings.mode_switches.contains(m_delphi) &&
      (current_token == _GT || current_token == _COMMA || current_token == _RSHARPBRACKET)) {
    // Walks down the right edge to the operand written just before the `<`. For `a + b * Name<T>`
    // left is `a + (b * Name)`: the walk passes the addition and the multiplication, ending with
    // parent on the multiplication and slot on its right child, Name.
    tnode* parent = left;
    tnode** slot = &static_cast<tbinarynode*>(left)->right;
    while (*slot != nullptr && pexpr_is_arithmetic_operator(*slot)) {
      parent = *slot;
      slot = &static_cast<tbinarynode*>(*slot)->right;
    }
    if (*slot != nullptr && (*slot)->nodetype == specializen) {
      tsym* inner_sym = static_cast<tspecializenode*>(*slot)->sym;
      tdef* generic = pexpr_generic_definition_of(inner_sym, 2015092701);
      // parse_inline_specialisation deletes the node it is given, so it is taken out of the tree
      // first and the slot never holds a freed pointer.
      tnode* inner = *slot;
      *slot = nullptr;
      *slot = parse_inline_specialisation(generic, inner, pos, pexpr_type_operand_def(right), inner_sym, right);
      // The operators binding tighter than the one before the generic apply
      // to the specialisation alone.
      toperator_precedence parent_level = opmultiply;
      switch (parent->nodetype) {
        case addn:
        case subn:
        case orn:
        case xorn:
          parent_level = opaddition;
          break;
        case starstarn:
          parent_level = oppower;
          break;
        default:
          break;
      }
      // In `a + Name<T> * b` the parent is an addition, so reading resumes one level tighter and
      // yields `a + (Name<T> * b)`. After `**` nothing binds tighter, so there is nothing to
      // resume.
      if (parent_level != oppower) {
        tnode* const operand = *slot;
        *slot = nullptr;
        *slot = parse_sub_expression(static_cast<toperator_precedence>(parent_level + 1), texprflags{ef_accept_equal},
                                     operand);
      }
      pexpr_less_began_specialisation = true;
      // The whole arithmetic tree goes back with its last operand exchanged. The looser operators
      // that follow are picked up by parse_sub_expression once it sees the flag.
      return left;
    }
  }
  tsym* generic_sym = pexpr_generic_symbol_of(left);
  // `Name<Inner<T>>`: the first argument is itself a specialisation, whose
  // arguments are read as types, so that `>>` closes both.
  if (generic_sym != nullptr && current_settings.mode_switches.contains(m_delphi))
    right = pexpr_specialised_type_operand(right);
  // Only a token that can continue or close an argument list makes this a specialisation. `Name <
  // T then` fails the test and remains a comparison.
  if (generic_sym != nullptr && pexpr_is_type_operand(right) && current_settings.mode_switches.contains(m_delphi) &&
      (current_token == _GT || current_token == _COMMA || current_token == _RSHARPBRACKET)) {
    tdef* generic = nullptr;
    // For a plain load or type node the definition stays null, and the generic is then looked up
    // by the name of generic_sym.
    if (left->nodetype == specializen) generic = pexpr_generic_definition_of(generic_sym, 2015092701);
    tsym* argument_sym = pexpr_type_operand_sym(right);
    if (argument_sym != nullptr)
      emit_symbol_hints_at(argument_sym, argument_sym->options, argument_sym->deprecation_message, left->pos);
    // left and right are deleted inside this call, so anything needed from them, such as left->pos
    // for the hints, has to be read before it.
    tnode* result = parse_inline_specialisation(generic, left, pos, pexpr_type_operand_def(right), generic_sym, right);
    pexpr_less_began_specialisation = true;
    return result;
  }
  // From here on the `<` is an ordinary comparison.
  if (left->resultdef == nullptr) check_types_report_error(left);
  if (left->nodetype == typen) {
    auto* t = static_cast<ttypenode*>(left);
    tsym* sym = t->typesym != nullptr ? t->typesym : t->typedef_->type_sym;
    // A type that is still undefined has no meaning as a comparison operand unless it is a
    // parameter of the generic being parsed. It is reported as an unknown name, and an error node
    // takes its place so that the comparison can still be built.
    if (t->typedef_->def_kind == undefineddef && sym != nullptr && !sym->options.contains(sp_generic_para)) {
      report_identifier_not_found(sym->source_name());
      delete left;
      left = errornode_class->create_error_node();
    } else if (sym != nullptr) {
      switch (t->typedef_->def_kind) {
        case arraydef:
        case recorddef:
        case objectdef:
        case procvardef:
          emit_symbol_hints_at(sym, sym->options, sym->deprecation_message, left->pos);
          break;
        default:
          break;
      }
    }
  }
  return addnode_class->create_binary_operator(ltn, left, right);
}

// In mode delphi `x is TFoo<T>` and `x as TFoo<T>` specialise the right operand first.
tnode* pexpr_specialised_type_operand(tnode* right) {
  // Outside mode delphi, without a `<` following, or when the operand names no generic, the
  // operand comes back untouched, so callers may pass anything they have read.
  if (!current_settings.mode_switches.contains(m_delphi)) return right;
  if (current_token != _LT && current_token != _LSHARPBRACKET) return right;
  tsym* generic_sym = pexpr_generic_symbol_of(right);
  if (generic_sym == nullptr) return right;
  tdef* generic = pexpr_generic_definition_of(generic_sym, 2015072401);
  const tfileposinfo pos = current_token_position;
  // The operand has served its purpose once the definition is known. The `<` is still the current
  // token and no first argument is passed, so parse_inline_specialisation reads the argument list
  // from its beginning.
  delete right;
  return parse_inline_specialisation(generic, nullptr, pos, nullptr, nullptr, nullptr);
}

// Tokens that close an expression or separate it from the next part, so no operand can start with
// them. The recovery after a stray caret uses this to avoid swallowing the `;` in `'abc'^;`.
bool pexpr_ends_expression(ttoken t) {
  switch (t) {
    case _SEMICOLON:
    case _END:
    case _ELSE:
    case _UNTIL:
    case _THEN:
    case _DO:
    case _OF:
    case _TO:
    case _DOWNTO:
    case _RKLAMMER:
    case _RECKKLAMMER:
    case _COMMA:
    case _COLON:
    case _ASSIGNMENT:
    case _POINTPOINT:
    case _EOF:
      return true;
    default:
      return false;
  }
}

// Both operands pass into the node that is returned. A caret never gets here because
// parse_sub_expression handles it itself, so reaching the default branch means an operator set
// holds a token without a case.
tnode* pexpr_build_operator(ttoken op, tnode* left, tnode* right, const tfileposinfo& pos) {
  switch (op) {
    case _PLUS:
      return addnode_class->create_binary_operator(addn, left, right);
    case _MINUS:
      return addnode_class->create_binary_operator(subn, left, right);
    case _STAR:
      return addnode_class->create_binary_operator(muln, left, right);
    case _SLASH:
      return addnode_class->create_binary_operator(slashn, left, right);
    case _EQ:
      return addnode_class->create_binary_operator(equaln, left, right);
    case _GT:
      return addnode_class->create_binary_operator(gtn, left, right);
    case _LT:
      return pexpr_less_than(left, right, pos);
    case _GTE:
      return addnode_class->create_binary_operator(gten, left, right);
    case _LTE:
      return addnode_class->create_binary_operator(lten, left, right);
    case _NE:
      return addnode_class->create_binary_operator(unequaln, left, right);
    case _SYMDIF:
      return addnode_class->create_binary_operator(symdifn, left, right);
    case _STARSTAR:
      return addnode_class->create_binary_operator(starstarn, left, right);
    case _OP_AS:
      return asnode_class->create_as(left, right);
    case _OP_IS:
      return isnode_class->create_is(left, right);
    case _OP_IN:
      return innode_class->create_in(left, right);
    case _OP_OR:
    case _PIPE: {
      tnode* n = addnode_class->create_binary_operator(orn, left, right);
      // `|` builds the same node kind as `or`; this flag is the only thing set here that tells
      // them apart. `&` and `and` are handled alike below.
      if (op == _PIPE) n->flags.include(nf_short_bool);
      return n;
    }
    case _OP_AND:
    case _AMPERSAND: {
      tnode* n = addnode_class->create_binary_operator(andn, left, right);
      if (op == _AMPERSAND) n->flags.include(nf_short_bool);
      return n;
    }
    case _OP_DIV:
      return moddivnode_class->create_binary_operator(divn, left, right);
    case _OP_MOD: {
      tnode* n = moddivnode_class->create_binary_operator(modn, left, right);
      // The choice is stored in the node, so it reflects the mode in force where the operator was
      // written even if the mode changes later in the source.
      if (current_settings.mode_switches.contains(m_isolike_mod)) n->flags.include(nf_isomod);
      return n;
    }
    case _OP_SHL:
      return shlshrnode_class->create_binary_operator(shln, left, right);
    case _OP_SHR:
      return shlshrnode_class->create_binary_operator(shrn, left, right);
    case _OP_XOR:
      return addnode_class->create_binary_operator(xorn, left, right);
    default:
      report_internal_error(2026122900);
  }
}

}  // namespace

// Ownership moves only on failure: `owned` is deleted if the token is missing and the error is
// thrown, and otherwise still belongs to the caller.
void consume_expected_token_freeing(ttoken expected, tnode* owned) {
  try {
    consume_expected_token(expected);
  } catch (...) {
    delete owned;
    throw;
  }
}

tnode* parse_sub_expression(toperator_precedence level, texprflags flags, tnode* first) {
  // Everything at this level is folded into `left`, so operators of equal rank group from the
  // left: `a - b - c` becomes `(a - b) - c`, and `a ** b ** c` becomes `(a ** b) ** c`.
  tnode* left = pexpr_level_operand(level, flags, first);
  texpressionchain chain;
  try {
    for (;;) {
      const ttoken op = current_token;
      // The range test comes first, so the operator set is only asked about tokens up to
      // _GENERICSPECIALTOKEN.
      if (op > _GENERICSPECIALTOKEN || !precedence_operator_sets[level].contains(op)) break;
      // Without ef_accept_equal an `=` ends the expression and stays current, which lets a caller
      // use it as a separator of its own.
      if (op == _EQ && !flags.contains(ef_accept_equal)) break;
      const tfileposinfo pos = current_token_position;
      chain.add_link();
      consume_expected_token(op);
      if (op == _CARET) {
        // No operator takes a caret: it followed an operand that takes no
        // qualifier (a literal, a set constructor, `string` or `file`).
        emit_message_at(pos, parser_e_illegal_expression);
        // An operand written after it is read and dropped; a token that
        // ends the expression stays for the caller.
        if (!pexpr_ends_expression(current_token))
          delete (level == oppower ? parse_factor(false, texprflags{})
                                   : pexpr_level_operand(level, texprflags{ef_accept_equal}, nullptr));
        // The left operand is kept as it was, and the loop goes on with whatever operator follows
        // the dropped part.
        continue;
      }
      // With array operators, `a + [x]` appends to the dynamic array a: the
      // list is read as an array value of a's type.
      tdef* appended_to = nullptr;
      if (op == _PLUS && current_token == _LECKKLAMMER &&
          current_settings.mode_switches.contains(m_array_operators)) {
        // In `a + [x] + [y]` the left side of the second `+` is an addition that may have no type
        // yet. It is checked now, because the type of the array must be known before `[y]` is
        // read.
        if (left->resultdef == nullptr && left->nodetype == addn) check_types_report_error(left);
        appended_to = left->resultdef;
      }
      // The guard looks at the current token, so it has to be created after the operator is
      // consumed and before the operand is read. With a null type it leaves the expectation as it
      // stands.
      tpexprarrayvalueguard array_value(appended_to);
      tnode* right = level == oppower ? parse_factor(false, texprflags{})
                                      : pexpr_level_operand(level, flags + texprflags{ef_accept_equal}, nullptr);
      if (op == _OP_AS || op == _OP_IS) right = pexpr_specialised_type_operand(right);
      // Building the operator takes the old tree over. `left` is emptied first so that the handler
      // below cannot delete a node that now belongs elsewhere.
      tnode* const old_left = left;
      left = nullptr;
      left = pexpr_build_operator(op, old_left, right, pos);
      // A specialisation keeps the position its reader gave it.
      if (op != _LT || !pexpr_less_began_specialisation) left->pos = pos;
      if (op == _LT && pexpr_less_began_specialisation) {
        // The specialisation is an operand: the operators of the levels
        // above the comparison apply to it first, as to any operand.
        pexpr_less_began_specialisation = false;
        tnode* const operand = left;
        left = nullptr;
        // For `Name<T> + 1 = y` this reads the `+ 1` onto the specialisation and stops at `=`,
        // which the next round of the loop handles as a comparison.
        left = parse_sub_expression(opaddition, flags + texprflags{ef_accept_equal}, operand);
      }
    }
  } catch (...) {
    // A fatal error: the operand read so far goes with the unwinding.
    delete left;
    throw;
  }
  return left;
}

// Reads a complete expression as a value, starting at the loosest level, and returns it with its
// types checked. The previous value context returns when the function ends.
tnode* parse_typed_expression(texprflags flags) {
  pexpr_saved_flag saved_value_context(in_value_context);
  in_value_context = true;
  tnode* n = parse_sub_expression(opcompare, flags, nullptr);
  if (n->resultdef == nullptr) check_types_report_error(n);
  return n;
}

// Reads the left side in the caller's value context, since it may turn out to be an assignment
// target or a call standing alone. Only an operator found after it decides which.
tnode* parse_expression_or_assignment(bool type_check) {
  pexpr_saved_flag saved_value_context(in_value_context);
  tnode* left = parse_sub_expression(opcompare, texprflags{ef_accept_equal}, nullptr);
  // `result` is what the handler below deletes. While a right side is being read it still points
  // at the left tree, so a failure there frees the target.
  tnode* result = left;
  try {
    if (type_check && left->resultdef == nullptr) check_types_report_error(left);
    // Assigned again because the type check may have put a different node in `left`.
    result = left;
    // This is the position of the operator, if there is one. The finished node gets it further
    // down, while an expression without an operator keeps its own.
    const tfileposinfo pos = current_token_position;
    bool had_operator = true;
    // The right side of `:=` and of the compound assignments.
    auto read_value = [&]() {
      // Only what follows the operator is a value. The context stays on until the enclosing
      // function returns, not just until the end of this lambda.
      in_value_context = true;
      consume_expected_token(current_token);
      pexpr_saved_procvar_type saved_expected;
      // Created after the operator is consumed, because it tests whether the current token is `[`.
      tpexprarrayvalueguard array_value(left->resultdef);
      // A target whose type was not checked has no resultdef, and then no expectation is derived
      // from it.
      if (left->resultdef != nullptr && left->resultdef->def_kind == procvardef)
        expected_procvar_type = static_cast<tprocvardef*>(left->resultdef);
      tnode* right = parse_sub_expression(opcompare, texprflags{ef_accept_equal}, nullptr);
      // With a procedural type expected, a right side that was read as a call without arguments
      // may have meant the routine itself, so it is converted here before the assignment is built.
      if (expected_procvar_type != nullptr) match_procvar_assignment_source(expected_procvar_type, right);
      return right;
    };
    switch (current_token) {
      case _ASSIGNMENT: {
        tnode* right = read_value();
        result = assignmentnode_class->create_assignment(left, right);
        break;
      }
      case _POINTPOINT: {
        // Neither a value context nor an expected type is set up for the upper bound; it is read
        // just as the lower one was.
        consume_expected_token(_POINTPOINT);
        tnode* right = parse_sub_expression(opcompare, texprflags{ef_accept_equal}, nullptr);
        result = rangenode_class->create_range(left, right);
        break;
      }
      case _PLUSASN:
      case _MINUSASN:
      case _STARASN:
      case _SLASHASN: {
        // Remembered now, since read_value consumes the operator.
        const ttoken op = current_token;
        tnode* right = read_value();
        const tnodetype kind = op == _PLUSASN ? addn : op == _MINUSASN ? subn : op == _STARASN ? muln : slashn;
        // expand_compound_assignment takes both trees over and may delete them, so the handler
        // must no longer hold the target.
        result = nullptr;
        result = expand_compound_assignment(kind, left, right);
        break;
      }
      default:
        had_operator = false;
        break;
    }
    if (had_operator) result->pos = pos;
    if (type_check && result->resultdef == nullptr) check_types_report_error(result);
  } catch (...) {
    delete result;
    throw;
  }
  return result;
}

// The expectation changes only if a `[` comes next and the destination is a dynamic array.
// Otherwise one set further out stays in force.
tpexprarrayvalueguard::tpexprarrayvalueguard(tdef* destination) : saved_(expected_array_value_type) {
  if (current_token == _LECKKLAMMER && destination != nullptr && is_dynamic_array_type(destination))
    expected_array_value_type = destination;
}

// Turns `x += v` into `x := x + v`. Both trees are taken over: they end up in the result or are
// deleted when an error node is returned.
tnode* expand_compound_assignment(tnodetype op, tnode* target, tnode* value) {
  if (target->flags.contains(nf_isproperty)) {
    emit_message(type_e_variable_identifier_expected);
    delete target;
    delete value;
    return errornode_class->create_error_node();
  }
  // Finds what the target is rooted in by following the left operand of field accesses,
  // dereferences, conversions and indexings. `f(x)^.a[i]` leads through the indexing, the field
  // and the dereference to the call of f.
  tnode* inner = target;
  for (;;) {
    switch (inner->nodetype) {
      case subscriptn:
      case derefn:
      case typeconvn:
      case vecn:
        inner = static_cast<tunarynode*>(inner)->left;
        if (inner == nullptr) report_internal_error(200410121);
        continue;
      default:
        break;
    }
    break;
  }
  if (inner->nodetype != calln) {
    // The target occurs twice in the result and a tree can have only one owner, so the operand is
    // a copy and the original becomes the destination.
    tnode* operation = addnode_class->create_binary_operator(op, copy_node_tree(target), value);
    return assignmentnode_class->create_assignment(target, operation);
  }
  // The call is evaluated once: its result's address goes into a temporary.
  check_types_report_error(target);
  if (target->resultdef == nullptr || target->nodetype == errorn) {
    delete target;
    delete value;
    return errornode_class->create_error_node();
  }
  tstatementnode* cursor = nullptr;
  // With p as the temporary, the block amounts to `p := @target; p^ := p^ + v`, shown here for
  // `+=`. Statements are chained in execution order, so the address is stored before its first use
  // and the temporary is released last.
  tblocknode* block = create_internal_block(cursor);
  tdef* pointer_type = tpointerdef::shared_pointer_to(target->resultdef);
  ttempcreatenode* temp = tempcreatenode_class->create_temp(pointer_type, build_pointer_size, tt_persistent, false);
  chain_statement(cursor, temp);
  chain_statement(cursor, assignmentnode_class->create_assignment(temprefnode_class->create_temp_ref(temp),
                                                                  addrnode_class->create_address_of(target)));
  tnode* operation = addnode_class->create_binary_operator(
      op, derefnode_class->create_deref(temprefnode_class->create_temp_ref(temp)), value);
  chain_statement(cursor, assignmentnode_class->create_assignment(
                              derefnode_class->create_deref(temprefnode_class->create_temp_ref(temp)), operation));
  chain_statement(cursor, tempdeletenode_class->create_temp_delete(temp));
  return block;
}

// In the modes tested below, `p := f` means the routine f, yet f has already been read as a call.
// The call in `slot` is replaced by a load of the routine, in place, if one of its overloads fits
// the type.
void match_procvar_assignment_source(tprocvardef* def, tnode*& slot) {
  if (def == nullptr) report_internal_error(200301121);
  if (!current_settings.mode_switches.contains(m_tp_procvar) && !current_settings.mode_switches.contains(m_mac_procvar))
    return;
  // Pointing at the link rather than the node allows the call to be replaced beneath conversions
  // that do not change the type, leaving those conversions where they are.
  tnode** place = &slot;
  while ((*place)->nodetype == typeconvn && static_cast<ttypeconvnode*>(*place)->convtype == tc_equal)
    place = &static_cast<ttypeconvnode*>(*place)->left;
  if ((*place)->nodetype != calln) return;
  auto* call = static_cast<tcallnode*>(*place);
  // A call with arguments is a real call, and one without a routine symbol offers no overloads to
  // search.
  if (call->left != nullptr || call->routine_symbol == nullptr) return;
  tdef* match = call->routine_symbol->find_procvar_match(def);
  // Without a fitting overload the call stays, so a function that returns a procedural value is
  // still called.
  if (match == nullptr) return;
  tloadnode* load =
      loadnode_class->create_load_of_routine(call->routine_symbol, static_cast<tprocdef*>(match), call->routine_table);
  // The instance is copied for the load because the call node is deleted just below.
  if (def->routine_options.contains(po_methodpointer) && call->methodpointer != nullptr)
    load->left = copy_node_tree(call->methodpointer);
  load->pos = call->pos;
  delete call;
  *place = load;
}

// Works in two ways. If the first argument was already read as an operand, it comes in through
// first_arg, generic_sym and type_arg_node together; otherwise the list is read from its `<`.
// `left` and `type_arg_node` may be null and are deleted here in either case.
tnode* parse_inline_specialisation(tdef* generic, tnode* left, const tfileposinfo& less_pos, tdef* first_arg,
                                   tsym* generic_sym, tnode* type_arg_node) {
  bool address = false;
  tnode* operand = nullptr;
  tdef* structure_context = nullptr;
  if (left != nullptr && left->nodetype == specializen) {
    // The marker is about to be deleted, so its contents are moved out and its link to the operand
    // is cut; otherwise the operand would go with it.
    auto* marker = static_cast<tspecializenode*>(left);
    address = marker->parser_flag != 0;
    operand = marker->left;
    structure_context = marker->structure_context;
    marker->left = nullptr;
  }
  tspecializationcontext* context = nullptr;
  tdef* def = nullptr;
  if (first_arg != nullptr && generic_sym != nullptr && type_arg_node != nullptr)
    def = find_generic_for_specialization(context, generic, first_arg, generic_sym->source_name(), type_arg_node->pos);
  else
    def = find_generic_for_specialization(context, generic, nullptr, shortstring(), current_token_position);
  // Both nodes can go only now, as the lookup above still used the position of the argument.
  delete left;
  delete type_arg_node;

  // Stays the error symbol on every path that fails, so one test after the switch covers them all.
  tsym* sym = error_symbol;
  TSymtable* table = nullptr;
  switch (def->def_kind) {
    case arraydef:
    case recorddef:
    case objectdef:
    case procvardef: {
      // A type is specialised at once and its context is finished with. Each branch that frees the
      // context also clears it, so a later free cannot hit it twice.
      tdef* special = context != nullptr ? build_specialization(context, def, false, shortstring()) : error_definition;
      free_object(context);
      context = nullptr;
      if (special != error_definition && special->type_sym != nullptr) {
        sym = special->type_sym;
        table = sym->owner;
      }
      break;
    }
    case procdef:
      // For a routine the context is kept, because it is passed on to whatever builds the call.
      // This is accepted only inside a body; elsewhere the expression is reported as illegal.
      if (block_type == bt_body && context != nullptr) {
        sym = static_cast<tprocdef*>(def)->routine_symbol;
        table = context->generic_symtable != nullptr ? context->generic_symtable : sym->owner;
      } else {
        emit_message(parser_e_illegal_expression);
        free_object(context);
        context = nullptr;
      }
      break;
    case errordef:
      free_object(context);
      context = nullptr;
      break;
    default:
      report_internal_error(2015092702);
  }

  tnode* node = nullptr;
  bool again = true;
  if (sym == error_symbol) {
    delete operand;
    free_object(context);
    // The arguments of a call of what was not found are read and dropped.
    if (current_token == _LKLAMMER) {
      consume_expected_token(_LKLAMMER);
      delete parse_call_parameters(false, false, _RKLAMMER);
      consume_expected_token(_RKLAMMER);
    }
    return errornode_class->create_error_node();
  }
  if (operand != nullptr) {
    // Outer.Name<T>: a member of the operand's structure.
    check_types_report_error(operand);
    // A structure recorded in the marker takes precedence over the operand's own type, and its
    // presence also marks the call as inherited below.
    tdef* structure = structure_context != nullptr ? structure_context : operand->resultdef;
    if (structure != nullptr && structure->def_kind == classrefdef)
      structure = static_cast<tclassrefdef*>(structure)->pointed_def;
    if (structure == nullptr || operand->nodetype == errorn || structure == error_definition) {
      delete operand;
      free_object(context);
      return errornode_class->create_error_node();
    }
    if (structure->def_kind != recorddef && structure->def_kind != objectdef) report_internal_error(2018092101);
    tcallnodeflags flags{};
    if (structure_context != nullptr) {
      // `inherited Name<T>`: a call of the parent's member, not a virtual one.
      if (current_procinfo != nullptr) current_procinfo->flags.include(pi_has_inherited);
      flags.include(cnf_inherited);
    }
    node = operand;
    read_member(static_cast<tabstractrecorddef*>(structure), address, sym, node, again, flags, context);
    // The context went along with the call, and nothing after this point may use it.
    context = nullptr;
  } else if (sym->sym_kind == procsym) {
    TSymtable* owner = sym->owner;
    if (owner != nullptr && (owner->table_kind == ObjectSymtable || owner->table_kind == recordsymtable)) {
      tabstractrecorddef* structure = nullptr;
      tnode* method_pointer = nullptr;
      // A method named without a qualifier belongs to the object the current code runs in. This
      // supplies that instance and its structure, after which the member is read as if it had been
      // qualified.
      if (!implicit_member_context(sym, owner, method_pointer, structure)) report_internal_error(2015092704);
      node = method_pointer;
      read_member(structure, address, sym, node, again, tcallnodeflags{}, context);
    } else {
      // `@Name<T>` alone asks for the routine's address. When `^`, `[` or `.` follows, the address
      // operator concerns what the suffix leads to, so the routine is not taken by address.
      const bool wants_address =
          address && current_token != _CARET && current_token != _LECKKLAMMER && current_token != _POINT;
      build_routine_call(static_cast<tprocsym*>(sym), table, nullptr, wants_address, again, node, tcallnodeflags{},
                         context);
    }
    context = nullptr;
  } else {
    auto* type_sym = static_cast<ttypesym*>(sym);
    node = handle_type_symbol_in_expression(type_sym->type_def, address, again, type_sym, false);
  }
  if (node == nullptr) return errornode_class->create_error_node();
  // `again` tells whether suffixes may follow. Only if some were read does the node take the
  // position of the `<`.
  if (again && parse_postfix_operators(node, again, address)) {
    if (node == nullptr) return errornode_class->create_error_node();
    node->pos = less_pos;
  }
  return node;
}

// Returns the default value if the expression is no integer constant. The message is withheld when
// the expression is an error node or an error was already reported, so one mistake is not reported
// twice.
Tconstexprint parse_integer_constant() {
  tnode* n = parse_typed_expression(texprflags{ef_accept_equal});
  Tconstexprint v{};
  if (n->nodetype == ordconstn && is_integer_type(static_cast<tordconstnode*>(n)->typedef_))
    v = static_cast<tordconstnode*>(n)->value;
  else if (!error_already_reported && n->nodetype != errorn)
    emit_message(parser_e_illegal_expression);
  delete n;
  return v;
}

shortstring parse_string_constant() {
  tnode* n = parse_typed_expression(texprflags{ef_accept_equal});
  shortstring s;
  if (n->nodetype == stringconstn && !static_cast<tstringconstnode*>(n)->is_wide()) {
    auto* c = static_cast<tstringconstnode*>(n);
    // The length comes from the node rather than from a terminator, so a zero character inside the
    // constant does not cut it short.
    s = shortstring(std::string_view(c->as_text(), static_cast<std::size_t>(c->len)));
  } else if (n->nodetype == ordconstn && is_char_type(static_cast<tordconstnode*>(n)->typedef_)) {
    // A character constant counts as a string of length one: an ordinal of 65 with a character
    // type gives `A`.
    s = shortstring(std::string(1, static_cast<char>(static_cast<tordconstnode*>(n)->value.uvalue)));
  } else if (n->nodetype != errorn) {
    emit_message(parser_e_illegal_expression);
  }
  delete n;
  return s;
}

// Reads one bound or operand of a declaration and sorts it into ordinal, type name or something
// else, leaving the caller to judge whether that kind fits. After an error node the result keeps
// its initial state.
tconstoperand parse_constant_operand() {
  tconstoperand result;
  if (current_token == _ID) {
    // A type name is a type here, not the start of a cast: the declaration
    // reads what follows it (a code page, a subrange's `..`).
    tsym* sym = nullptr;
    TSymtable* table = nullptr;
    lookup_symbol(token_upper_text, sym, table);
    if (sym != nullptr && sym->sym_kind == typesym && static_cast<ttypesym*>(sym)->type_def != nullptr &&
        static_cast<ttypesym*>(sym)->type_def != error_definition) {
      ttoken next = _ID;
      const tfileposinfo pos = current_token_position;
      // The call may move on to another symbol and sets `next` to the token to be consumed, which
      // is why the kind of the symbol is tested again.
      resolve_unit_qualifier_simple(sym, table, next, true, token_upper_text);
      if (sym != nullptr && sym->sym_kind == typesym) {
        emit_symbol_hints_at(sym, sym->options, sym->deprecation_message, pos);
        consume_expected_token(next);
        sym->count_use();
        result.kind = tconstoperandkind::type_name;
        result.def = static_cast<ttypesym*>(sym)->type_def;
        // A generic names itself without arguments in its declaration.
        if (sym->options.contains(sp_generic_dummy))
          if (tdef* own = structure_named_in_own_declaration(sym)) result.def = own;
        return result;
      }
    }
  }
  // Reading starts above the comparison level, so `n - 1..10` yields `n - 1` with `..` still
  // current, and an `=` after the operand is likewise left to the declaration.
  tnode* n = parse_sub_expression(opaddition, texprflags{ef_accept_equal}, nullptr);
  // Folding the operators of the bound leaves its constant.
  if (n->resultdef == nullptr) check_types_report_error(n);
  switch (n->nodetype) {
    case ordconstn:
      result.kind = tconstoperandkind::ordinal;
      result.def = static_cast<tordconstnode*>(n)->typedef_;
      result.value = static_cast<tordconstnode*>(n)->value;
      break;
    // A type can also arrive through the expression reader, and it gives the same result as a type
    // name found by the lookup above.
    case typen:
      result.kind = tconstoperandkind::type_name;
      result.def = static_cast<ttypenode*>(n)->typedef_;
      break;
    case errorn:
      break;
    default:
      result.kind = tconstoperandkind::other;
      break;
  }
  delete n;
  return result;
}

}  // namespace qxc
