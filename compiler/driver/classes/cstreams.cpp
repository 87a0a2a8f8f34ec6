// The compiler's byte streams: the abstract stream, the file stream on the
// POSIX file interface, the window on another stream and the memory streams.
#include "driver/classes/cstreams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace qxc {

std::int32_t stream_error = 0;

namespace {

constexpr std::int32_t transfer_chunk_size = 1024;
constexpr std::int32_t memory_capacity_step = 4096;
constexpr std::int32_t max_int32 = std::numeric_limits<std::int32_t>::max();

// The run-time I/O error number of a failing host call; `fallback` for
// errors without a number of their own.
std::int32_t io_result_of(int err, std::int32_t fallback) {
  switch (err) {
    case ENOENT:
      return 2;  // file not found
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;  // path not found
    case EMFILE:
    case ENFILE:
      return 4;  // too many open files
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return 5;  // access denied
    case EBADF:
      return 6;  // invalid handle
    case ENOSPC:
    case EFBIG:
      return 101;  // disk write error
    default:
      return fallback;
  }
}

constexpr std::int32_t io_file_not_open = 103;
constexpr std::int32_t io_not_open_for_input = 104;
constexpr std::int32_t io_not_open_for_output = 105;
constexpr std::int32_t io_invalid_access_code = 12;
constexpr std::int32_t io_read_error = 100;
constexpr std::int32_t io_write_error = 101;

TCCustomFileStream* construct_tcfilestream(std::string_view file_name, std::int32_t mode) {
  return create<TCFileStream>(file_name, mode);
}

}  // namespace

const TCCustomFileStream_class TCFileStream_class_record{TCFileStream::static_class(),
                                                         &construct_tcfilestream};
const TCCustomFileStream_class* file_stream_class = &TCFileStream_class_record;

void reset_cstreams_state() {
  stream_error = 0;
  file_stream_class = &TCFileStream_class_record;
}

// ---------------------------------------------------------------------------
// TCStream

void TCStream::resize_to(std::int32_t size) { (void)size; }

std::int32_t TCStream::current_position() { return seek_to_offset(0, seek_from_current); }

std::int32_t TCStream::move_to_position(std::int32_t p) { return seek_to_offset(p, seek_from_beginning); }

std::int32_t TCStream::size_by_seeking() {
  std::int32_t p = current_position();
  std::int32_t size = seek_to_offset(0, seek_from_end);
  seek_to_offset(p, seek_from_beginning);
  return size;
}

void TCStream::read_buffer(void* buffer, std::int32_t count) {
  stream_error = 0;
  if (read_into(buffer, count) < count) stream_error = stream_error_short_read;
}

void TCStream::write_buffer(const void* buffer, std::int32_t count) {
  stream_error = 0;
  if (write_from(buffer, count) < count) stream_error = stream_error_short_write;
}

std::int32_t TCStream::transfer_from(TCStream* source, std::int32_t count) {
  stream_error = 0;
  std::int32_t result = 0;
  if (source == nullptr) return 0;
  unsigned char buffer[transfer_chunk_size];
  while (count > 0) {
    std::int32_t chunk = std::min(count, transfer_chunk_size);
    std::int32_t got = source->read_into(buffer, chunk);
    if (got <= 0) break;  // writing nothing stops the copy
    std::int32_t put = write_from(buffer, got);
    if (put <= 0) break;
    result += put;
    count -= put;
  }
  return result;
}

std::uint8_t TCStream::read_byte() {
  std::uint8_t b = 0;
  read_buffer(&b, 1);
  return b;
}

std::uint16_t TCStream::read_word() {
  std::uint16_t w = 0;
  read_buffer(&w, 2);
  return w;
}

std::uint32_t TCStream::read_dword() {
  std::uint32_t d = 0;
  read_buffer(&d, 4);
  return d;
}

std::string TCStream::read_ansistring() {
  std::int32_t length = static_cast<std::int32_t>(read_dword());
  std::string s;
  if (stream_error != 0 || length <= 0) return s;
  // Read in slices, so that a damaged length costs no more memory than the
  // bytes actually there.
  constexpr std::int32_t slice = 65536;
  std::int32_t left = length;
  while (left > 0) {
    std::int32_t chunk = std::min(left, slice);
    std::size_t old = s.size();
    s.resize(old + static_cast<std::size_t>(chunk));
    std::int32_t got = std::max(read_into(s.data() + old, chunk), 0);
    s.resize(old + static_cast<std::size_t>(got));
    left -= got;
    if (got < chunk) {
      stream_error = stream_error_short_read;
      break;
    }
  }
  return s;
}

void TCStream::write_byte(std::uint8_t b) { write_buffer(&b, 1); }

void TCStream::write_word(std::uint16_t w) { write_buffer(&w, 2); }

void TCStream::write_dword(std::uint32_t d) { write_buffer(&d, 4); }

void TCStream::write_ansistring(std::string_view s) {
  if (s.size() > static_cast<std::size_t>(max_int32)) {
    stream_error = stream_error_short_write;
    return;
  }
  std::int32_t length = static_cast<std::int32_t>(s.size());
  write_dword(static_cast<std::uint32_t>(length));
  if (stream_error != 0 || length == 0) return;
  write_buffer(s.data(), length);
}

// ---------------------------------------------------------------------------
// TCFileStream

TCFileStream::TCFileStream(std::string_view file_name, std::int32_t mode) : file_name_(file_name) {
  int flags;
  if (mode == stream_mode_create) {
    flags = O_RDWR | O_CREAT | O_TRUNC;
    can_read_ = can_write_ = true;
  } else {
    std::int32_t file_mode = mode | stream_share_deny_none;  // sharing needs no lock here
    switch (file_mode & 3) {
      case stream_mode_open_read:
        flags = O_RDONLY;
        can_read_ = true;
        break;
      case stream_mode_open_write:
        flags = O_WRONLY;
        can_write_ = true;
        break;
      case stream_mode_open_read_write:
        flags = O_RDWR;
        can_read_ = can_write_ = true;
        break;
      default:
        stream_error = io_invalid_access_code;
        return;
    }
  }
  // A name with a zero byte names no file of the host.
  if (file_name_.find('\0') != std::string::npos) {
    stream_error = 2;
    return;
  }
  int fd;
  do {
    fd = ::open(file_name_.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    stream_error = io_result_of(errno, errno);
    return;
  }
  // A directory opened for reading is not a file.
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    stream_error = 2;
    return;
  }
  handle_ = fd;
  stream_error = 0;
}

TCFileStream::~TCFileStream() {
  if (handle_ < 0) {
    stream_error = io_file_not_open;
    return;
  }
  int r = ::close(handle_);
  handle_ = -1;
  // After an interrupted close the descriptor is released all the same.
  stream_error = (r == 0 || errno == EINTR) ? 0 : io_result_of(errno, errno);
}

void TCFileStream::resize_to(std::int32_t size) {
  stream_error = 0;
  if (handle_ < 0) {
    stream_error = io_file_not_open;
    return;
  }
  if (!can_write_) {
    stream_error = io_not_open_for_output;
    return;
  }
  if (::lseek(handle_, static_cast<off_t>(size), SEEK_SET) < 0) {
    stream_error = io_result_of(errno, errno);
    return;
  }
  int r;
  do {
    r = ::ftruncate(handle_, static_cast<off_t>(size));
  } while (r < 0 && errno == EINTR);
  if (r < 0) stream_error = io_result_of(errno, io_write_error);
}

std::int32_t TCFileStream::read_into(void* buffer, std::int32_t count) {
  stream_error = 0;
  if (handle_ < 0) {
    stream_error = io_file_not_open;
    return 0;
  }
  if (!can_read_) {
    stream_error = io_not_open_for_input;
    return 0;
  }
  std::int32_t done = 0;
  while (done < count) {
    ssize_t n = ::read(handle_, static_cast<char*>(buffer) + done, static_cast<std::size_t>(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      stream_error = io_result_of(errno, io_read_error);
      break;
    }
    if (n == 0) break;  // end of file
    done += static_cast<std::int32_t>(n);
  }
  return done;
}

std::int32_t TCFileStream::write_from(const void* buffer, std::int32_t count) {
  stream_error = 0;
  if (handle_ < 0) {
    stream_error = io_file_not_open;
    return 0;
  }
  if (!can_write_) {
    stream_error = io_not_open_for_output;
    return 0;
  }
  std::int32_t done = 0;
  while (done < count) {
    ssize_t n = ::write(handle_, static_cast<const char*>(buffer) + done, static_cast<std::size_t>(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      stream_error = io_result_of(errno, io_write_error);
      break;
    }
    if (n == 0) {
      stream_error = io_write_error;
      break;
    }
    done += static_cast<std::int32_t>(n);
  }
  return done;
}

std::int32_t TCFileStream::seek_to_offset(std::int32_t offset, std::int32_t origin) {
  stream_error = 0;
  if (origin < seek_from_beginning || origin > seek_from_end) {
    stream_error = stream_error_short_write;
    return offset;
  }
  if (handle_ < 0) {
    stream_error = io_file_not_open;
    return 0;
  }
  std::int64_t target = offset;
  if (origin == seek_from_current) {
    off_t current = ::lseek(handle_, 0, SEEK_CUR);
    if (current < 0) {
      stream_error = io_result_of(errno, errno);
      return 0;
    }
    target = static_cast<std::int64_t>(current) + offset;
  } else if (origin == seek_from_end) {
    struct stat st;
    if (::fstat(handle_, &st) != 0) {
      stream_error = io_result_of(errno, errno);
      return 0;
    }
    // The offset counts back from the end; not before the beginning.
    target = std::max<std::int64_t>(static_cast<std::int64_t>(st.st_size) - offset, 0);
  }
  if (::lseek(handle_, static_cast<off_t>(target), SEEK_SET) < 0) stream_error = io_result_of(errno, errno);
  return static_cast<std::int32_t>(target);
}

bool TCFileStream::at_end_of_file() {
  if (handle_ < 0) {
    stream_error = io_file_not_open;
    return true;
  }
  off_t current = ::lseek(handle_, 0, SEEK_CUR);
  struct stat st;
  if (current < 0 || ::fstat(handle_, &st) != 0) {
    stream_error = io_result_of(errno, errno);
    return true;
  }
  return current >= st.st_size;
}

// ---------------------------------------------------------------------------
// TCRangeStream

TCRangeStream::TCRangeStream(TCStream* base, std::int32_t start, std::int32_t length) {
  if (base == nullptr) {
    stream_error = stream_error_no_base;
    return;
  }
  if (start < 0 || start > base->size_by_seeking()) {
    stream_error = stream_error_out_of_range;
    return;
  }
  stream_error = 0;
  base_ = base;
  start_ = start;
  // A negative length, and one that would run past the largest position,
  // end the window at position 0x7FFFFFFF of the base.
  std::int32_t room = max_int32 - start;
  length_ = (length < 0 || length > room) ? room : length;
  last_ = start_ + length_ - 1;
  position_ = 0;
}

std::int32_t TCRangeStream::bounded_count(std::int32_t count) const {
  if (count <= 0) return 0;
  std::int64_t left = static_cast<std::int64_t>(length_) - position_;
  if (left <= 0) return 0;
  return static_cast<std::int32_t>(std::min<std::int64_t>(count, left));
}

std::int32_t TCRangeStream::read_into(void* buffer, std::int32_t count) {
  if (base_ == nullptr) {
    stream_error = stream_error_no_base;
    return 0;
  }
  std::int32_t n = bounded_count(count);
  if (n == 0) return 0;
  stream_error = 0;
  base_->seek_to_offset(start_ + position_, seek_from_beginning);
  if (stream_error != 0) return 0;
  std::int32_t done = std::max(base_->read_into(buffer, n), 0);
  position_ += done;
  return done;
}

std::int32_t TCRangeStream::write_from(const void* buffer, std::int32_t count) {
  if (base_ == nullptr) {
    stream_error = stream_error_no_base;
    return 0;
  }
  std::int32_t n = bounded_count(count);
  if (n == 0) return 0;
  stream_error = 0;
  base_->seek_to_offset(start_ + position_, seek_from_beginning);
  if (stream_error != 0) return 0;
  std::int32_t done = std::max(base_->write_from(buffer, n), 0);
  position_ += done;
  return done;
}

std::int32_t TCRangeStream::seek_to_offset(std::int32_t offset, std::int32_t origin) {
  if (base_ == nullptr) {
    stream_error = stream_error_no_base;
    return position_;
  }
  std::int64_t target;
  switch (origin) {
    case seek_from_beginning:
      target = offset;
      break;
    case seek_from_current:
      target = static_cast<std::int64_t>(position_) + offset;
      break;
    case seek_from_end:
      target = static_cast<std::int64_t>(length_) - offset;
      break;
    default:
      stream_error = stream_error_out_of_range;
      return position_;
  }
  if (target < 0 || target > length_) {
    stream_error = stream_error_out_of_range;
    return position_;
  }
  std::int32_t reached = base_->seek_to_offset(start_ + static_cast<std::int32_t>(target), seek_from_beginning);
  position_ = wrap_sub(reached, start_);
  return position_;
}

// ---------------------------------------------------------------------------
// TCCustomMemoryStream and TCMemoryStream

std::int32_t TCCustomMemoryStream::read_into(void* buffer, std::int32_t count) {
  if (count <= 0 || size_ <= 0 || position_ < 0 || position_ >= size_) return 0;
  std::int32_t n = std::min(count, size_ - position_);
  std::memcpy(buffer, static_cast<const char*>(memory_) + position_, static_cast<std::size_t>(n));
  position_ += n;
  return n;
}

std::int32_t TCCustomMemoryStream::seek_to_offset(std::int32_t offset, std::int32_t origin) {
  switch (origin) {
    case seek_from_beginning:
      position_ = offset;
      break;
    case seek_from_current:
      position_ = wrap_add(position_, offset);
      break;
    case seek_from_end:
      position_ = wrap_add(size_, offset);
      break;
    default:
      break;
  }
  return position_;
}

TCMemoryStream::~TCMemoryStream() { clear(); }

void TCMemoryStream::before_destruction() { clear(); }

void* TCMemoryStream::grow_memory_to(std::int32_t& new_capacity) {
  stream_error = 0;
  std::int64_t wanted = std::max(new_capacity, 0);
  if (wanted > 0) wanted = (wanted + memory_capacity_step - 1) / memory_capacity_step * memory_capacity_step;
  if (wanted > max_int32) {
    stream_error = stream_error_out_of_memory;
    new_capacity = capacity_;
    return memory_;
  }
  new_capacity = static_cast<std::int32_t>(wanted);
  if (new_capacity == capacity_) return memory_;
  if (new_capacity == 0) {
    std::free(memory_);
    return nullptr;
  }
  void* block = std::malloc(static_cast<std::size_t>(new_capacity));
  if (block == nullptr) {
    stream_error = stream_error_out_of_memory;
    new_capacity = capacity_;
    return memory_;
  }
  std::int32_t keep = std::min(size_, new_capacity);
  if (keep > 0) std::memcpy(block, memory_, static_cast<std::size_t>(keep));
  std::free(memory_);
  return block;
}

bool TCMemoryStream::set_capacity(std::int32_t new_capacity) {
  std::int32_t capacity = new_capacity;
  void* block = grow_memory_to(capacity);
  if (stream_error != 0) return false;
  memory_ = block;
  capacity_ = capacity;
  return true;
}

std::int32_t TCMemoryStream::write_from(const void* buffer, std::int32_t count) {
  if (count <= 0) return 0;
  if (position_ < 0) return 0;  // before the beginning: nothing to write to
  std::int64_t end = static_cast<std::int64_t>(position_) + count;
  if (end > max_int32) {
    stream_error = stream_error_out_of_memory;
    return 0;
  }
  std::int32_t new_end = static_cast<std::int32_t>(end);
  if (new_end > size_) {
    if (new_end > capacity_ && !set_capacity(new_end)) return 0;
    // A gap left by seeking past the end reads as zero bytes.
    if (position_ > size_)
      std::memset(static_cast<char*>(memory_) + size_, 0, static_cast<std::size_t>(position_ - size_));
    size_ = new_end;
  }
  std::memcpy(static_cast<char*>(memory_) + position_, buffer, static_cast<std::size_t>(count));
  position_ = new_end;
  return count;
}

void TCMemoryStream::resize_to(std::int32_t size) {
  size = std::max(size, 0);
  if (!set_capacity(size)) return;
  if (size > size_) std::memset(static_cast<char*>(memory_) + size_, 0, static_cast<std::size_t>(size - size_));
  size_ = size;
  if (position_ > size) position_ = size;
}

void TCMemoryStream::clear() {
  size_ = 0;
  position_ = 0;
  set_capacity(0);
}

void TCMemoryStream::save_to_stream(TCStream* target) {
  if (target == nullptr || size_ == 0) return;
  target->write_buffer(memory_, size_);
}

void TCMemoryStream::load_from_stream(TCStream* source) {
  if (source == nullptr) return;
  source->move_to_position(0);
  resize_to(source->size_by_seeking());
  if (stream_error != 0) return;
  if (size_ != 0) source->read_buffer(memory_, size_);
}

}  // namespace qxc
