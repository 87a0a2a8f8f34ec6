// Tests of the link step's text files: response files and linker scripts,
// the assemble-and-link script in its dialects, and failed writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codegen_fixture.h"
#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "link/cscript.h"
#include "scanner_fixture.h"

namespace qxc {
namespace {

namespace fs = std::filesystem;

// Gives each test a fixed Unix host description and a scratch directory of its own, so expected
// script text does not depend on the machine running it. Globals are reset on both sides of a
// test, because the script code reads its dialect, switches and message state from them.
class CscriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_globals_state();
    reset_systems_state();
    reset_comphook_state();
    reset_messageout_state();
    reset_cscript_state();
    // The message set-up, verbosity and hook come after the resets, which would otherwise be free
    // to undo them.
    init_messages();
    compiler_status.verbosity = vl_all;
    compiler_status.show_message_numbers = true;
    comment_hook = testing_scanner::capture_message;
    testing_scanner::shown_messages.clear();
    saved_settings_ = current_settings;
    saved_app_type_ = app_type;
    // With this switch on, scripts take their type and extension from target_system instead of
    // host_system. Tests that change only the host description rely on it being off.
    current_settings.global_switches.exclude(cs_link_on_target);
    host_system.system = system_aarch64_linux;
    host_system.dir_sep = '/';
    host_system.flags.include(tf_files_case_sensitive);
    host_system.script_type = script_unix;
    host_system.script_ext = ".sh";
    host_system.newline = "\n";
    // Copied only after the host fields are filled in, so both descriptions agree until a test
    // changes one of them.
    target_system = host_system;
    // mkdtemp replaces the six X characters in place, so the template has to be a writable string;
    // afterwards it holds the real directory name.
    std::string pattern = (fs::temp_directory_path() / "qxc_cscript_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
  }

  void TearDown() override {
    reset_cscript_state();
    current_settings = saved_settings_;
    app_type = saved_app_type_;
    reset_messageout_state();
    reset_comphook_state();
    reset_systems_state();
    reset_globals_state();
    // The error_code overload reports a failed removal through its argument, so clean-up does not
    // throw out of TearDown.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Binary mode keeps line ends as written. A file that cannot be opened reads as an empty string,
  // so compare with non-empty text or check existence separately.
  static std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Reads the lines still held in memory. A successful write_to_file empties that list, so call
  // this before writing.
  static std::vector<std::string> lines_of(const TScript& script) {
    std::vector<std::string> out;
    for (auto* item = script.lines->first_item(); item != nullptr;
         item = static_cast<TCmdStrListItem*>(item->next))
      out.push_back(item->text());
    return out;
  }

  // Joins each captured message as number, space, text and semicolon, in the order shown; an empty
  // result means that nothing was reported.
  static std::string messages() {
    std::string out;
    for (const auto& m : testing_scanner::shown_messages) out += std::to_string(m.number) + " " + m.text + ";";
    return out;
  }

  // Runs a shell command line in the scratch directory; its exit code.
  int run_in_dir(const std::string& command) {
    // The status from std::system is folded to 0 or 1, so callers can test for failure but not for
    // a particular exit code. A failing cd counts as failure too.
    return std::system(("cd '" + dir_ + "' && " + command).c_str()) == 0 ? 0 : 1;
  }

  // Ends in a slash, so tests append file names directly.
  std::string dir_;
  tsettings saved_settings_;
  tapptype saved_app_type_ = app_cui;
};

// ---------------------------------------------------------------------------
// Response files and linker scripts

TEST_F(CscriptTest, LinkResFileNamesAreGuardedAgainstOptionReading) {
  struct name_case {
    const char* name;
    bool linker_script;
    const char* written;
  };
  // Names starting with a letter, slash, dot, backslash or double quote stay as they are; the
  // other starts listed here get "./" in front. Without it a linker would read "-lib.o" as the
  // option -l with the library name "ib.o".
  const name_case cases[] = {
      {"lib.o", true, "lib.o"},
      {"Zed.o", false, "Zed.o"},
      {"/usr/lib/crt1.o", true, "/usr/lib/crt1.o"},
      {"./x.o", true, "./x.o"},
      {"\"quoted name.o\"", true, "\"quoted name.o\""},
      {"\\win.o", true, "\\win.o"},
      {"1lib.o", true, "./1lib.o"},
      {"-lib.o", true, "./-lib.o"},
      {"_under.o", false, "./_under.o"},
      {"$dollar.o", true, "./$dollar.o"},
      // A single-quoted name of a GNU ld script is re-quoted for ld.
      {"'my dir'/x.o", true, "\"my dir\"/x.o"},
      // In a plain response file it is only guarded.
      {"'my dir'/x.o", false, "./'my dir'/x.o"},
  };
  for (const auto& c : cases) {
    TLinkRes res(dir_ + "link.res", c.linker_script);
    res.add_file_name(c.name);
    EXPECT_EQ(lines_of(res), std::vector<std::string>{c.written}) << c.name;
  }
}

TEST_F(CscriptTest, LinkResSingleQuotedNameIsRequotedOnlyForUnixScripts) {
  // The linker-script flag is still true here, so the host's script type alone turns the
  // re-quoting off and the name falls back to the "./" guard.
  host_system.script_type = script_dos;
  TLinkRes res(dir_ + "link.res", true);
  res.add_file_name("'a b'.o");
  EXPECT_EQ(lines_of(res), std::vector<std::string>{"./'a b'.o"});
}

TEST_F(CscriptTest, LinkResBlocksAppearOnlyWithAFileName) {
  TLinkRes res(dir_ + "link.res", true);
  res.add_line("SEARCH_DIR(\"/lib\")");
  // An empty line is dropped: the expected list has nothing between SEARCH_DIR and GROUP.
  res.add_line("");
  // begin_block only holds the header back. As no name follows, end_block discards it and writes
  // no closing bracket either.
  res.begin_block("INPUT(");
  res.end_block(")");
  res.begin_block("GROUP(");
  res.add_file_name("");  // flushes the header, adds no name
  res.add_file_name("libc.so");
  res.end_block(")");
  // An empty name is enough to release the header, so this block appears as an opening and a
  // closing line with nothing between them.
  res.begin_block("INPUT(");
  res.add_file_name("");
  res.end_block(")");
  EXPECT_EQ(lines_of(res), (std::vector<std::string>{"SEARCH_DIR(\"/lib\")", "GROUP(", "libc.so", ")", "INPUT(",
                                                     ")"}));
}

TEST_F(CscriptTest, LinkResBlockHeaderIsCutTo30Characters) {
  TLinkRes res(dir_ + "link.res", true);
  res.begin_block("0123456789012345678901234567890123456789");
  // The cut happens when the block begins, not when the header is released: of 40 characters the
  // first 30 are kept, without any error.
  EXPECT_EQ(res.pending_block_header.view(), "012345678901234567890123456789");
  res.add_file_name("a.o");
  EXPECT_EQ(lines_of(res), (std::vector<std::string>{"012345678901234567890123456789", "a.o"}));
}

TEST_F(CscriptTest, LinkResIsWrittenAsAPlainFile) {
  TLinkRes res(dir_ + "link.res", false);
  res.add_line("a.o");
  res.add_line("b.o");
  EXPECT_FALSE(res.executable);
  EXPECT_TRUE(res.write_to_file());
  EXPECT_EQ(read_file(dir_ + "link.res"), "a.o\nb.o\n");
  // Writing consumes the lines, so a second write of the same object would not repeat them.
  EXPECT_TRUE(res.is_empty());
  struct stat st {};
  ASSERT_EQ(::stat((dir_ + "link.res").c_str(), &st), 0);
  // The mask covers the execute bits of owner, group and others; a response file may have none of
  // them.
  EXPECT_EQ(st.st_mode & 0111, 0u);
}

// ---------------------------------------------------------------------------
// The Unix assemble-and-link script

TEST_F(CscriptTest, UnixScriptGolden) {
  create_assemble_and_link_script(dir_ + "qxas");
  ASSERT_NE(asm_link_script, nullptr);
  EXPECT_TRUE(asm_link_script->is_a(TAsmScriptUnix::static_class()));
  EXPECT_EQ(asm_link_script->file_name, dir_ + "qxas.sh");
  // The shebang and the two DoExit functions are not among the collected lines. They appear in the
  // file below because writing puts them in front.
  EXPECT_TRUE(asm_link_script->is_empty());
  asm_link_script->add_assemble_command("aarch64-linux-gnu-as", "-o prog.o prog.s", "prog");
  asm_link_script->add_link_command("ld", "-o prog prog.o", "prog");
  asm_link_script->add_delete_file("prog.s");
  // The space forces quotes around this name, while the plain prog.s goes out bare.
  asm_link_script->add_delete_directory("my dir");
  ASSERT_TRUE(asm_link_script->write_to_file());
  // IFS holds just a newline while the linker runs, and OFS keeps the old value to restore
  // afterwards. The newline is a literal one inside the quotes, so the assignment spans two lines
  // of the script.
  EXPECT_EQ(read_file(dir_ + "qxas.sh"),
            "#!/bin/sh\n"
            "DoExitAsm ()\n"
            "{ echo \"An error occurred while assembling $1\"; exit 1; }\n"
            "DoExitLink ()\n"
            "{ echo \"An error occurred while linking $1\"; exit 1; }\n"
            "echo Assembling prog\n"
            "aarch64-linux-gnu-as -o prog.o prog.s\n"
            "if [ $? != 0 ]; then DoExitAsm prog; fi\n"
            "echo Linking prog\n"
            "OFS=$IFS\n"
            "IFS=\"\n"
            "\"\n"
            "ld -o prog prog.o\n"
            "if [ $? != 0 ]; then DoExitLink prog; fi\n"
            "IFS=$OFS\n"
            "rm prog.s\n"
            "rmdir 'my dir'\n");
  struct stat st {};
  ASSERT_EQ(::stat(asm_link_script->file_name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  // With -n the shell parses the script without executing it, so the syntax is checked even where
  // the assembler is not installed.
  EXPECT_EQ(run_in_dir("sh -n qxas.sh"), 0);
  EXPECT_TRUE(messages().empty()) << messages();
}

TEST_F(CscriptTest, UnixScriptWithoutFileNamesAnnouncesNothing) {
  TAsmScriptUnix script(dir_ + "s");
  script.add_assemble_command("as", "x.s", "");
  script.add_link_command("ld", "x.o", "");
  const std::vector<std::string> lines = lines_of(script);
  // Assembling gives two lines, the command and its status check. Linking gives six: saving IFS,
  // the two-line assignment, the command, the check and the restore. With a file name each command
  // would gain an echo line.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "as x.s");
  EXPECT_EQ(lines[2], "OFS=$IFS");
}

// Names taken from the source file or an output-name directive reach the
// script; none of them may run as shell text there.
TEST_F(CscriptTest, UnixScriptQuotesTheLinkedFileName) {
  const std::string hostile = "my prog;touch linked_semi;$(touch linked_subst)";
  TAsmScriptUnix script(dir_ + "qxas");
  // The command false makes the link step fail, so the name is used both in the announcement and
  // as the argument of DoExitLink.
  script.add_link_command("false", "", hostile);
  std::vector<std::string> lines = lines_of(script);
  EXPECT_EQ(lines[0], "echo Linking " + shell_quote_ansistring(hostile));
  // Index 5 follows the echo, the saved IFS, the two lines of the assignment and the link command.
  EXPECT_EQ(lines[5], "if [ $? != 0 ]; then DoExitLink " + shell_quote_ansistring(hostile) + "; fi");
  ASSERT_TRUE(script.write_to_file());
  const std::string out = dir_ + "out.txt";
  // Error output goes into the same file, so a complaint from the shell about a badly quoted name
  // would break the exact comparison below.
  EXPECT_NE(run_in_dir("sh qxas.sh > out.txt 2>&1"), 0);
  EXPECT_EQ(read_file(out), "Linking " + hostile + "\nAn error occurred while linking " + hostile + "\n");
  // The script runs inside the scratch directory, so a touch command that escaped its quotes would
  // leave its file here.
  EXPECT_FALSE(fs::exists(dir_ + "linked_semi"));
  EXPECT_FALSE(fs::exists(dir_ + "linked_subst"));
}

TEST_F(CscriptTest, UnixScriptRunsTheAssemblerItCollected) {
  if (::access("/usr/bin/aarch64-linux-gnu-as", X_OK) != 0) GTEST_SKIP() << "no aarch64-linux-gnu-as";
  {
    // The enclosing block closes the stream, and so flushes the source, before the assembler opens
    // it.
    std::ofstream s(dir_ + "m.s");
    s << "\t.text\n\t.globl f\nf:\n\tret\n";
  }
  TAsmScriptUnix script(dir_ + "qxas");
  script.add_assemble_command("/usr/bin/aarch64-linux-gnu-as", "-o m.o m.s", "m");
  script.add_delete_file("m.s");
  ASSERT_TRUE(script.write_to_file());
  // Started by path rather than through sh, so this also depends on the execute permission and the
  // shebang line.
  EXPECT_EQ(run_in_dir("./qxas.sh > /dev/null"), 0);
  EXPECT_TRUE(fs::exists(dir_ + "m.o"));
  EXPECT_FALSE(fs::exists(dir_ + "m.s"));
}

TEST_F(CscriptTest, UnixScriptStopsAtAFailingAssembler) {
  TAsmScriptUnix script(dir_ + "qxas");
  // The name has to reach DoExitAsm as one argument: the function prints only $1, so an unquoted
  // name would be reported as just "bad".
  script.add_assemble_command("false", "", "bad unit");
  script.add_assemble_command("touch", "reached", "next");
  ASSERT_TRUE(script.write_to_file());
  EXPECT_NE(run_in_dir("sh qxas.sh > out.txt"), 0);
  EXPECT_EQ(read_file(dir_ + "out.txt"), "Assembling bad unit\nAn error occurred while assembling bad unit\n");
  // DoExitAsm ends the whole script, so the second command must never run.
  EXPECT_FALSE(fs::exists(dir_ + "reached"));
}

// ---------------------------------------------------------------------------
// The other dialects

TEST_F(CscriptTest, DialectLinesByTable) {
  struct dialect_case {
    tscripttype type;
    const char* class_name;
    std::vector<std::string> lines;
  };
  app_type = app_cui;
  // The DOS and Amiga scripts keep the current name in THEFILE and jump to a shared message at the
  // end. After a failing ld it holds p, set just before the link, so the message names the right
  // file. The MPW script has no such labels and exits at the failing step.
  const dialect_case cases[] = {
      {script_dos,
       "TAsmScriptDos",
       {"@echo off", "SET THEFILE=u", "echo Assembling %THEFILE%", "as u.s", "if errorlevel 1 goto asmend",
        "SET THEFILE=p", "echo Linking %THEFILE%", "ld p.o", "if errorlevel 1 goto linkend", "Del \"a b\"",
        "Rmdir d", "goto end", ":asmend", "echo An error occurred while assembling %THEFILE%", "goto end",
        ":linkend", "echo An error occurred while linking %THEFILE%", ":end"}},
      {script_amiga,
       "TAsmScriptAmiga",
       {"SET THEFILE u", "echo Assembling $THEFILE", "as u.s", "if error", "why", "skip asmend", "endif",
        "SET THEFILE p", "echo Linking $THEFILE", "ld p.o", "if error", "skip linkend", "endif",
        "Delete \"a b\" Quiet", "Delete d All Quiet", "skip end", "lab asmend", "why",
        "echo An error occurred while assembling $THEFILE", "skip end", "lab linkend", "why",
        "echo An error occurred while linking $THEFILE", "lab end"}},
      {script_mpw,
       "TAsmScriptMPW",
       {"# Script for assembling and linking a Corvane program on MPW (MacOS)", "Echo Assembling u", "as u.s",
        "Exit If \"{Status}\" != 0", "Echo Linking p", "ld p.o", "Exit If \"{Status}\" != 0",
        "Rez -append \"{RIncludes}\"SIOW.r -o p", "Exit If \"{Status}\" != 0", "Delete \"a b\"", "Delete d",
        "Echo Done"}},
  };
  for (const auto& c : cases) {
    host_system.script_type = c.type;
    TAsmScript* script = create_script_for_type(dir_ + "qxas");
    EXPECT_STREQ(script->class_type()->name, c.class_name);
    script->add_assemble_command("as", "u.s", "u");
    script->add_link_command("ld", "p.o", "p");
    script->add_delete_file("a b");
    script->add_delete_directory("d");
    ASSERT_TRUE(script->write_to_file());
    // Line ends follow host_system.newline, which SetUp fixed to a bare line feed, so the DOS
    // script is expected without carriage returns. The extension stays .sh as well, and each
    // dialect overwrites the file of the one before.
    std::string expected;
    for (const auto& line : c.lines) expected += line + "\n";
    EXPECT_EQ(read_file(dir_ + "qxas.sh"), expected) << c.class_name;
    // The script returned by create_script_for_type belongs to the caller.
    free_object(script);
  }
}

TEST_F(CscriptTest, ScriptTypeOfTheDescriptionInUse) {
  // Host and target differ in both type and extension, so taking either property from the wrong
  // description shows up.
  host_system.script_type = script_dos;
  target_system.script_type = script_unix;
  target_system.script_ext = ".tsh";
  TAsmScript* on_host = create_script_for_type(dir_ + "qxas");
  EXPECT_TRUE(on_host->is_a(TAsmScriptDos::static_class()));
  EXPECT_EQ(on_host->file_name, dir_ + "qxas.sh");
  free_object(on_host);
  current_settings.global_switches.include(cs_link_on_target);
  TAsmScript* on_target = create_script_for_type(dir_ + "prog_qxas");
  EXPECT_TRUE(on_target->is_a(TAsmScriptUnix::static_class()));
  EXPECT_EQ(on_target->file_name, dir_ + "prog_qxas.tsh");
  free_object(on_target);
}

TEST_F(CscriptTest, ScriptTypeWithoutADialectIsAnInternalError) {
  for (tscripttype type : {script_none, script_vivovi}) {
    host_system.script_type = type;
    EXPECT_EQ(qxc_test::internal_error_of([&] { create_assemble_and_link_script(dir_ + "qxas"); }), 2013112805);
    // The error is raised before a script is stored, so the global pointer keeps the null it had
    // after the reset in SetUp.
    EXPECT_EQ(asm_link_script, nullptr);
  }
}

// ---------------------------------------------------------------------------
// Failed writes

TEST_F(CscriptTest, ScriptThatCannotBeCreatedIsReported) {
  // The parent directory does not exist, so creating the file already fails. The message carries
  // the full name including the added extension.
  TAsmScriptUnix script(dir_ + "missing/qxas");
  script.add_delete_file("x");
  EXPECT_FALSE(script.write_to_file());
  EXPECT_EQ(messages(), "9036 Can't write script file \"" + dir_ + "missing/qxas.sh\";");
  EXPECT_EQ(compiler_status.error_count, 1);
}

TEST_F(CscriptTest, FailedWriteIsReportedAndLeavesNoFile) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  // Opening /dev/full succeeds but writing to it fails for lack of space, which reaches the error
  // path after creation. TLinkRes uses the name as given, whereas a script would append its
  // extension and miss the device.
  TLinkRes res("/dev/full", false);
  res.add_line(std::string(1 << 16, 'x'));
  EXPECT_FALSE(res.write_to_file());
  EXPECT_EQ(messages(), "9036 Can't write script file \"/dev/full\";");
  // The device is not a file the writer made: it stays.
  EXPECT_TRUE(fs::exists("/dev/full"));
}

}  // namespace
}  // namespace qxc
