// Module objects and the current module.
#include "modules/fmodule.h"

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "scanner/localswitch.h"
#include "scanner/scanner.h"
#include "symbols/symmodule.h"
#include "symbols/symtable.h"

namespace qxc {

tmodule* active_module = nullptr;
tmodule* main_source_module = nullptr;
TLinkedList* loaded_modules = nullptr;

// ---------------------------------------------------------------------------
// Modules.

namespace {

std::string base_name_of(const shortstring& name, const std::string& source_file_name) {
  if (!name.empty()) return name.str();
  return change_file_ext(extract_file_name(source_file_name), "");
}

}  // namespace

tmodule::tmodule(tmodule* loaded_by, const shortstring& name, const std::string& source_file_name, bool is_unit)
    : tscannermodule(is_unit ? name.view() : std::string_view("Program")), loaded_by(loaded_by), is_unit(is_unit) {
  std::string base = base_name_of(name, source_file_name);
  main_source = source_file_name.empty() ? name.str() : source_file_name;
  file_base_name = pshortstring(adapt_file_name_to_host(base));
  // derive_file_names replaces main_source: hand it a copy, not a view of it.
  const std::string source_name = main_source;
  derive_file_names(source_name, true);
  local_macros = create<tmacrosymtable>(false);
  defined_asm_symbols = create<TKZHashObjectList>(true);
  referenced_asm_symbols = create<TKZHashObjectList>(true);
}

tmodule::~tmodule() {
  if (active_module == this) active_module = nullptr;
  if (main_source_module == this) main_source_module = nullptr;
  free_object(local_macros);
  free_object(defined_asm_symbols);
  free_object(referenced_asm_symbols);
  // A module freed by its owner leaves the list of loaded modules.
  if (loaded_modules != nullptr) {
    for (TLinkedListItem* item = loaded_modules->first; item != nullptr; item = item->next) {
      if (item == this) {
        loaded_modules->unlink_item(this);
        break;
      }
    }
  }
}

void tmodule::set_module_name(const shortstring& name) {
  module_name = pshortstring(upcase_ansistring(name.view()));
  real_module_name = pshortstring(name.view());
}

namespace {

void add_asm_symbol_name(TKZHashObjectList* symbols, const shortstring& name, std::uint8_t binding,
                         std::uint8_t symbol_type, std::int32_t conflict_code) {
  auto* found = static_cast<tmoduleasmsymbol*>(symbols->find_by_name(name));
  if (found == nullptr) {
    create<tmoduleasmsymbol>(symbols, name, binding, symbol_type);
    return;
  }
  if (found->binding != binding || found->symbol_type != symbol_type) report_internal_error(conflict_code);
}

}  // namespace

void tmodule::add_defined_asm_symbol_name(const shortstring& name, std::uint8_t binding, std::uint8_t symbol_type) {
  add_asm_symbol_name(defined_asm_symbols, name, binding, symbol_type, 2016070101);
}

void tmodule::add_referenced_asm_symbol_name(const shortstring& name, std::uint8_t binding,
                                             std::uint8_t symbol_type) {
  add_asm_symbol_name(referenced_asm_symbols, name, binding, symbol_type, 2016070102);
}

void register_loaded_module(tmodule* module) {
  if (loaded_modules == nullptr) loaded_modules = create<TLinkedList>();
  module->module_number = loaded_modules->count;
  loaded_modules->append_item(module);
}

void make_module_current(tmodule* module) {
  active_module = module;
  current_file_position = tfileposinfo{};
  if (module == nullptr) return;
  // A module has no scanner of its own yet: positions name the module and
  // no source file is being read until a scanner opens one.
  current_file_position.module_index = static_cast<std::uint16_t>(module->module_index);
  current_source_file_name.clear();
}

// ---------------------------------------------------------------------------
// The hooks through which the scanner, the macros and the switches reach the
// current module.

namespace {

tscannermodule* current_module_for_scanner() { return active_module; }
tsymbolmodule* current_module_for_symbols() { return active_module; }
bool current_module_in_header() { return active_module == nullptr || active_module->header_part; }
tmacrosymtable* current_local_macros() { return active_module != nullptr ? active_module->local_macros : nullptr; }
bool current_unit_index(std::int32_t& unit_index) {
  if (active_module == nullptr) return false;
  unit_index = active_module->module_number;
  return true;
}
bool current_is_main() { return active_module == nullptr || active_module == main_source_module; }

}  // namespace

void fmodule_initialisation() {
  scanner_current_module = &current_module_for_scanner;
  symbol_current_module = &current_module_for_symbols;
  scanner_module_in_header = &current_module_in_header;
  current_module_local_macros = &current_local_macros;
  current_module_unit_index = &current_unit_index;
  current_module_is_main = &current_is_main;
}

void reset_fmodule_state() {
  active_module = nullptr;
  main_source_module = nullptr;
  if (loaded_modules != nullptr) {
    loaded_modules->forget_all_items();
    free_and_nil(loaded_modules);
  }
  fmodule_initialisation();
}

}  // namespace qxc
