// The x86 AT&T-syntax reader: mnemonics with suffixes, registers, operand and
// reference forms, prefixes and the string instructions' operand checks.
#include "cpu/x86/rax86att.h"

#include <cctype>
#include <cstring>

#include "codegen/aasmdata.h"
#include "cpu/x86/itcpugas.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "scanner/scanner.h"

namespace qxc {

namespace {

// The tokens that may follow a finished operand. Whatever else remains after one is an error, and
// read_base_index, read_reference_after_segment and parse_instruction all test for it through this
// helper.
bool att_is_operand_end(tasmtoken token) { return token == AS_COMMA || token == AS_SEPARATOR || token == AS_END; }

// The range test relies on the enumerators from msiMultiple to msiMultiple256 staying contiguous;
// msiVMemMultiple lies outside that run and is tested by itself.
bool att_is_memory_multiple(TMemRefSizeInfo kind) {
  return (kind >= msiMultiple && kind <= msiMultiple256) || kind == msiVMemMultiple;
}

// The table of sizes a suffix means for an opcode of the class.
tattsuffixtable att_suffix_table_of(TAttSuffix kind) {
  // Classes without a case of their own, AttSufINTdual among them, take the integer table.
  switch (kind) {
    case AttSufFPU: return att_sizes_fpu;
    case AttSufFPUint: return att_sizes_fpu_integer;
    case AttSufMM: return att_sizes_vector;
    default: return att_sizes_integer;
  }
}

// Makes the operand a register and forces its size to the register's own width, so a size it held
// before does not survive.
void att_set_register_operand(Tx86Operand& operand, TRegister r) {
  operand.change_kind(OPR_REGISTER);
  operand.opr.register_ = r;
  operand.apply_byte_size(tcgsize_byte_size[x86_register_cgsize(r)], true);
}

// A string instruction's memory operand addresses exactly (%esi) or (%edi).
bool att_is_plain_string_reference(const treference& ref, int super) {
  // A lone index counts as the address register too: (,%esi,1) passes as (%esi) does, while a
  // scale of 2, a displacement or a symbol does not. The segment is not looked at here;
  // check_string_operands tests it for the destination.
  const TRegister only = ref.base != NR_NO ? ref.base : ref.index;
  if (ref.base != NR_NO && ref.index != NR_NO) return false;
  return only != NR_NO && register_type_of(only) == R_INTREGISTER && superregister_of(only) == super &&
         ref.offset == 0 && ref.scale_factor <= 1 && ref.symbol == nullptr && ref.relative_symbol == nullptr &&
         ref.address_kind == addr_no;
}

// Parallel to att_family_opcodes: recognise_opcode uses one index for both, so entries must be
// added or moved in pairs.
const char* const att_condition_families[3] = {"CMOV", "J", "SET"};
const TAsmOp att_family_opcodes[3] = {A_CMOVcc, A_Jcc, A_SETcc};

}  // namespace

// ---------------------------------------------------------------------------
// Instructions.

void Tx86attInstruction::add_reference_sizes() {
  // For an SSE or AVX opcode whose memory operand can have several sizes, the opcode alone does
  // not settle the size. The written suffix does, so it is copied to the unsized memory operands
  // before the inherited pass, which then finds them sized. Operands are numbered from 1.
  const tinsattributes attributes = get_x86_opcode_attribute_bytes(opcode);
  if (opsize != S_NO && attributes.has_sse_avx_forms && att_is_memory_multiple(attributes.memory_size)) {
    for (int i = 1; i <= operand_count; ++i) {
      Tx86Operand& o = operand(i);
      if (o.is_memory() && o.opsize == S_NO) o.opsize = opsize;
    }
  }
  Tx86Instruction::add_reference_sizes();
}

// ---------------------------------------------------------------------------
// Opcodes and registers.

int tx86attreader::opcode_count() const { return static_cast<int>(TAsmOp_count); }

const char* tx86attreader::opcode_name(int opcode) const { return att_opcode_names[opcode]; }

// Builds the name table on the first block and reuses it afterwards. Keys are upper-cased because
// recognise_opcode compares upper-case text, as its tests for "MOVSD" and "CMPSD" show.
TAsmList* tx86attreader::read_assembler_block() {
  // Several opcodes share an AT&T name ("movs" is the string move and the
  // sign extension); the first one keeps it.
  if (opcode_table == nullptr) {
    opcode_table = new std::unordered_map<std::string, int>();
    // Index 0 is left out and opcodes with an empty name get no entry. emplace does not overwrite,
    // so the order of the opcode enumeration decides which opcode owns a shared name.
    for (int op = 1; op < opcode_count(); ++op)
      if (*opcode_name(op) != 0) opcode_table->emplace(upcase_ansistring(opcode_name(op)), op);
  }
  return tattreader::read_assembler_block();
}

// Sets the current token and register only on a match. On failure both stay as they were, and the
// caller must report the error and choose a token.
bool tx86attreader::try_register_name(const std::string& text) {
  const TRegister r = find_att_register_by_name(shortstring(lowercase_ansistring(text)));
  if (r == NR_NO) return false;
  current_register = r;
  current_token = AS_REGISTER;
  return true;
}

// Decides between the modulo operator and a register name. A digit right after the percent sign
// means modulo, and that digit stays unread for the number that follows. Otherwise letters and
// digits are collected into a name; every failure reports once and leaves AS_NONE, which
// read_operand answers by skipping the statement without a second message.
void tx86attreader::read_after_percent() {
  std::string text = "%";
  active_scanner->next_asm_char();
  if (current_char >= '0' && current_char <= '9') {
    current_token = AS_MOD;
    return;
  }
  // The cast matters because isalnum is undefined for negative char values other than EOF.
  while (std::isalnum(static_cast<unsigned char>(current_char)) != 0) {
    text += current_char;
    active_scanner->next_asm_char();
  }
  text = upcase_ansistring(text);
  // A parenthesis belongs to the name for the x87 stack alone. %st(3) is collected as "%ST", then
  // "(", "3" and ")", and looked up as "%ST(3)"; plain %st skips this branch. After another
  // register the parenthesis is left unread.
  if (text == "%ST" && current_char == '(') {
    text += '(';
    active_scanner->next_asm_char();
    if (current_char < '0' || current_char > '9') {
      emit_message(asmr_e_invalid_floating_point_register);
      current_token = AS_NONE;
      return;
    }
    text += current_char;
    active_scanner->next_asm_char();
    if (current_char != ')') {
      emit_message(asmr_e_invalid_floating_point_register);
      current_token = AS_NONE;
      return;
    }
    text += ')';
    active_scanner->next_asm_char();
  }
  if (!try_register_name(text)) {
    emit_message(asmr_e_invalid_register_name);
    current_token = AS_NONE;
  }
}

// Splits a mnemonic into stem and suffix by trying the suffixes in table order; the first split
// that gives an opcode and an acceptable size wins, so the order of att_suffix_texts is
// significant. With suffix "L", "MOVL" leaves the stem "MOV". For each suffix the plain opcode
// names are tried before the condition families. On failure the current opcode, condition and size
// stay at their empty values and the token is not touched.
bool tx86attreader::recognise_opcode(const std::string& text) {
  current_opcode = A_NONE;
  current_condition = C_None;
  current_opsize = S_NO;
  for (int k = 0; k < att_suffix_count; ++k) {
    const std::string suffix = att_suffix_texts[k];
    if (text.size() < suffix.size() || text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string stem = text.substr(0, text.size() - suffix.size());
    // A mnemonic equal to a suffix would leave nothing to look up.
    if (stem.empty()) continue;
    const bool two_letters = suffix.size() == 2;
    TAsmOp opcode = A_NONE;
    auto found = opcode_table->find(stem);
    if (found != opcode_table->end())
      opcode = static_cast<TAsmOp>(found->second);
    else if (text == "MOVSD")
      opcode = A_MOVSD;
    else if (text == "CMPSD")
      opcode = A_CMPSD;
    // The shared name "MOVS" is stored as the string move. Two suffix letters name a source and a
    // destination size, which only the sign extension has: "MOVSBL" splits into "MOVS" and "BL"
    // and becomes A_MOVSX.
    if (opcode == A_MOVS && two_letters) opcode = A_MOVSX;
    if (opcode != A_NONE) {
      // Opcodes of the dual class need a two-letter suffix and the others must not have one. A
      // mismatch drops this split altogether, including the condition families below, and goes on
      // to the next suffix.
      const bool dual = att_opcode_suffix_classes[opcode] == AttSufINTdual;
      if (dual != two_letters) continue;
      // S_NO in the table means that the suffix has no meaning for this class of opcode, so the
      // split is refused. The empty suffix is the exception: it is accepted without a size, and
      // the operands supply one later.
      const topsize size = att_suffix_sizes[att_suffix_table_of(att_opcode_suffix_classes[opcode])][k];
      if (size != S_NO || suffix.empty()) {
        current_opcode = opcode;
        current_opsize = size;
        current_token = AS_OPCODE;
        return true;
      }
    }
    // Conditional mnemonics are not looked up by full name but as a family prefix plus a
    // condition. "SETNE" with the empty suffix gives the family "SET" and the rest "NE". The stem
    // must be longer than the prefix, so "J" alone does not match.
    for (int f = 0; f < 3; ++f) {
      const std::size_t length = std::strlen(att_condition_families[f]);
      if (stem.size() <= length || stem.compare(0, length, att_condition_families[f]) != 0) continue;
      const std::string rest = stem.substr(length, 4);
      for (int c = C_A; c < static_cast<int>(TAsmCond_count); ++c) {
        if (rest != upcase_ansistring(x86_condition_names[c])) continue;
        const TAsmOp family = att_family_opcodes[f];
        // A family outside the plain integer class gets S_NO here, and therefore matches only when
        // no suffix was cut off.
        const topsize size =
            att_opcode_suffix_classes[family] == AttSufINT ? att_suffix_sizes[att_sizes_integer][k] : S_NO;
        if (size != S_NO || suffix.empty()) {
          current_opcode = family;
          current_opsize = size;
          current_condition = static_cast<TAsmCond>(c);
          current_token = AS_OPCODE;
          return true;
        }
      }
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Operands.

void tx86attreader::fail_reference() {
  // One message, then the rest of the statement is dropped so that its remains do not raise
  // further errors. Callers return straight after this.
  emit_message(asmr_e_invalid_reference_syntax);
  skip_to_statement_end(true);
}

// The value is checked as 64 bits before it is narrowed, so a negative or large number cannot wrap
// into a valid scale. A wrong scale such as 3 is reported and comes back as 0, and parsing goes
// on.
std::uint8_t tx86attreader::read_scale() {
  const std::int64_t scale = parse_constant_expression(false, true);
  if (scale == 1 || scale == 2 || scale == 4 || scale == 8) return static_cast<std::uint8_t>(scale);
  emit_message(asmr_e_wrong_scale_factor_specified);
  return 0;
}

// Reads the parenthesised part of an address: (number), (,index,scale), (,scale) or
// (base,index,scale) with index and scale optional. The current token must be the opening
// parenthesis. A local variable keeps its kind and takes index and scale in fields of its own;
// other operands are turned into references first. False means the error has been reported and the
// statement skipped.
bool tx86attreader::read_base_index(Tx86Operand& operand) {
  if (operand.opr.kind != OPR_LOCAL) operand.make_memory_reference();
  const bool local = operand.opr.kind == OPR_LOCAL;
  treference& ref = operand.opr.reference;
  auto set_index = [&](TRegister r) {
    if (local)
      operand.opr.local_index_register = r;
    else
      ref.index = r;
  };
  auto set_scale = [&](std::uint8_t scale) {
    if (local)
      operand.opr.local_scale = scale;
    else
      ref.scale_factor = scale;
  };
  // After ")" the operand ends.
  auto close = [&]() {
    // Shared ending of the accepted forms. It consumes the closing parenthesis and insists that
    // the operand stops there, so (%eax)4 is refused.
    if (current_token != AS_RPAREN) {
      fail_reference();
      return false;
    }
    read_next_token();
    if (!att_is_operand_end(current_token)) {
      fail_reference();
      return false;
    }
    return true;
  };
  read_next_token();  // "("
  switch (current_token) {
    case AS_INTNUM: case AS_PLUS: case AS_MINUS: {
      // Evaluated before the number is parsed. (8) stores offset 8, but in 4(8) the offset is
      // already 4 and the reference is refused instead of losing one of the two numbers.
      const bool had_displacement = !local && (ref.offset != 0 || ref.symbol != nullptr);
      const std::int64_t value = parse_constant_expression(false, true);
      if (had_displacement || local) {
        fail_reference();
        return false;
      }
      ref.offset = static_cast<aint>(value);
      return close();
    }
    // No base is written. This is the form open to a local variable: in x(,%eax,4) the register
    // goes to local_index_register and 4 to local_scale. Without a register, the value after the
    // comma is the scale.
    case AS_COMMA:
      read_next_token();
      if (current_token == AS_REGISTER) {
        set_index(current_register);
        read_next_token();
        if (current_token == AS_COMMA) {
          read_next_token();
          set_scale(read_scale());
        }
      } else {
        set_scale(read_scale());
      }
      return close();
    case AS_REGISTER:
      // A variable may already have resolved to a reference with a base register, and a local
      // takes no written base. Storing one would replace the register that the variable is reached
      // through.
      if ((operand.opr.kind == OPR_REFERENCE && ref.base != NR_NO) || local) {
        emit_message(asmr_e_cannot_index_local_var);
        skip_to_statement_end(true);
        return false;
      }
      ref.base = current_register;
      read_next_token();
      if (current_token == AS_COMMA) {
        read_next_token();
        if (current_token != AS_REGISTER) {
          fail_reference();
          return false;
        }
        ref.index = current_register;
        read_next_token();
        if (current_token == AS_COMMA) {
          read_next_token();
          ref.scale_factor = read_scale();
        }
      }
      return close();
    default:
      fail_reference();
      return false;
  }
}

// Adds a trailing constant to whatever the operand has become. For memory operands constant_offset
// is kept in step with the effective offset: x+4 on a local raises both by 4. An operand without a
// kind, or a register, ends in the internal error, so callers must rule these out first.
void tx86attreader::add_constant_expression(Tx86Operand& operand) {
  const std::int64_t value = parse_constant_expression(true, false);
  switch (operand.opr.kind) {
    case OPR_CONSTANT: operand.opr.value += value; break;
    case OPR_LOCAL:
      operand.opr.local_symbol_offset += value;
      operand.opr.constant_offset += value;
      break;
    case OPR_REFERENCE:
      operand.opr.reference.offset += static_cast<aint>(value);
      operand.opr.constant_offset += value;
      break;
    // A routine's address with an offset.
    case OPR_SYMBOL: operand.opr.symbol_offset += value; break;
    default: report_internal_error(200309202);
  }
}

// Applies a ".field" path to an operand already resolved from the name in `start`. A path that
// ends in a routine yields that routine's symbol rather than an offset, and only a constant
// operand of value 0 can turn into it.
void tx86attreader::read_field_access(Tx86Operand& operand, const std::string& start) {
  std::int64_t offset = 0;
  std::int64_t size = 0;
  shortstring routine;
  bool cast = false;
  parse_record_field_offset(start, offset, size, routine, false, cast);
  if (routine.length() > 0 && operand.opr.kind != OPR_CONSTANT) emit_message(asmr_e_wrong_symbol_type);
  // The field's size replaces the size of the whole variable, as the access is now to the field.
  operand.apply_byte_size(size, true);
  if (operand.is_memory()) operand.opr.variable_size = size;
  // A constant after the path is folded in here: a field at offset 8 followed by +4 adds 12 in one
  // step.
  if (current_token == AS_PLUS || current_token == AS_MINUS) offset += parse_constant_expression(true, false);
  switch (operand.opr.kind) {
    case OPR_CONSTANT:
      if (routine.length() > 0) {
        if (operand.opr.value != 0) emit_message(asmr_e_wrong_symbol_type);
        operand.change_kind(OPR_SYMBOL);
        operand.opr.symbol = current_asmdata->reference_external_symbol(routine, AT_FUNCTION);
      } else {
        operand.opr.value += offset;
      }
      break;
    case OPR_SYMBOL: emit_message(asmr_e_invalid_symbol_reference); break;
    case OPR_LOCAL:
      if (!operand.has_type_cast) check_parameter_field_access(operand.opr.local_symbol);
      operand.opr.local_symbol_offset += offset;
      operand.opr.constant_offset += offset;
      break;
    case OPR_REFERENCE:
      operand.opr.reference.offset += static_cast<aint>(offset);
      operand.opr.constant_offset += offset;
      break;
    default: report_internal_error(200309221);
  }
}

// Handles what may follow a variable's name: a subtraction, then an @GOT marker. Either may be
// absent, but the order is fixed.
void tx86attreader::read_variable_suffixes(Tx86Operand& operand) {
  if (current_token == AS_MINUS) {
    // The minus is consumed before the expression is read, so the result is negated: x-4 evaluates
    // 4 and adds -4.
    read_next_token();
    const tasmexpression e = evaluate_expression_tokens(true, false, false);
    if (e.symbol_name.length() > 0) {
      // A reference holds one relative symbol, so a subtracted symbol needs a reference whose slot
      // is still free.
      if (operand.opr.kind != OPR_REFERENCE || operand.opr.reference.relative_symbol != nullptr)
        emit_message(asmr_e_invalid_reference_syntax);
      else
        operand.opr.reference.relative_symbol =
            current_asmdata->reference_external_symbol(e.symbol_name, e.symbol_type);
      operand.add_constant_offset(-e.value);
    } else {
      operand.add_constant_offset(-e.value);
    }
  }
  if (current_token != AS_AT) return;
  read_next_token();
  if (current_token != AS_ID || token_text != "GOT") {
    emit_message(asmr_e_invalid_reference_syntax);
    if (current_token == AS_ID) read_next_token();
    return;
  }
  read_next_token();
  if (target_system.system == system_i386_darwin || target_system.system == system_i386_iphonesim) {
    emit_message(asmr_e_invalid_reference_syntax);
    return;
  }
  switch (operand.opr.kind) {
    case OPR_SYMBOL:
      // A global offset table entry holds the address of the symbol itself, so an offset on the
      // symbol cannot be expressed here.
      if (operand.opr.symbol_offset != 0) {
        emit_message(asmr_e_invalid_reference_syntax);
        return;
      }
      operand.make_memory_reference();
      break;
    case OPR_REFERENCE: break;
    default: emit_message(asmr_e_invalid_reference_syntax); return;
  }
  operand.opr.reference.address_kind = addr_pic;
}

// The same label means two things. As the plain operand of a jump or call it is the target itself,
// as in jmp with a label. Elsewhere, or with an address part following, it is the address of
// memory: a jump through label(,%eax,4) keeps the label as the symbol of a reference.
void tx86attreader::read_label_operand(Tx86attInstruction& instruction, Tx86Operand& operand, TAsmLabel* label) {
  if (is_x86_jump_or_call_opcode(instruction.opcode) && current_token != AS_LPAREN && current_token != AS_PLUS &&
      current_token != AS_MINUS) {
    operand.change_kind(OPR_SYMBOL);
    operand.opr.symbol = label;
    return;
  }
  operand.make_memory_reference();
  if (operand.opr.kind == OPR_REFERENCE) operand.opr.reference.symbol = label;
}

// Resolves a name in a fixed order: local label, Pascal label, constant, type cast, variable, and
// last the special names such as __RESULT. A declared identifier therefore wins over a special
// name spelled the same.
void tx86attreader::read_identifier_operand(Tx86attInstruction& instruction, Tx86Operand& operand) {
  const std::string name = token_text;
  TAsmLabel* label = nullptr;
  if (names_local_label(name)) {
    find_or_create_local_label(name, label, false);
    read_next_token();
    read_label_operand(instruction, operand, label);
  } else if (get_label_of_pascal_label(shortstring(name), label, false)) {
    read_next_token();
    read_label_operand(instruction, operand, label);
  } else {
    std::int64_t value = 0;
    // `value` only serves the test that the name is a constant; the operand takes its value from
    // the whole expression, which starts at this same name.
    if (get_constant_of_identifier(shortstring(name), value)) {
      if (operand.opr.kind != OPR_NONE && operand.opr.kind != OPR_CONSTANT) emit_message(asmr_e_invalid_operand_type);
      // The whole expression; a "(" after its last number or name starts
      // the base and index.
      const tasmexpression e = evaluate_expression_tokens(true, false, false);
      if (e.symbol_name.length() > 0) {
        operand.change_kind(OPR_SYMBOL);
        operand.opr.symbol = current_asmdata->reference_external_symbol(e.symbol_name, e.symbol_type);
        operand.opr.symbol_offset = e.value;
      } else {
        operand.change_kind(OPR_CONSTANT);
        operand.opr.value = e.value;
      }
    } else {
      read_next_token();
      std::int64_t cast_size = 0;
      // A type name followed by a parenthesis is a cast. The inner operand is read by a recursive
      // call into the same object, and the size of the type is then forced on it, but only if it
      // turned out to be memory.
      if (current_token == AS_LPAREN && find_type_size_by_name(shortstring(name), cast_size)) {
        operand.has_type_cast = true;
        read_next_token();
        const std::int32_t errors = current_error_count();
        read_operand(instruction, operand);
        // An operand that failed inside the cast has been reported; its
        // statement is skipped already.
        if (current_token == AS_RPAREN || current_error_count() == errors) expect_token(AS_RPAREN);
        if (operand.is_memory()) operand.apply_byte_size(cast_size, true);
      } else if (operand.set_from_pascal_identifier(shortstring(name), false)) {
        read_variable_suffixes(operand);
      } else if (name == "__HIGH") {
        expect_token(AS_LPAREN);
        // The hidden upper bound of an open array parameter is found under its name with "high"
        // put in front.
        const std::string high_name = "high" + token_text;
        if (!operand.set_from_pascal_identifier(shortstring(high_name), false))
          emit_message1(sym_e_unknown_identifier, high_name);
        read_next_token();
        expect_token(AS_RPAREN);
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
    // An unknown identifier leaves the operand without a kind. Skipping the suffixes then avoids
    // the internal errors in the two functions called here.
    if (operand.opr.kind != OPR_NONE) {
      // The field path comes first because it absorbs a constant that follows it; the next test
      // sees only a plus written directly after the name.
      if (current_token == AS_DOT) read_field_access(operand, name);
      if (current_token == AS_PLUS) add_constant_expression(operand);
    }
  }
  if (current_token == AS_LPAREN) read_base_index(operand);
}

// Reads the address after a segment override or a star. False means that the token cannot start an
// address and nothing was consumed, so the caller reports it. True also covers errors already
// reported here.
bool tx86attreader::read_reference_after_segment(Tx86attInstruction& instruction, Tx86Operand& operand) {
  treference& ref = operand.opr.reference;
  switch (current_token) {
    case AS_INTNUM: {
      // A bare number is a complete address only behind a segment: %fs:0 is accepted, whereas a
      // number after a star needs a base or index part, as in *8(%eax).
      const bool segment = segment_written_;
      if (segment && (ref.offset != 0 || ref.symbol != nullptr)) {
        fail_reference();
        return true;
      }
      const std::int64_t value = parse_constant_expression(true, false);
      operand.make_memory_reference();
      operand.opr.reference.offset = static_cast<aint>(value);
      if (current_token == AS_LPAREN) {
        read_base_index(operand);
        return true;
      }
      if (!segment) {
        fail_reference();
        return true;
      }
      // FS and GS are commonly used with fixed offsets; a constant address in another segment is
      // accepted with a warning.
      if (ref.segment != NR_NO && ref.segment != NR_FS && ref.segment != NR_GS)
        emit_message(asmr_w_constant_general_purpose_segment);
      return true;
    }
    case AS_LPAREN: read_base_index(operand); return true;
    case AS_PLUS:
    case AS_MINUS: {
      const std::int64_t value = parse_constant_expression(true, false);
      operand.make_memory_reference();
      operand.opr.reference.offset += static_cast<aint>(value);
      if (current_token != AS_LPAREN) {
        fail_reference();
        return true;
      }
      read_base_index(operand);
      return true;
    }
    case AS_ID:
      read_identifier_operand(instruction, operand);
      if (!att_is_operand_end(current_token)) {
        emit_message(asmr_e_invalid_reference_syntax);
        read_next_token();
      }
      return true;
    default: return false;
  }
}

// Chooses the operand form from its first token. In AT&T syntax a bare number is a displacement
// and must be followed by a parenthesis, as in 4(%ebp); an immediate needs the dollar sign. An
// empty operand returns at once and keeps its kind unset.
void tx86attreader::read_operand(Tx86attInstruction& instruction, Tx86Operand& operand) {
  switch (current_token) {
    case AS_INTNUM: case AS_PLUS: case AS_MINUS: {
      operand.make_memory_reference();
      const std::int64_t value = parse_constant_expression(true, false);
      operand.opr.reference.offset = static_cast<aint>(value);
      if (current_token != AS_LPAREN) {
        fail_reference();
        return;
      }
      read_base_index(operand);
      return;
    }
    case AS_LPAREN:
      operand.make_memory_reference();
      read_base_index(operand);
      return;
    case AS_STAR: {
      read_next_token();
      if (current_token == AS_REGISTER) {
        att_set_register_operand(operand, current_register);
        read_next_token();
      } else if (!read_reference_after_segment(instruction, operand)) {
        emit_message(asmr_e_assembler_syntax_error_operand);
        read_next_token();
        return;
      }
      // The star marks an indirect jump or call. It is checked after the operand has been
      // consumed, so a misplaced star gives one message and parsing continues behind the operand.
      if (!is_x86_jump_or_call_opcode(instruction.opcode)) emit_message(asmr_e_assembler_syntax_error_operand);
      return;
    }
    case AS_DOLLAR:
      read_next_token();
      parse_constant_or_symbol_operand(operand);
      return;
    case AS_REGISTER: {
      // The register is saved because the next token decides its role: a colon makes it a segment
      // override, an operand end makes it the operand itself.
      const TRegister r = current_register;
      read_next_token();
      if (current_token == AS_COLON) {
        read_next_token();
        operand.make_memory_reference();
        if (!is_x86_segment_register(r))
          emit_message(asmr_e_invalid_segment_override_expression);
        else
          operand.opr.reference.segment = r;
        // Raised only around this call. Left set, it would let a later operand such as a star with
        // a bare number pass as an absolute address.
        segment_written_ = true;
        const bool read = read_reference_after_segment(instruction, operand);
        segment_written_ = false;
        if (!read) {
          emit_message(asmr_e_invalid_segment_override_expression);
          read_next_token();
        }
        return;
      }
      if (att_is_operand_end(current_token)) {
        if (operand.opr.kind != OPR_NONE && operand.opr.kind != OPR_REGISTER)
          emit_message(asmr_e_invalid_operand_type);
        else
          att_set_register_operand(operand, r);
        return;
      }
      emit_message(asmr_e_assembler_syntax_error_operand);
      skip_to_statement_end(true);
      return;
    }
    case AS_ID: read_identifier_operand(instruction, operand); return;
    case AS_COMMA: case AS_SEPARATOR: case AS_END: return;
    // A register name or number already reported: the operand is lost.
    case AS_NONE: skip_to_statement_end(true); return;
    default:
      emit_message(asmr_e_assembler_syntax_error_operand);
      read_next_token();
      return;
  }
}

// ---------------------------------------------------------------------------
// Statements.

void tx86attreader::check_string_operands(Tx86attInstruction& instruction) {
  // Operand positions come from the opcode tables counted from the end, with 255 for none. With
  // two operands, position 1 is operand 1 and position 0 is operand 2. A position beyond the
  // written operands, or one holding something other than a reference, gives nullptr and its
  // checks are skipped.
  const int count = instruction.operand_count;
  auto operand_at = [&](std::uint8_t from_end) -> Tx86Operand* {
    if (from_end == 255 || from_end >= count) return nullptr;
    Tx86Operand& o = instruction.operand(count - from_end);
    return o.opr.kind == OPR_REFERENCE ? &o : nullptr;
  };
  Tx86Operand* source = operand_at(x86_string_instruction_source_operand(instruction.opcode));
  Tx86Operand* destination = operand_at(x86_string_instruction_destination_operand(instruction.opcode));
  if (source != nullptr && !att_is_plain_string_reference(source->opr.reference, 4))
    emit_message1(asmr_w_reference_not_valid_here, "(%esi)");
  if (destination != nullptr) {
    const treference& ref = destination->opr.reference;
    if (!att_is_plain_string_reference(ref, 5)) emit_message1(asmr_w_reference_not_valid_here, "(%edi)");
    // The destination of a string instruction is addressed through ES by the processor, and no
    // prefix changes that, hence an error here where the wrong register gives just a warning.
    if (ref.segment != NR_NO && ref.segment != NR_ES) emit_message(asmr_e_cannot_override_es_segment);
  }
  // One address-size prefix governs the whole instruction, so source and destination cannot use
  // different address widths.
  if (source != nullptr && destination != nullptr &&
      x86_reference_address_size(source->opr.reference) != x86_reference_address_size(destination->opr.reference))
    emit_message(asmr_e_address_sizes_do_not);
}

// Reads one statement, with its prefixes, into instruction objects and emits them. The current
// token must be the first token of the statement.
void tx86attreader::parse_instruction() {
  // Prefixes and segment overrides are instructions of their own.
  while (current_token == AS_OPCODE && (is_x86_prefix_opcode(current_opcode) || is_x86_override_opcode(current_opcode))) {
    auto* prefix = create<Tx86attInstruction>();
    prefix->opcode = current_opcode;
    prefix->condition = current_condition;
    prefix->opsize = current_opsize;
    prefix->emit_to_list(current_list);
    free_object(prefix);
    // The instruction may follow on the same line.
    statement_start = true;
    // Line ends between a prefix and its instruction are skipped too. If no opcode follows, the
    // missing-opcode message below is given.
    read_next_token();
    while (current_token == AS_SEPARATOR) read_next_token();
  }
  if (current_token != AS_OPCODE) {
    emit_message(asmr_e_invalid_missing_opcode);
    skip_to_statement_end(false);
    return;
  }
  auto* instruction = create<Tx86attInstruction>();
  // Copied before the next token is read, because reading an opcode overwrites the current values.
  instruction->opcode = current_opcode;
  instruction->condition = current_condition;
  instruction->opsize = current_opsize;
  read_next_token();
  int n = 0;
  if (current_token != AS_SEPARATOR && current_token != AS_END) {
    // Operands count from 1 and a comma moves to the next one: movl $1,%eax reads operand 1,
    // advances n to 2 and reads operand 2. A trailing comma still counts, leaving an empty last
    // operand.
    n = 1;
    while (current_token != AS_SEPARATOR && current_token != AS_END) {
      if (current_token == AS_COMMA) {
        // Tested before n grows, so operand(n) stays inside the array.
        if (n == qxc::max_operands) {
          emit_message(asmr_e_too_many_operands_line);
          skip_to_statement_end(false);
          break;
        }
        ++n;
        read_next_token();
        continue;
      }
      read_operand(*instruction, instruction->operand(n));
      // What an operand leaves behind is no operand of its own.
      if (!att_is_operand_end(current_token)) {
        emit_message(asmr_e_assembler_syntax_error_operand);
        skip_to_statement_end(true);
      }
    }
  }
  instruction->operand_count = static_cast<std::uint8_t>(n);

  // The sized string instructions written with operands take their generic
  // form; movsd with anything but two memory operands is the SSE move.
  if ((n == 1 || n == 2) && is_x86_sized_string_instruction(instruction->opcode)) {
    if (instruction->opcode == A_MOVSD) {
      if (n == 2 && instruction->operand(1).is_memory() && instruction->operand(2).is_memory()) {
        instruction->opcode = A_MOVS;
        instruction->opsize = S_L;
      }
    } else {
      // The size must be taken first, since it is looked up from the sized opcode that the next
      // statement replaces.
      instruction->opsize = x86_string_instruction_operand_size(instruction->opcode);
      instruction->opcode = x86_string_instruction_generic_form(instruction->opcode);
    }
  }
  if (is_x86_string_instruction(instruction->opcode)) check_string_operands(*instruction);

  // The order matters: operands get their sizes first, the instruction's size is then derived from
  // them if none was written, and only after that can the two be compared. The syntax-specific
  // rewrite comes last before the item is made.
  instruction->add_reference_sizes();
  instruction->set_instruction_opsize();
  instruction->check_operand_sizes();
  instruction->fixup_opcode();
  instruction->emit_to_list(current_list);
  free_object(instruction);
}

}  // namespace qxc
