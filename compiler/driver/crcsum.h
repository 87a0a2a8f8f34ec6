// CRC-32 (reflected polynomial 0xEDB88320) that can be continued over
// several chunks of data.
#pragma once

#include <cstdint>

namespace qxc {

// Entry n is the CRC register after eight reflected steps over n.  Built on
// first use; it counts as missing while entry 1 is zero.
extern std::uint32_t crc32_table[256];

void build_crc32_table();

// Continues the checksum crc over length bytes (0 starts a new one); a
// length of 0 or less returns crc unchanged.
std::uint32_t crc32_accumulate(std::uint32_t crc, const void* bytes, std::int32_t length);

// Empties crc32_table, so that the next checksum builds it again.
void reset_crcsum_state();

}  // namespace qxc
