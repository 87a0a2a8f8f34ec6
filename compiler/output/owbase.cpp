// The buffered object-file writer and the whole-file reader.
#include "output/owbase.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "driver/classes/cclasses.h"
#include "driver/classes/cstreams.h"
#include "driver/messageout.h"

namespace qxc {

// ---------------------------------------------------------------------------
// Writer.

tobjectwriter::tobjectwriter() : buffer(new std::uint8_t[buffer_size]) {}

tobjectwriter::~tobjectwriter() {
  // Within a destructor the call reaches this class's close_file and no override, so a derived
  // writer has to finish its own work earlier.
  if (is_open) close_file();
}

bool tobjectwriter::create_file(const std::string& name) {
  // Cleared first, so that an error left by an earlier stream is not taken for this one's.
  stream_error = 0;
  auto* s = create<TCFileStream>(name, stream_mode_create);
  if (stream_error != 0 || !s->is_open()) {
    // Copied before the stream is freed, so that freeing it cannot change the number reported.
    const std::int32_t code = stream_error;
    free_object(s);
    emit_message2(exec_e_cant_create_object_file, name, std::to_string(code));
    return false;
  }
  // The members change only after success. A previous file must have been closed, since its stream
  // pointer is overwritten here.
  stream = s;
  open_name_ = name;
  buffered = 0;
  file_size = 0;
  object_size = 0;
  write_failed = false;
  is_open = true;
  return true;
}

void tobjectwriter::flush() {
  if (buffered == 0) return;
  if (stream != nullptr && stream->write_from(buffer.get(), static_cast<std::int32_t>(buffered)) !=
                               static_cast<std::int32_t>(buffered))
    write_failed = true;
  // Emptied after a failed write too: write_failed remembers the failure, and a buffer left full
  // would give write no room and keep its loop from ending.
  buffered = 0;
}

void tobjectwriter::close_file() {
  if (buffered > 0) flush();
  free_object(stream);
  stream = nullptr;
  // A file that got no byte, or whose writing failed, does not stay.
  if ((file_size == 0 || write_failed) && !open_name_.empty()) ::unlink(open_name_.c_str());
  open_name_.clear();
  is_open = false;
  file_size = 0;
  object_size = 0;
}

void tobjectwriter::write_symbol(const shortstring&) {}

// Fills the buffer piece by piece and flushes only when more bytes arrive for a full one. With an
// empty buffer, 40000 bytes are copied as 32768, flushed, and the other 7232 wait for the next
// flush or the close.
void tobjectwriter::write(const void* bytes, std::uint32_t length) {
  file_size += length;
  object_size += length;
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  while (length > 0) {
    if (buffered == buffer_size) flush();
    const std::uint32_t room = buffer_size - buffered;
    const std::uint32_t n = length < room ? length : room;
    std::memcpy(buffer.get() + buffered, p, n);
    buffered += n;
    p += n;
    length -= n;
  }
}

// Goes through the virtual write in pieces of at most 1024 bytes: 2500 zeros are written as 1024,
// 1024 and 452.
void tobjectwriter::write_zeros(std::uint32_t count) {
  static const std::uint8_t zeros[1024] = {};
  while (count > 0) {
    const std::uint32_t n = count < sizeof zeros ? count : static_cast<std::uint32_t>(sizeof zeros);
    write(zeros, n);
    count -= n;
  }
}

void tobjectwriter::write_dynamic_array(tdynamicarray& data) {
  for (tdynamicblock* block = data.first_block; block != nullptr; block = block->next)
    write(block->data(), block->used);
}

namespace {
tobjectwriter* construct_plain_library_writer(const std::string&) { report_internal_error(2015041901); }
}  // namespace

// The slot holds a function that reports an internal error, so a call through the plain record is
// reported rather than made through a null pointer.
const tobjectwriter_class tobjectwriter_record = {tobjectwriter::static_class(), &construct_plain_library_writer};

// ---------------------------------------------------------------------------
// Reader.

std::string tobjectreader::display_name() const { return file_name; }

std::int32_t tobjectreader::position() const { return read_position; }

bool tobjectreader::is_archive() const { return false; }

// The size must fit 32 bits; open_file makes sure of that before it calls this.
void tobjectreader::take_contents(std::vector<std::uint8_t> contents, const std::string& name) {
  buffer = std::move(contents);
  file_name = name;
  file_length = static_cast<std::int32_t>(buffer.size());
  read_end = file_length;
  read_position = 0;
  is_open = true;
}

bool tobjectreader::open_file(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "rb");
  std::vector<std::uint8_t> contents;
  bool ok = f != nullptr;
  if (ok) {
    std::uint8_t block[65536];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) {
      // Positions are 32-bit: larger files are not read.
      if (contents.size() + n > 0x7FFFFFFF) {
        ok = false;
        break;
      }
      contents.insert(contents.end(), block, block + n);
    }
    // fread returns 0 both at the end and on an error, and only ferror tells them apart. On
    // failure the contents loaded earlier stay as they were.
    if (std::ferror(f)) ok = false;
    std::fclose(f);
  }
  if (!ok) {
    report_message_text(vl_error, "Can't open object file: " + name);
    return false;
  }
  take_contents(std::move(contents), name);
  return true;
}

void tobjectreader::close_file() {
  is_open = false;
  read_position = 0;
  file_length = 0;
  read_end = 0;
  buffer.clear();
  // clear alone would keep the memory allocated.
  buffer.shrink_to_fit();
}

bool tobjectreader::seek(std::int64_t offset) {
  if (offset < 0 || offset > read_end) return false;
  read_position = static_cast<std::int32_t>(offset);
  return true;
}

// A length of 0 succeeds and a negative one fails. With 10 bytes left, a request for 16 copies the
// 10, moves to the end and returns false.
bool tobjectreader::read(void* destination, std::int64_t length) {
  if (length <= 0) return length == 0;
  const std::int64_t left = read_end > read_position ? read_end - read_position : 0;
  const std::int64_t n = length < left ? length : left;
  if (n > 0) std::memcpy(destination, buffer.data() + read_position, static_cast<std::size_t>(n));
  read_position += static_cast<std::int32_t>(n);
  return n == length;
}

// Has the same bounds and results as read, but appends to the array without a buffer in between.
bool tobjectreader::read_into_array(tdynamicarray& data, std::int64_t length) {
  if (length <= 0) return length == 0;
  const std::int64_t left = read_end > read_position ? read_end - read_position : 0;
  const std::int64_t n = length < left ? length : left;
  if (n > 0) data.write_bytes(buffer.data() + read_position, static_cast<std::uint32_t>(n));
  read_position += static_cast<std::int32_t>(n);
  return n == length;
}

namespace {
tobjectreader* construct_plain_library_reader(const std::string&, bool) { report_internal_error(2015081401); }
}  // namespace

const tobjectreader_class tobjectreader_record = {tobjectreader::static_class(), &construct_plain_library_reader};

}  // namespace qxc
