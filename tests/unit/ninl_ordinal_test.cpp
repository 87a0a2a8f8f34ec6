// Tests of the ordinal, set, bound and size intrinsics and of the folding of
// constant intrinsics: folded values with their range messages, type-check
// messages, and the trees the first pass lowers them to.
#include <gtest/gtest.h>

#include <limits>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "driver/globals.h"
#include "driver/msgidx.h"
#include "nodes/nadd.h"
#include "nodes/ncal.h"
#include "nodes/ncon.h"
#include "nodes/ninl.h"
#include "nmat_fixture.h"
#include "scanner/scanner.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

using testing_nodes::enumeration;
using testing_nodes::normalised_dump;
using testing_nodes::load;
using testing_nodes::ord;
using testing_nodes::shown_message_numbers;

// With no next node this makes a chain of one. Chains are written here in the order the nodes hold
// them, last source argument first, so Inc(p, i) would have i in front if the parser built it.
tnode* para(tnode* value, tnode* next = nullptr) { return callparanode_class->create_para(value, next); }

// Takes the value as a double, so the tests can give only constants that a double holds, even
// where best_real_type is wider.
tnode* real(double value) { return realconstnode_class->create_real_constant(best_real_type, value); }

// Expected trees name the native integer types as "$S" (signed) and "$U"
// (unsigned).
std::string with_native_names(std::string text) {
  // Both placeholders are two characters long, which the replace call below relies on.
  const std::pair<const char*, tdef*> names[] = {{"$S", native_sint_type}, {"$U", native_uint_type}};
  for (const auto& [placeholder, type] : names) {
    const std::string name = type->type_display_name().str();
    // The search goes on from where the name was put in, so it ends only if the name does not
    // contain its own placeholder. On a build whose native type is Int64, "addn:$S(" becomes
    // "addn:Int64(".
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at))
      text.replace(at, 2, name);
  }
  return text;
}

// Offers two ways to test an intrinsic: folded calls the simplifier alone on a node prepared by
// hand, while intrinsic builds a node that a test then sends through the type check or the first
// pass.
class OrdinalIntrinsics : public testing_nodes::OperatorFixture {
 protected:
  void SetUp() override {
    OperatorFixture::SetUp();
    // Saved after the base class has set up, so a value set there is the one restored.
    saved_block_type_ = block_type;
  }
  void TearDown() override {
    // block_type is a global. The test of Pi changes it, and without this line the change would
    // reach the tests that run afterwards.
    block_type = saved_block_type_;
    OperatorFixture::TearDown();
  }

  // The simplifier's result for an intrinsic whose argument has been
  // checked and whose own type is `type`, after its type check; "nil" when
  // it keeps the node.
  std::string folded(tinlinenumber number, tnode* argument, tdef* type, bool after_first_pass = false,
                     bool is_constant = false) {
    // Parameter nodes are checked as a chain and a single argument as an ordinary node. A null
    // argument, as Pi has, needs no check at all.
    if (argument != nullptr && argument->nodetype == callparan)
      static_cast<tcallparanode*>(argument)->check_argument_chain();
    else if (argument != nullptr)
      check_types_in_place(argument);
    // The intrinsic itself is not type-checked, because that check could already replace the node
    // and the simplifier would not be seen on its own.
    auto* node = static_cast<tinlinenode*>(keep(create_inline_node(number, is_constant, argument)));
    // With its own check left out the node has no type yet, so the test supplies it. The
    // constant-expression cases pass null here and let the folding choose a type.
    node->resultdef = type;
    tnode* result = node->try_simplify(after_first_pass);
    // A null result means that the node stays as it is. The tests compare it as the text "nil",
    // which no dump of a node gives.
    if (result == nullptr) return "nil";
    // The result is a new tree that may have no types yet, and its check may replace the root. The
    // dump therefore reads the slot and not the old result pointer.
    tnode*& slot = keep(result);
    check_types_in_place(slot);
    return normalised_dump(slot);
  }

  // The node is not put under keep here; the caller hands it on to checked, lowered or keep.
  tnode* intrinsic(tinlinenumber number, tnode* argument) { return create_inline_node(number, false, argument); }

  std::string native() { return native_sint_type->type_display_name().str(); }

  // Holds a real value only between SetUp and TearDown.
  tblock_type saved_block_type_ = bt_none;
};

struct tfoldcase {
  const char* what;
  // A function and not a finished dump, because folding can report messages: they must appear
  // after run has cleared the list for this row.
  std::function<std::string()> fold;
  std::string expected;
  std::string messages;
};

void run(const tfoldcase& c) {
  // Clears what earlier rows left behind, both the messages and the error flag, so the order of
  // rows in a table does not matter.
  testing_symtable::shown_messages.clear();
  error_already_reported = false;
  // The fold has to happen before the message check below, since it is what produces the messages.
  EXPECT_EQ(c.fold(), c.expected) << c.what;
  EXPECT_EQ(shown_message_numbers(), c.messages) << c.what;
}

// ---------------------------------------------------------------------------
// Folding of constant arguments

TEST_F(OrdinalIntrinsics, ConstantWordPartsFold) {
  // The halves can be read off the hexadecimal digits: $1234 gives $34 = 52 and $12 = 18,
  // $12345678 gives $5678 = 22136 and $1234 = 4660. For $123456789A the low 32 bits are $3456789A
  // = 878082202 and the high part is $12 = 18.
  const tfoldcase cases[] = {
      {"lo(word)", [&] { return folded(in_lo_word, ord(0x1234, word_type), byte_type); }, "ordconstn:Byte 52", ""},
      {"hi(word)", [&] { return folded(in_hi_word, ord(0x1234, word_type), byte_type); }, "ordconstn:Byte 18", ""},
      {"lo(longint)", [&] { return folded(in_lo_long, ord(0x12345678, longint_type), word_type); },
       "ordconstn:Word 22136", ""},
      {"hi(longint)", [&] { return folded(in_hi_long, ord(0x12345678, longint_type), word_type); },
       "ordconstn:Word 4660", ""},
      {"lo(qword)", [&] { return folded(in_lo_qword, ord(0x123456789A, int64_type), ulong_type); },
       "ordconstn:DWord 878082202", ""},
      {"hi(qword)", [&] { return folded(in_hi_qword, ord(0x123456789A, int64_type), ulong_type); },
       "ordconstn:DWord 18", ""},
      {"lo of a variable stays", [&] { return folded(in_lo_long, var("v", longint_type), word_type); }, "nil", ""},
  };
  for (const auto& c : cases) run(c);
}

TEST_F(OrdinalIntrinsics, ConstantBitIntrinsicsFold) {
  // Zero has no set bit, so both scans give 255. $50 is 01010000 with bit 4 as its lowest. A
  // ShortInt -1 must be cut to 8 bits, or its sign bits would raise the result above 7. Rotations
  // also use the argument's width: $8001 turned left by one gives $0003, $81 turned right by four
  // gives $18 = 24, and a Word turned by 16 is unchanged. The shift by 0 needs no constant value
  // and returns the variable itself.
  const tfoldcase cases[] = {
      {"bsf of 0", [&] { return folded(in_bsf_x, ord(0, longint_type), byte_type); }, "ordconstn:Byte 255", ""},
      {"bsr of 0", [&] { return folded(in_bsr_x, ord(0, longint_type), byte_type); }, "ordconstn:Byte 255", ""},
      {"bsf of $50", [&] { return folded(in_bsf_x, ord(0x50, longint_type), byte_type); }, "ordconstn:Byte 4", ""},
      {"bsr of shortint -1 looks at 8 bits", [&] { return folded(in_bsr_x, ord(-1, shortint_type), byte_type); },
       "ordconstn:Byte 7", ""},
      {"popcnt of int64 -1", [&] { return folded(in_popcnt_x, ord(-1, int64_type), byte_type); },
       "ordconstn:Byte 64", ""},
      {"abs of -5", [&] { return folded(in_abs_long, ord(-5, longint_type), longint_type); },
       "ordconstn:LongInt 5", ""},
      {"ror of byte $01", [&] { return folded(in_ror_x, ord(1, byte_type), byte_type); }, "ordconstn:Byte 128", ""},
      {"rol of word $8001", [&] { return folded(in_rol_x, ord(0x8001, word_type), word_type); },
       "ordconstn:Word 3", ""},
      // The chains hold the count first, then the value.
      {"ror of byte $81 by 4", [&] { return folded(in_ror_x_y, para(ord(4, longint_type), para(ord(0x81, byte_type))), byte_type); },
       "ordconstn:Byte 24", ""},
      {"rol by a multiple of the width",
       [&] { return folded(in_rol_x_y, para(ord(16, longint_type), para(ord(0x1234, word_type))), word_type); },
       "ordconstn:Word 4660", ""},
      {"sar of shortint -8", [&] { return folded(in_sar_x, ord(-8, shortint_type), shortint_type); },
       "ordconstn:ShortInt -4", ""},
      {"sar of 64 by 3", [&] { return folded(in_sar_x_y, para(ord(3, longint_type), para(ord(64, longint_type))), longint_type); },
       "ordconstn:LongInt 8", ""},
      {"sar by 0 keeps the value",
       [&] { return folded(in_sar_x_y, para(ord(0, longint_type), para(var("s", longint_type))), longint_type); },
       "loadn:LongInt s", ""},
  };
  for (const auto& c : cases) run(c);
}

// A count with side effects is still evaluated unless the highest
// optimisation level allows dropping it.
TEST_F(OrdinalIntrinsics, RotatingZeroByACountWithSideEffectsNeedsLevel4) {
  // Builds a fresh tree on each call, since the same rotation is folded once before and once after
  // the switch is set.
  auto rotation = [&] {
    // Inc serves here only as an expression that changes a variable.
    tnode* count = intrinsic(in_inc_x, para(var("c", longint_type)));
    return folded(in_rol_x_y, para(count, para(ord(0, longint_type))), longint_type);
  };
  // Zero stays zero whatever the count is, so a count that is just a variable can be dropped at
  // any level.
  auto pure = [&] { return folded(in_rol_x_y, para(var("d", longint_type), para(ord(0, longint_type))), longint_type); };
  EXPECT_EQ(pure(), "ordconstn:LongInt 0");
  // Folding to 0 here would lose the change to c.
  EXPECT_EQ(rotation(), "nil");
  current_settings.optimizer_switches.include(cs_opt_level4);
  EXPECT_EQ(rotation(), "ordconstn:LongInt 0");
}

TEST_F(OrdinalIntrinsics, ConstantExpressionIntrinsicsFold) {
  // Without a type, results such as 9 and 7 take the small type ShortInt; with Int64 given and the
  // first pass marked as done, the type is kept. Swaps exchange the halves of the bit pattern:
  // $1234 becomes $3412 = 13330, and a SmallInt -2 is $FFFE, which becomes $FEFF = -257. Ptr gives
  // 2 * 16 + 5 = 37. Segment -1 with offset 20 would add up to 4, so its error must come from the
  // segment and not from the sum.
  const tfoldcase cases[] = {
      {"sqr of -3", [&] { return folded(in_const_sqr, ord(-3, longint_type), nullptr, false, true); },
       "ordconstn:ShortInt 9", ""},
      {"sqr keeps the node's type when asked",
       [&] { return folded(in_const_sqr, ord(-3, longint_type), int64_type, true, true); }, "ordconstn:Int64 9", ""},
      {"abs of -7", [&] { return folded(in_const_abs, ord(-7, longint_type), nullptr, false, true); },
       "ordconstn:ShortInt 7", ""},
      {"odd of 7", [&] { return folded(in_const_odd, ord(7, longint_type), nullptr, false, true); },
       "ordconstn:Boolean 1", ""},
      {"swap of word $1234", [&] { return folded(in_const_swap_word, ord(0x1234, word_type), nullptr, false, true); },
       "ordconstn:Word 13330", ""},
      {"swap of longword $12345678",
       [&] { return folded(in_const_swap_long, ord(0x12345678, ulong_type), nullptr, false, true); },
       "ordconstn:DWord 1450709556", ""},
      // A negative value swaps as its bit pattern of its type's size.
      {"swap of SmallInt -2", [&] { return folded(in_const_swap_word, ord(-2, smallint_type), nullptr, false, true); },
       "ordconstn:SmallInt -257", ""},
      {"swap of LongInt -2", [&] { return folded(in_const_swap_long, ord(-2, longint_type), nullptr, false, true); },
       "ordconstn:LongInt -65537", ""},
      {"swap of Int64 -2", [&] { return folded(in_const_swap_qword, ord(-2, int64_type), nullptr, false, true); },
       "ordconstn:Int64 -4294967297", ""},
      // The chain holds the offset first, then the segment.
      {"ptr of segment and offset",
       [&] { return folded(in_const_ptr, para(ord(5, longint_type), para(ord(2, longint_type))), nullptr, false, true); },
       "pointerconstn:^untyped 37", ""},
      {"ptr of a negative segment",
       [&] { return folded(in_const_ptr, para(ord(20, longint_type), para(ord(-1, longint_type))), nullptr, false, true); },
       "errorn!:<erroneous type>", "3035;"},
      {"a real argument", [&] { return folded(in_const_sqr, real(2.0), nullptr, false, true); }, "errorn!:<erroneous type>",
       "4005;"},
      {"a variable argument", [&] { return folded(in_const_abs, var("a", longint_type), nullptr, false, true); },
       "errorn!:<erroneous type>", "3203;"},
  };
  for (const auto& c : cases) run(c);
}

TEST_F(OrdinalIntrinsics, RealToIntegerFoldsWithItsRangeMessage) {
  // Trunc cuts towards zero, and Round takes a half to the even neighbour: 2.5 gives 2 and 3.5
  // gives 4. Values outside Int64 give message 4109 and the constant 1 in place of a result. The
  // bound -2^63 is exact in a double and still valid. NaN is neither below nor above a bound, so a
  // test made only of such comparisons would let it through.
  const tfoldcase cases[] = {
      {"trunc of -2.7", [&] { return folded(in_trunc_real, real(-2.7), int64_type); }, "ordconstn:Int64 -2", ""},
      {"round of 2.5 to even", [&] { return folded(in_round_real, real(2.5), int64_type); }, "ordconstn:Int64 2", ""},
      {"round of 3.5 to even", [&] { return folded(in_round_real, real(3.5), int64_type); }, "ordconstn:Int64 4", ""},
      {"round after the first pass stays", [&] { return folded(in_round_real, real(3.5), int64_type, true); }, "nil",
       ""},
      {"trunc of 1e19", [&] { return folded(in_trunc_real, real(1e19), int64_type); }, "ordconstn:Int64 1", "4109;"},
      {"round of -1e19", [&] { return folded(in_round_real, real(-1e19), int64_type); }, "ordconstn:Int64 1",
       "4109;"},
      {"trunc of an integer constant", [&] { return folded(in_trunc_real, ord(7, longint_type), int64_type); },
       "ordconstn:Int64 7", ""},
      {"trunc of -2^63 is the lowest Int64",
       [&] { return folded(in_trunc_real, real(-9223372036854775808.0), int64_type); },
       "ordconstn:Int64 -9223372036854775808", ""},
      {"trunc of NaN", [&] { return folded(in_trunc_real, real(std::numeric_limits<double>::quiet_NaN()), int64_type); },
       "ordconstn:Int64 1", "4109;"},
      {"round of NaN", [&] { return folded(in_round_real, real(std::numeric_limits<double>::quiet_NaN()), int64_type); },
       "ordconstn:Int64 1", "4109;"},
      {"trunc of infinity",
       [&] { return folded(in_trunc_real, real(std::numeric_limits<double>::infinity()), int64_type); },
       "ordconstn:Int64 1", "4109;"},
  };
  for (const auto& c : cases) run(c);
}

TEST_F(OrdinalIntrinsics, FloatingPointFunctionsFold) {
  // The name is read at run time because the best real type depends on the target.
  const std::string real_name = best_real_type->type_display_name().str();
  // Argument and result both have the best real type, so the cases vary only in the intrinsic and
  // the value.
  auto value_of = [&](tinlinenumber number, double x) -> std::string {
    std::string dump = folded(number, real(x), best_real_type);
    return dump;
  };
  EXPECT_EQ(value_of(in_sqr_real, 3.0), "realconstn:" + real_name + " 9");
  // The fraction keeps the sign of the argument, and the integer part is cut towards zero: -2.5
  // splits into -2 and -0.5.
  EXPECT_EQ(value_of(in_frac_real, -2.5), "realconstn:" + real_name + " -0.5");
  EXPECT_EQ(value_of(in_int_real, -2.5), "realconstn:" + real_name + " -2");

  // Without errors on constants the host's special values result.
  EXPECT_EQ(value_of(in_sqrt_real, -1.0), "realconstn:" + real_name + " nan");
  // These two calls use the same arguments as the error rows below, so the switch alone makes the
  // difference.
  EXPECT_EQ(value_of(in_ln_real, 0.0), "realconstn:" + real_name + " -inf");
  EXPECT_EQ(shown_message_numbers(), "");

  // Set only after the calls above, which expect it to be off.
  current_settings.local_switches.include(cs_ieee_errors);
  // With the switch on, the fold still gives a constant, 0, so that checking can go on after the
  // message. An argument outside the function's domain is reported as 4027, while exp(1e6), whose
  // result is too large, gives 3035.
  const tfoldcase errors[] = {
      {"sqrt of -1", [&] { return value_of(in_sqrt_real, -1.0); }, "realconstn:" + real_name + " 0", "4027;"},
      {"ln of 0", [&] { return value_of(in_ln_real, 0.0); }, "realconstn:" + real_name + " 0", "4027;"},
      {"exp of 1e6", [&] { return value_of(in_exp_real, 1e6); }, "realconstn:" + real_name + " 0", "3035;"},
  };
  for (const auto& c : errors) run(c);
}

TEST_F(OrdinalIntrinsics, PiFoldsOnlyInAConstantDeclaration) {
  // In a body the intrinsic is kept as a node; the same call folds once the block type says that a
  // constant is being declared.
  block_type = bt_body;
  EXPECT_EQ(folded(in_pi_real, nullptr, best_real_type), "nil");
  block_type = bt_const;
  const std::string dump = folded(in_pi_real, nullptr, best_real_type);
  // Only the start of the dump is compared, as the type's name after it depends on the target.
  EXPECT_EQ(dump.rfind("realconstn:", 0), 0U) << dump;
  // A few digits are enough here; how many are printed after them may vary with the precision of
  // the type.
  EXPECT_NE(dump.find("3.14159"), std::string::npos) << dump;
}

// ---------------------------------------------------------------------------
// Ord, Chr, Pred, Succ, Low and High

TEST_F(OrdinalIntrinsics, OrdAndChrBecomeConversions) {
  // The target type follows the argument's size: a Boolean or Char becomes a Byte, a LongBool a
  // LongInt. An integer needs no conversion, so the intrinsic disappears and its argument takes
  // its place. For a real the node stays, marked with "!" and given the erroneous type.
  const tfoldcase cases[] = {
      {"ord of a boolean", [&] { return checked(intrinsic(in_ord_x, var("b", boolean_type))); },
       "typeconvn:Byte(loadn:Boolean b)", ""},
      {"ord of a char", [&] { return checked(intrinsic(in_ord_x, var("c", char_type))); },
       "typeconvn:Byte(loadn:Char c)", ""},
      {"ord of a longbool", [&] { return checked(intrinsic(in_ord_x, var("l", longbool_type))); },
       "typeconvn:LongInt(loadn:LongBool l)", ""},
      {"ord of an integer is the integer", [&] { return checked(intrinsic(in_ord_x, var("i", smallint_type))); },
       "loadn:SmallInt i", ""},
      {"ord of a real", [&] { return checked(intrinsic(in_ord_x, var("r", best_real_type))); },
       "inlinen!:<erroneous type> in_ord_x(loadn:" + best_real_type->type_display_name().str() + " r)", "4007;"},
      {"chr of a byte", [&] { return checked(intrinsic(in_chr_byte, var("y", byte_type))); },
       "typeconvn:Char(loadn:Byte y)", ""},
  };
  for (const auto& c : cases) run(c);
}

TEST_F(OrdinalIntrinsics, PredAndSuccFoldIntoConstantsAndSums) {
  // The lowest Int64 is written as INT64_MIN because its digits without the sign do not fit a
  // signed 64-bit literal.
  auto lowest_int64 = [] {
    return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(INT64_MIN), int64_type, false);
  };
  // Values run from 0 to 2 without gaps, so BLUE is the last member and its successor would be 3.
  tenumdef* colour = enumeration({{"RED", 0}, {"GREEN", 1}, {"BLUE", 2}}, false);
  auto plus = [&](tnode* l, tnode* r) { return addnode_class->create_binary_operator(addn, l, r); };
  auto minus = [&](tnode* l, tnode* r) { return addnode_class->create_binary_operator(subn, l, r); };
  // A plain constant gets the type that fits the new value, while an enumeration constant keeps
  // its type, even for 3, which is reported as 4109. A constant already in a sum takes up the
  // step: x + 1 becomes x + 2, and y - 1 becomes y - 0, which is left as a subtraction. Going
  // below Low(Int64) fits no Int64, so that node stays and 3035 is reported.
  const tfoldcase cases[] = {
      {"succ of 5", [&] { return checked(intrinsic(in_succ_x, ord(5, longint_type))); }, "ordconstn:ShortInt 6", ""},
      {"pred of an enumeration constant", [&] { return checked(intrinsic(in_pred_x, ord(2, colour))); },
       "ordconstn:<enumeration type> 1", ""},
      {"succ of the last member", [&] { return checked(intrinsic(in_succ_x, ord(2, colour))); },
       "ordconstn:<enumeration type> 3", "4109;"},
      {"succ of x + 1",
       [&] { return checked(intrinsic(in_succ_x, plus(var("x", native_sint_type), ord(1, native_sint_type)))); },
       with_native_names("addn:$S(loadn:$S x, ordconstn:$S 2)"), ""},
      {"succ of x - 1",
       [&] { return checked(intrinsic(in_succ_x, minus(var("y", native_sint_type), ord(1, native_sint_type)))); },
       with_native_names("subn:$S(loadn:$S y, ordconstn:$S 0)"), ""},
      {"pred of Low(Int64)", [&] { return checked(intrinsic(in_pred_x, lowest_int64())); },
       "inlinen!:Int64 in_pred_x(ordconstn:Int64 -9223372036854775808)", "3035;"},
  };
  for (const auto& c : cases) run(c);
}

TEST_F(OrdinalIntrinsics, SuccOfAnEnumerationWithAssignedValuesIsAnErrorOutsideDelphiMode) {
  // The values 1 and 10 leave a gap, so adding one to LOW does not lead to HIGH.
  tenumdef* sparse = enumeration({{"LOW", 1}, {"HIGH", 10}}, true);
  // The tree does not matter in this test, so the dump is dropped and only the messages are
  // compared.
  checked(intrinsic(in_succ_x, var("e", sparse)));
  EXPECT_EQ(shown_message_numbers(), "4017;");

  // Without clearing both, the second half would still see 4017 from the first.
  testing_symtable::shown_messages.clear();
  error_already_reported = false;
  // The mode is read during the type check, so it has to be set before the next call.
  current_settings.mode_switches.include(m_delphi);
  checked(intrinsic(in_succ_x, var("f", sparse)));
  EXPECT_EQ(shown_message_numbers(), "");
}

TEST_F(OrdinalIntrinsics, LowAndHighFold) {
  tenumdef* sparse = enumeration({{"ONE", 1}, {"FIVE", 5}, {"NINE", 9}}, true);
  // The index runs from 3 to 7 in SmallInt while the elements are bytes. With two different types
  // the expected results show that the bounds carry the index type.
  auto* array = create<tarraydef>(3, 7, smallint_type);
  array->assign_element_def(byte_type);
  tstringdef* short10 = tstringdef::construct_short(10, true);
  tstringdef* ansi = tstringdef::construct_ansi(0, true);
  // The set's own range 0..31 is wider than the enumeration 1..9. Low must give 1, the first
  // member, and not 0.
  auto* set = create<tsetdef>(sparse, 0, 31, true);
  // The variables serve only for their types, so the result is a constant although no value is
  // known. High of a short string is its capacity, 10, and Low is 0, while an ansistring starts at
  // 1. An enumeration takes its bounds from the lowest and highest assigned values, here 1 and 9.
  const tfoldcase cases[] = {
      {"high of an enumeration with explicit values", [&] { return checked(intrinsic(in_high_x, var("e", sparse))); },
       "ordconstn:<enumeration type> 9", ""},
      {"low of an enumeration", [&] { return checked(intrinsic(in_low_x, var("f", sparse))); },
       "ordconstn:<enumeration type> 1", ""},
      {"low of an array", [&] { return checked(intrinsic(in_low_x, var("a", array))); }, "ordconstn:SmallInt 3", ""},
      {"high of an array", [&] { return checked(intrinsic(in_high_x, var("b", array))); }, "ordconstn:SmallInt 7", ""},
      {"high of a word", [&] { return checked(intrinsic(in_high_x, var("w", word_type))); }, "ordconstn:Word 65535",
       ""},
      {"low of a set of the enumeration", [&] { return checked(intrinsic(in_low_x, var("s", set))); },
       "ordconstn:<enumeration type> 1", ""},
      {"high of a short string", [&] { return checked(intrinsic(in_high_x, var("t", short10))); },
       "ordconstn:Byte 10", ""},
      {"low of a short string", [&] { return checked(intrinsic(in_low_x, var("u", short10))); }, "ordconstn:Byte 0",
       ""},
      {"low of an ansistring", [&] { return checked(intrinsic(in_low_x, var("v", ansi))); }, "ordconstn:Byte 1", ""},
      {"low of a real", [&] { return checked(intrinsic(in_low_x, var("r", best_real_type))); },
       "inlinen!:<erroneous type> in_low_x(loadn:" + best_real_type->type_display_name().str() + " r)", "4000;"},
  };
  for (const auto& c : cases) run(c);

  // Switched on after the table has run, because the ansistring row there expects the one-based
  // answer 1.
  current_settings.local_switches.include(cs_zerobasedstrings);
  EXPECT_EQ(checked(intrinsic(in_low_x, var("z", ansi))), "ordconstn:Byte 0");
}

// ---------------------------------------------------------------------------
// Type-check messages

TEST_F(OrdinalIntrinsics, TypeChecksReportWrongArguments) {
  auto* record = create<trecorddef>("R", create<trecordsymtable>("R", 0, 1, 8));
  // The object has no ancestor and no virtual methods are added to it, which leaves TypeOf with no
  // method table to point to.
  auto* plain_object = create<tobjectdef>(odt_object, shortstring("O"), nullptr, true);
  // A failed check leaves the intrinsic in the tree, marked with "!". Some intrinsics keep their
  // usual result type even so, such as Byte for Lo, while others get the erroneous type.
  const tfoldcase cases[] = {
      {"lo of a real", [&] { return checked(intrinsic(in_lo_word, var("r", best_real_type))); },
       "inlinen!:Byte in_lo_word(loadn:" + best_real_type->type_display_name().str() + " r)", "4005;"},
      {"inc without arguments", [&] { return checked(intrinsic(in_inc_x, nullptr)); }, "inlinen!:untyped in_inc_x", "4000;"},
      {"inc of a record", [&] { return checked(intrinsic(in_inc_x, para(var("g", record)))); },
       "inlinen!:untyped in_inc_x(callparan:<record type>(loadn:<record type> g))", "4007;"},
      {"inc by a real", [&] { return checked(intrinsic(in_inc_x, para(var("h", longint_type), para(real(1.5))))); },
       "", "4007;"},
      {"include into a non-set",
       [&] { return checked(intrinsic(in_include_x_y, para(var("k", longint_type), para(ord(1, longint_type))))); }, "",
       "4000;"},
      {"typeof of an object without a method table", [&] { return checked(intrinsic(in_typeof_x, var("o", plain_object))); },
       "inlinen!:^untyped in_typeof_x(loadn:<Currently Parsed Class> o)", "4118;"},
  };
  // This loop does the work of run by itself, because run compares the tree for every row and some
  // rows here are only about their message.
  for (const auto& c : cases) {
    testing_symtable::shown_messages.clear();
    error_already_reported = false;
    const std::string dump = c.fold();
    // An empty expected tree means that the row leaves the tree open; the fold above has still
    // run, so the messages are compared either way.
    if (!c.expected.empty()) {
      EXPECT_EQ(dump, c.expected) << c.what;
    }
    EXPECT_EQ(shown_message_numbers(), c.messages) << c.what;
  }
}

TEST_F(OrdinalIntrinsics, LoHiOfALongIntWarnsInDelphiMode) {
  current_settings.mode_switches.include(m_delphi);
  // The tree has no "!" mark and keeps its Word result, so message 4022 only informs and does not
  // stop the node from being used.
  EXPECT_EQ(checked(intrinsic(in_lo_long, var("l", longint_type))), "inlinen:Word in_lo_long(loadn:LongInt l)");
  EXPECT_EQ(shown_message_numbers(), "4022;");
}

// ---------------------------------------------------------------------------
// Lowering

struct tlowercase {
  const char* what;
  bool checks;  // range checking on
  // Called after the range-check switch has been set for the row, so the whole life of the tree
  // falls under one setting.
  std::function<tnode*()> build;
  std::string expected;
};

TEST_F(OrdinalIntrinsics, LoweredTrees) {
  // The range 0..2 is smaller than the type that holds it, so a checked Inc has to test against
  // the members and not only the storage size.
  tenumdef* colour = enumeration({{"RED", 0}, {"GREEN", 1}, {"BLUE", 2}}, false);
  auto* bytes = create<tpointerdef>(byte_type);
  auto* set = create<tsetdef>(byte_type, 0, 255, true);
  const std::string ptr_sint = ptr_sint_type->type_display_name().str();
  // With checks on, Inc and Dec become an assignment: widen to a native integer, add or subtract,
  // then convert back. Inc of a Byte can use the unsigned type, but Dec of a Word needs the signed
  // one: 2 - 3 must become -1 to be seen as out of range. Enumerations and Char pass through
  // LongInt on the way back. Pointers stay intrinsic nodes either way, and only the unchecked form
  // converts the step to the pointer-sized integer.
  const tlowercase cases[] = {
      {"inc of a byte stays", false, [&] { return intrinsic(in_inc_x, para(var("b", byte_type))); },
       "inlinen:untyped in_inc_x(callparan:Byte(loadn:Byte b))"},
      {"inc of a byte, checked", true, [&] { return intrinsic(in_inc_x, para(var("c", byte_type))); },
       "blockn:untyped(statementn(nothingn:untyped), statementn(assignn:untyped(loadn:Byte c, "
       "typeconvn:Byte(addn:$U(typeconvn:$U(loadn:Byte c), ordconstn:$U 1)))))"},
      {"inc of a pointer by a smallint", false,
       [&] { return intrinsic(in_inc_x, para(var("p", bytes), para(var("i", smallint_type)))); },
       "inlinen:untyped in_inc_x(callparan:^Byte(loadn:^Byte p, callparan:SmallInt(typeconvn:" + ptr_sint +
           "(loadn:SmallInt i))))"},
      {"inc of a pointer stays when checked", true,
       [&] { return intrinsic(in_inc_x, para(var("q", bytes), para(var("j", smallint_type)))); },
       "inlinen:untyped in_inc_x(callparan:^Byte(loadn:^Byte q, callparan:SmallInt(loadn:SmallInt j)))"},
      {"inc of an enumeration, checked, through its range in 32 bits", true,
       [&] { return intrinsic(in_inc_x, para(var("e", colour))); },
       "blockn:untyped(statementn(nothingn:untyped), statementn(assignn:untyped(loadn:<enumeration type> e, "
       "typeconvn:<enumeration type>(typeconvn:LongInt(addn:$S(typeconvn:$S(loadn:<enumeration type> e), "
       "ordconstn:$S 1))))))"},
      {"dec of a word by 3, checked", true,
       [&] { return intrinsic(in_dec_x, para(var("w", word_type), para(ord(3, longint_type)))); },
       "blockn:untyped(statementn(nothingn:untyped), statementn(assignn:untyped(loadn:Word w, "
       "typeconvn:Word(subn:$S(typeconvn:$S(loadn:Word w), ordconstn:$S 3)))))"},
      {"succ of a char, checked", true, [&] { return intrinsic(in_succ_x, var("d", char_type)); },
       "typeconvn:Char(typeconvn:LongInt(addn:$S(typeconvn:$S(loadn:Char d), ordconstn:$S 1)))"},
      {"pred of a char stays unchecked", false, [&] { return intrinsic(in_pred_x, var("f", char_type)); },
       "inlinen:Char in_pred_x(loadn:Char f)"},
      {"include converts the element", false,
       [&] { return intrinsic(in_include_x_y, para(var("t", set), para(ord(3, longint_type)))); },
       "inlinen:untyped in_include_x_y(callparan:Set Of Byte(loadn:Set Of Byte t, callparan:LongInt(ordconstn:Byte "
       "3)))"},
  };
  for (const auto& c : cases) {
    // The switch is set or cleared explicitly for each row, because it lasts from one row to the
    // next and the table mixes both settings.
    if (c.checks)
      current_settings.local_switches.include(cs_check_range);
    else
      current_settings.local_switches.exclude(cs_check_range);
    // The placeholders are replaced on the expected side only; the dump already has the real type
    // names.
    EXPECT_EQ(lowered(c.build()), with_native_names(c.expected)) << c.what;
    EXPECT_EQ(shown_message_numbers(), "") << c.what;
  }
}

// The sum goes back into the variable through a conversion that checks the
// range: the only conversion left around it must not be internal.
TEST_F(OrdinalIntrinsics, CheckedIncConvertsTheSumWithARangeCheck) {
  current_settings.local_switches.include(cs_check_range);
  // The reference lets the first pass put the block in place of the intrinsic, where the next
  // lines look for it.
  tnode*& slot = keep(intrinsic(in_inc_x, para(var("b", byte_type))));
  first_pass_in_place(slot);
  // An assertion that stops the test, since the cast below is valid only for a block. The checks
  // further down guard their casts in the same way.
  ASSERT_EQ(slot->nodetype, blockn);
  // The block begins with an empty statement, so the assignment is found from the end.
  tstatementnode* last = last_statement_of_block(static_cast<tblocknode*>(slot));
  ASSERT_NE(last, nullptr);
  ASSERT_EQ(last->left->nodetype, assignn);
  tnode* value = static_cast<tbinarynode*>(last->left)->right;
  ASSERT_EQ(value->nodetype, typeconvn) << normalised_dump(value);
  // For b = 255 the sum is 256 in the wider type; this conversion is the place where that is
  // noticed.
  EXPECT_FALSE(value->flags.contains(nf_internal));
}

// A variable reached through several dereferences is evaluated once: its
// address goes into a temp.
TEST_F(OrdinalIntrinsics, CheckedIncOfACostlyVariableGoesThroughItsAddress) {
  current_settings.local_switches.include(cs_check_range);
  // Three pointer types, one on top of the other, so that q^^^ is a Byte behind three loads.
  auto* bytes = create<tpointerdef>(byte_type);
  auto* to_bytes = create<tpointerdef>(bytes);
  auto* to_to_bytes = create<tpointerdef>(to_bytes);
  using testing_nodes::deref;
  // The range check is on, so the variable is needed twice: once to read the old value and once to
  // store the new one. The expected tree walks the three pointers a single time, to take the
  // address.
  const std::string dump = lowered(intrinsic(in_inc_x, para(deref(deref(deref(var("q", to_to_bytes)))))));
  const std::string size = std::to_string(void_pointer_type->byte_size());
  // The temp is an untyped pointer, so both uses convert the dereferenced temp back to Byte.
  // Reading and writing through one saved address means that both reach the same byte, and the
  // temp is deleted only after the assignment.
  EXPECT_EQ(dump, with_native_names(
                      "blockn:untyped(statementn(nothingn:untyped), statementn(tempcreaten:untyped size=" + size +
                      "), statementn(assignn:untyped(temprefn:^untyped, addrn:^untyped(derefn:Byte(derefn:^Byte("
                      "derefn:^^Byte(loadn:^^^Byte q)))))), statementn(assignn:untyped(typeconvn:Byte(derefn:untyped("
                      "temprefn:^untyped)), typeconvn:Byte(addn:$U(typeconvn:$U(typeconvn:Byte(derefn:untyped("
                      "temprefn:^untyped))), ordconstn:$U 1)))), statementn(tempdeleten:untyped))"));
}

// An open-array value parameter has its size only at run time: the element
// count from the hidden high parameter times the element size.
TEST_F(OrdinalIntrinsics, SizeOfAnOpenArrayMultipliesItsCountByTheElementSize) {
  // An open array has no fixed upper bound, so a constant size is not possible.
  tarraydef* words = tarraydef::construct_open();
  words->assign_element_def(word_type);
  auto* parameter = new tparavarsym("a", 1, vs_value, words, tvaroptions{});
  // Nothing here links this symbol to the array except its name, "$high" with the parameter's name
  // in upper case, and its place in the same table. Renaming one of the two means renaming the
  // other.
  auto* high = new tparavarsym("$highA", 2, vs_value, ptr_sint_type, tvaroptions{});
  // Both symbols must be in the routine's table before the type check of SizeOf, which refers to
  // the hidden one.
  routine_->local_table->insert_symbol(parameter, false);
  routine_->local_table->insert_symbol(high, false);
  const std::string ptr_sint = ptr_sint_type->type_display_name().str();
  // The hidden parameter holds the highest index, counted from 0, so the count is one more. For an
  // array of 5 words it is 4, and (4 + 1) * 2 gives 10 bytes.
  EXPECT_EQ(checked(intrinsic(in_sizeof_x, load(parameter))),
            "muln:" + ptr_sint + "(addn:" + ptr_sint + "(loadn:" + ptr_sint + " $highA, ordconstn:" + ptr_sint +
                " 1), ordconstn:" + ptr_sint + " 2)");
  EXPECT_EQ(shown_message_numbers(), "");
}

// High of an ansistring measures it; with zero-based strings one less.
TEST_F(OrdinalIntrinsics, HighOfAnAnsistringIsItsLength) {
  tstringdef* ansi = tstringdef::construct_ansi(0, true);
  // An ansistring has no fixed capacity, so unlike a short string it gives no constant here but a
  // Length node, read at run time.
  EXPECT_EQ(checked(intrinsic(in_high_x, var("s", ansi))), with_native_names("inlinen:$S in_length_x(loadn:AnsiString s)"));
  // With indexes from 0 the last character of a string of length 3 is at 2, so one is subtracted
  // from the length.
  current_settings.local_switches.include(cs_zerobasedstrings);
  EXPECT_EQ(checked(intrinsic(in_high_x, var("z", ansi))),
            with_native_names("subn:$S(inlinen:$S in_length_x(loadn:AnsiString z), ordconstn:$S 1)"));
}

}  // namespace
}  // namespace qxc
