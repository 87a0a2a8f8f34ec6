// Data-flow analysis of a routine's node tree: which variables each
// statement defines and uses, and which are live where control reaches it;
// and the search for reads of a variable before any write.
#include "optimise/optdfa.h"

#include "codegen/procinfo.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "nodes/htypechk.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/nset.h"
#include "nodes/nutils.h"
#include "optimise/optinfo.h"
#include "optimise/optutils.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

namespace {

// Works out, backwards from the end of a routine, which variables are live at each statement, and
// then warns about those that can be read before they are written. `create_dfa_info` builds a node
// for the routine's end, links the successors and repeats `create_info` over the tree until no
// life set changes. The sets hang on the nodes' optinfo, and a variable's number in them is its
// index in the shared `nodemap`. `check_uninitialised_use` then takes each variable live at the
// start and follows the tree and the successor links to its first use. Both walks mark nodes with
// `nf_processing`, so the marks have to be cleared after each one.
toptinfo* info_of(tnode* node) { return get_node_optinfo(node); }

// An empty pair counts as not collected. A statement that touches no variable is thus walked again
// on each pass, with the same empty result.
bool collected(const toptinfo* info) { return !info->def.empty() || !info->use.empty(); }

struct tdefusecontext {
  tdfaset* use;
  tdfaset* def;
  TIndexedNodeSet* map;
};

foreachnoderesult collect_node_def_use(tnode*& node, void* arg) {
  auto& context = *static_cast<tdefusecontext*>(arg);
  switch (node->nodetype) {
    case loadn:
    case temprefn: {
      // Adding comes first, because the index read from the optinfo on the next line is the
      // variable's place in the map.
      context.map->add(node);
      const auto index = static_cast<std::uint32_t>(node->optinfo->index);
      // A modified variable is read and then written, so it goes into both sets. In `x := x + 1`
      // the two sets fill from two loads instead: the left one gives def {x}, the right one use
      // {x}.
      if (node->flags.contains(nf_modify)) {
        dfa_set_include(*context.use, index);
        dfa_set_include(*context.def, index);
      } else if (node->flags.contains(nf_write)) {
        dfa_set_include(*context.def, index);
      } else {
        dfa_set_include(*context.use, index);
      }
      break;
    }
    case tempcreaten: {
      auto* create = static_cast<ttempcreatenode*>(node);
      // Creating a temporary defines it only when there is initial code; without it, a later read
      // still counts as a read before any write.
      if (create->tempinfo != nullptr && create->tempinfo->tempinitcode != nullptr) {
        context.map->add(node);
        dfa_set_include(*context.def, static_cast<std::uint32_t>(node->optinfo->index));
      }
      break;
    }
    default: break;
  }
  return fen_false;
}

// Adds to the sets without clearing them, so that several expressions of one statement can be
// gathered by repeated calls. A missing expression adds nothing.
void collect_def_use(tnode* node, tdfaset& use, tdfaset& def, TIndexedNodeSet* map) {
  if (node == nullptr) return;
  tdefusecontext context{&use, &def, map};
  walk_node_tree(pm_postprocess, node, &collect_node_def_use, &context);
}

void collect_own_def_use(tnode* node, TIndexedNodeSet* map) {
  toptinfo* info = info_of(node);
  collect_def_use(node, info->use, info->def, map);
}

// The statement nodes of a tree keep their processing mark; the expressions
// below these kinds never get one.
const tnodetypeset expression_node_types = {addn,  muln,   subn,  divn,   assignn,    loadn,   ltn,  lten,
                                            gtn,   gten,   equaln, unequaln, orn,     slashn,  andn, subscriptn,
                                            derefn, addrn, typeconvn, calln, callparan, vecn,  notn, inlinen};

foreachnoderesult clear_processing_mark(tnode*& node, void*) {
  node->flags.exclude(nf_processing);
  // The iteration node hangs on the loop's optinfo and is no child in the tree, so the walk would
  // miss it and its mark would stay set into the next pass.
  if (node->nodetype == forn && node->optinfo != nullptr && node->optinfo->loop_iteration != nullptr)
    node->optinfo->loop_iteration->flags.exclude(nf_processing);
  // The node itself has been cleared by now; the walk merely does not go below it.
  return expression_node_types.contains(node->nodetype) ? fen_norecurse_false : fen_false;
}

const tdfaset& life_of(tnode* node) { return info_of(node)->life; }

bool routine_has_result(const tprocdef* routine) {
  return routine != nullptr && routine->result_def != nullptr && !is_void_type(routine->result_def);
}

// An instance constructor, whose result is self; a class constructor has
// neither self nor result.
bool is_constructor(const tprocdef* routine) {
  return routine != nullptr && routine->routine_kind == potype_constructor;
}

// The node kinds of exception handling: the analysis does not follow
// control through them.
foreachnoderesult find_exception_node(tnode*& node, void*) {
  switch (node->nodetype) {
    case tryexceptn:
    case tryfinallyn:
    case onn:
    case raisen:
    // `create_info` has no case for any of these kinds and would report an internal error if it
    // met one, so a tree that holds them must be kept away from the builder.
    case asmn: return fen_norecurse_true;
    default: return fen_false;
  }
}

}  // namespace

// The builder owns both objects. Successor links that lead to `resultnode` must not be followed
// once the builder is gone.
TDFABuilder::~TDFABuilder() {
  free_object(resultnode);
  free_object(nodemap);
}

// The walk returns true when it has found one of the excluded kinds, hence the negation.
bool dfa_applies_to(tnode* node) { return !walk_node_tree(pm_postprocess, node, &find_exception_node, nullptr); }

// May run again on the same builder: the node map is kept, while the node for the routine's end is
// made anew.
void TDFABuilder::create_dfa_info(tnode* node) {
  if (nodemap == nullptr) nodemap = create<TIndexedNodeSet>();
  root = node;
  tprocdef* routine = current_routine();
  free_object(resultnode);
  resultnode = nullptr;
  if (routine_has_result(routine) || is_constructor(routine)) {
    tnode* load = is_constructor(routine) ? make_self_load() : make_result_load();
    // Only a plain load can stand for the result in the sets; any other tree is freed here and
    // replaced by an empty node below.
    if (load != nullptr && load->nodetype == loadn) resultnode = load;
    else free_object(load);
  }
  if (resultnode == nullptr) {
    resultnode = nothingnode_class->create_nothing();
    info_of(resultnode);
  } else {
    // A warning about a result that is not set on the way to the end is then shown at the
    // routine's exit.
    if (current_procinfo != nullptr) resultnode->pos = current_procinfo->exit_position;
    collect_own_def_use(resultnode, nodemap);
    // The routine's end reads the result. This makes the result live backwards up to each
    // statement that writes it, and up to the start if some path writes nothing.
    info_of(resultnode)->life = info_of(resultnode)->use;
  }
  // The links have to exist before the next call, since `create_info` takes the life of a node
  // from its successor.
  set_successors(node, resultnode);
  create_life_info(node, nodemap);
}

// Each real difference sets `changed`, which makes `create_life_info` run another pass.
void TDFABuilder::update_life(tnode* n, const tdfaset& l) {
  toptinfo* info = info_of(n);
  if (dfa_set_not_equal(l, info->life)) changed = true;
  info->life = l;
}

// Live before a statement is what it reads, plus what is live after it and not written by it. For
// `a := a + b` with {a, c} live afterwards, taking out a leaves {c}, and adding the reads gives
// {a, b, c}. Writes must be taken out before reads are added, or a would be lost.
void TDFABuilder::calc_life(tnode* n) {
  toptinfo* info = info_of(n);
  tdfaset l;
  if (info->successor != nullptr) {
    dfa_set_difference(l, life_of(info->successor), info->def);
    dfa_set_include_set(l, info->use);
  } else {
    l = info->use;
  }
  // The old set stays in, so the set can only grow from pass to pass, and the number of variables
  // bounds the growth.
  dfa_set_include_set(l, info->life);
  update_life(n, l);
}

void TDFABuilder::clear_processing_marks(tnode* node) {
  if (node != nullptr) walk_node_tree(pm_postprocess, node, &clear_processing_mark, nullptr);
  // The node for the routine's end is no part of the tree and is reached through successor links,
  // so its mark needs clearing on its own.
  if (resultnode != nullptr) resultnode->flags.exclude(nf_processing);
}

// One pass is not enough with loops, because what the loop head needs reaches the end of the body
// a pass later. The last pass is the one that changes nothing.
void TDFABuilder::create_life_info(tnode* node, TIndexedNodeSet* map) {
  // A map taken over here belongs to the builder from then on and is freed by its destructor.
  if (nodemap == nullptr) nodemap = map;
  do {
    changed = false;
    create_info(node);
    // With the marks left in place, the next pass would return at its first node and end the loop
    // too early.
    clear_processing_marks(node);
  } while (changed);
}

void TDFABuilder::create_info(tnode* n) {
  if (n == nullptr || n->flags.contains(nf_processing)) return;
  toptinfo* info = info_of(n);
  // Set before any recursion: the successor of a loop body leads back to the loop, and the mark
  // ends that circle. Whoever arrives a second time uses the life worked out so far.
  n->flags.include(nf_processing);
  // The successor goes first because life flows backwards; straight code is then settled in a
  // single pass.
  if (info->successor != nullptr) create_info(info->successor);
  tprocdef* routine = current_routine();
  switch (n->nodetype) {
    case assignn:
    case loadn:
    case derefn:
    case typeconvn:
    case temprefn:
    case calln:
    case inlinen:
    case asn:
      if (!collected(info)) collect_own_def_use(n, nodemap);
      calc_life(n);
      break;
    case statementn: {
      tnode* statement = static_cast<tstatementnode*>(n)->left;
      create_info(statement);
      // The set is copied without `update_life`, since a change was already noted when the inner
      // statement was updated. An empty statement has no sets of its own and passes on the life of
      // its successor.
      if (statement != nullptr) info->life = life_of(statement);
      else calc_life(n);
      break;
    }
    case blockn: {
      create_info(static_cast<tblocknode*>(n)->left);
      // Nothing is taken from the inner statement directly. The block's life is what it had plus
      // what is live at its successor, so it depends on the link that `set_successors` gave it.
      tdfaset l = info->life;
      if (info->successor != nullptr) dfa_set_include_set(l, life_of(info->successor));
      update_life(n, l);
      break;
    }
    case ifn: {
      auto* node = static_cast<tifnode*>(n);
      if (!collected(info)) collect_def_use(node->left, info->use, info->def, nodemap);
      create_info(node->right);
      create_info(node->third);
      tdfaset l = info->life;
      // With a branch missing, control can go straight on to the successor. If the condition reads
      // c, the only branch needs a and the successor needs b, the result is {a, b, c}.
      const bool falls_through = node->right == nullptr || node->third == nullptr;
      if (node->right != nullptr) dfa_set_include_set(l, life_of(node->right));
      if (node->third != nullptr) dfa_set_include_set(l, life_of(node->third));
      if (falls_through && info->successor != nullptr) dfa_set_include_set(l, life_of(info->successor));
      // The condition runs before either branch, so its writes are taken out of the joined set and
      // its reads are added last.
      dfa_set_exclude_set(l, info->def);
      dfa_set_include_set(l, info->use);
      update_life(n, l);
      break;
    }
    case casen: {
      auto* node = static_cast<tcasenode*>(n);
      if (!collected(info)) collect_def_use(node->left, info->use, info->def, nodemap);
      tdfaset l = info->life;
      for (std::int32_t i = 0; i < node->blocks->count; ++i) {
        if (auto* block = static_cast<pcaseblock>(node->blocks->item_at(i)); block != nullptr) {
          create_info(block->statement);
          if (block->statement != nullptr) dfa_set_include_set(l, life_of(block->statement));
        }
      }
      create_info(node->else_block);
      // Without an else block, a value that matches no label goes on to the successor, whose life
      // then has to join in.
      if (node->else_block != nullptr) dfa_set_include_set(l, life_of(node->else_block));
      else if (info->successor != nullptr) dfa_set_include_set(l, life_of(info->successor));
      dfa_set_include_set(l, info->use);
      update_life(n, l);
      break;
    }
    case whilerepeatn: {
      auto* node = static_cast<twhilerepeatnode*>(n);
      if (!collected(info)) collect_def_use(node->left, info->use, info->def, nodemap);
      const bool test_at_begin = node->loopflags.contains(lnf_testatbegin);
      tdfaset l;
      if (info->successor != nullptr) dfa_set_difference(l, life_of(info->successor), info->def);
      else if (resultnode != nullptr) dfa_set_difference(l, life_of(resultnode), info->def);
      // With the test at the end, the condition is evaluated right after the body, so its reads
      // are live at the point the body leads to.
      if (!test_at_begin) dfa_set_include_set(l, info->use);
      dfa_set_include_set(l, info->life);
      // The loop head as the body's successor sees it while the body is
      // worked out.
      tdfaset saved = info->life;
      // The body reads this value through its successor link. The old set is put back afterwards
      // so that `update_life` compares with the real previous value and not with this interim one.
      info->life = l;
      create_info(node->right);
      info->life = std::move(saved);
      if (node->right != nullptr) l = life_of(node->right);
      if (test_at_begin) dfa_set_include_set(l, info->use);
      update_life(n, l);
      break;
    }
    case forn: {
      auto* node = static_cast<tfornode*>(n);
      // The iteration node stands for the point between two runs of the body. It needs a life set
      // of its own, because more is live there than before the loop.
      tnode* iteration = info->loop_iteration;
      if (iteration == nullptr) {
        iteration = info->loop_iteration = nothingnode_class->create_nothing();
      }
      info_of(iteration);
      if (!collected(info)) {
        collect_def_use(node->left, info->use, info->def, nodemap);
        collect_def_use(node->right, info->use, info->def, nodemap);
        collect_def_use(node->third, info->use, info->def, nodemap);
      }
      create_info(node->fourth);
      const bool variable_indexed = node->left != nullptr && node->left->optinfo != nullptr;
      const auto variable = variable_indexed ? static_cast<std::uint32_t>(node->left->optinfo->index) : 0;
      tdfaset l;
      if (node->fourth != nullptr) l = life_of(node->fourth);
      if (info->successor != nullptr) dfa_set_include_set(l, life_of(info->successor));
      // Between two runs the loop still needs its variable to step and compare it, even if the
      // body never reads it.
      if (variable_indexed) dfa_set_include(l, variable);
      // The body was worked out above with the iteration's earlier set. If the set grows here,
      // `changed` brings another pass in which the body sees the new one.
      update_life(iteration, l);
      l.clear();
      if (node->fourth != nullptr) l = life_of(node->fourth);
      const bool constant_bounds = node->right != nullptr && node->right->nodetype == ordconstn &&
                                   node->third != nullptr && node->third->nodetype == ordconstn;
      // Bounds known only at run time may give no run at all, so what the successor reads must be
      // live before the loop. With two constants the body is taken to run, and its writes count
      // for the code after the loop.
      if (!constant_bounds && info->successor != nullptr) dfa_set_include_set(l, life_of(info->successor));
      // The loop sets its variable before the body reads it, so it is not live in front of the
      // loop. The reads of the bounds are added afterwards, so a bound that reads the variable
      // makes it live again.
      if (variable_indexed) dfa_set_exclude(l, variable);
      dfa_set_include_set(l, info->use);
      update_life(n, l);
      break;
    }
    case exitn: {
      // Without a function result the node's life is left as it is. The sets are filled once;
      // later passes leave here as well.
      if (!routine_has_result(routine) || collected(info)) break;
      tnode* value = static_cast<texitnode*>(n)->left;
      if (value != nullptr) {
        info->def = info_of(resultnode)->def;
        collect_def_use(value, info->use, info->def, nodemap);
        calc_life(n);
      } else {
        // A bare exit reads the result just as the routine's end does, whatever follows it in the
        // text.
        info->use = info_of(resultnode)->use;
        info->life = info->use;
        changed = true;
      }
      break;
    }
    case tempcreaten:
      // A temporary's initial value reads what it is computed from.
      if (!collected(info)) collect_own_def_use(n, nodemap);
      calc_life(n);
      break;
    case labeln:
    case breakn:
    case continuen:
    case goton:
    case tempdeleten:
    // These kinds gather no reads or writes here, so they just pass on the life of their
    // successor.
    case nothingn: calc_life(n); break;
    default: report_internal_error(2007050502);
  }
}

// ---------------------------------------------------------------------------
// The search for reads before writes

namespace {

bool same_position(const tfileposinfo& a, const tfileposinfo& b) {
  return a.line == b.line && a.column == b.column && a.file_index == b.file_index &&
         a.module_index == b.module_index;
}

// State of the search for one variable; each variable starts with a fresh one, so the list of
// positions holds back repeats for that variable alone.
struct TSearchNodeInfo {
  tnode* searched_node = nullptr;
  std::vector<tfileposinfo> warned_positions;
  // Set by the first hit of an expression walk, which ends the walk.
  bool hit = false;

  bool warned_at(const tfileposinfo& pos) const {
    for (const tfileposinfo& p : warned_positions)
      if (same_position(p, pos)) return true;
    return false;
  }
};

// Whether the variable belongs to the routine being compiled.
bool is_routine_variable(const tsym* sym) {
  const tprocdef* routine = current_routine();
  if (routine == nullptr) return false;
  const auto* var = static_cast<const tabstractvarsym*>(sym);
  if (var->var_options.contains(vo_is_external)) return false;
  if (sym->owner == routine->local_table) return true;
  if (sym->owner == routine->parameter_table)
    return var->var_spez == vs_out || var->var_options.contains(vo_is_funcret);
  return false;
}

bool is_plain_variable(const tsym* sym) {
  return sym->sym_kind == staticvarsym || sym->sym_kind == localvarsym || sym->sym_kind == paravarsym;
}

void report_result_not_set(const tfileposinfo& pos, tdef* type) {
  const bool managed = type != nullptr && type->needs_managed_init();
  emit_message_at_guarded(pos, managed ? sym_w_function_result_variable_managed : sym_w_function_result_variable_does);
}

bool check_expression(TSearchNodeInfo& search, tnode* expression);
foreachnoderesult find_use_at(TSearchNodeInfo& search, tnode* x);

foreachnoderesult find_use(tnode*& node, void* arg) {
  auto& search = *static_cast<TSearchNodeInfo*>(arg);
  // After a hit the remaining nodes are passed over without a look, which leaves one report per
  // walk.
  if (search.hit) return fen_norecurse_false;
  const foreachnoderesult result = find_use_at(search, node);
  if (result == fen_true || result == fen_norecurse_true) search.hit = true;
  return result;
}

foreachnoderesult find_use_at(TSearchNodeInfo& search, tnode* x) {
  switch (x->nodetype) {
    case loadn: {
      tsym* sym = static_cast<tloadnode*>(x)->symbol;
      if (!is_plain_variable(sym) || !node_trees_equal(x, search.searched_node)) return fen_false;
      // A pure write is no read. A modification is both, and goes on to the warning.
      if (x->flags.contains(nf_write) && !x->flags.contains(nf_modify)) return fen_false;
      if (!is_routine_variable(sym)) return fen_false;
      auto* var = static_cast<tabstractvarsym*>(sym);
      if (search.warned_at(x->pos)) return fen_false;
      if (var->var_options.contains(vo_is_funcret)) {
        report_result_not_set(x->pos, var->var_def);
      } else {
        // A typed constant starts with a value, so reading it first is no mistake.
        if (var->var_options.contains(vo_is_typed_const)) return fen_false;
        const TSymtable* table = static_cast<tloadnode*>(x)->found_in_table != nullptr
                                     ? static_cast<tloadnode*>(x)->found_in_table
                                     : sym->owner;
        report_uninitialised_variable(x->pos, true, table != nullptr && table->table_kind == localsymtable,
                                      x->resultdef != nullptr && x->resultdef->needs_managed_init(),
                                      sym->source_name());
      }
      search.warned_positions.push_back(x->pos);
      return fen_norecurse_true;
    }
    case callparan: {
      auto* para = static_cast<tcallparanode*>(x);
      if (para->parameter_symbol == nullptr ||
          (para->parameter_symbol->var_spez != vs_var && para->parameter_symbol->var_spez != vs_out))
        return fen_false;
      tnode* argument = para->left;
      // Passing a field, an element or a converted view touches the variable itself, so the path
      // is followed down to its load.
      while (argument != nullptr &&
             (argument->nodetype == subscriptn || argument->nodetype == typeconvn || argument->nodetype == vecn))
        argument = static_cast<tunarynode*>(argument)->left;
      if (argument == nullptr || argument->nodetype != loadn || search.warned_at(argument->pos)) return fen_false;
      tsym* sym = static_cast<tloadnode*>(argument)->symbol;
      if (!is_plain_variable(sym) || !is_routine_variable(sym) || !node_trees_equal(argument, search.searched_node))
        return fen_false;
      // A var parameter may be read by the called routine and earns a warning. An out parameter is
      // set there, so nothing is reported; in both cases the search ends, as the variable counts
      // as set afterwards.
      if (para->parameter_symbol->var_spez == vs_var) {
        const TSymtable* table = sym->owner;
        report_uninitialised_variable(argument->pos, false, table != nullptr && table->table_kind == localsymtable,
                                      argument->resultdef != nullptr && argument->resultdef->needs_managed_init(),
                                      sym->source_name());
      }
      search.warned_positions.push_back(argument->pos);
      return fen_norecurse_true;
    }
    case orn:
    case andn: {
      auto* op = static_cast<tbinarynode*>(x);
      // The left operand is evaluated first and is searched first. The operands are walked here,
      // so both returns keep the outer walk from visiting them again.
      if (check_expression(search, op->left) || check_expression(search, op->right)) return fen_norecurse_true;
      return fen_norecurse_false;
    }
    case calln: {
      auto* call = static_cast<tcallnode*>(x);
      if (call->methodpointer == nullptr || call->methodpointer->nodetype == typen) return fen_false;
      tnode* object = call->methodpointer;
      for (;;) {
        if (object->nodetype == subscriptn || object->nodetype == vecn) {
          object = static_cast<tunarynode*>(object)->left;
        } else if (object->nodetype == typeconvn) {
          tnode* slot = object;
          tnode* inner = skip_neutral_type_conversions(slot);
          // If no conversion could be skipped, the loop has to end here, or it would look at the
          // same node forever.
          if (inner == object) break;
          object = inner;
        } else {
          break;
        }
        if (object == nullptr) return fen_false;
      }
      const bool constructor = call->proc != nullptr && call->proc->routine_kind == potype_constructor;
      tdef* type = object->resultdef;
      const bool plain_structure =
          type != nullptr && (is_record_type(type) || (is_old_object_type(type) &&
                                                       !static_cast<tobjectdef*>(type)->object_options.contains(
                                                           oo_has_virtual)));
      // A method may fill the record or plain object it is called on, so the call counts as
      // setting it and no warning is given.
      if (constructor || (node_trees_equal(object, search.searched_node) && plain_structure)) {
        search.warned_positions.push_back(object->pos);
        // The arguments are still searched, because the outer walk does not go below this call any
        // more.
        check_expression(search, call->left);
        return fen_norecurse_true;
      }
      return fen_false;
    }
    default: return fen_false;
  }
}

// May be called in the middle of another walk, from the cases for `orn`, `andn` and `calln`. The
// outer hit flag is therefore saved and restored, and the outer walk learns of a find from the
// result alone.
bool check_expression(TSearchNodeInfo& search, tnode* expression) {
  if (expression == nullptr) return false;
  const bool outer_hit = search.hit;
  search.hit = false;
  walk_node_tree(pm_postprocess, expression, &find_use, &search);
  const bool found = search.hit;
  search.hit = outer_hit;
  return found;
}

// True means that a first use was met and the search for this variable is over. The mark keeps a
// node that several paths lead to from being searched twice, and ends the circle of a loop.
bool search_node(TSearchNodeInfo& search, tnode* n) {
  if (n == nullptr || n->flags.contains(nf_processing)) return false;
  n->flags.include(nf_processing);
  toptinfo* info = info_of(n);
  const auto index = static_cast<std::uint32_t>(search.searched_node->optinfo->index);
  // If the variable is not live here, it is either written before its next read or not read again,
  // so this path needs no further steps.
  if (!dfa_set_contains(info->life, index)) return false;
  // The sets gathered earlier spare the walk through expressions that do not mention the variable.
  const bool referenced = n->nodetype != blockn && n->nodetype != statementn &&
                          (dfa_set_contains(info->use, index) || dfa_set_contains(info->def, index));
  bool found = false;
  auto check = [&](tnode* e) {
    if (referenced && !found && check_expression(search, e)) found = true;
  };
  auto search_below = [&](tnode* child) {
    // A find in one branch also stops the search of the branches after it.
    if (!found) found = search_node(search, child);
  };
  switch (n->nodetype) {
    case assignn:
    case loadn:
    case typeconvn:
    case calln:
    case inlinen:
    case tempcreaten:
    case temprefn:
    case tempdeleten: check(n); break;
    case blockn:
    case statementn:
    case labeln: search_below(static_cast<tunarynode*>(n)->left); break;
    case ifn: {
      auto* node = static_cast<tifnode*>(n);
      check(node->left);
      search_below(node->right);
      search_below(node->third);
      break;
    }
    case whilerepeatn: {
      auto* node = static_cast<twhilerepeatnode*>(n);
      check(node->left);
      search_below(node->right);
      break;
    }
    case forn: {
      auto* node = static_cast<tfornode*>(n);
      // The loop variable in `left` is written by the loop and is not searched; the bounds are
      // evaluated before the body and so come first.
      check(node->right);
      check(node->third);
      search_below(node->fourth);
      break;
    }
    case casen: {
      auto* node = static_cast<tcasenode*>(n);
      check(node->left);
      for (std::int32_t i = 0; i < node->blocks->count; ++i)
        if (auto* block = static_cast<pcaseblock>(node->blocks->item_at(i)); block != nullptr)
          search_below(block->statement);
      search_below(node->else_block);
      break;
    }
    case exitn: {
      check(static_cast<texitnode*>(n)->left);
      const tprocdef* routine = current_routine();
      // The life of a bare exit holds nothing but the result variable, so getting past the life
      // test above means the searched variable is the result and some path has not set it.
      if (!found && routine_has_result(routine) && static_cast<texitnode*>(n)->left == nullptr &&
          !is_constructor(routine)) {
        report_result_not_set(n->pos, routine->result_def);
        search.warned_positions.push_back(n->pos);
      }
      break;
    }
    case breakn:
    case continuen:
    case goton:
    case nothingn: break;
    default: report_internal_error(2013111301);
  }
  // Children come before the successor, in the order of execution. Where both branches of an if
  // are searched without a find, the code after it is looked at once.
  if (!found) found = search_node(search, info->successor);
  return found;
}

}  // namespace

void TDFABuilder::check_and_warn(tnode* start, tnode* variable) {
  TSearchNodeInfo search;
  search.searched_node = variable;
  search_node(search, start);
  // Successor links can lead out of the part that starts at `start`, so the marks are cleared from
  // the root down when there is one.
  clear_processing_marks(root != nullptr ? root : start);
}

// Needs the life sets, so it does nothing before the builder has run. In `if c then x := 1; y :=
// x`, the last statement needs {x}, the branch needs nothing, and the missing else lets x through,
// so x is live at the start. The search for x passes the branch, where it is not live, and warns
// at the load in `y := x`.
void check_uninitialised_use(TDFABuilder* builder, tnode* start) {
  if (builder == nullptr || builder->nodemap == nullptr || start == nullptr || start->optinfo == nullptr) return;
  const tdfaset life = start->optinfo->life;
  for (std::int32_t i = 0; i < builder->nodemap->count; ++i) {
    // The position in the map is the variable's number in the sets. Not being live at the start
    // means that no path reads the variable before a write.
    if (!dfa_set_contains(life, static_cast<std::uint32_t>(i))) continue;
    tnode* variable = builder->nodemap->node_at(i);
    if (variable->nodetype == loadn) {
      tsym* sym = static_cast<tloadnode*>(variable)->symbol;
      if (sym->sym_kind == paravarsym) {
        const auto* para = static_cast<const tabstractvarsym*>(sym);
        // A var parameter brings the caller's variable with it, so its first read is left
        // unreported, unless it carries the function result.
        if (para->var_spez == vs_var && !para->var_options.contains(vo_is_funcret)) continue;
        // These hidden parameters are not variables that the source could have set, so a warning
        // about them would make no sense to the user.
        if (para->var_options.contains(vo_is_high_para) || para->var_options.contains(vo_is_self) ||
            para->var_options.contains(vo_is_result) || para->var_options.contains(vo_is_parentfp))
          continue;
      }
    }
    builder->check_and_warn(start, variable);
  }
}

}  // namespace qxc
