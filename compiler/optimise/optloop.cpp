// Loop unrolling and induction variables.  A counting loop with constant
// bounds whose body is small enough for all its iterations becomes that many
// copies of its body, each with the loop variable replaced by its value.
// Induction variables are not strength-reduced yet: every loop stays as
// written there.
#include "optimise/optloop.h"

#include <algorithm>
#include <cmath>

#include "driver/constint.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "nodes/nbas.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/nld.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "symbols/symsym.h"

namespace qxc {

namespace {

// How many copies of the body a loop may become: fewer for larger bodies.
std::int32_t unroll_count(tnode* body) {
  const std::int32_t nodes = count_code_nodes(body);
  const double copies = (nodes < 15 ? 90.0 : 30.0) / std::max(nodes, 1);
  // Halves round to the even number, as the default rounding mode does.
  const auto rounded = static_cast<std::int32_t>(std::nearbyint(copies));
  return rounded == 0 ? 1 : rounded;
}

foreachnoderesult find_jump(tnode*& node, void*) {
  switch (node->nodetype) {
    case breakn:
    case continuen:
    case exitn:
    case labeln:
    case goton:
    case raisen: return fen_norecurse_true;
    default: return fen_false;
  }
}

struct tloopvalue {
  tnode* variable;
  Tconstexprint value;
};

// The body changes the loop variable or takes its address (where the
// language mode lets it): such a loop stays a loop.
foreachnoderesult find_changed_loop_variable(tnode*& node, void* arg) {
  if (!node_trees_equal(node, static_cast<tnode*>(arg))) return fen_false;
  const bool changed =
      node->flags.contains(nf_write) || node->flags.contains(nf_modify) || node->flags.contains(nf_address_taken);
  return changed ? fen_norecurse_true : fen_norecurse_false;
}

foreachnoderesult replace_loop_variable(tnode*& node, void* arg) {
  const auto* loop_value = static_cast<const tloopvalue*>(arg);
  if (!node_trees_equal(node, loop_value->variable)) return fen_false;
  if (node->flags.contains(nf_write) || node->flags.contains(nf_modify) || node->flags.contains(nf_address_taken))
    report_internal_error(2012090402);
  tdef* type = node->resultdef;
  delete node;
  node = ordconstnode_class->create_ordinal_constant(loop_value->value, type, false);
  first_pass_report_error(node);
  return fen_norecurse_false;
}

// The number of iterations of the bounds, or false when it is none or does
// not fit (a loop that never runs stays a loop).
bool iteration_count(Tconstexprint first, Tconstexprint last, bool backward, std::uint64_t& count) {
  if (backward) std::swap(first, last);
  if (constexprint_less(last, first)) return false;
  const Tconstexprint difference = constexprint_subtract(last, first);
  if (difference.overflow || difference.uvalue == UINT64_MAX) return false;
  count = difference.uvalue + 1;
  return true;
}

}  // namespace

tnode* unroll_for_loop(tnode* loop) {
  if (current_settings.optimizer_switches.contains(cs_opt_size) || loop->nodetype != forn) return nullptr;
  auto* counting = static_cast<tfornode*>(loop);
  tnode* body = counting->fourth;
  if (body == nullptr) return nullptr;
  std::int32_t unrolls = unroll_count(body);
  if (unrolls <= 1) return nullptr;
  // A variable that something else may reach through its address or from a
  // nested routine keeps its loop.
  if (counting->left->nodetype != loadn) return nullptr;
  tsym* symbol = static_cast<tloadnode*>(counting->left)->symbol;
  if (!symbol->is_a(tabstractvarsym::static_class())) return nullptr;
  auto* variable = static_cast<tabstractvarsym*>(symbol);
  if (variable->addr_taken || variable->different_scope) return nullptr;
  if (counting->right->nodetype != ordconstn || counting->third->nodetype != ordconstn) return nullptr;
  const Tconstexprint first = static_cast<tordconstnode*>(counting->right)->value;
  const Tconstexprint last = static_cast<tordconstnode*>(counting->third)->value;
  const bool backward = counting->loopflags.contains(lnf_backward);
  std::uint64_t count = 0;
  if (!iteration_count(first, last, backward, count)) return nullptr;
  const bool jumps = walk_node_tree(pm_postprocess, body, &find_jump, nullptr);
  if (walk_node_tree(pm_postprocess, body, &find_changed_loop_variable, counting->left)) return nullptr;
  if (2 * static_cast<std::uint64_t>(unrolls) >= count) unrolls = static_cast<std::int32_t>(count);
  if (static_cast<std::uint64_t>(unrolls) != count || jumps || current_settings.mode_switches.contains(m_tp7) ||
      current_settings.mode_switches.contains(m_mac))
    return nullptr;

  tstatementnode* cursor = nullptr;
  tnode* unrolled = create_internal_block(cursor);
  tloopvalue loop_value{counting->left, first};
  for (std::uint64_t i = 0; i < count; ++i) {
    tnode* copy = copy_node_tree(body);
    walk_node_tree(pm_postprocess, copy, &replace_loop_variable, &loop_value);
    chain_statement(cursor, copy);
    loop_value.value = backward ? constexprint_subtract_magnitude(loop_value.value, 1)
                                : constexprint_add_magnitude(loop_value.value, 1);
  }
  // The loop variable ends with the last value, as after the loop.
  chain_statement(cursor, assignmentnode_class->create_assignment(copy_node_tree(counting->left),
                                                                  copy_node_tree(counting->third)));
  simplify_tree_repeatedly(unrolled);
  tstatementnode* outer_cursor = nullptr;
  tnode* result = create_internal_block(outer_cursor);
  chain_statement(outer_cursor, unrolled);
  return result;
}

bool optimize_induction_variables(tnode*) { return false; }

}  // namespace qxc
