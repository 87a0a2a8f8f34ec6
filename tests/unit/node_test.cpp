// Tests of the node base: construction, ownership, comparison, copying,
// parent links, operand swapping, the optimiser record and the predicates.
#include "nodes/node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codegen/cgutils.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "optimise/optinfo.h"
#include "nodes/nadd.h"
#include "nodes/nbas.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/nmat.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "nodeshape_fixture.h"
#include "symtable_fixture.h"

namespace qxc {
namespace {

using testing_nodeshapes::ttertiaryshape;
using testing_nodeshapes::tunaryshape;

// Names of destroyed leaves in the order of their destruction. It is shared by the whole file and
// emptied in SetUp, so a test sees just its own entries.
std::vector<std::string> destroyed;

// A leaf with a value of its own; it records its destruction by name.
class tleaftestnode : public tnode {
  QXC_NODE_CLASS(tleaftestnode, tnode)

  tleaftestnode(tnodetype kind, int value, std::string name = {})
      : tnode(kind), value(value), name(std::move(name)) {}
  // Leaves value at 0 and name empty; whoever builds a node this way has to fill in the contents
  // afterwards.
  explicit tleaftestnode(tnode_empty_tag e) : tnode(e) {}
  // Unnamed leaves stay out of the record, so a test names just the nodes whose destruction it
  // wants to follow.
  ~tleaftestnode() override {
    if (!name.empty()) destroyed.push_back(name);
  }

  tnode* first_pass() override { return nullptr; }
  tnode* check_types() override { return nullptr; }
  // The cast is unchecked and relies on the other node being a tleaftestnode or derived from it.
  // The base comparison runs first and ends the check early when it fails.
  bool compare_contents(const tnode* other) const override {
    return tnode::compare_contents(other) && value == static_cast<const tleaftestnode*>(other)->value;
  }
  // The base copy creates a node of the same class, which is what makes the cast valid; fields
  // added by this class must be carried over by hand. The name is left out, so destroying a copy
  // adds nothing to the destruction record.
  tnode* copy_node() const override {
    auto* n = static_cast<tleaftestnode*>(tnode::copy_node());
    n->value = value;
    return n;
  }
  // Fails before reading anything, which lets a test drive the error path of loading without a
  // prepared file.
  void load_from_unit_file(tnodetype, Tcompilerqxufile&) override { throw Exception("damaged entry"); }

  int value = 0;
  std::string name;
};

// The same data in another class: never equal to a leaf.
class totherleaftestnode : public tleaftestnode {
  // Adds no data or behaviour, so a leaf and this node with the same kind and value differ in
  // class alone.
  QXC_NODE_CLASS(totherleaftestnode, tleaftestnode)
  using tleaftestnode::tleaftestnode;
};

// Comparison, copying and swapping are not overridden, so the tests that use this class exercise
// those of tbinopnode.
class tbinoptestnode : public tbinopnode {
  QXC_NODE_CLASS(tbinoptestnode, tbinopnode)

  tbinoptestnode(tnodetype kind, tnode* left, tnode* right) : tbinopnode(kind, left, right) {}
  explicit tbinoptestnode(tnode_empty_tag e) : tbinopnode(e) {}
  tnode* first_pass() override { return nullptr; }
  tnode* check_types() override { return nullptr; }
};

// The caller owns the result until it is handed to a parent node, which then frees it.
tleaftestnode* leaf(int value, std::string name = {}) { return new tleaftestnode(ordconstn, value, std::move(name)); }

tbinoptestnode* add(tnode* l, tnode* r, bool swapable) {
  auto* n = new tbinoptestnode(addn, l, r);
  // The tests set the flag themselves, because crosswise matching depends on it and not on the
  // kind addn.
  if (swapable) n->flags.include(nf_swapable);
  return n;
}

class NodeTest : public testing_symtable::SymtableFixture {
 protected:
  // The tests overwrite these globals freely. They are saved after the base set-up has run, so the
  // values put back later are those the base fixture established.
  void SetUp() override {
    SymtableFixture::SetUp();
    saved_settings_ = current_settings;
    saved_position_ = current_file_position;
    saved_block_type_ = block_type;
    saved_label_clearer_ = copied_label_link_clearer;
    destroyed.clear();
  }
  void TearDown() override {
    current_settings = saved_settings_;
    current_file_position = saved_position_;
    block_type = saved_block_type_;
    copied_label_link_clearer = saved_label_clearer_;
    // The test body has ended by now and its smart pointers have freed their nodes, so no such
    // node still points to these types. They go before the base fixture is torn down.
    for (tdef* d : defs_) free_object(d);
    SymtableFixture::TearDown();
  }
  // Returns its argument so that a creation can be wrapped in place. The fixture frees the type at
  // the end, and a test must not free it as well.
  template <typename T>
  T* keep(T* def) {
    defs_.push_back(def);
    return def;
  }

 private:
  tsettings saved_settings_;
  tfileposinfo saved_position_;
  tblock_type saved_block_type_ = bt_none;
  tnodeprocedure saved_label_clearer_ = nullptr;
  std::vector<tdef*> defs_;
};

// A new node takes what is current where it is made; nothing else is set.
TEST_F(NodeTest, NewNodeTakesTheCurrentStateAndNothingElse) {
  // Each of these globals gets a distinctive value before the node is made, so a field that was
  // left at a default instead of being copied would show up.
  block_type = bt_const;
  current_file_position = tfileposinfo{12, 7, 3, 1};
  current_settings.local_switches = tlocalswitches{cs_check_range, cs_check_overflow};
  compiler_status.verbosity = 0x1234;
  std::unique_ptr<tnode> n(leaf(1));
  EXPECT_EQ(n->nodetype, ordconstn);
  EXPECT_EQ(n->blocktype, bt_const);
  EXPECT_EQ(n->pos.line, 12);
  EXPECT_EQ(n->pos.column, 7);
  EXPECT_EQ(n->pos.file_index, 3);
  EXPECT_TRUE(n->localswitches == current_settings.local_switches);
  EXPECT_EQ(n->verbosity, 0x1234u);
  EXPECT_EQ(n->expectloc, LOC_INVALID);
  EXPECT_EQ(n->location.kind, LOC_INVALID);
  EXPECT_EQ(n->resultdef, nullptr);
  EXPECT_TRUE(n->flags.empty());
  EXPECT_EQ(n->parent, nullptr);
  EXPECT_EQ(n->optinfo, nullptr);
  EXPECT_EQ(n->node_index, 0);
}

TEST_F(NodeTest, DestroyingANodeFreesThirdThenRightThenLeft) {
  auto* n = new ttertiaryshape(forn, leaf(1, "left"), leaf(2, "right"), leaf(3, "third"));
  // Gives the node an optimiser record, so the destructor also runs with that field set.
  get_node_optinfo(n);
  delete n;
  // The order is part of what is checked: the children go in the reverse of the order in which
  // they are passed.
  EXPECT_EQ(destroyed, (std::vector<std::string>{"third", "right", "left"}));
}

TEST_F(NodeTest, OptimiserRecordIsMadeOnceOnRequest) {
  std::unique_ptr<tnode> n(leaf(1));
  toptinfo* first = get_node_optinfo(n.get());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(n->optinfo, first);
  // A second request must return the same record, or data collected through the first pointer
  // would be lost to later callers.
  EXPECT_EQ(get_node_optinfo(n.get()), first);
}

// A load whose reading fails leaves no node behind.
TEST_F(NodeTest, FailedLoadFreesTheNode) {
  auto* file = create<Tcompilerqxufile>("x.qxu");
  // The call takes over the leaf and must free it before the exception leaves; the test keeps no
  // pointer with which to do so itself.
  EXPECT_THROW(finish_loading_node(leaf(0, "loaded"), ordconstn, *file), Exception);
  free_object(file);
  // Exactly one entry means the node was freed, and freed once.
  EXPECT_EQ(destroyed, std::vector<std::string>{"loaded"});
}

// Reaching the base's code generation means a class without its
// code-generating subclass: the abstract-method run-time error.
// A kind without a code generator: the first node met is kept, the routine
// stops, and the module's output stage reports it once at the node.
TEST_F(NodeTest, CodeGenerationOfTheBaseKeepsTheFirstNodeWithoutAGenerator) {
  // The record is global and keeps the first node it meets, so an entry left from earlier would
  // hide the one expected here.
  first_missing_code_generator = {};
  tleaftestnode first(ordconstn, 0);
  first.pos.line = 7;
  // Differs in kind from the first node, so the checks below would notice if the second failure
  // replaced the first.
  tleaftestnode second(niln, 0);
  EXPECT_THROW(first.generate_code(), ENoCodeGenerator);
  EXPECT_THROW(second.generate_code(), ENoCodeGenerator);
  EXPECT_TRUE(first_missing_code_generator.found);
  EXPECT_EQ(first_missing_code_generator.kind, ordconstn);
  EXPECT_EQ(first_missing_code_generator.pos.line, 7);
  // Static because the hook is a plain function pointer: a lambda can convert to one only without
  // captures, and a static needs none. It is cleared since it outlives a single run of the test.
  static std::vector<std::string> texts;
  texts.clear();
  const tcommentfunction saved_hook = comment_hook;
  comment_hook = [](std::uint32_t, const std::string& text) {
    texts.push_back(text);
    return false;
  };
  current_file_position = {};
  EXPECT_THROW(report_missing_code_generator(), ECompilerAbort);
  EXPECT_EQ(current_file_position.line, 7);
  EXPECT_FALSE(first_missing_code_generator.found);
  // The first report cleared the record, so this call neither throws nor adds a text; the count of
  // one below depends on that.
  report_missing_code_generator();
  // Put back before the ASSERT, which would leave the function on failure and keep the test's hook
  // installed.
  comment_hook = saved_hook;
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("Nodes of kind \"ordconstn\" cannot be compiled yet"), std::string::npos) << texts[0];
}

// ---------------------------------------------------------------------------
// Comparison

TEST_F(NodeTest, TreeEqualityComparesClassKindErrorFlagAndContents) {
  struct tcase {
    const char* what;
    tnode* a;
    tnode* b;
    bool equal;
  };
  // Sets a flag and returns the node, so that it can be used inside the table of cases.
  auto with = [](tnode* n, tnodeflag f) {
    n->flags.include(f);
    return n;
  };
  // Of the flags tried here, nf_error counts in a comparison and nf_explicit does not. The last
  // case shows that the error flag is also compared below the root.
  tcase cases[] = {
      {"same value", leaf(5), leaf(5), true},
      {"other value", leaf(5), leaf(6), false},
      {"one carries nf_error", with(leaf(5), nf_error), leaf(5), false},
      {"both carry nf_error", with(leaf(5), nf_error), with(leaf(5), nf_error), true},
      {"one carries nf_explicit", with(leaf(5), nf_explicit), leaf(5), true},
      {"other kind", leaf(5), new tleaftestnode(realconstn, 5), false},
      {"other class", leaf(5), new totherleaftestnode(ordconstn, 5), false},
      {"one nil", leaf(5), nullptr, false},
      {"both nil", nullptr, nullptr, true},
      {"children differ", new tunaryshape(notn, leaf(1)), new tunaryshape(notn, leaf(2)), false},
      {"children equal", new tunaryshape(notn, leaf(1)), new tunaryshape(notn, leaf(1)), true},
      {"one child nil", new tunaryshape(notn, nullptr), new tunaryshape(notn, leaf(1)), false},
      {"both children nil", new tunaryshape(notn, nullptr), new tunaryshape(notn, nullptr), true},
      {"third differs", new ttertiaryshape(forn, leaf(1), leaf(2), leaf(3)),
       new ttertiaryshape(forn, leaf(1), leaf(2), leaf(4)), false},
      {"error deep down", new tunaryshape(notn, with(leaf(1), nf_error)), new tunaryshape(notn, leaf(1)),
       false},
  };
  for (const tcase& c : cases) {
    EXPECT_EQ(node_trees_equal(c.a, c.b), c.equal) << c.what;
    // Equality must not depend on the side a tree is on. The reversed call also passes nil as the
    // first argument in the "one nil" case.
    EXPECT_EQ(node_trees_equal(c.b, c.a), c.equal) << c.what << " (reversed)";
    // Each case owns its two trees; deleting nil does nothing, so the nil cases need no special
    // treatment.
    delete c.a;
    delete c.b;
  }
}

TEST_F(NodeTest, SwapableOperatorsAlsoMatchCrosswise) {
  struct tcase {
    bool a_swapable;
    bool equal_crosswise;
  };
  // With the flag, 1 + 2 equals 2 + 1; without it they differ. The same order matches in both
  // cases.
  for (tcase c : {tcase{true, true}, tcase{false, false}}) {
    std::unique_ptr<tnode> ab(add(leaf(1), leaf(2), c.a_swapable));
    std::unique_ptr<tnode> ba(add(leaf(2), leaf(1), c.a_swapable));
    std::unique_ptr<tnode> ab2(add(leaf(1), leaf(2), c.a_swapable));
    EXPECT_EQ(node_trees_equal(ab.get(), ba.get()), c.equal_crosswise) << c.a_swapable;
    EXPECT_TRUE(node_trees_equal(ab.get(), ab2.get()));
  }
  // Crosswise the operands must still match: a + b is not b + c.
  std::unique_ptr<tnode> ab(add(leaf(1), leaf(2), true));
  // Crosswise, the 2 on the right of the first sum meets the 2 on the left of the second, but 1
  // meets 3. One matching pair must not be enough.
  std::unique_ptr<tnode> bc(add(leaf(2), leaf(3), true));
  EXPECT_FALSE(node_trees_equal(ab.get(), bc.get()));
}

TEST_F(NodeTest, SwappingExchangesOperandsAndTogglesTheFlag) {
  tnode* one = leaf(1);
  tnode* two = leaf(2);
  std::unique_ptr<tbinoptestnode> n(add(one, two, false));
  // The child pointers trade places and the nodes themselves stay unchanged. The flag records
  // whether the operands stand in reverse at the moment, so a second swap clears it again.
  n->swap_operands();
  EXPECT_EQ(n->left, two);
  EXPECT_EQ(n->right, one);
  EXPECT_TRUE(n->flags.contains(nf_swapped));
  n->swap_operands();
  EXPECT_EQ(n->left, one);
  EXPECT_EQ(n->right, two);
  EXPECT_FALSE(n->flags.contains(nf_swapped));
}

TEST_F(NodeTest, ToggleNodeFlagFlipsOnlyThatFlag) {
  std::unique_ptr<tnode> n(leaf(1));
  n->flags.include(nf_write);
  // From {write}, toggling modify gives {write, modify}; toggling write then leaves {modify}. Both
  // directions of the flip are covered, and the other flag survives each time.
  toggle_node_flag(n.get(), nf_modify);
  EXPECT_TRUE(n->flags == (tnodeflags{nf_write, nf_modify}));
  toggle_node_flag(n.get(), nf_write);
  EXPECT_TRUE(n->flags == tnodeflags{nf_modify});
}

// ---------------------------------------------------------------------------
// Copying

TEST_F(NodeTest, CopyKeepsThePassResultsAndDropsFileAndOptimiserData) {
  block_type = bt_body;
  current_file_position = tfileposinfo{40, 2, 1, 0};
  current_settings.local_switches = tlocalswitches{cs_check_range};
  compiler_status.verbosity = 0x55;
  tdef* type = keep(create<torddef>(s32bit, constexprint_from_int64(-5), constexprint_from_int64(5), false));
  std::unique_ptr<tunaryshape> holder(new tunaryshape(notn, leaf(9)));
  tnode* original = holder->left;
  // Set by hand, since building the holder is not relied on to link its children; the copy is
  // later checked for this same parent.
  original->parent = holder.get();
  original->flags = tnodeflags{nf_explicit, nf_pass1_done};
  original->resultdef = type;
  original->expectloc = LOC_REGISTER;
  clear_location(original->location, LOC_CONSTANT, OS_32);
  original->location.value = 77;
  // The number and the reference index below get values other than the defaults, so that a copy
  // which kept them would be noticed.
  original->node_index = 4;
  original->resultdefref.data_index = 3;
  get_node_optinfo(original);

  std::unique_ptr<tnode> copy(copy_node_tree(original));
  // An ASSERT, because the cast on the next line is valid only if the copy has the class of the
  // original.
  ASSERT_EQ(copy->class_type(), tleaftestnode::static_class());
  EXPECT_EQ(static_cast<tleaftestnode*>(copy.get())->value, 9);
  EXPECT_EQ(copy->nodetype, ordconstn);
  // The link is taken over as it stands, although the holder does not have the copy as a child.
  // Code that puts the copy under another parent has to set the links anew if it relies on them.
  EXPECT_EQ(copy->parent, holder.get());
  EXPECT_TRUE(copy->flags == original->flags);
  EXPECT_EQ(copy->resultdef, type);
  EXPECT_EQ(copy->pos.line, 40);
  EXPECT_TRUE(copy->localswitches == tlocalswitches{cs_check_range});
  EXPECT_EQ(copy->verbosity, 0x55u);
  EXPECT_EQ(copy->expectloc, LOC_REGISTER);
  EXPECT_EQ(copy->location.kind, LOC_CONSTANT);
  EXPECT_EQ(copy->location.size, OS_32);
  EXPECT_EQ(copy->location.value, 77);
  // The original was made under bt_body, but the copy does not carry the block type over.
  EXPECT_EQ(copy->blocktype, bt_none);
  EXPECT_EQ(copy->optinfo, nullptr);
  EXPECT_EQ(copy->node_index, 0);
  EXPECT_EQ(copy->resultdefref.data_index, tderef().data_index);
}

TEST_F(NodeTest, CopyOfATreeIsDeepAndEqual) {
  // Has an absent child at two levels, the right one of the root and the right one of the sum,
  // since copying must preserve nil as well as nodes.
  std::unique_ptr<tnode> tree(new ttertiaryshape(forn, add(leaf(1), nullptr, true), nullptr, leaf(3)));
  std::unique_ptr<tnode> copy(copy_node_tree(tree.get()));
  EXPECT_TRUE(node_trees_equal(tree.get(), copy.get()));
  auto* t = static_cast<ttertiaryshape*>(tree.get());
  auto* c = static_cast<ttertiaryshape*>(copy.get());
  // Equality alone would also hold if the two trees shared children, so the pointers are compared
  // too. Sharing would end in a double deletion when both trees are freed.
  EXPECT_NE(c->left, t->left);
  EXPECT_NE(c->third, t->third);
  EXPECT_EQ(c->right, nullptr);
  EXPECT_EQ(static_cast<tbinoptestnode*>(c->left)->right, nullptr);
  EXPECT_EQ(c->left->class_type(), tbinoptestnode::static_class());
}

// The label step of a tree copy visits the labels of the tree copied, each
// before the labels below it, and never those of the copy.
TEST_F(NodeTest, TreeCopyClearsTheLabelLinksOfTheOriginal) {
  static std::vector<tnode*> visited;
  visited.clear();
  // Replaces the real step with one that just records what it is given; TearDown restores it.
  copied_label_link_clearer = [](tnode* label) { visited.push_back(label); };
  // Neither label is a real label node: one is a unary shape and the other a leaf. The step finds
  // them by their kind, labeln, not by their class.
  tnode* outer = new tunaryshape(labeln, nullptr);
  tnode* inner = new tleaftestnode(labeln, 0);
  // The inner label sits below a sum rather than directly under the outer one, so the search has
  // to continue through other kinds of node.
  static_cast<tunaryshape*>(outer)->left = add(leaf(1), inner, false);
  std::unique_ptr<tnode> tree(new tunaryshape(blockn, outer));
  std::unique_ptr<tnode> copy(copy_node_tree(tree.get()));
  // Compares addresses, so an equal node from the copy would not pass for one of the original, and
  // any extra visit would change the length.
  EXPECT_EQ(visited, (std::vector<tnode*>{outer, inner}));
}

// Records and objects copy their attached trees through the hook that the
// node unit installs.
TEST_F(NodeTest, InitialisationInstallsTheTreeCopyForAttachedTrees) {
  tnodetreecopyfunction saved = copy_node_tree_hook;
  node_initialisation();
  ASSERT_NE(copy_node_tree_hook, nullptr);
  std::unique_ptr<tnode> tree(add(leaf(1), leaf(2), false));
  // The hook deals in TObject, so the result is cast back to a node before it is compared.
  std::unique_ptr<TObject> copy(copy_node_tree_hook(tree.get()));
  EXPECT_TRUE(node_trees_equal(tree.get(), static_cast<tnode*>(copy.get())));
  copy_node_tree_hook = saved;
}

// ---------------------------------------------------------------------------
// Parent links and children

TEST_F(NodeTest, ParentLinksReachEveryPresentChild) {
  tnode* a = leaf(1);
  tnode* b = leaf(2);
  tnode* c = leaf(3);
  auto* sum = add(a, b, false);
  // Its child is nil, which the linking has to pass over.
  auto* neg = new tunaryshape(unaryminusn, nullptr);
  std::unique_ptr<ttertiaryshape> root(new ttertiaryshape(forn, sum, neg, c));
  // One call on the root links the whole tree: the leaves 1 and 2 must point to the sum, not to
  // the root. The root's own link is left alone and stays nil.
  root->set_parent_links();
  EXPECT_EQ(root->parent, nullptr);
  EXPECT_EQ(sum->parent, root.get());
  EXPECT_EQ(neg->parent, root.get());
  EXPECT_EQ(c->parent, root.get());
  EXPECT_EQ(a->parent, sum);
  EXPECT_EQ(b->parent, sum);
}

TEST_F(NodeTest, HasChildAnswersForEachChildField) {
  tnode* a = leaf(1);
  tnode* b = leaf(2);
  tnode* c = leaf(3);
  std::unique_ptr<tnode> outsider(leaf(4));
  std::unique_ptr<ttertiaryshape> root(new ttertiaryshape(forn, a, b, c));
  EXPECT_TRUE(root->has_child(a));
  EXPECT_TRUE(root->has_child(b));
  EXPECT_TRUE(root->has_child(c));
  EXPECT_FALSE(root->has_child(outsider.get()));
  EXPECT_FALSE(root->has_child(root.get()));
  std::unique_ptr<tunaryshape> empty(new tunaryshape(notn, nullptr));
  // The child field here is itself nil, so a bare pointer comparison would answer yes; nil must
  // not count as a child.
  EXPECT_FALSE(empty->has_child(nullptr));
  EXPECT_FALSE(outsider->has_child(nullptr));
}

// ---------------------------------------------------------------------------
// Predicates

TEST_F(NodeTest, ConstantKinds) {
  for (tnodetype kind : {ordconstn, realconstn, pointerconstn, stringconstn, niln, setconstn, guidconstn}) {
    // The same test class stands in for each kind, so the answer can come only from the kind.
    std::unique_ptr<tnode> n(new tleaftestnode(kind, 0));
    EXPECT_TRUE(node_is_constant(n.get())) << static_cast<int>(kind);
  }
  // The predicate does not look through a conversion: the leaf below is a constant, the conversion
  // around it is not.
  std::unique_ptr<tnode> conv(new tunaryshape(typeconvn, leaf(1)));
  EXPECT_FALSE(node_is_constant(conv.get()));
  std::unique_ptr<tnode> load(new tleaftestnode(loadn, 0));
  EXPECT_FALSE(node_is_constant(load.get()));
}

TEST_F(NodeTest, TypedConstantPredicatesFollowKindAndType) {
  tdef* integer = keep(create<torddef>(s32bit, constexprint_from_int64(-5), constexprint_from_int64(5), false));
  tdef* chr = keep(create<torddef>(uchar, constexprint_from_int64(0), constexprint_from_int64(255), false));
  tdef* wchr = keep(create<torddef>(uwidechar, constexprint_from_int64(0), constexprint_from_int64(65535), false));
  tdef* boolean = keep(create<torddef>(pasbool1, constexprint_from_int64(0), constexprint_from_int64(1), false));
  tdef* shortstr = keep(tstringdef::construct_short(255, false));
  tdef* ansistr = keep(tstringdef::construct_ansi(0, false));
  tdef* unicodestr = keep(tstringdef::construct_unicode(false));
  auto* chars = keep(create<tarraydef>(0, 3, integer));
  // The index type passed at creation is separate from the element type, and the element type
  // decides whether a string constant of this array type is narrow or wide.
  chars->assign_element_def(chr);
  auto* wchars = keep(create<tarraydef>(0, 3, integer));
  wchars->assign_element_def(wchr);
  current_settings.enum_packing = 1;
  auto* enumeration = keep(create<tenumdef>());
  enumeration->set_min_value(0);
  enumeration->set_max_value(2);

  // i integer, c char, w widechar, b boolean, e enum, n narrow string,
  // s wide string, x string or char.
  struct tcase {
    tnodetype kind;
    tdef* type;
    const char* expected;
  };
  // The rows pair matching kinds and types with near misses: a right type under the wrong kind, a
  // wrong type under the right kind, and no type at all, which must give no letter rather than a
  // crash.
  tcase cases[] = {
      {ordconstn, integer, "i"},      {ordconstn, chr, "cx"},         {ordconstn, wchr, "wx"},
      {ordconstn, boolean, "b"},      {ordconstn, nullptr, ""},       {loadn, integer, ""},
      {stringconstn, shortstr, "nx"}, {stringconstn, ansistr, "nx"},  {stringconstn, chars, "nx"},
      {stringconstn, unicodestr, "sx"}, {stringconstn, wchars, "sx"}, {stringconstn, nullptr, ""},
      {ordconstn, shortstr, ""},      {ordconstn, enumeration, "e"},  {stringconstn, enumeration, ""},
  };
  for (const tcase& c : cases) {
    std::unique_ptr<tnode> n(new tleaftestnode(c.kind, 0));
    n->resultdef = c.type;
    // Letters are added in the fixed order i, c, w, b, e, n, s, x, and the expected strings have
    // to follow it: a char constant gives "cx". Comparing the whole string also catches a
    // predicate that wrongly says yes.
    std::string got;
    if (node_is_integer_constant(n.get())) got += 'i';
    if (node_is_char_constant(n.get())) got += 'c';
    if (node_is_widechar_constant(n.get())) got += 'w';
    if (node_is_boolean_constant(n.get())) got += 'b';
    if (node_is_enum_constant(n.get())) got += 'e';
    if (node_is_narrow_string_constant(n.get())) got += 'n';
    if (node_is_wide_string_constant(n.get())) got += 's';
    if (node_is_string_or_char_constant(n.get())) got += 'x';
    EXPECT_EQ(got, c.expected) << static_cast<int>(c.kind) << " " << (c.type ? static_cast<int>(c.type->def_kind) : -1);
  }
}

// The nodes have no result type, unlike those in the test above, and must still be recognised.
TEST_F(NodeTest, RealAndPointerConstantsAreKnownByKindAlone) {
  std::unique_ptr<tnode> r(new tleaftestnode(realconstn, 0));
  std::unique_ptr<tnode> p(new tleaftestnode(pointerconstn, 0));
  EXPECT_TRUE(node_is_real_constant(r.get()));
  EXPECT_FALSE(node_is_real_constant(p.get()));
  EXPECT_TRUE(node_is_pointer_constant(p.get()));
  EXPECT_FALSE(node_is_pointer_constant(r.get()));
}

// ---------------------------------------------------------------------------
// Node class table

class NodeClassTableTest : public ::testing::Test {
 protected:
  // The tests refill the global class table, so the whole table is saved before each one and put
  // back afterwards.
  void SetUp() override { std::copy(std::begin(node_classes), std::end(node_classes), saved_); }
  void TearDown() override {
    std::copy(std::begin(saved_), std::end(saved_), node_classes);
    ordconstnode_class = saved_ordconst_;
  }

 private:
  const tnode_class* saved_[tnodetype_count] = {};
  // Taken when the fixture object is built, which GoogleTest does anew for each test, so it
  // precedes any change a test makes.
  const tordconstnode_class* saved_ordconst_ = ordconstnode_class;
};

// The kinds that share a class get the same entry; the kinds past the
// stored ones keep none, whatever was there before.
TEST_F(NodeClassTableTest, KindsSharingAClassAndTheEmptyEnds) {
  static const tnode_class stale = {tnode::static_class(), nullptr, nullptr};
  // Fills the table with a recognisable entry, so a slot that the registration skips can be told
  // from one it sets to nil.
  for (const tnode_class*& entry : node_classes) entry = &stale;
  register_node_classes();
  for (tnodetype kind : {emptynode, objcselectorn, objcprotocoln, specializen})
    EXPECT_EQ(node_classes[kind], nullptr) << static_cast<int>(kind);
  for (tnodetype kind : {addn, muln, subn, symdifn, ltn, lten, gtn, gten, equaln, unequaln, orn, xorn, slashn, andn,
                         starstarn, addoptn})
    EXPECT_EQ(node_classes[kind], addnode_class) << static_cast<int>(kind);
  EXPECT_EQ(node_classes[divn], moddivnode_class);
  EXPECT_EQ(node_classes[modn], moddivnode_class);
  EXPECT_EQ(node_classes[shrn], shlshrnode_class);
  EXPECT_EQ(node_classes[shln], shlshrnode_class);
  EXPECT_EQ(node_classes[labeln], labelnode_class);
  EXPECT_EQ(node_classes[goton], gotonode_class);
  EXPECT_EQ(node_classes[nothingn], nothingnode_class);
  EXPECT_EQ(node_classes[guidconstn], guidconstnode_class);
  // Asks only that each of these slots was written; nil is accepted here, as some kinds have no
  // class.
  for (int kind = 1; kind <= 72; ++kind) EXPECT_NE(node_classes[kind], &stale) << kind;
}

// A class that a back end installed before the table is filled is the one
// that reads stored nodes back.
TEST_F(NodeClassTableTest, InstalledClassIsEntered) {
  // A copy with the same contents at a different address, so comparing pointers shows which record
  // was entered. It is static, so the address stays valid.
  static const tordconstnode_class installed = *ordconstnode_class;
  // Must come before the registration, which enters the pointer that is current when it runs.
  ordconstnode_class = &installed;
  register_node_classes();
  EXPECT_EQ(node_classes[ordconstn], &installed);
}

}  // namespace
}  // namespace qxc
