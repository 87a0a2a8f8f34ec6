// Tests of the PowerPC inline-assembler reader on block texts: the
// mnemonics with their conditions, hints and fields as the instruction
// items hold them, the operand forms of memory references, and the
// statements it refuses with their messages and positions.
#include <gtest/gtest.h>

#if defined(QXC_CPU_POWERPC64)

#include <string>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "cpu/powerpc64/aasmcpu.h"
#include "cpu/powerpc64/rappcgas.h"
#include "link/targetdesclinux.h"
#include "scanner_fixture.h"

namespace qxc {
namespace {

using namespace qxc::powerpc64;

// read_block scans one block with a scanner and reader of its own, keeps the resulting list in
// list_ and notes where the block's messages begin; errors then reports from that point on, so it
// speaks only for the latest block.
class PpcReader : public testing_scanner::ScannerFixture {
 protected:
  void SetUp() override {
    ScannerFixture::SetUp();
    target_system = build_linux_system_info();
    aasmcpu_initialisation();
    asmdata_ = create<TAsmData>(&asmdata_name_);
    current_asmdata = asmdata_;
  }
  void TearDown() override {
    // The list goes before the assembler data it was read against, and the global pointer is
    // cleared before its object is freed.
    free_and_nil(list_);
    current_asmdata = nullptr;
    free_and_nil(asmdata_);
    ScannerFixture::TearDown();
  }

  // Reads the block (the text between "asm" and "end") and returns its
  // first instruction, or nullptr when it has none.
  taicpu* read_block(const std::string& text) {
    // This frees the instructions of the previous block, so a pointer returned earlier is good
    // only until the next call.
    free_and_nil(list_);
    shown_messages_before_ = testing_scanner::shown_messages.size();
    // One scanner per block: the previous block's goes first.
    if (scanner != nullptr) {
      free_object(scanner);
      scanner = nullptr;
      active_scanner = nullptr;
    }
    open(text + "\nend;\n");
    auto* reader = create<tppcattreader>();
    try {
      list_ = reader->read_assembler_block();
    } catch (...) {
      // An exception would otherwise hide the messages that led up to it, so they are printed
      // before it goes on.
      for (const auto& m : testing_scanner::shown_messages) std::fprintf(stderr, "  (%d) %s\n", m.number, m.text.c_str());
      throw;
    }
    free_object(reader);
    // Labels are items of the list too; they are passed over. A block whose only statement was
    // refused therefore gives nullptr.
    for (auto* item = static_cast<tai*>(list_->first); item != nullptr; item = static_cast<tai*>(item->next))
      if (item->item_kind == ait_instruction) return static_cast<taicpu*>(item);
    return nullptr;
  }

  // The error messages of the last block: "number@line:column" each.
  std::string errors() const {
    std::string out;
    // The count taken by read_block is the start, so messages of earlier blocks stay out. An empty
    // string means that nothing but the two notes was shown.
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
  TAsmList* list_ = nullptr;
  std::size_t shown_messages_before_ = 0;
};

TEST_F(PpcReader, MnemonicsGiveTheirBranchConditions) {
  struct row {
    const char* line;
    TAsmOp opcode;
    bool simple;
    TAsmCondFlag cond;  // simple
    TDirHint hint;
    int field_or_bit;   // cr (1 = CR0) for field conditions, crbit for bit conditions, BO when not simple
    int bi;             // not simple
    int operands;
  };
  // Field conditions count from 1 for CR0, so cr1 is 2 and cr7 is 8, and a branch that names no
  // field has 1. Bit conditions hold the bit's number: cr2*4+so is 2 * 4 + 3 = 11. Field or bit
  // goes into the condition and not among the operands, which leaves bne+ with its target alone.
  // Numeric bc forms keep BO and BI as written.
  const row rows[] = {
      {"bne+ cr1, .Lx", a_bc, true, C_NE, DH_Plus, 2, 0, 1},
      {"bdnz .Lx", a_bc, true, C_DNZ, DH_None, 0, 0, 1},
      {"beqlr", a_bclr, true, C_EQ, DH_None, 1, 0, 0},
      {"bc 12, 2, .Lx", a_bc, false, C_None, DH_None, 12, 2, 1},
      {"blt- .Lx", a_bc, true, C_LT, DH_Minus, 1, 0, 1},
      {"bnectr cr7", a_bcctr, true, C_NE, DH_None, 8, 0, 0},
      {"bdnzflr", a_bclr, true, C_DNZF, DH_None, 0, 0, 0},
      {"bt cr2*4+so, .Lx", a_bc, true, C_T, DH_None, 11, 0, 1},
      {"bdzt cr7*4+eq, .Lx", a_bc, true, C_DZT, DH_None, 30, 0, 1},
      {"bclr 20, 0", a_bclr, false, C_None, DH_None, 20, 0, 0},
      {"bcctr 4, 6", a_bcctr, false, C_None, DH_None, 4, 6, 0},
      {"b .Lx", a_b, true, C_None, DH_None, 0, 0, 1},
      {"blr", a_blr, true, C_None, DH_None, 0, 0, 0},
      {"add. r3, r4, r5", a_add_, true, C_None, DH_None, 0, 0, 3},
      {"stdcx. r3, r4, r5", A_STDCX_, true, C_None, DH_None, 0, 0, 3},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    taicpu* instruction = read_block(std::string(".Lx:\n") + r.line);
    ASSERT_NE(instruction, nullptr);
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(instruction->opcode, r.opcode);
    EXPECT_EQ(instruction->operand_count, r.operands);
    const TAsmCond& c = instruction->condition;
    EXPECT_EQ(c.simple, r.simple);
    EXPECT_EQ(c.dirhint, r.hint);
    if (!r.simple) {
      EXPECT_EQ(c.bo, r.field_or_bit);
      EXPECT_EQ(c.bi, r.bi);
      continue;
    }
    EXPECT_EQ(c.cond, r.cond);
    // C_None tests nothing, and C_DNZ and C_DZ look at the count register alone, so there is no
    // field to compare.
    if (r.cond != C_None && r.cond != C_DNZ && r.cond != C_DZ) {
      EXPECT_EQ(c.cr, r.field_or_bit);
    }
  }
}

TEST_F(PpcReader, BranchTargetsAreJumpSymbols) {
  taicpu* instruction = read_block(".Lx:\nbne+ cr1, .Lx");
  ASSERT_NE(instruction, nullptr);
  ASSERT_EQ(instruction->operand_count, 1);
  const toper& target = *instruction->operands[0];
  ASSERT_EQ(target.operand_type, top_ref);
  EXPECT_EQ(target.ref->address_kind, addr_full);
  ASSERT_NE(target.ref->symbol, nullptr);
  EXPECT_EQ(target.ref->base, 0u);
}

TEST_F(PpcReader, ReferencesTakeTheirParts) {
  struct row {
    const char* line;
    TRegister base;
    TRegister index;
    std::int64_t offset;
    trefaddr kind;
    bool symbol;
  };
  // Constant parts are summed, so 16+4 becomes 20. A symbol before (r2) without a suffix is taken
  // as a TOC reference, addr_pic_no_got, whereas a suffix such as @l decides the kind itself.
  const row rows[] = {
      {"ld r3, -8(r1)", NR_R1, 0, -8, addr_no, false},
      {"lwz r3, 16+4(r9)", NR_R(9), 0, 20, addr_no, false},
      {"lwz r3, .Lx@l(r9)", NR_R(9), 0, 0, addr_low, true},
      {"addis r3, r2, .Lx@ha", 0, 0, 0, addr_higha, true},
      {"ld r3, .Lx(r2)", NR_RTOC, 0, 0, addr_pic_no_got, true},
      {"ld r3, .Lx+8@l(r2)", NR_RTOC, 0, 8, addr_low, true},
      {"lwz r3, (r4)", NR_R(4), 0, 0, addr_no, false},
      {"lwzx r3, (r4, r5)", NR_R(4), NR_R(5), 0, addr_no, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    taicpu* instruction = read_block(std::string(".Lx:\n") + r.line);
    ASSERT_NE(instruction, nullptr);
    EXPECT_EQ(errors(), "");
    // The reference is the last operand in these lines; the assertion makes sure that another
    // operand stands before it.
    const int n = instruction->operand_count - 1;
    ASSERT_GE(n, 1);
    const toper& operand = *instruction->operands[n];
    ASSERT_EQ(operand.operand_type, top_ref);
    EXPECT_EQ(operand.ref->base, r.base);
    EXPECT_EQ(operand.ref->index, r.index);
    EXPECT_EQ(operand.ref->offset, r.offset);
    EXPECT_EQ(operand.ref->address_kind, r.kind);
    EXPECT_EQ(operand.ref->symbol != nullptr, r.symbol);
  }
}

TEST_F(PpcReader, FaultyStatementsAreReportedAndLeftOut) {
  // A position can point at the offending part, as at the + of "5+" in column 15 or the sixth
  // operand of add in column 25; column 1 stands for the mnemonic or the statement as a whole. The
  // offset 40000 is refused because it exceeds 32767, the highest signed 16-bit displacement.
  const struct {
    const char* line;
    const char* errors;
  } rows[] = {
      {"add+ r3, r4, r5", "7053@2:1"},
      {"addi r3, r3, 5+", "7049@2:15"},
      {"frob r3", "7053@2:1"},
      {"add r3, r4, r5, r6, r7, r8", "7057@2:25"},
      {"bne cr1*4+eq, .Lx", "7049@2:8"},
      {"bt cr1*2+eq, .Lx", "7049@2:8"},
      {"bdnz cr1, .Lx", "7049@2:9"},
      {"bc 32, 2, .Lx", "7049@2:1"},
      {"bc 12, 2", "7049@2:1"},
      {"bne", "7049@2:1"},
      {"add r3, , r4", "7049@2:1"},
      {"lwz r3, .Lx@foo(r9)", "7014@2:13"},
      {"lwz r3, 8@l(r9)", "7014@2:11"},
      {"lwz r3, 8(r4)(r5)", "7014@2:13"},
      {"lwz r3, 40000(r1)", "7014@2:1"},
      {"ld r3, 0(r4 r5)", "7070@2:13"},
      {"ld r3, 0(1)", "7014@2:10"},
      {"ld r3, .Lx+8(r9)", "7014@2:1"},
      {"ld r3, .Lx", "7014@2:1"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    EXPECT_EQ(read_block(std::string(".Lx:\n") + r.line), nullptr);
    EXPECT_EQ(errors(), r.errors);
  }
}

TEST_F(PpcReader, DarwinKnowsOnlyTheLowAndAdjustedHighPieces) {
  target_system.system = system_powerpc64_darwin;
  // Only the first instruction is returned, so the empty error text is what shows that the addi
  // with @l was accepted as well.
  EXPECT_NE(read_block(".Lx:\nlis r3, .Lx@ha\naddi r3, r3, .Lx@l"), nullptr);
  EXPECT_EQ(errors(), "");
  EXPECT_EQ(read_block(".Lx:\nlis r3, .Lx@h"), nullptr);
  EXPECT_EQ(errors(), "7014@2:13");
}

}  // namespace
}  // namespace qxc

#endif
