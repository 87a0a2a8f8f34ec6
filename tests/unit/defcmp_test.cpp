// Tests of the type comparison: ratings and conversion kinds over tables of
// type pairs, parameter lists, routines against routine variables, and the
// derivation of object types.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "symtable_fixture.h"

using namespace qxc;
using namespace qxc::testing_symtable;

namespace {

Tconstexprint sv(std::int64_t v) { return constexprint_from_int64(v); }
// Bounds above INT64_MAX need this unsigned form: UINT64_MAX passed through sv would become -1 and
// give QWord an upper bound below its lower one.
Tconstexprint uv(std::uint64_t v) { return constexprint_from_qword(v); }

// The rating's numeric value is the index, so the names must stay in the order of the enumerators,
// from worst to best. A higher value is a better match: l1 beats l6, and equal and exact beat
// both. Comparing names instead of values makes a failed test print readable ratings.
const char* rating_name(tequaltype r) {
  static const char* const names[] = {"incompatible", "operator", "l6", "l5", "l4",
                                      "l3",           "l2",       "l1", "equal", "exact"};
  return names[r];
}

// The standard types, and helpers making further definitions; every
// definition is freed at the end.
class DefCmp : public SymtableFixture {
 protected:
  // Modes and switches start empty, so a rating in a test depends on what that test turns on. The
  // order of creation matters: the pointers need their target types, and ptr_sint_type must be set
  // before a test calls array(), which uses it as the index type.
  void SetUp() override {
    SymtableFixture::SetUp();
    saved_settings_ = current_settings;
    current_settings.mode_switches.clear();
    current_settings.module_switches.clear();
    current_settings.local_switches.clear();
    unit_ = new_module("MYUNIT", 1)->interface_symtable;
    byte_ = ord(u8bit, sv(0), sv(255));
    shortint_ = ord(s8bit, sv(-128), sv(127));
    word_ = ord(u16bit, sv(0), sv(65535));
    longint_ = ord(s32bit, sv(INT32_MIN), sv(INT32_MAX));
    int64_ = ord(s64bit, sv(INT64_MIN), sv(INT64_MAX));
    qword_ = ord(u64bit, uv(0), uv(UINT64_MAX));
    boolean_ = ord(pasbool1, sv(0), sv(1));
    bytebool_ = ord(bool8bit, sv(INT64_MIN), sv(INT64_MAX));
    char_ = ord(uchar, sv(0), sv(255));
    widechar_ = ord(uwidechar, sv(0), sv(65535));
    currency_ = ord(scurrency, sv(INT64_MIN), sv(INT64_MAX));
    void_ = ord(uvoid, sv(0), sv(0));
    // These globals are pointed at the fixture's own definitions, so that the comparison meets the
    // very objects the tests pass to it. They become dangling once the definitions are freed,
    // which is why TearDown clears them.
    s64currency_type = currency_;
    void_type = void_;
    char_type = char_;
    widechar_type = widechar_;
    // The signed integer of pointer size follows the build: Int64 with 8-byte pointers, LongInt
    // otherwise.
    ptr_sint_type = build_pointer_size == 8 ? int64_ : longint_;
    single_ = real(s32real);
    double_ = real(s64real);
    extended_ = real(s80real);
    shortstr_ = keep(tstringdef::construct_short(255, false));
    ansistr_ = keep(tstringdef::construct_ansi(0, false));
    utf8str_ = keep(tstringdef::construct_ansi(65001, false));
    rawstr_ = keep(tstringdef::construct_ansi(65535, false));
    widestr_ = keep(tstringdef::construct_wide(false));
    unicodestr_ = keep(tstringdef::construct_unicode(false));
    // The default ansistring is the one with code page 0. The string tests tell it apart from
    // UTF-8 (65001), from the raw string (65535) and from the pages 1251 and 1252 that they create
    // themselves.
    default_ansistring_type = ansistr_;
    pchar_ = pointer(char_);
    pwidechar_ = pointer(widechar_);
    untyped_ = pointer(void_);
    void_pointer_type = untyped_;
  }

  void TearDown() override {
    // Definitions are freed in the reverse order of their creation, so that a pointer, array or
    // descendant goes before the type it was built on.
    for (auto it = defs_.rbegin(); it != defs_.rend(); ++it) free_object(*it);
    s64currency_type = nullptr;
    void_type = nullptr;
    for (tdef** global : {&char_type, &widechar_type, &ptr_sint_type, &void_pointer_type, &default_ansistring_type})
      *global = nullptr;
    // The search hook is a global that the operator test sets to its own function. Left in place,
    // it would also run in the comparisons of later tests.
    conversion_operator_search = nullptr;
    current_settings = saved_settings_;
    SymtableFixture::TearDown();
  }

  // The definition is returned in its own type, so the call can wrap a creation. Ownership passes
  // to defs_, so a definition that a symbol table already owns must not be passed here, or it
  // would be freed twice.
  template <typename T>
  T* keep(T* def) {
    defs_.push_back(def);
    return def;
  }
  torddef* ord(tordtype kind, Tconstexprint low, Tconstexprint high) {
    return keep(create<torddef>(kind, low, high, false));
  }
  tfloatdef* real(tfloattype kind) { return keep(create<tfloatdef>(kind, false)); }
  tpointerdef* pointer(tdef* target) { return keep(create<tpointerdef>(target, false)); }
  // The packing is set before the creation and stays changed until TearDown restores the settings.
  // No elements are declared, so the bounds are set by hand. A base makes this a sub-enumeration:
  // two enumerations of equal bounds without a common base stay unrelated.
  tenumdef* enumeration(asizeint min, asizeint max, tenumdef* base = nullptr) {
    current_settings.enum_packing = 1;
    auto* e = keep(create<tenumdef>());
    e->set_min_value(min);
    e->set_max_value(max);
    e->base_def = base;
    return e;
  }
  // The element type is assigned after construction, because the constructor takes just the bounds
  // and the index type. The bounds decide later ratings: 0 to 299 has 300 elements and does not
  // fit a ShortString.
  tarraydef* array(asizeint low, asizeint high, tdef* element) {
    auto* a = keep(create<tarraydef>(low, high, ptr_sint_type));
    a->assign_element_def(element);
    return a;
  }
  // Dynamic arrays and array constructors share the empty bounds 0 to -1, so the option alone
  // tells them apart. Use open_array for open arrays, which are built by a constructor of their
  // own.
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
  // The upper bound is given separately from the element type, so a set of Word can be limited to
  // 255. A null element stands for the type of the empty set.
  tsetdef* set_of(tdef* element, asizeint high) {
    current_settings.set_packing = 1;
    return keep(create<tsetdef>(element, 0, high, false));
  }
  // Every object made here has the same name, so a test that finds two of them related can owe it
  // to the parent or to an interface list, not to a difference in names.
  tobjectdef* object(tobjecttyp kind, tobjectdef* parent = nullptr) {
    return keep(create<tobjectdef>(kind, shortstring("C"), parent, false));
  }
  // The level is the nesting depth. The default of 2 is used for the plain variables and 3 for the
  // nested ones.
  tprocvardef* procvar(std::uint8_t level = 2) { return keep(create<tprocvardef>(level, false)); }
  // A routine of the unit, which frees it.
  tprocdef* routine(std::uint8_t level = 2) {
    tprocdef* def = tprocdef::construct(level, false);
    // The unit's table takes the routine over, so it must not go through keep() as well.
    unit_->add_definition(def);
    return def;
  }
  // The number is the current parameter count plus one; before the first insertion the list may be
  // null and the count is taken as 0. Rebuilding the list after each insertion keeps that count
  // right, so successive calls give p1, p2 and so on, with names unique in the table.
  static tparavarsym* add_parameter(tabstractprocdef* def, tvarspez spez, tdef* type, tvaroptions options = {}) {
    const auto number = static_cast<std::uint16_t>((def->parameters != nullptr ? def->parameters->item_count() : 0) + 1);
    auto* para = tparavarsymclass->construct("p" + std::to_string(number), number, spez, type, options);
    def->parameter_table->insert_symbol(para, false);
    def->rebuild_parameter_list();
    return para;
  }

  // The conversion kind is compared even where the rating is te_incompatible. Some refused pairs
  // still report the kind that was considered: 300 characters to a ShortString gives
  // tc_chararray_2_string, not tc_not_possible.
  struct tcase {
    const char* what;
    tdef* from;
    tdef* to;
    tnodetype node;
    tcompare_defs_options options;
    tequaltype rating;
    tconverttype conversion;
  };
  // Each case in its own modes.
  void check(const std::vector<tcase>& cases, tmodeswitches modes = {}) {
    // The given modes replace the earlier ones completely and stay set after the call. Local and
    // module switches are left alone, so a test can turn one on before several checks and have it
    // apply to each of them.
    current_settings.mode_switches = modes;
    for (const tcase& c : cases) {
      // Both outputs start from a neutral value for each case, so that a result of the previous
      // pair cannot pass for one of this pair.
      tconverttype conversion = tc_none;
      tprocdef* op = nullptr;
      const tequaltype r = rate_type_conversion_full(c.from, c.to, c.node, conversion, op, c.options);
      EXPECT_EQ(rating_name(r), std::string(rating_name(c.rating))) << c.what;
      EXPECT_EQ(conversion, c.conversion) << c.what;
    }
  }

  torddef *byte_, *shortint_, *word_, *longint_, *int64_, *qword_, *boolean_, *bytebool_, *char_, *widechar_,
      *currency_, *void_;
  tfloatdef *single_, *double_, *extended_;
  tstringdef *shortstr_, *ansistr_, *utf8str_, *rawstr_, *widestr_, *unicodestr_;
  tpointerdef *pchar_, *pwidechar_, *untyped_;
  TSymtable* unit_ = nullptr;

 private:
  tsettings saved_settings_;
  std::vector<TObject*> defs_;
};

// The node kind nothingn together with these empty options describes a plain implicit conversion
// of a value that is no constant.
const tcompare_defs_options none{};
const tcompare_defs_options explicit_cast{cdo_explicit};

TEST_F(DefCmp, OrdinalsFollowTheImplicitAndExplicitTablesAndTheRanges) {
  // 0..10 lies inside -5..20, so the first converts to the second as equal. The other way round
  // the range is exceeded and the rating drops to l1, although both have the same 32-bit base.
  torddef* small_range = ord(s32bit, sv(0), sv(10));
  torddef* other_small_range = ord(s32bit, sv(-5), sv(20));
  torddef* big128 = ord(s128bit, sv(INT64_MIN), sv(INT64_MAX));
  torddef* small128 = ord(s128bit, sv(0), sv(1));
  // Widening rates better than narrowing: Byte to LongInt is l1, LongInt to Byte l3. The two casts
  // of pchar_ to LongInt differ in the node alone: a nil node gives tc_equal, another node
  // tc_int_2_int. Currency is an ordinal definition here, yet it reaches Int64 by a cast and not
  // implicitly.
  check({
      {"Integer to Byte", longint_, byte_, nothingn, none, te_convert_l3, tc_int_2_int},
      {"Byte to Integer", byte_, longint_, nothingn, none, te_convert_l1, tc_int_2_int},
      {"subrange within subrange", small_range, other_small_range, nothingn, none, te_equal, tc_equal},
      {"subrange beyond subrange", other_small_range, small_range, nothingn, none, te_convert_l1, tc_int_2_int},
      {"128-bit subrange within", small128, big128, nothingn, none, te_equal, tc_equal},
      {"Integer to Boolean", longint_, boolean_, nothingn, none, te_incompatible, tc_not_possible},
      {"Integer to Boolean cast", longint_, boolean_, nothingn, explicit_cast, te_convert_l3, tc_int_2_bool},
      {"Boolean to Integer cast", boolean_, longint_, nothingn, explicit_cast, te_convert_l1, tc_bool_2_int},
      {"Boolean to ByteBool", boolean_, bytebool_, nothingn, none, te_convert_l1, tc_bool_2_bool},
      {"ByteBool to Boolean", bytebool_, boolean_, nothingn, none, te_convert_l3, tc_bool_2_bool},
      {"Char to WideChar", char_, widechar_, nothingn, none, te_convert_l1, tc_char_2_char},
      {"Char to Byte", char_, byte_, nothingn, none, te_incompatible, tc_not_possible},
      {"Char to Byte cast", char_, byte_, nothingn, explicit_cast, te_convert_l1, tc_int_2_int},
      {"Byte to Char cast", byte_, char_, nothingn, explicit_cast, te_convert_l1, tc_int_2_int},
      {"void to Integer cast", void_, longint_, nothingn, explicit_cast, te_incompatible, tc_not_possible},
      {"Currency to Int64", currency_, int64_, nothingn, none, te_incompatible, tc_not_possible},
      {"Currency to Int64 cast", currency_, int64_, nothingn, explicit_cast, te_convert_l1, tc_int_2_int},
      {"Double to Currency", double_, currency_, nothingn, none, te_convert_l2, tc_real_2_currency},
      {"pointer to Integer cast", pchar_, longint_, nothingn, explicit_cast, te_convert_l1, tc_int_2_int},
      {"nil to Integer cast", pchar_, longint_, niln, explicit_cast, te_convert_l1, tc_equal},
      {"pointer to Integer", pchar_, longint_, nothingn, none, te_incompatible, tc_not_possible},
  });
}

TEST_F(DefCmp, TheSameDefinitionIsExactEvenWhenItIsAnError) {
  // The same pointer on both sides is exact before the kind of definition matters, so even an
  // error type matches itself. A null source is not an internal error; it is rated incompatible.
  tdef* error = keep(create<terrordef>());
  check({{"error type", error, error, nothingn, none, te_exact, tc_equal},
         {"nil source", nullptr, longint_, nothingn, none, te_incompatible, tc_not_possible}});
}

TEST_F(DefCmp, FloatsRateIntegersCurrencyAndNarrowing) {
  // Currency prefers the wider float: Extended l2, Double l3, Single l4. LongInt goes the other
  // way and rates Single above Double. The "Double to Double" pair uses a second definition of the
  // same kind, so the result is te_equal and not te_exact.
  check({
      {"Integer to Single", longint_, single_, nothingn, none, te_convert_l3, tc_int_2_real},
      {"Integer to Double", longint_, double_, nothingn, none, te_convert_l4, tc_int_2_real},
      {"Currency to Extended", currency_, extended_, nothingn, none, te_convert_l2, tc_int_2_real},
      {"Currency to Double", currency_, double_, nothingn, none, te_convert_l3, tc_int_2_real},
      {"Currency to Single", currency_, single_, nothingn, none, te_convert_l4, tc_int_2_real},
      {"Char to Double", char_, double_, nothingn, none, te_incompatible, tc_not_possible},
      {"Double to Double", double_, real(s64real), nothingn, none, te_equal, tc_equal},
      {"Double to Single", double_, single_, nothingn, none, te_convert_l2, tc_real_2_real},
      {"Single to Double", single_, double_, nothingn, none, te_convert_l1, tc_real_2_real},
  });
  // In Delphi mode an explicit cast to a float is refused for a LongInt and for a Single variable.
  // Two things lift this in the cases here: the cdo_internal option, and a real constant as the
  // source node.
  check({{"Integer to Double cast", longint_, double_, nothingn, explicit_cast, te_incompatible, tc_not_possible},
         {"internal Integer to Double", longint_, double_, nothingn, {cdo_explicit, cdo_internal}, te_convert_l4,
          tc_int_2_real},
         {"Single to Double cast", single_, double_, nothingn, explicit_cast, te_incompatible, tc_not_possible},
         {"constant Single to Double cast", single_, double_, realconstn, explicit_cast, te_convert_l1,
          tc_real_2_real}},
        {m_delphi});
}

TEST_F(DefCmp, StringsRateByKindCodePageAndSourceNode) {
  tstringdef* short10 = keep(tstringdef::construct_short(10, false));
  tstringdef* cp1252 = keep(tstringdef::construct_ansi(1252, false));
  tstringdef* cp1251 = keep(tstringdef::construct_ansi(1251, false));
  tstringdef* unicode_other_page = keep(tstringdef::construct_unicode(false));
  // The constructor takes no code page, so the second unicode string gets its different page by
  // hand after it is made.
  unicode_other_page->code_page = 1201;
  tarraydef* chars = array(0, 9, char_);
  // 300 elements are more than the 255 characters a ShortString holds, while the array of 10 above
  // fits. An AnsiString target accepts both lengths.
  tarraydef* big_chars = array(0, 299, char_);
  // Between ansistrings the target page sets the rating: from 1252, UTF-8 is l1, the default page
  // l2 and another fixed page l3. The raw string counts as equal to a fixed page. A constant node
  // improves a short target: ShortString to string[10] is l1 for a variable and equal for a
  // constant.
  check({
      {"ShortString to string[10]", shortstr_, short10, nothingn, none, te_convert_l1, tc_string_2_string},
      {"short constant to string[10]", shortstr_, short10, stringconstn, none, te_equal, tc_equal},
      {"raw to code page 1252", rawstr_, cp1252, nothingn, none, te_equal, tc_equal},
      {"1252 to 1251", cp1252, cp1251, nothingn, none, te_convert_l3, tc_string_2_string},
      {"1252 to the default", cp1252, ansistr_, nothingn, none, te_convert_l2, tc_string_2_string},
      {"1252 to UTF-8", cp1252, utf8str_, nothingn, none, te_convert_l1, tc_string_2_string},
      {"ShortString to UTF-8", shortstr_, utf8str_, nothingn, none, te_convert_l2, tc_string_2_string},
      {"ShortString to the default ansi", shortstr_, ansistr_, nothingn, none, te_convert_l3, tc_string_2_string},
      {"AnsiString to UnicodeString", ansistr_, unicodestr_, nothingn, none, te_convert_l4, tc_string_2_string},
      {"UnicodeString to WideString", unicodestr_, widestr_, nothingn, none, te_convert_l1, tc_string_2_string},
      // No conversion leads from one code page of unicode strings to another.
      {"UnicodeString to one of another code page", unicodestr_, unicode_other_page, nothingn, none,
       te_incompatible, tc_not_possible},
      {"WideString to ShortString", widestr_, shortstr_, nothingn, none, te_convert_l3, tc_string_2_string},
      {"Char to ShortString", char_, shortstr_, nothingn, none, te_convert_l1, tc_char_2_string},
      {"WideChar to UnicodeString", widechar_, unicodestr_, nothingn, none, te_convert_l1, tc_char_2_string},
      {"PChar to AnsiString", pchar_, ansistr_, nothingn, none, te_convert_l2, tc_pchar_2_string},
      {"PWideChar to WideString", pwidechar_, widestr_, nothingn, none, te_convert_l1, tc_pwchar_2_string},
      {"char array to ShortString", chars, shortstr_, nothingn, none, te_convert_l1, tc_chararray_2_string},
      {"300 chars to ShortString", big_chars, shortstr_, nothingn, none, te_incompatible, tc_chararray_2_string},
      {"300 chars to AnsiString", big_chars, ansistr_, nothingn, none, te_convert_l1, tc_chararray_2_string},
      {"constant to AnsiString", chars, ansistr_, stringconstn, none, te_convert_l1, tc_string_2_string},
      {"constant to UnicodeString", chars, unicodestr_, stringconstn, none, te_convert_l3, tc_string_2_string},
  });
  // The same pair rated l2 above without a mode, so the refusal comes from m_tp7 alone.
  check({{"PChar to AnsiString in tp7", pchar_, ansistr_, nothingn, none, te_incompatible, tc_not_possible}},
        {m_tp7});
  // This is a local switch, and check() replaces just the mode switches. It therefore stays on for
  // both checks that follow and lifts the constant to AnsiString from l1 to equal.
  current_settings.local_switches.include(cs_refcountedstrings);
  check({{"constant to AnsiString, ref-counted", chars, ansistr_, stringconstn, none, te_equal, tc_string_2_string}});
  // With unicode strings as the default the preference turns round: a constant to UnicodeString
  // goes from l3 to equal, and to AnsiString it falls to l4. An overload taking UnicodeString
  // would then win over one taking AnsiString.
  check({{"constant to UnicodeString, unicode mode", chars, unicodestr_, stringconstn, none, te_equal,
          tc_string_2_string},
         {"constant to AnsiString, unicode mode", chars, ansistr_, stringconstn, none, te_convert_l4,
          tc_string_2_string}},
        {m_default_unicodestring});
}

TEST_F(DefCmp, ACodePageZeroStringEqualsTheSourceCodePage) {
  tstringdef* cp1252 = keep(tstringdef::construct_ansi(1252, false));
  // Setting the page alone changes nothing: the first check still sees two different pages, 0 and
  // 1252, and rates l3. The module switch included afterwards makes page 0 count as 1252.
  current_settings.source_code_page = 1252;
  check({{"without a source code page", ansistr_, cp1252, nothingn, none, te_convert_l3, tc_string_2_string}});
  current_settings.module_switches.include(cs_explicit_codepage);
  // The source code page makes the default ansistring type the module's own,
  // which this test has no module for; the equal case is decided before.
  check({{"with it", ansistr_, cp1252, nothingn, none, te_equal, tc_equal}});
}

TEST_F(DefCmp, PointersRateConstantsCharactersAndUntypedPointers) {
  tarraydef* chars = array(0, 9, char_);
  tarraydef* longints = array(0, 9, longint_);
  // Two separate pointer definitions with the same target, so that the match is found by comparing
  // what they point to. It rates equal and not exact, since the pointers themselves differ.
  tpointerdef* plongint = pointer(longint_);
  tpointerdef* plongint2 = pointer(longint_);
  // The typed pointer reaches the untyped one at l1, while the character pointer needs l2.
  // AnsiString to PChar takes an explicit cast. A Char constant converts to PChar, but an integer
  // constant converts to no pointer without a mode that allows it.
  check({
      {"string constant to PChar", chars, pchar_, stringconstn, none, te_convert_l2, tc_cstring_2_pchar},
      {"string constant to PWideChar", chars, pwidechar_, stringconstn, none, te_convert_l3, tc_cstring_2_pchar},
      {"zero-based array to pointer", longints, plongint, nothingn, none, te_convert_l1, tc_array_2_pointer},
      {"same pointed type", plongint, plongint2, nothingn, none, te_equal, tc_equal},
      {"typed to untyped", plongint, untyped_, nothingn, none, te_convert_l1, tc_equal},
      {"PChar to untyped", pchar_, untyped_, nothingn, none, te_convert_l2, tc_equal},
      {"untyped to PWideChar", untyped_, pwidechar_, nothingn, none, te_convert_l2, tc_equal},
      {"PChar to PLongInt", pchar_, plongint, nothingn, none, te_incompatible, tc_not_possible},
      {"Char constant to PChar", char_, pchar_, ordconstn, none, te_convert_l1, tc_cchar_2_pchar},
      {"Integer constant to pointer", longint_, plongint, ordconstn, none, te_incompatible, tc_not_possible},
      {"Integer to pointer cast", longint_, plongint, nothingn, explicit_cast, te_convert_l1, tc_int_2_int},
      {"AnsiString to PChar cast", ansistr_, pchar_, nothingn, explicit_cast, te_convert_l1, tc_ansistring_2_pchar},
      {"AnsiString to PChar", ansistr_, pchar_, nothingn, none, te_incompatible, tc_not_possible},
  });
  // The order of the two targets is swapped against the check above. There PChar was l2 and
  // PWideChar l3; with unicode strings as the default PWideChar is the better one.
  check({{"string constant to PWideChar", chars, pwidechar_, stringconstn, none, te_convert_l2, tc_cstring_2_pchar},
         {"string constant to PChar", chars, pchar_, stringconstn, none, te_convert_l3, tc_cstring_2_pchar}},
        {m_default_unicodestring});
  // Delphi mode allows this conversion at l5, so nearly any other conversion is preferred to it.
  check({{"Integer constant to pointer", longint_, plongint, ordconstn, none, te_convert_l5, tc_cord_2_pointer}},
        {m_delphi});
}

TEST_F(DefCmp, ArraysRateOpenDynamicConstructorAndBitPackedCases) {
  tarraydef* static_bools = array(0, 9, boolean_);
  tarraydef* packed_bools = array(0, 9, boolean_);
  // Packing changes how Booleans are stored, so the packed array does not match the normal one.
  // The character arrays below do match, because a Char takes 8 bits in either form.
  packed_bools->array_options.include(ado_IsBitPacked);
  tarraydef* packed_chars = array(0, 9, char_);
  packed_chars->array_options.include(ado_IsBitPacked);
  tarraydef* chars = array(0, 9, char_);
  tarraydef* same_shape = array(0, 9, boolean_);
  tarraydef* open_longint = open_array(longint_);
  // The element is another LongInt definition with the same range, so the two open arrays can
  // match only by comparing their element types.
  tarraydef* open_longint2 = open_array(ord(s32bit, sv(INT32_MIN), sv(INT32_MAX)));
  tarraydef* dyn_longint = special_array(ado_IsDynamicArray, longint_);
  tarraydef* dyn_longint2 = special_array(ado_IsDynamicArray, longint_);
  tarraydef* constructor = special_array(ado_IsConstructor, byte_);
  // An empty array constructor has void as its element type. Against a dynamic array it rates l2,
  // better than the l3 of the Byte constructor, whose elements must be converted.
  tarraydef* empty_constructor = special_array(ado_IsConstructor, void_);
  tarraydef* static_longints = array(0, 4, longint_);
  // The options can change a result completely: a static array equals an open one in a plain
  // comparison and is refused with cdo_parameter. The constructor of Bytes prefers an open array
  // of LongInt (l2) to a dynamic one (l3).
  check({
      {"bit-packed against normal", packed_bools, static_bools, nothingn, {cdo_check_operator}, te_incompatible,
       tc_not_possible},
      {"bit-packed chars like normal chars", packed_chars, chars, nothingn, none, te_equal, tc_equal},
      {"element to open array", longint_, open_longint, nothingn, none, te_convert_l3, tc_elem_2_openarray},
      {"dynamic to open", dyn_longint, open_longint, nothingn, none, te_convert_l2, tc_dynarray_2_openarray},
      {"open to open, other definition", open_longint2, open_longint, nothingn, none, te_equal, tc_equal},
      {"dynamic to dynamic", dyn_longint2, dyn_longint, nothingn, none, te_equal, tc_equal},
      {"static to open", static_longints, open_longint, nothingn, none, te_equal, tc_equal},
      {"static to open parameter", static_longints, open_longint, nothingn, {cdo_parameter}, te_incompatible,
       tc_not_possible},
      {"Byte constructor to dynamic", constructor, dyn_longint, nothingn, none, te_convert_l3,
       tc_arrayconstructor_2_dynarray},
      {"empty constructor to dynamic", empty_constructor, dyn_longint, nothingn, none, te_convert_l2,
       tc_arrayconstructor_2_dynarray},
      {"Byte constructor to open", constructor, open_longint, nothingn, none, te_convert_l2, tc_int_2_int},
      {"same shape", same_shape, static_bools, nothingn, none, te_equal, tc_equal},
      {"string to char array", shortstr_, chars, nothingn, none, te_convert_l1, tc_string_2_chararray},
      {"Char to char array", char_, chars, nothingn, none, te_convert_l2, tc_char_2_chararray},
      {"untyped pointer to dynamic", untyped_, dyn_longint, nothingn, none, te_convert_l1, tc_equal},
  });
  // Delphi mode does not accept two array definitions because they have the same bounds and
  // elements, which is enough without it.
  check({{"same shape in delphi", same_shape, static_bools, nothingn, none, te_incompatible, tc_not_possible}},
        {m_delphi});
}

TEST_F(DefCmp, SetsEnumerationsAndFiles) {
  tenumdef* colours = enumeration(0, 2);
  // some_colours is based on colours and converts to it at l1. fruit has the same bounds as
  // colours but no base, so neither it nor a set of it converts without a cast.
  tenumdef* some_colours = enumeration(1, 2, colours);
  tenumdef* fruit = enumeration(0, 2);
  tsetdef* set_of_colours = set_of(colours, 2);
  tsetdef* set_of_colours2 = set_of(colours, 2);
  tsetdef* set_of_some = set_of(some_colours, 2);
  tsetdef* set_of_fruit = set_of(fruit, 2);
  tsetdef* empty_set = set_of(nullptr, 0);
  tsetdef* set_of_byte = set_of(byte_, 255);
  // The bound of 255 makes this set as large as the set of Byte. Their elements are both integers,
  // and the sets convert at l1 without being equal.
  tsetdef* set_of_word_range = set_of(word_, 255);
  tarraydef* constructor = special_array(ado_IsConstructor, byte_);
  tdef* text = keep(create<tfiledef>(ft_text, nullptr));
  tdef* text2 = keep(create<tfiledef>(ft_text, nullptr));
  tdef* typed = keep(create<tfiledef>(ft_typed, longint_));
  tdef* untyped_file = keep(create<tfiledef>(ft_untyped, nullptr));
  // The formal type in the last case takes any of the sources tried here at l6, the lowest of the
  // conversion levels, so that a typed parameter is preferred. Files match by kind: typed converts
  // to untyped, but text does not convert to typed.
  check({
      {"same element type", set_of_colours2, set_of_colours, nothingn, none, te_equal, tc_equal},
      {"sub-enumeration set", set_of_some, set_of_colours, nothingn, none, te_convert_l1, tc_set_to_set},
      {"other enumeration", set_of_fruit, set_of_colours, nothingn, none, te_incompatible, tc_not_possible},
      {"empty set", empty_set, set_of_colours, nothingn, none, te_convert_l1, tc_set_to_set},
      {"integer family", set_of_word_range, set_of_byte, nothingn, none, te_convert_l1, tc_set_to_set},
      {"constructor to set", constructor, set_of_byte, nothingn, none, te_convert_l1, tc_arrayconstructor_2_set},
      {"sub-enumeration", some_colours, colours, nothingn, none, te_convert_l1, tc_int_2_int},
      {"other enumeration", fruit, colours, nothingn, none, te_incompatible, tc_not_possible},
      {"other enumeration cast", fruit, colours, nothingn, explicit_cast, te_convert_l1, tc_int_2_int},
      {"Integer to enumeration", longint_, colours, nothingn, none, te_incompatible, tc_not_possible},
      {"enumeration to Integer cast", colours, longint_, nothingn, explicit_cast, te_convert_l1, tc_int_2_int},
      {"text to text", text2, text, nothingn, none, te_equal, tc_equal},
      {"typed to untyped file", typed, untyped_file, nothingn, none, te_convert_l1, tc_equal},
      {"text to typed file", text, typed, nothingn, none, te_incompatible, tc_not_possible},
      {"anything to formal", longint_, keep(create<tformaldef>(false)), nothingn, none, te_convert_l6, tc_equal},
  });
  // The family is wider than equality: Byte and Int64 belong together, and so do a sub-enumeration
  // and its base. Char and WideChar do not, although they convert to each other. A null definition
  // gives false.
  EXPECT_TRUE(same_ordinal_family(byte_, int64_));
  EXPECT_TRUE(same_ordinal_family(some_colours, colours));
  EXPECT_FALSE(same_ordinal_family(char_, widechar_));
  EXPECT_FALSE(same_ordinal_family(byte_, nullptr));
}

TEST_F(DefCmp, VariantsNeedTheirOptionExceptTowardsEnumerations) {
  tenumdef* colours = enumeration(0, 2);
  tdef* variant = keep(create<tvariantdef>(vt_normalvariant));
  tdef* olevariant = keep(create<tvariantdef>(vt_olevariant));
  tarraydef* dyn = special_array(ado_IsDynamicArray, longint_);
  const tcompare_defs_options variants{cdo_allow_variant};
  // The direction matters. Variant to enumeration and variant to dynamic array work without the
  // option, while the conversions into a variant tried here need cdo_allow_variant.
  check({
      {"variant to enumeration", variant, colours, nothingn, none, te_convert_l1, tc_variant_2_enum},
      {"enumeration to variant", colours, variant, nothingn, none, te_incompatible, tc_not_possible},
      {"enumeration to variant allowed", colours, variant, nothingn, variants, te_convert_l1, tc_enum_2_variant},
      {"dynamic array to variant", dyn, variant, nothingn, variants, te_convert_l1, tc_dynarray_2_variant},
      {"variant to dynamic array", variant, dyn, nothingn, none, te_convert_l1, tc_variant_2_dynarray},
      {"ole to normal", olevariant, variant, nothingn, variants, te_convert_l1, tc_equal},
  });
}

// An operator search that finds one routine and counts its calls.
tprocdef* found_operator = nullptr;
int operator_searches = 0;
// The arguments are ignored, so the result depends on found_operator alone. A test that uses this
// must set that pointer and clear the counter itself.
tprocdef* search_operator(tdef*, tdef*, bool) {
  ++operator_searches;
  return found_operator;
}

TEST_F(DefCmp, TheOperatorSearchRunsOnlyWhenAskedAndNotForInternalConversions) {
  // The routine belongs to the unit's table. It just has to be a recognisable pointer, as its
  // signature is not looked at by the stub search.
  found_operator = routine();
  conversion_operator_search = search_operator;
  tdef* variant = keep(create<tvariantdef>(vt_normalvariant));
  struct tsearchcase {
    const char* what;
    tdef* from;
    tdef* to;
    tcompare_defs_options options;
    bool searched;
  };
  // The option that starts the search differs by operand. The ordinals need cdo_check_operator.
  // For a variant and a string, cdo_check_operator is not enough, while cdo_allow_variant alone
  // leads to the search. cdo_internal suppresses the search even when it is asked for.
  const tsearchcase cases[] = {
      {"not asked", longint_, boolean_, {}, false},
      {"asked", longint_, boolean_, {cdo_check_operator}, true},
      {"internal", longint_, boolean_, {cdo_check_operator, cdo_internal}, false},
      {"variant without the option", variant, shortstr_, {cdo_check_operator}, false},
      {"variant with the option", variant, shortstr_, {cdo_allow_variant}, true},
      {"two variants", variant, keep(create<tvariantdef>(vt_olevariant)), {cdo_check_operator}, false},
  };
  for (const tsearchcase& c : cases) {
    operator_searches = 0;
    tconverttype conversion = tc_none;
    tprocdef* op = nullptr;
    const tequaltype r = rate_type_conversion_full(c.from, c.to, nothingn, conversion, op, c.options);
    // Exactly one call is expected where a search is due, so a comparison that searches twice for
    // one pair fails as well. Without a search the operator output must stay null.
    EXPECT_EQ(operator_searches, c.searched ? 1 : 0) << c.what;
    EXPECT_EQ(r, c.searched ? te_convert_operator : te_incompatible) << c.what;
    EXPECT_EQ(op, c.searched ? found_operator : nullptr) << c.what;
  }
  // A bit-packed mismatch is refused before any search.
  tarraydef* packed = array(0, 9, boolean_);
  packed->array_options.include(ado_IsBitPacked);
  operator_searches = 0;
  tconverttype conversion = tc_none;
  tprocdef* op = nullptr;
  EXPECT_EQ(rate_type_conversion_full(packed, array(0, 9, boolean_), nothingn, conversion, op, {cdo_check_operator}),
            te_incompatible);
  EXPECT_EQ(operator_searches, 0);
  // The routine is freed with the unit at the end of the test, and this global would otherwise
  // keep pointing at it.
  found_operator = nullptr;
}

TEST_F(DefCmp, ClassesDeriveThroughTheirParents) {
  tobjectdef* base = object(odt_class);
  tobjectdef* derived = object(odt_class, base);
  tobjectdef* grandchild = object(odt_class, derived);
  tobjectdef* other = object(odt_class);
  tobjectdef* intf = object(odt_interfacecom);
  tpointerdef* pbase = pointer(base);
  tpointerdef* pderived = pointer(derived);
  tdef* classref_base = keep(create<tclassrefdef>(base));
  tdef* classref_derived = keep(create<tclassrefdef>(derived));
  tdef* variant = keep(create<tvariantdef>(vt_normalvariant));
  // The ancestor is two levels up and the rating is l3, which ranks it below the l1 of a nil.
  // Pointers and class references follow their classes in one direction; a class reference to a
  // descendant needs an explicit cast.
  check({
      {"descendant to ancestor", grandchild, base, nothingn, none, te_convert_l3, tc_equal},
      {"ancestor to descendant", base, derived, nothingn, none, te_incompatible, tc_not_possible},
      {"unrelated", other, base, nothingn, none, te_incompatible, tc_not_possible},
      {"nil to class", untyped_, base, niln, none, te_convert_l1, tc_equal},
      {"pointer to descendant", pderived, pbase, nothingn, none, te_convert_l1, tc_equal},
      {"class to untyped pointer", base, untyped_, nothingn, none, te_convert_l2, tc_equal},
      {"class reference to ancestor's", classref_derived, classref_base, nothingn, none, te_convert_l1, tc_equal},
      {"class reference to descendant's", classref_base, classref_derived, nothingn, none, te_incompatible,
       tc_not_possible},
      {"class reference cast", classref_base, classref_derived, nothingn, explicit_cast, te_convert_l1, tc_equal},
      {"variant to COM interface", variant, intf, nothingn, none, te_convert_l2, tc_variant_2_interface},
      {"COM interface to variant", intf, variant, nothingn, {cdo_allow_variant}, te_convert_l1,
       tc_interface_2_variant},
  });
  // These conversions between classes and untyped pointers or integers are checked in Delphi mode.
  // The two that involve an integer also need the explicit option there.
  check({{"untyped pointer to class", untyped_, base, nothingn, none, te_convert_l2, tc_equal},
         {"Integer to class cast", longint_, base, nothingn, explicit_cast, te_convert_l1, tc_int_2_int},
         {"class to Integer cast", base, longint_, nothingn, explicit_cast, te_convert_l1, tc_int_2_int}},
        {m_delphi});
  EXPECT_TRUE(type_derives_from(grandchild, base));
  EXPECT_FALSE(type_derives_from(base, grandchild));
  EXPECT_FALSE(type_derives_from(base, longint_));
  // The arguments are in the opposite order to type_derives_from: the ancestor comes first here
  // and second there. Swapping them compiles and gives the wrong answer.
  EXPECT_TRUE(type_equal_or_derived(base, derived));
  EXPECT_FALSE(type_equal_or_derived(derived, base));
  // The list is cleared so that the comparison below sees just the error of this call, which both
  // throws and records its number.
  internal_errors.clear();
  EXPECT_THROW(type_derives_from(nullptr, base), std::exception);
  EXPECT_EQ(internal_errors, std::vector<std::int32_t>{2013102303});
}

TEST_F(DefCmp, ClassesConvertToTheInterfacesThatTheyOrTheirAncestorsImplement) {
  // The entry is returned so that a test can check that the search finds this very object and not
  // another entry for the same interface.
  auto implement = [](tobjectdef* cls, tobjectdef* intf) {
    auto* entry = create<TImplementedInterface>(intf);
    cls->implemented_interfaces->append(entry);
    return entry;
  };
  tobjectdef* icom = object(odt_interfacecom);
  tobjectdef* icorba = object(odt_interfacecorba);
  tobjectdef* ibase = object(odt_interfacecom);
  // iderived extends ibase, but a class that lists iderived does not thereby list ibase. The case
  // with ibase below is therefore incompatible.
  tobjectdef* iderived = object(odt_interfacecom, ibase);
  tobjectdef* base = object(odt_class);
  TImplementedInterface* com_entry = implement(base, icom);
  implement(base, icorba);
  tobjectdef* derived = object(odt_class, base);
  implement(derived, iderived);
  tobjectdef* plain = object(odt_class);
  tobjectdef* protocol = object(odt_objcprotocol);
  tobjectdef* nsclass = object(odt_objcclass);
  implement(nsclass, protocol);
  tobjectdef* nssub = object(odt_objcclass, nsclass);
  tobjectdef* jintf = object(odt_interfacejava);
  tobjectdef* jclass = object(odt_javaclass);
  implement(jclass, jintf);
  // An Objective-C class listing a COM interface does not convert to it.
  tobjectdef* odd = object(odt_objcclass);
  implement(odd, icom);
  // Classes reach COM and CORBA interfaces by tc_class_2_intf, while Objective-C protocols and
  // Java interfaces need no change of the value and give tc_equal. In each family the rating is
  // l2, and an ancestor's entry counts as much as the class's own.
  check({
      {"class to its COM interface", base, icom, nothingn, none, te_convert_l2, tc_class_2_intf},
      {"class to its CORBA interface", base, icorba, nothingn, none, te_convert_l2, tc_class_2_intf},
      {"descendant to an ancestor's interface", derived, icom, nothingn, none, te_convert_l2, tc_class_2_intf},
      {"class to its own interface", derived, iderived, nothingn, none, te_convert_l2, tc_class_2_intf},
      {"an interface's ancestor is no entry", derived, ibase, nothingn, none, te_incompatible, tc_not_possible},
      {"ancestor to a descendant's interface", base, iderived, nothingn, none, te_incompatible, tc_not_possible},
      {"class implementing nothing", plain, icom, nothingn, none, te_incompatible, tc_not_possible},
      {"Objective-C class to its protocol", nsclass, protocol, nothingn, none, te_convert_l2, tc_equal},
      {"its descendant to the protocol", nssub, protocol, nothingn, none, te_convert_l2, tc_equal},
      {"Java class to its interface", jclass, jintf, nothingn, none, te_convert_l2, tc_equal},
      {"Objective-C class to a COM interface", odd, icom, nothingn, none, te_incompatible, tc_not_possible},
  });

  // The entry search looks at the class's own list only.
  EXPECT_EQ(implemented_interface_entry_for(base, icom), com_entry);
  // This differs from the check above, where derived converts to icom. The conversion walks up to
  // the ancestors, so code that needs the entry itself must repeat the search for each parent.
  EXPECT_EQ(implemented_interface_entry_for(derived, icom), nullptr);
  EXPECT_EQ(implemented_interface_entry_for(icom, icom), nullptr) << "interfaces keep no list";
  // A null class and a null interface have error numbers of their own, so the number tells which
  // argument was missing.
  EXPECT_EQ(internal_error_of([&] { implemented_interface_entry_for(nullptr, icom); }), 2013102301);
  EXPECT_EQ(internal_error_of([&] { implemented_interface_entry_for(base, nullptr); }), 2013102302);
}

TEST_F(DefCmp, GenericParameterTypesMatchUnlessStrict) {
  tdef* t = keep(cundefineddef->construct(false));
  tdef* u = keep(cundefineddef->construct(false));
  // An undefined type matches as exact against another one and even against LongInt, so it never
  // makes an overload worse. With cdo_strict_undefined_check two different undefined types no
  // longer match.
  check({{"two generic parameters", t, u, nothingn, none, te_exact, tc_equal},
         {"generic parameter and Integer", t, longint_, nothingn, none, te_exact, tc_equal},
         {"strict", t, u, nothingn, {cdo_strict_undefined_check}, te_incompatible, tc_not_possible}});
}

TEST_F(DefCmp, ObjectiveCIdsAndClassPointers) {
  tobjectdef* nsobject = object(odt_objcclass);
  tobjectdef* nsview = object(odt_objcclass, nsobject);
  tobjectdef* copying = object(odt_objcprotocol);
  tobjectdef* mutable_copying = object(odt_objcprotocol);
  // The protocols form a chain: deeper lists mutable_copying, which lists copying. The conversion
  // from deeper to copying has to follow two lists to succeed, and it rates l3.
  mutable_copying->implemented_interfaces->append(create<TImplementedInterface>(copying));
  tobjectdef* deeper = object(odt_objcprotocol);
  deeper->implemented_interfaces->append(create<TImplementedInterface>(mutable_copying));
  tobjectdef* pascal_class = object(odt_class);
  tdef* view_class = keep(create<tclassrefdef>(nsview));
  tdef* pascal_classref = keep(create<tclassrefdef>(pascal_class));
  // Stand-ins for the types of the Objective-C unit: pointers to unrelated
  // types, so that only their identity can relate them.
  tpointerdef* id = pointer(byte_);
  tpointerdef* class_pointer = pointer(word_);
  // The comparison recognises these two types through the globals, so they must be set before the
  // first check. The base test fixture of this class does not set them.
  objc_id_type = id;
  objc_class_pointer_type = class_pointer;
  // The special treatment covers Objective-C objects alone: the Pascal class and its class
  // reference are refused in both directions they are tried. The id converts back to a class or
  // protocol at l2 and to a class reference at l1, but the class pointer does not convert to a
  // class.
  check({
      {"id to class pointer", id, class_pointer, nothingn, none, te_convert_l2, tc_equal},
      {"class pointer to id", class_pointer, id, nothingn, none, te_convert_l2, tc_equal},
      {"class to id", nsview, id, nothingn, none, te_convert_l2, tc_equal},
      {"protocol to id", copying, id, nothingn, none, te_convert_l2, tc_equal},
      {"class reference to class pointer", view_class, class_pointer, nothingn, none, te_convert_l2, tc_equal},
      {"class reference to id", view_class, id, nothingn, none, te_convert_l2, tc_equal},
      {"Pascal class to id", pascal_class, id, nothingn, none, te_incompatible, tc_not_possible},
      {"Pascal class reference to class pointer", pascal_classref, class_pointer, nothingn, none, te_incompatible,
       tc_not_possible},
      {"id to class", id, nsview, nothingn, none, te_convert_l2, tc_equal},
      {"id to protocol", id, copying, nothingn, none, te_convert_l2, tc_equal},
      {"id to class reference", id, view_class, nothingn, none, te_convert_l1, tc_equal},
      {"id to Pascal class", id, pascal_class, nothingn, none, te_incompatible, tc_not_possible},
      {"class pointer to class", class_pointer, nsview, nothingn, none, te_incompatible, tc_not_possible},
      {"protocol to the one it extends", deeper, copying, nothingn, none, te_convert_l3, tc_equal},
      {"protocol to one that extends it", copying, deeper, nothingn, none, te_incompatible, tc_not_possible},
  });
  EXPECT_TRUE(type_derives_from(nsview, id));
  EXPECT_TRUE(type_derives_from(copying, id));
  EXPECT_FALSE(type_derives_from(pascal_class, id));
  // The relation runs one way. A class or protocol derives from the id type, but the id derives
  // from no class, although it converts to one.
  EXPECT_FALSE(type_derives_from(id, nsview));
  // DefCmp's TearDown frees the two pointers without clearing these globals, so it is done here.
  // It also allows the last check: without a known id type the same pair is refused, which shows
  // that the match above rested on the global.
  objc_id_type = nullptr;
  objc_class_pointer_type = nullptr;
  check({{"no id type: class to pointer", nsview, id, nothingn, none, te_incompatible, tc_not_possible}});
}

TEST_F(DefCmp, FormalForeignClassesAreTheirFullDeclarations) {
  // Each call makes a new definition, so no pair below can match by being the same object. Without
  // a package the path is left null, and two null paths count as the same package.
  auto named = [&](tobjecttyp kind, const char* name, bool formal, const char* package = nullptr) {
    tobjectdef* def = keep(create<tobjectdef>(kind, shortstring(name), nullptr, false));
    if (formal) def->object_options.include(oo_is_formal);
    def->package_path = package == nullptr ? pshortstring() : pshortstring(package);
    return def;
  };
  // At least one side must be formal: two full declarations of one name remain different classes.
  // The name, the kind and, for Java, the package must agree too, and the rule does not extend to
  // Pascal classes.
  struct derivation_case {
    const char* what;
    tobjectdef* def;
    tobjectdef* ancestor;
    bool derives;
  } cases[] = {
      {"formal and full Objective-C class", named(odt_objcclass, "NSVIEW", true),
       named(odt_objcclass, "NSVIEW", false), true},
      {"two full declarations", named(odt_objcclass, "NSVIEW", false), named(odt_objcclass, "NSVIEW", false), false},
      {"another name", named(odt_objcclass, "NSVIEW", true), named(odt_objcclass, "NSWINDOW", false), false},
      {"another kind", named(odt_objcclass, "NSCOPYING", true), named(odt_objcprotocol, "NSCOPYING", false), false},
      {"Java classes of one package", named(odt_javaclass, "JLOBJECT", true, "java/lang"),
       named(odt_javaclass, "JLOBJECT", false, "java/lang"), true},
      {"Java classes of other packages", named(odt_javaclass, "JLOBJECT", true, "java/lang"),
       named(odt_javaclass, "JLOBJECT", false, "java/util"), false},
      {"Java classes without packages", named(odt_javaclass, "JLOBJECT", true),
       named(odt_javaclass, "JLOBJECT", false), true},
      {"formal Pascal classes are just classes", named(odt_class, "TTHING", true), named(odt_class, "TTHING", false),
       false},
  };
  for (const derivation_case& c : cases) EXPECT_EQ(type_derives_from(c.def, c.ancestor), c.derives) << c.what;
}

TEST_F(DefCmp, RecordsAndStringsDeriveFromJavaBaseClassesOnlyOnJavaTargets) {
  auto* record = keep(create<trecorddef>("TREC", create<trecordsymtable>("TREC", 0, 1, 8)));
  // The globals are given separate, unrelated Java classes. A match can therefore come from the
  // rule for that global and not from one class being the parent of another.
  java_jlobject_type = object(odt_javaclass);
  java_base_record_type = object(odt_javaclass);
  java_ansistring_class_type = object(odt_javaclass);
  tobjectdef* jlstring = object(odt_javaclass);
  java_jlstring_type = jlstring;
  tobjectdef* unrelated = object(odt_javaclass);
  // Records have two possible bases, the base object and the base record. Unicode and wide strings
  // go with the string class and ansistrings with their own class, while a short string has none,
  // not even the base object.
  struct derivation_case {
    const char* what;
    tdef* def;
    tdef* ancestor;
    bool derives;
  } cases[] = {
      {"record from the base object", record, java_jlobject_type, true},
      {"record from the base record", record, java_base_record_type, true},
      {"record from another class", record, unrelated, false},
      {"unicode string from the base object", unicodestr_, java_jlobject_type, true},
      {"wide string from the string class", widestr_, jlstring, true},
      {"unicode string from the ansistring class", unicodestr_, java_ansistring_class_type, false},
      {"ansistring from the base object", ansistr_, java_jlobject_type, true},
      {"ansistring from the ansistring class", ansistr_, java_ansistring_class_type, true},
      {"ansistring from the string class", ansistr_, jlstring, false},
      {"short string from the base object", shortstr_, java_jlobject_type, false},
  };
  const tsystem saved = target_system.system;
  // The target is changed for the first loop alone. The second loop runs the same pairs on the
  // saved target and expects each of them to fail, including those that just succeeded.
  target_system.system = system_jvm_java32;
  for (const derivation_case& c : cases) EXPECT_EQ(type_derives_from(c.def, c.ancestor), c.derives) << c.what;
  target_system.system = saved;
  for (const derivation_case& c : cases) EXPECT_FALSE(type_derives_from(c.def, c.ancestor)) << c.what;
  // The globals set above refer to definitions that are about to be freed, and DefCmp's own
  // TearDown does not clear them.
  forget_well_known_definitions();
}

TEST_F(DefCmp, NilAndRoutinesToRoutineVariables) {
  tprocvardef* plain = procvar();
  tprocvardef* method = procvar();
  method->routine_options.include(po_methodpointer);
  tprocvardef* same = procvar();
  tprocdef* proc = routine();
  // Nil arrives with the untyped pointer type, and the node kind marks it as nil. A method
  // variable needs its own conversion kind for it. "method to plain" is refused but still reports
  // tc_proc_2_procvar, so the kind alone must not be read as success.
  check({
      {"nil to plain", untyped_, plain, niln, none, te_convert_l1, tc_equal},
      {"nil to method", untyped_, method, niln, none, te_convert_l1, tc_nil_2_methodprocvar},
      {"same signature", same, plain, nothingn, none, te_equal, tc_equal},
      {"method to plain", method, plain, nothingn, none, te_incompatible, tc_proc_2_procvar},
      {"routine outside tp_procvar", proc, plain, nothingn, none, te_incompatible, tc_not_possible},
  });
  // A routine used as a value converts in m_tp_procvar mode, where the untyped pointer is still
  // refused. That one needs m_pointer_2_procedure, as the next check shows.
  check({{"routine", proc, plain, nothingn, none, te_convert_l1, tc_proc_2_procvar},
         {"untyped pointer", untyped_, plain, nothingn, none, te_incompatible, tc_not_possible}},
        {m_tp_procvar});
  check({{"untyped pointer", untyped_, plain, nothingn, none, te_convert_l1, tc_equal}}, {m_pointer_2_procedure});
}

TEST_F(DefCmp, RoutinesMatchRoutineVariablesOnKindNestingConventionAndResult) {
  tprocvardef* plain = procvar();
  tprocvardef* nested_var = procvar(3);
  tprocvardef* cdecl_var = procvar();
  cdecl_var->calling_convention = pocall_cdecl;
  tprocvardef* function_var = procvar();
  function_var->result_def = longint_;
  tprocvardef* block = procvar();
  block->routine_options.include(po_is_block);
  tprocdef* proc = routine();
  tprocdef* nested = routine(3);
  tprocdef* nested_cc = routine(3);
  // The nesting level is the same as that of the other nested routine; this option alone is what
  // makes it equal to the nested variable instead of incompatible.
  nested_cc->routine_options.include(po_delphi_nested_cc);
  tprocdef* iocheck = routine();
  iocheck->routine_options.include(po_iocheck);
  struct tcase {
    const char* what;
    tabstractprocdef* d1;
    tabstractprocdef* d2;
    tequaltype rating;
  };
  // A plain routine fits a nested variable or a block, but at l1, so a variable of its exact kind
  // is preferred. The reverse fails: a nested routine is refused by a plain variable. A null
  // routine gives te_incompatible.
  const tcase cases[] = {
      {"plain routine", proc, plain, te_equal},
      {"plain routine to nested variable", proc, nested_var, te_convert_l1},
      {"nested routine", nested, nested_var, te_incompatible},
      {"nested routine with its convention", nested_cc, nested_var, te_equal},
      {"nested routine to plain variable", nested_cc, plain, te_incompatible},
      {"other calling convention", proc, cdecl_var, te_incompatible},
      {"other result", proc, function_var, te_incompatible},
      {"other options", iocheck, plain, te_incompatible},
      {"to a block", proc, block, te_convert_l1},
      {"nil", nullptr, plain, te_incompatible},
  };
  // Nested routines are addressed with their frame only with nested
  // routine variables.
  current_settings.mode_switches.include(m_nested_procvars);
  for (const tcase& c : cases)
    EXPECT_EQ(rating_name(rate_routine_against_procvar(c.d1, c.d2, false)), std::string(rating_name(c.rating)))
        << c.what;
}

// ---------------------------------------------------------------------------
// Parameter lists

TEST_F(DefCmp, ParameterListsCompareKindsDefaultsAndUniqueTypes) {
  // These are symbols, not definitions, but keep() takes them as well, since it stores plain
  // objects.
  tconstsym* seven = keep(tconstsym::construct_ordinal("SEVEN", constord, sv(7), longint_));
  tconstsym* eight = keep(tconstsym::construct_ordinal("EIGHT", constord, sv(8), longint_));
  // The range is that of longint_, so df_unique is the one difference between the two. That is
  // enough to make the parameter lists incompatible.
  torddef* unique = ord(s32bit, sv(INT32_MIN), sv(INT32_MAX));
  unique->options.include(df_unique);
  // spez and types run in parallel and must have the same length, since the loop below counts
  // types and indexes both. defaults may be shorter, and a null entry also means no default, so
  // {nullptr, seven} gives one to the second parameter alone.
  struct tlist {
    std::vector<tvarspez> spez = {};
    std::vector<tdef*> types = {};
    std::vector<tconstsym*> defaults = {};  // shorter than the parameters: no default
  };
  // Each list gets a routine of its own, which the unit's table frees, so the returned list stays
  // valid to the end of the test. For an empty description no parameter is added, and the list is
  // what the new routine had.
  auto make = [&](const tlist& l) {
    tprocdef* def = routine();
    for (std::size_t i = 0; i < l.types.size(); ++i) {
      tparavarsym* p = add_parameter(def, l.spez[i], l.types[i]);
      if (i < l.defaults.size()) p->default_const = l.defaults[i];
    }
    return def->parameters;
  };
  struct tcase {
    const char* what;
    tlist a;
    tlist b;
    tcompare_paras_type compare;
    tcompare_paras_options options;
    tequaltype rating;
  };
  // The order of the two lists matters with cpo_comparedefaultvalue: a default in the first list
  // with none in the second is exact, the reverse is incompatible. Kinds are compared more loosely
  // by cp_value_equal_const, where const equals value, than by cp_all. Byte to LongInt is a
  // conversion under cp_none_ but is refused under cp_procvar.
  const tcase cases[] = {
      {"two empty lists", {}, {}, cp_all, {}, te_exact},
      {"default allowed", {{vs_value}, {longint_}}, {{vs_value, vs_value}, {longint_, longint_}, {nullptr, seven}},
       cp_value_equal_const, {cpo_allowdefaults}, te_exact},
      {"default not allowed", {{vs_value}, {longint_}}, {{vs_value, vs_value}, {longint_, longint_}, {nullptr, seven}},
       cp_value_equal_const, {}, te_incompatible},
      {"var against value", {{vs_var}, {longint_}}, {{vs_value}, {longint_}}, cp_value_equal_const, {}, te_incompatible},
      {"const against value", {{vs_const}, {longint_}}, {{vs_value}, {longint_}}, cp_value_equal_const, {}, te_exact},
      {"const against value, all", {{vs_const}, {longint_}}, {{vs_value}, {longint_}}, cp_all, {}, te_incompatible},
      {"kinds ignored", {{vs_var}, {longint_}}, {{vs_value}, {longint_}}, cp_all, {cpo_ignorevarspez}, te_exact},
      {"unique copy", {{vs_value}, {unique}}, {{vs_value}, {longint_}}, cp_none_, {}, te_incompatible},
      {"conversion", {{vs_value}, {byte_}}, {{vs_value}, {longint_}}, cp_none_, {}, te_convert_l1},
      {"conversion for a routine variable", {{vs_value}, {byte_}}, {{vs_value}, {longint_}}, cp_procvar, {},
       te_incompatible},
      {"header without defaults against forward with", {{vs_value}, {longint_}, {seven}},
       {{vs_value}, {longint_}}, cp_all, {cpo_comparedefaultvalue}, te_exact},
      {"the reverse", {{vs_value}, {longint_}}, {{vs_value}, {longint_}, {seven}}, cp_all, {cpo_comparedefaultvalue},
       te_incompatible},
      {"different defaults", {{vs_value}, {longint_}, {seven}}, {{vs_value}, {longint_}, {eight}}, cp_all,
       {cpo_comparedefaultvalue}, te_incompatible},
      {"raw against code page", {{vs_value}, {rawstr_}}, {{vs_value}, {ansistr_}}, cp_all, {}, te_convert_l1},
      {"raw against code page, helper", {{vs_value}, {rawstr_}}, {{vs_value}, {ansistr_}}, cp_all, {cpo_rtlproc},
       te_equal},
  };
  for (const tcase& c : cases)
    EXPECT_EQ(rating_name(rate_parameter_lists(make(c.a), make(c.b), c.compare, c.options)),
              std::string(rating_name(c.rating)))
        << c.what;
}

TEST_F(DefCmp, HiddenAndFramePointerParametersAreSkippedWhenAsked) {
  tprocdef* nested = routine(3);
  // The frame pointer carries both options, so either of the two ignore options skips it. Without
  // them the lists have two parameters against one and do not match.
  add_parameter(nested, vs_value, untyped_, {vo_is_parentfp, vo_is_hidden_para});
  add_parameter(nested, vs_value, longint_);
  tprocdef* plain = routine();
  add_parameter(plain, vs_value, longint_);
  EXPECT_EQ(rate_parameter_lists(nested->parameters, plain->parameters, cp_all, {}), te_incompatible);
  EXPECT_EQ(rate_parameter_lists(nested->parameters, plain->parameters, cp_all, {cpo_ignorehidden}), te_exact);
  EXPECT_EQ(rate_parameter_lists(nested->parameters, plain->parameters, cp_all, {cpo_ignoreframepointer}),
            te_exact);
}

TEST_F(DefCmp, AUnivParameterAcceptsATypeOfTheSameSizeWithAWarning) {
  tprocvardef* target = procvar();
  // The mark is put on the variable's parameter, not on the routine's. Single and LongInt are both
  // 4 bytes, which is what the rule needs; the Double tried further down has 8 and is refused.
  add_parameter(target, vs_value, longint_)->univ_para = true;
  tprocdef* proc = routine();
  add_parameter(proc, vs_value, single_);
  shown_messages.clear();
  EXPECT_EQ(rate_routine_against_procvar(proc, target, true), te_convert_l5);
  ASSERT_EQ(shown_messages.size(), 1u);
  EXPECT_EQ(shown_messages[0].number, 4095);
  shown_messages.clear();
  // The last argument controls the message and not the rating: the result is l5 either way, but
  // here nothing is shown. Tests that just want the rating pass false for that reason.
  EXPECT_EQ(rate_routine_against_procvar(proc, target, false), te_convert_l5);
  EXPECT_TRUE(shown_messages.empty());
  EXPECT_EQ(rate_parameter_lists(proc->parameters, target->parameters, cp_procvar, {cpo_ignoreuniv}),
            te_incompatible);
  tprocdef* wide = routine();
  add_parameter(wide, vs_value, double_);
  EXPECT_EQ(rate_routine_against_procvar(wide, target, true), te_incompatible);

  // A true result does not mean that the parameter is refused: Single against LongInt is true
  // here, yet the same pair was accepted above at l5.
  EXPECT_TRUE(univ_types_incompatible(single_, longint_));
  EXPECT_TRUE(univ_types_incompatible(shortstr_, ansistr_));
  EXPECT_FALSE(univ_types_incompatible(longint_, ansistr_));
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Searches of routine symbols, which rate their overloads with the comparison

class RoutineSearches : public DefCmp {
 protected:
  // An overload of sym with value parameters of the types, the result type
  // and the routine kind.
  tprocdef* overload(tprocsym* sym, std::vector<tdef*> types, tdef* result = nullptr,
                     tproctypeoption kind = potype_function) {
    // The overload is linked both ways: the routine knows its symbol and the symbol lists the
    // routine. The searches go through the list, in which overloads stand in the order of these
    // calls. Without a result type the routine has a null result_def.
    tprocdef* def = routine();
    for (tdef* t : types) add_parameter(def, vs_value, t);
    def->result_def = result;
    def->routine_kind = kind;
    def->routine_symbol = sym;
    sym->overloads->append(def);
    return def;
  }
  tprocsym* symbol() {
    // The symbol is inserted into the unit's table and is not passed to keep(), so the fixture's
    // own list does not free it.
    auto* sym = create<tprocsym>("F");
    unit_->insert_symbol(sym, false);
    return sym;
  }
};

TEST_F(RoutineSearches, MatchingRoutinesNeedEqualParametersAndResultUnlessConversionIsAllowed) {
  tprocsym* sym = symbol();
  tprocdef* on_byte = overload(sym, {byte_}, longint_);
  tprocdef* on_longint = overload(sym, {longint_, longint_}, longint_, potype_procedure);
  tprocdef* wanted = routine();
  // The wanted parameter is const and the overload's is a value, yet the search finds it: these
  // two kinds do not keep routines apart.
  add_parameter(wanted, vs_const, longint_);
  add_parameter(wanted, vs_value, longint_);
  // A null result type means that the result is not compared. The next call passes ShortString,
  // which LongInt does not convert to, and finds nothing although the parameters still match.
  EXPECT_EQ(sym->find_matching_routine(wanted->parameters, nullptr, {}), on_longint);
  EXPECT_EQ(sym->find_matching_routine(wanted->parameters, shortstr_, {}), nullptr) << "result does not convert";
  // on_longint matches by its parameters but was entered as a procedure, so a search for functions
  // passes over it.
  EXPECT_EQ(sym->find_matching_routine_of_kind(potype_function, wanted->parameters, nullptr, {}), nullptr);

  tprocdef* one_longint = routine();
  add_parameter(one_longint, vs_value, longint_);
  EXPECT_EQ(sym->find_matching_routine(one_longint->parameters, longint_, {}), nullptr) << "Byte is no LongInt";
  // cpo_allowconvert accepts the LongInt to Byte conversion in the parameter. In the following
  // call it covers the result as well, where LongInt is accepted for a wanted Byte.
  EXPECT_EQ(sym->find_matching_routine(one_longint->parameters, longint_, {cpo_allowconvert}), on_byte);
  EXPECT_EQ(sym->find_matching_routine_of_kind(potype_function, one_longint->parameters, byte_, {cpo_allowconvert}),
            on_byte);

  EXPECT_EQ(sym->find_routine_of_kind(potype_procedure), on_longint);
  EXPECT_EQ(sym->find_routine_of_kind(potype_operator), nullptr);
}

TEST_F(RoutineSearches, TheRoutineVariableMatchRatesWithTheComparison) {
  tprocsym* sym = symbol();
  // The Byte overload stands first in the list and would take a LongInt by conversion. A routine
  // variable needs equal parameters, so the search goes on to the second one.
  overload(sym, {byte_}, nullptr, potype_procedure);
  tprocdef* on_longint = overload(sym, {longint_}, nullptr, potype_procedure);
  tprocvardef* target = procvar();
  add_parameter(target, vs_value, longint_);
  EXPECT_EQ(sym->find_procvar_match(target), on_longint);
  tprocvardef* on_char = procvar();
  add_parameter(on_char, vs_value, char_);
  EXPECT_EQ(sym->find_procvar_match(on_char), nullptr);
}

TEST_F(RoutineSearches, ConversionOperatorsTakeTheBestSingleParameterAndRefuseAmbiguousShortStrings) {
  tprocsym* sym = symbol();
  tprocdef* from_byte = overload(sym, {byte_}, longint_, potype_operator);
  tprocdef* from_longint = overload(sym, {longint_}, longint_, potype_operator);
  // With two parameters this overload cannot be a conversion operator, even though its first
  // parameter fits a Byte exactly.
  overload(sym, {byte_, byte_}, longint_, potype_operator);
  // The rating starts at the best value, so the later checks prove that each call writes it, also
  // when it finds nothing and returns te_incompatible.
  tequaltype rating = te_exact;
  EXPECT_EQ(sym->find_conversion_operator(byte_, longint_, rating, false), from_byte);
  EXPECT_EQ(rating, te_exact);
  // No overload takes a Word. LongInt holds each of its values and rates l1, which beats the
  // narrowing to Byte.
  EXPECT_EQ(sym->find_conversion_operator(word_, longint_, rating, false), from_longint);
  EXPECT_EQ(rating, te_convert_l1);
  EXPECT_EQ(sym->find_conversion_operator(byte_, shortstr_, rating, false), nullptr) << "no such result";
  EXPECT_EQ(rating, te_incompatible);

  tstringdef* short10 = keep(tstringdef::construct_short(10, false));
  tprocsym* to_short = symbol();
  overload(to_short, {byte_}, keep(tstringdef::construct_short(20, false)), potype_operator);
  overload(to_short, {longint_}, keep(tstringdef::construct_short(30, false)), potype_operator);
  // Neither string[20] nor string[30] is the wanted string[10]. The search does not choose between
  // them, even though the first takes a Byte exactly and the second would need a conversion.
  EXPECT_EQ(to_short->find_conversion_operator(byte_, short10, rating, false), nullptr) << "ambiguous";
  EXPECT_EQ(rating, te_incompatible);
  EXPECT_EQ(to_short->find_conversion_operator(byte_, short10, rating, true), nullptr)
      << "an explicit conversion wants the very type";
  // A result of the full 255 characters settles the ambiguity: it is chosen although the two
  // shorter ones are still in the list.
  tprocdef* full_length = overload(to_short, {byte_}, shortstr_, potype_operator);
  EXPECT_EQ(to_short->find_conversion_operator(byte_, short10, rating, false), full_length);
  EXPECT_EQ(rating, te_exact);
}

// ---------------------------------------------------------------------------
// Operator searches along the lookup stack

class OperatorSearches : public RoutineSearches {
 protected:
  void SetUp() override {
    RoutineSearches::SetUp();
    // The stack starts with the unit's table at the bottom. The global must point to it, because
    // the operator searches are given no stack and walk this one.
    stack_ = create<TSymtablestack>();
    symtable_stack = stack_;
    stack_->push_table(unit_);
  }
  void TearDown() override {
    // The global is cleared before its stack is freed, and the stack goes before the tables it
    // refers to. The unit's table is not in tables_, so it is not released here.
    symtable_stack = nullptr;
    free_object(stack_);
    for (TSymtable* t : tables_) TSymtable::release(t);
    RoutineSearches::TearDown();
  }
  // A table pushed on top of the stack.
  TSymtable* pushed_table(const char* name) {
    // The table is remembered in tables_ for TearDown, since the stack is not relied on to free
    // it. Later tables lie above earlier ones and are searched first.
    auto* t = create<tglobalsymtable>(name, 1);
    tables_.push_back(t);
    stack_->push_table(t);
    return t;
  }
  // The routine symbol of the operator in the table (made on first use),
  // named as the parser names operators: "$" and the operator's name.
  tprocsym* operator_in(TSymtable* table, std::uint8_t token) {
    // The symbol is created with the leading dollar but looked up without it. Using the same
    // spelling for both would miss the existing symbol and insert a second one for the same
    // operator.
    const shortstring name(overloaded_operator_names[token].view());
    if (auto* sym = static_cast<tprocsym*>(table->find_plain(name))) return sym;
    auto* sym = create<tprocsym>("$" + name);
    table->insert_symbol(sym, false);
    return sym;
  }
  tprocdef* op(TSymtable* table, std::uint8_t token, tdef* from, tdef* to) {
    return overload(operator_in(table, token), {from}, to, potype_operator);
  }
  TSymtablestack* stack_ = nullptr;
  std::vector<TSymtable*> tables_;
};

TEST_F(OperatorSearches, TheBestOverloadOfAnyTableWinsAndAnExactOneEndsTheSearch) {
  // The exact overload is at the bottom on purpose. A search that stopped at the first table with
  // a usable operator would return the Int64 one from the table above.
  tprocdef* from_word = op(unit_, assignment_operator_token, word_, longint_);
  TSymtable* upper = pushed_table("UPPER");
  tprocdef* from_int64 = op(upper, assignment_operator_token, int64_, longint_);
  tprocdef* from_string = op(upper, explicit_operator_token, shortstr_, longint_);
  EXPECT_EQ(search_operator_overload(assignment_operator_token, word_, longint_), from_word)
      << "an exact overload deeper in the stack beats a converting one above";
  EXPECT_EQ(search_operator_overload(assignment_operator_token, int64_, longint_), from_int64);
  // The upper table does have an operator from ShortString, but under the explicit token, and a
  // search for the assignment token does not see it.
  EXPECT_EQ(search_operator_overload(assignment_operator_token, shortstr_, longint_), nullptr);
  // Explicit conversions try the explicit operators first, then assignments.
  EXPECT_EQ(search_conversion_operator(shortstr_, longint_, true), from_string);
  EXPECT_EQ(search_conversion_operator(shortstr_, longint_, false), nullptr) << "implicit: assignment operators only";
  // The explicit operator in the upper table takes a ShortString, so that pass finds nothing and
  // the assignment operators are tried next.
  EXPECT_EQ(search_conversion_operator(word_, longint_, true), from_word) << "no explicit one takes a Word";
  EXPECT_EQ(stack_->top_table(), upper) << "the stack is left as it was";
}

TEST_F(OperatorSearches, ShortStringTargetsTakeTheFullLengthAndRefuseSeveralOthers) {
  tstringdef* short10 = keep(tstringdef::construct_short(10, false));
  // The two candidates with different short results lie in different tables, so the ambiguity has
  // to be noticed across the whole stack and not within one symbol.
  op(unit_, assignment_operator_token, byte_, keep(tstringdef::construct_short(20, false)));
  TSymtable* upper = pushed_table("UPPER");
  op(upper, assignment_operator_token, byte_, keep(tstringdef::construct_short(30, false)));
  EXPECT_EQ(search_operator_overload(assignment_operator_token, byte_, short10), nullptr) << "ambiguous";
  TSymtable* top = pushed_table("TOP");
  // Its parameter is a Word, so a Byte has to be converted, while both other operators take a Byte
  // exactly. The full-length result outweighs that.
  tprocdef* full = op(top, assignment_operator_token, word_, shortstr_);
  EXPECT_EQ(search_operator_overload(assignment_operator_token, byte_, short10), full)
      << "a 255-character result is taken at once, whatever its rating";
}

TEST_F(OperatorSearches, MemberTablesOfRecordOperandsAreSearchedForTheSearchOnly) {
  auto* members = create<trecordsymtable>("TREC", 0, 1, 8);
  trecorddef* rec = crecorddef->construct("TREC", members);  // enters the table on top: unit_
  tprocdef* from_rec = op(members, assignment_operator_token, rec, longint_);
  EXPECT_EQ(search_operator_overload(assignment_operator_token, rec, longint_), nullptr)
      << "the record's table is not on the stack by itself";
  // The conversion search adds the operand's member table to the stack while it runs, which is why
  // it finds what the plain search missed. The check after it makes sure that the table is taken
  // off again.
  EXPECT_EQ(search_conversion_operator(rec, longint_, false), from_rec);
  EXPECT_EQ(stack_->top_table(), unit_);
}

TEST_F(OperatorSearches, AnOperatorNameOnSomethingElseIsAnInternalError) {
  // A constant takes the operator's name, so the lookup succeeds with a symbol that has no
  // overloads. The search reports this instead of casting it, and the enumerator search below does
  // the same under a number of its own.
  unit_->insert_symbol(tconstsym::construct_ordinal("$assign", constord, sv(1), byte_), false);
  EXPECT_EQ(internal_error_of([&] { search_operator_overload(assignment_operator_token, byte_, longint_); }),
            200402031);
  unit_->insert_symbol(tconstsym::construct_ordinal("$enumerator", constord, sv(1), byte_), false);
  EXPECT_EQ(internal_error_of([&] { search_enumerator_operator(byte_, longint_); }), 200910241);
}

}  // namespace
