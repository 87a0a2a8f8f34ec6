// The system unit of the node-tree tests, built from one table of run-time
// helpers and system types.
#include "fixturesystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "link/targetdesclinux.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symtable.h"

namespace qxc::testing_nodes {

using K = tfixturekind;

// The helpers and system types the node tree looks up by name, grouped as
// the run-time library's contract groups them.  Parameters are listed in
// call order.
const tfixturerow fixture_system_rows[] = {
    // System types.
    {"HRESULT", K::alias, "LongInt", {}},
    {"FLOAT32REC", K::record, nullptr, {"VALUE:LongWord"}},
    {"FLOAT64", K::record, nullptr, {"LOW:LongWord", "HIGH:LongWord"}},
    // A record whose copies need the managed-copy helper.
    {"TMANAGEDPAIR", K::record, nullptr, {"NAME:AnsiString", "COUNT:LongInt"}},
    {"TVARREC", K::record, nullptr, {"VPOINTER:Pointer", "VTYPE:LongInt"}},

    // Object checks of method-table loads.
    {"kzr_objecterror", K::routine, nullptr, {}},
    {"kzr_check_object", K::routine, nullptr, {"Pointer"}},
    {"kzr_check_object_ext", K::routine, nullptr, {"Pointer", "Pointer"}},




    // Sets.
    {"kzr_varset_add_sets", K::routine, nullptr, {"const $formal", "const $formal", "var $formal", "SIZEINT"}},
    {"kzr_varset_mul_sets", K::routine, nullptr, {"const $formal", "const $formal", "var $formal", "SIZEINT"}},
    {"kzr_varset_comp_sets", K::routine, "Boolean", {"const $formal", "const $formal", "SIZEINT"}},
    {"kzr_varset_contains_sets", K::routine, "Boolean", {"const $formal", "const $formal", "SIZEINT"}},
    {"kzr_varset_load", K::routine, nullptr, {"const $formal", "SIZEINT", "var $formal", "SIZEINT", "SIZEINT"}},

    // Exceptions.
    {"kzr_raiseexception", K::routine, nullptr, {"Pointer", "Pointer", "Pointer"}},
    {"kzr_safecallhandler", K::routine, "HRESULT", {"Pointer"}},

    // Generated initialisation, finalisation and trashing (the helpers of
    // heap memory and managed values are rows of the in-memory system unit).
    {"kzr_fillmem", K::routine, nullptr, {"var $formal", "SIZEINT", "Byte"}},
    // Reference counts, finalisation and runs of elements by type information.
    {"kzr_intf_incr_ref", K::routine, nullptr, {"Pointer"}},
    {"kzr_ansistr_incr_ref", K::routine, nullptr, {"Pointer"}},
    {"kzr_widestr_incr_ref", K::routine, nullptr, {"var Pointer"}},
    {"kzr_unicodestr_incr_ref", K::routine, nullptr, {"Pointer"}},
    {"kzr_dynarray_incr_ref", K::routine, nullptr, {"Pointer"}},
    {"kzr_addref", K::routine, nullptr, {"Pointer", "Pointer"}},
    {"kzr_addref_array", K::routine, nullptr, {"Pointer", "Pointer", "SIZEINT"}},
    {"kzr_variant_copy_overwrite", K::routine, nullptr, {"const TVARDATA", "var TVARDATA"}},
    {"kzr_handleerror", K::routine, nullptr, {"LongInt"}},
    {"RAWBYTESTRING", K::alias, "AnsiString", {}},
    // A record of an odd size, which no single integer store covers.
    {"TBYTETRIPLE", K::record, nullptr, {"B1:Byte", "B2:Byte", "B3:Byte"}},
    {"kzr_textinit_iso", K::routine, nullptr, {"var Text", "@size_uint", "const ShortString"}},
    {"kzr_textinit_filename_iso", K::routine, nullptr, {"var Text", "@size_uint", "const ShortString"}},
    {"kzr_textclose_iso", K::routine, nullptr, {"var Text"}},
    {"kzr_typedfile_close_iso", K::routine, nullptr, {"var $formal"}},

    // An ordinary routine of the system unit, hence under its upper-case name.
    {"MOVE", K::routine, nullptr, {"const $formal", "var $formal", "SIZEINT"}},

    // Assertions and bit operations.
    {"kzr_assert", K::routine, nullptr, {"const ShortString", "const ShortString", "LongInt", "Pointer"}},
    {"kzr_popcnt_byte", K::routine, "Byte", {"Byte"}},
    {"kzr_popcnt_word", K::routine, "Word", {"Word"}},
    {"kzr_popcnt_dword", K::routine, "LongWord", {"LongWord"}},
    {"kzr_popcnt_qword", K::routine, "QWord", {"QWord"}},
    {"kzr_rol_assign_int64", K::routine, nullptr, {"var Int64", "@native_sint"}},
    {"kzr_shr_assign_qword", K::routine, nullptr, {"var QWord", "@native_sint"}},

    // Checks.
    {"kzr_rangeerror", K::routine, nullptr, {}},
    {"kzr_overflow", K::routine, nullptr, {}},
    {"kzr_divbyzero", K::routine, nullptr, {}},

    // 64-bit arithmetic of 32-bit targets.
    {"kzr_mul_int64", K::routine, "Int64", {"Int64", "Int64"}},
    {"kzr_div_int64", K::routine, "Int64", {"Int64", "Int64"}},
    {"kzr_mod_int64", K::routine, "Int64", {"Int64", "Int64"}},
    {"kzr_div_qword", K::routine, "QWord", {"QWord", "QWord"}},
    {"kzr_mul_longint_to_int64", K::routine, "Int64", {"LongInt", "LongInt"}},
    {"kzr_mul_dword_to_qword", K::routine, "QWord", {"LongWord", "LongWord"}},
    {"kzr_shl_int64", K::routine, "Int64", {"Int64", "LongInt"}},

    // Floating point.
    {"kzr_abs_real", K::routine, "Extended", {"Extended"}},
    {"kzr_trunc_real", K::routine, "Int64", {"Extended"}},
    {"kzr_round_real", K::routine, "Int64", {"Extended"}},
    {"kzr_sqrt_real", K::routine, "Extended", {"Extended"}},
    {"kzr_arctan_real", K::routine, "Extended", {"Extended"}},
    {"kzr_ln_real", K::routine, "Extended", {"Extended"}},
    {"kzr_cos_real", K::routine, "Extended", {"Extended"}},
    {"kzr_sin_real", K::routine, "Extended", {"Extended"}},
    {"kzr_exp_real", K::routine, "Extended", {"Extended"}},
    {"kzr_frac_real", K::routine, "Extended", {"Extended"}},
    {"kzr_int_real", K::routine, "Extended", {"Extended"}},
    {"float32_sqrt", K::routine, "FLOAT32REC", {"FLOAT32REC"}},
    {"float64_sqrt", K::routine, "FLOAT64", {"FLOAT64"}},
    {"int32_to_float64", K::routine, "Double", {"LongInt"}},
    {"int64_to_float64", K::routine, "Double", {"Int64"}},
    {"qword_to_float64", K::routine, "Double", {"QWord"}},
    {"int32_to_float32", K::routine, "Single", {"LongInt"}},

    // Variants and interfaces.
    {"kzr_variant_copy", K::routine, nullptr, {"var TVARDATA", "const TVARDATA"}},
    {"kzr_intf_assign", K::routine, nullptr, {"var Pointer", "Pointer"}},
    {"kzr_intf_assign_by_iid", K::routine, nullptr, {"var Pointer", "Pointer", "const TGUID"}},
    {"kzr_widestr_to_shortstr", K::routine, nullptr, {"out ShortString", "WideString"}},
    {"kzr_variant_to_interface", K::routine, "Pointer", {"const Variant"}},
    {"kzr_variant_to_idispatch", K::routine, "Pointer", {"const Variant"}},

    // The checks after calls: I/O results and safecall results.
    {"kzr_iocheck", K::routine, nullptr, {}},
    {"kzr_safecallcheck", K::routine, nullptr, {"@native_sint"}},

    // Classes.
    {"kzr_do_is", K::routine, "Boolean", {"Pointer", "Pointer"}},
    {"kzr_do_as", K::routine, "Pointer", {"Pointer", "Pointer"}},
    {"kzr_intf_as", K::routine, "Pointer", {"Pointer", "TGUID"}},
    {"kzr_class_as_corbaintf", K::routine, "Pointer", {"Pointer", "ShortString"}},
    {"kzr_class_is_intf", K::routine, "Boolean", {"Pointer", "TGUID"}},
    {"kzr_class_as_intf", K::routine, "Pointer", {"Pointer", "TGUID"}},
    {"kzr_class_is_corbaintf", K::routine, "Boolean", {"Pointer", "ShortString"}},

    // For-in loops.

};
// The header declares the array without a bound, so its size is known only here, after the
// initialiser. std::size takes the count from the rows themselves, and a row added above is
// entered and tested without a number to update.
const std::size_t fixture_system_row_count = std::size(fixture_system_rows);

// The Linux target of the deliverable under test.
tsystem build_linux_target() {
  // The choice follows build_cpu, the processor this build is configured for, and not
  // target_system, which SetUp is about to overwrite with the result.
  switch (build_cpu) {
    case tbuild_cpu::aarch64:
      return system_aarch64_linux;
    case tbuild_cpu::i386:
      return system_i386_linux;
    case tbuild_cpu::powerpc64:
      return system_powerpc64_linux;
  }
  // A build_cpu value without a case above ends here and gets the i386 target. Another processor
  // needs its own case to be tested as itself.
  return system_i386_linux;
}

// The convention is read from the Linux target description and not chosen by a second switch, so a
// change to that description reaches the fixture by itself. SetUp stores it next to the system
// from build_linux_target, and the two must describe the same processor.
tabi build_linux_abi() { return build_linux_system_info().abi; }

// Forwards to the routine that also enters the compiler's own rows, so fixture rows follow the
// same rules for names, parameter prefixes and result types. The count is passed on as given and
// must not exceed the number of rows behind the pointer.
void enter_fixture_rows(TSymtable* table, const tfixturerow* rows, std::size_t count) {
  enter_system_rows(table, rows, count);
}

// The three steps run from what is named to what names it, because a row can use only types that
// exist when it is entered. The same holds inside the table: HRESULT stands above
// kzr_safecallhandler, which returns it, and FLOAT64 above float64_sqrt.
void build_fixture_system_unit() {
  // Must come first: even the first fixture row, the alias HRESULT, refers to the built-in
  // LongInt.
  create_builtin_types();
  enter_system_rows(system_unit_symtable, system_unit_rows, system_unit_row_count);
  // Must follow the in-memory rows, since some rows here take types that this table does not
  // define. For example, kzr_intf_assign_by_iid has a "const TGUID" parameter and kzr_variant_copy
  // has two TVARDATA parameters.
  enter_fixture_rows(system_unit_symtable, fixture_system_rows, fixture_system_row_count);
}

// Looks only in the table that system_unit_symtable points to, so it may be called only between
// SetUp and TearDown. The name must be spelled as in its row: "kzr_check_object" is found in lower
// case, while the ordinary routine MOVE is entered in capitals.
tprocsym* find_fixture_helper(const char* name) {
  TSymEntry* sym = system_unit_symtable->find_plain(name);
  // The kind is tested before the cast because static_cast checks nothing at run time. A type such
  // as TGUID is present in the same table and would otherwise be returned as if it were a routine.
  if (sym == nullptr || static_cast<tsym*>(sym)->sym_kind != procsym) return nullptr;
  return static_cast<tprocsym*>(sym);
}

// Works in three stages: the base fixture is set up, the global settings are saved and replaced,
// and then the symbol tables are built under the new settings. The target has to be in place
// before the build, because row types such as "@native_sint" and "@size_uint" depend on it.
void SystemUnitFixture::SetUp() {
  SymtableFixture::SetUp();
  // The whole record is copied although only two of its fields change below, so TearDown can
  // restore it with one assignment.
  saved_target_ = target_system;
  saved_fpu_ = initial_settings.fpu_type;
  saved_features_ = features;
  // Only the system and the calling convention are replaced; the other fields of target_system
  // keep the values they had.
  target_system.system = build_linux_target();
  target_system.abi = build_linux_abi();
  initial_settings.fpu_type = default_settings.fpu_type;
  // initial_settings and current_settings each hold a floating-point type of their own, so each is
  // saved in its own member before it is overwritten. Setting just one would leave the two
  // disagreeing during a test.
  saved_current_fpu_ = current_settings.fpu_type;
  current_settings.fpu_type = default_settings.fpu_type;
  // Adds variants to the features already chosen and leaves the others as they were.
  features.include(f_variants);
  // The built-in types are reached through globals such as void_type. They are reset before
  // create_builtin_types runs, so nothing from an earlier unit is carried into this one.
  reset_builtinsyms_state();
  symtable_stack = create<TSymtablestack>();
  system_module = new_module("SYSTEM", 1);
  // build_fixture_system_unit takes no table argument and writes through this global, so it must
  // point to the interface table of SYSTEM before the call below.
  system_unit_symtable = system_module->interface_symtable;
  build_fixture_system_unit();
  // Made last, when the system unit is already filled.
  test_module = new_module("TESTUNIT", 2);
}

// Undoes SetUp in roughly the opposite order: symbol state first, then the settings, and the base
// fixture last because it was set up first. A global that SetUp starts to change needs a saved
// member and a line here, or its value leaks into the next test of the same process.
void SystemUnitFixture::TearDown() {
  free_and_nil(symtable_stack);
  // Only the pointer is cleared, since the table belongs to system_module. After this
  // find_fixture_helper has no table to search.
  system_unit_symtable = nullptr;
  reset_builtinsyms_state();
  target_system = saved_target_;
  initial_settings.fpu_type = saved_fpu_;
  current_settings.fpu_type = saved_current_fpu_;
  features = saved_features_;
  SymtableFixture::TearDown();
}

}  // namespace qxc::testing_nodes
