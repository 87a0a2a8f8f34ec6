// Tests of the compiled-unit file: the header as written and read, the three
// nested checksums, the checks a header must pass, and files written in the
// other byte order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/comphook.h"
#include "driver/crcsum.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "entryfile_fixture.h"
#include "modules/qxu.h"
#include "scanner_fixture.h"

using namespace qxc;
using namespace qxc::testing_entryfile;
using qxc::testing_scanner::capture_message;
using qxc::testing_scanner::shown_messages;

namespace {

// Writes small compiled units with tqxufile, then checks them as raw bytes and through a second
// tqxufile opened on the same path. Some tests damage the bytes before reopening, to see which
// changes check_header or data_checksum_matches rejects. The last test builds its file by hand in
// reversed byte order, because the writer under test produces only the host's order there. The
// fixture shows messages at full verbosity and captures them in the shared shown_messages, so a
// test that checks several files clears that list between them. Its processor and target settings
// are what check_header compares a header with.
class UnitFile : public EntryFileFixture {
 protected:
  void SetUp() override {
    EntryFileFixture::SetUp();
    // Both resets run before the settings below, so that they cannot undo the verbosity or the
    // hook.
    reset_comphook_state();
    reset_messageout_state();
    init_messages();
    // With a lower verbosity a header message need not reach the hook, and the tests that expect
    // captured messages would find none.
    compiler_status.verbosity = vl_all;
    compiler_status.show_message_numbers = true;
    comment_hook = capture_message;
    shown_messages.clear();
    // Headers that should pass carry this same processor and target pair.
    target_cpu = cpu_aarch64;
    target_system.system = system_aarch64_linux;
  }
  void TearDown() override {
    reset_messageout_state();
    reset_comphook_state();
    EntryFileFixture::TearDown();
  }
};

// Starts from 0 over the plain bytes, so a test can name the bytes that should have counted
// instead of giving a bare sum.
std::uint32_t crc_of(std::string_view s) {
  return crc32_accumulate(0, s.data(), static_cast<std::int32_t>(s.size()));
}

TEST_F(UnitFile, HeaderAsWrittenAndRead) {
  std::string file = write_unit("header.qxu", [](tqxufile& f) {
    f.write_shortstring(shortstring("Name"));
    f.complete_entry(1);
    f.header.common.cpu = cpu_aarch64;
    f.header.common.target = system_aarch64_linux;
    f.header.common.flags = mf_init | mf_release;
    f.header.checksum = 0x11111111;
    f.header.interface_checksum = 0x22222222;
    f.header.definition_count = 3;
    f.header.symbol_count = 4;
    f.header.indirect_checksum = 0x33333333;
  });
  bytes b = file_bytes(file);
  // The file header takes 40 bytes. Entry 1 takes 6 for its own header and 5 for the string, a
  // length byte and four letters. The other 16 bytes are entries the lambda does not write itself.
  ASSERT_EQ(b.size(), 40u + 6 + 5 + 10 + 6);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 6), "QXU207");
  // The lambda never sets the little-endian mark; the writer adds it to the flags it was given.
  EXPECT_EQ(uint32_at(b, 12), mf_init | mf_release | mf_little_endian);
  // The size field counts what follows the header: 67 - 40 = 27 bytes here.
  EXPECT_EQ(uint32_at(b, 16), b.size() - 40);

  tqxufile* f = open_unit(file);
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->byte_order_differs);
  EXPECT_TRUE(f->has_valid_magic());
  EXPECT_EQ(f->header_version(), 207);
  EXPECT_EQ(f->header.common.flags & mf_big_endian, 0u);
  EXPECT_EQ(f->header.checksum, 0x11111111u);
  EXPECT_EQ(f->header.interface_checksum, 0x22222222u);
  EXPECT_EQ(f->header.definition_count, 3);
  EXPECT_EQ(f->header.symbol_count, 4);
  EXPECT_EQ(f->header.indirect_checksum, 0x33333333u);
  EXPECT_TRUE(f->check_header());
  EXPECT_TRUE(shown_messages.empty());
  EXPECT_TRUE(f->data_checksum_matches());
  EXPECT_EQ(f->next_entry(), 1);
  EXPECT_EQ(f->read_shortstring(), "Name");
  free_object(f);
}

// The data checksum covers every byte before it, the header's included: a
// byte flipped anywhere, or the file cut at any length, fails it.
TEST_F(UnitFile, TheDataChecksumCoversEveryByte) {
  std::string file = write_unit("sealed.qxu", [](tqxufile& f) {
    f.write_shortstring(shortstring("Name"));
    f.complete_entry(1);
    f.write_uint32(0x01020304);
    f.complete_entry(85);
    f.header.common.flags = mf_init;
  });
  const bytes good = file_bytes(file);
  // Replaces the file with the given copy and opens it afresh. A copy that cannot be opened counts
  // as a mismatch, which the shortest cuts below may rely on.
  auto matches = [&](const bytes& copy) {
    put_file_bytes(file, copy);
    tqxufile* f = open_unit(file);
    const bool result = f != nullptr && f->data_checksum_matches();
    free_object(f);
    return result;
  };
  // The untouched file has to match first, or the failures expected below would prove nothing.
  EXPECT_TRUE(matches(good));
  for (std::size_t at = 0; at < good.size(); ++at) {
    // Each round starts from the good bytes, so exactly one bit differs and a second flip cannot
    // hide the first.
    bytes copy = good;
    copy[at] ^= 0x01;
    EXPECT_FALSE(matches(copy)) << "byte " << at;
  }
  // Runs from an empty file to one lacking only its last byte; the full length is left out because
  // it would match.
  for (std::size_t length = 0; length < good.size(); ++length)
    EXPECT_FALSE(matches(bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)))) << length;
}

// "A" and "B" are written with the switches as writing starts, "X" with the
// switches of the case; entry headers never count.
TEST_F(UnitFile, ChecksumSwitchesAreNested) {
  // The three switches apply while "X" is written; the strings list the bytes expected in each of
  // the three sums.
  struct Case {
    bool full, interface, indirect;
    const char *crc, *interface_crc, *indirect_crc;
  };
  // "A" and "B" are written with the full and interface switches on and the indirect one off, so
  // they are in the first two sums of each row and never in the third. Only the place of "X"
  // varies.
  const Case cases[] = {
      {true, true, false, "AXB", "AXB", ""},   // as writing starts
      {true, true, true, "AXB", "AXB", "X"},   // inside a class definition
      {true, false, true, "AXB", "AB", ""},    // the indirect one needs the interface one
      {false, true, true, "AB", "AB", ""},     // nothing counts without the full one
      {true, false, false, "AXB", "AB", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.full ? "full " : "") + (c.interface ? "interface " : "") +
                 (c.indirect ? "indirect" : ""));
    for (bool checksum_only : {false, true}) {
      tqxufile* f = create<tqxufile>(path("sums.qxu"));
      // The sums must come out the same in both modes; with checksum_only set, no file may appear.
      f->checksum_only = checksum_only;
      // Were this not reset by opening, "A" would be missing from the sums.
      f->count_crc = false;  // writing starts from the default switches
      ASSERT_TRUE(f->open_for_writing());
      f->append_bytes("A", 1);
      f->complete_entry(1);
      // Keeps the switches as opening set them, to put them back once "X" is written.
      bool full = f->count_crc, interface = f->count_interface_crc, indirect = f->count_indirect_crc;
      f->count_crc = c.full;
      f->count_interface_crc = c.interface;
      f->count_indirect_crc = c.indirect;
      f->append_bytes("X", 1);
      // Restored before complete_entry(2), so the test also shows that the switches in force at
      // append_bytes decide for "X", not those in force when its entry is completed.
      f->count_crc = full;
      f->count_interface_crc = interface;
      f->count_indirect_crc = indirect;
      f->complete_entry(2);
      f->append_bytes("B", 1);
      f->complete_entry(3);
      EXPECT_EQ(f->crc, crc_of(c.crc));
      EXPECT_EQ(f->interface_crc, crc_of(c.interface_crc));
      EXPECT_EQ(f->indirect_crc, crc_of(c.indirect_crc));
      f->store_header();
      free_object(f);
      EXPECT_EQ(std::filesystem::exists(path("sums.qxu")), !checksum_only);
      // Otherwise the file of the pass that writes one would still exist when the checksum_only
      // pass checks that there is none.
      std::filesystem::remove(path("sums.qxu"));
    }
  }
}

TEST_F(UnitFile, HeaderChecks) {
  struct Case {
    const char* damage;
    std::function<void(bytes&)> apply;
    std::int32_t number;  // 0: the header passes
    const char* text;
  };
  // The edits use fixed header offsets: 0 to 2 hold the magic, 3 to 5 the version digits, 8 and 9
  // the processor, 10 and 11 the target. Setting b[5] to '6' turns "207" into "206", while "2x7"
  // is no number and is reported as 0. The file cut to 20 bytes is reported as made for another
  // processor although its bytes 8 and 9 are intact.
  const Case cases[] = {
      {"none", [](bytes&) {}, 0, ""},
      {"magic", [](bytes& b) { b[2] = 'V'; }, unit_u_qxu_invalid_header_no, "QXU Invalid Header (no QXU at the begin)"},
      {"older version", [](bytes& b) { b[5] = '6'; }, unit_u_qxu_invalid_version, "QXU Invalid Version 206"},
      {"version not a number", [](bytes& b) { b[4] = 'x'; }, unit_u_qxu_invalid_version, "QXU Invalid Version 0"},
      {"processor", [](bytes& b) { b[8] = cpu_i386; }, unit_u_qxu_compiled_another_processor,
       "QXU is compiled for another processor"},
      {"high byte of the processor", [](bytes& b) { b[9] = 0x7F; }, 0, ""},
      {"target", [](bytes& b) { b[10] = system_i386_linux; }, unit_u_qxu_compiled_another_target,
       "QXU is compiled for another target"},
      {"shorter than the header", [](bytes& b) { b.resize(20); }, unit_u_qxu_compiled_another_processor,
       "QXU is compiled for another processor"},
  };
  // Matches the processor and target of SetUp, so that a rejected copy is rejected for its damage
  // alone.
  std::string file = write_unit("checked.qxu", [](tqxufile& f) {
    f.header.common.cpu = cpu_aarch64;
    f.header.common.target = system_aarch64_linux;
  });
  const bytes valid = file_bytes(file);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    bytes damaged = valid;
    c.apply(damaged);
    put_file_bytes(file, damaged);
    shown_messages.clear();
    tqxufile* f = open_unit(file);
    // Opening succeeds even for a damaged or shortened header; judging it is left to check_header.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->check_header(), c.number == 0);
    if (c.number == 0) {
      EXPECT_TRUE(shown_messages.empty());
    } else {
      // A rejected header gives one message, not one for each later check.
      ASSERT_EQ(shown_messages.size(), 1u);
      EXPECT_EQ(shown_messages[0].number, c.number);
      EXPECT_EQ(shown_messages[0].text, c.text);
    }
    free_object(f);
  }
}

// A loading module holds the later header messages while they are not shown.
TEST_F(UnitFile, HeaderMessagesGoToTheQueue) {
  struct queue {
    std::vector<std::int32_t> numbers;
    void take(const std::string& /*text*/, std::uint32_t /*level*/, std::int32_t number) { numbers.push_back(number); }
  } held;
  std::string file = write_unit("queued.qxu", [](tqxufile& f) { f.header.common.cpu = cpu_i386; });
  // SetUp shows all messages; at this level the processor message is not shown and goes to the
  // queue instead.
  compiler_status.verbosity = vl_default;
  tqxufile* f = open_unit(file);
  ASSERT_NE(f, nullptr);
  // The event is bound to the address of held, which must therefore outlive the call.
  EXPECT_FALSE(f->check_header(tmsgqueueevent::bind<&queue::take>(&held)));
  EXPECT_EQ(held.numbers, std::vector<std::int32_t>{unit_u_qxu_compiled_another_processor});
  free_object(f);
}

// ---------------------------------------------------------------------------
// The other byte order

// Writes a compiled-unit file as a machine of the other byte order would:
// every multi-byte value reversed, the big-endian mark in the flags, set
// bits numbered from the other end of each byte.
class other_order_writer {
 public:
  // Copies the raw bytes, so T must be trivially copyable. On a little-endian host 0xBEEF lies in
  // memory as EF BE and is appended as BE EF; a single byte stays as it is.
  template <class T>
  void value(T v) {
    std::uint8_t raw[sizeof v];
    std::memcpy(raw, &v, sizeof v);
    std::reverse(raw, raw + sizeof v);
    body_.insert(body_.end(), raw, raw + sizeof v);
  }
  // Written as wide as a pointer of the build. Cutting -5 to 32 bits keeps it readable as -5,
  // since the low half is still its two's complement form.
  void target_value(std::uint64_t v) {
    if (build_pointer_size == 8)
      value(v);
    else
      value(static_cast<std::uint32_t>(v));
  }
  // Only the first build_bestreal_size bytes are reversed and written, because sizeof v may
  // include padding, which a full reversal would move to the front.
  void real(bestreal v) {
    std::uint8_t raw[sizeof v];
    std::memcpy(raw, &v, sizeof v);
    std::reverse(raw, raw + build_bestreal_size);
    body_.insert(body_.end(), raw, raw + build_bestreal_size);
  }
  void text(std::string_view s) { body_.insert(body_.end(), s.begin(), s.end()); }
  void bytes_of(std::initializer_list<std::uint8_t> b) { body_.insert(body_.end(), b); }
  // Moves the collected bytes aside first, so that value and bytes_of can build the entry header
  // in the emptied body_. An entry numbered 94 with the 32-bit value 99 becomes 00 00 00 04, the
  // id, 94, then 00 00 00 63.
  void complete_entry(std::uint8_t id, std::uint8_t number) {
    std::vector<std::uint8_t> body;
    body.swap(body_);
    value(static_cast<std::int32_t>(body.size()));
    bytes_of({id, number});
    entries_.insert(entries_.end(), body_.begin(), body_.end());
    entries_.insert(entries_.end(), body.begin(), body.end());
    body_.clear();
  }
  // The end entry is completed first, so the size field counts it; values not yet completed would
  // land inside it. The header is then built in body_ and put before the entries. Call it once per
  // writer, as entries_ is kept and a second call would add another end entry.
  bytes file(std::uint16_t cpu, std::uint16_t target, std::uint32_t flags, std::uint32_t checksum) {
    complete_entry(main_entry_id, end_entry_number);
    text("QXU207");
    value(std::uint16_t{0x0102});
    value(cpu);
    value(target);
    value(flags | mf_big_endian);
    value(static_cast<std::uint32_t>(entries_.size()));
    value(checksum);
    value(std::uint32_t{0xA1A2A3A4});
    value(std::int32_t{5});
    // A negative count shows that the sign survives the swap.
    value(std::int32_t{-6});
    value(std::uint32_t{0xB1B2B3B4});
    bytes out;
    out.swap(body_);
    out.insert(out.end(), entries_.begin(), entries_.end());
    return out;
  }

 private:
  // The entry being collected, also used as scratch space for entry headers and the file header.
  bytes body_;
  bytes entries_;
};

TEST_F(UnitFile, FileOfTheOtherByteOrder) {
  const bestreal third = bestreal(1) / 3;
  other_order_writer w;
  // Values carry no type marks, so the reads below must follow these writes in the same order and
  // widths.
  w.value(std::uint8_t{0xAB});
  w.value(std::uint16_t{0xBEEF});
  w.value(std::uint32_t{0xDEADBEEF});
  w.value(std::int32_t{-2});
  w.value(std::int64_t{-3});
  w.value(std::uint64_t{0x0102030405060708ull});
  w.target_value(static_cast<std::uint64_t>(-5));
  w.real(third);
  w.bytes_of({4});
  w.text("name");
  w.value(std::int32_t{3});
  // The explicit length keeps the zero byte and the "b" after it, which a plain literal would
  // lose.
  w.text(std::string_view("a\0b", 3));
  w.bytes_of({0x80, 0x01, 0xC0, 0x0F});  // the small set {0, 15, 16, 17, 28..31} as the other order stores it
  w.complete_entry(main_entry_id, 1);
  w.value(std::uint32_t{99});
  w.complete_entry(sub_entry_id, 94);
  put_file_bytes(path("other.qxu"), w.file(cpu_aarch64, system_aarch64_linux, mf_init, 0x12345678));

  tqxufile* f = open_unit(path("other.qxu"));
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->byte_order_differs);
  EXPECT_TRUE(f->check_header());
  EXPECT_EQ(f->header.common.compiler, 0x0102);
  EXPECT_EQ(f->header.common.flags, mf_init | mf_big_endian);
  EXPECT_EQ(f->header.checksum, 0x12345678u);
  EXPECT_EQ(f->header.interface_checksum, 0xA1A2A3A4u);
  EXPECT_EQ(f->header.definition_count, 5);
  EXPECT_EQ(f->header.symbol_count, -6);
  EXPECT_EQ(f->header.indirect_checksum, 0xB1B2B3B4u);

  ASSERT_EQ(f->next_entry(), 1);
  EXPECT_EQ(f->read_uint8(), 0xAB);
  EXPECT_EQ(f->read_uint16(), 0xBEEF);
  EXPECT_EQ(f->read_uint32(), 0xDEADBEEFu);
  EXPECT_EQ(f->read_int32(), -2);
  EXPECT_EQ(f->read_int64(), -3);
  EXPECT_EQ(f->read_uint64(), 0x0102030405060708ull);
  EXPECT_EQ(f->read_target_int(), -5);
  EXPECT_EQ(f->read_real(), third);
  EXPECT_EQ(f->read_shortstring(), "name");
  EXPECT_EQ(f->read_ansistring(), std::string("a\0b", 3));
  std::uint8_t set[4];
  f->read_small_set(set);
  // Bits are mirrored within each byte while the bytes keep their places: 0x80 becomes 0x01, 0x01
  // becomes 0x80, 0xC0 becomes 0x03 and 0x0F becomes 0xF0.
  EXPECT_EQ(bytes(set, set + 4), (bytes{0x01, 0x80, 0x03, 0xF0}));
  // Holds only if the reads together consumed exactly the size stored in the entry header.
  EXPECT_TRUE(f->at_end_of_entry());
  ASSERT_EQ(f->next_entry(), 94);
  EXPECT_EQ(f->read_uint32(), 99u);
  EXPECT_EQ(f->next_entry(), end_entry_number);
  EXPECT_FALSE(f->error);
  free_object(f);
}

}  // namespace
