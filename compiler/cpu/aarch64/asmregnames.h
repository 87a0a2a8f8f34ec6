// The register names of the AArch64 assembler syntax: looking a name up in
// the register table (for the inline-assembler reader) and the name written
// for a register.
//
// The register names of the assembler syntax:
// `assembler_register_index_by_name`, `assembler_register_by_name` (for the
// inline-assembler reader), `assembler_register_name`.
#pragma once

#include <cstdint>

#include "codegen/cgbase.h"
#include "driver/shortstr.h"

namespace qxc {

// The register table index of a name (byte-wise, case-sensitive), 0 when
// the table holds no register of that name.
int assembler_register_index_by_name(const shortstring& name);
// The register of a name; the "INVALID" entry's number (no register) when absent.
TRegister assembler_register_by_name(const shortstring& name);
// The name of a register of the table; a virtual register gets its listing name.
shortstring assembler_register_name(TRegister r);

}  // namespace qxc
