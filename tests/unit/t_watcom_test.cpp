// Tests of the Watcom linker: the directive file and the wlink command as
// the recording tool runner sees them, with and without debug information,
// names that need quotes or that the file cannot hold, and the unit's
// registrations.
#if defined(QXC_CPU_I386)
#include "targets/t_watcom.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "link_session_fixture.h"
#include "recording_tool_runner.h"
#include "targets/targetdescwatcom.h"

namespace qxc {
namespace {

namespace fs = std::filesystem;

using twatcomsession = tlinksession<tlinkerwatcom>;
using WatcomLinker = LinkerTest;

std::vector<std::string> watcom_arguments(const std::string& parameters) {
  return split_command_line_arguments(requote_single_quoted_parts(parameters));
}

// The start-up object, the objects and the static libraries, each on a
// "file" line; shared libraries are not named.  Without -Xs the program
// keeps its DWARF information; with it there is no debug directive.
TEST_F(WatcomLinker, TheDirectiveFileAndTheCommandOfAProgram) {
  for (const bool strip : {false, true}) {
    SCOPED_TRACE(strip ? "stripped" : "with debug information");
    testing_scanner::shown_messages.clear();
    twatcomsession s(system_i386_watcom_info);
    trecordingtoolrunner runner;
    utilities_directory = std::string(link_harness_dir) + "/tools/";
    object_search_path->add_one_directory(s.dir + "rtl/", false);
    const std::string prt0 = s.write("rtl/prt0.obj");
    if (strip) s.set(cs_link_strip);
    linker_option_text = "option map";
    s.module->executable_file_name = s.dir + "prog.exe";
    tlinkerwatcom& linker = s.make_linker();
    linker_option_text.clear();
    const std::string object = s.write("prog.obj");
    const std::string spaced = s.write("my dir/unit,1.obj");
    const std::string library = s.write("libimpprog.a");
    for (const std::string& o : {object, spaced}) linker.object_files->append_string(o);
    linker.static_lib_files->append_string(library);
    linker.shared_lib_files->append_string("kernel32");
    runner.watched_files = {s.response_file()};
    EXPECT_TRUE(linker.make_executable()) << messages();

    ASSERT_EQ(runner.runs.size(), 1u);
    const trecordingtoolrunner::trun& run = runner.runs[0];
    EXPECT_EQ(run.program, utilities_directory + "wlink");
    EXPECT_FALSE(run.through_shell);
    EXPECT_TRUE(run.link_step);
    std::vector<std::string> expected = {"system", "causeway", "option", "quiet", "option", "nocaseexact",
                                         "option", "map"};
    if (!strip)
      for (const char* a : {"debug", "dwarf", "all"}) expected.push_back(a);
    for (const std::string& a : {std::string("name"), s.dir + "prog.exe", "@" + s.response_file()})
      expected.push_back(a);
    EXPECT_EQ(watcom_arguments(run.parameters), expected);
    EXPECT_EQ(run.files.at(s.response_file()),
              link_joined({"file " + prt0, "file " + object, "file \"" + spaced + "\"", "file " + library}));
    EXPECT_FALSE(fs::exists(s.response_file())) << "deleted after the link";
    EXPECT_EQ(messages(), "9015 ");
  }
}

TEST(WatcomDirectiveName, QuotesWhatNeedsQuotesAndRefusesWhatTheFileCannotHold) {
  const struct {
    std::string name;
    bool held;
    std::string word;
  } cases[] = {
      {"C:\\rtl\\prt0.obj", true, "C:\\rtl\\prt0.obj"},
      {"/usr/lib/a-b+c~1.obj", true, "/usr/lib/a-b+c~1.obj"},
      {"my prog.obj", true, "\"my prog.obj\""},
      {"a,b.obj", true, "\"a,b.obj\""},
      {"a'b=c@d.obj", true, "\"a'b=c@d.obj\""},
      {"", true, "\"\""},
      {"a\"b.obj", false, ""},
      {"a\nfile evil.obj", false, ""},
      {std::string("a\tb.obj"), false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string word;
    EXPECT_EQ(watcom_directive_name(c.name, word), c.held);
    if (c.held) {
      EXPECT_EQ(word, c.word);
    }
  }
}

// A refused name stops the link before wlink runs: a directive file
// without it would link something other than what was asked for.
TEST_F(WatcomLinker, ANameTheDirectiveFileCannotHoldStopsTheLink) {
  twatcomsession s(system_i386_watcom_info);
  trecordingtoolrunner runner;
  utilities_directory = std::string(link_harness_dir) + "/tools/";
  tlinkerwatcom& linker = s.make_linker();
  linker.object_files->append_string(s.dir + "a\nfile evil.obj");
  EXPECT_FALSE(linker.make_executable());
  EXPECT_TRUE(runner.runs.empty());
  EXPECT_FALSE(fs::exists(s.response_file()));
  ASSERT_FALSE(testing_scanner::shown_messages.empty());
  EXPECT_EQ(testing_scanner::shown_messages.back().number, 9037);
}

class WatcomRegistration : public ::testing::Test {
 protected:
  void SetUp() override { reset_systems_state(); }
  void TearDown() override {
    reset_systems_state();
    linker_classes[ld_watcom] = linker_;
  }
  const TLinker_class* linker_ = linker_classes[ld_watcom];
};

TEST_F(WatcomRegistration, TheUnitRegistersItsLinkerAndTheDescription) {
  t_watcom_initialisation();
  EXPECT_EQ(linker_classes[ld_watcom], &tlinkerwatcom_record);
  EXPECT_EQ(system_by_name("watcom"), system_i386_watcom);
}

}  // namespace
}  // namespace qxc
#endif
