// The readers' toolkit: the integer expression evaluator, escapes and number
// conversion, operands and instructions, Pascal-name lookups and data items.
#include "output/rautils.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "codegen/aasmsym.h"
#include "codegen/cgutils.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// ---------------------------------------------------------------------------
// Expressions.

void TExprParse::push_value(std::int64_t v) {
  // value_count_ is both the number of values and the index of the next free slot. A push onto a
  // full stack is reported and dropped.
  if (value_count_ >= value_stack_size) {
    emit_message(asmr_e_illegal_expression);
    return;
  }
  values_[value_count_++] = v;
}

std::int64_t TExprParse::pop_value() {
  if (value_count_ == 0) {
    // An operator that lacks an operand ends up here, as in "3*". The 0 lets the evaluation run to
    // its end after the message.
    emit_message(asmr_e_illegal_expression);
    return 0;
  }
  return values_[--value_count_];
}

void TExprParse::push_operator(char ch, bool prefix) {
  // operator_top_ is the index of the top entry itself, counted from 1, so 0 means empty and the
  // array must have an entry at operator_stack_size.
  if (operator_top_ >= operator_stack_size) {
    emit_message(asmr_e_illegal_expression);
    return;
  }
  operators_[++operator_top_] = TExprOperator{ch, prefix};
}

TExprParse::TExprOperator TExprParse::pop_operator() {
  if (operator_top_ == 0) {
    // In evaluate() this is reached by a closing bracket that has no opening one, since the other
    // pops test operator_top_ first.
    emit_message(asmr_e_illegal_expression);
    return TExprOperator{' ', false};
  }
  return operators_[operator_top_--];
}

// A higher number binds tighter: "1+2*3" gives 7 because '*' has 3 and '+' has 2. Shifts rank with
// multiplication, and '&' ranks below '+' but above '|' and '^'.
int TExprParse::precedence(char ch) {
  switch (ch) {
    case '%': case '*': case '/': case '<': case '>': return 3;
    case '+': case '-': return 2;
    case '&': return 1;
    case '(': case '[': case '^': case '|': case '~': return 0;
    default:
      emit_message(asmr_e_illegal_expression);
      return 0;
  }
}

// Takes the operands off the value stack and puts the result back. The right operand was pushed
// last, so it is popped first; a prefix operator takes just one value.
void TExprParse::apply_operator(char ch, bool prefix) {
  // Arithmetic wraps as on the target: go through unsigned values.
  auto u = [](std::int64_t v) { return static_cast<std::uint64_t>(v); };
  auto s = [](std::uint64_t v) { return static_cast<std::int64_t>(v); };
  switch (ch) {
    case '+': {
      // A prefix plus leaves its operand where it is. This also covers the '+' that evaluate()
      // puts in place of a minus before a digit.
      if (prefix) return;
      const std::int64_t b = pop_value();
      const std::int64_t a = pop_value();
      push_value(s(u(a) + u(b)));
      return;
    }
    case '-': {
      const std::int64_t b = pop_value();
      if (prefix) {
        // Negating through unsigned keeps the smallest 64-bit value defined: it wraps back to
        // itself.
        push_value(s(0 - u(b)));
        return;
      }
      const std::int64_t a = pop_value();
      push_value(s(u(a) - u(b)));
      return;
    }
    case '~':
      push_value(~pop_value());
      return;
    default: break;
  }
  const std::int64_t b = pop_value();
  const std::int64_t a = pop_value();
  switch (ch) {
    case '*': push_value(s(u(a) * u(b))); break;
    case '/':
    case '%':
      if (b == 0) {
        emit_message(asmr_e_divide_zero_asm_evaluator);
        push_value(a);
        push_value(1);
      } else if (b == -1) {
        // The one quotient that overflows wraps like the others.
        push_value(ch == '/' ? s(0 - u(a)) : 0);
      } else {
        push_value(ch == '/' ? a / b : a % b);
      }
      break;
    case '&': push_value(a & b); break;
    case '|': push_value(a | b); break;
    case '^': push_value(a ^ b); break;
    // The mask keeps the shift count in 0 to 63, as C++ leaves larger counts undefined; a count of
    // 64 therefore shifts by 0.
    case '<': push_value(s(u(a) << (b & 63))); break;
    // The shift runs on the unsigned value, so zeros come in from the left: -1 shifted right by 63
    // gives 1.
    case '>': push_value(s(u(a) >> (b & 63))); break;
    default: emit_message(asmr_e_illegal_expression); break;
  }
}

// The digits may start with the minus that evaluate() joined to them. So "-9223372036854775808"
// converts, while the same digits without the sign are out of range.
void TExprParse::push_number(const std::string& digits) {
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(digits.c_str(), &end, 10);
  if (errno != 0 || end == digits.c_str() || *end != '\0') {
    emit_message(asmr_e_illegal_expression);
    push_value(1);
    return;
  }
  push_value(v);
}

// Evaluates with two stacks: numbers go to one, operators wait on the other until an operator of
// the same or lower precedence, a closing bracket or the end of the text applies them. An empty
// text is 0.
std::int64_t TExprParse::evaluate(std::string_view text) {
  // Clearing both stacks lets one parser evaluate several texts, whatever an earlier failed one
  // left behind.
  value_count_ = 0;
  operator_top_ = 0;
  std::string number;
  if (text.empty()) return 0;
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (is_digit(c)) {
      // Digits past 255 characters are dropped; a number with that many significant digits is out
      // of range for push_number() in any case.
      if (number.size() < 255) number += c;
      // A number is otherwise pushed when the next operator arrives, so one that ends the text has
      // to be pushed here.
      if (i + 1 == text.size()) {
        push_number(number);
        number.clear();
      }
      continue;
    }
    switch (c) {
      case '%': case '&': case '(': case ')': case '*': case '+': case '-': case '/':
      case '<': case '>': case '[': case ']': case '^': case '|': case '~':
        break;
      default:
        emit_message(asmr_e_illegal_expression);
        continue;
    }
    // The number before an operator must be on the value stack before waiting operators are
    // applied, since it may be the right operand of one of them.
    if (!number.empty()) {
      push_number(number);
      number.clear();
    }
    if (c == '(' || c == '[') {
      push_operator(c, false);
      continue;
    }
    if (c == ')' || c == ']') {
      const char open = c == ')' ? '(' : '[';
      // Everything inside the brackets is applied first, which leaves one value for the whole
      // group. The pop after the loop removes the opening bracket itself.
      while (operator_top_ > 0 && operators_[operator_top_].ch != open) {
        const TExprOperator op = pop_operator();
        apply_operator(op.ch, op.is_prefix);
      }
      pop_operator();
      continue;
    }
    if (c == '+' || c == '-' || c == '~') {
      // A minus before a digit becomes part of the number, and a '+' takes its place as the
      // operator. "10-2*3" is thus read as 10 + (-2*3) and gives 4; "2*-3" becomes 2 times a
      // prefix plus on -3 and gives -6.
      if (c == '-' && i + 1 < text.size() && is_digit(text[i + 1])) {
        number = "-";
        c = '+';
      }
      const char before = i == 0 ? '\0' : text[i - 1];
      // The sign is a prefix unless a digit or a closing bracket stands right before it. It is
      // pushed without applying anything, because the operators below it still wait for the
      // operand that follows.
      if (i == 0 || (before != ')' && before != ']' && !is_digit(before))) {
        push_operator(c, true);
        continue;
      }
    }
    // Comparing with <= makes equal precedences group from the left: "8/4/2" applies the first
    // division before pushing the second and gives 1. An opening bracket stops the loop, as what
    // lies below it belongs to the outer expression.
    while (operator_top_ > 0 && operators_[operator_top_].ch != '(' && operators_[operator_top_].ch != '[' &&
           precedence(c) <= precedence(operators_[operator_top_].ch)) {
      const TExprOperator op = pop_operator();
      apply_operator(op.ch, op.is_prefix);
    }
    push_operator(c, false);
  }
  while (operator_top_ > 0) {
    const TExprOperator op = pop_operator();
    apply_operator(op.ch, op.is_prefix);
  }
  return pop_value();
}

std::int64_t calculate_expression(std::string_view text) {
  TExprParse parser;
  return parser.evaluate(text);
}

// Converts digits without a base prefix. A text that is empty, has a digit too large for the base
// or is out of range gives the message of its base and 0; a base other than 2, 8, 10 or 16 is an
// internal error.
std::int64_t parse_number_in_base(std::string_view digits, int base) {
  tmsgnumber failure;
  switch (base) {
    case 2: failure = asmr_e_error_converting_binary; break;
    case 8: failure = asmr_e_error_converting_octal; break;
    case 10: failure = asmr_e_error_converting_decimal; break;
    case 16: failure = asmr_e_error_converting_hexadecimal; break;
    default: report_internal_error(200501202);
  }
  // Digit texts of the other bases beyond the signed range keep their bit
  // pattern, as the assembler reads them.
  bool ok = !digits.empty();
  std::uint64_t value = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else d = 99;
    if (d >= base) {
      ok = false;
      break;
    }
    // Decimal stops at the largest signed value, while the other bases may fill all 64 bits:
    // sixteen hexadecimal F digits return -1.
    const std::uint64_t limit = base == 10 ? static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                                           : std::numeric_limits<std::uint64_t>::max();
    // The test is made before the multiplication, which could itself wrap. In decimal, after
    // 922337203685477580 a further 7 still fits, but for 8 the quotient is 922337203685477579 and
    // the number is refused.
    if (value > (limit - static_cast<std::uint64_t>(d)) / static_cast<std::uint64_t>(base)) {
      ok = false;
      break;
    }
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
  }
  if (!ok) {
    emit_message1(failure, digits);
    return 0;
  }
  return static_cast<std::int64_t>(value);
}

std::string unescape_string(std::string_view text) {
  std::string out;
  auto put = [&out](char c) {
    // The result is held to 255 characters, the most a Pascal short string can have; further
    // characters are dropped without a message.
    if (out.size() < 255) out += c;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is. The same test
    // guarantees that text[i + 1] exists below.
    if (text[i] != '\\' || i + 1 == text.size()) {
      put(text[i]);
      continue;
    }
    const char e = text[i + 1];
    switch (e) {
      case '"': put('"'); ++i; break;
      case '\\': put('\\'); ++i; break;
      case 'b': put(8); ++i; break;
      case 'f': put(12); ++i; break;
      case 'n': put(10); ++i; break;
      case 'r': put(13); ++i; break;
      case 't': put(9); ++i; break;
      case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7':
        // A cut-off escape takes the digits there are.
        put(static_cast<char>(parse_number_in_base(text.substr(i + 1, 3), 8) & 0xFF));
        // Together with the step of the loop this passes the backslash and three more characters.
        // For a cut-off escape the index lands beyond the end, which just ends the loop.
        i += 3;
        break;
      case 'x':
        // With nothing after the 'x', the start position equals the length, for which substr
        // returns an empty text instead of throwing; the conversion then reports it and gives 0.
        put(static_cast<char>(parse_number_in_base(text.substr(i + 2, 2), 16) & 0xFF));
        i += 3;
        break;
      default:
        emit_message1(asmr_e_escape_sequence_ignored, std::string_view(&text[i + 1], 1));
        // An unknown escape loses only its backslash: "\q" becomes "q", with a message.
        put(e);
        ++i;
        break;
    }
  }
  return out;
}

bool pad_string_with_zeros(shortstring& s, int n) {
  // Brings the string to exactly n characters: "AB" with n = 4 gains two zero characters, "ABCDE"
  // is cut to "ABCD". False tells the caller that characters were lost.
  if (s.length() == n) return true;
  if (s.length() > n) {
    s = shortstring(s.view().substr(0, static_cast<std::size_t>(n)));
    return false;
  }
  while (s.length() < n) s.append('\0');
  return true;
}

// ---------------------------------------------------------------------------
// Operands.

const TOperand_class TOperand_record{TOperand::static_class(), []() { return create<TOperand>(); }};

void TOperand::change_kind(TOprType kind) {
  // The whole record returns to its defaults, so a caller that wants to keep sizes, offsets or
  // registers must copy them before this call.
  opr = TOprRec{};
  opr.kind = kind;
}

void TOperand::apply_byte_size(std::int64_t count, bool force) {
  // Without force, a size that is already set wins, so the first caller decides;
  // set_from_pascal_identifier relies on that. Counts with no matching operand size, such as 3,
  // leave the size as it was.
  if (count <= 0 || (!force && (size != OS_NO || count > 16))) return;
  switch (count) {
    case 1: size = OS_8; break;
    case 2: size = OS_16; break;
    case 4: size = OS_32; break;
    case 8: size = OS_64; break;
    case 10: size = OS_F80; break;
    case 16: size = OS_128; break;
    default: break;
  }
}

void TOperand::mark_invalid_operand() {
  // After the message the operand is an empty reference, so whatever was read into it before is
  // gone.
  emit_message(asmr_e_invalid_operand_type);
  change_kind(OPR_REFERENCE);
}

// Adds to whichever offset the present kind has, so successive parts of an operand sum up: a field
// at 8 and then a constant 4 give 12. An operand still empty becomes a constant.
void TOperand::add_constant_offset(std::int64_t offset) {
  switch (opr.kind) {
    case OPR_NONE:
      change_kind(OPR_CONSTANT);
      opr.value = offset;
      break;
    case OPR_CONSTANT: opr.value += offset; break;
    case OPR_LOCAL: opr.local_symbol_offset += offset; break;
    case OPR_REFERENCE: opr.reference.offset += offset; break;
    default: emit_message(asmr_e_invalid_operand_type); break;
  }
}

// Turns what has been read so far into an address: a constant becomes the offset, a symbol keeps
// its own offset, and a register becomes the base. A reference stays unchanged, so repeated calls
// do no harm.
void TOperand::make_memory_reference() {
  if (opr.kind == OPR_REFERENCE) return;
  // A local variable operand is expressed through its symbol and is refused here;
  // convert_register_parameter_to_reference handles the one kind that can become a reference.
  if (opr.kind == OPR_LOCAL) {
    mark_invalid_operand();
    return;
  }
  // The copy is needed because change_kind wipes the record. The two sizes carried over describe
  // the variable, not the kind of operand.
  const TOprRec old = opr;
  change_kind(OPR_REFERENCE);
  opr.variable_size = old.variable_size;
  opr.constant_offset = old.constant_offset;
  switch (old.kind) {
    case OPR_CONSTANT: opr.reference.offset = old.value; break;
    case OPR_SYMBOL:
      opr.reference.symbol = old.symbol;
      opr.reference.offset = old.symbol_offset;
      opr.reference_flag = old.symbol_flag_2;
      break;
    case OPR_REGISTER: opr.reference.base = old.register_; break;
    case OPR_NONE: break;
    default:
      opr = old;
      mark_invalid_operand();
      break;
  }
}

void TOperand::convert_register_parameter_to_reference() {
  if (opr.kind != OPR_LOCAL) {
    make_memory_reference();
    return;
  }
  // A parameter that arrives in a register of an assembler routine can serve as an address: the
  // register becomes the base, and the index, scale and offset gathered so far are kept. A request
  // for the variable's offset cannot be met this way.
  if (!opr.local_get_offset && is_register_parameter_of_assembler_routine(opr.local_symbol)) {
    const TOprRec old = opr;
    auto* para = static_cast<tparavarsym*>(old.local_symbol);
    change_kind(OPR_REFERENCE);
    opr.variable_size = old.variable_size;
    opr.constant_offset = old.constant_offset;
    // From here on the operand is a plain register reference and no longer stands for a variable.
    has_variable = false;
    opr.reference.base = para->callee_loc->first_part->register_;
    opr.reference.index = old.local_index_register;
    opr.reference.offset = old.local_symbol_offset;
    opr.reference.scale_factor = old.local_scale;
    return;
  }
  mark_invalid_operand();
}

bool TOperand::set_to_function_result() {
  tprocdef* routine = current_procinfo != nullptr ? current_procinfo->procdef : nullptr;
  if (routine == nullptr || routine->result_def == nullptr || is_void_type(routine->result_def)) {
    emit_message(asmr_w_procedures_cannot_return_any);
    return false;
  }
  // In this mode an assembler routine may name its result only if the result is returned through a
  // hidden parameter; generics are exempt from the check.
  if (current_settings.mode_switches.contains(m_tp7) && !routine->options.contains(df_generic) &&
      routine->routine_options.contains(po_assembler) &&
      !paramanager->returns_result_in_hidden_parameter(routine->result_def, routine)) {
    emit_message(asmr_e_cannot_use_result_function);
    return false;
  }
  return set_from_pascal_identifier("result", false);
}

bool TOperand::set_to_self() {
  // Inside a method body the routine's structure is the one being compiled.
  tdef* structure = lookup_current_structure != nullptr ? lookup_current_structure() : nullptr;
  if (structure == nullptr && current_procinfo != nullptr && current_procinfo->procdef != nullptr)
    structure = current_procinfo->procdef->owner_struct;
  if (structure == nullptr) {
    emit_message(asmr_e_cannot_use_self_outside);
    return false;
  }
  return set_from_pascal_identifier("self", false);
}

bool TOperand::set_to_parent_frame() {
  tprocdef* routine = current_procinfo != nullptr ? current_procinfo->procdef : nullptr;
  // Only a routine whose parameter table lies deeper than level 2 has the hidden parentframe
  // parameter looked up; elsewhere the name is an error.
  if (routine != nullptr && routine->parameter_table != nullptr && routine->parameter_table->level > 2)
    return set_from_pascal_identifier("parentframe", false);
  emit_message(asmr_e_cannot_use_oldebp_outside);
  return false;
}

// True means that the name is one of these three, even if the operand could not be set. The
// results of the setters are dropped, so a caller must not take true as success.
bool TOperand::set_from_compiler_name(const std::string& name) {
  if (name == "__RESULT") {
    set_to_function_result();
  } else if (name == "__SELF") {
    set_to_self();
  } else if (name == "__OLDEBP") {
    set_to_parent_frame();
  } else {
    return false;
  }
  return true;
}

void TOperand::set_to_high_bound_of(const std::string& parameter) {
  // The upper bound is looked up as a symbol named "high" plus the parameter's name: for a
  // parameter A the search is for "highA", and that is also the name in the message.
  if (!set_from_pascal_identifier(shortstring("high" + parameter), false))
    emit_message1(sym_e_unknown_identifier, "high" + parameter);
}

namespace {

// The innermost element type of nested arrays.
tdef* innermost_element(tdef* def) {
  while (def != nullptr && def->def_kind == arraydef) def = static_cast<tarraydef*>(def)->element_def;
  return def;
}

bool is_bitpacked_record(TSymtable* table) {
  auto* record = dynamic_cast<tdef*>(table != nullptr ? table->owning_def : nullptr);
  return record != nullptr && is_bitpacked_record_type(record);
}

// The byte offset of a field; 07100 (and nothing) for a bit offset that is
// no byte boundary.
bool field_byte_offset(tfieldvarsym* field, std::int64_t& offset) {
  if (!is_bitpacked_record(field->owner)) {
    offset = field->field_offset;
    return true;
  }
  // In a bitpacked record the field offset counts bits: 24 is byte 3, while 20 falls inside a byte
  // and is reported. The offset argument is then left untouched, so callers must set it
  // beforehand.
  if (field->field_offset % 8 != 0) {
    emit_message(asmr_e_address_packed_component_not);
    return false;
  }
  offset = field->field_offset / 8;
  return true;
}

// Looks only at the symbols of this one table, not at those of enclosing routines.
bool declares_local_variables(TSymtable* table) {
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i)
    if (static_cast<tsym*>(table->symbols->item_at(i))->sym_kind == localvarsym) return true;
  return false;
}

tprocdef* first_overload(tprocsym* routine) {
  if (routine->overloads == nullptr || routine->overloads->item_count() == 0) return nullptr;
  // An assembler operand carries no argument list to choose an overload by, so the first one is
  // taken, with a warning if there are others.
  if (routine->overloads->item_count() > 1) emit_message(asmr_w_calling_overload_function_assembler);
  return static_cast<tprocdef*>(routine->overloads->item_at(0));
}

}  // namespace

// Records the size of the whole variable and, where the type suggests one, the operand size. The
// symbol must be a variable or a field, as the cast is unchecked. An operand size that is already
// set is kept.
void TOperand::set_size_from_variable(tsym* symbol) {
  auto* var = static_cast<tabstractvarsym*>(symbol);
  tdef* def = var->var_def;
  if (def == nullptr) return;
  switch (def->def_kind) {
    case arraydef: {
      // An array gives two sizes: ten 4-byte elements make variable_size 40 and the operand size
      // OS_32. For special arrays -1 stands in place of a total size.
      if (opr.kind == OPR_LOCAL || opr.kind == OPR_REFERENCE)
        opr.variable_size = is_special_array_type(def) ? -1 : def->byte_size();
      tdef* element = innermost_element(def);
      if (element != nullptr) apply_byte_size(element->byte_size(), false);
      break;
    }
    case recorddef:
      if (opr.kind == OPR_LOCAL || opr.kind == OPR_REFERENCE) opr.variable_size = def->byte_size();
      break;
    case pointerdef: case orddef: case enumdef: case procvardef: case floatdef:
      apply_byte_size(def->byte_size(), false);
      break;
    default: break;
  }
}

// Finds the symbol and merges it into what the operand already holds, so it may be called in the
// middle of an address. It returns false without a message for an unknown name, which the caller
// has to report.
bool TOperand::set_from_pascal_identifier(const shortstring& identifier, bool get_offset) {
  tsym* symbol = nullptr;
  TSymtable* table = nullptr;
  search_assembler_identifier(identifier, symbol, table);
  if (symbol == nullptr) return false;
  if (symbol->sym_kind == absolutevarsym) {
    auto* absolute = static_cast<tabsolutevarsym*>(symbol);
    // Only a variable placed at a fixed address can be written as a plain offset; the other
    // absolute forms are refused.
    if (absolute->abs_kind != toaddr) {
      emit_message(asmr_e_unsupported_symbol_type_operand);
      return false;
    }
    make_memory_reference();
    opr.reference.offset = static_cast<aint>(absolute->address);
    set_size_from_variable(symbol);
    has_variable = true;
    return true;
  }
  switch (symbol->sym_kind) {
    case staticvarsym:
    case localvarsym:
    case paravarsym: {
      auto* var = static_cast<tabstractvarsym*>(symbol);
      // Instructions in the block may read, write or take the address of the variable, so it is
      // marked for all of these. Barring it from registers keeps the memory operand made here
      // valid.
      var->var_state = vs_readwritten;
      symbol->add_uses(1);
      var->var_regable = vr_none;
      var->addr_taken = true;
      if (symbol->sym_kind == staticvarsym) {
        make_memory_reference();
        opr.reference.symbol = current_asmdata->reference_external_symbol(symbol->assembler_name(), AT_DATA);
      } else {
        tprocdef* routine = current_procinfo != nullptr ? current_procinfo->procdef : nullptr;
        // The variable may belong to an enclosing routine, so the chain of parents is searched for
        // the one that owns the table. Its parameter locations must exist before callee_loc is
        // read for a register parameter.
        for (tprocinfo* info = current_procinfo; info != nullptr; info = info->parent) {
          tprocdef* r = info->procdef;
          if (r != nullptr && (table == r->local_table || table == r->parameter_table)) {
            // A generic's parameters, whose types may be type parameters,
            // have no locations (its block is an error already).
            if (!current_routine_within_generic()) r->ensure_parameter_locations(calleeside);
            break;
          }
        }
        TRegister index = 0;
        if (opr.kind == OPR_REFERENCE) {
          // A local variable operand has room for a single extra register. One already read, as
          // base or index, becomes its index; if both are present, the second has no place.
          if (opr.reference.base != 0 && opr.reference.index != 0) emit_message(asmr_e_multiple_index_register_usage);
          index = opr.reference.base != 0 ? opr.reference.base : opr.reference.index;
        }
        // Saved and put back around change_kind, which would reset them.
        const std::int64_t var_size = opr.variable_size;
        const std::int64_t const_offset = opr.constant_offset;
        change_kind(OPR_LOCAL);
        opr.variable_size = var_size;
        opr.constant_offset = const_offset;
        // Reports a variable of another routine when the current one is nested, not inline and has
        // local variables of its own.
        if (routine != nullptr && current_procinfo->parent != nullptr &&
            !routine->routine_options.contains(po_inline) && routine->local_table != nullptr &&
            routine->local_table->level > 2 && declares_local_variables(routine->local_table) &&
            table != routine->local_table && table != routine->parameter_table)
          emit_message1(asmr_e_you_cannot_reach_code, identifier.view());
        opr.local_symbol = symbol;
        opr.local_index_register = index;
        opr.local_get_offset = get_offset;
        // Such a parameter holds an address, so the operand is as wide as a pointer. This must
        // come before set_size_from_variable, whose unforced size would otherwise win: with 8-byte
        // pointers, a byte passed by address needs OS_64, not OS_8.
        if (symbol->sym_kind == paravarsym && routine != nullptr && paramanager != nullptr &&
            paramanager->passes_by_address(var->var_spez, var->var_def, routine->calling_convention))
          apply_byte_size(build_pointer_size, false);
      }
      set_size_from_variable(symbol);
      has_variable = true;
      return true;
    }
    case fieldvarsym: {
      std::int64_t offset = 0;
      // A field contributes just its offset. If that is not on a byte boundary, the error has
      // already been given, and true is still returned because the name itself was found.
      if (field_byte_offset(static_cast<tfieldvarsym*>(symbol), offset)) add_constant_offset(offset);
      set_size_from_variable(symbol);
      has_variable = true;
      return true;
    }
    case typesym: {
      tdef* def = static_cast<ttypesym*>(symbol)->type_def;
      // A record or object type adds offset 0, which makes an empty operand a constant that later
      // field offsets can be added to. Other types are not accepted as operands here.
      if (def != nullptr && (def->def_kind == recorddef || def->def_kind == objectdef)) {
        add_constant_offset(0);
        return true;
      }
      return false;
    }
    case procsym: {
      tprocdef* routine = first_overload(static_cast<tprocsym*>(symbol));
      if (routine == nullptr) return false;
      TAsmSymbol* target = current_asmdata->reference_external_symbol(routine->assembler_name(), AT_FUNCTION);
      // A routine name alone becomes a symbol operand; within an address it becomes the symbol of
      // the reference, next to the registers already there.
      if (opr.kind == OPR_NONE) {
        change_kind(OPR_SYMBOL);
        opr.symbol = target;
      } else if (opr.kind == OPR_REFERENCE) {
        opr.reference.symbol = target;
      } else {
        emit_message(asmr_e_invalid_operand_type);
      }
      has_routine = true;
      has_variable = true;
      return true;
    }
    case constsym: {
      auto* constant = static_cast<tconstsym*>(symbol);
      if (constant->const_kind != constord) return false;
      add_constant_offset(constant->value.ordinal.svalue);
      return true;
    }
    default:
      emit_message(asmr_e_unsupported_symbol_type_operand);
      return false;
  }
}

// ---------------------------------------------------------------------------
// Instructions.

TInstruction::TInstruction(const TOperand_class& operand_class) : file_position(current_file_position) {
  // Operands are numbered from 1. Making them through the class object lets a reader supply its
  // own operand type; the instruction owns them, and its destructor frees them.
  for (int i = 1; i <= max_operands; ++i) operands[i] = operand_class.create();
}

TInstruction::~TInstruction() {
  for (int i = 1; i <= max_operands; ++i) free_object(operands[i]);
}

// Copies one operand into the finished item, where n counts from 0. Symbol and local variable
// offsets are narrowed to 32 bits on the way, and an operand never filled in is left out.
void TInstruction::set_item_operand(tai_cpu_abstract* item, int n, const TOperand& operand) {
  const TOprRec& o = operand.opr;
  switch (o.kind) {
    case OPR_NONE: break;
    case OPR_CONSTANT: item->set_constant_operand(n, o.value); break;
    case OPR_SYMBOL: item->set_symbol_operand(n, o.symbol, static_cast<std::int32_t>(o.symbol_offset)); break;
    case OPR_LOCAL:
      item->set_local_variable_operand(n, o.local_symbol, static_cast<std::int32_t>(o.local_symbol_offset),
                                       o.local_index_register, o.local_scale, o.local_get_offset,
                                       o.local_force_reference);
      break;
    case OPR_REFERENCE: item->set_reference_operand(n, o.reference); break;
    case OPR_REGISTER: item->set_register_operand(n, o.register_); break;
    default: report_internal_error(200501051);
  }
}

tai_cpu_abstract* TInstruction::emit_to_list(TAsmList* list) {
  // Each operand is checked before the item is created, so messages about frame use come before
  // any about the opcode.
  for (int i = 1; i <= operand_count; ++i) operands[i]->validate_frame_use();
  tai_cpu_abstract* item = instruction_item_class->create_with_opcode(opcode);
  if (item == nullptr) {
    emit_message(asmr_e_invalid_combination_opcode_operands);
    return nullptr;
  }
  // The item gets the position saved when the instruction was constructed, since the reader has
  // moved on by the time it is emitted.
  item->position = file_position;
  // The instruction counts its operands from 1 and the item from 0, hence the i - 1.
  for (int i = 1; i <= operand_count; ++i) set_item_operand(item, i - 1, *operands[i]);
  item->assign_condition(condition);
  list->append_item(item);
  return item;
}

// ---------------------------------------------------------------------------
// Lookups.

void search_assembler_identifier(const shortstring& identifier, tsym*& symbol, TSymtable*& table) {
  // Both results start as null and are set back to null after a failed lookup, so callers need to
  // test only the symbol.
  symbol = nullptr;
  table = nullptr;
  const std::string_view text = identifier.view();
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) {
    if (!lookup_symbol(identifier, symbol, table)) {
      symbol = nullptr;
      table = nullptr;
    }
  } else {
    tsym* unit = nullptr;
    TSymtable* unit_table = nullptr;
    // The part before the dot must name a unit and must have been found in a global or static
    // symbol table of the current module. Otherwise the search ends with nothing found, and a
    // field path such as "R.X" is left to record_offset_and_size.
    if (!lookup_symbol(shortstring(text.substr(0, dot)), unit, unit_table) || unit->sym_kind != unitsym ||
        (unit_table->table_kind != globalsymtable && unit_table->table_kind != staticsymtable) ||
        !unit_table->is_in_current_module())
      return;
    if (!lookup_symbol_in_named_unit(shortstring(text.substr(0, dot)), shortstring(text.substr(dot + 1)), symbol,
                                     table)) {
      symbol = nullptr;
      table = nullptr;
      return;
    }
  }
  // An absolute variable that only renames the function result is replaced by the result symbol
  // itself. set_from_pascal_identifier then sees an ordinary variable instead of an absolute one
  // that it may have to refuse.
  if (symbol != nullptr && symbol->sym_kind == absolutevarsym && table != nullptr &&
      table->table_kind == localsymtable &&
      static_cast<tabstractvarsym*>(symbol)->var_options.contains(vo_is_funcret)) {
    auto* routine = dynamic_cast<tprocdef*>(table->owning_def);
    if (routine != nullptr && routine->result_symbol != nullptr &&
        routine->result_symbol->lookup_name() == symbol->lookup_name()) {
      symbol = routine->result_symbol;
      table = routine->result_symbol->owner;
    }
  }
}

bool find_type_size_by_name(const shortstring& identifier, std::int64_t& size) {
  tsym* symbol = nullptr;
  TSymtable* table = nullptr;
  search_assembler_identifier(identifier, symbol, table);
  if (symbol != nullptr && symbol->sym_kind == typesym && static_cast<ttypesym*>(symbol)->type_def != nullptr) {
    size = static_cast<ttypesym*>(symbol)->type_def->byte_size();
    return true;
  }
  // A failed search gives size 0 and no message, so the caller can try the name as something else.
  size = 0;
  return false;
}

bool get_constant_of_identifier(const shortstring& identifier, std::int64_t& value) {
  // The two names are compared in upper case and before the symbol search, so a symbol of the same
  // name in the program is not consulted.
  if (identifier == "TRUE") {
    value = 1;
    return true;
  }
  if (identifier == "FALSE") {
    value = 0;
    return true;
  }
  tsym* symbol = nullptr;
  TSymtable* table = nullptr;
  search_assembler_identifier(identifier, symbol, table);
  if (symbol == nullptr) return false;
  // Only ordinal constants and enumeration elements have an integer value to give. For anything
  // else the result is false and the value argument keeps what it held.
  if (symbol->sym_kind == constsym && static_cast<tconstsym*>(symbol)->const_kind == constord) {
    value = static_cast<tconstsym*>(symbol)->value.ordinal.svalue;
    return true;
  }
  if (symbol->sym_kind == enumsym) {
    value = static_cast<tenumsym*>(symbol)->value;
    return true;
  }
  return false;
}

// The assembler label is stored in the Pascal label's symbol, so a jump and the definition meet at
// the same label whichever comes first. False means that no label of this name is declared.
bool get_label_of_pascal_label(const shortstring& identifier, TAsmLabel*& label, bool defining) {
  label = nullptr;
  tsym* symbol = nullptr;
  TSymtable* table = nullptr;
  if (!lookup_symbol(upcase_shortstring(identifier), symbol, table) || symbol->sym_kind != labelsym) return false;
  auto* pascal_label = static_cast<tlabelsym*>(symbol);
  TSymtable* top = symtable_stack != nullptr && symtable_stack->top != nullptr ? symtable_stack->top->symtable : nullptr;
  // Different levels mean that the label was declared outside the scope now being compiled.
  // Defining it from here also bars the current routine from being inlined.
  if (top != nullptr && top->level != table->level) {
    pascal_label->nonlocal = true;
    if (defining && current_procinfo != nullptr && current_procinfo->procdef != nullptr)
      current_procinfo->procdef->routine_options.exclude(po_inline);
  }
  if (pascal_label->asm_label == nullptr) {
    TAsmLabel* made = nullptr;
    // The nonlocal mark has to be set before this point, because it decides which sort of label is
    // made, and the label is made only once.
    if (pascal_label->nonlocal)
      current_asmdata->create_prefixed_jump_label(made);
    else
      current_asmdata->create_jump_label(made);
    pascal_label->asm_label = made;
  }
  if (defining) {
    // A second definition is reported, but the label is still returned so that reading can go on.
    if (pascal_label->defined) emit_message(sym_e_label_already_defined);
    pascal_label->defined = true;
  } else {
    pascal_label->used = true;
  }
  label = static_cast<TAsmLabel*>(pascal_label->asm_label);
  return true;
}

// Walks a dotted path from left to right, adding up field offsets and keeping the size of the last
// field: with P at 4 in R and X at 2 in P, "R.P.X" gives offset 6 and the size of X. The path is a
// private copy that is used up on the way, and true means nothing of it was left over.
bool record_offset_and_size(std::string path, std::int64_t& offset, std::int64_t& size, shortstring& routine_name,
                            bool vmt_offset_wanted, bool& type_cast) {
  offset = 0;
  size = 0;
  routine_name = "";
  type_cast = false;
  auto take_component = [&path]() {
    const std::size_t dot = path.find('.');
    // Without a dot, find returns npos and substr then takes the whole text, so the last component
    // needs no case of its own.
    std::string first = path.substr(0, dot);
    path = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    return first;
  };
  tdef* structure = nullptr;
  std::string first = take_component();
  if (first == "SELF") {
    structure = (lookup_current_structure != nullptr ? lookup_current_structure() : nullptr);
  } else {
    tsym* symbol = nullptr;
    TSymtable* table = nullptr;
    search_assembler_identifier(shortstring(first), symbol, table);
    // A leading unit name is not a structure, so it is joined with the next component and the
    // qualified name is looked up.
    if (symbol != nullptr && symbol->sym_kind == unitsym && !path.empty()) {
      search_assembler_identifier(shortstring(first + "." + take_component()), symbol, table);
    }
    if (symbol == nullptr) {
      path.clear();
    } else if (symbol->sym_kind == staticvarsym || symbol->sym_kind == localvarsym ||
               symbol->sym_kind == paravarsym) {
      structure = static_cast<tabstractvarsym*>(symbol)->var_def;
    } else if (symbol->sym_kind == typesym) {
      structure = static_cast<ttypesym*>(symbol)->type_def;
    }
  }
  // Only records and objects have members to step into. For other types the loop is skipped, and
  // what remains of the path can only be a type name.
  if (structure != nullptr && structure->def_kind != recorddef && structure->def_kind != objectdef)
    structure = nullptr;
  while (structure != nullptr && !path.empty()) {
    tsym* member = lookup_structure_member(structure, upcase_shortstring(shortstring(take_component())));
    if (member == nullptr) return false;
    if (member->sym_kind == fieldvarsym) {
      auto* field = static_cast<tfieldvarsym*>(member);
      std::int64_t field_offset = 0;
      // Nested offsets add up. A field off a byte boundary is reported and adds nothing, and the
      // walk goes on.
      if (field_byte_offset(field, field_offset)) offset += field_offset;
      tdef* def = field->var_def;
      size = def != nullptr ? def->byte_size() : 0;
      if (def != nullptr && def->def_kind == arraydef) {
        tdef* element = innermost_element(def);
        const bool bitpacked = is_bitpacked_array_type(def);
        if (element != nullptr && bitpacked) {
          const std::int64_t bits = element->bits_when_packed();
          if (bits % 8 != 0) emit_message(asmr_e_address_packed_component_not);
          // Bits are rounded up to whole bytes: a packed element of 12 bits is reported and given
          // size 2, one of 16 bits is size 2 without a message.
          size = (bits + 7) / 8;
        } else if (element != nullptr) {
          size = element->byte_size();
        }
        // An array ends the walk, since the path has no way to select an element; the size is that
        // of its innermost element.
        structure = nullptr;
      } else if (def != nullptr && (def->def_kind == recorddef || def->def_kind == objectdef)) {
        structure = def;
      } else {
        structure = nullptr;
      }
    } else if (member->sym_kind == procsym) {
      tprocdef* routine = first_overload(static_cast<tprocsym*>(member));
      // For a method the caller gets either its assembler name or, if it asked for that, the
      // position of its slot in the virtual method table. The slot is as wide as a pointer.
      if (routine != nullptr && !vmt_offset_wanted) {
        routine_name = routine->assembler_name();
      } else if (routine != nullptr) {
        auto* object = dynamic_cast<tobjectdef*>(structure);
        // Only virtual methods have a slot, and those of helpers are refused as well.
        if (routine->routine_options.contains(po_virtualmethod) && object != nullptr &&
            object->object_kind != odt_helper) {
          size = build_pointer_size;
          offset = object->virtual_slot_byte_offset(routine->virtual_slot_number);
        } else {
          emit_message1(asmr_e_vmtoffset_must_used_combination, member->source_name().view());
        }
      }
      // A method has no members, so it must be the last component of the path.
      return path.empty();
    } else {
      structure = nullptr;
    }
  }
  // What is left after the last field may name a type, which works as a cast: the offset reached
  // so far stays, and the size becomes that of the type. A field at 8 followed by a 4-byte type
  // gives offset 8 and size 4.
  if (structure == nullptr && !path.empty()) {
    tsym* symbol = nullptr;
    TSymtable* table = nullptr;
    search_assembler_identifier(shortstring(path), symbol, table);
    if (symbol != nullptr && symbol->sym_kind == typesym && static_cast<ttypesym*>(symbol)->type_def != nullptr) {
      size = static_cast<ttypesym*>(symbol)->type_def->byte_size();
      path.clear();
      type_cast = true;
    }
  }
  return path.empty();
}

bool is_register_parameter_of_assembler_routine(tsym* symbol) {
  if (current_procinfo == nullptr || current_procinfo->procdef == nullptr ||
      !current_procinfo->procdef->routine_options.contains(po_assembler) || symbol == nullptr ||
      symbol->sym_kind != paravarsym)
    return false;
  // The locations of the parameter must have been worked out by now, as callee_loc is read without
  // a check. Only the first part is examined, so a parameter spread over several parts counts if
  // it starts in a register.
  const TCGParaLocation* part = static_cast<tparavarsym*>(symbol)->callee_loc->first_part;
  return part != nullptr && part->loc == LOC_REGISTER;
}

bool is_record_or_object_name(const shortstring& identifier) {
  tsym* symbol = nullptr;
  TSymtable* table = nullptr;
  search_assembler_identifier(identifier, symbol, table);
  if (symbol == nullptr) return false;
  tdef* def = nullptr;
  // A field counts through its own type and a type name through the type it names; other symbols
  // leave def null and give false.
  if (symbol->sym_kind == fieldvarsym) def = static_cast<tfieldvarsym*>(symbol)->var_def;
  if (symbol->sym_kind == typesym) def = static_cast<ttypesym*>(symbol)->type_def;
  return def != nullptr && (def->def_kind == recorddef || def->def_kind == objectdef);
}

// ---------------------------------------------------------------------------
// Appending.

void concat_string(TAsmList* list, std::string_view text) {
  // The text need not end in a zero, so it is copied and one is added. The length passed on leaves
  // that zero out, and zeros within the text survive. The buffer goes to the item and is not freed
  // here.
  char* buffer = new char[text.size() + 1];
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  list->append_item(tai_string::create_from_buffer(buffer, static_cast<std::int32_t>(text.size())));
}

void concat_integer_constant(TAsmList* list, std::int64_t value, int size) {
  std::int64_t low = 0;
  std::int64_t high = 0;
  switch (size) {
    // A constant may be written as signed or unsigned, so the bounds cover both: a byte takes -128
    // to 255, and -1 and 255 give the same bits.
    case 1: list->append_item(tai_const::new_int8(static_cast<std::int8_t>(value))); low = -128; high = 255; break;
    case 2: list->append_item(tai_const::new_int16(static_cast<std::int16_t>(value))); low = -32768; high = 65535; break;
    case 4:
      list->append_item(tai_const::new_int32(static_cast<std::int32_t>(value)));
      low = -2147483648LL;
      high = 4294967295LL;
      break;
    // Any 64-bit value fits in eight bytes, so this case returns without the range check.
    case 8: list->append_item(tai_const::new_int64(value)); return;
    default: report_internal_error(200405011);
  }
  // The cut-down constant is already in the list at this point, so 256 as a byte is reported and
  // stored as 0.
  if (value < low || value > high) emit_message(asmr_e_constant_value_out_bounds);
}

void concat_symbol_constant(TAsmList* list, const shortstring& name, TAsmsymtype type, std::int64_t value) {
  // The symbol is only referenced here, not defined; the item stores its address plus the value.
  TAsmSymbol* symbol = current_asmdata->reference_external_symbol(name, type);
  list->append_item(tai_const::new_symbol_address_plus_offset(symbol, value));
}

void concat_real_constant(TAsmList* list, int kind, bestreal value) {
  switch (kind) {
    case 0: list->append_item(tai_realconst::create_single(static_cast<float>(value))); break;
    case 1: list->append_item(tai_realconst::create_double(static_cast<double>(value))); break;
    // Kinds 2 and 3 store the same value and differ only in the size, which is taken from the
    // respective type.
    case 2: list->append_item(tai_realconst::create_extended(value, static_cast<std::uint8_t>(s80real_type->byte_size()))); break;
    case 3: list->append_item(tai_realconst::create_extended(value, static_cast<std::uint8_t>(sc80real_type->byte_size()))); break;
    // This kind is stored as a 64-bit integer, so the fraction is cut off: 2.9 becomes 2. The
    // value must lie within the 64-bit range, as the cast is undefined beyond it.
    case 4: list->append_item(tai_realconst::create_comp(static_cast<std::int64_t>(value))); break;
    default: report_internal_error(2014050608);
  }
}

void concat_label(TAsmList* list, TAsmLabel* label) { list->append_item(tai_label::create_for_label(label)); }

void concat_alignment(TAsmList* list, std::int64_t bytes) {
  // The alignment is passed on as a single byte, so callers must keep it at 255 or less.
  list->append_item(alignment_item_class->create_with_alignment(static_cast<std::uint8_t>(bytes)));
}

void concat_global_label_symbol(TAsmList* list, const shortstring& name) {
  // Unlike concat_label, this defines a symbol by its name, visible outside the module.
  list->append_item(tai_symbol::start_global_symbol_by_name(name, AT_LABEL, 0, nullptr));
}

}  // namespace qxc
