// The Mach-O records: every record kind by its bytes in the four writer
// flavours, the helpers (section flags and names, reserved fields, stub
// sizes, relocation packing), and the reader on images of both byte orders
// and widths, on objects of the host's assembler, at a start position past
// the stream's beginning, and on damaged images.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stdlib.h>

#include "formats/machoutils.h"
#include "test_support.h"

namespace qxc {
namespace {

// Collects what the writers write.
class tmachobytewriter : public TRawWriter {
  QXC_CLASS(tmachobytewriter, TRawWriter)

  void write_raw(const void* bytes, std::uint32_t count) override {
    // Successive writes are appended, so the bytes of a record written in several pieces stand
    // together until a test clears them.
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    written.insert(written.end(), p, p + count);
  }
  std::vector<std::uint8_t> written;
};

// Serves an image from memory.
class tmachobytereader : public TRawReader {
  QXC_CLASS(tmachobytereader, TRawReader)

  explicit tmachobytereader(std::vector<std::uint8_t> bytes) : image(std::move(bytes)) {}
  // Returns the number of bytes delivered, which is smaller than count near the end of the image
  // and 0 at the end. The damaged and cut images rely on this to produce short reads.
  std::int64_t read_raw(void* buffer, std::int64_t count) override {
    const std::int64_t left = static_cast<std::int64_t>(image.size()) - at;
    const std::int64_t n = count < left ? count : left;
    if (n <= 0) return 0;
    std::memcpy(buffer, image.data() + at, static_cast<std::size_t>(n));
    at += n;
    return n;
  }
  bool seek(std::int64_t position) override {
    // A position equal to the size is allowed, and reads from there return 0. A refused seek
    // leaves the position unchanged.
    if (position < 0 || position > static_cast<std::int64_t>(image.size())) return false;
    at = position;
    return true;
  }
  std::int64_t position() override { return at; }

  std::vector<std::uint8_t> image;
  std::int64_t at = 0;
};

// Gives two upper-case digits per byte, high half first and in file order, so the result can be
// compared directly with the strings of the table below.
std::string macho_hex(const std::vector<std::uint8_t>& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (std::uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// The records of the table below, one of each kind.
TMachHeader macho_sample_header() {
  TMachHeader h;
  h.cputype = 7;
  h.cpusubtype = 3;
  h.filetype = 1;
  h.ncmds = 3;
  h.sizeofcmds = 0x1234;
  h.flags = 0x2000;
  return h;
}

TMachoSegment macho_sample_segment() {
  TMachoSegment s;
  s.segname = "__TEXT";
  s.vmaddr = 0x1122334455667788;  // above 32 bits: the 32-bit flavours keep the low half
  s.vmsize = 0x10;
  s.fileoff = 0x200;
  s.filesize = 0x300;
  s.maxprot = 7;
  s.initprot = 5;
  s.nsects = 2;
  s.flags = 4;
  return s;
}

TMachoSection macho_sample_section() {
  TMachoSection s;
  s.sectname = "__abcdefghijklmn";   // 16 characters: no terminator
  s.segname = "__SEGMENTNAME1234";   // 17 characters: cut to 16
  // Needs more than 32 bits, so the 32-bit flavours write only 0x40 and the 64-bit ones the full
  // value.
  s.addr = 0x100000040;
  s.size = 0x18;
  s.offset = 0x400;
  s.align = 2;
  s.reloff = 0x500;
  s.nreloc = 2;
  s.flags = 0x80000408;  // symbol stubs
  // The index and the stub size are not written under names of their own. For a stub section they
  // become the last used fields of the record, 3 and 5.
  s.indirect_index = 3;
  s.stub_size = 5;
  return s;
}

// One row holds the expected bytes of every record kind for one byte order and width. The same
// sample values go into all four rows, so rows differ only by byte order, field width and the
// magic and CPU type.
struct tflavour {
  const char* name;
  std::int32_t cputype;
  const char* header;
  const char* segment;
  const char* section;
  const char* routines;
  const char* load_command;
  const char* relocation;
  const char* scattered;
  const char* symbol;
  const char* pointer;
  const char* u16;
  const char* u32;
  const char* u64;
};

// The value 0x12345678 appears as 78563412 in the little-endian rows and as 12345678 in the
// big-endian ones. The pointer 0x123456789 loses its top digit in the 32-bit rows and fills eight
// bytes in the others.
const tflavour macho_flavours[] = {
    {"LE32", 7, "CEFAEDFE070000000300000001000000030000003412000000200000",
     "01000000990000005F5F54455854000000000000000000008877665510000000000200000003000007000000050000000200000004000000",
     "5F5F6162636465666768696A6B6C6D6E5F5F5345474D454E544E414D453132334000000018000000000400000200000000050000020000"
     "00080400800300000005000000",
     "11000000280000000010000000200000000000000000000000000000000000000000000000000000", "0200000018000000",
     "100000000500000C", "100000A434120000", "210000000F01200044332211", "89674523", "3412", "78563412",
     "0807060504030201"},
    {"LE64", 0x01000007, "CFFAEDFE07000000030000000100000003000000341200000020000000000000",
     "19000000990000005F5F544558540000000000000000000088776655443322111000000000000000000200000000000000030000000000"
     "0007000000050000000200000004000000",
     "5F5F6162636465666768696A6B6C6D6E5F5F5345474D454E544E414D45313233400000000100000018000000000000000004000002000000"
     "000500000200000008040080030000000500000000000000",
     "1A0000004800000000100000000000000020000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000",
     "0200000018000000", "100000000500000C", "100000A434120000", "210000000F01200044332211DDCCBBAA",
     "8967452301000000", "3412", "78563412", "0807060504030201"},
    {"BE32", 18, "FEEDFACE000000070000000300000001000000030000123400002000",
     "00000001000000995F5F54455854000000000000000000005566778800000010000002000000030000000007000000050000000200000004",
     "5F5F6162636465666768696A6B6C6D6E5F5F5345474D454E544E414D453132330000004000000018000004000000000200000500000000"
     "02800004080000000300000005",
     "00000011000000280000100000002000000000000000000000000000000000000000000000000000", "0000000200000018",
     "000000100C000005", "A400001000001234", "000000210F01002011223344", "23456789", "1234", "12345678",
     "0102030405060708"},
    {"BE64", 0x01000012, "FEEDFACF00000007000000030000000100000003000012340000200000000000",
     "00000019000000995F5F544558540000000000000000000011223344556677880000000000000010000000000000020000000000000003"
     "0000000007000000050000000200000004",
     "5F5F6162636465666768696A6B6C6D6E5F5F5345474D454E544E414D45313233000000010000004000000000000000180000040000000002"
     "000005000000000280000408000000030000000500000000",
     "0000001A000000480000000000001000000000000000200000000000000000000000000000000000000000000000000000000000000000"
     "0000000000000000000000000000000000",
     "0000000200000018", "000000100C000005", "A400001000001234", "000000210F010020AABBCCDD11223344",
     "0000000123456789", "1234", "12345678", "0102030405060708"},
};

TEST(MachoRecords, EveryRecordByItsBytesInTheFourFlavours) {
  // Listed in the same order as the rows of macho_flavours, since the index advances by one with
  // every row.
  const char* const classes[] = {"TLE32MachoWriter", "TLE64MachoWriter", "TBE32MachoWriter", "TBE64MachoWriter"};
  int flavour_index = 0;
  for (const tflavour& f : macho_flavours) {
    SCOPED_TRACE(f.name);
    // The test keeps this pointer to look at the bytes, though the writer owns the object. It is
    // valid only until the writer is freed at the end of the loop.
    auto* raw = create<tmachobytewriter>();
    TMachoWriter* writer = macho_create_writer(f.cputype, raw, true);
    ASSERT_NE(writer, nullptr);
    EXPECT_STREQ(writer->class_type()->name, classes[flavour_index++]);
    // Returns what was written since the last call and empties the buffer, so each comparison sees
    // exactly one record. A write without a following take would show up in the next comparison.
    auto take = [&] {
      std::string out = macho_hex(raw->written);
      raw->written.clear();
      return out;
    };
    writer->write_header(macho_sample_header());
    EXPECT_EQ(take(), f.header);
    // The command size is passed in by the caller and written as given. The value 0x99 matches no
    // real size, which shows that the writer does not compute it from the section count.
    writer->write_segment_command(macho_sample_segment(), 0x99);
    EXPECT_EQ(take(), f.segment);
    writer->write_section(macho_sample_section());
    EXPECT_EQ(take(), f.section);
    // Only the two addresses are set; the remaining fields of the record are expected as zeros.
    TMachoRoutine routine;
    routine.init_address = 0x1000;
    routine.init_module = 0x2000;
    writer->write_routines_command(routine);
    EXPECT_EQ(take(), f.routines);
    writer->write_load_command(2, 24);
    EXPECT_EQ(take(), f.load_command);
    // The second word is 0x0C000005: symbol 5 in the low 24 bits, length code 2 shifted to
    // 0x04000000, and the external flag 0x08000000.
    writer->write_relocation(macho_pack_relocation(0x10, 5, 0, ril_long, false, true));
    EXPECT_EQ(take(), f.relocation);
    // Here the packed pair is written with its second word first. The address word 0xA4000010
    // comes before the value 0x1234, while a plain relocation is written in the order first,
    // second.
    writer->write_scattered_relocation(macho_pack_scattered_relocation(0x1234, 0x10, 4, ril_long, false));
    EXPECT_EQ(take(), f.scattered);
    TMachoSymbolEntry entry;
    entry.n_strx = 0x21;
    entry.n_type = 0x0F;
    entry.n_sect = 1;
    entry.n_desc = 0x20;
    // The upper half tells the widths apart: 32-bit symbol entries end with 11223344 alone.
    entry.n_value = 0xAABBCCDD11223344;
    writer->write_symbol_entry(entry);
    EXPECT_EQ(take(), f.symbol);
    writer->write_pointer(0x123456789);
    EXPECT_EQ(take(), f.pointer);
    writer->write_uint16(0x1234);
    EXPECT_EQ(take(), f.u16);
    writer->write_uint32(0x12345678);
    EXPECT_EQ(take(), f.u32);
    writer->write_uint64(0x0102030405060708);
    EXPECT_EQ(take(), f.u64);
    free_object(writer);  // frees the raw writer it owns
  }
}

TEST(MachoRecords, WritersByCpuTypeAndOwnership) {
  struct tcase {
    std::int32_t cputype;
    const char* writer;
  };
  const tcase cases[] = {{7, "TLE32MachoWriter"},          {12, "TLE32MachoWriter"}, {18, "TBE32MachoWriter"},
                         {0x01000007, "TLE64MachoWriter"}, {0x01000012, "TBE64MachoWriter"}};
  for (const tcase& c : cases) {
    // The writer class depends on the CPU type alone, so it can be checked without anything to
    // write to.
    TMachoWriter* writer = macho_create_writer(c.cputype, nullptr, false);
    ASSERT_NE(writer, nullptr) << c.cputype;
    EXPECT_STREQ(writer->class_type()->name, c.writer);
    // Without a raw writer every write is dropped.
    writer->write_uint32(1);
    free_object(writer);
  }
  // An unknown type gives no writer; an owned raw writer is freed, one not
  // owned is left to the caller.
  auto* kept = create<tmachobytewriter>();
  EXPECT_EQ(macho_create_writer(13, kept, false), nullptr);
  // Writing to the object after the failed creation shows that it was not freed along with the
  // request.
  kept->write_raw("x", 1);
  free_object(kept);
  // With ownership passed, the caller keeps no pointer and must not free the object, even though
  // no writer came back.
  EXPECT_EQ(macho_create_writer(0x0100000C, create<tmachobytewriter>(), true), nullptr);
  // A writer not owning its raw writer leaves it alive.
  auto* raw = create<tmachobytewriter>();
  free_object(macho_create_writer(7, raw, false));
  // The raw writer is used after its writer is gone. The count of one byte shows that freeing the
  // writer wrote nothing more into it.
  raw->write_raw("y", 1);
  EXPECT_EQ(raw->written.size(), 1u);
  free_object(raw);
}

TEST(MachoRecords, Helpers) {
  // The section record stores the exponent and not the alignment itself: 4096 is 2 to the power
  // 12, so 12 is stored.
  for (auto [alignment, log2] : std::vector<std::pair<std::uint64_t, std::uint32_t>>{{1, 0}, {2, 1}, {4, 2}, {16, 4}, {4096, 12}})
    EXPECT_EQ(macho_align_log2(alignment), log2) << alignment;

  // Segment and section name decide the flags together. The name "__text" gives 0x80000400 in
  // "__TEXT" but 0 with an empty segment name, and names without a special meaning also give 0.
  struct tflags {
    const char* segname;
    const char* sectname;
    std::uint32_t flags;
  };
  const tflags flags[] = {
      {"__DATA", "__nl_symbol_ptr", 6},           {"__DATA", "__la_symbol_ptr", 7},
      {"__DATA", "__common", 1},                  {"__DATA", "__data", 0},
      {"__TEXT", "__text", 0x80000400},           {"__TEXT", "__textcoal_nt", 0x8000040B},
      {"__TEXT", ".kzr", 0x10000000},             {"__TEXT", "__cstring", 2},
      {"__TEXT", "__const", 0},                   {"__IMPORT", "__jump_table", 0x04000408},
      {"__IMPORT", "__pointers", 0},              {"__OBJC", "__message_refs", 0x10000005},
      {"__OBJC", "__cls_refs", 0x10000005},       {"__OBJC", "__class", 0x10000000},
      {"__DWARF", "__debug_info", 0},             {"", "__text", 0},
      {"__data", "__nl_symbol_ptr", 0},  // names are compared exactly
  };
  for (const tflags& f : flags) EXPECT_EQ(macho_section_flags_for(f.segname, f.sectname), f.flags) << f.sectname;

  // reserved1 holds the indirect index of the pointer and stub sections,
  // reserved2 the stub size of the stub sections only.
  struct treserved {
    std::uint32_t flags;
    std::uint32_t reserved1;
    std::uint32_t reserved2;
  };
  // Every row uses index 9 and stub size 5, so a 0 in the result comes from the section type in
  // the low byte of the flags. Types 6, 7 and 8 carry the index, and only type 8 carries the size.
  // 0x80000400 has type 0 and carries neither.
  const treserved reserved[] = {{6, 9, 0}, {7, 9, 0}, {0x80000408, 9, 5}, {1, 0, 0}, {0x80000400, 0, 0}};
  for (const treserved& r : reserved) {
    TMachoSection section;
    section.flags = r.flags;
    section.indirect_index = 9;
    section.stub_size = 5;
    EXPECT_EQ(macho_section_reserved1(section), r.reserved1) << r.flags;
    EXPECT_EQ(macho_section_reserved2(section), r.reserved2) << r.flags;
  }

  struct tstub {
    std::int32_t cputype;
    bool pic;
    std::int32_t size;
  };
  // Position-independent code changes the stub size for the CPU types 12, 18 and 0x01000012 but
  // not for 7. An unknown type answers -1, which a caller must tell apart from a size.
  const tstub stubs[] = {{7, false, 5},   {7, true, 5},          {0x01000007, false, 5}, {12, false, 12},
                         {12, true, 16},  {18, false, 16},       {18, true, 32},         {0x01000012, true, 32},
                         {0x01000012, false, 16}, {13, false, -1}};
  for (const tstub& s : stubs) EXPECT_EQ(macho_symbol_stub_size(s.cputype, s.pic), s.size) << s.cputype << s.pic;

  // Only the low 24 bits of a symbol number or a scattered address stay,
  // and the low 4 bits of a scattered type.
  const TMachoRelocation plain = macho_pack_relocation(0x12345678, 0x1ABCDEF, 15, ril_byte, true, false);
  EXPECT_EQ(plain.first, 0x12345678u);
  EXPECT_EQ(plain.second, 0xF1ABCDEFu);
  // Length code 3 gives 0x06000000 and the external flag 0x08000000; together with symbol 3 that
  // is 0x0E000003.
  EXPECT_EQ(macho_pack_relocation(0, 3, 0, ril_quad, false, true).second, 0x0E000003u);
  // The top byte 0xD2 is made of the scattered mark 0x80, the pc-relative flag 0x40, length code 1
  // as 0x10, and type 0x12 cut to 2. The address 0x7654321 is cut to 0x654321.
  const TMachoRelocation scattered = macho_pack_scattered_relocation(0xCAFE, 0x7654321, 0x12, ril_word, true);
  EXPECT_EQ(scattered.first, 0xCAFEu);
  EXPECT_EQ(scattered.second, 0xD2654321u);

  std::string segname, sectname;
  // The split is at the first space, so later spaces belong to the section name. Without a space
  // the whole text is the section name and the segment name is emptied, which matters here because
  // both strings are reused.
  macho_split_section_name("__TEXT __text", segname, sectname);
  EXPECT_EQ(segname, "__TEXT");
  EXPECT_EQ(sectname, "__text");
  macho_split_section_name(".stabs", segname, sectname);
  EXPECT_EQ(segname, "");
  EXPECT_EQ(sectname, ".stabs");
  macho_split_section_name("__DATA __a b", segname, sectname);
  EXPECT_EQ(segname, "__DATA");
  EXPECT_EQ(sectname, "__a b");
  EXPECT_EQ(macho_join_section_name("__TEXT", "__text"), "__TEXT __text");
  // An empty segment name adds no leading space, so splitting the result gives the same two parts
  // again.
  EXPECT_EQ(macho_join_section_name("", ".stabsstr"), ".stabsstr");

  // Starting from a filled record shows that old values are really cleared. The initial protection
  // goes from 5 to 7, so it is set and not merely left alone.
  TMachoSegment segment = macho_sample_segment();
  macho_init_segment(segment);
  EXPECT_EQ(segment.segname.view(), "");
  EXPECT_EQ(segment.vmaddr, 0u);
  EXPECT_EQ(segment.nsects, 0u);
  EXPECT_EQ(segment.maxprot, 7);
  EXPECT_EQ(segment.initprot, 7);

  struct tsizes {
    std::int32_t cputype;
    std::uint32_t header, segment, section, symbol;
    std::uint64_t aligned_13;
  };
  // Byte order has no influence on the sizes, only the width has: the rows for 7 and 18 agree, and
  // so do the two 64-bit rows.
  for (const tsizes& s : {tsizes{7, 28, 56, 68, 12, 16}, tsizes{0x01000007, 32, 72, 80, 16, 16},
                          tsizes{18, 28, 56, 68, 12, 16}, tsizes{0x01000012, 32, 72, 80, 16, 16}}) {
    EXPECT_EQ(macho_header_size(s.cputype), s.header);
    EXPECT_EQ(macho_segment_command_size(s.cputype), s.segment);
    EXPECT_EQ(macho_section_record_size(s.cputype), s.section);
    EXPECT_EQ(macho_symbol_entry_size(s.cputype), s.symbol);
    EXPECT_EQ(macho_align_file_offset(s.cputype, 13), s.aligned_13);
  }
  // The offset 13 goes to 16 with either alignment. The offset 20 tells them apart, because it is
  // already a multiple of 4 but must move to 24 to be a multiple of 8.
  EXPECT_EQ(macho_align_file_offset(7, 20), 20u);
  EXPECT_EQ(macho_align_file_offset(0x01000007, 20), 24u);
}

// ---------------------------------------------------------------------------
// Reading.

// An image of the flavour: header, a segment with two sections, a symbol
// table command and two symbols, written through the record writers.
std::vector<std::uint8_t> macho_sample_image(std::int32_t cputype) {
  auto* raw = create<tmachobytewriter>();
  // The writer does not own the raw writer here, since the collected bytes are still needed after
  // the writer has been freed.
  TMachoWriter* writer = macho_create_writer(cputype, raw, false);
  const bool wide = macho_is_64bit(cputype);
  // The size of a segment command includes its section records. For CPU type 7 that is 56 + 2 * 68
  // = 192, and the reader steps to the next command by this value.
  const std::uint32_t segment_size = macho_segment_command_size(cputype) + 2 * macho_section_record_size(cputype);
  TMachHeader header = macho_sample_header();
  header.cputype = cputype;
  header.ncmds = 2;
  header.sizeofcmds = segment_size + macho_symtab_command_size;
  writer->write_header(header);
  TMachoSegment segment = macho_sample_segment();
  writer->write_segment_command(segment, segment_size);
  TMachoSection first = macho_sample_section();
  writer->write_section(first);
  TMachoSection second;
  second.sectname = "__data";
  second.segname = "__DATA";
  second.addr = 0x30;
  second.size = 8;
  second.flags = 7;  // lazy pointers: reserved1 only
  second.indirect_index = 4;
  second.stub_size = 5;
  writer->write_section(second);
  // The symbols follow directly after the commands. For CPU type 7 the offset is 28 + 192 + 24 =
  // 244. It counts from the start of the image, so it stays right when bytes are put in front of
  // the image.
  const std::uint32_t symoff = macho_header_size(cputype) + header.sizeofcmds;
  // The size 24 covers the two words of the command itself and the four words written next: symbol
  // offset, symbol count, string offset and string size.
  writer->write_load_command(2, 24);
  writer->write_uint32(symoff);
  writer->write_uint32(2);
  // The strings start behind the two symbol entries, at 244 + 2 * 12 = 268 for CPU type 7.
  writer->write_uint32(symoff + 2 * macho_symbol_entry_size(cputype));
  writer->write_uint32(8);
  for (std::uint32_t i = 0; i < 2; ++i) {
    TMachoSymbolEntry entry;
    entry.n_strx = 1 + i;
    entry.n_type = 0x0F;
    entry.n_sect = 1;
    // Values that differ from one entry to the next make a reader notice when it steps by a wrong
    // entry size.
    entry.n_desc = static_cast<std::uint16_t>(0x1234 + i);
    // The 32-bit images get a value that fits, so the reading test can expect it back in full.
    entry.n_value = wide ? 0x1122334455667788 + i : 0x55667788 + i;
    writer->write_symbol_entry(entry);
  }
  // The length is given explicitly because the text starts with a zero byte and has more of them
  // inside. These 8 bytes are the end of the image.
  raw->write_raw("\0_a\0_b\0\0\0", 8);
  free_object(writer);
  // The bytes are moved out before the raw writer holding them is freed.
  std::vector<std::uint8_t> bytes = std::move(raw->written);
  free_object(raw);
  return bytes;
}

TEST(MachoReader, ReadsBothByteOrdersAndWidthsAtAStartPosition) {
  for (std::int32_t cputype : {7, 0x01000007, 18, 0x01000012}) {
    // The prefix 13 is odd, so nothing in the shifted image lies on an even boundary by chance,
    // and any offset used without the start position reads wrong bytes.
    for (std::size_t prefix : {std::size_t{0}, std::size_t{13}}) {
      SCOPED_TRACE(std::to_string(cputype) + " at " + std::to_string(prefix));
      // The filler bytes form no Mach-O magic, so a reader that ignored its start position would
      // fail at the header.
      std::vector<std::uint8_t> image(prefix, 0xEE);
      const std::vector<std::uint8_t> sample = macho_sample_image(cputype);
      image.insert(image.end(), sample.begin(), sample.end());
      tmachobytereader raw(image);
      TMachoReader reader(&raw, static_cast<std::int64_t>(prefix));
      const bool wide = macho_is_64bit(cputype);
      TMachHeader header;
      ASSERT_TRUE(reader.read_header(header));
      EXPECT_EQ(header.cputype, cputype);
      EXPECT_EQ(header.cpusubtype, 3);
      EXPECT_EQ(header.filetype, 1u);
      EXPECT_EQ(header.flags, 0x2000u);
      EXPECT_EQ(reader.is_64bit(), wide);
      ASSERT_EQ(reader.load_command_count(), 2u);
      // The load commands count from the start position.
      EXPECT_EQ(reader.load_command_positions[0], static_cast<std::int64_t>(prefix + (wide ? 32 : 28)));
      TMachoLoadCommand command;
      ASSERT_TRUE(reader.load_command(1, command));
      EXPECT_EQ(command.cmd, 2u);
      EXPECT_EQ(command.cmdsize, 24u);
      // Indexes count from 0, so with two commands the index 2 is the first one refused.
      EXPECT_FALSE(reader.load_command(2, command));

      TMachoSegment segment;
      ASSERT_TRUE(reader.segment_command(0, segment));
      EXPECT_EQ(segment.segname.view(), "__TEXT");
      EXPECT_EQ(segment.vmaddr, wide ? 0x1122334455667788u : 0x55667788u);
      EXPECT_EQ(segment.fileoff, 0x200u);
      EXPECT_EQ(segment.filesize, 0x300u);
      EXPECT_EQ(segment.maxprot, 7);
      EXPECT_EQ(segment.initprot, 5);
      EXPECT_EQ(segment.nsects, 2u);
      EXPECT_EQ(segment.flags, 4u);
      EXPECT_FALSE(reader.segment_command(1, segment));  // the symbol-table command

      TMachoSection section;
      ASSERT_TRUE(reader.section(0, 0, section));
      EXPECT_EQ(section.sectname.view(), "__abcdefghijklmn");
      EXPECT_EQ(section.segname.view(), "__SEGMENTNAME123");
      EXPECT_EQ(section.addr, wide ? 0x100000040u : 0x40u);
      EXPECT_EQ(section.size, 0x18u);
      EXPECT_EQ(section.offset, 0x400u);
      EXPECT_EQ(section.align, 2u);
      EXPECT_EQ(section.reloff, 0x500u);
      EXPECT_EQ(section.nreloc, 2u);
      EXPECT_EQ(section.flags, 0x80000408u);
      // The reader takes the two values back from the reserved fields because the flags mark a
      // stub section.
      EXPECT_EQ(section.indirect_index, 3);
      EXPECT_EQ(section.stub_size, 5);
      ASSERT_TRUE(reader.section(0, 1, section));
      EXPECT_EQ(section.sectname.view(), "__data");
      EXPECT_EQ(section.indirect_index, 4);
      // The sample sets a stub size of 5 here too, but it is not written for lazy pointers and so
      // comes back as 0.
      EXPECT_EQ(section.stub_size, 0);
      // The first refusal is for a section index beyond the segment's count, the second for a
      // command that is no segment at all.
      EXPECT_FALSE(reader.section(0, 2, section));
      EXPECT_FALSE(reader.section(1, 0, section));

      // The symbol-table command leaves the position where it was.
      ASSERT_TRUE(raw.seek(5));
      TMachoSymtabCommand symtab;
      ASSERT_TRUE(reader.symbol_table_command(symtab));
      EXPECT_EQ(raw.position(), 5);
      EXPECT_EQ(symtab.nsyms, 2u);
      EXPECT_EQ(symtab.strsize, 8u);
      for (std::uint32_t i = 0; i < symtab.nsyms; ++i) {
        TMachoSymbolEntry entry;
        // The offset passed in counts from the start of the image; the reader adds its own start
        // position. The caller must step by the entry size of the CPU type, 12 or 16 bytes.
        ASSERT_TRUE(reader.symbol_entry(symtab.symoff + i * macho_symbol_entry_size(cputype), entry));
        EXPECT_EQ(entry.n_strx, 1 + i);
        EXPECT_EQ(entry.n_type, 0x0F);
        EXPECT_EQ(entry.n_sect, 1);
        EXPECT_EQ(entry.n_desc, 0x1234 + i);
        EXPECT_EQ(entry.n_value, (wide ? 0x1122334455667788u : 0x55667788u) + i);
      }
      TMachoSymbolEntry past;
      // Four bytes into the 8 bytes of strings only four are left, fewer than an entry of either
      // width needs.
      EXPECT_FALSE(reader.symbol_entry(symtab.stroff + 4, past));  // a short read
      // The raw reader knows nothing of the start position, so it has to be added by hand here.
      // read_uint32 then reads at the current position and still applies the byte order found in
      // the header.
      ASSERT_TRUE(raw.seek(static_cast<std::int64_t>(prefix + symtab.symoff)));
      std::uint32_t strx = 0;
      ASSERT_TRUE(reader.read_uint32(strx));
      EXPECT_EQ(strx, 1u);
    }
  }
}

TEST(MachoReader, DamagedImagesFailWithoutReadingPastThem) {
  const std::vector<std::uint8_t> good = macho_sample_image(7);
  struct tcase {
    const char* what;
    std::size_t length;       // the image cut to this length (0: whole)
    std::size_t patch_at;     // a 32-bit little-endian value patched in
    std::uint32_t patch;
  };
  // Offset 16 is the command count in the header, and 28 + 4 the size field of the first command.
  // The third row keeps both commands whole, 244 bytes, but claims a third one. The last row gives
  // a size of 4, less than the 8 bytes that command and size take themselves.
  const tcase cases[] = {
      {"too short for a header", 20, 0, 0},
      {"not a Mach-O magic", 0, 0, 0x464C457F},
      {"a load command beyond the end", 28 + 192 + 24, 16, 3},
      {"a count no file can hold", 0, 16, 0xFFFFFFFF},
      {"a load command smaller than its own fields", 0, 28 + 4, 4},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> image = good;
    if (c.length != 0) image.resize(c.length);
    // Offset 0 is also a valid place to patch, used for the magic, so a row counts as unpatched
    // only when both values are 0. The value is stored low byte first to match the image of CPU
    // type 7.
    if (c.patch_at != 0 || c.patch != 0)
      for (int i = 0; i < 4; ++i) image[c.patch_at + i] = static_cast<std::uint8_t>(c.patch >> (8 * i));
    tmachobytereader raw(image);
    TMachoReader reader(&raw, 0);
    TMachHeader header;
    EXPECT_FALSE(reader.read_header(header));
    // After a failed header no command may remain known, not even those read before the damage was
    // met. The two calls below depend on this.
    EXPECT_EQ(reader.load_command_count(), 0u);
    TMachoSegment segment;
    EXPECT_FALSE(reader.segment_command(0, segment));
    TMachoSymtabCommand symtab;
    EXPECT_FALSE(reader.symbol_table_command(symtab));
  }
  // A segment whose size holds no section record has none, whatever its
  // count says; a
  // start position past the end reads nothing.
  std::vector<std::uint8_t> image = good;
  // Guards the copy below, which overwrites the bytes 32 to 35.
  ASSERT_GE(image.size(), 36u);
  // 56 is the size of the 32-bit segment command alone. A section record of 68 bytes does not fit
  // into it, though the count in the command still says 2.
  const std::uint8_t segment_size[4] = {56, 0, 0, 0};
  std::copy(std::begin(segment_size), std::end(segment_size), image.begin() + 28 + 4);
  tmachobytereader raw(image);
  TMachoReader reader(&raw, 0);
  TMachoSection section;
  EXPECT_FALSE(reader.section(0, 0, section));
  // One past the size is the first position the byte reader refuses to seek to. With no header
  // read, the width stays at its default, not 64-bit.
  TMachoReader beyond(&raw, static_cast<std::int64_t>(image.size()) + 1);
  EXPECT_FALSE(beyond.is_64bit());
}

// The objects of the host's assembler, i386 and x86-64.
TEST(MachoReader, ReadsTheHostAssemblersObjects) {
  // The test depends on a tool of the host, so it is skipped and not failed where the tool is
  // absent.
  if (qxc_test::run_command("command -v clang-14").exit_code != 0) GTEST_SKIP() << "no clang-14";
  // Must be a writable array, since mkdtemp replaces the X characters in place. The directory name
  // is built from it only afterwards.
  char pattern[] = "/tmp/qxc_macho_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = std::string(pattern) + "/";
  {
    // The inner block closes the stream at its end, so the whole source is on disk before the
    // assembler is started.
    std::ofstream source(dir + "a.s");
    // The source is small enough to know the result: a 5-byte call and a 1-byte ret make 6 bytes
    // of text, and the call to the undefined _g needs one relocation there.
    source << ".text\n.globl _f\n_f:\n  call _g\n  ret\n.data\n.globl _d\n_d: .long _f\n";
  }
  struct tcase {
    const char* triple;
    std::int32_t cputype;
  };
  for (const tcase& c : {tcase{"i386-apple-darwin10", 7}, tcase{"x86_64-apple-darwin10", 0x01000007}}) {
    SCOPED_TRACE(c.triple);
    const std::string object = dir + c.triple + ".o";
    ASSERT_EQ(qxc_test::run_command("clang-14 -target " + std::string(c.triple) + " -c " +
                                    qxc_test::shell_quoted(dir + "a.s") + " -o " + qxc_test::shell_quoted(object))
                  .exit_code,
              0);
    std::ifstream in(object, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    tmachobytereader raw(std::move(bytes));
    TMachoReader reader(&raw, 0);
    TMachHeader header;
    ASSERT_TRUE(reader.read_header(header));
    EXPECT_EQ(header.cputype, c.cputype);
    EXPECT_EQ(header.filetype, 1u);
    EXPECT_EQ(reader.is_64bit(), macho_is_64bit(c.cputype));
    std::vector<std::string> sections;
    std::uint32_t text_relocations = 0;
    for (std::uint32_t i = 0; i < reader.load_command_count(); ++i) {
      TMachoSegment segment;
      // Objects from the assembler also hold commands that are not segments, such as the symbol
      // table, and these are passed over.
      if (!reader.segment_command(i, segment)) continue;
      for (std::uint32_t k = 0; k < segment.nsects; ++k) {
        TMachoSection section;
        ASSERT_TRUE(reader.section(i, k, section));
        sections.push_back(macho_join_section_name(section.segname.view(), section.sectname.view()));
        if (section.sectname.view() == "__text") {
          EXPECT_EQ(section.size, 6u);
          EXPECT_EQ(section.flags, 0x80000400u);
          text_relocations = section.nreloc;
        }
      }
    }
    EXPECT_EQ(sections, (std::vector<std::string>{"__TEXT __text", "__DATA __data"}));
    EXPECT_EQ(text_relocations, 1u);
    TMachoSymtabCommand symtab;
    ASSERT_TRUE(reader.symbol_table_command(symtab));
    std::vector<std::uint8_t> strings(symtab.strsize);
    // The raw position equals the file offset only because this reader starts at 0; with a prefix
    // it would have to be added.
    ASSERT_TRUE(raw.seek(symtab.stroff));
    ASSERT_EQ(reader.read_raw(strings.data(), symtab.strsize), static_cast<std::int64_t>(symtab.strsize));
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < symtab.nsyms; ++i) {
      TMachoSymbolEntry entry;
      ASSERT_TRUE(reader.symbol_entry(symtab.symoff + i * macho_symbol_entry_size(c.cputype), entry));
      // Checked before the offset is used as an index. The name then runs to its zero byte in the
      // string table.
      ASSERT_LT(entry.n_strx, strings.size());
      names.push_back(reinterpret_cast<const char*>(strings.data() + entry.n_strx));
      // The section number counts from 1, so 2 is the data section. Its address follows the 6
      // bytes of text, which gives the value 6 for its first symbol.
      if (names.back() == "_d") {
        EXPECT_EQ(entry.n_type, 0x0F);
        EXPECT_EQ(entry.n_sect, 2);
        EXPECT_EQ(entry.n_value, 6u);
      }
    }
    // The order is part of the check: the defined symbols come first, and the undefined _g comes
    // after them.
    EXPECT_EQ(names, (std::vector<std::string>{"_d", "_f", "_g"}));
  }
  // The variant with an error code does not throw, so a directory that can't be removed does not
  // fail the test.
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
}  // namespace qxc

#endif
