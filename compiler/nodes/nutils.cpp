// Node utilities.  The side-effect set and the counter are here; the
// walkers, estimates, loads and rewrites are built by a later step.
#include "nodes/nutils.h"

namespace qxc {

std::int32_t node_counter = 0;

const tinlinenumberset side_effect_intrinsics{
    in_write_x,        in_writeln_x,      in_read_x,         in_readln_x,
    in_str_x_string,   in_val_x,          in_reset_x,        in_rewrite_x,
    in_reset_typedfile, in_rewrite_typedfile, in_settextbuf_file_x, in_inc_x,
    in_dec_x,          in_include_x_y,    in_exclude_x_y,    in_break,
    in_continue,       in_setlength_x,    in_finalize_x,     in_new_x,
    in_dispose_x,      in_exit,           in_copy_x,         in_initialize_x,
    in_leave,          in_cycle,          in_reset_typedfile_name, in_rewrite_typedfile_name,
    in_and_assign_x_y, in_or_assign_x_y,  in_xor_assign_x_y, in_sar_assign_x_y,
    in_shl_assign_x_y, in_shr_assign_x_y, in_rol_assign_x_y, in_ror_assign_x_y,
    in_neg_assign_x,   in_not_assign_x};

void reset_nutils_state() { node_counter = 0; }

// ---------------------------------------------------------------------------
// Estimates

namespace {

constexpr int not_rated = 255;

tnode* left_of(tnode* n) {
  return n->is_a(tunarynode::static_class()) ? static_cast<tunarynode*>(n)->left : nullptr;
}

tnode* right_of(tnode* n) {
  return n->is_a(tbinarynode::static_class()) ? static_cast<tbinarynode*>(n)->right : nullptr;
}

int capped(int cost) { return cost >= not_rated ? not_rated : cost; }

}  // namespace

// Least body until the node utilities are built: follows the tree
// iteratively along one side and recurses into the other; kinds whose cost
// depends on what only their own classes know (loads, field accesses,
// conversions, arguments, intrinsics) are not rated yet.
std::uint8_t estimate_tree_cost(tnode* tree) {
  int cost = 0;
  for (tnode* n = tree; n != nullptr;) {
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
