// Whole AArch64 routines: the frames the entry and exit code build, as the
// assembler sees them, and routines linked with C and run under qemu, where
// they must agree with the same functions written in C.
#include <gtest/gtest.h>

#if defined(QXC_CPU_AARCH64)

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "aarch64_run_fixture.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/paramgr.h"
#include "codegen/rgobj.h"
#include "codegen/tgobj.h"
#include "cpu/aarch64/aasmcpu.h"
#include "driver/globals.h"
#include "ncg/ncgutil.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc::testing_a64run {
namespace {

using AArch64Routine = AArch64RunFixture;

// The instructions between the routine's first and last line of the
// disassembly.
std::string a64routine_lines(const std::vector<const char*>& lines) {
  // Each expected instruction ends in a newline, as in the text disassembly() builds, so a test
  // can compare the whole routine with one equality.
  std::string out;
  for (const char* line : lines) out += std::string(line) + "\n";
  return out;
}

// After the allocation: spill slots were reserved above the 40000-byte
// buffer that the routine's frame starts with.
void a64routine_expect_spills_beyond_the_buffer() { EXPECT_GT(current_tg->last_temp, 40000); }

// ---------------------------------------------------------------------------
// Frames

TEST_F(AArch64Routine, AnEmptyRoutineOnlySavesAndRestoresTheFrameAndLinkRegisters) {
  // With no parameters, locals or used callee-saved registers there is nothing below the frame
  // record, so the exact match also proves that no sub or add on sp slipped in.
  ta64routinebuilder routine(declare_routine("qx_empty", void_type, {}));
  routine.finish();
  ASSERT_TRUE(assemble_routines());
  EXPECT_EQ(disassembly(), a64routine_lines({"stp x29, x30, [sp, #-16]!", "mov x29, sp", "ldp x29, x30, [sp], #16",
                                             "ret"}));
}

// Checks the layout from the top down: frame record, pairs of callee-saved registers, then the
// locals. The exit code has to undo these in exactly the reverse order.
TEST_F(AArch64Routine, LocalsAndCalleeSavedRegistersAreSavedInPairsBelowTheFrameRecord) {
  tprocdef* def = declare_routine("qx_frame", void_type, {});
  add_local(def, "buffer", tarraydef::shared_array_of(byte_type, 40));
  ta64routinebuilder routine(def);
  // The callback runs after allocation and before the entry and exit code are generated. Marking
  // x19 to x21 as used at that point makes both see three callee-saved registers, although the
  // body itself is empty.
  routine.finish([] {
    for (std::uint8_t n : {19, 20, 21}) current_cg->allocators[R_INTREGISTER]->used_in_routine.include(n);
  });
  ASSERT_TRUE(assemble_routines());
  // The 40-byte buffer is rounded up to 48 (0x30) because sp must stay 16-byte aligned. An odd
  // register count leaves x21 without a partner, so it is stored twice to fill its 16-byte slot
  // and reloaded once with a post-increment of 16.
  EXPECT_EQ(disassembly(),
            a64routine_lines({"stp x29, x30, [sp, #-16]!", "mov x29, sp", "stp x19, x20, [sp, #-16]!",
                              "stp x21, x21, [sp, #-16]!", "sub sp, sp, #0x30", "add sp, sp, #0x30",
                              "ldr x21, [sp], #16", "ldp x19, x20, [sp], #16", "ldp x29, x30, [sp], #16", "ret"}));
}

TEST_F(AArch64Routine, AFrameBeyondTheImmediateRangeIsAllocatedThroughTheScratchRegister) {
  tprocdef* def = declare_routine("qx_big_frame", void_type, {});
  // 5000 rounds up to 5008, the next multiple of 16, while an unshifted add or sub immediate ends
  // at 4095.
  add_local(def, "buffer", tarraydef::shared_array_of(byte_type, 5000));
  ta64routinebuilder routine(def);
  routine.finish();
  ASSERT_TRUE(assemble_routines());
  const std::string code = disassembly();
  // 5008 bytes do not fit the 12-bit immediate of one sub.
  EXPECT_NE(code.find("x16"), std::string::npos) << code;
  // The second check is needed because x16 could appear for some other reason; here the
  // one-instruction immediate form must be absent too.
  EXPECT_EQ(code.find("sub sp, sp, #0x"), std::string::npos) << code;
}

// The option forbids a frame while the local asks for one. The expected outcome is a message plus
// a routine that consists of its return alone.
TEST_F(AArch64Routine, AFramelessRoutineWithLocalsIsReportedAndBuildsNoFrame) {
  tprocdef* def = declare_routine("qx_frameless", void_type, {});
  def->routine_options.include(po_nostackframe);
  add_local(def, "buffer", tarraydef::shared_array_of(byte_type, 8));
  // Messages left by earlier code would satisfy has_message() below, so the list is emptied before
  // the builder starts.
  testing_scanner::shown_messages.clear();
  ta64routinebuilder routine(def);
  routine.finish();
  EXPECT_TRUE(has_message(3324));
  ASSERT_TRUE(assemble_routines());
  EXPECT_EQ(disassembly(), "ret\n");
}

TEST_F(AArch64Routine, TheTemporariesCommentIsWrittenUnderAsmSource) {
  // The switch is global state, so it is turned on before any code is generated and off again at
  // the end. The check in between is an EXPECT, which does not leave the test early, so the reset
  // is reached.
  current_settings.global_switches.include(cs_asm_source);
  tprocdef* def = declare_routine("qx_commented", void_type, {});
  add_local(def, "buffer", tarraydef::shared_array_of(byte_type, 40));
  ta64routinebuilder routine(def);
  routine.finish();
  // Comments do not survive assembling, so this test looks at the assembler text instead of the
  // disassembly. The range ends at sp+40, the size of the buffer, not at the rounded frame size of
  // 48.
  const std::string text = write_assembler_text();
  EXPECT_NE(text.find("Temps allocated between sp+0 and sp+40"), std::string::npos) << text;
  current_settings.global_switches.exclude(cs_asm_source);
}

// ---------------------------------------------------------------------------
// Routines run with C

TEST_F(AArch64Routine, ConstantsOfEveryWidthAreReturnedAsCExpectsThem) {
  struct constant_case {
    const char* name;
    tdef* type;
    std::int64_t value;
  };
  // The values call for different ways of building a constant. 0x123456789ABCDEF0 has four
  // different non-zero halfwords, -2 is all ones but for bit 0, and 0xFFFF0000FFFF and
  // 0x5555555555555555 are repeating patterns that a logical immediate can encode. The narrower
  // types add sign and size: 0xFFFFFFFE has its top bit set at 32 bits, yet is a positive number.
  const constant_case cases[] = {
      {"qx_const_int64", int64_type, 0x123456789ABCDEF0},
      {"qx_const_minus2", int64_type, -2},
      {"qx_const_wide", int64_type, 0xFFFF0000FFFF},
      {"qx_const_pattern", int64_type, 0x5555555555555555},
      {"qx_const_longint", longint_type, -5},
      {"qx_const_cardinal", ulong_type, 0xFFFFFFFE},
      {"qx_const_word", word_type, 0xBEEF},
      {"qx_const_byte", byte_type, 200},
  };
  // Each pass adds one more routine to the same output, and the harness is linked once against all
  // of them after the loop.
  for (const auto& c : cases) {
    ta64routinebuilder routine(declare_routine(c.name, c.type, {}));
    const TRegister r = current_hlcg->new_register_matching_def(&routine.body, c.type);
    current_hlcg->load_constant_to_register(&routine.body, c.type, c.value, r);
    routine.return_register(c.type, r);
    routine.finish();
  }
  EXPECT_EQ(run_with_harness({"constants.c"}), 0);
}

TEST_F(AArch64Routine, ParametersArriveFromRegistersTheStackAndTheVectorRegisters) {
  // qx_nine: the sum of (i + 1) * a(i); the last parameter is on the stack.
  {
    // The block ends the builder's life before the next one starts, since a builder replaces the
    // current procedure info and temp generator and puts them back in its destructor.
    std::vector<std::pair<std::string, tdef*>> nine;
    for (int i = 0; i < 9; ++i) nine.emplace_back("a" + std::to_string(i), int64_type);
    ta64routinebuilder routine(declare_routine("qx_nine", int64_type, nine));
    // The first parameter has weight 1, so its register serves as the accumulator without a
    // multiplication. With all nine parameters equal to 1 the result is 1 + 2 + ... + 9 = 45.
    TRegister sum = routine.parameter_value(0);
    for (std::size_t i = 1; i < 9; ++i) {
      const TRegister a = routine.parameter_value(i);
      // Multiplying in place is allowed because parameter_value() copies an integer parameter into
      // a fresh register. Index 8, the one on the stack, gets weight 9.
      current_hlcg->operation_constant_register(&routine.body, OP_IMUL, int64_type, static_cast<aint>(i + 1), a);
      current_hlcg->operation_register_register(&routine.body, OP_ADD, int64_type, a, sum);
    }
    routine.return_register(int64_type, sum);
    routine.finish();
  }
  // qx_doubles: (a + b) * (c - d).
  {
    ta64routinebuilder routine(declare_routine(
        "qx_doubles", s64real_type, {{"a", s64real_type}, {"b", s64real_type}, {"c", s64real_type}, {"d", s64real_type}}));
    const TRegister a = routine.parameter_value(0);
    const TRegister b = routine.parameter_value(1);
    const TRegister c = routine.parameter_value(2);
    const TRegister d = routine.parameter_value(3);
    const TRegister sum = current_hlcg->new_register_matching_def(&routine.body, s64real_type);
    const TRegister difference = current_hlcg->new_register_matching_def(&routine.body, s64real_type);
    const TRegister product = current_hlcg->new_register_matching_def(&routine.body, s64real_type);
    // The arithmetic is appended as raw instructions, each with a destination of its own, so no
    // operand is overwritten before its last use. For (1, 2, 7, 3) the registers hold 3, 4 and
    // then 12.
    routine.body.append_item(taicpu::create_reg_reg_reg(A_FADD, sum, a, b));
    routine.body.append_item(taicpu::create_reg_reg_reg(A_FSUB, difference, c, d));
    routine.body.append_item(taicpu::create_reg_reg_reg(A_FMUL, product, sum, difference));
    routine.return_register(s64real_type, product);
    routine.finish();
  }
  // qx_widen: b + c + w + s at 64 bits, each widened from its own size.
  {
    ta64routinebuilder routine(declare_routine(
        "qx_widen", int64_type, {{"b", byte_type}, {"c", ulong_type}, {"w", word_type}, {"s", shortint_type}}));
    // Zero stands for "no register yet": the first widened value becomes the accumulator and the
    // other three are added to it.
    TRegister sum = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      tparavarsym* para = routine.parameter(i);
      const TRegister r = current_hlcg->new_register_matching_def(&routine.body, int64_type);
      // The location is read directly, not through parameter_value(), because that would load the
      // value at its declared size. Passing the parameter's type as source and Int64 as
      // destination makes this load do the extension: a byte of 255 adds 255, a shortint of -1
      // adds -1. The calling convention leaves the register bits above a small argument
      // unspecified, so they must not leak into the sum.
      current_hlcg->load_location_to_register(&routine.body, para->var_def, int64_type, para->local_loc, r);
      if (sum == 0)
        sum = r;
      else
        current_hlcg->operation_register_register(&routine.body, OP_ADD, int64_type, r, sum);
    }
    routine.return_register(int64_type, sum);
    routine.finish();
  }
  // qx_low_byte and qx_low_cardinal: the parameter plus one, at its own size.
  for (auto [name, type] : {std::pair<const char*, tdef*>{"qx_low_byte", byte_type}, {"qx_low_cardinal", ulong_type}}) {
    ta64routinebuilder routine(declare_routine(name, type, {{"x", type}}));
    const TRegister r = routine.parameter_value(0);
    // The addition is done at the parameter's own type, so it has to wrap there: a byte of 255
    // comes back as 0, not 256.
    current_hlcg->operation_constant_register(&routine.body, OP_ADD, type, 1, r);
    routine.return_register(type, r);
    routine.finish();
  }
  EXPECT_EQ(run_with_harness({"parameters.c"}), 0);
}

TEST_F(AArch64Routine, SpilledIntegersAndDoublesBeyondTheScaledOffsetRangeKeepTheirValues) {
  // The big local puts every spill slot above sp + 32760.
  {
    tprocdef* def = declare_routine("qx_spill_integers", int64_type, {{"x", int64_type}});
    // Locals get their place in the builder's constructor, so the buffer must be added to the
    // definition before the builder exists.
    add_local(def, "buffer", tarraydef::shared_array_of(byte_type, 40000));
    ta64routinebuilder routine(def);
    const TRegister x = routine.parameter_value(0);
    std::vector<TRegister> live;
    // All 29 values are computed before the first is used, which keeps them alive together and
    // leaves too few integer registers for them. Value i is x + 3 * i, so the total is 29 * x + 3
    // * 406 = 29 * x + 1218, and a slot that is lost or mixed up changes it.
    for (int i = 0; i < 29; ++i) {
      const TRegister v = current_hlcg->new_register_matching_def(&routine.body, int64_type);
      current_hlcg->operation_constant_register_to_register(&routine.body, OP_ADD, int64_type, 3 * i, x, v);
      live.push_back(v);
    }
    const TRegister sum = current_hlcg->new_register_matching_def(&routine.body, int64_type);
    current_hlcg->load_constant_to_register(&routine.body, int64_type, 0, sum);
    for (TRegister v : live) current_hlcg->operation_register_register(&routine.body, OP_ADD, int64_type, v, sum);
    routine.return_register(int64_type, sum);
    // The callback confirms that spilling really took place above the buffer. Without it the test
    // could pass with every value in a register and never touch a far offset.
    routine.finish(a64routine_expect_spills_beyond_the_buffer);
  }
  {
    tprocdef* def = declare_routine("qx_spill_doubles", s64real_type, {{"x", s64real_type}});
    add_local(def, "buffer", tarraydef::shared_array_of(byte_type, 40000));
    ta64routinebuilder routine(def);
    const TRegister x = routine.parameter_value(0);
    // The list starts with the parameter's own register and grows to 33 values, one more than the
    // 32 vector registers. Entry k holds (k + 1) * x, since each adds x to the one before it.
    std::vector<TRegister> live{x};
    for (int i = 1; i < 33; ++i) {
      const TRegister v = current_hlcg->new_register_matching_def(&routine.body, s64real_type);
      routine.body.append_item(taicpu::create_reg_reg_reg(A_FADD, v, live.back(), x));
      live.push_back(v);
    }
    // Every partial sum gets a new register, so the entries of the list are never overwritten. The
    // total is (1 + 2 + ... + 33) * x = 561 * x.
    TRegister sum = live.front();
    for (std::size_t i = 1; i < live.size(); ++i) {
      const TRegister next = current_hlcg->new_register_matching_def(&routine.body, s64real_type);
      routine.body.append_item(taicpu::create_reg_reg_reg(A_FADD, next, sum, live[i]));
      sum = next;
    }
    routine.return_register(s64real_type, sum);
    routine.finish(a64routine_expect_spills_beyond_the_buffer);
  }
  EXPECT_EQ(run_with_harness({"spills.c"}), 0);
}

TEST_F(AArch64Routine, ARangeCheckFailureCallsTheRunTimeRoutine) {
  // The call is resolved by name at link time. Checking the name first turns a changed mangling
  // into a clear message instead of an undefined symbol from the linker.
  ASSERT_EQ(name_of("kzr_rangeerror"), "SYSTEM_$$_kzr_rangeerror") << "the harness defines the routine under this name";
  // The switch has to be on while the check is generated; it is turned off once the routine is
  // finished, so later tests do not inherit it.
  current_settings.local_switches.include(cs_check_range);
  ta64routinebuilder routine(declare_routine("qx_checked_longint", longint_type, {{"x", int64_type}}));
  tparavarsym* x = routine.parameter(0);
  // The check comes before the narrowing load because it needs the full 64-bit value. Once the
  // value is cut down to a longint, the bits that show the overflow are gone.
  current_hlcg->emit_range_check(&routine.body, x->local_loc, int64_type, longint_type);
  const TRegister r = current_hlcg->new_register_matching_def(&routine.body, longint_type);
  current_hlcg->load_location_to_register(&routine.body, int64_type, longint_type, x->local_loc, r);
  routine.return_register(longint_type, r);
  routine.finish();
  current_settings.local_switches.exclude(cs_check_range);
  // Here 200 is the expected exit code, not 0. A missing tool or a failed build gives -1 from
  // run_with_harness(), so neither can be mistaken for the expected ending.
  EXPECT_EQ(run_with_harness({"rangecheck.c"}), 200);
}

TEST_F(AArch64Routine, RecordsGoInAndComeOutAsCPassesThem) {
  // qx_triple(a, b, c): the 24-byte record (a, b, c), returned through x8.
  {
    // A composite larger than 16 bytes is returned in memory whose address the caller passes in
    // x8. The size assertion makes sure that the record is on that side of the limit.
    trecorddef* triple = record_of("TTriple", {int64_type, int64_type, int64_type});
    ASSERT_EQ(triple->byte_size(), 24);
    ta64routinebuilder routine(
        declare_routine("qx_triple", triple, {{"a", int64_type}, {"b", int64_type}, {"c", int64_type}}));
    // The hidden result parameter is treated like any other record parameter: parameter_data()
    // turns it into a reference to the caller's memory, and the three fields go to offsets 0, 8
    // and 16.
    const treference result = parameter_data(routine, routine.result_parameter());
    for (std::size_t i = 0; i < 3; ++i) {
      const TRegister value = routine.parameter_value(i);
      treference field = result;
      field.offset += static_cast<std::int64_t>(8 * i);
      current_hlcg->store_register_to_reference(&routine.body, int64_type, int64_type, value, field);
    }
    // No return_register() call is needed, as the stores above have already put the result where
    // the caller expects it.
    routine.finish();
  }
  // qx_bytes(a, b, c): the bytes of 3-, 5- and 7-byte records by value,
  // each weighted by its place in the call.
  {
    std::vector<std::pair<std::string, tdef*>> records;
    // The sizes are not powers of two, so none of the records matches a single load or store
    // width. Byte fields keep them free of padding.
    for (int size : {3, 5, 7})
      records.emplace_back("r" + std::to_string(size),
                           record_of("TRec" + std::to_string(size), std::vector<tdef*>(size, byte_type)));
    // The expected size is read back from the digit in the name, "r3" giving 3, which limits this
    // list to sizes of one digit.
    for (const auto& [name, record] : records) ASSERT_EQ(record->byte_size(), static_cast<asizeint>(name[1] - '0'));
    ta64routinebuilder routine(declare_routine("qx_bytes", int64_type, records));
    const TRegister sum = current_hlcg->new_register_matching_def(&routine.body, int64_type);
    current_hlcg->load_constant_to_register(&routine.body, int64_type, 0, sum);
    // The weight runs on across the records: 1 to 3 for the first, 4 to 8 for the second and 9 to
    // 15 for the third. A swapped or shifted byte therefore changes the sum; with all bytes 1 it
    // is 120.
    int weight = 1;
    for (std::size_t i = 0; i < records.size(); ++i) {
      const treference data = parameter_data(routine, routine.parameter(i));
      for (asizeint b = 0; b < records[i].second->byte_size(); ++b) {
        // The offset is added to a copy, so that each byte is addressed from the start of the
        // record.
        treference at = data;
        at.offset += b;
        const TRegister value = current_hlcg->new_register_matching_def(&routine.body, int64_type);
        current_hlcg->load_reference_to_register(&routine.body, byte_type, int64_type, at, value);
        current_hlcg->operation_constant_register(&routine.body, OP_IMUL, int64_type, weight++, value);
        current_hlcg->operation_register_register(&routine.body, OP_ADD, int64_type, value, sum);
      }
    }
    routine.return_register(int64_type, sum);
    routine.finish();
  }
  EXPECT_EQ(run_with_harness({"records.c"}), 0);
}

TEST_F(AArch64Routine, SmallResultsFromCAreReadAtTheirOwnSize) {
  for (auto [name, callee_name, type] :
       {std::tuple<const char*, const char*, tdef*>{"qx_call_byte", "c_dirty_byte", byte_type},
        {"qx_call_cardinal", "c_dirty_cardinal", ulong_type}}) {
    // The callee is declared but gets no builder, so no code is generated for it and the linker
    // has to find it in the harness.
    tprocdef* callee = declare_routine(callee_name, type, {});
    ta64routinebuilder routine(declare_routine(name, int64_type, {}));
    tlocation small;
    // The location carries the callee's small size although the register is wider. The calling
    // convention leaves the upper bits of the register unspecified, so the conversion to Int64
    // below must extend from the declared type and not copy the whole register.
    clear_location(small, LOC_REGISTER, tcgsize_of_type(type));
    small.register_ = routine.call_function(callee);
    const TRegister wide = current_hlcg->new_register_matching_def(&routine.body, int64_type);
    current_hlcg->load_location_to_register(&routine.body, type, int64_type, small, wide);
    routine.return_register(int64_type, wide);
    routine.finish();
  }
  EXPECT_EQ(run_with_harness({"results.c"}), 0);
}

TEST_F(AArch64Routine, UnalignedAccessesAndRegisterPairsKeepEveryByte) {
  tdef* pointer = void_pointer_type;
  // qx_unaligned_load(p): the Int64 at p, which may lie at any address.
  {
    ta64routinebuilder routine(declare_routine("qx_unaligned_load", int64_type, {{"p", pointer}}));
    treference at;
    make_base_reference(at, routine.parameter_value(0), 0, no_temp_position, 1, tvolatilityset());
    const TRegister value = current_hlcg->new_register_matching_def(&routine.body, int64_type);
    current_hlcg->load_reference_to_register(&routine.body, int64_type, int64_type, at, value);
    routine.return_register(int64_type, value);
    routine.finish();
  }
  // qx_unaligned_store(p, value).
  {
    ta64routinebuilder routine(
        declare_routine("qx_unaligned_store", void_type, {{"p", pointer}, {"value", int64_type}}));
    treference at;
    // The alignment of 1 tells the code generator that nothing is known about the address. A
    // larger value would claim an alignment that the caller does not promise.
    make_base_reference(at, routine.parameter_value(0), 0, no_temp_position, 1, tvolatilityset());
    // The argument parameter_value(1) is evaluated before the call, so the instructions that fetch
    // the value land in the body ahead of the store.
    current_hlcg->store_register_to_reference(&routine.body, int64_type, int64_type, routine.parameter_value(1), at);
    routine.finish();
  }
  // qx_swap_pair(value): a 16-byte record in and out of a register pair,
  // its halves exchanged through a frame temporary.
  {
    trecorddef* pair = record_of("TPair16", {int64_type, int64_type});
    ta64routinebuilder routine(declare_routine("qx_swap_pair", pair, {{"value", pair}}));
    const treference data = parameter_data(routine, routine.parameter(0));
    treference swapped;
    // The temporary holds the exchanged record as a whole. Both halves are in memory before the
    // result registers are written, so writing one of them cannot destroy a half that is still to
    // be read.
    current_tg->allocate_temp(&routine.body, 16, 8, tt_normal, swapped);
    for (std::int64_t half : {0, 8}) {
      treference from = data;
      from.offset += half;
      treference to = swapped;
      // Offset 0 goes to 8 and offset 8 to 0, so (a, b) becomes (b, a).
      to.offset += 8 - half;
      const TRegister r = current_hlcg->new_register_matching_def(&routine.body, int64_type);
      current_hlcg->load_reference_to_register(&routine.body, int64_type, int64_type, from, r);
      current_hlcg->store_register_to_reference(&routine.body, int64_type, int64_type, r, to);
    }
    // return_register() describes a value in one register, which cannot express a 16-byte pair.
    // The result is therefore described as a 128-bit value in memory and loaded from there into
    // the result location.
    tlocation in_memory;
    clear_reference_location(in_memory, LOC_REFERENCE, OS_128, 8, tvolatilityset());
    in_memory.reference = swapped;
    current_hlcg->load_location_to_result_location(&routine.body, pair, in_memory,
                                                   paramanager->cached_result_location(routine.def, calleeside));
    // The slot is given back after the result has been loaded from it; released earlier, it could
    // be handed out again while still needed.
    current_tg->release_temp(&routine.body, swapped);
    routine.finish();
  }
  EXPECT_EQ(run_with_harness({"memory.c"}), 0);
}

TEST_F(AArch64Routine, BitFieldsInRegistersAndMemoryAgreeWithC) {
  tdef* pointer = void_pointer_type;
  // qx_field_u(c): bits 13..19 of c, unsigned.
  {
    ta64routinebuilder routine(declare_routine("qx_field_u", int64_type, {{"c", qword_type}}));
    // The initialiser gives the register, the first bit, the number of bits and the size of the
    // container. The value is (c >> 13) & 127, which fits the unsigned byte type used for the
    // field.
    const tsubsetregister field{routine.parameter_value(0), 13, 7, OS_64};
    const TRegister value = current_hlcg->new_register_matching_def(&routine.body, int64_type);
    current_hlcg->load_register_bitfield_to_register(&routine.body, byte_type, int64_type, field, value);
    routine.return_register(int64_type, value);
    routine.finish();
  }
  // qx_field_s(c): bits 40..44 of c, sign-extended.
  {
    ta64routinebuilder routine(declare_routine("qx_field_s", int64_type, {{"c", qword_type}}));
    const tsubsetregister field{routine.parameter_value(0), 40, 5, OS_64};
    const TRegister value = current_hlcg->new_register_matching_def(&routine.body, int64_type);
    // The signed field type asks for sign extension from the field's own top bit, bit 44: the
    // pattern 10000 becomes -16 and 11111 becomes -1.
    current_hlcg->load_register_bitfield_to_register(&routine.body, shortint_type, int64_type, field, value);
    routine.return_register(int64_type, value);
    routine.finish();
  }
  // qx_set_field(c, v): c with bits 20..31 replaced by the low bits of v.
  {
    ta64routinebuilder routine(
        declare_routine("qx_set_field", qword_type, {{"c", qword_type}, {"v", int64_type}}));
    // The register is kept in a variable because the store changes it in place. A second
    // parameter_value(0) would load the parameter again, without the new field.
    const TRegister container = routine.parameter_value(0);
    const tsubsetregister field{container, 20, 12, OS_64};
    // The field is 12 bits wide, so v = 0x1ABC stores 0xABC, and the bits of c outside 20..31 must
    // stay as they were.
    current_hlcg->store_register_to_register_bitfield(&routine.body, int64_type, word_type, routine.parameter_value(1),
                                                      field);
    routine.return_register(qword_type, container);
    routine.finish();
  }
  // qx_mem_field(p): the 11 bits from bit 11 of the memory at p.
  {
    ta64routinebuilder routine(declare_routine("qx_mem_field", int64_type, {{"p", pointer}}));
    tsubsetreference field{};
    make_base_reference(field.ref, routine.parameter_value(0), 0, no_temp_position, 4, tvolatilityset());
    // Bits 11 to 21 cross the 16-bit boundary, so although the value fits a word, the first
    // halfword at p does not hold all of it.
    field.start_bit = 11;
    field.bit_length = 11;
    const TRegister value = current_hlcg->new_register_matching_def(&routine.body, int64_type);
    current_hlcg->load_memory_bitfield_to_register(&routine.body, word_type, int64_type, field, value);
    routine.return_register(int64_type, value);
    routine.finish();
  }
  // qx_set_mem_field(p, v): those bits replaced by the low bits of v.
  {
    ta64routinebuilder routine(declare_routine("qx_set_mem_field", void_type, {{"p", pointer}, {"v", int64_type}}));
    tsubsetreference field{};
    make_base_reference(field.ref, routine.parameter_value(0), 0, no_temp_position, 4, tvolatilityset());
    field.start_bit = 11;
    field.bit_length = 11;
    // The neighbours, bits 0..10 and those from 22 up, share the same memory and must survive the
    // write. Bits of v above the eleventh are dropped: 0xFFF stores 0x7FF.
    current_hlcg->store_register_to_memory_bitfield(&routine.body, int64_type, word_type, routine.parameter_value(1),
                                                    field);
    routine.finish();
  }
  EXPECT_EQ(run_with_harness({"bitfields.c"}), 0);
}

}  // namespace
}  // namespace qxc::testing_a64run

#endif
