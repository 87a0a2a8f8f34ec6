// The GNU-syntax reader frame: its tokenizer, labels, data and section
// directives, constant expressions and the statement loop of a block.
#include "output/raatt.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "scanner/scanner.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Reads a GNU-syntax assembler block and turns it into a list of assembler items. Characters come
// from the active scanner, read_next_token makes tokens of them, and read_assembler_block
// dispatches on the token that starts each statement. The parsing methods share current_token,
// previous_token and token_text: each starts at the current token and normally stops at the comma
// or statement end it leaves for its caller. Operands are gathered as text plus at most one
// symbol, then calculated. statement_start decides whether a word is read as a label, directive or
// opcode, or as part of an operand.
const char* const token_names[tasmtoken_count] = {
    "", "Label", "LLabel", "string", "integer", "float", ",", "(", ")", ":", ".", "+", "-", "*", ";",
    "identifier", "register", "opcode", "/", "$", "#", "{", "}", "[", "]", "=",
    ".byte", ".word", ".long", ".quad", ".globl", ".align", ".balign", ".p2align", ".ascii", ".asciz", ".lcomm",
    ".comm", ".single", ".double", ".tfloat", ".tcfloat", ".data", ".text", ".init", ".fini", ".rva", ".set",
    ".weak", ".section",
    "END", "TYPE", "SIZEOF", "VMTOFFSET", "%", "<<", ">>", "!", "&", "|", "^", "~", "@", "reltype", "directive"};

// The dollar sign counts as part of a name inside operands. The opcode and label loop in
// read_statement_word has its own test and does not accept it.
bool is_ident_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$';
}

bool is_statement_end(tasmtoken token) { return token == AS_SEPARATOR || token == AS_END; }

}  // namespace

const char* asm_token_name(tasmtoken token) { return token_names[token]; }

// ---------------------------------------------------------------------------
// Tokens.

void tattreader::next_char() { active_scanner->next_asm_char(); }

// With this answer read_next_token takes the name for an identifier.
bool tattreader::try_register_name(const std::string& /*text*/) { return false; }

// The percent sign is the modulo operator here; the .section directive expects the same token in
// front of its section type.
void tattreader::read_after_percent() {
  next_char();
  current_token = AS_MOD;
}

void tattreader::read_after_dollar() {
  next_char();
  current_token = AS_DOLLAR;
}

// Both cases are accepted because the test runs on the text as written as well as on the
// upper-case form. Directives such as ".long" pass it too, so the caller must have ruled them out
// or seen a colon.
bool tattreader::names_local_label(const std::string& text) {
  return text.size() >= 2 && text[0] == '.' && (text[1] == 'L' || text[1] == 'l');
}

// Compares in lower case with the slice of token_names from AS_DB to AS_SECTION, so the order of
// the table and of the enumeration must agree. A match sets current_token as a side effect;
// otherwise it is left alone.
bool tattreader::is_directive(const std::string& text) {
  const std::string wanted = lowercase_ansistring(text);
  for (int t = AS_DB; t <= AS_SECTION; ++t) {
    if (wanted == token_names[t]) {
      current_token = static_cast<tasmtoken>(t);
      return true;
    }
  }
  return false;
}

// Appends to token_text without clearing it, so a dot put there by the caller stays in front.
void tattreader::read_identifier_chars() {
  while (is_ident_char(current_char)) {
    token_text += current_char;
    next_char();
  }
}

// Reads a dot word inside a statement. What is no directive becomes an upper-case identifier:
// ".l1" gives ".L1", which the expression reader then takes for a local label.
void tattreader::read_dot_word() {
  token_text = ".";
  next_char();
  read_identifier_chars();
  if (is_directive(token_text)) return;
  if (accepts_target_directive(token_text)) {
    current_token = AS_TARGET_DIRECTIVE;
    return;
  }
  token_text = upcase_ansistring(token_text);
  current_token = AS_ID;
}

// The character after the zero picks the form: 017 is octal and gives 15, 0b101 gives 5, 0x1F
// gives 31, and 0d1.5e3 gives the real text "1.5E3".
void tattreader::read_number_from_zero() {
  next_char();
  const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(current_char)));
  std::string digits;
  int base = 8;
  if (kind >= '1' && kind <= '7') {
    while (current_char >= '0' && current_char <= '7') {
      digits += current_char;
      next_char();
    }
  } else if (kind == 'B' || kind == 'X') {
    base = kind == 'B' ? 2 : 16;
    next_char();
    while (base == 2 ? (current_char == '0' || current_char == '1')
                     : std::isxdigit(static_cast<unsigned char>(current_char)) != 0) {
      digits += current_char;
      next_char();
    }
  } else if (kind == 'D') {
    next_char();
    std::string text;
    if (current_char == '+' || current_char == '-') {
      text += current_char;
      next_char();
    }
    while (std::isdigit(static_cast<unsigned char>(current_char)) != 0) {
      text += current_char;
      next_char();
    }
    // The decimal point is required in this form. AS_NONE tells the callers that the mistake has
    // been reported.
    if (current_char != '.') {
      emit_message1(asmr_e_invalid_floating_point_constant, text);
      current_token = AS_NONE;
      return;
    }
    text += '.';
    next_char();
    while (std::isdigit(static_cast<unsigned char>(current_char)) != 0) {
      text += current_char;
      next_char();
    }
    if (current_char == 'e' || current_char == 'E') {
      text += 'E';
      next_char();
      if (current_char == '+' || current_char == '-') {
        text += current_char;
        next_char();
      }
      while (std::isdigit(static_cast<unsigned char>(current_char)) != 0) {
        text += current_char;
        next_char();
      }
    }
    token_text = text;
    current_token = AS_REALNUM;
    return;
  } else {
    // A zero with none of these after it is the number 0; the character that follows is left for
    // the next token.
    digits = "0";
  }
  // Turned into decimal text whatever the base, so that the expression text holds one notation
  // only.
  token_text = std::to_string(parse_number_in_base(digits, base));
  current_token = AS_INTNUM;
}

// Reads the first word of a statement and tries local label, directive, label, opcode and END in
// that order. After a label statement_start is set again, so an instruction may follow on the same
// line.
void tattreader::read_statement_word() {
  statement_start = false;
  if (current_char == '.') {
    token_text = ".";
    next_char();
    read_identifier_chars();
    // The colon is what separates a label from ".long" or ".lcomm", which also begin with ".l".
    if (current_char == ':' && names_local_label(token_text)) {
      next_char();
      token_text = upcase_ansistring(token_text);
      current_token = AS_LLABEL;
      statement_start = true;
      return;
    }
    if (is_directive(token_text)) return;
    if (accepts_target_directive(token_text)) {
      current_token = AS_TARGET_DIRECTIVE;
      return;
    }
    emit_message1(asmr_e_not_directive_local_symbol, token_text);
  }
  while (std::isalnum(static_cast<unsigned char>(current_char)) != 0 || current_char == '_') {
    token_text += current_char;
    next_char();
  }
  if (current_char == ':') {
    next_char();
    token_text = upcase_ansistring(token_text);
    current_token = AS_LABEL;
    statement_start = true;
    return;
  }
#if defined(QXC_CPU_AARCH64)
  // Condition suffixes of conditional branches.
  if (current_char == '.') {
    // The suffix belongs to the mnemonic: "b.eq" is looked up as "B.EQ".
    token_text += '.';
    next_char();
    while (std::isalpha(static_cast<unsigned char>(current_char)) != 0) {
      token_text += current_char;
      next_char();
    }
  }
#elif defined(QXC_CPU_POWERPC64)
  // The '.' of the forms that set CR0, then a branch's prediction hint.
  if (current_char == '.') {
    token_text += '.';
    next_char();
  }
  // A hint is made part of the mnemonic as well, so "bne+" is looked up whole and the sign does
  // not start an operand.
  if (current_char == '+' || current_char == '-') {
    token_text += current_char;
    next_char();
  }
#endif
  token_text = upcase_ansistring(token_text);
  if (recognise_opcode(token_text)) {
    current_token = AS_OPCODE;
  } else if (token_text == "END") {
    current_token = AS_END;
  } else {
    emit_message1(asmr_e_unrecognized_opcode, token_text);
    // The statement loop skips the rest of the statement on this token without a second message.
    current_token = AS_NONE;
  }
}

void tattreader::read_next_token() {
  // Kept because the meaning of a token can depend on the one before it: a dot after a name is a
  // field access, and a bracket after a number can start a reference.
  previous_token = current_token;
  current_token = AS_NONE;
  token_text.clear();
  for (;;) {
    while (current_char == ' ' || current_char == '\t') next_char();
    const char c = current_char;
    // The characters left out here are line ends, separators and those that may open a comment, so
    // a comment does not count as the position of a token.
    if (c != 10 && c != 13 && c != '(' && c != '/' && c != ';' && c != '{') active_scanner->publish_token_position();
    if (statement_start && c != 10 && c != 13 && c != '(' && c != '/' && c != ';' && c != '{') {
      read_statement_word();
      return;
    }
    switch (c) {
      case 10:
      case 13:
        active_scanner->line_break();
        next_char();
        current_token = AS_SEPARATOR;
        statement_start = true;
        return;
      case ';':
        next_char();
        current_token = AS_SEPARATOR;
        statement_start = true;
        return;
      case '!': case '~':
        next_char();
        current_token = AS_NOT;
        return;
      case '"':
      case '\'': {
        const char quote = c;
        std::string text;
        next_char();
        while (current_char != quote) {
          if (current_char == 10 || current_char == 13) emit_message(scan_f_string_exceeds_line);
          // A backslash takes the next character along unexamined, so an escaped quote does not
          // end the string. The escapes are decoded once the whole text is there.
          if (current_char == '\\') {
            text += current_char;
            next_char();
            if (current_char == 10 || current_char == 13) emit_message(scan_f_string_exceeds_line);
          }
          text += current_char;
          next_char();
        }
        next_char();
        token_text = unescape_string(text);
        current_token = AS_STRING;
        return;
      }
      case '#': next_char(); current_token = AS_HASH; return;
      case '$': read_after_dollar(); return;
      case '%': read_after_percent(); return;
      case '&': next_char(); current_token = AS_AND; return;
      case '(':
        next_char();
        if (current_char == '*') {
          // After a comment the loop starts over, so comments and blanks may alternate before a
          // token.
          active_scanner->skip_paren_comment(true);
          continue;
        }
        current_token = AS_LPAREN;
        return;
      case ')': next_char(); current_token = AS_RPAREN; return;
      case '*': next_char(); current_token = AS_STAR; return;
      case '+': next_char(); current_token = AS_PLUS; return;
      case ',': next_char(); current_token = AS_COMMA; return;
      case '-': next_char(); current_token = AS_MINUS; return;
      case ':': next_char(); current_token = AS_COLON; return;
      case '.':
        // After a closing bracket or a name the dot selects a field, so REC.FIELD gives three
        // tokens. Anywhere else it begins a word such as ".L1".
        if (previous_token == AS_RPAREN || previous_token == AS_ID) {
          next_char();
          current_token = AS_DOT;
          return;
        }
        read_dot_word();
        return;
      case '/':
        next_char();
        if (current_char == '/') {
          while (current_char != 10 && current_char != 13) next_char();
          // The line end itself is not skipped, so the statement still gets its separator.
          continue;
        }
        current_token = AS_SLASH;
        return;
      case '0': read_number_from_zero(); return;
      case '<':
        next_char();
        // One or two characters give the same shift token; the case of '>' below works likewise.
        if (current_char == '<') next_char();
        current_token = AS_SHL;
        return;
      case '>':
        next_char();
        if (current_char == '>') next_char();
        current_token = AS_SHR;
        return;
      case '@': next_char(); current_token = AS_AT; return;
      case '[': next_char(); current_token = AS_LBRACKET; return;
      case ']': next_char(); current_token = AS_RBRACKET; return;
      case '^': next_char(); current_token = AS_XOR; return;
      case '|': next_char(); current_token = AS_OR; return;
      case '{':
        active_scanner->skip_brace_comment(true);
        continue;
      default: break;
    }
    if (c >= '1' && c <= '9') {
      while (std::isdigit(static_cast<unsigned char>(current_char)) != 0) {
        token_text += current_char;
        next_char();
      }
      token_text = std::to_string(parse_number_in_base(token_text, 10));
      current_token = AS_INTNUM;
      return;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_') {
      read_identifier_chars();
      token_text = upcase_ansistring(token_text);
      // The reserved words come first, then registers, and what is neither becomes an identifier.
      // The text is in upper case by now, so these names match in any spelling.
      if (token_text == "END") current_token = AS_END;
      else if (token_text == "TYPE") current_token = AS_TYPE;
      else if (token_text == "SIZEOF") current_token = AS_SIZEOF;
      else if (token_text == "VMTOFFSET") current_token = AS_VMTOFFSET;
      else if (try_register_name(token_text)) current_token = AS_REGISTER;
      else current_token = AS_ID;
      if (current_token == AS_ID && current_char == '.') {
        // A unit-qualified name.
        tsym* symbol = nullptr;
        TSymtable* table = nullptr;
        // Only after the name of a unit is the dot drawn into the token, so "system.foo" becomes
        // the single identifier SYSTEM.FOO. For other names the dot remains and comes back as
        // AS_DOT.
        if (lookup_symbol(shortstring(token_text), symbol, table) && symbol->sym_kind == unitsym) {
          token_text += '.';
          next_char();
          std::string rest;
          while (is_ident_char(current_char)) {
            rest += current_char;
            next_char();
          }
          token_text += upcase_ansistring(rest);
        }
      }
      return;
    }
    active_scanner->fail_on_illegal_char(c);
  }
}

// The current token is consumed even when it is the wrong one, and tokens already reported as
// AS_NONE are stepped over. Callers that must keep a statement end therefore test for it before
// calling.
bool tattreader::expect_token(tasmtoken token) {
  const bool ok = current_token == token;
  if (!ok) emit_message2(scan_f_syntax_error_expected_but, token_names[token], token_names[current_token]);
  do read_next_token();
  while (current_token == AS_NONE);
  return ok;
}

// Stops on the separator, END or comma and leaves it as the current token. If it is already there,
// nothing is read.
void tattreader::skip_to_statement_end(bool stop_at_comma) {
  while (!is_statement_end(current_token) && !(stop_at_comma && current_token == AS_COMMA)) read_next_token();
}

void tattreader::build_opcode_table() {
  // Filled once and kept for later blocks. The keys are in upper case like the words
  // read_statement_word looks up, and number 0 is left out.
  if (opcode_table != nullptr) return;
  opcode_table = new std::unordered_map<std::string, int>();
  for (int op = 1; op < opcode_count(); ++op) (*opcode_table)[upcase_ansistring(opcode_name(op))] = op;
}

// ---------------------------------------------------------------------------
// Expressions.

tasmexpression tattreader::evaluate_expression_tokens(bool allow_reference, bool stop_at_brackets,
                                                      bool need_dollar) {
  // Collects the operators and numbers as text for calculate_expression and keeps a symbol apart
  // from it. FOO+4*2 yields the symbol FOO and the text "+4*2", so the value 8 is the offset from
  // the symbol. The token that ends the expression stays current.
  tasmexpression result;
  std::string text;
  bool error = false;
  int depth = 0;
  bool have_symbol = false;
  // Reports the first such error only, but parsing goes on so that the rest of the operand is
  // consumed. The value is then 0.
  auto fail_once = [&error](tmsgnumber number) {
    if (!error) emit_message(number);
    error = true;
  };
  auto add_symbol = [&](const shortstring& name, TAsmsymtype type) {
    // The name is still the current token when a plain symbol is added, so its dollar sign is
    // found in previous_token.
    if (need_dollar && previous_token != AS_DOLLAR) emit_message(asmr_e_need_use_here);
    if (have_symbol) {
      emit_message(asmr_e_cannot_use_multiple_relocatable);
      return;
    }
    // A symbol can only be added to the rest: in 4+FOO the plus is removed and "4" remains as
    // offset, while 4-FOO is reported.
    if (!text.empty() && text.back() != '+') {
      emit_message(asmr_e_relocatable_symbol_can_only);
    } else if (!text.empty()) {
      text.pop_back();
    }
    have_symbol = true;
    result.symbol_name = name;
    result.symbol_type = type;
  };
  for (;;) {
    switch (current_token) {
      case AS_STRING: {
        // Up to four characters are packed with the first one highest: "AB" gives 65 * 256 + 66 =
        // 16706. A longer string is reported and its first four characters are used.
        if (token_text.size() > 4) emit_message1(asmr_e_invalid_string_opcode_operand, token_text);
        std::uint64_t packed = 0;
        for (std::size_t i = 0; i < token_text.size() && i < 4; ++i)
          packed = (packed << 8) | static_cast<unsigned char>(token_text[i]);
        text += std::to_string(packed);
        break;
      }
      case AS_INTNUM: text += token_text; break;
      case AS_COMMA: case AS_SEPARATOR: case AS_END: goto done;
#if defined(QXC_CPU_POWERPC64)
      // The piece of a symbol's address that the operand takes follows.
      case AS_AT: goto done;
#endif
      case AS_LPAREN:
        // In an operand such as 8(base) the bracket opens the base part, which the caller reads.
        // After an operator it would be an ordinary bracket of the expression.
        if (allow_reference && (previous_token == AS_INTNUM || previous_token == AS_ID)) goto done;
        text += '(';
        ++depth;
        break;
      case AS_RPAREN:
        // At depth 0 the bracket was opened by the caller and is left for it to close.
        if (depth == 0 && stop_at_brackets) goto done;
        text += ')';
        --depth;
        break;
      case AS_RBRACKET:
        if (stop_at_brackets) goto done;
        fail_once(asmr_e_invalid_constant_expression);
        break;
      case AS_PLUS: text += '+'; break;
      case AS_MINUS: text += '-'; break;
      case AS_STAR: text += '*'; break;
      case AS_SLASH: text += '/'; break;
      case AS_MOD: text += '%'; break;
      // Shifts are written with a single character, as calculate_expression gets one character per
      // operator.
      case AS_SHL: text += '<'; break;
      case AS_SHR: text += '>'; break;
      case AS_NOT: text += '~'; break;
      case AS_AND: text += '&'; break;
      case AS_OR: text += '|'; break;
      case AS_XOR: text += '^'; break;
      case AS_DOLLAR:
        read_next_token();
        if (current_token != AS_ID) emit_message(asmr_e_dollar_token_used_without);
        // The token after the dollar sign is already read, so the loop continues without reading
        // another; other cases that read ahead do the same.
        continue;
      case AS_TYPE:
      case AS_SIZEOF: {
        read_next_token();
        if (current_token != AS_ID) {
          emit_message(asmr_e_type_used_without_identifier);
          continue;
        }
        // Copied because reading the next token clears token_text.
        const std::string name = token_text;
        read_next_token();
        std::int64_t size = 0;
        if (current_token == AS_DOT) {
          std::int64_t offset = 0;
          shortstring routine;
          bool cast = false;
          parse_record_field_offset(name, offset, size, routine, false, cast);
          // A path that ends at a routine has no size, so it is reported and 0 is put into the
          // text.
          if (routine.length() > 0) emit_message(asmr_e_wrong_symbol_type);
        } else {
          tsym* symbol = nullptr;
          TSymtable* table = nullptr;
          search_assembler_identifier(shortstring(name), symbol, table);
          if (symbol == nullptr) {
            emit_message1(sym_e_unknown_identifier, name);
          } else if (symbol->sym_kind == staticvarsym || symbol->sym_kind == localvarsym ||
                     symbol->sym_kind == paravarsym) {
            size = static_cast<tabstractvarsym*>(symbol)->var_def->byte_size();
          } else if (symbol->sym_kind == typesym) {
            size = static_cast<ttypesym*>(symbol)->type_def->byte_size();
          } else {
            emit_message(asmr_e_wrong_symbol_type);
          }
        }
        text += std::to_string(size);
        continue;
      }
      case AS_ID: {
        std::int64_t value = 0;
        const std::string name = token_text;
        // Constants are tried first and go into the text as plain numbers; only names that are
        // none can add a symbol.
        if (get_constant_of_identifier(shortstring(name), value)) {
          text += std::to_string(value);
          break;
        }
        TAsmLabel* label = nullptr;
        if (names_local_label(name)) {
          // The false marks a use and not a definition, so a label may be named before the line
          // that defines it. check_local_labels looks at them at the end of the block.
          find_or_create_local_label(name, label, false);
          add_symbol(label->name_text(), AT_LABEL);
        } else if (get_label_of_pascal_label(shortstring(name), label, false)) {
          add_symbol(label->name_text(), AT_FUNCTION);
        } else {
          tsym* symbol = nullptr;
          TSymtable* table = nullptr;
          search_assembler_identifier(shortstring(name), symbol, table);
          if (symbol == nullptr) {
            emit_message1(sym_e_unknown_identifier, name);
          } else if (symbol->sym_kind == staticvarsym) {
            add_symbol(symbol->assembler_name(), AT_DATA);
          } else if (symbol->sym_kind == localvarsym || symbol->sym_kind == paravarsym) {
            emit_message(asmr_e_cannot_use_local_variable);
          } else if (symbol->sym_kind == typesym) {
            // A record or object type: its field path follows.
          } else if (symbol->sym_kind == procsym) {
            auto* routine = static_cast<tprocsym*>(symbol);
            if (routine->overloads != nullptr && routine->overloads->item_count() > 0) {
              // An overloaded name is taken as its first overload, with a warning.
              if (routine->overloads->item_count() > 1) emit_message(asmr_w_calling_overload_function_assembler);
              add_symbol(static_cast<tprocdef*>(routine->overloads->item_at(0))->assembler_name(), AT_FUNCTION);
            }
          } else {
            emit_message(asmr_e_wrong_symbol_type);
          }
        }
        read_next_token();
        if (current_token == AS_DOT) {
          std::int64_t offset = 0;
          std::int64_t size = 0;
          shortstring routine;
          bool cast = false;
          parse_record_field_offset(name, offset, size, routine, false, cast);
          if (routine.length() > 0) {
            // A method at the end of the path adds its symbol; a field adds its offset as a
            // number.
            add_symbol(routine, AT_FUNCTION);
          } else {
            text += std::to_string(offset);
          }
        } else if (!text.empty() && (text.back() == '*' || text.back() == '+' || text.back() == '-' ||
                                     text.back() == '/')) {
          text.pop_back();
        }
        continue;
      }
      default:
        fail_once(asmr_e_invalid_constant_expression);
        break;
    }
    read_next_token();
  }
done:
#if defined(QXC_CPU_POWERPC64)
  // An operand that ends with an operator lacks its last term.
  if (!text.empty() && std::string_view("+-*/%<>&|^~").find(text.back()) != std::string_view::npos)
    fail_once(asmr_e_assembler_syntax_error_operand);
#endif
  result.value = error ? 0 : calculate_expression(text);
  return result;
}

std::int64_t tattreader::parse_constant_expression(bool allow_reference, bool between_brackets) {
  const tasmexpression e = evaluate_expression_tokens(allow_reference, between_brackets, false);
  // A symbol is an error where only a number is possible; the number part is still returned, so
  // the caller can go on.
  if (e.symbol_name.length() > 0) emit_message(asmr_e_relocatable_symbol_not_allowed);
  return e.value;
}

void tattreader::parse_constant_or_symbol_operand(TOperand& operand) {
  const tasmexpression e = evaluate_expression_tokens(false, false, false);
  // With a symbol the number becomes its offset: FOO+8 gives the symbol FOO and symbol_offset 8.
  // Without one it is the constant itself.
  if (e.symbol_name.length() > 0) {
    operand.change_kind(OPR_SYMBOL);
    operand.opr.symbol = current_asmdata->reference_external_symbol(e.symbol_name, e.symbol_type);
    operand.opr.symbol_offset = e.value;
  } else {
    operand.change_kind(OPR_CONSTANT);
    operand.opr.value = e.value;
  }
}

void tattreader::parse_record_field_offset(const std::string& start, std::int64_t& offset, std::int64_t& size,
                                           shortstring& routine_name, bool vmt_offset_wanted, bool& type_cast) {
  std::string path = start;
  while (current_token == AS_DOT) {
    read_next_token();
    // A field may have the name of a register, so that token is accepted as well. The path grows
    // to a form like REC.A.B and is resolved as a whole after the loop.
    if (current_token == AS_ID || current_token == AS_REGISTER) {
      path += '.';
      path += token_text;
      read_next_token();
    } else {
      expect_token(AS_ID);
      skip_to_statement_end(true);
      break;
    }
  }
  if (!record_offset_and_size(path, offset, size, routine_name, vmt_offset_wanted, type_cast))
    emit_message(asmr_e_error_building_record_offset);
}

// ---------------------------------------------------------------------------
// Data directives.

void tattreader::parse_integer_values(int size) {
  // Reads a comma-separated list up to the end of the statement, which stays current for the
  // statement loop. Commas are merely stepped over, so ".byte 1,,2" stores two values.
  for (;;) {
    switch (current_token) {
      case AS_STRING: {
        if (token_text.size() > 1) emit_message(asmr_e_strings_not_allowed_constants);
        const std::string text = token_text;
        read_next_token();
        // A string has to stand alone between commas; it cannot be a term, so 'A'+1 is reported.
        if (current_token != AS_COMMA && !is_statement_end(current_token)) {
          emit_message(asmr_e_invalid_string_expression);
        }
        concat_string(current_list, text);
        break;
      }
      case AS_INTNUM: case AS_LPAREN: case AS_PLUS: case AS_MINUS: case AS_ID: case AS_TYPE: case AS_SIZEOF:
      case AS_VMTOFFSET: case AS_NOT: {
        const tasmexpression e = evaluate_expression_tokens(false, false, false);
        if (e.symbol_name.length() > 0) {
          // A symbol's constant is stored without regard to size, hence the warning when the
          // directive's size is not that of a pointer.
          if (size != static_cast<int>(build_pointer_size))
            emit_message(asmr_w_32bit_constant_created_address);
          concat_symbol_constant(current_list, e.symbol_name, e.symbol_type, e.value);
        } else {
          concat_integer_constant(current_list, e.value, size);
        }
        break;
      }
      case AS_COMMA: read_next_token(); break;
      case AS_SEPARATOR: case AS_END: return;
      default:
        emit_message(asmr_e_assembler_syntax_error_constant);
        skip_to_statement_end(false);
        return;
    }
  }
}

// Returns false only at the end of the statement, which ends the caller's loop. A token that does
// not belong is skipped, and reported keeps that to one message for each directive.
bool tattreader::step_over_list_separator(bool& reported, tmsgnumber message) {
  if (current_token == AS_COMMA) {
    read_next_token();
    return true;
  }
  if (is_statement_end(current_token)) return false;
  if (!reported) emit_message(message);
  reported = true;
  read_next_token();
  return true;
}

void tattreader::parse_real_values(int kind) {
  bool reported = false;
  for (;;) {
    // Reset for each value, so a minus applies to one number only.
    bool negative = false;
    if (current_token == AS_PLUS || current_token == AS_MINUS) {
      negative = current_token == AS_MINUS;
      read_next_token();
    }
    if (current_token == AS_INTNUM || current_token == AS_REALNUM) {
      std::string text = negative ? "-" + token_text : token_text;
      char* end = nullptr;
      bestreal value = static_cast<bestreal>(std::strtold(text.c_str(), &end));
      // The whole text must be a number. After the message a 0 is still stored, so the values that
      // follow keep their places.
      if (end == text.c_str() || *end != '\0') {
        emit_message(asmr_e_invalid_floating_point_expression);
        value = 0;
      }
      concat_real_constant(current_list, kind, value);
      read_next_token();
    } else if (!step_over_list_separator(reported, asmr_e_invalid_floating_point_expression)) {
      return;
    }
  }
}

void tattreader::parse_string_values(bool zero_terminated) {
  bool reported = false;
  for (;;) {
    if (current_token == AS_STRING) {
      std::string text = token_text;
      // Each string gets its own zero: .asciz "a","b" stores a, 0, b, 0.
      if (zero_terminated) text += '\0';
      concat_string(current_list, text);
      read_next_token();
    } else if (!step_over_list_separator(reported, asmr_e_invalid_string_expression)) {
      return;
    }
  }
}

void tattreader::parse_rva_values() {
  for (;;) {
    switch (current_token) {
      case AS_INTNUM: case AS_LPAREN: case AS_PLUS: case AS_MINUS: case AS_ID: {
        const tasmexpression e = evaluate_expression_tokens(false, false, false);
        if (e.symbol_name.length() > 0) {
          TAsmSymbol* symbol = current_asmdata->reference_external_symbol(e.symbol_name, e.symbol_type);
          current_list->append_item(
              create<tai_const>(aitconst_rva_symbol, symbol, nullptr, e.value, static_cast<std::int64_t>(0)));
        } else {
          // A plain number has no symbol to be relative to, so it is reported and nothing is
          // stored for it.
          emit_message(asmr_e_invalid_symbol_reference);
        }
        break;
      }
      case AS_COMMA: read_next_token(); break;
      case AS_SEPARATOR: case AS_END: return;
      default:
        emit_message(asmr_e_assembler_syntax_error_constant);
        skip_to_statement_end(false);
        return;
    }
  }
}

// ---------------------------------------------------------------------------
// The block.

void tattreader::append_section(TAsmSectiontype type) {
  // The section takes the routine's assembler name in lower case, or an empty name when there is
  // no routine. last_section_ is set with it, because the end of the block checks that the code
  // section is current again.
  shortstring name;
  if (current_procinfo != nullptr && current_procinfo->procdef != nullptr)
    name = lowercase_shortstring(current_procinfo->procdef->assembler_name());
  current_list->append_item(create<tai_section>(type, name, 0, secorder_default));
  last_section_ = type;
}

TAsmList* tattreader::read_assembler_block() {
  emit_message1(asmr_d_starting_styled_assembler_parsing, "GNU AS");
  // The first word of the block must be read as the start of a statement, so this is set before
  // the first token is fetched.
  statement_start = true;
  build_opcode_table();
  current_list = TAsmList::create_list();
  // Operands may name parameters: their locations must be known.  Those of
  // a generic routine (whose block is an error already) are not: a
  // parameter's type may be one of its type parameters.
  if (current_procinfo != nullptr && current_procinfo->procdef != nullptr && !current_routine_within_generic())
    current_procinfo->compute_parameter_area_size();
  last_section_ = sec_code;
  read_next_token();
  for (;;) {
    switch (current_token) {
      case AS_LABEL: {
        TAsmLabel* label = nullptr;
        // The true marks the definition of the label, where the expression reader passes false for
        // a use.
        if (get_label_of_pascal_label(shortstring(token_text), label, true)) {
          // A label with global binding gets a global symbol under its own name as well, placed in
          // front of the label.
          if (label->binding == AB_GLOBAL) concat_global_label_symbol(current_list, shortstring(token_text));
          concat_label(current_list, label);
        } else {
          emit_message1(asmr_e_unknown_label_identifier, token_text);
        }
        expect_token(AS_LABEL);
        break;
      }
      case AS_LLABEL: {
        TAsmLabel* label = nullptr;
        find_or_create_local_label(token_text, label, true);
        concat_label(current_list, label);
        expect_token(AS_LLABEL);
        break;
      }
      case AS_OPCODE: parse_instruction(); break;
      case AS_DB: read_next_token(); parse_integer_values(1); break;
      case AS_DW: read_next_token(); parse_integer_values(2); break;
      case AS_DD: read_next_token(); parse_integer_values(4); break;
      case AS_DQ:
        // On i386 .quad takes real numbers, elsewhere it takes 8-byte integers.
        read_next_token();
#if defined(QXC_CPU_I386)
        parse_real_values(4);
#else
        parse_integer_values(8);
#endif
        break;
      case AS_GLOBAL:
        read_next_token();
        if (current_token == AS_ID) concat_global_label_symbol(current_list, shortstring(token_text));
        expect_token(AS_ID);
        // A separator already current is left to the loop, because expect_token would consume it
        // and read on into the next statement.
        if (current_token != AS_SEPARATOR) expect_token(AS_SEPARATOR);
        break;
      case AS_SEPARATOR: read_next_token(); break;
      case AS_ALIGN: {
        read_next_token();
        std::int64_t value = parse_constant_expression(false, false);
        // On this target .align takes a power of two: 4 means 16 bytes. Exponents outside 0 to 16
        // give 1, which also keeps the shift in range; the other targets take the number as bytes.
        if (target_system.system == system_i386_GO32V2) value = value >= 0 && value <= 16 ? 1LL << value : 1;
        concat_alignment(current_list, value);
        emit_message(asmr_w_align_target_specific_use);
        // Tested first because expect_token consumes what it finds: END has to stay current, or
        // the loop would read past the end of the block.
        if (!is_statement_end(current_token)) expect_token(AS_SEPARATOR);
        break;
      }
      case AS_BALIGN:
        read_next_token();
        concat_alignment(current_list, parse_constant_expression(false, false));
        if (!is_statement_end(current_token)) expect_token(AS_SEPARATOR);
        break;
      case AS_P2ALIGN: {
        read_next_token();
        const std::int64_t value = parse_constant_expression(false, false);
        // The argument is an exponent on all targets: 4 aligns to 16 bytes. Values outside 0 to 16
        // fall back to 1.
        concat_alignment(current_list, value >= 0 && value <= 16 ? 1LL << value : 1);
        if (!is_statement_end(current_token)) expect_token(AS_SEPARATOR);
        break;
      }
      case AS_ASCII: read_next_token(); parse_string_values(false); break;
      case AS_ASCIIZ: read_next_token(); parse_string_values(true); break;
      case AS_LCOMM:
      case AS_COMM: {
        // Has to be noted before the next token replaces current_token.
        const bool global = current_token == AS_COMM;
        read_next_token();
        // The name is copied before expect_token, which reads on and clears token_text.
        const std::string name = token_text;
        expect_token(AS_ID);
        expect_token(AS_COMMA);
        const std::int64_t size = parse_constant_expression(false, false);
        // The reserved space is described as an array of bytes with the given size.
        tdef* type = tarraydef::shared_array_of(byte_type, size);
        current_list->append_item(global ? tai_datablock::create_global(shortstring(name), size, type)
                                         : tai_datablock::create_local(shortstring(name), size, type));
        if (!is_statement_end(current_token)) expect_token(AS_SEPARATOR);
        break;
      }
      case AS_SINGLE: read_next_token(); parse_real_values(0); break;
      case AS_DOUBLE: read_next_token(); parse_real_values(1); break;
      case AS_EXTENDED: read_next_token(); parse_real_values(2); break;
      case AS_CEXTENDED: read_next_token(); parse_real_values(3); break;
      case AS_DATA: read_next_token(); append_section(sec_data); break;
      case AS_TEXT: read_next_token(); append_section(sec_code); break;
      case AS_INIT: read_next_token(); append_section(sec_init); break;
      case AS_FINI: read_next_token(); append_section(sec_fini); break;
      case AS_RVA:
        switch (target_system.system) {
          case system_i386_Win32: case system_x86_64_win64: case system_arm_wince: case system_i386_wince:
          case system_i8086_win16:
            break;
          // Only a warning: the values are still parsed and added to the list.
          default: emit_message1(asmr_w_directive_not_supported_current, ".rva"); break;
        }
        read_next_token();
        parse_rva_values();
        break;
      case AS_SET: {
        read_next_token();
        const std::string name = token_text;
        expect_token(AS_ID);
        expect_token(AS_COMMA);
        // The value has to be an identifier as well; a number is reported as a syntax error.
        const std::string value = token_text;
        expect_token(AS_ID);
        current_list->append_item(tai_symbolpair::create_pair(spk_set, shortstring(name), shortstring(value)));
        break;
      }
      case AS_WEAK: {
        read_next_token();
        const std::string name = token_text;
        expect_token(AS_ID);
        current_list->append_item(tai_directive::create_with_text(asd_weak_definition, name));
        break;
      }
      case AS_SECTION: {
        read_next_token();
        const std::string name = token_text;
        expect_token(AS_STRING);
        TSectionFlags flags = SF_None;
        TSectionProgbits progbits = SPB_None;
        if (current_token == AS_COMMA) {
          read_next_token();
          if (current_token == AS_STRING) {
            // Exactly one letter is understood. A combination such as "aw" is reported and leaves
            // the flags at SF_None, while an empty string is accepted silently.
            if (token_text == "a") flags = SF_A;
            else if (token_text == "w") flags = SF_W;
            else if (token_text == "x") flags = SF_X;
            else if (!token_text.empty()) emit_message(asmr_e_assembler_syntax_error);
          }
          expect_token(AS_STRING);
          if (current_token == AS_COMMA) {
            read_next_token();
            // The type is written like %progbits. Its name arrives in upper case from the
            // tokenizer, so it matches in any spelling.
            expect_token(AS_MOD);
            if (current_token == AS_ID && token_text == "PROGBITS") progbits = SPB_PROGBITS;
            else if (current_token == AS_ID && token_text == "NOBITS") progbits = SPB_NOBITS;
            else emit_message(asmr_e_assembler_syntax_error);
            expect_token(AS_ID);
          }
        }
        auto* section = create<tai_section>(sec_user, shortstring(name), 0, secorder_default);
        section->section_flags = flags;
        section->section_progbits = progbits;
        current_list->append_item(section);
        // Recorded like the built-in sections, so a block that ends here is warned about and
        // returned to the code section.
        last_section_ = sec_user;
        break;
      }
      case AS_TARGET_DIRECTIVE: process_target_directive(); break;
      case AS_END: {
        check_local_labels();
        // What follows the block expects the code section, so it is restored, with a warning, when
        // a directive has left it.
        if (last_section_ != sec_code) {
          emit_message(asmr_w_assembler_code_not_returned);
          append_section(sec_code);
        }
        emit_message1(asmr_d_finished_styled_assembler_parsing, "GNU AS");
        TAsmList* list = current_list;
        // The list passes to the caller; the reader keeps no pointer to it.
        current_list = nullptr;
        return list;
      }
      case AS_NONE:
        // What made the token nothing has been reported.
        read_next_token();
        // Stops on the separator or END without consuming it, so parsing resumes with the next
        // statement.
        skip_to_statement_end(false);
        break;
      default:
        emit_message(asmr_e_assembler_syntax_error);
        skip_to_statement_end(false);
        break;
    }
  }
}

}  // namespace qxc
