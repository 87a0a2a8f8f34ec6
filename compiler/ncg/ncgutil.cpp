// Code-generation utilities: the routines the type-aware code generator's
// bridge reaches through its hooks.
#include "ncg/ncgutil.h"

#include <cstdio>
#include <string>

#include "codegen/hlcgobj.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "nodes/nbas.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/node.h"
#include "nodes/nutils.h"
#include "symbols/symsym.h"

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

// The flow-control state of the node code generation is not kept yet:
// register variables may always move and no exit is being generated.
bool ncgutil_may_move_register_variables() { return true; }
bool ncgutil_exit_pending() { return false; }

struct ncgutil_rename_walk {
  thlcgobj* generator;
  treplaceregrec* replacement;
};

foreachnoderesult ncgutil_rename_callback(tnode*& node, void* arg) {
  auto* walk = static_cast<ncgutil_rename_walk*>(arg);
  return walk->generator->rename_register_in_node(node, *walk->replacement);
}

bool ncgutil_walk_for_renaming(tnode*& tree, thlcgobj* generator, treplaceregrec& replacement) {
  ncgutil_rename_walk walk{generator, &replacement};
  return walk_node_tree_preorder(tree, ncgutil_rename_callback, &walk);
}

bool ncgutil_holds_old_register(const tlocation& loc, const treplaceregrec& replacement) {
  const bool variable_kind = loc.kind == LOC_CREGISTER || loc.kind == LOC_CFPUREGISTER ||
                             loc.kind == LOC_CMMXREGISTER || loc.kind == LOC_CMMREGISTER;
  if (!variable_kind || loc.register_ != replacement.old_register) return false;
  return !replacement.pair || loc.register_high == replacement.old_register_high;
}

void ncgutil_take_new_register(tlocation& loc, const treplaceregrec& replacement) {
  loc.register_ = replacement.new_register;
  if (replacement.pair) loc.register_high = replacement.new_register_high;
}

foreachnoderesult ncgutil_rename_step(tnode*& node, treplaceregrec& replacement, bool exit_pending) {
  if (node->flags.contains(nf_is_funcret) && exit_pending) return fen_false;
  switch (node->nodetype) {
    case loadn: {
      auto* load = static_cast<tloadnode*>(node);
      tsym* symbol = load->symbol;
      const bool variable = symbol->sym_kind == staticvarsym || symbol->sym_kind == localvarsym ||
                            symbol->sym_kind == paravarsym;
      if (!variable || load->left != nullptr) return fen_false;
      auto* var = static_cast<tabstractnormalvarsym*>(symbol);
      if (var->var_options.contains(vo_is_dll_var) || var->var_options.contains(vo_is_thread_var)) return fen_false;
      if (exit_pending && symbol == replacement.function_result) return fen_false;
      if (!ncgutil_holds_old_register(var->local_loc, replacement)) return fen_false;
      ncgutil_take_new_register(var->local_loc, replacement);
      replacement.variable_found = symbol;
      return fen_norecurse_true;
    }
    case temprefn: {
      auto* ref = static_cast<ttemprefnode*>(node);
      if (ref->tempinfo == nullptr || !get_temp_info_flags(ref).contains(ti_valid)) return fen_false;
      if (!ncgutil_holds_old_register(ref->tempinfo->location, replacement)) return fen_false;
      ncgutil_take_new_register(ref->tempinfo->location, replacement);
      return fen_norecurse_true;
    }
    // Below these the value is a new one: the variable's register is not
    // searched for.
    case derefn:
    case addrn:
    case calln:
    case inlinen:
    case casen:
    case addn:
    case subn:
    case muln:
    case divn:
    case andn:
    case orn:
    case xorn:
    case ltn:
    case lten:
    case gtn:
    case gten:
    case equaln:
    case unequaln:
    case slashn:
    case shrn:
    case shln:
    case notn:
    case inn:
    case asn:
    case isn:
      return fen_norecurse_false;
    default:
      return fen_false;
  }
}

const tregistervariableaccess ncgutil_register_variable_access = {
    ncgutil_may_move_register_variables,
    ncgutil_exit_pending,
    ncgutil_walk_for_renaming,
    ncgutil_rename_step,
};

}  // namespace

void ncgutil_initialisation() {
  register_variable_access = &ncgutil_register_variable_access;
  node_jump_access = &ncgutil_node_jump_access;
  branch_on_boolean_location_hook = branch_on_boolean_location;
  store_incoming_parameter_values_hook = store_incoming_parameter_values;
  load_parameter_from_incoming_location_hook = load_parameter_from_incoming_location;
}

}  // namespace qxc
