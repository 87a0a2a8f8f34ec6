// Tests of operator overloading: which operand types leave an operator to
// the user, which operator declarations are accepted, and how an operator
// node becomes the call of the operator routine (swapped, negated or
// reported when none fits).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/globals.h"
#include "htypechk_overload_fixture.h"
#include "nodes/htypechk.h"
#include "nodes/nmat.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"

namespace qxc {
namespace {

using testing_nodes::normalised_dump;
using testing_nodes::tparam;
using testing_symtable::shown_messages;

// An operator node of any kind over type-checked operands, standing for the
// operator nodes whose type checks ask for overloads.
class toperatorprobe : public tbinarynode {
  QXC_NODE_CLASS(toperatorprobe, tbinarynode)

  toperatorprobe(tnodetype kind, tnode* left, tnode* right) : tbinarynode(kind, left, right) {}
  explicit toperatorprobe(tnode_empty_tag e) : tbinarynode(e) {}
  // Returning nullptr without a look at the operands leaves the probe with no type rules of its
  // own, so what a test sees comes from the overload search it calls and not from a node's check.
  tnode* check_types() override { return nullptr; }
  tnode* first_pass() override { return nullptr; }
};

class tunaryprobe : public tunarynode {
  QXC_NODE_CLASS(tunaryprobe, tunarynode)

  tunaryprobe(tnodetype kind, tnode* operand) : tunarynode(kind, operand) {}
  explicit tunaryprobe(tnode_empty_tag e) : tunarynode(e) {}
  tnode* check_types() override { return nullptr; }
  tnode* first_pass() override { return nullptr; }
};

// Each test gets fresh types in the unit: two records and a class without a parent. binary() and
// unary() build a probe node over typed operands and hand it to run(), which makes one search and
// returns what became of the node.
class OperatorOverloading : public testing_nodes::OverloadFixture {
 protected:
  // The base goes first: record_type() and class_type() insert their types into `unit`, which is
  // null until the base has set it.
  void SetUp() override {
    OverloadFixture::SetUp();
    rec = record_type("TREC");
    other = record_type("TOTHER");
    cls = class_type("TOBJ", nullptr);
  }

  // A load of a new variable of the type, type-checked.
  tnode* value(tdef* type) {
    // A new variable for each operand means that two operands of one type are still separate trees
    // over separate symbols (v1, v2 and so on), so neither is shared when the search moves or
    // frees them.
    tnode* n = testing_nodes::load(variable(type));
    check_types_in_place(n);
    return n;
  }

  // Runs the binary search on a node of the kind over operands of the
  // types; the node left in the slot, its dump in `dump`.
  struct toutcome {
    // True does not mean that an operator was found: a search that reports an error and leaves a
    // nothingn node returns true as well. Tests therefore look at the node's kind too.
    bool result;
    std::string dump;
    // The node belongs to the fixture, through the slot that keep() handed out, and must not be
    // deleted by the test.
    tnode* node;
  };
  // Without flags the search may replace the node and show messages; ocf_check_only turns both
  // off. The operands are built in an order that C++ leaves open, so which of them gets the lower
  // variable number is not fixed, and no expectation may rest on it.
  toutcome binary(tnodetype kind, tdef* l, tdef* r, toverload_check_flags flags = {}) {
    return run(new toperatorprobe(kind, value(l), value(r)), flags, try_binary_operator_overload);
  }
  toutcome unary(tnodetype kind, tdef* operand, toverload_check_flags flags = {}) {
    return run(new tunaryprobe(kind, value(operand)), flags, try_unary_operator_overload);
  }
  // Both searches have this signature, so one helper serves them. The slot is passed by reference
  // because a search replaces the node by writing another pointer into it.
  toutcome run(tnode* original, toverload_check_flags flags, bool (*search)(tnode*&, toverload_check_flags)) {
    // Kept first, so that it is freed however the search ends; a
    // replaced node is the caller's to free.
    tnode*& slot = keep(original);
    toutcome out;
    // The message list and the error flag are globals that outlive a search. Both are reset here,
    // so that messages() shows what this search said and an earlier error cannot influence it.
    shown_messages.clear();
    error_already_reported = false;
    out.result = search(slot, flags);
    // The test for a changed slot matters: when the search leaves the node alone, the fixture
    // still owns it through the slot, and deleting it here would free it twice.
    if (slot != original) delete original;
    out.node = slot;
    out.dump = normalised_dump(slot);
    return out;
  }

  // The routine a replacing call calls and its argument types in call order.
  static std::vector<tdef*> call_argument_types(tnode* node) {
    // The cast below is unchecked, so a caller must first have asserted that the node is a calln.
    std::vector<tdef*> types;
    // The chain starts at the last argument and leads to the first through `right`. Inserting at
    // the front turns it round: a chain of rec, then other, gives {other, rec}, the order in which
    // the routine takes them.
    for (tnode* p = static_cast<tcallnode*>(node)->left; p != nullptr; p = static_cast<tcallparanode*>(p)->right)
      types.insert(types.begin(), p->resultdef);
    return types;
  }

  trecorddef* rec = nullptr;
  // It is built just like `rec`, with one LongInt field, so an operator that refuses it does so
  // because the type is a different one and not because the layout differs.
  trecorddef* other = nullptr;
  tobjectdef* cls = nullptr;
};

// An operator may be overloaded where the language gives it no meaning for the operand pair. The
// answer thus depends on operator and types together: adding a LongInt to a pointer is built in,
// while multiplying a pointer by one is left to the user.
TEST_F(OperatorOverloading, BinaryOperatorsWithABuiltInMeaningAreNotOverloadable) {
  tdef* pointer = void_pointer_type;
  struct tcase {
    tnodetype op;
    tdef* left;
    tdef* right;
    bool overloadable;
    // The kind of the right operand counts as well as its type, since a nil has a pointer type but
    // may be compared with a class. The row with niln covers that; the others take the default.
    tnodetype right_node = loadn;
  } cases[] = {
      {starstarn, longint_type, longint_type, true},
      {addn, longint_type, longint_type, false},
      {divn, longint_type, longint_type, false},
      {addn, longint_type, s64real_type, false},
      {slashn, s64real_type, s64real_type, false},
      {ltn, s64real_type, longint_type, false},
      {muln, longint_type, rec, true},
      {addn, rec, longint_type, true},
      {addn, variant_type, longint_type, true},
      // A file has no rules of its own: the record on the right decides,
      // except for the operators that are never swapped.
      {addn, file_type, rec, true},
      {subn, file_type, rec, false},
      {divn, file_type, rec, false},
      {equaln, pointer, pointer, false},
      {addn, pointer, longint_type, false},
      {muln, pointer, longint_type, true},
      {equaln, pointer, cls, false},
      {addn, shortstring_type, shortstring_type, false},
      {ltn, shortstring_type, char_type, false},
      {muln, shortstring_type, shortstring_type, true},
      {addn, char_type, shortstring_type, false},
      {muln, char_type, char_type, true},
      {orn, boolean_type, boolean_type, false},
      {addn, boolean_type, boolean_type, true},
      {equaln, cls, cls, false},
      {equaln, cls, pointer, false, niln},
      {ltn, cls, cls, true},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(std::string(operator_name_of_node_type(c.op).view()) + " " +
                 std::string(c.left->type_display_name().view()) + ", " +
                 std::string(c.right->type_display_name().view()));
    EXPECT_EQ(binary_operator_overloadable(c.op, c.left, loadn, c.right, c.right_node), c.overloadable);
  }
}

// The last row asks about a binary operator: muln is refused even for a record, because the unary
// check accepts no operator that lacks a unary form. The in_none passed along means that no inline
// routine is named.
TEST_F(OperatorOverloading, UnaryOperatorsOfOrdinalsAndFloatsAreNotOverloadable) {
  struct tcase {
    tnodetype op;
    tdef* operand;
    bool overloadable;
  } cases[] = {
      {unaryminusn, longint_type, false}, {unaryminusn, s64real_type, false}, {unaryminusn, rec, true},
      {unaryplusn, rec, true},            {notn, boolean_type, false},        {notn, longint_type, false},
      {notn, s64real_type, true},         {notn, rec, true},                  {inlinen, longint_type, false},
      {inlinen, rec, true},               {muln, rec, false},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(std::string(operator_name_of_node_type(c.op).view()) + " " +
                 std::string(c.operand->type_display_name().view()));
    EXPECT_EQ(unary_operator_overloadable(c.op, in_none, c.operand), c.overloadable);
  }
}

TEST_F(OperatorOverloading, OperatorDeclarations) {
  struct tcase {
    // The text is the trace and also the name of the routine symbol, so it must differ from row to
    // row; otherwise symbol() would return the earlier symbol and the routines would pile up as
    // its overloads.
    const char* what;
    ttoken token;
    std::vector<tparam> params;
    tdef* result;
    bool acceptable;
  } cases[] = {
      {"+ of two integers", _PLUS, {{longint_type}, {longint_type}}, longint_type, false},
      {"+ of a record and an integer", _PLUS, {{rec}, {longint_type}}, rec, true},
      {"unary + of a record", _PLUS, {{rec}}, rec, true},
      {"unary + of an integer", _PLUS, {{longint_type}}, longint_type, false},
      {"* needs two operands", _STAR, {{rec}}, rec, false},
      {"is cannot be overloaded", _OP_IS, {{rec}, {rec}}, boolean_type, false},
      {"three operands", _EQ, {{rec}, {rec}, {rec}}, boolean_type, false},
      {":= between integers exists", _ASSIGNMENT, {{longint_type}}, int64_type, false},
      {":= of a type to itself", _ASSIGNMENT, {{rec}}, rec, true},
      {":= from a record to an integer", _ASSIGNMENT, {{rec}}, longint_type, true},
      {"explicit between integers exists", _OP_EXPLICIT, {{longint_type}}, byte_type, false},
      {"inc of a record", _OP_INC, {{rec}}, rec, true},
      {"inc giving another type", _OP_INC, {{rec}}, longint_type, false},
      {"range check flag is no operand", _PLUS, {{rec}, {longint_type}, {boolean_type, vs_value, "RangeCheck"}},
       rec, true},
      {"overflow check flag is no operand", _PLUS, {{rec}, {boolean_type, vs_value, "OVERFLOWCHECK"}}, rec, true},
      {"other Boolean is an operand", _PLUS, {{rec}, {longint_type}, {boolean_type, vs_value, "Flag"}}, rec, false},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    tprocsym* sym = symbol(c.what);
    // The routine is made without parameters and gets them in the loop below, because routine()
    // takes an initializer list, which cannot be made from the vector of a table row.
    tprocdef* def = routine(sym, {}, 0, true, c.result);
    // Parameters are numbered from 1, as in routine(): the number is raised before it is used.
    std::uint16_t number = 0;
    for (const tparam& p : c.params) {
      ++number;
      // The name is part of what is tested. A Boolean called RangeCheck or OVERFLOWCHECK, in
      // whatever case, is left out of the operand count, while one called Flag counts as a third
      // operand and makes the declaration unacceptable.
      auto* para = tparavarsymclass->construct(shortstring(p.name != nullptr ? p.name : "P" + std::to_string(number)),
                                               number, p.spez, p.type, tvaroptions());
      def->parameter_table->insert_symbol(para, false);
    }
    // routine() has already built the list for no parameters. Without this second call the check
    // would not count the parameters just inserted.
    def->rebuild_parameter_list();
    // The token alone does not tell unary from binary: _PLUS with one record is the unary operator
    // and with two operands the binary one, so the parameter count decides which rule applies.
    EXPECT_EQ(operator_declaration_acceptable(def, c.token), c.acceptable);
  }
}

TEST_F(OperatorOverloading, CheckFlagParametersBecomeHidden) {
  tprocdef* def = routine(symbol("OPS"), {{rec}, {longint_type}, {boolean_type, vs_value, "RangeCheck"}}, 0, true, rec);
  // This call is more than a question. It also marks the flag parameter as hidden, so it has to
  // come before the expectations below.
  ASSERT_TRUE(operator_declaration_acceptable(def, _PLUS));
  tparavarsym* flag = def->parameter_at(2);
  EXPECT_TRUE(flag->var_options.contains(vo_is_hidden_para));
  EXPECT_TRUE(flag->var_options.contains(vo_is_range_check));
  EXPECT_FALSE(def->parameter_at(1)->var_options.contains(vo_is_hidden_para));
  // Three parameters are declared but the hidden one is not counted, so an operator node with its
  // two operands still matches the routine.
  EXPECT_EQ(def->max_param_count, 2);
}

TEST_F(OperatorOverloading, AnOperatorNodeBecomesTheCallOfItsRoutine) {
  tprocdef* equal = operator_routine("equal", {{rec}, {rec}}, boolean_type);
  toutcome out = binary(equaln, rec, rec);
  EXPECT_TRUE(out.result);
  // An assertion, not an expectation, since the casts below are valid for a call node alone.
  ASSERT_EQ(out.node->nodetype, calln);
  EXPECT_EQ(static_cast<tcallnode*>(out.node)->proc, equal);
  EXPECT_EQ(static_cast<tcallnode*>(out.node)->routine_symbol, equal->routine_symbol);
  EXPECT_EQ(static_cast<tcallnode*>(out.node)->routine_table, nullptr);
  EXPECT_EQ(call_argument_types(out.node), (std::vector<tdef*>{rec, rec}));
  EXPECT_TRUE(shown_messages.empty());

  // Only asked: the tree stays as it is.
  out = binary(equaln, rec, rec, toverload_check_flags{ocf_check_only});
  EXPECT_TRUE(out.result);
  // The true result says that a routine would fit; the unchanged node kind shows that no call was
  // built for it.
  EXPECT_EQ(out.node->nodetype, equaln);

  // Built-in meanings are not searched unless asked.
  out = binary(addn, longint_type, longint_type);
  // The search declines before it looks for routines, so this false comes without a message,
  // unlike an operator that is open to the user but finds no routine.
  EXPECT_FALSE(out.result);
  EXPECT_EQ(out.node->nodetype, addn);
}

TEST_F(OperatorOverloading, InequalityThroughTheEqualityOperator) {
  tprocdef* equal = operator_routine("equal", {{rec}, {rec}}, boolean_type);
  // Only asked, the inequality has no operator of its own.
  toutcome out = binary(unequaln, rec, rec, toverload_check_flags{ocf_check_only});
  // The route through the equality operator is taken when the node may be replaced. A mere
  // question about <> gets false although a fitting = exists, so the two answers differ for the
  // same operands.
  EXPECT_FALSE(out.result);
  EXPECT_EQ(out.node->nodetype, unequaln);
  EXPECT_TRUE(shown_messages.empty());

  // The not node's class may be absent from the program the test is linked into. Both situations
  // are checked, so the test holds with and without it.
  if (notnode_class == nullptr) {
    // Without the not node the negation cannot be built.
    EXPECT_EQ(internal_error_of([&] { binary(unequaln, rec, rec); }), 2026122728);
    return;
  }
  out = binary(unequaln, rec, rec);
  EXPECT_TRUE(out.result);
  // The result is not (a = b): a notn on top with the call of the equality routine as its operand.
  ASSERT_EQ(out.node->nodetype, notn);
  tnode* call = static_cast<tunarynode*>(out.node)->left;
  ASSERT_EQ(call->nodetype, calln);
  EXPECT_EQ(static_cast<tcallnode*>(call)->proc, equal);
  EXPECT_TRUE(shown_messages.empty());
}

TEST_F(OperatorOverloading, ComparisonsAreMirroredButSubtractionsNot) {
  // The parameters are declared in the opposite order to the operands used below, so the routine
  // can be reached by swapping alone.
  tprocdef* lower = operator_routine("lower", {{other}, {rec}}, boolean_type);
  operator_routine("minus", {{other}, {rec}}, rec);

  // rec > other is other < rec.
  toutcome out = binary(gtn, rec, other);
  ASSERT_EQ(out.node->nodetype, calln) << out.dump;
  EXPECT_EQ(static_cast<tcallnode*>(out.node)->proc, lower);
  // The operands must move along with the operator: turning > into < without swapping them would
  // call the routine with rec first.
  EXPECT_EQ(call_argument_types(out.node), (std::vector<tdef*>{other, rec}));

  // rec - other is not other - rec: the routine is a candidate that fits
  // no argument, and no swapped search follows.
  out = binary(subn, rec, other);
  EXPECT_TRUE(out.result);
  EXPECT_EQ(out.node->nodetype, nothingn);
  // The message names the operands in the order in which they were written, not in the order of
  // the routine's parameters.
  EXPECT_EQ(messages(), (std::vector<std::string>{"3284 Operator is not overloaded: \"TREC\" - \"TOTHER\""}));
}

TEST_F(OperatorOverloading, OperatorsThatFitNothingAreReported) {
  operator_routine("plus", {{rec}, {longint_type}}, rec);
  operator_routine("minus", {{rec}}, rec);
  struct tcase {
    const char* what;
    // Chooses the probe and the search. The rows for unary operators leave `right` null, and it
    // must not reach binary(), which would make a variable of no type.
    bool is_unary;
    tnodetype op;
    tdef* left;
    tdef* right;
    // A binary operator gets one of two messages: with the operand types when routines of the name
    // exist but none fits, without them when there is no such routine. The unary operators get the
    // same message in both situations.
    const char* message;
  } cases[] = {
      {"no routine fits", false, addn, rec, rec, "3284 Operator is not overloaded: \"TREC\" + \"TREC\""},
      {"no routine of the name", false, muln, rec, rec, "3082 Operator is not overloaded"},
      {"unary without a fit", true, unaryminusn, other, nullptr, "3283 Operator is not overloaded: - \"TOTHER\""},
      {"unary without a routine", true, unaryplusn, rec, nullptr, "3283 Operator is not overloaded: + \"TREC\""},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    toutcome out = c.is_unary ? unary(c.op, c.left) : binary(c.op, c.left, c.right);
    EXPECT_TRUE(out.result);
    EXPECT_EQ(out.node->nodetype, nothingn);
    EXPECT_EQ(messages(), (std::vector<std::string>{c.message}));
    // Only asked: nothing is reported and nothing replaced.
    out = c.is_unary ? unary(c.op, c.left, toverload_check_flags{ocf_check_only})
                     : binary(c.op, c.left, c.right, toverload_check_flags{ocf_check_only});
    // The question gives false where the real search gave true, because true there stood for a
    // reported error. run() has cleared the list, so the empty messages below speak for this
    // second search alone.
    EXPECT_FALSE(out.result);
    EXPECT_EQ(out.node->nodetype, c.op);
    EXPECT_TRUE(shown_messages.empty());
  }
}

TEST_F(OperatorOverloading, AmbiguousOperatorsAreReportedWithTheirCandidates) {
  // The conversions from variants that the system unit declares.
  operator_routine("assign", {{variant_type}}, byte_type);
  operator_routine("assign", {{variant_type}}, shortint_type);
  operator_routine("minus", {{byte_type}}, byte_type);
  operator_routine("minus", {{shortint_type}}, shortint_type);
  // A variant converts to Byte and to ShortInt equally well, so neither minus routine is better
  // and the search ends in a tie.
  toutcome out = unary(unaryminusn, variant_type);
  EXPECT_TRUE(out.result);
  // The search goes on with one of the two.
  EXPECT_EQ(out.node->nodetype, calln);
  // The error comes first and then the tied routines, the last declared at the head: ShortInt
  // before Byte.
  EXPECT_EQ(messages(), (std::vector<std::string>{"4057 Can't determine which overloaded function to call",
                                                  "5039 Found declaration: operator -(ShortInt):ShortInt;",
                                                  "5039 Found declaration: operator -(Byte):Byte;"}));
}

TEST_F(OperatorOverloading, UnaryOperatorsAndPower) {
  tprocdef* negate = operator_routine("minus", {{rec}}, rec);
  toutcome out = unary(unaryminusn, rec);
  ASSERT_EQ(out.node->nodetype, calln);
  EXPECT_EQ(static_cast<tcallnode*>(out.node)->proc, negate);

  // not of a Boolean is searched only when asked to.
  tprocdef* boolean_not = operator_routine("not", {{boolean_type}}, boolean_type);
  // The declared routine is ignored here, because not already has a meaning for a Boolean and no
  // flag asks to look past it.
  out = unary(notn, boolean_type);
  EXPECT_FALSE(out.result);
  EXPECT_EQ(out.node->nodetype, notn);
  out = unary(notn, boolean_type, toverload_check_flags{ocf_check_non_overloadable});
  ASSERT_EQ(out.node->nodetype, calln);
  EXPECT_EQ(static_cast<tcallnode*>(out.node)->proc, boolean_not);

  // ** has no built-in meaning, even for integers.
  tprocdef* power = operator_routine("starstar", {{longint_type}, {longint_type}}, longint_type);
  // The routine is found without ocf_check_non_overloadable, in contrast to the not of a Boolean
  // above.
  out = binary(starstarn, longint_type, longint_type);
  ASSERT_EQ(out.node->nodetype, calln);
  EXPECT_EQ(static_cast<tcallnode*>(out.node)->proc, power);
}

TEST_F(OperatorOverloading, OperatorNamesAndEnumerationArithmetic) {
  struct tname {
    tnodetype nodetype;
    // A node kind that is no operator, such as calln, gives a fixed text instead of failing, so
    // the name can go into a message without a check beforehand.
    const char* text;
  } names[] = {{addn, "+"}, {unequaln, "<>"}, {assignn, ":="}, {inlinen, "inc"}, {starstarn, "**"},
               {divn, "div"}, {calln, "<unknown>"}};
  for (const tname& n : names) EXPECT_EQ(std::string(operator_name_of_node_type(n.nodetype).view()), n.text);

  // The switch is set explicitly in both directions, so the test does not depend on the default.
  // The fixture restores the settings afterwards.
  current_settings.local_switches.exclude(cs_allow_enum_calc);
  // Comparing enumerations needs no switch. The switch opens addition and subtraction, but
  // multiplication stays refused even with it.
  EXPECT_TRUE(enum_operation_allowed(lten));
  EXPECT_FALSE(enum_operation_allowed(addn));
  current_settings.local_switches.include(cs_allow_enum_calc);
  EXPECT_TRUE(enum_operation_allowed(addn));
  EXPECT_TRUE(enum_operation_allowed(subn));
  EXPECT_FALSE(enum_operation_allowed(muln));
}

}  // namespace
}  // namespace qxc
