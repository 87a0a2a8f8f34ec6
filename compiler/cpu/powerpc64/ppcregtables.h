// The PowerPC names of the assembler syntax: register names with their
// search, the mnemonic of every opcode and the condition names.
//
// The assembler names: `find_register_by_assembler_name` (the stepping search
// over the assembler-name index), `assembler_name_of_register` (bare numbers
// for r and f when the module is cut into pieces outside Darwin),
// `opcode_text` (the mnemonic made from the opcode's name), the lower- and
// upper-case condition names.
#pragma once

#include <cstdint>

#include "cpu/powerpc64/cpubase.h"
#include "driver/shortstr.h"

namespace qxc::powerpc64 {

// The register of a GNU-assembler name ("r3", "f1", "v31", "cr7", "lr",
// "fpscr"), 0 when not found.
std::uint32_t find_register_by_assembler_name(const shortstring& name);

// The table positions in the byte-wise order of the assembler names.
const std::uint8_t* assembler_name_search_index();

// The GNU-assembler text of an opcode ("add.", "stdcx.", "<none>").
const char* opcode_text(TAsmOp op);

// The condition names of branch mnemonics, lowercase for the writer and
// uppercase for the inline-assembler reader ("" for C_None).
extern const char* const condition_names[TAsmCondFlag_count];
extern const char* const condition_names_upper[TAsmCondFlag_count];

}  // namespace qxc::powerpc64
