// The AArch64 conversion node: the convert instruction an integer of each
// size and signedness gets, and Booleans set from flags and registers as 1
// or as all ones.
#include <gtest/gtest.h>

#if defined(QXC_CPU_AARCH64)

#include <cstdint>
#include <memory>
#include <vector>

#include "aarch64_cg_fixture.h"
#include "codegen/cgutils.h"
#include "cpu/aarch64/ncpucnv.h"
#include "hlcg_fixture.h"
#include "ncg/ncgbas.h"
#include "ncg/ncgutil.h"
#include "ncg/pass_2.h"
#include "symbols/symdef.h"

namespace qxc::testing_a64 {
namespace {

using rows_t = std::vector<a64row>;
using testing_hlcg::error_of;
using testing_hlcg::ordinal_value;

// A value whose code is already in place.
class ncpucnv_value_node : public tcgnothingnode {
  QXC_NODE_CLASS(ncpucnv_value_node, tcgnothingnode)

  ncpucnv_value_node(const tlocation& loc, tdef* def) : preset(loc) {
    resultdef = def;
    expectloc = loc.kind;
  }
  explicit ncpucnv_value_node(tnode_empty_tag e) : tcgnothingnode(e) {}

  // No instruction is emitted here. The operand just hands over the location it was built with, so
  // each instruction found in the list comes from the conversion node itself.
  void generate_code() override { location = preset; }

  tlocation preset;
};

class NcpuCnvTest : public testing_hlcg::HlCgFixture {
 protected:
  void SetUp() override {
    HlCgFixture::SetUp();
    new_module("CONVERTTEST", 1);
    session = std::make_unique<a64session>();
    ncgutil_initialisation();
    reset_pass_2_state();
    // Nodes emit into whichever list is current, so the fixture's own list takes that place for
    // the test. The earlier one is kept here and must be put back in TearDown before the session
    // and the module are taken down.
    own_list = current_asmdata->current_list;
    current_asmdata->current_list = &list;
    boolean = keep(create<torddef>(pasbool8, ordinal_value(0), ordinal_value(1), false));
    // The signed ranges of ByteBool and LongBool make all ones read as -1. For ByteBool this is
    // why a sign extension follows the set instruction in the expected rows.
    bytebool = keep(create<torddef>(bool8bit, ordinal_value(-128), ordinal_value(127), false));
    longbool = keep(create<torddef>(bool32bit, ordinal_value(INT32_MIN), ordinal_value(INT32_MAX), false));
  }
  void TearDown() override {
    // The nodes go first, while the module and the session they were built under still exist.
    for (tnode* node : nodes) delete node;
    list.free_all_items();
    reset_pass_2_state();
    current_asmdata->current_list = own_list;
    session.reset();
    HlCgFixture::TearDown();
  }

  // The conversion of a value in processor register 1 (`x1`'s view of the
  // value's size), or of flags.
  tnode* conversion(tdef* from, tdef* to, tconverttype kind, bool flags = false) {
    tlocation loc;
    if (flags) {
      // Flags have no size of their own, so the location gets OS_NO. F_LT is the condition that
      // returns as "lt" in the expected cset and csetm rows.
      clear_location(loc, LOC_FLAGS, OS_NO);
      loc.resflags = F_LT;
    } else {
      const TCgSize size = tcgsize_of_type(from);
      clear_location(loc, LOC_REGISTER, size);
      // The register view must match the size in the location: a QWord of 8 bytes is read from x1,
      // a LongInt of 4 bytes from w1.
      loc.register_ = tcgsize_byte_size[size] == 8 ? x(1) : w(1);
    }
    auto* node = new taarch64typeconvnode(new ncpucnv_value_node(loc, from), to);
    // The result type and the kind of conversion are set by hand, because the node goes straight
    // to code generation without a type check that would fill them in.
    node->resultdef = to;
    node->convtype = kind;
    nodes.push_back(node);
    return node;
  }
  rows_t rows() const { return rows_of(list); }
  bool generate(tnode* node) {
    // The flag is global and would keep a failure from an earlier case, so it is cleared before
    // each run. The return value is true on failure.
    code_generation_failed = false;
    generate_node_code(node);
    return code_generation_failed;
  }

  std::unique_ptr<a64session> session;
  TAsmList list;
  TAsmList* own_list = nullptr;
  std::vector<tnode*> nodes;
  tdef* boolean = nullptr;
  tdef* bytebool = nullptr;
  tdef* longbool = nullptr;
};

// Three choices show in each row: the source size picks w or x, its signedness picks ucvtf or
// scvtf, and the target picks s or d. QWord to Single therefore gives "s%1, x%1" with ucvtf. Both
// operands can be %1 because vector and integer registers are numbered apart.
TEST_F(NcpuCnvTest, IntegersBecomeRealsByOneConvertOfTheirSignedness) {
  struct real_case {
    const char* name;
    tdef* from;
    tdef* to;
    rows_t expected;
  };
  const std::vector<real_case> cases = {
      {"LongWord to Double", u32, double_type, {{A_MOV, PF_None, C_None, "w%1, w1"}, {A_UCVTF, PF_None, C_None, "d%1, w%1"}}},
      {"LongInt to Double", s32, double_type, {{A_MOV, PF_None, C_None, "w%1, w1"}, {A_SCVTF, PF_None, C_None, "d%1, w%1"}}},
      {"QWord to Single", u64, single_type, {{A_MOV, PF_None, C_None, "x%1, x1"}, {A_UCVTF, PF_None, C_None, "s%1, x%1"}}},
      {"Int64 to Double", s64, double_type, {{A_MOV, PF_None, C_None, "x%1, x1"}, {A_SCVTF, PF_None, C_None, "d%1, x%1"}}},
  };
  for (const real_case& c : cases) {
    tnode* node = conversion(c.from, c.to, tc_int_2_real);
    ASSERT_FALSE(generate(node)) << c.name;
    EXPECT_EQ(node->location.kind, LOC_MMREGISTER) << c.name;
    EXPECT_EQ(rows(), c.expected) << c.name;
    // Without emptying the list, the rows of this case would stand in front of those of the next
    // one and its comparison would fail.
    list.free_all_items();
  }
}

// The type check widens narrower operands first; one that reaches code
// generation unwidened has no convert instruction.
TEST_F(NcpuCnvTest, AnIntegerBelow32BitsCannotBeConverted) {
  tnode* node = conversion(s16, double_type, tc_int_2_real);
  EXPECT_EQ(error_of([&] { generate(node); }), 2014120402);
}

// A Pascal Boolean gets 1 through cset, the sized Booleans get all ones through csetm. Flags are
// used with their own condition, while a register is first compared with zero, so that any nonzero
// value counts as true through "ne".
TEST_F(NcpuCnvTest, BooleansAreSetFromTheComparisonAsOneOrAllOnes) {
  struct bool_case {
    const char* name;
    tdef* from;
    bool flags;
    tdef* to;
    rows_t expected;
  };
  const std::vector<bool_case> cases = {
      {"flags to Boolean", nullptr, true, boolean, {{A_CSET, PF_None, C_None, "w%1, lt"}}},
      {"flags to LongBool", nullptr, true, longbool, {{A_CSETM, PF_None, C_None, "w%1, lt"}}},
      // All ones in 32 bits, then cut to the (signed) byte.
      {"flags to ByteBool",
       nullptr,
       true,
       bytebool,
       {{A_CSETM, PF_None, C_None, "w%1, lt"}, {A_SXT, PF_B, C_None, "w%2, w%1"}}},
      {"LongInt to Boolean",
       s32,
       false,
       boolean,
       {{A_MOV, PF_None, C_None, "w%1, w1"}, {A_CMP, PF_None, C_None, "w%1, #0"}, {A_CSET, PF_None, C_None, "w%2, ne"}}},
      {"Int64 to LongBool",
       s64,
       false,
       longbool,
       {{A_MOV, PF_None, C_None, "x%1, x1"}, {A_CMP, PF_None, C_None, "x%1, #0"}, {A_CSETM, PF_None, C_None, "w%2, ne"}}},
  };
  for (const bool_case& c : cases) {
    // A flags case names no source type, so Boolean serves as the type of the operand. The size of
    // that type plays no part, since the location is built from the flags.
    tnode* node = conversion(c.from != nullptr ? c.from : boolean, c.to, tc_int_2_bool, c.flags);
    ASSERT_FALSE(generate(node)) << c.name;
    EXPECT_EQ(node->location.kind, LOC_REGISTER) << c.name;
    EXPECT_EQ(node->location.size, tcgsize_of_type(c.to)) << c.name;
    EXPECT_EQ(rows(), c.expected) << c.name;
    list.free_all_items();
  }
}

}  // namespace
}  // namespace qxc::testing_a64

#endif
