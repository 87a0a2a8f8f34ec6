// The in-memory model of object code: sections with their data and
// relocations, symbols, section groups, the object data of one module, and
// the format-independent halves of object-file output and input.  The
// internal assembler fills it from the assembler lists, the object-file
// readers from files; the object-file writers serialise it.
//
// The object model: `TObjSymbol` (`set_address`: 08016, the common rules, a
// symbol of the write pass where the sizing put it, 200603014),
// `TObjSymbolList`, `TObjRelocation` (the i386 build's `RELOC_GOTPC`,
// `RELOC_GOT32`, `RELOC_PLT32`), `TObjSection`, `TObjSectionGroup`,
// `TObjData` (default section options and alignments, sections by type,
// symbols through assembler symbols, the pass brackets with the stab header,
// whose string is the main source's file name as ".file" gives it),
// `tstabentry`, the byte swaps of records in the target's order, `TObjOutput`
// (archive index, section contents) and `TObjInput` ("Can't read object
// data") with their class references.
//
// ogbase_exe.cpp, ogbase_link.cpp, ogbase_write.cpp: the internal linker's
// image model: `TExeSection` (options from the first input section,
// "Incompatible section options" on a later one that differs in `oso_Data`,
// the largest alignment), `TExeSymbol` (state, `used`, table, the formats'
// `dynamic_index`, `got_offset`, `format_flags`), `TExeVTable`,
// `TStaticLibrary` (archive, shared object, group; 2012071501 to 2012071503),
// `TExeOutput` with the class references `TExeSection_class` and
// `TExeOutput_class`: the load-pass and ordering-pass commands ("*Internal*",
// script symbols, PROVIDE, the image base, patterns, "*align"/"*zeros" and
// "*values" sections; script numbers with the run time's prefixes, "Invalid
// number "), the two layout passes under their callers' crossed names
// (`begin_data_position_pass` and `position_exe_section_data` make addresses,
// `begin_memory_position_pass` and `position_exe_section_memory` file
// positions; 09200), symbol resolution (archive members on demand in one
// walk, groups swept until nothing enters, COMDAT groups and selections 09209
// and 09214 to 09220, PROVIDE, COMMON symbols at their largest size, the
// entry, "Undefined symbol: "), the garbage collection of sections from
// `oso_keep`, debug sections and the entry (".kzr.n_links" keeps without
// being kept) and of table entries through the VTINHERIT, VTENTRY and VTREF
// markers, the stabs merge, the relocation fix-up frame, the debug link, the
// writing of section contents and the memory map.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/aasmbase.h"
#include "driver/classes/cclasses.h"
#include "driver/enumset.h"
#include "driver/globtype.h"
#include "driver/shortstr.h"

namespace qxc {

class TObjData;
class TObjSection;
class TObjSectionGroup;
class tobjectwriter;  // output/owbase.h
class tobjectreader;  // output/owbase.h

// Relocation kinds; the i386 build has the three GOT and PLT kinds after
// the absolute one.  RELOC_RAW is always the last: the relocation carries a
// processor's own number.
enum TObjRelocationType : std::uint8_t {
  RELOC_ABSOLUTE,
#if defined(QXC_CPU_I386)
  RELOC_GOTPC,
  RELOC_GOT32,
  RELOC_PLT32,
#endif
  RELOC_RELATIVE,
  RELOC_RVA,
  RELOC_SECREL32,
  RELOC_ZERO,
  RELOC_NONE,
  RELOC_PIC_PAIR,
  RELOC_GOTOFF,
  RELOC_RAW
};

enum TObjSectionOption : std::uint8_t {
  oso_Data,
  oso_load,
  oso_write,
  oso_executable,
  oso_keep,
  oso_plt,
  oso_debug,
  oso_strings,
  oso_debug_copy,
  oso_rela_relocs,
  oso_sparse_data,
  oso_comdat
};
using TObjSectionOptions = enumset<TObjSectionOption, 4>;

enum TObjSectionComdatSelection : std::uint8_t {
  oscs_none,
  oscs_any,
  oscs_same_size,
  oscs_exact_match,
  oscs_associative,
  oscs_largest
};

// The stabs record, 12 bytes in the target's byte order.
struct tstabentry {
  std::uint32_t string_offset;
  std::uint8_t type;
  std::uint8_t other;
  std::uint16_t description;
  std::uint32_t value;
};
static_assert(sizeof(tstabentry) == 12);

// Whether the target's byte order differs from the host's, and the byte
// swaps of the records written and read in the target's order.
bool object_byte_order_differs();
inline std::uint16_t swap_object_u16(std::uint16_t v) { return static_cast<std::uint16_t>((v >> 8) | (v << 8)); }
inline std::uint32_t swap_object_u32(std::uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
inline std::uint64_t swap_object_u64(std::uint64_t v) {
  return (static_cast<std::uint64_t>(swap_object_u32(static_cast<std::uint32_t>(v))) << 32) |
         swap_object_u32(static_cast<std::uint32_t>(v >> 32));
}
// Reverses the string offset, description and value when the byte orders
// differ.
void swap_stab_entry(tstabentry& entry);

// ---------------------------------------------------------------------------
// Symbols.

class TObjSymbol : public TKZHashObject {
  QXC_CLASS(TObjSymbol, TKZHashObject)

  // Entered into the owner list under the name: external, no type, no
  // section, index -1.
  TObjSymbol(TKZHashObjectList* owner, const shortstring& name);

  // The section's memory position plus the offset; 0 without a section.
  std::uint64_t address() const;
  // Defines the symbol at the current end of the section (08016 for a
  // second definition in one pass).
  void set_address(std::uint8_t pass, TObjSection* in_section, TAsmsymbind new_bind, TAsmsymtype new_type);
  TObjData* object_data() const;
  // "0x" and 16 hexadecimal digits of the address plus the base.
  virtual std::string address_text(std::uint64_t base) const;

  TAsmsymbind bind = AB_EXTERNAL;
  TAsmsymtype symbol_type = AT_NONE;
  std::uint8_t pass_number = 0;
  std::int32_t symbol_index = -1;
  TObjSection* section = nullptr;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  void* exe_symbol = nullptr;  // the linker's executable symbol
  TObjSymbol* indirect_symbol = nullptr;
  std::uintptr_t format_word = 0;
};

// The class reference of a symbol class.
struct TObjSymbol_class {
  const TClassInfo* info;
  TObjSymbol* (*construct)(TKZHashObjectList* owner, const shortstring& name);
};
extern const TObjSymbol_class TObjSymbol_record;

class TObjSymbolList : public TKZHashObjectList {
  QXC_CLASS(TObjSymbolList, TKZHashObjectList)

  explicit TObjSymbolList(TObjData* data) : TKZHashObjectList(true), object_data(data) {}
  TObjData* object_data;
};

// ---------------------------------------------------------------------------
// Relocations.

class TObjRelocation : public TObject {
  QXC_CLASS(TObjRelocation, TObject)

  static TObjRelocation* create_for_symbol(std::uint64_t data_offset, TObjSymbol* symbol, TObjRelocationType type);
  static TObjRelocation* create_for_section(std::uint64_t data_offset, TObjSection* section,
                                            TObjRelocationType type);
  static TObjRelocation* create_for_group(std::uint64_t data_offset, TObjSectionGroup* group,
                                          TObjRelocationType type);
  static TObjRelocation* create_raw(std::uint64_t data_offset, TObjSymbol* symbol, std::uint32_t raw_type);

  TObjRelocationType effective_type() const;
  void set_type(TObjRelocationType type);
  std::string target_name() const;

  static constexpr std::uint8_t flag_raw = 1;
  static constexpr std::uint8_t flag_vtable_disabled = 4;

  std::uint64_t data_offset = 0;
  std::int64_t addend = 0;
  TObjSymbol* symbol = nullptr;
  TObjSection* section = nullptr;
  TObjSectionGroup* group = nullptr;
  std::uint32_t reloc_type = 0;  // a TObjRelocationType, or the raw number
  std::uint8_t field_size = 0;
  std::uint8_t flags = 0;
};

// ---------------------------------------------------------------------------
// Sections.

class TObjSection : public TKZHashObject {
  QXC_CLASS(TObjSection, TKZHashObject)

  TObjSection(TKZHashObjectList* owner, const shortstring& name, std::int32_t alignment, TObjSectionOptions options);
  ~TObjSection() override;

  // Adds options (never removes); oso_Data creates the data buffer.
  void set_options(TObjSectionOptions more);
  [[noreturn]] void report_too_large() const;
  // Appends bytes and returns the old size.
  std::uint64_t write_data(const void* bytes, std::uint64_t length);
  std::uint64_t write_string(const shortstring& text);
  std::uint64_t write_zero_terminated_string(const shortstring& text);
  std::uint64_t write_zeros(std::uint64_t count);
  // Reserves bytes: zeros in a sparse section, else the size alone grows.
  void alloc(std::uint64_t length);
  void set_data_position(std::uint64_t& position);
  std::uint64_t set_memory_position(std::uint64_t position);
  void add_symbol_reloc(std::uint64_t data_offset, TObjSymbol* symbol, TObjRelocationType type);
  void add_section_reloc(std::uint64_t data_offset, TObjSection* target, TObjRelocationType type);
  void add_raw_reloc(std::uint64_t data_offset, TObjSymbol* symbol, std::uint32_t raw_type);
  // Appends the value and a relocation against the target section (the
  // formats implement it; internal error 2012081501 here).
  virtual void add_section_relocation(TObjSection* target, std::int64_t value, std::uint32_t length,
                                      TObjRelocationType type);
  void release_data();
  // "object(section)", or the section name without object data.
  const std::string& full_name();
  virtual std::string position_text(std::uint64_t base) const;

  tdynamicarray* data = nullptr;  // owned; only with oso_Data
  TObjSectionOptions options;
  std::string cached_full_name;
  std::int32_t format_index = -1;
  TObjData* object_data = nullptr;
  std::int32_t index = 0;  // the section's number in a written or read file
  std::int32_t section_symbol_index = 0;
  std::uint32_t format_word = 0;
  std::int32_t alignment;
  std::uint64_t size = 0;
  std::uint64_t data_position = 0;
  std::uint64_t memory_position = 0;
  TObjSectionGroup* group = nullptr;
  TObjSectionComdatSelection comdat_selection = oscs_none;
  // The section whose COMDAT selection decides this one's (not owning).
  TObjSection* associative_section = nullptr;
  std::int8_t alignment_fill_bytes = 0;
  TKZObjectList* relocations;       // owned, of TObjRelocation
  void* exe_section = nullptr;      // the linker's executable section
  bool used = false;
  TKZObjectList* vtable_references;  // not owning
};

// The class reference of a section class.
struct TObjSection_class {
  const TClassInfo* info;
  TObjSection* (*construct)(TKZHashObjectList* owner, const shortstring& name, std::int32_t alignment,
                            TObjSectionOptions options);
};
extern const TObjSection_class TObjSection_record;

class TObjSectionGroup : public TKZHashObject {
  QXC_CLASS(TObjSectionGroup, TKZHashObject)

  TObjSectionGroup(TKZHashObjectList* owner, const shortstring& name) : TKZHashObject(owner, name) {}

  bool is_comdat = false;
  TKZObjectList* members = nullptr;  // not owning, made by the readers
  ~TObjSectionGroup() override;
};

// ---------------------------------------------------------------------------
// The object data of one module.

class TObjData : public TLinkedListItem {
  QXC_CLASS(TObjData, TLinkedListItem)

  explicit TObjData(const std::string& object_name);
  ~TObjData() override;

  // The file name of a section of the type (the formats give it).
  virtual std::string section_name_for(TAsmSectiontype type, const std::string& suffix, TAsmSectionOrder order);
  virtual TObjSectionOptions default_section_options(TAsmSectiontype type);
  virtual std::int32_t default_section_alignment(TAsmSectiontype type);
  // Creates or reuses the section of the type and makes it current.
  virtual TObjSection* create_section_of_type(TAsmSectiontype type, const std::string& suffix,
                                              TAsmSectionOrder order);
  virtual TObjSection* create_section(const std::string& section_name, std::int32_t section_alignment,
                                      TObjSectionOptions section_options, bool reuse_existing);
  virtual void create_debug_sections();
  // Appends a value of the length to the current section with the
  // relocation the format needs.
  virtual void write_relocated_value(std::int64_t value, std::uint32_t length, TObjSymbol* target,
                                     TObjRelocationType type);
  virtual void begin_size_pass();
  virtual void begin_write_pass();
  virtual void end_size_pass();
  virtual void end_write_pass();

  TObjSection* find_section(const std::string& section_name) const;
  TObjSectionGroup* create_section_group(const std::string& group_name);
  void set_current_section(TObjSection* section);
  TObjSymbol* create_symbol(const std::string& symbol_name);
  TObjSymbol* define_symbol_here(const std::string& symbol_name, TAsmsymbind bind, TAsmsymtype type);
  TObjSymbol* define_asm_symbol(TAsmSymbol* symbol);
  TObjSymbol* symbol_for_asm_symbol(TAsmSymbol* symbol);
  TObjSymbol* find_or_create_symbol(const std::string& symbol_name);
  void reset_cached_asm_symbols();
  std::uint64_t write_bytes(const void* bytes, std::uint64_t length);
  void alloc(std::uint64_t length);
  void alloc_align(std::uint32_t align);
  void reset_sections();
  void assign_data_positions(std::uint64_t& position);

  TObjSection* current_section = nullptr;
  TKZHashObjectList* sections;  // owned, creation order
  const TObjSymbol_class* symbol_class = &TObjSymbol_record;
  const TObjSection_class* section_class = &TObjSection_record;
  TObjSymbolList* symbols;  // owned
  TKZObjectList* cached_asm_symbols;  // not owning, of TAsmSymbol
  TObjSection* stab_section = nullptr;
  TObjSection* stab_string_section = nullptr;
  TKZHashObjectList* groups = nullptr;  // owned, made with the first group
  std::uint8_t cpu_type = 0;
  std::string name;  // the file-name part, at most 80 characters
  std::uint8_t current_pass = 0;
  // The pass number that symbol definitions carry: current_pass, but the
  // repeated sizing passes alternate between 1 and 3 so that each differs
  // from the one before it.
  std::uint8_t definition_pass = 0;
  bool executable_stack = false;
};

// The class reference of an object-data class.
struct TObjData_class {
  const TClassInfo* info;
  TObjData* (*construct)(const std::string& name);
};
extern const TObjData_class TObjData_record;

// ---------------------------------------------------------------------------
// Object-file output and input.

class TObjOutput : public TObject {
  QXC_CLASS(TObjOutput, TObject)

  explicit TObjOutput(tobjectwriter* writer) : writer(writer) {}

  TObjData* create_object_data(const std::string& object_name);
  // Opens the file (fatal "Can't create object " when it cannot).
  bool start_object_file(const std::string& file_name);
  // Writes the object data unless errors were counted; closes the file.
  bool write_object_file(TObjData* data);
  void add_symbol_to_archive_index(TObjSymbol* symbol);
  void write_section_contents(TObjData* data);
  virtual bool write_object_data(TObjData* data) = 0;

  const TObjData_class* object_data_class = &TObjData_record;
  tobjectwriter* writer;  // not owned
};

struct TObjOutput_class {
  const TClassInfo* info;
  TObjOutput* (*construct)(tobjectwriter* writer);
};

class TObjInput : public TObject {
  QXC_CLASS(TObjInput, TObject)

  TObjInput() = default;
  // Builds new object data from the reader (abstract here).
  virtual bool read_object_data(tobjectreader* reader, TObjData*& data);
  // Whether the input is of the format (false here).
  virtual bool can_read_file(tobjectreader* reader);
  // "<message> while reading <input name>".
  void report_read_error(const std::string& message);
  // Appends the bytes of every section with a data buffer from its data
  // position; false (and "Can't read object data") when the input is short.
  bool read_section_contents(TObjData* data);

  std::uintptr_t format_word = 0;
  tobjectreader* reader = nullptr;  // not owned
  std::string input_name;
};

struct TObjInput_class {
  const TClassInfo* info;
  TObjInput* (*construct)();
};

// ---------------------------------------------------------------------------
// The internal linker's model of the image being built.

class TExeOutput;
class TExeVTable;
class TImportLibrary;  // modules/fmodule.h

enum TSymbolState : std::uint8_t {
  symstate_undefined,
  symstate_undefweak,
  symstate_defined,
  symstate_defweak,
  symstate_common,
  symstate_dynamic
};

enum TExeWriteMode : std::uint8_t { ewm_exefull, ewm_dbgonly, ewm_exeonly };

enum TlibKind : std::uint8_t { lkArchive, lkObject, lkGroup };

// One section of the image: the input sections placed in it, in order.
class TExeSection : public TKZHashObject {
  QXC_CLASS(TExeSection, TKZHashObject)

  TExeSection(TKZHashObjectList* owner, const shortstring& name);
  ~TExeSection() override;

  // Places the input section here.  Unless the image section keeps its own
  // properties it takes the first section's options ("Incompatible section
  // options" when a later one differs in oso_Data) and the largest
  // alignment.  Options that only a fill or value section of the script
  // gave (which has nothing but oso_Data and oso_keep) give way to those
  // of the first input section.
  virtual void add_object_section(TObjSection* section, bool keep_own_properties);

  std::uint32_t format_word = 0;
  TKZObjectList* object_sections;  // not owning, placement order
  std::uint64_t size = 0;
  std::uint64_t data_position = 0;    // in the file
  std::uint64_t memory_position = 0;  // relative to the image base
  std::int32_t alignment = 0;
  bool disabled = false;
  TObjSectionOptions options;
  bool options_from_fill = false;  // set by a fill section placed first
};

// The class reference of an image-section class.
struct TExeSection_class {
  const TClassInfo* info;
  TExeSection* (*construct)(TKZHashObjectList* owner, const shortstring& name);
};
extern const TExeSection_class TExeSection_record;

// One name of the linker-wide symbol table.
class TExeSymbol : public TKZHashObject {
  QXC_CLASS(TExeSymbol, TKZHashObject)

  // Entered under the symbol's name, or under the name given.
  TExeSymbol(TKZHashObjectList* owner, TObjSymbol* symbol);
  TExeSymbol(TKZHashObjectList* owner, const shortstring& name, TObjSymbol* symbol);

  // The definition once resolved, else the first reference.
  TObjSymbol* object_symbol;
  TSymbolState state = symstate_undefined;
  bool used = false;  // a kept relocation refers to it
  TExeVTable* vtable = nullptr;
  // Words of the formats: the index in the dynamic symbol table (0: none)
  // and the end offset of the symbol's GOT entry (0: none).
  std::int32_t dynamic_index = 0;
  std::uint64_t got_offset = 0;
  std::uint32_t format_flags = 0;
};

// The entries of one virtual method table, described to the linker by the
// compiler's table markers.
class TExeVTable : public TObject {
  QXC_CLASS(TExeVTable, TObject)

  struct entry_record {
    TObjRelocation* relocation = nullptr;
    std::uint8_t saved_type = 0;
    std::uint8_t saved_flags = 0;
    bool done = false;
  };

  explicit TExeVTable(TExeSymbol* symbol);
  ~TExeVTable() override;

  void set_size(std::uint64_t size_in_bytes);
  void add_child(TExeVTable* table);
  void ensure_entries(std::int32_t index);
  // Switches the relocation that fills the entry off (RELOC_ZERO).
  void disable_entry(std::int32_t index);
  // The entry's relocation restored, once; none when already referenced.
  TObjRelocation* take_entry_relocation(std::int32_t index);

  TExeSymbol* exe_symbol;
  std::int32_t entry_count = 0;
  std::vector<entry_record> entries;
  TKZObjectList* children;  // not owning
};

// One library input of the linker: an archive, a shared object already
// read, or a group of libraries searched until nothing more resolves.
class TStaticLibrary : public TObject {
  QXC_CLASS(TStaticLibrary, TObject)

  static TStaticLibrary* create_archive(const std::string& name, tobjectreader* reader,
                                        const TObjInput_class* input_class);
  static TStaticLibrary* create_object(TObjData* data);
  static TStaticLibrary* create_group();
  ~TStaticLibrary() override;

  tobjectreader* archive_reader() const;
  TKZObjectList* group_members() const;  // owning, of TStaticLibrary
  TObjData* object_data() const;

  std::string name;
  TObject* payload = nullptr;  // owned
  const TObjInput_class* object_input_class = nullptr;
  TlibKind kind = lkArchive;
  bool as_needed = false;

 private:
  TStaticLibrary() = default;
};

// The image being linked.  The driver takes it through the load pass, the
// symbol resolution, the ordering pass, the garbage collection, the address
// pass, the relocation fix-up and the file-position pass, calling one
// operation per script command.
class TExeOutput : public TObject {
  QXC_CLASS(TExeOutput, TObject)

  TExeOutput();
  ~TExeOutput() override;

  virtual bool write_executable() = 0;
  virtual void sort_matched_object_sections(TKZObjectList* sections, const std::string& pattern);
  virtual void apply_section_relocations(TObjSection* section) = 0;

  // Load pass.
  virtual void begin_load_pass();
  virtual void set_entry_name(const std::string& name);
  virtual void define_script_symbol(const std::string& name);
  virtual void provide_script_symbol(const std::string& name);
  virtual void load_dynamic_object(TObjData* data, bool as_needed);
  void set_shared_library();
  void set_image_base(const std::string& text);
  void add_object_data(TObjData* data);

  // Ordering pass.
  virtual void begin_order_pass();
  virtual void end_order_pass();
  virtual void start_exe_section(const std::string& name);
  virtual void insert_alignment(const std::string& text);
  virtual void insert_zero_fill(const std::string& text);
  virtual void Order_values(std::int32_t size, const std::string& text);
  virtual void place_symbol_section(const std::string& name);
  virtual void place_provided_symbol(const std::string& name);
  virtual void end_exe_section();
  virtual void add_object_sections(const std::string& pattern);

  // The two layout passes keep the names their callers use, which read
  // crossed: the "data position" operations make the memory-address pass
  // (each section gets its address relative to the image base), the
  // "memory position" operations the file-position pass (each section gets
  // its offset in the file).
  //   address pass:       begin_data_position_pass, reserve_header_data
  //                       (HEADER), position_exe_section_data (EXESECTION),
  //                       end_exe_section_data (ENDEXESECTION)
  //   file-position pass: begin_memory_position_pass, reserve_header_memory
  //                       (HEADER), position_exe_section_memory (EXESECTION),
  //                       end_exe_section_memory (ENDEXESECTION),
  //                       place_symbol_table (SYMBOLS)
  virtual void begin_data_position_pass();
  virtual void reserve_header_data();
  virtual void position_exe_section_data(const std::string& name);
  virtual void end_exe_section_data();
  virtual void begin_memory_position_pass();
  virtual void reserve_header_memory();
  virtual void position_exe_section_memory(const std::string& name);
  virtual void end_exe_section_memory();
  virtual void place_symbol_table();

  virtual void fix_up_all_relocations();
  // A format hook: sections referenced outside relocations, put on the work
  // list through keep_section.
  virtual void mark_extra_referenced_sections(TKZObjectList* work_list);
  virtual void finish_section_layout();
  virtual void generate_library_imports(TKZHashObjectList* import_libraries);
  virtual void read_target_script_options(TCmdStrList* script);

  TExeSection* find_exe_section(const std::string& name) const;
  void set_current_memory_position(std::uint64_t position);
  void reorder_exe_sections(TKZObjectList* sections);
  void remove_disabled_exe_sections();
  void remove_debug_exe_sections();

  // Symbol resolution.
  void resolve_symbols(TKZObjectList* libraries);
  void prune_unresolved_list(const std::string& stage);
  void report_undefined_symbols();

  // Garbage collection and table-entry elimination.
  void parse_vtable_symbols(TKZObjectList* inherit_markers, TKZObjectList* entry_markers);
  void remove_unreferenced_sections();
  void keep_section(TObjSection* section);
  void process_work_list();
  void follow_relocation(TObjRelocation* relocation);
  void reference_vtable_entry(TExeVTable* table, std::int32_t entry);
  void disable_empty_sections();
  void remove_dropped_exe_symbols();

  // Stabs, debug link, writing, map.
  void merge_stabs();
  void add_debug_link(const shortstring& file_name, std::uint32_t checksum);
  bool write_exe_file(const std::string& file_name);
  void write_exe_section_contents();
  void print_memory_map();

  const TObjSymbol_class* object_symbol_class = &TObjSymbol_record;
  const TObjData_class* object_data_class = &TObjData_record;
  const TExeSection_class* exe_section_class = &TExeSection_record;
  TExeSection* current_exe_section = nullptr;
  TKZHashObjectList* exe_sections;  // owned, image order
  std::int32_t fill_section_counter = 0;
  std::int32_t values_section_counter = 0;
  TKZHashObjectList* exe_symbols;   // owned
  TKZObjectList* unresolved_symbols;  // not owning, of TExeSymbol
  TKZObjectList* external_symbols;    // not owning, of TObjSymbol
  TKZObjectList* common_symbols;
  TKZObjectList* provided_symbols;
  TKZObjectList* indirect_symbols;
  shortstring entry_name;
  TKZObjectList* exe_vtables;       // not owning, of TExeVTable
  TKZObjectList* object_data_list;  // owned, of TObjData
  std::uint64_t image_base = 0;
  std::uint64_t current_memory_position = 0;
  TExeWriteMode write_mode = ewm_exefull;
  tobjectwriter* writer;  // owned
  TObjSection* common_section = nullptr;
  TObjData* internal_object_data = nullptr;
  TObjSymbol* entry_symbol = nullptr;
  std::uint64_t section_data_alignment = 512;
  std::uint64_t section_memory_alignment = 4096;
  TKZHashList* comdat_groups;  // group name to the first group of the name
  bool fixed_section_alignment = true;
  bool allow_undefined_symbols = false;
  std::uint64_t current_data_position = 0;
  std::uint64_t max_memory_position = 0;
  bool is_shared_library = false;
  bool executable_stack = false;

 private:
  TKZObjectList* work_list_ = nullptr;      // of TObjSection, while collecting
  TKZObjectList* vtentry_markers_ = nullptr;
  TKZObjectList* vtinherit_markers_ = nullptr;
  bool member_header_written_ = false;
  bool common_header_written_ = false;

  void rebuild_exe_sections(const std::vector<TExeSection*>& kept);
  void load_object_data_symbols(TObjData* data);
  void include_library(TStaticLibrary* library);
  TObjSection* internal_section(const std::string& name, std::int32_t alignment, TObjSectionOptions options);
  void add_internal_fill_section(TObjSection* section);
  void define_internal_symbol(const std::string& name, TAsmsymbind bind);
};

// The class reference of an image class.
struct TExeOutput_class {
  const TClassInfo* info;
  TExeOutput* (*construct)();
};

}  // namespace qxc
