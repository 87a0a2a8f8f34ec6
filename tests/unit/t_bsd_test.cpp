// Tests of the BSD linker: the linker script and the ld command of
// FreeBSD, NetBSD and OpenBSD programs and libraries as the recording tool
// runner sees them, the missing and failing linker, and real links of the
// scripts by the host's ld.
#if defined(QXC_CPU_I386)
#include "targets/t_bsd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "link/export.h"
#include "link_session_fixture.h"
#include "recording_tool_runner.h"
#include "targets/targetdescbsd.h"

namespace qxc {
namespace {

namespace fs = std::filesystem;

using tbsdlinksession = tlinksession<tlinkerbsd>;
using BsdLinker = LinkerTest;

// The parameters are quoted for the shell, with single quotes. Those parts are requoted first so
// that the splitter keeps a name with blanks together as one argument.
std::vector<std::string> bsd_arguments(const std::string& parameters) {
  return split_command_line_arguments(requote_single_quoted_parts(parameters));
}

// The lines with "@" standing for the session's scratch directory.
std::vector<std::string> bsd_in_dir(const tbsdlinksession& s, std::vector<std::string> lines) {
  // After a replacement the search resumes behind the inserted directory, so an "@" in the
  // directory's own name cannot make the loop run forever.
  for (std::string& l : lines)
    for (std::size_t at = l.find('@'); at != std::string::npos; at = l.find('@', at + s.dir.size()))
      l.replace(at, 1, s.dir);
  return lines;
}

// Follows one plain link from the start-up settings to the deleted script, with the default
// library directories looked up below the system root.
TEST_F(BsdLinker, AFreeBsdProgramOfTwoObjectsAndAStaticLibraryUnderASystemRoot) {
  tbsdlinksession s(system_i386_freebsd_info);
  trecordingtoolrunner runner;
  // Lets the target's default directories into the search path; they are the three SEARCH_DIR
  // lines expected below.
  no_default_library_path = false;
  system_root_directory = s.dir + "root";
  for (const char* d : {"root/lib", "root/usr/lib", "root/usr/X11R6/lib"}) fs::create_directories(s.dir + d);
  tlinkerbsd& linker = s.make_linker();
  // The start-up object has to be on disk before the link, since the script names it with its full
  // path.
  const std::string prt0 = s.provide_prt0();
  linker.init_startup_settings();
  // No C library is named by the module, so the plain start-up object is chosen, not "cprt0".
  EXPECT_EQ(linker.startup_object.str(), "prt0");
  EXPECT_EQ(linker.sys_init_unit.str(), "si_prc");
  for (const char* o : {"prog.o", "unit1.o"}) linker.object_files->append_string(s.write(o));
  linker.static_lib_files->append_string(s.write("libpstuff.a"));
  EXPECT_TRUE(linker.make_executable());

  ASSERT_EQ(runner.runs.size(), 1u);
  const trecordingtoolrunner::trun& run = runner.runs[0];
  EXPECT_EQ(extract_file_name(run.program), "ld");
  // Programs go through the shell, while the library test below expects ld to be run directly.
  EXPECT_TRUE(run.through_shell);
  EXPECT_TRUE(run.link_step);
  EXPECT_EQ(link_joined(bsd_arguments(run.parameters)), link_joined({"-b", "elf32-i386-freebsd", "-m", "elf_i386_fbsd",
                                                                     "-L.", "-o", s.dir + "prog", s.response_file()}));
  // An ASSERT, because the lookup in the next check needs the entry to exist.
  ASSERT_EQ(run.files.count(s.response_file()), 1u) << "the script is there while ld runs";
  // The start-up object leads the INPUT list, ahead of the program's own objects. Static libraries
  // stand in a GROUP, which ld searches again until nothing new is resolved, so their order among
  // themselves does not matter.
  EXPECT_EQ(run.files.at(s.response_file()),
            link_joined(bsd_in_dir(s, {"SEARCH_DIR(\"@root/lib/\")", "SEARCH_DIR(\"@root/usr/lib/\")",
                                       "SEARCH_DIR(\"@root/usr/X11R6/lib/\")", "INPUT(", "@rtl/prt0.o", "@prog.o",
                                       "@unit1.o", ")", "GROUP(", "@libpstuff.a", ")"})));
  EXPECT_FALSE(fs::exists(s.response_file())) << "deleted after the link";
  EXPECT_EQ(messages(), "9015 ");
}

// The start-up object, the C library's start and end files, the libraries
// and the dynamic linker of each target and mode.
TEST_F(BsdLinker, StartupFilesLibrariesAndTheDynamicLinkerFollowTheTargetAndTheMode) {
  // One row is one link: the switches and libraries that go in, then the start-up object, script,
  // tool and options expected to come out.
  struct variant {
    const char* what;
    const tsysteminfo* target;
    bool profile;
    bool pic;
    bool library;
    // This list decides the start-up object, the next one the "-l" lines. With "c" in both the
    // link gets "cprt0" and "-lc"; the rows with "m" in the second list alone keep "prt0" and get
    // no C start-up files.
    std::vector<std::string> module_libraries;  // named by link directives
    std::vector<std::string> shared;            // collected for the link
    std::string startup_object;
    std::vector<std::string> script;  // after the SEARCH_DIR lines; "@" the scratch directory
    std::string program;
    std::vector<std::string> arguments;  // before "-L."
  };
  // Profiling brings "gprt0" and "-lc_p" without any library being named. NetBSD lists its dynamic
  // linker in the INPUT of the libraries too. For OpenBSD a start-up object is chosen but not
  // written to the script, and "-nopie" appears when PIC is off.
  const std::vector<variant> variants = {
      {"FreeBSD, c named only by a link directive",
       &system_i386_freebsd_info,
       false,
       false,
       false,
       {"c"},
       {"c"},
       "cprt0",
       {"INPUT(", "@rtl/cprt0.o", "@lib/crti.o", "@lib/crtbegin.o", "@prog.o", ")", "INPUT(", "-lc", ")", "INPUT(",
        "@lib/crtend.o", "@lib/crtn.o", ")"},
       "ld",
       {"-b", "elf32-i386-freebsd", "-m", "elf_i386_fbsd"}},
      {"FreeBSD profiling",
       &system_i386_freebsd_info,
       true,
       false,
       false,
       {},
       {},
       "gprt0",
       {"INPUT(", "@rtl/gprt0.o", "@lib/crti.o", "@lib/crtbegin.o", "@prog.o", ")", "INPUT(", "-lc_p", ")", "INPUT(",
        "@lib/crtend.o", "@lib/crtn.o", ")"},
       "ld",
       {"-b", "elf32-i386-freebsd", "-m", "elf_i386_fbsd", "-dynamic-linker="}},
      {"FreeBSD with a shared library has no dynamic linker",
       &system_i386_freebsd_info,
       false,
       false,
       false,
       {},
       {"m.so"},
       "prt0",
       {"INPUT(", "@rtl/prt0.o", "@prog.o", ")", "INPUT(", "-lm", ")"},
       "ld",
       {"-b", "elf32-i386-freebsd", "-m", "elf_i386_fbsd"}},
      {"NetBSD with a shared library",
       &system_i386_netbsd_info,
       false,
       false,
       false,
       {},
       {"m"},
       "prt0",
       {"INPUT(", "@rtl/prt0.o", "@prog.o", ")", "INPUT(", "-lm", "/usr/libexec/ld.elf_so", ")"},
       "ld",
       {"-dynamic-linker=/usr/libexec/ld.elf_so"}},
      {"OpenBSD without PIC",
       &system_i386_openbsd_info,
       false,
       false,
       false,
       {},
       {},
       "prt0",
       {"INPUT(", "@prog.o", ")"},
       "ld.bfd",
       {"-nopie", "-dynamic-linker=/usr/libexec/ld.so"}},
      {"OpenBSD with PIC and the C library",
       &system_i386_openbsd_info,
       false,
       true,
       false,
       {"c"},
       {"c"},
       "cprt0",
       {"INPUT(", "@lib/crti.o", "@lib/crtbegin.o", "@prog.o", ")", "INPUT(", "-lc", ")", "INPUT(", "@lib/crtend.o",
        "@lib/crtn.o", ")"},
       "ld.bfd",
       {"-dynamic-linker=/usr/libexec/ld.so"}},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    testing_scanner::shown_messages.clear();
    tbsdlinksession s(*v.target);
    trecordingtoolrunner runner;
    // The switches are never cleared in the loop: a new session must start without them, as the
    // row after the profiling one expects "prt0" again. They have to be set before the linker
    // takes its start-up settings.
    if (v.profile) current_settings.module_switches.include(cs_profile);
    if (v.pic) current_settings.module_switches.include(cs_create_pic);
    for (const std::string& l : v.module_libraries) s.module->other_shared_libraries->add_name(l, lf_always);
    // The C library's files come from a library directory (-Fl) of empty objects.
    library_search_path->add_one_directory(s.dir + "lib/", false);
    // The S and T forms are present for every row, so the choice in the script comes from the
    // target and the mode and not from which files happen to exist.
    for (const char* crt : {"crti.o", "crtbegin.o", "crtbeginS.o", "crtbeginT.o", "crtend.o", "crtendS.o", "crtn.o"})
      s.write(std::string("lib/") + crt);
    object_search_path->add_one_directory(s.dir + "rtl/", false);
    // Of the start-up objects just the expected one is written.
    s.write("rtl/" + v.startup_object + ".o");
    tlinkerbsd& linker = s.make_linker();
    // Runs before the shared libraries are handed to the linker below, so the choice can rest on
    // the module's libraries and switches, not on that list.
    linker.init_startup_settings();
    EXPECT_EQ(linker.startup_object.str(), v.startup_object);
    for (const std::string& l : v.shared) linker.shared_lib_files->append_string(l);
    linker.object_files->append_string(s.write("prog.o"));
    EXPECT_TRUE(linker.make_executable());

    ASSERT_EQ(runner.runs.size(), 1u);
    const trecordingtoolrunner::trun& run = runner.runs[0];
    EXPECT_EQ(extract_file_name(run.program), v.program);
    // The target's options come first and the part common to the targets follows: "-L.", the
    // output and the script.
    std::vector<std::string> expected = v.arguments;
    for (const std::string& a : {std::string("-L."), std::string("-o"), s.dir + "prog", s.response_file()})
      expected.push_back(a);
    EXPECT_EQ(link_joined(bsd_arguments(run.parameters)), link_joined(expected));
    // The one library directory added above heads the script, ahead of the row's own lines.
    std::vector<std::string> script = {"SEARCH_DIR(\"" + s.dir + "lib/\")"};
    for (const std::string& l : bsd_in_dir(s, v.script)) script.push_back(l);
    EXPECT_EQ(run.files.at(s.response_file()), link_joined(script));
    EXPECT_EQ(messages(), "9015 ");
  }
}

// A library: the version script (only its local part without exports),
// the position-independent C files of OpenBSD, init, fini and soname, and
// strip run directly after ld.
TEST_F(BsdLinker, ALibraryGetsItsVersionScriptInitFiniSonameAndAStripRun) {
  // One row is one library link; the options here are those in front of "-init".
  struct variant {
    const char* what;
    const tsysteminfo* target;
    std::vector<std::string> exports;
    std::vector<std::string> version_script;
    std::vector<std::string> inputs;  // "@" the scratch directory
    std::string program;
    std::vector<std::string> target_options;
  };
  // Without exports the script has no "global:" part and "*" makes every symbol local. With them
  // the names keep their order and their "$" signs. FreeBSD puts "dllprt0" in front and takes the
  // plain crtbegin.o; OpenBSD omits the start-up object and takes the S forms even though PIC is
  // off.
  const std::vector<variant> variants = {
      {"FreeBSD without exports",
       &system_i386_freebsd_info,
       {},
       {"VERSION", "{", "  {", "    local:", "      *;", "  };", "}"},
       {"INPUT(", "@rtl/dllprt0.o", "@lib/crti.o", "@lib/crtbegin.o", "@prog.o", ")", "INPUT(", "-lc", ")", "INPUT(",
        "@lib/crtend.o", "@lib/crtn.o", ")"},
       "ld",
       {"-b", "elf32-i386-freebsd", "-m", "elf_i386_fbsd"}},
      {"OpenBSD with exports, without PIC",
       &system_i386_openbsd_info,
       {"P$LIB_$$_ZETA", "alpha"},
       {"VERSION", "{", "  {", "    global:", "      P$LIB_$$_ZETA;", "      alpha;", "    local:", "      *;", "  };",
        "}"},
       {"INPUT(", "@lib/crti.o", "@lib/crtbeginS.o", "@prog.o", ")", "INPUT(", "-lc", ")", "INPUT(", "@lib/crtendS.o",
        "@lib/crtn.o", ")"},
       "ld.bfd",
       {}},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    testing_scanner::shown_messages.clear();
    tbsdlinksession s(*v.target);
    trecordingtoolrunner runner;
    // Brings about the second run; the ld command of a library gets no "-s" for it.
    s.set(cs_link_strip);
    // Set before init_startup_settings, which then chooses "dllprt0" and "si_dll" although the
    // module names the C library.
    s.module->is_library = true;
    s.module->other_shared_libraries->add_name("c", lf_always);
    // The linker takes the names of the version script from the active export library. The test
    // fills its list directly, without going through symbols, and frees the library after the link
    // has read it.
    active_export_library = create<texportlibbsd>();
    for (const std::string& e : v.exports)
      static_cast<texportlibbsd*>(active_export_library)->exported_names->append_string(e);
    library_search_path->add_one_directory(s.dir + "lib/", false);
    for (const char* crt : {"crti.o", "crtbegin.o", "crtbeginS.o", "crtend.o", "crtendS.o", "crtn.o"})
      s.write(std::string("lib/") + crt);
    object_search_path->add_one_directory(s.dir + "rtl/", false);
    s.write("rtl/dllprt0.o");
    tlinkerbsd& linker = s.make_linker();
    linker.init_startup_settings();
    EXPECT_EQ(linker.startup_object.str(), "dllprt0");
    EXPECT_EQ(linker.sys_init_unit.str(), "si_dll");
    linker.shared_lib_files->append_string("c");
    linker.object_files->append_string(s.write("prog.o"));
    EXPECT_TRUE(linker.make_shared_library());
    free_and_nil(active_export_library);

    // Two runs are needed, in this order: strip works on the file that ld has written.
    ASSERT_EQ(runner.runs.size(), 2u);
    const trecordingtoolrunner::trun& ld = runner.runs[0];
    EXPECT_EQ(extract_file_name(ld.program), v.program);
    EXPECT_FALSE(ld.through_shell);
    EXPECT_TRUE(ld.link_step);
    std::vector<std::string> expected = v.target_options;
    // "-init" and "-fini" name the routines that the dynamic linker calls when the library is
    // loaded and unloaded.
    for (const char* a :
         {"-init", "KZR_LIB_START", "-fini", "KZR_LIB_EXIT", "-soname", "libprog.so", "-shared", "-L.", "-o"})
      expected.push_back(a);
    expected.push_back(s.dir + "libprog.so");
    expected.push_back(s.response_file());
    EXPECT_EQ(link_joined(bsd_arguments(ld.parameters)), link_joined(expected));
    // The version script stands between the search directories and the inputs.
    std::vector<std::string> script = {"SEARCH_DIR(\"" + s.dir + "lib/\")"};
    for (const std::string& l : v.version_script) script.push_back(l);
    for (const std::string& l : bsd_in_dir(s, v.inputs)) script.push_back(l);
    EXPECT_EQ(ld.files.at(s.response_file()), link_joined(script));

    const trecordingtoolrunner::trun& strip = runner.runs[1];
    EXPECT_EQ(extract_file_name(strip.program), "strip");
    EXPECT_FALSE(strip.through_shell);
    // Strip is not marked as the link step, which tells the two runs apart for the runner.
    EXPECT_FALSE(strip.link_step);
    EXPECT_EQ(strip.parameters, "--strip-unneeded " + s.dir + "libprog.so");
    EXPECT_EQ(messages(), "9015 ");
  }
}

// No ld: 09016, and the command goes to the assemble-and-link script; a
// failing ld: 09013, and the script stays for the script's own link.
TEST_F(BsdLinker, AMissingLinkerLeavesTheCommandToTheScriptAndAFailingOneKeepsItsFiles) {
  {
    tbsdlinksession s(system_i386_netbsd_info);
    trecordingtoolrunner runner;
    // The prefix becomes part of the tool's name, so the linker looks for "qxc-absent-ld" and does
    // not find it, whatever the host has installed.
    cross_tool_prefix = "qxc-absent-";
    s.provide_prt0();
    tlinkerbsd& linker = s.make_linker();
    linker.init_startup_settings();
    linker.object_files->append_string(s.write("prog.o"));
    EXPECT_TRUE(linker.make_executable()) << "the link is left to the script";
    EXPECT_TRUE(runner.runs.empty());
    const std::vector<std::string> commands = s.recorded_commands();
    ASSERT_EQ(commands.size(), 1u);
    // As no tool was found, the recorded command starts with the bare name and no directory.
    EXPECT_TRUE(commands[0].starts_with("qxc-absent-ld ")) << commands[0];
    EXPECT_TRUE(commands[0].ends_with(" -L. -o " + s.dir + "prog " + s.response_file())) << commands[0];
    // The file has to outlive this link, because the recorded command still refers to it.
    EXPECT_TRUE(fs::exists(s.response_file()));
    EXPECT_EQ(messages(), "9015 9016 ");
  }
  // One answer stands for an ld that ran and reported an error, the other for an ld that could not
  // be started. They differ in the message, 9013 or 9014, and agree in the rest.
  for (const auto answer : {trecordingtoolrunner::tanswer::failure, trecordingtoolrunner::tanswer::cannot_start}) {
    testing_scanner::shown_messages.clear();
    tbsdlinksession s(system_i386_freebsd_info);
    trecordingtoolrunner runner;
    // Answers are looked up by the tool's name; this one makes the recorder fail the ld run.
    runner.answers["ld"] = answer;
    s.provide_prt0();
    tlinkerbsd& linker = s.make_linker();
    linker.init_startup_settings();
    linker.object_files->append_string(s.write("prog.o"));
    EXPECT_FALSE(linker.make_executable());
    EXPECT_EQ(runner.runs.size(), 1u);
    EXPECT_TRUE(fs::exists(s.response_file())) << "kept for the script's link";
    // The command is recorded here as well, so the script can repeat the link with the file that
    // was kept.
    EXPECT_EQ(s.recorded_commands().size(), 1u);
    EXPECT_EQ(messages(), answer == trecordingtoolrunner::tanswer::failure ? "9015 9013 " : "9015 9014 ");
  }
}

// The fake ld of the tools folder, asked to succeed, runs through the real
// runner and the shell and gets each name as one argument.
TEST_F(BsdLinker, TheFakeLdSucceedsWhenAskedToAndGetsEachNameAsOneArgument) {
  // No recorder is set up, so the command passes through the real quoting and the real shell.
  tbsdlinksession s(system_i386_netbsd_info);
  utilities_directory = std::string(link_harness_dir) + "/tools/";
  const std::string log = s.dir + "tools.log";
  ::setenv("QXC_FAKE_TOOL_LOG", log.c_str(), 1);
  ::setenv("QXC_FAKE_LD_SUCCEEDS", "1", 1);
  s.provide_prt0();
  // The quote, the blanks and the semicolon each mean something to the shell: unquoted, the name
  // would break into several words and the command would end at ";".
  s.module->executable_file_name = s.dir + "it's my prog; 2";
  tlinkerbsd& linker = s.make_linker();
  linker.init_startup_settings();
  linker.object_files->append_string(s.write("prog.o"));
  EXPECT_TRUE(linker.make_executable());
  ::unsetenv("QXC_FAKE_LD_SUCCEEDS");
  ::unsetenv("QXC_FAKE_TOOL_LOG");
  // The output name has to arrive as one bracketed entry. The dynamic linker is absent because
  // this NetBSD program uses no shared library.
  EXPECT_EQ(link_joined(link_file_lines(log)),
            link_joined({"ld", "[-L.]", "[-o]", "[" + s.dir + "it's my prog; 2]", "[" + s.response_file() + "]"}));
  EXPECT_TRUE(fs::exists(s.module->executable_file_name));
  EXPECT_FALSE(fs::exists(s.response_file()));
  EXPECT_EQ(messages(), "9015 ");
}

// The scripts of programs without the C library, given to the host's ld
// with its own emulation in place of the target's, link the harness's
// objects into a program that runs here.
TEST_F(BsdLinker, TheScriptsOfProgramsWithoutTheCLibraryLinkWithTheHostLd) {
  // The scripts are the target's own; only the ld command is replaced, so the test shows that a
  // real ld accepts their syntax and their order of inputs.
  for (const tsysteminfo* target : {&system_i386_freebsd_info, &system_i386_netbsd_info, &system_i386_openbsd_info}) {
    SCOPED_TRACE(target->short_name.str());
    testing_scanner::shown_messages.clear();
    tbsdlinksession s(*target);
    fs::create_directories(s.dir + "rtl");
    const std::string main_object = s.dir + "main.o";
    // The harness's start-up code takes the name and place where the linker looks for the target's
    // own.
    ASSERT_TRUE(link_assemble("start_i386.s", s.dir + "rtl/prt0.o"));
    ASSERT_TRUE(link_assemble("main_i386.s", main_object));
    // OpenBSD's start-up code lies in its system unit: the test's comes as an object.
    const bool openbsd = target->system == system_i386_openbsd;
    // The host's ld knows neither FreeBSD's object format nor "-nopie".
    if (openbsd) current_settings.module_switches.include(cs_create_pic);
    object_search_path->add_one_directory(s.dir + "rtl/", false);
    tlinkerbsd& linker = s.make_linker();
    // The linker still fills in the "$" parts of the template; the target's format and emulation
    // options are gone with the template they stood in. It has to be replaced before
    // make_executable builds the command.
    linker.exe_commands[0] = "ld -m elf_i386 $OPT $DYNLINK $STATIC $GCSECTIONS $STRIP $MAP $ORDERSYMS -L. -o $EXE $RES";
    linker.init_startup_settings();
    // Goes in ahead of the main object, the place the start-up object has in the scripts of the
    // other two targets.
    if (openbsd) linker.object_files->append_string(s.dir + "rtl/prt0.o");
    linker.object_files->append_string(main_object);
    EXPECT_TRUE(linker.make_executable());
    // Runs the linked program; its exit status of 42 shows that the start-up code and the main
    // object were joined and executed, which a mere check for the file would not.
    EXPECT_EQ(link_shell(shell_quote_ansistring(s.module->executable_file_name)), 42);
    EXPECT_EQ(messages(), "9015 ");
  }
}

}  // namespace
}  // namespace qxc
#endif
