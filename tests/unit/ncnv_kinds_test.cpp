// Tests of the conversion kinds: the type work of string, character,
// ordinal, currency and array conversions, the locations and lowerings of
// their first pass, the folding of converted constants and the narrowing of
// 64-bit expressions to 32 bits.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "nodes/nadd.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/nmat.h"
#include "nodes/passdriver.h"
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
using testing_symtable::shown_messages;

// Picks the factory that conversion() calls. Several tests run the same types and kind under
// different origins because the expected outcome differs: the ordinal 5 converted to a pointer
// draws message 4001 when implicit and no message when cast.
enum class origin { implicit, explicit_cast, internal };

// Passes everything but values by address, in registers, and returns
// records through a hidden parameter.
class tconversiontestparamanager : public tparamanager {
  QXC_CLASS(tconversiontestparamanager, tparamanager)

 public:
  // Only the caller side of a routine that has a parameter list gets locations. One register part
  // is appended to each parameter's caller location, and a second call for the same routine would
  // append further parts rather than replace the first.
  std::int64_t compute_parameter_locations(tabstractprocdef* routine, tcallercallee side) override {
    if (side != callerside || routine->parameters == nullptr) return 0;
    for (std::int32_t i = 0; i < routine->parameters->item_count(); ++i)
      routine->parameter_at(i)->caller_loc->append_part()->loc = LOC_REGISTER;
    return 0;
  }
  bool passes_by_address(tvarspez spez, tdef*, tproccalloption) override { return spez != vs_value; }
  bool returns_result_in_hidden_parameter(tdef* def, tabstractprocdef*) override {
    return def != nullptr && def->def_kind == recorddef;
  }
  void compute_result_location(tabstractprocdef*, tcallercallee, tdef*, TCGPara&) override {}
  std::int64_t compute_varargs_locations(tabstractprocdef*, tvarargsparalist*) override { return 0; }
};

// Fixture that lets a test call the method of one conversion kind directly. var(), text() and
// array_of() make typed operands and types, conversion() fixes the kind by hand, and dump_of()
// takes over the replacement and turns it into text to compare.
class ConversionKinds : public testing_nodes::NodeTreeFixture {
 protected:
  void SetUp() override {
    NodeTreeFixture::SetUp();
    // The copy is taken before the code page is changed below. TearDown writes it back, which also
    // undoes switches that a test sets itself, such as m_mac.
    saved_settings_ = current_settings;
    // Characters are mapped through a code page of their own.
    current_settings.source_code_page = cp_latin1;
    saved_manager_ = paramanager;
    manager_ = create<tconversiontestparamanager>();
    paramanager = manager_;
    lookup_scanner_state = [] { return tlookupscannerstate::reading_source; };
    test_module->unit_map.resize(3);
    // The fixture owns this routine. Its local table holds every variable that var() creates, so
    // it has to outlive the trees that load them.
    routine_ = create<tprocdef>(2, false);
    enter_routine().procdef = routine_;
    symtable_stack->push_table(test_module->interface_symtable);
  }

  // The order matters. The table is popped while test_module is still in place, and routine_ is
  // freed only after the base fixture is torn down, because the kept trees load symbols from its
  // local table.
  void TearDown() override {
    symtable_stack->pop_table(test_module->interface_symtable);
    NodeTreeFixture::TearDown();
    free_object(routine_);
    lookup_scanner_state = nullptr;
    // The global is put back before manager_ is freed, so it never points to a deleted manager.
    paramanager = saved_manager_;
    free_object(manager_);
    current_settings = saved_settings_;
  }

  // Loops insert several variables of the same name into the one local table. Each returned node
  // still refers to its own symbol, because load() is given the symbol and not the name.
  tnode* var(const char* name, tdef* type, TCGLoc loc = LOC_REFERENCE) {
    auto* v = create<tlocalvarsym>(name, vs_value, type, tvaroptions{});
    v->var_state = vs_written;
    routine_->local_table->insert_symbol(v, false);
    tnode* node = load(v);
    check_types_in_place(node);
    // Set after the type check, so that the location the test asked for is the one the first pass
    // finds on the operand.
    node->expectloc = loc;
    return node;
  }

  // A conversion whose kind is fixed, as the main type check leaves it
  // before it runs the kind's own work; it is freed with the test.
  ttypeconvnode* conversion(tnode* operand, tdef* target, tconverttype kind, origin o = origin::implicit) {
    // An operand that already has a type is left alone. This keeps trees typed by hand, such as
    // those of the narrowing tests, in the shape in which they were built.
    if (operand->resultdef == nullptr) check_types_in_place(operand);
    ttypeconvnode* node = o == origin::internal        ? typeconvnode_class->create_internal_conversion(operand, target)
                          : o == origin::explicit_cast ? typeconvnode_class->create_explicit_conversion(operand, target)
                                                       : typeconvnode_class->create_conversion(operand, target);
    // Type and kind are written straight into the node, so nothing here checks that they suit the
    // operand. A test can therefore pair a kind with types that the full type check might never
    // combine with it.
    node->resultdef = target;
    node->convtype = kind;
    keep(node);
    return node;
  }

  // The node's replacement, freed with the test.
  std::string dump_of(tnode* replacement) {
    // A null result means that the method changed the node in place or left it as it was. Any
    // other replacement is handed to keep() here, so the caller must not keep it a second time.
    if (replacement == nullptr) return "nil";
    keep(replacement);
    return normalised_dump(replacement);
  }

  // The index type follows the lower bound: -3..2 is indexed by ShortInt and 0..4 by Byte. Both
  // bounds have to lie in the range of the chosen type, as nothing here checks them.
  static tdef* array_of(tdef* element, asizeint low, asizeint high) {
    auto* a =
        carraydef->construct(low, high, low < 0 ? static_cast<tdef*>(shortint_type) : static_cast<tdef*>(byte_type));
    a->assign_element_def(element);
    return a;
  }

  // The text passes through a shortstring, which holds at most 255 characters. Longer literals
  // have to be built with create_from_buffer.
  static tnode* text(const char* s) {
    tnode* node = stringconstnode_class->create_from_shortstring(shortstring(s));
    check_types_in_place(node);
    return node;
  }

  tsettings saved_settings_;
  tparamanager* saved_manager_ = nullptr;
  tconversiontestparamanager* manager_ = nullptr;
  tprocdef* routine_ = nullptr;
};

// ---------------------------------------------------------------------------
// Strings and characters.

TEST_F(ConversionKinds, LiteralThatFitsACharArrayIsPaddedWithZeros) {
  ttypeconvnode* node = conversion(text("abc"), array_of(char_type, 0, 4), tc_string_2_chararray);
  // Null says that no replacement was needed: the node stays and its operand becomes the padded
  // literal.
  EXPECT_EQ(node->check_types_string_2_chararray(), nullptr);
  ASSERT_EQ(node->left->nodetype, stringconstn);
  auto* padded = static_cast<tstringconstnode*>(node->left);
  ASSERT_EQ(padded->len, 5);
  // The comparison goes by length because the two padding zeros count. A C string comparison would
  // stop after "abc" and miss them.
  EXPECT_EQ(std::memcmp(padded->as_text(), "abc\0\0", 5), 0);
}

TEST_F(ConversionKinds, StringsGoIntoCharArraysThroughHelpers) {
  struct tcase {
    std::string literal;
    const char* helper;
  };
  // Neither literal fits the five elements of 0..4, so padding at compile time is no option. The
  // length picks the helper: 6 characters go through the shortstring one, while 300 are beyond a
  // shortstring's 255 and need the ansistring one.
  const tcase cases[] = {
      {"abcdef", "kzr_shortstr_to_chararray"},
      {std::string(300, 'x'), "kzr_ansistr_to_chararray"},
  };
  for (const tcase& c : cases) {
    tnode* literal = c.literal.size() < 256 ? text(c.literal.c_str()) : nullptr;
    if (literal == nullptr) {
      char* buffer = new char[c.literal.size() + 1];
      // The copy takes 301 bytes, the 300 characters and the closing zero, whereas the length
      // given to the node is 300 and leaves the zero out.
      std::memcpy(buffer, c.literal.c_str(), c.literal.size() + 1);
      literal = stringconstnode_class->create_from_buffer(buffer, static_cast<std::int32_t>(c.literal.size()), nullptr);
    }
    ttypeconvnode* node = conversion(literal, array_of(char_type, 0, 4), tc_string_2_chararray);
    const std::string dump = dump_of(node->check_types_string_2_chararray());
    EXPECT_NE(dump.find(std::string("calln ") + c.helper), std::string::npos) << dump;
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix. The other tests use the same idiom.
    EXPECT_EQ(dump.rfind("blockn", 0), 0u) << dump;
    // The operand has moved into the replacement. Both trees are freed with the test, so it must
    // not hang below both of them.
    EXPECT_EQ(node->left, nullptr);
  }
}

TEST_F(ConversionKinds, AnsistringCodePageConversionCallsHelperWithTargetCodePage) {
  // The two types differ only in their code page, and both are dumped as AnsiString. What tells
  // them apart is the argument of the helper, which must be the target's 65001 and not the
  // source's 1252.
  tdef* latin = tstringdef::construct_ansi(1252, true);
  tdef* utf8 = tstringdef::construct_ansi(65001, true);
  ttypeconvnode* node = conversion(var("s", latin), utf8, tc_string_2_string);
  const std::string dump = dump_of(node->check_types_string_2_string());
  EXPECT_NE(dump.find("calln"), std::string::npos) << dump;
  EXPECT_NE(dump.find("kzr_ansistr_to_ansistr"), std::string::npos) << dump;
  // The code page is the last argument, so it heads the chain.
  EXPECT_NE(dump.find("(callparan(ordconstn 65001, callparan(loadn:AnsiString s)))"), std::string::npos) << dump;
  EXPECT_EQ(node->left, nullptr);
}

TEST_F(ConversionKinds, CharactersToStrings) {
  struct tcase {
    const char* what;
    std::int64_t value;
    tdef* from;
    tdef* to;
    const char* dump;  // the start of the replacement's dump
    std::vector<std::int32_t> messages;
  };
  // The ASCII characters become string literals at compile time without a message. The euro sign,
  // 0x20AC, lies outside ASCII and Latin-1; it stays a call at run time and message 4108 is shown.
  const tcase cases[] = {
      {"'a' to shortstring", 'a', char_type, shortstring_type, "stringconstn", {}},
      {"'a' to unicodestring", 'a', char_type, unicodestring_type, "stringconstn", {}},
      {"ASCII widechar to ansistring", 'A', widechar_type, default_ansistring_type, "stringconstn", {}},
      {"euro sign to ansistring",
       0x20AC,
       widechar_type,
       default_ansistring_type,
       "calln kzr_uchar_to_ansistr(callparan(ordconstn",
       {4108}},
  };
  for (const tcase& c : cases) {
    // The message list is shared by the whole loop. Without this, a case would also see the
    // numbers left by the cases before it.
    shown_messages.clear();
    ttypeconvnode* node = conversion(ord(c.value, c.from), c.to, tc_char_2_string);
    const std::string dump = dump_of(node->check_types_char_2_string());
    EXPECT_EQ(dump.rfind(c.dump, 0), 0u) << c.what << ": " << dump;
    EXPECT_EQ(message_numbers(), c.messages) << c.what;
  }
}

TEST_F(ConversionKinds, CharacterVariableToShortstringIsItsLengthAndCharacterImage) {
  ttypeconvnode* node = conversion(var("c", char_type), shortstring_type, tc_char_2_string);
  EXPECT_EQ(node->check_types_char_2_string(), nullptr);
  // Little-endian: the length byte 1 is the low byte of the word.
  EXPECT_EQ(normalised_dump(node->left).rfind("typeconvn:Word(orn", 0), 0u) << normalised_dump(node->left);
  // The shift puts the character into the high byte. For 'a', 0x61, the word is 0x6100 or 1 =
  // 0x6101, which lies in memory as the bytes 01 61: a shortstring of length 1 followed by its
  // character.
  EXPECT_NE(normalised_dump(node->left).find("shln"), std::string::npos) << normalised_dump(node->left);
}

TEST_F(ConversionKinds, CharacterKindsAreConvertedByHelpersInTheFirstPass) {
  struct tcase {
    tdef* from;
    tdef* to;
    const char* helper;
  };
  const tcase cases[] = {{widechar_type, char_type, "kzr_uchar_to_char"},
                         {char_type, widechar_type, "kzr_char_to_uchar"}};
  for (const tcase& c : cases) {
    ttypeconvnode* node = conversion(var(c.helper, c.from), c.to, tc_char_2_char);
    const std::string dump = dump_of(node->first_pass_char_2_char());
    EXPECT_NE(dump.find(c.helper), std::string::npos) << dump;
  }
  // Byte to char is neither of the two pairs above. The method has no helper for it and stops with
  // an internal error, which internal_error_of turns into a number that can be compared.
  ttypeconvnode* odd = conversion(var("b", byte_type), char_type, tc_char_2_char);
  EXPECT_EQ(internal_error_of([&] { odd->first_pass_char_2_char(); }), 2007081201);
}

TEST_F(ConversionKinds, MacFourCharacterCodes) {
  current_settings.mode_switches.include(m_mac);
  ttypeconvnode* node = conversion(text("abcd"), longint_type, tc_cstring_2_int);
  const std::string dump = dump_of(node->check_types_cstring_2_int());
  // The first character ends up in the most significant byte: "abcd" gives 0x61626364, or
  // 1633837924 in the decimal form searched for here.
  EXPECT_NE(dump.find(std::to_string(0x61626364)), std::string::npos) << dump;

  // A code needs exactly the four characters of the case above; with three there is no
  // replacement, only message 4054.
  ttypeconvnode* short_code = conversion(text("abc"), longint_type, tc_cstring_2_int);
  EXPECT_EQ(short_code->check_types_cstring_2_int(), nullptr);
  EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{4054});
}

// ---------------------------------------------------------------------------
// Interfaces named where a string or a GUID is wanted.

TEST_F(ConversionKinds, InterfacesGiveTheirIdentifierAndGuid) {
  struct tcase {
    const char* what;
    bool valid_guid;
    tconverttype kind;
    tnodetype result;
    std::vector<std::int32_t> messages;
  };
  const tcase cases[] = {
      {"identifier string", true, tc_intf_2_string, stringconstn, {}},
      {"GUID", true, tc_intf_2_guid, guidconstn, {}},
      {"GUID of an interface without one", false, tc_intf_2_guid, guidconstn, {4083}},
  };
  for (const tcase& c : cases) {
    shown_messages.clear();
    // This flag is global like the message list. It is reset so that the error expected of one
    // case cannot influence another.
    error_already_reported = false;
    tobjectdef* intf = tobjectdef::construct(odt_interfacecom, "IFOO", nullptr, true);
    // The text and the binary GUID are separate fields and are filled separately. The string kind
    // returns the text, the GUID kind the record, and data1 = 1 agrees with the first group of the
    // text.
    intf->guid_text = pshortstring("{00000001-0002-0003-0405-060708090A0B}");
    intf->guid->data1 = 1;
    if (c.valid_guid) intf->object_options.include(oo_has_valid_guid);
    ttypeconvnode* node = conversion(
        typenode_class->create_type_node(intf),
        c.kind == tc_intf_2_string ? static_cast<tdef*>(shortstring_type) : find_system_type_symbol("TGUID")->type_def,
        c.kind);
    tnode* result = node->run_kind_check_types(c.kind);
    // The interface without a valid GUID must also give a node. The error is reported as message
    // 4083, and a guidconstn with the stored value still replaces the conversion.
    ASSERT_NE(result, nullptr) << c.what;
    keep(result);
    EXPECT_EQ(result->nodetype, c.result) << c.what;
    EXPECT_EQ(message_numbers(), c.messages) << c.what;
    if (c.kind == tc_intf_2_string)
      EXPECT_STREQ(static_cast<tstringconstnode*>(result)->as_text(), "{00000001-0002-0003-0405-060708090A0B}");
    else
      EXPECT_EQ(static_cast<tguidconstnode*>(result)->value.data1, 1u) << c.what;
  }
}

// A variant's interface is asked for the target's GUID unless the target is
// the interface the helper answers or has no GUID to ask for.
TEST_F(ConversionKinds, VariantToAnInterfaceAsksForTheTargetsGuid) {
  auto* iunknown = static_cast<tobjectdef*>(find_system_type_symbol("IUNKNOWN")->type_def);
  auto* idispatch = static_cast<tobjectdef*>(find_system_type_symbol("IDISPATCH")->type_def);
  auto with_guid = [&](const char* name, tobjectdef* parent, bool valid) {
    tobjectdef* i = create<tobjectdef>(odt_interfacecom, shortstring(name), parent, true);
    *i->guid = tguid{0x12345678, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
    // The GUID bytes are written in either case and only this option differs. INOGUID thus shows
    // that the option, and not the stored value, decides whether the interface is asked for.
    if (valid) i->object_options.include(oo_has_valid_guid);
    return i;
  };
  struct tcase {
    const char* what;
    tobjectdef* target;
    const char* helper;
    bool asked;
  };
  // Two choices are crossed. The ancestor picks the helper: IAUTO descends from IDispatch and uses
  // the dispatch helper, IVALUE and INOGUID descend from IUnknown and use the other. The target's
  // own GUID then decides whether kzr_intf_as is put around the call.
  const tcase cases[] = {
      {"IUnknown", iunknown, "kzr_variant_to_interface(", false},
      {"IDispatch", idispatch, "kzr_variant_to_idispatch(", false},
      {"an interface", with_guid("IVALUE", iunknown, true), "kzr_variant_to_interface(", true},
      {"a dispatch interface", with_guid("IAUTO", idispatch, true), "kzr_variant_to_idispatch(", true},
      {"an interface without a GUID", with_guid("INOGUID", iunknown, false), "kzr_variant_to_interface(", false},
  };
  for (const tcase& c : cases) {
    ttypeconvnode* node = conversion(var("v", variant_type), c.target, tc_variant_2_interface);
    tnode* result = node->run_kind_check_types(tc_variant_2_interface);
    ASSERT_NE(result, nullptr) << c.what;
    const std::string dump = dump_of(result);
    // The type must be the target's even where kzr_intf_as is left out, so the reference made for
    // INOGUID may not stay typed as the helper's own interface.
    EXPECT_EQ(result->resultdef, c.target) << c.what;
    EXPECT_NE(dump.find(c.helper), std::string::npos) << c.what << ": " << dump;
    // Asked: the helper's reference is the argument of kzr_intf_as.
    const std::size_t as_call = dump.find("kzr_intf_as(");
    EXPECT_EQ(as_call != std::string::npos, c.asked) << c.what << ": " << dump;
    if (c.asked) {
      EXPECT_LT(as_call, dump.find(c.helper)) << c.what << ": " << dump;
    }
  }
}

// ---------------------------------------------------------------------------
// Ordinals, pointers and currency.

TEST_F(ConversionKinds, OrdinalConstantToPointer) {
  tdef* pointer = tpointerdef::shared_pointer_to(longint_type);
  // Zero gives a pointer constant as well, but implicitly only with message 4090. Other values,
  // such as the 5 below, draw message 4001 instead.
  ttypeconvnode* zero = conversion(ord(0, longint_type), pointer, tc_cord_2_pointer);
  EXPECT_EQ(dump_of(zero->check_types_cord_2_pointer()).rfind("pointerconstn", 0), 0u);
  EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{4090});

  shown_messages.clear();
  ttypeconvnode* five = conversion(ord(5, longint_type), pointer, tc_cord_2_pointer);
  // The text is not needed here; the call is made so that the replacement is kept and freed with
  // the test.
  dump_of(five->check_types_cord_2_pointer());
  EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{4001});

  shown_messages.clear();
  // The same value and types as before, now written as a cast: the programmer has stated the
  // intent, and neither message appears.
  ttypeconvnode* cast = conversion(ord(5, longint_type), pointer, tc_cord_2_pointer, origin::explicit_cast);
  dump_of(cast->check_types_cord_2_pointer());
  EXPECT_TRUE(message_numbers().empty());
}

TEST_F(ConversionKinds, CurrencyScalingBuildsOperatorsMarkedAsScaled) {
  struct tcase {
    tdef* from;
    tdef* to;
    tnodetype op;
  };
  // Currency is held as an integer ten thousand times its value. The LongInt 3 has to be
  // multiplied to become 30000, and the currency 30000 divided to give 3 again.
  const tcase cases[] = {{longint_type, s64currency_type, muln}, {s64currency_type, int64_type, divn}};
  for (const tcase& c : cases) {
    ttypeconvnode* node = conversion(var("v", c.from), c.to, tc_int_2_int);
    tnode* scaled = node->check_types_int_2_int();
    ASSERT_NE(scaled, nullptr);
    keep(scaled);
    EXPECT_EQ(scaled->nodetype, c.op);
    EXPECT_TRUE(scaled->flags.contains(nf_is_currency));
    auto* b = static_cast<tbinarynode*>(scaled);
    ASSERT_EQ(b->left->nodetype, typeconvn);
    // The conversion below the operator only changes the type. It is marked internal so that it is
    // not scaled in its turn, which would apply the factor 10000 twice.
    EXPECT_TRUE(b->left->flags.contains(nf_internal));
    ASSERT_EQ(b->right->nodetype, ordconstn);
    EXPECT_EQ(static_cast<tordconstnode*>(b->right)->value.svalue, 10000);
  }
  // A conversion the compiler made is only marked: its value is scaled already.
  ttypeconvnode* internal = conversion(var("w", longint_type), s64currency_type, tc_int_2_int, origin::internal);
  EXPECT_EQ(internal->check_types_int_2_int(), nullptr);
  EXPECT_TRUE(internal->flags.contains(nf_is_currency));
}

TEST_F(ConversionKinds, ConstantsFoldToTheTargetType) {
  struct tcase {
    const char* what;
    std::int64_t value;
    tdef* from;
    tdef* to;
    origin o;
    std::int64_t expected;
    bool is_signed;
  };
  // Casts to a smaller integer keep the low bits: 300 - 256 = 44, 200 - 256 = -56, and the low 16
  // bits of -1 are 65535. Booleans are normalised instead: a non-zero C boolean such as 2 becomes
  // 1, and a Pascal true becomes -1, with all bits set, in a C boolean.
  const tcase cases[] = {
      {"byte(300)", 300, longint_type, byte_type, origin::explicit_cast, 44, false},
      {"shortint(200)", 200, longint_type, shortint_type, origin::explicit_cast, -56, true},
      {"word(-1)", -1, longint_type, word_type, origin::explicit_cast, 65535, false},
      {"C boolean 2 to boolean", 2, bytebool_type, boolean_type, origin::implicit, 1, false},
      {"boolean true to C boolean", 1, boolean_type, longbool_type, origin::implicit, -1, true},
  };
  for (const tcase& c : cases) {
    ttypeconvnode* node = conversion(ord(c.value, c.from), c.to, tc_int_2_int, c.o);
    tnode* folded = node->try_simplify(false);
    ASSERT_NE(folded, nullptr) << c.what;
    keep(folded);
    ASSERT_EQ(folded->nodetype, ordconstn) << c.what;
    const Tconstexprint v = static_cast<tordconstnode*>(folded)->value;
    EXPECT_EQ(v.svalue, c.expected) << c.what;
    // The sign flag must follow the target as well as the bits do. A Byte result still marked as
    // signed would carry the right number with the wrong interpretation.
    EXPECT_EQ(v.is_signed, c.is_signed) << c.what;
    EXPECT_EQ(folded->resultdef, c.to) << c.what;
  }
}

TEST_F(ConversionKinds, CurrencyToAnIntegerGivesTheValueItself) {
  // Everything below relies on the scaled integer form. Where currency is a floating-point type
  // there is no factor of 10000 to divide by.
  if (s64currency_type->def_kind != orddef) GTEST_SKIP() << "currency is a floating-point type here";
  // A constant: the currency 2 is held as 20000.
  ttypeconvnode* constant = conversion(ord(20000, s64currency_type), longint_type, tc_int_2_int, origin::explicit_cast);
  EXPECT_EQ(dump_of(constant->try_simplify(false)), "ordconstn:LongInt 2");

  // A variable: 300000 is held as 3000000000, beyond LongInt; it is divided
  // in 64 bits and only then narrowed.
  tnode* operand = var("c", s64currency_type);
  // Built without conversion(), so that the full type check picks the kind itself and the test
  // sees the finished tree.
  tnode* cast = typeconvnode_class->create_explicit_conversion(operand, longint_type);
  // keep() returns a reference to the place where the node is held. The type check may put another
  // node there, so from here on the slot is read and no longer the old pointer.
  tnode*& slot = keep(cast);
  check_types_in_place(slot);
  EXPECT_EQ(normalised_dump(slot),
            "typeconvn:LongInt(divn:Int64(typeconvn:Int64(loadn:Currency c), ordconstn:Int64 10000))");
  EXPECT_TRUE(message_numbers().empty());
}

TEST_F(ConversionKinds, RealConstantsFoldToTheTargetType) {
  ttypeconvnode* widened = conversion(realconstnode_class->create_real_constant(s32real_type, 1.5), s64real_type,
                                      tc_real_2_real, origin::explicit_cast);
  tnode* folded = widened->try_simplify(false);
  ASSERT_NE(folded, nullptr);
  tnode*& slot = keep(folded);
  check_types_in_place(slot);
  // The pointer is read again because the type check may have replaced the folded constant.
  folded = slot;
  ASSERT_EQ(folded->nodetype, realconstn);
  EXPECT_EQ(folded->resultdef, s64real_type);
  // 1.5 is exact in single and in double precision, so an exact comparison is right here. A value
  // such as 0.1 would change with the precision.
  EXPECT_EQ(static_cast<trealconstnode*>(folded)->value_real, 1.5);
  EXPECT_TRUE(folded->flags.contains(nf_explicit));
}

TEST_F(ConversionKinds, NilFoldsExceptToMethodPointers) {
  ttypeconvnode* to_ordinal = conversion(nilnode_class->create_nil(), ptr_uint_type, tc_int_2_int);
  EXPECT_EQ(dump_of(to_ordinal->try_simplify(false)).rfind("ordconstn", 0), 0u);
  ttypeconvnode* to_pointer =
      conversion(nilnode_class->create_nil(), char_pointer_type, tc_equal, origin::explicit_cast);
  tnode* retyped = to_pointer->try_simplify(false);
  // This nil becomes a new nil node that carries the target type and the mark of the cast, not an
  // ordinal or pointer constant.
  ASSERT_NE(retyped, nullptr);
  keep(retyped);
  EXPECT_EQ(retyped->nodetype, niln);
  EXPECT_EQ(retyped->resultdef, char_pointer_type);
  EXPECT_TRUE(retyped->flags.contains(nf_explicit));

  auto* method = create<tprocvardef>(1, true);
  method->routine_options.include(po_methodpointer);
  // A precondition of the last check: a method pointer consists of a code and a data address. A
  // plain procedural address would not exercise the exception, so the test stops if the definition
  // is not of the wide kind.
  ASSERT_FALSE(method->is_plain_address());
  ttypeconvnode* to_method = conversion(nilnode_class->create_nil(), method, tc_nil_2_methodprocvar);
  EXPECT_EQ(to_method->try_simplify(false), nullptr);
}

TEST_F(ConversionKinds, ConstantBytesAreReversedWithinTheirSize) {
  struct tcase {
    std::uint64_t value;
    bool is_signed;
    std::int32_t size;
    std::uint64_t expected;
  };
  // Once reversed, a signed value is extended from its own size to 64 bits. 0x0080 in two bytes
  // turns into 0x8000, which is -32768 when signed. 0x000000F0 in four bytes turns into
  // 0xF0000000, which stays 4026531840 when unsigned and is -268435456 when signed. A single byte
  // stays as it is.
  const tcase cases[] = {
      {0x12, false, 1, 0x12},
      {0x1234, false, 2, 0x3412},
      {0x0080, true, 2, static_cast<std::uint64_t>(std::int64_t{-32768})},
      {0x000000F0, false, 4, 0xF0000000u},
      {0x000000F0, true, 4, static_cast<std::uint64_t>(std::int64_t{-268435456})},
      {0x0102030405060708, false, 8, 0x0807060504030201},
  };
  for (const tcase& c : cases) {
    Tconstexprint v = constexprint_from_qword(c.value);
    v.is_signed = c.is_signed;
    EXPECT_EQ(swap_constant_bytes(v, c.size).uvalue, c.expected) << std::hex << c.value << " size " << c.size;
  }
  // Sizes other than 1, 2, 4 and 8 do not occur for ordinals; 3 must end in an internal error
  // rather than in some partly swapped value.
  EXPECT_EQ(internal_error_of([] { swap_constant_bytes(constexprint_from_int64(1), 3); }), 2014111201);
}

// ---------------------------------------------------------------------------
// 64-bit expressions narrowed to 32 bits.

class NarrowingOf64BitExpressions : public ConversionKinds {
 protected:
  // A 32-bit variable widened implicitly to 64 bits, as the operators do.
  tnode* widened(const char* name, tdef* type) { return widen(var(name, type)); }
  tnode* widen(tnode* operand) {
    // The type and the kind are set by hand and no type check runs, so the widening stays visible
    // in the tree. The node is not kept here; it belongs to the tree it is put into.
    ttypeconvnode* c = typeconvnode_class->create_conversion(operand, int64_type);
    c->resultdef = int64_type;
    c->convtype = tc_int_2_int;
    return c;
  }
  static tnode* op(tnodetype kind, tnode* l, tnode* r) {
    // Division and modulus have a node class of their own, and the other operators share the add
    // node. The type is again set by hand, which keeps the operands exactly as the test passed
    // them.
    tnode* node = kind == divn || kind == modn ? moddivnode_class->create_binary_operator(kind, l, r)
                                               : addnode_class->create_binary_operator(kind, l, r);
    node->resultdef = int64_type;
    return node;
  }
  static tnode* constant(std::int64_t v) {
    tnode* node = ord(v, int64_type);
    check_types_in_place(node);
    return node;
  }
  static bool fits(tnode* expression, bool& signed_seen) {
    enumset<tordtype, 4> kinds;
    // Leaves may be of any ordinal type of up to 32 bits, signed or not. The bounds below match
    // that: they run from the lowest LongInt to the highest LongWord.
    for (tordtype k : {u8bit, u16bit, u32bit, s8bit, s16bit, s32bit}) kinds.include(k);
    return expression_fits_32bit(expression, signed_seen, kinds, -2147483648LL, 4294967295LL);
  }
};

TEST_F(NarrowingOf64BitExpressions, OnlyOperatorsThatKeepTheLowBitsAreNarrowed) {
  struct tcase {
    const char* what;
    std::function<tnode*()> build;
    bool narrow;
  };
  // Sums and differences have the same low 32 bits at either width, and a Byte mask limits a
  // result to 0..255 whatever the upper half of x holds. Division needs the whole operand: with a
  // = b = 2147483647 the sum is 4294967294 and half of it 2147483647, but in 32 bits the sum wraps
  // to -2 and the half is -1. A LongWord and a LongInt have no common 32-bit type, and -2147483648
  // divided by -1 gives a quotient beyond LongInt.
  const tcase cases[] = {
      {"a + b", [this] { return op(addn, widened("a", longint_type), widened("b", longint_type)); }, true},
      {"a - 1", [this] { return op(subn, widened("a", longint_type), constant(1)); }, true},
      {"x * a (x a full Int64)", [this] { return op(muln, var("x", int64_type), widened("a", longint_type)); }, false},
      {"x and b (b a Byte)", [this] { return op(andn, var("x", int64_type), widened("b", byte_type)); }, true},
      {"(a + b) div 2",
       [this] { return op(divn, op(addn, widened("a", longint_type), widened("b", longint_type)), constant(2)); },
       false},
      {"lw div i", [this] { return op(divn, widened("lw", ulong_type), widened("i", longint_type)); }, false},
      {"low(longint) mod -1", [this] { return op(modn, widened("a", longint_type), constant(-1)); }, false},
      {"(x + (c div d)) and b",
       [this] {
         // The mask excuses the upper bits of the sum but not the division below it: -2147483648
         // div -1 is 2147483648, which a 32-bit division cannot produce. The refusal has to travel
         // up from a nested operand to the whole expression.
         return op(andn,
                   op(addn, var("x", int64_type), op(divn, widened("c", longint_type), widened("d", longint_type))),
                   widened("b", byte_type));
       },
       false},
  };
  for (const tcase& c : cases) {
    bool signed_seen = false;
    tnode*& expression = keep(c.build());
    EXPECT_EQ(fits(expression, signed_seen), c.narrow) << c.what;
  }
}

TEST_F(NarrowingOf64BitExpressions, SumOfWidenedLongIntsIsComputedIn32Bits) {
  ttypeconvnode* node = conversion(op(addn, widened("a", longint_type), widened("b", longint_type)), longint_type,
                                   tc_int_2_int, origin::implicit);
  node->left->resultdef = int64_type;
  tnode* result = node->try_simplify(false);
  ASSERT_NE(result, nullptr);
  keep(result);
  // The replacement is the addition itself, now of type LongInt. The conversion around it is gone,
  // as the sum already has the wanted width.
  EXPECT_EQ(result->nodetype, addn);
  EXPECT_EQ(result->resultdef, longint_type);
}

TEST_F(NarrowingOf64BitExpressions, DivisionKeepsItsConversion) {
  ttypeconvnode* node =
      conversion(op(divn, op(addn, widened("a", longint_type), widened("b", longint_type)), constant(2)), longint_type,
                 tc_int_2_int);
  EXPECT_EQ(node->try_simplify(false), nullptr);
  // A refusal must leave the tree untouched. The inner sum could be narrowed on its own, so both
  // levels are checked to make sure that it was not retyped before the division was rejected.
  EXPECT_EQ(node->left->resultdef, int64_type);
  EXPECT_EQ(static_cast<tbinarynode*>(node->left)->left->resultdef, int64_type);
}

TEST_F(NarrowingOf64BitExpressions, ChecksTurnNarrowingOff) {
  ttypeconvnode* node =
      conversion(op(addn, widened("a", longint_type), widened("b", longint_type)), longint_type, tc_int_2_int);
  // The tree is the one that is narrowed in the test above; only this switch differs. With checks
  // on, 2147483647 + 1 is a valid 64-bit sum but would overflow in 32 bits, so narrowing would
  // change when an error is raised. The switch is read from the node, not from the global
  // settings.
  node->localswitches.include(cs_check_overflow);
  EXPECT_EQ(node->try_simplify(false), nullptr);
  EXPECT_EQ(node->left->resultdef, int64_type);
}

// ---------------------------------------------------------------------------
// Arrays.

TEST_F(ConversionKinds, StaticArrayToDynamicArrayGetsOneElementPerSourceElement) {
  struct tcase {
    asizeint low;
    asizeint high;
  };
  // Each range has high - low + 1 = 6 elements: 5 - 0 + 1, 10 - 5 + 1 and 2 + 3 + 1. Taking the
  // upper bound plus one as the length would be right only for the first.
  const tcase cases[] = {{0, 5}, {5, 10}, {-3, 2}};
  for (const tcase& c : cases) {
    tdef* source = array_of(longint_type, c.low, c.high);
    // The range 0..-1 holds no elements; together with ado_IsDynamicArray, set next, it makes the
    // definition a dynamic array.
    tarraydef* dynamic = carraydef->construct(0, -1, ptr_sint_type);
    dynamic->array_options.include(ado_IsDynamicArray);
    dynamic->assign_element_def(longint_type);
    ttypeconvnode* node = conversion(var("src", source), dynamic, tc_array_2_dynarray);
    const std::string dump = dump_of(node->check_types_array_2_dynarray());
    EXPECT_NE(dump.find("kzr_dynarray_setlength"), std::string::npos) << dump;
    EXPECT_NE(dump.find("assignn(temprefn, ordconstn 6)"), std::string::npos)
        << c.low << ".." << c.high << ": " << dump;
  }
}

TEST_F(ConversionKinds, EmptyArrayConstructorToDynamicArrayIsNil) {
  tarraydef* dynamic = carraydef->construct(0, -1, ptr_sint_type);
  dynamic->array_options.include(ado_IsDynamicArray);
  dynamic->assign_element_def(longint_type);
  // A constructor with neither an element nor a successor stands for the empty list [].
  tarrayconstructornode* empty = arrayconstructornode_class->create_array_constructor(nullptr, nullptr);
  // Has to be set before conversion(), which type-checks the constructor when it has no type yet.
  empty->allow_array_constructor = true;
  ttypeconvnode* node = conversion(empty, dynamic, tc_arrayconstructor_2_dynarray);
  EXPECT_EQ(dump_of(node->check_types_arrayconstructor_2_dynarray()), "niln");
}

TEST_F(ConversionKinds, ArrayConstructorToDynamicArrayStoresEachElement) {
  tarraydef* dynamic = carraydef->construct(0, -1, ptr_sint_type);
  dynamic->array_options.include(ado_IsDynamicArray);
  dynamic->assign_element_def(longint_type);
  tarrayconstructornode* elements = nullptr;
  // The list is built from its end, each new node taking the earlier ones as its successor. The
  // values therefore run backwards, and the finished constructor reads [10, 20, 30].
  for (std::int64_t v : {30, 20, 10})
    elements = arrayconstructornode_class->create_array_constructor(ord(v, byte_type), elements);
  elements->allow_array_constructor = true;
  ttypeconvnode* node = conversion(elements, dynamic, tc_arrayconstructor_2_dynarray);
  const std::string dump = dump_of(node->check_types_arrayconstructor_2_dynarray());
  // The length temp starts at the element count; element i goes to index i.
  const std::string length =
      "tempcreaten size=" + std::to_string(native_sint_type->byte_size()) + "(assignn(temprefn, ordconstn 3))";
  EXPECT_NE(dump.find(length), std::string::npos) << dump;
  // The elements were created as Byte constants but are stored as LongInt ones, so each has been
  // converted to the element type of the array before its assignment.
  for (const char* store :
       {"vecn(temprefn, ordconstn 0), ordconstn:LongInt 10)", "vecn(temprefn, ordconstn 1), ordconstn:LongInt 20)",
        "vecn(temprefn, ordconstn 2), ordconstn:LongInt 30)"})
    EXPECT_NE(dump.find(store), std::string::npos) << store << " in " << dump;
}

// ---------------------------------------------------------------------------
// First pass: locations and lowerings.

TEST_F(ConversionKinds, FirstPassLocations) {
  struct tcase {
    const char* what;
    tdef* from;
    tdef* to;
    tconverttype kind;
    origin o;
    TCGLoc operand;
    TCGLoc expected;
  };
  // The location expected of a floating-point result depends on the target the tests are built
  // for, so it is asked for instead of fixed.
  const TCGLoc fpu = floats_in_vector_registers() ? LOC_MMREGISTER : LOC_FPUREGISTER;
  // The rows come in pairs where one detail decides. An Int64 in memory can be read as a LongInt
  // in place, but one in a register variable needs a new register. An equal size keeps even the
  // register variable, while a bit field has to be loaded first. An explicit cast of a LongBool
  // reuses its bits; the implicit one has to compute an ordinal value.
  const tcase cases[] = {
      {"longint to int64 in memory", longint_type, int64_type, tc_int_2_int, origin::implicit, LOC_REFERENCE,
       LOC_REGISTER},
      {"int64 to longint in memory", int64_type, longint_type, tc_int_2_int, origin::implicit, LOC_REFERENCE,
       LOC_REFERENCE},
      {"int64 to longint in a register variable", int64_type, longint_type, tc_int_2_int, origin::implicit,
       LOC_CREGISTER, LOC_REGISTER},
      {"longint to longword in a register variable", longint_type, ulong_type, tc_int_2_int, origin::implicit,
       LOC_CREGISTER, LOC_CREGISTER},
      {"byte of a bit field", byte_type, byte_type, tc_int_2_int, origin::implicit, LOC_SUBSETREF, LOC_REGISTER},
      {"explicit longbool to longint", longbool_type, longint_type, tc_bool_2_int, origin::explicit_cast, LOC_REFERENCE,
       LOC_REFERENCE},
      {"implicit longbool to longint", longbool_type, longint_type, tc_bool_2_int, origin::implicit, LOC_REFERENCE,
       LOC_REGISTER},
      {"boolean to bytebool", boolean_type, bytebool_type, tc_bool_2_bool, origin::implicit, LOC_FLAGS, LOC_REGISTER},
      {"bytebool to boolean from flags", bytebool_type, boolean_type, tc_bool_2_bool, origin::implicit, LOC_FLAGS,
       LOC_FLAGS},
      {"single to double", s32real_type, s64real_type, tc_real_2_real, origin::implicit, LOC_REFERENCE, fpu},
      {"array to pointer", array_of(char_type, 0, 3), char_pointer_type, tc_array_2_pointer, origin::implicit,
       LOC_REFERENCE, LOC_REGISTER},
      {"char to shortstring", char_type, shortstring_type, tc_char_2_string, origin::implicit, LOC_REGISTER,
       LOC_REFERENCE},
  };
  for (const tcase& c : cases) {
    ttypeconvnode* node = conversion(var("v", c.from, c.operand), c.to, c.kind, c.o);
    // The node starts with its operand's location. A kind that generates no code may leave it
    // unchanged, and the expected value is then simply that of the operand.
    node->expectloc = node->left->expectloc;
    EXPECT_EQ(node->run_kind_first_pass(c.kind), nullptr) << c.what;
    EXPECT_EQ(node->expectloc, c.expected) << c.what;
  }
}

TEST_F(ConversionKinds, CharToShortstringReservesTempSpace) {
  current_procinfo->estimated_temp_size = 8;
  ttypeconvnode* node = conversion(var("c", char_type), shortstring_type, tc_char_2_string);
  node->first_pass_char_2_string();
  // A shortstring takes 256 bytes, a length byte and 255 characters. The starting value of 8 shows
  // that the space is added to the estimate and does not overwrite it.
  EXPECT_EQ(current_procinfo->estimated_temp_size, 8u + 256u);
}

TEST_F(ConversionKinds, IntegersBecomeFloatsThroughHelpers) {
  struct tcase {
    tdef* from;
    const char* helper;
  };
  // The helper must cover the whole source range. LongWord reaches 4294967295, too much for a
  // signed 32-bit helper but well within Int64; QWord goes past the highest Int64 and has a helper
  // of its own.
  const tcase cases[] = {{longint_type, "int32_to_float64"},
                         {ulong_type, "int64_to_float64"},
                         {int64_type, "int64_to_float64"},
                         {qword_type, "qword_to_float64"}};
  for (const tcase& c : cases) {
    ttypeconvnode* node = conversion(var("i", c.from), s64real_type, tc_int_2_real);
    const std::string dump = dump_of(node->first_pass_int_2_real());
    EXPECT_NE(dump.find(c.helper), std::string::npos) << dump;
  }
}

TEST_F(ConversionKinds, SetsOfOtherSizeAreLoadedThroughHelper) {
  auto* big = create<tsetdef>(byte_type, 0, 255, true);
  auto* small = create<tsetdef>(byte_type, 0, 31, true);
  // One bit per element: 256 elements take 32 bytes and 32 elements take 4. The differing sizes
  // are what calls for the helper, so they are asserted before the conversion is built.
  ASSERT_EQ(big->byte_size(), 32);
  ASSERT_EQ(small->byte_size(), 4);
  ttypeconvnode* node = conversion(var("s", big), small, tc_set_to_set);
  node->expectloc = LOC_REFERENCE;
  const std::string dump = dump_of(node->first_pass_set_to_set());
  EXPECT_NE(dump.find("kzr_varset_load"), std::string::npos) << dump;

  auto* same = create<tsetdef>(byte_type, 0, 255, true);
  ttypeconvnode* equal = conversion(var("t", big), same, tc_set_to_set);
  // With equal sizes there is nothing to convert, and the operand itself comes back as the
  // replacement.
  EXPECT_EQ(dump_of(equal->first_pass_set_to_set()).rfind("loadn", 0), 0u);
}

TEST_F(ConversionKinds, KindsThatTheTypeCheckReplacesNeverReachTheFirstPass) {
  struct tcase {
    tconverttype kind;
    std::int32_t code;
  };
  // These kinds are replaced during the type check, so meeting one in the first pass is a fault in
  // the compiler. Each has its own number, which tells which kind slipped through; operand and
  // target are the same for all of them.
  const tcase cases[] = {{tc_cord_2_pointer, 200104043},
                         {tc_arrayconstructor_2_set, 200104022},
                         {tc_cchar_2_pchar, 200104021},
                         {tc_cstring_2_int, 200510014}};
  for (const tcase& c : cases) {
    ttypeconvnode* node = conversion(ord(1, longint_type), longint_type, c.kind);
    EXPECT_EQ(internal_error_of([&] { node->run_kind_first_pass(c.kind); }), c.code);
  }
}

// ---------------------------------------------------------------------------
// The kinds as the conversion's own type check reaches them.

TEST_F(ConversionKinds, TypeCheckRunsTheKindsWork) {
  tdef* latin = tstringdef::construct_ansi(1252, true);
  tdef* utf8 = tstringdef::construct_ansi(65001, true);
  struct tcase {
    const char* what;
    std::function<tnode*()> build;
    const char* dump;
  };
  const tcase cases[] = {
      {"byte(300)", [] { return typeconvnode_class->create_explicit_conversion(ord(300, longint_type), byte_type); },
       "ordconstn:Byte 44"},
      {"code page change", [&] { return typeconvnode_class->create_conversion(var("s", latin), utf8); },
       "calln:AnsiString kzr_ansistr_to_ansistr(callparan:Word(ordconstn:Word 65001, callparan:<Formal "
       "type>(loadn:AnsiString "
       "s)))"},
  };
  for (const tcase& c : cases) {
    tnode*& slot = keep(c.build());
    check_types_in_place(slot);
    // The whole dump is compared. Unlike in the direct test of the code page helper, the call and
    // its arguments now show types, because the replacement has been type-checked as well.
    EXPECT_EQ(normalised_dump(slot), c.dump) << c.what;
  }
}

}  // namespace
}  // namespace qxc
