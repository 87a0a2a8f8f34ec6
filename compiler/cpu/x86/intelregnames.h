// The Intel-syntax spelling of the x86 registers, both ways: the name of a
// register number for the Intel-syntax writers, and the register of a name
// typed in an Intel-syntax assembler block.
//
// The Intel spelling of the x86 registers: `intel_register_names` and
// `intel_register_name_index` (the register table's standard names and
// name-sorted index, which the Intel names equal letter for letter),
// `find_intel_register_index` (exact, case-sensitive lower-bound search; 0
// for unknown names), `intel_register_by_name`, `intel_register_name` (the
// listing text for registers outside the table).
#pragma once

#include <array>
#include <cstdint>

#include "cpu/x86/cpubase.h"
#include "driver/shortstr.h"

namespace qxc {

// One name per index of the x86 register table ("INVALID" at 0, then "al",
// "ah" ... "ymm7"), and the table's indexes in byte order of their names.
// The Intel spellings are the standard names letter for letter, so both are
// the register table's own columns.
extern const std::array<const char*, x86_register_table_size>& intel_register_names;
extern const std::array<std::uint8_t, x86_register_table_size>& intel_register_name_index;

// The table index of a name (exact, case-sensitive: callers lower-case
// first), 0 when it names no register.
int find_intel_register_index(const shortstring& name);
// The register number of a name, 0 (no register) when it names none.
std::uint32_t intel_register_by_name(const shortstring& name);
// The Intel name of a register; one outside the table (a virtual register,
// or number 0) gets its listing text.
shortstring intel_register_name(std::uint32_t r);

}  // namespace qxc
