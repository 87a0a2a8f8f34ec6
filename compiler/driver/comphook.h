// Compiler hooks and the exceptions that end a compilation: the replaceable
// procedures through which the compiler reports progress and messages, and
// their console defaults.
//
// The exceptions that end a compilation (`ECompilerAbort`,
// `ECompilerAbortSilent`, `EControlCAbort`), the replaceable hooks with their
// console defaults, the level prefixes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/pasbase.h"
#include "driver/shortstr.h"

namespace qxc {

class tinputfile;  // an input file of the finput unit

// Raised by the SIGINT handling at the next safe point.
class EControlCAbort : public Exception {
 public:
  EControlCAbort() : Exception("Ctrl-C Signaled!") {}
};

// Raised by fatal messages, the error limit and internal errors.
class ECompilerAbort : public Exception {
 public:
  ECompilerAbort() : Exception("Compilation Aborted") {}
};

// Raised by callers that have already reported everything.
class ECompilerAbortSilent : public Exception {
 public:
  ECompilerAbortSilent() : Exception("Compilation Aborted") {}
};

// ---------------------------------------------------------------------------
// Hook types.  The level flags are the vl_* bits of messageout.h.

using tstatusfunction = bool (*)();                                      // true: stop
using tcommentfunction = bool (*)(std::uint32_t level, const std::string& text);  // true: stop
using tinternalerrorfunction = bool (*)(std::int32_t code);
using tcheckverbosityfunction = bool (*)(std::uint32_t level);
using tsymbolinformationproc = void (*)();
using topeninputfilefunction = tinputfile* (*)(const std::string& file_name);
// Modification time of a file, -1 when it does not exist or is a directory.
using tfiletimefunction = std::int32_t (*)(const std::string& file_name);

// The hooks, each initially its default below.
extern tstatusfunction status_hook;                     // write_status_line
extern tcommentfunction comment_hook;                   // write_comment
extern tinternalerrorfunction internal_error_hook;      // write_internal_error
extern tcheckverbosityfunction check_verbosity_hook;    // level_wanted
extern tsymbolinformationproc symbol_info_start_hook;   // no_symbol_information
extern tsymbolinformationproc symbol_info_end_hook;     // no_symbol_information
extern tsymbolinformationproc symbol_info_extract_hook; // no_symbol_information
extern topeninputfilefunction open_input_file_hook;     // open_input_file_default
extern tfiletimefunction file_time_hook;                // file_age
// Called once when a top-level compilation ends without errors; the
// program and package compilers may replace it.
using tendofcompilationproc = void (*)();
extern tendofcompilationproc end_of_compilation_hook;   // no_end_of_compilation

// Never set by the command-line compiler; read by the module compiler.
extern bool keep_symbol_information;

// Seconds since local midnight at the start of the compilation; the compile
// entry sets it, the time stamps of write_comment count from it.
extern double start_time;

// The level prefixes; load_level_prefixes (messageout) puts the texts of
// messages 01012 to 01016 into them.
extern sstring<20> fatal_prefix;
extern sstring<20> error_prefix;
extern sstring<20> warning_prefix;
extern sstring<20> note_prefix;
extern sstring<20> hint_prefix;

// ---------------------------------------------------------------------------
// The defaults.

// End-of-compilation hook: nothing.
void no_end_of_compilation();

// Status hook: under vl_status, every 100 lines (and at the first compiled
// line) writes the line number and the heap use "<used>/<size> Kb Used".
bool write_status_line();
// Comment hook: formats position, level prefix and time stamp and writes the
// line to standard error, the redirect file or standard output, and to the
// report file when that is open.  Always false.
bool write_comment(std::uint32_t level, const std::string& text);
// Internal-error hook: "Internal error <code>" to the comment hook as a fatal
// message with line info; true.
bool write_internal_error(std::int32_t code);
// Check-verbosity hook: true when the report file is open, or when the level
// is non-zero and every level bit of it is enabled.
bool level_wanted(std::uint32_t level);
// Start, end and extract hooks: nothing.
void no_symbol_information();
// Open-input-file hook: a disk input file for the name.  The input-file
// classes come with the finput unit; until then no file is created (nil).
tinputfile* open_input_file_default(const std::string& file_name);
// File-time hook: the file's modification time in seconds, -1 when absent or
// a directory.
std::int32_t file_age(const std::string& file_name);

// The name in lower case (unless host file names are case-sensitive or
// case-aware) with every backslash turned into "/".
shortstring gcc_file_name(std::string_view name);
// The name unchanged.
shortstring keep_name_unchanged(std::string_view name);

// Puts the hooks, prefixes and variables back to their start-up values.
void reset_comphook_state();

}  // namespace qxc
