// How a value of one type becomes a value of another: the rating of type
// conversions, of parameter lists and of routines against routine variables.
//
// The type comparison: `tconverttype` (the one list of conversion kinds,
// which the node tree's conversion tables share), `rate_type_conversion_full`
// with `types_are_equal`, `rate_implicit_conversion` and
// `same_ordinal_family` (`defcmp.cpp`); `rate_parameter_lists`,
// `rate_routine_against_procvar`, `univ_types_incompatible`,
// `generic_parameters_correspond`, `type_derives_from` (protocols through the
// protocols they extend, formal foreign classes, the Objective-C `ID` type,
// the Java base classes of records and strings), `type_equal_or_derived`,
// `is_java_vm_target`, `implemented_interface_entry_for`
// (`defcmp_paras.cpp`); `interface_named_as_type` (an interface's type name,
// a class reference in an expression, converts to its GUID or identifier
// string).
#pragma once

#include <cstdint>

#include "driver/enumset.h"
#include "symbols/symconst.h"

namespace qxc {

class tdef;
class tabstractprocdef;
class tobjectdef;
class TImplementedInterface;
class tprocdef;
class TSymtable;
class tparalist;
class TObject;

// The conversion the type checker builds for a rated conversion.  This is
// the one list of conversion kinds: the node tree's three tables of
// conversion handlers (type check, first pass, code generation) are indexed
// by it, so the order is fixed.
enum tconverttype : std::uint8_t {
  tc_none,
  tc_equal,
  tc_not_possible,
  tc_string_2_string,
  tc_char_2_string,
  tc_char_2_chararray,
  tc_pchar_2_string,
  tc_cchar_2_pchar,
  tc_cstring_2_pchar,
  tc_cstring_2_int,
  tc_ansistring_2_pchar,
  tc_string_2_chararray,
  tc_chararray_2_string,
  tc_array_2_pointer,
  tc_pointer_2_array,
  tc_int_2_int,
  tc_int_2_bool,
  tc_bool_2_bool,
  tc_bool_2_int,
  tc_real_2_real,
  tc_int_2_real,
  tc_real_2_currency,
  tc_proc_2_procvar,
  tc_nil_2_methodprocvar,
  tc_arrayconstructor_2_set,
  tc_set_to_set,
  tc_cord_2_pointer,
  tc_intf_2_string,
  tc_intf_2_guid,
  tc_class_2_intf,
  tc_char_2_char,
  tc_dynarray_2_openarray,
  tc_pwchar_2_string,
  tc_variant_2_dynarray,
  tc_dynarray_2_variant,
  tc_variant_2_enum,
  tc_enum_2_variant,
  tc_interface_2_variant,
  tc_variant_2_interface,
  tc_array_2_dynarray,
  tc_elem_2_openarray,
  tc_arrayconstructor_2_dynarray
};
inline constexpr std::size_t tconverttype_count = static_cast<std::size_t>(tc_arrayconstructor_2_dynarray) + 1;
static_assert(tconverttype_count == 42);

// How a type comparison is asked for.
enum tcompare_defs_option : std::uint8_t {
  cdo_internal,                // compiler-generated conversion
  cdo_explicit,                // an explicit typecast
  cdo_check_operator,          // look for a user-defined operator when nothing else fits
  cdo_allow_variant,           // conversions to and from variants
  cdo_parameter,               // the comparison is for a parameter
  cdo_warn_incompatible_univ,  // warn about risky univ coercions of routine variables
  cdo_strict_undefined_check   // generic parameter types no longer match everything
};
using tcompare_defs_options = enumset<tcompare_defs_option, 1>;

// How strictly two parameter lists are compared.  cp_none_ is spelt with a
// trailing underscore: cp_none already names the default code page.
enum tcompare_paras_type : std::uint8_t { cp_none_, cp_value_equal_const, cp_all, cp_procvar };

enum tcompare_paras_option : std::uint8_t {
  cpo_allowdefaults,           // missing trailing parameters with default values
  cpo_ignorehidden,            // skip hidden parameters
  cpo_allowconvert,
  cpo_comparedefaultvalue,     // default values must agree
  cpo_openequalisexact,        // an equal open parameter counts as exact
  cpo_ignoreuniv,              // no univ coercion
  cpo_warn_incompatible_univ,  // warn about a risky univ coercion
  cpo_ignorevarspez,           // do not compare the passing kinds
  cpo_ignoreframepointer,      // skip the parent-frame parameter of nested routines
  cpo_compilerproc,            // a compiler helper routine
  cpo_rtlproc,                 // a run-time library helper routine
  cpo_generic                  // generic parameter types may correspond
};
using tcompare_paras_options = enumset<tcompare_paras_option, 2>;

// The search for a user-defined assignment or explicit conversion operator
// from one type to another; installed by the symbol search, nil until then
// (no operator is found).
using tconversionoperatorsearch = tprocdef* (*)(tdef* from, tdef* to, bool explicit_conversion);
extern tconversionoperatorsearch conversion_operator_search;

// Rates the conversion of a value of type from, coming from a node of kind
// from_node, to type to.  conversion is always written; operator_routine
// only when the operator search runs (nil when it finds nothing).
tequaltype rate_type_conversion_full(tdef* from, tdef* to, tnodetype from_node, tconverttype& conversion,
                                     tprocdef*& operator_routine, tcompare_defs_options options);
// Whether the two types are equal for all purposes of a value.
bool types_are_equal(tdef* a, tdef* b);
// The rating of an implicit conversion, operators and variants allowed.
tequaltype rate_implicit_conversion(tdef* from, tdef* to, tnodetype from_node);
// Whether two ordinal or enumeration types belong to the same family, as
// set types of them must.
bool same_ordinal_family(tdef* a, tdef* b);

// The worst rating over the pairs of parameters of the two lists.
tequaltype rate_parameter_lists(tparalist* list1, tparalist* list2, tcompare_paras_type compare,
                                tcompare_paras_options options);
// Whether two types of equal size would still be passed differently.
bool univ_types_incompatible(tdef* a, tdef* b);
// Whether a is a generic parameter type of table t1 that stands where b,
// an unconstrained generic parameter type of table t2, stands.
bool generic_parameters_correspond(tdef* a, tdef* b, TSymtable* t1, TSymtable* t2);
// How well a routine or routine-variable type fits a routine-variable type;
// warn asks for warning 04095 on risky univ coercions.
tequaltype rate_routine_against_procvar(tabstractprocdef* d1, tabstractprocdef* d2, bool warn);
// Whether def derives from ancestor (classes, interfaces, protocols).
bool type_derives_from(tdef* def, tdef* ancestor);
// types_are_equal, or b a reference-kind object type deriving from a.
bool type_equal_or_derived(tdef* a, tdef* b);
// The entry of the class's own implemented-interface list for the
// interface (not its ancestors'); nil when there is none.
TImplementedInterface* implemented_interface_entry_for(tobjectdef* class_def, tobjectdef* interface_def);
// The interface an interface's type name stands for (the class reference
// the name becomes in an expression); any other type unchanged.
tdef* interface_named_as_type(tdef* def);

// Whether the target is a Java virtual machine, whose rules for strings,
// records and classes the comparison keeps beside the native ones.
bool is_java_vm_target();

}  // namespace qxc
