// The AT&T spelling of the x86 instructions, shared by the AT&T writer and
// the AT&T inline-assembler reader: the opcode names, the size-suffix
// classes and texts, the suffix tables of the reader, and the register names
// with their search.
//
// The AT&T spelling: `att_opcode_names`, the suffix classes
// `att_opcode_suffix_classes`, the suffix texts, the reader's suffix tables,
// the AT&T register names with their name-sorted index,
// `find_att_register_by_name` and `att_register_name`.
#pragma once

#include <cstdint>

#include "cpu/x86/cpubase.h"
#include "driver/shortstr.h"

namespace qxc {

// The AT&T name of every opcode (at most 16 characters).
extern const char* const att_opcode_names[TAsmOp_count];

// Whether an opcode's AT&T mnemonic carries a size suffix, and which family
// of suffixes.
enum TAttSuffix : std::uint8_t { AttSufNONE, AttSufINT, AttSufFPU, AttSufFPUint, AttSufINTdual, AttSufMM };
extern const TAttSuffix att_opcode_suffix_classes[TAsmOp_count];

// The suffix written behind a mnemonic for each operand size.
extern const char* const att_size_suffix_texts[topsize_count];

// The reader's suffix list ("", "BW", "BL", "WL", "B", "W", "L", "S", "Q",
// "T", "X", "Y", "Z") and the operand size each suffix means in the
// integer, floating-point, floating-point integer and vector classes.
inline constexpr int att_suffix_count = 13;
extern const char* const att_suffix_texts[att_suffix_count];
enum tattsuffixtable : std::uint8_t { att_sizes_integer, att_sizes_fpu, att_sizes_fpu_integer, att_sizes_vector };
extern const topsize att_suffix_sizes[4][att_suffix_count];

// The AT&T register names ("%" and the standard name; "INVALID" for entry
// 0) and their indexes sorted by name.
extern const std::array<const char*, x86_register_table_size> att_register_names;
extern const std::array<std::uint8_t, x86_register_table_size> att_register_name_index;
// The register of an AT&T name (lower case, with its "%"), 0 when unknown.
std::uint32_t find_att_register_by_name(const shortstring& name);
// The AT&T name of a register; one outside the table (virtual) is "%" and
// its listing name.
shortstring att_register_name(std::uint32_t r);

}  // namespace qxc
