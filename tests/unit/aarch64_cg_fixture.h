// Shared set-up of the AArch64 code-generator tests: a session with the
// back end's generators, allocators and parameter manager as the current
// ones, expected instructions as rows (opcode, postfix, condition, operands),
// and a small interpreter for the integer sequences the generator emits.
//
// (AArch64 build) `a64session` (the back end's low-level, pair and type-aware
// generators as the current ones, with allocators, a routine whose frame
// pointer is sp, a temporary generator and the processor's parameter
// manager), `A64CgFixture`, `a64row` and `rows_of` (a list as rows of opcode,
// postfix, condition and operand text, virtual registers numbered per file by
// appearance, "x%1"/"w%1"), the register helpers `x`, `w`, `d`, `s`, and
// `a64interpreter`, which runs the straight-line integer sequences of
// constants, addresses, moves and bit fields.
#pragma once

#include <gtest/gtest.h>

#if defined(QXC_CPU_AARCH64)

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/cgbase.h"
#include "codegen_fixture.h"
#include "cpu/aarch64/cgcpu.h"
#include "cpu/aarch64/hlcgcpu.h"

namespace qxc {
class tprocinfo;
class ttgobj;
class tparamanager;
class tcg128;
}  // namespace qxc

namespace qxc::testing_a64 {

constexpr TRegister x(int n) { return make_register(R_INTREGISTER, static_cast<TSuperRegister>(n), R_SUBQ); }
constexpr TRegister w(int n) { return make_register(R_INTREGISTER, static_cast<TSuperRegister>(n), R_SUBD); }
constexpr TRegister d(int n) { return make_register(R_MMREGISTER, static_cast<TSuperRegister>(n), R_SUBMMD); }
constexpr TRegister s(int n) { return make_register(R_MMREGISTER, static_cast<TSuperRegister>(n), R_SUBMMS); }

// One instruction as the tests expect it.  Operands are written as the
// assembler would, separated by ", ": processor registers by name ("x0",
// "wzr", "sp", "d8"); virtual registers numbered per register file in the
// order of their first appearance in the list, with the view as prefix
// ("x%1", "w%1" the same register; "d%1", "s%2"); constants as "#n" (from
// 65536 on and below zero as "#0x..." of the 64-bit pattern); shifter
// operands as "lsl #12"; conditions by name ("ne"); references as
// "[x%1, #8]", "[x%1, x%2, lsl #3]", "[sp, #-16]!", "[sp], #16",
// "[sym@page]", "[x%1, sym@gotpageoffset]"; symbols as "name" or
// "name+offset".  A label of the list is a row with A_NONE and "name:".
struct a64row {
  TAsmOp op;
  TOpPostfix postfix;
  TAsmCond cond;
  std::string operands;
};
bool operator==(const a64row& a, const a64row& b);
void PrintTo(const a64row& row, std::ostream* os);

// The instruction and label rows of the list (allocation markers left out).
std::vector<a64row> rows_of(const TAsmList& list);

// The AArch64 low-level and type-aware generators as the current ones, with
// their allocators set up, a current routine whose frame pointer is sp with a
// temporary generator, the pair generator and the back end's parameter
// manager.  The previous globals come back on destruction.  Needs a current
// assembler data.
class a64session {
 public:
  a64session();
  ~a64session();
  a64session(const a64session&) = delete;
  a64session& operator=(const a64session&) = delete;

  tcgaarch64* cg = nullptr;
  thlcgaarch64* hlcg = nullptr;

 private:
  tprocinfo* procinfo_ = nullptr;
  ttgobj* tg_ = nullptr;
  tparamanager* manager_ = nullptr;
  tcg128* pairs_ = nullptr;
  tprocinfo* saved_procinfo_ = nullptr;
  ttgobj* saved_tg_ = nullptr;
  tcg* saved_cg_ = nullptr;
  tcg128* saved_pairs_ = nullptr;
  thlcgobj* saved_hlcg_ = nullptr;
  tparamanager* saved_manager_ = nullptr;
};

// An assembler data and a session, with a list to emit into.
class A64CgFixture : public qxc_test::AsmDataFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The rows of what the test emitted into `list` so far.
  std::vector<a64row> rows() const { return rows_of(list); }

  a64session* session = nullptr;
  tcgaarch64* cg = nullptr;
  thlcgaarch64* hlcg = nullptr;
  TAsmList list;
};

// Runs the integer data-processing instructions the generator uses for
// constants, addresses and bit fields: movz, movn, movk, and and orr,
// mov,
// add and sub (immediate, shifted immediate, register, register with
// shifter), lsl/lsr/asr with an immediate, ubfiz, ubfx, sbfx, bfi, bfxil,
// uxt and sxt.
// Registers are keyed by super-register; a write of a w view clears the
// upper half.  False, with `failure` set, on any other item or a read of a
// register never written.
class a64interpreter {
 public:
  bool run(const TAsmList& list);

  std::uint64_t value(TRegister r) const;
  void set(TRegister r, std::uint64_t value);
  // Instructions run by the last `run`.
  int steps = 0;
  std::string failure;

 private:
  std::uint64_t read(TRegister r);
  std::uint64_t operand(const toper& o);
  std::map<std::uint32_t, std::uint64_t> registers_;
};

}  // namespace qxc::testing_a64

#endif
