// The i386 ELF description and the internal ELF assembler's registration.
#include "formats/cpuelf.h"

#include "driver/messageout.h"
#include "output/ogelf.h"

namespace qxc {

std::uint32_t i386_elf_relocation_type(const TObjRelocation& relocation) {
  if ((relocation.flags & TObjRelocation::flag_raw) != 0) return relocation.reloc_type;
  switch (static_cast<TObjRelocationType>(relocation.reloc_type)) {
    case RELOC_ABSOLUTE: return R_386_32;
    case RELOC_RELATIVE: return R_386_PC32;
    case RELOC_GOT32: return R_386_GOT32;
    case RELOC_PLT32: return R_386_PLT32;
    case RELOC_GOTPC: return R_386_GOTPC;
    case RELOC_GOTOFF: return R_386_GOTOFF;
    // A displacement relative to a symbol of another section, which in
    // i386 code is the global offset table: the offset from its start.
    case RELOC_PIC_PAIR: return R_386_GOTOFF;
    case RELOC_NONE: return R_386_NONE;
    default: report_internal_error(2012082301);
  }
}

namespace {

std::string i386_elf_relocation_name(std::uint32_t) { return "R_386_?"; }

void i386_elf_decode_relocation(TObjRelocation&) {}

constexpr tsystemset i386_elf_targets{system_i386_linux,   system_i386_freebsd,  system_i386_netbsd,
                                      system_i386_openbsd, system_i386_solaris,  system_i386_beos,
                                      system_i386_haiku,   system_i386_netwlibc, system_i386_embedded,
                                      system_i386_android, system_x86_6432_linux};

}  // namespace

const tasminfo i386_elf_assembler_info = {
    as_i386_elf32, "ELF", "", "", i386_elf_targets,
    tasmflagset{af_outputbinary, af_smartlink_sections, af_supports_dwarf}, ".L", "", '$'};

void install_i386_elf_target() {
  elf_target = TElfTarget{};
  elf_target.page_size = 0x1000;
  elf_target.image_base = 0x08048000;
  elf_target.machine = 3;  // EM_386
  elf_target.uses_rela = false;
  const std::uint8_t dynamic_types[5] = {R_386_RELATIVE, R_386_GLOB_DAT, R_386_JMP_SLOT, R_386_COPY,
                                         R_386_IRELATIVE};
  for (int i = 0; i < 5; ++i) elf_target.dynamic_reloc_types[i] = dynamic_types[i];
  elf_target.reloc_type_name = &i386_elf_relocation_name;
  elf_target.encode_reloc_type = &i386_elf_relocation_type;
  elf_target.decode_reloc = &i386_elf_decode_relocation;
}

void cpuelf_initialisation() {
  add_assembler_to_registry(i386_elf_assembler_info, &TElfAssembler_record);
  install_i386_elf_target();
}

}  // namespace qxc
