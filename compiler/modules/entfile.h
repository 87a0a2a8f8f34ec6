// The buffered file of numbered entries under the compiled-unit and package
// files: a header of the subclass, then entries of typed values, each behind
// a 6-byte entry header, all through one 16 KB buffer.
//
// `tentryfile`: the buffered file of numbered entries under the compiled-unit
// and package files: entry headers, typed readers and writers (integers,
// target-width integers, the best real type `bestreal`, short and long
// strings, sets, raw bytes), reading of files of the other byte order, the
// error flag of damaged files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "driver/buildcfg.h"
#include "driver/enumset.h"
#include "driver/pasbase.h"
#include "driver/shortstr.h"

namespace qxc {

class TCStream;

// The build's best real type: an 8-byte double in the 64-bit builds, the
// 10-byte x87 extended (the host's long double) in the i386 build.
using bestreal = std::conditional_t<build_bestreal_size == 10, long double, double>;

// Entry ids: a main entry, or a sub-entry of a nested symbol table.
inline constexpr std::uint8_t main_entry_id = 1;
inline constexpr std::uint8_t sub_entry_id = 2;
// The entry number of the closing header that ends every file.
inline constexpr std::uint8_t end_entry_number = 255;

inline constexpr std::int32_t entry_header_size = 6;
inline constexpr std::int32_t entryfile_buffer_size = 16384;

// The header of one entry; in the file it is 6 packed bytes (size in the
// writer's byte order, then id, then number).
struct tentry {
  std::int32_t size = 0;  // body bytes after the header
  std::uint8_t id = 0;
  std::uint8_t number = 0;
};

// The block that opens the header of every subclass (20 bytes).
struct tentryheader {
  char magic[3];
  char version[3];
  std::uint16_t compiler;
  std::uint16_t cpu;
  std::uint16_t target;
  std::uint32_t flags;
  std::uint32_t size;  // bytes of the file after the header
};
static_assert(sizeof(tentryheader) == 20);

enum tentryfilemode : std::uint8_t { efm_none, efm_reading, efm_writing };

class tentryfile : public TObject {
  QXC_CLASS(tentryfile, TObject)

  explicit tentryfile(std::string_view file_name);
  ~tentryfile() override;
  // Builds the subclass's header, which the constructor cannot dispatch to.
  void after_construction() override;
  void before_destruction() override;

  // --- the operations a subclass defines or extends
  virtual void prepare_header() = 0;
  // Reads the header from the stream; the number of bytes read, negative
  // when the file cannot be used.
  virtual std::int32_t load_header() = 0;
  // False in a mode that only computes checksums: nothing reaches a file.
  virtual bool writes_to_file() { return true; }
  virtual void reset_checksums() = 0;
  virtual std::int32_t header_length() = 0;
  virtual void* header_buffer() = 0;
  // A reader found bad data; the base sets the error flag.
  virtual void flag_read_error(std::int32_t code);
  virtual bool release_stream();
  virtual bool open_for_writing();
  virtual void store_header() = 0;
  virtual void append_bytes(const void* bytes, std::int32_t count);

  // --- life cycle and streams
  bool open_for_reading();
  // Attaches a stream positioned at the start of the file (not owned).
  bool open_on_stream(TCStream* s);
  bool start_writing_on_stream(TCStream* s);
  void flush();
  std::uint32_t get_position();
  void set_position(std::uint32_t position);
  // A window on the attached stream (nil without one); the caller frees it.
  TCStream* make_substream(std::int32_t start, std::int32_t length);
  void close_temporarily();
  bool reopen_after_temporary_close();
  // The version characters of the header as a decimal number, 0 when they
  // are not all digits.
  std::int32_t header_version();

  // --- reading entries
  std::uint8_t next_entry();
  bool skip_until_entry(std::uint8_t number);
  bool at_end_of_entry() const { return entry_index >= entry.size; }
  std::int32_t entry_size() const { return entry.size; }
  std::int32_t entry_bytes_left() const { return entry.size - entry_index; }
  void read_bytes(void* target, std::int32_t count);
  std::int32_t read_available_bytes(void* target, std::int32_t count);

  std::uint8_t read_uint8();
  std::uint16_t read_uint16();
  std::int32_t read_int32();
  std::uint32_t read_uint32();
  std::int64_t read_int64();
  std::uint64_t read_uint64();
  // Integers of the target's address width, widened to 64 bits.
  std::int64_t read_target_int();
  std::int64_t read_target_sizeint();
  std::uint64_t read_target_uint();
  std::uint64_t read_target_sizeuint();
  std::uint64_t read_target_ptruint();
  bestreal read_real();
  shortstring read_shortstring();
  pshortstring read_heap_shortstring();
  std::string read_ansistring();
  void read_small_set(void* set);   // 4 bytes
  void read_normal_set(void* set);  // 32 bytes
  template <class E>
  void read_small_set(enumset<E, 4>& s) { read_small_set(static_cast<void*>(s.bytes())); }
  template <class E>
  void read_normal_set(enumset<E, 32>& s) { read_normal_set(static_cast<void*>(s.bytes())); }

  // --- writing entries
  void complete_entry(std::uint8_t number);
  void write_uint8(std::uint8_t v);
  void write_uint16(std::uint16_t v);
  void write_uint32(std::uint32_t v);
  void write_int32(std::int32_t v);
  void write_int64(std::int64_t v);
  void write_uint64(std::uint64_t v);
  // Integers of the target's address width: only the low bytes are stored.
  void write_target_int(std::int64_t v);
  void write_target_sizeint(std::int64_t v);
  void write_target_uint(std::uint64_t v);
  void write_target_sizeuint(std::uint64_t v);
  void write_target_ptruint(std::uint64_t v);
  void write_real(bestreal v);
  void write_shortstring(const shortstring& s);
  void write_ansistring(std::string_view s);
  void write_small_set(const void* set);
  void write_normal_set(const void* set);
  template <class E>
  void write_small_set(const enumset<E, 4>& s) { write_small_set(static_cast<const void*>(s.bytes())); }
  template <class E>
  void write_normal_set(const enumset<E, 32>& s) { write_normal_set(static_cast<const void*>(s.bytes())); }

  const std::string& file_name() const { return name; }
  tentryfilemode current_mode() const { return mode; }
  bool is_closed() const { return closed; }
  std::int32_t stream_file_size() const { return file_size; }
  const tentry& current_entry() const { return entry; }

  // Id byte of every entry header written; the writers of nested symbol
  // tables switch it to sub_entry_id and back.
  std::uint8_t entry_id_for_writing = main_entry_id;
  // The file was written in the other byte order (set by load_header).
  bool byte_order_differs = false;
  // A read ran past its entry or the file, an entry header was bad, or a
  // write to the stream failed.  Cleared when reading or writing starts.
  bool error = false;

 protected:
  void flush_write_buffer();
  void begin_entry();
  void write_raw(const void* bytes, std::int32_t count);
  void refill_buffer();
  std::int32_t read_raw(void* target, std::int32_t count);
  void skip_raw(std::int32_t count);

  // Whether a flags word as the writer stored it (the 4 bytes at the flags
  // offset of the header) marks a file of the other byte order.  A writer
  // sets the big-endian mark in its own byte order, so the mark is looked
  // for in the word read as big-endian.
  static bool flags_mark_other_byte_order(const void* stored_flags, std::uint32_t big_endian_mark);
  // The common header of a new file: its magic and its version as three
  // decimal digits.
  static void prepare_common_header(tentryheader& header, const char* magic, std::int32_t version);
  // The common header read from a file of the other byte order, swapped.
  static void swap_common_header(tentryheader& header);
  static std::uint16_t swapped16(std::uint16_t v);
  static std::uint32_t swapped32(std::uint32_t v);
  static std::uint64_t swapped64(std::uint64_t v);

  std::uint8_t* buffer = nullptr;
  std::int32_t buffer_start = 0;
  std::int32_t buffer_fill = 0;
  std::int32_t buffer_index = 0;
  std::int32_t entry_buffer_start = 0;
  std::int32_t entry_start = 0;
  std::int32_t entry_index = 0;
  tentry entry;
  bool closed = true;
  bool temporarily_closed = false;
  std::uint32_t saved_position = 0;
  TCStream* stream = nullptr;
  tentryfilemode mode = efm_none;
  bool owns_stream = false;
  std::string name;  // a path: kept whole, never cut to a short string
  std::int32_t file_size = 0;

 private:
  // The bytes of a fixed-width value of the entry, swapped when the byte
  // order differs; false (error flag, target zeroed) when they are not there.
  bool read_value(void* target, std::int32_t width);
  void read_set(void* set, std::int32_t width);
  std::int64_t read_target_signed();
  std::uint64_t read_target_unsigned();
  void write_target_value(std::uint64_t v);
  // Detaches and frees the stream without touching the buffer.
  void drop_stream();
};

}  // namespace qxc
