// Byte streams: the buffer helpers of the abstract stream and the memory
// stream.
#include "driver/classes/cstreams.h"

#include <cstring>

namespace qxc {

std::int32_t stream_error = 0;

void TCStream::resize_to(std::int32_t) {}

// Clears stream_error first, so a code from an earlier call is lost unless the caller looked at it
// in between. Bytes moved before a short count are not taken back.
void TCStream::write_buffer(const void* buffer, std::int32_t count) {
  stream_error = 0;
  if (write_from(buffer, count) < count) stream_error = 103;
}

void TCStream::read_buffer(void* buffer, std::int32_t count) {
  stream_error = 0;
  if (read_into(buffer, count) < count) stream_error = 102;
}

void TCMemoryStream::resize_to(std::int32_t size) {
  if (size < 0) size = 0;
  memory_.resize(static_cast<std::size_t>(size));
  // Shrinking below the position pulls it back to the new end.
  if (position_ > size) position_ = size;
}

std::int32_t TCMemoryStream::read_into(void* buffer, std::int32_t count) {
  std::int32_t size = static_cast<std::int32_t>(memory_.size());
  // Seeks are not bounded, so the position can be negative or past the end here; both deliver
  // nothing.
  if (count <= 0 || position_ < 0 || position_ >= size) return 0;
  std::int32_t n = count < size - position_ ? count : size - position_;
  std::memcpy(buffer, memory_.data() + position_, static_cast<std::size_t>(n));
  position_ += n;
  return n;
}

std::int32_t TCMemoryStream::write_from(const void* buffer, std::int32_t count) {
  if (count <= 0 || position_ < 0) return 0;
  // Added as std::size_t, since the sum may exceed 32 signed bits. The block only grows; a write
  // inside the contents overwrites them.
  std::size_t end = static_cast<std::size_t>(position_) + static_cast<std::size_t>(count);
  if (end > memory_.size()) memory_.resize(end);
  std::memcpy(memory_.data() + position_, buffer, static_cast<std::size_t>(count));
  position_ += count;
  return count;
}

std::int32_t TCMemoryStream::seek_to_offset(std::int32_t offset, std::int32_t origin) {
  switch (origin) {
    case 0: position_ = offset; break;
    case 1: position_ += offset; break;
    // With 10 bytes stored, offset -3 gives position 7.
    case 2: position_ = static_cast<std::int32_t>(memory_.size()) + offset; break;
    default: break;
  }
  return position_;
}

}  // namespace qxc
