// Tests of the Intel register names and of the Intel-syntax reader on block
// texts: numbers and strings, registers, memory references with their
// parts, prefixes and data, and the statements it refuses with their
// messages and positions.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <string>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/intelregnames.h"
#include "cpu/x86/ra386int.h"
#include "link/targetdesclinux.h"
#include "scanner_fixture.h"

namespace qxc {
namespace {

// Index 0 doubles as the answer for a name that is not found, and it goes with NR_NO. The lookup
// does not fold case, so "EAX" misses where "eax" gives 4. Names that sort after the last entry
// and the empty name must also end in a plain miss.
TEST(IntelRegisterNames, NamesAndNumbersMeet) {
  const struct {
    const char* name;
    int index;
    TRegister number;
  } rows[] = {
      {"eax", 4, NR_EAX},
      {"EAX", 0, NR_NO},  // callers lower-case first
      {"st", 65, NR_ST},
      {"st(0)", 57, NR_ST0},
      {"INVALID", 0, NR_NO},
      {"zz", 0, NR_NO},  // past the last name
      {"", 0, NR_NO},
      {"xmm7", 81, x86_register(x86_mm_type, x86_sub_mmx, 7)},
      {"ymm7", 89, x86_register(x86_mm_type, x86_sub_mmy, 7)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(find_intel_register_index(shortstring(r.name)), r.index);
    EXPECT_EQ(intel_register_by_name(shortstring(r.name)), r.number);
  }
  // The bare "st" and "st(0)" are two register numbers with an entry each. The reader tests
  // further down compare with NR_ST, so they rely on the two staying distinct.
  EXPECT_NE(NR_ST, NR_ST0);
  // Every name finds its own index.
  for (int i = 1; i < x86_register_table_size; ++i)
    EXPECT_EQ(find_intel_register_index(shortstring(intel_register_names[i])), i) << intel_register_names[i];
}

TEST(IntelRegisterNames, NumbersPrintAsNames) {
  EXPECT_EQ(intel_register_name(NR_EAX).str(), "eax");
  EXPECT_EQ(intel_register_name(NR_ST).str(), "st");
  // A scalar view of an xmm register is named by the register.
  TRegister scalar = NR_XMM0;
  // Only the subregister part changes, so the number no longer equals NR_XMM0, yet it still has to
  // print as xmm0.
  set_subregister(scalar, R_SUBMMD);
  EXPECT_EQ(intel_register_name(scalar).str(), "xmm0");
  EXPECT_EQ(intel_register_name(NR_YMM0).str(), "ymm0");
  // Registers without an entry print as listing text, not "INVALID".
  EXPECT_EQ(intel_register_name(NR_NO).str(), virtual_register_name(NR_NO).str());
  // Superregister 40 stands for a virtual register, which has no entry in the name table. Its
  // expected text is taken from virtual_register_name, so this test does not fix the format of
  // that text.
  const TRegister virtual_register = make_register(R_INTREGISTER, 40, R_SUBD);
  EXPECT_EQ(intel_register_name(virtual_register).str(), virtual_register_name(virtual_register).str());
}

// A test calls read() once for each block and then looks at the result through instruction(),
// count_of() and messages(). These three describe the latest block only, and a further read()
// frees the instructions of the one before.
class IntelReader : public testing_scanner::ScannerFixture {
 protected:
  void SetUp() override {
    ScannerFixture::SetUp();
    // target_system is a global that the next line overwrites. The copy is taken first so that
    // TearDown can put it back for the tests that run afterwards.
    saved_target_ = target_system;
    target_system = build_linux_system_info();
    cgbase_initialisation();
    aasmcpu_initialisation();
    init_x86_assembler_tables();
    target_assembler.label_prefix = ".L";
    asmdata_ = create<TAsmData>(&asmdata_name_);
    current_asmdata = asmdata_;
  }
  void TearDown() override {
    free_and_nil(list_);
    // The global is cleared before the object behind it is freed, so it does not point at freed
    // memory while the rest of the teardown runs.
    current_asmdata = nullptr;
    free_and_nil(asmdata_);
    target_system = saved_target_;
    ScannerFixture::TearDown();
  }

  // Reads the block (the text between "asm" and "end"); the list stays
  // with the fixture.  False when a fatal message ended it.
  bool read(const std::string& text) {
    // The old list goes first and the pointer becomes null. If a fatal message then ends the
    // block, list_ stays null and instruction() answers nullptr instead of showing the previous
    // block.
    free_and_nil(list_);
    // The shown messages pile up over all the blocks of a test. Remembering the count at the start
    // lets messages() skip those of earlier blocks.
    shown_messages_before_ = testing_scanner::shown_messages.size();
    // A second read() in one test finds the scanner of the first still in place. Both globals are
    // cleared along with it, because active_scanner would otherwise keep a stale pointer.
    if (scanner != nullptr) {
      free_object(scanner);
      scanner = nullptr;
      active_scanner = nullptr;
    }
    open(text + "\nend;\n");
    auto* reader = create<ti386intreader>();
    bool ok = true;
    // Only a fatal message arrives here as an exception. Ordinary errors are recorded and the
    // block is read to its end, so a true result does not mean that there were no errors; tests
    // check messages() for that.
    try {
      list_ = reader->read_assembler_block();
    } catch (const ECompilerAbort&) {
      ok = false;
    }
    free_object(reader);
    return ok;
  }

  // The n-th instruction of the block (from 0), or nullptr.
  taicpu* instruction(int n = 0) const {
    if (list_ == nullptr) return nullptr;
    // The count n drops only at instructions, because the kind is tested first. Labels and data
    // are passed over: for "@@l: jnz @@l", instruction(0) is the jump. An n past the last
    // instruction gives nullptr.
    for (auto* item = static_cast<tai*>(list_->first); item != nullptr; item = static_cast<tai*>(item->next))
      if (item->item_kind == ait_instruction && n-- == 0) return static_cast<taicpu*>(item);
    return nullptr;
  }
  int count_of(taitype kind) const {
    int n = 0;
    // Unlike instruction(), this does not check list_ for null, so it may only be called after a
    // read() that returned true.
    for (auto* item = static_cast<tai*>(list_->first); item != nullptr; item = static_cast<tai*>(item->next))
      if (item->item_kind == kind) ++n;
    return n;
  }

  // The messages of the last block: "number@line:column" each.
  std::string messages() const {
    std::string out;
    // Several messages are joined by one blank in the order they were shown, as in "7058@3:6
    // 7059@4:7". An empty result means that nothing but the two notes was shown.
    for (std::size_t i = shown_messages_before_; i < testing_scanner::shown_messages.size(); ++i) {
      const auto& m = testing_scanner::shown_messages[i];
      if (m.number == 7000 || m.number == 7001) continue;  // the reader's start and end notes
      if (!out.empty()) out += ' ';
      out += std::to_string(m.number) + "@" + testing_scanner::position_text(m.position);
    }
    return out;
  }

  TAsmData* asmdata_ = nullptr;
  shortstring asmdata_name_{"MAIN"};
  tsysteminfo saved_target_;
  TAsmList* list_ = nullptr;
  std::size_t shown_messages_before_ = 0;
};

// A string constant is packed with its first character highest: 'AB' is 65 * 256 + 66 = 16706.
// Five characters no longer fit and are refused.
TEST_F(IntelReader, NumbersTakeTheirBaseFromTheirSuffix) {
  const struct {
    const char* text;
    std::int64_t value;
    const char* errors;
  } rows[] = {
      {"0FFh", 255, ""},    {"17o", 15, ""},      {"101b", 5, ""},  {"10", 10, ""},  {"1Bh", 27, ""},
      {"$1f", 31, ""},      {"12AC", 0, "7035@2:12"},  // no suffix: decimal digits only
      {"12AB", 0, "7037@2:12"},                      // a binary number 12A
      {"'AB'", 16706, ""},  {"'a'", 97, ""},      {"2*(3+4)", 14, ""}, {"7 mod 4", 3, ""}, {"1 shl 4", 16, ""},
      {"not 0", -1, ""},    {"6 and 3", 2, ""},   {"'ABCDE'", 0, "7022@2:12"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    ASSERT_TRUE(read(std::string("\n  mov eax, ") + r.text));
    EXPECT_EQ(messages(), r.errors);
    taicpu* ins = instruction();
    // Rows with an error must still yield the instruction, with 0 in place of the bad number, so
    // the operand checks below apply to them too.
    ASSERT_NE(ins, nullptr);
    ASSERT_EQ(ins->operand_count, 2);
    // Source first: the constant is operand 0.
    ASSERT_EQ(ins->operands[0]->operand_type, top_const);
    EXPECT_EQ(ins->operands[0]->val, r.value);
    ASSERT_EQ(ins->operands[1]->operand_type, top_reg);
    EXPECT_EQ(ins->operands[1]->reg, NR_EAX);
  }
}

// Constant factors are multiplied into the scale and the other constants added into the offset:
// [ebx+2*2*ecx+1+2] has scale 4 and offset 3. Adjoining brackets add up like a plus sign, and a
// segment may stand before or inside the bracket.
TEST_F(IntelReader, ReferencesTakeTheirParts) {
  const struct {
    const char* operand;
    TRegister base;
    TRegister index;
    int scale;
    std::int64_t offset;
    TRegister segment;
  } rows[] = {
      {"[ebx+ecx*4+8]", NR_EBX, NR_ECX, 4, 8, NR_NO},
      {"[4*ecx]", NR_NO, NR_ECX, 4, 0, NR_NO},
      {"[ebx][ecx]", NR_EBX, NR_ECX, 0, 0, NR_NO},
      {"[ebx+ecx]", NR_EBX, NR_ECX, 0, 0, NR_NO},
      {"[esi-4]", NR_ESI, NR_NO, 0, -4, NR_NO},
      {"[ebx+2*2*ecx+1+2]", NR_EBX, NR_ECX, 4, 3, NR_NO},
      {"[esi+8][edx*2]", NR_ESI, NR_EDX, 2, 8, NR_NO},
      {"[ecx*8]", NR_NO, NR_ECX, 8, 0, NR_NO},
      {"es:[edi]", NR_EDI, NR_NO, 0, 0, NR_ES},
      {"fs:0", NR_NO, NR_NO, 0, 0, NR_FS},
      {"fs:[eax+4]", NR_EAX, NR_NO, 0, 4, NR_FS},
      {"[gs:ebx]", NR_EBX, NR_NO, 0, 0, NR_GS},
      {"dword ptr [esi]", NR_ESI, NR_NO, 0, 0, NR_NO},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.operand);
    ASSERT_TRUE(read(std::string("mov eax, ") + r.operand));
    EXPECT_EQ(messages(), "");
    taicpu* ins = instruction();
    ASSERT_NE(ins, nullptr);
    ASSERT_EQ(ins->operand_count, 2);
    ASSERT_EQ(ins->operands[0]->operand_type, top_ref);
    const treference& ref = *ins->operands[0]->ref;
    EXPECT_EQ(ref.base, r.base);
    EXPECT_EQ(ref.index, r.index);
    // An unscaled index may carry 0 or 1 as its factor, so both count as 1 here. Without an index
    // the factor has no meaning and is not compared.
    if (r.index != NR_NO) {
      EXPECT_EQ(ref.scale_factor <= 1 ? 1 : ref.scale_factor, r.scale <= 1 ? 1 : r.scale);
    }
    EXPECT_EQ(ref.offset, r.offset);
    EXPECT_EQ(ref.segment, r.segment);
  }
}

TEST_F(IntelReader, RegistersAreReadInAnyCase) {
  ASSERT_TRUE(read("fadd ST( 3 ), st\n mov AX, Bx\n fld st"));
  EXPECT_EQ(messages(), "");
  taicpu* fadd = instruction(0);
  ASSERT_NE(fadd, nullptr);
  ASSERT_EQ(fadd->operand_count, 2);
  // Intel syntax writes the destination first while the operands are stored source first, so st,
  // written second, is operand 0 and st(3) is operand 1.
  EXPECT_EQ(fadd->operands[0]->reg, NR_ST);
  EXPECT_EQ(fadd->operands[1]->reg, x86_register(x86_fpu_type, 0, 3));
  taicpu* mov = instruction(1);
  ASSERT_NE(mov, nullptr);
  EXPECT_EQ(mov->operands[0]->reg, NR_BX);
  EXPECT_EQ(mov->operands[1]->reg, NR_AX);
  EXPECT_EQ(instruction(2)->operands[0]->reg, NR_ST);
}

TEST_F(IntelReader, StWithABlankBeforeTheParenthesisIsTheStackTop) {
  // "st" and a separate parenthesis: a constant in parentheses cannot
  // follow the register (the parenthesis takes no position of its own).
  ASSERT_TRUE(read("fld st (3)"));
  // Column 5 is the start of "st". The error is placed on the operand and not on the parenthesis
  // in column 8.
  EXPECT_EQ(messages(), "7021@1:5");
}

TEST_F(IntelReader, PrefixesAndSixteenBitForms) {
  ASSERT_TRUE(read("rep movsb\n lock inc dword ptr [eax]\n pushf\n popf\n pusha\n popa\n rep\n lodsb"));
  EXPECT_EQ(messages(), "");
  // A prefix becomes an instruction of its own, so the eight lines give ten entries. The plain
  // pushf, popf, pusha and popa take the 16-bit opcodes. Asking for entry 10 at the end proves
  // that nothing follows.
  const TAsmOp expected[] = {A_REP, A_MOVSB, A_LOCK, A_INC, A_PUSHFW, A_POPFW, A_PUSHAW, A_POPAW, A_REP, A_LODSB};
  for (int i = 0; i < static_cast<int>(std::size(expected)); ++i) {
    SCOPED_TRACE(i);
    taicpu* ins = instruction(i);
    ASSERT_NE(ins, nullptr);
    EXPECT_EQ(ins->opcode, expected[i]);
  }
  EXPECT_EQ(instruction(0)->operand_count, 0);
  EXPECT_EQ(instruction(10), nullptr);
}

TEST_F(IntelReader, APrefixAloneEndsItsStatement) {
  // The label on the next line is a statement of its own.
  ASSERT_TRUE(read("lock\n@@m:\n inc eax"));
  EXPECT_EQ(messages(), "");
  EXPECT_EQ(instruction(0)->opcode, A_LOCK);
  EXPECT_EQ(instruction(0)->operand_count, 0);
  EXPECT_EQ(instruction(1)->opcode, A_INC);
  EXPECT_EQ(count_of(ait_label), 1);
}

TEST_F(IntelReader, NearPtrJumpsGoToTheLabel) {
  // Not through the memory at the label.
  ASSERT_TRUE(read("@@l:\n jmp @@l\n jmp near ptr @@l\n call far ptr @@l"));
  EXPECT_EQ(messages(), "7058@3:6 7059@4:7");
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    taicpu* ins = instruction(i);
    ASSERT_NE(ins, nullptr);
    ASSERT_EQ(ins->operand_count, 1);
    ASSERT_EQ(ins->operands[0]->operand_type, top_ref);
    // The plain jump is the yardstick: the near and far forms draw a message each, but must refer
    // to the same symbol with the same address kind and without a base register.
    EXPECT_EQ(ins->operands[0]->ref->symbol, instruction(0)->operands[0]->ref->symbol);
    EXPECT_EQ(ins->operands[0]->ref->base, NR_NO);
    EXPECT_EQ(ins->operands[0]->ref->address_kind, instruction(0)->operands[0]->ref->address_kind);
  }
}

// The condition is split off the mnemonic, so jnz becomes A_Jcc with C_NZ. The mnemonic jecxz
// looks conditional too, but keeps its own opcode and carries C_None.
TEST_F(IntelReader, ConditionsComeFromTheMnemonic) {
  const struct {
    const char* line;
    TAsmOp opcode;
    TAsmCond condition;
  } rows[] = {
      {"@@l: jnz @@l", A_Jcc, C_NZ},     {"@@l: jnle @@l", A_Jcc, C_NLE},  {"cmovae eax, ebx", A_CMOVcc, C_AE},
      {"setb al", A_SETcc, C_B},         {"@@l: jmp @@l", A_JMP, C_None},  {"@@l: jecxz @@l", A_JECXZ, C_None},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    ASSERT_TRUE(read(r.line));
    EXPECT_EQ(messages(), "");
    taicpu* ins = instruction();
    ASSERT_NE(ins, nullptr);
    EXPECT_EQ(ins->opcode, r.opcode);
    EXPECT_EQ(ins->condition, r.condition);
  }
  // A jump to a local label names the label itself.
  ASSERT_TRUE(read("@@top:\n jmp @@top"));
  ASSERT_EQ(instruction()->operands[0]->operand_type, top_ref);
  EXPECT_NE(instruction()->operands[0]->ref->symbol, nullptr);
}

TEST_F(IntelReader, DataDirectives) {
  ASSERT_TRUE(read("db 1, 'abc', 0FFh\n dw 'ab'\n dd 12345678h, -1"));
  EXPECT_EQ(messages(), "");
  // The db line gives two constants and the dd line two more. The strings are 'abc' and the 'ab'
  // of the dw line, which is kept as a string and not packed into a number.
  EXPECT_EQ(count_of(ait_const), 4);
  EXPECT_EQ(count_of(ait_string), 2);
  // A three-character string does not fit a word.
  EXPECT_FALSE(read("dw 'abc'"));
  EXPECT_EQ(messages(), "2001@1:4");
  // The same string is fine for bytes. Reading it right after the fatal message also shows that
  // the fixture recovers from an aborted block.
  EXPECT_TRUE(read("db 'abc'"));
  EXPECT_EQ(messages(), "");
}

TEST_F(IntelReader, FaultyStatementsAreReported) {
  const struct {
    const char* text;
    const char* errors;
  } rows[] = {
      {"frob eax", "7053@1:1"},
      {"ab@c eax", "7002@1:1"},
      {"dq 1", "7047@1:1"},
      {".align 4", "7076@1:1"},
      {"mov eax, [ebx+ecx+edx]", "7020@1:19"},
      {"mov eax, [ebx][ecx][edx]", "7020@1:24"},
      {"mov eax, [ebx+ecx*3]", "7019@1:19"},
      {"mov eax, [ebx+ecx*5]", "7019@1:19"},
      {"mov eax, [ebx+ecx*16]", "7019@1:19"},
      {"mov eax, [3*ecx]", "7019@1:13"},
      {"mov eax, es:fs:[ebx]", "7139@1:16"},
      {"mov eax, eax:[ebx]", "7071@1:14"},
      {"mov eax, [ebx", "7014@1:11"},
      {"mov eax, ebx]", "7049@1:13"},
      {"mov eax, @code+5", "7023@1:10"},
      {"mov eax, seg 5", "7044@1:10"},
      {"fld st(8)", "7064@1:5"},
      {"mov eax, 1, 2, 3, 4, 5", "7057@1:17"},
      {"mov eax, , 1", "7047@1:10"},
      {"mov eax,", "7047@1:8"},
      {"public @@x", "7138@1:8"},
      {"movs byte ptr fs:[edi], byte ptr [esi]", "7132@1:1"},
      {"movs byte ptr [di], byte ptr [esi]", "7134@1:1"},
      {"mov eax, @@nowhere", "7062@2:1"},
      {"@@a:\n@@a:", "7060@2:1"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    // The result is ignored because a row may be fatal or not. The comparison is exact, so a
    // follow-up message after the first fails the row. In the row with too many operands, column
    // 17 is the comma after the fourth.
    read(r.text);
    EXPECT_EQ(messages(), r.errors);
  }
}

TEST_F(IntelReader, TwoSegmentOverridesWarnInTheOldMode) {
  // The text is the one refused with 7139 above. In this mode the same position gets 7140, the
  // instruction is kept, and the later override, fs, wins.
  current_settings.mode_switches.include(m_tp7);
  ASSERT_TRUE(read("mov eax, es:fs:[ebx]"));
  EXPECT_EQ(messages(), "7140@1:16");
  ASSERT_NE(instruction(), nullptr);
  EXPECT_EQ(instruction()->operands[0]->ref->segment, NR_FS);
}

TEST_F(IntelReader, CommentsAndSeparators) {
  ASSERT_TRUE(read("mov eax, 1 // one\n { two } mov ebx, 2; (* three *) mov ecx, 3"));
  EXPECT_EQ(messages(), "");
  // Finding the ecx move as the third instruction shows that no comment swallowed a statement, and
  // that both the line break and the semicolon ended one.
  EXPECT_EQ(instruction(2)->operands[0]->val, 3);
  EXPECT_EQ(instruction(2)->operands[1]->reg, NR_ECX);
}

}  // namespace
}  // namespace qxc

#endif  // QXC_CPU_I386
