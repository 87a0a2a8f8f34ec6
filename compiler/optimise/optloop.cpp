// Loop unrolling and induction variables.  A counting loop with constant
// bounds whose body is small enough for all its iterations becomes that many
// copies of its body, each with the loop variable replaced by its value.
// Induction variables: in a counting loop whose start is constant, a
// product of the loop variable and a loop-invariant factor becomes a
// temporary that starts at start * factor and grows by the factor after
// each iteration; an element a[i] of an array whose element size is no
// power of two becomes the target of a pointer that moves by one element.
#include "optimise/optloop.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "driver/constint.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "nodes/nbas.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/nadd.h"
#include "nodes/ncal.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "codegen/procinfo.h"
#include "optimise/optinfo.h"
#include "optimise/optutils.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

namespace {

// How many copies of the body a loop may become: fewer for larger bodies.
std::int32_t unroll_count(tnode* body) {
  const std::int32_t nodes = count_code_nodes(body);
  // The node budget is 90 for bodies under 15 nodes and 30 for the others, shared out by body
  // size: 14 nodes give 90 / 14 = 6.43, so 6 copies, while 15 nodes give 30 / 15 = 2. std::max
  // keeps a count of zero from dividing by zero.
  const double copies = (nodes < 15 ? 90.0 : 30.0) / std::max(nodes, 1);
  // Halves round to the even number, as the default rounding mode does.
  const auto rounded = static_cast<std::int32_t>(std::nearbyint(copies));
  // From 21 nodes on the result is 1 (30 / 21 = 1.43), and from 60 nodes on the quotient rounds to
  // 0 (30 / 60 = 0.5 goes to the even 0) and is raised to 1. unroll_for_loop takes 1 as a refusal.
  return rounded == 0 ? 1 : rounded;
}

// Looks for statements that cannot be copied out of a loop: a break or continue would lose the
// loop it refers to or bind to an enclosing one, and a copied label would exist several times.
// Jumps that belong to an inner loop count as well, since nothing here stops at inner loops.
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

// What replace_loop_variable needs for one copy of the body. The variable is the loop's own node,
// borrowed and only compared with, so the loop has to outlive the copying; the value moves on
// between copies.
struct tloopvalue {
  tnode* variable;
  Tconstexprint value;
};

// The body changes the loop variable or takes its address (where the
// language mode lets it): such a loop stays a loop.
foreachnoderesult find_changed_loop_variable(tnode*& node, void* arg) {
  if (!node_trees_equal(node, static_cast<tnode*>(arg))) return fen_false;
  // These flags on the node tell a use that changes or exposes the variable from a plain read. A
  // plain read ends only this branch of the walk; the search goes on elsewhere in the body.
  const bool changed =
      node->flags.contains(nf_write) || node->flags.contains(nf_modify) || node->flags.contains(nf_address_taken);
  return changed ? fen_norecurse_true : fen_norecurse_false;
}

// Puts the constant of the current iteration in the place of a read of the loop variable.
// unroll_for_loop has already refused bodies that write the variable or take its address, so
// meeting such a use here is an internal error.
foreachnoderesult replace_loop_variable(tnode*& node, void* arg) {
  const auto* loop_value = static_cast<const tloopvalue*>(arg);
  if (!node_trees_equal(node, loop_value->variable)) return fen_false;
  if (node->flags.contains(nf_write) || node->flags.contains(nf_modify) || node->flags.contains(nf_address_taken))
    report_internal_error(2012090402);
  // The type is read before the node is deleted. The constant takes the type of the read it
  // replaces, so the surrounding expression keeps its types.
  tdef* type = node->resultdef;
  delete node;
  node = ordconstnode_class->create_ordinal_constant(loop_value->value, type, false);
  first_pass_report_error(node);
  return fen_norecurse_false;
}

// The number of iterations of the bounds, or false when it is none or does
// not fit (a loop that never runs stays a loop).
bool iteration_count(Tconstexprint first, Tconstexprint last, bool backward, std::uint64_t& count) {
  // A downward loop is counted as the upward one over the same values: 10 downto 1 becomes 1 to
  // 10, with difference 9 and count 10. Equal bounds give one iteration.
  if (backward) std::swap(first, last);
  if (constexprint_less(last, first)) return false;
  const Tconstexprint difference = constexprint_subtract(last, first);
  // A difference of UINT64_MAX is refused because adding one would wrap the count to zero.
  if (difference.overflow || difference.uvalue == UINT64_MAX) return false;
  count = difference.uvalue + 1;
  return true;
}

}  // namespace

// Returns a block that replaces the loop, or nil to keep it. The block is made of copies alone, so
// the given loop is left intact and still belongs to the caller.
tnode* unroll_for_loop(tnode* loop) {
  if (current_settings.optimizer_switches.contains(cs_opt_size) || loop->nodetype != forn) return nullptr;
  auto* counting = static_cast<tfornode*>(loop);
  tnode* body = counting->fourth;
  if (body == nullptr) return nullptr;
  // At first this is just the number of copies the body size allows; the real number of iterations
  // is compared with it further down.
  std::int32_t unrolls = unroll_count(body);
  if (unrolls <= 1) return nullptr;
  // A variable that something else may reach through its address or from a
  // nested routine keeps its loop.
  if (counting->left->nodetype != loadn) return nullptr;
  tsym* symbol = static_cast<tloadnode*>(counting->left)->symbol;
  if (!symbol->is_a(tabstractvarsym::static_class())) return nullptr;
  auto* variable = static_cast<tabstractvarsym*>(symbol);
  if (variable->addr_taken || variable->different_scope) return nullptr;
  // The number of iterations and the value in each copy must be known now, so both bounds have to
  // be ordinal constants.
  if (counting->right->nodetype != ordconstn || counting->third->nodetype != ordconstn) return nullptr;
  const Tconstexprint first = static_cast<tordconstnode*>(counting->right)->value;
  const Tconstexprint last = static_cast<tordconstnode*>(counting->third)->value;
  const bool backward = counting->loopflags.contains(lnf_backward);
  std::uint64_t count = 0;
  if (!iteration_count(first, last, backward, count)) return nullptr;
  const bool jumps = walk_node_tree(pm_postprocess, body, &find_jump, nullptr);
  if (walk_node_tree(pm_postprocess, body, &find_changed_loop_variable, counting->left)) return nullptr;
  // A loop may run up to twice the allowance and still be unrolled completely. With 14 nodes the
  // allowance is 6, so 12 iterations become 12 copies, while 13 leave the allowance at 6 and the
  // loop is kept by the next test. The cast is harmless, as the count is at most 180 here.
  if (2 * static_cast<std::uint64_t>(unrolls) >= count) unrolls = static_cast<std::int32_t>(count);
  // Only complete unrolling is done: a loop whose iterations do not all fit stays as it is, and so
  // does one whose body holds a jump.
  if (static_cast<std::uint64_t>(unrolls) != count || jumps || current_settings.mode_switches.contains(m_tp7) ||
      current_settings.mode_switches.contains(m_mac))
    return nullptr;

  tstatementnode* cursor = nullptr;
  tnode* unrolled = create_internal_block(cursor);
  tloopvalue loop_value{counting->left, first};
  for (std::uint64_t i = 0; i < count; ++i) {
    // Each iteration starts from the untouched body, because the replacement destroys the reads of
    // the variable in the copy it works on.
    tnode* copy = copy_node_tree(body);
    walk_node_tree(pm_postprocess, copy, &replace_loop_variable, &loop_value);
    chain_statement(cursor, copy);
    // For 3 downto 1 the copies get 3, 2 and 1. The step after the last copy yields a value that
    // no copy uses.
    loop_value.value = backward ? constexprint_subtract_magnitude(loop_value.value, 1)
                                : constexprint_add_magnitude(loop_value.value, 1);
  }
  // The loop variable ends with the last value, as after the loop.
  chain_statement(cursor, assignmentnode_class->create_assignment(copy_node_tree(counting->left),
                                                                  copy_node_tree(counting->third)));
  // The constants put in for the variable can make expressions in the copies foldable.
  simplify_tree_repeatedly(unrolled);
  tstatementnode* outer_cursor = nullptr;
  tnode* result = create_internal_block(outer_cursor);
  chain_statement(outer_cursor, unrolled);
  return result;
}

namespace {

// Both accessors cast without a check, so the caller must have tested the node type first.
tnode*& iv_left(tnode* node) { return static_cast<tunarynode*>(node)->left; }
tnode*& iv_right(tnode* node) { return static_cast<tbinarynode*>(node)->right; }

// A stepped temporary is moved once more after the last iteration, to a value the original
// expression never had. Under overflow or range checking that extra step could report an error the
// program does not contain, so checked expressions are left alone.
bool iv_unchecked(const tnode* node) {
  return !node->localswitches.contains(cs_check_overflow) && !node->localswitches.contains(cs_check_range);
}

// The reductions of one loop while it is examined.
struct tinductionstate {
  // Entry i of temporaries, expressions and by_pointer describes the same reduction, so the three
  // grow together. The temporaries belong to the initialisation block; the expressions are copies
  // that optimize_single_for_loop frees.
  tfornode* loop = nullptr;
  std::vector<ttempcreatenode*> temporaries;
  std::vector<tnode*> expressions;  // copies of what each temporary replaced
  std::vector<bool> by_pointer;
  // The three blocks are created together by start_lists. A nil initialisation therefore means
  // that nothing in the loop was reduced.
  tnode* initialisation = nullptr;
  tstatementnode* initialisation_cursor = nullptr;
  tnode* steps = nullptr;
  tstatementnode* step_cursor = nullptr;
  tnode* deletions = nullptr;
  tstatementnode* deletion_cursor = nullptr;
  bool changed = false;
};

bool is_loop_variable(const tinductionstate& state, const tnode* node) {
  return node->nodetype == loadn && node_trees_equal(node, state.loop->left) && !node->flags.contains(nf_write) &&
         !node->flags.contains(nf_modify);
}

foreachnoderesult find_write_of(tnode*& node, void* arg) {
  if ((node->flags.contains(nf_write) || node->flags.contains(nf_modify)) &&
      node_trees_equal(node, static_cast<const tnode*>(arg)))
    return fen_norecurse_true;
  return fen_false;
}

// A variable of this routine that nothing but the loop's own code can
// change (no address taken, no nested routine reaching it, no reference
// parameter) and that the loop does not write.
bool is_unwritten_own_variable(tfornode* loop, tnode* e) {
  // The cast requires e to be a load node, which the loadn case of is_loop_invariant ensures.
  tsym* symbol = static_cast<tloadnode*>(e)->symbol;
  tprocdef* routine = current_routine();
  if (routine == nullptr || !symbol->is_a(tabstractvarsym::static_class())) return false;
  auto* variable = static_cast<tabstractvarsym*>(symbol);
  if (variable->addr_taken || variable->different_scope || variable->var_options.contains(vo_volatile)) return false;
  // The symbol must sit in this routine's own tables. Globals, variables of an enclosing routine
  // and parameters other than value and const ones could change behind the loop's back.
  const bool own = (symbol->sym_kind == localvarsym && symbol->owner == routine->local_table) ||
                   (symbol->sym_kind == paravarsym && symbol->owner == routine->parameter_table &&
                    (variable->var_spez == vs_value || variable->var_spez == vs_const));
  if (!own) return false;
  // The bounds are searched as well as the body.
  for (tnode** part : {&loop->left, &loop->right, &loop->third, &loop->fourth})
    if (*part != nullptr && walk_node_tree(pm_postprocess, *part, &find_write_of, e)) return false;
  return true;
}

// Whether e has the same value in each iteration, as a factor or array base must for a fixed step
// to be right. Conversions and indexing are judged by their parts; other kinds of node count only
// when they are constant.
bool is_loop_invariant(tfornode* loop, tnode* e) {
  switch (e->nodetype) {
    case loadn:
      // With data-flow information a variable is invariant when its index is not in the set of
      // what the loop writes. That set knows nothing of writes through pointers, so a variable
      // whose address is taken is refused. When either record is absent, the slower search of the
      // loop's tree decides.
      if (current_procinfo != nullptr && current_procinfo->flags.contains(pi_dfaavailable) &&
          loop->optinfo != nullptr && e->optinfo != nullptr) {
        tsym* symbol = static_cast<tloadnode*>(e)->symbol;
        const bool address_taken =
            symbol->is_a(tabstractvarsym::static_class()) && static_cast<tabstractvarsym*>(symbol)->addr_taken;
        return !address_taken &&
               !dfa_set_contains(loop->optinfo->defsum, static_cast<std::uint32_t>(e->optinfo->index));
      }
      return is_unwritten_own_variable(loop, e);
    case typeconvn: return is_loop_invariant(loop, iv_left(e));
    case vecn:
      return (iv_left(e)->nodetype == loadn || is_loop_invariant(loop, iv_left(e))) &&
             is_loop_invariant(loop, iv_right(e));
    default: return node_is_constant(e);
  }
}

// A copy of the earlier reduction of an equal expression, or nil.
tnode* reuse_reduction(const tinductionstate& state, const tnode* x) {
  // Two uses of i * 3 in one body share a temporary, so it is stepped once per iteration however
  // often it is read. A pointer reduction has to be dereferenced to stand for the element.
  for (std::size_t i = 0; i < state.expressions.size(); ++i) {
    if (!node_trees_equal(state.expressions[i], x)) continue;
    tnode* reference = temprefnode_class->create_temp_ref(state.temporaries[i]);
    if (state.by_pointer[i]) reference = derefnode_class->create_deref(reference);
    else if (x->nodetype != muln) report_internal_error(200809211);
    return reference;
  }
  return nullptr;
}

// Called before each new reduction; only the first call creates the blocks, later ones append to
// them.
void start_lists(tinductionstate& state) {
  if (state.initialisation != nullptr) return;
  state.initialisation = create_internal_block(state.initialisation_cursor);
  state.steps = create_internal_block(state.step_cursor);
  state.deletions = create_internal_block(state.deletion_cursor);
}

// A downward loop moves the temporary down. Without an amount the step is one, which for a pointer
// means one whole element.
tnode* step_of(const tinductionstate& state, ttempcreatenode* temp, tnode* amount) {
  const tinlinenumber number = state.loop->loopflags.contains(lnf_backward) ? in_dec_x : in_inc_x;
  tnode* arguments = callparanode_class->create_para(
      temprefnode_class->create_temp_ref(temp), amount != nullptr ? callparanode_class->create_para(amount, nullptr)
                                                                  : nullptr);
  return create_inline_node(number, false, arguments);
}

// Frees the old expression, so whatever is still needed from it must have been copied before the
// call.
void replace_expression(tnode*& slot, tnode* replacement) {
  replacement->pos = slot->pos;
  delete slot;
  slot = replacement;
  first_pass_report_error(slot);
}

foreachnoderesult examine_induction_expression(tnode*& slot, void* arg) {
  auto& state = *static_cast<tinductionstate*>(arg);
  tfornode* loop = state.loop;
  tnode* x = slot;
  switch (x->nodetype) {
    case muln: {
      if (!iv_unchecked(x) || !node_is_constant(loop->right) || !is_integer_type(x->resultdef)) return fen_false;
      auto* product = static_cast<tbinarynode*>(x);
      // Brings 3 * i into the form i * 3, so that the code below finds the loop variable on the
      // left and the factor on the right.
      if (is_loop_variable(state, product->right) && is_loop_invariant(loop, product->left))
        product->swap_operands();
      if (!is_loop_variable(state, product->left) || !is_loop_invariant(loop, product->right)) return fen_false;
      state.changed = true;
      if (tnode* reused = reuse_reduction(state, x); reused != nullptr) {
        replace_expression(slot, reused);
        return fen_norecurse_false;
      }
      start_lists(state);
      tdef* type = x->resultdef;
      // The temporary has to keep its value from one iteration to the next; it is created before
      // the loop and released by the deletion block after it.
      ttempcreatenode* temp = tempcreatenode_class->create_temp(
          type, type->byte_size(), tt_persistent, is_register_candidate_type(type) || is_fpu_register_candidate_type(type));
      state.temporaries.push_back(temp);
      state.expressions.push_back(copy_node_tree(x));
      state.by_pointer.push_back(false);
      // For i from 2 to 5 the product i * 3 starts at 2 * 3 = 6 and grows by 3, so the body reads
      // 6, 9, 12 and 15; the last step leaves 18, which nobody reads. For 5 downto 2 it starts at
      // 15 and shrinks by 3.
      chain_statement(state.step_cursor, step_of(state, temp, copy_node_tree(product->right)));
      chain_statement(state.initialisation_cursor, temp);
      tnode* first_value = addnode_class->create_binary_operator(
          muln, copy_node_tree(loop->right), copy_node_tree(product->right));
      // The first product is computed under the same switches as the expression it stands for.
      first_value->localswitches = x->localswitches;
      chain_statement(state.initialisation_cursor,
                      assignmentnode_class->create_assignment(temprefnode_class->create_temp_ref(temp), first_value));
      chain_statement(state.deletion_cursor, tempdeletenode_class->create_temp_delete(temp));
      replace_expression(slot, temprefnode_class->create_temp_ref(temp));
      return fen_norecurse_false;
    }
    case vecn: {
      tnode* array = iv_left(x);
      tnode* index = iv_right(x);
      tdef* array_type = array->resultdef;
      // The pointer advances by whole bytes from one element to the next, which bit-packed arrays
      // do not allow.
      if (!iv_unchecked(x) || array_type == nullptr || array_type->def_kind != arraydef ||
          is_special_array_type(array_type) || x->flags.contains(nf_memindex) ||
          static_cast<tarraydef*>(array_type)->array_options.contains(ado_IsBitPacked))
        return fen_false;
      if (index->flags.contains(nf_write) || index->flags.contains(nf_modify)) return fen_false;
      // One conversion around the loop variable is looked through, since an index is often
      // converted to the array's index type.
      const tnode* variable = index->nodetype == typeconvn ? iv_left(index) : index;
      if (!is_loop_variable(state, variable)) return fen_false;
      if (array->nodetype != loadn && !is_loop_invariant(loop, array)) return fen_false;
      const aint size = static_cast<tarraydef*>(array_type)->element_byte_size();
      std::int32_t unused = 0;
      // Elements of 12 bytes are reduced; those of 8 are not, because their offset needs only a
      // shift.
      if (size <= 0 || log2_if_power_of_two(size, unused)) return fen_false;
      state.changed = true;
      if (tnode* reused = reuse_reduction(state, x); reused != nullptr) {
        replace_expression(slot, reused);
        return fen_norecurse_false;
      }
      start_lists(state);
      // A pointer to the element type moves by whole elements.
      tdef* pointer = tpointerdef::shared_pointer_to(x->resultdef);
      ttempcreatenode* temp = tempcreatenode_class->create_temp(pointer, pointer->byte_size(), tt_persistent, true);
      state.temporaries.push_back(temp);
      state.expressions.push_back(copy_node_tree(x));
      state.by_pointer.push_back(true);
      chain_statement(state.step_cursor, step_of(state, temp, nullptr));
      chain_statement(state.initialisation_cursor, temp);
      // The pointer starts at the element of the loop's start value. With 12-byte elements, a
      // lower bound of 0 and a start of 2, it begins 24 bytes into the array and then moves to 36,
      // 48 and so on.
      tnode* first_element = vecnode_class->create_index(copy_node_tree(array), copy_node_tree(loop->right));
      first_element->localswitches = x->localswitches;
      chain_statement(state.initialisation_cursor,
                      assignmentnode_class->create_assignment(temprefnode_class->create_temp_ref(temp),
                                                              addrnode_class->create_internal_address_of(first_element)));
      chain_statement(state.deletion_cursor, tempdeletenode_class->create_temp_delete(temp));
      replace_expression(slot, derefnode_class->create_deref(temprefnode_class->create_temp_ref(temp)));
      return fen_norecurse_false;
    }
    default: return fen_false;
  }
}

// A continue would skip the steps appended to the body, and a jump could
// reach the body's end without passing its start.
foreachnoderesult find_continue(tnode*& node, void*) {
  // Break and exit are not looked for: they leave the loop, after which the temporaries are no
  // longer read.
  if (node->nodetype == continuen || node->nodetype == labeln || node->nodetype == goton) return fen_norecurse_true;
  // A continue of an inner loop stays inside it.
  if (node->nodetype == forn || node->nodetype == whilerepeatn) return fen_norecurse_false;
  return fen_false;
}

// Returns a block that replaces the loop, or nil with the loop still usable. On success the parts
// of the old loop have moved into the block, and the caller has to delete the emptied node.
tnode* optimize_single_for_loop(tfornode* loop) {
  tnode* body = loop->fourth;
  if (body == nullptr || walk_node_tree(pm_postprocess, body, &find_continue, nullptr)) return nullptr;
  tinductionstate state;
  state.loop = loop;
  walk_node_tree(pm_postprocess, loop->fourth, &examine_induction_expression, &state);
  // The copies served only to recognise equal expressions during the walk.
  for (tnode* expression : state.expressions) delete expression;
  if (state.initialisation == nullptr) return nullptr;
  first_pass_report_error(state.initialisation);
  first_pass_report_error(state.steps);
  first_pass_report_error(state.deletions);
  tstatementnode* body_cursor = nullptr;
  tnode* new_body = create_internal_block(body_cursor);
  chain_statement(body_cursor, loop->fourth);
  tfornode* replacement = fornode_class->create_for(loop->left, loop->right, loop->third, new_body,
                                                    loop->loopflags.contains(lnf_backward));
  replacement->loopflags = loop->loopflags;
  // The new loop owns these parts now. Without clearing the fields, deleting the old loop would
  // free them a second time.
  loop->left = loop->right = loop->third = loop->fourth = nullptr;
  replacement->pos = loop->pos;
  tnode* new_loop = replacement;
  first_pass_report_error(new_loop);
  // The steps come after the old body, so an iteration reads its temporaries before they move on.
  chain_statement(body_cursor, state.steps);
  tstatementnode* cursor = nullptr;
  tnode* result = create_internal_block(cursor);
  // The temporaries must exist and hold their first values before the loop starts, and may be
  // released only after it has ended.
  chain_statement(cursor, state.initialisation);
  chain_statement(cursor, new_loop);
  chain_statement(cursor, state.deletions);
  return result;
}

foreachnoderesult reduce_loop(tnode*& slot, void* arg) {
  if (slot->nodetype != forn) return fen_false;
  auto* loop = static_cast<tfornode*>(slot);
  // is_loop_invariant reads the loop's defsum when this flag is set, so the set must be up to date
  // before the body is examined.
  if (current_procinfo != nullptr && current_procinfo->flags.contains(pi_dfaavailable)) calc_def_sum(loop);
  if (tnode* replacement = optimize_single_for_loop(loop); replacement != nullptr) {
    delete slot;
    slot = replacement;
    *static_cast<bool*>(arg) = true;
  }
  // The walk goes on after a replacement too, so that further loops, nested ones included, get
  // their turn.
  return fen_false;
}

}  // namespace

// Reduces this one loop for a caller that does its own walking; the result follows the rules of
// optimize_single_for_loop.
tnode* strength_reduce_for_loop(tnode* loop) {
  if (loop->nodetype != forn) return nullptr;
  return optimize_single_for_loop(static_cast<tfornode*>(loop));
}

// Reduces the loops found in the code and tells whether at least one was replaced.
bool optimize_induction_variables(tnode* code) {
  bool changed = false;
  walk_node_tree(pm_postprocess, code, &reduce_loop, &changed);
  return changed;
}

}  // namespace qxc
