// Tests of the generated data tables (unit and program tables, the
// identification string) and of the storage of static variables, read
// back from the items the typed-constant builder leaves in al_globals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/aasmcnst.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "driver/versiontext.h"
#include "link/targetdesclinux.h"
#include "modules/fmodule.h"
#include "modules/qxu.h"
#include "nodes/ngenutil.h"
#include "nodetestkit.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

using namespace qxc;
using namespace qxc::testing_nodes;

namespace {

// One data item of a table: its size in bytes, the symbol whose address it
// holds (empty for a plain value), its value or offset, or its text.
struct tdataitem {
  // For a text item this is the length of the text.
  std::int32_t size;
  std::string symbol;
  // An offset if symbol is set, otherwise the plain number; 0 for a text.
  std::int64_t value;
  std::string text;
};

// Lets a writer fill al_globals and reads the result back as a flat list of tdataitem, so a test
// can compare counts, addresses and sizes by index. The program module is created first and is the
// active one unless a test changes that.
class GeneratedTables : public NodeTreeFixture {
 protected:
  void SetUp() override {
    NodeTreeFixture::SetUp();
    enter_routine();
    program = make_module("PROG", false);
    active_module = program;
  }

  // The active module is cleared before the modules are freed, so the global does not point at a
  // freed one. The list of loaded modules goes after them.
  void TearDown() override {
    active_module = nullptr;
    for (tmodule* module : modules_) free_object(module);
    free_and_nil(loaded_modules);
    NodeTreeFixture::TearDown();
  }

  // Creates a module with both symbol tables and registers it, which makes it visible to the
  // writers of the program tables. Numbers start at 10 and follow the order of creation: the
  // program gets 10, the first unit of a test 11.
  tmodule* make_module(const char* name, bool is_unit) {
    auto* module = create<tmodule>(nullptr, shortstring(name), std::string(), is_unit);
    const auto number = static_cast<std::int32_t>(modules_.size()) + 10;
    module->interface_symtable = create<tglobalsymtable>(name, number);
    module->implementation_symtable = create<tstaticsymtable>(name, number);
    register_loaded_module(module);
    // Remembered for TearDown, which frees the modules.
    modules_.push_back(module);
    return module;
  }

  // Inserts the variable into the given table. Whether that is the interface or the implementation
  // table matters to the tests on unreferenced variables.
  tstaticvarsym* static_variable(TSymtable* table, const char* name, tdef* type, tvaroptions options = {}) {
    auto* variable = create<tstaticvarsym>(shortstring(name), vs_value, type, options);
    table->insert_symbol(variable, false);
    return variable;
  }

  // Returns the first match in al_globals, or null. A test that writes a table of the same name
  // twice must empty the list in between, or it would read the old table again.
  static const tai_symbol* symbol_item(const char* name) {
    for (TLinkedListItem* item = current_asmdata->lists[al_globals]->first; item != nullptr; item = item->next) {
      auto* start = dynamic_cast<tai_symbol*>(item);
      if (start != nullptr && start->symbol->name_text() == shortstring(name)) return start;
    }
    return nullptr;
  }

  // The data between the symbol item of the name and its end.
  static std::vector<tdataitem> table(const char* name) {
    // Collects the items up to the next symbol end. A missing table is reported and gives an empty
    // vector, so a size check in the caller fails before any item is indexed.
    std::vector<tdataitem> items;
    const tai_symbol* start = symbol_item(name);
    EXPECT_NE(start, nullptr) << name;
    if (start == nullptr) return items;
    for (TLinkedListItem* item = start->next; item != nullptr; item = item->next) {
      if (dynamic_cast<tai_symbol_end*>(item) != nullptr) break;
      if (auto* value = dynamic_cast<tai_const*>(item)) {
        items.push_back({value->get_byte_size(),
                         value->symbol != nullptr ? value->symbol->name_text().str() : std::string(),
                         value->symbol != nullptr ? value->symbol_offset : value->value, std::string()});
      } else if (auto* text = dynamic_cast<tai_string*>(item)) {
        items.push_back({text->length, std::string(), 0, std::string(text->bytes, text->length)});
      } else {
        // Any other kind of item, such as padding, is a failure, so a table cannot contain more
        // than the tests look at.
        ADD_FAILURE() << "unexpected item in " << name;
      }
    }
    return items;
  }

  // The active module's names are composed with its implementation table, those of other modules
  // with their interface table. The result therefore depends on active_module at the time of the
  // call.
  static std::string unit_symbol(const char* prefix, tmodule* module) {
    TSymtable* owner = module == active_module ? module->implementation_symtable : module->interface_symtable;
    return compose_assembler_name(prefix, owner, shortstring()).str();
  }

  tmodule* program = nullptr;

 private:
  // In order of creation; the length also gives the next module number.
  std::vector<tmodule*> modules_;
};

constexpr std::int32_t pointer_size = build_pointer_size;

TEST_F(GeneratedTables, InitFinalListsOnlyModulesWithInitialisationOrFinalisation) {
  make_module("UNITA", true);
  make_module("UNITB", true);
  make_module("UNITC", true);
  // Neither the three units nor the program has a flag set, so what remains is the head of the
  // table: two zero words.
  write_program_initfinal_table(nodeutils_class);
  const std::vector<tdataitem> empty = table("INITFINAL");
  ASSERT_EQ(empty.size(), 2u);
  EXPECT_EQ(empty[0].value, 0);
  EXPECT_EQ(empty[1].value, 0);
  EXPECT_EQ(empty[0].size, build_word_size);

  // The program's own finalisation: one entry, no initialisation address.
  current_asmdata->lists[al_globals]->free_all_items();
  program->flags |= mf_finalize;
  write_program_initfinal_table(nodeutils_class);
  const std::vector<tdataitem> one = table("INITFINAL");
  ASSERT_EQ(one.size(), 4u);
  EXPECT_EQ(one[0].value, 1);
  // The two head words are followed by a pair of addresses. The first of the pair is for the
  // initialisation and is nil here, but it still takes up a full pointer.
  EXPECT_EQ(one[2].symbol, "");
  EXPECT_EQ(one[2].size, pointer_size);
  EXPECT_EQ(one[3].symbol, unit_symbol("FINALIZE$", program));
}

TEST_F(GeneratedTables, InitFinalNameOfAnotherUnitMustBelongToOneOfItsRoutines) {
  tmodule* unit = make_module("UNITA", true);
  // The flag claims an initialisation, but no routine was added to the unit, so the name made for
  // it belongs to nothing and the writer must stop with an internal error.
  unit->flags |= mf_init;
  EXPECT_EQ(internal_error_of([] { write_program_initfinal_table(nodeutils_class); }), 2016041401);
}

TEST_F(GeneratedTables, ThreadVariableListsAndTheirDirectory) {
  // Lists are written only if thread variables do not live in a section of their own.
  target_system.flags.exclude(tf_section_threadvars);
  tmodule* plain = make_module("PLAIN", true);
  // The list writer works on the active module, so the unit without thread variables takes that
  // place first. It must get neither a list nor the flag.
  active_module = plain;
  static_variable(plain->implementation_symtable, "COUNTER", longint_type);
  nodeutils_class->write_unit_threadvar_list();
  EXPECT_EQ(symbol_item(unit_symbol("THREADVARLIST", plain).c_str()), nullptr);
  EXPECT_EQ(plain->flags & mf_threadvars, 0u);

  active_module = program;
  // One thread variable in each of the two symbol tables, and one ordinary variable that has to be
  // left out.
  static_variable(program->interface_symtable, "SHARED", longint_type, {vo_is_thread_var});
  static_variable(program->implementation_symtable, "LOCAL", int64_type, {vo_is_thread_var});
  static_variable(program->implementation_symtable, "NOTTHREAD", longint_type);
  nodeutils_class->write_unit_threadvar_list();
  const std::string list_name = unit_symbol("THREADVARLIST", program);
  const std::vector<tdataitem> list = table(list_name.c_str());
  // Per variable its address and its size in 32 bits (packing 1), then nil.
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].size + list[1].size, pointer_size + 4);
  EXPECT_EQ(list[1].value, 4);
  EXPECT_EQ(list[3].value, 8);
  EXPECT_EQ(list[4].size, pointer_size);
  EXPECT_EQ(list[4].symbol, "");
  EXPECT_EQ(list[4].value, 0);
  EXPECT_NE(program->flags & mf_threadvars, 0u);
  EXPECT_NE(program->defined_asm_symbols->find_by_name(shortstring(list_name)), nullptr);

  // Runs after the list writer, whose mf_threadvars flag decides which modules are entered. PLAIN
  // has no flag, so the count is 1.
  nodeutils_class->write_threadvar_tables();
  const std::vector<tdataitem> directory = table("KZR_THREADVARTABLES");
  ASSERT_EQ(directory.size(), 2u);
  EXPECT_EQ(directory[0].size, 4);
  EXPECT_EQ(directory[0].value, 1);
  // The directory refers to the list through its indirect symbol, not by the list's own name.
  EXPECT_EQ(directory[1].symbol, list_name + "$indirect");
}

TEST_F(GeneratedTables, ThreadVariablesInASectionGetNoLists) {
  // The opposite setting to the test before: although there is a thread variable, neither writer
  // may add anything.
  target_system.flags.include(tf_section_threadvars);
  static_variable(program->implementation_symtable, "LOCAL", longint_type, {vo_is_thread_var});
  nodeutils_class->write_unit_threadvar_list();
  nodeutils_class->write_threadvar_tables();
  EXPECT_TRUE(current_asmdata->lists[al_globals]->is_empty());
}

TEST_F(GeneratedTables, WideInitTableSkipsUnreferencedImplementationVariables) {
  TAsmSymbol* label = current_asmdata->enter_plain_symbol_definition("DATA1", AB_LOCAL, AT_DATA, nullptr);
  // Nothing refers to this variable, so its reference count stays at zero and its entry is
  // skipped.
  tstaticvarsym* unused = static_variable(program->implementation_symtable, "UNUSED", int64_type);
  current_asmdata->wide_string_inits->append_item(create<TTCInitItem>(unused, 0, label, widestring_type));
  nodeutils_class->write_unit_wideinit_list();
  const std::string name = unit_symbol("WIDEINITS", program);
  const std::vector<tdataitem> only_nil = table(name.c_str());
  // Only the closing nil is left. The table and the mf_wideinits flag are there all the same.
  ASSERT_EQ(only_nil.size(), 1u);
  EXPECT_EQ(only_nil[0].symbol, "");
  EXPECT_NE(program->flags & mf_wideinits, 0u);

  // A used variable: its address plus the item's offset, then the data.
  current_asmdata->lists[al_globals]->free_all_items();
  tstaticvarsym* used = static_variable(program->implementation_symtable, "USED", int64_type);
  // Counts as one reference, which is enough for the entry to be written.
  used->ref_count = 1;
  // Offset 4 lies inside the 8-byte variable, which shows that the offset is added to the address
  // and not dropped.
  current_asmdata->wide_string_inits->append_item(create<TTCInitItem>(used, 4, label, widestring_type));
  nodeutils_class->write_unit_wideinit_list();
  const std::vector<tdataitem> items = table(name.c_str());
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].symbol, used->assembler_name().str());
  EXPECT_EQ(items[0].value, 4);
  EXPECT_EQ(items[1].symbol, "DATA1");
}

TEST_F(GeneratedTables, WideInitEntryOfASmallVariableIsTwoPointersWithoutPadding) {
  TAsmSymbol* label = current_asmdata->enter_plain_symbol_definition("DATA2", AB_LOCAL, AT_DATA, nullptr);
  // The variable takes one byte, but its entry holds its address, so the item must still be a full
  // pointer wide.
  tstaticvarsym* small = static_variable(program->implementation_symtable, "SMALL", byte_type);
  small->ref_count = 1;
  current_asmdata->wide_string_inits->append_item(create<TTCInitItem>(small, 0, label, widestring_type));
  nodeutils_class->write_unit_wideinit_list();
  const std::vector<tdataitem> items = table(unit_symbol("WIDEINITS", program).c_str());
  // Address, data and closing nil. An alignment item between them would raise the count or be
  // reported by table.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].size, pointer_size);
  EXPECT_EQ(items[0].symbol, small->assembler_name().str());
  EXPECT_EQ(items[1].symbol, "DATA2");
  EXPECT_EQ(items[2].symbol, "");
}

TEST_F(GeneratedTables, ProgramTablesCountTheUnitsWithTheFlag) {
  tmodule* with = make_module("WITH", true);
  make_module("WITHOUT", true);
  // The unit WITHOUT keeps its flags clear and must neither be counted nor listed.
  with->flags |= mf_resstrinits;
  program->flags |= mf_resstrinits;
  nodeutils_class->write_resstrinit_tables();
  const std::vector<tdataitem> items = table("KZR_RESSTRINITTABLES");
  ASSERT_EQ(items.size(), 3u);
  // This count is as wide as a pointer, unlike the 4-byte count in the directory of thread
  // variables.
  EXPECT_EQ(items[0].size, pointer_size);
  EXPECT_EQ(items[0].value, 2);
  // The unit comes before the program, although the program was registered first.
  EXPECT_EQ(items[1].symbol, unit_symbol("RESSTRINITS", with));
  EXPECT_EQ(items[2].symbol, unit_symbol("RESSTRINITS", program));
}

TEST_F(GeneratedTables, ResourceLocationByResourceFormat) {
  // target is the symbol the location must hold, with an empty string for a nil address. It is not
  // looked at if written is false.
  struct tcase {
    tres format;
    bool has_resources;
    bool written;
    const char* target;
  };
  // The first two rows differ only in has_resources: without resources the location is still
  // written, but holds nil. The other two formats write none even though there are resources.
  const tcase cases[] = {
      {res_elf, true, true, "KZR_RESSYMBOL"},
      {res_elf, false, true, ""},
      {res_ext, true, false, ""},  // not a Darwin-family target
      {res_none, true, false, ""},
  };
  for (const tcase& c : cases) {
    // All cases write the same name, so the location left by the case before has to go first.
    current_asmdata->lists[al_globals]->free_all_items();
    target_system.resource_compiler = c.format;
    nodeutils_class->write_resource_symbols(c.has_resources);
    SCOPED_TRACE(c.format);
    // An absent symbol cannot be read with table, which would report it as a failure.
    if (!c.written) {
      EXPECT_EQ(symbol_item("KZR_RESLOCATION"), nullptr);
      continue;
    }
    const std::vector<tdataitem> items = table("KZR_RESLOCATION");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].symbol, c.target);
  }
}

TEST_F(GeneratedTables, IdentificationStringAndSizingSymbols) {
  // The build's Linux target as its target description gives it.
#if defined(QXC_CPU_AARCH64)
  target_system = system_aarch64_linux_info;
  const std::string processor = "aarch64";
#elif defined(QXC_CPU_I386)
  target_system = system_i386_linux_info;
  const std::string processor = "i386";
#else
  target_system = system_powerpc64_linux_info;
  const std::string processor = "powerpc64";
#endif
  // Given a value that can be recognised in the __heapsize item below.
  heap_size = 0x20000;
  current_settings.global_switches.include(cs_gdb_valgrind);
  nodeutils_class->write_identification_string();
  const std::vector<tdataitem> ident = table("__kzr_ident");
  ASSERT_EQ(ident.size(), 1u);
  EXPECT_EQ(ident[0].text, "KZR " + std::string(version_text) + " [" + build_date_text + "] for " + processor +
                               " - Linux");
  // The identification string is local to its object file, so several files may carry the same
  // name.
  EXPECT_EQ(symbol_item("__kzr_ident")->is_global, false);

  const std::vector<tdataitem> heap = table("__heapsize");
  ASSERT_EQ(heap.size(), 1u);
  EXPECT_EQ(heap[0].value, 0x20000);
  EXPECT_EQ(heap[0].size, pointer_size);
  const std::vector<tdataitem> valgrind = table("__kzr_valgrind");
  ASSERT_EQ(valgrind.size(), 1u);
  EXPECT_EQ(valgrind[0].size, 1);
  EXPECT_EQ(valgrind[0].value, 1);
  // The heap size and the switch are global and are put back for the tests that follow.
  heap_size = 0;
  current_settings.global_switches.exclude(cs_gdb_valgrind);
}

TEST_F(GeneratedTables, StaticVariableStorage) {
  // list is where the storage must appear, size how many bytes it must take.
  struct tcase {
    bool section_threadvars;
    bool thread_variable;
    TAsmListType list;
    std::int64_t size;
  };
  // All four variables are LongInt, so the value takes 4 bytes. Without a thread section the
  // thread variable needs 8 more in front, 12 in all; with one it takes just 4, but in
  // al_threadvars. Ordinary variables are the same in both settings.
  const tcase cases[] = {
      {false, true, al_globals, 8 + 4},  // the slot index in front of the value, which the accesses read at 8
      {false, false, al_globals, 4},
      {true, true, al_threadvars, 4},
      {true, false, al_globals, 4},
  };
  int n = 0;
  // The variables of all cases go into the same symbol table, so they are named V0 to V3 to keep
  // them apart.
  for (const tcase& c : cases) {
    SCOPED_TRACE(n);
    if (c.section_threadvars)
      target_system.flags.include(tf_section_threadvars);
    else
      target_system.flags.exclude(tf_section_threadvars);
    tvaroptions options;
    if (c.thread_variable) options.include(vo_is_thread_var);
    const std::string name = "V" + std::to_string(n++);
    tstaticvarsym* variable = static_variable(program->implementation_symtable, name.c_str(), longint_type, options);
    nodeutils_class->allocate_static_variable(variable);
    const tai_datablock* block = nullptr;
    // Looks only in the list the case expects. Storage that went to another list leaves block
    // null, and the fatal check below then ends the test.
    for (TLinkedListItem* item = current_asmdata->lists[c.list]->first; item != nullptr; item = item->next) {
      auto* candidate = dynamic_cast<tai_datablock*>(item);
      if (candidate != nullptr && candidate->symbol->name_text() == variable->assembler_name()) block = candidate;
    }
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->block_size, c.size);
  }
}

}  // namespace
