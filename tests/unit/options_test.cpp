// Tests of the option reader: option letters and their groups, the two
// passes, configuration and option files with their directives, the
// configuration-file search and options held in environment variables.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "driver/buildcfg.h"
#include "driver/cfileutl.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/rtlprocess.h"
#include "driver/systems.h"
#include "link/targets_init.h"
#include "modules/packagesupport.h"
#include "scanner/options.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

namespace fs = std::filesystem;

// A scratch directory of its own, removed at the end.
class TempDir {
 public:
  // mkdtemp writes into its argument, so the pattern is copied into a buffer of its own, with the
  // terminating zero that the string iterators leave out.
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "qxc-options-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    path_ = ::mkdtemp(buf.data());
  }
  ~TempDir() {
    // The form with an error code does not throw on a failed removal, which matters in a
    // destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Creates the parent directories, so a name such as sub/inc.cfg works. Binary mode passes the
  // bytes through unchanged, \r\n included, and the file is closed when the statement ends.
  std::string write(const std::string& name, const std::string& content) const {
    const std::string p = file(name);
    fs::create_directories(fs::path(p).parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }

 private:
  std::string path_;
};

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // The old value is copied before the change, because setenv may invalidate the pointer that
  // getenv returned. A null value removes the variable for the duration of the test.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_)
      ::setenv(name_.c_str(), old_.c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  std::string old_;
  // Keeps a variable that was unset apart from one that was empty; the first has to be removed
  // again, not set to an empty text.
  bool had_ = false;
};

// Changes the current directory for one test.
class ScopedCwd {
 public:
  // The old directory is stored by the initialiser, before the body changes it. The object must be
  // destroyed before the directory it entered is removed.
  explicit ScopedCwd(const std::string& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~ScopedCwd() { fs::current_path(old_); }

 private:
  fs::path old_;
};

// The tests drive a reader of their own, o, and then look at the global settings, paths and macros
// that it changed. Those globals are built up and taken down around each test.
class OptionsTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_options_state();
    reset_packagesupport_state();
    reset_systems_state();
    systems_initialisation();
    init_target_units();
    // Needs the descriptions that init_target_units registered just before.
    select_host_as_target();
    init_globals();
    init_file_utilities();
    reset_symtable_state();
    symtable_init();
    init_messages();
    // Created last, when the target, globals, symbol table and messages that option handling works
    // on exist.
    o = create<TOption>();
  }

  void TearDown() override {
    // The reader goes first, while the messages, symbols and globals are still in place.
    free_object(o);
    reset_options_state();
    done_messages();
    symtable_done();
    done_file_utilities();
    done_globals();
    reset_packagesupport_state();
  }

  // Interprets one option; true when it stopped the run.
  bool stops(const std::string& text, bool from_command_line = true) {
    // Both kinds of abort count as a stop. Any other exception passes through and fails the test.
    // The flag from_command_line matters for options such as -Fu and -FP, which are handled
    // differently when they come from a file.
    try {
      o->interpret_option(text, from_command_line);
      return false;
    } catch (const ECompilerAbortSilent&) {
      return true;
    } catch (const ECompilerAbort&) {
      return true;
    }
  }

  // Interprets the options and returns what was written to standard output.
  std::string output_of(const std::function<void()>& run) {
    // An abort is swallowed so that the capture is ended and the text written up to it is
    // returned. The caller does not learn of the abort here; a test that needs to know records it
    // inside run.
    testing::internal::CaptureStdout();
    try {
      run();
    } catch (const ECompilerAbortSilent&) {
    } catch (const ECompilerAbort&) {
    }
    return testing::internal::GetCapturedStdout();
  }

  bool stops_reading_file(const std::string& name) {
    // Works like stops(), for a whole file: errors that are only counted give false, and the
    // caller must look at the error count or the output for them.
    try {
      o->interpret_option_file(name);
      return false;
    } catch (const ECompilerAbortSilent&) {
      return true;
    } catch (const ECompilerAbort&) {
      return true;
    }
  }

  static void restart_messages() {
    // Starts the messages afresh, which also sets the error count to zero. Verbosity letters
    // applied earlier have to be applied again if they are needed.
    done_messages();
    init_messages();
  }

  // These look at initial_settings, which is where options put their switches.
  static bool local(tlocalswitch s) { return initial_settings.local_switches.contains(s); }
  static bool global(tglobalswitch s) { return initial_settings.global_switches.contains(s); }
  static bool module(tmoduleswitch s) { return initial_settings.module_switches.contains(s); }

  TOption* o = nullptr;
};

// ---------------------------------------------------------------------------
// Option letters.

TEST_F(OptionsTest, SubLettersWithSignsSwitchTheirSettings) {
  struct Case {
    std::vector<const char*> options;
    // A check is a function because it must read the settings after the options have been
    // interpreted, not when the table is built.
    std::function<bool()> holds;
  };
  // A sign belongs to the letter just before it: -Cr-o switches range checks off and overflow
  // checks on, and -Sgm-c switches only the m off. Some options act on several switches: -CR
  // brings range checks with it and -CR- removes both, -Xi undoes -Xe, and -s also turns on the
  // switches that leave out linking.
  const std::vector<Case> cases = {
      {{"-Cr-o"}, [] { return !local(cs_check_range) && local(cs_check_overflow); }},
      {{"-Cro+"}, [] { return local(cs_check_range) && local(cs_check_overflow); }},
      {{"-CR"}, [] { return local(cs_check_range) && local(cs_check_object); }},
      {{"-CR", "-CR-"}, [] { return !local(cs_check_range) && !local(cs_check_object); }},
      {{"-Sa", "-Sa-i"}, [] { return !local(cs_do_assertion) && local(cs_do_inline); }},
      {{"-Sgm-c"},
       [] { return module(cs_support_goto) && !module(cs_support_macro) && module(cs_support_c_operators); }},
      {{"-Xs", "-Xm-"}, [] { return global(cs_link_strip) && !global(cs_link_map); }},
      {{"-Xe", "-Xi"}, [] { return !global(cs_link_extern); }},
      {{"-Xi-"}, [] { return global(cs_link_extern); }},
      {{"-Xg", "-X-"}, [] { return global(cs_link_separate_dbg_file) && global(cs_link_static); }},
      {{"-E"}, [] { return global(cs_link_nolink); }},
      {{"-E", "-E-"}, [] { return !global(cs_link_nolink); }},
      {{"-al"}, [] { return global(cs_asm_leave) && global(cs_asm_source); }},
      {{"-alr-"}, [] { return !global(cs_asm_leave) && !global(cs_asm_source) && !global(cs_asm_regalloc); }},
      {{"-ap"}, [] { return !global(cs_asm_leave) && global(cs_asm_pipe); }},
      {{"-ap-"}, [] { return !global(cs_asm_pipe); }},
      {{"-ap+t"}, [] { return global(cs_asm_pipe) && global(cs_asm_tempalloc); }},
      {{"-s"}, [] { return global(cs_asm_extern) && global(cs_link_nolink) && global(cs_link_extern); }},
      {{"-s", "-s-"}, [] { return !global(cs_asm_extern) && !global(cs_link_nolink); }},
      {{"-st"}, [] { return global(cs_link_on_target); }},
      {{"-sr"}, [] { return global(cs_no_regalloc) && global(cs_asm_leave); }},
      {{"-bl"}, [] { return module(cs_browser) && module(cs_local_browser); }},
      {{"-bl", "-b-"}, [] { return !module(cs_browser) && !module(cs_local_browser); }},
      {{"-Us", "-Un"}, [] { return module(cs_compilesystem) && !global(cs_check_unit_name); }},
      {{"-Us", "-U-"}, [] { return !module(cs_compilesystem); }},
      {{"-O2"},
       [] {
         // Level 2 brings register variables but must not mark level 3 as chosen.
         return initial_settings.optimizer_switches.contains(cs_opt_regvar) &&
                !initial_settings.optimizer_switches.contains(cs_opt_level3);
       }},
      {{"-O3", "-O-"}, [] { return initial_settings.optimizer_switches.empty(); }},
      {{"-Os"}, [] { return initial_settings.optimizer_switches.contains(cs_opt_size); }},
  };
  for (const Case& c : cases) {
    // Options of one case build on each other, as -Us followed by -U- does, but nothing may carry
    // over from the case before.
    initial_settings = default_settings;
    std::string label;
    for (const char* opt : c.options) {
      label += std::string(opt) + " ";
      ASSERT_FALSE(stops(opt)) << label;
    }
    EXPECT_TRUE(c.holds()) << label;
  }
}

TEST_F(OptionsTest, IllegalOptionsStopWithTheirMessages) {
  struct Case {
    const char* option;
    bool illegal;
  };
  // Several entries are pairs around a limit: a heap of 1023 is refused and 1024 taken, a stack of
  // 67107839 is taken and 67107840 refused. The word DEFAULT is accepted in capitals only,
  // although the name before the equals sign may be in small letters, as PackingValues shows. An
  // option that needs a value, such as -o or -k, is illegal without it.
  const std::vector<Case> cases = {
      {"-CPPACKRECORD=16", false}, {"-CPPACKSET=DEFAULT", false}, {"-CPPACKENUM=8", true},
      {"-CPFOO=1", true},          {"-CPPACKSET=default", true},  {"-CPPACKSET", true},
      {"-Ch1023", true},           {"-Ch1024", false},            {"-Ch1024,x", true},
      {"-Chx", true},              {"-Cs67107840", true},         {"-Cs67107839", false},
      {"-Cs1023", true},           {"-Cs", true},                 {"-CfNOSUCHFPU", true},
      {"-CpNOSUCHCPU", true},      {"-CaNOSUCHABI", true},        {"-CcNOSUCHCALL", true},
      {"-Ccstdcall", false},       {"-CFDEFAULT", false},         {"-CF80", true},
      {"-Cv", true},               {"-CQ", true},                 {"-B+", false},
      {"-B-", false},              {"-Bx", true},                 {"-B+x", true},
      {"-Fd", false},              {"-Fd-", false},               {"-Fdx", true},
      {"-F", true},                {"-FL", true},                 {"-FN", true},
      {"-FW", true},               {"-FZ", true},                 {"-Fmabc", true},
      {"-gw5", true},              {"-gw3", false},               {"-gz", true},
      {"-n", false},               {"-nx", true},                 {"-l", false},
      {"-l-", false},              {"-lx", true},                 {"-Z", true},
      {"-", true},                 {"-k", true},                  {"-k-lfoo", false},
      {"-o", true},                {"-ofoo", false},              {"-fPIC", false},
      {"-fpic", true},             {"-b", false},                 {"-bx", true},
      {"-s-x", true},              {"-sx", true},                 {"-sh", false},
      {"-S", true},                {"-SICOM", false},             {"-SIfoo", true},
      {"-Sz", true},               {"-Sefoo", false},
      {"-MNOSUCHMODE", true},      {"-Uz", true},                 {"-Up", false},
      {"-XLAc=foo", false},        {"-XLAc", true},               {"-XLOc=10", false},
      {"-XLOc=x", true},           {"-XLD", false},               {"-XLX", true},
      {"-Xz", true},               {"-Op3", false},               {"-OpNOSUCHCPU", true},
      {"-Op6", true},              {"-OoNOSUCHSWITCH", true},     {"-OoREGVAR", false},
      {"-OaPROC=16", false},       {"-OaFOO=1", true},            {"-OWALL", false},
      {"-OwNOSUCH", true},         {"-Oz", true},                 {"-ANOSUCHASM", true},
      {"-RNOSUCHMODE", true},      {"-p", true},                  {"-px", true},
      {"-p-", false},              {"-vz", false},                {"-a5", true},
      {"-WA", true},               {"-WM10.8", true},             {"-Wz", true},
      {"-Wm", true},               {"-WX", false},                {"-X9", false},
      {"-DdSomething", false},     {"-Dw", false},                {"-Dx", true},
      {"-V anything", false},      {"-Pfoo", false},
  };
  for (const Case& c : cases) {
    initial_settings = default_settings;
    restart_messages();  // each case counts its errors from zero
    bool stopped = false;
    const std::string out = output_of([&] {
      try {
        // output_of swallows the abort, so the stop is noted here and the exception is thrown on.
        o->interpret_option(c.option, true);
      } catch (...) {
        stopped = true;
        throw;
      }
    });
    EXPECT_EQ(stopped, c.illegal) << c.option;
    if (c.illegal) {
      // The message must quote the complete option, not only the part that was refused, and a hint
      // to the help follows it.
      EXPECT_NE(out.find(std::string("Illegal parameter: ") + c.option), std::string::npos) << out;
      EXPECT_NE(out.find("-? writes help pages"), std::string::npos) << out;
    }
  }
}

TEST_F(OptionsTest, OptionNamingAnOtherTargetsFeatureIsUnsupportedOrAccepted) {
  // -pg is available on the i386 Linux target only among the Linux targets
  // these builds run on by default.
  const bool stopped = stops("-pg");
  EXPECT_EQ(stopped, target_system.system != system_i386_linux);
  if (!stopped) {
    // Where the option is accepted it sets both the switch and the macro, so that source code can
    // test for profiling.
    EXPECT_TRUE(module(cs_profile));
    EXPECT_TRUE(is_macro_defined("KZR_PROFILE"));
  }
}

TEST_F(OptionsTest, HeapAndStackSizes) {
  // A maximum below the heap size is raised to it: 4096,2048 gives 4096 for both.
  ASSERT_FALSE(stops("-Ch4096,2048"));
  EXPECT_EQ(heap_size, 4096u);
  EXPECT_EQ(max_heap_size, 4096u);
  // Both values are replaced, and the heap size may go down again from 4096 to 2048.
  ASSERT_FALSE(stops("-Ch2048,8192"));
  EXPECT_EQ(heap_size, 2048u);
  EXPECT_EQ(max_heap_size, 8192u);
  ASSERT_FALSE(stops("-Cs67107839"));
  EXPECT_EQ(stack_size, 67107839u);
}

TEST_F(OptionsTest, PackingValues) {
  ASSERT_FALSE(stops("-CPPACKRECORD=16"));
  EXPECT_EQ(initial_settings.record_packing, 16);
  // NORMAL does not stand for a fixed number here but takes the value of the default settings.
  ASSERT_FALSE(stops("-CPPACKRECORD=NORMAL"));
  EXPECT_EQ(initial_settings.record_packing, default_settings.record_packing);
  // The name is matched without regard to case.
  ASSERT_FALSE(stops("-CPpackset=8"));
  EXPECT_EQ(initial_settings.set_packing, 8);
  ASSERT_FALSE(stops("-CPPACKENUM=DEFAULT"));
  EXPECT_EQ(initial_settings.enum_packing, 4);
}

TEST_F(OptionsTest, DefinesAndUndefines) {
  // Without macro support the definition becomes a compile-time variable with the value 1. After
  // -Sm the same notation gives an ordinary macro with a value, so the order of the options
  // matters.
  ASSERT_FALSE(stops("-dFOO:=1"));
  tmacro* m = find_macro("FOO");
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->defined);
  EXPECT_TRUE(m->is_compile_time_variable);
  EXPECT_EQ(m->value(), "1");

  ASSERT_FALSE(stops("-Sm"));
  ASSERT_FALSE(stops("-dBAR:=2"));
  m = find_macro("BAR");
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->is_compile_time_variable);
  EXPECT_EQ(m->value(), "2");

  // Names are stored in capitals, so plain is found as PLAIN and -uplain removes it.
  ASSERT_FALSE(stops("-dplain"));
  EXPECT_TRUE(is_macro_defined("PLAIN"));
  ASSERT_FALSE(stops("-uplain"));
  EXPECT_FALSE(is_macro_defined("PLAIN"));

  // A name that starts with a digit and a missing name give different messages; both stop the run.
  std::string out = output_of([&] { EXPECT_TRUE(stops("-d1FOO")); });
  EXPECT_NE(out.find("malformed parameter: -d1FOO"), std::string::npos) << out;
  out = output_of([&] { EXPECT_TRUE(stops("-d")); });
  EXPECT_NE(out.find("argument to \"-d\" is missing"), std::string::npos) << out;
  out = output_of([&] { EXPECT_TRUE(stops("-u")); });
  EXPECT_NE(out.find("argument to \"-u\" is missing"), std::string::npos) << out;
  EXPECT_TRUE(stops("-dA-B"));
  // A name of 300 letters is too long and is refused, not shortened.
  EXPECT_TRUE(stops("-d" + std::string(300, 'L')));
}

TEST_F(OptionsTest, DirectoryCacheOption) {
  // The field says disable, so the plain option makes it true and the minus sign makes it false.
  ASSERT_FALSE(stops("-Fd"));
  EXPECT_TRUE(initial_settings.disable_directory_cache);
  ASSERT_FALSE(stops("-Fd-"));
  EXPECT_FALSE(initial_settings.disable_directory_cache);
}

TEST_F(OptionsTest, SecondTargetIsIgnoredWithAWarning) {
  // The Darwin and Linux descriptions of the build's processor are
  // registered in every build.
  ASSERT_FALSE(stops("-Tdarwin"));
  const std::string darwin_name = target_system.short_name.str();
  ASSERT_EQ(darwin_name, "Darwin");
  // Remembered in the reader; a later -T compares itself with it.
  EXPECT_EQ(o->chosen_target, target_system.system);
  EXPECT_TRUE(is_macro_defined("DARWIN"));
  EXPECT_FALSE(is_macro_defined("LINUX"));
  ASSERT_FALSE(stops("-TDARWIN"));  // the same target again: silent
  // Warnings have to be switched on, or the message below would not be written.
  apply_verbosity_letters("w");
  const std::string out = output_of([&] { EXPECT_FALSE(stops("-Tlinux")); });
  EXPECT_NE(out.find("Target is already set to: " + darwin_name), std::string::npos) << out;
  // The first choice stays in force after the warning.
  EXPECT_EQ(target_system.short_name.str(), darwin_name);
  // With a target chosen, another name only warns, even an unknown one.
  EXPECT_FALSE(stops("-TNOSUCHTARGET"));
}

// Without an earlier choice the name is really looked up, so an unknown one stops the run, unlike
// in the test above.
TEST_F(OptionsTest, UnknownTargetIsIllegal) { EXPECT_TRUE(stops("-TNOSUCHTARGET")); }

TEST_F(OptionsTest, LevelFourUsesTheFramePointerRegisterOnlyOnI386) {
  ASSERT_FALSE(stops("-O4"));
  EXPECT_TRUE(initial_settings.optimizer_switches.contains(cs_opt_level4));
  EXPECT_TRUE(initial_settings.optimizer_switches.contains(cs_opt_dead_values));
  // Only i386 has this switch at level 4; the other builds must not get it.
  EXPECT_EQ(initial_settings.optimizer_switches.contains(cs_useebp), build_cpu == tbuild_cpu::i386);
}

TEST_F(OptionsTest, DebugFormatsAndTrashPatterns) {
  ASSERT_FALSE(stops("-gw3"));
  EXPECT_EQ(o->chosen_debug_format, dbg_dwarf3);
  EXPECT_TRUE(module(cs_debuginfo));
  // Without a number, -gw means version 2 and replaces the 3 chosen before. The refused 5 then
  // leaves that choice alone.
  ASSERT_FALSE(stops("-gw"));
  EXPECT_EQ(o->chosen_debug_format, dbg_dwarf2);
  EXPECT_TRUE(stops("-gw5"));
  EXPECT_EQ(o->chosen_debug_format, dbg_dwarf2);

  // The value -1 means that no pattern is chosen. Each t moves one pattern on: three of them lead
  // from -1 to 2, the next to 3, and one more wraps round to 0. The minus sign goes back to -1
  // from anywhere.
  trash_value_index = -1;
  ASSERT_FALSE(stops("-gttt"));
  EXPECT_EQ(trash_value_index, 2);
  ASSERT_FALSE(stops("-gt"));
  EXPECT_EQ(trash_value_index, 3);
  ASSERT_FALSE(stops("-gt"));
  EXPECT_EQ(trash_value_index, 0);
  ASSERT_FALSE(stops("-gt-"));
  EXPECT_EQ(trash_value_index, -1);

  ASSERT_FALSE(stops("-g-"));
  EXPECT_FALSE(module(cs_debuginfo));
  ASSERT_FALSE(stops("-ghl"));
  EXPECT_TRUE(global(cs_use_heaptrc));
  EXPECT_TRUE(global(cs_use_lineinfo));
  const std::int32_t errors = current_error_count();
  // The conflict does not stop the run, so the count is the only trace of it, and the switch is
  // set all the same.
  ASSERT_FALSE(stops("-gv"));  // with heaptrc: an error that only counts
  EXPECT_EQ(current_error_count(), errors + 1);
  EXPECT_TRUE(global(cs_gdb_valgrind));
}

TEST_F(OptionsTest, FirstPassInterpretsOnlyTargetAndConfigurationOptions) {
  TempDir dir;
  // The first pass finds the target, the macros and the configuration file choice, and skips the
  // rest. So -Fu, the source name and -Cr must leave no trace here, while -Fe, -d and -n take
  // effect.
  o->first_pass = true;
  ASSERT_FALSE(stops("-Fu" + dir.path()));
  EXPECT_EQ(o->cmdline_unit_dirs->first_item(), nullptr);
  ASSERT_FALSE(stops("source.pas"));
  EXPECT_TRUE(main_source_name.empty());
  ASSERT_FALSE(stops("-Cr"));
  EXPECT_FALSE(local(cs_check_range));
  // The message file is opened in this pass already, which creates it.
  ASSERT_FALSE(stops("-Fe" + dir.file("err.txt")));
  EXPECT_TRUE(fs::exists(dir.file("err.txt")));
  ASSERT_FALSE(stops("-dFIRST"));
  EXPECT_TRUE(is_macro_defined("FIRST"));
  ASSERT_FALSE(stops("-n"));
  EXPECT_TRUE(no_config_file);
  // Closes the file opened by -Fe before the scratch directory that holds it is removed.
  close_message_files();
}

TEST_F(OptionsTest, OnlyOneSourceFile) {
  ASSERT_FALSE(stops("first.pas"));
  ASSERT_FALSE(stops("second.pas"));
  // A second name replaces the first; it does not stop the run.
  EXPECT_EQ(main_source_name, "second.pas");
}

TEST_F(OptionsTest, UnsetBoolReadsTheSignAfterThePosition) {
  struct Case {
    const char* rest;
    std::int32_t position;
    bool require;
    bool result;
    const char* rest_after;
  };
  // The sign is looked for at index position and cut out of rest: r-o with position 1 becomes ro
  // and gives true. A plus is cut as well but gives false, and without a sign the text stays as it
  // is and the result is false. With require set, the end of the text is still accepted.
  const std::vector<Case> cases = {
      {"r-o", 1, false, true, "ro"},  {"r+o", 1, false, false, "ro"}, {"ro", 1, false, false, "ro"},
      {"r", 1, false, false, "r"},    {"-", 0, true, true, ""},       {"+", 0, true, false, ""},
      {"", 0, true, false, ""},
  };
  for (const Case& c : cases) {
    std::string rest = c.rest;
    EXPECT_EQ(o->unset_bool(rest, c.position, "-x", c.require), c.result) << c.rest;
    EXPECT_EQ(rest, c.rest_after) << c.rest;
  }
  std::string rest = "x";
  // With require set, any character other than a sign is illegal. Without it the same character
  // would be the next letter of the group, as in ro above.
  EXPECT_THROW(o->unset_bool(rest, 0, "-Bx", true), ECompilerAbortSilent);
}

TEST_F(OptionsTest, PathOptionsFromTheCommandLineWaitFilesGoFirst) {
  TempDir dir;
  fs::create_directories(dir.file("a"));
  fs::create_directories(dir.file("b"));
  // A directory from the command line is collected in cmdline_unit_dirs and does not yet appear in
  // the search path, because it has to be placed before those of the configuration file, which is
  // read in between.
  ASSERT_FALSE(stops("-Fu" + dir.file("a"), true));
  ASSERT_NE(o->cmdline_unit_dirs->first_item(), nullptr);
  EXPECT_EQ(o->cmdline_unit_dirs->first_item()->str, adapt_directory_path(dir.file("a"), false));
  EXPECT_EQ(unit_search_path->find_string(adapt_directory_path(dir.file("a"), false)), nullptr);

  // Puts a into the path first, so that the next option can show that a directory from a file goes
  // in front of what is already there.
  unit_search_path->add_one_directory(adapt_directory_path(dir.file("a"), false), false);
  ASSERT_FALSE(stops("-Fu" + dir.file("b"), false));
  ASSERT_NE(unit_search_path->first_item(), nullptr);
  EXPECT_EQ(unit_search_path->first_item()->str, adapt_directory_path(dir.file("b"), false));
}

TEST_F(OptionsTest, PackagesFromTheCommandLineWaitFilesAddThemAtOnce) {
  ASSERT_FALSE(stops("-FPmypkg", true));
  ASSERT_FALSE(stops("-FPmypkg", true));
  // The same name given twice is kept once.
  EXPECT_EQ(o->packages_to_load->item_count(), 1);
  // The package is only noted for later; the table of packages does not know it yet.
  EXPECT_EQ(find_package_entry("MYPKG"), nullptr);
  ASSERT_FALSE(stops("-FPother", false));
  tpackageentry* e = find_package_entry("other");
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->required_directly);
  // The entry keeps the spelling of the option. Lookup ignores case, which is why -FPOTHER below
  // meets the same entry.
  EXPECT_EQ(e->name.str(), "other");
  const std::int32_t errors = current_error_count();
  ASSERT_FALSE(stops("-FPOTHER", false));  // quiet: no duplicate error
  EXPECT_EQ(current_error_count(), errors);
}

TEST_F(OptionsTest, LongOutputNamesAreKeptWhole) {
  // 400 characters are more than a short string holds, so this shows that the output name is not
  // stored in one.
  const std::string name(400, 'n');
  ASSERT_FALSE(stops("-o" + name));
  EXPECT_EQ(output_file_name, name);
  EXPECT_TRUE(stops("-XM" + std::string(300, 'm')));  // a short-string setting refuses it
}

// ---------------------------------------------------------------------------
// Configuration and option files.

TEST_F(OptionsTest, ConditionalSectionsOfAnOptionFile) {
  TempDir dir;
  define_predefined_macro("DEFINED_A");
  // The line -Cr with a trailing blank and comma still counts as -Cr. The part with \r\n endings
  // must behave like the others. Under #IFNDEF DEFINED_A the inner #IFDEF would hold by itself,
  // but neither it nor its #ELSE may be read, since the outer condition fails. #DEFINE and #UNDEF
  // act on the conditions that follow them, names match without regard to case, and an unknown
  // directive does not stop the reading.
  const std::string file = dir.write("opts.cfg",
                                     "; a comment\n"
                                     "\n"
                                     "#IFDEF DEFINED_A\n"
                                     "  -Cr ,\n"
                                     "#ELSE\n"
                                     "-Co\n"
                                     "#ENDIF\n"
                                     "#ifdef UNDEFINED_B\r\n"
                                     "-CE\r\n"
                                     "#else\r\n"
                                     "-Ct\r\n"
                                     "#endif\r\n"
                                     "#IFNDEF DEFINED_A\n"
                                     "#IFDEF DEFINED_A\n"
                                     "-CR\n"
                                     "#ELSE\n"
                                     "-Sa\n"
                                     "#ENDIF\n"
                                     "#ENDIF\n"
                                     "#DEFINE LATER\n"
                                     "#IFDEF later\n"
                                     "-Sg\n"
                                     "#ENDIF\n"
                                     "#UNDEF DEFINED_A\n"
                                     "#IFNDEF DEFINED_A\n"
                                     "-Sc\n"
                                     "#ENDIF\n"
                                     "#NOSUCHDIRECTIVE anything\n");
  ASSERT_FALSE(stops_reading_file(file));
  EXPECT_TRUE(local(cs_check_range));
  EXPECT_FALSE(local(cs_check_overflow));
  EXPECT_FALSE(local(cs_check_fpu_exceptions));
  // Comes from the #else part of the block with \r\n endings, so the \r must have been removed
  // from both directive and option.
  EXPECT_TRUE(local(cs_check_stack));
  EXPECT_FALSE(local(cs_check_object));
  EXPECT_FALSE(local(cs_do_assertion));
  EXPECT_TRUE(module(cs_support_goto));
  EXPECT_TRUE(module(cs_support_c_operators));
  // The depth raised for this file has been taken back at its end.
  EXPECT_EQ(o->option_file_depth, 0);
}

TEST_F(OptionsTest, SectionsAreOnlyRecognisedOutsideConditions) {
  TempDir dir;
  define_predefined_macro("MINE");
  // The #SECTION inside the failed #IFDEF is passed over, so #ENDIF closes the condition and -Cr
  // is read. Outside, #SECTION NOT_DEFINED skips -Co until the next #SECTION, whose macro exists,
  // lets -CE through. A section needs no closing directive, and the end of the file does not count
  // as an open condition.
  const std::string file = dir.write("opts.cfg",
                                     "#IFDEF NOT_DEFINED\n"
                                     "#SECTION MINE\n"
                                     "#ENDIF\n"
                                     "-Cr\n"
                                     "#SECTION NOT_DEFINED\n"
                                     "-Co\n"
                                     "#SECTION MINE\n"
                                     "-CE\n");
  ASSERT_FALSE(stops_reading_file(file));
  EXPECT_TRUE(local(cs_check_range));
  EXPECT_FALSE(local(cs_check_overflow));
  EXPECT_TRUE(local(cs_check_fpu_exceptions));
}

TEST_F(OptionsTest, MalformedOptionFilesStopWithTheirMessages) {
  struct Case {
    std::string content;
    std::string expected;
  };
  std::string sixteen;
  for (int i = 0; i < 16; ++i) sixteen += "#IFDEF X\n";
  std::string fifteen;
  for (int i = 0; i < 15; ++i) fifteen += "#IFDEF X\n";
  std::string fifteen_closed = fifteen;
  for (int i = 0; i < 15; ++i) fifteen_closed += "#ENDIF\n";
  const std::vector<Case> cases = {
      {sixteen, "at line 16 too many #IF(N)DEFs encountered"},
      {"-Cr\n#ELSE\n", "at line 2 #ELSE directive without #IF(N)DEF found"},
      {"#ENDIF\n", "at line 1 unexpected #ENDIFs encountered"},
      {"#IFDEF X\n-Cr\n", "Open conditional at the end of the options file"},
      {fifteen, "Open conditional at the end of the options file"},
      {"@other.cfg\n", "nested response files are not supported"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    restart_messages();
    const std::string file = dir.write("bad.cfg", c.content);
    // Set to zero by hand, so that a read that stopped midway cannot use up part of the nesting
    // limit of the next one.
    o->option_file_depth = 0;
    bool stopped = false;
    // The inner helper catches the abort itself, so its result can be assigned directly without
    // the catch and rethrow used elsewhere.
    const std::string out = output_of([&] { stopped = stops_reading_file(file); });
    EXPECT_TRUE(stopped) << c.expected;
    EXPECT_NE(out.find(c.expected), std::string::npos) << out;
  }
  const std::string file = dir.write("good.cfg", fifteen_closed + "-Cr\n");
  o->option_file_depth = 0;
  EXPECT_FALSE(stops_reading_file(file));
}

TEST_F(OptionsTest, IllegalLinesCountAndReadingGoesOn) {
  TempDir dir;
  // The first line has no dash. In a file, such a line is reported and counted but the reading
  // continues, so -Cr after it takes effect.
  const std::string file = dir.write("opts.cfg", "Fu/usr/lib\n-Cr\n");
  const std::int32_t errors = current_error_count();
  const std::string out = output_of([&] { EXPECT_FALSE(stops_reading_file(file)); });
  EXPECT_NE(out.find("Illegal parameter: Fu/usr/lib"), std::string::npos) << out;
  EXPECT_EQ(current_error_count(), errors + 1);
  EXPECT_TRUE(local(cs_check_range));
}

TEST_F(OptionsTest, WriteExpandsPathMacros) {
  TempDir dir;
  // The macro is replaced by the full name of the target. The second #WRITE stands under a
  // condition that fails and must stay silent.
  const std::string file = dir.write("opts.cfg", "#WRITE target is $KZRTARGET here\n#IFDEF NOPE\n#WRITE hidden\n#ENDIF\n");
  const std::string out = output_of([&] { EXPECT_FALSE(stops_reading_file(file)); });
  EXPECT_NE(out.find("target is " + target_full_name.str() + " here\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("hidden"), std::string::npos) << out;
}

TEST_F(OptionsTest, IncludeSearchesTheConfigurationDirectories) {
  TempDir dir;
  dir.write("sub/inc.cfg", "-Co\n");
  // The included name has no path and its file is not beside main.cfg but in sub, so only the
  // directory given by #CFGDIR leads to it. Reading then returns to the line after the include.
  const std::string file = dir.write("main.cfg", "#CFGDIR " + dir.file("sub") + "\n#INCLUDE inc.cfg\n-Cr\n");
  ASSERT_FALSE(stops_reading_file(file));
  EXPECT_TRUE(local(cs_check_overflow));
  EXPECT_TRUE(local(cs_check_range));
  EXPECT_EQ(o->option_file_depth, 0);
}

TEST_F(OptionsTest, SelfIncludingFileStopsAtTheNestingLimit) {
  TempDir dir;
  const std::string file = dir.file("loop.cfg");
  // The full path makes the file find itself at each level, so only the limit on the depth ends
  // the reading.
  dir.write("loop.cfg", "#INCLUDE " + file + "\n");
  const std::string out = output_of([&] { EXPECT_TRUE(stops_reading_file(file)); });
  EXPECT_NE(out.find("Too many config files nested"), std::string::npos) << out;
}

TEST_F(OptionsTest, MissingEmptyAndDirectoryOptionFiles) {
  TempDir dir;
  std::string out = output_of([&] { EXPECT_TRUE(stops_reading_file(dir.file("missing.cfg"))); });
  EXPECT_NE(out.find("Unable to open file " + dir.file("missing.cfg")), std::string::npos) << out;
  // The read before ended in an abort, so the depth is set to zero for the next one.
  o->option_file_depth = 0;
  out = output_of([&] { EXPECT_TRUE(stops_reading_file(dir.path())); });
  EXPECT_NE(out.find("is a directory"), std::string::npos) << out;
  o->option_file_depth = 0;
  const std::string empty = dir.write("empty.cfg", "; nothing\n");
  // Shows messages of all levels; the note about a file without options would otherwise not
  // appear. A file with only a comment counts as such a file, and it does not stop the run.
  apply_verbosity_letters("a");
  out = output_of([&] { EXPECT_FALSE(stops_reading_file(empty)); });
  EXPECT_NE(out.find("No option inside " + empty + " config file"), std::string::npos) << out;
}

// ---------------------------------------------------------------------------
// The configuration-file search.

TEST_F(OptionsTest, ConfigurationFileSearchOrder) {
  TempDir cwd;
  TempDir home;
  TempDir config;
  // An unusual name, because /etc is among the places searched and a file found there would upset
  // the first check.
  const std::string name = "qxc-test-options.cfg";
  // Declared after the TempDir objects and so destroyed before them, which takes the process out
  // of the directory before it is removed.
  ScopedCwd in_cwd(cwd.path());
  ScopedEnv h("HOME", home.path().c_str());
  ScopedEnv c("QXC_CONFIG_PATH", config.path().c_str());
  apply_verbosity_letters("t");

  std::string found;
  // With no file anywhere, the places are searched to the end, so the output names them all: the
  // home directory, where the name gets a leading dot, the configured directory and /etc.
  std::string out = output_of([&] { EXPECT_FALSE(find_config_file(name, found)); });
  EXPECT_NE(out.find("Configfile search: " + adapt_directory_path(home.path(), false) + "." + name),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Configfile search: " + adapt_directory_path(config.path(), false) + name), std::string::npos)
      << out;
  EXPECT_NE(out.find("Configfile search: /etc/" + name), std::string::npos) << out;

  // The files are added from the last place to the first, so each new one must win over those
  // already there: the configured directory, then home, then the current directory.
  config.write(name, "-Cr\n");
  EXPECT_TRUE(find_config_file(name, found));
  EXPECT_EQ(found, adapt_directory_path(config.path(), false) + name);

  home.write("." + name, "-Cr\n");
  EXPECT_TRUE(find_config_file(name, found));
  EXPECT_EQ(found, adapt_directory_path(home.path(), false) + "." + name);

  cwd.write(name, "-Cr\n");
  out = output_of([&] { EXPECT_TRUE(find_config_file(name, found)); });
  // A file in the current directory is returned under its bare name and is found before any search
  // message is written.
  EXPECT_EQ(found, name);
  EXPECT_EQ(out.find("Configfile search: "), std::string::npos) << out;
}

TEST_F(OptionsTest, ConfigurationDirectoryDefaultsBesideTheCompiler) {
  TempDir root;
  fs::create_directories(root.file("bin"));
  const std::string name = "qxc-test-options.cfg";
  root.write("etc/" + name, "-Cr\n");
  ScopedEnv h("HOME", nullptr);
  ScopedEnv c("QXC_CONFIG_PATH", nullptr);
  // With both variables unset, the search goes from the directory of the compiler to its sibling
  // etc, so bin/ leads to etc/. The value is given with the closing slash.
  compiler_exe_dir = root.file("bin") + "/";
  std::string found;
  EXPECT_TRUE(find_config_file(name, found));
  EXPECT_EQ(found, root.file("etc/") + name);
}

// ---------------------------------------------------------------------------
// Parameters and environment options.

TEST_F(OptionsTest, EnvironmentOptionsAreSplitAtBlanksOutsideQuotes) {
  // Blanks and the tab separate the options, leading and doubled ones yield no empty option, and
  // the final \r is dropped. Inside double or single quotes a blank belongs to the option, and the
  // quotes themselves are removed.
  ScopedEnv v("QXC_TEST_OPTS", " \"-k-L/a b\"\t'-XP/x y-'  -Cr\r");
  o->read_environment_options("QXC_TEST_OPTS");
  // The text starts with a blank because -k puts one before each option it adds.
  EXPECT_EQ(linker_option_text, " -L/a b");
  EXPECT_EQ(cross_tool_prefix, "/x y-");
  EXPECT_TRUE(local(cs_check_range));
}

TEST_F(OptionsTest, EnvironmentOptionsKeepLongTokensWhole) {
  // The token has 302 characters with its -o, more than a short string holds, and must not be cut.
  const std::string name(300, 'q');
  ScopedEnv v("QXC_TEST_OPTS", ("-o" + name).c_str());
  o->read_environment_options("QXC_TEST_OPTS");
  EXPECT_EQ(output_file_name, name);
}

TEST_F(OptionsTest, UnsetAndNestedEnvironmentOptions) {
  ScopedEnv unset("QXC_TEST_UNSET", nullptr);
  apply_verbosity_letters("a");
  // An unset variable is no error: its name is only mentioned at the high verbosity set above.
  std::string out = output_of([&] { o->read_environment_options("QXC_TEST_UNSET"); });
  EXPECT_NE(out.find("(env) QXC_TEST_UNSET"), std::string::npos) << out;

  // An option file may not be named inside a variable. The same message appears for one named
  // inside an option file.
  ScopedEnv nested("QXC_TEST_OPTS", "@file.cfg");
  bool stopped = false;
  out = output_of([&] {
    try {
      o->read_environment_options("QXC_TEST_OPTS");
    } catch (...) {
      stopped = true;
      throw;
    }
  });
  EXPECT_TRUE(stopped);
  EXPECT_NE(out.find("nested response files are not supported"), std::string::npos) << out;
}

TEST_F(OptionsTest, FilesAndVariablesAreReadOnlyInTheSecondPass) {
  TempDir dir;
  const std::string file = dir.write("more.cfg", "-Co\n");
  ScopedEnv v("QXC_TEST_OPTS", "-CE");
  // The first parameter stands for the program name. The empty one after it must be passed over
  // and not be taken for a source name.
  std::vector<std::string> parameters{"qxc", "", "-Cr", "@" + file, "!QXC_TEST_OPTS", "prog.pas"};
  std::vector<char*> argv;
  // The pointers refer to the strings in parameters, which must not be changed as long as they are
  // in use. The closing null is not part of the count handed over below.
  for (std::string& p : parameters) argv.push_back(p.data());
  argv.push_back(nullptr);
  set_process_parameters(static_cast<int>(parameters.size()), argv.data());
  const std::string command = "-Cr @" + file + " !QXC_TEST_OPTS prog.pas";

  // The process parameters and a command text take the same way.
  for (bool from_string : {false, true}) {
    SCOPED_TRACE(from_string ? "command string" : "command line");
    // Both ways run in one test, so the results of the first are removed; otherwise they would
    // satisfy the checks of the second.
    initial_settings = default_settings;
    main_source_name.clear();
    auto read = [&] {
      if (from_string)
        o->read_command_string(command);
      else
        o->read_command_line();
    };
    // In this pass neither the file behind @ nor the variable behind ! is read, and the source
    // name is left alone. The second pass goes over the same parameters again and takes them all.
    o->first_pass = true;
    read();
    EXPECT_FALSE(local(cs_check_overflow));
    EXPECT_FALSE(local(cs_check_fpu_exceptions));
    EXPECT_TRUE(main_source_name.empty());
    o->first_pass = false;
    read();
    EXPECT_TRUE(local(cs_check_range));
    EXPECT_TRUE(local(cs_check_overflow));
    EXPECT_TRUE(local(cs_check_fpu_exceptions));
    EXPECT_EQ(main_source_name, "prog.pas");
  }
}

TEST_F(OptionsTest, CommandStringJoinsQuotedParameters) {
  // Runs of blanks separate parameters without yielding empty ones, and the quotes keep the source
  // name with its blank together.
  o->read_command_string("  -Cr \"my prog.pas\"  -Co");
  EXPECT_TRUE(local(cs_check_range));
  EXPECT_TRUE(local(cs_check_overflow));
  EXPECT_EQ(main_source_name, "my prog.pas");
}

// ---------------------------------------------------------------------------
// The start-up sequence.

// Runs read_arguments; true when it stopped the run.
bool arguments_stop(const std::string& command) {
  // Does not use the fixture's reader: the tests check that read_arguments leaves option_object
  // null, after a normal end and after a stop.
  try {
    read_arguments(command);
    return false;
  } catch (const ECompilerAbortSilent&) {
    return true;
  } catch (const ECompilerAbort&) {
    return true;
  }
}

std::vector<std::string> first_unit_dirs(std::size_t n) {
  std::vector<std::string> dirs;
  // Ends at n entries or at the end of the list, so a path that is too short gives a shorter
  // result and a failed comparison.
  for (TCmdStrListItem* item = unit_search_path->first_item(); item != nullptr && dirs.size() < n;
       item = static_cast<TCmdStrListItem*>(item->next))
    dirs.push_back(item->str);
  return dirs;
}

TEST_F(OptionsTest, UnitDirectoriesOfSourceCommandLineAndConfiguration) {
  TempDir dir;
  dir.write("src/prog.pas", "");
  // Both extensions exist, so the result prog.qx shows that .qx is tried before .pas.
  dir.write("src/prog.qx", "");
  fs::create_directories(dir.file("cmdline"));
  fs::create_directories(dir.file("config"));
  const std::string cfg = dir.write("my.cfg", "-Fu" + dir.file("config") + "\n");
  // The text in square brackets at the start names the configuration file to read. Empty brackets,
  // as in the tests below, name none.
  ASSERT_FALSE(arguments_stop("[" + cfg + "] -Fu" + dir.file("cmdline") + " " + dir.file("src/prog")));
  EXPECT_EQ(option_object, nullptr);
  EXPECT_TRUE(read_config_file);
  EXPECT_EQ(main_source_dir, dir.file("src/"));
  EXPECT_EQ(main_source_name, "prog.qx");
  // The directory of the source comes first, then that of the command line, then that of the file,
  // although the file is read before the collected ones are added.
  const std::vector<std::string> expected = {adapt_directory_path(dir.file("src"), false),
                                             adapt_directory_path(dir.file("cmdline"), false),
                                             adapt_directory_path(dir.file("config"), false)};
  EXPECT_EQ(first_unit_dirs(3), expected);
  // A -Fu directory is also searched for object files and libraries, whether it comes from the
  // command line or from the file.
  EXPECT_NE(object_search_path->find_string(expected[1]), nullptr);
  EXPECT_NE(library_search_path->find_string(expected[2]), nullptr);
  // This convention belongs to the caller-cleanup set but not to the C-like one, so neither set
  // can stand in for the other.
  EXPECT_TRUE(caller_cleanup_conventions.contains(pocall_syscall));
  EXPECT_FALSE(c_like_conventions.contains(pocall_syscall));
  EXPECT_TRUE(c_like_conventions.contains(pocall_cdecl));
}

TEST_F(OptionsTest, NamespacesStandInTheOrderGivenBeforeOlderScopes) {
  unit_scopes->append_string("Old");
  // The semicolon divides one option into two scopes. The order given is kept within an option and
  // across options, and the whole group goes before the scope that was there already.
  ASSERT_FALSE(arguments_stop("[] -FNa;b -FNc prog.pas"));
  std::vector<std::string> scopes;
  for (TCmdStrListItem* item = unit_scopes->first_item(); item != nullptr;
       item = static_cast<TCmdStrListItem*>(item->next))
    scopes.push_back(item->str);
  EXPECT_EQ(scopes, (std::vector<std::string>{"a", "b", "c", "Old"}));
}

TEST_F(OptionsTest, NoConfigurationFileWithN) {
  TempDir dir;
  dir.write("prog.pas", "");
  fs::create_directories(dir.file("config"));
  const std::string cfg = dir.write("my.cfg", "-Fu" + dir.file("config") + "\n");
  // The option -n wins even over a configuration file named in the brackets, so its directory must
  // not appear in the path.
  ASSERT_FALSE(arguments_stop("[" + cfg + "] -n " + dir.file("prog")));
  EXPECT_FALSE(read_config_file);
  EXPECT_EQ(unit_search_path->find_string(adapt_directory_path(dir.file("config"), false)), nullptr);
  // Only prog.pas exists here, so the search for the extension goes on after .qx.
  EXPECT_EQ(main_source_name, "prog.pas");
}

TEST_F(OptionsTest, SourceWithoutAKnownExtensionKeepsItsName) {
  TempDir dir;
  // The extension .p is not among those tried. The name is then kept as given, and the missing
  // file does not stop the start-up here.
  dir.write("prog.p", "");
  ASSERT_FALSE(arguments_stop("[] " + dir.file("prog")));
  EXPECT_EQ(main_source_name, "prog");
}

TEST_F(OptionsTest, SizeOptimisationAlignsToOneUnlessGiven) {
  // Optimising for size sets to 1 those alignments that no option has set.
  ASSERT_FALSE(arguments_stop("[] -Os prog.pas"));
  EXPECT_EQ(initial_settings.alignment.proc_align, 1);
  EXPECT_EQ(initial_settings.alignment.loop_align, 1);
  EXPECT_EQ(initial_settings.alignment.jump_align, 1);
  // Without this the ones left by the first run would hide whether the second run set them. PROC
  // must now stay at 16, while the loop alignment becomes 1 again.
  initial_settings = default_settings;
  ASSERT_FALSE(arguments_stop("[] -Os -OaPROC=16 prog.pas"));
  EXPECT_EQ(initial_settings.alignment.proc_align, 16);
  EXPECT_EQ(initial_settings.alignment.loop_align, 1);
}

TEST_F(OptionsTest, StartUpStopsOnCountedErrorsAndMissingNames) {
  // The error is only counted while the options are read; the start-up then stops because the
  // count is not zero, and it still releases its reader.
  std::string out = output_of([&] { EXPECT_TRUE(arguments_stop("[] -SfHEAP prog.pas")); });
  EXPECT_NE(out.find("Feature switches are only supported while compiling the system unit."), std::string::npos)
      << out;
  EXPECT_EQ(option_object, nullptr);
  // The counted error would otherwise stop the next start-up too, whatever its own options are.
  restart_messages();
  out = output_of([&] { EXPECT_TRUE(arguments_stop("[] -Cr")); });
  EXPECT_NE(out.find("No source file name in command line"), std::string::npos) << out;
  EXPECT_EQ(option_object, nullptr);
  TempDir dir;
  restart_messages();
  // The directory given for the output must exist already; it is not created.
  out = output_of([&] { EXPECT_TRUE(arguments_stop("[] -FE" + dir.file("missing") + " prog.pas")); });
  EXPECT_NE(out.find("does not exist"), std::string::npos) << out;
  restart_messages();
  out = output_of([&] { EXPECT_TRUE(arguments_stop("[] -Paarch64x prog.pas")); });
  EXPECT_NE(out.find("Unsupported target architecture -Paarch64x"), std::string::npos) << out;
}

// A name starts with a letter or an underscore and continues with letters, digits or underscores.
// The last check uses a letter in UTF-8, whose bytes lie outside ASCII and are refused.
TEST(OptionsMacroNames, ValidMacroNames) {
  EXPECT_TRUE(is_valid_macro_name("FOO"));
  EXPECT_TRUE(is_valid_macro_name("_a1"));
  EXPECT_FALSE(is_valid_macro_name(""));
  EXPECT_FALSE(is_valid_macro_name("1FOO"));
  EXPECT_FALSE(is_valid_macro_name("A-B"));
  EXPECT_FALSE(is_valid_macro_name("A\xC3\xA9"));
}

}  // namespace
}  // namespace qxc
