// Tests of the floating-point intrinsics: the argument and result types of
// their type check, constant arguments left for the folding, and the helper
// calls of their first pass.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "driver/globals.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/ninl.h"
#include "nodes/passdriver.h"
#include "ncal_firstpass_fixture.h"
#include "ninl_string_fixture.h"
#include "nodetestkit.h"
#include "scanner/scanner.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"

namespace qxc {
namespace {

using testing_nodes::load;
using testing_nodes::normalised_dump;
using testing_nodes::ord;
using testing_nodes::shown_message_numbers;
using testing_nodes::tunfoldedinlinenode;
using testing_symtable::internal_errors;

// Nodes are built unfolded and driven by hand: a test calls check_types and then first_pass itself
// and compares what each returns, so either step can be examined alone. Nodes handed to keep stay
// readable for the dumps after the call. The folding table is the exception: it builds ordinary
// nodes and sends them through the whole check.
class FloatIntrinsics : public testing_nodes::CallPassFixture {
 protected:
  // block_type is a global that the Pi test changes, so the value found at construction is put
  // back before the base fixture is torn down.
  void TearDown() override {
    block_type = saved_block_type_;
    CallPassFixture::TearDown();
  }

  // The intrinsic as the run-time library declares it: its one argument in
  // a parameter chain.
  tinlinenode* intrinsic(tinlinenumber number, tnode* argument) {
    // The null second argument ends the chain, so the intrinsic's argument is found at
    // node->left->left, where the type tests read it.
    return new tunfoldedinlinenode(number, false, callparanode_class->create_para(argument, nullptr));
  }
  // The value passes through a double before it becomes a bestreal. The inputs used here, 1e19 and
  // 2.5, are exact in a double, so nothing is lost on the way.
  tnode* real(double value, tdef* type = nullptr) {
    return realconstnode_class->create_real_constant(type != nullptr ? type : best_real_type, static_cast<bestreal>(value));
  }
  // The node's own type check, without the driver's simplification.
  tinlinenode* checked_in_place(tinlinenode* node) {
    keep(node);
    // A null result means that the node stays itself. A returned replacement fails the
    // expectation, and the caller would then be looking at the wrong node.
    EXPECT_EQ(node->check_types(), nullptr);
    return node;
  }
  // The replacement that the node's first pass gives, after its type check.
  tnode* lowered(tinlinenode* node) {
    keep(node);
    EXPECT_EQ(node->check_types(), nullptr);
    // Null from the first pass means that there is no replacement; it is passed on, so callers
    // must test for it before they read the result.
    tnode* replacement = node->first_pass();
    return replacement != nullptr ? keep(replacement) : nullptr;
  }
  // Expected dumps take the type's name from here, because best_real_type is a variable and its
  // name cannot be written into the texts.
  std::string best() { return std::string(best_real_type->type_display_name().view()); }

 private:
  tblock_type saved_block_type_ = block_type;
};

// ---------------------------------------------------------------------------
// Type check

TEST_F(FloatIntrinsics, ArgumentAndResultTypes) {
  tlocalvarsym* single = local("s", s32real_type);
  tlocalvarsym* whole = local("i", longint_type);
  tlocalvarsym* money = local("c", s64currency_type);
  const std::string b = best();
  struct tcase {
    const char* name;
    tinlinenumber number;
    // A function instead of a node, so that each case builds its own tree inside the loop, after
    // its trace is set.
    std::function<tnode*()> argument;
    tdef* result;
    std::string argument_dump;
  };
  // The dumps show where the check inserts a conversion: an integer variable is wrapped in one,
  // while an integer constant keeps its LongInt type. Sqrt and Trunc leave a Single alone, but
  // Frac widens it. For Currency, a stored 15000 divided by 10000 gives Trunc the value 1.5.
  const tcase cases[] = {
      // An implicit widening of a Single is undone: Abs of a Single stays one.
      {"abs of widened single", in_abs_real,
       [&] {
         tnode* widened = typeconvnode_class->create_conversion(load(single), best_real_type);
         check_types_in_place(widened);
         return widened;
       },
       s32real_type, "loadn:Single s"},
      {"abs of integer variable", in_abs_real, [&] { return load(whole); }, best_real_type,
       "typeconvn:" + b + "(loadn:LongInt i)"},
      {"sqr of integer constant", in_sqr_real, [&] { return ord(3, longint_type); }, best_real_type,
       "ordconstn:LongInt 3"},
      {"sqrt of single", in_sqrt_real, [&] { return load(single); }, s32real_type, "loadn:Single s"},
      // The conversion takes the currency scale off.
      {"trunc of currency", in_trunc_real, [&] { return load(money); }, int64_type,
       "slashn:" + b + "(typeconvn:" + b + "(loadn:Currency c), realconstn:" + b + " 10000)"},
      {"round of integer constant", in_round_real, [&] { return ord(7, longint_type); }, int64_type,
       "ordconstn:LongInt 7"},
      {"trunc of single", in_trunc_real, [&] { return load(single); }, int64_type, "loadn:Single s"},
      {"sin of integer variable", in_sin_real, [&] { return load(whole); }, best_real_type,
       "typeconvn:" + b + "(loadn:LongInt i)"},
      {"frac of single", in_frac_real, [&] { return load(single); }, best_real_type,
       "typeconvn:" + b + "(loadn:Single s)"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.name);
    tnode* argument = c.argument();
    // The argument needs its type before the intrinsic is checked. The widened Single was already
    // checked by its own lambda and is not checked twice.
    if (argument->resultdef == nullptr) check_types_in_place(argument);
    tinlinenode* node = checked_in_place(intrinsic(c.number, argument));
    EXPECT_EQ(node->resultdef, c.result);
    EXPECT_EQ(normalised_dump(static_cast<tcallparanode*>(node->left)->left), c.argument_dump);
  }
  // Messages are not cleared between the cases, so this one test covers the whole table.
  EXPECT_EQ(shown_message_numbers(), "");
}

// The result of a fused multiply-add has the type of its last argument,
// the head of the chain.
TEST_F(FloatIntrinsics, FusedMultiplyAddTakesTheTypeOfItsLastArgument) {
  tlocalvarsym* a = local("a", s64real_type);
  tlocalvarsym* c = local("c", s32real_type);
  // The outermost create_para is the head, so the Single c is the last argument and the two
  // Doubles come before it. With three equal types the test could not tell which argument decides
  // the result.
  tnode* chain = callparanode_class->create_para(
      load(c), callparanode_class->create_para(load(a), callparanode_class->create_para(load(a), nullptr)));
  tinlinenode* node = checked_in_place(new tunfoldedinlinenode(in_fma_double, false, chain));
  EXPECT_EQ(node->resultdef, s32real_type);
}

// ---------------------------------------------------------------------------
// Constant arguments through the whole type check

// The check leaves a constant argument unconverted, so that the folding
// sees its exact value.
TEST_F(FloatIntrinsics, ConstantArgumentsFoldThroughTheTypeCheck) {
  struct tcase {
    const char* name;
    tinlinenumber number;
    std::function<tnode*()> argument;
    std::string folded;
    const char* messages;
  };
  const std::string b = best();
  // 1e19 lies above the largest Int64, about 9.22e18, so it gives message 4109 and the value 1.
  // Round takes the half to the even neighbour: 2.5 becomes 2, not 3. Sqr and Frac of an integer
  // fold to real constants, not ordinals.
  const tcase cases[] = {
      // The repaired value carries the error mark.
      {"trunc of 1e19", in_trunc_real, [&] { return real(1e19); }, "ordconstn!:Int64 1", "4109;"},
      {"round of 2.5", in_round_real, [&] { return real(2.5); }, "ordconstn:Int64 2", ""},
      {"round of an integer", in_round_real, [] { return ord(7, longint_type); }, "ordconstn:Int64 7", ""},
      {"sqr of an integer", in_sqr_real, [] { return ord(3, longint_type); }, "realconstn:" + b + " 9", ""},
      {"frac of an integer", in_frac_real, [] { return ord(3, longint_type); }, "realconstn:" + b + " 0", ""},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.name);
    // Messages are compared per case: without the clearing, the 4109 of the first case would show
    // up again in the second, which expects none. The error flag is global too and is reset with
    // them.
    testing_symtable::shown_messages.clear();
    error_already_reported = false;
    // The slot is held by reference because the check replaces the intrinsic with the folded
    // constant; the dump below must read the new node.
    tnode*& slot = keep(create_inline_node(c.number, false, callparanode_class->create_para(c.argument(), nullptr)));
    check_types_in_place(slot);
    EXPECT_EQ(normalised_dump(slot), c.folded);
    EXPECT_EQ(shown_message_numbers(), c.messages);
  }
}

// Outside a constant declaration Pi reaches the first pass, which makes
// the constant.
TEST_F(FloatIntrinsics, PiOutsideConstantsBecomesTheConstantInTheFirstPass) {
  // This must be set before the type check, which is where Pi would otherwise be handled
  // differently.
  block_type = bt_body;
  tinlinenode* pi = checked_in_place(new tunfoldedinlinenode(in_pi_real, false, nullptr));
  EXPECT_EQ(pi->resultdef, best_real_type);
  tnode* constant = keep(pi->first_pass());
  ASSERT_NE(constant, nullptr);
  // Guards the cast below, which is valid only for a real constant node.
  ASSERT_EQ(constant->nodetype, realconstn);
  EXPECT_DOUBLE_EQ(static_cast<double>(static_cast<trealconstnode*>(constant)->value_real), 3.141592653589793);
}

// ---------------------------------------------------------------------------
// First pass

TEST_F(FloatIntrinsics, GenericFirstPassCallsTheHelpers) {
  tlocalvarsym* x = local("x", best_real_type);
  const std::string b = best();
  // x already has the best real type, so the argument reaches the helper without a conversion.
  const std::string argument = "callparan(loadn:" + b + " x)";
  struct tcase {
    tinlinenumber number;
    std::string lowered;
    // Whether the call must carry cnf_check_fpu_exceptions; of the intrinsics in this table only
    // ArcTan goes without it.
    bool checked;
  };
  const tcase cases[] = {
      {in_arctan_real, "calln kzr_arctan_real(" + argument + ")", false},
      {in_ln_real, "calln kzr_ln_real(" + argument + ")", true},
      {in_cos_real, "calln kzr_cos_real(" + argument + ")", true},
      {in_sin_real, "calln kzr_sin_real(" + argument + ")", true},
      {in_exp_real, "calln kzr_exp_real(" + argument + ")", true},
      {in_frac_real, "calln kzr_frac_real(" + argument + ")", true},
      {in_int_real, "calln kzr_int_real(" + argument + ")", true},
      {in_round_real, "calln kzr_round_real(" + argument + ")", true},
      {in_trunc_real, "calln kzr_trunc_real(" + argument + ")", true},
      // Abs and Sqrt convert back to the argument's own type.
      {in_abs_real, "typeconvn(calln kzr_abs_real(" + argument + "))", true},
      {in_sqrt_real, "typeconvn(calln kzr_sqrt_real(" + argument + "))", true},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(std::to_string(c.number));
    tnode* result = lowered(intrinsic(c.number, load(x)));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(normalised_dump(result), c.lowered);
    // Abs and Sqrt wrap the call in a conversion, even here where both types are equal, so it is
    // stepped over to reach the flags.
    tnode* call = result->nodetype == typeconvn ? static_cast<ttypeconvnode*>(result)->left : result;
    EXPECT_EQ(static_cast<tcallnode*>(call)->call_flags.contains(cnf_check_fpu_exceptions), c.checked);
  }
  EXPECT_TRUE(internal_errors.empty());
}

TEST_F(FloatIntrinsics, SoftFloatSqrtGoesThroughTheOperandRecord) {
  // The switch has to be on before the nodes are lowered, since it selects these helpers instead
  // of the kzr_sqrt_real call of the table above.
  current_settings.module_switches.include(cs_fp_emulation);
  struct tcase {
    tdef* type;
    const char* lowered;
  };
  // The helper follows the operand's size: float64_sqrt for Double, float32_sqrt for Single. The
  // inner conversion prepares the operand and the outer one turns the helper's result back.
  const tcase cases[] = {
      {s64real_type, "typeconvn(calln float64_sqrt(callparan(typeconvn(loadn:Double d))))"},
      {s32real_type, "typeconvn(calln float32_sqrt(callparan(typeconvn(loadn:Single d))))"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.lowered);
    tinlinenode* node = intrinsic(in_sqrt_real, load(local("d", c.type)));
    tnode* result = lowered(node);
    EXPECT_EQ(normalised_dump(result), c.lowered);
    EXPECT_EQ(node->resultdef, c.type);
  }
}

// The two fail differently: the multiply-add reports message 6056 and returns no replacement,
// while Sqr passes its type check and then raises an internal error in the first pass.
TEST_F(FloatIntrinsics, GenericSqrAndFmaAreNotAvailable) {
  tlocalvarsym* x = local("x", s64real_type);
  tnode* chain = callparanode_class->create_para(
      load(x), callparanode_class->create_para(load(x), callparanode_class->create_para(load(x), nullptr)));
  tinlinenode* fma = checked_in_place(new tunfoldedinlinenode(in_fma_double, false, chain));
  EXPECT_EQ(fma->first_pass(), nullptr);
  // Read before the Sqr node is built, so the message can only come from the multiply-add.
  EXPECT_EQ(shown_message_numbers(), "6056;");

  tinlinenode* sqr = intrinsic(in_sqr_real, load(x));
  keep(sqr);
  EXPECT_EQ(sqr->check_types(), nullptr);
  EXPECT_ANY_THROW(sqr->first_pass());
  // The number is recorded even though the call throws, and the exact comparison also shows that
  // the multiply-add raised no internal error.
  EXPECT_EQ(internal_errors, std::vector<std::int32_t>{2011092401});
}

}  // namespace
}  // namespace qxc
