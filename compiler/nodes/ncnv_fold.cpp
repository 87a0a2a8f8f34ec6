// Folding of conversions of constants and the narrowing of 64-bit
// expressions to 32 bits.
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "nodes/ncnv.h"
#include "nodes/ncnv_kinds_helpers.h"
#include "nodes/ncon.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// The operators whose result, computed in 32 bits, has the same low 32 bits
// as when computed in 64 bits.  Division and modulo are not among them: a
// quotient depends on the high bits of its operands.
bool is_wrapping_operator(tnodetype kind) {
  return kind == addn || kind == muln || kind == subn || kind == orn || kind == xorn || kind == andn;
}

struct tnarrowwalk {
  bool& signed_seen;
  enumset<tordtype, 4> kinds;
  Tconstexprint low;
  Tconstexprint high;
  // Set once a division or modulo was met; it stays set for the rest of
  // the walk.
  bool division_seen = false;
};

bool kind_is_given(tdef* def, const tnarrowwalk& walk) {
  return def != nullptr && def->def_kind == orddef && walk.kinds.contains(static_cast<torddef*>(def)->ord_kind);
}

bool leaf_fits_32bit(tnode* node, tnarrowwalk& walk) {
  tdef* def = node->resultdef;
  if (def == nullptr || !is_ordinal_type(def)) return false;
  if (kind_is_given(def, walk)) {
    if (is_signed_type(def)) walk.signed_seen = true;
    return true;
  }
  if (def->def_kind != orddef) return false;
  const tordtype kind = static_cast<torddef*>(def)->ord_kind;
  if (kind != u64bit && kind != s64bit) return false;
  if (node->flags.contains(nf_explicit) || node->flags.contains(nf_internal)) return false;
  if (node->nodetype == typeconvn) {
    tdef* operand = static_cast<ttypeconvnode*>(node)->left->resultdef;
    if (operand == nullptr || !is_ordinal_type(operand) || !kind_is_given(operand, walk)) return false;
    if (is_signed_type(operand)) walk.signed_seen = true;
    return true;
  }
  if (node->nodetype == ordconstn) {
    const Tconstexprint value = static_cast<tordconstnode*>(node)->value;
    if (!constexprint_less_equal(walk.low, value) || !constexprint_less_equal(value, walk.high)) return false;
    if (value.is_signed && value.svalue < 0) walk.signed_seen = true;
    return true;
  }
  return false;
}

bool subtree_fits_32bit(tnode* node, tnarrowwalk& walk) {
  if (leaf_fits_32bit(node, walk)) return true;
  switch (node->nodetype) {
    case divn:
    case modn:
      // Never narrowed; the mark keeps an enclosing "and" from narrowing
      // the division through its operands.
      walk.division_seen = true;
      return false;
    case addn:
    case muln:
    case andn:
    case subn:
    case orn:
    case xorn: {
      auto* b = static_cast<tbinarynode*>(node);
      if (node->nodetype == subn) walk.signed_seen = true;
      // Both sides are always walked, so that a division anywhere below
      // is seen before an "and" is allowed to bound the result.
      const bool left_fits = subtree_fits_32bit(b->left, walk);
      const bool right_fits = subtree_fits_32bit(b->right, walk);
      if (left_fits && right_fits) return true;
      // An "and" with a narrow operand bounds the result.
      return node->nodetype == andn && !walk.division_seen &&
             (leaf_fits_32bit(b->left, walk) || leaf_fits_32bit(b->right, walk));
    }
    default:
      return false;
  }
}

}  // namespace

bool expression_fits_32bit(tnode* node, bool& signed_seen, enumset<tordtype, 4> kinds, std::int64_t low,
                           std::int64_t high) {
  signed_seen = false;
  tnarrowwalk walk{signed_seen, kinds, constexprint_from_int64(low), constexprint_from_int64(high)};
  return subtree_fits_32bit(node, walk);
}

void retype_expression_to_32bit(tnode*& slot, tdef* leaf_type, bool keep_unsigned, tdef* signed_type,
                                tdef* unsigned_type) {
  tnode* node = slot;
  if (is_wrapping_operator(node->nodetype)) {
    auto* b = static_cast<tbinarynode*>(node);
    node->flags.exclude(nf_internal);
    if (!keep_unsigned && is_signed_type(node->resultdef)) {
      retype_expression_to_32bit(b->left, signed_type, false, signed_type, unsigned_type);
      retype_expression_to_32bit(b->right, signed_type, false, signed_type, unsigned_type);
      node->resultdef = signed_type;
    } else {
      retype_expression_to_32bit(b->left, unsigned_type, keep_unsigned, signed_type, unsigned_type);
      retype_expression_to_32bit(b->right, unsigned_type, keep_unsigned, signed_type, unsigned_type);
      node->resultdef = unsigned_type;
    }
    return;
  }
  if (node->nodetype == typeconvn) {
    auto* conversion = static_cast<ttypeconvnode*>(node);
    conversion->targetdef = leaf_type;
    conversion->resultdef = nullptr;
    conversion->convtype = tc_none;
    check_types_in_place(slot);
    return;
  }
  wrap_in_internal_type_conversion(slot, leaf_type);
}

Tconstexprint swap_constant_bytes(const Tconstexprint& value, std::int32_t size) {
  Tconstexprint result = value;
  switch (size) {
    case 1:
      return result;
    case 2: {
      const auto v = static_cast<std::uint16_t>(value.uvalue);
      const auto swapped = static_cast<std::uint16_t>((v >> 8) | (v << 8));
      if (value.is_signed)
        result.svalue = static_cast<std::int16_t>(swapped);
      else
        result.uvalue = swapped;
      return result;
    }
    case 4: {
      const auto v = static_cast<std::uint32_t>(value.uvalue);
      const std::uint32_t swapped = __builtin_bswap32(v);
      if (value.is_signed)
        result.svalue = static_cast<std::int32_t>(swapped);
      else
        result.uvalue = swapped;
      return result;
    }
    case 8:
      result.uvalue = __builtin_bswap64(value.uvalue);
      return result;
    default:
      report_internal_error(2014111201);
  }
}

namespace {

// The value fitted to the ordinal target as the conversion asks.
void fold_ordinal_constant(ttypeconvnode* node, tordconstnode* constant, bool after_type_check) {
  tdef* target = node->targetdef;
  tdef* source = constant->resultdef;
  const tnodeflags& f = node->flags;
  if (f.contains(nf_absolute) || f.contains(nf_explicit) || f.contains(nf_internal))
    constant->flags.include(nf_explicit);
  else
    constant->flags.exclude(nf_explicit);
  Tconstexprint& value = constant->value;
  if (is_boolean_type(target) && is_boolean_type(source) &&
      (is_c_style_boolean_type(target) || is_c_style_boolean_type(source))) {
    const bool truth = value.uvalue != 0;
    value = is_c_style_boolean_type(target) ? constexprint_from_int64(truth ? -1 : 0)
                                            : constexprint_from_qword(truth ? 1 : 0);
  } else {
    const bool reversed = target_system.endian == endian_big && f.contains(nf_absolute);
    if (reversed) value = swap_constant_bytes(value, static_cast<std::int32_t>(source->byte_size()));
    fit_constant_to_type_range(target, value, f.contains(nf_absolute) || f.contains(nf_internal) || after_type_check,
                               f.contains(nf_explicit), node->localswitches.contains(cs_check_range));
    if (reversed) value = swap_constant_bytes(value, static_cast<std::int32_t>(target->byte_size()));
    const asizeint size = target->byte_size();
    if (size < source->byte_size() && (size == 1 || size == 2 || size == 4)) {
      if (!is_signed_type(target)) {
        const std::uint64_t mask = size == 1 ? 0xFFu : size == 2 ? 0xFFFFu : 0xFFFFFFFFu;
        value = constexprint_from_qword(value.uvalue & mask);
      } else {
        value.is_signed = true;
      }
    }
  }
  constant->resultdef = target;
  constant->typedef_ = target;
  value.is_signed = is_signed_type(target);
}

// An implicit conversion under range checking of a value outside the target
// range: the code checks it when it runs and fails.
bool fails_range_check_when_run(const ttypeconvnode* node, const tordconstnode* constant) {
  const tnodeflags& f = node->flags;
  if (f.contains(nf_absolute) || f.contains(nf_explicit) || f.contains(nf_internal) ||
      !node->localswitches.contains(cs_check_range) || is_currency_type(constant->resultdef))
    return false;
  Tconstexprint low;
  Tconstexprint high;
  type_value_range(node->targetdef, low, high);
  return constexprint_less(constant->value, low) || constexprint_greater(constant->value, high);
}

bool is_ansi_wide_or_unicode(tdef* def) { return is_ansistring_type(def) || is_wide_or_unicode_string_type(def); }

}  // namespace

// Folded after the type check (after_first_pass), a constant is the
// compiler's own, put there by an optimisation: the conversion folds as it
// runs, without a message, and one whose run-time range check would fail
// stays.
tnode* ttypeconvnode::try_simplify(bool after_first_pass) {
  const bool marked = flags.contains(nf_explicit) || flags.contains(nf_internal);
  auto with_mark = [marked](tnode* node) {
    if (marked) node->flags.include(nf_explicit);
    return node;
  };
  switch (left->nodetype) {
    case ordconstn: {
      auto* constant = static_cast<tordconstnode*>(left);
      if (targetdef->def_kind == pointerdef && convtype != tc_cchar_2_pchar) {
        if (is_jvm_target() && constant->value.uvalue != 0)
          emit_message(parser_e_language_feature_not_supported);
        return with_mark(
            pointerconstnode_class->create_pointer_constant(static_cast<aword>(constant->value.uvalue), targetdef));
      }
      if (is_ordinal_type(targetdef) && convtype != tc_char_2_char) {
        if (after_first_pass && fails_range_check_when_run(this, constant)) return nullptr;
        // A currency constant holds its value times 10000: the ordinal
        // target gets the value itself.
        if (is_currency_type(constant->resultdef) && !flags.contains(nf_internal))
          constant->value = constexprint_divide(constant->value, constexprint_from_int64(10000));
        fold_ordinal_constant(this, constant, after_first_pass);
        return take_left(this);
      }
      if (convtype == tc_int_2_int && is_currency_type(targetdef)) {
        Tconstexprint value = constant->value;
        if (!flags.contains(nf_internal) && !is_currency_type(constant->resultdef))
          value = integer_as_currency_constant(value);
        return ordconstnode_class->create_ordinal_constant(value, targetdef, false);
      }
      break;
    }
    case realconstn: {
      tnode* folded;
      if (convtype == tc_real_2_currency)
        folded = check_types_real_2_currency();
      else if (convtype == tc_real_2_real)
        folded = check_types_real_2_real();
      else
        break;
      if (folded == nullptr) folded = take_left(this);
      if (folded->nodetype == realconstn) {
        auto* old = static_cast<trealconstnode*>(folded);
        auto* retyped = realconstnode_class->create_real_constant(targetdef, old->value_real);
        if (old->flags.contains(nf_is_currency)) retyped->flags.include(nf_is_currency);
        // A type the program names is the constant's own from now on.
        retyped->typed_by_value = old->typed_by_value && !flags.contains(nf_explicit);
        delete old;
        folded = with_mark(retyped);
      }
      return folded;
    }
    case pointerconstn: {
      if (targetdef->def_kind == pointerdef) {
        left->resultdef = targetdef;
        if (marked)
          left->flags.include(nf_explicit);
        else
          left->flags.exclude(nf_explicit);
        return take_left(this);
      }
      if (is_ordinal_type(targetdef))
        return with_mark(ordconstnode_class->create_ordinal_constant(
            constexprint_from_qword(static_cast<tpointerconstnode*>(left)->value), targetdef,
            !flags.contains(nf_explicit)));
      break;
    }
    case stringconstn: {
      auto* text = static_cast<tstringconstnode*>(left);
      tdef* own = left->resultdef;
      if (is_string_type(targetdef) &&
          (convtype == tc_equal ||
           (convtype == tc_string_2_string && (!(is_widechar_array_type(own) || is_wide_or_unicode_string_type(own)) ||
                                               is_ansi_wide_or_unicode(targetdef))))) {
        tdef* as = targetdef;
        if (is_ansistring_type(targetdef)) {
          const std::uint16_t code_page = static_cast<tstringdef*>(targetdef)->code_page;
          if (code_page == 0 || code_page == 65535) as = current_ansistring_type();
        }
        change_string_constant_type(text, as);
        resultdef = text->resultdef;
        return take_left(this);
      }
      if (convtype != tc_cstring_2_pchar && own != nullptr && is_ansi_wide_or_unicode(own) && text->len == 0 &&
          targetdef->def_kind == pointerdef && stringconstnode_class->can_be_shortstring_constant())
        return nilnode_class->create_nil();
      break;
    }
    case niln: {
      if (is_ordinal_type(targetdef))
        return with_mark(ordconstnode_class->create_ordinal_constant(constexprint_from_int64(0), targetdef, true));
      if (targetdef->def_kind == pointerdef) {
        tnode* retyped = nilnode_class->create_nil();
        retyped->resultdef = targetdef;
        return with_mark(retyped);
      }
      const bool code_address_only = (targetdef->def_kind != procvardef && targetdef->def_kind != procdef) ||
                                     static_cast<tabstractprocdef*>(targetdef)->is_plain_address();
      if (!is_open_array_type(targetdef) && code_address_only) {
        left->resultdef = targetdef;
        with_mark(left);
        return take_left(this);
      }
      break;
    }
    default:
      break;
  }

  // A narrowing conversion lets a 64-bit expression of narrow operands be
  // computed in 32 bits.
  if (convtype != tc_int_2_int || localswitches.contains(cs_check_overflow) || localswitches.contains(cs_check_range))
    return nullptr;
  if (left->resultdef == nullptr || (targetdef->def_kind != pointerdef && !is_ordinal_type(targetdef))) return nullptr;
  if (targetdef->byte_size() <= 4 && is_64bit_integer_type(left->resultdef) && is_wrapping_operator(left->nodetype)) {
    bool signed_seen = false;
    enumset<tordtype, 4> kinds;
    for (tordtype k : {u8bit, u16bit, u32bit, s8bit, s16bit, s32bit}) kinds.include(k);
    if (expression_fits_32bit(left, signed_seen, kinds, -2147483648LL, 4294967295LL))
      retype_expression_to_32bit(left, nullptr, !signed_seen, longint_type, ulong_type);
  }
  if (types_are_equal(left->resultdef, targetdef)) return take_left(this);
  return nullptr;
}

}  // namespace qxc
