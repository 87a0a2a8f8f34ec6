// Tests of the information, help and logo output of the options and of the
// predefined macros and target-dependent defaults.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "driver/buildcfg.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/versiontext.h"
#include "link/targets_init.h"
#include "scanner/options.h"
#include "symbols/symtable.h"

using namespace qxc;

namespace {

// Shared by the hook, the helpers and the tests of this file. The fixture empties it last in its
// set-up, and a test that compares the whole list for several cases empties it again before each
// of them.
std::vector<std::string> written;  // shown messages and plain lines, in order

// Records errors, notes and plain lines alike, because the level is ignored; tests tell them apart
// by their text. The result false lets the writer go on, so one call can add many entries.
bool capture_comment(std::uint32_t /*level*/, const std::string& text) {
  written.push_back(text);
  return false;
}

// Compares the whole line, so the indentation and the padding between an option and its text must
// match too.
bool was_written(const std::string& line) {
  for (const std::string& w : written)
    if (w == line) return true;
  return false;
}

// A scratch directory for message files and input, removed afterwards.
class ScratchDir {
 public:
  // mkdtemp overwrites the XXXXXX in place, which is why the pattern is a local array and not a
  // pointer to a literal. The result points into that array, so it is copied to path_ before the
  // constructor ends.
  ScratchDir() {
    char pattern[] = "/tmp/optinfo_test_XXXXXX";
    const char* made = mkdtemp(pattern);
    path_ = made != nullptr ? made : "/tmp";
  }
  // rmdir removes only an empty directory, so the files go first. A file created here by other
  // means than write() would keep the directory alive.
  ~ScratchDir() {
    for (const std::string& f : files_) unlink(f.c_str());
    rmdir(path_.c_str());
  }
  // The temporary stream is destroyed at the end of its statement, which flushes and closes the
  // file, so the caller can open the returned path at once. The name must not contain a
  // subdirectory, since none is created.
  std::string write(const std::string& name, const std::string& contents) {
    std::string file = path_ + "/" + name;
    std::ofstream(file) << contents;
    files_.push_back(file);
    return file;
  }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

// Gives the Darwin system with the processor of this build, so that a switch to it changes the
// operating system alone. A build for neither aarch64 nor i386 takes the powerpc64 one.
tsystem build_darwin_target() {
  if constexpr (build_cpu == tbuild_cpu::aarch64) return system_aarch64_darwin;
  if constexpr (build_cpu == tbuild_cpu::i386) return system_i386_darwin;
  return system_powerpc64_darwin;
}

// The options, messages, symbols and targets are global state, so the fixture resets them on both
// sides of a test. Messages reach the tests through comment_hook, while the quick information goes
// to standard output and has to be captured there.
class OptionsOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_comphook_state();
    reset_messageout_state();
    init_messages();
    // Set only after the two resets and init_messages, so that none of them can put another hook
    // in its place. A test that repeats those message calls has to set it again, as
    // DefaultDeploymentVersions does.
    comment_hook = capture_comment;
    reset_symtable_state();
    symtable_init();
    reset_systems_state();
    // The target units register their descriptions first; set_target then selects the one of the
    // host by its system value.
    init_target_units();
    set_target(host_system.system);
    reset_options_state();
    new_option_object();
    // Done last, so that text shown during the set-up does not count as output of the test.
    written.clear();
  }
  // Undoes the set-up in reverse order: the option reader goes first, while the targets, symbols
  // and messages are still there, and the message hook state goes last.
  void TearDown() override {
    reset_options_state();
    reset_systems_state();
    reset_symtable_state();
    reset_messageout_state();
    reset_comphook_state();
  }

  // A fresh option reader (the output routines free theirs when they stop).
  static void new_option_object() {
    // Runs both with a live reader, as at the end of SetUp, and after a stop that has left
    // option_object null, as in the loops over several cases.
    options_finalisation();
    option_object = option_class->create();
  }

  // Replaces built-in messages by the texts of a message file.
  void use_message_file(const std::string& contents) {
    // A message file gives a name, a number and the text between _[ and ]. Number 11024 is the
    // information page and 11025 the help text. The list is emptied afterwards, so that a test can
    // compare all of it with the lines of its own page.
    load_message_file(scratch_.write("messages.msg", contents));
    written.clear();
  }

  // Runs an output routine, which must end the run silently.
  static void expect_stop(const std::function<void()>& action) {
    // Only the silent abort is accepted here; an internal error ends with ECompilerAbort instead
    // and would fail this check.
    EXPECT_THROW(action(), ECompilerAbortSilent);
    // The routine has released the reader, so a test must call new_option_object before it uses
    // option_object again.
    EXPECT_EQ(option_object, nullptr);
  }

  // Destroyed after TearDown has run, so message and answer files exist as long as the state that
  // was set up with them.
  ScratchDir scratch_;
};

// ---------------------------------------------------------------------------
// Single values.

TEST_F(OptionsOutputTest, QuickInformationValues) {
  // The expected text is a std::string because it is put together at run time from the processor,
  // the date and the version of the build.
  struct Case {
    const char* letters;
    std::string expected;
  };
  const std::string version = compiler_version_label().str();
  // T and S take a second letter, so TPTO is read as TP and TO and gives the processor, one blank
  // and the system. An underscore adds no text of its own: D_W gives the date and the version with
  // a single blank between them, and a lone underscore writes nothing, not even a line end.
  const Case cases[] = {
      {"TPTO", std::string(build_cpu_name) + " linux\n"},
      {"SPSO", std::string(build_cpu_name) + " linux\n"},
      {"_V", version + "\n"},
      {"D_W", std::string(build_date_text) + " " + version + "\n"},
      {"_", ""},
  };
  for (const Case& c : cases) {
    new_option_object();
    option_object->quick_info_letters = c.letters;
    testing::internal::CaptureStdout();
    expect_stop([] { option_object->write_quick_info(); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected) << c.letters;
    EXPECT_EQ(current_error_count(), 0) << c.letters;
  }
}

TEST_F(OptionsOutputTest, QuickInformationWithAnUnknownLetterWritesOnlyTheError) {
  // SOx, VS and TPT begin with a valid item and fail later: at x, at an S without its second
  // letter and at a T without one. The empty standard output shows that no value is written before
  // the whole text has been read.
  for (const char* letters : {"SOx", "VS", "TX", "TPT"}) {
    written.clear();
    new_option_object();
    option_object->quick_info_letters = letters;
    testing::internal::CaptureStdout();
    expect_stop([] { option_object->write_quick_info(); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << letters;
    ASSERT_FALSE(written.empty()) << letters;
    // The message repeats the letters in full, the valid ones included, behind the -i that
    // write_quick_info does not get.
    EXPECT_EQ(written.front(), "Illegal parameter: -i" + std::string(letters));
  }
}

// ---------------------------------------------------------------------------
// Information lists and the information page.

TEST_F(OptionsOutputTest, InformationListsOneItemALineWithEmptyLinesBetween) {
  expect_stop([] { option_object->write_info("ct"); });
  std::vector<std::string> expected;
  // Starts at 1, because entry 0 of the processor names is not a processor to list.
  for (std::size_t i = 1; i < tcputype_count; ++i) expected.push_back(cpu_type_names[i]);
  // The two lists are divided by one empty line; there is none before the first or after the last.
  expected.push_back("");
  // The registry is indexed by system and has null entries, which the list must pass over.
  for (const tsysteminfo* target : system_registry)
    if (target != nullptr) expected.push_back(target->short_name.str());
  EXPECT_EQ(written, expected);
  // Guards against a comparison of two nearly empty lists: one processor, the empty line and two
  // targets make 4.
  EXPECT_GE(expected.size(), 4u);  // at least one processor and two targets
}

TEST_F(OptionsOutputTest, InformationListsOfTheBuild) {
  // Each case carries the lists of three builds; only the one for the processor of the running
  // build is compared.
  struct Case {
    const char* letters;
    std::vector<std::string> aarch64, i386, powerpc64;
  };
  const std::vector<std::string> wpo{"DEVIRTCALLS", "OPTVMTS", "SYMBOLLIVENESS"};
  const Case cases[] = {
      {"a", {"DEFAULT", "AARCH64IOS"}, {"DEFAULT", "OLDWIN32GNU", "LINUX386_SYSV"},
       {"DEFAULT", "SYSV", "AIX", "DARWIN", "ELFV2"}},
      {"f", {"VFP"}, {"X87", "SSE", "SSE2", "SSE3", "SSSE3", "SSE41", "SSE42", "AVX", "AVX2"}, {"SOFT", "STANDARD"}},
      {"o",
       {"REGVAR", "PEEPHOLE", "LOOPUNROLL", "TAILREC", "CSE", "DFA", "ORDERFIELDS", "FASTMATH", "REMOVEEMPTYPROCS",
        "CONSTPROP"},
       {"REGVAR", "STACKFRAME", "PEEPHOLE", "LOOPUNROLL", "TAILREC", "CSE", "DFA", "USEEBP", "ORDERFIELDS",
        "FASTMATH", "REMOVEEMPTYPROCS", "CONSTPROP", "USELOADMODIFYSTORE"},
       {"REGVAR", "PEEPHOLE", "LOOPUNROLL", "TAILREC", "CSE", "DFA", "ORDERFIELDS", "FASTMATH", "REMOVEEMPTYPROCS",
        "CONSTPROP"}},
      {"wu", wpo, wpo, wpo},  // no controller types: an empty line, then nothing
  };
  for (const Case& c : cases) {
    written.clear();
    new_option_object();
    expect_stop([&] { option_object->write_info(c.letters); });
    // As in build_darwin_target, a build that is neither aarch64 nor i386 counts as powerpc64.
    std::vector<std::string> expected = build_cpu == tbuild_cpu::aarch64 ? c.aarch64
                                        : build_cpu == tbuild_cpu::i386  ? c.i386
                                                                         : c.powerpc64;
    // The separating line is written even though the second list, the controller types, has no
    // entries. So wu gives the three names and then one empty line.
    if (std::string(c.letters) == "wu") expected.push_back("");
    EXPECT_EQ(written, expected) << c.letters;
  }
}

TEST_F(OptionsOutputTest, InformationWithAnUnknownLetterIsIllegalAndWritesNoList) {
  // The c is valid, yet the error must be the first entry of written: the letters are checked
  // before any list is shown.
  expect_stop([] { option_object->write_info("cx"); });
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.front(), "Illegal parameter: -icx");
  EXPECT_EQ(current_error_count(), 1);
}

TEST_F(OptionsOutputTest, InformationPageExpandsItsPlaceholders) {
  expect_stop([] { option_object->write_info(""); });
  for (const std::string& line : written) {
    EXPECT_EQ(line.find("$OSTARGETS"), std::string::npos) << line;
    EXPECT_EQ(line.find("$\\n"), std::string::npos) << line;
  }
  // Gives written.size() for a line that is missing, so the ASSERT_LT checks after it stop the
  // test before written is indexed out of range.
  auto index_of = [](const std::string& line) {
    for (std::size_t i = 0; i < written.size(); ++i)
      if (written[i] == line) return i;
    return written.size();
  };
  std::size_t targets = index_of("Supported targets (targets marked with '{*}' are under development):");
  // The added 1 checks two things at once: that the heading was found and that a line follows it.
  ASSERT_LT(targets + 1, written.size());
  const tsysteminfo& host = *system_registry[host_system.system];
  // rfind with start position 0 matches only at the beginning, so this tests a prefix. The host's
  // own target is expected first in the list.
  EXPECT_EQ(written[targets + 1].rfind("  " + host.short_name.str() + ": ", 0), 0u) << written[targets + 1];

  std::size_t features_line = index_of("Recognized compiler and RTL features:");
  ASSERT_LT(features_line, written.size());
  std::string joined;
  std::size_t i = features_line + 1;
  // The feature list ends at the first line without the indentation of two blanks. Such a line
  // followed by another must end with a comma, so cutting the indentation and joining the lines
  // gives the list back without a gap.
  for (; i < written.size() && written[i].rfind("  ", 0) == 0; ++i) {
    if (i + 1 < written.size() && written[i + 1].rfind("  ", 0) == 0) {
      EXPECT_EQ(written[i].back(), ',');
    }
    EXPECT_LE(written[i].size(), 2u + 71u) << written[i];  // a continued line ends with its comma
    joined += written[i].substr(2);
  }
  // The loop leaves i on the first line after the list: with the heading at 10 and i at 13, two
  // lines were read.
  EXPECT_GT(i - features_line - 1, 1u);  // the 24 names need more than one line
  std::string all_features;
  // The comma goes before each name except the first, so the text neither starts nor ends with
  // one.
  for (std::size_t f = 0; f < tfeature_count; ++f) all_features += std::string(f ? "," : "") + feature_names[f];
  EXPECT_EQ(joined, all_features);

  std::size_t controllers = index_of("Supported Microcontroller types:");
  // Without controller types the heading is followed by an empty line and then by the closing
  // hint, so two more lines must exist.
  ASSERT_LT(controllers + 2, written.size());
  EXPECT_EQ(written[controllers + 1], "");
  EXPECT_EQ(written[controllers + 2].rfind("Use kzr -h", 0), 0u);
}

TEST_F(OptionsOutputTest, InformationPageSubLinesAroundAPlaceholder) {
  // In the third page line the marker $\n separates four sub-lines. A sub-line with a placeholder
  // is repeated for each value, together with the text around it, while head and tail appear once.
  // The unsupported ABIs are left out of the repetition.
  use_message_file(
      "page=11024_[\n"
      "plain line\n"
      "head$\\nbefore $ABITARGETS after$\\n[$WPOPTIMIZATIONS]$\\ntail\n"
      "]\n");
  expect_stop([] { option_object->write_info(""); });
  std::vector<std::string> expected{"plain line", "head"};
  for (const tabiinfo& abi : abi_info)
    if (abi.supported) expected.push_back("before " + abi.name.str() + " after");
  for (const char* w : {"DEVIRTCALLS", "OPTVMTS", "SYMBOLLIVENESS"}) expected.push_back("[" + std::string(w) + "]");
  expected.push_back("tail");
  EXPECT_EQ(written, expected);
}

// ---------------------------------------------------------------------------
// Help pages and logo.

TEST_F(OptionsOutputTest, LogoIsWrittenOnce) {
  option_object->write_logo();
  std::size_t lines = written.size();
  EXPECT_GE(lines, 1u);
  // This flag is what makes the second call write nothing. Other tests set it beforehand to keep
  // the logo out of their output.
  EXPECT_TRUE(option_object->logo_written);
  option_object->write_logo();
  EXPECT_EQ(written.size(), lines);
}

TEST_F(OptionsOutputTest, HelpPagesShowTheLinesOfThisBuild) {
  // The usage line must show qxctest, so the directory part of the path is dropped.
  program_path = "/opt/tools/qxctest";
  // Without this the output would stop for an answer from standard input after a screenful.
  option_object->help_no_pause = true;
  expect_stop([] { option_object->write_help_pages(); });
  EXPECT_TRUE(was_written("qxctest [options] <inputfile> [options]"));
  EXPECT_TRUE(was_written("Put + after a boolean switch option to enable it, - to disable it."));
  EXPECT_TRUE(was_written("      -Fu<x>     Add <x> to unit path"));
  EXPECT_TRUE(was_written("  @<x>   Read compiler options from <x> in addition to the default kzr.cfg"));
  // The same page is filtered by build: this line belongs to i386 only, the one for GNU AS is
  // shown by all of them, and the Windows and driver lines below must be absent.
  EXPECT_EQ(was_written("      -Agas      Assemble using GNU GAS"), build_cpu == tbuild_cpu::i386);
  EXPECT_TRUE(was_written("      -Aas       Assemble using GNU AS"));
  EXPECT_FALSE(was_written(
      "      -a5        Do not generate Big Obj COFF files for GNU Binutils older than 2.25 (Windows, NativeNT)"));
  EXPECT_FALSE(was_written("  -V<x>  Append '-<x>' to the used compiler binary name (e.g. for version)"));
  EXPECT_EQ(current_error_count(), 0);
  // The fixture does not set this global itself, so the test clears it to keep the name from later
  // tests.
  program_path.clear();
}

TEST_F(OptionsOutputTest, HelpForTheDriverShowsItsLinesAndName) {
  // In driver mode the usage line takes its name from help_program_name, and lines such as -V<x>,
  // which the page for the compiler itself leaves out, appear.
  option_object->help_no_pause = true;
  option_object->help_for_driver = true;
  option_object->help_program_name = "kzr";
  expect_stop([] { option_object->write_help_pages(); });
  EXPECT_TRUE(was_written("kzr [options] <inputfile> [options]"));
  EXPECT_TRUE(was_written("  -V<x>  Append '-<x>' to the used compiler binary name (e.g. for version)"));
}

TEST_F(OptionsOutputTest, HelpLineLayoutByLevel) {
  // After two characters for the filter comes the level digit, then the option up to the
  // underscore, then the text. A star as option means that there is none, and a blank keeps the
  // option column but leaves it empty. An option that starts with @ gets no dash.
  use_message_file(
      "help=11025_[\n"
      "**1a_one\n"
      "**2Fu<x>_two\n"
      "**3CPPACKSET=<y>_three\n"
      "**0*_zero after another level\n"
      "**1 _blank option\n"
      "**2@<x>_file option\n"
      "**1*_no option\n"
      "**0b_level zero with option\n"
      "]\n");
  option_object->help_no_pause = true;
  option_object->logo_written = true;
  option_object->help_for_driver = true;
  option_object->help_program_name = "p";
  expect_stop([] { option_object->write_help_pages(); });
  // Level 1 indents by 2 and gives the option 7 columns, so -a is followed by 5 blanks; level 2
  // indents by 6 and gives it 11. A blank option at level 1 therefore yields 2 + 7 = 9 blanks. A
  // level 0 line that follows another level is preceded by an empty line.
  EXPECT_EQ(written, (std::vector<std::string>{
                         "p [options] <inputfile> [options]",
                         "  -a     one",
                         "      -Fu<x>     two",
                         "         -CPPACKSET=<y> three",
                         "",
                         "zero after another level",
                         "         blank option",
                         "      @<x>       file option",
                         "  no option",
                         "",
                         "-b level zero with option",
                     }));
}

TEST_F(OptionsOutputTest, HelpLineWithABadLevelIsAnInternalError) {
  // The layout knows the levels 0 to 3, so a 4 must end in an internal error and not in a badly
  // indented line.
  use_message_file(
      "help=11025_[\n"
      "**4x_bad\n"
      "]\n");
  option_object->help_no_pause = true;
  EXPECT_THROW(option_object->write_help_pages(), ECompilerAbort);
  bool reported = false;
  // The error is recognised by its number anywhere in a message, so the wording around it may
  // change.
  for (const std::string& w : written) reported = reported || w.find("2013112906") != std::string::npos;
  EXPECT_TRUE(reported);
}

// 30 one-line options; the answers to the pause prompt come from a file.
class HelpPauseTest : public OptionsOutputTest {
 protected:
  // The base set-up must come first, since it creates the messages that the file replaces. With
  // the logo marked as written, the output consists of the usage line, the 30 options and any
  // prompts.
  void SetUp() override {
    OptionsOutputTest::SetUp();
    std::string text = "help=11025_[\n";
    for (int i = 1; i <= 30; ++i) text += "**1o" + std::to_string(i) + "_line " + std::to_string(i) + "\n";
    use_message_file(text + "]\n");
    option_object->logo_written = true;
  }
  void TearDown() override {
    // Standard input belongs to the whole process. It is moved away from the answers file before
    // the scratch directory deletes that file, and later reads find the end of input.
    EXPECT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
    OptionsOutputTest::TearDown();
  }
  void answer_with(const std::string& answers) {
    // Replaces standard input of the process, so this must be called before the help is written.
    ASSERT_NE(std::freopen(scratch_.write("answers", answers).c_str(), "r", stdin), nullptr);
  }
  static std::vector<std::size_t> prompt_positions() {
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < written.size(); ++i)
      if (written[i] == "*** press enter ***") positions.push_back(i);
    return positions;
  }
  static int option_lines() {
    int n = 0;
    // The comparison is evaluated before the addition, so n grows by 1 for a line that begins with
    // an indented -o and by 0 otherwise. Prompts and the usage line are not counted.
    for (const std::string& w : written) n += w.rfind("  -o", 0) == 0;
    return n;
  }
};

TEST_F(HelpPauseTest, PausesAfterAScreenfulAndGoesOnAfterEnter) {
  answer_with("\n\n");
  expect_stop([] { option_object->write_help_pages(); });
  // The counter starts at 4 (logo and usage line), which leaves room for 18
  // lines before the first pause; the usage line is written first.
  EXPECT_EQ(prompt_positions(), (std::vector<std::size_t>{19}));
  // 18 options stand before the prompt and 12 after it, too few for a second one, so the second
  // answer is not needed.
  EXPECT_EQ(option_lines(), 30);
}

TEST_F(HelpPauseTest, QuitsWhenQIsEntered) {
  answer_with("q\n");
  expect_stop([] { option_object->write_help_pages(); });
  // Only the 18 options shown before the prompt are there. Quitting takes the same silent stop as
  // the normal end and counts no error.
  EXPECT_EQ(option_lines(), 18);
  EXPECT_EQ(current_error_count(), 0);
}

TEST_F(HelpPauseTest, NoPauseWritesEverything) {
  option_object->help_no_pause = true;
  expect_stop([] { option_object->write_help_pages(); });
  EXPECT_TRUE(prompt_positions().empty());
  EXPECT_EQ(option_lines(), 30);
}

// ---------------------------------------------------------------------------
// Predefined macros and target-dependent defaults.

class PredefinedMacrosTest : public OptionsOutputTest {
 protected:
  void SetUp() override {
    OptionsOutputTest::SetUp();
    initial_settings = default_settings;
    features = tfeatures{};
    // Starts with all features, so that a test can see which ones a target takes away.
    for (std::size_t i = 0; i < tfeature_count; ++i) features.include(static_cast<tfeature>(i));
    // A deployment version in the caller's environment would otherwise replace the defaults that
    // the tests expect.
    unsetenv("MACOSX_DEPLOYMENT_TARGET");
    unsetenv("IPHONEOS_DEPLOYMENT_TARGET");
  }
  void TearDown() override {
    unsetenv("MACOSX_DEPLOYMENT_TARGET");
    unsetenv("IPHONEOS_DEPLOYMENT_TARGET");
    OptionsOutputTest::TearDown();
  }
  // A macro can be in the table and still be undefined, so finding it is not enough.
  static bool defined(const std::string& name) {
    tmacro* mac = find_macro(name);
    return mac != nullptr && mac->defined;
  }
  static std::string value_of(const std::string& name) {
    tmacro* mac = find_macro(name);
    // The marker makes a missing macro show up as a failed comparison and keeps it apart from a
    // macro with an empty value.
    return mac == nullptr ? "<none>" : std::string(mac->value());
  }
};

TEST_F(PredefinedMacrosTest, ChangingTheTargetLeavesNoTraceOfTheOldOne) {
  set_target_macros(true);
  EXPECT_TRUE(defined("LINUX"));
  EXPECT_TRUE(defined("UNIX"));
  EXPECT_TRUE(defined("HASUNIX"));
  EXPECT_FALSE(defined("KZR_CROSSCOMPILING"));

  // The macros of the old target are removed while it is still the current one, because
  // set_target_macros works from target_system.
  set_target_macros(false);
  ASSERT_TRUE(set_target(build_darwin_target()));
  set_target_macros(true);
  EXPECT_FALSE(defined("LINUX"));
  for (const char* name : {"DARWIN", "BSD", "UNIX", "HASUNIX", "KZR_CROSSCOMPILING"}) EXPECT_TRUE(defined(name)) << name;
  // The Darwin target has the processor of the build, so this counts as cross-compiling for
  // another system but not for another processor.
  EXPECT_FALSE(defined("KZR_CPUCROSSCOMPILING"));
}

TEST_F(PredefinedMacrosTest, TargetFlagsAndFeatureRemovals) {
  // A description made by hand, with only the fields that matter here. Its processor is arm, which
  // none of the builds has, so both cross-compiling macros are due.
  target_system = tsysteminfo{};
  target_system.system = system_arm_nds;
  target_system.short_name = "NDS";
  target_system.cpu = cpu_arm;
  target_system.flags = {tf_pic_default, tf_winlikewidestring};
  // A copy taken before the call removes features, for the comparison after the target is undone.
  const tfeatures all = features;
  set_target_macros(true);
  for (const char* name : {"NDS", "KZR_WINLIKEWIDESTRING", "KZR_CROSSCOMPILING", "KZR_CPUCROSSCOMPILING"})
    EXPECT_TRUE(defined(name)) << name;
  EXPECT_TRUE(initial_settings.module_switches.contains(cs_create_pic));
  EXPECT_FALSE(features.contains(f_textio));
  EXPECT_FALSE(features.contains(f_dynlibs));
  EXPECT_TRUE(features.contains(f_heap));

  set_target_macros(false);
  EXPECT_FALSE(defined("NDS"));
  EXPECT_FALSE(defined("KZR_WINLIKEWIDESTRING"));
  EXPECT_TRUE(defined("KZR_CPUCROSSCOMPILING"));  // never undefined
  EXPECT_FALSE(initial_settings.module_switches.contains(cs_create_pic));
  // Undoing the target must also give back the features it removed, or the next target would start
  // with too few.
  EXPECT_TRUE(features == all);
}

TEST_F(PredefinedMacrosTest, FixedMacrosNameTheVersion) {
  define_fixed_macros();
  // The three names grow from one another: VER with the major number, then with _minor, then with
  // _patch added.
  const std::string ver = "VER" + std::to_string(compiler_version_major);
  const std::string minor = ver + "_" + std::to_string(compiler_version_minor);
  const std::string patch = minor + "_" + std::to_string(compiler_version_patch);
  for (const std::string& name : {ver, minor, patch, std::string("KZR"), std::string("LINUX"),
                                  std::string("KZR_HAS_FEATURE_SUPPORT")})
    EXPECT_TRUE(defined(name)) << name;
}

TEST_F(PredefinedMacrosTest, ProcessorMacrosOfTheBuild) {
  define_processor_macros();
  const std::string abi = "KZR_ABI_" + abi_info[target_system.abi].name.str();
  EXPECT_TRUE(defined(abi));
  // Compares names and not positions, so an entry with the same name as the current ABI would not
  // be expected to be undefined.
  for (const tabiinfo& other : abi_info)
    if (other.name.str() != abi_info[target_system.abi].name.str()) {
      EXPECT_FALSE(defined("KZR_ABI_" + other.name.str()));
    }
  // The prefix alone would result from joining it to an empty processor name.
  EXPECT_FALSE(defined("CPU"));
  EXPECT_TRUE(defined("STR_CONCAT_PROCS"));
  if constexpr (build_cpu == tbuild_cpu::aarch64) {
    for (const char* name : {"CPUARMV8", "FPUVFP", "CPUAARCH64", "CPU64", "INTERNAL_BACKTRACE"})
      EXPECT_TRUE(defined(name)) << name;
    EXPECT_FALSE(defined("FPU"));
  } else if constexpr (build_cpu == tbuild_cpu::i386) {
    // The default processor is the Pentium: it includes the 80386 and 80486.
    for (const char* name : {"CPU80386", "CPU80486", "CPUPENTIUM", "FPUX87", "CPUI386", "CPU32"})
      EXPECT_TRUE(defined(name)) << name;
    EXPECT_FALSE(defined("CPUPENTIUM2"));
    // A second call must drop the macros of processors that the new type does not include, so
    // CPUPENTIUM disappears while CPU80386 stays.
    initial_settings.cpu_type = static_cast<tcputype>(1);  // the 80386
    define_processor_macros();
    EXPECT_TRUE(defined("CPU80386"));
    EXPECT_FALSE(defined("CPUPENTIUM"));
  } else {
    for (const char* name : {"CPU970", "FPUSTANDARD", "CPUPOWERPC64", "KZR_HAS_LWSYNC"})
      EXPECT_TRUE(defined(name)) << name;
    EXPECT_FALSE(defined("INTERNAL_BACKTRACE"));
  }

  // This ABI defines its own macro and that of EABI as well, and the macro of the previous ABI has
  // to go.
  target_system.abi = abi_eabihf;
  define_processor_macros();
  EXPECT_TRUE(defined("KZR_ABI_EABIHF"));
  EXPECT_TRUE(defined("KZR_ABI_EABI"));
  EXPECT_FALSE(defined(abi));
}

TEST_F(PredefinedMacrosTest, EndiannessMacros) {
  define_endianness_macros();
  EXPECT_TRUE(defined("ENDIAN_LITTLE"));
  EXPECT_TRUE(defined("KZR_LITTLE_ENDIAN"));
  EXPECT_FALSE(defined("ENDIAN_BIG"));
  // The macros follow the endianness of target_system at the time of the call, so a changed value
  // needs another call.
  target_system.endian = endian_big;
  define_endianness_macros();
  EXPECT_TRUE(defined("ENDIAN_BIG"));
  EXPECT_TRUE(defined("KZR_BIG_ENDIAN"));
}

TEST_F(PredefinedMacrosTest, LateMacrosGiveVersionNumbersAsValues) {
  define_late_macros();
  char full[32];
  // Minor and patch always take two digits: the parts 1, 2 and 3 would give 10203.
  std::snprintf(full, sizeof full, "%d%02d%02d", compiler_version_major, compiler_version_minor,
                compiler_version_patch);
  EXPECT_EQ(value_of("KZR_FULLVERSION"), full);
  EXPECT_EQ(value_of("KZR_VERSION"), std::to_string(compiler_version_major));
  EXPECT_EQ(value_of("KZR_PATCH"), std::to_string(compiler_version_patch));
  EXPECT_TRUE(find_macro("KZR_VERSION")->is_compile_time_variable);
  EXPECT_EQ(value_of("KZR_STACKALIGNMENT"), std::to_string(target_system.stack_alignment));
  for (const char* name : {"KZR_HAS_TYPE_SINGLE", "KZR_HAS_TYPE_DOUBLE", "KZR_HAS_INTERNAL_BSF",
                           "KZR_WIDESTRING_EQUAL_UNICODESTRING"})
    EXPECT_TRUE(defined(name)) << name;
  EXPECT_EQ(defined("KZR_HAS_TYPE_EXTENDED"), build_cpu == tbuild_cpu::i386);
  EXPECT_FALSE(defined("KZR_USE_TLS_DIRECTORY"));
  EXPECT_FALSE(defined("KZR_HAS_FEATURE_HEAP"));  // only for the system unit
}

TEST_F(PredefinedMacrosTest, FeatureMacrosWhenCompilingTheSystemUnit) {
  initial_settings.module_switches.include(cs_compilesystem);
  // Only the features in this set get a macro, so RTTI has none. The second macro ends in STRINGS
  // although the enumerator does not, so the spelling cannot be derived from the enumerator.
  features = tfeatures{f_heap, f_unicodestring};
  define_late_macros();
  EXPECT_TRUE(defined("KZR_HAS_FEATURE_HEAP"));
  EXPECT_TRUE(defined("KZR_HAS_FEATURE_UNICODESTRINGS"));
  EXPECT_FALSE(defined("KZR_HAS_FEATURE_RTTI"));
}

TEST_F(PredefinedMacrosTest, LinkTypeDefaults) {
  define_predefined_macro("KZR_LINK_SMART");
  // Both switches must give way to static linking, and the macro of the smart link type must go
  // with them. The comparison of the whole set shows that nothing else is left.
  initial_settings.global_switches = {cs_link_smart, cs_link_shared};
  set_default_link_type();
  EXPECT_TRUE(defined("KZR_LINK_STATIC"));
  EXPECT_FALSE(defined("KZR_LINK_SMART"));
  EXPECT_TRUE(initial_settings.global_switches == tglobalswitches{cs_link_static});
  EXPECT_FALSE(option_object->link_type_given);

  initial_settings.global_switches = {cs_link_smart};
  // Sets the same switch as the default does, but also marks the link type as given.
  force_static_linking();
  EXPECT_TRUE(initial_settings.global_switches == tglobalswitches{cs_link_static});
  EXPECT_TRUE(option_object->link_type_given);
}

TEST_F(PredefinedMacrosTest, DeploymentVersionTexts) {
  struct Case {
    const char* text;
    bool ios;
    bool ok;
    const char* value;
  };
  // A minor number of two digits gives the long form, 10.13.4 as 101304; 10.5.1 gives the short
  // form 1051, where the patch has one digit and 12 is cut to 9. With ios set the long form is
  // used throughout, 8.0 as 80000. Refused are a missing minor number, a fourth part, parts of
  // three digits and trailing characters.
  const Case cases[] = {
      {"10.10", false, true, "101000"},   {"10.4", false, true, "1040"},      {"10.5.1", false, true, "1051"},
      {"10.13.4", false, true, "101304"}, {"10.4.12", false, true, "1049"},   {"8.0", true, true, "80000"},
      {"10.3.1", true, true, "100301"},   {"10", false, false, nullptr},      {"10.4.1x", false, false, nullptr},
      {"100.1", false, false, nullptr},   {"10.123", false, false, nullptr},  {"1.2.3.4", false, false, nullptr},
  };
  for (const Case& c : cases) {
    // Both start filled to show that own receives the text even when it is refused and that other
    // is emptied in either case.
    shortstring own = "old", other = "other";
    // Preset to the opposite of the expected value, so the later check proves that the call sets
    // it both ways.
    option_object->deployment_version_given = !c.ok;
    EXPECT_EQ(parse_deployment_version(own, other, "MINVER", c.text, c.ios), c.ok) << c.text;
    EXPECT_EQ(own, c.text);
    EXPECT_TRUE(other.empty());
    EXPECT_EQ(option_object->deployment_version_given, c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value_of("MINVER"), c.value) << c.text;
      EXPECT_TRUE(find_macro("MINVER")->is_compile_time_variable);
    }
  }
  shortstring own, other;
  // Empty text is accepted but is not a given version. The accepted cases above had defined
  // MINVER, so its absence shows that a call without a usable version takes the old definition
  // away.
  EXPECT_TRUE(parse_deployment_version(own, other, "MINVER", "", false));
  EXPECT_FALSE(defined("MINVER"));
  EXPECT_FALSE(option_object->deployment_version_given);
}

TEST_F(PredefinedMacrosTest, DefaultDeploymentVersions) {
  struct Case {
    tsystem system;
    const char* env_name;
    const char* env_value;
    const char* macro;
    const char* value;
    const char* version;
    bool error;
  };
  // The system picks the macro and the default version, and 11.0.0 takes the long form where
  // 10.8.0 becomes 1080. A usable environment value replaces the default; an unusable one such as
  // ten costs one counted error, and the default is used after all.
  const Case cases[] = {
      {system_aarch64_darwin, nullptr, nullptr, "MAC_OS_X_VERSION_MIN_REQUIRED", "110000", "11.0.0", false},
      {system_i386_darwin, nullptr, nullptr, "MAC_OS_X_VERSION_MIN_REQUIRED", "1080", "10.8.0", false},
      {system_powerpc_darwin, nullptr, nullptr, "MAC_OS_X_VERSION_MIN_REQUIRED", "1030", "10.3.0", false},
      {system_x86_64_darwin, "MACOSX_DEPLOYMENT_TARGET", "10.9", "MAC_OS_X_VERSION_MIN_REQUIRED", "1090", "10.9",
       false},
      {system_x86_64_darwin, "MACOSX_DEPLOYMENT_TARGET", "ten", "MAC_OS_X_VERSION_MIN_REQUIRED", "1080", "10.8.0",
       true},
      {system_aarch64_ios, nullptr, nullptr, "IPHONE_OS_VERSION_MIN_REQUIRED", "90000", "9.0.0", false},
      {system_arm_ios, "IPHONEOS_DEPLOYMENT_TARGET", "12.1", "IPHONE_OS_VERSION_MIN_REQUIRED", "120100", "12.1",
       false},
  };
  for (const Case& c : cases) {
    // Brings the error count back to zero for this case, after which the hook has to be set again.
    reset_messageout_state();
    init_messages();
    comment_hook = capture_comment;
    macos_min_version = "";
    ios_min_version = "";
    option_object->deployment_version_given = false;  // a version taken from the environment sets it
    target_system.system = c.system;
    // The variable exists only around the call, so it cannot influence the next case.
    if (c.env_name != nullptr) setenv(c.env_name, c.env_value, 1);
    set_default_deployment_versions();
    if (c.env_name != nullptr) unsetenv(c.env_name);
    EXPECT_EQ(value_of(c.macro), c.value) << c.system;
    const bool ios = std::string(c.macro).rfind("IPHONE", 0) == 0;
    EXPECT_EQ((ios ? ios_min_version : macos_min_version).str(), c.version) << c.system;
    EXPECT_EQ(option_object->deployment_version_given, c.env_name != nullptr && !c.error) << c.system;
    EXPECT_EQ(current_error_count(), c.error ? 1 : 0) << c.system;
    // Several cases expect the same macro; without this a case could pass on the value left by the
    // one before.
    undefine_predefined_macro(c.macro);
  }
}

TEST_F(PredefinedMacrosTest, NoDeploymentDefaultsOutsideDarwinOrWithAGivenVersion) {
  set_default_deployment_versions();  // the Linux target
  // Expects null and not just an undefined macro: the call must return before it touches the macro
  // table.
  EXPECT_EQ(find_macro("MAC_OS_X_VERSION_MIN_REQUIRED"), nullptr);
  target_system.system = build_darwin_target();
  option_object->deployment_version_given = true;
  set_default_deployment_versions();
  EXPECT_EQ(find_macro("MAC_OS_X_VERSION_MIN_REQUIRED"), nullptr);
}

}  // namespace
