// Constant folding and simplification of binary operators: operators over
// constants become constants, and operand patterns with a cheaper
// equivalent are rewritten.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "driver/widechars.h"
#include "nodes/compinnr.h"
#include "nodes/htypechk.h"
#include "nodes/nadd.h"
#include "nodes/ncal.h"
#include "nodes/ncon.h"
#include "nodes/ninl.h"
#include "nodes/nmat.h"
#include "nodes/node.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

bool is_real_constant(const tnode* n) { return n->nodetype == realconstn; }
bool is_pointer_constant(const tnode* n) { return n->nodetype == pointerconstn; }
bool is_pointer_or_nil(const tnode* n) { return n->nodetype == pointerconstn || n->nodetype == niln; }

const Tconstexprint& value_of(const tnode* n) { return static_cast<const tordconstnode*>(n)->value; }

bool ordinal_equals(const tnode* n, std::int64_t v) {
  return constexprint_equal(value_of(n), constexprint_from_int64(v));
}

tnode* boolean_constant(bool value) {
  return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(value ? 1 : 0), boolean_type, true);
}

// The value of a constant operand of an integer, pointer or nil fold.
Tconstexprint fold_operand_value(const tnode* n, std::int32_t error_code) {
  switch (n->nodetype) {
    case ordconstn:
      return value_of(n);
    case pointerconstn:
      return constexprint_from_qword(static_cast<std::uint64_t>(static_cast<const tpointerconstnode*>(n)->value));
    case niln:
      return constexprint_from_int64(0);
    default:
      report_internal_error(error_code);
  }
}

bool compare_values(tnodetype t, const Tconstexprint& a, const Tconstexprint& b) {
  switch (t) {
    case ltn:
      return constexprint_less(a, b);
    case lten:
      return constexprint_less_equal(a, b);
    case gtn:
      return constexprint_greater(a, b);
    case gten:
      return constexprint_greater_equal(a, b);
    case equaln:
      return constexprint_equal(a, b);
    default:
      return !constexprint_equal(a, b);
  }
}

// The comparison of an ordering (negative, zero, positive) with zero.
bool compare_order(tnodetype t, std::int64_t order) {
  return compare_values(t, constexprint_from_int64(order), constexprint_from_int64(0));
}

bool is_boolean_operand(const tnode* n) { return n->resultdef != nullptr && is_boolean_type(n->resultdef); }
bool is_integer_operand(const tnode* n) { return n->resultdef != nullptr && is_integer_type(n->resultdef); }

// Whether evaluating the tree can never stop the program: no dereference
// (also none hidden in a field of a class instance), no call, no division,
// no range- or overflow-checked operation.  Only such a tree may be
// evaluated where the source guarded it by a short-circuit test.
bool cannot_fault(const tnode* n) {
  if (n == nullptr) return true;
  switch (n->nodetype) {
    case loadn:
    case ordconstn:
    case realconstn:
    case pointerconstn:
    case niln:
    case setconstn:
    case stringconstn:
      return true;
    case subscriptn: {
      const tnode* record = static_cast<const tunarynode*>(n)->left;
      if (record == nullptr || record->resultdef == nullptr || is_implicit_reference_type(record->resultdef))
        return false;
      return cannot_fault(record);
    }
    case typeconvn:
    case notn:
      if (n->localswitches.contains(cs_check_range) || n->localswitches.contains(cs_check_overflow)) return false;
      return cannot_fault(static_cast<const tunarynode*>(n)->left);
    case addn:
    case subn:
    case muln:
    case ltn:
    case lten:
    case gtn:
    case gten:
    case equaln:
    case unequaln:
    case andn:
    case orn:
    case xorn:
      if (n->localswitches.contains(cs_check_range) || n->localswitches.contains(cs_check_overflow)) return false;
      return cannot_fault(static_cast<const tbinarynode*>(n)->left) &&
             cannot_fault(static_cast<const tbinarynode*>(n)->right);
    default:
      return false;
  }
}

bool is_power_of_two_magnitude(bestreal v) {
  if (v == 0 || !std::isfinite(v)) return false;
  int exponent = 0;
  const bestreal mantissa = std::frexp(v, &exponent);
  return mantissa == 0.5 || mantissa == -0.5;
}

bool is_shift(const tnode* n) { return n->nodetype == shln || n->nodetype == shrn; }

// The bytes of a narrow string or one-byte character constant.
void narrow_bytes(const tnode* n, const char*& data, std::int32_t& length, char& single) {
  if (n->nodetype == stringconstn) {
    const auto* s = static_cast<const tstringconstnode*>(n);
    data = s->as_text();
    length = s->len;
  } else {
    single = static_cast<char>(value_of(n).uvalue & 0xff);
    data = &single;
    length = 1;
  }
}

}  // namespace

tnode* taddnode::try_simplify(bool forinline) {
  const tnodetype nt = nodetype;

  // An integer result: while inlining it keeps the operator's type, else it
  // takes the smallest integer type that holds it.
  auto integer_result = [&](const Tconstexprint& v, bool rangecheck) -> tnode* {
    if (forinline) return ordconstnode_class->create_ordinal_constant(v, resultdef, rangecheck);
    return create_ordinal_constant_node(v);
  };
  auto real_calc_type = [&]() -> tdef* {
    if (floatcalcdef != nullptr) return floatcalcdef;
    if (resultdef != nullptr && is_float_type(resultdef)) return resultdef;
    return best_real_type;
  };

  // Division by zero.
  if (nt == slashn && ((is_ordinal_constant(right) && ordinal_equals(right, 0)) ||
                       (is_real_constant(right) && static_cast<trealconstnode*>(right)->value_real == 0))) {
    if (float_constant_errors_enabled()) {
      emit_message(parser_e_division_zero);
      return realconstnode_class->create_real_constant(best_real_type, 1.0);
    }
  }

  // Two constant operands of integer, boolean, enumeration, pointer or
  // currency kind.
  {
    const bool lord = is_ordinal_constant(left);
    const bool rord = is_ordinal_constant(right);
    const bool applies =
        (node_is_integer_constant(left) && node_is_integer_constant(right)) ||
        (node_is_boolean_constant(left) && node_is_boolean_constant(right) &&
         (is_comparison(nt) || nt == orn || nt == xorn || nt == slashn || nt == andn)) ||
        (node_is_enum_constant(left) && node_is_enum_constant(right) &&
         (enum_operation_allowed(nt) || flags.contains(nf_internal))) ||
        (is_pointer_constant(left) && node_is_integer_constant(right) && (nt == addn || nt == subn)) ||
        (node_is_integer_constant(left) && is_pointer_constant(right) && nt == addn) ||
        (is_pointer_or_nil(left) && is_pointer_or_nil(right) && (nt == subn || is_comparison(nt))) ||
        (lord && rord && left->resultdef != nullptr && right->resultdef != nullptr &&
         is_currency_type(left->resultdef) && is_currency_type(right->resultdef));
    if (applies) {
      const Tconstexprint lv = fold_operand_value(left, 2002080202);
      const Tconstexprint rv = fold_operand_value(right, 2002080203);
      const bool either_pointer = is_pointer_constant(left) || is_pointer_constant(right);
      const bool left_integer = is_integer_operand(left);
      const bool range_checked = localswitches.contains(cs_check_range);
      tnode* t = nullptr;
      // Two signed operands compute in the signed range: a result beyond
      // High(Int64) is an overflow there even though a QWord could hold it.
      const bool signed_operands = lv.is_signed && rv.is_signed;
      auto overflowed = [&](const Tconstexprint& r) {
        const bool beyond_signed =
            signed_operands && !r.is_signed && r.uvalue > static_cast<std::uint64_t>(INT64_MAX);
        if (!r.overflow && !beyond_signed) return false;
        emit_message(parser_e_overflow_arithmetic_operation);
        t = create_ordinal_constant_node(constexprint_from_int64(0));
        return true;
      };
      // The sum or difference of addresses and integers.
      auto additive_result = [&](const Tconstexprint& r) -> tnode* {
        if (either_pointer) return pointerconstnode_class->create_pointer_constant(static_cast<aword>(r.uvalue), resultdef);
        if (!left_integer)
          return ordconstnode_class->create_ordinal_constant(r, resultdef, !is_enumeration_type(resultdef));
        return integer_result(r, range_checked);
      };
      switch (nt) {
        case addn: {
          const Tconstexprint r = constexprint_add(lv, rv);
          if (!overflowed(r)) t = additive_result(r);
          break;
        }
        case muln: {
          // A currency product stays currency: the type check has taken
          // the second factor 10000 out of one operand already, so the
          // product is the scaled value.  As a plain integer it would be
          // scaled once more wherever it is used as currency.
          const Tconstexprint r = constexprint_multiply(lv, rv);
          if (overflowed(r)) break;
          if (resultdef != nullptr && is_currency_type(resultdef))
            t = ordconstnode_class->create_ordinal_constant(r, resultdef, range_checked);
          else
            t = integer_result(r, range_checked);
          break;
        }
        case subn: {
          const Tconstexprint r = constexprint_subtract(lv, rv);
          if (overflowed(r)) break;
          if (is_pointer_constant(left) && is_pointer_constant(right)) {
            // The distance between two addresses is a number of bytes (the
            // type check divides it by the element size when that is not
            // one); it is an integer constant whenever the operator has an
            // integer type.
            if (resultdef != nullptr && is_ordinal_type(resultdef))
              t = ordconstnode_class->create_ordinal_constant(r, resultdef, false);
            else
              t = pointerconstnode_class->create_pointer_constant(static_cast<aword>(r.uvalue), resultdef);
          } else if (is_pointer_constant(left)) {
            t = pointerconstnode_class->create_pointer_constant(static_cast<aword>(r.uvalue), resultdef);
          } else {
            t = additive_result(r);
          }
          break;
        }
        case ltn:
        case lten:
        case gtn:
        case gten:
        case equaln:
        case unequaln:
          t = boolean_constant(compare_values(nt, lv, rv));
          break;
        case orn:
        case xorn:
        case andn: {
          const Tconstexprint r = nt == orn    ? constexprint_or(lv, rv)
                                  : nt == xorn ? constexprint_xor(lv, rv)
                                               : constexprint_and(lv, rv);
          if (!left_integer)
            t = ordconstnode_class->create_ordinal_constant(r, resultdef, true);
          else
            t = integer_result(r, false);
          break;
        }
        case slashn:
          t = realconstnode_class->create_real_constant(
              real_calc_type(), constexprint_divide_real(lv, rv));
          break;
        default:
          report_internal_error(2008022101);
      }
      if (!forinline) t->flags.include(nf_internal);
      return t;
    }
  }

  // A comparison whose outcome the operand's range fixes.
  if (is_comparison(nt)) {
    bool always_true = false;
    if (constant_comparison_outcome(this, always_true)) {
      tnode* other = is_ordinal_constant(left) ? right : left;
      if (tree_has_side_effects(other)) return nullptr;
      return boolean_constant(always_true);
    }
  }

  auto take_left = [&]() {
    tnode* n = left;
    left = nullptr;
    return n;
  };
  auto take_right = [&]() {
    tnode* n = right;
    right = nullptr;
    return n;
  };
  auto zero_of_result = [&]() {
    return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(0), resultdef, true);
  };
  auto negated = [&](tnode* operand) -> tnode* { return unaryminusnode_class->create_negate(operand); };

  // Neutral and absorbing integer constants on either side: x + 0, x * 1,
  // x * 0, 0 - x and the like.
  auto neutral_or_absorbing = [&](bool constant_on_right) -> tnode* {
    const tnode* constant = constant_on_right ? right : left;
    tnode* operand = constant_on_right ? left : right;
    if (!node_is_integer_constant(constant) || !is_integer_operand(operand)) return nullptr;
    auto take_operand = [&] { return constant_on_right ? take_left() : take_right(); };
    if (ordinal_equals(constant, 0)) {
      if (nt == addn || nt == orn || nt == xorn || (nt == subn && constant_on_right)) return take_operand();
      if (nt == subn && unaryminusnode_class != nullptr) return negated(take_operand());
      if ((nt == muln || nt == andn) &&
          (current_settings.optimizer_switches.contains(cs_opt_level4) || !tree_has_side_effects(operand)))
        return zero_of_result();
    } else if (nt == muln && ordinal_equals(constant, 1)) {
      return take_operand();
    } else if (nt == muln && ordinal_equals(constant, -1) && unaryminusnode_class != nullptr) {
      return negated(take_operand());
    }
    return nullptr;
  };
  if (tnode* t = neutral_or_absorbing(true)) return t;
  if (tnode* t = neutral_or_absorbing(false)) return t;

  if (is_real_constant(left) && is_real_constant(right)) {
    const bestreal lv = static_cast<trealconstnode*>(left)->value_real;
    const bestreal rv = static_cast<trealconstnode*>(right)->value_real;
    tnode* t = nullptr;
    switch (nt) {
      case addn:
        t = realconstnode_class->create_real_constant(real_calc_type(), lv + rv);
        break;
      case subn:
        t = realconstnode_class->create_real_constant(real_calc_type(), lv - rv);
        break;
      case muln:
        t = realconstnode_class->create_real_constant(real_calc_type(), lv * rv);
        break;
      case slashn:
        t = realconstnode_class->create_real_constant(real_calc_type(), lv / rv);
        break;
      case ltn:
        t = boolean_constant(lv < rv);
        break;
      case lten:
        t = boolean_constant(lv <= rv);
        break;
      case gtn:
        t = boolean_constant(lv > rv);
        break;
      case gten:
        t = boolean_constant(lv >= rv);
        break;
      case equaln:
        t = boolean_constant(lv == rv);
        break;
      case unequaln:
        t = boolean_constant(lv != rv);
        break;
      case starstarn: {
        bestreal power = 0;
        if (lv < 0) {
          emit_message(parser_e_invalid_floating_point_operation);
        } else if (lv > 0) {
          power = std::exp(rv * std::log(lv));
        } else {
          // 0 ** y: 1 for y = 0, 0 for a positive y, infinite for a
          // negative one, as the power function of the run time gives.
          power = std::pow(lv, rv);
        }
        t = realconstnode_class->create_real_constant(real_calc_type(), power);
        break;
      }
      default:
        report_internal_error(2008022102);
    }
    if (flags.contains(nf_is_currency)) t->flags.include(nf_is_currency);
    return t;
  }

  // Division by a constant becomes multiplication by its reciprocal: always
  // for a power of two, which is exact, otherwise only with fast math.
  if (nt == slashn && right->resultdef != nullptr && !is_currency_type(right->resultdef) &&
      !(right->resultdef->def_kind == floatdef &&
        static_cast<tfloatdef*>(right->resultdef)->float_kind == s64comp)) {
    const bool fastmath = current_settings.optimizer_switches.contains(cs_opt_fastmath);
    if (is_ordinal_constant(right) && fastmath) {
      const Tconstexprint divisor = value_of(right);
      if (!constexprint_equal(divisor, constexprint_from_int64(0))) {
        nodetype = muln;
        tnode* reciprocal = realconstnode_class->create_real_constant(
            resultdef, static_cast<bestreal>(1.0) / static_cast<bestreal>(constexprint_to_double(divisor)));
        check_types_in_place(reciprocal);
        delete right;
        right = reciprocal;
      }
      return nullptr;
    }
    if (is_real_constant(right)) {
      auto* divisor = static_cast<trealconstnode*>(right);
      if ((fastmath && std::isnormal(divisor->value_real)) || is_power_of_two_magnitude(divisor->value_real)) {
        // A new constant, so that the reciprocal is rounded to the
        // divisor's precision.
        nodetype = muln;
        tnode* reciprocal = realconstnode_class->create_real_constant(
            divisor->typedef_ != nullptr ? divisor->typedef_ : right->resultdef,
            static_cast<bestreal>(1.0) / divisor->value_real);
        check_types_in_place(reciprocal);
        delete right;
        right = reciprocal;
        return nullptr;
      }
    }
  }

  // Narrow string and character constants.  A wide string constant holds
  // units, not bytes: two of them are folded below, a mix is left to the
  // conversions.
  {
    const bool lstr = node_is_narrow_string_constant(left);
    const bool rstr = node_is_narrow_string_constant(right);
    const bool lchar = node_is_char_constant(left);
    const bool rchar = node_is_char_constant(right);
    if ((lchar && rchar) || (lstr && rchar) || (lchar && rstr) || (lstr && rstr)) {
      const char* ldata = nullptr;
      const char* rdata = nullptr;
      std::int32_t llen = 0;
      std::int32_t rlen = 0;
      char lsingle = 0;
      char rsingle = 0;
      narrow_bytes(left, ldata, llen, lsingle);
      narrow_bytes(right, rdata, rlen, rsingle);
      if (nt == addn) {
        char* buffer = new char[static_cast<std::size_t>(llen) + rlen + 1];
        std::memcpy(buffer, ldata, static_cast<std::size_t>(llen));
        std::memcpy(buffer + llen, rdata, static_cast<std::size_t>(rlen));
        buffer[llen + rlen] = 0;
        tnode* t = stringconstnode_class->create_from_buffer(buffer, llen + rlen, nullptr);
        check_types_in_place(t);
        if (resultdef != nullptr && resultdef->def_kind == stringdef && t->nodetype == stringconstn) {
          tdef* target = is_rawbytestring_type(resultdef) ? current_ansistring_type() : resultdef;
          change_string_constant_type(static_cast<tstringconstnode*>(t), target);
        }
        return t;
      }
      if (is_comparison(nt)) return boolean_constant(compare_order(nt, compare_byte_ranges(ldata, rdata, llen, rlen)));
      report_internal_error(2008022104);
    }
  }

  // Set constants.
  if (left->nodetype == setconstn && right->nodetype == setconstn &&
      static_cast<tsetconstnode*>(left)->value_set != nullptr &&
      static_cast<tsetconstnode*>(right)->value_set != nullptr) {
    const std::uint8_t* a = static_cast<tsetconstnode*>(left)->value_set;
    const std::uint8_t* b = static_cast<tsetconstnode*>(right)->value_set;
    std::uint8_t r[set_constant_bytes];
    bool a_in_b = true;
    bool b_in_a = true;
    for (int i = 0; i < set_constant_bytes; ++i) {
      a_in_b = a_in_b && (a[i] & ~b[i]) == 0;
      b_in_a = b_in_a && (b[i] & ~a[i]) == 0;
    }
    switch (nt) {
      case addn:
      case muln:
      case subn:
      case symdifn:
        for (int i = 0; i < set_constant_bytes; ++i)
          r[i] = static_cast<std::uint8_t>(nt == addn   ? a[i] | b[i]
                                           : nt == muln ? a[i] & b[i]
                                           : nt == subn ? a[i] & ~b[i]
                                                        : a[i] ^ b[i]);
        return setconstnode_class->create_set_constant(r, resultdef);
      case lten:
        return boolean_constant(a_in_b);
      case gten:
        return boolean_constant(b_in_a);
      case equaln:
        return boolean_constant(a_in_b && b_in_a);
      case unequaln:
        return boolean_constant(!(a_in_b && b_in_a));
      default:
        report_internal_error(2008022105);
    }
  }

  // A boolean constant on one side of and, or, xor.
  if (is_boolean_operand(left) && is_boolean_operand(right) && (nt == andn || nt == orn || nt == xorn)) {
    if (node_is_boolean_constant(right) && !tree_has_side_effects(left)) {
      const bool c = boolean_constant_value_of(right);
      if ((nt == andn && c) || (nt == orn && !c) || (nt == xorn && !c)) return take_left();
      if ((nt == orn && c) || (nt == andn && !c)) return take_right();
      if (nt == xorn && notnode_class != nullptr) return notnode_class->create_not(take_left());
    }
    if (node_is_boolean_constant(left) && !tree_has_side_effects(right)) {
      const bool c = boolean_constant_value_of(left);
      if ((nt == andn && c) || (nt == orn && !c) || (nt == xorn && !c)) return take_right();
      if ((nt == orn && c) || (nt == andn && !c)) return take_left();
      if (nt == xorn && notnode_class != nullptr) return notnode_class->create_not(take_right());
    }
  }

  if (current_settings.optimizer_switches.contains(cs_opt_level2)) {
    const bool same_operands =
        node_trees_equal(left, right) && !tree_has_side_effects(left) && !tree_has_side_effects(right);

    if (is_boolean_operand(left) && is_boolean_operand(right)) {
      if (same_operands && (nt == orn || nt == andn)) return take_left();
      // A cheap right operand is evaluated in full instead of jumped
      // around; that is only sound when evaluating it cannot fail where the
      // left operand would have guarded it ("p <> nil and p^.ok").
      auto flow_location = [](const tnode* n) {
        return n->expectloc == LOC_INVALID || n->expectloc == LOC_JUMP || n->expectloc == LOC_FLAGS;
      };
      if ((nt == orn || nt == andn) && !tree_has_side_effects(right) && estimate_tree_cost(right) < 3 &&
          cannot_fault(right) && !localswitches.contains(cs_full_boolean_eval) && !flow_location(left) &&
          !flow_location(right)) {
        localswitches.include(cs_full_boolean_eval);
        return copy_node_tree(this);
      }
    }

    if (current_settings.optimizer_switches.contains(cs_opt_level3) && same_operands &&
        is_integer_operand(left) && is_integer_operand(right)) {
      switch (nt) {
        case subn:
        case ltn:
        case gtn:
        case unequaln:
        case xorn:
          return zero_of_result();
        case lten:
        case gten:
        case equaln:
          return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(1), resultdef, true);
        case orn:
        case andn:
          return take_left();
        default:
          break;
      }
    }

    if (nt == muln && same_operands && left->resultdef != nullptr &&
        is_single_double_or_extended_type(left->resultdef) && right->resultdef != nullptr &&
        is_single_double_or_extended_type(right->resultdef))
      return inlinenode_class->create_intrinsic(in_sqr_real, false, callparanode_class->create_para(take_left(), nullptr));

    // (x shr c1) or (x shl c2) with c1 + c2 the width of x is a rotation.
    if (nt == orn && is_shift(left) && is_shift(right) && left->nodetype != right->nodetype) {
      auto* lshift = static_cast<tbinarynode*>(left);
      auto* rshift = static_cast<tbinarynode*>(right);
      tnode* x = lshift->left;
      if (x != nullptr && x->resultdef != nullptr && node_trees_equal(x, rshift->left) &&
          !tree_has_side_effects(x) && !tree_has_side_effects(rshift->left) &&
          node_is_integer_constant(lshift->right) && node_is_integer_constant(rshift->right)) {
        tbinarynode* shr_node = left->nodetype == shrn ? lshift : rshift;
        tbinarynode* shl_node = left->nodetype == shrn ? rshift : lshift;
        const Tconstexprint c1 = value_of(shr_node->right);
        const Tconstexprint c2 = value_of(shl_node->right);
        const Tconstexprint zero = constexprint_from_int64(0);
        // The rotation is of x's width, so both shifts must compute in it.
        const std::int64_t bits = static_cast<std::int64_t>(x->resultdef->byte_size()) * 8;
        const bool same_width = left->resultdef != nullptr && right->resultdef != nullptr &&
                                left->resultdef->byte_size() == x->resultdef->byte_size() &&
                                right->resultdef->byte_size() == x->resultdef->byte_size();
        if (same_width && constexprint_greater(c1, zero) && constexprint_greater(c2, zero) &&
            constexprint_equal(constexprint_add(c1, c2), constexprint_from_int64(bits))) {
          // The first form named by the left shift is the one built.
          tbinarynode* count_from = left->nodetype == shrn ? shr_node : shl_node;
          const tinlinenumber number = left->nodetype == shrn ? in_ror_x_y : in_rol_x_y;
          tnode* value = lshift->left;
          lshift->left = nullptr;
          tnode* count = count_from->right;
          count_from->right = nullptr;
          tnode* paras = callparanode_class->create_para(value, nullptr);
          paras = callparanode_class->create_para(count, paras);
          return inlinenode_class->create_intrinsic(number, false, paras);
        }
      }
    }
  }

  // Wide string constants.
  if (node_is_wide_string_constant(left) && node_is_wide_string_constant(right)) {
    const auto* ls = static_cast<tstringconstnode*>(left)->as_widestring();
    const auto* rs = static_cast<tstringconstnode*>(right)->as_widestring();
    if (nt == addn) {
      tcompilerwidecharptr joined = nullptr;
      widestring_create(joined);
      widestring_copy_to(ls, joined);
      widestring_append(joined, rs);
      tnode* t = stringconstnode_class->create_from_widestring(joined);
      widestring_free(joined);
      return t;
    }
    if (is_comparison(nt)) return boolean_constant(compare_order(nt, widestring_order(ls, rs)));
    report_internal_error(2008022103);
  }

  return nullptr;
}

}  // namespace qxc
