// Tests of the streams: chunked copying, memory capacity and seeking, file
// streams in a temporary directory, range windows and their error codes.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/classes/cstreams.h"

using namespace qxc;

namespace {

// A memory stream that records the size of every read asked of it.
class TRecordingStream : public TCMemoryStream {
  QXC_CLASS(TRecordingStream, TCMemoryStream)

  std::int32_t read_into(void* buffer, std::int32_t count) override {
    // The size is logged before the base class cuts the request down, so the list holds what was
    // asked for, including a final read that delivers nothing.
    reads.push_back(count);
    return TCMemoryStream::read_into(buffer, count);
  }
  std::vector<std::int32_t> reads;
};

// Byte i is i * 7 + 3 modulo 256: 3, 10, 17 and so on, with byte 36 at 255 and byte 37 wrapping to
// 6. As 7 is odd, no value repeats within 256 bytes, so a small shift or a gap shows up in a
// comparison.
std::vector<unsigned char> pattern(std::int32_t n) {
  std::vector<unsigned char> bytes(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i * 7 + 3);
  return bytes;
}

// Leaves the stream rewound, so the caller starts at offset 0. A failed ASSERT here only returns
// from this helper: the test goes on, with the stream not rewound.
void fill(TCStream& s, std::int32_t n) {
  std::vector<unsigned char> bytes = pattern(n);
  s.write_buffer(bytes.data(), n);
  ASSERT_EQ(stream_error, 0);
  s.move_to_position(0);
}

// Copies the whole buffer from its start, whatever the position is, and does not move it. For size
// 0 the range is empty, so a null memory pointer is never read.
std::vector<unsigned char> contents(const TCCustomMemoryStream& s) {
  const unsigned char* p = static_cast<const unsigned char*>(s.memory());
  return std::vector<unsigned char>(p, p + s.size());
}

// The error of the last operation is kept in stream_error, outside the stream objects, and many
// tests end with it set. Resetting on both sides keeps one test's error out of the next.
class Streams : public ::testing::Test {
 protected:
  void SetUp() override { reset_cstreams_state(); }
  void TearDown() override { reset_cstreams_state(); }
};

}  // namespace

TEST_F(Streams, TransferMovesBlocksOf1024) {
  struct Case {
    std::int32_t available, asked, moved;
    std::vector<std::int32_t> reads;
  };
  // The reads column lists requested sizes. For 1500 bytes of 2500, the second request of 1024
  // gets only 476, the third asks for the remaining 2500 - 1500 = 1000 and gets 0, which ends the
  // transfer. A short read alone therefore does not end it.
  const Case cases[] = {
      {2500, 2500, 2500, {1024, 1024, 452}},
      {2048, 2048, 2048, {1024, 1024}},
      {1500, 2500, 1500, {1024, 1024, 1000}},  // the source runs dry
      {100, 0, 0, {}},
  };
  for (const Case& c : cases) {
    TRecordingStream source;
    fill(source, c.available);
    // Only the reads made by the transfer itself are to be compared.
    source.reads.clear();
    TCMemoryStream target;
    EXPECT_EQ(target.transfer_from(&source, c.asked), c.moved) << c.available << "/" << c.asked;
    EXPECT_EQ(source.reads, c.reads) << c.available << "/" << c.asked;
    std::vector<unsigned char> expected = pattern(c.moved);
    EXPECT_EQ(contents(target), expected);
  }
}

TEST_F(Streams, TransferStopsWhenTheTargetTakesNothing) {
  TCMemoryStream source;
  fill(source, 3000);
  TCMemoryStream base;
  // The base is still empty, so this window starts exactly at its end and lets at most 100 bytes
  // through.
  TCRangeStream window(&base, 0, 100);
  // The first block of 1024 is read and 100 bytes of it are written. That short write does not
  // stop the loop; the second block is read too, its write returns 0, and only then does the
  // transfer end. The source has thus advanced further than the count returned.
  EXPECT_EQ(window.transfer_from(&source, 3000), 100);
  EXPECT_EQ(base.size(), 100);
  EXPECT_EQ(source.current_position(), 2048);  // the second block found no room
}

TEST_F(Streams, MemoryCapacityGrowsInMultiplesOf4096) {
  struct Case {
    std::int32_t written, capacity;
  };
  // The size written is rounded up to whole blocks: 4096 still fits one, 4097 needs a second, and
  // 12289 = 3 * 4096 + 1 needs a fourth, giving 16384.
  const Case cases[] = {{1, 4096}, {4096, 4096}, {4097, 8192}, {5000, 8192}, {12289, 16384}};
  for (const Case& c : cases) {
    TCMemoryStream s;
    fill(s, c.written);
    EXPECT_EQ(s.size(), c.written);
    EXPECT_EQ(s.capacity(), c.capacity) << c.written;
  }
}

TEST_F(Streams, MemoryResizeSetsCapacitySizeAndPosition) {
  TCMemoryStream s;
  fill(s, 5000);
  // The position is put beyond the coming size, so that shrinking has to pull it back from 4000 to
  // 1000.
  s.move_to_position(4000);
  s.resize_to(1000);
  EXPECT_EQ(s.size(), 1000);
  EXPECT_EQ(s.capacity(), 4096);
  EXPECT_EQ(s.position(), 1000);
  EXPECT_EQ(contents(s), pattern(1000));

  // Growing rounds 10000 up to 3 * 4096 = 12288 and leaves the position where it was. The last
  // byte of the added part must read as zero.
  s.resize_to(10000);
  EXPECT_EQ(s.capacity(), 12288);
  EXPECT_EQ(s.position(), 1000);
  EXPECT_EQ(static_cast<const unsigned char*>(s.memory())[9999], 0);

  // A capacity beyond the largest 32-bit size cannot be had: nothing changes.
  s.resize_to(INT_MAX);
  // Rounding INT_MAX up to a multiple of 4096 gives 2147483648, one more than a signed 32-bit size
  // can hold. The request must fail before size or capacity is touched.
  EXPECT_EQ(stream_error, stream_error_out_of_memory);
  EXPECT_EQ(s.size(), 10000);
  EXPECT_EQ(s.capacity(), 12288);

  s.clear();
  EXPECT_EQ(s.size(), 0);
  EXPECT_EQ(s.capacity(), 0);
  EXPECT_EQ(s.memory(), nullptr);
}

TEST_F(Streams, MemoryReadsAndWritesAroundTheEnd) {
  TCMemoryStream s;
  fill(s, 100);
  unsigned char buffer[16] = {};
  EXPECT_EQ(s.seek_to_offset(10, seek_from_end), 110);  // the end origin adds the offset
  // A position past the end is legal. read_into just returns 0 there and stays put, while
  // read_buffer, which must deliver the full count, sets the short-read error.
  EXPECT_EQ(s.read_into(buffer, 16), 0);
  EXPECT_EQ(s.position(), 110);
  s.read_buffer(buffer, 1);
  EXPECT_EQ(stream_error, stream_error_short_read);

  EXPECT_EQ(s.seek_to_offset(-10, seek_from_end), 90);
  EXPECT_EQ(s.read_into(buffer, 16), 10);
  // The read before this moved the position from 90 to 100, and the call returns that position,
  // not the offset 5.
  EXPECT_EQ(s.seek_to_offset(5, 7), 100);  // an unknown origin changes nothing

  // Writing past the end fills the gap with zero bytes.
  s.move_to_position(110);
  // One byte written at 110 makes the size 111; offsets 100 to 109 were never written and must be
  // zero.
  s.write_byte(0xAB);
  EXPECT_EQ(s.size(), 111);
  std::vector<unsigned char> c = contents(s);
  EXPECT_EQ(c[100], 0);
  EXPECT_EQ(c[109], 0);
  EXPECT_EQ(c[110], 0xAB);
  // Writing no bytes neither grows the stream nor counts as a failure.
  EXPECT_EQ(s.write_from(buffer, 0), 0);
  EXPECT_EQ(s.size(), 111);
}

TEST_F(Streams, ValuesAndLongStringsRoundTrip) {
  TCMemoryStream s;
  s.write_byte(0x12);
  s.write_word(0x3456);
  s.write_dword(0x789ABCDEu);
  // The length is given explicitly because the text contains a zero byte; without it the string
  // would end after "a".
  s.write_ansistring(std::string("a\0b", 3));
  s.write_ansistring("");
  EXPECT_EQ(stream_error, 0);
  // Each string is stored as a 4-byte length and its characters, with no terminator: 7 bytes of
  // numbers, 4 + 3 for the first string and 4 for the empty one make 18.
  EXPECT_EQ(s.size(), 1 + 2 + 4 + 4 + 3 + 4);
  s.move_to_position(0);
  EXPECT_EQ(s.read_byte(), 0x12);
  EXPECT_EQ(s.read_word(), 0x3456);
  EXPECT_EQ(s.read_dword(), 0x789ABCDEu);
  EXPECT_EQ(s.read_ansistring(), std::string("a\0b", 3));
  EXPECT_EQ(s.read_ansistring(), "");
  EXPECT_EQ(stream_error, 0);
  // All 18 bytes are consumed, so this read yields the value 0; only stream_error tells it from a
  // stored zero.
  EXPECT_EQ(s.read_dword(), 0u);
  EXPECT_EQ(stream_error, stream_error_short_read);

  // A length beyond the data delivers what is there and reports the shortfall.
  TCMemoryStream damaged;
  // Builds a string by hand whose length prefix claims 1000000 characters while three follow. The
  // result must be cut to those three.
  damaged.write_dword(1000000);
  damaged.write_buffer("xyz", 3);
  damaged.move_to_position(0);
  EXPECT_EQ(damaged.read_ansistring(), "xyz");
  EXPECT_EQ(stream_error, stream_error_short_read);
}

TEST_F(Streams, RangeConstructionErrors) {
  TCMemoryStream base;
  fill(base, 100);
  struct Case {
    TCStream* base;
    std::int32_t start, length, error;
  };
  const Case cases[] = {
      {nullptr, 0, 10, stream_error_no_base},
      {&base, -1, 10, stream_error_out_of_range},
      {&base, 101, 10, stream_error_out_of_range},
      {&base, 100, 10, 0},  // a window may start at the end, to be written
      {&base, 0, -1, 0},
  };
  for (const Case& c : cases) {
    // No case expects -1, so the check also proves that a successful construction sets
    // stream_error to 0 by itself.
    stream_error = -1;
    TCRangeStream window(c.base, c.start, c.length);
    EXPECT_EQ(stream_error, c.error) << c.start;
    // A rejected window still exists as an object, and its reads and writes must move nothing
    // instead of reaching a base that is null or a place out of range.
    if (c.error != 0) {
      unsigned char b;
      EXPECT_EQ(window.read_into(&b, 1), 0);
      EXPECT_EQ(window.write_from(&b, 1), 0);
    }
  }
  // A length of -1 means no limit of its own. The length is then the largest for which start +
  // length still fits 32 bits, and a longer request is cut to the same value. The last offset is
  // 40 + (0x7FFFFFFF - 40) - 1 = 0x7FFFFFFE.
  TCRangeStream to_the_end(&base, 40, -1);
  EXPECT_EQ(to_the_end.length(), 0x7FFFFFFF - 40);
  TCRangeStream too_long(&base, 40, 0x7FFFFFFF);
  EXPECT_EQ(too_long.length(), 0x7FFFFFFF - 40);
  EXPECT_EQ(too_long.last(), 0x7FFFFFFE);
}

TEST_F(Streams, RangeConfinesTransfersAndSeeksToTheWindow) {
  TCMemoryStream base;
  fill(base, 100);
  const std::vector<unsigned char> all = pattern(100);
  // The window covers base offsets 10 to 29; its own positions run from 0 to 20, where 20 is the
  // end.
  TCRangeStream window(&base, 10, 20);
  ASSERT_EQ(stream_error, 0);

  unsigned char buffer[100] = {};
  EXPECT_EQ(window.read_into(buffer, 100), 20);
  EXPECT_EQ(std::memcmp(buffer, all.data() + 10, 20), 0);
  EXPECT_EQ(window.position(), 20);
  EXPECT_EQ(window.read_into(buffer, 1), 0);
  EXPECT_EQ(window.size_by_seeking(), 20);

  struct Case {
    std::int32_t from, offset, origin;
    std::int32_t position, error;
  };
  // Unlike a memory stream, a window counts back from its end: offset 20 gives position 0. Targets
  // outside 0 to 20 and unknown origins are errors that leave the position alone and return it.
  const Case cases[] = {
      {0, 5, seek_from_beginning, 5, 0},
      {0, 20, seek_from_beginning, 20, 0},
      {3, 21, seek_from_beginning, 3, stream_error_out_of_range},
      {3, -1, seek_from_beginning, 3, stream_error_out_of_range},
      {10, 5, seek_from_current, 15, 0},
      {10, -11, seek_from_current, 10, stream_error_out_of_range},
      {10, 11, seek_from_current, 10, stream_error_out_of_range},
      {0, 0, seek_from_end, 20, 0},
      {0, 20, seek_from_end, 0, 0},
      {4, 21, seek_from_end, 4, stream_error_out_of_range},
      {4, -1, seek_from_end, 4, stream_error_out_of_range},
      {4, 0, 3, 4, stream_error_out_of_range},
  };
  for (const Case& c : cases) {
    window.move_to_position(c.from);
    // Cleared after the window is placed, so the value checked below comes from the seek under
    // test.
    stream_error = 0;
    EXPECT_EQ(window.seek_to_offset(c.offset, c.origin), c.position) << c.offset << "/" << c.origin;
    EXPECT_EQ(window.position(), c.position);
    EXPECT_EQ(stream_error, c.error) << c.offset << "/" << c.origin;
  }

  // Reads start at the window's position whatever the base's position is.
  window.move_to_position(5);
  // The window must place the base before each read: its position 5 is base offset 15, not 90.
  base.move_to_position(90);
  EXPECT_EQ(window.read_byte(), all[15]);

  // Writes stop at the end of the window.
  window.move_to_position(17);
  // From position 17 there is room for three bytes, base offsets 27 to 29. D, E and F are dropped,
  // and offset 30 keeps its old value.
  EXPECT_EQ(window.write_from("ABCDEF", 6), 3);
  std::vector<unsigned char> c = contents(base);
  EXPECT_EQ(c[27], 'A');
  EXPECT_EQ(c[29], 'C');
  EXPECT_EQ(c[30], all[30]);
  // The window is now full, so not even one byte fits, and write_buffer turns the short count into
  // an error.
  window.write_buffer("Z", 1);
  EXPECT_EQ(stream_error, stream_error_short_write);
}

TEST_F(Streams, RangeAtTheEndExtendsTheBase) {
  TCMemoryStream base;
  fill(base, 100);
  TCRangeStream window(&base, 100, -1);
  window.write_ansistring("unit");
  EXPECT_EQ(stream_error, 0);
  // The position counts from the window's start: 4 bytes of length and 4 characters, which also
  // lengthen the base from 100 to 108.
  EXPECT_EQ(window.position(), 8);
  EXPECT_EQ(base.size(), 108);
  window.move_to_position(0);
  EXPECT_EQ(window.read_ansistring(), "unit");
}

namespace {

class FileStreams : public Streams {
 protected:
  void SetUp() override {
    Streams::SetUp();
    std::string templ = (std::filesystem::temp_directory_path() / "qxc-cstreams-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable string, and templ holds the real
    // name only after the call.
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    std::error_code ec;
    // One test takes the write permission from "locked"; it is given back so that the directory
    // can be removed. The error_code forms do not throw, so in tests without that directory the
    // failure is ignored.
    std::filesystem::permissions(dir_ / "locked", std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir_, ec);
    Streams::TearDown();
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  // Writes with std::ofstream, so the input files do not depend on the streams under test. The
  // file is closed when the function returns.
  void make_file(const char* name, std::int32_t size) const {
    std::vector<unsigned char> bytes = pattern(size);
    std::ofstream out(path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), size);
  }

  std::filesystem::path dir_;
};

}  // namespace

TEST_F(FileStreams, CreateWriteReopenRead) {
  TCCustomFileStream* out = file_stream_class->construct_for_file(path("a.bin"), stream_mode_create);
  ASSERT_EQ(stream_error, 0);
  EXPECT_EQ(out->class_type(), TCFileStream::static_class());
  out->write_dword(0xCAFEBABEu);
  out->write_ansistring("hello");
  EXPECT_EQ(stream_error, 0);
  // 4 bytes for the number, 4 for the string length and 5 characters.
  EXPECT_EQ(out->size_by_seeking(), 13);
  free_object(out);
  EXPECT_EQ(stream_error, 0);

  TCFileStream in(path("a.bin"), stream_mode_open_read);
  ASSERT_EQ(stream_error, 0);
  EXPECT_EQ(in.file_name(), path("a.bin"));
  EXPECT_FALSE(in.at_end_of_file());
  EXPECT_EQ(in.read_dword(), 0xCAFEBABEu);
  EXPECT_EQ(in.read_ansistring(), "hello");
  EXPECT_TRUE(in.at_end_of_file());
  unsigned char b;
  EXPECT_EQ(in.read_into(&b, 1), 0);
  EXPECT_EQ(stream_error, 0);  // the end of the file is not an error
  in.read_buffer(&b, 1);
  EXPECT_EQ(stream_error, stream_error_short_read);

  // Creating again empties the file.
  TCFileStream again(path("a.bin"), stream_mode_create);
  EXPECT_EQ(again.size_by_seeking(), 0);
}

TEST_F(FileStreams, SeekFromTheEndCountsBack) {
  make_file("hundred", 100);
  TCFileStream f(path("hundred"), stream_mode_open_read_write);
  ASSERT_EQ(stream_error, 0);
  struct Case {
    std::int32_t offset, origin, position, error;
  };
  // The cases run on one open stream and build on each other: 20 from the beginning, then 5 from
  // the current position, gives 25. The failing case stands last, as stream_error is not cleared
  // between them.
  const Case cases[] = {
      {10, seek_from_end, 90, 0},      // a memory stream would be at 110
      {0, seek_from_end, 100, 0},
      {200, seek_from_end, 0, 0},      // not before the beginning
      {20, seek_from_beginning, 20, 0},
      {5, seek_from_current, 25, 0},
      {7, 3, 7, stream_error_short_write},  // another origin returns the offset
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.seek_to_offset(c.offset, c.origin), c.position) << c.offset << "/" << c.origin;
    EXPECT_EQ(stream_error, c.error) << c.offset << "/" << c.origin;
  }
  EXPECT_EQ(f.current_position(), 25);  // the bad origin left the position

  TCMemoryStream m;
  fill(m, 100);
  EXPECT_EQ(m.seek_to_offset(10, seek_from_end), 110);

  // The position moves to the new end, 40, although the old one, 25, was still inside the file.
  f.resize_to(40);
  EXPECT_EQ(stream_error, 0);
  EXPECT_EQ(f.current_position(), 40);
  EXPECT_EQ(f.size_by_seeking(), 40);
  EXPECT_TRUE(f.at_end_of_file());
  EXPECT_EQ(std::filesystem::file_size(path("hundred")), 40u);
}

TEST_F(FileStreams, OpenFailuresGiveIoErrorNumbers) {
  make_file("plain", 10);
  std::filesystem::create_directory(dir_ / "locked");
  std::filesystem::permissions(dir_ / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const bool privileged = ::geteuid() == 0;  // permissions do not bind the superuser
  struct Case {
    const char* name;
    std::int32_t mode, error;
    bool needs_permissions;
  };
  // A missing file gives 2, a path that leads through a plain file 3, a directory without write
  // permission 5, and an unknown mode 12.
  const Case cases[] = {
      {"missing", stream_mode_open_read, 2, false},
      {"missing", stream_mode_open_read_write, 2, false},
      {"plain/below", stream_mode_open_read, 3, false},
      {"locked/new", stream_mode_create, 5, true},
      {"plain", 3, 12, false},  // no such access
  };
  for (const Case& c : cases) {
    if (c.needs_permissions && privileged) continue;
    // The previous round leaves 103 behind, which must not be taken for the result of this open.
    stream_error = 0;
    TCFileStream* f = create<TCFileStream>(path(c.name), c.mode);
    EXPECT_EQ(stream_error, c.error) << c.name;
    EXPECT_FALSE(f->is_open());
    unsigned char b = 0;
    EXPECT_EQ(f->read_into(&b, 1), 0);
    EXPECT_EQ(stream_error, 103) << "file not open";
    EXPECT_EQ(f->write_from(&b, 1), 0);
    EXPECT_EQ(stream_error, 103);
    // Freeing a stream that never opened a file must leave the last error as it was.
    free_object(f);
    EXPECT_EQ(stream_error, 103);
  }
}

TEST_F(FileStreams, AccessFollowsTheMode) {
  make_file("plain", 10);
  unsigned char b = 0;
  {
    TCFileStream r(path("plain"), stream_mode_open_read);
    EXPECT_EQ(r.write_from(&b, 1), 0);
    EXPECT_EQ(stream_error, 105);
  }
  {
    TCFileStream w(path("plain"), stream_mode_open_write);
    ASSERT_EQ(stream_error, 0);
    EXPECT_EQ(w.read_into(&b, 1), 0);
    EXPECT_EQ(stream_error, 104);
    // The refused read did not move the position, so Q replaces byte 0 and the length stays 10, as
    // the next stream confirms.
    EXPECT_EQ(w.write_from("Q", 1), 1);  // opening for writing keeps the contents
  }
  TCFileStream rw(path("plain"), stream_mode_open_read_write);
  EXPECT_EQ(rw.size_by_seeking(), 10);
  EXPECT_EQ(rw.read_byte(), 'Q');
}

TEST_F(FileStreams, MemoryStreamSavesAndLoads) {
  TCMemoryStream m;
  fill(m, 3000);
  {
    TCFileStream out(path("saved"), stream_mode_create);
    m.save_to_stream(&out);
    EXPECT_EQ(stream_error, 0);
  }
  TCFileStream in(path("saved"), stream_mode_open_read);
  // Loading must take the whole source, not just the part after 1234, and must replace the 10
  // bytes already in the target.
  in.move_to_position(1234);
  TCMemoryStream loaded;
  fill(loaded, 10);
  loaded.load_from_stream(&in);
  EXPECT_EQ(stream_error, 0);
  EXPECT_EQ(loaded.size(), 3000);
  EXPECT_EQ(contents(loaded), pattern(3000));

  // A window on a file reads the file's bytes at the window's place.
  TCRangeStream window(&in, 1000, 24);
  TCMemoryStream copy;
  // The request for 1000 bytes ends at the window's 24, which are file offsets 1000 to 1023.
  EXPECT_EQ(copy.transfer_from(&window, 1000), 24);
  std::vector<unsigned char> all = pattern(3000);
  EXPECT_EQ(contents(copy), std::vector<unsigned char>(all.begin() + 1000, all.begin() + 1024));
}
