// Common subexpression elimination.  A subtree made only of nodes without
// side effects (an assignment or an expression such as a condition) is a
// domain: every subexpression that occurs in it more than once is evaluated
// once into a temporary, and each occurrence reads the temporary.  Records
// and arrays are shared by address.  Nothing is shared between statements.
//
// A chain of one associative operator that is no domain only because of
// some operand is re-associated, (A op B) op C into A op (B op C), so that
// its safe operands meet in one subtree, which may then be a domain.
#include "optimise/optcse.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "driver/globals.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "optimise/optbase.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

namespace {

// Block, statement and call node types are absent, so a safe subtree cannot reach past one
// assignment or one expression. optimize_cse_domain also reads this table on its own: loadn,
// inlinen and callparan are not in it, so they can lie inside a domain but do not start one.
const tnodetypeset cse_safe_node_types = {
    addn,       muln,       subn,        divn,     symdifn,    modn,       assignn,       ltn,
    lten,       gtn,        gten,        equaln,   unequaln,   inn,        orn,           xorn,
    shrn,       shln,       slashn,      andn,     subscriptn, derefn,     addrn,         ordconstn,
    typeconvn,  realconstn, unaryminusn, vecn,     pointerconstn, stringconstn, notn,     niln,
    setelementn, setconstn, isn,         asn,      starstarn,  temprefn,   nothingn,      loadparentfpn};

// An inline routine that is not listed makes its own node unsafe, and through note_subtree_facts
// each tree that contains it.
const tinlinenumberset cse_safe_inline_numbers = {
    in_length_x,    in_assigned_x, in_abs_long,   in_popcnt_x,   in_trunc_real,  in_round_real,  in_exp_real,
    in_cos_real,    in_pi_real,    in_abs_real,   in_sqr_real,   in_sqrt_real,   in_arctan_real, in_ln_real,
    in_sin_real,    in_fma_single, in_fma_double, in_fma_extended, in_fma_float128};

tnode*& cse_left(tnode* node) { return static_cast<tunarynode*>(node)->left; }
tnode*& cse_right(tnode* node) { return static_cast<tbinarynode*>(node)->right; }

// Two reads of a volatile variable may give different values, so such a load must not be merged
// with another. Loads of other symbol kinds count as not volatile here.
bool is_volatile_variable_load(const tnode* node) {
  if (node->nodetype != loadn) return false;
  tsym* symbol = static_cast<const tloadnode*>(node)->symbol;
  if (symbol->sym_kind != staticvarsym && symbol->sym_kind != localvarsym && symbol->sym_kind != paravarsym)
    return false;
  return static_cast<tabstractvarsym*>(symbol)->var_options.contains(vo_volatile);
}

// Judges the node alone, not what lies below it. It only ever clears the flag behind arg, so the
// caller has to start with true. note_subtree_facts calls it directly and combines the children's
// verdicts itself.
foreachnoderesult is_cse_safe_node(tnode*& node, void* arg) {
  bool safe = cse_safe_node_types.contains(node->nodetype);
  if (!safe) {
    switch (node->nodetype) {
      case inlinen:
        safe = cse_safe_inline_numbers.contains(static_cast<tinlinenode*>(node)->inlinenumber);
        break;
      // A parameter node with a non-null right is unsafe, so the argument list of a safe inline
      // routine must consist of a single parameter node.
      case callparan: safe = cse_right(node) == nullptr; break;
      case loadn: safe = !is_volatile_variable_load(node); break;
      default: break;
    }
  }
  if (safe) return fen_true;
  *static_cast<bool*>(arg) = false;
  return fen_norecurse_true;
}

// What one pass over the routine knows of every subtree, worked out bottom
// up once so that the domain tests and the candidate search stay linear:
// whether the subtree is safe, and a hash of its shape (equal trees have
// equal hashes; unequal ones mostly differ).
struct tsubtreefacts {
  // Absence means unsafe or not known. A node made during the pass is therefore treated as unsafe
  // until someone inserts it, as reassociate does for its rotated node.
  std::unordered_set<const tnode*> safe;
  std::unordered_map<const tnode*, std::uint64_t> shape;
};

// Must run on a tree before it is deleted. The facts are keyed by node address, so an entry left
// behind could mark an unrelated new node as safe.
foreachnoderesult forget_subtree_facts(tnode*& node, void* arg) {
  auto& facts = *static_cast<tsubtreefacts*>(arg);
  facts.safe.erase(node);
  facts.shape.erase(node);
  return fen_false;
}

// Collects only the direct children: list_child lets the walk go on from the parent itself and
// stops it at each node below.
struct tchildlist {
  tnode* parent;
  std::vector<tnode*> children;
};

foreachnoderesult list_child(tnode*& node, void* arg) {
  auto& list = *static_cast<tchildlist*>(arg);
  if (node == list.parent) return fen_false;
  list.children.push_back(node);
  return fen_norecurse_false;
}

// Needs the facts of the children to be there already, so the walk that calls it must visit
// children before their parent. A node is safe when its own kind is safe and each child is in the
// safe set; one unsafe leaf thus makes its whole chain of ancestors unsafe.
foreachnoderesult note_subtree_facts(tnode*& node, void* arg) {
  auto& facts = *static_cast<tsubtreefacts*>(arg);
  bool own_safe = true;
  is_cse_safe_node(node, &own_safe);
  tchildlist list{node, {}};
  walk_node_tree(pm_postprocess, node, &list_child, &list);
  bool safe = own_safe;
  // The hash takes in the node type, the result type and the children in order. The symbol of a
  // load or the value of a constant is not mixed in, so loads of two variables of one type share a
  // shape. Equal shapes are only a hint, and node_trees_equal has to confirm the match.
  std::uint64_t shape = (static_cast<std::uint64_t>(node->nodetype) + 1) * 0x9E3779B97F4A7C15ULL;
  shape ^= reinterpret_cast<std::uintptr_t>(node->resultdef) + (shape << 6) + (shape >> 2);
  for (const tnode* child : list.children) {
    if (!facts.safe.contains(child)) safe = false;
    auto found = facts.shape.find(child);
    const std::uint64_t child_shape = found != facts.shape.end() ? found->second : 0;
    shape ^= child_shape + 0x9E3779B97F4A7C15ULL + (shape << 6) + (shape >> 2);
  }
  if (safe) facts.safe.insert(node);
  facts.shape[node] = shape;
  return fen_false;
}

// The vectors run in parallel: index k means the same occurrence in each of them and is also its
// bit in available. An occurrence is entered before those inside it, and first_equal always points
// to a smaller index.
struct tcsecandidates {
  const tsubtreefacts* facts = nullptr;
  // The candidates of each shape, so that a new one is compared with the
  // likely equal ones only.
  std::unordered_map<std::uint64_t, std::vector<std::int32_t>> by_shape;
  std::vector<tnode*> candidates;
  // Address of the parent's field that holds the candidate, so that the occurrence can be replaced
  // in place.
  std::vector<tnode**> slots;
  // Index of the earlier equal occurrence, or -1 for one that has none. reuse_counts is raised at
  // that earlier index, not at the later one.
  std::vector<std::int32_t> first_equal;
  std::vector<std::int32_t> reuse_counts;
  // The candidates whose value may be reused at the current point of the walk. Operands of boolean
  // and/or switch bits off and on; a candidate that is not available is passed over even if its
  // tree is equal.
  tdfaset available;
};

bool is_array_or_record(tdef* def) { return def->def_kind == arraydef || def->def_kind == recorddef; }

// For these types the temporary holds a pointer and each occurrence becomes a dereference of it.
// Dynamic arrays are excluded and go by value.
bool shared_by_address(tdef* def) {
  return (is_array_or_record(def) || is_old_object_type(def)) && !is_dynamic_array_type(def);
}

bool is_plain_variable_load(const tnode* node) {
  if (node->nodetype != loadn) return false;
  const tsym* symbol = static_cast<const tloadnode*>(node)->symbol;
  return symbol->sym_kind == staticvarsym || symbol->sym_kind == localvarsym || symbol->sym_kind == paravarsym;
}

// Rule A: a value worth keeping in a temporary.  Values that are counted
// references are left alone: the temporary would hold a reference that the
// statement's own clean-up may release before the last read.
bool is_value_candidate(tnode*& slot) {
  tnode* node = slot;
  tdef* type = node->resultdef;
  tnode* inner = skip_neutral_type_conversions(slot);
  // A written, modified or address-taken operand stands for its storage, not its value; a
  // read-only copy in a temporary could not take its place.
  if (inner->flags.contains(nf_write) || inner->flags.contains(nf_modify) ||
      inner->flags.contains(nf_address_taken))
    return false;
  // A managed type passes only when it is shared by address, because then the temporary holds a
  // plain pointer and no counted reference.
  if (is_void_type(type) || (is_managed_type(type) && !shared_by_address(type))) return false;
  const bool register_like = is_register_candidate_type(type) || is_fpu_register_candidate_type(type);
  const bool qualifies =
      ((register_like || is_language_managed_pointer_type(type)) && !is_array_or_record(type)) ||
      is_dynamic_array_type(type) || (is_array_or_record(type) && !is_special_array_type(type) && !register_like);
  if (!qualifies) return false;
  if (node->nodetype == callparan || node->nodetype == setelementn || node->nodetype == temprefn) return false;
  if (is_plain_variable_load(inner)) {
    auto* variable = static_cast<tabstractvarsym*>(static_cast<tloadnode*>(inner)->symbol);
    // Reading a variable that may live in a register costs no more than reading the temporary
    // would. A variable that has to stay in memory goes on and may be shared.
    if ((variable->may_use_register(false) || variable->var_options.contains(vo_volatile)) &&
        estimate_tree_cost(node) <= 1)
      return false;
  }
  if (node_is_constant(node) && estimate_tree_cost(node) <= 1) return false;
  return true;
}

// Rule B: a static record, array or object, whose address never changes.
bool is_static_aggregate_load(const tnode* node) {
  tdef* type = node->resultdef;
  if (!(is_array_or_record(type) || is_old_object_type(type)) || is_dynamic_array_type(type)) return false;
  return node->nodetype == loadn && static_cast<const tloadnode*>(node)->symbol->sym_kind == staticvarsym;
}

struct tcollection {
  tcsecandidates* state;
};

foreachnoderesult collect_cse_candidates(tnode*& slot, void* arg);

// `outside`: the candidates found before the operation.
void collect_and_or_operands(tnodetype op, tnode* x, tcollection& collection, std::int32_t& low,
                             std::size_t outside) {
  tcsecandidates& state = *collection.state;
  tnode*& left = cse_left(x);
  if (left->nodetype == op && is_boolean_type(left->resultdef))
    collect_and_or_operands(op, left, collection, low, outside);
  else
    walk_node_tree(pm_postprocess, left, &collect_cse_candidates, &collection);
  // The innermost call sets low first and the outer ones see larger counts, so the minimum keeps
  // the innermost value.
  low = std::min(low, static_cast<std::int32_t>(state.candidates.size()));
  // A right operand may not run at all, and a shared value is computed
  // where it is first evaluated, which the code generator may place in the
  // right operand even when the tree has it before the operation: the
  // right operand shares nothing with what lies outside.
  std::vector<std::uint32_t> hidden;
  for (std::size_t i = 0; i < outside; ++i) {
    const auto k = static_cast<std::uint32_t>(i);
    // Only bits that were on are remembered. Restoring each index below outside would bring back
    // candidates that an earlier and/or had withdrawn for good.
    if (!dfa_set_contains(state.available, k)) continue;
    dfa_set_exclude(state.available, k);
    hidden.push_back(k);
  }
  walk_node_tree(pm_postprocess, cse_right(x), &collect_cse_candidates, &collection);
  for (const std::uint32_t k : hidden) dfa_set_include(state.available, k);
}

// Runs on a node before its children, so the largest repeated subtree is found first. On a match
// the walk does not go below the occurrence, which will be replaced as a whole; hence no slot ever
// points into a tree that optimise_domain deletes.
foreachnoderesult collect_cse_candidates(tnode*& slot, void* arg) {
  auto& collection = *static_cast<tcollection*>(arg);
  tcsecandidates& state = *collection.state;
  tnode* node = slot;
  if (node->nodetype == callparan) {
    // The argument for an untyped const parameter stays as it is, together with everything below
    // it.
    const tparavarsym* parameter = static_cast<tcallparanode*>(node)->parameter_symbol;
    if (parameter != nullptr && parameter->var_def != nullptr && parameter->var_def->def_kind == formaldef &&
        parameter->var_spez == vs_const)
      return fen_norecurse_false;
  }
  if (node->nodetype == typeconvn && node->flags.contains(nf_absolute)) return fen_norecurse_false;
  if (node->resultdef != nullptr && (is_value_candidate(slot) || is_static_aggregate_load(node))) {
    const auto k = static_cast<std::int32_t>(state.candidates.size());
    state.candidates.push_back(node);
    state.slots.push_back(&slot);
    state.first_equal.push_back(-1);
    state.reuse_counts.push_back(0);
    dfa_set_include(state.available, static_cast<std::uint32_t>(k));
    auto shape = state.facts->shape.find(node);
    // A node without a recorded shape goes into group 0, which costs extra comparisons but cannot
    // produce a false match.
    std::vector<std::int32_t>& same_shape = state.by_shape[shape != state.facts->shape.end() ? shape->second : 0];
    for (const std::int32_t j : same_shape) {
      if (!dfa_set_contains(state.available, static_cast<std::uint32_t>(j)) ||
          !node_trees_equal(state.candidates[j], node))
        continue;
      state.first_equal[k] = state.first_equal[j] >= 0 ? state.first_equal[j] : j;
      ++state.reuse_counts[j];
      return fen_norecurse_false;
    }
    // Reached only without a match, so the list holds first occurrences. It can hold equal trees
    // when one of them was not available to the other, as with the two sides of separate and/or
    // operands.
    same_shape.push_back(k);
  }
  // Only the boolean form is special. A bitwise and/or evaluates both operands and is walked like
  // any other operator.
  if ((node->nodetype == orn || node->nodetype == andn) && cse_left(node) != nullptr &&
      is_boolean_type(cse_left(node)->resultdef)) {
    std::int32_t low = INT32_MAX;
    collect_and_or_operands(node->nodetype, node, collection, low, state.candidates.size());
    for (auto i = static_cast<std::size_t>(low); i < state.candidates.size(); ++i)
      dfa_set_exclude(state.available, static_cast<std::uint32_t>(i));
    return fen_norecurse_false;
  }
  return fen_false;
}

tnode* reference_to(ttempcreatenode* temp, bool by_address, const tfileposinfo& pos) {
  tnode* reference = temprefnode_class->create_temp_ref(temp);
  if (by_address) reference = derefnode_class->create_deref(reference);
  reference->pos = pos;
  return reference;
}

class tcsepass {
 public:
  explicit tcsepass(tstatementnode* deletions) : deletions_(deletions) {}
  void optimise_domain(tnode*& slot);

  // Filled by a walk over the whole routine before the first domain is handled, and kept up to
  // date as nodes are rotated or deleted.
  tsubtreefacts facts;

 private:
  // Cursor into one block shared by all domains, which is placed behind the routine's code.
  tstatementnode* deletions_;
};

// For (a*b) + (a*b) with a and b in registers, the candidates are 0 the sum, 1 the first product
// and 2 the second. reuse_counts is 0, 1, 0 and first_equal is -1, -1, 1. Candidate 1 moves into a
// temporary t, both products become reads of t, and the slot ends up as a block that creates t and
// then evaluates t + t. Without any repetition the tree is left as it was.
void tcsepass::optimise_domain(tnode*& slot) {
  tcsecandidates state;
  state.facts = &facts;
  tcollection collection{&state};
  walk_node_tree(pm_postprocess, slot, &collect_cse_candidates, &collection);
  const std::size_t count = state.candidates.size();
  std::vector<ttempcreatenode*> temporaries(count, nullptr);
  tnode* replacement = nullptr;
  tstatementnode* replacement_cursor = nullptr;
  tnode* creations = nullptr;
  tstatementnode* creation_cursor = nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    tnode* candidate = state.candidates[i];
    tnode*& candidate_slot = *state.slots[i];
    const tfileposinfo pos = candidate->pos;
    if (state.reuse_counts[i] > 0) {
      // The blocks are built on the first repeated value only, so a domain with nothing to share
      // gets no wrapper.
      if (replacement == nullptr) {
        replacement = create_internal_block(replacement_cursor);
        creations = create_internal_block(creation_cursor);
        chain_statement(replacement_cursor, creations);
      }
      tdef* type = candidate->resultdef;
      const bool by_address = shared_by_address(type);
      ttempcreatenode* temp = nullptr;
      if (by_address) {
        tdef* pointer = tpointerdef::shared_pointer_to(type);
        temp = tempcreatenode_class->create_with_initial_value(pointer, void_pointer_type->byte_size(),
                                                              tt_persistent, true,
                                                              addrnode_class->create_internal_address_of(candidate));
      } else {
        const bool in_register = is_register_candidate_type(type) || is_fpu_register_candidate_type(type) ||
                                 is_language_managed_pointer_type(type);
        temp = tempcreatenode_class->create_with_initial_value(type, type->byte_size(), tt_persistent, in_register,
                                                              candidate);
      }
      // The temporary gets its value at creation and is only read afterwards; for a value shared
      // by address, this holds for the pointer, not for what it points to.
      include_temp_info_flag(temp, ti_const);
      include_temp_info_flag(temp, ti_may_be_in_reg);
      temp->pos = pos;
      ttempdeletenode* deletion = tempdeletenode_class->create_temp_delete(temp);
      include_temp_info_flag(deletion, ti_cleanup_only);
      chain_statement(deletions_, deletion);
      // The candidate now belongs to the temporary as its initial value, so the slot can be
      // overwritten without freeing it. Only the later duplicates are deleted below.
      candidate_slot = reference_to(temp, by_address, pos);
      tnode* created = temp;
      first_pass_report_error(created);
      chain_statement(creation_cursor, created);
      creation_cursor->pos = pos;
      temporaries[i] = temp;
      first_pass_report_error(candidate_slot);
    } else if (state.first_equal[i] >= 0) {
      const bool by_address = shared_by_address(candidate->resultdef);
      // The first occurrence has a smaller index and a reuse count above zero, so its temporary
      // has already been made.
      temporaries[i] = temporaries[static_cast<std::size_t>(state.first_equal[i])];
      candidate_slot = reference_to(temporaries[i], by_address, pos);
      first_pass_report_error(candidate_slot);
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (state.first_equal[i] < 0) continue;
    // A node made later may get a freed node's address.
    walk_node_tree(pm_postprocess, state.candidates[i], &forget_subtree_facts, &facts);
    delete state.candidates[i];
  }
  if (replacement != nullptr) {
    // The original tree goes last, behind the creations, because it reads the temporaries.
    chain_statement(replacement_cursor, slot);
    slot = replacement;
    first_pass_report_error(slot);
  }
}

// nf_short_bool on the node wins over the cs_full_boolean_eval switch.
bool short_circuit(const tnode* node) {
  return node->flags.contains(nf_short_bool) || !node->localswitches.contains(cs_full_boolean_eval);
}

bool reassociable_type(tdef* def) {
  return is_integer_type(def) || is_single_double_or_extended_type(def) || is_single_or_double_array_type(def) ||
         is_set_type(def) || is_boolean_type(def);
}

bool without_overflow_or_range_check(const tnode* node) {
  return !node->localswitches.contains(cs_check_overflow) && !node->localswitches.contains(cs_check_range);
}

// (A op B) op C becomes A op (B op C) while B and C are safe, so that the
// walk meets B op C as a domain.
void reassociate(tnode* n, tsubtreefacts& facts) {
  const tnodetype op = n->nodetype;
  if (op != addn && op != muln && op != orn && op != andn) return;
  tnode* first_left = cse_left(n);
  if (first_left == nullptr || first_left->nodetype != op || n->resultdef == nullptr) return;
  tdef* type = n->resultdef;
  if (!reassociable_type(type)) return;
  const bool fastmath = current_settings.optimizer_switches.contains(cs_opt_fastmath);
  // Regrouping floating-point operands changes rounding and so needs cs_opt_fastmath. For integers
  // without that switch, the checks must be off on both operators: in 32 bits (-1 + 1) +
  // 2147483647 does not overflow, but 1 + 2147483647 does. Sets and and/or give the same result in
  // either grouping.
  const bool allowed = fastmath || op == orn || op == andn ||
                       (is_integer_type(type) && without_overflow_or_range_check(n) && without_overflow_or_range_check(first_left)) || is_set_type(type);
  if (!allowed) return;
  while (cse_left(n) != nullptr && cse_left(n)->nodetype == op) {
    tnode* l = cse_left(n);
    tnode* a = cse_left(l);
    tnode* b = cse_right(l);
    tnode* c = cse_right(n);
    // Here C must always be evaluated, while B may be skipped. After the rotation C would sit
    // beside B under the short-circuit operator and could be skipped too.
    if (is_boolean_type(type) && (op == orn || op == andn) && !short_circuit(n) && short_circuit(l)) break;
    if (a->resultdef != l->resultdef || l->resultdef != c->resultdef) break;
    if (!facts.safe.contains(c) || !facts.safe.contains(b)) break;
    // The rotation turns l into the inner operator and n into the outer one, so the evaluation
    // modes change places: A and B are still both evaluated, and C may still be skipped.
    if (!short_circuit(l) && short_circuit(n)) {
      if (l->localswitches.contains(cs_full_boolean_eval)) {
        n->localswitches.include(cs_full_boolean_eval);
        l->localswitches.exclude(cs_full_boolean_eval);
      }
      if (n->flags.contains(nf_short_bool)) {
        l->flags.include(nf_short_bool);
        n->flags.exclude(nf_short_bool);
      }
    }
    cse_left(l) = b;
    cse_right(l) = c;
    cse_right(n) = l;
    cse_left(n) = a;
    // The operands of l have changed, so the first pass must process it again. That pass may put
    // another node into the slot, which is why the slot is read afresh afterwards.
    l->flags.exclude(nf_pass1_done);
    first_pass_report_error(cse_right(n));
    // B op C is safe now: its operands are, and so is the operator.
    tnode* rotated = cse_right(n);
    bool own_safe = true;
    is_cse_safe_node(rotated, &own_safe);
    // Marking the new node safe lets the next round accept it as C, and lets the walk take it as a
    // domain.
    if (own_safe && facts.safe.contains(cse_left(rotated)) && facts.safe.contains(cse_right(rotated)))
      facts.safe.insert(rotated);
  }
}

// Visits a node before its children, so the largest safe tree becomes the domain. The walk then
// stays out of the block put in its place; after a rotation it goes on into the operands instead.
foreachnoderesult optimize_cse_domain(tnode*& slot, void* arg) {
  tnode* node = slot;
  if (!cse_safe_node_types.contains(node->nodetype)) return fen_false;
  auto* pass = static_cast<tcsepass*>(arg);
  if (pass->facts.safe.contains(node)) {
    pass->optimise_domain(slot);
    return fen_norecurse_true;
  }
  reassociate(node, pass->facts);
  return fen_false;
}

}  // namespace

bool eliminate_common_subexpressions(tnode*& code) {
  tstatementnode* deletion_cursor = nullptr;
  tnode* deletions = create_internal_block(deletion_cursor);
  tcsepass pass(deletion_cursor);
  // pm_preprocess handles the children before their parent, as the facts require; pm_postprocess
  // in the next walk handles the parent first. The order of the two walks matters too, since
  // without facts no node counts as safe.
  walk_node_tree(pm_preprocess, code, &note_subtree_facts, &pass.facts);
  walk_node_tree(pm_postprocess, code, &optimize_cse_domain, &pass);
  tstatementnode* cursor = nullptr;
  tnode* block = create_internal_block(cursor);
  chain_statement(cursor, code);
  // The temporaries are released behind the whole routine body rather than after the statement
  // that uses them.
  chain_statement(cursor, deletions);
  code = block;
  first_pass_report_error(code);
  return false;
}

}  // namespace qxc
