// The x86 inline-assembler model and its AT&T reader on block texts: the
// mnemonics with their suffixes and conditions as the items hold them,
// prefixes as items of their own, the parts of references, the operand
// count's limit, and the sizes the model works out where the text gives
// none (vector memory operands, moves between register files, the global
// offset table in position-independent code).
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cpubase.h"
#include "cpu/x86/rax86.h"
#include "cpu/x86/rax86att.h"
#include "scanner_fixture.h"

namespace qxc {
namespace {

// Checks which items and which messages inline assembler gives, along two routes. Some tests hand
// a block of text to the reader through read_block or read_one; others fill a Tx86Instruction by
// hand and call its size steps directly or through emit, which reaches cases without depending on
// the parser. Both routes use the fixture's list, which owns the items, and a mark in the shared
// message log, so numbers and last_text speak only of what came after the mark. An expected empty
// string of numbers means that nothing was reported.
constexpr TRegister st_register(int n) { return x86_register(x86_fpu_type, 0, static_cast<std::uint16_t>(n)); }
// Tests compare whole register values, so type, sub-register and number must all agree with what
// the reader gives for %xmm0 and its like.
constexpr TRegister xmm_register(int n) {
  return x86_register(x86_mm_type, x86_sub_mmx, static_cast<std::uint16_t>(n));
}

class X86AttReader : public testing_scanner::ScannerFixture {
 protected:
  void SetUp() override {
    ScannerFixture::SetUp();
    cgbase_initialisation();
    // The tests write their jump target as ".Lx", which begins with this prefix.
    target_assembler.label_prefix = ".L";
    target_system.system = system_i386_linux;
    // The data takes the address of its name, and current_asmdata must point at it before a block
    // is read or a symbol is made.
    asmdata_ = create<TAsmData>(&asmdata_name_);
    current_asmdata = asmdata_;
    init_x86_assembler_tables();
  }
  void TearDown() override {
    // The items may refer to symbols of the assembler data, so the list is freed while that data
    // still exists.
    free_and_nil(list_);
    current_asmdata = nullptr;
    free_and_nil(asmdata_);
    ScannerFixture::TearDown();
  }

  // Reads the block (the text between "asm" and "end") and returns its
  // instruction items.
  std::vector<taicpu*> read_block(const std::string& text) {
    // This ends the life of the items from the block before: a pointer returned by an earlier
    // read_block or read_one must not be used after the next call.
    free_and_nil(list_);
    // Taken before the text is opened, so that messages from the scanner's first steps count as
    // well.
    shown_before_ = testing_scanner::shown_messages.size();
    // A test may read many blocks, and each needs a scanner over its own text. The old one is
    // freed and both pointers to it are cleared before open makes the next.
    if (scanner != nullptr) {
      free_object(scanner);
      scanner = nullptr;
      active_scanner = nullptr;
    }
    open(text + "\nend;\n");
    auto* reader = create<tx86attreader>();
    list_ = reader->read_assembler_block();
    // The list outlives its reader; from here on the fixture owns it.
    free_object(reader);
    std::vector<taicpu*> items;
    // Labels and other items are passed over, so the result counts instructions only.
    for (auto* item = static_cast<tai*>(list_->first); item != nullptr; item = static_cast<tai*>(item->next))
      if (item->item_kind == ait_instruction) items.push_back(static_cast<taicpu*>(item));
    return items;
  }
  // The one instruction of a block (after a ".Lx:" label it may jump to).
  taicpu* read_one(const std::string& line) {
    const std::vector<taicpu*> items = read_block(".Lx:\n" + line);
    // A null result stands for no instruction as well as for several, which is why tests of
    // prefixes and of refused lines call read_block instead.
    return items.size() == 1 ? items[0] : nullptr;
  }

  // The numbers of the messages of the last block, but the reader's start
  // and end notes.
  std::string numbers() const {
    // Numbers are joined by single spaces in the order of the messages, so "7043 7049" checks the
    // order as well as the set.
    std::string out;
    for (std::size_t i = shown_before_; i < testing_scanner::shown_messages.size(); ++i) {
      const auto& m = testing_scanner::shown_messages[i];
      if (m.number == 7000 || m.number == 7001) continue;
      if (!out.empty()) out += ' ';
      out += std::to_string(m.number);
    }
    return out;
  }
  // The text of the last of them.
  std::string last_text() const {
    std::string text;
    for (std::size_t i = shown_before_; i < testing_scanner::shown_messages.size(); ++i) {
      const auto& m = testing_scanner::shown_messages[i];
      if (m.number != 7000 && m.number != 7001) text = m.text;
    }
    return text;
  }

  // The model on its own, without the reader's text.
  static void make_register(Tx86Operand& o, TRegister r) {
    // The operand also gets the register's width, as the reader's operands would have one: 4 bytes
    // for eax, 2 for cx. The size steps compare these widths later.
    o.change_kind(OPR_REGISTER);
    o.opr.register_ = r;
    o.apply_byte_size(tcgsize_byte_size[x86_register_cgsize(r)], true);
  }
  static void make_reference(Tx86Operand& o, TRegister base, std::int64_t variable_size = 0) {
    // No operand size is set, so the memory counts as unsized until a test or add_reference_sizes
    // gives it one. A variable size of 0 means that no variable is known behind the reference.
    o.change_kind(OPR_REFERENCE);
    o.opr.reference.base = base;
    o.opr.variable_size = variable_size;
  }
  // The common order of the checks, and the item (nullptr when refused).
  taicpu* emit(Tx86Instruction& instruction, int count) {
    // The mark is set after the operands were made, so only messages of the steps below are
    // counted.
    shown_before_ = testing_scanner::shown_messages.size();
    instruction.operand_count = static_cast<std::uint8_t>(count);
    // The order matters: memory without a size first borrows one, the instruction's size is then
    // worked out from the operands, and only then are the two compared.
    instruction.add_reference_sizes();
    instruction.set_instruction_opsize();
    instruction.check_operand_sizes();
    // Unlike read_block, this keeps the list and appends to it, so items of earlier calls in the
    // same test stay valid.
    if (list_ == nullptr) list_ = create<TAsmList>();
    return static_cast<taicpu*>(instruction.emit_to_list(list_));
  }

  TAsmData* asmdata_ = nullptr;
  // A member because TAsmData is given its address and has to find it there for as long as it
  // lives.
  shortstring asmdata_name_{"MAIN"};
  TAsmList* list_ = nullptr;
  std::size_t shown_before_ = 0;
};

TEST_F(X86AttReader, MnemonicsTakeTheirSuffixesAndConditions) {
  struct row {
    const char* line;
    TAsmOp opcode;
    TAsmCond condition;
    topsize size;
    int operands;
  };
  // The operands take part in the choice of opcode: movsd is the string move when bare or with two
  // memory operands, and the vector move with two xmm registers. Where the mnemonic has no suffix
  // the size comes from the operands, as S_W does for "mov %ax,%bx".
  const row rows[] = {
      {"movl %eax,%ebx", A_MOV, C_None, S_L, 2},
      {"mov %ax,%bx", A_MOV, C_None, S_W, 2},
      {"movsbl (%esi),%eax", A_MOVSX, C_None, S_BL, 2},
      {"movzwl %ax,%ecx", A_MOVZX, C_None, S_WL, 2},
      {"movzbw %al,%dx", A_MOVZX, C_None, S_BW, 2},
      // The string moves: bare, with their operands, and the vector move.
      {"movsd", A_MOVSD, C_None, S_NO, 0},
      {"movsl", A_MOVSD, C_None, S_NO, 0},
      {"movsd (%esi),(%edi)", A_MOVS, C_None, S_L, 2},
      {"movsb (%esi),%es:(%edi)", A_MOVS, C_None, S_B, 2},
      {"movsd %xmm1,%xmm0", A_MOVSD, C_None, S_XMM, 2},
      {"stosw (%edi)", A_STOS, C_None, S_W, 1},
      // The empty suffix first: jl is the jump on less, setb the set on
      // below; a label operand counts four bytes.
      {"jl .Lx", A_Jcc, C_L, S_L, 1},
      {"jnbe .Lx", A_Jcc, C_NBE, S_L, 1},
      {"setb %al", A_SETcc, C_B, S_B, 1},
      {"cmovnel %ecx,%eax", A_CMOVcc, C_NE, S_L, 2},
      {"cmovge (%ebx),%edx", A_CMOVcc, C_GE, S_L, 2},
      {"jmp .Lx", A_JMP, C_None, S_L, 1},
      {"call *%eax", A_CALL, C_None, S_L, 1},
      // The x87 suffixes.
      {"fildq (%eax)", A_FILD, C_None, S_IQ, 1},
      {"filds (%eax)", A_FILD, C_None, S_IS, 1},
      {"fistpl (%eax)", A_FISTP, C_None, S_IL, 1},
      {"fldl (%eax)", A_FLD, C_None, S_FL, 1},
      {"flds (%eax)", A_FLD, C_None, S_FS, 1},
      {"fstpt (%eax)", A_FSTP, C_None, S_FX, 1},
      {"pushl $5", A_PUSH, C_None, S_L, 1},
      {"ret $8", A_RET, C_None, S_W, 1},
      {"int $0x80", A_INT, C_None, S_B, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    taicpu* item = read_one(r.line);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(numbers(), "");
    EXPECT_EQ(item->opcode, r.opcode);
    EXPECT_EQ(item->condition, r.condition);
    EXPECT_EQ(item->opsize, r.size);
    EXPECT_EQ(item->operand_count, r.operands);
    // The items still hold their operands in source-first order; nothing has turned them round at
    // this point.
    EXPECT_EQ(item->operand_order, op_att);
  }
}

TEST_F(X86AttReader, RegistersAfterPercentAndTheModuloOperator) {
  taicpu* item = read_one("fld %st(3)");
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->operand_count, 1);
  EXPECT_EQ(item->operands[0]->reg, st_register(3));
  // The percent sign before a digit is the modulo operator and binds tighter than the plus: 7%4 is
  // 3, and 3+2 gives 5. Grouped the other way, 7%6 would give 1.
  item = read_one("movl $7%4+2,%eax");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(numbers(), "");
  EXPECT_EQ(item->operands[0]->val, 5);
  EXPECT_EQ(item->operands[1]->reg, NR_EAX);
}

TEST_F(X86AttReader, PrefixesAreInstructionsOfTheirOwn) {
  // The prefix may be parted from its instruction by a space, a line break or a semicolon, and the
  // items come out the same. A bare movsb is A_MOVSB here, while the form with operands is A_MOVS.
  const struct {
    const char* text;
    std::vector<TAsmOp> opcodes;
  } rows[] = {
      {"lock incl (%eax)", {A_LOCK, A_INC}},
      {"lock\n  xaddl %eax,(%ecx)", {A_LOCK, A_XADD}},
      {"rep; movsb", {A_REP, A_MOVSB}},
      {"repne scasb\n  nop", {A_REPNE, A_SCASB, A_NOP}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    const std::vector<taicpu*> items = read_block(r.text);
    EXPECT_EQ(numbers(), "");
    ASSERT_EQ(items.size(), r.opcodes.size());
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i]->opcode, r.opcodes[i]) << i;
    // The operands belong to the instruction after the prefix, never to the prefix item itself.
    EXPECT_EQ(items[0]->operand_count, 0);
  }
}

TEST_F(X86AttReader, ReferencesTakeTheirParts) {
  struct row {
    const char* line;
    int operand;  // from 0, in AT&T order
    TRegister base;
    TRegister index;
    int scale;
    std::int64_t offset;
    TRegister segment;
    const char* messages;
  };
  // A scale that is not written is held as 0, not 1, as the "(%esi,%edi)" row shows. Rows with a
  // message still yield an item, so a message here does not mean that the line was dropped.
  const row rows[] = {
      {"movl 16(%eax,%ebx,8),%ecx", 0, NR_EAX, NR_EBX, 8, 16, NR_NO, ""},
      {"movl -4(%ebp),%eax", 0, NR_EBP, NR_NO, 0, -4, NR_NO, "7104"},
      {"movl (,%ebx,4),%ecx", 0, NR_NO, NR_EBX, 4, 0, NR_NO, ""},
      {"movl %ecx,-128(%esi,%edi)", 1, NR_ESI, NR_EDI, 0, -128, NR_NO, ""},
      {"movl %fs:4,%eax", 0, NR_NO, NR_NO, 0, 4, NR_FS, ""},
      {"movl %gs:(%eax),%eax", 0, NR_EAX, NR_NO, 0, 0, NR_GS, ""},
      // A general segment before a bare number warns; ds is the default
      // segment and is dropped.
      {"movl %ds:8,%eax", 0, NR_NO, NR_NO, 0, 8, NR_NO, "7111"},
      {"jmp *8(%eax,%ecx,4)", 0, NR_EAX, NR_ECX, 4, 8, NR_NO, ""},
      // A wrong scale is refused and becomes 0.
      {"movl (%eax,%ebx,3),%ecx", 0, NR_EAX, NR_EBX, 0, 0, NR_NO, "7019"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    taicpu* item = read_one(r.line);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(numbers(), r.messages);
    // Guards the access below: a row that looks at operand 1 needs an item with at least two.
    ASSERT_GT(item->operand_count, r.operand);
    const toper& o = *item->operands[r.operand];
    ASSERT_EQ(o.operand_type, top_ref);
    EXPECT_EQ(o.ref->base, r.base);
    EXPECT_EQ(o.ref->index, r.index);
    EXPECT_EQ(o.ref->scale_factor, r.scale);
    EXPECT_EQ(o.ref->offset, r.offset);
    EXPECT_EQ(o.ref->segment, r.segment);
  }
}

TEST_F(X86AttReader, AFifthOperandLeavesTheFourth) {
  // The first four registers are kept in their places, so the last one held is xmm0. Had the fifth
  // overwritten it, xmm4 would stand there.
  taicpu* item = read_one("vblendvps %xmm3,%xmm2,%xmm1,%xmm0,%xmm4");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(numbers(), "7057");
  ASSERT_EQ(item->operand_count, 4);
  EXPECT_EQ(item->operands[3]->reg, xmm_register(0));
}

TEST_F(X86AttReader, EmptyOperandsMakeNoInstruction) {
  const struct {
    const char* line;
    const char* messages;
  } rows[] = {
      {"movl %eax,%ebx,", "7049"},
      {"movl ,%eax", "7049"},
      // A name that gives nothing is reported once.
      {"movl nothing,%eax", "5004"},
      {"movl __RESULT,%eax", "7043 7049"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    // No label is put in front here, and the list may hold no instruction at all, so the whole
    // result is checked instead of one item.
    const std::vector<taicpu*> items = read_block(r.line);
    EXPECT_EQ(numbers(), r.messages);
    EXPECT_TRUE(items.empty());
  }
}

TEST_F(X86AttReader, IndirectTargetsOnlyForJumpsAndCalls) {
  taicpu* item = read_one("jmp *%eax");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(numbers(), "");
  // The star leaves no trace in the operand: the target is a plain register, and is_jump alone
  // tells that control goes there.
  EXPECT_EQ(item->operands[0]->operand_type, top_reg);
  EXPECT_TRUE(item->is_jump);
  // Only the message counts for this line, so the item is not looked at.
  read_one("mov *%eax,%ebx");
  EXPECT_EQ(numbers(), "7049");
}

TEST_F(X86AttReader, StringOperandsAreCheckedAgainstEsiAndEdi) {
  // The source must be exactly (%esi) and the destination exactly (%edi), without displacement or
  // index. The source may have another segment, as lodsl with fs shows, but the destination is
  // bound to es. The (%si) row mixes a 16-bit with a 32-bit address.
  const struct {
    const char* line;
    const char* messages;
    const char* text;
  } rows[] = {
      {"movsl (%esi),(%edi)", "", ""},
      {"movsl (%eax),(%edi)", "7133", "Reference is not valid here (expected \"(%esi)\")"},
      {"movsl 4(%esi),(%edi)", "7133", "Reference is not valid here (expected \"(%esi)\")"},
      {"movsl (%esi),(%edi,%ecx)", "7133", "Reference is not valid here (expected \"(%edi)\")"},
      {"movsl (%esi),%fs:(%edi)", "7132", "Cannot override ES segment"},
      {"lodsl %fs:(%esi)", "", ""},
      {"movsl (%si),(%edi)", "7134", "Address sizes do not match"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    read_one(r.line);
    EXPECT_EQ(numbers(), r.messages);
    if (*r.messages != 0) {
      EXPECT_EQ(last_text(), r.text);
    }
  }
}

// ---------------------------------------------------------------------------
// The model's sizes.

TEST_F(X86AttReader, MovesBetweenRegisterFilesHaveNoItemSize) {
  // The registers are 4 and 16 bytes wide, and neither width describes the move as a whole, so the
  // item carries none and no mismatch is reported.
  Tx86Instruction instruction;
  instruction.opcode = A_MOVD;
  make_register(instruction.operand(1), NR_EAX);
  make_register(instruction.operand(2), xmm_register(0));
  taicpu* item = emit(instruction, 2);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(numbers(), "");
  EXPECT_EQ(item->opsize, S_NO);
}

TEST_F(X86AttReader, EightByteMemoryIsReadWholeByX87AndVectorInstructions) {
  const struct {
    TAsmOp opcode;
    bool vector;
    std::uint32_t bits;
  } rows[] = {{A_MULSD, true, OT_BITS64}, {A_MOVQ, true, OT_BITS64}, {A_FILD, false, OT_BITS64},
              {A_MOV, false, OT_BITS32}};
  // The same 8-byte memory operand goes in each time and only the opcode differs. emit_to_list is
  // called without the size steps, so the result shows what the emission itself makes of the
  // operand: mov ends with 32 bits, the others keep 64.
  for (const auto& r : rows) {
    SCOPED_TRACE(x86_intel_opcode_names[r.opcode]);
    Tx86Instruction instruction;
    instruction.opcode = r.opcode;
    make_reference(instruction.operand(1), NR_EAX);
    instruction.operand(1).apply_byte_size(8, true);
    instruction.operand_count = r.opcode == A_FILD ? 1 : 2;
    if (instruction.operand_count == 2)
      make_register(instruction.operand(2), r.vector ? xmm_register(0) : NR_EAX);
    if (list_ == nullptr) list_ = create<TAsmList>();
    auto* item = static_cast<taicpu*>(instruction.emit_to_list(list_));
    ASSERT_NE(item, nullptr);
    // The flags hold more than the size, so the other bits are masked off before the comparison.
    EXPECT_EQ(static_cast<std::uint32_t>(item->operands[0]->operand_flags) & OT_SIZE_MASK, r.bits);
  }
}

TEST_F(X86AttReader, MemoryBesideAVectorRegisterStaysUnsized) {
  // No rule of the opcode sizes the memory: the vector register's size is
  // no size for it, and the register loses its own.
  Tx86Instruction instruction;
  // Only add_reference_sizes is run, since the sizes of the operands are the result here and no
  // item is needed.
  instruction.opcode = A_MOV;
  make_reference(instruction.operand(1), NR_EAX);
  make_register(instruction.operand(2), xmm_register(1));
  instruction.operand_count = 2;
  instruction.add_reference_sizes();
  EXPECT_EQ(instruction.operand(1).opsize, S_NO);
  EXPECT_EQ(instruction.operand(2).opsize, S_NO);
  // Beside an integer register it takes the register's size.
  Tx86Instruction other;
  other.opcode = A_ADD;
  make_reference(other.operand(1), NR_EAX);
  make_register(other.operand(2), NR_CX);
  other.operand_count = 2;
  other.add_reference_sizes();
  EXPECT_EQ(other.operand(1).opsize, S_W);
}

TEST_F(X86AttReader, UnsizedMemoryNextToAConstant) {
  // The mode changes the number of the message but not the outcome: in both cases the unsized
  // memory ends as a 32-bit operation.
  for (bool delphi : {false, true}) {
    SCOPED_TRACE(delphi);
    if (delphi)
      current_settings.mode_switches.include(m_delphi);
    else
      current_settings.mode_switches.exclude(m_delphi);
    Tx86Instruction instruction;
    instruction.opcode = A_ADD;
    instruction.operand(1).change_kind(OPR_CONSTANT);
    instruction.operand(1).opr.value = 1;
    make_reference(instruction.operand(2), NR_EAX);
    taicpu* item = emit(instruction, 2);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(numbers(), delphi ? "7098" : "7083");
    EXPECT_EQ(item->opsize, S_L);
  }
}

TEST_F(X86AttReader, VectorMemoryOperandsAgainstTheOpcodesSize) {
  // The SSE opcode that reads 64 bits of memory, given smaller or offset
  // variables.
  TAsmOp opcode = A_NONE;
  // The opcode is found by its attributes, not named, so the test holds for whichever comes first
  // in the table. The ASSERT after the loop catches a table without such an opcode.
  for (std::size_t op = 1; op < TAsmOp_count && opcode == A_NONE; ++op) {
    const tinsattributes a = get_x86_opcode_attribute_bytes(static_cast<TAsmOp>(op));
    if (a.has_sse_avx_forms && a.memory_size == msiMem64) opcode = static_cast<TAsmOp>(op);
  }
  ASSERT_NE(opcode, A_NONE);
  const std::string name = x86_intel_opcode_names[opcode];
  // The variable must cover the offset plus the 8 bytes read. With 12 bytes and offset 8 that
  // would take 16, so 96 bits are too few; with 16 bytes and offset -4 the size would do, and only
  // the sign is reported.
  const struct {
    std::int64_t variable_size;
    std::int64_t offset;
    const char* messages;
    std::string text;
  } rows[] = {
      {8, 0, "", ""},
      {4, 0, "7121", "Check size of memory operand \"" + name + ": memory-operand-size is 32 bits, but expected [64 bits]\""},
      {12, 8, "7122",
       "Check size of memory operand \"" + name + ": memory-operand-size is 96 bits, but expected [64 bits + 8 byte offset]\""},
      {16, -4, "7123", "Check \"" + name + ": offset of memory operand is negative \"-4 byte\""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    Tx86Instruction instruction;
    instruction.opcode = opcode;
    make_reference(instruction.operand(1), NR_EAX, r.variable_size);
    instruction.operand(1).opr.constant_offset = r.offset;
    // The operand has a size already, so the messages come from the variable behind it and not
    // from missing size information.
    instruction.operand(1).opsize = S_Q;
    make_register(instruction.operand(2), xmm_register(0));
    instruction.operand_count = 2;
    shown_before_ = testing_scanner::shown_messages.size();
    instruction.add_reference_sizes();
    EXPECT_EQ(numbers(), r.messages);
    if (*r.messages != 0) {
      EXPECT_EQ(last_text(), r.text);
    }
  }
}

TEST_F(X86AttReader, UnsizedVectorMemoryTakesTheSmallestSize) {
  const struct {
    TMemRefSizeInfo kind;
    topsize size;
    const char* text;
  } rows[] = {
      {msiMultiple8, S_B, "8 bit memory operand"},    {msiMultiple16, S_W, "16 bit memory operand"},
      {msiMultiple32, S_L, "32 bit memory operand"},  {msiMultiple64, S_Q, "64 bit memory operand"},
      {msiMultiple128, S_XMM, "128 bit memory operand"},
  };
  int tried = 0;
  for (const auto& r : rows) {
    TAsmOp opcode = A_NONE;
    for (std::size_t op = 1; op < TAsmOp_count && opcode == A_NONE; ++op) {
      const tinsattributes a = get_x86_opcode_attribute_bytes(static_cast<TAsmOp>(op));
      if (a.has_sse_avx_forms && a.memory_size == r.kind) opcode = static_cast<TAsmOp>(op);
    }
    // The table need not have an opcode of each kind, so a kind without one is skipped; the count
    // after the loop makes sure that at least one row was really tried.
    if (opcode == A_NONE) continue;
    ++tried;
    const std::string name = x86_intel_opcode_names[opcode];
    SCOPED_TRACE(name);
    Tx86Instruction instruction;
    instruction.opcode = opcode;
    make_reference(instruction.operand(1), NR_EAX);
    make_register(instruction.operand(2), xmm_register(0));
    instruction.operand_count = 2;
    shown_before_ = testing_scanner::shown_messages.size();
    instruction.add_reference_sizes();
    EXPECT_EQ(numbers(), "7124");
    EXPECT_EQ(last_text(), "Check \"" + name +
                               ": size of memory operand is empty, but es exists different definitions of the memory "
                               "size =>> map to \"" +
                               r.text + "\" (smallest option)\"");
    // The warning also has an effect: the operand now carries the smallest size, for example S_L
    // where the opcode's forms start at 32 bits.
    EXPECT_EQ(instruction.operand(1).opsize, r.size);
  }
  EXPECT_GT(tried, 0);
}

TEST_F(X86AttReader, TheGlobalOffsetTableIsTheOnePicSafeGlobal) {
  current_settings.module_switches.include(cs_create_pic);
  for (const char* name : {"_GLOBAL_OFFSET_TABLE_", "somewhere"}) {
    SCOPED_TRACE(name);
    const bool table = std::string(name) == "_GLOBAL_OFFSET_TABLE_";
    Tx86Instruction instruction;
    instruction.opcode = A_MOV;
    // No base register is given, so the symbol alone makes up the address.
    make_reference(instruction.operand(1), NR_NO);
    instruction.operand(1).opr.reference.symbol = asmdata_->reference_external_symbol(name, AT_DATA);
    make_register(instruction.operand(2), NR_EAX);
    taicpu* item = emit(instruction, 2);
    EXPECT_EQ(numbers(), table ? "" : "7107");
    // For an ordinary global the refusal is complete: a message and no item, so there is nothing
    // further to look at.
    if (!table) {
      EXPECT_EQ(item, nullptr);
      continue;
    }
    ASSERT_NE(item, nullptr);
    // The table's symbol is not just let through; its reference is marked as position-independent
    // in the emitted item.
    EXPECT_EQ(item->operands[0]->ref->address_kind, addr_pic);
  }
  // Outside position-independent code a global is no matter.
  current_settings.module_switches.exclude(cs_create_pic);
  Tx86Instruction instruction;
  instruction.opcode = A_MOV;
  make_reference(instruction.operand(1), NR_NO);
  instruction.operand(1).opr.reference.symbol = asmdata_->reference_external_symbol("somewhere", AT_DATA);
  make_register(instruction.operand(2), NR_EAX);
  EXPECT_NE(emit(instruction, 2), nullptr);
  EXPECT_EQ(numbers(), "");
}

TEST_F(X86AttReader, MismatchedSizesAreErrorsOnlyWithRangeChecks) {
  // 7045 needs range checks on and a unit that is not the system unit; either condition failing
  // gives 7046. The combination of no range checks in the system unit is not listed.
  const struct {
    bool range_checks;
    bool system_unit;
    const char* messages;
  } rows[] = {{false, false, "7046"}, {true, false, "7045"}, {true, true, "7046"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.messages);
    if (r.range_checks)
      current_settings.local_switches.include(cs_check_range);
    else
      current_settings.local_switches.exclude(cs_check_range);
    if (r.system_unit)
      current_settings.module_switches.include(cs_compilesystem);
    else
      current_settings.module_switches.exclude(cs_compilesystem);
    taicpu* item = read_one("add %ax,%ebx");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(numbers(), r.messages);
    // The item is made in each case, with the 32-bit size of ebx, the destination, and not the 16
    // bits of ax.
    EXPECT_EQ(item->opsize, S_L);
  }
}

}  // namespace
}  // namespace qxc

#endif
