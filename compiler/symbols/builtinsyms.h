// The built-in system types and their global variables, made when the system
// unit is compiled and found by name when it is loaded; the intrinsic
// routine symbols; the class tables of the stored node trees and lists.
//
// The built-in system types: one variable per built-in definition
// (`byte_type`, `void_type`, `shortstring_type`, ... with the aliases
// `native_sint_type`, `size_uint_type`, `ptr_sint_type`, `code_pointer_type`,
// ...), `create_builtin_types` in the system unit being compiled (with the
// virtual-method-table and routine-pointer records) and `load_builtin_types`
// from a loaded one; `create_intrinsic_symbols` (the intrinsic routines by
// number, the constants False and True); `register_assembler_item_classes`,
// which the parser start-up runs to fill the class table of stored assembler
// lists from the class variables the back end installed.
//
// Beyond the rule of symbols/ it includes codegen/aasmtai.h: it fills the
// item class table there from the back end's class variables (an exception
// still to be removed).
#pragma once

#include "driver/shortstr.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

class tabstractrecordsymtable;

// ---------------------------------------------------------------------------
// The built-in definitions, each named after the hidden type name under
// which the system unit holds it ($byte, $void, ...).  Nil until the system
// unit's types are made or loaded.  void_pointer_type, ptr_sint_type,
// ptr_uint_type, default_ansistring_type ($ansistring), char_type,
// widechar_type and ulong_type, which the definitions themselves read, are
// declared in symdef.h.

extern tundefineddef* undefined_type;
extern tformaldef* formal_type;
extern tformaldef* typedformal_type;
extern torddef* void_type;

extern torddef* byte_type;
extern torddef* shortint_type;
extern torddef* word_type;
extern torddef* smallint_type;
extern torddef* longint_type;
extern torddef* qword_type;
extern torddef* int64_type;
extern torddef* uint128_type;
extern torddef* int128_type;

extern torddef* boolean_type;
extern torddef* boolean8_type;
extern torddef* boolean16_type;
extern torddef* boolean32_type;
extern torddef* boolean64_type;
extern torddef* bytebool_type;
extern torddef* wordbool_type;
extern torddef* longbool_type;
extern torddef* qwordbool_type;

extern tstringdef* shortstring_type;
extern tstringdef* longstring_type;
extern tstringdef* widestring_type;
extern tstringdef* unicodestring_type;
extern tstringdef* openshortstring_type;

// The floating-point types; all nil without a floating-point unit.
extern tfloatdef* s32real_type;
extern tfloatdef* s64real_type;
extern tfloatdef* s80real_type;
extern tfloatdef* sc80real_type;
// The widest floating-point type of the target (Extended).
extern tfloatdef* best_real_type;

extern torddef* s64currency_type;

extern tpointerdef* char_pointer_type;
extern tpointerdef* widechar_pointer_type;
extern tpointerdef* parentfp_void_pointer_type;
extern tarraydef* openchararray_type;
extern tfiledef* file_type;
// Nil when the run-time library has no variants.
extern tvariantdef* variant_type;
extern tvariantdef* olevariant_type;

// The virtual-method-table record, its pointer type and the array of such
// pointers; nil on the JVM targets.
extern trecorddef* vtbl_ptr_type;
extern tpointerdef* pvmt_type;
extern tarraydef* vtblarray_type;
// The records of a method pointer (code and object) and of a nested
// routine's pointer (code and parent frame).
extern trecorddef* methodpointer_type;
extern trecorddef* nestedprocpointer_type;

// Types declared in the system unit's own source; found when it is loaded.
extern tdef* hresult_type;
extern tdef* typekind_type;

// The near pointers of the i386 build, by segment: plain, CS, DS, SS, ES,
// FS, GS.  Nil in the other builds.
inline constexpr int near_pointer_kind_count = 7;
extern tpointerdef* void_near_pointer_types[near_pointer_kind_count];

// Aliases of the definitions above, set by copying once they exist.
extern tdef* code_pointer_type;
extern tdef* stack_pointer_type;
extern torddef* native_uint_type;
extern torddef* native_sint_type;
extern torddef* size_uint_type;
extern torddef* size_sint_type;
extern torddef* arith_uint_type;
extern torddef* arith_sint_type;
extern torddef* reg_uint_type;
extern torddef* reg_sint_type;
extern torddef* code_ptr_uint_type;
extern torddef* code_ptr_sint_type;

// ---------------------------------------------------------------------------
// Making and finding the built-in types.

// Makes every built-in definition in the system unit's table
// (system_unit_symtable) while the system unit is compiled, and enters the
// visible and hidden type names.
void create_builtin_types();
// Enters the intrinsic routines and the constants False and True into the
// system unit's table; run right after create_builtin_types.
void create_intrinsic_symbols();
// Sets the variables from the type names of a system unit that was loaded,
// not compiled, in this compilation; a missing name is fatal 06047.
void load_builtin_types();

// A new type symbol of the name for the definition, entered into the
// system unit's table with the duplicate check.
ttypesym* add_builtin_type(const shortstring& name, tdef* def);
// Enters the field into the record table with the duplicate check and lets
// the table place it, hidden.
void add_builtin_field(tabstractrecordsymtable* table, tfieldvarsym* field);

// Every variable of the unit back to nil (tests).
void reset_builtinsyms_state();

// ---------------------------------------------------------------------------
// The class table through which stored assembler lists are read back.  Run
// by the parser's start-up before any compiled-unit file is read, after the
// back end has installed its classes.

void register_assembler_item_classes();

}  // namespace qxc
