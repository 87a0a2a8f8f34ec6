// Tests of the object, class and interface types: parents and the hidden
// table-pointer field, virtual-method slot offsets, sizes and managed
// initialisation, copies, and the fields of entry 48 after a round trip.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "optimise/wpobase.h"
#include "symtable_fixture.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

using namespace qxc;
using namespace qxc::testing_symtable;

namespace {

// Expected layouts are written as multiples of this size, so one set of numbers holds for 32-bit
// and 64-bit builds. Absolute values appear only where P == 8 has been checked.
constexpr std::int64_t P = build_pointer_size;

// Fixture that gives each test a type table holding the void type and the void pointer type, and
// points the global lookups at test versions. The symbol code reads these as globals, so SetUp and
// TearDown must stay mirror images: a global left behind would refer to definitions of a table
// that has already been released.
class Objects : public SymtableFixture {
 protected:
  // The base set-up runs first, and the rest follows its dependencies: the table before the void
  // type, the void type before the pointer to it.
  void SetUp() override {
    SymtableFixture::SetUp();
    module_by_table_id = test_module_by_id;
    // Stands in for a scanner: every query for the lookup state is answered with reading_source.
    lookup_scanner_state = [] { return tlookupscannerstate::reading_source; };
    types_ = create<tstaticsymtable>("Types", 0);
    void_type_ = create<torddef>(uvoid, constexprint_from_int64(0), constexprint_from_int64(0), false);
    types_->add_definition(void_type_);
    // The size test compares the alignment of reference types with the alignment of this global,
    // so it must be a real definition before any test body runs.
    void_pointer_type = create<tpointerdef>(void_type_, false);
    types_->add_definition(void_pointer_type);
    reset_known_classes();
  }
  // The type table is released first, then every global that may still refer to one of its
  // definitions is set to nil, and the base tear-down comes last.
  void TearDown() override {
    TSymtable::release(types_);
    void_pointer_type = nullptr;
    reset_known_classes();
    symtable_stack = nullptr;
    module_by_table_id = nullptr;
    lookup_scanner_state = nullptr;
    SymtableFixture::TearDown();
  }

  // These globals outlive a test. They are cleared at both ends of a test and also between the
  // cases of the known-names test, where a hit of an earlier case could otherwise be taken for one
  // of the current case.
  static void reset_known_classes() {
    class_tobject_type = nullptr;
    interface_iunknown_type = nullptr;
    interface_idispatch_type = nullptr;
    objc_protocol_class_type = nullptr;
    java_jlobject_type = nullptr;
    java_jlstring_type = nullptr;
  }

  // An object type of the kind, kept in the table (the test's type table
  // when none is given).
  tobjectdef* object_of(tobjecttyp kind, const char* name, tobjectdef* parent = nullptr, TSymtable* table = nullptr) {
    // The last argument is false, so construct does not choose an owner from the symbol table
    // stack. The next line enters the type in the wanted table, and the order of these calls
    // therefore decides the index of each definition.
    tobjectdef* def = tobjectdef::construct(kind, name, parent, false);
    (table != nullptr ? table : types_)->add_definition(def);
    return def;
  }

  // Hides the three-argument version of the base fixture and fills in "Main", the name under which
  // the tests here create their tables.
  tglobalsymtable* write_and_load(ttestmodule* m, tglobalsymtable* table) {
    return SymtableFixture::write_and_load(m, table, "Main");
  }

  // Uses EXPECT because an ASSERT cannot be used in a function that returns a value. A wrong kind
  // is recorded as a failure, but the cast still follows, so later checks on the result mean
  // nothing then.
  static tobjectdef* loaded_at(TSymtable* table, std::int32_t i) {
    auto* def = static_cast<tdef*>(table->definitions->item_at(i));
    EXPECT_EQ(def->def_kind, objectdef);
    return static_cast<tobjectdef*>(def);
  }

  TSymtable* types_ = nullptr;
  tdef* void_type_ = nullptr;
};

// Follows what a class takes over from its parent at construction: the table-pointer field itself,
// the inheritable options, the count of abstract methods and the instance size at which its own
// fields begin.
TEST_F(Objects, DerivedClassFollowsItsParentsLayoutAndSharesItsTablePointer) {
  tobjectdef* base = object_of(odt_class, "TBase");
  base->object_options.include(oo_has_virtual);
  base->object_options.include(oo_has_private);
  // The sealed mark is the counterexample among the three options: virtual and private must reach
  // the derived class, this one must not.
  base->object_options.include(oo_is_sealed);
  base->abstract_method_count = 2;
  base->insert_vmt_field();
  ASSERT_NE(base->vmt_field, nullptr);
  EXPECT_EQ(base->vmt_field->source_name().str(), "$hidden_vptr$TBASE");
  EXPECT_EQ(base->vmt_field->visibility, vis_hidden);
  EXPECT_EQ(base->vmt_field_offset(), 0);
  EXPECT_EQ(base->member_table->data_size, P);
  // The table pointer takes P bytes, so 3 * P stands for a base with two more pointer-sized
  // fields. With P = 8 the derived class must start its own fields at 24, not at 8.
  base->member_table->store_record_size(3 * P);

  tobjectdef* derived = object_of(odt_class, "TDerived", base);
  EXPECT_EQ(derived->parent, base);
  EXPECT_EQ(derived->ancestor_def(), base);
  EXPECT_EQ(derived->vmt_field, base->vmt_field);
  EXPECT_TRUE(derived->object_options.contains(oo_has_vmt));
  EXPECT_TRUE(derived->object_options.contains(oo_has_virtual));
  EXPECT_TRUE(derived->object_options.contains(oo_has_private));
  EXPECT_FALSE(derived->object_options.contains(oo_is_sealed)) << "only the inheritable options pass on";
  EXPECT_EQ(derived->abstract_method_count, 2);
  EXPECT_EQ(derived->member_table->data_size, 3 * P) << "the own fields follow the inherited ones";

  // The derived class already has its parent's field, so a second insertion is refused with an
  // internal error. The size check after it shows that the refusal comes before the layout is
  // touched.
  EXPECT_EQ(internal_error_of([&] { derived->insert_vmt_field(); }), 12345);
  EXPECT_EQ(derived->member_table->data_size, 3 * P);

  // A parent set once stays.
  derived->set_parent(object_of(odt_class, "TOther"));
  EXPECT_EQ(derived->parent, base);
}

// An old-style object can have fields before its table pointer. The pointer goes to the next
// multiple of the field alignment: size 5 rounded up to 8 gives offset 8, and the object then ends
// at 8 + P, which is 16 with 8-byte pointers.
TEST_F(Objects, TablePointerOfAnOldObjectLiesOnTheFieldAlignment) {
  tobjectdef* old = object_of(odt_object, "TOld");
  old->member_table->store_record_size(5);
  old->member_table->field_alignment = 8;
  old->insert_vmt_field();
  ASSERT_NE(old->vmt_field, nullptr);
  EXPECT_EQ(old->vmt_field->field_offset, 8);
  EXPECT_EQ(old->vmt_field_offset(), 8);
  EXPECT_EQ(old->member_table->data_size, 8 + P);
  EXPECT_EQ(old->byte_size(), static_cast<asizeint>(8 + P));
  EXPECT_TRUE(old->object_options.contains(oo_has_vmt));

  // Interfaces lay out no instance: no field, offset 0.
  tobjectdef* intf = object_of(odt_interfacecom, "IThing");
  intf->insert_vmt_field();
  EXPECT_EQ(intf->vmt_field, nullptr);
  EXPECT_EQ(intf->vmt_field_offset(), 0);
  EXPECT_TRUE(internal_errors.empty());
}

// The offset of a slot is a header that depends on the kind plus slot * P. The header is 12
// pointers for classes, 3 for old-style objects and C++ classes, and none for interfaces, so slot
// 3 of a class lies at (12 + 3) * P. Objective-C classes and helpers give 0 for the slots tried,
// the Java kinds give -1.
TEST_F(Objects, VirtualSlotOffsetsByKind) {
  struct slot_case {
    tobjecttyp kind;
    std::int32_t slot;
    std::int64_t offset;
  };
  const slot_case cases[] = {
      {odt_class, 0, 12 * P},          // 96 on the 64-bit builds
      {odt_class, 3, 15 * P},
      {odt_interfacecom, 0, 0},
      {odt_dispinterface, 2, 2 * P},
      {odt_object, 0, 3 * P},          // 24 on the 64-bit builds
      {odt_cppclass, 1, 4 * P},
      {odt_objcclass, 5, 0},
      {odt_helper, 1, 0},
      {odt_javaclass, 0, -1},
      {odt_interfacejava, 4, -1},
  };
  for (const slot_case& c : cases) {
    // The case number is the distance of c from the start of the array. This works because c is a
    // reference; with a copy the subtraction would be between unrelated objects.
    SCOPED_TRACE(std::to_string(&c - cases));
    EXPECT_EQ(object_of(c.kind, "T")->virtual_slot_byte_offset(c.slot), c.offset);
  }
  // Pins the two headers to plain numbers, 12 * 8 and 3 * 8, independently of the formula in the
  // table above.
  if (P == 8) {
    EXPECT_EQ(object_of(odt_class, "T")->virtual_slot_byte_offset(0), 96);
    EXPECT_EQ(object_of(odt_object, "T")->virtual_slot_byte_offset(0), 24);
  }
}

// An old-style object is its own storage, so its size and alignment come from the member table.
// The other kinds in the loop are references and have the size and alignment of a pointer,
// whatever their members need.
TEST_F(Objects, SizesAndManagedInitialisationByKind) {
  tobjectdef* old = object_of(odt_object, "TOld");
  old->member_table->store_record_size(40);
  old->member_table->record_alignment = 4;
  EXPECT_EQ(old->byte_size(), 40);
  EXPECT_EQ(old->natural_alignment(), 4);
  for (tobjecttyp kind : {odt_class, odt_interfacecom, odt_interfacecorba, odt_helper, odt_objcclass}) {
    tobjectdef* def = object_of(kind, "TRef");
    // 40 differs from the pointer size on purpose: a byte_size that read the member table of a
    // reference type would show up here.
    def->member_table->store_record_size(40);
    EXPECT_EQ(def->byte_size(), static_cast<asizeint>(P)) << int(kind);
    EXPECT_EQ(def->natural_alignment(), void_pointer_type->natural_alignment()) << int(kind);
  }

  tobjectdef* unknown = object_of(odt_interfacecom, "IUnknown");
  // Interfaces of the other kind count as managed when their parent chain reaches this global.
  // IChild, IMid, IUnknown gets there in two steps, while IPlain ends at IRoot and stays
  // unmanaged.
  interface_iunknown_type = unknown;
  tobjectdef* com_child = object_of(odt_interfacecorba, "IChild", object_of(odt_interfacecorba, "IMid", unknown));
  EXPECT_TRUE(com_child->needs_managed_init()) << "IUnknown two levels up";
  EXPECT_FALSE(object_of(odt_interfacecorba, "IPlain", object_of(odt_interfacecorba, "IRoot"))->needs_managed_init());
  EXPECT_TRUE(unknown->needs_managed_init());
  EXPECT_FALSE(object_of(odt_class, "TCls")->needs_managed_init());
  EXPECT_FALSE(object_of(odt_object, "TOld2")->needs_managed_init());
  EXPECT_TRUE(internal_errors.empty());
  // A kind outside the known ones has no answer, and the query ends in an internal error instead
  // of a default.
  tobjectdef* none = object_of(odt_none, "TNone");
  EXPECT_EQ(internal_error_of([&] { none->needs_managed_init(); }), 200108267);
}

// A distinct copy shares the member table, counted by share_count, but gets its own GUID record
// and its own table entries. A class that implements interfaces cannot be copied this way.
TEST_F(Objects, CopiesShareTheMembersAndRefuseImplementedInterfaces) {
  tobjectdef* intf = object_of(odt_interfacecom, "IThing");
  (*intf->guid).data1 = 0x12345678;
  intf->guid_text = pshortstring("{12345678-0000-0000-0000-000000000000}");
  // One entry without a routine is enough here, since the check below is about the entry's address
  // and not about its contents.
  intf->vmt_entries->append(new tvmtentry{nullptr, tderef(), vis_public});
  auto* copy = static_cast<tobjectdef*>(intf->make_distinct_copy());
  ASSERT_NE(copy, nullptr);
  // The copy comes back without being in a table. Entering it in types_ gives it an owner that is
  // released in TearDown.
  types_->add_definition(copy);
  EXPECT_EQ(copy->member_table, intf->member_table);
  EXPECT_EQ(intf->member_table->share_count, 2);
  EXPECT_TRUE(copy->options.contains(df_copied_def));
  ASSERT_NE(copy->guid, nullptr);
  EXPECT_NE(copy->guid, intf->guid);
  EXPECT_EQ(copy->guid->data1, 0x12345678u);
  EXPECT_EQ(copy->guid_text.value().str(), intf->guid_text.value().str());
  ASSERT_EQ(copy->vmt_entries->count, 1);
  EXPECT_NE(copy->vmt_entries->item_at(0), intf->vmt_entries->item_at(0)) << "the entries are records of their own";

  tobjectdef* cls = object_of(odt_class, "TImpl");
  cls->implemented_interfaces->append(create<TImplementedInterface>(intf));
  EXPECT_TRUE(cls->has_interface_entries());
  // TSub has no interfaces of its own, so the answer has to come through its parent.
  EXPECT_TRUE(object_of(odt_class, "TSub", cls)->has_interface_entries());
  // Counted after TSub was added, so that a difference later can come only from the failed copy.
  const std::int32_t definitions = types_->definitions->item_count();
  EXPECT_EQ(internal_error_of([&] { cls->make_distinct_copy(); }), 2011061401);
  EXPECT_EQ(types_->definitions->item_count(), definitions) << "no half-made copy is left";
}

// Covers two reports: a class still marked as forward, and a request for the table name of an
// old-style object that has no table pointer.
TEST_F(Objects, ForwardClassesAndClassesWithoutTablePointerAreReported) {
  tobjectdef* cls = object_of(odt_class, "TLater");
  cls->object_options.include(oo_is_forward);
  cls->check_forward_declarations();
  ASSERT_EQ(shown_messages.size(), 1u);
  EXPECT_EQ(shown_messages[0].number, 5022);
  EXPECT_FALSE(cls->object_options.contains(oo_is_forward));
  // The recorded messages add up over a test. Without clearing them the first report would still
  // be in the list when the second check is judged.
  shown_messages.clear();
  cls->check_forward_declarations();
  EXPECT_TRUE(shown_messages.empty()) << "the mark is removed after the first report";

  tobjectdef* old = object_of(odt_object, "TPlain");
  // TPlain was never given a table-pointer field, so asking for the name of its table is what
  // causes message 3023.
  old->vmt_assembler_name();
  ASSERT_EQ(shown_messages.size(), 1u);
  EXPECT_EQ(shown_messages[0].number, 3023);
}

// Sets the fields of several object types to values that differ from one another, writes the
// table, loads it into a new one and compares. References must lead to the loaded definitions, not
// to the ones that were written.
TEST_F(Objects, EveryFieldOfTheEntryTravels) {
  ttestmodule* m = new_module("MAIN", 1);
  auto* table = create<tglobalsymtable>("Main", 1);
  tobjectdef* base = object_of(odt_class, "TBase", nullptr, table);
  base->insert_vmt_field();
  base->external_name = pshortstring("NSBase");
  // 0x10003 is 0x10000 + 3, so 3 is what comes back after loading.
  base->member_table->padding_size = 0x10003;  // only its low 16 bits are kept
  base->member_table->field_alignment = 4;
  base->member_table->record_alignment = 8;
  base->member_table->record_align_min = 2;
  base->abstract_method_count = 3;
  base->object_options.include(oo_has_virtual);
  tprocdef* method = tprocdef::construct(1, false);
  table->add_definition(method);
  // One entry with a routine and one without, each with its own visibility, show that a nil
  // reference keeps its place and does not shift the entries after it.
  base->vmt_entries->append(new tvmtentry{method, tderef(), vis_protected});
  base->vmt_entries->append(new tvmtentry{nullptr, tderef(), vis_strictprivate});

  tobjectdef* intf = object_of(odt_interfacecorba, "IText", nullptr, table);
  intf->guid->data1 = 0xCAFEBABE;
  intf->guid->data4[7] = 0x42;
  intf->guid_text = pshortstring("any text");
  auto* implemented = create<TImplementedInterface>(intf);
  implemented->interface_offset = 16;
  implemented->entry_type = etVirtualMethodResult;
  base->implemented_interfaces->append(implemented);

  // Created after base received its table field, so it takes over that field and a starting size
  // of P.
  tobjectdef* derived = object_of(odt_class, "TDerived", base, table);
  tobjectdef* helper = object_of(odt_helper, "THelper", nullptr, table);
  helper->helper_kind = ht_class;
  helper->extended_def = base;
  // The copy is entered after its original. When it is loaded it finds the original again and
  // shares its member table instead of getting a second one.
  tobjectdef* copy = static_cast<tobjectdef*>(derived->make_distinct_copy());
  table->add_definition(copy);

  tglobalsymtable* loaded = write_and_load(m, table);
  // Definitions keep the order in which they were added: base 0, method 1, interface 2, derived 3,
  // helper 4, copy 5. A new definition placed between them above shifts every index used below.
  ASSERT_EQ(loaded->definitions->item_count(), 6);
  tobjectdef* base_back = loaded_at(loaded, 0);
  auto* method_back = static_cast<tdef*>(loaded->definitions->item_at(1));
  tobjectdef* intf_back = loaded_at(loaded, 2);
  tobjectdef* derived_back = loaded_at(loaded, 3);
  tobjectdef* helper_back = loaded_at(loaded, 4);
  tobjectdef* copy_back = loaded_at(loaded, 5);

  EXPECT_EQ(base_back->object_kind, odt_class);
  EXPECT_EQ(base_back->record_name.value().str(), "TBASE");
  EXPECT_EQ(base_back->external_name.value().str(), "NSBase");
  EXPECT_EQ(base_back->member_table->data_size, P);
  EXPECT_EQ(base_back->member_table->padding_size, 3);
  EXPECT_EQ(base_back->member_table->field_alignment, 4);
  EXPECT_EQ(base_back->member_table->record_alignment, 8);
  EXPECT_EQ(base_back->member_table->record_align_min, 2);
  EXPECT_EQ(base_back->member_table->owning_def, base_back);
  ASSERT_NE(base_back->vmt_field, nullptr);
  EXPECT_EQ(base_back->vmt_field->owner, base_back->member_table) << "the field comes back with the member table";
  EXPECT_EQ(base_back->vmt_field->source_name().str(), "$hidden_vptr$TBASE");
  EXPECT_EQ(base_back->parent, nullptr);
  EXPECT_EQ(base_back->abstract_method_count, 3);
  EXPECT_TRUE(base_back->object_options.contains(oo_has_vmt));
  EXPECT_EQ(base_back->guid, nullptr);
  EXPECT_TRUE(base_back->guid_text.is_nil());
  ASSERT_EQ(base_back->vmt_entries->count, 2);
  auto* slot0 = static_cast<tvmtentry*>(base_back->vmt_entries->item_at(0));
  auto* slot1 = static_cast<tvmtentry*>(base_back->vmt_entries->item_at(1));
  EXPECT_EQ(slot0->routine, method_back);
  EXPECT_EQ(slot0->visibility, vis_protected);
  EXPECT_EQ(slot1->routine, nullptr);
  EXPECT_EQ(slot1->visibility, vis_strictprivate);
  ASSERT_NE(base_back->implemented_interfaces, nullptr);
  ASSERT_EQ(base_back->implemented_interfaces->item_count(), 1);
  auto* implemented_back = static_cast<TImplementedInterface*>(base_back->implemented_interfaces->item_at(0));
  EXPECT_EQ(implemented_back->interface_def, intf_back);
  EXPECT_EQ(implemented_back->interface_offset, 16);
  EXPECT_EQ(implemented_back->entry_type, etVirtualMethodResult);
  EXPECT_EQ(implemented_back->implementing_symbol, nullptr);

  EXPECT_EQ(intf_back->object_kind, odt_interfacecorba);
  ASSERT_NE(intf_back->guid, nullptr);
  EXPECT_EQ(intf_back->guid->data1, 0xCAFEBABEu);
  EXPECT_EQ(intf_back->guid->data4[7], 0x42);
  EXPECT_EQ(intf_back->guid_text.value().str(), "any text");
  EXPECT_EQ(intf_back->implemented_interfaces, nullptr) << "interfaces keep no list";
  EXPECT_EQ(intf_back->external_name.is_nil(), true) << "an empty external name loads as nil";

  EXPECT_EQ(derived_back->parent, base_back);
  EXPECT_EQ(derived_back->vmt_field, base_back->vmt_field);
  EXPECT_EQ(derived_back->member_table->data_size, P);
  // The two classes share the one table-pointer field but not the member table, unlike the copy
  // further down, which shares the whole table.
  EXPECT_NE(derived_back->member_table, base_back->member_table);

  EXPECT_EQ(helper_back->helper_kind, ht_class);
  EXPECT_EQ(helper_back->extended_def, base_back);
  EXPECT_EQ(helper_back->implemented_interfaces, nullptr);

  EXPECT_TRUE(copy_back->options.contains(df_copied_def));
  EXPECT_EQ(copy_back->cloned_def, derived_back);
  EXPECT_EQ(copy_back->member_table, derived_back->member_table);
  EXPECT_EQ(derived_back->member_table->share_count, 2);
  EXPECT_EQ(copy_back->parent, base_back);
  EXPECT_TRUE(internal_errors.empty());
}

// Loading a type can fill one of the global class pointers. The name alone is not enough: the kind
// must fit, and a TObject with a parent is passed over, while JLObject is accepted with one.
TEST_F(Objects, LoadedRootClassesAndInterfacesAreKnownByName) {
  struct root_case {
    tobjecttyp kind;
    const char* name;
    bool with_parent;
    tobjectdef** global;
    bool known;
  };
  const root_case cases[] = {
      {odt_class, "TObject", false, &class_tobject_type, true},
      {odt_class, "TObject", true, &class_tobject_type, false},
      {odt_object, "TObject", false, &class_tobject_type, false},
      {odt_interfacecom, "IUnknown", false, &interface_iunknown_type, true},
      {odt_interfacecorba, "IUnknown", false, &interface_iunknown_type, false},
      {odt_interfacecom, "IDispatch", false, &interface_idispatch_type, true},
      {odt_objcclass, "Protocol", false, &objc_protocol_class_type, true},
      {odt_javaclass, "JLObject", true, &java_jlobject_type, true},
  };
  // Each case gets a module and a table with a number of their own, because modules are looked up
  // by that number during loading.
  std::int32_t id = 1;
  for (const root_case& c : cases) {
    SCOPED_TRACE(std::to_string(&c - cases));
    reset_known_classes();
    ttestmodule* m = new_module("MAIN", id);
    auto* table = create<tglobalsymtable>("Main", id);
    ++id;
    // The parent is added before the type under test, which moves that type from index 0 to index
    // 1 in the loaded table.
    tobjectdef* parent = c.with_parent ? object_of(c.kind, "TRoot", nullptr, table) : nullptr;
    object_of(c.kind, c.name, parent, table);
    tglobalsymtable* loaded = write_and_load(m, table);
    tobjectdef* back = loaded_at(loaded, c.with_parent ? 1 : 0);
    // Compares the outcome instead of the pointer, so that one line serves both kinds of case:
    // where the type must not be known, the global stays nil and differs from back.
    EXPECT_EQ(*c.global == back, c.known);
  }
  EXPECT_TRUE(internal_errors.empty());
}

}  // namespace

namespace {

// A COM interface is a managed reference and an old-style object is stored as a record, so neither
// qualifies. A class and an unmanaged interface are plain pointers and do.
TEST_F(Objects, ReferenceValuesWithoutManagementAreRegisterCandidates) {
  struct candidate_case {
    tobjecttyp kind;
    bool candidate;
  } cases[] = {{odt_class, true}, {odt_interfacecorba, true}, {odt_interfacecom, false}, {odt_object, false}};
  for (const candidate_case& c : cases)
    EXPECT_EQ(is_register_candidate_type(object_of(c.kind, "T")), c.candidate) << static_cast<int>(c.kind);
}

// The search starts from a member table, not from a type. It gives nil for a class without a
// parent and for a table that belongs to no class.
TEST_F(Objects, RoutineSearchesFindTheParentsMemberTable) {
  tobjectdef* base = object_of(odt_class, "TBASE");
  tobjectdef* derived = object_of(odt_class, "TDERIVED", base);
  EXPECT_EQ(parent_member_table_of(derived->member_table), base->member_table);
  EXPECT_EQ(parent_member_table_of(base->member_table), nullptr);
  EXPECT_EQ(parent_member_table_of(types_), nullptr);
}

// Each way of using a class has its own list in the module's record, and a repeated use must not
// add a second entry.
TEST_F(Objects, WholeProgramRecordsTakeEachTypeOncePerList) {
  tobjectdef* created = object_of(odt_class, "TCREATED");
  tobjectdef* referenced = object_of(odt_class, "TREFERENCED");
  auto* classref = create<tclassrefdef>(referenced);
  types_->add_definition(classref);

  // Without a module nothing is recorded, and nothing is marked.
  created->record_class_instantiation();
  EXPECT_FALSE(created->created_recorded);

  ttestmodule* m = new_module("MAIN", 1);
  // The second pass repeats every call, so each list would hold two items if duplicates were not
  // filtered.
  for (int i = 0; i < 2; ++i) {
    created->record_class_instantiation();
    created->record_vmt_reference();  // created anyway
    referenced->record_vmt_reference();
    classref->record_class_instantiation();  // for the class it refers to
  }
  tunitwpoinfobase* info = m->wpo_info;
  struct list_case {
    const char* what;
    TKZObjectList* list;
    tobjectdef* only;
  } lists[] = {{"created", info->created_classes, created},
               {"table referenced", info->vmt_referenced_classes, referenced},
               {"created through class references", info->classref_created_classes, referenced}};
  for (const list_case& c : lists) {
    ASSERT_EQ(c.list->item_count(), 1) << c.what;
    EXPECT_EQ(c.list->item_at(0), c.only) << c.what;
  }

  // Called entries of classes and old-style objects, by the table's name.
  created->object_options.include(oo_has_vmt);
  // Three entries make 2 the last valid index for the calls below.
  for (int i = 0; i < 3; ++i) created->vmt_entries->append(new tvmtentry());
  created->record_called_vmt_entry(2);
  created->record_called_vmt_entry(2);
  EXPECT_TRUE(info->vmt_entry_called(created->vmt_assembler_name(), 2));
  EXPECT_FALSE(info->vmt_entry_called(created->vmt_assembler_name(), 1));
  object_of(odt_interfacecom, "IRUN")->record_called_vmt_entry(0);
  // The two calls for the same class share one record under its table name, and the call for the
  // interface adds none.
  EXPECT_EQ(info->called_vmt_entries->count(), 1);
}

// With a true last argument construct takes its owner from the top of the table stack. A helper
// then marks that table and the tables further out. The plain class built first is the control
// that leaves both marks unset.
TEST_F(Objects, AHelperMarksTheTablesItIsDeclaredIn) {
  tobjectdef* outer = object_of(odt_class, "TOuter");
  symtable_stack = create<TSymtablestack>();
  symtable_stack->push_table(outer->member_table);
  tobjectdef* plain = tobjectdef::construct(odt_class, "TInner", nullptr, true);
  EXPECT_EQ(plain->owner, outer->member_table);
  EXPECT_FALSE(outer->member_table->table_options.contains(sto_has_helper));
  EXPECT_FALSE(types_->table_options.contains(sto_has_helper));
  tobjectdef* helper = tobjectdef::construct(odt_helper, "THelper", nullptr, true);
  EXPECT_EQ(helper->owner, outer->member_table);
  EXPECT_TRUE(outer->member_table->table_options.contains(sto_has_helper));
  EXPECT_TRUE(types_->table_options.contains(sto_has_helper)) << "and the table holding the class";
  // TearDown merely sets the global to nil, so a test that creates a stack has to free it.
  free_and_nil(symtable_stack);
}

}  // namespace
