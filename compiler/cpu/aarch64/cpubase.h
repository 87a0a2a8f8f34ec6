// The AArch64 vocabulary that the code-generator core stores in its records:
// opcodes, condition codes, flag conditions, the address parts of references,
// the operand limit and the range of processor registers.
#pragma once

#include <cstdint>

#include "driver/shortstr.h"

namespace qxc {

// Opcodes; the instruction model adds its values after A_NONE.
enum TAsmOp : std::uint8_t { A_NONE };

// Condition codes of instructions.
enum TAsmCond : std::uint8_t {
  C_None, C_EQ, C_NE, C_HS, C_LO, C_MI, C_PL, C_VS, C_VC, C_HI, C_LS, C_GE, C_LT, C_GT, C_LE, C_AL, C_NV
};

// What a comparison leaves in the flags for later use.
enum TResFlags : std::uint8_t { F_EQ, F_NE, F_CS, F_CC, F_MI, F_PL, F_VS, F_VC, F_HI, F_LS, F_GE, F_LT, F_GT, F_LE };

// Address modes and the extension or shift of an index register.
enum taddressmode : std::uint8_t { AM_OFFSET, AM_PREINDEXED, AM_POSTINDEXED };
enum tshiftmode : std::uint8_t {
  SM_None, SM_LSL, SM_LSR, SM_ASR, SM_UXTB, SM_UXTH, SM_UXTW, SM_UXTX, SM_SXTB, SM_SXTH, SM_SXTW, SM_SXTX
};

// Operand records an instruction can hold.
inline constexpr int max_operands = 6;
// The highest processor super-register number (the stack pointer); the
// register sets of the allocator cover 0 up to it.
inline constexpr int highest_cpu_superregister = 32;

// The assembler name of a register (given as its 32-bit number); virtual
// registers and registers outside the table get their listing name.
shortstring assembler_name_of_register(std::uint32_t r);

// The frame-pointer and stack-pointer registers (x29 and sp) as whole
// integer registers; the register tables will name them.
inline constexpr std::uint32_t NR_FRAME_POINTER_REG = 0x0105001D;
inline constexpr std::uint32_t NR_STACK_POINTER_REG = 0x01050020;

// The first virtual super-register number of each register type; the
// numbers below are processor registers.
inline constexpr std::uint16_t first_virtual_int_superregister = 33;
inline constexpr std::uint16_t first_virtual_fpu_superregister = 32;
inline constexpr std::uint16_t first_virtual_mm_superregister = 32;

// The register of a (lower-case) register name, 0 when the name is unknown.
// Until the register table exists only the frame pointer ("x29") and
// the stack pointer ("sp") are known.
std::uint32_t find_register_by_name(const shortstring& name);

// The sub-register that a value of the size occupies in a register of the
// type, and the size a register holds.  Least forms until the register
// tables exist: integer and address registers by byte count, vector
// registers by scalar or whole, others without sub-register.
enum TRegisterType : std::uint8_t;
enum TSubRegister : std::uint8_t;
enum TCgSize : std::uint8_t;
TSubRegister subregister_for_tcgsize(TRegisterType type, TCgSize size);
TCgSize tcgsize_of_register(std::uint32_t r);

}  // namespace qxc
