// Package support, symbols: the imports of a compilation from the libraries
// of the packages it uses, and the export table of the units a package holds.
#include <string>

#include "driver/classes/cclasses.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "link/export.h"
#include "modules/fmodule.h"
#include "modules/kzrp.h"
#include "modules/packagesupport.h"
#include "modules/qxu.h"
#include "codegen/aasmbase.h"
#include "parser/psub.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Joins the two directions of the import code: import_as_variable appends it, and
// import_asm_symbols_from_packages strips it to get back to the plain name.
constexpr std::string_view package_indirect_suffix = "$indirect";

// Needs a list that is not nil; create_package_imports tests that before any of the import helpers
// run.
tpackageentry* package_support_entry_at(std::int32_t i) {
  return static_cast<tpackageentry*>(package_list->item_at(i));
}

// The unit-level table that owns the symbol: nested tables are left through
// the tables of their owning definitions.
TSymtable* owning_unit_table(tsym* sym) {
  TSymtable* table = sym->owner;
  // For a class variable the walk goes from the class's member table through the class definition
  // to the table the class is declared in, and repeats for nested types. It ends with nil if a
  // table on the way has no owning definition.
  while (table != nullptr && table->table_kind != globalsymtable && table->table_kind != staticsymtable)
    table = table->owning_def != nullptr ? table->owning_def->owner : nullptr;
  return table;
}

// A unit is found by either of its two tables, since a foreign symbol may live in the interface or
// the implementation part. Nil means that no loaded module owns the table, which
// import_foreign_symbols_from_packages treats as an internal error.
tmodule* module_of_unit_table(TSymtable* table) {
  if (table == nullptr || loaded_modules == nullptr) return nullptr;
  for (auto* item = loaded_modules->first; item != nullptr; item = item->next) {
    auto* module = static_cast<tmodule*>(item);
    if (module->interface_symtable == table || module->implementation_symtable == table) return module;
  }
  return nullptr;
}

// The loaded package one of whose contained units is the module.
tpcppackage* package_containing(const tmodule* module) {
  // Units are matched by module pointer, not by name, and the first package in list order that
  // contains the module wins.
  for (std::int32_t i = 0; i < package_list->count(); ++i) {
    tpackage* package = package_support_entry_at(i)->package;
    if (package == nullptr) continue;
    for (std::int32_t u = 0; u < package->contained_unit_count(); ++u)
      if (package->contained_unit_at(u)->module == module) return static_cast<tpcppackage*>(package);
  }
  return nullptr;
}

// Used for both imports and exports, so that the name a package's library exports is the one its
// users ask for.
shortstring resource_string_name(tsym* sym) {
  return compose_assembler_name(shortstring("RESSTR"), sym->owner, sym->name_text());
}

// What create_package_imports keeps while it runs: the assembler names
// already decided (imported, or one of an imported symbol's own names) and
// the foreign symbols already imported.
struct tpackageimportstate {
  // One state serves all modules of a run: a symbol used by several modules is imported once, and
  // the assembler pass can tell which names the symbol pass has dealt with.
  TKZHashList* decided = create<TKZHashList>();
  TKZObjectList* imported = create<TKZObjectList>(false);
  ~tpackageimportstate() {
    free_object(decided);
    free_object(imported);
  }
  bool is_decided(const shortstring& name) const { return decided->find_by_name(name) != nullptr; }
  // The item only marks the name; any non-nil pointer serves.
  void decide(const shortstring& name) {
    if (!is_decided(name)) decided->add_named(name, decided);
  }
};

void import_as_variable(tmodule* current, const std::string& library, const shortstring& name) {
  // Data is reached through its indirect symbol, so a variable "X" is imported as "X$indirect" and
  // the plain name is not imported. The fifth argument below is true here and false in the routine
  // imports.
  const shortstring indirect(std::string(name.view()) + std::string(package_indirect_suffix));
  current->record_library_import(shortstring(library), indirect, indirect, 0, true, true);
}

void import_routine_symbol(tmodule* current, const std::string& library, tprocsym* symbol,
                           tpackageimportstate& state) {
  if (symbol->overloads == nullptr) return;
  for (std::int32_t i = 0; i < symbol->overloads->item_count(); ++i) {
    auto* routine = static_cast<tprocdef*>(symbol->overloads->item_at(i));
    // Such a routine already names the library it comes from, so its own declaration is recorded
    // and not the package's library. Both of its names are marked as decided, or the assembler
    // pass could look for them in a package.
    if (routine->routine_options.contains(po_external) && routine->routine_options.contains(po_has_importdll)) {
      record_external_routine_import(routine);
      if (!routine->import_name.is_nil()) state.decide(routine->import_name.value());
      state.decide(routine->assembler_name());
      continue;
    }
    // With no aliases, the assembler name is the one to import.
    if (routine->alias_names == nullptr || routine->alias_names->first_item() == nullptr) {
      const shortstring name = routine->assembler_name();
      current->record_library_import(shortstring(library), name, name, 0, false, true);
      state.decide(name);
      continue;
    }
    // When aliases exist, each of them is imported under its own name.
    for (auto* alias = routine->alias_names->first_item(); alias != nullptr;
         alias = static_cast<TCmdStrListItem*>(alias->next)) {
      const shortstring name(alias->str);
      current->record_library_import(shortstring(library), name, name, 0, false, true);
      state.decide(name);
    }
    // The assembler name is only marked here: unless it is among the aliases, no import is
    // recorded for it, and the assembler pass will skip it.
    state.decide(routine->assembler_name());
  }
}

void import_foreign_symbols_from_packages(tmodule* module, tpackageimportstate& state) {
  TKZObjectList* used = module->foreign_symbols_used;
  if (used == nullptr) return;
  tmodule* current = active_module;
  for (std::int32_t i = 0; i < used->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(used->item_at(i));
    // Only symbols with something to link against matter: static variables, routines and resource
    // strings. Types and other constants are passed over. A kind added here also needs a case in
    // the switch below, or it ends in internal error 2014101002.
    const bool wanted = sym->sym_kind == staticvarsym || sym->sym_kind == procsym ||
                        (sym->sym_kind == constsym &&
                         static_cast<tconstsym*>(sym)->const_kind == constresourcestring);
    if (!wanted || state.imported->find_index(sym) >= 0) continue;
    tmodule* owner = module_of_unit_table(owning_unit_table(sym));
    if (owner == nullptr) report_internal_error(2014101001);
    // A unit that does not live in a library needs no import, so its symbols are left alone.
    if ((owner->flags & mf_in_library) == 0) continue;
    tpcppackage* package = package_containing(owner);
    if (package == nullptr || current == nullptr) continue;
    const std::string& library = package->library_file_name;
    switch (sym->sym_kind) {
      case staticvarsym: {
        const shortstring name = static_cast<tstaticvarsym*>(sym)->assembler_name();
        import_as_variable(current, library, name);
        state.decide(name);
        break;
      }
      case constsym: {
        const shortstring name = resource_string_name(sym);
        import_as_variable(current, library, name);
        state.decide(name);
        break;
      }
      case procsym:
        import_routine_symbol(current, library, static_cast<tprocsym*>(sym), state);
        break;
      default:
        report_internal_error(2014101002);
    }
    // Only symbols that were imported are remembered; one skipped above is examined again if
    // another module uses it.
    state.imported->append(sym);
  }
}

// The package whose contained units define the name globally; nil when a
// unit defines it otherwise or none does.
tpcppackage* find_package_exporting(const shortstring& name) {
  for (std::int32_t i = 0; i < package_list->count(); ++i) {
    tpackage* package = package_support_entry_at(i)->package;
    if (package == nullptr) continue;
    for (std::int32_t u = 0; u < package->contained_unit_count(); ++u) {
      auto* module = static_cast<tmodule*>(package->contained_unit_at(u)->module);
      if (module == nullptr || module->defined_asm_symbols == nullptr) continue;
      auto* found = static_cast<tmoduleasmsymbol*>(module->defined_asm_symbols->find_by_name(name));
      // A unit that does not know the name, or merely refers to it as external, settles nothing,
      // and the search goes on to the next unit.
      if (found == nullptr) continue;
      if (found->binding == AB_GLOBAL) return static_cast<tpcppackage*>(package);
      // Any other binding is a definition that is not global, and it ends the whole search, even
      // if a later package has a global symbol of that name.
      if (found->binding != AB_EXTERNAL && found->binding != AB_WEAK_EXTERNAL) return nullptr;
    }
  }
  return nullptr;
}

void import_asm_symbols_from_packages(tmodule* module, tpackageimportstate& state) {
  TKZHashObjectList* referenced = module->referenced_asm_symbols;
  tmodule* current = active_module;
  if (referenced == nullptr || current == nullptr) return;
  for (std::int32_t i = 0; i < referenced->item_count(); ++i) {
    auto* symbol = static_cast<tmoduleasmsymbol*>(referenced->item_at(i));
    // Only names the module leaves undefined can come from a package; symbols with other bindings
    // are passed over.
    if (symbol->binding != AB_EXTERNAL && symbol->binding != AB_EXTERNAL_INDIRECT) continue;
    std::string name(symbol->name_text().view());
    if (symbol->binding == AB_EXTERNAL_INDIRECT) {
      // An indirect reference must carry the suffix. The length is tested first because the
      // subtraction in the comparison is unsigned.
      if (name.size() < package_indirect_suffix.size() ||
          name.compare(name.size() - package_indirect_suffix.size(), package_indirect_suffix.size(),
                       package_indirect_suffix) != 0)
        report_internal_error(2016062401);
      name.erase(name.size() - package_indirect_suffix.size());
    }
    // Packages are searched by plain name, so "X" and "X$indirect" are decided together and lead
    // to one import at most.
    const shortstring plain(name);
    if (state.is_decided(plain)) continue;
    // The name is marked before the search, so one that no package exports is not searched for
    // again when another module refers to it.
    state.decide(plain);
    tpcppackage* package = find_package_exporting(plain);
    if (package == nullptr) continue;
    // Data needs the indirect form again, while other symbols are imported under their plain name.
    if (symbol->symbol_type == AT_DATA)
      import_as_variable(current, package->library_file_name, plain);
    else
      current->record_library_import(shortstring(package->library_file_name), plain, plain, 0, false, true);
  }
}

// --- exports of a package's units

void export_table_symbols(TSymtable* table, bool is_interface, bool routines_of_members);

// A record or object type member by member: class-level variables, nested
// types and (except for interfaces) routines; the virtual-method table of an
// object type that has one; an interface's identifier data.
void export_structure_names(tabstractrecorddef* structure) {
  // A generic is skipped together with its members.
  if (structure->member_table == nullptr || structure->options.contains(df_generic)) return;
  // Members are exported by the interface rules even when the type stands in the implementation
  // part, so no public option is asked of them. For an interface type the last argument is false,
  // which leaves its routines out. The call recurses through export_type_names for nested types.
  export_table_symbols(structure->member_table, true, !is_interface_type(structure));
  auto* object = dynamic_cast<tobjectdef*>(structure);
  // A plain record is finished here; what follows concerns object types only.
  if (object == nullptr) return;
  if (object->object_options.contains(oo_has_vmt))
    export_symbol_name(std::string(object->vmt_assembler_name().view()));
  if (!is_interface_type(object) || object->type_sym == nullptr) return;
  const shortstring name = object->type_sym->name_text();
  // The IID name depends on a valid GUID, while IIDSTR is exported for every interface that gets
  // this far.
  if (object->object_options.contains(oo_has_valid_guid))
    export_symbol_name(std::string(compose_assembler_name(shortstring("IID"), object->owner, name).view()));
  export_symbol_name(std::string(compose_assembler_name(shortstring("IIDSTR"), object->owner, name).view()));
}

// A type's tables where they were written, then a record's or object's
// members; in the implementation part only class types count.
void export_type_names(ttypesym* symbol, TSymtable* table, bool is_interface) {
  auto* def = dynamic_cast<tstoreddef*>(symbol->type_def);
  // A type symbol may name a definition owned by another table. Comparing the owner exports each
  // type from the table it belongs to and not once more for every alias.
  if (def == nullptr || def->options.contains(df_internal) || def->owner != table) return;
  if (!is_interface) {
    auto* object = dynamic_cast<tobjectdef*>(def);
    if (object == nullptr || object->object_kind != odt_class) return;
  }
  // The names are exported only if the tables were written; otherwise the export would refer to a
  // symbol that this unit does not define.
  if (def->states.contains(ds_rtti_table_written))
    export_symbol_name(std::string(def->type_info_symbol_name(fullrtti).view()));
  // A type without a distinct initialisation table has no second name to export.
  if (def->states.contains(ds_init_table_written) && def->has_distinct_init_table())
    export_symbol_name(std::string(def->type_info_symbol_name(initrtti).view()));
  if (auto* structure = dynamic_cast<tabstractrecorddef*>(def)) export_structure_names(structure);
}

void export_table_symbols(TSymtable* table, bool is_interface, bool routines_of_members) {
  if (table == nullptr || table->symbols == nullptr) return;
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(table->symbols->item_at(i));
    switch (sym->sym_kind) {
      case staticvarsym: {
        auto* variable = static_cast<tstaticvarsym*>(sym);
        // Interface variables are exported without condition; in the implementation part the
        // variable must be marked public.
        if (!is_interface && !variable->var_options.contains(vo_is_public)) break;
        export_symbol_name(std::string(variable->assembler_name().view()));
        break;
      }
      case procsym: {
        auto* symbol = static_cast<tprocsym*>(sym);
        if (symbol->overloads == nullptr || !routines_of_members) break;
        for (std::int32_t r = 0; r < symbol->overloads->item_count(); ++r) {
          auto* routine = static_cast<tprocdef*>(symbol->overloads->item_at(r));
          // The overload list may hold routines from other tables, and those are left to the table
          // that owns them.
          if (routine->owner != table) continue;
          // Neither kind has a body in this unit that the library could export.
          if (routine->calling_convention == pocall_internproc || routine->routine_options.contains(po_external))
            continue;
          if (is_interface || routine->routine_options.contains(po_public) ||
              routine->routine_options.contains(po_has_public_name))
            export_routine_names(symbol, routine, {});
        }
        break;
      }
      case typesym:
        export_type_names(static_cast<ttypesym*>(sym), table, is_interface);
        break;
      case constsym:
        // Resource strings are exported from both parts, with no test for a public option.
        if (static_cast<tconstsym*>(sym)->const_kind == constresourcestring)
          export_symbol_name(std::string(resource_string_name(sym).view()));
        break;
      default:
        break;
    }
  }
}

}  // namespace

void create_package_imports() {
  if (package_list == nullptr || package_list->count() == 0 || loaded_modules == nullptr) return;
  tpackageimportstate state;
  for (auto* item = loaded_modules->first; item != nullptr; item = item->next) {
    auto* module = static_cast<tmodule*>(item);
    // Modules that belong to a package are passed over; imports are made only for what the
    // compilation itself links.
    if (module->package != nullptr) continue;
    // The symbol pass must come first: it marks the names it has handled, and the assembler pass
    // skips those. In the other order, a routine declared with its own import library could be
    // looked up in the packages first.
    import_foreign_symbols_from_packages(module, state);
    import_asm_symbols_from_packages(module, state);
  }
}

void export_unit_for_package(tmodule* module) {
  if (module == nullptr || active_export_library == nullptr) return;
  export_table_symbols(module->interface_symtable, true, true);
  export_table_symbols(module->implementation_symtable, false, true);
  // A module without an interface table has its INIT$, FINALIZE$ and THREADVARLIST names composed
  // from the implementation table.
  TSymtable* table = module->interface_symtable != nullptr ? module->interface_symtable : module->implementation_symtable;
  // Each of these names is exported only when the matching module flag is set, so a unit without
  // initialisation code gets no INIT$ export.
  if ((module->flags & mf_init) != 0)
    export_routine_by_name(nullptr, compose_assembler_name(shortstring("INIT$"), table, shortstring()), 0, {});
  if ((module->flags & mf_finalize) != 0)
    export_routine_by_name(nullptr, compose_assembler_name(shortstring("FINALIZE$"), table, shortstring()), 0, {});
  if ((module->flags & mf_threadvars) != 0)
    export_symbol_name(std::string(compose_assembler_name(shortstring("THREADVARLIST"), table, shortstring()).view()));
  // The bounds of the unit's resource-string table, named as its writer
  // names them.
  if ((module->flags & mf_has_resourcestrings) != 0) {
    // These two names are always composed from the implementation table, unlike the names above,
    // which prefer the interface table.
    export_symbol_name(std::string(compose_assembler_name(shortstring("RESSTR"), module->implementation_symtable, shortstring("START")).view()));
    export_symbol_name(std::string(compose_assembler_name(shortstring("RESSTR"), module->implementation_symtable, shortstring("END")).view()));
  }
  // This return has to stay behind the exports above, which Windows-like targets need as well;
  // only the indirect symbols are left out for them.
  if (is_windows_like_package_target() || module->defined_asm_symbols == nullptr) return;
  for (std::int32_t i = 0; i < module->defined_asm_symbols->item_count(); ++i) {
    auto* symbol = static_cast<tmoduleasmsymbol*>(module->defined_asm_symbols->item_at(i));
    if (symbol->binding == AB_INDIRECT) export_symbol_name(std::string(symbol->name_text().view()));
  }
}

}  // namespace qxc
