// The compile entry: start-up and shutdown of the compiler around one
// compilation, the mapping of every abort to its final message and exit code,
// the statistics line, and the exit procedure for run-time errors.
//
// `run_compiler` with `init_compiler`/`done_compiler` (which also installs
// the message output's module lookup and code-page conversion), the final
// message of every abort, the statistics line, floating-point masking,
// `report_runtime_error_on_exit`; `compile_main_module` is the compile step
// that tests replace.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "driver/msgidx.h"
#include "driver/rtlprocess.h"
#include "driver/shortstr.h"

namespace qxc {

class TCmdStrList;

// Set at the end of the first half of init_compiler, cleared by done_compiler.
extern bool compiler_initialised;
// Set once the option-dependent services exist; done_compiler tears them down.
extern bool compiler_ready_after_options;
// The broken-down local time from which start_time (comphook) was computed.
extern std::tm start_local_time;

// The exit procedure that report_runtime_error_on_exit replaced.
extern texitprocedure previous_exit_procedure;

// The compile step of run_compiler: compiles the main source file.  Initially
// compile_module_from_file; tests put their own step here.
using tcompilemainmodule = void (*)(const std::string& file_name);
extern tcompilemainmodule compile_main_module;

// The exit procedure of the main program: puts previous_exit_procedure back;
// when the program ends through a run-time error, writes the text of errors
// 100, 101, 202 and 203 (and clears error_address for them when the text
// could be written), then in every
// such case "Compilation aborted " with current_source_file_name, ":" and the
// line of the global current position.
void report_runtime_error_on_exit();

// Seconds since local midnight: hour x 3600 + minute x 60 + second +
// millisecond / 1000, summed in single precision.
double real_time_seconds();
double seconds_of_day(std::int32_t hour, std::int32_t minute, std::int32_t second, std::int32_t millisecond);

// Start-up and shutdown of the compiler; init_compiler first shuts a running
// compiler down.
void init_compiler(const std::string& command);
void done_compiler();

// One compilation from start-up to shutdown.  Every abort ends in its message
// (see the handlers); an exception of another kind is reported and raised
// again.  Returns 1 when an error was counted, else 0.
std::int32_t run_compiler(const std::string& command);

// Emits the message once with each string of the list, in list order.
void write_path_list(tmsgnumber message_number, const TCmdStrList& list);

// The statistics of a compilation without errors.
// The elapsed time with one decimal ("3.0" for 2.96 seconds); a negative
// time (the run crossed midnight) gets a day added first.
sstring<20> elapsed_time_text(double elapsed);
// ", <code> bytes code, <data> bytes data" with the texts of messages 01019
// and 01020; empty when the code size is unknown (-1).
sstring<64> code_size_text(std::int64_t code_size, std::int64_t data_size);
// Message 01008 with the compiled lines, the time and the sizes, then the
// warning, hint and note counts that are non-zero and whose level is shown.
void emit_compile_statistics(double elapsed);

// Every global of the unit back to its start-up value (tests).
void reset_compileentry_state();

}  // namespace qxc
