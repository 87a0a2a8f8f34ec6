// Tests of the AIX linker: the choice between GNU ld and the system linker,
// the linker script or plain response file, the link script that runs ld
// (and ar for a library), the export list, stripping, maps and profiling,
// as the recording tool runner sees them; the generated scripts are checked
// by the shell, and one is run against the fake tools.
#if defined(QXC_CPU_POWERPC64)
#include "cpu/powerpc64/t_aix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cpu/powerpc64/targetdescaix.h"
#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "link/export.h"
#include "link_session_fixture.h"
#include "recording_tool_runner.h"

namespace qxc {
namespace {

namespace fs = std::filesystem;

using taixlinksession = tlinksession<TLinkerAIX>;
using AixLinker = LinkerTest;

const char* const aix_prefix = "powerpc64-ibm-aix-";

// The lines with "@" standing for the session's scratch directory.
std::vector<std::string> aix_in_dir(const taixlinksession& s, std::vector<std::string> lines) {
  for (std::string& l : lines)
    for (std::size_t at = l.find('@'); at != std::string::npos; at = l.find('@', at + s.dir.size()))
      l.replace(at, 1, s.dir);
  return lines;
}

// The fake tools in the session's utilities directory, a system root
// holding both start-up objects, and a library directory.
void aix_prepare(taixlinksession& s) {
  const std::string bin = s.dir + "bin/";
  fs::create_directories(bin);
  for (const std::string tool : {"ld", "gld", "ar", "powerpc64-ibm-aix-ld", "powerpc64-ibm-aix-ar"})
    fs::create_symlink(std::string(link_harness_dir) + "/tools/fake_tool.sh", bin + tool);
  utilities_directory = bin;
  system_root_directory = s.dir + "root";
  s.write("root/lib/crt0_64.o");
  s.write("root/lib/gcrt0_64.o");
  library_search_path->add_one_directory(s.dir + "lib/", false);
  fs::create_directories(s.dir + "lib");
}

std::string aix_script_name(const taixlinksession& s) { return s.dir + "qxaslink.sh"; }

// The link script of the given commands (one beginning with "rm " deletes
// a file), each link command naming the output.
std::string aix_expected_script(const std::string& output, const std::vector<std::string>& commands) {
  std::vector<std::string> lines = {"#!/bin/sh", "DoExitAsm ()",
                                    "{ echo \"An error occurred while assembling $1\"; exit 1; }", "DoExitLink ()",
                                    "{ echo \"An error occurred while linking $1\"; exit 1; }"};
  for (const std::string& c : commands) {
    if (c.starts_with("rm ")) {
      lines.push_back(c);
      continue;
    }
    for (const std::string& l : {"echo Linking " + output, std::string("OFS=$IFS"), std::string("IFS=\""),
                                 std::string("\""), c, "if [ $? != 0 ]; then DoExitLink " + output + "; fi",
                                 std::string("IFS=$OFS")})
      lines.push_back(l);
  }
  return link_joined(lines);
}

// The shell's syntax check of a script text.
void expect_shell_accepts(const taixlinksession& s, const std::string& text) {
  const std::string copy = s.dir + "check.sh";
  std::ofstream(copy, std::ios::binary) << text;
  EXPECT_EQ(link_shell("sh -n " + shell_quote_ansistring(copy)), 0) << text;
}

const std::string aix_exe_head = "-bpT:0x10000000 -bpD:0x20000000 -btextro ";

// A cross link from Linux: GNU ld with the cross prefix, whatever -Xn says,
// given its linker script by name from the link script.
TEST_F(AixLinker, ACrossLinkUsesGnuLdThroughTheLinkScript) {
  struct variant {
    const char* what;
    std::vector<tglobalswitch> switches;
    bool debug;
    bool exports;
    bool system_root;
    std::string tail;                   // of the ld parameters after "-b64"
    std::vector<std::string> libraries;  // the response file's lines after the objects
    std::string messages;
  };
  const std::vector<variant> variants = {
      {"plain", {}, false, false, true, " --sysroot=@root", {"-lm", ")"}, "9015 "},
      {"-Xn on a Linux host", {cs_link_native}, false, false, true, " --sysroot=@root", {"-lm", ")"}, "9015 "},
      {"static, with debug information",
       {cs_link_staticflag},
       true,
       false,
       true,
       " -lg -bexport:/usr/lib/libg.exp --sysroot=@root",
       {"-lm", "-lgcc", "-lgcc_eh", ")"},
       "9015 "},
      {"exports, no system root", {}, false, true, false, " -E", {"-lm", ")"}, "9015 9011 "},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    testing_scanner::shown_messages.clear();
    taixlinksession s(system_powerpc64_aix_info);
    trecordingtoolrunner runner;
    aix_prepare(s);
    s.write("lib/libgcc_eh.a");
    cross_tool_prefix = aix_prefix;
    if (!v.system_root) system_root_directory.clear();
    for (tglobalswitch sw : v.switches) s.set(sw);
    if (v.debug) current_settings.module_switches.include(cs_debuginfo);
    TLinkerAIX& linker = s.make_linker();
    EXPECT_TRUE(linker.use_gnu_ld);
    linker.has_exports = v.exports;
    linker.object_files->append_string(s.write("prog.o"));
    linker.static_lib_files->append_string(s.write("libpstuff.a"));
    linker.shared_lib_files->append_string("m.a");
    runner.watched_files = {s.response_file()};
    EXPECT_TRUE(linker.make_executable());

    ASSERT_EQ(runner.runs.size(), 1u);
    const trecordingtoolrunner::trun& run = runner.runs[0];
    EXPECT_EQ(run.program, aix_script_name(s));
    EXPECT_EQ(run.parameters, "");
    EXPECT_TRUE(run.through_shell);
    EXPECT_TRUE(run.link_step);
    const std::string command = s.dir + "bin/powerpc64-ibm-aix-ld " + aix_exe_head + "  -L. -o " + s.dir + "prog " +
                                s.response_file() + " -b64" + aix_in_dir(s, {v.tail})[0];
    ASSERT_EQ(run.files.count(run.program), 1u);
    EXPECT_EQ(run.files.at(run.program), aix_expected_script(s.dir + "prog", {command}));
    expect_shell_accepts(s, run.files.at(run.program));
    const std::string startup = v.system_root ? s.dir + "root/lib/crt0_64.o" : "/lib/crt0_64.o";
    EXPECT_EQ(run.files.at(s.response_file()),
              link_joined(aix_in_dir(s, {"SEARCH_DIR(\"@lib/\")", "INPUT(", startup, "@prog.o", "@libpstuff.a"}) +
                          v.libraries));
    EXPECT_FALSE(fs::exists(s.response_file())) << "deleted after the link";
    EXPECT_FALSE(fs::exists(aix_script_name(s))) << "deleted after the link";
    EXPECT_EQ(messages(), v.messages);
  }
}

// Which linker runs, under which name, and how it gets the response file.
TEST_F(AixLinker, TheSystemLinkerRunsOnlyOnAixOrOnTheTarget) {
  struct variant {
    const char* what;
    bool aix_host;
    bool native;
    bool on_target;
    bool gnu;
    std::string program;  // "@" the utilities directory
  };
  const std::vector<variant> variants = {
      {"GNU ld on AIX", true, false, false, true, "@bin/gld"},
      {"-Xn on AIX", true, true, false, false, "@bin/ld"},
      {"-Xn on the target", false, true, true, false, "ld"},
      {"GNU ld on the target", false, false, true, true, "ld"},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    testing_scanner::shown_messages.clear();
    taixlinksession s(system_powerpc64_aix_info);
    trecordingtoolrunner runner;
    aix_prepare(s);
    if (v.aix_host) host_system = system_powerpc64_aix_info;
    if (v.native) s.set(cs_link_native);
    if (v.on_target) s.set(cs_link_on_target);
    TLinkerAIX& linker = s.make_linker();
    EXPECT_EQ(linker.use_gnu_ld, v.gnu);
    linker.object_files->append_string(s.write("my prog.o"));
    linker.shared_lib_files->append_string("m");
    runner.watched_files = {s.response_file()};
    EXPECT_TRUE(linker.make_executable());

    ASSERT_EQ(runner.runs.size(), 1u);
    const trecordingtoolrunner::trun& run = runner.runs[0];
    const std::string& script = run.files.at(run.program);
    expect_shell_accepts(s, script);
    // GNU ld reads its script by name; the system linker takes the lines
    // of its response file as arguments.
    const std::string response = v.gnu ? s.response_file() : "`cat " + s.response_file() + "`";
    const std::string command = aix_in_dir(s, {v.program})[0] + " " + aix_exe_head + "  -L. -o " + s.dir + "prog " +
                                response + " -b64 --sysroot=" + s.dir + "root";
    EXPECT_EQ(script, aix_expected_script(s.dir + "prog", {command}));
    const std::vector<std::string> lines =
        v.gnu ? aix_in_dir(s, {"SEARCH_DIR(\"@lib/\")", "INPUT(", "@root/lib/crt0_64.o", "\"@my prog.o\"", "-lm", ")"})
              : aix_in_dir(s, {"-L@lib/", "@root/lib/crt0_64.o", "@my prog.o", "-lm"});
    EXPECT_EQ(run.files.at(s.response_file()), link_joined(lines));
    EXPECT_EQ(messages(), "9015 ");

    if (v.aix_host && v.native) {
      // The script as AIX's shell runs it: each line of the response file
      // one argument of ld, blanks and all.
      const std::string copy = s.dir + "run.sh";
      std::ofstream(copy, std::ios::binary) << script;
      std::ofstream(s.response_file(), std::ios::binary) << run.files.at(s.response_file());
      const std::string log = s.dir + "tools.log";
      ASSERT_EQ(link_shell("QXC_FAKE_LD_SUCCEEDS=1 QXC_FAKE_TOOL_LOG=" + log + " sh " + copy + " >/dev/null"), 0);
      std::vector<std::string> expected = {"ld"};
      for (const std::string a :
           {"-bpT:0x10000000", "-bpD:0x20000000", "-btextro", "-L.", "-o", "@prog", "-L@lib/", "@root/lib/crt0_64.o",
            "@my prog.o", "-lm", "-b64", "--sysroot=@root"})
        expected.push_back("[" + aix_in_dir(s, {a})[0] + "]");
      EXPECT_EQ(link_joined(link_file_lines(log)), link_joined(expected));
    }
  }
}

// -Xs gives "-s" unless the debug information goes to a file of its own;
// -Xm takes its place with the map, stripping or not.  Only scripting, the
// command goes into the assemble-and-link script and the files stay.
TEST_F(AixLinker, TheMapOptionTakesThePlaceOfStripping) {
  struct variant {
    const char* what;
    std::vector<tglobalswitch> switches;
    std::string strip;
  };
  const std::vector<variant> variants = {
      {"neither", {}, ""},
      {"-Xs", {cs_link_strip}, "-s"},
      {"-Xs with a separate debug file", {cs_link_strip, cs_link_separate_dbg_file}, ""},
      {"-Xm", {cs_link_map}, "-bmap:@prog.map"},
      {"-Xm with -Xs", {cs_link_map, cs_link_strip}, "-bmap:@prog.map"},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    testing_scanner::shown_messages.clear();
    taixlinksession s(system_powerpc64_aix_info);
    trecordingtoolrunner runner;
    aix_prepare(s);
    s.set(cs_link_nolink);
    for (tglobalswitch sw : v.switches) s.set(sw);
    TLinkerAIX& linker = s.make_linker();
    linker.object_files->append_string(s.write("prog.o"));
    EXPECT_TRUE(linker.make_executable());

    EXPECT_TRUE(runner.runs.empty());
    const std::vector<std::string> commands = s.recorded_commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], s.dir + "bin/ld " + aix_exe_head + " " + aix_in_dir(s, {v.strip})[0] + " -L. -o " + s.dir +
                               "prog " + s.response_file() + " -b64 --sysroot=" + s.dir + "root");
    EXPECT_TRUE(fs::exists(s.response_file())) << "the assemble-and-link script reads it";
    EXPECT_FALSE(fs::exists(aix_script_name(s)));
    EXPECT_EQ(messages(), "");
  }
}

// A library: ld links "shr_64.o" with the init and fini routines, then ar
// puts it into the archive, which is deleted first when it exists; the
// export list goes to "linksyms.kzr" only when there are exports.
TEST_F(AixLinker, ALibraryIsLinkedIntoItsArchiveWithItsExportList) {
  struct variant {
    const char* what;
    std::vector<std::string> exports;
    bool old_archive;
    bool strip;
  };
  const std::vector<variant> variants = {
      {"without exports", {}, false, false},
      {"exports, an old archive, stripped", {"alpha", "beta"}, true, true},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    testing_scanner::shown_messages.clear();
    taixlinksession s(system_powerpc64_aix_info);
    trecordingtoolrunner runner;
    aix_prepare(s);
    s.module->is_library = true;
    s.module->shared_library_file_name = s.dir + "libprog.a";
    if (v.old_archive) s.write("libprog.a");
    if (v.strip) s.set(cs_link_strip);
    active_export_library = create<texportlibaix>();
    active_export_library->init_routine_name = "INIT$_$PROG";
    active_export_library->exit_routine_name = "FINALIZE$_$PROG";
    for (const std::string& e : v.exports)
      static_cast<texportlibaix*>(active_export_library)->exported_names->append_string(e);
    TLinkerAIX& linker = s.make_linker();
    linker.object_files->append_string(s.write("prog.o"));
    const std::string exports_file = s.dir + "linksyms.kzr";
    runner.watched_files = {s.response_file(), exports_file};
    EXPECT_TRUE(linker.make_shared_library());
    free_and_nil(active_export_library);

    ASSERT_EQ(runner.runs.size(), 1u);
    const trecordingtoolrunner::trun& run = runner.runs[0];
    EXPECT_EQ(run.program, aix_script_name(s));
    std::string link = s.dir + "bin/ld " + aix_exe_head + " -binitfini:INIT._.PROG:FINALIZE._.PROG " +
                       (v.strip ? "-s" : "") + " -G -L. -o shr_64.o " + s.response_file() + " -b64";
    if (!v.exports.empty()) link += " -bE:" + exports_file;
    std::vector<std::string> commands = {link};
    if (v.old_archive) commands.push_back("rm " + s.dir + "libprog.a");
    commands.push_back(s.dir + "bin/ar  -X32_64 -q " + s.dir + "libprog.a shr_64.o");
    EXPECT_EQ(run.files.at(run.program), aix_expected_script(s.dir + "libprog.a", commands));
    expect_shell_accepts(s, run.files.at(run.program));
    if (v.exports.empty())
      EXPECT_EQ(run.files.count(exports_file), 0u) << "no export list written";
    else
      EXPECT_EQ(run.files.at(exports_file), link_joined(v.exports));
    EXPECT_EQ(run.files.at(s.response_file()),
              link_joined(aix_in_dir(s, {"SEARCH_DIR(\"@lib/\")", "INPUT(", "@root/lib/crt0_64.o", "@prog.o", ")"})));
    for (const std::string& f : {s.response_file(), exports_file, aix_script_name(s)})
      EXPECT_FALSE(fs::exists(f)) << f << " deleted after the link";
    EXPECT_EQ(messages(), "9015 ");
  }
}

// A host shell without back-quotes gets no link script: ld and ar run
// themselves through the shell, the old archive deleted between them.
TEST_F(AixLinker, WithoutBackQuotesTheStepsRunOneByOne) {
  taixlinksession s(system_powerpc64_aix_info);
  trecordingtoolrunner runner;
  aix_prepare(s);
  host_system.flags.include(tf_no_backquote_support);
  s.module->shared_library_file_name = s.dir + "libprog.a";
  const std::string archive = s.write("libprog.a");
  TLinkerAIX& linker = s.make_linker();
  linker.object_files->append_string(s.write("prog.o"));
  EXPECT_TRUE(linker.make_shared_library());

  ASSERT_EQ(runner.runs.size(), 2u);
  EXPECT_EQ(runner.runs[0].program, s.dir + "bin/ld");
  EXPECT_EQ(runner.runs[0].parameters,
            aix_exe_head + " -binitfini::  -G -L. -o shr_64.o " + s.response_file() + " -b64");
  EXPECT_EQ(runner.runs[1].program, s.dir + "bin/ar");
  EXPECT_EQ(runner.runs[1].parameters, " -X32_64 -q " + archive + " shr_64.o");
  EXPECT_EQ(runner.runs[1].files.count(archive), 0u) << "deleted before ar adds to it";
  for (const trecordingtoolrunner::trun& run : runner.runs) EXPECT_TRUE(run.through_shell && run.link_step);
  EXPECT_FALSE(fs::exists(aix_script_name(s)));
  EXPECT_FALSE(fs::exists(s.response_file()));
  EXPECT_EQ(messages(), "9015 ");
}

// Profiling takes the profiled library directory and the profiling start-up object.
TEST_F(AixLinker, ProfilingSelectsTheProfiledLibrariesAndStartupObject) {
  for (const bool profile : {false, true}) {
    SCOPED_TRACE(profile ? "profiling" : "not profiling");
    taixlinksession s(system_powerpc64_aix_info);
    trecordingtoolrunner runner;
    aix_prepare(s);
    no_default_library_path = false;
    for (const char* d : {"root/usr/lib/profiled", "root/usr/lib", "root/usr/X11R6/lib", "root/opt/freeware/lib"})
      fs::create_directories(s.dir + d);
    if (profile) current_settings.module_switches.include(cs_profile);
    TLinkerAIX& linker = s.make_linker();
    EXPECT_EQ(linker.startup_object, s.dir + (profile ? "root/lib/gcrt0_64.o" : "root/lib/crt0_64.o"));
    linker.object_files->append_string(s.write("prog.o"));
    runner.watched_files = {s.response_file()};
    EXPECT_TRUE(linker.make_executable());
    ASSERT_EQ(runner.runs.size(), 1u);
    const std::vector<std::string> expected = {
        profile ? "SEARCH_DIR(\"@root/usr/lib/profiled/\")" : "SEARCH_DIR(\"@root/usr/lib/\")",
        "SEARCH_DIR(\"@root/usr/X11R6/lib/\")",
        "SEARCH_DIR(\"@root/opt/freeware/lib/\")",
        "SEARCH_DIR(\"@lib/\")",
        "INPUT(",
        profile ? "@root/lib/gcrt0_64.o" : "@root/lib/crt0_64.o",
        "@prog.o",
        ")"};
    EXPECT_EQ(runner.runs[0].files.at(s.response_file()), link_joined(aix_in_dir(s, expected)));
  }
}

// A failing link reports 09013 and leaves its files for the user; a name
// that cannot stand on one line stops the link before anything runs.
TEST_F(AixLinker, FailuresLeaveTheFilesAndBadNamesStopTheLink) {
  {
    taixlinksession s(system_powerpc64_aix_info);
    trecordingtoolrunner runner;
    aix_prepare(s);
    runner.answers["qxaslink.sh"] = trecordingtoolrunner::tanswer::failure;
    s.module->shared_library_file_name = s.dir + "libprog.a";
    active_export_library = create<texportlibaix>();
    static_cast<texportlibaix*>(active_export_library)->exported_names->append_string("alpha");
    TLinkerAIX& linker = s.make_linker();
    linker.object_files->append_string(s.write("prog.o"));
    EXPECT_FALSE(linker.make_shared_library());
    free_and_nil(active_export_library);
    EXPECT_EQ(runner.runs.size(), 1u);
    for (const std::string& f : {s.response_file(), s.dir + "linksyms.kzr", aix_script_name(s)})
      EXPECT_TRUE(fs::exists(f)) << f;
    EXPECT_EQ(messages(), "9015 9013 ");
  }
  struct bad {
    const char* what;
    bool native_on_aix;
    std::string object;
    std::string exported;
  };
  for (const bad& b : std::vector<bad>{{"an object name of two lines, system linker", true, "a\nb.o", ""},
                                       {"an export name of two lines", false, "prog.o", "al\npha"}}) {
    SCOPED_TRACE(b.what);
    testing_scanner::shown_messages.clear();
    taixlinksession s(system_powerpc64_aix_info);
    trecordingtoolrunner runner;
    aix_prepare(s);
    if (b.native_on_aix) {
      host_system = system_powerpc64_aix_info;
      s.set(cs_link_native);
    }
    active_export_library = create<texportlibaix>();
    if (!b.exported.empty())
      static_cast<texportlibaix*>(active_export_library)->exported_names->append_string(b.exported);
    TLinkerAIX& linker = s.make_linker();
    linker.object_files->append_string(s.dir + b.object);
    EXPECT_FALSE(linker.make_shared_library());
    free_and_nil(active_export_library);
    EXPECT_TRUE(runner.runs.empty());
    EXPECT_EQ(messages(), "9015 9037 ");
  }
}

}  // namespace
}  // namespace qxc
#endif
