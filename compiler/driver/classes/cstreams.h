// The compiler's byte streams: the abstract stream with its buffer helpers,
// the global stream error code, and the memory stream.
#pragma once

#include <cstdint>
#include <vector>

#include "driver/pasbase.h"

namespace qxc {

// 0 after a successful operation, else an error number (102: a read
// delivered fewer bytes than asked, 103: a write wrote fewer).
extern std::int32_t stream_error;

class TCStream : public TObject {
  QXC_CLASS(TCStream, TObject)

  virtual void resize_to(std::int32_t size);
  virtual std::int32_t read_into(void* buffer, std::int32_t count) = 0;
  virtual std::int32_t write_from(const void* buffer, std::int32_t count) = 0;
  // Origin 0 counts from the beginning, 1 from the position, 2 from the end.
  virtual std::int32_t seek_to_offset(std::int32_t offset, std::int32_t origin) = 0;

  void write_buffer(const void* buffer, std::int32_t count);
  void read_buffer(void* buffer, std::int32_t count);
};

class TCMemoryStream : public TCStream {
  QXC_CLASS(TCMemoryStream, TCStream)

  TCMemoryStream() = default;

  void resize_to(std::int32_t size) override;
  std::int32_t read_into(void* buffer, std::int32_t count) override;
  std::int32_t write_from(const void* buffer, std::int32_t count) override;
  std::int32_t seek_to_offset(std::int32_t offset, std::int32_t origin) override;

 private:
  std::vector<unsigned char> memory_;
  std::int32_t position_ = 0;
};

}  // namespace qxc
