// The built-in system types: made in the system unit's table when that unit
// is compiled, found there by their hidden names when it is loaded; the
// intrinsic routine symbols and the class tables of stored items.
#include "symbols/builtinsyms.h"

#include <cstdint>
#include <limits>
#include <type_traits>

#include "codegen/aasmtai.h"
#if defined(QXC_CPU_I386)
#include "cpu/x86/symx86.h"
#endif
#include "driver/buildcfg.h"
#include "driver/constint.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "symbols/symtable.h"

namespace qxc {

// The variables of this group are null until create_builtin_types or load_builtin_types fills
// them, so code that runs earlier must not follow them. They refer to definitions without owning
// them.
tundefineddef* undefined_type = nullptr;
tformaldef* formal_type = nullptr;
tformaldef* typedformal_type = nullptr;
torddef* void_type = nullptr;
// Held as tdef*, although creating and loading both store a tpointerdef in it.
tdef* void_pointer_type = nullptr;

torddef* byte_type = nullptr;
torddef* shortint_type = nullptr;
torddef* word_type = nullptr;
torddef* smallint_type = nullptr;
torddef* longint_type = nullptr;
torddef* qword_type = nullptr;
torddef* int64_type = nullptr;
torddef* uint128_type = nullptr;
torddef* int128_type = nullptr;

torddef* boolean_type = nullptr;
torddef* boolean8_type = nullptr;
torddef* boolean16_type = nullptr;
torddef* boolean32_type = nullptr;
torddef* boolean64_type = nullptr;
torddef* bytebool_type = nullptr;
torddef* wordbool_type = nullptr;
torddef* longbool_type = nullptr;
torddef* qwordbool_type = nullptr;

// Held as tdef*, so load_builtin_types has to name torddef itself as the class it expects for the
// two character types.
tdef* char_type = nullptr;
tdef* widechar_type = nullptr;

tstringdef* shortstring_type = nullptr;
tstringdef* longstring_type = nullptr;
tdef* default_ansistring_type = nullptr;
tstringdef* widestring_type = nullptr;
tstringdef* unicodestring_type = nullptr;
tstringdef* openshortstring_type = nullptr;

tfloatdef* s32real_type = nullptr;
tfloatdef* s64real_type = nullptr;
tfloatdef* s80real_type = nullptr;
tfloatdef* sc80real_type = nullptr;
// Not a definition of its own: it points at s80real_type or s64real_type, and stays null when the
// FPU type is fpu_none.
tfloatdef* best_real_type = nullptr;

// Currency is an ordinal definition here and not a float, so it exists without an FPU too.
torddef* s64currency_type = nullptr;

tpointerdef* char_pointer_type = nullptr;
tpointerdef* widechar_pointer_type = nullptr;
// Points to void just as void_pointer_type does, but is a separate definition, so the second field
// of $nestedprocpointer can be told from a plain pointer by its type.
tpointerdef* parentfp_void_pointer_type = nullptr;
tarraydef* openchararray_type = nullptr;
tfiledef* file_type = nullptr;
tvariantdef* variant_type = nullptr;
tvariantdef* olevariant_type = nullptr;

// On a JVM target vtbl_ptr_type, pvmt_type and vtblarray_type stay null, since creating and
// loading both skip them there.
trecorddef* vtbl_ptr_type = nullptr;
tpointerdef* pvmt_type = nullptr;
tarraydef* vtblarray_type = nullptr;
trecorddef* methodpointer_type = nullptr;
trecorddef* nestedprocpointer_type = nullptr;

// Set by load_builtin_types alone. create_builtin_types leaves these two as they are, so they are
// null after it unless a system unit was loaded before.
tdef* hresult_type = nullptr;
tdef* typekind_type = nullptr;

// Indexed in the order of near_pointer_names; the entries stay null unless the build is for i386.
tpointerdef* void_near_pointer_types[near_pointer_kind_count] = {};

// From here down the variables are aliases of definitions held above. set_integer_aliases and
// set_pointer_aliases copy the pointers, so both must run again whenever those definitions are
// replaced.
tdef* code_pointer_type = nullptr;
tdef* stack_pointer_type = nullptr;
torddef* native_uint_type = nullptr;
torddef* native_sint_type = nullptr;
torddef* size_uint_type = nullptr;
torddef* size_sint_type = nullptr;
torddef* arith_uint_type = nullptr;
torddef* arith_sint_type = nullptr;
torddef* reg_uint_type = nullptr;
torddef* reg_sint_type = nullptr;
torddef* code_ptr_uint_type = nullptr;
torddef* code_ptr_sint_type = nullptr;
// Chosen by the size of void_pointer_type, while the native, size, arith and reg pairs follow
// build_is_64bit.
tdef* ptr_uint_type = nullptr;
tdef* ptr_sint_type = nullptr;

namespace {

// The widest range that new_ordinal can pass on, used for Int64, for currency and for the kinds
// bool8bit to bool64bit.
constexpr std::int64_t int64_low = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64_high = std::numeric_limits<std::int64_t>::max();

// The visible and hidden names of the i386 near pointers, by segment.
const char* const near_pointer_names[near_pointer_kind_count] = {
    "NearPointer",   "NearCsPointer", "NearDsPointer", "NearSsPointer",
    "NearEsPointer", "NearFsPointer", "NearGsPointer"};
// Must keep the order of near_pointer_names, since one index serves both lists and
// void_near_pointer_types. The '$' is part of the name when it is registered and is skipped when
// the type is looked up.
const char* const near_pointer_hidden_names[near_pointer_kind_count] = {
    "$void_nearpointer",   "$void_nearcspointer", "$void_neardspointer", "$void_nearsspointer",
    "$void_nearespointer", "$void_nearfspointer", "$void_neargspointer"};

// Both bounds are inclusive and travel as signed 64-bit numbers, so a range reaching above
// int64_high cannot be made with this helper.
torddef* new_ordinal(tordtype kind, std::int64_t low, std::int64_t high) {
  return corddef->construct(kind, constexprint_from_int64(low), constexprint_from_int64(high), true);
}

// Constructs a definition on each call: two calls for the same target type give two distinct
// pointer types.
tpointerdef* new_pointer(tdef* pointed) { return cpointerdef->construct(pointed, true); }

// Asks the initial settings and not the current ones, so creating, registering and loading the
// float types all rest on the same value.
bool has_fpu() { return initial_settings.fpu_type != fpu_none; }

// Tested when the variant types are registered and again when they are loaded. A system unit made
// without the feature therefore lacks types that a compilation with the feature looks for, and the
// lookup reports them.
bool has_variants() { return features.contains(f_variants); }

// The type named CExtended: a double on Android, else the C form of an
// 80-bit best type, else the best type itself.
tfloatdef* c_extended_type() {
  // Comes first so that it overrides an 80-bit best type.
  if (is_android_family(target_system.system)) return s64real_type;
  // With s80real as the best type the result is the separate sc80real definition; with s64real the
  // name CExtended shares the definition of the best type. The null test lets the function return
  // null when no best type is set.
  if (best_real_type != nullptr && best_real_type->float_kind == s80real) return sc80real_type;
  return best_real_type;
}

// The signed and unsigned integer of a pointer's size.
void pointer_sized_integers(asizeint size, std::int32_t error_code, torddef*& uint_type, torddef*& sint_type) {
  // The size is in bytes. For a size other than 2, 4 or 8 neither reference is assigned; the
  // caller's code goes into the report and shows which pointer was being handled.
  switch (size) {
    case 2:
      uint_type = word_type;
      sint_type = smallint_type;
      return;
    case 4:
      // ulong_type is held through a base class. The cast relies on it being a torddef, which
      // new_ordinal provides on creation and the explicit <torddef> check on loading.
      uint_type = static_cast<torddef*>(ulong_type);
      sint_type = longint_type;
      return;
    case 8:
      uint_type = qword_type;
      sint_type = int64_type;
      return;
    default:
      report_internal_error(error_code);
  }
}

// The integer and pointer aliases, taken from the definitions once they
// exist, whether made or loaded.
void set_integer_aliases() {
  // The width follows the build of the compiler, not the size of a pointer definition. The
  // pointers are copied as they are now, so running this before the integer types are set would
  // leave null aliases behind.
  torddef* uint_type = build_is_64bit ? qword_type : static_cast<torddef*>(ulong_type);
  torddef* sint_type = build_is_64bit ? int64_type : longint_type;
  native_uint_type = uint_type;
  native_sint_type = sint_type;
  size_uint_type = uint_type;
  size_sint_type = sint_type;
  arith_uint_type = uint_type;
  arith_sint_type = sint_type;
  reg_uint_type = arith_uint_type;
  reg_sint_type = arith_sint_type;
}

void set_pointer_aliases() {
  // Code and stack pointers share the definition of the plain void pointer. Its size is read
  // through the pointer below, so void_pointer_type must be set before this runs.
  code_pointer_type = void_pointer_type;
  stack_pointer_type = void_pointer_type;
  pointer_sized_integers(code_pointer_type->byte_size(), 2015112106, code_ptr_uint_type, code_ptr_sint_type);
  // Locals are needed because the parameters are references to torddef*, and ptr_uint_type and
  // ptr_sint_type, being tdef*, cannot be bound to them.
  torddef* uint_type = nullptr;
  torddef* sint_type = nullptr;
  pointer_sized_integers(void_pointer_type->byte_size(), 2016100301, uint_type, sint_type);
  ptr_uint_type = uint_type;
  ptr_sint_type = sint_type;
}

// With fpu_none the float variables stay null. Registering and loading skip the float names under
// the same test, so no name is entered for a null definition.
void create_float_types() {
  if (!has_fpu()) return;
  s32real_type = cfloatdef->construct(s32real, true);
  s64real_type = cfloatdef->construct(s64real, true);
  s80real_type = cfloatdef->construct(s80real, true);
  sc80real_type = cfloatdef->construct(sc80real, true);
  best_real_type = build_cpu == tbuild_cpu::i386 ? s80real_type : s64real_type;
}

// Must run after the definitions are made, since each call hands over the pointer as it is at that
// moment. One definition can have several names: byte_type is Byte here and $byte among the hidden
// names.
void register_visible_names() {
  if (has_fpu()) {
    add_builtin_type("Single", s32real_type);
    add_builtin_type("Double", s64real_type);
    add_builtin_type("Extended", best_real_type);
    add_builtin_type("CExtended", c_extended_type());
    // Comp gets a definition that no variable keeps, so it can be reached by its name alone.
    if (build_cpu == tbuild_cpu::i386 && target_system.system != system_x86_64_win64)
      add_builtin_type("Comp", cfloatdef->construct(s64comp, true));
  }
  add_builtin_type("Currency", s64currency_type);
  add_builtin_type("Pointer", void_pointer_type);
  if (build_cpu == tbuild_cpu::i386)
    for (int i = 0; i < near_pointer_kind_count; ++i) add_builtin_type(near_pointer_names[i], void_near_pointer_types[i]);
  add_builtin_type("ShortString", shortstring_type);
  add_builtin_type("AnsiString", default_ansistring_type);
  add_builtin_type("WideString", widestring_type);
  add_builtin_type("UnicodeString", unicodestring_type);
  add_builtin_type("OpenString", openshortstring_type);
  add_builtin_type("Boolean", boolean_type);
  add_builtin_type("Boolean8", boolean8_type);
  add_builtin_type("Boolean16", boolean16_type);
  add_builtin_type("Boolean32", boolean32_type);
  add_builtin_type("Boolean64", boolean64_type);
  add_builtin_type("ByteBool", bytebool_type);
  add_builtin_type("WordBool", wordbool_type);
  add_builtin_type("LongBool", longbool_type);
  add_builtin_type("QWordBool", qwordbool_type);
  add_builtin_type("Byte", byte_type);
  add_builtin_type("ShortInt", shortint_type);
  add_builtin_type("Word", word_type);
  add_builtin_type("SmallInt", smallint_type);
  add_builtin_type("LongWord", ulong_type);
  add_builtin_type("LongInt", longint_type);
  add_builtin_type("QWord", qword_type);
  add_builtin_type("Int64", int64_type);
  add_builtin_type("Char", char_type);
  add_builtin_type("WideChar", widechar_type);
  // Text and TypedFile are also made on the spot and kept in no variable. TypedFile is a typed
  // file whose element type is void.
  add_builtin_type("Text", tfiledef::construct_text());
  add_builtin_type("TypedFile", tfiledef::construct_typed(void_type));
  if (has_variants()) {
    add_builtin_type("Variant", variant_type);
    add_builtin_type("OleVariant", olevariant_type);
  }
}

// load_builtin_types finds the types again through these names, without the '$', so a name changed
// here has to change there as well. The conditions around the near pointers, variants and floats
// are repeated there for the same reason.
void register_hidden_names() {
  add_builtin_type("$undefined", undefined_type);
  add_builtin_type("$formal", formal_type);
  add_builtin_type("$typedformal", typedformal_type);
  add_builtin_type("$void", void_type);
  add_builtin_type("$void_pointer", void_pointer_type);
  add_builtin_type("$byte", byte_type);
  add_builtin_type("$shortint", shortint_type);
  add_builtin_type("$word", word_type);
  add_builtin_type("$smallint", smallint_type);
  add_builtin_type("$ulong", ulong_type);
  add_builtin_type("$longint", longint_type);
  add_builtin_type("$qword", qword_type);
  add_builtin_type("$int64", int64_type);
  add_builtin_type("$uint128", uint128_type);
  add_builtin_type("$int128", int128_type);
  add_builtin_type("$char", char_type);
  add_builtin_type("$widechar", widechar_type);
  add_builtin_type("$shortstring", shortstring_type);
  add_builtin_type("$longstring", longstring_type);
  add_builtin_type("$ansistring", default_ansistring_type);
  add_builtin_type("$widestring", widestring_type);
  add_builtin_type("$unicodestring", unicodestring_type);
  add_builtin_type("$openshortstring", openshortstring_type);
  add_builtin_type("$boolean", boolean_type);
  add_builtin_type("$boolean8", boolean8_type);
  add_builtin_type("$boolean16", boolean16_type);
  add_builtin_type("$boolean32", boolean32_type);
  add_builtin_type("$boolean64", boolean64_type);
  add_builtin_type("$bytebool", bytebool_type);
  add_builtin_type("$wordbool", wordbool_type);
  add_builtin_type("$longbool", longbool_type);
  add_builtin_type("$qwordbool", qwordbool_type);
  add_builtin_type("$char_pointer", char_pointer_type);
  add_builtin_type("$widechar_pointer", widechar_pointer_type);
  add_builtin_type("$parentfp_void_pointer", parentfp_void_pointer_type);
  if (build_cpu == tbuild_cpu::i386)
    for (int i = 0; i < near_pointer_kind_count; ++i)
      add_builtin_type(near_pointer_hidden_names[i], void_near_pointer_types[i]);
  add_builtin_type("$openchararray", openchararray_type);
  add_builtin_type("$file", file_type);
  if (has_variants()) {
    add_builtin_type("$variant", variant_type);
    add_builtin_type("$olevariant", olevariant_type);
  }
  if (has_fpu()) {
    add_builtin_type("$s32real", s32real_type);
    add_builtin_type("$s64real", s64real_type);
    add_builtin_type("$s80real", s80real_type);
    add_builtin_type("$sc80real", sc80real_type);
  }
  add_builtin_type("$s64currency", s64currency_type);
}

// The number is stored with the symbol and does not follow from the place in the list: Concat
// comes first and has 18. Rows can therefore be added without renumbering the others.
struct tintrinsic {
  const char* name;
  std::int32_t number;
};

// The intrinsic routines with their numbers, in the order they are entered.
const tintrinsic intrinsic_routines[] = {
    {"Concat", 18},
    {"Write", 14},
    {"WriteLn", 15},
    {"WriteStr", 62},
    {"Assigned", 19},
    {"Read", 16},
    {"ReadLn", 17},
    {"ReadStr", 63},
    {"Ofs", 21},
    {"SizeOf", 22},
    {"BitSizeOf", 61},
    {"TypeOf", 23},
    {"Low", 27},
    {"High", 28},
    {"Slice", 53},
    {"Seg", 29},
    {"Ord", 5},
    {"Pred", 30},
    {"Succ", 31},
    {"Exclude", 38},
    {"Include", 37},
    {"Pack", 59},
    {"Unpack", 60},
    {"Break", 39},
    {"Exit", 48},
    {"Continue", 40},
    {"Leave", 51},
    {"Cycle", 52},
    {"Dec", 36},
    {"Inc", 35},
    {"Str", 20},
    {"Assert", 41},
    {"Val", 24},
    {"Addr", 42},
    {"TypeInfo", 43},
    {"SetLength", 44},
    {"Copy", 49},
    {"Initialize", 50},
    {"Finalize", 45},
    {"Length", 6},
    {"New", 46},
    {"Dispose", 47},
    {"Get_Frame", 56},
    {"Unaligned", 54},
    {"Aligned", 80},
    {"ObjCSelector", 69},
    {"ObjCEncode", 71},
    {"Default", 76},
    {"SetString", 81},
    {"Insert", 82},
    {"Delete", 83},
    {"GetTypeKind", 96},
    {"IsManagedType", 99}};

// A new member table for one of the compiler's own records, with the
// alignment limits of the current settings.
trecordsymtable* new_record_table(std::int8_t packing) {
  // The limits are read at the moment of the call. The packing is left to the caller: the
  // method-table record takes the current record packing, while the two routine-pointer records
  // pass 1.
  const talignmentinfo& a = current_settings.alignment;
  return create<trecordsymtable>("", packing, static_cast<std::uint8_t>(a.record_align_min),
                                 static_cast<std::uint8_t>(a.max_c_record_align));
}

// Makes the symbol alone; it belongs to no record until add_builtin_field enters it in a table.
tfieldvarsym* new_field(const char* name, tdef* def) {
  return tfieldvarsymclass->construct(name, vs_value, def, tvaroptions());
}

// The index runs from 0 to high inclusive, so high is one less than the number of elements: 1
// gives the two entries of $vtblarray. The element type is not part of the constructor call and
// has to be assigned afterwards.
tarraydef* new_array(asizeint high, tdef* element) {
  tarraydef* array = carraydef->construct(0, high, longint_type);
  array->assign_element_def(element);
  return array;
}

// The virtual-method-table record: its length fields, the parent's table,
// the first virtual method or class name, and the open list of method
// addresses; its pointer type and the array of two such pointers.
void create_vmt_types() {
  trecordsymtable* table = new_record_table(current_settings.record_packing);
  trecorddef* record = crecorddef->construct(shortstring(), table);
  // Made while the record still has no fields, because its own $parent field needs this pointer
  // type.
  tpointerdef* pointer = new_pointer(record);
  system_unit_symtable->insert_symbol(ttypesymclass->construct("$pvmt", pointer), true);
  // The order of these calls is the order of the fields in the record; moving one shifts the
  // fields behind it. size_sint_type must already be set, which set_integer_aliases sees to.
  add_builtin_field(table, new_field("$length", size_sint_type));
  add_builtin_field(table, new_field("$mlength", size_sint_type));
  add_builtin_field(table, new_field("$parent", pointer));
  add_builtin_field(table, new_field("$vm1_or_classname", new_pointer(shortstring_type)));
  // Declared from 0 to 0, one element, as a type cannot state how many methods a class has. The
  // size of the record therefore counts a single method address.
  add_builtin_field(table, new_field("$__pfn", new_array(0, void_pointer_type)));
  vtbl_ptr_type = record;
  pvmt_type = pointer;
  add_builtin_type("$__vtbl_ptr_type", vtbl_ptr_type);
  vtblarray_type = new_array(1, pvmt_type);
  add_builtin_type("$vtblarray", vtblarray_type);
}

// A record of a code pointer and a second pointer, byte-packed.
trecorddef* new_routine_pointer_record(const char* second_name, tdef* second_type) {
  // Packing 1 leaves no gap between the two pointers: with 8-byte pointers the second field is at
  // offset 8 and the record takes 16 bytes.
  trecordsymtable* table = new_record_table(1);
  trecorddef* record = crecorddef->construct(shortstring(), table);
  add_builtin_field(table, new_field("$proc", code_pointer_type));
  add_builtin_field(table, new_field(second_name, second_type));
  return record;
}

// The definition of the system unit's type of that name, when it is of the
// class the compiler expects; a loaded unit whose type of that name is of
// another class lacks the type the compiler needs, as if it were missing.
template <class Expected = void, class T>
void take_system_type(const char* name, T*& variable) {
  using Class = std::conditional_t<std::is_void_v<Expected>, T, Expected>;
  // A missing symbol and a symbol without a definition both end up as a null def, so the single
  // test below covers the two cases.
  ttypesym* sym = find_system_type_symbol(name);
  tdef* def = sym == nullptr ? nullptr : sym->type_def;
  // Class is Expected when one is given, else the type of the variable. For a variable of type
  // tdef* the default would accept any definition, which is why char_type is taken with torddef
  // named.
  if (def == nullptr || !def->is_a(Class::static_class())) {
    // The variable is left untouched on this path, so after a reset it is still null.
    emit_message1(cg_f_cannot_find_system_type, name);
    return;
  }
  // Valid as a downcast because the class was checked just above.
  variable = static_cast<T*>(def);
}

}  // namespace

// ---------------------------------------------------------------------------
// Making the types

ttypesym* add_builtin_type(const shortstring& name, tdef* def) {
  // The table of the system unit must be set before the first call. The definition is not copied
  // or changed here, so the same one can be passed again under another name.
  ttypesym* sym = ttypesymclass->construct(name, def);
  system_unit_symtable->insert_symbol(sym, true);
  return sym;
}

void create_builtin_types() {
  // Both are needed: the types are entered in the system unit's table, and that table is pushed on
  // the stack for the time they are made.
  if (system_unit_symtable == nullptr || symtable_stack == nullptr) report_internal_error(2026122741);
  // Paired with the pop at the end of the function, which names the same table; a return added in
  // between would leave the table on the stack.
  symtable_stack->push_table(system_unit_symtable);

  undefined_type = cundefineddef->construct(true);
  formal_type = cformaldef->construct(false);
  typedformal_type = cformaldef->construct(true);
  // The order matters from here on, since later calls read earlier results: void_pointer_type is
  // built from void_type, and the arrays made further down take longint_type as their index type.
  void_type = new_ordinal(uvoid, 0, 0);
  void_pointer_type = new_pointer(void_type);
  byte_type = new_ordinal(u8bit, 0, 255);
  shortint_type = new_ordinal(s8bit, -128, 127);
  word_type = new_ordinal(u16bit, 0, 65535);
  smallint_type = new_ordinal(s16bit, -32768, 32767);
  ulong_type = new_ordinal(u32bit, 0, 4294967295);
  longint_type = new_ordinal(s32bit, -2147483648LL, 2147483647);
  // Built without new_ordinal, because the upper bound, 18446744073709551615, does not fit its
  // signed 64-bit parameter.
  qword_type = corddef->construct(u64bit, constexprint_from_qword(0),
                               constexprint_from_qword(std::numeric_limits<std::uint64_t>::max()), true);
  int64_type = new_ordinal(s64bit, int64_low, int64_high);
  // The 128-bit range cannot be expressed in the signed 64-bit bounds of new_ordinal. Both types
  // get 0 to 0, so their bounds tell nothing about the values they hold.
  uint128_type = new_ordinal(u128bit, 0, 0);
  int128_type = new_ordinal(s128bit, 0, 0);
  // The five pasbool kinds differ in size and share the range 0 to 1.
  boolean_type = new_ordinal(pasbool1, 0, 1);
  boolean8_type = new_ordinal(pasbool8, 0, 1);
  boolean16_type = new_ordinal(pasbool16, 0, 1);
  boolean32_type = new_ordinal(pasbool32, 0, 1);
  boolean64_type = new_ordinal(pasbool64, 0, 1);
  // Even the one-byte kind gets the whole int64 range, unlike the pasbool kinds, since any
  // non-zero value counts as true in a ByteBool and its larger relatives.
  bytebool_type = new_ordinal(bool8bit, int64_low, int64_high);
  wordbool_type = new_ordinal(bool16bit, int64_low, int64_high);
  longbool_type = new_ordinal(bool32bit, int64_low, int64_high);
  qwordbool_type = new_ordinal(bool64bit, int64_low, int64_high);
  char_type = new_ordinal(uchar, 0, 255);
  widechar_type = new_ordinal(uwidechar, 0, 65535);
  // 255 is the largest length that the single length byte of a short string can hold.
  shortstring_type = tstringdef::construct_short(255, true);
  longstring_type = tstringdef::construct_long(-1, true);
  default_ansistring_type = tstringdef::construct_ansi(0, true);
  // Only the Windows targets have a wide string of their own; elsewhere
  // WideString is a second unicode-string definition.
  if (target_system.system == system_i386_Win32 || target_system.system == system_x86_64_win64)
    widestring_type = tstringdef::construct_wide(true);
  else
    widestring_type = tstringdef::construct_unicode(true);
  unicodestring_type = tstringdef::construct_unicode(true);
  openshortstring_type = tstringdef::construct_short(0, true);
  create_float_types();
  s64currency_type = new_ordinal(scurrency, int64_low, int64_high);

  // Has to follow the integer types and come before create_vmt_types, which reads size_sint_type
  // for the two length fields.
  set_integer_aliases();
  char_pointer_type = new_pointer(char_type);
  widechar_pointer_type = new_pointer(widechar_type);
  parentfp_void_pointer_type = new_pointer(void_type);
  // Has to follow void_pointer_type and come before the routine-pointer records, whose first field
  // is of code_pointer_type.
  set_pointer_aliases();
#if defined(QXC_CPU_I386)
  // $void pointers near in each segment, in the order of the kinds; plain
  // ones where the pointer class knows no kinds, so that the units written
  // load again with the same classes.
  const bool pointers_have_kinds = cpointerdef->info->inherits_from(tx86pointerdef::static_class());
  // The kind is counted up from x86pt_near, so the values of tx86pointertyp must be consecutive
  // and in the order of near_pointer_names: index 2 has to be the kind that belongs to
  // NearDsPointer.
  for (int i = 0; i < near_pointer_kind_count; ++i)
    void_near_pointer_types[i] =
        pointers_have_kinds
            ? tx86pointerdef::construct_with_kind(void_type, static_cast<tx86pointertyp>(x86pt_near + i), true)
            : new_pointer(void_type);
#endif
  openchararray_type = tarraydef::construct_open();
  openchararray_type->assign_element_def(char_type);
  file_type = tfiledef::construct_untyped();
  if (has_variants()) {
    variant_type = cvariantdef->construct(vt_normalvariant);
    olevariant_type = cvariantdef->construct(vt_olevariant);
  }

  // Naming waits until the variables are filled, as a variable that is still null would be entered
  // without a type.
  register_visible_names();
  register_hidden_names();
  if (!is_jvm_target()) create_vmt_types();
  // The two records differ in the second field alone: a method pointer carries the object as
  // $self, a nested routine pointer carries $parentfp with its own pointer type.
  methodpointer_type = new_routine_pointer_record("$self", void_pointer_type);
  add_builtin_type("$methodpointer", methodpointer_type);
  nestedprocpointer_type = new_routine_pointer_record("$parentfp", parentfp_void_pointer_type);
  add_builtin_type("$nestedprocpointer", nestedprocpointer_type);

  symtable_stack->pop_table(system_unit_symtable);
}

void create_intrinsic_symbols() {
  for (const tintrinsic& routine : intrinsic_routines)
    system_unit_symtable->insert_symbol(tsyssymclass->construct(routine.name, routine.number), true);
  // boolean_type is read at this moment, so the built-in types must have been created or loaded
  // before; otherwise both constants would have no type.
  system_unit_symtable->insert_symbol(
      tconstsymclass->construct_ordinal("False", constord, constexprint_from_int64(0), boolean_type), true);
  system_unit_symtable->insert_symbol(
      tconstsymclass->construct_ordinal("True", constord, constexprint_from_int64(1), boolean_type), true);
}

// Works in two steps: the symbol is first entered under its name, then given its place among the
// fields. Fields have to be added in the order they should have in the record.
void add_builtin_field(tabstractrecordsymtable* table, tfieldvarsym* field) {
  table->insert_symbol(field, true);
  table->insert_field(field, vis_hidden);
}

// ---------------------------------------------------------------------------
// Finding the types of a loaded system unit

void load_builtin_types() {
  // The names are given without the '$' they were registered with: "$byte" is looked up as "byte".
  take_system_type("byte", byte_type);
  take_system_type("shortint", shortint_type);
  take_system_type("word", word_type);
  take_system_type("smallint", smallint_type);
  // torddef is named because ulong_type is a tdef*; set_integer_aliases later casts it without a
  // check of its own.
  take_system_type<torddef>("ulong", ulong_type);
  take_system_type("longint", longint_type);
  take_system_type("qword", qword_type);
  take_system_type("int64", int64_type);
  take_system_type("uint128", uint128_type);
  take_system_type("int128", int128_type);
  take_system_type<tundefineddef>("undefined", undefined_type);
  take_system_type("formal", formal_type);
  take_system_type("typedformal", typedformal_type);
  take_system_type("void", void_type);
  take_system_type<tpointerdef>("void_pointer", void_pointer_type);
  take_system_type<torddef>("char", char_type);
  take_system_type<torddef>("widechar", widechar_type);
  take_system_type("shortstring", shortstring_type);
  take_system_type("longstring", longstring_type);
  take_system_type<tstringdef>("ansistring", default_ansistring_type);
  take_system_type("widestring", widestring_type);
  take_system_type("unicodestring", unicodestring_type);
  take_system_type("openshortstring", openshortstring_type);
  take_system_type("openchararray", openchararray_type);
  if (has_fpu()) {
    take_system_type("s32real", s32real_type);
    take_system_type("s64real", s64real_type);
    take_system_type("s80real", s80real_type);
    take_system_type("sc80real", sc80real_type);
    // The 64-bit Windows target computes in doubles whatever the build.
    best_real_type = build_cpu == tbuild_cpu::i386 && target_system.system != system_x86_64_win64 ? s80real_type
                                                                                                  : s64real_type;
  }
  take_system_type("s64currency", s64currency_type);
  take_system_type("boolean", boolean_type);
  take_system_type("boolean8", boolean8_type);
  take_system_type("boolean16", boolean16_type);
  take_system_type("boolean32", boolean32_type);
  take_system_type("boolean64", boolean64_type);
  take_system_type("bytebool", bytebool_type);
  take_system_type("wordbool", wordbool_type);
  take_system_type("longbool", longbool_type);
  take_system_type("qwordbool", qwordbool_type);
  take_system_type("char_pointer", char_pointer_type);
  take_system_type("widechar_pointer", widechar_pointer_type);
  take_system_type("parentfp_void_pointer", parentfp_void_pointer_type);
  // Adding 1 steps over the '$' of the hidden name, so "$void_nearpointer" is looked up as
  // "void_nearpointer", in the form of the other lookups.
  if (build_cpu == tbuild_cpu::i386)
    for (int i = 0; i < near_pointer_kind_count; ++i)
      take_system_type(near_pointer_hidden_names[i] + 1, void_near_pointer_types[i]);
  take_system_type("file", file_type);
  // The same condition as around create_vmt_types; without it a JVM target would look for types
  // that were not made.
  if (!is_jvm_target()) {
    take_system_type<tpointerdef>("pvmt", pvmt_type);
    take_system_type<tarraydef>("vtblarray", vtblarray_type);
    take_system_type<trecorddef>("__vtbl_ptr_type", vtbl_ptr_type);
  }
  if (has_variants()) {
    take_system_type("variant", variant_type);
    take_system_type("olevariant", olevariant_type);
  }
  take_system_type<trecorddef>("methodpointer", methodpointer_type);
  take_system_type<trecorddef>("nestedprocpointer", nestedprocpointer_type);
  // Neither name is registered by this code, so the system unit has to declare both types itself.
  // The variables are tdef*, so a definition of any class is accepted.
  take_system_type("HRESULT", hresult_type);
  take_system_type("TTYPEKIND", typekind_type);
  // Comes last because the aliases copy the pointers just taken. Run earlier, they would be null
  // or still refer to the types of a system unit loaded before.
  set_integer_aliases();
  set_pointer_aliases();
}

void reset_builtinsyms_state() {
  // Clears pointers and frees no definition. The aliases are cleared along with the rest, since
  // they refer to the same definitions and would otherwise outlive them. A variable added to this
  // group needs a line here too.
  undefined_type = nullptr;
  formal_type = typedformal_type = nullptr;
  void_type = nullptr;
  void_pointer_type = nullptr;
  // An assignment chain hands on a pointer of the variable's own type, so each chain here joins
  // variables of one type. ulong_type is a tdef* and is cleared here for that reason, not in the
  // torddef list below.
  char_type = widechar_type = ulong_type = nullptr;
  // The list holds addresses, so that the loop writes to the variables themselves and not to
  // copies of their values.
  for (torddef** v : {&byte_type, &shortint_type, &word_type, &smallint_type, &longint_type, &qword_type,
                      &int64_type, &uint128_type, &int128_type, &boolean_type, &boolean8_type, &boolean16_type,
                      &boolean32_type, &boolean64_type, &bytebool_type, &wordbool_type, &longbool_type,
                      &qwordbool_type, &s64currency_type, &native_uint_type,
                      &native_sint_type, &size_uint_type, &size_sint_type, &arith_uint_type, &arith_sint_type,
                      &reg_uint_type, &reg_sint_type, &code_ptr_uint_type, &code_ptr_sint_type})
    *v = nullptr;
  shortstring_type = longstring_type = widestring_type = unicodestring_type = openshortstring_type = nullptr;
  default_ansistring_type = nullptr;
  s32real_type = s64real_type = s80real_type = sc80real_type = best_real_type = nullptr;
  char_pointer_type = widechar_pointer_type = parentfp_void_pointer_type = nullptr;
  for (tpointerdef*& near_pointer : void_near_pointer_types) near_pointer = nullptr;
  openchararray_type = nullptr;
  file_type = nullptr;
  variant_type = olevariant_type = nullptr;
  vtbl_ptr_type = methodpointer_type = nestedprocpointer_type = nullptr;
  pvmt_type = nullptr;
  vtblarray_type = nullptr;
  hresult_type = typekind_type = nullptr;
  code_pointer_type = stack_pointer_type = ptr_uint_type = ptr_sint_type = nullptr;
}

}  // namespace qxc

namespace qxc {

// ---------------------------------------------------------------------------
// Class tables

void register_assembler_item_classes() {
  // Both class variables are read at the time of the call, so the classes they refer to at that
  // moment are the ones entered. If either is to be replaced by another class, that has to happen
  // first.
  fill_item_class_table(alignment_item_class->stored_item_class, instruction_item_class->stored_item_class);
}

}  // namespace qxc
