// The reader of ELF relocatable and shared objects of the build's class.
// Everything the file says is outside input: every index, offset and size
// is checked before it is used, and a file that does not hold together is
// a read error naming the file.
#include <cstring>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "output/ogelf.h"
#include "output/owbase.h"

namespace qxc {

namespace {

// The first section type of the operating systems' extensions (SHT_LOOS).
constexpr std::uint32_t elf_first_os_section_type = 0x60000000;

using telfheader = telfclass::header;
using telfsection = telfclass::section_header;
using telfsym = telfclass::symbol;
using telfrel = telfclass::reloc;
using telfdyn = telfclass::dynamic;

// Entry sizes of the two relocation forms: offset and info words, plus an addend word in the
// longer one. With a word_size of 8 these are 16 and 24 bytes, and read_relocations later tells
// the forms apart by this size alone.
constexpr std::uint32_t elf_rel_entry_size = 2 * telfclass::word_size;
constexpr std::uint32_t elf_rela_entry_size = 3 * telfclass::word_size;
// Marks the version definition that names the shared object itself; read_dynamic_sections leaves
// such an entry out of version_order.
constexpr std::uint16_t VER_FLG_BASE = 1;

// Reads `length` bytes at `offset` of the input; false when they are not
// all there.
bool elf_read_at(tobjectreader& reader, std::uint64_t offset, void* destination, std::uint64_t length) {
  // The limit keeps both values positive after the casts to a signed type, and their sum far from
  // overflow.
  if (offset > 0x7FFFFFFF || length > 0x7FFFFFFF) return false;
  // The read starts wherever the seek left the reader, so the order is fixed. A length of 0 makes
  // the call a plain seek, which read_sections uses.
  return reader.seek(static_cast<std::int64_t>(offset)) &&
         reader.read(destination, static_cast<std::int64_t>(length));
}

// Whether `length` bytes at `offset` lie inside the input: asked before a
// count that the file gives sizes a table in memory.
bool elf_fits(tobjectreader& reader, std::uint64_t offset, std::uint64_t length) {
  if (offset > 0x7FFFFFFF || length > 0x7FFFFFFF) return false;
  // The seek comes first because the remaining length is measured from read_position. The reader
  // is left at the offset, so callers position it again for the actual read.
  return reader.seek(static_cast<std::int64_t>(offset)) &&
         static_cast<std::int64_t>(length) <= static_cast<std::int64_t>(reader.read_end) - reader.read_position;
}

// The zero-terminated text at an offset of a string table, or false when
// the offset lies outside it.
bool elf_string_at(const std::vector<std::uint8_t>& table, std::uint32_t offset, std::string& text) {
  // An offset equal to the size is refused too, so an empty table gives false even for offset 0.
  if (offset >= table.size()) return false;
  const auto* start = reinterpret_cast<const char*>(table.data() + offset);
  // Bounds the search for the terminator: in a table of 10 bytes, offset 7 yields at most 3
  // characters even if no zero byte follows.
  const std::size_t limit = table.size() - offset;
  text.assign(start, strnlen(start, limit));
  return true;
}

// A name shorter than the prefix compares unequal rather than failing; ".debug_info" starts with
// ".debug", ".deb" does not.
bool elf_name_starts(const std::string& name, const char* prefix) {
  return name.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

// Returns false in every case, so a check can report and leave in one statement: return
// malformed(...).
bool TElfObjInput::malformed(const std::string& what) {
  report_read_error(what);
  return false;
}

// A cheap probe that looks only at the magic. A file of the wrong class, byte order or processor
// still passes here and gets its specific message from read_header. Input shorter than a whole
// header is refused without a message.
bool TElfObjInput::can_read_file(tobjectreader* input) {
  telfheader header{};
  const bool ok = elf_read_at(*input, 0, &header, sizeof header) &&
                  std::memcmp(header.e_ident.bytes, "\x7F" "ELF", 4) == 0;
  // Rewinds on success and failure alike, so the next user of the input starts at its beginning.
  input->seek(0);
  return ok;
}

// Checks the header from the most general property to the most specific, so that the message names
// the first real mismatch, then copies what the later steps need into members. Nothing is stored
// when a check fails.
bool TElfObjInput::read_header(telfheader& header) {
  if (!elf_read_at(*reader, 0, &header, sizeof header)) return malformed("Can't read ELF header");
  // The identification is single bytes, so it can be tested before the byte order is known to
  // match.
  const std::uint8_t* ident = header.e_ident.bytes;
  if (std::memcmp(ident, "\x7F" "ELF", 4) != 0) return malformed("Illegal ELF magic");
  if (ident[6] != 1) return malformed("Unknown ELF file version");
  if (ident[4] != telfclass::elf_class) return malformed("Wrong ELF file class (32/64 bit mismatch)");
  // In the identification, 2 stands for big-endian data and 1 for little-endian.
  if (ident[5] != (target_system.endian == endian_big ? 2 : 1))
    return malformed("ELF endianness does not match target");
  // Fields wider than one byte may be used only from here on; before the swap they are still in
  // the file's order.
  swap_elf_header(header);
  if (header.e_version != 1) return malformed("Unknown ELF data version");
  if (header.e_machine != elf_target.machine) return malformed("ELF file is for different CPU");
  if (header.e_type != ET_REL && header.e_type != ET_DYN) return malformed("Not a relocatable or dynamic ELF file");
  // The entry size matters only if there are entries, so a file with no sections may carry a
  // different value here. Elsewhere it must match exactly, because the headers are read as one
  // array of telfsection.
  if (header.e_shentsize != sizeof(telfsection) && header.e_shnum != 0)
    return malformed("Invalid ELF section header size");
  section_count_ = header.e_shnum;
  section_header_offset_ = header.e_shoff;
  section_name_index_ = header.e_shstrndx;
  shared_object_ = header.e_type == ET_DYN;
  return true;
}

// Loads one section whole into memory, replacing what the table held. The index is not checked
// here: callers compare it with section_count_ first.
bool TElfObjInput::read_table(std::uint32_t index, std::vector<std::uint8_t>& table) {
  const telfsection& h = headers_[index];
  // Such a section occupies no bytes in the file, so its size must not be read from there; the
  // table becomes empty and each lookup in it fails.
  if (h.sh_type == SHT_NOBITS) {
    table.clear();
    return true;
  }
  // Asked before the resize, so that a false size in the header ends in a read error and not in a
  // huge allocation.
  if (!elf_fits(*reader, h.sh_offset, h.sh_size)) return malformed("Can't read object data");
  table.resize(static_cast<std::size_t>(h.sh_size));
  if (!elf_read_at(*reader, h.sh_offset, table.data(), h.sh_size)) return malformed("Can't read object data");
  return true;
}

// Works in passes: headers and string tables, then the symbol table's place, then one
// TElfObjSection per content section, and last the contents. For a shared object it stops after
// the symbol table. The later steps rely on section_info_, symbol_names_ and symbol_count_ as set
// here.
bool TElfObjInput::read_sections(TElfObjData& data) {
  // The section headers and the two string tables.
  headers_.assign(section_count_, telfsection{});
  if (section_count_ > 0 &&
      !elf_read_at(*reader, section_header_offset_, headers_.data(),
                   static_cast<std::uint64_t>(section_count_) * sizeof(telfsection)))
    return malformed("Can't read ELF section headers");
  // The headers were read raw as one block; each must be swapped before any field is looked at.
  for (telfsection& h : headers_) swap_elf_section_header(h);
  section_info_.assign(section_count_, tsectioninfo{});
  // One flag per section; a nonzero entry makes the main loop below pass over a section already
  // dealt with.
  handled_.assign(section_count_, 0);
  // Index 0 is the reserved null section. With no sections at all the second test holds for each
  // index, so such a file ends here.
  if (section_name_index_ == 0 || section_name_index_ >= section_count_)
    return malformed("Invalid section-name table index");
  if (headers_[section_name_index_].sh_type != SHT_STRTAB) return malformed("Section-name table is no string table");
  if (!read_table(section_name_index_, section_names_)) return false;
  handled_[section_name_index_] = 1;
  const std::uint32_t wanted = shared_object_ ? SHT_DYNSYM : SHT_SYMTAB;
  // Counts down from the last section to 1 and never reaches the null section: with 5 sections, i
  // takes 4, 3, 2, 1. The break below means that the highest-numbered matching table is used.
  for (std::uint32_t i = section_count_; i-- > 1;) {
    if (headers_[i].sh_type != wanted) continue;
    const telfsection& h = headers_[i];
    if (h.sh_entsize != sizeof(telfsym)) return malformed("Invalid ELF symbol table entry size");
    if (h.sh_link == 0 || h.sh_link >= section_count_) return malformed("Invalid ELF symbol string table index");
    if (headers_[h.sh_link].sh_type != SHT_STRTAB) return malformed("ELF symbol string table is no string table");
    // The table is not loaded, since read_symbols fetches entries one at a time, but its full
    // extent is checked here. That bounds symbol_count_ by the real file size before it sizes
    // symbols_.
    if (!elf_fits(*reader, h.sh_offset, h.sh_size)) return malformed("Can't read object data");
    if (!read_table(h.sh_link, symbol_names_)) return false;
    symbol_table_index_ = i;
    symbol_table_offset_ = h.sh_offset;
    symbol_count_ = static_cast<std::uint32_t>(h.sh_size / sizeof(telfsym));
    // Both sections are finished; without the marks the loop below would treat the string table as
    // ordinary content and the symbol table as an unknown type.
    handled_[i] = 1;
    handled_[h.sh_link] = 1;
    break;
  }
  // No section objects are made for a shared object, so every section_info_ entry keeps a null
  // section; read_symbols allows for that when dynamic.
  if (shared_object_) return true;
  // The sections of a relocatable object.
  data.executable_stack = true;
  // The stack counts as executable until a .note.GNU-stack section without the execute flag says
  // otherwise, so an object that lacks this note keeps the flag set.
  for (std::uint32_t i = 1; i < section_count_; ++i) {
    if (handled_[i] != 0) continue;
    const telfsection& h = headers_[i];
    std::string name;
    if (!elf_string_at(section_names_, h.sh_name, name)) return malformed("Invalid ELF section name");
    switch (h.sh_type) {
      case SHT_PROGBITS:
      case SHT_STRTAB:
      case SHT_NOTE:
      case SHT_NOBITS:
      case SHT_INIT_ARRAY:
      case SHT_FINI_ARRAY:
      case SHT_PREINIT_ARRAY: {
        // Names end up as shortstring, which holds at most 255 characters.
        if (name.size() > 255) return malformed("Invalid ELF section name");
        const std::uint64_t alignment = h.sh_addralign;
        // Both limits keep the values within a positive 32-bit signed integer, which the alignment
        // is cast to just below.
        if (alignment > 0x40000000 || h.sh_size > 0x7FFFFFFF) return malformed("Invalid ELF section header");
        TElfObjSection* section = TElfObjSection::construct_with_header(
            &data, name, h.sh_type, static_cast<std::uint32_t>(h.sh_flags), static_cast<std::int32_t>(alignment),
            static_cast<std::uint32_t>(h.sh_entsize));
        section->index = static_cast<std::int32_t>(i);
        // Only the place in the file is kept for now; the contents are read in the last pass, once
        // every header has been accepted.
        section->data_position = h.sh_offset;
        // Relocation offsets are counted from this address, and read_relocations subtracts it
        // again.
        section->memory_position = h.sh_addr;
        section->size = h.sh_size;
        if (name.size() > 3) {
          if (elf_name_starts(name, ".stub") || elf_name_starts(name, ".kzr")) section->set_options({oso_keep});
          if (elf_name_starts(name, ".debug") || name == ".stab" || name == ".stabstr")
            section->set_options({oso_debug});
          // The section's mere presence is not enough: it must also be of type SHT_PROGBITS and
          // lack SHF_EXECINSTR.
          if (name == ".note.GNU-stack" && h.sh_type == SHT_PROGBITS && (h.sh_flags & SHF_EXECINSTR) == 0)
            data.executable_stack = false;
        }
        if (h.sh_type == SHT_NOTE && h.sh_size > 0) section->set_options({oso_keep});
        // Links the file's section number to the object; symbols, relocations and group members
        // find their section through this entry.
        section_info_[i].section = section;
        break;
      }
      case SHT_NULL:
      case SHT_GNU_ATTRIBUTES: break;
      // Only the position and count of the entries are noted, under the section they apply to
      // (sh_info). That section may come later in the table, and the symbols are not read yet, so
      // read_relocations does the rest.
      case SHT_RELA:
      case SHT_REL: {
        if (h.sh_info == 0 || h.sh_info >= section_count_) return malformed("Invalid ELF relocated section index");
        const std::uint32_t expected = h.sh_type == SHT_RELA ? elf_rela_entry_size : elf_rel_entry_size;
        if (h.sh_entsize != expected) return malformed("Invalid ELF relocation entry size");
        section_info_[h.sh_info].reloc_offset = h.sh_offset;
        // A section of 240 bytes with entries of 24 gives 10 relocations.
        section_info_[h.sh_info].reloc_count = static_cast<std::uint32_t>(h.sh_size / expected);
        section_info_[h.sh_info].reloc_entry_size = expected;
        break;
      }
      case SHT_GROUP: {
        // A group is a list of 32-bit words: one flag word and at least one member, hence the
        // minimum of 8 bytes. read_groups relies on this when it takes the first word without
        // asking.
        if (h.sh_size < 8 || h.sh_size % 4 != 0 || h.sh_entsize != 4) return malformed("Invalid ELF section group");
        // The signature symbol is looked up in the one table chosen above, so a group tied to
        // another table cannot be named.
        if (h.sh_link != symbol_table_index_ || symbol_table_index_ == 0)
          return malformed("Invalid ELF section group");
        if (h.sh_info == 0 || h.sh_info >= symbol_count_) return malformed("Invalid ELF section group symbol");
        telfsym symbol{};
        if (!elf_read_at(*reader, symbol_table_offset_ + h.sh_info * sizeof(telfsym), &symbol, sizeof symbol))
          return malformed("Can't read object data");
        swap_elf_symbol(symbol);
        std::string group_name;
        if (!elf_string_at(symbol_names_, symbol.st_name, group_name))
          return malformed("Invalid ELF section group symbol");
        // When the signature is the group section's own section symbol, the section name serves as
        // the group name.
        if ((symbol.st_info & 0xF) == STT_SECTION && symbol.st_shndx == i) group_name = name;
        if (group_name.size() > 255) return malformed("Invalid ELF section group symbol");
        data.create_section_group(group_name);
        ++group_count_;
        // The groups come first: group n is section n.
        if (group_count_ != i) return malformed("ELF section groups must come first");
        break;
      }
      default: {
        // The target's hook, if it has one, is asked first, even for a type that could be ignored.
        const bool taken = elf_target.read_cpu_section != nullptr &&
                           elf_target.read_cpu_section(*this, data, h, static_cast<std::int32_t>(i));
        // A section of an extension type that is not loaded (clang's address
        // significance table, for one) carries nothing the image needs.
        const bool extension_not_loaded = h.sh_type >= elf_first_os_section_type && (h.sh_flags & SHF_ALLOC) == 0;
        // A type of 0x60000000 or above is passed over only if it lacks SHF_ALLOC; one that would
        // be loaded, or any lower unknown type, is an error unless the hook took it.
        if (!taken && !extension_not_loaded)
          return malformed("Unknown ELF section type " + std::to_string(h.sh_type));
      }
    }
    handled_[i] = 1;
  }
  // The section contents.
  const bool skip_debug = current_settings.global_switches.contains(cs_link_strip) &&
                          !current_settings.global_switches.contains(cs_link_separate_dbg_file);
  for (std::uint32_t i = 1; i < section_count_; ++i) {
    TElfObjSection* section = section_info_[i].section;
    // Entries without an object (tables, groups, relocations) and sections that have no data array
    // have nothing to load.
    if (section == nullptr || section->data == nullptr) continue;
    if (skip_debug && section->options.contains(oso_debug)) continue;
    // The null destination with length 0 only positions the reader and applies the offset limit;
    // the real read follows into the section's own array.
    if (!elf_read_at(*reader, section->data_position, nullptr, 0) ||
        !reader->read_into_array(*section->data, static_cast<std::int64_t>(section->size)))
      return malformed("Can't read object data");
  }
  return true;
}

// Turns the file's symbol entries into TObjSymbol objects and records each in symbols_ under its
// file index, which is how relocations refer to it. Skipped entries stay null there. When dynamic
// is true, data must really be a TElfDynamicObjData, as the cast below assumes.
bool TElfObjInput::read_symbols(TElfObjData& data, bool dynamic) {
  symbols_.assign(symbol_count_, nullptr);
  auto* versioned = dynamic ? static_cast<TElfDynamicObjData*>(&data) : nullptr;
  // Entry 0 is the reserved null symbol.
  for (std::uint32_t i = 1; i < symbol_count_; ++i) {
    telfsym entry{};
    if (!elf_read_at(*reader, symbol_table_offset_ + static_cast<std::uint64_t>(i) * sizeof(telfsym), &entry,
                     sizeof entry))
      return malformed("Can't read object data");
    swap_elf_symbol(entry);
    std::string name;
    if (!elf_string_at(symbol_names_, entry.st_name, name)) return malformed("Invalid ELF symbol name");
    if (entry.st_shndx == SHN_ABS) continue;
    TAsmsymbind bind = AB_NONE;
    // The high four bits are the binding, the low four the type: 0x12 is binding 1 (global) and
    // type 2 (function).
    const std::uint8_t binding = entry.st_info >> 4;
    // A COMMON symbol takes this bind whatever its binding says, and gets no section.
    if (entry.st_shndx == SHN_COMMON) {
      bind = AB_COMMON;
    } else {
      // Indexes from 0xFF00 up are reserved markers, not section numbers, so only those below are
      // held against section_count_.
      if (entry.st_shndx >= section_count_ && entry.st_shndx < 0xFF00)
        return malformed("Invalid ELF symbol section index");
      switch (binding) {
        case STB_LOCAL: bind = AB_LOCAL; break;
        // The file has one global binding for both cases; the section index decides whether the
        // symbol is defined here or wanted from elsewhere.
        case STB_GLOBAL: bind = entry.st_shndx != SHN_UNDEF ? AB_GLOBAL : AB_EXTERNAL; break;
        case STB_WEAK: bind = AB_WEAK_EXTERNAL; break;
        default: return malformed("Unknown ELF symbol binding " + std::to_string(binding));
      }
    }
    TElfObjSection* section = nullptr;
    // Only ordinary indexes may be used on section_info_; the check above has made sure that they
    // are in range.
    if (bind != AB_COMMON && entry.st_shndx != SHN_UNDEF && entry.st_shndx < 0xFF00) {
      section = section_info_.empty() ? nullptr : section_info_[entry.st_shndx].section;
      if (!dynamic && section == nullptr) {
        // Section symbols also exist for sections that get no object, such as relocation tables,
        // and are dropped quietly. Any other symbol there would lose its place, so it is an error.
        if ((entry.st_info & 0xF) == STT_SECTION) continue;
        return malformed("ELF symbol " + std::to_string(i) + " lies in a section that was not read");
      }
    }
    TAsmsymtype type = AT_NONE;
    switch (entry.st_info & 0xF) {
      case STT_NOTYPE: type = AT_NONE; break;
      case STT_OBJECT: type = AT_DATA; break;
      case STT_FUNC: type = AT_FUNCTION; break;
      case STT_SECTION: type = AT_SECTION; break;
      case STT_TLS: type = AT_TLS; break;
      case STT_GNU_IFUNC: type = AT_GNU_IFUNC; break;
      // Source file names are of no use for linking; the continue leaves the loop's entry, not
      // just the switch.
      case STT_FILE: continue;
      default: return malformed("Unknown ELF symbol type " + std::to_string(entry.st_info & 0xF));
    }
    std::uint16_t version = 0;
    if (dynamic && !version_indexes_.empty()) {
      // The version table runs parallel to the symbol table. read_dynamic_sections has checked
      // that it has exactly symbol_count_ entries, so i is in range.
      version = version_indexes_[i];
      // Version 0 marks a symbol local to the library, and the top bit a hidden version; neither
      // is offered to the link.
      if (version == 0 || (version & 0x8000) != 0) continue;
      if (bind == AB_LOCAL || entry.st_shndx == SHN_UNDEF) continue;
      if (version >= versioned->version_order.size()) return malformed("Invalid ELF symbol version");
    }
    if (name.size() > 255) return malformed("Invalid ELF symbol name");
    // The class comes from the data object: TElfDynamicObjData sets TVersionedObjSymbol_record,
    // which is what makes the cast for the version below valid.
    TObjSymbol* symbol = data.symbol_class->construct(data.symbols, shortstring(name));
    symbol->bind = bind;
    symbol->symbol_type = type;
    symbol->section = section;
    symbol->offset = entry.st_value;
    symbol->size = entry.st_size;
    symbol->symbol_index = static_cast<std::int32_t>(i);
    // Versions 0 and 1 are the two built-in entries, so only 2 and up name a definition from the
    // file.
    if (version > 1) static_cast<TVersionedObjSymbol*>(symbol)->version = versioned->version_order[version];
    symbols_[i] = symbol;
  }
  return true;
}

// Runs after read_symbols, since each entry is resolved through symbols_, and goes by the
// relocated section, not by the relocation section, using what read_sections noted.
bool TElfObjInput::read_relocations(TElfObjData& data) {
  const bool skip_debug = current_settings.global_switches.contains(cs_link_strip) &&
                          !current_settings.global_switches.contains(cs_link_separate_dbg_file);
  for (std::uint32_t i = 1; i < section_count_; ++i) {
    const tsectioninfo& info = section_info_[i];
    if (info.reloc_count == 0) continue;
    if (info.section == nullptr) return malformed("ELF relocations for a section that was not read");
    TElfObjSection* section = info.section;
    if (skip_debug && section->options.contains(oso_debug)) continue;
    const bool with_addend = info.reloc_entry_size == elf_rela_entry_size;
    if (with_addend) section->set_options({oso_rela_relocs});
    for (std::uint32_t k = 0; k < info.reloc_count; ++k) {
      telfrel entry{};
      // Only the entry's real size is read into the zeroed struct, so for the short form the
      // addend field stays 0.
      if (!elf_read_at(*reader, info.reloc_offset + static_cast<std::uint64_t>(k) * info.reloc_entry_size, &entry,
                       info.reloc_entry_size))
        return malformed("Can't read object data");
      swap_elf_reloc(entry);
      const std::uint32_t symbol_index = telfclass::reloc_symbol(entry.r_info);
      // Index 0 means no symbol and is allowed even in an object without a symbol table, where
      // symbol_count_ is 0.
      if (symbol_index >= symbol_count_ && symbol_index != 0) return malformed("Invalid ELF relocation symbol");
      TObjSymbol* symbol = symbol_index == 0 ? nullptr : symbols_[symbol_index];
      if (symbol_index != 0 && symbol == nullptr) {
        report_read_error("Unable to resolve symbol of relocation");
        break;
      }
      // The first test keeps the unsigned subtraction from wrapping. With memory_position 0x1000
      // and size 0x20, offset 0x101F passes and becomes 0x1F, while 0x1020 is refused.
      if (entry.r_offset < section->memory_position || entry.r_offset - section->memory_position >= section->size)
        return malformed("Invalid ELF relocation offset");
      auto* relocation = TObjRelocation::create_raw(entry.r_offset - section->memory_position, symbol,
                                                    telfclass::reloc_type(entry.r_info));
      if (with_addend) relocation->addend = entry.r_addend;
      section->relocations->append(relocation);
      // Called last, so that the target's hook sees the raw type, the symbol and the addend
      // together.
      if (elf_target.decode_reloc != nullptr) elf_target.decode_reloc(*relocation);
    }
  }
  (void)data;
  return true;
}

// Fills the groups that read_sections created by name. It waits until then because a group
// precedes its members in the file, and their section objects did not exist yet.
bool TElfObjInput::read_groups(TElfObjData& data) {
  for (std::uint32_t n = 1; n <= group_count_; ++n) {
    const telfsection& h = headers_[n];
    // Groups occupy sections 1 to group_count_, in the order they were created, so section n
    // belongs to list entry n - 1.
    auto* group = static_cast<TObjSectionGroup*>(data.groups->item_at(static_cast<std::int32_t>(n - 1)));
    const std::uint64_t words = h.sh_size / 4;
    if (!elf_fits(*reader, h.sh_offset, words * 4)) return malformed("Can't read object data");
    std::vector<std::uint32_t> members(static_cast<std::size_t>(words));
    if (!elf_read_at(*reader, h.sh_offset, members.data(), words * 4)) return malformed("Can't read object data");
    for (std::uint32_t& w : members) {
      if (object_byte_order_differs()) w = swap_object_u32(w);
    }
    // The first word holds flags, and bit 0 marks a COMDAT group; the member section numbers start
    // at word 1.
    group->is_comdat = (members[0] & 1) != 0;
    if (group->members == nullptr) group->members = create<TKZObjectList>(false);
    for (std::size_t k = 1; k < members.size(); ++k) {
      const std::uint32_t index = members[k];
      if (index == 0 || index >= section_count_) return malformed("Invalid ELF section group member");
      TElfObjSection* member = section_info_[index].section;
      if (member == nullptr) return malformed("Invalid ELF section group member");
      // Membership must be stated on both sides: the group lists the section, and the section's
      // own flags say that it is in a group.
      if ((headers_[index].sh_flags & SHF_GROUP) == 0) return malformed("Invalid ELF section group member");
      group->members->append(member);
      member->group = group;
    }
  }
  return true;
}

// Collects the library's name, its version definitions and the version number of each symbol, and
// only then reads the symbols. The sections may come in any order, because read_symbols needs both
// version tables complete.
bool TElfObjInput::read_dynamic_sections(TElfDynamicObjData& data) {
  if (symbol_table_index_ == 0) return malformed("Shared object without dynamic symbol table");
  bool have_dynamic = false, have_verdef = false, have_verneed = false, have_versym = false;
  for (std::uint32_t i = section_count_; i-- > 1;) {
    const telfsection& h = headers_[i];
    switch (h.sh_type) {
      case SHT_DYNAMIC: {
        if (have_dynamic) return malformed("Second ELF dynamic section");
        have_dynamic = true;
        // Names here are looked up in symbol_names_, which was loaded from the string table linked
        // to the symbol table; a section linked to another table would give wrong names.
        if (h.sh_link != headers_[symbol_table_index_].sh_link) return malformed("Invalid ELF dynamic section");
        if (h.sh_entsize != sizeof(telfdyn)) return malformed("Invalid ELF dynamic section");
        const std::uint64_t count = h.sh_size / sizeof(telfdyn);
        for (std::uint64_t k = 0; k < count; ++k) {
          telfdyn entry{};
          if (!elf_read_at(*reader, h.sh_offset + k * sizeof(telfdyn), &entry, sizeof entry))
            return malformed("Can't read object data");
          swap_elf_dynamic(entry);
          // The null tag ends the list even if the section has room for more entries.
          if (entry.d_tag == DT_NULL) break;
          if (entry.d_tag == DT_SONAME) {
            std::string soname;
            if (!elf_string_at(symbol_names_, static_cast<std::uint32_t>(entry.d_val), soname))
              return malformed("Invalid ELF dynamic section");
            // The library's own name replaces the input name given at construction, cut to 80
            // characters.
            data.name = soname.size() > 80 ? soname.substr(0, 80) : soname;
          }
        }
        break;
      }
      case SHT_GNU_verdef: {
        if (have_verdef) return malformed("Second ELF version definition section");
        have_verdef = true;
        if (h.sh_link != headers_[symbol_table_index_].sh_link) return malformed("Invalid ELF version definitions");
        std::uint64_t at = h.sh_offset;
        // sh_info gives the number of definitions. Each one holds the distance to the next,
        // counted from its own start, and a distance of 0 ends the chain early.
        for (std::uint32_t k = 0; k < h.sh_info; ++k) {
          TElfVerdef def{};
          if (!elf_read_at(*reader, at, &def, sizeof def)) return malformed("Can't read object data");
          swap_elf_verdef(def);
          if (def.vd_version != 1) return malformed("Invalid ELF version definitions");
          TElfVerdaux aux{};
          // Only the first auxiliary entry is read; it carries the version's own name, while
          // further ones would name its predecessors.
          if (!elf_read_at(*reader, at + def.vd_aux, &aux, sizeof aux)) return malformed("Can't read object data");
          swap_elf_verdaux(aux);
          std::string version_name;
          if (!elf_string_at(symbol_names_, aux.vda_name, version_name) || version_name.size() > 255)
            return malformed("Invalid ELF version definitions");
          if ((def.vd_flags & VER_FLG_BASE) == 0) {
            auto* version = create<TElfVersionDef>(data.versions, shortstring(version_name));
            data.version_order.push_back(version);
            // Symbols refer to versions by number, so position and number must agree. The
            // constructor fills 0 and 1, so the first definition without the base flag lands at 2
            // and must have vd_ndx 2.
            if (data.version_order.size() - 1 != def.vd_ndx) return malformed("Invalid ELF version definitions");
          }
          if (def.vd_next == 0) break;
          at += def.vd_next;
        }
        break;
      }
      // Noted only so that a second one is refused; its contents are not read.
      case SHT_GNU_verneed:
        if (have_verneed) return malformed("Second ELF version needs section");
        have_verneed = true;
        break;
      case SHT_GNU_versym: {
        if (have_versym) return malformed("Second ELF symbol version section");
        have_versym = true;
        // One 16-bit number per symbol: 50 symbols need exactly 100 bytes. This lets read_symbols
        // index the table without a check of its own.
        if (h.sh_entsize != 2 || h.sh_link != symbol_table_index_ ||
            h.sh_size != 2 * static_cast<std::uint64_t>(symbol_count_))
          return malformed("Invalid ELF symbol version section");
        version_indexes_.assign(symbol_count_, 0);
        if (!elf_read_at(*reader, h.sh_offset, version_indexes_.data(), h.sh_size))
          return malformed("Can't read object data");
        for (std::uint16_t& v : version_indexes_)
          if (object_byte_order_differs()) v = swap_object_u16(v);
        break;
      }
      default: break;
    }
  }
  if (!have_dynamic) return malformed("Shared object without dynamic section");
  return read_symbols(data, true);
}

// Drives the whole read: header, sections, then either the dynamic sections or symbols,
// relocations and groups. The state of the previous file is cleared first, so one reader object
// can serve several inputs. The result is null unless every step succeeds.
bool TElfObjInput::read_object_data(tobjectreader* input, TObjData*& result) {
  result = nullptr;
  section_count_ = 0;
  symbol_table_index_ = 0;
  symbol_count_ = 0;
  group_count_ = 0;
  headers_.clear();
  section_info_.clear();
  symbols_.clear();
  version_indexes_.clear();
  section_names_.clear();
  symbol_names_.clear();
  reader = input;
  input_name = input->display_name();
  telfheader header{};
  // No data object exists yet, so there is nothing to free on this way out.
  if (!read_header(header)) return false;
  TElfObjData* data = nullptr;
  if (shared_object_) {
    data = create<TElfDynamicObjData>(input_name);
  } else {
    data = static_cast<TElfObjData*>(object_data_class->construct(input_name));
  }
  std::memcpy(data->ident.bytes, header.e_ident.bytes, sizeof data->ident.bytes);
  data->header_flags = header.e_flags;
  bool ok = read_sections(*data);
  if (ok && shared_object_) {
    ok = read_dynamic_sections(*static_cast<TElfDynamicObjData*>(data));
  } else if (ok) {
    // Without a symbol table symbol_count_ stays 0, and read_relocations then refuses any entry
    // that names a symbol.
    if (symbol_table_index_ != 0) ok = read_symbols(*data, false);
    ok = ok && read_relocations(*data) && read_groups(*data);
  }
  if (!ok) {
    // A half-read object is never handed out; on success it passes to the caller through result.
    free_object(data);
    return false;
  }
  result = data;
  return true;
}

// Pairs the class with a function that creates it, so that a reader can be made without naming the
// type.
const TObjInput_class TElfObjInput_record = {TElfObjInput::static_class(),
                                             []() -> TObjInput* { return create<TElfObjInput>(); }};

// ---------------------------------------------------------------------------
// Shared objects.

const TObjSymbol_class TVersionedObjSymbol_record = {
    TVersionedObjSymbol::static_class(),
    [](TKZHashObjectList* owner, const shortstring& name) -> TObjSymbol* {
      return create<TVersionedObjSymbol>(owner, name);
    }};

// Makes data.symbols take versioned symbols and puts two built-in versions in front, so that the
// numbers in the file can be used directly as indexes: 0 is local, 1 is global without a version.
TElfDynamicObjData::TElfDynamicObjData(const std::string& object_name)
    : TElfObjData(object_name), versions(create<TKZHashObjectList>(true)) {
  symbol_class = &TVersionedObjSymbol_record;
  version_order.push_back(create<TElfVersionDef>(versions, shortstring("*local*")));
  version_order.push_back(create<TElfVersionDef>(versions, shortstring("*global*")));
}

// version_order holds only pointers and releases nothing itself; the list is what is freed.
TElfDynamicObjData::~TElfDynamicObjData() { free_object(versions); }

}  // namespace qxc
