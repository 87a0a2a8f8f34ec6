// Tests of the Solaris linker: the GNU ld script and command, the native
// linker's command line with its inputs pasted in, the map through a
// redirect, and the libraries of both, as the recording tool runner and
// the assemble-and-link script see them.
#if defined(QXC_CPU_I386)
#include "targets/t_sunos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "link/export.h"
#include "link_session_fixture.h"
#include "recording_tool_runner.h"
#include "targets/targetdescsolaris.h"

namespace qxc {
namespace {

namespace fs = std::filesystem;

using tsunoslinksession = tlinksession<tlinkersolaris>;
using SolarisLinker = LinkerTest;

// Turns a recorded command line into separate arguments, so the tests compare what a tool would
// receive and not how the quotes were written.
std::vector<std::string> sunos_arguments(const std::string& parameters) {
  return split_command_line_arguments(requote_single_quoted_parts(parameters));
}

// A session whose library directory holds the C library's start and end
// files, with the fake "gld" and "gstrip" where the linker looks for tools.
void sunos_prepare(tsunoslinksession& s) {
  utilities_directory = std::string(link_harness_dir) + "/tools/";
  library_search_path->add_one_directory(s.dir + "lib/", false);
  // Both files must be found through the search path: the tests expect crti.o before the objects
  // and crtn.o last, each with its full path.
  for (const char* crt : {"crti.o", "crtn.o"}) s.write(std::string("lib/") + crt);
}

TEST_F(SolarisLinker, GnuLdGetsTheScriptWithTheCLibraryTwiceAndPairedStartAndEndFiles) {
  struct variant {
    const char* what;
    std::vector<tglobalswitch> switches;
    bool profile;
    std::string run_path;
    std::vector<std::string> shared;
    std::vector<std::string> libraries;  // the block after the objects
    std::vector<std::string> options;    // between the emulation and "-L."
  };
  // Shared library names lose their extension, so m.so becomes -lm, and c goes to the end, twice,
  // whether or not it is listed. Profiling puts -lgmon in front of it. In an option that starts
  // with @, that character stands for the scratch directory.
  const std::vector<variant> variants = {
      {"without c", {}, false, "", {}, {"-lc", "-lc"}, {}},
      {"c listed, static",
       {cs_link_staticflag},
       false,
       "",
       {"m.so", "c"},
       {"-lm", "-lc", "-lc", "-lgcc"},
       {"-Bstatic"}},
      {"profiling", {}, true, "", {}, {"-lgmon", "-lc", "-lc"}, {"-dynamic-linker="}},
      {"strip and map", {cs_link_strip, cs_link_map}, false, "", {}, {"-lc", "-lc"}, {"-s", "-Map", "@prog.map"}},
      {"run-time path", {}, false, "/opt/run", {}, {"-lc", "-lc"}, {"--rpath-link", "/opt/run"}},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    // The message list is shared by all rounds, so it is emptied to keep one variant's messages
    // out of the next check.
    testing_scanner::shown_messages.clear();
    tsunoslinksession s(system_i386_solaris_info);
    trecordingtoolrunner runner;
    sunos_prepare(s);
    for (tglobalswitch sw : v.switches) s.set(sw);
    if (v.profile) current_settings.module_switches.include(cs_profile);
    runtime_library_path = v.run_path;
    tlinkersolaris& linker = s.make_linker();
    EXPECT_TRUE(linker.use_gnu_ld);
    for (const std::string& l : v.shared) linker.shared_lib_files->append_string(l);
    linker.object_files->append_string(s.write("prog.o"));
    EXPECT_TRUE(linker.make_executable());
    // Cleared before the first ASSERT, which may leave the test early and would otherwise let the
    // path reach later tests.
    runtime_library_path.clear();

    // One run even when stripping: for a program ld gets -s, whereas the library test below
    // expects a separate gstrip run.
    ASSERT_EQ(runner.runs.size(), 1u);
    const trecordingtoolrunner::trun& run = runner.runs[0];
    EXPECT_EQ(extract_file_name(run.program), "gld");
    EXPECT_FALSE(run.through_shell);
    EXPECT_TRUE(run.link_step);
    std::vector<std::string> expected = {"-m", "elf_i386_sol2"};
    for (std::string o : v.options) expected.push_back(o[0] == '@' ? s.dir + o.substr(1) : o);
    for (const std::string& a : {std::string("-L."), std::string("-o"), s.dir + "prog", s.response_file()})
      expected.push_back(a);
    EXPECT_EQ(link_joined(sunos_arguments(run.parameters)), link_joined(expected));
    // The script has three INPUT groups: the start file with the objects, the libraries, and the
    // end file. The order matters because ld takes its inputs in sequence and crtn.o closes what
    // crti.o opens.
    std::vector<std::string> script = {
        "SEARCH_DIR(\"" + s.dir + "lib/\")", "INPUT(", s.dir + "lib/crti.o", s.dir + "prog.o", ")", "INPUT("};
    for (const std::string& l : v.libraries) script.push_back(l);
    for (const std::string& l : {std::string(")"), std::string("INPUT("), s.dir + "lib/crtn.o", std::string(")")})
      script.push_back(l);
    EXPECT_EQ(run.files.at(s.response_file()), link_joined(script));
    EXPECT_FALSE(fs::exists(s.response_file()));
    EXPECT_EQ(messages(), "9015 ");
  }
}

// The native linker: every input on the command line, the collector never
// on disk; with a map the output goes through a redirect and the command
// through the shell.
TEST_F(SolarisLinker, TheNativeLinkerGetsItsInputsPastedIntoTheCommand) {
  for (const bool map : {false, true}) {
    SCOPED_TRACE(map ? "with a map" : "without a map");
    testing_scanner::shown_messages.clear();
    tsunoslinksession s(system_i386_solaris_info);
    trecordingtoolrunner runner;
    sunos_prepare(s);
    // The native switch is on only while make_linker runs. The linker settles its choice there,
    // since use_gnu_ld is still false after the switch is off again, and the global settings do
    // not carry the switch into later tests.
    initial_settings.global_switches.include(cs_link_native);
    if (map) s.set(cs_link_map);
    tlinkersolaris& linker = s.make_linker();
    initial_settings.global_switches.exclude(cs_link_native);
    EXPECT_FALSE(linker.use_gnu_ld);
    linker.object_files->append_string(s.write("prog.o"));
    linker.static_lib_files->append_string(s.write("libpstuff.a"));
    linker.shared_lib_files->append_string("m");
    EXPECT_TRUE(linker.make_executable());

    ASSERT_EQ(runner.runs.size(), 1u);
    const trecordingtoolrunner::trun& run = runner.runs[0];
    EXPECT_EQ(extract_file_name(run.program), "ld");
    // Only the map needs a shell, because the > redirect means nothing to a program started
    // directly.
    EXPECT_EQ(run.through_shell, map);
    std::vector<std::string> expected;
    if (map) expected.push_back("-m");
    // Static libraries stand in a -( -) group, then come the shared ones. Only m was given, yet
    // -lc follows it, once here and not twice as with GNU ld. crtn.o closes the list of inputs.
    for (const std::string& a :
         {std::string("-L"), std::string("."), std::string("-o"), s.dir + "prog", std::string("-L"), s.dir + "lib/",
          s.dir + "lib/crti.o", s.dir + "prog.o", std::string("-("), s.dir + "libpstuff.a", std::string("-)"),
          std::string("-lm"), std::string("-lc"), s.dir + "lib/crtn.o"})
      expected.push_back(a);
    if (map) {
      expected.push_back(">");
      expected.push_back(s.dir + "prog.map");
    }
    EXPECT_EQ(link_joined(sunos_arguments(run.parameters)), link_joined(expected));
    EXPECT_FALSE(fs::exists(s.response_file() + "2"));
    EXPECT_FALSE(fs::exists(s.response_file()));
    EXPECT_EQ(messages(), "9015 ");
  }
}

// Libraries: GNU ld reads the DEFAULT version script and strip runs after
// it; the native linker reads the version file under the script's name and
// takes its init and fini arrays, quoted when the command is scripted.
TEST_F(SolarisLinker, LibrariesOfBothLinkersGetTheirVersionsInitAndFini) {
  // Makes the session one for a library that exports alpha and has start and exit routines. It
  // sets the global active_export_library, which the caller has to free once the link is made.
  const auto prepare_library = [](tsunoslinksession& s) {
    sunos_prepare(s);
    s.module->is_library = true;
    active_export_library = create<texportlibsolaris>();
    active_export_library->init_routine_name = "KZR_LIB_START";
    active_export_library->exit_routine_name = "KZR_LIB_EXIT";
    // exported_names is reached through the Solaris class, which is the type created above, so the
    // cast holds.
    static_cast<texportlibsolaris*>(active_export_library)->exported_names->append_string("alpha");
  };
  {
    tsunoslinksession s(system_i386_solaris_info);
    trecordingtoolrunner runner;
    prepare_library(s);
    s.set(cs_link_strip);
    tlinkersolaris& linker = s.make_linker();
    linker.object_files->append_string(s.write("prog.o"));
    EXPECT_TRUE(linker.make_shared_library());
    // Freed right after the link, before an ASSERT can leave the test.
    free_and_nil(active_export_library);
    ASSERT_EQ(runner.runs.size(), 2u);
    EXPECT_EQ(extract_file_name(runner.runs[0].program), "gld");
    EXPECT_EQ(link_joined(sunos_arguments(runner.runs[0].parameters)),
              link_joined({"-m", "elf_i386_sol2", "-init", "KZR_LIB_START", "-fini", "KZR_LIB_EXIT", "-shared", "-L.",
                           "-o", s.dir + "libprog.so", s.response_file()}));
    // Only the start is compared: the version block must follow the search path and precede the
    // inputs.
    const std::string& script = runner.runs[0].files.at(s.response_file());
    EXPECT_TRUE(script.starts_with("SEARCH_DIR(\"" + s.dir +
                                   "lib/\")\nVERSION\n{ DEFAULT\n  {\n    global:\n      alpha;\n    local:\n      *;\n"
                                   "  };\n}\nINPUT(\n"))
        << script;
    EXPECT_EQ(extract_file_name(runner.runs[1].program), "gstrip");
    EXPECT_EQ(runner.runs[1].parameters, "--strip-unneeded " + s.dir + "libprog.so");
    EXPECT_FALSE(runner.runs[1].through_shell);
    EXPECT_EQ(messages(), "9015 ");
  }
  {
    testing_scanner::shown_messages.clear();
    tsunoslinksession s(system_i386_solaris_info);
    trecordingtoolrunner runner;
    prepare_library(s);
    // With this switch the commands are written down for a script and not run, so their text can
    // be checked with its quotes.
    s.set(cs_link_nolink);
    initial_settings.global_switches.include(cs_link_native);
    tlinkersolaris& linker = s.make_linker();
    initial_settings.global_switches.exclude(cs_link_native);
    linker.object_files->append_string(s.write("prog.o"));
    EXPECT_TRUE(linker.make_shared_library());
    free_and_nil(active_export_library);
    EXPECT_TRUE(runner.runs.empty()) << "scripted";
    const std::vector<std::string> commands = s.recorded_commands();
    ASSERT_EQ(commands.size(), 1u);
    // Only the end of the command is compared. The response file follows -M because here it
    // carries the version information, while the inputs stand in the command itself.
    EXPECT_TRUE(commands[0].ends_with(" -z initarray='KZR_LIB_START' -z finiarray='KZR_LIB_EXIT' -M " +
                                      s.response_file() + "  -G -Bdynamic -L. -o " + s.dir + "libprog.so  -L " + s.dir +
                                      "lib/ " + s.dir + "lib/crti.o " + s.dir + "prog.o -lc " + s.dir + "lib/crtn.o"))
        << commands[0];
    // The version file stays on disk for the scripted command to read. It has no VERSION or
    // DEFAULT line, which the GNU ld script does have.
    EXPECT_EQ(link_joined(link_file_lines(s.response_file())),
              link_joined({"  {", "    global:", "      alpha;", "    local:", "      *;", "  };"}));
    EXPECT_FALSE(fs::exists(s.response_file() + "2"));
    // The scripted link shows no message, while the links that run report 9015.
    EXPECT_EQ(messages(), "");
  }
}

}  // namespace
}  // namespace qxc
#endif
