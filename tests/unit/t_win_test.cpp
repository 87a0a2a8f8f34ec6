// Tests of the Windows linker: the ld and dlltool commands of programs and
// DLLs as the recording tool runner sees them, the response file's
// libraries, the start-up unit, the patching of the PE file ld wrote and
// its refusal of what is not a whole PE file, the DLL scanner's matching,
// the import sections for the assemblers that take directives, and the
// scripts of the internal Win32 and native NT linkers.
#if defined(QXC_CPU_I386)
#include "targets/t_win.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/cfileutl.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "formats/ogcoff.h"
#include "link/gendef.h"
#include "link_session_fixture.h"
#include "output/owbase.h"
#include "recording_tool_runner.h"
#include "targets/t_nativent.h"
#include "targets/targetdescnativent.h"
#include "targets/targetdescwindows.h"
#include "test_support.h"

namespace qxc {
namespace {

namespace fs = std::filesystem;

using twinlinksession = tlinksession<TExternalLinkerWin>;
using WindowsLinker = LinkerTest;

// Splits a recorded parameter string back into the arguments the tool would get. Single-quoted
// parts are requoted first, so a name holding a blank or a "$" comes back as one unquoted argument
// that can be compared directly.
std::vector<std::string> win_arguments(const std::string& parameters) {
  return split_command_line_arguments(requote_single_quoted_parts(parameters));
}

// Compares whole arguments, not prefixes: "--entry" does not match "--entry=_mainCRTStartup". The
// tables below rely on this, since programs pass the entry as one argument and DLLs as two.
bool win_has(const std::vector<std::string>& args, const std::string& a) {
  for (const std::string& x : args)
    if (x == a) return true;
  return false;
}

// The value after an option, "" when the option is missing.
std::string win_after(const std::vector<std::string>& args, const std::string& option) {
  // The bound is written i + 1 < size so that an option standing last, with no value behind it, is
  // never read past the end; an empty list also ends at once, where size() - 1 would wrap around.
  // The first occurrence of the option wins.
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == option) return args[i + 1];
  // Several tests compare this result with std::string() to state that an option must not be there
  // at all.
  return std::string();
}

// The PE settings a test changes, put back afterwards.
struct twinsettings {
  // The member initialisers take the copies, so an object of this type has to be declared before
  // the test's first change to these globals. The destructor puts them back on every way out of
  // the scope, including the early return of a failed ASSERT.
  tapptype app = app_type;
  bool reloc = relocation_section;
  std::uint64_t base = image_base;
  bool base_given = image_base_given;
  std::uint32_t flags = pe_flags;
  bool flags_given = pe_flags_given;
  std::uint32_t min = min_stack_size;
  bool min_given = min_stack_size_given;
  std::uint32_t max = max_stack_size;
  bool max_given = max_stack_size_given;
  std::uint32_t stack = stack_size;
  shortstring version = library_version_text;
  std::uint16_t major = version_major;
  std::uint16_t minor = version_minor;
  // Just the pointer is kept, nothing is owned: a test that installs its own definition file frees
  // it itself, and the destructor then replaces the stale pointer with the old one.
  tdeffile* def = active_def_file;
  ~twinsettings() {
    app_type = app;
    relocation_section = reloc;
    image_base = base;
    image_base_given = base_given;
    pe_flags = flags;
    pe_flags_given = flags_given;
    min_stack_size = min;
    min_stack_size_given = min_given;
    max_stack_size = max;
    max_stack_size_given = max_given;
    stack_size = stack;
    library_version_text = version;
    version_major = major;
    version_minor = minor;
    active_def_file = def;
  }
};

// A small 32-bit PE file as ld leaves it: DOS header, signature at 0x80,
// the headers, two section headers and their data filled with 0xAA.  The
// first section uses 0x10 of its 0x200 raw bytes, the second all of them.
constexpr std::uint32_t pe_signature_at = 0x80;
// With the numbers: 0x80 + 4 + 20 + 224 + 80 = 456 = 0x1C8. The signature, file header, PE32
// optional header and two section headers end there, which leaves 0x38 bytes of gap before the
// first raw data at 0x200.
constexpr std::uint32_t pe_headers_end = pe_signature_at + 4 + 20 + 224 + 2 * 40;  // 0x1C8
constexpr std::uint32_t pe_first_raw = 0x200;

// Builds the input that the patching tests start from. The tests also call it again for the
// expected bytes, so it must return the same image each time; a changed field here changes the
// expected messages and offsets further down.
std::vector<std::uint8_t> win_small_pe() {
  // 0x600 bytes are 0x200 for the headers and 0x200 for the data of each of the two sections. The
  // filler is not zero so that bytes cleared by the linker can be told from bytes it left alone.
  std::vector<std::uint8_t> image(0x600, 0xAA);
  std::fill(image.begin(), image.begin() + pe_signature_at, 0);
  image[0] = 'M';
  image[1] = 'Z';
  // Offset 60 of the DOS header holds the file offset of the PE signature; readers find all the
  // other headers through it.
  coff_put32(&image[60], pe_signature_at);
  std::uint8_t* pe = &image[pe_signature_at];
  std::memcpy(pe, "PE\0\0", 4);
  std::uint8_t* file = pe + 4;
  // Clears the file header, optional header and both section headers in one go, so the fields not
  // set below are zero and not filler.
  std::memset(file, 0, 20 + 224 + 80);
  coff_put16(file, coff_machine_i386);
  coff_put16(file + 2, 2);
  // Any value but zero would do: the post-processing test expects this field to be cleared, which
  // would not show if it started as zero.
  coff_put32(file + 4, 0x5EADBEEF);  // time stamp
  coff_put16(file + 16, 224);
  // The characteristics "executable image" (0x0002) and "32-bit machine" (0x0100). The
  // post-processing test adds flags to them and expects these two to survive.
  coff_put16(file + 18, 0x0102);
  std::uint8_t* optional = file + 20;
  // 0x10B marks a PE32 optional header, whose usual size is the 224 bytes stored in the file
  // header above.
  coff_put16(optional, 0x10B);
  // The sizes of code, initialized and uninitialized data: 0x200, 0x400 and 0x30. They come back
  // as 512, 1024 and 48 bytes in the messages 9130 to 9132.
  coff_put32(optional + 4, 0x200);
  coff_put32(optional + 8, 0x400);
  coff_put32(optional + 12, 0x30);
  coff_put32(optional + 28, 0x400000);
  // Subsystem 3 is the Windows console; a GUI link has to turn it into 2.
  coff_put16(optional + 68, 3);
  // The stack reserve and, after it, the stack commit. Both differ from the values the tests set,
  // so a patch that was not made is noticed.
  coff_put32(optional + 72, 0x200000);
  coff_put32(optional + 76, 0x1000);
  std::uint8_t* section = optional + 224;
  std::memcpy(section, ".text\0\0\0", 8);
  // The virtual size. With 0x10 used of 0x200 raw bytes, file offsets 0x210 to 0x3FF are slack
  // that the linker is expected to zero.
  coff_put32(section + 8, 0x10);
  coff_put32(section + 16, 0x200);
  coff_put32(section + 20, pe_first_raw);
  section += 40;
  std::memcpy(section, ".data\0\0\0", 8);
  // The virtual size 0x300 is larger than the raw size 0x200, so this section has no slack. Taking
  // the one from the other would give a negative length, and the patching must leave the data as
  // it is.
  coff_put32(section + 8, 0x300);
  coff_put32(section + 16, 0x200);
  // The raw data runs from 0x400 to 0x600, exactly the end of the image: one byte more in the raw
  // size already points beyond the file.
  coff_put32(section + 20, 0x400);
  // The gap between the section table and the first section's data.
  std::fill(image.begin() + pe_headers_end, image.begin() + pe_first_raw, 0xAA);
  return image;
}

// A file that cannot be opened gives an empty vector, not an error; a comparison with the expected
// image then fails.
std::vector<std::uint8_t> win_read(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces a file of that name. The stream is a temporary, so it is flushed and closed at the end
// of the statement and the linker can read the whole file right after the call.
void win_write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// A session linking through fake tools found in the harness, with the
// executable or DLL already where ld would have put it.
void win_prepare(twinlinksession& s) {
  utilities_directory = std::string(link_harness_dir) + "/tools/";
  // The link ends by patching its output file, and a missing or broken one aborts it. The
  // recording runner stands in for ld, so a valid image has to lie there before the link starts.
  win_write(s.module->executable_file_name, win_small_pe());
  s.module->shared_library_file_name = s.dir + "mylib.dll";
  win_write(s.module->shared_library_file_name, win_small_pe());
}

// Runs one complete link per row and compares the recorded tool runs with it: the programs in
// order, selected options of the first ld run, and, where there are three runs, the files passed
// from one tool to the next.
TEST_F(WindowsLinker, EachKindOfLinkGetsItsStepsEntryAndSubsystem) {
  struct variant {
    const char* what;
    const tsysteminfo* target;
    bool library;
    bool relocation;
    bool definitions;
    tapptype app;
    // The expected tools in the order they run. Three entries also switch on the dlltool checks
    // further down, so the length of this list is part of the test's logic.
    std::vector<std::string> programs;
    std::vector<std::string> present;  // in the first ld run
    std::vector<std::string> absent;
  };
  // A relocatable program or one with exports in its definition file needs ld, dlltool and ld
  // again; the others need one ld run. A console target gets no "--subsystem" at all, while the
  // WinCE program names "wince" and the WinCE DLL names none.
  const std::vector<variant> variants = {
      {"console program", &system_i386_Win32_info, false, false, false, app_cui, {"ld"},
       {"--entry=_mainCRTStartup"}, {"--subsystem", "--dll", "--base-file"}},
      {"gui program", &system_i386_Win32_info, false, false, false, app_gui, {"ld"},
       {"--subsystem", "windows", "--entry=_WinMainCRTStartup"}, {"--dll"}},
      {"wince program", &system_i386_wince_info, false, false, false, app_cui, {"ld"},
       {"--subsystem", "wince", "--entry=_mainCRTStartup"}, {"windows"}},
      {"relocatable program", &system_i386_Win32_info, false, true, false, app_cui, {"ld", "dlltool", "ld"},
       {"--base-file"}, {}},
      {"program with a definition file", &system_i386_Win32_info, false, false, true, app_cui,
       {"ld", "dlltool", "ld"}, {}, {"--base-file"}},
      {"console dll", &system_i386_Win32_info, true, false, false, app_cui, {"ld"},
       {"--dll", "--entry", "_DLLMainCRTStartup"}, {"--subsystem"}},
      {"gui dll", &system_i386_Win32_info, true, false, false, app_gui, {"ld"},
       {"--dll", "--subsystem", "windows", "--entry", "_DLLWinMainCRTStartup"}, {"wince"}},
      {"wince dll", &system_i386_wince_info, true, false, false, app_cui, {"ld"}, {"--dll"}, {"--subsystem"}},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    // Declared before the session and the runner, so it is destroyed after them and the settings
    // come back last.
    twinsettings saved;
    twinlinksession s(*v.target);
    trecordingtoolrunner runner;
    win_prepare(s);
    app_type = v.app;
    relocation_section = v.relocation;
    // Each row gets a definition file object, but only some rows put an export in it. The rows
    // without one still expect a single ld run, which shows that an empty definition file does not
    // bring dlltool in.
    auto* definitions = create<tdeffile>(s.dir + "prog.def");
    if (v.definitions) definitions->add_export("A");
    active_def_file = definitions;
    TExternalLinkerWin& linker = s.make_linker();
    linker.object_files->append_string(s.write("prog.o"));
    EXPECT_TRUE(v.library ? linker.make_shared_library() : linker.make_executable()) << messages();

    // An ASSERT, not an EXPECT, because the code below indexes the runs; going on with fewer of
    // them would read past the end.
    ASSERT_EQ(runner.runs.size(), v.programs.size());
    for (std::size_t i = 0; i < v.programs.size(); ++i) {
      EXPECT_EQ(extract_file_name(runner.runs[i].program), v.programs[i]);
      EXPECT_FALSE(runner.runs[i].through_shell);
      // The first ld run alone counts as the link step; dlltool and the second ld run are recorded
      // without that mark.
      EXPECT_EQ(runner.runs[i].link_step, i == 0);
    }
    const std::vector<std::string> ld = win_arguments(runner.runs[0].parameters);
    const std::string output = v.library ? s.dir + "mylib.dll" : s.dir + "prog";
    EXPECT_EQ(std::vector<std::string>(ld.begin(), ld.begin() + 4),
              (std::vector<std::string>{"-b", "pei-i386", "-m", "i386pe"}));
    EXPECT_EQ(win_after(ld, "-o"), output);
    EXPECT_EQ(win_after(ld, "-T"), s.response_file());
    // The listed options are looked up one by one, so neither their order nor their being
    // neighbours is checked: "--subsystem" and "windows" pass as two separate finds.
    for (const std::string& a : v.present) EXPECT_TRUE(win_has(ld, a)) << a;
    for (const std::string& a : v.absent) EXPECT_FALSE(win_has(ld, a)) << a;
    if (v.programs.size() == 3) {
      // dlltool writes the export file that the second ld reads; both are
      // this link's own, in the output directory.
      const std::vector<std::string> dlltool = win_arguments(runner.runs[1].parameters);
      // The final ld run takes the export file as its last argument, after the options it shares
      // with the first run.
      const std::vector<std::string> second = win_arguments(runner.runs[2].parameters);
      EXPECT_EQ(win_after(dlltool, "-D"), output);
      EXPECT_EQ(extract_file_name(win_after(dlltool, "-S")), "as");
      EXPECT_EQ(win_after(dlltool, "-e"), linker.export_file_name);
      EXPECT_EQ(second.back(), linker.export_file_name);
      EXPECT_EQ(extract_file_path(linker.export_file_name), s.dir);
      // The process id is part of the name, so two compilers linking into the same directory at
      // the same time do not overwrite each other's export file.
      EXPECT_NE(linker.export_file_name.find(std::to_string(::getpid())), std::string::npos);
      // The base file is written by the first ld and read by dlltool, so both must name the same
      // file. Without relocation the expected value is "", meaning that the option is missing from
      // both commands.
      EXPECT_EQ(win_after(dlltool, "--base-file"), v.relocation ? linker.base_file_name : std::string());
      EXPECT_EQ(win_after(ld, "--base-file"), v.relocation ? linker.base_file_name : std::string());
      // The definition file reaches dlltool only when it has exports, even though the object
      // exists in the other rows too.
      EXPECT_EQ(win_after(dlltool, "-d"), v.definitions ? s.dir + "prog.def" : std::string());
    }
    EXPECT_FALSE(fs::exists(s.response_file())) << "deleted after the link";
    // Freed while active_def_file still points to it; nothing may use that pointer until the saved
    // one is restored at the end of this round.
    free_object(definitions);
  }
}

// 0x10000 has five hexadecimal digits, so the expected option shows three leading zeros:
// 0x00010000. No relocation and no definition file keep the link to the one ld run whose arguments
// are read.
TEST_F(WindowsLinker, TheImageBaseIsWrittenInEightHexadecimalDigits) {
  twinsettings saved;
  twinlinksession s(system_i386_Win32_info);
  trecordingtoolrunner runner;
  win_prepare(s);
  relocation_section = false;
  active_def_file = nullptr;
  image_base = 0x10000;
  // The flag, not the value, says that the user chose a base, so a test has to set both.
  image_base_given = true;
  s.make_linker();
  EXPECT_TRUE(s.linker->make_executable());
  ASSERT_EQ(runner.runs.size(), 1u);
  EXPECT_TRUE(win_has(win_arguments(runner.runs[0].parameters), "--image-base=0x00010000"));
}

// A name that the shell would split or expand stays one argument.
TEST_F(WindowsLinker, TheTemporaryFilesAreQuotedAndKeptWhenAStepFails) {
  twinsettings saved;
  twinlinksession s(system_i386_Win32_info);
  trecordingtoolrunner runner;
  // The failure is placed in the middle step: the first ld has succeeded and the temporary files
  // exist, but the final ld must not start.
  runner.answers["dlltool"] = trecordingtoolrunner::tanswer::failure;
  win_prepare(s);
  // Relocation is what makes this a link of three steps; without it dlltool would not be run and
  // could not fail.
  relocation_section = true;
  active_def_file = nullptr;
  const std::string spaced = s.dir + "out $HOME dir/";
  fs::create_directories(spaced);
  // The temporary files go to this directory, so its blank and "$" end up in the paths of the base
  // file, the export file and the response file.
  output_exe_dir = spaced;
  TExternalLinkerWin& linker = s.make_linker();
  EXPECT_FALSE(linker.make_executable());
  ASSERT_EQ(runner.runs.size(), 2u) << "the second ld is not run";
  // The split arguments are compared with the linker's own file names. If the quoting were lost,
  // the path would break at its blank and the value after the option would be just the first
  // piece.
  EXPECT_EQ(win_after(win_arguments(runner.runs[0].parameters), "--base-file"), linker.base_file_name);
  EXPECT_EQ(win_after(win_arguments(runner.runs[1].parameters), "-e"), linker.export_file_name);
  EXPECT_EQ(extract_file_path(linker.base_file_name), spaced);
  EXPECT_TRUE(fs::exists(spaced + linker.response_file_name)) << "kept for the script";
  EXPECT_NE(messages().find("9013 "), std::string::npos) << messages();
}

// Checks the order of the library part of the response file. Static libraries stand in a GROUP,
// the shared ones and those that profiling adds in an INPUT.
TEST_F(WindowsLinker, LibrariesOfTheScriptAndThoseOfProfiling) {
  twinlinksession s(system_i386_Win32_info);
  library_search_path->add_one_directory(s.dir + "lib/", false);
  // The file has to exist in the search directory: the script names libgcc by the full path at
  // which it was found, not as "-lgcc".
  const std::string libgcc = s.write("lib/libgcc.a");
  current_settings.module_switches.include(cs_profile);
  TExternalLinkerWin& linker = s.make_linker();
  linker.shared_lib_files->append_string("kernel32.dll");
  linker.shared_lib_files->append_string("kernel32.dll");  // the Windows lists keep duplicates
  linker.static_lib_files->append_string(s.dir + "libimpprog.a");
  ASSERT_TRUE(linker.write_response_file(false));
  const std::vector<std::string> lines = s.response_lines();
  std::vector<std::string> before_script;
  for (const std::string& l : lines) {
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The first built-in search directory marks the end of the part that depends on the session.
    if (l.rfind("SEARCH_DIR(\"/usr/i686-pc-cygwin/lib\")", 0) == 0) break;
    before_script.push_back(l);
  }
  // "kernel32.dll" becomes "-lkernel32", once for each entry. Profiling adds gmon, the C library,
  // libgcc and one more kernel32 behind them, since ld resolves the libraries of an INPUT from
  // left to right.
  EXPECT_EQ(link_joined(before_script),
            link_joined({"SEARCH_DIR(\"" + s.dir + "lib/\")", "GROUP(", s.dir + "libimpprog.a", ")", "INPUT(",
                         "-lkernel32", "-lkernel32", "-lgmon", "-lc", libgcc, "-lkernel32", ")"}));
  EXPECT_EQ(lines.back(), "}");
}

// Fixes the precedence on Win32: profiling beats Cygwin, and Cygwin beats the plain unit. Cygwin
// counts whether it comes from a module's shared libraries or is already in the linker's static
// list; the two other targets do not choose a unit here.
TEST_F(WindowsLinker, TheStartupUnitFollowsProfilingCygwinAndTheTarget) {
  struct variant {
    const char* what;
    const tsysteminfo* target;
    bool profile;
    bool module_cygwin;
    bool linker_cygwin;
    const char* unit;
  };
  const std::vector<variant> variants = {
      {"plain", &system_i386_Win32_info, false, false, false, "sysinitpas"},
      {"a unit links cygwin", &system_i386_Win32_info, false, true, false, "sysinitcyg"},
      {"the linker has cygwin", &system_i386_Win32_info, false, false, true, "sysinitcyg"},
      {"profiling wins", &system_i386_Win32_info, true, true, false, "sysinitgprof"},
      {"wince keeps the field", &system_i386_wince_info, true, true, false, "keep"},
      {"native nt keeps the field", &system_i386_nativent_info, false, true, false, "keep"},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    twinlinksession s(*v.target);
    if (v.profile) current_settings.module_switches.include(cs_profile);
    if (v.module_cygwin) s.module->other_shared_libraries->add_name("cygwin", lf_always);
    TExternalLinkerWin& linker = s.make_linker();
    // A marker that no choice produces, so a target that leaves the field alone can be told from
    // one that sets it.
    linker.sys_init_unit = "keep";
    if (v.linker_cygwin) linker.static_lib_files->append_string("cygwin");
    linker.init_startup_settings();
    EXPECT_EQ(linker.sys_init_unit.str(), v.unit);
  }
}

TEST_F(WindowsLinker, ScriptModeRecordsThePostProcessingOfWin32Only) {
  for (const tsysteminfo* target : {&system_i386_Win32_info, &system_i386_wince_info}) {
    twinsettings saved;
    twinlinksession s(*target);
    win_prepare(s);
    app_type = app_gui;
    stack_size = 65536;
    library_version_text = "2.5";
    // With this switch the steps are written to a script and not run, so the call below has to
    // record a command where it would otherwise patch the file.
    s.set(cs_link_nolink);
    s.make_linker();
    EXPECT_TRUE(s.linker->post_process_executable(s.dir + "prog.exe", false));
    const std::vector<std::string> recorded = s.recorded_commands();
    if (target == &system_i386_Win32_info) {
      ASSERT_EQ(recorded.size(), 1u);
      EXPECT_EQ(extract_file_name(recorded[0].substr(0, recorded[0].find(' '))), "postw32");
      // The options come in a fixed order, and the stack size is written in decimal. For WinCE the
      // same settings record nothing, yet the call still succeeds.
      EXPECT_EQ(twinlinksession::arguments_of(recorded[0]),
                "--subsystem gui --version 2.5 --input " + s.dir + "prog.exe --stack 65536");
    } else {
      EXPECT_TRUE(recorded.empty());
    }
    EXPECT_EQ(win_read(s.module->executable_file_name), win_small_pe()) << "the file is not touched";
  }
}

// Patches the small image once and compares the whole file with a copy patched by hand, so a
// change at any other byte fails too. A second pass over the same file then checks the largest
// stack and the WinCE subsystem.
TEST_F(WindowsLinker, PostProcessingPatchesTheHeadersAndZeroesTheSlack) {
  twinsettings saved;
  twinlinksession s(system_i386_Win32_info);
  win_prepare(s);
  // The size messages are informational; without this bit they would not be shown and the list of
  // texts below would stay empty.
  compiler_status.verbosity |= vl_info;
  app_type = app_gui;
  stack_size = 0x300000;
  // The flags are added to those in the file, not put in their place: 0x0102 | 0x2020 = 0x2122.
  // The "given" flag set with them is what puts them to use.
  pe_flags = 0x2020;
  pe_flags_given = true;
  min_stack_size = 0x2000;
  min_stack_size_given = true;
  library_version_text = "3.4";
  version_major = 3;
  version_minor = 4;
  s.make_linker();
  const std::string exe = s.module->executable_file_name;
  EXPECT_TRUE(s.linker->post_process_executable(exe, false));

  std::vector<std::uint8_t> expected = win_small_pe();
  std::uint8_t* file = &expected[pe_signature_at + 4];
  std::uint8_t* optional = file + 20;
  // The time stamp is cleared, so linking the same input twice does not give files that differ by
  // the clock.
  coff_put32(file + 4, 0);
  coff_put16(file + 18, 0x0102 | 0x2020);
  coff_put32(optional + 72, 0x300000);
  coff_put32(optional + 76, 0x2000);
  coff_put16(optional + 68, 2);
  // Offsets 44 and 46 of the optional header are the major and minor image version, here 3 and 4
  // from the version settings.
  coff_put16(optional + 44, 3);
  coff_put16(optional + 46, 4);
  // Two separate areas are zeroed: the gap 0x1C8 to 0x1FF between the headers and the first
  // section, and then the slack 0x210 to 0x3FF behind the 0x10 used bytes of that section.
  std::fill(expected.begin() + pe_headers_end, expected.begin() + pe_first_raw, 0);
  std::fill(expected.begin() + pe_first_raw + 0x10, expected.begin() + pe_first_raw + 0x200, 0);
  // The second section's data is all used: it stays as it is.
  EXPECT_EQ(win_read(exe), expected);

  std::vector<std::string> texts;
  for (const auto& m : testing_scanner::shown_messages)
    if (m.number >= 9130 && m.number <= 9134) texts.push_back(std::to_string(m.number) + " " + m.text);
  // The first three sizes are read from the header, the last two are the patched ones: 0x300000 is
  // 3145728 and 0x2000 is 8192. The values the file had before, 0x200000 and 0x1000, must not show
  // up here.
  EXPECT_EQ(link_joined(texts), link_joined({"9130 Size of Code: 512 bytes", "9131 Size of initialized data: 1024 bytes",
                                             "9132 Size of uninitialized data: 48 bytes",
                                             "9133 Stack space reserved: 3145728 bytes",
                                             "9134 Stack space committed: 8192 bytes"}));

  // The largest stack wins over the stack size; WinCE has subsystem 9.
  max_stack_size = 0x800000;
  max_stack_size_given = true;
  // The target is switched after the linker was made, so the second pass depends on the
  // post-processing looking at the target when it is called.
  target_system = system_i386_wince_info;
  EXPECT_TRUE(s.linker->post_process_executable(exe, false));
  const std::vector<std::uint8_t> again = win_read(exe);
  EXPECT_EQ(coff_get32(&again[pe_signature_at + 4 + 20 + 72]), 0x800000u);
  EXPECT_EQ(coff_get16(&again[pe_signature_at + 4 + 20 + 68]), 9u);
}

TEST_F(WindowsLinker, PostProcessingRefusesWhatIsNoWholePeFile) {
  struct variant {
    const char* what;
    // Changes a fresh copy of the valid image in one respect. An empty function stands for the
    // case in which no file is written at all.
    std::function<void(std::vector<std::uint8_t>&)> damage;
    std::int32_t message;
  };
  // Each row breaks one bound. A signature at 0x5FE would need bytes up to 0x602 of a 0x600 byte
  // file; 0x80 + 100 = 0xE4 lies before the optional header's end at 0x178; 240 is the optional
  // header size of 64-bit images; 0x1C8 - 20 cuts the second section header; 0x400 + 0x400 = 0x800
  // passes the end. The missing file has a message number of its own.
  const std::vector<variant> variants = {
      {"no file", nullptr, 9129},
      {"an ELF file", [](std::vector<std::uint8_t>& b) { std::memcpy(b.data(), "\x7f" "ELF", 4); }, 9128},
      {"no PE signature", [](std::vector<std::uint8_t>& b) { b[pe_signature_at + 1] = 'X'; }, 9128},
      {"signature beyond the end", [](std::vector<std::uint8_t>& b) { coff_put32(&b[60], 0x5FE); }, 9128},
      {"cut in the optional header", [](std::vector<std::uint8_t>& b) { b.resize(pe_signature_at + 100); }, 9128},
      {"a 64-bit image", [](std::vector<std::uint8_t>& b) { coff_put16(&b[pe_signature_at + 4 + 16], 240); }, 9128},
      {"section table cut", [](std::vector<std::uint8_t>& b) { b.resize(pe_headers_end - 20); }, 9128},
      {"section data beyond the end",
       [](std::vector<std::uint8_t>& b) { coff_put32(&b[pe_signature_at + 4 + 20 + 224 + 40 + 16], 0x400); }, 9128},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    twinlinksession s(system_i386_Win32_info);
    const std::string exe = s.dir + "prog.exe";
    std::vector<std::uint8_t> bytes = win_small_pe();
    if (v.damage) {
      v.damage(bytes);
      win_write(exe, bytes);
    }
    s.make_linker();
    // The refusal is an exception, not a false result, so callers cannot go on with a bad
    // executable by ignoring the return value.
    EXPECT_THROW(s.linker->post_process_executable(exe, false), ECompilerAbort);
    EXPECT_NE(messages().find(std::to_string(v.message) + " "), std::string::npos) << messages();
    if (v.damage) {
      // The checks have to be finished before the first write: a refused file must be byte for
      // byte what it was, even if the damage lies in the last section header.
      EXPECT_EQ(win_read(exe), bytes) << "nothing is written into a file that was not read whole";
    }
  }
}

// The scanner takes each wanted name once, from the DLL it is found in
// first, and records it as an import of that DLL by its file name.
TEST_F(WindowsLinker, TheScannerRecordsAWantedNameOnceUnderTheDllsFileName) {
  twinlinksession s(system_i386_Win32_info);
  tmodule* saved_module = active_module;
  // The scanner works on the active module's lists, so the session's module has to be the active
  // one until the scanner is freed.
  active_module = s.module;
  s.module->library_scan_names = create<TKZHashList>();
  // The list stores a pointer with each name; the address of this local serves as that pointer for
  // both entries.
  int routine = 0;
  for (const char* name : {"Wanted", "Other"}) s.module->library_scan_names->add_named(shortstring(name), &routine);
  auto* scanner = create<TDLLScannerWin>();
  scanner->check_dll_function(s.dir + "dlls/user32.dll", "Unwanted");
  EXPECT_FALSE(scanner->import_found);
  // The first call takes the name out of the wanted list, so the second finds nothing and adds no
  // second import. The lower-case call does not match the remaining "Other" either.
  scanner->check_dll_function(s.dir + "dlls/user32.dll", "Wanted");
  scanner->check_dll_function(s.dir + "dlls/user32.dll", "Wanted");
  scanner->check_dll_function(s.dir + "dlls/user32.dll", "wanted");
  // The last two calls matched nothing, so this also shows that a later miss does not reset the
  // flag.
  EXPECT_TRUE(scanner->import_found);
  ASSERT_EQ(s.module->import_libraries->item_count(), 1);
  auto* library = static_cast<TImportLibrary*>(s.module->import_libraries->item_at(0));
  // The directory part of the path is dropped: a DLL is imported by its bare file name, wherever
  // it was scanned.
  EXPECT_EQ(library->name_text().str(), "user32.dll");
  ASSERT_EQ(library->import_symbols->item_count(), 1);
  auto* imported = static_cast<TImportSymbol*>(library->import_symbols->item_at(0));
  EXPECT_EQ(imported->name_text().str(), "Wanted");
  EXPECT_EQ(imported->mangled_name.str(), "Wanted");
  EXPECT_FALSE(imported->is_variable);
  EXPECT_EQ(s.module->library_scan_names->count(), 1);
  EXPECT_EQ(s.module->library_scan_names->name_at(0).str(), "Other");
  free_object(scanner);
  active_module = saved_module;
}

// A program whose entry calls two routines of kernel32.dll, one by name
// and one by ordinal alone, and reads a variable of it through its import
// slot, linked by the host's ld with the import library made for it.
TEST_F(WindowsLinker, AnEntryWithItsImportLibraryLinksWithTheHostLd) {
  // The imports are checked with this external reader, so the test is skipped where it is not
  // installed.
  if (qxc_test::run_command("command -v llvm-readobj-14").exit_code != 0) GTEST_SKIP() << "no PE reader";
  twinsettings saved;
  twinlinksession s(system_i386_Win32_info);
  tmodule* saved_module = active_module;
  active_module = s.module;
  // Neither relocation nor a definition file: the link stays at one ld run and needs no dlltool.
  relocation_section = false;
  active_def_file = nullptr;
  s.module->import_library_file_name = s.dir + "libimpprog.a";
  s.module->record_library_import(shortstring("kernel32.dll"), shortstring("ExitProcess"),
                                  shortstring("_$dll$kernel32$ExitProcess"), 0, false, false);
  // Both names are empty and 12 is the ordinal. With no name to go by, the entry code below
  // reaches this import through the symbol "kernel32.dll_index_12", made of the DLL's name and the
  // ordinal.
  s.module->record_library_import(shortstring("kernel32.dll"), shortstring(), shortstring(), 12, false, true);
  s.module->record_library_import(shortstring("kernel32.dll"), shortstring("SomeVar"),
                                  shortstring("_$dll$kernel32$SomeVar"), 0, true, false);
  auto* imports = create<TImportLibWin>();
  // Writes the import library under the name set above and enters it in the module's static
  // libraries, which the assertion below relies on. The imports have to be recorded before this
  // call.
  imports->generate_import_data();
  free_object(imports);
  ASSERT_TRUE(s.module->other_static_libraries->contains_name(s.dir + "libimpprog.a"));

  auto* entry = create<TPECoffObjData>("entry.o");
  entry->create_section(".text", 16, {oso_Data, oso_load, oso_executable}, false);
  // The linker passes this name to ld as the entry of a console program, so the symbol must be
  // global and spelled with the leading underscore.
  entry->define_symbol_here("_mainCRTStartup", AB_GLOBAL, AT_FUNCTION);
  const std::uint8_t load = 0xA1, call = 0xE8, ret = 0xC3;  // mov eax,[slot]; call; call; ret
  entry->write_bytes(&load, 1);
  // The variable is read through the absolute address of its import slot, whereas the calls take a
  // distance relative to the code. Mixing up the two relocation kinds would still link but address
  // the wrong place. One-byte opcodes and four-byte operands add up to 1 + 4 + 1 + 4 + 1 + 4 + 1 =
  // 16 bytes.
  entry->write_relocated_value(0, 4, entry->create_symbol("_$dll$kernel32$SomeVar"), RELOC_ABSOLUTE);
  entry->write_bytes(&call, 1);
  entry->write_relocated_value(0, 4, entry->create_symbol("_$dll$kernel32$ExitProcess"), RELOC_RELATIVE);
  entry->write_bytes(&call, 1);
  entry->write_relocated_value(0, 4, entry->create_symbol("kernel32.dll_index_12"), RELOC_RELATIVE);
  entry->write_bytes(&ret, 1);
  auto* writer = create<tobjectwriter>();
  auto* output = create<TPECoffObjOutput>(writer);
  output->start_object_file(s.dir + "entry.o");
  output->write_object_file(entry);
  // The output was made on top of the writer, so it is freed first; the object data goes last,
  // after it has been written out.
  free_object(output);
  free_object(writer);
  free_object(entry);

  TExternalLinkerWin& linker = s.make_linker();
  linker.object_files->append_string(s.dir + "entry.o");
  linker.static_lib_files->append_string(s.dir + "libimpprog.a");
  // No recording runner exists in this test, so the command is really run and ld creates the
  // executable.
  EXPECT_TRUE(linker.make_executable()) << messages();
  const std::string exe = s.module->executable_file_name;
  const qxc_test::tcommandrun imported = qxc_test::run_command("llvm-readobj-14 --coff-imports " + exe);
  EXPECT_NE(imported.output.find("Name: kernel32.dll"), std::string::npos) << imported.output;
  // The reader prints the name and, in parentheses, the ordinal. The import by ordinal has an
  // empty name, which leaves two blanks before "(12)".
  for (const char* symbol : {"Symbol: ExitProcess (0)", "Symbol:  (12)", "Symbol: SomeVar (0)"})
    EXPECT_NE(imported.output.find(symbol), std::string::npos) << symbol << "\n" << imported.output;
  const qxc_test::tcommandrun headers = qxc_test::run_command("objdump -p " + exe);
  // The lookup entry of the import by ordinal alone: the ordinal with the top bit.
  EXPECT_NE(headers.output.find("8000000c"), std::string::npos) << headers.output;
  EXPECT_NE(headers.output.find("SizeOfStackReserve\t01000000"), std::string::npos) << headers.output;
  EXPECT_NE(headers.output.find("Subsystem\t\t00000003"), std::string::npos) << headers.output;
  // Offset 60 gives the place of the PE signature; 4 bytes of signature and 4 more for the machine
  // and the section count lead to the time stamp, hence the + 8.
  EXPECT_EQ(coff_get32(&win_read(exe)[coff_get32(&win_read(exe)[60]) + 8]), 0u) << "no time stamp";
  active_module = saved_module;
}

// The assemblers that import by directive get one code section and, for
// each imported name, its external and import directives; no tables.
TEST_F(WindowsLinker, ImportSectionsOfTheNasmAssemblerAreDirectivesOnly) {
  twinlinksession s(system_i386_Win32_info);
  // The whole record is copied and put back at the end, although the test changes just the id in
  // it.
  const tasminfo saved_assembler = target_assembler;
  tmodule* saved_module = active_module;
  TAsmData* saved_data = current_asmdata;
  target_assembler.id = as_i386_nasmwin32;
  active_module = s.module;
  const shortstring data_name("PROG");
  // The sections are generated into the lists of the current assembler data, so the test installs
  // an object of its own and frees it before restoring the old pointer.
  current_asmdata = create<TAsmData>(&data_name);
  s.module->record_library_import(shortstring("kernel32.dll"), shortstring("Beep"), shortstring("Beep"), 0, false,
                                  false);
  s.module->record_library_import(shortstring("user32.dll"), shortstring("MessageBeep"), shortstring("MessageBeep"),
                                  0, false, false);
  auto* imports = create<TImportLibWin>();
  imports->generate_import_sections();
  std::vector<std::string> directives;
  std::int32_t sections = 0;
  // Walks the generated list and sorts its items: sections are counted, directives are turned into
  // text, and anything but an alignment is an error, such as the data of an import table.
  for (TLinkedListItem* item = current_asmdata->lists[al_imports]->first; item != nullptr; item = item->next) {
    const auto* listed = static_cast<tai*>(item);
    if (listed->item_kind == ait_section) {
      ++sections;
    } else if (listed->item_kind == ait_directive) {
      const auto* d = static_cast<const tai_directive*>(listed);
      directives.push_back(std::string(d->directive == asd_extern ? "extern " : "import ") + d->directive_text);
    } else {
      EXPECT_EQ(listed->item_kind, ait_align) << "only the section's alignment besides the directives";
    }
  }
  // Two DLLs share this one section; a section for each DLL would give 2 here.
  EXPECT_EQ(sections, 1);
  // For each routine the external declaration comes before its import directive, and the import
  // names the symbol, the DLL and the name inside the DLL.
  EXPECT_EQ(link_joined(directives), link_joined({"extern Beep", "import Beep kernel32.dll Beep", "extern MessageBeep",
                                                  "import MessageBeep user32.dll MessageBeep"}));
  free_object(imports);
  free_object(current_asmdata);
  current_asmdata = saved_data;
  active_module = saved_module;
  target_assembler = saved_assembler;
}

// ---------------------------------------------------------------------------
// The internal linkers' scripts.

// The section layout of every PE image, from the header to the end.
constexpr const char* win_internal_layout_golden = R"(HEADER
EXESECTION .text
  SYMBOL __text_start__
  OBJSECTION .text*
  SYMBOL ___CTOR_LIST__
  SYMBOL __CTOR_LIST__
  LONG -1
  OBJSECTION .ctor*
  LONG 0
  SYMBOL ___DTOR_LIST__
  SYMBOL __DTOR_LIST__
  LONG -1
  OBJSECTION .dtor*
  LONG 0
  SYMBOL etext
ENDEXESECTION
EXESECTION .data
  SYMBOL __data_start__
  OBJSECTION .data*
  OBJSECTION .kzr*
  PROVIDE __tls_index
  LONG 0
  SYMBOL edata
  SYMBOL __data_end__
ENDEXESECTION
EXESECTION .rdata
  SYMBOL ___RUNTIME_PSEUDO_RELOC_LIST__
  SYMBOL __RUNTIME_PSEUDO_RELOC_LIST__
  OBJSECTION .rdata_runtime_pseudo_reloc
  SYMBOL ___RUNTIME_PSEUDO_RELOC_LIST_END__
  SYMBOL __RUNTIME_PSEUDO_RELOC_LIST_END__
  OBJSECTION .rdata*
  OBJSECTION .rodata*
  OBJSECTION .xdata*
ENDEXESECTION
EXESECTION .pdata
  OBJSECTION .pdata*
ENDEXESECTION
EXESECTION .bss
  SYMBOL __bss_start__
  OBJSECTION .bss*
  SYMBOL __bss_end__
ENDEXESECTION
EXESECTION .tls
  SYMBOL ___tls_start__
  OBJSECTION .tls*
  SYMBOL ___tls_end__
ENDEXESECTION
EXESECTION .CRT
  SYMBOL ___crt_xc_start__
  OBJSECTION .CRT$XC*
  SYMBOL ___crt_xc_end__
  SYMBOL ___crt_xi_start__
  OBJSECTION .CRT$XI*
  SYMBOL ___crt_xi_end__
  SYMBOL ___crt_xl_start__
  OBJSECTION .CRT$XL*
  PROVIDE ___crt_xl_end__
  LONG 0
  SYMBOL ___crt_xp_start__
  OBJSECTION .CRT$XP*
  SYMBOL ___crt_xp_end__
  SYMBOL ___crt_xt_start__
  OBJSECTION .CRT$XT*
  SYMBOL ___crt_xt_end__
ENDEXESECTION
EXESECTION .idata
  OBJSECTION .idata$2*
  OBJSECTION .idata$3*
  ZEROS 20
  OBJSECTION .idata$4*
  SYMBOL __IAT_start__
  OBJSECTION .idata$5*
  SYMBOL __IAT_end__
  OBJSECTION .idata$6*
  OBJSECTION .idata$7*
ENDEXESECTION
EXESECTION .edata
  OBJSECTION .edata*
ENDEXESECTION
EXESECTION .rsrc
  OBJSECTION .rsrc*
ENDEXESECTION
EXESECTION .reloc
  OBJSECTION .reloc*
ENDEXESECTION
EXESECTION .gnu_debuglink
  OBJSECTION .gnu_debuglink*
ENDEXESECTION
EXESECTION .debug_aranges
  OBJSECTION .debug_aranges*
ENDEXESECTION
EXESECTION .debug_pubnames
  OBJSECTION .debug_pubnames*
ENDEXESECTION
EXESECTION .debug_info
  OBJSECTION .debug_info*
ENDEXESECTION
EXESECTION .debug_abbrev
  OBJSECTION .debug_abbrev*
ENDEXESECTION
EXESECTION .debug_line
  OBJSECTION .debug_line*
ENDEXESECTION
EXESECTION .debug_frame
  OBJSECTION .debug_frame*
ENDEXESECTION
EXESECTION .debug_str
  OBJSECTION .debug_str*
ENDEXESECTION
EXESECTION .debug_loc
  OBJSECTION .debug_loc*
ENDEXESECTION
EXESECTION .debug_macinfo
  OBJSECTION .debug_macinfo*
ENDEXESECTION
EXESECTION .debug_weaknames
  OBJSECTION .debug_weaknames*
ENDEXESECTION
EXESECTION .debug_funcnames
  OBJSECTION .debug_funcnames*
ENDEXESECTION
EXESECTION .debug_typenames
  OBJSECTION .debug_typenames*
ENDEXESECTION
EXESECTION .debug_varnames
  OBJSECTION .debug_varnames*
ENDEXESECTION
EXESECTION .debug_ranges
  OBJSECTION .debug_ranges*
ENDEXESECTION
EXESECTION .stab
  OBJSECTION .stab
ENDEXESECTION
EXESECTION .stabstr
  OBJSECTION .stabstr
ENDEXESECTION
STABS
SYMBOLS
)";

// Copies the linker's script into plain strings, in script order. The links of the list have the
// base type, hence the cast on every step; an empty script gives an empty vector.
std::vector<std::string> win_script_lines(const TInternalLinker& linker) {
  std::vector<std::string> lines;
  for (const TCmdStrListItem* item = linker.link_script->first_item(); item != nullptr;
       item = static_cast<const TCmdStrListItem*>(item->next))
    lines.push_back(item->str);
  return lines;
}

// The lines before the section layout.
std::vector<std::string> win_script_head(const TInternalLinker& linker) {
  std::vector<std::string> lines = win_script_lines(linker);
  std::size_t header = 0;
  while (header < lines.size() && lines[header] != "HEADER") ++header;
  // Cuts the list at the "HEADER" line, which is dropped too. If there is no such line, the index
  // has run to the end and the whole script is returned.
  lines.resize(header);
  return lines;
}

using twininternalsession = tlinksession<TInternalLinkerWin>;
using tnativentinternalsession = tlinksession<TInternalLinkerNativeNT>;

// A console program: its objects and libraries, each shared library
// through its import library, the entry point and the default image base,
// then the layout; the default becomes the setting, but no given base.
TEST_F(WindowsLinker, TheInternalScriptOfAConsoleProgram) {
  twinsettings saved;
  twininternalsession s(system_i386_Win32_info);
  library_search_path->add_one_directory(s.dir + "lib/", false);
  // The shared library is added below as "kernel32" and has to be found as libkernel32.a in the
  // search directory; without this file the script would report an error for it.
  const std::string import_library = s.write("lib/libkernel32.a");
  // Zero and not given: the linker has to choose the base itself. Both are set explicitly because
  // an earlier script may have left its default in image_base.
  image_base = 0;
  image_base_given = false;
  app_type = app_cui;
  TInternalLinkerWin& linker = s.make_linker();
  // The directory has a blank, so the script line has to quote this path. The libraries' paths are
  // expected without quotes.
  const std::string object = s.write("my dir/prog.o");
  linker.object_files->append_string(object);
  linker.static_lib_files->append_string(s.dir + "libimpprog.a");
  linker.shared_lib_files->append_string("kernel32");
  linker.set_default_script();
  // The complete script is compared, so the order counts: objects, static libraries, import
  // libraries, entry, base, then the layout, which must follow without a line between.
  EXPECT_EQ(link_joined(win_script_lines(linker)),
            link_joined({"READOBJECT \"" + object + "\"", "READSTATICLIBRARY " + s.dir + "libimpprog.a",
                         "READSTATICLIBRARY " + import_library, "ENTRYNAME _mainCRTStartup",
                         "IMAGEBASE $00400000"}) +
                win_internal_layout_golden);
  EXPECT_EQ(messages(), "");
  EXPECT_EQ(image_base, 0x400000u);
  // The chosen default is stored in image_base, but it must not pass for a choice of the user, so
  // the flag stays false.
  EXPECT_FALSE(image_base_given);
}

// The entry point, the library lines and the image base of each kind of
// image of the two internal linkers.
TEST_F(WindowsLinker, TheInternalScriptsNameTheEntryAndBaseOfEachKindOfImage) {
  struct variant {
    const char* what;
    const tsysteminfo* target;
    bool library;
    tapptype app;
    std::uint64_t given_base;  // 0: none given
    // The lines expected before "HEADER". No objects or libraries are added in this test, so
    // nothing but the kind of image, the entry and the base can appear.
    std::vector<std::string> head;
  };
  // The default base is $00400000 for programs, $00010000 for WinCE programs and $10000000 for
  // libraries; a given base is taken as it is, filled up to eight digits. The Windows linker
  // writes ISSHAREDLIBRARY twice, the native one once. For a native library the application type
  // decides between driver and DLL entry.
  const std::vector<variant> variants = {
      {"console program", &system_i386_Win32_info, false, app_cui, 0,
       {"ENTRYNAME _mainCRTStartup", "IMAGEBASE $00400000"}},
      {"gui program", &system_i386_Win32_info, false, app_gui, 0,
       {"ENTRYNAME _WinMainCRTStartup", "IMAGEBASE $00400000"}},
      {"console dll", &system_i386_Win32_info, true, app_cui, 0,
       {"ISSHAREDLIBRARY", "ISSHAREDLIBRARY", "ENTRYNAME _DLLMainCRTStartup", "IMAGEBASE $10000000"}},
      {"gui dll", &system_i386_Win32_info, true, app_gui, 0,
       {"ISSHAREDLIBRARY", "ISSHAREDLIBRARY", "ENTRYNAME _DLLWinMainCRTStartup", "IMAGEBASE $10000000"}},
      {"wince program", &system_i386_wince_info, false, app_cui, 0,
       {"ENTRYNAME _mainCRTStartup", "IMAGEBASE $00010000"}},
      {"wince dll", &system_i386_wince_info, true, app_cui, 0,
       {"ISSHAREDLIBRARY", "ISSHAREDLIBRARY", "ENTRYNAME _DLLMainCRTStartup", "IMAGEBASE $10000000"}},
      {"program with a given base", &system_i386_Win32_info, false, app_cui, 0xABCDE000,
       {"ENTRYNAME _mainCRTStartup", "IMAGEBASE $ABCDE000"}},
      {"dll with a given small base", &system_i386_Win32_info, true, app_cui, 0x1000,
       {"ISSHAREDLIBRARY", "ISSHAREDLIBRARY", "ENTRYNAME _DLLMainCRTStartup", "IMAGEBASE $00001000"}},
      {"native program", &system_i386_nativent_info, false, app_native, 0,
       {"ENTRYNAME _NtProcessStartup", "IMAGEBASE $00400000"}},
      {"native driver", &system_i386_nativent_info, true, app_native, 0,
       {"ISSHAREDLIBRARY", "ENTRYNAME _NtDriverEntry", "IMAGEBASE $10000000"}},
      {"native dll", &system_i386_nativent_info, true, app_cui, 0,
       {"ISSHAREDLIBRARY", "ENTRYNAME _DLLMainStartup", "IMAGEBASE $10000000"}},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    twinsettings saved;
    app_type = v.app;
    // Reset for each row, since writing a script stores the default it chose; a value left over
    // from the row before could hide a wrong default.
    image_base = v.given_base;
    image_base_given = v.given_base != 0;
    // Takes the common base class so that both linkers go through the same checks. The library
    // flag has to be set before the script is made, because the entry, the base and the
    // ISSHAREDLIBRARY lines depend on it.
    const auto check = [&v](TInternalLinker& linker) {
      linker.is_shared_library = v.library;
      linker.set_default_script();
      EXPECT_EQ(link_joined(win_script_head(linker)), link_joined(v.head));
      EXPECT_EQ(image_base_given, v.given_base != 0);
      EXPECT_EQ(messages(), "");
    };
    // The session type fixes the class of the linker it makes, so the choice needs two branches;
    // each keeps its session alive until the checks are done.
    if (v.target == &system_i386_nativent_info) {
      tnativentinternalsession s(*v.target);
      check(s.make_linker());
    } else {
      twininternalsession s(*v.target);
      check(s.make_linker());
    }
  }
}

// A shared library without its import library is an error, the rest of
// the script is written; a base that the 32-bit header cannot hold ends
// the link before the script has an image base.
TEST_F(WindowsLinker, TheInternalScriptRefusesWhatItCannotLink) {
  {
    twinsettings saved;
    twininternalsession s(system_i386_Win32_info);
    image_base_given = false;
    TInternalLinkerWin& linker = s.make_linker();
    // No import library for user32 is written in this session, so the search for it has to fail.
    linker.shared_lib_files->append_string("user32");
    linker.set_default_script();
    EXPECT_EQ(messages(), "9043 ");
    // The missing library gives one error but does not stop the script: it still reaches the last
    // line of the layout.
    EXPECT_EQ(win_script_lines(linker).back(), "SYMBOLS");
  }
  {
    twinsettings saved;
    twininternalsession s(system_i386_Win32_info);
    // Needs 33 bits. Cut to 32 bits it would be 0x00400000, the usual base of a program, so a
    // silent truncation would look like a valid link.
    image_base = 0x100400000;
    image_base_given = true;
    TInternalLinkerWin& linker = s.make_linker();
    EXPECT_THROW(linker.set_default_script(), ECompilerAbort);
    EXPECT_EQ(messages(), "9200 ");
    // The search uses the text that an unchecked base would have produced; finding none shows that
    // the check comes before the line is added.
    EXPECT_EQ(linker.link_script->find_string("IMAGEBASE $100400000"), nullptr);
  }
}

}  // namespace
}  // namespace qxc
#endif
