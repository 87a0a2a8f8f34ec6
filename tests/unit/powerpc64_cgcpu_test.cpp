// Tests of the PowerPC64 low-level code generator as instruction rows:
// constants, operations with constants, division by constants, shifts,
// block copies, DS-form displacements, indirect calls, the TOC and its
// sub-tables, and the internal errors of impossible requests.
#include <gtest/gtest.h>

#if defined(QXC_CPU_POWERPC64)

#include <functional>
#include <string>
#include <vector>

#include "codegen/cgutils.h"
#include "cpu/powerpc64/cgppc.h"
#include "powerpc64_cg_fixture.h"

namespace qxc {
namespace {

using namespace qxc::powerpc64;
using namespace qxc::testing_ppc;
using qxc_test::internal_error_of;
using rows = std::vector<std::string>;

class Ppc64Generator : public Ppc64CgFixture {};

// li and addis sign-extend their immediates, so when bit 15 of the low half is set, the high half
// is raised by one: 0x18000 becomes -32768 + 2 * 65536. A full 64-bit value is built as two words,
// 0x87654321 in %1 and 0x12345678 in r0, and rldimi then inserts r0 into the upper 32 bits.
TEST_F(Ppc64Generator, Constants) {
  struct tcase {
    aint value;
    TCgSize size;
    rows expected;
  };
  // If the low word is zero, the upper word is built alone and shifted: 1 - 65536 gives
  // 0xFFFF0001, then sldi moves it up by 32.
  const tcase cases[] = {
      {0x100000000, OS_64, {"li %1,1", "sldi %1,%1,32"}},
      {0xFFFFFFFF, OS_64, {"li %1,-1", "rldicl %1,%1,0,32"}},
      {0x18000, OS_64, {"li %1,-32768", "addis %1,%1,2"}},
      {-1, OS_64, {"li %1,-1"}},
      {0x10000, OS_32, {"lis %1,1"}},
      {5, OS_8, {"li %1,5"}},
      {static_cast<aint>(0x1234567887654321), OS_64,
       {"li %1,17185", "addis %1,%1,-30875", "lis r0,4660", "ori r0,r0,22136", "rldimi %1,r0,32,0"}},
      {static_cast<aint>(0xFFFF000100000000), OS_64, {"li %1,1", "addis %1,%1,-1", "sldi %1,%1,32"}},
      {-0x80000000LL, OS_64, {"lis %1,-32768"}},
      // The adjusted high half of these would wrap to -32768.
      {0x7FFF8000, OS_64, {"lis %1,32767", "ori %1,%1,32768"}},
      {0x7FFFFFFF, OS_64, {"lis %1,32767", "ori %1,%1,65535"}},
  };
  for (const tcase& c : cases) {
    tppcsession s;
    s.cg->load_constant_to_register(&s.list, c.size, c.value, s.cg->new_integer_register(&s.list, c.size));
    EXPECT_EQ(ppc_rows(s.list), c.expected) << std::hex << c.value;
  }
  tppcsession s;
  EXPECT_EQ(internal_error_of([&] { s.cg->load_constant_to_register(&s.list, OS_F64, 1, r(3)); }), 2002090902);
}

// For -4, sradi by 2 turns -7 into -2 and sets the carry because one bits left a negative value;
// addze makes that -1, as truncation demands, and neg gives 1. For 7 the multiplier is
// 0x4924924924924925, which is (2^65 + 3) / 7: with -14, mulhd gives -5, sradi by 1 gives -3, and
// adding the sign bit gives -2.
TEST_F(Ppc64Generator, OperationsWithConstants) {
  struct tcase {
    const char* what;
    topcg op;
    TCgSize size;
    aint value;
    // State of cs_opt_level1 for the row. The two signed divisions by 7 differ in it alone:
    // multiplication with it, divd without it.
    bool optimised;
    rows expected;  // %1 the source, %2 the destination
  };
  // addi takes -32768 to 32767, so 32768 is first built in %3 as 65536 - 32768. ori and oris take
  // unsigned halves, so 0x12345678 splits into 22136 and 4660 without correction. Rotating right
  // by 3 is rotating left by 64 - 3 = 61. Narrow results are extended again, with rldicl for OS_32
  // and extsb for OS_S8.
  const tcase cases[] = {
      {"multiply by -8", OP_MUL, OS_64, -8, false, {"sldi %2,%1,3", "neg %2,%2"}},
      {"multiply by 3", OP_IMUL, OS_S64, 3, false, {"mulli %2,%1,3"}},
      {"multiply by 100000", OP_MUL, OS_64, 100000, false,
       {"li %3,-31072", "addis %3,%3,2", "mulld %2,%1,%3"}},
      {"multiply by 1", OP_MUL, OS_64, 1, false, {"mr %2,%1"}},
      {"multiply by 0", OP_MUL, OS_64, 0, false, {"li %2,0"}},
      {"multiply by -1", OP_MUL, OS_64, -1, false, {"neg %2,%1"}},
      {"signed division by -4", OP_IDIV, OS_S64, -4, true, {"sradi %2,%1,2", "addze %2,%2", "neg %2,%2"}},
      {"signed division by 7", OP_IDIV, OS_S64, 7, true,
       {"li %3,18725", "addis %3,%3,9362", "lis r0,18724", "ori r0,r0,37449", "rldimi %3,r0,32,0",
        "mulhd %2,%1,%3", "sradi %2,%2,1", "srdi %3,%1,63", "add %2,%2,%3"}},
      {"unsigned division by 2^63", OP_DIV, OS_64, INT64_MIN, true, {"srdi %2,%1,63"}},
      {"division without optimisation goes through a register", OP_IDIV, OS_S64, 7, false,
       {"li %3,7", "divd %2,%1,%3"}},
      {"shift of a 32-bit value by 31", OP_SHL, OS_32, 31, false, {"slwi %2,%1,31", "rldicl %2,%2,0,32"}},
      {"shift by 0", OP_SHL, OS_32, 0, false, {"mr %2,%1", "rldicl %2,%2,0,32"}},
      {"64-bit shift by 0", OP_SHL, OS_64, 0, false, {"mr %2,%1"}},
      {"64-bit shift by 63", OP_SHR, OS_64, 63, false, {"srdi %2,%1,63"}},
      {"add a 16-bit immediate", OP_ADD, OS_64, -32768, false, {"addi %2,%1,-32768"}},
      {"subtract 1", OP_SUB, OS_64, 1, false, {"addi %2,%1,-1"}},
      {"subtract -1", OP_SUB, OS_64, -1, false, {"addi %2,%1,1"}},
      {"add beyond 16 bits", OP_ADD, OS_64, 32768, false, {"li %3,-32768", "addis %3,%3,1", "add %2,%1,%3"}},
      {"and below 65536", OP_AND, OS_64, 0xFFFF, false, {"andi. %2,%1,65535"}},
      {"or of both halves", OP_OR, OS_64, 0x12345678, false, {"ori %2,%1,22136", "oris %2,%2,4660"}},
      {"or of the high half", OP_OR, OS_64, 0x10000, false, {"oris %2,%1,1"}},
      {"xor with -1", OP_XOR, OS_64, -1, false, {"not %2,%1"}},
      {"8-bit addition re-extends", OP_ADD, OS_S8, 100, false, {"addi %2,%1,100", "extsb %2,%2"}},
      {"rotate a 32-bit value left by 3", OP_ROL, OS_32, 3, false, {"rlwinm %2,%1,3,0,31", "rldicl %2,%2,0,32"}},
      {"rotate a 64-bit value right by 3", OP_ROR, OS_64, 3, false, {"rldicl %2,%1,61,0"}},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // current_settings is global and keeps what the previous row left, so both states are set
    // explicitly.
    if (c.optimised)
      current_settings.optimizer_switches.include(cs_opt_level1);
    else
      current_settings.optimizer_switches.exclude(cs_opt_level1);
    tppcsession s;
    const TRegister source = s.cg->new_integer_register(&s.list, c.size);
    const TRegister destination = s.cg->new_integer_register(&s.list, c.size);
    // Both appear first in this order.
    s.list.append_item(taicpu::create_reg_reg(a_nop, source, destination));
    s.cg->operation_constant_register_to_register(&s.list, c.op, c.size, c.value, source, destination);
    rows got = ppc_rows(s.list);
    // Drops the nop, which just fixes the numbering. Without it the scratch register in the
    // multiplication by 100000 would appear first and print as %1 instead of %3.
    got.erase(got.begin());
    EXPECT_EQ(got, c.expected);
  }
}

// A shift count must be below the operand size, so 32 already fails for OS_32. The displacement
// 100000 exceeds the signed 16 bits of ldu. The error numbers are compared too, so a request that
// is rejected by a different check fails the test.
TEST_F(Ppc64Generator, ImpossibleRequestsAreInternalErrors) {
  current_settings.optimizer_switches.include(cs_opt_level1);
  struct tcase {
    const char* what;
    std::function<void(tppcsession&)> run;
    std::int32_t error;
  };
  const std::vector<tcase> cases = {
      {"a 32-bit shift by 32", [](tppcsession& s) { s.cg->operation_constant_register(&s.list, OP_SHL, OS_32, 32, r(3)); },
       68991},
      {"a 32-bit shift by 33", [](tppcsession& s) { s.cg->operation_constant_register(&s.list, OP_SAR, OS_S32, 33, r(3)); },
       68991},
      {"a 64-bit shift by -1", [](tppcsession& s) { s.cg->operation_constant_register(&s.list, OP_SHR, OS_64, -1, r(3)); },
       68991},
      {"a division by 0", [](tppcsession& s) { s.cg->operation_constant_register(&s.list, OP_DIV, OS_64, 0, r(3)); },
       2005061701},
      {"an 8-bit rotation", [](tppcsession& s) { s.cg->operation_constant_register(&s.list, OP_ROL, OS_8, 1, r(3)); },
       2008091303},
      {"a 16-bit rotation by a register",
       [](tppcsession& s) { s.cg->operation_register_register(&s.list, OP_ROR, OS_16, r(4), r(3)); }, 2008091302},
      {"a move to a floating-point size",
       [](tppcsession& s) { s.cg->move_register_to_register(&s.list, OS_64, OS_F64, r(4), r(3)); }, 2013113007},
      {"a signed-size test of a float size", [](tppcsession&) { is_signed_size(OS_F32); }, 2006050701},
      {"an index without a base",
       [](tppcsession&) {
         treference ref = ppc_reference(0, 0);
         ref.index = r(4);
         is_simple_reference(ref);
       },
       200208101},
      {"a load with an index and an offset",
       [](tppcsession& s) {
         // Indexed loads add two registers and have no displacement field, so the 8 cannot be
         // encoded.
         treference ref = ppc_reference(r(3), 8);
         ref.index = r(4);
         s.cg->load_store(&s.list, A_LDX, r(5), ref);
       },
       200310131},
      {"a far displacement of an opcode without indexed form",
       [](tppcsession& s) { s.cg->load_store(&s.list, A_LDU, r(5), ppc_reference(r(3), 100000)); }, 2005101302},
  };
  for (const tcase& c : cases) {
    tppcsession s;
    EXPECT_EQ(internal_error_of([&] { c.run(s); }), c.error) << c.what;
  }
}

// std is a DS-form instruction whose displacement must be a multiple of four, so 6 is split: addi
// adds 2 and 4 remains. stw has no such limit. The offset 40000 exceeds 16 signed bits and goes
// into a register as 65536 - 25536. Signed bytes take lbz and extsb because there is no
// sign-extending byte load.
TEST_F(Ppc64Generator, LoadsStoresAndAddresses) {
  TAsmSymbol* x = data->reference_external_symbol("x", AT_DATA);
  struct tcase {
    const char* what;
    std::function<void(tppcsession&)> run;
    rows expected;
  };
  const std::vector<tcase> cases = {
      {"std to 6(r31)",
       [](tppcsession& s) { s.cg->store_register_to_reference(&s.list, OS_64, OS_64, r(3), ppc_reference(r(31), 6)); },
       {"addi %1,r31,2", "std r3,4(%1)"}},
      {"a word store keeps its offset",
       [](tppcsession& s) { s.cg->store_register_to_reference(&s.list, OS_32, OS_32, r(3), ppc_reference(r(31), 6)); },
       {"stw r3,6(r31)"}},
      {"a load at a far offset",
       [](tppcsession& s) { s.cg->load_reference_to_register(&s.list, OS_64, OS_64, ppc_reference(r(31), 40000), r(3)); },
       {"li %1,-25536", "addis %1,%1,1", "ldx r3,r31,%1"}},
      {"a signed byte load",
       [](tppcsession& s) { s.cg->load_reference_to_register(&s.list, OS_S8, OS_S64, ppc_reference(r(4), 1), r(3)); },
       {"lbz r3,1(r4)", "extsb r3,r3"}},
      // A symbol's address comes from its entry in the table the TOC
      // pointer addresses, also without position-independent code.
      {"a symbol without base",
       [x](tppcsession& s) {
         s.cg->load_reference_to_register(&s.list, OS_64, OS_64, ppc_reference(0, 8, addr_no, x), r(3));
       },
       {"ld %1,(x)@got(r2)", "ld r3,8(%1)"}},
      {"the address of a symbol",
       [x](tppcsession& s) { s.cg->load_address_to_register(&s.list, ppc_reference(0, 0, addr_no, x), r(3)); },
       {"ld %1,(x)@got(r2)", "mr r3,%1"}},
      {"the address [r5] into r5",
       [](tppcsession& s) { s.cg->load_address_to_register(&s.list, ppc_reference(r(5), 0), r(5)); }, {}},
      {"the address of nothing",
       [](tppcsession& s) { s.cg->load_address_to_register(&s.list, ppc_reference(0, 0), r(5)); }, {"li r5,0"}},
      {"a single store of a double is rounded first on the newer processors too",
       [](tppcsession& s) {
         // cpu_type is global and outlives the lambda, so the two rows that change it each set
         // their own value and stand after the rows that do not.
         current_settings.cpu_type = cpu_ppc970;
         s.cg->store_fpu_register_to_reference(&s.list, OS_F64, OS_F32, f(1), ppc_reference(r(1), 8));
       },
       {"frsp %1,f1", "stfs %1,8(r1)"}},
      {"a single store of a double on the oldest processor",
       [](tppcsession& s) {
         current_settings.cpu_type = cpu_none;
         s.cg->store_fpu_register_to_reference(&s.list, OS_F64, OS_F32, f(1), ppc_reference(r(1), 8));
       },
       {"frsp %1,f1", "stfs %1,8(r1)"}},
  };
  for (const tcase& c : cases) {
    tppcsession s;
    c.run(s);
    EXPECT_EQ(ppc_rows(s.list), c.expected) << c.what;
  }
}

// The loops start both pointers one unit too low, because ldu and stdu add the step before the
// access. 40 bytes take 40 / 8 = 5 rounds. 39 bytes take 9 word rounds, or 36 bytes, and leave the
// pointers at offset 32, the last word copied; displacements 4 and 6 then reach the tail at
// offsets 36 and 38.
TEST_F(Ppc64Generator, BlockCopies) {
  struct tcase {
    aint length;
    std::uint8_t alignment;
    rows expected;
  };
  // bne tests the CR0 result of subic., which survives the load and store between them because
  // neither changes the condition register.
  const tcase cases[] = {
      {8, 8, {"ld %1,0(r4)", "std %1,0(r3)"}},
      {9, 8, {"ld %1,0(r4)", "std %1,0(r3)", "lbz %2,8(r4)", "stb %2,8(r3)"}},
      {40, 8,
       {"mr %1,r4", "mr %2,r3", "addi %1,%1,-8", "addi %2,%2,-8", "li %3,5", "subic. %3,%3,1", "ldu %4,8(%1)",
        "stdu %4,8(%2)", "bne cr0,L1"}},
      {39, 4,
       {"mr %1,r4", "mr %2,r3", "addi %1,%1,-4", "addi %2,%2,-4", "li %3,9", "subic. %3,%3,1", "lwzu %4,4(%1)",
        "stwu %4,4(%2)", "bne cr0,L1", "lhz %5,4(%1)", "sth %5,4(%2)", "lbz %6,6(%1)", "stb %6,6(%2)"}},
      {7, 1, {"lwz %1,0(r4)", "stw %1,0(r3)", "lhz %2,4(r4)", "sth %2,4(r3)", "lbz %3,6(r4)", "stb %3,6(r3)"}},
  };
  for (const tcase& c : cases) {
    tppcsession s;
    treference source = ppc_reference(r(4), 0);
    treference destination = ppc_reference(r(3), 0);
    source.alignment = destination.alignment = c.alignment;
    s.cg->copy_block(&s.list, source, destination, c.length);
    EXPECT_EQ(ppc_rows(s.list), c.expected) << c.length << " bytes";
  }
  tppcsession s;
  s.cg->copy_block(&s.list, ppc_reference(r(4), 0), ppc_reference(r(4), 0), 100);
  EXPECT_EQ(ppc_rows(s.list), rows{}) << "a block onto itself";
}

// The call may change r2, so it is saved in the ABI's stack slot, 24(r1) for ELFv2 and 40(r1) for
// the others, and reloaded after bctrl. An ELFv2 callee computes its r2 from r12, hence the copy
// into r12. With descriptors the target register points to the entry address at 0, the TOC at 8
// and the environment at 16.
TEST_F(Ppc64Generator, IndirectCallsPerAbi) {
  struct tcase {
    const char* what;
    tabi abi;
    tsystem system;
    TRegister target;
    rows expected;
  };
  const tcase cases[] = {
      {"ELFv2 through r12 itself", abi_powerpc_elfv2, system_powerpc64_linux, r(12),
       {"mtctr r12", "std r2,24(r1)", "bctrl", "ld r2,24(r1)"}},
      {"ELFv2 through another register", abi_powerpc_elfv2, system_powerpc64_linux, r(9),
       {"mtctr r9", "std r2,24(r1)", "mr r12,r9", "bctrl", "ld r2,24(r1)"}},
      {"function descriptors", abi_powerpc_sysv, system_powerpc64_linux, r(9),
       {"ld %1,0(r9)", "std r2,40(r1)", "mtctr %1", "ld r2,8(r9)", "ld r11,16(r9)", "bctrl", "ld r2,40(r1)"}},
      {"AIX", abi_powerpc_aix, system_powerpc64_aix, r(9),
       {"ld r0,0(r9)", "std r2,40(r1)", "mtctr r0", "ld r2,8(r9)", "ld r11,16(r9)", "bctrl", "ld r2,40(r1)"}},
  };
  for (const tcase& c : cases) {
    target_system.abi = c.abi;
    target_system.system = c.system;
    tppcsession s;
    s.cg->call_routine_by_register(&s.list, c.target);
    EXPECT_EQ(ppc_rows(s.list), c.expected) << c.what;
    EXPECT_TRUE(s.info->flags.contains(pi_do_call)) << c.what;
    int r12_markers = 0;
    for (auto* p = static_cast<tai*>(s.list.first); p != nullptr; p = static_cast<tai*>(p->next))
      if (p->item_kind == ait_regalloc && static_cast<tai_regalloc*>(p)->register_ == r(12)) ++r12_markers;
    // The conditional covers the whole || expression: no markers if the target is r12 already or
    // descriptors are used, two if the ELFv2 path needs r12 for the copy.
    EXPECT_EQ(r12_markers, c.target == r(12) || c.abi != abi_powerpc_elfv2 ? 0 : 2) << c.what;
  }
  // The loop ends with the AIX target, so the Linux descriptor ABI is put back. Optimising for
  // size is switched on after the loop because it replaces the inline sequence with a call of
  // .ptrgl, with the descriptor's address in r11.
  target_system.abi = abi_powerpc_sysv;
  target_system.system = system_powerpc64_linux;
  current_settings.optimizer_switches.include(cs_opt_size);
  tppcsession s;
  s.cg->call_routine_by_register(&s.list, r(9));
  EXPECT_EQ(ppc_rows(s.list), (rows{"mr r11,r9", "bl .ptrgl", "ld r2,40(r1)"})) << "no TOC save before the call";
}

// A bit number is derived from the count of leading zeros. For 40, 40 & -40 isolates 8, cntlzd
// gives 60, and 63 - 60 = 3. A zero input gives 63 - 64 = -1, which andi. cuts to 255; the word
// form gets there by 31 - 32.
TEST_F(Ppc64Generator, CallsJumpsBitScansAndFlags) {
  struct tcase {
    const char* what;
    std::function<void(tppcsession&)> run;
    rows expected;
  };
  // A flag becomes a value by rotating its condition bit to bit 31. Field 1 is CR0 with its equal
  // bit at 2, so the rotation is 3. Field 2 is CR1: rotation by 7 fetches bit 6, equal, and by 6
  // bit 5, greater. Combining these two, instead of inverting "less", makes unordered operands
  // give 0.
  const std::vector<tcase> cases = {
      {"a call by name", [](tppcsession& s) { s.cg->call_routine_by_name(&s.list, shortstring("f"), false); },
       {"bl f", "nop"}},
      {"a jump to a symbol names its entry", [](tppcsession& s) { s.cg->jump_to_symbol(&s.list, shortstring("f")); },
       {"b .f"}},
      {"the lowest set bit",
       [](tppcsession& s) { s.cg->bit_scan_register(&s.list, false, OS_64, OS_64, r(4), r(3)); },
       {"neg %1,r4", "and %1,%1,r4", "cntlzd r3,%1", "subfic r3,r3,63", "andi. r3,r3,255"}},
      {"the highest set bit of a word",
       [](tppcsession& s) { s.cg->bit_scan_register(&s.list, true, OS_32, OS_32, r(4), r(3)); },
       {"cntlzw r3,r4", "subfic r3,r3,31", "andi. r3,r3,255"}},
      {"not equal as a value",
       [](tppcsession& s) { s.cg->flags_to_register(&s.list, OS_64, TResFlags{1, F_NE}, r(3)); },
       {"mfcr r3", "rlwinm r3,r3,3,31,31", "xori r3,r3,1"}},
      {"float above or equal on CR1 as a value",
       [](tppcsession& s) { s.cg->flags_to_register(&s.list, OS_64, TResFlags{2, F_FAE}, r(3)); },
       {"mfcr r3", "rlwinm %1,r3,7,31,31", "rlwinm r3,r3,6,31,31", "or r3,r3,%1"}},
  };
  for (const tcase& c : cases) {
    tppcsession s;
    c.run(s);
    EXPECT_EQ(ppc_rows(s.list), c.expected) << c.what;
  }
}

// The main TOC takes 3,595 entries; the next goes to sub-table 0, which
// takes 8,192 before sub-table 1 starts.
TEST_F(Ppc64Generator, TocEntriesAndSubTables) {
  target_system.system = system_powerpc64_aix;
  auto* toc = static_cast<TPPCAsmData*>(create<TPPCAsmData>(&module_name));
  current_asmdata = toc;
  {
    tppcsession s;
    treference ref;
    // Leaves one free place in the main TOC without creating 3,594 entries.
    toc->main_toc_entries = 3594;
    s.cg->toc_entry_reference(&s.list, shortstring("last_main"), tindsymflags{is_data}, ref, false);
    EXPECT_EQ(ref.address_kind, addr_pic_no_got);
    EXPECT_EQ(ref.base, NR_RTOC);
    EXPECT_EQ(toc->main_toc_entries, 3595);
    s.cg->toc_entry_reference(&s.list, shortstring("first_sub"), tindsymflags{is_data}, ref, false);
    EXPECT_EQ(ref.address_kind, addr_pic);
    ASSERT_NE(ref.relative_symbol, nullptr);
    EXPECT_EQ(ref.relative_symbol->name_text().str(), "tocsubtable0");
    EXPECT_EQ(toc->main_toc_entries, 3596) << "the sub-table's own entry in the main TOC";
    // The search by name must come before the limit counts, or last_main would move to the
    // sub-table now that the main TOC is full.
    s.cg->toc_entry_reference(&s.list, shortstring("last_main"), tindsymflags{is_data}, ref, false);
    EXPECT_EQ(ref.address_kind, addr_pic_no_got) << "an existing main entry stays there";
  }
  std::int32_t table = -1;
  std::int32_t entry = -1;
  toc->current_subtable = 0;
  // Slots run from 0 to 8191, so one is left in table 0; the call after that starts table 1 at
  // slot 0.
  toc->subtable_entries = 8191;
  toc->next_subtable_slot(table, entry);
  EXPECT_EQ(table, 0);
  EXPECT_EQ(entry, 8191);
  toc->next_subtable_slot(table, entry);
  EXPECT_EQ(table, 1) << "the 8,193rd entry";
  EXPECT_EQ(entry, 0);
  // Must come before toc is freed, or the global would point to a destroyed object.
  current_asmdata = data;
  free_object(toc);
}

// The second call must reuse the stub made for the first, so two calls leave a single f$stub in
// the import list. In the stub, ha16 is the high half corrected for the signed lo16, and ldu loads
// the target into r12 while leaving the pointer's address in r11.
TEST_F(Ppc64Generator, DarwinCallsGoThroughOneStubPerRoutine) {
  target_system.system = system_powerpc64_darwin;
  target_system.abi = abi_powerpc_darwin;
  tppcsession s;
  s.cg->call_routine_by_name(&s.list, shortstring("f"), false);
  s.cg->call_routine_by_name(&s.list, shortstring("f"), false);
  EXPECT_EQ(ppc_rows(s.list), (rows{"bl f$stub", "bl f$stub"}));
  TAsmList* imports = data->lists[al_imports];
  ASSERT_NE(imports, nullptr);
  int stubs = 0;
  for (auto* p = static_cast<tai*>(imports->first); p != nullptr; p = static_cast<tai*>(p->next))
    if (p->item_kind == ait_symbol && static_cast<tai_symbol*>(p)->symbol->name_text().str() == "f$stub") ++stubs;
  EXPECT_EQ(stubs, 1);
  EXPECT_EQ(ppc_rows(*imports), (rows{"lis r11,ha16(f$lazy_ptr)", "ldu r12,lo16(f$lazy_ptr)(r11)", "mtctr r12", "bctr"}));
}

// With the TOC in use the routine gets its global entry, which computes r2
// from r12, and a local entry behind it.
TEST_F(Ppc64Generator, AnElfV2RoutineThatUsesTheTocHasAGlobalEntry) {
  tppcsession s;
  s.info->flags.include(pi_needs_got);
  s.cg->emit_routine_entry(&s.list, 0, false);
  const rows got = ppc_rows(s.list);
  ASSERT_GE(got.size(), 2u);
  // r12 holds the address of the global entry, marked by L1, so adding the distance .TOC.-L1
  // yields the TOC pointer. @ha is adjusted for the signed low half that addi adds.
  EXPECT_EQ(got[0], "addis r2,r12,(.TOC.-L1)@ha");
  EXPECT_EQ(got[1], "addi r2,r2,(.TOC.-L1)@l");
  // The local entry is a symbol pair, not an instruction, so the raw list is searched for it.
  bool local_entry = false;
  for (auto* p = static_cast<tai*>(s.list.first); p != nullptr; p = static_cast<tai*>(p->next))
    local_entry = local_entry || (p->item_kind == ait_symbolpair &&
                                  static_cast<tai_symbolpair*>(p)->pair_kind == spk_localentry);
  EXPECT_TRUE(local_entry);
}

}  // namespace
}  // namespace qxc

#endif
