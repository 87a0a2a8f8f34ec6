// Factors: literals, unary operators, parentheses, set constructors, `@`,
// `inherited`, `string` and `file` casts, and the string type reader.
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "codegen/procinfo.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nmat.h"
#include "nodes/nmem.h"
#include "nodes/node.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "parser/parsetokens.h"
#include "parser/pexpr.h"
#include "parser/pgentype.h"
#include "parser/psub.h"
#include "scanner/scanner.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// An integer literal as the scanner keeps it (decimal, or after "$", "%" or
// "&"), with an optional leading "-"; false when it does not fit.
bool pexpr_factor_literal_int64(const std::string& text, std::int64_t& value) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) i = 1;
  unsigned base = 10;
  if (i < text.size() && (text[i] == '$' || text[i] == '%' || text[i] == '&')) {
    // The prefix gives the base: `$FF` is 255, `%101` is 5 and `&17` is 15. The sign stands before
    // the prefix, as in `-$10`.
    base = text[i] == '$' ? 16 : text[i] == '%' ? 2 : 8;
    ++i;
  }
  // A lone sign or prefix has no digits and is refused.
  if (i >= text.size()) return false;
  std::uint64_t magnitude = 0;
  const auto [end, error] =
      std::from_chars(text.data() + i, text.data() + text.size(), magnitude, static_cast<int>(base));
  // The whole text must be used up, so `1.5` fails at the point. Reading into an unsigned type
  // also refuses a second minus sign, and a number beyond 64 bits comes back as a range error.
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (negative) {
    if (magnitude > static_cast<std::uint64_t>(INT64_MAX) + 1) return false;
    // The magnitude 9223372036854775808 has no positive signed form, so it is mapped straight to
    // INT64_MIN instead of being cast and negated.
    value = magnitude == static_cast<std::uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
    return true;
  }
  // A positive value above INT64_MAX is left to pexpr_factor_literal_uint64, which the integer
  // reader tries next.
  if (magnitude > static_cast<std::uint64_t>(INT64_MAX)) return false;
  value = static_cast<std::int64_t>(magnitude);
  return true;
}

bool pexpr_factor_literal_uint64(const std::string& text, std::uint64_t& value) {
  std::size_t i = 0;
  unsigned base = 10;
  // No sign is accepted. The integer reader comes here after the signed attempt failed, so the
  // texts that succeed are the positive ones above INT64_MAX, such as `$FFFFFFFFFFFFFFFF`.
  if (!text.empty() && (text[0] == '$' || text[0] == '%' || text[0] == '&')) {
    base = text[0] == '$' ? 16 : text[0] == '%' ? 2 : 8;
    i = 1;
  }
  if (i >= text.size()) return false;
  const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value, static_cast<int>(base));
  return error == std::errc() && end == text.data() + text.size();
}

// A floating-point text of the source (digits, optional fraction and
// exponent, optional leading sign); false when it is none.  The value is
// rounded once, to the best real type: a text read as an extended and then
// rounded to a double can come out one unit in the last place off.
bool pexpr_factor_text_to_real(const std::string& text, bestreal& value) {
  // The shape is checked by hand because strtod and strtold also accept leading blanks,
  // hexadecimal forms, infinities and NaN. At least one digit is needed on either side of the
  // point: `5.` and `.5` pass, `.` alone does not.
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  bool digits = skip_decimal_digits(text, i);
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (skip_decimal_digits(text, i)) digits = true;
  }
  if (!digits) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    // An exponent mark must be followed by digits, so `1E` and `1E+` are refused.
    if (!skip_decimal_digits(text, i)) return false;
  }
  if (i != text.size()) return false;
  char* end = nullptr;
  // Where the best real type is double, there is one rounding only and no correction is needed.
  if constexpr (std::is_same_v<bestreal, double>) {
    value = std::strtod(text.c_str(), &end);
  } else {
    value = std::strtold(text.c_str(), &end);
    // A literal held in extended precision is rounded to double again where
    // a double takes it.  When the nearest extended lies exactly halfway
    // between two doubles, that second rounding can pick the double farther
    // from the text; the extended one step towards the nearest double (still
    // within one unit of the text) rounds to it.
    const double nearest = std::strtod(text.c_str(), nullptr);
    // A text too large for a double gives infinity and is left as read. Otherwise the moved value
    // is accepted only if it really rounds to the nearest double, so the step can never make the
    // result worse.
    if (std::isfinite(nearest) && static_cast<double>(value) != nearest) {
      const bestreal moved = std::nextafter(value, static_cast<bestreal>(nearest));
      if (static_cast<double>(moved) == nearest) value = moved;
    }
  }
  // The conversion must have read exactly as far as the hand check did.
  return end == text.c_str() + text.size();
}

tnode* pexpr_factor_error() { return errornode_class->create_error_node(); }

// Restores the reader state that `@` and `inherited` change, on every way out.
class pexpr_factor_saved_state {
 public:
  // Takes the values at construction, so the object has to exist before any of the three is
  // changed. Since the destructor restores them, early returns and fatal errors need no cleanup of
  // their own.
  pexpr_factor_saved_state()
      : address_(in_address_operand), anonymous_(anonymous_inherited), handler_(inherited_message_handler) {}
  ~pexpr_factor_saved_state() {
    in_address_operand = address_;
    anonymous_inherited = anonymous_;
    inherited_message_handler = handler_;
  }
  pexpr_factor_saved_state(const pexpr_factor_saved_state&) = delete;
  pexpr_factor_saved_state& operator=(const pexpr_factor_saved_state&) = delete;

 private:
  bool address_;
  bool anonymous_;
  tprocdef* handler_;
};

// The integer literal under the cursor (its text may carry a leading "-").
tnode* pexpr_factor_integer_literal() {
  // Text and position are copied before the token is consumed, because consuming it moves the
  // scanner on to the next one.
  const std::string text = token_upper_text.str();
  const tfileposinfo pos = current_token_position;
  consume_expected_token(_INTCONST);
  std::int64_t signed_value = 0;
  // The three readings are tried from narrow to wide. 9223372036854775807 is read as signed,
  // 9223372036854775808 as unsigned, and 18446744073709551616 fits neither and becomes a real
  // constant.
  if (pexpr_factor_literal_int64(text, signed_value)) {
    const Tconstexprint v = constexprint_from_int64(signed_value);
    return ordconstnode_class->create_ordinal_constant(v, smallest_integer_type_for_value(v), false);
  }
  std::uint64_t unsigned_value = 0;
  if (pexpr_factor_literal_uint64(text, unsigned_value)) {
    const Tconstexprint v = constexprint_from_qword(unsigned_value);
    return ordconstnode_class->create_ordinal_constant(v, smallest_integer_type_for_value(v), false);
  }
  bestreal real_value = 0;
  // The real reader knows no base prefix, so an oversized `$`, `%` or `&` literal does not turn
  // into a real but ends in the error below.
  if (best_real_type != nullptr && pexpr_factor_text_to_real(text, real_value))
    return realconstnode_class->create_real_constant(best_real_type, real_value);
  emit_message_at(pos, parser_e_invalid_integer_expression);
  // After the message the constant 1 stands in, so the expression around it can still be built.
  return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(1), ptr_sint_type, false);
}

// Whether the next token starts a qualifier the factor hands on.
bool pexpr_factor_qualifier_follows(bool caret, bool bracket, bool point) {
  // Each caller enables only the tokens that can qualify its kind of factor: a number accepts just
  // `.`, a string all three. Nothing is consumed.
  return (caret && current_token == _CARET) || (bracket && current_token == _LECKKLAMMER) ||
         (point && current_token == _POINT);
}

// Applies the qualifiers to the node in the slot.
void pexpr_factor_postfix(tnode*& n, bool address) {
  bool again = true;
  parse_postfix_operators(n, again, address);
}

// `-` before an operand.
tnode* pexpr_factor_minus() {
  consume_expected_token(_MINUS);
  // In the ISO-like mode the sign applies to more than the literal, so that mode takes the general
  // path at the end.
  if ((current_token == _INTCONST || current_token == _REALNUMBER) &&
      !current_settings.mode_switches.contains(m_isolike_unary_minus)) {
    // The literal is read negative, so that the lowest signed value (and
    // the lowest Currency value) fits.
    token_upper_text = shortstring("-" + token_upper_text.str());
    tnode* n = parse_sub_expression(oppower, texprflags{}, nullptr);
    // For anything but a power the sign is already inside the literal and the work is done.
    if (n->nodetype != starstarn) return n;
    // The literal was the base of `**`: -a**b is -(a**b).
    tnode* base = static_cast<tbinarynode*>(n)->left;
    if (base->nodetype == ordconstn) {
      auto* c = static_cast<tordconstnode*>(base);
      // Takes the sign back out of the base, since the whole power is negated below. `-2**2` was
      // read as (-2)**2; the base becomes 2 again and the result is -(2**2), which is -4 and not
      // 4.
      c->value = constexprint_negate(c->value);
    } else if (base->nodetype == realconstn) {
      auto* c = static_cast<trealconstnode*>(base);
      // A real constant holds its value twice, as a real and as a scaled Currency value. Both must
      // change sign together or they would disagree.
      c->value_real = -c->value_real;
      c->value_currency = -c->value_currency;
    } else {
      report_internal_error(20021029);
    }
    return unaryminusnode_class->create_negate(n);
  }
  // The level sets how much the sign covers. At opmultiply `-a*b` is -(a*b); at oppower it is
  // (-a)*b, with only `**` binding tighter than the sign.
  const toperator_precedence level =
      current_settings.mode_switches.contains(m_isolike_unary_minus) ? opmultiply : oppower;
  return unaryminusnode_class->create_negate(parse_sub_expression(level, texprflags{}, nullptr));
}

// `@` and its operand.
tnode* pexpr_factor_address_operator() {
  const tfileposinfo pos = current_token_position;
  consume_expected_token(_KLAMMERAFFE);
  tnode* operand;
  {
    // The scope ends before the address node is made, so in_address_operand is set only while the
    // operand and its own qualifiers are read.
    pexpr_factor_saved_state saved;
    in_address_operand = true;
    if (current_token == _LKLAMMER) {
      consume_expected_token(_LKLAMMER);
      // The first factor inside the parentheses is still read as an address operand. If more
      // follows, it becomes the left operand of the full expression.
      operand = parse_factor(true, texprflags{});
      if (current_token != _RKLAMMER) operand = parse_sub_expression(opcompare, texprflags{ef_accept_equal}, operand);
      consume_expected_token_freeing(_RKLAMMER, operand);
    } else {
      operand = parse_factor(true, texprflags{});
    }
    const bool routine_load = operand->nodetype == loadn && static_cast<tloadnode*>(operand)->symbol != nullptr &&
                              static_cast<tloadnode*>(operand)->symbol->sym_kind == procsym;
    // Qualifiers normally belong to the operand, so `@a.b` is the address of b. The exception is
    // `^` after a routine name in the Turbo Pascal procedure variable mode: it is left unread here
    // and applied to the finished address below.
    if (pexpr_factor_qualifier_follows(true, true, true) &&
        !(current_token == _CARET && current_settings.mode_switches.contains(m_tp_procvar) && routine_load))
      pexpr_factor_postfix(operand, true);
  }
  taddrnode* address = addrnode_class->create_address_of(operand);
  address->pos = pos;
  if (current_settings.local_switches.contains(cs_typed_addresses)) address->addrnodeflags.include(anf_typedaddr);
  // Hands the expected routine type to the address node when the operand is a load, so that the
  // type is still known after the global has changed.
  if (expected_procvar_type != nullptr && operand->nodetype == loadn) address->procvar_type = expected_procvar_type;
  tnode* result = address;
  // What is left now qualifies the address itself, so `@Routine^` dereferences the address of
  // Routine.
  if (pexpr_factor_qualifier_follows(true, true, true)) pexpr_factor_postfix(result, false);
  return result;
}

// `string` or `file` as a cast or a type.
tnode* pexpr_factor_cast_to(tdef* def, bool address) {
  // The callers have already seen the parenthesis. Qualifiers are read at once, so in
  // `string(x)[1]` the index applies to the converted value.
  consume_expected_token(_LKLAMMER);
  tnode* value = parse_typed_expression(texprflags{ef_accept_equal});
  consume_expected_token_freeing(_RKLAMMER, value);
  tnode* n = typeconvnode_class->create_explicit_conversion(value, def);
  pexpr_factor_postfix(n, address);
  return n;
}

tnode* pexpr_factor_return() {
  consume_expected_token(_RETURN);
  tnode* value = nullptr;
  // `return` has no value when the statement ends right after it, which includes the `else` of `if
  // c then return else ...`.
  if (current_token != _SEMICOLON && current_token != _END && current_token != _ELSE)
    value = parse_typed_expression(texprflags{ef_accept_equal});
  tprocdef* routine = current_procinfo != nullptr ? current_procinfo->procdef : nullptr;
  // A value is refused outside a routine, in constructors and destructors, and where there is no
  // result type. After the message it is dropped and a plain exit is built.
  if (value != nullptr && (routine == nullptr || routine->routine_kind == potype_constructor ||
                           routine->routine_kind == potype_destructor || routine->result_def == nullptr ||
                           is_void_type(routine->result_def))) {
    emit_message(parser_e_procedures_cannot_return_value);
    delete value;
    value = nullptr;
  }
  return exitnode_class->create_exit(value);
}

tnode* pexpr_factor_inherited(bool address, bool& postfix) {
  // Set first, so that each early return tells the caller to read no qualifiers.
  postfix = false;
  consume_expected_token(_INHERITED);
  auto* structure = current_structure_def;
  tprocdef* routine = current_procinfo != nullptr ? current_procinfo->procdef : nullptr;
  // Needs both a running routine and an object type around it. A record gets its own message,
  // since it has methods but no ancestor.
  if (routine == nullptr || structure == nullptr || structure->def_kind != objectdef) {
    if (structure != nullptr && structure->def_kind == recorddef)
      emit_message(parser_e_use_inherited_not_allowed);
    else
      emit_message(parser_e_methods_can_only_other);
    return pexpr_factor_error();
  }
  auto* object = static_cast<tobjectdef*>(structure);
  if (object->helper_kind == ht_record && current_settings.mode_switches.contains(m_delphi)) {
    emit_message(parser_e_use_inherited_not_allowed);
    return pexpr_factor_error();
  }
  tobjectdef* parent = object->parent;
  const bool anonymous = current_token != _ID;
  shortstring name;
  shortstring written;
  tsym* sym = nullptr;
  TSymtable* table = nullptr;
  // Must come before the assignments to anonymous_inherited below, and lives until the function
  // returns. build_routine_call, reached through read_member, reads the changed values in between.
  pexpr_factor_saved_state saved;
  bool message_handler = false;
  bool specialize = false;
  if (!anonymous && !current_settings.mode_switches.contains(m_delphi) && current_id_token == _SPECIALIZE &&
      (block_type == bt_type || block_type == bt_const_type || block_type == bt_var_type || block_type == bt_body)) {
    consume_expected_token(_ID);
    specialize = true;
    if (current_token != _ID) {
      emit_message(parser_e_method_identifier_expected);
      return pexpr_factor_error();
    }
  }
  if (!anonymous) {
    // Both spellings are saved before the token goes: the upper-case one for the lookup, the one
    // written in the source for messages.
    name = token_upper_text;
    written = token_original_text;
    consume_expected_token(_ID);
    // Makes build_routine_call read the written argument list instead of passing on the current
    // routine's parameters.
    anonymous_inherited = false;
  } else {
    // A bare `inherited` looks for the routine's own name in the ancestors.
    name = routine->routine_symbol != nullptr ? routine->routine_symbol->lookup_name() : shortstring();
    anonymous_inherited = true;
    inherited_message_handler = nullptr;
    // Message handlers are paired by message number, or below by message string, and not by name,
    // so the ancestor's handler may be called something else. The handler found is also stored
    // globally, where pexpr_call_inherited_arguments reads its parameter types.
    if (routine->routine_options.contains(po_msgint) && parent != nullptr) {
      message_handler = true;
      tprocdef* handler = nullptr;
      tprocsym* handler_sym = nullptr;
      if (lookup_message_handler_by_number(parent, routine->message_number, handler, handler_sym, table)) {
        inherited_message_handler = handler;
        sym = handler_sym;
      }
    } else if (routine->routine_options.contains(po_msgstr) && parent != nullptr && !routine->message_string.is_nil()) {
      message_handler = true;
      tprocdef* handler = nullptr;
      tprocsym* handler_sym = nullptr;
      if (lookup_message_handler_by_name(parent, shortstring(routine->message_string.view()), handler, handler_sym,
                                         table)) {
        inherited_message_handler = handler;
        sym = handler_sym;
      }
    }
  }
  // No search by name for a message handler, even when the ancestors handle no such message; that
  // case goes to the default handler further down. With neither helper nor parent the symbol stays
  // null.
  if (sym == nullptr && !message_handler && name.length() > 0) {
    if (object->helper_kind != ht_none)
      lookup_helper_member(object, object, name, tsymbol_search_flags{ssf_has_inherited}, sym, table);
    else if (parent != nullptr)
      lookup_class_member_visible_from(parent, object, name, tsymbol_search_flags{}, sym, table);
  }
  tspecializationcontext* context = nullptr;
  // A failed specialisation is treated like a name that was not found.
  if (specialize && sym != nullptr && !specialise_symbol_in_expression(sym, table, context, written)) sym = nullptr;
  tnode* result = nullptr;
  if (sym == nullptr) {
    if (!anonymous) {
      emit_message1(sym_e_identifier_idents_no_member, written.str());
      result = pexpr_factor_error();
    } else if (!message_handler || parent == nullptr) {
      // A bare `inherited` with no ancestor method to call is allowed and does nothing.
      result = nothingnode_class->create_nothing();
    } else {
      // The parent's own members are tried first, then those of its ancestors. A class with
      // message handlers must have this method somewhere above it, so a miss is an internal error.
      tsym* fallback = lookup_structure_member(parent, shortstring("DEFAULTHANDLER"));
      if (fallback == nullptr) fallback = lookup_member_in_ancestors(parent, shortstring("DEFAULTHANDLER"));
      if (fallback == nullptr || fallback->sym_kind != procsym) report_internal_error(200303171);
      tnode* method_pointer = nullptr;
      bool again = false;
      // The slot goes in null and comes back holding the call, with self filled in by
      // implicit_self_node where it applies. anonymous_inherited is still set, so the current
      // parameters are passed on.
      build_routine_call(static_cast<tprocsym*>(fallback), fallback->owner, nullptr, false, again, method_pointer,
                         tcallnodeflags{}, nullptr);
      result = method_pointer;
    }
    return result;
  }
  // `inherited Name<T>` of the Delphi mode: the specialisation is left to
  // the operator level, which reads the member from the parent.
  if (!anonymous && current_settings.mode_switches.contains(m_delphi) && sym->options.contains(sp_generic_dummy) &&
      (current_token == _LT || current_token == _LSHARPBRACKET) && object->helper_kind == ht_none) {
    tdef* type = parent;
    // In a class or static method there is no instance, so the method pointer has the class
    // reference type of the parent instead of the parent type.
    if (routine->routine_options.contains(po_classmethod) || routine->routine_options.contains(po_staticmethod))
      type = cclassrefdef->construct(type);
    ttypenode* method_pointer = typenode_class->create_type_node(type);
    method_pointer->helperallowed = true;
    tspecializenode* later = specializenode_class->create_specialize(method_pointer, address ? 1 : 0, sym);
    later->structure_context = parent;
    return later;
  }
  switch (sym->sym_kind) {
    case procsym: {
      tdef* type = parent;
      if (routine->routine_options.contains(po_classmethod) || routine->routine_options.contains(po_staticmethod))
        type = cclassrefdef->construct(type);
      ttypenode* method_pointer = typenode_class->create_type_node(type);
      method_pointer->helperallowed = true;
      tnode* n = method_pointer;
      if (!specialize) emit_symbol_hints(sym, sym->options, sym->deprecation_message);
      current_procinfo->flags.include(pi_has_inherited);
      tcallnodeflags flags{cnf_inherited};
      if (anonymous) flags.include(cnf_anon_inherited);
      bool again = true;
      read_member(parent, address, sym, n, again, flags, context);
      // read_member has either passed the context to the call or released it, so the common
      // cleanup at the end must not see it again.
      context = nullptr;
      result = n;
      postfix = again;
      break;
    }
    case propertysym: {
      // Starts without a qualifier: when the property is read through a routine,
      // handle_property_access lets implicit_self_node supply self.
      tnode* n = nullptr;
      bool again = true;
      current_procinfo->flags.include(pi_has_inherited);
      read_member(parent, address, sym, n, again, tcallnodeflags{cnf_inherited}, nullptr);
      result = n;
      postfix = again;
      break;
    }
    default:
      emit_message(parser_e_method_identifier_expected);
      result = pexpr_factor_error();
      break;
  }
  // Reached with a live context only if the symbol was of a kind that took none, such as the error
  // case.
  free_object(context);
  return result;
}

// The operand of an identifier: `self`, or what the identifier reader builds.
// `postfix_suppressed` tells that the qualifiers after the identifier are
// left to the caller (a generic before `<`, `@Routine^`).
tnode* pexpr_factor_identifier(bool address, texprflags flags, bool& postfix_suppressed, tfileposinfo& pos) {
  pos = current_token_position;
  tnode* n = nullptr;
  bool again = true;
  // `self` is a keyword only where a method gives it a meaning; elsewhere the same word goes
  // through the ordinary identifier reader.
  if (current_id_token == _SELF && is_self_identifier()) {
    n = make_self_load();
    consume_expected_token(_ID);
  } else {
    parse_identifier_factor(address, flags, n, again);
  }
  if (n == nullptr) return nullptr;
  // The identifier reader has ruled out qualifiers, but postfix_suppressed stays false, so
  // parse_factor still checks the node's type.
  if (!again) return n;
  // Set ahead of the early returns below, which all leave the following token to the caller, and
  // taken back once none of them applied.
  postfix_suppressed = true;
  if (n->nodetype == specializen || flags.contains(ef_had_specialize)) return n;
  if (current_settings.mode_switches.contains(m_delphi) && block_type == bt_body &&
      (current_token == _LT || current_token == _LSHARPBRACKET)) {
    // A generic name: the `<` is left to the operator level.
    tsym* sym = nullptr;
    // The symbol sits in a different place for each node kind: on a type node, on the type under a
    // class reference, or on a load. Other nodes cannot be a generic name.
    if (n->nodetype == typen)
      sym = static_cast<ttypenode*>(n)->typesym;
    else if (n->nodetype == loadvmtaddrn && static_cast<tunarynode*>(n)->left->nodetype == typen)
      sym = static_cast<ttypenode*>(static_cast<tunarynode*>(n)->left)->typesym;
    else if (n->nodetype == loadn)
      sym = static_cast<tloadnode*>(n)->symbol;
    if (sym != nullptr && sym->options.contains(sp_generic_dummy)) return n;
  }
  // The counterpart of the test in pexpr_factor_address_operator: the `^` must still be unread
  // when control gets back there.
  if (current_token == _CARET && address && current_settings.mode_switches.contains(m_tp_procvar) &&
      n->nodetype == loadn && static_cast<tloadnode*>(n)->symbol->sym_kind == procsym)
    return n;
  postfix_suppressed = false;
  // Taken before the qualifiers are read. If any were applied, the node's position becomes that of
  // the first qualifier, otherwise it stays at the identifier.
  const tfileposinfo after = current_token_position;
  if (parse_postfix_operators(n, again, address)) pos = after;
  return n;
}

// A literal and the qualifiers after it: a number, a string or character,
// nil.  The node is kept in `n` as soon as it is made, so that the caller
// frees it when a fatal error unwinds.
void pexpr_factor_literal(tnode*& n, bool address) {
  switch (current_token) {
    case _REALNUMBER:
      // Here, as in the other cases, the value is taken from the scanner's token text before the
      // token is consumed.
      n = create_real_constant_node(token_upper_text);
      consume_expected_token(_REALNUMBER);
      if (pexpr_factor_qualifier_follows(false, false, true)) pexpr_factor_postfix(n, address);
      break;
    case _INTCONST:
      n = pexpr_factor_integer_literal();
      if (pexpr_factor_qualifier_follows(false, false, true)) pexpr_factor_postfix(n, address);
      break;
    case _CSTRING: {
      const auto len = static_cast<std::int32_t>(string_token_text.size());
      // One byte more than the text, for the terminating zero. The length is passed separately, so
      // zero bytes inside the string do not cut it short.
      char* buffer = new char[static_cast<std::size_t>(len) + 1];
      std::memcpy(buffer, string_token_text.data(), static_cast<std::size_t>(len));
      buffer[len] = '\0';
      consume_expected_token(_CSTRING);
      n = stringconstnode_class->create_from_buffer(buffer, len, nullptr);
      if (pexpr_factor_qualifier_follows(true, true, true)) pexpr_factor_postfix(n, address);
      break;
    }
    case _CCHAR: {
      const std::string text = token_upper_text.str();
      // The cast to unsigned keeps characters above 127 in the range 128 to 255; a plain char
      // could turn them negative. An empty text gives character 0.
      const auto c = static_cast<unsigned char>(text.empty() ? 0 : text[0]);
      consume_expected_token(_CCHAR);
      n = ordconstnode_class->create_ordinal_constant(constexprint_from_int64(c), char_type, false);
      if (pexpr_factor_qualifier_follows(false, false, true)) pexpr_factor_postfix(n, address);
      break;
    }
    case _CWSTRING: {
      // A wide literal of exactly one unit is a character constant, and any other length,
      // including none, is a string constant.
      if (widestring_unit_count(wide_token_text) == 1)
        n = ordconstnode_class->create_ordinal_constant(
            constexprint_from_int64(widestring_unit_at(wide_token_text, 0)), widechar_type, false);
      else
        n = stringconstnode_class->create_from_widestring(wide_token_text);
      consume_expected_token(_CWSTRING);
      if (pexpr_factor_qualifier_follows(true, true, true)) pexpr_factor_postfix(n, address);
      break;
    }
    case _CWCHAR: {
      const std::int64_t unit =
          widestring_unit_count(wide_token_text) > 0 ? widestring_unit_at(wide_token_text, 0) : 0;
      consume_expected_token(_CWCHAR);
      n = ordconstnode_class->create_ordinal_constant(constexprint_from_int64(unit), widechar_type, false);
      if (pexpr_factor_qualifier_follows(false, false, true)) pexpr_factor_postfix(n, address);
      break;
    }
    case _NIL:
      consume_expected_token(_NIL);
      n = nilnode_class->create_nil();
      // `nil` may be followed by `^` or `.`, but a bracket after it is not taken as an index.
      if (pexpr_factor_qualifier_follows(true, false, true)) pexpr_factor_postfix(n, address);
      break;
    default:
      break;
  }
}

}  // namespace

// Reads one operand and always returns a node: a missing one becomes an error node. The token
// decides the branch, and each branch consumes its own tokens. Afterwards the result is
// type-checked, unless the identifier branch asked for a delay, and given its source position.
tnode* parse_factor(bool address, texprflags flags) {
  const tfileposinfo pos = current_token_position;
  tfileposinfo node_pos = pos;
  tnode* n = nullptr;
  bool skip_type_check = false;
  try {
    switch (current_token) {
      case _ID:
        n = pexpr_factor_identifier(address, flags, skip_type_check, node_pos);
        break;
      case _PLUS: {
        tparsernestingguard guard;
        consume_expected_token(_PLUS);
        n = unaryplusnode_class->create_unary_plus(parse_factor(false, texprflags{}));
        break;
      }
      case _MINUS: {
        tparsernestingguard guard;
        n = pexpr_factor_minus();
        break;
      }
      case _OP_NOT: {
        tparsernestingguard guard;
        consume_expected_token(_OP_NOT);
        // The operand is a single factor, so `not a and b` means (not a) and b. The unary plus
        // works the same way.
        n = notnode_class->create_not(parse_factor(false, texprflags{}));
        break;
      }
      case _LECKKLAMMER: {
        tparsernestingguard guard;
        consume_expected_token(_LECKKLAMMER);
        n = parse_set_constructor();
        consume_expected_token(_RECKKLAMMER);
        break;
      }
      case _LKLAMMER: {
        tparsernestingguard guard;
        consume_expected_token(_LKLAMMER);
        n = parse_typed_expression(texprflags{ef_accept_equal});
        // The node is already in `n`, so if the missing parenthesis is a fatal error, the handler
        // below frees it.
        consume_expected_token(_RKLAMMER);
        if (pexpr_factor_qualifier_follows(true, true, true)) pexpr_factor_postfix(n, address);
        break;
      }
      case _KLAMMERAFFE:
        n = pexpr_factor_address_operator();
        break;
      case _REALNUMBER:
      case _INTCONST:
      case _CSTRING:
      case _CCHAR:
      case _CWSTRING:
      case _CWCHAR:
      case _NIL:
        pexpr_factor_literal(n, address);
        break;
      case _FILE:
        consume_expected_token(_FILE);
        if (current_token == _LKLAMMER)
          n = pexpr_factor_cast_to(file_type, address);
        else
          n = typenode_class->create_type_node(file_type);
        break;
      case _RETURN:
        n = pexpr_factor_return();
        break;
      case _STRING: {
        tdef* def = nullptr;
        // Consumes the `string` token itself, along with a length in brackets, so the parenthesis
        // test that follows already sees the token after the type.
        parse_string_type_declaration(def, true);
        if (current_token == _LKLAMMER) {
          n = pexpr_factor_cast_to(def, address);
        } else {
          n = typenode_class->create_type_node(def);
          if (pexpr_factor_qualifier_follows(false, false, true)) pexpr_factor_postfix(n, address);
        }
        break;
      }
      case _INHERITED: {
        bool postfix = false;
        n = pexpr_factor_inherited(address, postfix);
        // A delayed specialisation must keep its following `<` for the operator level, so no
        // qualifiers are read on it.
        if (postfix && n->nodetype != specializen) {
          bool again = true;
          parse_postfix_operators(n, again, address);
        }
        break;
      }
      case _OBJCPROTOCOL: {
        consume_expected_token(_OBJCPROTOCOL);
        consume_expected_token(_LKLAMMER);
        tnode* operand = parse_factor(false, texprflags{});
        consume_expected_token_freeing(_RKLAMMER, operand);
        n = inlinenode_class->create_intrinsic(in_objc_protocol_x, false, operand);
        break;
      }
      default:
        emit_message(parser_e_illegal_expression);
        n = pexpr_factor_error();
        // The token is dropped so that the reader moves on; the end of the
        // file stays for the enclosing reader to report.
        if (current_token != _EOF) consume_expected_token(current_token);
        break;
    }
  } catch (...) {
    // A fatal error: the operand read so far goes with the unwinding.
    delete n;
    throw;
  }
  if (n == nullptr) n = pexpr_factor_error();
  // A generic name that still waits for its type arguments cannot be checked yet, which is why the
  // identifier reader can hold this back.
  if (n->resultdef == nullptr && !skip_type_check) check_types_report_error(n);
  if (n->nodetype != errorn) n->pos = node_pos;
  return n;
}

tnode* parse_set_constructor() {
  // A list bound to a dynamic array is an array value; so are the lists
  // among its elements that are bound to dynamic arrays in turn.
  tdef* const array_type = expected_array_value_type;
  // Cleared before any element is read, so that a bracket list deeper inside, for instance in a
  // call's arguments, does not take this list's type for its own.
  expected_array_value_type = nullptr;
  tdef* const element_type = array_type != nullptr ? static_cast<tarraydef*>(array_type)->element_def : nullptr;
  tarrayconstructornode* first = nullptr;
  if (current_token == _RECKKLAMMER) {
    // Even `[]` yields one node, with no element in it, so `first` is never null at the end.
    first = arrayconstructornode_class->create_array_constructor(nullptr, nullptr);
  } else {
    tarrayconstructornode* last = nullptr;
    texpressionchain links;
    try {
      do {
        links.add_link();
        // Passes the expectation one level down, and only to an element that starts with a
        // bracket. For an array of integer arrays, `[[1, 2], [3]]` is bound to the outer type and
        // each inner list to the element type.
        if (current_token == _LECKKLAMMER && element_type != nullptr && is_dynamic_array_type(element_type))
          expected_array_value_type = element_type;
        tnode* element = parse_typed_expression(texprflags{ef_accept_equal});
        // Dropped before the upper bound of a range or the next element is read.
        expected_array_value_type = nullptr;
        if (current_token == _POINTPOINT) {
          consume_expected_token(_POINTPOINT);
          tnode* high = parse_typed_expression(texprflags{ef_accept_equal});
          element = arrayconstructorrangenode_class->create_range_element(element, high);
        }
        // Elements are linked through `right` in source order, unlike call arguments, which are
        // chained last to first.
        tarrayconstructornode* node = arrayconstructornode_class->create_array_constructor(element, nullptr);
        if (last == nullptr)
          first = node;
        else
          last->right = node;
        last = node;
      } while (consume_token_if(_COMMA));
    } catch (...) {
      // The later nodes hang on the first one, so freeing it releases the list read so far.
      delete first;
      throw;
    }
  }
  // A call argument may stand for an array value (an open array, an array
  // of const): the constructor keeps its array type until the argument is
  // bound, which makes it a set for a set or formal parameter.
  if (in_parameter_list || array_type != nullptr) first->allow_array_constructor = true;
  return first;
}

void parse_string_type_declaration(tdef*& def, bool length_allowed) {
  // The short string is the starting answer. It also stays in place for `string` without a length
  // when reference-counted strings are off, and after an invalid length.
  def = shortstring_type;
  consume_expected_token(_STRING);
  if (current_token != _LECKKLAMMER) {
    if (current_settings.local_switches.contains(cs_refcountedstrings))
      def = current_settings.mode_switches.contains(m_default_unicodestring) ? static_cast<tdef*>(unicodestring_type)
                                                                             : default_ansistring_type;
    return;
  }
  // Only reports; the length is parsed all the same, so the reader ends up after the closing
  // bracket.
  if (!length_allowed) emit_message(parser_e_parameters_result_types_cannot);
  consume_expected_token(_LECKKLAMMER);
  tnode* length = parse_typed_expression(texprflags{ef_accept_equal});
  if (length->nodetype != ordconstn || !is_integer_type(static_cast<tordconstnode*>(length)->typedef_)) {
    // An error node has already been reported, so a second message is avoided.
    if (length->nodetype != errorn) emit_message(parser_e_illegal_expression);
  } else {
    const Tconstexprint value = static_cast<tordconstnode*>(length)->value;
    std::int64_t n = 255;
    // The sign flag tells which of the two value fields is valid, and an overflowed constant is
    // out of range whatever they hold.
    const bool in_range = !value.overflow && (value.is_signed ? value.svalue >= 1 && value.svalue <= 255
                                                              : value.uvalue >= 1 && value.uvalue <= 255);
    if (!in_range)
      emit_message(parser_e_string_length_must_value);
    else
      n = value.is_signed ? value.svalue : static_cast<std::int64_t>(value.uvalue);
    // Length 255 is the shared short string type itself, so `string[255]` and an out-of-range
    // length keep it, while `string[80]` gets a definition of its own. The range check above makes
    // the cast to eight bits lossless.
    if (n != 255) def = tstringdef::construct_short(static_cast<std::uint8_t>(n), true);
  }
  delete length;
  consume_expected_token(_RECKKLAMMER);
}

bool skip_decimal_digits(std::string_view text, std::size_t& i) {
  // Moves `i` past the digits and tells whether there were any. On `12.5` from 0 it stops at 2
  // with true; called again at 2 it stays there and gives false.
  const std::size_t start = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return i > start;
}

bool all_decimal_digits(std::string_view text) {
  std::size_t i = 0;
  skip_decimal_digits(text, i);
  // An empty text also counts as all digits, so a caller that needs at least one has to test for
  // that itself.
  return i == text.size();
}

namespace {

// The value of a real literal's text (digits, an optional point and
// decimals, an optional exponent) times 10000, rounded half to even, when
// it fits 64 bits: the exact value of a Currency constant.
bool pexpr_factor_text_to_currency(std::string_view text, std::int64_t& scaled) {
  std::size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  std::string digits;
  // Starts at 4 because the result is the value times 10000. All digits are collected without the
  // point, and each decimal lowers the exponent by one: `1.5` gives the digits 15 and exponent 3,
  // hence 15000.
  std::int64_t exponent = 4;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) digits += text[i];
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      digits += text[i];
      --exponent;
    }
  }
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    const bool negative_exponent = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::int64_t e = 0;
    // The guard stops the exponent from growing past six digits, so a very long one cannot
    // overflow; it is far out of range by then anyway.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      if (e < 100000) e = e * 10 + (text[i] - '0');
    exponent += negative_exponent ? -e : e;
  }
  // Zero is settled here, before the exponent counts, so `0E999` is 0 and not a value out of
  // range. Removing leading zeros also keeps them out of the length limits below.
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    scaled = 0;
    return true;
  }
  digits.erase(0, first);
  // The digits of the whole part, and whether what is dropped rounds up.
  bool round_up = false;
  if (exponent < 0) {
    const auto dropped = static_cast<std::size_t>(-exponent);
    // More places are dropped than there are digits, so the scaled value is below a tenth and
    // rounds to 0.
    if (dropped > digits.size()) {
      scaled = 0;
      return true;
    }
    const std::string rest = digits.substr(digits.size() - dropped);
    digits.erase(digits.size() - dropped);
    // The dropped digits are compared with one half as text, so nothing is lost. `0.00015` leaves
    // 1 with a rest of 5; that is a tie on an odd digit and gives 2. `0.00025` leaves 2 and stays
    // 2.
    const bool above_half = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
    const bool half = rest[0] == '5' && !above_half;
    // With no digits left the kept value is 0, which is even, so `0.00005` rounds down to 0.
    const bool odd = !digits.empty() && (digits.back() - '0') % 2 != 0;
    round_up = above_half || (half && odd);
  } else {
    // The largest unsigned 64-bit value has 20 digits. Testing before the zeros are appended keeps
    // a huge exponent from building a huge string.
    if (digits.size() + static_cast<std::size_t>(exponent) > 20) return false;
    digits.append(static_cast<std::size_t>(exponent), '0');
  }
  if (digits.size() > 20) return false;
  std::uint64_t magnitude = 0;
  for (char c : digits) {
    const auto d = static_cast<std::uint64_t>(c - '0');
    // Asks whether magnitude * 10 + d would still fit before computing it, because 20 digits can
    // exceed the 64-bit range.
    if (magnitude > (UINT64_MAX - d) / 10) return false;
    magnitude = magnitude * 10 + d;
  }
  if (round_up) {
    if (magnitude == UINT64_MAX) return false;
    ++magnitude;
  }
  // The negative side reaches one further than the positive one, as in any two's complement type.
  const std::uint64_t limit = negative ? UINT64_C(9223372036854775808) : UINT64_C(9223372036854775807);
  if (magnitude > limit) return false;
  // The negation is done in unsigned arithmetic, which is defined for the lowest value too, where
  // negating a signed number would overflow.
  scaled = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

}  // namespace

tnode* create_real_constant_node(const shortstring& text) {
  bestreal value = 0;
  const bool valid = pexpr_factor_text_to_real(text.str(), value);
  if (!valid) {
    emit_message(parser_e_illegal_floating_point_constant);
    // After the message a plain 1.0 keeps the constant usable for the rest of the expression.
    value = 1.0;
  }
  // Without floating-point support or a real type no constant can be made, so an error node is
  // returned whether or not the text was valid.
  if (current_settings.fpu_type == fpu_none || best_real_type == nullptr) {
    emit_message(parser_e_floating_point_not_supported);
    return pexpr_factor_error();
  }
  trealconstnode* n = realconstnode_class->create_real_constant(real_literal_type(value), value);
  n->typed_by_value = true;
  // A text that is also a currency value keeps it exactly; one beyond the
  // range of Currency keeps 0, which a conversion to Currency refuses.
  std::int64_t scaled = 0;
  // For `0.1` this stores exactly 1000, although the binary real beside it is only close to 0.1.
  // The currency value comes from the text and not from the rounded real.
  n->value_currency = valid && pexpr_factor_text_to_currency(text.view(), scaled) ? scaled : 0;
  return n;
}

bool is_self_identifier() {
  // In type, constant and variable declarations there is no instance, so `self` is an ordinary
  // name there.
  if (block_type == bt_type || block_type == bt_const || block_type == bt_const_type || block_type == bt_var_type)
    return false;
  if (current_structure_def == nullptr || current_procinfo == nullptr || current_procinfo->procdef == nullptr)
    return false;
  tprocdef* routine = current_procinfo->procdef;
  // Static methods receive no self. Below, operators and class constructors and destructors are
  // left out in the same way, although they too are declared inside a structure.
  if (routine->routine_options.contains(po_staticmethod)) return false;
  return routine->routine_kind != potype_operator && routine->routine_kind != potype_class_constructor &&
         routine->routine_kind != potype_class_destructor;
}

}  // namespace qxc
