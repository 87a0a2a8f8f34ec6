// Tests of the AArch64 operations: immediates and their register fallback,
// re-extension of small results, shifts and rotations, overflow
// information and its check, bit scans, comparisons with constants, jumps,
// calls and the floating-point exception check.
#include <gtest/gtest.h>

#if defined(QXC_CPU_AARCH64)

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "aarch64_cgops_fixture.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "cpu/aarch64/aasmcpu.h"
#include "driver/globals.h"

namespace qxc::testing_a64 {
namespace {

using qxc_test::internal_error_of;

// Checks the operations the generator emits in two ways: by exact rows where the choice of
// instructions matters, and by running the list in an a64machine where the computed value or the
// path taken matters. A path is observed through calls, which the machine records by name: a call
// to the overflow routine, or to a marker placed behind a branch, tells which way the code went.
// Overflow information passes from a checked operation to the check through a tlocation, and both
// go into the same list, one after the other. Operations that cannot be emitted are expected to
// end in an internal error with a given code.
class A64OpsTest : public A64OpsFixture {
 protected:
  bool called(const a64machine& machine, const char* name) {
    return std::find(machine.calls.begin(), machine.calls.end(), name) != machine.calls.end();
  }
  // Label names are generated, so expected rows have to be built from the label itself.
  std::string label_name(TAsmLabel* label) { return label->name_text().str(); }
};

// A negative constant becomes the opposite operation on its magnitude, as add and sub immediates
// are unsigned 12-bit values, optionally shifted left by 12. That is why 4096 is encoded as 1
// shifted, while 4097 needs bits from both parts and goes through a register. Results narrower
// than 32 bits are extended again when the operation can spill over: 255 + 1 gives 256 in a w
// register, and uxtb brings it back to 0. An and with 15 cannot spill, so no extension follows.
TEST_F(A64OpsTest, ConstantOperationsUseImmediatesWhereTheyFit) {
  struct Case {
    const char* what;
    topcg op;
    TCgSize size;
    aint value;
    // When the constant needs a register, it is loaded first and takes number 1; the destination
    // then is 2 and the source 3. Rotating left by n is written as rotating right by width - n, so
    // 8 of 64 becomes 56.
    std::vector<a64row> rows;  // destination first, then source, then any new register
  } cases[] = {
      {"add -5 subtracts 5", OP_ADD, OS_32, -5, {{A_SUB, PF_None, C_None, "w%1, w%2, #5"}}},
      {"subtract -8 adds 8", OP_SUB, OS_64, -8, {{A_ADD, PF_None, C_None, "x%1, x%2, #8"}}},
      {"add 4096 is a shifted immediate", OP_ADD, OS_32, 4096, {{A_ADD, PF_None, C_None, "w%1, w%2, #1, lsl #12"}}},
      {"add 4097 goes through a register",
       OP_ADD,
       OS_32,
       4097,
       {{A_MOVZ, PF_None, C_None, "w%1, #4097"}, {A_ADD, PF_None, C_None, "w%2, w%3, w%1"}}},
      {"an 8-bit add is re-extended",
       OP_ADD,
       OS_8,
       1,
       {{A_ADD, PF_None, C_None, "w%1, w%2, #1"}, {A_UXT, PF_B, C_None, "w%1, w%1"}}},
      {"a signed 16-bit subtract is sign-extended",
       OP_SUB,
       OS_S16,
       3,
       {{A_SUB, PF_None, C_None, "w%1, w%2, #3"}, {A_SXT, PF_H, C_None, "w%1, w%1"}}},
      {"an 8-bit and is not re-extended", OP_AND, OS_8, 15, {{A_AND, PF_None, C_None, "w%1, w%2, #15"}}},
      {"a 32-bit and keeps the low 32 bits of the mask",
       OP_AND,
       OS_32,
       static_cast<aint>(0xFFFFFFFF00FF00FFull),
       {{A_AND, PF_None, C_None, "w%1, w%2, #0xff00ff"}}},
      {"shift left by 0 is a move", OP_SHL, OS_32, 0, {{A_MOV, PF_None, C_None, "w%1, w%2"}}},
      {"shift right by 3", OP_SHR, OS_64, 3, {{A_LSR, PF_None, C_None, "x%1, x%2, #3"}}},
      {"rotate left by 8 is rotate right by 56", OP_ROL, OS_64, 8, {{A_ROR, PF_None, C_None, "x%1, x%2, #56"}}},
      {"a multiplication goes through a register",
       OP_IMUL,
       OS_S32,
       10,
       {{A_MOVZ, PF_None, C_None, "w%1, #10"}, {A_MUL, PF_None, C_None, "w%2, w%3, w%1"}}},
      {"an 8-bit multiplication is re-extended once",
       OP_MUL,
       OS_8,
       10,
       {{A_MOVZ, PF_None, C_None, "w%1, #10"},
        {A_MUL, PF_None, C_None, "w%2, w%3, w%1"},
        {A_UXT, PF_B, C_None, "w%2, w%2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list.free_all_items();
    const TRegister source = cg->new_integer_register(&list, c.size);
    const TRegister destination = cg->new_integer_register(&list, c.size);
    // The source comes before the destination in the call, while the emitted instruction names the
    // destination first.
    cg->operation_constant_register_to_register(&list, c.op, c.size, c.value, source, destination);
    EXPECT_EQ(rows_of(list), c.rows);
  }
}

// The first source is the right-hand operand: with s1 = 3 and s2 = 10 a subtraction gives 7.
// AArch64 has no rotate left by a register, so the amount is subtracted from the width: left by 8
// is right by 24. An amount of 0 becomes 32, which rorv takes modulo 32, so the value is
// unchanged.
TEST_F(A64OpsTest, RegisterOperationsPutTheSecondSourceFirst) {
  struct Case {
    const char* what;
    topcg op;
    TCgSize size;
    std::vector<a64row> rows;  // from registers d := s2 op s1
  } cases[] = {
      {"subtract", OP_SUB, OS_64, {{A_SUB, PF_None, C_None, "x%1, x%2, x%3"}}},
      {"shift left by a register", OP_SHL, OS_32, {{A_LSLV, PF_None, C_None, "w%1, w%2, w%3"}}},
      {"a signed 8-bit add is sign-extended",
       OP_ADD,
       OS_S8,
       {{A_ADD, PF_None, C_None, "w%1, w%2, w%3"}, {A_SXT, PF_B, C_None, "w%1, w%1"}}},
      {"rotate left is rotate right by width - amount",
       OP_ROL,
       OS_32,
       {{A_MOVZ, PF_None, C_None, "w%1, #32"},
        {A_SUB, PF_None, C_None, "w%1, w%1, w%2"},
        {A_RORV, PF_None, C_None, "w%3, w%4, w%1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list.free_all_items();
    const TRegister s1 = cg->new_integer_register(&list, c.size);
    const TRegister s2 = cg->new_integer_register(&list, c.size);
    const TRegister d = cg->new_integer_register(&list, c.size);
    cg->operation_register_register_to_register(&list, c.op, c.size, s1, s2, d);
    EXPECT_EQ(rows_of(list), c.rows);
  }
  // Negation has one source and goes through the two-register form. The narrow result needs the
  // extension here too: the negation of 1 is 0xFFFFFFFF in a w register and 0xFF as an 8-bit
  // value.
  list.free_all_items();
  const TRegister s = cg->new_integer_register(&list, OS_8);
  const TRegister d = cg->new_integer_register(&list, OS_8);
  cg->operation_register_register(&list, OP_NEG, OS_8, s, d);
  EXPECT_EQ(rows_of(list), (std::vector<a64row>{{A_NEG, PF_None, C_None, "w%1, w%2"}, {A_UXT, PF_B, C_None, "w%1, w%1"}}));
}

// The codes matter as much as the failure: they tell which check refused the request. Rotate left
// and rotate right of narrow values have different codes, and so have the constant and the
// register form of a rotation. A constant shift has to be smaller than the width, so 32 is refused
// for 32 bits and 64 for 64 bits.
TEST_F(A64OpsTest, ImpossibleOperationsAreInternalErrors) {
  struct Case {
    const char* what;
    std::function<void(tcgaarch64*, TAsmList*, TRegister, TRegister)> emit;
    std::int32_t code;
  } cases[] = {
      {"32-bit shift left by 32",
       [](tcgaarch64* g, TAsmList* l, TRegister a, TRegister b) {
         g->operation_constant_register_to_register(l, OP_SHL, OS_32, 32, a, b);
       },
       2014112101},
      {"64-bit arithmetic shift by 64",
       [](tcgaarch64* g, TAsmList* l, TRegister a, TRegister b) {
         g->operation_constant_register_to_register(l, OP_SAR, OS_64, 64, a, b);
       },
       2014112101},
      {"16-bit constant rotation",
       [](tcgaarch64* g, TAsmList* l, TRegister a, TRegister b) {
         g->operation_constant_register_to_register(l, OP_ROL, OS_16, 3, a, b);
       },
       2014112104},
      {"negation with a constant",
       [](tcgaarch64* g, TAsmList* l, TRegister a, TRegister) { g->operation_constant_register(l, OP_NEG, OS_32, 1, a); },
       200306011},
      {"8-bit register rotation",
       [](tcgaarch64* g, TAsmList* l, TRegister a, TRegister b) {
         g->operation_register_register_to_register(l, OP_ROL, OS_8, a, a, b);
       },
       2014111005},
      {"16-bit register rotate right",
       [](tcgaarch64* g, TAsmList* l, TRegister a, TRegister b) {
         g->operation_register_register_to_register(l, OP_ROR, OS_16, a, a, b);
       },
       2014111006},
      {"no operation in register form",
       [](tcgaarch64* g, TAsmList* l, TRegister a, TRegister b) {
         g->operation_register_register_to_register(l, OP_NONE, OS_32, a, a, b);
       },
       2014111007},
      {"division with overflow flags",
       [](tcgaarch64* g, TAsmList* l, TRegister a, TRegister b) {
         tlocation overflow;
         g->operation_register_register_to_register_checked(l, OP_DIV, OS_64, a, a, b, true, overflow);
       },
       2014122101},
      {"overflow check without a location",
       [](tcgaarch64* g, TAsmList* l, TRegister, TRegister) {
         // LOC_VOID means that there is no result location to check; the variant that takes
         // overflow information separately has its own code, 2014112304, for missing information.
         tlocation loc;
         clear_location(loc, LOC_VOID, OS_NO);
         g->emit_overflow_check(l, loc, nullptr);
       },
       2014112303},
      {"self adjustment", [](tcgaarch64* g, TAsmList* l, TRegister, TRegister) { g->adjust_self_parameter(l, nullptr, 8); },
       2013020102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TRegister a = cg->new_integer_register(&list, OS_64);
    const TRegister b = cg->new_integer_register(&list, OS_64);
    // Nothing reads the list here, so whatever a refused operation has emitted may stay in it for
    // the next case.
    EXPECT_EQ(internal_error_of([&] { c.emit(cg, &list, a, b); }), c.code);
  }
}

// Runs d := x op y (or x op value) with overflow flags and the overflow
// check, and tells whether the check called the overflow routine.
struct a64ops_overflow_case {
  const char* what;
  topcg op;
  TCgSize size;
  // Left operand, with y as the right one. Signed values are stored as their 64-bit patterns, so
  // -5 is written as a cast.
  std::uint64_t x;
  std::uint64_t y;
  // The low 64 bits of the true result, expected in the destination even when the operation
  // overflows.
  std::uint64_t result;
  bool overflow;
};

TEST_F(A64OpsTest, MultiplicationsReportOverflowThroughTheFlags) {
  list.free_all_items();
  const TRegister s1 = cg->new_integer_register(&list, OS_S64);
  const TRegister s2 = cg->new_integer_register(&list, OS_S64);
  const TRegister d = cg->new_integer_register(&list, OS_S64);
  tlocation overflow;
  // A signed product fits in 64 bits exactly when its high half repeats the sign bit of its low
  // half. For 2^32 * 2^31 = 2^63 the high half is 0 but the low half shifted right by 63 is all
  // ones, so the comparison gives "ne" and overflow is reported. For -2^32 * 2^31 = -2^63 both are
  // all ones, and the product fits.
  cg->operation_register_register_to_register_checked(&list, OP_IMUL, OS_S64, s1, s2, d, true, overflow);
  EXPECT_EQ(overflow.kind, LOC_FLAGS);
  EXPECT_EQ(overflow.resflags, F_NE);
  // The high half of the product against the sign of the low half.
  EXPECT_EQ(rows_of(list), (std::vector<a64row>{{A_SMULH, PF_None, C_None, "x%1, x%2, x%3"},
                                                {A_MUL, PF_None, C_None, "x%4, x%2, x%3"},
                                                {A_ASR, PF_None, C_None, "x%5, x%4, #63"},
                                                {A_CMP, PF_None, C_None, "x%1, x%5"}}));

  const std::uint64_t p31 = std::uint64_t{1} << 31, p32 = std::uint64_t{1} << 32;
  const a64ops_overflow_case cases[] = {
      {"signed 2^32 * 2^31", OP_IMUL, OS_S64, p32, p31, p32 * p31, true},
      {"signed -2^32 * 2^31", OP_IMUL, OS_S64, static_cast<std::uint64_t>(-static_cast<std::int64_t>(p32)), p31,
       std::uint64_t{1} << 63, false},
      {"signed 3 * -5", OP_IMUL, OS_S64, 3, static_cast<std::uint64_t>(-5), static_cast<std::uint64_t>(-15), false},
      {"unsigned 2^32 * 2^32", OP_MUL, OS_64, p32, p32, 0, true},
      {"unsigned 2^32 * 2^31", OP_MUL, OS_64, p32, p31, p32 * p31, false},
      {"unsigned add past 2^64", OP_ADD, OS_64, ~std::uint64_t{0}, 2, 1, true},
      {"unsigned subtract below 0", OP_SUB, OS_64, 1, 2, ~std::uint64_t{0}, true},
      {"signed add past 2^63", OP_ADD, OS_S64, std::uint64_t{1} << 62, std::uint64_t{1} << 62,
       std::uint64_t{1} << 63, true},
      {"signed add", OP_ADD, OS_S64, static_cast<std::uint64_t>(-7), 3, static_cast<std::uint64_t>(-4), false},
  };
  // Without this switch the check emits nothing, and the cases that expect a call would fail.
  current_settings.local_switches.include(cs_check_overflow);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    list.free_all_items();
    const TRegister a = cg->new_integer_register(&list, c.size);
    const TRegister b = cg->new_integer_register(&list, c.size);
    const TRegister r = cg->new_integer_register(&list, c.size);
    // b is passed first because the first source is the right-hand operand, so r becomes a - b for
    // a subtraction; 1 - 2 then wraps to all ones and counts as unsigned overflow.
    cg->operation_register_register_to_register_checked(&list, c.op, c.size, b, a, r, true, overflow);
    tlocation loc;
    clear_location(loc, LOC_REGISTER, c.size);
    // Has to follow the operation directly: the overflow information is a condition on the
    // processor flags, and an instruction in between that sets flags would destroy it.
    cg->emit_overflow_check_with_location(&list, loc, nullptr, overflow);
    a64machine machine;
    machine.write(a, c.x);
    machine.write(b, c.y);
    ASSERT_TRUE(machine.run(list)) << machine.failure;
    EXPECT_EQ(machine.read(r), c.result);
    EXPECT_EQ(called(machine, "KZR_OVERFLOW"), c.overflow);
  }
}

TEST_F(A64OpsTest, OverflowCheckBranchesOverTheErrorCallOnTheInvertedFlags) {
  tlocation loc;
  clear_location(loc, LOC_REGISTER, OS_64);
  tlocation overflow;
  clear_location(overflow, LOC_FLAGS, OS_NO);
  // F_NE stands for "overflow happened", so the branch around the error call must use the opposite
  // condition, eq.
  overflow.resflags = F_NE;
  cg->emit_overflow_check_with_location(&list, loc, nullptr, overflow);
  EXPECT_TRUE(list.is_empty()) << "nothing without overflow checking";

  current_settings.local_switches.include(cs_check_overflow);
  cg->emit_overflow_check_with_location(&list, loc, nullptr, overflow);
  const std::vector<a64row> rows = rows_of(list);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].op, A_B);
  EXPECT_EQ(rows[0].cond, C_EQ);
  EXPECT_EQ(rows[1], (a64row{A_BL, PF_None, C_None, "KZR_OVERFLOW"}));
  // The branch target has to be the label placed right after the call; comparing it with the
  // branch's own operand avoids relying on the generated name.
  EXPECT_EQ(rows[2], (a64row{A_NONE, PF_None, C_None, rows[0].operands + ":"}));
  EXPECT_TRUE(static_cast<taicpu*>(list.first)->is_jump);

  // With checking switched on, missing overflow information is an error and is not taken as "no
  // overflow".
  clear_location(overflow, LOC_VOID, OS_NO);
  EXPECT_EQ(internal_error_of([&] { cg->emit_overflow_check_with_location(&list, loc, nullptr, overflow); }),
            2014112304);
}

// Adding a negative constant as a subtraction of its magnitude reverses the
// carry, and -2^63 is its own magnitude: the check must still report
// overflow exactly when the true result does not fit.
TEST_F(A64OpsTest, CheckedConstantOperationsReportOverflowAsWritten) {
  const std::uint64_t min64 = std::uint64_t{1} << 63;
  const std::uint64_t all = ~std::uint64_t{0};
  // The constants are 64-bit patterns, so all ones is 2^64 - 1 for a qword. Added to 0 it fits;
  // added to 1 it gives 2^64, which wraps to 0 and overflows. For int64, -1 + low(int64) is -2^63
  // - 1 and wraps to the largest value, while -1 - low(int64) is 2^63 - 1 and just fits.
  const a64ops_overflow_case cases[] = {
      {"qword + $FFFFFFFFFFFFFFFF from 0", OP_ADD, OS_64, 0, all, all, false},
      {"qword + $FFFFFFFFFFFFFFFF from 1", OP_ADD, OS_64, 1, all, 0, true},
      {"qword - $FFFFFFFFFFFFFFFF from 0", OP_SUB, OS_64, 0, all, 1, true},
      {"qword - $FFFFFFFFFFFFFFFF from all ones", OP_SUB, OS_64, all, all, 0, false},
      {"qword + 7 at the top", OP_ADD, OS_64, all - 6, 7, 0, true},
      {"qword + 7 below the top", OP_ADD, OS_64, all - 7, 7, all, false},
      {"int64 + low(int64) from -1", OP_ADD, OS_S64, all, min64, min64 - 1, true},
      {"int64 + low(int64) from 0", OP_ADD, OS_S64, 0, min64, min64, false},
      {"int64 - low(int64) from 0", OP_SUB, OS_S64, 0, min64, min64, true},
      {"int64 - low(int64) from -1", OP_SUB, OS_S64, all, min64, all - min64, false},
      {"int64 + -5 from low(int64) + 4", OP_ADD, OS_S64, min64 + 4, static_cast<std::uint64_t>(-5), min64 - 1, true},
      {"int64 + -5 from 0", OP_ADD, OS_S64, 0, static_cast<std::uint64_t>(-5), static_cast<std::uint64_t>(-5),
       false},
  };
  current_settings.local_switches.include(cs_check_overflow);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    list.free_all_items();
    const TRegister a = cg->new_integer_register(&list, c.size);
    const TRegister r = cg->new_integer_register(&list, c.size);
    tlocation overflow;
    // The cast turns the pattern into a signed constant, so all ones arrives as -1 whether the
    // operation is signed or not. The size passed along is what tells the two meanings apart.
    cg->operation_constant_register_to_register_checked(&list, c.op, c.size, static_cast<aint>(c.y), a, r, true,
                                                        overflow);
    ASSERT_EQ(overflow.kind, LOC_FLAGS);
    tlocation loc;
    clear_location(loc, LOC_REGISTER, c.size);
    cg->emit_overflow_check_with_location(&list, loc, nullptr, overflow);
    a64machine machine;
    machine.write(a, c.x);
    ASSERT_TRUE(machine.run(list)) << machine.failure;
    EXPECT_EQ(machine.read(r), c.result);
    EXPECT_EQ(called(machine, "KZR_OVERFLOW"), c.overflow);
  }
  // Where the test keeps its meaning the magnitude is still subtracted.
  list.free_all_items();
  const TRegister a = cg->new_integer_register(&list, OS_S64);
  const TRegister r = cg->new_integer_register(&list, OS_S64);
  tlocation overflow;
  // For a signed operation x + -5 and x - 5 have the same true result, so the signed overflow flag
  // means the same for both, and the shorter immediate form stays usable.
  cg->operation_constant_register_to_register_checked(&list, OP_ADD, OS_S64, -5, a, r, true, overflow);
  EXPECT_EQ(rows_of(list), (std::vector<a64row>{{A_SUB, PF_S, C_None, "x%1, x%2, #5"}}));
  EXPECT_EQ(overflow.resflags, F_VS);
}

// An index counts from the lowest bit. In 0x00F0 bits 4 to 7 are set, so the lowest scan gives 4
// and the highest 7. A zero input has no set bit and gives 255, which no real index can reach.
TEST_F(A64OpsTest, BitScanGivesTheIndexOr255) {
  struct Case {
    bool reverse;
    TCgSize size;
    std::uint64_t value;
    std::uint64_t index;
  } cases[] = {
      {false, OS_32, 0, 255},           {true, OS_64, 0, 255},
      {false, OS_64, 1, 0},             {true, OS_32, 0x80000000u, 31},
      {false, OS_64, std::uint64_t{1} << 63, 63}, {true, OS_64, 0x00F0, 7},
      {false, OS_32, 0x00F0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + (c.reverse ? " highest" : " lowest"));
    list.free_all_items();
    const TRegister source = cg->new_integer_register(&list, c.size);
    const TRegister destination = cg->new_integer_register(&list, OS_32);
    cg->bit_scan_register(&list, c.reverse, c.size, OS_32, source, destination);
    a64machine machine;
    machine.write(source, c.value);
    ASSERT_TRUE(machine.run(list)) << machine.failure;
    EXPECT_EQ(machine.read(destination), c.index);
  }
  list.free_all_items();
  const TRegister source = cg->new_integer_register(&list, OS_32);
  const TRegister destination = cg->new_integer_register(&list, OS_32);
  cg->bit_scan_register(&list, true, OS_32, OS_32, source, destination);
  // clz counts from the top, and for counts from 0 to 31 the eor with 31 equals 31 - count:
  // 0x80000000 has count 0 and gives 31. The eor leaves the flags of the cmp intact, so csinv can
  // still select on them. For a zero input it picks the inverse of wzr, all ones, which the final
  // uxtb cuts down to 255.
  EXPECT_EQ(rows_of(list), (std::vector<a64row>{{A_CMP, PF_None, C_None, "w%1, #0"},
                                                {A_CLZ, PF_None, C_None, "w%2, w%1"},
                                                {A_EOR, PF_None, C_None, "w%2, w%2, #31"},
                                                {A_CSINV, PF_None, C_None, "w%2, w%2, wzr, ne"},
                                                {A_UXT, PF_B, C_None, "w%2, w%2"}}));
}

// cmp takes no negative immediate. cmn adds its operand to the register and sets flags from the
// sum, so r + 1 is zero exactly when r is -1.
TEST_F(A64OpsTest, ComparisonWithMinusOneIsACompareNegativeOfOne) {
  TAsmLabel* label = nullptr;
  current_asmdata->create_jump_label(label);
  const TRegister r = cg->new_integer_register(&list, OS_64);
  cg->compare_constant_register_and_branch(&list, OS_64, OC_EQ, -1, r, label);
  EXPECT_EQ(rows_of(list), (std::vector<a64row>{{A_CMN, PF_None, C_None, "x%1, #1"},
                                                {A_B, PF_None, C_EQ, label_name(label)}}));
  EXPECT_TRUE(static_cast<taicpu*>(list.last)->is_jump);
}

// Compare-negative of the most negative value would set the overflow flag
// the other way; every comparison must branch as the values compare.
TEST_F(A64OpsTest, ComparisonsWithConstantsBranchAsTheValuesCompare) {
  // Each value serves both as the constant and as the register content. That makes 9 * 9 pairs for
  // 64 bits and 7 * 7 for 32 bits, each under ten comparisons, 1300 runs in all. The values
  // include the extremes, their neighbours and constants of different sizes and signs.
  struct Width {
    TCgSize size;
    std::vector<std::int64_t> values;
  } widths[] = {
      {OS_S64, {INT64_MIN, INT64_MIN + 1, -4096, -5, -1, 0, 1, 4097, INT64_MAX}},
      {OS_S32, {INT32_MIN, INT32_MIN + 1, -70000, -1, 0, 5, INT32_MAX}},
  };
  const TOpCmp comparisons[] = {OC_EQ, OC_NE, OC_GT, OC_LT, OC_GTE, OC_LTE, OC_A, OC_B, OC_AE, OC_BE};
  for (const Width& w : widths) {
    const bool is64 = w.size == OS_S64;
    // Gives the register pattern at the width under test: a 32-bit -1 becomes 0xFFFFFFFF with the
    // upper half clear. The unsigned comparisons use the same patterns.
    const auto as_unsigned = [is64](std::int64_t x) {
      return is64 ? static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(static_cast<std::uint32_t>(x));
    };
    for (std::int64_t value : w.values)
      for (TOpCmp cmp : comparisons) {
        list.free_all_items();
        TAsmLabel* label = nullptr;
        current_asmdata->create_jump_label(label);
        const TRegister r = cg->new_integer_register(&list, w.size);
        cg->compare_constant_register_and_branch(&list, w.size, cmp, value, r, label);
        // The marker call stands between the branch and its label, so it is recorded exactly when
        // the branch is not taken.
        cg->call_routine_by_name(&list, "not_taken", false);
        cg->emit_label(&list, label);
        for (std::int64_t x : w.values) {
          const std::uint64_t ux = as_unsigned(x), uv = as_unsigned(value);
          bool expected = false;
          // Signed and unsigned orders differ as soon as one side is negative: for -1 against 5 at
          // 32 bits OC_GT is false, but OC_A is true, since 0xFFFFFFFF is above 5.
          switch (cmp) {
            case OC_EQ: expected = x == value; break;
            case OC_NE: expected = x != value; break;
            case OC_GT: expected = x > value; break;
            case OC_LT: expected = x < value; break;
            case OC_GTE: expected = x >= value; break;
            case OC_LTE: expected = x <= value; break;
            case OC_A: expected = ux > uv; break;
            case OC_B: expected = ux < uv; break;
            case OC_AE: expected = ux >= uv; break;
            case OC_BE: expected = ux <= uv; break;
            default: break;
          }
          // The code is emitted once for a constant and comparison, then run for each register
          // value. A new machine each time keeps calls of an earlier run out of the record.
          a64machine machine;
          machine.write(r, ux);
          ASSERT_TRUE(machine.run(list)) << machine.failure;
          EXPECT_EQ(!called(machine, "not_taken"), expected)
              << x << " against " << value << " by comparison " << static_cast<int>(cmp) << " at "
              << tcgsize_name(w.size).str();
        }
      }
  }
}

TEST_F(A64OpsTest, JumpsCallsAndFlags) {
  // Created before the table, because expected rows contain its name and several cases capture it.
  // In these cases the label is never placed, which does no harm as their lists are not run.
  TAsmLabel* label = nullptr;
  current_asmdata->create_jump_label(label);
  const std::string l = label_name(label);
  struct Case {
    const char* what;
    std::function<void(tcgaarch64*, TAsmList*)> emit;
    // Expected last row. Code before it, such as the cmp ahead of a conditional branch, is not
    // compared.
    a64row row;
    // Whether the last instruction must be marked as a jump. Calls return to the following
    // instruction and are not marked.
    bool jump;
  } cases[] = {
      {"call by name", [](tcgaarch64* g, TAsmList* t) { g->call_routine_by_name(t, "KZR_HELPER", false); },
       {A_BL, PF_None, C_None, "KZR_HELPER"}, false},
      {"call through a register",
       [](tcgaarch64* g, TAsmList* t) { g->call_routine_by_register(t, g->new_address_register(t, OS_64)); },
       {A_BLR, PF_None, C_None, "x%1"}, false},
      {"jump to a symbol", [](tcgaarch64* g, TAsmList* t) { g->jump_to_symbol(t, "ELSEWHERE"); },
       {A_B, PF_None, C_None, "ELSEWHERE"}, true},
      {"jump to a label", [label](tcgaarch64* g, TAsmList* t) { g->jump_always(t, label); },
       {A_B, PF_None, C_None, l}, true},
      {"jump on carry", [label](tcgaarch64* g, TAsmList* t) { g->jump_on_flags(t, F_CS, label); },
       {A_B, PF_None, C_HS, l}, true},
      {"jump on an unsigned comparison",
       [label](tcgaarch64* g, TAsmList* t) {
         g->compare_register_register_and_branch(t, OS_64, OC_BE, g->new_integer_register(t, OS_64),
                                                 g->new_integer_register(t, OS_64), label);
       },
       {A_B, PF_None, C_LS, l}, true},
      {"flags into a register",
       [](tcgaarch64* g, TAsmList* t) { g->flags_to_register(t, OS_32, F_LT, g->new_integer_register(t, OS_32)); },
       {A_CSET, PF_None, C_None, "w%1, lt"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list.free_all_items();
    c.emit(cg, &list);
    ASSERT_NE(list.last, nullptr);
    EXPECT_EQ(rows_of(list).back(), c.row);
    EXPECT_EQ(static_cast<taicpu*>(list.last)->is_jump, c.jump);
  }
  // The comparison of two registers compares the second with the first.
  list.free_all_items();
  const TRegister r1 = cg->new_integer_register(&list, OS_64);
  const TRegister r2 = cg->new_integer_register(&list, OS_64);
  // The first register is the right-hand operand, so this tests r2 < r1. With r1 = 5 and r2 = 3
  // the branch is taken; with the operands exchanged it would test 5 < 3 and reach the marker
  // call.
  cg->compare_register_register_and_branch(&list, OS_64, OC_LT, r1, r2, label);
  EXPECT_EQ(rows_of(list).front(), (a64row{A_CMP, PF_None, C_None, "x%1, x%2"}));
  a64machine machine;
  machine.write(r1, 5);
  machine.write(r2, 3);
  cg->call_routine_by_name(&list, "not_taken", false);
  cg->emit_label(&list, label);
  ASSERT_TRUE(machine.run(list)) << machine.failure;
  EXPECT_FALSE(called(machine, "not_taken")) << "3 < 5 jumps";
  // A weak call leaves the symbol weak.
  cg->call_routine_by_name(&list, "WEAK_HELPER", true);
  EXPECT_EQ(current_asmdata->find_symbol("WEAK_HELPER")->binding, AB_WEAK_EXTERNAL);
}

TEST_F(A64OpsTest, FpuExceptionCheckReadsTheCumulativeErrorBits) {
  // Forced by the first argument, yet nothing is emitted: the switch comes before the force.
  cg->check_fpu_exceptions(&list, true, false);
  EXPECT_TRUE(list.is_empty()) << "nothing without the exception check";

  current_settings.local_switches.include(cs_check_fpu_exceptions);
  // The second flag asks for the pending mark to be cleared, the first one forces the check. With
  // neither pending work nor force there is nothing to check.
  cg->check_fpu_exceptions(&list, false, true);
  EXPECT_TRUE(list.is_empty()) << "nothing without pending floating-point work unless forced";

  // Pending work alone is enough to get the check, which then clears the mark, so that the same
  // work is not checked twice.
  procinfo->fpu_work_pending = true;
  cg->check_fpu_exceptions(&list, false, true);
  EXPECT_FALSE(procinfo->fpu_work_pending) << "cleared";
  const std::vector<a64row> rows = rows_of(list);
  // Stops here on any other count, since the next statement reads the fifth row.
  ASSERT_EQ(rows.size(), 5u);
  // The label's name, without the colon of its row.
  const std::string done = rows[4].operands.substr(0, rows[4].operands.size() - 1);
  // The check jumps over the call when the masked status is zero. The and with 7 keeps the three
  // lowest bits: 0x98 leaves 0 and passes, while 0x11 leaves 1 and raises although an ignored bit
  // is set too.
  EXPECT_EQ(rows, (std::vector<a64row>{{A_MRS, PF_None, C_None, "x%1, fpsr"},
                                       {A_AND, PF_None, C_None, "x%2, x%1, #7"},
                                       {A_CBZ, PF_None, C_None, "x%2, " + done},
                                       {A_BL, PF_None, C_None, "KZR_THROWFPUEXCEPTION"},
                                       {A_NONE, PF_None, C_None, done + ":"}}));
  // Invalid operation, division by zero and overflow raise; underflow,
  // inexact and input-denormal do not, nor the bits above them.
  for (const auto& [status, raises] :
       {std::pair<std::uint64_t, bool>{0, false}, {0x01, true}, {0x02, true}, {0x04, true}, {0x08, false},
        {0x10, false}, {0x80, false}, {0x98, false}, {0x11, true}, {0x100, false}}) {
    a64machine machine;
    // The status register is the sequence's one input, so nothing else has to be written before
    // the run.
    machine.write(NR_FPSR, status);
    ASSERT_TRUE(machine.run(list)) << machine.failure;
    EXPECT_EQ(called(machine, "KZR_THROWFPUEXCEPTION"), raises) << "fpsr " << status;
  }
}

}  // namespace
}  // namespace qxc::testing_a64

#endif
