// Module objects and the current module.
//
// For now a module holds, beyond the scanner's part of it
// (scanner/scannermodule.h), its kind, its number, its local macros and the
// assembler symbols it defines and references.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/shortstr.h"
#include "modules/qxu.h"
#include "scanner/scannermodule.h"

namespace qxc {

class tmacrosymtable;  // symbols/symtable.h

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
  bool is_unit = false;
  bool is_library = false;
  bool is_package = false;
  // The interface part is being parsed.
  bool parsing_interface = true;
  // The unit ends after its interface.
  bool interface_only = false;
  std::int32_t module_number = 0;
  pshortstring file_base_name;

  tmacrosymtable* local_macros = nullptr;  // owned
  // tmoduleasmsymbol items, owned: the global symbols the module defines
  // and the external ones it references.
  TKZHashObjectList* defined_asm_symbols;
  TKZHashObjectList* referenced_asm_symbols;

  // An empty module name takes the source file's name without directory and
  // extension as its base name; a module that is no unit is named "Program"
  // until its heading names it.
  tmodule(tmodule* loaded_by, const shortstring& name, const std::string& source_file_name, bool is_unit);
  ~tmodule() override;

  bool in_interface_part() const override { return parsing_interface; }
  bool is_program_module() const override { return !is_unit; }
  bool is_library_module() const override { return is_library; }
  bool ends_after_interface() const override { return interface_only; }

  // Replaces both name copies.
  void set_module_name(const shortstring& name);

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
// Gives the module the number of modules loaded before it and appends it.
void register_loaded_module(tmodule* module);

// The module being compiled or loaded; nil before the first module and
// between modules.
extern tmodule* active_module;
// The module of the main source file; nil until it is created.
extern tmodule* main_source_module;

// Makes the module current: the global current position is cleared and
// names the module, and no source file is current until a scanner opens
// one.  With nil no module is current and the position is all zero.
void make_module_current(tmodule* module);

// Unit initialisation: the scanner, the macros and the switches reach the
// current module through the hooks this installs.
void fmodule_initialisation();
// No current or main module, no list of loaded modules (the modules stay
// with their owners); the hooks back in place (tests).
void reset_fmodule_state();

}  // namespace qxc
