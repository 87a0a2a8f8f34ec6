// The runtime's process services: parameters, the exit-procedure chain,
// run-time errors and the handlers of fatal conditions.
#include "driver/rtlprocess.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

namespace qxc {

texitprocedure exit_procedure = nullptr;
std::int32_t exit_code = 0;
const void* error_address = nullptr;

namespace {

std::vector<std::string> process_parameters;

void (*unit_finalisation)() = nullptr;
bool finishing = false;
// The text of an exception that escaped the main block, for the runtime's report.
std::string unhandled_exception_text;

// A marker for run-time errors that have no code address.
const char no_address_marker = 0;

// Memory kept back for the orderly end after memory ran out.
constexpr std::size_t reserve_size = 256 * 1024;
void* reserve_block = nullptr;
bool handlers_installed = false;

// The alternate signal stack of the main thread and the bounds of the stack
// that the compilation runs on (the main thread's, or that of the thread of
// the main block while it runs).
constexpr std::size_t alternate_stack_size = 64 * 1024;
void* alternate_stack = nullptr;
std::uintptr_t main_stack_low = 0;
std::uintptr_t main_stack_high = 0;
// A fault this far below the lowest stack address still counts as a stack
// overflow: the guard area and the frame that ran into it.  The thread of
// the main block has a guard area of this size, so that no frame steps over
// it into other memory.
constexpr std::uintptr_t stack_guard_margin = 1024 * 1024;

struct saved_action {
  int signal_number;
  struct sigaction action;
};
saved_action previous_actions[] = {{SIGSEGV, {}}, {SIGBUS, {}}, {SIGFPE, {}}};
std::new_handler previous_new_handler = nullptr;

void write_runtime_report() {
  if (error_address == nullptr) return;
  if (exit_code == rte_unhandled_exception && !unhandled_exception_text.empty())
    std::fprintf(stderr, "Runtime error %d: unhandled exception: %s\n", static_cast<int>(exit_code),
                 unhandled_exception_text.c_str());
  else
    std::fprintf(stderr, "Runtime error %d\n", static_cast<int>(exit_code));
}

// Flushes standard output and standard error; false when either of them
// could not be written (now or by an earlier write).
bool standard_output_written() {
  bool out = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  bool err = std::fflush(stderr) == 0 && std::ferror(stderr) == 0;
  return out && err;
}

// Ends the process after a run-time error.  Output of stdio is flushed here;
// from a signal handler that is not async-signal-safe, but the process is
// ending anyway and losing the messages already written would be worse.
[[noreturn]] void end_process_with_error(std::int32_t code, const void* address) {
  if (finishing) {
    // A run-time error while the program was already ending: stop at once.
    std::fflush(nullptr);
    std::_Exit(code);
  }
  exit_code = code;
  error_address = address != nullptr ? address : &no_address_marker;
  std::int32_t result = finish_program();
  std::fflush(nullptr);
  std::_Exit(result);
}

// Gives the calling thread an alternate signal stack of its own (the
// handlers run on it); false when there is no memory for it.  The stack
// it had before goes to `previous` when that is given.
bool install_alternate_stack(void* memory, stack_t* previous = nullptr) {
  if (memory == nullptr) return false;
  stack_t stack;
  std::memset(&stack, 0, sizeof stack);
  stack.ss_sp = memory;
  stack.ss_size = alternate_stack_size;
  return sigaltstack(&stack, previous) == 0;
}

void read_main_stack_bounds() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
  void* low = nullptr;
  std::size_t size = 0;
  if (pthread_attr_getstack(&attributes, &low, &size) == 0) {
    main_stack_low = reinterpret_cast<std::uintptr_t>(low);
    main_stack_high = main_stack_low + size;
  }
  pthread_attr_destroy(&attributes);
}

bool is_stack_address(const void* address) {
  std::uintptr_t a = reinterpret_cast<std::uintptr_t>(address);
  if (main_stack_high == 0) return false;
  std::uintptr_t low = main_stack_low > stack_guard_margin ? main_stack_low - stack_guard_margin : 0;
  return a >= low && a < main_stack_high;
}

void fatal_signal_handler(int signal_number, siginfo_t* info, void*) {
  const void* address = info != nullptr ? info->si_addr : nullptr;
  std::int32_t code = rte_access_violation;
  if (signal_number == SIGFPE)
    code = rte_division_by_zero;
  else if (signal_number == SIGSEGV && is_stack_address(address))
    code = rte_stack_overflow;
  end_process_with_error(code, address);
}

}  // namespace

// ---------------------------------------------------------------------------
// Parameters.

void set_process_parameters(int argc, char** argv) {
  process_parameters.assign(argv, argv + argc);
}

std::int32_t param_count() {
  return process_parameters.empty() ? 0 : static_cast<std::int32_t>(process_parameters.size()) - 1;
}

std::string param_str(std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= process_parameters.size()) return std::string();
  return process_parameters[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------------------
// The end of the program.

void set_unit_finalisation_procedure(void (*finalise)()) { unit_finalisation = finalise; }

void run_time_error(std::int32_t code) { end_process_with_error(code, __builtin_return_address(0)); }

namespace {

void run_block_catching(std::int32_t (*block)()) {
  try {
    exit_code = block();
  } catch (const std::exception& e) {
    unhandled_exception_text = e.what();
    exit_code = rte_unhandled_exception;
    error_address = &no_address_marker;
  } catch (...) {
    exit_code = rte_unhandled_exception;
    error_address = &no_address_marker;
  }
}

struct tmainblockthread {
  std::int32_t (*block)();
  void* alternate_stack;
};

void* main_block_thread(void* data) {
  auto* run = static_cast<tmainblockthread*>(data);
  // The thread gives back the alternate stack it was started with before it
  // ends: its memory is freed after the join, and whatever set up the
  // earlier one (a sanitizer's run time) releases that one itself.
  stack_t previous;
  std::memset(&previous, 0, sizeof previous);
  const bool installed = install_alternate_stack(run->alternate_stack, &previous);
  read_main_stack_bounds();
  run_block_catching(run->block);
  if (installed) sigaltstack(&previous, nullptr);
  return nullptr;
}

}  // namespace

std::int32_t run_main_block(std::int32_t (*block)(), std::size_t stack_size) {
#if defined(__GLIBC__)
  // The block's thread allocates from the process's main heap, which grows
  // in large steps, rather than from a heap of its own, which the C library
  // grows (and changes the protection of) a few pages at a time.
  mallopt(M_ARENA_MAX, 1);
#endif
  const std::uintptr_t saved_low = main_stack_low;
  const std::uintptr_t saved_high = main_stack_high;
  tmainblockthread run{block, std::malloc(alternate_stack_size)};
  pthread_attr_t attributes;
  bool threaded = pthread_attr_init(&attributes) == 0;
  if (threaded) {
    threaded = pthread_attr_setstacksize(&attributes, stack_size) == 0 &&
               pthread_attr_setguardsize(&attributes, stack_guard_margin) == 0;
    pthread_t thread;
    threaded = threaded && pthread_create(&thread, &attributes, &main_block_thread, &run) == 0;
    pthread_attr_destroy(&attributes);
    if (threaded) pthread_join(thread, nullptr);
  }
  std::free(run.alternate_stack);
  main_stack_low = saved_low;
  main_stack_high = saved_high;
  // No thread (no memory for its stack): the block runs on this one's.
  if (!threaded) run_block_catching(block);
  return finish_program();
}

std::int32_t finish_program() {
  finishing = true;
  // Output that could not be written (help, information, messages) is the
  // runtime's write error, so that the failure is not reported as success.
  if (error_address == nullptr && !standard_output_written()) {
    exit_code = rte_file_write_error;
    error_address = &no_address_marker;
  }
  while (exit_procedure != nullptr) {
    texitprocedure p = exit_procedure;
    exit_procedure = nullptr;
    p();
  }
  if (unit_finalisation != nullptr) {
    void (*finalise)() = unit_finalisation;
    unit_finalisation = nullptr;
    finalise();
  }
  write_runtime_report();
  // What the exit procedures and finalisations wrote can fail as well.
  if (!standard_output_written() && exit_code == 0) exit_code = rte_file_write_error;
  finishing = false;
  return exit_code;
}

// ---------------------------------------------------------------------------
// Fatal conditions.

void out_of_memory_handler() {
  if (reserve_block != nullptr) {
    std::free(reserve_block);
    reserve_block = nullptr;
    throw std::bad_alloc();
  }
  run_time_error(rte_heap_overflow);
}

void install_run_time_error_handlers() {
  if (handlers_installed) return;
  read_main_stack_bounds();
  if (alternate_stack == nullptr) alternate_stack = std::malloc(alternate_stack_size);
  install_alternate_stack(alternate_stack);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = &fatal_signal_handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  for (saved_action& saved : previous_actions) sigaction(saved.signal_number, &action, &saved.action);

  if (reserve_block == nullptr) reserve_block = std::malloc(reserve_size);
  previous_new_handler = std::set_new_handler(&out_of_memory_handler);
  handlers_installed = true;
}

void remove_run_time_error_handlers() {
  if (!handlers_installed) return;
  for (saved_action& saved : previous_actions) sigaction(saved.signal_number, &saved.action, nullptr);
  std::set_new_handler(previous_new_handler);
  std::free(reserve_block);
  reserve_block = nullptr;
  handlers_installed = false;
  // The alternate stack stays: it may still be registered for this thread.
}

void reset_rtlprocess_state() {
  exit_procedure = nullptr;
  exit_code = 0;
  error_address = nullptr;
  unit_finalisation = nullptr;
  finishing = false;
  unhandled_exception_text.clear();
  if (handlers_installed && reserve_block == nullptr) reserve_block = std::malloc(reserve_size);
}

}  // namespace qxc
