// Tests of node trees in compiled-unit entries: the node record and the
// common fields, numbering and the link pass (a goto re-linked to a later
// label), a large tree, and damaged or hostile entries.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "driver/classes/cclasses.h"
#include "driver/globals.h"
#include "nodes/nflw.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/node.h"
#include "parser/parsestatement.h"
#include "scanner/scanner.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "nodeshape_fixture.h"
#include "symtable_fixture.h"

using namespace qxc;
using namespace qxc::testing_nodeshapes;
using namespace qxc::testing_symtable;

namespace {

using bytes = std::vector<std::uint8_t>;

// A leaf that notes, when its links are resolved, how far the index list
// had grown.
class ttestprobe : public tleafshape {
  QXC_NODE_CLASS(ttestprobe, tleafshape)
  explicit ttestprobe(tnodetype t) : tleafshape(t) {}
  explicit ttestprobe(tnode_empty_tag e) : tleafshape(e) {}
  void resolve_node_links() override {
    seen_count = node_index_list->item_count();
    seen_capacity = node_index_list->capacity();
  }
  inline static std::int32_t seen_count = 0;
  inline static std::int32_t seen_capacity = 0;
};

// The kinds the test classes are read back under.
constexpr tnodetype leaf_kind = ordconstn;
constexpr tnodetype unary_kind = notn;
constexpr tnodetype binary_kind = statementn;
constexpr tnodetype tertiary_kind = raisen;
constexpr tnodetype probe_kind = niln;

class ttestdef : public tstoreddef {
  QXC_CLASS(ttestdef, tstoreddef)
  using tstoreddef::tstoreddef;
  shortstring type_display_name() override { return "<test type>"; }
  shortstring type_info_symbol_name(trttitype) override { return shortstring(); }
  shortstring full_owner_prefix(bool) override { return shortstring(); }
};

// The fixed part of a node record as the writer lays it out: marker, kind,
// index, then common fields of zero (block type, a position of three
// one-byte values, switches, verbosity, result reference, flags).
void append_record_head(bytes& b, std::uint8_t kind, std::int32_t index) {
  b.push_back(255);
  b.push_back(kind);
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(index) >> (8 * i)));
  b.insert(b.end(), 1 + 4 + 4 + 4 + 4 + 4, 0);
}

void append_nil_record(bytes& b) {
  b.push_back(255);
  b.push_back(0);
}

class NodeUnitFile : public SymtableFixture {
 protected:
  void SetUp() override {
    SymtableFixture::SetUp();
    module = new_module("MAIN", 1);
    std::memcpy(saved_classes, node_classes, sizeof saved_classes);
    node_classes[leaf_kind] = &shape_record<tleafshape>;
    node_classes[unary_kind] = &shape_record<tunaryshape>;
    node_classes[binary_kind] = &shape_record<tbinaryshape>;
    node_classes[tertiary_kind] = &shape_record<ttertiaryshape>;
    node_classes[probe_kind] = &shape_record<ttestprobe>;
    node_classes[goton] = gotonode_class;
    node_classes[labeln] = labelnode_class;
    saved_block_type = block_type;
    saved_writer = inline_tree_writer;
    saved_loader = inline_tree_loader;
    saved_build = inline_tree_build_references;
    saved_resolve = inline_tree_resolve_references;
  }
  void TearDown() override {
    for (tnode* n : trees) delete n;
    std::memcpy(node_classes, saved_classes, sizeof saved_classes);
    block_type = saved_block_type;
    inline_tree_writer = saved_writer;
    inline_tree_loader = saved_loader;
    inline_tree_build_references = saved_build;
    inline_tree_resolve_references = saved_resolve;
    SymtableFixture::TearDown();
  }

  // Freed at the end of the test.
  template <class T>
  T* keep(T* tree) {
    trees.push_back(tree);
    return tree;
  }

  // The tree written as entry 80 and opened again at the start of the file.
  Tcompilerqxufile* store(tnode* root) {
    if (root != nullptr) root->build_deref_data();
    return write_and_reopen([&](Tcompilerqxufile& out) { write_node_tree_entry(out, root); });
  }

  // An entry of the given number holding exactly these bytes.
  Tcompilerqxufile* entry_of(const bytes& body, std::uint8_t number = node_tree_entry_number) {
    return write_and_reopen([&](Tcompilerqxufile& out) {
      for (std::uint8_t b : body) out.write_uint8(b);
      out.complete_entry(number);
    });
  }

  // The body of the first entry of the file.
  static bytes body_of(Tcompilerqxufile* f) {
    f->next_entry();
    bytes body(static_cast<std::size_t>(f->entry_size()));
    f->read_bytes(body.data(), f->entry_size());
    return body;
  }

  tnode* load(Tcompilerqxufile* f) { return keep(load_node_tree_entry(*f)); }

  // What loading the entry gives: "loaded", "message N" for the message that
  // ended it, or "internal N".
  std::string outcome_of_loading(Tcompilerqxufile* f) {
    shown_messages.clear();
    internal_errors.clear();
    try {
      keep(load_node_tree_entry(*f));
      return "loaded";
    } catch (const ECompilerAbort&) {
      if (!internal_errors.empty()) return "internal " + std::to_string(internal_errors.front());
      if (!shown_messages.empty()) return "message " + std::to_string(shown_messages.front().number);
      return "aborted silently";
    }
  }

  ttestmodule* module = nullptr;
  std::vector<tnode*> trees;
  const tnode_class* saved_classes[tnodetype_count] = {};
  tblock_type saved_block_type = bt_none;
  tinlinetreewriter saved_writer = nullptr;
  tinlinetreeloader saved_loader = nullptr;
  tinlinetreereferences saved_build = nullptr;
  tinlinetreereferences saved_resolve = nullptr;
};

TEST_F(NodeUnitFile, NilRootIsTwoBytesAndReadsBackAsNil) {
  EXPECT_EQ(body_of(store(nullptr)), (bytes{255, 0}));
  EXPECT_EQ(load(store(nullptr)), nullptr);
}

TEST_F(NodeUnitFile, CommonFieldsAndChildrenRoundTrip) {
  auto* def = create<ttestdef>(orddef);
  module->interface_symtable->add_definition(def);
  def->register_in_module();

  auto* leaf = new tleafshape(leaf_kind);
  auto* tertiary = new ttertiaryshape(tertiary_kind, nullptr, leaf, new tleafshape(leaf_kind));
  auto* root = keep(new tbinaryshape(binary_kind, new tunaryshape(unary_kind, nullptr), tertiary));
  root->blocktype = bt_type;
  root->pos = tfileposinfo{70000, 300, 2, 0};
  root->localswitches = {cs_check_range, cs_check_overflow, cs_check_var_copyout};
  root->verbosity = 0x12345678;
  root->resultdef = def;
  root->flags = {nf_error, nf_explicit, nf_ignore_for_wpo};
  root->expectloc = LOC_REGISTER;
  root->location.kind = LOC_REFERENCE;
  block_type = bt_body;

  tnode* loaded = load(store(root));
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(node_trees_equal(root, loaded)) << "same classes, kinds and children";
  EXPECT_EQ(loaded->blocktype, bt_body) << "the block type current while writing is stored";
  EXPECT_EQ(loaded->pos.line, 70000);
  EXPECT_EQ(loaded->pos.column, 300);
  EXPECT_EQ(loaded->pos.file_index, 2);
  EXPECT_TRUE(loaded->localswitches.contains(cs_check_range));
  EXPECT_TRUE(loaded->localswitches.contains(cs_check_overflow));
  EXPECT_FALSE(loaded->localswitches.contains(cs_check_var_copyout)) << "switch 32 is not stored";
  EXPECT_EQ(loaded->verbosity, 0x12345678u);
  EXPECT_TRUE(loaded->flags == root->flags);
  EXPECT_EQ(loaded->resultdef, nullptr) << "resolved only on request";
  loaded->resolve_deref_data();
  EXPECT_EQ(loaded->resultdef, def);

  // Numbers are given in writing order, each node before its children, and
  // are the loaded nodes' numbers too; every location is reset.
  auto* lb = static_cast<tbinaryshape*>(loaded);
  auto* lt = static_cast<ttertiaryshape*>(lb->right);
  const std::vector<std::pair<tnode*, tnode*>> pairs = {
      {root, lb}, {root->left, lb->left}, {tertiary, lt}, {leaf, lt->right}, {tertiary->third, lt->third}};
  std::int32_t expected_index = 1;
  for (auto [original, copy] : pairs) {
    EXPECT_EQ(original->node_index, expected_index);
    EXPECT_EQ(copy->node_index, expected_index);
    EXPECT_EQ(copy->expectloc, LOC_INVALID);
    EXPECT_EQ(copy->location.kind, LOC_INVALID);
    ++expected_index;
  }
  EXPECT_EQ(lt->left, nullptr);
  EXPECT_EQ(static_cast<tunaryshape*>(lb->left)->left, nullptr);
}

// Routine definitions reach the entry and the references of their inline
// bodies only through the hooks the node tree installs.
TEST_F(NodeUnitFile, AStoredResultTypeThatNamesASymbolIsADamagedFile) {
  tstoredsym* sym = create<tmacro>(shortstring("M"));
  module->interface_symtable->insert_symbol(sym, false);
  tnode* loaded = load(store(keep(new tleafshape(leaf_kind))));
  ASSERT_NE(loaded, nullptr);
  loaded->resultdefref.record_target(sym);
  shown_messages.clear();
  EXPECT_THROW(loaded->resolve_deref_data(), ECompilerAbort);
  ASSERT_FALSE(shown_messages.empty());
  EXPECT_EQ(shown_messages.front().number, 10014);
}

// A variable "v" of a test type, both registered in the module so that
// references to them can be stored.
tstaticvarsym* registered_variable(ttestmodule* module) {
  auto* def = create<ttestdef>(orddef);
  module->interface_symtable->add_definition(def);
  def->register_in_module();
  auto* var = create<tstaticvarsym>("v", vs_value, def, tvaroptions{});
  module->interface_symtable->insert_symbol(var, false);
  var->register_in_module();
  return var;
}

// Loads, type nodes and type-information nodes keep their symbols, types,
// flags and kinds; a loaded load takes its symbol's table.
TEST_F(NodeUnitFile, NamingNodesRoundTripWithTheirReferences) {
  node_classes[loadn] = loadnode_class;
  node_classes[typen] = typenode_class;
  node_classes[rttin] = rttinode_class;
  tstaticvarsym* var = registered_variable(module);
  tdef* def = var->var_def;

  tloadnode* original_load = loadnode_class->create_load(var, nullptr);
  original_load->loadnodeflags.include(loadnf_is_self);
  ttypenode* original_type = typenode_class->create_type_node(def);
  original_type->allowed = true;
  trttinode* original_rtti = rttinode_class->create_rtti(def, initrtti, rdt_str2ord);
  auto* root = keep(new tbinaryshape(binary_kind, original_load, new tbinaryshape(binary_kind, original_type,
                                                                                  original_rtti)));

  tnode* loaded = load(store(root));
  ASSERT_NE(loaded, nullptr);
  loaded->resolve_deref_data();
  auto* lroot = static_cast<tbinaryshape*>(loaded);
  auto* lload = static_cast<tloadnode*>(lroot->left);
  auto* lrest = static_cast<tbinaryshape*>(lroot->right);
  auto* ltype = static_cast<ttypenode*>(lrest->left);
  auto* lrtti = static_cast<trttinode*>(lrest->right);
  EXPECT_EQ(lload->symbol, var);
  EXPECT_EQ(lload->found_in_table, module->interface_symtable);
  EXPECT_TRUE(lload->loadnodeflags == original_load->loadnodeflags);
  EXPECT_EQ(ltype->typedef_, def);
  EXPECT_TRUE(ltype->allowed);
  EXPECT_FALSE(ltype->helperallowed);
  EXPECT_EQ(lrtti->rttidef, def);
  EXPECT_EQ(lrtti->rttitype, initrtti);
  EXPECT_EQ(lrtti->rttidatatype, rdt_str2ord);
  EXPECT_TRUE(node_trees_equal(lroot->right, root->right));
}

// The memory nodes keep their own stored fields: an address-of its wanted
// procedure-variable type and flags (not its access mark), a frame load its
// routine and kind; dereference and indexing only their children.
TEST_F(NodeUnitFile, MemoryNodesRoundTripWithTheirFields) {
  node_classes[loadn] = loadnode_class;
  node_classes[addrn] = addrnode_class;
  node_classes[derefn] = derefnode_class;
  node_classes[vecn] = vecnode_class;
  node_classes[loadparentfpn] = loadparentfpnode_class;
  tstaticvarsym* var = registered_variable(module);
  tdef* def = var->var_def;
  auto* routine = create<tprocdef>(2, false);
  module->interface_symtable->add_definition(routine);
  routine->register_in_module();

  taddrnode* address = addrnode_class->create_address_of(loadnode_class->create_load(var, module->interface_symtable));
  address->procvar_type = def;
  address->addrnodeflags.include(anf_typedaddr);
  tnode* indexed = vecnode_class->create_index(derefnode_class->create_deref(loadnode_class->create_load(var, module->interface_symtable)),
                                               loadparentfpnode_class->create_load_parent_frame_pointer(routine,
                                                                                                         lpf_forload));
  auto* root = keep(new tbinaryshape(binary_kind, address, indexed));

  tnode* loaded = load(store(root));
  ASSERT_NE(loaded, nullptr);
  loaded->resolve_deref_data();
  auto* lroot = static_cast<tbinaryshape*>(loaded);
  ASSERT_EQ(lroot->left->nodetype, addrn);
  auto* laddress = static_cast<taddrnode*>(lroot->left);
  EXPECT_EQ(laddress->procvar_type, def);
  EXPECT_TRUE(laddress->addrnodeflags == taddrnodeflags{anf_typedaddr});
  EXPECT_FALSE(laddress->mark_read_written);
  ASSERT_EQ(lroot->right->nodetype, vecn);
  auto* lindexed = static_cast<tvecnode*>(lroot->right);
  EXPECT_EQ(lindexed->left->nodetype, derefn);
  ASSERT_EQ(lindexed->right->nodetype, loadparentfpn);
  EXPECT_EQ(static_cast<tloadparentfpnode*>(lindexed->right)->parentpd, routine);
  EXPECT_EQ(static_cast<tloadparentfpnode*>(lindexed->right)->kind, lpf_forload);
  EXPECT_TRUE(node_trees_equal(lroot->left, root->left));
  EXPECT_TRUE(node_trees_equal(lroot->right, root->right));
}

// A load whose symbol reference names a definition cannot be checked.
TEST_F(NodeUnitFile, ALoadWhoseSymbolIsNoSymbolIsADamagedFile) {
  node_classes[loadn] = loadnode_class;
  tstaticvarsym* var = registered_variable(module);
  tdef* def = var->var_def;
  tnode* loaded = load(store(keep(loadnode_class->create_load(var, nullptr))));
  ASSERT_NE(loaded, nullptr);
  static_cast<tloadnode*>(loaded)->symbolref.record_target(def);
  shown_messages.clear();
  EXPECT_THROW(loaded->resolve_deref_data(), ECompilerAbort);
  ASSERT_FALSE(shown_messages.empty());
  EXPECT_EQ(shown_messages.front().number, 10014);
}

TEST_F(NodeUnitFile, InlineBodiesAreStoredThroughTheRoutineHooks) {
  node_tree_storage_initialisation();
  auto* def = create<ttestdef>(orddef);
  module->interface_symtable->add_definition(def);
  def->register_in_module();
  auto* root = keep(new tbinaryshape(binary_kind, new tleafshape(leaf_kind), nullptr));
  root->left->resultdef = def;

  inline_tree_build_references(root);
  Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) { inline_tree_writer(root, out); });
  auto* loaded = keep(static_cast<tnode*>(inline_tree_loader(*f)));
  inline_tree_resolve_references(loaded);
  EXPECT_TRUE(node_trees_equal(root, loaded));
  EXPECT_EQ(static_cast<tbinaryshape*>(loaded)->left->resultdef, def);
  EXPECT_EQ(loaded->resultdef, nullptr);
}

// A statement list of 1500 statements, each with one leaf: 3000 nodes,
// nested 1500 deep.
TEST_F(NodeUnitFile, ALargeTreeIsNumberedFromOneAndSizesTheListInSteps) {
  tnode* root = nullptr;
  for (int i = 0; i < 1500; ++i) {
    tnode* statement = i == 0 ? new ttestprobe(probe_kind) : new tleafshape(leaf_kind);
    root = new tbinaryshape(binary_kind, statement, root);
  }
  keep(root);
  tnode* loaded = load(store(root));
  EXPECT_TRUE(node_trees_equal(root, loaded));

  std::int32_t expected = 1;
  const tnode* o = root;
  const tnode* l = loaded;
  for (; o != nullptr; o = static_cast<const tbinaryshape*>(o)->right, l = static_cast<const tbinaryshape*>(l)->right) {
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(o->node_index, expected);
    EXPECT_EQ(l->node_index, expected);
    EXPECT_EQ(static_cast<const tbinaryshape*>(l)->left->node_index, expected + 1);
    expected += 2;
  }
  EXPECT_EQ(expected, 3001);
  EXPECT_EQ(ttestprobe::seen_count, 3001);
  EXPECT_EQ(ttestprobe::seen_capacity, 3072);
}

// goto L; L: x -- the label is numbered when the goto is written, and the
// loaded goto reaches the loaded label once the whole tree is there.
TEST_F(NodeUnitFile, AGotoIsLinkedAgainToItsLaterLabel) {
  auto* sym = create<tlabelsym>(shortstring("L"));
  current_exception_block = 3;
  auto* label = labelnode_class->create_label(new tleafshape(leaf_kind), sym);
  current_exception_block = 0;
  auto* jump = gotonode_class->create_goto(sym);
  jump->labelnode = label;
  jump->exceptionblock = 3;
  auto* root = keep(new tbinaryshape(binary_kind, jump, new tbinaryshape(binary_kind, label, nullptr)));

  tnode* loaded = load(store(root));
  EXPECT_EQ(jump->node_index, 2);
  EXPECT_EQ(label->node_index, 3) << "numbered at the goto, kept when written";
  EXPECT_EQ(root->right->node_index, 4);

  auto* lroot = static_cast<tbinaryshape*>(loaded);
  ASSERT_TRUE(lroot->left->is_a(tgotonode::static_class()));
  auto* lgoto = static_cast<tgotonode*>(lroot->left);
  auto* llabel = static_cast<tbinaryshape*>(lroot->right)->left;
  EXPECT_EQ(lgoto->labelnode, llabel);
  EXPECT_EQ(lgoto->labelnode_index, 3);
  EXPECT_EQ(lgoto->exceptionblock, 3);
  EXPECT_EQ(lgoto->labelsym, nullptr) << "symbols are not stored";
  auto* lnode = static_cast<tlabelnode*>(llabel);
  EXPECT_EQ(lnode->exceptionblock, 3);
  EXPECT_EQ(lnode->labelsym, nullptr);
  ASSERT_NE(lnode->left, nullptr);
  EXPECT_EQ(lnode->left->nodetype, leaf_kind);
}

// Before its first pass a goto knows its label only through the symbol; a
// goto without any label node cannot be stored at all.
TEST_F(NodeUnitFile, AGotoNotLinkedYetIsStoredWithTheLabelOfItsSymbol) {
  auto* sym = create<tlabelsym>(shortstring("L"));
  auto* label = labelnode_class->create_label(nullptr, sym);
  auto* root = keep(new tbinaryshape(binary_kind, label, gotonode_class->create_goto(sym)));
  auto* loaded = static_cast<tbinaryshape*>(load(store(root)));
  EXPECT_EQ(static_cast<tgotonode*>(loaded->right)->labelnode, loaded->left);

  auto* lost = create<tlabelsym>(shortstring("M"));
  tgotonode* stray = keep(gotonode_class->create_goto(lost));
  EXPECT_EQ(internal_error_of([&] { store(stray); }), 2026122792);
  free_object(lost);
}

TEST_F(NodeUnitFile, AGotoWhoseNumberNamesNoLabelIsAnInternalError) {
  auto* sym = create<tlabelsym>(shortstring("L"));
  auto* label = labelnode_class->create_label(nullptr, sym);
  auto* jump = gotonode_class->create_goto(sym);
  keep(new tbinaryshape(binary_kind, label, jump));
  bytes body = body_of(store(trees.back()));
  // The goto's stored label number (after its own record head, before its
  // 32-bit exception block) now names the root statement.
  const std::size_t goto_record = body.size() - (6 + 21 + 4 + 4);
  ASSERT_EQ(body[goto_record + 1], goton);
  body[goto_record + 6 + 21] = 1;
  EXPECT_EQ(outcome_of_loading(entry_of(body)), "internal 200809021");
}

TEST_F(NodeUnitFile, DamagedOrHostileEntriesEndTheCompilationCleanly) {
  bytes sound;
  append_record_head(sound, binary_kind, 1);
  append_record_head(sound, leaf_kind, 2);
  append_nil_record(sound);

  auto with = [&](const std::function<void(bytes&)>& change) {
    bytes b = sound;
    change(b);
    return b;
  };
  bytes deep;
  for (int i = 1; i <= 100000; ++i) append_record_head(deep, unary_kind, i);
  append_nil_record(deep);

  struct Case {
    const char* what;
    bytes body;
    std::uint8_t entry;
    const char* outcome;
  };
  const Case cases[] = {
      {"sound", sound, node_tree_entry_number, "loaded"},
      {"another entry number", sound, 81, "message 10014"},
      {"empty entry", {}, node_tree_entry_number, "message 10014"},
      {"cut inside a record", with([](bytes& b) { b.resize(b.size() - 5); }), node_tree_entry_number,
       "message 10014"},
      {"cut before the last child", with([](bytes& b) { b.resize(b.size() - 2); }), node_tree_entry_number,
       "message 10014"},
      {"bytes after the root", with([](bytes& b) { b.push_back(0); }), node_tree_entry_number, "message 10014"},
      {"bad marker", with([](bytes& b) { b[0] = 254; }), node_tree_entry_number, "internal 200208151"},
      {"kind out of range", with([](bytes& b) { b[1] = 76; }), node_tree_entry_number, "internal 200208152"},
      // The registration leaves the selector kind without a class for good.
      {"kind without class", with([](bytes& b) { b[1] = objcselectorn; }), node_tree_entry_number,
       "internal 200208153"},
      {"negative index", with([](bytes& b) { b[2] = b[3] = b[4] = b[5] = 0xFF; }), node_tree_entry_number,
       "internal 200311072"},
      {"index beyond the entry", with([](bytes& b) { b[2] = b[3] = b[4] = 0xFF, b[5] = 0x7F; }),
       node_tree_entry_number, "message 10014"},
      {"block type out of range", with([](bytes& b) { b[6] = 200; }), node_tree_entry_number, "message 10014"},
      // The child's record (after the root's 27 bytes) under the root's number.
      {"two records under one number", with([](bytes& b) { b[27 + 2] = 1; }), node_tree_entry_number,
       "message 10014"},
      {"nested 100000 deep", deep, node_tree_entry_number, "message 10014"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome_of_loading(entry_of(c.body, c.entry)), c.outcome) << c.what;
}

}  // namespace
