// Shared set-up of the tests of the AArch64 operations, frames and block
// copies: a current AArch64 low-level generator with its allocators, routine
// state and parameter manager; instruction lists as rows (opcode, postfix,
// condition, operands); and a small interpreter that runs such a list over
// registers, flags and a byte memory.
#pragma once

#if defined(QXC_CPU_AARCH64)

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "codegen_fixture.h"
#include "cpu/aarch64/aasmcpu.h"
#include "cpu/aarch64/cgcpu.h"
#include "cpu/aarch64/cpupara.h"
#include "cpu/aarch64/cpupi.h"
#include "driver/globals.h"

namespace qxc::testing_a64 {

// One instruction as the tests spell it.  Operands are written as the
// assembler would, with virtual registers as %x1, %w2 ... numbered by their
// first appearance in the list, references as [base, #offset] ("!" when
// pre-indexed, "[base], #offset" when post-indexed), shifter operands as
// "lsl #12", symbols by name.
struct a64row {
  TAsmOp op;
  TOpPostfix postfix;
  TAsmCond cond;
  std::string operands;
  bool operator==(const a64row& other) const = default;
};
void PrintTo(const a64row& row, std::ostream* out);

// The instructions of the list, labels as rows of A_NONE with the label's
// name; register-allocation markers are left out.
std::vector<a64row> rows_of(const TAsmList& list);

// While it lives: a current tcgaarch64 with its allocators, a current
// routine state of the processor's class and the processor's parameter
// manager, over a current assembler data the test provides.
class a64cgsession {
 public:
  a64cgsession();
  ~a64cgsession();
  a64cgsession(const a64cgsession&) = delete;
  a64cgsession& operator=(const a64cgsession&) = delete;

  tcgaarch64* cg = nullptr;
  tprocinfo* procinfo = nullptr;

 private:
  tcg* saved_cg_ = nullptr;
  tprocinfo* saved_procinfo_ = nullptr;
  tparamanager* saved_manager_ = nullptr;
  tsettings saved_settings_{};
};

// A base reference to a new address register.
treference a64_base_reference(tcgaarch64* cg, TAsmList* list, std::int32_t offset, std::uint8_t alignment);
// Marks processor registers of the type as used by the routine.
void a64_use_registers(tcgaarch64* cg, TRegisterType type, std::initializer_list<int> supers);

class A64CgFixture : public qxc_test::AsmDataFixture {
 protected:
  void SetUp() override {
    AsmDataFixture::SetUp();
    session = new a64cgsession;
    cg = session->cg;
    procinfo = session->procinfo;
  }
  void TearDown() override {
    list.free_all_items();
    delete session;
    AsmDataFixture::TearDown();
  }

  treference base_reference(std::int32_t offset, std::uint8_t alignment) {
    return a64_base_reference(cg, &list, offset, alignment);
  }
  void use_registers(TRegisterType type, std::initializer_list<int> supers) { a64_use_registers(cg, type, supers); }

  a64cgsession* session = nullptr;
  tcgaarch64* cg = nullptr;
  tprocinfo* procinfo = nullptr;
  TAsmList list;
};

// The interpreter.  Registers are kept by type and super-register; writing
// a w view clears the upper half.  Branches go to the list's labels; a call
// is recorded by name and returns at once.
class a64machine {
 public:
  explicit a64machine(std::size_t memory_size = 0x1000) : memory(memory_size, 0) {}

  std::uint64_t read(TRegister r) const;
  void write(TRegister r, std::uint64_t value);
  // Runs the list from its start; false (with `failure` set) on an
  // instruction the machine does not know or a step limit reached.
  bool run(const TAsmList& list);

  std::vector<std::uint8_t> memory;
  std::vector<std::string> calls;
  std::string failure;
  bool n = false, z = false, c = false, v = false;

 private:
  bool condition_holds(TAsmCond cond) const;
  bool step(const taicpu& instruction, const tai*& next, const TAsmList& list);
  std::uint64_t operand_value(const toper& operand, bool is64) const;
  std::uint64_t address_of(const treference& ref, std::uint64_t& writeback, bool& has_writeback) const;
  std::uint64_t load(std::uint64_t address, int bytes) const;
  void store(std::uint64_t address, int bytes, std::uint64_t value);

  std::map<std::uint32_t, std::uint64_t> registers_;
};

}  // namespace qxc::testing_a64

#endif
