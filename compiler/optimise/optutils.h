// Helpers of the node optimisers: the execution weights of nodes.
#pragma once

#include <cstdint>

namespace qxc {

class tnode;

// Weighs every node of the tree by how often it runs, from `weight` at the root.
void calc_execution_weights(tnode* node, std::int32_t weight);

}  // namespace qxc
