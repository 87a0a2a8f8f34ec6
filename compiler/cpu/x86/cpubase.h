// The x86 vocabulary that every x86 unit and the code-generator records
// share: register numbers and the register table with names, DWARF and
// stabs numbers, condition codes and flag conditions with their inversions,
// the x86 operand sizes and their conversions, and the classifications of
// jump, call and string opcodes.  The opcodes themselves come from the
// instruction definitions (x86ins.dat), through the generated x86ops.def.
// Everything here is constant data and pure functions.
//
// The x86 vocabulary: `TAsmOp` from the definitions, `TAsmCond` and
// `TResFlags` with their inversions and condition names, `topsize` with
// `tcgsize_to_topsize` and `topsize_bits`, the register numbers (`NR_EAX` ...
// with the integer super-registers eax 0, ecx 1, edx 2, ebx 3, esi 4, edi 5,
// ebp 6, esp 7), the register table with its number- and name-sorted indexes
// and searches (`find_x86_register_index`, `find_x86_register_by_name`,
// `x86_register_name`, DWARF numbers), register sizes
// (`x86_cgsize_to_subregister`, `x86_register_cgsize`,
// `x86_register_operand_size`, which also answer `subregister_for_tcgsize`
// and `tcgsize_of_register`), segment registers and their equivalence, the
// jump, call and string-instruction classes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "driver/shortstr.h"

namespace qxc {

// Opcodes, in the order of the instruction definitions: A_NONE, A_AAA ...
// A_PREFETCHWT1.
enum TAsmOp : std::uint16_t {
#define QXC_X86_OPCODE(ident, standard_name, att_name, suffix_class) A_##ident,
#include "cpu/x86/x86ops.def"
#undef QXC_X86_OPCODE
};
inline constexpr std::size_t TAsmOp_count = 0
#define QXC_X86_OPCODE(ident, standard_name, att_name, suffix_class) +1
#include "cpu/x86/x86ops.def"
#undef QXC_X86_OPCODE
    ;
static_assert(TAsmOp_count == 1113);

// The standard (Intel-style) name of an opcode: "none", "aaa" ...; the
// condition families carry their stem ("cmov", "j", "set").
extern const char* const x86_intel_opcode_names[TAsmOp_count];

// Condition codes of A_Jcc, A_SETcc and A_CMOVcc.
enum TAsmCond : std::uint8_t {
  C_None, C_A, C_AE, C_B, C_BE, C_C, C_E, C_G, C_GE, C_L, C_LE, C_NA, C_NAE, C_NB, C_NBE, C_NC,
  C_NE, C_NG, C_NGE, C_NL, C_NLE, C_NO, C_NP, C_NS, C_NZ, C_O, C_P, C_PE, C_PO, C_S, C_Z
};
inline constexpr std::size_t TAsmCond_count = static_cast<std::size_t>(C_Z) + 1;
static_assert(TAsmCond_count == 31);
// Lower-case condition texts ("" for C_None) and the opposite conditions.
extern const char* const x86_condition_names[TAsmCond_count];
extern const TAsmCond x86_inverse_condition[TAsmCond_count];

// What a comparison leaves in the flags; the F_F... values are the results
// of floating-point comparisons, which no single condition code tests.
enum TResFlags : std::uint8_t {
  F_E, F_NE, F_G, F_L, F_GE, F_LE, F_C, F_NC, F_A, F_AE, F_B, F_BE, F_S, F_NS, F_O, F_NO,
  F_FE, F_FNE, F_FA, F_FAE, F_FB, F_FBE
};
inline constexpr std::size_t TResFlags_count = static_cast<std::size_t>(F_FBE) + 1;
static_assert(TResFlags_count == 22);

// Operand sizes of instructions.  S_BW, S_BL and S_WL are the two sizes of
// zero and sign extension (byte to word, byte to long, word to long); S_IS,
// S_IL and S_IQ the integer operands of x87 instructions; S_FS, S_FL and
// S_FX single, double and extended reals.
enum topsize : std::uint8_t {
  S_NO, S_B, S_W, S_L, S_Q, S_BW, S_BL, S_WL, S_IS, S_IL, S_IQ, S_FS, S_FL, S_FX, S_FV, S_FXX,
  S_MD, S_NEAR, S_FAR, S_SHORT, S_T, S_XMM, S_YMM, S_ZMM
};
inline constexpr std::size_t topsize_count = static_cast<std::size_t>(S_ZMM) + 1;
static_assert(topsize_count == 24);

// Operand records an instruction can hold.
inline constexpr int max_operands = 4;
// The highest processor super-register number (the special registers go up
// to tr7, 31); the register sets of the allocator cover 0 up to it.
inline constexpr int highest_cpu_superregister = 31;

// The first virtual super-register number of each register type, as the
// allocators number them; the numbers below are processor registers (eight
// general registers, st(0) ... st(7) and the stack top "st" on the x87).
inline constexpr std::uint16_t first_virtual_int_superregister = 16;
inline constexpr std::uint16_t first_virtual_fpu_superregister = 9;
inline constexpr std::uint16_t first_virtual_mmx_superregister = 8;
inline constexpr std::uint16_t first_virtual_mm_superregister = 8;

// Register numbers: the type in bits 31-24, the sub-register in bits 23-16,
// the super-register in bits 15-0 (see codegen/cgbase.h).  The integer
// super-registers are eax 0, ecx 1, edx 2, ebx 3, esi 4, edi 5, ebp 6,
// esp 7, which is not the order of their hardware encoding.
constexpr std::uint32_t x86_register(std::uint8_t type, std::uint8_t sub, std::uint16_t super) {
  return (static_cast<std::uint32_t>(type) << 24) | (static_cast<std::uint32_t>(sub) << 16) | super;
}
// The numbers of the types and sub-registers used here (codegen/cgbase.h
// holds the enumerations).
inline constexpr std::uint8_t x86_int_type = 1, x86_fpu_type = 2, x86_mmx_type = 3, x86_mm_type = 4,
                              x86_special_type = 5;
inline constexpr std::uint8_t x86_sub_l = 1, x86_sub_h = 2, x86_sub_w = 3, x86_sub_d = 4, x86_sub_mmx = 12,
                              x86_sub_mmy = 13;

inline constexpr std::uint32_t NR_NO = 0;
inline constexpr std::uint32_t NR_AL = x86_register(x86_int_type, x86_sub_l, 0);
inline constexpr std::uint32_t NR_AH = x86_register(x86_int_type, x86_sub_h, 0);
inline constexpr std::uint32_t NR_AX = x86_register(x86_int_type, x86_sub_w, 0);
inline constexpr std::uint32_t NR_EAX = x86_register(x86_int_type, x86_sub_d, 0);
inline constexpr std::uint32_t NR_CL = x86_register(x86_int_type, x86_sub_l, 1);
inline constexpr std::uint32_t NR_CX = x86_register(x86_int_type, x86_sub_w, 1);
inline constexpr std::uint32_t NR_ECX = x86_register(x86_int_type, x86_sub_d, 1);
inline constexpr std::uint32_t NR_DL = x86_register(x86_int_type, x86_sub_l, 2);
inline constexpr std::uint32_t NR_DX = x86_register(x86_int_type, x86_sub_w, 2);
inline constexpr std::uint32_t NR_EDX = x86_register(x86_int_type, x86_sub_d, 2);
inline constexpr std::uint32_t NR_BL = x86_register(x86_int_type, x86_sub_l, 3);
inline constexpr std::uint32_t NR_BX = x86_register(x86_int_type, x86_sub_w, 3);
inline constexpr std::uint32_t NR_EBX = x86_register(x86_int_type, x86_sub_d, 3);
inline constexpr std::uint32_t NR_SI = x86_register(x86_int_type, x86_sub_w, 4);
inline constexpr std::uint32_t NR_ESI = x86_register(x86_int_type, x86_sub_d, 4);
inline constexpr std::uint32_t NR_DI = x86_register(x86_int_type, x86_sub_w, 5);
inline constexpr std::uint32_t NR_EDI = x86_register(x86_int_type, x86_sub_d, 5);
inline constexpr std::uint32_t NR_BP = x86_register(x86_int_type, x86_sub_w, 6);
inline constexpr std::uint32_t NR_EBP = x86_register(x86_int_type, x86_sub_d, 6);
inline constexpr std::uint32_t NR_SP = x86_register(x86_int_type, x86_sub_w, 7);
inline constexpr std::uint32_t NR_ESP = x86_register(x86_int_type, x86_sub_d, 7);
inline constexpr std::uint32_t NR_ES = x86_register(x86_special_type, 0, 0);
inline constexpr std::uint32_t NR_CS = x86_register(x86_special_type, 0, 1);
inline constexpr std::uint32_t NR_SS = x86_register(x86_special_type, 0, 2);
inline constexpr std::uint32_t NR_DS = x86_register(x86_special_type, 0, 3);
inline constexpr std::uint32_t NR_FS = x86_register(x86_special_type, 0, 4);
inline constexpr std::uint32_t NR_GS = x86_register(x86_special_type, 0, 5);
inline constexpr std::uint32_t NR_FLAGS = x86_register(x86_special_type, x86_sub_w, 6);
inline constexpr std::uint32_t NR_EFLAGS = x86_register(x86_special_type, x86_sub_d, 6);
inline constexpr std::uint32_t NR_EIP = x86_register(x86_special_type, x86_sub_d, 7);
inline constexpr std::uint32_t NR_ST0 = x86_register(x86_fpu_type, 0, 0);
inline constexpr std::uint32_t NR_ST = x86_register(x86_fpu_type, 0, 8);
inline constexpr std::uint32_t NR_MM0 = x86_register(x86_mmx_type, 0, 0);
inline constexpr std::uint32_t NR_XMM0 = x86_register(x86_mm_type, x86_sub_mmx, 0);
inline constexpr std::uint32_t NR_YMM0 = x86_register(x86_mm_type, x86_sub_mmy, 0);
inline constexpr std::uint32_t NR_FRAME_POINTER_REG = NR_EBP;
inline constexpr std::uint32_t NR_STACK_POINTER_REG = NR_ESP;
// The 32-bit form of the register that holds an integer function result.
inline constexpr std::uint32_t NR_FUNCTION_RESULT32_REG = NR_EAX;

// The register table: 90 entries, index 0 "INVALID" with number 0.
inline constexpr int x86_register_table_size = 90;
extern const std::array<std::uint32_t, x86_register_table_size> x86_register_numbers;
extern const std::array<const char*, x86_register_table_size> x86_standard_register_names;
extern const std::array<std::uint8_t, x86_register_table_size> x86_dwarf_register_numbers;  // 255: none
extern const std::array<std::int8_t, x86_register_table_size> x86_stabs_register_numbers;   // -1: none
// The table indexes sorted by register number (signed comparison) and by
// name (byte order).
extern const std::array<std::uint8_t, x86_register_table_size> x86_register_number_index;
extern const std::array<std::uint8_t, x86_register_table_size> x86_register_name_index;

// Table index of a register number by binary search over an index sorted
// by number, 0 when absent.
int find_x86_register_index_in_table(std::uint32_t r, const std::uint8_t* number_index);
// Table index of a register; an mm register that is not a ymm register is
// looked up as its xmm form, so its scalar parts find the xmm entry.
int find_x86_register_index(std::uint32_t r);
// Table index of a name by binary search over an index sorted by name, 0
// when absent.
int find_x86_register_index_by_name(const shortstring& name, const char* const* names,
                                    const std::uint8_t* name_index);
// The register of a standard name, 0 when the name is unknown (the
// comparison is exact: names are lower case).
std::uint32_t find_x86_register_by_name(const shortstring& name);
// The standard name of a register: MMX registers and the scalar parts of
// mm registers are named by their whole register; a register outside the
// table (a virtual one) gets its listing name.
shortstring x86_register_name(std::uint32_t r);
// The DWARF column; a register without one is internal error 200603251,
// except for the unchecked form, which answers 255.
std::uint8_t x86_dwarf_register_number(std::uint32_t r);
std::uint8_t x86_dwarf_register_number_or_none(std::uint32_t r);

// The code-generator names of the register helpers: the assembler name is
// the standard name, the name lookup the standard-name lookup.
shortstring assembler_name_of_register(std::uint32_t r);
std::uint32_t find_register_by_name(const shortstring& name);

// Sizes of registers and operands.
enum TRegisterType : std::uint8_t;
enum TSubRegister : std::uint8_t;
enum TCgSize : std::uint8_t;
// The sub-register that a value of the size occupies in a register of the
// type (internal errors 2009071901, 2009071902, 200301231 for sizes without
// one).
TSubRegister x86_cgsize_to_subregister(TRegisterType type, TCgSize size);
// The size a register holds (internal error 2003031801 for a number that is
// no register of a known type).
TCgSize x86_register_cgsize(std::uint32_t r);
// The operand size of a register (internal error 200303181 for an unknown
// type).
topsize x86_register_operand_size(std::uint32_t r);
TSubRegister subregister_for_tcgsize(TRegisterType type, TCgSize size);
TCgSize tcgsize_of_register(std::uint32_t r);
// The operand size of each code-generator size, and the bit count of each
// operand size (0 where it has none).
extern const topsize tcgsize_to_topsize[38];
extern const std::uint16_t topsize_bits[topsize_count];

// Conditions and flags.
TAsmCond invert_x86_condition(TAsmCond c);
bool x86_conditions_equal(TAsmCond a, TAsmCond b);
void invert_x86_flags(TResFlags& f);
// The condition of an integer flag result; a floating-point one is internal
// error 2014041301.
TAsmCond x86_flags_to_condition(TResFlags f);

// Segment registers: es, cs, ss, ds, fs, gs.  es, ss and ds are equivalent
// (one flat data segment); a register that is none of the six is internal
// error 2013062301.
bool is_x86_segment_register(std::uint32_t r);
bool x86_segment_registers_equivalent(std::uint32_t a, std::uint32_t b);

// call, lcall, jmp, ljmp, jcxz, jecxz, the loop family and A_Jcc.
bool is_x86_jump_or_call_opcode(TAsmOp op);

// String instructions: the sized forms (A_MOVSB ... A_STOSW) and the
// generic forms (A_MOVS, A_CMPS, A_SCAS, A_LODS, A_STOS, A_INS, A_OUTS).
bool is_x86_any_string_instruction(TAsmOp op);
bool is_x86_sized_string_instruction(TAsmOp op);
bool is_x86_string_instruction(TAsmOp op);
// The generic form of a sized form (internal error 2017101201 otherwise).
TAsmOp x86_string_instruction_generic_form(TAsmOp op);
// The operand size of a sized form (internal error 2017101202 otherwise).
topsize x86_string_instruction_operand_size(TAsmOp op);
// The operand count of a generic form (internal error 2017101203 otherwise).
int x86_string_instruction_operand_count(TAsmOp op);
// The position, in Intel operand order, of the operand addressed through
// esi, whose segment may be overridden, and of the one addressed through
// es:edi; 255 for none (internal errors 2017101102 and 2017101202 for
// another opcode).
std::uint8_t x86_string_instruction_source_operand(TAsmOp op);
std::uint8_t x86_string_instruction_destination_operand(TAsmOp op);

}  // namespace qxc
