// The assembler-list optimiser's queries on lists of the processor's
// items: the allocated-register sets, the searches for allocation notes,
// stepping from instruction to instruction, and operand comparison.
#include <gtest/gtest.h>

#include "codegen_fixture.h"
#include "codegen/aasmbase.h"
#include "optimise/aoptobj.h"

namespace qxc {
namespace {

constexpr TRegister int_register(int n) {
  return make_register(R_INTREGISTER, static_cast<TSuperRegister>(n), R_SUBD);
}

// Tests build a list item by item with the helpers below, which return the added item so that it
// can later mark a place in the list. The list owns the items and frees them in TearDown.
class AsmOptimiserQueries : public qxc_test::AsmDataFixture {
 protected:
  // The optimiser holds a pointer to the list, so it goes first, then the items, then what the
  // base fixture set up. It is still null in tests that call static functions alone.
  void TearDown() override {
    free_object(optimiser);
    list.free_all_items();
    AsmDataFixture::TearDown();
  }

  template <class T>
  T* add(T* item) {
    list.append_item(item);
    return item;
  }
  // The register operand is what tells one instruction from another in these tests; the opcode is
  // just a cast number that they don't look at.
  tai* instruction(int reg) {
    tai_cpu_abstract* i = tai_cpu_abstract::create_with_opcode(static_cast<TAsmOp>(1));
    i->set_register_operand(0, int_register(reg));
    return add(i);
  }
  // The reference count decides how the searches treat a label: without a reference it is passed
  // over, with one it ends the search for a note.
  tai* label(bool referenced) {
    TAsmLabel* l = nullptr;
    data->create_jump_label(l);
    if (referenced) l->count_reference();
    return add(tai_label::create_for_label(l));
  }
  // Created on first use and then shared by later calls in the same test, so its used_regs carry
  // over until clear_used_register_sets is called.
  TAOptObj* object() {
    if (optimiser == nullptr) optimiser = create<TAOptObj>(&list, nullptr, nullptr, nullptr);
    return optimiser;
  }

  TAsmList list;
  TAOptObj* optimiser = nullptr;
};

TEST_F(AsmOptimiserQueries, UsedRegisterSetsKnowTheirTypeAndRange) {
  TUsedRegs* set = TUsedRegs::create_for_type(R_INTREGISTER);
  set->include(int_register(3));
  EXPECT_TRUE(set->is_used(int_register(3)));
  EXPECT_TRUE(set->is_used(make_register(R_INTREGISTER, 3, R_SUBL))) << "any sub-register of it";
  EXPECT_FALSE(set->is_used(make_register(R_MMREGISTER, 3, R_SUBMMD))) << "another type with the same number";
  const TRegister beyond = int_register(static_cast<int>(max_tracked_superregister) + 1);
  set->include(beyond);
  EXPECT_FALSE(set->is_used(beyond)) << "a number outside the set's range";
  // Bit n stands for register n, so register 3 alone gives 8. Comparing the whole word also shows
  // that the number beyond the range did not land on some other bit.
  EXPECT_EQ(set->get_set(), std::uint64_t{1} << 3);
  free_object(set);
}

TEST_F(AsmOptimiserQueries, TrackingFollowsTheNotesUpToTheNextInstruction) {
  add(tai_regalloc::create_allocation(int_register(1), nullptr));
  add(tai_regalloc::create_allocation(int_register(2), nullptr));
  tai* first = instruction(1);
  add(tai_comment::create_with_text(new char[2]{'c', 0}));
  add(tai_regalloc::create_release(int_register(1), nullptr));
  tai* second = instruction(2);
  add(tai_regalloc::create_release(int_register(2), nullptr));
  TAOptObj* o = object();
  // Tracking applies the notes it meets and stops at the first instruction, so from the head of
  // the list it sees the two allocations and neither release.
  o->track_used_registers_to(static_cast<tai*>(list.first));
  EXPECT_TRUE(register_in_used_sets(int_register(1), o->used_regs));
  EXPECT_TRUE(register_in_used_sets(int_register(2), o->used_regs));
  // Starting behind `first` it passes the comment, applies the release of register 1 and stops at
  // `second`. Register 2 is released after that, so it still counts as used.
  o->track_used_registers_to(next_list_item(first));
  EXPECT_FALSE(register_in_used_sets(int_register(1), o->used_regs)) << "released behind a comment";
  EXPECT_TRUE(register_in_used_sets(int_register(2), o->used_regs));
  EXPECT_NE(o->find_register_release_note(int_register(2), next_list_item(second)), nullptr);
  // `second` does use register 2, yet without an end item the answer is false. A caller must give
  // both ends for the result to mean anything.
  EXPECT_FALSE(o->register_used_between(int_register(2), first, nullptr)) << "no end item";
  EXPECT_TRUE(o->register_used_between(int_register(2), static_cast<tai*>(list.first), static_cast<tai*>(list.last)));
  // `first` has register 1 as its operand, but the search begins behind it and meets just
  // `second`, which uses register 2.
  EXPECT_FALSE(o->register_used_between(int_register(1), first, static_cast<tai*>(list.last)))
      << "the instruction it starts from is not examined";
}

TEST_F(AsmOptimiserQueries, AllocationNotesAreFoundOnlyBeforeTheNextCode) {
  struct Case {
    const char* what;
    int between;  // 0 comment and directive, 1 unreferenced label, 2 instruction, 3 referenced label
    bool found;
  } cases[] = {
      {"behind comments and directives", 0, true},
      {"behind a label nothing refers to", 1, true},
      {"not behind an instruction", 2, false},
      {"not behind a referenced label", 3, false},
  };
  for (const Case& c : cases) {
    // The items are replaced for each case while the optimiser, which points at the same list
    // object, is kept.
    list.free_all_items();
    tai* start = add(tai_comment::create_with_text(new char[2]{'s', 0}));
    switch (c.between) {
      case 0:
        add(tai_comment::create_with_text(new char[2]{'c', 0}));
        add(tai_directive::create_with_text(asd_extern, "x"));
        break;
      case 1: label(false); break;
      case 2: instruction(7); break;
      case 3: label(true); break;
    }
    // A release of the same register stands in front of the allocation, so the search has to check
    // the kind of a note as well as its register.
    add(tai_regalloc::create_release(int_register(4), nullptr));
    tai* note = add(tai_regalloc::create_allocation(int_register(4), nullptr));
    EXPECT_EQ(object()->find_register_allocation_note(int_register(4), start), c.found ? note : nullptr) << c.what;
    EXPECT_EQ(object()->find_register_allocation_note(int_register(5), start), nullptr) << c.what << ": other register";
  }
}

TEST_F(AsmOptimiserQueries, SteppingStopsAtInlineAssemblerAndPassesOverPropagationBarriers) {
  tai* first = instruction(1);
  add(tai_comment::create_with_text(new char[2]{'c', 0}));
  label(false);
  tai* block_start = add(tai_marker::create_of_kind(mark_AsmBlockStart));
  instruction(2);
  add(tai_marker::create_of_kind(mark_AsmBlockEnd));
  add(tai_marker::create_of_kind(mark_NoPropInfoStart));
  instruction(3);
  add(tai_marker::create_of_kind(mark_NoPropInfoEnd));
  tai* last = instruction(4);
  tai* next = nullptr;
  ASSERT_TRUE(TAoptBase::step_to_next_instruction(first, next));
  EXPECT_EQ(next, block_start) << "the block's marker, not its first instruction";
  // Two items after block_start is the block's end marker. From there the step crosses the start
  // barrier, instruction 3 and the end barrier, and arrives at instruction 4.
  ASSERT_TRUE(TAoptBase::step_to_next_instruction(next_list_item(next_list_item(block_start)), next));
  EXPECT_EQ(next, last) << "the region between the barriers is passed over";
  // At the end of the list the result is false and `next` is set to null, replacing the item left
  // in it by the step before.
  EXPECT_FALSE(TAoptBase::step_to_next_instruction(last, next));
  EXPECT_EQ(next, nullptr);
  tai* previous = nullptr;
  ASSERT_TRUE(TAoptBase::step_to_previous_instruction(block_start, previous));
  EXPECT_EQ(previous, first) << "back past the label and the comment";
  // Three items after block_start is the start barrier. The item before it is the block's end
  // marker, which ends the backward step with false.
  EXPECT_FALSE(TAoptBase::step_to_previous_instruction(next_list_item(next_list_item(next_list_item(block_start))), previous))
      << "not back into an inline assembler block";
}

TEST_F(AsmOptimiserQueries, KeptRegistersEndAsTheLastNoteOfTheirPartsLeavesThem) {
#if defined(QXC_CPU_I386)
  const TRegister whole = make_register(R_INTREGISTER, 2, R_SUBD);
#else
  const TRegister whole = make_register(R_INTREGISTER, 2, R_SUBQ);
#endif
  // Same register number as `whole`, so a note for this part also counts as a note for the whole
  // register.
  const TRegister low_byte = make_register(R_INTREGISTER, 2, R_SUBL);
  // Released, then its low byte allocated again before the next
  // instruction: the register is allocated there after the range is kept.
  tai* first = instruction(1);
  add(tai_regalloc::create_allocation(whole, nullptr));
  add(tai_regalloc::create_release(whole, nullptr));
  add(tai_regalloc::create_allocation(low_byte, nullptr));
  instruction(2);
  TAOptObj* o = object();
  // With `first` at both ends the range is one instruction. The notes behind it are what the call
  // has to bring into line.
  o->keep_register_allocated_between(whole, first, first, o->used_regs);
  // The call was given used_regs, so they are cleared before tracking; what is tracked afterwards
  // comes from the notes in the list alone.
  o->clear_used_register_sets();
  o->track_used_registers_to(next_list_item(first));
  EXPECT_TRUE(register_in_used_sets(whole, o->used_regs));
  // Released alone: the release stays behind the range.
  list.free_all_items();
  first = instruction(1);
  add(tai_regalloc::create_release(whole, nullptr));
  instruction(2);
  o->clear_used_register_sets();
  o->keep_register_allocated_between(whole, first, first, o->used_regs);
  o->clear_used_register_sets();
  // list.first is read anew because the call can put an allocation in front of `first`. The sets
  // were just cleared, so finding the register used here proves that such a note exists.
  o->track_used_registers_to(static_cast<tai*>(list.first));
  EXPECT_TRUE(register_in_used_sets(whole, o->used_regs)) << "allocated before the range";
  o->track_used_registers_to(next_list_item(first));
  EXPECT_FALSE(register_in_used_sets(whole, o->used_regs));
}

TEST_F(AsmOptimiserQueries, OperandsAreEqualOnlyForTheKindsItKnows) {
  toper none_a{}, none_b{};
  EXPECT_TRUE(TAOptObj::operands_are_equal(none_a, none_b));
  toper reg_a{}, reg_b{};
  reg_a.operand_type = reg_b.operand_type = top_reg;
  reg_a.reg = int_register(1);
  reg_b.reg = make_register(R_INTREGISTER, 1, R_SUBW);
  EXPECT_FALSE(TAOptObj::operands_are_equal(reg_a, reg_b)) << "another sub-register";
  reg_b.reg = int_register(1);
  EXPECT_TRUE(TAOptObj::operands_are_equal(reg_a, reg_b));
  toper const_a{}, const_b{};
  const_a.operand_type = const_b.operand_type = top_const;
  const_a.val = const_b.val = 5;
  EXPECT_TRUE(TAOptObj::operands_are_equal(const_a, const_b));
  // Operands of different kinds are unequal whatever their values.
  EXPECT_FALSE(TAOptObj::operands_are_equal(const_a, reg_a));
  toper bool_a{}, bool_b{};
  bool_a.operand_type = bool_b.operand_type = top_bool;
  bool_a.b = bool_b.b = true;
  // Both hold true, and still the answer is false. False therefore means "not known to be equal",
  // so callers must not take it as proof of a difference.
  EXPECT_FALSE(TAOptObj::operands_are_equal(bool_a, bool_b)) << "a kind it does not compare";
}

}  // namespace
}  // namespace qxc
