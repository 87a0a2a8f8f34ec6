// The x86 instruction encoder of the internal assembler: the size pass
// walks the chosen template's code string for the instruction's length, the
// output pass walks it again and writes prefixes, the VEX prefix, opcode
// bytes, ModRM and SIB bytes, displacements, immediates and relative
// targets, with relocations where a symbol is involved.
#include <string>

#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cpubase.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "output/ogbase.h"

namespace qxc {

namespace {

// The template records are packed, so the flags start at byte 29 of a 61-byte record and may be
// misaligned. They are copied into a local set before a member function is called on them.
bool encode_has_flag(const tinsentry& entry, tinsflag flag) {
  const tinsflags flags = entry.flags;
  return flags.contains(flag);
}

bool encode_pic_uses_got() { return target_system.flags.contains(tf_pic_uses_got); }

bool encode_is_integer_register(TRegister r) { return r != NR_NO && register_type_of(r) == R_INTREGISTER; }

bool encode_is_vector_register(TRegister r) {
  return r != NR_NO && register_type_of(r) == R_MMREGISTER &&
         (subregister_of(r) == R_SUBMMX || subregister_of(r) == R_SUBMMY);
}

// The low four bits shared by the conditional opcodes. Synonyms give the same value, and opposite
// conditions differ only in bit 0, as with C_E giving 4 and C_NE giving 5. Any other condition
// gives 0, the same value as C_O, so a missing condition is not noticed here.
std::uint8_t encode_condition_nibble(TAsmCond c) {
  switch (c) {
    case C_O: return 0x0;
    case C_NO: return 0x1;
    case C_B:
    case C_C:
    case C_NAE: return 0x2;
    case C_AE:
    case C_NB:
    case C_NC: return 0x3;
    case C_E:
    case C_Z: return 0x4;
    case C_NE:
    case C_NZ: return 0x5;
    case C_BE:
    case C_NA: return 0x6;
    case C_A:
    case C_NBE: return 0x7;
    case C_S: return 0x8;
    case C_NS: return 0x9;
    case C_P:
    case C_PE: return 0xA;
    case C_NP:
    case C_PO: return 0xB;
    case C_L:
    case C_NGE: return 0xC;
    case C_GE:
    case C_NL: return 0xD;
    case C_LE:
    case C_NG: return 0xE;
    case C_G:
    case C_NLE: return 0xF;
    default: return 0x0;
  }
}

// Returns 0 for a register that is not a segment register; write_encoded_bytes turns that into an
// internal error.
std::uint8_t encode_segment_prefix(TRegister r) {
  if (r == NR_ES) return 0x26;
  if (r == NR_CS) return 0x2E;
  if (r == NR_SS) return 0x36;
  if (r == NR_DS) return 0x3E;
  if (r == NR_FS) return 0x64;
  if (r == NR_GS) return 0x65;
  return 0;
}

// The displacement and base codes of the 32-bit address form.
bool encode_base_code(TRegister r, int& code) {
  if (r == NR_NO) {
    // Base code 5 together with mod 0 means "no base, four displacement bytes". encode_address_32
    // relies on this for an index that has no base: mod stays 0 and the displacement size becomes
    // 4.
    code = 5;
    return true;
  }
  if (!encode_is_integer_register(r) || subregister_of(r) != R_SUBD) return false;
  code = x86_register_encoding(r);
  return true;
}

bool encode_index_code(TRegister r, int& code) {
  if (r == NR_NO) {
    // Index code 4 means "no index" in a SIB byte. This is what a plain esp base gets, and it is
    // also why esp itself is refused as an index.
    code = 4;
    return true;
  }
  if (encode_is_vector_register(r)) {
    code = static_cast<int>(superregister_of(r)) & 7;
    return true;
  }
  if (!encode_is_integer_register(r) || subregister_of(r) != R_SUBD || r == NR_ESP) return false;
  code = x86_register_encoding(r);
  return true;
}

// Failure has three grades. A register of the wrong class is an internal error, a register of the
// wrong width gives the user a message and false, and a combination with no encoding, such as
// scale 3 or an esp index, gives false alone. For [eax+ecx*4+8] with reg field 0, mod is 1, ModRM
// is 0x44, SIB is 0x88 and one displacement byte follows, so the size is 3.
bool encode_address_32(const treference& ref, tx86effectiveaddress& ea, int reg_field) {
  const bool base_ok = ref.base == NR_NO || encode_is_integer_register(ref.base);
  const bool index_ok = ref.index == NR_NO || encode_is_integer_register(ref.index) ||
                        (encode_is_vector_register(ref.index) && encode_is_integer_register(ref.base));
  if (!base_ok || !index_ok) report_internal_error(200301081);
  ea = tx86effectiveaddress{};
  // A bare address is mod 0 with r/m 5 and always takes four displacement bytes, even when the
  // offset is 0.
  if (ref.base == NR_NO && ref.index == NR_NO) {
    ea.displacement_size = 4;
    ea.modrm = static_cast<std::uint8_t>((reg_field << 3) | 5);
    ea.size = 5;
    return true;
  }
  const bool base_32 = ref.base == NR_NO || subregister_of(ref.base) == R_SUBD;
  const bool index_32 =
      ref.index == NR_NO || subregister_of(ref.index) == R_SUBD || encode_is_vector_register(ref.index);
  if (!base_32 || !index_32) {
    emit_message(asmw_e_asm_16_bit_references);
    return false;
  }
  if (ref.index == NR_ESP) return false;
  int scale = 0;
  if (ref.index != NR_NO) {
    switch (ref.scale_factor) {
      case 0:
      case 1: scale = 0; break;
      case 2: scale = 1; break;
      case 4: scale = 2; break;
      case 8: scale = 3; break;
      default: return false;
    }
  }
  int base = 0, index = 0;
  if (!encode_base_code(ref.base, base) || !encode_index_code(ref.index, index)) return false;
  int mod = 0;
  // The shortest displacement is chosen. An ebp base can't use mod 0, because that pattern means
  // "no base", so [ebp] becomes mod 1 with a zero byte. A symbol forces the four-byte form, since
  // the field has to hold a relocated address. Offsets from -128 to 127 take one byte, so 127
  // gives mod 1 and 128 gives mod 2.
  if (ref.base != NR_NO && (ref.base == NR_EBP || ref.offset != 0 || ref.symbol != nullptr))
    mod = (ref.offset < -128 || ref.offset > 127 || ref.symbol != nullptr) ? 2 : 1;
  ea.displacement_size = static_cast<std::uint8_t>(ref.base != NR_NO && mod != 2 ? mod : 4);
  // The r/m value 4 announces a SIB byte instead of naming esp, so an esp base needs a SIB byte
  // even without an index.
  if (ref.index != NR_NO || ref.base == NR_ESP) {
    ea.has_sib = true;
    ea.modrm = static_cast<std::uint8_t>((mod << 6) | (reg_field << 3) | 4);
    ea.sib = static_cast<std::uint8_t>((scale << 6) | (index << 3) | base);
  } else {
    ea.modrm = static_cast<std::uint8_t>((mod << 6) | (reg_field << 3) | base);
  }
  ea.size = static_cast<std::uint8_t>(1 + (ea.has_sib ? 1 : 0) + ea.displacement_size);
  return true;
}

bool encode_is_16bit_register(TRegister r) { return encode_is_integer_register(r) && subregister_of(r) == R_SUBW; }

bool encode_address_16(const treference& ref, tx86effectiveaddress& ea, int reg_field) {
  if ((ref.base != NR_NO && !encode_is_integer_register(ref.base)) ||
      (ref.index != NR_NO && !encode_is_integer_register(ref.index)))
    report_internal_error(200301081);
  ea = tx86effectiveaddress{};
  if ((ref.base != NR_NO && !encode_is_16bit_register(ref.base)) ||
      (ref.index != NR_NO && !encode_is_16bit_register(ref.index))) {
    emit_message(asmw_e_asm_32_bit_references);
    return false;
  }
  // The 16-bit address form has no scale field, so a scaled index can't be encoded.
  if (ref.index != NR_NO && ref.scale_factor > 1) return false;
  TRegister base = ref.base, index = ref.index;
  if ((base == NR_NO || base == NR_SI || base == NR_DI) && (index == NR_NO || index == NR_BX || index == NR_BP))
    std::swap(base, index);
  int rm = -1;
  if (base == NR_BX && index == NR_SI) rm = 0;
  else if (base == NR_BX && index == NR_DI) rm = 1;
  else if (base == NR_BP && index == NR_SI) rm = 2;
  else if (base == NR_BP && index == NR_DI) rm = 3;
  else if (base == NR_SI && index == NR_NO) rm = 4;
  else if (base == NR_DI && index == NR_NO) rm = 5;
  else if (base == NR_BP && index == NR_NO) rm = 6;
  else if (base == NR_BX && index == NR_NO) rm = 7;
  // The value r/m 6 with mod 0 is taken by the bare 16-bit address, so a lone bp base always gets
  // a displacement, a zero byte if need be. Here mod equals the number of displacement bytes. For
  // [bx+si+300], rm is 0 and mod is 2, which gives ModRM 0x80 for reg field 0 and a size of 3.
  int mod = 0;
  if (base == NR_NO && index == NR_NO) {
    rm = 6;
    ea.displacement_size = 2;
  } else {
    if (rm < 0) return false;
    if (rm == 6 || ref.offset != 0 || ref.symbol != nullptr)
      mod = (ref.offset < -128 || ref.offset > 127 || ref.symbol != nullptr) ? 2 : 1;
    ea.displacement_size = static_cast<std::uint8_t>(mod);
  }
  ea.modrm = static_cast<std::uint8_t>((mod << 6) | (reg_field << 3) | rm);
  ea.size = static_cast<std::uint8_t>(1 + ea.displacement_size);
  return true;
}

}  // namespace

// An out-of-range register is reported, but a masked number is still returned, so the caller goes
// on and can report further errors. The x87 file accepts nine numbers, and number 8 is masked to
// 0.
int x86_register_encoding(TRegister r) {
  const TRegisterType type = register_type_of(r);
  const int super = static_cast<int>(superregister_of(r));
  int count = 0;
  switch (type) {
    case R_INTREGISTER: count = 8; break;
    case R_FPUREGISTER: count = 9; break;
    case R_MMXREGISTER:
    case R_MMREGISTER: count = 8; break;
    case R_SPECIALREGISTER: count = 32; break;
    default: count = 0;
  }
  if (super >= count) emit_message1(asmw_e_asm_invalid_register, x86_register_name(r));
  if (type == R_INTREGISTER) {
    // The compiler numbers the integer registers in another order than the processor: its 4 to 7
    // are esi, edi, ebp and esp, whose hardware numbers are 6, 7, 5 and 4. The high byte registers
    // are the numbers of their low halves plus 4, so ah is 4 and bh is 7.
    static const int hardware[8] = {0, 1, 2, 3, 6, 7, 5, 4};
    int n = hardware[super & 7];
    if (subregister_of(r) == R_SUBH) n += 4;
    return n;
  }
  return super & 7;
}

// Both passes call this function, so the length counted and the bytes written come from the same
// choice of form. The size pass gives 0 as the reg field, which has no influence on the length. A
// register operand is mod 3 and takes a single byte.
bool encode_x86_modrm_operand(const toper& operand, tx86effectiveaddress& ea, int reg_field) {
  switch (operand.operand_type) {
    case top_reg:
      ea = tx86effectiveaddress{};
      ea.modrm = static_cast<std::uint8_t>(0xC0 | (reg_field << 3) | x86_register_encoding(operand.reg));
      ea.size = 1;
      return true;
    case top_ref:
      return x86_reference_is_16bit(*operand.ref) ? encode_address_16(*operand.ref, ea, reg_field)
                                                  : encode_address_32(*operand.ref, ea, reg_field);
    default: report_internal_error(200409263);
  }
}

// ---------------------------------------------------------------------------
// The size pass.

std::int32_t taicpu::calculate_encoded_size(const tinsentry& entry) {
  // The cases must count what x86encode_output later writes for the same codes. Each instruction
  // checks its start against the section size, so a wrong count here shows up as internal error
  // 200130121 at a later instruction. The operand numbers inside the codes follow Intel order,
  // with the destination as number 0.
  std::int32_t size = 0;
  std::int32_t legacy_for_vex = 0;
  bool vex = false, vex_counted = false, vex_extension_counted = false;
  const std::uint8_t* code = entry.code;
  // A code string that fills all ten bytes has no ending 0, so the field's end must stop the walk
  // too.
  const std::uint8_t* const end = entry.code + sizeof entry.code;
  auto operand_size_bits = [this](int n) {
    return n < operand_count ? static_cast<std::uint32_t>(operands[n]->operand_flags) & OT_SIZE_MASK : 0u;
  };
  while (code < end) {
    const std::uint8_t c = *code++;
    if (c == 0) break;
    // Codes 1 to 3 are followed by that many literal opcode bytes, which must be skipped so that
    // they are not read as codes.
    if (c <= 0x03) {
      size += c;
      code += c;
    } else if (c <= 0x07) {
      // The segment pushes and pops are one byte, plus an operand-size prefix for word size. The
      // output pass writes that prefix ahead of the whole string.
      size += opsize == S_W ? 2 : 1;
    } else if (c <= 0x0B || c == 0x13) {
      // These codes take the next byte of the string as a base opcode, to which a register number
      // or condition is added. Two code bytes therefore make one byte of output.
      ++size;
      ++code;
    } else if (c <= 0x0E || (c >= 0x10 && c <= 0x12) || (c >= 0x14 && c <= 0x17) || (c >= 0x28 && c <= 0x2A)) {
      ++size;
    } else if ((c >= 0x18 && c <= 0x1A) || c == 0x1F || (c >= 0x30 && c <= 0x32)) {
      size += 2;
    } else if (c >= 0x1C && c <= 0x1E) {
      size += opsize == S_Q ? 8 : 4;
    } else if ((c >= 0x20 && c <= 0x22) || (c >= 0x24 && c <= 0x26) || (c >= 0xAC && c <= 0xAE) ||
               (c >= 0x34 && c <= 0x36) || (c >= 0x38 && c <= 0x3A)) {
      size += 4;
    } else if (c >= 0x2C && c <= 0x2E) {
      size += 8;
    } else if (c >= 0x3C && c <= 0x3E) {
      // the VEX register operand
    } else if (c >= 0x40 && c <= 0x97) {
      // Bits 3 to 5 of the code number the operand that goes into r/m. For 0x48 that is operand 1,
      // and the low bits name operand 0 for the reg field.
      const int rm = (c >> 3) & 7;
      tx86effectiveaddress ea{};
      if (rm < operand_count && encode_x86_modrm_operand(*operands[rm], ea, 0))
        size += ea.size;
      else
        emit_message(asmw_e_asm_invalid_effective_address);
    } else {
      switch (c) {
        case 0xC0: case 0xC1: case 0xC2: case 0xC9: case 0xCA: case 0xD3: case 0xD5:
        case 0xD7: case 0xD9: case 0xDA: case 0xDD: case 0xD6: case 0xF4: case 0xF8: break;
        case 0xC8: ++size; break;
        case 0xD0:
        case 0xD1:
        case 0xD2:
          if (operand_size_bits(c - 0xD0) == OT_BITS16) ++size;
          break;
        case 0xD4: ++size; break;
        case 0xDB:
        case 0xDC:
        case 0xF1:
          ++size;
          // These are the mandatory prefixes F3, F2 and 66. With VEX they become two bits inside
          // the prefix and cost no byte of their own. The VEX code may come later in the string,
          // so they are counted here and taken off again at the end.
          ++legacy_for_vex;
          break;
        case 0xF2:
          vex = true;
          if (!vex_counted) size += 2;
          vex_counted = true;
          break;
        case 0xF3:
        case 0xF9:
        case 0xFA:
          // VEX.W and the two higher opcode maps each call for the three-byte form, but together
          // they add only one byte to the two already counted.
          if (!vex_extension_counted) ++size;
          vex_extension_counted = true;
          break;
        case 0xF6:
        case 0xF7: ++size; break;
        default: report_internal_error(200603141);
      }
    }
  }
  if (vex) size -= legacy_for_vex;
  return size;
}

// Runs in each sizing pass, since a jump may need another form once the code around it has moved.
// The offset is taken from the section's current size and has to be set before find_template,
// which judges jump distances. An instruction without a fitting template counts as 0 bytes, and
// the output pass writes nothing for it.
std::int32_t taicpu::compute_encoded_size(TObjData* data) {
  instruction_offset = static_cast<std::int32_t>(data->current_section->size);
  if (chosen_template == nullptr && encoded_size == -1) return 0;
  current_file_position = position;
  if (!find_template(data)) {
    last_instruction_offset = -1;
    return 0;
  }
  // These two prefixes are not part of the template's code. Their conditions must stay the same as
  // those in write_encoded_bytes, or the offsets of all later instructions shift.
  encoded_size = static_cast<std::int8_t>(calculate_encoded_size(*chosen_template) + (segment_prefix != NR_NO ? 1 : 0) +
                                          (needs_address_size_prefix() ? 1 : 0));
  const tinsentry& entry = *chosen_template;
  // Such templates imply one operand size for the whole instruction. It is recorded only when the
  // instruction has none of its own, and templates that tie the size to a single operand are left
  // alone.
  if ((encode_has_flag(entry, IF_SB) || encode_has_flag(entry, IF_SW) || encode_has_flag(entry, IF_SD)) &&
      !encode_has_flag(entry, IF_AR0) && !encode_has_flag(entry, IF_AR1) && !encode_has_flag(entry, IF_AR2) &&
      opsize == S_NO)
    opsize = encode_has_flag(entry, IF_SB) ? S_B : encode_has_flag(entry, IF_SW) ? S_W : S_L;
  last_instruction_offset = instruction_offset;
  return encoded_size;
}

// While prefixes are written, instruction_offset moves forward with them, so they are subtracted
// before the full size is added. With a start at 10, one prefix and a size of 7, the offset is 11
// and the end is 11 - 1 + 7 = 17.
std::int32_t taicpu::instruction_end() const { return instruction_offset - prefix_bytes + encoded_size; }

// ---------------------------------------------------------------------------
// The output pass.

void taicpu::write_encoded_bytes(TObjData* data) {
  if (chosen_template == nullptr) return;
  current_file_position = position;
  prefix_bytes = 0;
  if (segment_prefix != NR_NO) {
    const std::uint8_t prefix = encode_segment_prefix(segment_prefix);
    if (prefix == 0) report_internal_error(201001071);
    data->write_bytes(&prefix, 1);
    ++instruction_offset;
    ++prefix_bytes;
  }
  if (needs_address_size_prefix()) {
    const std::uint8_t prefix = 0x67;
    data->write_bytes(&prefix, 1);
    ++instruction_offset;
    ++prefix_bytes;
  }
  generate_code(data);
}

namespace {

// The value of an operand and the relocation kinds of its widths.
struct tx86operandvalue {
  std::int64_t value = 0;
  TObjSymbol* symbol = nullptr;
  TObjRelocationType absolute_small = RELOC_NONE;  // 1, 2 and 8 bytes
  TObjRelocationType absolute_dword = RELOC_NONE;
  TObjRelocationType relative_dword = RELOC_NONE;
};

// The output pass of one instruction: the template's code string
// interpreted into bytes and relocations of the current section.
class x86encode_output {
 public:
  x86encode_output(taicpu& instruction, TObjData* data)
      : insn(instruction), data(data), entry(*instruction.chosen_template), code(entry.code) {}

  void write();

 private:
  void write_byte(std::uint32_t b);
  void write_value(std::int64_t value, std::uint32_t length);
  void write_relocated(std::int64_t value, std::uint32_t length, TObjSymbol* symbol, TObjRelocationType kind);
  tx86operandvalue operand_value(int n);
  void write_immediate(int n, std::uint32_t length, bool dword_kind, std::int64_t low, std::int64_t high,
                       const char* bound);
  void write_segment_operand_size_prefix();
  void scan_vex();
  void write_vex_prefix();
  void write_effective_address(std::uint8_t c);
  void write_code_byte(std::uint8_t c, std::size_t& i);

  taicpu& insn;
  TObjData* const data;
  const tinsentry& entry;
  const std::uint8_t* const code;
  static constexpr std::size_t code_length = sizeof(tinsentry::code);
  // What the VEX pre-scan found.
  bool vex = false;
  bool three_byte = false;
  int vex_register_operand = -1;
  int implied_prefix = 0;
  int map = 0;
  int w = 0;
  int l = 0;
};

void x86encode_output::write_byte(std::uint32_t b) {
  const std::uint8_t byte = static_cast<std::uint8_t>(b);
  data->write_bytes(&byte, 1);
}

// Writes the low bytes first, as the processor expects. The length must not exceed 8, and higher
// bits are dropped without notice.
void x86encode_output::write_value(std::int64_t value, std::uint32_t length) {
  std::uint8_t bytes[8];
  for (std::uint32_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
  data->write_bytes(bytes, length);
}

// A value with a symbol goes through a relocation.
void x86encode_output::write_relocated(std::int64_t value, std::uint32_t length, TObjSymbol* symbol,
                                       TObjRelocationType kind) {
  if (symbol->name_text().view() == "_GLOBAL_OFFSET_TABLE_" && encode_pic_uses_got()) {
    if (length != 4) emit_message1(asmw_e_asm_invalid_combination_opcode, x86_operand_types_text(insn));
    kind = RELOC_GOTPC;
    // A GOTPC relocation is resolved relative to the field itself, while the code wants the
    // table's distance from the start of the instruction. The bytes already written since that
    // start are added to make up for it: in an add to ebx the field follows two opcode bytes, so 2
    // is added.
    value += static_cast<std::int64_t>(data->current_section->size) - insn.instruction_offset;
  }
  data->write_relocated_value(value, length, symbol, kind);
}

tx86operandvalue x86encode_output::operand_value(int n) {
  tx86operandvalue v;
  if (n >= insn.operand_count) {
    emit_message(asmw_e_asm_immediate_reference_expected);
    return v;
  }
  const toper& operand = *insn.operands[n];
  if (operand.operand_type == top_ref) {
    const treference& ref = *operand.ref;
    v.value = ref.offset;
    v.symbol = data->symbol_for_asm_symbol(ref.symbol);
    // The kind depends on how the field is used: in position-independent code a call or jump goes
    // through the procedure linkage table, and a data reference through the global offset table.
    if (ref.address_kind == addr_pic && encode_pic_uses_got()) {
      v.relative_dword = RELOC_PLT32;
      v.absolute_small = v.absolute_dword = RELOC_GOT32;
    } else {
      v.relative_dword = RELOC_RELATIVE;
      v.absolute_small = v.absolute_dword = RELOC_ABSOLUTE;
    }
  } else if (operand.operand_type == top_const) {
    // Constants are cut to 32 bits and sign-extended, so 0xFFFFFFFF counts as -1 and passes the
    // signed-byte check.
    v.value = static_cast<std::int32_t>(operand.val);
    v.absolute_small = v.absolute_dword = RELOC_ABSOLUTE;
  } else {
    emit_message(asmw_e_asm_immediate_reference_expected);
  }
  return v;
}

void x86encode_output::write_immediate(int n, std::uint32_t length, bool dword_kind, std::int64_t low,
                                       std::int64_t high, const char* bound) {
  // The bounds apply to plain numbers only, as the final value of a symbol is not known yet. A
  // number out of range is reported and still written, cut to the field: 300 in a byte field
  // becomes 0x2C. That keeps the length equal to the one counted.
  const tx86operandvalue v = operand_value(n);
  if (v.symbol != nullptr) {
    write_relocated(v.value, length, v.symbol, dword_kind ? v.absolute_dword : v.absolute_small);
  } else {
    if (bound != nullptr && (v.value < low || v.value > high))
      emit_message2(asmw_e_asm_value_exceeds_bounds, std::to_string(v.value), bound);
    write_value(v.value, length);
  }
}

// The operand-size prefix of the segment pushes and pops.
void x86encode_output::write_segment_operand_size_prefix() {
  // The prefix has to come before the opcode. The fs and gs forms begin with a literal byte, so
  // waiting for code 0x05 or 0x07 would put the prefix in the middle of the opcode; the start of
  // the string is examined instead.
  if (insn.opsize == S_W && (code[0] == 0x04 || code[0] == 0x06 ||
                             (code[0] == 0x01 && (code[2] == 0x05 || code[2] == 0x07))))
    write_byte(0x66);
}

// What the code string says of a VEX prefix, before anything is written.
void x86encode_output::scan_vex() {
  // The VEX prefix comes first in the output, but the codes that fill it are spread over the
  // string, hence this extra walk. Literal and base opcode bytes must be stepped over, or an
  // opcode byte such as 0xF2 would be taken for a code.
  for (std::size_t i = 0; i < code_length;) {
    const std::uint8_t c = code[i++];
    if (c == 0) break;
    if (c <= 0x03) {
      i += c;
    } else if ((c >= 0x08 && c <= 0x0B) || c == 0x13) {
      ++i;
    } else if (c >= 0x3C && c <= 0x3E) {
      vex_register_operand = c - 0x3C;
    } else {
      switch (c) {
        case 0xDB: implied_prefix = 2; break;
        case 0xDC: implied_prefix = 3; break;
        case 0xF1: implied_prefix = 1; break;
        case 0xF2: vex = true; break;
        case 0xF3:
          w = 1;
          three_byte = true;
          break;
        case 0xF4: l = 1; break;
        case 0xF8: map = 1; break;
        case 0xF9:
          map = 2;
          three_byte = true;
          break;
        case 0xFA:
          map = 3;
          three_byte = true;
          break;
        default: break;
      }
    }
  }
}

void x86encode_output::write_vex_prefix() {
  if (!vex) return;
  if (vex_register_operand < -1 || vex_register_operand >= insn.operand_count) report_internal_error(777100);
  int vvvv = 0xF;
  if (vex_register_operand >= 0) {
    const toper& operand = *insn.operands[vex_register_operand];
    if (operand.operand_type != top_reg) report_internal_error(777101);
    // The field holds the register number inverted in four bits, and the top bit is 1 for
    // registers 0 to 7. For xmm2 this gives 1101, or 0xD. Without such a register it stays 1111.
    vvvv = (~x86_register_encoding(operand.reg) & 7) | 8;
  }
  // The two-byte form has no room for W or a map number and implies map 1. The extension bits are
  // stored inverted, so 0xE0 and 0x80 mean that no extended register is used. With xmm2, l 0 and
  // implied prefix 1, the two-byte form is C5 E9.
  if (three_byte) {
    write_byte(0xC4);
    write_byte(0xE0 | map);
    write_byte((w << 7) | (vvvv << 3) | (l << 2) | implied_prefix);
  } else {
    write_byte(0xC5);
    write_byte(0x80 | (vvvv << 3) | (l << 2) | implied_prefix);
  }
}

// The ModRM byte, the SIB byte and the displacement of codes 0x40-0x97.
void x86encode_output::write_effective_address(std::uint8_t c) {
  const auto& operands = insn.operands;
  const int operand_count = insn.operand_count;
  const int rm = (c >> 3) & 7;
  int reg_field = c & 7;
  // Up to 0x7E the low bits number the operand whose register fills the reg field, and a reference
  // stands in with its base register. From 0x80 on they are the field's value, an extension of the
  // opcode: 0x86 is r/m operand 0 with reg field 6.
  if (c <= 0x7E) {
    const int reg_operand = c & 7;
    reg_field = 0;
    if (reg_operand < operand_count) {
      const toper& r = *operands[reg_operand];
      if (r.operand_type == top_reg)
        reg_field = x86_register_encoding(r.reg);
      else if (r.operand_type == top_ref && r.ref->base != NR_NO)
        reg_field = x86_register_encoding(r.ref->base);
    }
  }
  tx86effectiveaddress ea{};
  if (rm >= operand_count || !encode_x86_modrm_operand(*operands[rm], ea, reg_field)) {
    emit_message(asmw_e_asm_invalid_effective_address);
    return;
  }
  write_byte(ea.modrm);
  if (ea.has_sib) write_byte(ea.sib);
  const toper& memory = *operands[rm];
  if (memory.operand_type != top_ref || ea.displacement_size == 0) return;
  const treference& ref = *memory.ref;
  const TObjRelocationType kind =
      ref.address_kind == addr_pic && encode_pic_uses_got() ? RELOC_GOT32 : RELOC_ABSOLUTE;
  TObjSymbol* symbol = data->symbol_for_asm_symbol(ref.symbol);
  std::int64_t value = ref.offset;
  TObjRelocationType use = kind;
  if (ea.displacement_size >= 2 && kind == RELOC_ABSOLUTE && ref.relative_symbol != nullptr) {
    TObjSymbol* relative = data->symbol_for_asm_symbol(ref.relative_symbol);
    if (relative->section == data->current_section) {
      // The field should hold the symbol's distance from the relative symbol, but the relocation
      // measures from the field's end. Adding that end here cancels it, so ModRM and SIB must
      // already be written. With the symbol at 0x500, the relative symbol at 0x100 and the field's
      // end at 0x140, the value is 0x40, and 0x500 + 0x40 - 0x140 is 0x400.
      value = ref.offset + static_cast<std::int64_t>(data->current_section->size) + ea.displacement_size -
              static_cast<std::int64_t>(relative->offset);
      use = RELOC_RELATIVE;
    } else {
      value = static_cast<std::int64_t>(relative->offset);
      use = RELOC_PIC_PAIR;
    }
  }
  if (symbol != nullptr)
    write_relocated(value, ea.displacement_size, symbol, use);
  else
    write_value(value, ea.displacement_size);
}

// One code of the string other than literal bytes and effective
// addresses; `i` moves past the bytes it takes.
void x86encode_output::write_code_byte(std::uint8_t c, std::size_t& i) {
  const auto& operands = insn.operands;
  const int operand_count = insn.operand_count;
  const topsize opsize = insn.opsize;
  const TAsmCond condition = insn.condition;
  switch (c) {
    case 0x04: {  // pop es, ss, ds
      // Without an operand the instruction counts as one on ds.
      const TRegister r = operand_count > 0 ? operands[0]->reg : NR_NO;
      if (r == NR_ES) write_byte(0x07);
      else if (r == NR_SS) write_byte(0x17);
      else if (r == NR_DS || r == NR_NO) write_byte(0x1F);
      else report_internal_error(777004);
      break;
    }
    case 0x06: {  // push es, cs, ss, ds
      const TRegister r = operand_count > 0 ? operands[0]->reg : NR_NO;
      if (r == NR_ES) write_byte(0x06);
      else if (r == NR_CS) write_byte(0x0E);
      else if (r == NR_SS) write_byte(0x16);
      else if (r == NR_DS || r == NR_NO) write_byte(0x1E);
      else report_internal_error(777004);
      break;
    }
    case 0x05:
    case 0x07: {  // pop and push fs, gs
      const TRegister r = operand_count > 0 ? operands[0]->reg : NR_NO;
      if (r == NR_FS) write_byte(c == 0x05 ? 0xA1 : 0xA0);
      else if (r == NR_GS) write_byte(c == 0x05 ? 0xA9 : 0xA8);
      else report_internal_error(777005);
      break;
    }
    case 0x08:
    case 0x09:
    case 0x0A: {
      const int n = c - 0x08;
      const std::uint8_t byte = code[i++];
      // The register number is added to the base opcode: 0xB8 with ecx becomes 0xB9.
      write_byte(byte + (n < operand_count ? x86_register_encoding(operands[n]->reg) : 0));
      break;
    }
    // The condition fills the low bits of the base opcode, so 0x70 with C_E becomes 0x74. Code
    // 0x13 does the same with the opposite condition.
    case 0x0B: write_byte(code[i++] + encode_condition_nibble(condition)); break;
    case 0x13: write_byte(code[i++] + encode_condition_nibble(x86_inverse_condition[condition])); break;
    case 0x0C:
    case 0x0D:
    case 0x0E: write_immediate(c - 0x0C, 1, false, -128, 127, "signed byte"); break;
    case 0x10:
    case 0x11:
    case 0x12: write_immediate(c - 0x10, 1, false, -256, 255, "byte"); break;
    case 0x14:
    case 0x15:
    case 0x16:
    case 0x17:
      // The same code serves immediates of three, four and eight bits. They all take a whole byte,
      // and the template's flag only narrows the range allowed.
      if (encode_has_flag(entry, IF_IMM3))
        write_immediate(c - 0x14, 1, false, 0, 7, "unsigned triad");
      else if (encode_has_flag(entry, IF_IMM4))
        write_immediate(c - 0x14, 1, false, 0, 15, "unsigned nibble");
      else
        write_immediate(c - 0x14, 1, false, 0, 255, "unsigned byte");
      break;
    case 0x18:
    case 0x19:
    case 0x1A: write_immediate(c - 0x18, 2, false, -65536, 65535, "word"); break;
    case 0x1C:
    case 0x1D:
    case 0x1E:
      if (opsize == S_Q)
        write_immediate(c - 0x1C, 8, false, 0, 0, nullptr);
      else
        write_immediate(c - 0x1C, 4, true, 0, 0, nullptr);
      break;
    case 0x1F:
    case 0x30:
    case 0x31:
    case 0x32: report_internal_error(777006);
    case 0x20: case 0x21: case 0x22:
    case 0x24: case 0x25: case 0x26:
    case 0xAC: case 0xAD: case 0xAE: {
      const int n = c >= 0xAC ? c - 0xAC : c >= 0x24 ? c - 0x24 : c - 0x20;
      write_immediate(n, 4, true, 0, 0, nullptr);
      break;
    }
    case 0x28:
    case 0x29:
    case 0x2A: {
      const tx86operandvalue v = operand_value(c - 0x28);
      // A short distance counts from the end of the instruction and is settled here without a
      // relocation. A two-byte jump at 0x10 to a symbol at 0x20 gets 0x20 - 0x12 = 0x0E. A
      // distance that doesn't fit in a signed byte is reported, and its low byte is written.
      std::int64_t distance = v.value - insn.instruction_end();
      if (v.symbol != nullptr) distance += static_cast<std::int64_t>(v.symbol->address());
      if (distance < -128 || distance > 127) emit_message1(asmw_e_asm_short_jump_out, std::to_string(distance));
      write_byte(static_cast<std::uint32_t>(distance));
      break;
    }
    case 0x2C:
    case 0x2D:
    case 0x2E: write_immediate(c - 0x2C, 8, false, 0, 0, nullptr); break;
    case 0x34: case 0x35: case 0x36:
    case 0x38: case 0x39: case 0x3A: {
      const tx86operandvalue v = operand_value(c >= 0x38 ? c - 0x38 : c - 0x34);
      // With a symbol, the relocation accounts for the position of the field, so the plain offset
      // is passed on. Only a target without a symbol has the instruction's end subtracted here.
      if (v.symbol != nullptr)
        write_relocated(v.value, 4, v.symbol, v.relative_dword);
      else
        write_value(v.value - insn.instruction_end(), 4);
      break;
    }
    // These codes write nothing at their place: the VEX ones were used up by scan_vex, and the
    // others add no byte in the size pass either.
    case 0x3C: case 0x3D: case 0x3E:
    case 0xC0: case 0xC1: case 0xC2: case 0xC9: case 0xCA: case 0xD3: case 0xD5: case 0xD7: case 0xD9:
    case 0xDA: case 0xDD: case 0xF2: case 0xF3: case 0xF4: case 0xF8: case 0xF9: case 0xFA: break;
    case 0xC8: write_byte(0x67); break;
    case 0xD0:
    case 0xD1:
    case 0xD2: {
      const int n = c - 0xD0;
      const std::uint32_t bits = n < operand_count ? static_cast<std::uint32_t>(operands[n]->operand_flags) & OT_SIZE_MASK : 0;
      if (bits == OT_BITS16) write_byte(0x66);
      else if (bits == OT_BITS64) emit_message(asmw_e_asm_64_bit_operands);
      break;
    }
    case 0xD4:
      if (!vex) write_byte(0x66);
      break;
    case 0xD6: emit_message(asmw_e_asm_64_bit_operands); break;
    // Under VEX the prefix bits already carry the mandatory prefix, and a separate byte would
    // contradict the size pass, which takes it off.
    case 0xDB:
      if (!vex) write_byte(0xF3);
      break;
    case 0xDC:
      if (!vex) write_byte(0xF2);
      break;
    case 0xF1:
      if (!vex) write_byte(0x66);
      break;
    case 0xF6:
    case 0xF7: {
      // 0xF6 and 0xF7 name operands 2 and 3. The register goes into the upper half of a trailing
      // byte, so xmm3 gives 0x30. An xmm register is accepted only in a VEX instruction with four
      // operands, a ymm register in any.
      const int n = c - 0xF4;
      if (n >= operand_count || operands[n]->operand_type != top_reg) report_internal_error(2014032001);
      const TRegister r = operands[n]->reg;
      const bool ymm = register_type_of(r) == R_MMREGISTER && subregister_of(r) == R_SUBMMY;
      const bool xmm = register_type_of(r) == R_MMREGISTER && subregister_of(r) == R_SUBMMX;
      if (!ymm && !(xmm && vex && operand_count == 4)) report_internal_error(2014032001);
      write_byte(static_cast<std::uint32_t>(x86_register_encoding(r)) << 4);
      break;
    }
    default: report_internal_error(777007);
  }
}

void x86encode_output::write() {
  // Catches any disagreement between the passes: the section must have grown exactly to the offset
  // given out by the last size pass, plus the prefixes just written.
  if (static_cast<std::int64_t>(data->current_section->size) != insn.instruction_offset) report_internal_error(200130121);
  // The order matters: the operand-size prefix precedes all else, and scan_vex has to fill in its
  // fields before the VEX prefix is written. The codes that follow ask whether there is a VEX
  // prefix too.
  write_segment_operand_size_prefix();
  scan_vex();
  write_vex_prefix();
  for (std::size_t i = 0; i < code_length;) {
    const std::uint8_t c = code[i++];
    if (c == 0) break;
    if (c <= 0x03) {
      for (int k = 0; k < c && i < code_length; ++k) write_byte(code[i++]);
    } else if (c >= 0x40 && c <= 0x97) {
      write_effective_address(c);
    } else {
      write_code_byte(c, i);
    }
  }
}

}  // namespace

// The template must be chosen already, because the interpreter binds to it on construction;
// write_encoded_bytes returns early when there is none.
void taicpu::generate_code(TObjData* data) { x86encode_output(*this, data).write(); }

}  // namespace qxc
