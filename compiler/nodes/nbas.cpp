// The basic nodes: their class records, passes, simplification, copies and
// stored form; the compiler's temporaries and the statement-list builders.
#include "nodes/nbas.h"

#include <cstdio>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "nodes/nld.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/builtinsyms.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The markers on a block that simplification must not lose.
constexpr tnodeflags block_markers{nf_usercode_entry, nf_block_with_exit};

// The node as an element of a statement list; nil for nil or any other node.
tstatementnode* as_statement(tnode* node) {
  // Both the kind and the class have to match, because the cast below checks nothing itself.
  // Callers rely on the nil result to end their loops, so a list may be empty or end in some other
  // node.
  if (node == nullptr || node->nodetype != statementn || !node->is_a(tstatementnode::static_class())) return nullptr;
  return static_cast<tstatementnode*>(node);
}

// Frees a chain of list elements one after the other, so that a long list
// does not nest one destructor call per element; a node that is not a list
// element ends the chain and is freed with its subtree.
void free_statement_chain(tnode* first) {
  // The rest is unhooked before the element is deleted, since an element's destructor frees
  // whatever still hangs at its right. For A -> B -> C the loop deletes A, then B, then C, each
  // with a nil right, and the final delete gets nil, which does nothing.
  while (tstatementnode* element = as_statement(first)) {
    first = element->right;
    element->right = nullptr;
    delete element;
  }
  delete first;
}

// The first exit node ends the search with a true result; any other node lets the walk go on into
// its children.
foreachnoderesult find_exit(tnode*& node, void*) { return node->nodetype == exitn ? fen_norecurse_true : fen_false; }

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
    {tnothingnode::static_class(), &bare_node<tnothingnode>, &load_node<tnothingnode>},
    [] { return new tnothingnode(); }};
// Creators are called through this pointer, not through the class itself. The pointer is not
// const, so code that sets it to another record changes what the builders below create; the same
// holds for the other class pointers here.
const tnothingnode_class* nothingnode_class = &tnothingnode_class_record;

// ---------------------------------------------------------------------------
// terrornode

terrornode::terrornode() : tnode(errorn) {}

// Sets the global error flag besides marking the node, so that a statement list checked through
// tstatementnode stops after this node instead of going on to its right side.
tnode* terrornode::check_types() {
  flags.include(nf_error);
  error_already_reported = true;
  resultdef = error_definition;
  return nullptr;
}

// The flag is raised again in this pass because tblocknode clears it before every statement, so
// the value left by the type check cannot be relied on.
tnode* terrornode::first_pass() {
  expectloc = LOC_VOID;
  error_already_reported = true;
  return nullptr;
}

const terrornode_class terrornode_class_record{
    {terrornode::static_class(), &bare_node<terrornode>, &load_node<terrornode>},
    [] { return new terrornode(); }};
const terrornode_class* errornode_class = &terrornode_class_record;

// ---------------------------------------------------------------------------
// tstatementnode

tstatementnode::tstatementnode(tnode* statement, tnode* next) : tbinarynode(statementn, statement, next) {}

// Takes the tail away from the node before freeing it in a loop. The base class destructor runs
// afterwards and must not find a pointer to nodes that are already gone.
tstatementnode::~tstatementnode() {
  tnode* rest = right;
  right = nullptr;
  free_statement_chain(rest);
}

tnode* tstatementnode::check_types() {
  resultdef = void_type;
  if (left != nullptr) check_types_in_place(left);
  // After an error in this statement the rest of the list is skipped. This applies only when a
  // list element is checked as a node of its own: a block walks its elements itself, checks just
  // their left sides and carries on after an error.
  if (!error_already_reported && right != nullptr) check_types_in_place(right);
  return nullptr;
}

tnode* tstatementnode::first_pass() {
  expectloc = LOC_VOID;
  if (left != nullptr) {
    first_pass_in_place(left);
    if (error_already_reported) return nullptr;
    // The element reports the location of its own statement, not that of the rest of the list. An
    // element without a statement stays at LOC_VOID.
    expectloc = left->expectloc;
  }
  if (right != nullptr) first_pass_in_place(right);
  return nullptr;
}

// Returns the node that is to stand in this one's place, or nil when this one stays. A node that
// is returned has first been cut loose here, so that the destructor of this element cannot free
// it.
tnode* tstatementnode::try_simplify(bool) {
  // Empty statements after this one go.
  for (;;) {
    // The test is repeated on the new neighbour after each removal, so S -> nothing -> nothing ->
    // T becomes S -> T. Elements whose left side is nil are left in place. The removed element's
    // right is cleared first, or its destructor would free the remaining list.
    tstatementnode* next = as_statement(right);
    if (next == nullptr || next->left == nullptr || next->left->nodetype != nothingn) break;
    right = next->right;
    next->right = nullptr;
    delete next;
  }
  // An empty statement at the head gives way to what follows. With nothing after it the element
  // stays, so a list of one empty statement is not turned into nil here; tblocknode::try_simplify
  // handles that case.
  if (left != nullptr && left->nodetype == nothingn && right != nullptr) {
    tnode* rest = right;
    right = nullptr;
    return rest;
  }
  // A nested block of one statement gives way to that statement, unless it
  // marks the user code's entry or holds an exit that its end must catch.
  if (left == nullptr || left->nodetype != blockn || !left->is_a(tblocknode::static_class())) return nullptr;
  auto* block = static_cast<tblocknode*>(left);
  // Only a block with exactly one element can be lifted out: an empty block gives no inner
  // element, and one with two or more has a non-nil right.
  tstatementnode* inner = as_statement(block->left);
  if (inner == nullptr || inner->right != nullptr) return nullptr;
  // The product keeps the flags found in both sets. A block marked nf_usercode_entry always stays.
  // One marked only nf_block_with_exit may go if its tree holds no exit node, and the tree is
  // walked only in that case.
  tnodeflags markers = block->flags * block_markers;
  if (!markers.empty() && !(markers == tnodeflags{nf_block_with_exit} && tree_has_no_exit(block))) return nullptr;
  // The inner element is taken out of its block and receives this element's tail, so S1 = block(X)
  // followed by S2 becomes X followed by S2. The emptied block stays at this element's left and is
  // freed along with it. Both pointers must be cleared, or the nodes would have two owners.
  block->left = nullptr;
  inner->right = right;
  right = nullptr;
  return inner;
}

void tstatementnode::dump_tree(std::string& text) const { dump_statement_list(text, this); }

const tstatementnode_class tstatementnode_class_record{
    {tstatementnode::static_class(), &bare_node<tstatementnode>, &load_node<tstatementnode>},
    [](tnode* statement, tnode* next) { return new tstatementnode(statement, next); }};
const tstatementnode_class* statementnode_class = &tstatementnode_class_record;

// ---------------------------------------------------------------------------
// tblocknode

tblocknode::tblocknode(tnode* first) : tunarynode(blockn, first) {}

// Frees the statements in a loop, as the list element's destructor does, and clears the pointer
// first so that the base class destructor finds no child.
tblocknode::~tblocknode() {
  tnode* list = left;
  left = nullptr;
  free_statement_chain(list);
}

tnode* tblocknode::check_types() {
  resultdef = void_type;
  for (tstatementnode* element = as_statement(left); element != nullptr; element = as_statement(element->right)) {
    if (element->left == nullptr) continue;
    // Cleared for each statement, so that an error in one does not keep the following ones from
    // being checked and reporting their own errors.
    error_already_reported = false;
    check_types_in_place(element->left);
    // Read only after the check, which sets the statement's type and may put another node in its
    // place. The last statement that is not nil decides the block's type; a block without one
    // keeps void.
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
      // The passes work on the statement inside the element, not on the element, so its location
      // has to be carried over by hand. The block then ends up with the location of its last
      // element.
      element->expectloc = element->left->expectloc;
    }
    expectloc = element->expectloc;
  }
  return nullptr;
}

// Handles only a block with a single statement. A nested block replaces this one, while a lone
// empty statement just leaves this block empty.
tnode* tblocknode::try_simplify(bool) {
  tstatementnode* only = as_statement(left);
  if (only == nullptr || only->right != nullptr || only->left == nullptr) return nullptr;
  if (only->left->nodetype == blockn) {
    tnode* inner = only->left;
    // Cuts the inner block loose so that it survives the freeing of this one. The outer block's
    // markers are then added to those the inner one has: if only the outer carried
    // nf_block_with_exit, the inner carries it afterwards, and exits are still caught.
    only->left = nullptr;
    inner->flags += flags * block_markers;
    return inner;
  }
  if (only->left->nodetype == nothingn) {
    // Deleting the element also frees its empty statement. The block itself remains, with a nil
    // list, which the loops in both passes accept.
    delete only;
    left = nullptr;
  }
  return nullptr;
}

const tblocknode_class tblocknode_class_record{
    {tblocknode::static_class(), &bare_node<tblocknode>, &load_node<tblocknode>},
    [](tnode* first) { return new tblocknode(first); }};
const tblocknode_class* blocknode_class = &tblocknode_class_record;

// ---------------------------------------------------------------------------
// tasmnode

tasmnode::tasmnode(TAsmList* list) : tnode(asmn), asm_list(list) {}

// The node owns its instruction list, which is why copy_node has to build a second one.
tasmnode::~tasmnode() { free_and_nil(asm_list); }

void tasmnode::load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) {
  tnode::load_from_unit_file(nodetype, file);
  position_item = nullptr;
  // A position marker has no list in the file, so reading must stop here. The writer makes the
  // same test; if the two disagreed, the reader would take the next node's data for list items.
  if (is_position_marker()) return;
  asm_list = TAsmList::create_list();
  while (tai* item = read_list_item(file)) {
    asm_list->append_item(item);
    // The number of sections is not stored, so it is counted again while the items come in.
    if (item->item_kind == ait_section) ++asm_list->section_count;
  }
}

void tasmnode::write_to_unit_file(Tcompilerqxufile& file) {
  tnode::write_to_unit_file(file);
  if (is_position_marker()) return;
  if (asm_list != nullptr)
    for (TLinkedListItem* item = asm_list->first; item != nullptr; item = item->next)
      write_list_item(file, static_cast<tai*>(item));
  // The nil item ends the list for the reading loop. It is written even when the node has no list,
  // in which case loading yields an empty list rather than nil.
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
  // Records on the current procedure that it contains assembler. A position marker carries no
  // instructions and does not count, and outside a procedure there is nothing to mark.
  if (!is_position_marker() && current_procinfo != nullptr) current_procinfo->flags.include(pi_has_assembler_block);
  return nullptr;
}

tnode* tasmnode::first_pass() {
  expectloc = LOC_VOID;
  return nullptr;
}

// Two assembler nodes never count as equal, not even a node and its copy, so a comparison of trees
// that contain them fails.
bool tasmnode::compare_contents(const tnode*) const { return false; }

tnode* tasmnode::copy_node() const {
  auto* copy = static_cast<tasmnode*>(tnode::copy_node());
  if (asm_list != nullptr) {
    // The copy needs a list of its own because each node frees its list. The section count is set
    // by hand, as it is in loading, while position_item is carried over as the same pointer.
    copy->asm_list = TAsmList::create_list();
    copy->asm_list->append_copies_of_list(*asm_list);
    copy->asm_list->section_count = asm_list->section_count;
  }
  copy->position_item = position_item;
  copy->has_register_list = has_register_list;
  return copy;
}

const tasmnode_class tasmnode_class_record{
    {tasmnode::static_class(), &bare_node<tasmnode>, &load_node<tasmnode>},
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

// A specialization node has to be replaced by another node before the first pass; one that gets
// this far is an internal error.
tnode* tspecializenode::first_pass() { report_internal_error(2015071704); }

tnode* tspecializenode::copy_node() const {
  auto* copy = static_cast<tspecializenode*>(tunarynode::copy_node());
  // The base class copies the child; the members this class adds are carried over here one by one.
  // A member added to the class later needs a line here too, or copies will lack it.
  copy->sym = sym;
  copy->parser_flag = parser_flag;
  copy->context = context;
  copy->structure_context = structure_context;
  return copy;
}

// Such a node is never stored, so the node class table has no entry for it;
// its loader exists only to complete the record.
const tspecializenode_class tspecializenode_class_record{
    {tspecializenode::static_class(), &bare_node<tspecializenode>, &load_node<tspecializenode>},
    [](tnode* left, std::uint8_t flag, tsym* symbol) { return new tspecializenode(left, flag, symbol); },
    [](tnode* left, std::uint8_t flag, tsym* symbol, tspecializationcontext* context) {
      tspecializenode* node = specializenode_class->create_specialize(left, flag, symbol);
      node->context = context;
      return node;
    }};
const tspecializenode_class* specializenode_class = &tspecializenode_class_record;

bool tree_has_no_exit(tnode* node) { return !walk_node_tree_preorder(node, find_exit, nullptr); }

// ---------------------------------------------------------------------------
// Temporaries

void ttempinfoaccessor::store_field(ttempinfoflags& field, ttempinfoflags value) { field = value; }

const ttempinfoaccessor_class ttempinfoaccessor_class_record{ttempinfoaccessor::static_class(),
                                                             &ttempinfoaccessor::store_field};
const ttempinfoaccessor_class* tempinfoaccessor_class = &ttempinfoaccessor_class_record;

namespace {

// The flags a copy of a temp keeps and that take part in comparing two
// creation nodes.
constexpr ttempinfoflags copied_temp_flags{ti_may_be_in_reg, ti_addr_taken,       ti_reference, ti_readonly,
                                           ti_nofini,        ti_no_final_regsync, ti_const};

// Indexed by the value of the flag, so the order must follow the enumeration. A new flag needs an
// entry here, and if it comes after ti_cleanup_only, the loop in append_temp_flag_names needs a
// new upper bound.
constexpr const char* temp_flag_names[] = {"ti_may_be_in_reg",
                                           "ti_valid",
                                           "ti_nextref_set_hookoncopy_nil",
                                           "ti_addr_taken",
                                           "ti_executeinitialisation",
                                           "ti_reference",
                                           "ti_readonly",
                                           "ti_nofini",
                                           "ti_const",
                                           "ti_no_final_regsync",
                                           "ti_cleanup_only"};

// Indexed by the temp type. The length of this table is also the limit against which a type read
// from a unit file is checked, so a type without a name here would be refused on loading.
constexpr const char* temp_type_names[] = {"tt_none",     "tt_free",        "tt_normal",
                                           "tt_persistent", "tt_noreuse",   "tt_freenoreuse",
                                           "tt_regallocator", "tt_freeregallocator"};
constexpr int temp_type_count = static_cast<int>(sizeof temp_type_names / sizeof temp_type_names[0]);

// Flag changes made after a record exists go through the accessor record, so that a replacement
// for store_field sees them. The helpers below therefore change a local set and store it whole
// instead of touching the field. Loading is the exception: it fills the field directly.
void store_temp_flags(ttempinfo* info, ttempinfoflags value) { tempinfoaccessor_class->store_field(info->flags, value); }

void include_flag(ttempinfo* info, ttempinfoflag flag) {
  ttempinfoflags f = info->flags;
  f.include(flag);
  store_temp_flags(info, f);
}

void exclude_flag(ttempinfo* info, ttempinfoflag flag) {
  ttempinfoflags f = info->flags;
  f.exclude(flag);
  store_temp_flags(info, f);
}

void append_temp_flag_names(std::string& text, ttempinfoflags flags) {
  bool first = true;
  for (int f = 0; f <= static_cast<int>(ti_cleanup_only); ++f) {
    if (!flags.contains(static_cast<ttempinfoflag>(f))) continue;
    if (!first) text += ',';
    text += temp_flag_names[f];
    first = false;
  }
}

// Creation, references and deletion of one temp share one record, so equal addresses in a dump
// show which nodes belong together. Sixteen hex digits and the end mark take 17 of the 24 bytes; a
// nil record prints as sixteen zeros.
void append_record_address(std::string& text, const ttempinfo* info) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%016llX",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(info)));
  text += '$';
  text += digits;
}

// The type as tree dumps show it: qualified name, " = ", display name quoted.
void append_temp_type(std::string& text, tdef* def) {
  if (def == nullptr) {
    text += "<nil>";
    return;
  }
  text += def->qualified_type_name().view();
  text += " = \"";
  text += def->type_display_name().view();
  text += '"';
}

tnode* copy_or_nil(const tnode* node) { return node != nullptr ? copy_node_tree(node) : nullptr; }

// The assignment of the initial value to the temp that a creation node runs.
tnode* initial_assignment(const ttempcreatenode* creation, tnode* value) {
  // The value becomes the right side of the assignment and is freed with it. The new reference
  // picks up the record from the creation node, so that record must exist before this is called.
  return assignmentnode_class->create_assignment(temprefnode_class->create_temp_ref(creation), value);
}

// The creation node a stored reference or deletion names.
ttempcreatenode* linked_creation(std::int32_t create_index) {
  tnode* target = node_by_index(create_index);
  if (target == nullptr || target->nodetype != tempcreaten || !target->is_a(ttempcreatenode::static_class()))
    report_internal_error(200311075);
  return static_cast<ttempcreatenode*>(target);
}

// The record owns its two subtrees. The creation's init_value is not freed separately because it
// lies inside tempinitcode. Only the pointer passed in is cleared: other nodes of the same temp
// keep the old address and must not use it afterwards.
void free_temp_record(ttempinfo*& info) {
  if (info == nullptr) return;
  delete info->withnode;
  delete info->tempinitcode;
  delete info;
  info = nullptr;
}

ttempcreatenode* new_temp(tdef* type, std::int64_t size, ttemptype temptype, bool may_be_in_register) {
  return new ttempcreatenode(type, size, temptype, may_be_in_register);
}

}  // namespace

ttempbasenode::ttempbasenode(tnodetype nodetype) : tnode(nodetype) {}

ttempbasenode::ttempbasenode(tnode_empty_tag e) : tnode(e) {}

// ---------------------------------------------------------------------------
// ttempcreatenode

ttempcreatenode::ttempcreatenode(tdef* type, std::int64_t size, ttemptype temptype, bool may_be_in_register)
    : ttempbasenode(tempcreaten), size(size) {
  tempinfo = new ttempinfo();
  tempinfo->temptypedef = type;
  tempinfo->temptype = temptype;
  // The way back from the record to this node: references and deletions store the index of the
  // owner when they are written.
  tempinfo->owner = this;
  if (!may_be_in_register || type == nullptr) return;
  // Floating-point candidates qualify whatever their size; others must fit into one word. With a
  // word of 8 bytes, an 8-byte integer qualifies, but a 16-byte candidate of the second kind does
  // not. A type that needs managed initialisation is kept in memory in either case.
  bool register_sized = is_fpu_register_candidate_type(type) ||
                        (is_register_candidate_type(type) && type->byte_size() <= build_word_size);
  if (register_sized && tcgsize_of_type(type) != OS_NO && !type->needs_managed_init())
    include_flag(tempinfo, ti_may_be_in_reg);
}

ttempcreatenode::ttempcreatenode(tnode_empty_tag e) : ttempbasenode(e) {}

ttempcreatenode::~ttempcreatenode() {
  // Normally the deletion node frees the record, and this node must then leave it alone. It frees
  // the record itself in two cases: after loading, as long as no deletion has taken the record
  // over, and for a persistent temp for which no deletion was ever made.
  if (owns_loaded_record || (!deletion_made && tempinfo != nullptr && tempinfo->temptype == tt_persistent))
    free_temp_record(tempinfo);
}

// The size is stored in full: a temp may be larger than 4 GiB on the 64-bit
// targets, and a narrowed size would read back as another temp.
void ttempcreatenode::load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) {
  tnode::load_from_unit_file(nodetype, file);
  tempinfo = new ttempinfo();
  tempinfo->owner = this;
  owns_loaded_record = true;
  size = file.read_int64();
  file.read_small_set(tempinfo->flags);
  tempinfo->temptypedefref = file.read_reference();
  std::uint8_t kind = file.read_uint8();
  // Checked before the cast, because the byte comes from a file and the value later serves as an
  // index into the name table.
  if (kind >= temp_type_count) report_damaged_unit_file();
  tempinfo->temptype = static_cast<ttemptype>(kind);
  tempinfo->withnode = read_node(file);
  // Until the references are resolved the value is held as the
  // initialisation code, so that it is freed with the temp.
  init_value = read_node(file);
  tempinfo->tempinitcode = init_value;
}

void ttempcreatenode::write_to_unit_file(Tcompilerqxufile& file) {
  tnode::write_to_unit_file(file);
  file.write_int64(size);
  file.write_small_set(tempinfo->flags);
  file.write_reference(tempinfo->temptypedefref);
  file.write_uint8(tempinfo->temptype);
  write_node(file, tempinfo->withnode);
  // Stores the plain value, not the assignment built around it. The assignment refers back to this
  // temp and is built anew once the references are resolved.
  write_node(file, init_value);
}

void ttempcreatenode::build_deref_data() {
  tnode::build_deref_data();
  // Has to run before the node is written, since write_to_unit_file stores the reference recorded
  // here and not the type pointer.
  tempinfo->temptypedefref.record_target(tempinfo->temptypedef);
  if (tempinfo->withnode != nullptr) tempinfo->withnode->build_deref_data();
  if (init_value != nullptr) init_value->build_deref_data();
}

// A reference temp runs its value itself; any other temp is assigned it.
void ttempcreatenode::resolve_deref_data() {
  tnode::resolve_deref_data();
  // The target is looked up as a general object and then tested for being a type, so a reference
  // to something else is reported as a damaged file. A nil target is accepted and leaves the temp
  // without a type.
  TObject* target = look_up_checked_target(tempinfo->temptypedefref, TObject::static_class());
  if (target != nullptr && !target->is_a(tdef::static_class())) report_damaged_unit_file();
  tempinfo->temptypedef = static_cast<tdef*>(target);
  if (tempinfo->withnode != nullptr) tempinfo->withnode->resolve_deref_data();
  if (init_value == nullptr) return;
  init_value->resolve_deref_data();
  // The two pointers are equal only while the value is not yet wrapped. A temp that already has
  // its assignment is therefore not given a second one around the first.
  if (tempinfo->tempinitcode == init_value && !tempinfo->flags.contains(ti_reference)) {
    tempinfo->tempinitcode = initial_assignment(this, init_value);
  }
}

tnode* ttempcreatenode::check_types() {
  resultdef = void_type;
  if (tempinfo->withnode != nullptr) check_types_in_place(tempinfo->withnode);
  if (tempinfo->tempinitcode != nullptr) check_types_in_place(tempinfo->tempinitcode);
  return nullptr;
}

tnode* ttempcreatenode::first_pass() {
  expectloc = LOC_VOID;
  tdef* def = tempinfo->temptypedef;
  if (current_procinfo != nullptr && def != nullptr) {
    // A temp with managed contents must be finalised even if the procedure is left early, hence
    // the implicit finally. A temp marked ti_const does not ask for one.
    if (def->needs_managed_init() && !tempinfo->flags.contains(ti_const))
      current_procinfo->flags.include(pi_needs_implicit_finally);
    if (current_settings.module_switches.contains(cs_create_pic) && target_system.flags.contains(tf_pic_uses_got) &&
        is_managed_type(def) && !is_string_type(def))
      current_procinfo->flags.include(pi_needs_got);
  }
  if (tempinfo->withnode != nullptr) first_pass_in_place(tempinfo->withnode);
  if (tempinfo->tempinitcode != nullptr) first_pass_in_place(tempinfo->tempinitcode);
  if (current_procinfo != nullptr)
    current_procinfo->estimated_temp_size += static_cast<std::uint32_t>(size);
  // The register flag may also come from a unit file or from set_temp_info_flags, so it is
  // withdrawn here for types that fit neither kind of register.
  if (def == nullptr || (!is_fpu_register_candidate_type(def) && !is_register_candidate_type(def)))
    exclude_flag(tempinfo, ti_may_be_in_reg);
  return nullptr;
}

bool ttempcreatenode::compare_contents(const tnode* other) const {
  auto* o = static_cast<const ttempcreatenode*>(other);
  return tnode::compare_contents(other) && size == o->size &&
         tempinfo->flags * copied_temp_flags == o->tempinfo->flags * copied_temp_flags &&
         types_are_equal(tempinfo->temptypedef, o->tempinfo->temptypedef) &&
         node_trees_equal(tempinfo->withnode, o->tempinfo->withnode) &&
         node_trees_equal(tempinfo->tempinitcode, o->tempinfo->tempinitcode);
}

// The copy gets a record of its own; the source record links to it while
// the rest of the tree is copied, so that the copied references and the
// copied deletion use the new temp.
tnode* ttempcreatenode::copy_node() const {
  // A link still in place means that this creation was copied before and no copied deletion ended
  // that copy. Going on would send later references to the wrong temp.
  if (tempinfo->copy_link != nullptr) report_internal_error(200211262);
  auto* n = static_cast<ttempcreatenode*>(tnode::copy_node());
  n->size = size;
  auto* info = new ttempinfo();
  info->owner = n;
  info->temptypedef = tempinfo->temptypedef;
  info->temptype = tempinfo->temptype;
  // The flags left out, such as ti_valid and ti_executeinitialisation, describe the state of the
  // source temp; the copy starts without them.
  store_temp_flags(info, tempinfo->flags * copied_temp_flags);
  n->tempinfo = info;
  // The link must be set before the initialisation code is copied, because the assignment in it
  // refers to this very temp and its copy has to find the new record.
  tempinfo->copy_link = info;
  // An earlier copy that ended with a release to normal leaves this flag set. If it stayed, the
  // first reference copied, usually the one in the initial assignment, would drop the link and all
  // later ones would stay with the old temp.
  exclude_flag(tempinfo, ti_nextref_set_hookoncopy_nil);
  info->withnode = copy_or_nil(tempinfo->withnode);
  info->tempinitcode = copy_or_nil(tempinfo->tempinitcode);
  // The copy keeps what a stored tree needs to rebuild its initialisation.
  if (init_value != nullptr && init_value == tempinfo->tempinitcode) {
    // A reference temp: the value is the whole initialisation code. The next branch handles an
    // assigned temp, whose value is the right side of the assignment. In both, the copy must point
    // into its own tree, not into the source's.
    n->init_value = info->tempinitcode;
  } else if (init_value != nullptr && info->tempinitcode != nullptr &&
             tempinfo->tempinitcode->is_a(tbinarynode::static_class()) &&
             static_cast<const tbinarynode*>(tempinfo->tempinitcode)->right == init_value) {
    n->init_value = static_cast<tbinarynode*>(info->tempinitcode)->right;
  }
  return n;
}

void ttempcreatenode::dump_children(std::string& text) const {
  text += dump_indent;
  text += "size = ";
  text += std::to_string(size);
  text += ", temptypedef = ";
  append_temp_type(text, tempinfo->temptypedef);
  text += ", tempinfo = ";
  append_record_address(text, tempinfo);
  text += '\n';
  text += dump_indent;
  text += '[';
  append_temp_flag_names(text, tempinfo->flags);
  text += "]\n";
  text += dump_indent;
  text += "tempinit =\n";
  dump_child_or_nil(text, tempinfo->tempinitcode);
}

const ttempcreatenode_class ttempcreatenode_class_record{
    {ttempcreatenode::static_class(), &bare_node<ttempcreatenode>, &load_node<ttempcreatenode>},
    &new_temp,
    [](tdef* type, std::int64_t size, ttemptype temptype, bool may_be_in_register, tnode* expression) {
      ttempcreatenode* n = tempcreatenode_class->create_temp(type, size, temptype, may_be_in_register);
      // The expression is copied, so the caller keeps its own tree. The two creators below differ:
      // they take over the node they are given.
      n->tempinfo->withnode = copy_or_nil(expression);
      return n;
    },
    [](tdef* type, std::int64_t size, ttemptype temptype, bool may_be_in_register, tnode* value) {
      ttempcreatenode* n = tempcreatenode_class->create_temp(type, size, temptype, may_be_in_register);
      n->init_value = value;
      n->tempinfo->tempinitcode = initial_assignment(n, value);
      return n;
    },
    [](tdef* type, std::int64_t size, ttemptype temptype, bool may_be_in_register, tnode* expression,
       bool read_only) {
      ttempcreatenode* n = tempcreatenode_class->create_temp(type, size, temptype, may_be_in_register);
      n->init_value = expression;
      // Both pointers name the same node here, without an assignment around it. Resolving after a
      // load and copying recognise a reference temp's value by this.
      n->tempinfo->tempinitcode = expression;
      include_flag(n->tempinfo, ti_reference);
      if (read_only) include_flag(n->tempinfo, ti_readonly);
      return n;
    }};
const ttempcreatenode_class* tempcreatenode_class = &ttempcreatenode_class_record;

// ---------------------------------------------------------------------------
// ttemprefnode

ttemprefnode::ttemprefnode(const ttempcreatenode* creation) : ttempbasenode(temprefn) {
  // A reference only shares the record and never frees it, so the record must live as long as the
  // reference is in use.
  tempinfo = creation->tempinfo;
}

ttemprefnode::ttemprefnode(tnode_empty_tag e) : ttempbasenode(e) {}

void ttemprefnode::load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) {
  tnode::load_from_unit_file(nodetype, file);
  create_index = file.read_int32();
}

void ttemprefnode::write_to_unit_file(Tcompilerqxufile& file) {
  tnode::write_to_unit_file(file);
  file.write_int32(node_index_of(tempinfo->owner));
}

void ttemprefnode::resolve_node_links() {
  tnode::resolve_node_links();
  // Until this step only create_index tells which temp is meant. It is separate from loading
  // because the creation is found by its index among the nodes already read.
  tempinfo = linked_creation(create_index)->tempinfo;
}

tnode* ttemprefnode::check_types() {
  if (tempinfo == nullptr || tempinfo->temptypedef == nullptr) report_internal_error(200108233);
  resultdef = tempinfo->temptypedef;
  return nullptr;
}

// A temp kept in a register is read from it; a persistent one lives on
// unchanged, so its register is a constant one.
tnode* ttemprefnode::first_pass() {
  expectloc = LOC_REFERENCE;
  tdef* def = tempinfo->temptypedef;
  // Anything that does not qualify for a register stays at LOC_REFERENCE. Otherwise a persistent
  // integer gives LOC_CREGISTER and a tt_normal one LOC_REGISTER; a persistent float gives
  // LOC_CMMREGISTER or LOC_CFPUREGISTER, depending on where the target keeps floats.
  if (def == nullptr || def->needs_managed_init() || !tempinfo->flags.contains(ti_may_be_in_reg)) return nullptr;
  bool persistent = tempinfo->temptype == tt_persistent;
  if (is_float_type(def)) {
    if (floats_in_vector_registers())
      expectloc = persistent ? LOC_CMMREGISTER : LOC_MMREGISTER;
    else
      expectloc = persistent ? LOC_CFPUREGISTER : LOC_FPUREGISTER;
  } else {
    expectloc = persistent ? LOC_CREGISTER : LOC_REGISTER;
  }
  return nullptr;
}

void ttemprefnode::flag_as_written() { flags.include(nf_write); }

bool ttemprefnode::compare_contents(const tnode* other) const {
  // Equal means the same temp: references to two temps of the same type and size still differ.
  return tnode::compare_contents(other) && tempinfo == static_cast<const ttemprefnode*>(other)->tempinfo;
}

// Inside a copy of the temp's creation the reference moves to the new
// record; outside one it keeps the temp it has.
tnode* ttemprefnode::copy_node() const {
  ttempinfo* source = tempinfo;
  if (source == nullptr) report_internal_error(2005071901);
  auto* n = static_cast<ttemprefnode*>(tnode::copy_node());
  if (source->copy_link != nullptr) {
    n->tempinfo = source->copy_link;
    // After a copied release to normal, exactly one more reference is sent to the new temp.
    // Typically it is the one that yields the block's result right after the deletion. A further
    // reference finds no link and keeps the old temp.
    if (source->flags.contains(ti_nextref_set_hookoncopy_nil)) source->copy_link = nullptr;
  } else {
    n->tempinfo = source;
  }
  return n;
}

void ttemprefnode::dump_children(std::string& text) const {
  text += dump_indent;
  text += "temptypedef = ";
  append_temp_type(text, tempinfo != nullptr ? tempinfo->temptypedef : nullptr);
  text += ", (tempinfo = ";
  append_record_address(text, tempinfo);
  text += " flags = [";
  if (tempinfo != nullptr) append_temp_flag_names(text, tempinfo->flags);
  text += "])\n";
}

const ttemprefnode_class ttemprefnode_class_record{
    {ttemprefnode::static_class(), &bare_node<ttemprefnode>, &load_node<ttemprefnode>},
    [](const ttempcreatenode* creation) { return new ttemprefnode(creation); }};
const ttemprefnode_class* temprefnode_class = &ttemprefnode_class_record;

// ---------------------------------------------------------------------------
// ttempdeletenode

ttempdeletenode::ttempdeletenode(const ttempcreatenode* creation) : ttempbasenode(tempdeleten) {
  tempinfo = creation->tempinfo;
  // From here on the record belongs to the deletion; the mark keeps the creation's destructor from
  // freeing it as well. Thus it does not matter which of the two nodes is destroyed first.
  creation->deletion_made = true;
}

ttempdeletenode::ttempdeletenode(tnode_empty_tag e) : ttempbasenode(e) {}

ttempdeletenode::~ttempdeletenode() { free_temp_record(tempinfo); }

void ttempdeletenode::load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) {
  tnode::load_from_unit_file(nodetype, file);
  create_index = file.read_int32();
  release_to_normal = file.read_uint8() != 0 ? 1 : 0;
}

void ttempdeletenode::write_to_unit_file(Tcompilerqxufile& file) {
  tnode::write_to_unit_file(file);
  file.write_int32(node_index_of(tempinfo->owner));
  file.write_uint8(release_to_normal != 0 ? 1 : 0);
}

// From now on the deletion frees the record.
void ttempdeletenode::resolve_node_links() {
  tnode::resolve_node_links();
  ttempcreatenode* creation = linked_creation(create_index);
  // A second stored deletion of one temp would free its record twice.
  if (!creation->owns_loaded_record) report_damaged_unit_file();
  tempinfo = creation->tempinfo;
  creation->owns_loaded_record = false;
  // Clearing owns_loaded_record is not enough for a persistent temp: without this mark the
  // creation's destructor would still free the record that the deletion now owns.
  creation->deletion_made = true;
}

tnode* ttempdeletenode::check_types() {
  resultdef = void_type;
  return nullptr;
}

tnode* ttempdeletenode::first_pass() {
  expectloc = LOC_VOID;
  return nullptr;
}

bool ttempdeletenode::compare_contents(const tnode* other) const {
  return tnode::compare_contents(other) && tempinfo == static_cast<const ttempdeletenode*>(other)->tempinfo;
}

// A deletion ends the copy of its temp: the link goes at once, or for a
// release to normal at the next copied reference.
tnode* ttempdeletenode::copy_node() const {
  // A deletion can be copied only after its creation, within the same copy. Without a link the new
  // node could only share the old record, and both deletions would free it.
  if (tempinfo == nullptr || tempinfo->copy_link == nullptr) report_internal_error(200108234);
  auto* n = static_cast<ttempdeletenode*>(tnode::copy_node());
  n->release_to_normal = release_to_normal;
  n->tempinfo = tempinfo->copy_link;
  // The copy is not made by the constructor that sets this mark, so the copied creation has to be
  // told here that a deletion will free its record.
  if (n->tempinfo->owner != nullptr) n->tempinfo->owner->deletion_made = true;
  if (release_to_normal != 0)
    include_flag(tempinfo, ti_nextref_set_hookoncopy_nil);
  else
    tempinfo->copy_link = nullptr;
  return n;
}

void ttempdeletenode::dump_children(std::string& text) const {
  text += dump_indent;
  text += "release_to_normal: ";
  text += release_to_normal != 0 ? "TRUE" : "FALSE";
  text += ", temptypedef = ";
  append_temp_type(text, tempinfo != nullptr ? tempinfo->temptypedef : nullptr);
  text += ", temptype = ";
  // A node without a record prints as the type with value 0, tt_none; a value beyond the name
  // table prints as a question mark.
  int kind = tempinfo != nullptr ? static_cast<int>(tempinfo->temptype) : 0;
  text += kind < temp_type_count ? temp_type_names[kind] : "?";
  text += ", tempinfo = ";
  append_record_address(text, tempinfo);
  text += '\n';
}

const ttempdeletenode_class ttempdeletenode_class_record{
    {ttempdeletenode::static_class(), &bare_node<ttempdeletenode>, &load_node<ttempdeletenode>},
    [](const ttempcreatenode* creation) { return new ttempdeletenode(creation); },
    [](const ttempcreatenode* creation) {
      // Only a persistent temp can be turned into a normal one, so any other type is an internal
      // error on the caller's side.
      if (creation->tempinfo->temptype != tt_persistent) report_internal_error(200204211);
      ttempdeletenode* n = tempdeletenode_class->create_temp_delete(creation);
      n->release_to_normal = 1;
      return n;
    }};
const ttempdeletenode_class* tempdeletenode_class = &ttempdeletenode_class_record;

// ---------------------------------------------------------------------------
// Temp flags

ttempinfoflags get_temp_info_flags(const ttempbasenode* node) { return node->tempinfo->flags; }

// Replaces the whole set, whereas the two functions below change one flag. The flags sit in the
// shared record, so a change made through one node shows in every node of that temp.
void set_temp_info_flags(ttempbasenode* node, ttempinfoflags flags) { store_temp_flags(node->tempinfo, flags); }

void include_temp_info_flag(ttempbasenode* node, ttempinfoflag flag) { include_flag(node->tempinfo, flag); }

void exclude_temp_info_flag(ttempbasenode* node, ttempinfoflag flag) { exclude_flag(node->tempinfo, flag); }

// ---------------------------------------------------------------------------
// Statement-list builders

tblocknode* create_internal_block(tstatementnode*& cursor) {
  // The list starts with an empty statement, so the cursor always has an element to append to and
  // the block's first pointer need not change later. Simplification drops this element once others
  // follow it.
  cursor = statementnode_class->create_statement(nothingnode_class->create_nothing(), nullptr);
  return blocknode_class->create_block(cursor);
}

void chain_statement(tstatementnode*& cursor, tnode* statement) {
  // The cursor must be the last element; otherwise the assignment below would lose the statements
  // after it. Afterwards the cursor stands on the new element, so a series of calls appends in
  // order without walking the list.
  if (cursor->right != nullptr) report_internal_error(200204201);
  tstatementnode* element = statementnode_class->create_statement(statement, nullptr);
  cursor->right = element;
  cursor = element;
}

// Stops at the last element even if some other node hangs at its right, and returns nil for an
// empty block. The result can serve as a cursor for chain_statement only if its right is nil.
tstatementnode* last_statement_of_block(tblocknode* block) {
  tstatementnode* element = as_statement(block->left);
  while (element != nullptr && as_statement(element->right) != nullptr) element = as_statement(element->right);
  return element;
}

ttempcreatenode* replace_complex_expression_by_temp(tnode*& expression, tblocknode*& block,
                                                    tstatementnode*& cursor, std::int64_t size, bool read_only) {
  // An expression with a cost of 4 or less is left as it is, and block and cursor stay untouched;
  // from 5 on it moves into a temp. The nil result tells the caller that there is no temp to
  // delete.
  if (estimate_tree_cost(expression) <= 4) return nullptr;
  ttempcreatenode* temp =
      tempcreatenode_class->create_reference_temp(expression->resultdef, size, tt_persistent, true, expression,
                                                  read_only);
  // The check wants a pointer of the base type that it can change, which temp is not.
  tnode* slot = temp;
  check_types_in_place(slot);
  // The expression's tree now belongs to the temp, so the caller's pointer is turned to a
  // reference to it. Leaving the old pointer there would give the tree two owners.
  expression = temprefnode_class->create_temp_ref(temp);
  check_types_in_place(expression);
  // The block is made only when the first temp needs it. Passing the same cursor again for further
  // expressions collects their temps in one block, in the order of the calls. No deletion is added
  // here; the caller gets the creation node and can make one from it.
  if (cursor == nullptr) block = create_internal_block(cursor);
  chain_statement(cursor, temp);
  return temp;
}

}  // namespace qxc
