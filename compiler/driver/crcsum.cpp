// CRC-32 with its table built on first use.
#include "driver/crcsum.h"

#include <cstring>

namespace qxc {

std::uint32_t crc32_table[256] = {};

void build_crc32_table() {
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    crc32_table[n] = c;
  }
}

std::uint32_t crc32_accumulate(std::uint32_t crc, const void* bytes, std::int32_t length) {
  if (length <= 0) return crc;
  if (crc32_table[1] == 0) build_crc32_table();
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  std::uint32_t r = ~crc;
  for (std::int32_t i = 0; i < length; ++i) r = (r >> 8) ^ crc32_table[(r ^ p[i]) & 0xFFu];
  return ~r;
}

void reset_crcsum_state() { std::memset(crc32_table, 0, sizeof(crc32_table)); }

}  // namespace qxc
