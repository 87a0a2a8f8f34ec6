// The assembler driver: turns the current module's assembler lists into an
// object file through the back end registered for the target's assembler,
// and the buffered text output and external-program handling that the
// assembler-text writers build on.
//
// The assembler back end `TAssembler` (names taken from the module, smartlink
// piece names and directory) with its class reference `TAssembler_class`; the
// internal assembler `TInternalAssembler` (`assemble_internal.cpp`: the lists
// to assemble, the first sizing pass with alignments at their largest and
// jumps to targets not placed yet short, further sizing passes until no
// instruction or alignment changes size (symbol definitions carry alternating
// pass numbers 1 and 3), the write pass with constants, relocated values,
// LEB128 checks (200709271), real constants and stabs (the string read with
// the assembler's backslash escapes, a stabd valued at the current address of
// the code's section), one object or one per smartlink piece into an
// archive); the external assembler `TExternalAssembler` (finding the program
// once per kind, 09005 and the switch to the script, running it, 09007/09008,
// the command line from the description's template in one pass over its
// placeholders, the pipe, the real-constant, source-line and temporary
// comments of the writers, the list items every Intel-style writer writes
// alike, `write_common_list_item`) and its buffered output
// `TExternalAssemblerOutputFile` (131,072-byte buffer, file or pipe, the
// compiled-unit file's date, a half-written file removed when writing fails);
// `target_triplet`, `smartlink_object_file_names`, `generate_module_object`
// (fatal 08001 without a back end for the target's assembler);
// `assemble_output.cpp`: the output file.
//
// Beyond the rule of output/ it includes link/cscript.h: the
// assemble-and-link script it appends to (which includes only driver/).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/aasmbase.h"
#include "driver/classes/cclasses.h"
#include "driver/pasbase.h"
#include "driver/shortstr.h"
#include "driver/systems.h"
#include "modules/entfile.h"

namespace qxc {

class TAsmList;       // codegen/aasmdata.h
class tailineinfo;    // codegen/aasmtai.h
class tai_realconst;  // codegen/aasmtai.h
class tai_stab;       // codegen/aasmtai.h
class tai_tempalloc;  // codegen/aasmtai.h
class tai_varloc;     // codegen/aasmtai.h
class tinputfile;     // driver/finput.h
enum TCutPlace : std::uint8_t;  // codegen/aasmtai.h

// ---------------------------------------------------------------------------
// The back end of one module's object output.

class TAssembler : public TObject {
  QXC_CLASS(TAssembler, TObject)

  // create_for_module: takes the file names from the current module, stores
  // the description and the smartlink flag, sets both counters to 0 and
  // empties smartlink_object_file_names.
  TAssembler(const tasminfo& description, bool smart);

  // Writes the module's object (or its smartlink pieces).
  virtual void produce_object_file() = 0;

  // Advances to the next smartlink piece, which starts at `place`: the
  // assembler and object file names become the piece's (fatal 08000 above
  // 999,999 pieces); the object name is entered into
  // smartlink_object_file_names.
  void next_smart_name(TCutPlace place);
  // Empties an existing directory of the target's object and assembler
  // files, or creates it.
  static void create_smartlink_directory(const std::string& directory);

  const tasminfo* asm_info;          // the registry's copy
  std::string smartlink_directory;   // ends with a directory separator when not empty
  shortstring module_name;           // lower case
  std::string asm_file_name;
  std::string obj_file_name;
  std::string unit_file_name;        // empty when the module has no output path
  shortstring smartlink_prefix;
  bool smart;
  std::int32_t smartlink_file_count = 0;
  std::int32_t smartlink_header_count = 0;
};

// The class reference of a back end (the registry, assembler_classes, is in
// driver/systems).
struct TAssembler_class {
  const TClassInfo* info;
  TAssembler* (*create_for_module)(const tasminfo& description, bool smart);
};

// ---------------------------------------------------------------------------
// The buffered text output of an external assembler: a file, or a pipe to
// the assembler program.

// Digits after the point of an extended value in assembler text: 21
// significant digits give back all 64 bits of an x87 extended mantissa.
inline constexpr int extended_text_digits = build_bestreal_size == 10 ? 20 : 16;

class TExternalAssembler;
class tai;  // codegen/aasmtai.h

class TExternalAssemblerOutputFile : public TObject {
  QXC_CLASS(TExternalAssemblerOutputFile, TObject)

  static constexpr std::uint32_t buffer_size = 0x20000;

  explicit TExternalAssemblerOutputFile(TExternalAssembler* owner);
  // Closes a file or pipe left open (without waiting for a verdict).
  ~TExternalAssemblerOutputFile() override;

  // Deletes the assembler file after a successful run (or leaves that to
  // the script, or keeps it with cs_asm_leave).
  virtual void remove_assembler_file();
  // The host's line ending (the target's when linking on the target).
  virtual void write_line_ending();

  void write_char(char c) { append_to_buffer(&c, 1); }
  void write_text(const shortstring& text) { append_to_buffer(text.data(), static_cast<std::size_t>(text.length())); }
  // Nothing for an empty text.
  void write_long_text(std::string_view text) {
    if (!text.empty()) append_to_buffer(text.data(), text.size());
  }
  void write_c_text(const char* text);
  void write_char_line(char c);
  void write_text_line(const shortstring& text);
  void write_long_text_line(std::string_view text);

  // Remembers the byte total; nothing_written_since_mark tells whether it is
  // still the same.
  void mark_position();
  bool nothing_written_since_mark() const;

  // Creates the assembler file or starts the piped assembler (advancing to
  // the next smartlink piece first with smartlinking).
  void open_output(TCutPlace place);
  // Flushes, then closes the file (giving it the compiled-unit file's date)
  // or waits for the piped assembler.
  void close_output();
  // Writes the waiting bytes; a failed write sets io_error.
  void flush();
  // After a failure while writing: closes the output without running
  // anything on it and deletes a half-written assembler file.
  void abandon_output();

  TExternalAssembler* owner;
  std::uint32_t bytes_written = 0;
  std::uint32_t marked_bytes = 0;
  std::uint32_t buffered_count = 0;
  std::unique_ptr<char[]> buffer;
  std::FILE* output = nullptr;
  bool output_is_pipe = false;
  bool io_error = false;

 private:
  // Every text goes through here, a few times per line of the file: the
  // text that fits below the buffer's last byte is copied in line.
  void append_to_buffer(const char* data, std::size_t count) {
    if (count <= buffer_size - 1 - buffered_count) {
      std::memcpy(buffer.get() + buffered_count, data, count);
      buffered_count += static_cast<std::uint32_t>(count);
      bytes_written += static_cast<std::uint32_t>(count);
      return;
    }
    append_to_buffer_in_pieces(data, count);
  }
  void append_to_buffer_in_pieces(const char* data, std::size_t count);
  void close_stream(bool wait_for_assembler);
};

// ---------------------------------------------------------------------------
// The back end that writes assembler text and runs an external assembler on
// it.  The text writers derive from it and implement write_assembler_file.

class TExternalAssembler : public TAssembler {
  QXC_CLASS(TExternalAssembler, TAssembler)

  // create_for_module: the output file is made by create_output_file (in
  // after_construction, so that a writer's own output class is honoured),
  // owned.
  TExternalAssembler(const tasminfo& description, bool smart);
  // create_with_output_file: with smartlinking the smartlink directory is
  // the assembler file name with the target's smartlink extension, prepared
  // at once.
  TExternalAssembler(const tasminfo& description, TExternalAssemblerOutputFile* output_file, bool owns_output,
                     bool smart);
  ~TExternalAssembler() override;
  void after_construction() override;

  // Opens the output, lets the writer write every list, closes the output
  // and, unless a write failed, runs the assembler.
  void produce_object_file() override;

  // "0d" and the value.
  virtual std::string single_to_text(float value);
  virtual std::string double_to_text(double value);
  // An extended value with every digit it needs to be read back exactly.
  virtual std::string extended_to_text(bestreal value);
  virtual TExternalAssemblerOutputFile* create_output_file();
  // False when assembling failed (one error counted).
  virtual bool run_assembler();
  virtual void write_list(TAsmList* list) { (void)list; }
  virtual void write_assembler_file() {}
  // The description's command template with its placeholders replaced.
  virtual std::string build_command_line();

  bool uses_pipe() const;
  // The path of the assembler program (searched once per assembler kind).
  std::string find_assembler_program();
  // Runs the assembler or, with cs_asm_extern, adds it to the script.
  bool call_assembler(const std::string& program, const std::string& command_line);

  // A real constant as a byte directive, with a comment showing the value.
  void write_real_const_as_bytes(const tai_realconst& item, const shortstring& directive, bool with_comment);
  // The source file and line of an item as comments, each line once.
  void write_source_line_comment(const tailineinfo& item);
  // "Temp offset,size allocated/released".
  void write_temp_comment(const tai_tempalloc& item);
  // "Var name located in register r" (or "high:low"), a comment: the
  // assembler would reject the bare text.  The dialect names the registers.
  void write_register_variable_comment(const tai_varloc& item, shortstring (*register_name)(std::uint32_t));
  // The items a writer of Intel-style text writes as every other does:
  // comments, the notes of temporaries (with cs_asm_tempalloc), the markers
  // that switch line information off and on (counted in
  // `no_line_info_depth`) and the kinds that write nothing; false for any
  // other item.
  bool write_common_list_item(tai* item, int& no_line_info_depth);

  TExternalAssemblerOutputFile* writer = nullptr;
  bool owns_writer = false;
  std::int32_t last_source_line = -1;
  std::uint16_t last_source_column = 0;
  std::uint16_t last_file_index = 0;
  std::uint16_t last_module_index = 0;
  tinputfile* last_input_file = nullptr;  // not owned
  TAsmSectiontype last_section_type = sec_none;
};

// A source line for a comment: blanks and tabs cut at both ends, every
// character outside ' '..'~' replaced by '.'.
std::string fix_source_line_text(std::string_view line);

// ---------------------------------------------------------------------------
// The internal assembler: the module's lists turned into object data and
// written by an object-file format without assembler text.  The formats
// derive from it and name their object output and archive writer.

class TObjData;              // output/ogbase.h
class TObjSymbol;            // output/ogbase.h
class TObjOutput;            // output/ogbase.h
struct TObjOutput_class;     // output/ogbase.h
struct tobjectwriter_class;  // output/owbase.h

class TInternalAssembler : public TAssembler {
  QXC_CLASS(TInternalAssembler, TAssembler)

  TInternalAssembler(const tasminfo& description, bool smart);
  ~TInternalAssembler() override;

  // Selects the lists and writes one object, or the smartlink pieces.
  void produce_object_file() override;

  // Moves on to the first item of the next list while the item is nil;
  // false when the last list is done.
  bool advance_to_next_list(tai*& item);
  // The three passes over the items from `item` on: sizes at their
  // largest, final sizes, bytes and relocations.  Each stops at the end of
  // the lists or, smartlinking, at a cut item, which it returns.
  tai* size_pass(tai* item);
  tai* address_pass(tai* item);
  tai* write_pass(tai* item);
  // The symbol item's object symbol refers indirectly to the named one.
  bool set_indirect_symbol(tai* item, const std::string& name);
  // One stabs record from its text (passes 1 and 2).
  void convert_stab(const tai_stab* stab);

  void write_single_object();
  void write_smartlink_objects();
  // The passes over one object (all lists) or one smartlink piece (from
  // `first` to its cut item): the first sizing pass, the further sizing
  // passes until no instruction or alignment changes size, the write pass.
  // False when errors were counted; `stop` is where the write pass ended.
  bool run_passes(tai* first, bool all_lists, TAsmSectiontype start_type, const std::string& start_name,
                  TAsmSectionOrder start_order, bool open_before_writing, tai*& stop);

  const TObjOutput_class* object_output_class = nullptr;
  const tobjectwriter_class* archive_writer_class = nullptr;
  std::vector<TAsmList*> lists;
  std::size_t current_list_index = 0;  // 1-based, 0 before the first
  TAsmList* current_list = nullptr;
  TObjData* object_data = nullptr;      // owned
  TObjOutput* object_output = nullptr;  // owned

 private:
  void select_cpu_type(const std::string& name);
  std::int64_t parse_stab_value(const char* text, TObjSymbol*& symbol);
  tai* walk(tai* (TInternalAssembler::*pass)(tai*), tai* first, bool all_lists);
  // The sizes of the instructions and alignments in the last sizing pass.
  std::vector<std::int32_t> pass_sizes_;
};

// ---------------------------------------------------------------------------
// Unit globals.

// The assembler program found last and the kind it was searched for.
extern std::string last_assembler_path;
extern tasm last_assembler_search_kind;
extern bool assembler_searched;
// The object files of the smartlink pieces, for the linker.
extern TCmdStrList smartlink_object_file_names;

// The triplet that replaces $TRIPLET: processor, vendor and system, environment.
std::string target_triplet();
std::string target_triplet_processor_part();

// Writes the current module's object file (a smart-linked library's pieces
// with `smart`); without a back end for the current assembler, fatal 08001.
void generate_module_object(bool smart);

// Back to the start-up state (tests).
void reset_assemble_state();
void assemble_finalisation();

}  // namespace qxc
