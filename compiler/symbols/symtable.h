// The concrete symbol-table classes, the start-up and shutdown of the symbol
// tables, and the define, undefine and lookup operations of the
// preprocessor macros.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/shortstr.h"
#include "symbols/symbase.h"
#include "symbols/symconst.h"
#include "symbols/symsym.h"

namespace qxc {

// ---------------------------------------------------------------------------
// Table classes.

// A table that belongs to a module and is written to its compiled-unit file.
class tstoredsymtable : public TSymtable {
  QXC_CLASS(tstoredsymtable, TSymtable)

  // module_id becomes the unit index of the module being compiled; without
  // one a debug comment says so and module_id stays unset.
  explicit tstoredsymtable(std::string_view table_name);

  // The options sto_needs_init_final and sto_has_non_trivial_init are up to
  // date; every insertion or removal clears it.
  bool contents_flags_known = false;

  void insert_symbol(TSymEntry* sym, bool check_duplicate) override;
  void remove_symbol(TSymEntry* sym) override;
};

// The macros of a module: the local ones, or those exported with a unit.
class tmacrosymtable : public tstoredsymtable {
  QXC_CLASS(tmacrosymtable, tstoredsymtable)

  // Unnamed, level 1; exportedmacrosymtable or localmacrosymtable.
  explicit tmacrosymtable(bool exported);
};

// ---------------------------------------------------------------------------
// Services of the module unit, which builds on this one; it installs them at
// start-up.  Nil, or a nil result, means that no module is being compiled.

// The local macro table of the module being compiled.
using tlocalmacrotablefunction = tmacrosymtable* (*)();
extern tlocalmacrotablefunction current_module_local_macros;
// The unit index of the module being compiled; false when there is none.
using tcurrentunitindexfunction = bool (*)(std::int32_t& unit_index);
extern tcurrentunitindexfunction current_module_unit_index;

// ---------------------------------------------------------------------------
// Global tables.

// The macros defined before any module exists (the predefined macros and
// those of the options); every module's macro lookup stack holds it.
extern tmacrosymtable* initial_macro_symtable;

// Start-up: no symbol lookup stack; the initial macro table on a new macro
// lookup stack.  Shutdown frees both.
void symtable_init();
void symtable_done();
// Every global of the unit back to its start-up value, freeing what exists
// (tests).
void reset_symtable_state();

// ---------------------------------------------------------------------------
// Macros.  Names are looked up as given; the define and undefine operations
// upper-case them first.

// The current module's local macro table first, then the macro lookup stack
// from the top; nil when absent.
tmacro* find_macro(std::string_view name);
// The table that new macros of the source go in: the current module's local
// macro table, or the initial one while no module is being compiled.
tmacrosymtable* macro_definition_table();
// A macro found is marked used; the answer is whether it is defined.
bool is_macro_defined(std::string_view name);
// Defines the macro (created in the current module's local macro table, or
// in the initial one, when absent); message 03101.  Internal error
// 2004121202 for an empty name.
void define_predefined_macro(std::string_view name);
// Defines the macro with a value (message 03103); internal error 2004121203
// for an empty name.
void set_predefined_macro(std::string_view name, std::string_view value);
// The same for a compile-time variable; internal error 2004121204.
void set_predefined_compvar(std::string_view name, std::string_view value);
// An existing macro becomes undefined and loses its value (message 03102);
// an absent one is left alone.  Internal error 2004121205 for an empty name.
void undefine_predefined_macro(std::string_view name);

}  // namespace qxc
