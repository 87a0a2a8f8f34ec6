// The OMF records: a raw record buffer with the format's primitive encodings
// (strings, indexes, checksum), one class per record kind that decodes a raw
// record into fields and encodes the fields back, the fixup sub-records with
// their threads, and the hash of the library dictionary.
//
// The OMF record classes, which nothing in this build calls yet:
// `TOmfRawRecord` (type, 16-bit length, up to 65,536 data bytes; strings,
// indexes of one byte below 128 and two bytes with the high bit up to 32,767
// (2015040303), the checksum that sums the record to 0, a checksum byte 0
// always accepted; exact reads from a stream, reads and writes of a
// `tdynamicarray`; 2015033101 to 2015033103), `TOmfOrderedNameCollection`
// (names numbered from 1, with or without duplicates), the parsed records
// `TOmfRecord_THEADR`, `_COMENT`, `_LNAMES`, `_SEGDEF` (the big bit for
// exactly 64 KiB or 4 GiB, a length above 64 KiB moves to the 32-bit record),
// `_GRPDEF`, `_PUBDEF` (global and local names in records of their own kind),
// `_EXTDEF`, `_MODEND`, `_LINNUM` with `TOmfRecord_LINNUM_MsLink`, `_LIBHEAD`
// (one page, no checksum) and `_LIBEND` (padding to a 512-byte boundary); the
// list records encode from their next index and stop below 1,024 data bytes;
// `TOmfSubRecord_THREAD`, `TOmfThreads`, `TOmfSubRecord_FIXUP` (thread or
// explicit frame and target, resolved through the threads),
// `omf_fixup_location_size` and `compute_library_hash` (the dictionary hash,
// 37 buckets a block; 2015041801, and 2015041803 for a dictionary of no
// blocks); every failure is an internal error of the caller.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/classes/cclasses.h"
#include "driver/pasbase.h"

namespace qxc {

class TCStream;  // driver/classes/cstreams.h

// Record types.
inline constexpr std::uint8_t omf_rt_theadr = 0x80;
inline constexpr std::uint8_t omf_rt_coment = 0x88;
inline constexpr std::uint8_t omf_rt_modend = 0x8A;
inline constexpr std::uint8_t omf_rt_modend32 = 0x8B;
inline constexpr std::uint8_t omf_rt_extdef = 0x8C;
inline constexpr std::uint8_t omf_rt_pubdef = 0x90;
inline constexpr std::uint8_t omf_rt_pubdef32 = 0x91;
inline constexpr std::uint8_t omf_rt_linnum = 0x94;
inline constexpr std::uint8_t omf_rt_linnum32 = 0x95;
inline constexpr std::uint8_t omf_rt_lnames = 0x96;
inline constexpr std::uint8_t omf_rt_segdef = 0x98;
inline constexpr std::uint8_t omf_rt_segdef32 = 0x99;
inline constexpr std::uint8_t omf_rt_grpdef = 0x9A;
inline constexpr std::uint8_t omf_rt_lpubdef = 0xB6;
inline constexpr std::uint8_t omf_rt_lpubdef32 = 0xB7;
inline constexpr std::uint8_t omf_rt_libhead = 0xF0;
inline constexpr std::uint8_t omf_rt_libend = 0xF1;

// Record data stays below this many bytes in the records with element lists.
inline constexpr std::int32_t omf_max_record_data = 1024;

enum TOmfSegmentAlignment : std::uint8_t {
  saAbsolute,
  saRelocatableByteAligned,
  saRelocatableWordAligned,
  saRelocatableParaAligned,
  saRelocatablePageAligned,
  saRelocatableDWordAligned,
  saNotSupported,
  saNotDefined
};
enum TOmfSegmentCombination : std::uint8_t {
  scPrivate,
  scReserved1,
  scPublic,
  scReserved3,
  scPublic4,
  scStack,
  scCommon,
  scPublic7
};
enum TOmfSegmentUse : std::uint8_t { suUse16, suUse32 };
enum TOmfFixupThread : std::uint8_t { ftThread0, ftThread1, ftThread2, ftThread3 };
enum TOmfFixupMode : std::uint8_t { fmSelfRelative, fmSegmentRelative };
enum TOmfFixupLocationType : std::uint8_t {
  fltLoByte,
  fltOffset,
  fltBase,
  fltFarPointer,
  fltHiByte,
  fltLoaderResolvedOffset,
  fltUndefined6,
  fltUndefined7,
  fltUndefined8,
  fltOffset32,
  fltUndefined10,
  fltFarPointer48,
  fltUndefined12,
  fltLoaderResolvedOffset32,
  fltUndefined14,
  fltUndefined15
};
enum TOmfFixupFrameMethod : std::uint8_t {
  ffmSegmentIndex,
  ffmGroupIndex,
  ffmExternalIndex,
  ffmFrameNumber,
  ffmLocation,
  ffmTarget,
  ffmNone,
  ffmUndefined
};
enum TOmfFixupTargetMethod : std::uint8_t {
  ftmSegmentIndex,
  ftmGroupIndex,
  ftmExternalIndex,
  ftmFrameNumber,
  ftmSegmentIndexNoDisp,
  ftmGroupIndexNoDisp,
  ftmExternalIndexNoDisp,
  ftmFrameNumberNoDisp
};
enum TOmfThreadType : std::uint8_t { ttTarget, ttFrame };

// The size in bytes of the field a fixup patches (0 for the undefined types).
std::int32_t omf_fixup_location_size(TOmfFixupLocationType location_type);

// ---------------------------------------------------------------------------
// The raw record: type byte, 16-bit length (the bytes after the length
// field, checksum included) and up to 65536 data bytes.  Offsets are into
// the data; the last data byte is the checksum.

class TOmfRawRecord : public TObject {
  QXC_CLASS(TOmfRawRecord, TObject)

  static constexpr std::size_t buffer_size = 65539;
  std::array<std::uint8_t, buffer_size> raw_data{};

  std::uint8_t record_type() const { return raw_data[0]; }
  void set_record_type(std::uint8_t type) { raw_data[0] = type; }
  std::uint16_t record_length() const;
  void set_record_length(std::uint16_t length);

  // The data byte at the offset (no checks: the record classes check first).
  std::uint8_t data_byte(std::int32_t offset) const { return raw_data[3 + static_cast<std::size_t>(offset)]; }
  // Writes the bytes at the offset; 2015033102 when they would pass the
  // 65535th data byte.
  void write_data_bytes(std::int32_t offset, const std::uint8_t* bytes, std::int32_t count);
  // A little-endian number of 1 to 4 bytes.
  std::uint32_t read_number(std::int32_t offset, std::int32_t size) const;
  void write_number(std::int32_t offset, std::uint32_t value, std::int32_t size);

  // The primitive encodings; each gives the offset after what it read or wrote.
  std::int32_t read_string_at(std::int32_t offset, std::string& text) const;
  std::int32_t write_string_at(std::int32_t offset, const std::string& text);
  std::int32_t read_index_at(std::int32_t offset, std::uint32_t& value) const;
  std::int32_t write_index_at(std::int32_t offset, std::uint32_t value);

  // The last data byte; 0 for a record of length 0, where writing does nothing.
  std::uint8_t checksum() const;
  void set_checksum(std::uint8_t value);
  // The byte that makes the sum of every byte of the record 0 modulo 256, stored.
  void calculate_checksum();
  // True when the sum is 0 modulo 256 or the checksum byte is 0.
  bool verify_checksum() const;

  // Exact reads of the header and then the record length's bytes; false
  // when the stream has fewer.
  bool read_from_stream(TCStream& stream);
  // The same two reads at the array's position; a short read is not reported.
  void read_from_dynamic_array(tdynamicarray& data);
  // Record length + 3 bytes from the start of the buffer, in one write.
  void write_to_stream(TCStream& stream) const;
  void write_to_dynamic_array(tdynamicarray& data) const;
};

// Names numbered from 1 in insertion order.
class TOmfOrderedNameCollection : public TObject {
  QXC_CLASS(TOmfOrderedNameCollection, TObject)

  bool allow_duplicates;
  std::vector<std::string> names;

  explicit TOmfOrderedNameCollection(bool allow_duplicates) : allow_duplicates(allow_duplicates) {}

  // Numbers outside 1 to count raise a list error.
  const std::string& item(std::int32_t number) const;
  void set_item(std::int32_t number, const std::string& name);
  std::int32_t count() const { return static_cast<std::int32_t>(names.size()); }
  // The name's number; without duplicates an equal name present gives its number.
  std::int32_t add(const std::string& name);
  void clear() { names.clear(); }
};

// ---------------------------------------------------------------------------
// Parsed records.

class TOmfParsedRecord : public TObject {
  QXC_CLASS(TOmfParsedRecord, TObject)

  // Checks the record type (2015040301) and fills the fields.
  virtual void decode_from(TOmfRawRecord& raw) = 0;
  // Type, data, record length (data length + 1) and checksum.
  virtual void encode_to(TOmfRawRecord& raw) = 0;
};

class TOmfRecord_THEADR : public TOmfParsedRecord {
  QXC_CLASS(TOmfRecord_THEADR, TOmfParsedRecord)

  std::string module_name;

  void decode_from(TOmfRawRecord& raw) override;
  void encode_to(TOmfRawRecord& raw) override;
};

class TOmfRecord_COMENT : public TOmfParsedRecord {
  QXC_CLASS(TOmfRecord_COMENT, TOmfParsedRecord)

  std::uint8_t comment_type = 0;  // bit 7 no purge, bit 6 no list
  std::uint8_t comment_class = 0;
  std::string comment_string;  // bytes

  bool no_purge() const { return (comment_type & 0x80) != 0; }
  void set_no_purge(bool value);
  bool no_list() const { return (comment_type & 0x40) != 0; }
  void set_no_list(bool value);

  void decode_from(TOmfRawRecord& raw) override;
  void encode_to(TOmfRawRecord& raw) override;
};

class TOmfRecord_LNAMES : public TOmfParsedRecord {
  QXC_CLASS(TOmfRecord_LNAMES, TOmfParsedRecord)

  TOmfOrderedNameCollection* names = nullptr;  // the user's
  std::uint32_t next_index = 1;

  void decode_from(TOmfRawRecord& raw) override;
  // The names from next_index on that keep the record length below 1024.
  void encode_to(TOmfRawRecord& raw) override;
};

class TOmfRecord_SEGDEF : public TOmfParsedRecord {
  QXC_CLASS(TOmfRecord_SEGDEF, TOmfParsedRecord)

  TOmfSegmentAlignment alignment = saAbsolute;
  TOmfSegmentCombination combination = scPrivate;
  TOmfSegmentUse use = suUse16;
  std::uint16_t frame_number = 0;
  std::uint8_t offset = 0;
  bool is_32bit = false;
  std::uint64_t segment_length = 0;
  std::uint32_t segment_name_index = 0;
  std::uint32_t class_name_index = 0;
  std::uint32_t overlay_name_index = 0;

  void decode_from(TOmfRawRecord& raw) override;
  void encode_to(TOmfRawRecord& raw) override;
};

using TSegmentList = std::vector<std::uint32_t>;

class TOmfRecord_GRPDEF : public TOmfParsedRecord {
  QXC_CLASS(TOmfRecord_GRPDEF, TOmfParsedRecord)

  std::uint32_t group_name_index = 0;
  TSegmentList segment_list;

  void decode_from(TOmfRawRecord& raw) override;
  void encode_to(TOmfRawRecord& raw) override;
};

// A public name, named by the name itself.
class TOmfPublicNameElement : public TKZHashObject {
  QXC_CLASS(TOmfPublicNameElement, TKZHashObject)

  using TKZHashObject::TKZHashObject;

  std::uint32_t public_offset = 0;
  std::uint32_t type_index = 0;
  bool is_local = false;
};

class TOmfRecord_PUBDEF : public TOmfParsedRecord {
  QXC_CLASS(TOmfRecord_PUBDEF, TOmfParsedRecord)

  bool is_32bit = false;
  bool is_local = false;
  std::uint32_t base_group_index = 0;
  std::uint32_t base_segment_index = 0;
  std::uint32_t base_frame = 0;
  TKZHashObjectList* public_names = nullptr;  // the user's, of TOmfPublicNameElement
  std::uint32_t next_index = 0;

  void decode_from(TOmfRawRecord& raw) override;
  // The names from next_index on with its local flag; 2018061101 when none is left.
  void encode_to(TOmfRawRecord& raw) override;
};

class TOmfExternalNameElement : public TKZHashObject {
  QXC_CLASS(TOmfExternalNameElement, TKZHashObject)

  using TKZHashObject::TKZHashObject;

  std::uint32_t type_index = 0;
};

class TOmfRecord_EXTDEF : public TOmfParsedRecord {
  QXC_CLASS(TOmfRecord_EXTDEF, TOmfParsedRecord)

  TKZHashObjectList* external_names = nullptr;  // the user's, of TOmfExternalNameElement
  std::uint32_t next_index = 0;

  void decode_from(TOmfRawRecord& raw) override;
  void encode_to(TOmfRawRecord& raw) override;
};

class TOmfRecord_MODEND : public TOmfParsedRecord {
  QXC_CLASS(TOmfRecord_MODEND, TOmfParsedRecord)

  bool is_32bit = false;
  bool main_module = false;
  bool has_start_address = false;
  bool segment_bit = false;
  bool logical_start_address = false;
  TOmfFixupFrameMethod frame_method = ffmSegmentIndex;
  std::uint32_t frame_datum = 0;
  TOmfFixupTargetMethod target_method = ftmSegmentIndex;
  std::uint32_t target_datum = 0;
  std::uint32_t target_displacement = 0;
  std::uint32_t physical_frame_number = 0;
  std::uint32_t physical_offset = 0;

  void decode_from(TOmfRawRecord& raw) override;
  void encode_to(TOmfRawRecord& raw) override;
};

class TOmfRecord_LINNUM : public TOmfParsedRecord {
  QXC_CLASS(TOmfRecord_LINNUM, TOmfParsedRecord)

  bool is_32bit = false;
  std::uint32_t base_group = 0;
  std::uint32_t base_segment = 0;
  std::uint32_t next_index = 0;

  void decode_from(TOmfRawRecord& raw) override;
  void encode_to(TOmfRawRecord& raw) override;
  // The line numbers from the offset to the checksum.
  virtual void decode_line_numbers(TOmfRawRecord& raw, std::int32_t offset) = 0;
  // The line numbers from next_index on, written from the offset, which
  // becomes the end offset.
  virtual void encode_line_numbers(TOmfRawRecord& raw, std::int32_t& offset) = 0;
};

class TOmfSubRecord_LINNUM_MsLink_Entry : public TObject {
  QXC_CLASS(TOmfSubRecord_LINNUM_MsLink_Entry, TObject)

  TOmfSubRecord_LINNUM_MsLink_Entry() = default;
  TOmfSubRecord_LINNUM_MsLink_Entry(std::uint16_t line_number, std::uint32_t offset)
      : line_number(line_number), offset(offset) {}

  std::uint16_t line_number = 0;
  std::uint32_t offset = 0;
};

class TOmfSubRecord_LINNUM_MsLink_LineNumberList : public TObject {
  QXC_CLASS(TOmfSubRecord_LINNUM_MsLink_LineNumberList, TObject)

  TOmfSubRecord_LINNUM_MsLink_LineNumberList();
  ~TOmfSubRecord_LINNUM_MsLink_LineNumberList() override;

  std::int32_t count() const { return entries->item_count(); }
  TOmfSubRecord_LINNUM_MsLink_Entry* item(std::int32_t i) const;
  std::int32_t add(TOmfSubRecord_LINNUM_MsLink_Entry* entry);
  void clear() { entries->clear_all(); }

  TKZObjectList* entries;  // owned, owning
};

class TOmfRecord_LINNUM_MsLink : public TOmfRecord_LINNUM {
  QXC_CLASS(TOmfRecord_LINNUM_MsLink, TOmfRecord_LINNUM)

  TOmfSubRecord_LINNUM_MsLink_LineNumberList* line_number_list = nullptr;  // the user's

  void decode_line_numbers(TOmfRawRecord& raw, std::int32_t offset) override;
  void encode_line_numbers(TOmfRawRecord& raw, std::int32_t& offset) override;
};

class TOmfRecord_LIBHEAD : public TOmfParsedRecord {
  QXC_CLASS(TOmfRecord_LIBHEAD, TOmfParsedRecord)

  std::uint32_t page_size() const { return page_size_; }
  // A power of two from 16 to 32768, else 2015041802.
  void set_page_size(std::uint32_t size);

  std::uint32_t dictionary_offset = 0;
  std::uint16_t dictionary_size_in_blocks = 2;
  std::uint8_t flags = 1;  // bit 0 case sensitive

  bool case_sensitive() const { return (flags & 1) != 0; }
  void set_case_sensitive(bool value) { flags = static_cast<std::uint8_t>(value ? flags | 1 : flags & ~1); }

  void decode_from(TOmfRawRecord& raw) override;
  // The record fills one page and carries no checksum.
  void encode_to(TOmfRawRecord& raw) override;

 private:
  std::uint32_t page_size_ = 512;
};

class TOmfRecord_LIBEND : public TOmfParsedRecord {
  QXC_CLASS(TOmfRecord_LIBEND, TOmfParsedRecord)

  std::uint16_t padding_bytes = 0;

  // The padding that ends the record on a 512-byte boundary after the
  // library's bytes written before it.
  void calculate_padding_bytes(std::uint32_t bytes_written);

  void decode_from(TOmfRawRecord& raw) override;
  // Zero padding bytes, no checksum.
  void encode_to(TOmfRawRecord& raw) override;
};

// ---------------------------------------------------------------------------
// Fixup threads and sub-records.

class TOmfThread : public TObject {
  QXC_CLASS(TOmfThread, TObject)

  std::int32_t index = -1;
  bool initialised = false;
};

class TOmfTargetThread : public TOmfThread {
  QXC_CLASS(TOmfTargetThread, TOmfThread)

  TOmfFixupTargetMethod target_method = ftmSegmentIndex;
};

class TOmfFrameThread : public TOmfThread {
  QXC_CLASS(TOmfFrameThread, TOmfThread)

  TOmfFixupFrameMethod frame_method = ffmSegmentIndex;
};

class TOmfThreads : public TObject {
  QXC_CLASS(TOmfThreads, TObject)

  TOmfThreads();
  ~TOmfThreads() override;

  std::array<TOmfTargetThread*, 4> target_threads{};  // owned
  std::array<TOmfFrameThread*, 4> frame_threads{};    // owned
};

class TOmfSubRecord_THREAD : public TObject {
  QXC_CLASS(TOmfSubRecord_THREAD, TObject)

  TOmfFixupThread thread_number = ftThread0;
  TOmfThreadType thread_type = ttTarget;
  TOmfFixupTargetMethod target_method = ftmSegmentIndex;
  TOmfFixupFrameMethod frame_method = ffmSegmentIndex;
  std::uint32_t index = 0;

  std::int32_t read_at(TOmfRawRecord& raw, std::int32_t offset);
  std::int32_t write_at(TOmfRawRecord& raw, std::int32_t offset) const;
  void apply_to(TOmfThreads& threads) const;
};

class TOmfSubRecord_FIXUP : public TObject {
  QXC_CLASS(TOmfSubRecord_FIXUP, TObject)

  bool is_32bit = false;
  TOmfFixupMode mode = fmSelfRelative;
  TOmfFixupLocationType location_type = fltLoByte;
  std::uint32_t location_offset = 0;  // in the segment
  std::uint32_t data_record_start_offset = 0;
  bool target_by_thread = false;
  TOmfFixupThread target_thread = ftThread0;
  bool target_displacement_present = false;
  TOmfFixupTargetMethod target_method = ftmSegmentIndex;
  std::uint32_t target_datum = 0;
  std::uint32_t target_displacement = 0;
  bool frame_by_thread = false;
  TOmfFixupThread frame_thread = ftThread0;
  TOmfFixupFrameMethod frame_method = ffmSegmentIndex;
  std::uint32_t frame_datum = 0;

  std::int64_t data_record_offset() const {
    return static_cast<std::int64_t>(location_offset) - static_cast<std::int64_t>(data_record_start_offset);
  }
  void set_data_record_offset(std::uint32_t offset) { location_offset = data_record_start_offset + offset; }
  std::int32_t location_size() const { return omf_fixup_location_size(location_type); }

  std::int32_t read_at(TOmfRawRecord& raw, std::int32_t offset);
  std::int32_t write_at(TOmfRawRecord& raw, std::int32_t offset) const;
  // A target or frame given by a thread takes that thread's index and
  // method; both by-thread flags are cleared afterwards.
  void resolve_by_threads(const TOmfThreads& threads);
};

// ---------------------------------------------------------------------------
// The library dictionary: 37 buckets per block.

struct TOmfLibHash {
  std::uint16_t block_index = 0;
  std::uint16_t block_index_step = 0;
  std::uint16_t bucket_index = 0;
  std::uint16_t bucket_index_step = 0;
};

inline constexpr std::uint16_t omf_buckets_per_block = 37;

// 2015041801 for an empty name.
TOmfLibHash compute_library_hash(const std::string& name, std::uint16_t block_count);

}  // namespace qxc
