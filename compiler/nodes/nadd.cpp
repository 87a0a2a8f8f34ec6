// The binary-operator node: its constructors, class record, stored form,
// comparison and copy, and the range and float-type helpers of its type check.
#include "nodes/nadd.h"

#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "symbols/defcmp.h"

namespace qxc {

taddnode::taddnode(tnodetype nodetype, tnode* left, tnode* right) : tbinopnode(nodetype, left, right) {}

taddnode::taddnode(tnode_empty_tag e) : tbinopnode(e) {}

// Construction goes through the class record in `addnode_class`, so the node is of whatever class
// is registered there. The flag is set before the node is handed out, so its type check already
// sees it.
taddnode* taddnode::create_internal_operator(tnodetype nodetype, tnode* left, tnode* right) {
  auto* node = static_cast<taddnode*>(addnode_class->create_binary_operator(nodetype, left, right));
  node->flags.include(nf_internal);
  return node;
}

void taddnode::load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) {
  tbinopnode::load_from_unit_file(nodetype, file);
  // The reference follows the base node's data, in the order `write_to_unit_file` stores it.
  // Changing one side alone would misread everything after it.
  floatcalcdefref = file.read_reference();
}

void taddnode::write_to_unit_file(Tcompilerqxufile& file) {
  tbinopnode::write_to_unit_file(file);
  file.write_reference(floatcalcdefref);
}

void taddnode::build_deref_data() {
  tbinopnode::build_deref_data();
  floatcalcdefref.record_target(floatcalcdef);
}

// A reference that names something other than a definition comes from a
// damaged file.
void taddnode::resolve_deref_data() {
  tbinopnode::resolve_deref_data();
  TObject* def = look_up_checked_target(floatcalcdefref, TObject::static_class());
  // A null target passes this test and leaves `floatcalcdef` null. The cast below relies on the
  // class test having come first.
  if (def != nullptr && !def->is_a(tdef::static_class())) {
    report_damaged_unit_file();
    return;
  }
  floatcalcdef = static_cast<tdef*>(def);
}

bool taddnode::compare_contents(const tnode* other) const {
  if (!tbinopnode::compare_contents(other)) return false;
  tdef* theirs = static_cast<const taddnode*>(other)->floatcalcdef;
  // With a type missing on either side, the nodes match only if both lack it, so `types_are_equal`
  // gets two real types.
  if (floatcalcdef == nullptr || theirs == nullptr) return floatcalcdef == theirs;
  return types_are_equal(floatcalcdef, theirs);
}

tnode* taddnode::copy_node() const {
  // The cast relies on the inherited copy producing a node of this same class.
  auto* n = static_cast<taddnode*>(tbinopnode::copy_node());
  n->floatcalcdef = floatcalcdef;
  return n;
}

namespace {

tbinopnode* new_binary_operator(tnodetype nodetype, tnode* left, tnode* right) {
  return new taddnode(nodetype, left, right);
}

}  // namespace

const taddnode_class taddnode_class_record{
    {{taddnode::static_class(), []() -> tnode* { return new taddnode(tnode_empty); },
      [](tnodetype t, Tcompilerqxufile& f) { return finish_loading_node(new taddnode(tnode_empty), t, f); }},
     new_binary_operator}};

// Operators are created through this pointer, not the record itself, so pointing it at another
// record changes the class of every operator made through it.
const taddnode_class* addnode_class = &taddnode_class_record;

}  // namespace qxc
