// The integer, Boolean, pointer and small-set operators and comparisons of
// the x86 binary operator node, its shared operand helpers and its class
// record.
#include "cpu/x86/nx86add.h"

#include "driver/messageout.h"
#include "nodes/node.h"

namespace qxc {

void tx86addnode::generate_set_op() { tcgaddnode::generate_set_op(); }
void tx86addnode::generate_int64_op() { tcgaddnode::generate_int64_op(); }
void tx86addnode::generate_ordinal_op() { tcgaddnode::generate_ordinal_op(); }
void tx86addnode::generate_set_compare() { tcgaddnode::generate_set_compare(); }
void tx86addnode::generate_int64_compare() { tcgaddnode::generate_int64_compare(); }
void tx86addnode::generate_ordinal_compare() { tcgaddnode::generate_ordinal_compare(); }

void tx86addnode::emit_generic_code(TAsmOp, TCgSize, bool, bool, bool) { report_internal_error(200203232); }
void tx86addnode::left_must_be_register(tdef*, TCgSize, bool) { report_internal_error(200203232); }
void tx86addnode::emit_operation_right_left(TAsmOp, TCgSize) { report_internal_error(200203232); }
TResFlags tx86addnode::result_flags(bool) { report_internal_error(2013120106); }

// ---------------------------------------------------------------------------
// Class record

namespace {

tbinopnode* nx86add_new_operator(tnodetype nodetype, tnode* left, tnode* right) {
  return new tx86addnode(nodetype, left, right);
}

taddnode_class nx86add_record{
    {{tx86addnode::static_class(), []() -> tnode* { return new tx86addnode(tnode_empty); },
      [](tnodetype t, Tcompilerqxufile& f) { return finish_loading_node(new tx86addnode(tnode_empty), t, f); }},
     nx86add_new_operator}};

}  // namespace

void register_nx86add_classes() { addnode_class = &nx86add_record; }

}  // namespace qxc
