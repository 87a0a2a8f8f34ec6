// Tests of the assembler statement and the assembler routine body with a
// fixture reader: the block markers, the routine's notes, the register list
// of ordinary and pure assembler routines, and the mode without a reader.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "codegen/aasmdata.h"
#include "codegen/procinfo.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "modulecompile_fixture.h"
#include "nodes/nbas.h"
#include "parser/parsestatement.h"
#include "parser/psub.h"
#include "symbols/symdef.h"

namespace qxc {
namespace {

using testing_modules::ModuleFixture;
using testing_scanner::shown_messages;

// Reads the characters of a block up to the word END; every other word
// becomes a comment item with its text.
class tfixtureasmreader : public tbaseasmreader {
  QXC_CLASS(tfixtureasmreader, tbaseasmreader)

  TAsmList* read_assembler_block() override {
    TAsmList* list = TAsmList::create_list();
    std::string word;
    // The scan starts with the character the scanner already holds and asks for another one at the
    // loop's end, so the first character after the asm keyword takes part.
    char c = current_char;
    for (;;) {
      if (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_') {
        word += c;
      } else if (!word.empty()) {
        // END is compared in upper case, so "end" closes the block too, while the item keeps the
        // word as written: "nop" is shown as "nop".
        std::string upper = word;
        for (char& u : upper) u = static_cast<char>(std::toupper(static_cast<unsigned char>(u)));
        // The character that ended the word, ';' in "ldr end;", has been fetched by now. Leaving
        // before another fetch keeps it for the scanner, and the tests expect it as the current
        // token. This is the loop's one break, so a source needs END as a whole word followed by
        // some other character.
        if (upper == "END") break;
        // word is cleared and reused for the next word, so each item gets a heap copy of its own.
        // The extra byte holds the terminating zero: "nop" takes 4.
        char* text = new char[word.size() + 1];
        std::memcpy(text, word.c_str(), word.size() + 1);
        list->append_item(tai_comment::create_with_text(text));
        word.clear();
      }
      c = active_scanner->next_asm_char();
    }
    return list;
  }
};

// The processor's names of its frame and stack pointers.
#if defined(QXC_CPU_AARCH64)
constexpr const char* frame_pointer_name = "x29";
constexpr const char* stack_pointer_name = "sp";
#elif defined(QXC_CPU_I386)
constexpr const char* frame_pointer_name = "ebp";
constexpr const char* stack_pointer_name = "esp";
#else
constexpr const char* frame_pointer_name = "r31";
constexpr const char* stack_pointer_name = "r1";
#endif

// Pairs the reader's class with a function that makes one, so the statement parser can create the
// fixture reader through the mode registry without knowing its type.
const tbaseasmreader_class fixture_asm_reader_record{
    tfixtureasmreader::static_class(), []() -> tbaseasmreader* { return create<tfixtureasmreader>(); }};

// Puts the fixture reader in the registry slot of the current assembler mode and supplies the
// routine, its procinfo and the assembler data that the parser reaches through globals. TearDown
// takes all of it back.
class AssemblerBlocks : public ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    // The slot belongs to a global registry, so its former entry is kept here and put back in
    // TearDown; otherwise later tests would find a pointer into a destroyed fixture.
    saved_entry_ = asm_mode_registry[current_settings.asm_mode];
    asm_mode_registry[current_settings.asm_mode] = &entry_;
    entry_.id = current_settings.asm_mode;
    entry_.reader_class = &fixture_asm_reader_record;
    asmdata_ = create<TAsmData>(&asmdata_name_);
    current_asmdata = asmdata_;
    routine_ = create<tprocdef>(2, false);
    info_ = create<tcgprocinfo>(nullptr);
    info_->procdef = routine_;
    // Starts on the frame pointer so that the pure assembler test can see it change to the stack
    // pointer.
    info_->frame_pointer = NR_FRAME_POINTER_REG;
    current_procinfo = info_;
  }

  void TearDown() override {
    // Tests that delete their node themselves set node_ to null afterwards, which makes this
    // delete do nothing. A node left here would otherwise be freed twice.
    delete node_;
    asm_mode_registry[current_settings.asm_mode] = saved_entry_;
    current_procinfo = nullptr;
    // The procinfo refers to routine_, so it goes before the routine, and the global pointer to it
    // is cleared first.
    free_and_nil(info_);
    free_and_nil(routine_);
    current_asmdata = nullptr;
    free_and_nil(asmdata_);
    ModuleFixture::TearDown();
  }

  void read_source(const std::string& source) {
    // Cleared before the scanner opens the source, so message_numbers() covers this source alone,
    // including what its first token reports.
    shown_messages.clear();
    open(source);
    scanner->read_next_token();
  }

  // The items of the node's list: "<" and ">" for the block markers, the
  // comments' texts, and "alloc R", "used R", "release R" for the register
  // notes.
  static std::string items(const tasmnode* node) {
    std::string out;
    for (TLinkedListItem* item = node->asm_list->first; item != nullptr; item = item->next) {
      if (!out.empty()) out += ' ';
      auto* ai = static_cast<tai*>(item);
      switch (ai->item_kind) {
        case ait_marker:
          // Any marker other than mark_AsmBlockStart is shown as ">", so the expected strings
          // check where the markers stand more than their exact kind.
          out += static_cast<tai_marker*>(ai)->marker == mark_AsmBlockStart ? "<" : ">";
          break;
        case ait_comment:
          out += static_cast<tai_comment*>(ai)->text;
          break;
        case ait_regalloc: {
          auto* r = static_cast<tai_regalloc*>(ai);
          out += r->allocation_type == ra_alloc ? "alloc" : r->allocation_type == ra_markused ? "used" : "release";
          // A register other than the frame or stack pointer becomes "?", which no expected string
          // contains, so a wrong register fails the comparison.
          out += r->register_ == NR_FRAME_POINTER_REG ? " fp" : r->register_ == NR_STACK_POINTER_REG ? " sp" : " ?";
          break;
        }
        default:
          out += "?";
      }
    }
    return out;
  }

  static std::string message_numbers() {
    std::string out;
    for (const auto& m : shown_messages) out += (out.empty() ? "" : " ") + std::to_string(m.number);
    return out;
  }

  tasmnode* read_block() {
    tnode* n = parse_asm_statement();
    EXPECT_EQ(n->nodetype, asmn);
    // The fixture keeps the node so that TearDown frees it when a test ends early. A loop calling
    // this again must delete the old node first, since the pointer is overwritten.
    node_ = static_cast<tasmnode*>(n);
    return node_;
  }

  tprocdef* routine_ = nullptr;
  tcgprocinfo* info_ = nullptr;
  tasmnode* node_ = nullptr;

 private:
  tasmmodeinfo entry_{};
  TAsmData* asmdata_ = nullptr;
  shortstring asmdata_name_{"MAIN"};
  tasmmodeinfo* saved_entry_ = nullptr;
};

TEST_F(AssemblerBlocks, ABlockIsMarkedWhenNotEmptyAndTheRoutineNotesIt) {
  struct tcase {
    const char* source;
    const char* items;
  };
  const tcase cases[] = {
      {"asm nop\n  ldr end;", "< nop ldr >"},
      {"asm end;", ""},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.source);
    // Both cases share one procinfo. Without the reset the empty block would find the flag already
    // set by the first case.
    info_->flags = tprocinfoflags{};
    read_source(c.source);
    tasmnode* node = read_block();
    // "asm end;" yields no items and so no markers, yet the routine is still noted as having an
    // assembler block.
    EXPECT_EQ(items(node), c.items);
    EXPECT_TRUE(info_->flags.contains(pi_has_assembler_block));
    EXPECT_EQ(node->has_register_list, 0);
    // The token after the block's end is current, and the scanner reads
    // Pascal again.
    EXPECT_EQ(current_token, _SEMICOLON);
    EXPECT_FALSE(inside_assembler_block);
    EXPECT_EQ(message_numbers(), "");
    delete node_;
    node_ = nullptr;
    free_and_nil(scanner);
  }
}

TEST_F(AssemblerBlocks, ARegisterListMarksTheRegistersAroundTheBlockOfAnOrdinaryRoutine) {
  const std::string fp = frame_pointer_name;
  std::string upper_fp = fp;
  for (char& u : upper_fp) u = static_cast<char>(std::toupper(static_cast<unsigned char>(u)));
  const std::string sp = stack_pointer_name;
  struct tcase {
    std::string source;
    const char* items;
    const char* messages;
    int register_list;
  };
  // The second case shows the nesting: for fp, sp the notes before the block run sp then fp, and
  // those after it release fp then sp. Upper-case names are accepted. The unknown 'zz' costs
  // message 7063 but fp is still handled, and empty brackets count as no list.
  const tcase cases[] = {
      {"asm nop end ['" + fp + "'];", "alloc fp used fp < nop > release fp", "", 1},
      {"asm nop end ['" + upper_fp + "', '" + sp + "'];",
       "alloc sp used sp alloc fp used fp < nop > release fp release sp", "", 1},
      {"asm nop end ['zz', '" + fp + "'];", "alloc fp used fp < nop > release fp", "7063", 1},
      {"asm nop end [];", "< nop >", "", 0},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.source);
    read_source(c.source);
    tasmnode* node = read_block();
    EXPECT_EQ(items(node), c.items);
    EXPECT_EQ(message_numbers(), c.messages);
    EXPECT_EQ(node->has_register_list, c.register_list);
    EXPECT_EQ(current_token, _SEMICOLON);
    delete node_;
    node_ = nullptr;
    free_and_nil(scanner);
  }
}

TEST_F(AssemblerBlocks, APureAssemblerRoutineIgnoresItsRegisterListAndNeedsNoFrame) {
  // The option must be set before the body is read, because it decides that the list is reported
  // and ignored rather than turned into register notes.
  routine_->routine_options.include(po_assembler);
  read_source(std::string("asm nop end ['") + frame_pointer_name + "'];");
  tnode* body = parse_assembler_routine_body();
  ASSERT_EQ(body->nodetype, asmn);
  node_ = static_cast<tasmnode*>(body);
  EXPECT_EQ(message_numbers(), "3237");
  EXPECT_EQ(items(node_), "< nop >");
  // The node still records that a list was written, although message 3237 was given and no alloc
  // or release items were made.
  EXPECT_EQ(node_->has_register_list, 1);
  EXPECT_TRUE(info_->flags.contains(pi_is_assembler));
  EXPECT_TRUE(info_->flags.contains(pi_has_assembler_block));
  // Nothing of the routine is referenced: no frame is set up.
  EXPECT_EQ(info_->frame_pointer, NR_STACK_POINTER_REG);
}

TEST_F(AssemblerBlocks, AModeWithoutAReaderEndsTheCompilation) {
  // An empty slot stands for a mode without a reader. TearDown restores the former entry here as
  // in the other tests.
  asm_mode_registry[current_settings.asm_mode] = nullptr;
  read_source("asm nop end;");
  EXPECT_THROW(parse_asm_statement(), ECompilerAbort);
  EXPECT_EQ(message_numbers(), "3127");
  // The abort must leave neither the scanner in assembler mode nor the routine marked, since the
  // block was never read.
  EXPECT_FALSE(inside_assembler_block);
  EXPECT_FALSE(info_->flags.contains(pi_has_assembler_block));
}

}  // namespace
}  // namespace qxc
