// The simplification of intrinsic nodes: folding of constant arguments,
// the const-expression intrinsics, and the rewrites of Ord, Chr, Pred,
// Succ, Low, High, Assigned and Assert.
#include <cmath>
#include <limits>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/pasbase.h"
#include "driver/utilroutines.h"
#include "nodes/htypechk.h"
#include "nodes/nadd.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/ninl.h"
#include "nodes/ninl_ordinal_helpers.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "scanner/scanner.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

namespace {

// The cast is unchecked, so the caller must already know that the node is an ordinal constant, as
// a test with is_ordinal_constant shows.
Tconstexprint value_of(const tnode* node) { return static_cast<const tordconstnode*>(node)->value; }

Tconstexprint signed_value(std::int64_t v) { return constexprint_from_int64(v); }
Tconstexprint unsigned_value(std::uint64_t v) { return constexprint_from_qword(v); }

// The 64 bits of a constant, as stored.
std::uint64_t bits_of(const Tconstexprint& v) { return v.uvalue; }

// The top bit means a sign where the constant is marked signed: the bits $FFFFFFFFFFFFFFFF are -1
// with is_signed and 18446744073709551615 without it.
bool is_negative(const Tconstexprint& v) { return v.is_signed && v.svalue < 0; }

tnode* constant(const Tconstexprint& value, tdef* type, bool rangecheck) {
  return ordconstnode_class->create_ordinal_constant(value, type, rangecheck);
}

tnode* real_constant(bestreal value) {
  return realconstnode_class->create_real_constant(best_real_type, value);
}

// The mask of the low `size` bytes: 2 gives $FFFF and 0 gives 0. Eight bytes are handled apart
// because shifting a 64-bit value by 64 is undefined in C++.
std::uint64_t mask_of_bytes(std::int64_t size) {
  return size >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (size * 8)) - 1;
}

// Detaches the node in the slot.
// The value of an argument of a const-expression intrinsic; a real
// constant or any other node is reported and reads as a signed zero.
Tconstexprint const_expression_value(const tnode* node) {
  if (is_ordinal_constant(node)) return value_of(node);
  if (node != nullptr && node->nodetype == realconstn) {
    emit_message1_guarded(type_e_integer_expression_expected_but,
                          node->resultdef != nullptr ? node->resultdef->type_display_name().view() : "");
  } else {
    emit_message_guarded(parser_e_illegal_expression);
  }
  // The zero lets the caller run to its end. Unless an error had been reported earlier,
  // fold_const_expression then drops the result computed from it.
  return signed_value(0);
}

// The value with its two halves exchanged, within the size of the value's
// type: a negative value is taken as its bit pattern of that size, and a
// signed type reads the result back as signed (SmallInt -2, $FFFE, swaps
// to $FEFF, -257).
Tconstexprint swapped_halves(const Tconstexprint& v, std::int32_t half_bits, std::uint64_t low_mask, bool is_signed) {
  // low_mask must cover exactly half_bits bits. At 64 bits the size mask is written out, since 1
  // shifted by 64 is undefined.
  const std::int32_t bits = half_bits * 2;
  const std::uint64_t size_mask = bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
  const std::uint64_t x = v.uvalue & size_mask;
  const std::uint64_t r = ((x >> half_bits) | ((x & low_mask) << half_bits)) & size_mask;
  if (!is_signed) return unsigned_value(r);
  const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
  // Sign extension without a branch: for $FEFF in 16 bits, the xor with $8000 gives $7EFF, and
  // subtracting $8000 gives -257. With the sign bit clear the value comes back unchanged, as $0102
  // does.
  return signed_value(static_cast<std::int64_t>((r ^ sign) - sign));
}

// The value of a floating-point rule's argument.
bool float_argument(const tnode* node, bestreal& x) {
  // Ordinal constants are accepted beside real ones, so Sqrt(4) folds as 4.0. On false x is left
  // untouched, and the callers keep the intrinsic.
  if (node == nullptr) return false;
  if (node->nodetype == ordconstn) {
    const Tconstexprint v = value_of(node);
    // An unsigned constant above High(Int64) has its top bit set and must be converted from
    // uvalue; read as signed it would turn negative.
    x = v.is_signed ? static_cast<bestreal>(v.svalue) : static_cast<bestreal>(v.uvalue);
    return true;
  }
  if (node->nodetype == realconstn) {
    x = static_cast<const trealconstnode*>(node)->value_real;
    return true;
  }
  return false;
}

// Bit 0 is the least significant: 12, binary 1100, gives 2. Zero has no set bit and gives 255,
// which is then the folded value of Bsf.
int lowest_set_bit(std::uint64_t v) {
  for (int i = 0; i < 64; ++i)
    if ((v >> i) & 1) return i;
  return 255;
}

// The counterpart for Bsr: 12 gives 3, and zero again gives 255.
int highest_set_bit(std::uint64_t v) {
  for (int i = 63; i >= 0; --i)
    if ((v >> i) & 1) return i;
  return 255;
}

int set_bit_count(std::uint64_t v) {
  int count = 0;
  // v & (v - 1) clears the lowest set bit, so the loop runs once per set bit: 12 becomes 8, then
  // 0, and the count is 2.
  for (; v != 0; v &= v - 1) ++count;
  return count;
}

// Folding a rotation or shift with an unknown count discards the count expression unevaluated.
// Below cs_opt_level4 that needs a tree without side effects; at that level they are not looked
// at.
bool may_drop_count(tnode* count) {
  return current_settings.optimizer_switches.contains(cs_opt_level4) || !tree_has_side_effects(count);
}

// The integer an ordinal kind of boolean or character converts to for Ord.
tdef* ord_integer_of(tordtype kind) {
  // The pasbool and character kinds go to unsigned integers, bool8bit to bool64bit to signed ones.
  // Null means that no conversion is needed, and Ord then yields its argument as it is.
  switch (kind) {
    case pasbool1:
    case pasbool8:
    case uchar:
      return byte_type;
    case pasbool16:
    case uwidechar:
      return word_type;
    case pasbool32:
      return ulong_type;
    case pasbool64:
      return qword_type;
    case bool8bit:
      return shortint_type;
    case bool16bit:
      return smallint_type;
    case bool32bit:
      return longint_type;
    case bool64bit:
      return int64_type;
    default:
      return nullptr;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The const-expression intrinsics

namespace {

// The result is not null: it is the constant, or an error node when the expression failed.
// keep_type is the simplifier's after_first_pass; with it Sqr and Abs hold to the node's result
// type, without it no type is handed to make_ordinal_constant_node.
tnode* fold_const_expression(tinlinenode* node, bool keep_type) {
  tnode* argument = node->left;
  if (argument == nullptr) report_internal_error(200501231);

  // The flag is sampled before the arguments are read, so that the test at the end can tell an
  // error raised by this expression from one reported earlier.
  const bool had_error = error_already_reported;
  Tconstexprint value = signed_value(0);
  Tconstexprint second = signed_value(0);
  tdef* value_type = argument->resultdef;
  if (is_intrinsic_argument_chain(argument)) {
    // A chain runs from the last argument to the first. For Ptr(segment, offset) the head
    // therefore gives the offset, in `value`, and the next element the segment, in `second`.
    tcallparanode* last = as_para(argument);
    value = const_expression_value(last->left);
    value_type = last->left != nullptr ? last->left->resultdef : nullptr;
    if (last->right != nullptr) second = const_expression_value(as_para(last->right)->left);
  } else {
    value = const_expression_value(argument);
  }

  tdef* integer_type = keep_type ? node->resultdef : nullptr;
  const bool rangecheck = node->localswitches.contains(cs_check_range);
  auto integer_result = [&](const Tconstexprint& v) {
    return make_ordinal_constant_node(v, integer_type, integer_type != nullptr, rangecheck);
  };

  const bool swap_signed = value_type != nullptr && is_signed_type(value_type);
  tnode* result = nullptr;
  switch (node->inlinenumber) {
    case in_const_sqr: {
      // The bits are multiplied modulo 2^64, which suits either sign: -3 is 2^64 - 3 as bits, and
      // its square is 9. Starting from a copy keeps the operand's signedness.
      Tconstexprint product = value;
      product.uvalue = wrap_mul(value.uvalue, value.uvalue);
      result = integer_result(product);
      break;
    }
    case in_const_abs:
      result = integer_result(is_negative(value) ? constexprint_negate(value) : value);
      break;
    case in_const_odd:
      result = constant(constexprint_and(value, unsigned_value(1)), boolean_type, true);
      break;
    case in_const_ptr: {
      // A negative part is reported, but the computation goes on; the test after the switch
      // deletes the pointer constant made from it.
      if (is_negative(value) || is_negative(second)) emit_message_guarded(parser_e_range_check_error_while);
      // The linear address is segment * 16 + offset: Ptr($40, $17) gives $400 + $17 = $417.
      const aword address = static_cast<aword>(wrap_add(bits_of(value), wrap_mul(bits_of(second), std::uint64_t{16})));
      result = pointerconstnode_class->create_pointer_constant(address, void_pointer_type);
      break;
    }
    // The result goes back into the argument's type with range checking on. This is why
    // swapped_halves returns a signed result sign-extended: $FEFF read as 65279 would lie outside
    // SmallInt.
    case in_const_swap_word:
      result = constant(swapped_halves(value, 8, 0xFF, swap_signed), value_type, true);
      break;
    case in_const_swap_long:
      result = constant(swapped_halves(value, 16, 0xFFFF, swap_signed), value_type, true);
      break;
    case in_const_swap_qword:
      result = constant(swapped_halves(value, 32, 0xFFFFFFFF, swap_signed), value_type, true);
      break;
    default:
      report_internal_error(88);
  }
  // An error in the expression makes it fail as a whole, so that no
  // constant stands for a value that does not exist.
  if (result != nullptr && !had_error && error_already_reported) {
    delete result;
    result = nullptr;
  }
  // A result deleted above becomes an error node, so the caller still replaces the intrinsic and
  // does not try to fold it again.
  if (result == nullptr) result = errornode_class->create_error_node();
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------
// Low and High, Pred and Succ

namespace {

// Low or High of an ordinal, enumeration or the element type of a set.
tnode* fold_ordinal_bound(tdef* type, bool high) {
  if (type->def_kind == orddef) {
    auto* ord = static_cast<torddef*>(type);
    tnode* result = constant(high ? ord->high : ord->low, type, true);
    check_types_in_place(result);
    return result;
  }
  if (type->def_kind == enumdef) {
    auto* e = static_cast<tenumdef*>(type);
    // The bound is turned back into its symbol, so that the constant refers to a declared element.
    // The smallest and largest values must have one; a failed search is an internal error.
    tsym* sym = e->symbol_of_value(high ? e->max_value : e->min_value);
    if (sym == nullptr) report_internal_error(309993);
    return create_enum_constant_node(static_cast<tenumsym*>(sym));
  }
  report_internal_error(87);
}

// The answer comes from the argument's type, so the argument is not evaluated. Null keeps the
// intrinsic where the bound depends on the value at run time.
tnode* fold_low_high(tinlinenode* node) {
  tnode* argument = single_argument_slot(node->left);
  if (argument == nullptr || argument->resultdef == nullptr) return nullptr;
  tdef* type = argument->resultdef;
  const bool high = node->inlinenumber == in_high_x;
  switch (type->def_kind) {
    case arraydef: {
      auto* array = static_cast<tarraydef*>(type);
      if (!high) return constant(signed_value(array->low_range), array->range_def, true);
      // The upper bound of these arrays belongs to the value and not to the type, so High stays an
      // intrinsic. Low was answered above for them too.
      if (is_open_array_type(type) || is_array_of_const_type(type) || is_dynamic_array_type(type)) return nullptr;
      return constant(signed_value(array->high_range), array->range_def, true);
    }
    case orddef:
    case enumdef:
      // The argument disappears with the fold, so its use is recorded here. The flags are empty,
      // without vsf_must_be_valid, because the variable's contents do not matter.
      record_variable_access(argument, vs_read, tvarstateflags{});
      return fold_ordinal_bound(type, high);
    case setdef:
      record_variable_access(argument, vs_read, tvarstateflags{});
      return fold_ordinal_bound(static_cast<tsetdef*>(type)->element_def, high);
    case stringdef: {
      auto* s = static_cast<tstringdef*>(type);
      if (s->string_kind == st_shortstring) {
        // For string[20] High is the declared maximum, 20. Low is 0, since element 0 of a short
        // string is its length byte.
        if (high) return constant(signed_value(s->max_length), byte_type, true);
        return constant(signed_value(0), byte_type, false);
      }
      if (high) return nullptr;
      // The first index is 0 or 1 by the switches stored in the node. High of these strings
      // depends on their current length and was left alone above.
      const bool zero_based = node->localswitches.contains(cs_zerobasedstrings);
      return constant(signed_value(zero_based ? 0 : 1), byte_type, false);
    }
    case undefineddef:
      // Such a type has no bounds to read, so Low and High both yield the byte constant 0.
      return constant(signed_value(0), byte_type, false);
    default:
      return nullptr;
  }
}

// A constant argument is stepped directly; for a sum or difference the step is merged into a
// constant operand. When null is returned, the tree is as it was.
tnode* fold_pred_succ(tinlinenode* node, bool keep_type) {
  const std::int64_t d = node->inlinenumber == in_succ_x ? 1 : -1;
  tnode*& slot = single_argument_slot(node->left);
  tnode* argument = slot;
  if (argument == nullptr) return nullptr;

  if (argument->nodetype == addn || argument->nodetype == subn) {
    // Merging the step changes which intermediate value could overflow or leave its range, so an
    // expression compiled with either check stays as written.
    if (node->localswitches.contains(cs_check_overflow) || node->localswitches.contains(cs_check_range))
      return nullptr;
    auto* operation = static_cast<tbinarynode*>(argument);
    // The operand must have the intrinsic's result type, or the step would be computed in a
    // different type from the one the source asks for.
    auto fits = [&](const tnode* operand) {
      return is_ordinal_constant(operand) && types_are_equal(operand->resultdef, node->resultdef);
    };
    tordconstnode* target = nullptr;
    std::int64_t step = d;
    // A constant on the left moves with the step in a sum and in a difference alike: succ(5 - x)
    // is 6 - x.
    if (fits(operation->left)) {
      target = static_cast<tordconstnode*>(operation->left);
    } else if (fits(operation->right)) {
      target = static_cast<tordconstnode*>(operation->right);
      // A subtracted constant moves the opposite way: pred(x - 3) has d = -1, so step is 1 and the
      // result is x - 4.
      if (argument->nodetype == subn) step = -d;
    }
    if (target == nullptr) return nullptr;
    // The sum is computed apart and tested before it is stored, so that a refused step leaves the
    // operand unchanged.
    const Tconstexprint moved = constexprint_add(target->value, signed_value(step));
    // A step past the 64-bit ranges keeps the intrinsic, which then
    // computes at run time what the source says.
    if (moved.overflow) return nullptr;
    target->value = moved;
    // The adjusted sum or difference itself replaces the intrinsic; emptying the slot hands it to
    // the caller.
    return take_node(slot);
  }

  if (!is_ordinal_constant(argument)) return nullptr;
  const Tconstexprint moved = constexprint_add(value_of(argument), signed_value(d));
  if (moved.overflow) {
    // The step of a lowered loop before its first or after its last value
    // (pred(Low(Int64)) of "for i := Low(Int64) to n") is not the user's
    // constant: it wraps at run time as the loop expects.
    if (!node->flags.contains(nf_internal)) emit_message_guarded(parser_e_range_check_error_while);
    return nullptr;
  }
  tdef* type = argument->resultdef;
  // Characters, booleans and enumerations keep their own type: succ('a') is 'b'. The range check
  // against that type is left out for an internal step, which may pass the last value.
  tnode* result;
  if (!is_integer_type(type))
    result = constant(moved, type, !node->flags.contains(nf_internal));
  else
    result = make_ordinal_constant_node(moved, node->resultdef, keep_type,
                                        node->localswitches.contains(cs_check_range));
  if (node->flags.contains(nf_internal)) result->flags.include(nf_internal);
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------
// Rotations and the arithmetic shift right

namespace {

// The count must be non-negative and no multiple of the width. With c = 0 on a 64-bit value the
// opposite shift would be by 64, which is undefined; fold_rotation answers whole turns before it
// calls.
Tconstexprint rotated(tinlinenumber number, std::uint64_t value, std::int64_t size, std::int64_t count) {
  if (size != 1 && size != 2 && size != 4 && size != 8)
    report_internal_error(number == in_ror_x || number == in_ror_x_y ? 2011061903 : 2011061902);
  const std::uint64_t mask = mask_of_bytes(size);
  const int bits = static_cast<int>(size * 8);
  const int c = static_cast<int>(count % bits);
  value &= mask;
  // The two shifts supply the two parts, and the final mask cuts what passed the width: the byte
  // $81 rotated right by 1 is $40 or $4080, which masks to $C0.
  std::uint64_t r = 0;
  if (number == in_ror_x || number == in_ror_x_y)
    r = (value >> c) | (value << (bits - c));
  else if (number == in_rol_x || number == in_rol_x_y)
    r = (value << c) | (value >> (bits - c));
  else
    report_internal_error(2011061901);
  return unsigned_value(r & mask);
}

// The count mask of a rotation or shift when the simplifier runs after the
// first pass: the processor's instructions look only at these bits.
std::uint64_t count_mask(std::int64_t size, bool shift) {
  switch (size) {
    case 1:
      return shift ? 31 : 7;
    case 2:
      return shift ? 31 : 15;
    case 4:
      return 31;
    case 8:
      return 63;
    default:
      report_internal_error(2013122302);
  }
}

// A constant count and value give a constant, and a count of 0 gives the value node itself. The
// forms without a count rotate by 1.
tnode* fold_rotation(tinlinenode* node, bool after_first_pass) {
  const std::int64_t size = node->resultdef != nullptr ? node->resultdef->byte_size() : 0;
  const bool two_arguments = node->inlinenumber == in_ror_x_y || node->inlinenumber == in_rol_x_y;
  tnode** value_slot = &single_argument_slot(node->left);
  std::int64_t count = 1;
  if (two_arguments) {
    // The chain holds the count first, then the value.
    tcallparanode* count_para = as_para(node->left);
    if (count_para == nullptr || count_para->right == nullptr) return nullptr;
    value_slot = &as_para(count_para->right)->left;
    tnode* count_node = count_para->left;
    tnode* value_node = *value_slot;
    if (!is_ordinal_constant(count_node)) {
      if (!is_ordinal_constant(value_node)) return nullptr;
      if (size != 1 && size != 2 && size != 4 && size != 8) report_internal_error(2017050101);
      const std::uint64_t mask = mask_of_bytes(size);
      const std::uint64_t v = bits_of(value_of(value_node)) & mask;
      // A pattern of all zeros or all ones is the same after any rotation, so the count need not
      // be known, provided that its evaluation may be dropped.
      if ((v == 0 || v == mask) && may_drop_count(count_node))
        return constant(unsigned_value(v), node->resultdef, true);
      return nullptr;
    }
    std::uint64_t c = bits_of(value_of(count_node));
    // With the mask a byte rotated by 8 has count 0, so that even a non-constant value folds to
    // itself. Before the first pass the count is taken in full.
    if (after_first_pass) c &= count_mask(size, false);
    // Clearing the top bit makes the count non-negative. 2^63 is a multiple of the widths in use,
    // so the count modulo the width stays the same: -1 becomes 2^63 - 1 and rotates a byte by 7.
    count = static_cast<std::int64_t>(c & 0x7FFFFFFFFFFFFFFF);
    if (!is_ordinal_constant(value_node)) return count == 0 ? take_node(*value_slot) : nullptr;
  }
  tnode* value_node = *value_slot;
  if (!is_ordinal_constant(value_node)) return nullptr;
  // Whole turns, such as a byte by 16, return the value unchanged. The size test avoids a division
  // by zero; a size of 0 goes on to `rotated`, which reports an internal error.
  if (count % (size > 0 ? size * 8 : 1) == 0 && size > 0)
    return constant(value_of(value_node), value_node->resultdef, false);
  return constant(rotated(node->inlinenumber, bits_of(value_of(value_node)), size, count), value_node->resultdef,
                  false);
}

// As in fold_rotation, the count heads the chain and the value follows; the form without a count
// shifts by 1.
tnode* fold_sar(tinlinenode* node, bool after_first_pass) {
  tnode** value_slot = &single_argument_slot(node->left);
  std::uint64_t count = 1;
  if (node->inlinenumber == in_sar_x_y) {
    tcallparanode* count_para = as_para(node->left);
    if (count_para == nullptr || count_para->right == nullptr) return nullptr;
    value_slot = &as_para(count_para->right)->left;
    tnode* count_node = count_para->left;
    tnode* value_node = *value_slot;
    const std::int64_t size =
        value_node != nullptr && value_node->resultdef != nullptr ? value_node->resultdef->byte_size() : 0;
    if (!is_ordinal_constant(count_node)) {
      if (!is_ordinal_constant(value_node)) return nullptr;
      const std::uint64_t mask = mask_of_bytes(size);
      const std::uint64_t v = bits_of(value_of(value_node)) & mask;
      if ((v != 0 && v != mask) || !may_drop_count(count_node)) return nullptr;
      // All ones stays all ones: -1 in a signed type, the full mask in an
      // unsigned one, so that the constant fits its type.
      if (v == 0) return constant(signed_value(0), node->resultdef, true);
      if (is_signed_type(node->resultdef)) return constant(signed_value(-1), node->resultdef, true);
      return constant(unsigned_value(mask_of_bytes(node->resultdef->byte_size())), node->resultdef, true);
    }
    count = bits_of(value_of(count_node));
    if (after_first_pass) count &= count_mask(size, true);
    // A shift by 0 changes nothing, so a value that is not constant can itself replace the
    // intrinsic.
    if (!is_ordinal_constant(value_node)) return count == 0 ? take_node(*value_slot) : nullptr;
  }
  tnode* value_node = *value_slot;
  if (!is_ordinal_constant(value_node)) return nullptr;
  const std::int64_t size = value_node->resultdef->byte_size();
  const int bits = static_cast<int>(size * 8);
  if (bits <= 0 || bits > 64) return nullptr;
  // The count is taken modulo the width, which must be a power of two for this mask: a 32-bit
  // value shifted by 33 moves by 1.
  const int c = static_cast<int>(count & static_cast<std::uint64_t>(bits - 1));
  const Tconstexprint v = value_of(value_node);
  // A zero count has to leave here: further down, a 64-bit mask would be shifted by bits - c = 64,
  // which is undefined.
  if (c == 0) {
    Tconstexprint same = v;
    same.is_signed = true;
    return constant(same, value_node->resultdef, false);
  }
  const std::uint64_t mask = mask_of_bytes(size);
  std::uint64_t r = bits_of(v) >> c;
  // In a 64-bit value the plain shift brings zeros in at the top, so the top c bits of a negative
  // value are set again: Int64 -8 by 1 gives $7FFFFFFFFFFFFFFC, then $FFFFFFFFFFFFFFFC, which is
  // -4.
  if (is_negative(v)) r |= (mask << (bits - c)) & mask;
  r &= mask;
  // In a signed type the field is read back with its sign, so that the
  // constant lies within the type: shortint -8 sar 1 is -4, not 252.
  if (is_signed_type(value_node->resultdef) && bits < 64 && ((r >> (bits - 1)) & 1) != 0)
    return constant(signed_value(static_cast<std::int64_t>(r | ~mask)), value_node->resultdef, false);
  if (is_signed_type(value_node->resultdef) && bits == 64)
    return constant(signed_value(static_cast<std::int64_t>(r)), value_node->resultdef, false);
  return constant(unsigned_value(r), value_node->resultdef, false);
}

}  // namespace

// ---------------------------------------------------------------------------
// Real to integer and the floating-point functions

namespace {

// Trunc and Round share the range test and differ in the conversion and in the limits that the
// message names. Null means that the argument is not a numeric constant.
tnode* fold_real_to_integer(tinlinenode* node, tnode* argument) {
  bestreal x = 0;
  if (!float_argument(argument, x)) return nullptr;
  const bool is_trunc = node->inlinenumber == in_trunc_real;
  // -2^63 itself is the lowest Int64; a NaN compares false with every
  // bound, so it is refused by name.
  if (std::isnan(x) || x >= 9223372036854775808.0 || x < -9223372036854775808.0) {
    emit_message3_guarded(type_e_range_check_error_while, real_to_text(static_cast<double>(x)).view(),
                          is_trunc ? "-9223372036854775808.0" : "-9223372036854775808.49..",
                          is_trunc ? "9223372036854775807.99.." : "9223372036854775807.49..");
    // After the report an Int64 constant 1 still replaces the intrinsic, so that it is not folded,
    // and reported, once more.
    return constant(signed_value(1), int64_type, false);
  }
  const std::int64_t v = is_trunc ? trunc_to_int64(x) : round_to_int64(x);
  return constant(signed_value(v), int64_type, true);
}

// For Exp, Sqrt and Ln, float_constant_errors_enabled decides what a result without a finite value
// becomes: an error with the constant 0.0, or the infinity or NaN itself.
tnode* fold_float_function(tinlinenode* node, tnode* argument) {
  if (node->inlinenumber == in_pi_real) {
    // Pi has no argument, so it must be answered before float_argument is asked. It folds in a
    // constant block and stays an intrinsic elsewhere.
    if (block_type != bt_const) return nullptr;
    return real_constant(static_cast<bestreal>(3.14159265358979323846264338327950288L));
  }
  bestreal x = 0;
  if (!float_argument(argument, x)) return nullptr;
  const bestreal nan = std::numeric_limits<bestreal>::quiet_NaN();
  const bestreal minus_infinity = -std::numeric_limits<bestreal>::infinity();
  switch (node->inlinenumber) {
    case in_frac_real:
      return real_constant(frac_part(x));
    case in_int_real:
      return real_constant(std::trunc(x));
    case in_exp_real: {
      const bestreal r = std::exp(x);
      if (std::isinf(r) && r > 0 && float_constant_errors_enabled()) {
        emit_message_guarded(parser_e_range_check_error_while);
        return real_constant(0.0);
      }
      return real_constant(r);
    }
    case in_cos_real:
      return real_constant(std::cos(x));
    case in_abs_real:
      return real_constant(std::fabs(x));
    case in_sqr_real:
      return real_constant(x * x);
    case in_sqrt_real:
      // The comparison is false for a NaN as well, so a NaN takes the same way as a negative
      // argument.
      if (x >= 0) return real_constant(std::sqrt(x));
      if (float_constant_errors_enabled()) {
        emit_message_guarded(type_e_illegal_constant_passed_internal);
        return real_constant(0.0);
      }
      return real_constant(nan);
    case in_arctan_real:
      return real_constant(std::atan(x));
    case in_ln_real:
      if (x > 0) return real_constant(std::log(x));
      if (float_constant_errors_enabled()) {
        emit_message_guarded(type_e_illegal_constant_passed_internal);
        return real_constant(0.0);
      }
      // Ln(0) folds to minus infinity; a negative argument or a NaN gives a NaN.
      return real_constant(x == 0 ? minus_infinity : nan);
    case in_sin_real:
      return real_constant(std::sin(x));
    default:
      return nullptr;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The simplifier

tnode* tinlinenode::try_simplify(bool after_first_pass) {
  // Null keeps the node, and another result replaces it. The const-expression intrinsics are told
  // by this flag and must branch off here, since the switch below has no case for their numbers.
  if (flags.contains(nf_inlineconst)) return fold_const_expression(this, after_first_pass);

  // The slot is a reference into the tree, so that a case can move the argument into its
  // replacement with take_node. Without an argument, as for Pi, the slot is `left` itself and the
  // argument is null.
  tnode*& argument_slot = single_argument_slot(left);
  tnode* argument = argument_slot;
  const bool constant_argument = is_ordinal_constant(argument);
  const Tconstexprint v = constant_argument ? value_of(argument) : Tconstexprint{};

  switch (inlinenumber) {
    case in_lo_word:
      if (!constant_argument) return nullptr;
      return constant(constexprint_and(v, unsigned_value(0xFF)), byte_type, true);
    // The high part of a signed value is that of its two's complement in
    // the operand's width.
    case in_hi_word:
      if (!constant_argument) return nullptr;
      // The mask comes before the shift, so that sign bits above the word do not reach the result:
      // -2 is cut to $FFFE and gives $FF.
      return constant(constexprint_shift_right(constexprint_and(v, unsigned_value(0xFFFF)), 8), byte_type, true);
    case in_lo_long:
      if (!constant_argument) return nullptr;
      return constant(constexprint_and(v, unsigned_value(0xFFFF)), word_type, true);
    case in_hi_long:
      if (!constant_argument) return nullptr;
      return constant(constexprint_shift_right(constexprint_and(v, unsigned_value(0xFFFFFFFF)), 16), word_type, true);
    case in_lo_qword:
      if (!constant_argument) return nullptr;
      return constant(constexprint_and(v, unsigned_value(0xFFFFFFFF)), ulong_type, true);
    case in_hi_qword:
      if (!constant_argument) return nullptr;
      // Here the shift comes first, and the mask then keeps 32 bits whichever way the shift fills
      // the upper half.
      return constant(constexprint_and(constexprint_shift_right(v, 32), unsigned_value(0xFFFFFFFF)), ulong_type, true);

    case in_ord_x: {
      if (argument == nullptr || argument->resultdef == nullptr) return nullptr;
      tdef* type = argument->resultdef;
      if (type->def_kind == pointerdef) {
        // Ord of a pointer is folded in Mac mode alone; in other modes the intrinsic is left as it
        // is.
        if (!current_settings.mode_switches.contains(m_mac)) return nullptr;
        return typeconvnode_class->create_internal_conversion(take_node(argument_slot), ptr_uint_type);
      }
      if (type->def_kind == enumdef)
        return typeconvnode_class->create_internal_conversion(take_node(argument_slot), longint_type);
      if (type->def_kind != orddef) return nullptr;
      const tordtype kind = static_cast<torddef*>(type)->ord_kind;
      if (kind == uvoid) {
        emit_message_guarded(type_e_ordinal_expression_expected);
        return nullptr;
      }
      if (tdef* integer = ord_integer_of(kind))
        return typeconvnode_class->create_internal_conversion(take_node(argument_slot), integer);
      // An integer is its own Ord, so the argument replaces the intrinsic without a conversion.
      return take_node(argument_slot);
    }

    case in_length_x: {
      if (argument == nullptr || argument->resultdef == nullptr) return nullptr;
      tdef* type = argument->resultdef;
      // The literal is tested before the array case, so that a literal of an array type gives its
      // count of characters and not the span of its bounds.
      if (argument->nodetype == stringconstn && (is_string_type(type) || is_char_array_type(type) ||
                                                 is_widechar_array_type(type)))
        return constant(signed_value(static_cast<const tstringconstnode*>(argument)->len), native_sint_type, true);
      // The bounds of a fixed array give the length: array[3..7] has 7 - 3 + 1 = 5 elements. The
      // kinds excluded here know their length at run time.
      if (type->def_kind == arraydef && !is_open_array_type(type) && !is_array_of_const_type(type) &&
          !is_dynamic_array_type(type)) {
        auto* array = static_cast<tarraydef*>(type);
        return constant(constexprint_add(constexprint_subtract(signed_value(array->high_range),
                                                               signed_value(array->low_range)),
                                         signed_value(1)),
                        native_sint_type, true);
      }
      if (is_char_type(type) || is_widechar_type(type)) return constant(signed_value(1), native_sint_type, false);
      return nullptr;
    }

    case in_chr_byte:
      if (argument == nullptr) return nullptr;
      return typeconvnode_class->create_internal_conversion(take_node(argument_slot), char_type);

    case in_assigned_x:
      // Other arguments keep the intrinsic until first_pass_assigned, which builds the same
      // comparison with nil.
      if (argument == nullptr || !(node_is_constant(argument) || argument->nodetype == pointerconstn))
        return nullptr;
      return addnode_class->create_binary_operator(unequaln, take_node(argument_slot), nilnode_class->create_nil());

    case in_low_x:
    case in_high_x:
      return fold_low_high(this);

    case in_pred_x:
    case in_succ_x:
      return fold_pred_succ(this, after_first_pass);

    case in_assert_x_y:
      // With assertions off the whole call vanishes, so the condition and the message are not
      // evaluated and their side effects do not happen.
      if (localswitches.contains(cs_do_assertion)) return nullptr;
      return nothingnode_class->create_nothing();

    case in_abs_long:
      if (!constant_argument) return nullptr;
      return constant(is_negative(v) ? constexprint_negate(v) : v, resultdef, false);

    case in_ror_x:
    case in_ror_x_y:
    case in_rol_x:
    case in_rol_x_y:
      return fold_rotation(this, after_first_pass);

    case in_sar_x_y:
    case in_sar_x:
      return fold_sar(this, after_first_pass);

    case in_bsf_x:
    case in_bsr_x: {
      if (!constant_argument) return nullptr;
      const std::int64_t size = argument->resultdef->byte_size();
      if (size != 1 && size != 2 && size != 4 && size != 8) report_internal_error(2017042401);
      // Cutting to the operand's width drops the sign extension of a negative constant: Bsr of
      // ShortInt -1 is 7, not 63.
      const std::uint64_t bits = bits_of(v) & mask_of_bytes(size);
      const int index = inlinenumber == in_bsf_x ? lowest_set_bit(bits) : highest_set_bit(bits);
      return constant(signed_value(index), resultdef, false);
    }

    case in_popcnt_x:
      if (!constant_argument) return nullptr;
      return constant(signed_value(set_bit_count(bits_of(v))), resultdef, false);

    case in_trunc_real:
      return fold_real_to_integer(this, argument);
    case in_round_real:
      // Round is folded before the first pass alone, whereas Trunc is folded on either run.
      if (after_first_pass) return nullptr;
      return fold_real_to_integer(this, argument);

    case in_frac_real:
    case in_int_real:
    case in_exp_real:
    case in_cos_real:
    case in_pi_real:
    case in_abs_real:
    case in_sqr_real:
    case in_sqrt_real:
    case in_arctan_real:
    case in_ln_real:
    case in_sin_real:
      return fold_float_function(this, argument);

    default:
      return nullptr;
  }
}

}  // namespace qxc
