// The Intel-syntax inline-assembler reader of the x86: its own scanner and
// statement loop, the data directives, constant expressions with one
// relocatable symbol, memory references in square brackets and the operand
// grammar.  Instructions are read into the common x86 instruction model,
// operands reversed into source-first order before its checks run.
//
// `tx86intreader`, the Intel-syntax inline-assembler reader over
// `tasmreader`: its own tokens (`tx86intreader::tasmtoken`, 57 kinds, and
// their message names), directive and operator keyword tables, the opcode
// table from the Intel opcode names (the condition families only with a
// condition: `CMOV`, `J`, `SET` and a condition name), the scanner (statement
// words and labels, `@` local labels, 07002, 07053, 07076; numbers with the
// suffixes H, O and B and `$` hexadecimal; strings with doubled quotes,
// 02001; `ST(n)` with 07064; unit-qualified names; comments), the statement
// loop (Pascal and local labels, `PUBLIC` with 07137 and 07138, `ALIGN`,
// `DB`/`DW`/`DD` with strings padded to the element size and symbol constants
// with 07052; `DQ` is 07047), instructions (prefixes and overrides emitted on
// their own, `pushf`/`popf`/`pusha`/`popa` as their 16-bit forms, operands
// read right to left and handed to `Tx86Instruction` source first, far
// constants, NEAR/FAR, the string-instruction segment and address-size
// checks, vector-index references); `rax86int_operands.cpp`: constant-symbol
// expressions (`tconstsymbolexpressioninputflag`, one relocatable symbol,
// OFFSET, SIZEOF, TYPE, VMTOFFSET, record fields, global array elements),
// memory references (base, index, scales 1, 2, 4 and 8 only, 07019 for any
// other, pending scales written before the register, nested and adjacent
// groups merged, 07020, segment overrides 07139/07140), and operands (size
// keywords and PTR, type casts, registers, labels, `@RESULT`, `RESULT`,
// `SELF`, `@CODE`/`@DATA` 07023, `SEG` 07044) into `Tx86IntelOperand` (the
// x86 operand with the size a keyword or cast gave).
#pragma once

#include <cstdint>
#include <string>

#include "codegen/aasmdata.h"
#include "cpu/x86/rax86.h"
#include "driver/enumset.h"
#include "output/rasm.h"

namespace qxc {

// What a constant expression may meet, and what it reports back.
enum tconstsymbolexpressioninputflag : std::uint8_t {
  cseif_needofs,        // a symbol is expected to be taken with OFFSET
  cseif_isref,          // part of a memory reference: stops before "+" or "*" and a register, "+" and "["
  cseif_startingminus,  // continues after a "-" already read
  cseif_referencelike   // size keywords with PTR and square brackets are allowed (data directives)
};
using tconstsymbolexpressioninputflags = enumset<tconstsymbolexpressioninputflag, 1>;

enum tconstsymbolexpressionoutputflag : std::uint8_t { cseof_isseg, cseof_is_farproc_entry, cseof_hasofs };
using tconstsymbolexpressionoutputflags = enumset<tconstsymbolexpressionoutputflag, 1>;

// The value of a constant expression and the one relocatable symbol it may
// hold (empty name: none).
struct tconstsymbolexpression {
  std::int64_t value = 0;
  std::string symbol_name;
  TAsmsymtype symbol_type = AT_DATA;
  // Set when the symbol is a label of the block or of the routine.
  TAsmLabel* label = nullptr;
  std::int64_t size = 0;
  tconstsymbolexpressionoutputflags out_flags;
};

// The operand as this reader fills it: the size a size keyword or a type
// cast gave, which is applied when the operand is complete.
class Tx86IntelOperand : public Tx86Operand {
  QXC_CLASS(Tx86IntelOperand, Tx86Operand)

  std::int64_t type_size = 0;
  bool refers_to_label = false;
};

extern const TOperand_class Tx86IntelOperand_record;

class tx86intreader : public tasmreader {
  QXC_CLASS(tx86intreader, tasmreader)

  // The token kinds of this reader (the GNU-syntax reader frame has its
  // own list under the same names, hence their place in the class).
  enum tasmtoken : std::uint8_t {
    AS_NONE, AS_LABEL, AS_LLABEL, AS_STRING, AS_INTNUM, AS_COMMA, AS_LBRACKET, AS_RBRACKET, AS_LPAREN, AS_RPAREN,
    AS_COLON, AS_DOT, AS_PLUS, AS_MINUS, AS_STAR, AS_SEPARATOR, AS_ID, AS_REGISTER, AS_OPCODE, AS_SLASH,
    // directives
    AS_ALIGN, AS_DB, AS_DW, AS_DD, AS_DQ, AS_PUBLIC, AS_END,
    // operators
    AS_BYTE, AS_WORD, AS_DWORD, AS_QWORD, AS_TBYTE, AS_DQWORD, AS_OWORD, AS_XMMWORD, AS_YWORD, AS_YMMWORD,
    AS_NEAR, AS_FAR, AS_HIGH, AS_LOW, AS_OFFSET, AS_SIZEOF, AS_VMTOFFSET, AS_SEG, AS_TYPE, AS_PTR, AS_MOD,
    AS_SHL, AS_SHR, AS_NOT, AS_AND, AS_OR, AS_XOR, AS_WRT, AS___GOTPCREL,
    AS_TARGET_DIRECTIVE
  };
  static constexpr int tasmtoken_count = static_cast<int>(AS_TARGET_DIRECTIVE) + 1;
  static_assert(tasmtoken_count == 57);
  // The name of a token in messages; empty for most keywords.
  static const char* token_name(tasmtoken token);

  tx86intreader();

  TAsmList* read_assembler_block() override;
  // Directives that start with "."; none in this build.
  virtual bool is_target_directive(const std::string& /*text*/) { return false; }
  virtual void handle_target_directive() {}

  // Scanner.
  void read_token();
  // Fatal 02003 when the current token is another one; then reads on to the
  // next token that is something.
  bool consume(tasmtoken token);
  // Skips to the statement's end, or also to a comma.
  void recover_consume(bool stop_at_comma);

  // Recognisers; each sets the current token when it succeeds.
  bool is_opcode(const std::string& text);
  bool is_operator(const std::string& text);
  bool is_directive(const std::string& text);
  bool is_register(const std::string& text);
  static bool is_local_label(const std::string& text);

  // Expressions.
  tconstsymbolexpression build_const_symbol_expression(tconstsymbolexpressioninputflags in_flags);
  std::int64_t build_const_expression();
  // The constant part of a memory reference: value and size.
  std::int64_t build_ref_const_expression(std::int64_t& size, bool starting_minus);
  // Reads ".name" parts after the start name while the token is ".".
  void build_record_offset_size(const std::string& start, std::int64_t& offset, std::int64_t& size,
                                std::string& routine_name, bool vmt_offset_wanted, bool& has_type_cast);

  // Operands.
  void build_reference(Tx86IntelOperand& oper);
  void build_operand(Tx86IntelOperand& oper, bool in_type_cast);
  void build_constant_operand(Tx86IntelOperand& oper);
  void add_label_operand(Tx86IntelOperand& oper, TAsmLabel* label);
  void add_references(Tx86IntelOperand& oper, Tx86IntelOperand& second);
  void add_register(Tx86IntelOperand& oper, TRegister r, std::uint8_t scale);
  void set_segment_override(Tx86IntelOperand& oper, TRegister r);

  // Statements.
  // Prefixes and overrides, each emitted before what follows it, then the
  // opcode; false when a prefix ends the statement (it is the instruction).
  bool build_opcode(Tx86Instruction*& instruction);
  void build_data_constants(int element_size);
  void read_instruction();

  tasmtoken current_token = AS_NONE;
  tasmtoken previous_token = AS_NONE;
  // Upper case, and as written.
  std::string token_text;
  std::string token_text_as_written;
  TRegister current_register = 0;
  TAsmOp current_opcode = A_NONE;
  TAsmCond current_condition = C_None;
  topsize current_opsize = S_NO;
  bool in_expression = false;
  TAsmList* current_list = nullptr;

 private:
  void next_char();
  void read_statement_start_word();
  void read_number();
  void read_string();
  void read_identifier_token();
  bool is_prefix_or_override_opcode() const;
  void read_public_names();
  void read_label_statement();
  void read_expression_identifier(tconstsymbolexpressioninputflags in_flags, tconstsymbolexpression& result,
                                  std::string& text);
  void read_sizeof_or_type(std::string& text);
  std::int64_t read_scale_factor();
  // The state of a reference between its terms.
  struct treferencestate {
    bool bracketed = false;
    bool expect_term = true;
    bool after_star = false;
    bool negative = false;
    bool offset_pending = false;
    std::int64_t pending_scale = 0;
  };
  void read_reference_constant(Tx86IntelOperand& oper, treferencestate& state, bool identifier);
  void read_reference_identifier(Tx86IntelOperand& oper, treferencestate& state);
  void read_reference_register(Tx86IntelOperand& oper, treferencestate& state);
  void read_operand_field_path(Tx86IntelOperand& oper, const std::string& start);
  void read_operand_name(Tx86IntelOperand& oper, std::string& last_name);
  void read_type_cast_contents(Tx86IntelOperand& oper);
  void add_constant_to_memory_operand(Tx86IntelOperand& oper, std::int64_t value);
  // A scale other than 1, 2, 4 and 8 is 07019 and leaves none.
  void set_index_scale(Tx86IntelOperand& oper, std::int64_t scale);
  TAsmSymbol* symbol_of_expression(const tconstsymbolexpression& e);

  // The opcode of the instruction whose operands are being read.
  TAsmOp instruction_opcode_ = A_NONE;
};

}  // namespace qxc
