// Tests of the external linker: its file names, finding and running the
// tools, script mode once a tool is missing or fails, the response-file
// argument, and the archiver packing smart-link objects in groups.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "link/cscript.h"
#include "link/link.h"
#include "link/targetdesclinux.h"
#include "modules/fmodule.h"
#include "modules/modulecompile.h"
#include "output/assemble.h"
#include "scanner_fixture.h"

namespace qxc {
namespace {

namespace fs = std::filesystem;

// A linker with one command of its own, as the target linkers set them.
class LinkExtTestLinker : public TExternalLinker {
  QXC_CLASS(LinkExtTestLinker, TExternalLinker)

  void set_default_commands() override { exe_commands[0] = "ld $OPT -o $EXE"; }
};

// Each test gets fresh compiler globals, Linux as host and target, GNU ar as archiver and a
// scratch directory. The tools are small shell scripts there, so a test sees what the linker
// started by reading their log, and what it postponed by reading the lines of the link script.
class LinkExternalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_globals_state();
    init_globals();
    reset_systems_state();
    reset_comphook_state();
    reset_messageout_state();
    reset_fmodule_state();
    reset_cscript_state();
    reset_link_state();
    init_messages();
    compiler_status.verbosity = vl_all;
    compiler_status.show_message_numbers = true;
    comment_hook = testing_scanner::capture_message;
    testing_scanner::shown_messages.clear();
    // Saved before a test can change any switch, because script mode is set in both the current
    // and the initial settings. TearDown puts both back.
    saved_settings_ = current_settings;
    saved_initial_ = initial_settings;
    target_system = build_linux_system_info();
    host_system = target_system;
    link_initialisation();
    select_archiver_by_id(ar_gnu_ar);
    install_linker_module_hooks();
    smartlink_object_file_names.free_all_items();
    // mkdtemp replaces the X characters inside the buffer it is given, so the pattern must be a
    // writable string, and it holds the real directory name afterwards.
    std::string pattern = (fs::temp_directory_path() / "qxc_linkext_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
    tools_ = dir_ + "tools/";
    fs::create_directories(tools_);
    log_ = dir_ + "tools.log";
    ::setenv("QXC_LINKEXT_LOG", log_.c_str(), 1);
    // The name is given without an extension; the test that runs the written script finds it as
    // qxas.sh in this directory.
    create_assemble_and_link_script(dir_ + "qxas");
  }

  void TearDown() override {
    // The global current module is cleared before the object is freed, so it does not point at
    // freed memory during the rest of the clean-up.
    make_module_current(nullptr);
    free_object(module_);
    smartlink_object_file_names.free_all_items();
    free_assemble_and_link_script();
    // From here the states are reset in the reverse order of SetUp, with the globals last.
    reset_link_state();
    current_settings = saved_settings_;
    initial_settings = saved_initial_;
    ::unsetenv("QXC_LINKEXT_LOG");
    reset_cscript_state();
    reset_fmodule_state();
    reset_messageout_state();
    reset_comphook_state();
    reset_systems_state();
    reset_globals_state();
    // With an error code argument, remove_all reports a failure there instead of throwing out of
    // TearDown.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // A tool in the utilities directory that logs its name and each argument
  // in brackets, one per line, and exits with the code.
  void fake_tool(const std::string& name, int exit_code) {
    const std::string file = tools_ + name;
    // The temporary stream closes at the end of this statement, so the script is complete before
    // it is made executable. "$@" keeps an argument with blanks whole, and >> lets several calls
    // add up in one log. The exit comes after the logging, so a failing tool leaves its trace too.
    std::ofstream(file) << "#!/bin/sh\n"
                           "{ echo \"" << name << "\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; }"
                           " >> \"$QXC_LINKEXT_LOG\"\n"
                           "exit " << exit_code << "\n";
    ::chmod(file.c_str(), 0755);
    // This is where find_utility looks up the tool, so a name found comes back with the tools
    // directory in front.
    utilities_directory = tools_;
  }

  // Without a log file the first getline fails and the result is empty, which the tests take as
  // proof that no tool was started.
  std::vector<std::string> log_lines() const {
    std::vector<std::string> out;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  std::vector<std::string> script_lines() const {
    std::vector<std::string> out;
    for (auto* i = asm_link_script->lines->first_item(); i != nullptr; i = static_cast<TCmdStrListItem*>(i->next))
      out.push_back(i->text());
    return out;
  }

  // Gives the captured messages as "number text;" in the order shown. They add up until
  // shown_messages is cleared, so a test clears them between its steps.
  static std::string messages() {
    std::string out;
    for (const auto& m : testing_scanner::shown_messages) out += std::to_string(m.number) + " " + m.text + ";";
    return out;
  }

  static bool script_mode() { return current_settings.global_switches.contains(cs_link_nolink); }

  // The current module, a unit "u" in the scratch directory.
  tmodule* current_unit() {
    // The module is kept in module_ for TearDown to free. A test that calls this once per case
    // must free the module and set module_ to null itself, or the earlier module would be lost.
    module_ = create<tmodule>(nullptr, shortstring("u"), dir_ + "u.pas", true);
    module_->static_library_file_name = dir_ + "libu.a";
    module_->assembler_file_name = dir_ + "u.s";
    module_->executable_file_name = dir_ + "prog";
    make_module_current(module_);
    return module_;
  }

  // Ends in a slash, so file names are formed by plain concatenation. The tools and the log lie
  // below it and go when it is removed.
  std::string dir_;
  std::string tools_;
  std::string log_;
  tmodule* module_ = nullptr;
  tsettings saved_settings_;
  tsettings saved_initial_;
};

// ---------------------------------------------------------------------------
// Construction

TEST_F(LinkExternalTest, ResponseFileNamesAndUserOptions) {
  // The process number is part of the default names, so two compilers running in one directory do
  // not share files. Process 4711, for example, uses link4711.res and script4711.res.
  const std::string pid = std::to_string(::getpid());
  {
    LinkExtTestLinker* linker = create<LinkExtTestLinker>();
    EXPECT_EQ(linker->response_file_name, "link" + pid + ".res");
    EXPECT_EQ(linker->script_file_name, "script" + pid + ".res");
    EXPECT_EQ(linker->exe_commands[0].str(), "ld $OPT -o $EXE");
    EXPECT_EQ(linker->extra_options, "");
    free_object(linker);
  }
  // Linking on the target: named after the main source; the user's options
  // come after the target's commands and override its dynamic linker.
  current_settings.global_switches.include(cs_link_on_target);
  // These globals must be set before the linker is created, since its constructor reads them. The
  // extension of the source is dropped: prog.pas gives prog_link.res.
  main_source_name = "prog.pas";
  linker_option_text = "-z now";
  dynamic_linker_name = std::string(150, 'd');
  LinkExtTestLinker* linker = create<LinkExtTestLinker>();
  EXPECT_EQ(linker->response_file_name, "prog_link.res");
  EXPECT_EQ(linker->script_file_name, "prog_script.res");
  EXPECT_EQ(linker->extra_options, "-z now");
  // Kept whole, however long.
  EXPECT_EQ(linker->dynamic_linker, std::string(150, 'd'));
  free_object(linker);
}

// ---------------------------------------------------------------------------
// Tools

TEST_F(LinkExternalTest, AMissingToolSwitchesToScriptModeForGood) {
  fake_tool("ld", 0);
  TExternalLinker* linker = create<TExternalLinker>();
  EXPECT_EQ(linker->find_utility("ld"), tools_ + "ld");
  EXPECT_EQ(messages(), "9017 Using util " + tools_ + "ld;");
  EXPECT_FALSE(script_mode());

  testing_scanner::shown_messages.clear();
  // The bare name comes back for a missing tool, so the command can still be written into the
  // script and the tool looked up when that runs.
  EXPECT_EQ(linker->find_utility("nosuchtool"), "nosuchtool");
  EXPECT_EQ(messages(),
            "9016 Util nosuchtool not found, switching to external linking;"
            "9017 Using util nosuchtool;");
  EXPECT_TRUE(script_mode());
  // The initial settings carry the switch too, so copying them over the current ones does not end
  // script mode.
  EXPECT_TRUE(initial_settings.global_switches.contains(cs_link_nolink));

  // Reported once; from now on tools found or not are only written down.
  testing_scanner::shown_messages.clear();
  EXPECT_EQ(linker->find_utility("nosuchtool"), "nosuchtool");
  EXPECT_EQ(messages(), "9017 Using util nosuchtool;");
  // A current module is needed here because the "echo Linking" line in the script shows its
  // executable file name.
  current_unit();
  EXPECT_TRUE(linker->execute_tool(tools_ + "ld", "-o prog x.o", true, false));
  // This ld exists and would have logged its call, so the empty log shows that the true result
  // stands for a command written down, not for one that ran.
  EXPECT_TRUE(log_lines().empty());
  const std::vector<std::string> lines = script_lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "echo Linking " + dir_ + "prog");
  EXPECT_NE(std::find(lines.begin(), lines.end(), tools_ + "ld -o prog x.o"), lines.end());
  free_object(linker);
}

TEST_F(LinkExternalTest, ToolsOnTheTargetAreNotSearched) {
  current_settings.global_switches.include(cs_link_on_target);
  TExternalLinker* linker = create<TExternalLinker>();
  EXPECT_EQ(linker->find_utility("nosuchtool"), "nosuchtool");
  // The host description is a separate copy and keeps its own extension, so "ld.exe" shows that
  // the target's extension is the one added.
  target_system.exe_ext = ".exe";
  EXPECT_EQ(linker->find_utility("ld"), "ld.exe");
  EXPECT_EQ(messages(), "");
  EXPECT_FALSE(script_mode());
  free_object(linker);
}

TEST_F(LinkExternalTest, RunningToolsAndTheirFailures) {
  fake_tool("good", 0);
  fake_tool("bad", 3);
  struct run_case {
    const char* what;
    std::string program;
    bool through_shell;
    bool result;
    const char* expected_messages;
    std::vector<std::string> logged;
  };
  // Names with blanks, single quotes and ';' reach the tool as single
  // arguments, run directly or through the shell.
  const std::string args = "'a b.o' 'it'\\''s;x' plain";
  // The shell's quoting of the second name is three pieces side by side: 'it', an escaped quote
  // and 's;x'. Together they make the one argument it's;x, which the tool logs in brackets.
  const std::vector<std::string> logged_args{"[a b.o]", "[it's;x]", "[plain]"};
  std::vector<std::string> good_log{"good"};
  good_log.insert(good_log.end(), logged_args.begin(), logged_args.end());
  std::vector<std::string> bad_log{"bad"};
  bad_log.insert(bad_log.end(), logged_args.begin(), logged_args.end());
  const run_case cases[] = {
      {"direct", tools_ + "good", false, true, "", good_log},
      {"shell", tools_ + "good", true, true, "", good_log},
      {"direct failing", tools_ + "bad", false, false, "9013 Error while linking;", bad_log},
      {"shell failing", tools_ + "bad", true, false, "9013 Error while linking;", bad_log},
      {"not startable", dir_ + "nowhere/ld", false, false,
       "9014 Can't call the linker, switching to external linking;", {}},
  };
  for (const auto& c : cases) {
    // A failing case leaves script mode on, and in that mode the next tool would be written down
    // instead of run. Script lines and log are emptied for the same reason: each case compares
    // their whole contents.
    current_settings.global_switches.exclude(cs_link_nolink);
    testing_scanner::shown_messages.clear();
    asm_link_script->lines->free_all_items();
    fs::remove(log_);
    TExternalLinker* linker = create<TExternalLinker>();
    EXPECT_EQ(linker->execute_tool(c.program, args, false, c.through_shell), c.result) << c.what;
    EXPECT_EQ(messages(), c.expected_messages) << c.what;
    EXPECT_EQ(log_lines(), c.logged) << c.what;
    // A failed command goes into the script for the user to run again.
    EXPECT_EQ(script_mode(), !c.result) << c.what;
    EXPECT_EQ(script_lines().empty(), c.result) << c.what;
    free_object(linker);
  }
}

// The link command written when ld is missing finishes the link once the
// script runs with ld present.
TEST_F(LinkExternalTest, TheScriptFinishesALinkThatCouldNotRun) {
  current_unit();
  TExternalLinker* linker = create<TExternalLinker>();
  // An invented name keeps the test independent of the machine, which may well have a real ld.
  const std::string ld = linker->find_utility("ld-that-is-not-there");
  EXPECT_TRUE(script_mode());
  EXPECT_TRUE(linker->execute_tool(ld, "-o " + shell_quote_ansistring(dir_ + "my prog") + " 'in;put.o'", true, false));
  free_object(linker);
  // The tool is created after the lookup and after the script is written, so the link could not
  // have used it earlier.
  ASSERT_TRUE(asm_link_script->write_to_file());
  fake_tool("ld-that-is-not-there", 0);
  // The script holds the bare tool name, so the tools directory is put at the front of PATH. The
  // old PATH stays behind it, since the shell itself is found there.
  const std::string command = "cd '" + dir_ + "' && PATH='" + tools_ + "':\"$PATH\" sh ./qxas.sh >/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"ld-that-is-not-there", "[-o]", "[" + dir_ + "my prog]",
                                                   "[in;put.o]"}));
}

// ---------------------------------------------------------------------------
// Response files

TEST_F(LinkExternalTest, ResponseFileArgumentIsExpandedByTheShellOrReadHere) {
  TExternalLinker* linker = create<TExternalLinker>();
  const std::string file = dir_ + "my link.res";
  EXPECT_EQ(linker->response_file_argument(file), "`cat '" + file + "'`");

  // Without backquotes the linker reads the file itself and puts one blank before each line that
  // is not empty. The indented "  a.o" thus comes out with three blanks, the empty line adds
  // nothing, and the carriage return is dropped.
  host_system.flags.include(tf_no_backquote_support);
  std::ofstream(file) << "-L/lib\n\n  a.o\r\nb.o";
  EXPECT_EQ(linker->response_file_argument(file), " -L/lib   a.o b.o");
  EXPECT_EQ(linker->response_file_argument(dir_ + "none.res"), "");
  EXPECT_EQ(messages(), "9033 File \"" + dir_ + "none.res\" not found for backquoted cat command;");

  // Linking on the target always leaves it to the target's shell.
  current_settings.global_switches.include(cs_link_on_target);
  // The host still lacks backquotes at this point, so this also shows that linking on the target
  // takes precedence over that flag.
  EXPECT_EQ(linker->response_file_argument(file), "`cat '" + file + "'`");
  free_object(linker);
}

// ---------------------------------------------------------------------------
// Groups of file names and the archiver

TEST_F(LinkExternalTest, FileGroupsStayBelowTheLimitWithTheirQuotes) {
  TExternalLinker* linker = create<TExternalLinker>();
  TCmdStrList names;
  for (const std::string& n : {std::string("aaaa"), std::string("b b"), std::string("cccc"), std::string(30, 'x')})
    names.append_string(n);
  // Each call moves this position past the names it took, so the calls continue where the last one
  // stopped.
  TCmdStrListItem* position = names.first_item();
  // 5 counted characters per plain name, 6 for the quoted one: "'b b'" and its blank.
  EXPECT_EQ(linker->next_file_group(12, position, "+"), " +aaaa +'b b'");
  EXPECT_EQ(linker->next_file_group(12, position, "+"), " +cccc");
  // A name that fits no group goes alone.
  EXPECT_EQ(linker->next_file_group(12, position, "+"), " +" + std::string(30, 'x'));
  // A null position marks the end of the list, and a further call then gives an empty string.
  EXPECT_EQ(position, nullptr);
  EXPECT_EQ(linker->next_file_group(12, position, "+"), "");
  free_object(linker);
}

TEST_F(LinkExternalTest, ManySmartLinkObjectsArePackedInSeveralCalls) {
  struct pack_case {
    tar archiver;
    const char* first_program;
    const char* program;
  };
  const pack_case cases[] = {
      {ar_gnu_ar, "ar", "ar"},
      // The first call of wlib creates the library (-n), the later ones add.
      {ar_watcom_wlib_omf, "wlib", "wlib"},
  };
  for (const auto& c : cases) {
    fs::remove(log_);
    fake_tool("ar", 0);
    fake_tool("wlib", 0);
    select_archiver_by_id(c.archiver);
    tmodule* m = current_unit();
    const std::string smart_dir = dir_ + "u.sl/";
    fs::create_directories(smart_dir);
    std::vector<std::string> objects;
    for (int i = 0; i < 500; ++i) {
      std::string name = smart_dir + "piece" + std::to_string(100000 + i);
      // All these names are equally long: "piece" and six digits make 11 characters, filled up
      // with 'o' to 30. With the directory and a blank, 500 of them come to more than 15500
      // characters, which needs several groups below 2047.
      name.resize(smart_dir.size() + 30, 'o');
      objects.push_back(name);
    }
    // One name longer than any group.
    objects.insert(objects.begin() + 250, smart_dir + std::string(2100, 'L'));
    for (const auto& o : objects) {
      smartlink_object_file_names.append_string(o);
      // Linux file systems limit a name to 255 bytes, so for the long name this creates no file
      // and goes on. The name still takes part in the test, since the tools log their arguments
      // without opening them.
      std::ofstream(o) << "o";
    }
    TExternalLinker* linker = create<TExternalLinker>();
    EXPECT_TRUE(linker->make_static_library()) << messages();
    free_object(linker);

    // Every call and the files it was given, from the tools' log.
    struct call {
      std::string program;
      std::vector<std::string> args;
    };
    std::vector<call> calls;
    for (const std::string& line : log_lines()) {
      // A line without a bracket is a tool's name and starts a new call; "[qS]" is an argument and
      // loses its brackets. The tool logs its name first, so there is a call to add the argument
      // to.
      if (line.empty() || line[0] != '[')
        calls.push_back(call{line, {}});
      else
        calls.back().args.push_back(line.substr(1, line.size() - 2));
    }
    std::vector<std::string> passed;
    std::size_t packing_calls = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      // The closing "ar s" call names the library and no objects, so it is left out of the checks
      // on groups.
      const bool finishing = c.archiver == ar_gnu_ar && calls[i].args.size() == 2 && calls[i].args[0] == "s";
      if (finishing) continue;
      ++packing_calls;
      std::size_t text = 0;
      for (const std::string& a : calls[i].args) {
        std::string name = a;
        if (!name.empty() && name[0] == '+') name.erase(0, 1);
        // Options and the library's own name do not lie in the smart-link directory and are
        // skipped. For wlib the leading "+" has to be removed first, or no object would match.
        if (name.compare(0, smart_dir.size(), smart_dir) != 0) continue;
        passed.push_back(name);
        text += name.size() + 1;
      }
      if (text > 2100) {
        // The long name counts 2100 characters, its directory and one blank. Any other object in
        // the same call would raise the sum above this value.
        EXPECT_EQ(text, smart_dir.size() + 2101) << "only the long name";
      } else {
        EXPECT_LT(text, 2047u) << "call " << i;
      }
      const bool first = packing_calls == 1;
      if (c.archiver == ar_watcom_wlib_omf) {
        EXPECT_EQ(std::find(calls[i].args.begin(), calls[i].args.end(), "-n") != calls[i].args.end(), first)
            << "call " << i;
        EXPECT_EQ(calls[i].args.back().front(), '+');
      } else {
        // For GNU ar, q appends members and S leaves out the symbol index. The index is thus not
        // rebuilt for each group but written once by the final "s" call.
        EXPECT_EQ(calls[i].args[0], "qS");
        EXPECT_EQ(calls[i].args[1], dir_ + "libu.a");
      }
    }
    EXPECT_GT(packing_calls, 3u);
    // Comparing whole lists shows that no object is lost, repeated or moved where one group ends
    // and the next begins.
    EXPECT_EQ(passed, objects);
    if (c.archiver == ar_gnu_ar) {
      EXPECT_EQ(calls.back().args, (std::vector<std::string>{"s", dir_ + "libu.a"}));
    }
    // The objects and their directory are gone, and the list is empty.
    EXPECT_FALSE(fs::exists(smart_dir)) << c.program;
    EXPECT_TRUE(smartlink_object_file_names.is_empty());
    // The next archiver gets a module of its own. module_ is set to null so that TearDown does not
    // free this one a second time.
    make_module_current(nullptr);
    free_object(m);
    module_ = nullptr;
  }
}

TEST_F(LinkExternalTest, PackingKeepsTheObjectsWhenAskedAndScriptsItsCleanUp) {
  struct cleanup_case {
    bool leave;
    bool archiver_present;
    bool result;
    bool objects_remain;
    bool script_deletes;
  };
  const cleanup_case cases[] = {
      {true, true, true, true, false},
      {false, true, true, false, false},
      // No archiver: the packing and the deletions go into the script.
      {false, false, true, true, true},
  };
  for (const auto& c : cases) {
    current_settings.global_switches.exclude(cs_link_nolink);
    if (c.leave)
      current_settings.global_switches.include(cs_asm_leave);
    else
      current_settings.global_switches.exclude(cs_asm_leave);
    // An ar left from the case before would be found again, so the tools directory starts empty
    // each time.
    fs::remove_all(tools_);
    fs::create_directories(tools_);
    utilities_directory = tools_;
    if (c.archiver_present) fake_tool("ar", 0);
    asm_link_script->lines->free_all_items();
    tmodule* m = current_unit();
    const std::string smart_dir = dir_ + "u.sl/";
    fs::create_directories(smart_dir);
    std::ofstream(smart_dir + "u1.o") << "o";
    smartlink_object_file_names.append_string(smart_dir + "u1.o");
    std::ofstream(dir_ + "libu.a") << "old";
    // PATH names a directory that does not exist while the linker runs, so the machine's own ar
    // cannot be found in place of the missing one. The fake tool still works, as it names /bin/sh
    // in full and uses the shell's built-in commands. The value is copied because setenv may
    // invalidate the pointer to it.
    const std::string saved_path = environment_variable_value("PATH") != nullptr ? environment_variable_value("PATH") : "";
    ::setenv("PATH", (dir_ + "nowhere").c_str(), 1);
    TExternalLinker* linker = create<TExternalLinker>();
    const bool result = linker->make_static_library();
    ::setenv("PATH", saved_path.c_str(), 1);
    free_object(linker);
    EXPECT_EQ(result, c.result);
    EXPECT_FALSE(fs::exists(dir_ + "libu.a")) << "the old library is removed first";
    EXPECT_EQ(fs::exists(smart_dir + "u1.o"), c.objects_remain) << c.leave;
    // The list is emptied in script mode as well, although the files are still there: their
    // deletion has been handed to the script.
    EXPECT_EQ(smartlink_object_file_names.is_empty(), !c.leave);
    const std::vector<std::string> lines = script_lines();
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "rm " + smart_dir + "u1.o") != lines.end(), c.script_deletes);
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "rmdir " + smart_dir) != lines.end(), c.script_deletes);
    // When the objects are kept, so is the list, and its names would otherwise be packed again in
    // the next case.
    smartlink_object_file_names.free_all_items();
    make_module_current(nullptr);
    free_object(m);
    module_ = nullptr;
    fs::remove_all(smart_dir);
  }
}

TEST_F(LinkExternalTest, AFailedPackingIsNoSuccess) {
  fake_tool("ar", 1);
  current_unit();
  // The object need not exist, since the fake ar fails without looking at it.
  smartlink_object_file_names.append_string(dir_ + "u.sl/u1.o");
  TExternalLinker* linker = create<TExternalLinker>();
  // The finishing "ar s" only goes into the script after "ar qS" failed.
  EXPECT_FALSE(linker->make_static_library());
  free_object(linker);
  // The archiver is looked up twice, for the packing and for the finishing call. Just one error
  // appears between them, because the second command is written down and not run.
  EXPECT_EQ(messages(), "9017 Using util " + tools_ + "ar;9013 Error while linking;9017 Using util " + tools_ +
                            "ar;");
  EXPECT_TRUE(script_mode());
  std::vector<std::string> calls;
  for (const std::string& line : log_lines())
    if (line == "ar") calls.push_back(line);
  EXPECT_EQ(calls.size(), 1u);
  const std::vector<std::string> lines = script_lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), tools_ + "ar s " + dir_ + "libu.a"), lines.end());
}

// A directory named like a placeholder stays as it is in every command.
TEST_F(LinkExternalTest, PlaceholderTextInNamesIsNotReplacedAgain) {
  fake_tool("ar", 0);
  tmodule* m = current_unit();
  // The directory name contains placeholder text and a blank. Replacing placeholders one after
  // another over the whole command would put the file list into the library's path, and a missing
  // quote would split the path at the blank.
  const std::string odd = dir_ + "$FILES $lib/";
  fs::create_directories(odd);
  m->static_library_file_name = odd + "libu.a";
  m->assembler_file_name = odd + "u.s";
  smartlink_object_file_names.append_string(odd + "u.sl/a.o");
  TExternalLinker* linker = create<TExternalLinker>();
  EXPECT_TRUE(linker->make_static_library());
  free_object(linker);
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"ar", "[qS]", "[" + odd + "libu.a]", "[" + odd + "u.sl/a.o]",
                                                   "ar", "[s]", "[" + odd + "libu.a]"}));
}

}  // namespace
}  // namespace qxc
