// Tests of the folding of binary operators: constants of every kind, the
// messages of folding, and the rewrites of operand patterns.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/widechars.h"
#include "nodes/compinnr.h"
#include "nodes/nadd.h"
#include "nodes/ncal.h"
#include "nodes/ncon.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/ncnv.h"
#include "nodes/nmat.h"
#include "nodes/passdriver.h"
#include "nodetestkit.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

using testing_nodes::deref;
using testing_nodes::load;
using testing_nodes::normalised_dump;
using testing_nodes::ord;
using testing_nodes::shown_message_numbers;
using testing_symtable::internal_errors;
using testing_symtable::shown_messages;

class Folding : public testing_nodes::RoutineBodyFixture {
 protected:
  void SetUp() override {
    RoutineBodyFixture::SetUp();
    current_settings.optimizer_switches = toptimizerswitches{};
    current_settings.local_switches.exclude(cs_ieee_errors);
    current_settings.local_switches.exclude(cs_check_range);
    current_settings.local_switches.exclude(cs_full_boolean_eval);
    i = local("i", longint_type);
    b = local("b", boolean_type);
    ok = local("ok", boolean_type);
    r = local("r", s64real_type);
    pb = local("pb", cpointerdef->construct(boolean_type, true));
    w = local("w", ulong_type);
    small = local("small", byte_type);
  }

  // The operator over two operands, each type-checked unless it already
  // has a type, with the result type the operator's type check gives.
  taddnode* op(tnodetype nodetype, tnode* left, tnode* right, tdef* resultdef) {
    if (left->resultdef == nullptr) check_types_in_place(left);
    if (right->resultdef == nullptr) check_types_in_place(right);
    auto* node = static_cast<taddnode*>(addnode_class->create_binary_operator(nodetype, left, right));
    node->resultdef = resultdef;
    node->floatcalcdef = is_float_type(resultdef) ? resultdef : best_real_type;
    node->localswitches = current_settings.local_switches;
    return node;
  }

  // The folded tree as the type-check driver leaves it: the replacement
  // type-checked, or the operator itself when nothing replaced it.  An
  // intrinsic is shown as built: its check belongs to its own family.
  tnode* fold(taddnode* node, bool forinline = false) {
    tnode*& slot = keep(node);
    tnode* result = node->try_simplify(forinline);
    if (result == nullptr) return slot;
    delete slot;
    slot = result;
    if (slot->nodetype != inlinen) check_types_in_place(slot);
    return slot;
  }

  tnode* real(bestreal v, tdef* type = nullptr) {
    return realconstnode_class->create_real_constant(type != nullptr ? type : s64real_type, v);
  }
  tnode* text(const char* s) { return stringconstnode_class->create_from_shortstring(shortstring(s)); }
  tnode* character(char c) { return ord(static_cast<unsigned char>(c), char_type); }
  tnode* truth(bool v) { return ord(v ? 1 : 0, boolean_type); }
  tnode* pointer(aword v) { return pointerconstnode_class->create_pointer_constant(v, char_pointer_type); }
  tnode* set_of(std::initializer_list<int> members) {
    std::uint8_t data[set_constant_bytes] = {};
    for (int m : members) data[m / 8] = static_cast<std::uint8_t>(data[m / 8] | (1u << (m % 8)));
    auto* def = create<tsetdef>(byte_type, 0, 255, true);
    return setconstnode_class->create_set_constant(data, def);
  }
  tnode* wide(const char* s) {
    tcompilerwidecharptr w = nullptr;
    widestring_create(w);
    for (const char* c = s; *c != 0; ++c) widestring_append_unit(w, static_cast<tcompilerwidechar>(*c));
    tnode* n = stringconstnode_class->create_from_widestring(w);
    widestring_free(w);
    return n;
  }
  tnode* shift(tnodetype kind, tnode* value, std::int64_t count) {
    tnode* n = shlshrnode_class->create_binary_operator(kind, value, ord(count, shortint_type));
    check_types_in_place(n);
    return n;
  }
  tnode* big(std::uint64_t value) {
    return ordconstnode_class->create_ordinal_constant(constexprint_from_qword(value), qword_type, false);
  }
  // The value widened implicitly, as the type check widens an operand.
  tnode* widened(tnode* value, tdef* type) {
    check_types_in_place(value);
    wrap_in_type_conversion(value, type);
    check_types_in_place(value);
    return value;
  }
  // A call-like operand that must be evaluated: an increment.
  tnode* side_effect() {
    tnode* n = inlinenode_class->create_intrinsic(in_inc_x, false, nullptr);
    n->resultdef = longint_type;
    return n;
  }

  tlocalvarsym* i = nullptr;
  tlocalvarsym* b = nullptr;
  tlocalvarsym* ok = nullptr;
  tlocalvarsym* r = nullptr;
  tlocalvarsym* pb = nullptr;
  tlocalvarsym* w = nullptr;
  tlocalvarsym* small = nullptr;
};

// ---------------------------------------------------------------------------
// Constants and rewrites as a table of expression and folded tree.

struct tfoldrow {
  const char* what;
  toptimizerswitches optimizer;
  std::function<taddnode*()> build;
  std::string folded;  // empty: the operator stays
  bool after_type_check = false;  // folded as the first pass folds, not the type check
};

TEST_F(Folding, OperatorsFoldToTheirEquivalents) {
  // Shift counts are native integers.
  const std::string count = "ordconstn:" + std::string(native_sint_type->type_display_name().view());
  const toptimizerswitches none{};
  const toptimizerswitches o2{cs_opt_level2};
  const toptimizerswitches o3{cs_opt_level2, cs_opt_level3};
  const toptimizerswitches fast{cs_opt_fastmath};
  const tfoldrow rows[] = {
      {"200 + 100 takes the smallest type holding 300", none,
       [&] { return op(addn, ord(200, byte_type), ord(100, byte_type), longint_type); }, "ordconstn:SmallInt 300"},
      {"-5 * 3", none, [&] { return op(muln, ord(-5, longint_type), ord(3, longint_type), longint_type); },
       "ordconstn:ShortInt -15"},
      {"7 and 12", none, [&] { return op(andn, ord(7, longint_type), ord(12, longint_type), longint_type); },
       "ordconstn:ShortInt 4"},
      {"3 < 4 with mixed signs", none, [&] { return op(ltn, ord(-3, longint_type), ord(4, qword_type), boolean_type); },
       "ordconstn:Boolean 1"},
      {"True xor True", none, [&] { return op(xorn, truth(true), truth(true), boolean_type); }, "ordconstn:Boolean 0"},
      {"7 / 2 in the real calculation type", none,
       [&] { return op(slashn, ord(7, longint_type), ord(2, longint_type), s64real_type); }, "realconstn:Double 3.5"},
      {"pointer constant + 3", none, [&] { return op(addn, pointer(16), ord(3, longint_type), char_pointer_type); },
       "pointerconstn:^Char 19"},
      {"1.5 + 2.25", none, [&] { return op(addn, real(1.5), real(2.25), s64real_type); }, "realconstn:Double 3.75"},
      {"1.5 < 2.25", none, [&] { return op(ltn, real(1.5), real(2.25), boolean_type); }, "ordconstn:Boolean 1"},
      {"0.0 ** 0.0 is one", none, [&] { return op(starstarn, real(0.0), real(0.0), s64real_type); },
       "realconstn:Double 1"},
      {"0.0 ** 2.0 is zero", none, [&] { return op(starstarn, real(0.0), real(2.0), s64real_type); },
       "realconstn:Double 0"},
      {"'ab' + 'c'", none, [&] { return op(addn, text("ab"), character('c'), shortstring_type); },
       "stringconstn:ShortString 'abc'"},
      {"'a' < 'b'", none, [&] { return op(ltn, character('a'), character('b'), boolean_type); }, "ordconstn:Boolean 1"},
      {"'ab' > 'a' by length", none, [&] { return op(gtn, text("ab"), text("a"), boolean_type); },
       "ordconstn:Boolean 1"},
      {"wide 'ab' < 'b' by units", none, [&] { return op(ltn, wide("ab"), wide("b"), boolean_type); },
       "ordconstn:Boolean 1"},
      {"wide 'ab' + 'c'", none, [&] { return op(addn, wide("ab"), wide("c"), unicodestring_type); },
       "stringconstn:UnicodeString units=3"},
      {"[1] <= [1, 2]", none, [&] { return op(lten, set_of({1}), set_of({1, 2}), boolean_type); },
       "ordconstn:Boolean 1"},
      {"[1, 2] = [2]", none, [&] { return op(equaln, set_of({1, 2}), set_of({2}), boolean_type); },
       "ordconstn:Boolean 0"},
      {"i + 0 is i", none, [&] { return op(addn, load(i), ord(0, longint_type), longint_type); },
       "loadn:LongInt i"},
      {"0 or i is i", none, [&] { return op(orn, ord(0, longint_type), load(i), longint_type); }, "loadn:LongInt i"},
      {"i * 1 is i", none, [&] { return op(muln, load(i), ord(1, longint_type), longint_type); }, "loadn:LongInt i"},
      {"i * 0 is 0", none, [&] { return op(muln, load(i), ord(0, longint_type), longint_type); },
       "ordconstn:LongInt 0"},
      {"0 and i is 0", none, [&] { return op(andn, ord(0, longint_type), load(i), longint_type); },
       "ordconstn:LongInt 0"},
      {"inc(...) * 0 is still evaluated", none,
       [&] { return op(muln, side_effect(), ord(0, longint_type), longint_type); },
       "muln:LongInt(inlinen:LongInt in_inc_x, ordconstn:LongInt 0)"},
      {"inc(...) * 0 is 0 at the highest level", {cs_opt_level4},
       [&] { return op(muln, side_effect(), ord(0, longint_type), longint_type); }, "ordconstn:LongInt 0"},
      {"r / 4.0 is r * 0.25", none, [&] { return op(slashn, load(r), real(4.0), s64real_type); },
       "muln:Double(loadn:Double r, realconstn:Double 0.25)"},
      {"r / -0.5 is r * -2", none, [&] { return op(slashn, load(r), real(-0.5), s64real_type); },
       "muln:Double(loadn:Double r, realconstn:Double -2)"},
      {"r / 3.0 stays without fast math", none, [&] { return op(slashn, load(r), real(3.0), s64real_type); },
       "slashn:Double(loadn:Double r, realconstn:Double 3)"},
      {"r / 3.0 with fast math", fast, [&] { return op(slashn, load(r), real(3.0), s64real_type); },
       "muln:Double(loadn:Double r, realconstn:Double 0.33333333333333331)"},
      {"r / 4 with fast math", fast, [&] { return op(slashn, load(r), ord(4, longint_type), s64real_type); },
       "muln:Double(loadn:Double r, realconstn:Double 0.25)"},
      {"r / 4 stays without fast math", none, [&] { return op(slashn, load(r), ord(4, longint_type), s64real_type); },
       "slashn:Double(loadn:Double r, ordconstn:LongInt 4)"},
      {"r / 4.0 in currency stays", fast,
       [&] { return op(slashn, load(r), real(4.0, s64currency_type), s64currency_type); },
       "slashn:Currency(loadn:Double r, realconstn:Currency 4)"},
      {"b xor True is not b", none, [&] { return op(xorn, load(b), truth(true), boolean_type); },
       "notn:Boolean(loadn:Boolean b)"},
      {"True xor b is not b", none, [&] { return op(xorn, truth(true), load(b), boolean_type); },
       "notn:Boolean(loadn:Boolean b)"},
      {"b xor False is b", none, [&] { return op(xorn, load(b), truth(false), boolean_type); }, "loadn:Boolean b"},
      {"(w shr 3) or (w shl 29) rotates right", o2,
       [&] { return op(orn, shift(shrn, load(w), 3), shift(shln, load(w), 29), ulong_type); },
       "inlinen in_ror_x_y(callparan(" + count + " 3, callparan(loadn:DWord w)))"},
      {"(w shl 29) or (w shr 3) rotates left", o2,
       [&] { return op(orn, shift(shln, load(w), 29), shift(shrn, load(w), 3), ulong_type); },
       "inlinen in_rol_x_y(callparan(" + count + " 29, callparan(loadn:DWord w)))"},
      {"(w shr 3) or (w shl 28) is no rotation", o2,
       [&] { return op(orn, shift(shrn, load(w), 3), shift(shln, load(w), 28), ulong_type); }, ""},
      {"small < 300 always holds", none, [&] { return op(ltn, load(small), ord(300, smallint_type), boolean_type); },
       "ordconstn:Boolean 1"},
      {"widened i < 2^64 - 13 always holds in the type check", none,
       [&] { return op(ltn, widened(load(i), qword_type), big(18446744073709551603u), boolean_type); },
       "ordconstn:Boolean 1"},
      {"widened i < 2^64 - 13 stays after it: the QWord of a negative i is beyond the constant", none,
       [&] { return op(ltn, widened(load(i), qword_type), big(18446744073709551603u), boolean_type); }, "", true},
      {"widened i < 2^62 always holds after the type check too: Int64 holds every LongInt", none,
       [&] { return op(ltn, widened(load(i), int64_type), ord(std::int64_t{1} << 62, int64_type), boolean_type); },
       "ordconstn:Boolean 1", true},
      {"small > 300 never holds", none, [&] { return op(gtn, load(small), ord(300, smallint_type), boolean_type); },
       "ordconstn:Boolean 0"},
      {"b and True is b", none, [&] { return op(andn, load(b), truth(true), boolean_type); }, "loadn:Boolean b"},
      {"b or True is True", none, [&] { return op(orn, load(b), truth(true), boolean_type); },
       "ordconstn:Boolean 1"},
      {"inc(...) or True is kept", none,
       [&] {
         tnode* call = side_effect();
         call->resultdef = boolean_type;
         return op(orn, call, truth(true), boolean_type);
       },
       "orn:Boolean(inlinen:Boolean in_inc_x, ordconstn:Boolean 1)"},
      {"False or b is b", none, [&] { return op(orn, truth(false), load(b), boolean_type); }, "loadn:Boolean b"},
      {"False and b is False", none, [&] { return op(andn, truth(false), load(b), boolean_type); },
       "ordconstn:Boolean 0"},
      {"i - i stays below level 3", o2, [&] { return op(subn, load(i), load(i), longint_type); },
       "subn:LongInt(loadn:LongInt i, loadn:LongInt i)"},
      {"i - i is 0 at level 3", o3, [&] { return op(subn, load(i), load(i), longint_type); }, "ordconstn:LongInt 0",
       true},
      {"i - i stays in the type check at level 3", o3, [&] { return op(subn, load(i), load(i), longint_type); },
       "subn:LongInt(loadn:LongInt i, loadn:LongInt i)"},
      {"i = i is True at level 3", o3, [&] { return op(equaln, load(i), load(i), boolean_type); },
       "ordconstn:Boolean 1", true},
      {"i or i is i at level 3", o3, [&] { return op(orn, load(i), load(i), longint_type); }, "loadn:LongInt i",
       true},
      {"w xor w is a LongWord 0 at level 3", o3, [&] { return op(xorn, load(w), load(w), ulong_type); },
       "ordconstn:DWord 0", true},
      {"b and b is b at level 2", o2, [&] { return op(andn, load(b), load(b), boolean_type); }, "loadn:Boolean b"},
      {"r * r is the square", o2, [&] { return op(muln, load(r), load(r), s64real_type); },
       "inlinen in_sqr_real(callparan(loadn:Double r))"},
      {"r * r stays without optimisation", none, [&] { return op(muln, load(r), load(r), s64real_type); },
       "muln:Double(loadn:Double r, loadn:Double r)"},
  };
  for (const tfoldrow& row : rows) {
    SCOPED_TRACE(row.what);
    current_settings.optimizer_switches = row.optimizer;
    shown_messages.clear();
    tnode* folded = fold(row.build(), row.after_type_check);
    if (!row.folded.empty()) {
      EXPECT_EQ(normalised_dump(folded), row.folded);
    } else {
      EXPECT_TRUE(folded->nodetype == orn || folded->nodetype == ltn) << normalised_dump(folded);
    }
    EXPECT_EQ(shown_message_numbers(), "");
  }
}

// The pointer difference and set rows depend on the target's integer and
// set type names; their values are checked here.
TEST_F(Folding, PointerDifferencesAndSetsFoldToTheirValues) {
  tnode* distance = fold(op(subn, pointer(10), pointer(4), ptr_sint_type));
  ASSERT_EQ(distance->nodetype, ordconstn);
  EXPECT_EQ(distance->resultdef, ptr_sint_type);
  EXPECT_EQ(constexprint_to_int64(static_cast<tordconstnode*>(distance)->value), 6);
  EXPECT_TRUE(internal_errors.empty());

  // The distance divided by the element size, as the type check builds it
  // for pointers to wider elements, is an ordinary integer constant too.
  taddnode* marked = op(subn, pointer(4), pointer(12), ptr_sint_type);
  marked->flags.include(nf_has_pointerdiv);
  tnode* backwards = fold(marked);
  ASSERT_EQ(backwards->nodetype, ordconstn);
  EXPECT_EQ(constexprint_to_int64(static_cast<tordconstnode*>(backwards)->value), -8);

  tdef* set_type = create<tsetdef>(byte_type, 0, 255, true);
  EXPECT_EQ(normalised_dump(fold(op(addn, set_of({1, 2}), set_of({3}), set_type))),
            "setconstn:" + std::string(set_type->type_display_name().view()) + " [1,2,3]");
  EXPECT_EQ(normalised_dump(fold(op(symdifn, set_of({1, 2}), set_of({2, 3}), set_type))),
            "setconstn:" + std::string(set_type->type_display_name().view()) + " [1,3]");
  EXPECT_EQ(normalised_dump(fold(op(subn, set_of({1, 2, 5}), set_of({2}), set_type))),
            "setconstn:" + std::string(set_type->type_display_name().view()) + " [1,5]");
  EXPECT_EQ(normalised_dump(fold(op(muln, set_of({1, 2, 5}), set_of({2, 5, 7}), set_type))),
            "setconstn:" + std::string(set_type->type_display_name().view()) + " [2,5]");
}

TEST_F(Folding, FoldedConstantsAreInternalOutsideInlining) {
  tnode* outside = fold(op(addn, ord(200, byte_type), ord(100, byte_type), longint_type));
  EXPECT_TRUE(outside->flags.contains(nf_internal));

  // While inlining the operator's own type is kept.
  tnode* inlined = fold(op(addn, ord(200, byte_type), ord(100, byte_type), longint_type), true);
  EXPECT_EQ(normalised_dump(inlined), "ordconstn:LongInt 300");
  EXPECT_FALSE(inlined->flags.contains(nf_internal));
}

// Negation: the unary minus may widen its operand to the native integer,
// but the negation keeps the type of the operator it replaces (an operator
// narrowed to 32 bits must not hand a 64-bit value to its user).
TEST_F(Folding, ZeroMinusAndTimesMinusOneNegate) {
  const std::function<taddnode*()> builds[] = {
      [&] { return op(subn, ord(0, longint_type), load(i), longint_type); },
      [&] { return op(muln, load(i), ord(-1, longint_type), longint_type); },
      [&] { return op(muln, ord(-1, longint_type), load(i), longint_type); },
  };
  for (const auto& build : builds) {
    tnode* folded = fold(build());
    const std::string dump = normalised_dump(folded);
    EXPECT_EQ(folded->resultdef, longint_type) << dump;
    EXPECT_NE(dump.find("unaryminusn"), std::string::npos) << dump;
    EXPECT_NE(dump.find("(loadn:LongInt i)"), std::string::npos) << dump;
  }
}

// x ** y of positive constants is exp(y * ln x), as exact as that formula.
TEST_F(Folding, PowersOfConstantsAreExponentialsOfLogarithms) {
  tnode* folded = fold(op(starstarn, real(2.0), real(3.0), s64real_type));
  ASSERT_EQ(folded->nodetype, realconstn);
  EXPECT_NEAR(static_cast<double>(static_cast<trealconstnode*>(folded)->value_real), 8.0, 1e-12);
}

// The operator's own type check ends with the folding.
TEST_F(Folding, TypeCheckEndsWithTheFolding) {
  tnode*& sum = keep(addnode_class->create_binary_operator(addn, ord(200, byte_type), ord(100, byte_type)));
  check_types_in_place(sum);
  EXPECT_EQ(normalised_dump(sum), "ordconstn:SmallInt 300");

  // Element lists beside a set operator are sets, and two constant sets fold.
  auto element_list = [](std::initializer_list<std::int64_t> values) {
    tnode* head = nullptr;
    for (auto it = std::rbegin(values); it != std::rend(values); ++it)
      head = arrayconstructornode_class->create_array_constructor(ord(*it, longint_type), head);
    return head;
  };
  tnode*& united = keep(addnode_class->create_binary_operator(addn, element_list({1, 2}), element_list({3})));
  check_types_in_place(united);
  ASSERT_EQ(united->nodetype, setconstn) << normalised_dump(united);
  EXPECT_EQ(normalised_dump(united).substr(normalised_dump(united).rfind(' ')), " [1,2,3]");
  EXPECT_EQ(shown_message_numbers(), "");
}

// ---------------------------------------------------------------------------
// Messages of folding.

struct tmessagerow {
  const char* what;
  std::function<void()> settings;
  std::function<taddnode*()> build;
  bool forinline;
  const char* folded;
  const char* messages;
};

TEST_F(Folding, FoldingReportsOverflowDivisionByZeroAndInvalidOperations) {
  auto none = [] {};
  const tmessagerow rows[] = {
      {"High(Int64) + 1 overflows to the constant 0", none,
       [&] { return op(addn, ord(INT64_MAX, int64_type), ord(1, int64_type), int64_type); }, false,
       "ordconstn:ShortInt 0", "3213;"},
      {"High(Int64) + 1 of the compiler's own constants wraps", none,
       [&] { return op(addn, ord(INT64_MAX, int64_type), ord(1, int64_type), int64_type); }, true,
       "ordconstn:Int64 -9223372036854775808", ""},
      {"2^62 * 3 of the compiler's own constants wraps to -2^62", none,
       [&] { return op(muln, ord(INT64_C(1) << 62, int64_type), ord(3, int64_type), int64_type); }, true,
       "ordconstn:Int64 -4611686018427387904", ""},
      {"Low(Int64) - 1 overflows", none,
       [&] { return op(subn, ord(INT64_MIN, int64_type), ord(1, int64_type), int64_type); }, false,
       "ordconstn:ShortInt 0", "3213;"},
      {"2^62 * -4 overflows", none,
       [&] { return op(muln, ord(INT64_C(1) << 62, int64_type), ord(-4, int64_type), int64_type); }, false,
       "ordconstn:ShortInt 0", "3213;"},
      {"1 / 0 with float errors", [] { current_settings.local_switches.include(cs_ieee_errors); },
       [&] { return op(slashn, ord(1, longint_type), ord(0, longint_type), s64real_type); }, false, nullptr,
       "3138;"},
      {"1.0 / 0.0 with float errors", [] { current_settings.local_switches.include(cs_ieee_errors); },
       [&] { return op(slashn, real(1.0), real(0.0), s64real_type); }, false, nullptr, "3138;"},
      {"1 / 0 without float errors is infinite", none,
       [&] { return op(slashn, ord(1, longint_type), ord(0, longint_type), s64real_type); }, false,
       "realconstn:Double inf", ""},
      {"(-2.0) ** 0.5", none, [&] { return op(starstarn, real(-2.0), real(0.5), s64real_type); }, false,
       "realconstn:Double 0", "3139;"},
      {"200 + 100 inlined into a range-checked Byte", [] { current_settings.local_switches.include(cs_check_range); },
       [&] { return op(addn, ord(200, byte_type), ord(100, byte_type), byte_type); }, true, nullptr, "4109;"},
  };
  for (const tmessagerow& row : rows) {
    SCOPED_TRACE(row.what);
    current_settings.local_switches.exclude(cs_ieee_errors);
    current_settings.local_switches.exclude(cs_check_range);
    row.settings();
    shown_messages.clear();
    error_already_reported = false;
    tnode* folded = fold(row.build(), row.forinline);
    if (row.folded != nullptr) {
      EXPECT_EQ(normalised_dump(folded), row.folded);
    }
    EXPECT_EQ(shown_message_numbers(), row.messages);
  }
}

TEST_F(Folding, DivisionByZeroGivesTheConstantOne) {
  current_settings.local_switches.include(cs_ieee_errors);
  tnode* folded = fold(op(slashn, ord(1, longint_type), ord(0, longint_type), s64real_type));
  ASSERT_EQ(folded->nodetype, realconstn);
  EXPECT_EQ(static_cast<trealconstnode*>(folded)->value_real, 1.0);
  EXPECT_EQ(folded->resultdef, best_real_type);
}

TEST_F(Folding, CurrencyMarkSurvivesRealFolding) {
  taddnode* node = op(addn, real(1.5, s64currency_type), real(2.0, s64currency_type), s64currency_type);
  node->flags.include(nf_is_currency);
  tnode* folded = fold(node);
  ASSERT_EQ(folded->nodetype, realconstn);
  EXPECT_TRUE(folded->flags.contains(nf_is_currency));
}

TEST_F(Folding, UnexpectedOperatorsOnConstantsAreInternalErrors) {
  struct row {
    const char* what;
    std::function<taddnode*()> build;
    std::int32_t code;
  };
  const row rows[] = {
      {"sets under <", [&] { return op(ltn, set_of({1}), set_of({2}), boolean_type); }, 2008022105},
      {"strings under *", [&] { return op(muln, text("a"), text("b"), shortstring_type); }, 2008022104},
      {"reals under or", [&] { return op(orn, real(1), real(2), s64real_type); }, 2008022102},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    internal_errors.clear();
    taddnode* node = c.build();
    keep(node);
    EXPECT_THROW(node->try_simplify(false), ECompilerAbort);
    ASSERT_EQ(internal_errors.size(), 1u);
    EXPECT_EQ(internal_errors[0], c.code);
  }
}

// ---------------------------------------------------------------------------
// Full evaluation of cheap boolean operands.

// After the first pass the operands have their locations; a cheap right
// operand of and/or is then evaluated without a jump, unless evaluating it
// could stop the program where the left operand guarded it.
TEST_F(Folding, CheapRightOperandsAreEvaluatedInFullOnlyWhenTheyCannotFault) {
  current_settings.optimizer_switches = toptimizerswitches{cs_opt_level2};
  auto located = [](tnode* n) {
    check_types_in_place(n);
    n->expectloc = LOC_REGISTER;
    return n;
  };

  taddnode* plain = op(andn, located(load(ok)), located(load(b)), boolean_type);
  tnode* full = fold(plain);
  ASSERT_EQ(full->nodetype, andn);
  EXPECT_NE(full, static_cast<tnode*>(plain));
  EXPECT_TRUE(full->localswitches.contains(cs_full_boolean_eval));
  EXPECT_EQ(normalised_dump(full), "andn:Boolean(loadn:Boolean ok, loadn:Boolean b)");

  // ok and pb^: pb may be nil exactly when ok is false.
  tnode* guarded = located(deref(load(pb)));
  taddnode* through_pointer = op(andn, located(load(ok)), guarded, boolean_type);
  tnode* kept = fold(through_pointer);
  EXPECT_EQ(kept, static_cast<tnode*>(through_pointer));
  EXPECT_FALSE(kept->localswitches.contains(cs_full_boolean_eval));

  // A range-checked comparison may fail as well.
  tnode* checked = located(op(equaln, located(load(i)), located(ord(3, longint_type)), boolean_type));
  checked->localswitches.include(cs_check_range);
  taddnode* with_check = op(orn, located(load(ok)), checked, boolean_type);
  EXPECT_EQ(fold(with_check), static_cast<tnode*>(with_check));

  // Operands whose value is a jump or flags are left alone.
  tnode* jump = located(load(b));
  jump->expectloc = LOC_JUMP;
  taddnode* jumping = op(orn, located(load(ok)), jump, boolean_type);
  EXPECT_EQ(fold(jumping), static_cast<tnode*>(jumping));
}

}  // namespace
}  // namespace qxc
