// The PowerPC64 code-generator tests' common ground: a code-generation
// session on the back end's low-level generator, instruction lists as rows
// of text with virtual registers numbered by appearance, and routines built
// in the routine driver's order (body, register allocation, entry and exit
// code) into the module's code, ready to be written, assembled and run.
//
// (PowerPC64 build) `tppcsession` (the back end's generator, a routine state
// and temporaries as the current ones), `ppc_rows` (a list as the writer
// spells it, virtual registers %1, %2 ... and labels L1, L2 ... by
// appearance), `tppcroutine` (a routine with its arguments taken from r3, r4
// ...: calls with the volatile registers claimed around them, then register
// allocation, entry and exit code with their rows, and the routine under its
// global name in the module's code), `Ppc64CgFixture` (the low-level and
// type-aware generators as the current ones) and `Ppc64RunFixture` (the
// module's routines called by a driver on input pairs in r3 and r4, their
// results written to standard output and compared with the host's);
// `powerpc64_routine_test.cpp` also links routines with drivers of its own
// (r14-r31 and f14-f31 checked after the call).
#pragma once

#if defined(QXC_CPU_POWERPC64)

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/tgobj.h"
#include "cpu/powerpc64/cgcpu.h"
#include "cpu/powerpc64/cpupi.h"
#include "cpu/powerpc64/hlcgcpu.h"
#include "powerpc64_fixture.h"

namespace qxc::testing_ppc {

// A routine state and a temporary generator as the current ones, and the
// current generator's allocators, while the object lives.
class tppcroutinestate {
 public:
  tppcroutinestate();
  ~tppcroutinestate();
  tppcroutinestate(const tppcroutinestate&) = delete;
  tppcroutinestate& operator=(const tppcroutinestate&) = delete;

  tcpuprocinfo* info = nullptr;
  // Set when the allocators are torn down before the object goes.
  bool allocators_released = false;

 private:
  tprocinfo* saved_info_ = nullptr;
  ttgobj* saved_tg_ = nullptr;
  ttgobj* tg_ = nullptr;
  // The allocators of an enclosing state of the same generator, which this
  // one replaces while it lives.
  trgobj* saved_allocators_[TRegisterType_count] = {};
};

// The back end's generator as the current one, with a routine state.
class tppcsession {
 public:
  tppcsession();
  ~tppcsession();
  tppcsession(const tppcsession&) = delete;
  tppcsession& operator=(const tppcsession&) = delete;

  tcgppc* cg = nullptr;
  tcpuprocinfo* info = nullptr;
  TAsmList list;

 private:
  tcg* saved_cg_ = nullptr;
  tppcroutinestate* state_ = nullptr;
};

// The instructions of a list as the GNU writer spells them, one row each
// without the leading tab ("addi %1,r1,8"): virtual registers are named
// %1, %2 ... and local labels L1, L2 ... in the order they first appear.
std::vector<std::string> ppc_rows(TAsmList& list);

// One routine built on the current generator: its arguments arrive in r3,
// r4, ... and are moved into new registers; `finish` moves the result into
// r3, allocates the registers, adds the entry and exit code and puts the
// routine under its global name into the module's code.
class tppcroutine {
 public:
  tppcroutine(const std::string& name, int arguments);
  ~tppcroutine();
  tppcroutine(const tppcroutine&) = delete;
  tppcroutine& operator=(const tppcroutine&) = delete;

  // A call of a routine by name as a call node makes it: the volatile
  // registers claimed around it, the argument in r3 and the result taken
  // from r3 into a new register.
  TRegister call(const std::string& callee, TRegister argument);
  void finish(TRegister result);

  tcgppc* cg;
  tppcroutinestate state;
  tcpuprocinfo* info;
  TAsmList body;
  std::vector<TRegister> arguments;
  // The entry and exit code as rows, for golden sequences.
  std::vector<std::string> entry_rows;
  std::vector<std::string> exit_rows;

 private:
  std::string name_;
};

// The back end's low-level and type-aware generators as the current ones.
class Ppc64CgFixture : public PpcAsmFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  tcgppc* cg = nullptr;
  thlcgcpu* hlcg = nullptr;

 private:
  tcg* saved_cg_ = nullptr;
  thlcgobj* saved_hlcg_ = nullptr;
  const void* saved_spill_class_ = nullptr;
  tsettings saved_settings_;
};

// Routines of the module run by a driver under qemu: each routine called on
// each of its input pairs (in r3 and r4) and its results (r3) compared with
// those the host expects.
class Ppc64RunFixture : public Ppc64CgFixture {
 protected:
  struct troutinecase {
    std::string name;
    std::string what;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> inputs;
    std::vector<std::uint64_t> expected;
  };

  // The driver "main", which writes the results to standard output.
  static std::string driver_text(const std::vector<troutinecase>& cases);
  // Runs the module's routines with the driver; the results in order.
  std::vector<std::uint64_t> results_of(const std::vector<troutinecase>& cases);
  void expect_results(const std::vector<troutinecase>& cases);
  // The text linked and run with its standard output in the file; the exit
  // code, -1 when it would not link.
  int run_program_with_output(const std::string& text, const std::string& output);
};

}  // namespace qxc::testing_ppc

#endif
