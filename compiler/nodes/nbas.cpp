// The basic nodes: their class records, passes, simplification, copies and
// stored form.  The temp nodes are declared here and built by a later step.
#include "nodes/nbas.h"

#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

template <class T>
tnode* create_empty_of() {
  return new T(tnode_empty);
}

template <class T>
tnode* load_of(tnodetype nodetype, Tcompilerqxufile& file) {
  return finish_loading_node(new T(tnode_empty), nodetype, file);
}

// The markers on a block that simplification must not lose.
constexpr tnodeflags block_markers{nf_usercode_entry, nf_block_with_exit};

// The node as an element of a statement list; nil for nil or any other node.
tstatementnode* as_statement(tnode* node) {
  if (node == nullptr || node->nodetype != statementn || !node->is_a(tstatementnode::static_class())) return nullptr;
  return static_cast<tstatementnode*>(node);
}

// Frees a chain of list elements one after the other, so that a long list
// does not nest one destructor call per element; a node that is not a list
// element ends the chain and is freed with its subtree.
void free_statement_chain(tnode* first) {
  while (tstatementnode* element = as_statement(first)) {
    first = element->right;
    element->right = nullptr;
    delete element;
  }
  delete first;
}

// Whether an exit statement is in the tree, each node looked at before its
// children through the structural child fields.  An explicit stack keeps
// long statement lists from nesting calls.
bool tree_holds_exit(tnode* root) {
  std::vector<tnode*> pending{root};
  while (!pending.empty()) {
    tnode* node = pending.back();
    pending.pop_back();
    if (node == nullptr) continue;
    if (node->nodetype == exitn) return true;
    if (auto* tertiary = dynamic_cast<ttertiarynode*>(node)) pending.push_back(tertiary->third);
    if (auto* binary = dynamic_cast<tbinarynode*>(node)) pending.push_back(binary->right);
    if (auto* unary = dynamic_cast<tunarynode*>(node)) pending.push_back(unary->left);
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// tnothingnode

tnothingnode::tnothingnode() : tnode(nothingn) {}

tnode* tnothingnode::check_types() {
  resultdef = void_type;
  return nullptr;
}

tnode* tnothingnode::first_pass() {
  expectloc = LOC_VOID;
  return nullptr;
}

const tnothingnode_class tnothingnode_class_record{
    {tnothingnode::static_class(), &create_empty_of<tnothingnode>, &load_of<tnothingnode>},
    [] { return new tnothingnode(); }};
const tnothingnode_class* nothingnode_class = &tnothingnode_class_record;

// ---------------------------------------------------------------------------
// terrornode

terrornode::terrornode() : tnode(errorn) {}

tnode* terrornode::check_types() {
  flags.include(nf_error);
  error_already_reported = true;
  resultdef = error_definition;
  return nullptr;
}

tnode* terrornode::first_pass() {
  expectloc = LOC_VOID;
  error_already_reported = true;
  return nullptr;
}

const terrornode_class terrornode_class_record{
    {terrornode::static_class(), &create_empty_of<terrornode>, &load_of<terrornode>},
    [] { return new terrornode(); }};
const terrornode_class* errornode_class = &terrornode_class_record;

// ---------------------------------------------------------------------------
// tstatementnode

tstatementnode::tstatementnode(tnode* statement, tnode* next) : tbinarynode(statementn, statement, next) {}

tstatementnode::~tstatementnode() {
  tnode* rest = right;
  right = nullptr;
  free_statement_chain(rest);
}

tnode* tstatementnode::check_types() {
  resultdef = void_type;
  if (left != nullptr) check_types_in_place(left);
  if (!error_already_reported && right != nullptr) check_types_in_place(right);
  return nullptr;
}

tnode* tstatementnode::first_pass() {
  expectloc = LOC_VOID;
  if (left != nullptr) {
    first_pass_in_place(left);
    if (error_already_reported) return nullptr;
    expectloc = left->expectloc;
  }
  if (right != nullptr) first_pass_in_place(right);
  return nullptr;
}

tnode* tstatementnode::try_simplify(bool) {
  // Empty statements after this one go.
  for (;;) {
    tstatementnode* next = as_statement(right);
    if (next == nullptr || next->left == nullptr || next->left->nodetype != nothingn) break;
    right = next->right;
    next->right = nullptr;
    delete next;
  }
  if (left != nullptr && left->nodetype == nothingn && right != nullptr) {
    tnode* rest = right;
    right = nullptr;
    return rest;
  }
  // A nested block of one statement gives way to that statement, unless it
  // marks the user code's entry or holds an exit that its end must catch.
  if (left == nullptr || left->nodetype != blockn || !left->is_a(tblocknode::static_class())) return nullptr;
  auto* block = static_cast<tblocknode*>(left);
  tstatementnode* inner = as_statement(block->left);
  if (inner == nullptr || inner->right != nullptr) return nullptr;
  tnodeflags markers = block->flags * block_markers;
  if (!markers.empty() && !(markers == tnodeflags{nf_block_with_exit} && tree_has_no_exit(block))) return nullptr;
  block->left = nullptr;
  inner->right = right;
  right = nullptr;
  return inner;
}

void tstatementnode::dump_tree(std::string& text) const { dump_statement_list(text, this); }

const tstatementnode_class tstatementnode_class_record{
    {tstatementnode::static_class(), &create_empty_of<tstatementnode>, &load_of<tstatementnode>},
    [](tnode* statement, tnode* next) { return new tstatementnode(statement, next); }};
const tstatementnode_class* statementnode_class = &tstatementnode_class_record;

// ---------------------------------------------------------------------------
// tblocknode

tblocknode::tblocknode(tnode* first) : tunarynode(blockn, first) {}

tblocknode::~tblocknode() {
  tnode* list = left;
  left = nullptr;
  free_statement_chain(list);
}

tnode* tblocknode::check_types() {
  resultdef = void_type;
  for (tstatementnode* element = as_statement(left); element != nullptr; element = as_statement(element->right)) {
    if (element->left == nullptr) continue;
    error_already_reported = false;
    check_types_in_place(element->left);
    resultdef = element->left->resultdef;
  }
  return nullptr;
}

tnode* tblocknode::first_pass() {
  expectloc = LOC_VOID;
  for (tstatementnode* element = as_statement(left); element != nullptr; element = as_statement(element->right)) {
    if (element->left != nullptr) {
      error_already_reported = false;
      first_pass_in_place(element->left);
      element->expectloc = element->left->expectloc;
    }
    expectloc = element->expectloc;
  }
  return nullptr;
}

tnode* tblocknode::try_simplify(bool) {
  tstatementnode* only = as_statement(left);
  if (only == nullptr || only->right != nullptr || only->left == nullptr) return nullptr;
  if (only->left->nodetype == blockn) {
    tnode* inner = only->left;
    only->left = nullptr;
    inner->flags += flags * block_markers;
    return inner;
  }
  if (only->left->nodetype == nothingn) {
    delete only;
    left = nullptr;
  }
  return nullptr;
}

const tblocknode_class tblocknode_class_record{
    {tblocknode::static_class(), &create_empty_of<tblocknode>, &load_of<tblocknode>},
    [](tnode* first) { return new tblocknode(first); }};
const tblocknode_class* blocknode_class = &tblocknode_class_record;

// ---------------------------------------------------------------------------
// tasmnode

tasmnode::tasmnode(TAsmList* list) : tnode(asmn), asm_list(list) {}

tasmnode::~tasmnode() { free_and_nil(asm_list); }

void tasmnode::load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) {
  tnode::load_from_unit_file(nodetype, file);
  position_item = nullptr;
  if (is_position_marker()) return;
  asm_list = TAsmList::create_list();
  while (tai* item = read_list_item(file)) {
    asm_list->append_item(item);
    if (item->item_kind == ait_section) ++asm_list->section_count;
  }
}

void tasmnode::write_to_unit_file(Tcompilerqxufile& file) {
  tnode::write_to_unit_file(file);
  if (is_position_marker()) return;
  if (asm_list != nullptr)
    for (TLinkedListItem* item = asm_list->first; item != nullptr; item = item->next)
      write_list_item(file, static_cast<tai*>(item));
  write_list_item(file, nullptr);
}

void tasmnode::build_deref_data() {
  tnode::build_deref_data();
  if (is_position_marker() || asm_list == nullptr) return;
  for (TLinkedListItem* item = asm_list->first; item != nullptr; item = item->next)
    static_cast<tai*>(item)->prepare_references_for_writing();
}

void tasmnode::resolve_deref_data() {
  tnode::resolve_deref_data();
  if (is_position_marker() || asm_list == nullptr) return;
  for (TLinkedListItem* item = asm_list->first; item != nullptr; item = item->next)
    static_cast<tai*>(item)->resolve_references_after_loading();
}

tnode* tasmnode::check_types() {
  resultdef = void_type;
  if (!is_position_marker() && current_procinfo != nullptr) current_procinfo->flags.include(pi_has_assembler_block);
  return nullptr;
}

tnode* tasmnode::first_pass() {
  expectloc = LOC_VOID;
  return nullptr;
}

bool tasmnode::compare_contents(const tnode*) const { return false; }

tnode* tasmnode::copy_node() const {
  auto* copy = static_cast<tasmnode*>(tnode::copy_node());
  if (asm_list != nullptr) {
    copy->asm_list = TAsmList::create_list();
    copy->asm_list->append_copies_of_list(*asm_list);
    copy->asm_list->section_count = asm_list->section_count;
  }
  copy->position_item = position_item;
  copy->has_register_list = has_register_list;
  return copy;
}

const tasmnode_class tasmnode_class_record{
    {tasmnode::static_class(), &create_empty_of<tasmnode>, &load_of<tasmnode>},
    [](TAsmList* list) { return new tasmnode(list); },
    [] {
      auto* marker = new tasmnode(nullptr);
      marker->flags.include(nf_get_asm_position);
      return marker;
    }};
const tasmnode_class* asmnode_class = &tasmnode_class_record;

// ---------------------------------------------------------------------------
// tspecializenode

tspecializenode::tspecializenode(tnode* left, std::uint8_t flag, tsym* symbol)
    : tunarynode(specializen, left), sym(symbol), parser_flag(flag) {}

tnode* tspecializenode::check_types() {
  resultdef = undefined_type;
  return nullptr;
}

tnode* tspecializenode::first_pass() { report_internal_error(2015071704); }

tnode* tspecializenode::copy_node() const {
  auto* copy = static_cast<tspecializenode*>(tunarynode::copy_node());
  copy->sym = sym;
  copy->parser_flag = parser_flag;
  copy->context = context;
  return copy;
}

// Such a node is never stored, so the node class table has no entry for it;
// its loader exists only to complete the record.
const tspecializenode_class tspecializenode_class_record{
    {tspecializenode::static_class(), &create_empty_of<tspecializenode>, &load_of<tspecializenode>},
    [](tnode* left, std::uint8_t flag, tsym* symbol) { return new tspecializenode(left, flag, symbol); },
    [](tnode* left, std::uint8_t flag, tsym* symbol, tspecializationcontext* context) {
      tspecializenode* node = specializenode_class->create_specialize(left, flag, symbol);
      node->context = context;
      return node;
    }};
const tspecializenode_class* specializenode_class = &tspecializenode_class_record;

bool tree_has_no_exit(tnode* node) { return !tree_holds_exit(node); }

// ---------------------------------------------------------------------------
// Temporaries

void ttempinfoaccessor::store_field(ttempinfoflags& field, ttempinfoflags value) { field = value; }

const ttempinfoaccessor_class ttempinfoaccessor_class_record{ttempinfoaccessor::static_class(),
                                                             &ttempinfoaccessor::store_field};
const ttempinfoaccessor_class* tempinfoaccessor_class = &ttempinfoaccessor_class_record;

// The temp node classes are built by a later step; until then a stored temp
// node reads back as a node kind without class.
const ttempcreatenode_class* tempcreatenode_class = nullptr;
const ttemprefnode_class* temprefnode_class = nullptr;
const ttempdeletenode_class* tempdeletenode_class = nullptr;

}  // namespace qxc
