// Tests of the PowerPC assembler writers: instruction lines (operands,
// references with their relocation suffixes or Darwin operators, branch
// mnemonics from conditions), their internal errors, the start and end of
// the ELFv2, Darwin and AIX files against golden texts, the registered
// descriptions, and a hand-built routine that the cross tools assemble,
// link and run.
#include <gtest/gtest.h>

#if defined(QXC_CPU_POWERPC64)

#include <functional>
#include <string>
#include <vector>

#include "cpu/powerpc64/agppcgas.h"
#include "cpu/powerpc64/ppcregtables.h"
#include "link/targetdescdarwin.h"
#include "link/targetdesclinux.h"
#include "powerpc64_fixture.h"

namespace qxc {
namespace {

using namespace qxc::powerpc64;
using namespace qxc::testing_ppc;
using qxc_test::internal_error_of;

// Builds single instructions and small modules in memory, has the PowerPC writers turn them into
// assembler text and compares that text with fixed strings or golden files. The symbols and the
// jump label made in the set-up are shared by the tests and show up by name in the expected texts.
// The spelling depends on `target_system` and on the writer class passed to `line_of` or
// `file_text`, so a test switches both together. The whole-file tests fill the module's lists with
// sections, symbols and code before writing, and the last one also runs the result.
class Ppc64Writer : public PpcAsmFixture {
 protected:
  // The base set-up comes first because the lines after it already work with `data`. The expected
  // `.Lj1` relies on this being the first jump label created; another one made before it would
  // change the number.
  void SetUp() override {
    PpcAsmFixture::SetUp();
    x = data->reference_external_symbol("x", AT_DATA);
    dollar = data->reference_external_symbol("a$b", AT_DATA);
    func = data->reference_external_symbol("func", AT_FUNCTION);
    data->create_jump_label(label);
  }

  // The second argument is a condition register field for conditions such as C_NE and a bit number
  // for those on a bit: C_NE with 7 prints as `cr7`, C_F with 30 as `30`. With C_DNZ it does not
  // show in the text.
  TAsmCond simple(TAsmCondFlag cond, std::uint8_t field_or_bit, TDirHint hint = DH_None) {
    TAsmCond c = no_condition;
    condition_for_cr_field(cond, field_or_bit, c);
    c.dirhint = hint;
    return c;
  }

  TAsmSymbol* x = nullptr;
  TAsmSymbol* dollar = nullptr;
  TAsmSymbol* func = nullptr;
  TAsmLabel* label = nullptr;
};

// Each row holds a function rather than a finished instruction, so that a fresh one can be made
// for each target. A null Darwin text means the row is checked for Linux alone.
TEST_F(Ppc64Writer, OperandsAndReferences) {
  struct tcase {
    std::function<taicpu*()> make;
    const char* elf;
    const char* darwin;
  };
  // The offset belongs inside the relocated expression: x with offset 8 and addr_low gives
  // `(x+8)@l` for ELF and `lo16(x+8)` for Darwin. A base of 0 means no base register and prints as
  // a literal `0`, as in `0(0)`. For addr_highest the Darwin row expects the `@err` marker in
  // place of an operator.
  const std::vector<tcase> cases = {
      {[] { return taicpu::create_reg_reg_reg(a_add, r(3), r(4), r(5)); }, "\tadd\tr3,r4,r5\n", nullptr},
      {[] { return taicpu::create_reg_reg_const(a_addi, r(3), r(1), -16); }, "\taddi\tr3,r1,-16\n", nullptr},
      {[] { return taicpu::create_reg_ref(A_LD, r(3), ppc_reference(r(1), 16)); }, "\tld\tr3,16(r1)\n", nullptr},
      {[] { return taicpu::create_reg_ref(A_LD, r(3), ppc_reference(r(1), -8)); }, "\tld\tr3,-8(r1)\n", nullptr},
      {[] { return taicpu::create_reg_ref(A_LD, r(3), ppc_reference(0, 0)); }, "\tld\tr3,0(0)\n", nullptr},
      {[] { return taicpu::create_reg_ref(A_LD, r(3), ppc_reference(r(4), 0)); }, "\tld\tr3,0(r4)\n", nullptr},
      {[this] { return taicpu::create_reg_ref(A_LD, r(3), ppc_reference(r(9), 0, addr_low, x)); },
       "\tld\tr3,(x)@l(r9)\n", "\tld\tr3,lo16(x)(r9)\n"},
      {[this] { return taicpu::create_reg_ref(A_LD, r(3), ppc_reference(r(9), 8, addr_low, x)); },
       "\tld\tr3,(x+8)@l(r9)\n", "\tld\tr3,lo16(x+8)(r9)\n"},
      {[this] { return taicpu::create_reg_reg_ref(a_addis, r(9), r(2), ppc_reference(0, 0, addr_higha, x)); },
       "\taddis\tr9,r2,(x)@ha\n", "\taddis\tr9,r2,ha16(x)\n"},
      {[this] { return taicpu::create_reg_ref(a_lis, r(9), ppc_reference(0, -4, addr_highest, x)); },
       "\tlis\tr9,(x-4)@highest\n", "\tlis\tr9,@err(x-4)\n"},
      {[this] { return taicpu::create_reg_ref(a_lis, r(9), ppc_reference(0, 0, addr_highera, x)); },
       "\tlis\tr9,(x)@highera\n", nullptr},
      {[this] { return taicpu::create_reg_ref(a_ori, r(9), ppc_reference(0, 0, addr_higher, x)); },
       "\tori\tr9,(x)@higher\n", nullptr},
      {[this] { return taicpu::create_reg_ref(a_ori, r(9), ppc_reference(0, 0, addr_high, x)); },
       "\tori\tr9,(x)@h\n", "\tori\tr9,hi16(x)\n"},
      {[this] { return taicpu::create_reg_ref(A_LD, r(3), ppc_reference(r(2), 0, addr_pic_no_got, x)); },
       "\tld\tr3,x(r2)\n", nullptr},
      {[this] { return taicpu::create_reg_ref(A_LD, r(3), ppc_reference(r(2), 0, addr_pic, x)); },
       "\tld\tr3,(x)@got(r2)\n", nullptr},
      {[] {
         treference indexed = ppc_reference(r(3), 0);
         indexed.index = r(4);
         return taicpu::create_reg_ref(A_LDX, r(5), indexed);
       },
       "\tldx\tr5,r3,r4\n", nullptr},
      {[] { return taicpu::create_reg_ref(a_lfd, f(1), ppc_reference(r(1), 40000, addr_low)); },
       "\tlfd\tf1,(40000)@l(r1)\n", nullptr},
      {[] { return taicpu::create_reg_bool_reg_reg(a_cmp, NR_CR7, true, r(3), r(4)); }, "\tcmp\tcr7,1,r3,r4\n",
       nullptr},
      {[] { return taicpu::create_reg_reg_const_const_const(a_rlwinm, r(3), r(3), 2, 0, 29); },
       "\trlwinm\tr3,r3,2,0,29\n", nullptr},
      {[] { return taicpu::create_reg(a_mtctr, r(12)); }, "\tmtctr\tr12\n", nullptr},
      {[] { return taicpu::create_none(a_blr); }, "\tblr\n", nullptr},
      {[] { return taicpu::create_none(a_bctrl); }, "\tbctrl\n", nullptr},
      {[] { return taicpu::create_none(A_LWSYNC); }, "\tlwsync\n", nullptr},
  };
  for (const tcase& c : cases) {
    // Set again on each pass, because a row with a Darwin text leaves the Darwin target behind.
    target_system = build_linux_system_info();
    EXPECT_EQ(line_of(c.make()), c.elf);
    if (c.darwin == nullptr) continue;
    target_system = system_powerpc64_darwin_info;
    EXPECT_EQ(line_of(c.make(), ppcwriter::apple), c.darwin);
  }
}

TEST_F(Ppc64Writer, BranchesAndTheirConditions) {
  struct tcase {
    std::function<taicpu*()> make;
    const char* line;
  };
  // The mnemonic is put together from the condition and what follows `bc` in the opcode: a_bcl
  // with C_EQ gives `beql`, a_bca with C_GE gives `bgea`. A hint sign ends the mnemonic, and a
  // field or bit comes before the target as an operand of its own.
  const std::vector<tcase> cases = {
      {[this] { return taicpu::create_sym(a_b, label); }, "\tb\t.Lj1\n"},
      {[this] { return taicpu::create_symofs(a_bl, func, 8); }, "\tbl\tfunc+8\n"},
      {[this] { return taicpu::create_symofs(a_ba, func, -8); }, "\tba\tfunc-8\n"},
      {[this] { return taicpu::create_cond_sym(a_bc, simple(C_NE, 7, DH_Plus), label); }, "\tbne+\tcr7,.Lj1\n"},
      {[this] { return taicpu::create_cond_sym(a_bc, simple(C_LT, 0, DH_Minus), label); }, "\tblt-\tcr0,.Lj1\n"},
      {[this] { return taicpu::create_cond_sym(a_bcl, simple(C_EQ, 1), func); }, "\tbeql\tcr1,func\n"},
      {[this] { return taicpu::create_cond_sym(a_bca, simple(C_GE, 2), label); }, "\tbgea\tcr2,.Lj1\n"},
      {[this] { return taicpu::create_cond_sym(a_bc, simple(C_DNZ, 0), label); }, "\tbdnz\t.Lj1\n"},
      {[this] { return taicpu::create_cond_sym(a_bc, simple(C_DNZT, 5), label); }, "\tbdnzt\t5,.Lj1\n"},
      {[this] { return taicpu::create_cond_sym(a_bc, simple(C_F, 30), label); }, "\tbf\t30,.Lj1\n"},
      {[this] {
         // A condition given as raw BO and BI numbers keeps the plain `bc` mnemonic: 12 and 2 are
         // printed as the first two operands, although the same test could be spelled `beq cr0`.
         TAsmCond raw = no_condition;
         condition_from_bo_bi(12, 2, raw);
         return taicpu::create_cond_sym(a_bc, raw, label);
       },
       "\tbc\t12,2,.Lj1\n"},
      {[this] {
         TAsmCond raw = no_condition;
         // The hint is set before the BO and BI values here, so the expected `bcl-` holds only if
         // condition_from_bo_bi leaves it in place.
         raw.dirhint = DH_Minus;
         condition_from_bo_bi(4, 10, raw);
         return taicpu::create_cond_sym(a_bcl, raw, label);
       },
       "\tbcl-\t4,10,.Lj1\n"},
      {[this] {
         // A branch to the count register has no target operand, so the condition is attached
         // after creation and the line ends with the field.
         taicpu* i = taicpu::create_none(a_bcctrl);
         i->condition = simple(C_EQ, 1);
         return i;
       },
       "\tbeqctrl\tcr1\n"},
      {[this] {
         taicpu* i = taicpu::create_none(a_bclr);
         i->condition = simple(C_GT, 3, DH_Plus);
         return i;
       },
       "\tbgtlr+\tcr3\n"},
      {[] { return taicpu::create_none(a_bclrl); }, "\tbclrl\n"},
  };
  for (const tcase& c : cases) EXPECT_EQ(line_of(c.make()), c.line);
}

TEST_F(Ppc64Writer, TheWholeCrRegisterIsAnErrorAndStillWritten) {
  const std::int32_t errors = compiler_status.error_count;
  // Filled in directly, since a 0 passed through `simple` selects field cr0 (see the `blt-` row),
  // while the 0 stored here prints as the bare `cr`.
  const TAsmCond whole{DH_None, true, {C_EQ}, {0}};
  EXPECT_EQ(line_of(taicpu::create_cond_sym(a_bc, whole, label)), "\tbeq\tcr,.Lj1\n");
  EXPECT_EQ(compiler_status.error_count, errors + 1);
  compiler_status.error_count = errors;
}

TEST_F(Ppc64Writer, OperandsTheWriterCannotSpell) {
  struct tcase {
    const char* what;
    std::function<taicpu*()> make;
    std::int32_t error;
  };
  // The numbers identify the check that has to fire, so a row fails when a different check rejects
  // the operand first. The first row is out of range because a displacement is a signed 16-bit
  // value, at most 32767.
  const std::vector<tcase> cases = {
      {"a displacement beyond 16 bits", [] { return taicpu::create_reg_ref(A_LD, r(3), ppc_reference(r(1), 40000)); },
       2006052501},
      {"an index with an offset",
       [] {
         treference indexed = ppc_reference(r(3), 8);
         indexed.index = r(4);
         return taicpu::create_reg_ref(A_LDX, r(5), indexed);
       },
       2006052502},
      {"a TOC entry not based on r2",
       [this] { return taicpu::create_reg_ref(A_LD, r(3), ppc_reference(r(9), 0, addr_pic_no_got, x)); },
       2011122701},
      {"a TOC entry with an offset",
       [this] { return taicpu::create_reg_ref(A_LD, r(3), ppc_reference(r(2), 8, addr_pic_no_got, x)); },
       2011122701},
      {"an empty operand",
       [] {
         taicpu* i = taicpu::create_reg_reg(a_add, r(3), r(4));
         i->operands[1]->operand_type = top_none;
         return i;
       },
       2002070604},
      {"a branch target that is no full address",
       [this] {
         taicpu* i = taicpu::create_none(a_b);
         // Set by hand as operand 0, because the writer must meet a reference that asks for one
         // half of the address, whereas a branch needs the full symbol.
         i->set_reference_operand(0, ppc_reference(0, 0, addr_low, x));
         return i;
       },
       200402267},
      {"a branch target of another kind",
       [] {
         taicpu* i = taicpu::create_none(a_bl);
         i->set_bool_operand(0, true);
         return i;
       },
       2002070603},
      {"a simple condition on a branch on a bit", [] { return taicpu::create_const(a_bt, 2); }, 2002070601},
      {"a hint of no kind",
       [this] {
         taicpu* i = taicpu::create_cond_sym(a_bc, simple(C_EQ, 0), label);
         i->condition.dirhint = static_cast<TDirHint>(3);
         return i;
       },
       2003112901},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // Made outside the checked call, so that an internal error raised while building the
    // instruction cannot pass for one raised while writing it.
    taicpu* instruction = c.make();
    EXPECT_EQ(internal_error_of([&] { line_of(instruction); }), c.error);
  }
  // The counterpart of the first row: the same 40000 is accepted once addr_low asks for its low
  // half, since `@l` reduces it to 16 bits.
  EXPECT_EQ(line_of(taicpu::create_reg_ref(A_LD, r(3), ppc_reference(r(1), 40000, addr_low))),
            "\tld\tr3,(40000)@l(r1)\n");
  // The traps name no target: they are written like other instructions.
  EXPECT_EQ(line_of(taicpu::create_const_reg_reg(a_tw, 31, r(0), r(0))), "\ttw\t31,r0,r0\n");
  EXPECT_EQ(line_of(taicpu::create_const_reg_const(a_twi, 4, r(3), -1)), "\ttwi\t4,r3,-1\n");
}

TEST_F(Ppc64Writer, DollarSignsOfAixSymbols) {
  target_system.system = system_powerpc64_aix;
  EXPECT_EQ(line_of(taicpu::create_reg_ref(A_LD, r(3), ppc_reference(r(2), 0, addr_low, dollar)), ppcwriter::aix),
            "\tld\tr3,(a.b)@l(r2)\n");
  EXPECT_EQ(line_of(taicpu::create_sym(a_bl, dollar), ppcwriter::aix), "\tbl\ta.b\n");
  // The same symbol object now prints with its `$`, which shows that the replacement happens while
  // writing and leaves the stored name alone.
  target_system = build_linux_system_info();
  EXPECT_EQ(line_of(taicpu::create_sym(a_bl, dollar)), "\tbl\ta$b\n");
}

TEST_F(Ppc64Writer, CommandLinesNameTheArchitecture) {
  tasminfo darwin = ppc_darwin_assembler_info;
  target_system = build_linux_system_info();
  auto* gnu = create<TPPCGNUAssembler>(ppc_gas_assembler_info, false);
  gnu->asm_file_name = work_dir + "/m.s";
  gnu->obj_file_name = work_dir + "/m.o";
  // The 14 characters are `-a64 ` (5) and `-mlittle ` (9), so these options have to open the
  // command line. The byte order fits the Linux target set above.
  EXPECT_EQ(gnu->build_command_line().substr(0, 14), "-a64 -mlittle ");
  free_object(gnu);
  target_system = system_powerpc64_darwin_info;
  auto* apple = create<TPPCAppleGNUAssembler>(darwin, false);
  apple->asm_file_name = work_dir + "/m.s";
  apple->obj_file_name = work_dir + "/m.o";
  const std::string apple_line = apple->build_command_line();
  EXPECT_EQ(apple_line.substr(apple_line.size() - 12), " -arch ppc64");
  free_object(apple);
}

TEST_F(Ppc64Writer, TheSixDescriptionsAreRegisteredWithTheirWriters) {
  agppcgas_initialisation();
  struct tcase {
    tasm id;
    const char* name;
    const TClassInfo* writer;
    tsystem target;
  };
  // Three writer classes serve the six ids. One target per row is checked for membership; the rest
  // of each set is not pinned here.
  const tcase cases[] = {
      {as_gas, "AS", TPPCGNUAssembler::static_class(), system_powerpc64_linux},
      {as_powerpc_gas_legacy, "AS-LEGACY", TPPCGNUAssembler::static_class(), system_powerpc_MorphOS},
      {as_darwin, "AS-DARWIN", TPPCAppleGNUAssembler::static_class(), system_powerpc64_darwin},
      {as_powerpc_xcoff, "AS-AIX", TPPCAIXAssembler::static_class(), system_powerpc64_aix},
      {as_gas_powerpc_xcoff, "GAS", TPPCAIXAssembler::static_class(), system_powerpc_aix},
      {as_clang_asdarwin, "CLANG", TPPCAppleGNUAssembler::static_class(), system_powerpc_macosclassic},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(assembler_registry[c.id], nullptr);
    EXPECT_EQ(assembler_registry[c.id]->id_text.str(), c.name);
    EXPECT_TRUE(assembler_registry[c.id]->supported_targets.contains(c.target));
    ASSERT_NE(assembler_classes[c.id], nullptr);
    EXPECT_EQ(assembler_classes[c.id]->info, c.writer);
  }
  EXPECT_EQ(assembler_registry[as_powerpc_xcoff]->dollar_sign, '.');
  EXPECT_EQ(assembler_registry[as_gas]->label_prefix.str(), ".L");
}

// ---------------------------------------------------------------------------
// Whole files.

class Ppc64Files : public Ppc64Writer {
 protected:
  // A routine and a block of data: the cases the start, alignment and
  // symbol rules of the three writers decide.
  void build_module() {
    TAsmList* code = data->lists[al_procedures];
    append_section_with_alignment(code, sec_code, shortstring("main"), 16, secorder_default);
    code->append_item(tai_symbol::start_global_symbol_by_name(shortstring("main"), AT_FUNCTION, 0, nullptr));
    code->append_item(taicpu::create_reg_ref(A_LD, r(3), ppc_reference(r(2), 0, addr_low, x)));
    code->append_item(taicpu::create_cond_sym(a_bc, simple(C_NE, 7, DH_Plus), label));
    code->append_item(tai_label::create_for_label(label));
    code->append_item(taicpu::create_none(a_blr));
    code->append_item(tai_symbol_end::end_symbol_by_name(shortstring("main")));
    TAsmList* globals = data->lists[al_globals];
    append_section_with_alignment(globals, sec_data, shortstring("table"), 32, secorder_default);
    // The size 8 matches the single 64-bit constant that follows; a further item would need a
    // larger size.
    globals->append_item(tai_symbol::start_global_symbol_by_name(shortstring("table"), AT_DATA, 8, nullptr));
    globals->append_item(tai_const::new_int64(5));
  }
};

TEST_F(Ppc64Files, ElfV2StartsWithTheAbiVersionAndTheRegisterAliases) {
  build_module();
  const std::string text = file_text();
  expect_golden("elfv2.s", text);
  // The first newline ends line one, so the position after it is where the second line starts; the
  // directive has to begin exactly there.
  EXPECT_EQ(text.find("\t.abiversion 2\n"), text.find('\n') + 1) << "right after the .file line";
  // The same module is written a second time under another ABI, so writing must leave the lists
  // intact.
  target_system.abi = abi_powerpc_sysv;
  EXPECT_EQ(file_text().find(".abiversion"), std::string::npos) << "only under ELFv2";
}

TEST_F(Ppc64Files, DarwinText) {
  target_system = system_powerpc64_darwin_info;
  target_assembler = ppc_darwin_assembler_info;
  build_module();
  expect_golden("darwin.s", file_text(ppcwriter::apple));
}

TEST_F(Ppc64Files, AixTextAlignsEachCsectToItsLargestAlignment) {
  // AIX targets are big-endian.
  target_system.system = system_powerpc64_aix;
  target_system.endian = endian_big;
  target_system.abi = abi_default;
  target_assembler = ppc_xcoff_assembler_info;
  build_module();
  expect_golden("aix.s", file_text(ppcwriter::aix));
}

TEST_F(Ppc64Files, AixSectionsWithoutACsectAreInternalErrors) {
  target_system.system = system_powerpc64_aix;
  auto* writer = create<TPPCAIXAssembler>(ppc_xcoff_assembler_info, false);
  EXPECT_EQ(writer->compose_section_name(sec_toc, shortstring(), secorder_default).str(), ".toc");
  EXPECT_EQ(writer->compose_section_name(sec_stab, shortstring(), secorder_default).str(), "");
  EXPECT_EQ(internal_error_of([&] { writer->compose_section_name(sec_threadvar, shortstring(), secorder_default); }),
            2011122601);
  free_object(writer);
}

// A routine built by hand as the code generators will build it: constants,
// additions, a compare and branch and a call, in a whole ELFv2 file that
// the cross tools assemble and link with a start-up file; the program's
// exit code is the routine's result.
TEST_F(Ppc64Files, AHandBuiltRoutineRunsUnderQemu) {
  TAsmList* code = data->lists[al_procedures];
  TAsmLabel* fail = nullptr;
  TAsmLabel* done = nullptr;
  data->create_jump_label(fail);
  data->create_jump_label(done);
  auto add = [code](taicpu* i) { code->append_item(i); };
  append_section_with_alignment(code, sec_code, shortstring("twenty_two"), 16, secorder_default);
  code->append_item(tai_symbol::start_global_symbol_by_name(shortstring("twenty_two"), AT_FUNCTION, 0, nullptr));
  add(taicpu::create_reg_const(a_li, r(3), 22));
  add(taicpu::create_none(a_blr));
  code->append_item(tai_symbol_end::end_symbol_by_name(shortstring("twenty_two")));

  append_section_with_alignment(code, sec_code, shortstring("main"), 16, secorder_default);
  code->append_item(tai_symbol::start_global_symbol_by_name(shortstring("main"), AT_FUNCTION, 0, nullptr));
  // The link register must be saved before the `bl` below overwrites it. Its slot is 16(r1) in the
  // caller's frame, so the store has to come before r1 moves.
  add(taicpu::create_reg(a_mflr, r(0)));
  add(taicpu::create_reg_ref(A_STD, r(0), ppc_reference(r(1), 16)));
  // Stores the old r1 as the back chain and moves r1 down in one instruction. 32 bytes is the
  // smallest ELFv2 frame and keeps r1 aligned to 16.
  add(taicpu::create_reg_ref(A_STDU, r(1), ppc_reference(r(1), -32)));
  add(taicpu::create_reg_const(a_li, r(3), 20));
  add(taicpu::create_reg_const(a_lis, r(4), 1));
  add(taicpu::create_reg_reg_const(a_ori, r(4), r(4), 2));  // 65538
  // Two routes to one number: 20 + 65538 by register and 65538 + 20 by immediate, both 65558. The
  // compare finds them equal and the branch to `fail` is not taken.
  add(taicpu::create_reg_reg_reg(a_add, r(5), r(3), r(4)));
  add(taicpu::create_reg_reg_const(a_addi, r(6), r(4), 20));
  add(taicpu::create_reg_reg_reg(A_CMPD, NR_CR7, r(5), r(6)));
  add(taicpu::create_cond_sym(a_bc, simple(C_NE, 7), fail));
  add(taicpu::create_sym(a_bl, data->reference_external_symbol("twenty_two", AT_FUNCTION)));
  // ELFv2 expects a nop after a call by name: the linker may replace it with the reload of r2 when
  // the callee uses another TOC.
  add(taicpu::create_none(a_nop));
  // 22 from the callee plus 20 gives the 42 expected as exit code; the `fail` path returns 1
  // instead.
  add(taicpu::create_reg_reg_const(a_addi, r(3), r(3), 20));
  add(taicpu::create_sym(a_b, done));
  code->append_item(tai_label::create_for_label(fail));
  add(taicpu::create_reg_const(a_li, r(3), 1));
  code->append_item(tai_label::create_for_label(done));
  // r1 goes back to the caller's frame first, so that 16(r1) names the slot filled at the start.
  add(taicpu::create_reg_reg_const(a_addi, r(1), r(1), 32));
  add(taicpu::create_reg_ref(A_LD, r(0), ppc_reference(r(1), 16)));
  add(taicpu::create_reg(a_mtlr, r(0)));
  add(taicpu::create_none(a_blr));
  code->append_item(tai_symbol_end::end_symbol_by_name(shortstring("main")));
  EXPECT_EQ(run_program(file_text()), 42);
}

}  // namespace
}  // namespace qxc

#endif
