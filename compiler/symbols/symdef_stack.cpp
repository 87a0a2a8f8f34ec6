// The symbol lookup stack of a compiled source file, which registers the
// generic dummies (and helpers) of the tables pushed on it in the current
// module and takes them out again when the tables are popped.
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

tgenericdummyregistration register_generic_dummy_hook = nullptr;

namespace {

bool is_unit_level_table(const TSymtable* table) {
  return table->table_kind == globalsymtable || table->table_kind == staticsymtable;
}

bool has_helpers(const TSymtable* table) {
  return is_unit_level_table(table) && table->table_options.contains(sto_has_helper);
}

bool takes_part(const TSymtable* table) {
  return table->table_options.contains(sto_has_generic) || has_helpers(table);
}

// The helpers named in the table go to the module's lists of helpers per
// extended type; the other types and routines (top level only) to the
// parser's registration of generic dummies, and the member tables of its
// records and objects that declare helpers are visited the same way.  Only
// the types declared in the table lead further: a name for another type
// (an alias, a generic's own name among its members) may lead back to a
// table being visited.
void register_symbols(TSymtable* table, bool top_level) {
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(table->symbols->item_at(i));
    if (sym->sym_kind != typesym && sym->sym_kind != procsym) continue;
    tdef* def = sym->sym_kind == typesym && sym->is_a(ttypesym::static_class())
                    ? static_cast<ttypesym*>(sym)->type_def
                    : nullptr;
    if (is_helper_type(def)) {
      register_extended_type_helper(static_cast<tobjectdef*>(def));
      continue;
    }
    if (top_level && register_generic_dummy_hook != nullptr) register_generic_dummy_hook(sym);
    if (def == nullptr || (def->def_kind != recorddef && def->def_kind != objectdef) || def->owner != table) continue;
    TSymtable* members = def->symtable_of_kind(gs_record);
    if (members != nullptr && members->table_options.contains(sto_has_helper)) register_symbols(members, false);
  }
}

// Whether the table lies on the way from the helper's owner table outward
// through the owning definitions up to the first unit-level table.
bool declared_under(const tdef* helper, const TSymtable* table) {
  for (TSymtable* t = helper->owner; t != nullptr; t = t->owning_def == nullptr ? nullptr : t->owning_def->owner) {
    if (t == table) return true;
    if (is_unit_level_table(t)) return false;
  }
  return false;
}

// Walks every list of the table from its last entry down, deleting the
// entries the test picks (freeing them when the list owns them), and drops
// the lists that end up empty.
template <class Picks>
void delete_entries(TKZHashList* lists, Picks picks) {
  for (std::int32_t i = lists->count() - 1; i >= 0; --i) {
    auto* list = static_cast<TKZObjectList*>(lists->item_at(i));
    for (std::int32_t j = list->item_count() - 1; j >= 0; --j)
      if (picks(list->item_at(j))) list->delete_at(j);
    if (list->item_count() != 0) continue;
    free_object(list);
    lists->delete_at(i);
  }
}

void unregister_table(TSymtable* table) {
  tsymbolmodule* module = symbol_module();
  if (module == nullptr) return;
  if (table->table_options.contains(sto_has_helper)) {
    delete_entries(module->extended_type_helpers, [table](TObject* entry) {
      if (entry == nullptr || !entry->is_a(tdef::static_class()) ||
          static_cast<tdef*>(entry)->def_kind != objectdef)
        report_internal_error(2011031501);
      return declared_under(static_cast<tdef*>(entry), table);
    });
  }
  if (table->table_options.contains(sto_has_generic)) {
    delete_entries(module->generic_dummy_symbols, [table](TObject* entry) {
      return static_cast<tgenericdummyentry*>(entry)->dummy_sym->owner == table;
    });
  }
}

}  // namespace

void tdefawaresymtablestack::push_table(TSymtable* table) {
  if (takes_part(table)) register_symbols(table, true);
  TSymtablestack::push_table(table);
}

void tdefawaresymtablestack::insert_after(TSymtable* table, TSymtable* reference) {
  if (takes_part(table)) register_symbols(table, true);
  TSymtablestack::insert_after(table, reference);
}

void tdefawaresymtablestack::pop_table(TSymtable* table) {
  TSymtablestack::pop_table(table);
  if (takes_part(table)) unregister_table(table);
}

}  // namespace qxc
