// The module part that the symbol tables use, and the hook that finds the
// current module.
#include "symbols/symmodule.h"

#include "driver/messageout.h"
#include "optimise/wpobase.h"
#include "symbols/symbase.h"

namespace qxc {

tsymbolcurrentmodulefunction symbol_current_module = nullptr;

// Gives null both when no hook is installed and when the hook knows no current module, so callers
// test the one result for both cases.
tsymbolmodule* symbol_module() { return symbol_current_module != nullptr ? symbol_current_module() : nullptr; }

tmodulebyidfunction module_by_table_id = nullptr;

// The current module is recognised by the addresses of its own two tables, which works without the
// lookup hook. Any other table is found by its module_id through the hook, and without a hook the
// answer is null.
tsymbolmodule* owning_module_of_symtable(const TSymtable* table) {
  if (table == nullptr) return nullptr;
  tsymbolmodule* module = symbol_module();
  if (module != nullptr && (module->interface_symtable == table || module->implementation_symtable == table)) return module;
  return module_by_table_id == nullptr ? nullptr : module_by_table_id(table->module_id);
}

// It is not enough that the table is of the static kind: the module found for it must hold this
// very table as its implementation table and must also have an interface table. A null table gives
// false.
bool is_implementation_table_of_generics_unit(const TSymtable* table) {
  if (table == nullptr || table->table_kind != staticsymtable) return false;
  tsymbolmodule* module = owning_module_of_symtable(table);
  return module != nullptr && module->implementation_symtable == table && module->interface_symtable != nullptr &&
         module->interface_symtable->table_options.contains(sto_has_generic);
}

namespace {

// Reference records are a few bytes each; blocks of 1 KB keep small units
// small.
constexpr std::uint32_t reference_data_block_size = 1024;

}  // namespace

// The object lists are created with false, as they do not own their items. The unit information is
// made through unitwpoinfo_class, so the class installed at the time a module is constructed
// decides what it gets.
tsymbolmodule::tsymbolmodule(std::string_view name)
    : tmodulebase(name),
      symbols(create<TKZObjectList>(false)),
      definitions(create<TKZObjectList>(false)),
      deref_data(create<tdynamicarray>(reference_data_block_size)),
      pointer_cache(create<THashSet>(64, true, false)),
      array_cache(create<THashSet>(64, true, false)),
      procvar_cache(create<THashSet>(64, true, false)),
      ownerless_shared_definitions(create<TKZObjectList>(false)),
      foreign_symbols_used(create<TKZObjectList>(false)),
      extended_type_helpers(create<TKZHashList>()),
      generic_dummy_symbols(create<TKZHashList>()),
      wpo_info(unitwpoinfo_class->create()) {}

tsymbolmodule::~tsymbolmodule() {
  // This must come before the unit tables are released: it reads the owner of each listed
  // definition, and one that belongs to a table could be gone after the release. It also refills
  // the caches, which are freed further down.
  free_ownerless_shared_definitions();
  free_and_nil(ownerless_shared_definitions);
  TSymtable::release(interface_symtable);
  TSymtable::release(implementation_symtable);
  free_and_nil(symbols);
  free_and_nil(definitions);
  free_and_nil(deref_data);
  free_and_nil(pointer_cache);
  free_and_nil(array_cache);
  free_and_nil(procvar_cache);
  free_and_nil(wpo_info);
  free_and_nil(foreign_symbols_used);
  // The per-key lists inside these two tables are freed by hand before the tables. A list of
  // generic dummies takes its entries along, while a list of helpers leaves the definitions to
  // their owners.
  for (TKZHashList* table : {extended_type_helpers, generic_dummy_symbols})
    for (std::int32_t i = 0; i < table->count(); ++i) free_object(static_cast<TObject*>(table->item_at(i)));
  free_and_nil(extended_type_helpers);
  free_and_nil(generic_dummy_symbols);
  free_and_nil(library_scan_names);
}

// Searches the list before appending, so a symbol keeps the position of its first use. Noting A, B
// and A again in an empty list gives 0, 1 and 0.
std::int32_t tsymbolmodule::note_external_symbol_use(TObject* sym) {
  std::int32_t i = foreign_symbols_used->find_index(sym);
  return i >= 0 ? i : foreign_symbols_used->append(sym);
}

std::uint16_t tsymbolmodule::unit_number_for_module(std::int32_t /*module_id*/) { report_internal_error(2005011511); }

tsymbolmodule* tsymbolmodule::module_for_unit_number(std::uint16_t /*number*/) { report_internal_error(200306231); }

void tsymbolmodule::record_library_import(const shortstring& /*library_name*/, const shortstring& /*name*/,
                                          const shortstring& /*symbol_name*/, std::int32_t /*index*/,
                                          bool /*is_variable*/, bool /*keep_index*/) {}

void tsymbolmodule::free_ownerless_shared_definitions() {
  // The caches may still name them: they go too.
  bool freed = false;
  for (std::int32_t i = 0; i < ownerless_shared_definitions->item_count(); ++i) {
    auto* def = static_cast<TDefEntry*>(ownerless_shared_definitions->item_at(i));
    // A definition that has been given an owner since it was listed is freed by that table, and
    // freeing it here as well would free it twice.
    if (def->owner != nullptr) continue;
    free_object(def);
    freed = true;
  }
  ownerless_shared_definitions->clear_all();
  if (!freed) return;
  // The caches are replaced as a whole instead of being searched for the freed definitions. They
  // are keyed by address, so a leftover key could later match a new definition placed at the same
  // address. The loop goes over the addresses of the members so that the new caches end up in the
  // module.
  for (THashSet** cache : {&pointer_cache, &array_cache, &procvar_cache}) {
    free_object(*cache);
    *cache = create<THashSet>(64, true, false);
  }
}

}  // namespace qxc
