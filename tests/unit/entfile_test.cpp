// Tests of the entry file: typed values written and read back, the layout of
// entries in the file, long entries, reads past an entry, damaged files and
// the stream life cycle.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "driver/enumset.h"
#include "codegen_fixture.h"
#include "entryfile_fixture.h"
#include "modules/entfile.h"
#include "modules/qxu.h"

using namespace qxc;
using namespace qxc::testing_entryfile;

namespace {

// The values are spread over a 32-element set: te_seventh sits inside the first byte, and te_last
// = 31 is the highest element that four bytes can hold.
enum test_element : std::uint8_t { te_first, te_second, te_seventh = 7, te_last = 31 };

class EntryFile : public EntryFileFixture {};

// Fills the whole width of the target's unsigned integer. In the 32-bit build the top bit is set,
// so a read that sign-extended the value would not compare equal.
constexpr std::uint64_t target_uint_value =
    build_pointer_size == 8 ? 0x123456789ABCDEF0ull : 0x9ABCDEF0ull;

TEST_F(EntryFile, TypedValuesRoundTrip) {
  // 255 characters is the most a one-byte length can state; with that byte the string takes 256
  // bytes in the entry.
  const shortstring longest(std::string(255, 'x'));
  // The explicit length 3 keeps the zero byte and the 'b'; built from the literal alone, the
  // string would end after "a".
  const std::string with_zero("a\0b", 3);
  const std::string long_text(70000, 'q');  // longer than the buffer
  const std::uint8_t small[4] = {0x01, 0x80, 0x5A, 0xFF};
  std::uint8_t normal[32];
  // The product wraps modulo 256, and since 37 is odd all 32 bytes differ, so a shifted or swapped
  // byte in the set shows up.
  for (int i = 0; i < 32; ++i) normal[i] = static_cast<std::uint8_t>(i * 37 + 1);
  const enumset<test_element, 4> elements{te_second, te_seventh, te_last};
  // One third has no exact binary form, so passing it through a narrower real type on the way
  // would change the value and fail the exact comparison.
  const bestreal third = bestreal(1) / 3;

  std::string file = write_unit("values.qxu", [&](tqxufile& f) {
    f.write_uint8(0xAB);
    f.write_uint16(0xBEEF);
    f.write_uint32(0xDEADBEEF);
    f.write_int32(-2);
    f.write_int64(std::numeric_limits<std::int64_t>::min() + 1);
    f.write_uint64(std::numeric_limits<std::uint64_t>::max() - 1);
    f.write_target_int(-5);
    f.write_target_sizeint(-6);
    f.write_target_uint(target_uint_value);
    f.write_target_sizeuint(target_uint_value - 1);
    f.write_target_ptruint(0xFFFFFFF0u);
    f.write_real(third);
    f.write_shortstring(shortstring());
    f.write_shortstring(longest);
    f.write_shortstring(shortstring("heap"));
    f.write_ansistring("");
    f.write_ansistring(with_zero);
    f.write_ansistring(long_text);
    f.write_small_set(small);
    f.write_normal_set(normal);
    f.write_small_set(elements);
    f.append_bytes("raw", 3);
    // The entry gets its number only here, after its values; everything written since the last
    // completed entry becomes its body.
    f.complete_entry(20);
  });

  tqxufile* f = open_unit(file);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->next_entry(), 20);
  // The terms follow the order of the writes. A short string costs 1 + length ("heap" is 5), a
  // long string 4 + length (with_zero is 7, long_text 70004). With 8-byte pointers the sum is
  // 70387 plus build_bestreal_size. No bytes are left over for type tags, so reads must repeat the
  // order and types of the writes.
  const std::int32_t expected_size = 1 + 2 + 4 + 4 + 8 + 8 + 5 * build_pointer_size + build_bestreal_size + 1 + 256 +
                                     5 + 4 + 7 + 70004 + 4 + 32 + 4 + 3;
  EXPECT_EQ(f->entry_size(), expected_size);
  EXPECT_EQ(f->read_uint8(), 0xAB);
  EXPECT_EQ(f->read_uint16(), 0xBEEF);
  EXPECT_EQ(f->read_uint32(), 0xDEADBEEFu);
  EXPECT_EQ(f->read_int32(), -2);
  EXPECT_EQ(f->read_int64(), std::numeric_limits<std::int64_t>::min() + 1);
  EXPECT_EQ(f->read_uint64(), std::numeric_limits<std::uint64_t>::max() - 1);
  EXPECT_EQ(f->read_target_int(), -5);
  EXPECT_EQ(f->read_target_sizeint(), -6);
  EXPECT_EQ(f->read_target_uint(), target_uint_value);
  EXPECT_EQ(f->read_target_sizeuint(), target_uint_value - 1);
  // Not sign-extended in the 32-bit build: the value is an unsigned one.
  EXPECT_EQ(f->read_target_ptruint(), 0xFFFFFFF0u);
  EXPECT_EQ(f->read_real(), third);
  EXPECT_EQ(f->read_shortstring(), shortstring());
  EXPECT_EQ(f->read_shortstring(), longest);
  pshortstring heap = f->read_heap_shortstring();
  ASSERT_FALSE(heap.is_nil());
  EXPECT_EQ(heap.view(), "heap");
  // The block is just large enough for the length byte and the four characters, not for a full
  // 256-byte short string.
  EXPECT_EQ(heap.block_size(), 5u);
  EXPECT_EQ(f->read_ansistring(), "");
  EXPECT_EQ(f->read_ansistring(), with_zero);
  EXPECT_EQ(f->read_ansistring(), long_text);
  std::uint8_t small_read[4] = {};
  f->read_small_set(small_read);
  EXPECT_EQ(std::vector<std::uint8_t>(small_read, small_read + 4), std::vector<std::uint8_t>(small, small + 4));
  std::uint8_t normal_read[32] = {};
  f->read_normal_set(normal_read);
  EXPECT_EQ(std::vector<std::uint8_t>(normal_read, normal_read + 32), std::vector<std::uint8_t>(normal, normal + 32));
  enumset<test_element, 4> elements_read;
  f->read_small_set(elements_read);
  EXPECT_EQ(elements_read, elements);
  char raw[3];
  f->read_bytes(raw, 3);
  EXPECT_EQ(std::string(raw, 3), "raw");
  // Together with the size check this proves that each read took exactly as many bytes as its
  // write produced.
  EXPECT_TRUE(f->at_end_of_entry());
  EXPECT_FALSE(f->error);
  // The unit's own code never wrote this entry; it follows the last one completed by the callback,
  // and a reader meets it before the closing header.
  EXPECT_EQ(f->next_entry(), qxu_data_checksum_entry);
  EXPECT_EQ(f->next_entry(), end_entry_number);
  free_object(f);
}

// Entry headers as they lie in the file: an empty entry, a sub-entry, the
// data checksum's entry and the closing header; the header's size field
// counts everything after it.
TEST_F(EntryFile, EntriesAndTheClosingHeaderInTheFile) {
  std::string file = write_unit("layout.qxu", [](tqxufile& f) {
    f.complete_entry(1);
    // The id stays in force for later entries, so it is set back to main_entry_id below, before
    // the callback returns.
    f.entry_id_for_writing = sub_entry_id;
    f.write_uint8(7);
    f.complete_entry(94);
    f.entry_id_for_writing = main_entry_id;
  });
  bytes b = file_bytes(file);
  // File header 40, empty entry 6, sub-entry 6 + 1, checksum entry 6 + 4, closing header 6: 69
  // bytes in all.
  ASSERT_EQ(b.size(), 40u + 6 + 7 + 10 + 6);
  // The field at offset 16 of the file header holds the size without that header, here 69 - 40 =
  // 29.
  EXPECT_EQ(uint32_at(b, 16), b.size() - 40);
  // Each header is a four-byte size with the low byte first, then the id, then the number. The
  // first six bytes are entry 1 with size 0; the next seven are sub-entry 94 with size 1 and its
  // body byte 7.
  EXPECT_EQ(bytes(b.begin() + 40, b.begin() + 53), (bytes{0, 0, 0, 0, 1, 1,  //
                                                          1, 0, 0, 0, 2, 94, 7}));
  // Only the header is compared; the four checksum bytes after it depend on the data.
  EXPECT_EQ(bytes(b.begin() + 53, b.begin() + 59), (bytes{4, 0, 0, 0, 1, qxu_data_checksum_entry}));
  EXPECT_EQ(bytes(b.end() - 6, b.end()), (bytes{0, 0, 0, 0, 1, 255}));

  tqxufile* f = open_unit(file);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->next_entry(), 1);
  EXPECT_EQ(f->entry_size(), 0);
  EXPECT_EQ(f->next_entry(), 94);
  // next_entry returns just the number, for main entries and sub-entries alike, so a reader that
  // cares about the kind has to look at the id of the current entry.
  EXPECT_EQ(f->current_entry().id, sub_entry_id);
  EXPECT_EQ(f->next_entry(), qxu_data_checksum_entry);
  EXPECT_EQ(f->next_entry(), end_entry_number);
  EXPECT_EQ(f->entry_size(), 0);
  EXPECT_FALSE(f->error);
  free_object(f);
}

// An entry that crosses buffer flushes has its header rewritten in place;
// the entries around it are unharmed.
TEST_F(EntryFile, EntryLongerThanTheBuffer) {
  const std::int32_t length = 40000;
  bytes body(static_cast<std::size_t>(length));
  // i * 13 alone repeats every 256 bytes. Adding i / 256 shifts each block by one more (body[0] is
  // 0, body[256] is 1), so a block lost, repeated or misplaced by a buffer flush is noticed.
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i * 13 + i / 256);
  std::string file = write_unit("long.qxu", [&](tqxufile& f) {
    f.write_uint8(1);
    f.complete_entry(2);
    for (std::int32_t done = 0; done < length; done += 1000) f.append_bytes(body.data() + done, 1000);
    f.complete_entry(17);
    f.write_uint32(0x01020304);
    f.complete_entry(18);
  });
  bytes b = file_bytes(file);
  // The 40-byte file header is followed by entry 2, which takes a 6-byte header and one body byte,
  // so the long entry starts at offset 47.
  const std::size_t long_header = 40 + 7;
  // The size is known only once the last of the 40 pieces is in, when the header may already have
  // left the buffer; this checks that the final value reached the file.
  EXPECT_EQ(int32_at(b, long_header), length);
  EXPECT_EQ(b[long_header + 4], main_entry_id);
  EXPECT_EQ(b[long_header + 5], 17);

  tqxufile* f = open_unit(file);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->next_entry(), 2);
  EXPECT_EQ(f->next_entry(), 17);
  bytes read(body.size());
  f->read_bytes(read.data(), length);
  EXPECT_EQ(read, body);
  EXPECT_EQ(f->next_entry(), 18);
  EXPECT_EQ(f->read_uint32(), 0x01020304u);
  EXPECT_EQ(f->next_entry(), qxu_data_checksum_entry);
  EXPECT_EQ(f->next_entry(), end_entry_number);
  EXPECT_FALSE(f->error);
  free_object(f);
}

// A value that does not fit into what is left of the entry sets the error
// flag, gives zero or empty, consumes nothing (a short string only its
// length byte), and the next entry is still found.
TEST_F(EntryFile, ReadsPastTheEndOfAnEntry) {
  // Entry 5 has three bytes, one fewer than the smallest fixed-size read tried below. Entry 6 is
  // there to show that reading recovers afterwards.
  std::string file = write_unit("short.qxu", [](tqxufile& f) {
    f.write_uint8('a');
    f.write_uint8('b');
    f.write_uint8('c');
    f.complete_entry(5);
    f.write_uint32(77);
    f.complete_entry(6);
  });
  struct Case {
    const char* reader;
    // Performs one read that cannot succeed and tells whether the result was the empty one for its
    // type.
    std::function<bool(tentryfile&)> gives_nothing;
    // Bytes still unread in entry 5 after the failed read.
    std::int32_t left_after;
  };
  // The long string fails on its four-byte length, so all 3 bytes remain. The short strings take
  // 'a' (97) as their length, find only 2 bytes behind it and stop there, so 2 remain.
  const Case cases[] = {
      {"uint32", [](tentryfile& f) { return f.read_uint32() == 0; }, 3},
      {"int64", [](tentryfile& f) { return f.read_int64() == 0; }, 3},
      {"uint64", [](tentryfile& f) { return f.read_uint64() == 0; }, 3},
      {"target_int", [](tentryfile& f) { return f.read_target_int() == 0; }, 3},
      {"real", [](tentryfile& f) { return f.read_real() == 0; }, 3},
      {"ansistring", [](tentryfile& f) { return f.read_ansistring().empty(); }, 3},
      {"shortstring", [](tentryfile& f) { return f.read_shortstring().empty(); }, 2},
      {"heap_shortstring", [](tentryfile& f) { return f.read_heap_shortstring().is_nil(); }, 2},
      {"small_set",
       [](tentryfile& f) {
         // Filled with 9 beforehand to show that a failed set read leaves the caller's buffer as
         // it was.
         std::uint8_t set[4] = {9, 9, 9, 9};
         f.read_small_set(set);
         return set[0] == 9 && set[3] == 9;
       },
       3},
      {"bytes",
       [](tentryfile& f) {
         // Three of the four bytes could be delivered; the check is that no such partial copy is
         // made. Whether the buffer is left alone or cleared is not fixed here.
         char out[4] = {'x', 'x', 'x', 'x'};
         f.read_bytes(out, 4);
         return out[0] != 'a';
       },
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reader);
    // Opened anew for each case, because the error flag stays set once raised and would hide a
    // reader that fails to raise it.
    tqxufile* f = open_unit(file);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->next_entry(), 5);
    EXPECT_TRUE(c.gives_nothing(*f));
    EXPECT_TRUE(f->error);
    EXPECT_EQ(f->entry_bytes_left(), c.left_after);
    // The skip to entry 6 goes by the bytes left in entry 5, so it works after a failed read too.
    EXPECT_EQ(f->next_entry(), 6);
    EXPECT_EQ(f->read_uint32(), 77u);
    free_object(f);
  }
}

TEST_F(EntryFile, PartlyReadEntriesAreSkipped) {
  std::string file = write_unit("skip.qxu", [](tqxufile& f) {
    f.write_ansistring("abcdef");
    f.write_uint32(1);
    f.complete_entry(5);
    f.write_int32(0);  // a stored length 0 occupies only the length bytes
    f.write_uint8(42);
    f.complete_entry(6);
  });
  tqxufile* f = open_unit(file);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->next_entry(), 5);
  // Reads the low byte of the string's four-byte length, 6, which shows that a value may be read
  // piecemeal. With the two bytes below, 3 of the entry's 14 are consumed and next_entry must skip
  // the other 11.
  EXPECT_EQ(f->read_uint8(), 6);
  char two[2];
  EXPECT_EQ(f->read_available_bytes(two, 2), 2);
  EXPECT_EQ(f->next_entry(), 6);
  EXPECT_EQ(f->read_ansistring(), "");
  EXPECT_EQ(f->entry_bytes_left(), 1);
  char rest[8];
  // Asking for more than is left is no error for this method: it returns the count delivered, here
  // 1 of 8, unlike read_bytes.
  EXPECT_EQ(f->read_available_bytes(rest, 8), 1);
  EXPECT_EQ(rest[0], 42);
  EXPECT_FALSE(f->error);
  free_object(f);
}

TEST_F(EntryFile, SkipUntilAMainEntry) {
  std::string file = write_unit("search.qxu", [](tqxufile& f) {
    f.complete_entry(5);
    f.entry_id_for_writing = sub_entry_id;
    f.write_uint8(1);
    f.complete_entry(7);
    f.entry_id_for_writing = main_entry_id;
    f.write_uint8(2);
    f.complete_entry(7);
    f.complete_entry(9);
  });
  tqxufile* f = open_unit(file);
  ASSERT_NE(f, nullptr);
  // Passes entry 5 and the sub-entry that is also numbered 7. The body byte tells the two apart: 1
  // in the sub-entry, 2 in the main one.
  ASSERT_TRUE(f->skip_until_entry(7));
  EXPECT_EQ(f->read_uint8(), 2);
  // A failed search runs through to the closing header and leaves it as the current entry; not
  // finding a number does not set the error flag.
  EXPECT_FALSE(f->skip_until_entry(42));
  EXPECT_EQ(f->current_entry().number, end_entry_number);
  EXPECT_FALSE(f->error);
  free_object(f);
}

// ---------------------------------------------------------------------------
// Damaged files

struct read_outcome {
  // Includes the final 0 or 255, so the list also tells how the reading ended.
  std::vector<int> numbers;  // every entry number returned
  std::string text;
  shortstring name;
  std::uint32_t value = 0;
  bool error = false;
};

// Reads the file as a loader would: entry 1 holds a long string, a short
// string and a 32-bit value; other entries are skipped.  Stops at 0 or 255.
read_outcome read_like_a_loader(tentryfile& f) {
  read_outcome r;
  // The bound turns a reader that never reaches an end into a failed comparison instead of a
  // hanging test.
  for (int guard = 0; guard < 100000; ++guard) {
    std::uint8_t n = f.next_entry();
    r.numbers.push_back(n);
    if (n == 0 || n == end_entry_number) break;
    // Looks at the number only, so a sub-entry numbered 1 is read as well and replaces the values
    // of an earlier entry 1.
    if (n == 1) {
      // The three reads run on even if one fails, since failures are reported by the flag alone;
      // after damage, value may hold bytes that belonged to a string.
      r.text = f.read_ansistring();
      r.name = f.read_shortstring();
      r.value = f.read_uint32();
    }
  }
  r.error = f.error;
  return r;
}

TEST_F(EntryFile, DamagedFilesEndInTheErrorFlag) {
  std::string good = write_unit("good.qxu", [](tqxufile& f) {
    f.write_ansistring("hello");
    f.write_shortstring(shortstring("abc"));
    f.write_uint32(7);
    f.complete_entry(1);
  });
  const bytes valid = file_bytes(good);
  const std::size_t entry = 40;        // the header of entry 1
  // The 17 bytes of the body start at offset 46: the long string's length at +0, its text at +4,
  // the short string's length at +9, its text at +10 and the value at +13.
  const std::size_t body = entry + 6;  // its body: length, "hello", length, "abc", value
  auto put32 = [](bytes& b, std::size_t at, std::int32_t v) { std::memcpy(b.data() + at, &v, 4); };
  struct Case {
    const char* damage;
    std::function<void(bytes&)> apply;
    std::vector<int> numbers;
    std::string text;
    std::string name;
  };
  // Damage to a header, or a size larger than the rest of the file, makes next_entry return 0 at
  // once. Damage inside a body spoils only the values: a short string length of 250 with 7 bytes
  // left gives an empty name, yet 254 and 255 are still reached because the entry's own size is
  // intact.
  const Case cases[] = {
      {"cut inside the closing header", [](bytes& b) { b.resize(b.size() - 3); }, {1, 254, 0}, "hello", "abc"},
      {"cut inside the body", [&](bytes& b) { b.resize(body + 5); }, {0}, "", ""},
      {"entry id 0", [&](bytes& b) { b[entry + 4] = 0; }, {0}, "", ""},
      {"entry id 3", [&](bytes& b) { b[entry + 4] = 3; }, {0}, "", ""},
      {"negative entry size", [&](bytes& b) { put32(b, entry, -1); }, {0}, "", ""},
      {"entry size past the end", [&](bytes& b) { put32(b, entry, 0x7FFFFFF0); }, {0}, "", ""},
      {"string length past the entry", [&](bytes& b) { put32(b, body, 0x7FFFFFFF); }, {1, 254, 255}, "", ""},
      {"short string past the entry", [&](bytes& b) { b[body + 9] = 250; }, {1, 254, 255}, "hello", ""},
      {"nothing after the header", [&](bytes& b) { b.resize(entry); }, {0}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    bytes damaged = valid;
    c.apply(damaged);
    // Each case overwrites the same file, which is why the undamaged bytes were read into valid
    // beforehand.
    put_file_bytes(good, damaged);
    tqxufile* f = open_unit(good);
    // All the damage lies at offset 40 or later, so opening still succeeds and the fault appears
    // only when entries are read.
    ASSERT_NE(f, nullptr);
    read_outcome r = read_like_a_loader(*f);
    EXPECT_EQ(r.numbers, c.numbers);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.name.view(), c.name);
    EXPECT_TRUE(r.error);
    free_object(f);
  }
}

// Bytes of a valid file flipped or cut at many places: reading always ends,
// each entry header read consumes bytes, and nothing read is longer than the
// file.  Runs on memory streams handed to the object.
TEST_F(EntryFile, FlippedAndCutFilesAreReadToAnEnd) {
  std::string file = write_unit("fuzz.qxu", [](tqxufile& f) {
    f.write_ansistring("hello, world");
    f.write_shortstring(shortstring("name"));
    f.write_uint32(0xCAFE);
    f.complete_entry(1);
    for (int i = 0; i < 40; ++i) f.write_uint16(static_cast<std::uint16_t>(i));
    f.complete_entry(3);
    // This sub-entry shares number 1 but holds just a long string, so read_like_a_loader runs out
    // of bytes in it even in the undamaged file. The error flag is therefore not checked in this
    // test.
    f.entry_id_for_writing = sub_entry_id;
    f.write_ansistring(std::string(300, 'z'));
    f.complete_entry(1);
    f.entry_id_for_writing = main_entry_id;
    f.complete_entry(252);
  });
  const bytes valid = file_bytes(file);
  // A fixed seed gives the same damage in each run, so a failure can be repeated.
  std::uint32_t seed = 12345;
  auto next_random = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so they are dropped before the
    // remainders are taken.
    return seed >> 8;
  };
  auto read_damaged = [&](const bytes& damaged) {
    TCMemoryStream* s = create<TCMemoryStream>();
    if (!damaged.empty()) s->write_from(damaged.data(), static_cast<std::int32_t>(damaged.size()));
    // Rewinds after the write, so that the object reads from the first byte.
    s->move_to_position(0);
    tqxufile* f = create<tqxufile>("fuzz");
    // Holds even for an empty stream: a missing or damaged file header does not make
    // open_on_stream fail. A failed assertion leaves only this lambda, not the whole test.
    ASSERT_TRUE(f->open_on_stream(s));
    read_outcome r = read_like_a_loader(*f);
    // Each entry returned costs at least one 6-byte header, and the final 0 may cost nothing. For
    // 40 bytes the limit is 40 / 6 + 1 = 7 numbers.
    EXPECT_LE(r.numbers.size(), damaged.size() / entry_header_size + 1);
    EXPECT_LE(r.text.size(), damaged.size());
    // The reader goes first, since it still refers to the stream, which stays the caller's to
    // free.
    free_object(f);
    free_object(s);
  };
  // Tries each proper prefix, from the empty file to one missing its last byte, including cuts
  // inside the file header.
  for (std::size_t cut = 0; cut < valid.size(); ++cut) read_damaged(bytes(valid.begin(), valid.begin() + cut));
  for (int round = 0; round < 3000; ++round) {
    bytes damaged = valid;
    int flips = 1 + static_cast<int>(next_random() % 4);
    // Flips one bit each time. Two flips may hit the same bit and cancel out, so a round can leave
    // the file valid, and only the limits on the result are checked.
    for (int i = 0; i < flips; ++i)
      damaged[next_random() % damaged.size()] ^= static_cast<std::uint8_t>(1u << (next_random() % 8));
    read_damaged(damaged);
  }
}

// ---------------------------------------------------------------------------
// Streams

TEST_F(EntryFile, FilesThatCannotBeOpened) {
  tqxufile* reading = create<tqxufile>(path("missing.qxu"));
  EXPECT_FALSE(reading->open_for_reading());
  EXPECT_TRUE(reading->is_closed());
  EXPECT_EQ(reading->current_mode(), efm_none);
  // With no stream attached there is nothing to release, and the call reports that instead of
  // failing.
  EXPECT_FALSE(reading->release_stream());
  free_object(reading);

  // The directories do not exist and open_for_writing does not create them. The object is left in
  // the same closed state as after a failed open for reading.
  tqxufile* writing = create<tqxufile>(path("no/such/dir/unit.qxu"));
  EXPECT_FALSE(writing->open_for_writing());
  EXPECT_TRUE(writing->is_closed());
  EXPECT_EQ(writing->current_mode(), efm_none);
  free_object(writing);
}

// Writing into a file that was never opened for writing, or one opened for
// reading, is a fault of the caller: an internal error, never an endless loop.
TEST_F(EntryFile, WritingWithoutAnOpenWriteIsAnInternalError) {
  tqxufile* never_opened = create<tqxufile>(path("never.qxu"));
  EXPECT_EQ(qxc_test::internal_error_of([&] { never_opened->write_uint8(1); }), 2026122701);
  free_object(never_opened);

  std::string name = write_unit("read.qxu", [](tqxufile& f) {
    f.write_uint8(7);
    f.complete_entry(1);
  });
  tqxufile* reading = create<tqxufile>(name);
  ASSERT_TRUE(reading->open_for_reading());
  // An open stream is not enough: the mode decides, and the error number is the same as for the
  // object that was never opened.
  EXPECT_EQ(qxc_test::internal_error_of([&] { reading->write_uint8(1); }), 2026122701);
  free_object(reading);
}

TEST_F(EntryFile, TemporaryCloseKeepsTheReadPosition) {
  std::string file = write_unit("pause.qxu", [](tqxufile& f) {
    f.write_uint32(11);
    f.complete_entry(1);
    f.write_uint32(22);
    f.complete_entry(2);
  });
  tqxufile* f = open_unit(file);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->next_entry(), 1);
  // Taken in the middle of entry 1, with its header read and its body not, so the pause has to
  // preserve the entry state as well as the file position.
  std::uint32_t position = f->get_position();
  f->close_temporarily();
  EXPECT_TRUE(f->is_closed());
  EXPECT_EQ(f->get_position(), position);
  ASSERT_TRUE(f->reopen_after_temporary_close());
  // A second call finds the file already open again and returns false; the reads below show that
  // it disturbs nothing.
  EXPECT_FALSE(f->reopen_after_temporary_close());
  EXPECT_EQ(f->read_uint32(), 11u);
  EXPECT_EQ(f->next_entry(), 2);
  EXPECT_EQ(f->read_uint32(), 22u);
  free_object(f);

  // A stream of the caller is not this object's to close and free.
  TCMemoryStream* s = create<TCMemoryStream>();
  bytes b = file_bytes(file);
  s->write_from(b.data(), static_cast<std::int32_t>(b.size()));
  s->move_to_position(0);
  tqxufile* on_stream = create<tqxufile>("in memory");
  ASSERT_TRUE(on_stream->open_on_stream(s));
  on_stream->close_temporarily();
  // For a borrowed stream the temporary close has no effect, so reading goes on without a reopen.
  EXPECT_FALSE(on_stream->is_closed());
  EXPECT_EQ(on_stream->next_entry(), 1);
  free_object(on_stream);
  // The stream must still be usable after the object is gone; had the object freed it, the next
  // line would free it twice.
  EXPECT_EQ(s->size(), static_cast<std::int32_t>(b.size()));
  free_object(s);
}

}  // namespace
