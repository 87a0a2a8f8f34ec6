// The package file: header, byte order and the checksum of the descriptive
// entries.
#include "modules/pcp.h"

#include <bit>

#include "driver/classes/cstreams.h"
#include "driver/crcsum.h"

namespace qxc {

namespace {

// The header flag a big-endian writer sets.
inline constexpr std::uint32_t pcp_flag_big_endian = 0x4;
inline constexpr std::uint32_t pcp_flag_little_endian = 0x1000;
inline constexpr std::int32_t pcp_alignment = 16;

}  // namespace

// Value-initialising the record first zeroes checksum, counts and flags, so nothing of an earlier
// header survives; load_header relies on this for files it cannot read.
void tpcpfile::prepare_header() {
  header = tpcpheader{};
  prepare_common_header(header.common, "PCP", pcp_version);
}

std::int32_t tpcpfile::load_header() {
  prepare_header();
  // Both early returns leave the prepared header in place, because the bytes go to a local record
  // first and are copied over only after a complete read.
  if (file_size < pcp_header_size) return 0;
  tpcpheader read{};
  if (stream->read_into(&read, pcp_header_size) != pcp_header_size) return -1;
  header = read;
  // The byte order has to be settled before the other fields are touched: the flag word is tested
  // as it was read, and the swaps below depend on the answer.
  byte_order_differs = flags_mark_other_byte_order(&header.common.flags, pcp_flag_big_endian);
  if (byte_order_differs) {
    swap_common_header(header.common);
    header.checksum = swapped32(header.checksum);
    header.required_count = static_cast<std::int32_t>(swapped32(static_cast<std::uint32_t>(header.required_count)));
    header.unit_count = static_cast<std::int32_t>(swapped32(static_cast<std::uint32_t>(header.unit_count)));
  }
  return pcp_header_size;
}

void tpcpfile::reset_checksums() {
  crc = 0;
  count_crc = true;
}

void tpcpfile::append_bytes(const void* bytes, std::int32_t count) {
  // An empty write leaves the checksum as it is, and with count_crc off the bytes still reach the
  // file uncounted.
  if (count_crc && count > 0) crc = crc32_accumulate(crc, bytes, count);
  tentryfile::append_bytes(bytes, count);
}

void tpcpfile::store_header() {
  if (stream == nullptr) return;
  // After the flush buffer_start covers what was buffered, so the size below is complete: a file
  // of 1000 bytes stores 1000 - 32 = 968.
  flush_write_buffer();
  header.common.size = static_cast<std::uint32_t>(buffer_start - pcp_header_size);
  header.common.flags |= std::endian::native == std::endian::big ? pcp_flag_big_endian : pcp_flag_little_endian;
  std::int32_t position = stream->current_position();
  if (stream->move_to_position(0) != 0 || stream->write_from(&header, pcp_header_size) != pcp_header_size)
    error = true;
  // Going back to the old position lets later writes continue behind the data and not over the
  // first entries.
  if (stream->move_to_position(position) != position) error = true;
}

bool tpcpfile::has_valid_magic() const { return std::memcmp(header.common.magic, "PCP", 3) == 0; }

std::int32_t tpcpfile::pad_to_alignment() {
  flush_write_buffer();
  if (stream == nullptr) return buffer_start;
  static constexpr std::uint8_t zeros[pcp_alignment] = {};
  const std::int32_t position = stream->current_position();
  // At position 35 this gives 16 - 3 = 13 and ends at 48; at 48 it gives a full 16 and ends at 64.
  // The zeros bypass append_bytes, so crc does not count them.
  const std::int32_t count = pcp_alignment - position % pcp_alignment;
  if (stream->write_from(zeros, count) != count) error = true;
  buffer_start = stream->current_position();
  return buffer_start;
}

void tpcpfile::continue_writing_at(std::int32_t position) {
  flush_write_buffer();
  if (stream == nullptr) return;
  if (stream->move_to_position(position) != position) error = true;
  buffer_start = position;
}

bool tpcpfile::overwrite_at(std::int32_t position, const void* bytes, std::int32_t count) {
  // Buffered bytes must land at their own position before the stream is moved away.
  flush_write_buffer();
  if (stream == nullptr) return false;
  const std::int32_t back = stream->current_position();
  bool ok = stream->move_to_position(position) == position && stream->write_from(bytes, count) == count;
  if (stream->move_to_position(back) != back) ok = false;
  if (!ok) error = true;
  return ok;
}

}  // namespace qxc
