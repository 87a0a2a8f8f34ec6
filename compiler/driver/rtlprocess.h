// The process services of the language runtime that the compiler is built
// on: the program's parameters, the exit-procedure chain, and run-time errors
// with the handlers that turn fatal conditions (stack overflow, memory
// exhaustion, faults) into them.  See "Run-time errors" in docs/conventions.md.
//
// The runtime's process services: parameters, the exit-procedure chain,
// run-time errors, the handlers of stack overflow, faults and memory
// exhaustion, the main block on a thread with a large stack
// (`run_main_block`, `main_block_stack_size`; see conventions, "Run-time
// errors").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qxc {

// ---------------------------------------------------------------------------
// Parameters of the process.

// Recorded by the main program before anything else runs.
void set_process_parameters(int argc, char** argv);
// The number of parameters after the program name.
std::int32_t param_count();
// Parameter `index`; 0 is the program as it was started; empty outside the range.
std::string param_str(std::int32_t index);

// ---------------------------------------------------------------------------
// Run-time error codes.

inline constexpr std::int32_t rte_file_read_error = 100;
inline constexpr std::int32_t rte_file_write_error = 101;
inline constexpr std::int32_t rte_division_by_zero = 200;
inline constexpr std::int32_t rte_stack_overflow = 202;
inline constexpr std::int32_t rte_heap_overflow = 203;
inline constexpr std::int32_t rte_abstract_method = 211;
inline constexpr std::int32_t rte_access_violation = 216;
inline constexpr std::int32_t rte_unhandled_exception = 217;

// ---------------------------------------------------------------------------
// The end of the program.

using texitprocedure = void (*)();

// The head of the exit-procedure chain.  At the end of the program the
// runtime takes the head, clears it and calls it, until the chain is empty; an
// exit procedure that was installed over another puts that one back first.
extern texitprocedure exit_procedure;
// The exit code of the program.
extern std::int32_t exit_code;
// Not nil while the program ends through a run-time error: where it happened
// (an address, or a marker for errors without one).  An exit procedure that
// reports the error itself clears it, so that the runtime writes no report
// of its own.
extern const void* error_address;

// The unit finalisations of the main program's start-up list; run after the
// exit procedures.
void set_unit_finalisation_procedure(void (*finalise)());

// Ends the program through run-time error `code`: no further compiler code
// runs; the exit procedures and the unit finalisations are called and the
// process ends with `code` as exit code.
[[noreturn]] void run_time_error(std::int32_t code);

// The stack of the thread that runs the main block.  The compiler's readers
// and passes recurse along the source's nesting and its expression trees, so
// that the nesting limits of the parser (parsetokens.h) are set for this
// stack; it is reserved, not used, up front.
inline constexpr std::size_t main_block_stack_size = std::size_t{512} << 20;

// Runs the main block on a thread of its own with a stack of `stack_size`
// bytes (on the calling thread when no such thread can be made) and ends the
// program: an exception that escapes the block is run-time error 217, a
// stack overflow of that thread 202.  Returns the exit code for the process.
std::int32_t run_main_block(std::int32_t (*block)(), std::size_t stack_size = main_block_stack_size);

// The end of the program in every case: when standard output or standard
// error could not be written, run-time error 101 (unless another one is
// under way); then the exit procedures, the unit finalisations, the
// runtime's own report when `error_address` is still set (on standard
// error), and both flushed again (exit code 101 when that fails after a
// normal end).  Returns `exit_code`.
std::int32_t finish_program();

// ---------------------------------------------------------------------------
// Fatal conditions.

// Installs the handlers that turn fatal conditions into run-time errors:
// SIGSEGV and SIGBUS on an alternate signal stack (202 when the faulting
// address lies in or just below the stack of the thread that runs the
// compilation, else 216), SIGFPE (200), and
// the new-handler (below).  Run by the main program at start-up.
void install_run_time_error_handlers();
void remove_run_time_error_handlers();

// The new-handler.  The first time memory runs out it frees a reserve block
// kept for this moment and throws std::bad_alloc, so that the compilation
// ends in an orderly way with memory to report it; when it runs out again it
// is run-time error 203.
void out_of_memory_handler();

// Back to the start-up values (tests): empty chain, exit code 0, no error,
// reserve block allocated again when the handlers are installed.
void reset_rtlprocess_state();

}  // namespace qxc
