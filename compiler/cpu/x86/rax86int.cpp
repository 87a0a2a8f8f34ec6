// The Intel-syntax reader: tokens, keyword tables, the scanner, the
// statement loop with labels, PUBLIC, ALIGN and the data directives, and
// the instruction builder.  Expressions, references and operands are in
// rax86int_operands.cpp.
#include "cpu/x86/rax86int.h"

#include <utility>

#include "codegen/aasmtai.h"
#include "codegen/procinfo.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/intelregnames.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "parser/psub.h"
#include "scanner/scanner.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Indexed directly by tasmtoken when consume reports a mismatch, so the entries must stand in enum
// order. The fixed array size rejects a surplus entry, but a forgotten one shifts the names after
// it and leaves a null pointer at the end.
const char* const intel_token_names[tx86intreader::tasmtoken_count] = {
    "", "Label", "LLabel", "String", "Integer", ",", "[", "]", "(", ")", ":", ".", "+", "-", "*", ";",
    "identifier", "register", "opcode", "/",
    // directives
    "", "", "", "", "", "", "END",
    // operators
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "sizeof", "vmtoffset", "", "type", "ptr", "mod",
    "shl", "shr", "not", "and", "or", "xor", "wrt", "..gotpcrel",
    ""};

}  // namespace

const char* tx86intreader::token_name(tasmtoken token) { return intel_token_names[token]; }

namespace {

// Entry i belongs to token AS_ALIGN + i. The assertion below catches a differing count but not a
// differing order, so a new word and its token must be added at the same position in both.
const char* const intel_directive_words[] = {"ALIGN", "DB", "DW", "DD", "DQ", "PUBLIC", "END"};
static_assert(std::size(intel_directive_words) == tx86intreader::AS_END - tx86intreader::AS_ALIGN + 1);

// Paired with the tokens from AS_BYTE on in the same way. The words are upper case because
// is_operator compares them with text that the scanner has already upper-cased.
const char* const intel_operator_words[] = {
    "BYTE", "WORD", "DWORD", "QWORD", "TBYTE", "DQWORD", "OWORD", "XMMWORD", "YWORD", "YMMWORD",
    "NEAR", "FAR",  "HIGH",  "LOW",   "OFFSET", "SIZEOF", "VMTOFFSET", "SEG", "TYPE", "PTR",
    "MOD",  "SHL",  "SHR",   "NOT",   "AND",   "OR",     "XOR",   "WRT", "GOTPCREL"};
static_assert(std::size(intel_operator_words) == tx86intreader::AS___GOTPCREL - tx86intreader::AS_BYTE + 1);

bool intel_is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool intel_is_digit(char c) { return c >= '0' && c <= '9'; }
bool intel_is_hex_digit(char c) { return intel_is_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
// Neither '@' nor '$' is included; the scanning loops that accept them test for them beside this
// call, because they are allowed only in certain kinds of names.
bool intel_is_identifier_char(char c) { return intel_is_letter(c) || intel_is_digit(c) || c == '_'; }

// The characters at which the scanner does not take a token's position and
// which never start a statement word.
bool intel_is_position_neutral(char c) { return c == 10 || c == 13 || c == '(' || c == '/' || c == ';' || c == '{'; }

// The cast to unsigned char keeps characters above 127 from becoming negative table indexes where
// char is signed.
char intel_upcase(char c) { return static_cast<char>(upper_case_table[static_cast<unsigned char>(c)]); }

}  // namespace

// Both places that create a Tx86Instruction pass this record, so that its operand slots hold
// Tx86IntelOperand objects. The static_cast in read_instruction depends on that.
const TOperand_class Tx86IntelOperand_record{Tx86IntelOperand::static_class(),
                                             []() -> TOperand* { return create<Tx86IntelOperand>(); }};

tx86intreader::tx86intreader() {
  opcode_table = new std::unordered_map<std::string, int>();
  // The condition families are no mnemonics of their own: their stems are
  // recognised only with a condition.
  for (std::size_t op = 1; op < TAsmOp_count; ++op) {
    if (op == A_Jcc || op == A_CMOVcc || op == A_SETcc) continue;
    // Keys are upper case, so a lookup must pass upper-cased text. emplace leaves an existing key
    // alone, so of several opcodes sharing a name the one with the lowest number is found.
    opcode_table->emplace(upcase_ansistring(x86_intel_opcode_names[op]), static_cast<int>(op));
  }
}

// ---------------------------------------------------------------------------
// Recognisers.

bool tx86intreader::is_opcode(const std::string& text) {
  // Cleared before the lookup, so a failed call also forgets the opcode, condition and size of the
  // word before it. A caller that still needs them has to save them first.
  current_opcode = A_NONE;
  current_condition = C_None;
  current_opsize = S_NO;
  // Whole names come before the families, so that JMP is found as itself and is not tried as J
  // with a condition "MP".
  const auto found = opcode_table->find(text);
  if (found != opcode_table->end()) {
    current_opcode = static_cast<TAsmOp>(found->second);
    current_token = AS_OPCODE;
    return true;
  }
  static const struct {
    const char* stem;
    TAsmOp opcode;
  } families[] = {{"CMOV", A_CMOVcc}, {"J", A_Jcc}, {"SET", A_SETcc}};
  for (const auto& family : families) {
    const std::string stem = family.stem;
    if (text.size() <= stem.size() || text.compare(0, stem.size(), stem) != 0) continue;
    // Four characters suffice because x86 condition names have at most three letters: CMOVNE
    // leaves "NE", which matches, while JNBEX leaves "NBEX", which does not, so trailing letters
    // are never dropped silently.
    const std::string rest = text.substr(stem.size(), 4);
    for (std::size_t c = C_A; c < TAsmCond_count; ++c) {
      if (rest == upcase_ansistring(x86_condition_names[c])) {
        current_opcode = family.opcode;
        current_condition = static_cast<TAsmCond>(c);
        current_token = AS_OPCODE;
        return true;
      }
    }
  }
  return false;
}

bool tx86intreader::is_operator(const std::string& text) {
  for (int t = AS_BYTE; t <= AS___GOTPCREL; ++t) {
    if (text == intel_operator_words[t - AS_BYTE]) {
      current_token = static_cast<tasmtoken>(t);
      return true;
    }
  }
  return false;
}

bool tx86intreader::is_directive(const std::string& text) {
  for (int t = AS_ALIGN; t <= AS_END; ++t) {
    if (text == intel_directive_words[t - AS_ALIGN]) {
      current_token = static_cast<tasmtoken>(t);
      return true;
    }
  }
  return false;
}

bool tx86intreader::is_register(const std::string& text) {
  // The scanner's text is upper case while the register names are searched in lower case, hence
  // the conversion back.
  const TRegister r = intel_register_by_name(shortstring(lowercase_ansistring(text)));
  if (r == NR_NO) return false;
  // The flags register and its single flags are no operands.
  if (register_type_of(r) == R_SPECIALREGISTER && superregister_of(r) == 6) return false;
  current_register = r;
  current_token = AS_REGISTER;
  return true;
}

// A lone "@" is no label: at least one more character must follow it.
bool tx86intreader::is_local_label(const std::string& text) { return text.size() > 1 && text[0] == '@'; }

// Looks at current_opcode, which outlives the token that set it. It therefore still answers true
// while the words after a prefix are being scanned.
bool tx86intreader::is_prefix_or_override_opcode() const {
  return is_x86_prefix_opcode(current_opcode) || is_x86_override_opcode(current_opcode);
}

// ---------------------------------------------------------------------------
// Scanner.

void tx86intreader::next_char() { active_scanner->next_asm_char(); }

// Reads the first word of a statement: a label, an opcode, a directive or a target directive. It
// relies on read_token having set current_token to AS_NONE, since some error paths here return
// without setting a token.
void tx86intreader::read_statement_start_word() {
  if (current_char == '.') {
    token_text = ".";
    next_char();
    while (intel_is_identifier_char(current_char)) {
      token_text += current_char;
      next_char();
    }
    token_text_as_written = token_text;
    statement_start = false;
    if (is_target_directive(token_text)) {
      current_token = AS_TARGET_DIRECTIVE;
      return;
    }
    emit_message1(asmr_e_not_directive_local_symbol, token_text);
    return;
  }
  bool has_at = false;
  std::string written;
  for (;;) {
    const char c = current_char;
    // The characters '$', '&' and '?' count only once an '@' has been seen, so "@a$1" is one word
    // while "a$1" ends after "a".
    if (intel_is_identifier_char(c) || c == '@') {
      has_at = has_at || c == '@';
    } else if (!(has_at && (c == '$' || c == '&' || c == '?'))) {
      break;
    }
    written += c;
    next_char();
  }
  token_text_as_written = written;
  token_text = upcase_ansistring(written);
  while (current_char == ' ' || current_char == '\t') next_char();
  // Blanks before the colon have been skipped, so "name :" is a label too.
  if (current_char == ':') {
    next_char();
    current_token = token_text.size() > 0 && token_text[0] == '@' ? AS_LLABEL : AS_LABEL;
    // The word after a label is again the start of a statement, which allows an instruction or
    // another label on the same line.
    statement_start = true;
    return;
  }
  // Cleared before the word is judged. A character such as '[' yields an empty word and is not
  // consumed, so with the flag still on the next read_token would come back here at the same
  // character.
  statement_start = false;
  if (has_at) {
    emit_message(asmr_e_non_label_pattern_contains);
    return;
  }
  // With in_expression on, mnemonics are not looked up, so only a directive is accepted here.
  if (!in_expression && is_opcode(token_text)) return;
  if (is_directive(token_text)) return;
  emit_message1(asmr_e_unrecognized_opcode, token_text_as_written);
  current_token = AS_NONE;
}

// Collects hexadecimal digits first and settles the base afterwards, because the suffix comes
// last. A hexadecimal number must start with a digit, as read_token sends words starting with a
// letter to read_identifier_token.
void tx86intreader::read_number() {
  std::string digits;
  digits += current_char;
  next_char();
  while (intel_is_hex_digit(current_char)) {
    digits += intel_upcase(current_char);
    next_char();
  }
  int base = 10;
  const char after = intel_upcase(current_char);
  // B is both a hexadecimal digit and the binary suffix, so the character after it decides. "101b"
  // loses its B and becomes 5 in base 2; "0bh" keeps it, since an H follows, and becomes 11.
  if (digits.back() == 'B' && after != 'H') {
    digits.pop_back();
    base = 2;
  } else if (after == 'H') {
    base = 16;
    next_char();
  } else if (after == 'O') {
    base = 8;
    next_char();
  }
  // The text is rewritten in decimal, so users of an AS_INTNUM token need not know the base: "17o"
  // arrives as "15".
  token_text = std::to_string(parse_number_in_base(digits, base));
  token_text_as_written = token_text;
  current_token = AS_INTNUM;
}

void tx86intreader::read_string() {
  const char quote = current_char;
  std::string text;
  next_char();
  for (;;) {
    if (current_char == 10 || current_char == 13) emit_message(scan_f_string_exceeds_line);
    // A quote followed by another stands for one quote character: the first is skipped and the
    // second falls through to the append, so 'it''s' gives it's. Any other character after the
    // quote ends the string.
    if (current_char == quote) {
      next_char();
      if (current_char != quote) break;
    }
    text += current_char;
    next_char();
  }
  token_text = text;
  token_text_as_written = text;
  current_token = AS_STRING;
}

void tx86intreader::read_identifier_token() {
  std::string written;
  while (intel_is_identifier_char(current_char)) {
    written += current_char;
    next_char();
  }
  token_text_as_written = written;
  token_text = upcase_ansistring(written);
  // The instruction after a prefix on the same line.
  if (!in_expression && is_prefix_or_override_opcode()) {
    // is_opcode wipes these three fields even when it finds nothing; putting them back keeps the
    // prefix current if this word is no mnemonic.
    const TAsmOp saved_opcode = current_opcode;
    const TAsmCond saved_condition = current_condition;
    const topsize saved_size = current_opsize;
    if (is_opcode(token_text)) return;
    current_opcode = saved_opcode;
    current_condition = saved_condition;
    current_opsize = saved_size;
  }
  if (token_text == "ST" && current_char == '(') {
    // st(0) ... st(7); a malformed one stands for the stack top, so that
    // one mistake gives one message.
    bool failed = false;
    // The name is rebuilt without inner blanks, so "st( 3 )" becomes "ST(3)", the form looked up
    // by is_register.
    token_text += '(';
    next_char();
    while (current_char == ' ' || current_char == '\t') next_char();
    if (current_char >= '0' && current_char <= '7') {
      token_text += current_char;
      next_char();
    } else {
      emit_message(asmr_e_invalid_floating_point_register);
      failed = true;
      // Swallows a digit out of range so that the closing parenthesis is still found. "st(9)"
      // gives one message, consumes the ')' and goes on as "ST".
      if (intel_is_digit(current_char)) next_char();
    }
    while (current_char == ' ' || current_char == '\t') next_char();
    if (current_char == ')') {
      token_text += ')';
      next_char();
    } else if (!failed) {
      emit_message(asmr_e_invalid_floating_point_register);
      failed = true;
    }
    if (failed) token_text = "ST";
    token_text_as_written = token_text;
  }
  // Reserved words win over Pascal names here. A symbol that shares its spelling with a register
  // or an operator must be written with '&', which read_token turns into AS_ID without these
  // checks.
  if (is_directive(token_text) || is_operator(token_text) || is_register(token_text)) return;
  current_token = AS_ID;
  // A unit-qualified name.
  while (current_char == ' ' || current_char == '\t') next_char();
  if (current_char == '.') {
    tsym* symbol = nullptr;
    TSymtable* table = nullptr;
    // Only a dot after a unit name is joined, giving one token of the form UNIT.NAME. After any
    // other symbol the dot stays in the input and becomes AS_DOT.
    if (lookup_symbol(shortstring(token_text), symbol, table) && symbol->sym_kind == unitsym &&
        (table->table_kind == globalsymtable || table->table_kind == staticsymtable)) {
      token_text += '.';
      next_char();
      if (current_char == '@') next_char();
      std::string rest;
      while (intel_is_identifier_char(current_char) || current_char == '$') {
        rest += current_char;
        next_char();
      }
      token_text += upcase_ansistring(rest);
      token_text_as_written = token_text;
    }
  }
}

// Delivers one token in current_token, with upper-cased text for lookups and the written spelling
// for messages. The statement_start flag chooses between two scanners: the first word of a
// statement goes to read_statement_start_word, the rest through the switch below.
void tx86intreader::read_token() {
  previous_token = current_token;
  current_token = AS_NONE;
  token_text.clear();
  token_text_as_written.clear();
  for (;;) {
    while (current_char == ' ' || current_char == '\t') next_char();
    const char c = current_char;
    if (!intel_is_position_neutral(c)) active_scanner->publish_token_position();
    // Line ends, semicolons and possible comment starts bypass this branch, so the flag survives
    // empty lines and comments until a real word appears.
    if (statement_start && !intel_is_position_neutral(c)) {
      read_statement_start_word();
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
      case '\'':
      case '"': read_string(); return;
      case '$': {
        next_char();
        std::string digits;
        while (intel_is_hex_digit(current_char)) {
          digits += current_char;
          next_char();
        }
        // As in read_number, the value is passed on in decimal: "$1F" becomes "31".
        token_text = std::to_string(parse_number_in_base(digits, 16));
        token_text_as_written = token_text;
        current_token = AS_INTNUM;
        return;
      }
      case '&': {
        next_char();
        std::string written;
        while (intel_is_identifier_char(current_char)) {
          written += current_char;
          next_char();
        }
        token_text_as_written = written;
        token_text = upcase_ansistring(written);
        // No keyword or register lookup takes place, so "&eax" names a symbol called EAX.
        current_token = AS_ID;
        return;
      }
      case '@': {
        std::string written;
        while (intel_is_identifier_char(current_char) || current_char == '@' || current_char == '$' ||
               current_char == '&' || current_char == '?') {
          written += current_char;
          next_char();
        }
        token_text_as_written = written;
        token_text = upcase_ansistring(written);
        // Labels in operand position arrive as plain identifiers; AS_LLABEL is produced only where
        // the label is defined.
        current_token = AS_ID;
        return;
      }
      case '(':
        next_char();
        if (current_char == '*') {
          // A comment produces no token: the loop starts over with the token fields still cleared.
          active_scanner->skip_paren_comment(true);
          continue;
        }
        current_token = AS_LPAREN;
        return;
      case '{':
        active_scanner->skip_brace_comment(true);
        continue;
      case '/':
        next_char();
        if (current_char == '/') {
          while (current_char != 10 && current_char != 13 && current_char != 26 && current_char != 0) next_char();
          // The line end has not been consumed, so the next round returns it as the separator that
          // closes the statement.
          continue;
        }
        current_token = AS_SLASH;
        return;
      case ')': next_char(); current_token = AS_RPAREN; return;
      case '*': next_char(); current_token = AS_STAR; return;
      case '+': next_char(); current_token = AS_PLUS; return;
      case ',': next_char(); current_token = AS_COMMA; return;
      case '-': next_char(); current_token = AS_MINUS; return;
      case '.': next_char(); current_token = AS_DOT; return;
      case ':': next_char(); current_token = AS_COLON; return;
      case '[': next_char(); current_token = AS_LBRACKET; return;
      case ']': next_char(); current_token = AS_RBRACKET; return;
      default: break;
    }
    if (intel_is_digit(c)) {
      read_number();
      return;
    }
    if (intel_is_letter(c) || c == '_') {
      read_identifier_token();
      return;
    }
    active_scanner->fail_on_illegal_char(c);
  }
}

// Checks the current token and then moves on, even after a mismatch. The read replaces token_text,
// so callers copy the text they need before calling.
bool tx86intreader::consume(tasmtoken token) {
  const bool matched = current_token == token;
  if (!matched) emit_message2(scan_f_syntax_error_expected_but, token_name(token), token_name(current_token));
  // An AS_NONE token comes from a word that has already been reported; skipping it avoids further
  // messages about the same word.
  do read_token();
  while (current_token == AS_NONE);
  return matched;
}

// Skips the rest of a faulty statement without consuming the separator or END, so the caller's
// loop still sees the token that ends it. With stop_at_comma the next operand can still be read.
void tx86intreader::recover_consume(bool stop_at_comma) {
  while (current_token != AS_SEPARATOR && current_token != AS_END) {
    if (stop_at_comma && current_token == AS_COMMA) break;
    read_token();
  }
}

// ---------------------------------------------------------------------------
// Statements.

void tx86intreader::read_label_statement() {
  TAsmLabel* label = nullptr;
  // The label is searched by its upper-case text, while the global symbol below takes the spelling
  // from the source.
  if (get_label_of_pascal_label(shortstring(token_text), label, true)) {
    // The global symbol is written only if the binding is already global at this point, so PUBLIC
    // has to come before the label itself.
    if (label->binding == AB_GLOBAL) concat_global_label_symbol(current_list, shortstring(token_text_as_written));
    concat_label(current_list, label);
  } else {
    emit_message1(asmr_e_unknown_label_identifier, token_text);
  }
  consume(AS_LABEL);
}

// Gives Pascal labels global binding, which read_label_statement consults when it reaches their
// definition. Local labels are refused, and naming a label twice is harmless because the second
// time its binding is already global.
void tx86intreader::read_public_names() {
  consume(AS_PUBLIC);
  for (;;) {
    if (current_token != AS_ID) {
      consume(AS_ID);  // fatal
      return;
    }
    const std::string name = token_text;
    if (is_local_label(name)) {
      emit_message1(asmr_e_local_label_cannot_declared, token_text_as_written);
    } else {
      tsym* symbol = nullptr;
      TSymtable* table = nullptr;
      if (!lookup_symbol(shortstring(name), symbol, table) || symbol->sym_kind != labelsym) {
        emit_message1(asmr_e_unknown_label_identifier, token_text_as_written);
      } else {
        auto* pascal_label = static_cast<tlabelsym*>(symbol);
        const bool was_defined = pascal_label->defined;
        TAsmLabel* label = nullptr;
        get_label_of_pascal_label(shortstring(name), label, false);
        if (label->binding != AB_GLOBAL) {
          // Once the label has been defined its position is past, and changing the binding could
          // no longer produce the global symbol there.
          if (was_defined)
            emit_message1(asmr_e_label_can_only_declared, token_text_as_written);
          else
            label->binding = AB_GLOBAL;
        }
      }
    }
    consume(AS_ID);
    if (current_token != AS_COMMA) break;
    consume(AS_COMMA);
  }
}

// Reads a list of constants of element_size bytes each. The token that ends the list is left for
// read_assembler_block, which handles it as a separator or as the next statement.
void tx86intreader::build_data_constants(int element_size) {
  for (;;) {
    switch (current_token) {
      case AS_STRING: {
        std::string text = token_text;
        // For DB a string gives as many bytes as it has characters. For larger elements it fills
        // exactly one: with DW, 'a' becomes the letter and a zero byte.
        if (element_size > 1) {
          if (static_cast<int>(text.size()) > element_size) {
            emit_message(scan_f_string_exceeds_line);
            text.resize(element_size);
          }
          text.resize(element_size, '\0');
        }
        consume(AS_STRING);
        if (current_token != AS_COMMA && current_token != AS_SEPARATOR && current_token != AS_END)
          emit_message(asmr_e_invalid_string_expression);
        concat_string(current_list, text);
        break;
      }
      case AS_INTNUM: case AS_LBRACKET: case AS_LPAREN: case AS_PLUS: case AS_MINUS: case AS_ID: case AS_BYTE:
      case AS_WORD: case AS_DWORD: case AS_QWORD: case AS_TBYTE: case AS_DQWORD: case AS_OWORD: case AS_XMMWORD:
      case AS_YWORD: case AS_YMMWORD: case AS_OFFSET: case AS_NOT: {
        const tconstsymbolexpression e = build_const_symbol_expression({cseif_referencelike});
        if (!e.symbol_name.empty()) {
          if (element_size != 4) emit_message1(asmr_w_constant_symbol_address_not, e.symbol_name);
          current_list->append_item(tai_const::new_symbol_address_plus_offset(symbol_of_expression(e), e.value));
        } else {
          concat_integer_constant(current_list, e.value, element_size);
        }
        break;
      }
      case AS_COMMA: consume(AS_COMMA); break;
      // Besides the end of the line, the start of another statement also ends the list; none of
      // these tokens is consumed.
      case AS_SEPARATOR: case AS_OPCODE: case AS_END: case AS_ALIGN: case AS_DB: case AS_DW: case AS_DD: case AS_DQ:
        return;
      default:
        emit_message(asmr_e_assembler_syntax_error_constant);
        recover_consume(false);
        return;
    }
  }
}

// Sets the opcode of the instruction and returns true when operands may follow. False means that a
// prefix stands alone. The pointer is passed by reference because an earlier prefix is emitted and
// its object replaced by a new one.
bool tx86intreader::build_opcode(Tx86Instruction*& instruction) {
  while (is_prefix_or_override_opcode()) {
    instruction->opcode = current_opcode;
    instruction->condition = current_condition;
    instruction->opsize = current_opsize;
    instruction_opcode_ = current_opcode;
    // This read may already recognise the next mnemonic and overwrite current_opcode, which is why
    // the prefix was copied into the instruction first. The loop condition then tests the new
    // opcode, so several prefixes in a row are emitted one by one.
    consume(AS_OPCODE);
    while (current_token == AS_SEPARATOR) consume(AS_SEPARATOR);
    // The prefix stays the instruction; what follows is the next statement.
    if (current_token != AS_OPCODE) return false;
    // The prefix becomes an instruction of its own before what follows.
    instruction->emit_to_list(current_list);
    // The pointer is set to null before the new object is created, so if creation throws, the
    // handler in read_instruction does not free the old object twice.
    free_and_nil(instruction);
    instruction = create<Tx86Instruction>(Tx86IntelOperand_record);
  }
  TAsmOp op = current_opcode;
  // Stored before the mapping below, so this member keeps the mnemonic as written while the
  // instruction gets the 16-bit form with its W name.
  instruction_opcode_ = op;
  switch (op) {
    case A_POPF: op = A_POPFW; break;
    case A_PUSHF: op = A_PUSHFW; break;
    case A_PUSHA: op = A_PUSHAW; break;
    case A_POPA: op = A_POPAW; break;
    default: break;
  }
  instruction->opcode = op;
  instruction->condition = current_condition;
  instruction->opsize = current_opsize;
  consume(AS_OPCODE);
  return true;
}

void tx86intreader::read_instruction() {
  auto* instruction = create<Tx86Instruction>(Tx86IntelOperand_record);
  try {
    instruction->file_position = current_file_position;
    const bool has_operands = build_opcode(instruction);
    // Slots count from 1 to max_operands, not from 0.
    auto operand_at = [instruction](int n) -> Tx86IntelOperand& {
      return *static_cast<Tx86IntelOperand*>(instruction->operands[n]);
    };
    // Written left to right, stored from slot 4 downwards.
    int slot = max_operands;
    bool far_constant = false;
    bool empty_reported = false;
    bool done = !has_operands;
    while (!done) {
      switch (current_token) {
        case AS_COMMA:
          // An empty operand is reported once for the instruction, whether it is noticed here at
          // the comma or after the loop.
          if (operand_at(slot).opr.kind == OPR_NONE && !empty_reported) {
            emit_message(asmr_e_assembler_syntax_error);
            empty_reported = true;
          }
          if (slot == 1) {
            // The fourth operand stays as it is; the rest is skipped.
            emit_message(asmr_e_too_many_operands_line);
            recover_consume(false);
            break;
          }
          --slot;
          consume(AS_COMMA);
          break;
        case AS_COLON:
          far_constant = true;
          // A colon can only separate the first two operands, as in a far target written
          // segment:offset. After an earlier comma or colon the slot is 3 or less and the rest is
          // skipped.
          if (slot <= 3) {
            emit_message(asmr_e_too_many_operands_line);
            recover_consume(false);
            break;
          }
          --slot;
          consume(AS_COLON);
          break;
        case AS_NEAR:
        case AS_FAR:
          if (current_token == AS_NEAR) {
            emit_message(asmr_w_near_ignored);
            instruction->opsize = S_NEAR;
          } else {
            emit_message(asmr_w_far_ignored);
            instruction->opsize = S_FAR;
          }
          consume(current_token);
          if (current_token == AS_PTR) {
            consume(AS_PTR);
            // A jump or call to "near ptr label" goes to the label: its
            // operand is what follows, not the memory at the label.
            if (!is_x86_jump_or_call_opcode(instruction->opcode)) operand_at(slot).make_memory_reference();
          }
          break;
        case AS_SEPARATOR:
        case AS_END: done = true; break;
        default: build_operand(operand_at(slot), false); break;
      }
    }
    // Slots slot..4 hold the operands as written; moved down to 1.. they
    // are in source-first order.
    int count = 0;
    // An untouched first slot means no operands. Otherwise two operands leave slot at 3, and 4 - 3
    // + 1 gives 2.
    if (!(slot == max_operands && operand_at(slot).opr.kind == OPR_NONE)) count = max_operands - slot + 1;
    // For "mov eax, ebx" slot 4 holds eax and slot 3 ebx; the swaps put ebx in 1 and eax in 2.
    // Ascending order also works when the ranges overlap, and swapping instead of copying keeps
    // each operand object in exactly one slot.
    for (int i = 1; i <= count; ++i) std::swap(instruction->operands[i], instruction->operands[slot + i - 1]);
    instruction->operand_count = static_cast<std::uint8_t>(count);
    for (int i = 1; i <= count; ++i) {
      const TOprType kind = operand_at(i).opr.kind;
      if (far_constant) {
        if (kind != OPR_CONSTANT) {
          emit_message(asmr_e_illegal_expression);
          break;
        }
      } else if (kind == OPR_NONE) {
        if (!empty_reported) emit_message(asmr_e_assembler_syntax_error);
        break;
      }
    }
    const TAsmOp op = instruction->opcode;
    if (is_x86_string_instruction(op)) {
      // Turns a position in written order, counted from 0, into a slot after the reversal: of two
      // operands, position 0 is slot 2 and position 1 is slot 1. The result 0 means that the
      // operand was not written, as in MOVSB without operands.
      const auto att_slot = [count](std::uint8_t intel_position) {
        return intel_position == 255 || intel_position >= count ? 0 : count - intel_position;
      };
      const int source = att_slot(x86_string_instruction_source_operand(op));
      const int destination = att_slot(x86_string_instruction_destination_operand(op));
      if (destination != 0) {
        const TOprRec& d = operand_at(destination).opr;
        // The processor always addresses the destination of a string instruction through ES, so
        // another segment could not take effect.
        if (d.kind == OPR_REFERENCE && d.reference.segment != NR_NO && d.reference.segment != NR_ES)
          emit_message_at(instruction->file_position, asmr_e_cannot_override_es_segment);
      }
      // One address size applies to the whole instruction, so for example (esi) and (di) cannot be
      // combined.
      if (source != 0 && destination != 0 && operand_at(source).opr.kind == OPR_REFERENCE &&
          operand_at(destination).opr.kind == OPR_REFERENCE &&
          x86_reference_address_size(operand_at(source).opr.reference) !=
              x86_reference_address_size(operand_at(destination).opr.reference))
        emit_message_at(instruction->file_position, asmr_e_address_sizes_do_not);
    }
    if (count == 1 && operand_at(1).has_type_cast && operand_at(1).type_size > 0)
      operand_at(1).apply_byte_size(operand_at(1).type_size, true);
    const tinsattributes attributes = get_x86_opcode_attribute_bytes(op);
    if (attributes.has_sse_avx_forms) {
      switch (attributes.memory_size) {
        case msiXMem32: case msiXMem64: case msiYMem32: case msiYMem64: case msiVMemMultiple: case msiVMemRegSize:
          for (int i = 1; i <= count; ++i) {
            TOprRec& o = operand_at(i).opr;
            // In vector-indexed addressing only the index may be a vector register, but the
            // reference can arrive with it as the base. The cases below move it.
            if (o.kind != OPR_REFERENCE || register_type_of(o.reference.base) != R_MMREGISTER) continue;
            treference& ref = o.reference;
            if (ref.index == NR_NO) {
              ref.index = ref.base;
              ref.base = NR_NO;
            } else if (register_type_of(ref.index) == R_INTREGISTER && subregister_of(ref.index) == R_SUBD) {
              // "[xmm0+eax]" becomes base eax with index xmm0. In "[xmm0+eax*4]" the scale belongs
              // to eax, which would have to be the base, and a base cannot be scaled, so this is
              // an error.
              if (ref.scale_factor <= 1)
                std::swap(ref.base, ref.index);
              else
                emit_message(asmr_e_invalid_reference_syntax);
            }
          }
          break;
        default: break;
      }
    }
    instruction->check_non_commutative_opcodes();
    instruction->add_reference_sizes();
    instruction->set_instruction_opsize();
    instruction->check_operand_sizes();
    instruction->emit_to_list(current_list);
  } catch (...) {
    // Frees whichever object the variable now refers to, which may be a replacement made by
    // build_opcode.
    free_object(instruction);
    throw;
  }
  // Emitting does not hand over the object; it is still owned here and released after its last
  // use.
  free_object(instruction);
}

TAsmList* tx86intreader::read_assembler_block() {
  emit_message1(asmr_d_starting_styled_assembler_parsing, "intel");
  // Set afresh because a block that aborted inside a data directive leaves in_expression on.
  in_expression = false;
  statement_start = true;
  current_list = TAsmList::create_list();
  // A block that aborts leaves no list behind; the finished one is handed
  // over below.
  struct tlistguard {
    // A reference to the member, not a copy of the pointer, so that clearing current_list on
    // success also disarms the guard.
    TAsmList*& list;
    ~tlistguard() { free_and_nil(list); }
  } guard{current_list};
  // Operands may name parameters: their locations must be known.
  if (!parsing_generic && current_procinfo != nullptr && current_procinfo->procdef != nullptr)
    current_procinfo->compute_parameter_area_size();
  read_token();
  for (;;) {
    switch (current_token) {
      case AS_LABEL: read_label_statement(); break;
      case AS_LLABEL: {
        TAsmLabel* label = nullptr;
        find_or_create_local_label(token_text, label, true);
        concat_label(current_list, label);
        consume(AS_LLABEL);
        break;
      }
      case AS_OPCODE: read_instruction(); break;
      case AS_ALIGN: {
        consume(AS_ALIGN);
        concat_alignment(current_list, build_const_expression());
        if (current_token != AS_SEPARATOR) consume(AS_SEPARATOR);
        break;
      }
      case AS_SEPARATOR: consume(AS_SEPARATOR); break;
      case AS_DB:
      case AS_DW:
      case AS_DD: {
        const int size = current_token == AS_DB ? 1 : current_token == AS_DW ? 2 : 4;
        // Must be on before consume, which already reads the first constant. It is turned off
        // after the list, when the token that ended it has been read but the next statement
        // normally has not.
        in_expression = true;
        consume(current_token);
        build_data_constants(size);
        in_expression = false;
        break;
      }
      case AS_PUBLIC: read_public_names(); break;
      case AS_END: {
        // Local labels may be used before they are defined, so they can be checked only when the
        // whole block has been read.
        check_local_labels();
        emit_message1(asmr_d_finished_styled_assembler_parsing, "intel");
        TAsmList* list = current_list;
        current_list = nullptr;
        return list;
      }
      case AS_TARGET_DIRECTIVE:
        // Whatever the handler leaves on the line is skipped up to the separator, so it is not
        // read as a statement.
        handle_target_directive();
        recover_consume(false);
        break;
      case AS_NONE:
        // What made the token nothing has been reported.
        read_token();
        recover_consume(false);
        break;
      default:
        emit_message(asmr_e_assembler_syntax_error);
        recover_consume(false);
        break;
    }
  }
}

}  // namespace qxc
