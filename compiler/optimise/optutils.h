// Helpers of the node optimisers: the routine's indexed node set, the
// successors of its statements, subtree definition summaries, execution
// weights and the dumps of the data-flow information.
//
// `TIndexedNodeSet` (the routine's variable map by `node_trees_equal`),
// `set_successors`, `calc_def_sum`, `calc_execution_weights` (run right
// before code generation; the weight is the node's own field, no optimiser
// record), `dump_indexed_node_set`, `dump_dfa_info`.
#pragma once

#include <cstdint>
#include <string>

#include "driver/classes/cclasses.h"

namespace qxc {

class tnode;

// The routine's variable map: a node's index is the position of the first
// entry equal to it, so all loads of one variable share one index.
class TIndexedNodeSet : public TKZList {
  QXC_CLASS(TIndexedNodeSet, TKZList)

  // Gives the node its index; true when it was appended as a new entry.
  bool add(tnode* node);
  tnode* find_equal(const tnode* node) const;
  bool remove(const tnode* node);
  tnode* node_at(std::int32_t i) const { return static_cast<tnode*>(item_at(i)); }
};

// Sets the successor of every statement-level node of `node`, `next` being
// what runs after it; the node where control enters `node`, or nil.
tnode* set_successors(tnode* node, tnode* next);
// The union of the def sets of the node's subtree, once.
void calc_def_sum(tnode* node);
// Weighs every node of the tree by how often it runs, from `weight` at the root.
void calc_execution_weights(tnode* node, std::int32_t weight);

void dump_indexed_node_set(std::string& text, const TIndexedNodeSet& set);
void dump_dfa_info(std::string& text, tnode* node);

}  // namespace qxc
