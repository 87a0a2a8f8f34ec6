// Set and case nodes.  Only the set element is here so far, with the least
// behaviour that set constructors need; the other nodes and the label-tree
// operations are built by a later step.
#include "nodes/nset.h"

#include "driver/globals.h"
#include "nodes/htypechk.h"
#include "nodes/passdriver.h"

namespace qxc {

// ---------------------------------------------------------------------------
// tsetelementnode

tsetelementnode::tsetelementnode(tnode* left, tnode* right) : tbinarynode(setelementn, left, right) {}

tsetelementnode::tsetelementnode(tnode_empty_tag e) : tbinarynode(e) {}

tnode* tsetelementnode::check_types() {
  check_types_in_place(left);
  if (right != nullptr) check_types_in_place(right);
  record_variable_access(left, vs_read, tvarstateflags{vsf_must_be_valid});
  if (!error_already_reported) resultdef = left->resultdef;
  return nullptr;
}

tnode* tsetelementnode::first_pass() {
  first_pass_in_place(left);
  if (right != nullptr) first_pass_in_place(right);
  if (!error_already_reported) expectloc = left->expectloc;
  return nullptr;
}

namespace {

tsetelementnode* new_set_element(tnode* left, tnode* right) { return new tsetelementnode(left, right); }

}  // namespace

const tsetelementnode_class tsetelementnode_class_record{
    {tsetelementnode::static_class(), bare_node<tsetelementnode>, load_node<tsetelementnode>}, new_set_element};
const tsetelementnode_class* setelementnode_class = &tsetelementnode_class_record;

// Nil until the nodes are built: a stored node of these kinds then reads as
// a corrupt file.
const tinnode_class* innode_class = nullptr;
const trangenode_class* rangenode_class = nullptr;
const tcasenode_class* casenode_class = nullptr;

}  // namespace qxc
