// Tests of the OMF records: the index and checksum encodings, the record
// layouts that split lists or set size bits, every record kind encoded,
// decoded and encoded again to the same bytes, the fixup sub-records and
// their threads, the refused inputs, and the library dictionary hash.
#if defined(QXC_CPU_I386)
#include "formats/omfbase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codegen_fixture.h"
#include "driver/classes/cstreams.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;
using omfbytes = std::vector<std::uint8_t>;

// The whole record: type, length and data.
omfbytes omf_record_bytes(const TOmfRawRecord& raw) {
  // The stored length counts the data and the checksum but not the three header bytes, so the
  // whole record ends at 3 + length. A THEADR for "A" has length 3 and gives 6 bytes.
  return omfbytes(raw.raw_data.begin(), raw.raw_data.begin() + 3 + raw.record_length());
}

// A raw record holding the bytes (type, length and data).
void omf_load(TOmfRawRecord& raw, const omfbytes& bytes) {
  // Clearing first leaves zeros behind the record, so a decoder that reads too far meets no
  // remains of an earlier one. The bytes must bring their own length and checksum, as neither is
  // worked out here, and they must fit the buffer.
  raw.raw_data.fill(0);
  std::copy(bytes.begin(), bytes.end(), raw.raw_data.begin());
}

// The cast keeps the sum modulo 256. A record with a computed checksum therefore gives 0, which is
// what the callers test for.
std::uint8_t omf_sum(const omfbytes& bytes) {
  std::uint8_t sum = 0;
  for (std::uint8_t b : bytes) sum = static_cast<std::uint8_t>(sum + b);
  return sum;
}

// Decodes the raw record into a record of the kind.
template <class R>
void omf_decode(TOmfRawRecord& raw) {
  // The record has only its default fields, so this serves as a ready action for kinds that need
  // no list. PUBDEF and LINNUM decode into a list the caller supplies and have their own lambdas
  // in the fault table.
  R record;
  record.decode_from(raw);
}

// Creating the element with the list as its first argument is what enters it there; no separate
// add follows. The order of the calls is the order in which the names are encoded.
TOmfPublicNameElement* omf_public(TKZHashObjectList& list, const char* name, std::uint32_t offset, bool local,
                                  std::uint32_t type_index = 0) {
  auto* element = create<TOmfPublicNameElement>(&list, shortstring(name));
  element->public_offset = offset;
  element->is_local = local;
  element->type_index = type_index;
  return element;
}

// Each value is written at data offset 5, compared byte by byte, and read back from the same
// place. Both directions return the offset after the index, which is how callers step through a
// record.
TEST(OmfRawRecord, IndexesTakeOneByteBelow128AndTwoWithTheHighBitUpTo32767) {
  struct index_case {
    std::uint32_t value;
    omfbytes bytes;
  };
  // The cases sit on both sides of the switch to two bytes. 300 is 0x012C: the high byte 0x01 gets
  // the flag bit 0x80 and becomes 0x81, then the low byte 0x2C follows. 32767 fills all 15 value
  // bits.
  const std::vector<index_case> cases = {
      {0, {0x00}}, {127, {0x7F}}, {128, {0x80, 0x80}}, {300, {0x81, 0x2C}}, {32767, {0xFF, 0xFF}}};
  for (const index_case& c : cases) {
    TOmfRawRecord raw;
    const std::int32_t next = raw.write_index_at(5, c.value);
    EXPECT_EQ(next, 5 + static_cast<std::int32_t>(c.bytes.size())) << c.value;
    // Data offset 5 is buffer offset 8, because three header bytes come before the data.
    EXPECT_EQ(omfbytes(raw.raw_data.begin() + 8, raw.raw_data.begin() + 8 + next - 5), c.bytes) << c.value;
    // Reading checks against the record length, so it has to be set before read_index_at. The
    // extra byte is the place of the checksum.
    raw.set_record_length(static_cast<std::uint16_t>(next + 1));
    // The start value lies above the largest index, so a read that left it untouched could not
    // pass.
    std::uint32_t read = 99999;
    EXPECT_EQ(raw.read_index_at(5, read), next) << c.value;
    EXPECT_EQ(read, c.value);
  }
  TOmfRawRecord raw;
  // 32768 needs a sixteenth bit, and that bit is already used as the flag for the two-byte form.
  EXPECT_EQ(internal_error_of([&] { raw.write_index_at(0, 32768); }), 2015040303);
}

TEST(OmfRawRecord, TheChecksumMakesTheRecordSumToZeroAndAZeroChecksumIsAlwaysAccepted) {
  TOmfRecord_THEADR header;
  header.module_name = "A";
  TOmfRawRecord raw;
  header.encode_to(raw);
  const omfbytes bytes = omf_record_bytes(raw);
  // Type, two length bytes, the name's length byte and character, the checksum.
  ASSERT_EQ(bytes.size(), 6u);
  EXPECT_EQ(bytes[0], 0x80);
  EXPECT_EQ(raw.record_length(), 3);
  EXPECT_EQ(bytes[3], 1);
  EXPECT_EQ(bytes[4], 'A');
  EXPECT_EQ(omf_sum(bytes), 0) << "with the checksum";
  // Worked out: 0x80 + 3 + 1 + 0x41 is 0xC5, and 0x100 - 0xC5 gives the checksum 0x3B.
  EXPECT_EQ(bytes[5], static_cast<std::uint8_t>(0x100 - ((0x80 + 3 + 1 + 'A') & 0xFF)));
  EXPECT_TRUE(raw.verify_checksum());

  // 'B' is one more than 'A', so the sum of the record becomes 1 instead of 0.
  raw.raw_data[4] = 'B';
  EXPECT_FALSE(raw.verify_checksum()) << "a changed byte is seen";
  // Zero stands for "not computed". The record still holds the changed byte and is accepted all
  // the same, so a zero checksum gives no protection against damage.
  raw.set_checksum(0);
  EXPECT_TRUE(raw.verify_checksum()) << "no checksum was computed";

  TOmfRawRecord empty;
  empty.set_record_type(0x80);
  // The checksum is the last byte the length counts, so a record of length 0 has no place for one.
  // Setting it must do nothing, and reading it gives 0.
  empty.set_record_length(0);
  empty.set_checksum(0x55);
  EXPECT_EQ(empty.checksum(), 0);
  EXPECT_EQ(empty.raw_data[3], 0) << "nothing is written into a record of length 0";
}

TEST(OmfRawRecord, ReadsFromStreamsAndArraysTheWholeRecordAndAShortStreamFails) {
  TOmfRecord_THEADR header;
  header.module_name = "prog";
  TOmfRawRecord raw;
  header.encode_to(raw);
  const omfbytes bytes = omf_record_bytes(raw);

  auto* stream = create<TCMemoryStream>();
  raw.write_to_stream(*stream);
  EXPECT_EQ(stream->size(), static_cast<std::int32_t>(bytes.size()));
  // Writing leaves the stream position at the end, so it has to go back before the record can be
  // read.
  stream->move_to_position(0);
  TOmfRawRecord back;
  EXPECT_TRUE(back.read_from_stream(*stream));
  EXPECT_EQ(omf_record_bytes(back), bytes);

  // The three header bytes are whole here, but the length they announce is one byte more than the
  // stream still holds.
  stream->resize_to(static_cast<std::int32_t>(bytes.size()) - 1);
  stream->move_to_position(0);
  TOmfRawRecord cut;
  EXPECT_FALSE(cut.read_from_stream(*stream)) << "a record cut short";
  // Two bytes are less than the header, so the failure comes before any length is known.
  stream->resize_to(2);
  stream->move_to_position(0);
  EXPECT_FALSE(cut.read_from_stream(*stream)) << "a header cut short";
  free_object(stream);

  auto* array = create<tdynamicarray>(16);
  // Two copies are appended so that the read below can start in the middle of the array. This
  // shows that it begins at the current position and not at the front.
  raw.write_to_dynamic_array(*array);
  raw.write_to_dynamic_array(*array);
  EXPECT_EQ(array->total_size(), 2 * bytes.size());
  array->seek_to(static_cast<std::uint32_t>(bytes.size()));
  TOmfRawRecord second;
  second.read_from_dynamic_array(*array);
  EXPECT_EQ(omf_record_bytes(second), bytes);
  free_object(array);
}

TEST(OmfRawRecord, StringsAndNamesKeepTheirNumbers) {
  TOmfRawRecord raw;
  // One length byte and four characters, so the next free offset is 5. The record length set below
  // is 6 because it also counts the checksum.
  EXPECT_EQ(raw.write_string_at(0, "CODE"), 5);
  raw.set_record_length(6);
  std::string text;
  EXPECT_EQ(raw.read_string_at(0, text), 5);
  EXPECT_EQ(text, "CODE");

  // Names are numbered from 1, the way records refer to them. With false an equal name gives back
  // its first number; with true every add gets a number of its own, so numbers taken from a record
  // stay in step.
  TOmfOrderedNameCollection unique(false);
  EXPECT_EQ(unique.add("CODE"), 1);
  EXPECT_EQ(unique.add("DATA"), 2);
  EXPECT_EQ(unique.add("CODE"), 1) << "an equal name is not added again";
  EXPECT_EQ(unique.count(), 2);
  TOmfOrderedNameCollection duplicates(true);
  duplicates.add("CODE");
  EXPECT_EQ(duplicates.add("CODE"), 2);
  // Replacing an item keeps its number and the count, so 3 is still out of range afterwards.
  duplicates.set_item(2, "DATA");
  EXPECT_EQ(duplicates.item(2), "DATA");
  EXPECT_THROW(duplicates.item(3), EListError);
}

// A length field of two or four bytes cannot hold 65536 or 4 GiB itself. Those two lengths are
// stored as 0 with the big bit set, and a 16-bit length beyond that moves to the 32-bit record.
TEST(OmfSegdef, LengthsAtTheLimitsSetTheBigBitOrTheThirtyTwoBitRecord) {
  struct segdef_case {
    const char* what;
    bool is_32bit;
    std::uint64_t length;
    std::uint8_t type;
    bool big;
    std::uint32_t stored;
  };
  // 65537 has no 16-bit form, since the big bit can only mean exactly 65536. It therefore becomes
  // type 0x99 although is_32bit was false.
  const std::vector<segdef_case> cases = {
      {"16-bit 65535", false, 65535, 0x98, false, 65535},
      {"16-bit 65536", false, 65536, 0x98, true, 0},
      {"65537 moves to 32 bits", false, 65537, 0x99, false, 65537},
      {"32-bit 4 GiB", true, 4294967296ULL, 0x99, true, 0},
  };
  for (const segdef_case& c : cases) {
    TOmfRecord_SEGDEF segment;
    segment.alignment = saRelocatableParaAligned;
    segment.combination = scPublic;
    segment.use = suUse32;
    segment.is_32bit = c.is_32bit;
    segment.segment_length = c.length;
    segment.segment_name_index = 2;
    segment.class_name_index = 3;
    segment.overlay_name_index = 1;
    TOmfRawRecord raw;
    segment.encode_to(raw);
    EXPECT_EQ(raw.record_type(), c.type) << c.what;
    EXPECT_EQ((raw.data_byte(0) & 2) != 0, c.big) << c.what;
    // The attribute byte holds the alignment from bit 5, the combination from bit 2, the big flag
    // in bit 1 and the use flag in bit 0. Without the big flag this is 0x60 + 0x08 + 1 = 0x69.
    EXPECT_EQ(raw.data_byte(0) & ~2, (3 << 5) | (2 << 2) | 1) << c.what;
    EXPECT_EQ(raw.read_number(1, c.type == 0x99 ? 4 : 2), c.stored) << c.what;
    // One attribute byte, a length of 4 or 2 bytes, three one-byte indexes and the checksum make 9
    // or 7.
    EXPECT_EQ(raw.record_length(), c.type == 0x99 ? 9 : 7) << c.what;
    TOmfRecord_SEGDEF back;
    back.decode_from(raw);
    EXPECT_EQ(back.segment_length, c.length) << c.what;
    // The decoded flag follows the record type, not the flag of the source, so the 65537 case
    // comes back as 32-bit.
    EXPECT_EQ(back.is_32bit, c.type == 0x99) << c.what;
  }
}

// One record holds names of one kind only. Each encode_to starts at next_index, stops where the
// kind changes and leaves next_index there, so a caller repeats the call until it reaches the
// count of the list.
TEST(OmfPubdef, GlobalAndLocalNamesGoToRecordsOfTheirOwnKind) {
  TKZHashObjectList names(true);
  omf_public(names, "ONE", 0x10, false);
  omf_public(names, "TWO", 0x20, false);
  omf_public(names, "THREE", 0x30, false, 200);
  omf_public(names, "inner", 0x40, true);
  TOmfRecord_PUBDEF publics;
  publics.public_names = &names;
  publics.base_segment_index = 1;

  TOmfRawRecord raw;
  EXPECT_EQ(publics.next_index, 0u);
  publics.encode_to(raw);
  EXPECT_EQ(raw.record_type(), 0x90);
  EXPECT_EQ(publics.next_index, 3u);
  // Group 0, segment 1, then name, 2-byte offset and type index per entry.
  EXPECT_EQ(raw.record_length(), 2 + (4 + 2 + 1) + (4 + 2 + 1) + (6 + 2 + 2) + 1);
  TKZHashObjectList read(true);
  TOmfRecord_PUBDEF back;
  back.public_names = &read;
  back.decode_from(raw);
  ASSERT_EQ(read.item_count(), 3);
  EXPECT_EQ(read.name_at(2).str(), "THREE");
  EXPECT_EQ(static_cast<TOmfPublicNameElement*>(read.item_at(2))->type_index, 200u);
  EXPECT_EQ(static_cast<TOmfPublicNameElement*>(read.item_at(1))->public_offset, 0x20u);

  // The same object carries on at name 3, the local one, and changes the record type from 0x90 to
  // 0xB6.
  publics.encode_to(raw);
  EXPECT_EQ(raw.record_type(), 0xB6);
  EXPECT_EQ(publics.next_index, 4u);
  TKZHashObjectList locals(true);
  // A new target list keeps the three global names from the first decoding out of the count.
  back.public_names = &locals;
  back.decode_from(raw);
  ASSERT_EQ(locals.item_count(), 1);
  EXPECT_TRUE(static_cast<TOmfPublicNameElement*>(locals.item_at(0))->is_local);

  EXPECT_EQ(internal_error_of([&] { publics.encode_to(raw); }), 2018061101) << "no name left";
}

// The offset size belongs to the record, not to the entry. "LOW" would fit into 16 bits and comes
// first, yet the later "HIGH" decides that four bytes are used for both.
TEST(OmfPubdef, AnOffsetAbove16BitsMakesEveryRecordThirtyTwoBit) {
  TKZHashObjectList names(true);
  omf_public(names, "LOW", 0x10, false);
  omf_public(names, "HIGH", 0x12345, false);
  TOmfRecord_PUBDEF publics;
  publics.public_names = &names;
  publics.base_frame = 0x1234;  // written because the base segment is 0
  TOmfRawRecord raw;
  publics.encode_to(raw);
  EXPECT_EQ(raw.record_type(), 0x91);
  // The group index and the segment index are both 0 and take one byte each, so the frame starts
  // at data offset 2.
  EXPECT_EQ(raw.read_number(2, 2), 0x1234u);
  TKZHashObjectList read(true);
  TOmfRecord_PUBDEF back;
  back.public_names = &read;
  back.decode_from(raw);
  EXPECT_EQ(back.base_frame, 0x1234u);
  ASSERT_EQ(read.item_count(), 2);
  EXPECT_EQ(static_cast<TOmfPublicNameElement*>(read.item_at(1))->public_offset, 0x12345u);
}

TEST(OmfLists, LongListsSplitIntoRecordsBelow1024Bytes) {
  TOmfOrderedNameCollection names(true);
  // Each name takes 101 bytes with its length byte. Ten and the checksum make 1011, while an
  // eleventh would make 1112 and pass the limit.
  for (int i = 0; i < 12; ++i) names.add(std::string(100, static_cast<char>('A' + i)));
  TOmfRecord_LNAMES lnames;
  lnames.names = &names;
  TOmfRawRecord raw;
  lnames.encode_to(raw);
  EXPECT_EQ(lnames.next_index, 11u) << "ten names of 101 bytes and the checksum";
  EXPECT_EQ(raw.record_length(), 1011);
  lnames.encode_to(raw);
  // Names count from 1 here, so 13 means that all twelve are written. The second record holds 2 *
  // 101 + 1 = 203 bytes.
  EXPECT_EQ(lnames.next_index, 13u);
  EXPECT_EQ(raw.record_length(), 203);
  TOmfOrderedNameCollection read(true);
  TOmfRecord_LNAMES back;
  back.names = &read;
  back.decode_from(raw);
  ASSERT_EQ(read.count(), 2);
  EXPECT_EQ(read.item(2), std::string(100, 'L'));

  TKZHashObjectList externals(true);
  for (int i = 0; i < 10; ++i)
    create<TOmfExternalNameElement>(&externals, shortstring(std::string(200, static_cast<char>('a' + i))));
  TOmfRecord_EXTDEF extdef;
  extdef.external_names = &externals;
  extdef.encode_to(raw);
  // An entry is a length byte, 200 characters and a one-byte type index. A sixth would bring the
  // record to 1213 bytes. Unlike the names of LNAMES, externals count from 0, so 5 is the sixth
  // entry.
  EXPECT_EQ(extdef.next_index, 5u) << "five entries of 202 bytes stay below 1024";
  EXPECT_EQ(raw.record_length(), 5 * 202 + 1);

  TOmfSubRecord_LINNUM_MsLink_LineNumberList lines;
  for (std::uint16_t i = 0; i < 300; ++i) lines.add(create<TOmfSubRecord_LINNUM_MsLink_Entry>(i, i * 4u));
  TOmfRecord_LINNUM_MsLink linnum;
  linnum.line_number_list = &lines;
  linnum.is_32bit = true;
  linnum.base_segment = 1;
  linnum.encode_to(raw);
  EXPECT_EQ(raw.record_type(), 0x95);
  // An entry is a 2-byte line number and a 4-byte offset. 2 + 170 * 6 + 1 is 1023 and still fits;
  // entry 171 would make it 1029.
  EXPECT_EQ(linnum.next_index, 170u) << "2 index bytes and 170 entries of 6 bytes";
  TOmfSubRecord_LINNUM_MsLink_LineNumberList read_lines;
  TOmfRecord_LINNUM_MsLink linnum_back;
  linnum_back.line_number_list = &read_lines;
  linnum_back.decode_from(raw);
  ASSERT_EQ(read_lines.count(), 170);
  EXPECT_EQ(read_lines.item(169)->line_number, 169);
  EXPECT_EQ(read_lines.item(169)->offset, 676u);
}

TEST(OmfLibrary, TheHeaderFillsAPageAndTheEndPadsToA512ByteBoundary) {
  TOmfRecord_LIBHEAD head;
  EXPECT_EQ(head.page_size(), 512u);
  head.dictionary_offset = 0x12345678;
  TOmfRawRecord raw;
  // The filler makes leftovers visible: if encode_to did not clear the buffer, the last byte of
  // the page would still be 0xEE.
  raw.raw_data.fill(0xEE);
  head.encode_to(raw);
  EXPECT_EQ(raw.record_type(), 0xF0);
  // The record is the first page of the library, so its length is the page size less the three
  // header bytes: 512 - 3 = 509.
  EXPECT_EQ(raw.record_length(), 509);
  const omfbytes bytes = omf_record_bytes(raw);
  // The dictionary offset is stored with its low byte first, then the dictionary size as two bytes
  // and the flag byte. The size and the flag are the defaults of a new record.
  EXPECT_EQ(omfbytes(bytes.begin() + 3, bytes.begin() + 10), (omfbytes{0x78, 0x56, 0x34, 0x12, 2, 0, 1}));
  EXPECT_EQ(bytes.back(), 0) << "the buffer is cleared and no checksum is computed";
  head.set_page_size(16);
  head.encode_to(raw);
  TOmfRecord_LIBHEAD back;
  back.decode_from(raw);
  EXPECT_EQ(back.page_size(), 16u);
  EXPECT_EQ(back.dictionary_offset, 0x12345678u);
  // 0 and 8 are too small, 100 is no power of two and 65536 is too large. 16 is accepted above.
  for (std::uint32_t bad : {0u, 8u, 100u, 65536u})
    EXPECT_EQ(internal_error_of([&] { head.set_page_size(bad); }), 2015041802) << bad;

  struct end_case {
    std::uint32_t written;
    std::uint16_t padding;
  };
  // The three header bytes count towards the boundary. 1000 + 3 + 21 is 1024, and 509 + 3 is
  // exactly 512 and needs none. One byte more, 510, already costs 511 bytes.
  for (const end_case& c : std::vector<end_case>{{1000, 21}, {509, 0}, {510, 511}, {0, 509}}) {
    TOmfRecord_LIBEND end;
    end.calculate_padding_bytes(c.written);
    EXPECT_EQ(end.padding_bytes, c.padding) << c.written;
    end.encode_to(raw);
    EXPECT_EQ(raw.record_type(), 0xF1);
    // The length is the padding alone; this record has no checksum to count.
    EXPECT_EQ(raw.record_length(), c.padding);
    EXPECT_EQ((c.written + 3 + raw.record_length()) % 512, 0u) << c.written;
  }
}

TEST(OmfFixup, ATargetThreadWithoutDisplacementIsReadBackAndResolvedThroughTheThreads) {
  TOmfSubRecord_FIXUP fixup;
  fixup.mode = fmSegmentRelative;
  fixup.location_type = fltOffset32;
  fixup.data_record_start_offset = 0x100;
  fixup.location_offset = 0x123;
  fixup.target_by_thread = true;
  fixup.target_thread = ftThread1;
  fixup.target_displacement_present = false;
  fixup.frame_by_thread = true;
  fixup.frame_thread = ftThread2;
  TOmfRawRecord raw;
  EXPECT_EQ(fixup.write_at(raw, 0), 3);
  // Bit 7 marks a fixup, bit 6 the segment-relative mode, and the location type stands from bit 2.
  // The lowest two bits are the top of the 10-bit offset in the data record, 0x123 - 0x100 = 0x23,
  // so they are 0 and the next byte holds the rest.
  EXPECT_EQ(raw.data_byte(0), 0x80 | 0x40 | (9 << 2) | 0x00);
  EXPECT_EQ(raw.data_byte(1), 0x23);
  // Thread 1, plus 4 for "no displacement", plus 8 for "target by thread". The upper half says the
  // same for the frame with thread 2, so the whole byte is 0xAD.
  EXPECT_EQ(raw.data_byte(2) & 0x0F, 1 + 4 + 8);
  EXPECT_EQ(raw.data_byte(2) >> 4, 0x8 | 2);
  raw.set_record_length(4);

  TOmfSubRecord_FIXUP back;
  // The record stores only the offset inside the data record. The reader must be given the start
  // before read_at, or location_offset would come back as 0x23 instead of 0x123.
  back.data_record_start_offset = 0x100;
  EXPECT_EQ(back.read_at(raw, 0), 3);
  EXPECT_TRUE(back.target_by_thread);
  EXPECT_EQ(back.target_thread, ftThread1);
  EXPECT_FALSE(back.target_displacement_present);
  EXPECT_TRUE(back.frame_by_thread);
  EXPECT_EQ(back.frame_thread, ftThread2);
  EXPECT_EQ(back.location_offset, 0x123u);
  EXPECT_EQ(back.data_record_offset(), 0x23);
  EXPECT_EQ(back.location_size(), 4);

  TOmfThreads threads;
  TOmfSubRecord_FIXUP early;
  early.target_by_thread = true;
  early.target_thread = ftThread1;
  // A new set of threads holds nothing usable, so a fixup cannot be resolved before the THREAD it
  // names has been applied.
  EXPECT_EQ(internal_error_of([&] { early.resolve_by_threads(threads); }), 2018053002) << "before its thread";
  // The threads as a fixup record defines them before its fixups.
  TOmfRawRecord thread_record;
  TOmfSubRecord_THREAD target;
  target.thread_number = ftThread1;
  target.thread_type = ttTarget;
  target.target_method = ftmExternalIndex;
  target.index = 300;
  TOmfSubRecord_THREAD frame;
  frame.thread_number = ftThread2;
  frame.thread_type = ttFrame;
  frame.frame_method = ffmTarget;
  std::int32_t end = target.write_at(thread_record, 0);
  // One byte for the thread itself and two for its index, because 300 is above 127.
  EXPECT_EQ(end, 3);
  EXPECT_EQ(thread_record.data_byte(0), (2 << 2) | 1);
  end = frame.write_at(thread_record, end);
  EXPECT_EQ(end, 4) << "a frame method above 3 has no index";
  EXPECT_EQ(thread_record.data_byte(3), 0x40 | (5 << 2) | 2);
  thread_record.set_record_length(static_cast<std::uint16_t>(end + 1));
  // read_at returns the offset of the next thread, which drives the loop. It stops at end and so
  // leaves out the checksum byte that the record length counts.
  for (std::int32_t offset = 0; offset < end;) {
    TOmfSubRecord_THREAD read;
    offset = read.read_at(thread_record, offset);
    read.apply_to(threads);
  }
  EXPECT_TRUE(threads.target_threads[1]->initialised);
  EXPECT_EQ(threads.target_threads[1]->index, 300);
  back.resolve_by_threads(threads);
  // The thread supplies the external index, but the fixup itself says whether a displacement
  // follows. With none present the method turns into its form without displacement.
  EXPECT_EQ(back.target_method, ftmExternalIndexNoDisp);
  EXPECT_EQ(back.target_datum, 300u);
  EXPECT_EQ(back.frame_method, ffmTarget);
  // Resolving copies method and datum into the fixup and clears both flags, so it no longer
  // depends on threads that a later record may redefine.
  EXPECT_FALSE(back.target_by_thread);
  EXPECT_FALSE(back.frame_by_thread);
}

TEST(OmfFixup, ExplicitTargetsCarryTheirDatumsAndDisplacement) {
  struct explicit_case {
    bool is_32bit;
    TOmfFixupFrameMethod frame;
    TOmfFixupTargetMethod target;
    omfbytes bytes;  // after the two location bytes
  };
  // The first byte has the frame method in its upper half and the target method in the lower. 0x12
  // is frame 1 with target 2; datum 1, datum 2 and the displacement follow, low byte first. In
  // 0x56, frame method 5 has no datum and target method 6 no displacement, so one datum is left.
  const std::vector<explicit_case> cases = {
      {false, ffmSegmentIndex, ftmSegmentIndex, {0x00, 0x01, 0x02, 0x34, 0x12}},
      {true, ffmGroupIndex, ftmExternalIndex, {0x12, 0x01, 0x02, 0x34, 0x12, 0x00, 0x00}},
      {true, ffmTarget, ftmExternalIndexNoDisp, {0x56, 0x02}},
  };
  for (const explicit_case& c : cases) {
    TOmfSubRecord_FIXUP fixup;
    fixup.is_32bit = c.is_32bit;
    fixup.location_type = fltOffset;
    fixup.frame_method = c.frame;
    fixup.frame_datum = 1;
    fixup.target_method = c.target;
    fixup.target_datum = 2;
    fixup.target_displacement = 0x1234;
    TOmfRawRecord raw;
    const std::int32_t end = fixup.write_at(raw, 0);
    // Buffer offset 5 skips the three header bytes and the two location bytes.
    EXPECT_EQ(omfbytes(raw.raw_data.begin() + 5, raw.raw_data.begin() + 3 + end), c.bytes) << c.target;
    raw.set_record_length(static_cast<std::uint16_t>(end + 1));
    TOmfSubRecord_FIXUP back;
    // The fixup bytes do not tell the size of their displacement, so the reader has to be told
    // whether to take two or four bytes.
    back.is_32bit = c.is_32bit;
    EXPECT_EQ(back.read_at(raw, 0), end);
    EXPECT_EQ(back.target_method, c.target);
    EXPECT_EQ(back.frame_method, c.frame);
    // Target methods from 4 up write no displacement. The 0x1234 set on the source is dropped and
    // the reader leaves 0.
    EXPECT_EQ(back.target_displacement, c.target < 4 ? 0x1234u : 0u);
  }
}

// Each kind encoded, decoded into a fresh record and encoded again gives the same bytes.
TEST(OmfRecords, EveryKindEncodesDecodesAndEncodesToTheSameBytes) {
  // The filled records below only point to these sources, so the sources must live until the last
  // case has run.
  TOmfOrderedNameCollection lnames_source(false);
  lnames_source.add("");
  lnames_source.add("CODE");
  lnames_source.add("DGROUP");
  TKZHashObjectList publics_source(true);
  // Type index 130, like 129 below, lies above 127 and takes the two-byte form through the round
  // trip.
  omf_public(publics_source, "main", 0x40, false, 130);
  TKZHashObjectList externals_source(true);
  create<TOmfExternalNameElement>(&externals_source, shortstring("printf"))->type_index = 129;
  TOmfSubRecord_LINNUM_MsLink_LineNumberList lines_source;
  lines_source.add(create<TOmfSubRecord_LINNUM_MsLink_Entry>(7, 0x10));
  lines_source.add(create<TOmfSubRecord_LINNUM_MsLink_Entry>(9, 0x24));

  struct kind_case {
    const char* what;
    std::function<TOmfParsedRecord*()> make_filled;
    std::function<TOmfParsedRecord*()> make_empty;
  };
  // Empty records of the list kinds read into lists of their own, freed at the end.
  std::vector<TObject*> owned;
  // Returns the object as its base type, hence the casts at the callers. The records get a plain
  // pointer to the list, and this vector is what frees it.
  const auto own = [&](TObject* object) {
    owned.push_back(object);
    return object;
  };
  const std::vector<kind_case> cases = {
      {"THEADR",
       [] {
         auto* r = create<TOmfRecord_THEADR>();
         r->module_name = "hello.asm";
         return r;
       },
       [] { return create<TOmfRecord_THEADR>(); }},
      {"COMENT",
       [] {
         auto* r = create<TOmfRecord_COMENT>();
         r->set_no_purge(true);
         r->comment_class = 0xA1;
         // The literal is split because 'C' is a hex digit and would otherwise become part of the
         // \x01 escape. The length is given explicitly: one control byte and two letters.
         r->comment_string = std::string("\x01" "CV", 3);
         return r;
       },
       [] { return create<TOmfRecord_COMENT>(); }},
      {"LNAMES",
       [&] {
         auto* r = create<TOmfRecord_LNAMES>();
         r->names = &lnames_source;
         return r;
       },
       [&] {
         auto* r = create<TOmfRecord_LNAMES>();
         r->names = static_cast<TOmfOrderedNameCollection*>(own(create<TOmfOrderedNameCollection>(true)));
         return r;
       }},
      {"SEGDEF absolute",
       [] {
         auto* r = create<TOmfRecord_SEGDEF>();
         // The frame and offset fields belong to an absolute segment, which is what the alignment
         // left at its default makes this one.
         r->frame_number = 0xB800;
         r->offset = 7;
         r->segment_length = 0x1000;
         r->segment_name_index = 200;
         return r;
       },
       [] { return create<TOmfRecord_SEGDEF>(); }},
      {"GRPDEF",
       [] {
         auto* r = create<TOmfRecord_GRPDEF>();
         r->group_name_index = 3;
         // 400 needs a two-byte index, so the list mixes entries of both sizes.
         r->segment_list = {1, 2, 400};
         return r;
       },
       [] { return create<TOmfRecord_GRPDEF>(); }},
      {"PUBDEF",
       [&] {
         auto* r = create<TOmfRecord_PUBDEF>();
         r->public_names = &publics_source;
         r->base_group_index = 1;
         r->base_segment_index = 2;
         return r;
       },
       [&] {
         auto* r = create<TOmfRecord_PUBDEF>();
         r->public_names = static_cast<TKZHashObjectList*>(own(create<TKZHashObjectList>(true)));
         return r;
       }},
      {"EXTDEF",
       [&] {
         auto* r = create<TOmfRecord_EXTDEF>();
         r->external_names = &externals_source;
         return r;
       },
       [&] {
         auto* r = create<TOmfRecord_EXTDEF>();
         r->external_names = static_cast<TKZHashObjectList*>(own(create<TKZHashObjectList>(true)));
         return r;
       }},
      {"MODEND logical",
       [] {
         auto* r = create<TOmfRecord_MODEND>();
         // The displacement below does not fit into 16 bits, and encoding it without this flag
         // would be an internal error.
         r->is_32bit = true;
         r->main_module = true;
         r->has_start_address = true;
         r->logical_start_address = true;
         r->frame_method = ffmGroupIndex;
         r->frame_datum = 1;
         r->target_method = ftmSegmentIndex;
         r->target_datum = 2;
         r->target_displacement = 0x12345678;
         return r;
       },
       [] { return create<TOmfRecord_MODEND>(); }},
      {"MODEND physical",
       [] {
         auto* r = create<TOmfRecord_MODEND>();
         // With logical_start_address left false the start is written as a frame number and an
         // offset, without methods and datums.
         r->has_start_address = true;
         r->physical_frame_number = 0x1000;
         r->physical_offset = 0x100;
         return r;
       },
       [] { return create<TOmfRecord_MODEND>(); }},
      {"MODEND without start",
       [] {
         auto* r = create<TOmfRecord_MODEND>();
         r->segment_bit = true;
         return r;
       },
       [] { return create<TOmfRecord_MODEND>(); }},
      {"LINNUM",
       [&] {
         auto* r = create<TOmfRecord_LINNUM_MsLink>();
         r->line_number_list = &lines_source;
         r->base_segment = 1;
         return r;
       },
       [&] {
         auto* r = create<TOmfRecord_LINNUM_MsLink>();
         r->line_number_list = static_cast<TOmfSubRecord_LINNUM_MsLink_LineNumberList*>(
             own(create<TOmfSubRecord_LINNUM_MsLink_LineNumberList>()));
         return r;
       }},
      {"LIBHEAD",
       [] {
         auto* r = create<TOmfRecord_LIBHEAD>();
         // Page size, dictionary size and case flag all differ from the defaults of a new record,
         // so a field that decoding missed would change the second encoding.
         r->set_page_size(32);
         r->dictionary_offset = 0x400;
         r->dictionary_size_in_blocks = 3;
         r->set_case_sensitive(false);
         return r;
       },
       [] { return create<TOmfRecord_LIBHEAD>(); }},
      {"LIBEND",
       [] {
         auto* r = create<TOmfRecord_LIBEND>();
         r->padding_bytes = 17;
         return r;
       },
       [] { return create<TOmfRecord_LIBEND>(); }},
  };
  for (const kind_case& c : cases) {
    TOmfParsedRecord* filled = c.make_filled();
    TOmfRawRecord first;
    filled->encode_to(first);
    const omfbytes bytes = omf_record_bytes(first);
    // LIBHEAD and LIBEND carry no computed checksum, so their bytes need not sum to zero.
    if (first.record_type() != 0xF0 && first.record_type() != 0xF1) {
      EXPECT_EQ(omf_sum(bytes), 0) << c.what;
    }
    TOmfParsedRecord* empty = c.make_empty();
    TOmfRawRecord read;
    // Only the bytes of the record go into a fresh buffer, so decoding cannot draw on anything
    // else the first encoding left behind.
    omf_load(read, bytes);
    empty->decode_from(read);
    TOmfRawRecord second;
    empty->encode_to(second);
    // A field that is lost or misread in decoding would show up here as a difference, without a
    // comparison of each field for each kind.
    EXPECT_EQ(omf_record_bytes(second), bytes) << c.what;
    free_object(filled);
    free_object(empty);
  }
  // The lists go last, after the records that point to them.
  for (TObject* object : owned) free_object(object);
}

// Every refused input or state, each with its code.
TEST(OmfRecords, FaultsOfTheCallerAreInternalErrors) {
  struct fault_case {
    const char* what;
    omfbytes record;  // the raw record the action starts from; empty for none
    std::function<void(TOmfRawRecord&)> action;
    std::int32_t code;
  };
  // Most raw records end in a zero checksum, which counts as "not computed". They are therefore
  // refused for the fault in their data and not for a wrong sum.
  const std::vector<fault_case> cases = {
      {"decoding another type", {0x88, 0x02, 0x00, 0x00, 0x00}, omf_decode<TOmfRecord_THEADR>, 2015040301},
      {"a string of 256 characters", {}, [](TOmfRawRecord& raw) { raw.write_string_at(0, std::string(256, 'x')); },
       2015033101},
      {"writing past the data", {}, [](TOmfRawRecord& raw) { raw.write_string_at(65533, "ab"); }, 2015033102},
      {"a string beyond the record", {0x80, 0x03, 0x00, 0x05, 'a', 0x00}, omf_decode<TOmfRecord_THEADR>, 2015033103},
      {"an index beyond the record",
       {},
       [](TOmfRawRecord& raw) {
         std::uint32_t v;
         // The first index byte has its high bit set and announces a second one, but the record
         // ends after one byte.
         raw.set_record_length(1);
         raw.raw_data[3] = 0x80;
         raw.read_index_at(0, v);
       },
       2015033103},
      {"a short COMENT", {0x88, 0x02, 0x00, 0x00, 0x00}, omf_decode<TOmfRecord_COMENT>, 2015033104},
      {"a COMENT string of 65533 bytes",
       {},
       [](TOmfRawRecord& raw) {
         TOmfRecord_COMENT comment;
         // The characters, two bytes before them and the checksum make 65536, one more than the
         // 16-bit length can hold.
         comment.comment_string.assign(65533, 'c');
         comment.encode_to(raw);
       },
       2015033105},
      {"a SEGDEF shorter than its fields", {0x98, 0x06, 0x00, 0x60, 0, 0, 1, 1, 0}, omf_decode<TOmfRecord_SEGDEF>,
       2015040305},
      {"an absolute SEGDEF without frame", {0x98, 0x07, 0x00, 0x00, 0, 0, 1, 1, 1, 0}, omf_decode<TOmfRecord_SEGDEF>,
       2015040305},
      {"the big bit with a stored length", {0x98, 0x07, 0x00, 0x62, 1, 0, 1, 1, 1, 0}, omf_decode<TOmfRecord_SEGDEF>,
       2015040306},
      {"a 32-bit SEGDEF above 4 GiB",
       {},
       [](TOmfRawRecord& raw) {
         TOmfRecord_SEGDEF segment;
         // One byte above 4 GiB, the largest length that the big bit can express in a 32-bit
         // record.
         segment.segment_length = 4294967297ULL;
         segment.encode_to(raw);
       },
       2015040307},
      {"a GRPDEF entry without 0xFF", {0x9A, 0x04, 0x00, 0x01, 0xFE, 0x02, 0x00}, omf_decode<TOmfRecord_GRPDEF>,
       2015040901},
      {"a PUBDEF offset beyond the record", {0x90, 0x05, 0x00, 0x00, 0x01, 0x01, 'a', 0x00},
       [](TOmfRawRecord& raw) {
         // After group, segment and the name "a" only the checksum is left, so the two-byte offset
         // does not fit. The list is supplied so that decoding gets as far as the entry.
         TKZHashObjectList list(true);
         TOmfRecord_PUBDEF p;
         p.public_names = &list;
         p.decode_from(raw);
       },
       2015041401},
      {"a MODEND module type with bit 1", {0x8A, 0x02, 0x00, 0x02, 0x00}, omf_decode<TOmfRecord_MODEND>, 2015041404},
      {"a MODEND end data with bit 3", {0x8A, 0x04, 0x00, 0xC1, 0x08, 0x01, 0x00}, omf_decode<TOmfRecord_MODEND>,
       2015041406},
      {"a MODEND frame by location", {0x8A, 0x04, 0x00, 0xC1, 0x44, 0x01, 0x00}, omf_decode<TOmfRecord_MODEND>,
       2015041402},
      {"a MODEND displacement beyond the record", {0x8A, 0x05, 0x00, 0xC1, 0x00, 0x01, 0x01, 0x00},
       omf_decode<TOmfRecord_MODEND>, 2015040504},
      {"a physical MODEND cut short", {0x8A, 0x04, 0x00, 0xC0, 0x00, 0x10, 0x00}, omf_decode<TOmfRecord_MODEND>,
       2015040305},
      {"a 16-bit MODEND displacement above 0xFFFF",
       {},
       [](TOmfRawRecord& raw) {
         TOmfRecord_MODEND end;
         end.has_start_address = end.logical_start_address = true;
         end.target_displacement = 0x10000;
         end.encode_to(raw);
       },
       2015040502},
      {"decoding a LINNUM of another type", {0x96, 0x01, 0x00, 0x00},
       [](TOmfRawRecord& raw) {
         TOmfSubRecord_LINNUM_MsLink_LineNumberList lines;
         TOmfRecord_LINNUM_MsLink l;
         // The list is valid, which leaves the record type 0x96 as the only reason to refuse.
         l.line_number_list = &lines;
         l.decode_from(raw);
       },
       2018050801},
      {"a 16-bit LINNUM offset above 0xFFFF",
       {},
       [](TOmfRawRecord& raw) {
         TOmfSubRecord_LINNUM_MsLink_LineNumberList lines;
         // 0x10000 is the first offset that needs more than two bytes, and is_32bit keeps its
         // default.
         lines.add(create<TOmfSubRecord_LINNUM_MsLink_Entry>(1, 0x10000));
         TOmfRecord_LINNUM_MsLink l;
         l.line_number_list = &lines;
         l.encode_to(raw);
       },
       2018050901},
      {"a fixup without bit 15", {0x9C, 0x04, 0x00, 0x40, 0x00, 0x00, 0x00},
       [](TOmfRawRecord& raw) { TOmfSubRecord_FIXUP().read_at(raw, 0); }, 2015040503},
      {"a fixup displacement beyond the record", {0x9C, 0x06, 0x00, 0x84, 0x00, 0x00, 0x01, 0x01, 0x00},
       [](TOmfRawRecord& raw) { TOmfSubRecord_FIXUP().read_at(raw, 0); }, 2015040504},
      {"a fixup offset outside its data record",
       {},
       [](TOmfRawRecord& raw) {
         TOmfSubRecord_FIXUP f;
         f.data_record_start_offset = 10;
         // The distance from the start of the data record is 1024, one more than the 10 bits of
         // the location field can hold.
         f.location_offset = 10 + 1024;
         f.write_at(raw, 0);
       },
       2015040505},
      {"a fixup offset before its data record",
       {},
       [](TOmfRawRecord& raw) {
         TOmfSubRecord_FIXUP f;
         f.data_record_start_offset = 10;
         // The location lies one byte before the data record, which would make the stored offset
         // negative.
         f.location_offset = 9;
         f.write_at(raw, 0);
       },
       2015040505},
      {"a 16-bit fixup displacement above 0xFFFF",
       {},
       [](TOmfRawRecord& raw) {
         TOmfSubRecord_FIXUP f;
         f.target_displacement = 0x10000;
         f.write_at(raw, 0);
       },
       2015040502},
      {"a THREAD beyond the record", {0x9C, 0x01, 0x00, 0x00},
       [](TOmfRawRecord& raw) { TOmfSubRecord_THREAD().read_at(raw, 0); }, 2018052901},
      {"a THREAD byte with bit 5", {0x9C, 0x03, 0x00, 0x20, 0x01, 0x00},
       [](TOmfRawRecord& raw) { TOmfSubRecord_THREAD().read_at(raw, 0); }, 2018052902},
      {"a target THREAD with method 4", {0x9C, 0x02, 0x00, 0x10, 0x00},
       [](TOmfRawRecord& raw) { TOmfSubRecord_THREAD().read_at(raw, 0); }, 2018052903},
      {"writing a target THREAD with method 4",
       {},
       [](TOmfRawRecord& raw) {
         TOmfSubRecord_THREAD t;
         // A thread names a plain method; whether a displacement is present is stated by each
         // fixup that uses it. The forms without displacement are therefore refused here.
         t.target_method = ftmSegmentIndexNoDisp;
         t.write_at(raw, 0);
       },
       2018052904},
      {"applying a THREAD of no type",
       {},
       [](TOmfRawRecord&) {
         TOmfThreads threads;
         TOmfSubRecord_THREAD t;
         // The cast makes a value that is neither ttTarget nor ttFrame, so there is no table to
         // store the thread in.
         t.thread_type = static_cast<TOmfThreadType>(2);
         t.apply_to(threads);
       },
       2018053001},
      {"a frame thread not initialised",
       {},
       [](TOmfRawRecord&) {
         TOmfThreads threads;
         TOmfSubRecord_FIXUP f;
         // Only the frame refers to a thread, so the code differs from the one for a missing
         // target thread.
         f.frame_by_thread = true;
         f.resolve_by_threads(threads);
       },
       2018053003},
      {"a GRPDEF beyond 65535 bytes",
       {},
       [](TOmfRawRecord& raw) {
         TOmfRecord_GRPDEF g;
         // Index 200 takes two bytes, and with the leading 0xFF an entry has three. 22000 * 3 =
         // 66000 exceeds the 16-bit length; with an index below 128 it would be 44000 and pass.
         g.segment_list.assign(22000, 200);
         g.encode_to(raw);
       },
       2015040401},
  };
  for (const fault_case& c : cases) {
    // Every case starts from a fresh buffer, so what one action wrote before it failed cannot
    // affect the next.
    TOmfRawRecord raw;
    if (!c.record.empty()) omf_load(raw, c.record);
    EXPECT_EQ(internal_error_of([&] { c.action(raw); }), c.code) << c.what;
  }
}

// The hash walks the name from both ends and yields a start and a step for the block and for the
// bucket. Block values are reduced by the number of blocks, bucket values by 37.
TEST(OmfLibraryHash, NamesHashFromBothEndsWithoutRegardToCase) {
  struct hash_case {
    const char* name;
    std::uint16_t blocks;
    TOmfLibHash expected;
  };
  // Worked out by hand: "A" starts from 0x21 and 0; the last (and only)
  // character 0x61 goes into the bucket index and the block step.
  // "ab": 0x22 rotated left by 2 is 0x88, xor 0x61 = 0xE9 (block index);
  // 0x22 rotated right by 2 is 0x8008, xor 0x61 = 0x8069 (bucket step);
  // 0x62 then 0x61 from the end: bucket index 0x8018 xor 0x61 = 0x8079,
  // block step 0x188 xor 0x61 = 0x1E9.
  const std::vector<hash_case> cases = {
      {"A", 2, {1, 1, 0x61 % 37, 0x21 % 37}},
      {"ab", 5, {0xE9 % 5, 0x1E9 % 5, 0x8079 % 37, 0x8069 % 37}},
      {"AB", 5, {0xE9 % 5, 0x1E9 % 5, 0x8079 % 37, 0x8069 % 37}},
      // 0x61 % 37 = 23 and a bucket step 0x21 + 37 * k stays; a block step
      // of 0 becomes 1.
      {"a", 97, {0x21, 1, 23, 33}},
  };
  // "ab" and "AB" have the same expected values, which is the check that letters are folded to
  // lower case. For "a" in 97 blocks the step 0x61 % 97 is 0; it is raised to 1, since a step of 0
  // would keep a search in the same block.
  for (const hash_case& c : cases) {
    const TOmfLibHash hash = compute_library_hash(c.name, c.blocks);
    EXPECT_EQ(hash.block_index, c.expected.block_index) << c.name;
    EXPECT_EQ(hash.block_index_step, c.expected.block_index_step) << c.name;
    EXPECT_EQ(hash.bucket_index, c.expected.bucket_index) << c.name;
    EXPECT_EQ(hash.bucket_index_step, c.expected.bucket_index_step) << c.name;
  }
  // An empty name has no first or last character to mix in, so it is refused.
  EXPECT_EQ(internal_error_of([] { compute_library_hash("", 2); }), 2015041801);
  // A dictionary of no blocks has nothing to hash into.
  EXPECT_EQ(internal_error_of([] { compute_library_hash("a", 0); }), 2015041803);
}

}  // namespace
}  // namespace qxc
#endif
