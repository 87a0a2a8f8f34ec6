// The statement nodes of control flow.  For now the goto and label nodes:
// their stored form, the re-linking of a loaded goto to its label, and the
// copy rules that keep a copied goto linked to its copied label.
#include "nodes/nflw.h"

#include "codegen/procinfo.h"
#include "driver/messageout.h"
#include "nodes/passdriver.h"
#include "parser/parsestatement.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

namespace {

// The label node that defines the symbol, or nil.
tlabelnode* defining_label_node(const tlabelsym* label) {
  if (label == nullptr || label->code == nullptr) return nullptr;
  if (!label->code->is_a(tlabelnode::static_class())) return nullptr;
  return static_cast<tlabelnode*>(label->code);
}

// True when the label belongs to the routine being compiled (or to no
// table at all).
bool label_of_current_routine_level(const tlabelsym* label) {
  if (label == nullptr || label->owner == nullptr) return true;
  if (current_procinfo == nullptr || current_procinfo->procdef == nullptr) return false;
  const TSymtable* params = current_procinfo->procdef->parameter_table;
  return params != nullptr && label->owner->level == params->level;
}

void clear_copy_link(tnode* node) {
  if (node->is_a(tlabelnode::static_class())) static_cast<tlabelnode*>(node)->copy_link = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// tgotonode

tgotonode::tgotonode(tlabelsym* label)
    : tnode(goton), labelsym(label), exceptionblock(current_exception_block) {}

tgotonode::tgotonode(tnode_empty_tag e) : tnode(e) {}

void tgotonode::load_from_unit_file(tnodetype t, Tcompilerqxufile& file) {
  tnode::load_from_unit_file(t, file);
  labelnode_index = file.read_int32();
  exceptionblock = file.read_uint8();
}

void tgotonode::write_to_unit_file(Tcompilerqxufile& file) {
  tnode::write_to_unit_file(file);
  // A goto that has not met its label yet finds it through the symbol; one
  // without any label node cannot be stored, as it could not be linked again.
  tlabelnode* target = labelnode != nullptr ? labelnode : defining_label_node(labelsym);
  if (target == nullptr) report_internal_error(2026122792);
  labelnode_index = node_index_of(target);
  file.write_int32(labelnode_index);
  file.write_uint8(static_cast<std::uint8_t>(exceptionblock));
}

void tgotonode::resolve_node_links() {
  tnode* target = node_by_index(labelnode_index);
  if (target == nullptr || target->nodetype != labeln || !target->is_a(tlabelnode::static_class()))
    report_internal_error(200809021);
  labelnode = static_cast<tlabelnode*>(target);
}

tnode* tgotonode::check_types() {
  resultdef = void_type;
  return nullptr;
}

tnode* tgotonode::first_pass() {
  expectloc = LOC_VOID;
  if (labelnode == nullptr && label_of_current_routine_level(labelsym)) labelnode = defining_label_node(labelsym);
  return nullptr;
}

bool tgotonode::compare_contents(const tnode*) const { return false; }

// The copy reaches the copy of its label, made through the label's own
// copy rule, so that a goto and its label copied together stay linked.
tnode* tgotonode::copy_node() const {
  auto* n = static_cast<tgotonode*>(tnode::copy_node());
  n->exceptionblock = exceptionblock;
  n->labelsym = labelsym;
  tlabelnode* target = labelnode != nullptr ? labelnode : defining_label_node(labelsym);
  if (target != nullptr)
    n->labelnode = static_cast<tlabelnode*>(target->copy_node());
  else if (current_error_count() == 0 && label_of_current_routine_level(labelsym))
    report_internal_error(200610291);
  return n;
}

// ---------------------------------------------------------------------------
// tlabelnode

tlabelnode::tlabelnode(tnode* statement, tlabelsym* label)
    : tunarynode(labeln, statement), exceptionblock(current_exception_block), labelsym(label) {
  if (label != nullptr) label->code = this;
}

tlabelnode::tlabelnode(tnode_empty_tag e) : tunarynode(e) {}

// A symbol outside every table belongs to its node; a symbol in a table
// forgets the node that defined it.
tlabelnode::~tlabelnode() {
  if (labelsym == nullptr) return;
  if (labelsym->owner == nullptr)
    free_object(labelsym);
  else if (labelsym->code == this)
    labelsym->code = nullptr;
}

void tlabelnode::load_from_unit_file(tnodetype t, Tcompilerqxufile& file) {
  tunarynode::load_from_unit_file(t, file);
  exceptionblock = file.read_uint8();
}

void tlabelnode::write_to_unit_file(Tcompilerqxufile& file) {
  tunarynode::write_to_unit_file(file);
  file.write_uint8(static_cast<std::uint8_t>(exceptionblock));
}

tnode* tlabelnode::check_types() {
  if (left != nullptr) check_types_in_place(left);
  resultdef = void_type;
  return nullptr;
}

tnode* tlabelnode::first_pass() {
  expectloc = LOC_VOID;
  if (current_procinfo != nullptr) current_procinfo->flags.include(pi_has_label);
  if (left != nullptr) first_pass_in_place(left);
  return nullptr;
}

bool tlabelnode::compare_contents(const tnode*) const { return false; }

// One copy per label within one tree copy: the first copy is remembered in
// `copy_link` and handed to every goto copied after it.
tnode* tlabelnode::copy_node() const {
  if (copy_link == nullptr) {
    auto* n = static_cast<tlabelnode*>(tunarynode::copy_node());
    n->exceptionblock = exceptionblock;
    copy_link = n;
  }
  return copy_link;
}

// ---------------------------------------------------------------------------
// Class records and class variables

const tgotonode_class tgotonode_class_record = {
    {tgotonode::static_class(), []() -> tnode* { return new tgotonode(tnode_empty); },
     [](tnodetype t, Tcompilerqxufile& f) { return finish_loading_node(new tgotonode(tnode_empty), t, f); }},
    [](tlabelsym* label) { return new tgotonode(label); }};

const tlabelnode_class tlabelnode_class_record = {
    {tlabelnode::static_class(), []() -> tnode* { return new tlabelnode(tnode_empty); },
     [](tnodetype t, Tcompilerqxufile& f) { return finish_loading_node(new tlabelnode(tnode_empty), t, f); }},
    [](tnode* statement, tlabelsym* label) { return new tlabelnode(statement, label); }};

const tgotonode_class* gotonode_class = &tgotonode_class_record;
const tlabelnode_class* labelnode_class = &tlabelnode_class_record;

// The other classes of the unit are built by a later step; until then their
// class variables are nil, and a stored node of their kinds cannot be read.
const texitnode_class* exitnode_class = nullptr;
const tbreaknode_class* breaknode_class = nullptr;
const tcontinuenode_class* continuenode_class = nullptr;
const traisenode_class* raisenode_class = nullptr;
const ttryexceptnode_class* tryexceptnode_class = nullptr;
const ttryfinallynode_class* tryfinallynode_class = nullptr;
const tonnode_class* onnode_class = nullptr;

void nflw_initialisation() { copied_label_link_clearer = clear_copy_link; }

}  // namespace qxc
