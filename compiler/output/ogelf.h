// ELF objects: the on-disk records, the target description a processor
// fills, the ELF sections and symbol tables, the object data of ELF output,
// the writer of relocatable objects, the internal ELF assembler and the
// reader of relocatable and shared objects.  The word size is the build's:
// 32-bit ELF in the i386 compiler, 64-bit ELF in the others.
//
// ELF objects of the build's word size: the records and their byte-order
// family, `TElfTarget` (`elf_target`, all zero until a processor fills it),
// `TElfObjSection`, `TElfSymtab`, `TElfObjData` (section names: the GNU
// writer's standard table, `gas_standard_section_name`, with the stubs in
// ".text"; relocated values: a relative reference to a local symbol of its
// own section resolved, others against the section or the symbol, PLT32
// measured from the field's end like a relative one), `TElfObjectOutput`
// (symbol table, section names shared with relocation sections, the stack
// note, a common symbol with its index like any other) and `TElfAssembler`;
// `ogelf_read.cpp`: `TElfObjInput` (objects with groups and relocations,
// shared objects with DT_SONAME and version definitions,
// `TElfDynamicObjData`, `TVersionedObjSymbol`; a file that does not hold
// together is a read error naming it); `ogelf_exe.cpp`: the internal linker's
// ELF images, `TElfExeSection` (header fields from its first input),
// `TElfSegment`, `TElfExeOutput` (GOT and PLT sections, shared objects taken
// in with their DT_NEEDED rule, orphan sections after their anchors, the kept
// array sections, `.dynamic` in two parts (no DT_RELCOUNT: relative records
// are not written first), hash table, version needs, copy relocations into
// `.dynbss`, segments, the image sorted text segment, data segment, then the
// unloaded sections, the address layout by segment with the GOT and dynamic
// relocations laid out at the scan's sizes, the file layout, the separate
// debug file's NOBITS headers, `elf_hash`), `elf_exe_output_class` (set by
// the processor).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "driver/buildcfg.h"
#include "output/assemble.h"
#include "output/ogbase.h"

namespace qxc {

// ---------------------------------------------------------------------------
// Records.

struct TElfIdent {
  std::uint8_t bytes[16];
};

struct TElf32header {
  TElfIdent e_ident;
  std::uint16_t e_type, e_machine;
  std::uint32_t e_version, e_entry, e_phoff, e_shoff, e_flags;
  std::uint16_t e_ehsize, e_phentsize, e_phnum, e_shentsize, e_shnum, e_shstrndx;
};
struct telf64header {
  TElfIdent e_ident;
  std::uint16_t e_type, e_machine;
  std::uint32_t e_version;
  std::uint64_t e_entry, e_phoff, e_shoff;
  std::uint32_t e_flags;
  std::uint16_t e_ehsize, e_phentsize, e_phnum, e_shentsize, e_shnum, e_shstrndx;
};
struct TElf32sechdr {
  std::uint32_t sh_name, sh_type, sh_flags, sh_addr, sh_offset, sh_size, sh_link, sh_info, sh_addralign,
      sh_entsize;
};
struct TElf64sechdr {
  std::uint32_t sh_name, sh_type;
  std::uint64_t sh_flags, sh_addr, sh_offset, sh_size;
  std::uint32_t sh_link, sh_info;
  std::uint64_t sh_addralign, sh_entsize;
};
struct TElf32proghdr {
  std::uint32_t p_type, p_offset, p_vaddr, p_paddr, p_filesz, p_memsz, p_flags, p_align;
};
struct telf64proghdr {
  std::uint32_t p_type, p_flags;
  std::uint64_t p_offset, p_vaddr, p_paddr, p_filesz, p_memsz, p_align;
};
struct TElf32reloc {
  std::uint32_t r_offset, r_info;
  std::int32_t r_addend;  // written only when the entry size includes it
};
struct telf64reloc {
  std::uint64_t r_offset, r_info;
  std::int64_t r_addend;
};
struct TElf32symbol {
  std::uint32_t st_name, st_value, st_size;
  std::uint8_t st_info, st_other;
  std::uint16_t st_shndx;
};
struct telf64symbol {
  std::uint32_t st_name;
  std::uint8_t st_info, st_other;
  std::uint16_t st_shndx;
  std::uint64_t st_value, st_size;
};
struct TElf32Dyn {
  std::int32_t d_tag;
  std::uint32_t d_val;
};
struct TElf64Dyn {
  std::int64_t d_tag;
  std::uint64_t d_val;
};
struct TElfVerdef {
  std::uint16_t vd_version, vd_flags, vd_ndx, vd_cnt;
  std::uint32_t vd_hash, vd_aux, vd_next;
};
struct TElfVerdaux {
  std::uint32_t vda_name, vda_next;
};
struct TElfVerneed {
  std::uint16_t vn_version, vn_cnt;
  std::uint32_t vn_file, vn_aux, vn_next;
};
struct TElfVernaux {
  std::uint32_t vna_hash;
  std::uint16_t vna_flags, vna_other;
  std::uint32_t vna_name, vna_next;
};
static_assert(sizeof(TElf32header) == 52 && sizeof(telf64header) == 64);
static_assert(sizeof(TElf32sechdr) == 40 && sizeof(TElf64sechdr) == 64);
static_assert(sizeof(TElf32symbol) == 16 && sizeof(telf64symbol) == 24);
static_assert(sizeof(TElf32reloc) == 12 && sizeof(telf64reloc) == 24);

// The byte-order family: each converts a record in place between host and
// target order when the two differ.
void swap_elf_header(TElf32header& h);
void swap_elf_header(telf64header& h);
void swap_elf_program_header(TElf32proghdr& h);
void swap_elf_program_header(telf64proghdr& h);
void swap_elf_section_header(TElf32sechdr& h);
void swap_elf_section_header(TElf64sechdr& h);
void swap_elf_symbol(TElf32symbol& s);
void swap_elf_symbol(telf64symbol& s);
void swap_elf_reloc(TElf32reloc& r);
void swap_elf_reloc(telf64reloc& r);
void swap_elf_dynamic(TElf32Dyn& d);
void swap_elf_dynamic(TElf64Dyn& d);
void swap_elf_verdef(TElfVerdef& v);
void swap_elf_verdaux(TElfVerdaux& v);
void swap_elf_verneed(TElfVerneed& v);
void swap_elf_vernaux(TElfVernaux& v);

// The records of the build's class.
struct telfclass32 {
  using header = TElf32header;
  using section_header = TElf32sechdr;
  using symbol = TElf32symbol;
  using reloc = TElf32reloc;
  using dynamic = TElf32Dyn;
  using word = std::uint32_t;
  static constexpr std::uint8_t elf_class = 1;
  static constexpr std::uint32_t word_size = 4;
  static std::uint32_t reloc_info(std::uint32_t symbol, std::uint32_t type) { return (symbol << 8) | (type & 0xFF); }
  static std::uint32_t reloc_symbol(std::uint32_t info) { return info >> 8; }
  static std::uint32_t reloc_type(std::uint32_t info) { return info & 0xFF; }
};
struct telfclass64 {
  using header = telf64header;
  using section_header = TElf64sechdr;
  using symbol = telf64symbol;
  using reloc = telf64reloc;
  using dynamic = TElf64Dyn;
  using word = std::uint64_t;
  static constexpr std::uint8_t elf_class = 2;
  static constexpr std::uint32_t word_size = 8;
  static std::uint64_t reloc_info(std::uint64_t symbol, std::uint32_t type) { return (symbol << 32) | type; }
  static std::uint32_t reloc_symbol(std::uint64_t info) { return static_cast<std::uint32_t>(info >> 32); }
  static std::uint32_t reloc_type(std::uint64_t info) { return static_cast<std::uint32_t>(info); }
};
using telfclass = std::conditional_t<build_is_64bit, telfclass64, telfclass32>;

// Section types, flags and special indexes.
inline constexpr std::uint32_t SHT_NULL = 0, SHT_PROGBITS = 1, SHT_SYMTAB = 2, SHT_STRTAB = 3, SHT_RELA = 4,
                               SHT_HASH = 5, SHT_DYNAMIC = 6, SHT_NOTE = 7, SHT_NOBITS = 8, SHT_REL = 9,
                               SHT_DYNSYM = 11, SHT_INIT_ARRAY = 14, SHT_FINI_ARRAY = 15, SHT_PREINIT_ARRAY = 16,
                               SHT_GROUP = 17, SHT_GNU_ATTRIBUTES = 0x6FFFFFF5, SHT_GNU_verdef = 0x6FFFFFFD,
                               SHT_GNU_verneed = 0x6FFFFFFE, SHT_GNU_versym = 0x6FFFFFFF;
inline constexpr std::uint32_t SHF_WRITE = 1, SHF_ALLOC = 2, SHF_EXECINSTR = 4, SHF_GROUP = 0x200, SHF_TLS = 0x400;
inline constexpr std::uint16_t SHN_UNDEF = 0, SHN_ABS = 0xFFF1, SHN_COMMON = 0xFFF2;
inline constexpr std::uint8_t STB_LOCAL = 0, STB_GLOBAL = 1, STB_WEAK = 2;
inline constexpr std::uint8_t STT_NOTYPE = 0, STT_OBJECT = 1, STT_FUNC = 2, STT_SECTION = 3, STT_FILE = 4,
                              STT_TLS = 6, STT_GNU_IFUNC = 10;
inline constexpr std::uint16_t ET_REL = 1, ET_EXEC = 2, ET_DYN = 3;

// Program header types and flags (the flags with a prefix: the AArch64
// back end has a PF_W of its own).
inline constexpr std::uint32_t PT_LOAD = 1, PT_DYNAMIC = 2, PT_INTERP = 3, PT_NOTE = 4, PT_PHDR = 6, PT_TLS = 7,
                               PT_GNU_STACK = 0x6474E551;
inline constexpr std::uint32_t elf_pf_x = 1, elf_pf_w = 2, elf_pf_r = 4;

// Dynamic section tags.
inline constexpr std::int32_t DT_NULL = 0, DT_NEEDED = 1, DT_PLTRELSZ = 2, DT_PLTGOT = 3, DT_HASH = 4,
                              DT_STRTAB = 5, DT_SYMTAB = 6, DT_RELA = 7, DT_RELASZ = 8, DT_RELAENT = 9,
                              DT_STRSZ = 10, DT_SYMENT = 11, DT_INIT = 12, DT_FINI = 13, DT_SONAME = 14,
                              DT_RPATH = 15, DT_REL = 17, DT_RELSZ = 18, DT_RELENT = 19, DT_PLTREL = 20,
                              DT_TEXTREL = 22, DT_JMPREL = 23, DT_INIT_ARRAY = 25, DT_FINI_ARRAY = 26,
                              DT_INIT_ARRAYSZ = 27, DT_FINI_ARRAYSZ = 28, DT_PREINIT_ARRAY = 32,
                              DT_PREINIT_ARRAYSZ = 33, DT_VERSYM = 0x6FFFFFF0, DT_RELACOUNT = 0x6FFFFFF9,
                              DT_RELCOUNT = 0x6FFFFFFA, DT_VERDEF = 0x6FFFFFFC, DT_VERDEFNUM = 0x6FFFFFFD,
                              DT_VERNEED = 0x6FFFFFFE, DT_VERNEEDNUM = 0x6FFFFFFF;

// The standard symbol hash of ELF hash tables and version records.
std::uint32_t elf_hash(std::string_view name);

// ---------------------------------------------------------------------------
// The target description.

class TElfObjInput;
class TElfObjData;

enum TDynamicReloc : std::uint8_t { dr_relative, dr_glob_dat, dr_jump_slot, dr_copy, dr_irelative };

struct TElfTarget {
  std::uint32_t page_size;
  std::uint32_t image_base;
  std::uint16_t machine;
  bool uses_rela;
  std::uint8_t dynamic_reloc_types[5];
  std::string (*reloc_type_name)(std::uint32_t type);
  std::uint32_t (*encode_reloc_type)(const TObjRelocation& relocation);
  void (*decode_reloc)(TObjRelocation& relocation);
  bool (*read_cpu_section)(TElfObjInput& input, TElfObjData& data, const telfclass::section_header& header,
                           std::int32_t index);
  std::uint32_t (*header_flags)();
};
// All zero until a processor unit fills it.
extern TElfTarget elf_target;

// ---------------------------------------------------------------------------
// Sections and symbol tables.

class TElfObjSection : public TObjSection {
  QXC_CLASS(TElfObjSection, TObjSection)

  // The model's form: the header fields from the options.
  TElfObjSection(TKZHashObjectList* owner, const shortstring& name, std::int32_t alignment,
                 TObjSectionOptions options);
  // The writer's, reader's and linker's form: the options from the header
  // fields, the section entered into the object data.
  static TElfObjSection* construct_with_header(TObjData* data, const std::string& name, std::uint32_t type,
                                               std::uint32_t flags, std::int32_t alignment,
                                               std::uint32_t entry_size);
  // ".rel" or ".rela" and the relocated section's name.
  static TElfObjSection* construct_relocation_section(TObjData* data, const std::string& relocated_name,
                                                      bool allocated);

  void add_section_relocation(TObjSection* target, std::int64_t value, std::uint32_t length,
                              TObjRelocationType type) override;

  std::uint32_t name_offset = 0;
  std::uint32_t section_type = 0;
  std::uint32_t section_flags = 0;
  std::uint32_t link = 0;
  std::uint32_t info = 0;
  std::uint32_t entry_size = 0;
  // The section a relocation section relocates.
  TElfObjSection* relocated_section = nullptr;
};
extern const TObjSection_class TElfObjSection_record;

// The header fields of a set of options, and back.
void elf_header_fields_of(TObjSectionOptions options, std::uint32_t& type, std::uint32_t& flags);
TObjSectionOptions elf_options_of(std::uint32_t type, std::uint32_t flags);

enum TElfSymtabKind : std::uint8_t { esk_obj, esk_exe, esk_dyn };

class TElfSymtab : public TElfObjSection {
  QXC_CLASS(TElfSymtab, TElfObjSection)

  // The table and its string section, each starting with its empty entry.
  static TElfSymtab* construct(TObjData* data, TElfSymtabKind kind);
  TElfSymtab(TKZHashObjectList* owner, const shortstring& name, std::int32_t alignment, TObjSectionOptions options)
      : TElfObjSection(owner, name, alignment, options) {}

  // A local symbol of size 0.
  void write_raw_symbol(std::uint64_t value, std::uint32_t name, std::uint8_t info_byte, std::uint16_t shndx);
  // The ELF form of a model symbol; a zero name offset enters its name.
  void write_object_symbol(TObjSymbol* symbol, std::uint32_t name);

  TElfSymtabKind kind = esk_obj;
  TElfObjSection* string_section = nullptr;
  std::uint32_t next_index = 0;
  std::uint64_t tls_base = 0;
};

// ---------------------------------------------------------------------------
// Object data.

class TElfObjData : public TObjData {
  QXC_CLASS(TElfObjData, TObjData)

  explicit TElfObjData(const std::string& object_name);

  std::string section_name_for(TAsmSectiontype type, const std::string& suffix, TAsmSectionOrder order) override;
  void create_debug_sections() override;
  void write_relocated_value(std::int64_t value, std::uint32_t length, TObjSymbol* target,
                             TObjRelocationType type) override;

  TElfIdent ident{};  // of a file read
  std::uint32_t header_flags = 0;
};
extern const TObjData_class TElfObjData_record;

// The ELF name of a section type (the table of the object format).
const char* elf_section_type_name(TAsmSectiontype type);

// ---------------------------------------------------------------------------
// Output.

class TElfObjectOutput : public TObjOutput {
  QXC_CLASS(TElfObjectOutput, TObjOutput)

  explicit TElfObjectOutput(tobjectwriter* writer);
  bool write_object_data(TObjData* data) override;

  TElfSymtab* symbol_table = nullptr;
  TElfObjSection* section_names = nullptr;
};
extern const TObjOutput_class TElfObjectOutput_record;

// The internal assembler of ELF objects (smartlinked units go into an ar
// archive).
class TElfAssembler : public TInternalAssembler {
  QXC_CLASS(TElfAssembler, TInternalAssembler)

  TElfAssembler(const tasminfo& description, bool smart);
};
extern const TAssembler_class TElfAssembler_record;

// ---------------------------------------------------------------------------
// Input.

class TElfVersionDef : public TKZHashObject {
  QXC_CLASS(TElfVersionDef, TKZHashObject)

  TElfVersionDef(TKZHashObjectList* owner, const shortstring& name) : TKZHashObject(owner, name) {}
  std::uint16_t output_index = 0;
};

class TVersionedObjSymbol : public TObjSymbol {
  QXC_CLASS(TVersionedObjSymbol, TObjSymbol)

  TVersionedObjSymbol(TKZHashObjectList* owner, const shortstring& name) : TObjSymbol(owner, name) {}
  TElfVersionDef* version = nullptr;
};
extern const TObjSymbol_class TVersionedObjSymbol_record;

class TElfDynamicObjData : public TElfObjData {
  QXC_CLASS(TElfDynamicObjData, TElfObjData)

  // The version list starts with "*local*" and "*global*".
  explicit TElfDynamicObjData(const std::string& object_name);
  ~TElfDynamicObjData() override;

  TKZHashObjectList* versions;  // owned, of TElfVersionDef, index = version index
  std::vector<TElfVersionDef*> version_order;
};

class TElfObjInput : public TObjInput {
  QXC_CLASS(TElfObjInput, TObjInput)

  TElfObjInput() = default;
  bool read_object_data(tobjectreader* reader, TObjData*& data) override;
  bool can_read_file(tobjectreader* reader) override;

  const TObjData_class* object_data_class = &TElfObjData_record;

 private:
  struct tsectioninfo {
    TElfObjSection* section = nullptr;
    std::uint64_t reloc_offset = 0;
    std::uint32_t reloc_count = 0;
    std::uint32_t reloc_entry_size = 0;
  };

  bool read_header(typename telfclass::header& header);
  bool read_table(std::uint32_t index, std::vector<std::uint8_t>& table);
  bool read_sections(TElfObjData& data);
  bool read_symbols(TElfObjData& data, bool dynamic);
  bool read_relocations(TElfObjData& data);
  bool read_groups(TElfObjData& data);
  bool read_dynamic_sections(TElfDynamicObjData& data);
  bool malformed(const std::string& what);

  std::uint32_t section_count_ = 0;
  std::uint64_t section_header_offset_ = 0;
  std::uint32_t section_name_index_ = 0;
  bool shared_object_ = false;
  std::vector<typename telfclass::section_header> headers_;
  std::vector<tsectioninfo> section_info_;
  std::vector<std::uint8_t> handled_;
  std::vector<std::uint8_t> section_names_;
  std::vector<std::uint8_t> symbol_names_;
  std::uint64_t symbol_table_offset_ = 0;
  std::uint32_t symbol_count_ = 0;
  std::uint32_t symbol_table_index_ = 0;
  std::vector<TObjSymbol*> symbols_;
  std::vector<std::uint16_t> version_indexes_;
  std::uint32_t group_count_ = 0;
};
extern const TObjInput_class TElfObjInput_record;


// ---------------------------------------------------------------------------
// Executables and shared objects.

// An image section with its ELF header fields; it takes them from its first
// input section unless a type is set already.
class TElfExeSection : public TExeSection {
  QXC_CLASS(TElfExeSection, TExeSection)

  TElfExeSection(TKZHashObjectList* owner, const shortstring& name) : TExeSection(owner, name) {}
  // Its input sections no longer name it (a section removed from the image,
  // such as the debug sections after the separate debug file, leaves them).
  ~TElfExeSection() override;
  void add_object_section(TObjSection* section, bool keep_own_properties) override;

  std::int32_t section_index = 0;
  std::uint32_t name_offset = 0;
  std::uint32_t section_type = 0;
  std::uint32_t section_flags = 0;
  std::uint32_t link = 0;
  std::uint32_t info = 0;
  std::uint32_t entry_size = 0;
};
extern const TExeSection_class TElfExeSection_record;

// One program header and the image sections it covers.
class TElfSegment : public TObject {
  QXC_CLASS(TElfSegment, TObject)

  TElfSegment(std::uint32_t type, std::uint32_t flags, std::uint64_t alignment);
  ~TElfSegment() override;
  void add(TElfExeSection* section);

  std::uint32_t segment_type;
  std::uint32_t segment_flags;
  std::uint64_t data_position = 0;
  std::uint64_t data_size = 0;
  std::uint64_t memory_position = 0;
  std::uint64_t memory_size = 0;
  std::uint64_t alignment;
  TKZObjectList* sections;  // not owning, of TElfExeSection
};

// The marks the processor's relocation scan leaves in TExeSymbol::format_flags.
inline constexpr std::uint32_t exe_symbol_called_through_plt = 1;
inline constexpr std::uint32_t exe_symbol_referenced_as_data = 2;

// The image builder of ELF executables and shared objects: dynamic linking
// against shared objects, program headers, the ELF file layout.  What
// depends on the processor (the PLT code, which relocations need GOT or PLT
// entries, applying relocations) comes from a subclass.
class TElfExeOutput : public TExeOutput {
  QXC_CLASS(TElfExeOutput, TExeOutput)

  TElfExeOutput();
  ~TElfExeOutput() override;

  virtual void scan_all_relocations();
  virtual bool allocate_got_entry(TObjSymbol* symbol);
  virtual void create_got_sections();
  virtual void create_plt_sections();
  virtual void write_first_plt_entry() = 0;
  virtual void write_plt_entry(TExeSymbol* symbol);
  virtual void handle_non_plt_dynamic_symbol(TExeSymbol* symbol);
  virtual void add_cpu_dynamic_tags();
  virtual void scan_relocation(TObjSection* section, TObjRelocation* relocation) = 0;
  virtual void position_elf_headers();

  bool write_executable() override;
  void begin_load_pass() override;
  void load_dynamic_object(TObjData* data, bool as_needed) override;
  void begin_order_pass() override;
  void end_order_pass() override;
  // The address pass and the file-position pass: the layout is made segment
  // by segment here, so the per-section slots of the script do nothing.
  void begin_data_position_pass() override;
  void position_exe_section_data(const std::string& name) override;
  void begin_memory_position_pass() override;
  void position_exe_section_memory(const std::string& name) override;
  void finish_section_layout() override;
  void generate_library_imports(TKZHashObjectList* import_libraries) override;

  // For the processor part.
  void report_shared_relocation(const std::string& type_name, TObjRelocation* relocation);
  void report_truncated_relocation(const std::string& type_name, TObjRelocation* relocation);
  void write_dynamic_relocation(std::uint64_t offset, std::uint32_t type, std::uint32_t symbol_index,
                                std::int64_t addend);
  // The executable symbol of a relocation's symbol, or none.
  static TExeSymbol* exe_symbol_of(const TObjSymbol* symbol);

  std::string interpreter;  // the dynamic linker, set by the target's linker
  // The names a shared library exports (set by the target's linker) and
  // its file name, whose name part becomes DT_SONAME.
  std::vector<std::string> exported_names;
  std::string shared_library_name;
  bool dynamic_link = false;
  bool text_relocations = false;

  TKZObjectList* segments;  // owned, program-header order
  TElfSegment* text_segment = nullptr;
  TElfSegment* data_segment = nullptr;
  TElfSegment* note_segment = nullptr;
  TElfSegment* phdr_segment = nullptr;
  TElfSegment* tls_segment = nullptr;

  // The sections made in the internal object data.
  TElfObjSection* interp_section = nullptr;
  TElfObjSection* hash_section = nullptr;
  TElfSymtab* dynamic_symbol_table = nullptr;
  TElfObjSection* dynamic_section = nullptr;
  TElfObjSection* dynamic_relocation_section = nullptr;
  TElfObjSection* dynbss_section = nullptr;
  TElfObjSection* version_section = nullptr;
  TElfObjSection* version_definition_section = nullptr;
  TElfObjSection* version_needs_section = nullptr;
  TElfObjSection* got_section = nullptr;
  TElfObjSection* got_plt_section = nullptr;
  TElfObjSection* plt_section = nullptr;
  TElfObjSection* plt_relocation_section = nullptr;
  TElfObjSection* iplt_relocation_section = nullptr;
  TElfObjSection* section_name_table = nullptr;
  TElfSymtab* static_symbol_table = nullptr;
  TObjSymbol* global_offset_table_symbol = nullptr;

  TKZHashList* needed_objects;    // by name, of TObjData (not owned)
  TKZObjectList* dynamic_symbols;  // not owning, of TExeSymbol; index = position + 1
  std::vector<std::uint32_t> dynamic_symbol_names;
  TKZObjectList* copied_symbols;  // not owning, of TObjSymbol in .dynbss
  std::uint64_t got_size = 0;
  std::uint64_t dynamic_relocation_size = 0;
  std::uint32_t relative_relocation_count = 0;
  TObjSection* preinit_array_start = nullptr;
  TObjSection* init_array_start = nullptr;
  TObjSection* fini_array_start = nullptr;
  std::uint64_t section_header_offset = 0;
  bool file_layout_done = false;

 protected:
  // The size a section takes in the layout: the GOT and the dynamic
  // relocations are appended while relocations are applied, after the
  // addresses are known, into the room the scan reserved.
  std::uint64_t layout_size(const TObjSection* section) const;

 private:
  void place_orphan_sections();
  void write_dynamic_entry(std::int32_t tag, std::uint64_t value);
  void write_dynamic_address(std::int32_t tag, TObjSection* section, std::uint64_t offset);
  void write_first_dynamic_entries();
  void write_last_dynamic_entries();
  void add_dynamic_symbol(TExeSymbol* symbol);
  void make_symbol_versions();
  void make_hash_table();
  void make_segments();
  void sort_exe_sections();
  void number_exe_sections();
  void write_dynamic_symbols();
  void write_static_symbols();
  void write_exe_symbol_entry(TElfSymtab* table, TObjSymbol* symbol, std::uint32_t name, bool dynamic);
  std::uint16_t exe_section_index_of(const TObjSection* section) const;
  TElfExeSection* ensure_exe_section(const std::string& name, TObjSection* section);
  bool gets_file_space(const TElfExeSection* section) const;

  // The shared-object symbol that resolved a dynamic symbol.
  std::unordered_map<const TExeSymbol*, TObjSymbol*> shared_definitions_;
  // The data segment while it covers nothing (then not in `segments`).
  TElfSegment* empty_data_segment_ = nullptr;
  std::vector<std::uint16_t> version_indexes_;
  std::uint32_t version_need_count_ = 0;
};

// The class reference of the processor's subclass of TElfExeOutput; none in
// a build without one.
extern const TExeOutput_class* elf_exe_output_class;

}  // namespace qxc
