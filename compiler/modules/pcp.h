// The package file: the entry file with the 32-byte package header and one
// running checksum over the descriptive entries.
//
// `tpcpfile`: the package file with its 32-byte header `tpcpheader` ("PCP",
// "003", processor, target, byte order, checksum, the two counts), the
// checksum of the descriptive entries, and the raw writes of the unit data
// behind them.
#pragma once

#include <cstdint>
#include <string_view>

#include "modules/entfile.h"

namespace qxc {

inline constexpr std::int32_t pcp_header_size = 32;
inline constexpr std::int32_t pcp_version = 3;

// The entries of a package file.
inline constexpr std::uint8_t pcp_entry_unit_offsets = 243;
inline constexpr std::uint8_t pcp_entry_library_name = 92;
inline constexpr std::uint8_t pcp_entry_package_name = 93;
inline constexpr std::uint8_t pcp_entry_required_count = 244;
inline constexpr std::uint8_t pcp_entry_required_names = 245;
inline constexpr std::uint8_t pcp_entry_unit_count = 246;
inline constexpr std::uint8_t pcp_entry_unit_names = 247;

// In the byte order of the writer.
struct tpcpheader {
  tentryheader common;  // "PCP", "003", compiler, processor, target, flags, size
  std::uint32_t checksum;
  std::int32_t required_count;
  std::int32_t unit_count;
};
static_assert(sizeof(tpcpheader) == pcp_header_size);

class tpcpfile : public tentryfile {
  QXC_CLASS(tpcpfile, tentryfile)

  explicit tpcpfile(std::string_view file_name) : tentryfile(file_name) {}

  void prepare_header() override;
  // 0 for a file shorter than the header; a file of the other byte order has
  // its header fields swapped here.
  std::int32_t load_header() override;
  void reset_checksums() override;
  std::int32_t header_length() override { return pcp_header_size; }
  void* header_buffer() override { return &header; }
  void store_header() override;
  void append_bytes(const void* bytes, std::int32_t count) override;

  bool has_valid_magic() const;

  // --- raw access for the unit data behind the entries (writing only)
  // Writes 1 to 16 zero bytes so that the file position becomes a multiple
  // of 16; the new position.
  std::int32_t pad_to_alignment();
  // After a caller wrote through a window of the stream: the buffer goes on
  // at the given position.
  void continue_writing_at(std::int32_t position);
  // Writes the bytes at a position of the stream and comes back; false when
  // the stream refused them.
  bool overwrite_at(std::int32_t position, const void* bytes, std::int32_t count);
  // The stream position where the next byte written reaches the file.
  std::int32_t write_position() const { return buffer_start + buffer_index; }

  tpcpheader header{};
  std::uint32_t crc = 0;
  bool count_crc = true;
};

}  // namespace qxc
