// Tests of the string, dynamic-array and heap intrinsics: the checks of
// Length, SetLength, Copy, Insert, Delete, Concat, Slice and Pack, the
// helpers they pick by string kind and the trees their lowering builds.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "driver/globals.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/passdriver.h"
#include "ncal_firstpass_fixture.h"
#include "ninl_string_fixture.h"
#include "nodetestkit.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

using testing_nodes::load;
using testing_nodes::normalised_dump;
using testing_nodes::ord;
using testing_nodes::shown_message_numbers;
using testing_nodes::tunfoldedinlinenode;
using testing_symtable::internal_errors;

// Checks the trees that the string, array and heap intrinsics turn into, mostly by comparing whole
// dumps. A test chains its arguments, wraps them with intrinsic in a node that does not fold, and
// sends it through one of three routes: checked lets the driver follow replacements,
// replacement_of takes one step of the node's own type check, and lowered adds the first pass to
// that. These routes hand their nodes to keep, so tests do not free them. Types made here are
// noted in types_ and released at tear-down unless a symbol table owns them.
class StringIntrinsics : public testing_nodes::CallPassFixture {
 protected:
  // Frees in reverse order of creation, so a type goes before those it was built from:
  // static_array_of makes the index range first and the array second, and the array is freed
  // first.
  void TearDown() override {
    // Types that went into the unit's table are freed with it.
    for (auto it = types_.rbegin(); it != types_.rend(); ++it)
      if (static_cast<tstoreddef*>(*it)->owner == nullptr) free_object(*it);
    // Has to come last: the loop above reads the owner of the types, so those in the unit's table
    // must still exist while it runs.
    CallPassFixture::TearDown();
  }

  // Returns the type as it was passed in, so that creation can be wrapped in the call and the
  // result used at once. A type must be registered once only, as TearDown frees whatever it finds
  // in the list.
  template <class T>
  T* keep_type(T* def) {
    types_.push_back(def);
    return def;
  }
  // The bounds 0..-1 describe no elements; the option is what marks the array as dynamic. A new
  // definition is made on every call, so a test that needs two variables of the same array type
  // has to share one result.
  tarraydef* dynamic_array_of(tdef* element) {
    auto* a = keep_type(create<tarraydef>(0, -1, size_sint_type));
    a->assign_element_def(element);
    a->array_options.include(ado_IsDynamicArray);
    return a;
  }
  // Indexed by the subrange low..high.
  tarraydef* static_array_of(tdef* element, asizeint low, asizeint high, bool bitpacked = false) {
    // The array gets an index type with exactly its own bounds, so 1 and 16 give sixteen elements
    // indexed by 1..16. The range is registered as well, since it is a type of its own.
    auto* range = keep_type(create<torddef>(s32bit, constexprint_from_int64(low), constexprint_from_int64(high), false));
    auto* a = keep_type(create<tarraydef>(low, high, range));
    a->assign_element_def(element);
    if (bitpacked) a->array_options.include(ado_IsBitPacked);
    return a;
  }
  // Puts the symbol in the parameter table of the current routine instead of among its locals,
  // which the open-array test needs to pair an array with its high value.
  tparavarsym* param(const char* name, tvarspez spez, tdef* type) {
    auto* p = create<tparavarsym>(name, 1, spez, type, tvaroptions{});
    routine->parameter_table->insert_symbol(p, false);
    return p;
  }

  // The arguments in source order, chained as a call holds them: the last
  // argument first.
  static tnode* call_arguments(std::initializer_list<tnode*> arguments) {
    // Each new parameter is put in front of the chain so far: for d, 1, 2 the result is 2, then 1,
    // then d. The dumps of calls in this file read in that order too. No arguments give nullptr.
    tnode* chain = nullptr;
    for (tnode* argument : arguments) chain = callparanode_class->create_para(argument, chain);
    return chain;
  }
  // The arguments chained in source order, as Pack and Unpack hold them.
  static tnode* source_order_arguments(std::initializer_list<tnode*> arguments) {
    // Also builds by putting parameters in front, but walks the arguments backwards, so a, i, z
    // comes out as a, then i, then z.
    std::vector<tnode*> items(arguments);
    tnode* chain = nullptr;
    for (auto it = items.rbegin(); it != items.rend(); ++it) chain = callparanode_class->create_para(*it, chain);
    return chain;
  }
  // The node returned is neither checked nor registered yet; passing it to checked, replacement_of
  // or lowered does both.
  tnode* intrinsic(tinlinenumber number, tnode* arguments) {
    return new tunfoldedinlinenode(number, false, arguments);
  }

  // The node after its type check by the driver (replacements followed).
  tnode* checked(tnode* node) {
    // The driver may write another node into the slot, so the pointer is read back from there and
    // not from the argument.
    tnode*& slot = keep(node);
    check_types_in_place(slot);
    return slot;
  }
  // What the node's own type check (which checks its arguments first)
  // replaces it by, untyped; the node itself when it stays.
  tnode* replacement_of(tnode* node) {
    // The original is kept even when it is replaced, so a caller may still read its result type
    // afterwards. The replacement has not been type-checked as a whole, which is why many nodes in
    // the expected dumps show no type after their name.
    keep(node);
    tnode* replacement = node->check_types();
    return replacement != nullptr ? keep(replacement) : node;
  }
  // What the node's first pass replaces it by, after its type check.
  tnode* lowered(tnode* node) {
    // The intrinsics tested this way must survive their type check, as it is their first pass that
    // builds the new tree. EXPECT does not stop the test, so a mismatch is reported and the pass
    // still runs on the original node.
    tnode* typed = replacement_of(node);
    EXPECT_EQ(typed, node) << normalised_dump(typed);
    tnode* replacement = node->first_pass();
    return replacement != nullptr ? keep(replacement) : node;
  }

  // Expected dumps are put together with this name because the native integer type depends on the
  // target.
  std::string native() { return std::string(native_sint_type->type_display_name().view()); }
  // The largest native signed integer, which Copy takes for "to the end".
  std::string largest() {
    // type_value_range fills both ends; the upper one alone is wanted, as decimal text to match a
    // constant in a dump.
    Tconstexprint low;
    Tconstexprint high;
    type_value_range(native_sint_type, low, high);
    return std::to_string(high.svalue);
  }
  // Serves as the expected size of temporaries that hold a pointer or a dynamic array, which is
  // itself a pointer.
  std::string pointer_size() { return std::to_string(void_pointer_type->byte_size()); }

 private:
  // In order of creation, which TearDown relies on when it walks the list backwards.
  std::vector<tdef*> types_;
};

// ---------------------------------------------------------------------------
// Length

TEST_F(StringIntrinsics, LengthResultTypesAndReplacements) {
  tlocalvarsym* s = local("s", shortstring_type);
  tlocalvarsym* a = local("a", default_ansistring_type);
  tlocalvarsym* d = local("d", dynamic_array_of(longint_type));
  tlocalvarsym* p = local("p", char_pointer_type);
  tlocalvarsym* w = local("w", widechar_pointer_type);
  struct tcase {
    const char* name;
    tsym* argument;
    tdef* result;
    const char* replacement;  // "" when the node stays
  };
  // The length of a short string fits its length byte, hence byte_type; the other kinds count in
  // size_sint_type. The two character pointers have no stored length and become helper calls.
  const tcase cases[] = {
      {"short string", s, byte_type, ""},
      {"ansistring", a, size_sint_type, ""},
      {"dynamic array", d, size_sint_type, ""},
      {"pointer to characters", p, size_sint_type, "calln kzr_pchar_length(callparan(loadn:^Char p))"},
      {"pointer to wide characters", w, size_sint_type, "calln kzr_pwidechar_length(callparan(loadn:^WideChar w))"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.name);
    tnode* node = intrinsic(in_length_x, load(c.argument));
    tnode* result = replacement_of(node);
    // Asked of the original node, not of the result: a replaced intrinsic has still been given its
    // type before the call takes its place.
    EXPECT_EQ(node->resultdef, c.result);
    EXPECT_EQ(result == node ? std::string() : normalised_dump(result), c.replacement);
  }
  EXPECT_EQ(shown_message_numbers(), "");
}

// An open array has no stored length: its hidden high value gives it.
TEST_F(StringIntrinsics, LengthOfAnOpenArrayIsHighPlusOne) {
  tarraydef* open = keep_type(tarraydef::construct_open());
  open->assign_element_def(longint_type);
  tparavarsym* a = param("a", vs_const, open);
  // The hidden companion's name keeps the parameter's lookup name.
  param("$highA", vs_const, native_sint_type);
  tnode* result = replacement_of(intrinsic(in_length_x, load(a)));
  // Open arrays are indexed from zero, so three elements have the high value 2 and the length 2 +
  // 1 = 3; an empty one has -1 and gives 0.
  EXPECT_EQ(normalised_dump(result), "addn(loadn:" + native() + " $highA, ordconstn 1)");
  EXPECT_EQ(shown_message_numbers(), "");
}

TEST_F(StringIntrinsics, LengthOfWhatHasNoneIsAMismatch) {
  for (tdef* type : std::initializer_list<tdef*>{longint_type, void_pointer_type, best_real_type}) {
    SCOPED_TRACE(std::string(type->type_display_name().view()));
    // Messages and the error flag are shared by the rows, so both are reset to keep an earlier row
    // from affecting what this one shows.
    testing_symtable::shown_messages.clear();
    error_already_reported = false;
    replacement_of(intrinsic(in_length_x, load(local("x", type))));
    EXPECT_EQ(shown_message_numbers(), "4000;");
  }
}

// The length byte of a short string is read where the string is.
TEST_F(StringIntrinsics, LengthOfAShortStringIsReadInPlace) {
  tnode* node = lowered(intrinsic(in_length_x, load(local("s", shortstring_type))));
  // The expected location is that of the string variable itself, whereas the ansistring below
  // needs its length brought into a register.
  EXPECT_EQ(node->expectloc, static_cast<tunarynode*>(node)->left->expectloc);
  tnode* other = lowered(intrinsic(in_length_x, load(local("a", default_ansistring_type))));
  EXPECT_EQ(other->expectloc, LOC_REGISTER);
}

// ---------------------------------------------------------------------------
// SetLength

TEST_F(StringIntrinsics, SetLengthOfAnArrayOfThreeDimensionsPassesTheLengthsInATempArray) {
  // The lengths 2, 3 and 4 are stored in elements 0, 1 and 2 of a temporary of three native
  // integers, 24 bytes where such an integer has 8. The helper then gets the array, its type
  // table, the number of dimensions and the address of element 0. The temporary is deleted after
  // the call, since the helper reads the lengths from it.
  tarraydef* cube = dynamic_array_of(dynamic_array_of(dynamic_array_of(byte_type)));
  tlocalvarsym* c = local("c", cube);
  tnode* node = intrinsic(in_setlength_x,
                          call_arguments({load(c), ord(2, native_sint_type), ord(3, native_sint_type), ord(4, native_sint_type)}));
  const std::string n = native();
  const std::string element = "vecn(temprefn, ordconstn ";
  EXPECT_EQ(normalised_dump(lowered(node)),
            "blockn(statementn(nothingn), statementn(tempcreaten size=" +
                std::to_string(3 * native_sint_type->byte_size()) + "), statementn(assignn(" + element +
                "0), ordconstn:" + n + " 2)), statementn(assignn(" + element + "1), ordconstn:" + n +
                " 3)), statementn(assignn(" + element + "2), ordconstn:" + n +
                " 4)), statementn(calln kzr_dynarray_setlength(callparan(addrn(" + element +
                "0)), callparan(ordconstn 3, callparan(addrn(rttin), callparan(typeconvn(loadn:{Dynamic} Array Of "
                "{Dynamic} Array Of {Dynamic} Array Of Byte c))))))), statementn(tempdeleten))");
  EXPECT_EQ(shown_message_numbers(), "");
}

TEST_F(StringIntrinsics, SetLengthOfStringsCallsTheKindsHelper) {
  const std::string length = "callparan(ordconstn:" + native() + " 5, ";
  struct tcase {
    tdef* type;
    std::string lowered;
  };
  // The last argument is outermost in a dump, so the ansistring's extra 0 appears before the
  // length although it follows it in the call. The other two kinds take just the string and the
  // length.
  const tcase cases[] = {
      // The ansistring's code page comes last.
      {default_ansistring_type,
       "calln kzr_ansistr_setlength(callparan(ordconstn 0, " + length + "callparan(loadn:AnsiString s))))"},
      {shortstring_type, "calln kzr_shortstr_setlength(" + length + "callparan(loadn:ShortString s)))"},
      {unicodestring_type, "calln kzr_unicodestr_setlength(" + length + "callparan(loadn:UnicodeString s)))"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(std::string(c.type->type_display_name().view()));
    tnode* node = intrinsic(in_setlength_x, call_arguments({load(local("s", c.type)), ord(5, native_sint_type)}));
    EXPECT_EQ(normalised_dump(lowered(node)), c.lowered);
  }
  EXPECT_EQ(shown_message_numbers(), "");
}

TEST_F(StringIntrinsics, SetLengthRejectsWhatItCannotResize) {
  tlocalvarsym* flat = local("flat", dynamic_array_of(longint_type));
  // The arguments come from functions, so a row's nodes are built when its turn comes, after the
  // messages have been reset.
  struct tcase {
    const char* name;
    std::function<tnode*()> arguments;
    const char* messages;
  };
  // Too few or too many lengths for an array give 3026, while a string with two lengths is a type
  // mismatch, 4000, like an integer. A constant in the first place gives 4004, as there is no
  // variable to resize.
  const tcase cases[] = {
      {"no length", [&] { return call_arguments({load(flat)}); }, "3026;"},
      {"second dimension of a flat array", [&] { return call_arguments({load(flat), ord(1, native_sint_type), ord(2, native_sint_type)}); },
       "3026;"},
      {"two lengths of a string",
       [&] { return call_arguments({load(local("s", default_ansistring_type)), ord(1, native_sint_type), ord(2, native_sint_type)}); },
       "4000;"},
      {"an integer", [&] { return call_arguments({load(local("i", longint_type)), ord(1, native_sint_type)}); }, "4000;"},
      {"a constant", [&] { return call_arguments({ord(1, native_sint_type), ord(1, native_sint_type)}); }, "4004;"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.name);
    testing_symtable::shown_messages.clear();
    error_already_reported = false;
    checked(intrinsic(in_setlength_x, c.arguments()));
    EXPECT_EQ(shown_message_numbers(), c.messages);
  }
}

// ---------------------------------------------------------------------------
// Copy, Insert, Delete

TEST_F(StringIntrinsics, CopyPicksItsHelperBySource) {
  // The two array rows share this one type, so the expected array text fits both.
  tarraydef* numbers = dynamic_array_of(longint_type);
  const std::string n = native();
  // Index 3 and count 2 as the checked call holds them, before the source.
  const std::string part = "callparan:" + n + "(ordconstn:" + n + " 2, callparan:" + n + "(ordconstn:" + n + " 3, ";
  const std::string array = "callparan(addrn(rttin), callparan(typeconvn(loadn:{Dynamic} Array Of LongInt s))))))";
  struct tcase {
    const char* name;
    tdef* source;
    std::vector<std::int64_t> arguments;  // index and count
    std::string lowered;
  };
  // A missing count becomes the largest native integer, and an array copied whole also gets index
  // 0. Constants that the lowering adds show no type, while those the caller wrote have theirs:
  // compare the count in the first row with the one in the second.
  const tcase cases[] = {
      {"ansistring, to the end", default_ansistring_type, {3},
       "calln kzr_ansistr_copy(callparan(ordconstn " + largest() + ", callparan:" + n + "(ordconstn:" + n +
           " 3, callparan:AnsiString(loadn:AnsiString s))))"},
      {"ansistring", default_ansistring_type, {3, 2},
       "calln kzr_ansistr_copy(" + part + "callparan:AnsiString(loadn:AnsiString s))))"},
      {"short string", shortstring_type, {3, 2},
       "calln kzr_shortstr_copy(" + part + "callparan:ShortString(loadn:ShortString s))))"},
      {"unicode string", unicodestring_type, {3, 2},
       "calln kzr_unicodestr_copy(" + part + "callparan:UnicodeString(loadn:UnicodeString s))))"},
      {"character", char_type, {3, 2}, "calln kzr_char_copy(" + part + "callparan:Char(loadn:Char s))))"},
      {"dynamic array, whole", numbers, {},
       "calln kzr_dynarray_copy(callparan(ordconstn " + largest() + ", callparan(ordconstn 0, " + array},
      {"dynamic array, part", numbers, {3, 2},
       "calln kzr_dynarray_copy(callparan(ordconstn:" + n + " 2, callparan(ordconstn:" + n + " 3, " + array},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.name);
    // Builds the same order as call_arguments, but for zero to two numbers: with 3 and 2 the chain
    // is 2, then 3, then the source.
    tnode* chain = callparanode_class->create_para(load(local("s", c.source)), nullptr);
    for (std::int64_t v : c.arguments) chain = callparanode_class->create_para(ord(v, native_sint_type), chain);
    tnode* node = intrinsic(in_copy_x, chain);
    EXPECT_EQ(normalised_dump(lowered(node)), c.lowered);
  }
  EXPECT_EQ(shown_message_numbers(), "");
}

// A wrong count is 03026, a source of no fitting type 04000; then the
// declarations that would fit, all of them when there is no argument.
TEST_F(StringIntrinsics, CopyWithWrongArgumentsListsTheDeclarations) {
  struct tcase {
    const char* name;
    std::function<tnode*()> arguments;
    const char* messages;
    std::vector<std::string> declarations;
  };
  // Dynamic arrays are listed by this written-out form with the native integer's name filled in,
  // not by the name of a helper.
  const std::string dynamic_form = "Copy(Dynamic Array;" + native() + "=`<low>`;" + native() + "=`<length>`);";
  // With no argument there is no source type to go by, so five declarations are expected; a source
  // of known type narrows the list to one. A lone short string is a mismatch because that kind,
  // unlike the ansistring, is not copied without an index and a count.
  const tcase cases[] = {
      {"nothing", [] { return nullptr; }, "3026;",
       {"kzr_shortstr_copy", "kzr_char_copy", "kzr_unicodestr_copy", "kzr_ansistr_copy", dynamic_form}},
      {"short string alone", [&] { return call_arguments({load(local("s", shortstring_type))}); }, "4000;",
       {"kzr_shortstr_copy"}},
      {"four arguments",
       [&] {
         return call_arguments({load(local("s", default_ansistring_type)), ord(1, native_sint_type),
                                ord(1, native_sint_type), ord(1, native_sint_type)});
       },
       "3026;", {"kzr_ansistr_copy"}},
      {"dynamic array with four arguments",
       [&] {
         return call_arguments({load(local("d", dynamic_array_of(byte_type))), ord(1, native_sint_type),
                                ord(1, native_sint_type), ord(1, native_sint_type)});
       },
       "3026;", {dynamic_form}},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.name);
    testing_symtable::shown_messages.clear();
    error_already_reported = false;
    tnode* result = checked(intrinsic(in_copy_x, c.arguments()));
    EXPECT_EQ(result->nodetype, errorn);
    EXPECT_EQ(shown_message_numbers(), c.messages);
    // The declarations are messages numbered 5088. The expected number string does not contain
    // them, so they are gathered from the message list itself.
    std::vector<std::string> listed;
    for (const auto& m : testing_symtable::shown_messages)
      if (m.number == 5088) listed.push_back(m.text);
    // The loop below uses one index for both lists, so they must be equally long before it starts.
    // Order matters, as entry i is compared with entry i.
    ASSERT_EQ(listed.size(), c.declarations.size());
    for (std::size_t i = 0; i < listed.size(); ++i)
      EXPECT_NE(listed[i].find(c.declarations[i]), std::string::npos) << listed[i];
  }
  EXPECT_TRUE(internal_errors.empty());
}

TEST_F(StringIntrinsics, InsertAndDeletePickTheirHelpersByStringKind) {
  struct tcase {
    const char* name;
    tinlinenumber number;
    tdef* destination;
    tdef* source;
    const char* helper;
  };
  // The destination decides the helper; the source matters in the short-string rows, where a
  // character has a helper of its own. Delete has no source, hence the nullptr.
  const tcase cases[] = {
      {"string into short string", in_insert_x_y_z, shortstring_type, shortstring_type, "kzr_shortstr_insert"},
      {"character into short string", in_insert_x_y_z, shortstring_type, char_type, "kzr_shortstr_insert_char"},
      {"into ansistring", in_insert_x_y_z, default_ansistring_type, default_ansistring_type, "kzr_ansistr_insert"},
      {"into unicode string", in_insert_x_y_z, unicodestring_type, unicodestring_type, "kzr_unicodestr_insert"},
      {"from short string", in_delete_x_y_z, shortstring_type, nullptr, "kzr_shortstr_delete"},
      {"from ansistring", in_delete_x_y_z, default_ansistring_type, nullptr, "kzr_ansistr_delete"},
      {"from unicode string", in_delete_x_y_z, unicodestring_type, nullptr, "kzr_unicodestr_delete"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.name);
    tnode* destination = load(local("d", c.destination));
    // Insert takes source, destination, index, and Delete takes destination, index, count. The
    // conditional evaluates just the chosen branch, so the null source type of a Delete row is not
    // used to declare a variable.
    tnode* arguments = c.number == in_insert_x_y_z
                           ? call_arguments({load(local("s", c.source)), destination, ord(1, native_sint_type)})
                           : call_arguments({destination, ord(1, native_sint_type), ord(2, native_sint_type)});
    tnode* result = replacement_of(intrinsic(c.number, arguments));
    // Stops before the cast to a call node if the intrinsic was not replaced by a call.
    ASSERT_EQ(result->nodetype, calln);
    EXPECT_EQ(std::string(static_cast<tcallnode*>(result)->routine_symbol->name_text().view()), c.helper);
  }
  EXPECT_EQ(shown_message_numbers(), "");
}

TEST_F(StringIntrinsics, InsertIntoADynamicArray) {
  // The same definition types d and o and supplies the element type of e; that is what makes one
  // source an element and the other a matching array.
  tarraydef* pairs = dynamic_array_of(find_system_type_symbol("TMANAGEDPAIR")->type_def);
  tlocalvarsym* d = local("d", pairs);
  // Destination, index, data, count and the type's table in call order.
  const std::string destination =
      "callparan(ordconstn:" + native() + " 0, callparan(typeconvn(loadn:{Dynamic} Array Of TMANAGEDPAIR d)))))))";
  struct tcase {
    const char* name;
    std::function<tnode*()> source;
    std::string lowered;
  };
  // A single element has the constant count 1. For an array the count is not known here, so a
  // Length intrinsic on the temporary supplies it, and the array is evaluated once although both
  // its data and its length are used. The destination text ends with the closing parentheses of
  // the whole call, which both rows share.
  const tcase cases[] = {
      // A variable element is passed by its address, one of it.
      {"element variable", [&] { return load(local("e", pairs->element_def)); },
       "blockn(statementn(nothingn), statementn(calln kzr_dynarray_insert(callparan(addrn(rttin), "
       "callparan(ordconstn 1, callparan(addrn(typeconvn(loadn:<record type> e)), " +
           destination + "))"},
      // Another array of the element type goes through a temp that gives
      // its data and its length.
      {"another array", [&] { return load(local("o", pairs)); },
       "blockn(statementn(nothingn), statementn(tempcreaten size=" + pointer_size() +
           "(assignn(temprefn, loadn:{Dynamic} Array Of TMANAGEDPAIR o))), statementn(calln "
           "kzr_dynarray_insert(callparan(addrn(rttin), callparan(inlinen in_length_x(temprefn), "
           "callparan(typeconvn(temprefn), " +
           destination + "), statementn(tempdeleten))"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.name);
    tnode* result = replacement_of(intrinsic(in_insert_x_y_z, call_arguments({c.source(), load(d), ord(0, native_sint_type)})));
    EXPECT_EQ(normalised_dump(result), c.lowered);
  }
  EXPECT_EQ(shown_message_numbers(), "");
}

// A constant has no address to pass, so 7 is first stored in a temporary of 4 bytes, the size of
// LongInt. Its address goes to the helper with the count 1, and the temporary is deleted after the
// call.
TEST_F(StringIntrinsics, InsertOfAConstantElementGoesThroughATemp) {
  tlocalvarsym* d = local("d", dynamic_array_of(longint_type));
  tnode* result =
      replacement_of(intrinsic(in_insert_x_y_z, call_arguments({ord(7, longint_type), load(d), ord(0, native_sint_type)})));
  EXPECT_EQ(normalised_dump(result),
            "blockn(statementn(nothingn), statementn(tempcreaten size=4(assignn(temprefn, ordconstn:LongInt 7))), "
            "statementn(calln kzr_dynarray_insert(callparan(addrn(rttin), callparan(ordconstn 1, "
            "callparan(addrn(temprefn), callparan(ordconstn:" +
                native() +
                " 0, callparan(typeconvn(loadn:{Dynamic} Array Of LongInt d)))))))), statementn(tempdeleten))");
  EXPECT_EQ(shown_message_numbers(), "");
}

// Nothing needs a temporary here, so the result is a bare call and not a block: array, index 1,
// count 2 and the type table, shown last argument first.
TEST_F(StringIntrinsics, DeleteFromADynamicArrayAndMisuse) {
  tlocalvarsym* d = local("d", dynamic_array_of(longint_type));
  tnode* result = replacement_of(
      intrinsic(in_delete_x_y_z, call_arguments({load(d), ord(1, native_sint_type), ord(2, native_sint_type)})));
  const std::string n = native();
  EXPECT_EQ(normalised_dump(result), "calln kzr_dynarray_delete(callparan(addrn(rttin), callparan(ordconstn:" + n +
                                         " 2, callparan(ordconstn:" + n +
                                         " 1, callparan(typeconvn(loadn:{Dynamic} Array Of LongInt d))))))");
  EXPECT_EQ(shown_message_numbers(), "");

  // Goes through the driver, which leaves the error node in the slot. An integer as destination is
  // reported with 3026, the same number as a wrong count.
  tnode* wrong = checked(intrinsic(
      in_delete_x_y_z, call_arguments({load(local("i", longint_type)), ord(1, native_sint_type), ord(2, native_sint_type)})));
  EXPECT_EQ(wrong->nodetype, errorn);
  EXPECT_EQ(shown_message_numbers(), "3026;");
}

// ---------------------------------------------------------------------------
// Concat

TEST_F(StringIntrinsics, ConcatOfStringsAddsThem) {
  // The additions nest to the left, so the first two strings are joined before the third is added.
  tlocalvarsym* a = local("a", default_ansistring_type);
  tnode* result = replacement_of(intrinsic(in_concat_x, call_arguments({load(a), load(a), load(a)})));
  EXPECT_EQ(normalised_dump(result), "addn(addn(loadn:AnsiString a, loadn:AnsiString a), loadn:AnsiString a)");
}

// Each operand goes into a temp of the dynamic-array type; the helper gets
// their addresses in source order.
TEST_F(StringIntrinsics, ConcatOfArraysCallsTheMultiHelper) {
  // One definition for both variables, so that the operands and the result have the same
  // dynamic-array type.
  tarraydef* numbers = dynamic_array_of(longint_type);
  tnode* result = replacement_of(
      intrinsic(in_concat_x, call_arguments({load(local("d", numbers)), load(local("e", numbers))})));
  const std::string size = "size=" + pointer_size();
  // Two temporaries are filled from d and e. The third is created without a value, is the helper's
  // first argument and receives the result; the bare temprefn at the end makes it the value of the
  // block. It is switched to normal before that read, not deleted outright, as its value is still
  // needed there.
  EXPECT_EQ(normalised_dump(result),
            "blockn(statementn(nothingn), statementn(tempcreaten " + size +
                "(assignn(temprefn, loadn:{Dynamic} Array Of LongInt d))), statementn(tempdeleten to-normal), "
                "statementn(tempcreaten " +
                size +
                "(assignn(temprefn, loadn:{Dynamic} Array Of LongInt e))), statementn(tempdeleten to-normal), "
                "statementn(tempcreaten " +
                size +
                "), statementn(calln kzr_dynarray_concat_multi(callparan(arrayconstructn(typeconvn(temprefn), "
                "arrayconstructn(typeconvn(temprefn))), callparan(addrn(rttin), callparan(typeconvn(temprefn)))))), "
                "statementn(tempdeleten to-normal), statementn(temprefn))");
  EXPECT_EQ(shown_message_numbers(), "");
}

// Adjacent constructors are merged into one operand; a single operand left
// is the result itself.
TEST_F(StringIntrinsics, ConcatMergesAdjacentConstructors) {
  // Makes a list of one element and marks it as permitted to be an array constructor; the tests
  // below join two such lists.
  auto constructor = [](std::int64_t value) {
    tarrayconstructornode* list = arrayconstructornode_class->create_array_constructor(ord(value, longint_type), nullptr);
    list->allow_array_constructor = true;
    return list;
  };
  tarraydef* numbers = dynamic_array_of(longint_type);
  // Three operands go in, but the helper's list has two entries: d, and one array made of 1 and 2.
  // Without the merge a third temprefn would stand in the list and the text would not be found.
  tnode* result = replacement_of(
      intrinsic(in_concat_x, call_arguments({load(local("d", numbers)), constructor(1), constructor(2)})));
  ASSERT_EQ(result->nodetype, blockn);
  const std::string dump = normalised_dump(result);
  EXPECT_NE(dump.find("calln kzr_dynarray_concat_multi(callparan(arrayconstructn(typeconvn(temprefn), "
                      "arrayconstructn(typeconvn(temprefn)))"),
            std::string::npos)
      << dump;

  // Both operands merge into one, so no helper call, block or temporary is left, just the typed
  // list of 1 and 2.
  tnode* single = replacement_of(intrinsic(in_concat_x, call_arguments({constructor(1), constructor(2)})));
  EXPECT_EQ(normalised_dump(single),
            "arrayconstructn:{Array Of Const/Constant Open} Array of LongInt(ordconstn:LongInt 1, "
            "arrayconstructn(ordconstn:LongInt 2))");
}

// ---------------------------------------------------------------------------
// New

// The block's value is the new pointer; managed contents are initialised.
TEST_F(StringIntrinsics, NewAllocatesAndInitialisesManagedContents) {
  tdef* pair = find_system_type_symbol("TMANAGEDPAIR")->type_def;
  struct tcase {
    tdef* pointed;
    const char* initialisation;
  };
  // LongInt has nothing to initialise, so its row adds no statement; the managed pair needs
  // kzr_initialize with its type table after the memory has been obtained.
  const tcase cases[] = {
      {longint_type, ""},
      {pair, "statementn(calln kzr_initialize(callparan(addrn(rttin), callparan(temprefn)))), "},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(std::string(c.pointed->type_display_name().view()));
    tpointerdef* pointer = keep_type(create<tpointerdef>(c.pointed, false));
    // New is given a pointer type here, not a variable, so the block has to supply the pointer as
    // its value.
    tnode* node = intrinsic(in_new_x, typenode_class->create_type_node(pointer));
    // The helper is asked for the size of the pointed-to type, 4 for LongInt, and not for the size
    // of the pointer, which is that of the temporary. Initialisation has to follow the assignment
    // because it works on the address stored there.
    EXPECT_EQ(normalised_dump(lowered(node)),
              "blockn(statementn(nothingn), statementn(tempcreaten size=" + pointer_size() +
                  "), statementn(assignn(temprefn, calln kzr_getmem(callparan(ordconstn " +
                  std::to_string(c.pointed->byte_size()) + ")))), " + c.initialisation +
                  "statementn(tempdeleten to-normal), statementn(temprefn))");
  }
}

// ---------------------------------------------------------------------------
// Pack and Unpack

TEST_F(StringIntrinsics, PackChecksWhichArrayIsPacked) {
  // The plain array has sixteen elements, 1..16, and the packed one eight, 0..7, so a copy of the
  // whole packed array fits from index 1 up to index 9.
  tarraydef* plain = static_array_of(boolean_type, 1, 16);
  tarraydef* packed = static_array_of(boolean_type, 0, 7, true);
  tlocalvarsym* a = local("a", plain);
  tlocalvarsym* z = local("z", packed);
  struct tcase {
    const char* name;
    tinlinenumber number;
    tsym* first;
    tsym* third;  // Pack(first, i, third); Unpack(first, third, i)
    std::int64_t index;
    bool range_checks;
    const char* messages;
  };
  // The packed array must be the third argument of Pack: a packed source gives 4063 and a plain
  // target 4062. For the range rows, index 9 ends at 9 + 8 - 1 = 16 and index 10 at 17. The same
  // overrun is reported with a different number depending on the range-check switch.
  const tcase cases[] = {
      {"pack", in_pack_x_y_z, a, z, 1, false, ""},
      {"unpack", in_unpack_x_y_z, z, a, 1, false, ""},
      {"pack from a packed array", in_pack_x_y_z, z, z, 0, false, "4063;"},
      {"pack into a plain array", in_pack_x_y_z, a, a, 1, false, "4062;"},
      // Eight elements from index 9 reach 16, from 10 one too far.
      {"last element", in_pack_x_y_z, a, z, 9, true, ""},
      {"overrun with range checks", in_pack_x_y_z, a, z, 10, true, "4109;"},
      {"overrun without range checks", in_pack_x_y_z, a, z, 10, false, "4110;"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.name);
    testing_symtable::shown_messages.clear();
    error_already_reported = false;
    // Set one way or the other for each row, as the switch would otherwise carry over from the row
    // before.
    if (c.range_checks)
      current_settings.local_switches.include(cs_check_range);
    else
      current_settings.local_switches.exclude(cs_check_range);
    // The index is second for Pack and third for Unpack, while the arrays keep their relative
    // order: source before target.
    tnode* arguments = c.number == in_pack_x_y_z
                           ? source_order_arguments({load(c.first), ord(c.index, native_sint_type), load(c.third)})
                           : source_order_arguments({load(c.first), load(c.third), ord(c.index, native_sint_type)});
    checked(intrinsic(c.number, arguments));
    EXPECT_EQ(shown_message_numbers(), c.messages);
  }
}

// Pack copies z[j] := a[k] over every index j of z, Unpack a[k] := z[j],
// with k = i - Low(z) + j converted to the unpacked array's index type's
// host, which the indexing checks; i is evaluated once, into a temporary.
TEST_F(StringIntrinsics, PackAndUnpackLoopOverThePackedArray) {
  // Both rows use these two variables, so the expected element texts can be shared and just change
  // sides.
  tlocalvarsym* a = local("a", static_array_of(boolean_type, 1, 16));
  tlocalvarsym* z = local("z", static_array_of(boolean_type, 0, 7, true));
  const std::string packed = "loadn:BitPacked Array[0..7] Of Boolean z";
  const std::string packed_element = "vecn(" + packed + ", temprefn)";
  // The constant 0 is Low(z), the first temprefn holds i and the last one j. With i = 9 and j = 7
  // the index is 9 - 0 + 7 = 16, the last element of a.
  const std::string unpacked_element =
      "vecn(loadn:Array[1..16] Of Boolean a, typeconvn(addn(subn(temprefn, ordconstn 0), typeconvn(temprefn))))";
  // Gives the block around the assignment, which is the same for both directions. The first
  // temporary holds i, converted to the native integer; the second, of 4 bytes, is the loop
  // variable that runs from 0 to 7. Both are deleted after the loop, since its body reads them.
  auto loop = [&](const std::string& body) {
    return "blockn(statementn(nothingn), statementn(tempcreaten size=" +
           std::to_string(native_sint_type->byte_size()) + "), statementn(assignn(temprefn, "
           "typeconvn(typeconvn:LongInt(loadn:LongInt i)))), statementn(tempcreaten size=4), statementn(forn "
           "testatbegin(temprefn, ordconstn 0, ordconstn 7, " +
           body + ")), statementn(tempdeleten), statementn(tempdeleten))";
  };
  struct tcase {
    tinlinenumber number;
    std::function<tnode*()> arguments;
    std::string lowered;
  };
  // The target of the assignment tells the rows apart: Pack writes the packed element and Unpack
  // the plain one, with identical indexing.
  const tcase cases[] = {
      {in_pack_x_y_z, [&] { return source_order_arguments({load(a), load(local("i", longint_type)), load(z)}); },
       loop("assignn(" + packed_element + ", " + unpacked_element + ")")},
      {in_unpack_x_y_z, [&] { return source_order_arguments({load(z), load(a), load(local("i", longint_type))}); },
       loop("assignn(" + unpacked_element + ", " + packed_element + ")")},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(inline_number_name(c.number));
    // The whole dump is compared, so a change in the order of statements, a conversion or a
    // temporary's size shows up here.
    EXPECT_EQ(normalised_dump(lowered(intrinsic(c.number, c.arguments()))), c.lowered);
  }
  EXPECT_EQ(shown_message_numbers(), "");
}

}  // namespace
}  // namespace qxc
