// NetWare Loadable Modules: the COFF object classes of the NetWare tool
// chain and the NLM writer of the internal linker.  Code and data form two
// images that both start at address 0; the loader tables (relocation
// fixups, external references, module dependencies, publics) are built as
// sections of the internal object data and laid out like any other section.
//
// NetWare Loadable Modules: the NLM COFF object classes
// (`TNLMCoffObjSection`, `TNLMCoffObjData`, `TNLMCoffObjOutput`,
// `TNLMCoffObjInput`, PE flavour) and the internal assembler
// `TNLMCoffassembler` under "NLMCOFF" (`ognlm_initialisation`);
// `TNLMexeoutput` (`TNLMexeoutput_record`), whose code and data images both
// start at 0 (HEADER and ".data" set the address to 0 in the address pass, no
// alignment between output sections): the import tables from the import
// libraries (an `AB_IMPORT` symbol "_" + name in a `sec_idata5` section per
// import, the provider module lower-cased with ".nlm" when it has no dot;
// ".imports" and ".modules" always with their zero word) and the publics
// (".exports": name, an absolute address word, bit 31 for routines set when
// written, zero; "exported symbol ... not found" ends them), the NLM options
// of the link script (`read_target_script_options`, with the files of CUSTOM,
// MESSAGES, HELP and XDCDATA as sections), the ".reloc" fixups (bit 30 for a
// field in code, bit 31 for a target in code; 2012072602, 2011030603) and the
// external references with the module dependencies (a list of whole names;
// calls patched to -4 after E8 or 0 at offset 0 and then `RELOC_NONE`;
// 201103272) made when the address pass reaches those sections, the sections
// of "_Stop" and "KZR_NW_CHECKFUNCTION" kept like the entry (the header names
// them), the fix-up (absolute image-relative, relative from the field's end),
// the header size 349 + texts and the section table with the padding to 16,
// and the file (fixed, version, copyright, extended, custom and cygnus
// headers; section data with 0x90 gaps in code; debug records unless
// stripped: 200602231, 201103201 to 201103203, 201103061, 201103062,
// 2012103001, 200602251, 200603042, 200603053); `nlm_kind_of_name` and the
// link-script symbols `netware_script_symbols` that the NetWare internal
// linker fills.
//
// Beyond the rule of formats/ it includes modules/fmodule.h (the import
// libraries, the module's export list), link/export.h (the export entries),
// link/link.h (the module whose file is written) and symbols/symtype.h (an
// exported symbol's name in the map).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/ogcoff.h"
#include "output/ogbase.h"

namespace qxc {

class TCmdStrList;
class TKZHashList;
class tdynamicarray;

// The kind of a section or symbol of the image.
enum TsecType : std::uint8_t { Section_text, Section_data, Section_other };

// The link-script symbols of the NetWare internal linker: each symbol its
// script defines, with the kind of image it lies in (0 for code, 1 for
// data; held as the kind plus one, the list taking a nil value for a
// deleted entry).  Owned by the linker; nil when none is alive.
extern TKZHashList* netware_script_symbols;
// Enters the symbol once; nothing without a table.
void enter_netware_script_symbol(const std::string& name, TsecType kind);

// The kind of a name: ".text", ".data" and ".bss" by their first
// characters, other names beginning with "." are other sections, names of
// symbols are looked up in the link-script symbols.
TsecType nlm_kind_of_name(const std::string& name);

// The longest text of an NLM string.
inline constexpr std::uint32_t nlm_string_max = 254;

// Sizes of the fixed records of the file.
inline constexpr std::uint32_t nlm_fixed_header_size = 130;
inline constexpr std::uint32_t nlm_version_header_size = 32;
inline constexpr std::uint32_t nlm_extended_header_size = 124;
inline constexpr std::uint32_t nlm_custom_header_size = 20;
inline constexpr std::uint32_t nlm_cygnus_header_size = 16;
// The header size without the texts of the variable parts.
inline constexpr std::uint32_t nlm_header_base_size = 349;

struct nlm32_i386_external_fixed_header {
  std::uint8_t bytes[nlm_fixed_header_size] = {};
};
struct nlm32_i386_external_version_header {
  std::uint8_t bytes[nlm_version_header_size] = {};
};
struct nlm32_i386_external_extended_header {
  std::uint8_t bytes[nlm_extended_header_size] = {};
};
struct nlm32_i386_external_custom_header {
  std::uint8_t bytes[nlm_custom_header_size] = {};
};

// The length of a section-table entry for a name of n characters.
inline constexpr std::uint32_t nlm_section_entry_size(std::uint32_t n) { return n + 13 - ((n + 1) % 4); }

// ---------------------------------------------------------------------------
// The object classes.

class TNLMCoffObjSection : public TCoffObjSection {
  QXC_CLASS(TNLMCoffObjSection, TCoffObjSection)

  TNLMCoffObjSection(TKZHashObjectList* owner, const shortstring& name, std::int32_t alignment,
                     TObjSectionOptions options)
      : TCoffObjSection(owner, name, alignment, options) {}
};
extern const TObjSection_class TNLMCoffObjSection_record;

class TNLMCoffObjData : public TCoffObjData {
  QXC_CLASS(TNLMCoffObjData, TCoffObjData)

  explicit TNLMCoffObjData(const std::string& object_name);
};
extern const TObjData_class TNLMCoffObjData_record;

class TNLMCoffObjOutput : public TCoffObjOutput {
  QXC_CLASS(TNLMCoffObjOutput, TCoffObjOutput)

  explicit TNLMCoffObjOutput(tobjectwriter* writer);
};
extern const TObjOutput_class TNLMCoffObjOutput_record;

class TNLMCoffObjInput : public TCoffObjInput {
  QXC_CLASS(TNLMCoffObjInput, TCoffObjInput)

  TNLMCoffObjInput();
};
extern const TObjInput_class TNLMCoffObjInput_record;

class TNLMCoffassembler : public TInternalAssembler {
  QXC_CLASS(TNLMCoffassembler, TInternalAssembler)

  TNLMCoffassembler(const tasminfo& description, bool smart);
};
extern const TAssembler_class TNLMCoffassembler_record;

extern const tasminfo i386_nlmcoff_assembler_info;

// ---------------------------------------------------------------------------
// The NLM writer.

class TNLMExeSection : public TExeSection {
  QXC_CLASS(TNLMExeSection, TExeSection)

  TNLMExeSection(TKZHashObjectList* owner, const shortstring& name) : TExeSection(owner, name) {}
};
extern const TExeSection_class TNLMExeSection_record;

// One text, the value of a name table.
class TStringObj : public TObject {
  QXC_CLASS(TStringObj, TObject)

  explicit TStringObj(std::string text);

  std::string value;
};

class TNLMexeoutput : public TExeOutput {
  QXC_CLASS(TNLMexeoutput, TExeOutput)

  TNLMexeoutput();
  ~TNLMexeoutput() override;

  // The import tables, then the publics.
  void generate_library_imports(TKZHashObjectList* import_libraries) override;
  void read_target_script_options(TCmdStrList* script) override;
  // The address pass: ".reloc" must exist (2012072602) and survives while
  // still empty; its fixups are made when the pass reaches it.
  void begin_data_position_pass() override;
  // HEADER in the address pass: the code image starts at 0.
  void reserve_header_data() override;
  // ".reloc" and ".imports" are filled before they get their addresses;
  // ".data" starts the data image at 0.
  void position_exe_section_data(const std::string& name) override;
  // HEADER in the file-position pass: the headers, the section table and
  // the padding to the next multiple of 16.
  void reserve_header_memory() override;
  // Absolute references are image-relative (both images start at 0; the
  // loader adds the image bases through the fixups), relative ones are
  // relative to the end of the field.
  void apply_section_relocations(TObjSection* section) override;
  // The exit and unload-check routines that the header names are kept like
  // the entry, also when nothing refers to them.
  void mark_extra_referenced_sections(TKZObjectList* work_list) override;
  bool write_executable() override;

  // The pieces, public for the tests.
  void generate_publics();
  void generate_relocation_fixups();
  void generate_external_references();
  // The file as a new section of the internal object data; false (after
  // the error) when it cannot be found or read.
  bool include_file_as_section(const std::string& section_name, const std::string& file_name,
                               const std::string& description);
  std::uint32_t header_size() const;
  std::uint32_t section_table_size() const;
  // The leading alignment bytes of the section's first input section that
  // the section table and the header leave out.
  std::uint64_t leading_bytes(const TExeSection* section, bool for_table) const;
  bool debug_records_written() const;

  bool relocations_built = false;
  bool imports_built = false;
  std::uint32_t fixup_count = 0;
  std::uint32_t external_reference_count = 0;
  std::uint32_t module_count = 0;
  std::uint32_t debug_record_count = 0;
  std::uint32_t debug_position = 0;
  std::uint32_t public_count = 0;
  tdynamicarray* debug_records;
  std::int32_t section_table_length = 0;
  // Imported name to the TStringObj of the module that provides it (owned).
  TKZHashList* import_modules;
  // Imported name to the TKZObjectList (not owning) of the relocations that
  // refer to it (the lists owned).
  TKZHashList* import_references;
  std::int32_t header_padding = 0;
  TKZList* code_export_positions;  // of std::uintptr_t positions
  nlm32_i386_external_fixed_header fixed_header;
  nlm32_i386_external_version_header version_header;
  nlm32_i386_external_extended_header extended_header;
  nlm32_i386_external_custom_header custom_header;
  std::string copyright;
  std::string thread_name;
  std::string screen_name;
  std::string description;
  // The module type and the option flags of the fixed header.
  std::uint32_t module_type = 0;
  std::uint32_t module_flags = 0;
  // The version numbers and the date (year 0: the day of writing).
  std::uint32_t major_version = 0;
  std::uint32_t minor_version = 0;
  std::uint32_t revision = 0;
  std::uint32_t date_year = 0;
  std::uint32_t date_month = 0;
  std::uint32_t date_day = 0;
  // The module dependencies, in the order met.
  std::vector<std::string> module_dependencies;

 private:
  void read_option_line(const std::string& line);
  void write_nlm_string(const std::string& text, bool trailing_zero);
  void write_header_u32(std::uint32_t value);
  void fill_fixed_header(const std::string& module_name);
  void write_debug_records();
};
extern const TExeOutput_class TNLMexeoutput_record;

// Registers "NLMCOFF".
void ognlm_initialisation();

}  // namespace qxc
