// Tail recursion elimination.  A call of the routine to itself that is its
// last statement (or the last of a branch of a final if), alone or assigned
// to the routine's result, becomes: every argument evaluated into a
// temporary, then every parameter set from its temporary, then a jump to
// a label before the first statement.  All arguments are evaluated before
// any parameter changes, so an argument that reads a parameter reads the
// value of this call.
#include "optimise/opttail.h"

#include "codegen/paramgr.h"
#include "codegen/tgobj.h"
#include "driver/messageout.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/nflw.h"
#include "nodes/nld.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

namespace {

class ttailrecursion {
 public:
  explicit ttailrecursion(tprocdef* routine) : routine_(routine) {}

  // Whether the parameters can be set again from new values: none is passed
  // by reference or needs managed initialisation, and none is hidden (a
  // hidden parameter stands for the instance, a result location, an open
  // array's bound or an enclosing frame, which a new value would not set
  // consistently).
  bool parameters_allow_elimination() const;
  bool replace_tail_calls(tnode*& slot);

  tlabelsym* label = nullptr;

 private:
  bool is_recursive_call(tnode* node);
  bool is_result_load(const tnode* node) const;
  void replace_call(tnode*& slot);

  tprocdef* routine_;
  tcallnode* call_ = nullptr;
};

bool has_copy_back_parameter(const tcallnode* call) {
  for (tnode* argument = call->left; argument != nullptr; argument = as_para(argument)->right)
    if (as_para(argument)->fparacopyback != nullptr) return true;
  return false;
}

bool is_equal_conversion(const tnode* node) {
  return node->nodetype == typeconvn && static_cast<const ttypeconvnode*>(node)->convtype == tc_equal;
}

bool ttailrecursion::parameters_allow_elimination() const {
  const std::int32_t count = routine_->parameters != nullptr ? routine_->parameters->item_count() : 0;
  for (std::int32_t i = 0; i < count; ++i) {
    auto* parameter = static_cast<tparavarsym*>(routine_->parameters->item_at(i));
    const tvarspez spez = parameter->var_spez;
    if (spez == vs_var || spez == vs_out || spez == vs_constref) return false;
    if (spez == vs_const &&
        paramanager->passes_by_address(vs_const, parameter->var_def, routine_->calling_convention))
      return false;
    if (parameter->var_def->needs_managed_init()) return false;
    if (parameter->var_options.contains(vo_is_hidden_para)) return false;
  }
  return true;
}

bool ttailrecursion::is_recursive_call(tnode* node) {
  if (is_equal_conversion(node)) return is_recursive_call(static_cast<tunarynode*>(node)->left);
  if (node->nodetype != calln) return false;
  auto* call = static_cast<tcallnode*>(node);
  if (call->proc != routine_ || call->methodpointer != nullptr || has_copy_back_parameter(call)) return false;
  call_ = call;
  return true;
}

bool ttailrecursion::is_result_load(const tnode* node) const {
  if (is_equal_conversion(node)) return is_result_load(static_cast<const tunarynode*>(node)->left);
  return node->nodetype == loadn && routine_->result_symbol != nullptr &&
         static_cast<const tloadnode*>(node)->symbol == routine_->result_symbol;
}

bool ttailrecursion::replace_tail_calls(tnode*& slot) {
  if (slot == nullptr) return false;
  tnode* node = slot;
  switch (node->nodetype) {
    case blockn: return replace_tail_calls(static_cast<tblocknode*>(node)->left);
    case statementn: {
      auto* statement = static_cast<tstatementnode*>(node);
      while (statement->right != nullptr) statement = static_cast<tstatementnode*>(statement->right);
      return replace_tail_calls(statement->left);
    }
    case ifn: {
      auto* branch = static_cast<tifnode*>(node);
      const bool then_replaced = replace_tail_calls(branch->right);
      const bool else_replaced = replace_tail_calls(branch->third);
      return then_replaced || else_replaced;
    }
    case calln:
    case assignn: {
      const bool tail_call =
          node->nodetype == calln
              ? is_recursive_call(node)
              : is_result_load(static_cast<tbinarynode*>(node)->left) &&
                    is_recursive_call(static_cast<tbinarynode*>(node)->right);
      if (!tail_call) return false;
      replace_call(slot);
      return true;
    }
    default: return false;
  }
}

tnode* take_part(tnode*& field) {
  tnode* part = field;
  field = nullptr;
  return part;
}

const tnodetypeset cleanup_node_types{blockn, statementn, temprefn, tempdeleten, nothingn};

void ttailrecursion::replace_call(tnode*& slot) {
  tcallnode* call = call_;
  tstatementnode* evaluation_cursor = nullptr;
  tnode* evaluation = create_internal_block(evaluation_cursor);
  tstatementnode* store_cursor = nullptr;
  tnode* stores = create_internal_block(store_cursor);
  for (tnode* argument = call->left; argument != nullptr; argument = as_para(argument)->right) {
    tcallparanode* para = as_para(argument);
    if (para->parainit != nullptr) chain_statement(evaluation_cursor, take_part(para->parainit));
    tdef* type = para->left->resultdef;
    ttempcreatenode* temp = tempcreatenode_class->create_temp(type, type->byte_size(), tt_persistent, true);
    chain_statement(evaluation_cursor, temp);
    chain_statement(evaluation_cursor, assignmentnode_class->create_assignment(
                                           temprefnode_class->create_temp_ref(temp), take_part(para->left)));
    tparavarsym* parameter = para->parameter_symbol;
    tloadnode* load = loadnode_class->create_load(parameter, parameter->owner);
    load->loadnodeflags.include(loadnf_isinternal_ignoreconst);
    chain_statement(store_cursor,
                    assignmentnode_class->create_assignment(load, temprefnode_class->create_temp_ref(temp)));
    chain_statement(store_cursor, tempdeletenode_class->create_release_to_normal(temp));
  }
  tstatementnode* cursor = nullptr;
  tnode* replacement = create_internal_block(cursor);
  if (call->callinitblock != nullptr) chain_statement(cursor, take_part(call->callinitblock));
  chain_statement(cursor, evaluation);
  chain_statement(cursor, stores);
  chain_statement(cursor, gotonode_class->create_goto(label));
  if (call->callcleanupblock != nullptr) {
    tnode* cleanup = take_part(call->callcleanupblock);
    check_tree_node_types(cleanup, cleanup_node_types);
    chain_statement(cursor, cleanup);
  }
  replacement->pos = slot->pos;
  delete slot;
  slot = replacement;
  first_pass_report_error(slot);
}

}  // namespace

void eliminate_tail_recursion(tnode*& code, tprocdef* routine) {
  ttailrecursion pass(routine);
  if (!pass.parameters_allow_elimination()) return;
  // The label is no symbol of any table: its node owns it.
  pass.label = new tlabelsym(shortstring("$opttail"));
  tlabelnode* label_node = labelnode_class->create_label(nothingnode_class->create_nothing(), pass.label);
  if (!pass.replace_tail_calls(code)) {
    delete label_node;
    return;
  }
  tstatementnode* cursor = nullptr;
  tnode* block = create_internal_block(cursor);
  chain_statement(cursor, label_node);
  chain_statement(cursor, code);
  code = block;
  first_pass_report_error(code);
}

}  // namespace qxc
