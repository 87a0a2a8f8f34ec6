// The PowerPC GNU-syntax reader: mnemonics with branch hints, operands and
// references with relocation modifiers, branch fix-ups and the mode registration.
#include "cpu/powerpc64/rappcgas.h"

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "cpu/powerpc64/aasmcpu.h"
#include "cpu/powerpc64/cgppc.h"
#include "cpu/powerpc64/ppcregtables.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"

namespace qxc::powerpc64 {

namespace {

// Turns one assembler statement at a time into a machine instruction on current_list.
// recognise_opcode first leaves the opcode and any branch condition in current_opcode and
// current_condition; parse_instruction then has read_operands copy them and fill the operand slots
// token by token. fix_branch_operands must run before check_operands, because it folds explicit BO
// and BI operands into the condition and the check counts what remains. Either of the two drops a
// statement by setting its opcode to A_NONE, while member flags carry faults and condition
// operands from the reading methods back to their callers.
const TOperand_class ppc_operand_record{TPPCOperand::static_class(),
                                        []() -> TOperand* { return create<TPPCOperand>(); }};

// The largest number of operands a statement may have.
constexpr int max_statement_operands = 5;

bool is_operand_end(tasmtoken token) { return token == AS_COMMA || token == AS_SEPARATOR || token == AS_END; }

// bc, bca, bcl, bcla, bcctr, bcctrl, bclr and bclrl: the branches whose
// condition the mnemonic or the BO and BI fields give.
bool is_conditional_branch(TAsmOp op) { return op >= a_bc && op <= a_bclrl; }

// The conditional branches to the count or link register, which name no
// target.
bool branches_to_register(TAsmOp op) { return op == a_bcctr || op == a_bcctrl || op == a_bclr || op == a_bclrl; }

// The opcodes whose condition a CR field register operand sets.
bool takes_condition_field(TAsmOp op) {
  return op == a_bc || op == a_bcctr || op == a_bclr || op == a_bt || op == a_bf;
}

// The condition names of the field-testing conditions, from C_LT to C_NU.
bool tests_cr_field(TAsmCondFlag cond) { return cond >= C_LT && cond <= C_NU; }
// C_DZ lies inside the range C_DNZT to C_DZF but tests no bit, so it is cut out by hand. The range
// tests here and above depend on the order of the enumerators.
bool tests_cr_bit(TAsmCondFlag cond) { return cond == C_T || cond == C_F || (cond >= C_DNZT && cond <= C_DZF && cond != C_DZ); }

// The array index is the bit's place within its four-bit field, so the order of the names matters:
// "EQ" gives 2. Names are compared in upper case, and -1 means that the name is no condition bit.
int cr_bit_of_name(const std::string& name) {
  static const char* const names[] = {"LT", "GT", "EQ", "SO"};
  for (int bit = 0; bit < 4; ++bit)
    if (name == names[bit]) return bit;
  return -1;
}

struct trelocationmodifier {
  const char* name;
  trefaddr kind;
};
// The names stand without their "@" and in upper case, as they are compared directly with
// token_text.
const trelocationmodifier relocation_modifiers[] = {
    {"L", addr_low},           {"H", addr_high},           {"HA", addr_higha},         {"HIGHER", addr_higher},
    {"HIGHEST", addr_highest}, {"HIGHERA", addr_highera}, {"HIGHESTA", addr_highesta}};

// The symbol of the entry point of a routine whose name is that of its
// function descriptor.
TAsmSymbol* entry_point_symbol(TAsmSymbol* symbol) {
  // The dot is put before the name, so "foo" yields the symbol ".foo", referenced as an external
  // function.
  return current_asmdata->reference_external_symbol(shortstring("." + symbol->name_text().str()), AT_FUNCTION);
}

}  // namespace

TPPCInstruction::TPPCInstruction() : TInstruction(ppc_operand_record) {}

// ---------------------------------------------------------------------------
// Mnemonics and registers.

const char* tppcattreader::opcode_name(int opcode) const { return opcode_text(static_cast<TAsmOp>(opcode)); }

// Tries the opcode table first and then takes the word apart as "B", a condition name and an
// optional "LR" or "CTR". The opcode and condition are reset at the start, so nothing from the
// previous statement survives, and a false result leaves A_NONE behind.
bool tppcattreader::recognise_opcode(const std::string& text) {
  current_opcode = A_NONE;
  current_condition = no_condition;
  std::string word = text;
  TDirHint hint = DH_None;
  // The sign is stripped before either lookup: "BNE+" is looked up as "BNE" with DH_Plus kept
  // aside.
  if (!word.empty() && (word.back() == '+' || word.back() == '-')) {
    hint = word.back() == '+' ? DH_Plus : DH_Minus;
    word.pop_back();
  }
  // bt and bf are read as the branches on a condition bit, whose form the
  // writer knows.
  auto found = opcode_table->find(word);
  if (found != opcode_table->end() && found->second != a_bt && found->second != a_bf) {
    // Only branches take a hint; the statement is read and left out.
    hint_refused_ = hint != DH_None;
    // The result is still true, so the word counts as an opcode and its operands get read;
    // hint_refused_ then makes parse_instruction leave the statement out.
    if (hint_refused_) emit_message1(asmr_e_unrecognized_opcode, text);
    current_opcode = static_cast<TAsmOp>(found->second);
    return true;
  }
  if (word.size() < 2 || word[0] != 'B') return false;
  std::string letters = word.substr(1);
  TAsmOp op = a_bc;
  // The letters must be longer than the suffix, so that a condition name remains: "BEQLR" becomes
  // "EQ" with a_bclr and "BNECTR" becomes "NE" with a_bcctr, while the "LR" of a bare "BLR" stays
  // whole.
  if (letters.size() > 2 && letters.compare(letters.size() - 2, 2, "LR") == 0) {
    op = a_bclr;
    letters.resize(letters.size() - 2);
  } else if (letters.size() > 3 && letters.compare(letters.size() - 3, 3, "CTR") == 0) {
    op = a_bcctr;
    letters.resize(letters.size() - 3);
  }
  for (int c = C_LT; c < TAsmCondFlag_count; ++c) {
    if (letters != condition_names_upper[c]) continue;
    const auto cond = static_cast<TAsmCondFlag>(c);
    // Field 0 is the default, which read_register_operand replaces when the statement names
    // another field. The hint is stored after this call so that filling in the condition cannot
    // overwrite it.
    condition_for_cr_field(cond, 0, current_condition);
    current_condition.dirhint = hint;
    // The bit-testing conditions name their bit in the operands.
    if (!tests_cr_field(cond)) current_condition.crbit = 0;
    current_opcode = op;
    return true;
  }
  return false;
}

// The register table is asked first, in lower case; "SP" and "RTOC" are fallbacks for names it
// does not hold. Zero stands for no register, and in that case neither current_register nor
// current_token is touched.
bool tppcattreader::try_register_name(const std::string& text) {
  std::uint32_t r = find_register_by_assembler_name(shortstring(lowercase_ansistring(text)));
  if (r == 0) {
    if (text == "SP") r = NR_R1;
    else if (text == "RTOC") r = NR_RTOC;
  }
  if (r == 0) return false;
  current_register = r;
  current_token = AS_REGISTER;
  return true;
}

// ---------------------------------------------------------------------------
// Operands.

void tppcattreader::read_relocation_modifier(TOperand& operand) {
  // The current token is "@".
  auto fail = [this]() {
    emit_message(asmr_e_invalid_reference_syntax);
    read_next_token();
  };
  // A modifier picks a piece of a symbol's address, so a plain number such as "4@l" is refused, as
  // is a reference whose symbol is null.
  const bool has_symbol = operand.opr.kind == OPR_SYMBOL ||
                          (operand.opr.kind == OPR_REFERENCE && operand.opr.reference.symbol != nullptr);
  read_next_token();
  if (!has_symbol || current_token != AS_ID) {
    fail();
    return;
  }
  trefaddr kind = addr_no;
  // An unknown name leaves kind at addr_no, which the test below refuses together with the pieces
  // Darwin lacks.
  for (const trelocationmodifier& modifier : relocation_modifiers)
    if (token_text == modifier.name) kind = modifier.kind;
  if (kind == addr_no ||
      (target_system.system == system_powerpc64_darwin && kind != addr_low && kind != addr_higha)) {
    fail();
    return;
  }
  // The piece is stored in the reference part of the operand, so an OPR_SYMBOL operand has to
  // become a reference first.
  operand.make_memory_reference();
  operand.opr.reference.address_kind = kind;
  read_next_token();
}

// Sums a field path and a signed constant into one offset, then adds it where the operand's kind
// keeps its offset. A field at 8 followed by "+4" adds 12. The caller must have set
// last_identifier_ to the name in front of the path.
void tppcattreader::apply_field_and_offset(TOperand& operand) {
  if (current_token != AS_DOT && current_token != AS_PLUS && current_token != AS_MINUS) return;
  std::int64_t total = 0;
  shortstring routine;
  if (current_token == AS_DOT) {
    std::int64_t size = 0;
    bool cast = false;
    parse_record_field_offset(last_identifier_, total, size, routine, false, cast);
    operand.apply_byte_size(size, true);
    if (routine.length() > 0) {
      // A method: the operand becomes its symbol.
      if (operand.opr.kind == OPR_SYMBOL) {
        operand.opr.symbol = current_asmdata->reference_external_symbol(routine, AT_FUNCTION);
      } else if (operand.opr.kind == OPR_CONSTANT) {
        operand.change_kind(OPR_SYMBOL);
        operand.opr.symbol = current_asmdata->reference_external_symbol(routine, AT_FUNCTION);
      } else {
        emit_message(asmr_e_wrong_symbol_type);
      }
      // The offset from the path must not reach the OPR_SYMBOL case below, which refuses any total
      // but zero. A constant written after the method name is added afterwards and is therefore
      // still refused.
      total = 0;
    }
  }
  // The sign has not been consumed yet and is read as part of the expression, so "-4" lowers the
  // total without a case of its own.
  if (current_token == AS_PLUS || current_token == AS_MINUS) total += parse_constant_expression(true, false);
  switch (operand.opr.kind) {
    case OPR_CONSTANT: operand.opr.value += total; break;
    case OPR_LOCAL:
      if (!operand.has_type_cast) check_parameter_field_access(operand.opr.local_symbol);
      operand.opr.local_symbol_offset += total;
      break;
    case OPR_REFERENCE: operand.opr.reference.offset += total; break;
    case OPR_SYMBOL:
      if (total != 0) emit_message(operand.has_routine ? asmr_e_wrong_symbol_type : asmr_e_invalid_symbol_reference);
      break;
    // The name before the path named nothing and has had its message.
    case OPR_NONE: break;
    default: report_internal_error(200309221);
  }
}

// A bare jump target becomes a symbol. With a sign or "(" after it the label becomes a reference
// instead, since apply_field_and_offset adds offsets to references but refuses them on symbols;
// for "b label+8", fix_branch_operands later turns the reference back into a symbol with
// symbol_offset 8.
void tppcattreader::add_label_operand(TPPCInstruction& instruction, TOperand& operand, TAsmLabel* label) {
  if (opcode_transfers_control(instruction.opcode) && current_token != AS_LPAREN && current_token != AS_PLUS &&
      current_token != AS_MINUS) {
    operand.change_kind(OPR_SYMBOL);
    operand.opr.symbol = label;
    return;
  }
  operand.make_memory_reference();
  operand.opr.reference.symbol = label;
}

void tppcattreader::read_symbol_operand(TOperand& operand) {
  // The current token is an identifier inside a reference.
  const std::string name = token_text;
  // Saved before the token moves on, because apply_field_and_offset resolves a following field
  // path from this name.
  last_identifier_ = name;
  TAsmLabel* label = nullptr;
  read_next_token();
  if (names_local_label(name)) {
    find_or_create_local_label(name, label, false);
    operand.make_memory_reference();
    operand.opr.reference.symbol = label;
  } else if (get_label_of_pascal_label(shortstring(name), label, false)) {
    operand.make_memory_reference();
    operand.opr.reference.symbol = label;
  } else if (!operand.set_from_pascal_identifier(shortstring(name), false)) {
    emit_message1(sym_e_unknown_identifier, name);
  }
  // A sign directly after the name is left for read_reference, which also has to handle the
  // difference of two symbols. After a field path, apply_field_and_offset takes the sign itself.
  if (current_token == AS_DOT) apply_field_and_offset(operand);
}

// Collects displacement, symbol, base and index in a loop until ")", then demands the end of the
// operand. For "8(r1)" the 8 is already in the operand and the loop adds r1 as base; in "(r3,r4)"
// the register after the comma becomes the index. A local variable keeps its kind and accepts
// neither a base nor an index.
void tppcattreader::read_reference(TOperand& operand, bool displacement_read) {
  // The current token is "(".
  auto fail = [this]() {
    // The flag outlives the skip to the end of the statement and tells parse_instruction not to
    // emit the half-read instruction.
    reference_failed_ = true;
    emit_message(asmr_e_invalid_reference_syntax);
    skip_to_statement_end(false);
  };
  // False means that the operand's kind has no offset to add to. Callers that allow for an unknown
  // name test for OPR_NONE first, since that case has had its message, and treat any other false
  // as an internal error.
  auto add_offset = [&operand](std::int64_t value) {
    switch (operand.opr.kind) {
      case OPR_CONSTANT: operand.opr.value += value; return true;
      case OPR_LOCAL: operand.opr.local_symbol_offset += value; return true;
      case OPR_REFERENCE: operand.opr.reference.offset += value; return true;
      default: return false;
    }
  };
  read_next_token();
  bool stop = false;
  while (!stop) {
    switch (current_token) {
      case AS_INTNUM: case AS_PLUS: case AS_MINUS: {
        // A number where the base register stands ("0(1)") is refused
        // rather than taken for a second displacement.
        if (displacement_read || (operand.opr.kind == OPR_REFERENCE && operand.opr.reference.offset != 0)) {
          fail();
          return;
        }
        const std::int64_t value = parse_constant_expression(false, true);
        if (operand.opr.kind != OPR_LOCAL) operand.make_memory_reference();
        add_offset(value);
        if (current_token == AS_AT) read_relocation_modifier(operand);
        break;
      }
      case AS_COMMA:
        read_next_token();
        // The comma does not require a base in front of it: "(,r4)" passes here with base 0 and is
        // refused by check_operands.
        if (current_token != AS_REGISTER || operand.opr.kind == OPR_LOCAL) {
          fail();
          return;
        }
        operand.make_memory_reference();
        operand.opr.reference.index = current_register;
        read_next_token();
        break;
      case AS_ID:
        read_symbol_operand(operand);
        if (current_token == AS_PLUS) {
          read_next_token();
          const std::int64_t value = parse_constant_expression(false, true);
          if (operand.opr.kind != OPR_NONE && !add_offset(value)) report_internal_error(200309202);
        } else if (current_token == AS_MINUS) {
          read_next_token();
          // A name after the minus makes a difference of two symbols. The second name is resolved
          // in a scratch operand, and just its symbol is kept, as relative_symbol; a name that is
          // no reference with a symbol cannot be subtracted.
          if (current_token == AS_ID) {
            if (operand.opr.kind != OPR_REFERENCE) {
              fail();
              return;
            }
            const std::string name = token_text;
            read_next_token();
            TOperand relative;
            if (!relative.set_from_pascal_identifier(shortstring(name), false) ||
                relative.opr.kind != OPR_REFERENCE || relative.opr.reference.symbol == nullptr) {
              fail();
              return;
            }
            operand.opr.reference.relative_symbol = relative.opr.reference.symbol;
          } else {
            const std::int64_t value = parse_constant_expression(false, true);
            // The minus has already been consumed, so the value read is negated here: "sym-4" adds
            // -4.
            if (operand.opr.kind != OPR_NONE && !add_offset(-value)) report_internal_error(2007092601);
          }
        }
        if (current_token == AS_AT) read_relocation_modifier(operand);
        break;
      case AS_REGISTER: {
        const bool indexed_local = operand.opr.kind == OPR_LOCAL;
        // A second register needs a comma before it to be an index. Without one, as in "(r3 r4)",
        // the base is already taken and the statement is given up.
        if (indexed_local || (operand.opr.kind == OPR_REFERENCE && operand.opr.reference.base != 0)) {
          emit_message(asmr_e_cannot_index_local_var);
          reference_failed_ = true;
          skip_to_statement_end(false);
          return;
        }
        operand.make_memory_reference();
        treference& ref = operand.opr.reference;
        ref.base = current_register;
        read_next_token();
        // Applies to a plain "sym(r2)" alone: an offset, a relative symbol or an explicit modifier
        // keeps its own meaning. Setting the address kind also matters later, because
        // check_operands refuses a symbol whose address_kind is still addr_no.
        if (current_token == AS_RPAREN && ref.symbol != nullptr && ref.relative_symbol == nullptr &&
            ref.base == NR_RTOC && ref.offset == 0 && ref.address_kind == addr_no) {
          ref.address_kind = addr_pic_no_got;
          if ((target_system.system == system_powerpc_aix || target_system.system == system_powerpc64_aix) &&
              current_cg != nullptr) {
            treference entry;
            static_cast<tcgppcgen*>(current_cg)->toc_entry_reference(current_list, ref.symbol->name_text(),
                                                                     tindsymflags(), entry, true);
            // On AIX the instruction must address the TOC entry and not the symbol itself, so the
            // entry's symbol takes its place.
            ref.symbol = entry.symbol;
          }
        }
        break;
      }
      default: stop = true; break;
    }
    if (current_token == AS_RPAREN) break;
    // A further part can start with a comma, a register or a name. Anything else ends the loop
    // without ")", which the test below reports.
    if (current_token != AS_COMMA && current_token != AS_REGISTER && current_token != AS_ID) stop = true;
  }
  if (current_token != AS_RPAREN) {
    fail();
    return;
  }
  read_next_token();
  if (!is_operand_end(current_token)) fail();
}

// A register operand has three outcomes: a CR field or a CR bit goes into the instruction's
// condition and uses no operand slot, while a plain register fills the slot. What follows the
// register decides, so the register is saved before the next token is read.
void tppcattreader::read_register_operand(TPPCInstruction& instruction, TOperand& operand) {
  const TRegister r = current_register;
  read_next_token();
  if (is_operand_end(current_token)) {
    if (is_cr_field_register(r) && takes_condition_field(instruction.opcode)) {
      if (!instruction.condition.simple || !tests_cr_field(instruction.condition.cond)) {
        emit_message(asmr_e_assembler_syntax_error_operand);
        return;
      }
      // The field is kept as its super-register, one more than its number, so cr2 is stored as 3.
      // The crbit value further down counts from zero instead.
      instruction.condition.cr = static_cast<std::uint8_t>(superregister_of(r));
      operand_was_condition_field_ = true;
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
  // A condition bit: a field, "*", a number, "+" and the bit's name.
  bool valid = is_cr_field_register(r) && instruction.condition.simple && tests_cr_bit(instruction.condition.cond) &&
               current_token == AS_STAR;
  // Each step runs only if the one before it matched, so the first mismatch leaves the offending
  // token current and falls through to the single error exit.
  if (valid) {
    read_next_token();
    valid = current_token == AS_INTNUM && token_text == "4";
  }
  if (valid) {
    read_next_token();
    valid = current_token == AS_PLUS;
  }
  int bit = -1;
  if (valid) {
    read_next_token();
    bit = current_token == AS_ID ? cr_bit_of_name(token_text) : -1;
    valid = bit >= 0;
  }
  if (valid) {
    read_next_token();
    valid = is_operand_end(current_token);
  }
  if (!valid) {
    emit_message(asmr_e_assembler_syntax_error_operand);
    skip_to_statement_end(true);
    return;
  }
  // The field register's super-register is the field number plus one.
  instruction.condition.crbit = static_cast<std::uint8_t>(4 * (superregister_of(r) - 1) + bit);
  // With "cr2*4+eq", super-register 3 and bit 2 give 4 * (3 - 1) + 2 = 10 as crbit. The flag keeps
  // read_operands from counting this as an operand.
  operand_was_condition_field_ = true;
}

// The name is tried as local label, Pascal label, constant, type cast, Pascal identifier and
// finally as one of the "__" names, and the first match wins. A field path, an offset, a modifier
// and a parenthesised base may then follow, in that order.
void tppcattreader::read_identifier_operand(TPPCInstruction& instruction, TOperand& operand) {
  const std::string name = token_text;
  last_identifier_ = name;
  TAsmLabel* label = nullptr;
  if (names_local_label(name)) {
    find_or_create_local_label(name, label, false);
    read_next_token();
    add_label_operand(instruction, operand, label);
  } else if (get_label_of_pascal_label(shortstring(name), label, false)) {
    read_next_token();
    add_label_operand(instruction, operand, label);
  } else {
    std::int64_t value = 0;
    if (get_constant_of_identifier(shortstring(name), value)) {
      // A constant can start an operand or add to another constant, but it cannot be joined to a
      // register, symbol or reference.
      if (operand.opr.kind != OPR_NONE && operand.opr.kind != OPR_CONSTANT) {
        emit_message(asmr_e_invalid_operand_type);
      } else {
        operand.add_constant_offset(value);
      }
      read_next_token();
    } else {
      read_next_token();
      std::int64_t cast_size = 0;
      // The token after the name has to be current for this test, as a type name counts as a cast
      // only when "(" follows it.
      if (current_token == AS_LPAREN && find_type_size_by_name(shortstring(name), cast_size)) {
        read_next_token();
        // The recursion fills the same operand, so the cast merely changes its size and sets
        // has_type_cast, which spares a local the check on parameter field access.
        read_operand(instruction, operand);
        expect_token(AS_RPAREN);
        operand.has_type_cast = true;
        if (operand.opr.kind == OPR_REFERENCE || operand.opr.kind == OPR_LOCAL) operand.apply_byte_size(cast_size, true);
      } else if (operand.set_from_pascal_identifier(shortstring(name), false)) {
        // The variable, field, routine or constant the name stands for.
      } else if (name == "__HIGH") {
        expect_token(AS_LPAREN);
        // Copied before expect_token moves past the identifier. For a parameter named P the lookup
        // is for "highP", the name that holds its upper bound.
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
    }
  }
  apply_field_and_offset(operand);
  if (current_token == AS_AT) read_relocation_modifier(operand);
  if (current_token == AS_LPAREN) {
    if (operand.opr.kind != OPR_LOCAL) operand.make_memory_reference();
    read_reference(operand, true);
  }
}

void tppcattreader::read_operand(TPPCInstruction& instruction, TOperand& operand) {
  switch (current_token) {
    case AS_INTNUM: case AS_PLUS: case AS_MINUS: {
      const std::int64_t value = parse_constant_expression(true, false);
      // read_operands calls again for the same slot until a comma comes, so a number may meet an
      // operand already begun. It is then added to that operand's offset; a register has none and
      // is refused.
      switch (operand.opr.kind) {
        case OPR_NONE: operand.change_kind(OPR_CONSTANT); operand.opr.value = value; break;
        case OPR_CONSTANT: operand.opr.value += value; break;
        case OPR_SYMBOL: operand.opr.symbol_offset += value; break;
        case OPR_LOCAL: operand.opr.local_symbol_offset += value; break;
        case OPR_REFERENCE: operand.opr.reference.offset += value; break;
        default: emit_message(asmr_e_invalid_operand_type); break;
      }
      if (current_token == AS_AT) read_relocation_modifier(operand);
      if (current_token == AS_LPAREN) {
        if (operand.opr.kind != OPR_LOCAL) operand.make_memory_reference();
        // True records that a displacement was given even when it is zero. In "0(1)" the offset
        // alone would not show it, and the 1 would pass as a displacement.
        read_reference(operand, true);
      }
      return;
    }
    case AS_LPAREN:
      operand.make_memory_reference();
      read_reference(operand, false);
      return;
    case AS_REGISTER: read_register_operand(instruction, operand); return;
    case AS_ID: read_identifier_operand(instruction, operand); return;
    case AS_COMMA: case AS_SEPARATOR: case AS_END: return;
    default:
      emit_message(asmr_e_assembler_syntax_error_operand);
      // Consuming the token guarantees progress, since the loop in read_operands would otherwise
      // meet the same token forever.
      read_next_token();
      return;
  }
}

void tppcattreader::read_operands(TPPCInstruction& instruction) {
  if (current_token != AS_OPCODE) {
    emit_message(asmr_e_invalid_missing_opcode);
    skip_to_statement_end(false);
    return;
  }
  instruction.opcode = current_opcode;
  instruction.condition = current_condition;
  read_next_token();
  // Operand slots are counted from 1, and n is the slot being filled.
  int n = 1;
  bool reported = false;
  while (current_token != AS_SEPARATOR && current_token != AS_END) {
    if (current_token == AS_COMMA) {
      read_next_token();
      // A CR field taken into the condition is no operand of its own.
      if (operand_was_condition_field_) {
        // The comma after a condition field does not advance n, so in "bne cr1,target" the target
        // still lands in slot 1.
        operand_was_condition_field_ = false;
        continue;
      }
      if (n >= max_statement_operands) {
        if (!reported) emit_message(asmr_e_too_many_operands_line);
        reported = true;
        skip_to_statement_end(false);
        break;
      }
      ++n;
      // The count rises at the comma, before the operand is read. "add r3," thus ends with two
      // operands, the second still OPR_NONE, and check_operands refuses it.
      instruction.operand_count = static_cast<std::uint8_t>(n);
      continue;
    }
    TOperand& operand = *instruction.operands[n];
    reference_failed_ = false;
    operand_was_condition_field_ = false;
    read_operand(instruction, operand);
    if (!operand_was_condition_field_ && instruction.operand_count < n)
      instruction.operand_count = static_cast<std::uint8_t>(n);
  }
  operand_was_condition_field_ = false;
}

void tppcattreader::fix_branch_operands(TPPCInstruction& instruction) {
  TOprRec& first = instruction.operands[1]->opr;
  if (is_conditional_branch(instruction.opcode) && first.kind == OPR_CONSTANT) {
    // The explicit form: BO, BI and, but for the branches to a register,
    // the target.
    const int wanted = branches_to_register(instruction.opcode) ? 2 : 3;
    const TOprRec& second = instruction.operands[2]->opr;
    const TOprRec& third = instruction.operands[3]->opr;
    if (instruction.operand_count != wanted || second.kind != OPR_CONSTANT || first.value < 0 || first.value > 31 ||
        second.value < 0 || second.value > 31 ||
        (wanted == 3 && third.kind != OPR_SYMBOL && third.kind != OPR_REFERENCE)) {
      emit_message_at(instruction.file_position, asmr_e_assembler_syntax_error_operand);
      instruction.opcode = A_NONE;
      return;
    }
    condition_from_bo_bi(static_cast<std::uint8_t>(first.value), static_cast<std::uint8_t>(second.value),
                         instruction.condition);
    // The target moves from slot 3 to slot 1. For a branch to a register the swap has no lasting
    // effect, because the count becomes 0 and neither slot is read again.
    std::swap(instruction.operands[1], instruction.operands[wanted]);
    instruction.operands[2]->change_kind(OPR_NONE);
    instruction.operands[3]->change_kind(OPR_NONE);
    instruction.operand_count = static_cast<std::uint8_t>(wanted == 3 ? 1 : 0);
  }
  if (instruction.operand_count == 0) return;
  TOperand& target = *instruction.operands[1];
  if (target.opr.kind == OPR_REFERENCE) {
    // A copy is needed, as change_kind below turns the operand into a symbol while the reference's
    // symbol and offset are still to be used.
    const treference ref = target.opr.reference;
    // A jump target is a symbol plus an offset at most; a base, an index or an address piece has
    // no place in it.
    if (ref.base != 0 || ref.index != 0 || ref.symbol == nullptr || ref.address_kind != addr_no) {
      emit_message_at(instruction.file_position, asmr_e_assembler_syntax_error_operand);
      instruction.opcode = A_NONE;
      return;
    }
    target.change_kind(OPR_SYMBOL);
    target.opr.symbol = ref.symbol;
    target.opr.symbol_offset = ref.offset;
    if (target_uses_function_descriptors()) target.opr.symbol = entry_point_symbol(target.opr.symbol);
  } else if (target.opr.kind == OPR_SYMBOL && target_uses_function_descriptors() &&
             target.opr.symbol->symbol_type == AT_FUNCTION) {
    // A symbol operand is renamed only if its type is AT_FUNCTION.
    target.opr.symbol = entry_point_symbol(target.opr.symbol);
  }
}

void tppcattreader::check_operands(TPPCInstruction& instruction) {
  const TAsmOp op = instruction.opcode;
  // Clearing the opcode is the signal to parse_instruction that the statement must not be emitted.
  auto reject = [&instruction](tmsgnumber message) {
    emit_message_at(instruction.file_position, message);
    instruction.opcode = A_NONE;
  };
  if (is_conditional_branch(op)) {
    // A branch needs its condition, and but for the branches to a register
    // its target, and nothing else.
    const int targets = branches_to_register(op) ? 0 : 1;
    const bool conditioned = !instruction.condition.simple || instruction.condition.cond != C_None;
    // Operands taken into the condition are no longer counted here, so "bne cr1,target" and "bc
    // 12,2,target" both arrive with one operand and "bclr 12,2" with none.
    if (!conditioned || instruction.operand_count != targets) {
      reject(asmr_e_assembler_syntax_error_operand);
      return;
    }
  }
  for (int i = 1; i <= instruction.operand_count; ++i) {
    const TOprRec& o = instruction.operands[i]->opr;
    if (o.kind == OPR_NONE) {
      reject(asmr_e_assembler_syntax_error_operand);
      return;
    }
    if (o.kind != OPR_REFERENCE) continue;
    const treference& ref = o.reference;
    // What the instruction's displacement field cannot hold, and a symbol
    // without the piece of its address the instruction takes (the
    // displacement of a memory operand names no symbol of its own).
    const bool bare_symbol =
        ref.address_kind == addr_no && (ref.symbol != nullptr || ref.relative_symbol != nullptr);
    // An offset of 32767 passes and 32768 does not, unless a modifier selects a piece of the
    // address. An index requires a base and excludes both offset and symbol, so "4(r3,r4)" is
    // refused.
    if ((ref.address_kind == addr_no && (ref.offset < -32768 || ref.offset > 32767)) ||
        (ref.index != 0 && (ref.base == 0 || ref.offset != 0 || ref.symbol != nullptr)) || bare_symbol) {
      reject(asmr_e_invalid_reference_syntax);
      return;
    }
  }
}

void tppcattreader::parse_instruction() {
  auto* instruction = create<TPPCInstruction>();
  // Comparing error counts catches faults reported while the operands are read. The message about
  // a refused hint came earlier, from recognise_opcode, so it is not in the difference and needs
  // its own flag.
  const std::int32_t errors_before = current_error_count();
  read_operands(*instruction);
  // A statement with a fault reported is not checked further.
  const bool faulty = hint_refused_ || reference_failed_ || current_error_count() != errors_before;
  // Cleared once its value is in faulty, so that the next statement starts without it.
  hint_refused_ = false;
  if (instruction->opcode != A_NONE && !faulty) {
    // The opcode is tested again after each step, because either step may have rejected the
    // statement.
    if (opcode_transfers_control(instruction->opcode)) fix_branch_operands(*instruction);
    if (instruction->opcode != A_NONE) check_operands(*instruction);
    if (instruction->opcode != A_NONE) instruction->emit_to_list(current_list);
  }
  free_object(instruction);
}

// ---------------------------------------------------------------------------
// Directives.

bool tppcattreader::accepts_target_directive(const std::string& text) {
  if (target_system.abi == abi_powerpc_elfv2 && lowercase_ansistring(text) == ".localentry") return true;
  return tattreader::accepts_target_directive(text);
}

// Under ELFv2 this reads a function, a comma, "." or a name, a minus and the entry symbol, as in
// ".localentry f,.-g", and appends the pair f and g. The name before the minus is read but not
// stored.
void tppcattreader::process_target_directive() {
  if (target_system.abi != abi_powerpc_elfv2) {
    tattreader::process_target_directive();
    return;
  }
  read_next_token();
  const tasmexpression function = evaluate_expression_tokens(false, false, false);
  expect_token(AS_COMMA);
  if (current_token == AS_ID) {
    // "." or the name of the global entry point.
    read_next_token();
  } else {
    emit_message(asmr_e_assembler_syntax_error);
  }
  expect_token(AS_MINUS);
  const tasmexpression entry = evaluate_expression_tokens(false, false, false);
  // An expression without a symbol, such as a plain number, leaves symbol_name empty and cannot
  // form a pair.
  if (function.symbol_name.length() == 0 || entry.symbol_name.length() == 0) {
    emit_message(asmr_e_invalid_symbol_reference);
  } else {
    current_list->append_item(tai_symbolpair::create_pair(spk_localentry, function.symbol_name, entry.symbol_name));
  }
  if (current_token != AS_SEPARATOR && current_token != AS_END) {
    emit_message(asmr_e_assembler_syntax_error);
    skip_to_statement_end(false);
  }
}

// ---------------------------------------------------------------------------

namespace {

const tbaseasmreader_class tppcattreader_record{tppcattreader::static_class(),
                                                []() -> tbaseasmreader* { return create<tppcattreader>(); }};

}  // namespace

void rappcgas_initialisation() {
  // Both modes point to the same record, which has static storage and so stays valid for as long
  // as the registry refers to it.
  add_asm_mode_to_registry(tasmmodeinfo{asmmode_ppc_gas, "GAS", &tppcattreader_record});
  add_asm_mode_to_registry(tasmmodeinfo{asmmode_standard, "STANDARD", &tppcattreader_record});
}

}  // namespace qxc::powerpc64
