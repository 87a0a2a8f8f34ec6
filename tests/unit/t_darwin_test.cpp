// Tests of the Darwin linker: the option file, object file list and link
// script of programs and libraries as the recording tool runner sees them,
// the arguments the shell hands to a fake ld, the start-up object of each
// system and deployment version, names the option file cannot carry, and
// the start and exit routine pointers of a library.
#include "link/t_darwin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "codegen/aasmbase.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "link/export.h"
#include "link/targetdescdarwin.h"
#include "link_session_fixture.h"
#include "modulecompile_fixture.h"
#include "recording_tool_runner.h"

namespace qxc {
namespace {

namespace fs = std::filesystem;

using tdarwinlinksession = tlinksession<tlinkerdarwin>;
using DarwinLinker = LinkerTest;
using DarwinExports = testing_modules::ModuleFixture;

// The blanks that the empty placeholders in front of the fixed options of
// a command template leave.
std::string darwin_blanks(std::size_t n) { return std::string(n, ' '); }

// The trailing slash matters: the tests build a tool's path by appending the bare name, as in
// darwin_tools_dir + "ld".
const std::string darwin_tools_dir = std::string(link_harness_dir) + "/tools/";

// The deployment versions of one test, put back afterwards.
class tdeployment {
 public:
  // The member initialisers copy the two globals before the body overwrites them, so the old
  // values are held when the new ones come into force. A test passes "" for the system it does not
  // concern.
  tdeployment(const char* macos, const char* ios) : macos_(macos_min_version), ios_(ios_min_version) {
    macos_min_version = macos;
    ios_min_version = ios;
  }
  // Being a destructor, this also runs when a failed ASSERT leaves the test early, so the next
  // test does not inherit these versions.
  ~tdeployment() {
    macos_min_version = macos_;
    ios_min_version = ios_;
  }

 private:
  shortstring macos_, ios_;
};

// The path is computed with the linker's own unique_file_name, so the tests need not spell out the
// unique part. If the linker named its list differently, the lookups by this path would fail.
std::string darwin_file_list(const tdarwinlinksession& s) {
  return s.dir + TExternalLinker::unique_file_name("linkfiles") + ".res";
}

// This name is fixed, unlike that of the file list, and its last part is also the key under which
// a test tells the runner to let the script fail.
std::string darwin_script(const tdarwinlinksession& s) { return s.dir + "qxaslink.sh"; }

// The link script as the Unix dialect writes one command after the other.
std::string darwin_script_text(const std::vector<std::string>& commands) {
  // Both helper functions belong to the expected preamble, although the commands added below call
  // just DoExitLink.
  std::vector<std::string> lines = {"#!/bin/sh", "DoExitAsm ()", "{ echo \"An error occurred while assembling $1\"; exit 1; }",
                                    "DoExitLink ()", "{ echo \"An error occurred while linking $1\"; exit 1; }"};
  // One command becomes six lines. The entries IFS=" and " together assign a line break to IFS, so
  // the backquoted cat in the ld command is split at line ends. The exit status is tested directly
  // behind the command, because the assignment that restores IFS would overwrite it.
  for (const std::string& c : commands)
    lines = lines + std::vector<std::string>{"OFS=$IFS", "IFS=\"", "\"", c, "if [ $? != 0 ]; then DoExitLink ; fi",
                                             "IFS=$OFS"};
  return link_joined(lines);
}

// The files of an AArch64 macOS program: two objects, a static library,
// two shared libraries without a link order and a framework.
void darwin_add_program_files(tdarwinlinksession& s) {
  // The value of s.write is used as the path of the new file, so the linker gets full paths below
  // s.dir for objects and for the static library.
  for (const char* o : {"prog.o", "unit1.o"}) s.linker->object_files->append_string(s.write(o));
  s.linker->static_lib_files->append_string(s.write("libstuff.a"));
  // These are plain library names with no file behind them. "A" is expected as -lA and "B.dylib"
  // as -lB, so one entry has an extension to lose and the other has none.
  for (const char* l : {"A", "B.dylib"}) s.linker->shared_lib_files->append_string(l);
  s.linker->framework_files->append_string("Cocoa");
}

// The recording runner stands in for the shell, so no ld is started. The test compares the text of
// the three files as they were at the moment of the run, then checks that the link has cleaned
// them up.
TEST_F(DarwinLinker, AProgramGetsItsOptionFileFileListAndLinkScriptRunThroughTheShell) {
  tdarwinlinksession s(system_aarch64_darwin_info);
  tdeployment versions("11.0", "");
  trecordingtoolrunner runner;
  utilities_directory = darwin_tools_dir;
  tlinkerdarwin& linker = s.make_linker();
  linker.init_startup_settings();
  EXPECT_EQ(linker.sys_init_unit.str(), "sysinit");
  darwin_add_program_files(s);
  // The paths must be handed over before make_executable, since the option file and the file list
  // are gone when it returns. What the runner copied during the run is the remaining evidence.
  runner.watched_files = {s.response_file(), darwin_file_list(s)};
  EXPECT_TRUE(linker.make_executable());

  // An ASSERT rather than an EXPECT, because the next line takes a reference to the first run and
  // needs it to exist.
  ASSERT_EQ(runner.runs.size(), 1u);
  const trecordingtoolrunner::trun& run = runner.runs[0];
  EXPECT_EQ(run.program, darwin_script(s));
  EXPECT_EQ(run.parameters, "");
  EXPECT_TRUE(run.through_shell);
  EXPECT_TRUE(run.link_step);
  // No start-up object: the placeholders before the fixed options are empty.
  const std::string ld_command = shell_quote_ansistring(darwin_tools_dir + "ld") +
                                 darwin_blanks(11) + "-multiply_defined suppress -L. -o " + s.dir + "prog `cat " +
                                 s.response_file() + "` -filelist " + darwin_file_list(s);
  // The link script is not among the watched files, yet its text is found under its own path: the
  // runner also records the file that it is asked to run.
  EXPECT_EQ(run.files.at(darwin_script(s)), darwin_script_text({ld_command}));
  // Each option and its value stand on separate lines so that they reach ld as separate arguments.
  // Every shared library is followed by its own -lc, which gives -lA, -lc, -lB, -lc here. The
  // objects are missing on purpose, since they travel in the file list.
  EXPECT_EQ(run.files.at(s.response_file()),
            link_joined({"-arch", "arm64", "-macosx_version_min", "11.0", s.dir + "libstuff.a", "-lA", "-lc", "-lB",
                         "-lc", "-framework", "Cocoa"}));
  EXPECT_EQ(run.files.at(darwin_file_list(s)), link_joined({s.dir + "prog.o", s.dir + "unit1.o"}));
  for (const std::string& f : {s.response_file(), darwin_file_list(s), darwin_script(s)})
    EXPECT_FALSE(fs::exists(f)) << f << " is deleted after the link";
  EXPECT_EQ(messages(), "9015 ");
}

// The fake ld, run by the real runner through the link script, gets the
// option file's lines as its arguments, each name whole.
TEST_F(DarwinLinker, TheShellHandsTheOptionFileToLdLineByLine) {
  // No recording runner is created here, so the script is really executed. The iOS target also
  // covers the other version option: 14.2 must arrive behind -iphoneos_version_min.
  tdarwinlinksession s(system_aarch64_ios_info);
  tdeployment versions("", "14.2");
  utilities_directory = darwin_tools_dir;
  // The fake ld logs its name and then one line per argument in square brackets. An argument that
  // the shell had split would show up as two bracketed lines.
  const std::string log = s.dir + "tools.log";
  ::setenv("QXC_FAKE_TOOL_LOG", log.c_str(), 1);
  ::setenv("QXC_FAKE_LD_SUCCEEDS", "1", 1);
  // The apostrophe, the blanks and the semicolon would each change the command if the name were
  // not quoted in the script: the semicolon, for one, would end the ld command early.
  s.module->executable_file_name = s.dir + "it's my prog; 2";
  library_search_path->add_one_directory(s.dir + "lib/", false);
  fs::create_directories(s.dir + "lib");
  tlinkerdarwin& linker = s.make_linker();
  linker.init_startup_settings();
  // The blank in this path is harmless, because objects go into the file list, which holds one
  // name per line and is not expanded by the shell. That is why the log shows the list's path and
  // not the object's.
  linker.object_files->append_string(s.write("my objects/prog.o"));
  linker.shared_lib_files->append_string("m");
  EXPECT_TRUE(linker.make_executable());
  ::unsetenv("QXC_FAKE_LD_SUCCEEDS");
  ::unsetenv("QXC_FAKE_TOOL_LOG");
  // The order shows where each argument came from: first the fixed options and the output name
  // from the command itself, then the lines of the option file from -arch to -lc, and last the
  // file list.
  EXPECT_EQ(link_joined(link_file_lines(log)),
            link_joined({"ld", "[-multiply_defined]", "[suppress]", "[-L.]", "[-o]", "[" + s.dir + "it's my prog; 2]",
                         "[-arch]", "[arm64]", "[-iphoneos_version_min]", "[14.2]", "[-L" + s.dir + "lib/]", "[-lm]",
                         "[-lc]", "[-filelist]", "[" + darwin_file_list(s) + "]"}));
  // The program exists under its full odd name, so the name arrived as one argument and not in
  // pieces.
  EXPECT_TRUE(fs::exists(s.module->executable_file_name));
  EXPECT_FALSE(fs::exists(darwin_file_list(s)));
  EXPECT_EQ(messages(), "9015 ");
}

// The start-up object by system, kind of output and deployment version.
TEST_F(DarwinLinker, TheStartupObjectFollowsTheSystemTheOutputAndTheDeploymentVersion) {
  // One row is a call of darwin_startup_object: the global state to set up, the library flag to
  // pass, and the two results expected. An empty object means that no start-up object is linked.
  struct variant {
    const tsysteminfo* target;
    const char* macos;
    const char* ios;
    bool library;
    bool bundle;
    bool profile;
    std::string object;
    bool no_new_main;
  };
  // The rows sit on both sides of the version limits. For a plain i386 program 10.4 gives crt1.o,
  // 10.7 gives crt1.10.6.o and 10.8 gives none. The 10.10 rows would go wrong if versions were
  // compared as text, where "10.10" sorts before "10.8", and 8.1.0 must count as 8.1.
  const std::vector<variant> variants = {
      {&system_i386_darwin_info, "10.7", "", false, false, false, "crt1.10.6.o", false},
      {&system_i386_darwin_info, "10.4", "", false, false, false, "crt1.o", false},
      {&system_i386_darwin_info, "10.8", "", false, false, false, "", false},
      {&system_i386_darwin_info, "10.10", "", false, false, false, "", false},
      {&system_powerpc_darwin_info, "10.7", "", false, false, false, "crt1.10.5.o", false},
      {&system_i386_darwin_info, "10.8", "", false, false, true, "gcrt1.o", true},
      {&system_i386_darwin_info, "10.7", "", false, false, true, "gcrt1.o", false},
      {&system_i386_darwin_info, "10.5", "", true, false, false, "dylib1.10.5.o", false},
      {&system_i386_darwin_info, "10.4", "", true, false, false, "dylib1.o", false},
      {&system_i386_darwin_info, "10.10", "", true, false, false, "", false},
      {&system_i386_darwin_info, "10.5", "", true, true, false, "bundle1.o", false},
      {&system_i386_darwin_info, "10.6", "", true, true, false, "", false},
      {&system_i386_iphonesim_info, "", "8.1", false, false, false, "crt1.o", false},
      {&system_i386_iphonesim_info, "", "8.2", false, false, false, "", false},
      {&system_i386_iphonesim_info, "", "8.1", true, false, false, "dylib1.o", false},
      {&system_i386_iphonesim_info, "", "8.1.0", true, true, false, "bundle1.o", false},
      {&system_arm_ios_info, "", "3.0", false, false, false, "crt1.o", false},
      {&system_arm_ios_info, "", "5.1", false, false, false, "crt1.3.1.o", false},
      {&system_arm_ios_info, "", "6.0", false, false, false, "", false},
      {&system_aarch64_darwin_info, "11.0", "", false, false, false, "", false},
      {&system_aarch64_darwin_info, "11.0", "", true, true, false, "", false},
      {&system_aarch64_ios_info, "", "9.0", true, false, false, "", false},
  };
  // The function takes just the library flag and the flag it sets. The system, the application
  // type, the profile switch and the versions reach it through globals, so those changed in the
  // loop have to be put back.
  const tsysteminfo saved_target = target_system;
  const tapptype saved_app_type = app_type;
  for (const variant& v : variants) {
    SCOPED_TRACE(v.target->full_name.str() + " " + v.macos + v.ios + (v.library ? " library" : "") +
                 (v.bundle ? " bundle" : "") + (v.profile ? " profiled" : ""));
    // Declared inside the loop, so the versions are restored at the end of each row before the
    // next row sets its own.
    tdeployment versions(v.macos, v.ios);
    target_system = *v.target;
    // A bundle is told from a plain library by the application type alone; the bundle rows pass
    // true for the library flag as well.
    app_type = v.bundle ? app_bundle : app_cui;
    if (v.profile)
      current_settings.module_switches.include(cs_profile);
    else
      current_settings.module_switches.exclude(cs_profile);
    // The flag starts as the opposite of the expected result. A call that left it untouched would
    // therefore fail in every row, including those that expect false.
    bool no_new_main = !v.no_new_main;
    EXPECT_EQ(darwin_startup_object(v.library, no_new_main), v.object);
    EXPECT_EQ(no_new_main, v.no_new_main);
  }
  current_settings.module_switches.exclude(cs_profile);
  app_type = saved_app_type;
  target_system = saved_target;
  // A missing last part counts as zero, and parts compare as numbers: 8 is less than 10. For
  // unequal versions the sign of the result is all that is checked, not its size.
  EXPECT_EQ(darwin_compare_version("10.8.0", "10.8"), 0);
  EXPECT_LT(darwin_compare_version("10.8", "10.10"), 0);
  EXPECT_GT(darwin_compare_version("10.10", "10.8"), 0);
}

// A start-up object is taken from the library path, else from /usr/lib;
// a profiled 10.8 program gets " -no_new_main" behind its options.
TEST_F(DarwinLinker, AnI386ProgramNamesItsStartupObjectAndAProfiledOneNoNewMain) {
  // The two passes differ in the profile switch and in the version, 10.7 against 10.8. Session,
  // versions and runner are created anew in each pass.
  for (const bool profile : {false, true}) {
    SCOPED_TRACE(profile ? "profiled" : "plain");
    testing_scanner::shown_messages.clear();
    tdarwinlinksession s(system_i386_darwin_info);
    tdeployment versions(profile ? "10.8" : "10.7", "");
    trecordingtoolrunner runner;
    utilities_directory = darwin_tools_dir;
    if (profile) current_settings.module_switches.include(cs_profile);
    library_search_path->add_one_directory(s.dir + "sdk/", false);
    // crt1.10.6.o is put into the search directory in both passes. The profiled pass wants
    // gcrt1.o, which is not there, so it shows the fallback to /usr/lib.
    const std::string crt1 = s.write("sdk/crt1.10.6.o");
    tlinkerdarwin& linker = s.make_linker();
    linker.object_files->append_string(s.write("prog.o"));
    runner.watched_files = {s.response_file()};
    EXPECT_TRUE(linker.make_executable());
    ASSERT_EQ(runner.runs.size(), 1u);
    const std::string script = runner.runs[0].files.at(darwin_script(s));
    const std::string expected_start = profile ? "/usr/lib/gcrt1.o" : crt1;
    // The object takes the place of one placeholder, so one blank stands before it and ten behind
    // it, where a link without a start-up object has eleven in a row.
    EXPECT_NE(script.find(shell_quote_ansistring(darwin_tools_dir + "ld") + " " + expected_start + darwin_blanks(10) +
                          "-multiply_defined"),
              std::string::npos)
        << script;
    // Comparing with the pass's own flag checks both directions: the option must be there when
    // profiling and must be absent when not.
    EXPECT_EQ(script.find(" -no_new_main") != std::string::npos, profile) << script;
    // Neither the start-up object nor -no_new_main appears here, as both belong to the command in
    // the script. With no shared library listed there is no -lc either.
    EXPECT_EQ(runner.runs[0].files.at(s.response_file()),
              link_joined({"-arch", "i386", "-macosx_version_min", profile ? "10.8" : "10.7", "-L" + s.dir + "sdk/"}));
    current_settings.module_switches.exclude(cs_profile);
  }
}

// A dynamic library: the exported-symbols file only with exports, dsymutil
// in the link script with a separate DWARF file, strip -x run directly.
TEST_F(DarwinLinker, ALibraryListsItsExportsRunsDsymutilInTheScriptAndStripsDirectly) {
  for (const bool with_exports : {false, true}) {
    SCOPED_TRACE(with_exports ? "with exports" : "without exports");
    // The passes share one test, so the messages of the first must be dropped before the second
    // compares its own list.
    testing_scanner::shown_messages.clear();
    tdarwinlinksession s(system_aarch64_darwin_info);
    tdeployment versions("11.0", "");
    trecordingtoolrunner runner;
    utilities_directory = darwin_tools_dir;
    s.set(cs_link_strip);
    s.set(cs_link_separate_dbg_file);
    // The debug format is a global that the session is not relied on to restore. It is saved here
    // and put back right after the link, ahead of the assertions that could end the test.
    const tdbginfo saved_debug = target_debug_format;
    target_debug_format.id = dbg_dwarf2;
    s.module->is_library = true;
    s.module->shared_library_file_name = s.dir + "libprog.dylib";
    // The export library is a global object that the test creates itself. It has to exist before
    // the link, which takes the exported names from it, and is released straight afterwards so
    // that no later test finds it.
    active_export_library = create<texportlibdarwin>();
    if (with_exports) {
      // The first name contains dollar signs, which a shell would expand. It is expected unchanged
      // in the symbols file, so it must not pass through the shell on its way.
      for (const char* e : {"P$LIB_$$_ZETA", "alpha"})
        static_cast<texportlibdarwin*>(active_export_library)->exported_names->append_string(e);
    }
    tlinkerdarwin& linker = s.make_linker();
    linker.object_files->append_string(s.write("prog.o"));
    const std::string symbols = s.dir + TExternalLinker::unique_file_name("linksyms") + ".kzr";
    runner.watched_files = {symbols};
    EXPECT_TRUE(linker.make_shared_library());
    free_and_nil(active_export_library);
    target_debug_format = saved_debug;

    // There are two runs, not three, because dsymutil is a command inside the link script. Strip
    // follows as a run of its own, so dsymutil still sees the symbols that strip -x removes.
    ASSERT_EQ(runner.runs.size(), 2u);
    std::string ld_command = shell_quote_ansistring(darwin_tools_dir + "ld") +
                             darwin_blanks(8) + "-dynamic -dylib -multiply_defined suppress -L. -o " + s.dir + "libprog.dylib `cat " +
                             s.response_file() + "` -filelist " + darwin_file_list(s);
    if (with_exports) ld_command += " -exported_symbols_list " + symbols;
    EXPECT_EQ(runner.runs[0].files.at(darwin_script(s)),
              darwin_script_text({ld_command, shell_quote_ansistring(darwin_tools_dir + "dsymutil") + " " + s.dir +
                                                  "libprog.dylib"}));
    // Without exports the watched path has no entry at all, which shows that the file was not
    // written, rather than written empty.
    EXPECT_EQ(runner.runs[0].files.count(symbols), with_exports ? 1u : 0u);
    if (with_exports) {
      EXPECT_EQ(runner.runs[0].files.at(symbols), link_joined({"P$LIB_$$_ZETA", "alpha"}));
    }
    const trecordingtoolrunner::trun& strip = runner.runs[1];
    EXPECT_EQ(extract_file_name(strip.program), "strip");
    EXPECT_FALSE(strip.through_shell);
    EXPECT_FALSE(strip.link_step);
    // The path stands bare among the parameters because this run does not go through a shell.
    EXPECT_EQ(strip.parameters, "-x " + s.dir + "libprog.dylib");
    EXPECT_FALSE(fs::exists(symbols));
    EXPECT_EQ(messages(), "9015 ");
  }
}

// In script mode the ld and dsymutil commands go to the assemble-and-link
// script and the link's files stay; a failing script keeps them too.
TEST_F(DarwinLinker, ScriptModeAndAFailingLinkKeepTheFilesForTheScriptsLink) {
  {
    // The braces end the first session, with its runner and linker, before the second one starts.
    tdarwinlinksession s(system_aarch64_darwin_info);
    tdeployment versions("11.0", "");
    trecordingtoolrunner runner;
    utilities_directory = darwin_tools_dir;
    s.set(cs_link_nolink);
    s.set(cs_link_separate_dbg_file);
    const tdbginfo saved_debug = target_debug_format;
    target_debug_format.id = dbg_dwarf3;
    tlinkerdarwin& linker = s.make_linker();
    linker.object_files->append_string(s.write("prog.o"));
    EXPECT_TRUE(linker.make_executable());
    target_debug_format = saved_debug;
    EXPECT_TRUE(runner.runs.empty());
    // In this mode the commands are recorded one by one, ld first and dsymutil second, without a
    // separate link script around them.
    const std::vector<std::string> commands = s.recorded_commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_TRUE(commands[0].ends_with("-filelist " + darwin_file_list(s))) << commands[0];
    EXPECT_EQ(commands[1], shell_quote_ansistring(darwin_tools_dir + "dsymutil") + " " + s.dir + "prog");
    // The recorded ld command names both files, so they must still exist when the script is run
    // later.
    EXPECT_TRUE(fs::exists(s.response_file()));
    EXPECT_TRUE(fs::exists(darwin_file_list(s)));
    EXPECT_FALSE(fs::exists(darwin_script(s))) << "no link script in script mode";
    EXPECT_EQ(messages(), "");
  }
  {
    testing_scanner::shown_messages.clear();
    tdarwinlinksession s(system_aarch64_darwin_info);
    tdeployment versions("11.0", "");
    trecordingtoolrunner runner;
    // Answers are looked up by the bare file name of the program, here the link script, so the
    // whole script reports failure.
    runner.answers["qxaslink.sh"] = trecordingtoolrunner::tanswer::failure;
    utilities_directory = darwin_tools_dir;
    tlinkerdarwin& linker = s.make_linker();
    linker.object_files->append_string(s.write("prog.o"));
    EXPECT_FALSE(linker.make_executable());
    for (const std::string& f : {s.response_file(), darwin_file_list(s), darwin_script(s)})
      EXPECT_TRUE(fs::exists(f)) << f << " stays";
    const std::vector<std::string> commands = s.recorded_commands();
    ASSERT_EQ(commands.size(), 1u);
    // After a failure the recorded command is the link script as a whole. The blank at the end
    // separates the program from its parameters, which are empty.
    EXPECT_EQ(commands[0], shell_quote_ansistring(darwin_script(s)) + " ");
    EXPECT_EQ(messages(), "9015 9013 ");
  }
}

// A name that the shell's expansion of the option file would split or
// expand, or a line break in a listed object, is refused with 09037 and
// nothing is written or run.
TEST_F(DarwinLinker, ANameTheOptionFileCannotCarryIsRefusedAndNothingIsWrittenOrRun) {
  struct variant {
    const char* what;
    std::string library_dir;  // under the scratch directory; empty: none
    std::string static_library;
    std::string shared_library;
    std::string framework;
    std::string object = "prog.o";
    std::string refused;  // the name of the message, "@" the scratch directory
  };
  // Each row spoils one name and leaves the rest plain. The shared library is reported as "-lx*",
  // that is, in the form of its option line. For the object the bad character is a line break,
  // because that is what would cut a name in two in a file list.
  const std::vector<variant> variants = {
      {"a blank in a library directory", "my libs", "", "", "", "prog.o", "@my libs"},
      {"a blank in a static library", "", "lib stuff.a", "", "", "prog.o", "@lib stuff.a"},
      {"a pattern character in a library", "", "", "x*", "", "prog.o", "-lx*"},
      {"a tab in a framework", "", "", "", "Co\tcoa", "prog.o", "Co\tcoa"},
      {"a line break in an object", "", "", "", "", "pr\nog.o", "@pr\nog.o"},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    testing_scanner::shown_messages.clear();
    tdarwinlinksession s(system_aarch64_darwin_info);
    tdeployment versions("11.0", "");
    trecordingtoolrunner runner;
    utilities_directory = darwin_tools_dir;
    if (!v.library_dir.empty()) {
      fs::create_directories(s.dir + v.library_dir);
      library_search_path->add_one_directory(s.dir + v.library_dir, false);
    }
    tlinkerdarwin& linker = s.make_linker();
    // The object and the static library are appended without creating a file, so the refusal has
    // to come from the name and not from a failed search.
    linker.object_files->append_string(s.dir + v.object);
    if (!v.static_library.empty()) linker.static_lib_files->append_string(s.dir + v.static_library);
    if (!v.shared_library.empty()) linker.shared_lib_files->append_string(v.shared_library);
    if (!v.framework.empty()) linker.framework_files->append_string(v.framework);
    EXPECT_FALSE(linker.make_executable());
    EXPECT_TRUE(runner.runs.empty());
    EXPECT_FALSE(fs::exists(s.response_file()));
    EXPECT_FALSE(fs::exists(darwin_file_list(s)));
    // The refusal is the second message, and the count is asserted first so that index 1 exists.
    ASSERT_EQ(testing_scanner::shown_messages.size(), 2u);
    EXPECT_EQ(testing_scanner::shown_messages[1].number, 9037);
    std::string refused = v.refused;
    // "@" is replaced just at the start of the name: "@my libs" becomes a path below the scratch
    // directory, while "-lx*" stays as written.
    if (refused[0] == '@') refused = s.dir + refused.substr(1);
    // The quotes are part of the search, so a message that named just a piece of the refused name
    // would not pass.
    EXPECT_NE(testing_scanner::shown_messages[1].text.find("\"" + refused + "\""), std::string::npos)
        << testing_scanner::shown_messages[1].text;
  }
}

// A library's start and exit routines are called through pointers in the
// Mach-O initialisation and termination sections; the names are not kept.
TEST_F(DarwinExports, TheLibraryStartAndExitRoutinesArePointersInTheInitAndTermSections) {
  // The routines are turned into symbols, which need the assembler data of a current module. The
  // next line makes sure that the switch has provided it.
  make_module_current(new_module("lib", false));
  ASSERT_NE(current_asmdata, nullptr);
  texportlibdarwin writer;
  TAsmList list;
  writer.set_library_init_routine(&list, "KZR_LIB_START");
  writer.set_library_exit_routine(&list, "KZR_LIB_EXIT");
  EXPECT_TRUE(writer.init_routine_name.empty());
  EXPECT_TRUE(writer.exit_routine_name.empty());
  std::vector<std::string> items;
  // The list is turned into readable lines, one per section or constant. Items of other kinds are
  // skipped, so they may appear in between without failing the test.
  for (TLinkedListItem* item = list.first; item != nullptr; item = item->next) {
    if (item->is_a(tai_section::static_class())) {
      const auto* section = static_cast<tai_section*>(item);
      items.push_back(std::string(section->section_type == sec_init_func   ? "init"
                                  : section->section_type == sec_term_func ? "term"
                                                                           : "other") +
                      " align " + std::to_string(section->section_alignment) + " '" +
                      std::string(section->section_name.view()) +
                      "'");
    } else if (item->is_a(tai_const::static_class())) {
      const auto* address = static_cast<tai_const*>(item);
      items.push_back(std::string(address->const_type == aitconst_ptr ? "pointer " : "other ") +
                      address->symbol->name_text().str());
    }
  }
  // Each pointer must come directly after its section, since a constant lands in the section
  // opened last. Swapped items would put a routine into the wrong table.
  EXPECT_EQ(link_joined(items),
            link_joined({"init align 8 ''", "pointer KZR_LIB_START", "term align 8 ''", "pointer KZR_LIB_EXIT"}));
  // The items are freed while the module they were made under is still current.
  list.free_all_items();
  make_module_current(nullptr);
}

}  // namespace
}  // namespace qxc
