// The binary operator nodes on the test machine: integer and small-set
// operations computed and run, short-circuit and full boolean evaluation,
// the operation chosen per operand types, and the inconsistent trees.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "hlcg_fixture.h"
#include "ncg/ncgadd.h"
#include "ncg/ncgbas.h"
#include "ncg/ncgcon.h"
#include "ncg/ncgutil.h"
#include "ncg/pass_2.h"
#include "symbols/symdef.h"
#include "testcpu.h"

namespace qxc {
namespace {

using testing_cpu::list_text;
using testing_cpu::ttestcgsession;
using testing_cpu::ttestinstruction;
using testing_hlcg::error_of;
using testing_hlcg::ordinal_value;

// A value already in a register: the operand of the nodes below.
class ncgadd_register_node : public tcgnothingnode {
  QXC_NODE_CLASS(ncgadd_register_node, tcgnothingnode)

  ncgadd_register_node(TRegister r, tdef* def) : value_register(r) { resultdef = def; }
  explicit ncgadd_register_node(tnode_empty_tag e) : tcgnothingnode(e) {}

  void generate_code() override {
    clear_location(location, LOC_REGISTER, tcgsize_of_type(resultdef));
    location.register_ = value_register;
  }

  TRegister value_register = 0;
};

// A Boolean that counts its evaluations in a register and yields a fixed
// value as a jump.
class ncgadd_counted_boolean : public tcgnothingnode {
  QXC_NODE_CLASS(ncgadd_counted_boolean, tcgnothingnode)

  ncgadd_counted_boolean(TRegister counter, bool value, tdef* boolean) : counter(counter), value(value) {
    resultdef = boolean;
  }
  explicit ncgadd_counted_boolean(tnode_empty_tag e) : tcgnothingnode(e) {}

  void generate_code() override {
    TAsmList* list = current_asmdata->current_list;
    current_cg->operation_constant_register(list, OP_ADD, OS_64, 1, counter);
    TAsmLabel* true_label = nullptr;
    TAsmLabel* false_label = nullptr;
    current_asmdata->create_jump_label(true_label);
    current_asmdata->create_jump_label(false_label);
    current_cg->jump_always(list, value ? true_label : false_label);
    make_jump_location(location, true_label, false_label);
  }

  TRegister counter = 0;
  bool value = false;
};

class NcgAddTest : public testing_hlcg::HlCgFixture {
 protected:
  void SetUp() override {
    HlCgFixture::SetUp();
    saved_add = addnode_class;
    saved_nothing = nothingnode_class;
    ncgbas_initialisation();
    ncgadd_initialisation();
    ncgutil_initialisation();
    reset_pass_2_state();
    own_list = current_asmdata->current_list;
    boolean = keep(create<torddef>(pasbool1, ordinal_value(0), ordinal_value(1), false));
    small_set = keep(create<tsetdef>(u8, 0, 31, false));
  }
  void TearDown() override {
    for (tnode* node : nodes) delete node;
    addnode_class = saved_add;
    nothingnode_class = saved_nothing;
    reset_pass_2_state();
    current_asmdata->current_list = own_list;
    HlCgFixture::TearDown();
  }

  // A register of the session loaded with `value`, as an operand of the type.
  tnode* in_register(ttestcgsession& session, tdef* def, std::int64_t value) {
    TRegister r = session.cg->new_integer_register(&session.list, tcgsize_of_type(def));
    session.cg->load_constant_to_register(&session.list, tcgsize_of_type(def), value, r);
    return new ncgadd_register_node(r, def);
  }
  tnode* constant(tdef* def, std::int64_t value) {
    tnode* node = new tcgordconstnode(ordinal_value(value), def, false);
    node->resultdef = def;
    return node;
  }
  tcgaddnode* operation(tnodetype t, tnode* l, tnode* r, tdef* def) {
    auto* node = static_cast<tcgaddnode*>(addnode_class->create_binary_operator(t, l, r));
    node->resultdef = def;
    node->localswitches = current_settings.local_switches;
    nodes.push_back(node);
    return node;
  }
  void generate(ttestcgsession& session, tnode* node) {
    current_asmdata->current_list = &session.list;
    generate_node_code(node);
  }
  std::uint64_t run_register(ttestcgsession& session, TRegister r) {
    testing_cpu::ttestmachine machine = machine_for(false);
    EXPECT_TRUE(machine.run(session.list, 10000)) << machine.failure << "\n" << list_text(session.list);
    return machine.read_register(r);
  }
  int count_operations(const TAsmList& list, topcg op) {
    int n = 0;
    for (TLinkedListItem* item = list.first; item != nullptr; item = item->next)
      if (auto* i = dynamic_cast<ttestinstruction*>(item); i != nullptr && i->cg_op == op) ++n;
    return n;
  }

  const taddnode_class* saved_add = nullptr;
  const tnothingnode_class* saved_nothing = nullptr;
  std::vector<tnode*> nodes;
  TAsmList* own_list = nullptr;
  tdef* boolean = nullptr;
  tsetdef* small_set = nullptr;
};

std::uint64_t ncgadd_test_mask(int bytes) { return bytes == 8 ? UINT64_MAX : (std::uint64_t{1} << (8 * bytes)) - 1; }

// ---------------------------------------------------------------------------
// Integers

TEST_F(NcgAddTest, IntegerOperationsComputeTheirValuesWithConstantsOnEitherSide) {
  enum operand_form { both_registers, constant_left, constant_right };
  struct op_case {
    const char* name;
    tnodetype type;
    int bytes;
    bool is_signed;
    operand_form form;
    std::int64_t l, r, expected;
  };
  const op_case cases[] = {
      {"add 64", addn, 8, true, both_registers, -9, 4, -5},
      {"add constant left", addn, 8, true, constant_left, 100, -9, 91},
      {"add 32", addn, 4, true, constant_right, -9, 5000000, 4999991},
      {"sub", subn, 8, true, both_registers, -9, 4, -13},
      {"sub from constant", subn, 8, true, constant_left, 100, -9, 109},
      {"sub constant", subn, 8, true, constant_right, -9, 100, -109},
      {"sub 16 unsigned wraps", subn, 2, false, both_registers, 3, 5, 0xfffe},
      {"mul signed", muln, 4, true, both_registers, -9, 4, -36},
      {"mul constant left", muln, 4, true, constant_left, 3, -9, -27},
      {"mul unsigned", muln, 4, false, constant_right, -1, 2, -2},
      {"or", orn, 8, true, both_registers, -9, 4, -9},
      {"xor constant", xorn, 8, true, constant_right, -9, 4, -13},
      {"and 8", andn, 1, false, both_registers, 0xf7, 0x0c, 4},
  };
  for (const op_case& c : cases) {
#if defined(QXC_CPU_I386)
    // There 64-bit values are register pairs with a carry between the
    // halves, which the test machine does not model; the i386 pair code is
    // proved by the run tests.
    if (c.bytes == 8) continue;
#endif
    ttestcgsession session;
    tdef* def = ordinal(c.bytes, c.is_signed);
    tnode* l = c.form == constant_left ? constant(def, c.l) : in_register(session, def, c.l);
    tnode* r = c.form == constant_right ? constant(def, c.r) : in_register(session, def, c.r);
    tcgaddnode* node = operation(c.type, l, r, def);
    generate(session, node);
    ASSERT_EQ(node->location.kind, LOC_REGISTER) << c.name;
    EXPECT_EQ(run_register(session, node->location.register_) & ncgadd_test_mask(c.bytes),
              static_cast<std::uint64_t>(c.expected) & ncgadd_test_mask(c.bytes))
        << c.name << "\n" << list_text(session.list);
    // A constant ends up on the right, but a subtraction takes its
    // operands back in source order.
    if (c.form != both_registers && c.type != subn) {
      EXPECT_EQ(node->right->nodetype, ordconstn) << c.name;
      EXPECT_EQ(node->flags.contains(nf_swapped), c.form == constant_left) << c.name;
    }
  }
}

TEST_F(NcgAddTest, AProductIsSignedOnlyWhenBothOperandsAre) {
  struct mul_case {
    bool left_signed, right_signed;
    topcg expected;
  };
  const mul_case cases[] = {{true, true, OP_IMUL}, {true, false, OP_MUL}, {false, true, OP_MUL}, {false, false, OP_MUL}};
  for (const mul_case& c : cases) {
    ttestcgsession session;
    tcgaddnode* node = operation(muln, in_register(session, ordinal(4, c.left_signed), 3),
                                 in_register(session, ordinal(4, c.right_signed), 5), ordinal(4, true));
    generate(session, node);
    const topcg other = c.expected == OP_MUL ? OP_IMUL : OP_MUL;
    EXPECT_EQ(count_operations(session.list, c.expected), 1) << list_text(session.list);
    EXPECT_EQ(count_operations(session.list, other), 0) << list_text(session.list);
  }
}

// ---------------------------------------------------------------------------
// Booleans

TEST_F(NcgAddTest, ShortCircuitSkipsTheRightSideAndFullEvaluationDoesNot) {
  struct bool_case {
    const char* name;
    tnodetype type;
    bool full;
    bool l, r;
    bool expected;
    std::uint64_t right_evaluations;
  };
  const bool_case cases[] = {
      {"and, left false", andn, false, false, true, false, 0},
      {"and, left true", andn, false, true, false, false, 1},
      {"and, both true", andn, false, true, true, true, 1},
      {"or, left true", orn, false, true, false, true, 0},
      {"or, left false", orn, false, false, true, true, 1},
      {"or, both false", orn, false, false, false, false, 1},
      {"full and, left false", andn, true, false, true, false, 1},
      {"full or, left true", orn, true, true, false, true, 1},
      {"xor is always full", xorn, false, true, true, false, 1},
  };
  for (const bool_case& c : cases) {
    ttestcgsession session;
    TRegister left_count = session.cg->new_integer_register(&session.list, OS_64);
    TRegister right_count = session.cg->new_integer_register(&session.list, OS_64);
    TRegister result = session.cg->new_integer_register(&session.list, OS_64);
    session.cg->load_constant_to_register(&session.list, OS_64, 0, left_count);
    session.cg->load_constant_to_register(&session.list, OS_64, 0, right_count);
    tcgaddnode* node = operation(c.type, new ncgadd_counted_boolean(left_count, c.l, boolean),
                                 new ncgadd_counted_boolean(right_count, c.r, boolean), boolean);
    if (c.full) node->localswitches.include(cs_full_boolean_eval);
    generate(session, node);
    // Short-circuit evaluation leaves a jump, full evaluation a register.
    const bool jumps = !c.full && c.type != xorn;
    ASSERT_EQ(node->location.kind, jumps ? LOC_JUMP : LOC_REGISTER) << c.name;
    current_hlcg->force_location_into_register(&session.list, node->location, boolean, ordinal(8, false), false);
    session.cg->move_register_to_register(&session.list, OS_64, OS_64, node->location.register_, result);
    testing_cpu::ttestmachine machine = machine_for(false);
    ASSERT_TRUE(machine.run(session.list, 10000)) << machine.failure << "\n" << list_text(session.list);
    EXPECT_EQ(machine.read_register(result), c.expected ? 1u : 0u) << c.name << "\n" << list_text(session.list);
    EXPECT_EQ(machine.read_register(left_count), 1u) << c.name;
    EXPECT_EQ(machine.read_register(right_count), c.right_evaluations) << c.name;
  }
}

TEST_F(NcgAddTest, ShortCircuitKeepsTheFlowControlStateOfItsSurroundings) {
  for (bool inside : {false, true}) {
    ttestcgsession session;
    TRegister count = session.cg->new_integer_register(&session.list, OS_64);
    active_flow_control = {};
    if (inside) active_flow_control.include(fc_inflowcontrol);
    tcgaddnode* node = operation(andn, new ncgadd_counted_boolean(count, true, boolean),
                                 new ncgadd_counted_boolean(count, true, boolean), boolean);
    generate(session, node);
    EXPECT_EQ(active_flow_control.contains(fc_inflowcontrol), inside);
  }
  active_flow_control = {};
}

// ---------------------------------------------------------------------------
// Small sets

TEST_F(NcgAddTest, SmallSetOperationsComputeUnionIntersectionAndDifference) {
  struct set_case {
    const char* name;
    tnodetype type;
    bool left_constant, right_constant;
    std::uint32_t l, r, expected;
  };
  const set_case cases[] = {
      {"union", addn, false, false, 0x0f, 0xf0, 0xff},
      {"union with constant", addn, false, true, 0x0f, 0x100, 0x10f},
      {"intersection", muln, false, false, 0x3c, 0x0f, 0x0c},
      {"symmetric difference", symdifn, false, true, 0x3c, 0x0f, 0x33},
      {"difference", subn, false, false, 0x3c, 0x0f, 0x30},
      {"difference with a constant", subn, false, true, 0x3c, 0x0f, 0x30},
      {"difference from a constant", subn, true, false, 0x3c, 0x0f, 0x30},
      {"difference, bit 31", subn, false, true, 0x8000000f, 0x80000001, 0x0e},
  };
  for (const set_case& c : cases) {
    ttestcgsession session;
    tnode* l = c.left_constant ? constant(u32, c.l) : in_register(session, u32, c.l);
    tnode* r = c.right_constant ? constant(u32, c.r) : in_register(session, u32, c.r);
    l->resultdef = small_set;
    r->resultdef = small_set;
    tcgaddnode* node = operation(c.type, l, r, small_set);
    generate(session, node);
    ASSERT_EQ(node->location.kind, LOC_REGISTER) << c.name;
    EXPECT_EQ(run_register(session, node->location.register_) & 0xffffffffu, c.expected)
        << c.name << "\n" << list_text(session.list);
    // A constant subtrahend is complemented at compile time.
    if (c.type == subn && c.right_constant) {
      EXPECT_EQ(count_operations(session.list, OP_NOT), 0) << c.name;
    }
  }
}

// ---------------------------------------------------------------------------
// Inconsistent trees

TEST_F(NcgAddTest, TreesTheFrontEndNeverMakesAreInternalErrors) {
  tstringdef* text = keep(tstringdef::construct_short(255, false));
  tsetdef* large_set = keep(create<tsetdef>(u8, 0, 255, false));
  struct error_case {
    const char* name;
    tnodetype type;
    tdef* def;
    std::int32_t expected;
  };
  const error_case cases[] = {
      {"string", addn, text, 2002072402},
      {"large set", addn, large_set, 200109041},
      {"64-bit product", muln, s64, 200109051},
      {"set division", slashn, small_set, 2002072701},
  };
  for (const error_case& c : cases) {
    ttestcgsession session;
    tnode* l = in_register(session, u32, 1);
    tnode* r = in_register(session, u32, 2);
    l->resultdef = c.def;
    r->resultdef = c.def;
    tcgaddnode* node = operation(c.type, l, r, c.def);
    current_asmdata->current_list = &session.list;
    EXPECT_EQ(error_of([&] { node->generate_code(); }), c.expected) << c.name;
  }
  EXPECT_EQ(tcgaddnode::comparison_condition(ltn, true), OC_B);
  EXPECT_EQ(tcgaddnode::comparison_condition(gten, false), OC_GTE);
  EXPECT_EQ(error_of([] { tcgaddnode::comparison_condition(addn, false); }), 2011010412);
}

}  // namespace
}  // namespace qxc
