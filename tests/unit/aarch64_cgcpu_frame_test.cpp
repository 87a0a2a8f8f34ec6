// Tests of the AArch64 routine frames and block copies: the saving and
// restoring of callee-saved registers around the locals, the frame without
// locals, sp-based variables moved onto x29 for nested routines, and block
// copies unrolled, as loops and through the run-time move routine.
#include <gtest/gtest.h>

#if defined(QXC_CPU_AARCH64)

#include <cstdint>
#include <string>
#include <vector>

#include "aarch64_cgops_fixture.h"
#include "codegen/cgutils.h"
#include "codegen/rgobj.h"
#include "cpu/aarch64/cpupi.h"
#include "driver/globals.h"
#include "codegen/aasmdata.h"
#include "fixturesystem.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc::testing_a64 {
namespace {

using qxc_test::internal_error_of;

// Emits routine entries, routine exits and block copies, then checks them in two ways: against
// expected rows, and by running the same list in an a64machine and looking at registers, memory
// and recorded calls. The frame tests share one layout: x29 and x30 are pushed and x29 takes sp,
// then the callee-saved pairs are pushed, then sp drops by the locals rounded up to 16. Inline
// copies go through a64frame_check_copy, which compares bytes. Copies that end in a call use a
// set-up of their own, A64MoveCallTest, and are judged by the call's arguments.
constexpr TRegister a64frame_x(int n) { return make_register(R_INTREGISTER, static_cast<TSuperRegister>(n), R_SUBQ); }
constexpr TRegister a64frame_d(int n) { return make_register(R_MMREGISTER, static_cast<TSuperRegister>(n), R_SUBMMD); }

// Where sp points when a routine is entered in the interpreter.
constexpr std::uint64_t a64frame_stack_top = 0x800;

using A64FrameTest = A64OpsFixture;

// Integer registers are pushed before vector registers and popped in the reverse order. A register
// left without a partner is stored twice, as in stp x21, x21, so that the push still takes 16
// bytes and sp stays 16-byte aligned; a single ldr that steps sp by 16 restores it. With no saved
// registers the exit can take sp straight from x29. With pairs below x29 it has to add the locals
// back instead, or sp would jump past the saved values.
TEST_F(A64FrameTest, EntryAndExitSaveTheUsedCalleeSavedRegistersInPairs) {
  struct Case {
    const char* what;
    std::vector<int> integers;
    std::vector<int> vectors;
    // Bytes as requested, before rounding: 40 becomes 48 and 5000 becomes 5008. As 5008 is above
    // 4095 and no multiple of 4096, it fits neither form of the add and sub immediate and has to
    // be loaded into x16.
    aint locals;
    std::vector<a64row> entry;
    std::vector<a64row> exit;
  } cases[] = {
      {"40 bytes of locals with x19 to x21",
       {19, 20, 21},
       {},
       40,
       {{A_STP, PF_None, C_None, "x29, x30, [sp, #-16]!"},
        {A_MOV, PF_None, C_None, "x29, sp"},
        {A_STP, PF_None, C_None, "x19, x20, [sp, #-16]!"},
        {A_STP, PF_None, C_None, "x21, x21, [sp, #-16]!"},
        {A_SUB, PF_None, C_None, "sp, sp, #48"}},
       {{A_ADD, PF_None, C_None, "sp, sp, #48"},
        {A_LDR, PF_None, C_None, "x21, [sp], #16"},
        {A_LDP, PF_None, C_None, "x19, x20, [sp], #16"},
        {A_LDP, PF_None, C_None, "x29, x30, [sp], #16"},
        {A_RET, PF_None, C_None, ""}}},
      {"no saved registers and no locals",
       {},
       {},
       0,
       {{A_STP, PF_None, C_None, "x29, x30, [sp, #-16]!"}, {A_MOV, PF_None, C_None, "x29, sp"}},
       {{A_LDP, PF_None, C_None, "x29, x30, [sp], #16"}, {A_RET, PF_None, C_None, ""}}},
      {"locals only: sp comes back from x29",
       {},
       {},
       16,
       {{A_STP, PF_None, C_None, "x29, x30, [sp, #-16]!"},
        {A_MOV, PF_None, C_None, "x29, sp"},
        {A_SUB, PF_None, C_None, "sp, sp, #16"}},
       {{A_MOV, PF_None, C_None, "sp, x29"},
        {A_LDP, PF_None, C_None, "x29, x30, [sp], #16"},
        {A_RET, PF_None, C_None, ""}}},
      {"vector registers without locals, integers in odd number",
       {19, 22, 28},
       {8, 9, 15},
       0,
       {{A_STP, PF_None, C_None, "x29, x30, [sp, #-16]!"},
        {A_MOV, PF_None, C_None, "x29, sp"},
        {A_STP, PF_None, C_None, "x19, x22, [sp, #-16]!"},
        {A_STP, PF_None, C_None, "x28, x28, [sp, #-16]!"},
        {A_STP, PF_None, C_None, "d8, d9, [sp, #-16]!"},
        {A_STP, PF_None, C_None, "d15, d15, [sp, #-16]!"}},
       {{A_LDR, PF_None, C_None, "d15, [sp], #16"},
        {A_LDP, PF_None, C_None, "d8, d9, [sp], #16"},
        {A_LDR, PF_None, C_None, "x28, [sp], #16"},
        {A_LDP, PF_None, C_None, "x19, x22, [sp], #16"},
        {A_LDP, PF_None, C_None, "x29, x30, [sp], #16"},
        {A_RET, PF_None, C_None, ""}}},
      {"locals beyond an immediate go through x16",
       {19},
       {},
       5000,
       {{A_STP, PF_None, C_None, "x29, x30, [sp, #-16]!"},
        {A_MOV, PF_None, C_None, "x29, sp"},
        {A_STP, PF_None, C_None, "x19, x19, [sp, #-16]!"},
        {A_MOVZ, PF_None, C_None, "x16, #5008"},
        {A_SUB, PF_None, C_None, "sp, sp, x16"}},
       {{A_MOVZ, PF_None, C_None, "x16, #5008"},
        {A_ADD, PF_None, C_None, "sp, sp, x16"},
        {A_LDR, PF_None, C_None, "x19, [sp], #16"},
        {A_LDP, PF_None, C_None, "x29, x30, [sp], #16"},
        {A_RET, PF_None, C_None, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Registers marked as used for one case must not be saved in the next: the second case expects
    // no saves at all, right after one that marked x19 to x21.
    restart_session();
    for (int n : c.integers) a64_use_registers(cg, R_INTREGISTER, {n});
    for (int n : c.vectors) a64_use_registers(cg, R_MMREGISTER, {n});
    // Two lists, so that the test can overwrite registers between running the entry and running
    // the exit.
    TAsmList entry, exit;
    cg->emit_routine_entry(&entry, c.locals, false);
    cg->emit_routine_exit(&exit, 0, false);
    EXPECT_EQ(rows_of(entry), c.entry);
    EXPECT_EQ(rows_of(exit), c.exit);

    // Entry, a body that clobbers every saved register, exit: everything is
    // back, sp included.
    a64machine machine;
    machine.write(NR_SP, a64frame_stack_top);
    machine.write(NR_X29, 0x1234);
    machine.write(NR_X30, 0x5678);
    // Each register gets a value of its own, x19 for example 0x1013 and d8 0x2008, so that a
    // restore into the wrong register of a pair shows up as well as a missing one.
    for (int n : c.integers) machine.write(a64frame_x(n), 0x1000u + static_cast<std::uint64_t>(n));
    for (int n : c.vectors) machine.write(a64frame_d(n), 0x2000u + static_cast<std::uint64_t>(n));
    ASSERT_TRUE(machine.run(entry)) << machine.failure;
    // x29 was set right after the first push, so its distance to sp is the rounded locals plus 16
    // bytes per pair, with an odd count rounded up. For 40 bytes and x19 to x21 that is 48 + 16 *
    // 2 = 80.
    EXPECT_EQ(machine.read(NR_X29) - machine.read(NR_SP),
              static_cast<std::uint64_t>((c.locals + 15) / 16 * 16 + 16 * ((c.integers.size() + 1) / 2) +
                                         16 * ((c.vectors.size() + 1) / 2)));
    for (int n : c.integers) machine.write(a64frame_x(n), 0);
    for (int n : c.vectors) machine.write(a64frame_d(n), 0);
    // The exit runs on the same machine, as the saved values lie in that machine's memory and sp
    // and x29 must be where the entry left them.
    ASSERT_TRUE(machine.run(exit)) << machine.failure;
    EXPECT_EQ(machine.read(NR_SP), a64frame_stack_top);
    EXPECT_EQ(machine.read(NR_X29), 0x1234u);
    EXPECT_EQ(machine.read(NR_X30), 0x5678u);
    for (int n : c.integers) EXPECT_EQ(machine.read(a64frame_x(n)), 0x1000u + static_cast<std::uint64_t>(n));
    for (int n : c.vectors) EXPECT_EQ(machine.read(a64frame_d(n)), 0x2000u + static_cast<std::uint64_t>(n));
  }
}

TEST_F(A64FrameTest, RoutineWithoutStackFrameOnlyReturns) {
  // A used callee-saved register and non-zero sizes are given on purpose: the request for no stack
  // frame has to win over both, leaving an empty entry and a bare ret.
  use_registers(R_INTREGISTER, {19});
  cg->emit_routine_entry(&list, 32, true);
  EXPECT_TRUE(list.is_empty());
  cg->emit_routine_exit(&list, 16, true);
  EXPECT_EQ(rows_of(list), (std::vector<a64row>{{A_RET, PF_None, C_None, ""}}));
}

// With nested routines the entry rewrites sp-based locations to the same address seen from x29.
// Here x29 lies 64 above the final sp, so sp + 8 becomes x29 - 56 and sp + 40 becomes x29 - 24.
// Without nested routines the locations stay as they were placed.
TEST_F(A64FrameTest, SpBasedVariablesMoveOntoTheFramePointerUnderNestedRoutines) {
  // Gives a variable its stack location by hand, before the entry is emitted, because the entry is
  // what may rewrite it.
  const auto place = [](tabstractnormalvarsym* var, TRegister base, std::int64_t offset) {
    clear_reference_location(var->local_loc, LOC_REFERENCE, OS_64, 8, tvolatilityset{});
    var->local_loc.reference.base = base;
    var->local_loc.reference.offset = offset;
  };
  for (bool nested : {false, true}) {
    SCOPED_TRACE(nested ? "with a nested routine" : "without nested routines");
    restart_session();
    tprocdef* def = create<tprocdef>(2, false);
    auto* local = create<tlocalvarsym>("i", vs_value, nullptr, tvaroptions{});
    auto* other = create<tlocalvarsym>("j", vs_value, nullptr, tvaroptions{});
    auto* parameter = create<tparavarsym>("p", static_cast<std::uint16_t>(10), vs_value, nullptr, tvaroptions{});
    // The two locals and the parameter go into different symbol tables, so the test fails if the
    // rewriting covers just one of the tables.
    def->local_table->insert_symbol(local, false);
    def->local_table->insert_symbol(other, false);
    def->parameter_table->insert_symbol(parameter, false);
    place(local, NR_SP, 8);
    place(other, NR_X29, 16);
    place(parameter, NR_SP, 40);
    // The entry is given no symbols as arguments; it can reach these variables through the current
    // routine's definition.
    procinfo->procdef = def;
    if (nested) {
      tprocinfo* inner = create<tcpuprocinfo>(procinfo);
      // Adds the inner routine unless creating it with the outer one as parent has already
      // registered it, which would otherwise list it twice.
      if (!procinfo->has_nested_routines()) procinfo->add_nested_routine(inner);
    }
    use_registers(R_INTREGISTER, {19});
    cg->emit_routine_entry(&list, 40, false);
    // 48 bytes of locals and one saved pair lie between sp and x29.
    EXPECT_EQ(local->local_loc.reference.base, nested ? NR_X29 : NR_SP);
    EXPECT_EQ(local->local_loc.reference.offset, nested ? 8 - 64 : 8);
    EXPECT_EQ(parameter->local_loc.reference.base, nested ? NR_X29 : NR_SP);
    EXPECT_EQ(parameter->local_loc.reference.offset, nested ? 40 - 64 : 40);
    // This variable was based on x29 from the start, so its offset must not be shifted a second
    // time.
    EXPECT_EQ(other->local_loc.reference.base, NR_X29);
    EXPECT_EQ(other->local_loc.reference.offset, 16);
    // Detached before the definition is freed, so that the routine information does not keep a
    // pointer to a deleted object.
    procinfo->procdef = nullptr;
    free_object(def);
    list.free_all_items();
  }
}

// Copies n bytes from 0x100 + source offset to 0x300 + destination offset
// and checks every byte, the guard bytes around the destination and the
// base registers, which a copy must leave as they were.
void a64frame_check_copy(TAsmList& list, TRegister source_base, TRegister destination_base, aint n,
                         std::int64_t source_offset, std::int64_t destination_offset) {
  // Source bytes follow i * 7 + 1 modulo 256: 1, 8, 15 and so on. As 7 is odd, the 256 values are
  // all different, so a byte taken from the wrong place is noticed. The value 0 first comes at
  // index 73, beyond what the inline copies here read, so a destination byte that was never
  // written cannot pass as copied.
  a64machine machine;
  for (std::size_t i = 0; i < 0x100; ++i) machine.memory[0x100 + i] = static_cast<std::uint8_t>(i * 7 + 1);
  machine.write(source_base, 0x100);
  machine.write(destination_base, 0x300);
  // A failed ASSERT leaves this helper but not the test that called it; the test's loop goes on
  // with its next case.
  ASSERT_TRUE(machine.run(list)) << machine.failure;
  const std::uint64_t from = 0x100 + static_cast<std::uint64_t>(source_offset);
  const std::uint64_t to = 0x300 + static_cast<std::uint64_t>(destination_offset);
  for (aint i = 0; i < n; ++i)
    ASSERT_EQ(machine.memory[to + static_cast<std::uint64_t>(i)], machine.memory[from + static_cast<std::uint64_t>(i)])
        << "byte " << i;
  // The bytes just before and just after the destination must still be 0. For 6 bytes at offset 5
  // these are 0x304 and 0x30B.
  EXPECT_EQ(machine.memory[to - 1], 0);
  EXPECT_EQ(machine.memory[to + static_cast<std::uint64_t>(n)], 0);
  // Loops step an address after each access, so they have to work on copies of the bases; stepping
  // the bases themselves would break later uses of the same references.
  EXPECT_EQ(machine.read(source_base), 0x100u);
  EXPECT_EQ(machine.read(destination_base), 0x300u);
  // No recorded call means that the copy was done inline and not handed to the run-time routine.
  EXPECT_TRUE(machine.calls.empty());
}

// Loads are grouped before stores within one access width: 64 bytes give four ldp and then four
// stp. When the width changes, the stores of the wider part come first, as with 3 bytes at
// alignment 2, where the halfword is stored before the last byte is loaded.
TEST_F(A64FrameTest, SmallCopiesAreUnrolledLoadsBeforeStores) {
  struct Case {
    const char* what;
    aint length;
    std::uint8_t alignment;
    std::vector<TAsmOp> opcodes;
  } cases[] = {
      {"16 bytes at 8 are one pair", 16, 8, {A_LDP, A_STP}},
      {"64 bytes at 8 are four pairs", 64, 8, {A_LDP, A_LDP, A_LDP, A_LDP, A_STP, A_STP, A_STP, A_STP}},
      {"3 bytes at 2 are 2 and 1", 3, 2, {A_LDR, A_STR, A_LDR, A_STR}},
      {"8 bytes at 8 are one access", 8, 8, {A_LDR, A_STR}},
      {"12 bytes at 4 are a pair of words and a word", 12, 4, {A_LDP, A_STP, A_LDR, A_STR}},
      {"4 bytes at 1 are four bytes", 4, 1, {A_LDR, A_LDR, A_LDR, A_LDR, A_STR, A_STR, A_STR, A_STR}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list.free_all_items();
    const treference source = base_reference(0, c.alignment);
    const treference destination = base_reference(0, c.alignment);
    cg->copy_block(&list, source, destination, c.length);
    std::vector<TAsmOp> opcodes;
    // The table pins the order of opcodes; registers and offsets are pinned for two of the cases
    // below.
    for (const a64row& row : rows_of(list)) opcodes.push_back(row.op);
    EXPECT_EQ(opcodes, c.opcodes);
    a64frame_check_copy(list, source.base, destination.base, c.length, 0, 0);
  }
  list.free_all_items();
  const treference source = base_reference(0, 8);
  const treference destination = base_reference(0, 8);
  cg->copy_block(&list, source, destination, 16);
  // Virtual registers are numbered by appearance, so the loaded pair takes 1 and 2, and the two
  // bases, created earlier, take 3 and 4.
  EXPECT_EQ(rows_of(list), (std::vector<a64row>{{A_LDP, PF_None, C_None, "x%1, x%2, [x%3]"},
                                                {A_STP, PF_None, C_None, "x%1, x%2, [x%4]"}}));
  list.free_all_items();
  const treference source2 = base_reference(0, 2);
  const treference destination2 = base_reference(0, 2);
  cg->copy_block(&list, source2, destination2, 3);
  EXPECT_EQ(rows_of(list), (std::vector<a64row>{{A_LDR, PF_H, C_None, "w%1, [x%2]"},
                                                {A_STR, PF_H, C_None, "w%1, [x%3]"},
                                                {A_LDR, PF_B, C_None, "w%4, [x%2, #2]"},
                                                {A_STR, PF_B, C_None, "w%4, [x%3, #2]"}}));
}

// These lengths lie between the unrolled copies and the calls: 4 bytes at alignment 1 are
// unrolled, 7 loop and 9 call the move routine. Size optimisation makes 48 bytes at alignment 8
// loop, although 64 are unrolled without it.
TEST_F(A64FrameTest, MediumCopiesAreLoops) {
  struct Case {
    const char* what;
    aint length;
    std::uint8_t alignment;
    bool optimise_size;
    // Full rounds, the length divided by the step: 40 / 16 gives 2 with 8 bytes left as a tail,
    // and 13 / 2 gives 6 with one byte left.
    std::int64_t rounds;
    TAsmOp load;
    std::int64_t step;
  } cases[] = {
      {"48 bytes at 8 under size optimisation", 48, 8, true, 3, A_LDP, 16},
      {"7 bytes at 1", 7, 1, false, 7, A_LDR, 1},
      {"6 bytes at 1, offsets on both sides", 6, 1, false, 6, A_LDR, 1},
      {"40 bytes at 8 under size optimisation: two rounds and a tail", 40, 8, true, 2, A_LDP, 16},
      {"13 bytes at 2: six halfwords and a byte", 13, 2, false, 6, A_LDR, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list.free_all_items();
    // The switch lives in global settings, so each case sets or clears it; otherwise the second
    // case would inherit size optimisation from the first.
    if (c.optimise_size) current_settings.optimizer_switches.include(cs_opt_size);
    else current_settings.optimizer_switches.exclude(cs_opt_size);
    // Picks out the 6-byte case by its length, to cover references whose offset is not zero.
    const std::int64_t offset = c.length == 6 ? 5 : 0;
    const treference source = base_reference(static_cast<std::int32_t>(offset), c.alignment);
    const treference destination = base_reference(static_cast<std::int32_t>(offset), c.alignment);
    cg->copy_block(&list, source, destination, c.length);
    const std::vector<a64row> rows = rows_of(list);
    // A loop is recognised by three signs: the round count loaded as a constant, a cbnz, and a
    // load that steps its address by the step size afterwards. Matching the end of the operand
    // text with its "#" keeps a count of 2 from matching #12.
    bool counted = false, looped = false, stepped = false;
    for (const a64row& row : rows) {
      if (row.op == A_MOVZ && row.operands.ends_with("#" + std::to_string(c.rounds))) counted = true;
      if (row.op == A_CBNZ) looped = true;
      if (row.op == c.load && row.operands.ends_with("], #" + std::to_string(c.step))) stepped = true;
    }
    EXPECT_TRUE(counted && looped && stepped) << ::testing::PrintToString(rows);
    a64frame_check_copy(list, source.base, destination.base, c.length, offset, offset);
  }
}

class A64MoveCallTest : public testing_nodes::SystemUnitFixture {
 protected:
  // The session needs a current assembler data, so the data is created and made current first.
  // Each global is saved before it is changed.
  void SetUp() override {
    SystemUnitFixture::SetUp();
    cgbase_initialisation();
    saved_assembler_ = target_assembler;
    target_assembler.label_prefix = ".L";
    data_ = create<TAsmData>(&module_name_);
    current_asmdata = data_;
    saved_module_switches_ = current_settings.module_switches;
    current_settings.module_switches.exclude(cs_compilesystem);
    settings_ = new a64settingsguard;
    session_ = new a64session;
  }
  // Undoes the set-up in reverse: the session goes while the assembler data is still current, and
  // the data is freed after the global pointer to it is cleared.
  void TearDown() override {
    list.free_all_items();
    delete session_;
    delete settings_;
    current_settings.module_switches = saved_module_switches_;
    current_asmdata = nullptr;
    free_object(data_);
    target_assembler = saved_assembler_;
    SystemUnitFixture::TearDown();
  }
  tcgaarch64* cg() { return session_->cg; }

  TAsmList list;

 private:
  // The assembler data is given the address of this string, so the string is a member and outlives
  // it.
  shortstring module_name_{"TESTUNIT"};
  TAsmData* data_ = nullptr;
  tasminfo saved_assembler_{};
  tmoduleswitches saved_module_switches_;
  a64settingsguard* settings_ = nullptr;
  a64session* session_ = nullptr;
};

// The machine records the call by name, so the test checks the arguments and not the copied bytes.
// The source has offset 8, which makes x0 0x108 and shows that the offset is added to the base
// before the call.
TEST_F(A64MoveCallTest, LargeCopiesCallTheMoveRoutine) {
  struct Case {
    const char* what;
    aint length;
    std::uint8_t alignment;
  } cases[] = {
      {"72 bytes at 8", 72, 8},
      {"9 bytes at 1", 9, 1},
      {"1000 bytes at 16", 1000, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list.free_all_items();
    const treference source = a64_base_reference(cg(), &list, 8, c.alignment);
    const treference destination = a64_base_reference(cg(), &list, 0, c.alignment);
    cg()->copy_block(&list, source, destination, c.length);
    a64machine machine;
    machine.write(source.base, 0x100);
    machine.write(destination.base, 0x300);
    ASSERT_TRUE(machine.run(list)) << machine.failure;
    EXPECT_EQ(machine.calls, (std::vector<std::string>{"KZR_MOVE"}));
    // Source, destination and length in the first three argument registers.
    EXPECT_EQ(machine.read(NR_X0), 0x108u);
    EXPECT_EQ(machine.read(a64frame_x(1)), 0x300u);
    EXPECT_EQ(machine.read(a64frame_x(2)), static_cast<std::uint64_t>(c.length));
  }
}

}  // namespace
}  // namespace qxc::testing_a64

#endif
