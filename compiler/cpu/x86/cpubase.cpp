// The x86 register table, condition and size tables, and the helpers on
// registers, conditions, sizes and opcodes.
#include "cpu/x86/cpubase.h"

#include <array>

#include "codegen/cgbase.h"
#include "driver/messageout.h"

namespace qxc {

// Expanding x86ops.def with a macro that keeps just the standard name fills the table. TAsmOp
// expands the same list, so a TAsmOp value indexes its own name, and reordering the definitions
// moves both together.
const char* const x86_intel_opcode_names[TAsmOp_count] = {
#define QXC_X86_OPCODE(ident, standard_name, att_name, suffix_class) standard_name,
#include "cpu/x86/x86ops.def"
#undef QXC_X86_OPCODE
};

// Indexed by TAsmCond, so the strings must stand in the order of the enumerators. The compiler
// does not check that order: two swapped strings would still build and print the wrong condition.
const char* const x86_condition_names[TAsmCond_count] = {
    "", "a", "ae", "b", "be", "c", "e", "g", "ge", "l", "le", "na", "nae", "nb", "nbe", "nc",
    "ne", "ng", "nge", "nl", "nle", "no", "np", "ns", "nz", "o", "p", "pe", "po", "s", "z"};

// Entry c holds exactly when c does not. Synonyms keep their own letters: C_B gives C_NB, not the
// equivalent C_AE. C_PE and C_PO have no N form and give C_NP and C_P, so inverting C_PE twice
// ends at C_P, the same test under another enumerator.
const TAsmCond x86_inverse_condition[TAsmCond_count] = {
    C_None, C_NA, C_NAE, C_NB, C_NBE, C_NC, C_NE, C_NG, C_NGE, C_NL, C_NLE, C_A, C_AE, C_B, C_BE, C_C,
    C_E,    C_G,  C_GE,  C_L,  C_LE,  C_O,  C_P,  C_S,  C_Z,   C_NO, C_NP,  C_NP, C_P, C_NS, C_NZ};

namespace {

struct tx86registerrow {
  const char* name;
  std::uint32_t number;
  std::uint8_t dwarf;
  // Signed, because -1 marks a register without a stabs number.
  std::int8_t stabs;
};

constexpr std::uint8_t x86_no_dwarf = 255;

// The table in its fixed order.
constexpr tx86registerrow x86_register_rows[x86_register_table_size] = {
#define QXC_X86_REGISTER(name, number, dwarf, stabs, operand_type) {name, number, dwarf, stabs},
#include "cpu/x86/x86regs.def"
#undef QXC_X86_REGISTER
};

// A strcmp that can run in constant expressions, needed to sort the names at build time.
// Characters compare as unsigned bytes. A name that is a prefix of another sorts first: for "st"
// and "st(0)" the loop stops at the terminator and the result is 0 - 40, which is negative.
constexpr int x86_compare_names(const char* a, const char* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return static_cast<int>(static_cast<unsigned char>(*a)) - static_cast<int>(static_cast<unsigned char>(*b));
}

// The two sorted index arrays, derived from the table when the compiler is
// built.
template <class Less>
constexpr std::array<std::uint8_t, x86_register_table_size> x86_sorted_register_index(Less less) {
  std::array<std::uint8_t, x86_register_table_size> index{};
  // The array starts as the identity 0, 1, 2 and so on; 90 rows fit the 8-bit entries.
  for (int i = 0; i < x86_register_table_size; ++i) index[i] = static_cast<std::uint8_t>(i);
  // Insertion sort. An entry moves down only while it is strictly less than its neighbour, so rows
  // with equal keys keep their table order, and a search for such a key lands on the first of
  // them.
  for (int i = 1; i < x86_register_table_size; ++i)
    for (int j = i; j > 0 && less(index[j], index[j - 1]); --j) {
      const std::uint8_t k = index[j];
      index[j] = index[j - 1];
      index[j - 1] = k;
    }
  return index;
}

// The comparison casts to signed exactly as find_x86_register_index_in_table does. The two must
// agree, or the binary search would walk an order that it does not expect.
constexpr auto x86_rows_by_number = x86_sorted_register_index([](std::uint8_t a, std::uint8_t b) {
  return static_cast<std::int32_t>(x86_register_rows[a].number) < static_cast<std::int32_t>(x86_register_rows[b].number);
});
// Uses the same comparison as the search by name, for the same reason.
constexpr auto x86_rows_by_name = x86_sorted_register_index(
    [](std::uint8_t a, std::uint8_t b) { return x86_compare_names(x86_register_rows[a].name, x86_register_rows[b].name) < 0; });

// Copies one field of the rows into an array of its own, so that the row type can stay private to
// this unit while the columns are exported.
template <class Field, class Pick>
constexpr std::array<Field, x86_register_table_size> x86_register_column(Pick pick) {
  std::array<Field, x86_register_table_size> column{};
  for (int i = 0; i < x86_register_table_size; ++i) column[i] = pick(x86_register_rows[i]);
  return column;
}

constexpr auto x86_number_column = x86_register_column<std::uint32_t>([](const tx86registerrow& r) { return r.number; });
constexpr auto x86_name_column = x86_register_column<const char*>([](const tx86registerrow& r) { return r.name; });
constexpr auto x86_dwarf_column = x86_register_column<std::uint8_t>([](const tx86registerrow& r) { return r.dwarf; });
constexpr auto x86_stabs_column = x86_register_column<std::int8_t>([](const tx86registerrow& r) { return r.stabs; });

}  // namespace

// The exported arrays are copies of constexpr values, so they are initialised before any dynamic
// initialisation runs and static constructors elsewhere can read them.
const std::array<std::uint32_t, x86_register_table_size> x86_register_numbers = x86_number_column;
const std::array<const char*, x86_register_table_size> x86_standard_register_names = x86_name_column;
const std::array<std::uint8_t, x86_register_table_size> x86_dwarf_register_numbers = x86_dwarf_column;
const std::array<std::int8_t, x86_register_table_size> x86_stabs_register_numbers = x86_stabs_column;
const std::array<std::uint8_t, x86_register_table_size> x86_register_number_index = x86_rows_by_number;
const std::array<std::uint8_t, x86_register_table_size> x86_register_name_index = x86_rows_by_name;

// ---------------------------------------------------------------------------
// Register lookup.

int find_x86_register_index_in_table(std::uint32_t r, const std::uint8_t* number_index) {
  int low = 0;
  int high = x86_register_table_size - 1;
  const auto wanted = static_cast<std::int32_t>(r);
  // Narrows to the first entry that is not below the wanted number. With 90 entries low and high
  // start at 0 and 89, the first probe is 44, and at most seven probes remain. The loop makes no
  // equality test.
  while (low != high) {
    const int middle = (low + high) >> 1;
    if (static_cast<std::int32_t>(x86_register_numbers[number_index[middle]]) < wanted)
      low = middle + 1;
    else
      high = middle;
  }
  // The search ends on some entry even when the number is absent, so equality is checked here. The
  // result is a row of the table, not a position in the index.
  return x86_register_numbers[number_index[low]] == r ? number_index[low] : 0;
}

int find_x86_register_index(std::uint32_t r) {
  // Works on the by-value copy, so the caller's register keeps its sub-register. A zmm register is
  // also looked up as xmm here, since ymm is the one form left alone.
  if (register_type_of(r) == R_MMREGISTER && subregister_of(r) != R_SUBMMY) set_subregister(r, R_SUBMMX);
  return find_x86_register_index_in_table(r, x86_register_number_index.data());
}

int find_x86_register_index_by_name(const shortstring& name, const char* const* names,
                                    const std::uint8_t* name_index) {
  int low = 0;
  int high = x86_register_table_size - 1;
  // Copied once, so that the loop can compare a zero-terminated text.
  const std::string wanted = name.str();
  while (low != high) {
    const int middle = (low + high) >> 1;
    if (x86_compare_names(wanted.c_str(), names[name_index[middle]]) > 0)
      low = middle + 1;
    else
      high = middle;
  }
  return x86_compare_names(wanted.c_str(), names[name_index[low]]) == 0 ? name_index[low] : 0;
}

std::uint32_t find_x86_register_by_name(const shortstring& name) {
  // An unknown name yields index 0, whose number is 0, so the failed search needs no branch of its
  // own to return NR_NO.
  return x86_register_numbers[find_x86_register_index_by_name(name, x86_standard_register_names.data(),
                                                               x86_register_name_index.data())];
}

shortstring x86_register_name(std::uint32_t r) {
  std::uint32_t looked_up = r;
  // Clearing the sub-register suits MMX registers, which the table holds without one, as in
  // NR_MM0. For a scalar part of an mm register it is a first step: find_x86_register_index then
  // puts R_SUBMMX in its place, so a scalar part of super-register 0 becomes NR_XMM0.
  if (register_type_of(r) == R_MMXREGISTER ||
      (register_type_of(r) == R_MMREGISTER && subregister_of(r) != R_SUBMMX && subregister_of(r) != R_SUBMMY))
    set_subregister(looked_up, R_SUBNONE);
  const int index = find_x86_register_index(looked_up);
  if (index != 0) return shortstring(x86_standard_register_names[index]);
  // Takes the original r and not looked_up, so that the listing name can still depend on the
  // sub-register. Register 0 also ends here, since its index is 0.
  return virtual_register_name(r);
}

std::uint8_t x86_dwarf_register_number_or_none(std::uint32_t r) {
  // A register that is absent from the table reads the column at row 0.
  return x86_dwarf_register_numbers[find_x86_register_index(r)];
}

std::uint8_t x86_dwarf_register_number(std::uint32_t r) {
  const std::uint8_t number = x86_dwarf_register_number_or_none(r);
  if (number == x86_no_dwarf) report_internal_error(200603251);
  return number;
}

shortstring assembler_name_of_register(std::uint32_t r) { return x86_register_name(r); }

std::uint32_t find_register_by_name(const shortstring& name) { return find_x86_register_by_name(name); }

// ---------------------------------------------------------------------------
// Sizes.

TSubRegister x86_cgsize_to_subregister(TRegisterType type, TCgSize size) {
  // The type matters just for OS_F32, OS_F64 and OS_C64; the other sizes map the same way whatever
  // type is passed.
  switch (size) {
    case OS_NO: return R_SUBNONE;
    case OS_8:
    case OS_S8: return R_SUBL;
    case OS_16:
    case OS_S16: return R_SUBW;
    case OS_32:
    case OS_S32: return R_SUBD;
    case OS_64:
    case OS_S64: return R_SUBQ;
    case OS_M64: return R_SUBNONE;
    case OS_M128:
    case OS_MS128:
    case OS_MF128:
    case OS_MD128: return R_SUBMMX;
    case OS_M256:
    case OS_MS256:
    case OS_MF256:
    case OS_MD256: return R_SUBMMY;
    case OS_M512:
    case OS_MS512:
    case OS_MF512:
    case OS_MD512: return R_SUBMMZ;
    case OS_F32:
    case OS_F64:
    case OS_C64:
      if (type == R_FPUREGISTER) return R_SUBD;
      if (type == R_MMREGISTER) {
        if (size == OS_F32) return R_SUBMMS;
        // OS_C64 gets past the two tests above and has no scalar mm form, so it is an error here,
        // although it is accepted in an x87 register.
        if (size == OS_F64) return R_SUBMMD;
        report_internal_error(2009071901);
      }
      report_internal_error(2009071902);
    default: report_internal_error(200301231);
  }
}

TCgSize x86_register_cgsize(std::uint32_t r) {
  // The type sits in the top byte, so a number below 0x01000000 has type 0, as NR_NO does. The
  // upper bound rejects the types from R_ADDRESSREGISTER on, which keeps them out of the default
  // case below.
  if (r < 0x01000000u || register_type_of(r) >= R_ADDRESSREGISTER) report_internal_error(2003031801);
  switch (register_type_of(r)) {
    case R_INTREGISTER:
    case R_MMREGISTER:
      switch (subregister_of(r)) {
        case R_SUBMMX: return OS_M128;
        case R_SUBMMY: return OS_M256;
        case R_SUBMMZ: return OS_M512;
        case R_SUBMMWHOLE: return OS_NO;
        default: return common_tcgsize_of_register(r);
      }
    case R_FPUREGISTER: return OS_F80;
    case R_MMXREGISTER: return OS_M64;
    // Segment registers hold 16 bits. Other registers that get here count as 32 bits whatever
    // their sub-register, NR_FLAGS included.
    default: return is_x86_segment_register(r) ? OS_16 : OS_32;
  }
}

topsize x86_register_operand_size(std::uint32_t r) {
  switch (register_type_of(r)) {
    case R_INTREGISTER:
      switch (subregister_of(r)) {
        case R_SUBL:
        case R_SUBH: return S_B;
        case R_SUBW: return S_W;
        case R_SUBD: return S_L;
        case R_SUBQ: return S_Q;
        default: return S_NO;
      }
    case R_FPUREGISTER: return S_FL;
    case R_MMXREGISTER:
    case R_MMREGISTER: return S_MD;
    case R_SPECIALREGISTER: return is_x86_segment_register(r) ? S_W : S_L;
    default: report_internal_error(200303181);
  }
}

TSubRegister subregister_for_tcgsize(TRegisterType type, TCgSize size) { return x86_cgsize_to_subregister(type, size); }

TCgSize tcgsize_of_register(std::uint32_t r) { return x86_register_cgsize(r); }

// Guards the literal 38 in the table below and in the header, where TCgSize is declared without
// its enumerators. A new size must be given an entry at its own position.
static_assert(TCgSize_count == 38);
// Indexed by TCgSize. Signed and unsigned integers share an operand size: OS_32 and OS_S32 both
// give S_L. S_NO marks sizes that no single operand size covers, such as OS_128.
const topsize tcgsize_to_topsize[38] = {
    S_NO,                                   // OS_NO
    S_B,   S_W,   S_L,   S_Q,   S_NO,       // OS_8 .. OS_128
    S_B,   S_W,   S_L,   S_Q,   S_NO,       // OS_S8 .. OS_S128
    S_FS,  S_FL,  S_FX,  S_IQ,  S_NO,       // OS_F32, OS_F64, OS_F80, OS_C64, OS_F128
    S_NO,  S_NO,  S_NO,  S_MD,  S_XMM, S_YMM, S_ZMM,  // OS_M8 .. OS_M512
    S_NO,  S_NO,  S_NO,  S_MD,  S_XMM, S_YMM, S_ZMM,  // OS_MS8 .. OS_MS512
    S_NO,  S_XMM, S_YMM, S_ZMM,             // OS_MF32 .. OS_MF512
    S_MD,  S_XMM, S_YMM, S_ZMM,             // OS_MD64 .. OS_MD512
};

// Indexed by topsize. For the extension sizes the count is that of the wider, destination operand:
// S_BW has 16 bits, S_BL and S_WL have 32.
const std::uint16_t topsize_bits[topsize_count] = {0,  8,  16, 32, 64, 16, 32, 32, 16, 32,  64,  32,
                                                   64, 80, 64, 0,  64, 0,  0,  0,  80, 128, 256, 512};

// ---------------------------------------------------------------------------
// Conditions and flags.

TAsmCond invert_x86_condition(TAsmCond c) { return x86_inverse_condition[c]; }

// Compares enumerators and not meanings, so C_E and C_Z count as different although they test the
// same flag.
bool x86_conditions_equal(TAsmCond a, TAsmCond b) { return a == b; }

void invert_x86_flags(TResFlags& f) {
  // Indexed by TResFlags, and its own inverse: F_G gives F_LE and F_LE gives F_G. Floating-point
  // results stay among the F_F values, F_FA giving F_FBE.
  static constexpr TResFlags inverse[TResFlags_count] = {F_NE, F_E,  F_LE, F_GE,  F_L,  F_G,   F_NC, F_C,
                                                         F_BE, F_B,  F_AE, F_A,   F_NS, F_S,   F_NO, F_O,
                                                         F_FNE, F_FE, F_FBE, F_FB, F_FAE, F_FA};
  f = inverse[f];
}

TAsmCond x86_flags_to_condition(TResFlags f) {
  static constexpr TAsmCond condition[F_NO + 1] = {C_E, C_NE, C_G,  C_L,  C_GE, C_LE, C_C, C_NC,
                                                   C_A, C_AE, C_B,  C_BE, C_S,  C_NS, C_O, C_NO};
  // Must come before the lookup: the table stops at F_NO, and the floating-point values after it
  // would read past its end.
  if (f > F_NO) report_internal_error(2014041301);
  return condition[f];
}

// ---------------------------------------------------------------------------
// Segment registers and opcode classes.

bool is_x86_segment_register(std::uint32_t r) {
  // Super-registers 0 to 5 are es to gs. Flags and eip are special registers too, but have numbers
  // 6 and 7 and a sub-register, so both tests exclude them.
  return register_type_of(r) == R_SPECIALREGISTER && subregister_of(r) == R_SUBNONE && superregister_of(r) <= 5;
}

bool x86_segment_registers_equivalent(std::uint32_t a, std::uint32_t b) {
  if (!is_x86_segment_register(a) || !is_x86_segment_register(b)) report_internal_error(2013062301);
  const auto flat = [](std::uint32_t r) { return r == NR_ES || r == NR_SS || r == NR_DS; };
  // cs, fs and gs match just themselves: ds and ss are equivalent, ds and cs are not.
  return a == b || (flat(a) && flat(b));
}

bool is_x86_jump_or_call_opcode(TAsmOp op) {
  switch (op) {
    case A_CALL: case A_JCXZ: case A_JECXZ: case A_JMP: case A_LCALL: case A_LJMP: case A_LOOP:
    case A_LOOPE: case A_LOOPNE: case A_LOOPNZ: case A_LOOPZ: case A_Jcc: return true;
    default: return false;
  }
}

bool is_x86_sized_string_instruction(TAsmOp op) {
  // Decides from the opcode alone, without looking at operands. Note that movsd and cmpsd are also
  // mnemonics of SSE2 scalar instructions.
  switch (op) {
    case A_CMPSB: case A_CMPSD: case A_CMPSW: case A_INSB: case A_INSD: case A_INSW: case A_LODSB:
    case A_LODSD: case A_LODSW: case A_MOVSB: case A_MOVSD: case A_MOVSW: case A_OUTSB: case A_OUTSD:
    case A_OUTSW: case A_SCASB: case A_SCASD: case A_SCASW: case A_STOSB: case A_STOSD: case A_STOSW:
      return true;
    default: return false;
  }
}

bool is_x86_string_instruction(TAsmOp op) {
  switch (op) {
    case A_MOVS: case A_CMPS: case A_SCAS: case A_LODS: case A_STOS: case A_INS: case A_OUTS: return true;
    default: return false;
  }
}

bool is_x86_any_string_instruction(TAsmOp op) {
  return is_x86_sized_string_instruction(op) || is_x86_string_instruction(op);
}

TAsmOp x86_string_instruction_generic_form(TAsmOp op) {
  // Drops the size letter; x86_string_instruction_operand_size recovers what is lost here, so
  // A_MOVSW splits into A_MOVS and S_W.
  switch (op) {
    case A_CMPSB: case A_CMPSD: case A_CMPSW: return A_CMPS;
    case A_INSB: case A_INSD: case A_INSW: return A_INS;
    case A_LODSB: case A_LODSD: case A_LODSW: return A_LODS;
    case A_MOVSB: case A_MOVSD: case A_MOVSW: return A_MOVS;
    case A_OUTSB: case A_OUTSD: case A_OUTSW: return A_OUTS;
    case A_SCASB: case A_SCASD: case A_SCASW: return A_SCAS;
    case A_STOSB: case A_STOSD: case A_STOSW: return A_STOS;
    default: report_internal_error(2017101201);
  }
}

topsize x86_string_instruction_operand_size(TAsmOp op) {
  // The letter D means a doubleword, which is S_L among the operand sizes.
  switch (op) {
    case A_CMPSB: case A_INSB: case A_LODSB: case A_MOVSB: case A_OUTSB: case A_SCASB: case A_STOSB: return S_B;
    case A_CMPSD: case A_INSD: case A_LODSD: case A_MOVSD: case A_OUTSD: case A_SCASD: case A_STOSD: return S_L;
    case A_CMPSW: case A_INSW: case A_LODSW: case A_MOVSW: case A_OUTSW: case A_SCASW: case A_STOSW: return S_W;
    default: report_internal_error(2017101202);
  }
}

int x86_string_instruction_operand_count(TAsmOp op) {
  // Expects a generic form, so a sized opcode has to pass through
  // x86_string_instruction_generic_form first.
  switch (op) {
    case A_MOVS: case A_CMPS: case A_INS: case A_OUTS: return 2;
    case A_SCAS: case A_LODS: case A_STOS: return 1;
    default: report_internal_error(2017101203);
  }
}

std::uint8_t x86_string_instruction_source_operand(TAsmOp op) {
  // For movs the operands are es:[edi], [esi], which puts the source at 1; cmps has them the other
  // way round, so its source is 0.
  switch (op) {
    case A_MOVS: case A_OUTS: return 1;
    case A_CMPS: case A_LODS: return 0;
    case A_SCAS: case A_STOS: case A_INS: return 255;
    default: report_internal_error(2017101102);
  }
}

std::uint8_t x86_string_instruction_destination_operand(TAsmOp op) {
  // Complements the source positions: movs and cmps have both operands in memory, while the other
  // five have one memory operand and answer 255 in one of the two functions.
  switch (op) {
    case A_MOVS: case A_SCAS: case A_STOS: case A_INS: return 0;
    case A_CMPS: return 1;
    case A_LODS: case A_OUTS: return 255;
    default: report_internal_error(2017101202);
  }
}

}  // namespace qxc
