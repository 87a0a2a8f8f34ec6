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
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/ninl.h"
#include "nodes/nmat.h"
#include "nodes/node.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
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

// The operand moved out of the node, which then no longer frees it.
tnode* take_left_of(taddnode* node) {
  tnode* n = node->left;
  node->left = nullptr;
  return n;
}

tnode* take_right_of(taddnode* node) {
  tnode* n = node->right;
  node->right = nullptr;
  return n;
}

// The floating-point type a real result is computed in.
tdef* real_calc_type_of(const taddnode* node) {
  if (node->floatcalcdef != nullptr) return node->floatcalcdef;
  if (node->resultdef != nullptr && is_float_type(node->resultdef)) return node->resultdef;
  return best_real_type;
}

tnode* zero_of_result(const taddnode* node) {
  return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(0), node->resultdef, true);
}

// x / 0 with errors in constant floating-point evaluation enabled: 03138 and
// the constant 1.0.
tnode* fold_division_by_zero(taddnode* node) {
  if (node->nodetype != slashn) return nullptr;
  const tnode* divisor = node->right;
  const bool zero = (is_ordinal_constant(divisor) && ordinal_equals(divisor, 0)) ||
                    (is_real_constant(divisor) && static_cast<const trealconstnode*>(divisor)->value_real == 0);
  if (!zero || !float_constant_errors_enabled()) return nullptr;
  emit_message(parser_e_division_zero);
  return realconstnode_class->create_real_constant(best_real_type, 1.0);
}

// Whether both operands are constants that fold as integers: integer,
// boolean, enumeration, pointer or currency constants in the combinations
// the operator allows.
bool folds_as_integers(const taddnode* node) {
  const tnodetype nt = node->nodetype;
  const tnode* l = node->left;
  const tnode* r = node->right;
  return (node_is_integer_constant(l) && node_is_integer_constant(r)) ||
         (node_is_boolean_constant(l) && node_is_boolean_constant(r) &&
          (is_comparison(nt) || nt == orn || nt == xorn || nt == slashn || nt == andn)) ||
         (node_is_enum_constant(l) && node_is_enum_constant(r) &&
          (enum_operation_allowed(nt) || node->flags.contains(nf_internal))) ||
         (is_pointer_constant(l) && node_is_integer_constant(r) && (nt == addn || nt == subn)) ||
         (node_is_integer_constant(l) && is_pointer_constant(r) && nt == addn) ||
         (is_pointer_or_nil(l) && is_pointer_or_nil(r) && (nt == subn || is_comparison(nt))) ||
         (is_ordinal_constant(l) && is_ordinal_constant(r) && l->resultdef != nullptr && r->resultdef != nullptr &&
          is_currency_type(l->resultdef) && is_currency_type(r->resultdef));
}

// Two constant operands of integer, boolean, enumeration, pointer or
// currency kind.
tnode* fold_constant_operands(taddnode* node, bool forinline) {
  if (!folds_as_integers(node)) return nullptr;
  const tnodetype nt = node->nodetype;
  tdef* resultdef = node->resultdef;
  const Tconstexprint lv = fold_operand_value(node->left, 2002080202);
  const Tconstexprint rv = fold_operand_value(node->right, 2002080203);
  const bool either_pointer = is_pointer_constant(node->left) || is_pointer_constant(node->right);
  const bool left_integer = is_integer_operand(node->left);
  const bool range_checked = node->localswitches.contains(cs_check_range);
  // An integer result: while inlining it keeps the operator's type, else it
  // takes the smallest integer type that holds it.
  auto integer_result = [&](const Tconstexprint& v, bool rangecheck) -> tnode* {
    return make_ordinal_constant_node(v, resultdef, forinline, rangecheck, node->qword_operand);
  };
  tnode* t = nullptr;
  // Two signed operands compute in the signed range: a result beyond
  // High(Int64) is an overflow there even though a QWord could hold it.
  const bool signed_operands = lv.is_signed && rv.is_signed;
  auto overflowed = [&](Tconstexprint& r) {
    const bool beyond_signed = signed_operands && !r.is_signed && r.uvalue > static_cast<std::uint64_t>(INT64_MAX);
    if (!r.overflow && !beyond_signed) return false;
    // After the first pass the constants are the compiler's own (propagated
    // or unrolled values): the operation wraps in its 64 bits, as it does
    // at run time, instead of stopping the compile.
    if (forinline) {
      // Under overflow checking the operation stays, so that it raises
      // its run-time error as it does without the propagation.
      if (node->localswitches.contains(cs_check_overflow)) return true;
      // The bits of the 64-bit operation (an overflowed value holds none).
      if (r.overflow) {
        r.uvalue = nt == addn   ? lv.uvalue + rv.uvalue
                   : nt == subn ? lv.uvalue - rv.uvalue
                                : lv.uvalue * rv.uvalue;
      }
      r.overflow = false;
      r.is_signed = resultdef != nullptr && resultdef->def_kind == orddef &&
                    static_cast<torddef*>(resultdef)->ord_kind == s64bit;
      return false;
    }
    emit_message(parser_e_overflow_arithmetic_operation);
    t = create_ordinal_constant_node(constexprint_from_int64(0));
    return true;
  };
  // The sum or difference of addresses and integers.
  auto additive_result = [&](const Tconstexprint& r) -> tnode* {
    if (either_pointer) return pointerconstnode_class->create_pointer_constant(static_cast<aword>(r.uvalue), resultdef);
    if (!left_integer) return ordconstnode_class->create_ordinal_constant(r, resultdef, !is_enumeration_type(resultdef));
    return integer_result(r, range_checked);
  };
  switch (nt) {
    case addn: {
      Tconstexprint r = constexprint_add(lv, rv);
      if (!overflowed(r)) t = additive_result(r);
      break;
    }
    case muln: {
      // A currency product stays currency: the type check has taken the
      // second factor 10000 out of one operand already, so the product is
      // the scaled value.  As a plain integer it would be scaled once more
      // wherever it is used as currency.
      Tconstexprint r = constexprint_multiply(lv, rv);
      if (overflowed(r)) break;
      if (resultdef != nullptr && is_currency_type(resultdef))
        t = ordconstnode_class->create_ordinal_constant(r, resultdef, range_checked);
      else
        t = integer_result(r, range_checked);
      break;
    }
    case subn: {
      Tconstexprint r = constexprint_subtract(lv, rv);
      if (overflowed(r)) break;
      if (is_pointer_constant(node->left) && is_pointer_constant(node->right)) {
        // The distance between two addresses is a number of bytes (the
        // type check divides it by the element size when that is not
        // one); it is an integer constant whenever the operator has an
        // integer type.
        if (resultdef != nullptr && is_ordinal_type(resultdef))
          t = ordconstnode_class->create_ordinal_constant(r, resultdef, false);
        else
          t = pointerconstnode_class->create_pointer_constant(static_cast<aword>(r.uvalue), resultdef);
      } else if (is_pointer_constant(node->left)) {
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
      Tconstexprint r = nt == orn    ? constexprint_or(lv, rv)
                        : nt == xorn ? constexprint_xor(lv, rv)
                                     : constexprint_and(lv, rv);
      if (!left_integer) {
        t = ordconstnode_class->create_ordinal_constant(r, resultdef, true);
      } else if (!forinline && is_64bit_integer_type(resultdef)) {
        // The bits of 64-bit operands keep their type, so that a shift or
        // a division of them folds as it computes at run time.
        r.is_signed = is_signed_type(resultdef);
        t = ordconstnode_class->create_ordinal_constant(r, resultdef, false);
      } else {
        t = integer_result(r, false);
      }
      break;
    }
    case slashn:
      t = realconstnode_class->create_real_constant(real_calc_type_of(node), constexprint_divide_real(lv, rv));
      break;
    default:
      report_internal_error(2008022101);
  }
  if (!forinline) t->flags.include(nf_internal);
  return t;
}

// A comparison whose outcome the operand's range fixes.
// Whether the implicit conversions on top of the operand keep every value
// of the type below them: a LongInt widened to QWord does not.
bool widening_keeps_values(const tnode* operand) {
  while (operand->nodetype == typeconvn && !operand->flags.contains(nf_explicit) &&
         !operand->flags.contains(nf_internal) && !operand->flags.contains(nf_absolute)) {
    const tnode* inner = static_cast<const tunarynode*>(operand)->left;
    if (operand->resultdef == nullptr || inner->resultdef == nullptr || !is_ordinal_type(operand->resultdef) ||
        !is_ordinal_type(inner->resultdef))
      return false;
    Tconstexprint outer_low, outer_high, low, high;
    type_value_range(operand->resultdef, outer_low, outer_high);
    type_value_range(inner->resultdef, low, high);
    if (constexprint_less(low, outer_low) || constexprint_greater(high, outer_high)) return false;
    operand = inner;
  }
  return true;
}

// After the type check (forinline) the constant may be one that
// propagation put in: the outcome is only fixed by the range of the value
// the comparison really compares.
tnode* fold_fixed_comparison(taddnode* node, bool forinline) {
  if (!is_comparison(node->nodetype)) return nullptr;
  bool always_true = false;
  if (!constant_comparison_outcome(node, always_true)) return nullptr;
  tnode* other = is_ordinal_constant(node->left) ? node->right : node->left;
  if (tree_has_side_effects(other)) return nullptr;
  if (forinline && !widening_keeps_values(other)) return nullptr;
  return boolean_constant(always_true);
}

// The value that replaces an integer operation, in the operation's type:
// the expression around it was typed for the operation, and the first pass
// may have narrowed an operand (a 32-bit factor of a 64-bit product).
tnode* in_result_type_of(const taddnode* node, tnode* value) {
  if (node->resultdef == nullptr || !is_integer_type(node->resultdef)) return value;
  if (value->resultdef == nullptr) check_types_in_place(value);
  if (value->resultdef != nullptr && is_integer_type(value->resultdef) &&
      !types_are_equal(value->resultdef, node->resultdef))
    wrap_in_internal_type_conversion(value, node->resultdef);
  return value;
}

// A neutral or absorbing integer constant on one side: x + 0, x * 1, x * 0,
// 0 - x and the like.
tnode* simplify_neutral_or_absorbing(taddnode* node, bool constant_on_right, bool forinline) {
  const tnodetype nt = node->nodetype;
  const tnode* constant = constant_on_right ? node->right : node->left;
  tnode* operand = constant_on_right ? node->left : node->right;
  if (!node_is_integer_constant(constant) || !is_integer_operand(operand)) return nullptr;
  // A negation, which widens a narrow operand to the native integer, keeps
  // the type of the operation it stands for (one narrowed to 32 bits stays
  // 32 bits wide).  After the type check (forinline) an operand taken as
  // it is keeps that type too.
  auto take_operand = [&] {
    tnode* value = constant_on_right ? take_left_of(node) : take_right_of(node);
    return forinline ? in_result_type_of(node, value) : value;
  };
  auto negated = [&](tnode* value) { return in_result_type_of(node, unaryminusnode_class->create_negate(value)); };
  if (ordinal_equals(constant, 0)) {
    if (nt == addn || nt == orn || nt == xorn || (nt == subn && constant_on_right)) return take_operand();
    if (nt == subn && unaryminusnode_class != nullptr) return negated(take_operand());
    if ((nt == muln || nt == andn) &&
        (current_settings.optimizer_switches.contains(cs_opt_level4) || !tree_has_side_effects(operand)))
      return zero_of_result(node);
  } else if (nt == muln && ordinal_equals(constant, 1)) {
    return take_operand();
  } else if (nt == muln && ordinal_equals(constant, -1) && unaryminusnode_class != nullptr) {
    return negated(take_operand());
  }
  return nullptr;
}

// Two real constants.
tnode* fold_real_constants(taddnode* node) {
  const bestreal lv = static_cast<trealconstnode*>(node->left)->value_real;
  const bestreal rv = static_cast<trealconstnode*>(node->right)->value_real;
  tdef* calc = real_calc_type_of(node);
  tnode* t = nullptr;
  switch (node->nodetype) {
    case addn:
      t = realconstnode_class->create_real_constant(calc, lv + rv);
      break;
    case subn:
      t = realconstnode_class->create_real_constant(calc, lv - rv);
      break;
    case muln:
      t = realconstnode_class->create_real_constant(calc, lv * rv);
      break;
    case slashn:
      t = realconstnode_class->create_real_constant(calc, lv / rv);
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
      t = realconstnode_class->create_real_constant(calc, power);
      break;
    }
    default:
      report_internal_error(2008022102);
  }
  if (node->flags.contains(nf_is_currency)) t->flags.include(nf_is_currency);
  // Literals folded together make a literal of the result.
  if (node->literal_operands && t->nodetype == realconstn) {
    auto* folded = static_cast<trealconstnode*>(t);
    tdef* type = real_literal_type(folded->value_real);
    if (type != folded->typedef_) {
      t = realconstnode_class->create_real_constant(type, folded->value_real);
      delete folded;
      folded = static_cast<trealconstnode*>(t);
    }
    folded->typed_by_value = true;
  }
  return t;
}

// Division by a constant becomes multiplication by its reciprocal: always
// for a power of two, which is exact, otherwise only with fast math.  The
// node changes in place; true when the rule applied, which ends the
// simplification.
bool divide_by_reciprocal(taddnode* node) {
  tnode* right = node->right;
  if (node->nodetype != slashn || right->resultdef == nullptr || is_currency_type(right->resultdef) ||
      (right->resultdef->def_kind == floatdef && static_cast<tfloatdef*>(right->resultdef)->float_kind == s64comp))
    return false;
  const bool fastmath = current_settings.optimizer_switches.contains(cs_opt_fastmath);
  if (is_ordinal_constant(right) && fastmath) {
    const Tconstexprint divisor = value_of(right);
    if (!constexprint_equal(divisor, constexprint_from_int64(0))) {
      node->nodetype = muln;
      tnode* reciprocal = realconstnode_class->create_real_constant(
          node->resultdef, static_cast<bestreal>(1.0) / static_cast<bestreal>(constexprint_to_double(divisor)));
      check_types_in_place(reciprocal);
      delete right;
      node->right = reciprocal;
    }
    return true;
  }
  if (!is_real_constant(right)) return false;
  auto* divisor = static_cast<trealconstnode*>(right);
  if (!(fastmath && std::isnormal(divisor->value_real)) && !is_power_of_two_magnitude(divisor->value_real))
    return false;
  // A new constant, so that the reciprocal is rounded to the divisor's
  // precision.
  node->nodetype = muln;
  tnode* reciprocal = realconstnode_class->create_real_constant(
      divisor->typedef_ != nullptr ? divisor->typedef_ : right->resultdef, static_cast<bestreal>(1.0) / divisor->value_real);
  check_types_in_place(reciprocal);
  delete right;
  node->right = reciprocal;
  return true;
}

// Narrow string and character constants.  A wide string constant holds
// units, not bytes: two of them are folded below, a mix is left to the
// conversions.
tnode* fold_narrow_strings(taddnode* node) {
  const bool lstr = node_is_narrow_string_constant(node->left);
  const bool rstr = node_is_narrow_string_constant(node->right);
  const bool lchar = node_is_char_constant(node->left);
  const bool rchar = node_is_char_constant(node->right);
  if (!((lchar && rchar) || (lstr && rchar) || (lchar && rstr) || (lstr && rstr))) return nullptr;
  const char* ldata = nullptr;
  const char* rdata = nullptr;
  std::int32_t llen = 0;
  std::int32_t rlen = 0;
  char lsingle = 0;
  char rsingle = 0;
  narrow_bytes(node->left, ldata, llen, lsingle);
  narrow_bytes(node->right, rdata, rlen, rsingle);
  if (node->nodetype == addn) {
    char* buffer = new char[static_cast<std::size_t>(llen) + rlen + 1];
    std::memcpy(buffer, ldata, static_cast<std::size_t>(llen));
    std::memcpy(buffer + llen, rdata, static_cast<std::size_t>(rlen));
    buffer[llen + rlen] = 0;
    tnode* t = stringconstnode_class->create_from_buffer(buffer, llen + rlen, nullptr);
    check_types_in_place(t);
    tdef* resultdef = node->resultdef;
    if (resultdef != nullptr && resultdef->def_kind == stringdef && t->nodetype == stringconstn) {
      tdef* target = is_rawbytestring_type(resultdef) ? current_ansistring_type() : resultdef;
      change_string_constant_type(static_cast<tstringconstnode*>(t), target);
    }
    return t;
  }
  if (is_comparison(node->nodetype))
    return boolean_constant(compare_order(node->nodetype, compare_byte_ranges(ldata, rdata, llen, rlen)));
  report_internal_error(2008022104);
}

// Two set constants whose elements are evaluated.
tnode* fold_sets(taddnode* node) {
  if (node->left->nodetype != setconstn || node->right->nodetype != setconstn ||
      static_cast<tsetconstnode*>(node->left)->value_set == nullptr ||
      static_cast<tsetconstnode*>(node->right)->value_set == nullptr)
    return nullptr;
  const tnodetype nt = node->nodetype;
  const std::uint8_t* a = static_cast<tsetconstnode*>(node->left)->value_set;
  const std::uint8_t* b = static_cast<tsetconstnode*>(node->right)->value_set;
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
      return setconstnode_class->create_set_constant(r, node->resultdef);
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
tnode* simplify_boolean_constant(taddnode* node) {
  const tnodetype nt = node->nodetype;
  if (!is_boolean_operand(node->left) || !is_boolean_operand(node->right) || (nt != andn && nt != orn && nt != xorn))
    return nullptr;
  if (node_is_boolean_constant(node->right) && !tree_has_side_effects(node->left)) {
    const bool c = boolean_constant_value_of(node->right);
    if ((nt == andn && c) || (nt == orn && !c) || (nt == xorn && !c)) return take_left_of(node);
    if ((nt == orn && c) || (nt == andn && !c)) return take_right_of(node);
    if (nt == xorn && notnode_class != nullptr) return notnode_class->create_not(take_left_of(node));
  }
  if (node_is_boolean_constant(node->left) && !tree_has_side_effects(node->right)) {
    const bool c = boolean_constant_value_of(node->left);
    if ((nt == andn && c) || (nt == orn && !c) || (nt == xorn && !c)) return take_right_of(node);
    if ((nt == orn && c) || (nt == andn && !c)) return take_left_of(node);
    if (nt == xorn && notnode_class != nullptr) return notnode_class->create_not(take_right_of(node));
  }
  return nullptr;
}

bool equal_operands_without_side_effects(const taddnode* node) {
  return node_trees_equal(node->left, node->right) && !tree_has_side_effects(node->left) &&
         !tree_has_side_effects(node->right);
}

// Booleans (optimiser level 2): x or x and x and x give x; a cheap right
// operand is evaluated in full instead of jumped around.
tnode* simplify_boolean_operands(taddnode* node) {
  const tnodetype nt = node->nodetype;
  if (!is_boolean_operand(node->left) || !is_boolean_operand(node->right)) return nullptr;
  if (equal_operands_without_side_effects(node) && (nt == orn || nt == andn)) return take_left_of(node);
  // That is only sound when evaluating the right operand cannot fail where
  // the left operand would have guarded it ("p <> nil and p^.ok").
  auto flow_location = [](const tnode* n) {
    return n->expectloc == LOC_INVALID || n->expectloc == LOC_JUMP || n->expectloc == LOC_FLAGS;
  };
  if ((nt == orn || nt == andn) && !tree_has_side_effects(node->right) && estimate_tree_cost(node->right) < 3 &&
      cannot_fault(node->right) && !node->localswitches.contains(cs_full_boolean_eval) &&
      !flow_location(node->left) && !flow_location(node->right)) {
    node->localswitches.include(cs_full_boolean_eval);
    return copy_node_tree(node);
  }
  return nullptr;
}

// Integers (optimiser level 3): an operator on one operand twice.  Only
// once the type check is done: a constant in place of the operation would
// give the expressions around it the types of a constant (not 0 is a
// signed -1 where not (x xor x) is of x's type).
tnode* simplify_same_integer_operands(taddnode* node, bool after_type_check) {
  if (!after_type_check || !current_settings.optimizer_switches.contains(cs_opt_level3) ||
      !equal_operands_without_side_effects(node) || !is_integer_operand(node->left) ||
      !is_integer_operand(node->right))
    return nullptr;
  switch (node->nodetype) {
    case subn:
    case ltn:
    case gtn:
    case unequaln:
    case xorn:
      return zero_of_result(node);
    case lten:
    case gten:
    case equaln:
      return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(1), node->resultdef, true);
    case orn:
    case andn:
      return in_result_type_of(node, take_left_of(node));
    default:
      return nullptr;
  }
}

// x * x of a floating-point type is its square.
tnode* simplify_square(taddnode* node) {
  if (node->nodetype != muln || !equal_operands_without_side_effects(node) || node->left->resultdef == nullptr ||
      !is_single_double_or_extended_type(node->left->resultdef) || node->right->resultdef == nullptr ||
      !is_single_double_or_extended_type(node->right->resultdef))
    return nullptr;
  return inlinenode_class->create_intrinsic(in_sqr_real, false, callparanode_class->create_para(take_left_of(node), nullptr));
}

// (x shr c1) or (x shl c2) with c1 + c2 the width of x is a rotation.
tnode* simplify_rotation(taddnode* node) {
  tnode* left = node->left;
  tnode* right = node->right;
  if (node->nodetype != orn || !is_shift(left) || !is_shift(right) || left->nodetype == right->nodetype) return nullptr;
  auto* lshift = static_cast<tbinarynode*>(left);
  auto* rshift = static_cast<tbinarynode*>(right);
  tnode* x = lshift->left;
  if (x == nullptr || x->resultdef == nullptr || !node_trees_equal(x, rshift->left) || tree_has_side_effects(x) ||
      tree_has_side_effects(rshift->left) || !node_is_integer_constant(lshift->right) ||
      !node_is_integer_constant(rshift->right))
    return nullptr;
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
  if (!same_width || !constexprint_greater(c1, zero) || !constexprint_greater(c2, zero) ||
      !constexprint_equal(constexprint_add(c1, c2), constexprint_from_int64(bits)))
    return nullptr;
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

// Two wide string constants.
tnode* fold_wide_strings(taddnode* node) {
  if (!node_is_wide_string_constant(node->left) || !node_is_wide_string_constant(node->right)) return nullptr;
  const auto* ls = static_cast<tstringconstnode*>(node->left)->as_widestring();
  const auto* rs = static_cast<tstringconstnode*>(node->right)->as_widestring();
  if (node->nodetype == addn) {
    tcompilerwidecharptr joined = nullptr;
    widestring_create(joined);
    widestring_copy_to(ls, joined);
    widestring_append(joined, rs);
    tnode* t = stringconstnode_class->create_from_widestring(joined);
    widestring_free(joined);
    return t;
  }
  if (is_comparison(node->nodetype)) return boolean_constant(compare_order(node->nodetype, widestring_order(ls, rs)));
  report_internal_error(2008022103);
}

}  // namespace

// The rules in order; the first that gives a result ends the routine.
tnode* taddnode::try_simplify(bool forinline) {
  if (tnode* t = fold_division_by_zero(this)) return t;
  if (tnode* t = fold_constant_operands(this, forinline)) return t;
  if (tnode* t = fold_fixed_comparison(this, forinline)) return t;
  if (tnode* t = simplify_neutral_or_absorbing(this, true, forinline)) return t;
  if (tnode* t = simplify_neutral_or_absorbing(this, false, forinline)) return t;
  if (is_real_constant(left) && is_real_constant(right)) return fold_real_constants(this);
  if (divide_by_reciprocal(this)) return nullptr;
  if (tnode* t = fold_narrow_strings(this)) return t;
  if (tnode* t = fold_sets(this)) return t;
  if (tnode* t = simplify_boolean_constant(this)) return t;
  if (current_settings.optimizer_switches.contains(cs_opt_level2)) {
    if (tnode* t = simplify_boolean_operands(this)) return t;
    if (tnode* t = simplify_same_integer_operands(this, forinline)) return t;
    if (tnode* t = simplify_square(this)) return t;
    if (tnode* t = simplify_rotation(this)) return t;
  }
  return fold_wide_strings(this);
}

}  // namespace qxc
