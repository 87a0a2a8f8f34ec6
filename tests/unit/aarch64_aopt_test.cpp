// The assembler-list optimiser's generic passes on AArch64 lists: each case
// is a list written in a short notation, optimised, and written back.
#if defined(QXC_CPU_AARCH64)

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "codegen_fixture.h"
#include "codegen/aasmbase.h"
#include "cpu/aarch64/aoptcpu.h"
#include "driver/globals.h"
#include "optimise/aopt.h"

namespace qxc {
namespace {

// Checks the assembler-list optimiser by text comparison: a case is parsed item by item into one
// shared list, optimised in place, and printed back in the same notation. The map from label
// numbers to label objects serves both directions, which is why it is renewed together with the
// list for each optimised text. The optimiser is steered by global switches and a global class
// pointer, so the fixture saves both, sets its own, and puts the old ones back. One test skips the
// main entry point and drives an optimiser object by hand to reach the chain-following step alone.
constexpr TRegister aopt_x(int n) { return make_register(R_INTREGISTER, static_cast<TSuperRegister>(n), R_SUBQ); }

// The notation, items separated by "; ":
//   "L3:"        the label of number 3 (a jump label)
//   "b L3"       an unconditional branch, "b.eq L3" a conditional one
//   "mov 5"      an instruction that is not a jump (mov x5, x5)
//   "align", "comment", "asm{", "}asm" (inline assembler block markers),
//   "position" (a position marker), "alloc 5", "dealloc 5" (x5's notes)
class Aarch64AsmOptimiser : public qxc_test::AsmDataFixture {
 protected:
  // Both globals are saved before aoptcpu_initialisation and the new switches take effect; saving
  // later could record the test's own values as the old ones. The base set-up comes first because
  // label() needs its data object.
  void SetUp() override {
    AsmDataFixture::SetUp();
    saved_switches = current_settings.optimizer_switches;
    saved_class = asmoptimizer_class;
    aoptcpu_initialisation();
    current_settings.optimizer_switches = toptimizerswitches{cs_opt_level1, cs_opt_peephole};
  }
  // Undoes SetUp in reverse. The list goes first, while the base fixture's data still exists,
  // because the label items refer to labels created in its symbol dictionary.
  void TearDown() override {
    list.free_all_items();
    asmoptimizer_class = saved_class;
    current_settings.optimizer_switches = saved_switches;
    AsmDataFixture::TearDown();
  }

  // Each list gets labels of its own, numbered from a fresh thousand; the
  // notation shows the number within it.
  TAsmLabel* label(int number) {
    // The first mention of a number creates the label, whether that is a branch or the label item.
    // In "b L1; L1: mov 2" the branch comes first, and the later "L1:" finds the same object, so
    // the two are linked.
    auto found = labels.find(number);
    if (found != labels.end()) return found->second;
    // Number 3 in the first optimised text becomes label 1003, in the second 2003. The numbers
    // within one text must therefore stay below 1000 to keep the ranges apart.
    TAsmLabel* l = TAsmLabel::create_local(data->symbol_dictionary, label_base + number, alt_jump);
    labels[number] = l;
    return l;
  }
  // Looks a label up by its address. One that the optimiser made itself is not in the map and is
  // written as "Lnew", so several such labels in one result would look alike.
  std::string shown(const TAsmLabel* l) const {
    for (const auto& [number, made] : labels)
      if (made == l) return std::to_string(number);
    return "new";
  }

  // Compares against condition_text, the same function written() prints with, so both directions
  // share one spelling. An unknown condition fails the test and yields C_None, which lets the list
  // still be built.
  static TAsmCond condition_of(const std::string& text) {
    for (int c = C_EQ; c <= C_NV; ++c)
      if (text == condition_text(static_cast<TAsmCond>(c))) return static_cast<TAsmCond>(c);
    ADD_FAILURE() << "condition " << text;
    return C_None;
  }

  // Turns one item of the notation into one list item, or two when a label is followed by what it
  // labels. The operand stays empty for words that have none.
  void append(const std::string& item) {
    std::istringstream in(item);
    std::string word, operand;
    in >> word >> operand;
    tai* p = nullptr;
    if (word.size() > 1 && word[0] == 'L' && word.back() == ':') {
      // stoi stops at the colon, so "L12:" gives 12.
      list.append_item(tai_label::create_for_label(label(std::stoi(word.substr(1)))));
      // A label and the item it labels: "L1: mov 2".
      if (item.size() > word.size()) append(item.substr(word.size() + 1));
      // The label is already in the list at this point, and the recursive call has added the item
      // behind it, so the shared append at the end must not run.
      return;
    } else if (word == "b" || word.rfind("b.", 0) == 0) {
      // For "b.eq L3" the condition is the text behind "b.", and the target number is the text
      // behind "L".
      taicpu* jump = taicpu::create_cond_sym(A_B, word == "b" ? C_None : condition_of(word.substr(2)),
                                             label(std::stoi(operand.substr(1))));
      jump->is_jump = true;
      p = jump;
    } else if (word == "mov") {
      p = taicpu::create_reg_reg(A_MOV, aopt_x(std::stoi(operand)), aopt_x(std::stoi(operand)));
    } else if (word == "align") {
      p = alignment_item_class->create_with_alignment(4);
    } else if (word == "comment") {
      p = tai_comment::create_with_text(new char[2]{'c', 0});
    } else if (word == "asm{") {
      p = tai_marker::create_of_kind(mark_AsmBlockStart);
    } else if (word == "}asm") {
      p = tai_marker::create_of_kind(mark_AsmBlockEnd);
    } else if (word == "position") {
      p = tai_marker::create_of_kind(mark_Position);
    } else if (word == "alloc") {
      p = tai_regalloc::create_allocation(aopt_x(std::stoi(operand)), nullptr);
    } else if (word == "dealloc") {
      p = tai_regalloc::create_release(aopt_x(std::stoi(operand)), nullptr);
    } else {
      // An unknown word marks the test as failed and adds nothing; the remaining items are still
      // built.
      ADD_FAILURE() << "item " << item;
      return;
    }
    list.append_item(p);
  }

  // The last item has no separator, so its end is the end of the text, and the step of two then
  // ends the loop. With "mov 1; b L1", 11 characters long, start goes 0, 7, 13.
  void build(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find("; ", start);
      if (end == std::string::npos) end = text.size();
      append(text.substr(start, end - start));
      start = end + 2;
    }
  }

  // Labels without references are not written, as in the assembler file.
  std::string written() const {
    std::string text;
    // A label is joined to the next item by a space instead of "; ", which gives "L1: mov 2" as in
    // the input.
    bool after_label = false;
    for (auto* p = static_cast<tai*>(list.first); p != nullptr; p = static_cast<tai*>(p->next)) {
      std::string item;
      switch (p->item_kind) {
        case ait_label: {
          const TAsmLabel* l = static_cast<tai_label*>(p)->label;
          // Skips the label before after_label is touched, so an unwritten label does not alter
          // the separator: "mov 1", a label without references and "mov 2" come out as "mov 1; mov
          // 2".
          if (!l->is_referenced()) continue;
          item = "L" + shown(l) + ":";
          break;
        }
        case ait_instruction: {
          const auto* i = static_cast<taicpu*>(p);
          if (i->opcode == A_B) {
            item = i->condition == C_None ? "b" : std::string("b.") + condition_text(i->condition);
            item += " L" + shown(static_cast<TAsmLabel*>(i->operands[0]->ref->symbol));
          } else {
            // Any instruction other than A_B is written as a mov with the register number of its
            // first operand, which suffices because append() makes no others.
            item = "mov " + std::to_string(superregister_of(i->operands[0]->reg));
          }
          break;
        }
        case ait_align: item = "align"; break;
        case ait_comment: item = "comment"; break;
        case ait_marker: {
          const TAsmMarker m = static_cast<tai_marker*>(p)->marker;
          item = m == mark_AsmBlockStart ? "asm{" : m == mark_AsmBlockEnd ? "}asm" : "position";
          break;
        }
        case ait_regalloc: {
          const auto* note = static_cast<tai_regalloc*>(p);
          item = std::string(note->allocation_type == ra_alloc ? "alloc " : "dealloc ") +
                 std::to_string(superregister_of(note->register_));
          break;
        }
        // An item of an unexpected kind stays visible as "?", so the comparison fails instead of
        // passing over it.
        default: item = "?";
      }
      if (!text.empty()) text += after_label ? " " : "; ";
      text += item;
      after_label = p->item_kind == ait_label;
    }
    return text;
  }

  // The old items and the label map go before the new text is built, or a number would find the
  // previous text's label. The switches are read from current_settings at each call, so a test can
  // change them between two calls.
  std::string optimised(const std::string& text) {
    list.free_all_items();
    labels.clear();
    label_base += 1000;
    build(text);
    optimize_assembler_list(&list);
    return written();
  }

  TAsmList list;
  // Number in the notation to label object, for the text built last.
  std::map<int, TAsmLabel*> labels;
  int label_base = 0;
  toptimizerswitches saved_switches;
  const TAsmOptimizer_class* saved_class = nullptr;
};

TEST_F(Aarch64AsmOptimiser, JumpOptimisations) {
  struct Case {
    const char* what;
    const char* in;
    const char* out;
  } cases[] = {
      {"a jump to the next label goes, and its label with it", "mov 1; b L1; L1: mov 2", "mov 1; mov 2"},
      {"also across alignment and comments", "mov 1; b L1; align; comment; L1: mov 2",
       "mov 1; align; comment; mov 2"},
      {"but not as the block's first item", "b L1; L1: mov 2", "b L1; L1: mov 2"},
      {"a jump elsewhere stays", "mov 1; b L2; L1: mov 2; b L1; L2: mov 3", "mov 1; b L2; L1: mov 2; b L1; L2: mov 3"},
      {"code after a jump goes up to the next label", "mov 1; b L2; mov 2; mov 3; L1: mov 4; b L1; L2: mov 5",
       "mov 1; b L2; L1: mov 4; b L1; L2: mov 5"},
      {"or up to an alignment", "mov 1; b L2; mov 2; align; mov 3; L2: mov 5", "mov 1; b L2; align; mov 3; L2: mov 5"},
      {"markers and notes behind a jump stay", "mov 1; b L2; mov 2; position; dealloc 7; mov 3; L2: mov 4",
       "mov 1; position; dealloc 7; mov 4"},
      {"a jump taken away with dead code frees its label, which makes more code dead",
       "mov 1; b L3; b L2; L2: mov 2; L3: mov 3", "mov 1; mov 3"},
      {"a conditional jump over a jump is inverted", "mov 1; b.eq L1; b L2; L1: mov 2; L2: mov 3",
       "mov 1; b.ne L2; mov 2; L2: mov 3"},
      {"a jump over a jump is not", "mov 1; b L1; b L2; L1: mov 2; L2: mov 3; b L1", "mov 1; L1: mov 2; mov 3; b L1"},
      {"not when a label lies between the two jumps", "mov 1; b.eq L1; L3: b L2; L1: mov 2; L2: mov 3; b L3",
       "mov 1; b.eq L1; L3: b L2; L1: mov 2; L2: mov 3; b L3"},
      {"a jump to a jump goes to the end of the chain", "mov 1; b.eq L1; mov 2; L2: mov 4; L1: b L2",
       "mov 1; b.eq L2; mov 2; L2: mov 4; b L2"},
      {"a conditional jump to a jump of the same condition", "mov 1; b.lt L1; mov 2; L1: b.lt L2; mov 3; L2: mov 4",
       "mov 1; b.lt L2; mov 2; b.lt L2; mov 3; L2: mov 4"},
      {"but not to a jump of another one", "mov 1; b.lt L1; mov 2; L1: b.eq L2; mov 3; L2: mov 4",
       "mov 1; b.lt L1; mov 2; L1: b.eq L2; mov 3; L2: mov 4"},
      {"an unconditional jump to a conditional one stays", "mov 1; b.lt L2; b L1; L2: mov 2; L1: b.eq L3; L3: mov 4",
       "mov 1; b.ge L1; mov 2; L1: b.eq L3; L3: mov 4"},
      {"to a jump of the inverse condition: behind it, at a new label",
       "mov 1; b.lt L1; mov 2; L1: b.ge L2; mov 3; L3: mov 4; L2: mov 5; b L3",
       "mov 1; b.lt Lnew; mov 2; b.ge L2; Lnew: mov 3; L3: mov 4; L2: mov 5; b L3"},
      {"or at the label already there",
       "mov 1; b.lt L1; mov 2; L1: b.ge L2; L3: mov 4; L2: mov 5; b L3",
       "mov 1; b.lt L3; mov 2; b.ge L2; L3: mov 4; L2: mov 5; b L3"},
      {"a jump to itself stays", "mov 1; L1: b L1", "mov 1; L1: b L1"},
      {"a loop of jumps stays", "mov 1; b.eq L3; L1: b L2; L3: mov 3; L2: b L1",
       "mov 1; b.eq L3; L1: b L2; L3: mov 3; L2: b L1"},
      {"an inline assembler block is left alone", "asm{; b L1; mov 1; L1: mov 2; }asm",
       "asm{; b L1; mov 1; L1: mov 2; }asm"},
      {"the code around an inline assembler block is optimised",
       "mov 1; b L1; L1: mov 2; asm{; b L2; L2: mov 3; }asm; mov 4; b L3; L3: mov 5",
       "mov 1; mov 2; asm{; b L2; L2: mov 3; }asm; mov 4; mov 5"},
  };
  for (const Case& c : cases) EXPECT_EQ(optimised(c.in), c.out) << c.what;
}

TEST_F(Aarch64AsmOptimiser, ChainsAreShortenedOnlyToTheDepthLimit) {
  // A jump to L0, and L0: b L1, L1: b L2, ... L24: b L25, laid out from the
  // back so that no jump goes to the label right behind it.
  std::string text = "mov 1; b L0; L25: mov 2";
  // Yields "L24: b L25; L23: b L24" and so on down to "L0: b L1", so the end of the chain stands
  // first in the list.
  for (int n = 24; n >= 0; --n) text += "; L" + std::to_string(n) + ": b L" + std::to_string(n + 1);
  // Builds without optimising, since the test needs the jumps in their unshortened form.
  build(text);
  TAsmOptimizer* optimizer = asmoptimizer_class->create_for_list(&list);
  // The optimiser object is used directly here, so the test itself names the first item of the
  // block and calls prepare_block before it asks for a destination.
  optimizer->block_start = static_cast<tai*>(list.first);
  optimizer->prepare_block();
  // The second item, "b L0", behind "mov 1".
  auto* first_jump = static_cast<tai_cpu_abstract*>(list.first->next);
  EXPECT_FALSE(optimizer->get_final_destination(first_jump, 0)) << "25 jumps are beyond the limit";
  EXPECT_EQ(shown(optimizer->jump_label_of(first_jump)), "0") << "a chain too deep leaves the jump";
  tai_cpu_abstract* jump_at_l5 = nullptr;
  // Finds the label item of L5 and takes the item right behind it, the jump to L6. label(5)
  // returns the object made by build(), so comparing addresses is enough.
  for (auto* p = static_cast<tai*>(list.first); p != nullptr; p = static_cast<tai*>(p->next))
    if (p->item_kind == ait_label && static_cast<tai_label*>(p)->label == label(5))
      jump_at_l5 = static_cast<tai_cpu_abstract*>(p->next);
  ASSERT_NE(jump_at_l5, nullptr);
  // Makes sure the refused call above has not shortened this part of the chain already, which
  // would make the next check meaningless.
  ASSERT_EQ(shown(optimizer->jump_label_of(jump_at_l5)), "6");
  EXPECT_TRUE(optimizer->get_final_destination(jump_at_l5, 0)) << "20 jumps are within it";
  EXPECT_EQ(shown(optimizer->jump_label_of(jump_at_l5)), "25");
  // Released before optimised() below frees the items of the list it was created for.
  free_object(optimizer);

  // The main pass shortens the chains from the back as it walks the list
  // and the first jump in its second sweep.
  const std::string out = optimised(text);
  // The 13 characters include the semicolon, so the label number must end after 25.
  EXPECT_EQ(out.substr(0, 13), "mov 1; b L25;") << out;
  EXPECT_EQ(out.find("b L0"), std::string::npos) << out;
}

// The first sweep drops "b L2" behind "b L3", which frees L2. The second finds "b L4" dead behind
// "b L1", which frees L4. Only a third sweep can drop "mov 9" behind "b L0", and then "b L0"
// itself, as its label has become the next one.
TEST_F(Aarch64AsmOptimiser, Level3RepeatsTheMainPassUntilNothingChanges) {
  // Each sweep frees a label that makes the code behind an earlier jump dead
  // in the next one: two sweeps without level 3 leave the first jump.
  const char* in = "mov 0; b L0; L4: mov 9; L0: mov 1; b L1; L2: b L4; L1: mov 3; b L3; b L2; L3: mov 5";
  EXPECT_EQ(optimised(in), "mov 0; b L0; mov 9; L0: mov 1; mov 3; mov 5");
  current_settings.optimizer_switches.include(cs_opt_level3);
  EXPECT_EQ(optimised(in), "mov 0; mov 1; mov 3; mov 5");
}

// Only the peephole switch is taken out; level 1 stays on. In the third case the release travels
// from behind "mov 3" to behind "mov 5" and stops before the label L1. In the last, the release
// between the two allocations goes while the second allocation stays.
TEST_F(Aarch64AsmOptimiser, WithoutPeepholeOnlyTheNotesAreRepaired) {
  current_settings.optimizer_switches = toptimizerswitches{cs_opt_level1};
  struct Case {
    const char* what;
    const char* in;
    const char* out;
  } cases[] = {
      {"jumps stay", "mov 1; b L1; L1: mov 2", "mov 1; b L1; L1: mov 2"},
      {"a second allocation goes", "alloc 3; mov 3; alloc 3; mov 3; dealloc 3; L1: b L1",
       "alloc 3; mov 3; mov 3; dealloc 3; L1: b L1"},
      {"a release moves behind the instructions that read on", "alloc 3; mov 3; dealloc 3; mov 4; mov 5; L1: b L1",
       "alloc 3; mov 3; mov 4; mov 5; dealloc 3; L1: b L1"},
      {"a release right before a new allocation goes",
       "alloc 3; mov 3; L1: dealloc 3; alloc 3; mov 3; b L1", "alloc 3; mov 3; L1: alloc 3; mov 3; b L1"},
  };
  for (const Case& c : cases) EXPECT_EQ(optimised(c.in), c.out) << c.what;
}

}  // namespace
}  // namespace qxc
#endif
