// Tests of the PowerPC vocabulary: the register table and its three
// searches, the assembler names in their two forms, the debug numbers, the
// inversion and conversion of conditions and result flags, and the
// mnemonics.
#include <gtest/gtest.h>

#if defined(QXC_CPU_POWERPC64)

#include <set>
#include <string>

#include "codegen/aasmbase.h"
#include "cpu/powerpc64/ppcregtables.h"
#include "link/targetdescdarwin.h"
#include "link/targetdesclinux.h"
#include "powerpc64_fixture.h"

namespace qxc {
namespace {

using namespace qxc::powerpc64;
using qxc_test::internal_error_of;

// The rows take the ends of the register blocks. The top byte of a number is the register type and
// the low byte the index within it: 0x0100001F is integer register 31, found at table index 1 + 31
// = 32. In type 5 the whole CR has index 0, so CR0 to CR7 are 1 to 8. A debug number of -1 means
// there is none.
TEST(Ppc64Registers, TableRowsByIndex) {
  struct tcase {
    int index;
    const char* standard;
    std::uint32_t number;
    const char* assembler;
    const char* numeric;
    int dwarf;
  };
  const tcase cases[] = {
      {0, "INVALID", 0x00000000, "INVALID", "INVALID", -1},
      {1, "r0", 0x01000000, "r0", "0", 0},
      {32, "r31", 0x0100001F, "r31", "31", 31},
      {33, "F0", 0x02000000, "f0", "0", 32},
      {64, "F31", 0x0200001F, "f31", "31", 63},
      {65, "M0", 0x03000000, "v0", "0", -1},
      {96, "M31", 0x0300001F, "v31", "31", -1},
      {97, "CR", 0x05000000, "cr", "cr", -1},
      {98, "CR0", 0x05000001, "cr0", "cr0", 68},
      {105, "CR7", 0x05000008, "cr7", "cr7", 75},
      {106, "XER", 0x05000009, "xer", "xer", 76},
      {107, "LR", 0x0500000A, "lr", "lr", 65},
      {108, "CTR", 0x0500000B, "ctr", "ctr", 66},
      {109, "FPSCR", 0x0500000C, "fpscr", "fpscr", -1},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.standard);
    const tregistertableentry& e = register_table_entry(c.index);
    EXPECT_EQ(register_name_text(e.standard_name), c.standard);
    EXPECT_EQ(e.number, c.number);
    EXPECT_EQ(register_name_text(e.assembler_name), c.assembler);
    EXPECT_EQ(register_name_text(e.numeric_name), c.numeric);
    EXPECT_EQ(e.dwarf_number, c.dwarf);
    EXPECT_EQ(e.stabs_number, c.dwarf);
    EXPECT_EQ(register_index_by_number(c.number), c.index);
  }
  // An unknown number yields index 0, the INVALID entry. Both values tried lie one past the end of
  // their block.
  EXPECT_EQ(register_index_by_number(0x01000020), 0) << "r32 is no register";
  EXPECT_EQ(register_index_by_number(0x0500000D), 0);
}

// Every entry is found again by its number, its standard name and its
// assembler name: the sorted indexes cover the whole table.
TEST(Ppc64Registers, EveryEntryIsFoundByEachOfItsKeys) {
  // Collects the numbers so that the size check at the end proves them distinct; a shared number
  // would make the search by number ambiguous.
  std::set<std::uint32_t> numbers;
  for (int i = 0; i < register_table_size; ++i) {
    const tregistertableentry& e = register_table_entry(i);
    SCOPED_TRACE(std::string(register_name_text(e.standard_name)));
    numbers.insert(e.number);
    EXPECT_EQ(register_index_by_number(e.number), i);
    EXPECT_EQ(find_register_by_name(shortstring(register_name_text(e.standard_name))), e.number);
    EXPECT_EQ(find_register_by_assembler_name(shortstring(register_name_text(e.assembler_name))), e.number);
  }
  EXPECT_EQ(numbers.size(), static_cast<std::size_t>(register_table_size));
}

// A miss returns 0, which is also the number of INVALID. The two searches keep separate spellings:
// F1 is a standard name and f1 an assembler name, while r3 is both. Order is by characters, not by
// value, so r9 comes after r31, and a mere prefix such as r does not match.
TEST(Ppc64Registers, NameSearchesAreExactAndCaseSensitive) {
  struct tcase {
    const char* name;
    std::uint32_t by_standard_name;
    std::uint32_t by_assembler_name;
  };
  const tcase cases[] = {
      {"r9", NR_R(9), NR_R(9)},  // sorts after "r31"
      {"R9", 0, 0},
      {"r3", NR_R(3), NR_R(3)},
      {"r", 0, 0},
      {"r32", 0, 0},
      {"F1", NR_F(1), 0},
      {"f1", 0, NR_F(1)},
      {"fpscr", 0, NR_FPSCR},
      {"FPSCR", NR_FPSCR, 0},
      {"v31", 0, NR_M(31)},
      {"M31", NR_M(31), 0},
      {"cr", 0, NR_CR},
      {"cr7", 0, NR_CR7},
      {"CR7", NR_CR7, 0},
      {"lr", 0, NR_LR},
      {"xer", 0, NR_XER},
      {"INVALID", 0, 0},
      {"", 0, 0},
      {"zzz", 0, 0},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(find_register_by_name(shortstring(c.name)), c.by_standard_name);
    EXPECT_EQ(find_register_by_assembler_name(shortstring(c.name)), c.by_assembler_name);
  }
}

// Saves the global module switches and puts them back after each test, since cut_into_pieces
// changes them.
class Ppc64AssemblerNames : public qxc_test::AsmDataFixture {
 protected:
  void SetUp() override {
    // The base goes first here and last in TearDown, so the saved switches are those it set up,
    // and they are restored while its state still exists.
    AsmDataFixture::SetUp();
    saved_switches_ = current_settings.module_switches;
  }
  void TearDown() override {
    current_settings.module_switches = saved_switches_;
    AsmDataFixture::TearDown();
  }
  // A module smart-linked by cutting it into one object per piece.
  static void cut_into_pieces() {
    current_settings.module_switches.include(cs_create_smart);
    target_system.flags.include(tf_smartlink_library);
    target_system.flags.exclude(tf_smartlink_sections);
  }

 private:
  tmoduleswitches saved_switches_;
};

// Assigning target_system replaces its flags as a whole, so cut_into_pieces has to run again after
// the switch to Darwin. Otherwise the last check would not show that Darwin keeps r3 even when
// cutting is on. Special registers have no bare number, so cr7 and lr look the same in both forms.
TEST_F(Ppc64AssemblerNames, NumbersOnlyWhenCutIntoPiecesOutsideDarwin) {
  target_system = build_linux_system_info();
  EXPECT_EQ(assembler_name_of_register(NR_R3).str(), "r3");
  EXPECT_EQ(assembler_name_of_register(NR_F(1)).str(), "f1");
  cut_into_pieces();
  EXPECT_EQ(assembler_name_of_register(NR_R3).str(), "3");
  EXPECT_EQ(assembler_name_of_register(NR_F(1)).str(), "1");
  EXPECT_EQ(assembler_name_of_register(NR_CR7).str(), "cr7");
  EXPECT_EQ(assembler_name_of_register(NR_LR).str(), "lr");
  target_system = system_powerpc64_darwin_info;
  cut_into_pieces();
  EXPECT_EQ(assembler_name_of_register(NR_R3).str(), "r3");
}

TEST_F(Ppc64AssemblerNames, VirtualRegistersGetTheirListingName) {
  // Index 40 lies beyond the 32 real integer registers, so there is no table row to take a name
  // from.
  const TRegister virtual_int = make_register(R_INTREGISTER, 40, R_SUBNONE);
  EXPECT_EQ(assembler_name_of_register(virtual_int).str(), virtual_register_name(virtual_int).str());
  EXPECT_EQ(standard_name_of_register(virtual_int).str(), virtual_register_name(virtual_int).str());
  EXPECT_EQ(standard_name_of_register(NR_F(2)).str(), "F2");
}

// The checked lookup raises an internal error where the table holds -1, as for M3 and FPSCR; the
// unchecked one hands the -1 back to the caller. LR has a debug number but no operand size, so
// asking for its size is an error as well.
TEST(Ppc64Registers, DebugNumbersAndSizes) {
  EXPECT_EQ(dwarf_register_number(NR_LR), 65);
  EXPECT_EQ(dwarf_register_number(NR_CTR), 66);
  EXPECT_EQ(dwarf_register_number(NR_F(0)), 32);
  EXPECT_EQ(stabs_register_number(NR_CR0), 68);
  EXPECT_EQ(dwarf_register_number_unchecked(NR_M(3)), -1);
  EXPECT_EQ(internal_error_of([] { dwarf_register_number(NR_M(3)); }), 200603251);
  EXPECT_EQ(internal_error_of([] { dwarf_register_number(NR_FPSCR); }), 200603251);

  EXPECT_EQ(tcgsize_of_register(NR_R(5)), OS_64);
  EXPECT_EQ(tcgsize_of_register(NR_F(5)), OS_F64);
  EXPECT_EQ(tcgsize_of_register(NR_M(5)), OS_M128);
  EXPECT_EQ(internal_error_of([] { tcgsize_of_register(NR_LR); }), 200303181);
  for (TCgSize size : {OS_8, OS_32, OS_S64, OS_F32, OS_M128})
    EXPECT_EQ(subregister_for_tcgsize(R_INTREGISTER, size), R_SUBNONE);
  EXPECT_TRUE(is_cr_field_register(NR_CR0));
  EXPECT_TRUE(is_cr_field_register(NR_CR7));
  EXPECT_FALSE(is_cr_field_register(NR_CR));
  // XER directly follows CR7 in numbering, and CR directly precedes CR0, so these two checks pin
  // both ends of the range.
  EXPECT_FALSE(is_cr_field_register(NR_XER));
  EXPECT_FALSE(is_cr_field_register(NR_R(1)));
}

// Inversion works in place and leaves the CR field alone. Float flags pair up so that unordered
// operands stay covered: above goes with below-or-equal, above-or-equal with below.
TEST(Ppc64Flags, InversionOfResultFlags) {
  struct tcase {
    TResFlagsEnum flag;
    TResFlagsEnum inverted;
  };
  const tcase cases[] = {{F_EQ, F_NE}, {F_NE, F_EQ}, {F_LT, F_GE}, {F_GE, F_LT}, {F_LE, F_GT},
                         {F_GT, F_LE}, {F_FA, F_FBE}, {F_FBE, F_FA}, {F_FAE, F_FB}, {F_FB, F_FAE}};
  for (const tcase& c : cases) {
    TResFlags flags{3, c.flag};
    invert_result_flags(flags);
    EXPECT_EQ(flags.flag, c.inverted) << int(c.flag);
    EXPECT_EQ(flags.cr, 3) << "the field stays";
    invert_result_flags(flags);
    EXPECT_EQ(flags.flag, c.flag) << "twice is the identity";
  }
  // These flags have no opposite in the enumeration, so inversion must stop with an internal
  // error.
  for (TResFlagsEnum flag : {F_SO, F_FX, F_FEX, F_VX, F_OX}) {
    TResFlags flags{1, flag};
    EXPECT_EQ(internal_error_of([&] { invert_result_flags(flags); }), 2014041901) << int(flag);
  }
}

// Unlike the flags, a condition is returned as an inverted copy. Inverting twice is not the
// identity for every row: C_NL becomes C_LT, which becomes C_GE. In combined conditions such as
// C_DNZT only the tested bit is inverted, giving C_DNZF, and the counter part stays.
TEST(Ppc64Conditions, InversionKeepsHintAndField) {
  struct tcase {
    TAsmCondFlag cond;
    TAsmCondFlag inverted;
  };
  const tcase cases[] = {{C_LT, C_GE}, {C_GE, C_LT}, {C_LE, C_GT}, {C_GT, C_LE},   {C_EQ, C_NE},
                         {C_NE, C_EQ}, {C_SO, C_NS}, {C_NS, C_SO}, {C_UN, C_NU},   {C_NU, C_UN},
                         {C_T, C_F},   {C_F, C_T},   {C_DNZT, C_DNZF}, {C_DNZF, C_DNZT}, {C_DZT, C_DZF},
                         {C_DZF, C_DZT}, {C_NL, C_LT}, {C_NG, C_GT}, {C_None, C_None}};
  for (const tcase& c : cases) {
    TAsmCond cond{DH_Plus, true, {c.cond}, {6}};
    const TAsmCond inverted = invert_condition(cond);
    EXPECT_EQ(inverted.cond, c.inverted) << int(c.cond);
    EXPECT_EQ(inverted.dirhint, DH_Plus);
    EXPECT_TRUE(inverted.simple);
    EXPECT_EQ(inverted.cr, 6);
  }
  // These two test the counter without a condition bit, so there is nothing to invert.
  for (TAsmCondFlag counting : {C_DNZ, C_DZ}) {
    const TAsmCond cond{DH_None, true, {counting}, {0}};
    EXPECT_EQ(internal_error_of([&] { invert_condition(cond); }), 2005022501) << int(counting);
  }
}

// A condition by its BO and BI fields is inverted by the "branch if true"
// bit where the branch tests only the condition bit.
TEST(Ppc64Conditions, InversionOfRawFields) {
  struct tcase {
    std::uint8_t bo;
    std::uint8_t inverted;  // 0: no inverse, internal error
  };
  const tcase cases[] = {
      {12, 4},   // branch if true -> branch if false
      {4, 12},
      {13, 5},   // the hint bit stays
      {20, 0},   // branch always
      {16, 0},   // decrement, branch if not zero: the counter is tested
      {8, 0},    // decrement and test the bit
      {0, 0},
  };
  for (const tcase& c : cases) {
    TAsmCond cond = no_condition;
    condition_from_bo_bi(c.bo, 7, cond);
    if (c.inverted == 0) {
      EXPECT_EQ(internal_error_of([&] { invert_condition(cond); }), 2005022501) << int(c.bo);
      continue;
    }
    // In BO, 16 means the condition bit is ignored and 4 that the counter is left alone. An
    // inverse needs 4 set and 16 clear, and then flips 8: 12 becomes 4 and 13 becomes 5. BI names
    // the same bit as before.
    const TAsmCond inverted = invert_condition(cond);
    EXPECT_FALSE(inverted.simple);
    EXPECT_EQ(inverted.bo, c.inverted) << int(c.bo);
    EXPECT_EQ(inverted.bi, 7);
  }
}

TEST(Ppc64Conditions, SameConditionConstructionAndFlags) {
  const TAsmCond eq_cr0{DH_None, true, {C_EQ}, {1}};
  EXPECT_TRUE(same_condition(eq_cr0, TAsmCond{DH_Minus, true, {C_EQ}, {1}})) << "the hint does not count";
  EXPECT_FALSE(same_condition(eq_cr0, TAsmCond{DH_None, true, {C_EQ}, {2}}));
  EXPECT_FALSE(same_condition(eq_cr0, TAsmCond{DH_None, true, {C_NE}, {1}}));
  TAsmCond raw = no_condition;
  condition_from_bo_bi(12, 2, raw);
  EXPECT_FALSE(same_condition(raw, raw)) << "conditions by their fields are never the same";

  // For plain conditions the field number is stored plus one, because 0 stands for the whole CR:
  // field 0 becomes 1 and field 7 becomes 8. For C_T and C_DZF the argument is a bit number and is
  // stored unchanged.
  TAsmCond c = no_condition;
  condition_for_cr_field(C_EQ, 0, c);
  EXPECT_EQ(c.cr, 1);
  condition_for_cr_field(C_GT, 7, c);
  EXPECT_EQ(c.cr, 8);
  condition_for_cr_field(C_T, 0, c);
  EXPECT_EQ(c.crbit, 0);
  condition_for_cr_field(C_DZF, 30, c);
  EXPECT_EQ(c.crbit, 30);
  EXPECT_TRUE(c.simple);
  EXPECT_EQ(c.dirhint, DH_None);

  raw.dirhint = DH_Plus;
  condition_from_bo_bi(4, 9, raw);
  EXPECT_EQ(raw.dirhint, DH_Plus) << "the hint is left as it was";
  EXPECT_EQ(raw.bo, 4);
  EXPECT_EQ(raw.bi, 9);

  struct tcase {
    TResFlagsEnum flag;
    TAsmCondFlag cond;
  };
  const tcase cases[] = {{F_EQ, C_EQ}, {F_NE, C_NE}, {F_LT, C_LT}, {F_LE, C_LE},
                         {F_GT, C_GT}, {F_GE, C_GE}, {F_SO, C_SO}};
  for (const tcase& k : cases) {
    // Result flags already count fields from 1, so 4 is carried over without the added one.
    const TAsmCond from = condition_from_flags(TResFlags{4, k.flag});
    EXPECT_EQ(from.cond, k.cond);
    EXPECT_EQ(from.cr, 4);
    EXPECT_TRUE(from.simple);
    EXPECT_EQ(from.dirhint, DH_None);
  }
  EXPECT_EQ(internal_error_of([] { condition_from_flags(TResFlags{1, F_FX}); }), 200112301);
}

// A field of 0 is reported through the error count, not by an internal error, so the function
// still returns a condition that can be checked.
TEST(Ppc64Conditions, FlagsOfTheWholeCrRegisterAreAnErrorAndStillConverted) {
  const std::int32_t errors = compiler_status.error_count;
  const TAsmCond c = condition_from_flags(TResFlags{0, F_LT});
  EXPECT_EQ(compiler_status.error_count, errors + 1);
  // Restores the global count, so the deliberate error does not carry over into later tests.
  compiler_status.error_count = errors;
  EXPECT_EQ(c.cond, C_LT);
  EXPECT_EQ(c.cr, 0);
}

// A trailing underscore in the name stands for the dot of the record form. The text does not
// always follow the name: a_fctwz_ prints as fctiwz.
TEST(Ppc64Opcodes, MnemonicsAndJumps) {
  struct tcase {
    TAsmOp op;
    const char* text;
  };
  const tcase cases[] = {{A_None, "<none>"}, {a_add, "add"},       {a_add_, "add."},   {a_addic_, "addic."},
                         {a_fctiwz, "fctiwz"}, {a_fctwz_, "fctiwz."}, {a_subfc_, "subfc."}, {a_subc_, "subc."},
                         {a_mtfsb0, "mtfsb0"}, {a_bcctrl, "bcctrl"}, {A_RLDICR_, "rldicr."}, {A_STDCX_, "stdcx."},
                         {A_LD, "ld"},         {A_LWSYNC, "lwsync"}, {a_mr_, "mr."}};
  for (const tcase& c : cases) EXPECT_STREQ(opcode_text(c.op), c.text);

  std::set<std::string> seen;
  // Covers the whole enumeration; two opcodes with one text would make the set smaller than
  // TAsmOp_count.
  for (int op = 0; op < TAsmOp_count; ++op) seen.insert(opcode_text(static_cast<TAsmOp>(op)));
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(TAsmOp_count)) << "every opcode has its own text";

  // The result cannot be guessed from the mnemonic: bclr and bcctr count, as do the traps tw and
  // twi, whereas the short forms blr and bctr and the system call sc do not.
  for (TAsmOp op : {a_b, a_ba, a_bl, a_bla, a_bc, a_bca, a_bcl, a_bcla, a_bcctr, a_bcctrl, a_bclr, a_bclrl, a_tw,
                    a_twi, a_bf, a_bt})
    EXPECT_TRUE(opcode_transfers_control(op)) << opcode_text(op);
  for (TAsmOp op : {a_blr, a_bctr, a_blrl, a_bctrl, a_cmp, a_add, A_None, A_LD, a_sc})
    EXPECT_FALSE(opcode_transfers_control(op)) << opcode_text(op);
  EXPECT_STREQ(condition_names[C_DNZF], "dnzf");
  EXPECT_STREQ(condition_names_upper[C_NU], "NU");
  EXPECT_STREQ(condition_names[C_None], "");
}

}  // namespace
}  // namespace qxc

#endif
