// The rating of a conversion between two types: the rules per pair of kinds
// of definition, the generic-parameter cases and the operator search.
#include "symbols/defcmp.h"

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// Hook for user-defined conversion operators. rate_type_conversion_full calls it once the built-in
// rules have rated a pair te_incompatible, passing both types and whether the conversion is an
// explicit cast. While it is null no operator is found and such a pair stays incompatible.
tconversionoperatorsearch conversion_operator_search = nullptr;

// An interface named as a type in an expression is the class reference
// that every class-like type name becomes there; as a GUID or a string it
// stands for the interface itself.
tdef* interface_named_as_type(tdef* def) {
  // A definition that is not a class reference comes back unchanged, and so does a reference to an
  // ordinary class. A reference to a COM or CORBA interface is replaced by that interface, so the
  // GUID rule and the string rule accept the bare type name as well as an interface value.
  if (def->def_kind != classrefdef) return def;
  tdef* pointed = static_cast<tclassrefdef*>(def)->pointed_def;
  return is_com_interface_type(pointed) || is_corba_interface_type(pointed) ? pointed : def;
}

namespace {

// The class of an ordinal kind in the conversion tables below.
enum tordclass : std::uint8_t { oc_void, oc_char, oc_int, oc_bool };

// The default branch makes an unlisted kind count as an integer, which takes in the 128-bit and
// currency kinds. A new boolean or character kind must be added to its case here, or the tables
// below treat it as an integer.
tordclass ordinal_class(tordtype kind) {
  switch (kind) {
    case uvoid: return oc_void;
    case uchar:
    case uwidechar: return oc_char;
    case pasbool1:
    case pasbool8:
    case pasbool16:
    case pasbool32:
    case pasbool64:
    case bool8bit:
    case bool16bit:
    case bool32bit:
    case bool64bit: return oc_bool;
    default: return oc_int;
  }
}

// Rows are the class of the source and columns the class of the target, in the order of tordclass,
// so the two must be changed together. Without a cast a value stays within its class: Char to
// Integer reads row 1, column 2 and is not possible. Void converts to nothing in either table.
constexpr tconverttype implicit_ordinal_conversion[4][4] = {
    {tc_not_possible, tc_not_possible, tc_not_possible, tc_not_possible},
    {tc_not_possible, tc_char_2_char, tc_not_possible, tc_not_possible},
    {tc_not_possible, tc_not_possible, tc_int_2_int, tc_not_possible},
    {tc_not_possible, tc_not_possible, tc_not_possible, tc_bool_2_bool}};
// The table for casts, indexed in the same way. Boolean to Char reads row 3, column 1 and gives
// tc_bool_2_int, since a character target is filled like an integer here.
constexpr tconverttype explicit_ordinal_conversion[4][4] = {
    {tc_not_possible, tc_not_possible, tc_not_possible, tc_not_possible},
    {tc_not_possible, tc_char_2_char, tc_int_2_int, tc_int_2_bool},
    {tc_not_possible, tc_int_2_int, tc_int_2_int, tc_int_2_bool},
    {tc_not_possible, tc_bool_2_int, tc_bool_2_int, tc_bool_2_bool}};

// One step worse on the rating scale. It relies on the enumerators of tequaltype running from
// worst to best without gaps, so te_convert_l2 becomes te_convert_l3. te_incompatible is kept as
// it is because nothing lies below it.
tequaltype lowered(tequaltype r) { return r == te_incompatible ? r : static_cast<tequaltype>(r - 1); }

// A character array that string constants and strings convert to: not
// bit-packed unless its elements are single bytes.
bool plain_char_array(tdef* def) {
  return is_char_array_type(def) && (!is_bitpacked_array_type(def) || static_cast<tarraydef*>(def)->element_def->byte_size() == 1);
}
// The same element-size rule as plain_char_array, for open arrays, whose length is not part of the
// type.
bool plain_open_char_array(tdef* def) {
  return is_open_char_array_type(def) &&
         (!is_bitpacked_array_type(def) || static_cast<tarraydef*>(def)->element_def->byte_size() == 1);
}

// The Objective-C id and class-pointer types, once their unit is loaded.
bool is_objc_id(const tdef* def) { return objc_id_type != nullptr && def == objc_id_type; }
// The nil test matters before the Objective-C unit is loaded: without it a null definition would
// compare equal to the null variable.
bool is_objc_class_pointer(const tdef* def) { return objc_class_pointer_type != nullptr && def == objc_class_pointer_type; }
// The order of the arguments counts: the first must be the id and the second the class pointer.
// to_pointer calls it twice with the sides swapped to accept both directions.
bool is_objc_id_and_class_pointer(const tdef* a, const tdef* b) { return is_objc_id(a) && is_objc_class_pointer(b); }

bool is_pchar_or_pwidechar(tdef* def) { return is_pointer_to_char_type(def) || is_pointer_to_widechar_type(def); }
// PWideChar when unicode strings are the default, else PChar.
bool is_natural_char_pointer(tdef* def) {
  return in_mode(m_default_unicodestring) ? is_pointer_to_widechar_type(def) : is_pointer_to_char_type(def);
}


// Rates one element of an array constructor against the element type of the target array. User
// operators and variants are allowed, but the operator routine that was found is dropped: the
// caller gets the rating and the kind of conversion.
tequaltype rate_element_of_constructor(tdef* element, tdef* target_element, tconverttype& conversion) {
  tprocdef* unused = nullptr;
  return rate_type_conversion_full(element, target_element, arrayconstructorn, conversion, unused,
                                   {cdo_check_operator, cdo_allow_variant});
}

// The state of one comparison. rate_type_conversion_full fills in the first four members,
// by_target_kind picks the method for the kind of the target, and that method returns the rating
// and leaves the way to convert in conversion. A method may return te_equal and leave conversion
// at tc_not_possible; the caller then turns it into tc_equal.
struct tcomparison {
  tdef* from;
  tdef* to;
  tnodetype node;
  tcompare_defs_options options;
  tconverttype conversion = tc_not_possible;
  bool stop = false;  // incompatible without the operator search

  bool opt(tcompare_defs_option o) const { return options.contains(o); }
  bool explicit_cast() const { return opt(cdo_explicit); }

  tequaltype to_array();
  tequaltype to_pointer();
  tequaltype to_ordinal();
  tequaltype to_string();
  tequaltype to_enum();
  tequaltype to_object();
  tequaltype to_file();
  tequaltype to_set();
  tequaltype to_procvar();
  tequaltype to_float();
  tequaltype to_classref();
  tequaltype to_variant();
  tequaltype by_target_kind();
};

// The rows are tried from special to general and the first match decides, so moving one changes
// ratings. For an array source the target is tested as dynamic, open, array of const, character
// array and ordinary array, in that order.
tequaltype tcomparison::to_array() {
  auto* target = static_cast<tarraydef*>(to);
  tdef* target_element = target->element_def;
  // A single value can stand for an open array of its own type, as an Integer for an array of
  // Integer. This comes before the array rows, so an array whose type equals the element type is
  // taken as one element, not as the whole array. The kinds are compared too because
  // types_are_equal also accepts generic placeholders of another kind.
  if (is_open_array_type(to) && target_element != nullptr && target_element->def_kind == from->def_kind &&
      types_are_equal(from, target_element)) {
    conversion = tc_elem_2_openarray;
    return te_convert_l3;
  }
  switch (from->def_kind) {
    case arraydef: {
      auto* source = static_cast<tarraydef*>(from);
      // Bit-packed arrays whose elements cannot be addressed as ordinary characters. Character
      // arrays with single-byte elements and wide character arrays are left out, as they behave
      // like unpacked ones.
      auto special_bitpacked = [](tdef* d) {
        return is_bitpacked_array_type(d) && !plain_char_array(d) && !is_widechar_array_type(d);
      };
      // When just one side is specially bit-packed the element layouts differ. Setting stop makes
      // the caller return at once, so that not even a user-defined operator is looked for.
      if (special_bitpacked(from) != special_bitpacked(to)) {
        stop = true;
        return te_incompatible;
      }
      const bool elements_equal = types_are_equal(source->element_def, target_element);
      if (is_dynamic_array_type(to)) {
        if (is_array_constructor_type(from)) {
          conversion = tc_arrayconstructor_2_dynarray;
          // An empty constructor has void as its element type; it fits a dynamic array of whatever
          // element type.
          if (is_void_type(source->element_def)) return te_convert_l2;
          tconverttype element_conversion = tc_not_possible;
          const tequaltype r = rate_element_of_constructor(source->element_def, target_element, element_conversion);
          if (r == te_incompatible) return te_incompatible;
          // The array is rated two levels below its elements, since a dynamic array has to be
          // built: elements at te_convert_l1 give te_convert_l3, and equal elements give
          // te_convert_l2. The scale ends at te_convert_l6, so elements at te_convert_l4 or worse,
          // an operator included, share that level.
          if (r <= te_convert_l4) return te_convert_l6;
          if (r == te_convert_l3) return te_convert_l5;
          if (r == te_convert_l2) return te_convert_l4;
          if (r == te_convert_l1) return te_convert_l3;
          return te_convert_l2;
        }
        if (elements_equal && is_dynamic_array_type(from)) return te_equal;
        // An ordinary array becomes a dynamic one in these two modes alone, and it must start at
        // index 0 because a dynamic array does. An array[1..5] falls through to the later rows.
        if (elements_equal && !is_special_array_type(from) && source->low_range == 0 &&
            (in_mode(m_kzr) || in_mode(m_objkzr))) {
          conversion = tc_array_2_dynarray;
          return te_convert_l2;
        }
      }
      if (is_open_array_type(to)) {
        if (is_array_constructor_type(from)) {
          // An empty constructor has no element to convert, so it fits an open array at
          // te_convert_l1, a level better than it fits a dynamic array.
          if (is_void_type(source->element_def)) {
            conversion = tc_equal;
            return te_convert_l1;
          }
          tconverttype element_conversion = tc_not_possible;
          const tequaltype r = rate_element_of_constructor(source->element_def, target_element, element_conversion);
          if (r >= te_equal) {
            conversion = tc_equal;
            return te_convert_l1;
          }
          // A rating below te_convert_l5 is passed on without a further step down.
          if (r < te_convert_l5) return r;
          conversion = element_conversion;
          // One level below the rating of the elements, because a constructor is not itself an
          // open array: elements at te_convert_l2 give te_convert_l3. The conversion reported is
          // that of the elements.
          return lowered(r);
        }
        if (is_dynamic_array_type(from) && elements_equal) {
          conversion = tc_dynarray_2_openarray;
          return te_convert_l2;
        }
        if (is_open_array_type(from) && elements_equal)
          return source->element_def == target_element ? te_exact : te_equal;
        // Outside parameter matching an array with equal elements counts as the open array itself,
        // and a string constant as one level less. With cdo_parameter the pair goes on to the rows
        // below.
        if (elements_equal && !opt(cdo_parameter)) return node == stringconstn ? te_convert_l1 : te_equal;
      }
      if (is_array_of_const_type(to)) {
        // An ordinary array with the element type of the target rates one level under a real array
        // of const or a constructor, which the next row calls equal.
        if (!is_array_of_const_type(from) && !is_array_constructor_type(from) && elements_equal) {
          conversion = tc_equal;
          return te_convert_l1;
        }
        if (is_array_of_const_type(from) || is_array_constructor_type(from)) return te_equal;
      }
      if ((plain_char_array(to) || is_widechar_array_type(to)) && node == stringconstn) {
        conversion = tc_string_2_chararray;
        return te_convert_l1;
      }
      if (!is_special_array_type(to)) {
        if (is_open_array_type(from) && elements_equal && !opt(cdo_parameter)) return te_equal;
        // Outside the Turbo Pascal and Delphi modes two separately declared arrays are one type
        // when bounds, element type and index type agree, such as two declarations of array[0..9]
        // of Byte. In those two modes this row is skipped and the pair ends as incompatible.
        if (!in_mode(m_tp7) && !in_mode(m_delphi) && !is_special_array_type(from) &&
            source->low_range == target->low_range && source->high_range == target->high_range && elements_equal &&
            types_are_equal(source->range_def, target->range_def))
          return te_equal;
      }
      return te_incompatible;
    }
    case recorddef:
      if (is_array_of_const_type(to) && types_are_equal(from, target_element)) {
        conversion = tc_equal;
        return te_convert_l1;
      }
      return te_incompatible;
    case pointerdef:
      // A dynamic array variable holds a pointer, so nil or an untyped pointer needs no change of
      // representation.
      if (is_dynamic_array_type(to) && (node == niln || is_untyped_pointer_type(from))) {
        conversion = tc_equal;
        return te_convert_l1;
      }
      // A pointer to the element type stands for an array that starts at index 0, because the
      // pointer addresses the element with that index. With another lower bound the indexes would
      // be shifted.
      if (!is_special_array_type(to) && target->low_range == 0 &&
          types_are_equal(static_cast<tpointerdef*>(from)->pointed_def, target_element)) {
        conversion = tc_pointer_2_array;
        return te_convert_l1;
      }
      return te_incompatible;
    case orddef:
      if (is_char_array_type(to) && is_char_type(from)) {
        conversion = tc_char_2_chararray;
        return te_convert_l2;
      }
      return te_incompatible;
    case stringdef:
      if (!is_special_array_type(to) &&
          (plain_char_array(to) || (target_element != nullptr && is_widechar_type(target_element)))) {
        conversion = tc_string_2_chararray;
        return te_convert_l1;
      }
      return te_incompatible;
    case variantdef:
      if (is_dynamic_array_type(to)) {
        conversion = tc_variant_2_dynarray;
        return te_convert_l1;
      }
      return te_incompatible;
    default: return te_incompatible;
  }
}

// Rates a conversion to a pointer type. The value of node matters in many rows: constants and nil
// are accepted where a variable of the same type is refused or rated lower.
tequaltype tcomparison::to_pointer() {
  auto* target = static_cast<tpointerdef*>(to);
  switch (from->def_kind) {
    case arraydef: {
      auto* source = static_cast<tarraydef*>(from);
      if (((node == arrayconstructorn && is_char_type(source->element_def)) || node == stringconstn) &&
          is_pchar_or_pwidechar(to)) {
        conversion = tc_cstring_2_pchar;
        // The pointer type that matches the default string type wins by one level. With unicode
        // strings as the default a string constant goes to PWideChar at te_convert_l2 and to PChar
        // at te_convert_l3.
        return is_natural_char_pointer(to) ? te_convert_l2 : te_convert_l3;
      }
      // The address of the array serves as a pointer to its first element. For an ordinary array
      // that needs a lower bound of 0; an open array qualifies without the test.
      if (((!is_special_array_type(from) && source->low_range == 0) || is_open_array_type(from)) &&
          types_are_equal(source->element_def, target->pointed_def)) {
        conversion = tc_array_2_pointer;
        return node == stringconstn ? te_convert_l2 : te_convert_l1;
      }
      if (in_mode(m_delphi) && is_dynamic_array_type(from) && is_untyped_pointer_type(to)) return te_equal;
      return te_incompatible;
    }
    case pointerdef: {
      auto* source = static_cast<tpointerdef*>(from);
      // Pointers of different address kinds do not convert into each other. Nil is the exception,
      // as it points nowhere. This test comes first so that the rows below can compare the targets
      // alone.
      if (!source->same_address_kind(target)) return node == niln ? te_equal : te_incompatible;
      // While a pointed-to type is still a forward declaration its definition cannot be compared,
      // so the type symbols decide. The row must stay ahead of those that look into the pointed-to
      // types.
      if (to->type_sym != nullptr &&
          (target->pointed_def->def_kind == forwarddef || source->pointed_def->def_kind == forwarddef)) {
        if (from->type_sym == to->type_sym || node == niln) return te_equal;
        return te_incompatible;
      }
      if (types_are_equal(source->pointed_def, target->pointed_def)) return te_equal;
      // A pointer to a descendant serves as a pointer to its ancestor, as with class instances.
      // The other direction is not accepted here.
      if (source->pointed_def->def_kind == objectdef && target->pointed_def->def_kind == objectdef &&
          type_derives_from(source->pointed_def, target->pointed_def)) {
        conversion = tc_equal;
        return te_convert_l1;
      }
      // A typed pointer converts to an untyped one. Character pointers rate one level lower, so
      // that for them a string conversion at te_convert_l1 is the better match.
      if (is_untyped_pointer_type(to)) {
        conversion = tc_equal;
        return is_pchar_or_pwidechar(from) ? te_convert_l2 : te_convert_l1;
      }
      // An untyped pointer, or one to a formal type, converts to a typed one. PWideChar rates a
      // level below the others, so between PChar and PWideChar an untyped pointer prefers PChar.
      if (is_untyped_pointer_type(from) || source->pointed_def->def_kind == formaldef) {
        conversion = tc_equal;
        return is_pointer_to_widechar_type(to) ? te_convert_l2 : te_convert_l1;
      }
      if (is_objc_id_and_class_pointer(from, to) || is_objc_id_and_class_pointer(to, from)) {
        conversion = tc_equal;
        return te_convert_l2;
      }
      return te_incompatible;
    }
    case orddef:
      // A character constant can be laid out as a string of one character, which a character
      // variable cannot; hence the test of the node. The natural pointer type again rates one
      // level better.
      if ((node == ordconstn || node == arrayconstructorn) && is_any_char_type(from) && is_pchar_or_pwidechar(to)) {
        conversion = tc_cchar_2_pchar;
        return is_natural_char_pointer(to) ? te_convert_l1 : te_convert_l2;
      }
      // Delphi mode takes integer constants as pointers without a cast, at a low level so that
      // nearly every other match is preferred. A cast of a constant in that mode is answered here
      // too, before the row for casts.
      if ((node == ordconstn || node == arrayconstructorn) && in_mode(m_delphi) && is_integer_type(from)) {
        conversion = tc_cord_2_pointer;
        return te_convert_l5;
      }
      // Casts of ordinals to pointers: integers in each mode, other ordinals in Delphi mode.
      // cdo_internal lifts both conditions, but void is refused even then because it has no value.
      if (!is_void_type(from) &&
          ((explicit_cast() && (in_mode(m_delphi) || is_integer_type(from))) || opt(cdo_internal))) {
        conversion = tc_int_2_int;
        return te_convert_l1;
      }
      return te_incompatible;
    case stringdef:
      if (node == stringconstn && is_pchar_or_pwidechar(to)) {
        conversion = tc_cstring_2_pchar;
        return is_natural_char_pointer(to) ? te_convert_l2 : te_convert_l3;
      }
      // The string variable already holds a pointer to its characters, so a cast can hand it out
      // as long as the character widths agree: ansistrings to PChar, wide and unicode strings to
      // PWideChar.
      if ((explicit_cast() || node == arrayconstructorn) &&
          ((is_pointer_to_char_type(to) && is_ansistring_type(from)) ||
           (is_pointer_to_widechar_type(to) && is_wide_or_unicode_string_type(from)))) {
        conversion = tc_ansistring_2_pchar;
        return te_convert_l1;
      }
      return te_incompatible;
    case enumdef:
      if ((explicit_cast() && (in_mode(m_delphi) || is_java_vm_target())) || opt(cdo_internal)) {
        if (is_java_vm_target()) {
          conversion = tc_equal;
          return te_convert_l1;
        }
        if (in_mode(m_delphi)) {
          conversion = tc_int_2_int;
          return te_convert_l1;
        }
      }
      return te_incompatible;
    case procdef:
      if (in_mode(m_mac_procvar) && static_cast<tabstractprocdef*>(from)->is_compatible_with_pointer(to)) {
        conversion = tc_proc_2_procvar;
        return te_convert_l2;
      }
      return te_incompatible;
    case objectdef:
    case classrefdef:
      // Class instances and class references are pointers already, so an untyped pointer takes
      // them unchanged. Objects stored by value do not pass the first test.
      if ((is_implicit_reference_type(from) || from->def_kind == classrefdef) && is_untyped_pointer_type(to)) {
        conversion = tc_equal;
        return te_convert_l2;
      }
      // Objective-C instances are ids, their class references class
      // pointers or ids as well.
      if ((is_objc_class_or_protocol_type(from) && is_objc_id(to)) ||
          (is_objc_classref_type(from) && (is_objc_class_pointer(to) || is_objc_id(to)))) {
        conversion = tc_equal;
        return te_convert_l2;
      }
      return te_incompatible;
    case procvardef:
      if ((is_untyped_pointer_type(to) || in_mode(m_mac_procvar)) &&
          static_cast<tabstractprocdef*>(from)->is_compatible_with_pointer(to)) {
        conversion = tc_equal;
        return te_convert_l1;
      }
      return te_incompatible;
    default: return te_incompatible;
  }
}

tequaltype tcomparison::to_ordinal() {
  auto* target = static_cast<torddef*>(to);
  switch (from->def_kind) {
    case orddef: {
      auto* source = static_cast<torddef*>(from);
      if (source->ord_kind != target->ord_kind) {
        // Currency has an ordinal kind of its own that the tables would treat as an integer.
        // Without a cast it must not turn into another ordinal, so it is refused before they are
        // read.
        if (is_currency_type(from) && !explicit_cast()) return te_incompatible;
        const auto& table = explicit_cast() ? explicit_ordinal_conversion : implicit_ordinal_conversion;
        conversion = table[ordinal_class(source->ord_kind)][ordinal_class(target->ord_kind)];
        if (conversion == tc_not_possible) return te_incompatible;
        // The rating tells a widening from a narrowing: Byte to Word fits and gives te_convert_l1,
        // Word to Byte may lose values and gives te_convert_l3. Both use the same conversion,
        // tc_int_2_int.
        return range_fits_within(from, to) ? te_convert_l1 : te_convert_l3;
      }
      const tordclass cls = ordinal_class(source->ord_kind);
      // Within one kind the range is of no interest for void and booleans, so they are equal
      // without a look at the bounds.
      if (cls == oc_void || cls == oc_bool) return te_equal;
      // Integer, character and also the 128-bit and currency kinds: a source
      // range within the target's is equal, a wider one converts.
      if (!constexprint_less(source->low, target->low) && constexprint_less_equal(source->high, target->high))
        return te_equal;
      // Reached by a subrange of the same kind that is not covered by the target, such as 0..99
      // going to 0..9. The opposite direction was rated equal above.
      conversion = tc_int_2_int;
      return te_convert_l1;
    }
    case arraydef:
      if (in_mode(m_mac) && is_integer_type(to) && node == stringconstn) {
        conversion = tc_cstring_2_int;
        return te_convert_l3;
      }
      return te_incompatible;
    case enumdef:
      if (explicit_cast()) {
        conversion = tc_int_2_int;
        return te_convert_l1;
      }
      return te_incompatible;
    case objectdef:
      if (in_mode(m_delphi) && is_implicit_reference_type(from) && explicit_cast()) {
        // A nil constant needs no conversion, while a reference held in a variable is converted as
        // an integer. The row for pointers, routine variables and class references below does the
        // same.
        conversion = node == niln ? tc_equal : tc_int_2_int;
        return te_convert_l1;
      }
      return te_incompatible;
    case floatdef:
      if (is_currency_type(to)) {
        conversion = tc_real_2_currency;
        return te_convert_l2;
      }
      return te_incompatible;
    case pointerdef:
    case procvardef:
    case classrefdef:
      if (explicit_cast()) {
        conversion = node == niln ? tc_equal : tc_int_2_int;
        return te_convert_l1;
      }
      return te_incompatible;
    default: return te_incompatible;
  }
}

// Rates a conversion to a string type. The levels rank the string kinds against each other for a
// given source, so a changed level can alter which overloaded routine is chosen.
tequaltype tcomparison::to_string() {
  auto* target = static_cast<tstringdef*>(to);
  const tstringtype tk = target->string_kind;
  const bool wide_target = tk == st_widestring || tk == st_unicodestring;
  const bool refcounted = current_settings.local_switches.contains(cs_refcountedstrings);
  switch (from->def_kind) {
    case arraydef:
      // Set ahead for string constants, which have an array type but are converted as strings. The
      // rows further down replace it for real character arrays and clear it when nothing fits.
      conversion = tc_string_2_string;
      if ((plain_char_array(from) || plain_open_char_array(from)) && node == stringconstn) {
        if (in_mode(m_default_unicodestring) && refcounted) {
          // Indexed by the numeric value of string_kind, so the entries must stay in the order of
          // tstringtype. The two tables for single characters below depend on the same order.
          constexpr tequaltype by_kind[] = {te_convert_l5, te_convert_l6, te_convert_l4, te_convert_l1, te_equal};
          return by_kind[tk];
        }
        // A string constant equals the string kind that is the default under the present settings:
        // short strings without cs_refcountedstrings, ansistrings with it. The unicode default was
        // dealt with above.
        if (tk == st_shortstring && !refcounted) return te_equal;
        if (tk == st_ansistring && !in_mode(m_default_unicodestring) && refcounted) return te_equal;
        return wide_target ? te_convert_l3 : te_convert_l1;
      }
      conversion = tc_chararray_2_string;
      if (is_open_char_array_type(from)) {
        if (tk == st_ansistring) return te_convert_l1;
        return wide_target ? te_convert_l3 : te_convert_l2;
      }
      if (is_char_array_type(from)) {
        // A short string holds at most 255 characters. An array of 200 bytes therefore prefers a
        // short string, te_convert_l1 against te_convert_l2 for an ansistring, while one of 300
        // bytes is refused as a short string and goes to an ansistring at te_convert_l1.
        const bool small = from->byte_size() < 256;
        switch (tk) {
          case st_shortstring: return small ? te_convert_l1 : te_incompatible;
          case st_ansistring: return small ? te_convert_l2 : te_convert_l1;
          case st_longstring: return te_convert_l2;
          default: return te_convert_l3;
        }
      }
      if (is_widechar_array_type(from) || is_open_widechar_array_type(from)) {
        if (wide_target) return te_convert_l1;
        if (tk == st_shortstring)
          return is_open_widechar_array_type(from) || from->byte_size() >= 511 ? te_convert_l2 : te_convert_l3;
        return te_convert_l3;
      }
      // Takes back the value set above, so that an array without characters does not report a
      // conversion along with te_incompatible.
      conversion = tc_not_possible;
      return te_incompatible;
    case pointerdef:
      if (in_mode(m_tp7)) return te_incompatible;
      if (is_pointer_to_char_type(from)) {
        conversion = tc_pchar_2_string;
        // A PChar has no known length, so the ansistring is the first choice, the wide kinds come
        // next and the length-limited or long kinds last. A PWideChar prefers the wide kinds in
        // the same way.
        if (tk == st_ansistring) return te_convert_l2;
        return wide_target ? te_convert_l3 : te_convert_l4;
      }
      if (is_pointer_to_widechar_type(from)) {
        conversion = tc_pwchar_2_string;
        return wide_target ? te_convert_l1 : te_convert_l3;
      }
      return te_incompatible;
    case orddef:
      if (is_char_type(from)) {
        conversion = tc_char_2_string;
        constexpr tequaltype by_kind[] = {te_convert_l1, te_convert_l5, te_convert_l2, te_convert_l4, te_convert_l3};
        return by_kind[tk];
      }
      if (is_widechar_type(from)) {
        conversion = tc_char_2_string;
        constexpr tequaltype by_kind[] = {te_convert_l4, te_convert_l5, te_convert_l3, te_convert_l2, te_convert_l1};
        return by_kind[tk];
      }
      return te_incompatible;
    case stringdef: {
      auto* source = static_cast<tstringdef*>(from);
      const tstringtype sk = source->string_kind;
      // The maximum length of the target is ignored for a constant: a short string constant equals
      // String[10] as well as String[20].
      if (node == stringconstn && sk == st_shortstring && tk == st_shortstring) return te_equal;
      if (sk == st_ansistring && tk == st_ansistring) {
        const std::uint16_t a = source->code_page;
        const std::uint16_t b = target->code_page;
        const std::uint16_t source_page = current_string_code_page();
        // Page 0 stands for whatever current_string_code_page gives, and 65535 on either side
        // matches every page. With a current page of 1252, pages 0 and 1252 are equal, while 1251
        // and 1252 need a conversion.
        if (a == b || (a == 0 && b == source_page) || (b == 0 && a == source_page) || a == 65535 || b == 65535)
          return te_equal;
        conversion = tc_string_2_string;
        if (b == 65001) return te_convert_l1;
        // Among targets with another code page, page 65001 rates best, then the ansistring type
        // that is current, then the rest. The short string rows below rank ansistring targets in
        // the same order, each one level lower.
        return to == current_ansistring_type() ? te_convert_l2 : te_convert_l3;
      }
      // The same kind is not enough for two kinds of string: short strings must also agree in
      // maximum length and unicode strings in code page. String[10] to String[20] therefore goes
      // on and gives te_convert_l1.
      if (sk == tk && (sk != st_shortstring || source->max_length == target->max_length) &&
          (sk != st_unicodestring || source->code_page == target->code_page))
        return te_equal;
      // Unicode strings of two code pages have no conversion between them.
      if (sk == st_unicodestring && tk == st_unicodestring) {
        conversion = tc_not_possible;
        return te_incompatible;
      }
      conversion = tc_string_2_string;
      switch (sk) {
        case st_shortstring:
          switch (tk) {
            case st_shortstring: return te_convert_l1;
            case st_ansistring:
              if (target->code_page == 65001) return te_convert_l2;
              return to == current_ansistring_type() ? te_convert_l3 : te_convert_l4;
            case st_unicodestring: return te_convert_l5;
            default: return te_convert_l6;
          }
        case st_ansistring:
          if (tk == st_widestring) return te_convert_l5;
          if (tk == st_unicodestring) return te_convert_l4;
          return te_convert_l6;
        case st_widestring:
        case st_unicodestring:
          if (wide_target) return te_convert_l1;
          if (tk == st_ansistring) return te_convert_l2;
          return te_convert_l3;
        // A long string as the source ends here: it equals another long string, tested above, and
        // converts to no other kind.
        default: return te_incompatible;
      }
    }
    case classrefdef:
    case objectdef:
      if (is_corba_interface_type(interface_named_as_type(from))) {
        conversion = tc_intf_2_string;
        return te_convert_l1;
      }
      if (java_jlstring_type != nullptr && from == java_jlstring_type) {
        // The Java string class and the wide string kinds have the same representation, so they
        // are equal; the narrow kinds need a real conversion.
        if (wide_target) {
          conversion = tc_equal;
          return te_equal;
        }
        conversion = tc_string_2_string;
        return tk == st_ansistring ? te_convert_l2 : te_convert_l3;
      }
      return te_incompatible;
    default: return te_incompatible;
  }
}

tequaltype tcomparison::to_enum() {
  switch (from->def_kind) {
    case enumdef: {
      // Subranges are traced back to the enumeration they were cut from, so two subranges of one
      // enumeration convert without a cast. They rate te_convert_l1 and not te_equal, because
      // their ranges may differ.
      tenumdef* source_root = static_cast<tenumdef*>(from)->root_enumeration();
      tenumdef* target_root = static_cast<tenumdef*>(to)->root_enumeration();
      // A constant of a copy of an enumeration (the same first member)
      // converts as well.
      if (explicit_cast() || source_root == target_root ||
          (node == ordconstn && source_root->first_value_symbol() != nullptr &&
           source_root->first_value_symbol() == target_root->first_value_symbol())) {
        conversion = tc_int_2_int;
        return te_convert_l1;
      }
      return te_incompatible;
    }
    case orddef:
      if (explicit_cast()) {
        conversion = tc_int_2_int;
        return te_convert_l1;
      }
      return te_incompatible;
    case objectdef:
    case pointerdef:
      if (from->def_kind == objectdef) {
        // Of the object types the listed ones, which are held by reference, can be cast to an
        // enumeration. An object stored by value has no single ordinal or pointer value to take.
        const tobjecttyp kind = static_cast<tobjectdef*>(from)->object_kind;
        if (kind != odt_class && kind != odt_interfacecom && kind != odt_interfacecorba && kind != odt_dispinterface &&
            kind != odt_objcclass && kind != odt_objcprotocol && kind != odt_javaclass && kind != odt_interfacejava)
          return te_incompatible;
      }
      if (!explicit_cast()) return te_incompatible;
      if (is_java_vm_target()) {
        conversion = tc_equal;
        return te_convert_l1;
      }
      if (in_mode(m_delphi)) {
        conversion = tc_int_2_int;
        return te_convert_l1;
      }
      return te_incompatible;
    case variantdef: conversion = tc_variant_2_enum; return te_convert_l1;
    default: return te_incompatible;
  }
}

namespace {

// A class converts to the interfaces that it or an ancestor implements, an
// Objective-C class to its protocols, a Java class to its interfaces.
bool converts_to_implemented_interface(tdef* from, tdef* to) {
  // This test also guards the cast below: target is treated as an object definition because one of
  // the three pairs of kinds was confirmed first.
  const bool kinds_fit = (is_interface_type(to) && is_class_type(from)) ||
                         (is_objc_protocol_type(to) && is_objc_class_type(from)) ||
                         (is_java_interface_type(to) && is_java_class_type(from));
  if (!kinds_fit) return false;
  auto* target = static_cast<tobjectdef*>(to);
  // Implemented interfaces are listed with the class that names them, so the whole chain of
  // ancestors is searched up to the root, where parent is null.
  for (auto* def = static_cast<tobjectdef*>(from); def != nullptr; def = def->parent)
    if (implemented_interface_entry_for(def, target) != nullptr) return true;
  return false;
}

}  // namespace

// Rates a conversion to an object type. Derivation and the Java string class are settled first, as
// they do not depend on the target being a reference; the rows after the
// is_implicit_reference_type test all do.
tequaltype tcomparison::to_object() {
  // A descendant fits its ancestor at te_convert_l3, below the level for an implemented interface.
  // The same type on both sides does not get here: rate_as_one_type has answered te_exact already.
  if (from->def_kind == objectdef && type_derives_from(from, to)) {
    conversion = tc_equal;
    return te_convert_l3;
  }
  const bool jlstring = java_jlstring_type != nullptr && to == java_jlstring_type;
  if (jlstring && (from->def_kind == stringdef || node == stringconstn)) {
    // Narrow strings need a conversion. Wide and unicode strings are taken as they are, and so is
    // a string constant when cs_refcountedstrings and the unicode default are both on, as it is
    // then a unicode string itself.
    if (!is_wide_or_unicode_string_type(from) &&
        (node != stringconstn || !current_settings.local_switches.contains(cs_refcountedstrings) ||
         !in_mode(m_default_unicodestring))) {
      conversion = tc_string_2_string;
      return te_convert_l2;
    }
    conversion = tc_equal;
    return te_equal;
  }
  if (jlstring && (is_char_type(from) || is_widechar_type(from))) {
    conversion = tc_char_2_string;
    return te_convert_l2;
  }
  // Objects stored by value leave here, so neither nil nor an untyped pointer, a variant or a cast
  // ordinal can be assigned to them by the rows below.
  if (!is_implicit_reference_type(to)) return te_incompatible;
  if (is_untyped_pointer_type(from) && in_mode(m_delphi)) {
    conversion = tc_equal;
    return te_convert_l2;
  }
  if (node == niln) {
    conversion = tc_equal;
    return te_convert_l1;
  }
  if (converts_to_implemented_interface(from, to)) {
    // An interface reference differs from the reference to the object, so it has to be derived
    // from it. For Objective-C protocols and Java interfaces the reference stays the same.
    conversion = is_interface_type(to) ? tc_class_2_intf : tc_equal;
    return te_convert_l2;
  }
  if (from->def_kind == variantdef && is_interfacecom_type(to)) {
    conversion = tc_variant_2_interface;
    return te_convert_l2;
  }
  // An id is a pointer; the rows around it take classes, variants and
  // ordinals, so its place among them does not matter.
  if (is_objc_id(from) && is_objc_class_or_protocol_type(to)) {
    conversion = tc_equal;
    return te_convert_l2;
  }
  if ((from->def_kind == enumdef || from->def_kind == orddef) && !is_java_vm_target() && in_mode(m_delphi) &&
      explicit_cast()) {
    conversion = tc_int_2_int;
    return te_convert_l1;
  }
  return te_incompatible;
}

tequaltype tcomparison::to_file() {
  if (from->def_kind != filedef) return te_incompatible;
  auto* source = static_cast<tfiledef*>(from);
  auto* target = static_cast<tfiledef*>(to);
  if (source->file_kind == target->file_kind) {
    tdef* a = source->element_def;
    tdef* b = target->element_def;
    // Files of the same kind are equal when neither has an element type or when the element types
    // are equal. For typed files a void element type on either side matches every other.
    if ((a == nullptr && b == nullptr) || (a != nullptr && b != nullptr && types_are_equal(a, b)) ||
        (a != nullptr && b != nullptr && source->file_kind == ft_typed && (is_void_type(a) || is_void_type(b))))
      return te_equal;
    return te_incompatible;
  }
  // Typed and untyped files convert into each other in both directions. Another kind of file
  // matches its own kind alone.
  if ((source->file_kind == ft_typed && target->file_kind == ft_untyped) ||
      (source->file_kind == ft_untyped && target->file_kind == ft_typed)) {
    conversion = tc_equal;
    return te_convert_l1;
  }
  return te_incompatible;
}

tequaltype tcomparison::to_set() {
  // A constructor such as [1, 3] is first parsed as an array, so a set target takes it through a
  // conversion. No other array becomes a set.
  if (from->def_kind == arraydef) {
    if (!is_array_constructor_type(from)) return te_incompatible;
    conversion = tc_arrayconstructor_2_set;
    return te_convert_l1;
  }
  if (from->def_kind != setdef) return te_incompatible;
  auto* source = static_cast<tsetdef*>(from);
  auto* target = static_cast<tsetdef*>(to);
  // A set without an element type, such as the empty set, fits every set type.
  if (source->element_def == nullptr || target->element_def == nullptr) {
    conversion = tc_set_to_set;
    return te_convert_l1;
  }
  // Equal element types do not suffice, since the base, the upper bound and the size decide where
  // the bit of an element lies. A set of 0..7 and a set of 0..255 fail here and are converted by
  // the row below, as their elements are of one family.
  if (types_are_equal(source->element_def, target->element_def) && source->set_base == target->set_base &&
      source->set_max == target->set_max && from->byte_size() == to->byte_size())
    return te_equal;
  if (same_ordinal_family(source->element_def, target->element_def)) {
    conversion = tc_set_to_set;
    return te_convert_l1;
  }
  return te_incompatible;
}

tequaltype tcomparison::to_procvar() {
  auto* target = static_cast<tprocvardef*>(to);
  const bool warn = opt(cdo_warn_incompatible_univ);
  switch (from->def_kind) {
    case pointerdef:
      if (node == niln) {
        // A plain address is set to nil directly. A method or nested pointer is a record of two
        // parts, so nil needs a conversion of its own to fill it.
        conversion = target->is_plain_address() ? tc_equal : tc_nil_2_methodprocvar;
        return te_convert_l1;
      }
      if (in_mode(m_pointer_2_procedure) && is_untyped_pointer_type(from) && target->is_plain_address()) {
        conversion = tc_equal;
        return te_convert_l1;
      }
      return te_incompatible;
    case procdef: {
      // Naming a routine where its address is meant is accepted in the modes with that syntax
      // alone; the other modes must take the address explicitly.
      if (!in_mode(m_tp_procvar) && !in_mode(m_mac_procvar)) return te_incompatible;
      const tequaltype r = rate_routine_against_procvar(static_cast<tabstractprocdef*>(from), target, warn);
      if (r == te_incompatible) return r;
      conversion = tc_proc_2_procvar;
      // A routine named directly rates one step below a routine variable of the same signature:
      // te_convert_l2 becomes te_convert_l3. Ratings already under te_convert_l4 are left alone.
      return r < te_convert_l4 ? r : lowered(r);
    }
    case procvardef: {
      const tequaltype r = rate_routine_against_procvar(static_cast<tabstractprocdef*>(from), target, warn);
      conversion = r < te_equal ? tc_proc_2_procvar : tc_equal;
      return r;
    }
    default: return te_incompatible;
  }
}

tequaltype tcomparison::to_float() {
  auto* target = static_cast<tfloatdef*>(to);
  // A cast written by the user in Delphi or Turbo Pascal mode. Such a cast does not convert an
  // integer to a floating-point value, so the integer row below is closed to it; casts marked
  // cdo_internal are exempt.
  const bool explicit_user_cast = explicit_cast() && !opt(cdo_internal) && (in_mode(m_delphi) || in_mode(m_tp7));
  if (from->def_kind == orddef) {
    if (is_currency_type(from)) {
      conversion = tc_int_2_real;
      // Currency prefers the targets that lose the least: te_convert_l2 for the wider types, then
      // te_convert_l3 for s64real and te_convert_l4 for s32real.
      if (target->float_kind == s64real) return te_convert_l3;
      if (target->float_kind == s32real) return te_convert_l4;
      return te_convert_l2;
    }
    if (is_integer_type(from) && !explicit_user_cast) {
      conversion = tc_int_2_real;
      return target->float_kind == s32real ? te_convert_l3 : te_convert_l4;
    }
    return te_incompatible;
  }
  if (from->def_kind != floatdef) return te_incompatible;
  auto* source = static_cast<tfloatdef*>(from);
  if (source->float_kind == target->float_kind) return te_equal;
  // Two different floating-point types convert unless a variable is cast explicitly in Delphi
  // mode. Real constants and internal casts are converted there too.
  if (node == realconstn || !explicit_cast() || opt(cdo_internal) || !in_mode(m_delphi)) {
    conversion = tc_real_2_real;
    const bool currency = source->float_kind == s64currency;
    if (currency && target->float_kind == s32real) return te_convert_l3;
    // A loss of precision costs one level: s64real to s32real shrinks from 8 to 4 bytes and gives
    // te_convert_l2, the opposite direction gives te_convert_l1. Currency is listed apart because
    // its loss does not show in the sizes.
    if (to->byte_size() < from->byte_size() ||
        (currency && (target->float_kind == s32real || target->float_kind == s64real)))
      return te_convert_l2;
    return te_convert_l1;
  }
  return te_incompatible;
}

tequaltype tcomparison::to_classref() {
  auto* target = static_cast<tclassrefdef*>(to);
  if (from->def_kind == classrefdef) {
    auto* source = static_cast<tclassrefdef*>(from);
    // As with pointers, a class that is still a forward declaration cannot be compared by content,
    // so the type symbols decide and nil is accepted.
    if ((to->type_sym != nullptr && target->pointed_def->def_kind == forwarddef) ||
        source->pointed_def->def_kind == forwarddef) {
      if (from->type_sym == to->type_sym || node == niln) return te_equal;
      return te_incompatible;
    }
    if (types_are_equal(source->pointed_def, target->pointed_def)) return te_equal;
    // A reference to a descendant class fits a reference to its ancestor. With an explicit cast
    // the two classes need not be related.
    if (explicit_cast() || type_derives_from(source->pointed_def, target->pointed_def)) {
      conversion = tc_equal;
      return te_convert_l1;
    }
    return te_incompatible;
  }
  if (is_untyped_pointer_type(from) && in_mode(m_delphi)) {
    conversion = tc_equal;
    return te_convert_l2;
  }
  if (node == niln || is_objc_id(from)) {
    conversion = tc_equal;
    return te_convert_l1;
  }
  return te_incompatible;
}

tequaltype tcomparison::to_variant() {
  // Without cdo_allow_variant nothing converts to a variant here. types_are_equal passes no
  // options, so a variant equals just what rate_as_one_type accepts.
  if (!opt(cdo_allow_variant)) return te_incompatible;
  if (is_dynamic_array_type(from)) {
    conversion = tc_dynarray_2_variant;
    return te_convert_l1;
  }
  if (from->def_kind == enumdef) {
    conversion = tc_enum_2_variant;
    return te_convert_l1;
  }
  if (is_interfacecom_type(from)) {
    conversion = tc_interface_2_variant;
    return te_convert_l1;
  }
  // An OleVariant goes to a Variant unchanged. The opposite direction, like integers, strings and
  // the other simple types, has no row here and is left to the operator search of the caller.
  if (from->def_kind == variantdef && static_cast<tvariantdef*>(from)->variant_kind == vt_olevariant &&
      static_cast<tvariantdef*>(to)->variant_kind == vt_normalvariant) {
    conversion = tc_equal;
    return te_convert_l1;
  }
  return te_incompatible;
}

tequaltype tcomparison::by_target_kind() {
  switch (to->def_kind) {
    case arraydef: return to_array();
    case recorddef:
      // An interface stands for its GUID where the GUID record is wanted, whether given as a value
      // or as a type name. The nil test covers the time before that record is known.
      if (guid_record_type != nullptr && to == guid_record_type && is_com_interface_type(interface_named_as_type(from))) {
        conversion = tc_intf_2_guid;
        return te_convert_l1;
      }
      return te_incompatible;
    case pointerdef: return to_pointer();
    case orddef: return to_ordinal();
    case stringdef: return to_string();
    case enumdef: return to_enum();
    case objectdef: return to_object();
    case filedef: return to_file();
    case formaldef:
      conversion = tc_equal;
      if (from->def_kind == formaldef) return te_equal;
      // An untyped parameter takes nearly everything, but at te_convert_l6, so that a routine with
      // a typed parameter is preferred. Abstract and error definitions are refused.
      if (from->def_kind != abstractdef && from->def_kind != errordef) return te_convert_l6;
      return te_incompatible;
    case setdef: return to_set();
    case procvardef: return to_procvar();
    case floatdef: return to_float();
    case classrefdef: return to_classref();
    case variantdef: return to_variant();
    default: return te_incompatible;
  }
}

// The generic itself, as opposed to a specialisation that still carries the generic flag because
// it is made inside another generic.
bool is_generic_only(tdef* def) {
  return def->options.contains(df_generic) && !def->options.contains(df_specialization);
}

bool has_constraints(tdef* def) {
  return def->is_a(tstoreddef::static_class()) && static_cast<tstoreddef*>(def)->generic_constraints != nullptr;
}

bool is_constant_node(tnodetype node) {
  return node == ordconstn || node == realconstn || node == pointerconstn || node == stringconstn || node == niln ||
         node == setconstn || node == guidconstn;
}

// The type of a generic parameter symbol; internal error when the symbol
// is no type symbol.
tdef* generic_parameter_type(TKZHashObject* item, std::int32_t code) {
  // The code tells the callers apart in the internal error message; it has no influence on the
  // result.
  auto* sym = static_cast<tsym*>(item);
  if (sym == nullptr || sym->sym_kind != typesym) report_internal_error(code);
  return static_cast<ttypesym*>(sym)->type_def;
}

// Two specialisations of one generic are equal when their arguments are.
bool specialisations_equal(tstoreddef* a, tstoreddef* b) {
  // One list missing while the other is present is an internal error, not a difference. Two
  // missing lists count as equal.
  if ((a->generic_params == nullptr) != (b->generic_params == nullptr)) report_internal_error(2013030901);
  if (a->generic_params == nullptr) return true;
  const std::int32_t n = a->generic_params->item_count();
  if (n != b->generic_params->item_count()) report_internal_error(2012091301);
  bool equal = true;
  for (std::int32_t i = 0; i < n; ++i) {
    if (a->generic_params->name_at(i) != b->generic_params->name_at(i)) report_internal_error(2012091302);
    tdef* pa = generic_parameter_type(a->generic_params->item_at(i), 2012121401);
    tdef* pb = generic_parameter_type(b->generic_params->item_at(i), 2012121401);
    // The loop goes on after the first difference so that the names of the remaining parameters
    // are still checked; the equal test just saves further comparisons of types.
    if (equal && !types_are_equal(pa, pb)) equal = false;
  }
  return equal;
}

// A specialisation whose arguments are all still undefined equals its
// generic.
bool specialisation_still_undefined(tstoreddef* generic) {
  if (generic->generic_params == nullptr) report_internal_error(2014052306);
  for (std::int32_t i = 0; i < generic->generic_params->item_count(); ++i) {
    tdef* p = generic_parameter_type(generic->generic_params->item_at(i), 2014052307);
    // One argument with a real type is enough to say no. With an empty list the loop does not run
    // and the answer is true.
    if (p == nullptr || p->def_kind != undefineddef) return false;
  }
  return true;
}

// The rules by which two definitions are one type whatever their kinds: a
// formal class and its full definition (from and to are replaced by what
// they stand for), a definition and itself, generic placeholders and
// constrained parameters, equal specialisations, a generic and its
// specialisation with undefined arguments.  True when one of them decided
// the rating, which is then in result.
bool rate_as_one_type(tdef*& from, tdef*& to, tnodetype from_node, tcompare_defs_options options,
                      tconverttype& conversion, tequaltype& result) {
  // Done before the pointers are compared, or a formal class and its full definition would count
  // as two types. Both are reference parameters, so the caller goes on with the resolved
  // definitions too.
  if (from->def_kind == objectdef) from = resolve_formal_class(static_cast<tobjectdef*>(from), false);
  if (to->def_kind == objectdef) to = resolve_formal_class(static_cast<tobjectdef*>(to), false);
  if (from == to) {
    conversion = tc_equal;
    result = te_exact;
    return true;
  }
  const bool from_generic = from->def_kind == undefineddef || has_constraints(from);
  const bool to_generic = to->def_kind == undefineddef || has_constraints(to);
  if (from_generic || to_generic) {
    // The strict check refuses placeholders and constrained parameters even where the rules below
    // would call them exact. A type compared with itself has passed already.
    if (options.contains(cdo_strict_undefined_check)) {
      result = te_incompatible;
      return true;
    }
    if (from->def_kind == undefineddef || to->def_kind == undefineddef) {
      conversion = tc_equal;
      result = te_exact;
      return true;
    }
    // Here at least one side has constraints and neither is a bare placeholder. The kinds must
    // agree, except that a constant may stand against a parameter of another kind.
    if (from->def_kind != to->def_kind && !is_constant_node(from_node)) {
      result = te_incompatible;
      return true;
    }
    const bool constraint_against_generic =
        (from->options.contains(df_genconstraint) && is_generic_only(to)) ||
        (to->options.contains(df_genconstraint) && is_generic_only(from));
    // A constraint compared with an unspecialised generic is left open and goes on to the rules
    // below; the remaining pairs count as exact, since the real type is not known yet.
    if (!constraint_against_generic) {
      conversion = tc_equal;
      result = te_exact;
      return true;
    }
  }
  // The generic data belong to stored definitions, so both sides are checked before the casts.
  if (from->is_a(tstoreddef::static_class()) && to->is_a(tstoreddef::static_class())) {
    auto* sfrom = static_cast<tstoreddef*>(from);
    auto* sto = static_cast<tstoreddef*>(to);
    // Pointers to specialisations carry no arguments of their own: they
    // compare by their targets below.
    if (from->options.contains(df_specialization) && to->options.contains(df_specialization) &&
        sfrom->generic_def != nullptr && sfrom->generic_def == sto->generic_def &&
        sfrom->generic_params != nullptr && sto->generic_params != nullptr && specialisations_equal(sfrom, sto)) {
      conversion = tc_equal;
      result = te_equal;
      return true;
    }
    tstoreddef* generic = nullptr;
    if (from->options.contains(df_generic) && to->options.contains(df_specialization) && sto->generic_def == from)
      generic = sfrom;
    else if (to->options.contains(df_generic) && from->options.contains(df_specialization) &&
             sfrom->generic_def == to)
      generic = sto;
    // Whichever side is the generic, its own parameters are examined. Once one of them is a real
    // type, the generic and its specialisation are different types.
    if (generic != nullptr && specialisation_still_undefined(generic)) {
      conversion = tc_equal;
      result = te_equal;
      return true;
    }
  }
  return false;
}

}  // namespace

// The full rating in three stages: the rules that make two definitions one type, the rules for the
// kind of the target, and for an incompatible pair the search for a user operator.
// operator_routine is written in the last stage alone, so a caller that reads it must set it to
// null beforehand. A null type on either side is incompatible.
tequaltype rate_type_conversion_full(tdef* from, tdef* to, tnodetype from_node, tconverttype& conversion,
                                     tprocdef*& operator_routine, tcompare_defs_options options) {
  conversion = tc_not_possible;
  if (from == nullptr || to == nullptr) return te_incompatible;
  tequaltype one_type = te_incompatible;
  // May replace from and to by the full definitions of formal classes, so it has to run before the
  // comparison is set up.
  if (rate_as_one_type(from, to, from_node, options, conversion, one_type)) return one_type;

  tcomparison c{from, to, from_node, options};
  tequaltype result = c.by_target_kind();
  conversion = c.conversion;
  if (c.stop) return te_incompatible;

  if (result == te_incompatible) {
    const bool variant_involved = from->def_kind == variantdef || to->def_kind == variantdef;
    const bool both_variants = from->def_kind == variantdef && to->def_kind == variantdef;
    // With cdo_allow_variant a pair with a variant in it is searched. With cdo_check_operator
    // alone the search covers pairs without a variant, and not for internal conversions; with both
    // options, pairs without a variant are searched even then.
    const bool search =
        (options.contains(cdo_allow_variant) && variant_involved) ||
        (options.contains(cdo_check_operator) && !both_variants &&
         (options.contains(cdo_allow_variant) || (!variant_involved && !options.contains(cdo_internal))));
    if (search) {
      operator_routine = conversion_operator_search != nullptr
                             ? conversion_operator_search(from, to, options.contains(cdo_explicit))
                             : nullptr;
      if (operator_routine != nullptr) result = te_convert_operator;
    }
  }
  // A row that returned te_equal without naming a conversion gets tc_equal here. One that did name
  // a conversion, as for string constants, keeps it.
  if (result == te_equal && conversion == tc_not_possible) conversion = tc_equal;
  return result;
}

// True for te_equal and te_exact, so conversions do not count. Two null pointers are not equal,
// nor is a null and a type. The element, pointer and set rules above call it for their inner
// types, which makes the rating recursive.
bool types_are_equal(tdef* a, tdef* b) {
  // A type is equal to itself: the rating answers so at once, after its
  // set-up.
  if (a == b) return a != nullptr;
  tconverttype conversion = tc_not_possible;
  // Between two object types the rows of the target kinds rate no more than
  // a conversion (to an ancestor, to an implemented interface), never
  // equality: only the rules of one type can make them equal.  The ancestor
  // walk of a derivation test compares each ancestor through here, so this
  // keeps it linear in the depth of the chain (the whole rating would walk
  // each ancestor's own ancestors again).
  if (a != nullptr && b != nullptr && a->def_kind == objectdef && b->def_kind == objectdef) {
    tequaltype one_type = te_incompatible;
    // The first result says that a rule decided, not that the types are equal: te_incompatible can
    // be the decision too, so the rating is tested as well.
    return rate_as_one_type(a, b, nothingn, {}, conversion, one_type) && one_type >= te_equal;
  }
  tprocdef* unused = nullptr;
  // The empty options keep out operators, variants and casts, so equality does not depend on what
  // the user has declared.
  return rate_type_conversion_full(a, b, nothingn, conversion, unused, {}) >= te_equal;
}

// The rating of an assignment without a cast, with user operators and variants allowed. The kind
// of conversion and the operator routine are dropped; a caller that needs them uses the full form.
tequaltype rate_implicit_conversion(tdef* from, tdef* to, tnodetype from_node) {
  tconverttype conversion = tc_not_possible;
  tprocdef* unused = nullptr;
  return rate_type_conversion_full(from, to, from_node, conversion, unused, {cdo_check_operator, cdo_allow_variant});
}

// Tells whether two ordinal types may be the elements of convertible sets, whatever their ranges.
// Char and WideChar are families of their own, and a missing type belongs to none.
bool same_ordinal_family(tdef* a, tdef* b) {
  if (a == nullptr || b == nullptr) return false;
  if (a->def_kind == orddef && b->def_kind == orddef) {
    const tordtype ka = static_cast<torddef*>(a)->ord_kind;
    const tordtype kb = static_cast<torddef*>(b)->ord_kind;
    // The comparisons rely on the order of tordtype: the unsigned, signed and boolean kinds must
    // each stay together between the two named ends.
    auto integer = [](tordtype k) { return (k >= u8bit && k <= u64bit) || (k >= s8bit && k <= s64bit); };
    auto boolean = [](tordtype k) { return k >= pasbool1 && k <= bool64bit; };
    return (integer(ka) && integer(kb)) || (boolean(ka) && boolean(kb)) || (ka == uchar && kb == uchar) ||
           (ka == uwidechar && kb == uwidechar);
  }
  // Subranges belong to the family of the enumeration they come from, hence the comparison of the
  // roots.
  if (a->def_kind == enumdef && b->def_kind == enumdef)
    return static_cast<tenumdef*>(a)->root_enumeration() == static_cast<tenumdef*>(b)->root_enumeration();
  return false;
}

}  // namespace qxc
