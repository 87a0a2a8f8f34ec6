// Tests of the tree dumps: the header line of a node, the nesting of
// children with nil placeholders, and statement lists printed flat.
#include <gtest/gtest.h>

#include <string>

#include "nodes/node.h"
#include "symbols/symdef.h"
#include "nodeshape_fixture.h"
#include "symtable_fixture.h"

using namespace qxc;
using namespace qxc::testing_nodeshapes;
using namespace qxc::testing_symtable;

namespace {

// A type whose two dump names differ.
class ttestdef : public tstoreddef {
  QXC_CLASS(ttestdef, tstoreddef)
  using tstoreddef::tstoreddef;
  shortstring type_display_name() override { return "TMine"; }
  // The header prints this name first and the display name quoted after it, so the two must differ
  // for a test to show which one goes where.
  shortstring qualified_type_name() override { return "MAIN.TMine"; }
  shortstring type_info_symbol_name(trttitype) override { return shortstring(); }
  shortstring full_owner_prefix(bool) override { return shortstring(); }
};

class NodeDump : public SymtableFixture {
 protected:
  // dump_indent is a global that some tests leave non-empty. Without the reset, expected texts
  // that begin at the left margin would depend on the order in which the tests run.
  void SetUp() override {
    SymtableFixture::SetUp();
    dump_indent.clear();
  }

  // A leaf at line 12, column 5, untyped, without flags.
  static tnode* leaf(tnodetype t = ordconstn) {
    auto* n = new tleafshape(t);
    n->pos = tfileposinfo{12, 5, 1, 0};
    return n;
  }
  static std::string dump(const tnode& n) {
    std::string text;
    n.dump_tree(text);
    return text;
  }
};

// Holds neither the parentheses nor the line break, so a test can place it at whatever depth it
// expects. The position is the one that leaf() sets.
const char* const plain_leaf_header =
    "ordconstn, resultdef = <nil>, pos = (12,5), loc = LOC_INVALID, expectloc = LOC_INVALID, flags = [], cmplx = 0";

TEST_F(NodeDump, HeaderOfAPlainLeaf) {
  tnode* n = leaf();
  EXPECT_EQ(dump(*n), std::string("(") + plain_leaf_header + "\n)\n");
  delete n;
}

TEST_F(NodeDump, HeaderShowsTypeLocationsFlagsInOrderAndCost) {
  auto* def = create<ttestdef>(orddef);
  auto* n = new tbinaryshape(muln, leaf(), leaf());
  n->pos = tfileposinfo{-1, 70, 1, 0};
  n->resultdef = def;
  n->location.kind = LOC_REFERENCE;
  n->expectloc = LOC_REGISTER;
  // Listed as explicit, error, pass1_done but printed as error, pass1_done, explicit: the text
  // follows the order of the flag set, not the order of insertion.
  n->flags = {nf_explicit, nf_error, nf_pass1_done};
  std::string text;
  // dump_header appends the bare header; the parentheses and the line breaks belong to dump_tree.
  n->dump_header(text);
  EXPECT_EQ(text,
            "muln, resultdef = MAIN.TMine = \"TMine\", pos = (-1,70), loc = LOC_REF, expectloc = LOC_REG, "
            "flags = [nf_error,nf_pass1_done,nf_explicit], cmplx = 6");
  delete n;
  // Deleting the node does not free its type, so the type is freed separately, after the node that
  // points to it.
  free_object(def);
}

TEST_F(NodeDump, ChildrenNestThreeBlanksDeeperAndAbsentOnesPrintNil) {
  auto* n = new tbinaryshape(statementn, new tunaryshape(notn, nullptr), nullptr);
  n->pos = n->left->pos = tfileposinfo{3, 1, 1, 0};
  // Starting from two blanks, the child stands at five and its nil line at eight, so each level
  // adds three to whatever indentation was there before.
  dump_indent = "  ";
  EXPECT_EQ(dump(*n),
            "  (statementn, resultdef = <nil>, pos = (3,1), loc = LOC_INVALID, expectloc = LOC_INVALID, flags = [], "
            "cmplx = 1\n"
            "     (notn, resultdef = <nil>, pos = (3,1), loc = LOC_INVALID, expectloc = LOC_INVALID, flags = [], "
            "cmplx = 1\n"
            "        nil\n"
            "     )\n"
            "     nil\n"
            "  )\n");
  EXPECT_EQ(dump_indent, "  ") << "the indentation is back to what it was";
  delete n;
}

TEST_F(NodeDump, ChildOrNilOfNothingIsOneLine) {
  std::string text;
  // The nil line takes the current indentation as it is; the call itself does not deepen it.
  dump_indent = "   ";
  dump_child_or_nil(text, nullptr);
  EXPECT_EQ(text, "   nil\n");
}

TEST_F(NodeDump, StatementListsPrintFlat) {
  auto* second = new tbinaryshape(statementn, leaf(), nullptr);
  // The first statement has no content and prints nil in its place, while the missing successor of
  // the second prints nothing. Both headers start at the left margin although the second node
  // hangs below the first.
  auto* first = new tbinaryshape(statementn, nullptr, second);
  first->pos = second->pos = tfileposinfo{7, 2, 1, 0};
  std::string text;
  dump_statement_list(text, first);
  const std::string statement_header =
      "statementn, resultdef = <nil>, pos = (7,2), loc = LOC_INVALID, expectloc = LOC_INVALID, flags = [], cmplx = ";
  EXPECT_EQ(text, "(" + statement_header + "0\n" +
                      "   nil\n"
                      "\n"
                      ")\n"
                      "(" + statement_header + "0\n" +
                      "   (" + plain_leaf_header + "\n" +
                      "   )\n"
                      "\n"
                      ")\n");
  EXPECT_EQ(dump_indent, "");
  delete first;
}

TEST_F(NodeDump, EveryKindHasItsName) {
  EXPECT_STREQ(node_type_names[emptynode], "<emptynode>");
  // The printed names of these two kinds lack the "or" of their enumerators, so the table cannot
  // be rebuilt from the enumerator spelling.
  EXPECT_STREQ(node_type_names[arrayconstructorn], "arrayconstructn");
  EXPECT_STREQ(node_type_names[arrayconstructorrangen], "arrayconstructrangen");
  EXPECT_STREQ(node_type_names[tempcreaten], "tempcreaten");
  EXPECT_STREQ(node_type_names[specializen], "specializen");
}

}  // namespace
