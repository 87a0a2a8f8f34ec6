// The export writers: the generic writer's once-only report, the Unix
// writer's sorted export list with its refusals, and the export table with
// its forwarding routines and the names for the linker's version script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "link/export.h"
#include "link/expunix.h"
#include "link/import.h"
#include "modulecompile_fixture.h"
#include "symbols/symsym.h"
#include "testcpu.h"

namespace qxc {
namespace {

using testing_modules::ModuleFixture;
using testing_scanner::shown_messages;

// Drives the export functions against a live module and checks what they leave behind: entries in
// the module's export list, names for the version script, symbols in the assembler lists and shown
// messages. The fixture makes its module current and puts its writer in active_export_library,
// which is how free functions such as export_routine_by_name reach both. Entries collect in the
// export list first; generate_export_table then turns them into forwarding routines and version
// script names. Messages are compared as exact number lists, so a test also fails on a report it
// does not expect.
std::vector<std::int32_t> message_numbers() {
  std::vector<std::int32_t> numbers;
  for (const auto& m : shown_messages) numbers.push_back(m.number);
  return numbers;
}

// Holds the module, the writer and the symbols of one test. The base SetUp has to run first,
// because new_module builds on it, and the base TearDown runs last for the same reason.
class UnixExports : public ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    // The refusal of an index quotes this name, so it is fixed here for the expected text "Cannot
    // export with index under Linux".
    target_system.short_name = "Linux";
    module_ = new_module("lib", false);
    make_module_current(module_);
    writer_ = create<texportlibunix>();
    active_export_library = writer_;
    // Drops whatever the setup reported, since the tests compare the complete list of numbers.
    shown_messages.clear();
  }
  void TearDown() override {
    // Frees the writer through the global, not through writer_, so a test that swaps
    // active_export_library must put the fixture's writer back before it ends.
    free_and_nil(active_export_library);
    for (TObject* o : owned_) free_object(o);
    ModuleFixture::TearDown();
  }

  // A routine symbol with one definition of that assembler name and aliases.
  tprocsym* routine(const std::string& name, const std::string& assembler_name,
                    const std::vector<std::string>& aliases = {}) {
    auto* sym = create<tprocsym>(shortstring(name));
    auto* def = create<tprocdef>(2, false);
    def->assign_assembler_name(shortstring(assembler_name));
    // The assembler name is not added to the aliases here; a test that wants it in both places
    // passes it twice.
    for (const std::string& alias : aliases) def->alias_names->append_string(alias);
    def->routine_symbol = sym;
    sym->overloads->append(def);
    // The definition goes in before its symbol, so TearDown frees it while the symbol that
    // routine_symbol points to still exists.
    owned_.push_back(def);
    owned_.push_back(sym);
    return sym;
  }

  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    for (TLinkedListItem* i = module_->export_list->first; i != nullptr; i = i->next)
      names.push_back(static_cast<texported_item*>(i)->name.value().str());
    return names;
  }

  std::vector<std::string> version_script_names() const {
    std::vector<std::string> names;
    // The links are typed as the base list item, hence the cast on each step.
    for (auto* i = writer_->exported_names->first_item(); i != nullptr; i = static_cast<TCmdStrListItem*>(i->next))
      names.push_back(i->str);
    return names;
  }

  tmodule* module_ = nullptr;
  texportlibunix* writer_ = nullptr;
  std::vector<TObject*> owned_;
};

TEST_F(UnixExports, TheGenericWritersReportOnceWhateverIsAsked) {
  auto* writer = create<texportlib>();
  writer->prepare_exports("lib");  // a program's exports are prepared too: no report yet
  EXPECT_TRUE(shown_messages.empty());
  // Two exports and the table request on one writer give a single 9019, and two calls on the
  // importer give the other. The report is therefore remembered per object.
  writer->export_routine(create<texported_item>());
  writer->export_variable(create<texported_item>());
  writer->generate_export_table();
  auto* importer = create<timportlib>();
  importer->generate_import_data();
  importer->generate_import_data();
  EXPECT_EQ(message_numbers(), (std::vector<std::int32_t>{9019, 9019}));
  free_object(writer);
  free_object(importer);
}

TEST_F(UnixExports, TheListStaysInOrderOfNameAndRefusesDuplicatesAndIndexes) {
  tprocsym* beta = routine("beta", "P_BETA");
  export_routine_by_name(beta, "beta", 0, {});
  export_name_only("Zeta", {});
  export_routine_by_name(routine("alpha", "P_ALPHA"), "alpha", 0, {});
  export_routine_by_name(beta, "beta", 0, {});  // again: 03008 once, one entry
  // Refused for its index: 3163 is reported and gamma gets no entry.
  export_routine_by_name(routine("gamma", "P_GAMMA"), "gamma", 7, texportoptions{eo_index});
  EXPECT_EQ(listed(), (std::vector<std::string>{"Zeta", "alpha", "beta"}));  // byte order: capitals first
  EXPECT_EQ(message_numbers(), (std::vector<std::int32_t>{3008, 3163}));
  EXPECT_EQ(message_text(3008), "Duplicate exported function name \"beta\"");
  EXPECT_EQ(message_text(3163), "Cannot export with index under Linux");
  // A name-only export is kept as a variable and gets eo_name although it was called with empty
  // options.
  auto* zeta = static_cast<texported_item*>(module_->export_list->first);
  EXPECT_TRUE(zeta->is_variable);
  EXPECT_TRUE(zeta->options.contains(eo_name));
}

TEST_F(UnixExports, AllowedDuplicatesAreDroppedWithoutAReport) {
  writer_->allow_duplicate_exports = true;
  export_name_only("x", {});
  export_name_only("x", {});
  EXPECT_EQ(listed(), std::vector<std::string>{"x"});
  EXPECT_TRUE(shown_messages.empty());
}

TEST_F(UnixExports, ARoutineIsExportedUnderItsOwnAndItsOtherAliasNames) {
  // P_RUN is both the assembler name and an alias, yet it must be listed once and without the
  // duplicate report 3008.
  tprocsym* sym = routine("run", "P_RUN", {"P_RUN", "run_alias"});
  export_all_routine_names(sym, {});
  EXPECT_EQ(listed(), (std::vector<std::string>{"P_RUN", "run_alias"}));
  EXPECT_TRUE(shown_messages.empty());
}

// The export table: names a routine carries are exported as they are, any
// other routine name gets a global forwarding routine, and every name goes
// to the version script; a variable exported under another name is refused.
TEST_F(UnixExports, TheTableForwardsNamesNoRoutineCarriesAndListsEveryName) {
  TAsmData* data = current_asmdata;  // the module's
  ASSERT_NE(data, nullptr);
  {
    // The code generator session covers the exports and the table; it is closed before the results
    // are read.
    testing_cpu::ttestcgsession session;
    export_routine_by_name(routine("run", "P_RUN", {"run_alias"}), "run_alias", 0, {});
    // The routine go carries just P_GO, so go_now needs a forwarding routine, while run_alias
    // above is already an alias of its routine.
    export_routine_by_name(routine("go", "P_GO"), "go_now", 0, {});
    auto* counter = tstaticvarsym::construct_with_assembler_name("counter", "U_COUNTER", vs_value, nullptr);
    owned_.push_back(counter);
    // The variable's assembler name is U_COUNTER, so exporting it as counter is refused with 3247
    // and the next call, with the matching name, is accepted.
    export_variable_by_name(counter, "counter", 0, {});
    export_variable_by_name(counter, "U_COUNTER", 0, {});
    export_name_only("plain", {});
    writer_->generate_export_table();
  }
  // Descending order of the export list; the refused variable is missing.
  EXPECT_EQ(version_script_names(), (std::vector<std::string>{"run_alias", "plain", "go_now", "U_COUNTER"}));
  EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{3247});
  EXPECT_EQ(message_text(3247),
            "Variables cannot be exported with a different name on this target, add the name to the declaration "
            "using the \"export\" directive (variable name: counter, declared export name: U_COUNTER)");
  // Collects the global symbols among the procedures. Finding go_now alone shows that run_alias,
  // U_COUNTER and plain were given no forwarding routine.
  std::vector<std::string> global_symbols;
  for (TLinkedListItem* i = data->lists[al_procedures]->first; i != nullptr; i = i->next)
    if (auto* item = static_cast<tai*>(i); item->item_kind == ait_symbol && static_cast<tai_symbol*>(item)->is_global)
      global_symbols.push_back(static_cast<tai_symbol*>(item)->symbol->name_text().str());
  EXPECT_EQ(global_symbols, std::vector<std::string>{"go_now"});
}

TEST_F(UnixExports, TheRegistryChoosesTheTargetsWriter) {
  const texportlib_class* saved = export_library_classes[target_system.system];
  register_export_library_class(target_system.system, &texportlibunix_record);
  // create_export_library overwrites the global, so the fixture's writer is set aside here and
  // restored at the end for TearDown to free.
  texportlib* saved_writer = active_export_library;
  create_export_library();
  EXPECT_TRUE(active_export_library->is_a(texportlibunix::static_class()));
  free_export_library();
  register_export_library_class(target_system.system, nullptr);
  create_export_library();
  // With no class registered the generic writer is created. The exact class is compared because
  // is_a would also accept a descendant such as texportlibunix.
  EXPECT_EQ(active_export_library->class_type(), texportlib::static_class());
  free_export_library();
  register_export_library_class(target_system.system, saved);
  active_export_library = saved_writer;
}

}  // namespace
}  // namespace qxc
