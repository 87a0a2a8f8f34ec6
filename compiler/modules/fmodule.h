// Module objects and the current module.
//
// A module holds, beyond the scanner's and the symbols' parts of it
// (scanner/scannermodule.h, symbols/symmodule.h), its kind, its number, its
// scanner, local macros, used and dependent units, its assembler data, routine
// information and debug writer (reached through hooks), and the assembler
// symbols it defines and references.
//
// `tmodule` (built on the scanner's `tscannermodule` and the symbols'
// `tsymbolmodule`), `tused_unit`, `tdependent_unit` and the current module
// (`active_module`, `main_source_module`, `make_module_current`, which keeps
// the current scanner, assembler data, debug writer, position and source file
// name in step); `fmodule_initialisation` installs the hooks through which
// the scanner, the macros and the switches reach the current module, and the
// hook `module_by_table_id`. A module holds its kind, numbers, checksums,
// heading hints, scanner, local macros, used and dependent units, the object
// files and libraries to link, its assembler data, routine information and
// debug writer (reached through `module_code_hooks`, which module compilation
// installs, as this folder does not include `codegen/` or `output/`), the
// saved state of a waiting unit and the assembler symbols it defines and
// references (`tmoduleasmsymbol`); the import libraries (`TImportLibrary`,
// `TImportSymbol`, `record_library_import` with 05084), the unit map with the
// deref map (`update_unit_map`, `deref_index_of_unit`,
// `module_of_deref_index`, which the reference records reach as
// `unit_number_for_module` and `module_for_unit_number`), the waiting lists
// and `implicit_routines` of a waiting unit; `reinitialise` (also the
// exports, the pending specialisations and the module's helpers and generic
// dummies by name), `discard_parse_data`, `add_used_unit`,
// `add_dependent_unit` (10048), `update_unit_map`, `report_unused_units`
// (05023), `report_used_unit_hints` (05074 to 05079),
// `flag_dependents_for_reload` (10049 to 10051), `find_loaded_unit`; the
// lists `loaded_modules` (with `register_loaded_module`, `module_by_number`,
// `source_file_of_module`) and `unloaded_modules`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/shortstr.h"
#include "modules/qxu.h"
#include "scanner/scannermodule.h"

namespace qxc {

class tmacrosymtable;  // symbols/symtable.h
class tscannerfile;    // scanner/scanner.h
class tunitsym;        // symbols/symsym.h
class tprocinfo;       // codegen/procinfo.h, reached through module_code_hooks
class TAsmData;        // codegen/aasmdata.h, reached through module_code_hooks
class TDebugInfo;      // output/dbgbase.h, reached through module_code_hooks
class tmodule;
class tpackage;       // modules/kzpkg.h
struct tglobalstate;   // modules/statesnapshot.h

// The module-options byte of a unit heading's hint directives.
inline constexpr std::uint8_t mo_hint_deprecated = 0x02;
inline constexpr std::uint8_t mo_hint_platform = 0x04;
inline constexpr std::uint8_t mo_hint_library = 0x08;
inline constexpr std::uint8_t mo_hint_unimplemented = 0x10;
inline constexpr std::uint8_t mo_hint_experimental = 0x20;
inline constexpr std::uint8_t mo_has_deprecated_msg = 0x40;

// Why a unit is compiled from source rather than loaded from its file.
enum trecompile_reason : std::uint8_t { rr_unknown, rr_noqxu, rr_sourcenewer, rr_build, rr_crcchanged };

// A library from which a module imports routines and variables, under its
// name in the module's import-library list, with its imported names.
class TImportLibrary : public TKZHashObject {
  QXC_CLASS(TImportLibrary, TKZHashObject)

  TImportLibrary(TKZHashObjectList* list, const shortstring& name);
  ~TImportLibrary() override;

  TKZHashObjectList* import_symbols;  // TImportSymbol items, owned
};

// One imported name: its mangled name, ordinal or index, and whether it is
// a variable.  On the Windows targets every "?" of the mangled name becomes
// "__q$$".
class TImportSymbol : public TKZHashObject {
  QXC_CLASS(TImportSymbol, TKZHashObject)

  TImportSymbol(TKZHashObjectList* list, const shortstring& name, const shortstring& mangled_name,
                std::int32_t ordinal, bool is_variable);

  std::int32_t ordinal;
  bool is_variable;
  shortstring mangled_name;
};

// One module that a compiled-unit file refers to, in the order of its
// reference numbers: nil until resolved; the name is set when the map is
// read from a file.
struct tderefmapentry {
  tmodule* module = nullptr;
  pshortstring name;
};

// The initialisation and finalisation routines (each a tcgprocinfo) of a
// unit, kept while it waits for units its implementation uses.
struct timplicitroutines {
  tprocinfo* init_routine = nullptr;
  tprocinfo* final_routine = nullptr;
};

// A unit named in a uses clause or added by the compiler.
class tused_unit : public TLinkedListItem {
  QXC_CLASS(tused_unit, TLinkedListItem)

  // The checksums are taken from the module when it is already compiled.
  tused_unit(tmodule* used, bool in_uses, bool in_interface, tunitsym* unit_symbol);
  ~tused_unit() override;

  std::uint32_t checksum = 0;
  std::uint32_t interface_checksum = 0;
  std::uint32_t indirect_checksum = 0;
  bool in_uses;
  bool in_interface;
  tmodule* module;          // not owned
  tunitsym* unit_symbol;    // owned
};

// A unit that uses this one.
class tdependent_unit : public TLinkedListItem {
  QXC_CLASS(tdependent_unit, TLinkedListItem)

  explicit tdependent_unit(tmodule* depending) : module(depending) {}
  tmodule* module;  // not owned
};

// What a module reaches in the code generator and the debug writer: the
// current routine information, assembler data and debug writer, and the
// creation and freeing of a module's own.  Module compilation installs them;
// while one is nil the module has none of that kind.
struct tmodulecodehooks {
  tprocinfo** current_routine_info = nullptr;
  TAsmData** current_asm_data = nullptr;
  TDebugInfo** current_debug_writer = nullptr;
  // The name must outlive the assembler data (the module's asm_data_name).
  TAsmData* (*create_asm_data)(const shortstring* module_name) = nullptr;
  void (*free_asm_data)(TAsmData* data) = nullptr;
  TDebugInfo* (*create_debug_writer)() = nullptr;
  void (*free_debug_writer)(TDebugInfo* writer) = nullptr;
  // Frees a routine-information tree (the routine and its nested ones).
  void (*free_routine_info)(tprocinfo* info) = nullptr;
  // Clears the current structured, generic and specialisation types.
  void (*clear_parser_types)() = nullptr;
};
extern tmodulecodehooks module_code_hooks;

// An assembler symbol a module defines or references, by name, binding and
// symbol type (the TAsmsymbind and TAsmsymtype values of codegen/aasmbase.h,
// which this folder does not include).
class tmoduleasmsymbol : public TKZHashObject {
  QXC_CLASS(tmoduleasmsymbol, TKZHashObject)

  tmoduleasmsymbol(TKZHashObjectList* list, const shortstring& name, std::uint8_t binding, std::uint8_t symbol_type)
      : TKZHashObject(list, name), binding(binding), symbol_type(symbol_type) {}

  std::uint8_t binding;
  std::uint8_t symbol_type;
};

// A module: the scanner's part of it, and what the module unit adds.
class tmodule : public tscannermodule {
  QXC_CLASS(tmodule, tscannermodule)

  tmodule* loaded_by = nullptr;  // not owned
  // Libraries the module imports from (TImportLibrary items), owned.
  TKZHashObjectList* import_libraries;
  bool interface_done = false;
  bool is_unit = false;
  bool is_library = false;
  bool is_package = false;
  // The package that supplied the unit; nil for a unit of no package.
  tpackage* package = nullptr;  // not owned
  // The interface part is being parsed.
  bool parsing_interface = true;
  // The unit ends after its interface.
  bool interface_only = false;
  std::int32_t module_number = 0;
  pshortstring file_base_name;
  // The position of the module's main body (initialisation or main program).
  tfileposinfo body_position{};
  std::uint32_t checksum = 0;
  std::uint32_t interface_checksum = 0;
  std::uint32_t indirect_checksum = 0;
  std::uint8_t module_options = 0;  // the mo_ hint bits of the heading
  pshortstring deprecation_text;
  // The unit loader's decisions: a unit this one depends on was recompiled;
  // the unit must be compiled from source, and why; its compiled-unit file
  // has the other byte order.
  bool reload_requested = false;
  bool compile_needed = false;
  trecompile_reason recompile_reason = rr_unknown;
  bool byte_order_differs = false;

  tscannerfile* scanner = nullptr;      // owned
  tprocinfo* routine_info = nullptr;    // owned while a body is compiled
  TAsmData* asm_data = nullptr;         // owned
  shortstring asm_data_name;            // the upper-case name the assembler data label with
  TDebugInfo* debug_writer = nullptr;   // owned
  // Marks the unit while the debug writer walks the units a module uses.
  bool debug_info_handled = false;
  // A routine body of the module reached code generation in a build that
  // cannot generate code yet: its output would lack the routine.
  bool routine_code_dropped = false;
  // Position-independent i386 code of the module calls the routines that
  // return the instruction pointer in ebx or in ecx.
  bool calls_geteip_as_ebx = false;
  bool calls_geteip_as_ecx = false;
  TLinkedList* used_units;              // tused_unit items, owned
  TLinkedList* dependent_units;         // tdependent_unit items, owned
  tlinkcontainer* unit_object_files;      // owned; item flag 2
  tlinkcontainer* unit_static_libraries;  // owned; item flag 4
  tlinkcontainer* unit_shared_libraries;  // owned
  // The module's exports (texported_item of link/export.h) as the export
  // writer keeps them; owned.
  TLinkedList* export_list;
  tglobalstate* saved_state = nullptr;  // owned: the state of a waiting unit
  // The units whose compilation this unit waits for, and those that wait
  // for this one; not owning.
  TKZObjectList* waits_for;
  TKZObjectList* waited_by;
  // The module's specialisations whose routine bodies are still to be
  // made, by full type name; not owning.
  TKZHashList* pending_specializations;
  // The pointer, class-reference and class types of the type section being
  // read whose targets or bodies are still to come; not owning.  Each type
  // section installs a list of its own and restores this one at its end.
  TKZObjectList* pending_types;
  // Kept while the unit waits; owned (the routines are freed by the unit
  // compiler when it finishes the unit).
  timplicitroutines* implicit_routines = nullptr;
  // The modules the compiled-unit file refers to, by reference number:
  // deref_map.size() slots, the first deref_map_count in use.
  std::vector<tderefmapentry> deref_map;
  std::int32_t deref_map_count = 0;

  tmacrosymtable* local_macros = nullptr;  // owned
  // The macros a unit exports (mode macpas); owned, nil for none.
  tmacrosymtable* exported_macros = nullptr;
  // tmoduleasmsymbol items, owned: the global symbols the module defines
  // and the external ones it references.
  TKZHashObjectList* defined_asm_symbols;
  TKZHashObjectList* referenced_asm_symbols;
  // The names of the data symbols this module put in linker-collected
  // sections.
  std::vector<shortstring> linker_collected_symbols;

  // An empty module name takes the source file's name without directory and
  // extension as its base name; a module that is no unit is named "Program"
  // until its heading names it.
  tmodule(tmodule* loaded_by, const shortstring& name, const std::string& source_file_name, bool is_unit);
  ~tmodule() override;

  bool in_interface_part() const override { return parsing_interface; }
  bool is_program_module() const override { return !is_unit; }
  bool is_library_module() const override { return is_library; }
  bool ends_after_interface() const override { return interface_only; }

  // Replaces both name copies and renames the assembler data.
  void set_module_name(const shortstring& name);

  // Returns the module to its freshly constructed state before it is
  // compiled or loaded again; its kind, number and loader stay.
  virtual void reinitialise();
  // Frees what only parsing needed, after a successful compilation.
  virtual void discard_parse_data();

  // Appends a used unit; it is in the interface while the interface is parsed.
  tused_unit* add_used_unit(tmodule* used, bool in_uses, tunitsym* unit_symbol);
  // Records a unit that depends on this one (10048); other modules are not recorded.
  void add_dependent_unit(tmodule* depending);
  // Grows the unit map (and the deref map) to the loaded modules and enters
  // each loaded module at its number (once the uses are complete).
  void update_unit_map();
  // The reference number of the unit at that unit-map index, taken the
  // first time.
  std::int32_t deref_index_of_unit(std::int32_t unit_map_index);
  // The module of a reference number, looked up by its stored name among
  // the loaded units the first time.
  tmodule* module_of_deref_index(std::int32_t deref_index);
  std::uint16_t unit_number_for_module(std::int32_t module_id) override;
  tsymbolmodule* module_for_unit_number(std::uint16_t number) override;
  // Records an import in the import library of that name (05084 when
  // another library of the module imports the same symbol under the same
  // mangled name); the index is negated unless keep_index.
  void record_library_import(const shortstring& library_name, const shortstring& name,
                             const shortstring& symbol_name, std::int32_t index, bool is_variable,
                             bool keep_index) override;
  // Hint 05023 for every unit of a uses clause none of whose symbols was
  // used and that has no initialisation or finalisation.
  void report_unused_units();

  // Records the symbol once; the same name again with another binding or
  // type is an internal error.
  void add_defined_asm_symbol_name(const shortstring& name, std::uint8_t binding, std::uint8_t symbol_type);
  void add_referenced_asm_symbol_name(const shortstring& name, std::uint8_t binding, std::uint8_t symbol_type);
  // The same for an assembler symbol object (a TAsmSymbol).
  template <class Symbol>
  void add_defined_asm_symbol(const Symbol* symbol) {
    add_defined_asm_symbol_name(symbol->name_text(), symbol->binding, symbol->symbol_type);
  }
  template <class Symbol>
  void add_referenced_asm_symbol(const Symbol* symbol) {
    add_referenced_asm_symbol_name(symbol->name_text(), symbol->binding, symbol->symbol_type);
  }
};

// The modules loaded in this compilation, in load order (the main module
// among them); nil until the first module is registered.
extern TLinkedList* loaded_modules;
// Modules taken out of the loaded modules, freed at the end; nil outside a
// compilation.
extern TLinkedList* unloaded_modules;
// Gives the module a number past those of the loaded modules and appends it.
void register_loaded_module(tmodule* module);
// One past the highest number of a loaded module (0 without any).
std::int32_t next_module_number();
// The loaded module whose index number (tmodulebase::module_index) is the
// given one; nil for 0 and when none matches; the current module while no
// module is loaded yet.
tmodule* module_by_number(std::int32_t index_number);
// That input file of the module of that index number; nil when the module
// or the file is unknown.
tinputfile* source_file_of_module(std::int32_t index_number, std::int32_t file_index);
// The hints of a used unit's heading (05074 to 05079) at its symbol.
void report_used_unit_hints(tused_unit* used);
// Flags every dependent unit of the current module for reload, but not the
// caller while it is not compiled (10049) nor one in its second compile
// (10050); 10051 for each flagged one.
void flag_dependents_for_reload(tmodule* caller);
// The loaded unit (is_unit) of that upper-case name; nil when none.
tmodule* find_loaded_unit(std::string_view upper_name);

// The module being compiled or loaded; nil before the first module and
// between modules.
extern tmodule* active_module;
// The module of the main source file; nil until it is created.
extern tmodule* main_source_module;

// Makes the module current: the current scanner closes its file for the
// while; the module's assembler data, debug writer and scanner become
// current; with a scanner its file is opened again and its token position and
// file name become the current ones, without one the position names the
// module and no file is current.  With nil no module is current, the
// position is all zero and no assembler data, writer or scanner is current.
void make_module_current(tmodule* module);

// Unit initialisation: the scanner, the macros and the switches reach the
// current module through the hooks this installs.
void fmodule_initialisation();
// No current or main module, no list of loaded modules (the modules stay
// with their owners); the hooks back in place (tests).
void reset_fmodule_state();

}  // namespace qxc
