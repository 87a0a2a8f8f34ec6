// Tests of the PowerPC instruction class: the operand access answers of the
// register allocator, moves onto the same register, Boolean operands, the
// spill instructions and the rewriting of conditional branches out of reach.
#include <gtest/gtest.h>

#if defined(QXC_CPU_POWERPC64)

#include <string>
#include <vector>

#include "cpu/powerpc64/aasmcpu_spill.h"
#include "cpu/powerpc64/ppcregtables.h"
#include "powerpc64_fixture.h"

namespace qxc {
namespace {

using namespace qxc::powerpc64;
using namespace qxc::testing_ppc;
using qxc_test::internal_error_of;

// Asks single instructions how they use their operands and registers, checks the spill
// instructions, and then runs fix_out_of_range_branches on whole instruction lists. Instructions
// are appended to the shared list, whose items are freed before the base fixture is torn down. The
// branch tests build a list from a branch, filler and a placed label, run the pass, and read the
// outcome with form_at. A far beq target is expected to become bne over, then b target, then the
// label over, so the unconditional jump covers the distance.
class Ppc64Instructions : public PpcAsmFixture {
 protected:
  void TearDown() override {
    list.free_all_items();
    PpcAsmFixture::TearDown();
  }
  TAsmList list;
};

TEST_F(Ppc64Instructions, OperandAccessTypes) {
  struct tcase {
    taicpu* instruction;
    int operand;
    topertype access;
  };
  const treference slot = ppc_reference(r(1), 16);
  // The two insert instructions, rlwimi and insrdi, replace some bits of operand 0 and keep the
  // others, so its old value is read as well. In a store operand 0 is the source and is read; in a
  // load it is the destination and is written. mtlr reads its register, mflr writes it.
  const tcase cases[] = {
      {taicpu::create_reg_reg_const_const_const(a_rlwimi, r(3), r(4), 0, 0, 7), 0, operand_readwrite},
      {taicpu::create_reg_reg_const_const_const(a_rlwimi, r(3), r(4), 0, 0, 7), 1, operand_read},
      {taicpu::create_reg_reg_const_const(A_INSRDI, r(3), r(4), 8, 0), 0, operand_readwrite},
      {taicpu::create_reg_reg_reg(a_add, r(3), r(4), r(5)), 0, operand_write},
      {taicpu::create_reg_reg_reg(a_add, r(3), r(4), r(5)), 2, operand_read},
      {taicpu::create_reg_ref(A_STD, r(3), slot), 0, operand_read},
      {taicpu::create_reg_ref(A_STDU, r(1), slot), 0, operand_read},
      {taicpu::create_reg_ref(a_stfd, f(1), slot), 0, operand_read},
      {taicpu::create_reg_ref(A_LD, r(3), slot), 0, operand_write},
      {taicpu::create_reg_ref(a_lwzu, r(3), slot), 0, operand_write},
      {taicpu::create_reg_reg(A_CMPD, r(3), r(4)), 0, operand_read},
      {taicpu::create_reg_reg(a_fcmpu, NR_CR1, f(1)), 0, operand_read},
      {taicpu::create_reg(a_mtlr, r(0)), 0, operand_read},
      {taicpu::create_reg(a_mflr, r(0)), 0, operand_write},
      {taicpu::create_reg_reg(a_mr, r(3), r(4)), 0, operand_write},
  };
  for (const tcase& c : cases) {
    list.append_item(c.instruction);
    EXPECT_EQ(c.instruction->get_operand_access_type(c.operand), c.access)
        << opcode_text(c.instruction->opcode) << " operand " << c.operand;
  }
  // lmw from r28 loads r28 to r31, more registers than the operand names, so no access type would
  // describe it; the query ends in an internal error.
  taicpu* multiple = taicpu::create_reg_ref(a_lmw, r(28), slot);
  list.append_item(multiple);
  EXPECT_EQ(internal_error_of([&] { multiple->get_operand_access_type(0); }), 2005021805);
  // Changing the opcode in place reuses the operands to ask the same of the storing form, this
  // time at the reference operand.
  multiple->opcode = a_stmw;
  EXPECT_EQ(internal_error_of([&] { multiple->get_operand_access_type(1); }), 2005021805);
}

TEST_F(Ppc64Instructions, UpdateFormsWriteTheirBase) {
  const treference slot = ppc_reference(r(1), -112);
  struct tcase {
    TAsmOp op;
    TRegister asked;
    topertype access;
  };
  // An update form writes the effective address back to its base, here r1 - 112, so r1 is read and
  // written. Asking stdu about r2, which is not the base, gives a plain read, as do the forms
  // without update.
  const tcase cases[] = {
      {A_STDU, r(1), operand_readwrite}, {A_STDUX, r(1), operand_readwrite}, {a_stwu, r(1), operand_readwrite},
      {a_stfdu, r(1), operand_readwrite}, {A_STDU, r(2), operand_read},       {A_STD, r(1), operand_read},
      {a_lwzu, r(1), operand_readwrite}, {A_LDU, r(1), operand_readwrite}, {a_lwz, r(1), operand_read},
  };
  for (const tcase& c : cases) {
    taicpu* instruction = taicpu::create_reg_ref(c.op, r(0), slot);
    list.append_item(instruction);
    EXPECT_EQ(instruction->get_reference_register_access_type(1, c.asked), c.access) << opcode_text(c.op);
    // Operand 0 is a register and no reference, so even an update form reports no write for it
    // through this query.
    EXPECT_EQ(instruction->get_reference_register_access_type(0, c.asked), operand_read) << "a register operand";
  }
}

TEST_F(Ppc64Instructions, MovesOntoTheSameRegister) {
  struct tcase {
    taicpu* instruction;
    TRegisterType type;
    bool same;
  };
  // The opcode must be the plain move of the register type asked about. The recording form mr.
  // also sets a condition field and so has an effect even with equal registers; an or of three
  // equal registers is not recognised as a move either.
  const tcase cases[] = {
      {taicpu::create_reg_reg(a_mr, r(3), r(3)), R_INTREGISTER, true},
      {taicpu::create_reg_reg(a_mr, r(3), r(4)), R_INTREGISTER, false},
      {taicpu::create_reg_reg(a_mr, r(3), r(3)), R_FPUREGISTER, false},
      {taicpu::create_reg_reg(a_fmr, f(3), f(3)), R_FPUREGISTER, true},
      {taicpu::create_reg_reg(a_fmr, f(3), f(3)), R_INTREGISTER, false},
      {taicpu::create_reg_reg(a_mr_, r(3), r(3)), R_INTREGISTER, false},
      {taicpu::create_reg_reg_reg(a_or, r(3), r(3), r(3)), R_INTREGISTER, false},
  };
  for (const tcase& c : cases) {
    list.append_item(c.instruction);
    EXPECT_EQ(c.instruction->is_move_to_same_register(c.type), c.same) << opcode_text(c.instruction->opcode);
  }
}

TEST_F(Ppc64Instructions, ABooleanOperandReplacesAReference) {
  taicpu* instruction = taicpu::create_reg_ref(a_cmp, NR_CR0, ppc_reference(r(1), 8));
  list.append_item(instruction);
  // Index 1 already exists and holds a reference, so its contents are replaced and the count
  // remains 2.
  instruction->set_bool_operand(1, true);
  EXPECT_EQ(instruction->operand_count, 2);
  EXPECT_EQ(instruction->operands[1]->operand_type, top_bool);
  EXPECT_TRUE(instruction->operands[1]->b);
  // Index 3 lies beyond the two operands: the count rises to 4 and the skipped index 2 stays
  // without a type.
  instruction->set_bool_operand(3, false);
  EXPECT_EQ(instruction->operand_count, 4) << "the operands grow to the index";
  EXPECT_EQ(instruction->operands[2]->operand_type, top_none);
  // The copy must carry the Boolean operand over, and it goes into the list so that it is freed
  // with the rest.
  taicpu* copy = static_cast<taicpu*>(instruction->make_copy());
  list.append_item(copy);
  EXPECT_EQ(copy->operands[1]->operand_type, top_bool);
  EXPECT_TRUE(copy->condition.simple) << "a new instruction has no condition";
  EXPECT_EQ(copy->condition.cond, C_None);
}

TEST_F(Ppc64Instructions, SpillsUseTheEightByteForms) {
  const treference slot = ppc_reference(r(31), 40);
  struct tcase {
    TRegister spilled;
    TAsmOp load;
    TAsmOp store;
  };
  // An integer register uses ld and std, a floating-point register lfd and stfd; each of them
  // moves 8 bytes.
  for (const tcase& c : {tcase{r(7), A_LD, A_STD}, tcase{f(7), a_lfd, a_stfd}}) {
    auto* load = static_cast<taicpu*>(create_spill_load(slot, c.spilled));
    auto* store = static_cast<taicpu*>(create_spill_store(c.spilled, slot));
    list.append_item(load);
    list.append_item(store);
    EXPECT_EQ(load->opcode, c.load);
    EXPECT_EQ(store->opcode, c.store);
    // Load and store have the same operand layout, the register first and the slot second,
    // although the two creators take their arguments in opposite order.
    for (taicpu* access : {load, store}) {
      EXPECT_EQ(access->operands[0]->reg, c.spilled);
      EXPECT_EQ(access->operands[1]->ref->base, r(31));
      EXPECT_EQ(access->operands[1]->ref->offset, 40);
    }
  }
  // Other register types have no spill form here; each direction reports its own error number,
  // which tells the two apart.
  EXPECT_EQ(internal_error_of([&] { create_spill_load(slot, NR_M(1)); }), 2005123101);
  EXPECT_EQ(internal_error_of([&] { create_spill_store(NR_CR1, slot); }), 2005123102);
}

// ---------------------------------------------------------------------------
// Conditional branches out of reach.

class Ppc64FarBranches : public Ppc64Instructions {
 protected:
  TAsmLabel* new_label() {
    TAsmLabel* label = nullptr;
    data->create_jump_label(label);
    return label;
  }
  // Each nop is one instruction, so count is directly the distance added.
  void nops(int count) {
    for (int i = 0; i < count; ++i) list.append_item(taicpu::create_none(a_nop));
  }
  taicpu* branch(TAsmLabel* target, TAsmCondFlag cond = C_EQ) {
    TAsmCond c = no_condition;
    condition_for_cr_field(cond, 0, c);
    // The condition is expressed on condition field 0, and C_EQ is the default because its
    // inverse, C_NE, is easy to recognise in the result.
    taicpu* b = taicpu::create_cond_sym(a_bc, c, target);
    b->is_jump = true;
    list.append_item(b);
    return b;
  }
  // Placing a label adds an item to the list but no instruction to the distance.
  void place(TAsmLabel* label) { list.append_item(tai_label::create_for_label(label)); }

  // The three items from the branch on: the opcodes, the labels they name
  // and the one placed.
  struct trewritten {
    bool rewritten = false;
    TAsmCondFlag cond = C_None;
    TAsmLabel* over = nullptr;       // the branch's new target
    TAsmLabel* jump_target = nullptr;
  };
  // Recognises the rewritten form purely by its shape: the branch, directly followed by an
  // unconditional b and then a label. Anything else returns early with rewritten false, but with
  // the condition filled in, so the tests can check that it was left alone.
  static trewritten form_at(taicpu* b) {
    trewritten result;
    result.cond = b->condition.cond;
    auto* next = static_cast<tai*>(b->next);
    // A branch at the end of the list has no next item, as in the backward cases below.
    if (next == nullptr || next->item_kind != ait_instruction || static_cast<taicpu*>(next)->opcode != a_b)
      return result;
    auto* jump = static_cast<taicpu*>(next);
    auto* placed = static_cast<tai*>(jump->next);
    if (placed == nullptr || placed->item_kind != ait_label) return result;
    result.rewritten = true;
    result.over = static_cast<TAsmLabel*>(b->operands[0]->ref->symbol);
    result.jump_target = static_cast<TAsmLabel*>(jump->operands[0]->ref->symbol);
    // The branch must skip exactly the jump, so the label placed behind the jump has to be the
    // branch's new target.
    EXPECT_EQ(static_cast<tai_label*>(placed)->label, result.over);
    EXPECT_TRUE(jump->is_jump);
    return result;
  }
};

// The branch reaches 8,191 instructions from the one after it: a label
// 8,191 instructions on stays in reach, 8,192 do not; backwards alike.
TEST_F(Ppc64FarBranches, TheReachEndsAt8191Instructions) {
  struct tcase {
    const char* what;
    bool forward;
    int between;  // instructions between the branch and the label
    bool rewritten;
  };
  // The distance counts from the instruction after the branch. Forward it equals the filler;
  // backward the branch itself adds one, so 8190 nops give 8191 and 8191 give 8192.
  const tcase cases[] = {
      {"forward, 8191 away", true, 8191, false},
      {"forward, 8192 away", true, 8192, true},
      {"backward, 8191 away", false, 8190, false},
      {"backward, 8192 away", false, 8191, true},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty list, since the item counts and distances would otherwise
    // include the previous case.
    list.free_all_items();
    TAsmLabel* target = new_label();
    taicpu* b = nullptr;
    if (c.forward) {
      b = branch(target);
      nops(c.between);
      place(target);
    } else {
      place(target);
      nops(c.between);
      b = branch(target);
    }
    const std::int32_t count = list.count;
    // Taken before the pass, because the use of the target moves from the branch to the new jump
    // and the total has to stay the same.
    const std::int32_t uses = target->get_reference_count();
    fix_out_of_range_branches(&list);
    const trewritten form = form_at(b);
    EXPECT_EQ(form.rewritten, c.rewritten);
    if (!c.rewritten) {
      EXPECT_EQ(list.count, count);
      EXPECT_EQ(b->operands[0]->ref->symbol, target);
      EXPECT_EQ(form.cond, C_EQ);
      continue;
    }
    // The two added items are the unconditional jump and the label behind it; the branch itself is
    // changed in place.
    EXPECT_EQ(list.count, count + 2);
    EXPECT_EQ(form.cond, C_NE) << "the inverted condition";
    EXPECT_EQ(form.jump_target, target);
    EXPECT_NE(form.over, target);
    EXPECT_EQ(target->get_reference_count(), uses) << "the jump holds the branch's use of the target";
    EXPECT_TRUE(form.over->is_referenced());
  }
}

TEST_F(Ppc64FarBranches, ListsOf8191ItemsAreNotWalked) {
  // A 64-bit constant among code stops a walk; a list this short is left alone.
  list.append_item(tai_const::new_int64(5));
  nops(8190);
  ASSERT_EQ(list.count, 8191);
  EXPECT_EQ(internal_error_of([&] { fix_out_of_range_branches(&list); }), 0);
  nops(1);
  EXPECT_EQ(internal_error_of([&] { fix_out_of_range_branches(&list); }), 2008052101);
}

TEST_F(Ppc64FarBranches, ThirtyTwoBitConstantsCountAsInstructions) {
  TAsmLabel* target = new_label();
  taicpu* b = branch(target);
  // A 32-bit constant occupies the 4 bytes of an instruction, so 8192 of them put the label as far
  // away as 8192 nops do.
  for (int i = 0; i < 8192; ++i) list.append_item(tai_const::new_int32(i));
  place(target);
  fix_out_of_range_branches(&list);
  EXPECT_TRUE(form_at(b).rewritten);
}

// Rewriting a branch pushes the later code one instruction further; a
// branch over the rewritten one that was just in reach then needs the
// rewrite too, which only a second pass finds.
TEST_F(Ppc64FarBranches, RepeatedPassesSettleACascade) {
  TAsmLabel* far = new_label();
  TAsmLabel* near = new_label();
  taicpu* outer = branch(near);
  nops(10);
  taicpu* inner = branch(far);
  // From outer to near there are 10 nops, the inner branch and 8180 nops, 8191 in all and just in
  // reach. The inner branch has 8180 + 100 = 8280 ahead of it and is rewritten, which adds one
  // jump and puts near 8192 away from outer.
  nops(8180);
  place(near);  // 8,191 instructions after the one behind `outer`
  nops(100);
  place(far);
  fix_out_of_range_branches(&list);
  EXPECT_TRUE(form_at(inner).rewritten);
  EXPECT_TRUE(form_at(outer).rewritten) << "in reach before the inner branch grew";
}

TEST_F(Ppc64FarBranches, BranchesThatAreNeverRewritten) {
  TAsmLabel* unseen = new_label();
  TAsmSymbol* function = data->reference_external_symbol("far_routine", AT_FUNCTION);
  // This label is never placed, so the list offers no position from which a distance could be
  // computed.
  taicpu* to_unseen = branch(unseen);
  TAsmCond c = no_condition;
  condition_for_cr_field(C_LT, 0, c);
  taicpu* to_symbol = taicpu::create_cond_sym(a_bc, c, function);
  list.append_item(to_symbol);
  TAsmLabel* target = new_label();
  // This jump directly follows the branch to the symbol and so resembles the start of a rewritten
  // pair; form_at still answers false because a nop, not a label, comes after it.
  taicpu* unconditional = taicpu::create_sym(a_b, target);
  list.append_item(unconditional);
  nops(9000);
  place(target);
  fix_out_of_range_branches(&list);
  EXPECT_FALSE(form_at(to_unseen).rewritten) << "a label the list does not hold";
  EXPECT_FALSE(form_at(to_symbol).rewritten) << "a symbol that is no label";
  // Had the jump been expanded, a label would follow it; the next item is still the first nop.
  EXPECT_EQ(static_cast<tai*>(unconditional->next)->item_kind, ait_instruction) << "b reaches far";
}

TEST_F(Ppc64FarBranches, ACountingBranchOutOfReachHasNoInverse) {
  TAsmLabel* target = new_label();
  branch(target, C_DNZ);
  // With 8200 instructions the target is beyond 8191, so the pass has to ask for the inverted
  // condition. For this condition that ends in an internal error and not in a wrong branch.
  nops(8200);
  place(target);
  EXPECT_EQ(internal_error_of([&] { fix_out_of_range_branches(&list); }), 2005022501);
}

// The rewritten form is what the assembler accepts as in reach: the same
// list written and assembled, the conditional branches of the result all
// lie within their 16-bit displacement (the assembler refuses otherwise).
TEST_F(Ppc64FarBranches, TheRewrittenListAssembles) {
  TAsmLabel* target = new_label();
  branch(target);
  nops(8192);
  place(target);
  fix_out_of_range_branches(&list);
  // The expected 8194 lines are the inverted branch, the added jump and the 8192 nops; labels
  // yield no line of their own.
  const std::vector<std::string> lines = disassembled("\t.text\n" + list_text(list));
  ASSERT_EQ(lines.size(), 8194u);
  EXPECT_EQ(lines[0].substr(0, 3), "bne");
  // The blank after b keeps this from matching a conditional branch, whose mnemonic also begins
  // with b.
  EXPECT_EQ(lines[1].substr(0, 2), "b ");
}

}  // namespace
}  // namespace qxc

#endif
