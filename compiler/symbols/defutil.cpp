// The type predicates, and the computations with types: value ranges,
// standard integer types for ranges, range adaptation and "not" of
// constants, operand sizes and run-time type kinds.
#include "symbols/defutil.h"
#include "symbols/builtinsyms.h"

#include <initializer_list>

#include "codegen/cgbase.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

template <typename K>
bool one_of(K kind, std::initializer_list<K> kinds) {
  for (K k : kinds)
    if (k == kind) return true;
  return false;
}

// The kind of definition is tested before the cast, here and in the two helpers below. None of
// them accepts a nil definition.
bool ord_kind_in(tdef* def, std::initializer_list<tordtype> kinds) {
  return def->def_kind == orddef && one_of(static_cast<torddef*>(def)->ord_kind, kinds);
}

bool float_kind_in(tdef* def, std::initializer_list<tfloattype> kinds) {
  return def->def_kind == floatdef && one_of(static_cast<tfloatdef*>(def)->float_kind, kinds);
}

bool string_kind_in(tdef* def, std::initializer_list<tstringtype> kinds) {
  return def->def_kind == stringdef && one_of(static_cast<tstringdef*>(def)->string_kind, kinds);
}

bool array_has_option(tdef* def, tarraydefoption option) {
  return def->def_kind == arraydef && static_cast<tarraydef*>(def)->array_options.contains(option);
}

// A static array, i.e. none of the special arrays.
tarraydef* static_array(tdef* def) {
  // is_special_array_type also covers open arrays, so what remains has bounds fixed by its
  // declaration.
  if (def->def_kind != arraydef || is_special_array_type(def)) return nullptr;
  return static_cast<tarraydef*>(def);
}

// The cast is unchecked: callers make sure that def is an array. The element type itself may be
// nil, which element_satisfies treats as a failed test.
tdef* element_of(tdef* def) { return static_cast<tarraydef*>(def)->element_def; }

bool element_satisfies(tdef* def, bool (*test)(tdef*)) {
  tdef* element = element_of(def);
  return element != nullptr && test(element);
}

// The pointer's target, nil for other definitions.
tdef* pointer_target(tdef* def) {
  if (def->def_kind != pointerdef) return nullptr;
  return static_cast<tpointerdef*>(def)->pointed_def;
}

const Tconstexprint zero = constexprint_from_int64(0);

}  // namespace

// ---------------------------------------------------------------------------
// Floating-point types

bool is_float_type(tdef* def) { return def->def_kind == floatdef; }
bool is_single_type(tdef* def) { return float_kind_in(def, {s32real}); }
bool is_double_type(tdef* def) { return float_kind_in(def, {s64real}); }
bool is_extended_type(tdef* def) { return float_kind_in(def, {s80real, sc80real}); }
// Leaves out sc80real, which is_extended_type and is_real_float_type both accept.
bool is_single_double_or_extended_type(tdef* def) { return float_kind_in(def, {s32real, s64real, s80real}); }
bool is_real_float_type(tdef* def) { return float_kind_in(def, {s32real, s64real, s80real, sc80real}); }

// Currency is an ordinal or a floating-point kind depending on how s64currency_type was set up, so
// the kind is read from that type. It has to exist before the first call; nil ends in an internal
// error.
bool is_currency_type(tdef* def) {
  tdef* currency = s64currency_type;
  if (currency != nullptr && currency->def_kind == orddef)
    return ord_kind_in(def, {static_cast<torddef*>(currency)->ord_kind});
  if (currency != nullptr && currency->def_kind == floatdef)
    return float_kind_in(def, {static_cast<tfloatdef*>(currency)->float_kind});
  report_internal_error(200304222);
}

// ---------------------------------------------------------------------------
// Ordinal types

bool is_ordinal_type(tdef* def) {
  if (def->def_kind == enumdef) return true;
  if (def->def_kind != orddef) return false;
  switch (static_cast<torddef*>(def)->ord_kind) {
    // These kinds are stored as ordinal definitions but do not count as ordinal types. Currency is
    // the one to watch: is_64bit_ordinal_type accepts it all the same.
    case uvoid:
    case u128bit:
    case s128bit:
    case scurrency:
      return false;
    default:
      return true;
  }
}

bool is_integer_type(tdef* def) {
  return ord_kind_in(def, {u8bit, u16bit, u32bit, u64bit, s8bit, s16bit, s32bit, s64bit});
}

bool is_boolean_type(tdef* def) { return is_pascal_boolean_type(def) || is_c_style_boolean_type(def); }
bool is_pascal_boolean_type(tdef* def) { return ord_kind_in(def, {pasbool1, pasbool8, pasbool16, pasbool32, pasbool64}); }
bool is_c_style_boolean_type(tdef* def) { return ord_kind_in(def, {bool8bit, bool16bit, bool32bit, bool64bit}); }
bool is_void_type(tdef* def) { return ord_kind_in(def, {uvoid}); }
bool is_char_type(tdef* def) { return ord_kind_in(def, {uchar}); }
bool is_widechar_type(tdef* def) { return ord_kind_in(def, {uwidechar}); }
bool is_any_char_type(tdef* def) { return ord_kind_in(def, {uchar, uwidechar}); }
bool is_enumeration_type(tdef* def) { return def->def_kind == enumdef; }
bool is_set_type(tdef* def) { return def->def_kind == setdef; }

// The size has to be exactly 1, 2 or 4 bytes: sets of 3 or 8 bytes are not small.
bool is_small_set_type(tdef* def) {
  if (def->def_kind != setdef) return false;
  const asizeint size = def->byte_size();
  return size == 1 || size == 2 || size == 4;
}

// The sign comes from the lower bound, not from the ordinal kind: a subrange 0..100 is unsigned
// even if its kind is s8bit, while -5..5 is signed. An array takes the sign of its index type.
// Other kinds, sets among them, are unsigned.
bool is_signed_type(tdef* def) {
  switch (def->def_kind) {
    case orddef:
      return constexprint_less(static_cast<torddef*>(def)->low, zero);
    case enumdef:
      return static_cast<tenumdef*>(def)->min_value < 0;
    case arraydef: {
      tdef* index = static_cast<tarraydef*>(def)->range_def;
      return index != nullptr && is_signed_type(index);
    }
    default:
      return false;
  }
}

bool is_8bit_integer_type(tdef* def) { return ord_kind_in(def, {u8bit, s8bit}); }
// Goes by the ordinal kind, so enumerations do not qualify whatever their size. pasbool1 is
// counted among the 8-bit kinds.
bool is_8bit_ordinal_type(tdef* def) { return ord_kind_in(def, {u8bit, s8bit, pasbool1, pasbool8, bool8bit, uchar}); }
bool is_16bit_integer_type(tdef* def) { return ord_kind_in(def, {u16bit, s16bit}); }
bool is_16bit_ordinal_type(tdef* def) { return ord_kind_in(def, {u16bit, s16bit, pasbool16, bool16bit, uwidechar}); }
bool is_32bit_integer_type(tdef* def) { return ord_kind_in(def, {u32bit, s32bit}); }
bool is_32bit_ordinal_type(tdef* def) { return ord_kind_in(def, {u32bit, s32bit, pasbool32, bool32bit}); }
bool is_64bit_integer_type(tdef* def) { return ord_kind_in(def, {u64bit, s64bit}); }
bool is_64bit_ordinal_type(tdef* def) { return ord_kind_in(def, {u64bit, s64bit, pasbool64, bool64bit, scurrency}); }

// Compares kinds and ignores bounds: 0..200 and 0..255 are the same if both are stored as u8bit.
bool is_same_integer_kind(tdef* a, tdef* b) {
  return is_integer_type(a) && is_integer_type(b) &&
         static_cast<torddef*>(a)->ord_kind == static_cast<torddef*>(b)->ord_kind;
}

bool is_native_integer_type(tdef* def) {
  return build_word_size == 8 ? is_64bit_integer_type(def) : is_32bit_integer_type(def);
}

bool is_native_ordinal_type(tdef* def) {
  return build_word_size == 8 ? is_64bit_ordinal_type(def) : is_32bit_ordinal_type(def);
}

// The first test already limits the width to the native one, so of the kinds listed only the one
// of that width can match; the list just picks the sign.
bool is_unsigned_native_integer_type(tdef* def) {
  return is_native_integer_type(def) && ord_kind_in(def, {u8bit, u16bit, u32bit, u64bit});
}

bool is_signed_native_integer_type(tdef* def) {
  return is_native_integer_type(def) && ord_kind_in(def, {s8bit, s16bit, s32bit, s64bit});
}

// On a 64-bit build nothing is wider than native, so this and the next test are false there for
// every type.
bool is_wider_than_native_integer_type(tdef* def) { return build_word_size == 4 && is_64bit_integer_type(def); }
bool is_wider_than_native_ordinal_type(tdef* def) { return build_word_size == 4 && is_64bit_ordinal_type(def); }

// ---------------------------------------------------------------------------
// String types

bool is_string_type(tdef* def) { return def != nullptr && def->def_kind == stringdef; }
bool is_shortstring_type(tdef* def) { return string_kind_in(def, {st_shortstring}); }

// A maximum length of zero marks the open form, whose real length comes with the argument.
bool is_open_shortstring_type(tdef* def) {
  return is_shortstring_type(def) && static_cast<tstringdef*>(def)->max_length == 0;
}

bool is_longstring_type(tdef* def) { return string_kind_in(def, {st_longstring}); }
bool is_ansistring_type(tdef* def) { return string_kind_in(def, {st_ansistring}); }

bool is_rawbytestring_type(tdef* def) {
  return is_ansistring_type(def) && static_cast<tstringdef*>(def)->code_page == 65535;
}

bool is_widestring_type(tdef* def) { return string_kind_in(def, {st_widestring}); }
bool is_unicodestring_type(tdef* def) { return string_kind_in(def, {st_unicodestring}); }
bool is_wide_or_unicode_string_type(tdef* def) { return string_kind_in(def, {st_widestring, st_unicodestring}); }
// Short strings and long strings are left out; only these three kinds count as managed.
bool is_managed_string_type(tdef* def) { return string_kind_in(def, {st_ansistring, st_widestring, st_unicodestring}); }

// Wider than is_string_type: single characters, pointers to characters and character arrays,
// static or open, also qualify. The Java string class is compared only if it has been set up.
bool is_string_like_type(tdef* def) {
  return is_string_type(def) || is_any_char_type(def) || is_pointer_to_char_type(def) ||
         is_pointer_to_widechar_type(def) || is_char_array_type(def) || is_widechar_array_type(def) ||
         is_open_char_array_type(def) || is_open_widechar_array_type(def) ||
         (java_jlstring_type != nullptr && def == java_jlstring_type);
}

// ---------------------------------------------------------------------------
// Array types

bool is_dynamic_array_type(tdef* def) { return array_has_option(def, ado_IsDynamicArray); }
bool is_variant_array_type(tdef* def) { return array_has_option(def, ado_IsVariant); }
bool is_array_constructor_type(tdef* def) { return array_has_option(def, ado_IsConstructor); }
bool is_array_of_const_type(tdef* def) { return array_has_option(def, ado_IsArrayOfConst); }
bool is_bitpacked_array_type(tdef* def) { return array_has_option(def, ado_IsBitPacked); }

// An open array has no option of its own; it is recognised by the bounds 0..-1 over ptr_sint_type.
// Special arrays could have the same bounds, so they are excluded by their options.
bool is_open_array_type(tdef* def) {
  if (def->def_kind != arraydef) return false;
  auto* array = static_cast<tarraydef*>(def);
  const tarraydefoptions& o = array->array_options;
  // Only the signed pointer-width integer itself marks an open array, not
  // another type of the same range.
  return array->range_def != nullptr && array->range_def == ptr_sint_type && array->low_range == 0 &&
         array->high_range == -1 && !o.contains(ado_IsDynamicArray) && !o.contains(ado_IsVariant) &&
         !o.contains(ado_IsConstructor) && !o.contains(ado_IsArrayOfConst);
}

bool is_special_array_type(tdef* def) {
  if (def->def_kind != arraydef) return false;
  const tarraydefoptions& o = static_cast<tarraydef*>(def)->array_options;
  return o.contains(ado_IsDynamicArray) || o.contains(ado_IsVariant) || o.contains(ado_IsConstructor) ||
         o.contains(ado_IsArrayOfConst) || is_open_array_type(def);
}

bool is_zero_based_array_type(tdef* def) {
  tarraydef* array = static_array(def);
  return array != nullptr && array->low_range == 0;
}

// Static arrays only; the open form has its own test below. The static_array check must come
// first, because element_satisfies casts without looking.
bool is_char_array_type(tdef* def) { return static_array(def) != nullptr && element_satisfies(def, is_char_type); }

bool is_widechar_array_type(tdef* def) {
  return static_array(def) != nullptr && element_satisfies(def, is_widechar_type);
}

bool is_open_char_array_type(tdef* def) { return is_open_array_type(def) && element_satisfies(def, is_char_type); }

bool is_open_widechar_array_type(tdef* def) {
  return is_open_array_type(def) && element_satisfies(def, is_widechar_type);
}

bool is_single_or_double_array_type(tdef* def) {
  if (static_array(def) == nullptr) return false;
  tdef* element = element_of(def);
  return element != nullptr && float_kind_in(element, {s32real, s64real});
}

bool is_vector_register_array_type(tdef* def) {
  if constexpr (build_cpu != tbuild_cpu::i386) {
    return false;
  } else {
    if (!is_single_or_double_array_type(def)) return false;
    auto* array = static_cast<tarraydef*>(def);
    if (array->low_range != 0) return false;
    // Four singles or two doubles, 16 bytes either way: bounds 0..3 with 4-byte elements or 0..1
    // with 8-byte elements.
    return (array->high_range == 3 && is_single_type(array->element_def)) ||
           (array->high_range == 1 && is_double_type(array->element_def));
  }
}

bool is_mmx_array_type(tdef* def) {
  if constexpr (build_cpu != tbuild_cpu::i386) {
    return false;
  } else {
    tarraydef* array = static_array(def);
    if (array == nullptr || array->low_range != 0 || array->element_def == nullptr) return false;
    tdef* element = array->element_def;
    // Each accepted shape fills 8 bytes: two 4-byte, four 2-byte or eight 1-byte elements. The
    // byte shape is refused while MMX saturation is switched on.
    switch (array->high_range) {
      case 1:
        return ord_kind_in(element, {u32bit, s32bit}) || is_single_type(element);
      case 3:
        return ord_kind_in(element, {u16bit, s16bit});
      case 7:
        return !current_settings.local_switches.contains(cs_mmx_saturation) && ord_kind_in(element, {u8bit, s8bit});
      default:
        return false;
    }
  }
}

// ---------------------------------------------------------------------------
// Pointer types

bool is_pointer_type(tdef* def) { return def->def_kind == pointerdef; }

// Accepts a pointer to a character and a pointer to a character array starting at 0. An array such
// as 1..10 does not qualify, because its lower bound is not zero.
bool is_pointer_to_char_type(tdef* def) {
  tdef* target = pointer_target(def);
  if (target == nullptr) return false;
  return is_char_type(target) || (is_zero_based_array_type(target) && is_char_array_type(target));
}

bool is_pointer_to_widechar_type(tdef* def) {
  tdef* target = pointer_target(def);
  if (target == nullptr) return false;
  return is_widechar_type(target) || (is_zero_based_array_type(target) && is_widechar_array_type(target));
}

bool is_untyped_pointer_type(tdef* def) {
  tdef* target = pointer_target(def);
  return target != nullptr && is_void_type(target);
}

// ---------------------------------------------------------------------------
// Record and routine types

bool is_bitpacked_record_type(tdef* def) {
  if (def->def_kind != recorddef && def->def_kind != objectdef) return false;
  auto* record = static_cast<tabstractrecorddef*>(def);
  // The member table is tested first, so a record that has none yet answers false without being
  // asked about its packing.
  return record->member_table != nullptr && record->uses_bit_packing();
}

bool is_method_pointer_type(tdef* def) {
  return def->def_kind == procvardef && static_cast<tprocvardef*>(def)->routine_options.contains(po_methodpointer);
}

bool is_block_type(tdef* def) {
  return def->def_kind == procvardef && static_cast<tprocvardef*>(def)->routine_options.contains(po_is_block);
}

bool is_nested_routine_type(tdef* def) {
  if (def->def_kind != procdef && def->def_kind != procvardef) return false;
  // The parameters of a routine at unit or program level are at level 2.
  TSymtable* parameters = static_cast<tabstractprocdef*>(def)->parameter_table;
  return parameters != nullptr && parameters->level > 2;
}

// Holds for routines, not routine variables. A constructor counts as having no result whatever its
// result type says.
bool has_no_parameters_or_result(tdef* def) {
  if (def->def_kind != procdef) return false;
  auto* routine = static_cast<tabstractprocdef*>(def);
  if (routine->max_param_count != 0) return false;
  return routine->result_def == nullptr || is_void_type(routine->result_def) ||
         routine->routine_kind == potype_constructor;
}

// ---------------------------------------------------------------------------
// Other tests

bool is_managed_type(tdef* def) { return def->needs_managed_init(); }

// Com interfaces, variants and the managed strings are taken out one by one, so whatever else
// needs managed initialisation stays in.
bool is_managed_non_string_type(tdef* def) {
  return def->needs_managed_init() && !is_com_interface_type(def) && def->def_kind != variantdef &&
         !is_managed_string_type(def);
}

bool is_automation_compatible_type(tdef* def) {
  switch (def->def_kind) {
    case orddef:
      // Of the booleans only bool16bit is accepted. Characters and the 128-bit kinds are left out
      // too.
      return ord_kind_in(def, {u8bit, u16bit, u32bit, u64bit, s8bit, s16bit, s32bit, s64bit, bool16bit, scurrency});
    case stringdef:
      return is_managed_string_type(def);
    case objectdef: {
      const tobjecttyp kind = static_cast<tobjectdef*>(def)->object_kind;
      return kind == odt_interfacecom || kind == odt_interfacecorba || kind == odt_dispinterface;
    }
    case floatdef:
      return float_kind_in(def, {s32real, s64real, s64currency});
    case variantdef:
      return true;
    default:
      return false;
  }
}

// Only open arrays, void and untyped parameters lack a size. Dynamic arrays pass, since
// is_open_array_type rejects them.
bool has_compile_time_size(tdef* def) {
  return !is_open_array_type(def) && !is_void_type(def) && def->def_kind != formaldef;
}

// A generic parameter without a constraint is an undefined definition; one with a constraint has
// another kind and is known by its option.
bool is_generic_parameter_type(tdef* def) {
  return def->def_kind == undefineddef || def->options.contains(df_genconstraint);
}

// ---------------------------------------------------------------------------
// Ranges

Tconstexprint ordinal_type_low_bound(tdef* def) {
  // Kinds other than ordinals and enumerations give zero here and in the function for the high
  // bound, that is 0..0, and no error. Callers that need a real range check the kind first or use
  // type_value_range.
  if (def->def_kind == orddef) return static_cast<torddef*>(def)->low;
  if (def->def_kind == enumdef) return constexprint_from_int64(static_cast<tenumdef*>(def)->min_value);
  return zero;
}

Tconstexprint ordinal_type_high_bound(tdef* def) {
  if (def->def_kind == orddef) return static_cast<torddef*>(def)->high;
  if (def->def_kind == enumdef) return constexprint_from_int64(static_cast<tenumdef*>(def)->max_value);
  return zero;
}

void type_value_range(tdef* def, Tconstexprint& low, Tconstexprint& high) {
  switch (def->def_kind) {
    case arraydef:
      // For an array this is the range of its index, not of its elements, so
      // adapt_constant_to_type_range can treat an array like the type that indexes it.
      low = constexprint_from_int64(static_cast<tarraydef*>(def)->low_range);
      high = constexprint_from_int64(static_cast<tarraydef*>(def)->high_range);
      return;
    case orddef:
    case enumdef:
      low = ordinal_type_low_bound(def);
      high = ordinal_type_high_bound(def);
      return;
    case undefineddef:
      // A generic parameter may stand for any integer of pointer width.
      low = ordinal_type_low_bound(ptr_sint_type);
      high = ordinal_type_high_bound(ptr_sint_type);
      return;
    default:
      report_internal_error(200611054);
  }
}

// Tells whether every value of a also lies in b: 0..10 fits within 0..255, but not the other way
// round. Only bounds are compared, so two unrelated enumerations can fit as well. For sets the
// bounds are those of the elements.
bool range_fits_within(tdef* a, tdef* b) {
  if (a->def_kind != b->def_kind) return false;
  switch (a->def_kind) {
    case orddef:
    case enumdef:
      return constexprint_greater_equal(ordinal_type_low_bound(a), ordinal_type_low_bound(b)) &&
             constexprint_less_equal(ordinal_type_high_bound(a), ordinal_type_high_bound(b));
    case setdef: {
      auto* sa = static_cast<tsetdef*>(a);
      auto* sb = static_cast<tsetdef*>(b);
      return sa->set_base >= sb->set_base && sa->set_max <= sb->set_max;
    }
    default:
      return false;
  }
}

// Tells whether every bit pattern of the type's size is one of its values. Callers must pass an
// ordinal or an enumeration of 1, 2, 4 or 8 bytes; anything else is an internal error.
bool covers_full_storage_range(tdef* def) {
  if (def->def_kind != orddef && def->def_kind != enumdef) report_internal_error(2019062203);
  const asizeint size = def->byte_size();
  if (size != 1 && size != 2 && size != 4 && size != 8) report_internal_error(2019062204);
  const unsigned bits = 8 * static_cast<unsigned>(size);
  // A shift by 64 is undefined in C++, so the full mask is written out for 8-byte types.
  const std::uint64_t mask = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
  const Tconstexprint low = ordinal_type_low_bound(def);
  const Tconstexprint high = ordinal_type_high_bound(def);
  if (!is_signed_type(def)) return constexprint_equal(low, zero) && high.uvalue == mask;
  // For one byte, -128 masks to 0x80, which is 1 shifted by 7, and 127 is 0x7F, which is 0xFF
  // shifted right by one. A range of -100..100 fails on both ends.
  return (low.uvalue & mask) == std::uint64_t{1} << (bits - 1) && (high.uvalue & mask) == mask >> 1;
}

void storage_mask_of_ordinal(tdef* def, tdef*& base, Tconstexprint& mask, std::int32_t& size) {
  if (def->def_kind == arraydef && static_cast<tarraydef*>(def)->range_def != nullptr)
    def = static_cast<tarraydef*>(def)->range_def;
  // An array has been replaced by its index type by now, so base, size and mask describe the
  // index. Callers must take the sign from base and not from the type they passed in.
  switch (def->def_kind) {
    case orddef:
    case enumdef:
      base = def;
      size = static_cast<std::int32_t>(def->byte_size());
      switch (size) {
        case 1: mask = constexprint_from_qword(0xFF); return;
        case 2: mask = constexprint_from_qword(0xFFFF); return;
        case 4: mask = constexprint_from_qword(0xFFFFFFFF); return;
        // All 64 bits are set, so an 8-byte value passes through the mask unchanged.
        case 8: mask = constexprint_from_int64(-1); return;
        default: report_internal_error(2019062305);
      }
    case undefineddef:
      base = ptr_sint_type;
      size = static_cast<std::int32_t>(ptr_sint_type->byte_size());
      mask = constexprint_from_int64(-1);
      return;
    default:
      report_internal_error(2019062306);
  }
}

// ---------------------------------------------------------------------------
// Choosing integer types

tordtype integer_kind_for_range(Tconstexprint low, Tconstexprint high) {
  struct tkindrange {
    tordtype kind;
    Tconstexprint low, high;
  };
  // Signed before unsigned at every width.
  static const tkindrange ranges[] = {
      {s8bit, constexprint_from_int64(-128), constexprint_from_int64(127)},
      {u8bit, zero, constexprint_from_int64(255)},
      {s16bit, constexprint_from_int64(-32768), constexprint_from_int64(32767)},
      {u16bit, zero, constexprint_from_int64(65535)},
      {s32bit, constexprint_from_int64(INT32_MIN), constexprint_from_int64(INT32_MAX)},
      {u32bit, zero, constexprint_from_qword(UINT32_MAX)},
      {s64bit, constexprint_from_int64(INT64_MIN), constexprint_from_int64(INT64_MAX)},
  };
  // The first range that holds both bounds wins, so the order of the table sets the preference:
  // 0..100 gives s8bit, 0..200 fails there and gives u8bit, and -1..200 gives s16bit.
  for (const tkindrange& r : ranges)
    if (constexprint_greater_equal(low, r.low) && constexprint_less_equal(high, r.high)) return r.kind;
  // Reached when the upper bound is beyond the signed 64-bit range. The lower bound is not looked
  // at again, so a negative one is not noticed here.
  return u64bit;
}

tdef* smallest_integer_type_for_range(Tconstexprint low, Tconstexprint high) {
  return integer_type_for_ordtype(integer_kind_for_range(low, high));
}

// The value serves as both bounds: 200 gives byte_type, and -1 gives shortint_type.
tdef* smallest_integer_type_for_value(Tconstexprint value) { return smallest_integer_type_for_range(value, value); }

tdef* integer_type_for_ordtype(tordtype kind) {
  switch (kind) {
    case u8bit: return byte_type;
    case u16bit: return word_type;
    case u32bit: return ulong_type;
    case u64bit: return qword_type;
    case s8bit: return shortint_type;
    case s16bit: return smallint_type;
    case s32bit: return longint_type;
    case s64bit: return int64_type;
    default: report_internal_error(2012050401);
  }
}

tdef* unsigned_integer_type_of_same_size(tdef* def) {
  if (def->def_kind != orddef && def->def_kind != enumdef) report_internal_error(2016062001);
  // The unsigned operand sizes OS_8 .. OS_128 are numbered as the unsigned
  // ordinal kinds u8bit .. u128bit.
  static_assert(static_cast<int>(OS_8) == u8bit && static_cast<int>(OS_128) == u128bit);
  // Goes from type to operand size, to the unsigned size, to the ordinal kind of the same number.
  // A 2-byte signed integer passes through OS_16 to u16bit and word_type; a 1-byte enumeration
  // gives byte_type.
  const TCgSize size = tcgsize_unsigned[tcgsize_of_type(def)];
  return integer_type_for_ordtype(static_cast<tordtype>(size));
}

// Finds a type for the union of both ranges: -128..127 with 0..255 gives -128..255, hence s16bit.
// With keep_sign, operands that agree in sign are not given a type of the other sign; operands of
// mixed sign ignore it.
tdef* common_integer_type_of_ranges(tdef* a, tdef* b, bool keep_sign) {
  const Tconstexprint low = constexprint_min(ordinal_type_low_bound(a), ordinal_type_low_bound(b));
  const Tconstexprint high = constexprint_max(ordinal_type_high_bound(a), ordinal_type_high_bound(b));
  tordtype kind = integer_kind_for_range(low, high);
  // The sign of the operands comes from their lower bounds, that of the result below from its
  // kind. The two can differ, because integer_kind_for_range prefers signed kinds.
  const bool signed_operands = is_signed_type(a);
  if (keep_sign && signed_operands == is_signed_type(b)) {
    const bool signed_result = kind == s8bit || kind == s16bit || kind == s32bit || kind == s64bit;
    // The next kind of the operands' signedness that holds the range.
    if (signed_result != signed_operands) {
      switch (kind) {
        case u8bit: kind = s16bit; break;
        case u16bit: kind = s32bit; break;
        case u32bit: kind = s64bit; break;
        // Two unsigned operands 0..100 and 0..50 first get s8bit. The unsigned kind of the same
        // width is enough, since it holds every value of the signed kind that is not negative.
        case s8bit: kind = u8bit; break;
        case s16bit: kind = u16bit; break;
        case s32bit: kind = u32bit; break;
        case s64bit: kind = u64bit; break;
        default: break;
      }
    }
  }
  switch (kind) {
    case u8bit: case u16bit: case u32bit: case u64bit:
    case s8bit: case s16bit: case s32bit: case s64bit:
      return integer_type_for_ordtype(kind);
    default:
      report_internal_error(200802291);
  }
}

tdef* ordinal_base_type(tdef* def) {
  if (def->def_kind == enumdef) {
    // Subranges of an enumeration link to the type they were cut from; the last link is the full
    // enumeration.
    auto* e = static_cast<tenumdef*>(def);
    while (e->base_def != nullptr) e = e->base_def;
    return e;
  }
  if (def->def_kind != orddef) report_internal_error(2018010701);
  switch (static_cast<torddef*>(def)->ord_kind) {
    case u8bit: case u16bit: case u32bit: case u64bit:
    case s8bit: case s16bit: case s32bit: case s64bit:
      // Integers that fit the native signed type all become that type, whatever their own width.
      // Only the rest are chosen by range: 0..2^64-1 fits no signed type of 64 bits or less and
      // gives qword_type.
      if (range_fits_within(def, native_sint_type)) return native_sint_type;
      return smallest_integer_type_for_range(ordinal_type_low_bound(def), ordinal_type_high_bound(def));
    case pasbool1: return boolean_type;
    case pasbool8: return boolean8_type;
    case pasbool16: return boolean16_type;
    case pasbool32: return boolean32_type;
    case pasbool64: return boolean64_type;
    case bool8bit: return bytebool_type;
    case bool16bit: return wordbool_type;
    case bool32bit: return longbool_type;
    case bool64bit: return qwordbool_type;
    case uchar: return char_type;
    case uwidechar: return widechar_type;
    case scurrency: return s64currency_type;
    // These kinds have no base type. They leave the switch and end in the internal error below.
    case uvoid:
    case u128bit:
    case s128bit:
      break;
  }
  report_internal_error(2018010901);
}

// ---------------------------------------------------------------------------
// Constants out of range

namespace {

void report_out_of_range(tmsgnumber number, Tconstexprint value, Tconstexprint low, Tconstexprint high) {
  emit_message3(number, constexprint_to_text(value).view(), constexprint_to_text(low).view(),
                constexprint_to_text(high).view());
}

// The value of the low size bytes of the pattern, sign-extended.
std::uint64_t sign_extended(std::uint64_t pattern, std::int32_t size) {
  // For size 1, the pattern 0xFF becomes 64 set bits, which is -1, while 0x7F stays 127. Narrowing
  // to the signed type of that size and widening again copies the top bit upwards.
  switch (size) {
    case 1: return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int8_t>(pattern)));
    case 2: return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int16_t>(pattern)));
    case 4: return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(pattern)));
    case 8: return pattern;
    default: report_internal_error(201906230);
  }
}

}  // namespace

// Leaves a value inside the range untouched. Otherwise it reports according to the mode and then
// cuts the value down to the storage of the type, even after an error, so the caller can go on.
// Only kinds that type_value_range and storage_mask_of_ordinal accept may be passed.
void adapt_constant_to_type_range(tdef* def, Tconstexprint& value, tperformrangecheck mode) {
  Tconstexprint low, high;
  type_value_range(def, low, high);
  if (constexprint_less_equal(low, value) && constexprint_less_equal(value, high)) return;

  bool reported = false;
  switch (mode) {
    case rc_implicit:
    case rc_yes: {
      // For an enumeration an implicit conversion out of range is an error, not a warning as for
      // other types.
      const bool error = mode == rc_yes || def->def_kind == enumdef;
      report_out_of_range(error ? type_e_range_check_error_while : type_w_range_check_error_while, value, low, high);
      reported = true;
      break;
    }
    case rc_explicit:
      // A conversion to a type that stores every bit pattern of its size,
      // or to a boolean, is what the user asked for.  Only ordinals and
      // enumerations can cover their storage.
      if (is_pascal_boolean_type(def)) break;
      if ((def->def_kind == orddef || def->def_kind == enumdef) && covers_full_storage_range(def)) break;
      report_out_of_range(type_w_range_check_error_while, value, low, high);
      reported = true;
      break;
    case rc_internal:
      break;
  }

  // Kept because the masking overwrites value, while the test for lost bits and its warning need
  // the original.
  const Tconstexprint incoming = value;
  tdef* base = nullptr;
  Tconstexprint mask;
  std::int32_t size = 0;
  storage_mask_of_ordinal(def, base, mask, size);
  // This cuts to the storage size, not to the declared bounds: 300 for a byte becomes 300 and
  // 0xFF, that is 44, but 200 for a one-byte 0..100 stays 200.
  value = constexprint_and(value, mask);
  value.is_signed = false;
  // Needed for the test for lost bits even if the type is unsigned. An explicit conversion of -1
  // to a byte gives 255, yet the sign-extended 0xFF equals the original pattern, so there is no
  // warning. With 300 the results are 44 both ways, and it warns.
  const std::uint64_t extended = sign_extended(value.uvalue, size);
  // Bits lost beyond the storage are worth a warning even where the range
  // itself was not.
  if (!reported && mode != rc_internal && incoming.uvalue != value.uvalue && incoming.uvalue != extended)
    report_out_of_range(type_w_range_check_error_while, incoming, low, high);
  // Restores the sign that masking removed: 200 for a type -128..127 is 0xC8 and becomes -56.
  if (is_signed_type(base)) {
    value.uvalue = extended;
    value.is_signed = true;
  }
}

void fit_constant_to_type_range(tdef* def, Tconstexprint& value, bool internal, bool explicit_conversion,
                                bool forced_check) {
  // The flags are ranked: an internal conversion stays silent whatever the others say, and an
  // explicit one outranks a forced check. With no flag set the implicit rules apply.
  tperformrangecheck mode = rc_implicit;
  if (internal)
    mode = rc_internal;
  else if (explicit_conversion)
    mode = rc_explicit;
  else if (forced_check)
    mode = rc_yes;
  adapt_constant_to_type_range(def, value, mode);
}

// ---------------------------------------------------------------------------
// Folding "not"

bool fold_constant_not(Tconstexprint& value, tdef*& def) {
  // Returns false with value and def untouched if the type cannot be folded. On success both may
  // have changed, so the caller has to take over the new type together with the value.
  if (def == nullptr || def->def_kind != orddef) return false;
  switch (static_cast<torddef*>(def)->ord_kind) {
    case uvoid:
    case u128bit:
    case s128bit:
    case scurrency:
      return false;
    case pasbool1: case pasbool8: case pasbool16: case pasbool32: case pasbool64:
      // Only the low byte decides whether a Pascal boolean is false, and the result is 0 or 1. The
      // type stays as it was.
      value = constexprint_from_qword((value.uvalue & 0xFF) == 0 ? 1 : 0);
      return true;
    case bool8bit: case bool16bit: case bool32bit: case bool64bit:
      // True is all bits set for these kinds: 0 gives -1, and any other value, 1 as well as -1,
      // gives 0.
      value = constexprint_from_int64(constexprint_equal(value, zero) ? -1 : 0);
      return true;
    case u8bit: case u16bit: case u32bit: case u64bit: case uchar: case uwidechar:
      // An unsigned type of the full native width (or wider) keeps its
      // type; the narrower ones widen to the native signed integer.
      if (is_native_ordinal_type(def) || is_wider_than_native_ordinal_type(def)) {
        // Inverts all 64 bits and keeps the result unsigned: for a 64-bit unsigned type, "not 0"
        // is 2^64-1 and not -1.
        value = constexprint_from_qword(~value.uvalue);
        return true;
      }
      break;
    case s8bit: case s16bit: case s32bit: case s64bit:
      break;
  }
  // The result is signed: "not 5" on a byte is -6. A byte cannot hold that, so the type is widened
  // to one that covers both the old range and the native signed integer.
  value = constexprint_from_int64(static_cast<std::int64_t>(~value.uvalue));
  def = common_integer_type_of_ranges(def, native_sint_type, false);
  return true;
}

// ---------------------------------------------------------------------------
// Operand sizes

TCgSize tcgsize_of_type(tdef* def) {
  switch (def->def_kind) {
    case arraydef: {
      // Of the special arrays only dynamic ones have an operand size; the others give OS_NO, which
      // callers must expect.
      if (is_special_array_type(def) && !is_dynamic_array_type(def)) return OS_NO;
      const asizeint size = def->byte_size();
      // Arrays of singles or doubles get a vector size only with vector support on and no
      // floating-point emulation. In all other cases the total size is looked up as if it were an
      // integer.
      if (current_settings.global_switches.contains(cs_support_vectors) &&
          !current_settings.module_switches.contains(cs_fp_emulation) && is_single_or_double_array_type(def))
        return is_single_type(element_of(def)) ? single_vector_tcgsize(size) : double_vector_tcgsize(size);
      return integer_tcgsize(size);
    }
    case recorddef:
    case stringdef:
    case objectdef:
    case procvardef:
      return integer_tcgsize(def->byte_size());
    case pointerdef:
    case classrefdef: {
      const TCgSize size = integer_tcgsize(def->byte_size());
      // Pointers and class references must fit an integer operand, so OS_NO is an internal error
      // here, while the kinds above may return it.
      if (size == OS_NO) report_internal_error(2013052201);
      return size;
    }
    case orddef:
    case enumdef:
    case setdef: {
      const TCgSize size = integer_tcgsize(def->byte_size());
      // The size is looked up as unsigned first and mapped to its signed counterpart if the lower
      // bound is negative. Sets are never signed and keep the unsigned size.
      return is_signed_type(def) ? tcgsize_signed[size] : size;
    }
    case formaldef:
      // An untyped parameter is passed as an untyped pointer.
      return integer_tcgsize(build_pointer_size);
    case floatdef:
      // With emulation a floating-point value is handled as an integer of the same size, so a
      // 4-byte single gets a 4-byte integer operand.
      if (current_settings.module_switches.contains(cs_fp_emulation)) return integer_tcgsize(def->byte_size());
      return float_type_tcgsize[static_cast<tfloatdef*>(def)->float_kind];
    default:
      return OS_NO;
  }
}

// Anything but an array with ordinal or floating-point elements falls back to tcgsize_of_type. For
// those arrays the result always is a vector size: one that no vector size matches is an internal
// error rather than OS_NO.
TCgSize vector_tcgsize_of_type(tdef* def) {
  if (def->def_kind != arraydef || element_of(def) == nullptr) return tcgsize_of_type(def);
  tdef* element = element_of(def);
  const asizeint size = def->byte_size();
  // Only the total size counts for ordinal elements: four of 4 bytes and sixteen of 1 byte are
  // both OS_M128.
  if (element->def_kind == orddef) {
    switch (size) {
      case 1: return OS_M8;
      case 2: return OS_M16;
      case 4: return OS_M32;
      case 8: return OS_M64;
      case 16: return OS_M128;
      case 32: return OS_M256;
      case 64: return OS_M512;
      default: report_internal_error(2013060103);
    }
  }
  if (element->def_kind != floatdef) return tcgsize_of_type(def);
  switch (static_cast<tfloatdef*>(element)->float_kind) {
    case s32real:
      // A single element of 4 bytes is allowed, but two singles, 8 bytes, are not. Doubles start
      // at 8 bytes for the same reason.
      if (size != 4 && size != 16 && size != 32 && size != 64) report_internal_error(2017121400);
      return single_vector_tcgsize(size);
    case s64real:
      if (size != 8 && size != 16 && size != 32 && size != 64) report_internal_error(2017121401);
      return double_vector_tcgsize(size);
    default:
      report_internal_error(2017121402);
  }
}

tmmxtype vector_element_code_of_array(tdef* def) {
  // This test guarantees an element type that is an ordinal or a single, which makes the casts
  // below valid. On targets other than i386 it always fails, so the result there is mmxno.
  if (!is_mmx_array_type(def)) return mmxno;
  tdef* element = element_of(def);
  if (element->def_kind == floatdef) return is_single_type(element) ? mmxsingle : mmxno;
  switch (static_cast<torddef*>(element)->ord_kind) {
    case u8bit: return mmxu8bit;
    case u16bit: return mmxu16bit;
    case u32bit: return mmxu32bit;
    case s8bit: return mmxs8bit;
    case s16bit: return mmxs16bit;
    case s32bit: return mmxs32bit;
    default: return mmxno;
  }
}

// ---------------------------------------------------------------------------
// Run-time type kinds

TTypeKind type_kind_of_def(tdef* def) {
  switch (def->def_kind) {
    case arraydef:
      return is_dynamic_array_type(def) ? tkDynArray : tkArray;
    case recorddef:
      return tkRecord;
    case pointerdef:
      return tkPointer;
    case orddef:
      switch (static_cast<torddef*>(def)->ord_kind) {
        // Goes by the ordinal kind, so a subrange reports the same as its full type. The two
        // 64-bit kinds are not tkInteger and have type kinds of their own.
        case u8bit: case u16bit: case u32bit: case s8bit: case s16bit: case s32bit:
          return tkInteger;
        case u64bit:
          return tkQWord;
        case s64bit:
          return tkInt64;
        case pasbool1: case pasbool8: case pasbool16: case pasbool32: case pasbool64:
        case bool8bit: case bool16bit: case bool32bit: case bool64bit:
          return tkBool;
        case uchar:
          return tkChar;
        case uwidechar:
          return tkWChar;
        // Currency stored as an ordinal still reports as floating-point, which agrees with the
        // result for currency stored as a floating-point definition.
        case scurrency:
          return tkFloat;
        case uvoid: case u128bit: case s128bit:
          return tkUnknown;
      }
      return tkUnknown;
    case stringdef:
      switch (static_cast<tstringdef*>(def)->string_kind) {
        case st_shortstring: return tkSString;
        case st_longstring: return tkLString;
        case st_ansistring: return tkAString;
        case st_widestring: return tkWString;
        case st_unicodestring: return tkUString;
      }
      return tkUnknown;
    case enumdef:
      return tkEnumeration;
    case objectdef:
      switch (static_cast<tobjectdef*>(def)->object_kind) {
        case odt_class:
        case odt_javaclass:
          return tkClass;
        case odt_object:
          return tkObject;
        case odt_interfacecom:
        case odt_dispinterface:
        case odt_interfacejava:
          return tkInterface;
        case odt_interfacecorba:
          return tkInterfaceRaw;
        case odt_helper:
          return tkHelper;
        // Object kinds not listed above, such as the Objective-C classes and protocols, have no
        // run-time kind of their own.
        default:
          return tkUnknown;
      }
    case setdef:
      return tkSet;
    case procvardef:
      // Decided by whether a call needs a self reference, not by the method pointer option that
      // is_method_pointer_type reads.
      return static_cast<tprocvardef*>(def)->needs_self_reference() ? tkMethod : tkProcVar;
    case floatdef:
      return tkFloat;
    case classrefdef:
      return tkClassRef;
    case variantdef:
      return tkVariant;
    // Files and untyped or generic parameters end here. Unlike the range functions, this one
    // answers tkUnknown instead of raising an internal error.
    default:
      return tkUnknown;
  }
}

// AArch64 keeps every floating-point value in its vector registers, i386
// when its floating-point unit is SSE2 or later (singles and doubles both
// live there then); the other targets use their floating-point unit.
bool floats_in_vector_registers() {
#if defined(QXC_CPU_AARCH64)
  return true;
#elif defined(QXC_CPU_I386)
  // Compares positions in the enumeration, so this depends on its order: every kind declared from
  // fpu_sse2 to fpu_avx2 counts, and one declared outside that stretch does not.
  return current_settings.fpu_type >= fpu_sse2 && current_settings.fpu_type <= fpu_avx2;
#else
  return false;
#endif
}

}  // namespace qxc
