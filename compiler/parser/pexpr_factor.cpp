// Factors: literals, unary operators, parentheses, set constructors and the
// special operands.
#include "parser/pexpr.h"

#include <cstring>
#include <string>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "nodes/nbas.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/node.h"
#include "parser/parsetokens.h"
#include "scanner/scanner.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The value of an integer literal as the scanner keeps it: decimal, or with
// the prefix "$", "%" or "&"; false when it does not fit in 64 bits.
bool pexpr_integer_literal_value(const std::string& text, std::uint64_t& value) {
  unsigned base = 10;
  std::size_t i = 0;
  if (!text.empty() && (text[0] == '$' || text[0] == '%' || text[0] == '&')) {
    base = text[0] == '$' ? 16 : text[0] == '%' ? 2 : 8;
    i = 1;
  }
  if (i >= text.size()) return false;
  value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else
      return false;
    if (digit >= base) return false;
    if (value > (UINT64_MAX - digit) / base) return false;
    value = value * base + digit;
  }
  return true;
}

tnode* pexpr_error() { return errornode_class->create_error_node(); }

// One operand: an integer literal with an optional sign, or an identifier
// naming a type or a constant.
tnode* pexpr_factor_operand() {
  bool negative = false;
  if (current_token == _MINUS || current_token == _PLUS) {
    negative = current_token == _MINUS;
    consume_expected_token(current_token);
    if (current_token != _INTCONST) {
      emit_message(parser_e_illegal_expression);
      return pexpr_error();
    }
  }
  if (current_token == _INTCONST) {
    std::uint64_t magnitude = 0;
    const bool fits = pexpr_integer_literal_value(token_upper_text.str(), magnitude);
    consume_expected_token(_INTCONST);
    if (!fits || (negative && magnitude > static_cast<std::uint64_t>(INT64_MAX) + 1)) {
      emit_message(parser_e_invalid_integer_expression);
      return pexpr_error();
    }
    Tconstexprint v = constexprint_from_qword(magnitude);
    if (magnitude <= static_cast<std::uint64_t>(INT64_MAX)) v = constexprint_from_int64(static_cast<std::int64_t>(magnitude));
    if (negative) v = constexprint_negate(v);
    return ordconstnode_class->create_ordinal_constant(v, smallest_integer_type_for_value(v), false);
  }
  if (current_token == _CSTRING) {
    const auto len = static_cast<std::int32_t>(string_token_text.size());
    char* buffer = new char[static_cast<std::size_t>(len) + 1];
    std::memcpy(buffer, string_token_text.data(), static_cast<std::size_t>(len));
    buffer[len] = '\0';
    consume_expected_token(_CSTRING);
    return stringconstnode_class->create_from_buffer(buffer, len, nullptr);
  }
  if (current_token == _CCHAR) {
    const std::string text = token_upper_text.str();
    const auto c = static_cast<unsigned char>(text.empty() ? 0 : text[0]);
    consume_expected_token(_CCHAR);
    return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(c), char_type, false);
  }
  if (current_token == _ID) {
    const shortstring written = token_original_text;
    tsym* sym = nullptr;
    TSymtable* table = nullptr;
    const bool found = lookup_symbol(token_upper_text, sym, table);
    consume_expected_token(_ID);
    if (!found) {
      report_identifier_not_found(written);
      return pexpr_error();
    }
    sym->ref_count++;
    switch (sym->sym_kind) {
      case typesym: {
        tdef* def = static_cast<ttypesym*>(sym)->type_def;
        if (def == error_definition) {
          // The type is used inside its own declaration.
          emit_message1(type_e_type_not_completely_defined, written.str());
          return pexpr_error();
        }
        ttypenode* n = typenode_class->create_type_node(def);
        n->typesym = sym;
        return n;
      }
      case enumsym: {
        auto* e = static_cast<tenumsym*>(sym);
        return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(e->value), e->enum_def, false);
      }
      case constsym: {
        auto* c = static_cast<tconstsym*>(sym);
        if (c->const_kind == constord)
          return ordconstnode_class->create_ordinal_constant(c->value.ordinal, c->const_def, false);
        break;
      }
      default:
        break;
    }
    emit_message(parser_e_illegal_expression);
    return pexpr_error();
  }
  emit_message(parser_e_illegal_expression);
  return pexpr_error();
}

}  // namespace

tnode* parse_factor(bool, texprflags) { return pexpr_factor_operand(); }

tnode* parse_set_constructor() { return errornode_class->create_error_node(); }

void parse_string_type_declaration(tdef*& def, bool) {
  consume_expected_token(_STRING);
  def = current_settings.local_switches.contains(cs_refcountedstrings) ? default_ansistring_type : shortstring_type;
}

tnode* create_real_constant_node(const shortstring&) { return errornode_class->create_error_node(); }

bool is_self_identifier() { return false; }

}  // namespace qxc
