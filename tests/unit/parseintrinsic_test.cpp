// Tests of the built-in routines read from a program's main block: what
// their argument checks report in each mode and on a managed-VM target,
// with reading going on after every error.
#include "parser/parseintrinsic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "codegen/paramgr.h"
#include "driver/comphook.h"
#include "driver/systems.h"
#include "modulecompile_fixture.h"
#include "parser/parsestart.h"

namespace qxc {
namespace {

using testing_modules::ModuleFixture;
using testing_scanner::shown_messages;

class BuiltinRoutines : public ModuleFixture {
 protected:
  // The helper calls the routines become bind their arguments through a
  // parameter manager, which the back end's start-up would install.
  void SetUp() override {
    ModuleFixture::SetUp();
    saved_manager_ = paramanager;
    paramanager = create<tbasiccpuparamanager>();
  }
  void TearDown() override {
    free_object(paramanager);
    paramanager = saved_manager_;
    ModuleFixture::TearDown();
  }

  // Compiles "program p;", the declarations and the main block of the
  // statements; the messages about the source but the warnings of unset
  // variables, without the fatal that ends the compilation.
  std::vector<std::int32_t> errors_of(const std::string& declarations, const std::string& statements) {
    shown_messages.clear();
    compiler_status.error_count = 0;
    const std::string source = "program builtins;\n" + declarations + "\nbegin\n" + statements + "\nend.\n";
    EXPECT_THROW(compile_module_from_file(write_file("main.pp", source)), ECompilerAbort);
    set_aside_declaration_messages();
    std::vector<std::int32_t> numbers;
    // Progress, the uninitialised-variable warnings and the end.
    static constexpr std::int32_t others[] = {2032, 3101, 3104, 3106, 5036, 5037, 5089, 5090, 8001, 10026};
    for (const auto& m : shown_messages)
      if (std::find(std::begin(others), std::end(others), m.number) == std::end(others)) numbers.push_back(m.number);
    return numbers;
  }

 private:
  tparamanager* saved_manager_ = nullptr;
};

using tnumbers = std::vector<std::int32_t>;

struct tbuiltincase {
  const char* statements;
  tnumbers numbers;
};

class BuiltinArgumentChecks : public BuiltinRoutines, public ::testing::WithParamInterface<tbuiltincase> {};

TEST_P(BuiltinArgumentChecks, ReportAndReadingGoesOn) {
  const std::string declarations =
      "{$mode objkzr}\n"
      "type TR = record a: LongInt; end; PR = ^TR; TC = class end; PC = ^TC;\n"
      "var p: PR; c: PC; n: LongInt; q: Pointer; b: Boolean; a: array of LongInt;";
  EXPECT_EQ(errors_of(declarations, GetParam().statements), GetParam().numbers) << GetParam().statements;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BuiltinArgumentChecks,
    ::testing::Values(
        // Assigned takes references only; a class reference is one.
        tbuiltincase{"b := Assigned(5); b := Assigned(q); b := Assigned(a); b := Assigned(TC)", {3024}},
        tbuiltincase{"Exit(1); Exit(); Exit", {3080}}, tbuiltincase{"n := Slice(a, 2)", {3215}},
        tbuiltincase{"q := TypeOf(n)", {3045}},
        tbuiltincase{"SetLength(); Initialize(); Finalize(n, 1, 2)", {3026, 3026, 3026}},
        // The extended syntax wants a pointer to an object; what follows
        // the routine's name is skipped.
        tbuiltincase{"New(p, Init(1, 2)); New(c, Init); New(n, Init); Dispose(p, Done)", {3075, 3086, 4008, 3075}},
        tbuiltincase{"q := New(LongInt); q := New(5); q := New(PR, Init)", {4008, 4003, 3075}},
        tbuiltincase{"New(n); Dispose(n)", {4008, 4008}}, tbuiltincase{"Leave; Cycle", {5000, 5000}},
        tbuiltincase{"q := ObjCEncode(LongInt)", {5000}}));

struct tuntypedcase {
  const char* mode;
  tnumbers numbers;
};

class UntypedNewDispose : public BuiltinRoutines, public ::testing::WithParamInterface<tuntypedcase> {};

// An error, but in the Turbo and Delphi modes only a warning.
TEST_P(UntypedNewDispose, IsRefusedByMode) {
  const std::string declarations = std::string("{$mode ") + GetParam().mode + "}\nvar q: Pointer;";
  EXPECT_EQ(errors_of(declarations, "New(Pointer(q)); Dispose(q)"), GetParam().numbers) << GetParam().mode;
}

INSTANTIATE_TEST_SUITE_P(Table, UntypedNewDispose,
                         ::testing::Values(tuntypedcase{"objkzr", {3044, 3044}}, tuntypedcase{"kzr", {3044, 3044}},
                                           tuntypedcase{"delphi", {3043, 3043}}, tuntypedcase{"tp", {3043, 3043}}));

TEST_F(BuiltinRoutines, LeaveAndCycleAreLoopJumpsOfTheMacintoshMode) {
  // Outside a loop the jumps themselves are refused, not their names.
  const tnumbers numbers = errors_of("{$mode macpas}", "Leave; Cycle");
  EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 5000), 0) << ::testing::PrintToString(numbers);
}

TEST_F(BuiltinRoutines, HeapRoutinesAreRefusedOnManagedVmTargets) {
  target_system.system = system_jvm_java32;
  const tnumbers numbers =
      errors_of("{$mode objkzr}\ntype PL = ^LongInt;\nvar p: PL;", "New(p); Dispose(p); p := New(PL)");
  EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 3320), 3) << ::testing::PrintToString(numbers);
}

}  // namespace
}  // namespace qxc
