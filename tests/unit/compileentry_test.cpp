// Tests of the compile entry: the final message and exit code of every abort,
// the statistics line, the floating-point masking, Ctrl-C through its flag,
// and the end of the process through run-time errors.
#include <fenv.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/classes/cclasses.h"
#include "driver/comphook.h"
#include "driver/compileentry.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/rtlprocess.h"
#include "driver/sigintguard.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "driver/widechars.h"
#include "link/import.h"
#include "link/link.h"
#include "link/targets_init.h"

namespace qxc {
namespace {

// What the compile step of a test does; the file name it was given.
std::function<void()> test_step;
std::string compiled_file_name;

// Takes the place of the real compile step through compile_main_module. With an empty test_step
// the compilation succeeds without doing anything; an exception from the step passes on into
// run_compiler.
void run_test_step(const std::string& file_name) {
  compiled_file_name = file_name;
  if (test_step) test_step();
}

// A final newline gives no empty last line: "a\nb\n" yields a and b, while an empty line in the
// middle is kept. Empty text yields no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A line of message 01008 with its time replaced by "T".
std::string without_time(const std::string& line) {
  // Turns "42 lines compiled, 0.1 sec, 0 bytes code" into "42 lines compiled, T sec, 0 bytes
  // code". A line without both marks comes back unchanged, so a wrong format still shows up in the
  // comparison.
  const std::string head = " lines compiled, ";
  std::size_t start = line.find(head);
  if (start == std::string::npos) return line;
  start += head.size();
  std::size_t end = line.find(" sec", start);
  if (end == std::string::npos) return line;
  return line.substr(0, start) + "T" + line.substr(end);
}

// Brings the compiler back to its starting state; the table tests call it again for every row, on
// top of SetUp. That is why the globals are finalised before they are reset and initialised. The
// test hook is installed after the last reset, so no reset can undo it.
void fresh_compiler_state() {
  reset_utilroutines_state();
  reset_systems_state();
  systems_initialisation();
  init_target_units();
  globals_finalisation();
  reset_globals_state();
  globals_initialisation();
  reset_messageout_state();
  reset_comphook_state();
  reset_sigintguard_state();
  reset_rtlprocess_state();
  reset_compileentry_state();
  compile_main_module = &run_test_step;
  test_step = nullptr;
  compiled_file_name.clear();
}

class CompileEntryTest : public testing::Test {
 protected:
  void SetUp() override { fresh_compiler_state(); }
  void TearDown() override {
    // The step may hold references to locals of the test that has just ended, so it is dropped
    // first.
    test_step = nullptr;
    reset_compileentry_state();
    reset_messageout_state();
    globals_finalisation();
    reset_globals_state();
    reset_systems_state();
  }

  // exit_code stays -1 when run_compiler throws, since it then returns no value; rethrown tells
  // the two endings apart.
  struct run_result {
    std::int32_t exit_code = -1;
    bool rethrown = false;
    std::string output;
  };

  // Catches everything, so that the capture of standard output is ended on both ways out and a
  // test can look at the output of a run that threw.
  static run_result run(const std::string& command) {
    run_result r;
    testing::internal::CaptureStdout();
    try {
      r.exit_code = run_compiler(command);
    } catch (...) {
      r.rethrown = true;
    }
    r.output = testing::internal::GetCapturedStdout();
    return r;
  }
};

// ---------------------------------------------------------------------------
// Exceptions through the compile step.

TEST_F(CompileEntryTest, EveryAbortEndsInItsMessageAndExitCode) {
  // raise is a plain function pointer, which is enough because the lambdas in the table capture
  // nothing. exit_code has no meaning in a row with rethrown set and is not compared there.
  struct abort_case {
    const char* name;
    void (*raise)();
    const char* output;
    std::int32_t exit_code;
    bool rethrown;
  };
  const abort_case cases[] = {
      {"Ctrl-C", [] { throw EControlCAbort(); }, "Fatal: Compilation aborted\n", 1, false},
      {"compiler abort", [] { throw ECompilerAbort(); }, "Fatal: Compilation aborted\n", 1, false},
      {"silent abort", [] { throw ECompilerAbortSilent(); }, "", 0, false},
      {"out of memory", [] { throw EOutOfMemory(); }, "Fatal: No memory left\n", 1, false},
      {"bad_alloc", [] { throw std::bad_alloc(); }, "Fatal: No memory left\n", 1, false},
      {"I/O error", [] { throw EInOutError("Disk full", 101); }, "Fatal: I/O error: Disk full\n", 1, false},
      {"OS error", [] { throw EOSError("Permission denied", 13); },
       "Fatal: Operating system error: Permission denied\n", 1, false},
      {"foreign exception", [] { throw std::runtime_error("boom"); },
       "Error: Compilation raised exception internally\n", 1, true},
      // A low-level unit's internal error (a conversion without its map)
      // is reported and ends the compilation like any other.
      {"utility internal error",
       [] {
         char converted[1];
         convert_between_code_pages("a", 1, 12345, converted, 28591);
       },
       "Fatal: Internal error 2015092702\nFatal: Compilation aborted\n", 1, false},
  };
  for (const abort_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row needs a new state, because an abort can leave marks behind: a second foreign
    // exception, for one, gives a different message from the first.
    fresh_compiler_state();
    test_step = c.raise;
    run_result r = run("hello.pas");
    EXPECT_EQ(r.output, c.output);
    EXPECT_EQ(r.rethrown, c.rethrown);
    if (!c.rethrown) {
      EXPECT_EQ(r.exit_code, c.exit_code);
    }
    // The shutdown ran although the compilation was aborted.
    EXPECT_FALSE(compiler_initialised);
    EXPECT_FALSE(compiler_ready_after_options);
    EXPECT_EQ(active_linker, nullptr);
    EXPECT_EQ(active_import_library, nullptr);
    EXPECT_EQ(message_table, nullptr);
  }
}

// The state is deliberately not renewed between the two runs. general_exception_reported stays set
// after the first, so the second run reports only that the compilation was aborted. Both
// exceptions are still thrown on to the caller.
TEST_F(CompileEntryTest, SecondForeignExceptionGivesCompilationAborted) {
  test_step = [] { throw std::logic_error("first"); };
  run_result first = run("hello.pas");
  EXPECT_TRUE(first.rethrown);
  EXPECT_EQ(first.output, "Error: Compilation raised exception internally\n");
  EXPECT_TRUE(general_exception_reported);

  test_step = [] { throw 42; };  // not even an exception class
  run_result second = run("hello.pas");
  EXPECT_TRUE(second.rethrown);
  EXPECT_EQ(second.output, "Fatal: Compilation aborted\n");
}

TEST_F(CompileEntryTest, CompilesTheMainSourceByItsFullName) {
  // The hook records the name before it runs the step, so a step that does nothing is enough here.
  test_step = [] {};
  run_result r = run("src/hello.pas");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(compiled_file_name, "src/hello.pas");
}

TEST_F(CompileEntryTest, AnErrorSuppressesTheStatisticsAndGivesExitCode1) {
  test_step = [] { report_message_text(vl_error, "Something is wrong"); };
  // With -vi a successful run would print the line count, so its absence below is due to the error
  // and not to the verbosity.
  run_result r = run("-vi hello.pas");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.output.find("Error: Something is wrong\n"), std::string::npos);
  EXPECT_EQ(r.output.find("lines compiled"), std::string::npos);
}

// ---------------------------------------------------------------------------
// The statistics.

TEST_F(CompileEntryTest, StatisticsShowSizesAndTheCountsOfShownLevels) {
  // A code size of -1 leaves both sizes out of the line, while 0 is printed. In the -vin row two
  // warnings and five hints are counted, but only the three notes get a line.
  struct statistics_case {
    const char* command;
    std::int32_t warnings, hints, notes;
    std::int64_t code_size, data_size;
    std::vector<std::string> expected;  // the lines after "Target OS"
  };
  const statistics_case cases[] = {
      // Counted, but none of the three levels is shown.
      {"-vi hello.pas", 2, 1, 1, -1, -1, {"42 lines compiled, T sec"}},
      // Warnings before hints; a zero count gives no line.
      {"-viwhn hello.pas", 2, 1, 0, -1, -1, {"42 lines compiled, T sec", "2 warning(s) issued", "1 hint(s) issued"}},
      // Only the note level is shown.
      {"-vin hello.pas", 2, 5, 3, 1234, 56,
       {"42 lines compiled, T sec, 1234 bytes code, 56 bytes data", "3 note(s) issued"}},
      {"-viwhn hello.pas", 0, 0, 0, 0, 0, {"42 lines compiled, T sec, 0 bytes code, 0 bytes data"}},
  };
  for (const statistics_case& c : cases) {
    SCOPED_TRACE(c.command);
    fresh_compiler_state();
    // The step writes the counters that a real compilation would have gathered; run_compiler
    // prints them once the step has returned.
    test_step = [&c] {
      TCompilerStatus& s = compiler_status;
      s.compiled_lines = 42;
      s.warning_count = c.warnings;
      s.hint_count = c.hints;
      s.note_count = c.notes;
      s.code_size = c.code_size;
      s.data_size = c.data_size;
    };
    run_result r = run(c.command);
    EXPECT_EQ(r.exit_code, 0);
    std::vector<std::string> lines = lines_of(r.output);
    ASSERT_FALSE(lines.empty());
    // rfind with position 0 tests only the start of the line. The name after it depends on the
    // target, so it is left out of the comparison.
    EXPECT_EQ(lines[0].rfind("Target OS: ", 0), 0u) << lines[0];
    std::vector<std::string> tail;
    for (std::size_t i = 1; i < lines.size(); ++i)
      tail.push_back(without_time(lines[i]));
    EXPECT_EQ(tail, c.expected);
  }
}

// A negative difference gets one day of 86400 seconds added before it is rounded: -0.5 becomes
// 86399.5, and -86399.96 becomes 0.04, which prints as 0.0.
TEST(CompileEntryStatistics, ElapsedTimeHasOneRoundedDecimal) {
  struct time_case {
    double elapsed;
    const char* text;
  };
  const time_case cases[] = {
      {2.96, "3.0"},      // the tenth rounds up into the next second
      {2.94, "2.9"},
      {59.97, "60.0"},
      {0.0, "0.0"},
      {0.25, "0.2"},      // to nearest, ties to even
      {-0.5, "86399.5"},  // the run crossed midnight
      {-86399.96, "0.0"},
  };
  for (const time_case& c : cases) EXPECT_EQ(elapsed_time_text(c.elapsed), c.text) << c.elapsed;
}

// Only the code size decides whether there is a text: -1 there gives an empty one even with 100
// bytes of data, while a data size of -1 is printed as it stands. The text starts with a comma
// because it is joined to the line that ends in "sec".
TEST(CompileEntryStatistics, SizeTextIsEmptyWhenTheCodeSizeIsUnknown) {
  EXPECT_EQ(code_size_text(-1, 100), "");
  EXPECT_EQ(code_size_text(1234, 56), ", 1234 bytes code, 56 bytes data");
  EXPECT_EQ(code_size_text(0, -1), ", 0 bytes code, -1 bytes data");
}

TEST(CompileEntryStatistics, SecondsOfDayAreSummedInSinglePrecision) {
  // 3600 + 120 + 3 + 0.5 is exact in single precision. Just below 86400 such numbers lie 1/128
  // apart, too far to keep the last millisecond of the day in the next case.
  EXPECT_EQ(seconds_of_day(1, 2, 3, 500), 3723.5);
  // 86399.999 is not a single-precision number; the nearest one is 86400.
  EXPECT_EQ(seconds_of_day(23, 59, 59, 999), 86400.0);
}

TEST_F(CompileEntryTest, PathListGivesOneMessagePerEntryInOrder) {
  // This test calls write_path_list without run_compiler, so it has to load the messages and set
  // the verbosity itself.
  init_messages();
  compiler_status.verbosity = vl_default | vl_tried;
  TCmdStrList list;
  testing::internal::CaptureStdout();
  // The list is still empty here and must write nothing; the capture covers this call and the one
  // after the entries are added.
  write_path_list(general_t_using_unit_path, list);
  list.append_string("/usr/lib/units/");
  list.append_string("./");
  write_path_list(general_t_using_unit_path, list);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Using unit path: /usr/lib/units/\nUsing unit path: ./\n");
}

// ---------------------------------------------------------------------------
// Floating-point exceptions.

TEST_F(CompileEntryTest, FloatingPointTrapsAreMaskedWhileCompilingAndRestoredAfter) {
  // Starts with no trap enabled, so that traps_after can hold only the two enabled below.
  fedisableexcept(FE_ALL_EXCEPT);
  // A flag left raised by earlier floating-point work would trap at once.
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_DIVBYZERO | FE_OVERFLOW);
  int traps_while_compiling = -1;
  test_step = [&traps_while_compiling] { traps_while_compiling = fegetexcept(); };
  run_result r = run("hello.pas");
  int traps_after = fegetexcept();
  // The traps are read first and then switched off before the checks, so that later floating-point
  // work in this process cannot be stopped by SIGFPE.
  fedisableexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(traps_while_compiling, 0);
  EXPECT_EQ(traps_after, FE_DIVBYZERO | FE_OVERFLOW);
}

#if defined(__SSE__)
TEST_F(CompileEntryTest, DenormalOperandTrapIsMaskedToo) {
  // The control register is read directly because fegetexcept does not report this trap. A set bit
  // here masks the trap, the reverse of feenableexcept, so clearing the bit arms it.
  const unsigned int denormal_mask = 0x100;
  const unsigned int original = _mm_getcsr();
  _mm_setcsr(original & ~denormal_mask);
  bool masked_while_compiling = false;
  test_step = [&masked_while_compiling, denormal_mask] {
    masked_while_compiling = (_mm_getcsr() & denormal_mask) != 0;
  };
  run_result r = run("hello.pas");
  bool masked_after = (_mm_getcsr() & denormal_mask) != 0;
  // The register is put back before the checks, so the trap does not stay armed for the tests that
  // follow.
  _mm_setcsr(original);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(masked_while_compiling);
  EXPECT_FALSE(masked_after);
}
#endif

TEST_F(CompileEntryTest, FloatingPointTrapsAreRestoredAfterAnAbort) {
  fedisableexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_INVALID);
  // The step is left by an exception here, so the traps must also be restored on that way out and
  // not only after a normal return.
  test_step = [] { throw ECompilerAbort(); };
  run_result r = run("hello.pas");
  int traps_after = fegetexcept();
  fedisableexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(traps_after, FE_INVALID);
}

// ---------------------------------------------------------------------------
// Ctrl-C.

TEST_F(CompileEntryTest, ControlCIsRaisedAtTheNextSafePoint) {
  install_sigint_handler();
  bool flag_set_in_step = false;
  test_step = [&flag_set_in_step] {
    raise(SIGINT);  // the handler returns: nothing is thrown from the signal
    // raise returns only after the handler has run, so the flag can be read at once.
    flag_set_in_step = control_c_requested != 0;
  };
  run_result r = run("hello.pas");
  sigintguard_finalisation();
  EXPECT_TRUE(flag_set_in_step);
  EXPECT_EQ(r.output, "Fatal: Compilation aborted\n");
  EXPECT_EQ(r.exit_code, 1);
  // The request must be gone by now; a flag still set could abort a later compilation.
  EXPECT_EQ(control_c_requested, 0);
}

TEST(SigintGuardDeathTest, SecondControlCWithoutSafePointEndsTheProcess) {
  // The block runs in a child process. The first signal only sets the flag, and with no safe point
  // in between the second must kill the process by the signal itself. The exit with 0 is reached
  // only if that fails.
  EXPECT_EXIT(
      {
        install_sigint_handler();
        raise(SIGINT);
        raise(SIGINT);
        std::_Exit(0);
      },
      testing::KilledBySignal(SIGINT), "");
}

// ---------------------------------------------------------------------------
// The end of the process through run-time errors.

int earlier_exit_procedure_calls = 0;
// Stands for an exit procedure installed before the compiler's own. Its count shows whether
// report_runtime_error_on_exit hands control on to the procedure saved in previous_exit_procedure.
void earlier_exit_procedure() { ++earlier_exit_procedure_calls; }

class RunTimeErrorTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_rtlprocess_state();
    reset_compileentry_state();
    earlier_exit_procedure_calls = 0;
    exit_procedure = &earlier_exit_procedure;
    // The older procedure must be saved before the next line replaces it; in the other order
    // report_runtime_error_on_exit would become its own predecessor.
    previous_exit_procedure = exit_procedure;
    exit_procedure = &report_runtime_error_on_exit;
    current_source_file_name = "hello.pas";
    current_file_position = tfileposinfo{};
    current_file_position.line = 12;
  }
  void TearDown() override {
    reset_rtlprocess_state();
    reset_compileentry_state();
    current_source_file_name.clear();
    current_file_position = tfileposinfo{};
  }
};

// Only its address is used, as a non-null error_address that makes the end count as a run-time
// error.
const char error_marker = 0;

TEST_F(RunTimeErrorTest, ExitProcedureWritesTheErrorAndTheAbortedPosition) {
  // The codes with a text of their own replace the runtime's report on standard error. 217 has
  // none, so that report stays, and standard output gets only the line with the position.
  struct exit_case {
    std::int32_t code;
    const char* output;
    bool runtime_report;  // the runtime still writes its own report
  };
  const exit_case cases[] = {
      {100, "Error while reading file\nCompilation aborted hello.pas:12\n", false},
      {101, "Error while writing file\nCompilation aborted hello.pas:12\n", false},
      {202, "Error: Stack Overflow\nCompilation aborted hello.pas:12\n", false},
      {203, "Error: Out of memory\nCompilation aborted hello.pas:12\n", false},
      {217, "Compilation aborted hello.pas:12\n", true},
  };
  for (const exit_case& c : cases) {
    SCOPED_TRACE(c.code);
    // Renews the exit chain and the call counter for each row; without it the count would already
    // be 2 in the second row.
    SetUp();
    exit_code = c.code;
    error_address = &error_marker;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::int32_t result = finish_program();
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.code);
    EXPECT_EQ(out, c.output);
    EXPECT_EQ(err.find("Runtime error " + std::to_string(c.code)) != std::string::npos, c.runtime_report) << err;
    EXPECT_EQ(earlier_exit_procedure_calls, 1);  // the chain went on
  }
}

TEST_F(RunTimeErrorTest, NormalEndWritesNothing) {
  // An exit code other than 0 is not a run-time error by itself: no error_address is set here, so
  // nothing is reported and the code is returned as it is.
  exit_code = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(finish_program(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(earlier_exit_procedure_calls, 1);
}

TEST_F(RunTimeErrorTest, EscapingExceptionEndsTheMainBlockWithError217) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // The return type is written out because the body only throws and would otherwise be deduced as
  // void. The text of the exception goes to standard error, the aborted position to standard
  // output.
  std::int32_t result = run_main_block([]() -> std::int32_t { throw std::runtime_error("boom"); });
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, 217);
  EXPECT_EQ(out, "Compilation aborted hello.pas:12\n");
  EXPECT_NE(err.find("Runtime error 217: unhandled exception: boom"), std::string::npos) << err;
}

// A foreign exception is reported by the compile entry, raised again and
// ends the process as an unhandled exception.
TEST_F(RunTimeErrorTest, ForeignExceptionFromTheCompilationEndsTheProcess) {
  fresh_compiler_state();
  // fresh_compiler_state has reset the run-time state that SetUp prepared, so the exit procedure
  // is put in again, this time without a predecessor.
  previous_exit_procedure = nullptr;
  exit_procedure = &report_runtime_error_on_exit;
  test_step = [] {
    // The position moves away from the hello.pas:12 of SetUp, to show that the last line names the
    // place reached when the exception was thrown.
    current_source_file_name = "unit1.pas";
    current_file_position.line = 7;
    throw std::out_of_range("index");
  };
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // Two layers take part: run_compiler writes the first line and throws the exception again, then
  // run_main_block turns it into error 217, whose exit procedure writes the second line.
  std::int32_t result = run_main_block([] { return run_compiler("hello.pas"); });
  std::string out = testing::internal::GetCapturedStdout();
  // The text is not needed, but it must be fetched to end the capture.
  testing::internal::GetCapturedStderr();
  // TearDown of this class does not undo fresh_compiler_state, so the compiler state is cleaned up
  // here, before the checks.
  test_step = nullptr;
  reset_messageout_state();
  globals_finalisation();
  reset_globals_state();
  reset_systems_state();
  EXPECT_EQ(result, 217);
  EXPECT_EQ(out, "Error: Compilation raised exception internally\nCompilation aborted unit1.pas:7\n");
}

// In the death tests standard output is sent to standard error, which is
// what the death test matches.
void prepare_dying_process(std::int32_t line) {
  dup2(STDERR_FILENO, STDOUT_FILENO);
  // This runs only in the child process of a death test, so nothing has to be put back afterwards.
  current_source_file_name = "hello.pas";
  current_file_position.line = line;
  previous_exit_procedure = nullptr;
  exit_procedure = &report_runtime_error_on_exit;
}

// fputs only fills the buffer, so the failure shows up when the buffer is written at the end, and
// finish_program turns the exit code 0 into 101. prepare_dying_process is not used, because it
// would send standard output away from the full device.
TEST(RunTimeErrorDeathTest, OutputThatCannotBeWrittenIsRunTimeError101) {
  // Standard output on a full device: the run ends normally, but its output
  // is lost, so the end is error 101 and the report goes to standard error.
  EXPECT_EXIT(
      {
        if (std::freopen("/dev/full", "w", stdout) == nullptr) std::_Exit(1);
        current_source_file_name = "hello.pas";
        previous_exit_procedure = nullptr;
        exit_procedure = &report_runtime_error_on_exit;
        std::fputs("the help text\n", stdout);
        exit_code = 0;
        std::_Exit(finish_program());
      },
      testing::ExitedWithCode(101), "Runtime error 101");
}

TEST(RunTimeErrorDeathTest, RunTimeErrorEndsTheProcessWithItsCode) {
  // run_time_error does not return, so the block needs no exit of its own. The two expected lines
  // come from the exit procedure.
  EXPECT_EXIT(
      {
        prepare_dying_process(12);
        run_time_error(101);
      },
      testing::ExitedWithCode(101), "Error while writing file\nCompilation aborted hello.pas:12\n");
}

#if !defined(__SANITIZE_ADDRESS__)
// Being volatile, this and keep_recursing must really be written and read in every call, so the
// compiler cannot drop the recursion or conclude that it has no end.
volatile int recursion_sink = 0;
volatile bool keep_recursing = true;
int recurse_without_end(int depth) {
  volatile char frame[512];
  // depth counts up from 0, so the index stays within 0 to 511. At 512 bytes or more per call the
  // stack runs out long before depth could overflow.
  frame[depth % 512] = static_cast<char>(depth);
  // The addition after the call needs this frame again, which keeps the call from being turned
  // into a loop that uses no stack.
  if (keep_recursing) recursion_sink = recurse_without_end(depth + 1) + frame[0];
  return recursion_sink;
}

TEST(RunTimeErrorDeathTest, StackOverflowIsRunTimeError202) {
  // The overflow happens on the stack the child process is already running on, without
  // run_main_block; the next test covers the separate stack.
  EXPECT_EXIT(
      {
        prepare_dying_process(3);
        install_run_time_error_handlers();
        recurse_without_end(0);
      },
      testing::ExitedWithCode(202), "Error: Stack Overflow\nCompilation aborted hello.pas:3\n");
}

// Recursion `depth` frames of about 512 bytes deep, then back.
int recurse_to(int depth) {
  volatile char frame[512];
  frame[depth % 512] = static_cast<char>(depth);
  // frame[0] is read again after the inner call returns, so all the frames are in use at the same
  // time.
  return depth == 0 ? frame[0] : recurse_to(depth - 1) + frame[0];
}

// The main block runs on a thread of its own whose stack is far larger than
// the main thread's; beyond that stack it is run-time error 202 all the same.
TEST(RunTimeErrorDeathTest, TheMainBlockRunsOnAStackOfItsOwn) {
  EXPECT_EXIT(
      {
        prepare_dying_process(4);
        install_run_time_error_handlers();
        // 64 MB deep: eight times a main thread's usual stack.
        const std::int32_t result = run_main_block(
            [] {
              // 128 * 1024 frames of 512 bytes make 67108864 bytes, or 64 MB, plus the overhead of
              // each call, which fits in the 256 MB requested below. The 7 shows that the result
              // of the block reaches the caller.
              recurse_to(128 * 1024);
              return 7;
            },
            std::size_t{256} << 20);
        std::_Exit(result);
      },
      testing::ExitedWithCode(7), "");
  // The same thread set-up with only 16 MB and a recursion that does not stop: the overflow of
  // this other stack must be recognised as well and must not end as a plain crash.
  EXPECT_EXIT(
      {
        prepare_dying_process(5);
        install_run_time_error_handlers();
        run_main_block(
            [] {
              keep_recursing = true;
              return recurse_without_end(0);
            },
            std::size_t{16} << 20);
        std::_Exit(0);
      },
      testing::ExitedWithCode(202), "Error: Stack Overflow\nCompilation aborted hello.pas:5\n");
}
#endif

TEST(RunTimeErrorDeathTest, MemoryRunningOutTwiceIsRunTimeError203) {
  // Calling the handler directly takes the place of failing allocations, so the test does not have
  // to use up real memory.
  EXPECT_EXIT(
      {
        prepare_dying_process(5);
        install_run_time_error_handlers();
        try {
          out_of_memory_handler();  // the first time: the reserve goes, bad_alloc
        } catch (const std::bad_alloc&) {
          // The reserve went with the first call, so this one has nothing left to release and ends
          // the process with 203 instead of throwing.
          out_of_memory_handler();
        }
        std::_Exit(0);
      },
      testing::ExitedWithCode(203), "Error: Out of memory\nCompilation aborted hello.pas:5\n");
}

}  // namespace
}  // namespace qxc
