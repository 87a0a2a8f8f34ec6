// Tests of what a module keeps for its compiled-unit file and its loading:
// the unit map and the reference map, the import libraries, the flags for
// reloading dependents and the reset before a module is compiled again.
#include <gtest/gtest.h>

#include <string>

#include "modulecompile_fixture.h"
#include "driver/comphook.h"
#include "driver/msgidx.h"
#include "symbols/symtable.h"

using namespace qxc;

namespace {

class ModuleMaps : public testing_modules::ModuleFixture {
 protected:
  static std::string numbers() {
    std::string out;
    for (const auto& m : testing_scanner::shown_messages) {
      if (!out.empty()) out += ' ';
      out += std::to_string(m.number) + ":" + m.text;
    }
    return out;
  }
};

// Every loaded module gets its unit-map slot at its number; reference
// numbers are taken in the order they are first asked for, and a second
// ask gives the same one.
TEST_F(ModuleMaps, ReferenceNumbersInOrderOfFirstUse) {
  tmodule* main = new_module("main", false);
  tmodule* a = new_module("unita", true);
  tmodule* b = new_module("unitb", true);
  main->update_unit_map();
  ASSERT_EQ(main->unit_map.size(), 3u);
  EXPECT_EQ(main->unit_map[1].module, a);
  EXPECT_EQ(main->unit_map[2].deref_index, -1);
  ASSERT_EQ(main->deref_map.size(), 3u);

  // Through the interface the reference records use.
  tsymbolmodule* as_symbols = main;
  EXPECT_EQ(as_symbols->unit_number_for_module(b->module_number), 0);
  EXPECT_EQ(as_symbols->unit_number_for_module(a->module_number), 1);
  EXPECT_EQ(as_symbols->unit_number_for_module(b->module_number), 0);
  EXPECT_EQ(main->deref_map_count, 2);
  EXPECT_EQ(as_symbols->module_for_unit_number(0), b);
  EXPECT_EQ(main->module_of_deref_index(1), a);

  // A module loaded later is entered when the map grows again; the slots
  // already there keep their modules.
  tmodule* c = new_module("unitc", true);
  main->update_unit_map();
  EXPECT_EQ(main->unit_map[3].module, c);
  EXPECT_EQ(main->unit_map[1].deref_index, 1);
}

// A unit that leaves the loaded modules (the resource unit of a program
// without resources) keeps its number to itself: the next module loaded
// gets a new one, and the maps made before stay valid.
TEST_F(ModuleMaps, AnUnloadedModuleLeavesItsNumberBehind) {
  tmodule* main = new_module("main", false);
  tmodule* resources = new_module("kzintres", true);
  tmodule* a = new_module("unita", true);
  main->update_unit_map();
  loaded_modules->unlink_item(resources);
  tmodule* b = new_module("unitb", true);
  EXPECT_EQ(b->module_number, a->module_number + 1);
  main->update_unit_map();
  ASSERT_EQ(main->unit_map.size(), 4u);
  EXPECT_EQ(main->unit_map[a->module_number].module, a);
  EXPECT_EQ(main->unit_map[b->module_number].module, b);
  b->update_unit_map();
  EXPECT_EQ(b->unit_map[resources->module_number].module, nullptr);
  EXPECT_EQ(b->unit_map[b->module_number].module, b);
  loaded_modules->append_item(resources);
}

// A map read from a file names its modules: the loaded unit of that name is
// found the first time and kept.
TEST_F(ModuleMaps, StoredNamesResolveToLoadedUnits) {
  tmodule* main = new_module("main", false);
  tmodule* a = new_module("unita", true);
  main->update_unit_map();
  main->deref_map[0].name = pshortstring("UNITA");
  main->deref_map[1].name = pshortstring("MAIN");  // a program is no unit
  EXPECT_EQ(main->module_of_deref_index(0), a);
  EXPECT_EQ(main->deref_map[0].module, a);
  EXPECT_THROW(main->module_of_deref_index(1), ECompilerAbort);
  EXPECT_THROW(main->module_of_deref_index(2), ECompilerAbort);  // no name
  EXPECT_THROW(main->module_of_deref_index(5), ECompilerAbort);  // beyond the map
  EXPECT_THROW(main->deref_index_of_unit(7), ECompilerAbort);
}

TEST_F(ModuleMaps, TablesFindTheirLoadedModule) {
  tmodule* main = new_module("main", false);
  tmodule* a = new_module("unita", true);
  fmodule_initialisation();
  make_module_current(main);
  auto* table = create<tglobalsymtable>("UNITA", a->module_number);
  EXPECT_EQ(owning_module_of_symtable(table), a);
  auto* stray = create<tglobalsymtable>("STRAY", 9);
  EXPECT_EQ(owning_module_of_symtable(stray), nullptr);
  free_object(stray);
  free_object(table);
}

// One import per symbol name and library; the same symbol and mangled name
// in a second library is a possible conflict, reported once.
TEST_F(ModuleMaps, LibraryImports) {
  tmodule* main = new_module("main", false);
  main->record_library_import("liba", "Open", "open", 3, false, true);
  main->record_library_import("liba", "Open", "other", 9, false, true);  // already listed
  main->record_library_import("libb", "Open", "open", 4, false, false);
  main->record_library_import("libb", "Close", "close", 5, true, true);
  main->record_library_import("libc", "Open", "open_c", 6, false, true);  // another mangled name
  ASSERT_EQ(main->import_libraries->item_count(), 3);
  auto* liba = static_cast<TImportLibrary*>(main->import_libraries->find_by_name("liba"));
  auto* libb = static_cast<TImportLibrary*>(main->import_libraries->find_by_name("libb"));
  ASSERT_NE(liba, nullptr);
  ASSERT_NE(libb, nullptr);
  auto* first = static_cast<TImportSymbol*>(liba->import_symbols->find_by_name("Open"));
  EXPECT_EQ(first->mangled_name.view(), "open");
  EXPECT_EQ(first->ordinal, 3);
  auto* negated = static_cast<TImportSymbol*>(libb->import_symbols->find_by_name("Open"));
  EXPECT_EQ(negated->ordinal, -4);
  EXPECT_TRUE(static_cast<TImportSymbol*>(libb->import_symbols->find_by_name("Close"))->is_variable);
  EXPECT_EQ(numbers(),
            "5084:Possible library conflict: symbol \"Open\" from library \"libb\" also found in library "
            "\"liba\"");
}

// The dependents of the current module are flagged, except the caller while
// it is not compiled and one already in its second compile.
TEST_F(ModuleMaps, FlaggingDependentsForReload) {
  tmodule* used = new_module("used", true);
  tmodule* caller = new_module("caller", true);
  tmodule* second = new_module("second", true);
  tmodule* plain = new_module("plain", true);
  tmodule* compiled_caller = new_module("done", true);
  caller->state = ms_compile;
  second->state = ms_second_compile;
  compiled_caller->state = ms_compiled;
  for (tmodule* m : {caller, second, plain, compiled_caller}) used->add_dependent_unit(m);
  make_module_current(used);
  testing_scanner::shown_messages.clear();
  flag_dependents_for_reload(caller);
  EXPECT_FALSE(caller->reload_requested);
  EXPECT_FALSE(second->reload_requested);
  EXPECT_TRUE(plain->reload_requested);
  EXPECT_EQ(numbers(),
            "10049:No reload, is caller: CALLER 10050:No reload, already in second compile: SECOND "
            "10051:Flag for reload: PLAIN 10051:Flag for reload: DONE");
  // A caller that is compiled already is flagged like any other.
  EXPECT_TRUE(compiled_caller->reload_requested);
}

// Before a unit is compiled again everything its last compilation or load
// put into it goes; its kind, number and loader stay.
TEST_F(ModuleMaps, ReinitialiseKeepsOnlyTheModulesIdentity) {
  tmodule* loader = new_module("loader", false);
  tmodule* unit = new_module("unit1", true);
  unit->loaded_by = loader;
  unit->update_unit_map();
  unit->deref_index_of_unit(0);
  unit->interface_symtable = create<tglobalsymtable>("UNIT1", unit->module_number);
  unit->add_used_unit(loader, true, nullptr);
  unit->add_dependent_unit(unit);
  unit->record_library_import("liba", "x", "x", 1, false, true);
  unit->unit_object_files->add_name("unit1.o", 2);
  unit->entry_name = pshortstring("start");
  unit->flags = mf_init;
  unit->checksum = 7;
  unit->compile_needed = true;
  unit->reload_requested = true;
  unit->recompile_reason = rr_crcchanged;
  unit->interface_done = true;
  unit->parsing_interface = false;
  unit->module_options = mo_hint_platform;
  unit->export_list->append_item(create<TLinkedListItem>());
  unit->pending_specializations->add_named("TBOX$1$CRC00000000", unit);
  // The lookups by name of generic dummies and helpers hold owned lists.
  unit->generic_dummy_symbols->add_named("TBOX", create<TKZObjectList>(true));
  unit->extended_type_helpers->add_named("LONGINT", create<TKZObjectList>(false));
  const std::int32_t number = unit->module_number;

  unit->reinitialise();
  EXPECT_EQ(unit->interface_symtable, nullptr);
  EXPECT_TRUE(unit->unit_map.empty());
  EXPECT_TRUE(unit->deref_map.empty());
  EXPECT_EQ(unit->deref_map_count, 0);
  EXPECT_TRUE(unit->used_units->is_empty());
  EXPECT_TRUE(unit->dependent_units->is_empty());
  EXPECT_EQ(unit->import_libraries->item_count(), 0);
  EXPECT_TRUE(unit->unit_object_files->is_empty());
  EXPECT_TRUE(unit->entry_name.is_nil());
  EXPECT_EQ(unit->flags, 0u);
  EXPECT_EQ(unit->checksum, 0u);
  EXPECT_FALSE(unit->compile_needed);
  EXPECT_FALSE(unit->reload_requested);
  EXPECT_EQ(unit->recompile_reason, rr_unknown);
  EXPECT_FALSE(unit->interface_done);
  EXPECT_TRUE(unit->parsing_interface);
  EXPECT_EQ(unit->module_options, 0);
  EXPECT_TRUE(unit->export_list->is_empty());
  EXPECT_EQ(unit->pending_specializations->count(), 0);
  EXPECT_EQ(unit->generic_dummy_symbols->count(), 0);
  EXPECT_EQ(unit->extended_type_helpers->count(), 0);
  EXPECT_TRUE(unit->is_unit);
  EXPECT_EQ(unit->module_number, number);
  EXPECT_EQ(unit->loaded_by, loader);

  // A unit that still waits for another cannot be reset.
  unit->waits_for->append(loader);
  EXPECT_THROW(unit->reinitialise(), ECompilerAbort);
  unit->waits_for->clear_all();
}

}  // namespace
