// Tests of the module compile entry: a nested compilation that ends in an
// exception leaves its caller's state as it was, and only exceptions other
// than a compilation abort are reported as internal ones, once per run.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "driver/comphook.h"
#include "modulecompile_fixture.h"
#include "parser/parsestart.h"

namespace qxc {
namespace {

using testing_modules::ModuleFixture;
using testing_scanner::shown_messages;

int count_of(std::int32_t number) {
  int n = 0;
  for (const auto& m : shown_messages)
    if (m.number == number) ++n;
  return n;
}

class NestedCompilation : public ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    // A directive that fails the way a fault deep inside a compiler would.
    register_directive("QXCTESTRAISE", directive_all, [] { throw std::runtime_error("fault"); });
    general_exception_reported = false;
  }

  // The caller reads "program p; uses u;" up to "P"; it runs with a switch
  // the options did not give.  The used unit is prepared as unit loading
  // prepares it (current, with no scanner yet), and compiled from the given
  // source.
  void compile_used_unit(const std::string& source) {
    start_caller("program p; uses u;", 2);
    current_settings.local_switches.include(cs_check_range);
    initial_settings.local_switches.exclude(cs_check_range);
    caller_token_position = current_token_position;
    caller_macros = macro_symtable_stack;
    caller_stack = symtable_stack;
    tmodule* used = new_module("u", true);
    used->state = ms_compile;
    make_module_current(used);
    module_at_call = active_module;
    compile_module_from_file(write_file("u.pp", source));
  }

  void expect_caller_state_intact() {
    EXPECT_EQ(compile_level, 1);
    EXPECT_EQ(active_module, module_at_call);
    EXPECT_EQ(active_scanner, nullptr);
    EXPECT_EQ(current_token, _ID);
    EXPECT_EQ(token_upper_text.view(), "P");
    EXPECT_EQ(current_token_position.line, caller_token_position.line);
    EXPECT_EQ(current_token_position.column, caller_token_position.column);
    EXPECT_TRUE(current_settings.local_switches.contains(cs_check_range));
    EXPECT_EQ(macro_symtable_stack, caller_macros);
    EXPECT_EQ(symtable_stack, caller_stack);
  }

  tfileposinfo caller_token_position{};
  TSymtablestack* caller_stack = nullptr;
  TSymtablestack* caller_macros = nullptr;
  tmodule* module_at_call = nullptr;
};

TEST_F(NestedCompilation, AnAbortPassesUnchangedAndLeavesTheCallerIntact) {
  // A unit without its interface part ends in a fatal syntax error.
  EXPECT_THROW(compile_used_unit("unit u; implementation end."), ECompilerAbort);
  expect_caller_state_intact();
  EXPECT_EQ(count_of(1026), 0);
  EXPECT_FALSE(general_exception_reported);
}

TEST_F(NestedCompilation, AnotherExceptionIsReportedOncePerRun) {
  EXPECT_THROW(compile_used_unit("unit {$QXCTESTRAISE} u;"), std::runtime_error);
  expect_caller_state_intact();
  EXPECT_EQ(count_of(1026), 1);
  EXPECT_TRUE(general_exception_reported);

  // A second fault in the same run is not reported again.
  tmodule* again = new_module("v", true);
  again->state = ms_compile;
  make_module_current(again);
  EXPECT_THROW(compile_module_from_file(write_file("v.pp", "unit {$QXCTESTRAISE} v;")), std::runtime_error);
  EXPECT_EQ(count_of(1026), 1);
  EXPECT_EQ(compile_level, 1);
  EXPECT_EQ(active_module, again);
}

// A used unit's source is compiled as a unit whatever its first token: a
// program fails on the missing "unit".
TEST_F(NestedCompilation, AProgramUsedAsAUnitIsASyntaxError) {
  EXPECT_THROW(compile_used_unit("program q; begin end."), ECompilerAbort);
  expect_caller_state_intact();
  ASSERT_EQ(count_of(2003), 1);
  EXPECT_EQ(testing_scanner::ScannerFixture::message_text(2003),
            "Syntax error, \"UNIT\" expected but \"PROGRAM\" found");
}

// A module that unit loading did not prepare for compilation is an
// internal error, after which the caller's state is still intact.
TEST_F(NestedCompilation, AModuleNotPreparedForCompilationIsAnInternalError) {
  start_caller("program p; uses u;", 2);
  caller_token_position = current_token_position;
  caller_macros = macro_symtable_stack;
  caller_stack = symtable_stack;
  current_settings.local_switches.include(cs_check_range);
  tmodule* used = new_module("u", true);
  used->state = ms_load;
  make_module_current(used);
  module_at_call = used;
  EXPECT_THROW(compile_module_from_file(write_file("u.pp", "unit u;")), ECompilerAbort);
  expect_caller_state_intact();
}

}  // namespace
}  // namespace qxc
