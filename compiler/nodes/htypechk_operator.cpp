// Operator overloading: where an operator may get a user-defined meaning and
// the replacement of operator nodes by calls of operator routines.
#include "driver/globals.h"
#include "driver/messageout.h"
#include "nodes/htypechk.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ninl.h"
#include "nodes/nmat.h"
#include "nodes/node.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Equality is kept apart from the ordering comparisons because some pairs, such as two dynamic
// arrays or a class and nil, have a built-in = and <> but no built-in < or >.
bool is_equality(tnodetype op) { return op == equaln || op == unequaln; }

bool one_of(tnodetype op, std::initializer_list<tnodetype> ops) {
  for (tnodetype o : ops)
    if (o == op) return true;
  return false;
}

bool is_currency_ordinal(tdef* def) {
  return def != nullptr && def->def_kind == orddef && static_cast<torddef*>(def)->ord_kind == scurrency;
}

bool is_float(tdef* def) { return def != nullptr && def->def_kind == floatdef; }
bool is_pointer(tdef* def) { return def != nullptr && def->def_kind == pointerdef; }
bool is_set(tdef* def) { return def != nullptr && def->def_kind == setdef; }
bool is_enum(tdef* def) { return def != nullptr && def->def_kind == enumdef; }

// The answer of the rules of the left operand's type kind.
enum class toperatorrules : std::uint8_t { none, builtin, overloadable };

// Used where the type kind does have rules, so two answers are enough. `none` is kept for kinds
// without rules and makes the caller try the right operand's type.
toperatorrules verdict(bool builtin) { return builtin ? toperatorrules::builtin : toperatorrules::overloadable; }

// Whether the operator has a built-in meaning for these operands, judged by
// the kind of the left type; `none` when that kind has no rules.
toperatorrules operator_rules(tnodetype op, tdef* l, tnodetype lt, tdef* r, tnodetype rt) {
  // A missing type counts as a kind without rules, so the other operand may still decide.
  if (l == nullptr) return toperatorrules::none;
  const bool right_nil = rt == niln;
  switch (l->def_kind) {
    case arraydef: {
      // With the MMX or vector switch on, a matching array type keeps every operator for the
      // compiler, whatever the right operand is.
      if (current_settings.local_switches.contains(cs_mmx) && is_mmx_array_type(l)) return toperatorrules::builtin;
      if (current_settings.global_switches.contains(cs_support_vectors) && is_single_or_double_array_type(l))
        return toperatorrules::builtin;
      // A string-like array that matches none of these pairs is not overloadable at once; it falls
      // through to the dynamic array tests below.
      if (is_string_like_type(l)) {
        if ((is_string_like_type(r) || right_nil) && (op == addn || is_comparison(op))) return toperatorrules::builtin;
        if (is_integer_type(r) && (op == addn || op == subn)) return toperatorrules::builtin;
        if ((is_pointer_to_char_type(r) || is_pointer_to_widechar_type(r)) &&
            static_cast<tpointerdef*>(r)->pointed_def == static_cast<tarraydef*>(l)->element_def &&
            (op == addn || op == subn))
          return toperatorrules::builtin;
      }
      if (is_dynamic_array_type(l) && is_equality(op) && (is_dynamic_array_type(r) || right_nil))
        return toperatorrules::builtin;
      // Either side may be the dynamic array. With the mode off, the same + is left to operator
      // routines.
      if (current_settings.mode_switches.contains(m_array_operators) && op == addn &&
          (is_dynamic_array_type(l) || is_dynamic_array_type(r)))
        return toperatorrules::builtin;
      return toperatorrules::overloadable;
    }
    case recorddef:
    case formaldef:
    case variantdef:
      return toperatorrules::overloadable;
    case pointerdef:
      // Pointer + integer, pointer - integer, pointer - pointer and comparisons of pointers stay
      // built in. Pointer + pointer matches no line here and is therefore overloadable. The test
      // of lt is for the nil constant, which may also be compared for equality with routines,
      // procedure variables and class references.
      if (!is_string_like_type(l))
        return verdict((is_integer_type(r) && (op == addn || op == subn)) ||
                       (is_pointer(r) && (op == subn || is_comparison(op))) ||
                       (lt == niln && r != nullptr &&
                        (r->def_kind == procdef || r->def_kind == procvardef || r->def_kind == classrefdef) &&
                        is_equality(op)) ||
                       (is_implicit_reference_type(r) && is_equality(op)));
      return verdict((is_string_like_type(r) && (op == addn || op == subn || is_comparison(op))) ||
                     (is_pointer(r) && (op == subn || is_comparison(op))) ||
                     (is_integer_type(r) && (op == addn || op == subn)));
    case orddef:
    case floatdef: {
      // Currency held as an integer compares as numbers do, on either side.
      if ((is_ordinal_type(r) || is_float(r) || is_currency_ordinal(r)) && is_comparison(op))
        return toperatorrules::builtin;
      if (is_ordinal_type(l) && is_string_like_type(r) && is_comparison(op)) return toperatorrules::builtin;
      // This test and the comparisons above have to precede the Char, Boolean and float lines.
      // Each of those returns a final verdict and would call a Char `in` set overloadable.
      if (is_ordinal_type(l) && is_set(r) && op == inn) return toperatorrules::builtin;
      if (is_any_char_type(l)) return verdict(is_string_like_type(r) && (op == addn || is_comparison(op)));
      if (is_boolean_type(l)) return verdict(is_boolean_type(r) && one_of(op, {orn, xorn, andn}));
      // Floats end here. The list has no modn, so Double mod Integer is overloadable while Double
      // * Integer is built in.
      if (!is_integer_type(l) && !is_currency_ordinal(l))
        return verdict((is_float(r) || is_integer_type(r) || is_currency_type(r)) &&
                       one_of(op, {addn, muln, subn, slashn}));
      // symdifn is absent from the list, so a symmetric difference of two integers falls through
      // to the overloadable verdict.
      if ((is_integer_type(r) || is_currency_ordinal(r)) &&
          one_of(op, {addn, muln, subn, divn, modn, orn, xorn, shrn, shln, slashn, andn}))
        return toperatorrules::builtin;
      if (is_float(r) && one_of(op, {addn, muln, subn, slashn})) return toperatorrules::builtin;
      return verdict(is_integer_type(l) && is_pointer(r) && op == addn);
    }
    case stringdef:
      return verdict(is_string_like_type(r) && (op == addn || is_comparison(op)));
    case enumdef:
      // Two enums have built-in +, - and comparisons, and an enum with an integer has the longer
      // list. Enum * enum is in neither and so is overloadable.
      return verdict((is_set(r) && op == inn) || (is_enum(r) && (op == addn || op == subn || is_comparison(op))) ||
                     (is_integer_type(r) &&
                      (is_comparison(op) || one_of(op, {addn, muln, subn, divn, modn, orn, xorn, shrn, shln, andn}))));
    case objectdef:
      // Built-in meaning is limited to equality of reference-like objects. Any other operator on
      // them, and every operator on an object type that is no implicit reference, is open to
      // operator routines.
      return verdict(is_implicit_reference_type(l) && is_equality(op) &&
                     (is_implicit_reference_type(r) || is_pointer(r) || right_nil ||
                      (l == java_jlstring_type && is_string_like_type(r))));
    case setdef:
      // A single element may be added to a set with +. Set - element is not built in, so that one
      // can be overloaded.
      return verdict((is_set(r) && (one_of(op, {addn, muln, subn, symdifn}) || is_comparison(op))) ||
                     ((is_ordinal_type(r) || is_enum(r)) && op == addn));
    case procvardef:
      // The operator itself is not looked at: the type of the right operand alone decides.
      return verdict(r != nullptr && (r->def_kind == pointerdef || r->def_kind == procdef ||
                                      r->def_kind == procvardef));
    default:
      return toperatorrules::none;
  }
}

// The first matching row wins; nil means that the token names no operator of the table.
const Ttok2nodeRec* operator_row_of_token(ttoken token) {
  for (const Ttok2nodeRec& row : operator_table)
    if (row.token == token) return &row;
  return nullptr;
}

// The operator token searched for the node; NOTOKEN when none.
ttoken search_token_of_node(const tnode* node) {
  struct tmap {
    tnodetype nodetype;
    ttoken token;
  };
  // _PLUS and _MINUS stand here twice, for the binary and for the unary node. The number of
  // arguments in the chain tells their routines apart later.
  static constexpr tmap map[] = {
      {addn, _PLUS},       {muln, _STAR},     {subn, _MINUS},   {divn, _OP_DIV},   {symdifn, _SYMDIF},
      {modn, _OP_MOD},     {ltn, _LT},        {lten, _LTE},     {gtn, _GT},        {gten, _GTE},
      {equaln, _EQ},       {unequaln, _NE},   {inn, _OP_IN},    {orn, _OP_OR},     {xorn, _OP_XOR},
      {shrn, _OP_SHR},     {shln, _OP_SHL},   {slashn, _SLASH}, {andn, _OP_AND},   {starstarn, _STARSTAR},
      {unaryminusn, _MINUS}, {unaryplusn, _PLUS}, {notn, _OP_NOT}};
  // Inc and Dec share their node type with the other inline routines, so the inline number has to
  // pick the token.
  if (node->nodetype == inlinen) {
    const tinlinenumber number = static_cast<const tinlinenode*>(node)->inlinenumber;
    if (number == in_inc_x) return _OP_INC;
    if (number == in_dec_x) return _OP_DEC;
    return NOTOKEN;
  }
  for (const tmap& m : map)
    if (m.nodetype == node->nodetype) return m.token;
  return NOTOKEN;
}

// Swapping the operands turns a < b into b > a. A token without a direction, such as = or +, comes
// back unchanged.
ttoken mirrored_comparison(ttoken token) {
  switch (token) {
    case _GT:
      return _LT;
    case _LT:
      return _GT;
    case _GTE:
      return _LTE;
    case _LTE:
      return _GTE;
    default:
      return token;
  }
}

std::string_view text_of(ttoken token) { return token_text(token); }

// The call of the chosen operator routine with the chain as its arguments.
tnode* operator_call(tcallparanode* chain, tprocdef* best) {
  // The chain goes over to the call node here, so the callers do not delete it afterwards.
  record_symbol_use(best->routine_symbol);
  tcallnode* call = callnode_class->create_call(chain, best->routine_symbol, nullptr, nullptr, tcallnodeflags(),
                                                nullptr);
  // The node is created from the symbol, which may hold several overloads; storing the routine
  // fixes the one that the search chose.
  call->proc = best;
  return call;
}

tnode* new_nothing() { return nothingnode_class->create_nothing(); }

// An operator node that no operator routine replaces gives way to a nothing
// node, so that the type check can go on.
void report_no_operator(tnode*& slot, bool check_only) {
  // A mere check must leave the tree as it is and give no message.
  if (check_only) return;
  emit_message_guarded(parser_e_operator_not_overloaded);
  slot = new_nothing();
}

// The search of one binary operator token over the operands of the node.
struct tbinarysearch {
  tbinarynode* node;
  // Holds copies of both operands, owned by the search until a call node takes them over.
  tcallparanode* chain = nullptr;
  // Meaningful when run returned at least 1. It is also set when every candidate was rejected, so
  // test the count and not this pointer.
  tprocdef* best = nullptr;
  // The token of the last lookup. It differs from the node's own token after mirroring, or after
  // <> was looked up as =.
  ttoken searched = NOTOKEN;

  // Resetting the pointer allows a second call: run may free the chain after a message, and the
  // caller frees it again when the count is 0.
  void free_chain() {
    delete chain;
    chain = nullptr;
  }

  // Returns how many candidates tie as the best: 0 for none, more than 1 for an ambiguity. With a
  // count of at least 1 the chain survives, since the caller builds the call from it. With
  // `report` off a failure stays silent, so that another search can follow.
  std::int32_t run(ttoken token, bool report) {
    // The chain runs from the last argument to the first: for a + b its head is b, and a follows.
    // The rating walks the parameters backwards to match.
    tnode* slot = callparanode_class->create_para(copy_node_tree(node->left), nullptr);
    slot = callparanode_class->create_para(copy_node_tree(node->right), slot);
    chain = static_cast<tcallparanode*>(slot);
    chain->check_argument_chain();
    searched = token;
    tcallcandidates* candidates = tcallcandidates::create_for_operator(token, chain);
    std::int32_t count = 0;
    try {
      // The second lookup depends on whether there are candidates at all, not on whether they fit.
      // For the operators listed here the order of the operands matters, so a - b must not be
      // looked up as b - a.
      if (candidates->candidate_count == 0 && token != _MINUS && token != _SLASH && token != _STARSTAR &&
          token != _OP_DIV && token != _OP_MOD && token != _OP_SHL && token != _OP_SHR) {
        // The operands the other way round, under the mirrored comparison.
        free_and_nil(candidates);
        tnode* reversed = chain;
        // For a < b the chain b, a becomes a, b. The search then looks for > with b as the first
        // argument and a as the second.
        reverse_argument_chain(reversed);
        chain = static_cast<tcallparanode*>(reversed);
        searched = mirrored_comparison(token);
        candidates = tcallcandidates::create_for_operator(searched, chain);
      }
      if (candidates->candidate_count == 0) {
        if (report) {
          emit_message_guarded(parser_e_operator_not_overloaded);
          free_chain();
        }
      } else {
        // Rating has to come first, because the choice compares the counters that it fills.
        candidates->rate_candidates();
        count = candidates->choose_best(best, false);
        if (count == 0 && report) {
          emit_message3_guarded(parser_e_operator_not_overloaded_binary,
                                node->left->resultdef->type_name_with_owner().view(), text_of(searched),
                                node->right->resultdef->type_name_with_owner().view());
          free_chain();
        } else if (count > 1 && report) {
          emit_message_guarded(type_e_cant_determine_overloaded_function);
          candidates->list_candidates(false);
        }
      }
    } catch (...) {
      // The chain is left alone here; the caller's handler frees it.
      free_object(candidates);
      throw;
    }
    free_object(candidates);
    return count;
  }
};

}  // namespace

// A node type outside the table gives a placeholder text instead of an internal error.
shortstring operator_name_of_node_type(tnodetype nodetype) {
  for (const Ttok2nodeRec& row : operator_table)
    if (row.node_type == nodetype) return shortstring(token_text(row.token));
  return shortstring("<unknown>");
}

// The left type's rules come first and the right type's rules serve as a substitute. If neither
// kind has rules, the answer is false. Power is the exception: it is overloadable for any
// operands.
bool binary_operator_overloadable(tnodetype nodetype, tdef* left_def, tnodetype left_nodetype, tdef* right_def,
                                  tnodetype right_nodetype) {
  if (nodetype == starstarn) return true;
  toperatorrules rules = operator_rules(nodetype, left_def, left_nodetype, right_def, right_nodetype);
  // Swapping the operands is acceptable where their order does not change the verdict. With a
  // class reference on the left and a record on the right, + reaches the record's rules and is
  // overloadable, while - keeps `none` and is refused.
  if (rules == toperatorrules::none && !one_of(nodetype, {subn, divn, modn, shrn, shln, slashn}))
    rules = operator_rules(nodetype, right_def, right_nodetype, left_def, left_nodetype);
  return rules == toperatorrules::overloadable;
}

bool unary_operator_overloadable(tnodetype nodetype, tinlinenumber, tdef* operand_def) {
  const bool ordinal = is_ordinal_type(operand_def);
  switch (nodetype) {
    // The binary node types stand beside the unary ones because a declaration is judged by the
    // node type in its token's row, and + and - each serve both forms.
    case addn:
    case subn:
    case unaryminusn:
    case unaryplusn:
    case inlinen:
      return !(ordinal || is_enum(operand_def) || is_float(operand_def));
    // Just ordinals have a built-in `not`, so unlike a sign it may be overloaded for a float.
    case notn:
      return !ordinal;
    default:
      return false;
  }
}

bool operator_declaration_acceptable(tprocdef* routine, ttoken token) {
  // Trailing Boolean parameters named after a check receive that check's
  // state at the call; they are no operands.
  bool changed = false;
  // Walking from the end limits this to the trailing run: the first visible parameter that is no
  // Boolean or has another name stops it. With (a, b: T; OverflowCheck: Boolean) the last one
  // becomes hidden and two operands remain.
  for (std::int32_t i = routine->parameters->item_count() - 1; i >= 0; --i) {
    tparavarsym* para = routine->parameter_at(i);
    if (para->var_options.contains(vo_is_hidden_para)) continue;
    if (!is_boolean_type(para->var_def)) break;
    const shortstring name = para->lookup_name();
    if (name == shortstring("RANGECHECK"))
      para->var_options.include(vo_is_range_check);
    else if (name == shortstring("OVERFLOWCHECK"))
      para->var_options.include(vo_is_overflow_check);
    else
      break;
    para->var_options.include(vo_is_hidden_para);
    changed = true;
  }
  if (changed) routine->rebuild_parameter_list();
  tdef* operands[2] = {};
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < routine->parameters->item_count(); ++i) {
    tparavarsym* para = routine->parameter_at(i);
    if (para->var_options.contains(vo_is_hidden_para)) continue;
    // Two types are enough, but n counts on, so three visible parameters end in the refusal at the
    // bottom.
    if (n < 2) operands[n] = para->var_def;
    ++n;
  }
  tdef* result = routine->result_def;
  const Ttok2nodeRec* row = operator_row_of_token(token);
  if (n == 1) {
    if (token == _ASSIGNMENT || token == _OP_EXPLICIT) {
      tconverttype conversion = tc_none;
      tprocdef* operator_routine = nullptr;
      tcompare_defs_options options;
      // With this option the explicit conversions count as existing ones too, so an explicit
      // operator is measured against casts.
      if (token == _OP_EXPLICIT) options.include(cdo_explicit);
      // No operator may replace a conversion the language has already.
      const tequaltype r =
          rate_type_conversion_full(operands[0], result, nothingn, conversion, operator_routine, options);
      // Any rating between the two means that the language can convert already, for instance
      // te_convert_l1, and the operator is refused.
      return r == te_exact || r == te_incompatible;
    }
    if (token == _OP_ENUMERATOR) {
      if (result == nullptr || !(is_class_object_or_interface_type(result) || result->def_kind == recorddef))
        return false;
      // The cast relies on the test above, which lets through classes, interfaces and records.
      auto* enumerator = static_cast<tabstractrecorddef*>(result);
      if (enumerator->find_enumerator_move_next() == nullptr) {
        emit_message1(sym_e_cannot_find_movenext_method, result->type_name_with_owner().view());
        return false;
      }
      if (enumerator->find_enumerator_current() == nullptr) {
        emit_message1(sym_e_cannot_find_current_property, result->type_name_with_owner().view());
        return false;
      }
      return true;
    }
    // The row's argument range must include one operand; an operator that exists solely in binary
    // form stops here.
    if (row == nullptr || !row->overloadable || row->min_args > 1 || row->max_args < 1) return false;
    if (!unary_operator_overloadable(row->node_type, row->inline_number, operands[0])) return false;
    // Inc and Dec write their result back to the operand, so both must be the very same type.
    if ((token == _OP_INC || token == _OP_DEC) && operands[0] != result) return false;
    return true;
  }
  if (n == 2) {
    if (row == nullptr || !row->overloadable || row->min_args > 2 || row->max_args < 2) return false;
    // A declaration has no operand nodes. Passing nothingn keeps the rules for the nil constant
    // from applying.
    return binary_operator_overloadable(row->node_type, operands[0], nothingn, operands[1], nothingn);
  }
  return false;
}

// In normal mode true means that the node was dealt with: the slot then holds a call, or a nothing
// node after a message. In check-only mode true means that at least one routine fits, and the slot
// is unchanged.
bool try_unary_operator_overload(tnode*& slot, toverload_check_flags flags) {
  auto* node = static_cast<tunarynode*>(slot);
  tdef* operand = node->left != nullptr ? node->left->resultdef : nullptr;
  const tinlinenumber number =
      node->nodetype == inlinen ? static_cast<tinlinenode*>(node)->inlinenumber : in_none;
  if (!flags.contains(ocf_check_non_overloadable) && !unary_operator_overloadable(node->nodetype, number, operand))
    return false;
  const bool check_only = flags.contains(ocf_check_only);
  bool result = !check_only;
  const ttoken token = search_token_of_node(node);
  if (token == NOTOKEN) {
    report_no_operator(slot, check_only);
    return result;
  }
  tcallparanode* chain;
  // The operand of Inc or Dec may already be a parameter chain, as in Inc(x, n). It is copied
  // whole, as wrapping it again would make one argument of it.
  if (node->nodetype == inlinen && node->left != nullptr && node->left->nodetype == callparan) {
    chain = static_cast<tcallparanode*>(copy_node_tree(node->left));
  } else {
    chain = callparanode_class->create_para(copy_node_tree(node->left), nullptr);
  }
  tcallcandidates* candidates = nullptr;
  tprocdef* best = nullptr;
  std::int32_t count = 0;
  try {
    chain->check_argument_chain();
    candidates = tcallcandidates::create_for_operator(token, chain);
    if (candidates->candidate_count > 0) {
      candidates->rate_candidates();
      count = candidates->choose_best(best, false);
    }
    if (count > 1 && !check_only) {
      // An ambiguity is reported, yet the call is still built below with the routine that was
      // found first among the equals, so the type check can go on.
      emit_message_guarded(type_e_cant_determine_overloaded_function);
      candidates->list_candidates(false);
    }
  } catch (...) {
    free_object(candidates);
    delete chain;
    throw;
  }
  free_object(candidates);
  if (count >= 1) {
    if (!check_only) {
      slot = operator_call(chain, best);
    } else {
      delete chain;
      result = true;
    }
    return result;
  }
  // No call took the chain over, so it is freed here.
  delete chain;
  if (!check_only) {
    emit_message2_guarded(parser_e_operator_not_overloaded_unary,
                          operand != nullptr ? operand->type_name_with_owner().view() : std::string_view(),
                          text_of(token));
    slot = new_nothing();
  }
  return result;
}

// Returns the same as the unary form: true after the node was replaced, or, in check-only mode,
// true when a routine fits.
bool try_binary_operator_overload(tnode*& slot, toverload_check_flags flags) {
  auto* node = static_cast<tbinarynode*>(slot);
  tdef* l = node->left->resultdef;
  tdef* r = node->right->resultdef;
  if (!flags.contains(ocf_check_non_overloadable) &&
      !binary_operator_overloadable(node->nodetype, l, node->left->nodetype, r, node->right->nodetype))
    return false;
  const bool check_only = flags.contains(ocf_check_only);
  bool result = !check_only;
  const ttoken token = search_token_of_node(node);
  if (token == NOTOKEN) {
    report_no_operator(slot, check_only);
    return result;
  }
  tbinarysearch search{node};
  std::int32_t count;
  try {
    // A failed search for <> stays silent, because the search for = below may still succeed.
    count = search.run(token, !check_only && token != _NE);
    if (count == 0 && token == _NE && !check_only) {
      // a <> b as not (a = b) when only the equality is declared.
      search.free_chain();
      count = search.run(_EQ, true);
    }
  } catch (...) {
    search.free_chain();
    throw;
  }
  if (count == 0) {
    search.free_chain();
    if (!check_only) slot = new_nothing();
    return result;
  }
  if (check_only) {
    search.free_chain();
    return true;
  }
  tnode* call = operator_call(search.chain, search.best);
  // After a direct match of <> the searched token is still _NE and the call stands as it is. With
  // _EQ its result has to be negated.
  if (node->nodetype == unequaln && search.searched == _EQ) {
    if (notnode_class == nullptr) {
      // The call already owns the argument chain, so deleting it releases both before the error is
      // raised.
      delete call;
      report_internal_error(2026122728);
    }
    call = notnode_class->create_not(call);
  }
  slot = call;
  return result;
}

// Comparisons are allowed without condition, + and - depend on the switch, and anything else is
// refused.
bool enum_operation_allowed(tnodetype nodetype) {
  if (is_comparison(nodetype)) return true;
  return (nodetype == addn || nodetype == subn) && current_settings.local_switches.contains(cs_allow_enum_calc);
}

}  // namespace qxc
