// The AArch64 GNU-syntax reader: opcodes with conditions and postfixes,
// registers, operands and references, and the reader's mode registration.
#include "cpu/aarch64/racpugas.h"

#include "cpu/aarch64/aasmcpu.h"
#include "cpu/aarch64/asmregnames.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "symbols/symsym.h"

namespace qxc {

namespace {

// Passed to the TInstruction constructor, so that an instruction's operand slots are made as
// TAArch64Operand objects.
const TOperand_class aarch64_operand_record{TAArch64Operand::static_class(),
                                            []() -> TOperand* { return create<TAArch64Operand>(); }};

// The shift and extension words in the order of tshiftmode from SM_LSL.
const char* const shift_words[] = {"LSL",  "LSR",  "ASR",  "UXTB", "UXTH", "UXTW",
                                   "UXTX", "SXTB", "SXTH", "SXTW", "SXTX"};

// The position in the table is added to SM_LSL, so the table and the enumeration must keep the
// same order: "UXTW" is at position 5 and gives SM_LSL + 5. The comparison is exact and expects
// upper case; other words give SM_None, which callers take as "not a shift".
tshiftmode shift_mode_of_word(const std::string& word) {
  for (int i = 0; i < 11; ++i)
    if (word == shift_words[i]) return static_cast<tshiftmode>(SM_LSL + i);
  return SM_None;
}

// Operands of these opcodes name a place to jump to. read_label_operand and parse_instruction use
// this to store a symbol where other opcodes would get a memory reference.
bool is_branch_opcode(TAsmOp op) {
  switch (op) {
    case A_B: case A_CBZ: case A_CBNZ: case A_TBZ: case A_TBNZ: case A_BL: case A_BLR: case A_RET: return true;
    default: return false;
  }
}

bool is_operand_end(tasmtoken token) { return token == AS_COMMA || token == AS_SEPARATOR || token == AS_END; }

// The instruction encoding uses number 31 for both the zero register and the stack pointer. Here
// they have separate numbers, 31 and 32, which lets the operand checks tell them apart.
bool is_zero_register(TRegister r) { return register_type_of(r) == R_INTREGISTER && superregister_of(r) == 31; }
bool is_stack_pointer(TRegister r) { return register_type_of(r) == R_INTREGISTER && superregister_of(r) == 32; }

}  // namespace

// ---------------------------------------------------------------------------
// Instructions.

TAArch64Instruction::TAArch64Instruction() : TInstruction(aarch64_operand_record) {}

// Operands count from 1, and the first decides the width. The answer is false for a vector
// register and for a first operand that is not a register.
bool TAArch64Instruction::is_64bit() const {
  const TOprRec& first = operands[1]->opr;
  return first.kind == OPR_REGISTER && register_type_of(first.register_) == R_INTREGISTER &&
         subregister_of(first.register_) == R_SUBQ;
}

TCgSize TAArch64Instruction::operation_size() const {
  if (operand_count == 0) report_internal_error(2014122001);
  // A lone memory operand has no register to take a size from. In the other cases the first
  // operand must be a register; read_instruction gives a message for user code that breaks this
  // before it calls here, so the internal error below is not reached from there.
  if (operand_count == 1 && operands[1]->opr.kind == OPR_REFERENCE) return OS_NO;
  if (operands[1]->opr.kind != OPR_REGISTER) report_internal_error(2014122002);
  const TRegister first = operands[1]->opr.register_;
  // The code generator never makes byte, half or quad vector registers, so
  // the register sizes leave them out; a user's block may name them.
  if (register_type_of(first) == R_MMREGISTER) switch (subregister_of(first)) {
      case R_SUBL: return OS_8;
      case R_SUBW: return OS_16;
      case R_SUBQ: return OS_128;
      default: break;
    }
  const TCgSize size = tcgsize_of_register(first);
  // The postfix narrows only a 32-bit register: LDRB with w0 gives OS_8, while a 64-bit register
  // returns its own size whatever the postfix.
  if (size != OS_32) return size;
  switch (postfix) {
    case PF_B: return OS_8;
    case PF_SB: return OS_S8;
    case PF_H: return OS_16;
    case PF_SH: return OS_S16;
    default: return size;
  }
}

// Conditions and shifts are the two operand kinds handled here; the rest go to the inherited
// method. A new kind of operand for this processor needs its own case before the default.
void TAArch64Instruction::set_item_operand(tai_cpu_abstract* item, int n, const TOperand& operand) {
  auto* instruction = static_cast<taicpu*>(item);
  switch (operand.opr.kind) {
    case OPR_COND: instruction->set_condition_operand(n, static_cast<TAsmCond>(operand.opr.condition)); break;
    case OPR_SHIFTEROP: {
      tshifterop so;
      so.shiftmode = static_cast<tshiftmode>(operand.opr.shift_mode);
      so.shiftimm = operand.opr.shift_amount;
      instruction->set_shifter_operand(n, so);
      break;
    }
    default: TInstruction::set_item_operand(item, n, operand); break;
  }
}

tai_cpu_abstract* TAArch64Instruction::emit_to_list(TAsmList* list) {
  tai_cpu_abstract* item = TInstruction::emit_to_list(list);
  // The postfix is added once the inherited method has built the instruction, and that method may
  // return null.
  if (item != nullptr) static_cast<taicpu*>(item)->set_postfix(postfix);
  return item;
}

// ---------------------------------------------------------------------------
// Opcodes, conditions and registers.

TAsmCond taarch64attreader::condition_of_word(const std::string& text, bool as_operand) const {
  bool wanted;
  // A condition word counts only where the opcode takes one: as the suffix of B, or as an operand
  // of the conditional select, compare and set group. Elsewhere, as in a MOV, a variable named EQ
  // or LT stays an ordinary identifier.
  switch (current_opcode) {
    case A_B: wanted = !as_operand; break;
    case A_CSEL: case A_CSINC: case A_CSINV: case A_CSNEG: case A_CCMN: case A_CCMP: case A_CSET: case A_CSETM:
    case A_CINC: case A_CINV: case A_CNEG:
      wanted = as_operand;
      break;
    default: wanted = false; break;
  }
  if (!wanted || text.size() < 2) return C_None;
  for (int c = C_EQ; c <= C_NV; ++c)
    if (text == upcase_ansistring(condition_text(static_cast<TAsmCond>(c)))) return static_cast<TAsmCond>(c);
  return C_None;
}

bool taarch64attreader::recognise_opcode(const std::string& text) {
  current_opcode = A_NONE;
  current_condition = C_None;
  // A conditional branch is exactly "B." and two letters. "B.EQ" gives A_B with the condition EQ,
  // and an unknown pair of letters rejects the whole word instead of falling back to a plain B.
  if (text.size() == 4 && text[0] == 'B' && text[1] == '.') {
    current_opcode = A_B;
    current_condition = condition_of_word(text.substr(2), false);
    return current_condition != C_None;
  }
  // The longest prefix found in the opcode table wins, and what follows it must be a postfix. If
  // the table has LDR but no longer prefix of LDRSB, the opcode is LDR and "SB" is left over for
  // the search below.
  std::size_t length = text.size();
  for (; length > 0; --length) {
    auto found = opcode_table->find(text.substr(0, length));
    if (found != opcode_table->end()) {
      current_opcode = static_cast<TAsmOp>(found->second);
      break;
    }
  }
  if (length == 0) return false;
  std::string rest = text.substr(length);
  if (!rest.empty()) {
    static const struct {
      const char* text;
      TOpPostfix postfix;
    } suffixes[] = {{"SB", PF_SB}, {"SH", PF_SH}, {"SW", PF_SW}, {"B", PF_B}, {"H", PF_H}, {"W", PF_W}, {"S", PF_S}};
    // The two-letter suffixes come before the single letters. If "S" were tried first, "SB" would
    // match it, leave a "B" behind and be refused.
    for (const auto& suffix : suffixes) {
      if (rest.rfind(suffix.text, 0) == 0) {
        current_postfix = suffix.postfix;
        rest.erase(0, std::char_traits<char>::length(suffix.text));
        break;
      }
    }
  }
  return rest.empty();
}

bool taarch64attreader::try_register_name(const std::string& text) {
  TRegister r = assembler_register_by_name(shortstring(lowercase_ansistring(text)));
  // The aliases are tried only when the register table does not know the name: FP is x29, LR x30,
  // IP0 x16 and IP1 x17, the last counted from x0 because the register numbers follow one another.
  // If nothing matches, the current token and register are left untouched.
  if (r == 0 && (text.size() == 2 || text.size() == 3)) {
    const std::string word = upcase_ansistring(text);
    if (word == "FP") r = NR_X29;
    else if (word == "LR") r = NR_X30;
    else if (word == "IP0") r = NR_X16;
    else if (word == "IP1") r = NR_X0 + 17;
  }
  if (r == 0) return false;
  current_register = r;
  current_token = AS_REGISTER;
  return true;
}

// ---------------------------------------------------------------------------
// Operands.

void taarch64attreader::read_relocation_operator(TOperand& operand) {
  // addr_pic stands for "no operator written", and parse_instruction relies on it to recognise a
  // plain branch target. An unknown word after the @ gets a message and leaves this default.
  trefaddr kind = addr_pic;
  if (current_token == AS_AT) {
    read_next_token();
    if (token_text == "GOTPAGE") kind = addr_gotpage;
    else if (token_text == "GOTPAGEOFF") kind = addr_gotpageoffset;
    else if (token_text == "PAGE") kind = addr_page;
    else if (token_text == "PAGEOFF") kind = addr_pageoffset;
    else emit_message(asmr_e_illegal_expression);
    read_next_token();
  }
  if (operand.opr.kind == OPR_REFERENCE) operand.opr.reference.address_kind = kind;
}

void taarch64attreader::read_field_path(TOperand& operand) {
  // Without a dot or a sign there is no path, and the operand stays as it was. Otherwise field
  // offsets and constants are summed first and applied once below, according to the operand's
  // kind: a field at offset 8 followed by +4 adds 12.
  if (current_token != AS_DOT && current_token != AS_PLUS && current_token != AS_MINUS) return;
  std::int64_t total = 0;
  shortstring routine;
  if (current_token == AS_DOT) {
    // The path starts with the variable or type the operand names.
    std::string start = last_identifier_;
    std::int64_t size = 0;
    bool cast = false;
    parse_record_field_offset(start, total, size, routine, false, cast);
    if (routine.length() > 0 && operand.opr.kind != OPR_CONSTANT) emit_message(asmr_e_wrong_symbol_type);
    operand.apply_byte_size(size, true);
  }
  if (current_token == AS_PLUS || current_token == AS_MINUS) total += parse_constant_expression(false, false);
  switch (operand.opr.kind) {
    case OPR_CONSTANT: operand.opr.value += total; break;
    case OPR_LOCAL:
      if (!operand.has_type_cast) check_parameter_field_access(operand.opr.local_symbol);
      operand.opr.local_symbol_offset += total;
      break;
    case OPR_REFERENCE:
      if (routine.length() > 0) {
        if (operand.opr.reference.symbol != nullptr) emit_message(asmr_e_wrong_symbol_type);
        operand.change_kind(OPR_SYMBOL);
        operand.opr.symbol = current_asmdata->reference_external_symbol(routine, AT_FUNCTION);
        operand.opr.symbol_offset = total;
      } else {
        operand.opr.reference.offset += total;
      }
      break;
    case OPR_SYMBOL: emit_message(asmr_e_invalid_symbol_reference); break;
    // The name before the path named nothing, and has had its message.
    case OPR_NONE: break;
    default: report_internal_error(200309221);
  }
}

void taarch64attreader::read_label_operand(TAArch64Instruction& instruction, TOperand& operand, TAsmLabel* label) {
  if (is_branch_opcode(instruction.opcode)) {
    if (current_token != AS_LPAREN && current_token != AS_PLUS && current_token != AS_MINUS) {
      operand.change_kind(OPR_SYMBOL);
      operand.opr.symbol = label;
    }
  } else if (instruction.opcode == A_LDR || instruction.opcode == A_ADR || instruction.opcode == A_ADRP) {
    // These opcodes can address a label relative to the program counter, so the label becomes the
    // symbol of a memory reference. The @ operator is read before the offset, so "label@PAGEOFF+8"
    // is the order accepted here.
    operand.change_kind(OPR_REFERENCE);
    operand.opr.reference.symbol = label;
    read_relocation_operator(operand);
    if (current_token == AS_PLUS || current_token == AS_MINUS)
      operand.opr.reference.offset += parse_constant_expression(false, false);
  }
}

bool taarch64attreader::try_shifter_operand(TAArch64Instruction& instruction, int n) {
  // False is returned both when no shift word is present, with nothing consumed, and when the
  // shift is invalid, with its tokens already consumed. The caller therefore cannot try another
  // reading after a false result; it gives a message and skips the statement.
  if (current_token != AS_ID) return false;
  const tshiftmode mode = shift_mode_of_word(token_text);
  if (mode == SM_None) return false;
  read_next_token();
  std::int64_t amount = 0;
  // LSL must have an amount, while the other words may stand alone: "uxtw" without a number means
  // an amount of 0.
  if (mode == SM_LSL || current_token == AS_HASH) {
    expect_token(AS_HASH);
    amount = parse_constant_expression(false, false);
  }
  if (instruction.operands[1]->opr.kind != OPR_REGISTER) return false;
  bool uses_zero = false;
  bool uses_sp = false;
  // The operands before the shift are searched for the zero register and the stack pointer,
  // because the instruction forms that accept one differ from those that accept the other, and
  // with them the permitted shifts and extensions.
  for (int i = 1; i < n; ++i) {
    if (instruction.operands[i]->opr.kind != OPR_REGISTER) continue;
    uses_zero = uses_zero || is_zero_register(instruction.operands[i]->opr.register_);
    uses_sp = uses_sp || is_stack_pointer(instruction.operands[i]->opr.register_);
  }
  // The range is tested before the amount is narrowed to 8 bits; otherwise 256 would be stored as
  // 0.
  if (amount < 0 || amount > 255 ||
      !is_valid_shifter_operand(instruction.opcode, uses_zero, uses_sp, instruction.is_64bit(), mode,
                                static_cast<std::uint32_t>(amount)))
    return false;
  // The slot is changed only after all checks have passed. The count is set here too, because
  // read_instruction advances it only for operands that go through read_operand.
  TOperand& operand = *instruction.operands[n];
  operand.change_kind(OPR_SHIFTEROP);
  operand.opr.shift_mode = mode;
  operand.opr.shift_amount = static_cast<std::uint8_t>(amount);
  instruction.operand_count = static_cast<std::uint8_t>(n);
  return true;
}

void taarch64attreader::read_memory_reference(TAArch64Instruction& instruction, TOperand& operand) {
  treference& ref = operand.opr.reference;
  ref.address_mode = AM_OFFSET;
  // The flag tells read_instruction to leave out its check of the finished reference, so that a
  // syntax error does not draw a second message about the same operand.
  auto fail = [this]() {
    reference_failed_ = true;
    emit_message(asmr_e_invalid_reference_syntax);
    skip_to_statement_end(false);
  };
  // The message does not stop the reading: the rest of the operand is still consumed, and the
  // register is stored.
  auto check_register = [](TRegister r) {
    if (!is_zero_register(r)) return true;
    emit_message1(asmr_e_invalid_register_used_memory, assembler_register_name(r).view());
    return false;
  };
  read_next_token();
  if (current_token != AS_REGISTER) {
    fail();
    return;
  }
  check_register(current_register);
  ref.base = current_register;
  read_next_token();
  // Tells the code after the index part whether the closing bracket is still to come. In "[x1],
  // #16" it has already been read; in "[x1, #16]" it has not.
  bool need_bracket = true;
  if (current_token == AS_RBRACKET) {
    read_next_token();
    if (current_token == AS_NOT) {
      ref.address_mode = AM_PREINDEXED;
      read_next_token();
    }
    if (current_token != AS_COMMA) {
      if (!is_operand_end(current_token)) fail();
      return;
    }
    // A comma after the closing bracket always belongs to this operand and starts the post-index
    // part. "[x1], #16" thus gives base x1 and offset 16, with the base updated after the access.
    ref.address_mode = AM_POSTINDEXED;
    need_bracket = false;
  } else if (current_token != AS_COMMA) {
    fail();
    return;
  }
  read_next_token();
  // The index part.
  switch (current_token) {
    case AS_REGISTER:
      check_register(current_register);
      ref.index = current_register;
      read_next_token();
      if (current_token == AS_COMMA) {
        read_next_token();
        const tshiftmode mode = current_token == AS_ID ? shift_mode_of_word(token_text) : SM_None;
        // Only these four words can modify an index register inside brackets; the remaining words
        // of the table are for shifter operands.
        if (mode != SM_LSL && mode != SM_UXTW && mode != SM_SXTW && mode != SM_SXTX) {
          fail();
          return;
        }
        ref.shift_mode = mode;
        read_next_token();
        if (mode == SM_LSL || current_token == AS_HASH) {
          if (current_token != AS_HASH) {
            fail();
            return;
          }
          read_next_token();
          const std::int64_t amount = parse_constant_expression(false, true);
          // The scale is tied to the width of the first operand: 3 for a 64-bit general register,
          // otherwise 2, besides 0. So "ldr x0, [x1, x2, lsl #3]" is accepted, and the same shift
          // with w0 is refused.
          const std::int64_t wanted = instruction.is_64bit() ? 3 : 2;
          if (amount != 0 && amount != wanted) {
            fail();
            return;
          }
          ref.shift_amount = static_cast<std::uint8_t>(amount);
        }
      }
      break;
    case AS_HASH:
      read_next_token();
      ref.offset += parse_constant_expression(false, true);
      break;
    case AS_ID: {
      const std::string name = token_text;
      last_identifier_ = name;
      read_next_token();
      if (current_token == AS_AT) {
        // The reference being filled lives inside this operand, so the kind is checked again after
        // the lookup: if the name turned the operand into something else, the reference must not
        // be used further.
        if (!operand.set_from_pascal_identifier(shortstring(name), false) || operand.opr.kind != OPR_REFERENCE) {
          emit_message1(sym_e_unknown_identifier, name);
          fail();
          return;
        }
        read_next_token();
        if (token_text == "GOTPAGEOFF") ref.address_kind = addr_gotpageoffset;
        else if (token_text == "PAGEOFF") ref.address_kind = addr_pageoffset;
        else {
          fail();
          return;
        }
        read_next_token();
      } else {
        // A name without an @ is read as a record field path, and its byte offset is added to the
        // base, as in an access to a field of the record that the register points to.
        std::int64_t offset = 0;
        std::int64_t size = 0;
        shortstring routine;
        bool cast = false;
        parse_record_field_offset(name, offset, size, routine, false, cast);
        ref.offset += offset;
      }
      break;
    }
    default:
      fail();
      return;
  }
  if (need_bracket) {
    if (current_token != AS_RBRACKET) {
      fail();
      return;
    }
    read_next_token();
    // The exclamation mark asks for the base to be updated before the access: "[sp, #-16]!" lowers
    // sp by 16 and stores there.
    if (current_token == AS_NOT) {
      ref.address_mode = AM_PREINDEXED;
      read_next_token();
    }
  }
  if (!is_operand_end(current_token)) fail();
}

void taarch64attreader::read_operand(TAArch64Instruction& instruction, TOperand& operand, bool is_64bit) {
  switch (current_token) {
    // Nothing is consumed here, since the loop in read_instruction handles separators itself.
    case AS_COMMA: case AS_SEPARATOR: case AS_END: return;
    case AS_REGISTER: {
      const TRegister r = current_register;
      read_next_token();
      if (!is_operand_end(current_token)) {
        emit_message(asmr_e_assembler_syntax_error_operand);
        return;
      }
      if (operand.opr.kind != OPR_NONE && operand.opr.kind != OPR_REGISTER) {
        emit_message(asmr_e_invalid_operand_type);
        return;
      }
      operand.change_kind(OPR_REGISTER);
      operand.opr.register_ = r;
      return;
    }
    case AS_HASH:
      read_next_token();
      parse_constant_or_symbol_operand(operand);
      return;
    case AS_LBRACKET:
      operand.make_memory_reference();
      read_memory_reference(instruction, operand);
      return;
    case AS_ID: break;
    default:
      emit_message(asmr_e_assembler_syntax_error_operand);
      // The offending token is consumed so that the loop in read_instruction moves on; without
      // this it would meet the same token again without end.
      read_next_token();
      return;
  }
  // Copied because reading the next token replaces token_text. The meanings are tried in a fixed
  // order, from condition through labels, constants and type casts to variables and the special
  // names, so an earlier meaning hides a later one.
  const std::string name = token_text;
  last_identifier_ = name;
  const TAsmCond condition = condition_of_word(name, true);
  if (condition != C_None) {
    operand.change_kind(OPR_COND);
    operand.opr.condition = condition;
    read_next_token();
    return;
  }
  TAsmLabel* label = nullptr;
  if (names_local_label(name)) {
    find_or_create_local_label(name, label, false);
    read_next_token();
    read_label_operand(instruction, operand, label);
    return;
  }
  if (get_label_of_pascal_label(shortstring(name), label, false)) {
    read_next_token();
    read_label_operand(instruction, operand, label);
    return;
  }
  std::int64_t value = 0;
  if (get_constant_of_identifier(shortstring(name), value)) {
    if (operand.opr.kind != OPR_NONE && operand.opr.kind != OPR_CONSTANT) {
      emit_message(asmr_e_invalid_operand_type);
    } else {
      // The value goes in as an offset and a path may follow: for a constant of 8 written as N+4,
      // read_field_path adds the 4.
      operand.add_constant_offset(value);
    }
    read_next_token();
    read_field_path(operand);
    return;
  }
  read_next_token();
  std::int64_t cast_size = 0;
  // A name before a parenthesis is a cast only if it names a type; otherwise it falls through,
  // which is how __HIGH reaches its branch. The operand inside is read by a recursive call into
  // the same slot, and the type's size is then applied if it is a reference or a local.
  if (current_token == AS_LPAREN && find_type_size_by_name(shortstring(name), cast_size)) {
    read_next_token();
    read_operand(instruction, operand, is_64bit);
    expect_token(AS_RPAREN);
    operand.has_type_cast = true;
    if (operand.opr.kind == OPR_REFERENCE || operand.opr.kind == OPR_LOCAL) operand.apply_byte_size(cast_size, true);
    return;
  }
  if (operand.set_from_pascal_identifier(shortstring(name), false)) {
    // A local keeps its own kind with an offset beside it; what else the name stands for becomes a
    // memory reference, which may carry an @ operator.
    if (operand.opr.kind != OPR_LOCAL) {
      operand.make_memory_reference();
      read_relocation_operator(operand);
    }
  } else if (name == "__HIGH") {
    expect_token(AS_LPAREN);
    // The name is saved before expect_token moves past it. The hidden parameter looked up is the
    // name with "high" in front.
    const std::string parameter = token_text;
    expect_token(AS_ID);
    expect_token(AS_RPAREN);
    if (!operand.set_from_pascal_identifier(shortstring("high" + parameter), false))
      emit_message1(sym_e_unknown_identifier, "high" + parameter);
  } else if (name == "__RESULT") {
    operand.set_to_function_result();
  } else if (name == "__SELF") {
    operand.set_to_self();
  } else if (name == "__OLDEBP") {
    operand.set_to_parent_frame();
  } else {
    emit_message1(sym_e_unknown_identifier, name);
  }
  read_field_path(operand);
}

// ---------------------------------------------------------------------------
// Instructions.

void taarch64attreader::read_instruction(TAArch64Instruction& instruction) {
  if (current_token != AS_OPCODE) {
    emit_message(asmr_e_invalid_missing_opcode);
    skip_to_statement_end(false);
    return;
  }
  instruction.opcode = current_opcode;
  instruction.condition = current_condition;
  instruction.postfix = current_postfix;
  expect_token(AS_OPCODE);
  // Commas and operands are separate steps of one loop. The count advances when an operand has
  // been read, not at the comma, so n is the slot after the last one filled.
  while (current_token != AS_SEPARATOR && current_token != AS_END) {
    if (current_token == AS_COMMA) {
      // Where the opcode may take a shift next, the comma must introduce one. For "add x0, x1, x2,
      // lsl #3" the count is 3 at the last comma and the shift goes to slot 4. After a failure the
      // statement is skipped to its end, which also ends the loop.
      if (shifter_operand_position_allowed(instruction.opcode, instruction.operand_count)) {
        read_next_token();
        if (!try_shifter_operand(instruction, instruction.operand_count + 1)) {
          emit_message(asmr_e_syntax_error_while_trying);
          skip_to_statement_end(false);
        }
        continue;
      }
      if (instruction.operand_count >= TInstruction::max_operands) emit_message(asmr_e_too_many_operands_line);
      read_next_token();
      continue;
    }
    const int n = instruction.operand_count < TInstruction::max_operands ? instruction.operand_count + 1
                                                                        : TInstruction::max_operands;
    TOperand& operand = *instruction.operands[n];
    // Past the last operand the last slot is read again (its message has
    // been given): what it held must not count as the new operand's kind.
    if (instruction.operand_count >= TInstruction::max_operands) operand.change_kind(OPR_NONE);
    reference_failed_ = false;
    read_operand(instruction, operand, instruction.is_64bit());
    // The count is set before the checks below, because operation_size treats a count of 0 as an
    // internal error. References without a base register, such as plain symbols, are not checked
    // here.
    instruction.operand_count = static_cast<std::uint8_t>(n);
    if (reference_failed_ || operand.opr.kind != OPR_REFERENCE || operand.opr.reference.base == 0) continue;
    // A memory operand needs a register first (its size decides the
    // encodable offsets), unless it stands alone.
    const treference& ref = operand.opr.reference;
    if (n > 1 && instruction.operands[1]->opr.kind != OPR_REGISTER)
      emit_message(asmr_e_invalid_operand_type);
    else if (is_aarch64_vector_structure_access(instruction.opcode)) {
      // Vector structure loads and stores take a bare base or a post-indexed one: "[x0]" and
      // "[x0], #16" pass, "[x0, #16]" does not.
      if (ref.index != 0 || ref.symbol != nullptr || ref.shift_mode != SM_None ||
          (ref.address_mode == AM_OFFSET ? ref.offset != 0 : ref.address_mode != AM_POSTINDEXED))
        emit_message(asmr_e_invalid_reference_syntax);
    } else if (classify_reference(instruction.opcode, instruction.operation_size(), instruction.postfix, ref) !=
               sr_simple)
      emit_message(asmr_e_invalid_reference_syntax);
  }
}

void taarch64attreader::parse_instruction() {
  auto* instruction = create<TAArch64Instruction>();
  read_instruction(*instruction);
  // Names were read as memory references, but a branch needs the symbol itself, so its operands
  // are converted before the instruction is emitted. A reference with a base, an index or an @
  // operator cannot be a branch target and gets a message instead.
  if (instruction->opcode != A_NONE && is_branch_opcode(instruction->opcode)) {
    for (int i = 1; i <= instruction->operand_count; ++i) {
      TOprRec& o = instruction->operands[i]->opr;
      if (o.kind != OPR_REFERENCE) continue;
      if (o.reference.base != 0 || o.reference.index != 0 || o.reference.address_kind != addr_pic) {
        emit_message(asmr_e_assembler_syntax_error_operand);
        continue;
      }
      // Symbol and offset are read while the operand is still a reference; after change_kind they
      // are written to the fields of the symbol form.
      TAsmSymbol* symbol = o.reference.symbol;
      const std::int64_t offset = o.reference.offset;
      instruction->operands[i]->change_kind(OPR_SYMBOL);
      o.symbol = symbol;
      o.symbol_offset = offset;
    }
  }
  // The opcode is still A_NONE when read_instruction stopped at a missing opcode, and then there
  // is nothing to emit.
  if (instruction->opcode != A_NONE) instruction->emit_to_list(current_list);
  free_object(instruction);
  // recognise_opcode sets the postfix only when it finds one, so without this reset an LDRB would
  // pass its B on to the next instruction.
  current_postfix = PF_None;
}

// ---------------------------------------------------------------------------

namespace {

const tbaseasmreader_class taarch64attreader_record{taarch64attreader::static_class(),
                                                    []() -> tbaseasmreader* { return create<taarch64attreader>(); }};

}  // namespace

void racpugas_initialisation() {
  // Both mode names lead to the same reader, so a block in the standard mode is read with the GNU
  // syntax. The registry receives the address of the record, which therefore has static storage.
  add_asm_mode_to_registry(tasmmodeinfo{asmmode_arm_gas, "GAS", &taarch64attreader_record});
  add_asm_mode_to_registry(tasmmodeinfo{asmmode_standard, "STANDARD", &taarch64attreader_record});
}

}  // namespace qxc
