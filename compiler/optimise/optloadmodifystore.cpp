// Load-modify-store rewriting.  An assignment of x op y (or y op x for the
// commutative operators, op x for negation and not, Succ and Pred of x) to
// x becomes the intrinsic that updates x in place, also when the operation
// is done in a wider integer and narrowed back to x's type.  Nothing under
// overflow or range checking is rewritten: the in-place forms check
// nothing.
#include "optimise/optloadmodifystore.h"

#include "driver/buildcfg.h"
#include "driver/constint.h"
#include "driver/messageout.h"
#include "nodes/htypechk.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

bool unchecked(const tnode* node) {
  return !node->localswitches.contains(cs_check_overflow) && !node->localswitches.contains(cs_check_range);
}

bool plain_target(tnode* node) { return is_valid_assignment_target(node, false) && !tree_has_side_effects(node); }

bool integer(const tnode* node) { return node != nullptr && is_integer_type(node->resultdef); }

bool narrowing(const tnode* node) {
  return node->nodetype == typeconvn && static_cast<const ttypeconvnode*>(node)->convtype == tc_int_2_int;
}

tnode*& operand_of(tnode* node) { return static_cast<tunarynode*>(node)->left; }
tnode*& right_of(tnode* node) { return static_cast<tbinarynode*>(node)->right; }

// An integer of 8, 16, 32 or 64 bits, signed or not (the kinds of each
// signedness are consecutive).
bool sized_integer_kind(tdef* def, tordtype& kind) {
  if (def == nullptr || def->def_kind != orddef) return false;
  kind = static_cast<torddef*>(def)->ord_kind;
  return (kind >= u8bit && kind <= u64bit) || (kind >= s8bit && kind <= s64bit);
}

// `widening` is a conversion of `target` that the narrowing conversion
// `narrowed` takes back to an integer type of the same kind.
bool widening_of(tnode* widening, tnode* target, const tnode* narrowed) {
  if (!narrowing(widening) || !node_trees_equal(operand_of(widening), target)) return false;
  tordtype from = uvoid;
  tordtype to = uvoid;
  return sized_integer_kind(operand_of(widening)->resultdef, from) && sized_integer_kind(narrowed->resultdef, to) &&
         from == to;
}

bool is_assign_operator(tnodetype kind) {
  return kind == addn || kind == subn || kind == orn || kind == xorn || kind == andn;
}

bool is_commutative_assign_operator(tnodetype kind) { return is_assign_operator(kind) && kind != subn; }

tinlinenumber assign_intrinsic(tnodetype kind, std::int32_t error) {
  switch (kind) {
    case addn: return in_inc_x;
    case subn: return in_dec_x;
    case orn: return in_or_assign_x_y;
    case xorn: return in_xor_assign_x_y;
    case andn: return in_and_assign_x_y;
    case shln: return in_shl_assign_x_y;
    case shrn: return in_shr_assign_x_y;
    case unaryminusn: return in_neg_assign_x;
    case notn: return in_not_assign_x;
    default: report_internal_error(error);
  }
}

tinlinenumber rotate_assign_intrinsic(tinlinenumber number, std::int32_t error) {
  switch (number) {
    case in_ror_x:
    case in_ror_x_y: return in_ror_assign_x_y;
    case in_rol_x:
    case in_rol_x_y: return in_rol_assign_x_y;
    case in_sar_x:
    case in_sar_x_y: return in_sar_assign_x_y;
    default: report_internal_error(error);
  }
}

// The intrinsic of `number` updating `target` by `operand` (nil: none), its
// argument chain in the order the intrinsic's checks read it.
tnode* in_place(tinlinenumber number, tnode* target, tnode* operand) {
  tnode* arguments = nullptr;
  if (number == in_neg_assign_x || number == in_not_assign_x) {
    arguments = target;
  } else if (number == in_inc_x || number == in_dec_x) {
    arguments = callparanode_class->create_para(target, operand == nullptr ? nullptr
                                                                           : callparanode_class->create_para(operand, nullptr));
  } else {
    arguments = callparanode_class->create_para(operand, callparanode_class->create_para(target, nullptr));
  }
  return create_inline_node(number, false, arguments);
}

// Takes a part of the old tree over into the new one.
tnode* take_over(tnode*& field) {
  tnode* part = field;
  field = nullptr;
  return part;
}

tnode* converted_to(tnode* operand, tdef* def) {
  wrap_in_internal_type_conversion(operand, def);
  return operand;
}

bool is_rotate_by_one(const tnode* node) {
  if (node->nodetype != inlinen) return false;
  const tinlinenumber number = static_cast<const tinlinenode*>(node)->inlinenumber;
  return number == in_ror_x || number == in_rol_x || number == in_sar_x;
}

bool is_rotate_by_count(const tnode* node) {
  if (node->nodetype != inlinen) return false;
  const tinlinenumber number = static_cast<const tinlinenode*>(node)->inlinenumber;
  return number == in_ror_x_y || number == in_rol_x_y || number == in_sar_x_y;
}

// The value argument of a rotation by a count (the second of its chain, the
// count being the first), or nil.
tnode** rotated_value_slot(tnode* rotation) {
  tnode* chain = operand_of(rotation);
  if (chain == nullptr || chain->nodetype != callparan) return nullptr;
  tnode* second = static_cast<tcallparanode*>(chain)->right;
  if (second == nullptr || second->nodetype != callparan) return nullptr;
  return &static_cast<tcallparanode*>(second)->left;
}

tnode*& rotation_count(tnode* rotation) { return static_cast<tcallparanode*>(operand_of(rotation))->left; }

// The shapes of the i386 compiler alone: shifts, rotations and arithmetic
// shifts of x assigned to x.
tnode* rewrite_shift_or_rotate(tnode*& x, tnode* r) {
  // A shift of x.
  if ((r->nodetype == shln || r->nodetype == shrn) && unchecked(r) && node_trees_equal(operand_of(r), x) &&
      integer(operand_of(r)) && integer(right_of(r)) && plain_target(x))
    return in_place(assign_intrinsic(r->nodetype, 2017051201), take_over(x), take_over(right_of(r)));
  // A shift done wider than x.
  if (narrowing(r) && integer(r) && unchecked(r)) {
    tnode* o = operand_of(r);
    if ((o->nodetype == shln || o->nodetype == shrn) && integer(o) && unchecked(o) &&
        o->resultdef->byte_size() >= r->resultdef->byte_size() && widening_of(operand_of(o), x, r) && integer(x) &&
        integer(right_of(o)) && plain_target(x)) {
      tdef* type = x->resultdef;
      return in_place(assign_intrinsic(o->nodetype, 2017051201), take_over(x), converted_to(take_over(right_of(o)), type));
    }
  }
  // A rotation or arithmetic shift of x by one.
  tordconstnode* one = nullptr;
  if (is_rotate_by_one(r) && unchecked(r) && node_trees_equal(operand_of(r), x) && integer(x) && plain_target(x)) {
    one = ordconstnode_class->create_ordinal_constant(constexprint_from_int64(1), byte_type, false);
    return in_place(rotate_assign_intrinsic(static_cast<tinlinenode*>(r)->inlinenumber, 2017071701), take_over(x), one);
  }
  if (narrowing(r) && integer(r) && unchecked(r)) {
    tnode* o = operand_of(r);
    if (is_rotate_by_one(o) && integer(o) && o->resultdef->byte_size() == r->resultdef->byte_size() &&
        widening_of(operand_of(o), x, r) && plain_target(x)) {
      one = ordconstnode_class->create_ordinal_constant(constexprint_from_int64(1), byte_type, false);
      return in_place(rotate_assign_intrinsic(static_cast<tinlinenode*>(o)->inlinenumber, 2017071801), take_over(x), one);
    }
  }
  // A rotation or arithmetic shift of x by a count.
  if (is_rotate_by_count(r) && unchecked(r)) {
    tnode** value = rotated_value_slot(r);
    if (value != nullptr && node_trees_equal(*value, x) && integer(x) && plain_target(x))
      return in_place(rotate_assign_intrinsic(static_cast<tinlinenode*>(r)->inlinenumber, 2017071701), take_over(x),
                      take_over(rotation_count(r)));
  }
  if (narrowing(r) && integer(r) && unchecked(r)) {
    tnode* o = operand_of(r);
    if (is_rotate_by_count(o) && integer(o) && o->resultdef->byte_size() == r->resultdef->byte_size()) {
      tnode** value = rotated_value_slot(o);
      if (value != nullptr && widening_of(*value, x, r) && plain_target(x))
        return in_place(rotate_assign_intrinsic(static_cast<tinlinenode*>(o)->inlinenumber, 2017072002), take_over(x),
                        take_over(rotation_count(o)));
    }
  }
  return nullptr;
}

tnode* rewrite_negate_or_not(tnode*& x, tnode* r) {
  // Negation or not of x.
  if ((r->nodetype == unaryminusn || r->nodetype == notn) && integer(r) && unchecked(r) &&
      node_trees_equal(operand_of(r), x) && plain_target(x))
    return in_place(assign_intrinsic(r->nodetype, 2017032901), take_over(x), nullptr);
  // The same done wider than x.
  if (narrowing(r) && integer(r) && unchecked(r)) {
    tnode* o = operand_of(r);
    if ((o->nodetype == unaryminusn || o->nodetype == notn) && integer(o) && unchecked(o) &&
        o->resultdef->byte_size() >= r->resultdef->byte_size() && widening_of(operand_of(o), x, r) && integer(x) &&
        plain_target(x))
      return in_place(assign_intrinsic(o->nodetype, 2017032901), take_over(x), nullptr);
  }
  return nullptr;
}

// The widened binary shapes: r narrows an operation o of x widened.  With
// `commuted`, x is o's right operand.
tnode* rewrite_widened(tnode*& x, tnode* r, bool commuted, std::int32_t error) {
  if (!narrowing(r) || !integer(r) || !unchecked(r)) return nullptr;
  tnode* o = operand_of(r);
  const bool fits = commuted ? is_commutative_assign_operator(o->nodetype) : is_assign_operator(o->nodetype);
  if (!fits || !integer(o) || !unchecked(o) || o->resultdef->byte_size() < r->resultdef->byte_size()) return nullptr;
  tnode*& widened = commuted ? right_of(o) : operand_of(o);
  tnode*& y = commuted ? operand_of(o) : right_of(o);
  if (!widening_of(widened, x, r) || !integer(widened) || !integer(y) || !integer(x) || !plain_target(x))
    return nullptr;
  tdef* type = x->resultdef;
  return in_place(assign_intrinsic(o->nodetype, error), take_over(x), converted_to(take_over(y), type));
}

}  // namespace

tnode* rewrite_load_modify_store(tassignmentnode* assignment) {
  tnode*& x = assignment->left;
  tnode* r = assignment->right;
  if (x == nullptr || r == nullptr || !unchecked(assignment)) return nullptr;
  tnode* result = nullptr;
  // Succ and Pred of x.
  if (r->nodetype == inlinen && unchecked(r)) {
    const tinlinenumber number = static_cast<tinlinenode*>(r)->inlinenumber;
    if ((number == in_succ_x || number == in_pred_x) && node_trees_equal(operand_of(r), x) &&
        plain_target(operand_of(r)))
      result = in_place(number == in_succ_x ? in_inc_x : in_dec_x, take_over(x), nullptr);
  }
  // x op y.
  if (result == nullptr && is_assign_operator(r->nodetype) && unchecked(r) && node_trees_equal(operand_of(r), x) &&
      integer(operand_of(r)) && integer(right_of(r)) && plain_target(x))
    result = in_place(assign_intrinsic(r->nodetype, 2017032901), take_over(x), take_over(right_of(r)));
  if (result == nullptr) result = rewrite_widened(x, r, false, 2017032901);
  // y op x.
  if (result == nullptr && is_commutative_assign_operator(r->nodetype) && unchecked(r) &&
      node_trees_equal(right_of(r), x) && integer(operand_of(r)) && integer(right_of(r)) && plain_target(x))
    result = in_place(assign_intrinsic(r->nodetype, 2017032902), take_over(x), take_over(operand_of(r)));
  if (result == nullptr) result = rewrite_widened(x, r, true, 2017051101);
  if (result == nullptr && build_cpu == tbuild_cpu::i386) result = rewrite_shift_or_rotate(x, r);
  if (result == nullptr) result = rewrite_negate_or_not(x, r);
  if (result == nullptr) return nullptr;
  result->pos = assignment->pos;
  result->localswitches = assignment->localswitches;
  result->verbosity = assignment->verbosity;
  return result;
}

namespace {

foreachnoderesult rewrite_assignment_node(tnode*& node, void* arg) {
  if (node->nodetype != assignn) return fen_false;
  tnode* replacement = rewrite_load_modify_store(static_cast<tassignmentnode*>(node));
  if (replacement == nullptr) return fen_false;
  delete node;
  node = replacement;
  check_types_in_place(node);
  first_pass_report_error(node);
  *static_cast<bool*>(arg) = true;
  return fen_false;
}

}  // namespace

bool optimize_load_modify_store(tnode*& code) {
  bool changed = false;
  walk_node_tree(pm_postprocess, code, &rewrite_assignment_node, &changed);
  return changed;
}

}  // namespace qxc
