// Utilities over node trees: walks, estimates and small rewrites.
#pragma once

#include <cstdint>

#include "nodes/node.h"

namespace qxc {

// Least declaration until the node utilities are built.
// The estimated cost of evaluating the tree: 0 to 255, where 255 means too
// complex or not rated.
std::uint8_t estimate_tree_cost(const tnode* tree);

}  // namespace qxc
