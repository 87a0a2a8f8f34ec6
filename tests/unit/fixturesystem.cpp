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
    {"VALSINT", K::alias, "@native_sint", {}},
    {"VALUINT", K::alias, "@native_uint", {}},
    {"SIZEINT", K::alias, "@size_sint", {}},
    {"HRESULT", K::alias, "LongInt", {}},
    {"TMETHOD", K::record, nullptr, {"CODE:Pointer", "DATA:Pointer"}},
    {"TVARDATA", K::record, nullptr, {"VTYPE:Word", "RES1:Word", "RES2:LongWord", "VDATA:Int64", "VEXTRA:Pointer"}},
    {"PVARDATA", K::pointer, "TVARDATA", {}},
    {"FLOAT32REC", K::record, nullptr, {"VALUE:LongWord"}},
    {"FLOAT64", K::record, nullptr, {"LOW:LongWord", "HIGH:LongWord"}},
    // A record whose copies need the managed-copy helper.
    {"TMANAGEDPAIR", K::record, nullptr, {"NAME:AnsiString", "COUNT:LongInt"}},
    {"TVARREC", K::record, nullptr, {"VPOINTER:Pointer", "VTYPE:LongInt"}},

    // Object checks of method-table loads.
    {"kzr_objecterror", K::routine, nullptr, {}},
    {"kzr_check_object", K::routine, nullptr, {"Pointer"}},
    {"kzr_check_object_ext", K::routine, nullptr, {"Pointer", "Pointer"}},

    // Strings.
    {"kzr_ansistr_assign", K::routine, nullptr, {"var Pointer", "Pointer"}},
    {"kzr_widestr_assign", K::routine, nullptr, {"var Pointer", "Pointer"}},
    {"kzr_unicodestr_assign", K::routine, nullptr, {"var Pointer", "Pointer"}},
    {"kzr_shortstr_to_shortstr", K::routine, nullptr, {"out ShortString", "const ShortString"}},
    {"kzr_ansistr_to_shortstr", K::routine, nullptr, {"out ShortString", "AnsiString"}},
    {"kzr_unicodestr_to_shortstr", K::routine, nullptr, {"out ShortString", "UnicodeString"}},
    {"kzr_shortstr_to_ansistr", K::routine, "AnsiString", {"const ShortString", "Word"}},
    // The library takes a string of any code page (a raw byte string),
    // which passing untyped stands for here.
    {"kzr_ansistr_to_ansistr", K::routine, "AnsiString", {"const $formal", "Word"}},
    {"kzr_ansistr_to_unicodestr", K::routine, "UnicodeString", {"AnsiString"}},
    {"kzr_unicodestr_to_ansistr", K::routine, "AnsiString", {"UnicodeString", "Word"}},
    {"PSHORTSTRING", K::pointer, "ShortString", {}},
    {"TSHORTSTRINGPTRARRAY", K::open_array, "PSHORTSTRING", {}},
    {"kzr_shortstr_concat_multi", K::routine, nullptr, {"var ShortString", "const TSHORTSTRINGPTRARRAY"}},
    {"kzr_shortstr_concat", K::routine, nullptr, {"var ShortString", "const ShortString", "const ShortString"}},
    {"kzr_ansistr_concat", K::routine, nullptr, {"var AnsiString", "AnsiString", "AnsiString", "Word"}},
    {"TANSISTRINGARRAY", K::open_array, "AnsiString", {}},
    {"kzr_ansistr_concat_multi", K::routine, nullptr, {"var AnsiString", "const TANSISTRINGARRAY", "Word"}},
    {"kzr_unicodestr_concat", K::routine, nullptr, {"var UnicodeString", "UnicodeString", "UnicodeString"}},
    {"kzr_shortstr_compare", K::routine, "SIZEINT", {"const ShortString", "const ShortString"}},
    {"kzr_shortstr_compare_equal", K::routine, "SIZEINT", {"const ShortString", "const ShortString"}},
    {"kzr_ansistr_compare", K::routine, "SIZEINT", {"AnsiString", "AnsiString"}},
    {"kzr_ansistr_compare_equal", K::routine, "SIZEINT", {"AnsiString", "AnsiString"}},
    {"kzr_unicodestr_compare", K::routine, "SIZEINT", {"UnicodeString", "UnicodeString"}},
    {"kzr_unicodestr_compare_equal", K::routine, "SIZEINT", {"UnicodeString", "UnicodeString"}},
    {"kzr_ansistr_unique", K::routine, "Pointer", {"var Pointer"}},
    {"kzr_ansistr_decr_ref", K::routine, nullptr, {"var Pointer"}},
    {"kzr_pchar_length", K::routine, "SIZEINT", {"$char_pointer"}},
    {"kzr_pwidechar_length", K::routine, "SIZEINT", {"$widechar_pointer"}},
    {"kzr_ansistr_setlength", K::routine, nullptr, {"var AnsiString", "SIZEINT", "Word"}},
    {"kzr_shortstr_setlength", K::routine, nullptr, {"var ShortString", "SIZEINT"}},
    {"kzr_unicodestr_setlength", K::routine, nullptr, {"var UnicodeString", "SIZEINT"}},
    {"kzr_ansistr_copy", K::routine, "AnsiString", {"AnsiString", "SIZEINT", "SIZEINT"}},
    {"kzr_unicodestr_copy", K::routine, "UnicodeString", {"UnicodeString", "SIZEINT", "SIZEINT"}},
    {"kzr_shortstr_copy", K::routine, "ShortString", {"const ShortString", "SIZEINT", "SIZEINT"}},
    {"kzr_char_copy", K::routine, "ShortString", {"Char", "SIZEINT", "SIZEINT"}},
    {"kzr_shortstr_insert", K::routine, nullptr, {"const ShortString", "var ShortString", "SIZEINT"}},
    {"kzr_shortstr_insert_char", K::routine, nullptr, {"Char", "var ShortString", "SIZEINT"}},
    {"kzr_ansistr_insert", K::routine, nullptr, {"AnsiString", "var AnsiString", "SIZEINT"}},
    {"kzr_unicodestr_insert", K::routine, nullptr, {"UnicodeString", "var UnicodeString", "SIZEINT"}},
    {"kzr_shortstr_delete", K::routine, nullptr, {"var ShortString", "SIZEINT", "SIZEINT"}},
    {"kzr_ansistr_delete", K::routine, nullptr, {"var AnsiString", "SIZEINT", "SIZEINT"}},
    {"kzr_unicodestr_delete", K::routine, nullptr, {"var UnicodeString", "SIZEINT", "SIZEINT"}},
    {"kzr_shortstr_to_chararray", K::routine, nullptr, {"out $formal", "const ShortString"}},
    {"kzr_ansistr_to_chararray", K::routine, nullptr, {"out $formal", "AnsiString"}},
    {"kzr_chararray_to_shortstr", K::routine, nullptr, {"out ShortString", "const $formal", "Boolean"}},
    {"kzr_chararray_to_ansistr", K::routine, "AnsiString", {"const $formal", "Word", "Boolean"}},
    {"kzr_pchar_to_ansistr", K::routine, "AnsiString", {"$char_pointer", "Word"}},
    {"kzr_char_to_ansistr", K::routine, "AnsiString", {"Char", "Word"}},
    {"kzr_uchar_to_ansistr", K::routine, "AnsiString", {"WideChar", "Word"}},
    {"kzr_uchar_to_unicodestr", K::routine, "UnicodeString", {"WideChar"}},
    {"kzr_uchar_to_char", K::routine, "Char", {"WideChar"}},
    {"kzr_char_to_uchar", K::routine, "WideChar", {"Char"}},

    // Text input and output.
    {"kzr_get_output", K::routine, "Pointer", {}},
    {"kzr_get_input", K::routine, "Pointer", {}},
    {"kzr_write_text_sint", K::routine, nullptr, {"LongInt", "var Text", "VALSINT"}},
    {"kzr_write_text_ansistr", K::routine, nullptr, {"LongInt", "var Text", "AnsiString"}},
    {"kzr_write_end", K::routine, nullptr, {"var Text"}},
    {"kzr_writeln_end", K::routine, nullptr, {"var Text"}},
    {"kzr_write_text_uint", K::routine, nullptr, {"LongInt", "var Text", "VALUINT"}},
    {"kzr_write_text_shortstr", K::routine, nullptr, {"LongInt", "var Text", "const ShortString"}},
    {"kzr_write_text_char", K::routine, nullptr, {"LongInt", "var Text", "Char"}},
    {"kzr_write_text_boolean", K::routine, nullptr, {"LongInt", "var Text", "Boolean"}},
    {"kzr_write_text_float", K::routine, nullptr, {"LongInt", "LongInt", "LongInt", "var Text", "Extended"}},
    {"kzr_write_text_enum", K::routine, nullptr, {"Pointer", "Pointer", "LongInt", "var Text", "LongInt"}},
    {"kzr_write_text_sint_iso", K::routine, nullptr, {"LongInt", "var Text", "VALSINT"}},
    {"kzr_read_text_sint", K::routine, nullptr, {"var Text", "out VALSINT"}},
    {"kzr_read_text_uint", K::routine, nullptr, {"var Text", "out VALUINT"}},
    {"kzr_read_text_shortstr", K::routine, nullptr, {"var Text", "out ShortString"}},
    {"kzr_read_end", K::routine, nullptr, {"var Text"}},
    {"kzr_readln_end", K::routine, nullptr, {"var Text"}},
    {"kzr_typed_write", K::routine, nullptr, {"LongInt", "var $formal", "const $formal"}},
    {"kzr_shortstr_sint", K::routine, nullptr, {"VALSINT", "LongInt", "out ShortString"}},
    {"kzr_shortstr_uint", K::routine, nullptr, {"VALUINT", "LongInt", "out ShortString"}},
    {"kzr_shortstr_bool", K::routine, nullptr, {"Boolean", "LongInt", "out ShortString"}},
    {"kzr_shortstr_float", K::routine, nullptr, {"Extended", "LongInt", "LongInt", "LongInt", "out ShortString"}},
    {"kzr_shortstr_enum", K::routine, nullptr, {"LongInt", "LongInt", "Pointer", "Pointer", "out ShortString"}},
    {"kzr_ansistr_sint", K::routine, nullptr, {"VALSINT", "LongInt", "out AnsiString", "Word"}},
    {"kzr_val_sint_shortstr", K::routine, "VALSINT", {"LongInt", "const ShortString", "out VALSINT"}},
    {"kzr_val_uint_shortstr", K::routine, "VALUINT", {"const ShortString", "out VALSINT"}},
    {"kzr_val_real_shortstr", K::routine, "Extended", {"const ShortString", "out VALSINT"}},
    {"kzr_val_enum_shortstr", K::routine, "LongInt", {"Pointer", "const ShortString", "out VALSINT"}},

    // Dynamic arrays.
    {"kzr_dynarray_assign", K::routine, nullptr, {"var Pointer", "Pointer", "Pointer"}},
    {"kzr_dynarray_high", K::routine, "SIZEINT", {"Pointer"}},
    {"kzr_dynarray_setlength", K::routine, nullptr, {"var Pointer", "Pointer", "SIZEINT", "Pointer"}},
    // Its result is forced to the copied array's type; any managed result
    // is returned alike.
    {"kzr_dynarray_copy", K::routine, "AnsiString", {"Pointer", "Pointer", "SIZEINT", "SIZEINT"}},
    {"kzr_dynarray_insert", K::routine, nullptr, {"var Pointer", "SIZEINT", "Pointer", "SIZEINT", "Pointer"}},
    {"kzr_dynarray_delete", K::routine, nullptr, {"var Pointer", "SIZEINT", "SIZEINT", "Pointer"}},
    {"kzr_dynarray_concat", K::routine, nullptr, {"var Pointer", "Pointer", "Pointer", "Pointer"}},
    {"kzr_dynarray_concat_multi", K::routine, nullptr, {"var Pointer", "Pointer", "const $formal"}},

    // Sets.
    {"kzr_varset_add_sets", K::routine, nullptr, {"const $formal", "const $formal", "var $formal", "SIZEINT"}},
    {"kzr_varset_mul_sets", K::routine, nullptr, {"const $formal", "const $formal", "var $formal", "SIZEINT"}},
    {"kzr_varset_comp_sets", K::routine, "Boolean", {"const $formal", "const $formal", "SIZEINT"}},
    {"kzr_varset_contains_sets", K::routine, "Boolean", {"const $formal", "const $formal", "SIZEINT"}},
    {"kzr_varset_load", K::routine, nullptr, {"const $formal", "SIZEINT", "var $formal", "SIZEINT", "SIZEINT"}},

    // Exceptions.
    {"kzr_raiseexception", K::routine, nullptr, {"Pointer", "Pointer", "Pointer"}},
    {"kzr_reraise", K::routine, nullptr, {}},
    {"kzr_popaddrstack", K::routine, nullptr, {}},
    {"kzr_longjmp", K::routine, nullptr, {"var JMP_BUF", "@size_sint"}},

    // Managed types and memory.
    {"kzr_initialize", K::routine, nullptr, {"Pointer", "Pointer"}},
    {"kzr_finalize", K::routine, nullptr, {"Pointer", "Pointer"}},
    {"kzr_getmem", K::routine, "Pointer", {"SIZEINT"}},
    {"kzr_freemem", K::routine, nullptr, {"Pointer"}},
    // Generated initialisation, finalisation and trashing.
    {"kzr_widestr_decr_ref", K::routine, nullptr, {"var Pointer"}},
    {"kzr_unicodestr_decr_ref", K::routine, nullptr, {"var Pointer"}},
    {"kzr_intf_decr_ref", K::routine, nullptr, {"var Pointer"}},
    {"kzr_variant_init", K::routine, nullptr, {"var TVARDATA"}},
    {"kzr_variant_clear", K::routine, nullptr, {"var TVARDATA"}},
    {"kzr_fillmem", K::routine, nullptr, {"var $formal", "SIZEINT", "Byte"}},
    {"kzr_help_fail", K::routine, nullptr, {"Pointer", "Pointer", "LongInt"}},
    // Reference counts, finalisation and runs of elements by type information.
    {"kzr_intf_incr_ref", K::routine, nullptr, {"Pointer"}},
    {"kzr_ansistr_incr_ref", K::routine, nullptr, {"Pointer"}},
    {"kzr_widestr_incr_ref", K::routine, nullptr, {"var Pointer"}},
    {"kzr_unicodestr_incr_ref", K::routine, nullptr, {"Pointer"}},
    {"kzr_dynarray_incr_ref", K::routine, nullptr, {"Pointer"}},
    {"kzr_addref", K::routine, nullptr, {"Pointer", "Pointer"}},
    {"kzr_dynarray_clear", K::routine, nullptr, {"var Pointer", "Pointer"}},
    {"kzr_initialize_array", K::routine, nullptr, {"Pointer", "Pointer", "SIZEINT"}},
    {"kzr_addref_array", K::routine, nullptr, {"Pointer", "Pointer", "SIZEINT"}},
    {"kzr_finalize_array", K::routine, nullptr, {"Pointer", "Pointer", "SIZEINT"}},
    {"kzr_variant_copy_overwrite", K::routine, nullptr, {"const TVARDATA", "var TVARDATA"}},
    {"kzr_handleerror", K::routine, nullptr, {"LongInt"}},
    {"kzr_stackcheck", K::routine, nullptr, {"@size_uint"}},
    {"RAWBYTESTRING", K::alias, "AnsiString", {}},
    // A record of an odd size, which no single integer store covers.
    {"TBYTETRIPLE", K::record, nullptr, {"B1:Byte", "B2:Byte", "B3:Byte"}},
    {"kzr_textinit_iso", K::routine, nullptr, {"var Text", "@size_uint"}},
    {"kzr_textinit_filename_iso", K::routine, nullptr, {"var Text", "@size_uint", "const ShortString"}},
    {"kzr_textclose_iso", K::routine, nullptr, {"var Text"}},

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
    {"kzr_copy_proc", K::routine, nullptr, {"Pointer", "Pointer", "Pointer"}},
    {"kzr_widestr_to_shortstr", K::routine, nullptr, {"out ShortString", "WideString"}},

    // Dispatch-interface and variant calls.
    {"kzr_dispatch_by_id", K::routine, nullptr, {"PVARDATA", "Pointer", "Pointer", "Pointer"}},
    {"kzr_dispinvoke_variant", K::routine, nullptr, {"PVARDATA", "const TVARDATA", "Pointer", "Pointer"}},

    // Classes.
    {"kzr_do_is", K::routine, "Boolean", {"Pointer", "Pointer"}},
    {"kzr_do_as", K::routine, "Pointer", {"Pointer", "Pointer"}},
    {"kzr_intf_as", K::routine, "Pointer", {"Pointer", "TGUID"}},
    {"kzr_class_as_corbaintf", K::routine, "Pointer", {"Pointer", "ShortString"}},
    {"kzr_class_is_intf", K::routine, "Boolean", {"Pointer", "TGUID"}},

    // For-in loops.

    // Program start-up.
    {"kzr_initializeunits", K::routine, nullptr, {}},
    {"kzr_libinitializeunits", K::routine, nullptr, {}},
    {"kzr_do_exit", K::routine, nullptr, {}},
};
const std::size_t fixture_system_row_count = std::size(fixture_system_rows);

// The Linux target of the deliverable under test.
tsystem build_linux_target() {
  switch (build_cpu) {
    case tbuild_cpu::aarch64:
      return system_aarch64_linux;
    case tbuild_cpu::i386:
      return system_i386_linux;
    case tbuild_cpu::powerpc64:
      return system_powerpc64_linux;
  }
  return system_i386_linux;
}

void enter_fixture_rows(TSymtable* table, const tfixturerow* rows, std::size_t count) {
  enter_system_rows(table, rows, count);
}

void build_fixture_system_unit() {
  create_builtin_types();
  enter_system_rows(system_unit_symtable, system_unit_rows, system_unit_row_count);
  enter_fixture_rows(system_unit_symtable, fixture_system_rows, fixture_system_row_count);
}

tprocsym* find_fixture_helper(const char* name) {
  TSymEntry* sym = system_unit_symtable->find_plain(name);
  if (sym == nullptr || static_cast<tsym*>(sym)->sym_kind != procsym) return nullptr;
  return static_cast<tprocsym*>(sym);
}

void SystemUnitFixture::SetUp() {
  SymtableFixture::SetUp();
  saved_target_ = target_system;
  saved_fpu_ = initial_settings.fpu_type;
  saved_features_ = features;
  target_system.system = build_linux_target();
  initial_settings.fpu_type = default_settings.fpu_type;
  saved_current_fpu_ = current_settings.fpu_type;
  current_settings.fpu_type = default_settings.fpu_type;
  features.include(f_variants);
  reset_builtinsyms_state();
  symtable_stack = create<TSymtablestack>();
  system_module = new_module("SYSTEM", 1);
  system_unit_symtable = system_module->globalsymtable;
  build_fixture_system_unit();
  test_module = new_module("TESTUNIT", 2);
}

void SystemUnitFixture::TearDown() {
  free_and_nil(symtable_stack);
  system_unit_symtable = nullptr;
  reset_builtinsyms_state();
  target_system = saved_target_;
  initial_settings.fpu_type = saved_fpu_;
  current_settings.fpu_type = saved_current_fpu_;
  features = saved_features_;
  SymtableFixture::TearDown();
}

}  // namespace qxc::testing_nodes
