// Tests of object types and properties: what a compiled program's class
// and property declarations leave in the tables (parents by default, the
// method-table field, interfaces, GUIDs, helpers, stored defaults and
// storage flags of properties, redeclared properties).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>
#include <vector>

#include "driver/buildcfg.h"
#include "driver/comphook.h"
#include "modulecompile_fixture.h"
#include "parser/parsestart.h"
#include "routine_fixture.h"
#include "driver/utilroutines.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "symbols/symtype.h"

namespace qxc {
namespace {

using testing_modules::ModuleFixture;
using testing_scanner::shown_messages;

// Shared by all the suites below: a test compiles a program text, then looks up its types, members
// and properties by name. The lookups read main_source_module, so compile_program has to come
// first.
class ObjectTypes : public ModuleFixture {
 protected:
  void compile_program(const std::string& source) {
    // Messages and error count are global and would otherwise carry over from an earlier
    // compilation. The exception below is the normal end, also for a program without errors.
    shown_messages.clear();
    compiler_status.error_count = 0;
    EXPECT_THROW(compile_module_from_file(write_file("main.pp", source)), ECompilerAbort);
    set_aside_declaration_messages();
  }

  std::vector<std::int32_t> error_numbers() const {
    // Progress (routines read too, generated ones too), the helper registrations' debug message and the
    // fatal end.
    static constexpr std::int32_t progress[] = {2032, 3049, 3101, 3104, 3106, 3319, 5087, 8001, 10026};
    // Numbers stay in the order they were shown, with repeats. Tests use this in two ways:
    // comparing the whole vector forbids further errors, while front() or back() looks at a single
    // one.
    std::vector<std::int32_t> numbers;
    for (const auto& m : shown_messages)
      if (std::find(std::begin(progress), std::end(progress), m.number) == std::end(progress))
        numbers.push_back(m.number);
    return numbers;
  }

  // Unfiltered, unlike error_numbers: it is streamed into failing checks, where the progress
  // messages help to see how far the compilation came.
  std::string shown_texts() const {
    std::string out;
    for (const auto& m : shown_messages) out += std::to_string(m.number) + " " + m.text + "\n";
    return out;
  }

  // Null means that the name is unknown, is not a type, or names a type of another kind such as a
  // record. Records are therefore fetched with type_named.
  static tobjectdef* object_named(const char* name) {
    TSymEntry* sym = main_source_module->implementation_symtable->find_plain(symbol_lookup_name(shortstring(name)));
    if (sym == nullptr || static_cast<tsym*>(sym)->sym_kind != typesym) return nullptr;
    tdef* def = static_cast<ttypesym*>(sym)->type_def;
    return def != nullptr && def->def_kind == objectdef ? static_cast<tobjectdef*>(def) : nullptr;
  }

  // The cast is unchecked, so def must be a record or object definition and not null. A member of
  // any kind is returned, or null if the table has none of that name; callers check sym_kind where
  // it matters.
  static tsym* member(tdef* def, const char* name) {
    auto* table = static_cast<tabstractrecorddef*>(def)->member_table;
    return static_cast<tsym*>(table->find_plain(symbol_lookup_name(shortstring(name))));
  }

  // Returns whatever the program's own table holds under the name, a variable as well as a type. A
  // null result is also used to prove that a nested name did not leak out of its class.
  static tsym* global_symbol(const char* name) {
    return static_cast<tsym*>(main_source_module->implementation_symtable->find_plain(symbol_lookup_name(shortstring(name))));
  }

  static tdef* type_named(const char* name) {
    tsym* sym = global_symbol(name);
    return sym != nullptr && sym->sym_kind == typesym ? static_cast<ttypesym*>(sym)->type_def : nullptr;
  }

  // The result -1 is ambiguous: it stands for a missing member or one that is no field, but a
  // class field also stores -1 as its offset. Use it for instance fields only.
  static std::int64_t offset_in(tdef* def, const char* name) {
    tsym* f = member(def, name);
    return f != nullptr && f->sym_kind == fieldvarsym ? static_cast<tfieldvarsym*>(f)->field_offset : -1;
  }

  // Accepts a null definition, so the result of object_named can be passed straight in; the caller
  // then has one null check to make instead of two.
  static tpropertysym* property_of(tobjectdef* def, const char* name) {
    if (def == nullptr) return nullptr;
    TSymEntry* sym = def->member_table->find_plain(symbol_lookup_name(shortstring(name)));
    if (sym == nullptr || static_cast<tsym*>(sym)->sym_kind != propertysym) return nullptr;
    return static_cast<tpropertysym*>(sym);
  }
};

TEST_F(ObjectTypes, ParentsDefaultToTheSystemUnitsRootTypes) {
  compile_program(
      "program p;\n{$mode objkzr}\ntype\n"
      "  TA = class end;\n"
      "  II = interface ['{00000001-0002-0003-0405-060708090A0B}'] end;\n"
      "  ID = dispinterface ['{00000001-0002-0003-0405-060708090A0C}'] end;\n"
      "  TI = class(II) end;\n"
      "  TOb = object x: LongInt; end;\n"
      "begin end.\n");
  EXPECT_TRUE(error_numbers().empty()) << shown_texts();
  // The root types are checked first because the comparisons below would also succeed if a root
  // and a parent were both null.
  ASSERT_NE(class_tobject_type, nullptr);
  ASSERT_NE(interface_iunknown_type, nullptr);
  ASSERT_NE(interface_idispatch_type, nullptr);
  EXPECT_EQ(interface_idispatch_type->parent, interface_iunknown_type);
  tobjectdef* a = object_named("TA");
  tobjectdef* i = object_named("II");
  tobjectdef* d = object_named("ID");
  tobjectdef* ti = object_named("TI");
  tobjectdef* o = object_named("TOb");
  ASSERT_TRUE(a && i && d && ti && o);
  EXPECT_EQ(a->parent, class_tobject_type);
  EXPECT_EQ(i->parent, interface_iunknown_type);
  EXPECT_EQ(d->parent, interface_idispatch_type);
  // A class naming an interface first implements it and derives from the root.
  EXPECT_EQ(ti->parent, class_tobject_type);
  ASSERT_NE(ti->implemented_interfaces, nullptr);
  ASSERT_EQ(ti->implemented_interfaces->item_count(), 1);
  // II stands first in the parentheses of TI, yet it becomes entry 0 of the interface list and not
  // the parent.
  EXPECT_EQ(static_cast<TImplementedInterface*>(ti->implemented_interfaces->item_at(0))->interface_def, i);
  // Every class has a method table; an object without virtual methods none.
  EXPECT_NE(a->vmt_field, nullptr);
  EXPECT_EQ(o->vmt_field, nullptr);
  // Only x counts, a LongInt of 4 bytes: with no virtual method there is no table pointer to add
  // to the size.
  EXPECT_EQ(o->member_table->data_size, 4);
  for (tobjectdef* def : {a, i, d, ti, o}) EXPECT_FALSE(def->object_options.contains(oo_is_forward));
  ASSERT_NE(i->guid, nullptr);
  EXPECT_TRUE(i->object_options.contains(oo_has_valid_guid));
  EXPECT_EQ(i->guid->data1, 1u);
  EXPECT_EQ(i->guid->data2, 2u);
  EXPECT_EQ(i->guid->data3, 3u);
  // The last two groups of the GUID text fill data4 byte by byte: 04 05 from the fourth group,
  // then 06 07 08 09 0A 0B from the fifth, so index 7 holds $0B.
  EXPECT_EQ(i->guid->data4[7], 0x0b);
}

TEST_F(ObjectTypes, ClassFieldsFollowTheInheritedLayout) {
  compile_program(
      "program p;\n{$mode objkzr}\ntype\n"
      "  TA = class a: Byte; end;\n"
      "  TB = class(TA) b: LongInt; end;\n"
      "  TR = record x: LongInt; end;\n"
      "  TH = record helper for TR end;\n"
      "begin end.\n");
  EXPECT_TRUE(error_numbers().empty()) << shown_texts();
  tobjectdef* a = object_named("TA");
  tobjectdef* b = object_named("TB");
  tobjectdef* h = object_named("TH");
  ASSERT_TRUE(a && b && h);
  // Casts without looking at the symbol's kind, so it may be called only with the name of a field.
  auto offset = [](tobjectdef* def, const char* name) -> std::int64_t {
    TSymEntry* f = def->member_table->find_plain(symbol_lookup_name(shortstring(name)));
    return f != nullptr ? static_cast<tfieldvarsym*>(f)->field_offset : -1;
  };
  // A Byte needs no alignment, so a follows the method table pointer without a gap: a pointer of 8
  // bytes at offset 0 puts a at 8.
  EXPECT_EQ(offset(a, "a"), a->vmt_field->field_offset + static_cast<std::int64_t>(a->vmt_field->var_def->byte_size()));
  // Only the bounds are checked: b lies beyond the inherited byte and on a multiple of 4. If a is
  // at 8, the first free byte is 9 and the next offset that fits is 12.
  EXPECT_GE(offset(b, "b"), offset(a, "a") + 1);
  EXPECT_EQ(offset(b, "b") % 4, 0);
  // A helper is an object definition of its own; helper_kind tells what it extends and
  // extended_def leads to the record, whose layout it does not change.
  EXPECT_EQ(h->helper_kind, ht_record);
  EXPECT_TRUE(h->object_options.contains(oo_is_classhelper));
  ASSERT_NE(h->extended_def, nullptr);
  EXPECT_EQ(h->extended_def->def_kind, recorddef);
}

TEST_F(ObjectTypes, PropertyDefaultsAndStorage) {
  compile_program(
      "program p;\n{$mode objkzr}\nconst off = False;\ntype\n"
      "  TA = class\n"
      "  private\n"
      "    FA: LongInt; FS: AnsiString; FOn: Boolean;\n"
      "  public\n"
      "    property None: LongInt read FA;\n"
      "    property Three: LongInt read FA default 3;\n"
      "    property Lowest: LongInt read FA default -2147483648;\n"
      "    property Top: LongInt read FA default 4294967295;\n"
      "    property Cleared: LongInt read FA nodefault;\n"
      "    property Str: AnsiString read FS;\n"
      "    property NotStored: LongInt read FA stored off;\n"
      "    property ByField: LongInt read FA write FA stored FOn;\n"
      "  end;\n"
      "  TB = class(TA)\n"
      "    property Three default 5;\n"
      "  end;\n"
      "begin end.\n");
  EXPECT_TRUE(error_numbers().empty()) << shown_texts();
  tobjectdef* a = object_named("TA");
  tobjectdef* b = object_named("TB");
  ASSERT_TRUE(a && b);
  struct tcase {
    const char* name;
    std::int32_t default_value;
    bool stored;
  };
  // "No default" and a default of -2147483648 share one encoding; the
  // type information carries the same value, so such a property is always
  // streamed.
  const tcase cases[] = {
      {"None", INT32_MIN, true}, {"Three", 3, true},      {"Lowest", INT32_MIN, true}, {"Top", -1, true},
      {"Cleared", INT32_MIN, true}, {"Str", 0, true},     {"NotStored", INT32_MIN, false},   {"ByField", INT32_MIN, true},
  };
  // Top shows the 32-bit storage: 4294967295 has all 32 bits set and reads back as -1. Str gets 0
  // although it names no default, unlike the ordinal properties, which get INT32_MIN. NotStored
  // loses ppo_stored because its condition is the constant False, known while compiling.
  for (const tcase& c : cases) {
    tpropertysym* prop = property_of(a, c.name);
    ASSERT_NE(prop, nullptr) << c.name;
    EXPECT_EQ(prop->default_value, c.default_value) << c.name;
    EXPECT_EQ(prop->property_options.contains(ppo_stored), c.stored) << c.name;
  }
  // A stored condition that is a field can be decided only at run time, so ppo_stored stays set
  // and the field is kept in the palt_stored access list instead.
  tpropertysym* by_field = property_of(a, "ByField");
  EXPECT_FALSE(by_field->access[palt_stored]->is_empty());
  EXPECT_FALSE(by_field->access[palt_write]->is_empty());
  tpropertysym* redeclared = property_of(b, "Three");
  ASSERT_NE(redeclared, nullptr);
  // TB repeats only the name and a new default. The type comes from the property in TA, which the
  // new symbol points to through overridden. TA's own default is still 3, as the loop above has
  // checked with TB already compiled.
  EXPECT_TRUE(redeclared->property_options.contains(ppo_overrides));
  EXPECT_EQ(redeclared->overridden, property_of(a, "Three"));
  EXPECT_EQ(redeclared->prop_def, property_of(a, "Three")->prop_def);
  EXPECT_EQ(redeclared->default_value, 5);
}

TEST_F(ObjectTypes, ClassesHoldNestedTypesConstantsAndClassFields) {
  compile_program(
      "program p;\n{$mode objkzr}\ntype\n"
      "  TA = class\n"
      "  type\n"
      "    TInner = record x: Byte; end;\n"
      "  const\n"
      "    K = 7;\n"
      "  public\n"
      "    f: TInner;\n"
      "    class var count: LongInt;\n"
      "    class threadvar slot: LongInt;\n"
      "  var\n"
      "    g: Byte;\n"
      "    h: Int64; static;\n"
      "  end;\n"
      "begin end.\n");
  EXPECT_TRUE(error_numbers().empty()) << shown_texts();
  tobjectdef* a = object_named("TA");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(member(a, "TInner"), nullptr);
  EXPECT_EQ(member(a, "TInner")->sym_kind, typesym);
  ASSERT_NE(member(a, "K"), nullptr);
  EXPECT_EQ(member(a, "K")->sym_kind, constsym);
  // The nested type belongs to the class: it is found as a member of TA, and the program's table
  // must not hold it as well.
  EXPECT_EQ(global_symbol("TInner"), nullptr);
  // The instance holds the table pointer, f and g; the class fields live in
  // global variables reached through an alias in the class.
  struct tcase {
    const char* field;
    bool thread;
  };
  // The three spellings must end in the same state: class var, class threadvar, and an ordinary
  // field followed by the static directive. Only slot may carry the thread variable option.
  for (const tcase& c : {tcase{"count", false}, tcase{"slot", true}, tcase{"h", false}}) {
    tsym* field = member(a, c.field);
    ASSERT_NE(field, nullptr) << c.field;
    EXPECT_TRUE(field->options.contains(sp_static)) << c.field;
    // A class field has no place in the instance, which the offset -1 records; its storage is the
    // global variable looked up next.
    EXPECT_EQ(static_cast<tfieldvarsym*>(field)->field_offset, -1) << c.field;
    // The variable's name is put together from the class and the field, so count of TA is looked
    // up with the prefix ta_. The alias inside the class has the same name with a leading $, which
    // no Pascal identifier can start with.
    const std::string global = std::string("ta_") + field->lookup_name().str();
    tsym* variable = global_symbol(global.c_str());
    ASSERT_NE(variable, nullptr) << global;
    ASSERT_EQ(variable->sym_kind, staticvarsym);
    EXPECT_EQ(static_cast<tstaticvarsym*>(variable)->var_options.contains(vo_is_thread_var), c.thread) << c.field;
    tsym* alias = member(a, (std::string("$ta_") + field->lookup_name().str()).c_str());
    ASSERT_NE(alias, nullptr) << c.field;
    ASSERT_EQ(alias->sym_kind, absolutevarsym);
    // The alias has no storage of its own: the first step of its reference is the global variable
    // itself, so both names reach the same memory.
    EXPECT_EQ(static_cast<tabsolutevarsym*>(alias)->ref->first->sym, variable);
  }
  // With pointers of 8 bytes f lies at 8, and g at 9 because TInner is a single byte. The fields
  // end at 10, which is padded to 16. An Int64 h inside the instance would bring the size to 24.
  EXPECT_EQ(offset_in(a, "f"), build_pointer_size);
  EXPECT_EQ(offset_in(a, "g"), build_pointer_size + 1);
  // Padded to the pointer's alignment; h would have made it larger.
  EXPECT_EQ(a->member_table->data_size, 2 * build_pointer_size);
}

TEST_F(ObjectTypes, FieldsOfAClassAreReorderedUnderTheSwitch) {
  compile_program(
      "program p;\n{$mode objkzr}\n{$optimization orderfields}\ntype\n"
      "  TA = class a: Byte; b: Int64; c: Byte; end;\n"
      "  TR = record a: Byte; b: Int64; c: Byte; end;\n"
      "begin end.\n");
  EXPECT_TRUE(error_numbers().empty()) << shown_texts();
  tobjectdef* a = object_named("TA");
  ASSERT_NE(a, nullptr);
  // The small fields no longer straddle b: both lie on one side of it (in
  // the gap after the table pointer, or after b), and the instance is
  // smaller than in declaration order.
  const std::int64_t b = offset_in(a, "b");
  // Two comparisons are compared with each other: they agree when a and c lie on the same side of
  // b, whichever side the layout chose.
  EXPECT_EQ(offset_in(a, "a") < b, offset_in(a, "c") < b);
  // With pointers of 8 bytes the declared order would put a at 8, b at 16 and c at 24, padded to
  // 32. With a and c together the instance needs only 24. With pointers of 4 bytes the small
  // fields fit between the pointer and b, which gives 16.
  EXPECT_EQ(a->member_table->data_size, build_pointer_size == 8 ? 24 : 16);
  // Records keep their order.
  EXPECT_EQ(offset_in(type_named("TR"), "c"), 16);
}

TEST_F(ObjectTypes, ClassReferencesNameAClass) {
  compile_program(
      "program p;\n{$mode objkzr}\ntype\n"
      "  TA = class end;\n"
      "  TRef = class of TA;\n"
      "  TAhead = class of TLater;\n"
      "  TLater = class end;\n"
      "  TR = record x: Byte; end;\n"
      "  TBad = class of TR;\n"
      "var v: class of TR;\n"
      "begin end.\n");
  // Both errors come from TR, a record used where a class is required. TAhead adds none, although
  // TLater is still unknown when it is read.
  EXPECT_EQ(error_numbers(), (std::vector<std::int32_t>{4009, 4093})) << shown_texts();
  struct tcase {
    const char* name;
    const char* target;
  };
  for (const tcase& c : {tcase{"TRef", "TA"}, tcase{"TAhead", "TLater"}}) {
    tdef* ref = type_named(c.name);
    ASSERT_NE(ref, nullptr) << c.name;
    ASSERT_EQ(ref->def_kind, classrefdef) << c.name;
    // For TAhead this compares with the definition that was declared later, so the reference must
    // have been completed by the end of the section.
    EXPECT_EQ(static_cast<tclassrefdef*>(ref)->pointed_def, type_named(c.target)) << c.name;
  }
  // The refused declaration still enters TBad as a class reference; its target is the error type,
  // not the record.
  EXPECT_EQ(static_cast<tclassrefdef*>(type_named("TBad"))->pointed_def, error_definition);
}

TEST_F(ObjectTypes, AClassDeclaredAheadWithoutBodyIsIncompleteAtTheSectionsEnd) {
  compile_program(
      "program p;\n{$mode delphi}\ntype\n"
      "  TDone = class;\n"
      "  TNever = class;\n"
      "  TDone = class end;\n"
      "begin end.\n");
  // Both classes are announced without a body, but TDone gets one later in the same section. One
  // message alone would not tell which class is meant, so its text is searched for TNever below.
  EXPECT_EQ(error_numbers(), std::vector<std::int32_t>{4042}) << shown_texts();
  ASSERT_FALSE(shown_messages.empty());
  const auto found = std::find_if(shown_messages.begin(), shown_messages.end(),
                                  [](const auto& m) { return m.number == 4042; });
  // Checked before the iterator is dereferenced; end() must not be.
  ASSERT_NE(found, shown_messages.end());
  EXPECT_NE(found->text.find("TNever"), std::string::npos) << found->text;
}

TEST_F(ObjectTypes, HelpersDeclaredAtModuleLevelAreRegistered) {
  compile_program(
      "program p;\n{$mode objkzr}\ntype\n"
      "  TA = class end;\n"
      "  TH = class helper for TA end;\n"
      "begin end.\n");
  EXPECT_TRUE(error_numbers().empty()) << shown_texts();
  // Filed under TA's key (the list itself goes when the program's table
  // leaves the lookup stack).
  const auto shown = std::find_if(shown_messages.begin(), shown_messages.end(),
                                  [](const auto& m) { return m.number == 5087; });
  // The test relies on message 5087 as evidence. error_numbers leaves that number out, so the
  // search goes through the unfiltered shown_messages.
  ASSERT_NE(shown, shown_messages.end());
  EXPECT_NE(shown->text.find("TA"), std::string::npos) << shown->text;
}

// A piece of source and the number of the error it must cause. Each suite below puts the text into
// a different frame, so whether it is a list of members or a whole declaration depends on the
// suite.
struct tmembererrorcase {
  const char* members;
  std::int32_t error;
};

// Adds nothing but the parameter. Each case runs as a test of its own, with a fresh fixture and a
// compilation of its own.
class MemberSectionErrors : public ObjectTypes, public testing::WithParamInterface<tmembererrorcase> {};

TEST_P(MemberSectionErrors, AreReported) {
  // The text follows "TA = ", so the first word of each case is the kind of the type, not the
  // start of a member.
  compile_program(std::string("program p;\n{$mode objkzr}\ntype\n  II = interface end;\n  TA = ") +
                  GetParam().members + "\nbegin end.\n");
  ASSERT_FALSE(error_numbers().empty()) << shown_texts();
  // Only the first error is compared, as the parser may stumble over the rest of a refused section
  // and report more.
  EXPECT_EQ(error_numbers().front(), GetParam().error) << shown_texts();
}

// The first word of a case opens the type: in "class threadvar" the section thus has no class
// prefix, and in "class class x" the second word starts the member. In the last case 3181 is for
// q, which the class does not declare; the undeclared fj gives the same number in the implements
// cases.
INSTANTIATE_TEST_SUITE_P(
    ObjectTypes, MemberSectionErrors,
    testing::Values(tmembererrorcase{"interface type T = Byte; end;", 3224},
                    tmembererrorcase{"class threadvar t: LongInt; end;", 3348},
                    tmembererrorcase{"class class x: Byte; end;", 3194},
                    tmembererrorcase{"interface class var x: Byte; end;", 3212},
                    tmembererrorcase{"class property P: Byte read q; x: Byte; end;", 3181}));

TEST_F(ObjectTypes, AdvancedRecordsHoldSectionsPropertiesAndClassFields) {
  compile_program(
      "program p;\n{$mode objkzr}\n{$modeswitch advancedrecords}\ntype\n"
      "  TR = record\n"
      "  private\n"
      "    fx: LongInt;\n"
      "    arr: array[0..3] of Byte;\n"
      "  public\n"
      "    type TSmall = 0..3;\n"
      "    const Limit = 4;\n"
      "  public\n"
      "    class var total: LongInt;\n"
      "    property X: LongInt read fx write fx;\n"
      "    property Third: Byte read arr[2];\n"
      "  public\n"
      "    y: Byte;\n"
      "  end;\n"
      "begin end.\n");
  EXPECT_TRUE(error_numbers().empty()) << shown_texts();
  tdef* r = type_named("TR");
  ASSERT_NE(r, nullptr);
  // Each private or public word opens a new section, and a member takes the visibility of the
  // section it stands in.
  EXPECT_EQ(member(r, "fx")->visibility, vis_private);
  EXPECT_EQ(member(r, "y")->visibility, vis_public);
  // fx takes 0 to 3 and arr 4 to 7, so y lies at 8. The fields end at 9, padded to 12 for the
  // LongInt. The nested type, the constant, the class variable and the properties take no room.
  EXPECT_EQ(offset_in(r, "y"), 8);
  EXPECT_EQ(static_cast<tstoreddef*>(r)->byte_size(), 12);
  ASSERT_NE(member(r, "TSmall"), nullptr);
  EXPECT_TRUE(member(r, "total")->options.contains(sp_static));
  auto* third = static_cast<tpropertysym*>(member(r, "Third"));
  ASSERT_NE(third, nullptr);
  // The access list is a path: it starts at arr, and its last step is an element access that holds
  // the constant index 2.
  ASSERT_EQ(third->access[palt_read]->last->kind, sl_vec);
  EXPECT_EQ(third->access[palt_read]->last->value.svalue, 2);
}

class RecordMemberErrors : public ObjectTypes, public testing::WithParamInterface<tmembererrorcase> {};

TEST_P(RecordMemberErrors, AreReported) {
  // The text is a complete declaration here, because the cases need records in both type and var
  // sections.
  compile_program(std::string("program p;\n{$mode objkzr}\n{$modeswitch advancedrecords}\n") + GetParam().members +
                  "\nbegin end.\n");
  EXPECT_EQ(error_numbers(), std::vector<std::int32_t>{GetParam().error}) << shown_texts();
}

// The var cases use a record without a type name: a property, nested type, constant or class
// variable is refused there, though the named TR of the test above may have them all. 3251 is for
// a field after a property in one section; above, a new public section comes before y.
INSTANTIATE_TEST_SUITE_P(
    ObjectTypes, RecordMemberErrors,
    testing::Values(tmembererrorcase{"type TR = record protected x: Byte; end;", 3332},
                    tmembererrorcase{"type TR = record strict protected x: Byte; end;", 3332},
                    tmembererrorcase{"type TR = record published x: Byte; end;", 3299},
                    tmembererrorcase{"type TR = record x: Byte; property P: Byte read x; y: Byte; end;", 3251},
                    tmembererrorcase{"var r: record x: Byte; property P: Byte read x; end;", 3330},
                    tmembererrorcase{"var r: record type T = Byte; end;", 3310},
                    tmembererrorcase{"var r: record const C = 1; end;", 3328},
                    tmembererrorcase{"var r: record class var c: Byte; end;", 3331}));

TEST_F(ObjectTypes, DispinterfacePropertiesGetAccessorsWithDispatchIdentifiers) {
  compile_program(
      "program p;\n{$mode objkzr}\ntype\n"
      "  ID = dispinterface ['{00000001-0002-0003-0405-060708090A0C}']\n"
      "    property A: LongInt;\n"
      "    property B: LongInt readonly dispid 10;\n"
      "    property C: LongInt writeonly;\n"
      "    property Big: LongInt dispid 3000000000;\n"
      "    property Ptr: Pointer;\n"
      "  end;\n"
      "begin end.\n");
  // One error each for Big and Ptr. 3000000000 is above 2147483647, the largest value of a signed
  // 32-bit identifier, and Ptr has the type Pointer. The properties before them are not affected.
  EXPECT_EQ(error_numbers(), (std::vector<std::int32_t>{4109, 4078})) << shown_texts();
  tobjectdef* d = object_named("ID");
  ASSERT_NE(d, nullptr);
  struct tcase {
    const char* property;
    bool getter;
    bool setter;
    std::int32_t dispatch_id;
  };
  // Without dispid a property takes the next identifier of its dispinterface.
  for (const tcase& c : {tcase{"A", true, true, 1}, tcase{"B", true, false, 10}, tcase{"C", false, true, 2},
                         tcase{"Big", true, true, 0}}) {
    // Identifiers given explicitly do not touch the counter: A takes 1, B names 10, and C takes 2,
    // not 11. For Big the refused value leaves 0 in its accessors.
    tpropertysym* prop = property_of(d, c.property);
    ASSERT_NE(prop, nullptr) << c.property;
    for (const auto kind : {palt_read, palt_write}) {
      // Without readonly or writeonly a property gets both accessors. The unwanted one is checked
      // too: its access list must exist but be empty, and the loop then goes on to the next kind.
      const bool wanted = kind == palt_read ? c.getter : c.setter;
      tpropaccesslist* list = prop->access[kind];
      ASSERT_EQ(!list->is_empty(), wanted) << c.property << " " << kind;
      if (!wanted) continue;
      auto* routine = static_cast<tprocdef*>(list->proc_def);
      ASSERT_NE(routine, nullptr) << c.property;
      EXPECT_EQ(routine->dispatch_id, c.dispatch_id) << c.property;
      EXPECT_EQ(routine->routine_kind, kind == palt_read ? potype_propgetter : potype_propsetter);
      EXPECT_TRUE(routine->routine_options.contains(po_dispid));
      const std::string name = std::string(kind == palt_read ? "get$" : "put$") + c.property;
      // The generated routine has to be a real member of the dispinterface, and the access list
      // must point to that same symbol. The lookup works with the property's name as written
      // because member converts it first.
      EXPECT_EQ(list->first->sym, member(d, name.c_str())) << name;
      // The stored source name uses small letters after the prefix, so the property Big gives
      // get$big.
      EXPECT_EQ(list->first->sym->source_name().str(),
                std::string(kind == palt_read ? "get$" : "put$") + lowercase_shortstring(shortstring(c.property)).str());
    }
  }
  // The loop above has asserted that A has a setter with a routine, so the chain needs no further
  // null check.
  auto* setter = static_cast<tprocdef*>(property_of(d, "A")->access[palt_write]->proc_def);
  // The value parameter, besides the hidden ones.
  TSymEntry* value = setter->parameter_table->find_plain(symbol_lookup_name(shortstring("$value")));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(static_cast<tparavarsym*>(value)->var_def, property_of(d, "A")->prop_def);
  // The getter has the type of the property as its result, the counterpart of the setter's value
  // parameter.
  EXPECT_EQ(static_cast<tprocdef*>(property_of(d, "A")->access[palt_read]->proc_def)->result_def,
            property_of(d, "A")->prop_def);
}

TEST_F(ObjectTypes, ImplementsDelegatesAnInterfaceToAField) {
  compile_program(
      "program p;\n{$mode objkzr}\ntype\n"
      "  II = interface ['{00000001-0002-0003-0405-060708090A0B}'] end;\n"
      "  IJ = interface ['{00000001-0002-0003-0405-060708090A0D}'] end;\n"
      "  TImpl = class(IJ) end;\n"
      "  TA = class(II, IJ)\n"
      "  private\n"
      "    fi: II;\n"
      "    fc: TImpl;\n"
      "  public\n"
      "    property PI: II read fi implements II;\n"
      "    property PC: TImpl read fc implements IJ;\n"
      "  end;\n"
      "begin end.\n");
  EXPECT_TRUE(error_numbers().empty()) << shown_texts();
  tobjectdef* a = object_named("TA");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->implemented_interfaces, nullptr);
  struct tcase {
    const char* property;
    const char* field;
    tinterfaceentrytype entry_type;
  };
  // The order matters: entry i of the interface list belongs to the interface at position i in
  // class(II, IJ), so PI must come first.
  const tcase cases[] = {{"PI", "fi", etFieldValue}, {"PC", "fc", etFieldValueClass}};
  for (std::int32_t i = 0; i < 2; ++i) {
    auto* entry = static_cast<TImplementedInterface*>(a->implemented_interfaces->item_at(i));
    EXPECT_EQ(entry->implementing_symbol, property_of(a, cases[i].property));
    // The type of the field decides the entry type. fi already holds an interface reference,
    // whereas fc holds an object of the class TImpl, from which the interface still has to be
    // obtained.
    EXPECT_EQ(entry->entry_type, cases[i].entry_type) << cases[i].property;
    EXPECT_EQ(entry->implementing_field, member(a, cases[i].field));
    EXPECT_TRUE(property_of(a, cases[i].property)->property_options.contains(ppo_implements));
  }
}

class ImplementsErrors : public ObjectTypes, public testing::WithParamInterface<tmembererrorcase> {};

TEST_P(ImplementsErrors, AreReported) {
  // TA implements II alone. IJ is declared but unrelated, and IK derives from II without being
  // listed by TA; the cases need these differences to reach separate errors.
  compile_program(std::string("program p;\n{$mode objkzr}\ntype\n"
                              "  II = interface ['{00000001-0002-0003-0405-060708090A0B}'] end;\n"
                              "  IJ = interface ['{00000001-0002-0003-0405-060708090A0D}'] end;\n"
                              "  IK = interface(II) ['{00000001-0002-0003-0405-060708090A0E}'] end;\n"
                              "  TPlain = class end;\n"
                              "  TA = class(II)\n"
                              "    fi: II; fp: TPlain; fb: Byte; fk: IK;\n") +
                  GetParam().members + "\n  end;\nbegin end.\n");
  EXPECT_EQ(error_numbers(), std::vector<std::int32_t>{GetParam().error}) << shown_texts();
}

// Three cases depend on the frame. With the type II, implements IK fails since the types differ
// (3239). With the type IK they agree, but TA does not list IK (3243). In the IJ case the
// undeclared field fj is reported (3181). The last case needs two properties, as each of them
// alone would be accepted.
INSTANTIATE_TEST_SUITE_P(
    ObjectTypes, ImplementsErrors,
    testing::Values(tmembererrorcase{"property P: II read fi implements TPlain;", 3246},
                    tmembererrorcase{"property P: II read fi implements IK;", 3239},
                    tmembererrorcase{"property P: Byte read fb implements II;", 3238},
                    tmembererrorcase{"property P: TPlain read fp implements II;", 3245},
                    tmembererrorcase{"property P: II write fi implements II;", 3240},
                    tmembererrorcase{"property P: II read fi write fi implements II;", 3241},
                    tmembererrorcase{"property P: II read fi stored True implements II;", 3242},
                    tmembererrorcase{"property P: IJ read fj implements IJ;", 3181},
                    tmembererrorcase{"property P: IK read fk implements IK;", 3243},
                    tmembererrorcase{"property P: II read fi implements II; property Q: II read fi implements II;",
                                     3311}));

class EnumeratorErrors : public ObjectTypes, public testing::WithParamInterface<tmembererrorcase> {};

TEST_P(EnumeratorErrors, AreReported) {
  // The frame supplies only the field fc. The text is placed before the class's end, so a case can
  // declare several properties.
  compile_program(std::string("program p;\n{$mode objkzr}\ntype\n  TE = class\n    fc: LongInt;\n") +
                  GetParam().members + "\n  end;\nbegin end.\n");
  EXPECT_EQ(error_numbers(), std::vector<std::int32_t>{GetParam().error}) << shown_texts();
}

// The clause accepts the name Current only: another identifier gives 3259 and a number 3260. The
// property must be readable, or 3262 follows, and a class can mark just one, so the second mark
// gives 3264.
INSTANTIATE_TEST_SUITE_P(
    ObjectTypes, EnumeratorErrors,
    testing::Values(tmembererrorcase{"property P: LongInt read fc; enumerator Next;", 3259},
                    tmembererrorcase{"property P: LongInt write fc; enumerator Current;", 3262},
                    tmembererrorcase{"property P: LongInt read fc; enumerator Current;\n"
                                     "property Q: LongInt read fc; enumerator Current;",
                                     3264},
                    tmembererrorcase{"property P: LongInt read fc; enumerator 5;", 3260}));

TEST_F(ObjectTypes, TheEnumeratorClauseMarksTheCurrentProperty) {
  compile_program(
      "program p;\n{$mode objkzr}\ntype\n"
      "  TE = class fc: LongInt; property Current: LongInt read fc; enumerator Current; end;\n"
      "begin end.\n");
  EXPECT_TRUE(error_numbers().empty()) << shown_texts();
  tobjectdef* e = object_named("TE");
  ASSERT_NE(e, nullptr);
  // The mark is kept twice: on the class, which tells that there is such a property, and on the
  // property itself, which tells which one it is.
  EXPECT_TRUE(e->object_options.contains(oo_has_enumerator_current));
  EXPECT_TRUE(property_of(e, "Current")->property_options.contains(ppo_enumerator_current));
}

// Objective-C types need a Darwin-family target.
class ForeignObjectTypes : public ObjectTypes {
 protected:
  void SetUp() override {
    // The base fixture is set up first, so that nothing it does can replace the target chosen on
    // the next line.
    ObjectTypes::SetUp();
    target_system.system = system_aarch64_darwin;
  }

 private:
  // The Darwin entry stub's call through to the library's start-up is a call.
  testing_routines::tdeliverableparamanager manager_;
};

TEST_F(ForeignObjectTypes, ObjectiveCClassesProtocolsAndCategories) {
  compile_program(
      "program p;\n{$mode objkzr}\n{$modeswitch objectivec1}\ntype\n"
      "  NSFormal = objcclass external;\n"
      "  NSObject = objcclass end;\n"
      "  NSCopying = objcprotocol external name 'NSCopyingX' end;\n"
      "  TRoot = objcclass(NSObject) a: LongInt; end;\n"
      "  TSub = objcclass(TRoot, NSCopying) b: LongInt; end;\n"
      "  TNewRoot = objcclass(NSCopying) end;\n"
      "  TCat = objccategory(TRoot) end;\n"
      "begin end.\n");
  // NSObject and TNewRoot start new root classes; the metadata of the
  // classes at the end of the program needs the binding unit, which this
  // program does not use.
  EXPECT_EQ(error_numbers(), (std::vector<std::int32_t>{3270, 3270, 6050})) << shown_texts();
  tobjectdef* ns = object_named("NSFormal");
  ASSERT_NE(ns, nullptr);
  // An external class without a body is formal, not forward. It therefore needs no later
  // declaration, and no 4042 appears among the errors above.
  EXPECT_TRUE(ns->object_options.contains(oo_is_formal));
  EXPECT_FALSE(ns->object_options.contains(oo_is_forward));
  EXPECT_TRUE(ns->object_options.contains(oo_is_external));
  tobjectdef* protocol = object_named("NSCopying");
  ASSERT_NE(protocol, nullptr);
  // The name clause wins over the Pascal name. TRoot, which has no such clause, takes its own
  // name, as the last check shows.
  EXPECT_EQ(protocol->external_name.value().str(), "NSCopyingX");
  tobjectdef* sub = object_named("TSub");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->parent, object_named("TRoot"));
  ASSERT_NE(sub->implemented_interfaces, nullptr);
  // The first name in the parentheses is the parent and the protocol after it goes to the
  // interface list, so it is entry 0 although it stands second.
  EXPECT_EQ(static_cast<TImplementedInterface*>(sub->implemented_interfaces->item_at(0))->interface_def, protocol);
  // With a protocol in first place there is no parent at all. An ordinary class that names an
  // interface first would get the system unit's root class here.
  EXPECT_EQ(object_named("TNewRoot")->parent, nullptr);
  tobjectdef* category = object_named("TCat");
  ASSERT_NE(category, nullptr);
  // A category has the same object kind as a class. The oo_is_classhelper option tells them apart,
  // and parent then means the class that is extended.
  EXPECT_EQ(category->object_kind, odt_objcclass);
  EXPECT_TRUE(category->object_options.contains(oo_is_classhelper));
  EXPECT_EQ(category->parent, object_named("TRoot"));
  EXPECT_EQ(object_named("TRoot")->external_name.value().str(), "TRoot");
}

class ObjectiveCErrors : public ForeignObjectTypes, public testing::WithParamInterface<tmembererrorcase> {};

TEST_P(ObjectiveCErrors, AreReported) {
  compile_program(std::string("program p;\n{$mode objkzr}\n{$modeswitch objectivec1}\ntype\n"
                              "  TRoot = objcclass end;\n") +
                  GetParam().members + "\nbegin end.\n");
  ASSERT_FALSE(error_numbers().empty()) << shown_texts();
  // The last error is compared, not the first: TRoot starts a new root class, which is itself
  // reported with 3270 before the text of the case is read.
  EXPECT_EQ(error_numbers().back(), GetParam().error) << shown_texts();
}

// A protocol takes neither fields (3173) nor visibility sections (3172). A record is refused both
// as a protocol (4091) and as the class a category extends (4094). The ordinary class as a parent
// gives 3093, the number a cppclass also gets for a parent of another kind.
INSTANTIATE_TEST_SUITE_P(
    ForeignObjectTypes, ObjectiveCErrors,
    testing::Values(tmembererrorcase{"  P = objcprotocol x: LongInt; end;", 3173},
                    tmembererrorcase{"  P = objcprotocol private end;", 3172},
                    tmembererrorcase{"  C = objcclass published end;", 3271},
                    tmembererrorcase{"  R = record x: Byte; end;\n  C = objcclass(TRoot, R) end;", 4091},
                    tmembererrorcase{"  R = record x: Byte; end;\n  C = objccategory(R) end;", 4094},
                    tmembererrorcase{"  C = class end;\n  D = objcclass(C) end;", 3093}));

TEST_F(ObjectTypes, ObjectiveCTypesNeedTheirModeSwitch) {
  // Without the mode switch the words are no keywords: the type is unknown.
  compile_program("program p;\n{$mode objkzr}\ntype T = objcclass end;\nbegin end.\n");
  ASSERT_FALSE(error_numbers().empty()) << shown_texts();
  EXPECT_EQ(error_numbers().front(), 5000) << shown_texts();
}

TEST_F(ObjectTypes, CppClassesTakeAnExternalNameAndOnlyCppParents) {
  compile_program(
      "program p;\n{$mode objkzr}\ntype\n"
      "  TCpp = cppclass external 'libfoo' name 'Foo' d: LongInt; end;\n"
      "  TPlain = cppclass end;\n"
      "  TSub = cppclass(TCpp) e: LongInt; end;\n"
      "  TA = class end;\n"
      "  TBad = cppclass(TA) end;\n"
      "begin end.\n");
  // The one error is for TBad, whose parent TA is an ordinary class. TSub, with a parent of its
  // own kind, is accepted.
  EXPECT_EQ(error_numbers(), std::vector<std::int32_t>{3093}) << shown_texts();
  tobjectdef* cpp = object_named("TCpp");
  ASSERT_NE(cpp, nullptr);
  EXPECT_EQ(cpp->object_kind, odt_cppclass);
  EXPECT_TRUE(cpp->object_options.contains(oo_is_external));
  EXPECT_EQ(cpp->external_name.value().str(), "Foo");
  // The library is the type's import library, named as a routine's is.
  ASSERT_FALSE(cpp->package_path.is_nil());
  // The library name gets the target's suffix for shared libraries, so a target that uses .so
  // would give libfoo.so. Building the expected text from target_system keeps the test independent
  // of the target.
  EXPECT_EQ(cpp->package_path.value().str(), "libfoo" + target_system.shared_lib_ext.str());
  // Without a name clause the class keeps its Pascal name as the external one, but that does not
  // make it external: it has no library and the option stays clear.
  EXPECT_EQ(object_named("TPlain")->external_name.value().str(), "TPlain");
  EXPECT_TRUE(object_named("TPlain")->package_path.is_nil());
  EXPECT_FALSE(object_named("TPlain")->object_options.contains(oo_is_external));
  EXPECT_EQ(object_named("TSub")->parent, cpp);
}

TEST_F(ObjectTypes, JavaInterfacesComeFromTheInterfaceKind) {
  // The Java VM target's default interface kind.
  const tsettings saved = initial_settings;
  initial_settings.interface_type = it_interfacejava;
  compile_program(
      "program p;\n{$mode objkzr}\ntype\n"
      "  IJ = interface end;\n"
      "  IK = interface(IJ) const C = 1; end;\n"
      "begin end.\n");
  EXPECT_TRUE(error_numbers().empty()) << shown_texts();
  ASSERT_NE(object_named("IJ"), nullptr);
  EXPECT_EQ(object_named("IJ")->object_kind, odt_interfacejava);
  // The constant shows that an interface of this kind may have a const section.
  ASSERT_NE(member(object_named("IK"), "C"), nullptr);
  initial_settings = saved;
}

// The routine of the class's method of that name (its first overload).
tprocdef* first_method_named(tobjectdef* def, const char* name) {
  TSymEntry* sym = def->member_table->find_plain(symbol_lookup_name(shortstring(name)));
  // Null covers an unknown name, a member that is no routine, and a routine symbol without
  // overloads. With several overloads only the first is seen, so the tests use method names that
  // are declared once.
  if (sym == nullptr || static_cast<tsym*>(sym)->sym_kind != procsym) return nullptr;
  auto* overloads = static_cast<tprocsym*>(sym)->overloads;
  return overloads->item_count() > 0 ? static_cast<tprocdef*>(overloads->item_at(0)) : nullptr;
}

TEST_F(ObjectTypes, RoutineAccessorsMatchTheGetterAndSetterOfTheProperty) {
  compile_program(
      "program p;\n{$mode objkzr}\ntype\n"
      "  TA = class\n"
      "  private\n"
      "    function GetX: LongInt;\n"
      "    procedure SetX(v: LongInt);\n"
      "    function GetItem(i: LongInt): Byte;\n"
      "    procedure SetItem(i: LongInt; b: Byte);\n"
      "    function IsStored: Boolean;\n"
      "    class function GetCount: LongInt; static;\n"
      "  public\n"
      "    property X: LongInt read GetX write SetX stored IsStored;\n"
      "    property Items[i: LongInt]: Byte read GetItem write SetItem; default;\n"
      "    class property Count: LongInt read GetCount;\n"
      "  end;\n"
      "begin end.\n");
  EXPECT_TRUE(error_numbers().empty()) << shown_texts();
  tobjectdef* a = object_named("TA");
  ASSERT_NE(a, nullptr);
  struct tcase {
    const char* property;
    tpropaccesslisttypes kind;
    const char* routine;
  };
  for (const tcase& c : {tcase{"X", palt_read, "GetX"}, tcase{"X", palt_write, "SetX"},
                         tcase{"X", palt_stored, "IsStored"}, tcase{"Items", palt_read, "GetItem"},
                         tcase{"Items", palt_write, "SetItem"}, tcase{"Count", palt_read, "GetCount"}}) {
    tpropertysym* prop = property_of(a, c.property);
    ASSERT_NE(prop, nullptr) << c.property;
    // Needed for the comparison below: if the method were missing and the accessor unresolved, two
    // null pointers would compare as equal.
    ASSERT_NE(first_method_named(a, c.routine), nullptr) << c.routine;
    EXPECT_EQ(prop->access[c.kind]->proc_def, first_method_named(a, c.routine)) << c.property << " " << c.routine;
  }
  // After an array property the word default marks the property itself; it does not give a value
  // as in "default 3".
  EXPECT_TRUE(property_of(a, "Items")->property_options.contains(ppo_defaultproperty));
}

class RoutineAccessorErrors : public ObjectTypes, public testing::WithParamInterface<tmembererrorcase> {};

TEST_P(RoutineAccessorErrors, AreReported) {
  // The four routines fit some uses and not others: GetLong suits an instance property of type
  // LongInt, and each of the others differs from what is wanted in one respect.
  compile_program(std::string("program p;\n{$mode objkzr}\ntype\n  TA = class\n"
                              "    function GetByte: Byte;\n"
                              "    function GetLong: LongInt;\n"
                              "    procedure SetPair(a, b: LongInt);\n"
                              "    class function GetStatic: LongInt; static;\n") +
                  GetParam().members + "\n  end;\nbegin end.\n");
  EXPECT_EQ(error_numbers(), std::vector<std::int32_t>{GetParam().error}) << shown_texts();
}

// In the second case GetLong is a valid getter, so the 3061 must come from SetPair, which takes
// two values where a setter without index takes one. A stored function must return Boolean, and
// GetByte there has a number of its own, 3155.
INSTANTIATE_TEST_SUITE_P(
    ObjectTypes, RoutineAccessorErrors,
    testing::Values(tmembererrorcase{"property P: LongInt read GetByte;", 3061},        // result type
                    tmembererrorcase{"property P: LongInt read GetLong write SetPair;", 3061},  // parameters
                    tmembererrorcase{"property P: LongInt read GetLong stored GetByte;", 3155},
                    tmembererrorcase{"property P: LongInt read GetStatic;", 3061},      // no self
                    tmembererrorcase{"class property P: LongInt read GetLong;", 3061}));  // self

TEST_F(ObjectTypes, ImplementsThroughAGetterRecordsHowTheInterfaceIsReached) {
  compile_program(
      "program p;\n{$mode objkzr}\ntype\n"
      "  II = interface ['{00000001-0002-0003-0405-060708090A0B}'] end;\n"
      "  IJ = interface ['{00000001-0002-0003-0405-060708090A0D}'] end;\n"
      "  TA = class(II, IJ)\n"
      "    function GetI: II;\n"
      "    function GetJ: IJ; virtual;\n"
      "    property PI: II read GetI implements II;\n"
      "    property PJ: IJ read GetJ implements IJ;\n"
      "  end;\n"
      "begin end.\n");
  EXPECT_TRUE(error_numbers().empty()) << shown_texts();
  tobjectdef* a = object_named("TA");
  ASSERT_NE(a, nullptr);
  // Static here means a method that is not virtual. GetI has a fixed address, while GetJ has to be
  // found through the method table. The order follows class(II, IJ).
  const tinterfaceentrytype expected[] = {etStaticMethodResult, etVirtualMethodResult};
  for (std::int32_t i = 0; i < 2; ++i) {
    auto* entry = static_cast<TImplementedInterface*>(a->implemented_interfaces->item_at(i));
    EXPECT_EQ(entry->entry_type, expected[i]) << i;
    EXPECT_NE(entry->implementing_symbol, nullptr) << i;
  }
}

TEST_F(ObjectTypes, VirtualMethodsWithoutAConstructorAreWarnedAbout) {
  compile_program(
      "program p;\n{$mode objkzr}\ntype\n"
      "  TPlain = object procedure p; end;\n"
      "  TVirtual = object procedure p; virtual; end;\n"
      "  TBuilt = object constructor Init; procedure p; virtual; end;\n"
      "begin end.\n");
  // The warning passes through error_numbers since only progress messages are filtered. It is for
  // TVirtual: TPlain has no virtual method, and TBuilt has a constructor.
  EXPECT_EQ(error_numbers(), std::vector<std::int32_t>{3100}) << shown_texts();
  EXPECT_EQ(object_named("TPlain")->vmt_field, nullptr);
  // The virtual method alone brings in the table pointer; the missing constructor causes a warning
  // but does not change the layout.
  EXPECT_NE(object_named("TVirtual")->vmt_field, nullptr);
  EXPECT_NE(object_named("TBuilt")->vmt_field, nullptr);
}

TEST_F(ObjectTypes, DispinterfaceMethodsTakeConsecutiveDispatchIdentifiers) {
  compile_program(
      "program p;\n{$mode objkzr}\ntype\n"
      "  ID = dispinterface ['{00000001-0002-0003-0405-060708090A0C}']\n"
      "    procedure First;\n"
      "    procedure Fixed; dispid 40;\n"
      "    property A: LongInt;\n"
      "    procedure Third;\n"
      "  end;\n"
      "begin end.\n");
  EXPECT_TRUE(error_numbers().empty()) << shown_texts();
  tobjectdef* d = object_named("ID");
  ASSERT_NE(d, nullptr);
  struct tcase {
    const char* method;
    std::int32_t id;
  };
  // Methods and properties draw on one counter in the order of declaration: First takes 1, the
  // property A takes 2 and Third takes 3. Fixed names 40 and uses up no number, so the count does
  // not go on at 41.
  for (const tcase& c : {tcase{"First", 1}, tcase{"Fixed", 40}, tcase{"Third", 3}}) {
    tprocdef* routine = first_method_named(d, c.method);
    ASSERT_NE(routine, nullptr) << c.method;
    EXPECT_EQ(routine->dispatch_id, c.id) << c.method;
    EXPECT_TRUE(routine->routine_options.contains(po_dispid)) << c.method;
  }
  // Fills the gap between First and Third: the getter generated for A carries the identifier 2.
  EXPECT_EQ(static_cast<tprocdef*>(property_of(d, "A")->access[palt_read]->proc_def)->dispatch_id, 2);
}

TEST_F(ObjectTypes, ClassesCannotBeDeclaredInsideRoutines) {
  compile_program(
      "program p;\n{$mode objkzr}\n"
      "procedure q;\n"
      "type\n"
      "  TL = class end;\n"
      "  TR = record x: Byte; end;\n"
      "begin end;\n"
      "begin end.\n");
  // The routine declares a class and a record, and there is a single error: the class is refused,
  // while the record is allowed as a local type.
  EXPECT_EQ(error_numbers(), std::vector<std::int32_t>{3021}) << shown_texts();
}

}  // namespace
}  // namespace qxc
