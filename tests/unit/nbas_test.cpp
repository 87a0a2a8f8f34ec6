// Tests of the basic nodes: the passes of statement lists, blocks, empty,
// error, assembler and specialisation nodes; simplification; copies and
// comparison; the stored form and the dump of statement lists.
#include "nodes/nbas.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgbase.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "nodes/ncon.h"
#include "nodes/passdriver.h"
#include "nodetestkit.h"
#include "symbols/builtinsyms.h"
#include "symbols/symtable.h"

#if defined(QXC_CPU_AARCH64)
#include "cpu/aarch64/aasmcpu.h"
#elif defined(QXC_CPU_I386)
#include "cpu/x86/aasmcpu.h"
#else
#include "cpu/powerpc64/aasmcpu.h"
#endif

namespace qxc {
namespace {

using testing_nodes::asm_block;
using testing_nodes::block;
using testing_nodes::error_node;
using testing_nodes::normalised_dump;
using testing_nodes::nothing;
using testing_nodes::ord;
using testing_nodes::position_marker;
using testing_nodes::statements;

// A statement that counts its passes; a failing one reports an error when
// it is checked, as a node whose check gave a message does.
class tprobenode : public tnode {
  QXC_NODE_CLASS(tprobenode, tnode)

  tprobenode(bool fails, TCGLoc loc) : tnode(loadn), fails(fails), loc(loc) {}
  // A probe made this way keeps the defaults given at its fields: it does not fail, expects
  // LOC_VOID and has both counters at 0.
  explicit tprobenode(tnode_empty_tag e) : tnode(e) {}

  // A failing probe leaves its type null and raises the global error mark without showing a
  // message. Returning null means that the node is not replaced.
  tnode* check_types() override {
    ++checks;
    resultdef = fails ? nullptr : static_cast<tdef*>(longint_type);
    if (fails) error_already_reported = true;
    return nullptr;
  }
  tnode* first_pass() override {
    ++passes;
    expectloc = loc;
    return nullptr;
  }

  bool fails = false;
  TCGLoc loc = LOC_VOID;
  // Counted per node, so a test can tell a statement that was skipped from one that was visited.
  int checks = 0;
  int passes = 0;
};

// Stands for an exit statement in the exit test of block flattening.
class texitprobenode : public tunarynode {
  QXC_NODE_CLASS(texitprobenode, tunarynode)

  texitprobenode() : tunarynode(exitn, nullptr) {}
  explicit texitprobenode(tnode_empty_tag e) : tunarynode(e) {}
  // The probe only has to be found by its node type during simplification, so neither pass does
  // anything.
  tnode* check_types() override { return nullptr; }
  tnode* first_pass() override { return nullptr; }
};

// Remembers each probe as it is made, so that its counters can be read after the tree has gone
// through a pass.
class BasicNodes : public testing_nodes::NodeTreeFixture {
 protected:
  // Forgets the probes made so far (their trees are still kept).
  void forget_probes() { probes_.clear(); }

  // Counts are reported in order of creation. The elements of a braced list are evaluated from
  // left to right, so for block({probe(true), probe()}) that is also the order of the statements.
  tprobenode* probe(bool fails = false, TCGLoc loc = LOC_REGISTER) {
    auto* p = new tprobenode(fails, loc);
    probes_.push_back(p);
    return p;
  }
  std::vector<int> checks() const {
    std::vector<int> counts;
    for (const tprobenode* p : probes_) counts.push_back(p->checks);
    return counts;
  }
  std::vector<int> passes() const {
    std::vector<int> counts;
    for (const tprobenode* p : probes_) counts.push_back(p->passes);
    return counts;
  }

  // The statement of the n-th element (from 0) of the list.
  static tnode* statement_at(tnode* list, int n) {
    // Takes the first list element, not the block around it, and n must be less than the number of
    // elements.
    auto* element = static_cast<tstatementnode*>(list);
    for (int i = 0; i < n; ++i) element = static_cast<tstatementnode*>(element->right);
    return element->left;
  }

  tnode* ord_(int value) { return ord(value, longint_type); }

 private:
  // Plain pointers, good only while those trees live; the counts must be read before the trees are
  // freed.
  std::vector<tprobenode*> probes_;  // owned by the trees under test
};

// ---------------------------------------------------------------------------
// Passes

TEST_F(BasicNodes, EmptyAndErrorStatementsCheckAndPass) {
  tnode*& empty = keep(nothing());
  EXPECT_FALSE(check_types_report_error(empty));
  EXPECT_EQ(empty->resultdef, void_type);
  EXPECT_FALSE(first_pass_report_error(empty));
  EXPECT_EQ(empty->expectloc, LOC_VOID);

  tnode*& error = keep(error_node());
  // The driver returns true for an error, so the error node is caught by this result and by
  // nf_error although the list of shown messages stays empty.
  EXPECT_TRUE(check_types_report_error(error)) << "the error node reports without a message";
  EXPECT_TRUE(error->flags.contains(nf_error));
  EXPECT_EQ(error->resultdef, error_definition);
  EXPECT_TRUE(testing_symtable::shown_messages.empty());
  EXPECT_TRUE(first_pass_report_error(error));
}

// The error reaches the block through the drivers; the block's own list
// elements are not given to the drivers, so they stay unchecked.
TEST_F(BasicNodes, ErrorInALastStatementReachesTheBlock) {
  // The inner list is itself a statement of the block, so it goes through the driver and gets a
  // type and the error mark, shown as an exclamation mark. The outer element gets neither.
  tnode*& root = keep(block({statements({error_node()})}));
  EXPECT_TRUE(check_types_report_error(root));
  EXPECT_EQ(normalised_dump(root), "blockn!:untyped(statementn(statementn!:untyped(errorn!:<erroneous type>)))");
}

// A block checks every statement even after an error; a bare statement list
// stops at the first statement that reported one.
TEST_F(BasicNodes, BlockChecksEveryStatementListStopsAtTheFirstError) {
  tnode*& in_block = keep(block({probe(true), probe(), probe()}));
  check_types_in_place(in_block);
  EXPECT_EQ(checks(), (std::vector<int>{1, 1, 1}));
  // The failed first statement has a null type, but only the last statement counts for the block.
  EXPECT_EQ(in_block->resultdef, longint_type) << "the type of the last statement";

  // Without this the counts below would start with the three probes of the block.
  forget_probes();
  tnode*& list = keep(statements({probe(true), probe(), probe()}));
  check_types_in_place(list);
  EXPECT_EQ(checks(), (std::vector<int>{1, 0, 0}));
  EXPECT_TRUE(list->flags.contains(nf_error));
}

TEST_F(BasicNodes, CheckedBlockReadsAsTheKitDocumentsIt) {
  // In the dump, untyped is the void type of the empty statement, while an element with no type
  // after its name was never given one. The block reads LongInt because the constant comes last.
  tnode*& root = keep(block({nothing(), ord_(5)}));
  check_types_in_place(root);
  EXPECT_EQ(normalised_dump(root), "blockn:LongInt(statementn(nothingn:untyped), statementn(ordconstn:LongInt 5))");
}

TEST_F(BasicNodes, BlockFirstPassTakesTheLocationOfItsLastElement) {
  // The middle element has no statement at all. The pass must step over it, and only two probes
  // exist, hence two counts below.
  tnode*& root = keep(block({probe(false, LOC_REGISTER), nullptr, probe(false, LOC_REFERENCE)}));
  first_pass_in_place(root);
  EXPECT_EQ(passes(), (std::vector<int>{1, 1}));
  auto* first = static_cast<tstatementnode*>(static_cast<tblocknode*>(root)->left);
  EXPECT_EQ(first->expectloc, LOC_REGISTER) << "each element takes its statement's location";
  EXPECT_EQ(root->expectloc, LOC_REFERENCE);
  EXPECT_TRUE(root->flags.contains(nf_pass1_done));
}

TEST_F(BasicNodes, BlockFirstPassGoesOnAfterAnErrorListStops) {
  // The probe stands behind the error, so its count tells the two apart: 1 when the block goes on,
  // 0 when the bare list stops.
  tnode*& in_block = keep(block({error_node(), probe()}));
  first_pass_in_place(in_block);
  EXPECT_EQ(passes(), (std::vector<int>{1}));

  forget_probes();
  tnode*& list = keep(statements({error_node(), probe()}));
  first_pass_in_place(list);
  EXPECT_EQ(passes(), (std::vector<int>{0}));
}

TEST_F(BasicNodes, AssemblerBlockMarksTheRoutineButAPositionMarkerDoesNot) {
  tprocinfo& routine = enter_routine();
  // The marker is checked first because the routine's flag stays set once an assembler block has
  // been seen, and its absence could not be tested afterwards.
  tnode*& marker = keep(position_marker());
  check_types_in_place(marker);
  EXPECT_FALSE(routine.flags.contains(pi_has_assembler_block));
  EXPECT_EQ(marker->resultdef, void_type);

  tnode*& code = keep(asm_block());
  first_pass_in_place(code);
  EXPECT_TRUE(routine.flags.contains(pi_has_assembler_block));
  EXPECT_EQ(code->expectloc, LOC_VOID);
}

TEST_F(BasicNodes, SpecializationIsUndefinedAndNeverReachesTheFirstPass) {
  tnode* target = nothing();
  // The 7 is an arbitrary value that only has to come back unchanged in parser_flag.
  tspecializenode* node = specializenode_class->create_specialize_with_context(target, 7, nullptr, nullptr);
  tnode*& slot = keep(node);
  EXPECT_EQ(node->left, target);
  EXPECT_EQ(node->parser_flag, 7);
  check_types_in_place(slot);
  EXPECT_EQ(slot->resultdef, undefined_type);
  // Calls the node's own method directly, since the node is expected to be gone before any first
  // pass.
  EXPECT_EQ(internal_error_of([&] { slot->first_pass(); }), 2015071704);
}

// ---------------------------------------------------------------------------
// Simplification

struct tsimplifycase {
  const char* name;
  // A function and not a finished tree, so each tree is made when its case runs and goes straight
  // to keep.
  std::function<tnode*()> build;
  const char* replacement;  // the dump of what try_simplify returns; nil: none
  const char* left_behind;  // the dump of the node afterwards
};

// Makes a block with a single statement and adds the markers to the flags it already has.
tnode* marked_block(tnode* list_item, tnodeflags markers) {
  tnode* b = block({list_item});
  b->flags += markers;
  return b;
}

TEST_F(BasicNodes, SimplificationDropsEmptyStatementsAndFlattensBlocks) {
  const tnodeflags with_exit{nf_block_with_exit};
  // A node either changes in place and returns null or hands back its replacement. For the list
  // {block {1}, 2} the inner list {1} is joined to the rest {2} and returned, and the old element
  // keeps only the emptied block. The exit flag alone does not protect a block, as the tree is
  // searched for a real exit; nf_usercode_entry does.
  const tsimplifycase cases[] = {
      {"block of one empty statement stays, empty", [] { return block({nothing()}); }, nullptr, "blockn"},
      {"empty statements after one go",
       [&] { return statements({ord_(1), nothing(), nothing(), ord_(2)}); }, nullptr,
       "statementn(ordconstn 1), statementn(ordconstn 2)"},
      {"an empty statement gives way to the rest", [&] { return statements({nothing(), ord_(2)}); },
       "statementn(ordconstn 2)", "statementn(nothingn)"},
      {"a nested block of one statement is flattened",
       [&] { return statements({block({ord_(1)}), ord_(2)}); },
       "statementn(ordconstn 1), statementn(ordconstn 2)", "statementn(blockn)"},
      {"a nested block of two statements stays", [&] { return statements({block({ord_(1), ord_(2)})}); },
       nullptr, "statementn(blockn(statementn(ordconstn 1), statementn(ordconstn 2)))"},
      {"the user code's entry block stays",
       [&] { return statements({marked_block(ord_(1), tnodeflags{nf_usercode_entry})}); }, nullptr,
       "statementn(blockn(statementn(ordconstn 1)))"},
      {"a block with exit flag but no exit is flattened",
       [&] { return statements({marked_block(ord_(1), with_exit)}); }, "statementn(ordconstn 1)",
       "statementn(blockn)"},
      {"a block with exit flag and an exit stays",
       [&] { return statements({marked_block(block({ord_(1), new texitprobenode()}), with_exit)}); }, nullptr,
       "statementn(blockn(statementn(blockn(statementn(ordconstn 1), statementn(exitn)))))"},
      {"both markers keep the block",
       [&] { return statements({marked_block(ord_(1), tnodeflags{nf_usercode_entry, nf_block_with_exit})}); },
       nullptr, "statementn(blockn(statementn(ordconstn 1)))"},
      {"a block of one block gives the inner block with the outer markers",
       [&] { return marked_block(block({ord_(1), ord_(2)}), tnodeflags{nf_usercode_entry}); },
       "blockn(statementn(ordconstn 1), statementn(ordconstn 2))", "blockn(statementn)"},
  };
  for (const tsimplifycase& c : cases) {
    SCOPED_TRACE(c.name);
    tnode*& root = keep(c.build());
    tnode* replacement = root->try_simplify(true);
    if (c.replacement == nullptr) {
      EXPECT_EQ(replacement, nullptr);
    } else {
      ASSERT_NE(replacement, nullptr);
      EXPECT_EQ(normalised_dump(replacement), c.replacement);
      // The replacement is detached from the old root, so it is a second tree that needs its own
      // keep.
      keep(replacement);
    }
    // Shows that whatever moved into the replacement is no longer under the old node; otherwise
    // both trees would free it.
    EXPECT_EQ(normalised_dump(root), c.left_behind);
  }
}

TEST_F(BasicNodes, InnerBlockTakesTheOuterMarkers) {
  tnode* inner = block({ord_(1), ord_(2)});
  inner->flags.include(nf_block_with_exit);
  // nf_swapable is not a block marker and serves as the counterexample: it must stay behind on the
  // outer block.
  tnode*& outer = keep(marked_block(inner, tnodeflags{nf_usercode_entry, nf_swapable}));
  tnode* replacement = keep(outer->try_simplify(true));
  // The replacement is the inner node itself with its flags extended, not a new block.
  ASSERT_EQ(replacement, inner);
  EXPECT_TRUE(inner->flags.contains(nf_usercode_entry));
  EXPECT_TRUE(inner->flags.contains(nf_block_with_exit));
  EXPECT_FALSE(inner->flags.contains(nf_swapable)) << "only the block markers move";
}

TEST_F(BasicNodes, FirstPassSimplifiesABareList) {
  // The leading empty statement makes the list give way to its rest, so the pass changes the root
  // as well. The empty statement in the middle is dropped in place.
  tnode*& list = keep(statements({nothing(), ord_(1), nothing(), ord_(2)}));
  first_pass_in_place(list);
  EXPECT_EQ(normalised_dump(list), "statementn:untyped(ordconstn:LongInt 1), statementn:untyped(ordconstn:LongInt 2)");
}

// ---------------------------------------------------------------------------
// Ownership, copies and comparison

TEST_F(BasicNodes, LongStatementListIsFreedWithoutDeepRecursion) {
  tnode* list = nullptr;
  // Each new element takes the list so far as its right side, which gives a chain 200000 elements
  // long. Freeing it with one nested call per element could exhaust the stack.
  for (int i = 0; i < 200000; ++i) list = statementnode_class->create_statement(nothing(), list);
  delete blocknode_class->create_block(list);
  // The shortest chain, one element with nothing after it.
  delete statementnode_class->create_statement(nothing(), nullptr);
}

TEST_F(BasicNodes, CopiedStatementTreeIsEqualAndIndependent) {
  tnode*& original = keep(block({ord_(1), statements({ord_(2)}), nothing()}));
  tnode*& copy = keep(copy_node_tree(original));
  EXPECT_TRUE(node_trees_equal(original, copy));
  EXPECT_EQ(normalised_dump(copy), normalised_dump(original));
  EXPECT_NE(static_cast<tblocknode*>(copy)->left, static_cast<tblocknode*>(original)->left);

  // Differs from the original only in a constant inside the nested list, so the comparison has to
  // go down that far.
  tnode*& other = keep(block({ord_(1), statements({ord_(3)}), nothing()}));
  EXPECT_FALSE(node_trees_equal(original, other));
}

TEST_F(BasicNodes, AssemblerBlocksAreNeverEqualAndCopyTheirList) {
  tasmnode* original = asm_block(2);
  tnode*& kept = keep(original);
  original->has_register_list = 1;
  original->flags.include(nf_usercode_entry);
  auto* copy = static_cast<tasmnode*>(keep(copy_node_tree(original)));
  EXPECT_FALSE(node_trees_equal(original, copy));
  // Both arguments are the same node, so a shortcut that treats identical pointers as equal would
  // break this rule.
  EXPECT_FALSE(node_trees_equal(kept, kept)) << "not even to itself";
  ASSERT_NE(copy->asm_list, nullptr);
  EXPECT_NE(copy->asm_list, original->asm_list);
  EXPECT_EQ(copy->asm_list->count, 2);
  EXPECT_EQ(copy->asm_list->section_count, 2);
  EXPECT_EQ(copy->has_register_list, 1);
  // The items are copied too, so the two lists do not share their first one.
  EXPECT_NE(copy->asm_list->first, original->asm_list->first);

  auto* marker_copy = static_cast<tasmnode*>(keep(copy_node_tree(keep(position_marker()))));
  // The copy of a marker must keep a null list and not receive an empty one.
  EXPECT_EQ(marker_copy->asm_list, nullptr);
  EXPECT_TRUE(marker_copy->is_position_marker());
}

// ---------------------------------------------------------------------------
// Stored form and dumps

class StoredBasicNodes : public BasicNodes {
 protected:
  // These trees hold assembler lists, so the assembler set-up and item classes are needed in
  // addition to the node classes.
  void SetUp() override {
    BasicNodes::SetUp();
    cgbase_initialisation();
    aasmcpu_initialisation();
    register_assembler_item_classes();
    register_node_classes();
  }

  // Written and read back as the routine-definition code does it: the
  // references are built before writing and resolved after reading.
  tnode* round_trip(tnode* tree) {
    tree->build_deref_data();
    Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) { write_node_tree_entry(out, tree); });
    tnode* loaded = load_node_tree_entry(*f);
    // Loading may give null, which is passed on for the caller to test.
    if (loaded != nullptr) loaded->resolve_deref_data();
    return loaded;
  }
};

TEST_F(StoredBasicNodes, StatementTreeAndAssemblerBlocksReadBackAlike) {
  tnode*& original = keep(block({nothing(), asm_block(2), position_marker(), statements({error_node()})}));
  original->flags.include(nf_usercode_entry);
  // Stays null if the round trip raises an internal error, which the assertion on loaded then
  // catches.
  tnode* read = nullptr;
  // A result of 0 means that no internal error was raised.
  EXPECT_EQ(internal_error_of([&] { read = round_trip(original); }), 0);
  for (auto& m : testing_symtable::shown_messages) ADD_FAILURE() << m.number << " " << m.text;
  tnode*& loaded = keep(read);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(normalised_dump(loaded), normalised_dump(original));
  // The fixed text is compared as well, because two equal dumps alone would not show that the tree
  // has the intended shape.
  EXPECT_EQ(normalised_dump(loaded),
            "blockn(statementn(nothingn), statementn(asmn items=2), statementn(asmn marker), "
            "statementn(statementn(errorn)))");
  // The dump does not show this flag, so it is checked separately.
  EXPECT_TRUE(loaded->flags.contains(nf_usercode_entry));

  tnode* code = statement_at(static_cast<tblocknode*>(loaded)->left, 1);
  EXPECT_EQ(static_cast<tasmnode*>(code)->asm_list->section_count, 2);
  tnode* marker = statement_at(static_cast<tblocknode*>(loaded)->left, 2);
  EXPECT_EQ(static_cast<tasmnode*>(marker)->asm_list, nullptr) << "a marker is stored and read without list";
}

TEST_F(StoredBasicNodes, StatementListDumpsFlat) {
  tnode*& list = keep(block({nothing(), nothing()}));
  std::string text;
  list->dump_tree(text);
  // The two elements are printed side by side inside the block, each with
  // its statement one level deeper.
  std::vector<std::string> lines;
  // Relies on the dump ending with a newline: end + 1 then equals the size of the text and the
  // loop stops.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::vector<std::string> heads;
  // Keeps the lines that open a node and cuts them at the first comma, which leaves the
  // indentation and the node's name.
  for (const std::string& line : lines)
    if (line.find("n, resultdef") != std::string::npos) heads.push_back(line.substr(0, line.find(',')));
  // Each level adds three spaces. The second element hangs on the right side of the first, yet it
  // must stand at the same depth and not one level deeper.
  EXPECT_EQ(heads, (std::vector<std::string>{"(blockn", "   (statementn", "      (nothingn", "   (statementn",
                                             "      (nothingn"}));
}

}  // namespace
}  // namespace qxc
