// Node trees in compiled-unit files: the node record, the common fields of
// every node, the children of the structural classes, and entry 80 with its
// node numbering and the link pass after loading.
#include <cstdint>

#include "driver/classes/cclasses.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "nodes/node.h"
#include "symbols/symdef.h"
#include "symbols/symtype.h"

namespace qxc {

TKZObjectList* node_index_list = nullptr;
std::int32_t node_index_counter = 0;

namespace {

// The byte that opens every node record.
constexpr std::uint8_t node_record_marker = 255;

// The capacity of the index list grows in steps of this many items.
constexpr std::int32_t node_index_list_step = 1024;

// Every number handed out while a tree is written is stored at least once
// as a 32-bit value (the node's own record, or the reference to it), so a
// number above a quarter of the entry's size cannot come from a sound file.
constexpr std::int32_t bytes_per_stored_index = 4;

// Reading recurses once per nesting level of the tree.  A tree nested
// deeper than this is treated as damaged data rather than risking the
// stack; sound trees (statement lists included, which nest once per
// statement) stay far below it.
constexpr std::int32_t max_node_nesting = 10000;
std::int32_t node_nesting = 0;

// The highest node number the entry being read can hold.
std::int32_t highest_loadable_index = 0;

// Bad data in the entry ends the compilation with the unit-file message.
[[noreturn]] void report_damaged_entry() {
  report_damaged_unit_file();
  // The message is fatal; this only keeps the compiler from going on should
  // its level ever be changed.
  report_internal_error(2026122791);
}

// One level deeper into the tree being read, for the lifetime of the object.
class node_nesting_guard {
 public:
  node_nesting_guard() {
    if (node_nesting >= max_node_nesting) report_damaged_entry();
    ++node_nesting;
  }
  ~node_nesting_guard() { --node_nesting; }
  node_nesting_guard(const node_nesting_guard&) = delete;
  node_nesting_guard& operator=(const node_nesting_guard&) = delete;
};

// The index list of one entry: opened on construction, freed (also when
// reading or writing fails) on destruction.
class node_index_scope {
 public:
  node_index_scope() {
    node_index_list = create<TKZObjectList>(false);
    node_index_counter = 0;
    node_nesting = 0;
  }
  ~node_index_scope() {
    free_and_nil(node_index_list);
    node_index_counter = 0;
    node_nesting = 0;
    highest_loadable_index = 0;
  }
  node_index_scope(const node_index_scope&) = delete;
  node_index_scope& operator=(const node_index_scope&) = delete;
};

}  // namespace

// ---------------------------------------------------------------------------
// Entry level

void write_node_tree_entry(Tcompilerqxufile& file, tnode* root) {
  node_index_scope scope;
  write_node(file, root);
  file.complete_entry(node_tree_entry_number);
}

tnode* load_node_tree_entry(Tcompilerqxufile& file) {
  if (file.next_entry() != node_tree_entry_number) report_damaged_unit_file();
  node_index_scope scope;
  highest_loadable_index = file.entry_size() / bytes_per_stored_index;
  tnode* root = read_node(file);
  try {
    // A record cut short reads as zeros and sets the file's error flag;
    // bytes left over mean the records did not describe the entry.
    if (file.error || !file.at_end_of_entry()) report_damaged_entry();
    // Links are resolved in index order, after the whole tree is there.
    for (std::int32_t i = 0; i < node_index_list->item_count(); ++i)
      if (auto* node = static_cast<tnode*>(node_index_list->item_at(i))) node->resolve_node_links();
  } catch (...) {
    delete root;
    throw;
  }
  return root;
}

void node_tree_storage_initialisation() {
  inline_tree_writer = [](TObject* tree, Tcompilerqxufile& f) { write_node_tree_entry(f, static_cast<tnode*>(tree)); };
  inline_tree_loader = [](Tcompilerqxufile& f) -> TObject* { return load_node_tree_entry(f); };
  inline_tree_build_references = [](TObject* tree) {
    if (tree != nullptr) static_cast<tnode*>(tree)->build_deref_data();
  };
  inline_tree_resolve_references = [](TObject* tree) {
    if (tree != nullptr) static_cast<tnode*>(tree)->resolve_deref_data();
  };
}

// ---------------------------------------------------------------------------
// Node level

void write_node(Tcompilerqxufile& file, tnode* node) {
  file.write_uint8(node_record_marker);
  if (node == nullptr) {
    file.write_uint8(emptynode);
    return;
  }
  file.write_uint8(node->nodetype);
  file.write_int32(node_index_of(node));
  node->write_to_unit_file(file);
}

tnode* read_node(Tcompilerqxufile& file) {
  node_nesting_guard level;
  std::uint8_t marker = file.read_uint8();
  if (file.error) report_damaged_entry();
  if (marker != node_record_marker) report_internal_error(200208151);
  std::uint8_t t = file.read_uint8();
  if (file.error) report_damaged_entry();
  if (t >= tnodetype_count) report_internal_error(200208152);
  if (t == emptynode) return nullptr;
  const tnode_class* cls = node_classes[t];
  if (cls == nullptr) report_internal_error(200208153);
  std::int32_t index = file.read_int32();
  auto nodetype = static_cast<tnodetype>(t);
  tnode* node = cls->load_from_unit_file(nodetype, file);
  try {
    if (file.error) report_damaged_entry();
    node->node_index = index;
    register_loaded_node(node);
  } catch (...) {
    delete node;
    throw;
  }
  return node;
}

std::int32_t node_index_of(tnode* node) {
  if (node->node_index == 0) node->node_index = ++node_index_counter;
  return node->node_index;
}

void register_loaded_node(tnode* node) {
  std::int32_t i = node_index_of(node);
  if (i <= 0) report_internal_error(200311072);
  // The index comes from the file: it sizes the list, so it is bounded by
  // what the entry can hold before anything is allocated.
  if (i > highest_loadable_index) report_damaged_entry();
  if (i >= node_index_list->capacity())
    node_index_list->resize_capacity((i / node_index_list_step + 1) * node_index_list_step);
  if (i >= node_index_list->item_count()) node_index_list->resize_count(i + 1);
  // Two records under one number: the links to it would be ambiguous.
  if (node_index_list->item_at(i) != nullptr) report_damaged_entry();
  node_index_list->set_item_at(i, node);
}

tnode* node_by_index(std::int32_t index) {
  if (index <= 0) report_internal_error(200311073);
  // A stored reference beyond every node read names nothing: damaged data.
  if (index >= node_index_list->item_count()) report_damaged_entry();
  return static_cast<tnode*>(node_index_list->item_at(index));
}

// ---------------------------------------------------------------------------
// The common fields and the children of the structural classes

void tnode::load_from_unit_file(tnodetype t, Tcompilerqxufile& file) {
  nodetype = t;
  std::uint8_t block = file.read_uint8();
  if (block > bt_body) report_damaged_entry();
  blocktype = static_cast<tblock_type>(block);
  pos = file.read_file_position();
  // Only the first 32 local switches are stored; the others come back clear.
  localswitches.clear();
  file.read_small_set(static_cast<void*>(localswitches.bytes()));
  verbosity = static_cast<std::uint32_t>(file.read_int32());
  resultdefref = file.read_reference();
  file.read_small_set(flags);
  expectloc = LOC_INVALID;
  location.kind = LOC_INVALID;
}

void tnode::write_to_unit_file(Tcompilerqxufile& file) {
  // The block type being compiled now is what is stored, not the node's.
  file.write_uint8(block_type);
  file.write_file_position(pos);
  file.write_small_set(localswitches.bytes());
  file.write_int32(static_cast<std::int32_t>(verbosity));
  file.write_reference(resultdefref);
  file.write_small_set(flags);
}

void tunarynode::load_from_unit_file(tnodetype t, Tcompilerqxufile& file) {
  tnode::load_from_unit_file(t, file);
  left = read_node(file);
}

void tunarynode::write_to_unit_file(Tcompilerqxufile& file) {
  tnode::write_to_unit_file(file);
  write_node(file, left);
}

void tbinarynode::load_from_unit_file(tnodetype t, Tcompilerqxufile& file) {
  tunarynode::load_from_unit_file(t, file);
  right = read_node(file);
}

void tbinarynode::write_to_unit_file(Tcompilerqxufile& file) {
  tunarynode::write_to_unit_file(file);
  write_node(file, right);
}

void ttertiarynode::load_from_unit_file(tnodetype t, Tcompilerqxufile& file) {
  tbinarynode::load_from_unit_file(t, file);
  third = read_node(file);
}

void ttertiarynode::write_to_unit_file(Tcompilerqxufile& file) {
  tbinarynode::write_to_unit_file(file);
  write_node(file, third);
}

}  // namespace qxc
