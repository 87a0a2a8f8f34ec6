// Small helpers shared by the ordinal intrinsics and the intrinsic folding:
// reaching and detaching an intrinsic's single argument.
#pragma once

#include "nodes/ncal.h"
#include "nodes/node.h"

namespace qxc {

inline bool is_intrinsic_argument_chain(const tnode* node) { return node != nullptr && node->nodetype == callparan; }

// The slot of an intrinsic's single argument: the value of a one-element
// chain, or `left` itself.
inline tnode*& single_argument_slot(tnode*& left) {
  if (is_intrinsic_argument_chain(left)) return static_cast<tcallparanode*>(left)->left;
  return left;
}

// Detaches the node in the slot and hands it to the caller.
inline tnode* take_node(tnode*& slot) {
  tnode* node = slot;
  slot = nullptr;
  return node;
}

}  // namespace qxc
