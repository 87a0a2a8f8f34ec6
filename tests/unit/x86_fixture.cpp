// The x86 tests' kit: references, writer text and template instances.
#include "x86_fixture.h"

#if defined(QXC_CPU_I386)

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "codegen/cgutils.h"
#include "cpu/x86/agx86att.h"
#include "cpu/x86/itcpugas.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "writer_lines.h"

namespace qxc_test {

using namespace qxc;

// Builds x86 test input in two separate ways that share the reference builder here. The writer
// fixture sends instructions through an assembler writer, picked by the description's id, into a
// file in a temporary directory and hands back the lines. The template part walks the instruction
// table, skips the entries that have a stated reason for no instance, and invents an operand for
// each operand type. It gathers operands in Intel order, derives the suffix size from their
// widths, and only then stores them reversed, in AT&T order, in a new instruction.
treference x86_reference(TRegister base, TRegister index, std::uint8_t scale, std::int32_t offset) {
  treference ref;
  clear_reference(ref, 4, tvolatilityset());
  ref.base = base;
  ref.index = index;
  ref.scale_factor = scale;
  ref.offset = offset;
  return ref;
}

// The base fixture is set up first, and the target is then fixed to i386 Linux. mkdtemp replaces
// the X characters in place, so the pattern has to be a writable array and not a string literal.
// The slash at the end of dir_ lets file names be appended directly.
void X86WriterFixture::SetUp() {
  AsmDataFixture::SetUp();
  target_system.system = system_i386_linux;
  char pattern[] = "/tmp/qxc_x86_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  dir_ = std::string(pattern) + "/";
}

// The overload with an error code reports a failed removal through the ignored variable and not as
// a filesystem exception, so the base fixture is still torn down.
void X86WriterFixture::TearDown() {
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
  AsmDataFixture::TearDown();
}

std::string X86WriterFixture::lines_of(std::initializer_list<taicpu*> instructions, const tasminfo& description) {
  TExternalAssembler* writer = nullptr;
  switch (description.id) {
    case as_darwin:
    case as_clang_asdarwin: writer = create<Tx86AppleGNUAssembler>(description, false); break;
    case as_i386_as_aout: writer = create<Tx86AoutGNUAssembler>(description, false); break;
    default: writer = create<Tx86ATTAssembler>(description, false); break;
  }
  return write_instruction_lines(writer, dir_ + "lines.s", {instructions.begin(), instructions.end()});
}

// Uses the first entry of the registry, so the order of that table decides which dialect tests get
// when they name none.
std::string X86WriterFixture::lines_of(std::initializer_list<taicpu*> instructions) {
  return lines_of(instructions, x86_att_assembler_infos[0]);
}

// ---------------------------------------------------------------------------
// Template instances.

namespace {

// Copies the raw bytes of the operand types into plain 32-bit words, so callers can test them with
// masks whatever the field's declared type is. There are four words, so n must be 0 to 3.
std::uint32_t x86t_operand_type(const tinsentry& entry, int n) {
  std::uint32_t types[4];
  std::memcpy(types, reinterpret_cast<const unsigned char*>(&entry) + offsetof(tinsentry, operand_types),
              sizeof types);
  return types[n];
}

bool x86t_flag(const tinsentry& entry, tinsflag flag) {
  const tinsflags flags = entry.flags;
  return flags.contains(flag);
}

// A type may allow several sizes, and the order of the tests picks one: a mask with both the
// 32-bit and the 64-bit size gives 32, which 32-bit code can encode. Zero means that no known size
// bit is set.
int x86t_bits_of(std::uint32_t size_bits) {
  if (size_bits & OT_BITS32) return 32;
  if (size_bits & OT_BITS16) return 16;
  if (size_bits & OT_BITS8) return 8;
  if (size_bits & OT_BITS128) return 128;
  if (size_bits & OT_BITS256) return 256;
  if (size_bits & OT_BITS80) return 80;
  if (size_bits & OT_BITS64) return 64;
  return 0;
}

// The size of the operands that the template leaves unsized.
int x86t_template_size(const tinsentry& entry) {
  if (x86t_flag(entry, IF_SB)) return 8;
  if (x86t_flag(entry, IF_SW)) return 16;
  if (x86t_flag(entry, IF_SD)) return 32;
  // These two flags make unsized operands follow a sized one. The first operand with size bits
  // decides: if operand 0 has none and operand 1 has the 128-bit size, the result is 128.
  if (x86t_flag(entry, IF_SM) || x86t_flag(entry, IF_SM2))
    for (int n = 0; n < entry.operand_count; ++n)
      if (x86t_operand_type(entry, n) & OT_SIZE_MASK) return x86t_bits_of(x86t_operand_type(entry, n) & OT_SIZE_MASK);
  return 0;
}

// General-register bits together with xmm or ymm bits mark a memory operand whose index is a
// vector register. The instance builder asks this before it tests for a plain register.
bool x86t_is_vector_memory(std::uint32_t type) {
  return (type & OT_REG_GPR) != 0 && (type & (OT_REG_XMM | OT_REG_YMM)) != 0;
}

// Neighbouring positions get different registers, so swapped operands show in the text. Eax is
// left out of the pool. A width other than 8, 16 or 32 gives NR_NO, which makes the builder drop
// the instance.
TRegister x86t_general_register(int bits, int position) {
  static const int pool[4] = {1, 2, 3, 4};  // ecx, edx, ebx, esi
  const int n = pool[position % 4];
  switch (bits) {
    // Number 4 would be the low byte of esi, which 32-bit code cannot name, so ah stands in for
    // it. Position 3 with 8 bits ends here.
    case 8: return n == 4 ? NR_AH : x86_reg8(n);
    case 16: return x86_reg16(n);
    case 32: return x86_reg32(n);
    default: return NR_NO;
  }
}

// A register of the operand type's class; NR_NO when there is none in
// 32-bit code.
TRegister x86t_register_of(std::uint32_t type, int bits, int position) {
  if (type & OT_REG_GPR) {
    // Subclasses 0 and 1 tie the operand to the accumulator or the count register in the width
    // asked for. A 64-bit width has no register here and yields NR_NO, while dx below is returned
    // whatever the width.
    if (type & OT_SUBCLASS0) return bits == 8 ? NR_AL : bits == 16 ? NR_AX : bits == 64 ? NR_NO : NR_EAX;
    if (type & OT_SUBCLASS1) return bits == 8 ? NR_CL : bits == 16 ? NR_CX : bits == 64 ? NR_NO : NR_ECX;
    if (type & OT_SUBCLASS2) return NR_DX;
    return x86t_general_register(bits, position);
  }
  if (type & OT_REG_SREG) {
    if (type & OT_SUBCLASS0) return NR_CS;
    if (type & OT_SUBCLASS2) return NR_FS;
    return NR_DS;
  }
  if (type & OT_REG_CDT) {
    if (type & OT_SUBCLASS1) return x86_register(R_SPECIALREGISTER, R_SUBNONE, 9);   // dr1
    if (type & OT_SUBCLASS2) return x86_register(R_SPECIALREGISTER, R_SUBNONE, 27);  // tr3
    if (type & OT_SUBCLASS3) return x86_register(R_SPECIALREGISTER, R_SUBNONE, 20);  // cr4
    return x86_register(R_SPECIALREGISTER, R_SUBNONE, 16);                           // cr0
  }
  // Numbering starts at position + 1, so operand 0 gets st(1) and stays distinct from the fixed
  // top of stack that subclass 0 asks for.
  if (type & OT_REG_FPU) return (type & OT_SUBCLASS0) ? NR_ST : x86_st(position + 1);
  if (type & OT_REG_MMX) return x86_mm(position + 1);
  // Ymm is tested before xmm, so a type that carries both bits gets the wider register.
  if (type & OT_REG_YMM) return x86_ymm(position + 1);
  if (type & OT_REG_XMM) return x86_xmm(position + 1);
  return NR_NO;
}

// The width the code string gives immediate operand n: 8 for the byte
// steps, 16 for the word step, 0 where it says nothing.
int x86t_code_immediate_bits(const tinsentry& entry, int n) {
  // Walks the code string step by step, because a byte's meaning depends on where it stands. A
  // zero step ends the walk.
  for (std::size_t i = 0; i < sizeof entry.code;) {
    const std::uint8_t c = entry.code[i++];
    if (c == 0) break;
    // Steps 1 to 3 are followed by that many literal bytes, which must be skipped. In 02 0F 18 the
    // 18 is a literal; read as a step, it would wrongly report a word immediate for operand 0.
    if (c <= 0x03) {
      i += c;
    } else if ((c >= 0x08 && c <= 0x0B) || c == 0x13) {
      ++i;
    } else if ((c >= 0x0C && c <= 0x0E && c - 0x0C == n) || (c >= 0x10 && c <= 0x12 && c - 0x10 == n) ||
               (c >= 0x14 && c <= 0x17 && c - 0x14 == n)) {
      return 8;
    } else if (c >= 0x18 && c <= 0x1A && c - 0x18 == n) {
      return 16;
    }
  }
  return 0;
}

// Gives the largest signed value of the width. Zero and every width other than 8 or 16 take the
// 32-bit bound, which still fits the int32 operand value.
std::int32_t x86t_immediate_bound(int bits) {
  switch (bits) {
    case 8: return 127;
    case 16: return 32767;
    default: return 2147483647;
  }
}

topsize x86t_integer_size(int bits) {
  switch (bits) {
    case 8: return S_B;
    case 16: return S_W;
    case 32: return S_L;
    default: return S_NO;
  }
}

// The references of the generic string instructions: through esi, or es:edi.
treference x86t_string_reference(bool through_edi) {
  treference ref = x86_reference(through_edi ? NR_EDI : NR_ESI);
  // Only the edi form carries an explicit segment; the esi form leaves the field as the cleared
  // reference has it.
  if (through_edi) ref.segment = NR_ES;
  return ref;
}

// The kind tells which of reg, ref and value counts. With jump_target set, kind is top_ref but ref
// is unused, since the symbol is fetched only when the instruction is filled.
struct x86toperand {
  toptype kind;
  TRegister reg;
  treference ref;
  std::int32_t value;
  bool jump_target;
};

}  // namespace

// A null result lets the template through to the instance builder, which can still drop a variant
// when one of its operands has no usable register.
const char* x86_template_without_instance(int template_index) {
  const tinsentry& entry = x86_instruction_templates[template_index];
  if (entry.opcode == A_NONE) return "the empty record";
  if (x86t_flag(entry, IF_X86_64)) return "a form of 64-bit mode";
  for (int n = 0; n < entry.operand_count; ++n)
    if (x86t_operand_type(entry, n) & OT_TO) return "the to-register form has no AT&T spelling";
  return nullptr;
}

std::vector<x86templateinstance> x86_template_instances(const std::function<TAsmSymbol*(int)>& label_after) {
  std::vector<x86templateinstance> instances;
  for (int k = 0; k < x86_template_count; ++k) {
    if (x86_template_without_instance(k) != nullptr) continue;
    const tinsentry& entry = x86_instruction_templates[k];
    bool has_rm = false;
    for (int n = 0; n < entry.operand_count; ++n) {
      const std::uint32_t type = x86t_operand_type(entry, n);
      // Looks for an operand that may be either register or memory. Pure registers, pure memory
      // and types with all bits of 0x1C000 set do not count, so such templates are built once.
      if ((type & OT_REGMEM) && !(type & OT_REGISTER) && (type & OT_MEMORY) != OT_MEMORY &&
          (type & 0x1C000) != 0x1C000)
        has_rm = true;
    }
    for (int variant = 0; variant < (has_rm ? 2 : 1); ++variant) {
      const bool rm_as_register = variant == 1;
      const TAsmOp op = entry.opcode;
      const int template_size = x86t_template_size(entry);
      const bool jump = is_x86_jump_or_call_opcode(op) || op == A_XBEGIN;
      std::vector<x86toperand> operands;  // Intel order
      int integer_bits = 0, memory_bits = 0, second_bits = 0;
      bool has_memory = false, vector_memory = false;
      for (int n = 0; n < entry.operand_count; ++n) {
        const std::uint32_t type = x86t_operand_type(entry, n);
        const std::uint32_t sizes = type & OT_SIZE_MASK;
        // An operand without size bits takes the size of the template, which may itself be 0 for
        // unknown.
        int bits = sizes == 0 ? template_size : x86t_bits_of(sizes);
        // Register-or-memory operands of the vector classes are as wide as
        // their registers.
        if (sizes == 0 && (type & OT_REGMEM) && !(type & OT_REGISTER) && (type & OT_MEMORY) != OT_MEMORY) {
          if (type & OT_REG_YMM) bits = 256;
          else if (type & OT_REG_XMM) bits = 128;
          else if (type & OT_REG_MMX) bits = 64;
        }
        // Where the operand allows several sizes, the template's size wins over the fixed
        // preference of x86t_bits_of. With 16 and 32 both allowed and a 16-bit template, the first
        // guess of 32 becomes 16.
        if (sizes != 0 && template_size != 0 && (sizes & (template_size == 8    ? OT_BITS8
                                                          : template_size == 16 ? OT_BITS16
                                                                                : OT_BITS32)))
          bits = template_size;
        x86toperand o{top_none, NR_NO, x86_reference(NR_NO), 0, false};
        if (x86t_is_vector_memory(type)) {
          o.kind = top_ref;
          // Other vector operands get numbers 1 to 4 from their position, so index register 5
          // never equals one of them. Gather instructions need the index to differ from
          // destination and mask.
          o.ref = x86_reference(NR_EBX, (type & OT_REG_YMM) ? x86_ymm(5) : x86_xmm(5), 4, 8);
          has_memory = true;
        } else if (type & OT_REGISTER) {
          o.kind = top_reg;
          o.reg = x86t_register_of(type, bits == 0 ? 32 : bits, n);
          if ((op == A_MONITOR || op == A_MONITORX) && n == 0) o.reg = NR_EDX;
          // The port register dx does not give the size of in and out.
          if ((type & OT_REG_GPR) && !(type & OT_SUBCLASS2) && integer_bits == 0) integer_bits = bits == 0 ? 32 : bits;
        } else if (type & OT_REGMEM) {
          const bool rm_class = (type & OT_MEMORY) != OT_MEMORY;
          if (rm_as_register && rm_class && (type & 0x1C000) != 0x1C000) {
            o.kind = top_reg;
            o.reg = x86t_register_of(type | OT_REGISTER, bits == 0 ? 32 : bits, n);
            if ((type & OT_REG_GPR) && integer_bits == 0) integer_bits = bits == 0 ? 32 : bits;
          } else {
            o.kind = top_ref;
            has_memory = true;
            // The first memory operand fixes the width that the floating-point and vector suffixes
            // below are chosen from.
            if (memory_bits == 0) memory_bits = bits;
            if (type & (OT_REG_XMM | OT_REG_YMM | OT_REG_MMX)) vector_memory = true;
            // Memory sets the integer size only if its type states one itself. A size merely
            // inherited from the template is left for the suffix step, so that a later register
            // operand can still decide.
            if (integer_bits == 0 && sizes != 0 && (type & (OT_REG_XMM | OT_REG_YMM | OT_REG_MMX)) == 0)
              integer_bits = bits;
            if ((type & 0x1C000) == 0x1C000)
              o.ref = x86_reference(NR_NO, NR_NO, 0, 0x1234);
            else
              o.ref = x86_reference(NR_EBX, NR_ESI, 4, 8);
          }
        } else if (type & OT_IMMEDIATE) {
          if (jump) {
            o.kind = top_ref;
            o.jump_target = true;
          } else {
            o.kind = top_const;
            // Subclass 0 takes the constant 1 and signed types take -128, the lowest signed byte.
            // Otherwise the bound follows the code string if the operand is unsized: in a 32-bit
            // template with byte step 15 for operand 1, the value is 127 and not 2147483647.
            if ((type & OT_SUBCLASS0) != 0)
              o.value = 1;
            else if ((type & OT_SIGNED) != 0)
              o.value = -128;
            else
              o.value = x86t_immediate_bound(sizes == 0 && x86t_code_immediate_bits(entry, n) != 0
                                                 ? x86t_code_immediate_bits(entry, n)
                                                 : bits);
          }
        }
        if (n == 1) second_bits = bits;
        // One operand that cannot be built spoils the whole variant. Clearing the list makes its
        // length differ from the operand count, so the check after the loop skips it, while
        // templates with no operands at all still pass.
        if (o.kind == top_none || (o.kind == top_reg && o.reg == NR_NO)) {
          operands.clear();
          break;
        }
        operands.push_back(o);
      }
      if (static_cast<int>(operands.size()) != entry.operand_count) continue;
      // The generic string instructions address esi and es:edi.
      switch (op) {
        // Movs has its destination, es:edi, as operand 0, whereas cmps has the esi operand there,
        // so the two fill their references in opposite order.
        case A_MOVS: operands[0].ref = x86t_string_reference(true); operands[1].ref = x86t_string_reference(false); break;
        case A_CMPS: operands[0].ref = x86t_string_reference(false); operands[1].ref = x86t_string_reference(true); break;
        case A_SCAS: case A_STOS: case A_INS: operands[0].ref = x86t_string_reference(true); break;
        case A_LODS: operands[0].ref = x86t_string_reference(false); break;
        case A_OUTS: operands[1].ref = x86t_string_reference(false); break;
        default: break;
      }
      // The operand size the suffix and the operand types take.
      topsize size = S_NO;
      switch (att_opcode_suffix_classes[op]) {
        case AttSufINT:
          // The suffix of crc32 names the width of the source, not of the destination register
          // that was met first.
          if (op == A_CRC32) integer_bits = second_bits;
          if (integer_bits == 0 && (x86t_flag(entry, IF_SB) || x86t_flag(entry, IF_SW) || x86t_flag(entry, IF_SD)))
            integer_bits = template_size;
          if (op != A_AAD && op != A_AAM) size = x86t_integer_size(integer_bits);
          // A vector memory operand of another size than the register
          // (cvtsd2si reg32, mem64) takes its size from the template.
          if (has_memory && memory_bits != 0 && memory_bits != integer_bits && vector_memory) size = S_NO;
          // A constant in first place needs an operand size (push, enter).
          if (size == S_NO && op != A_AAD && op != A_AAM && !operands.empty() && operands[0].kind == top_const)
            size = S_L;
          break;
        case AttSufINTdual: {
          const int to = x86t_bits_of(x86t_operand_type(entry, 0) & OT_SIZE_MASK);
          const int from = x86t_bits_of(x86t_operand_type(entry, 1) & OT_SIZE_MASK);
          // The suffix joins source and destination widths. A byte widened to 16 bits gives S_BW,
          // a byte to 32 bits S_BL, and a word to 32 bits S_WL.
          size = to == 16 ? S_BW : from == 8 ? S_BL : S_WL;
          break;
        }
        case AttSufFPU:
          // Forms with registers only keep S_NO. In memory, 32 bits is single, 64 double, and any
          // other width is taken as extended.
          if (has_memory) size = memory_bits == 32 ? S_FS : memory_bits == 64 ? S_FL : S_FX;
          break;
        case AttSufFPUint:
          if (has_memory) size = memory_bits == 16 ? S_IS : memory_bits == 32 ? S_IL : S_IQ;
          break;
        case AttSufMM:
          if (has_memory) size = memory_bits == 256 ? S_YMM : S_XMM;
          break;
        default:
          if (template_size != 0 && !has_memory) size = x86t_integer_size(template_size);
          break;
      }
      auto* instruction = create<taicpu>(op, size);
      // These opcodes stand for a whole family and need a condition to be a real instruction; one
      // condition serves for each template.
      if (op == A_Jcc || op == A_SETcc || op == A_CMOVcc) instruction->condition = C_NE;
      const int count = static_cast<int>(operands.size());
      for (int n = 0; n < count; ++n) {
        // Reverses the Intel order: with two operands, slot 0 takes operands[1], the source, and
        // slot 1 takes operands[0], the destination.
        const x86toperand& o = operands[count - 1 - n];  // AT&T order
        switch (o.kind) {
          case top_reg: instruction->set_register_operand(n, o.reg); break;
          case top_const: instruction->set_constant_operand(n, o.value); break;
          case top_ref:
            // The list has not grown yet, so its length is the number this instance is about to
            // get. Dropped variants use up no number, which keeps labels and instances in step.
            if (o.jump_target)
              instruction->set_symbol_operand(n, label_after(static_cast<int>(instances.size())), 0);

            else
              instruction->set_reference_operand(n, o.ref);
            break;
          default: break;
        }
      }
      // Jumps choose between their short and near forms; calls have one.
      instruction->is_jump = jump && op != A_CALL && op != A_LCALL && op != A_XBEGIN;
      instances.push_back({k, instruction, rm_as_register});
    }
  }
  return instances;
}

}  // namespace qxc_test

#endif
