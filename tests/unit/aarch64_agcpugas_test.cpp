// Tests of the AArch64 assembler-text writers: instruction lines as text
// (operands, references, the ELF and Apple relocation operators), the
// internal errors of operands the writer cannot spell, the register names,
// the registered descriptions, and instruction lines that the GNU assembler
// reads back as the same instructions.
#include <gtest/gtest.h>

#if defined(QXC_CPU_AARCH64)

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "aarch64_cgops_fixture.h"
#include "codegen/cgutils.h"
#include "codegen_fixture.h"
#include "cpu/aarch64/aasmcpu.h"
#include "cpu/aarch64/agcpugas.h"
#include "cpu/aarch64/asmregnames.h"
#include "cpu/aarch64/cpubase.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "writer_lines.h"

namespace qxc {
namespace {

namespace fs = std::filesystem;
using qxc_test::internal_error_of;

// Integer register n in its 64-bit view, which the writer spells x0, x1 and so on; a64ww gives the
// same numbers in the 32-bit view, spelled w0, w1.
constexpr TRegister a64wx(int n) { return make_register(R_INTREGISTER, static_cast<TSuperRegister>(n), R_SUBQ); }
constexpr TRegister a64ww(int n) { return make_register(R_INTREGISTER, static_cast<TSuperRegister>(n), R_SUBD); }
// Vector registers in double and single width. Ordinary operands print as d1 or s3, while element
// instructions such as INS and UMOV print them as v1.D[0] or v3.S[0], so the width chosen here
// also decides the element letter.
constexpr TRegister a64wd(int n) { return make_register(R_MMREGISTER, static_cast<TSuperRegister>(n), R_SUBMMD); }
constexpr TRegister a64ws(int n) { return make_register(R_MMREGISTER, static_cast<TSuperRegister>(n), R_SUBMMS); }

// Base-plus-offset memory operand. The reference is cleared first because the fields not set here
// (symbol, index, shift) must hold their empty values before the writer reads them. The mode
// selects [x1, #8], the pre-indexed [sp, #-16]! or the post-indexed [x0], #16.
treference a64w_reference(TRegister base, std::int64_t offset, taddressmode mode = AM_OFFSET) {
  treference ref;
  clear_reference(ref, 8, tvolatilityset());
  ref.base = base;
  ref.offset = offset;
  ref.address_mode = mode;
  return ref;
}

// Base-plus-index operand with an optional shift or extension. The offset stays 0, since the
// writer rejects an index combined with an offset; the error test adds one on purpose to provoke
// that.
treference a64w_indexed(TRegister base, TRegister index, tshiftmode shift, std::uint8_t amount) {
  treference ref = a64w_reference(base, 0);
  ref.index = index;
  ref.shift_mode = shift;
  ref.shift_amount = amount;
  return ref;
}

// Symbol operand whose kind selects the relocation operator. A base of 0 means no base register,
// which gives operands such as :lo12:sym without brackets; with a base the same kind becomes [x0,
// :lo12:sym].
treference a64w_symbol_reference(TAsmSymbol* symbol, trefaddr kind, TRegister base = 0) {
  treference ref = a64w_reference(base, 0);
  ref.symbol = symbol;
  ref.address_kind = kind;
  return ref;
}

tshifterop a64w_shift(tshiftmode mode, std::uint8_t amount) { return tshifterop{mode, amount}; }

// Gives each test its own temporary directory, two external symbols, a jump label and Linux as the
// target. The base fixture supplies the assembler data object that the symbols and the label are
// created in.
class AArch64WriterTest : public qxc_test::AsmDataFixture {
 protected:
  void SetUp() override {
    AsmDataFixture::SetUp();
    // host_system is global, so its old value is kept before the newline is changed. The expected
    // texts below contain a plain line feed and would not match with another host newline.
    saved_host_ = host_system;
    host_system.newline = "\n";
    // A test may change this later: the writer class is picked anew from the target on each call
    // of lines_of.
    target_system.system = system_aarch64_linux;
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a pointer to a literal. The slash added afterwards lets file names be appended directly.
    char pattern[] = "/tmp/qxc_agcpugas_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = std::string(pattern) + "/";
    // These need the data object, so they come after the base SetUp.
    sym = data->reference_external_symbol("sym", AT_DATA);
    func = data->reference_external_symbol("func", AT_FUNCTION);
    data->create_jump_label(label);
  }

  // Undoes SetUp in reverse order, with the base fixture last. The error_code overload keeps a
  // failed directory removal from throwing out of the teardown.
  void TearDown() override {
    host_system = saved_host_;
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    AsmDataFixture::TearDown();
  }

  // The lines the writer of the current target writes for the instructions
  // (which it frees).
  std::string lines_of(std::initializer_list<taicpu*> instructions) {
    const bool apple = is_darwin_family(target_system.system);
    // The two writer classes are different pointer types, so both branches are cast to the shared
    // base to give the conditional expression one type.
    TExternalAssembler* writer =
        apple ? static_cast<TExternalAssembler*>(create<TAArch64AppleAssembler>(aarch64_clang_assembler_info, false))
              : static_cast<TExternalAssembler*>(create<TAArch64Assembler>(aarch64_gas_assembler_info, false));
    // The same file name is used on each call, so a test can call this repeatedly within its one
    // directory.
    return qxc_test::write_instruction_lines(writer, dir_ + "lines.s", {instructions.begin(), instructions.end()});
  }

  std::string line_of(taicpu* instruction) { return lines_of({instruction}); }

  std::string dir_;
  TAsmSymbol* sym = nullptr;
  TAsmSymbol* func = nullptr;
  TAsmLabel* label = nullptr;

 private:
  tsysteminfo saved_host_{};
};

TEST_F(AArch64WriterTest, InstructionLines) {
  // Holds a function and not a finished instruction, because line_of frees what it is given. The
  // instruction is thus built just before it is written, when the fixture is already set up.
  struct line_case {
    std::function<taicpu*()> make;
    const char* expected;
  };
  // The table pins down where zero amounts are kept: lsl prints its #0 both in an address and as
  // an operand shift, while uxtw and sxtb drop it. It also fixes the spelling of constants: 0x1234
  // appears in decimal as #4660, but -1 and INT64_MIN appear as 16-digit hexadecimal.
  const std::vector<line_case> cases = {
      {[] { return taicpu::create_reg_ref(A_LDR, a64wx(0), a64w_reference(a64wx(1), 8)); }, "\tldr\tx0,[x1, #8]\n"},
      {[] { return taicpu::create_reg_reg_ref(A_STP, a64wx(29), a64wx(30), a64w_reference(NR_SP, -16, AM_PREINDEXED)); },
       "\tstp\tx29,x30,[sp, #-16]!\n"},
      {[] { return taicpu::create_reg_ref(A_LDR, a64wx(0), a64w_reference(a64wx(0), 16, AM_POSTINDEXED)); },
       "\tldr\tx0,[x0], #16\n"},
      {[] { return taicpu::create_reg_ref(A_LDR, a64wx(3), a64w_reference(a64wx(1), 0)); }, "\tldr\tx3,[x1]\n"},
      {[] { return taicpu::create_reg_ref(A_LDR, a64wx(0), a64w_indexed(a64wx(1), a64wx(2), SM_LSL, 0)); },
       "\tldr\tx0,[x1, x2, lsl #0]\n"},
      {[] { return taicpu::create_reg_ref(A_LDR, a64wx(0), a64w_indexed(a64wx(1), a64wx(2), SM_LSL, 3)); },
       "\tldr\tx0,[x1, x2, lsl #3]\n"},
      {[] { return taicpu::create_reg_ref(A_LDR, a64ww(0), a64w_indexed(a64wx(1), a64ww(2), SM_UXTW, 0)); },
       "\tldr\tw0,[x1, w2, uxtw]\n"},
      {[] { return taicpu::create_reg_ref(A_LDR, a64wx(0), a64w_indexed(a64wx(1), a64ww(2), SM_SXTW, 3)); },
       "\tldr\tx0,[x1, w2, sxtw #3]\n"},
      {[] { return taicpu::create_reg_ref(A_LDR, a64wx(0), a64w_indexed(a64wx(1), a64wx(2), SM_None, 0)); },
       "\tldr\tx0,[x1, x2]\n"},
      {[] { return taicpu::create_reg_ref(A_LDR, a64ww(0), a64w_reference(a64wx(1), 1))->set_postfix(PF_B); },
       "\tldrb\tw0,[x1, #1]\n"},
      {[] { return taicpu::create_reg_ref(A_LDR, a64wx(0), a64w_reference(a64wx(1), 2))->set_postfix(PF_SH); },
       "\tldrsh\tx0,[x1, #2]\n"},
      {[] { return taicpu::create_reg_const(A_MOVN, a64wx(0), -1); }, "\tmovn\tx0,#0xFFFFFFFFFFFFFFFF\n"},
      {[] { return taicpu::create_reg_const(A_MOVZ, a64wx(0), 0); }, "\tmovz\tx0,#0\n"},
      {[] { return taicpu::create_reg_const(A_MOV, a64wx(0), INT64_MIN); }, "\tmov\tx0,#0x8000000000000000\n"},
      {[] { return taicpu::create_reg_const_shift(A_MOVK, a64wx(1), 0x1234, a64w_shift(SM_LSL, 16)); },
       "\tmovk\tx1,#4660,lsl #16\n"},
      {[] { return taicpu::create_reg_reg_reg_shift(A_ADD, a64wx(0), a64wx(1), a64wx(2), a64w_shift(SM_LSL, 0)); },
       "\tadd\tx0,x1,x2,lsl #0\n"},
      {[] { return taicpu::create_reg_reg_reg_shift(A_SUB, a64wx(0), a64wx(1), a64wx(2), a64w_shift(SM_ASR, 63)); },
       "\tsub\tx0,x1,x2,asr #63\n"},
      {[] { return taicpu::create_reg_reg_reg_shift(A_ADD, a64wx(0), a64wx(1), a64ww(2), a64w_shift(SM_SXTB, 0)); },
       "\tadd\tx0,x1,w2,sxtb\n"},
      {[] { return taicpu::create_reg_reg_reg_shift(A_ADD, a64wx(0), a64wx(1), a64ww(2), a64w_shift(SM_UXTW, 2)); },
       "\tadd\tx0,x1,w2,uxtw #2\n"},
      {[] { return taicpu::create_reg_reg_reg(A_ADD, a64wx(0), a64wx(1), a64wx(2))->set_postfix(PF_S); },
       "\tadds\tx0,x1,x2\n"},
      {[] { return taicpu::create_reg_reg(A_UXT, a64ww(0), a64ww(1))->set_postfix(PF_B); }, "\tuxtb\tw0,w1\n"},
      {[] { return taicpu::create_reg_cond(A_CSET, a64ww(0), C_NE); }, "\tcset\tw0,ne\n"},
      {[] { return taicpu::create_reg_reg_reg_cond(A_CSEL, a64wx(0), a64wx(1), a64wx(2), C_HS); },
       "\tcsel\tx0,x1,x2,hs\n"},
      {[] { return taicpu::create_reg_reg(A_FMOV, a64wd(0), a64wd(1)); }, "\tfmov\td0,d1\n"},
      {[] { return taicpu::create_reg_reg(A_INS, a64wd(1), a64wx(2)); }, "\tins\tv1.D[0],x2\n"},
      {[] { return taicpu::create_reg_reg(A_UMOV, a64ww(0), a64ws(3)); }, "\tumov\tw0,v3.S[0]\n"},
      {[] { return taicpu::create_reg_reg(A_MOV, a64wx(29), NR_SP); }, "\tmov\tx29,sp\n"},
      {[] { return taicpu::create_none(A_RET); }, "\tret\n"},
      {[] { return taicpu::create_reg(A_BLR, a64wx(16)); }, "\tblr\tx16\n"},
      {[] {
         // The instruction starts with no operands, and the constant is then put in as operand 0.
         // The expected #0 shows that a zero constant is still written out.
         taicpu* p = taicpu::create_none(A_SVC);
         p->set_constant_operand(0, 0);
         return p;
       },
       "\tsvc\t#0\n"},
  };
  // Cases are written one at a time, so a mismatch shows the expected and actual text of a single
  // instruction.
  for (const line_case& c : cases) EXPECT_EQ(line_of(c.make()), c.expected);
}

TEST_F(AArch64WriterTest, SymbolsAndBranches) {
  // ELF spelling: adrp takes the bare symbol for its page, :lo12: marks the low 12 bits, and :got:
  // with :got_lo12: do the same for the symbol's global offset table entry. The addr_pic kind
  // without a base gives a plain ldr x3,sym. The label's name is generated, so the expected text
  // is built from the label itself.
  EXPECT_EQ(lines_of({taicpu::create_cond_sym(A_B, C_EQ, label), taicpu::create_sym(A_B, label),
                      taicpu::create_sym(A_BL, func),
                      taicpu::create_reg_ref(A_ADRP, a64wx(0), a64w_symbol_reference(sym, addr_page)),
                      taicpu::create_reg_reg_ref(A_ADD, a64wx(0), a64wx(0), a64w_symbol_reference(sym, addr_pageoffset)),
                      taicpu::create_reg_ref(A_LDR, a64wx(1), a64w_symbol_reference(sym, addr_pageoffset, a64wx(0))),
                      taicpu::create_reg_ref(A_ADRP, a64wx(2), a64w_symbol_reference(sym, addr_gotpage)),
                      taicpu::create_reg_ref(A_LDR, a64wx(2), a64w_symbol_reference(sym, addr_gotpageoffset, a64wx(2))),
                      taicpu::create_reg_ref(A_LDR, a64wx(3), a64w_symbol_reference(sym, addr_pic))}),
            "\tb.eq\t" + label->name_text().str() + "\n\tb\t" + label->name_text().str() +
                "\n\tbl\tfunc\n"
                "\tadrp\tx0,sym\n"
                "\tadd\tx0,x0,:lo12:sym\n"
                "\tldr\tx1,[x0, :lo12:sym]\n"
                "\tadrp\tx2,:got:sym\n"
                "\tldr\tx2,[x2, :got_lo12:sym]\n"
                "\tldr\tx3,sym\n");

  // From here lines_of creates the Apple writer. The same references now take suffixes on the
  // symbol, such as sym@PAGE and sym@PAGEOFF, in place of the ELF prefixes.
  target_system.system = system_aarch64_darwin;
  EXPECT_EQ(lines_of({taicpu::create_reg_ref(A_ADRP, a64wx(0), a64w_symbol_reference(sym, addr_page)),
                      taicpu::create_reg_reg_ref(A_ADD, a64wx(0), a64wx(0), a64w_symbol_reference(sym, addr_pageoffset)),
                      taicpu::create_reg_ref(A_LDR, a64wx(1), a64w_symbol_reference(sym, addr_pageoffset, a64wx(0))),
                      taicpu::create_reg_ref(A_ADRP, a64wx(2), a64w_symbol_reference(sym, addr_gotpage)),
                      taicpu::create_reg_ref(A_LDR, a64wx(2), a64w_symbol_reference(sym, addr_gotpageoffset, a64wx(2)))}),
            "\tadrp\tx0,sym@PAGE\n"
            "\tadd\tx0,x0,sym@PAGEOFF\n"
            "\tldr\tx1,[x0, sym@PAGEOFF]\n"
            "\tadrp\tx2,sym@GOTPAGE\n"
            "\tldr\tx2,[x2, sym@GOTPAGEOFF]\n");
}

// Each case builds an operand that has no assembler spelling and names the internal error expected
// for it. Several cases share a code because the writer makes the same check for different reasons
// to refuse.
TEST_F(AArch64WriterTest, OperandsTheWriterCannotSpellAreInternalErrors) {
  struct error_case {
    std::function<taicpu*()> make;
    std::int32_t code;
  };
  // A lambda can capture a local variable by value but not a class member by name, so the symbol
  // pointer is copied into a local for the [s] captures.
  TAsmSymbol* s = sym;
  const std::vector<error_case> cases = {
      {[] { return taicpu::create_reg_ref(A_B, 0, a64w_reference(0, 0)); }, 2014122220},
      {[s] {
         // A branch target must be a bare symbol; here a base register is added. The next case
         // adds an offset of 4 to a BL target and gets the same code, while a B whose reference
         // has no symbol gets 2014122220.
         treference ref = a64w_symbol_reference(s, addr_full, a64wx(1));
         return taicpu::create_reg_ref(A_CBZ, a64wx(0), ref);
       },
       2014122221},
      {[s] {
         treference ref = a64w_symbol_reference(s, addr_full);
         ref.offset = 4;
         return taicpu::create_reg_ref(A_BL, 0, ref);
       },
       2014122221},
      {[s] {
         // ADRP takes a symbol with no offset. An offset of 8 and a missing symbol both end in
         // 2014121501.
         treference ref = a64w_symbol_reference(s, addr_page);
         ref.offset = 8;
         return taicpu::create_reg_ref(A_ADRP, a64wx(0), ref);
       },
       2014121501},
      {[] { return taicpu::create_reg_ref(A_ADRP, a64wx(0), a64w_symbol_reference(nullptr, addr_page)); }, 2014121501},
      {[s] { return taicpu::create_reg_ref(A_LDR, a64wx(0), a64w_symbol_reference(s, addr_full)); }, 2015022302},
      {[] {
         // An address may have an index or an offset, not both: [x1, x2] plus 8 cannot be
         // expressed in one operand.
         treference ref = a64w_indexed(a64wx(1), a64wx(2), SM_LSL, 0);
         ref.offset = 8;
         return taicpu::create_reg_ref(A_LDR, a64wx(0), ref);
       },
       2014121504},
      {[] { return taicpu::create_reg_ref(A_LDR, a64wx(0), a64w_indexed(a64wx(1), a64wx(2), SM_LSR, 1)); }, 2014121505},
      {[s] { return taicpu::create_reg_ref(A_LDR, a64wx(0), a64w_symbol_reference(s, addr_page, a64wx(1))); },
       2014121506},
      {[] {
         // The base alone would be a valid [x1], but addr_full as the address kind makes it
         // unwritable. The case before reaches the same code with a symbol of kind addr_page and a
         // base.
         treference ref = a64w_reference(a64wx(1), 0);
         ref.address_kind = addr_full;
         return taicpu::create_reg_ref(A_LDR, a64wx(0), ref);
       },
       2014121506},
      {[] {
         // A whole vector register gives no element size, so there is no letter to put in v1.D[0]
         // or v1.S[0].
         return taicpu::create_reg_reg(A_INS, make_register(R_MMREGISTER, 1, R_SUBMMWHOLE), a64wx(2));
       },
       2014122907},
      {[] {
         // Built as a valid register operand first, then its type is overwritten with one the
         // writer has no text for.
         taicpu* p = taicpu::create_reg(A_NOP, a64wx(0));
         p->operands[0]->operand_type = top_bool;
         return p;
       },
       2014121507},
  };
  // The instruction is built and written inside the lambda, so that internal_error_of sees the
  // error raised on the way. The index is printed on a mismatch because the codes alone are shared
  // between cases.
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(internal_error_of([&] { line_of(cases[i].make()); }), cases[i].code) << "case " << i;
}

TEST(AArch64RegisterNames, LookupByName) {
  // Starts at 1 because index 0 stands for no register: it is the value a failed lookup returns.
  for (int i = 1; i < register_table_size; ++i) {
    const tregistertableentry& entry = register_table_entry(i);
    const int found = assembler_register_index_by_name(entry.name);
    // Stops at the first name not found, since the checks after it would otherwise compare against
    // entry 0.
    ASSERT_NE(found, 0) << entry.name;
    // Names are compared, not indexes, so the check does not demand that found equals i. The
    // register number is likewise taken from the entry that was found.
    EXPECT_STREQ(register_table_entry(found).name, entry.name);
    EXPECT_EQ(assembler_register_by_name(entry.name), register_table_entry(found).number);
  }
  // A few names from different groups, written out literally so that the lookup is also checked
  // against text that does not come from the table.
  for (const char* name : {"x0", "w30", "sp", "wzr", "d31", "q0", "nzcv", "tpidr_el0"})
    EXPECT_STREQ(register_table_entry(assembler_register_index_by_name(name)).name, name);
  EXPECT_EQ(assembler_register_by_name("x0"), NR_X0);
  EXPECT_EQ(assembler_register_by_name("sp"), NR_SP);
  // Unknown words, other letter cases and the empty text name no register.
  for (const char* name : {"", "X0", "x32", "INVALID", "zz", "a", "r0"}) {
    // A failed lookup gives index 0, and the lookup by name then gives the number stored in entry
    // 0. The words include a number past the last register (x32), a wrong letter case (X0) and a
    // lone first letter (a).
    EXPECT_EQ(assembler_register_index_by_name(name), 0) << name;
    EXPECT_EQ(assembler_register_by_name(name), register_table_entry(0).number) << name;
  }
}

TEST(AArch64RegisterNames, NamesOfRegisters) {
  EXPECT_EQ(assembler_register_name(NR_X29).str(), "x29");
  EXPECT_EQ(assembler_register_name(NR_WZR).str(), "wzr");
  EXPECT_EQ(assembler_register_name(a64wd(8)).str(), "d8");
  // Number 40 is past the processor's integer registers, so it has no fixed name. The expected
  // text comes from virtual_register_name, which keeps this test independent of how such names are
  // formed.
  const TRegister virtual_register = make_register(R_INTREGISTER, 40, R_SUBQ);
  EXPECT_EQ(assembler_register_name(virtual_register), virtual_register_name(virtual_register));
}

TEST(AArch64AssemblerRegistration, DescriptionsAndSecondRegistration) {
  // Registering a kind that is already present prints a warning, so the registry is emptied first;
  // otherwise the check for empty output could fail because of an earlier registration.
  reset_systems_state();
  ::testing::internal::CaptureStdout();
  agcpugas_initialisation();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  ASSERT_NE(assembler_registry[as_gas], nullptr);
  ASSERT_NE(assembler_registry[as_clang_asdarwin], nullptr);
  EXPECT_EQ(assembler_registry[as_gas]->id_text, "AS");
  EXPECT_EQ(assembler_registry[as_gas]->command_line, "-o $OBJ $EXTRAOPT $ASM");
  EXPECT_TRUE(assembler_registry[as_gas]->supported_targets.contains(system_aarch64_android));
  EXPECT_EQ(assembler_registry[as_clang_asdarwin]->label_prefix, "L");
  EXPECT_TRUE(assembler_registry[as_clang_asdarwin]->flags.contains(af_llvm));
  EXPECT_FALSE(assembler_registry[as_gas]->flags.contains(af_llvm));
  // Descriptions and writer classes sit in two arrays indexed by the same assembler kind, so both
  // have to be checked for each kind.
  EXPECT_EQ(assembler_classes[as_gas], &TAArch64Assembler_record);
  EXPECT_EQ(assembler_classes[as_clang_asdarwin], &TAArch64AppleAssembler_record);
  EXPECT_EQ(assembler_by_name("CLANG"), as_clang_asdarwin);

  // The same kind again: the warning, and the later description wins.
  tasminfo other = aarch64_gas_assembler_info;
  // Only the program name differs in the copy, so it still registers as as_gas and collides with
  // the first entry.
  other.program_name = "other-as";
  ::testing::internal::CaptureStdout();
  // Passing the Apple class record with the GNU description makes the replacement visible in both
  // arrays: the program name changes in one and the class in the other.
  add_assembler_to_registry(other, &TAArch64AppleAssembler_record);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Warning: Assembler is already registered!\n");
  EXPECT_EQ(assembler_registry[as_gas]->program_name, "other-as");
  EXPECT_EQ(assembler_classes[as_gas], &TAArch64AppleAssembler_record);
  // Removes the altered as_gas entry from the global registry, so that code run afterwards does
  // not find it.
  reset_systems_state();
}

// The texts the GNU assembler reads back as the instructions meant: each
// line assembled, and the disassembly compared (aliases as objdump shows
// them).
TEST_F(AArch64WriterTest, LinesAssembleToTheirInstructions) {
  // The shell command succeeds when both tools are on the path. Otherwise the test is skipped,
  // because it has nothing to compare with.
  if (std::system("command -v aarch64-linux-gnu-as >/dev/null 2>&1 && "
                  "command -v aarch64-linux-gnu-objdump >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no AArch64 binutils";
  struct disassembly_case {
    std::function<taicpu*()> make;
    const char* disassembly;  // objdump's text without blanks
  };
  // Expected texts follow objdump and may differ from what was written: lsl #0 disappears, ins
  // becomes mov, and #4660 comes back as #0x1234. For eor the lsr #0 remains, since that is a
  // different encoding from an unshifted operand.
  const std::vector<disassembly_case> cases = {
      {[] { return taicpu::create_reg_ref(A_LDR, a64wx(0), a64w_reference(a64wx(1), 8)); }, "ldrx0,[x1,#8]"},
      {[] { return taicpu::create_reg_reg_ref(A_STP, a64wx(29), a64wx(30), a64w_reference(NR_SP, -16, AM_PREINDEXED)); },
       "stpx29,x30,[sp,#-16]!"},
      {[] { return taicpu::create_reg_reg_ref(A_LDP, a64wx(29), a64wx(30), a64w_reference(NR_SP, 16, AM_POSTINDEXED)); },
       "ldpx29,x30,[sp],#16"},
      {[] { return taicpu::create_reg_ref(A_LDR, a64wx(0), a64w_indexed(a64wx(1), a64wx(2), SM_LSL, 0)); },
       "ldrx0,[x1,x2]"},
      {[] { return taicpu::create_reg_ref(A_LDR, a64wx(0), a64w_indexed(a64wx(1), a64wx(2), SM_LSL, 3)); },
       "ldrx0,[x1,x2,lsl#3]"},
      {[] { return taicpu::create_reg_ref(A_LDR, a64ww(0), a64w_indexed(a64wx(1), a64ww(2), SM_UXTW, 0)); },
       "ldrw0,[x1,w2,uxtw]"},
      {[] { return taicpu::create_reg_ref(A_LDR, a64ww(0), a64w_reference(a64wx(1), 1))->set_postfix(PF_B); },
       "ldrbw0,[x1,#1]"},
      {[] { return taicpu::create_reg_const(A_MOV, a64wx(0), -1); }, "movx0,#0xffffffffffffffff"},
      {[] { return taicpu::create_reg_const_shift(A_MOVK, a64wx(1), 0x1234, a64w_shift(SM_LSL, 16)); },
       "movkx1,#0x1234,lsl#16"},
      {[] { return taicpu::create_reg_reg_reg_shift(A_ADD, a64wx(0), a64wx(1), a64ww(2), a64w_shift(SM_UXTW, 2)); },
       "addx0,x1,w2,uxtw#2"},
      {[] { return taicpu::create_reg_reg(A_UXT, a64ww(0), a64ww(1))->set_postfix(PF_B); }, "uxtbw0,w1"},
      {[] { return taicpu::create_reg_reg_reg_shift(A_ADD, a64wx(0), a64wx(1), a64wx(2), a64w_shift(SM_LSL, 0)); },
       "addx0,x1,x2"},
      {[] { return taicpu::create_reg_reg_reg_shift(A_EOR, a64ww(0), a64ww(1), a64ww(2), a64w_shift(SM_LSR, 0)); },
       "eorw0,w1,w2,lsr#0"},
      {[] { return taicpu::create_reg_reg_reg_shift(A_ADD, a64wx(0), a64wx(1), a64ww(2), a64w_shift(SM_SXTB, 0)); },
       "addx0,x1,w2,sxtb"},
      {[] { return taicpu::create_reg_cond(A_CSET, a64ww(0), C_NE); }, "csetw0,ne"},
      {[] { return taicpu::create_reg_reg(A_INS, a64wd(1), a64wx(2)); }, "movv1.d[0],x2"},
      {[] { return taicpu::create_reg_reg(A_UMOV, a64ww(0), a64ws(3)); }, "movw0,v3.s[0]"},
      {[] { return taicpu::create_reg_reg(A_MOV, a64wx(29), NR_SP); }, "movx29,sp"},
      {[] { return taicpu::create_none(A_RET); }, "ret"},
  };
  // The cases are joined into one source file, so the assembler and objdump run once and the
  // disassembly lines come back in table order.
  std::string text = "\t.text\n";
  for (const disassembly_case& c : cases) text += line_of(c.make());
  {
    // The stream is a temporary that ends with this statement, so the file is flushed and closed
    // before the assembler opens it.
    std::ofstream(dir_ + "all.s") << text;
  }
  ASSERT_EQ(std::system(("aarch64-linux-gnu-as -o " + dir_ + "all.o " + dir_ + "all.s").c_str()), 0) << text;
  ASSERT_EQ(std::system(("aarch64-linux-gnu-objdump -d --no-show-raw-insn " + dir_ + "all.o > " + dir_ + "all.d")
                            .c_str()),
            0);
  std::ifstream dump(dir_ + "all.d");
  std::vector<std::string> shown;
  for (std::string line; std::getline(dump, line);) {
    // "   4:\tstp\tx29, x30, [sp, #-16]!" with an optional "// #-16" comment.
    const std::size_t colon = line.find(":\t");
    // Instruction lines have a colon and a tab after the address; the file header does not. Lines
    // with an angle bracket are dropped too, which removes section labels but would also remove a
    // branch, because objdump prints its target as <name>. A branch added to the table would
    // therefore make the counts differ.
    if (colon == std::string::npos || line.find('<') != std::string::npos) continue;
    std::string insn = line.substr(colon + 2);
    // objdump may append a remark such as the decimal value of an immediate. It is cut off so that
    // the instruction alone is compared.
    const std::size_t comment = insn.find("//");
    if (comment != std::string::npos) insn.erase(comment);
    // Dropping blanks makes the comparison independent of objdump's spacing: "stp\tx29, x30, [sp,
    // #-16]!" becomes "stpx29,x30,[sp,#-16]!".
    std::string packed;
    for (char ch : insn)
      if (ch != ' ' && ch != '\t') packed += ch;
    shown.push_back(packed);
  }
  // Must hold before the loop, which uses one index for both lists.
  ASSERT_EQ(shown.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(shown[i], cases[i].disassembly) << "case " << i;
}


// ---------------------------------------------------------------------------
// What the code generators make: one file of many sequences, written by the
// writer and assembled once; the disassembly holds the same instructions.

// Gives every virtual register a processor register (integers x9..x15,
// vectors v16..v31) so that the text can be assembled; which one does not
// matter for the spelling.
void a64w_assign_test_registers(TRegister& r) {
  // Maps a virtual number into a small range by remainder: integer number 40 becomes 9 + 40 % 7 =
  // 14, so x14 or w14. Two virtual registers may end up in the same processor register, which
  // changes the meaning of a sequence but not its mnemonics. Registers that are already processor
  // registers stay as they are.
  const TRegisterType type = register_type_of(r);
  const TSuperRegister super = superregister_of(r);
  if (type == R_INTREGISTER && super >= first_virtual_int_superregister)
    set_superregister(r, static_cast<TSuperRegister>(9 + super % 7));
  else if (type == R_MMREGISTER && super >= first_virtual_mm_superregister)
    set_superregister(r, static_cast<TSuperRegister>(16 + super % 16));
}

class AArch64WriterSequencesTest : public testing_a64::A64CgFixture {
 protected:
  // Each emitter appends a sequence to `list`; none may report an internal error.
  void emit_all(const std::vector<std::function<void()>>& emitters) {
    // Runs the emitters in order, each under its own error check, so a failure is reported with
    // its index and the later ones still run.
    for (std::size_t i = 0; i < emitters.size(); ++i)
      EXPECT_EQ(internal_error_of(emitters[i]), 0) << "emitter " << i;
  }
};

// Checks the code generator and the writer together: sequences are generated into one list,
// written, assembled and disassembled, then the mnemonics are compared in order. Operands are not
// compared here; the table test above does that for single lines.
TEST_F(AArch64WriterSequencesTest, GeneratedSequencesAssembleToTheirInstructions) {
  if (std::system("command -v aarch64-linux-gnu-as >/dev/null 2>&1 && "
                  "command -v aarch64-linux-gnu-objdump >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no AArch64 binutils";
  constexpr auto x = a64wx;
  constexpr auto w = a64ww;
  constexpr auto d = a64wd;
  constexpr auto s = a64ws;
  // One symbol is defined in this unit and one is only referenced, so the address sequences are
  // generated for both situations.
  TAsmSymbol* local_data = data->enter_plain_symbol_definition("LOCALDATA", AB_LOCAL, AT_DATA, nullptr);
  TAsmSymbol* external = data->reference_external_symbol("EXTERNALDATA", AT_DATA, false);
  TAsmLabel* target = nullptr;
  data->create_jump_label(target);
  // Plain local pointers to the list and the generator, which the [=] lambdas below copy.
  TAsmList* l = &list;
  tcgaarch64* g = cg;
  // Reference with a base and an offset, cleared first for the same reason as in a64w_reference.
  auto based = [](TRegister base, aint offset) {
    treference ref;
    clear_reference(ref, 8, tvolatilityset());
    ref.base = base;
    ref.offset = offset;
    return ref;
  };
  auto symbol_ref = [](TAsmSymbol* symbol, aint offset) {
    treference ref;
    make_symbol_reference(ref, symbol, offset, 8, tvolatilityset());
    return ref;
  };

  // The emitters are only collected at this stage; nothing is added to the list until emit_all
  // runs them. What they capture must therefore stay valid until then, which is why values are
  // captured by copy.
  std::vector<std::function<void()>> emitters;
  // Constants of both widths.
  for (std::uint64_t value : {0ull, 1ull, 0xFFFFull, 0x10000ull, 0x12345678ull, ~0ull, 0xFFFFFFFFull,
                              0x0000FFFF00000000ull, 0xFFFF0000FFFF1234ull, 0x1234FFFFFFFFFFFFull,
                              0xABCD00FF00FF00FFull, 0x123456789ABCDEF0ull, 0x8000000000000000ull}) {
    // The 64-bit form receives the full value and the 32-bit form its low half: 0x123456789ABCDEF0
    // is loaded into w1 as 0x9ABCDEF0.
    emitters.push_back([=] { g->load_constant_to_register(l, OS_64, static_cast<aint>(value), x(0)); });
    emitters.push_back([=] { g->load_constant_to_register(l, OS_32, static_cast<aint>(value & 0xFFFFFFFF), w(1)); });
  }
  // Loads and stores of every width, near and far offsets, symbols.
  for (TCgSize size : {OS_8, OS_S8, OS_16, OS_S16, OS_32, OS_S32, OS_64}) {
    // Offsets sit on both sides of the encoding limits. The unscaled form reaches from -256 to
    // 255, and the scaled form has 12 bits times the access size: up to 4095 for a byte and 4095 *
    // 8 = 32760 for eight bytes. So -257, 32768 and 1 << 20 fit no single load or store of these
    // sizes.
    for (aint offset : {0, 1, 8, 255, -256, -257, 4095, 32760, 32768, 1 << 20}) {
      emitters.push_back([=] { g->load_reference_to_register(l, size, OS_64, based(x(1), offset), x(2)); });
      emitters.push_back([=] { g->store_register_to_reference(l, OS_64, size, x(2), based(x(1), offset)); });
    }
  }
  for (TAsmSymbol* symbol : {local_data, external}) {
    emitters.push_back([=] { g->load_reference_to_register(l, OS_64, OS_64, symbol_ref(symbol, 8), x(0)); });
    emitters.push_back([=] { g->store_register_to_reference(l, OS_32, OS_32, w(3), symbol_ref(symbol, 0)); });
    emitters.push_back([=] { g->load_address_to_register(l, symbol_ref(symbol, 16), x(4)); });
  }
  // Address x1 + x2 * 8: the shift of 3 matches the eight-byte access, which is the scaling the
  // register-offset form permits.
  emitters.push_back([=] {
    treference ref = based(x(1), 0);
    ref.index = x(2);
    ref.shift_mode = SM_LSL;
    ref.shift_amount = 3;
    g->load_reference_to_register(l, OS_64, OS_64, ref, x(0));
  });
  emitters.push_back([=] { g->store_constant_to_reference(l, OS_64, 0, based(NR_SP, 16)); });
  emitters.push_back([=] { g->store_constant_to_reference(l, OS_16, 7, based(x(1), 2)); });
  emitters.push_back([=] { g->load_unaligned_reference_to_register(l, OS_64, OS_64, based(x(1), 3), x(0)); });
  emitters.push_back([=] { g->store_register_to_unaligned_reference(l, OS_64, OS_64, x(0), based(x(1), 3)); });
  // An offset of 100000 is too large for one add immediate, which holds 12 bits, optionally
  // shifted left by 12.
  emitters.push_back([=] { g->load_address_to_register(l, based(x(1), 100000), x(5)); });
  // Moves between sizes.
  for (TCgSize from : {OS_8, OS_S8, OS_16, OS_S16, OS_32, OS_S32, OS_64})
    for (TCgSize to : {OS_8, OS_32, OS_S32, OS_64})
      emitters.push_back([=] {
        // Registers are passed in the view that fits the size: the source is x1 only for OS_64,
        // the destination x2 for OS_64 and for OS_S32, and the w view is used otherwise.
        g->move_register_to_register(l, from, to, from == OS_64 ? x(1) : w(1), to == OS_64 || to == OS_S32 ? x(2) : w(2));
      });
  // Floating point and vector moves.
  emitters.push_back([=] { g->move_mm_register_to_register(l, OS_F64, OS_F32, d(1), s(2), nullptr); });
  emitters.push_back([=] { g->move_mm_register_to_register(l, OS_F32, OS_F64, s(1), d(2), nullptr); });
  emitters.push_back([=] { g->load_reference_to_mm_register(l, OS_F64, OS_F64, based(x(1), 8), d(0), nullptr); });
  emitters.push_back([=] { g->store_mm_register_to_reference(l, OS_F32, OS_F32, s(3), based(NR_SP, 4), nullptr); });
  emitters.push_back([=] { g->move_integer_register_to_mm_register(l, OS_64, OS_F64, x(1), d(2), nullptr); });
  emitters.push_back([=] { g->move_mm_register_to_integer_register(l, OS_F32, OS_32, s(2), w(1), nullptr); });
  // Operations with constants and registers, plain and checked.
  for (topcg op : {OP_ADD, OP_SUB, OP_AND, OP_OR, OP_XOR, OP_SHL, OP_SHR, OP_SAR, OP_ROR, OP_MUL, OP_IMUL}) {
    // The same constants serve the 64-bit and the 32-bit form, so shift counts are limited to 31,
    // the largest a 32-bit shift can encode. That leaves 1, 3 and 31 for the shifts and the
    // rotate.
    const bool shift = op == OP_SHL || op == OP_SHR || op == OP_SAR || op == OP_ROR;
    for (aint value : {1, 3, 31, 4095, 4096, 0x123456}) {
      if (shift && value > 31) continue;
      emitters.push_back([=] { g->operation_constant_register_to_register(l, op, OS_64, value, x(1), x(2)); });
      emitters.push_back([=] { g->operation_constant_register_to_register(l, op, OS_32, value, w(1), w(2)); });
    }
    emitters.push_back([=] { g->operation_register_register_to_register(l, op, OS_64, x(1), x(2), x(3)); });
    // The rotate is not emitted for 8-bit operands: the processor rotates over 32 or 64 bits, not
    // within a byte.
    if (op != OP_ROR)
      emitters.push_back([=] { g->operation_register_register_to_register(l, op, OS_8, w(1), w(2), w(3)); });
  }
  for (topcg op : {OP_DIV, OP_IDIV, OP_NEG, OP_NOT})
    emitters.push_back([=] { g->operation_register_register(l, op, OS_32, w(1), w(2)); });
  for (topcg op : {OP_ADD, OP_SUB, OP_MUL, OP_IMUL}) {
    emitters.push_back([=] {
      // The location is a local of the lambda, since it receives a result while the emitter runs
      // and is not needed afterwards.
      tlocation overflow{};
      g->operation_register_register_to_register_checked(l, op, OS_64, x(1), x(2), x(3), true, overflow);
    });
    emitters.push_back([=] {
      tlocation overflow{};
      g->operation_constant_register_to_register_checked(l, op, OS_32, 77, w(1), w(2), true, overflow);
    });
  }
  emitters.push_back([=] { g->bit_scan_register(l, false, OS_64, OS_8, x(1), w(2)); });
  emitters.push_back([=] { g->bit_scan_register(l, true, OS_32, OS_8, w(1), w(2)); });
  // Comparisons, jumps, calls, flags.
  for (TOpCmp cmp : {OC_EQ, OC_GT, OC_LT, OC_GTE, OC_LTE, OC_NE, OC_BE, OC_B, OC_AE, OC_A})
    for (aint value : {0, -1, 17, 4096, 100000})
      emitters.push_back([=] { g->compare_constant_register_and_branch(l, OS_64, cmp, value, x(1), target); });
  emitters.push_back([=] { g->compare_register_register_and_branch(l, OS_32, OC_B, w(1), w(2), target); });
  emitters.push_back([=] { g->jump_always(l, target); });
  emitters.push_back([=] { g->call_routine_by_name(l, "KZR_SOMETHING", false); });
  emitters.push_back([=] { g->call_routine_by_register(l, x(5)); });
  emitters.push_back([=] { g->jump_on_flags(l, F_LT, target); });
  emitters.push_back([=] { g->flags_to_register(l, OS_32, F_NE, w(0)); });
  emitters.push_back([=] { g->check_fpu_exceptions(l, true, true); });
  // Places the label the jumps above aim at, so that the branches have a definition in the same
  // text.
  emitters.push_back([=] { g->emit_label(l, target); });
  // Frames and block copies.
  for (aint local_size : {0, 16, 4096, 100000}) {
    // Frame sizes from none up to 100000, which a single stack-pointer immediate cannot hold.
    emitters.push_back([=] { g->emit_routine_entry(l, local_size, false); });
    emitters.push_back([=] { g->emit_routine_exit(l, 0, false); });
  }
  for (aint length : {3, 24, 64})
    emitters.push_back([=] { g->copy_block(l, based(x(1), 0), based(x(2), 8), length); });
  emitters.push_back([=] {
    treference source = based(x(1), 0);
    treference destination = based(x(2), 0);
    // Byte alignment together with a length of 7, which is no multiple of a larger unit.
    source.alignment = destination.alignment = 1;
    g->copy_block(l, source, destination, 7);
  });
  emit_all(emitters);

  // The text: the list written by the writer after a code section.
  std::vector<std::string> expected;
  // Walks the list as generated and records the mnemonic expected for each instruction. Entries
  // such as the label are passed over, because they yield no line of disassembled code.
  for (tai* item = static_cast<tai*>(list.first); item != nullptr; item = static_cast<tai*>(item->next)) {
    if (item->item_kind != ait_instruction) continue;
    auto* instruction = static_cast<taicpu*>(item);
    // The generator leaves virtual registers in operands, and the assembler does not know their
    // names. They are replaced in place, so this has to happen before the list is written. A
    // reference can hide two of them, its base and its index.
    for (int n = 0; n < instruction->operand_count; ++n) {
      toper& o = *instruction->operands[n];
      if (o.operand_type == top_reg) a64w_assign_test_registers(o.reg);
      if (o.operand_type == top_ref) {
        a64w_assign_test_registers(o.ref->base);
        a64w_assign_test_registers(o.ref->index);
      }
    }
    // Builds the name as the disassembler prints it: ldr with postfix b gives ldrb, and b with
    // condition eq gives b.eq.
    std::string mnemonic = std::string(opcode_text(instruction->opcode)) + postfix_text(instruction->oppostfix);
    if (instruction->condition != C_None) mnemonic += std::string(".") + condition_text(instruction->condition);
    expected.push_back(mnemonic);
  }
  char pattern[] = "/tmp/qxc_sequences_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = std::string(pattern) + "/";
  auto* writer = create<TAArch64Assembler>(aarch64_gas_assembler_info, false);
  // The file name is set before the output is opened, and the output is closed before the
  // assembler runs, so the file on disk is complete.
  writer->asm_file_name = dir + "all.s";
  writer->writer->open_output(cut_normal);
  writer->writer->write_text_line("\t.text");
  writer->write_list(&list);
  writer->writer->close_output();
  free_object(writer);

  // Error output goes to a file, whose content is added to the failure message if the assembler
  // rejects the text.
  ASSERT_EQ(std::system(("aarch64-linux-gnu-as -o " + dir + "all.o " + dir + "all.s 2> " + dir + "as.err").c_str()),
            0)
      << std::ifstream(dir + "as.err").rdbuf();
  // Aliases are switched off so that objdump prints the underlying instruction, which leaves one
  // predictable name for most entries.
  ASSERT_EQ(std::system(("aarch64-linux-gnu-objdump -d -M no-aliases --no-show-raw-insn " + dir + "all.o > " + dir +
                         "all.d")
                            .c_str()),
            0);
  std::vector<std::string> mnemonics;
  std::ifstream dump(dir + "all.d");
  for (std::string line; std::getline(dump, line);) {
    const std::size_t colon = line.find(":\t");
    // Unlike in the table test, lines with an angle bracket are kept, because branches show their
    // target that way and must be counted. Label lines have no tab after the colon and drop out by
    // themselves.
    if (colon == std::string::npos || line.find("file format") != std::string::npos) continue;
    // Extraction stops at the first blank, so the mnemonic is taken and the operands are left
    // unread.
    std::istringstream fields(line.substr(colon + 2));
    std::string mnemonic;
    fields >> mnemonic;
    mnemonics.push_back(mnemonic);
  }
  // Aliases are printed as the instruction they stand for.
  static const char* const alias_mnemonics[] = {
      "mov",   "lsl",   "lsr",   "asr",   "ror",  "cmp",   "cmn",   "tst",  "cset", "csetm", "cinc",
      "cinv",  "cneg",  "neg",   "negs",  "ngc",  "mvn",   "mul",   "mneg", "smull", "umull", "smnegl",
      "umnegl", "uxtb", "uxth",  "uxtw",  "sxtb", "sxth",  "sxtw",  "ubfx", "sbfx", "ubfiz", "sbfiz",
      "bfi",   "bfxil"};
  // Tells whether an expected name is one that objdump, run without aliases, prints differently;
  // cmp, for example, is shown as subs.
  auto is_alias = [](const std::string& m) {
    for (const char* a : alias_mnemonics)
      if (m == a) return true;
    return false;
  };
  // The lists are matched by position, so equal lengths are required first. Entries skipped as
  // aliases still count here, which proves that each written instruction gave one machine
  // instruction.
  ASSERT_EQ(mnemonics.size(), expected.size());
  int compared = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (is_alias(expected[i])) continue;
    // The disassembler names two conditions by their carry-flag synonyms.
    std::string shown = mnemonics[i];
    // For example b.cs becomes b.hs. The length test keeps size() - 3 from wrapping around for
    // names shorter than three characters.
    if (shown.size() > 2 && shown.compare(shown.size() - 3, 3, ".cs") == 0) shown.replace(shown.size() - 2, 2, "hs");
    if (shown.size() > 2 && shown.compare(shown.size() - 3, 3, ".cc") == 0) shown.replace(shown.size() - 2, 2, "lo");
    EXPECT_EQ(shown, expected[i]) << "instruction " << i;
    ++compared;
  }
  // Guards against the alias list hollowing out the test: with 101 instructions, at least 51 must
  // really have been compared.
  EXPECT_GT(compared, static_cast<int>(expected.size()) / 2);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

}  // namespace
}  // namespace qxc

#endif  // QXC_CPU_AARCH64
