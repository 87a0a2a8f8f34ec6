// ELF object model and the writer of relocatable objects.
#include "output/ogelf.h"

#include <cstdio>
#include <cstring>

#include "codegen/aasmbase.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "modules/fmodule.h"
#include "output/aggas.h"
#include "output/owar.h"
#include "output/owbase.h"

namespace qxc {

// Describes the target to the writer below: whether addends go into the relocation entries, the
// machine number, the header flags and the coding of relocation types. It starts zeroed, so it
// must be filled in before an object is written; header_flags may stay null and then counts as 0.
TElfTarget elf_target{};

// ---------------------------------------------------------------------------
// Byte order.

namespace {

// Picks the swap by the size of the field and goes through the unsigned type of that size, so
// signed fields keep their bit pattern. Fields of one byte fall through unchanged.
template <typename T>
void elf_swap(T& v) {
  if constexpr (sizeof(T) == 2)
    v = static_cast<T>(swap_object_u16(static_cast<std::uint16_t>(v)));
  else if constexpr (sizeof(T) == 4)
    v = static_cast<T>(swap_object_u32(static_cast<std::uint32_t>(v)));
  else if constexpr (sizeof(T) == 8)
    v = static_cast<T>(swap_object_u64(static_cast<std::uint64_t>(v)));
}

// Does nothing when host and target agree on the byte order. Swapping twice restores the value, so
// the same functions serve for reading and for writing.
template <typename... T>
void elf_swap_all(T&... v) {
  if (object_byte_order_differs()) (elf_swap(v), ...);
}

}  // namespace

// The header functions leave out e_ident, which is a sequence of single bytes and has no byte
// order.
void swap_elf_header(TElf32header& h) {
  elf_swap_all(h.e_type, h.e_machine, h.e_version, h.e_entry, h.e_phoff, h.e_shoff, h.e_flags, h.e_ehsize,
               h.e_phentsize, h.e_phnum, h.e_shentsize, h.e_shnum, h.e_shstrndx);
}
void swap_elf_header(telf64header& h) {
  elf_swap_all(h.e_type, h.e_machine, h.e_version, h.e_flags, h.e_entry, h.e_phoff, h.e_shoff, h.e_ehsize,
               h.e_phentsize, h.e_phnum, h.e_shentsize, h.e_shnum, h.e_shstrndx);
}
void swap_elf_program_header(TElf32proghdr& h) {
  elf_swap_all(h.p_type, h.p_offset, h.p_vaddr, h.p_paddr, h.p_filesz, h.p_memsz, h.p_flags, h.p_align);
}
void swap_elf_program_header(telf64proghdr& h) {
  elf_swap_all(h.p_type, h.p_flags, h.p_offset, h.p_vaddr, h.p_paddr, h.p_filesz, h.p_memsz, h.p_align);
}
void swap_elf_section_header(TElf32sechdr& h) {
  elf_swap_all(h.sh_name, h.sh_type, h.sh_flags, h.sh_addr, h.sh_offset, h.sh_size, h.sh_link, h.sh_info,
               h.sh_addralign, h.sh_entsize);
}
void swap_elf_section_header(TElf64sechdr& h) {
  elf_swap_all(h.sh_name, h.sh_type, h.sh_link, h.sh_info, h.sh_flags, h.sh_addr, h.sh_offset, h.sh_size,
               h.sh_addralign, h.sh_entsize);
}
// The symbol functions name just the fields wider than one byte; st_info is a single byte and
// needs no swap.
void swap_elf_symbol(TElf32symbol& s) { elf_swap_all(s.st_name, s.st_value, s.st_size, s.st_shndx); }
void swap_elf_symbol(telf64symbol& s) { elf_swap_all(s.st_name, s.st_value, s.st_size, s.st_shndx); }
// The addend is swapped even for targets that do not store it, because the entry is cut to its
// shorter form only when it is written.
void swap_elf_reloc(TElf32reloc& r) { elf_swap_all(r.r_offset, r.r_info, r.r_addend); }
void swap_elf_reloc(telf64reloc& r) { elf_swap_all(r.r_offset, r.r_info, r.r_addend); }
void swap_elf_dynamic(TElf32Dyn& d) { elf_swap_all(d.d_tag, d.d_val); }
void swap_elf_dynamic(TElf64Dyn& d) { elf_swap_all(d.d_tag, d.d_val); }
// The version structures have the same layout in 32-bit and 64-bit ELF, so one function for each
// is enough.
void swap_elf_verdef(TElfVerdef& v) {
  elf_swap_all(v.vd_version, v.vd_flags, v.vd_ndx, v.vd_cnt, v.vd_hash, v.vd_aux, v.vd_next);
}
void swap_elf_verdaux(TElfVerdaux& v) { elf_swap_all(v.vda_name, v.vda_next); }
void swap_elf_verneed(TElfVerneed& v) { elf_swap_all(v.vn_version, v.vn_cnt, v.vn_file, v.vn_aux, v.vn_next); }
void swap_elf_vernaux(TElfVernaux& v) {
  elf_swap_all(v.vna_hash, v.vna_flags, v.vna_other, v.vna_name, v.vna_next);
}

// ---------------------------------------------------------------------------
// Sections.

void elf_header_fields_of(TObjSectionOptions options, std::uint32_t& type, std::uint32_t& flags) {
  // Strings take precedence over the test for data, so a string section stays SHT_STRTAB whether
  // or not oso_Data is set. Otherwise a section without data becomes SHT_NOBITS, which takes no
  // room in the file.
  type = SHT_PROGBITS;
  if (options.contains(oso_strings))
    type = SHT_STRTAB;
  else if (!options.contains(oso_Data))
    type = SHT_NOBITS;
  flags = 0;
  if (options.contains(oso_load)) flags |= SHF_ALLOC;
  if (options.contains(oso_executable)) flags |= SHF_EXECINSTR;
  if (options.contains(oso_write)) flags |= SHF_WRITE;
}

// The reverse of elf_header_fields_of for the three types that one knows. Other types, such as
// SHT_SYMTAB, come out as plain data, so the way back from the options would lose them.
TObjSectionOptions elf_options_of(std::uint32_t type, std::uint32_t flags) {
  TObjSectionOptions options;
  if (type != SHT_NOBITS) options.include(oso_Data);
  if (type == SHT_STRTAB) options.include(oso_strings);
  if ((flags & SHF_ALLOC) != 0) options.include(oso_load);
  if ((flags & SHF_WRITE) != 0) options.include(oso_write);
  if ((flags & SHF_EXECINSTR) != 0) options.include(oso_executable);
  return options;
}

TElfObjSection::TElfObjSection(TKZHashObjectList* owner, const shortstring& name, std::int32_t alignment,
                               TObjSectionOptions options)
    : TObjSection(owner, name, alignment, options) {
  // Type and flags follow from the options here; elf_enter_section replaces them when the caller
  // knows the exact values.
  elf_header_fields_of(this->options, section_type, section_flags);
  if (name.view() == ".stab") entry_size = 12;
}

namespace {

// The constructor can derive just SHT_PROGBITS, SHT_STRTAB or SHT_NOBITS from the options. The
// exact type and flags are therefore set again afterwards, or a symbol table would be written as
// SHT_PROGBITS.
template <typename Section>
Section* elf_enter_section(TObjData* data, const std::string& name, std::uint32_t type, std::uint32_t flags,
                           std::int32_t alignment, std::uint32_t entry_size) {
  auto* section = create<Section>(data->sections, shortstring(name), alignment, elf_options_of(type, flags));
  section->object_data = data;
  section->section_type = type;
  section->section_flags = flags;
  section->entry_size = entry_size;
  return section;
}

constexpr std::uint32_t elf_word = telfclass::word_size;

const char* elf_relocation_prefix() { return elf_target.uses_rela ? ".rela" : ".rel"; }

}  // namespace

TElfObjSection* TElfObjSection::construct_with_header(TObjData* data, const std::string& name, std::uint32_t type,
                                                      std::uint32_t flags, std::int32_t alignment,
                                                      std::uint32_t entry_size) {
  return elf_enter_section<TElfObjSection>(data, name, type, flags, alignment, entry_size);
}

// An entry has an offset and an info word, and with addends a third word. With 8-byte words that
// makes 24 bytes for SHT_RELA and 16 for SHT_REL. The same size later decides how much of each
// entry is written.
TElfObjSection* TElfObjSection::construct_relocation_section(TObjData* data, const std::string& relocated_name,
                                                             bool allocated) {
  return construct_with_header(data, elf_relocation_prefix() + relocated_name,
                               elf_target.uses_rela ? SHT_RELA : SHT_REL, allocated ? SHF_ALLOC : 0,
                               static_cast<std::int32_t>(elf_word),
                               (elf_target.uses_rela ? 3 : 2) * elf_word);
}

void TElfObjSection::add_section_relocation(TObjSection* target, std::int64_t value, std::uint32_t length,
                                            TObjRelocationType type) {
  if (type != RELOC_ABSOLUTE && type != RELOC_RELATIVE) report_internal_error(2012062401);
  // The relocation takes the current size as its offset, so it must be created before the field's
  // bytes are written.
  auto* relocation = TObjRelocation::create_for_section(size, target, type);
  relocation->field_size = static_cast<std::uint8_t>(length);
  relocations->append(relocation);
  // The addend lives in one place only: in the relocation entry, with zeros in the field, or in
  // the field itself.
  if (elf_target.uses_rela) {
    relocation->addend = value;
    value = 0;
  }
  write_data(&value, length);
}

// Lets the general object code create sections of this class through a pointer, without knowing
// ELF.
const TObjSection_class TElfObjSection_record = {
    TElfObjSection::static_class(),
    [](TKZHashObjectList* owner, const shortstring& name, std::int32_t alignment,
       TObjSectionOptions options) -> TObjSection* {
      return create<TElfObjSection>(owner, name, alignment, options);
    }};

// ---------------------------------------------------------------------------
// Symbol tables.

TElfSymtab* TElfSymtab::construct(TObjData* data, TElfSymtabKind kind) {
  // Creates the table together with its string section, both allocated in memory for the dynamic
  // kind and neither for the object kind. The section indexes are not set here; write_object_data
  // numbers the sections afterwards.
  const bool dynamic = kind == esk_dyn;
  auto* table = elf_enter_section<TElfSymtab>(data, dynamic ? ".dynsym" : ".symtab",
                                              dynamic ? SHT_DYNSYM : SHT_SYMTAB, dynamic ? SHF_ALLOC : 0,
                                              static_cast<std::int32_t>(elf_word), sizeof(telfclass::symbol));
  table->kind = kind;
  table->string_section = TElfObjSection::construct_with_header(data, dynamic ? ".dynstr" : ".strtab", SHT_STRTAB,
                                                                dynamic ? SHF_ALLOC : 0, 1, 0);
  // Name offset 0 has to mean an empty name, so the strings begin with a zero byte.
  const std::uint8_t zero = 0;
  table->string_section->write_data(&zero, 1);
  // ELF reserves symbol 0 as the undefined symbol, so the first real symbol gets index 1.
  const telfclass::symbol empty{};
  table->write_data(&empty, sizeof empty);
  table->next_index = 1;
  // For a symbol table, sh_info is the index of the first symbol that is not local. Entry 0 counts
  // as local, and each local symbol written raises the number by one.
  table->info = 1;
  return table;
}

// Raises info for each call, so it may be used only for local symbols and before the first global
// one.
void TElfSymtab::write_raw_symbol(std::uint64_t value, std::uint32_t name, std::uint8_t info_byte,
                                  std::uint16_t shndx) {
  telfclass::symbol entry{};
  entry.st_name = name;
  entry.st_value = static_cast<telfclass::word>(value);
  entry.st_info = info_byte;
  entry.st_shndx = shndx;
  swap_elf_symbol(entry);
  write_data(&entry, sizeof entry);
  ++next_index;
  ++info;
}

void TElfSymtab::write_object_symbol(TObjSymbol* symbol, std::uint32_t name) {
  telfclass::symbol entry{};
  // A name offset of 0 asks for the name to be added to the strings; any other value is taken as
  // the offset of a name already there.
  entry.st_name = name != 0 ? name : static_cast<std::uint32_t>(string_section->write_zero_terminated_string(
                                         symbol->name_text()));
  entry.st_size = static_cast<telfclass::word>(symbol->size);
  entry.st_value = static_cast<telfclass::word>(symbol->address());
  std::uint8_t binding = STB_GLOBAL;
  switch (symbol->bind) {
    case AB_EXTERNAL:
    case AB_GLOBAL: binding = STB_GLOBAL; break;
    case AB_LOCAL:
      binding = STB_LOCAL;
      // Keeps info at the first symbol that is not local, which holds only as long as the locals
      // are written first.
      ++info;
      break;
    case AB_WEAK_EXTERNAL: binding = STB_WEAK; break;
    case AB_COMMON:
      binding = STB_GLOBAL;
      // A common symbol has no section yet. ELF puts its required alignment into st_value in place
      // of an address, and here that alignment is derived from the symbol's size.
      entry.st_shndx = SHN_COMMON;
      entry.st_value = static_cast<telfclass::word>(size_alignment_class(static_cast<std::int64_t>(symbol->size)));
      break;
    default: report_internal_error(2012111801);
  }
  std::uint8_t type = STT_NOTYPE;
  // An external symbol in an object file is written without a type, whatever the model says of it.
  // The dynamic table keeps the type.
  if (!(symbol->bind == AB_EXTERNAL && kind == esk_obj)) {
    switch (symbol->symbol_type) {
      case AT_FUNCTION: type = STT_FUNC; break;
      case AT_DATA:
      case AT_METADATA: type = STT_OBJECT; break;
      case AT_TLS: type = STT_TLS; break;
      case AT_GNU_IFUNC: type = STT_GNU_IFUNC; break;
      default: type = STT_NOTYPE;
    }
  }
  // The binding takes the upper four bits and the type the lower four: a global function gives (1
  // << 4) | 2 = 0x12.
  entry.st_info = static_cast<std::uint8_t>((binding << 4) | type);
  // Common symbols already have SHN_COMMON and must keep it.
  if (symbol->bind != AB_COMMON) {
    if (kind == esk_obj) {
      // This needs the sections to be numbered already. A symbol without a section is undefined.
      entry.st_shndx = symbol->section != nullptr ? static_cast<std::uint16_t>(symbol->section->index) : SHN_UNDEF;
    } else {
      // In a linked image the linker's output sections give the index; a
      // symbol whose section was not placed keeps index 0.
      entry.st_shndx = SHN_UNDEF;
    }
  }
  // A common symbol gets its index like any other, so that relocations
  // may refer to it.
  if (kind == esk_obj) symbol->symbol_index = static_cast<std::int32_t>(next_index);
  // The index was stored in the symbol just above, so the counter may move on only now.
  ++next_index;
  swap_elf_symbol(entry);
  write_data(&entry, sizeof entry);
}

// ---------------------------------------------------------------------------
// Object data.

namespace {

// Indexed by TAsmSectionOrder, so the entries must follow the order of that enumeration. Sorted by
// name, the three groups also come in this order.
const char* const elf_section_order_separators[] = {".b_", ".n_", ".z_"};

}  // namespace

// The GNU writer's names, but for the stubs, which are code.
const char* elf_section_type_name(TAsmSectiontype type) {
  return type == sec_stub ? ".text" : gas_standard_section_name(type);
}

TElfObjData::TElfObjData(const std::string& object_name) : TObjData(object_name) {
  // Sections made through the base class become TElfObjSection this way, which the cast in
  // elf_section_at relies on.
  section_class = &TElfObjSection_record;
}

std::string TElfObjData::section_name_for(TAsmSectiontype type, const std::string& suffix, TAsmSectionOrder order) {
  // For a user section the suffix is the whole name.
  if (type == sec_user) return suffix;
  const std::string table_name = elf_section_type_name(type);
  // These sections keep their suffix even without smart linking, and without an order separator:
  // "resfoo" is added as ".resfoo".
  if (type == sec_kzr && suffix.compare(0, 3, "res") == 0) return table_name + "." + suffix;
  // A stub with the suffix "foo" and order value 1 becomes ".text.n_foo". Without smart linking or
  // without a suffix, the plain name is shared by the whole type.
  if (smartlink_by_sections() && !suffix.empty()) return table_name + elf_section_order_separators[order] + suffix;
  return table_name;
}

void TElfObjData::create_debug_sections() {
  // Other debug formats get no sections from here, and the two section fields are left as they
  // were.
  if (target_debug_format.id != dbg_stabs) return;
  stab_section = create_section_of_type(sec_stab, "", secorder_default);
  stab_string_section = create_section_of_type(sec_stabstr, "", secorder_default);
}

namespace {

// The relocation kinds whose field is measured from its own end.
bool elf_is_pc_relative(TObjRelocationType type) {
#if defined(QXC_CPU_I386)
  // A PLT32 field on i386 is measured from its own end like a relative one and needs the same
  // correction in write_relocated_value.
  if (type == RELOC_PLT32) return true;
#endif
  return type == RELOC_RELATIVE;
}

}  // namespace

// Writes a field at the end of the current section and records a relocation for what cannot be
// settled yet. Local targets are expressed through their section, others through their symbol.
void TElfObjData::write_relocated_value(std::int64_t value, std::uint32_t length, TObjSymbol* target,
                                        TObjRelocationType type) {
  if (current_section == nullptr) report_internal_error(200403292);
  TObjRelocation* relocation = nullptr;
  if (target != nullptr) {
    if (target->bind == AB_LOCAL && (type == RELOC_ABSOLUTE || type == RELOC_RELATIVE)) {
      // The symbol's address goes into the value, so the relocation can refer to the section and
      // the label needs no entry in the symbol table.
      value += static_cast<std::int64_t>(target->address());
      if (target->section == current_section && type == RELOC_RELATIVE) {
        // The distance is known now.
        value -= static_cast<std::int64_t>(current_section->size + length);
      } else {
        relocation = TObjRelocation::create_for_section(current_section->size, target->section, type);
      }
    } else {
      relocation = TObjRelocation::create_for_symbol(current_section->size, target, type);
      // write_object_data leaves local symbols of type AT_LABEL out of the symbol table. This
      // relocation refers to the symbol itself, so the type is changed to have it written and
      // given an index.
      if (target->bind == AB_LOCAL && target->symbol_type == AT_LABEL) target->symbol_type = AT_ADDR;
    }
  }
  if (relocation != nullptr) {
    relocation->field_size = static_cast<std::uint8_t>(length);
    current_section->relocations->append(relocation);
    // ELF measures from the start of the field and the value from its end, so the length is taken
    // off: a 4-byte field gets -4.
    if (elf_is_pc_relative(type)) value -= length;
    // With addends in the entries the field itself is written as zeros, otherwise the value stays
    // in the field.
    if (elf_target.uses_rela) {
      relocation->addend = value;
      value = 0;
    }
  }
  // The bytes are laid out lowest first: 0x11223344 becomes 44 33 22 11. The buffer holds 8 bytes,
  // which is the greatest length a caller may pass.
  std::uint8_t bytes[8] = {};
  for (std::uint32_t i = 0; i < length && i < 8; ++i)
    bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
  // Only the first `length` bytes are reversed, so that a short field does not pick up the unused
  // zeros behind it.
  if (object_byte_order_differs())
    for (std::uint32_t i = 0; i < length / 2; ++i) std::swap(bytes[i], bytes[length - 1 - i]);
  write_bytes(bytes, length);
}

const TObjData_class TElfObjData_record = {
    TElfObjData::static_class(), [](const std::string& name) -> TObjData* { return create<TElfObjData>(name); }};

// ---------------------------------------------------------------------------
// The object writer.

TElfObjectOutput::TElfObjectOutput(tobjectwriter* writer) : TObjOutput(writer) {
  // Makes the output create TElfObjData, and through it sections of the ELF class, as the writer's
  // casts expect.
  object_data_class = &TElfObjData_record;
}

namespace {

// Targets whose objects get the .note.GNU-stack section, by which the GNU tools learn that the
// code needs no executable stack.
constexpr tsystemset elf_gnu_stack_targets{
    system_i386_linux,      system_i386_freebsd,   system_m68k_linux,       system_powerpc_linux,
    system_sparc_linux,     system_x86_64_linux,   system_arm_linux,        system_x86_64_freebsd,
    system_x86_6432_linux,  system_powerpc64_linux, system_mipseb_linux,    system_mipsel_linux,
    system_arm_android,     system_i386_android,   system_mipsel_android,   system_x86_64_dragonfly,
    system_aarch64_linux,   system_sparc64_linux,  system_aarch64_android,  system_x86_64_android};

// The value for byte 7 of e_ident, the OS ABI. Targets without a case of their own use 0.
std::uint8_t elf_os_abi() {
  switch (target_system.system) {
    case system_i386_openbsd:
    case system_x86_64_openbsd: return 12;
    case system_i386_freebsd:
    case system_x86_64_freebsd: return 9;
    default: return 0;
  }
}

TElfObjSection* elf_section_at(TObjData* data, std::int32_t i) {
  return static_cast<TElfObjSection*>(data->sections->item_at(i));
}

// Index 0 belongs to the empty section header, so the first section in the list gets 1. Must be
// run again whenever the list has changed.
void elf_number_sections(TObjData* data) {
  for (std::int32_t i = 0; i < data->sections->item_count(); ++i) elf_section_at(data, i)->index = i + 1;
}

std::string elf_main_source_name() {
  // Without an active module the file symbol gets an empty name. Both kinds of slash end the
  // directory part.
  if (active_module == nullptr) return {};
  const std::string& path = active_module->main_source;
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Writes the object in a fixed order: symbols need section indexes, relocations need symbol
// indexes, and the layout needs the final size of each section. The sections are numbered twice,
// because the relocation sections are added in between.
bool TElfObjectOutput::write_object_data(TObjData* data) {
  // 1. The tables.
  symbol_table = TElfSymtab::construct(data, esk_obj);
  // Stays empty until step 8, when the list of sections is final.
  section_names = TElfObjSection::construct_with_header(data, ".shstrtab", SHT_STRTAB, 0, 1, 0);
  if (!current_settings.module_switches.contains(cs_executable_stack) &&
      elf_gnu_stack_targets.contains(target_system.system)) {
    // Object data read from a file may have the note already: it moves to
    // its place after the tables.
    TObjSection* note = data->find_section(".note.GNU-stack");
    if (note != nullptr && note != section_names) {
      // Taking the note out and entering it again puts it behind the tables just created, where a
      // new note would stand.
      data->sections->extract_pointer(note);
      note->enter_into_list(data->sections, shortstring(".note.GNU-stack"));
    } else {
      TElfObjSection::construct_with_header(data, ".note.GNU-stack", SHT_PROGBITS, 0, 1, 0);
    }
  }
  // 2. The file symbol.
  const std::uint32_t file_name = static_cast<std::uint32_t>(
      symbol_table->string_section->write_zero_terminated_string(shortstring(elf_main_source_name())));
  // The file symbol is local and comes right after the empty symbol, before the section symbols.
  symbol_table->write_raw_symbol(0, file_name, (STB_LOCAL << 4) | STT_FILE, SHN_ABS);
  // 3., 4. The sections and their section symbols.
  elf_number_sections(data);
  // Step 6 adds relocation sections to this same list. The fixed count keeps the loops to the
  // sections that existed before.
  const std::int32_t model_sections = data->sections->item_count();
  for (std::int32_t i = 0; i < model_sections; ++i) {
    TElfObjSection* section = elf_section_at(data, i);
    const std::uint32_t t = section->section_type;
    // Tables and relocation sections are not targets of relocations here and get no section
    // symbol.
    if (t == SHT_SYMTAB || t == SHT_STRTAB || t == SHT_RELA || t == SHT_REL) continue;
    // The index is read before the symbol is written, since writing moves next_index on.
    section->section_symbol_index = static_cast<std::int32_t>(symbol_table->next_index);
    symbol_table->write_raw_symbol(0, 0, (STB_LOCAL << 4) | STT_SECTION, static_cast<std::uint16_t>(section->index));
  }
  // 5. The model's symbols: the locals first.
  for (int round = 0; round < 2; ++round)
    for (std::int32_t i = 0; i < data->symbols->item_count(); ++i) {
      auto* symbol = static_cast<TObjSymbol*>(data->symbols->item_at(i));
      const bool local = symbol->bind == AB_LOCAL;
      // The section symbols are those written above (a file read back
      // brings its own).
      if (symbol->symbol_type == AT_SECTION) continue;
      // The first round writes local symbols other than plain labels, the second the rest. ELF
      // requires the locals first, and the info count of the table depends on it. Local symbols
      // still of type AT_LABEL are written in neither round.
      if (round == 0 ? (local && symbol->symbol_type != AT_LABEL) : !local)
        symbol_table->write_object_symbol(symbol, 0);
    }
  // Links the symbol table to the section that holds its names.
  symbol_table->link = static_cast<std::uint32_t>(symbol_table->string_section->index);
  // 6. The relocation sections.
  for (std::int32_t i = 0; i < model_sections; ++i) {
    TElfObjSection* section = elf_section_at(data, i);
    if (section->relocations->item_count() == 0) continue;
    TElfObjSection* rel_section =
        TElfObjSection::construct_relocation_section(data, std::string(section->name_text().view()), false);
    rel_section->relocated_section = section;
    // These two indexes come from the first numbering. They stay right because the relocation
    // sections are added behind the others and do not move them.
    rel_section->link = static_cast<std::uint32_t>(symbol_table->index);
    rel_section->info = static_cast<std::uint32_t>(section->index);
    for (std::int32_t k = 0; k < section->relocations->item_count(); ++k) {
      auto* relocation = static_cast<TObjRelocation*>(section->relocations->item_at(k));
      std::uint32_t symbol_index = 0;
      // Section symbols of the model were not written themselves, so the one written in step 4 for
      // the same section takes their place.
      if (relocation->symbol != nullptr && relocation->symbol->symbol_type == AT_SECTION &&
          relocation->symbol->section != nullptr) {
        symbol_index = static_cast<std::uint32_t>(relocation->symbol->section->section_symbol_index);
      } else if (relocation->symbol != nullptr) {
        // A negative index means that the symbol never got into the table. Its name is printed
        // first, since the internal error gives only a number.
        if (relocation->symbol->symbol_index < 0) {
          std::printf("%s\n", std::string(relocation->symbol->name_text().view()).c_str());
          report_internal_error(200603012);
        }
        symbol_index = static_cast<std::uint32_t>(relocation->symbol->symbol_index);
      } else if (relocation->section != nullptr) {
        // A relocation with neither symbol nor section keeps index 0, the undefined symbol.
        symbol_index = static_cast<std::uint32_t>(relocation->section->section_symbol_index);
      }
      telfclass::reloc entry{};
      entry.r_offset = static_cast<telfclass::word>(relocation->data_offset);
      entry.r_info = telfclass::reloc_info(symbol_index, elf_target.encode_reloc_type(*relocation) & 0xFF);
      entry.r_addend = static_cast<decltype(entry.r_addend)>(relocation->addend);
      swap_elf_reloc(entry);
      // For SHT_REL the entry size covers two words, so the addend at the end of the structure is
      // left out: with 8-byte words, 16 of 24 bytes are written.
      rel_section->write_data(&entry, rel_section->entry_size);
    }
  }
  // 7. Numbered again: the relocation sections come last.
  elf_number_sections(data);
  // 8. The section names; a relocation section shares its relocated
  // section's name.
  const std::uint8_t zero = 0;
  section_names->write_data(&zero, 1);
  // The length of ".rela" or ".rel", by which the name of a relocation section starts before that
  // of the section it relocates.
  const std::uint32_t prefix_length = static_cast<std::uint32_t>(std::strlen(elf_relocation_prefix()));
  for (std::int32_t i = 0; i < data->sections->item_count(); ++i) {
    TElfObjSection* section = elf_section_at(data, i);
    if (section->section_type == SHT_REL || section->section_type == SHT_RELA) {
      TElfObjSection* relocated = section->relocated_section;
      // The relocated section comes earlier in the list, so its name offset is set by now. An
      // offset below the prefix length would mean that no prefix was written in front of it.
      if (relocated == nullptr || relocated->relocations->item_count() == 0 ||
          relocated->name_offset < prefix_length)
        report_internal_error(2012101204);
      section->name_offset = relocated->name_offset - prefix_length;
      continue;
    }
    // The prefix is written without a zero, so both names share their end. If ".rela" starts at 1,
    // ".text" starts at 6, and the relocation section gets 6 - 5 = 1, which reads ".rela.text".
    if (section->relocations->item_count() > 0) section_names->write_string(shortstring(elf_relocation_prefix()));
    section->name_offset =
        static_cast<std::uint32_t>(section_names->write_zero_terminated_string(section->name_text()));
  }
  // 9. The layout.
  std::uint64_t position = 64;
  // The data starts at 64, and the call moves the position to the end of the last section. The
  // sizes must be final here, so the names had to be written before.
  data->assign_data_positions(position);
  // The section headers follow the data at a multiple of the word size: with 8-byte words,
  // position 1001 becomes 1008.
  const std::uint64_t section_headers = align_up_qword(position, elf_word);
  // 10. The header.
  telfclass::header header{};
  // These are single bytes and tell a reader how to take the rest: word class, byte order (1 for
  // little, 2 for big), version and OS ABI.
  const std::uint8_t ident[16] = {0x7F, 'E', 'L', 'F', telfclass::elf_class,
                                  static_cast<std::uint8_t>(target_system.endian == endian_big ? 2 : 1), 1,
                                  elf_os_abi()};
  std::memcpy(header.e_ident.bytes, ident, sizeof ident);
  header.e_type = ET_REL;
  header.e_machine = elf_target.machine;
  header.e_version = 1;
  header.e_shoff = static_cast<telfclass::word>(section_headers);
  header.e_flags = elf_target.header_flags != nullptr ? elf_target.header_flags() : 0;
  header.e_ehsize = sizeof(telfclass::header);
  header.e_shentsize = sizeof(telfclass::section_header);
  // One more than the list holds, for the empty header at index 0.
  header.e_shnum = static_cast<std::uint16_t>(data->sections->item_count() + 1);
  header.e_shstrndx = static_cast<std::uint16_t>(section_names->index);
  // From here on the header is in target byte order, and its fields can no longer be read as plain
  // numbers.
  swap_elf_header(header);
  writer->write(&header, sizeof header);
  // Fills the header up to the 64 bytes reserved for it. The 32-bit header has 52 bytes and gets
  // 12 zeros, the 64-bit one needs none.
  writer->write_zeros(static_cast<std::uint32_t>(64 - sizeof header));
  // 11. The section data.
  write_section_contents(data);
  // object_size has to stand at the end of the section data here, so that the zeros reach exactly
  // the offset given in e_shoff.
  writer->write_zeros(static_cast<std::uint32_t>(section_headers - writer->object_size));
  // 12. The section headers.
  const telfclass::section_header empty{};
  writer->write(&empty, sizeof empty);
  // The headers follow the list order, which is the order of the indexes used by the symbols,
  // links and relocations above.
  for (std::int32_t i = 0; i < data->sections->item_count(); ++i) {
    TElfObjSection* section = elf_section_at(data, i);
    telfclass::section_header entry{};
    entry.sh_name = section->name_offset;
    entry.sh_type = section->section_type;
    entry.sh_flags = section->section_flags;
    entry.sh_offset = static_cast<telfclass::word>(section->data_position);
    entry.sh_size = static_cast<telfclass::word>(section->size);
    entry.sh_link = section->link;
    entry.sh_info = section->info;
    entry.sh_addralign = static_cast<telfclass::word>(section->alignment);
    entry.sh_entsize = section->entry_size;
    swap_elf_section_header(entry);
    writer->write(&entry, sizeof entry);
  }
  return true;
}

const TObjOutput_class TElfObjectOutput_record = {
    TElfObjectOutput::static_class(),
    [](tobjectwriter* writer) -> TObjOutput* { return create<TElfObjectOutput>(writer); }};

// ---------------------------------------------------------------------------
// The internal assembler.

TElfAssembler::TElfAssembler(const tasminfo& description, bool smart) : TInternalAssembler(description, smart) {
  // The internal assembler is the general one with two choices made here: the ELF writer for
  // objects and the ar writer for archives.
  object_output_class = &TElfObjectOutput_record;
  archive_writer_class = &tarobjectwriter_record;
}

const TAssembler_class TElfAssembler_record = {
    TElfAssembler::static_class(),
    [](const tasminfo& description, bool smart) -> TAssembler* { return create<TElfAssembler>(description, smart); }};

}  // namespace qxc
