// Tests of the record and object layout in the member tables: offsets,
// sizes and alignments under each layout mode, bit packing, reordering,
// variant parts, oversized fields and the single-field question.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "driver/globals.h"
#include "symtable_fixture.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

using namespace qxc;
using namespace qxc::testing_symtable;

namespace {

// A record type whose member table the test gives, and a type of any size.
class tlayoutdef : public tstoreddef {
  // The reference to tstoreddef with false and the given size is all the layout code needs to see,
  // so a field of any width can be made without building a real type.
  QXC_CLASS(tlayoutdef, tstoreddef)
  tlayoutdef(tdeftyp kind, asizeint bytes) : tstoreddef(kind, false) { size = bytes; }
  // Tests that set this take it from record_table, which also records the table for release, so
  // the definition only points at it and doesn't free it.
  TSymtable* members = nullptr;
  shortstring type_info_symbol_name(trttitype) override { return shortstring(); }
  shortstring full_owner_prefix(bool) override { return shortstring(); }
  // The way from a nested record field to its own fields and management operators. While members
  // is unset, the type counts as a record with no table.
  TSymtable* symtable_of_kind(tgetsymtable kind) override { return kind == gs_record ? members : nullptr; }
};

// The two f_bits kinds name the width their value range needs: 0..7 fits in 3 bits and 0..31 in 5,
// though both are declared on u8bit.
enum tfieldkind { f_byte, f_word, f_int64, f_bits3, f_bits5, f_char, f_double };

// Gives each test bare record tables to place fields in. Field types are owned by one shared
// static table and the record tables by a list, so a test body frees neither unless it takes a
// table off the list.
class Layout : public SymtableFixture {
 protected:
  // The base class goes first because it resets the symbol table state that the new static table
  // is created in. The settings are saved before a test can change the optimizer switches.
  void SetUp() override {
    SymtableFixture::SetUp();
    saved_settings_ = current_settings;
    types_ = create<tstaticsymtable>("Types", 0);
  }
  // Runs in the reverse order of SetUp: the tables whose fields refer to the types go before the
  // types, and the base class resets the symbol table state last.
  void TearDown() override {
    for (TSymtable* t : tables_) TSymtable::release(t);
    TSymtable::release(types_);
    current_settings = saved_settings_;
    SymtableFixture::TearDown();
  }

  // Returns the plain tdef pointer it was given, so a call can be nested in another; callers that
  // need the derived type cast it back.
  tdef* keep(tdef* def) {
    types_->add_definition(def);
    return def;
  }
  // Each call makes a new definition, so two fields of the same kind still have distinct type
  // objects.
  tdef* type_of(tfieldkind kind) {
    const auto v = constexprint_from_int64;
    switch (kind) {
      case f_byte:
        return keep(create<torddef>(u8bit, v(0), v(255), false));
      case f_word:
        return keep(create<torddef>(u16bit, v(0), v(65535), false));
      case f_int64:
        return keep(create<torddef>(s64bit, v(INT64_MIN), v(INT64_MAX), false));
      case f_bits3:
        return keep(create<torddef>(u8bit, v(0), v(7), false));
      case f_bits5:
        return keep(create<torddef>(u8bit, v(0), v(31), false));
      case f_char:
        return keep(create<torddef>(uchar, v(0), v(255), false));
      case f_double:
        return keep(create<tfloatdef>(s64real, false));
    }
    return nullptr;
  }

  // A positive mode limits field alignment to that many bytes, 0 sets no limit, and -1, -2 and -3
  // choose C, bit-packed and Macintosh layout. A test that releases a table itself must take it
  // out of tables_ first, or TearDown releases it again.
  trecordsymtable* record_table(std::int8_t mode, std::uint8_t align_min = 0, std::uint8_t max_c = 8) {
    auto* table = create<trecordsymtable>("R", mode, align_min, max_c);
    tables_.push_back(table);
    return table;
  }
  // Only enters the symbol in the table, which makes the table its owner. The offset comes later,
  // from insert_field or insert_field_list, or is set by hand.
  tfieldvarsym* field(TSymtable* table, const std::string& name, tdef* type) {
    tfieldvarsym* f = tfieldvarsymclass->construct(shortstring(name), vs_value, type, tvaroptions());
    table->insert_symbol(f, false);
    return f;
  }
  // The fields placed one by one, then the layout closed; their offsets.
  std::vector<std::int64_t> lay_out(tabstractrecordsymtable* table, const std::vector<tfieldkind>& kinds) {
    std::vector<std::int64_t> offsets;
    std::vector<tfieldvarsym*> fields;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      fields.push_back(field(table, "F" + std::to_string(i), type_of(kinds[i])));
      table->insert_field(fields.back(), vis_public);
    }
    // Closing rounds the size up to the record alignment; the field offsets are read afterwards,
    // so they are the final ones.
    table->align_record_size();
    for (tfieldvarsym* f : fields) offsets.push_back(f->field_offset);
    return offsets;
  }

  TSymtable* types_ = nullptr;
  std::vector<TSymtable*> tables_;

 private:
  tsettings saved_settings_;
};

TEST_F(Layout, OffsetsSizesAndAlignmentsOfEachMode) {
  struct testcase {
    const char* what;
    std::int8_t mode;
    // Matters to the C layout rows: with 4, the Int64 after a Byte starts at 4 instead of 8.
    std::uint8_t max_c;
    std::vector<tfieldkind> fields;
    std::vector<std::int64_t> offsets;  // bits in bit-packed records
    // In bytes, also for bit-packed rows, where 3 + 5 bits give 1.
    std::int64_t size;
    std::uint8_t alignment;
  };
  // In C layout limited to 4, the Int64 takes 4 to 11, the Word 12 and 13, and the end at 14
  // rounds up to 16. Bit-packed, the char starts right at bit 3 and ends at bit 11, so 2 bytes;
  // the double moves on to bit 8 and ends at bit 72. That record stays at 9 bytes despite its
  // alignment of 8.
  const testcase cases[] = {
      {"packing 1", 1, 8, {f_byte, f_int64}, {0, 1}, 9, 1},
      {"packing 8", 8, 8, {f_byte, f_int64}, {0, 8}, 16, 8},
      {"packing 2 limits the alignment", 2, 8, {f_byte, f_int64}, {0, 2}, 10, 2},
      {"no limit", 0, 8, {f_byte, f_word, f_int64}, {0, 2, 8}, 16, 8},
      {"C layout", -1, 8, {f_byte, f_int64, f_word}, {0, 8, 16}, 24, 8},
      {"C layout limited to 4", -1, 4, {f_byte, f_int64, f_word}, {0, 4, 12}, 16, 4},
      {"Macintosh layout", -3, 8, {f_byte, f_int64, f_byte}, {0, 2, 10}, 12, 2},
      {"bit-packed subranges", -2, 8, {f_bits3, f_bits5}, {0, 3}, 1, 1},
      {"bit-packed char after 3 bits", -2, 8, {f_bits3, f_char}, {0, 3}, 2, 1},
      {"bit-packed double after 3 bits", -2, 8, {f_bits3, f_double}, {0, 8}, 9, 8},
  };
  for (const testcase& c : cases) {
    trecordsymtable* table = record_table(c.mode, 0, c.max_c);
    EXPECT_EQ(lay_out(table, c.fields), c.offsets) << c.what;
    EXPECT_EQ(table->data_size, c.size) << c.what;
    EXPECT_EQ(table->record_alignment, c.alignment) << c.what;
  }
  EXPECT_TRUE(message_numbers().empty());
}

TEST_F(Layout, ThePaddingIsRecordedOnce) {
  trecordsymtable* table = record_table(0);
  lay_out(table, {f_int64, f_byte});
  EXPECT_EQ(table->data_size, 16);
  // The fields end at 9 and the alignment is 8, so 7 bytes fill the record up to 16.
  EXPECT_EQ(table->padding_size, 7);
  table->align_record_size();
  EXPECT_EQ(table->data_size, 16) << "closing twice changes nothing";
}

TEST_F(Layout, ReorderingFillsGapsOnlyWhenAllowedAndSwitchedOn) {
  struct testcase {
    bool may_reorder;
    bool switched_on;
    std::vector<std::int64_t> offsets;  // of Byte, Int64, Byte as declared
    std::int64_t size;
  };
  // Reordered, the Int64 goes to 0 and the Bytes to 8 and 9, and the end at 10 rounds up to 16. In
  // declared order the last Byte sits at 16, and 17 rounds up to 24.
  const testcase cases[] = {
      {true, true, {8, 0, 9}, 16},
      {true, false, {0, 8, 16}, 24},
      {false, true, {0, 8, 16}, 24},
  };
  for (const testcase& c : cases) {
    // Both branches set the switch explicitly, since the settings carry over from one case to the
    // next.
    if (c.switched_on)
      current_settings.optimizer_switches.include(cs_opt_reorder_fields);
    else
      current_settings.optimizer_switches.exclude(cs_opt_reorder_fields);
    trecordsymtable* table = record_table(8);
    std::vector<tfieldvarsym*> declared = {field(table, "A", type_of(f_byte)), field(table, "B", type_of(f_int64)),
                                           field(table, "C", type_of(f_byte))};
    TKZList list;
    for (tfieldvarsym* f : declared) list.append(f);
    table->insert_field_list(&list, c.may_reorder);
    table->align_record_size();
    std::vector<std::int64_t> offsets;
    // Read through the declared order, so the check doesn't depend on how insertion leaves the
    // list.
    for (tfieldvarsym* f : declared) offsets.push_back(f->field_offset);
    EXPECT_EQ(offsets, c.offsets) << c.may_reorder << c.switched_on;
    EXPECT_EQ(table->data_size, c.size) << c.may_reorder << c.switched_on;
  }
}

TEST_F(Layout, GapsTakeTheBestFittingLaterField) {
  current_settings.optimizer_switches.include(cs_opt_reorder_fields);
  trecordsymtable* table = record_table(8);
  // Sorted: Int64, Int64, Word, Byte, Byte; the gap after the first Byte
  // cannot take the Word, so the second Byte fills it.
  tfieldvarsym* a = field(table, "A", type_of(f_byte));
  tfieldvarsym* b = field(table, "B", type_of(f_word));
  tfieldvarsym* c = field(table, "C", type_of(f_byte));
  TKZList list;
  for (tfieldvarsym* f : {a, b, c}) list.append(f);
  table->insert_field_list(&list, true);
  // The Word needs an even offset and goes first; the two Bytes follow it in declared order at 2
  // and 3.
  EXPECT_EQ(b->field_offset, 0);
  EXPECT_EQ(a->field_offset, 2);
  EXPECT_EQ(c->field_offset, 3);
  EXPECT_TRUE(internal_errors.empty());
}

TEST_F(Layout, BitPackedRecordsAreNotReordered) {
  current_settings.optimizer_switches.include(cs_opt_reorder_fields);
  trecordsymtable* table = record_table(-2);
  tfieldvarsym* a = field(table, "A", type_of(f_bits3));
  tfieldvarsym* b = field(table, "B", type_of(f_double));
  TKZList list;
  list.append(a);
  list.append(b);
  // Reordering is both allowed and switched on here, so only the bit-packed mode keeps the fields
  // as declared.
  EXPECT_EQ(internal_error_of([&] { table->insert_field_list(&list, true); }), 0);
  EXPECT_EQ(a->field_offset, 0);
  // Bits, not bytes: the double starts at the next byte boundary after the 3 bits.
  EXPECT_EQ(b->field_offset, 8);
}

TEST_F(Layout, OversizedFieldsAreReportedAndSaturate) {
  trecordsymtable* table = record_table(1);
  // Packing 1 adds no alignment gaps, so the sizes alone drive the offsets to the limit.
  tdef* huge = keep(create<tlayoutdef>(recorddef, max_asizeint));
  // Two such fields pass the 64-bit offsets, three the i386 build's.
  const int count = build_pointer_size == 8 ? 2 : 3;
  tfieldvarsym* last = nullptr;
  for (int i = 0; i < count; ++i) {
    last = field(table, "F" + std::to_string(i), huge);
    table->insert_field(last, vis_public);
  }
  const std::vector<std::int32_t> numbers = message_numbers();
  // Searched for anywhere in the list, so other messages may accompany it.
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), 5040), numbers.end());
  EXPECT_EQ(last->field_offset, max_asizeint);
  // A size that wrapped around on overflow would be smaller than the offset.
  EXPECT_GE(table->data_size, last->field_offset);
}

TEST_F(Layout, MisuseIsAnInternalError) {
  trecordsymtable* table = record_table(8);
  trecordsymtable* other = record_table(8);
  tfieldvarsym* stranger = field(other, "S", type_of(f_byte));
  // The field's owner is the other table, and a table places only its own symbols.
  EXPECT_EQ(internal_error_of([&] { table->insert_field(stranger, vis_public); }), 200602031);
  tfieldvarsym* placed = field(table, "P", type_of(f_byte));
  table->insert_field(placed, vis_public);
  // The first call placed the field; placing it again is refused.
  EXPECT_EQ(internal_error_of([&] { table->insert_field(placed, vis_public); }), 200602032);
}

TEST_F(Layout, FieldsTakeOverManagementOperatorsAndLoseRegisters) {
  trecordsymtable* inner = record_table(8);
  // One operator is declared by the inner record itself, the other only marked as needed. Both
  // must reach the outer record.
  inner->add_own_management_operator(mop_initialize);
  inner->management_operators.include(mop_finalize);
  auto* inner_def = static_cast<tlayoutdef*>(keep(create<tlayoutdef>(recorddef, 8)));
  inner_def->members = inner;
  trecordsymtable* outer = record_table(8);
  tfieldvarsym* f = field(outer, "F", type_of(f_byte));
  // Starts as a register candidate so that the reset to vr_none by insert_field shows.
  f->var_regable = vr_intreg;
  outer->insert_field(f, vis_private);
  EXPECT_EQ(f->var_regable, vr_none);
  EXPECT_EQ(f->visibility, vis_private);
  // The operators are found through inner_def's member table, which symtable_of_kind hands out for
  // gs_record.
  outer->insert_field(field(outer, "G", inner_def), vis_public);
  EXPECT_TRUE(outer->management_operators.contains(mop_initialize));
  EXPECT_TRUE(outer->management_operators.contains(mop_finalize));
}

TEST_F(Layout, VariantPartsArePlacedAtTheirOffset) {
  trecordsymtable* table = record_table(8);
  lay_out(table, {f_byte});
  trecordsymtable* variant = record_table(8);
  tfieldvarsym* first = field(variant, "X", type_of(f_int64));
  tfieldvarsym* second = field(variant, "Y", type_of(f_word));
  variant->insert_field(first, vis_public);
  variant->insert_field(second, vis_public);
  tdef* nested = create<tlayoutdef>(recorddef, 4);
  variant->add_definition(nested);
  const std::int64_t size_before = table->data_size;
  // Inside the variant table X is at 0 and Y at 8; the move adds 8 to each. The symbols and the
  // nested definition change owner to the receiving table.
  table->insert_variant_part(variant, 8);
  EXPECT_EQ(first->field_offset, 8);
  EXPECT_EQ(second->field_offset, 16);
  EXPECT_TRUE(first->var_options.contains(vo_is_first_field));
  EXPECT_FALSE(second->var_options.contains(vo_is_first_field));
  EXPECT_EQ(first->owner, table);
  EXPECT_EQ(table->find_plain("X"), first);
  EXPECT_EQ(nested->owner, table);
  EXPECT_EQ(table->data_size, size_before) << "the caller sets the size of the variants";
  // Was 1 with only the Byte; the Int64 of the variant raises it.
  EXPECT_EQ(table->record_alignment, 8);
  // The variant table lets go without freeing what moved.
  tables_.erase(std::find(tables_.begin(), tables_.end(), variant));
  TSymtable::release(variant);
  EXPECT_EQ(table->find_plain("Y"), second);
  // Offset 9 lies within X, which starts at 8, so the next field to start is Y at 16. No field
  // starts at 17 or later, though Y still covers that byte.
  EXPECT_EQ(table->field_at_or_after_offset(9), second);
  EXPECT_EQ(table->field_at_or_after_offset(17), nullptr);
}

// A record with a variant part has overlapping fields: no single field and
// no field "at" an offset.
TEST_F(Layout, VariantPartsMarkTheirRecord) {
  trecorddef* rec = crecorddef->construct("TVar", create<trecordsymtable>("TVar", 8, 0, 8));
  keep(rec);
  trecordsymtable* variant = record_table(8);
  variant->insert_field(field(variant, "X", type_of(f_int64)), vis_public);
  // The record has no fields of its own, so X is its only field and the variant part alone makes
  // the answers below differ.
  rec->member_table->insert_variant_part(variant, 0);
  tables_.erase(std::find(tables_.begin(), tables_.end(), variant));
  TSymtable::release(variant);
  EXPECT_TRUE(rec->member_table->has_variant_parts);
  tdef* found = nullptr;
  EXPECT_FALSE(rec->member_table->single_field_type(found)) << "one field, but in a variant part";
  EXPECT_EQ(internal_error_of([&] { rec->member_table->field_at_or_after_offset(0); }), 2014090403);
}

// The fields that need a management operator, at any depth of nested
// records, with their offsets from the outer record.
TEST_F(Layout, OperatorFieldsAreListedWithTheirOffsets) {
  // TInner declares Initialize.
  trecorddef* inner = crecorddef->construct("TInner", create<trecordsymtable>("TInner", 8, 0, 8));
  keep(inner);
  inner->record_table()->add_own_management_operator(mop_initialize);
  auto* init = create<tprocsym>(shortstring("$initialize"));
  inner->member_table->insert_symbol(init, false);
  tprocdef* op = tprocdef::construct(1, false);
  op->routine_kind = potype_operator;
  inner->member_table->add_definition(op);
  // The routine is reached through the overloads of the $initialize symbol, and is what the
  // listing must return for each TInner field.
  init->overloads->append(op);
  // TMid holds a TInner at 4; TOuter a byte, a TInner at 8, a TMid at 16.
  trecorddef* mid = crecorddef->construct("TMid", create<trecordsymtable>("TMid", 8, 0, 8));
  keep(mid);
  tfieldvarsym* mid_inner = field(mid->member_table, "I", inner);
  // The fields here get their offsets by hand and never pass through insert_field, so the
  // operators it would take over are marked by hand too.
  mid->member_table->management_operators.include(mop_initialize);
  mid_inner->field_offset = 4;
  trecordsymtable* outer = record_table(8);
  outer->management_operators.include(mop_initialize);
  field(outer, "A", type_of(f_byte))->field_offset = 0;
  field(outer, "B", inner)->field_offset = 8;
  field(outer, "C", mid)->field_offset = 16;

  auto listed = [&](tmanagementoperator which) {
    TKZList list;
    outer->list_operator_fields(which, &list);
    std::vector<std::pair<tdef*, std::int64_t>> pairs;
    for (std::int32_t i = 0; i < list.count; ++i) {
      // The caller owns the listed items, so each is deleted once its values are copied.
      auto* item = static_cast<tmanagementoperatorfield*>(list.item_at(i));
      pairs.emplace_back(item->routine, item->offset);
      delete item;
    }
    return pairs;
  };
  // B gives 8 directly; C gives 16 plus the 4 of the TInner inside TMid, so 20. The Byte adds
  // nothing.
  const std::vector<std::pair<tdef*, std::int64_t>> expected = {{op, 8}, {op, 20}};
  EXPECT_EQ(listed(mop_initialize), expected);
  EXPECT_EQ(listed(mop_initialize), expected) << "the second answer comes from the first";
  EXPECT_TRUE(listed(mop_finalize).empty()) << "an operator the record does not need";
  EXPECT_TRUE(listed(mop_none).empty());
  EXPECT_EQ(internal_error_of([&] { outer->list_operator_fields(mop_initialize, nullptr); }), 2018082301);
}

TEST_F(Layout, SingleFieldThroughArraysOfOneElementAndRecords) {
  trecordsymtable* inner = record_table(8);
  tdef* dbl = type_of(f_double);
  inner->insert_field(field(inner, "D", dbl), vis_public);
  auto* inner_def = static_cast<tlayoutdef*>(keep(create<tlayoutdef>(recorddef, 8)));
  inner_def->members = inner;
  auto make_array = [&](asizeint high) {
    // Bounds 0 to high give high + 1 elements: make_array(0) holds one, make_array(1) two.
    auto* a = create<tarraydef>(0, high, type_of(f_byte));
    keep(a);
    a->assign_element_def(inner_def);
    return a;
  };

  trecordsymtable* outer = record_table(8);
  outer->insert_field(field(outer, "A", make_array(0)), vis_public);
  tdef* found = nullptr;
  EXPECT_TRUE(outer->single_field_type(found));
  // The search goes through the array's one element and the inner record down to the Double.
  EXPECT_EQ(found, dbl);

  trecordsymtable* two_elements = record_table(8);
  two_elements->insert_field(field(two_elements, "A", make_array(1)), vis_public);
  EXPECT_FALSE(two_elements->single_field_type(found));

  trecordsymtable* two_fields = record_table(8);
  lay_out(two_fields, {f_byte, f_byte});
  EXPECT_FALSE(two_fields->single_field_type(found));

  trecordsymtable* empty = record_table(8);
  // No field at all is not a single field either.
  EXPECT_FALSE(empty->single_field_type(found));
}

}  // namespace
