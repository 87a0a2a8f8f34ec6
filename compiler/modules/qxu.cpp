// The compiled-unit file: its header, the checks a header must pass, and the
// checksums fed by every byte written.
#include "modules/qxu.h"

#include <bit>
#include <string>

#include "driver/classes/cstreams.h"
#include "driver/crcsum.h"
#include "driver/msgidx.h"
#include "driver/systems.h"

namespace qxc {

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
    if (count_interface_crc) {
      interface_crc = crc32_accumulate(interface_crc, bytes, count);
      if (count_indirect_crc) indirect_crc = crc32_accumulate(indirect_crc, bytes, count);
    }
  }
  tentryfile::append_bytes(bytes, count);
}

void tqxufile::store_header() {
  if (checksum_only || stream == nullptr) return;
  flush_write_buffer();
  header.common.size = static_cast<std::uint32_t>(buffer_start - qxu_header_size);
  header.common.flags |= std::endian::native == std::endian::big ? mf_big_endian : mf_little_endian;
  std::int32_t position = stream->current_position();
  if (stream->move_to_position(0) != 0 || stream->write_from(&header, qxu_header_size) != qxu_header_size)
    error = true;
  if (stream->move_to_position(position) != position) error = true;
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
