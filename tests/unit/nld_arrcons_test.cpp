// Tests of the array constructor nodes: the element type of an array value,
// variant mixes, retyping for a typed open array, copies and stored trees,
// and the set constructors made of element lists.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/widechars.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/nset.h"
#include "nodes/passdriver.h"
#include "nodetestkit.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

using testing_nodes::load;
using testing_nodes::normalised_dump;
using testing_nodes::ord;
using testing_nodes::shown_message_numbers;
using testing_symtable::internal_errors;
using testing_symtable::shown_messages;

// Builds constructor lists by hand, runs the compiler's own checks on them and compares the
// resulting type, tree dump and message numbers with expected values. A test chains its elements
// with list() and passes the result to checked(), whose flag helps decide whether the list stays
// an array or becomes a set. array_type() then reads the array definition, while set results are
// read from the dump and the set type. Since a check can replace the root node, tests go on with
// the returned node or slot, not with the pointer they built. Tests that loop over rows and
// compare messages clear the shared message list for each row.
class ArrayConstructors : public testing_nodes::RoutineBodyFixture {
 protected:
  void SetUp() override {
    RoutineBodyFixture::SetUp();
    colours_ = new tenumdef();
    // The range 0..4 is what the [colour] row of the set tests later expects as the highest
    // element of its set type.
    colours_->set_min_value(0);
    colours_->set_max_value(4);
  }

  // The list of the elements in source order, built as the parser does:
  // the last node first, each earlier one in front.
  tarrayconstructornode* list(std::initializer_list<tnode*> elements) {
    // The vector allows a backward walk. For {a, b, c} the loop makes c without a tail, puts b in
    // front of it, then a, and head ends at a.
    std::vector<tnode*> items(elements);
    tarrayconstructornode* head = nullptr;
    for (auto it = items.rbegin(); it != items.rend(); ++it)
      head = arrayconstructornode_class->create_array_constructor(*it, head);
    // An empty list is one node with neither element nor tail, never a null pointer, so code that
    // walks a list has to expect a null left.
    if (head == nullptr) head = arrayconstructornode_class->create_array_constructor(nullptr, nullptr);
    return head;
  }
  // A range counts as one element and sits in the left of a single list node: [1, 3..5] has two
  // nodes, the second holding the range.
  tnode* range(tnode* low, tnode* high) {
    return arrayconstructorrangenode_class->create_range_element(low, high);
  }
  // The cast keeps codes above 127 positive on platforms where char is signed.
  tnode* character(char c) { return ord(static_cast<unsigned char>(c), char_type); }
  tnode* text(const char* s) { return stringconstnode_class->create_from_shortstring(shortstring(s)); }

  // The list type-checked where an array value may stand (or not).
  tnode* checked(tarrayconstructornode* node, bool array_allowed) {
    // The flag has to be set before the check reads it. A list of plain ordinals stays an array
    // when it is true and becomes a set when it is false.
    node->allow_array_constructor = array_allowed;
    // The slot is held by reference because the check may put another node into it; returning the
    // slot afterwards gives the node that is now valid.
    tnode*& slot = keep(node);
    check_types_in_place(slot);
    return slot;
  }

  // The node must have been type-checked already, since its resultdef is read here. EXPECT is used
  // because the ASSERT macros work only in functions returning void.
  static tarraydef* array_type(const tnode* node) {
    EXPECT_EQ(node->nodetype, arrayconstructorn);
    EXPECT_NE(node->resultdef, nullptr);
    EXPECT_EQ(node->resultdef->def_kind, arraydef);
    return static_cast<tarraydef*>(node->resultdef);
  }

  tenumdef* colours_ = nullptr;
};

// ---------------------------------------------------------------------------
// Array values

TEST_F(ArrayConstructors, ElementTypeIsTheWidestIntegerOfTheList) {
  struct row {
    const char* what;
    // A function rather than a finished tree, so that each row's nodes are made only when the row
    // runs and are used by one check.
    std::function<tarrayconstructornode*()> build;
    tdef* element;
    // The number of elements minus one: three elements give 2, and the empty list gives -1.
    asizeint high;
  };
  // The first two rows hold the same values in both orders, so the wider type must win wherever it
  // stands and not just when it comes last.
  const row rows[] = {
      {"1, 300", [&] { return list({ord(1, shortint_type), ord(300, smallint_type)}); }, smallint_type, 1},
      {"300, 1", [&] { return list({ord(300, smallint_type), ord(1, shortint_type)}); }, smallint_type, 1},
      {"1, 2, 70000", [&] { return list({ord(1, shortint_type), ord(2, shortint_type), ord(70000, longint_type)}); },
       longint_type, 2},
      {"'a', 'b'", [&] { return list({character('a'), character('b')}); }, char_type, 1},
      {"an integer and a character keep the first type", [&] { return list({ord(1, shortint_type), character('a')}); },
       shortint_type, 1},
      {"nil takes the type of what follows",
       [&] { return list({nilnode_class->create_nil(), load(local("p", char_pointer_type))}); }, char_pointer_type, 1},
      {"the empty list", [&] { return list({}); }, void_type, -1},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    shown_messages.clear();
    tarraydef* def = array_type(checked(c.build(), true));
    EXPECT_EQ(def->element_def, c.element);
    EXPECT_EQ(def->low_range, 0);
    EXPECT_EQ(def->high_range, c.high);
    // The index type is the same for every row; it does not follow the element type.
    EXPECT_EQ(def->range_def, longint_type);
    EXPECT_TRUE(def->array_options.contains(ado_IsConstructor));
    EXPECT_FALSE(def->array_options.contains(ado_IsVariant));
    EXPECT_EQ(shown_message_numbers(), "");
  }
}

TEST_F(ArrayConstructors, MixedElementsMakeAVariantArrayOfRecords) {
  tarrayconstructornode* node = list({ord(1, shortint_type), character('a')});
  // This flag makes the difference from the mixed row of the table above, where the same two
  // elements kept shortint_type and gave no variant array.
  node->flags.include(nf_novariaallowed);
  node->allow_array_constructor = true;
  tnode*& slot = keep(node);
  check_types_in_place(slot);
  tarraydef* def = array_type(slot);
  EXPECT_TRUE(def->array_options.contains(ado_IsVariant));
  // After the type check the element type is still a placeholder. The record type arrives with the
  // first pass below, so code running between the two must not rely on it.
  EXPECT_EQ(def->element_def, void_type);

  first_pass_in_place(slot);
  EXPECT_EQ(slot->expectloc, LOC_CREFERENCE);
  // The expected record is looked up by name and tested for null before its type_def is read.
  ttypesym* varrec = find_system_type_symbol("TVARREC");
  ASSERT_NE(varrec, nullptr);
  EXPECT_EQ(array_type(slot)->element_def, varrec->type_def);
}

TEST_F(ArrayConstructors, ElementsOfAPlainArrayMarkTheRoutineAsCalling) {
  tarrayconstructornode* node = list({ord(1, longint_type), ord(2, longint_type)});
  node->allow_array_constructor = true;
  tnode*& slot = keep(node);
  check_types_in_place(slot);
  // Cleared after the type check, so that the flag found below can only have been set by the first
  // pass.
  current_procinfo->flags.exclude(pi_do_call);
  first_pass_in_place(slot);
  EXPECT_TRUE(current_procinfo->flags.contains(pi_do_call));
  EXPECT_EQ(array_type(slot)->element_def, longint_type);
  EXPECT_EQ(slot->expectloc, LOC_CREFERENCE);
}

TEST_F(ArrayConstructors, ForcedElementTypeConvertsEveryElement) {
  tnode* node = checked(list({ord(1, shortint_type), ord(2, shortint_type)}), true);
  // Set by hand on a list that is not variant, so that the test can see the forced type remove the
  // mark while ado_IsConstructor stays.
  array_type(node)->array_options.include(ado_IsVariant);
  force_array_constructor_type(node, longint_type);
  tarraydef* def = array_type(node);
  EXPECT_EQ(def->element_def, longint_type);
  EXPECT_TRUE(def->array_options.contains(ado_IsConstructor));
  EXPECT_FALSE(def->array_options.contains(ado_IsVariant));
  // The elements hang on the left of each node and the tail on the right. Changing the array's
  // element type alone would not pass, as every element must have been converted from
  // shortint_type too.
  for (auto* hp = static_cast<tarrayconstructornode*>(node); hp != nullptr;
       hp = static_cast<tarrayconstructornode*>(hp->right))
    EXPECT_EQ(hp->left->resultdef, longint_type);

  tnode* not_a_list = keep(ord(1, longint_type));
  EXPECT_THROW(force_array_constructor_type(not_a_list, longint_type), ECompilerAbort);
  // The whole vector is compared, so exactly one internal error may have been recorded during this
  // test.
  EXPECT_EQ(internal_errors, std::vector<std::int32_t>{2026122724});
}

TEST_F(ArrayConstructors, CopiesAreNotArraysAndTreesSurviveStoring) {
  // The second element is a range, so the copy and the stored form have to carry a nested node as
  // well as a plain constant.
  tarrayconstructornode* node = list({ord(1, longint_type), range(ord(3, longint_type), ord(5, longint_type))});
  node->allow_array_constructor = true;
  keep(node);
  auto* copy = static_cast<tarrayconstructornode*>(keep(copy_node_tree(node)));
  // The original has the flag set, so false here shows that copying drops it: a copied list must
  // be allowed again before it can stand as an array value. The comparison on the next line still
  // treats the two trees as equal.
  EXPECT_FALSE(copy->allow_array_constructor);
  EXPECT_TRUE(node_trees_equal(node, copy));
  EXPECT_TRUE(array_constructor_has_range(copy));
  EXPECT_FALSE(array_constructor_has_range(keep(list({ord(1, longint_type), ord(2, longint_type)}))));

  tnode* reloaded = stored_and_reloaded(node);
  EXPECT_EQ(normalised_dump(reloaded), normalised_dump(node));
  // No type check has run on this tree, so the dump shows node kinds and values without type
  // names.
  EXPECT_EQ(normalised_dump(reloaded),
            "arrayconstructn(ordconstn 1, arrayconstructn(arrayconstructrangen(ordconstn 3, ordconstn 5)))");
}

TEST_F(ArrayConstructors, RangeElementOutsideASetIsIllegal) {
  tnode*& slot = keep(range(ord(1, longint_type), ord(2, longint_type)));
  check_types_in_place(slot);
  // The type check gives the range the type of its bounds. Messages are read only after the first
  // pass, when 3203 must be the only one.
  EXPECT_EQ(slot->resultdef, longint_type);
  first_pass_in_place(slot);
  EXPECT_EQ(shown_message_numbers(), "3203;");
}

// ---------------------------------------------------------------------------
// Set constructors

struct tsetrow {
  const char* what;
  std::function<tarrayconstructornode*()> build;
  // Null where a row leaves the tree text uncompared, as [colour] does.
  const char* dump;         // the set constructor
  tdef* element;            // the set type's element type
  // This describes the type, not the largest member: ['a', 'bc'] ends at 99 but has a type up to
  // 255, while [1, 3..5] gives 5.
  asizeint high;            // the set type's highest element
  // Each number is followed by a semicolon, in the order shown; an empty string demands that
  // nothing was reported.
  const char* messages;
};

TEST_F(ArrayConstructors, ListsBecomeSetConstructors) {
  tlocalvarsym* small = local("small", byte_type);
  tlocalvarsym* colour = local("colour", colours_);
  // Wide characters become narrow ones through the Latin-1 map.
  current_settings.source_code_page = cp_latin1;
  // [5..1] adds no member but still yields a byte set, with message 4125. [1, 1] stores the member
  // once and reports 3074. In ['a', 'bc'] the string contributes its characters 98 and 99 because
  // a character came first; alone, ['bc'] gives 4021 and an empty set.
  const tsetrow rows[] = {
      // The empty set has no element type: every set type takes it.
      {"[]", [&] { return list({}); }, "setconstn:Empty Set []", nullptr, 0, ""},
      {"[1, 3..5]", [&] { return list({ord(1, longint_type), range(ord(3, longint_type), ord(5, longint_type))}); },
       "setconstn:Set Of Byte [1,3,4,5]", byte_type, 5, ""},
      {"[5..1] is empty", [&] { return list({range(ord(5, longint_type), ord(1, longint_type))}); }, "setconstn:Set Of Byte []",
       byte_type, 0, "4125;"},
      {"[1, 1] repeats a member", [&] { return list({ord(1, longint_type), ord(1, longint_type)}); },
       "setconstn:Set Of Byte [1]", byte_type, 1, "3074;"},
      {"['a', 'bc']", [&] { return list({character('a'), text("bc")}); }, "setconstn:Set Of Char [97,98,99]", char_type, 255, ""},
      {"['a'..'c']", [&] { return list({range(character('a'), character('c'))}); }, "setconstn:Set Of Char [97,98,99]", char_type,
       99, ""},
      {"['bc'] has no character type yet", [&] { return list({text("bc")}); }, "setconstn!:Set Of Char []", char_type, 0, "4021;"},
      {"[wide 'A'] is a character set", [&] { return list({ord(65, widechar_type)}); },
       "setconstn:Set Of Char [65]", char_type, 255, ""},
      {"[small] adds an element to the constant", [&] { return list({load(small)}); },
       "addn:Set Of Byte(setconstn:Set Of Byte [], setelementn:Byte(loadn:Byte small))", byte_type, 255, ""},
      {"[colour] covers the enumeration", [&] { return list({load(colour)}); }, nullptr, colours_, 4, ""},
      {"[1.5] is no ordinal",
       [&] { return list({realconstnode_class->create_real_constant(s64real_type, 1.5)}); }, "setconstn!:Set Of Byte []", byte_type,
       0, "4007;"},
  };
  for (const tsetrow& row : rows) {
    SCOPED_TRACE(row.what);
    shown_messages.clear();
    // The flag outlives a row, so without the reset a row that reports an error would influence
    // the ones after it.
    error_already_reported = false;
    tnode* set = checked(row.build(), false);
    if (row.dump != nullptr) {
      EXPECT_EQ(normalised_dump(set), row.dump);
    }
    // An element known only at run time is added to the constant part, so [small] becomes
    // addn(setconstn [], setelementn small). Following left past each addn reaches the set
    // constant, whose type is tested below.
    const tnode* constant = set;
    while (constant->nodetype == addn) constant = static_cast<const tbinarynode*>(constant)->left;
    ASSERT_EQ(constant->nodetype, setconstn);
    ASSERT_NE(constant->resultdef, nullptr);
    ASSERT_EQ(constant->resultdef->def_kind, setdef);
    const auto* def = static_cast<const tsetdef*>(constant->resultdef);
    EXPECT_EQ(def->element_def, row.element);
    EXPECT_EQ(def->set_max, row.high);
    EXPECT_EQ(shown_message_numbers(), row.messages);
  }
}

// A list with a range is a set even where an array value may stand.
TEST_F(ArrayConstructors, ListWithARangeIsAlwaysASet) {
  // Array values are allowed here, so it is the range element alone that turns the list into a
  // set.
  tnode* set = checked(list({range(ord(1, longint_type), ord(2, longint_type))}), true);
  EXPECT_EQ(normalised_dump(set), "setconstn:Set Of Byte [1,2]");
}

TEST_F(ArrayConstructors, MembersOutsideTheSetRangeAreReported) {
  struct row {
    const char* what;
    std::function<tarrayconstructornode*()> build;
  };
  // The rows cover a value above 255, a negative one, a range that crosses the limit, and a range
  // so long that adding its members one by one would never finish in practice.
  const row rows[] = {
      {"[300]", [&] { return list({ord(300, longint_type)}); }},
      {"[-1]", [&] { return list({ord(-1, longint_type)}); }},
      {"[250..260]", [&] { return list({range(ord(250, longint_type), ord(260, longint_type))}); }},
      {"[0..High(Int64)]", [&] { return list({range(ord(0, int64_type), ord(INT64_MAX, int64_type))}); }},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    shown_messages.clear();
    error_already_reported = false;
    tnode* set = checked(c.build(), false);
    // Searched for rather than compared, because a row may report further messages besides 3074.
    EXPECT_NE(shown_message_numbers().find("3074;"), std::string::npos) << shown_message_numbers();
    ASSERT_EQ(set->nodetype, setconstn);
    // The set type never describes more members than a set constant holds.
    EXPECT_LE(static_cast<const tsetdef*>(set->resultdef)->set_max, 255);
  }
}

TEST_F(ArrayConstructors, ConversionInPlaceReplacesTheList) {
  // The reference matters: the conversion writes the new set node into this slot, and the list is
  // no longer what it holds.
  tnode*& slot = keep(list({ord(2, longint_type), ord(7, longint_type)}));
  convert_array_constructor_to_set(slot);
  EXPECT_EQ(normalised_dump(slot), "setconstn:Set Of Byte [2,7]");

  // Without freeing, the list keeps its nodes and gives up its elements.
  tarrayconstructornode* kept_list = list({ord(4, longint_type)});
  keep(kept_list);
  tnode* set = keep(array_constructor_to_set(kept_list, false));
  EXPECT_EQ(normalised_dump(set), "setconstn:Set Of Byte [4]");
  // A null left shows that the kept list and the new set do not share an element node.
  EXPECT_EQ(kept_list->left, nullptr);

  // A node of another kind in a list's place, as a damaged stored tree
  // could give.
  tarrayconstructornode* not_a_list = list({ord(1, longint_type)});
  // Only the tag is changed and the object is still a list node, so the conversion has to notice
  // the mismatch from nodetype itself.
  not_a_list->nodetype = addn;
  keep(not_a_list);
  EXPECT_THROW(array_constructor_to_set(not_a_list, false), ECompilerAbort);
  EXPECT_EQ(internal_errors, std::vector<std::int32_t>{200205105});
}

TEST_F(ArrayConstructors, WhetherAListCouldBeASet) {
  struct row {
    const char* what;
    std::function<tarrayconstructornode*()> build;
    bool fits;
  };
  tlocalvarsym* small = local("small", byte_type);
  tlocalvarsym* ratio = local("ratio", s64real_type);
  // The wide character 65 fits and 300 does not, whether it stands alone or as the upper bound of
  // a range. Strings fit next to an integer variable here, so the answer does not promise that a
  // conversion would be free of messages.
  const row rows[] = {
      {"[]", [&] { return list({}); }, true},
      {"[1, 3..5]", [&] { return list({ord(1, longint_type), range(ord(3, longint_type), ord(5, longint_type))}); },
       true},
      {"['abc', small]", [&] { return list({text("abc"), load(small)}); }, true},
      {"[colour constant]", [&] { return list({ord(2, colours_)}); }, true},
      {"[wide 'A']", [&] { return list({ord(65, widechar_type)}); }, true},
      {"[wide #300]", [&] { return list({ord(300, widechar_type)}); }, false},
      {"[1..wide #300]", [&] { return list({range(ord(1, widechar_type), ord(300, widechar_type))}); }, false},
      {"[ratio]", [&] { return list({load(ratio)}); }, false},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    tarrayconstructornode* node = c.build();
    keep(node);
    // The question needs typed elements. Only these are checked, because checking the list node
    // itself could already replace it with a set.
    for (auto* hp = node; hp != nullptr; hp = static_cast<tarrayconstructornode*>(hp->right)) {
      if (hp->left == nullptr) continue;
      if (hp->left->nodetype == arrayconstructorrangen) {
        auto* r = static_cast<tarrayconstructorrangenode*>(hp->left);
        // The bounds are checked in their own fields, so a bound that gets replaced stays linked
        // into the range.
        check_types_in_place(r->left);
        check_types_in_place(r->right);
      } else {
        check_types_in_place(hp->left);
      }
    }
    EXPECT_EQ(array_constructor_fits_set(node), c.fits);
  }

  // A node without an element is valid only as the whole empty list. Here it has a tail, which
  // must be refused instead of being taken for [].
  tarrayconstructornode* broken = arrayconstructornode_class->create_array_constructor(nullptr, list({}));
  keep(broken);
  EXPECT_THROW(array_constructor_fits_set(broken), ECompilerAbort);
  EXPECT_THROW(array_constructor_fits_set(nullptr), ECompilerAbort);
  // The numbers follow the order of the calls: first the malformed list, then the null pointer.
  EXPECT_EQ(internal_errors, (std::vector<std::int32_t>{2015050103, 2015050401}));
}

}  // namespace
}  // namespace qxc
