// The indexed node set, successors, definition summaries, execution weights
// and the data-flow dumps.
#include "optimise/optutils.h"

#include <algorithm>
#include <vector>

#include "driver/messageout.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/nset.h"
#include "nodes/nutils.h"
#include "optimise/optinfo.h"

namespace qxc {

toptinfo::~toptinfo() { free_object(loop_iteration); }

// ---------------------------------------------------------------------------
// TIndexedNodeSet

bool TIndexedNodeSet::add(tnode* node) {
  // The record is fetched before the search because both outcomes write the index into it. An
  // equal entry always has a record of its own, since it went through this method when it was
  // appended.
  toptinfo* info = get_node_optinfo(node);
  if (const tnode* equal = find_equal(node); equal != nullptr) {
    info->index = equal->optinfo->index;
    return false;
  }
  info->index = static_cast<std::uint64_t>(append(node));
  return true;
}

tnode* TIndexedNodeSet::find_equal(const tnode* node) const {
  // A linear search by tree comparison, not by pointer: the first equal entry wins, so with `add`
  // as the way in no two entries are equal.
  for (std::int32_t i = 0; i < count; ++i)
    if (node_trees_equal(node_at(i), node)) return node_at(i);
  return nullptr;
}

bool TIndexedNodeSet::remove(const tnode* node) {
  for (std::int32_t i = 0; i < count; ++i) {
    if (node_trees_equal(node_at(i), node)) {
      delete_at(i);
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Successors

namespace {

// The targets of the loops around the current node, innermost at the back. Each loop case pushes
// one entry on both before it walks its body and pops them afterwards, so the stacks are balanced
// on return.
struct tsuccessorstacks {
  std::vector<tnode*> break_targets;
  std::vector<tnode*> continue_targets;
};

void set_successor(tnode* node, tnode* successor) { get_node_optinfo(node)->successor = successor; }

// Whether a loop with this constant condition never ends.
bool loop_never_ends(const twhilerepeatnode* loop) {
  // Two cases are endless: a constant true without lnf_checknegate (true != false) and a constant
  // false with it (false != true). A constant false without the flag gives false != false, so that
  // loop ends. A condition that is no ordinal constant counts as one that can end.
  if (loop->left == nullptr || !node_is_constant(loop->left) || loop->left->nodetype != ordconstn) return false;
  if (!node_is_boolean_constant(loop->left)) report_internal_error(2013111601);
  const bool value = static_cast<const tordconstnode*>(loop->left)->value.uvalue != 0;
  return value != loop->loopflags.contains(lnf_checknegate);
}

// Walks down with `next` as the node that runs after `n`. The result is `n` for the kinds that
// take part in control flow and nil for an empty tree or any other kind; only the statement case
// and `set_successors` use it, the other cases call for the side effect.
tnode* successors_of(tnode* n, tnode* next, tsuccessorstacks& stacks) {
  if (n == nullptr) return nullptr;
  switch (n->nodetype) {
    case statementn: {
      for (auto* p = static_cast<tstatementnode*>(n); p != nullptr; p = static_cast<tstatementnode*>(p->right)) {
        tnode* following = p->right != nullptr ? p->right : next;
        tnode* entry = successors_of(p->left, following, stacks);
        // A statement whose content is no control-flow node, or is empty, has no entry, so control
        // goes straight on to the following statement.
        set_successor(p, entry != nullptr ? entry : following);
        // A chain may end in a node that is no statementn; stopping here keeps the cast in the
        // loop header from treating it as one.
        if (p->right != nullptr && p->right->nodetype != statementn) break;
      }
      return n;
    }
    case blockn: {
      tnode* left = static_cast<tblocknode*>(n)->left;
      successors_of(left, next, stacks);
      set_successor(n, left != nullptr ? left : next);
      return n;
    }
    case forn: {
      auto* loop = static_cast<tfornode*>(n);
      stacks.break_targets.push_back(next);
      stacks.continue_targets.push_back(n);
      toptinfo* info = get_node_optinfo(n);
      // An empty node stands for the end of one iteration. It is made once and kept in the loop's
      // record, whose destructor frees it, so a second run over the same tree reuses it. The body
      // falls through to this node, whereas a continue leads to the loop node itself.
      if (info->loop_iteration == nullptr) info->loop_iteration = nothingnode_class->create_nothing();
      get_node_optinfo(info->loop_iteration);
      successors_of(loop->fourth, info->loop_iteration, stacks);
      set_successor(n, next);
      stacks.break_targets.pop_back();
      stacks.continue_targets.pop_back();
      return n;
    }
    case whilerepeatn: {
      auto* loop = static_cast<twhilerepeatnode*>(n);
      stacks.break_targets.push_back(next);
      stacks.continue_targets.push_back(n);
      successors_of(loop->right, n, stacks);
      // An endless loop has no successor of its own, but a break inside still leads to `next`
      // through the stack, so the code after the loop stays reachable that way.
      set_successor(n, loop_never_ends(loop) ? nullptr : next);
      stacks.break_targets.pop_back();
      stacks.continue_targets.pop_back();
      return n;
    }
    case ifn: {
      auto* node = static_cast<tifnode*>(n);
      // Both branches rejoin at `next`. They are walked for their own nodes only; the if node's
      // successor is `next`, not a branch.
      successors_of(node->right, next, stacks);
      successors_of(node->third, next, stacks);
      set_successor(n, next);
      return n;
    }
    case casen: {
      auto* node = static_cast<tcasenode*>(n);
      successors_of(node->else_block, next, stacks);
      for (std::int32_t i = 0; i < node->blocks->count; ++i)
        if (auto* block = static_cast<pcaseblock>(node->blocks->item_at(i)); block != nullptr)
          successors_of(block->statement, next, stacks);
      set_successor(n, next);
      return n;
    }
    case labeln: {
      tnode* statement = static_cast<tlabelnode*>(n)->left;
      if (statement != nullptr) {
        successors_of(statement, next, stacks);
        set_successor(n, statement);
      } else {
        set_successor(n, next);
      }
      return n;
    }
    case goton: {
      auto* node = static_cast<tgotonode*>(n);
      // The goto must already be tied to its label node, as that node becomes the successor.
      if (node->labelnode == nullptr) report_internal_error(2007050701);
      set_successor(n, node->labelnode);
      return n;
    }
    case breakn: set_successor(n, stacks.break_targets.empty() ? nullptr : stacks.break_targets.back()); return n;
    case continuen:
      set_successor(n, stacks.continue_targets.empty() ? nullptr : stacks.continue_targets.back());
      return n;
    case exitn:
    case raisen: set_successor(n, nullptr); return n;
    case calln:
      set_successor(n, static_cast<tcallnode*>(n)->call_flags.contains(cnf_call_never_returns) ? nullptr : next);
      return n;
    case assignn:
    case inlinen:
    case loadn:
    case tempcreaten:
    case tempdeleten:
    case nothingn: set_successor(n, next); return n;
    // Exception handling has no successor model here: a tree that holds one of these nodes as a
    // statement stops with an internal error, so callers must not pass one in.
    case tryexceptn:
    case tryfinallyn:
    case onn: report_internal_error(2007050501);
    default: return nullptr;
  }
}

}  // namespace

tnode* set_successors(tnode* node, tnode* next) {
  tsuccessorstacks stacks;
  return successors_of(node, next, stacks);
}

// ---------------------------------------------------------------------------
// Definition summaries

namespace {

foreachnoderesult add_def_to_sum(tnode*& node, void* arg) {
  if (node->optinfo != nullptr) dfa_set_include_set(*static_cast<tdfaset*>(arg), node->optinfo->def);
  return fen_false;
}

}  // namespace

void calc_def_sum(tnode* node) {
  toptinfo* info = get_node_optinfo(node);
  // A filled summary counts as done and is not computed again. Whoever changes def sets below this
  // node must empty `defsum` first, or the old union stays.
  if (!dfa_set_is_empty(info->defsum)) return;
  tdfaset sum;
  walk_node_tree(pm_postprocess, node, &add_def_to_sum, &sum);
  info->defsum = std::move(sum);
}

// ---------------------------------------------------------------------------
// Execution weights

namespace {

// Counts the nodes of the label tree, not the blocks: two labels that lead to one block count as
// two.
std::int32_t case_label_count(const tcaselabel* label) {
  if (label == nullptr) return 0;
  return 1 + case_label_count(label->below) + case_label_count(label->above);
}

foreachnoderesult weigh_node(tnode*& node, void* arg) {
  // The weight never drops below 1, whatever the caller passes.
  std::int32_t w = std::max(*static_cast<std::int32_t*>(arg), std::int32_t{1});
  switch (node->nodetype) {
    case ifn: {
      auto* n = static_cast<tifnode*>(node);
      calc_execution_weights(n->left, w);
      // The condition runs as often as the if, each branch is taken to run half as often: weight
      // 100 gives 50 for each, and weight 1 stays 1. The children are weighed by these calls, so
      // the walk must not enter them again with the undivided weight.
      calc_execution_weights(n->right, std::max(w / 2, 1));
      calc_execution_weights(n->third, std::max(w / 2, 1));
      return fen_norecurse_false;
    }
    case whilerepeatn: {
      auto* n = static_cast<twhilerepeatnode*>(node);
      // A loop is taken to run eight times, its condition included: weight 100 outside gives 800
      // in the loop and 6400 in a loop nested in it.
      calc_execution_weights(n->right, w * 8);
      calc_execution_weights(n->left, w * 8);
      return fen_norecurse_false;
    }
    case casen: {
      auto* n = static_cast<tcasenode*>(node);
      calc_execution_weights(n->left, w);
      // The weight is shared among the labels, with at least 1 to divide by: weight 100 and four
      // labels give 25. Each block, the else block too, gets one such share, however many labels
      // lead to it.
      const std::int32_t c = std::max(case_label_count(n->labels), 1);
      const std::int32_t part = std::max(w / c, 1);
      for (std::int32_t i = 0; i < n->blocks->count; ++i)
        if (auto* block = static_cast<pcaseblock>(n->blocks->item_at(i)); block != nullptr)
          calc_execution_weights(block->statement, part);
      calc_execution_weights(n->else_block, part);
      return fen_norecurse_false;
    }
    default: node->execution_weight = w; return fen_false;
  }
}

}  // namespace

void calc_execution_weights(tnode* node, std::int32_t weight) {
  if (node == nullptr) return;
  walk_node_tree(pm_postprocess, node, &weigh_node, &weight);
}

// ---------------------------------------------------------------------------
// Dumps

void dump_indexed_node_set(std::string& text, const TIndexedNodeSet& set) {
  for (std::int32_t i = 0; i < set.count; ++i) {
    text += "=============================== Node " + std::to_string(i) + " ===============================\n";
    set.node_at(i)->dump_tree(text);
    text += "\n";
  }
}

namespace {

std::string position_text(const tnode* node) {
  return "(" + std::to_string(node->pos.line) + "," + std::to_string(node->pos.column) + ")";
}

foreachnoderesult dump_node_dfa(tnode*& node, void* arg) {
  const toptinfo* info = node->optinfo;
  // Nodes without a life, use or def entry are left out of the dump, even when they have a
  // successor.
  if (info == nullptr ||
      (dfa_set_is_empty(info->life) && dfa_set_is_empty(info->use) && dfa_set_is_empty(info->def)))
    return fen_false;
  std::string& text = *static_cast<std::string*>(arg);
  text += std::string(node_type_names[node->nodetype]) + position_text(node) + " Life: " + dfa_set_text(info->life) +
          " Def: " + dfa_set_text(info->def) + " Use: " + dfa_set_text(info->use);
  if (info->successor != nullptr)
    text += " Successor: " + std::string(node_type_names[info->successor->nodetype]) + position_text(info->successor);
  else
    text += " Successor: nil";
  text += " DefSum: " + dfa_set_text(info->defsum) + "\n";
  return fen_false;
}

}  // namespace

void dump_dfa_info(std::string& text, tnode* node) {
  if (node != nullptr) walk_node_tree(pm_postprocess, node, &dump_node_dfa, &text);
}

}  // namespace qxc
