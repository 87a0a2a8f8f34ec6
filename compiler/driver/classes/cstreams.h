// The compiler's own byte streams: the abstract stream with file, window
// (range) and memory implementations.  Failures never throw: they leave a
// code in stream_error and show in the counts returned.
//
// The compiler's streams: `TCStream`, file, range and memory streams,
// `stream_error`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/pasbase.h"

namespace qxc {

// 0 after a successful operation; otherwise a run-time I/O error number
// (2 file not found, 3 path not found, 4 too many open files, 5 access
// denied, 6 invalid handle, 12 invalid access code, 100 read error, 101
// write error, 103 file not open, 104 not open for input, 105 not open for
// output) or one of the stream codes below.
extern std::int32_t stream_error;

inline constexpr std::int32_t stream_error_short_read = 102;      // fewer bytes read than asked
inline constexpr std::int32_t stream_error_short_write = 103;     // fewer bytes written, or a bad seek origin
inline constexpr std::int32_t stream_error_no_base = 155;         // range stream without base stream
inline constexpr std::int32_t stream_error_out_of_range = 156;    // range or seek outside the window
inline constexpr std::int32_t stream_error_out_of_memory = 204;   // memory exhausted

// Modes of TCCustomFileStream::construct_for_file: create (or empty) the
// file, or open an existing one for reading, writing or both.
inline constexpr std::int32_t stream_mode_create = -1;
inline constexpr std::int32_t stream_mode_open_read = 0;
inline constexpr std::int32_t stream_mode_open_write = 1;
inline constexpr std::int32_t stream_mode_open_read_write = 2;
// Share flag added to the mode while a file is opened (no locking).
inline constexpr std::int32_t stream_share_deny_none = 0x40;

// Seek origins.
inline constexpr std::int32_t seek_from_beginning = 0;
inline constexpr std::int32_t seek_from_current = 1;
inline constexpr std::int32_t seek_from_end = 2;

// An empty class with no operations in use.
class TCComponent : public TObject {
  QXC_CLASS(TCComponent, TObject)
};

// The abstract byte stream.  Positions, sizes and counts are 32-bit signed.
class TCStream : public TObject {
  QXC_CLASS(TCStream, TObject)

  // Sets the size of the stream; the base stream cannot and does nothing.
  virtual void resize_to(std::int32_t size);
  // Reads at most count bytes into buffer; returns the count read.
  virtual std::int32_t read_into(void* buffer, std::int32_t count) = 0;
  // Writes at most count bytes from buffer; returns the count written.
  virtual std::int32_t write_from(const void* buffer, std::int32_t count) = 0;
  // Moves to offset from the origin (0 beginning, 1 current position, 2 end);
  // returns the new position.
  virtual std::int32_t seek_to_offset(std::int32_t offset, std::int32_t origin) = 0;

  std::int32_t current_position();
  std::int32_t move_to_position(std::int32_t p);
  // The size found by seeking to the end; the position is kept.
  std::int32_t size_by_seeking();

  // Exactly count bytes, else stream_error 102 (reading) or 103 (writing).
  void read_buffer(void* buffer, std::int32_t count);
  void write_buffer(const void* buffer, std::int32_t count);

  // Copies count bytes from source through a 1,024-byte buffer; returns the
  // bytes written.  Stops early when a write writes nothing.
  std::int32_t transfer_from(TCStream* source, std::int32_t count);

  // Fixed-size values in host byte order, and long strings stored as a
  // 32-bit length followed by the bytes.
  std::uint8_t read_byte();
  std::uint16_t read_word();
  std::uint32_t read_dword();
  std::string read_ansistring();
  void write_byte(std::uint8_t b);
  void write_word(std::uint16_t w);
  void write_dword(std::uint32_t d);
  void write_ansistring(std::string_view s);
};

class TCCustomFileStream;

// Class reference of the file-stream family: the virtual constructor
// construct_for_file(file name, mode) of the class it names.
struct TCCustomFileStream_class {
  const TClassInfo* info;
  TCCustomFileStream* (*construct_for_file)(std::string_view file_name, std::int32_t mode);
};

// The class used when a file stream is created by class; initially
// TCFileStream.  A host may install its own.
extern const TCCustomFileStream_class* file_stream_class;

class TCCustomFileStream : public TCStream {
  QXC_CLASS(TCCustomFileStream, TCStream)

  // True when the position is at (or beyond) the end of the file.
  virtual bool at_end_of_file() = 0;
};

// A stream on a file of the host, through the POSIX file interface.
class TCFileStream : public TCCustomFileStream {
  QXC_CLASS(TCFileStream, TCCustomFileStream)

  // Mode stream_mode_create creates the file or empties an existing one;
  // another mode opens an existing file with the access of its low two bits.
  // stream_error := the result of the open.
  TCFileStream(std::string_view file_name, std::int32_t mode);
  // Closes the file; stream_error := the result of the close.
  ~TCFileStream() override;

  // Truncates or extends the file to size and positions it there.
  void resize_to(std::int32_t size) override;
  std::int32_t read_into(void* buffer, std::int32_t count) override;
  std::int32_t write_from(const void* buffer, std::int32_t count) override;
  // Origin 2 counts the offset back from the end, with a minimum of 0.
  std::int32_t seek_to_offset(std::int32_t offset, std::int32_t origin) override;
  bool at_end_of_file() override;

  const std::string& file_name() const { return file_name_; }
  // The file is open (the open succeeded and the file is not closed yet).
  bool is_open() const { return handle_ >= 0; }

 private:
  std::string file_name_;
  int handle_ = -1;
  bool can_read_ = false;
  bool can_write_ = false;
};

// The class-reference record of TCFileStream, the initial file_stream_class.
extern const TCCustomFileStream_class TCFileStream_class_record;

// A window of a base stream: length bytes from start.  Transfers and seeks
// stay inside the window; positions count from its start.  The base stream
// is not owned.
class TCRangeStream : public TCStream {
  QXC_CLASS(TCRangeStream, TCStream)

  // stream_error := 155 without base, 156 when start is negative or beyond
  // the base's size (the stream then has no base and transfers nothing);
  // a negative length runs the window to position 0x7FFFFFFF of the base.
  TCRangeStream(TCStream* base, std::int32_t start, std::int32_t length);

  std::int32_t read_into(void* buffer, std::int32_t count) override;
  std::int32_t write_from(const void* buffer, std::int32_t count) override;
  // Origin 2 counts the offset back from the end of the window.  A target
  // outside 0 .. length or another origin sets stream_error 156 and keeps
  // the position.
  std::int32_t seek_to_offset(std::int32_t offset, std::int32_t origin) override;

  TCStream* base() const { return base_; }
  std::int32_t start() const { return start_; }
  std::int32_t last() const { return last_; }
  std::int32_t length() const { return length_; }
  std::int32_t position() const { return position_; }

 private:
  // The count confined to what is left of the window after the position.
  std::int32_t bounded_count(std::int32_t count) const;

  TCStream* base_ = nullptr;
  std::int32_t start_ = 0;
  std::int32_t last_ = -1;
  std::int32_t length_ = 0;
  std::int32_t position_ = 0;
};

// A stream over a block of memory.  Seeks are not bounded; reads outside
// the contents deliver nothing.
class TCCustomMemoryStream : public TCStream {
  QXC_CLASS(TCCustomMemoryStream, TCStream)

  std::int32_t read_into(void* buffer, std::int32_t count) override;
  // Origin 2 adds the offset to the size.  Another origin changes nothing.
  std::int32_t seek_to_offset(std::int32_t offset, std::int32_t origin) override;

  void* memory() const { return memory_; }
  std::int32_t size() const { return size_; }
  std::int32_t position() const { return position_; }

 protected:
  void set_pointer(void* memory, std::int32_t size) {
    memory_ = memory;
    size_ = size;
  }

  void* memory_ = nullptr;
  std::int32_t size_ = 0;
  std::int32_t position_ = 0;
};

// A growing memory stream.  The capacity is kept in multiples of 4,096.
class TCMemoryStream : public TCCustomMemoryStream {
  QXC_CLASS(TCMemoryStream, TCCustomMemoryStream)

  TCMemoryStream() = default;
  // Both free the memory: before_destruction through the class's own
  // grow_memory_to, the destructor for streams not freed by free_object.
  ~TCMemoryStream() override;
  void before_destruction() override;

  std::int32_t write_from(const void* buffer, std::int32_t count) override;
  // Sets capacity and size to size; the position is kept at most size.
  void resize_to(std::int32_t size) override;

  // Size, position and capacity 0; the memory is freed.
  void clear();
  // Writes the whole contents to target (nothing when empty).
  void save_to_stream(TCStream* target);
  // Replaces the contents by the whole of source.
  void load_from_stream(TCStream* source);

  std::int32_t capacity() const { return capacity_; }

 protected:
  // Rounds new_capacity up to a multiple of 4,096 and returns a block of
  // that capacity holding the contents (nil for capacity 0).  When memory is
  // exhausted: stream_error 204, new_capacity the old capacity, the old block.
  virtual void* grow_memory_to(std::int32_t& new_capacity);

 private:
  // False (stream_error 204) when the memory could not be had.
  bool set_capacity(std::int32_t new_capacity);

  std::int32_t capacity_ = 0;
};

// Puts stream_error and file_stream_class back to their start-up values.
void reset_cstreams_state();

}  // namespace qxc
