// Running generated AArch64 routines: a fixture that builds routines with
// the back end's code generators in the order the routine-body driver uses,
// writes the module's lists through the assembler-text writer, assembles
// them, links them with a C harness and a start-up file, and runs the
// program under qemu, whose exit code says whether the routines agree.
//
// (AArch64 build) `AArch64RunFixture` (the back end's code generators,
// parameter manager and spill instructions over the fixture system unit, a
// fresh work directory per test) and `ta64routinebuilder`, which builds one
// routine in the routine-body driver's order (variable locations, incoming
// parameters, the test's body, release, saves and restores, register
// allocation, entry and exit code, insertion into the module's code); the
// module's lists are written by the AArch64 text writer, assembled with
// `aarch64-linux-gnu-as`, disassembled with `aarch64-linux-gnu-objdump`, or
// linked with the C harness of `tests/unit/aarch64_harness/` (built by
// `clang-14 --target= aarch64-linux-gnu -ffreestanding`, with the start-up
// file `start.s` that exits through svc with `harness_main`'s result and
// `support.c`'s run-time routines) and run under `qemu-aarch64-static`; a
// missing tool fails the test with its name.
#pragma once

#if defined(QXC_CPU_AARCH64)

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/cgbase.h"
#include "codegen/procinfo.h"
#include "codegen/rgobj.h"
#include "codegen/tgobj.h"
#include "hlcgcall_fixture.h"

namespace qxc::testing_a64run {

// One routine's code generation: the routine state, temporaries and
// register allocators exist while the builder lives.  The constructor
// gives the variables and parameters their locations and takes over the
// incoming parameters; the test appends the body to `body`; `finish`
// releases the locations, allocates the registers, adds the entry and exit
// code and puts the routine into the module's code.
class ta64routinebuilder {
 public:
  explicit ta64routinebuilder(tprocdef* def);
  ~ta64routinebuilder();
  ta64routinebuilder(const ta64routinebuilder&) = delete;
  ta64routinebuilder& operator=(const ta64routinebuilder&) = delete;

  // The visible parameter of that index (hidden ones are skipped).
  tparavarsym* parameter(std::size_t index) const;
  // The hidden parameter of a result returned in memory.
  tparavarsym* result_parameter() const;
  // A new register holding the parameter's value (a vector register for a
  // floating-point type).
  TRegister parameter_value(std::size_t index);
  // Calls the external function without parameters; a new register with
  // its result, taken over from the result location as a caller does.
  TRegister call_function(tprocdef* callee);
  // The value becomes the function's result.
  void return_register(tdef* def, TRegister r);
  // `after_allocation` runs after the register allocation, before the entry
  // and exit code are made.
  void finish(const std::function<void()>& after_allocation = {});

  tprocdef* def;
  tprocinfo* info = nullptr;
  TAsmList body;

 private:
  tprocinfo* saved_info_ = nullptr;
  ttgobj* saved_tg_ = nullptr;
  ttgobj* tg_ = nullptr;
  bool finished_ = false;
};

// What a tool run gave.
struct ta64toolrun {
  int exit_code = -1;
  std::string output;
};

class AArch64RunFixture : public testing_cpu::HlCallFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A routine with C's calling convention; its parameters, in order.
  tprocdef* declare_routine(const std::string& name, tdef* result,
                            const std::vector<std::pair<std::string, tdef*>>& parameters);
  tlocalvarsym* add_local(tprocdef* def, const std::string& name, tdef* type);
  // A record of the fields in order, laid out with natural alignment.
  trecorddef* record_of(const std::string& name, const std::vector<tdef*>& fields);
  // The memory of a parameter's value (through its address when it is
  // passed by address).
  static treference parameter_data(ta64routinebuilder& routine, tparavarsym* para);

  // The module's lists as assembler text, written to "routines.s" in the
  // work directory; the text.
  std::string write_assembler_text();
  // Writes and assembles the routines into "routines.o"; false (with a
  // test failure) when a tool is missing or the assembler refuses.
  bool assemble_routines();
  // The disassembly of "routines.o", instructions only, one per line, as
  // "mnemonic operands" with single blanks.
  std::string disassembly();
  // Builds the harness files (C sources of the harness folder) and the
  // start-up file, links them with the routines and runs the program; its
  // exit code, or -1 with a test failure when something could not be built.
  int run_with_harness(const std::vector<std::string>& harness_sources);

  // Fails the test, naming the tool, when it is not installed.
  static bool require_tool(const std::string& tool);
  static ta64toolrun run_tool(const std::string& command);

  std::string work_dir;

 private:
  std::vector<tprocdef*> routines_;
  tparamanager* saved_manager_ = nullptr;
  const tspill_instruction_class* saved_spill_class_ = nullptr;
  tproccalloptions saved_c_like_;
  tproccalloptions saved_caller_cleanup_;
};

}  // namespace qxc::testing_a64run

#endif
