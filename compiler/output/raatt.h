// The GNU-syntax inline-assembler reader: cuts the block's characters into
// tokens, reads labels, local labels and the data and section directives,
// evaluates constant expressions, and leaves instructions to the
// processor's subclass.
//
// `tattreader`, the GNU-syntax reader frame the processor readers derive
// from: the tokens `tasmtoken` with their names, the token reader over the
// scanner's characters (`next_asm_char`; comments, strings 02001, numbers
// with prefixes 07067, statement words: labels, local labels, directives
// 07076, opcodes through the processor 07053, in qxca64 with the condition
// suffix after '.', in qxcppc64 with the record form's '.' and a hint '+' or
// '-'), `expect_token` (02003), `skip_to_statement_end`, the expression
// builder `evaluate_expression_tokens` (07006, 07007, 07009 to 07013, 07022,
// 07078; in qxcppc64 an expression ends before "@", and 07049 when it ends
// with an operator), `parse_constant_expression`,
// `parse_constant_or_symbol_operand`, `parse_record_field_offset` (07004),
// the directives `.byte` `.word` `.long` `.quad` `.globl` `.align` (07080)
// `.balign` `.p2align` `.ascii` `.asciz` `.lcomm` `.comm` `.single` `.double`
// `.tfloat` `.tcfloat` `.data` `.text` `.init` `.fini` `.rva` (07115) `.set`
// `.weak` `.section`, the block loop `read_assembler_block` (07000/07001,
// Pascal labels 07062, 07047, 07075); the processor gives
// `parse_instruction`, `recognise_opcode`, `try_register_name` and its opcode
// names.
//
// The inline-assembler readers (rasm, rautils, raatt) include, beyond the
// rule of output/, symbols/ (the Pascal names operands refer to) and
// scanner/scanner.h (the characters of the block).
#pragma once

#include <cstdint>
#include <string>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/msgidx.h"
#include "output/rasm.h"
#include "output/rautils.h"

namespace qxc {

enum tasmtoken : std::uint8_t {
  AS_NONE, AS_LABEL, AS_LLABEL, AS_STRING, AS_INTNUM, AS_REALNUM, AS_COMMA, AS_LPAREN, AS_RPAREN, AS_COLON,
  AS_DOT, AS_PLUS, AS_MINUS, AS_STAR, AS_SEPARATOR, AS_ID, AS_REGISTER, AS_OPCODE, AS_SLASH, AS_DOLLAR,
  AS_HASH, AS_LSBRACKET, AS_RSBRACKET, AS_LBRACKET, AS_RBRACKET, AS_EQUAL,
  // the directives, in the order of their names
  AS_DB, AS_DW, AS_DD, AS_DQ, AS_GLOBAL, AS_ALIGN, AS_BALIGN, AS_P2ALIGN, AS_ASCII, AS_ASCIIZ, AS_LCOMM,
  AS_COMM, AS_SINGLE, AS_DOUBLE, AS_EXTENDED, AS_CEXTENDED, AS_DATA, AS_TEXT, AS_INIT, AS_FINI, AS_RVA,
  AS_SET, AS_WEAK, AS_SECTION,
  AS_END, AS_TYPE, AS_SIZEOF, AS_VMTOFFSET, AS_MOD, AS_SHL, AS_SHR, AS_NOT, AS_AND, AS_OR, AS_XOR, AS_NOR,
  AS_AT, AS_RELTYPE, AS_TARGET_DIRECTIVE
};
inline constexpr int tasmtoken_count = static_cast<int>(AS_TARGET_DIRECTIVE) + 1;
// The printable name of a token, as messages show it.
const char* asm_token_name(tasmtoken token);

// The result of an expression: its value and the one relocatable symbol
// it may add (empty name: none).
struct tasmexpression {
  std::int64_t value = 0;
  shortstring symbol_name;
  TAsmsymtype symbol_type = AT_DATA;
};

class tattreader : public tasmreader {
  QXC_CLASS(tattreader, tasmreader)

  TAsmList* read_assembler_block() override;

  // The processor's part.
  virtual void parse_instruction() = 0;
  // Sets the processor's opcode state from an upper-case word.
  virtual bool recognise_opcode(const std::string& text) = 0;
  virtual bool try_register_name(const std::string& text);
  virtual bool accepts_target_directive(const std::string& /*text*/) { return false; }
  virtual void read_after_percent();
  virtual void read_after_dollar();
  virtual void process_target_directive() {}
  // The processor's opcode names, from 1 to the count less one.
  virtual int opcode_count() const = 0;
  virtual const char* opcode_name(int opcode) const = 0;

  void read_next_token();
  // Fatal 02003 when the current token is another one; reads on in any case.
  bool expect_token(tasmtoken token);
  void skip_to_statement_end(bool stop_at_comma);
  bool is_directive(const std::string& text);
  static bool names_local_label(const std::string& text);

  void parse_integer_values(int size);
  void parse_real_values(int kind);
  void parse_string_values(bool zero_terminated);
  void parse_rva_values();

  tasmexpression evaluate_expression_tokens(bool allow_reference, bool stop_at_brackets, bool need_dollar);
  std::int64_t parse_constant_expression(bool allow_reference, bool between_brackets);
  void parse_constant_or_symbol_operand(TOperand& operand);
  // Reads ".name" steps after the current identifier.
  void parse_record_field_offset(const std::string& start, std::int64_t& offset, std::int64_t& size,
                                 shortstring& routine_name, bool vmt_offset_wanted, bool& type_cast);

  tasmtoken current_token = AS_NONE;
  tasmtoken previous_token = AS_NONE;
  std::string token_text;
  TRegister current_register = 0;
  TAsmList* current_list = nullptr;

 protected:
  void build_opcode_table();

 private:
  void next_char();
  void read_identifier_chars();
  void read_dot_word();
  void read_number_from_zero();
  void read_statement_word();
  void append_section(TAsmSectiontype type);
  // Between the values of a directive: a comma is consumed, the statement
  // end ends the list (false); anything else is consumed with the message,
  // given once per directive.
  bool step_over_list_separator(bool& reported, tmsgnumber message);
  TAsmSectiontype last_section_ = sec_code;
};

}  // namespace qxc
