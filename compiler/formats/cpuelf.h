// The i386 part of ELF output: the values of the ELF target description,
// the R_386 relocation numbers of the object model's relocations, and the
// registration of the internal ELF assembler.
#pragma once

#include <cstdint>
#include <string>

#include "driver/systems.h"
#include "output/ogbase.h"

namespace qxc {

// The ELF i386 relocation numbers.
inline constexpr std::uint32_t R_386_NONE = 0, R_386_32 = 1, R_386_PC32 = 2, R_386_GOT32 = 3, R_386_PLT32 = 4,
                               R_386_COPY = 5, R_386_GLOB_DAT = 6, R_386_JMP_SLOT = 7, R_386_RELATIVE = 8,
                               R_386_GOTOFF = 9, R_386_GOTPC = 10, R_386_TLS_TPOFF = 14, R_386_TLS_IE = 15,
                               R_386_TLS_LE = 17, R_386_TLS_LE_32 = 34, R_386_IRELATIVE = 42;

// The relocation number of the object file: a relocation read from a file
// keeps its own, the others by their kind (internal error 2012082301 for a
// kind without an i386 number).
std::uint32_t i386_elf_relocation_type(const TObjRelocation& relocation);

// The internal assembler of ELF objects.
extern const tasminfo i386_elf_assembler_info;

// The i386 values of the ELF target description.
void install_i386_elf_target();
// Installs them and registers the internal assembler.
void cpuelf_initialisation();

}  // namespace qxc
