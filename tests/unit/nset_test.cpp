// Tests of the set and case nodes: the label tree of a case, ranges, the
// `in` test and its folding, and the lowering of constant, Boolean and
// string cases.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "driver/globals.h"
#include "nodes/nadd.h"
#include "nodes/ncal.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/nld.h"
#include "nodes/nset.h"
#include "nmat_fixture.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"

namespace qxc {
namespace {

using testing_nodes::load;
using testing_nodes::normalised_dump;
using testing_nodes::nothing;
using testing_nodes::ord;
using testing_nodes::shown_message_numbers;

tnode* op(tnodetype t, tnode* l, tnode* r) { return addnode_class->create_binary_operator(t, l, r); }

tstringconstnode* text(const char* s) { return stringconstnode_class->create_from_shortstring(shortstring(s)); }

Tconstexprint value(std::int64_t v) { return constexprint_from_int64(v); }

// The labels in ascending order, "low..high:block" (or "value:block"),
// separated by spaces.
void describe_labels(const tcaselabel* label, std::string& out) {
  if (label == nullptr) return;
  describe_labels(label->below, out);
  if (!out.empty()) out += ' ';
  if (label->label_type == ltConstString) {
    out += std::string(label->low_string->as_text(), static_cast<std::size_t>(label->low_string->len));
    if (compare_string_constants(label->low_string, label->high_string) != 0)
      out += ".." + std::string(label->high_string->as_text(), static_cast<std::size_t>(label->high_string->len));
  } else {
    out += constexprint_to_text(label->low_value).str();
    if (!constexprint_equal(label->low_value, label->high_value))
      out += ".." + constexprint_to_text(label->high_value).str();
  }
  out += ':' + std::to_string(label->block_index);
  describe_labels(label->above, out);
}

std::string labels_of(const tcasenode* node) {
  std::string out;
  describe_labels(node->labels, out);
  return out;
}

// The dump without the types, for trees whose inner nodes another unit
// type-checks.
std::string shape(const std::string& dump) { return std::regex_replace(dump, std::regex(":[A-Za-z$<>]+"), ""); }

class SetAndCaseNodes : public testing_nodes::OperatorFixture {
 protected:
  tdef* byte_set() {
    if (byte_set_ == nullptr) byte_set_ = create<tsetdef>(byte_type, 0, 255, true);
    return byte_set_;
  }
  tnode* set_of(std::initializer_list<int> elements, tdef* def = nullptr) {
    std::uint8_t data[32] = {};
    for (int e : elements) data[e / 8] |= static_cast<std::uint8_t>(1u << (e % 8));
    return setconstnode_class->create_set_constant(data, def != nullptr ? def : byte_set());
  }
  // A call with side effects: a helper function returning an AnsiString.
  tnode* string_call() {
    // The chain's head is the last argument.
    tnode* argument = callparanode_class->create_para(
        ord(0, word_type), callparanode_class->create_para(var("w", unicodestring_type), nullptr));
    return callnode_class->create_helper_call("kzr_unicodestr_to_ansistr", argument);
  }
  tcasenode* new_case(tnode* selector) {
    tcasenode* c = casenode_class->create_case(selector);
    keep(c);
    return c;
  }
  // The case's own lowering, type-checked, as a shape: what its first pass
  // returns, or the case itself when it stays.
  std::string case_lowering(tcasenode* node) {
    tnode*& slot = keep(node);
    check_types_in_place(slot);
    tnode* result = slot->first_pass();
    if (result == nullptr) return shape(normalised_dump(slot));
    keep(result);
    return shape(normalised_dump(result));
  }

  tdef* byte_set_ = nullptr;
};

// ---------------------------------------------------------------------------
// The label tree

TEST_F(SetAndCaseNodes, OrdinalLabelsMergeWithinABlockAndOverlapsAreRejected) {
  struct tlabel {
    std::int32_t block;
    std::int64_t low, high;
  };
  struct tcase {
    const char* what;
    std::vector<tlabel> labels;
    const char* tree;
    const char* messages;
  } cases[] = {
      {"adjacent values of one block", {{0, 1, 1}, {0, 2, 2}, {0, 3, 3}}, "1..3:0", ""},
      {"adjacent values of different blocks", {{0, 1, 1}, {1, 2, 2}, {2, 3, 3}}, "1:0 2:1 3:2", ""},
      {"a range joining from below", {{0, 3, 3}, {0, 1, 2}}, "1..3:0", ""},
      {"a gap keeps two labels", {{0, 1, 1}, {0, 3, 3}}, "1:0 3:0", ""},
      {"a value inside a range", {{0, 1, 5}, {1, 3, 3}}, "1..5:0", "3037;"},
      {"a range overlapping the top", {{0, 1, 5}, {0, 5, 7}}, "1..5:0", "3037;"},
      {"a range overlapping the bottom", {{0, 5, 7}, {1, 1, 5}}, "5..7:0", "3037;"},
      {"a range covering another", {{0, 3, 4}, {1, 1, 9}}, "3..4:0", "3037;"},
      {"a repeated value", {{0, 2, 2}, {0, 2, 2}}, "2:0", "3037;"},
      {"negative values", {{0, -3, -2}, {0, -1, -1}, {1, 0, 0}}, "-3..-1:0 0:1", ""},
      // A range touching one label must not widen it over a label beyond.
      {"1, 7, 2..7", {{0, 1, 1}, {0, 7, 7}, {0, 2, 7}}, "1:0 7:0", "3037;"},
      {"10, 5, 5..9", {{0, 10, 10}, {0, 5, 5}, {0, 5, 9}}, "5:0 10:0", "3037;"},
      {"1, 9, 2..8 still joins", {{0, 1, 1}, {0, 9, 9}, {0, 2, 8}}, "1..8:0 9:0", ""},
  };
  for (const tcase& c : cases) {
    testing_symtable::shown_messages.clear();
    tcasenode* node = new_case(var("i", longint_type));
    for (const tlabel& l : c.labels) node->add_ordinal_label(l.block, value(l.low), value(l.high));
    EXPECT_EQ(labels_of(node), c.tree) << c.what;
    EXPECT_EQ(shown_message_numbers(), c.messages) << c.what;
  }
}

TEST_F(SetAndCaseNodes, TheHighestUnsignedValueMergesWithNothing) {
  tcasenode* node = new_case(var("q", qword_type));
  node->add_ordinal_label(0, constexprint_from_qword(~0ull), constexprint_from_qword(~0ull));
  node->add_ordinal_label(0, value(0), value(0));
  EXPECT_EQ(labels_of(node), "0:0 18446744073709551615:0");
  EXPECT_EQ(shown_message_numbers(), "");
}

TEST_F(SetAndCaseNodes, LabelTreeQueries) {
  tcasenode* node = new_case(var("i", longint_type));
  EXPECT_EQ(count_case_labels(node->labels), 0);
  for (std::int64_t v : {5, 2, 9, 7, -4}) node->add_ordinal_label(static_cast<std::int32_t>(v & 1), value(v), value(v));
  node->add_ordinal_label(0, value(10), value(12));
  EXPECT_EQ(count_case_labels(node->labels), 6);
  EXPECT_EQ(constexprint_to_int64(lowest_case_label_value(node->labels)), -4);
  EXPECT_EQ(constexprint_to_int64(highest_case_label_value(node->labels)), 12);
}

TEST_F(SetAndCaseNodes, StringLabelsNeverMergeAndOverlapsAreRejected) {
  tcasenode* node = new_case(var("s", default_ansistring_type));
  tstringconstnode* a = text("a");
  tstringconstnode* m = text("m");
  tstringconstnode* k = text("k");
  tstringconstnode* n = text("n");
  node->add_string_label(0, a, m);
  node->add_string_label(1, k, k);
  node->add_string_label(0, n, n);
  EXPECT_EQ(labels_of(node), "a..m:0 n:0");
  EXPECT_EQ(shown_message_numbers(), "3037;");
  // The labels hold copies: the caller's constants stay its own.
  for (tstringconstnode* s : {a, m, k, n}) delete s;
  EXPECT_EQ(labels_of(node), "a..m:0 n:0");
}

// ---------------------------------------------------------------------------
// Ranges

TEST_F(SetAndCaseNodes, ACharacterUpperBoundOfAStringRangeBecomesAString) {
  // The parser hands over checked bounds.
  tnode* low = text("abc");
  tnode* high = ord('x', char_type);
  check_types_in_place(low);
  check_types_in_place(high);
  tnode* range = rangenode_class->create_range(low, high);
  EXPECT_EQ(checked(range),
            "rangen:Constant String(stringconstn:Constant String 'abc', stringconstn:Constant String 'x')");
}

TEST_F(SetAndCaseNodes, RangeBoundsInTheWrongOrder) {
  struct tcase {
    std::int64_t low, high;
    const char* messages;
  } cases[] = {{5, 3, "3206;"}, {5, -3, ""}, {-5, -7, "3206;"}, {3, 5, ""}, {4, 4, ""}};
  for (const tcase& c : cases) {
    testing_symtable::shown_messages.clear();
    checked(rangenode_class->create_range(ord(c.low, longint_type), ord(c.high, longint_type)));
    EXPECT_EQ(shown_message_numbers(), c.messages) << c.low << ".." << c.high;
  }
}

TEST_F(SetAndCaseNodes, RangeOfIncompatibleBounds) {
  const std::string dump = checked(rangenode_class->create_range(ord(1, longint_type), text("z")));
  EXPECT_NE(shown_message_numbers(), "");
  EXPECT_NE(dump.find('!'), std::string::npos) << dump;
}

// ---------------------------------------------------------------------------
// The in test

TEST_F(SetAndCaseNodes, InFoldsConstantAnswers) {
  tdef* small_set = create<tsetdef>(byte_type, 0, 15, true);
  struct tcase {
    const char* what;
    std::function<tnode*()> tree;
    const char* dump;
  } cases[] = {
      {"an element of the empty set", [&] { return innode_class->create_in(var("b", byte_type), set_of({})); },
       "ordconstn:Boolean 0"},
      {"a constant member", [&] { return innode_class->create_in(ord(5, byte_type), set_of({1, 2, 5, 10})); },
       "ordconstn:Boolean 1"},
      {"a constant non-member", [&] { return innode_class->create_in(ord(6, byte_type), set_of({1, 2, 5, 10})); },
       "ordconstn:Boolean 0"},
      {"300 in a variable set of Byte",
       [&] { return innode_class->create_in(ord(300, longint_type), var("s", byte_set())); }, "ordconstn:Boolean 0"},
      {"20 in a variable set of 0..15",
       [&] { return innode_class->create_in(ord(20, byte_type), var("t", small_set)); }, "ordconstn:Boolean 0"},
      {"a 64-bit constant whose low bits name a member",
       [&] { return innode_class->create_in(ord((std::int64_t{1} << 32) + 5, int64_type), set_of({5})); },
       "ordconstn:Boolean 0"},
      {"a negative constant", [&] { return innode_class->create_in(ord(-1, longint_type), set_of({255})); },
       "ordconstn:Boolean 0"},
  };
  for (const tcase& c : cases) EXPECT_EQ(checked(c.tree()), c.dump) << c.what;
}

TEST_F(SetAndCaseNodes, InKeepsWhatItsAnswerDoesNotNeedWhenItHasSideEffects) {
  // The element against the empty set, and a constant element against a
  // set that a call yields: the call is still made.
  tdef* boolean_set = create<tsetdef>(boolean_type, 0, 1, true);
  tnode* element = op(equaln, string_call(), var("a", default_ansistring_type));
  const std::string empty = checked(innode_class->create_in(element, set_of({}, boolean_set)));
  EXPECT_EQ(empty.rfind("inn:Boolean(", 0), 0u) << empty;
  EXPECT_NE(empty.find("kzr_unicodestr_to_ansistr"), std::string::npos) << empty;
}

TEST_F(SetAndCaseNodes, AWideElementIsTestedExactly) {
  const std::string dump = checked(innode_class->create_in(var("x", int64_type), var("s", byte_set())));
  // The narrowed test only together with the range check of the full value.
  EXPECT_EQ(dump,
            "andn:Boolean(inn:Boolean(typeconvn:LongInt(loadn:Int64 x), loadn:" + byte_set()->type_display_name().str() +
                " s), andn:Boolean(gten:Boolean(loadn:Int64 x, ordconstn:Int64 0), lten:Boolean(loadn:Int64 x, "
                "ordconstn:Int64 255)))")
      << dump;
  EXPECT_EQ(shown_message_numbers(), "4047;");
}

TEST_F(SetAndCaseNodes, ByteSizedElementHints) {
  struct tcase {
    const char* what;
    bool tp7;
    tdef* element;
    const char* messages;
  } cases[] = {
      {"Integer in TP mode", true, smallint_type, "4047;"},
      {"Byte in TP mode", true, byte_type, ""},
      {"ShortInt in TP mode", true, shortint_type, ""},
      {"Int64 in other modes", false, int64_type, "4047;"},
      {"LongInt in other modes", false, longint_type, ""},
  };
  for (const tcase& c : cases) {
    testing_symtable::shown_messages.clear();
    if (c.tp7)
      current_settings.mode_switches.include(m_tp7);
    else
      current_settings.mode_switches.exclude(m_tp7);
    checked(innode_class->create_in(var("e", c.element), var("s", byte_set())));
    EXPECT_EQ(shown_message_numbers(), c.messages) << c.what;
  }
}

TEST_F(SetAndCaseNodes, InNeedsASet) {
  // The operator search finds no routine for these operands and says so.
  const std::string dump = checked(innode_class->create_in(var("b", byte_type), var("i", longint_type)));
  EXPECT_EQ(shown_message_numbers(), "3082;");
  EXPECT_NE(dump.find('!'), std::string::npos) << dump;
}

TEST_F(SetAndCaseNodes, IntersectionWithAFewElementsAgainstTheEmptySetIsInline) {
  current_settings.optimizer_switches.include(cs_opt_level1);
  const std::string dump = lowered(op(equaln, op(muln, var("s", byte_set()), set_of({3, 7})), set_of({})));
  EXPECT_EQ(dump.find("kzr_varset"), std::string::npos) << dump;
  EXPECT_EQ(dump.rfind("notn:Boolean(orn:Boolean(inn:Boolean(", 0), 0u) << dump;
  EXPECT_EQ(dump.find('!'), std::string::npos) << dump;
}

// ---------------------------------------------------------------------------
// The case node

TEST_F(SetAndCaseNodes, ConstantSelectorFoldsToTheChosenStatement) {
  struct tcase {
    std::int64_t selector;
    bool with_else;
    const char* dump;
  } cases[] = {
      {2, true, "ordconstn:LongInt 20"},
      {4, true, "ordconstn:LongInt 40"},
      {9, true, "ordconstn:LongInt 90"},
      {9, false, "nothingn:untyped"},
  };
  for (const tcase& c : cases) {
    tcasenode* node = new_case(ord(c.selector, longint_type));
    node->add_block(0, ord(20, longint_type));
    node->add_block(1, ord(40, longint_type));
    node->add_ordinal_label(0, value(1), value(2));
    node->add_ordinal_label(1, value(3), value(5));
    if (c.with_else) node->set_else_block(ord(90, longint_type));
    tnode* folded = node->try_simplify(false);
    ASSERT_NE(folded, nullptr);
    tnode*& slot = keep(folded);
    check_types_in_place(slot);
    EXPECT_EQ(normalised_dump(slot), c.dump) << c.selector;
  }
}

TEST_F(SetAndCaseNodes, BooleanCasesBecomeIfStatements) {
  tlocalvarsym* flag = variable("flag", boolean_type);
  tlocalvarsym* i = variable("i", longint_type);
  auto set_i = [&](std::int64_t v) { return assignmentnode_class->create_assignment(load(i), ord(v, longint_type)); };
  const std::string assign1 = "assignn(loadn i, ordconstn 1)";
  const std::string assign2 = "assignn(loadn i, ordconstn 2)";
  struct tcase {
    const char* what;
    std::function<void(tcasenode*)> build;
    std::string tree;
  } cases[] = {
      {"true and false",
       [&](tcasenode* c) {
         c->add_block(0, set_i(1));
         c->add_block(1, set_i(2));
         c->add_ordinal_label(0, value(1), value(1));
         c->add_ordinal_label(1, value(0), value(0));
       },
       "ifn(loadn flag, " + assign1 + ", " + assign2 + ")"},
      {"false and true",
       [&](tcasenode* c) {
         c->add_block(0, set_i(1));
         c->add_block(1, set_i(2));
         c->add_ordinal_label(0, value(0), value(0));
         c->add_ordinal_label(1, value(1), value(1));
       },
       "ifn(loadn flag, " + assign2 + ", " + assign1 + ")"},
      {"false with an else",
       [&](tcasenode* c) {
         c->add_block(0, set_i(1));
         c->add_ordinal_label(0, value(0), value(0));
         c->set_else_block(set_i(2));
       },
       "ifn(loadn flag, " + assign2 + ", " + assign1 + ")"},
      {"true alone",
       [&](tcasenode* c) {
         c->add_block(0, set_i(1));
         c->add_ordinal_label(0, value(1), value(1));
       },
       "ifn(loadn flag, " + assign1 + ")"},
      {"false..true", [&](tcasenode* c) {
         c->add_block(0, set_i(1));
         c->add_ordinal_label(0, value(0), value(1));
         c->set_else_block(set_i(2));
       },
       assign1},
  };
  for (const tcase& c : cases) {
    tcasenode* node = casenode_class->create_case(load(flag));
    c.build(node);
    EXPECT_EQ(case_lowering(node), c.tree) << c.what;
  }
}

TEST_F(SetAndCaseNodes, CasesThatNoLongerTestTheirSelectorStillEvaluateIt) {
  tlocalvarsym* i = variable("i", longint_type);
  auto set_i = [&](std::int64_t v) { return assignmentnode_class->create_assignment(load(i), ord(v, longint_type)); };
  struct tcase {
    const char* what;
    std::function<tcasenode*()> build;
    std::string tree;
  } cases[] = {
      {"no blocks, plain selector",
       [&] {
         tcasenode* c = casenode_class->create_case(load(i));
         c->set_else_block(set_i(2));
         return c;
       },
       "assignn(loadn i, ordconstn 2)"},
      {"no blocks and no else, plain selector", [&] { return casenode_class->create_case(load(i)); }, "nothingn"},
  };
  for (const tcase& c : cases) EXPECT_EQ(case_lowering(c.build()), c.tree) << c.what;
}

// A selector with side effects whose value the lowered statement no longer
// needs, or needs several times, is evaluated once into a temp first.
TEST_F(SetAndCaseNodes, CallSelectorsAreEvaluatedOnce) {
  tlocalvarsym* i = variable("i", longint_type);
  tlocalvarsym* s = variable("s", default_ansistring_type);
  auto set_i = [&](std::int64_t v) { return assignmentnode_class->create_assignment(load(i), ord(v, longint_type)); };
  const std::string string_temp = "tempcreaten size=" + std::to_string(default_ansistring_type->byte_size());
  struct tcase {
    const char* what;
    std::function<tcasenode*()> build;
    std::string prefix;
    std::string suffix;
  } cases[] = {
      {"no blocks",
       [&] {
         tcasenode* c = casenode_class->create_case(string_call());
         c->set_else_block(set_i(2));
         return c;
       },
       "blockn(statementn(nothingn), statementn(" + string_temp + "), statementn(assignn(temprefn, calln kzr_unicodestr_to_ansistr(",
       "statementn(tempdeleten), statementn(assignn(loadn i, ordconstn 2)))"},
      {"a Boolean range",
       [&] {
         tcasenode* c = casenode_class->create_case(op(equaln, string_call(), load(s)));
         c->add_block(0, set_i(1));
         c->add_ordinal_label(0, value(0), value(1));
         return c;
       },
       "blockn(statementn(nothingn), statementn(tempcreaten size=1), statementn(assignn(temprefn, equaln(",
       "statementn(tempdeleten), statementn(assignn(loadn i, ordconstn 1)))"},
      {"a string case",
       [&] {
         tcasenode* c = casenode_class->create_case(string_call());
         c->add_block(0, set_i(1));
         tstringconstnode* one = text("one");
         c->add_string_label(0, one, one);
         delete one;
         return c;
       },
       "blockn(statementn(nothingn), statementn(blockn(statementn(nothingn), statementn(" + string_temp + "), ",
       "statementn(ifn(equaln(temprefn, stringconstn 'one'), assignn(loadn i, ordconstn 1))), statementn(tempdeleten))"},
  };
  for (const tcase& c : cases) {
    const std::string tree = case_lowering(c.build());
    EXPECT_EQ(tree.rfind(c.prefix, 0), 0u) << c.what << ": " << tree;
    ASSERT_GE(tree.size(), c.suffix.size()) << c.what;
    EXPECT_EQ(tree.substr(tree.size() - c.suffix.size()), c.suffix) << c.what << ": " << tree;
    // The call is made once.
    EXPECT_EQ(tree.find("kzr_unicodestr_to_ansistr"), tree.rfind("kzr_unicodestr_to_ansistr")) << c.what;
  }
}

TEST_F(SetAndCaseNodes, AnOrdinalCaseStaysForTheCodeGenerator) {
  tlocalvarsym* i = variable("i", longint_type);
  tcasenode* node = casenode_class->create_case(load(i));
  node->add_block(0, assignmentnode_class->create_assignment(load(i), ord(1, longint_type)));
  node->add_ordinal_label(0, value(1), value(3));
  EXPECT_EQ(case_lowering(node), "casen(loadn i, assignn(loadn i, ordconstn 1))");
}

TEST_F(SetAndCaseNodes, StringCasesBecomeIfChains) {
  tlocalvarsym* s = variable("s", default_ansistring_type);
  tlocalvarsym* i = variable("i", longint_type);
  auto set_i = [&](std::int64_t v) { return assignmentnode_class->create_assignment(load(i), ord(v, longint_type)); };
  auto label = [](tcasenode* c, std::int32_t block, const char* low, const char* high) {
    tstringconstnode* l = text(low);
    tstringconstnode* h = text(high);
    c->add_string_label(block, l, h);
    delete l;
    delete h;
  };
  const std::string assign1 = "assignn(loadn i, ordconstn 1)";
  const std::string assign2 = "assignn(loadn i, ordconstn 2)";
  const std::string assign3 = "assignn(loadn i, ordconstn 3)";
  struct tcase {
    const char* what;
    std::function<tcasenode*()> build;
    std::string tree;
  } cases[] = {
      {"one label per block",
       [&] {
         tcasenode* c = casenode_class->create_case(load(s));
         c->add_block(0, set_i(1));
         c->add_block(1, set_i(2));
         label(c, 0, "one", "one");
         label(c, 1, "two", "two");
         return c;
       },
       "blockn(statementn(nothingn), statementn(ifn(equaln(loadn s, stringconstn 'one'), " + assign1 +
           ", ifn(equaln(loadn s, stringconstn 'two'), " + assign2 + "))))"},
      {"a range and several labels of one block, with an else",
       [&] {
         tcasenode* c = casenode_class->create_case(load(s));
         c->add_block(0, set_i(1));
         label(c, 0, "m", "m");
         label(c, 0, "a", "c");
         label(c, 0, "x", "x");
         c->set_else_block(set_i(3));
         return c;
       },
       // The labels in tree order: the root, its lower labels, then its
       // higher ones; each further one the right operand of the last or.
       "blockn(statementn(nothingn), statementn(ifn(orn(equaln(loadn s, stringconstn 'm'), orn(andn(gten(loadn s, stringconstn 'a'), "
       "lten(loadn s, stringconstn 'c')), equaln(loadn s, stringconstn 'x'))), " +
           assign1 + ", " + assign3 + ")))"},
  };
  for (const tcase& c : cases) EXPECT_EQ(case_lowering(c.build()), c.tree) << c.what;
}

TEST_F(SetAndCaseNodes, ACaseIsStoredCopiedAndComparedWhole) {
  // Constant selectors, so that the trees can be stored as trees of the
  // unit.
  auto build = [&](std::int64_t last_label) {
    tcasenode* c = casenode_class->create_case(ord(7, longint_type));
    c->add_block(0, ord(10, longint_type));
    c->add_block(2, ord(30, longint_type));
    c->add_block(1, ord(20, longint_type));
    c->add_ordinal_label(0, value(1), value(3));
    c->add_ordinal_label(1, value(-8), value(-8));
    c->add_ordinal_label(2, value(last_label), value(last_label));
    c->set_else_block(ord(99, longint_type));
    return c;
  };
  tcasenode* original = build(40);
  keep(original);
  tnode*& copy = keep(copy_node_tree(original));
  EXPECT_TRUE(node_trees_equal(original, copy));
  tnode*& other = keep(build(41));
  EXPECT_FALSE(node_trees_equal(original, other));
  tnode* checked_node = original;
  check_types_in_place(checked_node);
  auto* reloaded = static_cast<tcasenode*>(stored_and_reloaded(original));
  ASSERT_NE(reloaded, nullptr);
  EXPECT_EQ(normalised_dump(reloaded), normalised_dump(original));
  EXPECT_EQ(labels_of(reloaded), "-8:1 1..3:0 40:2");
  EXPECT_TRUE(node_trees_equal(reloaded, original));
}

TEST_F(SetAndCaseNodes, DumpShowsBlocksAndElse) {
  tcasenode* node = casenode_class->create_case(ord(1, longint_type));
  keep(node);
  node->add_block(0, nothing());
  node->set_else_block(nothing());
  std::string dumped;
  node->dump_tree(dumped);
  EXPECT_NE(dumped.find("(caseblock blockid: 0\n"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("(else: 0\n"), std::string::npos) << dumped;
  EXPECT_EQ(dumped.substr(dumped.size() - 2), ")\n");
}

}  // namespace
}  // namespace qxc
