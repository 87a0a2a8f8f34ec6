// The compiled-unit file: the entry file with the 40-byte unit header, the
// module flag word and the three running checksums of the written data.
//
// The compiled-unit file `tqxufile`: the module flag word (`mf_*`), the
// 40-byte header `tqxuheader` with its checks (10007 to 10010), the three
// nested running checksums, the checksum-only mode, the data checksum (entry
// 254 before the closing header: the CRC-32 of every byte before it, header
// included; `store_header` writes it, `data_checksum_matches` checks it).
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/messageout.h"
#include "modules/entfile.h"

namespace qxc {

// The module flag word; every flag keeps the fixed bit value it has in the file.

inline constexpr std::uint32_t mf_init = 0x1;
inline constexpr std::uint32_t mf_finalize = 0x2;
inline constexpr std::uint32_t mf_big_endian = 0x4;
inline constexpr std::uint32_t mf_in_library = 0x20;
inline constexpr std::uint32_t mf_smart_linked = 0x40;
inline constexpr std::uint32_t mf_static_linked = 0x80;
inline constexpr std::uint32_t mf_shared_linked = 0x100;
inline constexpr std::uint32_t mf_checkpointer_called = 0x200;
inline constexpr std::uint32_t mf_no_link = 0x400;
inline constexpr std::uint32_t mf_has_resourcestrings = 0x800;
inline constexpr std::uint32_t mf_little_endian = 0x1000;
inline constexpr std::uint32_t mf_release = 0x2000;
inline constexpr std::uint32_t mf_threadvars = 0x4000;
inline constexpr std::uint32_t mf_has_stabs_debuginfo = 0x10000;
inline constexpr std::uint32_t mf_local_symtable = 0x20000;
inline constexpr std::uint32_t mf_uses_variants = 0x40000;
inline constexpr std::uint32_t mf_has_resourcefiles = 0x80000;
inline constexpr std::uint32_t mf_has_exports = 0x100000;
inline constexpr std::uint32_t mf_has_dwarf_debuginfo = 0x200000;
inline constexpr std::uint32_t mf_wideinits = 0x400000;
inline constexpr std::uint32_t mf_classinits = 0x800000;
inline constexpr std::uint32_t mf_resstrinits = 0x1000000;
inline constexpr std::uint32_t mf_package_deny = 0x20000000;
inline constexpr std::uint32_t mf_package_weak = 0x40000000;

inline constexpr std::int32_t qxu_header_size = 40;
inline constexpr std::int32_t qxu_version = 207;
// The last entry of every file, right before the closing header: the
// CRC-32 of every byte before this entry's header (the header as stored,
// entry headers included), so that a reader finds any byte changed, also one
// that no header checksum counts.
inline constexpr std::uint8_t qxu_data_checksum_entry = 254;
// The data checksum's entry, its 4-byte body and the closing header.
inline constexpr std::int32_t qxu_data_checksum_tail = 6 + 4 + 6;

// The header of a compiled-unit file, in the byte order of the writer.
struct tqxuheader {
  tentryheader common;  // "QXU", the version, compiler, processor, target, flags, size
  std::uint32_t checksum;
  std::uint32_t interface_checksum;
  std::int32_t definition_count;
  std::int32_t symbol_count;
  std::uint32_t indirect_checksum;
};
static_assert(sizeof(tqxuheader) == qxu_header_size);

class tqxufile : public tentryfile {
  QXC_CLASS(tqxufile, tentryfile)

  explicit tqxufile(std::string_view file_name) : tentryfile(file_name) {}

  // "QXU" and the version; everything else zero.
  void prepare_header() override;
  // A file shorter than the header keeps the prepared one and reads 0 bytes.
  // A file of the other byte order has its header fields swapped here.
  std::int32_t load_header() override;
  bool writes_to_file() override { return !checksum_only; }
  void reset_checksums() override;
  std::int32_t header_length() override { return qxu_header_size; }
  void* header_buffer() override { return &header; }
  // Completes the data checksum's entry (254), then sets the size and the
  // byte-order mark and rewrites the header at offset 0.
  void store_header() override;
  // Feeds the checksums whose switches are on, then writes the bytes.
  void append_bytes(const void* bytes, std::int32_t count) override;

  bool has_valid_magic() const;
  // The checks that a header must pass before its unit is used, in order:
  // identification (10007), version (10008), processor (10009) and target
  // (10010).  Reports the first that fails and returns false; all but the
  // first report go through onqueue, so that a loading module can hold them.
  bool check_header(const tmsgqueueevent& onqueue = {});
  // Whether the file ends in the data checksum's entry and the closing header
  // and the checksum matches the bytes before it.  Reads the stream and puts
  // it back where it was.
  bool data_checksum_matches();

  tqxuheader header{};
  // The running checksums: everything counted, the interface, and the
  // layout of classes and objects (with what the interface's units give).
  std::uint32_t crc = 0;
  std::uint32_t interface_crc = 0;
  std::uint32_t indirect_crc = 0;
  // Nested switches: the interface checksum counts only with count_crc, the
  // indirect one only with both others.  Writers that keep a value out of a
  // checksum save a switch, clear it and put it back.
  bool count_crc = true;
  bool count_interface_crc = true;
  bool count_indirect_crc = false;
  // Run the whole writing sequence for the checksums alone: no file.
  bool checksum_only = false;

 private:
  // The stream's bytes from..to added to the CRC-32 `crc`; false when they
  // cannot all be read.  The stream position is put back.
  bool stream_checksum(std::int32_t from, std::int32_t to, std::uint32_t& crc);
};

}  // namespace qxc
