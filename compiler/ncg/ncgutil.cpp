// Code-generation utilities: the routines the type-aware code generator's
// bridge reaches through its hooks.
#include "ncg/ncgutil.h"

#include <cstdio>
#include <string>

#include "codegen/hlcgobj.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "nodes/ncon.h"
#include "nodes/node.h"

namespace qxc {

// Not built yet: each stops with its own internal error.
void branch_on_boolean_location(TAsmList*, tnode*, TAsmLabel*, TAsmLabel*) { report_internal_error(2026122852); }
void store_incoming_parameter_values(TAsmList*) { report_internal_error(2026122853); }
void load_parameter_from_incoming_location(TAsmList*, tdef*, const TCGPara&, tlocation&, bool) {
  report_internal_error(2026122854);
}

namespace {

// What the type-aware generator's Boolean jump reads of a node.
bool ncgutil_node_has_error(tnode* node) { return node->flags.contains(nf_error); }
void ncgutil_make_node_position_current(tnode* node) { current_file_position = node->pos; }
tdef* ncgutil_node_result_type(tnode* node) { return node->resultdef; }
bool ncgutil_node_boolean_constant(tnode* node, bool& value) {
  if (!node_is_boolean_constant(node)) return false;
  value = static_cast<tordconstnode*>(node)->value.uvalue != 0;
  return true;
}
tlocation& ncgutil_node_location(tnode* node) { return node->location; }
void ncgutil_print_node_tree(tnode* node) {
  std::string text;
  dump_child_or_nil(text, node);
  std::fputs(text.c_str(), stdout);
}

const tnodejumpaccess ncgutil_node_jump_access = {
    ncgutil_node_has_error, ncgutil_make_node_position_current, ncgutil_node_result_type,
    ncgutil_node_boolean_constant, ncgutil_node_location, ncgutil_print_node_tree,
};

}  // namespace

void ncgutil_initialisation() {
  node_jump_access = &ncgutil_node_jump_access;
  branch_on_boolean_location_hook = branch_on_boolean_location;
  store_incoming_parameter_values_hook = store_incoming_parameter_values;
  load_parameter_from_incoming_location_hook = load_parameter_from_incoming_location;
}

}  // namespace qxc
