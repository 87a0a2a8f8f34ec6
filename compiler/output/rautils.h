// The processor-independent toolkit of the inline-assembler readers: the
// integer expression evaluator, string escapes and number conversion, the
// operand and instruction records a statement is read into before it
// becomes a processor instruction, the lookups that turn Pascal names into
// operand values, and the helpers that append data items to a list.
//
// The readers' toolkit: `TExprParse` and `calculate_expression` (decimal
// numbers and % & * + - / < > ^ \| ~ with brackets; 07025 gives 1, 07026;
// 64-bit arithmetic wraps, '>' shifts logically), `unescape_string` (07027),
// `parse_number_in_base` (07035 to 07038; the bases 2, 8 and 16 keep the bit
// pattern beyond the signed range), `pad_string_with_zeros`; the operand
// record `TOprRec`/`TOperand` (`apply_byte_size`,
// `set_from_pascal_identifier` for static and local variables, parameters,
// fields, record and object types, routines (07032), ordinal constants and
// absolute variables at an address (other absolute variables 07033),
// `set_to_function_result`/`_self`/`_parent_frame` (07043, 07084, 07041,
// 07042), the readers' own names `__RESULT`, `__SELF`, `__OLDEBP`
// (`set_from_compiler_name`) and `__HIGH` (`set_to_high_bound_of`, 05004),
// `add_constant_offset`, `make_memory_reference` and
// `mark_invalid_operand` (07021), `convert_register_parameter_to_reference`),
// `TInstruction` (six operands of a class the reader gives, `emit_to_list`
// through the back end's instruction class; processor kinds through
// `set_item_operand`); the lookups `search_assembler_identifier`
// (unit-qualified names, the result variable), `find_type_size_by_name`,
// `get_constant_of_identifier`, `get_label_of_pascal_label` (05020, non-local
// labels), `record_offset_and_size` (fields, bit-packed records 07100, VMT
// offsets 07106, a trailing type name as a cast),
// `is_register_parameter_of_assembler_routine`, `is_record_or_object_name`;
// the `concat_` helpers (07034).
//
// The inline-assembler readers (rasm, rautils, raatt) include, beyond the
// rule of output/, symbols/ (the Pascal names operands refer to) and
// scanner/scanner.h (the characters of the block).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgbase.h"
#include "driver/finput.h"
#include "driver/shortstr.h"

namespace qxc {

class tsym;
class TSymtable;

// ---------------------------------------------------------------------------
// Expressions.

// Evaluates integer expressions written with decimal numbers and the
// operators % & ( ) * + - / < > [ ] ^ | ~ (no blanks); '<' and '>' are the
// shifts, '>' a logical one.  Errors are reported and evaluation goes on.
class TExprParse {
 public:
  std::int64_t evaluate(std::string_view text);

 private:
  struct TExprOperator {
    char ch;
    bool is_prefix;
  };
  static constexpr int value_stack_size = 10;
  static constexpr int operator_stack_size = 25;

  void push_value(std::int64_t v);
  std::int64_t pop_value();
  void push_operator(char ch, bool prefix);
  TExprOperator pop_operator();
  static int precedence(char ch);
  void apply_operator(char ch, bool prefix);
  void push_number(const std::string& digits);

  std::int64_t values_[value_stack_size] = {};
  int value_count_ = 0;
  TExprOperator operators_[operator_stack_size + 1] = {};
  int operator_top_ = 0;  // index of the top entry, 0 when empty
};

std::int64_t calculate_expression(std::string_view text);

// The text with its backslash escapes replaced (\" \\ \b \f \n \r \t, three
// octal digits, \x and two hexadecimal digits); at most 255 characters.
std::string unescape_string(std::string_view text);
// Digits of base 2, 8, 10 or 16 as a signed 64-bit number; 0 and a message
// when they do not convert.
std::int64_t parse_number_in_base(std::string_view digits, int base);
// Cuts the text to n characters (false) or fills it with zero characters.
bool pad_string_with_zeros(shortstring& s, int n);

// ---------------------------------------------------------------------------
// Operands and instructions.

enum TOprType : std::uint8_t {
  OPR_NONE,
  OPR_CONSTANT,
  OPR_SYMBOL,
  OPR_LOCAL,
  OPR_REFERENCE,
  OPR_REGISTER,
  OPR_COND,
  OPR_REGSET,
  OPR_SHIFTEROP,
  OPR_MODEFLAGS,
  OPR_SPECIALREG,
  OPR_REGPAIR
};

// An operand's value.  The size and offset of a variable are shared by the
// local and reference forms, so that they survive the change from one to
// the other.
struct TOprRec {
  TOprType kind = OPR_NONE;
  // OPR_CONSTANT
  std::int64_t value = 0;
  // OPR_SYMBOL
  TAsmSymbol* symbol = nullptr;
  std::int64_t symbol_offset = 0;
  bool symbol_flag_1 = false;
  bool symbol_flag_2 = false;
  // OPR_LOCAL and OPR_REFERENCE: the variable's size (-1 for arrays of no
  // fixed size) and the offset a field path added.
  std::int64_t variable_size = 0;
  std::int64_t constant_offset = 0;
  // OPR_LOCAL
  tsym* local_symbol = nullptr;
  std::int64_t local_symbol_offset = 0;
  TRegister local_index_register = 0;
  std::uint8_t local_scale = 0;
  bool local_get_offset = false;
  bool local_force_reference = false;
  // OPR_REFERENCE
  bool reference_flag = false;
  treference reference{};
  // OPR_REGISTER
  TRegister register_ = 0;
  // OPR_COND and OPR_SHIFTEROP: the processor's condition and its two-byte
  // shifter record (mode, amount).
  std::uint8_t condition = 0;
  std::uint8_t shift_mode = 0;
  std::uint8_t shift_amount = 0;
};

class TOperand : public TObject {
  QXC_CLASS(TOperand, TObject)

  TOperand() = default;

  TOprRec opr;
  bool has_routine = false;
  bool has_type_cast = false;
  bool has_variable = false;
  TCgSize size = OS_NO;

  // Clears the value and makes it of the kind.
  void change_kind(TOprType kind);

  // Sets the size from a byte count: only when it is positive and either
  // forced, or the size is still unknown and the count at most 16.  A
  // processor may add its own sizes.
  virtual void apply_byte_size(std::int64_t count, bool force);
  virtual void adjust_size_for_opcode(TAsmOp /*opcode*/) {}
  virtual bool set_to_function_result();
  bool set_to_self();
  bool set_to_parent_frame();
  virtual bool validate_frame_use() { return true; }
  // The operand the readers' own names stand for: "__RESULT", "__SELF",
  // "__OLDEBP" (with the messages of those three); false, without a
  // message, for any other name.
  bool set_from_compiler_name(const std::string& name);
  // "__HIGH(parameter)": the hidden high bound of an open array parameter;
  // 05004 when the parameter has none.
  void set_to_high_bound_of(const std::string& parameter);

  // Makes the operand the variable, parameter, field, routine, type or
  // constant that the identifier names; false (no message) when it names
  // nothing.
  bool set_from_pascal_identifier(const shortstring& identifier, bool get_offset);
  void set_size_from_variable(tsym* symbol);
  void add_constant_offset(std::int64_t offset);
  void make_memory_reference();
  void convert_register_parameter_to_reference();
  // Error 07021; the operand becomes an empty reference.
  void mark_invalid_operand();
};

struct TOperand_class {
  const TClassInfo* info;
  TOperand* (*create)();
};
extern const TOperand_class TOperand_record;

// One statement: up to six operands (1 to 6) of a class the reader chooses.
class TInstruction : public TObject {
  QXC_CLASS(TInstruction, TObject)

  static constexpr int max_operands = 6;

  explicit TInstruction(const TOperand_class& operand_class);
  ~TInstruction() override;

  TOperand* operands[max_operands + 1] = {};  // [0] unused
  TAsmOp opcode{};
  TAsmCond condition{};
  std::uint8_t operand_count = 0;
  bool processor_flag = false;
  tfileposinfo file_position;

  // Appends the processor instruction item made from the statement to the
  // list and returns it.
  virtual tai_cpu_abstract* emit_to_list(TAsmList* list);

 protected:
  // Sets item operand n (from 0) from the operand; the base handles the
  // processor-independent kinds.
  virtual void set_item_operand(tai_cpu_abstract* item, int n, const TOperand& operand);
};

// ---------------------------------------------------------------------------
// Lookups; identifiers arrive upper-cased.

void search_assembler_identifier(const shortstring& identifier, tsym*& symbol, TSymtable*& table);
bool find_type_size_by_name(const shortstring& identifier, std::int64_t& size);
bool get_constant_of_identifier(const shortstring& identifier, std::int64_t& value);
bool get_label_of_pascal_label(const shortstring& identifier, TAsmLabel*& label, bool defining);
bool record_offset_and_size(std::string path, std::int64_t& offset, std::int64_t& size, shortstring& routine_name,
                            bool vmt_offset_wanted, bool& type_cast);
bool is_register_parameter_of_assembler_routine(tsym* symbol);
bool is_record_or_object_name(const shortstring& identifier);

// ---------------------------------------------------------------------------
// Appending to a list.

void concat_string(TAsmList* list, std::string_view text);
void concat_integer_constant(TAsmList* list, std::int64_t value, int size);
void concat_symbol_constant(TAsmList* list, const shortstring& name, TAsmsymtype type, std::int64_t value);
void concat_real_constant(TAsmList* list, int kind, bestreal value);
void concat_label(TAsmList* list, TAsmLabel* label);
void concat_alignment(TAsmList* list, std::int64_t bytes);
void concat_global_label_symbol(TAsmList* list, const shortstring& name);

}  // namespace qxc
