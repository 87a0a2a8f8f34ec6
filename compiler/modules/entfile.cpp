// The entry file: buffered reading and writing of numbered entries, the
// typed values inside them and the conversion of files of the other byte
// order.
#include "modules/entfile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string>

#include "driver/classes/cstreams.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"

namespace qxc {

namespace {

// Lays out a header as four size bytes in the host's byte order, then the id, then the number. A
// size of 5 on a little-endian host gives 05 00 00 00. next_entry reads the same layout.
void encode_entry_header(const tentry& e, std::uint8_t (&raw)[entry_header_size]) {
  std::memcpy(raw, &e.size, 4);
  raw[4] = e.id;
  raw[5] = e.number;
}

// Reals are stored as doubles in the 64-bit builds, and also in the i386
// build when the target keeps its extended values as doubles.
std::int32_t stored_real_width() {
  // A build with 10-byte reals writes 10 bytes for most targets but 8 for 64-bit Windows. Reading
  // and writing both ask this function, so the width has to come out the same on both sides.
  if (build_bestreal_size == 8 || target_system.system == system_x86_64_win64) return 8;
  return build_bestreal_size;
}

// Opens a file stream through the installed file-stream class.  Streams
// report failure only through stream_error, so that is what is tested.
TCStream* open_file_stream(const std::string& name, std::int32_t mode) {
  // Cleared first, because an error left over from an earlier stream would make a successful open
  // look like a failure.
  stream_error = 0;
  TCCustomFileStream* s = file_stream_class->construct_for_file(name, mode);
  if (s != nullptr && stream_error == 0) return s;
  // The constructor may have returned an object although opening failed, so that object is
  // released here.
  free_object(s);
  return nullptr;
}

}  // namespace

tentryfile::tentryfile(std::string_view file_name) : name(file_name) {
  buffer = new std::uint8_t[entryfile_buffer_size];
}

tentryfile::~tentryfile() {
  // Objects not freed through free_object still give back their stream.
  if (mode != efm_none) tentryfile::release_stream();
  drop_stream();
  delete[] buffer;
}

void tentryfile::after_construction() { prepare_header(); }

void tentryfile::before_destruction() { release_stream(); }

// The code is ignored and just the flag is kept. It stays set until a file is opened again for
// reading or writing, so callers can read a whole series of values and test it once.
void tentryfile::flag_read_error(std::int32_t /*code*/) { error = true; }

void tentryfile::drop_stream() {
  // A stream lent by a caller is merely forgotten; one opened by name is freed.
  if (owns_stream) free_object(stream);
  stream = nullptr;
  owns_stream = false;
}

// ---------------------------------------------------------------------------
// Life cycle and streams

bool tentryfile::open_for_reading() {
  release_stream();
  TCStream* s = open_file_stream(name, stream_mode_open_read);
  if (s == nullptr) return false;
  // open_on_stream treats the stream as borrowed, so on failure it is still this method's to free,
  // and ownership can be taken only after it succeeds.
  if (!open_on_stream(s)) {
    free_object(s);
    return false;
  }
  owns_stream = true;
  return true;
}

bool tentryfile::open_on_stream(TCStream* s) {
  if (s == nullptr) return false;
  release_stream();
  stream = s;
  owns_stream = false;
  closed = false;
  temporarily_closed = false;
  // next_entry checks entry bodies against this size. A negative answer becomes 0, which makes the
  // first entry fail that check.
  file_size = std::max<std::int32_t>(s->size_by_seeking(), 0);
  byte_order_differs = false;
  std::int32_t header_bytes = load_header();
  // A negative length means the header was refused. The stream is let go without being freed,
  // since it still belongs to the caller.
  if (header_bytes < 0) {
    stream = nullptr;
    closed = true;
    return false;
  }
  // Buffered reading starts directly behind the header, so load_header has to leave the stream at
  // exactly the position it returns.
  buffer_start = header_bytes;
  buffer_fill = 0;
  buffer_index = 0;
  mode = efm_reading;
  // With an empty current entry, the first next_entry has no remaining body to skip.
  entry = tentry{};
  entry_index = 0;
  entry_start = 0;
  entry_buffer_start = 0;
  error = false;
  return true;
}

bool tentryfile::open_for_writing() {
  release_stream();
  TCStream* s = nullptr;
  // When nothing goes to a file there is no stream, yet entries can still be started and their
  // sizes counted.
  if (writes_to_file()) {
    s = open_file_stream(name, stream_mode_create);
    if (s == nullptr) return false;
  }
  if (!start_writing_on_stream(s)) {
    free_object(s);
    return false;
  }
  owns_stream = s != nullptr;
  return true;
}

bool tentryfile::start_writing_on_stream(TCStream* s) {
  error = false;
  if (writes_to_file()) {
    if (s == nullptr) return false;
    // The header is a placeholder until store_header rewrites it.
    std::int32_t length = header_length();
    if (s->write_from(header_buffer(), length) != length) return false;
    stream = s;
    owns_stream = false;
    closed = false;
    mode = efm_writing;
  }
  // While writing, this field holds the buffer's capacity; while reading, it holds the number of
  // valid bytes.
  buffer_fill = entryfile_buffer_size;
  buffer_start = header_length();
  buffer_index = 0;
  reset_checksums();
  // Entries are completed as main entries until this id is changed.
  entry_id_for_writing = main_entry_id;
  // A placeholder header is in place from the start, so values can be written before the entry's
  // number and size are known.
  begin_entry();
  return true;
}

bool tentryfile::release_stream() {
  // A repeated call does nothing and returns false, so the destructor and the opening methods can
  // call it without checking first.
  if (mode == efm_none) return false;
  // Must come before the stream is dropped, since the last values and the closing placeholder may
  // still be in the buffer.
  flush();
  drop_stream();
  mode = efm_none;
  closed = true;
  temporarily_closed = false;
  return true;
}

void tentryfile::flush() {
  if (mode == efm_writing) flush_write_buffer();
}

std::uint32_t tentryfile::get_position() {
  // This is the position of the stream, which during reading lies behind the bytes already
  // buffered, not the position of the next value.
  if (stream != nullptr) return static_cast<std::uint32_t>(stream->current_position());
  if (temporarily_closed) return saved_position;
  return 0;
}

void tentryfile::set_position(std::uint32_t position) {
  if (stream != nullptr) {
    std::int32_t p = static_cast<std::int32_t>(position);
    stream->move_to_position(p);
    // The buffer held bytes of the old position: reading goes on from the new one.
    if (mode == efm_reading) {
      buffer_start = p;
      buffer_fill = 0;
      buffer_index = 0;
    }
  } else if (temporarily_closed) {
    saved_position = position;
  }
}

TCStream* tentryfile::make_substream(std::int32_t start, std::int32_t length) {
  // A temporarily closed file has no stream either, so it also gives null.
  if (stream == nullptr) return nullptr;
  return create<TCRangeStream>(stream, start, length);
}

void tentryfile::close_temporarily() {
  // Only a file this object opened by name can be opened again; a stream of
  // the caller is not this object's to free.
  if (closed || !owns_stream || mode != efm_reading) return;
  // The buffer and its index are left alone: reading first uses up the buffered bytes, and the
  // next refill after reopening continues at this position.
  saved_position = static_cast<std::uint32_t>(stream->current_position());
  drop_stream();
  closed = true;
  temporarily_closed = true;
}

bool tentryfile::reopen_after_temporary_close() {
  // A file closed for good cannot come back this way; it has to be opened anew.
  if (!closed || !temporarily_closed) return false;
  TCStream* s = open_file_stream(name, stream_mode_open_read);
  if (s == nullptr) return false;
  stream = s;
  owns_stream = true;
  closed = false;
  temporarily_closed = false;
  stream->move_to_position(static_cast<std::int32_t>(saved_position));
  return true;
}

std::int32_t tentryfile::header_version() {
  const char* h = static_cast<const char*>(header_buffer());
  std::int32_t version = 0;
  // The three digits follow the three magic characters. "207" gives 207, and any other character
  // makes the whole version 0.
  for (int i = 3; i < 6; ++i) {
    if (h[i] < '0' || h[i] > '9') return 0;
    version = version * 10 + (h[i] - '0');
  }
  return version;
}

bool tentryfile::flags_mark_other_byte_order(const void* stored_flags, std::uint32_t big_endian_mark) {
  // The flags are examined byte by byte, before any swapping, so the result does not depend on the
  // host. A file without the mark, read on a little-endian host, gives false: no swapping is
  // needed.
  const auto* b = static_cast<const std::uint8_t*>(stored_flags);
  std::uint32_t as_big_endian = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
                                (std::uint32_t{b[2]} << 8) | std::uint32_t{b[3]};
  bool file_is_big_endian = (as_big_endian & big_endian_mark) != 0;
  return file_is_big_endian != (std::endian::native == std::endian::big);
}

void tentryfile::prepare_common_header(tentryheader& header, const char* magic, std::int32_t version) {
  std::memcpy(header.magic, magic, 3);
  std::string digits = std::to_string(version);
  // Pads to exactly three digits, so 7 becomes "007". The version must not have more than three
  // digits.
  digits.insert(0, 3 - digits.size(), '0');
  std::memcpy(header.version, digits.data(), 3);
}

void tentryfile::swap_common_header(tentryheader& header) {
  // The magic and version are single characters and keep their order; the numeric fields here are
  // the ones to swap.
  header.compiler = swapped16(header.compiler);
  header.cpu = swapped16(header.cpu);
  header.target = swapped16(header.target);
  header.flags = swapped32(header.flags);
  header.size = swapped32(header.size);
}

std::uint16_t tentryfile::swapped16(std::uint16_t v) { return __builtin_bswap16(v); }
std::uint32_t tentryfile::swapped32(std::uint32_t v) { return __builtin_bswap32(v); }
std::uint64_t tentryfile::swapped64(std::uint64_t v) { return __builtin_bswap64(v); }

// ---------------------------------------------------------------------------
// Buffered reading

void tentryfile::refill_buffer() {
  // buffer_start is the file position of the buffer's first byte. With a start of 100 and 1024
  // valid bytes, the next block starts at 1124.
  buffer_start += buffer_fill;
  // A missing stream and a failed read both count as zero bytes, which the reading loops take as
  // the end of the file.
  std::int32_t got = stream != nullptr ? stream->read_into(buffer, entryfile_buffer_size) : 0;
  buffer_fill = std::max<std::int32_t>(got, 0);
  buffer_index = 0;
}

// Copies across as many refills as necessary. With 4 bytes left in the buffer, a request for 10
// takes those 4, refills and takes 6 more. The result is the number really delivered.
std::int32_t tentryfile::read_raw(void* target, std::int32_t count) {
  auto* out = static_cast<std::uint8_t*>(target);
  std::int32_t done = 0;
  while (done < count) {
    if (buffer_index >= buffer_fill) {
      refill_buffer();
      if (buffer_fill == 0) break;
    }
    std::int32_t n = std::min(count - done, buffer_fill - buffer_index);
    std::memcpy(out + done, buffer + buffer_index, static_cast<std::size_t>(n));
    buffer_index += n;
    done += n;
  }
  // What the stream did not deliver reads as zeros, never as old bytes.
  if (done < count) std::memset(out + done, 0, static_cast<std::size_t>(count - done));
  return done;
}

void tentryfile::skip_raw(std::int32_t count) {
  while (count > 0) {
    if (buffer_index >= buffer_fill) {
      refill_buffer();
      // Reaching the end is not reported here; the header read that follows in next_entry comes up
      // short and raises the error.
      if (buffer_fill == 0) return;
    }
    std::int32_t n = std::min(count, buffer_fill - buffer_index);
    buffer_index += n;
    count -= n;
  }
}

std::uint8_t tentryfile::next_entry() {
  // Whatever the caller left unread is skipped, so an entry with 20 bytes of which 12 were read
  // moves on by 8. This lets a reader ignore trailing values.
  if (entry_index < entry.size) skip_raw(entry.size - entry_index);
  std::uint8_t raw[entry_header_size];
  std::int32_t got = read_raw(raw, entry_header_size);
  // While reading, this is the position of the entry's body; while writing, it is that of the
  // entry's header.
  entry_start = buffer_start + buffer_index;
  entry_index = 0;
  // Cleared before the checks, so after a bad header the current entry has size 0 and further
  // value reads fail instead of using old sizes.
  entry = tentry{};
  // A file cut inside an entry header reads as a bad entry.
  if (got < entry_header_size) {
    error = true;
    return 0;
  }
  std::int32_t size;
  std::memcpy(&size, raw, 4);
  if (byte_order_differs) size = static_cast<std::int32_t>(swapped32(static_cast<std::uint32_t>(size)));
  bool id_known = raw[4] == main_entry_id || raw[4] == sub_entry_id;
  // A body that would run past the end of the file is as bad as an unknown
  // id: nothing of it is read, and skipping it cannot run away.
  bool size_fits = size >= 0 && static_cast<std::int64_t>(entry_start) + size <= file_size;
  // In a file of 100 bytes, a body starting at 90 may have 10 bytes but not 11. Returning 0 ends
  // the loop in skip_until_entry.
  if (!id_known || !size_fits) {
    error = true;
    return 0;
  }
  entry.size = size;
  entry.id = raw[4];
  entry.number = raw[5];
  return entry.number;
}

bool tentryfile::skip_until_entry(std::uint8_t number) {
  for (;;) {
    std::uint8_t found = next_entry();
    // A sub entry with the wanted number does not count. The match is tested before the end
    // marker, so the end entry itself can be searched for.
    if (found == number && entry.id == main_entry_id) return true;
    if (found == 0 || found == end_entry_number) return false;
  }
}

bool tentryfile::read_value(void* target, std::int32_t width) {
  // The sum is made in 64 bits so it cannot overflow. A value that does not fit in the entry
  // consumes nothing, and the target is set to zero so callers never see undefined bytes.
  if (static_cast<std::int64_t>(entry_index) + width > entry.size) {
    error = true;
    std::memset(target, 0, static_cast<std::size_t>(width));
    return false;
  }
  entry_index += width;
  // The usual case, with the whole value in the buffer; a value split across two blocks goes
  // through read_raw below.
  if (buffer_fill - buffer_index >= width) {
    std::memcpy(target, buffer + buffer_index, static_cast<std::size_t>(width));
    buffer_index += width;
    return true;
  }
  if (read_raw(target, width) < width) {
    error = true;
    std::memset(target, 0, static_cast<std::size_t>(width));
    return false;
  }
  return true;
}

void tentryfile::read_bytes(void* target, std::int32_t count) {
  if (count > 0) read_value(target, count);
}

std::int32_t tentryfile::read_available_bytes(void* target, std::int32_t count) {
  // Asking for more than the entry holds is no error here: the count is cut to what is left. Just
  // a stream that ends inside the entry sets the flag.
  std::int32_t n = std::min(count, entry_bytes_left());
  if (n <= 0) return 0;
  entry_index += n;
  std::int32_t got = read_raw(target, n);
  if (got < n) error = true;
  return got;
}

std::uint8_t tentryfile::read_uint8() {
  if (entry_index >= entry.size) {
    error = true;
    return 0;
  }
  // A shortcut for the most basic read. An empty buffer goes through read_value, which refills it.
  if (buffer_index < buffer_fill) {
    ++entry_index;
    return buffer[buffer_index++];
  }
  std::uint8_t b;
  read_value(&b, 1);
  return b;
}

std::uint16_t tentryfile::read_uint16() {
  std::uint16_t v;
  // Swaps only after a successful read; a failed one has already set the value to zero.
  if (read_value(&v, 2) && byte_order_differs) v = swapped16(v);
  return v;
}

std::uint32_t tentryfile::read_uint32() {
  std::uint32_t v;
  if (read_value(&v, 4) && byte_order_differs) v = swapped32(v);
  return v;
}

std::int32_t tentryfile::read_int32() { return static_cast<std::int32_t>(read_uint32()); }

std::uint64_t tentryfile::read_uint64() {
  std::uint64_t v;
  if (read_value(&v, 8) && byte_order_differs) v = swapped64(v);
  return v;
}

std::int64_t tentryfile::read_int64() { return static_cast<std::int64_t>(read_uint64()); }

std::int64_t tentryfile::read_target_signed() {
  // The stored width follows the pointer size of the build. A 4-byte value is sign-extended, so
  // the bytes FF FF FF FF give -1.
  if (build_pointer_size == 8) return read_int64();
  return read_int32();
}

std::uint64_t tentryfile::read_target_unsigned() {
  // Here a 4-byte value is extended with zeros, so FF FF FF FF gives 4294967295.
  if (build_pointer_size == 8) return read_uint64();
  return read_uint32();
}

std::int64_t tentryfile::read_target_int() { return read_target_signed(); }
std::int64_t tentryfile::read_target_sizeint() { return read_target_signed(); }
std::uint64_t tentryfile::read_target_uint() { return read_target_unsigned(); }
std::uint64_t tentryfile::read_target_sizeuint() { return read_target_unsigned(); }
std::uint64_t tentryfile::read_target_ptruint() { return read_target_unsigned(); }

bestreal tentryfile::read_real() {
  std::int32_t width = stored_real_width();
  std::uint8_t raw[16] = {};
  if (!read_value(raw, width)) return 0;
  // Turns around just the stored bytes; the unused rest of the array stays zero.
  if (byte_order_differs) std::reverse(raw, raw + width);
  if (width == 8) {
    double d;
    std::memcpy(&d, raw, 8);
    return d;
  }
  static_assert(build_bestreal_size != 10 || (std::numeric_limits<long double>::digits == 64 &&
                                              std::endian::native == std::endian::little),
                "the i386 build keeps its extended values in the host's x87 long double");
  bestreal v{};
  std::memcpy(&v, raw, std::min<std::size_t>(sizeof v, static_cast<std::size_t>(width)));
  return v;
}

shortstring tentryfile::read_shortstring() {
  shortstring s;
  if (entry_bytes_left() < 1) {
    error = true;
    return s;
  }
  std::uint8_t length = read_uint8();
  // The length byte is already consumed, so the comparison is with what remains. A length of 5
  // with 4 bytes left is an error and gives an empty string.
  if (length > entry_bytes_left()) {
    error = true;
    return s;
  }
  // The length is set only after the characters have arrived, so a failed read leaves the string
  // empty.
  if (read_value(s.data(), length)) s.set_length(length);
  return s;
}

pshortstring tentryfile::read_heap_shortstring() {
  if (entry_bytes_left() < 1) {
    error = true;
    return pshortstring();
  }
  std::uint8_t length = read_uint8();
  if (length > entry_bytes_left()) {
    error = true;
    return pshortstring();
  }
  // 255 characters is the most a one-byte length can announce, so the array fits any string.
  char chars[255];
  if (!read_value(chars, length)) return pshortstring();
  return pshortstring(std::string_view(chars, length));
}

std::string tentryfile::read_ansistring() {
  if (entry_bytes_left() < 4) {
    error = true;
    return std::string();
  }
  std::int32_t length = read_int32();
  // A zero or negative length gives an empty string without raising the error flag.
  if (length <= 0) return std::string();
  // The length is checked before anything is allocated for it.
  if (length > entry_bytes_left()) {
    error = true;
    return std::string();
  }
  std::string s(static_cast<std::size_t>(length), '\0');
  if (!read_value(s.data(), length)) return std::string();
  return s;
}

void tentryfile::read_set(void* set, std::int32_t width) {
  // With too few bytes left, the caller's set keeps its old contents and the entry is not
  // advanced.
  if (entry_bytes_left() < width) {
    error = true;
    return;
  }
  // Room for the largest set read here, 32 bytes for 256 elements; the width must not exceed it.
  std::uint8_t raw[32];
  if (!read_value(raw, width)) return;
  // Machines of the other byte order number the elements of each byte
  // from its other end.
  if (byte_order_differs)
    for (std::int32_t i = 0; i < width; ++i) raw[i] = mirror_byte_bits(raw[i]);
  std::memcpy(set, raw, static_cast<std::size_t>(width));
}

void tentryfile::read_small_set(void* set) { read_set(set, 4); }
void tentryfile::read_normal_set(void* set) { read_set(set, 32); }

// ---------------------------------------------------------------------------
// Writing

void tentryfile::write_raw(const void* bytes, std::int32_t count) {
  // Without a file the bytes are dropped; the size of the entry is still counted, by append_bytes.
  if (!writes_to_file()) return;
  // Writing to a file that is not open for writing would never empty the
  // buffer: a fault of the caller.
  if (mode != efm_writing || buffer_fill <= 0) report_internal_error(2026122701);
  const auto* in = static_cast<const std::uint8_t*>(bytes);
  while (count > 0) {
    std::int32_t n = std::min(count, buffer_fill - buffer_index);
    std::memcpy(buffer + buffer_index, in, static_cast<std::size_t>(n));
    buffer_index += n;
    in += n;
    count -= n;
    // Emptying the buffer as soon as it is full guarantees that the next round has room, so each
    // pass copies at least one byte.
    if (buffer_index >= buffer_fill) flush_write_buffer();
  }
}

void tentryfile::flush_write_buffer() {
  if (writes_to_file() && buffer_index != 0) {
    if (stream == nullptr || stream->write_from(buffer, buffer_index) != buffer_index) error = true;
  }
  // buffer_start moves on even when writing failed, so positions stay consistent and the failure
  // shows only in the error flag.
  buffer_start += buffer_index;
  buffer_index = 0;
}

void tentryfile::begin_entry() {
  // The placeholder of the last entry stays in the file as its closing
  // header, which is a main entry whatever table was written last.
  entry = tentry{0, main_entry_id, end_entry_number};
  entry_index = 0;
  // Noted before the placeholder is written: if writing it fills and flushes the buffer,
  // complete_entry sees the difference and corrects the header in the file instead.
  entry_buffer_start = buffer_start;
  entry_start = buffer_start + buffer_index;
  std::uint8_t raw[entry_header_size];
  encode_entry_header(entry, raw);
  write_raw(raw, entry_header_size);
}

void tentryfile::complete_entry(std::uint8_t number) {
  // The size is known only now: it is the number of bytes appended since begin_entry.
  entry = tentry{entry_index, entry_id_for_writing, number};
  std::uint8_t raw[entry_header_size];
  encode_entry_header(entry, raw);
  // With the buffer starting at 100 and the entry at 130, the real header overwrites the
  // placeholder at offset 30 of the buffer.
  if (entry_buffer_start == buffer_start) {
    // The placeholder has not left the buffer yet.
    if (writes_to_file()) std::memcpy(buffer + (entry_start - buffer_start), raw, entry_header_size);
  } else if (writes_to_file() && stream != nullptr) {
    // Flushed first, so the position saved next is the true end of the written data and the buffer
    // does not land at the header's place.
    flush_write_buffer();
    std::int32_t position = stream->current_position();
    if (stream->move_to_position(entry_start) != entry_start ||
        stream->write_from(raw, entry_header_size) != entry_header_size)
      error = true;
    // Without going back to the end, the next flush would overwrite the entry's body.
    if (stream->move_to_position(position) != position) error = true;
  }
  entry_buffer_start = buffer_start;
  begin_entry();
}

void tentryfile::append_bytes(const void* bytes, std::int32_t count) {
  if (count <= 0) return;
  if (writes_to_file()) write_raw(bytes, count);
  // Counted whether or not a file is written, so entry sizes come out the same either way.
  entry_index += count;
}

// These writers store values in the host's byte order; swapping is left to a reader on a host of
// the other order.
void tentryfile::write_uint8(std::uint8_t v) { append_bytes(&v, 1); }
void tentryfile::write_uint16(std::uint16_t v) { append_bytes(&v, 2); }
void tentryfile::write_uint32(std::uint32_t v) { append_bytes(&v, 4); }
void tentryfile::write_int32(std::int32_t v) { append_bytes(&v, 4); }
void tentryfile::write_int64(std::int64_t v) { append_bytes(&v, 8); }
void tentryfile::write_uint64(std::uint64_t v) { append_bytes(&v, 8); }

void tentryfile::write_target_value(std::uint64_t v) {
  // A build with 4-byte pointers keeps the low 32 bits, matching the width the target readers
  // expect.
  if (build_pointer_size == 8) {
    write_uint64(v);
  } else {
    write_uint32(static_cast<std::uint32_t>(v));
  }
}

void tentryfile::write_target_int(std::int64_t v) { write_target_value(static_cast<std::uint64_t>(v)); }
void tentryfile::write_target_sizeint(std::int64_t v) { write_target_value(static_cast<std::uint64_t>(v)); }
void tentryfile::write_target_uint(std::uint64_t v) { write_target_value(v); }
void tentryfile::write_target_sizeuint(std::uint64_t v) { write_target_value(v); }
void tentryfile::write_target_ptruint(std::uint64_t v) { write_target_value(v); }

void tentryfile::write_real(bestreal v) {
  if (stored_real_width() == 8) {
    double d = static_cast<double>(v);
    append_bytes(&d, 8);
    return;
  }
  // The host type may be larger than the stored width because of padding, so only the stored bytes
  // are written.
  std::uint8_t raw[sizeof(bestreal)];
  std::memcpy(raw, &v, sizeof v);
  append_bytes(raw, build_bestreal_size);
}

// The length byte is stored in front of the characters: "abc" takes 4 bytes.
void tentryfile::write_shortstring(const shortstring& s) { append_bytes(s.raw(), s.length() + 1); }

void tentryfile::write_ansistring(std::string_view s) {
  // The length field has 32 signed bits, so a longer text is cut to what it can express.
  std::int32_t length = static_cast<std::int32_t>(
      std::min<std::size_t>(s.size(), static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())));
  write_int32(length);
  if (length > 0) append_bytes(s.data(), length);
}

// Sets are copied as they lie in memory; read_set mirrors the bits when the byte orders differ.
void tentryfile::write_small_set(const void* set) { append_bytes(set, 4); }
void tentryfile::write_normal_set(const void* set) { append_bytes(set, 32); }

}  // namespace qxc
