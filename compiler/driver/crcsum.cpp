// CRC-32 with its table built on first use.
#include "driver/crcsum.h"

#include <cstring>

namespace qxc {

std::uint32_t crc32_table[256] = {};

namespace {

// Slices 1..7 of the eight-byte step: entry n of slice k is the checksum
// register after n and k zero bytes.  Built with crc32_table.
std::uint32_t crc32_slices[8][256] = {};

}  // namespace

void build_crc32_table() {
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    crc32_table[n] = c;
    crc32_slices[0][n] = c;
  }
  for (int k = 1; k < 8; ++k)
    for (std::uint32_t n = 0; n < 256; ++n) {
      const std::uint32_t previous = crc32_slices[k - 1][n];
      crc32_slices[k][n] = (previous >> 8) ^ crc32_table[previous & 0xFFu];
    }
}

std::uint32_t crc32_accumulate(std::uint32_t crc, const void* bytes, std::int32_t length) {
  if (length <= 0) return crc;
  if (crc32_table[1] == 0 || crc32_slices[7][1] == 0) build_crc32_table();
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  std::uint32_t r = ~crc;
  std::int32_t i = 0;
  // Eight bytes a step: the register takes the first four, and each byte
  // goes through the slice of the zero bytes that follow it in the step.
  for (; i + 8 <= length; i += 8, p += 8) {
    const std::uint32_t low = r ^ (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                                   std::uint32_t{p[3]} << 24);
    r = crc32_slices[7][low & 0xFFu] ^ crc32_slices[6][(low >> 8) & 0xFFu] ^ crc32_slices[5][(low >> 16) & 0xFFu] ^
        crc32_slices[4][low >> 24] ^ crc32_slices[3][p[4]] ^ crc32_slices[2][p[5]] ^ crc32_slices[1][p[6]] ^
        crc32_slices[0][p[7]];
  }
  for (; i < length; ++i, ++p) r = (r >> 8) ^ crc32_table[(r ^ *p) & 0xFFu];
  return ~r;
}

void reset_crcsum_state() {
  std::memset(crc32_table, 0, sizeof(crc32_table));
  std::memset(crc32_slices, 0, sizeof(crc32_slices));
}

}  // namespace qxc
