// The AArch64 division, Boolean not and float negation as the assembler
// text shows them: where the zero-divisor and overflow checks stand, which
// divisors need none, and the flags a Boolean not leaves.
#include <gtest/gtest.h>

#if defined(QXC_CPU_AARCH64)

#include <cstdint>
#include <string>
#include <vector>

#include "aarch64_run_fixture.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/procinfo.h"
#include "cpu/aarch64/aasmcpu.h"
#include "cpu/aarch64/ncpumat.h"
#include "driver/globals.h"
#include "hlcg_fixture.h"
#include "ncg/ncgbas.h"
#include "ncg/ncgcon.h"
#include "ncg/pass_2.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc::testing_a64run {
namespace {

using testing_hlcg::error_of;
using testing_hlcg::ordinal_value;

// A value whose code is already in place.
class ncpumat_value_node : public tcgnothingnode {
  QXC_NODE_CLASS(ncpumat_value_node, tcgnothingnode)

  ncpumat_value_node(const tlocation& loc, tdef* def) : preset(loc) {
    resultdef = def;
    // The expected kind of location is taken from the preset, so it agrees with what generate_code
    // later publishes.
    expectloc = loc.kind;
  }
  explicit ncpumat_value_node(tnode_empty_tag e) : tcgnothingnode(e) {}

  void generate_code() override { location = preset; }

  tlocation preset;
};

class NcpuMatAArch64 : public AArch64RunFixture {
 protected:
  void SetUp() override {
    AArch64RunFixture::SetUp();
    boolean = create<torddef>(pasbool1, ordinal_value(0), ordinal_value(1), false);
    // Overflow checks start switched off. A test that wants them includes the switch itself, and
    // must do so before it generates code, because generate_into copies the settings into the node
    // at that moment.
    current_settings.local_switches.exclude(cs_check_overflow);
  }
  void TearDown() override {
    free_object(boolean);
    AArch64RunFixture::TearDown();
  }

  // Generates the node into the routine's body and frees it; the node's
  // location as it was left.
  static tlocation generate_into(ta64routinebuilder& routine, tnode* node) {
    // The node emits into the current list, so the routine's body takes its place during
    // generation and the saved list returns afterwards.
    TAsmList* saved = current_asmdata->current_list;
    current_asmdata->current_list = &routine.body;
    code_generation_failed = false;
    node->localswitches = current_settings.local_switches;
    generate_node_code(node);
    EXPECT_FALSE(code_generation_failed);
    current_asmdata->current_list = saved;
    // The location is copied out before the node that holds it is deleted.
    const tlocation loc = node->location;
    delete node;
    return loc;
  }
  static tnode* in_register(TRegister r, tdef* def) {
    tlocation loc;
    clear_location(loc, LOC_REGISTER, tcgsize_of_type(def));
    loc.register_ = r;
    return new ncpumat_value_node(loc, def);
  }
  static tnode* constant(std::int64_t v, tdef* def) {
    tnode* node = new tcgordconstnode(ordinal_value(v), def, false);
    node->resultdef = def;
    return node;
  }
  // qx_<name>(a, b: Int64): Int64 computing a op b, b a constant when given.
  std::string division_text(const char* name, tnodetype op, const std::int64_t* constant_divisor) {
    // Both parameters are declared even for a constant divisor, so the routine has the same
    // signature in either case; b is then fetched but not used as an operand.
    ta64routinebuilder routine(declare_routine(name, int64_type, {{"a", int64_type}, {"b", int64_type}}));
    const TRegister a = routine.parameter_value(0);
    const TRegister b = routine.parameter_value(1);
    tnode* divisor = constant_divisor != nullptr ? constant(*constant_divisor, int64_type) : in_register(b, int64_type);
    auto* node = new taarch64moddivnode(op, in_register(a, int64_type), divisor);
    node->resultdef = int64_type;
    const tlocation result = generate_into(routine, node);
    routine.return_register(int64_type, result.register_);
    routine.finish();
    return write_assembler_text();
  }
  // The instructions of the text, one per line with single blanks.
  static std::string instructions(const std::string& text) {
    std::string out;
    std::string line;
    // The added line break makes the loop flush a last line that has none of its own.
    for (char ch : text + "\n") {
      if (ch != '\n') {
        line += ch == '\t' ? ' ' : ch;
        continue;
      }
      // Lines that start at the margin, such as labels, are dropped, and so are directives, whose
      // first character after the indent is a dot. A tab, "sdiv", a tab and "x0,x1,x2" become
      // "sdiv x0,x1,x2".
      if (line.size() > 1 && line[0] == ' ' && line[1] != '.') out += line.substr(1) + "\n";
      line.clear();
    }
    return out;
  }

  torddef* boolean = nullptr;
};

// Each search starts where the previous match ended, so the parts must appear in this order
// without overlapping, but other text may stand between them. Listing "b.ne " twice therefore
// demands two separate branches.
bool ncpumat_in_order(const std::string& text, const std::vector<std::string>& parts) {
  std::size_t at = 0;
  for (const std::string& part : parts) {
    at = text.find(part, at);
    if (at == std::string::npos) return false;
    at += part.size();
  }
  return true;
}

// The check can follow the division because sdiv does not trap on a zero divisor; it yields 0. The
// one overflowing quotient is the lowest Int64 by -1, as 2^63 does not fit. The ccmn tests the
// divisor by adding 1, which gives zero for -1, but just when the dividend compared equal to the
// lowest value. Otherwise it sets the flags to #0, which reads as "ne", and the branch skips the
// call.
TEST_F(NcpuMatAArch64, AVariableDivisorIsCheckedAfterTheDivisionThenTheLowestValueByMinusOne) {
  current_settings.local_switches.include(cs_check_overflow);
  const std::string code = instructions(division_text("qx_div", divn, nullptr));
  EXPECT_TRUE(ncpumat_in_order(code, {"sdiv x", "cmp x", ",#0\n", "b.ne ", "bl KZR_DIVBYZERO\n",
                                      "#0x8000000000000000", "cmp x", "ccmn x", ",#1,#0,eq\n", "b.ne ",
                                      "bl KZR_OVERFLOW\n"}))
      << code;
}

// msub takes the product of quotient and divisor from the dividend: for 7 mod 3 the quotient is 2
// and 7 - 2 * 3 leaves 1. SetUp has excluded the overflow switch, so no ccmn may appear.
TEST_F(NcpuMatAArch64, ARemainderIsOneMsubAfterTheDivision) {
  const std::string code = instructions(division_text("qx_mod", modn, nullptr));
  EXPECT_TRUE(ncpumat_in_order(code, {"sdiv x", "bl KZR_DIVBYZERO\n", "msub x"})) << code;
  EXPECT_EQ(code.find("ccmn"), std::string::npos) << "no overflow check without {$Q+}\n" << code;
}

TEST_F(NcpuMatAArch64, AConstantDivisorIsCheckedOnlyWhenItIsMinusOne) {
  current_settings.local_switches.include(cs_check_overflow);
  struct tcase {
    std::int64_t divisor;
    bool overflow_check;
  };
  // None of these divisors is zero, so the zero check must be absent throughout. With 2 and -3 no
  // dividend can overflow; with -1 the lowest value can, so that case keeps its check.
  for (const tcase c : {tcase{2, false}, tcase{-3, false}, tcase{-1, true}}) {
    SCOPED_TRACE(c.divisor);
    // A minus sign is kept out of the symbol name by mapping negative divisors above 100: -3 gives
    // qx_mod_by_103 and -1 gives qx_mod_by_101, while 2 stays qx_mod_by_2.
    const std::string name = "qx_mod_by_" + std::to_string(c.divisor < 0 ? 100 - c.divisor : c.divisor);
    const std::string code = instructions(division_text(name.c_str(), modn, &c.divisor));
    EXPECT_EQ(code.find("KZR_DIVBYZERO"), std::string::npos) << code;
    EXPECT_EQ(code.find("KZR_OVERFLOW") != std::string::npos, c.overflow_check) << code;
    EXPECT_EQ(code.find("ccmn") != std::string::npos, c.overflow_check) << code;
  }
}

TEST_F(NcpuMatAArch64, TheFirstPassMarksTheRoutineAsMakingCalls) {
  ta64routinebuilder routine(declare_routine("qx_first_pass", void_type, {}));
  // The flag is cleared after the routine is set up, so finding it set below can be put down to
  // first_pass alone.
  current_procinfo->flags.exclude(pi_do_call);
  tnode* node = new taarch64moddivnode(divn, constant(7, int64_type), constant(3, int64_type));
  node->resultdef = int64_type;
  tnode* replacement = node->first_pass();
  // A null result means the node stays in place instead of being replaced, so the test still owns
  // it and deletes it.
  EXPECT_EQ(replacement, nullptr);
  EXPECT_TRUE(current_procinfo->flags.contains(pi_do_call));
  delete node;
  routine.finish();
}

// Negating a condition costs nothing, since the opposite condition can be named: lt becomes ge. A
// value in a register has no condition yet, so it is compared with zero, and "eq" then means the
// value was false and its negation is true.
TEST_F(NcpuMatAArch64, BooleanNotInvertsFlagsOrComparesTheValueWithZero) {
  ta64routinebuilder routine(declare_routine("qx_not", void_type, {{"a", boolean}}));
  const TRegister a = routine.parameter_value(0);

  tlocation flags;
  clear_location(flags, LOC_FLAGS, OS_NO);
  flags.resflags = F_LT;
  auto* of_flags = new taarch64notnode(new ncpumat_value_node(flags, boolean));
  of_flags->resultdef = boolean;
  const std::int32_t before = routine.body.count;
  tlocation result = generate_into(routine, of_flags);
  EXPECT_EQ(result.kind, LOC_FLAGS);
  EXPECT_EQ(result.resflags, F_GE);
  EXPECT_EQ(routine.body.count, before) << "inverted flags need no instruction";

  auto* of_register = new taarch64notnode(in_register(a, boolean));
  of_register->resultdef = boolean;
  result = generate_into(routine, of_register);
  EXPECT_EQ(result.kind, LOC_FLAGS);
  EXPECT_EQ(result.resflags, F_EQ);
  // The compare has to be the last instruction, since the returned location is just a condition on
  // the current flags. The body also holds items that are not instructions, so the kind is tested
  // before the cast.
  taicpu* last = nullptr;
  for (auto* item = static_cast<tai*>(routine.body.first); item != nullptr; item = static_cast<tai*>(item->next))
    if (item->item_kind == ait_instruction) last = static_cast<taicpu*>(item);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->opcode, A_CMP);

  // An operand with no location offers neither flags nor a register to test, and code generation
  // must raise an internal error. The list is switched and the node deleted by hand here, because
  // the error would leave generate_into before it reached those steps.
  tlocation none;
  clear_location(none, LOC_VOID, OS_NO);
  auto* of_nothing = new taarch64notnode(new ncpumat_value_node(none, boolean));
  of_nothing->resultdef = boolean;
  TAsmList* saved = current_asmdata->current_list;
  current_asmdata->current_list = &routine.body;
  EXPECT_EQ(error_of([&] { generate_node_code(of_nothing); }), 2003042401);
  current_asmdata->current_list = saved;
  delete of_nothing;
  routine.finish();
}

}  // namespace
}  // namespace qxc::testing_a64run

#endif
