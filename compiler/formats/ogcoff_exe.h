// The COFF executable writer of the internal linker: PE images (programs
// and DLLs of Win32, WinCE and native NT, with their import tables, jump
// stubs and base relocations) and go32 executables behind their stub.
//
// The COFF executable writer of the internal linker: `TCoffexeoutput` with
// `TPECoffexeoutput` (PE programs and DLLs of Win32, WinCE and native NT) and
// `TDJCoffexeoutput` (go32), installed by a linker through
// `TPECoffexeoutput_record` and `TDJCoffexeoutput_record`; the 128-byte DOS
// program in front of a PE image (`pe_dos_stub`, new header at 0x80) and the
// 2,048-byte go32 stub loader (`go32_stub`, assembled from
// `formats/go32stub.s` into `formats/go32stub.inc` by
// `scripts/make_go32stub.sh`, see `docs/go32stub.md`); HEADER in the address
// pass (`reserve_header_data`: 376 + 40 x (sections - 2) for PE, 0x1000 for
// go32) and in the file-position pass (`reserve_header_memory`: the sections
// numbered, the first behind their headers), input sections of a "$" pattern
// sorted by name, the relocation fix-up (relative from the field's end in PE,
// RVA and absolute less the original address of a section of the same object,
// section offsets from the start of the target's image section whatever
// object the reference comes from: 200205183, 200603061, 200604014), the file
// (characteristics, the optional header with the directories of ".edata",
// ".idata" up to its lookup tables, the address table, TLS, ".rsrc",
// ".pdata", ".reloc"; section headers with decimal long names; the symbol and
// string tables when kept: 200602231, 200602252, 200603053); PE imports from
// the modules' import libraries (`generate_library_imports`,
// `finish_section_layout`: directory, lookup and address tables, hint/name
// entries, DLL names, a 16-byte-aligned FF 25 stub per routine, the address
// slot for a variable) and the ".reloc" blocks made when the address pass
// reaches ".reloc" (2012072401, 2007062701).
//
// Beyond the rule of formats/ it includes modules/fmodule.h: the import
// libraries and their symbols.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/ogcoff.h"
#include "output/ogbase.h"

namespace qxc {

class TImportSymbol;  // modules/fmodule.h

// The two fixed blocks written in front of the headers: a small DOS program
// whose header names 0x80 as the offset of the new header, and the stub
// loader of the go32 extender that loads the COFF image behind it.
inline constexpr std::uint32_t pe_dos_stub_size = 128;
inline constexpr std::uint32_t go32_stub_size = 2048;
extern const std::uint8_t pe_dos_stub[pe_dos_stub_size];
extern const std::uint8_t go32_stub[go32_stub_size];

// Header sizes of the images.
inline constexpr std::uint32_t pe_optional_header_size = 224;
inline constexpr std::uint32_t go32_optional_header_size = 28;
// Stub, signature, file header and optional header.
inline constexpr std::uint32_t pe_total_header_size = pe_dos_stub_size + 4 + coff_file_header_size + pe_optional_header_size;
inline constexpr std::uint32_t go32_total_header_size = go32_stub_size + coff_file_header_size + go32_optional_header_size;
static_assert(pe_total_header_size == 376);
static_assert(go32_total_header_size == 2096);

// The COFF executable of either flavour.  The address pass and the
// file-position pass call their HEADER slots by the names the linker
// driver uses for them: reserve_header_data (address pass) and
// reserve_header_memory (file-position pass).
class TCoffexeoutput : public TExeOutput {
  QXC_CLASS(TCoffexeoutput, TExeOutput)

  // create_coff.
  explicit TCoffexeoutput(bool pe);
  ~TCoffexeoutput() override;

  // 376 for PE, 2096 for go32.
  std::uint32_t total_header_size() const;

  // Sections matched by a pattern with "$" join their image section sorted
  // by name.
  void sort_matched_object_sections(TKZObjectList* sections, const std::string& pattern) override;
  // HEADER in the address pass: room for the headers in front of the first
  // section.
  void reserve_header_data() override;
  // HEADER in the file-position pass: numbers the image sections and puts
  // the first one behind the section headers.
  void reserve_header_memory() override;
  // SYMBOLS in the file-position pass.
  void place_symbol_table() override;
  void apply_section_relocations(TObjSection* section) override;
  void fix_up_all_relocations() override;
  bool write_executable() override;

  bool pe_flavour;
  tdynamicarray* string_buffer = nullptr;  // owned while the file is written
  std::uint16_t section_count = 0;
  std::int32_t symbol_count = 0;
  std::uint32_t symbol_table_position = 0;
  // Subtracted from the file offsets that the headers name (the go32 ones
  // count from the COFF header behind the stub).
  std::uint32_t data_position_shift = 0;

 protected:
  // Whether the symbol table, and the string table, go into the file.
  bool symbols_kept() const;
  bool debug_strings_kept() const;
  void write_file_header(TExeSection* text, TExeSection* data, TExeSection* bss);
  void put_standard_optional_fields(std::uint8_t* header, TExeSection* text, TExeSection* data,
                                    TExeSection* bss) const;
  void write_pe_optional_header(TExeSection* text, TExeSection* data, TExeSection* bss);
  void write_go32_optional_header(TExeSection* text, TExeSection* data, TExeSection* bss);
  void write_section_header(TExeSection* section);
  void write_symbol(TObjSymbol* symbol);
  // Appends a long name to the string buffer; its string-table offset.
  std::uint32_t add_long_name(const std::string& name);
  // The image section that holds the input section, or none when it was
  // removed with its image section (an input section keeps the pointer to
  // an image section that was dropped as empty or as debug information).
  TExeSection* live_exe_section_of(const TObjSection* section) const;
  void note_live_exe_sections();

 private:
  std::vector<const TExeSection*> live_exe_sections_;  // sorted
};

// A go32 executable: the COFF image behind the 2,048-byte stub, its first
// section at 0x1000.
class TDJCoffexeoutput : public TCoffexeoutput {
  QXC_CLASS(TDJCoffexeoutput, TCoffexeoutput)

  TDJCoffexeoutput();

  void reserve_header_data() override;
};
extern const TExeOutput_class TDJCoffexeoutput_record;

// A PE image: programs and DLLs.  Routines and variables imported from DLLs
// get import tables and jump stubs made here, and the image gets its
// ".reloc" base relocations.
class TPECoffexeoutput : public TCoffexeoutput {
  QXC_CLASS(TPECoffexeoutput, TCoffexeoutput)

  TPECoffexeoutput();

  void generate_library_imports(TKZHashObjectList* import_libraries) override;
  void mark_extra_referenced_sections(TKZObjectList* work_list) override;
  void finish_section_layout() override;
  // The address pass: ".reloc" must exist when base relocations are wanted
  // (2012072401), and survives while still empty; its contents are made
  // when the pass reaches it, after every loadable section has its address.
  void begin_data_position_pass() override;
  void position_exe_section_data(const std::string& name) override;

  void start_import_library(const std::string& dll_name);
  // The object symbol that now stands for the import.
  TObjSymbol* add_import_entry(const std::string& name, const std::string& mangled_name, std::int32_t ordinal,
                               bool is_variable);
  void write_lookup_entry(TObjSection* section, std::int32_t ordinal);
  void end_import_library();
  void generate_base_relocations();
  void finish_relocation_block();

  TKZHashObjectList* import_libraries = nullptr;  // not owned
  TObjSection* stub_section = nullptr;            // jump stubs, ".text"
  TObjSection* directory_section = nullptr;       // ".idata$2"
  TObjSection* lookup_section = nullptr;          // ".idata$4"
  TObjSection* address_section = nullptr;         // ".idata$5"
  TObjSection* name_section = nullptr;            // ".idata$6"
  TObjSection* dll_name_section = nullptr;        // ".idata$7"
  bool relocations_generated = false;

 private:
  // The import symbols that an undefined symbol of the link was resolved
  // to, with that symbol, in the order of the libraries.
  std::vector<std::pair<TImportSymbol*, TExeSymbol*>> resolved_imports_;
  TObjSection* reloc_section_ = nullptr;
  std::int64_t relocation_page_ = -1;
  std::int64_t relocation_block_ = -1;
};
extern const TExeOutput_class TPECoffexeoutput_record;

}  // namespace qxc
