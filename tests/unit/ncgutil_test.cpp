// The location utilities on the test machine: operand order, Boolean
// locations as jumps and incoming parameters.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/parabase.h"
#include "hlcg_fixture.h"
#include "ncg/ncgutil.h"
#include "ncg/pass_2.h"
#include "nodes/nadd.h"
#include "nodes/nbas.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "symbols/symsym.h"
#include "symbols/builtinsyms.h"
#include "testcpu.h"

namespace qxc {
namespace {

using testing_cpu::list_text;
using testing_cpu::ttestcgsession;
using testing_cpu::ttestmachine;
using testing_hlcg::error_of;
using testing_hlcg::ordinal_value;

// Shared fixture for the location tests. A node under test never goes through a type check or
// first pass here, so the helpers fill in by hand the fields that the tested routines read:
// resultdef, expectloc and location.
class NcgUtilTest : public testing_hlcg::HlCgFixture {
 protected:
  // The base fixture is set up first, because the boolean type is created and registered through
  // its helpers. The type has the range 0 to 1.
  void SetUp() override {
    HlCgFixture::SetUp();
    ncgutil_initialisation();
    boolean = keep(create<torddef>(pasbool8, ordinal_value(0), ordinal_value(1), false));
  }
  // The nodes go before the base fixture's state, since their resultdef points to types that the
  // base fixture may hold.
  void TearDown() override {
    for (tnode* node : nodes) delete node;
    HlCgFixture::TearDown();
  }
  // Registers a node for deletion in TearDown and hands it back, so that a call can wrap the
  // expression that creates it. The tests pass the root of a tree and not its operands as well.
  tnode* kept(tnode* node) {
    nodes.push_back(node);
    return node;
  }
  // The result type is stored directly, because no type check runs that would derive it from def.
  // The caller must still register the node or put it into a registered tree.
  tnode* constant(std::int64_t value, tdef* def) {
    tnode* node = ordconstnode_class->create_ordinal_constant(ordinal_value(value), def, false);
    node->resultdef = def;
    return node;
  }
  // A float constant that lives in a floating-point register: one register.
  tnode* float_in_register() {
    tnode* node = realconstnode_class->create_real_constant(double_type, 1.5);
    // Set by hand in place of the first pass. This is what makes the constant count as one that
    // needs a register, unlike the ordinal constants.
    node->expectloc = LOC_FPUREGISTER;
    return node;
  }
  tnode* binary(tnodetype kind, tnode* left, tnode* right) {
    return addnode_class->create_binary_operator(kind, left, right);
  }
  // A node of the type whose value is in the location.
  tnode* value_in(tdef* def, const tlocation& loc) {
    // A nothing node generates no code of its own, so whatever ends up in the list comes from the
    // test or from the routine that reads the location.
    tnode* node = kept(nothingnode_class->create_nothing());
    node->resultdef = def;
    node->location = loc;
    return node;
  }
  // Appends the two label targets and runs the list: 1 for the true label,
  // 0 for the false one, -1 when the machine failed.
  int reached(TAsmList* list, TAsmLabel* true_label, TAsmLabel* false_label, ttestmachine& machine) {
    // The list ends as: true label, load 1, jump to done, false label, load 0, done. Without the
    // jump the true path would run on into the second load and also give 0. Both label targets are
    // placed here, so a caller must not emit them itself.
    TAsmLabel* done = nullptr;
    current_asmdata->create_jump_label(done);
    const TRegister result = current_cg->new_integer_register(list, OS_8);
    current_cg->emit_label(list, true_label);
    current_cg->load_constant_to_register(list, OS_8, 1, result);
    current_cg->jump_always(list, done);
    current_cg->emit_label(list, false_label);
    current_cg->load_constant_to_register(list, OS_8, 0, result);
    current_cg->emit_label(list, done);
    // A machine failure is recorded with the list's text but does not end the test. The -1 equals
    // neither expected result, so the caller's comparison fails as well.
    if (!machine.run(*list)) {
      ADD_FAILURE() << machine.failure << "\n" << list_text(*list);
      return -1;
    }
    return static_cast<int>(machine.read_register(result));
  }
  // Wraps the creating call, which returns its label through a reference parameter, so that a
  // label can be made inside an argument list.
  TAsmLabel* new_label() {
    TAsmLabel* label = nullptr;
    current_asmdata->create_jump_label(label);
    return label;
  }

  torddef* boolean = nullptr;
  // Roots of the trees that TearDown deletes.
  std::vector<tnode*> nodes;
};

// ---------------------------------------------------------------------------
// Operand order

TEST_F(NcgUtilTest, TheOperandNeedingMoreRegistersOrCostingMoreGoesFirst) {
  // The four tree shapes are picked so that register need and cost can disagree: the product costs
  // the most but needs no register, while the larger float tree needs three registers at half that
  // cost.
  enum ncgutil_tree { t_const, t_mul, t_float1, t_float3 };
  // needs / costs: const 0/0, mul 0/6, float1 1/2, float3 3/3
  struct order_case {
    const char* what;
    ncgutil_tree left, right;
    bool swapped;
  };
  // The register need decides first, and cost counts where the right side needs no register. For
  // t_float1 and t_float3 the needs are 1 and 3, so the right side goes first. For t_const and
  // t_float3 the left needs 0, so the order stays although the right costs 3 against 0. For
  // t_float3 and t_mul the right needs 0 and its cost of 6 beats 3, so they swap.
  const order_case cases[] = {
      {"equal needs and cost keep the order", t_const, t_const, false},
      {"a costlier right side goes first", t_const, t_mul, true},
      {"a costlier left side stays first", t_mul, t_const, false},
      {"more registers on the right when the left needs some", t_float1, t_float3, true},
      {"more registers on the right when the left needs none", t_const, t_float3, false},
      {"no registers on the right: by cost", t_float3, t_mul, true},
      {"fewer registers on the right", t_float3, t_float1, false},
  };
  current_settings.fpu_type = static_cast<tfputype>(1);  // any unit
  // Builds a fresh tree on each call, because every case hands its operands over to a new root.
  auto make = [&](ncgutil_tree t) -> tnode* {
    switch (t) {
      case t_const: return constant(1, u32);
      case t_mul: return binary(muln, constant(2, u32), constant(3, u32));
      case t_float1: return float_in_register();
      default: {
        // The sum is marked as a floating-point register value too, not just its left operand,
        // since no first pass runs to work that out from the operands.
        tnode* sum = binary(addn, float_in_register(), constant(1, u32));
        sum->expectloc = LOC_FPUREGISTER;
        return sum;
      }
    }
  };
  for (const order_case& c : cases) {
    SCOPED_TRACE(c.what);
    tnode* left = make(c.left);
    tnode* right = make(c.right);
    // Registering the root is enough. The left and right pointers are kept aside to recognise the
    // operands after the call.
    auto* node = static_cast<tbinarynode*>(kept(binary(addn, left, right)));
    order_binary_operands(node);
    // Compares identity, not structure: in the first case both operands are equal constants, and
    // just the pointers tell whether they were exchanged. The flag must agree with the actual
    // order, because later code has no other sign that the operands are reversed.
    EXPECT_EQ(node->left == right, c.swapped);
    EXPECT_EQ(node->flags.contains(nf_swapped), c.swapped);
  }
}

TEST_F(NcgUtilTest, BooleanAndAndOrKeepTheirOrderAndASwappedOneIsAnError) {
  // The right operand is the costlier one, 6 against 0, which is the combination that makes an
  // addition swap. For these two operators the left side has to stay first, since short-circuit
  // evaluation lets it decide whether the right side runs at all.
  for (tnodetype kind : {andn, orn}) {
    auto* node = static_cast<tbinarynode*>(
        kept(binary(kind, constant(1, boolean), binary(muln, constant(2, u32), constant(3, u32)))));
    tnode* left = node->left;
    order_binary_operands(node);
    EXPECT_EQ(node->left, left);
    // Sets the flag without moving anything, to show that the routine rejects a node of this kind
    // that already claims to be swapped.
    node->flags.include(nf_swapped);
    EXPECT_EQ(error_of([&] { order_binary_operands(node); }), 200709253);
  }
}

// ---------------------------------------------------------------------------
// Boolean locations as jumps

TEST_F(NcgUtilTest, ABooleanConstantIsOneJump) {
  for (bool value : {false, true}) {
    // A new session for each round gives an empty list, so the code of one value cannot run into
    // that of the next.
    ttestcgsession session;
    tnode* node = kept(constant(value, boolean));
    TAsmLabel* t = new_label();
    TAsmLabel* f = new_label();
    branch_on_boolean_location(&session.list, node, t, f);
    // The routine rewrites the node's location as well as emitting the jump: afterwards the node
    // is a jump location that names the caller's labels.
    EXPECT_EQ(node->location.kind, LOC_JUMP);
    EXPECT_EQ(node->location.true_label, t);
    // The argument chooses the byte order, false being little-endian. It has no effect on the
    // outcome here, as no memory is accessed.
    ttestmachine machine = machine_for(false);
    EXPECT_EQ(reached(&session.list, t, f, machine), value ? 1 : 0);
  }
}

TEST_F(NcgUtilTest, AJumpLocationIsRelabelledToTheRequestedLabels) {
  for (bool went_true : {false, true}) {
    ttestcgsession session;
    tlocation loc;
    // These labels belong to the value and the test never places them in the list. The jump
    // emitted below can therefore reach t or f just when the routine ties each of them to the
    // requested label.
    TAsmLabel* own_true = new_label();
    TAsmLabel* own_false = new_label();
    make_jump_location(loc, own_true, own_false);
    tnode* node = value_in(boolean, loc);
    // The value's own code ends in a jump to one of its labels.
    current_cg->jump_always(&session.list, went_true ? own_true : own_false);
    TAsmLabel* t = new_label();
    TAsmLabel* f = new_label();
    branch_on_boolean_location(&session.list, node, t, f);
    ttestmachine machine = machine_for(false);
    EXPECT_EQ(reached(&session.list, t, f, machine), went_true ? 1 : 0);
    // The location has to name the new labels too. A later user that read the old ones from the
    // node would jump by labels that are no longer its own.
    EXPECT_EQ(node->location.true_label, t);
    EXPECT_EQ(node->location.false_label, f);
  }
}

TEST_F(NcgUtilTest, AFlagsLocationJumpsOnItsConditionAndReleasesTheFlags) {
  // One arbitrary condition of the test processor. The same number is given to the machine below,
  // so that code and machine agree on which condition is meant.
  const TResFlags condition = qxc_test::numbered_flags(1);
  for (bool holds : {false, true}) {
    ttestcgsession session;
    tlocation loc;
    clear_location(loc, LOC_FLAGS, OS_NO);
    loc.resflags = condition;
    tnode* node = value_in(boolean, loc);
    TAsmLabel* t = new_label();
    TAsmLabel* f = new_label();
    branch_on_boolean_location(&session.list, node, t, f);
    // The branch has to end the flags' allocation once it has used them. In the list this shows as
    // a deallocation of a register of the special type; an integer register released on the way
    // does not count.
    bool released = false;
    for (TLinkedListItem* item = session.list.first; item != nullptr; item = item->next) {
      auto* i = static_cast<tai*>(item);
      if (i->item_kind == ait_regalloc && static_cast<tai_regalloc*>(i)->allocation_type == ra_dealloc &&
          register_type_of(static_cast<tai_regalloc*>(i)->register_) == R_SPECIALREGISTER)
        released = true;
    }
    EXPECT_TRUE(released) << list_text(session.list);
    ttestmachine machine = machine_for(false);
    // The machine treats a condition as true when its number is in this list. Leaving the list
    // empty gives the round in which the condition does not hold.
    if (holds) machine.flags_holding.push_back(qxc_test::flags_number(condition));
    EXPECT_EQ(reached(&session.list, t, f, machine), holds ? 1 : 0);
  }
}

TEST_F(NcgUtilTest, AValueInARegisterOrABitFieldJumpsByWhetherItIsSet) {
  // One stored value and the place of the boolean in it. The container is the whole register or
  // byte. The two bit fields matter for the subset kinds and stay 0 for a plain register.
  struct bool_case {
    const char* what;
    TCGLoc kind;
    std::uint64_t container;
    std::uint8_t start_bit;
    std::uint8_t bit_length;
    int expected;
  };
  // Each clear field has its neighbouring bits set, so a test of the whole container would wrongly
  // give 1. In 0x8F, binary 1000 1111, bits 4 to 6 are clear and the rest are set. In 0x20 just
  // bit 5 is set, so the three-bit field at 4 holds 2, which shows that any non-zero field counts
  // as true and not just the value 1.
  const bool_case cases[] = {
      {"register, zero", LOC_REGISTER, 0, 0, 0, 0},
      {"register, non-zero", LOC_REGISTER, 4, 0, 0, 1},
      {"one-bit register field set", LOC_SUBSETREG, 0x08, 3, 1, 1},
      {"one-bit register field clear, neighbours set", LOC_SUBSETREG, 0xF7, 3, 1, 0},
      {"wide register field set", LOC_SUBSETREG, 0x20, 4, 3, 1},
      {"wide register field clear, neighbours set", LOC_SUBSETREG, 0x8F, 4, 3, 0},
      {"one-bit memory field set", LOC_SUBSETREF, 0x20, 5, 1, 1},
      {"one-bit memory field clear, neighbours set", LOC_SUBSETREF, 0xDF, 5, 1, 0},
  };
  for (bool big : {false, true}) {
    // Must come before the code is generated, and machine_for below must get the same order, or
    // the emitted bit positions would not fit the machine's memory.
    set_byte_order(big);
    for (const bool_case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (big ? " (big-endian)" : ""));
      ttestcgsession session;
      TAsmList* list = &session.list;
      tlocation loc;
      std::uint64_t container = c.container;
      // Register fields keep their numbering in both byte orders, so just the memory cases are
      // mirrored. Bit b moves to 7 - b: 0x20 becomes 0x04 and 0xDF becomes 0xFB, while start_bit
      // stays 5 and now means the sixth bit from the top.
      if (c.kind == LOC_SUBSETREF && big) {
        // The bits of a byte count from its top on big-endian targets.
        std::uint64_t mirrored = 0;
        for (int b = 0; b < 8; ++b)
          if ((container >> b) & 1) mirrored |= std::uint64_t(1) << (7 - b);
        container = mirrored;
      }
      if (c.kind == LOC_SUBSETREF) {
        clear_location(loc, LOC_SUBSETREF, OS_8);
        loc.sref.ref = memory_at(list, 0x100, 1);
        // No register holds a variable bit index, so the field's position is given by start_bit
        // alone.
        loc.sref.bit_index_register = 0;
        loc.sref.start_bit = c.start_bit;
        loc.sref.bit_length = c.bit_length;
        // The byte is written by code in the same list, ahead of the branch, so the machine needs
        // no memory prepared from outside.
        const TRegister byte = current_cg->new_integer_register(list, OS_8);
        current_cg->load_constant_to_register(list, OS_8, static_cast<aint>(container), byte);
        current_cg->store_register_to_reference(list, OS_8, OS_8, byte, loc.sref.ref);
      } else {
        const TRegister r = current_cg->new_integer_register(list, OS_32);
        current_cg->load_constant_to_register(list, OS_32, static_cast<aint>(container), r);
        if (c.kind == LOC_REGISTER) {
          clear_location(loc, LOC_REGISTER, OS_32);
          loc.register_ = r;
        } else {
          // Two sizes are involved: the boolean itself counts as 8 bits, while the register it is
          // cut from is 32 bits wide, as subset_size says.
          clear_location(loc, LOC_SUBSETREG, OS_8);
          loc.sreg.subset_register = r;
          loc.sreg.start_bit = c.start_bit;
          loc.sreg.bit_length = c.bit_length;
          loc.sreg.subset_size = OS_32;
        }
      }
      tnode* node = value_in(boolean, loc);
      TAsmLabel* t = new_label();
      TAsmLabel* f = new_label();
      branch_on_boolean_location(list, node, t, f);
      ttestmachine machine = machine_for(big);
      EXPECT_EQ(reached(list, t, f, machine), c.expected);
      // Whatever kind the location had before, it is a jump location afterwards.
      EXPECT_EQ(node->location.kind, LOC_JUMP);
    }
  }
}

TEST_F(NcgUtilTest, A128BitValueIsTrueWhenEitherHalfIsSet) {
  // The value needs two 64-bit registers, which exist as a pair just on targets with 8-byte
  // pointers.
  if (build_pointer_size != 8) GTEST_SKIP() << "no 128-bit register pairs";
  struct pair_case {
    std::uint64_t low, high;
    int expected;
  };
  // Each half is set alone once, so a test of one half fails a case. Bit 40 lies above the low 32
  // bits of the high half, so a comparison cut to 32 bits would miss it.
  for (const pair_case& c : {pair_case{0, 0, 0}, pair_case{0, std::uint64_t(1) << 40, 1}, pair_case{1, 0, 1}}) {
    ttestcgsession session;
    TAsmList* list = &session.list;
    tlocation loc;
    clear_location(loc, LOC_REGISTER, OS_128);
    loc.register128.reglo = current_cg->new_integer_register(list, OS_64);
    loc.register128.reghi = current_cg->new_integer_register(list, OS_64);
    current_cg->load_constant_to_register(list, OS_64, static_cast<aint>(c.low), loc.register128.reglo);
    current_cg->load_constant_to_register(list, OS_64, static_cast<aint>(c.high), loc.register128.reghi);
    tnode* node = value_in(boolean, loc);
    TAsmLabel* t = new_label();
    TAsmLabel* f = new_label();
    branch_on_boolean_location(list, node, t, f);
    ttestmachine machine = machine_for(false);
    EXPECT_EQ(reached(list, t, f, machine), c.expected) << c.low << " " << c.high;
  }
}

TEST_F(NcgUtilTest, ANonBooleanOrAnErroneousNodeIsNotBranchedOn) {
  ttestcgsession session;
  tlocation loc;
  clear_location(loc, LOC_REGISTER, OS_32);
  loc.register_ = current_cg->new_integer_register(&session.list, OS_32);
  // The location is one that a boolean could have; just the type u32 makes the node unacceptable.
  tnode* number = value_in(u32, loc);
  EXPECT_EQ(error_of([&] { branch_on_boolean_location(&session.list, number, new_label(), new_label()); }),
            200112305);
  tnode* failed = value_in(boolean, loc);
  // A node already marked as erroneous is passed over quietly instead of raising an internal
  // error, because its failure is known from an earlier stage.
  failed->flags.include(nf_error);
  branch_on_boolean_location(&session.list, failed, new_label(), new_label());
  // Both calls used this list, so the check also shows that the rejected number left no code
  // behind before the error.
  EXPECT_TRUE(session.list.is_empty());
  EXPECT_EQ(failed->location.kind, LOC_REGISTER);
}

// ---------------------------------------------------------------------------
// Register variables and the flow-control state

TEST_F(NcgUtilTest, ARegisterVariableMovesOnlyWhereCodeRunsStraightThrough) {
  struct flow_case {
    const char* what;
    tflowcontrol state;
    bool moved;
  };
  // A new register holds good just for code that follows in a straight line. Where another path
  // can join, that path would still use the old register, so the variable must stay in place. A
  // break alone does not prevent the move.
  const flow_case cases[] = {
      {"straight code", tflowcontrol(), true},
      {"inside an if or loop", tflowcontrol{fc_inflowcontrol}, false},
      {"after a label", tflowcontrol{fc_gotolabel}, false},
      {"right side after the left", tflowcontrol{fc_lefthandled}, false},
      {"after a break", tflowcontrol{fc_break}, true},
  };
  // One symbol serves all the cases; each round overwrites its location. It is not a node, so it
  // is freed at the end of the test and not in TearDown.
  auto* variable = tlocalvarsymclass->construct(shortstring("V"), vs_value, s32, tvaroptions());
  for (const flow_case& c : cases) {
    SCOPED_TRACE(c.what);
    ttestcgsession session;
    TAsmList* list = &session.list;
    const TRegister old = session.hlcg->new_register_matching_def(list, s32);
    // The symbol and the load node must name the same register, as they do after a register
    // variable has been loaded.
    clear_location(variable->local_loc, LOC_CREGISTER, OS_S32);
    variable->local_loc.register_ = old;
    tnode* load = kept(loadnode_class->create_load(variable, nullptr));
    load->resultdef = s32;
    clear_location(load->location, LOC_CREGISTER, OS_S32);
    load->location.register_ = old;
    // This state is global, so it is set just before the call and has to be reset after the loop,
    // or later tests would start with the last case's flags.
    active_flow_control = c.state;
    session.hlcg->give_register_variable_new_register(list, load, true);
    EXPECT_EQ(variable->local_loc.register_ != old, c.moved);
  }
  reset_pass_2_state();
  free_object(variable);
}

TEST_F(NcgUtilTest, ARegisterVariableIsAnnouncedWithItsRegistersAndSynchronisedWhereLabelsAre) {
  if (build_pointer_size != 8) GTEST_SKIP() << "no 128-bit register pairs";
  auto* variable = tlocalvarsymclass->construct(shortstring("V"), vs_value, s64, tvaroptions());
  for (bool has_label : {false, true}) {
    SCOPED_TRACE(has_label ? "routine with labels" : "routine without labels");
    ttestcgsession session;
    TAsmList* list = &session.list;
    if (has_label) current_procinfo->flags.include(pi_has_label);
    // The registers of the pair are left unset. The announcement has to allocate both and store
    // them in the location, which is why they are read back after the call.
    clear_location(variable->initial_loc, LOC_CREGISTER, OS_128);
    announce_register_variable(list, variable, true);
    const TRegister low = variable->initial_loc.register128.reglo;
    const TRegister high = variable->initial_loc.register128.reghi;
    EXPECT_NE(low, 0u);
    EXPECT_NE(high, 0u);
    EXPECT_NE(low, high);
    // The list is searched for two things: synchronisation entries, collected in the order they
    // appear, and the note that tells where the variable lives.
    std::vector<TRegister> synchronised;
    const tai_varloc* note = nullptr;
    for (TLinkedListItem* item = list->first; item != nullptr; item = item->next) {
      auto* i = static_cast<tai*>(item);
      if (i->item_kind == ait_regalloc && static_cast<tai_regalloc*>(i)->allocation_type == ra_sync)
        synchronised.push_back(static_cast<tai_regalloc*>(i)->register_);
      if (i->item_kind == ait_varloc) note = static_cast<tai_varloc*>(i);
    }
    // With labels in the routine both halves are synchronised, low before high, since a jump can
    // enter where the straight order of the code does not show the variable in use. Without labels
    // no such entry may appear.
    const std::vector<TRegister> expected = has_label ? std::vector<TRegister>{low, high} : std::vector<TRegister>();
    EXPECT_EQ(synchronised, expected);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->variable, variable);
    EXPECT_EQ(note->new_location, low);
    EXPECT_EQ(note->new_location_high, high);
  }
  free_object(variable);
}

// ---------------------------------------------------------------------------
// Incoming parameters

class NcgUtilParameterTest : public NcgUtilTest {
 protected:
  // A part in the processor's integer register n.
  static void register_part(TCGPara& para, TCgSize size, TSuperRegister n) {
    // The order of the calls is the order of the parts, which fixes which piece of the value each
    // register holds. A size other than OS_32 gets the 64-bit subregister.
    TCGParaLocation* part = para.append_part();
    part->size = size;
    part->loc = LOC_REGISTER;
    part->shiftval = 0;
    part->register_ = make_register(R_INTREGISTER, n, size == OS_32 ? R_SUBD : R_SUBQ);
  }
};

TEST_F(NcgUtilParameterTest, ARecordInFour32BitPartsIsRebuiltLowestFirst) {
  if (build_pointer_size != 8) GTEST_SKIP() << "no 128-bit register pairs";
  set_byte_order(false);
  // A floating-point type takes the path of a record of 16 bytes.
  tdef* as_record = double_type;
  ttestcgsession session;
  TAsmList* list = &session.list;
  TCGPara para;
  para.size = OS_128;
  para.byte_size = 16;
  para.alignment = 8;
  for (TSuperRegister n = 0; n < 4; ++n) register_part(para, OS_32, n);
  // Has a kind and a size but no registers yet. The load creates the pair and stores it here,
  // where the checks below find it.
  tlocation destination;
  clear_location(destination, LOC_REGISTER, OS_128);
  load_parameter_from_incoming_location(list, as_record, para, destination, false);
  ttestmachine machine = machine_for(false);
  const std::uint32_t words[] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
  // Written through the full 64-bit register, so the upper half is zero and each part contributes
  // just its own 32 bits.
  for (TSuperRegister n = 0; n < 4; ++n) machine.write_register(make_register(R_INTREGISTER, n, R_SUBQ), words[n]);
  ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
  // The first part is the least significant: words 0 and 1 form the low half as 0x22222222 shifted
  // left by 32 plus 0x11111111, and words 2 and 3 form the high half in the same way.
  EXPECT_EQ(machine.read_register(destination.register128.reglo), 0x2222222211111111u) << list_text(*list);
  EXPECT_EQ(machine.read_register(destination.register128.reghi), 0x4444444433333333u) << list_text(*list);
}

TEST_F(NcgUtilParameterTest, AnEmptyValueEmitsNothingAndNoPartIsAnError) {
  ttestcgsession session;
  TCGPara empty;
  // A parameter without a value still has one part, of kind LOC_VOID. That is what separates it
  // from a parameter whose parts were never worked out, which is an internal error below.
  TCGParaLocation* part = empty.append_part();
  part->loc = LOC_VOID;
  part->size = OS_NO;
  tlocation destination;
  clear_location(destination, LOC_REGISTER, OS_32);
  load_parameter_from_incoming_location(&session.list, u32, empty, destination, false);
  EXPECT_TRUE(session.list.is_empty());
  TCGPara none;
  EXPECT_EQ(error_of([&] { load_parameter_from_incoming_location(&session.list, u32, none, destination, false); }),
            200408203);
}

TEST_F(NcgUtilParameterTest, ARegisterPartMovesIntoTheLocalRegisterOrMemory) {
  for (bool to_memory : {false, true}) {
    ttestcgsession session;
    TAsmList* list = &session.list;
    TCGPara para;
    para.size = OS_32;
    para.byte_size = 4;
    para.alignment = 4;
    register_part(para, OS_32, 2);
    tlocation destination;
    if (to_memory) {
      // A memory destination has to be given complete, with its address. A register destination
      // names just its kind and size, and the load supplies the register.
      clear_reference_location(destination, LOC_REFERENCE, OS_32, 4, tvolatilityset());
      destination.reference = memory_at(list, 0x300, 4);
    } else {
      clear_location(destination, LOC_CREGISTER, OS_32);
    }
    load_parameter_from_incoming_location(list, u32, para, destination, false);
    ttestmachine machine = machine_for(false);
    machine.write_register(make_register(R_INTREGISTER, 2, R_SUBQ), 0xCAFEF00D);
    ASSERT_TRUE(machine.run(*list)) << machine.failure << "\n" << list_text(*list);
    // The register is read at its full width and the parameter defines just the low 32 bits, so
    // the rest is masked off before the comparison.
    const std::uint64_t value =
        to_memory ? machine.load(0x300, 4) : machine.read_register(destination.register_) & 0xFFFFFFFF;
    EXPECT_EQ(value, 0xCAFEF00Du) << list_text(*list);
  }
}

}  // namespace
}  // namespace qxc
