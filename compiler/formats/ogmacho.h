// The i386 Mach-O back end of the internal assembler: the object data with
// its section names and relocated values, the writer of one relocatable
// Mach-O file (a header, one unnamed segment with every section, the
// symbol-table and dynamic-symbol-table commands, then the section data,
// relocations, indirect symbols, symbols with the stab entries first, and
// the strings), and the internal assembler "MACHO".
//
// I386 Mach-O objects: `TmachoObjSection` (segment and section names split
// from the full name, section number, relocation offset and count, indirect
// index, `TMachoSectionType`), `TmachoObjData` (section names by type,
// "__TEXT __textcoal_nt" for "kzr_geteipasebx" and "kzr_geteipasecx", the
// ".stabs"/".stabsstr" sections with `dbg_stabs`, relocated values: a
// relative reference within its section resolved, a pc-relative field
// measured from its end, a global's offset kept in a section relocation),
// `TMachoObjectOutput` (header, one unnamed segment spanning every section,
// symbol-table and dynamic-symbol-table commands; section data with the final
// values, relocation entries in reverse order, scattered pairs for
// `RELOC_PIC_PAIR`, the indirect symbol table, the stab entries first with
// the function-relative line and block stabs completed, then the local,
// defined and undefined symbols; both program-counter helpers entered though
// local), `TMachoAssembler` with the description "MACHO" (`as_i386_macho`,
// Darwin and the iPhone simulator) registered by `ogmacho_initialisation`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/machoutils.h"
#include "output/assemble.h"
#include "output/ogbase.h"

namespace qxc {

class tdynamicarray;

enum TMachoSectionType : std::uint8_t { mst_Normal, mst_ObjC, mst_Stabs, mst_Dwarf };

// The group of a symbol in the symbol table.
enum TMachoSymbolLocation : std::uint8_t { loc_Notused, loc_Local, loc_External, loc_Undef };

// The two position-independent-code helpers that live in a coalesced text
// section of their own.
bool is_macho_geteip_routine(std::string_view name);

class TmachoObjSection : public TObjSection {
  QXC_CLASS(TmachoObjSection, TObjSection)

  // The name is the full name: segment name, one blank, section name.
  TmachoObjSection(TKZHashObjectList* owner, const shortstring& name, std::int32_t alignment,
                   TObjSectionOptions options);

  bool is_coalesced_text() const;
  // A relocation against the target section at the current end, then the
  // value of the length (a pc-relative one measured from the field's end).
  void add_section_relocation(TObjSection* target, std::int64_t value, std::uint32_t length,
                              TObjRelocationType type) override;

  shortstring segname;
  shortstring sectname;
  // 1-based among the sections written; 0 for the stab sections.
  std::int32_t section_number = 0;
  // File offset of the relocation entries; 0 without any.
  std::uint32_t relocation_offset = 0;
  // Relocation entries: a pair counts twice.
  std::uint32_t relocation_count = 0;
  std::int32_t indirect_index = 0;
  TMachoSectionType macho_kind = mst_Normal;
};
extern const TObjSection_class TmachoObjSection_record;

class TmachoObjData : public TObjData {
  QXC_CLASS(TmachoObjData, TObjData)

  explicit TmachoObjData(const std::string& object_name);

  std::string section_name_for(TAsmSectiontype type, const std::string& suffix, TAsmSectionOrder order) override;
  TObjSectionOptions default_section_options(TAsmSectiontype type) override;
  std::int32_t default_section_alignment(TAsmSectiontype type) override;
  void create_debug_sections() override;
  void write_relocated_value(std::int64_t value, std::uint32_t length, TObjSymbol* target,
                             TObjRelocationType type) override;
};
extern const TObjData_class TmachoObjData_record;

// Forwards every write to the object file.
class TMachoRawWriter : public TRawWriter {
  QXC_CLASS(TMachoRawWriter, TRawWriter)

  explicit TMachoRawWriter(tobjectwriter* file) : writer(file) {}
  void write_raw(const void* bytes, std::uint32_t count) override;

  tobjectwriter* writer;  // not owned
};

class TMachoObjectOutput : public TObjOutput {
  QXC_CLASS(TMachoObjectOutput, TObjOutput)

  explicit TMachoObjectOutput(tobjectwriter* writer);
  ~TMachoObjectOutput() override;

  bool write_object_data(TObjData* data) override;

  TmachoObjData* object_data = nullptr;  // the one being written
  std::int32_t cpu_type = macho_cpu_type_x86;
  TMachoWriter* macho_writer = nullptr;  // owned while writing
  TmachoObjSection* stab_section = nullptr;
  TmachoObjSection* stab_string_section = nullptr;
  std::uint32_t file_offset = 0;
  std::uint32_t memory_offset = 0;
  std::int32_t section_count = 0;
  std::vector<TObjSymbol*> symbol_list;  // in file order, not owning
  tdynamicarray* indirect_symbols = nullptr;  // owned while writing, 32-bit entries
  std::int32_t indirect_symbol_count = 0;
  std::int32_t local_count = 0;
  std::int32_t external_defined_count = 0;
  std::int32_t undefined_count = 0;
  std::int32_t symbol_count = 0;
  std::uint32_t string_table_size = 0;
  std::uint32_t string_table_offset = 0;

 private:
  TmachoObjSection* section_at(std::int32_t i) const;
  bool is_numbered(const TmachoObjSection* section) const { return section->macho_kind != mst_Stabs; }
  void lay_out_and_write_header();
  void number_symbols();
  void write_load_commands();
  void write_section_data();
  void write_relocations();
  void write_symbol_table();
  // Zeros up to the next multiple of 4 of the file size.
  void pad_file();
  void release_write_state();
};
extern const TObjOutput_class TMachoObjectOutput_record;

class TMachoAssembler : public TInternalAssembler {
  QXC_CLASS(TMachoAssembler, TInternalAssembler)

  TMachoAssembler(const tasminfo& description, bool smart);
};
extern const TAssembler_class TMachoAssembler_record;

extern const tasminfo i386_macho_assembler_info;

// Registers the "MACHO" assembler description.
void ogmacho_initialisation();

}  // namespace qxc
