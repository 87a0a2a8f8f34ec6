// Tests of the control-flow nodes built so far: copies of gotos and their
// label stay linked, and the link a label copy leaves behind is cleared.
#include <gtest/gtest.h>

#include "codegen/procinfo.h"
#include "nodes/nflw.h"
#include "nodes/node.h"
#include "nodes/passdriver.h"
#include "nodetestkit.h"
#include "symbols/builtinsyms.h"
#include "parser/parsestatement.h"
#include "symbols/symsym.h"
#include "nodeshape_fixture.h"
#include "symtable_fixture.h"

using namespace qxc;
using namespace qxc::testing_nodeshapes;
using namespace qxc::testing_symtable;

namespace {

// Builds its trees from simple node shapes and needs no routine, which is enough for testing
// copies.
class Nflw : public SymtableFixture {
 protected:
  void SetUp() override {
    SymtableFixture::SetUp();
    nflw_initialisation();
  }
  // Resets the global block number even if a test ended while it was set, so later labels do not
  // pick it up.
  void TearDown() override {
    current_exception_block = 0;
    SymtableFixture::TearDown();
  }
};

// Works just for nodes built as tbinaryshape, since the cast is not checked. Index 0 gives left,
// any other index right.
tnode* child(tnode* n, int i) {
  auto* b = static_cast<tbinaryshape*>(n);
  return i == 0 ? b->left : b->right;
}

// goto L; L: ; goto L -- the first goto linked to its label, the second
// still to be linked through the symbol.
TEST_F(Nflw, CopiedGotosReachTheOneCopyOfTheirLabel) {
  auto* sym = create<tlabelsym>(shortstring("L"));
  // A label records the block that is current when it is created. The value goes back to 0 before
  // the gotos are made, so the 2 found later comes from the label.
  current_exception_block = 2;
  tlabelnode* label = labelnode_class->create_label(nullptr, sym);
  current_exception_block = 0;
  tgotonode* linked = gotonode_class->create_goto(sym);
  linked->labelnode = label;
  tgotonode* unlinked = gotonode_class->create_goto(sym);
  EXPECT_EQ(sym->code, label);
  EXPECT_EQ(label->exceptionblock, 2);
  // The label sits between the two gotos, so a copy meets the first goto before its label and the
  // second one after it. Both orders have to end at the same copied label.
  tnode* root = new tbinaryshape(statementn, linked, new tbinaryshape(statementn, label, new tbinaryshape(statementn, unlinked, nullptr)));

  tnode* first = copy_node_tree(root);
  tnode* second = copy_node_tree(root);
  for (tnode* copy : {first, second}) {
    // The label is the left child of the second statement; the second goto is one statement
    // further on.
    auto* copied_label = static_cast<tlabelnode*>(child(child(copy, 1), 0));
    auto* g1 = static_cast<tgotonode*>(child(copy, 0));
    auto* g2 = static_cast<tgotonode*>(child(child(child(copy, 1), 1), 0));
    EXPECT_NE(copied_label, label);
    EXPECT_EQ(g1->labelnode, copied_label);
    EXPECT_EQ(g2->labelnode, copied_label);
    EXPECT_EQ(g1->labelsym, sym);
    EXPECT_EQ(copied_label->labelsym, nullptr) << "the symbol stays with the original label";
    EXPECT_EQ(copied_label->exceptionblock, 2);
  }
  EXPECT_NE(child(child(first, 1), 0), child(child(second, 1), 0)) << "each tree copy copies the label anew";
  // A link left behind would let a later copy of the tree point its gotos at a label of an earlier
  // copy.
  EXPECT_EQ(label->copy_link, nullptr);
  delete first;
  delete second;
  delete root;
}

// Uses the node tree fixture instead, since running the passes takes a current routine and kept
// slots.
class LabelPasses : public testing_nodes::NodeTreeFixture {};

TEST_F(LabelPasses, ALabelTakesItsStatementThroughBothPassesAndMarksTheRoutine) {
  // Opened before the label is made, so that there is a routine whose flags the passes can mark.
  tprocinfo& routine = enter_routine();
  tnode*& label = keep(labelnode_class->create_label(testing_nodes::nothing(), create<tlabelsym>(shortstring("L"))));
  first_pass_in_place(label);
  // Read from the slot after the pass, which may have replaced either node.
  tnode* statement = static_cast<tlabelnode*>(label)->left;
  EXPECT_EQ(label->resultdef, void_type);
  EXPECT_EQ(statement->resultdef, void_type);
  EXPECT_EQ(label->expectloc, LOC_VOID);
  EXPECT_TRUE(statement->flags.contains(nf_pass1_done));
  EXPECT_TRUE(routine.flags.contains(pi_has_label));
}

}  // namespace
