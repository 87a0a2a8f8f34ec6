// The AArch64 vocabulary: register numbers with their names and DWARF
// numbers, opcodes with their mnemonics, condition codes and flag
// conditions, operand postfixes, address, shift and extend modes, and the
// operand-size helpers, among them the logical-immediate test.  Everything
// here is constant tables and pure functions.
//
// The AArch64 vocabulary: the 231-entry register table with names and DWARF
// numbers and its searches by number and name, `TAsmOp` with the mnemonics
// (`opcode_text`), `TAsmCond`, `TResFlags` and their inversions,
// `TOpPostfix`, address, shift and extend modes, `tshifterop`, the address
// parts of references, `subregister_for_tcgsize`, `tcgsize_of_register`,
// `tcgsize_log2_size` and `is_logical_immediate`.
#pragma once

#include <cstdint>

#include "driver/shortstr.h"

namespace qxc {

// Opcodes; the mnemonic of each is opcode_text.
enum TAsmOp : std::uint8_t {
  A_NONE, A_B, A_CBZ, A_CBNZ, A_TBZ, A_TBNZ, A_BL, A_BLR, A_BR, A_RET, A_BRK, A_HLT, A_HVC, A_SMC,
  A_SVC, A_ERET, A_DCPS1, A_DCPS2, A_DCPS3, A_DRPS, A_DC, A_AT, A_TLBI, A_HINT, A_CLREX, A_DSB,
  A_DMB, A_ISB, A_LDR, A_STR, A_LDUR, A_STUR, A_LDP, A_STP, A_LDNP, A_STNP, A_LDTR, A_STTR, A_LDXR,
  A_LDXP, A_STXR, A_STXP, A_LDAR, A_STLR, A_LDAXR, A_STLXR, A_STLXP, A_LD1, A_LD2, A_LD3, A_LD4,
  A_ST1, A_ST2, A_ST3, A_ST4, A_LD1R, A_LD2R, A_LD3R, A_LD4R, A_PRFM, A_PRFUM, A_ADD, A_SUB, A_CMP,
  A_CMN, A_AND, A_EOR, A_ORR, A_ORN, A_TST, A_MOVZ, A_MOVN, A_MOVK, A_MRS, A_MSR, A_ADRP, A_ADR,
  A_BFM, A_SBFM, A_UBFM, A_EXTR, A_ADC, A_SBC, A_BIC, A_EON, A_ASRV, A_LSLV, A_LSRV, A_RORV,
  A_MADD, A_MSUB, A_SMADDL, A_SMSUBL, A_SMULH, A_UMADDL, A_UMSUBL, A_UMULH, A_SDIV, A_UDIV, A_CLS,
  A_CLZ, A_RBIT, A_REV, A_REV16, A_REV32, A_CSEL, A_CSINC, A_CSINV, A_CSNEG, A_CCMN, A_CCMP, A_NOP,
  A_YIELD, A_WFE, A_WFI, A_SEV, A_SEVL, A_MOV, A_BFI, A_BFXIL, A_SBFIZ, A_SBFX, A_UBFIZ, A_UBFX,
  A_ASR, A_LSL, A_LSR, A_ROR, A_SXT, A_UXT, A_NEG, A_NGC, A_MVN, A_MNEG, A_MUL, A_SMNEGL, A_SMULL,
  A_UMNEGL, A_UMULL, A_CSET, A_CSETM, A_CINC, A_CINV, A_CNEG, A_FMOV, A_FCVT, A_FCVTAS, A_FCVTAU,
  A_FCVTMS, A_FCVTMU, A_FCVTNS, A_FCVTNU, A_FCVTPS, A_FCVTPU, A_FCVTZS, A_FCVTZU, A_SCVTF, A_UCVTF,
  A_FRINTA, A_FRINTI, A_FRINTM, A_FRINTN, A_FRINTP, A_FRINTX, A_FRINTZ, A_FABS, A_FNEG, A_FSQRT,
  A_FADD, A_FDIV, A_FMUL, A_FNMUL, A_FSUB, A_FMAX, A_FMIN, A_FMINNM, A_FMADD, A_FMSUB, A_FNMADD,
  A_FNMSUB, A_FCMP, A_FCMPE, A_FCCMP, A_FCCMPE, A_FCSEL, A_UMOV, A_INS, A_MOVI
};
inline constexpr int TAsmOp_count = static_cast<int>(A_MOVI) + 1;
// The mnemonic of an opcode ("none" for A_NONE).
const char* opcode_text(TAsmOp op);

// Condition codes of instructions.
enum TAsmCond : std::uint8_t {
  C_None, C_EQ, C_NE, C_HS, C_LO, C_MI, C_PL, C_VS, C_VC, C_HI, C_LS, C_GE, C_LT, C_GT, C_LE, C_AL, C_NV
};
// The assembler text of a condition ("" for C_None).
const char* condition_text(TAsmCond c);

// What a comparison leaves in the flags for later use; each maps in order to
// C_EQ .. C_LE.
enum TResFlags : std::uint8_t { F_EQ, F_NE, F_CS, F_CC, F_MI, F_PL, F_VS, F_VC, F_HI, F_LS, F_GE, F_LT, F_GT, F_LE };

// Operand postfixes: the flag-setting form, and the access width and
// signedness of loads and stores (and the width of A_SXT/A_UXT).
enum TOpPostfix : std::uint8_t { PF_None, PF_S, PF_B, PF_SB, PF_H, PF_SH, PF_W, PF_SW };
inline constexpr int TOpPostfix_count = static_cast<int>(PF_SW) + 1;
const char* postfix_text(TOpPostfix pf);

// Address modes and the extension or shift of an index register.
enum taddressmode : std::uint8_t { AM_OFFSET, AM_PREINDEXED, AM_POSTINDEXED };
enum tshiftmode : std::uint8_t {
  SM_None, SM_LSL, SM_LSR, SM_ASR, SM_UXTB, SM_UXTH, SM_UXTW, SM_UXTX, SM_SXTB, SM_SXTH, SM_SXTW, SM_SXTX
};
enum tupdatereg : std::uint8_t { UR_None, UR_Update };

// The shifter operand of an instruction.  Packed into 16 bits the mode is
// the low byte and the amount the high byte.
struct tshifterop {
  tshiftmode shiftmode;
  std::uint8_t shiftimm;
};
inline void shifterop_reset(tshifterop& so) {
  so.shiftmode = SM_None;
  so.shiftimm = 0;
}

// Operand records an instruction can hold.
inline constexpr int max_operands = 6;
// The highest processor super-register number (the stack pointer); the
// register sets of the allocator cover 0 up to it.
inline constexpr int highest_cpu_superregister = 32;

// Some registers by number: the frame pointer x29, the link register x30,
// the stack pointer, the zero register, the scratch register x16 for large
// immediates, x8 for a result returned in memory, and the flags.
inline constexpr std::uint32_t NR_X0 = 0x01050000;
inline constexpr std::uint32_t NR_W0 = 0x01040000;
inline constexpr std::uint32_t NR_X8 = 0x01050008;
inline constexpr std::uint32_t NR_X16 = 0x01050010;
inline constexpr std::uint32_t NR_X29 = 0x0105001D;
inline constexpr std::uint32_t NR_X30 = 0x0105001E;
inline constexpr std::uint32_t NR_XZR = 0x0105001F;
inline constexpr std::uint32_t NR_WZR = 0x0104001F;
inline constexpr std::uint32_t NR_SP = 0x01050020;
inline constexpr std::uint32_t NR_WSP = 0x01040020;
inline constexpr std::uint32_t NR_NZCV = 0x05000000;
inline constexpr std::uint32_t NR_FPCR = 0x05000001;
inline constexpr std::uint32_t NR_FPSR = 0x05000002;
inline constexpr std::uint32_t NR_TPIDR_EL0 = 0x05000003;
inline constexpr std::uint32_t NR_FRAME_POINTER_REG = NR_X29;
inline constexpr std::uint32_t NR_STACK_POINTER_REG = NR_SP;
// The 32-bit form of the register that holds an integer function result.
inline constexpr std::uint32_t NR_FUNCTION_RESULT32_REG = NR_W0;
inline constexpr std::uint32_t NR_LINK_REGISTER = NR_X30;

// The first virtual super-register number of each register type; the
// numbers below are processor registers.
inline constexpr std::uint16_t first_virtual_int_superregister = 33;
inline constexpr std::uint16_t first_virtual_fpu_superregister = 32;
inline constexpr std::uint16_t first_virtual_mm_superregister = 32;

// The register table: 231 entries, entry 0 "INVALID".
inline constexpr int register_table_size = 231;
struct tregistertableentry {
  const char* name;
  std::uint32_t number;
  std::int8_t dwarf_number;
};
const tregistertableentry& register_table_entry(int index);

// Table index of a register number or of a standard name; 0 when absent.
int register_table_index_by_number(std::uint32_t r);
int register_table_index_by_name(const shortstring& name);

// The register of a standard name, 0 (no register) when the name is unknown.
std::uint32_t find_register_by_name(const shortstring& name);

// The standard name of a register (given as its 32-bit number); numbers not
// in the table (virtual registers, odd sub-registers) get their listing name.
shortstring assembler_name_of_register(std::uint32_t r);

// The DWARF number of a register; a register without one is an internal
// error, except for the unchecked form, which answers -1.
int dwarf_register_number(std::uint32_t r);
int dwarf_register_number_unchecked(std::uint32_t r);

// The sub-register that a value of the size occupies in a register of the
// type, and the size a register holds.
enum TRegisterType : std::uint8_t;
enum TSubRegister : std::uint8_t;
enum TCgSize : std::uint8_t;
TSubRegister subregister_for_tcgsize(TRegisterType type, TCgSize size);
TCgSize tcgsize_of_register(std::uint32_t r);

// The log2 of the access size in bytes of the scalar sizes OS_NO .. OS_F128.
int tcgsize_log2_size(TCgSize size);

// Flag conditions and condition codes.
void inverse_flags(TResFlags& f);
TAsmCond condition_of_flags(TResFlags f);
TAsmCond inverse_condition(TAsmCond c);

// Whether the value is encodable as a logical (bitmask) immediate of an
// operation of the size: 64-bit for OS_64 and OS_S64, else the low 32 bits.
bool is_logical_immediate(std::uint64_t value, TCgSize size);

}  // namespace qxc
