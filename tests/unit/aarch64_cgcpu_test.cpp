// Tests of the AArch64 low-level code generator: constant sequences, memory
// references made encodable, loads, stores, register moves, addresses,
// immediate operands, vector moves and the allocator set-up.
#include <gtest/gtest.h>

#if defined(QXC_CPU_AARCH64)

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "aarch64_cg_fixture.h"
#include "codegen/aasmbase.h"
#include "codegen/aasmdata.h"
#include "codegen/cg128.h"
#include "codegen/cgutils.h"
#include "codegen/procinfo.h"
#include "codegen/rgobj.h"
#include "cpu/aarch64/rgcpu.h"

namespace qxc::testing_a64 {
namespace {

using qxc_test::internal_error_of;
using rows_t = std::vector<a64row>;

// clear_reference comes first because it sets up the whole record; the three fields are filled in
// afterwards. The default alignment of 8 lets a quad word be accessed in one piece, while passing
// 4 makes a 64-bit access take the split path.
treference cgcpu_test_ref(TRegister base, aint offset, std::uint8_t alignment = 8,
                          taddressmode mode = AM_OFFSET) {
  treference ref;
  clear_reference(ref, alignment, tvolatilityset());
  ref.base = base;
  ref.offset = offset;
  ref.address_mode = mode;
  return ref;
}

// The offset stays 0, so a case that needs an index together with an offset sets the offset on the
// returned record. A base of 0 stands for no base register.
treference cgcpu_test_indexed(TRegister base, TRegister index, tshiftmode mode, std::uint8_t amount) {
  treference ref = cgcpu_test_ref(base, 0);
  ref.index = index;
  ref.shift_mode = mode;
  ref.shift_amount = amount;
  return ref;
}

using CgCpuTest = A64CgFixture;

// ---------------------------------------------------------------------------
// Constants.

struct constant_case {
  // The size also selects the destination view, x0 for OS_64 and w0 for the rest. The expected
  // rows are compared as exact text, so a shorter or merely equivalent sequence fails as well.
  TCgSize size;
  std::uint64_t value;
  rows_t expected;
};

// Pins the instruction choice, not only the value. For 0x1234FFFFFFFFFFFF the movn operand is the
// complement of the top chunk, 0xFFFF - 0x1234 = 60875. For -0x123456789 the movn operand is the
// low chunk of the complement, 0x6788 = 26504, which leaves every higher chunk all ones; movk then
// sets 0xDCBA and 0xFFFE, and the top chunk is already right.
TEST_F(CgCpuTest, ConstantSequencesOfTheKnownShapes) {
  // 0xFFFFFFFF as a 64-bit value is expected as a movn on w0: writing a w register clears bits 32
  // to 63, so inverting zero in 32 bits gives exactly this value in x0.
  const std::vector<constant_case> cases = {
      {OS_64, 0, {{A_MOVZ, PF_None, C_None, "x0, #0"}}},
      {OS_64, ~0ull, {{A_MOVN, PF_None, C_None, "x0, #0"}}},
      {OS_64, 0xFFFFFFFFull, {{A_MOVN, PF_None, C_None, "w0, #0"}}},
      {OS_64, 0x0000FFFF00000000ull, {{A_ORR, PF_None, C_None, "x0, xzr, #0xffff00000000"}}},
      {OS_32, 0x12345678, {{A_MOVZ, PF_None, C_None, "w0, #22136"}, {A_MOVK, PF_None, C_None, "w0, #4660, lsl #16"}}},
      {OS_64,
       0xFFFF0000FFFF1234ull,
       {{A_MOVZ, PF_None, C_None, "x0, #4660"}, {A_ORR, PF_None, C_None, "x0, x0, #0xffff0000ffff0000"}}},
      // The low 48 bits all ones: one movn of the top chunk.
      {OS_64, 0x1234FFFFFFFFFFFFull, {{A_MOVN, PF_None, C_None, "x0, #60875, lsl #48"}}},
      // Bits 16 to 31 repeated into the top chunk make a pattern; movk puts
      // the real top chunk back.
      {OS_64,
       0xABCD00FF00FF00FFull,
       {{A_ORR, PF_None, C_None, "x0, xzr, #0xff00ff00ff00ff"}, {A_MOVK, PF_None, C_None, "x0, #43981, lsl #48"}}},
      // A negative value above -2^48 is built inverted from movn.
      {OS_64,
       static_cast<std::uint64_t>(-0x123456789ll),
       {{A_MOVN, PF_None, C_None, "x0, #26504"},
        {A_MOVK, PF_None, C_None, "x0, #56506, lsl #16"},
        {A_MOVK, PF_None, C_None, "x0, #65534, lsl #32"}}},
      // Zero chunks are skipped.
      {OS_64,
       0x0001000000050002ull,
       {{A_MOVZ, PF_None, C_None, "x0, #2"},
        {A_MOVK, PF_None, C_None, "x0, #5, lsl #16"},
        {A_MOVK, PF_None, C_None, "x0, #1, lsl #48"}}},
      {OS_32, 0x00FF00FF, {{A_ORR, PF_None, C_None, "w0, wzr, #0xff00ff"}}},
  };
  for (const constant_case& c : cases) {
    TAsmList out;
    const TRegister r = c.size == OS_64 ? x(0) : w(0);
    cg->load_constant_to_register(&out, c.size, static_cast<aint>(c.value), r);
    EXPECT_EQ(rows_of(out), c.expected) << std::hex << c.value;
    out.free_all_items();
  }
}

// Every value of both widths comes out right in at most four instructions.
TEST_F(CgCpuTest, ConstantSequencesGiveTheValueInAtMostFourInstructions) {
  // These values sit on chunk borders: chunks that are all zeros, all ones or one bit away from
  // that, such as 0xFFFE beside 0xFFFF. A sequence that skips or inverts the wrong chunk shows up
  // here.
  std::vector<std::uint64_t> values = {0,
                                       1,
                                       65535,
                                       65536,
                                       0xFFFEFFFF,
                                       0xFFFF0000,
                                       0xFFFFFFFF,
                                       0x100000000ull,
                                       0x7FFFFFFFFFFFFFFFull,
                                       0x8000000000000000ull,
                                       0xFFFF0000FFFF0000ull,
                                       0xFFFF0000FFFFFFFFull,
                                       0xFFFF0000FFFEFFFFull,
                                       0xFFFEFFFFFFFFFFFFull,
                                       0xFFFF00000000FFFFull,
                                       0x0000FFFFFFFFFFFFull};
  // The negative values lie around -2^48, where the choice between the inverted and the plain
  // sequence changes, and around the 16-bit and 32-bit borders. -2^48 - 1 is the first value
  // beyond the limit.
  for (std::int64_t v : {std::int64_t{-1}, std::int64_t{-65536}, std::int64_t{-65537}, -(std::int64_t{1} << 48),
                         -(std::int64_t{1} << 48) - 1, -(std::int64_t{1} << 32), std::int64_t{-0x80000000LL}})
    values.push_back(static_cast<std::uint64_t>(v));
  // A fixed seed gives the same values on every run, so a failing constant can be reproduced.
  std::mt19937_64 random(20261228);
  const std::uint64_t chunk_choices[] = {0, 0xFFFF, 0x00FF, 0x8000};
  for (int i = 0; i < 3000; ++i) {
    // Plain random values rarely contain a zero or all-ones chunk, so they mostly exercise the
    // general path. Each round therefore adds a second value put together from chosen chunks.
    values.push_back(random());
    // Values made of typical chunks reach the zero-skipping and pattern paths.
    std::uint64_t v = 0;
    for (int c = 0; c < 4; ++c) {
      const std::uint64_t r = random();
      // Bit 2 of r decides between a typical chunk, picked by bits 0 and 1, and a random one from
      // bits 8 to 23. With r = 5 the chunk is chunk_choices[1] = 0xFFFF; with r = 0x123400 it is
      // 0x1234. For c = 1 it lands in bits 16 to 31.
      v |= ((r & 4) != 0 ? chunk_choices[r & 3] : (r >> 8) & 0xFFFF) << (16 * c);
    }
    values.push_back(v);
  }
  // OS_S32 runs beside OS_32 with the same inputs, so the signed size must give the same register
  // contents, without sign extension into the upper half.
  for (TCgSize size : {OS_64, OS_32, OS_S32}) {
    for (std::uint64_t v : values) {
      TAsmList out;
      const bool wide = size == OS_64;
      const TRegister r = wide ? x(3) : w(3);
      // For the 32-bit sizes the constant is passed zero-extended. 0x80000000 with OS_S32 thus
      // arrives as a positive aint, and x3 must afterwards hold 0x80000000, not
      // 0xFFFFFFFF80000000.
      const std::uint64_t given = wide ? v : v & 0xFFFFFFFFull;
      cg->load_constant_to_register(&out, size, static_cast<aint>(given), r);
      // A new interpreter for each value keeps register contents from an earlier sequence from
      // hiding a chunk that was never written.
      a64interpreter run;
      ASSERT_TRUE(run.run(out)) << run.failure << " for " << std::hex << given;
      // Four is the natural limit: a 64-bit value has four 16-bit chunks, and one movz with three
      // movk can set any of them.
      EXPECT_LE(run.steps, 4) << std::hex << given;
      // The full x3 is read even when w3 was the destination, which also checks that the upper
      // half ended up zero.
      EXPECT_EQ(run.value(x(3)), given) << std::hex << given << " size " << size;
      out.free_all_items();
    }
  }
}

// ---------------------------------------------------------------------------
// References, loads and stores.

TEST_F(CgCpuTest, ReferencesOutOfReachAreRewritten) {
  // Each row gives the access that is asked for and the exact instructions expected. In the rows,
  // %1 and %2 number the new registers in order of appearance, and the letter before them is only
  // the view, so w%1 and x%1 are the same register.
  struct reference_case {
    const char* what;
    TCgSize size;
    treference ref;
    rows_t expected;
  };
  // A reference with neither base nor index: its offset is the whole address. No load can encode
  // that, so the address has to go into a register first.
  treference absolute;
  clear_reference(absolute, 4, tvolatilityset());
  absolute.offset = 0x1000;
  // A far offset is split into a multiple of 4096, added to the base, and a rest that the load can
  // encode. 40000 is 9 * 4096 + 3136. For -300, below the unscaled limit of -256, it is -4096 +
  // 3796, so the rest stays positive and a multiple of 4. 0x1000001 does not fit 24 bits and needs
  // a full constant in a register. 32760 is 4095 * 8, the largest scaled offset for eight bytes.
  const std::vector<reference_case> cases = {
      {"unscaled offset 4", OS_64, cgcpu_test_ref(x(1), 4), {{A_LDUR, PF_None, C_None, "x0, [x1, #4]"}}},
      {"negative offset", OS_64, cgcpu_test_ref(x(1), -8), {{A_LDUR, PF_None, C_None, "x0, [x1, #-8]"}}},
      {"scaled offset", OS_64, cgcpu_test_ref(x(1), 32760), {{A_LDR, PF_None, C_None, "x0, [x1, #32760]"}}},
      {"offset 40000",
       OS_64,
       cgcpu_test_ref(x(1), 40000),
       {{A_ADD, PF_None, C_None, "x%1, x1, #9, lsl #12"}, {A_LDR, PF_None, C_None, "x0, [x%1, #3136]"}}},
      {"offset -300",
       OS_32,
       cgcpu_test_ref(x(1), -300),
       {{A_SUB, PF_None, C_None, "x%1, x1, #1, lsl #12"}, {A_LDR, PF_None, C_None, "w0, [x%1, #3796]"}}},
      {"offset 0x1000001",
       OS_64,
       cgcpu_test_ref(x(1), 0x1000001),
       {{A_MOVZ, PF_None, C_None, "x%1, #1"},
        {A_MOVK, PF_None, C_None, "x%1, #256, lsl #16"},
        {A_ADD, PF_None, C_None, "x%2, x1, x%1"},
        {A_LDR, PF_None, C_None, "x0, [x%2]"}}},
      {"index scaled by the access size", OS_32, cgcpu_test_indexed(x(1), x(2), SM_LSL, 2),
       {{A_LDR, PF_None, C_None, "w0, [x1, x2, lsl #2]"}}},
      {"index scaled otherwise",
       OS_32,
       cgcpu_test_indexed(x(1), x(2), SM_LSL, 1),
       {{A_ADD, PF_None, C_None, "x%1, x1, x2, lsl #1"}, {A_LDR, PF_None, C_None, "w0, [x%1]"}}},
      // The index is folded into the base first; the offset may still need
      // its own addition.
      {"scaled index with a far offset",
       OS_32,
       [] {
         // No AArch64 load takes base, index and offset together, and lsl #1 does not match a
         // four-byte access either, so this case needs two rewriting steps in a row.
         treference r = cgcpu_test_indexed(x(1), x(2), SM_LSL, 1);
         r.offset = 40000;
         return r;
       }(),
       {{A_ADD, PF_None, C_None, "x%1, x1, x2, lsl #1"},
        {A_ADD, PF_None, C_None, "x%2, x%1, #9, lsl #12"},
        {A_LDR, PF_None, C_None, "w0, [x%2, #3136]"}}},
      {"index without base", OS_64, cgcpu_test_indexed(0, x(2), SM_None, 0), {{A_LDR, PF_None, C_None, "x0, [x2]"}}},
      {"absolute address",
       OS_32,
       absolute,
       {{A_MOVZ, PF_None, C_None, "x%1, #4096"}, {A_LDR, PF_None, C_None, "w0, [x%1]"}}},
  };
  for (const reference_case& c : cases) {
    TAsmList out;
    // Source and destination size are the same, so no extension is emitted and the rows show the
    // effect of the address alone.
    cg->load_reference_to_register(&out, c.size, c.size, c.ref, c.size == OS_64 ? x(0) : w(0));
    EXPECT_EQ(rows_of(out), c.expected) << c.what;
    out.free_all_items();
  }
}

// Checks the arithmetic of the rewrite instead of its text. 0xFFFFF8 is 0xFFF000 + 0xFF8, near the
// end of what one shifted add can reach; -0xFFF000 is exactly 4095 pages down; INT64_MIN cannot be
// negated in 64 signed bits, so it tests the path for negative offsets at its limit.
TEST_F(CgCpuTest, RewrittenAddressesStillPointAtTheSameByte) {
  // base + offset, after the rewrite, is what the interpreter computes.
  for (aint offset : {aint{40000}, aint{-300}, aint{0x1000001}, aint{0xFFFFF8}, aint{-0xFFF000}, aint{-0x1000008}, aint{INT64_MIN}}) {
    TAsmList out;
    TAsmOp op = A_LDR;
    treference ref = cgcpu_test_ref(x(1), offset);
    // The call emits the address computation into out and changes ref to match. From here on ref
    // describes the new base and the remaining offset, which the checks below rely on.
    cg->make_simple_reference(&out, op, OS_64, PF_None, ref, 0);
    EXPECT_EQ(classify_reference(op, OS_64, PF_None, ref), sr_simple) << offset;
    a64interpreter run;
    // Only x1 gets a start value. The base is 2^32, so small negative offsets do not wrap around
    // zero.
    run.set(x(1), 0x100000000ull);
    ASSERT_TRUE(run.run(out)) << run.failure;
    // The sums are unsigned, so they wrap modulo 2^64 as the hardware does. For -300 the new base
    // is 0x100000000 - 4096 and the remaining offset 3796, which together are again 300 below the
    // start.
    EXPECT_EQ(run.value(ref.base) + static_cast<std::uint64_t>(ref.offset),
              0x100000000ull + static_cast<std::uint64_t>(offset))
        << offset;
    out.free_all_items();
  }
}

// An absolute address tells its own alignment: the largest power of two that divides it, with 8 as
// the largest result expected here. 0x1004 gives 4 and 0x1006 gives 2, while 0x1000, divisible by
// 4096, still gives 8.
TEST_F(CgCpuTest, AbsoluteAddressesGetTheAlignmentTheirValueHas) {
  for (auto [offset, alignment] : {std::pair<aint, int>{0x1000, 8}, {0x1004, 4}, {0x1006, 2}, {0x1001, 1}}) {
    treference ref;
    // The reference claims alignment 1, so a larger result can only have come from the value of
    // the address.
    clear_reference(ref, 1, tvolatilityset());
    ref.offset = offset;
    // emit_load_store returns the reference it really used. Its offset is 0 because the whole
    // address has moved into the base register.
    const treference used = cg->emit_load_store(&list, A_LDR, OS_8, PF_B, w(0), ref);
    EXPECT_EQ(used.alignment, alignment) << offset;
    EXPECT_EQ(used.offset, 0);
  }
}

// Symbols defined here, local or global, are reached by adrp plus the low part of the address. The
// external one may live in another module, so its address is loaded from the global offset table
// with one extra memory read. In all three cases the offset 8 stays out of the symbol's address
// and is applied by the final access.
TEST_F(CgCpuTest, SymbolsAreAddressedThroughThePageOrTheOffsetTable) {
  TAsmSymbol* local_data = data->enter_plain_symbol_definition("LOCALDATA", AB_LOCAL, AT_DATA, nullptr);
  TAsmSymbol* global_code = data->enter_plain_symbol_definition("GLOBALCODE", AB_GLOBAL, AT_FUNCTION, nullptr);
  TAsmSymbol* external = data->reference_external_symbol("EXTERNALDATA", AT_DATA, false);
  struct symbol_case {
    TAsmSymbol* symbol;
    rows_t expected;
  };
  const std::vector<symbol_case> cases = {
      {local_data,
       {{A_ADRP, PF_None, C_None, "x%1, [LOCALDATA@page]"},
        {A_ADD, PF_None, C_None, "x%1, x%1, [LOCALDATA@pageoffset]"},
        {A_LDUR, PF_None, C_None, "x0, [x%1, #8]"}}},
      {global_code,
       {{A_ADRP, PF_None, C_None, "x%1, [GLOBALCODE@page]"},
        {A_ADD, PF_None, C_None, "x%1, x%1, [GLOBALCODE@pageoffset]"},
        {A_LDUR, PF_None, C_None, "x0, [x%1, #8]"}}},
      {external,
       {{A_ADRP, PF_None, C_None, "x%1, [EXTERNALDATA@gotpage]"},
        {A_LDR, PF_None, C_None, "x%1, [x%1, EXTERNALDATA@gotpageoffset]"},
        {A_LDUR, PF_None, C_None, "x0, [x%1, #8]"}}},
  };
  for (const symbol_case& c : cases) {
    TAsmList out;
    treference ref;
    make_symbol_reference(ref, c.symbol, 8, 8, tvolatilityset());
    cg->load_reference_to_register(&out, OS_64, OS_64, ref, x(0));
    EXPECT_EQ(rows_of(out), c.expected) << c.symbol->name_text().str();
    out.free_all_items();
  }
  // With a base the symbol's address becomes the index; with base and index
  // both it is added to the base.
  treference based;
  // The base is set after make_symbol_reference, which fills in the record. With offset 0 the
  // computed address can take the index slot directly, and only the final load is compared.
  make_symbol_reference(based, local_data, 0, 8, tvolatilityset());
  based.base = x(1);
  cg->load_reference_to_register(&list, OS_64, OS_64, based, x(0));
  EXPECT_EQ(rows().back(), (a64row{A_LDR, PF_None, C_None, "x0, [x1, x%1]"}));
}

// Each code belongs to one particular check, so comparing codes proves that the reference was
// refused for the expected reason and not by an earlier check.
TEST_F(CgCpuTest, ReferencesThatCannotBeMadeSimpleAreInternalErrors) {
  struct error_case {
    const char* what;
    TAsmOp op;
    TCgSize size;
    treference ref;
    std::int32_t code;
  };
  // An index that would be encodable by itself; only the scale factor, which AArch64 addresses do
  // not have, makes it invalid.
  treference scaled = cgcpu_test_indexed(x(1), x(2), SM_None, 0);
  scaled.scale_factor = 2;
  treference relative;
  make_symbol_reference(relative, data->enter_plain_symbol_definition("A", AB_LOCAL, AT_DATA, nullptr), 0, 8,
                        tvolatilityset());
  // Setting a relative symbol is enough for the refusal; that it is the symbol itself does not
  // matter to this test.
  relative.relative_symbol = relative.symbol;
  // A post-indexed offset is the amount added to the base after the access, so it cannot be moved
  // into another register the way a plain offset can. It must fit the instruction: -256 to 255 for
  // a single register, -512 to 504 in steps of 8 for a pair of x registers. 300 and 1024 lie
  // outside.
  const std::vector<error_case> cases = {
      {"shifted index without base", A_LDR, OS_64, cgcpu_test_indexed(0, x(2), SM_LSL, 3), 2014110701},
      {"scale factor", A_LDR, OS_64, scaled, 2014111002},
      {"pair offset not a multiple", A_LDP, OS_64, cgcpu_test_ref(x(1), 4), 2014121702},
      {"post-indexed out of reach", A_LDR, OS_64, cgcpu_test_ref(x(1), 300, 8, AM_POSTINDEXED), 2014110909},
      {"post-indexed pair out of reach", A_LDP, OS_64, cgcpu_test_ref(x(1), 1024, 8, AM_POSTINDEXED), 2014110910},
      {"relative symbol", A_LDR, OS_64, relative, 2014111001},
      {"index with an unscaled shift mode", A_LDR, OS_64,
       [] {
         // A shift amount of 2 without a shift mode contradicts itself. The offset of 8 forces the
         // index to be folded into the base, and that is where the contradiction is found.
         treference r = cgcpu_test_indexed(x(1), x(2), SM_None, 2);
         r.offset = 8;
         return r;
       }(),
       2014110805},
  };
  for (const error_case& c : cases) {
    // The operation and the reference are copied because the call works on them in place, while
    // the table row is const.
    TAsmOp op = c.op;
    treference ref = c.ref;
    EXPECT_EQ(internal_error_of([&] { cg->make_simple_reference(&list, op, c.size, PF_None, ref, 0); }), c.code)
        << c.what;
  }
}

// Unsigned loads use a w register even for a 64-bit result, since the write clears the upper half.
// Signed loads name the destination width, because the extension must reach its top. OS_S8 to
// OS_16 needs two steps: 0x80 is loaded as 0xFFFFFF80, and uxth cuts it to 0xFF80, the form in
// which a 16-bit value is held.
TEST_F(CgCpuTest, LoadsPickTheAccessWidthAndExtension) {
  struct load_case {
    TCgSize from, to;
    TRegister r;
    rows_t expected;
  };
  const std::vector<load_case> cases = {
      {OS_8, OS_64, x(0), {{A_LDR, PF_B, C_None, "w0, [x1]"}}},
      {OS_16, OS_32, w(0), {{A_LDR, PF_H, C_None, "w0, [x1]"}}},
      {OS_S8, OS_64, x(0), {{A_LDR, PF_SB, C_None, "x0, [x1]"}}},
      {OS_S16, OS_32, w(0), {{A_LDR, PF_SH, C_None, "w0, [x1]"}}},
      {OS_S32, OS_64, x(0), {{A_LDR, PF_SW, C_None, "x0, [x1]"}}},
      {OS_S32, OS_S32, w(0), {{A_LDR, PF_None, C_None, "w0, [x1]"}}},
      {OS_64, OS_32, w(0), {{A_LDR, PF_None, C_None, "w0, [x1]"}}},
      {OS_S8, OS_16, w(0), {{A_LDR, PF_SB, C_None, "w0, [x1]"}, {A_UXT, PF_H, C_None, "w0, w0"}}},
  };
  for (const load_case& c : cases) {
    TAsmList out;
    cg->load_reference_to_register(&out, c.from, c.to, cgcpu_test_ref(x(1), 0), c.r);
    EXPECT_EQ(rows_of(out), c.expected) << int(c.from) << " to " << int(c.to);
    out.free_all_items();
  }
  // Floating-point sizes are refused here; they belong to the vector register methods.
  EXPECT_EQ(internal_error_of([&] { cg->load_reference_to_register(&list, OS_F32, OS_F32, cgcpu_test_ref(x(1), 0), w(0)); }),
            200308297);
}

// A narrowing store needs no conversion, as the access width drops the upper bits. Widening OS_32
// to OS_64 stores x0 as it is and so depends on its upper half being zero. OS_S32 has to be
// sign-extended first, into a new register so that the source keeps its value.
TEST_F(CgCpuTest, StoresPickTheAccessWidth) {
  struct store_case {
    TCgSize from, to;
    TRegister r;
    rows_t expected;
  };
  const std::vector<store_case> cases = {
      {OS_64, OS_8, x(0), {{A_STR, PF_B, C_None, "w0, [x1]"}}},
      {OS_32, OS_S16, w(0), {{A_STR, PF_H, C_None, "w0, [x1]"}}},
      {OS_32, OS_64, w(0), {{A_STR, PF_None, C_None, "x0, [x1]"}}},
      {OS_S32, OS_64, w(0), {{A_SXT, PF_W, C_None, "x%1, w0"}, {A_STR, PF_None, C_None, "x%1, [x1]"}}},
      {OS_64, OS_64, x(0), {{A_STUR, PF_None, C_None, "x0, [x1, #-16]"}}},
  };
  for (const store_case& c : cases) {
    TAsmList out;
    // Only the row from OS_64 to OS_64 uses offset -16. A negative offset cannot be scaled, which
    // is why that row expects stur.
    cg->store_register_to_reference(&out, c.from, c.to, c.r, cgcpu_test_ref(x(1), c.to == OS_64 && c.from == OS_64 ? -16 : 0));
    EXPECT_EQ(rows_of(out), c.expected) << int(c.from) << " to " << int(c.to);
    out.free_all_items();
  }
  EXPECT_EQ(internal_error_of([&] { cg->store_register_to_reference(&list, OS_F64, OS_F64, x(0), cgcpu_test_ref(x(1), 0)); }),
            200308299);
}

// Zero needs no register of its own, because xzr and wzr read as zero. Any other constant, like
// the 7 here, is first built in a new register.
TEST_F(CgCpuTest, StoringZeroUsesTheZeroRegister) {
  cg->store_constant_to_reference(&list, OS_64, 0, cgcpu_test_ref(x(1), 8));
  cg->store_constant_to_reference(&list, OS_16, 0, cgcpu_test_ref(x(1), 2));
  cg->store_constant_to_reference(&list, OS_32, 7, cgcpu_test_ref(x(1), 4));
  EXPECT_EQ(rows(), (rows_t{{A_STR, PF_None, C_None, "xzr, [x1, #8]"},
                            {A_STR, PF_H, C_None, "wzr, [x1, #2]"},
                            {A_MOVZ, PF_None, C_None, "w%1, #7"},
                            {A_STR, PF_None, C_None, "w%1, [x1, #4]"}}));
}

TEST_F(CgCpuTest, UnalignedQuadWordsGoThroughTwoHalves) {
  // Alignment 4 within reach of a pair: one ldp, then the halves joined.
  cg->load_reference_to_register(&list, OS_64, OS_64, cgcpu_test_ref(x(1), 8, 4), x(0));
  // The order of the last two rows matters. The mov to w0 sets the low half and clears the upper
  // one; bfi then inserts 32 bits at position 32. The other way round, the mov would wipe out the
  // inserted half.
  EXPECT_EQ(rows(), (rows_t{{A_LDP, PF_None, C_None, "w%1, w%2, [x1, #8]"},
                            {A_MOV, PF_None, C_None, "w0, w%1"},
                            {A_BFI, PF_None, C_None, "x0, x%2, #32, #32"}}));
  // The fixture's list is emptied so that rows() shows the second load alone and numbering starts
  // at %1 again.
  list.free_all_items();
  // Out of reach of a pair: two word loads.
  cg->load_reference_to_register(&list, OS_64, OS_64, cgcpu_test_ref(x(1), 4096, 4), x(0));
  // A pair of w registers reaches only offsets from -256 to 252, so 4096 is loaded as two words,
  // at 4096 and 4 bytes further on.
  EXPECT_EQ(rows(), (rows_t{{A_LDR, PF_None, C_None, "w%1, [x1, #4096]"},
                            {A_LDR, PF_None, C_None, "w%2, [x1, #4100]"},
                            {A_MOV, PF_None, C_None, "w0, w%1"},
                            {A_BFI, PF_None, C_None, "x0, x%2, #32, #32"}}));
}

TEST_F(CgCpuTest, UnalignedQuadWordStoresSplitIntoHalves) {
  cg->store_register_to_reference(&list, OS_64, OS_64, x(0), cgcpu_test_ref(x(1), 8, 4));
  // Both halves go into new registers, so x0 is unchanged after the store. The shift by 32 brings
  // the upper half down to where a w register can store it.
  EXPECT_EQ(rows(), (rows_t{{A_MOV, PF_None, C_None, "w%1, w0"},
                            {A_LSR, PF_None, C_None, "x%2, x0, #32"},
                            {A_STP, PF_None, C_None, "w%1, w%2, [x1, #8]"}}));
  list.free_all_items();
  // In big-endian memory the high half comes first.
  target_system.endian = endian_big;
  cg->store_register_to_reference(&list, OS_64, OS_64, x(0), cgcpu_test_ref(x(1), 8, 4));
  // %2 is the register holding x0 shifted right by 32. Putting it first in the pair places it at
  // the lower address.
  EXPECT_EQ(rows().back(), (a64row{A_STP, PF_None, C_None, "w%2, w%1, [x1, #8]"}));
}

// With pre-indexing the base must end up at the address accessed. The subtraction therefore
// changes x1 itself, not a scratch register, and the store follows with no offset left. -300 is
// below the -256 that a pre-indexed store can encode.
TEST_F(CgCpuTest, PreIndexedOffsetsOutOfReachMoveTheBaseFirst) {
  cg->store_register_to_reference(&list, OS_64, OS_64, x(0), cgcpu_test_ref(x(1), -300, 8, AM_PREINDEXED));
  EXPECT_EQ(rows(), (rows_t{{A_SUB, PF_None, C_None, "x1, x1, #300"}, {A_STR, PF_None, C_None, "x0, [x1]!"}}));
}

// ---------------------------------------------------------------------------
// Register moves.

TEST_F(CgCpuTest, MovesConvertBetweenSizes) {
  // The expected row checks the choice of instruction, while input and output check its effect. A
  // table row with a plausible but wrong instruction thus fails in the interpreter.
  struct move_case {
    TCgSize from, to;
    std::uint64_t input;  // as held in x0 (sub-32-bit values extended to 32 bits)
    a64row expected;
    std::uint64_t output;  // x1 afterwards
  };
  // Small values are held extended to 32 bits, so moving OS_S16 to OS_64 only has to extend from
  // bit 31: 0xFFFF8000 becomes 0xFFFFFFFFFFFF8000. Changing signedness at the same size does need
  // work: 0xFF as OS_8 is -1 as OS_S8 and must become 0xFFFFFFFF. From OS_64 to OS_32, ubfiz keeps
  // the low 32 bits, so 0x123456789 gives 0x23456789.
  const std::vector<move_case> cases = {
      {OS_S16, OS_64, 0xFFFF8000, {A_SXT, PF_W, C_None, "x1, w0"}, 0xFFFFFFFFFFFF8000ull},
      {OS_64, OS_32, 0x123456789ull, {A_UBFIZ, PF_None, C_None, "x1, x0, #0, #32"}, 0x23456789},
      {OS_8, OS_32, 0xFF, {A_MOV, PF_None, C_None, "w1, w0"}, 0xFF},
      {OS_32, OS_64, 0x80000000, {A_MOV, PF_None, C_None, "w1, w0"}, 0x80000000},
      {OS_64, OS_64, 0x8000000000000001ull, {A_MOV, PF_None, C_None, "x1, x0"}, 0x8000000000000001ull},
      {OS_S32, OS_S64, 0x80000000, {A_SXT, PF_W, C_None, "x1, w0"}, 0xFFFFFFFF80000000ull},
      {OS_32, OS_S32, 0x80000000, {A_MOV, PF_None, C_None, "w1, w0"}, 0x80000000},
      {OS_S8, OS_16, 0xFFFFFF80, {A_UXT, PF_H, C_None, "w1, w0"}, 0xFF80},
      {OS_32, OS_8, 0x1234, {A_UXT, PF_B, C_None, "w1, w0"}, 0x34},
      {OS_64, OS_S8, 0x80, {A_SXT, PF_B, C_None, "w1, w0"}, 0xFFFFFF80},
      {OS_8, OS_S8, 0xFF, {A_SXT, PF_B, C_None, "w1, w0"}, 0xFFFFFFFF},
      {OS_S8, OS_16, 0x7F, {A_UXT, PF_H, C_None, "w1, w0"}, 0x7F},
      {OS_16, OS_S16, 0x8000, {A_SXT, PF_H, C_None, "w1, w0"}, 0xFFFF8000},
  };
  for (const move_case& c : cases) {
    TAsmList out;
    // The register view has to match the size: x for the two 64-bit sizes and w for everything
    // else.
    const TRegister source = c.from == OS_64 || c.from == OS_S64 ? x(0) : w(0);
    const TRegister destination = c.to == OS_64 || c.to == OS_S64 ? x(1) : w(1);
    cg->move_register_to_register(&out, c.from, c.to, source, destination);
    EXPECT_EQ(rows_of(out), rows_t{c.expected}) << int(c.from) << " to " << int(c.to);
    a64interpreter run;
    run.set(x(0), c.input);
    ASSERT_TRUE(run.run(out)) << run.failure;
    // x1 is read in full, so stale or wrongly extended upper bits are noticed even when the move
    // only names w1.
    EXPECT_EQ(run.value(x(1)), c.output) << int(c.from) << " to " << int(c.to);
    out.free_all_items();
  }
  // An integer move to a floating-point size is refused; such transfers have their own methods,
  // tested with the vector registers.
  EXPECT_EQ(internal_error_of([&] { cg->move_register_to_register(&list, OS_64, OS_F32, x(0), x(1)); }), 2002090901);
}

// ---------------------------------------------------------------------------
// Addresses and immediate operands.

TEST_F(CgCpuTest, AddressesOfReferences) {
  // These calls compute the address without touching memory. Offset 0 becomes a plain mov, and -16
  // becomes a sub, because add immediates are unsigned.
  cg->load_address_to_register(&list, cgcpu_test_indexed(x(1), x(2), SM_LSL, 3), x(0));
  cg->load_address_to_register(&list, cgcpu_test_indexed(x(1), x(2), SM_None, 0), x(0));
  cg->load_address_to_register(&list, cgcpu_test_ref(x(1), 0), x(0));
  cg->load_address_to_register(&list, cgcpu_test_ref(x(1), 16), x(0));
  cg->load_address_to_register(&list, cgcpu_test_ref(x(1), -16), x(0));
  EXPECT_EQ(rows(), (rows_t{{A_ADD, PF_None, C_None, "x0, x1, x2, lsl #3"},
                            {A_ADD, PF_None, C_None, "x0, x1, x2"},
                            {A_MOV, PF_None, C_None, "x0, x1"},
                            {A_ADD, PF_None, C_None, "x0, x1, #16"},
                            {A_SUB, PF_None, C_None, "x0, x1, #16"}}));
  list.free_all_items();
  // A far offset is computed into the destination itself.
  cg->load_address_to_register(&list, cgcpu_test_ref(x(0), 0x1000001), x(0));
  // Base and destination are both x0 here, so the base must not be overwritten before it has been
  // added. Running the code checks this whatever sequence is chosen: 0x5000 + 0x1000001 must come
  // out.
  a64interpreter run;
  run.set(x(0), 0x5000);
  ASSERT_TRUE(run.run(list)) << run.failure;
  EXPECT_EQ(run.value(x(0)), 0x5000u + 0x1000001u);
  list.free_all_items();
  TAsmSymbol* local_data = data->enter_plain_symbol_definition("LOCALDATA", AB_LOCAL, AT_DATA, nullptr);
  treference ref;
  make_symbol_reference(ref, local_data, 0, 8, tvolatilityset());
  cg->load_address_to_register(&list, ref, x(3));
  // The symbol's address is built in the destination x3 itself, so no new register appears. The
  // closing mov of x3 to itself is part of the expected output.
  EXPECT_EQ(rows(), (rows_t{{A_ADRP, PF_None, C_None, "x3, [LOCALDATA@page]"},
                            {A_ADD, PF_None, C_None, "x3, x3, [LOCALDATA@pageoffset]"},
                            {A_MOV, PF_None, C_None, "x3, x3"}}));
}

// An immediate of this family has 12 bits, optionally shifted left by 12. 4095 and 4096 both fit,
// the second as 1 shifted, and 0xFFF000 is the largest that does. 4097 needs bits from both parts,
// and 0x1000000 would need 4096 shifted, so both go through a register.
TEST_F(CgCpuTest, ImmediateOperandsOfTheAddFamily) {
  struct immediate_case {
    TAsmOp op;
    TCgSize size;
    aint value;
    // With 0 a new register is taken when the value does not fit. A given register is used
    // instead, in the view of the operation size: NR_X16 appears as w16 for OS_32.
    TRegister scratch;
    // set_flags adds the S postfix. use_destination is false for cmp and cmn, which have no result
    // register; the destination is still passed, but must not show up in the row.
    bool set_flags, use_destination;
    rows_t expected;
  };
  const std::vector<immediate_case> cases = {
      {A_ADD, OS_64, 4095, 0, false, true, {{A_ADD, PF_None, C_None, "x0, x1, #4095"}}},
      {A_ADD, OS_64, 4096, 0, false, true, {{A_ADD, PF_None, C_None, "x0, x1, #1, lsl #12"}}},
      {A_SUB, OS_64, 0xFFF000, 0, true, true, {{A_SUB, PF_S, C_None, "x0, x1, #4095, lsl #12"}}},
      {A_ADD,
       OS_64,
       4097,
       0,
       false,
       true,
       {{A_MOVZ, PF_None, C_None, "x%1, #4097"}, {A_ADD, PF_None, C_None, "x0, x1, x%1"}}},
      {A_SUB,
       OS_32,
       0x1000000,
       NR_X16,
       false,
       true,
       {{A_MOVZ, PF_None, C_None, "w16, #256, lsl #16"}, {A_SUB, PF_None, C_None, "w0, w1, w16"}}},
      {A_CMP, OS_64, 5, 0, false, false, {{A_CMP, PF_None, C_None, "x1, #5"}}},
      {A_CMN, OS_64, 8192, 0, false, false, {{A_CMN, PF_None, C_None, "x1, #2, lsl #12"}}},
  };
  for (const immediate_case& c : cases) {
    TAsmList out;
    const bool wide = c.size == OS_64;
    cg->emit_immediate_operation(&out, c.op, c.size, wide ? x(1) : w(1), c.value, wide ? x(0) : w(0), c.scratch,
                                 c.set_flags, c.use_destination);
    EXPECT_EQ(rows_of(out), c.expected) << c.value;
    out.free_all_items();
  }
}

// ---------------------------------------------------------------------------
// Vector registers.

TEST_F(CgCpuTest, VectorMovesLoadsAndStores) {
  // Moves between sizes convert the value with fcvt. For memory the conversion happens in a
  // register: the load reads four bytes into a new s register before widening, and the store
  // narrows into a new one so that d2 keeps its value. Xor of a register with itself is how a
  // register is cleared, and is emitted as movi on the d view.
  cg->move_mm_register_to_register(&list, OS_F64, OS_F64, d(0), d(1), nullptr);
  cg->move_mm_register_to_register(&list, OS_F32, OS_F64, s(0), d(1), nullptr);
  cg->load_reference_to_mm_register(&list, OS_F32, OS_F64, cgcpu_test_ref(x(1), 4), d(2), nullptr);
  cg->store_mm_register_to_reference(&list, OS_F64, OS_F32, d(2), cgcpu_test_ref(x(1), 4), nullptr);
  cg->move_integer_register_to_mm_register(&list, OS_64, OS_F64, x(3), d(4), nullptr);
  cg->move_mm_register_to_integer_register(&list, OS_F32, OS_64, s(4), x(3), nullptr);
  cg->mm_operation_register_register(&list, OP_XOR, OS_F32, s(5), s(5), nullptr);
  EXPECT_EQ(rows(), (rows_t{{A_FMOV, PF_None, C_None, "d1, d0"},
                            {A_FCVT, PF_None, C_None, "d1, s0"},
                            {A_LDR, PF_None, C_None, "s%1, [x1, #4]"},
                            {A_FCVT, PF_None, C_None, "d2, s%1"},
                            {A_FCVT, PF_None, C_None, "s%2, d2"},
                            {A_STR, PF_None, C_None, "s%2, [x1, #4]"},
                            {A_INS, PF_None, C_None, "d4, x3"},
                            {A_UMOV, PF_None, C_None, "w3, s4"},
                            {A_MOVI, PF_None, C_None, "d5, #0"}}));
}

TEST_F(CgCpuTest, VectorOperationsRefuseWhatTheyCannotDo) {
  // The refusals depend on a shuffle being given at all. The bytes must stay alive until the loop
  // at the end, because the lambdas capture the pointer by reference.
  std::uint8_t shuffle_bytes[2] = {1, 0x10};
  auto* shuffle = reinterpret_cast<tmmshuffle*>(shuffle_bytes);
  const treference ref = cgcpu_test_ref(x(1), 0);
  struct error_case {
    const char* what;
    // The call is wrapped so that it runs only inside internal_error_of; made while the table is
    // being built, its error would escape.
    std::function<void()> run;
    std::int32_t code;
  };
  const std::vector<error_case> cases = {
      {"move with shuffle", [&] { cg->move_mm_register_to_register(&list, OS_F64, OS_F64, d(0), d(1), shuffle); },
       2014122104},
      {"load with shuffle", [&] { cg->load_reference_to_mm_register(&list, OS_F64, OS_F64, ref, d(1), shuffle); },
       2014122105},
      {"store with shuffle", [&] { cg->store_mm_register_to_reference(&list, OS_F64, OS_F64, d(1), ref, shuffle); },
       2014122106},
      {"conversion of a wrong view", [&] { cg->move_mm_register_to_register(&list, OS_F32, OS_F64, d(0), d(1), nullptr); },
       2014110913},
      {"integer to vector with shuffle",
       [&] { cg->move_integer_register_to_mm_register(&list, OS_64, OS_F64, x(0), d(1), shuffle); }, 2014122801},
      {"vector to integer with shuffle",
       [&] { cg->move_mm_register_to_integer_register(&list, OS_F64, OS_64, d(1), x(0), shuffle); }, 2014122802},
      {"integer to vector of another size",
       [&] { cg->move_integer_register_to_mm_register(&list, OS_32, OS_F64, w(0), d(1), nullptr); }, 2014122803},
      {"vector to a narrower integer",
       [&] { cg->move_mm_register_to_integer_register(&list, OS_F64, OS_32, d(1), w(0), nullptr); }, 2014122804},
      {"other than xor", [&] { cg->mm_operation_register_register(&list, OP_ADD, OS_F64, d(0), d(0), nullptr); },
       2015011403},
      {"xor of two registers", [&] { cg->mm_operation_register_register(&list, OP_XOR, OS_F64, d(0), d(1), nullptr); },
       2015011401},
      {"xor of another size", [&] { cg->mm_operation_register_register(&list, OP_XOR, OS_F32, d(0), d(0), nullptr); },
       2015011401},
      {"xor of a whole register",
       [&] {
         // Both operands are the same register, so the check for two different registers does not
         // apply and the whole-register size gets its own code.
         const TRegister q = make_register(R_MMREGISTER, 0, R_SUBMMWHOLE);
         cg->mm_operation_register_register(&list, OP_XOR, OS_M128, q, q, nullptr);
       },
       2015011402},
      {"new vector register of an integer size", [&] { cg->new_mm_register(&list, OS_64); }, 2014102701},
      {"new floating-point register", [&] { cg->new_fpu_register(&list, OS_F64); }, 2014122110},
      {"floating-point move", [&] { cg->move_fpu_register_to_register(&list, OS_F64, OS_F64, d(0), d(1)); },
       2014122107},
      {"floating-point load", [&] { cg->load_reference_to_fpu_register(&list, OS_F64, OS_F64, ref, d(1)); },
       2014122108},
      {"floating-point store", [&] { cg->store_fpu_register_to_reference(&list, OS_F64, OS_F64, d(1), ref); },
       2014122109},
  };
  for (const error_case& c : cases) EXPECT_EQ(internal_error_of(c.run), c.code) << c.what;
}

// ---------------------------------------------------------------------------
// Allocators and creation.

TEST_F(CgCpuTest, AllocatorsOfTheIntegerAndVectorFiles) {
  // Floating-point values live in the vector registers on this processor, so there is no separate
  // allocator for them, and the R_FPUREGISTER slot must stay empty.
  trgobj* integers = cg->allocators[R_INTREGISTER];
  trgobj* vectors = cg->allocators[R_MMREGISTER];
  ASSERT_NE(integers, nullptr);
  ASSERT_NE(vectors, nullptr);
  EXPECT_TRUE(integers->is_a(trgintcpu::static_class()));
  EXPECT_TRUE(vectors->is_a(trgcpu::static_class()));
  EXPECT_EQ(cg->allocators[R_FPUREGISTER], nullptr);
  // Registers 0 to 17 and 19 to 28 make 28. Left out are x18, which platforms may reserve, x29 as
  // frame pointer and x30 as link register. The assertion must precede the copy below, which reads
  // exactly 28 entries.
  ASSERT_EQ(integers->usable_count, 28);
  std::vector<TSuperRegister> order(integers->usable_registers, integers->usable_registers + 28);
  EXPECT_EQ(order.front(), 0);
  EXPECT_EQ(order[17], 17);
  // Index 18 holds register 19: from here on index and register number differ by one, because 18
  // is skipped.
  EXPECT_EQ(order[18], 19);
  EXPECT_EQ(order.back(), 28);
  EXPECT_EQ(vectors->usable_count, 32);
  const TRegister first_integer = cg->new_integer_register(&list, OS_32);
  // New registers get numbers above those of the real ones. For vectors that is 32, right after v0
  // to v31.
  EXPECT_EQ(superregister_of(first_integer), 33);
  EXPECT_EQ(subregister_of(first_integer), R_SUBD);
  const TRegister first_vector = cg->new_mm_register(&list, OS_F32);
  EXPECT_EQ(superregister_of(first_vector), 32);
  EXPECT_EQ(subregister_of(first_vector), R_SUBMMS);
  EXPECT_EQ(subregister_of(cg->new_mm_register(&list, OS_F64)), R_SUBMMD);
  // There is no 16-bit view of an integer register, so OS_16 uses the w view.
  EXPECT_EQ(cg->resize_register_to_tcgsize(x(5), OS_16), w(5));
}

// Does not use the fixture, because it replaces the global generators itself. The three pointers
// are saved, cleared so that the checks can only see newly created objects, and put back at the
// end.
TEST(CgCpuCreation, MakeCodeGeneratorsCreatesTheBackEndsGenerators) {
  tcg* saved_cg = current_cg;
  tcg128* saved_pairs = current_cg128;
  thlcgobj* saved_hlcg = current_hlcg;
  current_cg = nullptr;
  current_cg128 = nullptr;
  current_hlcg = nullptr;
  make_code_generators();
  ASSERT_NE(current_cg, nullptr);
  EXPECT_TRUE(current_cg->is_a(tcgaarch64::static_class()));
  EXPECT_NE(current_cg128, nullptr);
  ASSERT_NE(current_hlcg, nullptr);
  EXPECT_TRUE(current_hlcg->is_a(thlcgaarch64::static_class()));
  // The high-level generator is freed separately; release_low_level_code_generators then frees the
  // low-level one and leaves current_cg null. This has to happen before the saved pointers return,
  // or the saved generators would be released instead of the new ones.
  free_and_nil(current_hlcg);
  tcg::release_low_level_code_generators();
  EXPECT_EQ(current_cg, nullptr);
  current_cg = saved_cg;
  current_cg128 = saved_pairs;
  current_hlcg = saved_hlcg;
}

}  // namespace
}  // namespace qxc::testing_a64

#endif
