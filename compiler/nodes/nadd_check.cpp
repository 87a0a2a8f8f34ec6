// The type check of binary operators: the common steps, operator overloading,
// numbers, booleans, characters and currency, the result type and currency
// scaling; pointers, strings, sets and references are in nadd_check_refs.cpp.
#include "nodes/nadd.h"

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "nodes/htypechk.h"
#include "nodes/nadd_check_rules.h"
#include "nodes/nbas.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/nmat.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

// ---------------------------------------------------------------------------
// Shared by both halves of the check.

void report_unsupported_operation(const taddnode& node) {
  report_unsupported_operation_of(node, node.left->resultdef->type_name_with_owner(),
                                  node.right->resultdef->type_name_with_owner());
}

// Takes the type names as text, so a caller can report names other than those of the operands'
// present types.
void report_unsupported_operation_of(const taddnode& node, std::string_view left_name, std::string_view right_name) {
  emit_message3_guarded(type_e_operation_not_supported_types, operator_name_of_node_type(node.nodetype), left_name,
                        right_name);
}

// Relies on the comparisons standing together in `tnodetype`, from `ltn` to `unequaln`. A node
// type inserted between them would be treated as a comparison throughout the check.
bool is_comparison_node(tnodetype nodetype) { return nodetype >= ltn && nodetype <= unequaln; }

tnode* new_nothing() { return nothingnode_class->create_nothing(); }

namespace {

// A real literal, or literals folded together.
bool is_real_literal(const tnode* n) {
  return n->nodetype == realconstn && static_cast<const trealconstnode*>(n)->typed_by_value;
}

// A real literal or an integer constant: a constant whose type follows from
// its value.
bool is_constant_typed_by_value(const tnode* n) {
  return is_real_literal(n) || (n->nodetype == ordconstn && is_integer_type(n->resultdef));
}

// A compiler-made conversion of a forced kind, type-checked in place: the
// boolean re-sizings must not take the ordinal conversion the types alone
// would choose.
void wrap_in_internal_conversion_of_kind(tnode*& slot, tdef* def, tconverttype kind) {
  // Without a registered conversion class the general conversion is used and `kind` is ignored.
  if (typeconvnode_class == nullptr) {
    wrap_in_internal_type_conversion(slot, def);
    return;
  }
  ttypeconvnode* conversion = typeconvnode_class->create_internal_conversion(slot, def);
  // The kind must be in place before the check below runs, and the slot must already hold the
  // conversion, because the check works on the slot.
  conversion->convtype = kind;
  slot = conversion;
  check_types_in_place(slot);
}

Tconstexprint ordinal_value(const tnode* node) { return static_cast<const tordconstnode*>(node)->value; }

// Tells whether currency is held in an ordinal type or in a float type. The scaling then divides
// with `divn` in the first case and with `slashn` in the second.
bool currency_is_integer() { return s64currency_type != nullptr && s64currency_type->def_kind == orddef; }

bool is_ordinal_of_kind(tdef* def, tordtype kind) {
  return def != nullptr && def->def_kind == orddef && static_cast<torddef*>(def)->ord_kind == kind;
}

// Currency, booleans and characters are also `orddef` types, but their kinds end in the default
// case, so only true integers reach the in-place widening.
bool is_plain_integer(tdef* def) {
  if (def == nullptr || def->def_kind != orddef) return false;
  switch (static_cast<torddef*>(def)->ord_kind) {
    case u8bit:
    case u16bit:
    case u32bit:
    case u64bit:
    case s8bit:
    case s16bit:
    case s32bit:
    case s64bit:
      return true;
    default:
      return false;
  }
}

// A conversion on the operand, only when its type differs.
void convert_unless(tnode*& slot, tdef* def, bool (*already)(tdef*)) {
  if (!already(slot->resultdef)) wrap_in_type_conversion(slot, def);
}

// ---------------------------------------------------------------------------
// Booleans.

tnode* check_boolean_operands(taddnode& node) {
  switch (node.nodetype) {
    case ltn:
    case lten:
    case gtn:
    case gten:
      wrap_in_type_conversion(node.left, boolean_type);
      wrap_in_type_conversion(node.right, boolean_type);
      return nullptr;
    case equaln:
    case unequaln: {
      const bool short_circuit =
          !current_settings.local_switches.contains(cs_full_boolean_eval) || node.flags.contains(nf_short_bool);
      // The left side is tried first. With two constants the left one decides and the right one is
      // treated as the value.
      tnode** constant = nullptr;
      tnode** other = nullptr;
      if (short_circuit && is_ordinal_constant(node.left)) {
        constant = &node.left;
        other = &node.right;
      } else if (short_circuit && is_ordinal_constant(node.right)) {
        constant = &node.right;
        other = &node.left;
      }
      if (constant == nullptr) {
        wrap_in_type_conversion(node.left, boolean_type);
        wrap_in_type_conversion(node.right, boolean_type);
        return nullptr;
      }
      // True = b is b, False = b is not b; <> the other way round.  The
      // constant stays in the node and is freed with it.
      const bool nonzero = !constexprint_equal(ordinal_value(*constant), constexprint_from_int64(0));
      // The value is taken out of the node, leaving a null slot. The node is dropped once a
      // replacement is returned, and would otherwise free the operand that lives on in the result.
      tnode* value = *other;
      *other = nullptr;
      // For `False <> b`, `nonzero` is false and the test for `equaln` is false too, so they agree
      // and `b` is returned. For `True <> b` they differ, and the result is `not b`.
      if (nonzero == (node.nodetype == equaln)) return value;
      if (notnode_class == nullptr) report_internal_error(ie_add_not_class_missing);
      return notnode_class->create_not(value);
    }
    case orn:
    case xorn:
    case andn: {
      tdef* l = node.left->resultdef;
      tdef* r = node.right->resultdef;
      const bool l_c = is_c_style_boolean_type(l);
      const bool r_c = is_c_style_boolean_type(r);
      // A narrower operand is brought to the type of the wider one. At equal size a C-style
      // boolean wins over the other style, so both sides end up with one representation. Two
      // operands of the same size and style stay as they are.
      if (r->byte_size() < l->byte_size() || (l_c && !r_c))
        wrap_in_internal_conversion_of_kind(node.right, l, tc_bool_2_bool);
      else if (l->byte_size() < r->byte_size() || (!l_c && r_c))
        wrap_in_internal_conversion_of_kind(node.left, r, tc_bool_2_bool);
      return nullptr;
    }
    default:
      report_unsupported_operation(node);
      return new_nothing();
  }
}

// ---------------------------------------------------------------------------
// Integers.

// Step 3 of the widening: to the 64-bit types, to the native unsigned
// integer (with the 64-bit result of mixing signs on a 32-bit target), or
// to the native integer of the operands' signedness.
// Whether def is of the kind with the whole range of the kind's type: a
// subrange of a 64-bit or the native unsigned kind is converted like a
// narrower type, so that the operation has the whole type and a range
// check of its result against the subrange is made where it is stored.
bool is_whole_ordinal_of_kind(tdef* def, tordtype kind, tdef* whole) {
  // The kind alone is not enough: a subrange 0..10 held as `s64bit` has the right kind but other
  // bounds than Int64, so it answers false and gets converted.
  if (!is_ordinal_of_kind(def, kind)) return false;
  Tconstexprint low, high, whole_low, whole_high;
  type_value_range(def, low, high);
  type_value_range(whole, whole_low, whole_high);
  return constexprint_equal(low, whole_low) && constexprint_equal(high, whole_high);
}

// The order of the tests sets the priority. A signed 64-bit operand is looked for first, so Int64
// with QWord is computed in Int64. Then come unsigned 64-bit, the native unsigned kind, and
// finally everything narrower.
void widen_to_native(taddnode& node) {
  tdef* l = node.left->resultdef;
  tdef* r = node.right->resultdef;
  if (is_ordinal_of_kind(l, s64bit) || is_ordinal_of_kind(r, s64bit)) {
    if (!is_whole_ordinal_of_kind(l, s64bit, int64_type)) wrap_in_type_conversion(node.left, int64_type);
    if (!is_whole_ordinal_of_kind(r, s64bit, int64_type)) wrap_in_type_conversion(node.right, int64_type);
    return;
  }
  if (is_ordinal_of_kind(l, u64bit) || is_ordinal_of_kind(r, u64bit)) {
    if (!is_whole_ordinal_of_kind(l, u64bit, qword_type)) wrap_in_type_conversion(node.left, qword_type);
    if (!is_whole_ordinal_of_kind(r, u64bit, qword_type)) wrap_in_type_conversion(node.right, qword_type);
    return;
  }
  // Where the native unsigned kind is `u64bit`, the branch above has already returned, so the
  // mixing rules below act only for a narrower native integer.
  const tordtype native_unsigned = native_uint_type->ord_kind;
  if (is_ordinal_of_kind(l, native_unsigned) || is_ordinal_of_kind(r, native_unsigned)) {
    // A constant that is not negative goes with the unsigned operand.
    for (tnode** slot : {&node.left, &node.right}) {
      tnode*& operand = *slot;
      // With a 32-bit unsigned `u`, the 5 in `u + 5` becomes unsigned and the operation stays at
      // native width. The constant in `u + (-1)` is left signed and leads to the wider type below.
      if (!is_ordinal_of_kind(operand->resultdef, native_unsigned) && node_is_integer_constant(operand) &&
          constexprint_greater_equal(ordinal_value(operand), constexprint_from_int64(0)))
        wrap_in_type_conversion(operand, native_uint_type);
    }
    // The signedness is read from the nodes again, because the loop may have converted a constant.
    // `l` and `r` still hold the types from before it.
    const bool any_signed = is_signed_type(node.left->resultdef) || is_signed_type(node.right->resultdef);
    // Subtraction takes the wider signed type even for two unsigned operands, since the difference
    // can be negative: 3 - 5 is -2.
    if (any_signed || node.nodetype == subn) {
      if (node.nodetype != subn) emit_message_guarded(type_h_mixing_signed_expressions_longwords);
      if (!any_signed || node.nodetype == orn || node.nodetype == xorn) node.flags.include(nf_internal);
      // With 32-bit native integers the two ranges together run from -2147483648 to 4294967295,
      // which takes a signed 64-bit type to hold.
      tdef* wide = common_integer_type_of_ranges(native_sint_type, native_uint_type, false);
      wrap_in_type_conversion(node.left, wide);
      wrap_in_type_conversion(node.right, wide);
    } else {
      if (!is_whole_ordinal_of_kind(node.left->resultdef, native_unsigned, native_uint_type))
        wrap_in_type_conversion(node.left, native_uint_type);
      if (!is_whole_ordinal_of_kind(node.right->resultdef, native_unsigned, native_uint_type))
        wrap_in_type_conversion(node.right, native_uint_type);
    }
    return;
  }
  // Small unsigned operands also subtract in the signed type, so that two bytes 3 and 5 give -2
  // and not a huge unsigned number.
  if (is_signed_type(l) || is_signed_type(r) || node.nodetype == subn) {
    wrap_in_type_conversion(node.left, native_sint_type);
    wrap_in_type_conversion(node.right, native_sint_type);
  } else {
    wrap_in_type_conversion(node.left, native_uint_type);
    wrap_in_type_conversion(node.right, native_uint_type);
  }
}

// Steps 1 and 2 of the widening, which only two integers take; true when
// they decided.
bool widen_integers_in_place(taddnode& node) {
  tdef* l = node.left->resultdef;
  tdef* r = node.right->resultdef;
  const bool same_sign = is_signed_type(l) == is_signed_type(r);
  // `andn` qualifies for any pair of integers. Comparisons, `orn` and `xorn` qualify only when
  // neither side is 64-bit and the signs agree, so that no value is reinterpreted by the common
  // type.
  const bool bitwise_like = node.nodetype == andn ||
                            ((is_comparison_node(node.nodetype) || node.nodetype == orn || node.nodetype == xorn) &&
                             !is_64bit_integer_type(l) && !is_64bit_integer_type(r) && same_sign);
  if (bitwise_like) {
    const auto wide_unsigned_over_signed = [](tdef* a, tdef* b) {
      // This needs one signed and one unsigned side, which among the operators let in here only
      // `andn` can have. A signed 32-bit value masked with an unsigned 32-bit one thus takes the
      // unsigned type and the operation is not widened to 64 bits.
      return (is_32bit_integer_type(a) || is_64bit_integer_type(a)) && a->byte_size() >= b->byte_size() &&
             !is_signed_type(a) && is_signed_type(b);
    };
    if (wide_unsigned_over_signed(r, l)) {
      wrap_in_internal_type_conversion(node.left, r);
    } else if (wide_unsigned_over_signed(l, r)) {
      wrap_in_internal_type_conversion(node.right, l);
    } else {
      tdef* common = common_integer_type_of_ranges(l, r, true);
      wrap_in_type_conversion(node.left, common);
      wrap_in_type_conversion(node.right, common);
    }
    return true;
  }
  // When a constant fits the other operand's type, the comparison can be made in that type. For a
  // byte `b`, the 5 in `b > 5` becomes a byte. The 300 in `b > 300` does not fit, so the answer is
  // false and the native widening follows.
  if (is_comparison_node(node.nodetype) && !same_sign) {
    if (is_ordinal_constant(node.left) && fit_constant_to_type(node.left, r)) return true;
    if (is_ordinal_constant(node.right) && fit_constant_to_type(node.right, l)) return true;
  }
  return false;
}

// The tests run from the special kinds to the general one, and each returns when it applies. A
// null result means the node stays, possibly with converted operands; any other result replaces
// it.
tnode* check_ordinal_operands(taddnode& node) {
  // This comes before `l` and `r` are read, so that the boolean test below sees the converted
  // operands.
  if (node.flags.contains(nf_short_bool)) {
    convert_unless(node.left, boolean_type, is_boolean_type);
    convert_unless(node.right, boolean_type, is_boolean_type);
  }
  tdef* l = node.left->resultdef;
  tdef* r = node.right->resultdef;
  if (is_boolean_type(l) && is_boolean_type(r)) return check_boolean_operands(node);
  if (is_char_type(l) && is_char_type(r)) {
    if (node.nodetype != addn) {
      if (is_comparison_node(node.nodetype)) return nullptr;
      report_unsupported_operation(node);
      return new_nothing();
    }
    // Setting the type here makes `set_result_type` leave it alone; it would otherwise take the
    // left operand's type. Two constant characters stay unconverted for the folding at the end of
    // the check.
    node.resultdef = shortstring_type;
    if (!node_is_char_constant(node.left) || !node_is_char_constant(node.right))
      wrap_in_type_conversion(node.left, shortstring_type);
    return nullptr;
  }
  if (is_widechar_type(l) || is_widechar_type(r)) {
    if (node.nodetype != addn) {
      convert_unless(node.left, widechar_type, is_widechar_type);
      convert_unless(node.right, widechar_type, is_widechar_type);
      return nullptr;
    }
    // Only the left side becomes a string; the right one is appended as a wide character. The
    // result type is fixed here for the same reason as with plain characters.
    wrap_in_type_conversion(node.left, unicodestring_type);
    convert_unless(node.right, widechar_type, is_widechar_type);
    node.resultdef = unicodestring_type;
    return nullptr;
  }
  // Tested before the integer rules, because the native widening would otherwise take a currency
  // operand for an ordinary ordinal.
  if (is_ordinal_of_kind(l, scurrency) || is_ordinal_of_kind(r, scurrency)) {
    if (!is_ordinal_of_kind(l, scurrency)) wrap_in_type_conversion(node.left, s64currency_type);
    if (!is_ordinal_of_kind(r, scurrency)) wrap_in_type_conversion(node.right, s64currency_type);
    return nullptr;
  }
  if (is_plain_integer(l) && is_plain_integer(r)) {
    // Two constants are compared by the folding as they are.
    if (is_ordinal_constant(node.left) && is_ordinal_constant(node.right) && is_comparison_node(node.nodetype))
      return nullptr;
    if (widen_integers_in_place(node)) return nullptr;
  }
  // Reached by integers that the in-place step left undecided, and by the remaining ordinal pairs,
  // such as those with an enumeration, which skip that step.
  widen_to_native(node);
  return nullptr;
}

// ---------------------------------------------------------------------------
// The steps before the per-kind rules.

// The operands of a real-valued operation are computed in `floatcalcdef`.
void choose_float_calculation_type(taddnode& node) {
  // The default is set before the early return, so operators without a float operand have a
  // calculation type too. The division of two integers relies on it: 7 / 2 is computed in this
  // type and gives 3.5.
  node.floatcalcdef = best_real_type;
  tdef* l = node.left->resultdef;
  tdef* r = node.right->resultdef;
  if (!is_float_type(l) && !is_float_type(r)) return;
  // A real literal's type is only the narrowest that holds it, so that a
  // single operand stays single: `1.0 / 3.0` is a third in the best
  // precision, not in that of single (which holds 1.0 and 3.0 exactly), and
  // so is `1.0 / i` of an integer i.
  node.literal_operands = is_constant_typed_by_value(node.left) && is_constant_typed_by_value(node.right) &&
                          !is_currency_type(l) && !is_currency_type(r);
  // Currency counts as neither partner here, so that a literal combined with a currency value is
  // left to the currency rule further down.
  const bool literal_and_integer = (is_real_literal(node.left) && is_integer_type(r) && !is_currency_type(r)) ||
                                   (is_real_literal(node.right) && is_integer_type(l) && !is_currency_type(l));
  if (node.literal_operands || literal_and_integer) {
    wrap_in_type_conversion(node.right, node.floatcalcdef);
    wrap_in_type_conversion(node.left, node.floatcalcdef);
    return;
  }
  // Two operands of one kind are computed in that kind, single with single in single, unless
  // excess precision is on. Neither operand is converted here.
  if (is_float_type(l) && is_float_type(r) &&
      static_cast<tfloatdef*>(l)->float_kind == static_cast<tfloatdef*>(r)->float_kind) {
    node.floatcalcdef = current_settings.local_switches.contains(cs_excessprecision) ? best_real_type : l;
    return;
  }
  // Currency mixed with another type is computed in currency, except when integer-held currency is
  // divided, where the float operand's type is used.
  if ((is_currency_type(l) || is_currency_type(r)) && !(currency_is_integer() && node.nodetype == slashn))
    node.floatcalcdef = s64currency_type;
  else
    node.floatcalcdef = wider_float_type(l, r);
  wrap_in_type_conversion(node.right, node.floatcalcdef);
  wrap_in_type_conversion(node.left, node.floatcalcdef);
}

void widen_constant_wide_strings(taddnode& node) {
  // Only a pair of constants is widened here; with one variable operand the string rules decide.
  if (!node_is_constant(node.left) || !node_is_constant(node.right)) return;
  if (is_unicodestring_type(node.left->resultdef) || is_unicodestring_type(node.right->resultdef)) {
    wrap_in_type_conversion(node.left, unicodestring_type);
    wrap_in_type_conversion(node.right, unicodestring_type);
  }
  const auto wide = [](tdef* d) { return is_widestring_type(d) || is_widechar_type(d); };
  // The types are read from the nodes again because the step above may have replaced both
  // operands.
  if (wide(node.left->resultdef) || wide(node.right->resultdef)) {
    wrap_in_type_conversion(node.left, widestring_type);
    wrap_in_type_conversion(node.right, widestring_type);
  }
}

// In Mac mode 'abcd' compared with an ordinal is a four-character code.
void convert_four_character_codes(taddnode& node) {
  if (!current_settings.mode_switches.contains(m_mac) || !is_comparison_node(node.nodetype)) return;
  const auto four_chars = [](const tnode* n) {
    return n->nodetype == stringconstn && static_cast<const tstringconstnode*>(n)->len == 4;
  };
  if (four_chars(node.left) && is_ordinal_type(node.right->resultdef))
    wrap_in_type_conversion(node.left, ulong_type);
  else if (four_chars(node.right) && is_ordinal_type(node.left->resultdef))
    wrap_in_type_conversion(node.right, ulong_type);
}

// In Delphi mode an enumeration mixed with an ordinal in a type
// declaration's expression counts as its ordinal value.
void convert_enumerations_in_declarations(taddnode& node) {
  if (!current_settings.mode_switches.contains(m_delphi)) return;
  // Outside type positions the enumeration keeps its type and the usual rules apply. Two
  // enumerations are never converted here, as each branch requires exactly one.
  if (node.blocktype != bt_type && node.blocktype != bt_const_type && node.blocktype != bt_var_type) return;
  tdef* l = node.left->resultdef;
  tdef* r = node.right->resultdef;
  if (is_enumeration_type(l) && is_ordinal_type(r) && !is_enumeration_type(r)) {
    wrap_in_internal_type_conversion(node.left, native_sint_type);
  } else if (is_ordinal_type(l) && !is_enumeration_type(l) && is_enumeration_type(r)) {
    wrap_in_internal_type_conversion(node.right, native_sint_type);
  }
}

bool is_array_constructor(const tnode* node) { return node->nodetype == arrayconstructorn; }

void convert_array_constructors_to_sets(taddnode& node) {
  const bool l_cons = is_array_constructor(node.left);
  const bool r_cons = is_array_constructor(node.right);
  if (!l_cons && !r_cons) return;
  // a + [x] on dynamic arrays stays an array operation.
  if (node.nodetype == addn && current_settings.mode_switches.contains(m_array_operators) && !(l_cons && r_cons) &&
      ((l_cons && is_dynamic_array_type(node.right->resultdef)) ||
       (r_cons && is_dynamic_array_type(node.left->resultdef))))
    return;
  tnode* self = &node;
  // The lookup only checks and replaces nothing. If an overloaded operator accepts the array
  // constructors, they must stay as they are for the real lookup in `check_types` to find it.
  if (try_binary_operator_overload(self, toverload_check_flags{ocf_check_only})) return;
  if (l_cons) {
    convert_array_constructor_to_set(node.left);
    // The set that replaces the constructor must be checked at once, since the later steps read
    // the operand's `resultdef`.
    check_types_in_place(node.left);
  }
  if (r_cons) {
    convert_array_constructor_to_set(node.right);
    check_types_in_place(node.right);
  }
}

void warn_hidden_array_operator(taddnode& node) {
  if (node.nodetype != addn || !current_settings.mode_switches.contains(m_array_operators)) return;
  if (!is_dynamic_array_type(node.left->resultdef) || !is_dynamic_array_type(node.right->resultdef)) return;
  tnode* self = &node;
  // The check-only flag keeps this lookup from replacing the node: it only finds out whether a
  // user's `+` exists for these two array types.
  if (!try_binary_operator_overload(self, toverload_check_flags{ocf_check_only, ocf_check_non_overloadable})) return;
  emit_message3(parser_w_operator_overload_hidden_internal, node.left->resultdef->type_name_with_owner(), "+",
                node.right->resultdef->type_name_with_owner());
}

// ---------------------------------------------------------------------------
// After the per-kind rules.

void warn_fixed_comparison(const taddnode& node) {
  if (node.flags.contains(nf_internal)) return;
  bool always_true = false;
  if (!constant_comparison_outcome(&node, always_true)) return;
  emit_message_guarded(always_true ? type_w_comparison_might_always_true : type_w_comparison_might_always_false);
}

void set_result_type(taddnode& node) {
  // The character rules have already set a type when they concatenate, and it must not be
  // overwritten.
  if (node.resultdef != nullptr) return;
  tdef* l = node.left->resultdef;
  if (is_comparison_node(node.nodetype)) {
    node.resultdef = boolean_type;
  } else if (node.nodetype == slashn) {
    node.resultdef = node.floatcalcdef;
  } else if (node.nodetype == addn && is_shortstring_type(l)) {
    node.resultdef = shortstring_type;
  } else if (node.nodetype == addn && is_ansistring_type(l) && current_assignment_node != nullptr &&
             current_assignment_node->right == &node && current_assignment_node->left != nullptr &&
             is_ansistring_type(current_assignment_node->left->resultdef)) {
    // This applies only to the node that is itself the right side of the assignment. In `s := a +
    // b + c` the outer addition takes the type of `s`, while the inner `a + b` takes the type of
    // `a`.
    node.resultdef = current_assignment_node->left->resultdef;
  } else {
    node.resultdef = l;
  }
}

// The constant holds the scaled value. A currency constant 2 is stored as 20000 and passes, while
// 2.5 is stored as 25000 and does not, because dividing it by 10000 would lose the fraction.
bool is_currency_constant_divisible(const tnode* n) {
  if (!is_ordinal_constant(n) || !is_currency_type(n->resultdef)) return false;
  const Tconstexprint v = ordinal_value(n);
  return constexprint_equal(constexprint_modulo(v, constexprint_from_int64(10000)), constexprint_from_int64(0));
}

// The counterpart for float-held currency. Here too the value read is the scaled one, and a
// constant already marked `nf_is_currency` is refused so that it is not reduced twice.
bool is_real_currency_constant_divisible(const tnode* n) {
  if (n->nodetype != realconstn || !is_currency_type(n->resultdef) || n->flags.contains(nf_is_currency))
    return false;
  const auto value = static_cast<std::int64_t>(static_cast<const trealconstnode*>(n)->value_real);
  return value % 10000 == 0;
}

// The operand is a currency product by 10000 of a currency conversion: the
// scaling of a value converted to currency.
tnode* scaled_conversion_in(const tnode* n) {
  // Only the order conversion times 10000 is recognised, with the constant on the right. The
  // returned node still belongs to the product, so the caller must copy it before freeing the
  // product.
  if (n->nodetype != muln || !is_currency_type(n->resultdef)) return nullptr;
  const auto* product = static_cast<const taddnode*>(n);
  if (!is_ordinal_constant(product->right) ||
      !constexprint_equal(ordinal_value(product->right), constexprint_from_int64(10000)))
    return nullptr;
  if (product->left->nodetype != typeconvn || !is_currency_type(product->left->resultdef)) return nullptr;
  return product->left;
}

tnode* scaled_copy(const taddnode& node) {
  tnode* copy = copy_node_tree(&node);
  // The mark makes `scale_currency` pass over the copy when it is checked. Without it the copied
  // product would be wrapped in another division, and so on without end.
  copy->flags.include(nf_is_currency);
  return copy;
}

// Currency values carry the factor 10000: a product carries it twice and a
// quotient not at all.  Nil when nothing is replaced.
tnode* scale_currency(taddnode& node) {
  if (node.flags.contains(nf_is_currency) || !is_currency_type(node.resultdef)) return nullptr;
  // Multiplying 2.00 by 3.00 gives 20000 * 30000 = 600000000, which must be divided by 10000 to
  // reach 60000, the stored form of 6.00. The two loops below look for a way to save that
  // division.
  if (node.nodetype == muln && currency_is_integer()) {
    for (tnode* operand : {node.left, node.right}) {
      if (!is_currency_constant_divisible(operand)) continue;
      auto* constant = static_cast<tordconstnode*>(operand);
      // Reducing one factor is enough, so the first match ends the search. A constant 2 goes from
      // 20000 to 2, and 2 * 30000 is 60000, already the scaled 6.00.
      constant->value = constexprint_divide(constant->value, constexprint_from_int64(10000));
      return nullptr;
    }
    for (tnode** slot : {&node.right, &node.left}) {
      tnode* conversion = scaled_conversion_in(*slot);
      if (conversion == nullptr) continue;
      // The copy is made before the product is deleted, because `conversion` lies inside it.
      // Dropping the product's factor replaces the division: for an integer 3 the product becomes
      // c * 3 and not c * 30000 / 10000.
      tnode* unscaled = copy_node_tree(conversion);
      unscaled->flags.include(nf_is_currency);
      delete *slot;
      *slot = unscaled;
      return nullptr;
    }
    if (moddivnode_class == nullptr) report_internal_error(ie_add_moddiv_class_missing);
    tnode* divisor = ordconstnode_class->create_ordinal_constant(constexprint_from_int64(10000), s64currency_type,
                                                                 false);
    tnode* result = moddivnode_class->create_binary_operator(divn, scaled_copy(node), divisor);
    result->flags.include(nf_is_currency);
    return result;
  }
  // Float-held currency gets the same shortcut for constants. Both stored forms of the constant
  // are reduced, so that they go on naming the same value.
  if (node.nodetype == muln) {
    for (tnode* operand : {node.left, node.right}) {
      if (!is_real_currency_constant_divisible(operand)) continue;
      auto* constant = static_cast<trealconstnode*>(operand);
      constant->value_real /= 10000.0;
      constant->value_currency /= 10000;
      return nullptr;
    }
  }
  // Sums and differences carry the factor once, as their operands do: 20000 + 30000 is 50000, the
  // stored 5.00. They need no correction.
  if (node.nodetype != muln && node.nodetype != slashn) return nullptr;
  tnode* factor = realconstnode_class->create_real_constant(s64currency_type, 10000.0);
  // A product is divided by the factor and a quotient multiplied by it: 6.00 / 2.00 is 60000 /
  // 20000 = 3, which becomes 30000, the stored 3.00.
  tnode* result = addnode_class->create_binary_operator(node.nodetype == muln ? slashn : muln, scaled_copy(node),
                                                        factor);
  // The correcting operator is itself a currency product or quotient, so it needs the mark as much
  // as the copy inside it does.
  result->flags.include(nf_is_currency);
  return result;
}

// ---------------------------------------------------------------------------
// The per-kind rules; `stop` ends the check at once with the result.

tnode* check_operands_by_kind(taddnode& node, bool& stop) {
  // This and the next two steps may replace operands, so `l` and `r` are read only after them.
  choose_float_calculation_type(node);
  widen_constant_wide_strings(node);
  convert_four_character_codes(node);
  tdef* l = node.left->resultdef;
  tdef* r = node.right->resultdef;
  // Division is settled before the ordinal rules, so two integers are divided as real numbers.
  // Arrays of single or double are let through to the later rules.
  if (node.nodetype == slashn && !is_single_or_double_array_type(l) && !is_single_or_double_array_type(r)) {
    // The integer pair that holds currency is divided as plain numbers.
    if (is_currency_type(l) && is_currency_type(r) && currency_is_integer()) {
      // Changing the type without a conversion keeps the stored integers, factor included. The
      // factor cancels in the quotient: 60000 / 20000 is 3.
      node.left->resultdef = int64_type;
      node.right->resultdef = int64_type;
    }
    wrap_in_type_conversion(node.right, node.floatcalcdef);
    wrap_in_type_conversion(node.left, node.floatcalcdef);
    return nullptr;
  }
  if (l->def_kind == orddef && r->def_kind == orddef) {
    tnode* result = check_ordinal_operands(node);
    // A replacement, or the empty node left after an error, ends the check. The steps for result
    // type, scaling and folding would otherwise work on a node that is being replaced and may have
    // lost an operand.
    stop = result != nullptr;
    return result;
  }
  // Looking at the left side is enough, because `choose_float_calculation_type` has already
  // brought both operands of a mixed pair to one type.
  if (is_float_type(l)) {
    switch (node.nodetype) {
      case addn:
      case muln:
      case subn:
      case slashn:
        break;
      default:
        if (!is_comparison_node(node.nodetype)) report_unsupported_operation(node);
    }
    return nullptr;
  }
  return check_reference_operands(node, stop);
}

}  // namespace

// ---------------------------------------------------------------------------

tnode* taddnode::check_types() {
  check_types_in_place(left);
  check_types_in_place(right);
  if (is_generic_parameter_type(left->resultdef) || is_generic_parameter_type(right->resultdef)) {
    // An operand whose type is still a generic parameter gives no rules to apply, so the check
    // ends with an undefined type.
    resultdef = undefined_type;
    return nullptr;
  }
  record_variable_access(left, vs_read, tvarstateflags{vsf_must_be_valid});
  record_variable_access(right, vs_read, tvarstateflags{vsf_must_be_valid});
  if (error_already_reported) return nullptr;
  // The flag says that the operands stand for the routine values themselves, so they must not turn
  // into calls. Only `equaln` and `unequaln` may carry it.
  if (!flags.contains(nf_load_procvar)) {
    convert_procvar_to_call(left, true);
    convert_procvar_to_call(right, true);
  } else if (nodetype != equaln && nodetype != unequaln) {
    report_internal_error(2013091601);
  }
  // Runs before the overload lookup and keeps the constructors when an operator accepts them;
  // otherwise the lookup sees sets.
  convert_array_constructors_to_sets(*this);
  warn_hidden_array_operator(*this);
  tnode* self = this;
  // A changed `self` is the replacement built for an overloaded operator, and none of the built-in
  // rules below apply to it.
  if (try_binary_operator_overload(self, {}) && self != this) return self;
  if (error_already_reported) return errornode_class->create_error_node();
  // Comes after the overload lookup, so that a user's operator on the enumeration is matched by
  // the enumeration's own type.
  convert_enumerations_in_declarations(*this);
  // Must be read before the per-kind rules, which may convert a QWord operand to Int64 and so hide
  // what it was.
  qword_operand = is_qword_operand(left) || is_qword_operand(right);

  bool stop = false;
  tnode* result = check_operands_by_kind(*this, stop);
  // The flag is tested and not the result, since the per-kind rules may also end the check with a
  // null result, which means that the node stays.
  if (stop) return result;

  warn_fixed_comparison(*this);
  set_result_type(*this);
  // Needs the result type from the step before. A replacement is returned without folding this
  // node, whose marked copy it contains.
  if (tnode* scaled = scale_currency(*this)) return scaled;
  if (error_already_reported) return nullptr;
  return try_simplify(false);
}

// ---------------------------------------------------------------------------

tdef* wider_float_type(tdef* a, tdef* b) {
  const bool a_float = is_float_type(a);
  const bool b_float = is_float_type(b);
  if (!a_float && !b_float) report_internal_error(200508061);
  // With a single float operand its type is taken whatever the other side is, before any look at
  // precision or switches.
  if (!b_float) return a;
  if (!a_float) return b;
  const tfloattype ka = static_cast<tfloatdef*>(a)->float_kind;
  const tfloattype kb = static_cast<tfloatdef*>(b)->float_kind;
  // The comp and currency kinds have no place in the ranking by precision, so a pair with either
  // of them is computed in the best real type.
  if (ka == s64comp || ka == s64currency || kb == s64comp || kb == s64currency ||
      current_settings.local_switches.contains(cs_excessprecision))
    return best_real_type;
  // Precision ranks by kind, in the order of `tfloattype`.
  static constexpr int rank[tfloattype_count] = {2, 3, 4, 5, 0, 1, 6};
  // On equal rank the first type is returned.
  return rank[kb] > rank[ka] ? b : a;
}

namespace {

// The node below the conversions the compiler put in to widen it.
const tnode* skip_implicit_conversions(const tnode* node) {
  // An explicit cast stops the walk because it limits the value itself: below `byte(i)` lies the
  // range of `i`, which says nothing about the result of the cast.
  while (node->nodetype == typeconvn && !node->flags.contains(nf_explicit) && !node->flags.contains(nf_internal) &&
         !node->flags.contains(nf_absolute))
    node = static_cast<const tunarynode*>(node)->left;
  return node;
}

}  // namespace

bool constant_comparison_outcome(const taddnode* node, bool& always_true) {
  always_true = false;
  const tnode* constant = nullptr;
  const tnode* variable = nullptr;
  bool constant_left = false;
  // Exactly one side must be an integer constant. Two constants are left to the folding, and two
  // variables have no fixed outcome to find.
  if (node_is_integer_constant(node->left) && !node_is_integer_constant(node->right)) {
    constant = node->left;
    variable = node->right;
    constant_left = true;
  } else if (node_is_integer_constant(node->right) && !node_is_integer_constant(node->left)) {
    constant = node->right;
    variable = node->left;
  } else {
    return false;
  }
  tdef* vtype = variable->resultdef;
  if (vtype == nullptr || !is_ordinal_type(vtype) || !same_ordinal_family(constant->resultdef, vtype)) return false;
  // The range comes from below the widening. A byte compared as a native integer still runs only
  // from 0 to 255, so a comparison with 300 can be decided.
  tdef* range = skip_implicit_conversions(variable)->resultdef;
  if (range == nullptr || !is_ordinal_type(range)) return false;
  Tconstexprint low;
  Tconstexprint high;
  type_value_range(range, low, high);
  const Tconstexprint c = ordinal_value(constant);
  bool is_true = false;
  bool is_false = false;
  // With the constant on the right, c < x reads x > c: mirror the operator.
  tnodetype op = node->nodetype;
  // For a byte `b`, `b < 256` becomes `256 > b`. In the `gtn` case 256 is above the high bound
  // 255, so the comparison is always true.
  if (!constant_left) {
    switch (op) {
      case ltn: op = gtn; break;
      case lten: op = gten; break;
      case gtn: op = ltn; break;
      case gten: op = lten; break;
      default: break;
    }
  }
  // Now the question is "c op x" for every x in low..high.
  switch (op) {
    case ltn:
      // c < x holds for every x if it holds for the lowest, and for none if it fails for the
      // highest. With 0..255, c = -1 is always true, c = 255 always false, and c = 5 undecided.
      is_true = constexprint_less(c, low);
      is_false = constexprint_greater_equal(c, high);
      break;
    case lten:
      is_true = constexprint_less_equal(c, low);
      is_false = constexprint_greater(c, high);
      break;
    case gtn:
      is_true = constexprint_greater(c, high);
      is_false = constexprint_less_equal(c, low);
      break;
    case gten:
      is_true = constexprint_greater_equal(c, high);
      is_false = constexprint_less(c, low);
      break;
    case equaln:
      // A constant outside the range equals no value in it. One inside the range leaves the
      // outcome open.
      is_false = constexprint_less(c, low) || constexprint_greater(c, high);
      break;
    case unequaln:
      is_true = constexprint_less(c, low) || constexprint_greater(c, high);
      break;
    default:
      return false;
  }
  // When undecided, `always_true` keeps the false it was given at the start, so callers must look
  // at the returned value first.
  if (!is_true && !is_false) return false;
  always_true = is_true;
  return true;
}

bool fit_constant_to_type(tnode*& node, tdef* type) {
  if (node->nodetype != ordconstn || type == nullptr || !is_ordinal_type(type)) return false;
  Tconstexprint low;
  Tconstexprint high;
  type_value_range(type, low, high);
  const Tconstexprint v = ordinal_value(node);
  // Both bounds belong to the range: for a byte, 0 and 255 fit, while -1 and 256 are refused
  // before the node is touched.
  if (constexprint_less(v, low) || constexprint_greater(v, high)) return false;
  // The caller's pointer now leads to the conversion, with the constant below it.
  wrap_in_type_conversion(node, type);
  return true;
}

}  // namespace qxc
