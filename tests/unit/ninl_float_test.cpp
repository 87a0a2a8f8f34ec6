// Tests of the floating-point intrinsics: the argument and result types of
// their type check, the folding of constant arguments, and the helper calls
// of their first pass.
#include <gtest/gtest.h>

#include <cmath>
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
using testing_symtable::internal_errors;

// The intrinsic node without the folding that its type check runs last, so
// that a test sees what the family's own check made of the node.
class tunfoldedinlinenode : public tinlinenode {
  QXC_NODE_CLASS(tunfoldedinlinenode, tinlinenode)

 public:
  using tinlinenode::tinlinenode;
  tnode* try_simplify(bool) override { return nullptr; }
};

class FloatIntrinsics : public testing_nodes::CallPassFixture {
 protected:
  void TearDown() override {
    block_type = saved_block_type_;
    CallPassFixture::TearDown();
  }

  // The intrinsic as the run-time library declares it: its one argument in
  // a parameter chain.
  tinlinenode* intrinsic(tinlinenumber number, tnode* argument) {
    return new tunfoldedinlinenode(number, false, callparanode_class->create_para(argument, nullptr));
  }
  tnode* real(double value, tdef* type = nullptr) {
    return realconstnode_class->create_real_constant(type != nullptr ? type : best_real_type, static_cast<bestreal>(value));
  }
  // The node's own type check, without the driver's simplification.
  tinlinenode* checked_in_place(tinlinenode* node) {
    keep(node);
    EXPECT_EQ(node->check_types(), nullptr);
    return node;
  }
  // The folded constant of a node whose argument is already typed.
  tnode* folded(tinlinenumber number, tnode* argument, bool after_first_pass = false) {
    tnode*& slot = keep(argument);
    check_types_in_place(slot);
    argument = slot;
    slot = nullptr;
    tinlinenode* node = intrinsic(number, argument);
    keep(node);
    tnode* result = node->simplify_float(after_first_pass);
    if (result == nullptr) return nullptr;
    tnode*& typed = keep(result);
    check_types_in_place(typed);
    return typed;
  }
  // The replacement that the node's first pass gives, after its type check.
  tnode* lowered(tinlinenode* node) {
    keep(node);
    EXPECT_EQ(node->check_types(), nullptr);
    tnode* replacement = node->first_pass();
    return replacement != nullptr ? keep(replacement) : nullptr;
  }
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
    std::function<tnode*()> argument;
    tdef* result;
    std::string argument_dump;
  };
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
    if (argument->resultdef == nullptr) check_types_in_place(argument);
    tinlinenode* node = checked_in_place(intrinsic(c.number, argument));
    EXPECT_EQ(node->resultdef, c.result);
    EXPECT_EQ(normalised_dump(static_cast<tcallparanode*>(node->left)->left), c.argument_dump);
  }
  EXPECT_EQ(shown_message_numbers(), "");
}

// The result of a fused multiply-add has the type of its last argument,
// the head of the chain.
TEST_F(FloatIntrinsics, FusedMultiplyAddTakesTheTypeOfItsLastArgument) {
  tlocalvarsym* a = local("a", s64real_type);
  tlocalvarsym* c = local("c", s32real_type);
  tnode* chain = callparanode_class->create_para(
      load(c), callparanode_class->create_para(load(a), callparanode_class->create_para(load(a), nullptr)));
  tinlinenode* node = checked_in_place(new tunfoldedinlinenode(in_fma_double, false, chain));
  EXPECT_EQ(node->resultdef, s32real_type);
}

// ---------------------------------------------------------------------------
// Folding

TEST_F(FloatIntrinsics, RealToIntegerFoldsWithinInt64) {
  struct tcase {
    tinlinenumber number;
    double value;
    std::string folded;
  };
  const tcase cases[] = {
      {in_round_real, 2.5, "ordconstn:Int64 2"},   {in_round_real, 3.5, "ordconstn:Int64 4"},
      {in_round_real, -2.5, "ordconstn:Int64 -2"}, {in_round_real, 2.6, "ordconstn:Int64 3"},
      {in_trunc_real, 2.9, "ordconstn:Int64 2"},   {in_trunc_real, -2.9, "ordconstn:Int64 -2"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(std::to_string(c.value));
    tnode* result = folded(c.number, real(c.value));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(normalised_dump(result), c.folded);
  }
  // An ordinal argument folds as well.
  EXPECT_EQ(normalised_dump(folded(in_trunc_real, ord(9, longint_type))), "ordconstn:Int64 9");
  EXPECT_EQ(shown_message_numbers(), "");
}

TEST_F(FloatIntrinsics, RealToIntegerOutsideInt64ReportsTheRangeAndYieldsOne) {
  for (tinlinenumber number : {in_trunc_real, in_round_real}) {
    for (double value : {1e19, -1e19, 9223372036854775808.0}) {
      SCOPED_TRACE(std::to_string(number) + " " + std::to_string(value));
      testing_symtable::shown_messages.clear();
      error_already_reported = false;
      tnode* result = folded(number, real(value));
      ASSERT_NE(result, nullptr);
      EXPECT_EQ(normalised_dump(result), "ordconstn:Int64 1");
      EXPECT_EQ(shown_message_numbers(), "4109;");
    }
  }
}

// Round is left to run time once the first pass is done; Trunc is not.
TEST_F(FloatIntrinsics, RoundFoldsOnlyBeforeTheFirstPass) {
  EXPECT_EQ(folded(in_round_real, real(2.5), true), nullptr);
  EXPECT_EQ(normalised_dump(folded(in_trunc_real, real(2.5), true)), "ordconstn:Int64 2");
}

TEST_F(FloatIntrinsics, FunctionsOfConstantsFold) {
  struct tcase {
    tinlinenumber number;
    double argument;
    double expected;
  };
  const tcase cases[] = {
      {in_frac_real, 2.75, 0.75},  {in_frac_real, -2.75, -0.75}, {in_int_real, -2.75, -2.0},
      {in_abs_real, -1.5, 1.5},    {in_sqr_real, -3.0, 9.0},     {in_sqrt_real, 6.25, 2.5},
      {in_exp_real, 0.0, 1.0},     {in_ln_real, 1.0, 0.0},       {in_cos_real, 0.0, 1.0},
      {in_sin_real, 0.0, 0.0},     {in_arctan_real, 1.0, std::atan(1.0)},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " " + std::to_string(c.argument));
    tnode* result = folded(c.number, real(c.argument));
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->nodetype, realconstn);
    EXPECT_EQ(result->resultdef, best_real_type);
    EXPECT_DOUBLE_EQ(static_cast<double>(static_cast<trealconstnode*>(result)->value_real), c.expected);
  }
  // A variable does not fold.
  tnode* variable = load(local("x", best_real_type));
  EXPECT_EQ(folded(in_sin_real, variable), nullptr);
}

// Square roots of negative numbers and logarithms of non-positive numbers:
// an error and 0 when constant errors are enabled, otherwise NaN or minus
// infinity.
TEST_F(FloatIntrinsics, IllegalMathConstants) {
  struct tcase {
    tinlinenumber number;
    double argument;
    bool errors;
    const char* messages;
    double expected;  // NaN for "not a number"
  };
  const double nan = std::nan("");
  const double minus_infinity = -HUGE_VAL;
  const tcase cases[] = {
      {in_sqrt_real, -1.0, false, "", nan},
      {in_sqrt_real, -1.0, true, "4027;", 0.0},
      {in_ln_real, 0.0, false, "", minus_infinity},
      {in_ln_real, -1.0, false, "", nan},
      {in_ln_real, 0.0, true, "4027;", 0.0},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " " + std::to_string(c.argument) + (c.errors ? " errors" : ""));
    testing_symtable::shown_messages.clear();
    error_already_reported = false;
    if (c.errors)
      current_settings.local_switches.include(cs_ieee_errors);
    else
      current_settings.local_switches.exclude(cs_ieee_errors);
    tnode* result = folded(c.number, real(c.argument));
    ASSERT_NE(result, nullptr);
    const double value = static_cast<double>(static_cast<trealconstnode*>(result)->value_real);
    if (std::isnan(c.expected))
      EXPECT_TRUE(std::isnan(value));
    else
      EXPECT_EQ(value, c.expected);
    EXPECT_EQ(shown_message_numbers(), c.messages);
  }
}

TEST_F(FloatIntrinsics, ExpOverflowIsAnErrorOnlyWithConstantErrors) {
  current_settings.local_switches.include(cs_ieee_errors);
  tnode* result = folded(in_exp_real, real(100000.0));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(static_cast<double>(static_cast<trealconstnode*>(result)->value_real), 0.0);
  EXPECT_EQ(shown_message_numbers(), "3035;");
}

// Pi folds in a constant declaration; elsewhere its first pass makes the
// constant.
TEST_F(FloatIntrinsics, PiFoldsInConstantDeclarationsAndInTheFirstPass) {
  tinlinenode* pi = checked_in_place(new tunfoldedinlinenode(in_pi_real, false, nullptr));
  EXPECT_EQ(pi->resultdef, best_real_type);
  block_type = bt_body;
  EXPECT_EQ(pi->simplify_float(false), nullptr);
  block_type = bt_const;
  tnode* constant = keep(pi->simplify_float(false));
  ASSERT_NE(constant, nullptr);
  EXPECT_DOUBLE_EQ(static_cast<double>(static_cast<trealconstnode*>(constant)->value_real), 3.141592653589793);
  tnode* at_run_time = keep(pi->first_pass());
  ASSERT_NE(at_run_time, nullptr);
  EXPECT_EQ(at_run_time->nodetype, realconstn);
}

// ---------------------------------------------------------------------------
// First pass

TEST_F(FloatIntrinsics, GenericFirstPassCallsTheHelpers) {
  tlocalvarsym* x = local("x", best_real_type);
  const std::string b = best();
  const std::string argument = "callparan(loadn:" + b + " x)";
  struct tcase {
    tinlinenumber number;
    std::string lowered;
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
    tnode* call = result->nodetype == typeconvn ? static_cast<ttypeconvnode*>(result)->left : result;
    EXPECT_EQ(static_cast<tcallnode*>(call)->call_flags.contains(cnf_check_fpu_exceptions), c.checked);
  }
  EXPECT_TRUE(internal_errors.empty());
}

TEST_F(FloatIntrinsics, SoftFloatSqrtGoesThroughTheOperandRecord) {
  current_settings.module_switches.include(cs_fp_emulation);
  struct tcase {
    tdef* type;
    const char* lowered;
  };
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

TEST_F(FloatIntrinsics, GenericSqrAndFmaAreNotAvailable) {
  tlocalvarsym* x = local("x", s64real_type);
  tnode* chain = callparanode_class->create_para(
      load(x), callparanode_class->create_para(load(x), callparanode_class->create_para(load(x), nullptr)));
  tinlinenode* fma = checked_in_place(new tunfoldedinlinenode(in_fma_double, false, chain));
  EXPECT_EQ(fma->first_pass(), nullptr);
  EXPECT_EQ(shown_message_numbers(), "6056;");

  tinlinenode* sqr = intrinsic(in_sqr_real, load(x));
  keep(sqr);
  EXPECT_EQ(sqr->check_types(), nullptr);
  EXPECT_ANY_THROW(sqr->first_pass());
  EXPECT_EQ(internal_errors, std::vector<std::int32_t>{2011092401});
}

}  // namespace
}  // namespace qxc
