// Constant propagation and dead store elimination.
//
// Propagation: after x := constant, the reads of x in the statements that
// follow in the same list become the constant, until control may leave the
// straight path (a loop, a case, a jump, a call) or x is written again.  The
// walks repeat until nothing changes; the tree is then simplified, which
// folds what became constant.
//
// Dead stores: an assignment to a local variable or value parameter that no
// path reads afterwards (the life sets of the data-flow analysis) becomes an
// empty statement when its value may be dropped.
#include "optimise/optconstprop.h"

#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "optimise/optdfa.h"
#include "optimise/optinfo.h"
#include "optimise/optutils.h"
#include "parser/psub.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Propagation goes neither into nor past these.
const tnodetypeset propagation_stop_node_types = {
    derefn,   addrn,     asmn,         breakn,  continuen,     whilerepeatn, casen,
    labeln,   goton,     tryexceptn,   raisen,  tryfinallyn,   onn,          asn,
    addoptn,  loadvmtaddrn, guidconstn, rttin,  loadparentfpn, objcselectorn, objcprotocoln};

tnode*& cp_left(tnode* node) { return static_cast<tunarynode*>(node)->left; }
tnode*& cp_right(tnode* node) { return static_cast<tbinarynode*>(node)->right; }

// A variable of this routine that nothing reaches but its own loads.
bool is_own_plain_variable(const tnode* target, bool value_parameters_only) {
  if (target->nodetype != loadn) return false;
  const auto* load = static_cast<const tloadnode*>(target);
  tsym* symbol = load->symbol;
  tprocdef* routine = current_routine();
  if (routine == nullptr || !symbol->is_a(tabstractvarsym::static_class())) return false;
  const auto* variable = static_cast<const tabstractvarsym*>(symbol);
  if (variable->addr_taken || variable->different_scope || variable->var_options.contains(vo_volatile)) return false;
  switch (symbol->sym_kind) {
    case localvarsym: return symbol->owner != nullptr && symbol->owner == routine->local_table;
    case paravarsym:
      // A parameter passed by reference may stand for any variable.
      return symbol->owner != nullptr && symbol->owner == routine->parameter_table &&
             (variable->var_spez == vs_value || (!value_parameters_only && variable->var_spez == vs_const));
    default: return false;
  }
}

bool is_propagation_target(const tnode* target) {
  if (target->nodetype == temprefn) return true;
  if (is_own_plain_variable(target, true)) return true;
  if (target->nodetype != loadn) return false;
  // A global of this unit: the calls and loops that could change it stop
  // propagation before they run.
  tsym* symbol = static_cast<const tloadnode*>(target)->symbol;
  if (symbol->sym_kind != staticvarsym) return false;
  const auto* variable = static_cast<const tabstractvarsym*>(symbol);
  return !variable->addr_taken && !variable->var_options.contains(vo_volatile) && symbol->owner != nullptr &&
         symbol->owner->table_kind == staticsymtable;
}

bool is_propagated_value(const tnode* value) {
  if (node_is_integer_constant(value) || node_is_boolean_constant(value) || node_is_char_constant(value) ||
      node_is_enum_constant(value))
    return true;
  if (value->nodetype != stringconstn) return false;
  tdef* type = value->resultdef;
  return is_ansistring_type(type) || is_shortstring_type(type) || is_char_array_type(type);
}

bool is_zero_value(const tnode* value) {
  return value->nodetype == ordconstn &&
         constexprint_equal(static_cast<const tordconstnode*>(value)->value, constexprint_from_int64(0));
}

bool is_source(const tnode* node) {
  return node != nullptr && node->nodetype == assignn && cp_left(const_cast<tnode*>(node)) != nullptr &&
         cp_right(const_cast<tnode*>(node)) != nullptr && is_propagation_target(cp_left(const_cast<tnode*>(node))) &&
         is_propagated_value(cp_right(const_cast<tnode*>(node)));
}

foreachnoderesult is_write_of_target(tnode*& node, void* arg) {
  const auto* target = static_cast<const tnode*>(arg);
  if (node_trees_equal(node, target) && (node->flags.contains(nf_write) || node->flags.contains(nf_modify)))
    return fen_norecurse_true;
  return fen_false;
}

foreachnoderesult mentions_target(tnode*& node, void* arg) {
  return node_trees_equal(node, static_cast<const tnode*>(arg)) ? fen_norecurse_true : fen_false;
}

class tpropagation {
 public:
  explicit tpropagation(tassignmentnode* source)
      : target_(source->left), value_(source->right) {}

  // Whether propagation may go on after the node in the slot.
  bool propagate_into(tnode*& slot);
  // The statements of a list from `first` on, each as long as its node is
  // replaced; false at the first one that stops propagation.
  bool propagate_into_statements(tnode* first);

  bool changed_any = false;

 private:
  bool propagate_into_node(tnode*& slot, bool& changed);
  // The operands of an operator, left to right; false where one stops
  // propagation.
  bool propagate_into_operands(tnode* n, bool& changed);
  tnode* target_;
  tnode* value_;
};

bool tpropagation::propagate_into(tnode*& slot) {
  bool changed = false;
  const bool go_on = propagate_into_node(slot, changed);
  if (changed) {
    changed_any = true;
    // Folded now, x := 5 + 1 is a constant assignment for the next round.
    if (slot != nullptr && slot->nodetype == assignn) simplify_tree_repeatedly(slot);
  }
  return go_on;
}

bool tpropagation::propagate_into_statements(tnode* first) {
  for (tnode* p = first; p != nullptr && p->nodetype == statementn; p = cp_right(p)) {
    tnode*& slot = cp_left(p);
    tnode* before = nullptr;
    bool go_on = true;
    do {
      before = slot;
      go_on = propagate_into(slot);
    } while (go_on && slot != before);
    if (!go_on) return false;
  }
  return true;
}

bool tpropagation::propagate_into_node(tnode*& slot, bool& changed) {
  tnode* n = slot;
  if (n == nullptr) return true;
  if (propagation_stop_node_types.contains(n->nodetype)) return false;
  bool result = true;
  bool final_pass = true;
  if (n->nodetype == assignn) {
    const bool right = propagate_into_node(cp_right(n), changed);
    // A target that names the variable (x[1] := 'a' in a string, for one)
    // is a write of it; other targets may read it in their indexes.
    tnode*& target = cp_left(n);
    const bool names_target = walk_node_tree(pm_postprocess, target, &mentions_target, target_);
    const bool left = !names_target && propagate_into_node(target, changed);
    const bool written = walk_node_tree(pm_postprocess, target, &is_write_of_target, target_);
    result = right && left && !written;
  } else if (node_trees_equal(n, target_) && !n->flags.contains(nf_write) && !n->flags.contains(nf_modify)) {
    tdef* type = target_->resultdef;
    delete n;
    slot = copy_node_tree(value_);
    wrap_in_internal_type_conversion(slot, type);
    changed = true;
  } else {
    switch (n->nodetype) {
      case statementn: result = propagate_into_node(cp_left(n), changed); break;
      case forn: {
        auto* loop = static_cast<tfornode*>(n);
        if (propagate_into_node(loop->right, changed)) propagate_into_node(loop->third, changed);
        result = false;
        break;
      }
      case blockn: {
        const bool before = changed_any;
        changed_any = false;
        result = propagate_into_statements(cp_left(n));
        if (changed_any) changed = true;
        changed_any = changed_any || before;
        break;
      }
      case ifn: {
        auto* branch = static_cast<tifnode*>(n);
        if (!propagate_into_node(branch->left, changed)) {
          result = false;
          break;
        }
        const bool then_result = propagate_into_node(branch->right, changed);
        const bool else_result = branch->third == nullptr || propagate_into_node(branch->third, changed);
        result = then_result && else_result;
        break;
      }
      case inlinen: {
        auto* intrinsic = static_cast<tinlinenode*>(n);
        result = false;
        if (intrinsic->inlinenumber == in_inc_x || intrinsic->inlinenumber == in_dec_x) {
          auto* first = as_para(intrinsic->left);
          if (first != nullptr && node_trees_equal(first->left, target_)) {
            auto* second = next_argument(first);
            if (second == nullptr || second->left->nodetype == ordconstn) {
              tnode* expansion = expand_inc_dec(intrinsic);
              // A block of the one assignment is the assignment, which is
              // then a source for the statements after it.
              tnode* only = expansion->nodetype == blockn ? cp_left(expansion) : nullptr;
              if (only != nullptr && only->nodetype == statementn && cp_right(only) == nullptr &&
                  cp_left(only) != nullptr && cp_left(only)->nodetype == assignn) {
                tnode* assignment = cp_left(only);
                cp_left(only) = nullptr;
                delete expansion;
                expansion = assignment;
              }
              delete n;
              slot = expansion;
              changed = true;
              final_pass = false;
            }
            break;
          }
        }
        if (tree_has_side_effects(n)) break;
        for (tnode* argument = intrinsic->left; argument != nullptr; argument = cp_right(argument)) {
          if (argument->nodetype != callparan) {
            propagate_into_node(intrinsic->left, changed);
            break;
          }
          propagate_into_node(cp_left(argument), changed);
        }
        break;
      }
      case calln: result = false; break;
      case divn:
      case modn:
        // A zero put into a divisor becomes a division by a temp holding
        // zero, which would be a source again: the divisor keeps the read.
        if (is_zero_value(value_)) {
          result = propagate_into_node(cp_left(n), changed);
          break;
        }
        result = propagate_into_operands(n, changed);
        break;
      case vecn:
        // An element of the variable itself stays an element of it.
        if (node_trees_equal(cp_left(n), target_)) {
          result = propagate_into_node(cp_right(n), changed);
          break;
        }
        [[fallthrough]];
      default: result = propagate_into_operands(n, changed); break;
    }
  }
  if (final_pass && slot->nodetype != callparan) {
    if (changed) slot->flags.exclude(nf_pass1_done);
    first_pass_report_error(slot);
  }
  return result;
}

bool tpropagation::propagate_into_operands(tnode* n, bool& changed) {
  if (n->is_a(tbinarynode::static_class())) {
    bool result = propagate_into_node(cp_left(n), changed) && propagate_into_node(cp_right(n), changed);
    if (result && n->is_a(ttertiarynode::static_class()))
      result = propagate_into_node(static_cast<ttertiarynode*>(n)->third, changed);
    return result;
  }
  if (n->is_a(tunarynode::static_class())) return propagate_into_node(cp_left(n), changed);
  return true;
}

// The source that the statement leaves in force: the statement itself, or
// the last statement of a block (an expanded Inc, say), which runs last
// whenever control gets past the block.
tnode* final_source(tnode* expression) {
  if (expression == nullptr) return nullptr;
  if (expression->nodetype == blockn) {
    tnode* last = nullptr;
    for (tnode* p = cp_left(expression); p != nullptr && p->nodetype == statementn; p = cp_right(p)) last = p;
    return last != nullptr ? final_source(cp_left(last)) : nullptr;
  }
  return is_source(expression) ? expression : nullptr;
}

struct tpropagationwalk {
  bool changed = false;
};

foreachnoderesult propagate_block_constants(tnode*& node, void* arg) {
  auto& walk = *static_cast<tpropagationwalk*>(arg);
  if (node == nullptr) return fen_true;
  if (node->nodetype == calln) return fen_norecurse_true;
  if (node->nodetype != blockn) return fen_true;
  for (tnode* p = cp_left(node); p != nullptr && p->nodetype == statementn && cp_left(p) != nullptr;
       p = cp_right(p)) {
    tnode* expression = final_source(cp_left(p));
    if (expression == nullptr) continue;
    tpropagation propagation(static_cast<tassignmentnode*>(expression));
    propagation.propagate_into_statements(cp_right(p));
    if (propagation.changed_any) walk.changed = true;
  }
  return fen_true;
}

bool droppable_value(const tnode* assignment, tnode* value) {
  const auto& local = assignment->localswitches;
  switch (value->nodetype) {
    case pointerconstn:
    case stringconstn:
    case niln:
    case setconstn:
    case guidconstn: return true;
    case ordconstn:
      if (!local.contains(cs_check_range)) return true;
      break;
    case realconstn:
      if (!local.contains(cs_ieee_errors)) return true;
      break;
    default: break;
  }
  return current_settings.optimizer_switches.contains(cs_opt_dead_values) && !tree_has_side_effects(value);
}

foreachnoderesult remove_dead_store(tnode*& slot, void*) {
  tnode* statement = slot;
  if (statement == nullptr || statement->nodetype != statementn) return fen_true;
  tnode* assignment = cp_left(statement);
  if (assignment == nullptr || assignment->nodetype != assignn) return fen_true;
  tnode* target = cp_left(assignment);
  tnode* value = cp_right(assignment);
  if (target == nullptr || value == nullptr || target->optinfo == nullptr) return fen_true;
  // Only the variables no call, nested routine or pointer reaches: a global
  // is live wherever a called routine or the caller may read it.
  if (!is_own_plain_variable(target, false) || !droppable_value(assignment, value)) return fen_true;
  if (!current_procinfo->is_a(tcgprocinfo::static_class())) return fen_true;
  const TDFABuilder* builder = static_cast<tcgprocinfo*>(current_procinfo)->dfa_builder;
  if (builder == nullptr || builder->nodemap == nullptr) return fen_true;
  const tnode* indexed = builder->nodemap->find_equal(target);
  if (indexed == nullptr || indexed->optinfo == nullptr || indexed->optinfo->index != target->optinfo->index)
    return fen_true;
  const tnode* successor = assignment->optinfo != nullptr ? assignment->optinfo->successor : nullptr;
  if (successor != nullptr && successor->optinfo != nullptr &&
      dfa_set_contains(successor->optinfo->life, static_cast<std::uint32_t>(target->optinfo->index)))
    return fen_true;
  if (assignment->optinfo == nullptr) return fen_true;
  delete assignment;
  cp_left(statement) = nothingnode_class->create_nothing();
  statement->flags.exclude(nf_pass1_done);
  first_pass_report_error(slot);
  return fen_true;
}

}  // namespace

tnode* propagate_constants(tnode*& code) {
  bool any = false;
  tpropagationwalk walk;
  do {
    walk.changed = false;
    walk_node_tree(pm_postandagain, code, &propagate_block_constants, &walk);
    any = any || walk.changed;
  } while (walk.changed);
  if (any) simplify_tree_repeatedly(code);
  return code;
}

tnode* eliminate_dead_stores(tnode*& code) {
  if (current_procinfo == nullptr || !current_procinfo->flags.contains(pi_dfaavailable))
    report_internal_error(2013110201);
  if (current_procinfo->has_nested_routines()) return code;
  walk_node_tree(pm_postprocess, code, &remove_dead_store, nullptr);
  return code;
}

}  // namespace qxc
