// Tests of the assembler data: symbol definitions and references,
// alternative symbols, label numbering, constant pools, source positions of
// lists, and the indirection symbols of global data.
#include "codegen/aasmdata.h"

#include <gtest/gtest.h>

#include "codegen/aasmdef.h"
#include "codegen_fixture.h"
#include "driver/globals.h"
#include "modules/fmodule.h"

namespace qxc {
namespace {

using qxc_test::AsmDataFixture;
using qxc_test::internal_error_of;

using AsmData = AsmDataFixture;

// A name has one symbol object: entering it again returns the same pointer and updates binding and
// type in place. Here foo goes from external with no type to global function, then to local
// function.
TEST_F(AsmData, DefinitionRules) {
  TAsmSymbol* foo = data->enter_plain_symbol_definition("foo", AB_EXTERNAL, AT_NONE, nullptr);
  EXPECT_EQ(data->enter_plain_symbol_definition("foo", AB_GLOBAL, AT_FUNCTION, nullptr), foo);
  EXPECT_EQ(foo->binding, AB_GLOBAL);
  EXPECT_EQ(foo->symbol_type, AT_FUNCTION);
  // Once foo is defined as a function, its binding may still change but its type may not. This
  // call and the next differ only in the type, AT_DATA against AT_FUNCTION, so the internal error
  // comes from the type mismatch and not from the move to local.
  EXPECT_EQ(internal_error_of([&] { data->enter_plain_symbol_definition("foo", AB_LOCAL, AT_DATA, nullptr); }),
            200603261);
  EXPECT_EQ(data->enter_plain_symbol_definition("foo", AB_LOCAL, AT_FUNCTION, nullptr), foo);
  EXPECT_EQ(foo->binding, AB_LOCAL);
  EXPECT_EQ(foo->symbol_type, AT_FUNCTION);

  // Starts as true so that the first EXPECT_FALSE proves the call wrote the flag. A weak reference
  // does not count as a definition, which is also why AT_DATA may replace its AT_FUNCTION without
  // an error. The second, identical call then finds a real definition and reports true.
  bool was_defined = true;
  TAsmSymbol* weak = data->reference_weak_external_symbol("weak", AT_FUNCTION);
  data->apply_symbol_definition(&TAsmSymbol_record, "weak", AB_GLOBAL, AT_DATA, nullptr, was_defined);
  EXPECT_FALSE(was_defined);
  EXPECT_EQ(weak->binding, AB_GLOBAL);
  data->apply_symbol_definition(&TAsmSymbol_record, "weak", AB_GLOBAL, AT_DATA, nullptr, was_defined);
  EXPECT_TRUE(was_defined);
}

TEST_F(AsmData, IndirectBindingsAndTypesAreNormalised) {
  // The force and no-indirect types are only requests made at definition time; the stored symbol
  // has plain AT_DATA in both cases.
  TAsmSymbol* forced = data->enter_plain_symbol_definition("f", AB_LOCAL, AT_DATA_FORCEINDIRECT, nullptr);
  EXPECT_EQ(forced->symbol_type, AT_DATA);
  // AB_INDIRECT appends "$indirect" to the name, so entering "f" twice gives two separate symbols,
  // "f" and "f$indirect", instead of redefining the first.
  TAsmSymbol* indirect = data->enter_plain_symbol_definition("f", AB_INDIRECT, AT_DATA_NOINDIRECT, nullptr);
  EXPECT_EQ(indirect->TKZHashObject::name_text().str(), "f$indirect");
  EXPECT_EQ(indirect->symbol_type, AT_DATA);
  EXPECT_NE(indirect, forced);
}

TEST_F(AsmData, ExternalReferences) {
  // With the last argument true, only the suffixed name is registered. A lookup of plain "bar"
  // must therefore still find nothing.
  TAsmSymbol* bar = data->reference_external_symbol("bar", AT_DATA, true);
  EXPECT_EQ(bar->TKZHashObject::name_text().str(), "bar$indirect");
  EXPECT_EQ(bar->binding, AB_EXTERNAL_INDIRECT);
  EXPECT_EQ(data->find_symbol("bar"), nullptr);

  TAsmSymbol* weak = data->reference_weak_external_symbol("w", AT_FUNCTION);
  EXPECT_EQ(weak->binding, AB_WEAK_EXTERNAL);
  EXPECT_EQ(data->reference_weak_external_symbol("w", AT_DATA), weak);
  // An ordinary reference strengthens a weak one on the same object, from AB_WEAK_EXTERNAL to
  // AB_EXTERNAL.
  EXPECT_EQ(data->reference_external_symbol("w", AT_FUNCTION), weak);
  EXPECT_EQ(weak->binding, AB_EXTERNAL);

  // A reference to a symbol that is already defined leaves it untouched, even when the type asked
  // for differs from the defined one.
  TAsmSymbol* local = data->enter_plain_symbol_definition("l", AB_LOCAL, AT_FUNCTION, nullptr);
  EXPECT_EQ(data->reference_external_symbol("l", AT_DATA), local);
  EXPECT_EQ(local->binding, AB_LOCAL);
  EXPECT_EQ(local->symbol_type, AT_FUNCTION);
}

// Labels of one kind share a counter whatever their name prefix. The three jump labels get 1, 2
// and 3, the address label starts again at 1, and the three data labels get 1, 2 and 3 under three
// different prefixes.
TEST_F(AsmData, LabelsAreNumberedPerKind) {
  TAsmLabel* label;
  data->create_jump_label(label);
  EXPECT_EQ(label->TKZHashObject::name_text().str(), ".Lj1");
  data->create_prefixed_jump_label(label);
  EXPECT_EQ(label->TKZHashObject::name_text().str(), "_$MYUNIT$_Lj2");
  data->create_jump_label(label);
  EXPECT_EQ(label->label_number, 3);
  data->create_address_label(label);
  EXPECT_EQ(label->TKZHashObject::name_text().str(), ".La1");
  data->create_data_label(label);
  EXPECT_EQ(label->TKZHashObject::name_text().str(), "_$MYUNIT$_Ld1");
  data->create_module_local_data_label(label);
  EXPECT_EQ(label->TKZHashObject::name_text().str(), "_$$kzrlocal$_ld2");
  data->create_local_data_label(label);
  EXPECT_EQ(label->TKZHashObject::name_text().str(), ".Ld3");
  EXPECT_EQ(data->find_symbol(".Ld3"), label);
}

TEST_F(AsmData, DebugLineLabelsAreGlobalOnlyWhenSmartlinkingByLibraryOnTheListedTargets) {
  tmoduleswitches saved = current_settings.module_switches;
  current_settings.module_switches.include(cs_create_smart);
  target_assembler.flags = tasmflagset{};
  target_system.flags = tsystemflagset{tf_smartlink_library};
  // The order of the rows matters: all four labels draw on one counter, so the expected numbers
  // run from 1 to 4 while the prefix switches between the module-wide and the local form.
  struct Case {
    tsystem system;
    const char* name;
  } cases[] = {
      {system_aarch64_linux, "_$MYUNIT$_Ll1"},
      {system_powerpc_openbsd, ".Ll2"},
      {system_riscv64_linux, ".Ll3"},
      {system_i386_linux, "_$MYUNIT$_Ll4"},
  };
  for (const Case& c : cases) {
    target_system.system = c.system;
    TAsmLabel* label;
    data->create_label_of_type(label, alt_dbgline);
    EXPECT_EQ(label->TKZHashObject::name_text().str(), c.name);
  }
  // The system is still system_i386_linux from the last row, which gave a global line label. A
  // type label stays local there and counts from 1 on its own.
  TAsmLabel* type_label;
  data->create_label_of_type(type_label, alt_dbgtype);
  EXPECT_EQ(type_label->TKZHashObject::name_text().str(), ".Lt1");
  current_settings.module_switches = saved;
}

TEST_F(AsmData, CopiesOfOneBlockShareANumberAndTheNextCopyGetsFreshNames) {
  TAsmLabel* local;
  data->create_jump_label(local);
  TAsmSymbol* other = data->enter_plain_symbol_definition("sym", AB_LOCAL, AT_LABEL, nullptr);

  // The first request makes the copy and links it to the original, so asking again returns the
  // same symbol. Copies made before a reset share a suffix, giving ".Lj1_1" and "sym_1" alike.
  TAsmSymbol* first = data->get_alternative_symbol(local);
  EXPECT_EQ(data->get_alternative_symbol(local), first);
  EXPECT_EQ(data->get_alternative_symbol(other)->TKZHashObject::name_text().str(), "sym_1");
  EXPECT_EQ(first->TKZHashObject::name_text().str(), ".Lj1_1");
  // Drops the links and moves on to the next copy number. Without it, the next request for local
  // would return first again instead of a new ".Lj1_2".
  data->reset_alternative_symbols();
  EXPECT_EQ(local->alternative_symbol, nullptr);

  // A second copy of the same block in the same module.
  TAsmSymbol* second = data->get_alternative_symbol(local);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->TKZHashObject::name_text().str(), ".Lj1_2");
  EXPECT_EQ(data->get_alternative_symbol(other)->TKZHashObject::name_text().str(), "sym_2");
}

TEST_F(AsmData, ConstantPoolsAreMadeOnFirstUse) {
  EXPECT_EQ(data->constant_pools[sp_floats], nullptr);
  THashSet* floats = data->get_constant_pool(sp_floats);
  EXPECT_EQ(data->get_constant_pool(sp_floats), floats);
  // The kind of pool decides its class: floats use a plain THashSet, while ansistrings need a
  // TTagHashSet.
  EXPECT_EQ(floats->class_type(), THashSet::static_class());
  EXPECT_EQ(data->get_constant_pool(sp_ansistr)->class_type(), TTagHashSet::static_class());
}

TEST_F(AsmData, ListsAndTheirLastSourcePosition) {
  for (TAsmList* list : data->lists) {
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->is_empty());
  }
  EXPECT_EQ(data->cfi->class_type(), TAsmCFI::static_class());

  TAsmList* list = data->current_list;
  EXPECT_EQ(list->last_source_position(), nullptr);
  // Items take their position from this global, so changing it between appends gives them
  // different lines.
  current_file_position.line = 7;
  list->append_item(tai_string::create_from_shortstring("x"));
  current_file_position.line = 9;
  list->append_item(create<tai_force_line>());
  list->append_item(tai_comment::create_with_text(new char[1]{'\0'}));
  list->append_item(create<tai_simple>(ait_none));  // carries no position
  // The search must pass over the trailing item without a position and stop at the nearest one
  // that has it. A result of 7 would mean it had gone back too far.
  const tfileposinfo* position = list->last_source_position();
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(position->line, 9);
  current_file_position = tfileposinfo();
}

TEST_F(AsmData, IndirectionSymbolsOfGlobalData) {
  TAsmDataDef* def_data = create<TAsmDataDef>(&module_name);
  current_asmdata = def_data;
  target_system.flags = tsystemflagset{tf_supports_packages};
  // A companion needs non-local data. Forced data gets one even on system_aarch64_linux, whereas
  // plain AT_DATA gets one on system_i386_Win32 but not on Linux. The no-indirect type, a local
  // binding or a function type rules it out.
  struct Case {
    tsystem system;
    const char* name;
    TAsmsymbind binding;
    TAsmsymtype type;
    bool indirect;
  } cases[] = {
      {system_aarch64_linux, "forced", AB_GLOBAL, AT_DATA_FORCEINDIRECT, true},
      {system_aarch64_linux, "plain", AB_GLOBAL, AT_DATA, false},
      {system_i386_Win32, "packaged", AB_COMMON, AT_DATA, true},
      {system_i386_Win32, "noindirect", AB_GLOBAL, AT_DATA_NOINDIRECT, false},
      {system_i386_Win32, "local", AB_LOCAL, AT_DATA_FORCEINDIRECT, false},
      {system_i386_Win32, "code", AB_GLOBAL, AT_FUNCTION, false},
  };
  for (const Case& c : cases) {
    target_system.system = c.system;
    TAsmSymbol* symbol = def_data->enter_plain_symbol_definition(c.name, c.binding, c.type, nullptr);
    shortstring indirect_name(c.name);
    indirect_name.append("$indirect");
    TAsmSymbol* indirect = def_data->find_symbol(indirect_name);
    EXPECT_EQ(indirect != nullptr, c.indirect) << c.name;
    // Without a companion nothing was appended, so the end of the list would still show the items
    // of an earlier row.
    if (indirect == nullptr) continue;
    EXPECT_EQ(indirect->symbol_type, AT_DATA);
    // Section, alignment, symbol start, the address constant, symbol end.
    tai* item = static_cast<tai*>(def_data->lists[al_indirectglobals]->last);
    // The items are checked backwards from the end, because the newest companion is last. The kind
    // is asserted before each downcast that relies on it.
    ASSERT_EQ(item->item_kind, ait_symbol_end);
    item = static_cast<tai*>(item->previous);
    ASSERT_EQ(item->item_kind, ait_const);
    // The companion holds the pointer-sized address of the original symbol.
    EXPECT_EQ(static_cast<tai_const*>(item)->symbol, symbol);
    EXPECT_EQ(static_cast<tai_const*>(item)->const_type, aitconst_ptr);
  }
  // Two rows produce a companion, "forced" and "packaged", each with its own section. The first
  // section in the list therefore belongs to "forced".
  EXPECT_EQ(def_data->lists[al_indirectglobals]->section_count, 2);
  auto* section = static_cast<tai_section*>(def_data->lists[al_indirectglobals]->first);
  EXPECT_EQ(section->section_type, sec_rodata);
  EXPECT_EQ(section->section_name.view(), "forced$indirect");

  // A symbol that was defined before gets no second companion.
  target_system.system = system_aarch64_linux;
  // The item count is compared because a lookup by name would find the old companion whether or
  // not a second one had been written.
  std::int32_t items = def_data->lists[al_indirectglobals]->count;
  def_data->enter_plain_symbol_definition("forced", AB_GLOBAL, AT_DATA_FORCEINDIRECT, nullptr);
  EXPECT_EQ(def_data->lists[al_indirectglobals]->count, items);

  // The global must point back at the fixture's data before def_data is freed, or it would be left
  // dangling.
  current_asmdata = data;
  free_object(def_data);
}

// A forced companion outside the package systems is one of the module's own
// symbols, so that units using it can name it; on those systems it is not.
TEST_F(AsmData, ForcedIndirectionSymbolsAreRecordedWithTheModuleOutsideThePackageSystems) {
  TAsmDataDef* def_data = create<TAsmDataDef>(&module_name);
  current_asmdata = def_data;
  tmodule* module = create<tmodule>(nullptr, shortstring("UNITA"), std::string(), true);
  tmodule* saved_module = active_module;
  // Companions are recorded in the active module, so a fresh one gives an empty table to check.
  active_module = module;
  target_system.flags = tsystemflagset{tf_supports_packages};
  struct Case {
    tsystem system;
    const char* name;
    TAsmsymtype type;
    bool recorded;
  } cases[] = {
      {system_aarch64_linux, "forced", AT_DATA_FORCEINDIRECT, true},
      {system_i386_Win32, "packaged", AT_DATA_FORCEINDIRECT, false},
      {system_i386_Win32, "plain", AT_DATA, false},
  };
  for (const Case& c : cases) {
    target_system.system = c.system;
    def_data->enter_plain_symbol_definition(c.name, AB_GLOBAL, c.type, nullptr);
    shortstring indirect_name(c.name);
    indirect_name.append("$indirect");
    auto* entry = static_cast<tmoduleasmsymbol*>(module->defined_asm_symbols->find_by_name(indirect_name));
    ASSERT_EQ(entry != nullptr, c.recorded) << c.name;
    if (entry == nullptr) continue;
    // The entry keeps AB_INDIRECT and the normalised AT_DATA, not the forced type that was passed
    // in.
    EXPECT_EQ(entry->binding, AB_INDIRECT);
    EXPECT_EQ(entry->symbol_type, AT_DATA);
  }
  // One entry in total shows that the original symbols are not recorded here, only the companion
  // of "forced".
  EXPECT_EQ(module->defined_asm_symbols->item_count(), 1);
  active_module = saved_module;
  free_object(module);
  current_asmdata = data;
  free_object(def_data);
}

TEST(AsmDataClass, TheDefinitionClassIsInstalledUnlessOneIsSet) {
  const TAsmDataClass* saved = asm_data_class;
  asm_data_class = nullptr;
  aasmdef_initialisation();
  EXPECT_EQ(asm_data_class, &TAsmDataDef_record);
  // A class chosen beforehand must survive initialisation; only a null pointer is filled in.
  asm_data_class = &TAsmData_record;
  aasmdef_initialisation();
  EXPECT_EQ(asm_data_class, &TAsmData_record);
  shortstring name("M");
  // Creation goes through the class reference, so the object made has the class that was set, here
  // the base TAsmData.
  TAsmData* made = asm_data_class->create(&name);
  EXPECT_EQ(made->class_type(), TAsmData::static_class());
  free_object(made);
  asm_data_class = saved;
}

}  // namespace
}  // namespace qxc
