// Utilities over node trees: walks, estimates and small rewrites.
#include "nodes/nutils.h"

namespace qxc {

namespace {

constexpr int not_rated = 255;

const tnode* left_of(const tnode* n) {
  return n->is_a(tunarynode::static_class()) ? static_cast<const tunarynode*>(n)->left : nullptr;
}

const tnode* right_of(const tnode* n) {
  return n->is_a(tbinarynode::static_class()) ? static_cast<const tbinarynode*>(n)->right : nullptr;
}

int capped(int cost) { return cost >= not_rated ? not_rated : cost; }

}  // namespace

// Follows the tree iteratively along one side and recurses into the other.
// Kinds whose cost depends on what only their own classes know (loads, field
// accesses, conversions, arguments, intrinsics) are not rated yet.
std::uint8_t estimate_tree_cost(const tnode* tree) {
  int cost = 0;
  for (const tnode* n = tree; n != nullptr;) {
    switch (n->nodetype) {
      case addn: case muln: case subn: case divn: case symdifn: case modn: case assignn:
      case ltn: case lten: case gtn: case gten: case equaln: case unequaln: case orn:
      case xorn: case shrn: case shln: case andn:
        cost += estimate_tree_cost(left_of(n)) + 1;
        if (n->nodetype == muln || n->nodetype == divn || n->nodetype == modn) cost += 5;
        if (capped(cost) == not_rated) return not_rated;
        n = right_of(n);
        break;
      case derefn: case addrn: case notn:
        cost += 1;
        if (capped(cost) == not_rated) return not_rated;
        n = left_of(n);
        break;
      case vecn: case statementn:
        cost += estimate_tree_cost(left_of(n));
        if (capped(cost) == not_rated) return not_rated;
        n = right_of(n);
        break;
      case blockn: case labeln:
        n = left_of(n);
        break;
      case exitn:
        cost += 2;
        if (capped(cost) == not_rated) return not_rated;
        n = left_of(n);
        break;
      case ordconstn: case pointerconstn: case niln: case tempcreaten: case tempdeleten: case nothingn:
        return static_cast<std::uint8_t>(capped(cost));
      case stringconstn: case setconstn: case temprefn: case loadvmtaddrn: case loadparentfpn:
        return 1;
      case realconstn:
        return 2;
      default:
        return not_rated;
    }
  }
  return static_cast<std::uint8_t>(capped(cost));
}

}  // namespace qxc
