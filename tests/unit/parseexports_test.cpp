// Tests of the exports clause: the items handed to the export library (names,
// indexes, options, routines with several names), the refused entries, the
// clause inside routines and programs, the module-definition line of the
// Windows targets, and the order of export items.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/globals.h"
#include "link/export.h"
#include "link/gendef.h"
#include "modules/qxu.h"
#include "parser/parseexports.h"
#include "parser/psub.h"
#include "routine_fixture.h"

namespace qxc {
namespace {

using testing_scanner::shown_messages;

// Keeps what it is given, in order.
class trecordingexportlib : public texportlib {
 public:
  struct texport {
    std::string symbol;
    std::string name;
    std::int32_t index;
    texportoptions options;
    bool is_variable;
  };
  std::vector<texport> seen;

  void export_routine(texported_item* item) override { keep(item, false); }
  void export_variable(texported_item* item) override { keep(item, true); }
  void generate_export_table() override {}

 private:
  void keep(texported_item* item, bool variable) {
    seen.push_back({item->symbol != nullptr ? item->symbol->source_name().str() : std::string(),
                    std::string(item->name.view()), item->index, item->options, variable});
    free_object(item);
  }
};

class Exports : public testing_routines::RoutineFixture {
 protected:
  void SetUp() override {
    RoutineFixture::SetUp();
    saved_class_ = export_library_classes[target_system.system];
    saved_target_ = target_system.system;
    recorder_ = new trecordingexportlib;
    active_export_library = recorder_;
  }
  void TearDown() override {
    active_export_library = nullptr;
    delete recorder_;
    free_and_nil(active_def_file);
    initial_settings.global_switches.exclude(cs_link_deffile);
    current_settings.global_switches.exclude(cs_link_deffile);
    export_library_classes[saved_target_] = saved_class_;
    RoutineFixture::TearDown();
  }

  const std::vector<trecordingexportlib::texport>& seen() const { return recorder_->seen; }

  trecordingexportlib* recorder_ = nullptr;

 private:
  const texportlib_class* saved_class_ = nullptr;
  tsystem saved_target_ = system_none;
};

std::string option_text(texportoptions options) {
  std::string out;
  if (options.contains(eo_index)) out += "index ";
  if (options.contains(eo_name)) out += "name ";
  if (options.contains(eo_resident)) out += "resident ";
  return out;
}

TEST_F(Exports, EntriesReachTheExportLibraryWithTheirNamesIndexesAndOptions) {
  compile_program(
      "library l;\n"
      "var Counter: longint;\n"
      "var hidden: longint; public name 'c_hidden';\n"
      "procedure MyProc; begin end;\n"
      "procedure cproc; cdecl; begin end;\n"
      "procedure twice; public name 'twice_alias'; begin end;\n"
      "exports MyProc index 3, MyProc name 'q', MyProc name 'c', MyProc resident,\n"
      "  Counter, hidden, Counter name 'cnt', cproc;\n"
      "exports twice, twice index 4;\n"
      "begin end.\n");
  EXPECT_TRUE(message_numbers().empty()) << shown_texts();
  EXPECT_NE(main_source_module->flags & mf_has_exports, 0u);
  struct {
    const char* symbol;
    const char* name;
    std::int32_t index;
    const char* options;
    bool is_variable;
  } expected[] = {
      {"MyProc", "MyProc", 3, "index ", false},
      {"MyProc", "q", 0, "name ", false},
      {"MyProc", "c", 0, "name ", false},
      {"MyProc", "MyProc", 0, "resident ", false},
      {"Counter", "Counter", 0, "", true},
      // An explicit assembler name is the export name of a variable.
      {"hidden", "c_hidden", 0, "", true},
      {"Counter", "cnt", 0, "name ", true},
      // The C prefix of the target (none on Linux) before a C routine's name.
      {"cproc", "cproc", 0, "", false},
  };
  const std::string twice_name = program_routine("twice")->assembler_name().str();
  ASSERT_EQ(seen().size(), std::size(expected) + 3) << shown_texts();
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen()[i].symbol, expected[i].symbol);
    EXPECT_EQ(seen()[i].name, expected[i].name);
    EXPECT_EQ(seen()[i].index, expected[i].index);
    EXPECT_EQ(option_text(seen()[i].options), expected[i].options);
    EXPECT_EQ(seen()[i].is_variable, expected[i].is_variable);
  }
  // A routine with several names is exported under each of them; with an
  // index only under the one name.
  std::vector<std::string> twice_names;
  for (std::size_t i = std::size(expected); i < seen().size(); ++i) twice_names.push_back(seen()[i].name);
  EXPECT_EQ(twice_names, (std::vector<std::string>{twice_name, "twice_alias", "twice"}));
  EXPECT_EQ(seen().back().index, 4);
}

TEST_F(Exports, WhatCannotBeExportedIsRefusedAndTheClauseGoesOn) {
  struct {
    const char* what;
    const char* declarations;
    const char* entry;
    std::vector<std::int32_t> messages;
    std::size_t exported;  // of the entry and the `ok` after it
  } cases[] = {
      {"an overloaded routine",
       "procedure o(a: longint); overload; begin end;\nprocedure o(a: char); overload; begin end;\n", "o", {3056}, 1},
      {"a constant", "const k = 1;\n", "k", {3056}, 1},
      {"a routine local to the unit", "procedure loc; local; begin end;\n", "loc", {3056}, 1},
      {"a type that is no Objective-C class", "type t = record a: longint; end;\n", "t", {3056}, 1},
      {"an unknown name", "", "nothere", {5000}, 1},
      {"an index out of range", "procedure big; begin end;\n", "big index 3000000000", {4109}, 2},
      // An integer literal is demanded where the expression was: that ends the compilation.
      {"an index that is no integer", "procedure ix; begin end;\n", "ix index 'a'", {2003}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    compile_program(std::string("library l;\nprocedure ok; begin end;\n") + c.declarations + "exports " + c.entry +
                    ", ok;\nbegin end.\n");
    EXPECT_EQ(message_numbers(), c.messages) << shown_texts();
    EXPECT_EQ(seen().size(), c.exported) << shown_texts();
    recorder_->seen.clear();
    active_export_library = recorder_;
  }
}

TEST_F(Exports, AnIndexOutOfRangeIsExportedAsIndexZero) {
  compile_program("library l;\nprocedure big; begin end;\nexports big index -2147483649;\nbegin end.\n");
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].index, 0);
  EXPECT_TRUE(seen()[0].options.contains(eo_index));
  ASSERT_FALSE(shown_messages.empty());
  EXPECT_NE(shown_texts().find("-2147483649 must be between -2147483648 and 2147483647"), std::string::npos)
      << shown_texts();
}

TEST_F(Exports, TargetsThatNeedExportMarksExportOnlyMarkedRoutines) {
  target_system.flags.include(tf_need_export);
  compile_program(
      "library l;\nprocedure plain; begin end;\nprocedure marked; export; begin end;\n"
      "exports plain, marked;\nbegin end.\n");
  EXPECT_EQ(message_numbers(), (std::vector<std::int32_t>{3056})) << shown_texts();
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].symbol, "marked");
}

TEST_F(Exports, RoutinesExportNothingAndProgramsOnlyWhereTheTargetHasAnExportLibrary) {
  // Inside a routine: a syntax error, and the declarations go on after the `;`.
  compile_program(
      "library l;\nprocedure p;\nexports p;\nvar x: longint;\nbegin x := 1; end;\nbegin end.\n");
  EXPECT_EQ(message_numbers(), (std::vector<std::int32_t>{3000})) << shown_texts();
  EXPECT_TRUE(seen().empty());

  struct {
    bool target_has_library;
    bool warned;  // 03186, and `begin` is expected after it
    std::size_t exported;
    const char* source;
  } cases[] = {
      {true, false, 1, "program t;\nprocedure p; begin end;\nexports p;\nbegin end.\n"},
      {false, true, 0, "program t;\nprocedure p; begin end;\nexports p;\nbegin end.\n"},
      // A unit exports for the library it goes into, whatever the target.
      {false, false, 1, "unit main;\ninterface\nimplementation\nprocedure p; begin end;\nexports p;\nend.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    reset_fixture();
    active_export_library = recorder_;
    export_library_classes[target_system.system] = c.target_has_library ? &texportlib_record : nullptr;
    compile_program(c.source);
    const std::vector<std::int32_t> numbers = message_numbers();
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 3186), c.warned ? 1 : 0) << shown_texts();
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 2003), c.warned ? 1 : 0) << shown_texts();
    EXPECT_EQ(seen().size(), c.exported);
  }
}

TEST_F(Exports, AWindowsDefinitionFileGetsTheNameTheInternalNameAndTheIndex) {
  target_system.system = system_i386_Win32;
  initial_settings.global_switches.include(cs_link_deffile);
  current_settings.global_switches.include(cs_link_deffile);
  const std::string def_name = write_file("l.def", "");
  active_def_file = create<tdeffile>(def_name);
  compile_program("library l;\nprocedure p; begin end;\nexports p index 3;\nbegin end.\n");
  ASSERT_EQ(seen().size(), 1u) << shown_texts();
  EXPECT_EQ(seen()[0].index, 3);
  EXPECT_EQ(seen()[0].name, "p");  // the name as written on Windows
  // A name that does not begin with "_" cannot be put into the file there.
  EXPECT_EQ(message_numbers(), (std::vector<std::int32_t>{3160, 3161})) << shown_texts();
  std::ifstream in(def_name);
  std::stringstream text;
  text << in.rdbuf();
  const std::string line = "p=" + program_routine("p")->assembler_name().str() + " @ 3";
  EXPECT_NE(text.str().find(line), std::string::npos) << text.str();
}

// The targets that export routines by their names as written give an
// exported routine's body that name as an alias, and its assembler name to
// the definition file; other targets and routines not exported get neither.
TEST_F(Exports, ExportedRoutinesOfNameExportingTargetsRegisterTheirNames) {
  compile_program("program pr;\nprocedure MyRun; export; begin end;\nbegin end.\n");
  tprocdef* routine = program_routine("MyRun");
  ASSERT_NE(routine, nullptr) << shown_texts();
  ASSERT_TRUE(routine->routine_options.contains(po_exports));
  // The deliverable's target adds no alias of its own.
  EXPECT_EQ(routine->alias_names->find_string("MyRun"), nullptr);
  struct {
    tsystem system;
    bool exported;
    bool definition_file;
    bool alias, listed;
  } cases[] = {
      {system_i386_OS2, true, true, true, true},  {system_i386_EMX, true, true, true, true},
      {system_i386_OS2, true, false, true, false}, {system_i386_OS2, false, true, false, false},
      {system_aarch64_linux, true, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.system)) + (c.exported ? " export" : "") +
                 (c.definition_file ? " def" : ""));
    target_system.system = c.system;
    if (c.exported)
      routine->routine_options.include(po_exports);
    else
      routine->routine_options.exclude(po_exports);
    routine->alias_names->free_all_items();
    const std::string def_name = write_file("p.def", "");
    free_and_nil(active_def_file);
    active_def_file = create<tdeffile>(def_name);
    if (c.definition_file)
      current_settings.global_switches.include(cs_link_deffile);
    else
      current_settings.global_switches.exclude(cs_link_deffile);
    register_exported_routine_names(routine);
    EXPECT_EQ(routine->alias_names->find_string("MyRun") != nullptr, c.alias);
    EXPECT_EQ(active_def_file->nothing_to_write(), !c.listed);
  }
}

TEST(ExportOrder, AnIndexedItemComesFirstAndTheSmallerIndexBeforeTheLarger) {
  constexpr std::int32_t none = -1;
  struct {
    std::int32_t a, b;  // the indexes, none for an item without one
    bool b_before_a;
  } cases[] = {
      {none, 5, true}, {5, none, false}, {7, 2, true}, {2, 7, false}, {3, 3, false}, {none, none, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
    texported_item a;
    texported_item b;
    for (auto [item, index] : {std::pair{&a, c.a}, std::pair{&b, c.b}}) {
      item->index = index == none ? 0 : index;
      if (index != none) item->options.include(eo_index);
    }
    EXPECT_EQ(export_item_before(&a, &b), c.b_before_a);
  }
}

}  // namespace
}  // namespace qxc
