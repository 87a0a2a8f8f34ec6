// Set-up of the tests of the AArch64 operations, frames and block copies on
// top of the shared generator session: guarded settings, references and
// used registers, and an interpreter that runs a whole list (flags,
// branches, calls, loads and stores) over registers and a byte memory.
//
// (AArch64 build) `a64cgsession` (a current `tcgaarch64` with its allocators,
// a `tcpuprocinfo` and the processor's parameter manager), `A64CgFixture`,
// `rows_of` (a list as rows of opcode, postfix, condition and operand text,
// virtual registers numbered by appearance) and `a64machine`, an interpreter
// of the integer, load/store, branch and call instructions the generator
// emits, over registers, NZCV and a byte memory.
#pragma once

#if defined(QXC_CPU_AARCH64)

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "aarch64_cg_fixture.h"
#include "codegen/procinfo.h"
#include "cpu/aarch64/aasmcpu.h"
#include "cpu/aarch64/cgcpu.h"
#include "driver/globals.h"

namespace qxc::testing_a64 {

// While it lives the overflow and floating-point exception checks and size
// optimisation are off unless a test turns them on; the settings come back
// afterwards.
class a64settingsguard {
 public:
  a64settingsguard();
  ~a64settingsguard();
  a64settingsguard(const a64settingsguard&) = delete;
  a64settingsguard& operator=(const a64settingsguard&) = delete;

 private:
  tsettings saved_{};
};

// A base reference to a new address register.
treference a64_base_reference(tcgaarch64* cg, TAsmList* list, std::int32_t offset, std::uint8_t alignment);
// Marks processor registers of the type as used by the routine.
void a64_use_registers(tcgaarch64* cg, TRegisterType type, std::initializer_list<int> supers);

// The generator fixture with the settings guarded and the current routine
// at hand.
class A64OpsFixture : public A64CgFixture {
 protected:
  void SetUp() override {
    A64CgFixture::SetUp();
    settings_ = new a64settingsguard;
    procinfo = current_procinfo;
  }
  void TearDown() override {
    delete settings_;
    A64CgFixture::TearDown();
  }
  // A new session: allocators with nothing used, a new current routine.
  void restart_session() {
    list.free_all_items();
    delete session;
    session = new a64session;
    cg = session->cg;
    hlcg = session->hlcg;
    procinfo = current_procinfo;
  }
  treference base_reference(std::int32_t offset, std::uint8_t alignment) {
    return a64_base_reference(cg, &list, offset, alignment);
  }
  void use_registers(TRegisterType type, std::initializer_list<int> supers) { a64_use_registers(cg, type, supers); }

  tprocinfo* procinfo = nullptr;

 private:
  a64settingsguard* settings_ = nullptr;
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
