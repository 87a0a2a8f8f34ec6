// The x86 instruction class, its template matching and tables, the
// reference helpers, the code-padding alignment item and the installation of
// the item classes.
#include "cpu/x86/aasmcpu.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "cpu/x86/itcpugas.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "modules/qxu.h"
#include "output/ogbase.h"

namespace qxc {

// Carries x86 instructions from their creation to the choice of an encoding template, and supplies
// what other stages ask about them. init_x86_assembler_tables condenses the two included tables
// into data by opcode, which the queries build on first use if necessary. find_template puts the
// operands into Intel order, stores a type word in each operand's flags and takes the first
// template of the opcode that fits; the reset methods drop that choice between sizing passes.
// Separate parts simplify memory references, store instructions in unit files, fill code gaps with
// no-operations and collect external names for the NASM-style writer.
const tinsentry x86_instruction_templates[x86_template_count] = {
#include "cpu/x86/x86templates.inc"
};

// Indexed by opcode, so the included file has to follow the order of TAsmOp.
// x86_build_operand_access derives each operand's read and write behaviour from it.
const tinschangeset x86_opcode_properties[TAsmOp_count] = {
#include "cpu/x86/x86props.inc"
};

namespace {

// The tables built at start-up.
struct tx86assemblertables {
  // Index of the opcode's first template, or -1 when it has none. The templates of one opcode
  // stand next to each other, so a walk starts here and ends at the first entry with another
  // opcode.
  std::array<std::int32_t, TAsmOp_count> first_template;
  std::array<bool, TAsmOp_count> has_unity_form;  // a template takes the constant 1
  std::array<tinsattributes, TAsmOp_count> attributes;
  // The property table describes four operands; the fifth slot keeps the default operand_read.
  std::array<std::array<topertype, 5>, TAsmOp_count> operand_access;
};
// Null until the tables are built and again after done_x86_assembler_tables, so readers test it
// before use.
std::unique_ptr<tx86assemblertables> x86_tables;

}  // namespace

// The entries follow the order of x86regs.def, because x86_register_operand_type uses the result
// of find_x86_register_index as the index.
const std::uint32_t x86_register_operand_types[x86_register_table_size] = {
#define QXC_X86_REGISTER(name, number, dwarf, stabs, operand_type) operand_type,
#include "cpu/x86/x86regs.def"
#undef QXC_X86_REGISTER
};

// Indexed by the processor type, one row for each value in order; a new type needs its row at the
// same place.
const tcpuflagset x86_cpu_capabilities[tcputype_count] = {
    {},                                                   // cpu_none
    {},                                                   // cpu_386
    {},                                                   // cpu_486
    {},                                                   // cpu_Pentium
    {CPUX86_HAS_CMOV},                                    // cpu_Pentium2
    {CPUX86_HAS_CMOV, CPUX86_HAS_SSEUNIT},                // cpu_Pentium3
    {CPUX86_HAS_CMOV, CPUX86_HAS_SSEUNIT, CPUX86_HAS_SSE2},  // cpu_Pentium4
    {CPUX86_HAS_CMOV, CPUX86_HAS_SSEUNIT, CPUX86_HAS_SSE2},  // cpu_PentiumM
    {CPUX86_HAS_CMOV, CPUX86_HAS_SSEUNIT, CPUX86_HAS_SSE2, CPUX86_HAS_POPCNT},  // cpu_core_i
    {CPUX86_HAS_CMOV, CPUX86_HAS_SSEUNIT, CPUX86_HAS_SSE2, CPUX86_HAS_POPCNT, CPUX86_HAS_AVXUNIT},  // cpu_core_avx
    {CPUX86_HAS_CMOV, CPUX86_HAS_SSEUNIT, CPUX86_HAS_SSE2, CPUX86_HAS_BMI1, CPUX86_HAS_BMI2, CPUX86_HAS_POPCNT,
     CPUX86_HAS_AVXUNIT, CPUX86_HAS_LZCNT, CPUX86_HAS_MOVBE, CPUX86_HAS_FMA},  // cpu_core_avx2
};

// ---------------------------------------------------------------------------
// The start-up tables.

namespace {

std::uint32_t x86_size_bits_of(std::uint32_t type) { return type & OT_SIZE_MASK; }

bool x86_has_flag(const tinsentry& entry, tinsflag flag) {
  const tinsflags flags = entry.flags;
  return flags.contains(flag);
}

std::uint32_t x86_template_operand(const tinsentry& entry, int n) {
  std::uint32_t types[4];
  // Copied bytewise, so that the read does not depend on how the array is aligned within the
  // entry. n must lie between 0 and 3.
  std::memcpy(types, reinterpret_cast<const unsigned char*>(&entry) + offsetof(tinsentry, operand_types), sizeof types);
  return types[n];
}

void x86_build_operand_access(tx86assemblertables& t) {
  // One row for each operand; the columns are read, write, read-write and modify.
  static constexpr TInsChange rules[4][4] = {{Ch_Rop1, Ch_Wop1, Ch_RWop1, Ch_Mop1},
                                             {Ch_Rop2, Ch_Wop2, Ch_RWop2, Ch_Mop2},
                                             {Ch_Rop3, Ch_WOp3, Ch_RWOp3, Ch_Mop3},
                                             {Ch_Rop4, Ch_WOp4, Ch_RWOp4, Ch_Mop4}};
  for (std::size_t op = 0; op < TAsmOp_count; ++op) {
    auto& access = t.operand_access[op];
    // An operand about which the properties say nothing counts as read.
    access.fill(operand_read);
    const tinschangeset& changes = x86_opcode_properties[op];
    for (int n = 0; n < 4; ++n) {
      // Later tests overrule earlier ones: an opcode with both Ch_Rop1 and Ch_Wop1 ends as
      // operand_write for the first operand. Modify is treated like read-write, so the old value
      // is kept alive in both cases.
      if (changes.contains(rules[n][0])) access[n] = operand_read;
      if (changes.contains(rules[n][1])) access[n] = operand_write;
      if (changes.contains(rules[n][2]) || changes.contains(rules[n][3])) access[n] = operand_readwrite;
    }
  }
}

TMemRefSizeInfo x86_memory_size_kind(std::uint32_t size) {
  // Each case is a single size bit. A template that accepts several sizes, such as 32 and 64 bits
  // together, matches none of them and becomes msiMultiple.
  switch (size) {
    case 0: return msiNoSize;
    case OT_BITS8: return msiMem8;
    case OT_BITS16: return msiMem16;
    case OT_BITS32: return msiMem32;
    case OT_BITS64: return msiMem64;
    case OT_BITS128: return msiMem128;
    case OT_BITS256: return msiMem256;
    case OT_BITS80: return msiUnkown;
    default: return msiMultiple;
  }
}

TConstSizeInfo x86_immediate_size_kind(std::uint32_t size) {
  switch (size) {
    case 0: return csiNoSize;
    case OT_BITS8: return csiMem8;
    case OT_BITS16: return csiMem16;
    case OT_BITS32: return csiMem32;
    case OT_BITS64: return csiMem64;
    default: return csiMultiple;
  }
}

// Two different memory-size kinds of one opcode: the multiple kind of the
// smallest single size either names.
TMemRefSizeInfo x86_merged_memory_kind(TMemRefSizeInfo a, TMemRefSizeInfo b) {
  // Ordered from small to large, and the order decides the result: msiMem32 with msiMem64 finds
  // the 32-bit row first and gives msiMultiple32. When neither argument is a single size, the
  // result is msiMultiple.
  static constexpr std::pair<TMemRefSizeInfo, TMemRefSizeInfo> singles[] = {
      {msiMem8, msiMultiple8},     {msiMem16, msiMultiple16},   {msiMem32, msiMultiple32},
      {msiMem64, msiMultiple64},   {msiMem128, msiMultiple128}, {msiMem256, msiMultiple256}};
  for (const auto& [single, multiple] : singles)
    if (a == single || b == single) return multiple;
  return msiMultiple;
}

// The values 1 to 3 of the MMX, XMM and YMM classes index the masks in x86_build_attributes, so
// they must keep their places.
enum tx86regclass : std::uint8_t { rc_none, rc_mmx, rc_xmm, rc_ymm, rc_other };

tx86regclass x86_register_class_of(std::uint32_t type) {
  if (type & OT_REG_YMM) return rc_ymm;
  if (type & OT_REG_XMM) return rc_xmm;
  if (type & OT_REG_MMX) return rc_mmx;
  return rc_other;
}

// Works in two stages for each opcode. The walk over its templates collects the sizes of memory
// and immediate operands, and in `masks` the memory sizes that occur together with each vector
// register class. The masks then replace a vague multiple kind by one in which the register
// settles the memory size.
void x86_build_attributes(tx86assemblertables& t) {
  static constexpr std::uint32_t vector_memory[4] = {0x4209004, 0x4209008, 0x8209004, 0x8209008};
  // Parallel to vector_memory: the position of the pattern found is also the position of its kind.
  static constexpr TMemRefSizeInfo vector_kinds[4] = {msiXMem32, msiXMem64, msiYMem32, msiYMem64};
  for (std::size_t op = 0; op < TAsmOp_count; ++op) {
    tinsattributes& a = t.attributes[op];
    // What an opcode without templates keeps, since the walk is skipped for it.
    a = {msiUnkown, false, csiUnkown};
    const std::int32_t first = t.first_template[op];
    if (first < 0) continue;
    std::uint32_t masks[4] = {0, 0, 0, 0};  // by class: unused, MMX, XMM, YMM
    bool have_memory_kind = false, have_vector_kind = false, have_immediate_kind = false;
    TMemRefSizeInfo vector_kind = msiUnkown;
    for (int k = first; k < x86_template_count && x86_instruction_templates[k].opcode == op; ++k) {
      const tinsentry& entry = x86_instruction_templates[k];
      tx86regclass reg_class = rc_none;
      bool mixed = false, has_immediate = false;
      int memory_count = 0, vector_count = 0;
      std::uint32_t memory_size = 0, immediate_size = 0, vector_type = 0;
      tx86regclass memory_rm_class = rc_none;
      for (int n = 0; n < entry.operand_count; ++n) {
        const std::uint32_t type = x86_template_operand(entry, n);
        int vector = -1;
        for (int v = 0; v < 4; ++v)
          if ((type & vector_memory[v]) == vector_memory[v]) vector = v;
        if (vector >= 0) {
          ++vector_count;
          vector_type = static_cast<std::uint32_t>(vector);
        } else if (type & OT_REGISTER) {
          const tx86regclass c = x86_register_class_of(type);
          if (c == rc_xmm || c == rc_ymm) a.has_sse_avx_forms = true;
          if (reg_class == rc_none)
            reg_class = c;
          else if (reg_class != c)
            mixed = true;
        } else if (type & OT_REGMEM) {
          ++memory_count;
          memory_size |= x86_size_bits_of(type);
          // A register-or-memory operand names its register class. That class supplies the memory
          // size further down when the template states none.
          if ((type & OT_MEMORY) != OT_MEMORY) memory_rm_class = x86_register_class_of(type);
        } else if (type & OT_IMMEDIATE) {
          has_immediate = true;
          immediate_size |= x86_size_bits_of(type);
        }
      }
      if (has_immediate) {
        const TConstSizeInfo kind = x86_immediate_size_kind(immediate_size);
        // The first immediate sets the kind and a different one later turns it into csiMultiple,
        // which then stays, because any single kind differs from it as well.
        a.immediate_size = have_immediate_kind && kind != a.immediate_size ? csiMultiple : kind;
        have_immediate_kind = true;
      }
      // Templates that mix register classes, or use none of the three vector classes, cannot be
      // credited to one mask.
      const int class_index = mixed || reg_class == rc_none || reg_class == rc_other ? -1 : reg_class;
      auto add_to_masks = [&](std::uint32_t size) {
        // Such a template sets every size bit in all three masks. The exact comparisons after the
        // walk then fail, so no link between register and memory size is claimed that this
        // template would break.
        if (class_index < 0)
          for (int c = 1; c <= 3; ++c) masks[c] |= OT_SIZE_MASK;
        else
          masks[class_index] |= size;
      };
      if (vector_count == 0) {
        // The string moves and compares have two memory operands of the same width. They count as
        // one here, as two would raise the internal error in the next line.
        if (memory_count == 2 && (op == A_MOVS || op == A_CMPS)) memory_count = 1;
        if (memory_count > 1) report_internal_error(2026123110);
        if (memory_count == 1) {
          // Without a stated size the memory form is as wide as the register it can stand for: an
          // xmm-or-memory operand gives 128 bits.
          if (memory_size == 0) {
            if (memory_rm_class == rc_mmx) memory_size = OT_BITS64;
            if (memory_rm_class == rc_xmm) memory_size = OT_BITS128;
            if (memory_rm_class == rc_ymm) memory_size = OT_BITS256;
          }
          TMemRefSizeInfo kind = x86_memory_size_kind(memory_size & ~(OT_FAR | OT_NEAR | OT_SHORT));
          // Far, near and short describe the reach of a jump target and not a width of data, so no
          // memory size is derived from them.
          if (memory_size & (OT_FAR | OT_NEAR | OT_SHORT)) kind = msiUnkown;
          a.memory_size = have_memory_kind && kind != a.memory_size ? x86_merged_memory_kind(a.memory_size, kind) : kind;
          have_memory_kind = true;
          add_to_masks(memory_size);
        }
      } else {
        if (vector_count > 1) report_internal_error(2026123111);
        const TMemRefSizeInfo kind = vector_kinds[vector_type];
        // Templates with different vector-indexed kinds, such as msiXMem32 and msiYMem32, are
        // summed up as msiVMemMultiple.
        vector_kind = have_vector_kind && kind != vector_kind ? msiVMemMultiple : kind;
        have_vector_kind = true;
        a.memory_size = vector_kind;
        // Recorded under the register class of the other operands, with the full width of the
        // index register: 128 bits for an xmm index and 256 for a ymm index.
        if (reg_class == rc_xmm || reg_class == rc_ymm)
          masks[reg_class] |= kind == msiXMem32 || kind == msiXMem64 ? OT_BITS128 : OT_BITS256;
      }
    }
    const bool multiple = (a.memory_size >= msiMultiple && a.memory_size <= msiMultiple256) ||
                          a.memory_size == msiVMemMultiple;
    // Only opcodes that take several memory sizes need refining. If the xmm form reads 64 bits and
    // the ymm form 128, the kind becomes msiMemRegx64y128; if the widths are 128 and 256, memory
    // is as wide as the register and the kind is msiMemRegSize. Combinations not listed keep their
    // multiple kind.
    if (multiple && a.has_sse_avx_forms) {
      const std::uint32_t xmm = masks[rc_xmm], ymm = masks[rc_ymm], mmx = masks[rc_mmx];
      if (xmm == OT_BITS16 && ymm == OT_BITS32) a.memory_size = msiMemRegx16y32;
      else if (xmm == OT_BITS32 && ymm == OT_BITS64) a.memory_size = msiMemRegx32y64;
      else if (xmm == OT_BITS64 && ymm == OT_BITS128) a.memory_size = msiMemRegx64y128;
      else if (xmm == OT_BITS64 && ymm == OT_BITS256) a.memory_size = msiMemRegx64y256;
      else if (xmm == OT_BITS128) {
        if (a.memory_size == msiVMemMultiple) {
          if (ymm == OT_BITS256) a.memory_size = msiVMemRegSize;
        } else if (mmx == 0 && ymm == OT_BITS128) {
          a.memory_size = msiMemRegx64y128;
        } else if (mmx == 0 && ymm == OT_BITS256) {
          a.memory_size = msiMemRegSize;
        } else if (mmx == OT_BITS64 && ymm == 0) {
          a.memory_size = msiMemRegSize;
        }
      }
    }
    // The sizes are meant for SSE and AVX opcodes. For the others whatever the walk collected is
    // discarded, and readers see the unknown kinds.
    if (!a.has_sse_avx_forms) {
      a.memory_size = msiUnkown;
      a.immediate_size = csiUnkown;
    }
  }
}

}  // namespace

void init_x86_assembler_tables() {
  // A second call does nothing, so the explicit start-up call and the on-demand calls can both
  // occur.
  if (x86_tables != nullptr) return;
  auto t = std::make_unique<tx86assemblertables>();
  x86_build_operand_access(*t);
  t->first_template.fill(-1);
  t->has_unity_form.fill(false);
  // Runs backwards so that the lowest index is written last: for an opcode with templates 10 to 12
  // the entry becomes 12, then 11, then 10.
  for (int k = x86_template_count - 1; k >= 0; --k) {
    const tinsentry& entry = x86_instruction_templates[k];
    t->first_template[entry.opcode] = k;
    for (int n = 0; n < entry.operand_count; ++n)
      if ((x86_template_operand(entry, n) & OT_UNITY) == OT_UNITY) t->has_unity_form[entry.opcode] = true;
  }
  // Needs first_template complete, because its walks start there.
  x86_build_attributes(*t);
  // Published last. The build functions work on the local object and must not call the query
  // functions, which would find no tables yet and start the initialisation again.
  x86_tables = std::move(t);
}

void done_x86_assembler_tables() { x86_tables.reset(); }

// Returns -1 for an opcode without templates; callers have to test for it before they index the
// template table.
std::int32_t x86_first_template(TAsmOp op) {
  if (x86_tables == nullptr) init_x86_assembler_tables();
  return x86_tables->first_template[op];
}

tinsattributes get_x86_opcode_attribute_bytes(TAsmOp op) {
  if (x86_tables == nullptr) init_x86_assembler_tables();
  return x86_tables->attributes[op];
}

// ---------------------------------------------------------------------------
// Construction.

taicpu::taicpu(TAsmOp opcode, topsize size) : tai_cpu_abstract_sym(opcode), opsize(size) {}

taicpu* taicpu::create_bare(TAsmOp op) { return create<taicpu>(op, S_NO); }

taicpu* taicpu::create_without_operands(TAsmOp op, topsize size) { return create<taicpu>(op, size); }

// The longer creation methods call a shorter one and add the next operand, so the order in a
// method's name is the order of the operand indexes, counted from 0.
taicpu* taicpu::create_with_register(TAsmOp op, topsize size, TRegister r) {
  taicpu* p = create<taicpu>(op, size);
  p->set_register_operand(0, r);
  return p;
}

taicpu* taicpu::create_with_constant(TAsmOp op, topsize size, std::int32_t c) {
  taicpu* p = create<taicpu>(op, size);
  p->set_constant_operand(0, c);
  return p;
}

// The operand goes through taicpu's own set_reference_operand, so a segment in the reference can
// also set the instruction's segment prefix.
taicpu* taicpu::create_with_reference(TAsmOp op, topsize size, const treference& ref) {
  taicpu* p = create<taicpu>(op, size);
  p->set_reference_operand(0, ref);
  return p;
}

taicpu* taicpu::create_with_two_registers(TAsmOp op, topsize size, TRegister r1, TRegister r2) {
  taicpu* p = create_with_register(op, size, r1);
  p->set_register_operand(1, r2);
  return p;
}

taicpu* taicpu::create_with_register_then_constant(TAsmOp op, topsize size, TRegister r, std::int32_t c) {
  taicpu* p = create_with_register(op, size, r);
  p->set_constant_operand(1, c);
  return p;
}

taicpu* taicpu::create_with_register_then_reference(TAsmOp op, topsize size, TRegister r, const treference& ref) {
  taicpu* p = create_with_register(op, size, r);
  p->set_reference_operand(1, ref);
  return p;
}

taicpu* taicpu::create_with_constant_then_register(TAsmOp op, topsize size, std::int32_t c, TRegister r) {
  taicpu* p = create_with_constant(op, size, c);
  p->set_register_operand(1, r);
  return p;
}

taicpu* taicpu::create_with_two_constants(TAsmOp op, topsize size, std::int32_t c1, std::int32_t c2) {
  taicpu* p = create_with_constant(op, size, c1);
  p->set_constant_operand(1, c2);
  return p;
}

taicpu* taicpu::create_with_constant_then_reference(TAsmOp op, topsize size, std::int32_t c,
                                                    const treference& ref) {
  taicpu* p = create_with_constant(op, size, c);
  p->set_reference_operand(1, ref);
  return p;
}

taicpu* taicpu::create_with_reference_then_register(TAsmOp op, topsize size, const treference& ref, TRegister r) {
  taicpu* p = create_with_reference(op, size, ref);
  p->set_register_operand(1, r);
  return p;
}

taicpu* taicpu::create_with_three_registers(TAsmOp op, topsize size, TRegister r1, TRegister r2, TRegister r3) {
  taicpu* p = create_with_two_registers(op, size, r1, r2);
  p->set_register_operand(2, r3);
  return p;
}

taicpu* taicpu::create_with_constant_then_two_registers(TAsmOp op, topsize size, std::int32_t c, TRegister r1,
                                                        TRegister r2) {
  taicpu* p = create_with_constant_then_register(op, size, c, r1);
  p->set_register_operand(2, r2);
  return p;
}

taicpu* taicpu::create_with_reference_then_two_registers(TAsmOp op, topsize size, const treference& ref,
                                                         TRegister r1, TRegister r2) {
  taicpu* p = create_with_reference_then_register(op, size, ref, r1);
  p->set_register_operand(2, r2);
  return p;
}

taicpu* taicpu::create_with_constant_reference_register(TAsmOp op, topsize size, std::int32_t c,
                                                        const treference& ref, TRegister r) {
  taicpu* p = create_with_constant_then_reference(op, size, c, ref);
  p->set_register_operand(2, r);
  return p;
}

taicpu* taicpu::create_with_constant_register_reference(TAsmOp op, topsize size, std::int32_t c, TRegister r,
                                                        const treference& ref) {
  taicpu* p = create_with_constant_then_register(op, size, c, r);
  p->set_reference_operand(2, ref);
  return p;
}

taicpu* taicpu::create_with_two_registers_then_reference(TAsmOp op, topsize size, TRegister r1, TRegister r2,
                                                         const treference& ref) {
  taicpu* p = create_with_two_registers(op, size, r1, r2);
  p->set_reference_operand(2, ref);
  return p;
}

// Operand 0 is the constant and operands 1 to 3 are the registers, built up through three shorter
// creation methods.
taicpu* taicpu::create_with_constant_then_three_registers(TAsmOp op, topsize size, std::int32_t c, TRegister r1,
                                                          TRegister r2, TRegister r3) {
  taicpu* p = create_with_constant_then_two_registers(op, size, c, r1, r2);
  p->set_register_operand(3, r3);
  return p;
}

// The condition is kept beside the opcode, and the symbol becomes operand 0 with offset 0.
taicpu* taicpu::create_conditional_with_symbol(TAsmOp op, TAsmCond cond, topsize size, TAsmSymbol* symbol) {
  taicpu* p = create<taicpu>(op, size);
  p->condition = cond;
  p->set_symbol_operand(0, symbol, 0);
  return p;
}

taicpu* taicpu::create_with_symbol_operand(TAsmOp op, topsize size, TAsmSymbol* symbol) {
  return create_with_symbol_and_offset(op, size, symbol, 0);
}

taicpu* taicpu::create_with_symbol_and_offset(TAsmOp op, topsize size, TAsmSymbol* symbol, std::int32_t offset) {
  taicpu* p = create<taicpu>(op, size);
  p->set_symbol_operand(0, symbol, offset);
  return p;
}

taicpu* taicpu::create_with_symbol_offset_then_register(TAsmOp op, topsize size, TAsmSymbol* symbol,
                                                        std::int32_t offset, TRegister r) {
  taicpu* p = create_with_symbol_and_offset(op, size, symbol, offset);
  p->set_register_operand(1, r);
  return p;
}

taicpu* taicpu::create_with_symbol_offset_then_reference(TAsmOp op, topsize size, TAsmSymbol* symbol,
                                                         std::int32_t offset, const treference& ref) {
  taicpu* p = create_with_symbol_and_offset(op, size, symbol, offset);
  p->set_reference_operand(1, ref);
  return p;
}

// The segment register of a stored reference becomes the segment prefix:
// for a generic string instruction only that of the operand read through
// esi (other than ds), for xlat any but ds, for other instructions one that
// differs from the reference's default segment.  An earlier prefix is
// overwritten, never cleared.
void taicpu::set_segment_prefix_from_reference(int n, const treference& ref) {
  if (ref.segment == NR_NO) return;
  if (is_x86_string_instruction(opcode)) {
    // Only the source operand of a string instruction can be moved to another segment; the
    // destination through edi is fixed to es. The value 255 means that the instruction has no
    // source operand in memory.
    int position = x86_string_instruction_source_operand(opcode);
    if (position == 255) return;
    // The position is counted in Intel order and has to be mirrored while the operands stand in
    // AT&T order: position 1 of 2 operands becomes 2 - 1 - 1 = 0.
    if (operand_order == op_att) position = x86_string_instruction_operand_count(opcode) - position - 1;
    if (n == position && ref.segment != NR_DS) segment_prefix = ref.segment;
  } else if (opcode == A_XLAT) {
    if (ref.segment != NR_DS) segment_prefix = ref.segment;
  } else if (ref.segment != x86_reference_default_segment(ref)) {
    // A segment equal to the default needs no prefix byte: ss with base ebp leaves the prefix
    // alone, ds with base ebp sets it.
    segment_prefix = ref.segment;
  }
}

void taicpu::set_reference_operand(int n, const treference& ref) {
  tai_cpu_abstract_sym::set_reference_operand(n, ref);
  set_segment_prefix_from_reference(n, ref);
}

void taicpu::set_operand_from(int n, const toper& operand) {
  tai_cpu_abstract_sym::set_operand_from(n, operand);
  // The operand is looked at after the base class has stored it, so a copied reference gets the
  // same treatment as one set directly.
  if (operands[n]->operand_type == top_ref) set_segment_prefix_from_reference(n, *operands[n]->ref);
}

void taicpu::reverse_operands() {
  switch (operand_count) {
    case 0:
    case 1: break;
    case 2: std::swap(operands[0], operands[1]); break;
    // The middle one of three operands keeps its place, so one exchange is enough.
    case 3: std::swap(operands[0], operands[2]); break;
    case 4:
      std::swap(operands[0], operands[3]);
      std::swap(operands[1], operands[2]);
      break;
    default: report_internal_error(201108141);
  }
}

void taicpu::arrange_operands_for_syntax(TOperandOrder order) {
  // operand_order records the present order, which makes repeated calls harmless; reversing twice
  // would restore the old order and leave the record wrong.
  if (order == operand_order) return;
  reverse_operands();
  operand_order = order;
}

// ---------------------------------------------------------------------------
// Questions of the register allocator.

bool taicpu::is_move_to_same_register(TRegisterType type) const {
  // Exactly two equal registers are required. The three-operand forms of vmovss and vmovsd merge
  // two sources and are kept out by the count.
  if (operand_count != 2 || operands[0]->operand_type != top_reg || operands[1]->operand_type != top_reg ||
      operands[0]->reg != operands[1]->reg)
    return false;
  switch (type) {
    // Exchanging a register with itself changes nothing either, so xchg counts like mov.
    case R_INTREGISTER: return opcode == A_MOV || opcode == A_XCHG;
    case R_MMREGISTER:
      switch (opcode) {
        case A_MOVSS: case A_MOVSD: case A_MOVQ: case A_MOVD: case A_MOVAPS: case A_MOVAPD: case A_MOVUPS:
        case A_MOVUPD: case A_MOVDQA: case A_MOVDQU: case A_VMOVSS: case A_VMOVSD: case A_VMOVQ: case A_VMOVD:
        case A_VMOVAPS: case A_VMOVAPD: case A_VMOVUPS: case A_VMOVUPD: case A_VMOVDQA: case A_VMOVDQU:
          return true;
        default: return false;
      }
    default: return false;
  }
}

topertype taicpu::get_operand_access_type(int n) const {
  switch (opcode) {
    case A_MOVSD:
    case A_VMOVSD:
    case A_VMOVSS:
      // With two operands these are plain moves that overwrite the second operand. Other operand
      // counts fall through to the property table, which has one entry for the opcode and cannot
      // tell the forms apart.
      if (operand_count == 2) {
        if (n == 0) return operand_read;
        if (n == 1) return operand_write;
        report_internal_error(200506055);
      }
      break;
    // The operand count decides the roles, in AT&T order. The single operand is a factor and the
    // result goes to fixed registers; with two, the second is both factor and result; with three,
    // the third is written without being read.
    case A_IMUL:
      switch (operand_count) {
        case 1:
          if (n != 0) report_internal_error(2014011802);
          return operand_read;
        case 2:
          if (n == 0) return operand_read;
          // For imul %ecx,%eax the register eax is read and written, so its value must be live
          // before the instruction.
          if (n == 1) return operand_readwrite;
          report_internal_error(2014011803);
        case 3:
          if (n == 0 || n == 1) return operand_read;
          if (n == 2) return operand_write;
          report_internal_error(2014011804);
        default: report_internal_error(2014011805);
      }
    default: break;
  }
  if (x86_tables == nullptr) init_x86_assembler_tables();
  // Covers the five slots of the access table, of which the last keeps the default.
  if (n < 0 || n > 4) report_internal_error(2026123112);
  return x86_tables->operand_access[opcode][n];
}

// ---------------------------------------------------------------------------
// Operand types and template matching.

namespace {

// Size bits by operand position (Intel order) and operand size; a fourth
// operand takes its size from nowhere.
constexpr std::uint32_t x86_size_by_position[topsize_count][3] = {
    {0, 0, 0},                                     // S_NO
    {OT_BITS8, OT_BITS8, OT_BITS8},                // S_B
    {OT_BITS16, OT_BITS16, OT_BITS16},             // S_W
    {OT_BITS32, OT_BITS32, OT_BITS32},             // S_L
    {OT_BITS64, OT_BITS64, OT_BITS64},             // S_Q
    {OT_BITS16, OT_BITS8, 0},                      // S_BW
    {OT_BITS32, OT_BITS8, 0},                      // S_BL
    {OT_BITS32, OT_BITS16, 0},                     // S_WL
    {OT_BITS16, OT_BITS16, OT_BITS16},             // S_IS
    {OT_BITS32, OT_BITS32, OT_BITS32},             // S_IL
    {OT_BITS64, OT_BITS64, OT_BITS64},             // S_IQ
    {OT_BITS32, OT_BITS32, OT_BITS32},             // S_FS
    {OT_BITS64, OT_BITS64, OT_BITS64},             // S_FL
    {OT_BITS80, OT_BITS80, OT_BITS80},             // S_FX
    {OT_BITS64, OT_BITS64, OT_BITS64},             // S_FV
    {0, 0, 0},                                     // S_FXX
    {OT_BITS64, OT_BITS64, OT_BITS64},             // S_MD
    {OT_NEAR, OT_NEAR, OT_NEAR},                   // S_NEAR
    {OT_FAR, OT_FAR, OT_FAR},                      // S_FAR
    {OT_SHORT, OT_SHORT, OT_SHORT},                // S_SHORT
    {0, 0, 0},                                     // S_T
    {OT_BITS128, OT_BITS128, OT_BITS128},          // S_XMM
    {OT_BITS256, OT_BITS256, OT_BITS256},          // S_YMM
    {0x40000000, 0x40000000, 0x40000000},          // S_ZMM
};

// The position counts in Intel order, destination first. S_BL gives 32 bits at position 0 and 8
// bits at position 1, as for movzx eax,bl; a fourth operand gets 0, no size.
std::uint32_t x86_position_size(int position, topsize size) {
  return position < 3 ? x86_size_by_position[size][position] : 0;
}

std::uint32_t x86_register_operand_type(TRegister r) { return x86_register_operand_types[find_x86_register_index(r)]; }

bool x86_is_vector_index(TRegister r) {
  const std::uint32_t type = x86_register_operand_type(r);
  return r != NR_NO && (type & (OT_REG_XMM | OT_REG_YMM)) != 0 && (type & OT_REGISTER) != 0;
}

// Kinds that do not name one size give 0, which leaves the immediate without size bits, and
// x86_operand_fits then accepts it for any size.
std::uint32_t x86_constant_size_bits(TConstSizeInfo kind) {
  switch (kind) {
    case csiMem8: return OT_BITS8;
    case csiMem16: return OT_BITS16;
    case csiMem32: return OT_BITS32;
    case csiMem64: return OT_BITS64;
    default: return 0;
  }
}

// Rule 2 of the matching: every non-size bit of the template in the
// operand, the operand's sizes among the template's, equal far bits.
bool x86_operand_fits(std::uint32_t template_type, std::uint32_t type) {
  // Additional bits in the operand do no harm, so a particular register passes where the template
  // asks for any general register.
  if ((template_type & ~type & ~OT_SIZE_MASK) != 0) return false;
  // Sizes are compared when both sides have one: an operand without a size fits a 32-bit template,
  // and a template without a size takes any operand.
  if ((template_type & OT_SIZE_MASK) != 0 && (type & OT_SIZE_MASK & ~template_type) != 0) return false;
  return (template_type & OT_FAR) == (type & OT_FAR);
}

}  // namespace

std::uint32_t taicpu::jump_target_operand_type(TObjData* data, const treference& ref) {
  // Without object data there are no addresses to measure, so the long form is assumed, which
  // reaches every target.
  if (data == nullptr || !is_jump) return OT_NEAR_TARGET;
  TObjSymbol* symbol = data->symbol_for_asm_symbol(ref.symbol);
  // The first sizing pass takes a target not placed yet for near enough;
  // the following passes make the jump grow where it is not.
  if (data->current_pass == 0 && symbol != nullptr && symbol->section == nullptr) return OT_SHORT_TARGET;
  // The distance to another section is not known before the sections are placed, so such a jump
  // takes the near form.
  bool near = symbol != nullptr && symbol->section != data->current_section;
  // A jump that grew in an earlier pass of the same sizing stays grown, so
  // that the passes settle.
  if (data->current_pass == 1 && grown_jump) near = true;
  if (!near) {
    // The address of a target further on still comes from the previous pass. If this jump stood at
    // 100 then and stands at 110 now, a target at 200 is taken as 210. Without a symbol the offset
    // alone is the target.
    std::int64_t target = ref.offset + (symbol != nullptr ? static_cast<std::int64_t>(symbol->address()) : 0);
    // A target further on moves with the instructions before it that
    // changed size since the previous pass.
    if (target > instruction_offset && last_instruction_offset != -1)
      target += instruction_offset - last_instruction_offset;
    // A short jump is two bytes long and its distance counts from its end. From offset 100, a
    // target at 229 gives 127 and stays short; one at 230 gives 128 and needs the near form.
    const std::int64_t distance = target - (instruction_offset + 2);
    near = distance < -128 || distance > 127;
  }
  // Remembered during pass 1 only; reset_size_dependent_encoding clears it before a new sizing.
  if (near && data->current_pass == 1) grown_jump = true;
  return near ? OT_NEAR_TARGET : OT_SHORT_TARGET;
}

void taicpu::compute_operand_types(TObjData* data) {
  // This call also makes sure that the tables exist, which the test for the constant 1 below reads
  // without checking.
  const tinsattributes attributes = get_x86_opcode_attribute_bytes(opcode);
  for (int i = 0; i < operand_count; ++i) {
    toper& operand = *operands[i];
    // The operand's flags serve as its type word. Size bits already in it are an input for the
    // memory cases below, so a size set earlier, by an explicit operand size for instance,
    // survives.
    std::uint32_t& ot = *reinterpret_cast<std::uint32_t*>(&operand.operand_flags);
    switch (operand.operand_type) {
      case top_reg: ot = x86_register_operand_type(operand.reg); break;
      case top_ref: {
        treference& ref = *operand.ref;
        // These two forms access memory. The other address kinds stand for the address itself, and
        // the operand is treated as a jump target.
        if (ref.address_kind == addr_no || (ref.address_kind == addr_pic && ref.base != NR_NO)) {
          const std::uint32_t base_type = ref.base != NR_NO ? x86_register_operand_type(ref.base) : 0;
          // A vector register as index makes this a gather-style reference. The type combines the
          // general-register memory form with the index register's type, so that templates for xmm
          // and ymm indexes can be told apart.
          if ((base_type & OT_GPR_REGMEM) == OT_GPR_REGMEM && x86_is_vector_index(ref.index)) {
            ot = (base_type & OT_GPR_REGMEM) | x86_register_operand_type(ref.index);
          } else if (ref.base == NR_NO && x86_is_vector_index(ref.index)) {
            ot = x86_register_operand_type(ref.index) | OT_GPR_REGMEM;
          } else if ((ot & OT_SIZE_MASK) != 0) {
            ot = (ot & OT_SIZE_MASK) | OT_ANY_MEMORY;
          } else {
            // With no size of its own the operand takes it from opsize by its position, which is
            // why the operands must be in Intel order by now.
            ot = x86_position_size(i, opsize) | OT_ANY_MEMORY;
          }
          if (ref.base == NR_NO && ref.index == NR_NO) ot |= 0x1C000;
          if (ref.index != NR_NO) {
            // The reference itself is normalised for the encoder: an index with factor 0 counts as
            // factor 1, and without an index the factor is 0.
            if (ref.scale_factor == 0) ref.scale_factor = 1;
          } else {
            ref.scale_factor = 0;
          }
        } else {
          ot = jump_target_operand_type(data, ref);
        }
        break;
      }
      case top_const:
        // For SSE and AVX opcodes the immediate's width comes from the templates, since opsize
        // describes the vector operands and not the constant.
        if (attributes.has_sse_avx_forms && attributes.immediate_size >= csiNoSize) {
          ot = OT_IMMEDIATE | x86_constant_size_bits(attributes.immediate_size);
        } else {
          if (i == 0 && opsize == S_NO && opcode != A_AAD && opcode != A_AAM)
            emit_message(asmr_e_invalid_combination_opcode_operands);
          // Values from -128 to 127 are offered as a signed byte, which permits the short
          // encodings: 127 takes this way, 128 gets the full size of its position. Word-sized
          // instructions are excluded and keep their size.
          if (opsize != S_W && operand.val >= -128 && operand.val <= 127)
            ot = OT_SIGNED_BYTE;
          else
            ot = x86_position_size(i, opsize) | OT_IMMEDIATE;
          // The constant 1 as second operand, where a template takes it
          // (the short shifts and rotations).
          if (i == 1 && operand.val == 1 && x86_tables->has_unity_form[opcode]) ot |= OT_SUBCLASS0;
        }
        break;
      case top_local:
        // A local variable not yet turned into a reference is treated as memory; as above, an
        // earlier size takes precedence over opsize.
        if ((ot & OT_SIZE_MASK) != 0)
          ot = (ot & OT_SIZE_MASK) | OT_MEMORY;
        else
          ot = x86_position_size(i, opsize) | OT_MEMORY;
        break;
      default: report_internal_error(200402266);
    }
  }
}

bool taicpu::template_matches(const tinsentry& entry) const {
  // The entries walked by find_template share the opcode, so the operand count is what usually
  // decides here.
  if (entry.opcode != opcode || entry.operand_count != operand_count) return false;
  std::uint32_t template_types[4] = {};
  for (int i = 0; i < operand_count; ++i) template_types[i] = x86_template_operand(entry, i);
  auto type_of = [this](int i) { return static_cast<std::uint32_t>(operands[i]->operand_flags); };
  // The cheap test on all operands comes first; the size flags and the SSE and AVX attributes are
  // looked at only for templates that pass it.
  for (int i = 0; i < operand_count; ++i)
    if (!x86_operand_fits(template_types[i], type_of(i))) return false;
  if (x86_has_flag(entry, IF_SM) || x86_has_flag(entry, IF_SM2) || x86_has_flag(entry, IF_SB) ||
      x86_has_flag(entry, IF_SW) || x86_has_flag(entry, IF_SD)) {
    std::uint32_t s = OT_SIZE_MASK;
    if (x86_has_flag(entry, IF_SB))
      s = OT_BITS8;
    else if (x86_has_flag(entry, IF_SW))
      s = OT_BITS16;
    else if (x86_has_flag(entry, IF_SD))
      s = OT_BITS32;
    // The size allowed for each operand whose template type states none; the full mask allows any.
    std::uint32_t sizes[4] = {OT_SIZE_MASK, OT_SIZE_MASK, OT_SIZE_MASK, OT_SIZE_MASK};
    // An IF_AR flag ties the size to one operand and the others stay free. Without such a flag the
    // size applies to the first three.
    if (x86_has_flag(entry, IF_AR0))
      sizes[0] = s;
    else if (x86_has_flag(entry, IF_AR1))
      sizes[1] = s;
    else if (x86_has_flag(entry, IF_AR2))
      sizes[2] = s;
    else
      sizes[0] = sizes[1] = sizes[2] = s;
    // IF_SM asks for one size in all operands, IF_SM2 in the first two. The first template operand
    // with a size supplies it: in a template with a 32-bit register and an unsized memory operand,
    // both are held to 32 bits.
    const bool all = x86_has_flag(entry, IF_SM);
    if (all || x86_has_flag(entry, IF_SM2)) {
      const int count = all ? operand_count : std::min<int>(2, operand_count);
      for (int i = 0; i < count; ++i)
        if ((template_types[i] & OT_SIZE_MASK) != 0) {
          for (int j = 0; j < count; ++j) sizes[j] = template_types[i] & OT_SIZE_MASK;
          break;
        }
    }
    for (int i = 0; i < operand_count; ++i) {
      if ((template_types[i] & OT_SIZE_MASK) != 0) continue;
      const std::uint32_t type = type_of(i);
      // A size refuses when it lies outside the allowed one and is numerically above it, so 64-bit
      // memory is refused where 32 bits are allowed. Immediates are exempt because their size
      // depends on their value.
      if ((type & OT_SIZE_MASK & ~sizes[i]) != 0 && (type & OT_IMMEDIATE) == 0 &&
          static_cast<std::int32_t>(type & OT_SIZE_MASK) > static_cast<std::int32_t>(sizes[i]))
        return false;
      if ((template_types[i] & OT_FAR) != (type & OT_FAR)) return false;
    }
  }
  const tinsattributes attributes = get_x86_opcode_attribute_bytes(opcode);
  const bool multiple = (attributes.memory_size >= msiMultiple && attributes.memory_size <= msiMultiple256) ||
                        attributes.memory_size == msiVMemMultiple;
  // For an opcode with several memory sizes the register decides the width. An unsized
  // xmm-or-memory operand is held to 128 bits here and a ymm one to 256, so a 64-bit memory
  // operand that passed the first test is now refused.
  if (multiple && attributes.has_sse_avx_forms) {
    for (int i = 0; i < operand_count; ++i) {
      std::uint32_t t = template_types[i];
      if ((t & OT_SIZE_MASK) == 0 && (t & ~OT_SIZE_MASK) == (OT_REG_XMM | OT_REGMEM)) t |= OT_BITS128;
      if ((t & OT_SIZE_MASK) == 0 && (t & ~OT_SIZE_MASK) == (OT_REG_YMM | OT_REGMEM)) t |= OT_BITS256;
      if (!x86_operand_fits(t, type_of(i))) return false;
    }
  }
  return true;
}

// Returns true with chosen_template set. On failure it reports a message and returns false, and
// the cleared choice makes a later call search again. IF_PASS2 templates are searched for again
// even if one is chosen.
bool taicpu::find_template(TObjData* data) {
  // A jump is matched again in every sizing pass: its distance decides.
  if (chosen_template != nullptr && !x86_has_flag(*chosen_template, IF_PASS2) && !(is_jump && data != nullptr))
    return true;
  // Messages issued while matching then point at this instruction and not at the place the
  // compiler has reached.
  current_file_position = position;
  // Has to come before compute_operand_types, because the sizes by position and the templates both
  // count operands in Intel order.
  arrange_operands_for_syntax(op_intel);
  compute_operand_types(data);
  encoded_size = -1;
  const std::int32_t first = x86_first_template(opcode);
  if (first < 0) {
    emit_message1(asmw_e_asm_opcode_not_table, att_opcode_names[opcode]);
    return false;
  }
  // The first fitting template wins, so the order within the table decides which encoding is used
  // when several fit.
  for (int k = first; k < x86_template_count && x86_instruction_templates[k].opcode == opcode; ++k)
    if (template_matches(x86_instruction_templates[k])) {
      chosen_template = &x86_instruction_templates[k];
      return true;
    }
  emit_message1(asmw_e_asm_invalid_combination_opcode, x86_operand_types_text(*this));
  chosen_template = nullptr;
  encoded_size = -1;
  return false;
}

void taicpu::reset_encoding_choice() {
  chosen_template = nullptr;
  encoded_size = 0;
  // The value -1 means that there is no previous pass; jump_target_operand_type then does not
  // correct the targets further on.
  last_instruction_offset = -1;
}

void taicpu::reset_size_dependent_encoding() {
  // Templates without IF_PASS2 do not depend on the pass and are kept, which spares another
  // search. The others must be chosen afresh once offsets have changed.
  if (chosen_template != nullptr && x86_has_flag(*chosen_template, IF_PASS2)) {
    chosen_template = nullptr;
    encoded_size = 0;
  }
  last_instruction_offset = -1;
  // A new sizing starts from the short form again, even for a jump that had grown in the last one.
  grown_jump = false;
}

// One 16-bit memory reference is enough, since the prefix changes the address size for the whole
// instruction.
bool taicpu::needs_address_size_prefix() const {
  for (int i = 0; i < operand_count; ++i)
    if (operands[i]->operand_type == top_ref && x86_reference_is_16bit(*operands[i]->ref)) return true;
  return false;
}

// Reads the type words left by compute_operand_types, so that must have run. A register and a
// small constant give a text such as "[mov reg32,imm8s]".
std::string x86_operand_types_text(const taicpu& instruction) {
  std::string text = "[";
  text += x86_intel_opcode_names[instruction.opcode];
  for (int i = 0; i < instruction.operand_count; ++i) {
    text += i == 0 ? " " : ",";
    const auto ot = static_cast<std::uint32_t>(instruction.operands[i]->operand_flags);
    // Vector and floating-point registers are recognised by an exact match of these bits and are
    // named without a size, which their name already implies.
    const std::uint32_t register_class = ot & (OT_REG_FPU | OT_REG_MMX | OT_REG_XMM | OT_REG_YMM | OT_REGISTER);
    bool sized = false;
    if (register_class == (OT_REG_XMM | OT_REGISTER)) {
      text += "xmmreg";
    } else if (register_class == (OT_REG_YMM | OT_REGISTER)) {
      text += "ymmreg";
    } else if (register_class == (OT_REG_MMX | OT_REGISTER)) {
      text += "mmxreg";
    } else if (register_class == (OT_REG_FPU | OT_REGISTER)) {
      text += "fpureg";
    } else if (ot & OT_REGISTER) {
      text += "reg";
      sized = true;
    } else if (ot & OT_IMMEDIATE) {
      text += "imm";
      sized = true;
    } else if ((ot & OT_MEMORY) == OT_MEMORY) {
      text += "mem";
      sized = true;
    } else {
      text += "???";
    }
    if (sized) {
      static constexpr std::pair<std::uint32_t, const char*> sizes[] = {
          {OT_BITS8, "8"},   {OT_BITS16, "16"},   {OT_BITS32, "32"},
          {OT_BITS64, "64"}, {OT_BITS128, "128"}, {OT_BITS256, "256"}};
      const char* word = "??";
      for (const auto& [bit, name] : sizes)
        if (ot & bit) {
          word = name;
          break;
        }
      text += word;
      if (ot & OT_SIGNED) text += "s";
    }
  }
  return text + "]";
}

// AT&T syntax exchanges the plain and reversed forms of subtraction and division when the result
// goes to a stack register other than the top. The function gives the Intel name without changing
// the opcode, but leaves the operands in AT&T order.
TAsmOp x86_fpu_opcode_for_intel_syntax(taicpu& instruction) {
  instruction.arrange_operands_for_syntax(op_att);
  const auto is_stack_top = [](const toper& o) {
    // The stack top has two register numbers, with and without an index, and both must be
    // recognised.
    return o.operand_type == top_reg && (o.reg == NR_ST || o.reg == NR_ST0);
  };
  // With popping_only set, the forms that do not pop keep their name and only the popping ones are
  // exchanged.
  auto swapped = [](TAsmOp op, bool popping_only) {
    switch (op) {
      case A_FSUB: return popping_only ? op : A_FSUBR;
      case A_FSUBR: return popping_only ? op : A_FSUB;
      case A_FDIV: return popping_only ? op : A_FDIVR;
      case A_FDIVR: return popping_only ? op : A_FDIV;
      case A_FSUBP: return A_FSUBRP;
      case A_FSUBRP: return A_FSUBP;
      case A_FDIVP: return A_FDIVRP;
      case A_FDIVRP: return A_FDIVP;
      default: return op;
    }
  };
  const TAsmOp op = instruction.opcode;
  // Two registers with the stack top first mean, in AT&T order, that the top is the source: fsub
  // %st,%st(1) is named fsubr. Without operands the popping form on st(1) is implied.
  if (instruction.operand_count == 0 ||
      (instruction.operand_count == 2 && instruction.operands[0]->operand_type == top_reg &&
       instruction.operands[1]->operand_type == top_reg && is_stack_top(*instruction.operands[0])))
    return swapped(op, false);
  // A single register names the other operand. For fsub st(1) the result goes to the top and the
  // name stays; for fsubp st(1) it goes to st(1) and the name becomes fsubrp.
  if (instruction.operand_count == 1 && instruction.operands[0]->operand_type == top_reg &&
      register_type_of(instruction.operands[0]->reg) == R_FPUREGISTER && !is_stack_top(*instruction.operands[0]))
    return swapped(op, true);
  return op;
}

// ---------------------------------------------------------------------------
// References.

bool x86_reference_is_16bit(const treference& ref) {
  // A vector index occurs only with 32-bit or wider addressing, so such a reference cannot be a
  // 16-bit one.
  if (ref.index != NR_NO && register_type_of(ref.index) == R_MMREGISTER) return false;
  // A bare offset or symbol has no register to tell the width and counts as 32-bit, so it gets no
  // address-size prefix.
  if (ref.base == NR_NO && ref.index == NR_NO) return false;
  return (ref.base != NR_NO && subregister_of(ref.base) == R_SUBW) ||
         (ref.index != NR_NO && subregister_of(ref.index) == R_SUBW);
}

bool x86_reference_is_32bit(const treference& ref) { return !x86_reference_is_16bit(ref); }

bool x86_reference_is_64bit(const treference&) { return false; }

int x86_reference_address_size(const treference& ref) { return x86_reference_is_32bit(ref) ? 32 : 16; }

TRegister x86_reference_default_segment(const treference& ref) {
  // The processor takes ss when the base is a stack or frame register. ebp as index keeps ds,
  // whereas bp counts in either place, because 16-bit addressing does not distinguish base and
  // index in this way.
  if (ref.base == NR_BP || ref.base == NR_EBP || ref.base == NR_ESP || ref.index == NR_BP) return NR_SS;
  return NR_DS;
}

void optimize_x86_reference(treference& ref, bool from_inline_assembler) {
  // Generated code runs with ss and ds covering the same memory, so the default segment may change
  // with the registers. Inline assembler is taken literally and must keep the segment its author
  // gets.
  const bool ss_equals_ds = !from_inline_assembler;
  const auto drop_default_segment = [&] {
    if (ref.segment == NR_NO) return;
    const TRegister standard = x86_reference_default_segment(ref);
    // Inline assembler loses an override only when it names the default segment itself; generated
    // code also when the two segments are equivalent.
    if (from_inline_assembler ? ref.segment == standard : x86_segment_registers_equivalent(ref.segment, standard))
      ref.segment = NR_NO;
  };
  drop_default_segment();
  if (x86_reference_is_32bit(ref)) {
    // A reference without a base needs a four-byte offset, so a lone index moves to the base:
    // [eax*1] becomes [eax]. An ebp index without a segment stays in inline assembler, because as
    // base it would switch from ds to ss.
    if (ref.base == NR_NO && ref.index != NR_NO && ref.scale_factor <= 2 &&
        !(ref.index == NR_EBP && ref.segment == NR_NO && !ss_equals_ds)) {
      ref.base = ref.index;
      // Factor 2 is split into base and index: [eax*2] becomes [eax+eax].
      if (ref.scale_factor == 2) {
        ref.scale_factor = 1;
      } else {
        ref.index = NR_NO;
        ref.scale_factor = 0;
      }
    }
    // ebp as base cannot be encoded without an offset byte. Where the offset is zero, exchanging
    // the registers turns [ebp+eax] into [eax+ebp] and saves the byte. A scaled index is excluded,
    // as the exchange would change the address.
    if (ref.base == NR_EBP && ref.index != NR_NO && ref.index != NR_EBP && ref.scale_factor <= 1 &&
        ref.offset == 0 && ref.symbol == nullptr && ref.address_kind == addr_no &&
        (ss_equals_ds || ref.segment != NR_NO))
      std::swap(ref.base, ref.index);
  }
  // Moving the registers may have changed the default segment, so an override that was needed
  // before can be superfluous now.
  drop_default_segment();
}

// ---------------------------------------------------------------------------
// Compiled-unit storage.

void taicpu::write_to_unit_file(Tcompilerqxufile& file) const {
  tai_cpu_abstract_sym::write_to_unit_file(file);
  // Written after the base class's data; read_from_unit_file has to read in the same order.
  file.write_uint8(opsize);
}

void taicpu::read_from_unit_file(Tcompilerqxufile& file) {
  tai_cpu_abstract_sym::read_from_unit_file(file);
  std::uint8_t size = file.read_uint8();
  // The value becomes an index into tables by operand size, so one out of range is replaced by
  // S_NO and the file is marked as faulty.
  if (size >= topsize_count) {
    file.error = true;
    size = S_NO;
  }
  opsize = static_cast<topsize>(size);
}

// The order type, flags, data, segment is repeated exactly in load_operand_from_unit_file. The
// segment follows for references only, so a change here needs the same change there.
void taicpu::write_operand_to_unit_file(Tcompilerqxufile& file, const toper& operand) const {
  file.write_uint8(operand.operand_type);
  file.write_int32(operand.operand_flags);
  write_operand_data(file, operand);
  if (operand.operand_type == top_ref) file.write_int32(static_cast<std::int32_t>(operand.ref->segment));
}

void taicpu::load_operand_from_unit_file(Tcompilerqxufile& file, toper& operand) {
  const std::uint8_t type = file.read_uint8();
  operand.operand_flags = file.read_int32();
  load_operand_data(file, type, operand);
  // The stored type tells whether a segment follows. The second test makes sure that loading
  // really produced a reference before its segment is set.
  if (type == top_ref && operand.operand_type == top_ref) {
    const auto segment = static_cast<TRegister>(file.read_int32());
    // Only a segment register or none can stand there.
    if (segment != NR_NO && !is_x86_segment_register(segment)) {
      file.error = true;
      operand.ref->segment = NR_NO;
    } else {
      operand.ref->segment = segment;
    }
  }
}

// ---------------------------------------------------------------------------
// Code padding.

namespace {

struct tx86nopsequence {
  // The number of valid bytes in the array; the rest of the array is zero and is not copied.
  std::uint8_t length;
  std::uint8_t bytes[11];
};

// Longest first; the last entry is one byte.
constexpr tx86nopsequence x86_long_nops[] = {
    {11, {0x66, 0x66, 0x66, 0x0F, 0x1F, 0x84, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {10, {0x66, 0x66, 0x0F, 0x1F, 0x84, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {9, {0x66, 0x0F, 0x1F, 0x84, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {8, {0x0F, 0x1F, 0x84, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {7, {0x0F, 0x1F, 0x80, 0x00, 0x00, 0x00, 0x00}},
    {6, {0x66, 0x0F, 0x1F, 0x44, 0x00, 0x00}},
    {5, {0x0F, 0x1F, 0x44, 0x00, 0x00}},
    {4, {0x0F, 0x1F, 0x40, 0x00}},
    {3, {0x0F, 0x1F, 0x00}},
    {2, {0x66, 0x90}},
    {1, {0x90}},
};

// For processors without the long no-operation instruction: lea and mov of
// a register onto itself.
constexpr tx86nopsequence x86_old_nops[] = {
    {7, {0x8D, 0xB4, 0x26, 0x00, 0x00, 0x00, 0x00}},
    {6, {0x8D, 0xB6, 0x00, 0x00, 0x00, 0x00}},
    {4, {0x8D, 0x74, 0x26, 0x00}},
    {3, {0x8D, 0x76, 0x00}},
    {2, {0x89, 0xF6}},
    {1, {0x90}},
};

template <std::size_t N>
void x86_fill_with_nops(std::uint8_t* out, int count, const tx86nopsequence (&table)[N]) {
  // Takes the longest sequence that still fits. k need not go back, because the remaining count
  // only falls: 14 bytes become 11 and 3 with the long table, and 5 bytes become 4 and 1 with the
  // old one. The bound on k stops at the one-byte entry, which fits any remainder.
  std::size_t k = 0;
  while (count > 0) {
    while (k + 1 < N && table[k].length > count) ++k;
    std::memcpy(out, table[k].bytes, table[k].length);
    out += table[k].length;
    count -= table[k].length;
  }
}

}  // namespace

const std::uint8_t* tai_align::get_fill_bytes(tfillbuffer& buffer, bool for_code) const {
  // The base class fills the buffer first. Its result stands for data and for an explicit fill
  // value, and is overwritten with instructions for code that may be run through.
  tai_align_abstract::get_fill_bytes(buffer, for_code);
  if (!use_fill_value && for_code) {
    // The conditional-move capability serves as the sign of a processor with the long
    // no-operation. It is set from cpu_Pentium2 on, so older types get the lea and mov sequences.
    if (x86_cpu_capabilities[current_settings.cpu_type].contains(CPUX86_HAS_CMOV))
      x86_fill_with_nops(buffer, fill_size, x86_long_nops);
    else
      x86_fill_with_nops(buffer, fill_size, x86_old_nops);
  }
  return buffer;
}

// ---------------------------------------------------------------------------
// External names of the NASM-style writer.

namespace {

struct tnasmexternalname {
  std::string name;
  // Whether the module itself defines the name; names without this mark are returned as undefined.
  bool defined;
};
// In the order of their first mention, with an index by name: a module
// mentions thousands of names, each many times.
std::vector<tnasmexternalname> nasm_external_names;
// Maps a name to its position in the vector. Positions stay valid while the vector grows, since
// names are only appended and both containers are cleared together.
std::unordered_map<std::string, std::size_t> nasm_external_name_index;

}  // namespace

void add_nasm_external_name(const std::string& name, bool defined) {
  // The size before the insertion is the position that push_back fills next. If the name is
  // already there, nothing is inserted and `place` leads to the existing entry.
  const auto [place, added] = nasm_external_name_index.try_emplace(name, nasm_external_names.size());
  if (added)
    nasm_external_names.push_back(tnasmexternalname{name, defined});
  else if (defined)
    nasm_external_names[place->second].defined = true;
}

void clear_nasm_external_names() {
  // Both go together, as an index left behind would point past the end of the emptied vector.
  nasm_external_names.clear();
  nasm_external_name_index.clear();
}

bool find_nasm_external_name(const std::string& name, bool& defined) {
  const auto place = nasm_external_name_index.find(name);
  // For an unknown name `defined` keeps the caller's value, so it may be read only after a true
  // result.
  if (place == nasm_external_name_index.end()) return false;
  defined = nasm_external_names[place->second].defined;
  return true;
}

std::vector<std::string> undefined_nasm_external_names() {
  std::vector<std::string> names;
  // The names come out in reverse order of their first mention, last one first.
  for (auto it = nasm_external_names.rbegin(); it != nasm_external_names.rend(); ++it)
    if (!it->defined) names.push_back(it->name);
  return names;
}

// ---------------------------------------------------------------------------
// Installation.

const tai_class taicpu_item_record = {taicpu::static_class(), [](taitype kind, Tcompilerqxufile& file) {
  // A_NONE is a placeholder: the item is created empty and receives its opcode and operands while
  // it is being loaded.
  return finish_loading_item(create<taicpu>(A_NONE), kind, file);
}};

const tai_class tai_align_item_record = {tai_align::static_class(), [](taitype kind, Tcompilerqxufile& file) {
  // The alignment of 1 and the other arguments are placeholders too, until the stored values are
  // loaded.
  return finish_loading_item(create<tai_align>(1, 0, false, NR_NO), kind, file);
}};

const tai_cpu_class taicpu_record = {taicpu::static_class(), &taicpu::create_with_opcode, &taicpu_item_record};

const tai_align_class tai_align_record = {tai_align::static_class(), &tai_align::create_with_alignment,
                                          &tai_align::create_with_alignment_and_fill,
                                          &tai_align::create_with_zero_fill, &tai_align_item_record};

// Has to run before code generation or unit loading creates an item, because the common code makes
// instructions and alignments through these two variables.
void aasmcpu_initialisation() {
  instruction_item_class = &taicpu_record;
  alignment_item_class = &tai_align_record;
}

// Builds the tables at a fixed point in the start-up; the query functions would otherwise build
// them on first use.
void init_processor_assembler() { init_x86_assembler_tables(); }

// Frees the tables. A query after this would build them again.
void done_processor_assembler() { done_x86_assembler_tables(); }

}  // namespace qxc
