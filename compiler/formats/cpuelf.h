// The i386 part of ELF output: the values of the ELF target description,
// the R_386 relocation numbers of the object model's relocations, the
// executable output's PLT, GOT and relocations, and the registration of the
// internal ELF assembler.
//
// The i386 ELF description (`install_i386_elf_target`: page size 0x1000,
// image base 0x08048000, machine 3, implicit addends, the dynamic relocation
// types), `i386_elf_relocation_type` (the R_386 numbers of the object model's
// relocations; `RELOC_PIC_PAIR` as R_386_GOTOFF), the description of the
// internal assembler `as_i386_elf32` ("ELF") registered with `TElfAssembler`
// by `cpuelf_initialisation`, which also installs `TElfExeOutput386` as
// `elf_exe_output_class`: the relocation scan (PLT and data-reference marks,
// GOT slots, the dynamic records of a shared library), the PLT entries,
// `write_got_entry_once` (a TLS slot of an imported variable always gets
// R_386_TLS_TPOFF) and the relocation fix-up of every R_386 type the linker
// knows (a field outside its section is an error naming it).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "driver/systems.h"
#include "output/ogbase.h"
#include "output/ogelf.h"

namespace qxc {

// The ELF i386 relocation numbers.
inline constexpr std::uint32_t R_386_NONE = 0, R_386_32 = 1, R_386_PC32 = 2, R_386_GOT32 = 3, R_386_PLT32 = 4,
                               R_386_COPY = 5, R_386_GLOB_DAT = 6, R_386_JMP_SLOT = 7, R_386_RELATIVE = 8,
                               R_386_GOTOFF = 9, R_386_GOTPC = 10, R_386_TLS_TPOFF = 14, R_386_TLS_IE = 15,
                               R_386_TLS_LE = 17, R_386_TLS_LE_32 = 34, R_386_IRELATIVE = 42,
                               R_386_GOT32X = 43;

// The relocation number of the object file: a relocation read from a file
// keeps its own, the others by their kind (internal error 2012082301 for a
// kind without an i386 number).
std::uint32_t i386_elf_relocation_type(const TObjRelocation& relocation);

// The i386 executable output: which relocations need GOT slots, PLT entries
// and dynamic relocations, the PLT code, and the relocation fix-up.
class TElfExeOutput386 : public TElfExeOutput {
  QXC_CLASS(TElfExeOutput386, TElfExeOutput)

  TElfExeOutput386() = default;

  void apply_section_relocations(TObjSection* section) override;
  void write_first_plt_entry() override;
  void write_plt_entry(TExeSymbol* symbol) override;
  void handle_non_plt_dynamic_symbol(TExeSymbol* symbol) override;
  void scan_relocation(TObjSection* section, TObjRelocation* relocation) override;

  // Writes the symbol's GOT slot (and its dynamic record) unless it was
  // written already.
  void write_got_entry_once(std::uint32_t type, std::uint32_t value, TObjSymbol* symbol);

 private:
  // The relocations the scan found to need a dynamic record.
  std::unordered_set<const TObjRelocation*> dynamic_relocations_;
};
extern const TExeOutput_class TElfExeOutput386_record;

// The internal assembler of ELF objects.
extern const tasminfo i386_elf_assembler_info;

// The i386 values of the ELF target description.
void install_i386_elf_target();
// Installs them and the executable output, and registers the internal
// assembler.
void cpuelf_initialisation();

}  // namespace qxc
