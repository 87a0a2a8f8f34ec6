// The Objective-C metadata writer: pooled names and type encodings, class
// and selector references, method and protocol lists, the classes a table
// gives the writer, and the text of the whole module on Darwin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/targetdesclinux.h"
#include "nodes/objcnodes.h"
#include "objcwriter_fixture.h"

namespace qxc {
namespace testing_nodes {
namespace {

// A writer whose protocols get a symbol each, so that protocol lists can
// be written; it counts the protocols it writes.
class tobjctestwriter : public tobjcrttiwriter_nonfragile {
  QXC_CLASS(tobjctestwriter, tobjcrttiwriter_nonfragile)

  TAsmSymbol* write_protocol(TAsmList* /*list*/, tobjectdef* protocol) override {
    // The count goes up before the flag is looked at, so a protocol that gets no symbol is counted
    // too.
    ++protocols_written;
    // A null result stands for a protocol left without a symbol; the protocol list test uses it to
    // reach the internal error.
    if (!give_protocol_symbols) return nullptr;
    // The symbol is defined but nothing is appended to the list, so the lists under test hold only
    // the protocol list records themselves.
    return current_asmdata->enter_plain_symbol_definition(protocol->type_info_symbol_name(objcclassrtti), AB_LOCAL,
                                                          AT_DATA, nullptr);
  }

  std::int32_t protocols_written = 0;
  bool give_protocol_symbols = true;
};


}  // namespace

// ---------------------------------------------------------------------------
// Pools

TEST_F(ObjcWriter, PooledStringsAreSharedWithinOnePool) {
  tdef* pointer_def = nullptr;
  // The length is passed beside the text, and the type of the pooled text comes back through the
  // last argument.
  TAsmLabel* first = objc_pool_string("count", 5, sp_objcvarnames, sec_objc_meth_var_names, pointer_def);
  ASSERT_NE(pointer_def, nullptr);
  ASSERT_EQ(pointer_def->def_kind, pointerdef);
  tdef* characters = static_cast<tpointerdef*>(pointer_def)->pointed_def;
  ASSERT_EQ(characters->def_kind, arraydef);
  // Five characters and one zero byte make an array of 6 bytes.
  EXPECT_EQ(characters->byte_size(), 6) << "the text and its terminating zero";

  tdef* again_def = nullptr;
  // The short string form has to reach the same pool entry as the form with pointer and length, so
  // label and pointer type are both the earlier ones.
  EXPECT_EQ(objc_pool_shortstring(shortstring("count"), sp_objcvarnames, sec_objc_meth_var_names, again_def), first);
  EXPECT_EQ(again_def, pointer_def);
  // From here on pointer_def takes the results of other requests, so its comparison with again_def
  // has to stay above this call.
  TAsmLabel* other_pool = objc_pool_string("count", 5, sp_objcclassnames, sec_objc_class_names, pointer_def);
  EXPECT_NE(other_pool, first) << "each pool holds its own copy";
  // A text of length 0 is still pooled: it gets a label of its own and one item that holds just
  // the terminating zero.
  TAsmLabel* empty = objc_pool_string("", 0, sp_objcvarnames, sec_objc_meth_var_names, pointer_def);
  EXPECT_NE(empty, first);

  const std::vector<std::string> items = pools();
  // The item text keeps the terminating zero, so the expected string needs it as well: 4
  // characters of prefix and 5 of text make the 9, then the zero is added. The two copies are the
  // one for variable names and the one for class names.
  EXPECT_EQ(objcwriter_test_count(items, std::string("str:count", 9) + '\0'), 2);
  EXPECT_EQ(objcwriter_test_count(items, std::string("str:", 4) + '\0'), 1);
  // One label item shows that the second request for the text wrote nothing.
  EXPECT_EQ(objcwriter_test_count(items, "lab:" + std::string(first->name_text().view())), 1);
}

// ---------------------------------------------------------------------------
// References

TEST_F(ObjcWriter, StringReferencesAreMadeOncePerEntry) {
  struct Case {
    const char* what;
    const tsysteminfo* target;
    TConstPoolType pool;
    TAsmSectiontype reference_section;
    TConstPoolType string_pool;
    TAsmSectiontype string_section;
    bool lazy_reference;
  };
  const std::vector<Case> cases{
      {"class name, fragile", &system_i386_darwin_info, sp_objcclassnamerefs, sec_objc_cls_refs, sp_objcclassnames,
       sec_objc_class_names, true},
      {"class name, non-fragile", &system_aarch64_darwin_info, sp_objcclassnamerefs, sec_objc_cls_refs,
       sp_objcclassnames, sec_objc_class_names, false},
      {"selector, fragile", &system_i386_darwin_info, sp_varnamerefs, sec_objc_message_refs, sp_objcvarnames,
       sec_objc_meth_var_names, false},
  };
  // The element has to be taken by reference, since the key below is made from its address within
  // the vector.
  for (const Case& c : cases) {
    // The target system is what differs between the first two cases, which otherwise use the same
    // pools and sections.
    target_system = *c.target;
    // Emptying both lists makes the counts below cover this case alone. The constant pools are not
    // emptied, so their entries outlive the round.
    current_asmdata->lists[al_objc_pools]->free_all_items();
    current_asmdata->lists[al_pure_assembler]->free_all_items();
    // The index gives Key0, Key1 and Key2. With one key for all, the second case would find the
    // class name entry of the first already filled and write no reference.
    const std::string key = std::string("Key") + std::to_string(&c - cases.data());
    THashSetItem* entry = pool_entry(c.pool, key);
    // The label of the reference is left in the entry's data, and that field is also what marks
    // the entry as done for a later request.
    objc_make_string_reference(entry, c.string_pool, c.reference_section, c.string_section);
    ASSERT_NE(entry->data, nullptr) << c.what;
    auto* label = static_cast<TAsmLabel*>(entry->data);
    tdef* pointer_def = nullptr;
    // Making the reference has already pooled the key's text, so this request only fetches its
    // label for the pointer check below.
    TAsmLabel* text = objc_pool_shortstring(shortstring(key), c.string_pool, c.string_section, pointer_def);
    // Asking again writes nothing more.
    objc_make_string_reference(pool_entry(c.pool, key), c.string_pool, c.reference_section, c.string_section);
    EXPECT_EQ(entry->data, label) << c.what;

    const std::vector<std::string> items = pools();
    EXPECT_EQ(objcwriter_test_count(items, "lab:" + std::string(label->name_text().view())), 1) << c.what;
    EXPECT_EQ(objcwriter_test_count(items, "ptr:" + std::string(text->name_text().view())), 1)
        << c.what << ": the reference holds the pooled text's address";
    // Directives go to a list apart from the pools, and the item text shows the directive's own
    // text only.
    const std::vector<std::string> directives =
        objcwriter_test_items(current_asmdata->lists[al_pure_assembler]);
    // Only the class name on the fragile target gets a directive, for the first case
    // .objc_class_name_Key0; the selector on the same target gets none.
    const std::vector<std::string> expected =
        c.lazy_reference ? std::vector<std::string>{"dir:.objc_class_name_" + key} : std::vector<std::string>{};
    EXPECT_EQ(directives, expected) << c.what;
  }
}

// Here the reference points at the class symbol itself instead of at a pooled name, so no string
// item may appear in the pools.
TEST_F(ObjcWriter, ClassReferencesNameTheClassSymbol) {
  tobjectdef* view = objc_class("NSView");
  THashSetItem* entry = pool_entry(sp_objcclassnamerefs, "NSView");
  objc_make_class_reference(entry, view);
  ASSERT_NE(entry->data, nullptr);
  // The entry already has its label, so this call must add nothing; a second reference would make
  // four items of the two expected below.
  objc_make_class_reference(entry, view);
  TAsmSymbol* class_symbol = current_asmdata->find_symbol(shortstring("_OBJC_CLASS_$_NSView"));
  ASSERT_NE(class_symbol, nullptr);
  // The reference alone must not define the class, so its symbol is bound as external and left to
  // the linker.
  EXPECT_EQ(class_symbol->binding, AB_EXTERNAL);
  EXPECT_EQ(pools(), (std::vector<std::string>{"lab:" + std::string(static_cast<TAsmLabel*>(entry->data)
                                                                         ->name_text()
                                                                         .view()),
                                               "ptr:_OBJC_CLASS_$_NSView"}));
}

// ---------------------------------------------------------------------------
// Method lists

TEST_F(ObjcWriter, MethodListsPoolEachSelectorOnce) {
  tobjectdef* first = objc_class("First");
  tobjectdef* second = objc_class("Second");
  tobjectdef* category = objc_category("Extras", first);
  // First has one instance method and one class method, so each of its two lists has exactly one
  // entry and a method put in the wrong list would change a count.
  method(first, "COUNT", "count");
  method(first, "ALLOC", "alloc", true);
  method(second, "COUNT", "count");
  method(category, "EXTRA", "extra");
  struct Case {
    const char* what;
    std::uint8_t nonfragile;
    tobjectdef* def;
    bool class_methods;
    bool category;
    const char* symbol;  // nil: no list
    // The value expected in the first 32-bit field of the list, which the fragile layout also has
    // but fills with 0.
    std::int64_t entry_size;
  };
  // Three pointers: name, type encoding, code.
  const std::int64_t method_size = 3 * build_pointer_size;
  const std::vector<Case> cases{
      {"instance methods, non-fragile", 1, first, false, false, "l_OBJC_$_INSTANCE_METHODS_First", method_size},
      {"class methods", 1, first, true, false, "l_OBJC_$_CLASS_METHODS_First", method_size},
      {"the other class", 1, second, false, false, "l_OBJC_$_INSTANCE_METHODS_Second", method_size},
      {"no class methods", 1, second, true, false, nullptr, 0},
      {"category", 1, category, false, true, "l_OBJC_$_CATEGORY_INSTANCE_METHODS_Extras_$_First", method_size},
      {"fragile: no entry size", 0, second, false, false, "l_OBJC_$_INSTANCE_METHODS_Second", 0},
  };
  for (const Case& c : cases) {
    // The list record goes into a list of its own, while the names and encodings it points to go
    // to the shared pools, which are checked after the loop.
    TAsmList* list = fresh_list();
    // The casts give both branches the common base type, without which the conditional expression
    // would not compile.
    tobjcrttiwriter* writer = c.nonfragile != 0 ? static_cast<tobjcrttiwriter*>(create<tobjcrttiwriter_nonfragile>())
                                                : static_cast<tobjcrttiwriter*>(create<tobjcrttiwriter_fragile>());
    TAsmSymbol* symbol = writer->write_method_list(list, c.def, c.class_methods, c.category);
    // The symbol is read after its writer is gone, so it must not belong to the writer.
    free_object(writer);
    // Without methods of the wanted kind there is no symbol, and not even an empty header may be
    // written.
    if (c.symbol == nullptr) {
      EXPECT_EQ(symbol, nullptr) << c.what;
      EXPECT_EQ(list->first, nullptr) << c.what;
      free_object(list);
      continue;
    }
    ASSERT_NE(symbol, nullptr) << c.what;
    EXPECT_EQ(std::string(symbol->name_text().view()), c.symbol) << c.what;
    EXPECT_EQ(symbol->binding, AB_LOCAL) << c.what;
    std::vector<std::string> items = objcwriter_test_items(list);
    // The six items are the symbol, the entry size, the count, and the name, encoding and code
    // pointers of the single method. The assertion also guards the fixed indexes below.
    ASSERT_EQ(items.size(), 6u) << c.what;
    EXPECT_EQ(items[0], std::string("sym:") + c.symbol) << c.what;
    EXPECT_EQ(items[1], "i32:" + std::to_string(c.entry_size)) << c.what;
    EXPECT_EQ(items[2], "i32:1") << c.what;
    // A search from position 0 backwards is a prefix test; the underscore is the one the fixture
    // puts before each method's assembler name.
    EXPECT_EQ(items[5].rfind("ptr:_", 0), 0u) << c.what << ": the code address";
    free_object(list);
  }
  // "count" of both classes and the fragile list once in the names' pool.
  const std::vector<std::string> items = pools();
  // Three of the lists above ask for this selector: the non-fragile ones of First and Second and
  // the fragile one of Second.
  EXPECT_EQ(objcwriter_test_count(items, std::string("str:count") + '\0'), 1);
  EXPECT_EQ(objcwriter_test_count(items, std::string("str:alloc") + '\0'), 1);
  std::string encoding;
  // The first definition in the class's table is COUNT, the first method added. The fixture gives
  // its methods the same result type and no arguments, so the encoding of one serves for all.
  encode_objc_method_signature(encoding, static_cast<tprocdef*>(first->member_table->definitions->item_at(0)));
  EXPECT_EQ(objcwriter_test_count(items, "str:" + encoding + '\0'), 1) << "one encoding for all";
}

TEST_F(ObjcWriter, ProtocolMethodListsSplitByKindAndOptionality) {
  // A module uses one run-time ABI, whose list records are named by their
  // entry counts; the two cases here use counts of their own.
  struct Case {
    std::uint8_t nonfragile;
    std::int32_t required_instance, optional_instance, required_class;
  };
  // The loop below runs once for each required instance method, so the other two counts must not
  // be larger than that one.
  for (const Case& c : {Case{1, 2, 1, 1}, Case{0, 5, 4, 3}}) {
    tobjectdef* protocol = objc_protocol(c.nonfragile != 0 ? "Drawing" : "Painting");
    // Declared interleaved: the lists keep the order within each kind.
    for (std::int32_t i = 0; i < c.required_instance; ++i) {
      // The first case declares draw0, hint0, layer0 and draw1, which have to end up as the lists
      // draw0 with draw1, hint0 alone and layer0 alone.
      const std::string name = "draw" + std::to_string(i);
      method(protocol, name.c_str(), name.c_str());
      if (i < c.optional_instance) {
        const std::string hint = "hint" + std::to_string(i);
        method(protocol, hint.c_str(), hint.c_str(), false, true);
      }
      if (i < c.required_class) {
        const std::string layer = "layer" + std::to_string(i);
        method(protocol, layer.c_str(), layer.c_str(), true);
      }
    }
    TAsmList* list = fresh_list();
    tobjcrttiwriter* writer = c.nonfragile != 0 ? static_cast<tobjcrttiwriter*>(create<tobjcrttiwriter_nonfragile>())
                                                : static_cast<tobjcrttiwriter*>(create<tobjcrttiwriter_fragile>());
    TAsmSymbol *required_instance = nullptr, *optional_instance = nullptr, *required_class = nullptr,
               *optional_class = nullptr;
    // The four symbols are results. They start as null, and no optional class method is declared,
    // so the last one has to stay null.
    writer->write_protocol_method_lists(list, protocol, required_instance, optional_instance, required_class,
                                        optional_class);
    free_object(writer);
    EXPECT_EQ(optional_class, nullptr) << "an empty list is nil";
    const std::vector<std::string> items = objcwriter_test_items(list);
    // Each list: its label, (the entry size), the count, and per method the
    // name and encoding pointers (and a nil code pointer).
    const std::size_t per_method = c.nonfragile != 0 ? 3 : 2;
    const std::size_t header = c.nonfragile != 0 ? 2 : 1;
    std::size_t at = 0;
    // The order matters: it is the order in which the lists lie in the output, and the position
    // below moves through them one after the other.
    const std::vector<std::pair<TAsmSymbol*, std::int32_t>> lists{
        {required_instance, c.required_instance}, {optional_instance, c.optional_instance},
        {required_class, c.required_class}};
    for (const auto& [symbol, count] : lists) {
      ASSERT_NE(symbol, nullptr);
      // At least the label and the header must be there before they are read by index.
      ASSERT_LT(at + header, items.size());
      EXPECT_EQ(items[at], "lab:" + std::string(symbol->name_text().view()));
      if (c.nonfragile != 0) {
        EXPECT_EQ(items[at + 1], "i32:" + std::to_string(3 * build_pointer_size));
      }
      EXPECT_EQ(items[at + header], "i32:" + std::to_string(count));
      if (c.nonfragile != 0) {
        // In the non-fragile layout the label, entry size, count, name and encoding take the
        // places 0 to 4, so the code pointer of the first method is at place 5, which is the
        // header of 2 plus 3.
        EXPECT_EQ(items[at + header + 3], objcwriter_pointer_int + "0") << "no code address";
      }
      // In the first case the steps are 9, 6 and 6, in all 21 items; in the fragile case they are
      // 12, 10 and 8, in all 30.
      at += 1 + header + per_method * static_cast<std::size_t>(count);
    }
    // Ending exactly at the last item shows that no further list, such as an empty one for
    // optional class methods, was written.
    EXPECT_EQ(at, items.size()) << c.nonfragile;
    free_object(list);
  }
}

// ---------------------------------------------------------------------------
// Protocol lists

TEST_F(ObjcWriter, ProtocolListsWriteEachProtocolOnce) {
  tobjectdef* protocol = objc_protocol("Copying");
  tobjectdef* other = objc_protocol("Coding");
  tobjectdef* first = objc_class("First");
  tobjectdef* second = objc_class("Second");
  tobjectdef* plain = objc_class("Plain");
  adopt(first, protocol);
  adopt(first, other);
  adopt(second, protocol);
  auto* writer = create<tobjctestwriter>();
  TAsmList* list = fresh_list();
  // Plain adopts nothing, so the result is null; the full comparison below also shows that this
  // call left the list empty.
  EXPECT_EQ(writer->write_protocol_list(list, plain->implemented_interfaces), nullptr);
  TAsmSymbol* first_list = writer->write_protocol_list(list, first->implemented_interfaces);
  // Both lists come from one writer and share Copying, which must be pointed to again but not
  // written again.
  TAsmSymbol* second_list = writer->write_protocol_list(list, second->implemented_interfaces);
  ASSERT_NE(first_list, nullptr);
  ASSERT_NE(second_list, nullptr);
  // Three adoptions name two different protocols.
  EXPECT_EQ(writer->protocols_written, 2) << "each protocol once";
  const std::string copying = "ptr:" + std::string(protocol->type_info_symbol_name(objcclassrtti).view());
  const std::string coding = "ptr:" + std::string(other->type_info_symbol_name(objcclassrtti).view());
  // In the non-fragile layout the count is as wide as a pointer and follows the label directly,
  // and the protocols keep the order in which they were adopted.
  EXPECT_EQ(objcwriter_test_items(list),
            (std::vector<std::string>{"lab:" + std::string(first_list->name_text().view()), objcwriter_pointer_int + "2", copying, coding,
                                      "lab:" + std::string(second_list->name_text().view()), objcwriter_pointer_int + "1", copying}));
  // The symbol of a written protocol can be looked up later by its definition alone, without the
  // writer.
  EXPECT_EQ(objc_lookup_protocol_symbol(protocol)->name_text(), protocol->type_info_symbol_name(objcclassrtti));
  free_object(list);
  free_object(writer);
}

TEST_F(ObjcWriter, FragileProtocolListsStartWithNilAndNeedTheProtocolSymbol) {
  // This changes the target the writers see, not the width of the expected items: that prefix is
  // fixed at program start from the pointer size of the build.
  target_system = system_i386_darwin_info;
  tobjectdef* protocol = objc_protocol("Copying");
  tobjectdef* cls = objc_class("First");
  adopt(cls, protocol);
  // A fragile writer with symbols for protocols.
  struct tfragilelist : public tobjcrttiwriter_fragile {
    TAsmSymbol* write_protocol(TAsmList* /*list*/, tobjectdef* p) override {
      return current_asmdata->enter_plain_symbol_definition(p->type_info_symbol_name(objcclassrtti), AB_LOCAL,
                                                            AT_DATA, nullptr);
    }
  };
  auto* writer = create<tfragilelist>();
  TAsmList* list = fresh_list();
  TAsmSymbol* symbol = writer->write_protocol_list(list, cls->implemented_interfaces);
  ASSERT_NE(symbol, nullptr);
  // The fragile layout has one more field than the non-fragile one: a nil pointer comes before the
  // count of 1.
  EXPECT_EQ(objcwriter_test_items(list),
            (std::vector<std::string>{"lab:" + std::string(symbol->name_text().view()), objcwriter_pointer_int + "0", objcwriter_pointer_int + "1",
                                      "ptr:L_OBJC_PROTOCOL_Copying"}));
  free_object(writer);

  // A protocol that its writer left without a symbol.
  tobjectdef* unwritten = objc_protocol("Unwritten");
  tobjectdef* other = objc_class("Other");
  adopt(other, unwritten);
  auto* without = create<tobjctestwriter>();
  without->give_protocol_symbols = false;
  // The list cannot point to a protocol that has no symbol, so the writer must stop with this
  // internal error number instead of writing a nil entry.
  EXPECT_EQ(qxc_test::internal_error_of([&] { without->write_protocol_list(list, other->implemented_interfaces); }),
            2009091602);
  free_object(without);
  free_object(list);
}

// ---------------------------------------------------------------------------
// The classes of a table and the module's entry

TEST_F(ObjcWriter, TablesGiveTheWriterTheirDefinedClassesAndCategories) {
  tobjectdef* plain = objc_class("Plain");
  tobjectdef* external = objc_class("Imported");
  external->object_options.include(oo_is_external);
  tobjectdef* category = objc_category("Extras", plain);
  // The protocol is in the same table but must show up in neither the class count nor the category
  // count.
  objc_protocol("Copying");
  tobjectdef* bad = objc_class("Bad");
  // A field of this string type is what makes the class fail its check. The variable hides the
  // fixture's helper of the same name for the rest of the test.
  tfieldvarsym* field = tfieldvarsymclass->construct(shortstring("NAME"), vs_value, default_ansistring_type,
                                                     tvaroptions());
  bad->member_table->insert_symbol(field, false);
  static_cast<tabstractrecordsymtable*>(bad->member_table)->insert_field(field, vis_public);

  auto* writer = create<tobjcrttiwriter_nonfragile>();
  // Five definitions were entered above, and only Plain and the category may be handed on.
  writer->write_symtable_classes(test_module->interface_symtable);
  EXPECT_EQ(writer->class_defs->count, 1);
  EXPECT_EQ(writer->class_defs->first_pointer(), plain) << "no external class, no class that fails its check";
  EXPECT_EQ(writer->class_symbols->count, 1);
  EXPECT_EQ(writer->category_defs->count, 1);
  EXPECT_EQ(writer->category_defs->first_pointer(), category);
  // The list of numbers holds a single message, so Bad is reported once and the other definitions
  // cause no message.
  EXPECT_EQ(shown_message_numbers(), "4092;");
  ASSERT_NE(writer->class_symbols->first_pointer(), nullptr);
  // The symbols are kept in step with the definitions, so the first symbol must be that of the
  // first class; the same holds for the categories.
  EXPECT_EQ(static_cast<TAsmSymbol*>(writer->class_symbols->first_pointer())->name_text(),
            plain->type_info_symbol_name(objcclassrtti));
  ASSERT_NE(writer->category_symbols->first_pointer(), nullptr);
  EXPECT_EQ(static_cast<TAsmSymbol*>(writer->category_symbols->first_pointer())->name_text(),
            category->type_info_symbol_name(objcclassrtti));
  EXPECT_NE(writer->class_record_defs->first_pointer(), nullptr);
  free_object(writer);
  // The items belong to the assembler list and not to the writer, so they can still be read after
  // the writer is freed.
  const std::vector<std::string> items = data();
  // A skipped class must not leave a symbol in the data either, as that would define Imported in
  // this module too.
  EXPECT_EQ(objcwriter_test_count(items, "sym:_OBJC_CLASS_$_Imported"), 0);
  EXPECT_EQ(objcwriter_test_count(items, "sym:_OBJC_CLASS_$_Bad"), 0);
}

TEST_F(ObjcWriter, ImageInformationOnlyInTheObjectiveCMode) {
  // The round with the mode switched on comes last, and the symbol looked up after the loop is the
  // one it made.
  for (bool objc_mode : {false, true}) {
    // Without this the second round would also see what the first one wrote.
    current_asmdata->lists[al_objc_data]->free_all_items();
    if (objc_mode)
      current_settings.mode_switches.include(m_objectivec1);
    else
      current_settings.mode_switches.exclude(m_objectivec1);
    write_objc_metadata(test_module->interface_symtable, test_module->implementation_symtable);
    const std::vector<std::string> items = objcwriter_test_items(current_asmdata->lists[al_objc_data]);
    // The record is one symbol and eight zero bytes written as a single 64-bit value. Both tables
    // hold no classes here, so with the mode off the list stays empty.
    const std::vector<std::string> expected =
        objc_mode ? std::vector<std::string>{"sym:L_OBJC_IMAGE_INFO", "i64:0"} : std::vector<std::string>{};
    EXPECT_EQ(items, expected) << objc_mode;
  }
  TAsmSymbol* info = current_asmdata->find_symbol(shortstring("L_OBJC_IMAGE_INFO"));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->binding, AB_LOCAL);
}

#if defined(QXC_CPU_AARCH64)

// The module's text through the Apple writer, accepted by the Apple
// target's assembler: the class reference is an undefined class symbol
// and the shared selector's text is there once.
TEST_F(ObjcWriter, DarwinTextAssembles) {
  tobjectdef* first = objc_class("First");
  tobjectdef* second = objc_class("Second");
  // Both classes use the same selector, so its text is asked for by two method lists and once more
  // by the selector reference below.
  method(first, "COUNT", "count");
  method(second, "COUNT", "count");
  tobjectdef* view = objc_class("NSView");
  // Marked as external, the class is not written with the tables, so the reference made below
  // leaves its symbol undefined in the object file.
  view->object_options.include(oo_is_external);
  write_objc_metadata(test_module->interface_symtable, test_module->implementation_symtable);
  // The references have to be made before the text is written, since the writer puts out the lists
  // as they are at that moment.
  objc_make_class_reference(pool_entry(sp_objcclassnamerefs, "NSView"), view);
  objc_make_string_reference(pool_entry(sp_varnamerefs, "count"), sp_objcvarnames, sec_objc_message_refs,
                             sec_objc_meth_var_names);
  // This also replaces the target assembler's description, which the fixture restores when the
  // test ends.
  const std::string source = write_apple_text();
  ASSERT_FALSE(source.empty());
  const std::string directory = directory_;

  std::string out;
  // A rejected source does not end the test here, but the assembler's messages are shown; without
  // an object file the next command fails and stops it.
  EXPECT_TRUE(objcwriter_test_run("clang-14 -x assembler -c -target arm64-apple-macosx11.0 -o " + directory +
                                        "/module.o " + source,
                                    out))
      << out;
  ASSERT_TRUE(objcwriter_test_run("llvm-nm " + directory + "/module.o", out)) << out;
  // The letter U before a name is how the symbol listing marks an undefined symbol.
  EXPECT_NE(out.find("U _OBJC_CLASS_$_NSView"), std::string::npos) << out;
  ASSERT_TRUE(objcwriter_test_run("llvm-objdump -s " + directory + "/module.o", out)) << out;
  // The dump shows a zero byte as a dot in its text column, so this finds the selector together
  // with its terminating zero. The word has to lie within one row of 16 bytes to be found, which
  // depends on the texts pooled before it.
  const std::size_t once = out.find("count.");
  EXPECT_NE(once, std::string::npos) << out;
  EXPECT_EQ(out.find("count.", once + 1), std::string::npos) << "the selector's text once:\n" << out;
  // The section name is found in the heading that the dump prints above the contents of each
  // section.
  EXPECT_NE(out.find("__objc_imageinfo"), std::string::npos) << out;
}

#endif

}  // namespace testing_nodes
}  // namespace qxc
