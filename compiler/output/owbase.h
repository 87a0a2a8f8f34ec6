// The files that object code is written to and read from: a buffered output
// file (`tobjectwriter`) and a whole-file input (`tobjectreader`).  The ar
// archive writer and reader (output/owar) derive from them and serve archive
// members through the same operations.
//
// The object-file writer `tobjectwriter` (32,768-byte buffer, 09003, a file
// that got no byte or whose writing failed is removed at close) and reader
// `tobjectreader` (the whole file in memory; every offset and length bounded,
// a seek outside the data refused; `read_end` is the end of an archive's
// member) with their class references `tobjectwriter_class`,
// `tobjectreader_class`.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/pasbase.h"
#include "driver/shortstr.h"

namespace qxc {

class TCFileStream;  // driver/classes/cstreams.h
class tdynamicarray;  // driver/classes/cclasses.h

class tobjectwriter : public TObject {
  QXC_CLASS(tobjectwriter, TObject)

  static constexpr std::uint32_t buffer_size = 32768;

  tobjectwriter();
  // Closes a file still open.
  ~tobjectwriter() override;

  // Creates or empties the file; error 09003 and false when that fails.
  virtual bool create_file(const std::string& name);
  // Writes what is buffered and closes the file; a file that got no byte is
  // deleted.
  virtual void close_file();
  // Names a symbol that the current object defines (for an archive's index).
  virtual void write_symbol(const shortstring& name);
  virtual void write(const void* bytes, std::uint32_t length);

  void flush();
  void write_zeros(std::uint32_t count);
  void write_dynamic_array(tdynamicarray& data);

  TCFileStream* stream = nullptr;  // owned while open
  bool is_open = false;
  std::unique_ptr<std::uint8_t[]> buffer;
  std::uint32_t buffered = 0;
  std::uint32_t file_size = 0;
  std::uint32_t object_size = 0;
  // A write to the file failed (the file is then not kept).
  bool write_failed = false;

 private:
  std::string open_name_;
};

// The class reference of a writer: the virtual constructor of an archive
// writer for a library file (the plain writer has none: internal error
// 2015041901).
struct tobjectwriter_class {
  const TClassInfo* info;
  tobjectwriter* (*construct_library_writer)(const std::string& file_name);
};
extern const tobjectwriter_class tobjectwriter_record;

// A whole file in memory.  Offsets and sizes that the file names are outside
// input: every access is bounded, a seek outside the data fails.
class tobjectreader : public TObject {
  QXC_CLASS(tobjectreader, TObject)

  tobjectreader() = default;

  virtual std::string display_name() const;
  virtual std::int32_t position() const;
  virtual bool is_archive() const;
  // Reads the file whole; error "Can't open object file: " and false when
  // it cannot be read.
  virtual bool open_file(const std::string& name);
  virtual void close_file();
  // False (and the position left) for an offset outside 0 .. the length.
  virtual bool seek(std::int64_t offset);
  // Copies up to `length` bytes; false when fewer were left, which are the
  // ones copied.
  virtual bool read(void* destination, std::int64_t length);

  bool read_into_array(tdynamicarray& data, std::int64_t length);
  bool has_more_data() const { return read_position < read_end; }

  bool is_open = false;
  std::vector<std::uint8_t> buffer;
  std::string file_name;
  std::int32_t read_position = 0;
  std::int32_t file_length = 0;
  // Reads stop here: the file's end, or the end of an archive's member.
  std::int32_t read_end = 0;

 protected:
  // Reading a memory image in place of a file (the archive reader's
  // members, the tests).
  void take_contents(std::vector<std::uint8_t> contents, const std::string& name);
};

// The class reference of a reader: the virtual constructor of an archive
// reader (the plain reader has none: internal error 2015081401).
struct tobjectreader_class {
  const TClassInfo* info;
  tobjectreader* (*construct_library_reader)(const std::string& file_name, bool failure_allowed);
};
extern const tobjectreader_class tobjectreader_record;

}  // namespace qxc
