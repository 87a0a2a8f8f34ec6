// Node utilities: the tree walkers and the walks built on them, the cost
// estimates, the loads of the hidden symbols, and the small predicates and
// rewrites that many node classes share.
#include "nodes/nutils.h"

#include <algorithm>
#include <initializer_list>

#include "codegen/procinfo.h"
#include "driver/classes/cclasses.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "nodes/nadd.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/nset.h"
#include "nodes/passdriver.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// Tally shared by the callbacks count_node and count_code_node, which take no argument of their
// own. count_nodes and count_code_nodes set it to zero before their walk, so afterwards it holds
// the result of the latest count, and a count started inside another would spoil the outer one.
std::int32_t node_counter = 0;

// Intrinsics that find_side_effect treats like an assignment or a call. One that is not listed
// here counts as having no effect of its own, and the search then goes on into its arguments, so a
// new intrinsic that writes to an operand or leaves the normal flow needs an entry.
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
// Walkers

namespace {

// One walk: a plain callback or a method callback, and the argument.
struct twalk {
  // When this is set it is used and `method` is ignored; with nil here `method` must be callable,
  // since call() does not test it.
  foreachnodefunction function = nullptr;
  foreachnodemethod method;
  void* arg = nullptr;

  foreachnoderesult call(tnode*& n) const { return function != nullptr ? function(n, arg) : method(n, arg); }
};

bool walk(tforeachprocmethod order, tnode*& n, const twalk& w);

// An absent child counts as no hit. The child is passed as a reference to the parent's own field,
// so a callback that assigns to its argument replaces the child in the tree.
bool walk_child(tforeachprocmethod order, tnode*& child, const twalk& w) {
  return child != nullptr && walk(order, child, w);
}

// True for an `as` node that already carries its helper call. From then on the walkers go through
// that call in place of the node's operands.
bool is_lowered_as(const tnode* n) {
  return n->nodetype == asn && n->is_a(tasnode::static_class()) && static_cast<const tasnode*>(n)->helper_call != nullptr;
}

// The children of a node: first the fields that only some kinds have, then
// the structural `left` and `right`.  With `tail` set, `right` is not walked
// but handed back there, so that the caller can go on with it in a loop.
bool walk_children(tforeachprocmethod order, tnode* n, const twalk& w, tnode*** tail = nullptr) {
  // Below, each walk_child call stands on the left of `|| result`. With the operands swapped, the
  // first hit would short-circuit the rest and the remaining children would not be visited, which
  // breaks callbacks that change or count nodes.
  bool result = false;
  switch (n->nodetype) {
    case calln:
      if (n->is_a(tcallnode::static_class())) {
        auto* call = static_cast<tcallnode*>(n);
        result = walk_child(order, call->callinitblock, w) || result;
        result = walk_child(order, call->methodpointer, w) || result;
        result = walk_child(order, call->funcretnode, w) || result;
        result = walk_child(order, call->callcleanupblock, w) || result;
      }
      break;
    case callparan:
      if (n->is_a(tcallparanode::static_class())) {
        auto* para = static_cast<tcallparanode*>(n);
        result = walk_child(order, para->parainit, w) || result;
        result = walk_child(order, para->fparacopyback, w) || result;
      }
      break;
    case ifn:
    case whilerepeatn:
    case forn:
    case tryexceptn:
      if (n->is_a(tloopnode::static_class())) {
        auto* loop = static_cast<tloopnode*>(n);
        result = walk_child(order, loop->third, w) || result;
        result = walk_child(order, loop->fourth, w) || result;
      }
      break;
    case casen:
      if (n->is_a(tcasenode::static_class())) {
        auto* c = static_cast<tcasenode*>(n);
        // The list may hold nil items, because it can grow before a block number is filled, so
        // each item is tested before its statement is walked.
        if (c->blocks != nullptr)
          for (std::int32_t i = 0; i < c->blocks->count; ++i)
            if (auto* block = static_cast<tcaseblock*>(c->blocks->item_at(i)))
              result = walk_child(order, block->statement, w) || result;
        result = walk_child(order, c->else_block, w) || result;
      }
      break;
    case raisen:
      // This child is walked with pm_postprocess whatever order the surrounding walk has, so even
      // under pm_postandagain the callback sees its nodes once. The init code of a temp below is
      // treated the same way.
      if (n->is_a(ttertiarynode::static_class()))
        result = walk_child(pm_postprocess, static_cast<ttertiarynode*>(n)->third, w) || result;
      break;
    case asn:
      // The lowered call stands for the whole check; what was noted for
      // the node before is not kept.
      if (n->is_a(tasnode::static_class()) && static_cast<tasnode*>(n)->helper_call != nullptr)
        return walk_child(order, static_cast<tasnode*>(n)->helper_call, w);
      break;
    case tempcreaten:
      if (n->is_a(ttempcreatenode::static_class())) {
        ttempinfo* info = static_cast<ttempcreatenode*>(n)->tempinfo;
        if (info != nullptr) result = walk_child(pm_postprocess, info->tempinitcode, w) || result;
      }
      break;
    default:
      break;
  }
  // The test for tbinarynode has to come before the one for tunarynode: a node that passes both
  // would otherwise lose its `right`.
  if (n->is_a(tbinarynode::static_class())) {
    auto* b = static_cast<tbinarynode*>(n);
    result = walk_child(order, b->left, w) || result;
    if (tail != nullptr)
      *tail = &b->right;
    else
      result = walk_child(order, b->right, w) || result;
  } else if (n->is_a(tunarynode::static_class())) {
    result = walk_child(order, static_cast<tunarynode*>(n)->left, w) || result;
  }
  return result;
}

// Both "true" results count as a hit; the norecurse variants differ in that they also keep the
// walk out of the node's children.
bool is_hit(foreachnoderesult r) { return r == fen_true || r == fen_norecurse_true; }

// A walk that visits each node before its children goes on with the last
// child in a loop, so that a long statement list does not nest calls.
bool walk(tforeachprocmethod order, tnode*& slot, const twalk& w) {
  bool result = false;
  // `at` points to the slot that holds the node, not to the node, so a replacement made by the
  // callback lands in the parent's field. The loop moves along `right` links and ends at an empty
  // slot, which also makes a walk over a nil tree return false.
  for (tnode** at = &slot; *at != nullptr;) {
    // The order names tell when the children are handled relative to the callback: pm_preprocess
    // walks them first, pm_postprocess calls back first, and any other order calls back both
    // before and after them. For a + b, pm_preprocess visits a, b, + while pm_postprocess visits
    // +, a, b.
    if (order == pm_preprocess) result = walk_children(order, *at, w) || result;
    foreachnoderesult r = w.call(*at);
    if (is_hit(r)) result = true;
    // The callback may have emptied the slot, so it is tested again before the node is used. For
    // pm_preprocess the norecurse results come too late to keep the walk out of the children,
    // which were handled above.
    if (r == fen_norecurse_false || r == fen_norecurse_true || *at == nullptr) return result;
    // Read again after the callback, so that the children walked next are those of the replacement
    // and not of a node that may have been deleted.
    tnode* n = *at;
    if (order == pm_preprocess) return result;
    if (order == pm_postprocess) {
      // The lowered call of an `as` node answers for the node alone.
      if (is_lowered_as(n)) return walk_children(order, n, w);
      tnode** next = nullptr;
      result = walk_children(order, n, w, &next) || result;
      // `next` stays nil unless the node is binary; for other kinds walk_children has already
      // covered all there is, and the loop can end.
      if (next == nullptr) return result;
      at = next;
      continue;
    }
    // No tail is requested here, since the node is called a second time once its children are done
    // and the loop could not come back to it.
    bool children = walk_children(order, n, w);
    result = is_lowered_as(n) ? children : (children || result);
    // From the second call just the hit is taken; a norecurse result has nothing left to prevent.
    // The slot is tested because the first call may have led to a replacement whose slot was
    // emptied since.
    if (*at != nullptr && is_hit(w.call(*at))) result = true;
    return result;
  }
  return result;
}

}  // namespace

bool walk_node_tree(tforeachprocmethod order, tnode*& tree, foreachnodefunction callback, void* arg) {
  return walk(order, tree, twalk{callback, {}, arg});
}

bool walk_node_tree_preorder(tnode*& tree, foreachnodefunction callback, void* arg) {
  // "Preorder" corresponds to pm_postprocess, whose name refers to the children being processed
  // after the node.
  return walk_node_tree(pm_postprocess, tree, callback, arg);
}

bool walk_node_tree_method(tforeachprocmethod order, tnode*& tree, foreachnodemethod callback, void* arg) {
  return walk(order, tree, twalk{nullptr, callback, arg});
}

bool walk_node_tree_method_preorder(tnode*& tree, foreachnodemethod callback, void* arg) {
  return walk_node_tree_method(pm_postprocess, tree, callback, arg);
}

// ---------------------------------------------------------------------------
// Walks over a whole tree

namespace {

// Stops the compiler with an internal error at the first node whose kind is outside the set passed
// through `arg`. The result is fen_false, as in the other callbacks that have to reach the whole
// tree.
foreachnoderesult check_kind(tnode*& n, void* arg) {
  if (!static_cast<const tnodetypeset*>(arg)->contains(n->nodetype)) report_internal_error(200610141);
  return fen_false;
}

foreachnoderesult set_position(tnode*& n, void* arg) {
  n->pos = *static_cast<const tfileposinfo*>(arg);
  return fen_false;
}

foreachnoderesult exclude_flags(tnode*& n, void* arg) {
  n->flags -= *static_cast<const tnodeflags*>(arg);
  return fen_false;
}

// Carries two values through the single `arg` pointer of a walk. It lives on the stack of
// set_local_switch_in_tree, which is enough because the walk is over before that function returns.
struct tswitchchange {
  tlocalswitch local_switch;
  bool on;
};

foreachnoderesult change_switch(tnode*& n, void* arg) {
  auto* change = static_cast<const tswitchchange*>(arg);
  if (change->on)
    n->localswitches.include(change->local_switch);
  else
    n->localswitches.exclude(change->local_switch);
  return fen_false;
}

foreachnoderesult count_node(tnode*&, void*) {
  ++node_counter;
  return fen_false;
}

// Leaves out the nodes that just hold others together. A block with one statement that assigns a
// constant to a variable has the nodes blockn, statementn, assignn, loadn and ordconstn:
// count_nodes gives 5 and count_code_nodes gives 3.
foreachnoderesult count_code_node(tnode*& n, void*) {
  switch (n->nodetype) {
    case callparan: case blockn: case statementn: case nothingn:
      break;
    default:
      ++node_counter;
  }
  return fen_false;
}

foreachnoderesult find_side_effect(tnode*& n, void*) {
  switch (n->nodetype) {
    case assignn: case calln: case asmn:
      // The answer for this subtree is settled, so its children are skipped. The walk still goes
      // through the siblings, since walk_children does not stop at a hit.
      return fen_norecurse_true;
    case inlinen:
      if (n->is_a(tinlinenode::static_class()) &&
          side_effect_intrinsics.contains(static_cast<tinlinenode*>(n)->inlinenumber))
        return fen_norecurse_true;
      return fen_false;
    default:
      return fen_false;
  }
}

bool is_loop_node(const tnode* n) {
  switch (n->nodetype) {
    case ifn: case whilerepeatn: case forn: case tryexceptn:
      return n->is_a(tloopnode::static_class());
    default:
      return false;
  }
}

foreachnoderesult simplify_node(tnode*& n, void* arg) {
  // The first visit to a loop node settles its `left` completely before the node itself is
  // simplified, so that try_simplify sees the final condition. The flag marks that stage as done;
  // without it the nested call to simplify_node below would take this branch again and not end.
  if (is_loop_node(n) && !static_cast<tloopnode*>(n)->loopflags.contains(lnf_simplify_processing)) {
    auto* loop = static_cast<tloopnode*>(n);
    simplify_tree_repeatedly(loop->left);
    loop->loopflags.include(lnf_simplify_processing);
    simplify_node(n, arg);
    // The nested call may have put another node, possibly of another kind, into the slot. The flag
    // is therefore cleared on what is there now, and not through `loop`, which may point to a
    // deleted node.
    if (n != nullptr && is_loop_node(n)) static_cast<tloopnode*>(n)->loopflags.exclude(lnf_simplify_processing);
    return fen_false;
  }
  // Nil means that nothing could be simplified. A result other than nil must be a different node
  // from n, because n is deleted before the replacement takes its slot.
  tnode* replacement = n->try_simplify(true);
  if (replacement == nullptr) return fen_false;
  // `arg` has to point to the caller's flag: a rewrite that went unreported would end the rounds
  // of simplify_tree_repeatedly too early.
  if (arg == nullptr) report_internal_error(201008181);
  *static_cast<bool*>(arg) = true;
  delete n;
  n = replacement;
  // The replacement is new and may have no type yet, while the walk goes on into its children and
  // its parent is simplified afterwards; both work on a type-checked tree.
  check_types_in_place(n);
  return fen_false;
}

}  // namespace

// `tree` is passed by value, so the walk gets the slot of this parameter. That is enough for
// callbacks that do not replace nodes; the const_cast just fits the set into the untyped argument,
// and check_kind reads it as const.
void check_tree_node_types(tnode* tree, const tnodetypeset& allowed) {
  walk_node_tree(pm_postprocess, tree, check_kind, const_cast<tnodetypeset*>(&allowed));
}

void set_tree_position(tnode*& tree, const tfileposinfo& pos) {
  walk_node_tree(pm_postprocess, tree, set_position, const_cast<tfileposinfo*>(&pos));
}

void exclude_node_flags_in_tree(tnode* tree, const tnodeflags& flags) {
  walk_node_tree(pm_postprocess, tree, exclude_flags, const_cast<tnodeflags*>(&flags));
}

void set_local_switch_in_tree(tnode* tree, tlocalswitch local_switch, bool on) {
  tswitchchange change{local_switch, on};
  walk_node_tree(pm_postprocess, tree, change_switch, &change);
}

std::int32_t count_nodes(tnode* tree) {
  node_counter = 0;
  walk_node_tree(pm_postprocess, tree, count_node, nullptr);
  return node_counter;
}

std::int32_t count_code_nodes(tnode* tree) {
  node_counter = 0;
  walk_node_tree(pm_postprocess, tree, count_code_node, nullptr);
  return node_counter;
}

// A nil tree has no side effects. The search finds assignments, calls, assembler nodes and the
// intrinsics listed in side_effect_intrinsics.
bool tree_has_side_effects(tnode* tree) { return walk_node_tree(pm_postprocess, tree, find_side_effect, nullptr); }

// Repeats whole walks until one makes no replacement, because a rewrite near the root can open up
// another one further down. pm_postandagain offers each node before and after its children, so a
// constant folded in an operand can be used by the operator in the same round. The loop ends only
// if try_simplify at some point returns nil everywhere; two rewrites that undo each other would
// keep it running.
void simplify_tree_repeatedly(tnode*& tree) {
  bool changed;
  do {
    changed = false;
    walk_node_tree(pm_postandagain, tree, simplify_node, &changed);
  } while (changed);
}

// ---------------------------------------------------------------------------
// Estimates

namespace {

// Means "too costly or unknown". It is also the largest ceiling in use, so adding it to a partial
// cost reaches the ceiling, and one operand that cannot be rated makes the operator above it
// unrated.
constexpr int not_rated = 255;

tnode* left_of(tnode* n) {
  return n->is_a(tunarynode::static_class()) ? static_cast<tunarynode*>(n)->left : nullptr;
}

tnode* right_of(tnode* n) {
  return n->is_a(tbinarynode::static_class()) ? static_cast<tbinarynode*>(n)->right : nullptr;
}

tnode* third_of(tnode* n) {
  if (n->is_a(ttertiarynode::static_class())) return static_cast<ttertiarynode*>(n)->third;
  if (n->is_a(tloopnode::static_class())) return static_cast<tloopnode*>(n)->third;
  return nullptr;
}

// The value of an argument of a chain.
tnode* argument_value(tnode* para) { return para != nullptr ? left_of(para) : nullptr; }

bool is_load_of_thread_variable(const tloadnode* load) {
  return load->symbol != nullptr && load->symbol->sym_kind == staticvarsym &&
         static_cast<const tabstractvarsym*>(load->symbol)->var_options.contains(vo_is_thread_var);
}

int tree_cost_below(tnode* tree, int ceiling);

// The cost of an intrinsic; `next` is where the walk goes on, nil to stop.
int intrinsic_cost(tinlinenode* n, int cost, int ceiling, tnode*& next) {
  // With `next` nil the caller's loop ends and the returned cost is final, so the cases that have
  // no operand to rate simply leave it so.
  next = nullptr;
  switch (n->inlinenumber) {
    case in_lo_word: case in_hi_word: case in_lo_long: case in_hi_long: case in_length_x:
    case in_assigned_x: case in_pred_x: case in_succ_x: case in_unaligned_x: case in_aligned_x:
    case in_lo_qword: case in_hi_qword: case in_prefetch_var: case in_trunc_real: case in_round_real:
    case in_frac_real: case in_int_real: case in_pi_real: case in_abs_real:
      next = n->left;
      return cost + 1;
    case in_sizeof_x: case in_typeof_x:
      // A type node as operand is not followed: tree_cost_below has no case for it and would
      // declare the whole expression not rated, although naming a type adds nothing to the cost.
      if (n->left == nullptr || n->left->nodetype != typen) next = n->left;
      return cost + 1;
    case in_inc_x: case in_dec_x: case in_include_x_y: case in_exclude_x_y: case in_assert_x_y: {
      tnode* first = n->left;
      // The arguments are rated by their values, without the extra 1 that a callparan node costs
      // in tree_cost_below. An inc of a plain local variable gives 1 for the load and 1 for the
      // operation, thus 2; a constant as second argument adds 0.
      cost += tree_cost_below(argument_value(first), ceiling - cost) + 1;
      if (cost >= ceiling) return not_rated;
      // The next argument of a chain hangs on the `right` of the previous one. With a single
      // argument it is nil, argument_value passes the nil on, and the walk ends.
      tnode* second = first != nullptr ? right_of(first) : nullptr;
      next = argument_value(second);
      return cost;
    }
    case in_typeinfo_x: case in_get_frame: case in_get_caller_addr: case in_get_caller_frame:
      return cost + 1;
    case in_abs_long:
      next = n->left;
      return cost + 3;
    case in_cos_real: case in_sqr_real: case in_sqrt_real: case in_arctan_real: case in_ln_real: case in_sin_real:
      next = n->left;
      return cost + 2;
    default:
      return not_rated;
  }
}

// The cost of `tree`, or not_rated as soon as it reaches `ceiling`: the walk
// into one side of an operator gets what is left of its caller's ceiling, so
// that a long chain is given up after a bounded walk instead of being walked
// again below each of its operators.  Follows one side iteratively and
// recurses into the other, so that a long statement list or operator chain
// does not nest calls.
int tree_cost_below(tnode* tree, int ceiling) {
  // The caller has nothing left to spend. Returning not_rated carries its sum past its own
  // ceiling, so it gives up as well.
  if (ceiling <= 0) return not_rated;
  int cost = 0;
  for (tnode* n = tree; n != nullptr;) {
    switch (n->nodetype) {
      case addn: case muln: case subn: case divn: case symdifn: case modn: case assignn:
      case ltn: case lten: case gtn: case gten: case equaln: case unequaln: case orn:
      case xorn: case shrn: case shln: case andn:
        // The operator counts before its left side is walked, so that the
        // walk down a chain runs out of ceiling.
        cost += 1;
        // Multiplication and division weigh 6 against 1 for the other operators. For a + b * c
        // with plain local variables the sum runs 1 for the addition, 2 after a, 8 after the
        // multiplication, 9 after b and 10 after c.
        if (n->nodetype == muln || n->nodetype == divn || n->nodetype == modn) cost += 5;
        if (cost >= ceiling) return not_rated;
        // The left side gets the rest of the ceiling, not the full one. `cost` is below `ceiling`
        // here because of the test just before, so the rest is positive.
        cost += tree_cost_below(left_of(n), ceiling - cost);
        if (cost >= ceiling) return not_rated;
        n = right_of(n);
        break;
      case loadn: {
        if (!n->is_a(tloadnode::static_class())) return not_rated;
        auto* load = static_cast<tloadnode*>(n);
        if (load->left != nullptr) cost += tree_cost_below(load->left, ceiling - cost);
        // A thread variable weighs 5 and other symbols 1; a parameter passed by reference adds 1
        // for the extra indirection. A `left` that could not be rated has already brought the sum
        // to at least not_rated, which the return below clamps.
        cost += is_load_of_thread_variable(load) ? 5 : 1;
        if (load->symbol != nullptr && load->symbol->sym_kind == paravarsym && load->is_reference_parameter_load())
          cost += 1;
        return cost >= not_rated ? not_rated : cost;
      }
      case subscriptn: {
        if (!n->is_a(tsubscriptnode::static_class())) return not_rated;
        auto* access = static_cast<tsubscriptnode*>(n);
        tdef* record = access->left != nullptr ? access->left->resultdef : nullptr;
        // An access through an implicit reference or one that has to pick out bits costs 2.
        // Otherwise a field whose type suits a register costs 1, and any other field adds nothing
        // beyond its record expression.
        if ((record != nullptr && is_implicit_reference_type(record)) || needs_bit_extraction(n))
          cost += 2;
        else if (access->fieldsym != nullptr && is_register_candidate_type(access->fieldsym->var_def))
          cost += 1;
        if (cost >= ceiling) return not_rated;
        n = access->left;
        break;
      }
      case derefn: case addrn: case notn:
        cost += 1;
        if (cost >= ceiling) return not_rated;
        n = left_of(n);
        break;
      case typeconvn: {
        if (!n->is_a(ttypeconvnode::static_class())) return not_rated;
        auto* conversion = static_cast<ttypeconvnode*>(n);
        tnode* operand = conversion->left;
        // Viewing a pointer as an array is free if the pointer is expected to be a constant or in
        // a register. The estimate thus depends on `expectloc` and can change once the operand's
        // location has been determined.
        bool free_view = conversion->convtype == tc_pointer_2_array && operand != nullptr &&
                         (operand->expectloc == LOC_CONSTANT || operand->expectloc == LOC_REGISTER ||
                          operand->expectloc == LOC_CREGISTER);
        if (!free_view && !conversion->leaves_value_unchanged()) cost += 1;
        if (cost >= ceiling) return not_rated;
        n = operand;
        break;
      }
      case callparan: {
        if (!n->is_a(tcallparanode::static_class())) return not_rated;
        auto* para = static_cast<tcallparanode*>(n);
        // A managed value handed to an `out` parameter makes the expression unrated. Otherwise
        // this one argument's value is rated; the arguments linked through `right` are not added
        // here.
        if (para->left != nullptr && para->left->resultdef != nullptr && para->left->resultdef->needs_managed_init() &&
            para->parameter_symbol != nullptr && para->parameter_symbol->var_spez == vs_out)
          return not_rated;
        cost += 1;
        n = para->left;
        break;
      }
      case vecn: case statementn:
        // The left side is walked by recursion and the right one by the loop. In a statement list
        // `right` is the rest of the list, so its length does not add to the call depth.
        cost += tree_cost_below(left_of(n), ceiling - cost);
        if (cost >= ceiling) return not_rated;
        n = right_of(n);
        break;
      case blockn: case labeln:
        n = left_of(n);
        break;
      case exitn:
        cost += 2;
        if (cost >= ceiling) return not_rated;
        n = left_of(n);
        break;
      case ordconstn: case pointerconstn: case niln: case tempcreaten: case tempdeleten: case nothingn:
        return cost >= not_rated ? not_rated : cost;
      case stringconstn: case setconstn: case temprefn: case loadvmtaddrn: case loadparentfpn:
        return 1;
      case realconstn:
        return 2;
      case inlinen: {
        if (!n->is_a(tinlinenode::static_class())) return not_rated;
        tnode* next = nullptr;
        // An intrinsic that cannot be rated comes back as not_rated, which is at least as high as
        // any ceiling in use, so the test below covers it too.
        cost = intrinsic_cost(static_cast<tinlinenode*>(n), cost, ceiling, next);
        if (cost >= ceiling) return not_rated;
        n = next;
        break;
      }
      default:
        return not_rated;
    }
  }
  return cost >= not_rated ? not_rated : cost;
}

}  // namespace

// The cast loses nothing, since tree_cost_below does not return more than not_rated, which is 255.
// Callers must read 255 as "no estimate" and not as a cost; a nil tree gives 0.
std::uint8_t estimate_tree_cost(tnode* tree) { return static_cast<std::uint8_t>(tree_cost_below(tree, not_rated)); }

namespace {

bool in_fpu_register(const tnode* n) {
  return n != nullptr && (n->expectloc == LOC_FPUREGISTER || n->expectloc == LOC_CFPUREGISTER);
}

// The need of the part of `tree` within `depth` levels: the deeper rest of a
// long chain counts as needing nothing more, so that the estimates taken at
// each of its operators stay within a bounded walk.
constexpr std::int32_t fpu_need_walk_depth = 64;

// Takes the maximum over the children and not their sum. At depth 0 the rest of the tree counts as
// 0, which bounds the recursion at the price of an estimate that can be too low for deeper trees.
std::int32_t fpu_register_need_within(tnode* tree, std::int32_t depth) {
  if (tree == nullptr || depth == 0) return 0;
  tnode* left = left_of(tree);
  tnode* right = right_of(tree);
  std::int32_t need = fpu_register_need_within(left, depth - 1);
  need = std::max(need, fpu_register_need_within(right, depth - 1));
  need = std::max(need, fpu_register_need_within(third_of(tree), depth - 1));
  switch (tree->nodetype) {
    case addn: case muln: case subn: case assignn: case ltn: case lten: case gtn: case gten:
    case equaln: case unequaln: case slashn:
      // An operator needs two registers for its operands and one more if its own result is
      // expected in one. With all values in such registers, a + b gives max(1, 2) + 1 = 3, and (a
      // + b) * c gives max(3, 2) + 1 = 4.
      if (in_fpu_register(left) || in_fpu_register(right)) {
        need = std::max(need, 2);
        if (in_fpu_register(tree)) ++need;
      }
      break;
    case loadn: case typeconvn: case realconstn:
      if (in_fpu_register(tree)) need = std::max(need, 1);
      break;
    case calln:
      // A call sets a fixed need that replaces whatever was found for its children.
      need = 32;
      break;
    default:
      break;
  }
  return need;
}

}  // namespace

std::int32_t estimate_fpu_register_need(tnode* tree) { return fpu_register_need_within(tree, fpu_need_walk_depth); }

// ---------------------------------------------------------------------------
// Hidden-symbol loads

tsym* find_routine_scope_symbol(std::string_view name) {
  // Outside a routine there is no scope to search; make_hidden_symbol_load turns the nil into an
  // error node.
  if (current_procinfo == nullptr) return nullptr;
  // Hidden symbols are entered as "$name", found under "name" as given.
  const shortstring lookup{name};
  // Searches the current routine and then the routines around it, so a routine nested in a method
  // finds the `self` of that method. Within one routine the local table comes first and wins over
  // a parameter of the same name.
  for (tprocdef* def = current_procinfo->procdef; def != nullptr;) {
    for (TSymtable* table : {def->local_table, def->parameter_table}) {
      if (table == nullptr) continue;
      if (TSymEntry* found = table->find_plain(lookup)) return static_cast<tsym*>(found);
    }
    TSymtable* home = def->owner;
    TDefEntry* enclosing = home != nullptr ? home->owning_def : nullptr;
    // The way outwards ends as soon as the table that holds the routine does not belong to another
    // routine, for instance at a method, whose owner is an object type.
    if (enclosing == nullptr || enclosing->def_kind != procdef) break;
    def = static_cast<tprocdef*>(enclosing);
  }
  return nullptr;
}

namespace {

// A type-checked load of the hidden symbol in its own table, or after
// error 03203 an error node.
tnode* make_hidden_symbol_load(std::string_view name, std::initializer_list<tloadnodeflag> load_flags) {
  tsym* symbol = find_routine_scope_symbol(name);
  tnode* result;
  if (symbol == nullptr) {
    emit_message_guarded(parser_e_illegal_expression);
    // Callers get a node in either case and need no test for nil; the error node stands in for the
    // expression that could not be formed.
    result = errornode_class->create_error_node();
  } else {
    // The load names the table that owns the symbol, which may be that of an enclosing routine and
    // not of the current one.
    tloadnode* load = loadnode_class->create_load(symbol, symbol->owner);
    for (tloadnodeflag f : load_flags) load->loadnodeflags.include(f);
    result = load;
  }
  check_types_in_place(result);
  return result;
}

}  // namespace

// Nil while no routine is being compiled.
tprocdef* current_routine() { return current_procinfo != nullptr ? current_procinfo->procdef : nullptr; }

tnode* make_self_load() { return make_hidden_symbol_load("self", {loadnf_is_self}); }

tnode* make_self_pointer_load() { return make_hidden_symbol_load("self", {loadnf_load_self_pointer}); }

tnode* make_result_load() { return make_hidden_symbol_load("result", {}); }

tnode* make_vmt_load() { return make_hidden_symbol_load("vmt", {}); }

// Loads the companion symbol that holds the upper bound, from the same table as the parameter
// itself. Unlike the loads above it returns nil after reporting the error, so callers have to test
// the result.
tnode* make_high_load(tparavarsym* open_array_parameter) {
  tsym* high = open_array_parameter != nullptr ? find_high_companion_symbol(open_array_parameter) : nullptr;
  if (high == nullptr) {
    emit_message_guarded(parser_e_illegal_expression);
    return nullptr;
  }
  tnode* result = loadnode_class->create_load(high, open_array_parameter->owner);
  check_types_in_place(result);
  return result;
}

// ---------------------------------------------------------------------------
// Rewrites and builders

bool is_qword_operand(const tnode* operand) {
  return operand != nullptr && operand->resultdef != nullptr && operand->resultdef->def_kind == orddef &&
         static_cast<const torddef*>(operand->resultdef)->ord_kind == u64bit;
}

tnode* make_ordinal_constant_node(const Tconstexprint& value, tdef* type, bool use_type, bool range_check,
                                  bool keep_qword) {
  // With `use_type` the given type is kept, and this is the one path on which `range_check` has an
  // effect.
  if (use_type) return ordconstnode_class->create_ordinal_constant(value, type, range_check);
  if (!value.overflow && type != nullptr && is_64bit_integer_type(type)) {
    // A 64-bit operation wraps: its result is read with the operation's
    // signedness, whatever range the computed value reached.
    Tconstexprint wrapped = value;
    // Just the signedness changes, on a copy. If a signed 64-bit addition computed
    // 9223372036854775808, one above the highest value, the same bits read as signed give
    // -9223372036854775808, which is what the operation yields at run time.
    wrapped.is_signed = static_cast<torddef*>(type)->ord_kind == s64bit;
    // With `keep_qword` an unsigned result keeps the operation's type, and its range check is off
    // because the value has already been wrapped. Without it the constant's type is chosen from
    // the value alone.
    if (keep_qword && !wrapped.is_signed) return ordconstnode_class->create_ordinal_constant(wrapped, type, false);
    return create_ordinal_constant_node(wrapped);
  }
  return create_ordinal_constant_node(value);
}

// Moves `source` into `slot` and deletes what was there. `source` may be a field inside the old
// node, as when an operator is replaced by its operand: it is set to nil before the delete, so the
// moved node is not freed along with its former parent. The two arguments must not be the same
// variable.
void replace_node_by(tnode*& slot, tnode*& source) {
  tnode* old = slot;
  slot = source;
  source = nullptr;
  delete old;
}

// ---------------------------------------------------------------------------
// Predicates and small helpers

bool is_empty_statement_tree(const tnode* tree) {
  // A nil tree counts as empty, and so does a list in which each statement is empty. The list is
  // followed by the loop, and recursion is used just for the single statements, so a long list
  // does not nest calls.
  while (tree != nullptr) {
    switch (tree->nodetype) {
      case nothingn:
        return true;
      case blockn:
        tree = static_cast<const tunarynode*>(tree)->left;
        break;
      case statementn: {
        if (!tree->is_a(tbinarynode::static_class())) return false;
        auto* element = static_cast<const tbinarynode*>(tree);
        if (!is_empty_statement_tree(element->left)) return false;
        tree = element->right;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

// Returns the slot below the conversions and not just the node, so a caller can replace the
// operand and leave the conversions around it in place. The slot may hold nil.
tnode*& skip_neutral_type_conversions(tnode*& slot) {
  tnode** at = &slot;
  while (*at != nullptr && (*at)->nodetype == typeconvn && (*at)->is_a(ttypeconvnode::static_class()) &&
         static_cast<ttypeconvnode*>(*at)->leaves_value_unchanged())
    at = &static_cast<ttypeconvnode*>(*at)->left;
  return *at;
}

// Reduces (@x)^ to x, also when such pairs are nested. Nothing is detached or freed: the node
// returned still belongs to the tree passed in, and a caller that wants to keep it must unlink it
// first.
tnode* skip_deref_address_pairs(tnode* node) {
  while (node != nullptr && node->nodetype == derefn && node->is_a(tunarynode::static_class())) {
    tnode* operand = static_cast<tunarynode*>(node)->left;
    if (operand == nullptr || operand->nodetype != addrn || !operand->is_a(tunarynode::static_class())) break;
    node = static_cast<tunarynode*>(operand)->left;
  }
  return node;
}

namespace {

// Returns the parameter if the node is a direct load of one, and nil for anything else including
// nil, which lets the predicates below skip their own checks.
const tparavarsym* loaded_parameter(const tnode* node) {
  if (node == nullptr || node->nodetype != loadn || !node->is_a(tloadnode::static_class())) return nullptr;
  tsym* symbol = static_cast<const tloadnode*>(node)->symbol;
  if (symbol == nullptr || symbol->sym_kind != paravarsym) return nullptr;
  return static_cast<const tparavarsym*>(symbol);
}

// Other multiples of eight do not count: a packed size of 24 bits gives false, as no single
// ordinary load fits it.
bool is_byte_multiple_size(asizeint bits) { return bits == 8 || bits == 16 || bits == 32 || bits == 64; }

}  // namespace

bool node_is_read_only_value(const tnode* node) {
  if (node == nullptr) return false;
  if (node_is_constant(node)) return true;
  // For a reference to a temp the flag ti_const alone decides.
  if (node->nodetype == temprefn && node->is_a(ttemprefnode::static_class())) {
    const ttempinfo* info = static_cast<const ttemprefnode*>(node)->tempinfo;
    return info != nullptr && info->flags.contains(ti_const);
  }
  const tparavarsym* parameter = loaded_parameter(node);
  return parameter != nullptr && (parameter->var_spez == vs_const || parameter->var_spez == vs_constref);
}

bool node_is_self_parameter_load(const tnode* node) {
  const tparavarsym* parameter = loaded_parameter(node);
  return parameter != nullptr && parameter->var_options.contains(vo_is_self);
}

bool needs_bit_extraction(const tnode* node) {
  if (node == nullptr) return false;
  if (node->nodetype == subscriptn && node->is_a(tsubscriptnode::static_class())) {
    auto* access = static_cast<const tsubscriptnode*>(node);
    tfieldvarsym* field = access->fieldsym;
    if (field == nullptr || access->left == nullptr || !is_bitpacked_record_type(access->left->resultdef))
      return false;
    tdef* type = field->var_def;
    if (type == nullptr || !(is_ordinal_type(type) || is_enumeration_type(type))) return false;
    // A field can be read directly if it has an ordinary size and starts on a byte boundary. In a
    // bit-packed record an 8-bit field at bit 16 needs no extraction, at bit 12 it does since 12 %
    // 8 is 4, and a 3-bit field needs it at any offset.
    return !is_byte_multiple_size(type->bits_when_packed()) || field->field_offset % 8 != 0;
  }
  if (node->nodetype == vecn && node->is_a(tvecnode::static_class())) {
    tnode* array = static_cast<const tvecnode*>(node)->left;
    if (array == nullptr || !is_bitpacked_array_type(array->resultdef)) return false;
    auto* def = static_cast<tarraydef*>(array->resultdef);
    tdef* element = def->element_def;
    if (element == nullptr || !(is_ordinal_type(element) || is_enumeration_type(element))) return false;
    // No offset test is needed for arrays: elements of 8, 16, 32 or 64 bits follow one another
    // from the start, so each begins on a byte boundary.
    return !is_byte_multiple_size(def->element_bit_size());
  }
  return false;
}

bool is_short_circuit_and_or(const tnode* node) {
  if (node == nullptr || (node->nodetype != orn && node->nodetype != andn)) return false;
  // The flag on the node takes precedence over the switch for full evaluation. The switch is read
  // from the node and not from the current settings, as those may have changed since the node was
  // made.
  return node->flags.contains(nf_short_bool) || !node->localswitches.contains(cs_full_boolean_eval);
}

// ---------------------------------------------------------------------------
// Procedure values and calls.

// The value that a procedure-variable expression names: field accesses,
// dereferences, conversions and indexing lead to it, and a block yields
// its last statement.
bool convert_procvar_to_call(tnode*& expression, bool only_in_tp_mode) {
  // Returns true just when `expression` was replaced by a call; on false it is unchanged. The
  // expression must not be nil and needs its type already, because an untyped one is refused here.
  if (expression->resultdef == nullptr || expression->resultdef->def_kind != procvardef) return false;
  if (only_in_tp_mode && !current_settings.mode_switches.contains(m_tp_procvar)) return false;
  tnode* node = expression;
  while (node != nullptr) {
    // Follows the operand that leads to the stored value. For r.handlers[i] the walk passes the
    // vecn and the subscriptn and ends at the load of r, which qualifies for a call.
    if (node->nodetype == subscriptn || node->nodetype == derefn || node->nodetype == typeconvn ||
        node->nodetype == vecn) {
      node = static_cast<tunarynode*>(node)->left;
    } else if (node->nodetype == blockn) {
      tstatementnode* last = last_statement_of_block(static_cast<tblocknode*>(node));
      node = last != nullptr ? last->left : nullptr;
    } else {
      break;
    }
  }
  if (node == nullptr || (node->nodetype != loadn && node->nodetype != calln && node->nodetype != temprefn))
    return false;
  // The whole expression, not just the node the walk ended at, becomes the procedure value of the
  // new call.
  expression = callnode_class->create_procvar_call(nullptr, expression);
  check_types_in_place(expression);
  return true;
}

void call_to_routine_load(tnode*& call) {
  if (call == nullptr || call->nodetype != calln) report_internal_error(200212251);
  auto* c = static_cast<tcallnode*>(call);
  tnode* load;
  if (c->right != nullptr) {
    // A call through a procedure value holds that value in `right`. It is taken out and the field
    // set to nil, so that deleting the call below does not free it.
    load = c->right;
    c->right = nullptr;
  } else {
    // `proc` may be nil or of another kind than a routine; the load then gets the symbol without a
    // particular routine.
    tprocdef* routine =
        c->proc != nullptr && c->proc->def_kind == procdef ? static_cast<tprocdef*>(c->proc) : nullptr;
    tloadnode* routine_load = loadnode_class->create_load_of_routine(c->routine_symbol, routine, c->routine_table);
    // The instance is copied because the original goes away with the call. A type node in its
    // place names a class and not an instance, so it is not carried over.
    if (c->methodpointer != nullptr && c->methodpointer->nodetype != typen)
      routine_load->left = copy_node_tree(c->methodpointer);
    load = routine_load;
  }
  // Everything needed has been moved or copied out by now; deleting the call earlier would leave
  // the reads above on freed memory.
  delete call;
  call = load;
  check_types_in_place(call);
}

// The field of that name in the record's own member table; a name entered
// with a leading "$" is found under that name too.
tnode* make_field_access_by_name(tnode* record_expression, std::string_view field_name) {
  if (record_expression->resultdef == nullptr) check_types_in_place(record_expression);
  tdef* type = record_expression->resultdef;
  TSymtable* members = nullptr;
  if (type != nullptr && (type->def_kind == recorddef || type->def_kind == objectdef))
    members = static_cast<tabstractrecorddef*>(type)->member_table;
  tsym* field = members != nullptr
                    ? static_cast<tsym*>(members->find_plain(symbol_lookup_name(shortstring(field_name))))
                    : nullptr;
  // A missing field is treated as a compiler fault and not as a user error, so this suits names
  // that the compiler knows to exist. The record expression becomes part of the returned node.
  if (field == nullptr || field->sym_kind != fieldvarsym) report_internal_error(2010061902);
  return subscriptnode_class->create_field_access(static_cast<tfieldvarsym*>(field), record_expression);
}

namespace {

// The class whose table an expression of the type yields: the object type
// or the referenced class; a helper or category stands for what it extends.
tobjectdef* vmt_class_of(tdef* type) {
  tdef* cls = type;
  if (cls != nullptr && cls->def_kind == classrefdef) cls = static_cast<tclassrefdef*>(cls)->pointed_def;
  if (cls == nullptr || cls->def_kind != objectdef) report_internal_error(2015052701);
  auto* object = static_cast<tobjectdef*>(cls);
  // A helper or category is replaced by the class it extends, provided that is an object type.
  // Without this step the wrong class would supply the table field and the layout.
  if ((is_helper_type(object) || is_objc_category_type(object)) && object->extended_def != nullptr &&
      object->extended_def->def_kind == objectdef)
    object = static_cast<tobjectdef*>(object->extended_def);
  return object;
}

// Whether the expression is a class reference, also one under explicit
// conversions.
bool yields_class_reference(const tnode* n) {
  // Goes down only through explicit conversions, which are unary nodes, so the cast in the loop
  // header holds. A class reference converted explicitly to another type still counts as one.
  for (; n != nullptr; n = static_cast<const tunarynode*>(n)->left) {
    if (n->resultdef != nullptr && n->resultdef->def_kind == classrefdef) return true;
    if (n->nodetype != typeconvn || !n->flags.contains(nf_explicit)) return false;
  }
  return false;
}

}  // namespace

tnode* make_checked_vmt_load(tnode* expression) {
  if (expression->resultdef == nullptr) check_types_in_place(expression);
  tdef* type = expression->resultdef;
  tobjectdef* cls = vmt_class_of(type);
  const bool class_reference = yields_class_reference(expression);
  const bool old_object = !class_reference && is_old_object_type(type);
  const tlocalswitches& switches = current_settings.local_switches;
  // The checks need one of the two switches, and they are left out for interfaces and for the C++
  // and Objective-C classes. In that case no block is made and the plain table expression is
  // returned.
  const bool checked = !is_interface_type(cls) && !is_cpp_class_type(cls) && !is_objc_class_or_protocol_type(cls) &&
                       (switches.contains(cs_check_range) || switches.contains(cs_check_object));

  tstatementnode* cursor = nullptr;
  tblocknode* block = nullptr;
  ttempcreatenode* value_temp = nullptr;
  if (checked) {
    block = create_internal_block(cursor);
    tnode* probe = expression;
    // Has to be found out before the expression is handed to the nodes below. `probe` is a copy of
    // the pointer, so looking through the conversions does not alter `expression`.
    const bool dereferenced = skip_neutral_type_conversions(probe)->nodetype == derefn;
    // An old-style object is a value, so the temp holds its address; for a class instance or class
    // reference the temp holds the value itself. Either way the expression is evaluated once,
    // although the nil test and the table load both use it.
    tdef* temp_type = old_object ? tpointerdef::shared_pointer_to(type) : type;
    tnode* initial = old_object ? addrnode_class->create_internal_address_of(expression) : expression;
    value_temp = tempcreatenode_class->create_with_initial_value(temp_type, temp_type->byte_size(), tt_persistent,
                                                                 true, initial);
    chain_statement(cursor, value_temp);
    // The address of an object variable cannot be nil, so the test is left out there. A class
    // value, a class reference or an object reached through a pointer, as in p^, can be nil and is
    // tested before its table is read.
    if (!old_object || dereferenced) {
      tnode* is_nil = taddnode::create_internal_operator(
          equaln,
          typeconvnode_class->create_internal_conversion(temprefnode_class->create_temp_ref(value_temp),
                                                         void_pointer_type),
          nilnode_class->create_nil());
      chain_statement(cursor, ifnode_class->create_if(
                                  is_nil, callnode_class->create_helper_call("kzr_objecterror", nullptr), nullptr));
    }
    // From here on `expression` refers to the temp. The original node already belongs to the
    // block, and using it again would put one node in two places of the tree.
    expression = temprefnode_class->create_temp_ref(value_temp);
    if (old_object) expression = derefnode_class->create_deref(expression);
  }

  // The table pointer: a class reference is one; an instance holds it in
  // its hidden field, or else in its first word.
  tnode* table;
  if (class_reference) {
    table = expression;
  } else if (cls->vmt_field != nullptr) {
    table = subscriptnode_class->create_field_access(cls->vmt_field, expression);
  } else {
    table = derefnode_class->create_deref(typeconvnode_class->create_explicit_conversion(
        expression, tpointerdef::shared_pointer_to(void_pointer_type)));
  }
  table = typeconvnode_class->create_explicit_conversion(table,
                                                         tpointerdef::shared_pointer_to(cls->vmt_layout_record_def()));
  // Needed before the next steps, as the temp for the table takes its type and size from
  // `resultdef`.
  check_types_in_place(table);
  if (!checked) return table;

  ttempcreatenode* table_temp = tempcreatenode_class->create_with_initial_value(
      table->resultdef, table->resultdef->byte_size(), tt_persistent, true, table);
  chain_statement(cursor, table_temp);
  tnode* check;
  // With cs_check_object the helper also gets the table of the expected class for comparison; with
  // range checks alone it gets just the table that was found.
  if (switches.contains(cs_check_object)) {
    // The table, then the class's own table; the chain's head is the last.
    tnode* arguments = callparanode_class->create_para(temprefnode_class->create_temp_ref(table_temp), nullptr);
    arguments = callparanode_class->create_para(
        loadvmtaddrnode_class->create_load_vmt_address(typenode_class->create_type_node(cls)), arguments);
    check = callnode_class->create_helper_call("kzr_check_object_ext", arguments);
  } else {
    check = callnode_class->create_helper_call(
        "kzr_check_object", callparanode_class->create_para(temprefnode_class->create_temp_ref(table_temp), nullptr));
  }
  chain_statement(cursor, check);
  chain_statement(cursor, tempdeletenode_class->create_release_to_normal(table_temp));
  chain_statement(cursor, tempdeletenode_class->create_temp_delete(value_temp));
  // A block yields its last statement, so the reference to the table must come last. The value
  // temp can be deleted before it, since the table has been copied to a temp of its own.
  chain_statement(cursor, temprefnode_class->create_temp_ref(table_temp));
  tnode* result = block;
  check_types_in_place(result);
  return result;
}

// Rebuilds an expression from a stored path. `node` is the expression so far, or nil at the start,
// and each step wraps it in a new node. A path of load r, subscript f and index 3 becomes r.f[3].
void property_access_list_to_node(tnode*& node, TSymtable* table, tpropaccesslist* list) {
  for (tpropaccesslistitem* item = list->first; item != nullptr; item = item->next) {
    switch (item->kind) {
      case sl_load: {
        record_symbol_use(item->sym);
        TSymtable* owner = table != nullptr ? table : item->sym->owner;
        // A static variable does not depend on an instance, so any expression built so far is
        // dropped and the variable is loaded from its table.
        if (item->sym->sym_kind == staticvarsym) {
          delete node;
          node = nullptr;
        } else if (node == nullptr && owner != nullptr) {
          // A member without an instance in front gets an implicit one: `self` inside an object,
          // or the expression of the `with` statement. The latter is copied, because the `with`
          // node keeps its own.
          if (owner->table_kind == ObjectSymtable) {
            node = make_self_load();
          } else if (owner->table_kind == withsymtable) {
            auto* with_expression = static_cast<tnode*>(static_cast<twithsymtable*>(owner)->with_node);
            if (with_expression != nullptr) node = copy_node_tree(with_expression);
          }
        }
        if (node == nullptr)
          node = loadnode_class->create_load(item->sym, owner);
        else
          node = subscriptnode_class->create_field_access(static_cast<tfieldvarsym*>(item->sym), node);
        break;
      }
      case sl_subscript:
        record_symbol_use(item->sym);
        node = subscriptnode_class->create_field_access(static_cast<tfieldvarsym*>(item->sym), node);
        break;
      case sl_vec:
        node = vecnode_class->create_index(node, ordconstnode_class->create_ordinal_constant(item->value, item->def, true));
        break;
      case sl_typeconv:
        node = typeconvnode_class->create_explicit_conversion(node, item->def);
        break;
      case sl_absolutetype:
        node = typeconvnode_class->create_conversion(node, item->def);
        // The flag tells this conversion from an explicit one; append_access_steps reads it to
        // store the step as sl_absolutetype again, so a path survives the way to a node and back.
        node->flags.include(nf_absolute);
        break;
      default:
        report_internal_error(200110205);
    }
  }
}

// The access path that the expression follows: loads, field accesses,
// conversions and constant indexing.
namespace {

void append_access_steps(tpropaccesslist* list, tnode* node) {
  switch (node->nodetype) {
    case loadn:
      list->append_entry(sl_load, static_cast<tloadnode*>(node)->symbol);
      break;
    case subscriptn:
      // The inner expression is appended before the step itself, here and in the cases below, so
      // the list starts at the root. For a.b[2] it holds the load of a, the subscript b and the
      // index 2, the order property_access_list_to_node expects.
      append_access_steps(list, static_cast<tsubscriptnode*>(node)->left);
      list->append_entry(sl_subscript, static_cast<tsubscriptnode*>(node)->fieldsym);
      break;
    case typeconvn:
      append_access_steps(list, static_cast<ttypeconvnode*>(node)->left);
      list->append_def_entry(node->flags.contains(nf_absolute) ? sl_absolutetype : sl_typeconv,
                             static_cast<ttypeconvnode*>(node)->targetdef);
      break;
    case vecn: {
      auto* vec = static_cast<tvecnode*>(node);
      append_access_steps(list, vec->left);
      if (vec->right->nodetype == ordconstn) {
        list->append_typed_entry(sl_vec, static_cast<tordconstnode*>(vec->right)->value, vec->right->resultdef);
      } else {
        emit_message_guarded(parser_e_illegal_expression);
        // After the error an index of 0 is stored, so the list stays complete and compilation can
        // go on to further errors.
        list->append_typed_entry(sl_vec, constexprint_from_int64(0), vec->right->resultdef);
      }
      break;
    }
    default:
      report_internal_error(200310282);
  }
}

}  // namespace

// The caller owns the list and keeps `node`, which is just read. Reporting may throw from deep
// inside the recursion, so the unfinished list is freed before the exception is passed on.
tpropaccesslist* node_to_property_access_list(tnode* node) {
  auto* list = new tpropaccesslist();
  try {
    append_access_steps(list, node);
  } catch (...) {
    delete list;
    throw;
  }
  return list;
}

bool handle_static_property_access(tsym* property, tnode*& node) {
  // False leaves `node` untouched, and the caller handles the access as a normal member. On true
  // `node` has been deleted and replaced.
  if (!property->options.contains(sp_static)) return false;
  TSymtable* home = property->owner;
  tdef* owning = home != nullptr ? static_cast<tdef*>(home->owning_def) : nullptr;
  if (owning == nullptr) report_internal_error(2026122871);

  // In a specialisation the member is reached through the class reference
  // of the code being compiled.
  if (owning->options.contains(df_specialization)) {
    for (tdef* outer = owning; outer != nullptr;
         outer = outer->owner != nullptr && is_record_or_object_table(outer->owner)
                     ? static_cast<tdef*>(outer->owner->owning_def)
                     : nullptr) {
      // The search goes from the owning type outwards through the records and objects around it.
      // If none of them is marked generic, the loop ends and the access is made by the hidden
      // symbol below.
      if (!outer->options.contains(df_generic)) continue;
      if (property->sym_kind != fieldvarsym) report_internal_error(2026122872);
      delete node;
      node = nullptr;
      // The outermost routine decides, since a nested one reaches the class through it. A routine
      // without `self` gets the table address of its own structure; otherwise `self` supplies the
      // reference.
      tprocinfo* outermost = current_procinfo != nullptr ? current_procinfo->outermost_routine() : nullptr;
      if (outermost != nullptr && outermost->procdef != nullptr && outermost->procdef->has_no_self() &&
          outermost->procdef->owner_struct != nullptr)
        node = loadvmtaddrnode_class->create_load_vmt_address(
            typenode_class->create_type_node(outermost->procdef->owner_struct));
      else
        node = make_self_load();
      node = subscriptnode_class->create_field_access(static_cast<tfieldvarsym*>(property), node);
      return true;
    }
  }

  // Otherwise through the hidden symbol that the declaration made under the
  // structure's name and the member's, whose path leads to the storage.
  shortstring name = lowercase_shortstring(qualified_structure_name(home, "_"));
  // The name must be put together exactly as at the declaration, or the lookup fails with an
  // internal error. The lowercasing applies to the structure's part; the member adds its lookup
  // name as it is.
  name.append("_");
  name.append(property->lookup_name().view());
  tsym* found = nullptr;
  TSymtable* found_table = nullptr;
  if (is_class_type(owning))
    lookup_class_member_visible_from(owning, owning, name, tsymbol_search_flags{}, found, found_table);
  else
    lookup_own_member(owning, name, found, found_table);
  // The declaration always makes it: a missing one is the compiler's fault.
  if (found == nullptr || found->sym_kind != absolutevarsym || static_cast<tabsolutevarsym*>(found)->ref == nullptr)
    report_internal_error(2026122873);
  emit_symbol_hints(found, found->options, found->deprecation_message);
  // The path of the hidden symbol starts from its own root, so the instance expression is dropped.
  // With nil for both the node and the table, each load uses the table that owns its symbol.
  delete node;
  node = nullptr;
  property_access_list_to_node(node, nullptr, static_cast<tabsolutevarsym*>(found)->ref);
  return true;
}

}  // namespace qxc
