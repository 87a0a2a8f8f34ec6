// The compiled-unit file: its header, the checks a header must pass, the
// checksums fed by every byte written, and the data checksum of the whole
// file.
#include "modules/qxu.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "driver/classes/cstreams.h"
#include "driver/crcsum.h"
#include "driver/msgidx.h"
#include "driver/systems.h"

namespace qxc {

// Reads, writes and checks the header of a compiled-unit file and keeps its checksums. While
// writing, append_bytes feeds up to three running checksums, and store_header finishes the file by
// adding a checksum entry and rewriting the header at offset 0. While reading, load_header fills
// the header and sets byte_order_differs, which data_checksum_matches needs to interpret the
// stored values, so it has to run first. The stream position is shared by all of this, and the
// helpers that move it put it back.
void tqxufile::prepare_header() {
  header = tqxuheader{};
  prepare_common_header(header.common, "QXU", qxu_version);
}

std::int32_t tqxufile::load_header() {
  prepare_header();
  if (file_size < qxu_header_size) return 0;
  tqxuheader read{};
  if (stream->read_into(&read, qxu_header_size) != qxu_header_size) return -1;
  header = read;
  // This has to see the flag word as read, before swap_common_header changes it, and its result
  // decides whether the remaining fields are swapped.
  byte_order_differs = flags_mark_other_byte_order(&header.common.flags, mf_big_endian);
  if (byte_order_differs) {
    swap_common_header(header.common);
    header.checksum = swapped32(header.checksum);
    header.interface_checksum = swapped32(header.interface_checksum);
    header.definition_count = static_cast<std::int32_t>(swapped32(static_cast<std::uint32_t>(header.definition_count)));
    header.symbol_count = static_cast<std::int32_t>(swapped32(static_cast<std::uint32_t>(header.symbol_count)));
    header.indirect_checksum = swapped32(header.indirect_checksum);
  }
  return qxu_header_size;
}

void tqxufile::reset_checksums() {
  crc = 0;
  interface_crc = 0;
  indirect_crc = 0;
  count_crc = true;
  count_interface_crc = true;
  count_indirect_crc = false;
}

void tqxufile::append_bytes(const void* bytes, std::int32_t count) {
  if (count_crc) {
    crc = crc32_accumulate(crc, bytes, count);
    // The nesting makes count_crc a master switch: with it off, the other two checksums stand
    // still whatever their own switches say.
    if (count_interface_crc) {
      interface_crc = crc32_accumulate(interface_crc, bytes, count);
      if (count_indirect_crc) indirect_crc = crc32_accumulate(indirect_crc, bytes, count);
    }
  }
  tentryfile::append_bytes(bytes, count);
}

// The parameter crc hides the member of the same name, so the running checksum is not touched. The
// value passed in is the seed, and an empty range returns it unchanged.
bool tqxufile::stream_checksum(std::int32_t from, std::int32_t to, std::uint32_t& crc) {
  const std::int32_t position = stream->current_position();
  bool ok = from <= to && stream->move_to_position(from) == from;
  std::vector<std::uint8_t> chunk(16384);
  for (std::int32_t at = from; ok && at < to;) {
    // A range of 40000 bytes is read as 16384, 16384 and 7232.
    const std::int32_t count = std::min<std::int32_t>(to - at, static_cast<std::int32_t>(chunk.size()));
    ok = stream->read_into(chunk.data(), count) == count;
    if (ok) crc = crc32_accumulate(crc, chunk.data(), count);
    at += count;
  }
  if (stream->move_to_position(position) != position) ok = false;
  return ok;
}

void tqxufile::store_header() {
  if (checksum_only || stream == nullptr) return;
  // The open entry is the placeholder of the closing header: it becomes the
  // data checksum's entry, over the header as it will be stored and
  // everything after it.
  flush_write_buffer();
  // With entry_start at 1000 the finished file has 1000 + 16 = 1016 bytes, and the size field
  // holds 1016 - 40 = 976.
  header.common.size = static_cast<std::uint32_t>(entry_start + qxu_data_checksum_tail - qxu_header_size);
  header.common.flags |= std::endian::native == std::endian::big ? mf_big_endian : mf_little_endian;
  // The size and flags must be final here, since the checksum covers the header bytes as stored.
  // Seeding the next call with this result gives the same value as one pass from offset 0, which
  // is how data_checksum_matches computes it.
  std::uint32_t data_crc = crc32_accumulate(0, &header, qxu_header_size);
  if (!stream_checksum(qxu_header_size, entry_start, data_crc)) error = true;
  // Calling the base method directly keeps these four bytes out of the running checksums.
  tentryfile::append_bytes(&data_crc, 4);
  complete_entry(qxu_data_checksum_entry);
  flush_write_buffer();
  // Confirms that the size computed in advance was right: in the example above, 976 + 40 has to
  // equal a buffer_start of 1016.
  if (buffer_start != static_cast<std::int32_t>(header.common.size) + qxu_header_size) error = true;
  std::int32_t position = stream->current_position();
  if (stream->move_to_position(0) != 0 || stream->write_from(&header, qxu_header_size) != qxu_header_size)
    error = true;
  if (stream->move_to_position(position) != position) error = true;
}

bool tqxufile::data_checksum_matches() {
  if (stream == nullptr || file_size < qxu_header_size + qxu_data_checksum_tail) return false;
  const std::int32_t tail_start = file_size - qxu_data_checksum_tail;
  std::uint8_t tail[qxu_data_checksum_tail];
  const std::int32_t position = stream->current_position();
  bool ok = stream->move_to_position(tail_start) == tail_start &&
            stream->read_into(tail, qxu_data_checksum_tail) == qxu_data_checksum_tail;
  if (stream->move_to_position(position) != position) ok = false;
  if (!ok) return false;
  // Stored numbers are in the writer's byte order, and memcpy reads them from offsets that need
  // not be aligned.
  auto value32 = [&](std::int32_t at) {
    std::uint32_t v;
    std::memcpy(&v, tail + at, 4);
    return byte_order_differs ? swapped32(v) : v;
  };
  // The checksum's entry: size 4, a main entry; the closing header: size 0.
  if (value32(0) != 4 || tail[4] != 1 || tail[5] != qxu_data_checksum_entry) return false;
  // The 16 tail bytes are the checksum entry's size at 0, its two tag bytes at 4 and 5, the
  // checksum at 6, then the closing header's size at 10 and its tag bytes at 14 and 15.
  if (value32(10) != 0 || tail[14] != 1 || tail[15] != end_entry_number) return false;
  std::uint32_t crc = 0;
  return stream_checksum(0, tail_start, crc) && crc == value32(6);
}

bool tqxufile::has_valid_magic() const { return std::memcmp(header.common.magic, "QXU", 3) == 0; }

bool tqxufile::check_header(const tmsgqueueevent& onqueue) {
  if (!has_valid_magic()) {
    emit_message(unit_u_qxu_invalid_header_no);
    return false;
  }
  std::int32_t version = header_version();
  if (version != qxu_version) {
    emit_message1(unit_u_qxu_invalid_version, std::to_string(version), onqueue);
    return false;
  }
  // Just the low byte of the field takes part in the comparison; higher bits are ignored, here and
  // for the target below.
  if ((header.common.cpu & 0xFF) != target_cpu) {
    emit_message(unit_u_qxu_compiled_another_processor, onqueue);
    return false;
  }
  if ((header.common.target & 0xFF) != target_system.system) {
    emit_message(unit_u_qxu_compiled_another_target, onqueue);
    return false;
  }
  return true;
}

}  // namespace qxc
