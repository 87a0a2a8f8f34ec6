// Input files and the module base: source positions, input-file buffers and
// the per-module file manager.
//
// Source positions (`tfileposinfo`), input files (`tinputfile`,
// `tdosinputfile`), the per-module input-file manager, the module base
// `tmodulebase` with its derived file names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/classes/cclasses.h"  // TLinkedListItem
#include "driver/pasbase.h"
#include "driver/shortstr.h"

namespace qxc {

// A source position: line, column, the file's index in its module's
// input-file manager (0 for none) and the module's index.
struct tfileposinfo {
  std::int32_t line = 0;
  std::uint16_t column = 0;
  std::uint16_t file_index = 0;
  std::uint16_t module_index = 0;
};

class TCCustomFileStream;  // driver/classes/cstreams.h

// ---------------------------------------------------------------------------
// Module states.

enum tmodulestate : std::uint8_t {
  ms_unknown,
  ms_registered,
  ms_load,
  ms_compile,
  ms_second_load,
  ms_second_compile,
  ms_compiled
};
inline constexpr int tmodulestate_count = 7;
static_assert(static_cast<int>(ms_compiled) + 1 == tmodulestate_count);

// Display names of the states ("Unknown" ... "Compiled"), at most 20
// characters each.
inline constexpr std::size_t module_state_name_length = 20;
extern const char* const module_state_names[tmodulestate_count];
// The display name of a state; "Unknown" for a value outside the enumeration.
const char* module_state_name(tmodulestate state);

// ---------------------------------------------------------------------------
// Input files.

// Bytes allocated for the buffer of a disk file: one read brings at most
// 32,768 bytes, followed by a zero byte.
inline constexpr std::int32_t input_buffer_capacity = 32769;
// The line table grows in steps of this many (zero-filled) entries.
inline constexpr std::int32_t line_table_growth = 512;

// A buffered, reopenable source file, or a text held in memory (a macro
// expansion, an internal snippet).  The buffer always ends with a zero byte
// after the `buffer_size` bytes read; positions are file offsets.  The line
// table maps a line number to the file offset of its first character, so
// that any line can be shown again after the file was closed.
class tinputfile : public TObject {
  QXC_CLASS(tinputfile, TObject)

  std::string path;          // directory part of the name, with its trailing separator
  std::string name;          // file-name part
  std::string include_path;  // the scanner's: the directory part of the include directive; empty at creation
  tinputfile* including_file = nullptr;  // the scanner's link to the file that included this one
  // The scanner's: the number of macro texts this text was expanded inside,
  // counting texts already left (0 for a file).
  std::int32_t macro_nesting = 0;
  bool is_memory_text = false;  // the contents are a text in memory, not a disk file
  bool end_of_file_reached = false;
  bool closed = true;
  char* buffer = nullptr;
  std::int32_t buffer_start = 0;     // file position of the first buffered byte
  std::int32_t buffer_size = 0;      // bytes in the buffer (without the final zero)
  std::int32_t buffer_capacity = input_buffer_capacity;  // bytes allocated for the buffer
  // The scanner's state while this file is not the current one: its read
  // pointer, line start offset and line number.
  char* saved_read_pointer = nullptr;
  std::int32_t saved_line_start = 0;
  std::int32_t saved_line_number = 0;
  std::int32_t* line_starts = nullptr;  // file offsets indexed by line number
  std::int32_t line_starts_size = 0;    // entries of line_starts
  std::int32_t file_index = 0;          // given by the input-file manager
  tinputfile* next = nullptr;           // the next file of the manager's chain
  std::int32_t file_time = -1;          // -1: not yet read

  tinputfile() = default;
  // Frees the buffer and the line table.
  ~tinputfile() override;
  // Closes the file when it is open (through file_close).
  void before_destruction() override;

  // The access to the file itself, implemented by the subclasses.
  virtual bool file_open(const std::string& full_name) = 0;
  virtual bool file_seek(std::int32_t position) = 0;
  // Reads at most count bytes; returns the count read.
  virtual std::int32_t read_block(void* target, std::int32_t count) = 0;
  virtual bool stream_at_end() = 0;
  virtual bool file_close() = 0;
  virtual void load_file_time() = 0;

  // Closes the file first when it is open, then opens path + name: on
  // success the buffer of buffer_capacity bytes holds a zero byte and
  // buffer_start = buffer_size = 0.  A memory text needs no opening: true
  // and nothing changes.
  bool open_for_reading();
  // A memory text loses its buffer, path and name; a disk file is closed
  // and loses its buffer, buffer_start becomes 0.  Both end closed.
  void close_and_release();
  // An open disk file is closed and loses its buffer but keeps buffer_start,
  // so that resume_file continues there.
  void suspend_file();
  // A closed disk file is reopened at buffer_start and its next buffer read
  // (false when it is not closed or cannot be opened).  A memory text moves
  // its bytes from buffer_start on to the front of the buffer; true.
  bool resume_file();
  // An open file: the next buffer will be read from that position.
  void seek_buffer(std::int32_t position);
  void set_buffer_start(std::int32_t position);
  // The next buffer of an open disk file; a memory text only reaches its end.
  void read_next_buffer();
  // The file becomes a memory text holding a copy of the text (and a zero
  // byte), at its end and closed.
  void load_from_text(const char* text, std::int32_t length);
  // Notes the file offset of a line's first character (lines below 1 are
  // ignored).
  void record_line_start(std::int32_t line, std::int32_t position);
  // The text of a line, at most 255 characters, without its line end;
  // reopens or rereads the file as needed.  Empty for a line outside the
  // table.  A line inside the table whose start was never recorded starts
  // at offset 0, so it gives the first line.
  shortstring line_text(std::int32_t line);
  // The file's modification time (seconds since 1970, -1 when absent),
  // read once.
  std::int32_t modification_time();
};

// An input file on a file stream of the compiler's stream classes.
class tdosinputfile : public tinputfile {
  QXC_CLASS(tdosinputfile, tinputfile)

  TCCustomFileStream* stream = nullptr;  // while the file is open

  // Splits the full name into path and name; closed, no buffer yet.
  explicit tdosinputfile(std::string_view full_name);
  // Frees a stream that is still open.
  ~tdosinputfile() override;

  // False when the file does not exist (tested without the directory
  // cache), when the stream reports an error or when anything throws.
  bool file_open(const std::string& full_name) override;
  bool file_seek(std::int32_t position) override;
  std::int32_t read_block(void* target, std::int32_t count) override;
  bool stream_at_end() override;
  bool file_close() override;
  void load_file_time() override;
};

// The modification time of a file through the compiler's file-time hook
// (driver/comphook.h): seconds since 1970, -1 when absent or a directory.
std::int32_t file_time_via_hook(const std::string& file_name);

// The input files of one module, numbered from 1 in the order they are
// enlisted.  Owns them.
class tinputfilemanager : public TObject {
  QXC_CLASS(tinputfilemanager, TObject)

  tinputfile* first_file = nullptr;  // the newest file; the chain runs through `next`
  std::int32_t file_count = 0;
  std::int32_t cached_index = 0;
  tinputfile* cached_file = nullptr;

  tinputfilemanager() = default;
  // Frees every file of the chain.
  ~tinputfilemanager() override;

  // Gives a disk file the next index and puts it at the front of the chain
  // and into the cache; a memory text is not enlisted (nor owned).
  void enlist_file(tinputfile* file);
  // nil when no file has that index.
  tinputfile* file_by_index(std::int32_t index);
  // Empty when no file has that index.
  std::string file_name_by_index(std::int32_t index);
  std::string file_path_by_index(std::int32_t index);
};

// ---------------------------------------------------------------------------
// The module base: a module's identity, its input files and the names of
// every file it reads or writes.

class tmodulebase : public TLinkedListItem {
  QXC_CLASS(tmodulebase, TLinkedListItem)

  std::int32_t module_index = 0;  // the module's number in source positions
  tmodulestate state = ms_registered;
  tinputfilemanager* source_files = nullptr;  // owned
  bool use_output_options = false;
  pshortstring module_name;       // upper case
  pshortstring real_module_name;  // as written
  std::string main_source;
  std::string extra_source_name;  // cleared at creation; the module classes decide its use
  std::string object_file_name;
  std::string assembler_file_name;
  std::string unit_file_name;  // the compiled-unit file
  std::string import_library_file_name;
  std::string static_library_file_name;
  std::string shared_library_file_name;
  std::string export_file_name;
  std::string map_file_name;
  std::string executable_file_name;
  std::string debug_file_name;
  std::string source_path;  // directory of the main source
  std::string output_path;  // directory of the object and compiled-unit files
  // The module's sources were found (false for a unit loaded from its
  // compiled-unit file without sources); read by the status of messages.
  bool sources_available = true;

  // Takes the next module number (1, 2, ...); state ms_registered; a new
  // input-file manager.
  explicit tmodulebase(std::string_view name);
  ~tmodulebase() override;

  // Sets the source and output directories and every derived file name from
  // the source name, the target's extensions and prefixes and, when
  // use_output_options is set, the output directory and name options.
  void derive_file_names(std::string_view source_name, bool use_output_options);
};

// The number of the module created last (16 bits); the first module takes 1.
extern std::uint16_t module_counter;

// The module counter back to its start-up value (tests).
void reset_finput_state();

}  // namespace qxc
