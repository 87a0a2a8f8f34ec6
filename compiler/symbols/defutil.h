// Questions asked of type definitions all over the compiler: the type
// predicates, value ranges of ordinal types, the choice of standard integer
// types for ranges, range adaptation of constants, operand sizes and type kinds.
//
// The type predicates (float, ordinal, native-width, string, array, pointer,
// record and routine tests), value ranges and storage masks, the standard
// integer type of a range (`integer_kind_for_range`,
// `common_integer_type_of_ranges`, `ordinal_base_type`), range adaptation of
// constants with 04109/04110, `fold_constant_not`, the operand size of a type
// (`tcgsize_of_type`, `vector_tcgsize_of_type`) and the run-time type kind
// (`TTypeKind`).
#pragma once

#include <cstdint>

#include "driver/constint.h"
#include "symbols/symconst.h"

namespace qxc {

class tdef;
enum TCgSize : std::uint8_t;  // codegen/cgbase.h

// ---------------------------------------------------------------------------
// Type predicates.  Each reads the definition and changes nothing; the
// definition must not be nil unless the comment says otherwise.

// Floating-point types.
bool is_float_type(tdef* def);
bool is_single_type(tdef* def);
bool is_double_type(tdef* def);
bool is_extended_type(tdef* def);  // s80real or sc80real
bool is_single_double_or_extended_type(tdef* def);
bool is_real_float_type(tdef* def);  // not the integer-based comp and currency, not s128real
// The definition has the kind of the currency type, ordinal or float as the
// currency type of the build is.
bool is_currency_type(tdef* def);

// Ordinal types.  Ordinal types are the enumerations and the ordinals of
// 8 to 64 bits (integers, booleans, characters); void, the 128-bit kinds
// and currency are not.
bool is_ordinal_type(tdef* def);
bool is_integer_type(tdef* def);
bool is_boolean_type(tdef* def);
bool is_pascal_boolean_type(tdef* def);   // false is 0, true is 1
bool is_c_style_boolean_type(tdef* def);  // every non-zero value is true
bool is_void_type(tdef* def);
bool is_char_type(tdef* def);
bool is_widechar_type(tdef* def);
bool is_any_char_type(tdef* def);
bool is_enumeration_type(tdef* def);
bool is_set_type(tdef* def);
bool is_small_set_type(tdef* def);  // 1, 2 or 4 bytes
// Follows the low bound, not the kind: a subrange 0..5 of a signed kind is
// not signed.  An array answers for its index type.
bool is_signed_type(tdef* def);
bool is_8bit_integer_type(tdef* def);
bool is_8bit_ordinal_type(tdef* def);
bool is_16bit_integer_type(tdef* def);
bool is_16bit_ordinal_type(tdef* def);
bool is_32bit_integer_type(tdef* def);
bool is_32bit_ordinal_type(tdef* def);
bool is_64bit_integer_type(tdef* def);
bool is_64bit_ordinal_type(tdef* def);  // currency included
bool is_same_integer_kind(tdef* a, tdef* b);
// The processor's native width: 64 bits on AArch64 and PowerPC64, 32 on i386.
bool is_native_integer_type(tdef* def);
bool is_native_ordinal_type(tdef* def);
bool is_unsigned_native_integer_type(tdef* def);
bool is_signed_native_integer_type(tdef* def);
bool is_wider_than_native_integer_type(tdef* def);
bool is_wider_than_native_ordinal_type(tdef* def);

// String types.
bool is_string_type(tdef* def);  // nil gives false
bool is_shortstring_type(tdef* def);
bool is_open_shortstring_type(tdef* def);  // declared length 0
bool is_longstring_type(tdef* def);
bool is_ansistring_type(tdef* def);
bool is_rawbytestring_type(tdef* def);  // an ansistring of code page 65535
bool is_widestring_type(tdef* def);
bool is_unicodestring_type(tdef* def);
bool is_wide_or_unicode_string_type(tdef* def);
bool is_managed_string_type(tdef* def);
// Strings, characters, pointers to characters, character arrays and the
// Java string class.
bool is_string_like_type(tdef* def);

// Array types.  A static array is one that is none of the special arrays
// (dynamic, variant, constructor, array of const, open).
bool is_dynamic_array_type(tdef* def);
bool is_variant_array_type(tdef* def);
bool is_array_constructor_type(tdef* def);
bool is_array_of_const_type(tdef* def);
bool is_bitpacked_array_type(tdef* def);
// Indexed 0..-1 by the signed pointer-width integer type itself.
bool is_open_array_type(tdef* def);
bool is_special_array_type(tdef* def);
bool is_zero_based_array_type(tdef* def);
bool is_char_array_type(tdef* def);
bool is_widechar_array_type(tdef* def);
bool is_open_char_array_type(tdef* def);
bool is_open_widechar_array_type(tdef* def);
bool is_single_or_double_array_type(tdef* def);
// The arrays that fit the vector and MMX registers of i386; false elsewhere.
bool is_vector_register_array_type(tdef* def);
bool is_mmx_array_type(tdef* def);

// Pointer, record and routine types.
bool is_pointer_type(tdef* def);
// A pointer to a character or to a zero-based character array.
bool is_pointer_to_char_type(tdef* def);
bool is_pointer_to_widechar_type(tdef* def);
bool is_untyped_pointer_type(tdef* def);
bool is_bitpacked_record_type(tdef* def);
bool is_method_pointer_type(tdef* def);  // "of object"
bool is_block_type(tdef* def);
// A routine or routine type declared inside another routine.
bool is_nested_routine_type(tdef* def);
// A routine without parameters that returns nothing (or is a constructor).
bool has_no_parameters_or_result(tdef* def);

// Other tests.
bool is_managed_type(tdef* def);
bool is_managed_non_string_type(tdef* def);
// The types a dispatch call may pass.
bool is_automation_compatible_type(tdef* def);
// False for open arrays, void and the untyped parameter type.
bool has_compile_time_size(tdef* def);
bool is_generic_parameter_type(tdef* def);

// ---------------------------------------------------------------------------
// Ordinal ranges and integer types.

// How an out-of-range constant is reported: never (the compiler's own
// conversions), as a warning where the user converts explicitly, as a
// warning or an error for implicit conversions, and as an error under
// enforced range checking.
enum tperformrangecheck : std::uint8_t { rc_internal, rc_explicit, rc_implicit, rc_yes };

// The element kind of an MMX array.
enum tmmxtype : std::uint8_t {
  mmxno,
  mmxu8bit,
  mmxs8bit,
  mmxu16bit,
  mmxs16bit,
  mmxu32bit,
  mmxs32bit,
  mmxfixed16,
  mmxsingle,
  mmxs64bit,
  mmxu64bit
};

// An ordinal's stored bound, an enumeration's extreme as a signed value;
// signed 0 for every other definition.
Tconstexprint ordinal_type_low_bound(tdef* def);
Tconstexprint ordinal_type_high_bound(tdef* def);
// The values of an ordinal, an enumeration, an array's index or a generic
// parameter (those of the signed pointer-width integer).
void type_value_range(tdef* def, Tconstexprint& low, Tconstexprint& high);
// Whether a's range lies within b's; false for definitions of different
// kinds and kinds without ranges.
bool range_fits_within(tdef* a, tdef* b);
// Whether an ordinal's or enumeration's range is exactly what its byte size
// can hold.
bool covers_full_storage_range(tdef* def);
// The definition whose signedness governs the storage (an array's index
// type), the mask of the bits stored and the byte size.
void storage_mask_of_ordinal(tdef* def, tdef*& base, Tconstexprint& mask, std::int32_t& size);

// The first of s8bit, u8bit, s16bit, u16bit, s32bit, u32bit, s64bit whose
// range holds both bounds; u64bit otherwise.
tordtype integer_kind_for_range(Tconstexprint low, Tconstexprint high);
// The standard integer type of that kind.
tdef* smallest_integer_type_for_range(Tconstexprint low, Tconstexprint high);
tdef* smallest_integer_type_for_value(Tconstexprint value);
// Byte, Word, LongWord, QWord, ShortInt, SmallInt, LongInt or Int64.
tdef* integer_type_for_ordtype(tordtype kind);
tdef* unsigned_integer_type_of_same_size(tdef* def);
// The standard integer type of the joint range; with keep_sign, two
// operands of the same signedness keep it.
tdef* common_integer_type_of_ranges(tdef* a, tdef* b, bool keep_sign);
// The type whose whole range serves the definition's values: the native
// integer for integers that fit it, the standard boolean or character type
// of the kind, the root of an enumeration.
tdef* ordinal_base_type(tdef* def);

// Reports a constant outside the definition's range as the mode asks
// (04109 or 04110), then wraps it into the bits the type stores.
void adapt_constant_to_type_range(tdef* def, Tconstexprint& value, tperformrangecheck mode);
void fit_constant_to_type_range(tdef* def, Tconstexprint& value, bool internal, bool explicit_conversion,
                                bool forced_check);
// "not" of an ordinal constant; the definition may change to the native
// signed integer.  False, with nothing changed, when the definition is no
// ordinal of 8 to 64 bits.
bool fold_constant_not(Tconstexprint& value, tdef*& def);

// ---------------------------------------------------------------------------
// Operand sizes and type kinds.

// The operand size with which the code generators move a value of the type.
TCgSize tcgsize_of_type(tdef* def);
// The same, with arrays of ordinals and floats as vector operands.
TCgSize vector_tcgsize_of_type(tdef* def);
tmmxtype vector_element_code_of_array(tdef* def);
// Whether floating-point values live in vector registers on the target.
bool floats_in_vector_registers();

// The numbering of the run-time library's type kinds.
enum TTypeKind : std::uint8_t {
  tkUnknown,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkSet,
  tkMethod,
  tkSString,
  tkLString,
  tkAString,
  tkWString,
  tkVariant,
  tkArray,
  tkRecord,
  tkInterface,
  tkClass,
  tkObject,
  tkWChar,
  tkBool,
  tkInt64,
  tkQWord,
  tkDynArray,
  tkInterfaceRaw,
  tkProcVar,
  tkUString,
  tkUChar,
  tkHelper,
  tkFile,
  tkClassRef,
  tkPointer
};
static_assert(tkPointer == 29);

// The kind that the intrinsic asking for a type's kind folds to.
TTypeKind type_kind_of_def(tdef* def);

}  // namespace qxc
