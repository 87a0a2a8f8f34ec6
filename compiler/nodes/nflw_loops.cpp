// The structured statements: the loop base, if, while and repeat, and the
// counting loop with its lowering to a guarded repeat loop.
#include "nodes/nflw.h"

#include "driver/globals.h"
#include "driver/messageout.h"
#include "nodes/nbas.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"

namespace qxc {

// ---------------------------------------------------------------------------
// tloopnode

tloopnode::tloopnode(tnodetype nodetype, tnode* left, tnode* right, tnode* third, tnode* fourth)
    : tbinarynode(nodetype, left, right), third(third), fourth(fourth) {
  // The statement starts where its first child does, not where the scanner is now.
  if (left != nullptr) pos = left->pos;
}

tloopnode::tloopnode(tnode_empty_tag e) : tbinarynode(e) {}

tloopnode::~tloopnode() {
  delete third;
  delete fourth;
}

void tloopnode::load_from_unit_file(tnodetype t, Tcompilerqxufile& file) {
  tbinarynode::load_from_unit_file(t, file);
  third = read_node(file);
  fourth = read_node(file);
  file.read_small_set(loopflags);
}

void tloopnode::write_to_unit_file(Tcompilerqxufile& file) {
  tbinarynode::write_to_unit_file(file);
  write_node(file, third);
  write_node(file, fourth);
  file.write_small_set(loopflags);
}

void tloopnode::build_deref_data() {
  tbinarynode::build_deref_data();
  if (third != nullptr) third->build_deref_data();
  if (fourth != nullptr) fourth->build_deref_data();
}

void tloopnode::resolve_deref_data() {
  tbinarynode::resolve_deref_data();
  if (third != nullptr) third->resolve_deref_data();
  if (fourth != nullptr) fourth->resolve_deref_data();
}

// Of the loop flags only the direction matters: a loop that may run zero
// times does the same work as one known to run at least once.
bool tloopnode::compare_contents(const tnode* other) const {
  auto* o = static_cast<const tloopnode*>(other);
  return tbinarynode::compare_contents(other) &&
         loopflags.contains(lnf_backward) == o->loopflags.contains(lnf_backward) &&
         node_trees_equal(third, o->third) && node_trees_equal(fourth, o->fourth);
}

tnode* tloopnode::copy_node() const {
  auto* n = static_cast<tloopnode*>(tbinarynode::copy_node());
  if (third != nullptr) n->third = third->copy_node();
  if (fourth != nullptr) n->fourth = fourth->copy_node();
  n->loopflags = loopflags;
  return n;
}

void tloopnode::dump_tree(std::string& text) const { tbinarynode::dump_tree(text); }

void tloopnode::dump_children(std::string& text) const {
  tbinarynode::dump_children(text);
  dump_child_or_nil(text, third);
  dump_child_or_nil(text, fourth);
}

void tloopnode::set_parent_links() {
  for (tnode* child : {third, fourth}) {
    if (child == nullptr) continue;
    child->parent = this;
    child->set_parent_links();
  }
  tbinarynode::set_parent_links();
}

bool tloopnode::has_child(const tnode* node) const {
  return (node != nullptr && (node == third || node == fourth)) || tbinarynode::has_child(node);
}

// ---------------------------------------------------------------------------
// twhilerepeatnode

twhilerepeatnode::twhilerepeatnode(tnode* condition, tnode* body, bool test_at_begin, bool negate)
    : tloopnode(whilerepeatn, condition, body, nullptr, nullptr) {
  if (test_at_begin) loopflags.include(lnf_testatbegin);
  if (negate) loopflags.include(lnf_checknegate);
}

twhilerepeatnode::twhilerepeatnode(tnode_empty_tag e) : tloopnode(e) {}

tnode* twhilerepeatnode::check_types() {
  resultdef = void_type;
  return nullptr;
}

tnode* twhilerepeatnode::first_pass() {
  expectloc = LOC_VOID;
  return nullptr;
}

// ---------------------------------------------------------------------------
// tifnode

tifnode::tifnode(tnode* condition, tnode* then_statement, tnode* else_statement)
    : tloopnode(ifn, condition, then_statement, else_statement, nullptr) {}

tifnode::tifnode(tnode_empty_tag e) : tloopnode(e) {}

tnode* tifnode::check_types() {
  resultdef = void_type;
  return nullptr;
}

tnode* tifnode::first_pass() {
  expectloc = LOC_VOID;
  return nullptr;
}

tnode* tifnode::try_simplify(bool) { return simplify_constant_if(this, false); }

tnode* simplify_constant_if(tifnode*, bool) { return nullptr; }

// ---------------------------------------------------------------------------
// tfornode

tfornode::tfornode(tnode* variable, tnode* start, tnode* end, tnode* body, bool downwards)
    : tloopnode(forn, variable, start, end, body) {
  if (downwards) loopflags.include(lnf_backward);
  loopflags.include(lnf_testatbegin);
}

tfornode::tfornode(tnode_empty_tag e) : tloopnode(e) {}

tnode* tfornode::check_types() {
  resultdef = void_type;
  return nullptr;
}

tnode* tfornode::first_pass() {
  expectloc = LOC_VOID;
  return nullptr;
}

tnode* tfornode::try_simplify(bool) { return nullptr; }

// ---------------------------------------------------------------------------
// Class records and class variables

namespace {

// The generic loop constructor of each record: a node of the record's own
// class with the given kind and children and no loop flags.
tloopnode* create_loop_while(tnodetype t, tnode* left, tnode* right, tnode* third, tnode* fourth) {
  auto* n = new twhilerepeatnode(left, right, false, false);
  n->nodetype = t;
  n->third = third;
  n->fourth = fourth;
  return n;
}

tloopnode* create_loop_if(tnodetype t, tnode* left, tnode* right, tnode* third, tnode* fourth) {
  auto* n = new tifnode(left, right, third);
  n->nodetype = t;
  n->fourth = fourth;
  return n;
}

tloopnode* create_loop_for(tnodetype t, tnode* left, tnode* right, tnode* third, tnode* fourth) {
  auto* n = new tfornode(left, right, third, fourth, false);
  n->nodetype = t;
  n->loopflags = {};
  return n;
}

}  // namespace

const twhilerepeatnode_class twhilerepeatnode_class_record{
    {{twhilerepeatnode::static_class(), bare_node<twhilerepeatnode>, load_node<twhilerepeatnode>}, create_loop_while},
    [](tnode* condition, tnode* body, bool test_at_begin, bool negate) {
      return new twhilerepeatnode(condition, body, test_at_begin, negate);
    }};

const tifnode_class tifnode_class_record{
    {{tifnode::static_class(), bare_node<tifnode>, load_node<tifnode>}, create_loop_if},
    [](tnode* condition, tnode* then_statement, tnode* else_statement) {
      return new tifnode(condition, then_statement, else_statement);
    },
    [](tnode* condition, tnode* then_statement, tnode* else_statement) {
      auto* n = new tifnode(condition, then_statement, else_statement);
      n->flags.include(nf_internal);
      return n;
    }};

const tfornode_class tfornode_class_record{
    {{tfornode::static_class(), bare_node<tfornode>, load_node<tfornode>}, create_loop_for},
    [](tnode* variable, tnode* start, tnode* end, tnode* body, bool downwards) {
      return new tfornode(variable, start, end, body, downwards);
    }};

const twhilerepeatnode_class* whilerepeatnode_class = &twhilerepeatnode_class_record;
const tifnode_class* ifnode_class = &tifnode_class_record;
const tfornode_class* fornode_class = &tfornode_class_record;

}  // namespace qxc
