// Tests of the CRC-32: known check values, continuation over chunks and the
// table built on first use.
#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

#include "driver/crcsum.h"

using namespace qxc;

namespace {

// A start value of 0 begins a new sum. Passing an earlier result continues it, so nested calls
// checksum their texts from the innermost outwards.
std::uint32_t crc_of(std::string_view s, std::uint32_t start = 0) {
  return crc32_accumulate(start, s.data(), static_cast<std::int32_t>(s.size()));
}

}  // namespace

TEST(Crc32, KnownCheckValues) {
  struct Case {
    std::string_view text;
    std::uint32_t crc;
  };
  const Case cases[] = {
      {"123456789", 0xCBF43926u},
      {"", 0u},
      {"a", 0xE8B7BE43u},
      {"abc", 0x352441C2u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const Case& c : cases) EXPECT_EQ(crc_of(c.text), c.crc) << c.text;
}

// The length is signed, so a negative count must behave like zero and read nothing.
TEST(Crc32, NoBytesLeaveTheRunningValueAlone) {
  EXPECT_EQ(crc32_accumulate(0x12345678u, "x", 0), 0x12345678u);
  EXPECT_EQ(crc32_accumulate(0x12345678u, "x", -5), 0x12345678u);
}

TEST(Crc32, ChunksGiveTheValueOfTheWhole) {
  const std::string_view text = "The quick brown fox jumps over the lazy dog";
  const std::uint32_t whole = crc_of(text);
  // The bound is inclusive: split 0 leaves the first chunk empty, and a split at the full size
  // leaves the second one empty.
  for (std::size_t split = 0; split <= text.size(); ++split) {
    std::uint32_t first = crc_of(text.substr(0, split));
    EXPECT_EQ(crc_of(text.substr(split), first), whole) << "split at " << split;
  }
  EXPECT_EQ(crc_of("bc", crc_of("a")), crc_of("abc"));
  // Three chunks, one of them empty.
  EXPECT_EQ(crc_of("789", crc_of("", crc_of("123456"))), 0xCBF43926u);
}

TEST(Crc32, TableIsBuiltOnFirstUse) {
  // Earlier tests in the same process may already have filled the table. Entry 1 is the probe,
  // because entry 0 is zero in a built table too.
  reset_crcsum_state();
  EXPECT_EQ(crc32_table[1], 0u);
  EXPECT_EQ(crc_of("123456789"), 0xCBF43926u);
  EXPECT_NE(crc32_table[1], 0u);
  EXPECT_EQ(crc32_table[0], 0u);
  // 128 is 0x80: seven right shifts bring its single bit down to 1, and the eighth shifts it out
  // and XORs the polynomial into zero.
  EXPECT_EQ(crc32_table[128], 0xEDB88320u);  // the polynomial itself
  EXPECT_EQ(crc32_table[255], 0x2D02EF8Du);
}
