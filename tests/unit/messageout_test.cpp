// Tests of message output: level letters, filtering and counting, per-message
// states, verbosity letters, the error limit, the default comment writer,
// output redirection, the report file and the internal-error path.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/comphook.h"
#include "driver/constint.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/rtlprocess.h"
#include "driver/sigintguard.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"

using namespace qxc;

namespace {

// Module 1 is "HELLO" with the input files 1 (hello.pas) and 2 (inc/x.inc).
bool hello_module(std::int32_t module_index, std::int32_t file_index, tstatusmoduleinfo& info) {
  // A false result leaves `info` untouched. PositionsAndUpdateStatus relies on that: it asks for
  // module 5 and checks that the names of module 1 are still in the status.
  if (module_index != 1) return false;
  info.module_name = "HELLO";
  info.unit_file_name = "hello.qxu";
  info.state_name = "Compile";
  info.source_name = file_index == 2 ? "x.inc" : file_index == 1 ? "hello.pas" : "";
  // One path is relative and one absolute on purpose. For file 2 the status ends up with the
  // current directory in front of "inc/", while "/src/" is taken over as it is.
  info.source_path = file_index == 2 ? "inc/" : "/src/";
  info.sources_available = true;
  return true;
}

// The module is fixed at 1, the one index that `hello_module` accepts, so a position made here
// resolves to names only in tests that have installed that lookup.
tfileposinfo position(std::int32_t line, std::uint16_t column, std::uint16_t file = 1) {
  tfileposinfo p;
  p.line = line;
  p.column = column;
  p.file_index = file;
  p.module_index = 1;
  return p;
}

// A file that cannot be opened gives an empty string, not an error, so comparing the result with
// the expected text also covers a file that was never created.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Skips a run of the characters in `set`; false when the run is empty.
bool skip_run(std::string_view& s, std::string_view set) {
  // On an empty view `find_first_not_of` gives npos, just as it does when the whole view consists
  // of characters of the set. The separate `empty()` test keeps the first case from passing as a
  // run.
  std::size_t n = s.find_first_not_of(set);
  if (n == 0 || s.empty()) return false;
  s.remove_prefix(n == std::string_view::npos ? s.size() : n);
  return true;
}

bool skip_text(std::string_view& s, std::string_view text) {
  // `substr` clamps the length, so a view shorter than `text` compares unequal instead of
  // throwing. The view is shortened only on a match, which lets callers chain these helpers with
  // &&.
  if (s.substr(0, text.size()) != text) return false;
  s.remove_prefix(text.size());
  return true;
}

// "<used>/<size> Kb Used" and a line end, with dots between digit groups.
bool is_memory_line(std::string_view s) {
  // The steps run left to right, each consuming what it matched, and the final comparison demands
  // that nothing else follows. For "1.024/2.048 Kb Used\n" the runs take "1.024" and "2.048" and
  // leave exactly the expected tail.
  return skip_run(s, "0123456789.") && skip_text(s, "/") && skip_run(s, "0123456789.") &&
         s == " Kb Used\n";
}

// "[<seconds with three decimals>] " followed by the rest.
bool has_time_stamp(std::string_view s, std::string_view rest) {
  if (!skip_text(s, "[") || !skip_run(s, "0123456789") || !skip_text(s, ".")) return false;
  std::string_view decimals = s.substr(0, 3);
  // The size test catches input that ends within the decimals, since `substr` returns fewer than
  // three characters there. "[0.012] text" passes, "[0.01] text" fails because "]" is among the
  // three characters looked at.
  if (decimals.size() != 3 || decimals.find_first_not_of("0123456789") != std::string_view::npos) return false;
  s.remove_prefix(3);
  return skip_text(s, "] ") && s == rest;
}

// Message output works on globals, so the fixture puts them into a known state around each test
// and runs the test in a fresh temporary directory. Tests that touch state beyond this, such as
// that of constint, have to restore it themselves.
class MessageOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_utilroutines_state();
    reset_comphook_state();
    reset_messageout_state();
    error_already_reported = false;
    pending_message_file.clear();
    node_tree_dump = false;
    current_file_position = tfileposinfo();
    saved_host_flags_ = host_system.flags;
    // With no flags set the host counts as one that ignores the case of file names. The expected
    // gcc-style names in lower case depend on this, whatever system the tests run on.
    host_system.flags = tsystemflagset();
    init_messages();

    // `mkdtemp` replaces the X characters in place, so the pattern must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/qxc_messageout_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The old directory has to be read before the change. The change itself is needed because the
    // report file is opened by a relative name and would otherwise land wherever the tests were
    // started.
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }

  void TearDown() override {
    reset_messageout_state();
    reset_comphook_state();
    host_system.flags = saved_host_flags_;
    current_file_position = tfileposinfo();
    error_already_reported = false;
    pending_message_file.clear();
    node_tree_dump = false;
    // The directory is left before it is removed. Otherwise the process would stand in a deleted
    // directory and the `current_path()` call in the next SetUp would fail.
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
  }

  // What f writes on standard output; exceptions pass after the capture ended.
  template <class F>
  static std::string stdout_of(F f) {
    // Googletest allows one capture of standard output at a time, so calls of this helper must not
    // be nested.
    testing::internal::CaptureStdout();
    try {
      f();
    } catch (...) {
      // Fetching the text is what ends the capture. Without this call an exception from `f` would
      // leave the capture open and the next test that captures would fail. The text itself is
      // dropped.
      testing::internal::GetCapturedStdout();
      throw;
    }
    return testing::internal::GetCapturedStdout();
  }

  // What f writes on standard output, and whether it raised ECompilerAbort.
  template <class F>
  static std::string stdout_of_aborting(F f, bool& aborted) {
    aborted = false;
    // The abort is caught inside the captured function, so the output written before it is still
    // returned. Any other exception passes on to the caller through `stdout_of`.
    return stdout_of([&] {
      try {
        f();
      } catch (const ECompilerAbort&) {
        aborted = true;
      }
    });
  }

  std::string write_file(const std::string& name, const std::string& content) {
    std::string path = dir_ + "/" + name;
    // The stream is a temporary, destroyed at the end of the statement. The content is therefore
    // flushed and the file closed before the path is handed to a reader.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  // This is a reference and not a copy, so a test sees the live counters after each message. It is
  // const, and tests that set a field go through `compiler_status` instead.
  const TCompilerStatus& s = compiler_status;
  std::string dir_;
  std::filesystem::path old_dir_;
  tsystemflagset saved_host_flags_;
};

// The level comes from the letters before "_", and the letters themselves are not printed. Letters
// can be combined: "IS_stopping" prints as information and then aborts, without counting an error.
// Unknown letters still make a level prefix, so "PVO_" is removed and the rest is shown, whereas
// in "abcdef_rest" the "_" stands too far back and nothing appears.
TEST_F(MessageOutput, LevelLettersFilterAndCount) {
  struct {
    const char* letters;  // verbosity letters applied first ("" for the default)
    const char* text;
    const char* output;
    bool aborts;
    std::int32_t errors, warnings, notes, hints;
  } cases[] = {
      {"", "E_bad thing", "Error: bad thing\n", false, 1, 0, 0, 0},
      {"", "W_careful", "", false, 0, 0, 0, 0},  // neither shown nor counted
      {"w", "W_careful", "Warning: careful\n", false, 0, 1, 0, 0},
      {"n", "N_noted", "Note: noted\n", false, 0, 0, 1, 0},
      {"", "H_hinted", "", false, 0, 0, 0, 0},
      {"h", "h_hinted", "Hint: hinted\n", false, 0, 0, 0, 1},
      {"", "I_info", "", false, 0, 0, 0, 0},
      {"i", "I_info", "info\n", false, 0, 0, 0, 0},
      {"", "O_plain text", "plain text\n", false, 0, 0, 0, 0},
      {"t", "TL_tried", "tried\n", false, 0, 0, 0, 0},
      {"u", "U_used", "()         used\n", false, 0, 0, 0, 0},
      {"x", "X_ran", "ran\n", false, 0, 0, 0, 0},
      {"d", "D_debug", "debug\n", false, 0, 0, 0, 0},
      {"c", "C_cond", "cond\n", false, 0, 0, 0, 0},
      {"d", "C_cond", "", false, 0, 0, 0, 0},
      {"", "F_fatal", "Fatal: fatal\n", true, 1, 0, 0, 0},
      {"i", "IS_stopping", "stopping\n", true, 0, 0, 0, 0},
      {"", "PVO_unknown letters", "unknown letters\n", false, 0, 0, 0, 0},
      {"a", "abcdef_rest", "", false, 0, 0, 0, 0},  // "_" too late: no level
      {"a", "no level at all", "", false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // Verbosity and counters outlast a message, so each row starts from scratch. The counts in the
    // table are for that one message and not running totals.
    reset_messageout_state();
    init_messages();
    if (*c.letters) {
      ASSERT_TRUE(apply_verbosity_letters(c.letters));
    }
    bool aborted = false;
    // The number passed along does not decide the level. The same one is used for every row, and
    // its own table text starts with "T_", yet "E_bad thing" comes out as an error.
    std::string out = stdout_of_aborting([&] { emit_message_text(c.text, general_t_compiler); }, aborted);
    EXPECT_EQ(out, c.output) << c.letters << " " << c.text;
    EXPECT_EQ(aborted, c.aborts) << c.text;
    EXPECT_EQ(s.error_count, c.errors) << c.text;
    EXPECT_EQ(s.warning_count, c.warnings) << c.text;
    EXPECT_EQ(s.note_count, c.notes) << c.text;
    EXPECT_EQ(s.hint_count, c.hints) << c.text;
  }
}

TEST_F(MessageOutput, FatalMessageStopsEvenWhenItsLevelIsNotShown) {
  // Callers of a fatal message do not expect to continue.
  ASSERT_TRUE(apply_verbosity_letters("8"));
  ASSERT_EQ(s.verbosity, vl_warning);
  bool aborted = false;
  EXPECT_EQ(stdout_of_aborting([] { emit_message(general_f_no_memory_left); }, aborted), "");
  EXPECT_TRUE(aborted);
  EXPECT_EQ(s.error_count, 1);
}

TEST_F(MessageOutput, TableMessagesWithArguments) {
  // Information is not in the default mask of 7, and the first message below needs it. Hints stay
  // off, which is why the unused-unit message prints nothing.
  ASSERT_TRUE(apply_verbosity_letters("i"));
  EXPECT_EQ(stdout_of([] { emit_message3(general_i_lines_compiled, "12", "0.3", ""); }),
            "12 lines compiled, 0.3 sec\n");
  EXPECT_EQ(stdout_of([] { emit_message2(sym_h_unit_not_used, "a", "b"); }), "");
  EXPECT_EQ(stdout_of([] { emit_message1(general_e_path_does_not_exist, "/nowhere"); }),
            "Error: Path \"/nowhere\" does not exist\n");
  // A number without a text has no level: shown only with the report file.
  EXPECT_EQ(stdout_of([] { emit_message4(static_cast<tmsgnumber>(99999), "a", "b", "c", "d"); }), "");
  // `message_text` returns the text as stored, with the level letters still in front. A text
  // without such letters, like the one below, comes back plain.
  EXPECT_EQ(message_text(general_i_error_prefix), "I_Error:");
  EXPECT_EQ(message_text(general_x_bytes_code), "bytes code");
}

TEST_F(MessageOutput, PerMessageStates) {
  // An error whose state is off is still shown and counted.
  ASSERT_TRUE(message_state_change(sym_e_label_already_defined, ms_off));
  EXPECT_EQ(stdout_of([] { emit_message(sym_e_label_already_defined); }), "Error: label already defined\n");
  EXPECT_EQ(s.error_count, 1);

  // A warning switched to error is shown as an error even at the default
  // verbosity, and counted as one.
  ASSERT_TRUE(message_state_change(scan_w_illegal_compiler_switch, ms_error));
  EXPECT_EQ(stdout_of([] { emit_message1(scan_w_illegal_compiler_switch, "$Q"); }),
            "Error: Illegal compiler switch \"$Q\"\n");
  EXPECT_EQ(s.error_count, 2);
  EXPECT_EQ(s.warning_count, 0);

  // A warning switched off is neither shown nor counted under -vw.
  ASSERT_TRUE(apply_verbosity_letters("w"));
  ASSERT_TRUE(message_state_change(scan_w_unsupported_switch, ms_off));
  EXPECT_EQ(stdout_of([] { emit_message1(scan_w_unsupported_switch, "$K"); }), "");
  EXPECT_EQ(s.warning_count, 0);

  // Off by default; the letters M- switch it on, M off again.
  EXPECT_EQ(message_state_of(4106), ms_off_global);
  EXPECT_EQ(stdout_of([] { emit_message2(type_w_explicit_string_typecast, "a", "b"); }), "");
  // The minus inverts the letter: M switches the listed messages off, M- switches them on. Both
  // cases of the letter are accepted, as the lower-case list further down shows.
  ASSERT_TRUE(apply_verbosity_letters("M-4106"));
  EXPECT_EQ(message_state_of(4106), ms_on_global);
  EXPECT_EQ(stdout_of([] { emit_message2(type_w_explicit_string_typecast, "a", "b"); }),
            "Warning: Explicit string typecast from \"a\" to \"b\"\n");
  EXPECT_EQ(s.warning_count, 1);
  ASSERT_TRUE(apply_verbosity_letters("m4106,2009"));
  EXPECT_EQ(message_state_of(4106), ms_off_global);
  EXPECT_EQ(message_state_of(2009), ms_off_global);
}

TEST_F(MessageOutput, MessageNumberLists) {
  // The vector is static so that the recorder below can reach it without a capture. A static also
  // keeps its contents when the tests are repeated within one process, hence the `clear()`.
  static std::vector<std::pair<std::int32_t, std::uint8_t>> recorded;
  recorded.clear();
  pending_message_state_recorder = [](std::int32_t number, tmsgstate state) { recorded.push_back({number, state}); };
  struct {
    const char* letters;
    bool ok;
  } cases[] = {
      {"m5024", true},
      {"wm5025, 5026", true},  // letters after M belong to the list
      {"m5027,,x", true},      // the list ends at an empty item
      {"m5028,abc", false},
      {"m99999", false},
      {"m", true},
  };
  // There is no reset between rows, so the recorder gathers the changes of all of them in order.
  // Items are applied one by one and not taken back: "m5028,abc" fails at its second item, yet
  // 5028 has been switched off and recorded by then. "m99999" fails without recording anything.
  for (const auto& c : cases) EXPECT_EQ(apply_verbosity_letters(c.letters), c.ok) << c.letters;
  EXPECT_EQ(message_state_of(5024), ms_off_global);
  EXPECT_EQ(message_state_of(5026), ms_off_global);
  EXPECT_EQ(message_state_of(5028), ms_off_global);
  EXPECT_EQ(recorded, (std::vector<std::pair<std::int32_t, std::uint8_t>>{
                          {5024, ms_off_global}, {5025, ms_off_global}, {5026, ms_off_global},
                          {5027, ms_off_global}, {5028, ms_off_global}}));
  // The position goes in as the index of the first digit and comes out just behind the list: in
  // "M-5029" from 2 to 6, the length of the text. The letter and the minus are not looked at here,
  // so the caller passes the state they stand for.
  std::size_t position = 2;
  EXPECT_TRUE(apply_message_number_list("M-5029", position, ms_on_global));
  EXPECT_EQ(position, 6u);
  EXPECT_EQ(message_state_of(5029), ms_on_global);
}

TEST_F(MessageOutput, MessageStateLists) {
  ASSERT_TRUE(message_state_change(5024, ms_off));       // local, undone by the list
  ASSERT_TRUE(message_state_change(5025, ms_off_global)); // global, stays
  // The list holds the newest change first: off was given after error.
  auto* older = new tmessagestaterecord{nullptr, 5026, ms_error};
  pmessagestaterecord list = new tmessagestaterecord{older, 5026, ms_off};
  apply_message_state_list(list);
  EXPECT_EQ(message_state_of(5024), ms_on_global);
  EXPECT_EQ(message_state_of(5025), ms_off_global);
  EXPECT_EQ(message_state_of(5026), 0x12);  // the newest change is in force
  dispose_message_state_list(list);
  EXPECT_EQ(list, nullptr);
}

TEST_F(MessageOutput, VerbosityLetters) {
  struct {
    std::uint32_t start;
    const char* letters;
    std::uint32_t expected;
  } cases[] = {
      {7, "w", 0xF},
      {vl_warning, "w-", vl_default},  // an empty mask becomes the default
      {7, "e-", 5},
      {7, "ewnhi", 0x103F},
      {7, "W+N+H-", 0x1F},
      {7, "a", vl_all},
      {vl_all, "0", vl_default},
      {vl_all, "a-", vl_all},
      {7, "cdlstux", 7 | 0x10000 | 0x20000 | 0x2000 | 0x80000 | 0x8000 | 0x4000 | 0x40000},
      {7, "4103", 4103},
      {7, "0", 7},
      {7, "k?y", 7},  // unknown letters are ignored
  };
  // The mask is written directly before each row, so every expectation follows from its own start
  // value. From 7, "W+N+H-" adds 8 and 0x10 and gives 0x1F, while "e-" removes 2 and gives 5. A
  // plain number is taken as the complete mask, except that 0 selects the default.
  for (const auto& c : cases) {
    compiler_status.verbosity = c.start;
    EXPECT_TRUE(apply_verbosity_letters(c.letters)) << c.letters;
    EXPECT_EQ(s.verbosity, c.expected) << c.letters;
  }

  // These letters switch separate flags and leave the level mask alone.
  ASSERT_TRUE(apply_verbosity_letters("bqpz"));
  EXPECT_TRUE(s.print_source_path);
  EXPECT_TRUE(s.show_message_numbers);
  EXPECT_TRUE(node_tree_dump);
  EXPECT_TRUE(s.use_stderr);
  EXPECT_FALSE(s.gcc_style_output);
  // Letters take effect from left to right. Here "z-" first turns standard error off and the final
  // "r" turns it on again along with the gcc style, so `use_stderr` is still true. With the two
  // swapped it would end up false.
  ASSERT_TRUE(apply_verbosity_letters("b-q-p-z-r"));
  EXPECT_FALSE(s.print_source_path);
  EXPECT_FALSE(s.show_message_numbers);
  EXPECT_FALSE(node_tree_dump);
  EXPECT_TRUE(s.use_stderr);
  EXPECT_TRUE(s.gcc_style_output);
  ASSERT_TRUE(apply_verbosity_letters("r-"));
  EXPECT_FALSE(s.use_stderr);
  EXPECT_FALSE(s.gcc_style_output);
}

TEST_F(MessageOutput, ShowMessageNumbers) {
  // The number follows the level prefix, as in "Hint: (5024)". Information has no prefix, so there
  // the number opens the line.
  ASSERT_TRUE(apply_verbosity_letters("qih"));
  EXPECT_EQ(stdout_of([] { emit_message1(general_i_target_os, "Linux"); }), "(1002) Target OS: Linux\n");
  EXPECT_EQ(stdout_of([] { emit_message1(sym_h_parameter_not_used, "x"); }),
            "Hint: (5024) Parameter \"x\" not used\n");
}

TEST_F(MessageOutput, ErrorLimit) {
  std::string out;
  int raised_at = 0;
  out = stdout_of([&] {
    // The abort is caught within the loop to learn which message raised it. The bound of 60 only
    // ends the loop should the limit of 50 never take effect.
    for (int i = 1; i <= 60 && raised_at == 0; ++i) {
      try {
        emit_message(sym_e_label_already_defined);
      } catch (const ECompilerAbort&) {
        raised_at = i;
      }
    }
  });
  EXPECT_EQ(raised_at, 50);
  EXPECT_TRUE(s.error_limit_reported);
  // The 50th error reaches the limit, and the fatal message reporting that is counted on top of
  // it: 50 + 1.
  EXPECT_EQ(s.error_count, 51);  // the fatal 10026 counts too
  std::string last = "Fatal: There were 50 errors compiling module, stopping\n";
  // This has to be an ASSERT: with shorter output the subtraction below would wrap around and
  // `substr` would throw.
  ASSERT_GE(out.size(), last.size());
  EXPECT_EQ(out.substr(out.size() - last.size()), last);

  // Once reported, later errors are shown and counted without stopping.
  EXPECT_EQ(stdout_of([] { emit_message(sym_e_label_already_defined); }), "Error: label already defined\n");
  EXPECT_EQ(s.error_count, 52);

  // A limit of 1 stops at the first error.
  reset_messageout_state();
  init_messages();
  apply_error_limit_option("1");
  bool aborted = false;
  out = stdout_of_aborting([] { emit_message(sym_e_label_already_defined); }, aborted);
  EXPECT_TRUE(aborted);
  EXPECT_EQ(out, "Error: label already defined\nFatal: There were 1 errors compiling module, stopping\n");
}

TEST_F(MessageOutput, ErrorLimitOption) {
  struct {
    const char* text;
    std::int32_t limit;
    bool warnings, notes, hints;
    std::uint32_t verbosity;
  } cases[] = {
      {"", 1, false, false, false, 7},
      {"10", 10, false, false, false, 7},
      {"5w", 5, true, false, false, 0xF},
      {"nH", 50, false, true, true, 0x37},
      {"w-", 50, false, false, false, 7},
      {"99999999999", 1, false, false, false, 7},
      {"3x4", 4, false, false, false, 7},
  };
  // Digits set the limit and letters turn a level into errors and enable it too: "5w" gives limit
  // 5 and verbosity 7 + 8 = 0xF, "nH" keeps 50 and gives 7 + 0x10 + 0x20 = 0x37. An empty option
  // or a number too large for 32 bits means 1. In "3x4" the x is skipped and the later number
  // wins.
  for (const auto& c : cases) {
    reset_messageout_state();
    init_messages();
    apply_error_limit_option(c.text);
    EXPECT_EQ(s.max_error_count, c.limit) << c.text;
    EXPECT_EQ(s.warnings_as_errors, c.warnings) << c.text;
    EXPECT_EQ(s.notes_as_errors, c.notes) << c.text;
    EXPECT_EQ(s.hints_as_errors, c.hints) << c.text;
    EXPECT_EQ(s.verbosity, c.verbosity) << c.text;
  }
  // The minus takes back only the treatment as errors. The warning bit that "w" had added to the
  // mask stays.
  apply_error_limit_option("w");
  apply_error_limit_option("w-");
  EXPECT_FALSE(s.warnings_as_errors);
  EXPECT_TRUE(s.verbosity & vl_warning);  // the level stays
}

TEST_F(MessageOutput, WarningsNotesHintsAsErrors) {
  // No verbosity letters are needed, because the option itself enables the three levels. Only the
  // counting changes: the lines keep their own prefixes, but all three messages raise
  // `error_count`.
  apply_error_limit_option("wnh");
  std::string out = stdout_of([] {
    emit_message1(scan_w_illegal_compiler_switch, "$Q");
    emit_message1(scan_n_ignored_compiler_switch, "$F");
    emit_message1(sym_h_parameter_not_used, "p");
  });
  EXPECT_EQ(out,
            "Warning: Illegal compiler switch \"$Q\"\n"
            "Note: Ignored compiler switch \"$F\"\n"
            "Hint: Parameter \"p\" not used\n");
  EXPECT_EQ(s.error_count, 3);
  EXPECT_EQ(s.warning_count + s.note_count + s.hint_count, 0);
}

// Here the level is an argument and the text carries no letters. Counting differs from
// `emit_message_text`: a warning or hint that the mask hides is still counted, whereas there it is
// not.
TEST_F(MessageOutput, ReportMessageText) {
  struct {
    std::uint32_t level;
    const char* letters;
    const char* output;
    bool aborts;
    std::int32_t errors, warnings, hints;
  } cases[] = {
      {vl_error, "", "Error: broken\n", false, 1, 0, 0},
      {vl_warning, "", "", false, 0, 1, 0},  // counted although not shown
      {vl_warning, "w", "Warning: broken\n", false, 0, 1, 0},
      {vl_hint, "", "", false, 0, 0, 1},
      {vl_debug, "", "", false, 0, 0, 0},
      {vl_debug, "d", "broken\n", false, 0, 0, 0},
      {vl_fatal, "", "Fatal: broken\n", true, 1, 0, 0},
  };
  for (const auto& c : cases) {
    reset_messageout_state();
    init_messages();
    if (*c.letters) apply_verbosity_letters(c.letters);
    bool aborted = false;
    EXPECT_EQ(stdout_of_aborting([&] { report_message_text(c.level, "broken"); }, aborted), c.output) << c.level;
    EXPECT_EQ(aborted, c.aborts) << c.level;
    EXPECT_EQ(s.error_count, c.errors) << c.level;
    EXPECT_EQ(s.warning_count, c.warnings) << c.level;
    EXPECT_EQ(s.hint_count, c.hints) << c.level;
  }
  reset_messageout_state();
  init_messages();
  // The option enables hints and counts them as errors, so the hint below is printed with its
  // usual prefix but raises `error_count`.
  apply_error_limit_option("h");
  EXPECT_EQ(stdout_of([] { report_message_text(vl_hint, "h"); }), "Hint: h\n");
  EXPECT_EQ(s.error_count, 1);
}

// The position is written only if the level has `vl_line_info`, the line is not 0 and the source
// name is not empty. A column of 0 is left out. With `print_source_path` the directory goes in
// front, or the unit file and a colon when the sources are not available. The gcc style has just
// two words: fatal becomes "error", note and hint become "warning". For `vl_used` the module name
// is padded so that the text starts after 11 characters, for "(HELLO)" as for "()".
TEST_F(MessageOutput, CommentFormats) {
  struct {
    bool gcc;
    const char* source;
    std::int32_t line, column;
    std::uint32_t level;
    bool source_path, sources_available;
    const char* expected;
  } cases[] = {
      {false, "hello.pas", 12, 5, vl_error | vl_line_info, false, false, "hello.pas(12,5) Error: text\n"},
      {false, "hello.pas", 12, 0, vl_warning | vl_line_info, true, true, "hello.pas(12) Warning: text\n"},
      {false, "hello.pas", 12, 5, vl_error | vl_line_info, true, true, "/src/hello.pas(12,5) Error: text\n"},
      {false, "hello.pas", 12, 5, vl_error | vl_line_info, true, false, "hello.qxu:hello.pas(12,5) Error: text\n"},
      {false, "hello.pas", 12, 5, vl_error, false, false, "Error: text\n"},
      {false, "hello.pas", 0, 5, vl_error | vl_line_info, false, false, "Error: text\n"},
      {false, "", 12, 5, vl_error | vl_line_info, false, false, "Error: text\n"},
      {false, "hello.pas", 12, 5, vl_fatal | vl_line_info, false, false, "hello.pas(12,5) Fatal: text\n"},
      {false, "hello.pas", 12, 5, vl_note | vl_line_info, false, false, "hello.pas(12,5) Note: text\n"},
      {false, "hello.pas", 12, 5, vl_hint | vl_line_info, false, false, "hello.pas(12,5) Hint: text\n"},
      {false, "hello.pas", 12, 5, vl_info, false, false, "text\n"},
      {false, "hello.pas", 12, 5, vl_used, false, false, "(HELLO)    text\n"},
      {false, "hello.pas", 12, 5, vl_error | vl_warning, false, false, "text\n"},  // two levels: no prefix
      {false, "hello.pas", 12, 5, vl_line_info, false, false, "hello.pas(12,5)  text\n"},
      {false, "hello.pas", 12, 5, vl_none, false, false, ""},
      {false, "hello.pas", 12, 5, vl_debug, false, false, ""},  // not enabled
      {true, "Src\\Hello.PAS", 12, 5, vl_error | vl_line_info, false, false, "src/hello.pas:12:5: error: text\n"},
      {true, "Hello.PAS", 12, 0, vl_warning | vl_line_info, false, false, "hello.pas:12: warning: text\n"},
      {true, "h.pas", 3, 1, vl_note | vl_line_info, false, false, "h.pas:3:1: warning: text\n"},
      {true, "h.pas", 3, 1, vl_hint | vl_line_info, false, false, "h.pas:3:1: warning: text\n"},
      {true, "h.pas", 3, 1, vl_fatal, false, false, "error: text\n"},
      {true, "h.pas", 3, 1, vl_info, false, false, "text\n"},
  };
  for (const auto& c : cases) {
    TCompilerStatus& st = compiler_status;
    // Time stamps are masked out because they would put a changing time before the fixed texts.
    // Debug is masked out for the row that expects a level not enabled to print nothing.
    st.verbosity = vl_all & ~(vl_debug | vl_timestamps);
    st.gcc_style_output = c.gcc;
    st.current_source = c.source;
    st.current_source_path = "/src/";
    st.current_unit_file = "hello.qxu";
    st.current_module = "HELLO";
    st.current_line = c.line;
    st.current_column = c.column;
    st.print_source_path = c.source_path;
    st.sources_available = c.sources_available;
    // The result is false in every row, including the fatal ones, and nothing is thrown. The abort
    // that follows a fatal message does not come from this writer.
    EXPECT_EQ(stdout_of([&] { EXPECT_FALSE(write_comment(c.level, "text")); }), c.expected)
        << c.source << " " << c.level;
  }
}

TEST_F(MessageOutput, GccFileNameFollowsTheHostCase) {
  EXPECT_EQ(gcc_file_name("Dir\\Sub\\File.PAS"), "dir/sub/file.pas");
  // Either flag, case sensitive or case aware, is enough to keep the letters as written, while
  // backslashes become slashes in any case. The flags are cleared in between so that each is tried
  // alone.
  host_system.flags.include(tf_files_case_sensitive);
  EXPECT_EQ(gcc_file_name("Dir\\File.PAS"), "Dir/File.PAS");
  host_system.flags = tsystemflagset();
  host_system.flags.include(tf_files_case_aware);
  EXPECT_EQ(gcc_file_name("File.PAS"), "File.PAS");
  EXPECT_EQ(keep_name_unchanged("A\\B"), "A\\B");
}

TEST_F(MessageOutput, TimeStamps) {
  ASSERT_TRUE(apply_verbosity_letters("s"));
  // The seconds differ from run to run, so the line is parsed instead of being compared as a
  // whole.
  std::string out = stdout_of([] { emit_message1(general_e_path_does_not_exist, "p"); });
  EXPECT_TRUE(has_time_stamp(out, "Error: Path \"p\" does not exist\n")) << out;
}

TEST_F(MessageOutput, LevelWanted) {
  EXPECT_TRUE(level_wanted(vl_line_info));  // no level bit: the subset test holds
  EXPECT_FALSE(level_wanted(vl_none));
  EXPECT_TRUE(level_wanted(vl_error | vl_line_info));
  // Every level bit must be enabled, not just one of them: the mask is 7, which has the error bit
  // 2 but lacks the warning bit 8.
  EXPECT_FALSE(level_wanted(vl_error | vl_warning));
  EXPECT_TRUE(verbosity_level_enabled(vl_fatal));
  // An installed hook decides in place of the mask, even for a fatal level.
  check_verbosity_hook = [](std::uint32_t) { return false; };
  EXPECT_FALSE(verbosity_level_enabled(vl_fatal));
}

TEST_F(MessageOutput, PositionsAndUpdateStatus) {
  status_module_lookup = hello_module;
  tfileposinfo before = position(1, 1);
  current_file_position = before;
  // The position given here is current only for the duration of the message. It also refreshes the
  // status, which is why the module names and the last indexes can be checked afterwards.
  EXPECT_EQ(stdout_of([] { emit_message_at(position(12, 5), sym_e_label_already_defined); }),
            "hello.pas(12,5) Error: label already defined\n");
  EXPECT_EQ(current_file_position.line, 1);  // restored
  EXPECT_EQ(s.current_module, "HELLO");
  EXPECT_EQ(s.current_module_state, "Compile");
  EXPECT_EQ(s.current_source_path, "/src/");
  EXPECT_EQ(last_status_module_index, 1);
  EXPECT_EQ(last_status_file_index, 1);

  // A relative directory gets the current one in front.
  EXPECT_EQ(stdout_of([] { emit_message1_at(position(3, 0, 2), general_e_path_does_not_exist, "q"); }),
            "x.inc(3) Error: Path \"q\" does not exist\n");
  EXPECT_EQ(s.current_source_path.str(), (std::filesystem::current_path() / "inc/").string());
  EXPECT_EQ(last_status_file_index, 2);

  // A message that raises leaves its position current.
  bool aborted = false;
  stdout_of_aborting([] { emit_message2_at(position(7, 2), general_f_no_memory_left, "a", "b"); }, aborted);
  EXPECT_TRUE(aborted);
  EXPECT_EQ(current_file_position.line, 7);

  // Without a module the names stay as they were.
  current_file_position.module_index = 5;
  update_status();
  EXPECT_EQ(s.current_line, 7);
  EXPECT_EQ(s.current_module, "HELLO");
  EXPECT_EQ(last_status_module_index, 1);
}

TEST_F(MessageOutput, GuardedMessages) {
  bool result = false;
  EXPECT_EQ(stdout_of([&] { result = emit_message_guarded(sym_e_label_already_defined); }),
            "Error: label already defined\n");
  EXPECT_TRUE(result);
  EXPECT_TRUE(error_already_reported);
  EXPECT_EQ(s.error_count, 1);
  // While the flag is set nothing is reported.
  EXPECT_EQ(stdout_of([] { EXPECT_FALSE(emit_message_guarded(sym_e_label_already_defined)); }), "");
  EXPECT_EQ(s.error_count, 1);
  error_already_reported = false;
  std::string out = stdout_of([] {
    // An information message and a hint give no reason to set the flag, so the error after them
    // still gets through. The arguments "q" and "r" of that error are surplus and have no effect
    // on its text.
    EXPECT_FALSE(emit_message1_at_guarded(position(2, 2), general_i_target_os, "x"));
    EXPECT_FALSE(error_already_reported);
    emit_message2_guarded(sym_h_unit_not_used, "a", "b");
    EXPECT_FALSE(error_already_reported);
    emit_message3_at_guarded(position(2, 2), general_e_path_does_not_exist, "p", "q", "r");
    EXPECT_TRUE(error_already_reported);
  });
  EXPECT_EQ(out, "Error: Path \"p\" does not exist\n");
  // A fatal guarded message still sets the flag when it raises.
  error_already_reported = false;
  bool aborted = false;
  stdout_of_aborting([] { emit_message_at_guarded(position(1, 1), general_f_no_memory_left); }, aborted);
  EXPECT_TRUE(aborted);
  EXPECT_TRUE(error_already_reported);
}

TEST_F(MessageOutput, QueueCallback) {
  struct queued {
    std::string text;
    std::uint32_t level;
    std::int32_t number;
  };
  std::vector<queued> got;
  auto collect = [&](const std::string& text, std::uint32_t level, std::int32_t number) {
    got.push_back({text, level, number});
  };
  tmsgqueueevent onqueue = tmsgqueueevent::from(collect);
  // This makes the message number part of the text, which shows that the callback receives the
  // formatted text and not the raw one.
  ASSERT_TRUE(apply_verbosity_letters("q"));
  // Not shown: goes to the callback with its final text; nothing printed,
  // a fatal one does not stop.
  std::string out = stdout_of([&] {
    emit_message1(sym_h_parameter_not_used, "p", onqueue);
    // The mask of 8 lacks the fatal bit, so the next message is not shown and goes to the
    // callback. Without a callback the same message under the same mask raises ECompilerAbort.
    apply_verbosity_letters("8");
    emit_message(general_f_no_memory_left, onqueue);
  });
  EXPECT_EQ(out, "");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].text, "(5024) Parameter \"p\" not used");
  // The level prefix is not part of the queued text. A receiver has to take the level from this
  // value, which also carries the line-info bit.
  EXPECT_EQ(got[0].level, vl_hint | vl_line_info);
  EXPECT_EQ(got[0].number, 5024);
  EXPECT_EQ(got[1].level, vl_fatal | vl_line_info);
  // Shown: printed, not queued.
  apply_verbosity_letters("7");
  EXPECT_EQ(stdout_of([&] { emit_message(sym_e_label_already_defined, onqueue); }),
            "Error: (5020) label already defined\n");
  EXPECT_EQ(got.size(), 2u);
}

TEST_F(MessageOutput, RedirectionToAFile) {
  // The file exists beforehand so that the test can tell appending from overwriting.
  std::string path = write_file("errors.txt", "earlier\n");
  ASSERT_TRUE(set_redirect_file(path));
  EXPECT_EQ(stdout_of([] { emit_message(sym_e_label_already_defined); }), "");
  // The file is still open and its output is buffered, so reading it without this flush could miss
  // the message.
  flush_message_destination();
  EXPECT_EQ(read_file(path), "earlier\nError: label already defined\n");
  // A new name closes the old file; a missing one is created.
  std::string second = dir_ + "/second.txt";
  ASSERT_TRUE(set_redirect_file(second));
  stdout_of([] { emit_message(sym_e_label_already_defined); });
  close_message_files();
  EXPECT_FALSE(s.use_redirect);
  EXPECT_EQ(read_file(second), "Error: label already defined\n");
  // The message sent after the change of file must not show up in the first one.
  EXPECT_EQ(read_file(path), "earlier\nError: label already defined\n");
  // An unopenable file leaves the messages on standard output.
  EXPECT_FALSE(set_redirect_file(dir_ + "/no/such/dir/file.txt"));
  EXPECT_EQ(stdout_of([] { emit_message(sym_e_label_already_defined); }), "Error: label already defined\n");
}

// The statement runs in a child process, so neither its state nor its exit reaches the other
// tests. On Linux /dev/full can be opened, but writing to it fails. Code 1 would mean that the
// opening failed and 0 that the writing went unnoticed, and neither satisfies the expected 101.
TEST(MessageOutputDeathTest, RedirectFileThatCannotBeWrittenIsRunTimeError101) {
  // Closing the file flushes it: a full device fails there at the latest.
  EXPECT_EXIT(
      {
        reset_rtlprocess_state();
        if (!set_redirect_file("/dev/full")) std::_Exit(1);
        emit_message(sym_e_label_already_defined);
        close_message_files();
        std::_Exit(0);
      },
      testing::ExitedWithCode(101), "Runtime error 101");
}

TEST_F(MessageOutput, StandardError) {
  ASSERT_TRUE(apply_verbosity_letters("z"));
  // Standard error and standard output are captured separately, so both may be open at once. This
  // proves that the message went to one stream and not to the other.
  testing::internal::CaptureStderr();
  std::string out = stdout_of([] { emit_message(sym_e_label_already_defined); });
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "Error: label already defined\n");

  status_module_lookup = hello_module;
  current_file_position = position(4, 9);
  // The letter "r" selects the gcc style, which writes file, line and column separated by colons.
  ASSERT_TRUE(apply_verbosity_letters("r"));
  testing::internal::CaptureStderr();
  emit_message1(general_e_path_does_not_exist, "p");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "hello.pas:4:9: error: Path \"p\" does not exist\n");
}

TEST_F(MessageOutput, ReportFile) {
  ASSERT_TRUE(apply_verbosity_letters("v"));
  ASSERT_TRUE(s.use_report_file);
  std::string out = stdout_of([] {
    emit_message(sym_e_label_already_defined);
    // Not enabled, but wanted for the report file: counted, not printed.
    emit_message1(scan_w_illegal_compiler_switch, "$Q");
    emit_message(static_cast<tmsgnumber>(99999));
  });
  EXPECT_EQ(out, "Error: label already defined\n");
  // The mask hides warnings, but the open report file wants them, and a message wanted by either
  // is counted.
  EXPECT_EQ(s.warning_count, 1);
  apply_verbosity_letters("v-");  // opening twice keeps the file
  close_message_files();
  EXPECT_FALSE(s.use_report_file);
  // Each line starts with the level as eight hexadecimal digits: 10000008 is the line-info bit
  // plus 8 for a warning. The hidden warning is recorded without its "Warning:" prefix, while the
  // error that was shown has one. The number without a text has level 0. The single heading shows
  // that "v-" did not start the file anew.
  EXPECT_EQ(read_file(dir_ + "/kzrdebug.txt"),
            "KZR bug report file\n"
            "10000002:Error: label already defined\n"
            "10000008:Illegal compiler switch \"$Q\"\n"
            "00000000:msg nr 99999\n");
  // A second opening appends.
  open_report_file();
  close_message_files();
  // The heading is 20 characters long with its line end. Finding it still at the start rules out
  // truncation, and the next check finds the second heading right behind the old last line.
  EXPECT_EQ(read_file(dir_ + "/kzrdebug.txt").substr(0, 20), "KZR bug report file\n");
  EXPECT_NE(read_file(dir_ + "/kzrdebug.txt").find("99999\nKZR bug report file\n"), std::string::npos);
}

TEST_F(MessageOutput, InternalErrors) {
  bool aborted = false;
  EXPECT_EQ(stdout_of_aborting([] { report_internal_error(200811121); }, aborted), "Fatal: Internal error 200811121\n");
  EXPECT_TRUE(aborted);
  EXPECT_EQ(s.error_count, 1);

  // The first error had no known source and came without a position. With the lookup and a
  // position set, the same call puts file, line and column in front.
  status_module_lookup = hello_module;
  current_file_position = position(3, 7);
  EXPECT_EQ(stdout_of_aborting([] { report_internal_error(2017010701); }, aborted),
            "hello.pas(3,7) Fatal: Internal error 2017010701\n");
  EXPECT_TRUE(aborted);
  EXPECT_EQ(s.error_count, 2);

  // The low-level units reach the same path.
  reset_constint_state();
  messageout_initialisation();
  EXPECT_EQ(stdout_of_aborting([] { constexprint_internal_error(200706091); }, aborted),
            "hello.pas(3,7) Fatal: Internal error 200706091\n");
  EXPECT_TRUE(aborted);
  reset_constint_state();
}

// An object whose clean-up finds an internal error (it is still listed
// somewhere), and a guard that frees one when it goes.
class tfaultyobject : public TObject {
  QXC_CLASS(tfaultyobject, TObject)
 public:
  // Only a reference is kept, so the flag must outlive the object. The destructor sets it, which
  // lets a test tell an object that was destroyed from one left alone.
  explicit tfaultyobject(bool& destroyed) : destroyed_(destroyed) {}
  ~tfaultyobject() override { destroyed_ = true; }
  void before_destruction() override {
    // An ordinary error comes first to show that normal messages work during clean-up. The
    // internal error after it would throw anywhere else.
    emit_message(parser_e_illegal_expression);
    report_internal_error(200612311);
  }

 private:
  bool& destroyed_;
};

struct tfreeonexit {
  TObject* obj;
  // Destructors are noexcept by default, so an exception leaving `free_object` here would end the
  // whole program through `std::terminate`.
  ~tfreeonexit() { free_object(obj); }
};

// Clean-up never throws: the fault is reported once (nothing while an
// abort unwinds, whose message stands), the object is left alone rather
// than freed half way, and the next safe point ends the compilation.
TEST_F(MessageOutput, FaultsInCleanUpNeverThrow) {
  bool destroyed = false;
  bool aborted = false;
  tfaultyobject* kept = nullptr;
  std::string out = stdout_of_aborting(
      [&] {
        // The pointer is stored outside the lambda because the guard fails to free the object. The
        // test needs it later to delete the object itself.
        kept = create<tfaultyobject>(destroyed);
        tfreeonexit guard{kept};
      },
      aborted);
  EXPECT_EQ(out, "Error: Illegal expression\nFatal: Internal error 200612311\n");
  EXPECT_FALSE(aborted);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(s.error_count, 2);
  EXPECT_TRUE(fault_in_clean_up);
  // A second internal error before the safe point adds no message.
  EXPECT_EQ(stdout_of_aborting([] { report_internal_error(1); }, aborted), "");
  EXPECT_TRUE(aborted);
  EXPECT_EQ(s.error_count, 2);
  // The first check turns the pending fault into an abort and clears it, so the second one passes.
  EXPECT_THROW(check_for_abort_request(), ECompilerAbort);
  EXPECT_NO_THROW(check_for_abort_request());

  // The same clean-up while a fatal message's abort unwinds.
  delete kept;  // the first one, which its clean-up left alone
  destroyed = false;
  out = stdout_of_aborting(
      [&] {
        kept = create<tfaultyobject>(destroyed);
        tfreeonexit guard{kept};
        // The abort raised here destroys the guard while it unwinds. The clean-up then fails
        // again, but its two messages are neither printed nor counted, so the total goes only from
        // 2 to 3.
        emit_message(parser_f_source_nested_too_deeply);
      },
      aborted);
  EXPECT_EQ(out, "Fatal: Source nested too deeply\n");
  EXPECT_TRUE(aborted);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(s.error_count, 3);
  delete kept;
}

TEST_F(MessageOutput, MessageFiles) {
  std::string de = write_file("de.msg",
                              "err=01013_I_Fehler:\n"
                              "compiler=01000_T_Uebersetzer $1\n");
  // Setting the name does not load anything yet. The file is read when messages are first needed,
  // after which the name is empty. Its text 1013 becomes the error prefix, and messages it does
  // not mention keep their built-in text.
  pending_message_file = de;
  ASSERT_TRUE(apply_verbosity_letters("t"));
  EXPECT_EQ(stdout_of([] {
              emit_message(sym_e_label_already_defined);
              emit_message1(general_t_compiler, "qxc");
            }),
            "Fehler: label already defined\nUebersetzer qxc\n");
  EXPECT_TRUE(pending_message_file.empty());
  EXPECT_EQ(error_prefix, "Fehler:");

  // A file that fails leaves the built-in texts and prefixes.
  std::string bad = write_file("bad.msg", "oops\n");
  // The complaint about the file is printed without a level prefix, and it names the file, the
  // line and the reason.
  std::string out = stdout_of([&] { load_message_file(bad); });
  EXPECT_EQ(out, "*** QXC, file " + bad + ", error in line 1: no = found\n");
  EXPECT_TRUE(message_table->from_builtin);
  EXPECT_EQ(error_prefix, "Error:");

  // Every file is loaded over the built-in texts, not over the last file.
  load_message_file(de);
  std::string only_target = write_file("t.msg", "t=01002_I_Ziel $1\n");
  load_message_file(only_target);
  EXPECT_EQ(message_text(general_t_compiler), "T_Compiler: ");
  // Asked for without arguments, a text loses its placeholders: "I_Ziel $1" comes back as "I_Ziel
  // ".
  EXPECT_EQ(message_text(general_i_target_os), "I_Ziel ");
  EXPECT_EQ(error_prefix, "Error:");

  // A code page that is not a number is an error of the file, not a crash.
  std::string cp = write_file("cp.msg", "# CodePage utf8\nt=01002_I_Ziel $1\n");
  out = stdout_of([&] { load_message_file(cp); });
  EXPECT_EQ(out, "*** QXC, file " + cp + ", error in line 1: code page is not a number\n");
  EXPECT_EQ(message_text(general_i_target_os), "I_Target OS: ");
}

TEST_F(MessageOutput, RunTimeNumbersNeedAMessage) {
  // The value has 64 bits so that the table can hold 4294972320. Cut down to 32 bits it would be
  // 5024, a number that does exist.
  struct number_case {
    std::int64_t value;
    bool known;
  };
  const number_case cases[] = {
      {5024, true},  {1000, true},
      {14000, false},        // area 14 has one index and no text
      {20000, false},        // the last area
      {2999, false},         // beyond the area
      {99999, false}, {0, false}, {-5024, false},
      {4294972320, false},   // 2^32 + 5024 must not wrap to 5024
  };
  for (const number_case& c : cases) {
    // The variable starts with a valid number, but its content is checked only when the call
    // succeeds. After a false result it is not looked at.
    tmsgnumber number = general_t_compiler;
    EXPECT_EQ(message_number_of(c.value, number), c.known) << c.value;
    if (c.known) {
      EXPECT_EQ(number, c.value);
    }
  }

  // The verbosity letters refuse a number without a message and leave its
  // state alone.
  EXPECT_FALSE(apply_verbosity_letters("m5024,14000"));
  EXPECT_EQ(message_state_of(14000), ms_on_global);

  // A message file may give such a number a text.
  load_message_file(write_file("extra.msg", "x=14000_W_extra\n"));
  tmsgnumber number = general_t_compiler;
  ASSERT_TRUE(message_number_of(14000, number));
  // The same letters that were refused before are accepted now, because the check looks at the
  // table currently loaded and not at a fixed list.
  EXPECT_TRUE(apply_verbosity_letters("m14000"));
  EXPECT_EQ(message_state_of(14000), ms_off_global);
}

TEST_F(MessageOutput, StatusLine) {
  TCompilerStatus& st = compiler_status;
  EXPECT_EQ(stdout_of([] { write_status_line(); }), "");  // vl_status is off
  ASSERT_TRUE(apply_verbosity_letters("l"));
  st.compiled_lines = 1;
  st.current_line = 5;
  std::string out = stdout_of([] { EXPECT_FALSE(write_status_line()); });
  EXPECT_EQ(out.substr(0, 2), "5 ");
  EXPECT_TRUE(is_memory_line(std::string_view(out).substr(2))) << out;
  st.compiled_lines = 150;
  st.current_line = 150;
  EXPECT_EQ(stdout_of([] { write_status_line(); }), "");
  st.current_line = 200;
  out = stdout_of([] { write_status_line(); });
  EXPECT_EQ(out.substr(0, 4), "200 ");
  EXPECT_TRUE(is_memory_line(std::string_view(out).substr(4))) << out;

  // The scanner's check takes the position first; a status hook that asks
  // to stop ends the compilation.
  current_file_position = position(300, 1);
  out = stdout_of([] { check_for_abort_request(); });
  EXPECT_EQ(st.current_line, 300);
  EXPECT_EQ(out.substr(0, 4), "300 ");
  status_hook = [] { return true; };
  EXPECT_THROW(check_for_abort_request(), ECompilerAbort);
}

TEST_F(MessageOutput, InitMessagesResetsTheStatus) {
  // The values set from here on all differ from the defaults, so every check below would fail if
  // `init_messages` skipped that field.
  apply_verbosity_letters("a");
  apply_error_limit_option("3w");
  compiler_status.error_count = 9;
  compiler_status.code_size = 100;
  error_prefix = "x";
  init_messages();
  EXPECT_EQ(s.verbosity, vl_default);
  EXPECT_EQ(s.max_error_count, 50);
  EXPECT_EQ(s.error_count, 0);
  EXPECT_EQ(s.code_size, -1);
  EXPECT_EQ(s.data_size, -1);
  EXPECT_FALSE(s.warnings_as_errors);
  EXPECT_EQ(error_prefix, "Error:");
  EXPECT_EQ(last_status_module_index, -1);
  // Afterwards no table is loaded, and the fixture's TearDown has to work in that state too.
  done_messages();
  EXPECT_EQ(message_table, nullptr);
}

}  // namespace

// The scanner's line loop calls check_for_abort_request: a Ctrl-C noted by the
// signal handler ends the compilation there, and only once.
TEST(MessageOutputAbort, ControlCFlagIsRaisedAtTheAbortCheck) {
  // The test sets the flag itself instead of sending a signal. The check has to clear it before it
  // throws, or each later check would end another compilation.
  control_c_requested = 1;
  EXPECT_THROW(check_for_abort_request(), EControlCAbort);
  EXPECT_EQ(control_c_requested, 0);
  EXPECT_NO_THROW(check_for_abort_request());
}
