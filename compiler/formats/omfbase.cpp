// The OMF records: the raw record's primitive encodings and checksum, the
// decoders and encoders of every record kind, the fixup and thread
// sub-records, and the library dictionary hash.
#include "formats/omfbase.h"

#include <algorithm>

#include "driver/classes/cstreams.h"
#include "driver/messageout.h"

namespace qxc {

namespace {

// The data bytes a decoder may read: everything before the checksum.
std::int32_t omf_data_end(const TOmfRawRecord& raw) {
  // The record length counts the checksum, so the last data byte sits one before it. A record of
  // length 0 has no checksum either, and the clamp turns the resulting -1 into an empty range.
  return std::max<std::int32_t>(0, static_cast<std::int32_t>(raw.record_length()) - 1);
}

// Decoders call this before touching any data, because the field layout depends on the record
// kind. One match among the accepted types is enough; no match is an internal error.
void omf_check_type(const TOmfRawRecord& raw, std::initializer_list<std::uint8_t> types) {
  for (std::uint8_t t : types)
    if (raw.record_type() == t) return;
  report_internal_error(2015040301);
}

// The data length so far becomes the record, with its checksum.
void omf_finish_record(TOmfRawRecord& raw, std::uint8_t type, std::int32_t data_length) {
  // The order matters: the checksum covers the type and length bytes and is stored at the place
  // the length gives, so both must be set first. The data must already be in the record, and the
  // extra 1 in the length is the checksum byte.
  raw.set_record_type(type);
  raw.set_record_length(static_cast<std::uint16_t>(data_length + 1));
  raw.calculate_checksum();
}

// The bytes an index takes.
std::int32_t omf_index_size(std::uint32_t value) { return value >= 128 ? 2 : 1; }

// The shift happens in int, so the cast is what drops the bits above 15; they come back through
// the right shift. Rotating 0x8001 left by 2 gives 0x0006.
std::uint16_t omf_rotate_left(std::uint16_t value, int bits) {
  return static_cast<std::uint16_t>((value << bits) | (value >> (16 - bits)));
}
// Mirror of the left rotation: the low bits reappear at the top and the cast removes the excess.
// Rotating 0x8001 right by 2 gives 0x6000.
std::uint16_t omf_rotate_right(std::uint16_t value, int bits) {
  return static_cast<std::uint16_t>((value >> bits) | (value << (16 - bits)));
}

}  // namespace

// The width in bytes of the field that a fixup patches. A far pointer is a 2-byte segment plus its
// offset, hence 4 bytes with a 16-bit offset and 6 with a 32-bit one. A location type outside the
// list yields 0 instead of an error, so a caller has to treat 0 as "not supported".
std::int32_t omf_fixup_location_size(TOmfFixupLocationType location_type) {
  switch (location_type) {
    case fltLoByte:
    case fltHiByte:
      return 1;
    case fltOffset:
    case fltBase:
    case fltLoaderResolvedOffset:
      return 2;
    case fltFarPointer:
    case fltOffset32:
    case fltLoaderResolvedOffset32:
      return 4;
    case fltFarPointer48:
      return 6;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// TOmfRawRecord

std::uint16_t TOmfRawRecord::record_length() const {
  // The raw bytes are one type byte, two length bytes with the low byte first, then the data. The
  // length leaves out those three header bytes but includes the checksum.
  return static_cast<std::uint16_t>(raw_data[1] | (raw_data[2] << 8));
}

void TOmfRawRecord::set_record_length(std::uint16_t length) {
  raw_data[1] = static_cast<std::uint8_t>(length & 0xFF);
  raw_data[2] = static_cast<std::uint8_t>(length >> 8);
}

// Offsets here and in the other data accessors count from the first byte after the three-byte
// header. Writing does not touch the record length; the encoders set it once at the end, when the
// final offset is known.
void TOmfRawRecord::write_data_bytes(std::int32_t offset, const std::uint8_t* bytes, std::int32_t count) {
  if (offset < 0 || count < 0 || offset + count > 65535) report_internal_error(2015033102);
  std::copy(bytes, bytes + count, raw_data.begin() + 3 + offset);
}

// Numbers are stored low byte first, so the loop starts at the highest byte and shifts down to the
// lowest: the bytes 34 12 give 0x12 and then 0x1234. The position is not compared with the record
// length here, so decoders check the bounds before they call.
std::uint32_t TOmfRawRecord::read_number(std::int32_t offset, std::int32_t size) const {
  std::uint32_t value = 0;
  for (std::int32_t i = size - 1; i >= 0; --i) value = (value << 8) | data_byte(offset + i);
  return value;
}

// The size may be at most 4, the room in the local buffer. Higher bytes of the value are dropped
// silently, which is why the encoders test for values above 0xFFFF before writing a 2-byte field.
void TOmfRawRecord::write_number(std::int32_t offset, std::uint32_t value, std::int32_t size) {
  std::uint8_t bytes[4];
  for (std::int32_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  write_data_bytes(offset, bytes, size);
}

// A string is one length byte followed by its characters. The result is the offset just after it,
// so calls can be chained: the bytes 03 61 62 63 at offset 0 give "abc" and return 4.
std::int32_t TOmfRawRecord::read_string_at(std::int32_t offset, std::string& text) const {
  const std::int32_t length = record_length();
  if (offset < 0 || offset + 1 > length) report_internal_error(2015033103);
  const std::int32_t size = data_byte(offset);
  if (offset + 1 + size > length) report_internal_error(2015033103);
  // Three header bytes and the string's own length byte lie before the first character.
  const auto first = raw_data.begin() + 4 + offset;
  text.assign(first, first + size);
  return offset + 1 + size;
}

std::int32_t TOmfRawRecord::write_string_at(std::int32_t offset, const std::string& text) {
  // The length must fit into the single length byte. Without this test the cast below would wrap
  // and a 256-character name would be stored as an empty one.
  if (text.size() > 255) report_internal_error(2015033101);
  const auto size = static_cast<std::uint8_t>(text.size());
  write_data_bytes(offset, &size, 1);
  write_data_bytes(offset + 1, reinterpret_cast<const std::uint8_t*>(text.data()), size);
  return offset + 1 + size;
}

// An index takes one byte below 128 and two bytes otherwise, marked by the top bit of the first.
// Here the high part comes first, unlike in the other numbers: 81 2C is (1 << 8) | 0x2C = 300. The
// result is the offset after the index.
std::int32_t TOmfRawRecord::read_index_at(std::int32_t offset, std::uint32_t& value) const {
  const std::int32_t length = record_length();
  if (offset < 0 || offset + 1 > length) report_internal_error(2015033103);
  const std::uint8_t first = data_byte(offset);
  if ((first & 0x80) == 0) {
    value = first;
    return offset + 1;
  }
  // The second byte is only known to be needed once the first was read, so it gets its own bounds
  // check.
  if (offset + 2 > length) report_internal_error(2015033103);
  value = (static_cast<std::uint32_t>(first & 0x7F) << 8) | data_byte(offset + 1);
  return offset + 2;
}

std::int32_t TOmfRawRecord::write_index_at(std::int32_t offset, std::uint32_t value) {
  // Fifteen bits are left once the marker bit is taken, so 32767 is the largest index the two-byte
  // form can hold.
  if (value > 32767) report_internal_error(2015040303);
  if (value < 128) {
    const auto byte = static_cast<std::uint8_t>(value);
    write_data_bytes(offset, &byte, 1);
    return offset + 1;
  }
  // The smallest two-byte value, 128, becomes 80 80: the marker with a zero high part, then the
  // low byte.
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(0x80 | (value >> 8)), static_cast<std::uint8_t>(value & 0xFF)};
  write_data_bytes(offset, bytes, 2);
  return offset + 2;
}

std::uint8_t TOmfRawRecord::checksum() const {
  const std::int32_t length = record_length();
  return length == 0 ? 0 : data_byte(length - 1);
}

void TOmfRawRecord::set_checksum(std::uint8_t value) {
  const std::int32_t length = record_length();
  // A record of length 0 has no checksum byte; writing one would overwrite the high length byte at
  // position 2.
  if (length == 0) return;
  raw_data[3 + static_cast<std::size_t>(length) - 1] = value;
}

// Chooses the last byte so that all bytes of the record, header included, add up to 0 modulo 256.
// If the others sum to 0x30, the checksum is 0xD0. The record length has to be final, since it
// decides both the range summed and where the result goes.
void TOmfRawRecord::calculate_checksum() {
  const std::int32_t length = record_length();
  if (length == 0) return;
  std::uint8_t sum = 0;
  // The range stops just before the checksum byte, so an old value there cannot influence the new
  // one.
  for (std::size_t i = 0; i < 3 + static_cast<std::size_t>(length) - 1; ++i)
    sum = static_cast<std::uint8_t>(sum + raw_data[i]);
  set_checksum(static_cast<std::uint8_t>(0x100 - sum));
}

bool TOmfRawRecord::verify_checksum() const {
  // A stored 0 counts as "no checksum given" and is accepted without summing. That also covers
  // records of length 0, for which checksum() returns 0.
  if (checksum() == 0) return true;
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < 3 + static_cast<std::size_t>(record_length()); ++i)
    sum = static_cast<std::uint8_t>(sum + raw_data[i]);
  return sum == 0;
}

// Reads in two steps because the length of the second read is in the three header bytes. The
// result only says whether the bytes arrived; neither the type nor the checksum is examined here.
bool TOmfRawRecord::read_from_stream(TCStream& stream) {
  stream.read_buffer(raw_data.data(), 3);
  if (stream_error != 0) return false;
  stream.read_buffer(raw_data.data() + 3, record_length());
  return stream_error == 0;
}

// The same two-step read as from a stream, but with no result to report a short array.
void TOmfRawRecord::read_from_dynamic_array(tdynamicarray& data) {
  data.read_bytes(raw_data.data(), 3);
  data.read_bytes(raw_data.data() + 3, record_length());
}

void TOmfRawRecord::write_to_stream(TCStream& stream) const {
  // Writes the header and as many bytes as the record length says, so the record must have been
  // finished by an encoder first.
  stream.write_buffer(raw_data.data(), static_cast<std::int32_t>(record_length()) + 3);
}

void TOmfRawRecord::write_to_dynamic_array(tdynamicarray& data) const {
  data.write_bytes(raw_data.data(), static_cast<std::uint32_t>(record_length()) + 3);
}

// ---------------------------------------------------------------------------
// TOmfOrderedNameCollection

const std::string& TOmfOrderedNameCollection::item(std::int32_t number) const {
  // Numbers start at 1, as the name indexes in the records do. The vector starts at 0, hence the
  // shift by one on access.
  if (number < 1 || number > count()) throw EListError("Name number out of bounds: " + std::to_string(number));
  return names[static_cast<std::size_t>(number - 1)];
}

void TOmfOrderedNameCollection::set_item(std::int32_t number, const std::string& name) {
  if (number < 1 || number > count()) throw EListError("Name number out of bounds: " + std::to_string(number));
  names[static_cast<std::size_t>(number - 1)] = name;
}

// Returns the number of the name. Without duplicates a linear search comes first and a known name
// gives back its old number; for the names "A", "B", adding "A" again returns 1 and the collection
// keeps two entries.
std::int32_t TOmfOrderedNameCollection::add(const std::string& name) {
  if (!allow_duplicates) {
    const auto found = std::find(names.begin(), names.end(), name);
    if (found != names.end()) return static_cast<std::int32_t>(found - names.begin()) + 1;
  }
  names.push_back(name);
  return count();
}

// ---------------------------------------------------------------------------
// THEADR, COMENT, LNAMES

void TOmfRecord_THEADR::decode_from(TOmfRawRecord& raw) {
  omf_check_type(raw, {omf_rt_theadr});
  raw.read_string_at(0, module_name);
}

void TOmfRecord_THEADR::encode_to(TOmfRawRecord& raw) {
  omf_finish_record(raw, omf_rt_theadr, raw.write_string_at(0, module_name));
}

void TOmfRecord_COMENT::set_no_purge(bool value) {
  // Sets or clears one bit of the comment type and leaves the others alone, so this flag and the
  // no-list flag can be changed in any order.
  comment_type = static_cast<std::uint8_t>(value ? comment_type | 0x80 : comment_type & ~0x80);
}

void TOmfRecord_COMENT::set_no_list(bool value) {
  comment_type = static_cast<std::uint8_t>(value ? comment_type | 0x40 : comment_type & ~0x40);
}

void TOmfRecord_COMENT::decode_from(TOmfRawRecord& raw) {
  omf_check_type(raw, {omf_rt_coment});
  const std::int32_t length = raw.record_length();
  // The smallest comment record has the type byte, the class byte and the checksum. This check
  // also keeps length - 3 below from going negative.
  if (length < 3) report_internal_error(2015033104);
  comment_type = raw.data_byte(0);
  comment_class = raw.data_byte(1);
  // The text starts after three header bytes and the two bytes just read. It has no length byte of
  // its own and runs up to the checksum, so it may be empty or contain zero bytes.
  const auto first = raw.raw_data.begin() + 5;
  comment_string.assign(first, first + (length - 3));
}

void TOmfRecord_COMENT::encode_to(TOmfRawRecord& raw) {
  // The 3 stands for the type, the class and the checksum, which share the 16-bit record length
  // with the text.
  if (comment_string.size() + 3 > 0xFFFF) report_internal_error(2015033105);
  const std::uint8_t head[2] = {comment_type, comment_class};
  raw.write_data_bytes(0, head, 2);
  raw.write_data_bytes(2, reinterpret_cast<const std::uint8_t*>(comment_string.data()),
                       static_cast<std::int32_t>(comment_string.size()));
  omf_finish_record(raw, omf_rt_coment, static_cast<std::int32_t>(comment_string.size()) + 2);
}

void TOmfRecord_LNAMES::decode_from(TOmfRawRecord& raw) {
  omf_check_type(raw, {omf_rt_lnames});
  const std::int32_t end = omf_data_end(raw);
  std::int32_t offset = 0;
  while (offset < end) {
    std::string name;
    offset = raw.read_string_at(offset, name);
    // Other records refer to names by number, so the order of adding matters. If the collection
    // refuses duplicates, a repeated name gets no number of its own and the names after it move
    // down by one.
    names->add(name);
  }
}

// Writes as many names as fit into one record and leaves next_index at the first one not written.
// The caller repeats the call with a fresh record while names remain. next_index is one-based
// here, unlike in the public and external name records.
void TOmfRecord_LNAMES::encode_to(TOmfRawRecord& raw) {
  // Starts at 1 to reserve room for the checksum; each name then adds its characters and one
  // length byte.
  std::int32_t length = 1;
  std::int32_t offset = 0;
  while (next_index <= static_cast<std::uint32_t>(names->count())) {
    const std::string& name = names->item(static_cast<std::int32_t>(next_index));
    if (length + static_cast<std::int32_t>(name.size()) + 1 >= omf_max_record_data) break;
    offset = raw.write_string_at(offset, name);
    length += static_cast<std::int32_t>(name.size()) + 1;
    ++next_index;
  }
  omf_finish_record(raw, omf_rt_lnames, offset);
}

// ---------------------------------------------------------------------------
// SEGDEF, GRPDEF

void TOmfRecord_SEGDEF::decode_from(TOmfRawRecord& raw) {
  omf_check_type(raw, {omf_rt_segdef, omf_rt_segdef32});
  is_32bit = raw.record_type() == omf_rt_segdef32;
  const std::int32_t length = raw.record_length();
  const std::int32_t length_size = is_32bit ? 4 : 2;
  // The minimum is the attribute byte, the length field, three one-byte indexes and the checksum:
  // 1 + 2 + 3 + 1 = 7, or 9 with a 4-byte length.
  const std::int32_t minimum = is_32bit ? 9 : 7;
  if (length < minimum) report_internal_error(2015040305);
  // The attribute byte packs alignment in bits 7 to 5, combination in bits 4 to 2, the "big" flag
  // in bit 1 and the use in bit 0. The value 0x69 gives alignment 3, combination 2, not big, use
  // 1.
  const std::uint8_t attributes = raw.data_byte(0);
  alignment = static_cast<TOmfSegmentAlignment>(attributes >> 5);
  combination = static_cast<TOmfSegmentCombination>((attributes >> 2) & 7);
  const bool big = (attributes & 2) != 0;
  use = static_cast<TOmfSegmentUse>(attributes & 1);
  std::int32_t offset_in_data = 1;
  frame_number = 0;
  offset = 0;
  // Absolute segments carry three more bytes, a 2-byte frame number and a 1-byte offset, which
  // push the length field from offset 1 to 4.
  if (alignment == saAbsolute) {
    if (length < minimum + 3) report_internal_error(2015040305);
    frame_number = static_cast<std::uint16_t>(raw.read_number(1, 2));
    offset = raw.data_byte(3);
    offset_in_data = 4;
  }
  const std::uint32_t stored = raw.read_number(offset_in_data, length_size);
  offset_in_data += length_size;
  // A full-size segment needs one bit more than the length field has. It is stored as length 0
  // with the flag set, so 65536 in the 16-bit form and 4 GiB in the 32-bit form; any other stored
  // length contradicts the flag.
  if (big) {
    if (stored != 0) report_internal_error(2015040306);
    segment_length = is_32bit ? 4294967296ULL : 65536;
  } else {
    segment_length = stored;
  }
  offset_in_data = raw.read_index_at(offset_in_data, segment_name_index);
  offset_in_data = raw.read_index_at(offset_in_data, class_name_index);
  raw.read_index_at(offset_in_data, overlay_name_index);
}

void TOmfRecord_SEGDEF::encode_to(TOmfRawRecord& raw) {
  // A segment too long for the 16-bit form switches the record to the 32-bit one. This changes the
  // object itself, so is_32bit stays set after the call. Exactly 65536 still fits the 16-bit form
  // through the big flag.
  if (segment_length > 65536) is_32bit = true;
  bool big;
  if (is_32bit) {
    if (segment_length > 4294967296ULL) report_internal_error(2015040307);
    big = segment_length == 4294967296ULL;
  } else {
    if (segment_length > 65536) report_internal_error(2015040302);
    big = segment_length == 65536;
  }
  const auto attributes = static_cast<std::uint8_t>((alignment << 5) | ((combination & 7) << 2) | (big ? 2 : 0) |
                                                    (use & 1));
  raw.write_data_bytes(0, &attributes, 1);
  std::int32_t position = 1;
  if (alignment == saAbsolute) {
    raw.write_number(1, frame_number, 2);
    raw.write_number(3, offset, 1);
    position = 4;
  }
  const std::int32_t length_size = is_32bit ? 4 : 2;
  // For a full-size segment the cast or the 2-byte field cuts the length to 0, which is the value
  // that the decoder demands together with the big flag.
  raw.write_number(position, static_cast<std::uint32_t>(segment_length), length_size);
  position += length_size;
  position = raw.write_index_at(position, segment_name_index);
  position = raw.write_index_at(position, class_name_index);
  position = raw.write_index_at(position, overlay_name_index);
  omf_finish_record(raw, is_32bit ? omf_rt_segdef32 : omf_rt_segdef, position);
}

void TOmfRecord_GRPDEF::decode_from(TOmfRawRecord& raw) {
  omf_check_type(raw, {omf_rt_grpdef});
  const std::int32_t end = omf_data_end(raw);
  std::int32_t offset = raw.read_index_at(0, group_name_index);
  // The list is replaced rather than extended, so the object can be reused for another record.
  segment_list.clear();
  while (offset < end) {
    // Each segment index is preceded by the marker byte 0xFF, which says that the group component
    // is given as a segment index. Another marker is refused because the length of what follows it
    // would be unknown.
    if (raw.data_byte(offset) != 0xFF) report_internal_error(2015040901);
    std::uint32_t segment = 0;
    offset = raw.read_index_at(offset + 1, segment);
    segment_list.push_back(segment);
  }
}

void TOmfRecord_GRPDEF::encode_to(TOmfRawRecord& raw) {
  std::int32_t offset = raw.write_index_at(0, group_name_index);
  for (std::uint32_t segment : segment_list) {
    if (offset + 1 + omf_index_size(segment) > 65535) report_internal_error(2015040401);
    const std::uint8_t marker = 0xFF;
    raw.write_data_bytes(offset, &marker, 1);
    offset = raw.write_index_at(offset + 1, segment);
  }
  omf_finish_record(raw, omf_rt_grpdef, offset);
}

// ---------------------------------------------------------------------------
// PUBDEF, EXTDEF

void TOmfRecord_PUBDEF::decode_from(TOmfRawRecord& raw) {
  omf_check_type(raw, {omf_rt_pubdef, omf_rt_pubdef32, omf_rt_lpubdef, omf_rt_lpubdef32});
  // The 32-bit variants have the odd type numbers, and the local ones lie above the global ones.
  // Both tests rely on the type check before them, which lets just four types through.
  is_32bit = (raw.record_type() & 1) != 0;
  is_local = raw.record_type() >= omf_rt_lpubdef;
  const std::int32_t end = omf_data_end(raw);
  const std::int32_t offset_size = is_32bit ? 4 : 2;
  std::int32_t offset = raw.read_index_at(0, base_group_index);
  offset = raw.read_index_at(offset, base_segment_index);
  base_frame = 0;
  // The frame field is present only when the base segment index is 0. Reading it in other cases
  // would take the first name's bytes for a frame.
  if (base_segment_index == 0) {
    if (offset + 2 > end) report_internal_error(2015041401);
    base_frame = raw.read_number(offset, 2);
    offset += 2;
  }
  while (offset < end) {
    std::string name;
    offset = raw.read_string_at(offset, name);
    if (offset + offset_size > end) report_internal_error(2015041401);
    const std::uint32_t public_offset = raw.read_number(offset, offset_size);
    offset += offset_size;
    std::uint32_t type_index = 0;
    offset = raw.read_index_at(offset, type_index);
    // The new element is given the name list as its owner. It also gets the local flag of the
    // record, so names from local and global records can share one list and still be told apart
    // when encoded.
    auto* element = create<TOmfPublicNameElement>(public_names, shortstring(name));
    element->public_offset = public_offset;
    element->type_index = type_index;
    element->is_local = is_local;
  }
}

void TOmfRecord_PUBDEF::encode_to(TOmfRawRecord& raw) {
  const auto count = static_cast<std::uint32_t>(public_names->item_count());
  // Unlike the other encoders that continue with next_index, this one treats a call with nothing
  // left as an error, because it takes the local flag from the next element. An empty list must
  // not be encoded.
  if (next_index >= count) report_internal_error(2018061101);
  // All names are examined, not only those of this record, so one offset above 0xFFFF makes the
  // records written from here on use 32-bit offsets.
  for (std::uint32_t i = 0; i < count; ++i)
    if (static_cast<TOmfPublicNameElement*>(public_names->item_at(static_cast<std::int32_t>(i)))->public_offset > 0xFFFF)
      is_32bit = true;
  // One record holds either local or global names. The next element decides which, and the loop
  // stops at the first of the other sort, so alternating names produce one record each.
  is_local = static_cast<TOmfPublicNameElement*>(public_names->item_at(static_cast<std::int32_t>(next_index)))->is_local;
  const std::uint8_t type =
      static_cast<std::uint8_t>((is_local ? omf_rt_lpubdef : omf_rt_pubdef) + (is_32bit ? 1 : 0));
  const std::int32_t offset_size = is_32bit ? 4 : 2;

  std::int32_t offset = raw.write_index_at(0, base_group_index);
  offset = raw.write_index_at(offset, base_segment_index);
  if (base_segment_index == 0) {
    raw.write_number(offset, base_frame, 2);
    offset += 2;
  }
  while (next_index < count) {
    auto* element = static_cast<TOmfPublicNameElement*>(public_names->item_at(static_cast<std::int32_t>(next_index)));
    if (element->is_local != is_local) break;
    const std::string name = element->name_text().str();
    // Counts the length byte, the characters, the offset and the type index of one or two bytes.
    // "main" with a 16-bit offset and type 0 takes 4 + 2 + 2 = 8 bytes. The test comes before any
    // writing, so a record does not end with half an entry.
    const std::int32_t size =
        static_cast<std::int32_t>(name.size()) + offset_size + 2 + (element->type_index >= 128 ? 1 : 0);
    if (offset + size >= omf_max_record_data) break;
    if (!is_32bit && element->public_offset > 0xFFFF) report_internal_error(2015041403);
    offset = raw.write_string_at(offset, name);
    raw.write_number(offset, element->public_offset, offset_size);
    offset = raw.write_index_at(offset + offset_size, element->type_index);
    ++next_index;
  }
  omf_finish_record(raw, type, offset);
}

void TOmfRecord_EXTDEF::decode_from(TOmfRawRecord& raw) {
  omf_check_type(raw, {omf_rt_extdef});
  const std::int32_t end = omf_data_end(raw);
  std::int32_t offset = 0;
  while (offset < end) {
    std::string name;
    offset = raw.read_string_at(offset, name);
    std::uint32_t type_index = 0;
    offset = raw.read_index_at(offset, type_index);
    // Fixups name externals by their position, so the elements are created in record order.
    create<TOmfExternalNameElement>(external_names, shortstring(name))->type_index = type_index;
  }
}

// Continues at the zero-based next_index and stops before the record gets too long; the caller
// goes on with further records until next_index reaches the item count. With nothing left it
// produces a record without names.
void TOmfRecord_EXTDEF::encode_to(TOmfRawRecord& raw) {
  std::int32_t offset = 0;
  while (next_index < static_cast<std::uint32_t>(external_names->item_count())) {
    auto* element =
        static_cast<TOmfExternalNameElement*>(external_names->item_at(static_cast<std::int32_t>(next_index)));
    const std::string name = element->name_text().str();
    const std::int32_t size = static_cast<std::int32_t>(name.size()) + 2 + (element->type_index >= 128 ? 1 : 0);
    if (offset + size >= omf_max_record_data) break;
    offset = raw.write_string_at(offset, name);
    offset = raw.write_index_at(offset, element->type_index);
    ++next_index;
  }
  omf_finish_record(raw, omf_rt_extdef, offset);
}

// ---------------------------------------------------------------------------
// MODEND

void TOmfRecord_MODEND::decode_from(TOmfRawRecord& raw) {
  omf_check_type(raw, {omf_rt_modend, omf_rt_modend32});
  is_32bit = raw.record_type() == omf_rt_modend32;
  const std::int32_t end = omf_data_end(raw);
  const std::int32_t number_size = is_32bit ? 4 : 2;
  if (end < 1) report_internal_error(2015040305);
  const std::uint8_t module_type = raw.data_byte(0);
  // Bits 1 to 4 of the type byte have no meaning here and must be zero. Bit 7 marks the main
  // module, bit 6 a start address, bit 5 is kept as segment_bit, and bit 0 selects the logical
  // form of the address.
  if ((module_type & 0x1E) != 0) report_internal_error(2015041404);
  main_module = (module_type & 0x80) != 0;
  has_start_address = (module_type & 0x40) != 0;
  segment_bit = (module_type & 0x20) != 0;
  logical_start_address = (module_type & 0x01) != 0;
  // Without a start address nothing more is read, and the address fields keep what they held
  // before. Check has_start_address before using them.
  if (!has_start_address) return;
  if (logical_start_address) {
    if (end < 2) report_internal_error(2015040305);
    // A logical start address is described like a fixup, with the frame method in bits 6 to 4 and
    // the target method in bits 2 to 0. Bits 7 and 3 would refer to threads, which a module end
    // cannot use, so they must be clear.
    const std::uint8_t end_data = raw.data_byte(1);
    if ((end_data & 0x88) != 0) report_internal_error(2015041406);
    frame_method = static_cast<TOmfFixupFrameMethod>((end_data >> 4) & 7);
    // This frame method takes the frame from the place being patched, and a start address patches
    // nothing.
    if (frame_method == ffmLocation) report_internal_error(2015041402);
    target_method = static_cast<TOmfFixupTargetMethod>(end_data & 7);
    std::int32_t offset = 2;
    // Only frame methods 0 to 3 are followed by a datum index; the others determine the frame
    // without one.
    if (frame_method < 4) {
      if (offset >= end) report_internal_error(2015040305);
      offset = raw.read_index_at(offset, frame_datum);
    }
    if (offset >= end) report_internal_error(2015040305);
    offset = raw.read_index_at(offset, target_datum);
    // Target methods 4 to 7 are the counterparts of 0 to 3 without a displacement, so the record
    // ends after the target index.
    if (target_method < 4) {
      if (offset + number_size > end) report_internal_error(2015040504);
      target_displacement = raw.read_number(offset, number_size);
    }
    return;
  }
  // The physical form has the type byte, a 2-byte frame number and an offset of 2 or 4 bytes: 5 or
  // 7 data bytes in all.
  if (1 + 2 + number_size > end) report_internal_error(2015040305);
  physical_frame_number = raw.read_number(1, 2);
  physical_offset = raw.read_number(3, number_size);
}

void TOmfRecord_MODEND::encode_to(TOmfRawRecord& raw) {
  const std::int32_t number_size = is_32bit ? 4 : 2;
  const auto module_type = static_cast<std::uint8_t>((main_module ? 0x80 : 0) | (has_start_address ? 0x40 : 0) |
                                                     (segment_bit ? 0x20 : 0) | (logical_start_address ? 1 : 0));
  raw.write_data_bytes(0, &module_type, 1);
  std::int32_t offset = 1;
  if (has_start_address && logical_start_address) {
    if (frame_method == ffmLocation) report_internal_error(2015041402);
    const auto end_data = static_cast<std::uint8_t>(((frame_method & 7) << 4) | (target_method & 7));
    raw.write_data_bytes(1, &end_data, 1);
    offset = 2;
    if (frame_method < 4) offset = raw.write_index_at(offset, frame_datum);
    offset = raw.write_index_at(offset, target_datum);
    if (target_method < 4) {
      // The encoder does not widen the record by itself as the segment encoder does; is_32bit must
      // be set beforehand for values above 0xFFFF.
      if (!is_32bit && target_displacement > 0xFFFF) report_internal_error(2015040502);
      raw.write_number(offset, target_displacement, number_size);
      offset += number_size;
    }
  } else if (has_start_address) {
    if (!is_32bit && physical_offset > 0xFFFF) report_internal_error(2015040502);
    raw.write_number(1, physical_frame_number, 2);
    raw.write_number(3, physical_offset, number_size);
    offset = 3 + number_size;
  }
  omf_finish_record(raw, is_32bit ? omf_rt_modend32 : omf_rt_modend, offset);
}

// ---------------------------------------------------------------------------
// LINNUM

void TOmfRecord_LINNUM::decode_from(TOmfRawRecord& raw) {
  if (raw.record_type() != omf_rt_linnum && raw.record_type() != omf_rt_linnum32) report_internal_error(2018050801);
  is_32bit = raw.record_type() == omf_rt_linnum32;
  std::int32_t offset = raw.read_index_at(0, base_group);
  offset = raw.read_index_at(offset, base_segment);
  // The shared part ends after the two base indexes. The layout of the line entries is left to the
  // derived class, which finds is_32bit already set.
  decode_line_numbers(raw, offset);
}

void TOmfRecord_LINNUM::encode_to(TOmfRawRecord& raw) {
  std::int32_t offset = raw.write_index_at(0, base_group);
  offset = raw.write_index_at(offset, base_segment);
  // The offset is passed by reference and moved past the entries, so that the record can be
  // finished with the right length.
  encode_line_numbers(raw, offset);
  omf_finish_record(raw, is_32bit ? omf_rt_linnum32 : omf_rt_linnum, offset);
}

// The list owns its entries: they go away when it is freed in the destructor.
TOmfSubRecord_LINNUM_MsLink_LineNumberList::TOmfSubRecord_LINNUM_MsLink_LineNumberList()
    : entries(TKZObjectList::construct_owning()) {}

TOmfSubRecord_LINNUM_MsLink_LineNumberList::~TOmfSubRecord_LINNUM_MsLink_LineNumberList() { free_object(entries); }

TOmfSubRecord_LINNUM_MsLink_Entry* TOmfSubRecord_LINNUM_MsLink_LineNumberList::item(std::int32_t i) const {
  return static_cast<TOmfSubRecord_LINNUM_MsLink_Entry*>(entries->item_at(i));
}

// Takes over the entry, so the caller must not free it or add it to a second owning list. The
// result is what the underlying list returns on appending.
std::int32_t TOmfSubRecord_LINNUM_MsLink_LineNumberList::add(TOmfSubRecord_LINNUM_MsLink_Entry* entry) {
  return entries->append(entry);
}

void TOmfRecord_LINNUM_MsLink::decode_line_numbers(TOmfRawRecord& raw, std::int32_t offset) {
  const std::int32_t end = omf_data_end(raw);
  const std::int32_t offset_size = is_32bit ? 4 : 2;
  // Each entry is a 2-byte line number and an offset, 4 or 6 bytes together. The loop runs only
  // while a whole entry fits, so a shorter remainder is ignored without an error.
  while (offset + 2 + offset_size <= end) {
    const auto line = static_cast<std::uint16_t>(raw.read_number(offset, 2));
    const std::uint32_t code_offset = raw.read_number(offset + 2, offset_size);
    line_number_list->add(create<TOmfSubRecord_LINNUM_MsLink_Entry>(line, code_offset));
    offset += 2 + offset_size;
  }
}

void TOmfRecord_LINNUM_MsLink::encode_line_numbers(TOmfRawRecord& raw, std::int32_t& offset) {
  const std::int32_t offset_size = is_32bit ? 4 : 2;
  // Works through the list over several records, like the name encoders, with next_index as the
  // zero-based place to continue.
  while (next_index < static_cast<std::uint32_t>(line_number_list->count())) {
    if (offset + 2 + offset_size >= omf_max_record_data) break;
    const TOmfSubRecord_LINNUM_MsLink_Entry* entry = line_number_list->item(static_cast<std::int32_t>(next_index));
    if (!is_32bit && entry->offset > 0xFFFF) report_internal_error(2018050901);
    raw.write_number(offset, entry->line_number, 2);
    raw.write_number(offset + 2, entry->offset, offset_size);
    offset += 2 + offset_size;
    ++next_index;
  }
}

// ---------------------------------------------------------------------------
// LIBHEAD, LIBEND

namespace {

// A power of two has a single bit set, so masking it with itself minus one leaves 0: 512 & 511 is
// 0, while 48 & 47 is 32 and 48 is refused.
bool omf_valid_page_size(std::uint32_t size) { return size >= 16 && size <= 32768 && (size & (size - 1)) == 0; }

}  // namespace

void TOmfRecord_LIBHEAD::set_page_size(std::uint32_t size) {
  if (!omf_valid_page_size(size)) report_internal_error(2015041802);
  page_size_ = size;
}

void TOmfRecord_LIBHEAD::decode_from(TOmfRawRecord& raw) {
  omf_check_type(raw, {omf_rt_libhead});
  // The header record fills exactly one page, so its length plus the three header bytes gives the
  // page size: a length of 13 means pages of 16 bytes. The setter refuses lengths that do not lead
  // to a valid page size.
  set_page_size(static_cast<std::uint32_t>(raw.record_length()) + 3);
  dictionary_offset = raw.read_number(0, 4);
  dictionary_size_in_blocks = static_cast<std::uint16_t>(raw.read_number(4, 2));
  flags = raw.data_byte(6);
}

void TOmfRecord_LIBHEAD::encode_to(TOmfRawRecord& raw) {
  // The clearing has to come first because it also wipes the type and length. It turns the rest of
  // the page after the seven data bytes into zero padding. No checksum is calculated, so the last
  // byte stays 0.
  raw.raw_data.fill(0);
  raw.set_record_type(omf_rt_libhead);
  raw.set_record_length(static_cast<std::uint16_t>(page_size_ - 3));
  raw.write_number(0, dictionary_offset, 4);
  raw.write_number(4, dictionary_size_in_blocks, 2);
  raw.write_number(6, flags, 1);
}

// Chooses the padding so that the end record finishes on a multiple of 512. After 1000 bytes its
// header ends at 1003, and 21 bytes of padding lead to 1024; after 509 bytes none are needed. The
// 64-bit sum avoids a wrap near 4 GiB. Call it before encoding.
void TOmfRecord_LIBEND::calculate_padding_bytes(std::uint32_t bytes_written) {
  const std::uint64_t end_of_header = static_cast<std::uint64_t>(bytes_written) + 3;
  padding_bytes = static_cast<std::uint16_t>((end_of_header + 511) / 512 * 512 - end_of_header);
}

void TOmfRecord_LIBEND::decode_from(TOmfRawRecord& raw) {
  omf_check_type(raw, {omf_rt_libend});
  padding_bytes = raw.record_length();
}

void TOmfRecord_LIBEND::encode_to(TOmfRawRecord& raw) {
  raw.raw_data.fill(0);
  raw.set_record_type(omf_rt_libend);
  // The record length is the bare padding, without the usual extra byte for a checksum, because
  // otherwise the record would end one byte past the boundary.
  raw.set_record_length(padding_bytes);
}

// ---------------------------------------------------------------------------
// Threads and fixups

TOmfThreads::TOmfThreads() {
  // Every slot gets its object at once, so a thread can be looked up before it was defined.
  // Whether it was is told by its initialised flag, not by a null pointer.
  for (auto& thread : target_threads) thread = create<TOmfTargetThread>();
  for (auto& thread : frame_threads) thread = create<TOmfFrameThread>();
}

TOmfThreads::~TOmfThreads() {
  for (auto& thread : target_threads) free_and_nil(thread);
  for (auto& thread : frame_threads) free_and_nil(thread);
}

// Reads one thread definition and returns the offset after it. The top bit of its first byte is 0,
// whereas that of a fixup is 1, which tells the two apart in a record that mixes them. The byte
// 0x4D means a frame thread, method 3, number 1.
std::int32_t TOmfSubRecord_THREAD::read_at(TOmfRawRecord& raw, std::int32_t offset) {
  if (offset < 0 || offset >= omf_data_end(raw)) report_internal_error(2018052901);
  const std::uint8_t byte = raw.data_byte(offset);
  if ((byte & 0xA0) != 0) report_internal_error(2018052902);
  thread_number = static_cast<TOmfFixupThread>(byte & 3);
  const std::uint8_t method = (byte >> 2) & 7;
  thread_type = (byte & 0x40) != 0 ? ttFrame : ttTarget;
  if (thread_type == ttTarget) {
    // Target threads know only methods 0 to 3. Whether a displacement follows is decided by each
    // fixup that uses the thread.
    if (method > 3) report_internal_error(2018052903);
    target_method = static_cast<TOmfFixupTargetMethod>(method);
  } else {
    frame_method = static_cast<TOmfFixupFrameMethod>(method);
  }
  ++offset;
  index = 0;
  // Methods above 3, possible only for frames, have no index in the record; the field then stays
  // at the 0 set above.
  if (method <= 3) offset = raw.read_index_at(offset, index);
  return offset;
}

std::int32_t TOmfSubRecord_THREAD::write_at(TOmfRawRecord& raw, std::int32_t offset) const {
  std::uint8_t method;
  if (thread_type == ttTarget) {
    if (target_method > 3) report_internal_error(2018052904);
    method = target_method;
  } else {
    method = frame_method;
  }
  const auto byte =
      static_cast<std::uint8_t>((thread_type == ttFrame ? 0x40 : 0) | ((method & 7) << 2) | (thread_number & 3));
  raw.write_data_bytes(offset, &byte, 1);
  ++offset;
  if (method <= 3) offset = raw.write_index_at(offset, index);
  return offset;
}

// Stores the definition in the slot of its number and replaces an earlier one. Threads and fixups
// must therefore be handled in record order, each fixup being resolved before a later definition
// changes its slot.
void TOmfSubRecord_THREAD::apply_to(TOmfThreads& threads) const {
  TOmfThread* thread;
  switch (thread_type) {
    case ttTarget: {
      TOmfTargetThread* target = threads.target_threads[thread_number & 3];
      target->target_method = target_method;
      thread = target;
      break;
    }
    case ttFrame: {
      TOmfFrameThread* frame = threads.frame_threads[thread_number & 3];
      frame->frame_method = frame_method;
      thread = frame;
      break;
    }
    default:
      report_internal_error(2018053001);
  }
  thread->index = static_cast<std::int32_t>(index);
  // resolve_by_threads refuses a slot without this mark.
  thread->initialised = true;
}

// The caller must set is_32bit from the record type beforehand, as it decides the size of the
// displacement. Fields given by a thread are not filled in here; they are valid only after
// resolve_by_threads.
std::int32_t TOmfSubRecord_FIXUP::read_at(TOmfRawRecord& raw, std::int32_t offset) {
  const std::int32_t end = omf_data_end(raw);
  if (offset < 0 || offset + 3 > end) report_internal_error(2015033103);
  // This word is stored high byte first, so that the bit marking a fixup is in the first byte. E4
  // 05 gives mode 1, location type 9 and data offset 5.
  const std::uint16_t locat = static_cast<std::uint16_t>((raw.data_byte(offset) << 8) | raw.data_byte(offset + 1));
  if ((locat & 0x8000) == 0) report_internal_error(2015040503);
  mode = static_cast<TOmfFixupMode>((locat >> 14) & 1);
  location_type = static_cast<TOmfFixupLocationType>((locat >> 10) & 15);
  set_data_record_offset(locat & 0x3FF);
  const std::uint8_t fix_data = raw.data_byte(offset + 2);
  offset += 3;
  frame_by_thread = (fix_data & 0x80) != 0;
  if (frame_by_thread)
    frame_thread = static_cast<TOmfFixupThread>((fix_data >> 4) & 3);
  else
    frame_method = static_cast<TOmfFixupFrameMethod>((fix_data >> 4) & 7);
  // With a target thread, bit 2 set means that no displacement follows. With an explicit method
  // the same bit is part of the method, so methods below 4 have one. Both cases end in the same
  // flag.
  target_by_thread = (fix_data & 0x08) != 0;
  if (target_by_thread) {
    target_thread = static_cast<TOmfFixupThread>(fix_data & 3);
    target_displacement_present = (fix_data & 4) == 0;
  } else {
    target_method = static_cast<TOmfFixupTargetMethod>(fix_data & 7);
    target_displacement_present = target_method < 4;
  }
  // Data come in a fixed order: frame datum, target datum, displacement. The first two are left
  // out when a thread supplies them, and the frame datum also for methods 4 and above.
  if (!frame_by_thread && frame_method < 4) offset = raw.read_index_at(offset, frame_datum);
  if (!target_by_thread) offset = raw.read_index_at(offset, target_datum);
  target_displacement = 0;
  if (target_displacement_present) {
    const std::int32_t size = is_32bit ? 4 : 2;
    if (offset + size > end) report_internal_error(2015040504);
    target_displacement = raw.read_number(offset, size);
    offset += size;
  }
  return offset;
}

std::int32_t TOmfSubRecord_FIXUP::write_at(TOmfRawRecord& raw, std::int32_t offset) const {
  const std::int64_t record_offset = data_record_offset();
  // The word has ten bits for the offset, so a fixup reaches only the first 1024 bytes of its data
  // record.
  if (record_offset < 0 || record_offset > 1023) report_internal_error(2015040505);
  const auto locat = static_cast<std::uint16_t>(0x8000 | ((mode & 1) << 14) | ((location_type & 15) << 10) |
                                                static_cast<std::uint16_t>(record_offset));
  std::uint8_t fix_data = frame_by_thread ? static_cast<std::uint8_t>(0x80 | ((frame_thread & 3) << 4))
                                          : static_cast<std::uint8_t>((frame_method & 7) << 4);
  // For an explicit target the method alone decides whether a displacement is written, and
  // target_displacement_present is not consulted. The flag counts only for a target taken from a
  // thread.
  bool displacement;
  if (target_by_thread) {
    fix_data = static_cast<std::uint8_t>(fix_data | 0x08 | (target_thread & 3) | (target_displacement_present ? 0 : 4));
    displacement = target_displacement_present;
  } else {
    fix_data = static_cast<std::uint8_t>(fix_data | (target_method & 7));
    displacement = target_method < 4;
  }
  const std::uint8_t head[3] = {static_cast<std::uint8_t>(locat >> 8), static_cast<std::uint8_t>(locat & 0xFF),
                                fix_data};
  raw.write_data_bytes(offset, head, 3);
  offset += 3;
  if (!frame_by_thread && frame_method < 4) offset = raw.write_index_at(offset, frame_datum);
  if (!target_by_thread) offset = raw.write_index_at(offset, target_datum);
  if (displacement) {
    if (!is_32bit && target_displacement > 0xFFFF) report_internal_error(2015040502);
    const std::int32_t size = is_32bit ? 4 : 2;
    raw.write_number(offset, target_displacement, size);
    offset += size;
  }
  return offset;
}

// Replaces references to threads by the method and datum now in their slots. The thread flags are
// cleared afterwards, so a second call changes nothing and write_at writes the fixup in its
// explicit form.
void TOmfSubRecord_FIXUP::resolve_by_threads(const TOmfThreads& threads) {
  if (target_by_thread) {
    const TOmfTargetThread* thread = threads.target_threads[target_thread & 3];
    if (!thread->initialised) report_internal_error(2018053002);
    target_datum = static_cast<std::uint32_t>(thread->index);
    // A thread holds a method from 0 to 3; adding 4 selects the variant without displacement.
    // Thread method 1 becomes 5 when the fixup has none.
    target_method = static_cast<TOmfFixupTargetMethod>(thread->target_method + (target_displacement_present ? 0 : 4));
  }
  if (frame_by_thread) {
    const TOmfFrameThread* thread = threads.frame_threads[frame_thread & 3];
    if (!thread->initialised) report_internal_error(2018053003);
    frame_datum = static_cast<std::uint32_t>(thread->index);
    frame_method = thread->frame_method;
  }
  target_by_thread = false;
  frame_by_thread = false;
}

// ---------------------------------------------------------------------------
// The library dictionary hash

TOmfLibHash compute_library_hash(const std::string& name, std::uint16_t block_count) {
  // The loop below reads a character before it tests the remaining count, so an empty name would
  // index before the start of the text.
  if (name.empty()) report_internal_error(2015041801);
  // A dictionary has at least one block: no block to hash into is the caller's fault.
  if (block_count == 0) report_internal_error(2015041803);
  std::size_t remaining = name.size();
  const auto length = static_cast<std::uint16_t>(remaining);
  // All four hash values start from the name's length or from 0. A reader of the library has to
  // reproduce them exactly, so the seeds, rotations and scan directions cannot be changed without
  // making names impossible to find.
  const auto start = static_cast<std::uint16_t>(length | 0x20);
  std::uint16_t block_x = start;
  std::uint16_t bucket_d = start;
  std::uint16_t block_d = 0;
  std::uint16_t bucket_x = 0;
  std::size_t front = 0;
  std::size_t back = name.size();
  for (;;) {
    // Setting bit 5 folds ASCII letters to lower case, so "A" and "a" both count as 0x61 and hash
    // alike. The cast to unsigned char keeps characters above 127 from being sign-extended.
    const auto from_back = static_cast<std::uint16_t>(static_cast<unsigned char>(name[--back]) | 0x20);
    bucket_x = static_cast<std::uint16_t>(omf_rotate_right(bucket_x, 2) ^ from_back);
    block_d = static_cast<std::uint16_t>(omf_rotate_left(block_d, 2) ^ from_back);
    // Leaving in the middle of the loop makes the backward scan cover the whole name while the
    // forward scan misses the last character. For "A" the forward values stay at their start 0x21
    // = 33 and the backward ones become 0x61 = 97; with 5 blocks this gives block 33 % 5 = 3 and
    // step 97 % 5 = 2.
    if (--remaining == 0) break;
    const auto from_front = static_cast<std::uint16_t>(static_cast<unsigned char>(name[front++]) | 0x20);
    block_x = static_cast<std::uint16_t>(omf_rotate_left(block_x, 2) ^ from_front);
    bucket_d = static_cast<std::uint16_t>(omf_rotate_right(bucket_d, 2) ^ from_front);
  }
  TOmfLibHash hash;
  hash.block_index = static_cast<std::uint16_t>(block_x % block_count);
  hash.block_index_step = static_cast<std::uint16_t>(block_d % block_count);
  hash.bucket_index = static_cast<std::uint16_t>(bucket_x % omf_buckets_per_block);
  hash.bucket_index_step = static_cast<std::uint16_t>(bucket_d % omf_buckets_per_block);
  // A step of 0 would make a search try the same place again and again, so it becomes 1.
  if (hash.block_index_step == 0) hash.block_index_step = 1;
  if (hash.bucket_index_step == 0) hash.bucket_index_step = 1;
  return hash;
}

}  // namespace qxc
