// The PowerPC64 vocabulary that the code-generator core stores in its records:
// opcodes, condition codes, flag conditions, the operand limit and the range
// of processor registers.  The instruction model fills in the values.
#pragma once

#include <cstdint>

#include "driver/shortstr.h"

namespace qxc {

// Opcodes; the instruction model adds its values after A_NONE.
enum TAsmOp : std::uint16_t { A_NONE };

// Condition codes of instructions; the instruction model adds the others.
enum TAsmCond : std::uint8_t { C_None };

// What a comparison leaves in the flags; the instruction model adds the others.
enum TResFlags : std::uint8_t { F_NONE };

// Operand records an instruction can hold.
inline constexpr int max_operands = 5;
// The highest processor super-register number the register sets cover.
inline constexpr int highest_cpu_superregister = 31;

// The assembler name of a register (given as its 32-bit number); virtual
// registers and registers outside the table get their listing name.
shortstring assembler_name_of_register(std::uint32_t r);

// The frame-pointer and stack-pointer registers (r31 and r1) as whole
// integer registers; the register tables will name them.
inline constexpr std::uint32_t NR_FRAME_POINTER_REG = 0x0105001F;
inline constexpr std::uint32_t NR_STACK_POINTER_REG = 0x01050001;

// The first virtual super-register number of each register type; the
// numbers below are processor registers.
inline constexpr std::uint16_t first_virtual_int_superregister = 32;
inline constexpr std::uint16_t first_virtual_fpu_superregister = 32;
inline constexpr std::uint16_t first_virtual_mm_superregister = 32;

// The register of a (lower-case) register name, 0 when the name is unknown.
// Until the register table exists only the frame pointer ("r31") and
// the stack pointer ("r1") are known.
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
