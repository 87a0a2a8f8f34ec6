// The PowerPC64 tests' common ground: registers and references by their
// parts, a current assembler data on the build's Linux target, the text the
// assembler writers make of instructions and whole modules, and what the
// cross tools make of that text (the disassembly of the object, the exit
// code of a program linked with a small start-up file and run under qemu).
//
// (PowerPC64 build) registers and references by their parts (`r`, `f`,
// `ppc_reference`), and `PpcAsmFixture` (a current assembler data on the
// build's Linux target, a fresh work directory): the text the GNU, Apple or
// AIX writer makes of instructions, of one list or of the whole module,
// `expect_golden` against the files of `tests/unit/powerpc64_golden/`
// (rewritten from the test with `QXC_UPDATE_GOLDEN` set), `disassembled` (the
// text after the writer's start of a file through `powerpc64le-linux-gnu-as`
// and `objdump -d`, as "mnemonic operands" lines) and `run_program`
// (assembled, linked with the link harness's `start_powerpc64.s`, run under
// `qemu-ppc64le-static`: the exit code); a missing tool fails the test with
// its name. `tests/unit/test_support.h` has `run_command` and `shell_quoted`
// for such tool runs.
#pragma once

#if defined(QXC_CPU_POWERPC64)

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/cgbase.h"
#include "codegen_fixture.h"
#include "cpu/powerpc64/aasmcpu.h"
#include "cpu/powerpc64/cpubase.h"
#include "driver/systems.h"

namespace qxc::testing_ppc {

using namespace qxc::powerpc64;

constexpr TRegister r(int n) { return NR_R(n); }
constexpr TRegister f(int n) { return NR_F(n); }

// A reference of base, offset and kind, with a symbol when given.
treference ppc_reference(TRegister base, std::int64_t offset, trefaddr kind = addr_no, TAsmSymbol* symbol = nullptr);

// Which writer a text is made with.
enum class ppcwriter { gnu, apple, aix };

class PpcAsmFixture : public qxc_test::AsmDataFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The lines the writer of the kind writes for the instructions, which it
  // frees (also when writing one stops at an internal error).
  std::string lines_of(std::initializer_list<taicpu*> instructions, ppcwriter kind = ppcwriter::gnu);
  std::string line_of(taicpu* instruction, ppcwriter kind = ppcwriter::gnu) { return lines_of({instruction}, kind); }
  // The text the writer of the kind makes of one list.
  std::string list_text(TAsmList& list, ppcwriter kind = ppcwriter::gnu);
  // The whole file the writer of the kind makes of the current assembler
  // data.
  std::string file_text(ppcwriter kind = ppcwriter::gnu);

  // The instructions of the object `powerpc64le-linux-gnu-as` makes of the
  // text after the GNU writer's start of a file, as "mnemonic operands" lines of `objdump -d`; a failing tool
  // fails the test and gives no lines.
  std::vector<std::string> disassembled(const std::string& text);
  // The exit code of the text assembled, linked with the start-up file
  // that calls "main" and exits with its result, and run under
  // qemu-ppc64le-static; -1 (and a failure) when a tool fails.
  int run_program(const std::string& text);
  // The text assembled and linked with that start-up file into `program`;
  // false (and a failure) when a tool refuses.
  bool link_program(const std::string& text, const std::string& program);

  // Compares a text with the golden file of that name (powerpc64_golden/);
  // with QXC_UPDATE_GOLDEN set in the environment the file takes the text.
  static void expect_golden(const std::string& name, const std::string& text);

  std::string work_dir;

 private:
  bool tools_present(std::initializer_list<const char*> tools);
  tsysteminfo saved_host_{};
};

}  // namespace qxc::testing_ppc

#endif
