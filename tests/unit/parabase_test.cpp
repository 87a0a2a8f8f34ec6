// Tests of parameter locations: part lists, copies, conversion to operand
// locations, the stored form in compiled-unit entries and parameter order.
#include "codegen/parabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "codegen_fixture.h"
#include "entryfile_fixture.h"
#include "symbols/symsym.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;
using testing_entryfile::bytes;

// The byte size is stored in as many bytes as a target pointer has, so the offsets of the fields
// behind it depend on this width. With 8-byte pointers the reference starts at byte 2 + 8 = 10 of
// the entry, with 4-byte ones at byte 6.
constexpr std::size_t address_width = build_pointer_size;

// Appends at the end of p's list, so the order of calls is the order of the parts. The returned
// part belongs to p and goes when p's parts are cleared; its def stays as append_part set it.
TCGParaLocation* add_register_part(TCGPara& p, TCgSize size, TCGLoc loc, TRegister r, std::int8_t shift) {
  TCGParaLocation* part = p.append_part();
  part->size = size;
  part->loc = loc;
  part->register_ = r;
  part->shiftval = shift;
  return part;
}

TCGParaLocation* add_memory_part(TCGPara& p, TCgSize size, TRegister base, std::int64_t offset) {
  TCGParaLocation* part = p.append_part();
  part->size = size;
  part->loc = LOC_REFERENCE;
  part->reference.base = base;
  part->reference.offset = offset;
  return part;
}

class ParaUnitFileTest : public testing_entryfile::EntryFileFixture {
 protected:
  // Writes p as the one entry of a file, under the number 40 that the reading side checks. The
  // entry has to be completed before the header is stored, and the file object is freed before the
  // file is opened again. The path is the same on each call, so a test holds one such file at a
  // time.
  std::string write_para(const TCGPara& p) {
    Tcompilerqxufile* f = create<Tcompilerqxufile>(path("para.qxu"));
    EXPECT_TRUE(f->open_for_writing());
    p.write_to_unit_file(*f);
    f->complete_entry(40);
    f->store_header();
    EXPECT_FALSE(f->error);
    free_object(f);
    return path("para.qxu");
  }

  // The bytes of the single entry: everything after its 5-byte head up to
  // the end entry that store_header leaves.
  bytes entry_bytes(const std::string& file) {
    Tcompilerqxufile* f = create<Tcompilerqxufile>(file);
    EXPECT_TRUE(f->open_for_reading());
    EXPECT_EQ(f->next_entry(), 40);
    // The buffer takes its length from the entry itself, so a size check on the result also
    // notices stored bytes that no field accounts for.
    bytes b(static_cast<std::size_t>(f->entry_size()));
    f->read_bytes(b.data(), f->entry_size());
    free_object(f);
    return b;
  }
};

TEST_F(ParaUnitFileTest, LocationSurvivesTheRoundTrip) {
  TCGPara p;
  p.alignment = 8;
  p.size = OS_128;
  p.byte_size = 16;
  p.def_reference.data_index = 7;
  p.temporary = true;
  // The shift here and the memory offset below are negative, and the offset needs four bytes, so
  // losing a sign or the upper bytes in the stored form would show in the comparisons after
  // loading.
  add_register_part(p, OS_64, LOC_REGISTER, make_register(R_INTREGISTER, 3, R_SUBQ), -32);
  add_register_part(p, OS_F64, LOC_CMMREGISTER, make_register(R_MMREGISTER, 1, R_SUBQ), 0);
  add_memory_part(p, OS_32, make_register(R_INTREGISTER, 2, R_SUBQ), -0x12345678);
  p.append_part()->loc = LOC_VOID;
  std::string file = write_para(p);

  Tcompilerqxufile* f = create<Tcompilerqxufile>(file);
  ASSERT_TRUE(f->open_for_reading());
  ASSERT_EQ(f->next_entry(), 40);
  TCGPara q;
  add_register_part(q, OS_8, LOC_REGISTER, 1, 0);  // loading replaces old parts
  q.load_from_unit_file(*f);
  EXPECT_FALSE(f->error);
  EXPECT_TRUE(f->at_end_of_entry());
  free_object(f);

  EXPECT_EQ(q.alignment, 8);
  EXPECT_EQ(q.size, OS_128);
  EXPECT_EQ(q.byte_size, 16);
  EXPECT_EQ(q.def_reference.data_index, 7);
  // The source was marked temporary, but the mark does not come back from the stored form.
  EXPECT_FALSE(q.temporary);
  ASSERT_EQ(q.part_count(), 4);
  const TCGParaLocation* a = q.first_part;
  const TCGParaLocation* b = a->next;
  const TCGParaLocation* c = b->next;
  const TCGParaLocation* d = c->next;
  EXPECT_EQ(a->size, OS_64);
  EXPECT_EQ(a->loc, LOC_REGISTER);
  EXPECT_EQ(a->register_, make_register(R_INTREGISTER, 3, R_SUBQ));
  EXPECT_EQ(a->shiftval, -32);
  EXPECT_EQ(b->loc, LOC_CMMREGISTER);
  EXPECT_EQ(b->register_, make_register(R_MMREGISTER, 1, R_SUBQ));
  EXPECT_EQ(c->loc, LOC_REFERENCE);
  EXPECT_EQ(c->size, OS_32);
  EXPECT_EQ(c->reference.base, make_register(R_INTREGISTER, 2, R_SUBQ));
  EXPECT_EQ(c->reference.offset, -0x12345678);
  EXPECT_EQ(d->loc, LOC_VOID);
  EXPECT_EQ(d->next, nullptr);
  // Loading restores no type for a part, so a def that is needed has to be set afterwards.
  for (const TCGParaLocation* part = q.first_part; part != nullptr; part = part->next) EXPECT_EQ(part->def, nullptr);
}

TEST_F(ParaUnitFileTest, VoidPartLayout) {
  TCGPara p;
  p.alignment = 4;
  p.size = OS_NO;
  p.byte_size = 0;
  // Four different bytes, so that a swapped byte order or a shifted field cannot pass for the
  // right value.
  p.def_reference.data_index = 0x01020304;
  p.append_part()->loc = LOC_VOID;
  bytes b = entry_bytes(write_para(p));
  // alignment, size, byte size, reference, count, then the part's size and kind
  ASSERT_EQ(b.size(), 2 + address_width + 4 + 1 + 2);
  EXPECT_EQ(b[0], 4);
  EXPECT_EQ(b[1], OS_NO);
  // With 8-byte pointers the reference fills bytes 10 to 13, the count is byte 14, and the part's
  // size and kind are bytes 15 and 16, which makes 17 bytes in all. A void part adds nothing after
  // its kind.
  EXPECT_EQ(testing_entryfile::int32_at(b, 2 + address_width), 0x01020304);
  EXPECT_EQ(b[2 + address_width + 4], 1);
  EXPECT_EQ(b[2 + address_width + 5], OS_NO);
  EXPECT_EQ(b[2 + address_width + 6], LOC_VOID);
}

TEST_F(ParaUnitFileTest, KindsWithoutStoredFormStop) {
  for (TCGLoc kind : {LOC_MMXREGISTER, LOC_CONSTANT, LOC_CREFERENCE}) {
    SCOPED_TRACE(static_cast<int>(kind));
    Tcompilerqxufile* f = create<Tcompilerqxufile>(path("bad.qxu"));
    ASSERT_TRUE(f->open_for_writing());
    TCGPara p;
    p.def_reference.data_index = 0;
    p.append_part()->loc = kind;
    // The refusal comes while the part is being written, so the entry is not completed and no
    // header is stored; the file object is simply freed.
    EXPECT_EQ(internal_error_of([&] { p.write_to_unit_file(*f); }), 2010053115);
    free_object(f);
  }
}

TEST_F(ParaUnitFileTest, LoadingAnUnknownKindStops) {
  TCGPara p;
  // A pattern to search the raw file for. It is stored low byte first and so appears as 5D 5C 5B
  // 5A.
  p.def_reference.data_index = 0x5A5B5C5D;
  p.append_part()->loc = LOC_VOID;
  std::string file = write_para(p);
  // The part's kind follows the reference, the count and the part's size.
  bytes raw = file_bytes(file);
  const std::uint8_t mark[] = {0x5D, 0x5C, 0x5B, 0x5A};
  auto at = std::search(raw.begin(), raw.end(), std::begin(mark), std::end(mark));
  ASSERT_NE(at, raw.end());
  // Counted from the start of the pattern, bytes 0 to 3 are the reference, byte 4 is the count,
  // byte 5 the part's size and byte 6 its kind. Checking the old value first proves that the patch
  // hits the kind.
  ASSERT_EQ(at[6], LOC_VOID);
  at[6] = LOC_CONSTANT;
  put_file_bytes(file, raw);

  Tcompilerqxufile* f = create<Tcompilerqxufile>(file);
  ASSERT_TRUE(f->open_for_reading());
  ASSERT_EQ(f->next_entry(), 40);
  TCGPara q;
  EXPECT_EQ(internal_error_of([&] { q.load_from_unit_file(*f); }), 2010051301);
  free_object(f);
}

// An operand size beyond the sizes, of the location or of a part, is bad
// data: the file's error flag is set and no size is taken from the byte.
TEST_F(ParaUnitFileTest, OperandSizesOutOfRangeAreBadData) {
  TCGPara p;
  p.size = OS_32;
  p.def_reference.data_index = 0x5A5B5C5D;
  add_register_part(p, OS_64, LOC_REGISTER, make_register(R_INTREGISTER, 3, R_SUBQ), 0);
  const std::string file = write_para(p);
  const bytes sound = file_bytes(file);
  const std::uint8_t mark[] = {0x5D, 0x5C, 0x5B, 0x5A};
  const auto reference_at = static_cast<std::size_t>(
      std::search(sound.begin(), sound.end(), std::begin(mark), std::end(mark)) - sound.begin());
  ASSERT_LT(reference_at, sound.size());
  // The byte size lies directly before the reference and the location's size one byte before that.
  // Behind the reference's four bytes comes the count, then the part's size. With 8-byte pointers
  // and the reference at r, the two positions are r - 9 and r + 5.
  const std::size_t location_size_at = reference_at - address_width - 1;
  const std::size_t part_size_at = reference_at + 5;
  ASSERT_EQ(sound[location_size_at], OS_32);
  ASSERT_EQ(sound[part_size_at], OS_64);

  struct Case {
    std::size_t at;
    std::uint8_t value;
    bool bad;
  };
  // TCgSize_count - 1 is the last value accepted and TCgSize_count the first one refused. 0xFF and
  // 0x80 would be negative if the byte were read as signed, and could then slip past a check of
  // the upper bound alone.
  const Case cases[] = {
      {location_size_at, static_cast<std::uint8_t>(TCgSize_count - 1), false},
      {location_size_at, static_cast<std::uint8_t>(TCgSize_count), true},
      {location_size_at, 0xFF, true},
      {part_size_at, static_cast<std::uint8_t>(TCgSize_count), true},
      {part_size_at, 0x80, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "byte " << c.at << " = " << int{c.value});
    // Each case starts again from the unpatched bytes, so exactly one byte is changed at a time.
    bytes raw = sound;
    raw[c.at] = c.value;
    put_file_bytes(file, raw);
    Tcompilerqxufile* f = create<Tcompilerqxufile>(file);
    ASSERT_TRUE(f->open_for_reading());
    ASSERT_EQ(f->next_entry(), 40);
    TCGPara q;
    q.load_from_unit_file(*f);
    EXPECT_EQ(f->error, c.bad);
    // These checks hold for good and bad bytes alike: after an error the sizes are still valid
    // enumerators and the part is still in the list.
    EXPECT_LT(static_cast<std::size_t>(q.size), TCgSize_count);
    ASSERT_NE(q.first_part, nullptr);
    EXPECT_LT(static_cast<std::size_t>(q.first_part->size), TCgSize_count);
    free_object(f);
  }
}

TEST(ParaLocationTest, CopyIsIndependentAndNotTemporary) {
  TCGPara p;
  p.temporary = true;
  p.alignment = 8;
  p.size = OS_64;
  p.byte_size = 8;
  p.def_reference.data_index = 3;
  add_register_part(p, OS_32, LOC_REGISTER, 5, 0);
  add_memory_part(p, OS_32, 6, 16);
  TCGPara c;
  p.copy(c);
  EXPECT_FALSE(c.temporary);
  // The copy does not take over p's index 3 but has -1.
  EXPECT_EQ(c.def_reference.data_index, -1);
  EXPECT_EQ(c.alignment, 8);
  EXPECT_EQ(c.size, OS_64);
  EXPECT_EQ(c.byte_size, 8);
  ASSERT_EQ(c.part_count(), 2);
  EXPECT_NE(c.first_part, p.first_part);
  EXPECT_EQ(c.first_part->register_, 5u);
  EXPECT_EQ(c.first_part->next->reference.offset, 16);
  // Clearing the copy also resets its size. If the two lists shared nodes, p would lose its parts
  // here.
  c.clear_parts();
  EXPECT_EQ(c.first_part, nullptr);
  EXPECT_EQ(c.size, OS_NO);
  ASSERT_EQ(p.part_count(), 2);
  EXPECT_EQ(p.first_part->next->reference.base, 6u);
}

TEST(ParaLocationTest, ClearIfTemporaryFollowsTheFlag) {
  for (bool temporary : {false, true}) {
    TCGPara p;
    p.temporary = temporary;
    p.size = OS_32;
    add_register_part(p, OS_32, LOC_REGISTER, 1, 0);
    p.clear_if_temporary();
    EXPECT_EQ(p.part_count(), temporary ? 0 : 1);
    EXPECT_EQ(p.temporary, temporary);
  }
}

TEST(ParaLocationTest, SinglePartCheck) {
  TCGPara p;
  EXPECT_EQ(internal_error_of([&] { p.require_single_part(); }), 200408161);
  add_register_part(p, OS_32, LOC_REGISTER, 1, 0);
  // The helper gives 0 when the call raises no internal error.
  EXPECT_EQ(internal_error_of([&] { p.require_single_part(); }), 0);
  add_register_part(p, OS_32, LOC_REGISTER, 2, 0);
  EXPECT_EQ(internal_error_of([&] { p.require_single_part(); }), 200408162);
}

TEST(ParaLocationTest, ToLocationDescribesTheFirstPart) {
  TCGPara p;
  tlocation l;
  EXPECT_EQ(internal_error_of([&] { p.to_location(l); }), 200408205);

  p.size = OS_128;
  p.alignment = 16;
  add_register_part(p, OS_64, LOC_REGISTER, 9, 0);
  add_register_part(p, OS_64, LOC_REGISTER, 10, 0);
  p.to_location(l);
  EXPECT_EQ(l.kind, LOC_REGISTER);
  // The size is that of the whole location, although the register is that of the first part alone.
  // Register 10 of the second part does not reach register_high, so the result by itself does not
  // describe a split value.
  EXPECT_EQ(l.size, OS_128);
  EXPECT_EQ(l.register_, 9u);
  EXPECT_EQ(l.register_high, 0u);

  TCGPara m;
  m.size = OS_32;
  m.alignment = 4;
  add_memory_part(m, OS_32, 7, -24);
  // l still holds the register form from above, so the conversion has to set the memory fields
  // afresh. The alignment comes from the location, not from the part.
  m.to_location(l);
  EXPECT_EQ(l.kind, LOC_REFERENCE);
  EXPECT_EQ(l.reference.base, 7u);
  EXPECT_EQ(l.reference.offset, -24);
  EXPECT_EQ(l.reference.alignment, 4);
  EXPECT_EQ(l.reference.index, 0u);

  // A read-only register kind carries no register into the location.
  TCGPara c;
  c.size = OS_32;
  add_register_part(c, OS_32, LOC_CREGISTER, 4, 0);
  c.to_location(l);
  EXPECT_EQ(l.kind, LOC_CREGISTER);
  EXPECT_EQ(l.register_, 0u);
}

TEST(ParaListTest, SortsByParameterNumber) {
  struct Case {
    std::vector<std::uint16_t> numbers;
    std::vector<std::uint16_t> sorted;
  };
  // Parameter numbers are unsigned 16-bit values. 65535 has to sort last; a signed comparison
  // would take it for -1 and put it before 0.
  const Case cases[] = {
      {{10}, {10}},
      {{30, 10, 20}, {10, 20, 30}},
      {{65535, 1, 20, 0}, {0, 1, 20, 65535}},
  };
  for (const Case& c : cases) {
    tparalist list(true);
    for (std::uint16_t n : c.numbers) list.append(create<tparavarsym>("P", n, vs_value, nullptr, tvaroptions()));
    list.sort_parameters();
    std::vector<std::uint16_t> got;
    for (std::int32_t i = 0; i < list.item_count(); ++i)
      got.push_back(static_cast<tparavarsym*>(list.item_at(i))->para_number);
    EXPECT_EQ(got, c.sorted);
  }
}

}  // namespace
}  // namespace qxc
