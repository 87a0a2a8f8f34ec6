// The PowerPC vocabulary: opcodes, branch conditions and their inversion,
// the outcome of a comparison in a condition-register field, the register
// table with its numbers, standard names and debug numbers, and the small
// predicates the instruction class, the code generators and the writers ask.
// Everything here is constant tables and pure functions.
//
// The back end lives in namespace qxc::powerpc64; the end of this header
// names in qxc the vocabulary that the processor-independent code uses.
//
// The PowerPC vocabulary: `TAsmOp` (`A_NONE` names `A_None` for the
// processor-independent code), `TAsmCondFlag`, `TDirHint`, the four-byte
// `TAsmCond` (hint, simple, condition and field or bit, or BO and BI;
// `no_condition`), `TResFlags` (field and outcome); the 110-entry register
// table, built at compile time from one description of its groups (standard,
// assembler and numeric names, number, stabs and DWARF numbers) with its
// sorted standard-name index; `register_index_by_number`,
// `find_register_by_name` (case-sensitive), `standard_name_of_register`,
// `dwarf_register_number`(`_unchecked`), `stabs_register_number`,
// `tcgsize_of_register` (vector registers of the table's type 3 as well as
// `R_MMREGISTER`), `subregister_for_tcgsize` (always `R_SUBNONE`),
// `is_cr_field_register`; `opcode_transfers_control`, `invert_result_flags`,
// `invert_condition` (a BO/BI condition by its "branch if true" bit, only
// where the counter is not tested and the condition is), `same_condition`,
// `condition_from_flags`, `condition_from_bo_bi`, `condition_for_cr_field`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "driver/shortstr.h"

namespace qxc {
enum TRegisterType : std::uint8_t;
enum TSubRegister : std::uint8_t;
enum TCgSize : std::uint8_t;
}  // namespace qxc

namespace qxc::powerpc64 {

// Opcodes, in the order of cpu/powerpc64/ppcops.def; the mnemonic of each
// is opcode_text (cpu/powerpc64/ppcregtables.h).
enum TAsmOp : std::uint16_t {
#define PPC_OPCODE(name) name,
#include "cpu/powerpc64/ppcops.def"
};
inline constexpr int TAsmOp_count = static_cast<int>(A_LWSYNC) + 1;
static_assert(TAsmOp_count == 411);
// The processor-independent code's name for "no opcode".
inline constexpr TAsmOp A_NONE = A_None;

// The conditions a branch can test.  C_LT .. C_NU test a condition-register
// field, C_T .. C_DZF a condition-register bit (and the counting forms the
// count register).
enum TAsmCondFlag : std::uint8_t {
  C_None, C_LT, C_LE, C_EQ, C_GE, C_GT, C_NL, C_NE, C_NG, C_SO, C_NS, C_UN, C_NU, C_T, C_F, C_DNZ, C_DNZT, C_DNZF,
  C_DZ, C_DZT, C_DZF
};
inline constexpr int TAsmCondFlag_count = static_cast<int>(C_DZF) + 1;
static_assert(TAsmCondFlag_count == 21);

// The static branch-prediction hint.
enum TDirHint : std::uint8_t { DH_None, DH_Minus, DH_Plus };

// The condition of a branch, four bytes: the hint, whether the condition is
// simple, then either the condition and the field (cr, 1 = CR0 .. 8 = CR7)
// or bit (crbit) it tests, or the raw BO and BI fields.
struct TAsmCond {
  TDirHint dirhint;
  bool simple;
  union {
    TAsmCondFlag cond;  // simple
    std::uint8_t bo;    // not simple
  };
  union {
    std::uint8_t cr;     // simple, C_LT .. C_NU
    std::uint8_t crbit;  // simple, C_T .. C_DZF
    std::uint8_t bi;     // not simple
  };
};
static_assert(sizeof(TAsmCond) == 4);

// The condition of instructions that have none: simple, C_None.
inline constexpr TAsmCond no_condition = {DH_None, true, {C_None}, {0}};

// What a comparison leaves in a condition-register field.
enum TResFlagsEnum : std::uint8_t {
  F_EQ, F_NE, F_LT, F_LE, F_GT, F_GE, F_SO, F_FX, F_FEX, F_VX, F_OX, F_FA, F_FAE, F_FB, F_FBE
};
inline constexpr int TResFlagsEnum_count = static_cast<int>(F_FBE) + 1;
static_assert(TResFlagsEnum_count == 15);

// The field (cr: 1 = CR0 .. 8 = CR7; 0, the whole CR register, is an
// error) and the outcome held in it.
struct TResFlags {
  std::uint8_t cr;
  TResFlagsEnum flag;
};
static_assert(sizeof(TResFlags) == 2);

// ---------------------------------------------------------------------------
// Registers.  A number packs the type (bits 31-24) and the super-register
// (bits 15-0); PowerPC registers carry no sub-register.

inline constexpr std::uint32_t ppc_register(std::uint8_t type, std::uint16_t n) {
  return (static_cast<std::uint32_t>(type) << 24) | n;
}
inline constexpr std::uint8_t ppc_int_type = 1;      // R_INTREGISTER
inline constexpr std::uint8_t ppc_fpu_type = 2;      // R_FPUREGISTER
inline constexpr std::uint8_t ppc_vector_type = 3;   // the vector registers' type in the table
inline constexpr std::uint8_t ppc_special_type = 5;  // R_SPECIALREGISTER

inline constexpr std::uint32_t NR_NO = 0;
constexpr std::uint32_t NR_R(int n) { return ppc_register(ppc_int_type, static_cast<std::uint16_t>(n)); }
constexpr std::uint32_t NR_F(int n) { return ppc_register(ppc_fpu_type, static_cast<std::uint16_t>(n)); }
constexpr std::uint32_t NR_M(int n) { return ppc_register(ppc_vector_type, static_cast<std::uint16_t>(n)); }
// CR0 .. CR7 by field number 0 .. 7.
constexpr std::uint32_t NR_CRF(int field) {
  return ppc_register(ppc_special_type, static_cast<std::uint16_t>(field + 1));
}
inline constexpr std::uint32_t NR_R0 = NR_R(0);
inline constexpr std::uint32_t NR_R1 = NR_R(1);    // the stack pointer
inline constexpr std::uint32_t NR_R2 = NR_R(2);    // the TOC pointer
inline constexpr std::uint32_t NR_R3 = NR_R(3);    // the first argument and the result
inline constexpr std::uint32_t NR_R11 = NR_R(11);
inline constexpr std::uint32_t NR_R12 = NR_R(12);  // the entry address of an indirect call
inline constexpr std::uint32_t NR_R31 = NR_R(31);
inline constexpr std::uint32_t NR_CR = ppc_register(ppc_special_type, 0);
inline constexpr std::uint32_t NR_CR0 = NR_CRF(0);
inline constexpr std::uint32_t NR_CR1 = NR_CRF(1);
inline constexpr std::uint32_t NR_CR7 = NR_CRF(7);
inline constexpr std::uint32_t NR_XER = ppc_register(ppc_special_type, 9);
inline constexpr std::uint32_t NR_LR = ppc_register(ppc_special_type, 10);
inline constexpr std::uint32_t NR_CTR = ppc_register(ppc_special_type, 11);
inline constexpr std::uint32_t NR_FPSCR = ppc_register(ppc_special_type, 12);
// r31 is the register a frame pointer would take; the routines of this back
// end address their frames from the stack pointer (tcpuprocinfo), and the
// allocator hands r31 out like any callee-saved register.
inline constexpr std::uint32_t NR_FRAME_POINTER_REG = NR_R31;
inline constexpr std::uint32_t NR_STACK_POINTER_REG = NR_R1;
// The register that holds an integer function result, in any width.
inline constexpr std::uint32_t NR_FUNCTION_RESULT32_REG = NR_R3;
inline constexpr std::uint32_t NR_RTOC = NR_R2;

// Operand records an instruction can hold.
inline constexpr int max_operands = 5;
// The highest processor super-register number the register sets cover.
inline constexpr int highest_cpu_superregister = 31;

// The first virtual super-register number of each register type; the
// numbers below are processor registers.
inline constexpr std::uint16_t first_virtual_int_superregister = 32;
inline constexpr std::uint16_t first_virtual_fpu_superregister = 32;
inline constexpr std::uint16_t first_virtual_mm_superregister = 32;

// The register table: 110 entries in register-number order, entry 0
// "INVALID".  The stabs and DWARF numbers are two tables of the same
// contents (-1: none).
inline constexpr int register_table_size = 110;
struct tregistertableentry {
  char standard_name[15];
  char assembler_name[8];
  char numeric_name[8];  // the assembler name when registers are written as numbers
  std::uint32_t number;
  std::int8_t stabs_number;
  std::int8_t dwarf_number;
};
const tregistertableentry& register_table_entry(int index);

// A name column of the table as text (the columns are zero-padded).
template <std::size_t N>
constexpr std::string_view register_name_text(const char (&column)[N]) {
  std::size_t length = 0;
  while (length < N && column[length] != '\0') ++length;
  return std::string_view(column, length);
}

// Table index of a register number (binary search); 0 when absent.
int register_index_by_number(std::uint32_t r);
// The register of a standard name (case-sensitive: "r9", "F0", "CR7"); 0
// when the name is unknown.
std::uint32_t find_register_by_name(const shortstring& name);
// The standard name; a number outside the table gets its listing name.
shortstring standard_name_of_register(std::uint32_t r);
// The DWARF number of a register; a register without one is internal error
// 200603251, except for the unchecked form, which answers -1.
int dwarf_register_number(std::uint32_t r);
int dwarf_register_number_unchecked(std::uint32_t r);
// The stabs number (-1: none).
int stabs_register_number(std::uint32_t r);

// The size a register holds: OS_64, OS_F64 or OS_M128 by type (internal
// error 200303181 for other types), and the sub-register of a value of a
// size, which on PowerPC is always R_SUBNONE.
TCgSize tcgsize_of_register(std::uint32_t r);
TSubRegister subregister_for_tcgsize(TRegisterType type, TCgSize size);

// The assembler name of a register (cpu/powerpc64/ppcregtables.cpp).
shortstring assembler_name_of_register(std::uint32_t r);

// Whether r is one of the fields CR0 .. CR7.
bool is_cr_field_register(std::uint32_t r);

// ---------------------------------------------------------------------------
// Conditions and flags.

// The branch, trap and conditional-branch opcodes a writer or reader
// treats as jumps (a_b .. a_bclrl, a_tw, a_twi, a_bf, a_bt).
bool opcode_transfers_control(TAsmOp op);

// The negation of the outcome in place: EQ/NE, LT/GE, LE/GT, FA/FBE,
// FAE/FB; the other flags have none (internal error 2014041901).
void invert_result_flags(TResFlags& flags);

// The opposite condition, hint and field kept.  C_DNZ and C_DZ have none
// (internal error 2005022501).  A condition given by its BO and BI fields
// is inverted by flipping the "branch if true" bit of BO, which only a
// form that tests the condition bit and not the count register has; every
// other BO is internal error 2005022501 as well.
TAsmCond invert_condition(const TAsmCond& c);

// Both simple, the same condition and the same field or bit.
bool same_condition(const TAsmCond& a, const TAsmCond& b);

// The branch condition of a comparison's outcome (internal error 200112301
// for the flags after F_SO); flags of the whole CR register are reported
// as an error and still converted.
TAsmCond condition_from_flags(const TResFlags& flags);

// A condition given by its BO and BI fields; the hint is kept.
void condition_from_bo_bi(std::uint8_t bo, std::uint8_t bi, TAsmCond& c);

// A simple condition on a condition-register field (0 .. 7), or for the
// bit-testing conditions on the bit number.
void condition_for_cr_field(TAsmCondFlag cond, std::uint8_t field, TAsmCond& c);

}  // namespace qxc::powerpc64

namespace qxc {
using powerpc64::TAsmOp;
using powerpc64::TAsmCond;
using powerpc64::TResFlags;
using powerpc64::A_NONE;
using powerpc64::max_operands;
using powerpc64::highest_cpu_superregister;
using powerpc64::first_virtual_int_superregister;
using powerpc64::first_virtual_fpu_superregister;
using powerpc64::first_virtual_mm_superregister;
using powerpc64::NR_FRAME_POINTER_REG;
using powerpc64::NR_STACK_POINTER_REG;
using powerpc64::NR_FUNCTION_RESULT32_REG;
using powerpc64::find_register_by_name;
using powerpc64::subregister_for_tcgsize;
using powerpc64::tcgsize_of_register;
using powerpc64::assembler_name_of_register;
}  // namespace qxc
