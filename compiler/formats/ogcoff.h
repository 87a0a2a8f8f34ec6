// COFF objects of the i386 build in their two flavours: plain COFF of the
// DOS extender (go32, the classes with "DJ") and PE/COFF of the Windows
// family (the classes with "PE").  One flag, carried by every class, selects
// the differences.  The unit holds the record layouts and codes, the object
// data with its section names and relocated values, the codecs of section
// flags and long-name offsets, the object writer, the object reader, the
// reader of a DLL's export names, and the internal assemblers with their
// descriptions.
//
// COFF objects in two flavours chosen by one flag, go32 (`TDJCoff...`) and PE
// (`TPECoff...`): the record sizes and codes, the section flag codecs
// (`encode_`/`decode_go32_section_flags`,
// `encode_`/`decode_pe_section_flags`: 2009050401 for the alignment field
// 0xF00000), the long-name offsets (`coff_long_name_field`: "/" and decimal
// below 10,000,000, else "//" and six base-64 digits,
// `encode_`/`decode_base64_string_offset`), `TCoffObjSection` (original
// address, relocation count and position of a file), `TCoffObjData` (section
// names by type, read-only data in ".rdata" on Win32 and WinCE only, the
// stabs sections, relocated values: a relative reference within its section
// resolved, others against the target's section or the symbol, measured for
// PE from the field's end), `TDJCoffAssembler` and `TPECoffassembler` with
// the descriptions "COFF", "PECOFF", "PEWDOSX", "PECOFFWINCE" registered by
// `ogcoff_initialisation`; `ogcoff_write.cpp`: `TCoffObjOutput` (the ".file"
// record, section symbols, the big-object header above 32,767 PE sections,
// the relocation overflow record above 65,535 PE relocations, fatal 08026 in
// go32); `ogcoff_read.cpp`: `TCoffObjInput` (plain and big objects, long
// names, kept ".idata"/".edata"/".rsrc"/".pdata"/".kzr" sections, ".idata"
// names suffixed with the file's name, COMDAT selections 09210, 09212, 09213;
// a file that does not hold together is a read error naming it) and
// `read_dll_exports` (the name table of a PE DLL through a callback).
//
// Beyond the rule of formats/, ogcoff includes codegen/aasmbase.h (whether
// sections are smart-linked) and modules/fmodule.h (the module's main source,
// named in the file record); ogcoff_exe includes modules/fmodule.h (the
// import libraries and their symbols).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/pasbase.h"
#include "driver/systems.h"
#include "output/assemble.h"
#include "output/ogbase.h"

namespace qxc {

class tdynamicarray;

// ---------------------------------------------------------------------------
// Record sizes and codes.

inline constexpr std::uint32_t coff_file_header_size = 20;
inline constexpr std::uint32_t coff_big_header_size = 56;
inline constexpr std::uint32_t coff_section_header_size = 40;
inline constexpr std::uint32_t coff_symbol_size = 18;
inline constexpr std::uint32_t coff_big_symbol_size = 20;
inline constexpr std::uint32_t coff_relocation_size = 10;

inline constexpr std::uint16_t coff_machine_i386 = 0x14C;
// 32-bit machine, no line numbers, no local symbols.
inline constexpr std::uint16_t coff_object_characteristics = 0x10C;
// The class identifier of the big-object header.
extern const std::uint8_t coff_big_object_class_id[16];

// go32 section flags.
inline constexpr std::uint32_t go32_section_text = 0x20, go32_section_data = 0x40, go32_section_bss = 0x80,
                               go32_section_info = 0x200;
// PE section characteristics.
inline constexpr std::uint32_t pe_section_code = 0x20, pe_section_initialized_data = 0x40,
                               pe_section_uninitialized_data = 0x80, pe_section_link_info = 0x200,
                               pe_section_link_remove = 0x800, pe_section_comdat = 0x1000,
                               pe_section_alignment_mask = 0x00F00000, pe_section_relocation_overflow = 0x01000000,
                               pe_section_discardable = 0x02000000, pe_section_not_paged = 0x08000000,
                               pe_section_execute = 0x20000000, pe_section_read = 0x40000000,
                               pe_section_write = 0x80000000;

// i386 relocation types.
inline constexpr std::uint16_t coff_reloc_absolute = 6, coff_reloc_rva = 7, coff_reloc_secrel32 = 11,
                               coff_reloc_relative = 20;

// Storage classes and special section numbers.
inline constexpr std::uint8_t coff_class_external = 2, coff_class_static = 3, coff_class_label = 6,
                              coff_class_function = 101, coff_class_file = 103, coff_class_section = 104;
inline constexpr std::int32_t coff_section_undefined = 0, coff_section_absolute = -1, coff_section_debug = -2;

// The most relocations a section header counts; beyond it a PE section
// carries the overflow record.
inline constexpr std::uint32_t coff_max_header_relocations = 65535;

// Little-endian fields of the records.
inline void coff_put16(std::uint8_t* at, std::uint32_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void coff_put32(std::uint8_t* at, std::uint32_t v) {
  coff_put16(at, v & 0xFFFF);
  coff_put16(at + 2, v >> 16);
}
inline std::uint16_t coff_get16(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}
inline std::uint32_t coff_get32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(coff_get16(at)) | (static_cast<std::uint32_t>(coff_get16(at + 2)) << 16);
}

// ---------------------------------------------------------------------------
// Codecs.

std::uint32_t encode_go32_section_flags(TObjSectionOptions options);
TObjSectionOptions decode_go32_section_flags(std::uint32_t flags);
std::uint32_t encode_pe_section_flags(TObjSectionOptions options, std::int32_t alignment);
// Internal error 2009050401 for the alignment field 0xF00000.
void decode_pe_section_flags(std::uint32_t flags, TObjSectionOptions& options, std::int32_t& alignment);
// Six base-64 digits, most significant first (internal error 2020091601
// above 36 bits).
std::string encode_base64_string_offset(std::uint64_t offset);
// At most six digits of the alphabet; false for anything else.
bool decode_base64_string_offset(std::string_view text, std::uint32_t& offset);
// The section header's name field of a string-table offset: "/" and the
// decimal offset below 10,000,000, else "//" and six base-64 digits
// (internal error 2020091501 for a field of more than 8 characters).
std::string coff_long_name_field(std::uint32_t offset);

// The COFF type of a relocation kind, and back (false: none).
bool coff_relocation_type_of(TObjRelocationType type, std::uint16_t& coff_type);
bool relocation_type_of_coff(std::uint16_t coff_type, TObjRelocationType& type);

// ---------------------------------------------------------------------------
// The object model.

class TCoffObjSection : public TObjSection {
  QXC_CLASS(TCoffObjSection, TObjSection)

  TCoffObjSection(TKZHashObjectList* owner, const shortstring& name, std::int32_t alignment,
                  TObjSectionOptions options)
      : TObjSection(owner, name, alignment, options) {}

  // A relocation against the target section at the current end, then the
  // value of the length.
  void add_section_relocation(TObjSection* target, std::int64_t value, std::uint32_t length,
                              TObjRelocationType type) override;

  // The header's address of a section read from a file.
  std::uint32_t original_address = 0;
  // The header's count; -1: the count is in the first relocation record.
  std::int32_t coff_relocation_count = 0;
  // File offset of the relocation records.
  std::uint32_t coff_relocation_position = 0;
};
extern const TObjSection_class TCoffObjSection_record;

class TCoffObjData : public TObjData {
  QXC_CLASS(TCoffObjData, TObjData)

  // create_coff.
  TCoffObjData(const std::string& object_name, bool pe, const TObjSection_class* section_class_record);

  std::string section_name_for(TAsmSectiontype type, const std::string& suffix, TAsmSectionOrder order) override;
  std::int32_t default_section_alignment(TAsmSectiontype type) override;
  void create_debug_sections() override;
  void write_relocated_value(std::int64_t value, std::uint32_t length, TObjSymbol* target,
                             TObjRelocationType type) override;

  bool pe_flavour;
};

class TDJCoffObjData : public TCoffObjData {
  QXC_CLASS(TDJCoffObjData, TCoffObjData)

  explicit TDJCoffObjData(const std::string& object_name) : TCoffObjData(object_name, false, &TCoffObjSection_record) {}
};
extern const TObjData_class TDJCoffObjData_record;

class TPECoffObjData : public TCoffObjData {
  QXC_CLASS(TPECoffObjData, TCoffObjData)

  explicit TPECoffObjData(const std::string& object_name) : TCoffObjData(object_name, true, &TCoffObjSection_record) {}
};
extern const TObjData_class TPECoffObjData_record;

// The table name of a section type (empty for those without one).
const char* coff_section_type_name(TAsmSectiontype type);

// ---------------------------------------------------------------------------
// Output.

class TCoffObjOutput : public TObjOutput {
  QXC_CLASS(TCoffObjOutput, TObjOutput)

  // create_coff.
  TCoffObjOutput(tobjectwriter* writer, bool pe);
  ~TCoffObjOutput() override;

  bool write_object_data(TObjData* data) override;

  void write_symbol_record(const std::string& name, std::uint32_t value, std::int32_t section,
                           std::uint8_t storage_class, std::uint8_t aux_count);
  void write_symbol_table(TObjData* data);
  void write_section_symbol(TCoffObjSection* section, std::int32_t number);
  void assign_relocation_position(TCoffObjSection* section, std::uint64_t& position);
  void write_section_header(TCoffObjSection* section);
  void write_section_relocations(TCoffObjSection* section);

  bool pe_flavour;
  bool big_object = false;
  std::int32_t symbol_count = 0;
  tdynamicarray* symbol_buffer = nullptr;  // owned while writing
  tdynamicarray* string_buffer = nullptr;  // owned while writing

 private:
  // Appends a name to the string buffer; its string-table offset.
  std::uint32_t add_long_name(const std::string& name);
  std::uint32_t symbol_record_size() const { return big_object ? coff_big_symbol_size : coff_symbol_size; }
};

class TDJCoffObjOutput : public TCoffObjOutput {
  QXC_CLASS(TDJCoffObjOutput, TCoffObjOutput)

  explicit TDJCoffObjOutput(tobjectwriter* writer);
};
extern const TObjOutput_class TDJCoffObjOutput_record;

class TPECoffObjOutput : public TCoffObjOutput {
  QXC_CLASS(TPECoffObjOutput, TCoffObjOutput)

  explicit TPECoffObjOutput(tobjectwriter* writer);
};
extern const TObjOutput_class TPECoffObjOutput_record;

// ---------------------------------------------------------------------------
// Input.

class TCoffObjInput : public TObjInput {
  QXC_CLASS(TCoffObjInput, TObjInput)

  // create_coff.
  explicit TCoffObjInput(bool pe);

  bool read_object_data(tobjectreader* reader, TObjData*& data) override;
  bool can_read_file(tobjectreader* reader) override;

  // The section of a COFF section number; nil after the read error.
  TObjSection* section_by_number(std::int32_t number);
  // The name at a string-table offset; false after the read error.
  bool string_at(std::uint32_t offset, std::string& name);

  const TObjData_class* object_data_class;
  std::string object_file_name;
  std::vector<std::uint8_t> symbol_buffer;
  std::vector<std::uint8_t> string_table;  // empty: the file has no names
  std::uint32_t string_table_size = 0;
  std::vector<TObjSymbol*> symbol_table;
  std::int32_t section_count = 0;
  std::vector<TCoffObjSection*> section_table;  // 1 .. section_count
  bool pe_flavour;
  bool big_object = false;

 private:
  bool read_headers(TObjData& data);
  bool read_section_name(const std::uint8_t* field, std::string& name);
  bool read_symbols(TObjData& data);
  bool read_relocations(TCoffObjSection& section);
  std::uint32_t symbol_record_size() const { return big_object ? coff_big_symbol_size : coff_symbol_size; }
};

class TDJCoffObjInput : public TCoffObjInput {
  QXC_CLASS(TDJCoffObjInput, TCoffObjInput)

  TDJCoffObjInput();
};
extern const TObjInput_class TDJCoffObjInput_record;

class TPECoffObjInput : public TCoffObjInput {
  QXC_CLASS(TPECoffObjInput, TCoffObjInput)

  TPECoffObjInput();
};
extern const TObjInput_class TPECoffObjInput_record;

// Calls the callback with the DLL's name and each name of its export table,
// in table order.  Every failure is a message; the scan of that DLL ends.
using tdllexportcallback = method<void(const std::string& dll_name, const std::string& export_name)>;
void read_dll_exports(const std::string& dll_name, const tdllexportcallback& callback);

// ---------------------------------------------------------------------------
// The internal assemblers.

class TDJCoffAssembler : public TInternalAssembler {
  QXC_CLASS(TDJCoffAssembler, TInternalAssembler)

  TDJCoffAssembler(const tasminfo& description, bool smart);
};
extern const TAssembler_class TDJCoffAssembler_record;

class TPECoffassembler : public TInternalAssembler {
  QXC_CLASS(TPECoffassembler, TInternalAssembler)

  TPECoffassembler(const tasminfo& description, bool smart);
};
extern const TAssembler_class TPECoffassembler_record;

extern const tasminfo i386_coff_assembler_info;
extern const tasminfo i386_pecoff_assembler_info;
extern const tasminfo i386_pecoffwdosx_assembler_info;
extern const tasminfo i386_pecoffwince_assembler_info;

// Registers the four assembler descriptions.
void ogcoff_initialisation();

}  // namespace qxc
