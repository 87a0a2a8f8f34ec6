// The node base: construction and destruction, deep copy, tree comparison,
// parent links, operand swapping, the optimiser record and the predicates.
// The unit-file form and the dumps of the base classes are node_unitfile.cpp
// and node_dump.cpp.
#include "nodes/node.h"

#include "codegen/cgutils.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/rtlprocess.h"
#include "nodes/nutils.h"
#include "optimise/optinfo.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

const tnodetypeset constant_node_types = {ordconstn,  realconstn, pointerconstn, stringconstn,
                                          niln,       setconstn,  guidconstn};
const tnodeflags equality_flags = {nf_error};

const tnode_class* node_classes[tnodetype_count] = {};

tnodeprocedure copied_label_link_clearer = nullptr;

namespace {

tnode* no_bare_tnode() { report_internal_error(2026122781); }

tnode* no_loaded_tnode(tnodetype, Tcompilerqxufile&) { report_internal_error(2026122781); }

foreachnoderesult clear_label_copy_link(tnode*& node, void*) {
  if (node->nodetype == labeln && copied_label_link_clearer != nullptr) copied_label_link_clearer(node);
  return fen_false;
}

}  // namespace

const tnode_class tnode_class_record = {tnode::static_class(), no_bare_tnode, no_loaded_tnode};

tnode* finish_loading_node(tnode* node, tnodetype nodetype, Tcompilerqxufile& file) {
  node->nodetype = nodetype;
  try {
    node->load_from_unit_file(nodetype, file);
  } catch (...) {
    delete node;
    throw;
  }
  return node;
}

// ---------------------------------------------------------------------------
// tnode

tnode::tnode(tnodetype nodetype)
    : nodetype(nodetype),
      blocktype(block_type),
      pos(current_file_position),
      localswitches(current_settings.local_switches),
      verbosity(compiler_status.verbosity) {
  clear_location(location, LOC_INVALID, OS_NO);
}

tnode::tnode(tnode_empty_tag) { clear_location(location, LOC_INVALID, OS_NO); }

tnode::~tnode() { delete optinfo; }

// A concrete class without QXC_NODE_CLASS cannot be copied.
tnode* tnode::create_empty_instance() const { report_internal_error(2026122782); }

void tnode::build_deref_data() { resultdefref.record_target(resultdef); }

// A stored reference that names something other than a type comes from a
// damaged or foreign file.
void tnode::resolve_deref_data() {
  TObject* target = look_up_checked_target(resultdefref, TObject::static_class());
  if (target != nullptr && !target->is_a(tdef::static_class())) report_damaged_unit_file();
  resultdef = static_cast<tdef*>(target);
}

void tnode::resolve_node_links() {}

tnode* tnode::try_simplify(bool) { return nullptr; }

void tnode::flag_as_written() {}

// A node kind whose code generator is still missing: the routine driver
// drops the routine's code, the first such node is kept, and the module's
// output stage stops at it with a fatal text (`report_missing_code_generator`).
void tnode::generate_code() {
  if (static_cast<std::size_t>(nodetype) >= tnodetype_count) run_time_error(rte_abstract_method);
  if (!first_missing_code_generator.found) first_missing_code_generator = {true, nodetype, pos};
  throw ENoCodeGenerator();
}

tmissingcodegenerator first_missing_code_generator;

void report_missing_code_generator() {
  if (!first_missing_code_generator.found) return;
  const tmissingcodegenerator missing = first_missing_code_generator;
  first_missing_code_generator = {};
  current_file_position = missing.pos;
  report_message_text(vl_fatal,
                      std::string("Nodes of kind \"") + node_type_names[missing.kind] + "\" cannot be compiled yet");
}

bool tnode::compare_contents(const tnode*) const { return true; }

// The copy keeps what the passes have established about the node and drops
// what belongs to one unit file or one optimiser run.
tnode* tnode::copy_node() const {
  tnode* n = create_empty_instance();
  n->nodetype = nodetype;
  n->expectloc = expectloc;
  n->location = location;
  n->parent = parent;
  n->flags = flags;
  n->resultdef = resultdef;
  n->pos = pos;
  n->localswitches = localswitches;
  n->verbosity = verbosity;
  return n;
}

void tnode::dump_children(std::string&) const {}

void tnode::set_parent_links() {}

bool tnode::has_child(const tnode*) const { return false; }

// ---------------------------------------------------------------------------
// Structural classes

tunarynode::tunarynode(tnodetype nodetype, tnode* left) : tnode(nodetype), left(left) {}

tunarynode::~tunarynode() { delete left; }

void tunarynode::build_deref_data() {
  tnode::build_deref_data();
  if (left != nullptr) left->build_deref_data();
}

void tunarynode::resolve_deref_data() {
  tnode::resolve_deref_data();
  if (left != nullptr) left->resolve_deref_data();
}

bool tunarynode::compare_contents(const tnode* other) const {
  return tnode::compare_contents(other) && node_trees_equal(left, static_cast<const tunarynode*>(other)->left);
}

tnode* tunarynode::copy_node() const {
  auto* n = static_cast<tunarynode*>(tnode::copy_node());
  if (left != nullptr) n->left = left->copy_node();
  return n;
}

void tunarynode::set_parent_links() {
  if (left != nullptr) {
    left->parent = this;
    left->set_parent_links();
  }
  tnode::set_parent_links();
}

bool tunarynode::has_child(const tnode* node) const { return node != nullptr && node == left; }

tbinarynode::tbinarynode(tnodetype nodetype, tnode* left, tnode* right)
    : tunarynode(nodetype, left), right(right) {}

tbinarynode::~tbinarynode() { delete right; }

void tbinarynode::build_deref_data() {
  tunarynode::build_deref_data();
  if (right != nullptr) right->build_deref_data();
}

void tbinarynode::resolve_deref_data() {
  tunarynode::resolve_deref_data();
  if (right != nullptr) right->resolve_deref_data();
}

bool tbinarynode::compare_contents(const tnode* other) const {
  return tunarynode::compare_contents(other) &&
         node_trees_equal(right, static_cast<const tbinarynode*>(other)->right);
}

tnode* tbinarynode::copy_node() const {
  auto* n = static_cast<tbinarynode*>(tunarynode::copy_node());
  if (right != nullptr) n->right = right->copy_node();
  return n;
}

void tbinarynode::set_parent_links() {
  if (right != nullptr) {
    right->parent = this;
    right->set_parent_links();
  }
  tunarynode::set_parent_links();
}

bool tbinarynode::has_child(const tnode* node) const {
  return (node != nullptr && node == right) || tunarynode::has_child(node);
}

void tbinarynode::swap_operands() {
  std::swap(left, right);
  toggle_node_flag(this, nf_swapped);
}

ttertiarynode::ttertiarynode(tnodetype nodetype, tnode* left, tnode* right, tnode* third)
    : tbinarynode(nodetype, left, right), third(third) {}

ttertiarynode::~ttertiarynode() { delete third; }

void ttertiarynode::build_deref_data() {
  tbinarynode::build_deref_data();
  if (third != nullptr) third->build_deref_data();
}

void ttertiarynode::resolve_deref_data() {
  tbinarynode::resolve_deref_data();
  if (third != nullptr) third->resolve_deref_data();
}

bool ttertiarynode::compare_contents(const tnode* other) const {
  return tbinarynode::compare_contents(other) &&
         node_trees_equal(third, static_cast<const ttertiarynode*>(other)->third);
}

tnode* ttertiarynode::copy_node() const {
  auto* n = static_cast<ttertiarynode*>(tbinarynode::copy_node());
  if (third != nullptr) n->third = third->copy_node();
  return n;
}

void ttertiarynode::set_parent_links() {
  if (third != nullptr) {
    third->parent = this;
    third->set_parent_links();
  }
  tbinarynode::set_parent_links();
}

bool ttertiarynode::has_child(const tnode* node) const {
  return (node != nullptr && node == third) || tbinarynode::has_child(node);
}

tbinopnode::tbinopnode(tnodetype nodetype, tnode* left, tnode* right) : tbinarynode(nodetype, left, right) {}

// Exchangeable operands also match crosswise: a + b equals b + a.
bool tbinopnode::compare_contents(const tnode* other) const {
  if (tbinarynode::compare_contents(other)) return true;
  if (!flags.contains(nf_swapable)) return false;
  auto* o = static_cast<const tbinopnode*>(other);
  return node_trees_equal(left, o->right) && node_trees_equal(right, o->left);
}

// ---------------------------------------------------------------------------
// Operations on any node

// Of the flags only those of equality_flags take part: a node that reported
// an error never equals one that did not.
bool node_trees_equal(const tnode* a, const tnode* b) {
  if (a == nullptr || b == nullptr) return a == b;
  if (a->class_type() != b->class_type() || a->nodetype != b->nodetype) return false;
  if (!(a->flags * equality_flags == b->flags * equality_flags)) return false;
  return a->compare_contents(b);
}

// Copying a label leaves a link from the original to its copy (so that the
// copied gotos find it); once the whole tree is copied the links are cleared
// in the original tree, under every child field that can hold a label.
tnode* copy_node_tree(const tnode* node) {
  tnode* copy = node->copy_node();
  tnode* original = const_cast<tnode*>(node);
  walk_node_tree_preorder(original, clear_label_copy_link, nullptr);
  return copy;
}

void node_initialisation() {
  copy_node_tree_hook = [](TObject* tree) -> TObject* { return copy_node_tree(static_cast<tnode*>(tree)); };
}

toptinfo* get_node_optinfo(tnode* node) {
  if (node->optinfo == nullptr) node->optinfo = new toptinfo();
  return node->optinfo;
}

void toggle_node_flag(tnode* node, tnodeflag flag) {
  if (node->flags.contains(flag))
    node->flags.exclude(flag);
  else
    node->flags.include(flag);
}

// ---------------------------------------------------------------------------
// Predicates on one node

namespace {

// The type of a node of the kind, or nil: also nil while the node is untyped.
tdef* type_of_kind(const tnode* node, tnodetype kind) { return node->nodetype == kind ? node->resultdef : nullptr; }

}  // namespace

bool node_is_constant(const tnode* node) { return constant_node_types.contains(node->nodetype); }

bool node_is_integer_constant(const tnode* node) {
  tdef* def = type_of_kind(node, ordconstn);
  return def != nullptr && is_integer_type(def);
}

bool node_is_char_constant(const tnode* node) {
  tdef* def = type_of_kind(node, ordconstn);
  return def != nullptr && is_char_type(def);
}

bool node_is_widechar_constant(const tnode* node) {
  tdef* def = type_of_kind(node, ordconstn);
  return def != nullptr && is_widechar_type(def);
}

bool node_is_boolean_constant(const tnode* node) {
  tdef* def = type_of_kind(node, ordconstn);
  return def != nullptr && is_boolean_type(def);
}

bool node_is_enum_constant(const tnode* node) {
  tdef* def = type_of_kind(node, ordconstn);
  return def != nullptr && is_enumeration_type(def);
}

bool node_is_real_constant(const tnode* node) { return node->nodetype == realconstn; }

bool node_is_pointer_constant(const tnode* node) { return node->nodetype == pointerconstn; }

bool node_is_narrow_string_constant(const tnode* node) {
  tdef* def = type_of_kind(node, stringconstn);
  return def != nullptr && (is_char_array_type(def) || is_shortstring_type(def) || is_ansistring_type(def));
}

bool node_is_wide_string_constant(const tnode* node) {
  tdef* def = type_of_kind(node, stringconstn);
  return def != nullptr && (is_widechar_array_type(def) || is_wide_or_unicode_string_type(def));
}

bool node_is_string_or_char_constant(const tnode* node) {
  return node_is_narrow_string_constant(node) || node_is_wide_string_constant(node) ||
         node_is_char_constant(node) || node_is_widechar_constant(node);
}

}  // namespace qxc
