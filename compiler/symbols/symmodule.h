// The part of a module that the symbol tables and the reference records of
// compiled-unit files read and write: the module's symbol and definition
// lists, its reference data, its unit tables and its reference map.
//
// `tsymbolmodule`, the part of a module that the tables and reference records
// use (symbol and definition lists, the unit map and the foreign symbols
// used, reference data, unit tables, the reference map's operations, the
// shared pointer, array and procedure-variable caches, the code-page
// ansistring, the helper and generic-dummy tables, the whole-program unit
// information (`wpo_info`), the in-interface, program, library and
// interface-only questions, the module's namespace), reached through
// `symbol_module()`; the module of a table (`owning_module_of_symtable`: the
// current module for its own tables, else through the hook
// `module_by_table_id`); whether a table is the implementation table of a
// unit whose interface declares generics
// (`is_implementation_table_of_generics_unit`: its routines and variables get
// global symbols); the scanner's module part builds on it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "driver/classes/cclasses.h"
#include "driver/finput.h"
#include "driver/shortstr.h"

namespace qxc {

class TSymtable;         // symbols/symbase.h
class TDefEntry;         // symbols/symbase.h
class tunitwpoinfobase;  // optimise/wpobase.h

// The symbol tables reach the current module as this class (symbol_module(),
// installed by the module unit), so that they need nothing of the layers
// above them.  The scanner's part of a module builds on it.
class tsymbolmodule : public tmodulebase {
  QXC_CLASS(tsymbolmodule, tmodulebase)

  explicit tsymbolmodule(std::string_view name);
  // Lets go of the unit tables; frees the lists and the reference data.
  ~tsymbolmodule() override;

  // The symbols and definitions registered in the module, each at its index.
  // The tables own them, so these lists do not: a symbol is freed once, by
  // its table.
  TKZObjectList* symbols = nullptr;
  TKZObjectList* definitions = nullptr;
  // The reference records (tderef) of the module's compiled-unit file.
  tdynamicarray* deref_data = nullptr;
  // The interface table and the implementation (or program) table; the
  // module holds one share of each.
  TSymtable* interface_symtable = nullptr;
  TSymtable* implementation_symtable = nullptr;
  // The shared pointer and array definitions, keyed by the address of the
  // pointed or element definition (and the element count); not owning.
  THashSet* pointer_cache = nullptr;
  THashSet* array_cache = nullptr;
  // The procedure-variable types made from routines, keyed by the address
  // of the routine definition; not owning.
  THashSet* procvar_cache = nullptr;
  // The shared definitions made for a definition that no table owns (one
  // made by the compiler itself): no table frees them, so the module frees
  // those that still have no owner when it lets its tables go.  Not owning.
  TKZObjectList* ownerless_shared_definitions = nullptr;
  void free_ownerless_shared_definitions();
  // The ansistring of the module's source code page, made on first use.
  TDefEntry* ansistring_def = nullptr;

  // Per loaded module, indexed by the module's module_id: the module, how
  // often this module used one of its symbols, and its reference number in
  // this module's compiled-unit file (-1 while it has none).  The module
  // unit fills it.
  struct tunitmapentry {
    tsymbolmodule* module = nullptr;
    std::int32_t use_count = 0;
    std::int32_t deref_index = -1;
  };
  std::vector<tunitmapentry> unit_map;
  // The symbols of other units that the module uses, each once (not owned).
  TKZObjectList* foreign_symbols_used = nullptr;
  // The helpers declared for each extended type, under the helper key of
  // that type: each item is a non-owning TKZObjectList of the helper
  // definitions in order of declaration.  The generic dummy symbols by name:
  // each item is an owning TKZObjectList of tgenericdummyentry.  The module
  // frees the item lists with their tables.
  TKZHashList* extended_type_helpers = nullptr;
  TKZHashList* generic_dummy_symbols = nullptr;
  // What the module tells whole-program optimisation about the object
  // types it creates and calls; owned.
  tunitwpoinfobase* wpo_info = nullptr;

  // Adds a symbol of another unit to foreign_symbols_used once; its position
  // in that list.
  std::int32_t note_external_symbol_use(TObject* sym);

  // Whether the module is in its interface part, and whether it is a
  // program or library rather than a unit; the module unit answers.
  virtual bool in_interface_part() const { return false; }
  virtual bool is_program_module() const { return false; }
  // Whether the module is a library, whose global data is exported.
  virtual bool is_library_module() const { return false; }
  // Whether the unit ended right after its interface part.
  virtual bool ends_after_interface() const { return false; }
  // The module's namespace as written; false when it has none.
  virtual bool module_namespace(shortstring& /*text*/) const { return false; }
  // The module's number for the unit whose tables carry module_id, taken
  // the first time.  The reference map belongs to the module loader; this
  // base has none: internal error 2005011511.
  virtual std::uint16_t unit_number_for_module(std::int32_t module_id);
  // The module at that number of the reference map; internal error 200306231
  // in this base.
  virtual tsymbolmodule* module_for_unit_number(std::uint16_t number);

  // Records a routine or variable imported from an external library under
  // its name there and its symbol name; the module loader keeps the import
  // libraries, this base records nothing.
  virtual void record_library_import(const shortstring& library_name, const shortstring& name,
                                     const shortstring& symbol_name, std::int32_t index, bool is_variable,
                                     bool keep_index);
  // On targets with a library scanner: the names of routines and variables
  // declared without a library, each with its definition or symbol (not
  // owned); made on first use.
  TKZHashList* library_scan_names = nullptr;
};

// Installed by the module unit: the module being compiled or loaded, nil
// when there is none.
using tsymbolcurrentmodulefunction = tsymbolmodule* (*)();
extern tsymbolcurrentmodulefunction symbol_current_module;
tsymbolmodule* symbol_module();

// Installed by the module unit: the loaded module whose tables carry the
// module_id, nil when none does.
using tmodulebyidfunction = tsymbolmodule* (*)(std::int32_t module_id);
extern tmodulebyidfunction module_by_table_id;
// The module that the table belongs to: the current module for its own
// tables, else the loaded module of the table's module_id; nil when none is
// known.
tsymbolmodule* owning_module_of_symtable(const TSymtable* table);
// Whether the table is the implementation table of a unit whose interface
// declares generics: the specialisations that other modules make of them
// refer to the implementation's routines and variables, which therefore
// get global symbols.
bool is_implementation_table_of_generics_unit(const TSymtable* table);

}  // namespace qxc
