// The structured statements: the loop base, if, while and repeat, and the
// counting loop with its lowering to a guarded repeat loop.
#include "nodes/nflw.h"

#include "driver/globals.h"
#include "driver/messageout.h"
#include "nodes/htypechk.h"
#include "nodes/nadd.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "optimise/optloop.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

// ---------------------------------------------------------------------------
// tloopnode

tloopnode::tloopnode(tnodetype nodetype, tnode* left, tnode* right, tnode* third, tnode* fourth)
    : tbinarynode(nodetype, left, right), third(third), fourth(fourth) {
  // The statement starts where its first child does, not where the scanner is now.
  if (left != nullptr) pos = left->pos;
}

tloopnode::tloopnode(tnode_empty_tag e) : tbinarynode(e) {}

tloopnode::~tloopnode() {
  delete third;
  delete fourth;
}

void tloopnode::load_from_unit_file(tnodetype t, Tcompilerqxufile& file) {
  tbinarynode::load_from_unit_file(t, file);
  third = read_node(file);
  fourth = read_node(file);
  file.read_small_set(loopflags);
}

void tloopnode::write_to_unit_file(Tcompilerqxufile& file) {
  tbinarynode::write_to_unit_file(file);
  write_node(file, third);
  write_node(file, fourth);
  file.write_small_set(loopflags);
}

void tloopnode::build_deref_data() {
  tbinarynode::build_deref_data();
  if (third != nullptr) third->build_deref_data();
  if (fourth != nullptr) fourth->build_deref_data();
}

void tloopnode::resolve_deref_data() {
  tbinarynode::resolve_deref_data();
  if (third != nullptr) third->resolve_deref_data();
  if (fourth != nullptr) fourth->resolve_deref_data();
}

// Of the loop flags only the direction matters: a loop that may run zero
// times does the same work as one known to run at least once.
bool tloopnode::compare_contents(const tnode* other) const {
  auto* o = static_cast<const tloopnode*>(other);
  return tbinarynode::compare_contents(other) &&
         loopflags.contains(lnf_backward) == o->loopflags.contains(lnf_backward) &&
         node_trees_equal(third, o->third) && node_trees_equal(fourth, o->fourth);
}

tnode* tloopnode::copy_node() const {
  auto* n = static_cast<tloopnode*>(tbinarynode::copy_node());
  if (third != nullptr) n->third = third->copy_node();
  if (fourth != nullptr) n->fourth = fourth->copy_node();
  n->loopflags = loopflags;
  return n;
}

void tloopnode::dump_tree(std::string& text) const { tbinarynode::dump_tree(text); }

void tloopnode::dump_children(std::string& text) const {
  tbinarynode::dump_children(text);
  dump_child_or_nil(text, third);
  dump_child_or_nil(text, fourth);
}

void tloopnode::set_parent_links() {
  for (tnode* child : {third, fourth}) {
    if (child == nullptr) continue;
    child->parent = this;
    child->set_parent_links();
  }
  tbinarynode::set_parent_links();
}

bool tloopnode::has_child(const tnode* node) const {
  return (node != nullptr && (node == third || node == fourth)) || tbinarynode::has_child(node);
}

// ---------------------------------------------------------------------------
// Helpers of the passes

namespace {

// The rest of a condition's check once the condition itself was checked:
// the read is recorded, and a condition of another than a boolean type gets
// an implicit conversion (which reports the type error).  False when an
// error was reported, and then the condition stays as it is.
bool finish_condition_check(tnode*& condition) {
  record_variable_access(condition, vs_read, {vsf_must_be_valid});
  if (error_already_reported) return false;
  tdef* def = condition->resultdef;
  const bool generic_parameter =
      def != nullptr && (def->def_kind == undefineddef || def->options.contains(df_genconstraint));
  if (!is_boolean_type(def) && !generic_parameter) wrap_in_type_conversion(condition, boolean_type);
  return true;
}

bool is_ordinal_constant_of_value_zero(const tnode* node) {
  return node->nodetype == ordconstn && static_cast<const tordconstnode*>(node)->value.uvalue == 0;
}

// A value that cannot change while the loop runs: a constant, a temp that
// is never written again, or a parameter passed as const or constref.
bool is_loop_invariant(const tnode* node) {
  if (node_is_constant(node)) return true;
  if (node->nodetype == temprefn)
    return get_temp_info_flags(static_cast<const ttempbasenode*>(node)).contains(ti_const);
  if (node->nodetype == loadn) {
    const tsym* symbol = static_cast<const tloadnode*>(node)->symbol;
    if (symbol != nullptr && symbol->is_a(tparavarsym::static_class())) {
      const tvarspez spez = static_cast<const tparavarsym*>(symbol)->var_spez;
      return spez == vs_const || spez == vs_constref;
    }
  }
  return false;
}

tnode* internal_assignment(tnode* target, tnode* value) {
  return assignmentnode_class->create_internal_assignment(target, value);
}

tnode* internal_step(tinlinenumber number, tnode* value) {
  return inlinenode_class->create_internal_intrinsic(number, false, callparanode_class->create_para(value, nullptr));
}

tnode* internal_comparison(tnodetype nodetype, tnode* left, tnode* right) {
  return taddnode::create_internal_operator(nodetype, left, right);
}

ttempcreatenode* persistent_temp(tdef* type) {
  return tempcreatenode_class->create_temp(type, type->byte_size(), tt_persistent, true);
}

tnode* temp_ref(const ttempcreatenode* temp) { return temprefnode_class->create_temp_ref(temp); }

}  // namespace

// ---------------------------------------------------------------------------
// twhilerepeatnode

twhilerepeatnode::twhilerepeatnode(tnode* condition, tnode* body, bool test_at_begin, bool negate)
    : tloopnode(whilerepeatn, condition, body, nullptr, nullptr) {
  if (test_at_begin) loopflags.include(lnf_testatbegin);
  if (negate) loopflags.include(lnf_checknegate);
}

twhilerepeatnode::twhilerepeatnode(tnode_empty_tag e) : tloopnode(e) {}

tnode* twhilerepeatnode::check_types() {
  resultdef = void_type;
  check_types_in_place(left);
  convert_procvar_to_call(left, true);
  // "while not c" tests c itself with the sense of the loop reversed.
  if (left->nodetype == notn) {
    auto* negation = static_cast<tunarynode*>(left);
    left = negation->left;
    negation->left = nullptr;
    delete negation;
    if (loopflags.contains(lnf_checknegate))
      loopflags.exclude(lnf_checknegate);
    else
      loopflags.include(lnf_checknegate);
  }
  if (right != nullptr) check_types_in_place(right);
  if (!finish_condition_check(left)) return nullptr;
  if (loopflags.contains(lnf_testatbegin) && right != nullptr && is_ordinal_constant_of_value_zero(left))
    emit_message_at_guarded(right->pos, cg_w_unreachable_code);
  return nullptr;
}

tnode* twhilerepeatnode::first_pass() {
  expectloc = LOC_VOID;
  first_pass_in_place(left);
  if (!error_already_reported && right != nullptr) first_pass_in_place(right);
  return nullptr;
}

// ---------------------------------------------------------------------------
// tifnode

tifnode::tifnode(tnode* condition, tnode* then_statement, tnode* else_statement)
    : tloopnode(ifn, condition, then_statement, else_statement, nullptr) {}

tifnode::tifnode(tnode_empty_tag e) : tloopnode(e) {}

tnode* tifnode::check_types() {
  resultdef = void_type;
  check_types_in_place(left);
  convert_procvar_to_call(left, true);
  if (right != nullptr) check_types_in_place(right);
  if (third != nullptr) check_types_in_place(third);
  if (!finish_condition_check(left)) return nullptr;
  // Statements the compiler made itself never warn about a branch it drops.
  return simplify_constant_if(this, !flags.contains(nf_internal));
}

tnode* tifnode::first_pass() {
  expectloc = LOC_VOID;
  first_pass_in_place(left);
  if (right != nullptr) first_pass_in_place(right);
  if (third != nullptr) first_pass_in_place(third);
  return nullptr;
}

tnode* tifnode::try_simplify(bool) { return simplify_constant_if(this, false); }

// The branch taken leaves the node; the dropped one stays in it and goes
// when the caller frees the node.
tnode* simplify_constant_if(tifnode* node, bool warn) {
  if (node->left == nullptr || node->left->nodetype != ordconstn) return nullptr;
  const bool taken = !is_ordinal_constant_of_value_zero(node->left);
  tnode*& kept = taken ? node->right : node->third;
  const tnode* dropped = taken ? node->third : node->right;
  tnode* result = kept != nullptr ? kept : nothingnode_class->create_nothing();
  kept = nullptr;
  if (warn && dropped != nullptr) emit_message_at_guarded(dropped->pos, cg_w_unreachable_code);
  return result;
}

// ---------------------------------------------------------------------------
// tfornode

tfornode::tfornode(tnode* variable, tnode* start, tnode* end, tnode* body, bool downwards)
    : tloopnode(forn, variable, start, end, body) {
  if (downwards) loopflags.include(lnf_backward);
  loopflags.include(lnf_testatbegin);
}

tfornode::tfornode(tnode_empty_tag e) : tloopnode(e) {}

tnode* tfornode::check_types() {
  resultdef = void_type;
  check_types_in_place(left);
  check_types_in_place(right);
  check_types_in_place(third);
  record_variable_access(left, vs_written, {});

  if (current_settings.optimizer_switches.contains(cs_opt_loopunroll) && fourth != nullptr &&
      !fourth->flags.contains(nf_error)) {
    check_types_in_place(fourth);
    if (tnode* simpler = fourth->try_simplify(false)) {
      delete fourth;
      fourth = simpler;
    }
    if (tnode* unrolled = unroll_for_loop(this)) {
      check_types_in_place(unrolled);
      return unrolled;
    }
  }

  // ISO mode counts in the whole base type of the variable, so that the
  // bounds of a subrange variable are not cut to the subrange.
  tdef* target = left->resultdef;
  if (current_settings.mode_switches.contains(m_iso) && target != nullptr && is_ordinal_type(target))
    target = ordinal_base_type(target);
  if (target != nullptr) {
    for (tnode** bound : {&right, &third}) {
      check_size_reducing_conversion((*bound)->pos, *bound, target);
      wrap_in_type_conversion(*bound, target);
    }
  }
  if (fourth != nullptr) check_types_in_place(fourth);
  return try_simplify(false);
}

// Constant bounds decide whether the loop runs at all.
tnode* tfornode::try_simplify(bool) {
  if (right == nullptr || third == nullptr || right->nodetype != ordconstn || third->nodetype != ordconstn)
    return nullptr;
  const Tconstexprint start = static_cast<const tordconstnode*>(right)->value;
  const Tconstexprint end = static_cast<const tordconstnode*>(third)->value;
  const bool downwards = loopflags.contains(lnf_backward);
  if (downwards ? constexprint_greater_equal(start, end) : constexprint_less_equal(start, end)) {
    loopflags.exclude(lnf_testatbegin);
    return nullptr;
  }
  return nothingnode_class->create_nothing();
}

// The counting loop becomes a repeat loop over assignments, guarded by a
// test of the bounds unless they are constant:
//   if start <= end then begin v := pred(start); repeat v := succ(v); body until v >= end end
// so that after a normal end the variable holds the end value, and a loop
// that does not run leaves it alone.  Bounds that could change (or be
// costly to compute again) are evaluated once into temps before the guard.
tnode* tfornode::first_pass() {
  expectloc = LOC_VOID;
  first_pass_in_place(left);
  first_pass_in_place(right);
  first_pass_in_place(third);
  if (fourth != nullptr) {
    first_pass_in_place(fourth);
    if (error_already_reported) return nullptr;
  }

  // The induction expressions are reduced while the loop is still one: the
  // lowered loop no longer shows its variable's steps.
  if (current_settings.optimizer_switches.contains(cs_opt_loopstrength)) {
    if (tnode* reduced = strength_reduce_for_loop(this)) return reduced;
  }

  const bool downwards = loopflags.contains(lnf_backward);
  const bool constant = right->nodetype == ordconstn && third->nodetype == ordconstn;
  // Bounds that only became constant in their first pass were not decided
  // by the type check: a loop that cannot run goes now, before the lowering
  // drops the guard of constant bounds.
  if (constant) {
    if (tnode* empty = try_simplify(false)) return empty;
  }
  const bool simple = constant && loopflags.contains(lnf_dont_mind_loopvar_on_exit) && entrylabel == nullptr;
  const bool start_in_temp =
      !constant && ((tree_has_side_effects(third) && !is_loop_invariant(right)) || estimate_tree_cost(right) >= 2);
  const bool end_in_temp = !constant && !is_loop_invariant(third);
  const tinlinenumber step = downwards ? in_pred_x : in_succ_x;
  const tinlinenumber unstep = downwards ? in_succ_x : in_pred_x;

  tstatementnode* result_cursor = nullptr;
  tstatementnode* init_cursor = nullptr;
  tstatementnode* body_cursor = nullptr;
  tblocknode* result = create_internal_block(result_cursor);
  tblocknode* init = create_internal_block(init_cursor);
  tblocknode* body = create_internal_block(body_cursor);

  ttempcreatenode* start_temp = nullptr;
  ttempcreatenode* end_temp = nullptr;
  if (start_in_temp) {
    start_temp = persistent_temp(right->resultdef);
    include_temp_info_flag(start_temp, ti_no_final_regsync);
    chain_statement(result_cursor, start_temp);
    chain_statement(result_cursor, internal_assignment(temp_ref(start_temp), copy_node_tree(right)));
  }
  if (end_in_temp) {
    end_temp = persistent_temp(third->resultdef);
    chain_statement(result_cursor, end_temp);
    chain_statement(result_cursor, internal_assignment(temp_ref(end_temp), copy_node_tree(third)));
  }
  auto start_value = [&]() { return start_temp != nullptr ? temp_ref(start_temp) : copy_node_tree(right); };
  auto end_value = [&]() { return end_temp != nullptr ? temp_ref(end_temp) : copy_node_tree(third); };
  // The loop's own variable node both reads and writes; its copies read it,
  // or write it as the target of an assignment.
  auto variable = [&]() {
    tnode* v = copy_node_tree(left);
    v->flags.exclude(nf_write);
    v->flags.exclude(nf_modify);
    return v;
  };
  auto target = [&]() {
    tnode* v = copy_node_tree(left);
    v->flags.exclude(nf_modify);
    v->flags.include(nf_write);
    return v;
  };

  if (simple) {
    chain_statement(init_cursor, internal_assignment(target(), copy_node_tree(right)));
  } else if (start_in_temp) {
    chain_statement(init_cursor, internal_assignment(target(), temp_ref(start_temp)));
    chain_statement(init_cursor, internal_assignment(target(), internal_step(unstep, variable())));
  } else {
    chain_statement(init_cursor, internal_assignment(target(), internal_step(unstep, copy_node_tree(right))));
  }
  if (entrylabel != nullptr) chain_statement(init_cursor, gotonode_class->create_goto(entrylabel->labelsym));

  if (!simple) chain_statement(body_cursor, internal_assignment(target(), internal_step(step, variable())));
  if (fourth != nullptr) {
    chain_statement(body_cursor, fourth);
    fourth = nullptr;
  }
  if (simple) chain_statement(body_cursor, internal_assignment(target(), internal_step(step, variable())));

  const tnodetype until = simple ? (downwards ? ltn : gtn) : (downwards ? lten : gten);
  chain_statement(init_cursor, whilerepeatnode_class->create_while_repeat(
                                   internal_comparison(until, variable(), end_value()), body, false, true));

  if (constant) {
    chain_statement(result_cursor, init);
  } else {
    tnode* guard = internal_comparison(downwards ? gten : lten, start_value(), end_value());
    chain_statement(result_cursor, ifnode_class->create_if(guard, init, nullptr));
    if (end_temp != nullptr) chain_statement(result_cursor, tempdeletenode_class->create_temp_delete(end_temp));
    if (start_temp != nullptr) chain_statement(result_cursor, tempdeletenode_class->create_temp_delete(start_temp));
  }
  return result;
}

// ---------------------------------------------------------------------------
// Class records and class variables

namespace {

// The generic loop constructor of each record: a node of the record's own
// class with the given kind and children and no loop flags.
tloopnode* create_loop_while(tnodetype t, tnode* left, tnode* right, tnode* third, tnode* fourth) {
  auto* n = new twhilerepeatnode(left, right, false, false);
  n->nodetype = t;
  n->third = third;
  n->fourth = fourth;
  return n;
}

tloopnode* create_loop_if(tnodetype t, tnode* left, tnode* right, tnode* third, tnode* fourth) {
  auto* n = new tifnode(left, right, third);
  n->nodetype = t;
  n->fourth = fourth;
  return n;
}

tloopnode* create_loop_for(tnodetype t, tnode* left, tnode* right, tnode* third, tnode* fourth) {
  auto* n = new tfornode(left, right, third, fourth, false);
  n->nodetype = t;
  n->loopflags = {};
  return n;
}

}  // namespace

const twhilerepeatnode_class twhilerepeatnode_class_record{
    {{twhilerepeatnode::static_class(), bare_node<twhilerepeatnode>, load_node<twhilerepeatnode>}, create_loop_while},
    [](tnode* condition, tnode* body, bool test_at_begin, bool negate) {
      return new twhilerepeatnode(condition, body, test_at_begin, negate);
    }};

const tifnode_class tifnode_class_record{
    {{tifnode::static_class(), bare_node<tifnode>, load_node<tifnode>}, create_loop_if},
    [](tnode* condition, tnode* then_statement, tnode* else_statement) {
      return new tifnode(condition, then_statement, else_statement);
    },
    [](tnode* condition, tnode* then_statement, tnode* else_statement) {
      auto* n = new tifnode(condition, then_statement, else_statement);
      n->flags.include(nf_internal);
      return n;
    }};

const tfornode_class tfornode_class_record{
    {{tfornode::static_class(), bare_node<tfornode>, load_node<tfornode>}, create_loop_for},
    [](tnode* variable, tnode* start, tnode* end, tnode* body, bool downwards) {
      return new tfornode(variable, start, end, body, downwards);
    }};

const twhilerepeatnode_class* whilerepeatnode_class = &twhilerepeatnode_class_record;
const tifnode_class* ifnode_class = &tifnode_class_record;
const tfornode_class* fornode_class = &tfornode_class_record;

}  // namespace qxc
