// Tests of the forward, undefined and error types, of the tests that
// classify object types by kind, and of the floats kept in vector registers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/globals.h"
#include "driver/systems.h"
#include "symtable_fixture.h"
#include "symbols/symdef.h"
#include "symbols/symtable.h"

using namespace qxc;
using namespace qxc::testing_symtable;

namespace {

// Checks special types from three sides: how forward, undefined and error definitions are
// registered, copied and stored; which object kinds the classifying functions accept; and when
// floats live in vector registers. Definitions are created directly, and ownership decides the
// cleanup: those registered in a symbol table go with the table, the others are freed by the test.
// Some tests change target_system or current_settings, which the fixture saves and puts back.
class SpecialTypes : public SymtableFixture {
 protected:
  void SetUp() override {
    SymtableFixture::SetUp();
    saved_system_ = target_system;
    saved_settings_ = current_settings;
  }
  void TearDown() override {
    // A failed ASSERT leaves a test early with its own stack still current; clearing the pointer
    // keeps the base teardown from meeting it.
    symtable_stack = nullptr;
    target_system = saved_system_;
    current_settings = saved_settings_;
    SymtableFixture::TearDown();
  }

 private:
  tsysteminfo saved_system_;
  tsettings saved_settings_;
};

TEST_F(SpecialTypes, ForwardReferenceNamesItsTypeAndCopiesKeepIt) {
  new_module("MAIN", 1);
  auto* table = create<tstaticsymtable>("Main", 1);
  symtable_stack = create<TSymtablestack>();
  // With a table on the stack a registering definition would get an owner, as the error type does
  // further down, so the null owner checked here means something.
  symtable_stack->push_table(table);
  tfileposinfo pos;
  pos.line = 12;
  pos.column = 7;
  pos.file_index = 2;
  tforwarddef* fwd = cforwarddef->construct("TNode", pos);
  EXPECT_EQ(fwd->type_display_name().str(), "unresolved forward to TNode");
  EXPECT_EQ(fwd->owner, nullptr) << "a forward reference is not registered";
  auto* copy = static_cast<tforwarddef*>(fwd->make_distinct_copy());
  ASSERT_EQ(copy->def_kind, forwarddef);
  EXPECT_EQ(copy->forward_name.value().str(), "TNode");
  EXPECT_EQ(copy->forward_pos.line, 12);
  EXPECT_EQ(copy->forward_pos.column, 7);
  EXPECT_EQ(copy->forward_pos.file_index, 2);
  free_object(copy);
  free_object(fwd);
  // The table is taken off the stack and the stack freed before the table is released, so the
  // stack does not hold a released table.
  symtable_stack->pop_table(table);
  free_and_nil(symtable_stack);
  TSymtable::release(table);
}

TEST_F(SpecialTypes, UndefinedTypeComesBackFromItsEntry) {
  ttestmodule* m = new_module("MAIN", 1);
  auto* table = create<tglobalsymtable>("Main", 1);
  tundefineddef* undefined = cundefineddef->construct(false);
  undefined->options.include(df_genconstraint);
  undefined->generic_constraints = create<tgenericconstraintdata>();
  // The record flag is set on the way out so that the loaded definition can prove its constraints
  // were stored, not just created empty.
  undefined->generic_constraints->flags.include(gcf_record);
  table->add_definition(undefined);
  table->register_all();
  table->build_reference_records();
  Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) { table->write_to_unit_file(out); });
  TSymtable::release(table);
  // Registration put the definition into slot 0 of the module's list, and the release of the table
  // took the object away. The slot is emptied before loading so that it does not keep the old
  // pointer.
  m->definitions->set_item_at(0, nullptr);
  auto* loaded = create<tglobalsymtable>("Main", 1);
  // The new table becomes the module's interface table before it is loaded; the one it replaces is
  // released first, as the pointer to it is about to be lost.
  TSymtable::release(m->interface_symtable);
  m->interface_symtable = loaded;
  loaded->load_from_unit_file(*f);
  ASSERT_EQ(loaded->definitions->item_count(), 1);
  auto* back = static_cast<tstoreddef*>(loaded->definitions->item_at(0));
  ASSERT_EQ(back->def_kind, undefineddef);
  EXPECT_EQ(back->index, 0);
  EXPECT_EQ(back->type_display_name().str(), "<undefined type>");
  ASSERT_NE(back->generic_constraints, nullptr);
  EXPECT_TRUE(back->generic_constraints->flags.contains(gcf_record));
  EXPECT_TRUE(internal_errors.empty());
}

TEST_F(SpecialTypes, ErrorTypeIsRegisteredButNeverWritten) {
  new_module("MAIN", 1);
  auto* table = create<tstaticsymtable>("Main", 1);
  symtable_stack = create<TSymtablestack>();
  symtable_stack->push_table(table);
  terrordef* err = terrordefclass->construct();
  // Unlike a forward reference, this type is entered in the table on top of the stack, so the test
  // does not free it and leaves it to the table.
  EXPECT_EQ(err->owner, table);
  EXPECT_EQ(err->byte_size(), 1);
  EXPECT_EQ(err->type_display_name().str(), "<erroneous type>");
  EXPECT_EQ(err->parameter_mangling_name().str(), "error");
  auto* stream = create<TCMemoryStream>();
  auto* out = create<Tcompilerqxufile>("mem.qxu");
  // The file is opened for writing first, so that the internal error below comes from the
  // definition and not from an unopened file.
  EXPECT_TRUE(out->start_writing_on_stream(stream));
  EXPECT_EQ(internal_error_of([&] { err->write_to_unit_file(*out); }), 200411063);
  free_object(out);
  free_object(stream);
  symtable_stack->pop_table(table);
  free_and_nil(symtable_stack);
  TSymtable::release(table);
}

// ---------------------------------------------------------------------------
// Object kinds.

TEST_F(SpecialTypes, ObjectKindTests) {
  // One object per kind, stored at the position of its kind, so objects[odt_class] further down is
  // the object of that kind.
  std::vector<tobjectdef*> objects;
  for (std::size_t k = 0; k < tobjecttyp_count; ++k)
    objects.push_back(create<tobjectdef>(static_cast<tobjecttyp>(k), "T", nullptr, false));
  // An Objective-C class declared as a class helper is a category.
  tobjectdef* objc_helper = create<tobjectdef>(odt_objcclass, "T", nullptr, false);
  objc_helper->object_options.include(oo_is_classhelper);

  using K = std::vector<tobjecttyp>;
  struct Case {
    const char* name;
    bool (*test)(tdef*);
    K kinds;
    bool objc_helper;
  };
  // The kinds listed must be accepted and the rest refused. The last column is the answer for
  // objc_helper and does not follow from the list: the protocol-or-category test accepts the
  // helper but not a plain object of kind odt_objccategory, whereas the category test accepts
  // both.
  const Case cases[] = {
      {"class", is_class_type, {odt_class}, false},
      {"old object", is_old_object_type, {odt_object}, false},
      {"class or object", is_class_or_object_type, {odt_class, odt_object}, false},
      {"C++ class", is_cpp_class_type, {odt_cppclass}, false},
      {"COM", is_interfacecom_type, {odt_interfacecom}, false},
      {"CORBA", is_corba_interface_type, {odt_interfacecorba}, false},
      {"interface", is_interface_type, {odt_interfacecom, odt_interfacecorba}, false},
      {"dispinterface", is_dispinterface_type, {odt_dispinterface}, false},
      {"counted interface", is_com_interface_type, {odt_interfacecom, odt_dispinterface}, false},
      {"interface-like",
       is_interface_like_type,
       {odt_interfacecom, odt_interfacecorba, odt_dispinterface, odt_objcprotocol, odt_objccategory,
        odt_interfacejava},
       true},
      {"class or interface", is_class_or_interface_type, {odt_class, odt_interfacecom, odt_interfacecorba}, false},
      {"class, object or interface",
       is_class_object_or_interface_type,
       {odt_class, odt_object, odt_interfacecom, odt_interfacecorba},
       false},
      {"class, interface or Objective-C",
       is_class_interface_or_objc_type,
       {odt_class, odt_interfacecom, odt_interfacecorba, odt_objcclass, odt_objcprotocol},
       true},
      {"reference kind",
       is_reference_kind_object_type,
       {odt_class, odt_interfacecom, odt_interfacecorba, odt_objcclass, odt_objcprotocol, odt_javaclass,
        odt_interfacejava},
       true},
      {"reference kind or dispinterface",
       is_reference_kind_object_or_dispinterface_type,
       {odt_class, odt_interfacecom, odt_interfacecorba, odt_objcclass, odt_objcprotocol, odt_javaclass,
        odt_interfacejava, odt_dispinterface},
       true},
      {"implicit reference",
       is_implicit_reference_type,
       {odt_class, odt_interfacecom, odt_interfacecorba, odt_objcclass, odt_objcprotocol, odt_javaclass,
        odt_interfacejava, odt_dispinterface, odt_helper},
       true},
      {"publishable",
       is_publishable_object_type,
       {odt_class, odt_interfacecom, odt_interfacecorba, odt_dispinterface},
       false},
      {"helper", is_helper_type, {odt_helper}, false},
      {"Objective-C class", is_objc_class_type, {odt_objcclass}, true},
      {"Objective-C protocol", is_objc_protocol_type, {odt_objcprotocol}, false},
      {"Objective-C class or protocol", is_objc_class_or_protocol_type, {odt_objcclass, odt_objcprotocol}, true},
      {"Objective-C category", is_objc_category_type, {odt_objccategory}, true},
      {"Objective-C protocol or category", is_objc_protocol_or_category_type, {odt_objcprotocol}, true},
      {"helper or category", is_helper_or_category_type, {odt_helper, odt_objccategory}, true},
      {"Java class", is_java_class_type, {odt_javaclass}, false},
      {"Java interface", is_java_interface_type, {odt_interfacejava}, false},
      {"Java class or interface", is_java_class_or_interface_type, {odt_javaclass, odt_interfacejava}, false},
  };
  auto* record = create<trecorddef>("TRec", create<trecordsymtable>("TRec", 0, 1, 8));
  for (const Case& c : cases) {
    for (tobjectdef* o : objects) {
      bool expected = false;
      // For `class or object` this gives true at odt_class and odt_object and false at the other
      // kinds, so each function is tried against the full range.
      for (tobjecttyp k : c.kinds) expected = expected || k == o->object_kind;
      EXPECT_EQ(c.test(o), expected) << c.name << " of kind " << static_cast<int>(o->object_kind);
    }
    EXPECT_EQ(c.test(objc_helper), c.objc_helper) << c.name << " of an Objective-C class helper";
    EXPECT_FALSE(c.test(nullptr)) << c.name;
    // For the implicit reference test this holds only while the target is not a Java one; the next
    // test covers the difference.
    EXPECT_FALSE(c.test(record)) << c.name << " of a record";
  }

  // A class reference is judged by the kind of the class it refers to, so the checks need
  // references to three different kinds.
  auto* objc_ref = create<tclassrefdef>(objects[odt_objcclass]);
  auto* java_ref = create<tclassrefdef>(objects[odt_javaclass]);
  auto* class_ref = create<tclassrefdef>(objects[odt_class]);
  EXPECT_TRUE(is_objc_classref_type(objc_ref));
  EXPECT_FALSE(is_objc_classref_type(java_ref));
  EXPECT_FALSE(is_objc_classref_type(objects[odt_objcclass])) << "the class itself is no class reference";
  EXPECT_TRUE(is_java_classref_type(java_ref));
  EXPECT_FALSE(is_java_classref_type(class_ref));
  EXPECT_FALSE(is_objc_classref_type(nullptr));

  EXPECT_TRUE(is_record_type(record));
  EXPECT_FALSE(is_record_type(objects[odt_object]));
  EXPECT_FALSE(is_record_type(nullptr));

  for (tdef* d : std::vector<tdef*>{objc_ref, java_ref, class_ref, record, objc_helper}) free_object(d);
  for (tobjectdef* o : objects) free_object(o);
}

TEST_F(SpecialTypes, RecordsAreImplicitReferencesOnlyOnJavaTargets) {
  auto* record = create<trecorddef>("TRec", create<trecordsymtable>("TRec", 0, 1, 8));
  struct Case {
    tsystem system;
    bool reference;
  };
  // The same record is asked again after each change of target, and the last case returns to
  // false, so the answer follows the current target and is not remembered.
  for (const Case c : {Case{system_x86_64_linux, false}, Case{system_jvm_java32, true},
                       Case{system_jvm_android32, true}, Case{system_i386_linux, false}}) {
    target_system.system = c.system;
    EXPECT_EQ(is_implicit_reference_type(record), c.reference) << static_cast<int>(c.system);
  }
  free_object(record);
}

TEST_F(SpecialTypes, DynamicArraysAndManagedStrings) {
  // The dynamic array has the empty range 0 to -1 and the option ado_IsDynamicArray; the fixed one
  // has four elements, 0 to 3, and no option.
  auto* dynamic = create<tarraydef>(0, -1, nullptr);
  dynamic->array_options.include(ado_IsDynamicArray);
  auto* fixed = create<tarraydef>(0, 3, nullptr);
  tstringdef* ansi = tstringdef::construct_ansi(0, false);
  tstringdef* unicode = tstringdef::construct_unicode(false);
  // A short string keeps its characters in place, up to 255 here, and is not reference counted, so
  // it does not belong with the managed strings.
  tstringdef* short_string = tstringdef::construct_short(255, false);
  EXPECT_TRUE(is_dynamic_array_or_managed_string_type(dynamic));
  EXPECT_TRUE(is_dynamic_array_or_managed_string_type(ansi));
  EXPECT_TRUE(is_dynamic_array_or_managed_string_type(unicode));
  EXPECT_FALSE(is_dynamic_array_or_managed_string_type(fixed));
  EXPECT_FALSE(is_dynamic_array_or_managed_string_type(short_string));
  EXPECT_FALSE(is_dynamic_array_or_managed_string_type(nullptr));
  for (tdef* d : std::vector<tdef*>{dynamic, fixed, ansi, unicode, short_string}) free_object(d);
}

// ---------------------------------------------------------------------------
// Floats in vector registers.

TEST_F(SpecialTypes, FloatsInVectorRegistersFollowTheProcessor) {
  std::vector<tfloatdef*> floats;
  // The order matters: where the checks index this list, 0 is single, 1 is double and 2 is
  // extended.
  for (tfloattype k : {s32real, s64real, s80real}) floats.push_back(create<tfloatdef>(k, false));
#if defined(QXC_CPU_AARCH64)
  for (tfloatdef* f : floats) EXPECT_TRUE(floats_in_vector_registers(f)) << "extended too";
#elif defined(QXC_CPU_POWERPC64)
  for (tfloatdef* f : floats) EXPECT_FALSE(floats_in_vector_registers(f));
#else
  struct Case {
    tfputype fpu;
    bool single, dbl;
  };
  // SSE brings vector registers for single only and SSE2 adds double: fpu_sse gives true and
  // false, fpu_sse2 true and true.
  for (const Case c : {Case{fpu_x87, false, false}, Case{fpu_sse, true, false}, Case{fpu_sse2, true, true},
                       Case{fpu_avx2, true, true}, Case{fpu_none, false, false}}) {
    // The function takes only the type, so the unit chosen here reaches it through the global
    // settings, which TearDown restores.
    current_settings.fpu_type = c.fpu;
    EXPECT_EQ(floats_in_vector_registers(floats[0]), c.single) << static_cast<int>(c.fpu);
    EXPECT_EQ(floats_in_vector_registers(floats[1]), c.dbl) << static_cast<int>(c.fpu);
    EXPECT_FALSE(floats_in_vector_registers(floats[2])) << "extended stays on the x87";
  }
#endif
  for (tfloatdef* f : floats) free_object(f);
}

}  // namespace
