// Message output: every numbered diagnostic of the compiler goes through the
// emit routines here.  The unit keeps the compiler status record (position
// names, counters, switches, output files), applies the verbosity letters,
// the per-message states and the error limit, and provides the internal-error
// entry of the consistency checks.
//
// `TCompilerStatus`, verbosity levels and letters, the emit routines (plain,
// positioned, guarded), counting and the error limit, message-state changes,
// redirection and the report file, `report_internal_error`.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "driver/finput.h"
#include "driver/msgidx.h"
#include "driver/msgtable.h"
#include "driver/pasbase.h"
#include "driver/shortstr.h"

namespace qxc {

// ---------------------------------------------------------------------------
// Verbosity level bits: the level flags of a message and the enabled levels.

inline constexpr std::uint32_t vl_none = 0;
inline constexpr std::uint32_t vl_fatal = 0x1;
inline constexpr std::uint32_t vl_error = 0x2;
inline constexpr std::uint32_t vl_normal = 0x4;
inline constexpr std::uint32_t vl_warning = 0x8;
inline constexpr std::uint32_t vl_note = 0x10;
inline constexpr std::uint32_t vl_hint = 0x20;
inline constexpr std::uint32_t vl_line_info_mask = 0xFFF;  // levels that get the position
inline constexpr std::uint32_t vl_info = 0x1000;
inline constexpr std::uint32_t vl_status = 0x2000;
inline constexpr std::uint32_t vl_used = 0x4000;
inline constexpr std::uint32_t vl_tried = 0x8000;
inline constexpr std::uint32_t vl_conditional = 0x10000;
inline constexpr std::uint32_t vl_debug = 0x20000;
inline constexpr std::uint32_t vl_executable = 0x40000;
inline constexpr std::uint32_t vl_timestamps = 0x80000;
inline constexpr std::uint32_t vl_level_mask = 0x0FFFFFFF;
inline constexpr std::uint32_t vl_all = vl_level_mask;
inline constexpr std::uint32_t vl_line_info = 0x10000000;  // flag: add the source position
inline constexpr std::uint32_t vl_default = 7;              // fatal, error and normal

// ---------------------------------------------------------------------------
// The status record.  Its start-up value is the one init_messages gives it.

struct TCompilerStatus {
  shortstring current_module;       // upper-cased name of the module of the position
  shortstring current_unit_file;    // its compiled-unit file
  shortstring current_source_path;  // directory of the current source, absolute
  shortstring current_source;       // name of the current source file
  std::int32_t current_line = 0;
  std::int32_t current_column = 0;
  sstring<20> current_module_state;
  std::int32_t compiled_lines = 0;
  std::int32_t error_count = 0;
  std::int32_t warning_count = 0;
  std::int32_t note_count = 0;
  std::int32_t hint_count = 0;
  std::int64_t code_size = -1;  // -1: unknown
  std::int64_t data_size = -1;
  bool is_executable = false;
  bool is_package = false;
  bool is_library = false;
  bool show_message_numbers = false;
  std::uint32_t verbosity = vl_default;
  std::int32_t max_error_count = 50;
  bool warnings_as_errors = false;
  bool notes_as_errors = false;
  bool hints_as_errors = false;
  bool error_limit_reported = false;
  bool use_stderr = false;
  bool use_redirect = false;
  bool use_report_file = false;
  bool gcc_style_output = false;
  bool sources_available = false;
  bool print_source_path = false;
  std::FILE* redirect_file = nullptr;
  std::FILE* report_file = nullptr;
};

extern TCompilerStatus compiler_status;

// The table in use, from init_messages to done_messages.
extern TMessage* message_table;

extern std::int32_t last_status_module_index;
extern std::int32_t last_status_file_index;

// The name of the report file, in the current directory.
inline constexpr const char* report_file_name = "kzrdebug.txt";

// ---------------------------------------------------------------------------
// Per-message state changes: the list that the settings carry and that the
// switch directives build.

struct tmessagestaterecord {
  tmessagestaterecord* next = nullptr;
  std::int32_t number = 0;
  tmsgstate state = ms_on;
};
using pmessagestaterecord = tmessagestaterecord*;

// ---------------------------------------------------------------------------
// Services of other units that this one calls through a variable, because
// those units build on it.

// What update_status needs to know about the module with a given index and
// one of its input files.
struct tstatusmoduleinfo {
  shortstring module_name;      // upper-cased
  shortstring unit_file_name;   // compiled-unit file
  sstring<20> state_name;
  shortstring source_name;      // name of the input file with the index
  shortstring source_path;      // its directory
  bool sources_available = false;
};
// True (and the record filled) when a module with that index exists and has
// an input-file manager.  Installed by the module unit; nil: no module.
using tstatusmodulelookup = bool (*)(std::int32_t module_index, std::int32_t file_index,
                                     tstatusmoduleinfo& info);
extern tstatusmodulelookup status_module_lookup;

// Records a message-state change in the pending switches of the scanner
// (the verbosity letter M does it).  Installed by the local-switch unit; nil:
// nothing is recorded.
using tpendingmessagestaterecorder = void (*)(std::int32_t number, tmsgstate state);
extern tpendingmessagestaterecorder pending_message_state_recorder;

// ---------------------------------------------------------------------------
// Emit routines.  All look the message up in the table, count and filter it
// by its level letters and hand it to the comment hook.  With a queue
// callback, a message that is not shown goes to the callback instead.
// They take the named message numbers of driver/msgidx.h only, so that a
// message without a row in the table does not build; a number read at run
// time goes through message_number_of first.

using tmsgqueueevent = method<void(const std::string& text, std::uint32_t level, std::int32_t number)>;

void emit_message(tmsgnumber number, const tmsgqueueevent& onqueue = {});
void emit_message1(tmsgnumber number, std::string_view a1, const tmsgqueueevent& onqueue = {});
void emit_message2(tmsgnumber number, std::string_view a1, std::string_view a2,
                   const tmsgqueueevent& onqueue = {});
void emit_message3(tmsgnumber number, std::string_view a1, std::string_view a2, std::string_view a3,
                   const tmsgqueueevent& onqueue = {});
void emit_message4(tmsgnumber number, std::string_view a1, std::string_view a2, std::string_view a3,
                   std::string_view a4, const tmsgqueueevent& onqueue = {});

// At a given position: the global current position is set to it for the
// message and restored afterwards (not when the message raises).
void emit_message_at(const tfileposinfo& pos, tmsgnumber number, const tmsgqueueevent& onqueue = {});
void emit_message1_at(const tfileposinfo& pos, tmsgnumber number, std::string_view a1,
                      const tmsgqueueevent& onqueue = {});
void emit_message2_at(const tfileposinfo& pos, tmsgnumber number, std::string_view a1, std::string_view a2,
                      const tmsgqueueevent& onqueue = {});
void emit_message3_at(const tfileposinfo& pos, tmsgnumber number, std::string_view a1, std::string_view a2,
                      std::string_view a3, const tmsgqueueevent& onqueue = {});
void emit_message4_at(const tfileposinfo& pos, tmsgnumber number, std::string_view a1, std::string_view a2,
                      std::string_view a3, std::string_view a4, const tmsgqueueevent& onqueue = {});

// Guarded: nothing while error_already_reported is set; afterwards that flag
// tells whether the error counter changed (the bool forms return it).
bool emit_message_guarded(tmsgnumber number, const tmsgqueueevent& onqueue = {});
void emit_message1_guarded(tmsgnumber number, std::string_view a1, const tmsgqueueevent& onqueue = {});
void emit_message2_guarded(tmsgnumber number, std::string_view a1, std::string_view a2,
                           const tmsgqueueevent& onqueue = {});
void emit_message3_guarded(tmsgnumber number, std::string_view a1, std::string_view a2, std::string_view a3,
                           const tmsgqueueevent& onqueue = {});
bool emit_message_at_guarded(const tfileposinfo& pos, tmsgnumber number, const tmsgqueueevent& onqueue = {});
bool emit_message1_at_guarded(const tfileposinfo& pos, tmsgnumber number, std::string_view a1,
                              const tmsgqueueevent& onqueue = {});
void emit_message2_at_guarded(const tfileposinfo& pos, tmsgnumber number, std::string_view a1,
                              std::string_view a2, const tmsgqueueevent& onqueue = {});
void emit_message3_at_guarded(const tfileposinfo& pos, tmsgnumber number, std::string_view a1,
                              std::string_view a2, std::string_view a3, const tmsgqueueevent& onqueue = {});

// The common tail: text is the table text with its arguments filled in, still
// beginning with its level letters and "_".
void emit_message_text(std::string text, tmsgnumber number, const tmsgqueueevent& onqueue = {});

// The table text of the number without arguments and without emitting it.
std::string message_text(tmsgnumber number);
// The checked conversion of a number read at run time (an option, a
// directive): true, with number set, when the table in use has a text for
// value; false for every other value, which has no message to show or to
// switch.
bool message_number_of(std::int64_t value, tmsgnumber& number);
// Emits a finished text at the given level (no table, no level letters).
void report_message_text(std::uint32_t level, std::string text);

// Reports an internal consistency failure with its code and aborts the
// compilation with ECompilerAbort.  While an abort unwinds or is being
// handled (the clean-up of a handler that passes it on), or after clean-up
// stopped a fault, it only raises: the first report stands.  Messages
// emitted while an abort unwinds are dropped likewise.
[[noreturn]] void report_internal_error(std::int32_t code);

std::int32_t current_error_count();
void count_one_error();

// Asks the check-verbosity hook.
bool verbosity_level_enabled(std::uint32_t level);
// update_status, then the status hook; ECompilerAbort when it asks to stop.
void check_for_abort_request();
// Ends the compilation with ECompilerAbort when clean-up stopped a fault
// (`fault_in_clean_up`, pasbase) since the last safe point.
void raise_abort_after_clean_up_fault();
// Takes line, column and the module and file names of the global current
// position into the status record.
void update_status();

// ---------------------------------------------------------------------------
// Options and settings.

// The -v letters (or a whole number); false when an M list fails.
bool apply_verbosity_letters(std::string_view text);
// The error-limit option: a number and the letters W, N, H (with "-": off).
void apply_error_limit_option(std::string_view text);
// The comma-separated message numbers after the first `position` characters
// of text get the state; position moves past the end of text.
bool apply_message_number_list(std::string_view text, std::size_t& position, tmsgstate state);
bool message_state_change(std::int32_t number, tmsgstate state);
// Resets every local change, then applies the list in order.
void apply_message_state_list(pmessagestaterecord list);
void dispose_message_state_list(pmessagestaterecord& head);
std::uint8_t message_state_of(std::int32_t number);

// ---------------------------------------------------------------------------
// Output files and message files.

// Appends shown messages to the file (created when missing); false when it
// cannot be opened, and messages keep their way.
bool set_redirect_file(const std::string& file_name);
// Opens the report file (kzrdebug.txt) for appending and writes its head line.
void open_report_file();
// Closes the redirect and report files; one that could not be written is
// run-time error 101.
void close_message_files();
void flush_message_destination();

// Loads a message file over the built-in texts; the built-in table again when
// it fails.
void load_message_file(const std::string& file_name);
// Loads pending_message_file (globals) when it is set, and clears it.
void load_pending_message_file();
// The level prefixes from messages 01012 to 01016.
void load_level_prefixes();

// Creates the message table from the built-in block and resets the status
// record; writes "Fatal: MsgIdx Wrong" and ends the process with exit code 3
// when the table cannot be created.
void init_messages();
void done_messages();

// Unit initialisation and finalisation.
void messageout_initialisation();
void messageout_finalisation();

// Frees the table, closes the files and puts the unit's globals back to their
// start-up values (the table is not created).
void reset_messageout_state();

}  // namespace qxc
