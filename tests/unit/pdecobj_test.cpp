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

#include "driver/comphook.h"
#include "modulecompile_fixture.h"
#include "parser/parsestart.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

using testing_modules::ModuleFixture;
using testing_scanner::shown_messages;

class ObjectTypes : public ModuleFixture {
 protected:
  void compile_program(const std::string& source) {
    shown_messages.clear();
    compiler_status.error_count = 0;
    EXPECT_THROW(compile_module_from_file(write_file("main.pp", source)), ECompilerAbort);
  }

  std::vector<std::int32_t> error_numbers() const {
    static constexpr std::int32_t progress[] = {2032, 3101, 3104, 3106, 8001, 10026};
    std::vector<std::int32_t> numbers;
    for (const auto& m : shown_messages)
      if (std::find(std::begin(progress), std::end(progress), m.number) == std::end(progress))
        numbers.push_back(m.number);
    return numbers;
  }

  std::string shown_texts() const {
    std::string out;
    for (const auto& m : shown_messages) out += std::to_string(m.number) + " " + m.text + "\n";
    return out;
  }

  static tobjectdef* object_named(const char* name) {
    TSymEntry* sym = main_source_module->localsymtable->find_plain(symbol_lookup_name(shortstring(name)));
    if (sym == nullptr || static_cast<tsym*>(sym)->sym_kind != typesym) return nullptr;
    tdef* def = static_cast<ttypesym*>(sym)->type_def;
    return def != nullptr && def->def_kind == objectdef ? static_cast<tobjectdef*>(def) : nullptr;
  }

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
  EXPECT_EQ(static_cast<TImplementedInterface*>(ti->implemented_interfaces->item_at(0))->interface_def, i);
  // Every class has a method table; an object without virtual methods none.
  EXPECT_NE(a->vmt_field, nullptr);
  EXPECT_EQ(o->vmt_field, nullptr);
  EXPECT_EQ(o->member_table->data_size, 4);
  for (tobjectdef* def : {a, i, d, ti, o}) EXPECT_FALSE(def->object_options.contains(oo_is_forward));
  ASSERT_NE(i->guid, nullptr);
  EXPECT_TRUE(i->object_options.contains(oo_has_valid_guid));
  EXPECT_EQ(i->guid->data1, 1u);
  EXPECT_EQ(i->guid->data2, 2u);
  EXPECT_EQ(i->guid->data3, 3u);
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
  auto offset = [](tobjectdef* def, const char* name) -> std::int64_t {
    TSymEntry* f = def->member_table->find_plain(symbol_lookup_name(shortstring(name)));
    return f != nullptr ? static_cast<tfieldvarsym*>(f)->field_offset : -1;
  };
  EXPECT_EQ(offset(a, "a"), a->vmt_field->field_offset + static_cast<std::int64_t>(a->vmt_field->var_def->byte_size()));
  EXPECT_GE(offset(b, "b"), offset(a, "a") + 1);
  EXPECT_EQ(offset(b, "b") % 4, 0);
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
  for (const tcase& c : cases) {
    tpropertysym* prop = property_of(a, c.name);
    ASSERT_NE(prop, nullptr) << c.name;
    EXPECT_EQ(prop->default_value, c.default_value) << c.name;
    EXPECT_EQ(prop->property_options.contains(ppo_stored), c.stored) << c.name;
  }
  tpropertysym* by_field = property_of(a, "ByField");
  EXPECT_FALSE(by_field->access[palt_stored]->is_empty());
  EXPECT_FALSE(by_field->access[palt_write]->is_empty());
  tpropertysym* redeclared = property_of(b, "Three");
  ASSERT_NE(redeclared, nullptr);
  EXPECT_TRUE(redeclared->property_options.contains(ppo_overrides));
  EXPECT_EQ(redeclared->overridden, property_of(a, "Three"));
  EXPECT_EQ(redeclared->prop_def, property_of(a, "Three")->prop_def);
  EXPECT_EQ(redeclared->default_value, 5);
}

}  // namespace
}  // namespace qxc
