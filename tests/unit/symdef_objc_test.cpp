// Tests of the foreign object models and implemented interfaces: the
// metadata names of Objective-C classes by run-time ABI, selector symbols,
// the completion and type check of Objective-C methods, the binding unit's
// types, the names and imports of C++ methods, and the name mappings and
// routine lists of implemented interfaces.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/globals.h"
#include "driver/systems.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "symtable_fixture.h"

using namespace qxc;
using namespace qxc::testing_symtable;

namespace {

// Wraps a signed 64-bit value as a Tconstexprint, the type in which torddef takes the bounds of
// its range.
Tconstexprint sv(std::int64_t v) { return constexprint_from_int64(v); }

// A module that keeps the library imports it is asked to record.
class timportingmodule : public ttestmodule {
  QXC_CLASS(timportingmodule, ttestmodule)

  using ttestmodule::ttestmodule;
  // Keeps each import as one line of text, in the order of the calls, so that a test can compare a
  // whole import at once. Library foo, name f, symbol f and index 0 with both flags false give
  // "foo|f|f|0||"; with both flags true the end is "|0|var|keep".
  void record_library_import(const shortstring& library_name, const shortstring& name, const shortstring& symbol_name,
                             std::int32_t index, bool is_variable, bool keep_index) override {
    // The brackets around the two choices are needed: + binds tighter than ?:, so without them the
    // text built so far would become the condition.
    imports.push_back(library_name.str() + "|" + name.str() + "|" + symbol_name.str() + "|" + std::to_string(index) +
                      (is_variable ? "|var" : "|") + (keep_index ? "|keep" : "|"));
  }
  std::vector<std::string> imports;
};

// Gives each test a module MYUNIT with an interface symbol table, a few basic types, and helpers
// that build classes, methods, parameters and fields by hand, without parsing source. The code
// under test reads global state such as the target system and the assembler, so the fixture copies
// those globals before a test and puts them back after it; a test may change them freely.
class ForeignObjects : public SymtableFixture {
 protected:
  void SetUp() override {
    SymtableFixture::SetUp();
    // Whole copies, taken before anything is changed; TearDown assigns them back.
    saved_settings_ = current_settings;
    saved_target_ = target_system;
    saved_assembler_ = target_assembler;
    module_ = create<timportingmodule>("MYUNIT", 1);
    // The module has to be in the loaded list and be the current one, because the code under test
    // is not handed a module: the imports and the library scan names that the tests look for end
    // up in this one.
    ttestmodule::loaded.push_back(module_);
    current_test_module = module_;
    module_->interface_symtable = create<tglobalsymtable>("MYUNIT", 1);
    // keep() adds to unit_, so this must be set before the first definition below is made.
    unit_ = module_->interface_symtable;
    integer_ = keep(create<torddef>(s32bit, sv(INT32_MIN), sv(INT32_MAX), false));
    void_ = keep(create<torddef>(uvoid, sv(0), sv(0), false));
    ansi_ = keep(tstringdef::construct_ansi(0, false));
    extended_ = keep(create<tfloatdef>(s80real, false));
    // A global that the class metadata code consults for the initialisation table, so it needs a
    // real pointer type here.
    void_pointer_type = keep(create<tpointerdef>(void_, false));
    // Each test starts with the binding types unset. This matters for the fast-enumeration types
    // below, because their loader leaves a type alone once it has been found.
    objc_class_pointer_type = objc_super_pointer_type = objc_id_type = objc_sel_type = objc_object_type = nullptr;
    objc_fast_enumeration_protocol_type = objc_fast_enumeration_state_type = nullptr;
  }
  // Clears the globals that point to definitions of this test, restores the saved copies, and only
  // then lets the base fixture tear down.
  void TearDown() override {
    void_pointer_type = nullptr;
    objc_class_pointer_type = objc_super_pointer_type = objc_id_type = objc_sel_type = objc_object_type = nullptr;
    objc_fast_enumeration_protocol_type = objc_fast_enumeration_state_type = nullptr;
    // The lookup test puts a stack and a scanner callback of its own into these two globals;
    // neither may reach the next test.
    free_and_nil(symtable_stack);
    lookup_scanner_state = nullptr;
    target_system = saved_target_;
    target_assembler = saved_assembler_;
    current_settings = saved_settings_;
    SymtableFixture::TearDown();
  }

  // Registers a definition in the unit and returns it with its own static type, so that a
  // definition can be created, registered and assigned in one expression.
  template <typename T>
  T* keep(T* def) {
    unit_->add_definition(def);
    return def;
  }
  // An object type of the unit, named by a type symbol, with its external
  // name.
  tobjectdef* object(tobjecttyp kind, const char* name, tobjectdef* parent = nullptr) {
    tobjectdef* def = keep(tobjectdef::construct(kind, name, parent, false));
    unit_->insert_symbol(create<ttypesym>(shortstring(name), def), false);
    // The external name repeats the name passed in, so the expected metadata and method names can
    // be read straight from the calls in the tests.
    def->external_name = pshortstring(std::string_view(name));
    return def;
  }
  // A method of the class; with a selector it carries the message directive.
  tprocdef* method(tobjectdef* cls, const char* name, const char* selector = nullptr) {
    auto* table = cls->member_table;
    // A name already present in the class gets one more overload on its existing symbol instead of
    // a second symbol under the same name.
    auto* sym = static_cast<tprocsym*>(table->find_plain(symbol_lookup_name(name)));
    if (sym == nullptr) {
      sym = tprocsymclass->construct(name);
      table->insert_symbol(sym, false);
    }
    tprocdef* def = tprocdef::construct(2, false);
    // Definitions stay in the order in which the methods were made; the C++ test relies on this
    // when it takes the first one of a class.
    table->add_definition(def);
    def->routine_symbol = sym;
    def->owner_struct = cls;
    // A void result passes the Objective-C type check, so a method is reported only for what the
    // test itself adds to it.
    def->result_def = void_;
    sym->overloads->append(def);
    // The option and the string go together. Without a selector neither is set, which is the state
    // that finish_objc_methods reports and then fills in.
    if (selector != nullptr) {
      def->routine_options.include(po_msgstr);
      def->message_string = pshortstring(std::string_view(selector));
    }
    // A line of its own for each declaration lets a test tell from a message's position which
    // declaration it is about.
    def->declaration_pos.line = ++next_line_;
    return def;
  }
  tparavarsym* parameter(tprocdef* def, tdef* type, tvaroptions options = {}) {
    // The list may still be nil before the first parameter. Numbers start at 1 and hidden
    // parameters count too: with two parameters present, the next is number 3 and is named "p3".
    const std::int32_t count = def->parameters != nullptr ? def->parameters->item_count() : 0;
    const auto number = static_cast<std::uint16_t>(count + 1);
    auto* para = tparavarsymclass->construct("p" + std::to_string(number), number, vs_value, type, options);
    para->file_pos.line = ++next_line_;
    def->parameter_table->insert_symbol(para, false);
    // The list is derived from the parameter table. If it were not rebuilt here, the next call
    // would read an old count and use the same number and name again.
    def->rebuild_parameter_list();
    def->max_param_count = static_cast<std::uint8_t>(def->parameters->item_count());
    return para;
  }
  // Adds a field with its own source line and visibility; the line is where the type check reports
  // a field it cannot describe.
  tfieldvarsym* field(tobjectdef* cls, const char* name, tdef* type, tvisibility visibility = vis_public) {
    tfieldvarsym* f = tfieldvarsymclass->construct(name, vs_value, type, tvaroptions());
    f->visibility = visibility;
    f->file_pos.line = ++next_line_;
    cls->member_table->insert_symbol(f, false);
    return f;
  }
  tarraydef* array_of_const() {
    // The upper bound lies below the lower one, so the array has no elements of its own; the
    // options set below are what mark it as an array of const.
    tarraydef* a = keep(create<tarraydef>(0, -1, integer_));
    a->assign_element_def(integer_);
    a->array_options.include(ado_IsArrayOfConst);
    a->array_options.include(ado_IsConstructor);
    return a;
  }

  // Returns the message numbers in the order shown. The lines are appended to the caller's vector,
  // which is not emptied first, so pass an empty one; nil leaves the lines out.
  static std::vector<std::int32_t> numbers_and_lines(std::vector<std::int32_t>* lines = nullptr) {
    std::vector<std::int32_t> numbers;
    for (const auto& m : shown_messages) {
      numbers.push_back(m.number);
      if (lines != nullptr) lines->push_back(static_cast<std::int32_t>(m.position.line));
    }
    return numbers;
  }

  timportingmodule* module_ = nullptr;
  TSymtable* unit_ = nullptr;
  tdef *integer_, *void_, *ansi_, *extended_;
  std::int32_t next_line_ = 10;

 private:
  tsettings saved_settings_;
  tsysteminfo saved_target_;
  tasminfo saved_assembler_;
};

// The same definition must give different names on different targets, so the test walks a table of
// target, definition and kind, and expects either a name or an internal error for each row.
TEST_F(ForeignObjects, MetadataNamesFollowTheRunTimeAbi) {
  tobjectdef* cls = object(odt_objcclass, "NSFoo");
  tobjectdef* category = object(odt_objcclass, "NSFooExtras", cls);
  // A category is expressed as an Objective-C class that has the extended class as its parent and
  // carries the class-helper option.
  category->object_options.include(oo_is_classhelper);
  tobjectdef* protocol = object(odt_objcprotocol, "NSCopying");
  // The i386 names expected below start with this prefix. It is set here so that they do not
  // depend on the assembler that happens to be selected.
  target_assembler.label_prefix = "L";
  struct tcase {
    tsystem system;
    tobjectdef* def;
    trttitype rt;
    const char* name;  // nil: the internal error
    std::int32_t error;
  };
  // x86_64 has separate read-only symbols for class and metaclass, while i386 rejects the
  // read-only class kind. A category has no metaclass on either target. A protocol has two symbols
  // on x86_64, the protocol itself and its label, and the kind that names it on i386 is the
  // read-only metaclass one.
  const tcase cases[] = {
      {system_x86_64_darwin, cls, objcmetartti, "_OBJC_METACLASS_$_NSFoo", 0},
      {system_x86_64_darwin, cls, objcclassrtti, "_OBJC_CLASS_$_NSFoo", 0},
      {system_x86_64_darwin, cls, objcmetarortti, "l_OBJC_METACLASS_RO_$_NSFoo", 0},
      {system_x86_64_darwin, cls, objcclassrortti, "l_OBJC_CLASS_RO_$_NSFoo", 0},
      {system_x86_64_darwin, cls, fullrtti, nullptr, 2009092303},
      {system_x86_64_darwin, category, objcclassrtti, "_OBJC_$_CATEGORY_NSFooExtras", 0},
      {system_x86_64_darwin, category, objcmetartti, nullptr, 2009111512},
      {system_x86_64_darwin, protocol, objcmetartti, "l_OBJC_PROTOCOL_$_NSCopying", 0},
      {system_x86_64_darwin, protocol, objcclassrtti, "l_OBJC_LABEL_PROTOCOL_$_NSCopying", 0},
      {system_x86_64_darwin, protocol, objcclassrortti, nullptr, 2009092501},
      {system_i386_darwin, cls, objcclassrtti, "L_OBJC_CLASS_NSFoo", 0},
      {system_i386_darwin, cls, objcmetartti, "L_OBJC_METACLASS_NSFoo", 0},
      {system_i386_darwin, cls, objcclassrortti, nullptr, 2009092302},
      {system_i386_darwin, category, objcclassrtti, "L_OBJC_CATEGORY_NSFooExtras", 0},
      {system_i386_darwin, category, objcmetartti, nullptr, 2009111511},
      {system_i386_darwin, protocol, objcmetarortti, "L_OBJC_PROTOCOL_NSCopying", 0},
  };
  for (const tcase& c : cases) {
    // The name is worked out from the global target at the time of the call, so the target must be
    // set before each query.
    target_system.system = c.system;
    const std::string what = std::string(c.def->external_name.view()) + " " + std::to_string(c.rt) + " on " +
                             std::to_string(c.system);
    if (c.name != nullptr) {
      EXPECT_EQ(c.def->type_info_symbol_name(c.rt).str(), c.name) << what;
    } else {
      EXPECT_EQ(internal_error_of([&] { c.def->type_info_symbol_name(c.rt); }), c.error) << what;
    }
  }
  // A reference to the class names its metaclass, whatever kind is asked
  // (the references go with the table on top of the stack).
  auto* reference = keep(create<tclassrefdef>(cls));
  // Asking the class itself for fullrtti on x86_64 is internal error 2009092303, as in the table
  // above; asking the reference gives "_OBJC_METACLASS_$_NSFoo" instead.
  for (tsystem system : {system_x86_64_darwin, system_i386_darwin}) {
    target_system.system = system;
    EXPECT_EQ(reference->type_info_symbol_name(fullrtti), cls->type_info_symbol_name(objcmetartti)) << system;
  }
  // The initialisation table is that of the untyped pointer; other kinds
  // keep the common names.
  EXPECT_EQ(cls->type_info_symbol_name(initrtti), void_pointer_type->type_info_symbol_name(initrtti));
  tobjectdef* pascal_class = object(odt_class, "TFoo");
  // The qualified call runs the version of tstoreddef without virtual dispatch, which shows that
  // an ordinary class adds nothing of its own to the common name.
  EXPECT_EQ(pascal_class->type_info_symbol_name(fullrtti),
            pascal_class->tstoreddef::type_info_symbol_name(fullrtti));
}

// An instance field of an Objective-C class is named by the run time's
// offset symbol of the class and field, built once; other instance fields
// have no assembler name.
TEST_F(ForeignObjects, InstanceFieldsOfObjectiveCClassesAreNamedByTheirOffsetSymbol) {
  tobjectdef* cls = object(odt_objcclass, "NSFoo");
  tobjectdef* plain = object(odt_class, "TPlain");
  // This local hides the fixture's helper of the same name, so both fields are constructed
  // directly. They share name and type; only the kind of the owning class differs.
  tfieldvarsym* field = tfieldvarsymclass->construct("count", vs_value, integer_, {});
  cls->member_table->insert_symbol(field, false);
  tfieldvarsym* other = tfieldvarsymclass->construct("count", vs_value, integer_, {});
  plain->member_table->insert_symbol(other, false);
  target_system.c_prefix = "_";
  EXPECT_EQ(field->assembler_name().str(), "_OBJC_IVAR_$_NSFoo.count");
  // If the name were built again it would now lack its first underscore. Getting the old text back
  // shows that the first result was stored.
  target_system.c_prefix = "";
  EXPECT_EQ(field->assembler_name().str(), "_OBJC_IVAR_$_NSFoo.count") << "kept once built";
  EXPECT_EQ(internal_error_of([&] { other->assembler_name(); }), 200204171);
}

TEST_F(ForeignObjects, SelectorColonsMustMatchTheVisibleParameters) {
  tobjectdef* cls = object(odt_objcclass, "NSFoo");
  // Two colons against three parameters, one of them hidden: this matches only because hidden
  // parameters are left out of the count.
  tprocdef* two = method(cls, "setValueForKey", "setValue:forKey:");
  parameter(two, integer_);
  parameter(two, integer_);
  parameter(two, integer_, tvaroptions{vo_is_hidden_para});
  // Two colons but one parameter, which is the mismatch reported as 5070.
  tprocdef* one = method(cls, "setOnly", "setValue:forKey:");
  parameter(one, integer_);
  // One colon against two parameters, yet the only message expected is 3178 at the array's line,
  // and no 5070 for the colons.
  tprocdef* with_const = method(cls, "format", "format:");
  parameter(with_const, integer_);
  parameter(with_const, array_of_const());
  // The selector has a colon and the method no parameter, but no message is expected: a method
  // with an explicit name is not held to the colon rule.
  tprocdef* named = method(cls, "named", "named:");
  named->routine_options.include(po_has_mangledname);
  tprocdef* unnamed = method(cls, "missing");
  shown_messages.clear();
  cls->finish_objc_methods();

  std::vector<std::int32_t> lines;
  // Messages come in the order in which the methods were declared, so numbers and lines can be
  // compared as plain lists.
  EXPECT_EQ(numbers_and_lines(&lines), (std::vector<std::int32_t>{5070, 3178, 3266}));
  EXPECT_EQ(lines, (std::vector<std::int32_t>{static_cast<std::int32_t>(one->declaration_pos.line),
                                              static_cast<std::int32_t>(with_const->parameter_at(1)->file_pos.line),
                                              static_cast<std::int32_t>(unnamed->declaration_pos.line)}));
  // The double quotes are part of the assembler name, since the brackets, blank and colons inside
  // it are not ordinary symbol characters.
  EXPECT_EQ(two->assembler_name().str(), "\"-[NSFoo setValue:forKey:]\"");
  EXPECT_EQ(one->assembler_name().str(), "\"-[NSFoo setValue:forKey:]\"") << "named after the mismatch too";
  EXPECT_FALSE(named->has_assembler_name("\"-[NSFoo named:]\"")) << "an explicit name stays";
  // Without a selector the method goes on as "MissingDeclaration".
  EXPECT_TRUE(unnamed->routine_options.contains(po_msgstr));
  EXPECT_EQ(std::string(unnamed->message_string.view()), "MissingDeclaration");
  EXPECT_EQ(unnamed->assembler_name().str(), "\"-[NSFoo MissingDeclaration]\"");
}

// The same two constructs, the varargs directive and an array of const, are refused in a class
// implemented here and accepted in an external one.
TEST_F(ForeignObjects, VarargsNeedAnExternalClass) {
  tobjectdef* own = object(odt_objcclass, "NSOwn");
  tprocdef* varargs = method(own, "log", "log:");
  parameter(varargs, integer_);
  // The directive adds no parameter, so "log:" still matches its single one and 3178 is the only
  // message.
  varargs->routine_options.include(po_varargs);
  tobjectdef* imported = object(odt_objcclass, "NSImported");
  imported->object_options.include(oo_is_external);
  tprocdef* imported_varargs = method(imported, "log", "log:");
  parameter(imported_varargs, integer_);
  imported_varargs->routine_options.include(po_varargs);
  tprocdef* imported_const = method(imported, "format", "format:");
  parameter(imported_const, integer_);
  parameter(imported_const, array_of_const());
  // Three fields that differ in visibility: finishing an external class counts a use for private
  // and strict private ones and leaves the public one alone.
  tfieldvarsym* hidden = field(imported, "secret", integer_, vis_private);
  tfieldvarsym* strict = field(imported, "stricter", integer_, vis_strictprivate);
  tfieldvarsym* open = field(imported, "open", integer_, vis_public);
  shown_messages.clear();
  own->finish_objc_methods();
  EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{3178});
  shown_messages.clear();
  imported->finish_objc_methods();
  EXPECT_TRUE(shown_messages.empty());
  // The imported class's private fields count as used.
  EXPECT_EQ(hidden->ref_count, 1);
  EXPECT_EQ(strict->ref_count, 1);
  EXPECT_EQ(open->ref_count, 0);
}

// Two categories of one class declare the same method. Finishing each must add to a single
// unit-level symbol, "CH$" followed by the name in capitals, with the overloads in the order of
// registration.
TEST_F(ForeignObjects, OneSelectorSymbolPerUnitHoldsEveryMethodOfThatName) {
  tobjectdef* cls = object(odt_objcclass, "NSFoo");
  tobjectdef* first = object(odt_objcclass, "NSFooA", cls);
  first->object_options.include(oo_is_classhelper);
  tobjectdef* second = object(odt_objcclass, "NSFooB", cls);
  second->object_options.include(oo_is_classhelper);
  tprocdef* a = method(first, "describe", "describe");
  tprocdef* b = method(second, "describe", "describe");
  first->finish_objc_methods();
  second->finish_objc_methods();
  TSymEntry* found = unit_->find_plain("CH$DESCRIBE");
  ASSERT_NE(found, nullptr);
  // The entry is cast to a routine symbol just below, which is valid only if its class has been
  // checked first.
  ASSERT_TRUE(found->is_a(tprocsym::static_class()));
  auto* selector = static_cast<tprocsym*>(found);
  ASSERT_EQ(selector->overloads->item_count(), 2);
  EXPECT_EQ(selector->overloads->item_at(0), a);
  EXPECT_EQ(selector->overloads->item_at(1), b);
  EXPECT_EQ(selector->ref_count, 1) << "its use counted when made";
  // Something else of the name is an internal error; a non-routine is ignored.
  unit_->insert_symbol(create<ttypesym>(shortstring("CH$CLASH"), integer_), false);
  tprocdef* clash = method(cls, "clash", "clash");
  EXPECT_EQ(internal_error_of([&] { cls->register_selector_routine(clash); }), 2009111501);
  // The expected 0 means that no internal error was raised.
  EXPECT_EQ(internal_error_of([&] { cls->register_selector_routine(integer_); }), 0);
  // Long names are cut to 127 characters.
  const std::string long_name(140, 'q');
  // The selector is only "q" while the method's name has 140 letters. The symbol found below has
  // 124 letters after the 3 of "CH$", 127 in total, so it is made from the method's name and not
  // from the selector.
  tprocdef* long_method = method(cls, long_name.c_str(), "q");
  cls->register_selector_routine(long_method);
  EXPECT_NE(unit_->find_plain(shortstring("CH$") + shortstring(std::string(124, 'Q'))), nullptr);
}

TEST_F(ForeignObjects, LoadedObjectiveCMethodsJoinTheirSelectorSymbolsAgain) {
  tobjectdef* cls = object(odt_objcclass, "NSFoo");
  // finish_objc_methods is not called before the unit is written, so the selector symbol found
  // later can only come from loading.
  method(cls, "describe", "describe");
  tobjectdef* pascal_class = object(odt_class, "TFoo");
  method(pascal_class, "describe");
  tglobalsymtable* loaded = write_and_load(module_, static_cast<tglobalsymtable*>(unit_), "MYUNIT");
  // From here on the fixture's unit is the loaded table, and the definitions are the loaded ones,
  // not those made above.
  unit_ = loaded;
  EXPECT_EQ(loaded->find_plain("CH$DESCRIBE"), nullptr) << "not before the bodies are resolved";
  // This is the step that registers the loaded methods again, so a selector lookup must come after
  // it.
  loaded->resolve_body_reference_records(false);
  TSymEntry* found = loaded->find_plain("CH$DESCRIBE");
  ASSERT_NE(found, nullptr);
  auto* selector = static_cast<tprocsym*>(found);
  ASSERT_EQ(selector->overloads->item_count(), 1) << "the Pascal class's method is no selector";
  auto* def = static_cast<tprocdef*>(selector->overloads->item_at(0));
  // A method's owner is the member table of its class, and the definition owning that table leads
  // back to the class itself.
  EXPECT_EQ(def->owner->owning_def->def_kind, objectdef);
  EXPECT_EQ(static_cast<tobjectdef*>(def->owner->owning_def)->object_kind, odt_objcclass);
}

// The check does not stop at the first bad type: it reports the field, the parameter and the
// result, and returns false at the end.
TEST_F(ForeignObjects, EveryTypeTheRunTimeCannotDescribeIsReported) {
  tobjectdef* cls = object(odt_objcclass, "NSFoo");
  tfieldvarsym* bad_field = field(cls, "name", ansi_);
  field(cls, "count", integer_);
  tprocdef* m = method(cls, "take", "take:");
  tparavarsym* bad_para = parameter(m, ansi_);
  // An array of const draws no message from this check; finish_objc_methods is what deals with it.
  parameter(m, array_of_const());
  // A result has no source position of its own, so its message is expected at the line of the
  // method.
  m->result_def = extended_;
  tprocdef* good = method(cls, "ok", "ok:");
  parameter(good, integer_);
  shown_messages.clear();
  EXPECT_FALSE(cls->check_objc_compatible_types());
  std::vector<std::int32_t> lines;
  EXPECT_EQ(numbers_and_lines(&lines), (std::vector<std::int32_t>{4092, 4092, 4092}));
  EXPECT_EQ(lines, (std::vector<std::int32_t>{static_cast<std::int32_t>(bad_field->file_pos.line),
                                              static_cast<std::int32_t>(bad_para->file_pos.line),
                                              static_cast<std::int32_t>(m->declaration_pos.line)}));
  // Must stop the test on failure, because the lines below index the first and the third message.
  ASSERT_EQ(shown_messages.size(), 3u);
  EXPECT_NE(shown_messages[0].text.find(ansi_->type_name_with_owner().str()), std::string::npos)
      << shown_messages[0].text;
  EXPECT_NE(shown_messages[2].text.find(extended_->type_name_with_owner().str()), std::string::npos)
      << shown_messages[2].text;

  tobjectdef* fine = object(odt_objcclass, "NSFine");
  field(fine, "count", integer_);
  parameter(method(fine, "ok", "ok:"), integer_);
  shown_messages.clear();
  EXPECT_TRUE(fine->check_objc_compatible_types());
  EXPECT_TRUE(shown_messages.empty());
}

// Covers three kinds of class: external with a library, whose methods are imported at once;
// external without one, whose methods wait for a library scan if the target has a scanner; and a
// class of the program itself, whose methods are only named.
TEST_F(ForeignObjects, CppMethodsGetMangledNamesAndExternalOnesTheirImports) {
  target_system.c_prefix = "_";
  tobjectdef* with_library = object(odt_cppclass, "TFoo");
  with_library->object_options.include(oo_is_external);
  // The package path supplies the library name of the import; an external class without it has no
  // library to import from.
  with_library->package_path = pshortstring(std::string_view("libfoo"));
  parameter(method(with_library, "Bar"), integer_);
  tobjectdef* scanned = object(odt_cppclass, "TScan");
  scanned->object_options.include(oo_is_external);
  method(scanned, "Run");
  tobjectdef* own = object(odt_cppclass, "TOwn");
  tprocdef* own_method = method(own, "Go");

  with_library->assign_cpp_assembler_names();
  own->assign_cpp_assembler_names();
  // The flag is read when names are assigned, so it must be cleared before this call and set again
  // before the one for TScan2.
  target_system.flags.exclude(tf_has_dllscanner);
  scanned->assign_cpp_assembler_names();
  EXPECT_EQ(module_->library_scan_names, nullptr) << "no library scanner on this target";
  EXPECT_EQ(own_method->assembler_name().str(), "_" + own_method->itanium_mangled_name().str());
  ASSERT_EQ(module_->imports.size(), 1u) << "only the external class with a library imports";
  const std::string name = "_" + static_cast<tprocdef*>(with_library->member_table->definitions->item_at(0))
                                     ->itanium_mangled_name()
                                     .str();
  // The prefixed mangled name serves both as the name in the library and as the symbol. The index
  // is 0 and both flags are false, hence the two empty fields at the end.
  EXPECT_EQ(module_->imports[0], "libfoo|" + name + "|" + name + "|0||");

  // On a target with a library scanner the routine waits for it.
  tobjectdef* scanned_too = object(odt_cppclass, "TScan2");
  scanned_too->object_options.include(oo_is_external);
  tprocdef* waiting = method(scanned_too, "Run");
  target_system.flags.include(tf_has_dllscanner);
  scanned_too->assign_cpp_assembler_names();
  ASSERT_NE(module_->library_scan_names, nullptr);
  // The waiting routine is filed under its assembler name, and the entry is the method definition
  // itself.
  EXPECT_EQ(module_->library_scan_names->find_by_name(waiting->assembler_name()), waiting);
}

TEST_F(ForeignObjects, TheBindingUnitsTypesAreLookedUpByName) {
  lookup_scanner_state = [] { return tlookupscannerstate::reading_source; };
  // Leaves room for the unit numbers 3, 4 and 5 given to the tables below.
  module_->unit_map.resize(8);
  symtable_stack = create<TSymtablestack>();
  auto* objc = create<tglobalsymtable>("OBJC", 3);
  std::vector<tdef*> defs;
  // The order matches the list of globals compared below, so two types stored in each other's
  // variable would fail the test.
  for (const char* name : {"POBJC_CLASS", "POBJC_SUPER", "ID", "SEL", "OBJC_OBJECT"}) {
    tdef* def = create<tpointerdef>(void_, false);
    objc->add_definition(def);
    objc->insert_symbol(create<ttypesym>(shortstring(name), def), false);
    defs.push_back(def);
  }
  symtable_stack->push_table(objc);
  load_objc_base_types();
  EXPECT_EQ((std::vector<tdef*>{objc_class_pointer_type, objc_super_pointer_type, objc_id_type, objc_sel_type,
                                objc_object_type}),
            defs);

  // The fast-enumeration types come from the Cocoa unit off iOS; missing
  // ones stay nil without a message.
  target_system.system = system_x86_64_darwin;
  // Only the protocol is put into this unit. The state type is left out on purpose of the check
  // that a missing type stays nil and raises no message.
  auto* cocoa = create<tglobalsymtable>("COCOAALL", 4);
  tdef* protocol = create<tpointerdef>(void_, false);
  cocoa->add_definition(protocol);
  cocoa->insert_symbol(create<ttypesym>(shortstring("NSFastEnumerationProtocol"), protocol), false);
  symtable_stack->push_table(cocoa);
  shown_messages.clear();
  load_objc_fast_enumeration_types();
  EXPECT_EQ(objc_fast_enumeration_protocol_type, protocol);
  EXPECT_EQ(objc_fast_enumeration_state_type, nullptr);
  EXPECT_TRUE(shown_messages.empty());
  // Looked up once: on iOS the Cocoa unit is not asked again.
  target_system.system = system_aarch64_ios;
  load_objc_fast_enumeration_types();
  EXPECT_EQ(objc_fast_enumeration_protocol_type, protocol);
  // With the stored type cleared the loader has to search again. COCOAALL is still on the stack,
  // so the nil result shows that it is not consulted on iOS.
  objc_fast_enumeration_protocol_type = nullptr;
  load_objc_fast_enumeration_types();
  EXPECT_EQ(objc_fast_enumeration_protocol_type, nullptr) << "iOS looks into its own unit";

  // A binding unit without one of them does not match the compiler.
  auto* incomplete = create<tglobalsymtable>("OBJC", 5);
  tdef* only = create<tpointerdef>(void_, false);
  incomplete->add_definition(only);
  incomplete->insert_symbol(create<ttypesym>(shortstring("POBJC_CLASS"), only), false);
  symtable_stack->push_table(incomplete);
  const std::vector<std::string> texts = abort_messages([] { load_objc_base_types(); });
  // back() on an empty vector is undefined, so the test must end here if nothing was reported.
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(),
            "6050 Cannot find type \"POBJC_SUPER\" in unit \"OBJC\". Check if you use the correct run time library.");
  // The stack still refers to the three tables, so it is emptied before they are released. The
  // test made them outside the module and releases them itself.
  symtable_stack->clear();
  TSymtable::release(objc);
  TSymtable::release(cocoa);
  TSymtable::release(incomplete);
}

TEST_F(ForeignObjects, ImplementedInterfacesMapNamesAndShareMethodPrefixes) {
  tobjectdef* intf = object(odt_interfacecom, "IFoo");
  tobjectdef* cls = object(odt_class, "TFoo");
  auto* entry = create<TImplementedInterface>(intf);
  cls->implemented_interfaces->append(entry);
  EXPECT_EQ(entry->find_name_mapping("BAR").str(), "") << "no mappings yet";
  // The name looked up is in capitals, while the name it maps to keeps its spelling.
  entry->add_name_mapping("BAR", "MyBar");
  entry->add_name_mapping("BAZ", "OtherBaz");
  EXPECT_EQ(entry->find_name_mapping("BAR").str(), "MyBar");
  EXPECT_EQ(entry->find_name_mapping("BAZ").str(), "OtherBaz");
  EXPECT_EQ(entry->find_name_mapping("QUX").str(), "");

  tprocdef* a = method(cls, "A");
  tprocdef* b = method(cls, "B");
  tprocdef* c = method(cls, "C");
  // Builds an entry with the given routines in order. With no routines add_routine is never
  // called, so the entry keeps no list at all; that differs from an empty list, which is why one
  // is assigned to "empty" below.
  auto list_of = [&](std::vector<tprocdef*> routines) {
    auto* e = create<TImplementedInterface>(intf);
    cls->implemented_interfaces->append(e);
    for (tprocdef* r : routines) e->add_routine(r);
    return e;
  };
  TImplementedInterface* ab = list_of({a, b});
  TImplementedInterface* abc = list_of({a, b, c});
  TImplementedInterface* ac = list_of({a, c});
  TImplementedInterface* none = list_of({});
  TImplementedInterface* empty = list_of({});
  empty->routines = create<TKZObjectList>(false);
  TImplementedInterface* delegated = list_of({a, b, c});
  // Holds the same routines as the A, B, C entry, so the kind of entry is the only thing that can
  // disqualify it.
  delegated->entry_type = etFieldValue;
  struct tcase {
    const char* what;
    TImplementedInterface* self;
    TImplementedInterface* other;
    bool shares;
    std::int32_t count;  // 99: left unchanged
  };
  // Two sorts of failure are told apart. A comparison that was made and failed sets the count to
  // 0, even where the first routine agrees, as with (A, B) and (A, C). An entry that does not
  // qualify leaves the count untouched. On success the count is the length of the shorter list, 2
  // for (A, B) in (A, B, C).
  const tcase cases[] = {
      {"(A, B) starts (A, B, C)", ab, abc, true, 2},
      {"(A, B) against (A, C)", ab, ac, false, 0},
      {"(A, B, C) is longer than (A, B)", abc, ab, false, 0},
      {"an empty list starts any list", empty, ab, true, 0},
      {"no list at all does not qualify", none, ab, false, 99},
      {"against no list", ab, none, false, 99},
      {"a delegated entry does not qualify", ab, delegated, false, 99},
  };
  for (const tcase& t : cases) {
    // Set again for each row, so that an untouched count can be recognised.
    std::int32_t count = 99;
    EXPECT_EQ(t.self->shares_method_prefix(t.other, count), t.shares) << t.what;
    EXPECT_EQ(count, t.count) << t.what;
  }
}

TEST_F(ForeignObjects, AnInterfaceHeldByAFieldTakesTheFieldsOffsetUntilLaidOut) {
  tobjectdef* intf = object(odt_interfacecom, "IFoo");
  tobjectdef* cls = object(odt_class, "TFoo");
  tfieldvarsym* holder = field(cls, "FFoo", intf);
  holder->field_offset = 24;
  struct tcase {
    tinterfaceentrytype type;
    std::int32_t offset;
    std::int32_t effective;
  };
  // An offset of -1 means not laid out yet. Both field kinds then take the field's offset 24, but
  // an offset already assigned, such as 8, wins. The other kinds return -1 unchanged.
  const tcase cases[] = {
      {etFieldValue, -1, 24}, {etFieldValueClass, -1, 24}, {etFieldValue, 8, 8},
      {etStandard, -1, -1},   {etVirtualMethodResult, -1, -1},
  };
  for (const tcase& c : cases) {
    auto* entry = create<TImplementedInterface>(intf);
    cls->implemented_interfaces->append(entry);
    entry->entry_type = c.type;
    entry->interface_offset = c.offset;
    entry->implementing_symbol = holder;
    // The field is set for the kinds that do not use it too, so the result depends on the entry
    // type and not on whether a field is present.
    entry->implementing_field = holder;
    EXPECT_EQ(entry->effective_offset(), c.effective) << static_cast<int>(c.type) << " at " << c.offset;
  }
}

}  // namespace
