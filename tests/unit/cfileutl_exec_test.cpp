// Tests of shell quoting, the re-quoting of command lines for direct starts
// and the starting of external programs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/cfileutl.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/pasbase.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"

namespace qxc {
namespace {

namespace fs = std::filesystem;

// Fixture that gives each test a Unix host description, freshly reset module state and a temporary
// directory of its own. Quoting is judged in two ways: against fixed texts, and by handing the
// result to the real /bin/sh through shell_words, which shows how a shell reads it.
class ProgramStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_utilroutines_state();
    reset_systems_state();
    reset_comphook_state();
    reset_messageout_state();
    // The settings are a global shared with the other tests, so the copy is taken before the
    // switch below is changed, and TearDown writes it back.
    saved_settings_ = current_settings;
    // With this switch off the quoting style comes from the host;
    // CurrentStyleFollowsLinkingOnTarget turns it on to get the target's style.
    current_settings.global_switches.exclude(cs_link_on_target);
    host_system.system = system_aarch64_linux;
    host_system.dir_sep = '/';
    host_system.flags.include(tf_files_case_sensitive);
    host_system.script_type = script_unix;
    // The target starts as a copy of the host. A test that needs the two to differ changes
    // target_system afterwards.
    target_system = host_system;
    char pattern[] = "/tmp/cfileutl_exec_XXXXXX";
    // mkdtemp fills in the X characters in place, so the pattern has to be a writable array. If it
    // fails, the assertion leaves SetUp and the test body does not run.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
  }

  void TearDown() override {
    current_settings = saved_settings_;
    reset_messageout_state();
    reset_systems_state();
    std::error_code ignored;
    // The overload with an error code does not throw for a file system error, so a directory that
    // cannot be removed does not fail the test.
    fs::remove_all(root_, ignored);
  }

  // Reads the bytes unchanged, NUL bytes included, which shell_words and the argument tests depend
  // on. A file that cannot be opened reads as the empty string.
  std::string read_file(const std::string& name) const {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The words into which /bin/sh splits the command-line text.
  std::vector<std::string> shell_words(const std::string& command_line) {
    // This name goes into the command unquoted, so root_ must stay free of blanks and characters a
    // shell acts on.
    const std::string out = root_ + "/words";
    // printf repeats its format for each argument and ends each with a NUL byte. No argument can
    // contain that byte, so words holding blanks or newlines stay apart. A line without words
    // would still print one NUL and read as a single empty word.
    EXPECT_EQ(run_shell_command("printf '%s\\0' " + command_line + " > " + out), 0) << command_line;
    std::vector<std::string> words;
    std::string text = read_file(out);
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\0') {
        // Two NUL bytes in a row give an empty word: the bytes a, NUL, NUL yield "a" and then "",
        // so arguments such as '' are not lost.
        words.push_back(text.substr(start, i - start));
        start = i + 1;
      }
    return words;
  }

  std::string root_;
  tsettings saved_settings_;
};

// Names that hold each character a shell would act on.
const char* const awkward_names[] = {
    "a b",        "it's",       "a\\b",        "back\\",      "semi;colon", "pipe|x",   "<in>",
    "q?[ab]",     "tab\there",  "new\nline",   "amp&bg",      "$HOME",      "`id`",     "$(id)",
    "\"dq\"",     "*",          "(x)",         "{a,b}",       "!bang",      "#hash",    "~user",
    "a=b",        "x^y",        "%p",          "@at",         "c:\\dir",    "''",       "'\\''",
    "\xc3\xa9t\xc3\xa9",
};

TEST_F(ProgramStartTest, UnixQuotingKeepsEveryNameOneLiteralArgument) {
  for (const char* name : awkward_names) {
    SCOPED_TRACE(name);
    const std::string quoted = shell_quote_ansistring_for_style(name, script_unix);
    // Each name in the table must come back changed, which also covers the one made of non-ASCII
    // letters.
    EXPECT_NE(quoted, name);
    // The second argument catches a quoting that leaves a quote open or ends in a live backslash:
    // it would swallow "x y" or split it, even if the first word looked right.
    EXPECT_EQ(shell_words(quoted + " " + shell_quote_ansistring_for_style("x y", script_unix)),
              (std::vector<std::string>{name, "x y"}));
  }
}

TEST_F(ProgramStartTest, UnixQuotingForms) {
  // A text without special characters stays bare, and the empty text stays empty, so a caller that
  // needs an empty argument has to write '' itself. Inside single quotes a backslash is literal. A
  // single quote closes the part, is written as \' and opens a new one, which turns it's into
  // 'it'\''s'.
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"},
      {"dir/sub-1.2/f_x+y,z", "dir/sub-1.2/f_x+y,z"},
      {"", ""},
      {"a b", "'a b'"},
      {"a\\b", "'a\\b'"},
      {"it's", "'it'\\''s'"},
      {"a;b", "'a;b'"},
  };
  for (const auto& [text, quoted] : cases) EXPECT_EQ(shell_quote_ansistring_for_style(text, script_unix), quoted);
  // Every shell metacharacter forces quoting.
  for (char c : std::string(";|<>?[]\t\n&$`\"*(){}!#~ =^%@:\\")) {
    // The character stands between two letters, so it is tested in the middle of a word. The
    // single quote is absent from the set because its quoted form is longer than a plain pair of
    // quotes around the text.
    const std::string text = std::string("a") + c + "b";
    EXPECT_EQ(shell_quote_ansistring_for_style(text, script_unix), "'" + text + "'") << int(c);
  }
}

TEST_F(ProgramStartTest, DoubleQuotingStyles) {
  struct Case {
    const char* text;
    tscripttype style;
    const char* quoted;
  };
  // The styles differ in what forces quotes: a colon or backslash stays bare for script_dos, while
  // script_vivovi quotes the colon and script_amiga the backslash. In x\"y the one backslash is
  // doubled and the quote gets its own, so three backslashes stand before the quote.
  const Case cases[] = {
      {"C:\\dir", script_dos, "C:\\dir"},
      {"a:b", script_dos, "a:b"},
      {"a&b", script_dos, "\"a&b\""},
      {"a b", script_dos, "\"a b\""},
      {"a|b", script_dos, "\"a|b\""},
      {"a>b", script_dos, "\"a>b\""},
      {"say \"hi\"", script_dos, "\"say \\\"hi\\\"\""},
      // Backslashes before a quote or the closing quote are doubled, so that
      // they stay literal; elsewhere they are copied once.
      {"a b\\", script_dos, "\"a b\\\\\""},
      {"C:\\my dir\\x", script_dos, "\"C:\\my dir\\x\""},
      {"x\\\"y", script_dos, "\"x\\\\\\\"y\""},
      {"a:b", script_vivovi, "\"a:b\""},
      {"a\\b", script_amiga, "\"a\\b\""},
      {"plain.o", script_vivovi, "plain.o"},
  };
  for (const Case& c : cases) EXPECT_EQ(shell_quote_ansistring_for_style(c.text, c.style), c.quoted) << c.text;
}

TEST_F(ProgramStartTest, CurrentStyleFollowsLinkingOnTarget) {
  // Host and target now have different styles, so the kind of quote in the result tells which of
  // the two was consulted.
  target_system.script_type = script_dos;
  EXPECT_EQ(shell_quote_ansistring("a b"), "'a b'");
  current_settings.global_switches.include(cs_link_on_target);
  EXPECT_EQ(current_script_style(), script_dos);
  EXPECT_EQ(shell_quote_ansistring("a b"), "\"a b\"");
}

TEST_F(ProgramStartTest, ShortStringQuotingRefusesToCut) {
  EXPECT_EQ(shell_quote_shortstring(shortstring("a b")), "'a b'");
  // 100 single quotes need 402 characters quoted; a cut form would lose its
  // closing quote.
  EXPECT_THROW(shell_quote_shortstring(shortstring(std::string(100, '\''))), EConvertError);
  // 252 letters, one blank and two quotes make 255 characters, the most a short string can hold.
  const std::string fits(252, 'x');
  EXPECT_EQ(shell_quote_shortstring(shortstring(fits + " ")).length(), 255);
}

// The splitter of direct starts, applied to the re-quoted command line,
// gives the words the shell would give.
TEST_F(ProgramStartTest, RequotedCommandLinesSplitLikeTheShell) {
  const char* const command_lines[] = {
      "ld 'a b' c",
      "'abc'",
      "'it'\\''s'",
      "'a\\b' x",
      "'back\\\\'",
      "\"dq 'in' dq\"",
      "\"a\\\"b\" \"a\\b\" \"a\\\\\"",
      "a\\ b x\\\"y",
      "'' x \"\"",
      "-o 'out dir/f' \"-k x\"",
      "'tab\there'  'new\nline'",
      "a'b c'd",
      "'\"q\"'",
      "'a\\' 'b'",
      "-Wl,'x y'\\;z",
  };
  for (const char* line : command_lines) {
    SCOPED_TRACE(line);
    // The shell gets the original line, the splitter the re-quoted one. For 'it'\''s' both must
    // arrive at the single word it's.
    EXPECT_EQ(split_command_line_arguments(requote_single_quoted_parts(line)), shell_words(line));
  }
}

TEST_F(ProgramStartTest, RequoteForms) {
  // A single-quoted part with a blank inside changes to double quotes; one that needs no quotes,
  // such as 'abc', loses them.
  EXPECT_EQ(requote_single_quoted_parts("ld 'a b' c"), "ld \"a b\" c");
  EXPECT_EQ(requote_single_quoted_parts("'abc' x"), "abc x");
  // A part whose closing quote is missing is kept up to the end.
  EXPECT_EQ(requote_single_quoted_parts("x 'a b"), "x \"a b\"");
  EXPECT_EQ(split_command_line_arguments(requote_single_quoted_parts("x 'a b")),
            (std::vector<std::string>{"x", "a b"}));
  // A double quote left open also runs to the end of the line, so its blank does not split the
  // word.
  EXPECT_EQ(split_command_line_arguments(requote_single_quoted_parts("x \"a b")),
            (std::vector<std::string>{"x", "a b"}));
  EXPECT_EQ(split_command_line_arguments(requote_single_quoted_parts("x 'a")), (std::vector<std::string>{"x", "a"}));
}

TEST_F(ProgramStartTest, SplitCommandLineArguments) {
  // Quotes may start inside a word and join its pieces, so x"a b"y is one word. Backslashes have a
  // meaning only in front of a double quote: a\\b keeps both, \" gives a literal quote, and \\"
  // gives one backslash and opens a quoted part. A pair of quotes alone is an empty word, while
  // blanks alone give no word.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"", {}},
      {" \t\r\n", {}},
      {"a  b\tc\nd", {"a", "b", "c", "d"}},
      {"\"a b\" c", {"a b", "c"}},
      {"x\"a b\"y", {"xa by"}},
      {"\"\"", {""}},
      {"a\\b", {"a\\b"}},
      {"a\\\\b", {"a\\\\b"}},
      {"\\\"a", {"\"a"}},
      {"\\\\\"a b\"", {"\\a b"}},
      {"\"unterminated x", {"unterminated x"}},
  };
  for (const auto& [line, words] : cases) EXPECT_EQ(split_command_line_arguments(line), words) << line;
}

// ---------------------------------------------------------------------------
// Starting programs

TEST_F(ProgramStartTest, DirectStartsReturnTheExitCode) {
  EXPECT_EQ(run_program_with_arguments("/bin/true", ""), 0);
  EXPECT_EQ(run_program_with_arguments("/bin/false", ""), 1);
  EXPECT_EQ(run_program_with_arguments("true", "ignored arguments"), 0);  // found along PATH
  // The quoted part must reach sh as one argument. Split at the blank, sh would run a bare exit,
  // take 3 as $0 and return 0.
  EXPECT_EQ(run_program_with_arguments("/bin/sh", "-c 'exit 3'"), 3);
  EXPECT_EQ(run_program_with_argument_list("/bin/sh", {"-c", "exit 5"}), 5);
  // A program ended by a signal is reported as 128 plus the signal number, here 137. No outer
  // shell expands $$, so it is the process id of the started sh itself.
  EXPECT_EQ(run_program_with_arguments("/bin/sh", "-c 'kill -9 $$'"), 128 + 9);
}

TEST_F(ProgramStartTest, ArgumentsArriveAsQuoted) {
  const std::string out = root_ + "/args";
  // "$@" holds the arguments after $0, which is why the word sh is passed right behind the script.
  const std::string script = "printf '%s\\0' \"$@\" > " + out;
  EXPECT_EQ(run_program_with_arguments("/bin/sh", "-c " + shell_quote_ansistring(script) + " sh " +
                                                      shell_quote_ansistring("a b") + " " +
                                                      shell_quote_ansistring("it's") + " ''"),
            0);
  // The length is needed because a plain literal would end at its first NUL. The count is 3 + 1
  // for "a b", 4 + 1 for "it's" and 1 for the empty argument, 10 in total.
  EXPECT_EQ(read_file(out), std::string("a b\0it's\0\0", 10));

  // Argument lists are passed as they are.
  EXPECT_EQ(run_program_with_argument_list("/bin/sh", {"-c", script, "sh", "'q'", "x y", ""}), 0);
  EXPECT_EQ(read_file(out), std::string("'q'\0x y\0\0", 9));
}

TEST_F(ProgramStartTest, ProgramsThatCannotStartRaiseAnOperatingSystemError) {
  // Written with try and catch because the error code is checked as well as the type; FAIL covers
  // the case that nothing is thrown.
  try {
    run_program_with_arguments(root_ + "/no-such-program", "x");
    FAIL() << "no exception";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.error_code, ENOENT);
  }
  EXPECT_THROW(run_program_with_argument_list("no-such-program-on-the-path", {}), EOSError);
  // A program that ends with the code of a failed start counts as not started.
  EXPECT_THROW(run_program_with_arguments("/bin/sh", "-c 'exit 127'"), EOSError);
}

TEST_F(ProgramStartTest, ShellCommandsReturnTheShellStatus) {
  EXPECT_EQ(run_shell_command("true"), 0);
  EXPECT_EQ(run_shell_command("exit 3"), 3);
  EXPECT_EQ(run_shell_command("false || exit 7"), 7);
  // Through the shell, 127 is an ordinary result, unlike in direct starts, where the same code
  // raises EOSError.
  EXPECT_EQ(run_shell_command("no-such-command-anywhere 2>/dev/null"), 127);
  EXPECT_EQ(run_shell_command("kill -9 $$"), 128 + 9);
  // The empty command counts as a failure, although a shell given an empty command would end with
  // 0.
  EXPECT_EQ(run_shell_command(""), 1);
  const std::string out = root_ + "/shell";
  // The pipe and the redirection work only if a shell interprets the text.
  EXPECT_EQ(run_shell_command("echo a | tr a b > " + out), 0);
  EXPECT_EQ(read_file(out), "b\n");
}

TEST_F(ProgramStartTest, StartsAreAnnouncedAtTheLevelOfExecutedPrograms) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(run_shell_command("exit 4"), 4);
  EXPECT_EQ(run_program_with_arguments("/bin/true", "x"), 0);
  // The level is not shown after the reset in SetUp, so nothing may be printed so far, even for
  // the command that ends with 4.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  compiler_status.verbosity |= vl_executable;
  testing::internal::CaptureStdout();
  EXPECT_EQ(run_shell_command("exit 4"), 4);
  EXPECT_EQ(run_program_with_arguments("/bin/true", "x 'y z'"), 0);
  EXPECT_EQ(run_program_with_argument_list("/bin/true", {"a", "", "b c"}), 0);
  // A command line is shown as it was given, with its quotes. An argument list is joined with
  // single blanks and no quotes, so the empty second argument shows up as two blanks in a row.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Executing \"exit 4\" with kzSystem call\n"
            "Executing \"/bin/true\" with command line \"x 'y z'\"\n"
            "Executing \"/bin/true\" with command line \"a  b c\"\n");
}

}  // namespace
}  // namespace qxc
