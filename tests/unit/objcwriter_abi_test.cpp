// The metadata of the two Objective-C run times: class, metaclass and
// read-only records, instance variables, categories, protocols, and the
// module's own tables (class lists of the non-fragile run time, symbol
// table and module information of the fragile one).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objcwriter_fixture.h"

namespace qxc::testing_nodes {
namespace {

// Metadata is compared as text, one string per item. A null pointer appears as a pointer-sized
// integer 0, which is not the same text as a 32-bit zero from u32, so the comparisons also check
// an item's width.
const std::string nil = objcwriter_pointer_int + "0";

// Values are printed in decimal: a flag of 0x10 is compared as "i32:16".
std::string u32(std::int64_t value) { return "i32:" + std::to_string(value); }
// The prefix has four characters, which is why the tests use substr(4) to turn a pointer item back
// into the symbol name that record expects.
std::string ptr(const std::string& name) { return "ptr:" + name; }

// Supplies one set of declarations for both run times. A test declares the shapes, calls
// write_objc_metadata once and then reads the results by symbol name. The pointers below are null
// until declare_shapes has run.
class ObjcMetadata : public ObjcWriter {
 protected:
  // A root class "Base" declared in the interface with two fields, a class
  // method "load" and an instance method; "Derived" of the implementation
  // part with a field of its own, adopting "Drawing" (one required and one
  // optional method); a category "Extras" of Base.
  void declare_shapes() {
    // Base has to exist before Derived and Extras, which refer to it. The order of declarations
    // also decides the order in the class and category lists that the tests compare.
    base = objc_class("Base");
    count = field(base, "count", longint_type);
    total = field(base, "Total", word_type, vis_private);
    // The first name is the routine's, the second the selector. This class method with the
    // selector "load" is what puts Base in the list of non-lazy classes.
    method(base, "LOAD", "load", true);
    method(base, "AREA", "area");
    drawing = objc_protocol("Drawing");
    method(drawing, "DRAW", "draw");
    // The first flag asks for a class method and the second for an optional one, so "hint" is an
    // optional instance method.
    method(drawing, "HINT", "hint", false, true);
    // Being declared in the implementation part changes the output: the symbols become private
    // extern and the flags gain 0x10, or 0x20000 in the fragile run time.
    derived = implementation_class("Derived", base);
    radius = field(derived, "radius", byte_type, vis_protected);
    method(derived, "DRAW", "draw");
    adopt(derived, drawing);
    extras = objc_category("Extras", base);
    method(extras, "DESCRIBE", "describe");
  }

  // Expected sizes come from the layout itself and not from constants, so they hold for either
  // pointer size.
  static std::int64_t data_size(tobjectdef* def) { return def->member_table->data_size; }

  tobjectdef* base = nullptr;
  tobjectdef* derived = nullptr;
  tobjectdef* drawing = nullptr;
  tobjectdef* extras = nullptr;
  tfieldvarsym* count = nullptr;
  tfieldvarsym* total = nullptr;
  tfieldvarsym* radius = nullptr;
};

// ---------------------------------------------------------------------------
// The non-fragile run time

TEST_F(ObjcMetadata, NonFragileClassesAndMetaclasses) {
  // Both a class and its metaclass are records of five pointers: isa, superclass, method cache,
  // virtual table and read-only part. The two targets differ in the fourth, which is null on
  // aarch64 and names __objc_empty_vtable on x86_64.
  struct Case {
    const tsysteminfo* target;
    const char* vtable;  // nil: none
  };
  for (const Case& c : {Case{&system_aarch64_darwin_info, nullptr}, Case{&system_x86_64_darwin_info, "__objc_empty_vtable"}}) {
    SCOPED_TRACE(c.target->short_name.view());
    // Each round takes the fixture down and sets it up again, so that the second target does not
    // find the symbols and data of the first. The target is chosen after SetUp and before anything
    // is declared.
    TearDown();
    SetUp();
    target_system = *c.target;
    declare_shapes();
    write_objc_metadata(test_module->interface_symtable, test_module->implementation_symtable);
    const std::string vtable = c.vtable != nullptr ? ptr(c.vtable) : nil;
    const std::string cache = ptr("__objc_empty_cache");
    // A root metaclass is its own isa, and its superclass is its class.
    EXPECT_EQ(record("_OBJC_METACLASS_$_Base"),
              (std::vector<std::string>{ptr("_OBJC_METACLASS_$_Base"), ptr("_OBJC_CLASS_$_Base"), cache, vtable,
                                        ptr("l_OBJC_METACLASS_RO_$_Base")}));
    EXPECT_EQ(record("_OBJC_CLASS_$_Base"), (std::vector<std::string>{ptr("_OBJC_METACLASS_$_Base"), nil, cache, vtable,
                                                                      ptr("l_OBJC_CLASS_RO_$_Base")}));
    // The isa of a metaclass is the root's metaclass, and its superclass is the parent's
    // metaclass. Here Base is both root and parent, so the same symbol appears twice.
    EXPECT_EQ(record("_OBJC_METACLASS_$_Derived"),
              (std::vector<std::string>{ptr("_OBJC_METACLASS_$_Base"), ptr("_OBJC_METACLASS_$_Base"), cache, vtable,
                                        ptr("l_OBJC_METACLASS_RO_$_Derived")}));
    EXPECT_EQ(record("_OBJC_CLASS_$_Derived"),
              (std::vector<std::string>{ptr("_OBJC_METACLASS_$_Derived"), ptr("_OBJC_CLASS_$_Base"), cache, vtable,
                                        ptr("l_OBJC_CLASS_RO_$_Derived")}));
    // Other modules see the classes of the interface only.
    for (const char* name : {"_OBJC_CLASS_$_Base", "_OBJC_METACLASS_$_Base"})
      EXPECT_EQ(current_asmdata->find_symbol(shortstring(name))->binding, AB_GLOBAL) << name;
    for (const char* name : {"_OBJC_CLASS_$_Derived", "_OBJC_METACLASS_$_Derived"})
      EXPECT_EQ(current_asmdata->find_symbol(shortstring(name))->binding, AB_PRIVATE_EXTERN) << name;
    // The module refers to the cache symbol but does not define it.
    EXPECT_EQ(current_asmdata->find_symbol(shortstring("__objc_empty_cache"))->binding, AB_EXTERNAL);
    EXPECT_EQ(shown_message_numbers(), "");
  }
}

TEST_F(ObjcMetadata, NonFragileReadOnlyParts) {
  declare_shapes();
  // A class without fields or methods covers the null entries and the case where start and size
  // are equal.
  tobjectdef* empty = objc_class("Empty");
  write_objc_metadata(test_module->interface_symtable, test_module->implementation_symtable);
  // A metaclass uses this for both start and size. With eight-byte pointers it is 16.
  const std::int64_t object_size = 2 * build_pointer_size;  // isa and superclass
  // The flags add up: 1 for a metaclass, 2 for a root class and 0x10 for a class of the
  // implementation part. The metaclass of Base thus has 3 and that of Derived 0x11.
  struct Case {
    const char* symbol;
    std::int64_t flags, start, size;
    const char* methods;  // nil: none
    bool protocols, ivars;
  };
  // The rows for Derived use this offset as the instance start, so the test stops here if the
  // layout is not the expected one.
  ASSERT_EQ(radius->field_offset, data_size(base)) << "a subclass's fields follow its parent's";
  const Case cases[] = {
      {"l_OBJC_CLASS_RO_$_Base", 2, 0, data_size(base), "l_OBJC_$_INSTANCE_METHODS_Base", false, true},
      {"l_OBJC_METACLASS_RO_$_Base", 3, object_size, object_size, "l_OBJC_$_CLASS_METHODS_Base", false, false},
      {"l_OBJC_CLASS_RO_$_Derived", 0x10, radius->field_offset, data_size(derived), "l_OBJC_$_INSTANCE_METHODS_Derived",
       true, true},
      {"l_OBJC_METACLASS_RO_$_Derived", 0x11, object_size, object_size, nullptr, true, false},
      // Without fields the instance starts where it ends.
      {"l_OBJC_CLASS_RO_$_Empty", 2, data_size(empty), data_size(empty), nullptr, false, false},
  };
  std::string protocol_list;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    const std::vector<std::string> items = record(c.symbol);
    // The count is asserted because the lines below index the items directly.
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items[0], u32(c.flags));
    EXPECT_EQ(items[1], u32(c.start));
    EXPECT_EQ(items[2], u32(c.size));
    EXPECT_EQ(items[3], nil) << "ivar layout";
    // The expected name is what follows the last underscore of the symbol:
    // "l_OBJC_CLASS_RO_$_Base" gives "Base". This works as long as the class names in the table
    // contain no underscore themselves.
    EXPECT_EQ(pooled_text(items[4]), std::string(c.symbol).substr(std::string(c.symbol).rfind('_') + 1));
    EXPECT_EQ(items[5], c.methods != nullptr ? ptr(c.methods) : nil);
    // The label of a protocol list is not fixed by the test, so only its presence is compared
    // here; the contents are read after the loop.
    EXPECT_EQ(items[6] != nil, c.protocols);
    if (c.protocols) {
      // The class and its metaclass share the one list.
      if (protocol_list.empty()) protocol_list = items[6];
      EXPECT_EQ(items[6], protocol_list);
    }
    EXPECT_EQ(items[7] != nil, c.ivars);
    EXPECT_EQ(items[8], nil);
    EXPECT_EQ(items[9], nil);
  }
  // The list starts with a pointer-sized count, then come the protocols, with no null at the end.
  EXPECT_EQ(record(protocol_list.substr(4)), (std::vector<std::string>{objcwriter_pointer_int + "1", ptr("l_OBJC_PROTOCOL_$_Drawing")}));
}

TEST_F(ObjcMetadata, NonFragileInstanceVariables) {
  declare_shapes();
  write_objc_metadata(test_module->interface_symtable, test_module->implementation_symtable);
  const std::vector<std::string> ro = record("l_OBJC_CLASS_RO_$_Base");
  ASSERT_EQ(ro.size(), 10u);
  // The eighth item of the read-only part points at the list of instance variables.
  const std::vector<std::string> ivars = record(ro[7].substr(4));
  // An entry has three pointers and two 32-bit numbers, which makes 32 bytes with eight-byte
  // pointers.
  const std::int64_t ivar_size = 3 * build_pointer_size + 8;
  // Two header items, the entry size and the count, are followed by five items per field, so two
  // fields give 12.
  ASSERT_EQ(ivars.size(), 2u + 2 * 5);
  EXPECT_EQ(ivars[0], u32(ivar_size)) << "the entry size";
  EXPECT_EQ(ivars[1], u32(2));
  // Alignment is given as an exponent: the four-byte Integer has 2 and the two-byte Word has 1.
  // The binding follows the field's visibility.
  struct Case {
    tfieldvarsym* field;
    const char* offset_symbol;
    TAsmsymbind binding;
    const char* name;
    const char* encoding;
    std::int64_t alignment_exponent, size;
  };
  const Case cases[] = {
      {count, "_OBJC_IVAR_$_Base.count", AB_GLOBAL, "count", "i", 2, 4},
      // A private field is not seen outside the image; names keep their spelling.
      {total, "_OBJC_IVAR_$_Base.Total", AB_PRIVATE_EXTERN, "Total", "S", 1, 2},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // The header takes items 0 and 1, so the first field starts at 2 and the second at 7.
    const std::size_t at = 2 + 5 * i;
    EXPECT_EQ(ivars[at], ptr(c.offset_symbol));
    EXPECT_EQ(pooled_text(ivars[at + 1]), c.name);
    EXPECT_EQ(pooled_text(ivars[at + 2]), c.encoding);
    EXPECT_EQ(ivars[at + 3], u32(c.alignment_exponent)) << "the run time reads a power of two";
    EXPECT_EQ(ivars[at + 4], u32(c.size));
    // The entry does not hold the offset but points at a symbol, and that symbol's data is one
    // pointer-sized number with the field's offset.
    EXPECT_EQ(record(c.offset_symbol), (std::vector<std::string>{objcwriter_pointer_int + std::to_string(c.field->field_offset)}));
    EXPECT_EQ(current_asmdata->find_symbol(shortstring(c.offset_symbol))->binding, c.binding);
  }
  // A protected field is seen by subclasses elsewhere.
  EXPECT_EQ(current_asmdata->find_symbol(shortstring("_OBJC_IVAR_$_Derived.radius"))->binding, AB_GLOBAL);
}

TEST_F(ObjcMetadata, NonFragileCategoriesAndModuleLists) {
  declare_shapes();
  // This category has a class method "load", so it belongs in both category lists, while Extras
  // belongs in the full one alone.
  tobjectdef* loader = objc_category("Loader", derived);
  method(loader, "LOAD", "load", true);
  // Neither an instance method "load" nor a class method "load" of another
  // selector makes a class non-lazy.
  tobjectdef* lazy = objc_class("Lazy");
  method(lazy, "LOAD", "load");
  tobjectdef* other = objc_class("Other");
  // The routine is called LOAD, but its selector is "initialize". This shows that the selector
  // decides, not the routine's name.
  method(other, "LOAD", "initialize", true);
  write_objc_metadata(test_module->interface_symtable, test_module->implementation_symtable);

  const std::vector<std::string> category = record("_OBJC_$_CATEGORY_Extras");
  // The items are the name, the class, the instance methods and the class methods, followed by two
  // entries that are null here. The class is referred to by symbol, unlike in the fragile run
  // time.
  ASSERT_EQ(category.size(), 6u);
  EXPECT_EQ(pooled_text(category[0]), "Extras");
  EXPECT_EQ(std::vector<std::string>(category.begin() + 1, category.end()),
            (std::vector<std::string>{ptr("_OBJC_CLASS_$_Base"), ptr("l_OBJC_$_CATEGORY_INSTANCE_METHODS_Extras_$_Base"),
                                      nil, nil, nil}));
  // The label of a category's method list carries the name of the category and of the class it
  // extends.
  EXPECT_EQ(record("_OBJC_$_CATEGORY_Loader")[3], ptr("l_OBJC_$_CATEGORY_CLASS_METHODS_Loader_$_Derived"));

  const std::vector<std::string> all_classes{ptr("_OBJC_CLASS_$_Base"), ptr("_OBJC_CLASS_$_Lazy"),
                                             ptr("_OBJC_CLASS_$_Other"), ptr("_OBJC_CLASS_$_Derived")};
  // Derived was declared before Lazy and Other but comes last, since the implementation table is
  // written after the interface table.
  EXPECT_EQ(record("L_OBJC_LABEL_CLASS_$"), all_classes) << "interface classes first, as the tables come";
  EXPECT_EQ(record("L_OBJC_LABEL_NONLAZY_CLASS_$"), (std::vector<std::string>{ptr("_OBJC_CLASS_$_Base")}));
  EXPECT_EQ(record("L_OBJC_LABEL_CATEGORY_$"),
            (std::vector<std::string>{ptr("_OBJC_$_CATEGORY_Extras"), ptr("_OBJC_$_CATEGORY_Loader")}));
  EXPECT_EQ(record("L_OBJC_LABEL_NONLAZY_CATEGORY_$"), (std::vector<std::string>{ptr("_OBJC_$_CATEGORY_Loader")}));
}

TEST_F(ObjcMetadata, NonFragileProtocolsAreWrittenOnceAsWeakRecords) {
  declare_shapes();
  // A second class that adopts Drawing would show a record written once per adopting class as a
  // count of 2 below.
  tobjectdef* second = implementation_class("Second", base);
  adopt(second, drawing);
  write_objc_metadata(test_module->interface_symtable, test_module->implementation_symtable);
  const std::vector<std::string> items = data();
  EXPECT_EQ(objcwriter_test_count(items, "sym:l_OBJC_PROTOCOL_$_Drawing"), 1);
  EXPECT_EQ(objcwriter_test_count(items, "sym:l_OBJC_LABEL_PROTOCOL_$_Drawing"), 1);
  EXPECT_EQ(record("l_OBJC_LABEL_PROTOCOL_$_Drawing"), (std::vector<std::string>{ptr("l_OBJC_PROTOCOL_$_Drawing")}));
  // Every module adopting the protocol writes it; the linker keeps one.
  std::int32_t weak = 0;
  // The directives have no item in the text form used elsewhere in this test, so the list is
  // walked and each entry tested for its type.
  for (TLinkedListItem* link = current_asmdata->lists[al_objc_data]->first; link != nullptr; link = link->next)
    if (auto* directive = dynamic_cast<tai_directive*>(link);
        directive != nullptr && directive->directive == asd_weak_definition)
      ++weak;
  EXPECT_EQ(weak, 2) << "the record and its list entry";
  EXPECT_EQ(current_asmdata->find_symbol(shortstring("l_OBJC_PROTOCOL_$_Drawing"))->binding, AB_PRIVATE_EXTERN);

  const std::vector<std::string> protocol = record("l_OBJC_PROTOCOL_$_Drawing");
  // Eight pointers come first, then two 32-bit numbers: the record's size and a zero. With
  // eight-byte pointers the size is 8 * 8 + 8 = 72.
  ASSERT_EQ(protocol.size(), 10u);
  EXPECT_EQ(protocol[0], nil) << "isa";
  EXPECT_EQ(pooled_text(protocol[1]), "Drawing");
  EXPECT_EQ(protocol[2], nil) << "no adopted protocols";
  EXPECT_NE(protocol[3], nil) << "required instance methods";
  EXPECT_EQ(protocol[4], nil);
  EXPECT_NE(protocol[5], nil) << "optional instance methods";
  EXPECT_EQ(protocol[6], nil);
  EXPECT_EQ(protocol[7], nil);
  EXPECT_EQ(protocol[8], u32(8 * build_pointer_size + 8)) << "the size of the binding unit's record";
  EXPECT_EQ(protocol[9], u32(0));
  // The second item of a method list is its count. Drawing has one optional instance method,
  // "hint", and "draw" must not be counted with it.
  EXPECT_EQ(record(protocol[5].substr(4))[1], u32(1));
  // One list per class, both naming the one record.
  const std::string second_list = record("l_OBJC_CLASS_RO_$_Second")[6];
  const std::string derived_list = record("l_OBJC_CLASS_RO_$_Derived")[6];
  // The two lists have different labels but equal contents, so sharing applies to the protocol
  // record and not to the lists.
  EXPECT_NE(second_list, derived_list);
  EXPECT_EQ(record(second_list.substr(4)), record(derived_list.substr(4)));
  EXPECT_EQ(record(second_list.substr(4)).back(), ptr("l_OBJC_PROTOCOL_$_Drawing"));
}

// ---------------------------------------------------------------------------
// The fragile run time

class ObjcFragileMetadata : public ObjcMetadata {
 protected:
  // The target is replaced after the base SetUp, so this choice is the one that stands. A test
  // that calls SetUp again, as ModuleTables does, gets the i386 target back too.
  void SetUp() override {
    ObjcMetadata::SetUp();
    target_system = system_i386_darwin_info;
  }
};

TEST_F(ObjcFragileMetadata, ClassesAndMetaclasses) {
  declare_shapes();
  write_objc_metadata(test_module->interface_symtable, test_module->implementation_symtable);
  // Class and metaclass share a layout of twelve items. A metaclass carries flag 2 and a class
  // flag 1, and 0x20000 is added for a class of the implementation part: 0x20002 and 0x20001 for
  // Derived.
  struct Case {
    const char* symbol;
    const char* isa_name;     // metaclass: the root class's name
    const char* parent_name;  // nil: none
    const char* name;
    std::int64_t flags;
  };
  // Derived is declared in the implementation part of the unit.
  for (const Case& c : {Case{"L_OBJC_METACLASS_Base", "Base", nullptr, "Base", 2},
                        Case{"L_OBJC_METACLASS_Derived", "Base", "Base", "Derived", 0x20002}}) {
    SCOPED_TRACE(c.symbol);
    const std::vector<std::string> items = record(c.symbol);
    ASSERT_EQ(items.size(), 12u);
    // In a fragile metaclass the isa and the parent are pointers to name strings, not to records,
    // so the text behind them is compared.
    EXPECT_EQ(pooled_text(items[0]), c.isa_name);
    // Without a parent there is no text to look up, and the item itself must be the null pointer.
    EXPECT_EQ(c.parent_name != nullptr ? pooled_text(items[1]) : items[1], c.parent_name != nullptr ? c.parent_name : nil);
    EXPECT_EQ(pooled_text(items[2]), c.name);
    // These are the version, the flags, the instance size and the instance variables. The size of
    // 48 is that of the record itself: twelve items of four bytes.
    EXPECT_EQ(std::vector<std::string>(items.begin() + 3, items.begin() + 7),
              (std::vector<std::string>{u32(0), u32(c.flags), u32(48), u32(0)}));
    // The unused places of a metaclass are 32-bit zeros, whereas a class has null pointers in the
    // same places. The expected strings differ for that reason.
    EXPECT_EQ(items[8], u32(0)) << "cache";
    EXPECT_EQ(items[10], u32(0));
    EXPECT_EQ(items[11], u32(0));
  }
  EXPECT_EQ(record("L_OBJC_METACLASS_Base")[7], ptr("l_OBJC_$_CLASS_METHODS_Base"));
  EXPECT_EQ(record("L_OBJC_METACLASS_Base")[9], nil) << "no protocols";
  EXPECT_EQ(record("L_OBJC_METACLASS_Derived")[7], nil) << "no class methods";
  EXPECT_EQ(record("L_OBJC_METACLASS_Derived")[9], record("L_OBJC_CLASS_Derived")[9]) << "one protocol list";

  for (const Case& c : {Case{"L_OBJC_CLASS_Base", nullptr, nullptr, "Base", 1},
                        Case{"L_OBJC_CLASS_Derived", nullptr, "Base", "Derived", 0x20001}}) {
    SCOPED_TRACE(c.symbol);
    const std::vector<std::string> items = record(c.symbol);
    ASSERT_EQ(items.size(), 12u);
    // A class points at its metaclass record by symbol, while its parent is still given by name.
    EXPECT_EQ(items[0], ptr(std::string("L_OBJC_METACLASS_") + c.name));
    EXPECT_EQ(c.parent_name != nullptr ? pooled_text(items[1]) : items[1], c.parent_name != nullptr ? c.parent_name : nil);
    EXPECT_EQ(pooled_text(items[2]), c.name);
    EXPECT_EQ(items[3], u32(0));
    EXPECT_EQ(items[4], u32(c.flags));
    EXPECT_EQ(items[5], u32(std::string(c.name) == "Base" ? data_size(base) : data_size(derived)));
    EXPECT_NE(items[6], nil) << "instance variables";
    EXPECT_EQ(items[7], ptr(std::string("l_OBJC_$_INSTANCE_METHODS_") + c.name));
    EXPECT_EQ(items[8], nil);
    EXPECT_EQ(items[9] != nil, std::string(c.name) == "Derived") << "protocols";
    EXPECT_EQ(items[10], nil);
    EXPECT_EQ(items[11], nil);
  }
  // The record's symbol is local even though Base is declared in the interface.
  EXPECT_EQ(current_asmdata->find_symbol(shortstring("L_OBJC_CLASS_Base"))->binding, AB_LOCAL);
}

TEST_F(ObjcFragileMetadata, InstanceVariablesAndCategories) {
  declare_shapes();
  write_objc_metadata(test_module->interface_symtable, test_module->implementation_symtable);
  const std::vector<std::string> ivars = record(record("L_OBJC_CLASS_Base")[6].substr(4));
  // One count is followed by three items per field, so two fields give 7. There is no entry size,
  // alignment or field size as in the non-fragile list.
  ASSERT_EQ(ivars.size(), 7u);
  EXPECT_EQ(ivars[0], u32(2));
  EXPECT_EQ(pooled_text(ivars[1]), "count");
  EXPECT_EQ(pooled_text(ivars[2]), "i");
  // The offset is stored in the entry itself, as a 32-bit number, and not behind a symbol.
  EXPECT_EQ(ivars[3], u32(count->field_offset));
  EXPECT_EQ(pooled_text(ivars[4]), "Total");
  EXPECT_EQ(pooled_text(ivars[5]), "S");
  EXPECT_EQ(ivars[6], u32(total->field_offset));

  const std::vector<std::string> category = record("L_OBJC_CATEGORY_Extras");
  // The extended class is given by name. The 28 near the end is the size of the record: seven
  // items of four bytes.
  ASSERT_EQ(category.size(), 7u);
  EXPECT_EQ(pooled_text(category[0]), "Extras");
  EXPECT_EQ(pooled_text(category[1]), "Base");
  EXPECT_EQ(std::vector<std::string>(category.begin() + 2, category.end()),
            (std::vector<std::string>{ptr("l_OBJC_$_CATEGORY_INSTANCE_METHODS_Extras_$_Base"), nil, nil, u32(28),
                                      u32(0)}));
}

TEST_F(ObjcFragileMetadata, ProtocolExtensionsOnlyForOptionalMethods) {
  // The two protocols are opposites: Plain has one required instance method and Hinted one
  // optional class method. Each thus leaves empty what the other fills.
  tobjectdef* plain = objc_protocol("Plain");
  method(plain, "DRAW", "draw");
  tobjectdef* hinted = objc_protocol("Hinted");
  method(hinted, "HINT", "hint", true, true);
  tobjectdef* cls = objc_class("Shape");
  adopt(cls, plain);
  adopt(cls, hinted);
  write_objc_metadata(test_module->interface_symtable, test_module->implementation_symtable);
  const std::vector<std::string> list = record(record("L_OBJC_CLASS_Shape")[9].substr(4));
  // The list has a null link, a pointer-sized count and then the two protocols in the order they
  // were adopted.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0], nil);
  EXPECT_EQ(list[1], objcwriter_pointer_int + "2");

  const std::vector<std::string> plain_record = record(list[2].substr(4));
  // The order is extension, name, adopted protocols, instance methods, class methods. The first
  // item is null when a protocol has no optional methods.
  ASSERT_EQ(plain_record.size(), 5u);
  EXPECT_EQ(plain_record[0], nil) << "no extension";
  EXPECT_EQ(pooled_text(plain_record[1]), "Plain");
  EXPECT_EQ(plain_record[2], nil);
  EXPECT_NE(plain_record[3], nil);
  EXPECT_EQ(plain_record[4], nil);

  const std::vector<std::string> hinted_record = record(list[3].substr(4));
  ASSERT_EQ(hinted_record.size(), 5u);
  EXPECT_EQ(hinted_record[3], nil);
  EXPECT_EQ(hinted_record[4], nil) << "the optional class method is in the extension only";
  const std::vector<std::string> extension = record(hinted_record[0].substr(4));
  // The extension starts with its own size, four items of four bytes. The optional instance and
  // class methods follow, and the last item is null here.
  ASSERT_EQ(extension.size(), 4u);
  EXPECT_EQ(extension[0], u32(16));
  EXPECT_EQ(extension[1], nil);
  EXPECT_NE(extension[2], nil) << "optional class methods";
  EXPECT_EQ(extension[3], nil);
}

TEST_F(ObjcFragileMetadata, ModuleTables) {
  // The second round has no classes at all. It checks that the module information is still written
  // and that the symbol table is then left out.
  for (bool with_classes : {true, false}) {
    SCOPED_TRACE(with_classes);
    TearDown();
    SetUp();
    if (with_classes) {
      // Base is now the parent of two classes and is extended by a category, and Other is extended
      // by one as well. This gives the references below repeated names to merge.
      declare_shapes();
      tobjectdef* other = objc_class("Other", base);
      objc_category("Mixin", other);
    }
    write_objc_metadata(test_module->interface_symtable, test_module->implementation_symtable);
    // This listing includes the section entries, which the search below needs to find its starting
    // point.
    const std::vector<std::string> items = objcwriter_test_items(current_asmdata->lists[al_objc_data], true);
    // The module information follows its section.
    std::vector<std::string> info;
    // The module information is found by position: the item after the section entry is its symbol,
    // and substr(4) removes the "sym:" in front of the name. The bound i + 1 keeps that look ahead
    // inside the list.
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
      if (items[i] == "sec:_OBJC_MODULE_INFO") info = record(items[i + 1].substr(4));
    ASSERT_EQ(info.size(), 4u);
    EXPECT_EQ(info[0], objcwriter_pointer_int + "7");
    // With four-byte pointers this is 16, the size that the object reader shows in the last test.
    EXPECT_EQ(info[1], objcwriter_pointer_int + std::to_string(4 * build_pointer_size)) << "four pointer-sized fields";
    EXPECT_EQ(pooled_text(info[2]), "");
    if (!with_classes) {
      EXPECT_EQ(info[3], nil);
      EXPECT_EQ(objcwriter_test_count(items, "sym:L_OBJC_SYMBOLS_$"), 0);
      continue;
    }
    EXPECT_EQ(info[3], ptr("L_OBJC_SYMBOLS_$"));
    // Two null items are followed by 16-bit counts, three classes and two categories, and then by
    // the pointers, classes before categories. Derived is again the last class because it comes
    // from the implementation table.
    EXPECT_EQ(record("L_OBJC_SYMBOLS_$"),
              (std::vector<std::string>{nil, nil, "i16:3", "i16:2", ptr("L_OBJC_CLASS_Base"), ptr("L_OBJC_CLASS_Other"),
                                        ptr("L_OBJC_CLASS_Derived"), ptr("L_OBJC_CATEGORY_Extras"),
                                        ptr("L_OBJC_CATEGORY_Mixin")}));
    // One lazy reference per parent: Base of two classes and a category,
    // Other of a category.
    std::vector<std::string> lazy;
    for (TLinkedListItem* link = current_asmdata->lists[al_objc_data]->first; link != nullptr; link = link->next)
      if (auto* directive = dynamic_cast<tai_directive*>(link);
          directive != nullptr && directive->directive == asd_lazy_reference)
        lazy.push_back(directive->directive_text);
    EXPECT_EQ(lazy, (std::vector<std::string>{".objc_class_name_Base", ".objc_class_name_Other"}));
    std::vector<std::string> names;
    for (TLinkedListItem* link = current_asmdata->lists[al_objc_data]->first; link != nullptr; link = link->next)
      if (auto* symbol = dynamic_cast<tai_symbol*>(link); symbol != nullptr && symbol->has_value) {
        // These symbols have no data behind them. They are global with the value 0, so that the
        // lazy references of other modules can be met by name. In a category's symbol the class
        // comes first and the category second.
        EXPECT_TRUE(symbol->is_global);
        EXPECT_EQ(symbol->symbol_value, 0);
        names.push_back(std::string(symbol->symbol->name_text().view()));
      }
    EXPECT_EQ(names, (std::vector<std::string>{".objc_class_name_Base", ".objc_class_name_Other",
                                               ".objc_class_name_Derived", ".objc_category_name_Base_Extras",
                                               ".objc_category_name_Other_Mixin"}));
  }
}

}  // namespace
}  // namespace qxc::testing_nodes

#if defined(QXC_CPU_I386)
namespace qxc::testing_nodes {
namespace {

// The fragile metadata through the i386 Apple writer, assembled for the
// Apple target and read back as its run time reads it.
TEST_F(ObjcFragileMetadata, TheAppleObjectReadsBack) {
  declare_shapes();
  write_objc_metadata(test_module->interface_symtable, test_module->implementation_symtable);
  // The result is the name of the assembler source, and an empty one means that nothing was
  // written.
  const std::string source = write_apple_text();
  ASSERT_FALSE(source.empty());
  std::string out;
  // The command's output lands in out and is shown if the tool fails, so an assembler error can be
  // read in the test log. The object file must exist before the reader below is started.
  ASSERT_TRUE(objcwriter_test_run("clang-14 -x assembler -c -target i386-apple-macosx10.6 -o " + directory_ +
                                      "/module.o " + source,
                                  out))
      << out;
  ASSERT_TRUE(objcwriter_test_run("llvm-objdump-14 --macho --objc-meta-data " + directory_ + "/module.o", out)) << out;
  // In the reader's order: the module, its symbol table, each class with
  // its ivars, methods and metaclass, the category.
  const std::vector<std::string> expected{
      "version 7", "size 16", "cls_def_cnt 2", "cat_def_cnt 1", "name 0x", " Base", "info 0x00000001 CLS_CLASS",
      "ivar_count 2", "ivar_name", " count", "ivar_name", " Total", "method_count 1", " area", "Meta Class",
      "info 0x00000002 CLS_META", "instance_size 0x00000030", " load", " Derived", "info 0x00020001 CLS_CLASS",
      " radius", " draw", "protocol_name", " Drawing", "Meta Class", "info 0x00020002 CLS_META",
      "category name", " Extras", "class name", " Base", " describe", "__image_info"};
  // The texts must appear in this order, with anything between them. Each search starts after the
  // previous match, so the repeated entries, such as "ivar_name" or "Meta Class", stand for
  // successive places in the output. The leading space in " count" keeps it from matching inside
  // "ivar_count".
  std::size_t at = 0;
  for (const std::string& text : expected) {
    const std::size_t found = out.find(text, at);
    // The test has to stop at the first missing text, because the position is used in the next
    // line and npos would not be a usable one.
    ASSERT_NE(found, std::string::npos) << "\"" << text << "\" after offset " << at << " in\n" << out;
    at = found + text.size();
  }
}

}  // namespace
}  // namespace qxc::testing_nodes
#endif
