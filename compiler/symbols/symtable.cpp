// The concrete symbol tables, the unit's start-up and shutdown, and the
// predefined-macro operations.
#include "symbols/symtable.h"

#include <string>

#include "driver/messageout.h"
#include "driver/utilroutines.h"

namespace qxc {

tlocalmacrotablefunction current_module_local_macros = nullptr;
tcurrentunitindexfunction current_module_unit_index = nullptr;
tmacrosymtable* initial_macro_symtable = nullptr;

// ---------------------------------------------------------------------------
// tstoredsymtable

tstoredsymtable::tstoredsymtable(std::string_view table_name) : TSymtable(table_name) {
  std::int32_t unit_index = 0;
  if (current_module_unit_index != nullptr && current_module_unit_index(unit_index))
    module_id = unit_index;
  else
    report_message_text(vl_debug, "Current module not available for module id");
}

void tstoredsymtable::insert_symbol(TSymEntry* sym, bool check_duplicate) {
  TSymtable::insert_symbol(sym, check_duplicate);
  contents_flags_known = false;
}

void tstoredsymtable::remove_symbol(TSymEntry* sym) {
  TSymtable::remove_symbol(sym);
  contents_flags_known = false;
}

// ---------------------------------------------------------------------------
// tmacrosymtable

tmacrosymtable::tmacrosymtable(bool exported) : tstoredsymtable("") {
  table_kind = exported ? exportedmacrosymtable : localmacrosymtable;
  level = 1;
}

// ---------------------------------------------------------------------------
// Start-up and shutdown.

void symtable_init() {
  symtable_stack = nullptr;
  initial_macro_symtable = create<tmacrosymtable>(false);
  macro_symtable_stack = create<TSymtablestack>();
  macro_symtable_stack->push_table(initial_macro_symtable);
}

void symtable_done() {
  TSymtable::release(initial_macro_symtable);
  initial_macro_symtable = nullptr;
  free_and_nil(macro_symtable_stack);
}

void reset_symtable_state() {
  symtable_done();
  symtable_stack = nullptr;
  current_module_local_macros = nullptr;
  current_module_unit_index = nullptr;
  tmacroclass = &tmacro_record;
}

// ---------------------------------------------------------------------------
// Macros.

namespace {

tmacrosymtable* local_macro_table() {
  return current_module_local_macros != nullptr ? current_module_local_macros() : nullptr;
}

tmacro* as_macro(TSymEntry* sym) {
  return sym != nullptr && sym->sym_kind == macrosym ? static_cast<tmacro*>(sym) : nullptr;
}

// The macro of that (upper-cased) name, created and inserted into the
// current module's local macro table, or the initial one, when absent.
tmacro* find_or_create_macro(const std::string& upper_name) {
  tmacro* mac = find_macro(upper_name);
  if (mac != nullptr) return mac;
  mac = tmacroclass->construct(shortstring(upper_name));
  macro_definition_table()->insert_symbol(mac, true);
  return mac;
}

void set_macro_value(std::string_view name, std::string_view value, bool compvar) {
  tmacro* mac = find_or_create_macro(upcase_ansistring(name));
  mac->is_compile_time_variable = compvar;
  mac->free_value();
  emit_message2(parser_cl_macro_set, mac->source_name().view(), value);
  mac->set_value(value);
  mac->defined = true;
}

}  // namespace

tmacro* find_macro(std::string_view name) {
  THashedIDString hashed_id(name);
  tmacrosymtable* local = local_macro_table();
  if (local != nullptr)
    if (tmacro* mac = as_macro(local->find_by_name(hashed_id))) return mac;
  if (macro_symtable_stack != nullptr)
    for (TSymtablestackitem* item = macro_symtable_stack->top; item != nullptr; item = item->next)
      if (tmacro* mac = as_macro(item->symtable->find_by_name(hashed_id))) return mac;
  return nullptr;
}

tmacrosymtable* macro_definition_table() {
  tmacrosymtable* table = local_macro_table();
  return table != nullptr ? table : initial_macro_symtable;
}

bool is_macro_defined(std::string_view name) {
  tmacro* mac = find_macro(name);
  if (mac == nullptr) return false;
  mac->is_used = true;
  return mac->defined;
}

void define_predefined_macro(std::string_view name) {
  if (name.empty()) report_internal_error(2004121202);
  tmacro* mac = find_or_create_macro(upcase_ansistring(name));
  emit_message1(parser_cl_macro_defined, mac->source_name().view());
  mac->defined = true;
}

void set_predefined_macro(std::string_view name, std::string_view value) {
  if (name.empty()) report_internal_error(2004121203);
  set_macro_value(name, value, false);
}

void set_predefined_compvar(std::string_view name, std::string_view value) {
  if (name.empty()) report_internal_error(2004121204);
  set_macro_value(name, value, true);
}

void undefine_predefined_macro(std::string_view name) {
  if (name.empty()) report_internal_error(2004121205);
  tmacro* mac = find_macro(upcase_ansistring(name));
  if (mac == nullptr) return;
  emit_message1(parser_cl_macro_undefined, mac->source_name().view());
  mac->defined = false;
  mac->is_compile_time_variable = false;
  mac->free_value();
}

}  // namespace qxc
