// Tests of the record types: the layout values and distinct copies through
// compiled-unit entries, display names of generics and specialisations,
// managed initialisation, the compiler's own records and the system unit's
// records known by name.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/utilroutines.h"
#include "symtable_fixture.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

using namespace qxc;
using namespace qxc::testing_symtable;

namespace {

// Several names the records code relies on are process-wide variables: the lookup hooks, the
// symtable stack and the three known record types. The fixture sets or clears them before each
// test and clears them again afterwards, so no test meets a pointer to a definition that an
// earlier test has released.
class Records : public SymtableFixture {
 protected:
  void SetUp() override {
    SymtableFixture::SetUp();
    module_by_table_id = test_module_by_id;
    lookup_scanner_state = [] { return tlookupscannerstate::reading_source; };
    guid_record_type = nullptr;
    jmp_buf_record_type = nullptr;
    exception_address_record_type = nullptr;
  }
  // The stack is only forgotten here, not freed. A test that creates one has to pop its tables and
  // free it before it ends. The base teardown comes last, after the hooks that refer to the test
  // modules are gone.
  void TearDown() override {
    symtable_stack = nullptr;
    module_by_table_id = nullptr;
    lookup_scanner_state = nullptr;
    guid_record_type = nullptr;
    jmp_buf_record_type = nullptr;
    exception_address_record_type = nullptr;
    SymtableFixture::TearDown();
  }

  // A record of that name over a new member table, in the table when given.
  static trecorddef* new_record(const char* name, TSymtable* table = nullptr) {
    auto* members = create<trecordsymtable>(name, 0, 1, 8);
    trecorddef* def = crecorddef->construct(name, members);
    // With no table given, the record belongs to nobody and the test must free it with
    // free_object. With a table, releasing that table takes the record along.
    if (table != nullptr) table->add_definition(def);
    return def;
  }

  // Hides the three-argument version of the base and supplies the table name, which a test with a
  // table other than "Main" must change in table_name_ first.
  tglobalsymtable* write_and_load(ttestmodule* m, tglobalsymtable* table) {
    return SymtableFixture::write_and_load(m, table, table_name_);
  }

  // Ordinal and float types, kept in a table of their own until the end.
  tdef* ordinal(tordtype kind) {
    const std::int32_t bytes = ordinal_kind_size(kind);
    // The upper bound for one byte is (1 << 7) - 1 = 127, and the lower one is then -127 - 1 =
    // -128. Eight bytes are taken apart because 1 << 63 does not fit a signed 64-bit value.
    // Writing the lower bound as -high - 1 reaches INT64_MIN without overflow.
    const std::int64_t high = bytes >= 8 ? INT64_MAX : (std::int64_t{1} << (8 * bytes - 1)) - 1;
    return keep(create<torddef>(kind, constexprint_from_int64(-high - 1), constexprint_from_int64(high), false));
  }
  tdef* floating(tfloattype kind) { return keep(create<tfloatdef>(kind, false)); }
  // The holding table is made on first use and becomes the owner of what is passed in, so tests
  // never free kept types themselves. The definition is returned unchanged so that a call can wrap
  // a create.
  tdef* keep(tdef* def) {
    if (types_ == nullptr) types_ = create<tstaticsymtable>("Types", 0);
    types_->add_definition(def);
    return def;
  }
  // A record with the fields appended in order, kept like the types.
  trecorddef* record_of(const std::vector<tdef*>& fields, std::int8_t packing = 0) {
    // Each record made here has the same name "TRec". That causes no clash, because only the
    // definition is added to the holding table and no symbol is inserted. The packing goes into
    // the member table at construction, before any field is placed.
    auto* def = crecorddef->construct("TRec", create<trecordsymtable>("TRec", packing, 0, 8));
    keep(def);
    def->append_fields(fields);
    return def;
  }

  // The destructor runs after TearDown, so kept types outlive everything a test body and the
  // teardown do with them. Globals pointed at such types have to be restored within the test.
  ~Records() override { TSymtable::release(types_); }

  const char* table_name_ = "Main";

 private:
  TSymtable* types_ = nullptr;
};

// The layout numbers set on the member table must survive writing and loading, while the union
// flag and the variant description, which matter only to the compiled source itself, must come
// back empty. Each dropped value is set to something other than its default first, so that the
// later checks mean something.
TEST_F(Records, LayoutValuesTravelThroughTheEntryAndTheRestIsDropped) {
  ttestmodule* m = new_module("MAIN", 1);
  auto* table = create<tglobalsymtable>("Main", 1);
  trecorddef* rec = new_record("TPoint", table);
  trecordsymtable* members = rec->record_table();
  members->field_alignment = 4;
  members->record_alignment = 8;
  members->pad_alignment = 8;
  members->field_alignment_mode = 4;
  members->record_align_min = 2;
  members->data_size = 40000;
  members->padding_size = 0x12345;  // only its low 16 bits are kept
  members->own_management_operators.include(mop_initialize);
  members->own_management_operators.include(mop_copy);
  rec->object_options.include(oo_has_valid_guid);
  rec->is_union = true;
  // A description with two branches, one of them holding a nested description and a value, gives
  // the writer something deep to skip. If any of it reached the entry, the loader would not find
  // what it expects next.
  rec->variant_desc = new tvariantrecdesc;
  rec->variant_desc->branches.resize(2);
  rec->variant_desc->branches[1].nested_variant = new tvariantrecdesc;
  rec->variant_desc->branches[1].values.push_back(constexprint_from_int64(3));

  tglobalsymtable* loaded = write_and_load(m, table);
  ASSERT_EQ(loaded->definitions->item_count(), 1);
  auto* back = static_cast<trecorddef*>(loaded->definitions->item_at(0));
  ASSERT_EQ(back->def_kind, recorddef);
  trecordsymtable* back_members = back->record_table();
  ASSERT_NE(back_members, nullptr);
  EXPECT_EQ(back_members->owning_def, back);
  EXPECT_EQ(back_members->field_alignment, 4);
  EXPECT_EQ(back_members->record_alignment, 8);
  EXPECT_EQ(back_members->pad_alignment, 8);
  EXPECT_EQ(back_members->field_alignment_mode, 4);
  EXPECT_EQ(back_members->record_align_min, 2);
  EXPECT_EQ(back_members->data_size, 40000);
  // 0x12345 loses its 0x10000 in the 16-bit field, which leaves 0x2345.
  EXPECT_EQ(back_members->padding_size, 0x2345);
  EXPECT_TRUE(back_members->own_management_operators.contains(mop_initialize));
  EXPECT_TRUE(back_members->own_management_operators.contains(mop_copy));
  EXPECT_FALSE(back_members->own_management_operators.contains(mop_finalize));
  EXPECT_EQ(back_members->max_c_record_align, 0);
  // The size and the alignment of a record are answered from its member table, so these two calls
  // show that the loaded table is really connected to the loaded definition.
  EXPECT_EQ(back->byte_size(), 40000);
  EXPECT_EQ(back->natural_alignment(), 8);
  EXPECT_EQ(back->record_source_name.value().str(), "TPoint");
  EXPECT_EQ(back->record_name.value().str(), "TPOINT");
  EXPECT_TRUE(back->package_path.is_nil());
  EXPECT_TRUE(back->object_options.contains(oo_has_valid_guid));
  // The flag was true before writing. A loaded record therefore can't be asked whether it was
  // declared as a union.
  EXPECT_FALSE(back->is_union);
  EXPECT_EQ(back->variant_desc, nullptr);
  EXPECT_TRUE(internal_errors.empty());
}

// The record part of a member's assembler name is the record's own name,
// not that of a type symbol naming it under another name.
TEST_F(Records, AssemblerNamesOfMembersUseTheRecordsOwnName) {
  ttestmodule* m = new_module("MAIN", 1);
  trecorddef* rec = new_record("TPoint", m->interface_symtable);
  // The symbol is deliberately given a different name from the record. If the composed name were
  // taken from it, the middle part would read TALIAS instead of TPOINT.
  rec->type_sym = create<ttypesym>("TAlias", rec);
  m->interface_symtable->insert_symbol(rec->type_sym, false);
  EXPECT_EQ(compose_assembler_name("", rec->member_table, "X").str(), "MAIN$_$TPOINT_$__$$_X");
}

TEST_F(Records, BitPackedSizeIsKeptInBitsToo) {
  ttestmodule* m = new_module("MAIN", 1);
  auto* table = create<tglobalsymtable>("Main", 1);
  trecorddef* rec = new_record("TBits", table);
  // The negative alignment mode is what makes uses_bit_packing answer true after loading. Only the
  // size in bytes is set here, and the loaded table has to show the matching size in bits, 3 * 8 =
  // 24.
  rec->member_table->field_alignment_mode = -2;
  rec->member_table->data_size = 3;
  tglobalsymtable* loaded = write_and_load(m, table);
  auto* back = static_cast<trecorddef*>(loaded->definitions->item_at(0));
  EXPECT_TRUE(back->uses_bit_packing());
  EXPECT_EQ(back->member_table->data_size, 3);
  EXPECT_EQ(back->member_table->data_bit_size, 24);
}

// A distinct copy is a second definition over the same member table, held together by a share
// count. The test follows that sharing in memory first, then through an entry that stores the
// table once, for the original.
TEST_F(Records, DistinctCopySharesTheMemberTableAndStoresOnlyItsOriginal) {
  ttestmodule* m = new_module("MAIN", 1);
  auto* table = create<tglobalsymtable>("Main", 1);
  trecorddef* rec = new_record("TPoint", table);
  rec->member_table->data_size = 12;
  rec->member_table->record_alignment = 4;
  rec->is_union = true;
  auto* copy = static_cast<trecorddef*>(rec->make_distinct_copy());
  // make_distinct_copy does not place the copy in a table. The copy is added after its original,
  // so the two come back as items 0 and 1.
  table->add_definition(copy);
  EXPECT_EQ(copy->member_table, rec->member_table);
  EXPECT_EQ(rec->member_table->share_count, 2);
  EXPECT_EQ(rec->member_table->owning_def, rec) << "the shared table stays its original's";
  EXPECT_TRUE(copy->options.contains(df_copied_def));
  EXPECT_TRUE(copy->is_union);
  // The 12 was never set on the copy; it comes from the shared table.
  EXPECT_EQ(copy->byte_size(), 12);

  // The copy's entry carries no member table: one would stand where the
  // loader expects the next definition.
  tglobalsymtable* loaded = write_and_load(m, table);
  ASSERT_EQ(loaded->definitions->item_count(), 2);
  auto* rec_back = static_cast<trecorddef*>(loaded->definitions->item_at(0));
  auto* copy_back = static_cast<trecorddef*>(loaded->definitions->item_at(1));
  EXPECT_FALSE(rec_back->options.contains(df_copied_def));
  EXPECT_TRUE(copy_back->options.contains(df_copied_def));
  // Loading an interface table resolves its references at once.
  EXPECT_EQ(copy_back->cloned_def, rec_back);
  // The link is rebuilt from cloned_def: once the reference to the original is resolved, the copy
  // takes the original's member table and adds its share, which brings the count to 2 again.
  EXPECT_EQ(copy_back->member_table, rec_back->member_table);
  EXPECT_EQ(rec_back->member_table->share_count, 2);
  // Resolving must be repeatable. A third share would never be given back, since there are only
  // two holders, and the table would then outlive both.
  copy_back->resolve_reference_records();
  EXPECT_EQ(rec_back->member_table->share_count, 2) << "resolving again takes no second share";
  EXPECT_EQ(copy_back->byte_size(), 12);
  EXPECT_EQ(copy_back->natural_alignment(), 4);
  // The copy had the flag in memory, but like the original it loses it in the entry.
  EXPECT_FALSE(copy_back->is_union);
  EXPECT_TRUE(internal_errors.empty());
}

TEST_F(Records, CopyFreedBeforeItsOriginalLeavesTheTableToIt) {
  trecorddef* rec = new_record("TPoint");
  auto* copy = static_cast<trecorddef*>(rec->make_distinct_copy());
  // Freeing the copy gives back one share, 2 down to 1, and must leave the table alive. The write
  // and the size query that follow use the table on purpose, to show that the original still has
  // it.
  free_object(copy);
  EXPECT_EQ(rec->member_table->share_count, 1);
  rec->member_table->data_size = 4;
  EXPECT_EQ(rec->byte_size(), 4);
  free_object(rec);
}

// The package path is derived from the current module's namespace at the moment a record is
// constructed, with dots turned into slashes. The module therefore has to be in place before
// new_record is called.
TEST_F(Records, PackagePathIsTheModuleNamespaceWithSlashes) {
  struct tnamespacedmodule : ttestmodule {
    using ttestmodule::ttestmodule;
    // Returning true tells the caller that a namespace exists. A plain test module leaves the path
    // nil, as the layout test checks.
    bool module_namespace(shortstring& text) const override {
      text = "Org.Example.Core";
      return true;
    }
  };
  auto* m = create<tnamespacedmodule>("CORE", 1);
  // A module of a derived type can't come from new_module, so it is registered by hand: listed
  // among the loaded ones, made current and given an interface table.
  ttestmodule::loaded.push_back(m);
  current_test_module = m;
  m->interface_symtable = create<tglobalsymtable>("CORE", 1);
  auto* table = create<tglobalsymtable>("Core", 1);
  trecorddef* rec = new_record("TItem", table);
  ASSERT_FALSE(rec->package_path.is_nil());
  EXPECT_EQ(rec->package_path.value().str(), "Org/Example/Core");
  auto* copy = static_cast<trecorddef*>(rec->make_distinct_copy());
  table->add_definition(copy);
  EXPECT_EQ(copy->package_path.value().str(), "Org/Example/Core");
  // The name has to follow the table created above, because write_and_load passes table_name_ on
  // to the base fixture.
  table_name_ = "Core";
  tglobalsymtable* loaded = write_and_load(m, table);
  auto* back = static_cast<trecorddef*>(loaded->definitions->item_at(0));
  ASSERT_FALSE(back->package_path.is_nil());
  EXPECT_EQ(back->package_path.value().str(), "Org/Example/Core");
}

TEST_F(Records, ManagementFollowsOwnOperatorsAndMembers) {
  trecorddef* plain = new_record("TPlain");
  trecorddef* managed = new_record("TManaged");
  // One finalize operator is enough to make the record managed. It does not make initialisation do
  // more than zeroing, which is why init_beyond_zeroing stays false below.
  managed->record_table()->own_management_operators.include(mop_finalize);
  EXPECT_FALSE(plain->needs_managed_init());
  EXPECT_TRUE(managed->needs_managed_init()) << "an operator of its own, without any managed field";
  EXPECT_FALSE(managed->init_beyond_zeroing());
  EXPECT_TRUE(managed->has_distinct_init_table());
  EXPECT_EQ(managed->symtable_of_kind(gs_record), managed->member_table);
  EXPECT_EQ(managed->symtable_of_kind(gs_local), nullptr);
  EXPECT_EQ(managed->type_display_name().str(), "<record type>");
  // Neither record was put into a table, so both are freed here.
  free_object(plain);
  free_object(managed);
}

// Fields without a name get "$f" and the number of members already present. The named field counts
// too, so the third field is $f2 and there is no $f1.
TEST_F(Records, AppendedFieldsAreHiddenAndPlacedInOrder) {
  tdef* byte = ordinal(u8bit);
  tdef* word = ordinal(u16bit);
  trecorddef* rec = record_of({});
  tfieldvarsym* first = rec->append_field("", byte);
  tfieldvarsym* named = rec->append_field("Count", word);
  tfieldvarsym* third = rec->append_field("", byte);
  EXPECT_EQ(first->source_name().str(), "$f0");
  EXPECT_EQ(named->source_name().str(), "Count");
  EXPECT_EQ(third->source_name().str(), "$f2") << "numbered by the members so far";
  // A leading $ is not part of the name a symbol is entered under, and it also keeps the rest from
  // being upper-cased. "$f0" is thus found as "f0", while "Count" is found as "COUNT".
  EXPECT_EQ(rec->member_table->find_plain("f0"), first);
  EXPECT_EQ(rec->member_table->find_plain("COUNT"), named);
  for (tfieldvarsym* f : {first, named, third}) {
    EXPECT_EQ(f->visibility, vis_hidden);
    EXPECT_EQ(f->owner, rec->member_table);
  }
  // The word is aligned to 2, which leaves a gap at offset 1. The last byte follows at 2 + 2 = 4,
  // and the size is 5 because this record gets no padding at its end.
  EXPECT_EQ(first->field_offset, 0);
  EXPECT_EQ(named->field_offset, 2);
  EXPECT_EQ(third->field_offset, 4);
  EXPECT_EQ(rec->byte_size(), 5);
}

TEST_F(Records, RecordsAsRegisterCandidates) {
  // R is the size of an integer register of the build.
  const tordtype int_r = build_is_64bit ? s64bit : s32bit;
  const tordtype int_half = build_is_64bit ? s32bit : s16bit;
  const tfloattype float_r = build_is_64bit ? s64real : s32real;
  struct Case {
    const char* what;
    std::vector<tdef*> fields;
    std::int8_t packing;
    bool candidate;
  };
  // Worked for 8-byte registers: a register and a half is 12 bytes, not a whole number of
  // registers. The boundary case is 4 + 8 + 4 = 16 bytes, which would fit two registers, but
  // packing 1 puts the middle field at offsets 4 to 11, across byte 8. Four integers take 32
  // bytes, more than two registers hold.
  const Case cases[] = {
      {"one register", {ordinal(int_r)}, 0, true},
      {"two registers of integers", {ordinal(int_r), ordinal(int_r)}, 0, true},
      {"two halves and a register", {ordinal(int_half), ordinal(int_half), ordinal(int_r)}, 0, true},
      {"a float beside an integer", {floating(float_r), ordinal(int_r)}, 0, false},
      {"one and a half registers", {ordinal(int_r), ordinal(int_half)}, 0, false},
      {"a field across the register boundary", {ordinal(int_half), ordinal(int_r), ordinal(int_half)}, 1, false},
      {"more than two registers", {ordinal(int_r), ordinal(int_r), ordinal(int_r), ordinal(int_r)}, 0, false},
  };
  for (const Case& c : cases) {
    trecorddef* rec = record_of(c.fields, c.packing);
    EXPECT_EQ(is_register_candidate_type(rec), c.candidate) << c.what;
  }
  // The single field would qualify by itself, as the first case shows, so the refusal can come
  // only from the copy operator.
  trecorddef* managed = record_of({ordinal(int_r)});
  managed->record_table()->own_management_operators.include(mop_copy);
  EXPECT_FALSE(is_register_candidate_type(managed)) << "a managed record";
  current_settings.module_switches.include(cs_fp_emulation);
  EXPECT_TRUE(is_register_candidate_type(record_of({floating(float_r), ordinal(int_r)})))
      << "an emulated float is an integer";
  // The switch must be off again before the nested record is checked; with emulation on, its float
  // would count as an integer.
  current_settings.module_switches.exclude(cs_fp_emulation);
  trecorddef* outer = record_of({ordinal(int_r), record_of({floating(float_r)})});
  EXPECT_TRUE(record_has_fpu_field(outer)) << "fields of nested records count";
  EXPECT_FALSE(is_register_candidate_type(outer));
}

// Internal records are looked up by what they are made of before a new one is built. Asking again
// with the same kind and fields returns the same definition, while another kind or another array
// length gives another record.
TEST_F(Records, InternalRecordsAreMadeOncePerKind) {
  ttestmodule* m = new_module("MAIN", 1);
  m->implementation_symtable = create<tstaticsymtable>("MAIN", 1);
  symtable_stack = create<TSymtablestack>();
  symtable_stack->push_table(m->implementation_symtable);
  tdef* byte = ordinal(u8bit);
  tdef* longint = ordinal(s32bit);
  tdef* saved_index = ptr_uint_type;
  // The global is pointed at a type of the build's pointer size that belongs to this fixture. It
  // is put back at the end of the test, before that type is released.
  ptr_uint_type = ordinal(build_is_64bit ? u64bit : u32bit);

  trecorddef* header = get_internal_record_def(itp_rtti_header, {byte, longint}, 0);
  EXPECT_EQ(get_internal_record_def(itp_rtti_header, {byte, longint}, 0), header);
  EXPECT_EQ(header->member_table->symbols->item_count(), 2);
  // The byte sits at 0, the 4-byte integer is aligned to 4, and the total is 8.
  EXPECT_EQ(header->byte_size(), 8);
  ASSERT_NE(header->type_sym, nullptr);
  EXPECT_EQ(header->type_sym->owner, m->implementation_symtable);
  EXPECT_EQ(m->implementation_symtable->find_plain("rtti_header$"), header->type_sym);
  EXPECT_NE(get_internal_record_def(itp_rtti_prop, {byte}, 0), header);

  tdef* array = nullptr;
  trecorddef* with_array = get_internal_record_with_array_def(itp_rtti_normal_array, longint, byte, 3, 0, array);
  ASSERT_NE(array, nullptr);
  ASSERT_EQ(array->def_kind, arraydef);
  // Three elements give the range 0 to 2. The record is then 4 + 3 * 1 = 7 bytes long.
  EXPECT_EQ(static_cast<tarraydef*>(array)->high_range, 2);
  EXPECT_EQ(static_cast<tarraydef*>(array)->element_def, byte);
  EXPECT_EQ(with_array->byte_size(), 7);
  tdef* again = nullptr;
  EXPECT_EQ(get_internal_record_with_array_def(itp_rtti_normal_array, longint, byte, 3, 0, again), with_array);
  EXPECT_EQ(again, array) << "the array is found behind the first field";
  tdef* other = nullptr;
  // The same kind with four elements must not reuse the record with three, so the length is part
  // of what identifies it.
  EXPECT_NE(get_internal_record_with_array_def(itp_rtti_normal_array, longint, byte, 4, 0, other), with_array);

  // The variable starts out as a real type, so a nil afterwards proves that the call clears it.
  // With no elements there is no array field, and the record holds the first field alone.
  tdef* none = byte;
  trecorddef* empty = get_internal_record_with_array_def(itp_rtti_normal_array, longint, byte, 0, 0, none);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(empty->member_table->symbols->item_count(), 1);
  none = byte;
  EXPECT_EQ(get_internal_record_with_array_def(itp_rtti_normal_array, longint, byte, 0, 0, none), empty);
  EXPECT_EQ(none, nullptr) << "no field behind the first one";

  ptr_uint_type = saved_index;
  // The stack does not own the module's table, so the table is popped before the stack is freed.
  symtable_stack->pop_table(m->implementation_symtable);
  free_and_nil(symtable_stack);
}

TEST_F(Records, ThreadVariableRecordsAreMadeOncePerType) {
  ttestmodule* m = new_module("MAIN", 1);
  m->implementation_symtable = create<tstaticsymtable>("MAIN", 1);
  tdef* saved_ulong = ulong_type;
  // The index field takes its type from this global, so it needs a real type for the test. The old
  // value is restored at the end because the new one belongs to the fixture.
  ulong_type = ordinal(u32bit);
  auto* byte = static_cast<tstoreddef*>(ordinal(u8bit));
  tfieldvarsym* index = nullptr;
  tfieldvarsym* value = nullptr;
  trecorddef* rec = get_threadvar_record_def(byte, index, value);
  // The name contains the index of the variable's type, which is what ties one record to one type
  // and lets a second request find it.
  EXPECT_EQ(rec->record_source_name.value().str(), "$threadvar_record$" + byte->index_as_hex().str());
  EXPECT_EQ(index->var_def, ulong_type);
  EXPECT_EQ(value->var_def, byte);
  EXPECT_EQ(index->field_offset, 0);
  EXPECT_EQ(value->field_offset, 8) << "every field aligned to at least 8";
  tfieldvarsym* index_again = nullptr;
  tfieldvarsym* value_again = nullptr;
  EXPECT_EQ(get_threadvar_record_def(byte, index_again, value_again), rec);
  EXPECT_EQ(index_again, index);
  EXPECT_EQ(value_again, value);
  // A second byte type has its own index, so it gets its own record even though it looks the same.
  // This call overwrites index and value, which is why they are compared with the repeated request
  // first.
  EXPECT_NE(get_threadvar_record_def(static_cast<tstoreddef*>(ordinal(u8bit)), index, value), rec);
  ulong_type = saved_ulong;
}

// ---------------------------------------------------------------------------
// Enumerator members and forward declarations.

class RecordMembers : public Records {
 protected:
  void SetUp() override {
    Records::SetUp();
    // The record belongs to the holding table and not to rec_. Tests may therefore point rec_ at
    // another record to start with no members, without freeing the old one.
    rec_ = record_of({});
    boolean_ = keep(create<torddef>(pasbool1, constexprint_from_int64(0), constexprint_from_int64(1), false));
    integer_ = ordinal(s32bit);
  }

  // An overload of the routine of that name in the record, made a function
  // of the result type (a procedure for nil).
  tprocdef* routine(const char* name, tdef* result, tvisibility visibility = vis_public,
                    std::uint8_t parameters = 0) {
    TSymtable* members = rec_->member_table;
    // Looking the name up first makes a second call with the same name add an overload instead of
    // a second symbol. The cast relies on the name not being used by a property of the same
    // record.
    auto* sym = static_cast<tprocsym*>(members->find_plain(upcase_shortstring(name)));
    if (sym == nullptr) {
      sym = create<tprocsym>(shortstring(name));
      members->insert_symbol(sym, false);
    }
    auto* def = create<tprocdef>(1, true);
    members->add_definition(def);
    def->routine_kind = result != nullptr ? potype_function : potype_procedure;
    def->result_def = result;
    def->visibility = visibility;
    def->max_param_count = parameters;
    // Overloads are kept in the order of the calls, and the enumerator tests rely on that order
    // when more than one would do.
    sym->overloads->append(def);
    return def;
  }

  tpropertysym* property(const char* name, tvisibility visibility, bool readable) {
    auto* sym = create<tpropertysym>(shortstring(name));
    sym->visibility = visibility;
    // A non-empty read access is what makes the property readable for these tests. The entry
    // refers to the property itself merely to have a symbol to store.
    if (readable) sym->access[palt_read]->append_entry(sl_load, sym);
    rec_->member_table->insert_symbol(sym, false);
    return sym;
  }

  trecorddef* rec_ = nullptr;
  tdef* boolean_ = nullptr;
  tdef* integer_ = nullptr;
};

// The first three overloads each miss one condition: no result, a result that is not a structure,
// and protected visibility. Of the two that qualify, the one added first is returned.
TEST_F(RecordMembers, GetterReturnsAStructureAndIsVisibleOutside) {
  routine("GetEnumerator", nullptr);
  routine("GetEnumerator", integer_);
  routine("GetEnumerator", record_of({}), vis_protected);
  EXPECT_EQ(rec_->find_enumerator_getter(), nullptr);
  tprocdef* good = routine("GetEnumerator", record_of({}));
  routine("GetEnumerator", record_of({}), vis_published);
  EXPECT_EQ(rec_->find_enumerator_getter(), good);
  auto* cls = static_cast<tobjectdef*>(keep(create<tobjectdef>(odt_class, "TIter", nullptr, false)));
  trecorddef* other = record_of({});
  // routine() always fills rec_, so swapping in an empty record keeps the earlier overloads out of
  // the class case.
  std::swap(rec_, other);
  tprocdef* of_class = routine("GetEnumerator", cls, vis_published);
  EXPECT_EQ(rec_->find_enumerator_getter(), of_class);
}

TEST_F(RecordMembers, MoveNextTakesNothingAndGivesABoolean) {
  // Each of these misses exactly one condition: it has a parameter, its result is not boolean, or
  // it is private.
  routine("MoveNext", boolean_, vis_public, 1);
  routine("MoveNext", integer_);
  routine("MoveNext", boolean_, vis_private);
  EXPECT_EQ(rec_->find_enumerator_move_next(), nullptr);
  tprocdef* by_name = routine("MoveNext", boolean_);
  EXPECT_EQ(rec_->find_enumerator_move_next(), by_name);
  // This routine breaks all three conditions at once, by its result, its visibility and its
  // parameters, and has another name as well. Only the option can make it the answer, even though
  // a fitting MoveNext is already there.
  tprocdef* marked = routine("Advance", integer_, vis_private, 2);
  marked->routine_options.include(po_enumerator_movenext);
  EXPECT_EQ(rec_->find_enumerator_move_next(), marked) << "the marked routine comes first";
}

TEST_F(RecordMembers, CurrentIsAReadablePublicProperty) {
  routine("Current", integer_);
  EXPECT_EQ(rec_->find_enumerator_current(), nullptr) << "a routine of that name";
  trecorddef* other = record_of({});
  std::swap(rec_, other);
  property("Current", vis_protected, true);
  EXPECT_EQ(rec_->find_enumerator_current(), nullptr);
  std::swap(rec_, other);
  // A new record for each case, since a Current already present would be found in place of the one
  // under test.
  rec_ = record_of({});
  property("Current", vis_public, false);
  EXPECT_EQ(rec_->find_enumerator_current(), nullptr) << "nothing to read";
  rec_ = record_of({});
  tpropertysym* current = property("Current", vis_published, true);
  EXPECT_EQ(rec_->find_enumerator_current(), current);
  // Private and without read access, this property would fail the search by name. The option
  // overrides that, and it also wins over the valid Current in the same record.
  tpropertysym* marked = property("Value", vis_private, false);
  marked->property_options.include(ppo_enumerator_current);
  EXPECT_EQ(rec_->find_enumerator_current(), marked);
}

TEST_F(RecordMembers, MemberRoutinesByKind) {
  routine("Sum", integer_);
  tprocdef* proc = routine("Reset", nullptr);
  tprocdef* ctor = routine("Create", nullptr);
  // The helper makes any routine without a result a procedure, so the kind is changed afterwards.
  // The lookup for procedures must skip both this one and the function Sum.
  ctor->routine_kind = potype_constructor;
  EXPECT_EQ(rec_->find_member_routine_of_kind(potype_procedure), proc);
  EXPECT_EQ(rec_->find_member_routine_of_kind(potype_constructor), ctor);
  EXPECT_EQ(rec_->find_member_routine_of_kind(potype_destructor), nullptr);
}

TEST_F(RecordMembers, ForwardRoutinesOfTheMembersAreReported) {
  tprocdef* declared = routine("Step", nullptr);
  declared->set_forward_declared(true);
  tprocdef* done = routine("Done", nullptr);
  done->set_forward_declared(false);
  auto* copy = static_cast<trecorddef*>(rec_->make_distinct_copy());
  keep(copy);
  // The copy shares the member table with its original, so checking it as well would report the
  // same routine through two definitions.
  copy->check_forward_declarations();
  EXPECT_TRUE(message_numbers().empty()) << "a copy leaves its original's members alone";
  EXPECT_TRUE(declared->is_forward_declared());

  // Through the table that names the record, as the end of a declaration
  // part checks it.
  new_module("MAIN", 1);
  auto* unit = create<tstaticsymtable>("Main", 1);
  unit->insert_symbol(create<ttypesym>("TRec", rec_), false);
  unit->verify_forwards_resolved();
  // One message, for Step; Done was no longer marked as forward. Reporting also clears the mark,
  // so the direct check below adds nothing to the list.
  EXPECT_EQ(message_numbers(), std::vector<std::int32_t>{5005});
  EXPECT_FALSE(declared->is_forward_declared());
  rec_->check_forward_declarations();
  EXPECT_EQ(message_numbers().size(), 1u) << "reported once";
  TSymtable::release(unit);
}

// ---------------------------------------------------------------------------
// Display names.

class RecordNames : public Records {
 protected:
  // A type symbol T of the module's table for the type, as a generic
  // parameter of the definition.
  ttypesym* add_param(tstoreddef* def, TSymtable* table, const std::string& name, tdef* type) {
    auto* sym = create<ttypesym>(shortstring(name), type);
    table->insert_symbol(sym, false);
    // The list is made with the first parameter, and the order of the calls becomes the order of
    // the arguments in the display name.
    if (def->generic_params == nullptr) def->generic_params = create<TKZHashObjectList>(false);
    def->generic_params->add_named(name, sym);
    return sym;
  }
};

TEST_F(RecordNames, PlainNestedAndGenericNames) {
  new_module("MAIN", 1);
  auto* unit = create<tglobalsymtable>("Main", 1);
  trecorddef* outer = new_record("TOuter", unit);
  unit->insert_symbol(create<ttypesym>("TOuter", outer), false);
  // Placing the record in the member table of the outer one is what makes it nested, and the
  // display name follows that ownership. No type symbol is needed for the inner name.
  trecorddef* inner = new_record("TInner", outer->member_table);
  EXPECT_EQ(outer->cached_display_name().str(), "TOuter");
  EXPECT_EQ(inner->cached_display_name().str(), "TOuter.TInner");

  trecorddef* generic = new_record("TPair$2", unit);
  generic->options.include(df_generic);
  add_param(generic, generic->member_table, "K", nullptr);
  add_param(generic, generic->member_table, "V", nullptr);
  // The part from the $ on is dropped and the parameters are shown only by their commas, one fewer
  // than there are parameters: two give "<,>" and one gives "<>".
  EXPECT_EQ(generic->cached_display_name().str(), "TPair<,>");

  trecorddef* single = new_record("TBox$1", unit);
  single->options.include(df_generic);
  add_param(single, single->member_table, "T", nullptr);
  EXPECT_EQ(single->cached_display_name().str(), "TBox<>");
  TSymtable::release(unit);
}

TEST_F(RecordNames, SpecialisationNamesItsArgumentsWithTheirUnits) {
  new_module("Types", 2);
  auto* types = create<tglobalsymtable>("Types", 2);
  auto* byte = create<torddef>(u8bit, constexprint_from_int64(0), constexprint_from_int64(255), false);
  types->add_definition(byte);
  types->insert_symbol(create<ttypesym>("Byte", byte), false);
  trecorddef* point = new_record("TPoint", types);
  types->insert_symbol(create<ttypesym>("TPoint", point), false);

  new_module("Main", 1);
  auto* unit = create<tglobalsymtable>("Main", 1);
  // Everything from the first $ is cut off, and the arguments are written in its place. Each
  // argument carries the name of its own unit, Types, not that of the current module.
  trecorddef* specialised = new_record("TPair$2$crc1234", unit);
  specialised->options.include(df_specialization);
  add_param(specialised, types, "A", byte);
  add_param(specialised, types, "B", point);
  EXPECT_EQ(specialised->cached_display_name().str(), "TPair<Types.Byte,Types.TPoint>");
  // Changing the cache shows that the second call does not build the name again. Anything that
  // alters a record after its name was first asked for will not show in it.
  specialised->display_name_cache = "stale";
  EXPECT_EQ(specialised->cached_display_name().str(), "stale") << "computed once";

  trecorddef* bad = new_record("TPair", unit);
  bad->options.include(df_specialization);
  add_param(bad, types, "A", byte);
  // The name of a specialisation must contain a $ that ends its plain part; without one there is
  // no place to cut, and the internal error is raised.
  EXPECT_EQ(internal_error_of([&] { bad->cached_display_name(); }), 2014121201);
  // Two characters do not hold even the three dots, so this limit is an error and not a shortened
  // text.
  EXPECT_EQ(internal_error_of([&] { specialised->generic_argument_text(2); }), 2014121203);
  // The unit goes first, because its specialisation still refers to types of the other table.
  TSymtable::release(unit);
  TSymtable::release(types);
}

TEST_F(RecordNames, LongArgumentListsEndInAnEllipsis) {
  new_module("Types", 2);
  auto* types = create<tglobalsymtable>("Types", 2);
  std::vector<trecorddef*> args;
  for (int i = 0; i < 6; ++i) {
    // Each name has 30 + 1 + 20 = 51 characters, or 57 with "Types." in front. Six of them with
    // commas make 347, well beyond 255. After "TList<" four arguments reach 237, which leaves room
    // for ",...>", while a fifth would not fit.
    const std::string name = "TRecordWithAVeryLongNameNumber" + std::to_string(i) + std::string(20, 'x');
    trecorddef* r = new_record(name.c_str(), types);
    types->insert_symbol(create<ttypesym>(shortstring(name), r), false);
    args.push_back(r);
  }
  new_module("Main", 1);
  auto* unit = create<tglobalsymtable>("Main", 1);
  trecorddef* specialised = new_record("TList$6$crcABCD", unit);
  specialised->options.include(df_specialization);
  for (int i = 0; i < 6; ++i) add_param(specialised, types, "T" + std::to_string(i), args[i]);
  const std::string name = specialised->cached_display_name().str();
  EXPECT_LE(name.size(), 255u);
  ASSERT_GE(name.size(), 5u);
  EXPECT_EQ(name.substr(name.size() - 5), ",...>");
  EXPECT_EQ(name.substr(0, 6), "TList<");

  // A first argument that does not fit at all gives "..." alone.
  EXPECT_EQ(specialised->generic_argument_text(10).str(), "...");

  // The last argument may use up the text to its end.
  trecorddef* pair = new_record("TPair$1$crc1", unit);
  pair->options.include(df_specialization);
  add_param(pair, types, "X", args[0]);
  const std::string whole = "Types." + args[0]->cached_display_name().str();
  // The limit equals the text's length exactly. Keeping room for an ellipsis is needed only when
  // more arguments follow, so the last one must not be shortened here.
  EXPECT_EQ(pair->generic_argument_text(static_cast<std::int32_t>(whole.size())).str(), whole);
  TSymtable::release(unit);
  TSymtable::release(types);
}

// ---------------------------------------------------------------------------
// The compiler's own records and the system unit's known records.

TEST_F(Records, InternalRecordsGoToTheModuleAndCarryNoTypeInformation) {
  ttestmodule* m = new_module("MAIN", 1);
  m->implementation_symtable = create<tstaticsymtable>("MAIN", 1);
  // The number in an anonymous record's name is the count of the module's definitions, and 37
  // empty entries make the next one 37.
  for (int i = 0; i < 37; ++i) m->definitions->append(nullptr);
  // A local table on top of the stack stands for a routine being parsed. The new records must go
  // to the module all the same and leave both this table and the stack as they were.
  auto* parsing = create<tlocalsymtable>(nullptr, 2);
  symtable_stack = create<TSymtablestack>();
  symtable_stack->push_table(parsing);

  trecorddef* anonymous = crecorddef->construct_internal("", 0, 1, 8);
  EXPECT_EQ(anonymous->record_source_name.value().str(), "$InternalRec37");
  EXPECT_EQ(anonymous->owner, m->implementation_symtable);
  EXPECT_EQ(anonymous->type_sym, nullptr);
  // Both tables are marked as written from the start, which keeps them from being written for such
  // a record later.
  EXPECT_TRUE(anonymous->states.contains(ds_rtti_table_written));
  EXPECT_TRUE(anonymous->states.contains(ds_init_table_written));
  EXPECT_TRUE(anonymous->options.contains(df_internal));
  EXPECT_EQ(anonymous->member_table->record_align_min, 1);
  EXPECT_EQ(anonymous->member_table->max_c_record_align, 8);

  trecorddef* named = crecorddef->construct_internal("$rtti_ref$", 1, 1, 8);
  ASSERT_NE(named->type_sym, nullptr);
  EXPECT_EQ(named->type_sym->owner, m->implementation_symtable);
  EXPECT_EQ(m->implementation_symtable->find_plain("rtti_ref$"), named->type_sym) << "entered without its $";
  EXPECT_EQ(named->type_sym->ref_count, 1) << "counted as used";
  EXPECT_EQ(symtable_stack->top_table(), parsing);
  EXPECT_EQ(parsing->definitions->item_count(), 0);

  // Without an implementation table the interface table takes them.
  TSymtable::release(m->implementation_symtable);
  // The pointer must be cleared after the release, or the next record would be added to a table
  // that no longer exists. The two records made above are gone with it.
  m->implementation_symtable = nullptr;
  trecorddef* in_interface = crecorddef->construct_internal("", 0, 1, 8);
  EXPECT_EQ(in_interface->owner, m->interface_symtable);

  symtable_stack->pop_table(parsing);
  free_and_nil(symtable_stack);
  TSymtable::release(parsing);
}

TEST_F(Records, SystemUnitRecordsAreKnownByName) {
  new_module("SYSTEM", 1);
  auto* system = create<tglobalsymtable>("System", 1);
  // The type symbol matters as much as the record, since a record is recognised by name only once
  // it has one.
  auto named = [&](TSymtable* table, const char* name) {
    trecorddef* r = new_record(name, table);
    table->insert_symbol(create<ttypesym>(name, r), false);
    return r;
  };
  trecorddef* jmp_buf = named(system, "jmp_buf");
  trecorddef* guid = named(system, "TGuid");
  trecorddef* second_guid = named(system, "TGUID");
  trecorddef* except_addr = named(system, "TExceptAddr");
  auto* other = create<tglobalsymtable>("Other", 1);
  trecorddef* foreign = named(other, "TGUID");
  // Registering and building the reference records come first because the resolving step below
  // works on what they prepare.
  for (TSymtable* t : {static_cast<TSymtable*>(other), static_cast<TSymtable*>(system)}) {
    static_cast<tstoredsymtable*>(t)->register_all();
    static_cast<tstoredsymtable*>(t)->build_reference_records();
  }
  // The foreign record is resolved before the system ones, while the global is still nil.
  // Afterwards a wrong match could be hidden by the right one already set.
  foreign->resolve_reference_records();
  EXPECT_EQ(guid_record_type, nullptr) << "only the system unit's records count";
  // The name is compared without regard to case, so both TGuid and TGUID match. The first one
  // resolved stays, which makes the order of this list matter.
  for (trecorddef* r : {jmp_buf, guid, second_guid, except_addr}) r->resolve_reference_records();
  EXPECT_EQ(guid_record_type, guid);
  EXPECT_EQ(jmp_buf_record_type, jmp_buf);
  EXPECT_EQ(exception_address_record_type, except_addr);
  TSymtable::release(other);
  TSymtable::release(system);
}

}  // namespace
