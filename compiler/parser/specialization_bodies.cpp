// The generic's unit context around a specialisation, the waits on units
// still being compiled, and the pending routine bodies of specialisations.
#include "parser/specialization.h"

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "modules/fmodule.h"
#include "parser/psub.h"
#include "scanner/scanner.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

tmodule* pgenbuild_module_of(tdef* def) {
  if (def == nullptr || def->owner == nullptr) return nullptr;
  return static_cast<tmodule*>(owning_module_of_symtable(def->owner));
}

// Frees a module list whose items are owning object lists.
void pgenbuild_free_list_of_lists(TKZHashList* lists) {
  if (lists == nullptr) return;
  for (std::int32_t i = 0; i < lists->count(); ++i) free_object(static_cast<TObject*>(lists->item_at(i)));
  free_object(lists);
}

// The module is compiled now, either as the current one or as a unit whose
// compilation a uses clause interrupted.
bool pgenbuild_is_being_compiled(tmodule* module) {
  return module == active_module || module->state == ms_compile || module->state == ms_second_compile;
}

bool pgenbuild_is_structure(tdef* def) {
  return def != nullptr && (def->def_kind == recorddef || def->def_kind == objectdef);
}

// Interfaces and the like declare methods that others implement.
bool pgenbuild_has_no_bodies(tdef* def) {
  if (def->def_kind != objectdef) return false;
  switch (static_cast<tobjectdef*>(def)->object_kind) {
    case odt_interfacecom:
    case odt_interfacecorba:
    case odt_interfacejava:
    case odt_dispinterface:
    case odt_objcprotocol:
      return true;
    default:
      return static_cast<tobjectdef*>(def)->object_options.contains(oo_is_external);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The generic's unit context.

void enter_generic_context(tdef* generic, tgenericcontextstate& state) {
  if (generic == nullptr) report_internal_error(200705151);
  tmodule* module = active_module;
  state.symtable_stack = symtable_stack;
  state.extended_type_helpers = module->extended_type_helpers;
  state.generic_dummy_symbols = module->generic_dummy_symbols;
  module->extended_type_helpers = create<TKZHashList>();
  module->generic_dummy_symbols = create<TKZHashList>();
  symtable_stack = create<tdefawaresymtablestack>();

  tmodule* generic_module = pgenbuild_module_of(generic);
  if (generic_module == nullptr) report_internal_error(200705152);

  // The unit symbols of the generic's interface that name a unit which no
  // module was given to yet get the used unit below.
  TKZHashList* unit_symbols = create<TKZHashList>();
  if (generic_module != module && generic_module->interface_symtable != nullptr) {
    TKZHashObjectList* symbols = generic_module->interface_symtable->symbols;
    for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
      auto* sym = static_cast<tsym*>(symbols->item_at(i));
      if (sym->sym_kind == unitsym) unit_symbols->add_named(sym->lookup_name(), sym);
    }
  }
  for (auto* item = generic_module->used_units->first; item != nullptr; item = item->next) {
    tmodule* used = static_cast<tused_unit*>(item)->module;
    TSymtable* table = used->interface_symtable;
    if (table == nullptr) {
      if (!used->parsing_interface) report_internal_error(200705153);
      table = used->implementation_symtable;
    }
    if (table != nullptr) symtable_stack->push_table(table);
    auto* unit_symbol = static_cast<tunitsym*>(unit_symbols->find_by_name(used->module_name.value()));
    if (unit_symbol != nullptr && unit_symbol->module == nullptr) unit_symbol->module = used;
  }
  free_object(unit_symbols);

  if (generic_module->interface_symtable != nullptr) symtable_stack->push_table(generic_module->interface_symtable);
  if (generic_module->implementation_symtable != nullptr && !(generic_module == module && module->parsing_interface))
    symtable_stack->push_table(generic_module->implementation_symtable);
}

void leave_generic_context(tgenericcontextstate& state) {
  tmodule* module = active_module;
  free_object(symtable_stack);
  pgenbuild_free_list_of_lists(module->extended_type_helpers);
  pgenbuild_free_list_of_lists(module->generic_dummy_symbols);
  module->extended_type_helpers = state.extended_type_helpers;
  module->generic_dummy_symbols = state.generic_dummy_symbols;
  symtable_stack = state.symtable_stack;
  state = tgenericcontextstate{};
}

// ---------------------------------------------------------------------------
// Dependencies and forward flags.

void register_generic_dependency(tdef* generic) {
  if (generic == nullptr || !generic->options.contains(df_generic)) return;
  tmodule* generic_module = pgenbuild_module_of(generic);
  if (generic_module == nullptr) report_internal_error(2012092401);
  tmodule* module = active_module;
  if (generic_module == module || generic_module->state == ms_compiled) return;
  if (module->waits_for->find_index(generic_module) < 0) module->waits_for->append(generic_module);
  if (generic_module->waited_by->find_index(module) < 0) generic_module->waited_by->append(module);
}

void clear_forward_flags(tdef* def) {
  if (def == nullptr) return;
  if (def->def_kind == procdef) {
    auto* routine = static_cast<tprocdef*>(def);
    if (routine->impl_data != nullptr) routine->set_forward_declared(false);
    return;
  }
  if (!pgenbuild_is_structure(def)) return;
  TSymtable* members = static_cast<tabstractrecorddef*>(def)->member_table;
  if (members == nullptr) return;
  for (std::int32_t i = 0; i < members->definitions->item_count(); ++i)
    clear_forward_flags(static_cast<tdef*>(members->definitions->item_at(i)));
}

// ---------------------------------------------------------------------------
// Pending routine bodies.

tdef* current_specialization_for_nodes() { return current_specialization_def; }

void queue_call_specialization(tdef* def) {
  if (!parsing_generic) register_pending_specialization(def);
}

void register_pending_specialization(tdef* def) {
  if (def == nullptr || !def->is_a(tstoreddef::static_class())) return;
  auto* stored = static_cast<tstoreddef*>(def);
  if (!stored->is_nested_generic_specialization()) return;
  // The owning module is found through the tables; a routine's local table
  // belongs to the module of the routine.
  TSymtable* table = def->owner;
  while (table != nullptr && table->table_kind == localsymtable && table->owning_def != nullptr)
    table = table->owning_def->owner;
  if (table == nullptr || owning_module_of_symtable(table) != active_module) return;
  TKZHashList* pending = active_module->pending_specializations;
  if (pending->find_index_of_data(def) >= 0) return;
  pending->add_named(def->qualified_type_name(), def);
}

void specialize_routine_body(tprocdef* def) {
  const tspecializationnestingguard nesting;
  tdef* generic = static_cast<tstoreddef*>(def)->generic_def;
  if (generic != nullptr && generic->def_kind == procdef) {
    auto* generic_routine = static_cast<tprocdef*>(generic);
    // A generic routine that never got a body leaves its specialisations
    // without one.
    if (generic_routine->generic_token_buffer == nullptr) {
      emit_message1_at(def->declaration_pos, sym_e_forward_declaration_not_solved, def->describe_routine_short(false));
      def->set_forward_declared(false);
      return;
    }
    tmodule* generic_module = pgenbuild_module_of(generic);
    if (generic_module == nullptr) report_internal_error(2015061904);
    const tfileposinfo saved_position = current_file_position;
    const tfileposinfo saved_token_position = current_token_position;
    current_file_position = generic_routine->declaration_pos;
    current_file_position.module_index = static_cast<std::uint16_t>(generic_module->module_index);
    current_token_position = current_file_position;
    active_scanner->start_replay(generic_routine->generic_token_buffer, generic_module->byte_order_differs);
    parse_routine_body(nullptr, def);
    current_file_position = saved_position;
    current_token_position = saved_token_position;
    return;
  }
  if (def->is_forward_declared())
    emit_message1_at(def->declaration_pos, sym_e_forward_declaration_not_solved, def->describe_routine_short(false));
}

bool specialize_method_bodies(tdef* def, bool module_end) {
  tdef* generic = static_cast<tstoreddef*>(def)->generic_def;
  tmodule* generic_module = generic == nullptr ? nullptr : pgenbuild_module_of(generic);
  if (generic_module == nullptr) report_internal_error(201202041);
  TSymtable* members = static_cast<tabstractrecorddef*>(def)->member_table;
  if (members == nullptr) return true;
  bool done = true;
  for (std::int32_t i = 0; i < members->definitions->item_count(); ++i) {
    auto* member = static_cast<tdef*>(members->definitions->item_at(i));
    if (pgenbuild_is_structure(member)) {
      // An anonymous record of a field specialises nothing and has no methods.
      if (static_cast<tstoreddef*>(member)->generic_def != nullptr && !specialize_method_bodies(member, module_end))
        done = false;
      continue;
    }
    if (member->def_kind != procdef) continue;
    auto* routine = static_cast<tprocdef*>(member);
    if (routine->impl_data == nullptr || !routine->is_forward_declared()) continue;
    // Methods that never get a body of their own.
    if (pgenbuild_has_no_bodies(def) || routine->routine_options.contains(po_abstractmethod) ||
        routine->routine_options.contains(po_external))
      continue;
    auto* generic_routine = static_cast<tprocdef*>(static_cast<tstoreddef*>(routine)->generic_def);
    const bool generic_left_here = module_end && generic_module == active_module;
    if (!generic_left_here && pgenbuild_is_being_compiled(generic_module) && generic_routine != nullptr &&
        generic_routine->def_kind == procdef && generic_routine->impl_data != nullptr &&
        generic_routine->is_forward_declared()) {
      done = false;
      continue;
    }
    specialize_routine_body(routine);
  }
  return done;
}

void generate_pending_specializations(bool module_end) {
  tmodule* module = active_module;
  if (module == nullptr || module->pending_specializations->count() == 0) return;
  // Bodies made here may specialise further generics: they land in a fresh
  // list and are visited by the next call.
  TKZHashList* taken = module->pending_specializations;
  module->pending_specializations = create<TKZHashList>();
  std::vector<tdef*> kept;
  // The routine being compiled when a body asks gets its information back.
  tprocinfo* const saved_procinfo = current_procinfo;
  tprocinfo* const saved_module_procinfo = module->routine_info;
  struct trestore {
    tprocinfo* procinfo;
    tprocinfo* module_procinfo;
    tmodule* module;
    ~trestore() {
      current_procinfo = procinfo;
      module->routine_info = module_procinfo;
    }
  } restore{saved_procinfo, saved_module_procinfo, module};
  for (std::int32_t i = 0; i < taken->count(); ++i) {
    auto* def = static_cast<tdef*>(taken->item_at(i));
    if (def == nullptr || !static_cast<tstoreddef*>(def)->is_nested_generic_specialization()) continue;
    tdef* generic = static_cast<tstoreddef*>(def)->generic_def;
    tgenericcontextstate state;
    if (pgenbuild_is_structure(def)) {
      enter_generic_context(generic, state);
      if (!specialize_method_bodies(def, module_end)) kept.push_back(def);
      leave_generic_context(state);
      continue;
    }
    if (def->def_kind != procdef) continue;
    auto* routine = static_cast<tprocdef*>(def);
    if (routine->impl_data == nullptr || !routine->is_forward_declared()) continue;
    if (generic == nullptr) report_internal_error(2015061903);
    tmodule* generic_module = pgenbuild_module_of(generic);
    if (generic_module == nullptr) report_internal_error(2015061904);
    auto* generic_routine = static_cast<tprocdef*>(generic);
    const bool generic_still_forward = generic_routine->impl_data != nullptr && generic_routine->is_forward_declared();
    if (!(module_end && generic_module == module) && pgenbuild_is_being_compiled(generic_module) &&
        generic_still_forward) {
      kept.push_back(def);
      continue;
    }
    enter_generic_context(generic, state);
    specialize_routine_body(routine);
    leave_generic_context(state);
  }
  free_object(taken);
  for (tdef* def : kept) module->pending_specializations->add_named(def->qualified_type_name(), def);
}

}  // namespace qxc
