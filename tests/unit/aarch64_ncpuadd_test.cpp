// The AArch64 binary operator node: comparisons with constants (the most
// negative values through a register), the flags of swapped and unsigned
// comparisons, subset tests, the widening product and where the overflow
// checks of arithmetic stand, as instruction rows.
#include <gtest/gtest.h>

#if defined(QXC_CPU_AARCH64)

#include <cstdint>
#include <string>
#include <vector>

#include "aarch64_cg_fixture.h"
#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "cpu/aarch64/aasmcpu.h"
#include "cpu/aarch64/ncpuadd.h"
#include "hlcg_fixture.h"
#include "ncg/ncgbas.h"
#include "ncg/ncgcon.h"
#include "ncg/ncgutil.h"
#include "ncg/pass_2.h"
#include "symbols/symdef.h"

namespace qxc::testing_a64 {
namespace {

using testing_hlcg::ordinal_value;

// A value already in a register.
class ncpuadd_register_node : public tcgnothingnode {
  QXC_NODE_CLASS(ncpuadd_register_node, tcgnothingnode)

  ncpuadd_register_node(TRegister r, tdef* def) : value_register(r) { resultdef = def; }
  explicit ncpuadd_register_node(tnode_empty_tag e) : tcgnothingnode(e) {}

  // Only the location is set and no instruction is emitted, so the rows in a test come from the
  // operator node and its constants.
  void generate_code() override {
    clear_location(location, LOC_REGISTER, tcgsize_of_type(resultdef));
    location.register_ = value_register;
  }

  TRegister value_register = 0;
};

// Builds one operator node over register or constant operands, generates its code into `list` and
// lets the tests read the rows and the resulting location. The node classes, the current list and
// the pass 2 state are global, so SetUp saves or resets them and TearDown puts them back for other
// tests.
class A64AddNodeTest : public testing_hlcg::HlCgFixture {
 protected:
  void SetUp() override {
    HlCgFixture::SetUp();
    // These must be saved before the initialisation calls below, which install the node classes
    // under test.
    saved_add = addnode_class;
    saved_nothing = nothingnode_class;
    ncgbas_initialisation();
    ncpuadd_initialisation();
    ncgutil_initialisation();
    reset_pass_2_state();
    // The previous list is remembered, and the switch to `list` at the end of SetUp makes
    // generated code land where rows() reads it.
    own_list = current_asmdata->current_list;
    boolean = keep(create<torddef>(pasbool1, ordinal_value(0), ordinal_value(1), false));
    small_set = keep(create<tsetdef>(u8, 0, 31, false));
    session = new a64session();
    current_asmdata->current_list = &list;
  }
  void TearDown() override {
    // Only operator nodes are recorded here; their operands hang below them as left and right and
    // are not listed themselves.
    for (tnode* node : nodes) delete node;
    list.free_all_items();
    delete session;
    addnode_class = saved_add;
    nothingnode_class = saved_nothing;
    reset_pass_2_state();
    current_asmdata->current_list = own_list;
    HlCgFixture::TearDown();
  }

  std::vector<a64row> rows() const { return rows_of(list); }
  // The register is requested on `scratch`, so that nothing from its allocation shows up among the
  // tested rows.
  tnode* in_register(tdef* def) {
    return new ncpuadd_register_node(session->cg->new_integer_register(&scratch, tcgsize_of_type(def)), def);
  }
  // The result type is set by hand because the tests go straight to code generation.
  tnode* constant(tdef* def, std::int64_t value) {
    tnode* node = new tcgordconstnode(ordinal_value(value), def, false);
    node->resultdef = def;
    return node;
  }
  // The cast relies on SetUp having made the AArch64 class the current addnode_class. Rows add up
  // in `list`, so a test that calls this in a loop empties the list first.
  taarch64addnode* generated(tnodetype t, tnode* l, tnode* r, tdef* def) {
    auto* node = static_cast<taarch64addnode*>(addnode_class->create_binary_operator(t, l, r));
    node->resultdef = def;
    nodes.push_back(node);
    generate_node_code(node);
    return node;
  }

  const taddnode_class* saved_add = nullptr;
  const tnothingnode_class* saved_nothing = nullptr;
  std::vector<tnode*> nodes;
  TAsmList* own_list = nullptr;
  TAsmList list;
  TAsmList scratch;  // where the operand registers are asked for
  a64session* session = nullptr;
  tdef* boolean = nullptr;
  tsetdef* small_set = nullptr;
};

TEST_F(A64AddNodeTest, ComparisonsWithConstantsUseImmediatesButNotForTheMostNegativeValue) {
  struct compare_case {
    const char* name;
    int bytes;
    std::int64_t value;
    a64row compare;  // the last row; a constant loaded before it is never added
  };
  // CMN compares by adding, so x against -5 becomes x + 5, and 4096 is encoded as 1 shifted by 12.
  // The most negative value has no positive counterpart in its own size, so it is loaded first, as
  // %1, and the operand appears second, as %2.
  const compare_case cases[] = {
      {"-5 adds its magnitude", 8, -5, {A_CMN, PF_None, C_None, "x%1, #5"}},
      {"5", 4, 5, {A_CMP, PF_None, C_None, "w%1, #5"}},
      {"-4096 adds a shifted immediate", 4, -4096, {A_CMN, PF_None, C_None, "w%1, #1, lsl #12"}},
      {"Low(Int64) from a register", 8, INT64_MIN, {A_CMP, PF_None, C_None, "x%2, x%1"}},
      {"Low(LongInt) from a register", 4, INT32_MIN, {A_CMP, PF_None, C_None, "w%2, w%1"}},
  };
  for (const compare_case& c : cases) {
    list.free_all_items();
    tdef* def = ordinal(c.bytes, true);
    taarch64addnode* node = generated(ltn, in_register(def), constant(def, c.value), boolean);
    const std::vector<a64row> r = rows();
    ASSERT_FALSE(r.empty()) << c.name;
    EXPECT_EQ(r.back(), c.compare) << c.name;
    // The opposite comparison must not occur anywhere in the code, not just in the last row.
    for (const a64row& row : r) EXPECT_NE(row.op, A_CMN == c.compare.op ? A_CMP : A_CMN) << c.name;
    EXPECT_EQ(node->location.kind, LOC_FLAGS) << c.name;
    EXPECT_EQ(node->location.resflags, F_LT) << c.name;
  }
}

TEST_F(A64AddNodeTest, FlagsFollowSignednessAndSwappedOperands) {
  struct flags_case {
    tnodetype type;
    bool is_signed, constant_left;
    TResFlags expected;
  };
  // A constant on the left is swapped to the right, where it can be an immediate, and the
  // condition is mirrored: unsigned 7 < x is tested as x > 7, hence HI instead of CC. Equality
  // reads the same both ways and stays EQ.
  const flags_case cases[] = {
      {ltn, false, false, F_CC}, {ltn, false, true, F_HI}, {ltn, true, false, F_LT}, {ltn, true, true, F_GT},
      {lten, false, true, F_CS}, {gtn, true, true, F_LT}, {gten, false, true, F_LS}, {equaln, true, true, F_EQ},
  };
  for (const flags_case& c : cases) {
    list.free_all_items();
    tdef* def = ordinal(4, c.is_signed);
    tnode* l = c.constant_left ? constant(def, 7) : in_register(def);
    tnode* r = c.constant_left ? in_register(def) : constant(def, 7);
    taarch64addnode* node = generated(c.type, l, r, boolean);
    EXPECT_EQ(node->flags.contains(nf_swapped), c.constant_left);
    EXPECT_EQ(node->location.resflags, c.expected) << static_cast<int>(c.type) << " signed " << c.is_signed;
  }
}

// x is a subset of y exactly when (x and y) = x. With x = 1010 and y = 1110 in binary the AND
// gives 1010 and the test holds; with y = 0110 it gives 0010 and fails.
TEST_F(A64AddNodeTest, ASubsetTestAndsTheOperandsAndComparesWithTheSmallerOne) {
  tnode* x = in_register(small_set);
  tnode* y = in_register(small_set);
  // Noted before generation, which may exchange the operands, to check afterwards that x ended up
  // on the right.
  const TRegister xr = static_cast<ncpuadd_register_node*>(x)->value_register;
  taarch64addnode* node = generated(lten, x, y, boolean);
  EXPECT_EQ(node->location.resflags, F_EQ);
  std::vector<a64row> r = rows();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].op, A_AND);
  EXPECT_EQ(r[1], (a64row{A_CMP, PF_None, C_None, r[1].operands}));
  // x <= y: (y and x) compared with x.
  EXPECT_EQ(node->right->location.register_, xr);
}

// A 32 by 32 bit product with a 64-bit result must be a single instruction with no separate
// extensions. The signed form is expected only when both operands are signed.
TEST_F(A64AddNodeTest, AWidenedProductIsOneMultiplyLong) {
  struct product_case {
    bool left_signed, right_signed;
    TAsmOp expected;
  };
  const product_case cases[] = {{true, true, A_SMULL}, {true, false, A_UMULL}, {false, false, A_UMULL}};
  for (const product_case& c : cases) {
    list.free_all_items();
    generated(muln, in_register(ordinal(4, c.left_signed)), in_register(ordinal(4, c.right_signed)), s64);
    std::vector<a64row> r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].op, c.expected);
  }
}

// With {$Q+} a sum, difference or product of integers branches over the
// overflow routine on the flags its operation leaves: the signed overflow
// flag, the carry of an unsigned sum, the borrow of an unsigned difference,
// the high-half comparison of a product.  Logical operations, pointer
// arithmetic and operations the compiler made have no check.
TEST_F(A64AddNodeTest, OverflowChecksFollowTheOperationTheOperandsAndTheSwitch) {
  struct check_case {
    const char* what;
    tnodetype nodetype;
    bool is_signed, pointer_left, internal, switched_on;
    TAsmCond skip;  // the branch over the overflow call; C_None: no check
  };
  // The skip condition is the one that means no overflow. An unsigned 3 - 5 borrows and clears the
  // carry, so HS fails and the call is reached; 5 - 3 leaves the carry set and branches over it.
  // For a product, equal means that the high half holds nothing beyond the extension of the low
  // half.
  const check_case cases[] = {
      {"signed sum", addn, true, false, false, true, C_VC},
      {"unsigned sum", addn, false, false, false, true, C_LO},
      {"signed difference", subn, true, false, false, true, C_VC},
      {"unsigned difference", subn, false, false, false, true, C_HS},
      {"signed product", muln, true, false, false, true, C_EQ},
      {"unsigned product", muln, false, false, false, true, C_EQ},
      {"or", orn, true, false, false, true, C_None},
      {"and", andn, false, false, false, true, C_None},
      {"pointer sum", addn, false, true, false, true, C_None},
      {"compiler-made sum", addn, true, false, true, true, C_None},
      {"sum without the switch", addn, true, false, false, false, C_None},
  };
  const tlocalswitches saved = current_settings.local_switches;
  for (const check_case& c : cases) {
    SCOPED_TRACE(c.what);
    list.free_all_items();
    if (c.switched_on) current_settings.local_switches.include(cs_check_overflow);
    else current_settings.local_switches.exclude(cs_check_overflow);
    tdef* def = c.is_signed ? s64 : u64;
    tdef* left_def = c.pointer_left ? void_pointer_type : def;
    // The node is built here and not by generated(), because nf_internal has to be set before the
    // code is generated.
    auto* node = static_cast<taarch64addnode*>(
        addnode_class->create_binary_operator(c.nodetype, in_register(left_def), in_register(def)));
    node->resultdef = left_def;
    if (c.internal) node->flags.include(nf_internal);
    nodes.push_back(node);
    generate_node_code(node);
    // Restored before any assertion, so a failed ASSERT that leaves the test cannot carry the
    // switch into the next one.
    current_settings.local_switches = saved;

    const std::vector<a64row> r = rows();
    std::size_t calls = 0, at = 0;
    for (std::size_t i = 0; i < r.size(); ++i)
      if (r[i] == (a64row{A_BL, PF_None, C_None, "KZR_OVERFLOW"})) ++calls, at = i;
    if (c.skip == C_None) {
      EXPECT_EQ(calls, 0u);
      continue;
    }
    ASSERT_EQ(calls, 1u);
    // Guards the reads of the two rows before the call.
    ASSERT_GE(at, 2u);
    EXPECT_EQ(r[at - 1].op, A_B);
    EXPECT_EQ(r[at - 1].cond, c.skip);
    ASSERT_EQ(at + 2, r.size()) << "the label after the call ends the code";
    EXPECT_EQ(r[at + 1].op, A_NONE);
    // A sum or difference must set the flags itself, directly before the branch. A product's flags
    // come from a separate comparison, so the row before its branch is not checked.
    if (c.nodetype != muln) {
      EXPECT_EQ(r[at - 2].op, c.nodetype == addn ? A_ADD : A_SUB);
      EXPECT_EQ(r[at - 2].postfix, PF_S);
    }
  }
}

}  // namespace
}  // namespace qxc::testing_a64

#endif
