// Tests of the type predicates over a table of definitions, and of the
// computations with types: ranges, integer type selection, range adaptation
// of constants, "not" of constants, operand sizes and type kinds.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "codegen/cgbase.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symtable_fixture.h"

using namespace qxc;
using namespace qxc::testing_symtable;

namespace {

// The signed and unsigned helpers differ in the sign flag the constant carries, so sv(5) is shown
// as "s5" and uv(5) as "u5". Expected texts depend on which one built the value.
Tconstexprint sv(std::int64_t v) { return constexprint_from_int64(v); }
Tconstexprint uv(std::uint64_t v) { return constexprint_from_qword(v); }

// The prefix keeps apart values that share the same 64 bits or the same digits: a mask of all ones
// read as signed shows as "s-1", read as unsigned as "u18446744073709551615". A plain text
// comparison would miss a lost or changed sign flag.
std::string shown(Tconstexprint v) { return (v.is_signed ? "s" : "u") + constexprint_to_text(v).str(); }

// The standard types as the built-in types provide them, and a set of
// definitions to ask about; every definition is freed at the end.
class Defutil : public SymtableFixture {
 protected:
  // The order of the steps matters. The base fixture comes first because the helpers create
  // definitions through it, and the aliases and the pointer type at the end use definitions made
  // earlier in the method.
  void SetUp() override {
    SymtableFixture::SetUp();
    // Tests and helpers write to the global settings, for instance the packing values and the
    // vector and MMX switches. This copy is taken before the first of those writes so that
    // TearDown can undo them.
    saved_settings_ = current_settings;
    byte_type = ord(u8bit, sv(0), sv(255));
    shortint_type = ord(s8bit, sv(-128), sv(127));
    word_type = ord(u16bit, sv(0), sv(65535));
    smallint_type = ord(s16bit, sv(-32768), sv(32767));
    ulong_type = ord(u32bit, sv(0), uv(UINT32_MAX));
    longint_type = ord(s32bit, sv(INT32_MIN), sv(INT32_MAX));
    qword_type = ord(u64bit, uv(0), uv(UINT64_MAX));
    int64_type = ord(s64bit, sv(INT64_MIN), sv(INT64_MAX));
    boolean_type = ord(pasbool1, sv(0), sv(1));
    boolean8_type = ord(pasbool8, sv(0), sv(1));
    boolean16_type = ord(pasbool16, sv(0), sv(1));
    boolean32_type = ord(pasbool32, sv(0), sv(1));
    boolean64_type = ord(pasbool64, sv(0), sv(1));
    // The C-style booleans span the whole signed 64-bit range whatever their width. Their negative
    // low bound is what makes them count as signed in the predicate rows, unlike the Pascal
    // booleans with 0..1.
    bytebool_type = ord(bool8bit, sv(INT64_MIN), sv(INT64_MAX));
    wordbool_type = ord(bool16bit, sv(INT64_MIN), sv(INT64_MAX));
    longbool_type = ord(bool32bit, sv(INT64_MIN), sv(INT64_MAX));
    qwordbool_type = ord(bool64bit, sv(INT64_MIN), sv(INT64_MAX));
    char_type = ord(uchar, sv(0), sv(255));
    widechar_type = ord(uwidechar, sv(0), sv(65535));
    s64currency_type = ord(scurrency, sv(INT64_MIN), sv(INT64_MAX));
    void_type_ = ord(uvoid, sv(0), sv(0));
    // This global and ptr_sint_type are aliases of definitions already held by keep(). They must
    // not be passed to keep() again, or TearDown would free the same object twice.
    native_sint_type = build_word_size == 8 ? int64_type : longint_type;
    ptr_sint_type = build_pointer_size == 8 ? int64_type : longint_type;
    void_pointer_type = keep(create<tpointerdef>(void_type_, false));
  }

  // Definitions are freed in reverse order of creation, so a pointer, array or enumeration
  // subrange goes before the target, element or root it was built from. The globals are then
  // cleared, since they would otherwise point at freed objects when the next test starts.
  void TearDown() override {
    for (auto it = defs_.rbegin(); it != defs_.rend(); ++it) free_object(*it);
    for (torddef** global : {&byte_type, &shortint_type, &word_type, &smallint_type, &longint_type,
                             &qword_type, &int64_type, &boolean_type, &boolean8_type, &boolean16_type,
                             &boolean32_type, &boolean64_type, &bytebool_type, &wordbool_type, &longbool_type,
                             &qwordbool_type, &s64currency_type, &native_sint_type})
      *global = nullptr;
    // A second loop is needed because these globals are declared as tdef* while the ones above are
    // torddef*, and one list cannot hold addresses of both. java_jlstring_type is not set by
    // SetUp, but one test assigns it a definition that has just been freed here.
    for (tdef** global : {&ulong_type, &char_type, &widechar_type, &ptr_sint_type, &void_pointer_type, &java_jlstring_type})
      *global = nullptr;
    current_settings = saved_settings_;
    SymtableFixture::TearDown();
  }

  // Hands ownership to the fixture and returns the same pointer with its exact type, so a creation
  // can be wrapped inside a table row. A definition must be passed here once, as TearDown frees
  // one object per entry.
  template <typename T>
  T* keep(T* def) {
    defs_.push_back(def);
    return def;
  }
  // Kind and bounds are given separately, so a test can build a subrange such as 0..5 with 32-bit
  // storage, or a second definition equal to a standard one but with another address.
  torddef* ord(tordtype kind, Tconstexprint low, Tconstexprint high) {
    return keep(create<torddef>(kind, low, high, false));
  }
  // The packing is set before the enumeration is created and gets its bounds, so that small ranges
  // take one byte: 0..3 is then a partial range of its storage and 0..255 fills it. The setting
  // stays at 1 until TearDown restores the saved settings.
  tenumdef* enumeration(asizeint min, asizeint max) {
    current_settings.enum_packing = 1;
    auto* e = keep(create<tenumdef>());
    e->set_min_value(min);
    e->set_max_value(max);
    return e;
  }
  tfloatdef* real(tfloattype kind) { return keep(create<tfloatdef>(kind, false)); }
  // Without an explicit index type the array is indexed by ptr_sint_type. That choice shows in the
  // results: such arrays count as signed, while array[1..2] of Byte indexed by Byte does not.
  tarraydef* array(asizeint low, asizeint high, tdef* element, tdef* index = nullptr) {
    auto* a = keep(create<tarraydef>(low, high, index != nullptr ? index : ptr_sint_type));
    a->assign_element_def(element);
    return a;
  }
  // The range 0..-1 with the default index is combined with one option, and the option decides the
  // classification. With it set, the predicates report neither an open nor a zero-based array,
  // although the low bound is 0.
  tarraydef* special_array(tarraydefoption option, tdef* element) {
    tarraydef* a = array(0, -1, element);
    a->array_options.include(option);
    return a;
  }
  tarraydef* open_array(tdef* element) {
    tarraydef* a = keep(tarraydef::construct_open());
    a->assign_element_def(element);
    return a;
  }
  tpointerdef* pointer(tdef* target) { return keep(create<tpointerdef>(target, false)); }
  // Builds a set over 0..high. The packing is written to the settings before the creation because
  // it takes part in the size: with packing 1 a high bound of 7 gives one byte and 63 gives eight,
  // while with packing 0 a high bound of 31 gives four bytes. The element may be null.
  tsetdef* set_of(tdef* element, asizeint high, std::int8_t packing) {
    current_settings.set_packing = packing;
    return keep(create<tsetdef>(element, 0, high, false));
  }
  // A bare definition that has a kind but no contents. It serves for records, objects and
  // undefined types where the function under test looks at the kind, the options or the size.
  tstoreddef* plain(tdeftyp kind) { return keep(create<tstoreddef>(kind, false)); }

  // Held in the fixture and not in a global, so TearDown does not clear it; the test framework
  // constructs a new fixture object for each test.
  tdef* void_type_ = nullptr;

 private:
  tsettings saved_settings_;
  std::vector<tdef*> defs_;
};

// ---------------------------------------------------------------------------
// Predicates: each row names the predicates that hold for its definition;
// every other predicate of the table must be false for it.

struct tpredicate {
  // The word by which a row refers to the predicate. It must be free of blanks, because rows are
  // split at blanks, and unique, because check_rows removes a word at its first match and a second
  // entry of that name would then be expected to be false.
  const char* name;
  // A plain function pointer is enough for the named predicates and also accepts a lambda without
  // captures, which is how "nosize" inverts has_compile_time_size.
  bool (*test)(tdef*);
};

// Adding an entry here affects the existing rows too: a row that does not name the new predicate
// claims that it is false for its definition.
const tpredicate predicates[] = {
    {"float", is_float_type},
    {"single", is_single_type},
    {"double", is_double_type},
    {"extended", is_extended_type},
    {"sde", is_single_double_or_extended_type},
    {"realfloat", is_real_float_type},
    {"currency", is_currency_type},
    {"ordinal", is_ordinal_type},
    {"integer", is_integer_type},
    {"boolean", is_boolean_type},
    {"pasbool", is_pascal_boolean_type},
    {"cbool", is_c_style_boolean_type},
    {"void", is_void_type},
    {"char", is_char_type},
    {"widechar", is_widechar_type},
    {"anychar", is_any_char_type},
    {"enum", is_enumeration_type},
    {"set", is_set_type},
    {"smallset", is_small_set_type},
    {"signed", is_signed_type},
    {"int8", is_8bit_integer_type},
    {"ord8", is_8bit_ordinal_type},
    {"int16", is_16bit_integer_type},
    {"ord16", is_16bit_ordinal_type},
    {"int32", is_32bit_integer_type},
    {"ord32", is_32bit_ordinal_type},
    {"int64", is_64bit_integer_type},
    {"ord64", is_64bit_ordinal_type},
    {"string", is_string_type},
    {"short", is_shortstring_type},
    {"openshort", is_open_shortstring_type},
    {"long", is_longstring_type},
    {"ansi", is_ansistring_type},
    {"rawbyte", is_rawbytestring_type},
    {"wide", is_widestring_type},
    {"unicode", is_unicodestring_type},
    {"wideuni", is_wide_or_unicode_string_type},
    {"managedstr", is_managed_string_type},
    {"stringlike", is_string_like_type},
    {"dynarray", is_dynamic_array_type},
    {"variantarray", is_variant_array_type},
    {"constructor", is_array_constructor_type},
    {"arrayofconst", is_array_of_const_type},
    {"bitpacked", is_bitpacked_array_type},
    {"open", is_open_array_type},
    {"special", is_special_array_type},
    {"zerobased", is_zero_based_array_type},
    {"chararray", is_char_array_type},
    {"widechararray", is_widechar_array_type},
    {"openchar", is_open_char_array_type},
    {"openwidechar", is_open_widechar_array_type},
    {"sdarray", is_single_or_double_array_type},
    {"pointer", is_pointer_type},
    {"pchar", is_pointer_to_char_type},
    {"pwidechar", is_pointer_to_widechar_type},
    {"untyped", is_untyped_pointer_type},
    {"managed", is_managed_type},
    {"nosize", [](tdef* d) { return !has_compile_time_size(d); }},
    {"generic", is_generic_parameter_type},
};

struct trow {
  const char* label;
  tdef* def;
  // An empty text is meaningful: it states that the whole table of predicates is false for the
  // definition, as for the unsigned 128-bit kind.
  const char* holds;  // names of the predicates that hold, separated by blanks
};

// Turns the words of a row into a set and runs through the whole predicate table, so a row checks
// both what holds and what does not. For Byte the set starts with ordinal, integer, int8 and ord8;
// those four must return true and the rest false.
void check_rows(const std::vector<trow>& rows) {
  for (const trow& row : rows) {
    std::set<std::string> expected;
    std::istringstream words(row.holds);
    for (std::string w; words >> w;) expected.insert(w);
    for (const tpredicate& p : predicates) {
      EXPECT_EQ(p.test(row.def), expected.count(p.name) == 1) << row.label << ": " << p.name;
      // Matched words are removed, whether or not the check succeeded. What is left after the loop
      // can therefore only be a word that no table entry has, such as a misspelled one.
      expected.erase(p.name);
    }
    // The message is evaluated only when the expectation fails, that is when the set is not empty,
    // so begin() is not dereferenced on an empty set.
    EXPECT_TRUE(expected.empty()) << row.label << ": unknown predicate " << *expected.begin();
  }
}

TEST_F(Defutil, OrdinalPredicates) {
  // Several rows mark borders between families. The 128-bit kinds are neither integers nor
  // ordinals, Currency has the 64-bit ordinal width without being ordinal itself, and an
  // enumeration is ordinal but does not answer to a width predicate. A one-byte set is small, an
  // eight-byte set is not.
  check_rows({
      {"Byte", byte_type, "ordinal integer int8 ord8"},
      {"ShortInt", shortint_type, "ordinal integer int8 ord8 signed"},
      {"Word", word_type, "ordinal integer int16 ord16"},
      {"SmallInt", smallint_type, "ordinal integer int16 ord16 signed"},
      {"LongWord", ulong_type, "ordinal integer int32 ord32"},
      {"LongInt", longint_type, "ordinal integer int32 ord32 signed"},
      {"QWord", qword_type, "ordinal integer int64 ord64"},
      {"Int64", int64_type, "ordinal integer int64 ord64 signed"},
      {"UInt128", ord(u128bit, sv(0), sv(0)), ""},
      {"Int128", ord(s128bit, sv(-1), sv(0)), "signed"},
      {"void", void_type_, "void nosize"},
      {"Boolean", boolean_type, "ordinal boolean pasbool ord8"},
      {"Boolean16", boolean16_type, "ordinal boolean pasbool ord16"},
      {"Boolean64", boolean64_type, "ordinal boolean pasbool ord64"},
      {"ByteBool", bytebool_type, "ordinal boolean cbool ord8 signed"},
      {"LongBool", longbool_type, "ordinal boolean cbool ord32 signed"},
      {"Char", char_type, "ordinal char anychar ord8 stringlike"},
      {"WideChar", widechar_type, "ordinal widechar anychar ord16 stringlike"},
      {"Currency", s64currency_type, "currency ord64 signed"},
      // Signedness follows the low bound, not the kind.
      {"-5..5", ord(s32bit, sv(-5), sv(5)), "ordinal integer int32 ord32 signed"},
      {"0..5 of LongInt", ord(s32bit, sv(0), sv(5)), "ordinal integer int32 ord32"},
      {"enum 0..3", enumeration(0, 3), "ordinal enum"},
      {"enum -1..2", enumeration(-1, 2), "ordinal enum signed"},
      {"set of 1 byte", set_of(nullptr, 7, 1), "set smallset"},
      {"set of 8 bytes", set_of(nullptr, 63, 1), "set"},
  });
}

TEST_F(Defutil, FloatAndStringPredicates) {
  // The narrower float predicates exclude more than their names suggest: sc80real is extended and
  // a real float but fails "sde", and Comp, the float currency and Float128 are merely floats.
  // Among strings, length 0 marks the open short string, the argument 65535 separates a raw byte
  // string from other ansi strings, and short and long strings are not managed.
  check_rows({
      {"Single", real(s32real), "float single sde realfloat"},
      {"Double", real(s64real), "float double sde realfloat"},
      {"Extended", real(s80real), "float extended sde realfloat"},
      {"CExtended", real(sc80real), "float extended realfloat"},
      {"Comp", real(s64comp), "float"},
      {"float currency", real(s64currency), "float"},
      {"Float128", real(s128real), "float"},
      {"string[255]", keep(tstringdef::construct_short(255, false)), "string short stringlike"},
      {"OpenString", keep(tstringdef::construct_short(0, false)), "string short openshort stringlike"},
      {"long", keep(tstringdef::construct_long(-1, false)), "string long stringlike"},
      {"AnsiString", keep(tstringdef::construct_ansi(0, false)),
       "string ansi managedstr stringlike managed"},
      {"RawByteString", keep(tstringdef::construct_ansi(65535, false)),
       "string ansi rawbyte managedstr stringlike managed"},
      {"WideString", keep(tstringdef::construct_wide(false)), "string wide wideuni managedstr stringlike managed"},
      {"UnicodeString", keep(tstringdef::construct_unicode(false)),
       "string unicode wideuni managedstr stringlike managed"},
  });
}

TEST_F(Defutil, ArrayAndPointerPredicates) {
  // These arrays are named because the pointer rows reuse them as targets. A pointer to a
  // character array counts as a character pointer when the array starts at 0; the target starting
  // at -1 leaves a plain pointer.
  tarraydef* zero_chars = array(0, 3, char_type);
  tarraydef* other_chars = array(-1, 3, char_type);
  tarraydef* wide_chars = array(0, 3, widechar_type);
  // The same range as the pointer-width integer, but another definition.
  torddef* lookalike = ptr_sint_type == int64_type ? ord(s64bit, sv(INT64_MIN), sv(INT64_MAX))
                                                   : ord(s32bit, sv(INT32_MIN), sv(INT32_MAX));
  // The lookalike row shows that an open array is recognised by the identity of its index
  // definition: 0..-1 over an equal but separate type is an ordinary zero-based array. Of the
  // arrays marked by an option, the dynamic one alone is managed.
  check_rows({
      {"array[0..3] of Char", zero_chars, "zerobased chararray stringlike signed"},
      {"array[-1..3] of Char", other_chars, "chararray stringlike signed"},
      {"array[0..3] of WideChar", wide_chars, "zerobased widechararray stringlike signed"},
      {"array[1..2] of Byte by Byte", array(1, 2, byte_type, byte_type), ""},
      {"array of Char", open_array(char_type), "open special openchar stringlike nosize signed"},
      {"array of WideChar", open_array(widechar_type), "open special openwidechar stringlike nosize signed"},
      {"0..-1 by a lookalike index", array(0, -1, char_type, lookalike), "zerobased chararray stringlike signed"},
      {"dynamic", special_array(ado_IsDynamicArray, byte_type), "dynarray special signed managed"},
      {"variant array", special_array(ado_IsVariant, byte_type), "variantarray special signed"},
      {"constructor", special_array(ado_IsConstructor, byte_type), "constructor special signed"},
      {"array of const", special_array(ado_IsArrayOfConst, byte_type), "arrayofconst special signed"},
      {"bitpacked", [&] {
         // Indexing by Byte keeps "signed" out of this row. Unlike the options set by
         // special_array, bit packing leaves the array zero-based and does not make it special.
         tarraydef* a = array(0, 7, byte_type, byte_type);
         a->array_options.include(ado_IsBitPacked);
         return a;
       }(), "bitpacked zerobased"},
      {"array[0..3] of Single", array(0, 3, real(s32real)), "zerobased sdarray signed"},
      {"array[0..1] of Extended", array(0, 1, real(s80real)), "zerobased signed"},
      {"PChar", pointer(char_type), "pointer pchar stringlike"},
      {"PWideChar", pointer(widechar_type), "pointer pwidechar stringlike"},
      {"^array[0..3] of Char", pointer(zero_chars), "pointer pchar stringlike"},
      {"^array[-1..3] of Char", pointer(other_chars), "pointer"},
      {"^array[0..3] of WideChar", pointer(wide_chars), "pointer pwidechar stringlike"},
      {"Pointer", void_pointer_type, "pointer untyped"},
      {"^Byte", pointer(byte_type), "pointer"},
  });
}

TEST_F(Defutil, OtherPredicates) {
  // A record is not generic by itself; the constraint option added below makes it so. An undefined
  // definition needs no option for the same answer.
  tstoreddef* constraint = plain(recorddef);
  constraint->options.include(df_genconstraint);
  tstoreddef* jlstring = plain(objectdef);
  check_rows({
      {"formal", keep(create<tformaldef>(false)), "nosize"},
      {"Variant", keep(create<tvariantdef>(vt_normalvariant)), "managed"},
      {"generic parameter", plain(undefineddef), "generic"},
      {"constrained record", constraint, "generic"},
      {"object", jlstring, ""},
  });
  // The Java string class is string-like once it is known.
  java_jlstring_type = jlstring;
  // The same object had no predicate at all in the rows above, where java_jlstring_type was still
  // null. The rows must therefore run before the assignment.
  EXPECT_TRUE(is_string_like_type(jlstring));
  EXPECT_FALSE(is_string_type(nullptr));
}

TEST_F(Defutil, CurrencyNeedsTheCurrencyType) {
  // The definition is remembered locally before the global is cleared, since the predicate needs
  // both a currency to look at and a missing reference type. The fixture still frees the
  // definition through its own list.
  tdef* currency = s64currency_type;
  s64currency_type = nullptr;
  EXPECT_EQ(internal_error_of([&] { is_currency_type(currency); }), 200304222);
}

// The predicates that depend on the processor of the build.
TEST_F(Defutil, NativeWidthAndRegisterArrays) {
  // Expected values are written in terms of this flag, so one table serves both kinds of build. On
  // i386 the 32-bit types are native and the 64-bit ones wider; on other processors the 64-bit
  // types are native and no row is wider.
  const bool i386 = build_cpu == tbuild_cpu::i386;
  struct Case {
    const char* label;
    tdef* def;
    // The "int" columns admit integer types alone, while the "ord" columns also admit booleans and
    // Currency. LongBool on i386 is thus a native ordinal but not a native integer, and Currency
    // there is a wider ordinal but not a wider integer.
    bool native_int, native_ord, unsigned_native, signed_native, wider_int, wider_ord;
  };
  const Case cases[] = {
      {"Int64", int64_type, !i386, !i386, false, !i386, i386, i386},
      {"QWord", qword_type, !i386, !i386, !i386, false, i386, i386},
      {"LongInt", longint_type, i386, i386, false, i386, false, false},
      {"LongWord", ulong_type, i386, i386, i386, false, false, false},
      {"LongBool", longbool_type, false, i386, false, false, false, false},
      {"QWordBool", qwordbool_type, false, !i386, false, false, false, i386},
      {"Currency", s64currency_type, false, !i386, false, false, false, i386},
      {"Word", word_type, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_native_integer_type(c.def), c.native_int) << c.label;
    EXPECT_EQ(is_native_ordinal_type(c.def), c.native_ord) << c.label;
    EXPECT_EQ(is_unsigned_native_integer_type(c.def), c.unsigned_native) << c.label;
    EXPECT_EQ(is_signed_native_integer_type(c.def), c.signed_native) << c.label;
    EXPECT_EQ(is_wider_than_native_integer_type(c.def), c.wider_int) << c.label;
    EXPECT_EQ(is_wider_than_native_ordinal_type(c.def), c.wider_ord) << c.label;
  }

  struct ArrayCase {
    const char* label;
    tdef* def;
    bool vector, mmx;
    tmmxtype code;
  };
  // On i386, four singles or two doubles fill a 16-byte vector register, and eight bytes of
  // singles or integers fill an MMX register. The range 1..4 has the right size but does not start
  // at 0, and eight words are 16 bytes of integers, so neither qualifies. Elsewhere no row does.
  const ArrayCase arrays[] = {
      {"array[0..3] of Single", array(0, 3, real(s32real)), i386, false, mmxno},
      {"array[0..1] of Double", array(0, 1, real(s64real)), i386, false, mmxno},
      {"array[0..1] of Single", array(0, 1, real(s32real)), false, i386, i386 ? mmxsingle : mmxno},
      {"array[1..4] of Single", array(1, 4, real(s32real)), false, false, mmxno},
      {"array[0..1] of LongInt", array(0, 1, longint_type), false, i386, i386 ? mmxs32bit : mmxno},
      {"array[0..3] of Word", array(0, 3, word_type), false, i386, i386 ? mmxu16bit : mmxno},
      {"array[0..7] of Byte", array(0, 7, byte_type), false, i386, i386 ? mmxu8bit : mmxno},
      {"array[0..7] of Word", array(0, 7, word_type), false, false, mmxno},
      {"array of Single", open_array(real(s32real)), false, false, mmxno},
  };
  for (const ArrayCase& c : arrays) {
    EXPECT_EQ(is_vector_register_array_type(c.def), c.vector) << c.label;
    EXPECT_EQ(is_mmx_array_type(c.def), c.mmx) << c.label;
    EXPECT_EQ(vector_element_code_of_array(c.def), c.code) << c.label;
  }
  // Saturating arithmetic keeps bytes out of the MMX registers.
  current_settings.local_switches.include(cs_mmx_saturation);
  // Rows are picked by position: 6 is the array of eight bytes and 5 the array of four words,
  // which stays eligible on i386. Inserting a row before them changes what these two checks look
  // at.
  EXPECT_FALSE(is_mmx_array_type(arrays[6].def));
  EXPECT_EQ(is_mmx_array_type(arrays[5].def), i386);
}

// ---------------------------------------------------------------------------
// Ranges

TEST_F(Defutil, ValueRangesAndStorageMasks) {
  Tconstexprint low, high;
  // For an array the range is that of its index, not of its Byte elements, which would give
  // 0..255.
  type_value_range(array(-2, 7, byte_type), low, high);
  EXPECT_EQ(shown(low) + " " + shown(high), "s-2 s7");
  type_value_range(qword_type, low, high);
  EXPECT_EQ(shown(low) + " " + shown(high), "u0 u18446744073709551615");
  type_value_range(enumeration(-1, 4), low, high);
  EXPECT_EQ(shown(low) + " " + shown(high), "s-1 s4");
  // An undefined type has no bounds of its own and takes the range of ptr_sint_type, so that both
  // bounds are usable.
  type_value_range(plain(undefineddef), low, high);
  EXPECT_TRUE(constexprint_equal(low, ordinal_type_low_bound(ptr_sint_type)));
  EXPECT_TRUE(constexprint_equal(high, ordinal_type_high_bound(ptr_sint_type)));
  // The single-bound function tolerates a float and answers 0, while type_value_range raises an
  // internal error for the same kind of type.
  EXPECT_EQ(shown(ordinal_type_low_bound(real(s64real))), "s0");
  EXPECT_EQ(internal_error_of([&] { type_value_range(real(s64real), low, high); }), 200611054);

  struct MaskCase {
    tdef* def;
    tdef* base;
    std::string mask;
    std::int32_t size;
  };
  // The element and index types differ on purpose: the expected base, mask and size are those of
  // Word, which shows that the index type is used and not the Byte element.
  tarraydef* by_word = array(0, 3, byte_type, word_type);
  // The mask has a one for each storage bit, even for signed types: SmallInt gives 65535, not
  // 32767. With 64 bits the mask is expected as signed -1, the same bit pattern as 2^64-1.
  const MaskCase masks[] = {
      {byte_type, byte_type, "u255", 1},
      {smallint_type, smallint_type, "u65535", 2},
      {longint_type, longint_type, "u4294967295", 4},
      {int64_type, int64_type, "s-1", 8},
      {by_word, word_type, "u65535", 2},
  };
  for (const MaskCase& c : masks) {
    tdef* base = nullptr;
    Tconstexprint mask;
    std::int32_t size = 0;
    storage_mask_of_ordinal(c.def, base, mask, size);
    EXPECT_EQ(base, c.base);
    EXPECT_EQ(shown(mask), c.mask);
    EXPECT_EQ(size, c.size);
  }
  tdef* base = nullptr;
  Tconstexprint mask;
  std::int32_t size = 0;
  storage_mask_of_ordinal(plain(undefineddef), base, mask, size);
  EXPECT_EQ(base, ptr_sint_type);
  EXPECT_EQ(size, build_pointer_size);
  // The two error numbers tell the refusals apart: a float is not a suitable kind of definition,
  // whereas the 128-bit type is an ordinal definition whose storage size has no mask.
  EXPECT_EQ(internal_error_of([&] { storage_mask_of_ordinal(real(s32real), base, mask, size); }), 2019062306);
  EXPECT_EQ(internal_error_of([&] { storage_mask_of_ordinal(ord(u128bit, sv(0), sv(0)), base, mask, size); }),
            2019062305);
}

TEST_F(Defutil, RangesFitAndCoverTheirStorage) {
  // Same storage as Byte but a shorter range, so this definition separates checks on declared
  // bounds from checks on size.
  torddef* small = ord(u8bit, sv(0), sv(200));
  EXPECT_TRUE(range_fits_within(small, byte_type));
  EXPECT_FALSE(range_fits_within(byte_type, small));
  // Bounds alone do not decide: 0..200 lies inside 0..300, but an integer range is not accepted
  // within an enumeration. In the same way a float does not fit even within its own kind.
  EXPECT_FALSE(range_fits_within(small, enumeration(0, 300)));
  EXPECT_TRUE(range_fits_within(enumeration(1, 2), enumeration(0, 3)));
  EXPECT_TRUE(range_fits_within(set_of(nullptr, 7, 1), set_of(nullptr, 15, 1)));
  EXPECT_FALSE(range_fits_within(set_of(nullptr, 15, 1), set_of(nullptr, 7, 1)));
  EXPECT_FALSE(range_fits_within(real(s32real), real(s32real)));

  struct Case {
    const char* label;
    tdef* def;
    bool full;
  };
  // The declared bounds must reach both ends of the storage. The range -127..127 misses just the
  // value -128 and is therefore not full, while the enumeration 0..255 is full because the helper
  // packs it into one byte.
  const Case cases[] = {
      {"Byte", byte_type, true},          {"0..200", small, false},
      {"ShortInt", shortint_type, true},  {"-127..127", ord(s8bit, sv(-127), sv(127)), false},
      {"Int64", int64_type, true},        {"QWord", qword_type, true},
      {"LongWord", ulong_type, true},     {"LongInt", longint_type, true},
      {"enum 0..255", enumeration(0, 255), true}, {"enum 0..3", enumeration(0, 3), false},
  };
  for (const Case& c : cases) EXPECT_EQ(covers_full_storage_range(c.def), c.full) << c.label;
  EXPECT_EQ(internal_error_of([&] { covers_full_storage_range(real(s32real)); }), 2019062203);
  EXPECT_EQ(internal_error_of([&] { covers_full_storage_range(void_type_); }), 2019062204);
}

// ---------------------------------------------------------------------------
// Integer type selection

TEST_F(Defutil, IntegerKindsForRanges) {
  // One more than the largest signed 64-bit value, so of the integer kinds tried here only the
  // unsigned 64-bit one can hold it.
  const Tconstexprint two63 = uv(std::uint64_t{1} << 63);
  struct Case {
    Tconstexprint low, high;
    tordtype kind;
    // The address of the global and not its value, matching the other tables here. ulong_type is
    // declared as tdef*, which is why its rows need a cast although the object behind it is a
    // torddef.
    torddef** type;
  };
  // At each width the signed kind is preferred and the unsigned one is taken when the signed range
  // is too short. So 0..100 gives s8bit and 0..200 gives u8bit, but -1..200 fits neither and moves
  // on to s16bit.
  const Case cases[] = {
      {sv(0), sv(100), s8bit, &shortint_type},
      {sv(0), sv(200), u8bit, &byte_type},
      {sv(-1), sv(200), s16bit, &smallint_type},
      {sv(0), sv(40000), u16bit, &word_type},
      {sv(-40000), sv(0), s32bit, &longint_type},
      {sv(0), uv(UINT32_MAX), u32bit, reinterpret_cast<torddef**>(&ulong_type)},
      {sv(-1), uv(UINT32_MAX), s64bit, &int64_type},
      {sv(0), two63, u64bit, &qword_type},
      // Nothing holds -1 and 2^63: the last resort.
      {sv(-1), two63, u64bit, &qword_type},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(integer_kind_for_range(c.low, c.high), c.kind) << shown(c.low) << ".." << shown(c.high);
    EXPECT_EQ(smallest_integer_type_for_range(c.low, c.high), *c.type) << shown(c.low) << ".." << shown(c.high);
  }
  EXPECT_EQ(smallest_integer_type_for_value(sv(-200)), smallint_type);
  EXPECT_EQ(integer_type_for_ordtype(u32bit), ulong_type);
  EXPECT_EQ(internal_error_of([&] { integer_type_for_ordtype(uchar); }), 2012050401);
}

TEST_F(Defutil, CommonAndUnsignedIntegerTypes) {
  // The combined range of these two is 0..90, which fits a signed byte. The last argument then
  // decides: true selects Byte because both operands are free of negative values, false keeps
  // ShortInt.
  torddef* ten = ord(u8bit, sv(0), sv(10));
  torddef* ninety = ord(u8bit, sv(0), sv(90));
  EXPECT_EQ(common_integer_type_of_ranges(ten, ninety, true), byte_type);
  EXPECT_EQ(common_integer_type_of_ranges(ten, ninety, false), shortint_type);
  // Unsigned operands move on to the unsigned kind of the same width.
  EXPECT_EQ(common_integer_type_of_ranges(ten, ord(u16bit, sv(0), sv(30000)), true), word_type);
  EXPECT_EQ(common_integer_type_of_ranges(ten, ord(u16bit, sv(0), sv(30000)), false), smallint_type);
  torddef* minus = ord(s16bit, sv(-5), sv(5));
  // The high bound is 2147483657, ten above the largest signed 32-bit value, and the low bound is
  // negative. Neither 32-bit kind holds the combined range -5..2147483657, so the answer must be
  // Int64.
  torddef* big = ord(s32bit, sv(-1), uv(UINT32_MAX / 2 + 10));
  EXPECT_EQ(common_integer_type_of_ranges(minus, big, true), int64_type);
  // The combined range is -128..255. The negative bound rules out the unsigned preference, and 255
  // is too large for ShortInt, which leaves 16 bits.
  EXPECT_EQ(common_integer_type_of_ranges(byte_type, shortint_type, true), smallint_type);
  EXPECT_EQ(common_integer_type_of_ranges(qword_type, ten, true), qword_type);

  struct Case {
    tdef* def;
    torddef** expected;
  };
  // The result depends on the storage size and not on the kind, so a character and a one-byte
  // enumeration both map to Byte.
  const Case cases[] = {
      {shortint_type, &byte_type}, {smallint_type, &word_type}, {longint_type, reinterpret_cast<torddef**>(&ulong_type)},
      {int64_type, &qword_type},   {char_type, &byte_type},     {enumeration(0, 3), &byte_type},
  };
  for (const Case& c : cases) EXPECT_EQ(unsigned_integer_type_of_same_size(c.def), *c.expected);
  EXPECT_EQ(internal_error_of([&] { unsigned_integer_type_of_same_size(real(s64real)); }), 2016062001);
  EXPECT_EQ(internal_error_of([&] { unsigned_integer_type_of_same_size(ord(s128bit, sv(0), sv(0))); }),
            2012050401);
}

TEST_F(Defutil, OrdinalBaseTypes) {
  tenumdef* root = enumeration(0, 5);
  // A subrange keeps a link to its root enumeration, and the last row expects that root as its
  // base type. It is registered after the root and so is freed before it.
  tenumdef* sub = keep(tenumdef::construct_subrange(root, 1, 3));
  struct Case {
    const char* label;
    tdef* def;
    tdef* base;
  };
  // Integers that fit the native signed type widen to it; LongWord does so with 8-byte words but
  // stays itself otherwise. Several rows pass a fresh definition of a standard kind, which shows
  // that the answer is the shared global definition and not simply the argument.
  const Case cases[] = {
      {"0..10", ord(u8bit, sv(0), sv(10)), native_sint_type},
      {"LongWord", ulong_type, build_word_size == 8 ? native_sint_type : ulong_type},
      {"QWord", qword_type, qword_type},
      {"Int64", int64_type, int64_type},
      {"Boolean", boolean_type, boolean_type},
      {"Boolean32", ord(pasbool32, sv(0), sv(1)), boolean32_type},
      {"ByteBool", ord(bool8bit, sv(INT64_MIN), sv(INT64_MAX)), bytebool_type},
      {"QWordBool", qwordbool_type, qwordbool_type},
      {"WideChar", ord(uwidechar, sv(0), sv(65535)), widechar_type},
      {"Currency", ord(scurrency, sv(INT64_MIN), sv(INT64_MAX)), s64currency_type},
      {"enumeration subrange", sub, root},
  };
  for (const Case& c : cases) EXPECT_EQ(ordinal_base_type(c.def), c.base) << c.label;
  EXPECT_EQ(internal_error_of([&] { ordinal_base_type(void_type_); }), 2018010901);
  EXPECT_EQ(internal_error_of([&] { ordinal_base_type(real(s32real)); }), 2018010701);
}

// ---------------------------------------------------------------------------
// Constants out of range

TEST_F(Defutil, ConstantsAreReportedAndWrappedIntoTheirType) {
  // The storage is one byte, so wrapping works modulo 256 and not modulo 201. A wrapped result is
  // not limited to 200 by the function's masking.
  torddef* upto200 = ord(u8bit, sv(0), sv(200));
  torddef* bool8 = ord(pasbool8, sv(0), sv(1));
  struct Case {
    const char* label;
    tdef* def;
    Tconstexprint in;
    tperformrangecheck mode;
    std::string out;
    std::vector<std::int32_t> messages;
  };
  // Wrapping keeps the low storage bits and then reads them in the target's signedness: 300 - 256
  // is 44, -1 becomes 255 for Byte, and -129 + 256 is 127 for ShortInt. An explicit conversion is
  // silent when the value fits the storage under the other signedness, as with 255 to ShortInt.
  // Boolean8 keeps 5, since the mask is that of the byte, and an in-range value keeps even its
  // sign flag.
  const std::vector<Case> cases = {
      {"300 to Byte", byte_type, sv(300), rc_explicit, "u44", {4110}},
      {"-1 to Byte", byte_type, sv(-1), rc_explicit, "u255", {}},
      {"256 to Byte", byte_type, sv(256), rc_explicit, "u0", {4110}},
      {"255 to ShortInt", shortint_type, sv(255), rc_explicit, "s-1", {}},
      {"300 to 0..200", upto200, sv(300), rc_implicit, "u44", {4110}},
      {"300 to 0..200 checked", upto200, sv(300), rc_yes, "u44", {4109}},
      {"300 to 0..200 explicitly", upto200, sv(300), rc_explicit, "u44", {4110}},
      {"300 to Byte internally", byte_type, sv(300), rc_internal, "u44", {}},
      {"5 to Boolean8", bool8, sv(5), rc_explicit, "u5", {}},
      {"5 to Boolean8 implicitly", bool8, sv(5), rc_implicit, "u5", {4110}},
      {"in range", upto200, sv(7), rc_yes, "s7", {}},
      {"-129 to ShortInt", shortint_type, sv(-129), rc_explicit, "s127", {4110}},
      {"2^64-1 to Int64", int64_type, uv(UINT64_MAX), rc_explicit, "s-1", {}},
  };
  for (const Case& c : cases) {
    // Messages accumulate in a shared list, so it is emptied before each case; otherwise the
    // numbers of an earlier row would be compared too.
    shown_messages.clear();
    // The function changes the constant in place, hence the copy of the table's const value.
    Tconstexprint v = c.in;
    adapt_constant_to_type_range(c.def, v, c.mode);
    EXPECT_EQ(shown(v), c.out) << c.label;
    EXPECT_EQ(message_numbers(), c.messages) << c.label;
  }

  shown_messages.clear();
  Tconstexprint v = sv(300);
  adapt_constant_to_type_range(byte_type, v, rc_implicit);
  // This stops the test when the count is wrong, because the next check reads element 0 and would
  // run past an empty list.
  ASSERT_EQ(shown_messages.size(), 1u);
  EXPECT_EQ(shown_messages[0].text,
            "range check error while evaluating constants (300 must be between 0 and 255)");
}

TEST_F(Defutil, EnumerationsOutOfRangeAreErrors) {
  tenumdef* e = enumeration(0, 3);
  Tconstexprint v = sv(4);
  // The same mode reports 4110 for an integer type, but an enumeration gets 4109. The value is
  // still adapted: 4 fits the one-byte storage, so the digits stay and the sign flag turns
  // unsigned.
  adapt_constant_to_type_range(e, v, rc_implicit);
  EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{4109});
  EXPECT_EQ(shown(v), "u4");
}

TEST_F(Defutil, FitChoosesTheModeFromItsFlags) {
  torddef* upto200 = ord(u8bit, sv(0), sv(200));
  struct Case {
    bool internal, explicit_conversion, forced;
    std::vector<std::int32_t> messages;
  };
  // The rows show the precedence of the flags. Internal silences the message even with the others
  // set, an explicit conversion wins over a forced check, and with no flag the implicit mode
  // reports 4110. The value wraps to 44 in each case, so the flags affect the reporting alone.
  const Case cases[] = {
      {true, true, true, {}},
      {false, true, true, {4110}},
      {false, false, true, {4109}},
      {false, false, false, {4110}},
  };
  for (const Case& c : cases) {
    shown_messages.clear();
    Tconstexprint v = sv(300);
    fit_constant_to_type_range(upto200, v, c.internal, c.explicit_conversion, c.forced);
    EXPECT_EQ(message_numbers(), c.messages) << c.internal << c.explicit_conversion << c.forced;
    EXPECT_EQ(shown(v), "u44");
  }
}

TEST_F(Defutil, FoldingNot) {
  struct Case {
    const char* label;
    tdef* def;
    Tconstexprint in;
    std::string out;
    tdef* out_def;
  };
  // Pascal booleans fold to 0 or 1; 256 as Boolean16 gives 1, the result for False, its low byte
  // being zero. C-style booleans fold to 0 or -1. Integers are complemented bit by bit, so 5
  // becomes -6, and types narrower than the native word also change to native_sint_type.
  const Case cases[] = {
      {"not True", boolean_type, sv(1), "u0", boolean_type},
      {"not False", boolean_type, sv(0), "u1", boolean_type},
      {"not 256 as Boolean16", boolean16_type, sv(256), "u1", boolean16_type},
      {"not LongBool 0", longbool_type, sv(0), "s-1", longbool_type},
      {"not LongBool 7", longbool_type, sv(7), "s0", longbool_type},
      {"not QWord 0", qword_type, uv(0), "u18446744073709551615", qword_type},
      {"not Byte 5", byte_type, sv(5), "s-6", native_sint_type},
      {"not ShortInt 0", shortint_type, sv(0), "s-1", native_sint_type},
      // A native-width unsigned value is complemented in 64 bits; fitting
      // it to the type is left to the caller.
      {"not LongWord 0", ulong_type, sv(0), build_word_size == 8 ? "s-1" : "u18446744073709551615",
       build_word_size == 8 ? native_sint_type : ulong_type},
  };
  for (const Case& c : cases) {
    Tconstexprint v = c.in;
    // Both arguments are in and out: a successful fold may replace the type as well as the value,
    // so the loop works on copies and compares the two afterwards.
    tdef* def = c.def;
    EXPECT_TRUE(fold_constant_not(v, def)) << c.label;
    EXPECT_EQ(shown(v), c.out) << c.label;
    EXPECT_EQ(def, c.out_def) << c.label;
  }
  // A refusal must leave both arguments as they were, so that a caller can carry on with them. A
  // null type is part of the contract and is refused like the others.
  for (tdef* unhandled : std::vector<tdef*>{nullptr, void_type_, s64currency_type, real(s64real)}) {
    Tconstexprint v = sv(3);
    tdef* def = unhandled;
    EXPECT_FALSE(fold_constant_not(v, def));
    EXPECT_EQ(shown(v), "s3");
    EXPECT_EQ(def, unhandled);
  }
}

// ---------------------------------------------------------------------------
// Operand sizes and type kinds

TEST_F(Defutil, OperandSizes) {
  // Dynamic arrays, ansi strings, pointers and formal parameters are handled as one address, so
  // their expected size follows the pointer width of the build.
  const TCgSize pointer_size = build_pointer_size == 8 ? OS_64 : OS_32;
  auto record = [&](asizeint size) {
    tstoreddef* r = plain(recorddef);
    // The size is written directly because this bare record has no fields from which one could be
    // computed.
    r->size = size;
    return r;
  };
  struct Case {
    const char* label;
    tdef* def;
    TCgSize size;
  };
  // Aggregates get an operand size when their byte count matches one: two words make 4 bytes and
  // OS_32, but a 12-byte record has OS_NO. For ordinals the low bound picks the signed variant, so
  // -5..5 is OS_S32 and 0..5 with the same storage is OS_32.
  const Case cases[] = {
      {"16-byte record", record(16), OS_128},
      {"12-byte record", record(12), OS_NO},
      {"signed 32-bit subrange", ord(s32bit, sv(-5), sv(5)), OS_S32},
      {"unsigned 32-bit subrange", ord(s32bit, sv(0), sv(5)), OS_32},
      {"LongInt", longint_type, OS_S32},
      {"LongWord", ulong_type, OS_32},
      {"enum -1..2", enumeration(-1, 2), OS_S8},
      {"set of 4 bytes", set_of(nullptr, 31, 0), OS_32},
      {"set of 32 bytes", set_of(nullptr, 255, 0), OS_NO},
      {"open array", open_array(byte_type), OS_NO},
      {"array of const", special_array(ado_IsArrayOfConst, byte_type), OS_NO},
      {"dynamic array", special_array(ado_IsDynamicArray, byte_type), pointer_size},
      {"array[0..1] of Word", array(0, 1, word_type), OS_32},
      {"array[0..3] of Single", array(0, 3, real(s32real)), OS_128},
      {"ShortString", keep(tstringdef::construct_short(255, false)), OS_NO},
      {"AnsiString", keep(tstringdef::construct_ansi(0, false)), pointer_size},
      {"pointer", pointer(byte_type), pointer_size},
      {"formal", keep(create<tformaldef>(false)), pointer_size},
      {"Single", real(s32real), OS_F32},
      {"Double", real(s64real), OS_F64},
      {"Extended", real(s80real), OS_F80},
      {"Comp", real(s64comp), OS_C64},
      {"float currency", real(s64currency), OS_C64},
      {"Float128", real(s128real), OS_F128},
      {"variant", keep(create<tvariantdef>(vt_normalvariant)), OS_NO},
      {"undefined", plain(undefineddef), OS_NO},
  };
  for (const Case& c : cases) EXPECT_EQ(tcgsize_of_type(c.def), c.size) << c.label;

  // Arrays of singles and doubles are vector operands when vectors are on.
  current_settings.global_switches.include(cs_support_vectors);
  // Four singles were OS_128 in the table above, before the switch was set. Three singles have 12
  // bytes, match no vector size and give OS_NO instead of an error.
  EXPECT_EQ(tcgsize_of_type(array(0, 3, real(s32real))), OS_MF128);
  EXPECT_EQ(tcgsize_of_type(array(0, 0, real(s64real))), OS_MD64);
  EXPECT_EQ(tcgsize_of_type(array(0, 2, real(s32real))), OS_NO);
  // Emulation is added while vector support is still on, which shows that it takes precedence: the
  // array returns to OS_128, and a Double becomes a 64-bit integer operand.
  current_settings.module_switches.include(cs_fp_emulation);
  EXPECT_EQ(tcgsize_of_type(array(0, 3, real(s32real))), OS_128);
  EXPECT_EQ(tcgsize_of_type(real(s64real)), OS_64);
}

TEST_F(Defutil, VectorOperandSizes) {
  struct Case {
    const char* label;
    tdef* def;
    TCgSize size;
  };
  // The size comes from the whole array and the class from its element: eight doubles are 64 bytes
  // and give OS_MD512. Two strings of length 3 take 4 bytes each, counting the length byte, and
  // get the plain OS_64. A type that is not an array gets its ordinary operand size.
  const Case cases[] = {
      {"array[0..15] of Byte", array(0, 15, byte_type), OS_M128},
      {"array[0..3] of Word", array(0, 3, word_type), OS_M64},
      {"array[0..0] of Single", array(0, 0, real(s32real)), OS_MF32},
      {"array[0..7] of Double", array(0, 7, real(s64real)), OS_MD512},
      {"array[0..1] of ShortString", array(0, 1, keep(tstringdef::construct_short(3, false))), OS_64},
      {"LongInt", longint_type, OS_S32},
  };
  for (const Case& c : cases) EXPECT_EQ(vector_tcgsize_of_type(c.def), c.size) << c.label;
  // Unlike tcgsize_of_type, this function treats an array without a matching vector size as an
  // internal error. The numbers distinguish the branches: integer elements, singles, doubles, and
  // a float kind with no vector form.
  EXPECT_EQ(internal_error_of([&] { vector_tcgsize_of_type(array(0, 2, byte_type)); }), 2013060103);
  EXPECT_EQ(internal_error_of([&] { vector_tcgsize_of_type(array(0, 2, real(s32real))); }), 2017121400);
  EXPECT_EQ(internal_error_of([&] { vector_tcgsize_of_type(array(0, 2, real(s64real))); }), 2017121401);
  EXPECT_EQ(internal_error_of([&] { vector_tcgsize_of_type(array(0, 1, real(s80real))); }), 2017121402);
}

TEST_F(Defutil, TypeKinds) {
  struct Case {
    const char* label;
    tdef* def;
    TTypeKind kind;
  };
  // The kind does not follow the definition class alone. LongWord is tkInteger while the 64-bit
  // integers have kinds of their own, Currency is an ordinal definition reported as tkFloat, and a
  // dynamic array is told apart from other arrays. Void and formal definitions yield tkUnknown
  // without an error.
  const Case cases[] = {
      {"array", array(0, 1, byte_type), tkArray},
      {"dynamic array", special_array(ado_IsDynamicArray, byte_type), tkDynArray},
      {"record", plain(recorddef), tkRecord},
      {"pointer", pointer(byte_type), tkPointer},
      {"LongWord", ulong_type, tkInteger},
      {"QWord", qword_type, tkQWord},
      {"Int64", int64_type, tkInt64},
      {"ByteBool", bytebool_type, tkBool},
      {"Char", char_type, tkChar},
      {"WideChar", widechar_type, tkWChar},
      {"Currency", s64currency_type, tkFloat},
      {"void", void_type_, tkUnknown},
      {"ShortString", keep(tstringdef::construct_short(255, false)), tkSString},
      {"AnsiString", keep(tstringdef::construct_ansi(0, false)), tkAString},
      {"WideString", keep(tstringdef::construct_wide(false)), tkWString},
      {"UnicodeString", keep(tstringdef::construct_unicode(false)), tkUString},
      {"enum", enumeration(0, 1), tkEnumeration},
      {"set", set_of(nullptr, 7, 0), tkSet},
      {"Double", real(s64real), tkFloat},
      {"variant", keep(create<tvariantdef>(vt_normalvariant)), tkVariant},
      {"formal", keep(create<tformaldef>(false)), tkUnknown},
  };
  for (const Case& c : cases) EXPECT_EQ(type_kind_of_def(c.def), c.kind) << c.label;
}

}  // namespace
