// Tests of the modules' numbers and of the hints about used units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modulecompile_fixture.h"
#include "symbols/symsym.h"

namespace qxc {
namespace {

using testing_modules::ModuleFixture;
using testing_scanner::shown_messages;

// Builds small sets of modules and checks three things: how a module is found by number, how a
// position's source file is found, and which hints a used unit causes. The hint tests go through
// program_using_unit, which makes a program current, gives it a used unit and empties
// shown_messages last, so that only the report under test adds to them. shown_numbers then reduces
// those messages to their numbers in the order shown, and comparing whole vectors catches missing,
// extra and reordered messages alike. The tests work on the global module list and the global
// current module.
std::vector<std::int32_t> shown_numbers() {
  std::vector<std::int32_t> numbers;
  for (const auto& m : shown_messages) numbers.push_back(m.number);
  return numbers;
}

using ModuleNumbers = ModuleFixture;

// The position in the list of loaded modules and the index number of
// positions are two numbers; the lookup goes by the index number.
TEST_F(ModuleNumbers, LoadOrderNumbersAndIndexNumbersDiffer) {
  tmodule* first = new_module("first", true);
  tmodule* second = new_module("second", true);
  EXPECT_EQ(first->module_number, 0);
  EXPECT_EQ(second->module_number, 1);
  // Index 0 stands for no module, as the lookup of 0 below shows, while the load order does start
  // at 0.
  EXPECT_GT(first->module_index, 0);
  EXPECT_NE(first->module_index, first->module_number);
  EXPECT_EQ(module_by_number(first->module_index), first);
  EXPECT_EQ(module_by_number(second->module_index), second);
  EXPECT_EQ(module_by_number(0), nullptr);
  EXPECT_EQ(module_by_number(second->module_index + 1000), nullptr);

  // Before any module is loaded, the current module answers.
  loaded_modules->forget_all_items();
  // An empty list is not the same as no list. With the list present but empty the lookup gives
  // null; with the list pointer null it answers with the current module whatever index was asked
  // for, so the index of first yields second.
  make_module_current(second);
  EXPECT_EQ(module_by_number(first->module_index), nullptr);
  free_and_nil(loaded_modules);
  EXPECT_EQ(module_by_number(first->module_index), second);
  // The modules outlived forget_all_items, so a new list can take them again in their old order.
  loaded_modules = create<TLinkedList>();
  loaded_modules->append_item(first);
  loaded_modules->append_item(second);
}

// A position's file is looked up in the module the position names, not in
// the current one: each module numbers its own files from 1.
TEST_F(ModuleNumbers, SourceFilesAreFoundThroughTheirModule) {
  tmodule* first = new_module("first", true);
  tmodule* second = new_module("second", true);
  first->source_files->enlist_file(new tdosinputfile("/src/first.pas"));
  second->source_files->enlist_file(new tdosinputfile("/src/second.pas"));
  second->source_files->enlist_file(new tdosinputfile("/src/second.inc"));
  make_module_current(first);

  // While first is current, {second, 1} must give second.pas; a lookup through the current module
  // would give first.pas. {first, 2} must be null although second has a file 2, so one module's
  // numbers never reach another's files.
  struct {
    tmodule* module;
    std::int32_t file_index;
    const char* name;
  } const cases[] = {{first, 1, "first.pas"}, {second, 1, "second.pas"}, {second, 2, "second.inc"},
                     {first, 2, nullptr},     {second, 3, nullptr}};
  for (const auto& c : cases) {
    tinputfile* file = source_file_of_module(c.module->module_index, c.file_index);
    if (c.name == nullptr) {
      EXPECT_EQ(file, nullptr) << c.module->module_name.view() << " " << c.file_index;
    } else {
      ASSERT_NE(file, nullptr) << c.name;
      // The file was enlisted with its directory, but its name is only the last part:
      // /src/first.pas becomes first.pas.
      EXPECT_EQ(file->name, c.name);
    }
  }
  EXPECT_EQ(source_file_of_module(0, 1), nullptr);
  EXPECT_EQ(source_file_of_module(second->module_index + 1000, 1), nullptr);
}

class UsedUnitHints : public ModuleFixture {
 protected:
  // A program using unit "Used" (with an interface table) through a uses clause.
  tused_unit* program_using_unit(std::uint32_t unit_flags, std::int32_t use_count, bool in_uses) {
    tmodule* program = new_module("", false);
    make_module_current(program);
    used = new_module("Used", true);
    used->interface_symtable = create<tglobalsymtable>("USED", used->module_number);
    used->flags = unit_flags;
    tused_unit* item = program->add_used_unit(used, in_uses, nullptr);
    // The map must be brought up to date after the unit is added and before the next line, which
    // indexes it by the unit's module number.
    program->update_unit_map();
    program->unit_map[static_cast<std::size_t>(used->module_number)].use_count = use_count;
    shown_messages.clear();
    return item;
  }

  // Set anew by program_using_unit, so it refers to the unit of the latest call.
  tmodule* used = nullptr;
};

TEST_F(UsedUnitHints, AnUnusedUnitIsHintedUnlessItHasInitialisationOrFinalisation) {
  struct tcase {
    const char* what;
    std::uint32_t flags;
    std::int32_t use_count;
    bool in_uses;
    bool hinted;
  };
  const tcase cases[] = {
      {"unused", 0, 0, true, true},
      {"used for its initialisation", mf_init, 0, true, false},
      {"used for its finalisation", mf_finalize, 0, true, false},
      {"a symbol used", 0, 1, true, false},
      {"added by the compiler", 0, 0, false, false},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    program_using_unit(c.flags, c.use_count, c.in_uses);
    active_module->report_unused_units();
    if (c.hinted) {
      // The assertion ends the test on a mismatch, so reading the first message below cannot run
      // past an empty list. The program was created with an empty name and appears in the text as
      // Program.
      ASSERT_EQ(shown_numbers(), std::vector<std::int32_t>{5023});
      EXPECT_EQ(shown_messages[0].text, "Unit \"Used\" not used in Program");
    } else {
      EXPECT_TRUE(shown_numbers().empty());
    }
  }
}

TEST_F(UsedUnitHints, TheHeadingHintsOfAUsedUnit) {
  struct tcase {
    const char* what;
    std::uint8_t options;
    const char* text;
    std::vector<std::int32_t> messages;
  };
  // The expected numbers are in the order of the report, not of the flags: 5079 comes before 5076.
  // A deprecation with a text gives 5075 alone, without 5074.
  const tcase cases[] = {
      {"deprecated with a text", mo_hint_deprecated | mo_has_deprecated_msg, "old", {5075}},
      {"deprecated", mo_hint_deprecated, nullptr, {5074}},
      {"all the others", mo_hint_experimental | mo_hint_platform | mo_hint_library | mo_hint_unimplemented, nullptr,
       {5079, 5076, 5077, 5078}},
      {"none", 0, nullptr, {}},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    tused_unit* item = program_using_unit(0, 1, true);
    // Options and text are set after the helper call because each call creates a new unit; set
    // earlier, they would land on the unit of the previous case.
    used->module_options = c.options;
    if (c.text != nullptr) used->deprecation_text = pshortstring(c.text);
    report_used_unit_hints(item);
    EXPECT_EQ(shown_numbers(), c.messages);
    if (c.text != nullptr && !shown_messages.empty()) {
      EXPECT_EQ(shown_messages[0].text, "Unit \"Used\" is deprecated: \"old\"");
    }
  }
}

}  // namespace
}  // namespace qxc
