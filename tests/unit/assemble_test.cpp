// Tests of the assembler driver: the buffered output, the command line and
// the triplet, running the external assembler (directly, through a pipe, or
// as script lines when it is missing), smartlink piece names, the writers'
// comment and real-constant helpers, and the module entry.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codegen/aasmtai.h"
#include "codegen_fixture.h"
#include "driver/comphook.h"
#include "driver/finput.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "link/cscript.h"
#include "modules/fmodule.h"
#include "output/assemble.h"
#include "recording_tool_runner.h"

namespace qxc {
namespace {

namespace fs = std::filesystem;
using qxc_test::internal_error_of;

// One numbered message, split by asmdrv_capture into its number and the text behind it, so that
// tests can compare the two separately.
struct asmdrv_message {
  std::int32_t number;
  std::string text;
};
// Kept outside the fixture because the hook that fills it is a free function. SetUp empties it,
// and some tests clear it between steps to look at later messages alone.
std::vector<asmdrv_message> asmdrv_messages;
std::vector<std::string> asmdrv_comments;

// Splits "(9009) Assembling demo" at ") ": the bracket is at 5, so the four characters from 1 give
// 9009 and the text starts at 7. Leading zeros do no harm, since atoi reads decimal. The split
// depends on show_message_numbers, which SetUp turns on; a text without a number goes to the
// comments.
bool asmdrv_capture(std::uint32_t /*level*/, const std::string& text) {
  const std::size_t close = text.find(") ");
  if (!text.empty() && text[0] == '(' && close != std::string::npos)
    asmdrv_messages.push_back({std::atoi(text.substr(1, close - 1).c_str()), text.substr(close + 2)});
  else
    asmdrv_comments.push_back(text);
  return false;
}

// A back end that writes a given text as its assembler file.
class asmdrv_textassembler : public TExternalAssembler {
  QXC_CLASS(asmdrv_textassembler, TExternalAssembler)

  using TExternalAssembler::TExternalAssembler;
  // The text is handed to the writer before the error is raised, so a failure comes when the
  // output is already open and holds bytes.
  void write_assembler_file() override {
    writer->write_long_text(text);
    if (fail_while_writing) report_internal_error(2027010139);
  }

  std::string text;
  bool fail_while_writing = false;
};

// A script that keeps its lines as they are added.
class asmdrv_recordingscript : public TAsmScript {
  QXC_CLASS(asmdrv_recordingscript, TAsmScript)

  using TAsmScript::TAsmScript;
  // Joins the three parts with bars into one string, so that a test can compare a whole script
  // line, and the order of lines, as plain text.
  void add_assemble_command(const std::string& command, const std::string& options,
                            const std::string& name) override {
    recorded.push_back("assemble " + command + " | " + options + " | " + name);
  }
  void add_link_command(const std::string&, const std::string&, const std::string&) override {}
  void add_delete_file(const std::string& name) override { recorded.push_back("delete " + name); }
  void add_delete_directory(const std::string&) override {}

  std::vector<std::string> recorded;
};

// Gives each test a scratch directory, a fixed host and target, and an assembler description whose
// program is a small shell script. Global settings are saved in SetUp and put back in TearDown,
// because the driver itself changes some of them, such as cs_asm_extern.
class AssemblerDriverTest : public ::testing::Test {
 protected:
  // The resets come before the assignments, so that the values set here are the ones in force when
  // the test runs.
  void SetUp() override {
    reset_systems_state();
    reset_comphook_state();
    reset_messageout_state();
    reset_assemble_state();
    init_messages();
    saved_settings_ = current_settings;
    saved_initial_ = initial_settings;
    saved_utilities_ = utilities_directory;
    saved_extra_ = assembler_extra_options;
    saved_prefix_ = cross_tool_prefix;
    compiler_status.verbosity = vl_all;
    // asmdrv_capture recognises a message by its number in brackets. Without this setting
    // message_given would find nothing.
    compiler_status.show_message_numbers = true;
    comment_hook = asmdrv_capture;
    asmdrv_messages.clear();
    asmdrv_comments.clear();
    // Starting from empty sets means that a test sees the effect of just the switches it turns on
    // itself.
    current_settings.global_switches = tglobalswitches();
    current_settings.module_switches = tmoduleswitches();
    cross_tool_prefix.clear();
    assembler_extra_options.clear();

    // Fixed values instead of the real machine's, so that file extensions, line endings and byte
    // order in the expected texts hold wherever the tests run.
    host_system.system = system_aarch64_linux;
    host_system.dir_sep = '/';
    host_system.newline = "\n";
    host_system.flags.include(tf_files_case_sensitive);
    host_system.script_type = script_unix;
    host_system.asm_ext = ".s";
    host_system.obj_ext = ".o";
    host_system.smartlink_ext = ".sl";
    host_system.unit_ext = ".qxu";
    host_system.endian = endian_little;
    // Copied once the host is complete. Tests then change target_system alone, which shows whether
    // the driver asks the host or the target.
    target_system = host_system;

    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array. The
    // slash added behind it lets tests form file names by plain concatenation.
    char pattern[] = "/tmp/qxc_assemble_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = std::string(pattern) + "/";
    // The search for the assembler looks here, so fakeas is found once install_fake_assembler has
    // written it.
    utilities_directory = dir_;

    info_ = tasminfo{as_gas, "AS", "fakeas", "-o $OBJ $EXTRAOPT $ASM", tsystemset(), tasmflagset{af_needar},
                     ".L", "// ", '$'};
  }

  // The back end goes first, while the global state it was made under still stands. The script
  // pointer is cleared before the script is freed, so the global does not point at a dead object.
  void TearDown() override {
    free_object(back_end_);
    back_end_ = nullptr;
    asm_link_script = nullptr;
    free_object(script_);
    current_settings = saved_settings_;
    initial_settings = saved_initial_;
    utilities_directory = saved_utilities_;
    assembler_extra_options = saved_extra_;
    cross_tool_prefix = saved_prefix_;
    reset_assemble_state();
    reset_messageout_state();
    reset_comphook_state();
    reset_systems_state();
    // The environment belongs to the process, so an exit code set by one test would otherwise make
    // the fake assembler fail in the next.
    unsetenv("QXC_FAKEAS_EXIT");
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // The fake assembler: writes its arguments, one a line, to "args" and
  // copies its input (the file after the options, or standard input) to
  // the file after -o; exits with $QXC_FAKEAS_EXIT.
  void install_fake_assembler(bool executable = true) {
    std::ofstream out(dir_ + "fakeas");
    out << "#!/bin/sh\n"
        << "printf '%s\\n' \"$@\" > '" << dir_ << "args'\n"
        << "obj=''; src=''\n"
        << "while [ $# -gt 0 ]; do case \"$1\" in -o) obj=\"$2\"; shift 2;; *) src=\"$1\"; shift;; esac; done\n"
        << "if [ -n \"$src\" ]; then cat \"$src\" > \"$obj\"; else cat > \"$obj\"; fi\n"
        << "exit ${QXC_FAKEAS_EXIT:-0}\n";
    // Closing writes out the buffered script before it can run, and Linux refuses to execute a
    // file still open for writing. Mode 0644 gives a file that the search finds but that cannot be
    // started.
    out.close();
    ::chmod((dir_ + "fakeas").c_str(), executable ? 0755 : 0644);
  }

  // A back end for module "demo" whose files are named after `base` in
  // the scratch directory.
  asmdrv_textassembler* make_back_end(const std::string& base, bool smart = false) {
    // back_end_ is overwritten, so a test that wants a second back end has to free the first one
    // before calling this again.
    back_end_ = create<asmdrv_textassembler>(info_, smart);
    back_end_->asm_file_name = dir_ + base + ".s";
    back_end_->obj_file_name = dir_ + base + ".o";
    back_end_->module_name = "demo";
    back_end_->smartlink_prefix = "demo";
    return back_end_;
  }

  // Makes the script the global one that the driver adds its lines to. The fixture keeps ownership
  // and frees it in TearDown.
  asmdrv_recordingscript* install_script() {
    script_ = create<asmdrv_recordingscript>(dir_ + "ppas");
    asm_link_script = script_;
    return script_;
  }

  // Binary mode keeps "\r\n" as it is. A missing file reads as an empty string, so comparing with
  // "" does not prove that the file exists.
  std::string read_file(const std::string& name) const {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Counts what has reached the disk, not what still waits in the writer's buffer. A missing file
  // gives 0 like an empty one.
  std::uintmax_t size_on_disk(const std::string& name) const {
    std::error_code failure;
    const std::uintmax_t size = fs::file_size(name, failure);
    return failure ? 0 : size;
  }

  bool message_given(std::int32_t number) const {
    for (const asmdrv_message& m : asmdrv_messages)
      if (m.number == number) return true;
    return false;
  }

  // Gives the first message with this number. The fallback text makes a failed comparison show
  // that the message was not given at all.
  std::string message_text(std::int32_t number) const {
    for (const asmdrv_message& m : asmdrv_messages)
      if (m.number == number) return m.text;
    return "<none>";
  }

  std::string dir_;
  // The back end refers to this description instead of keeping a copy: tests change it after
  // make_back_end and see the new command line. It has to outlive the back end.
  tasminfo info_{};
  asmdrv_textassembler* back_end_ = nullptr;
  asmdrv_recordingscript* script_ = nullptr;

 private:
  tsettings saved_settings_{};
  tsettings saved_initial_{};
  std::string saved_utilities_;
  std::string saved_extra_;
  std::string saved_prefix_;
};

// ---------------------------------------------------------------------------
// The buffered output.

TEST_F(AssemblerDriverTest, BufferFlushesBeforeTheByteThatWouldFillIt) {
  TExternalAssemblerOutputFile* out = make_back_end("buffer")->writer;
  out->open_output(cut_normal);
  out->write_long_text(std::string(131071, 'a'));
  EXPECT_EQ(size_on_disk(dir_ + "buffer.s"), 0u);
  EXPECT_EQ(out->buffered_count, 131071u);
  // This is byte 131072. The 131071 waiting bytes are written out first, and then 'b' becomes the
  // one byte in the buffer.
  out->write_char('b');
  EXPECT_EQ(size_on_disk(dir_ + "buffer.s"), 131071u);
  EXPECT_EQ(out->buffered_count, 1u);
  out->close_output();
  EXPECT_EQ(read_file(dir_ + "buffer.s"), std::string(131071, 'a') + "b");
  // The count covers the whole output, 131071 + 1, and not just the last flush.
  EXPECT_EQ(out->bytes_written, 131072u);
}

TEST_F(AssemblerDriverTest, LongTextsArriveWholeAndInOrder) {
  std::string text(300000, ' ');
  // The step of 7 runs through the alphabet every 26 characters, and i / 1000 shifts that cycle by
  // one letter per thousand. Index 1000 gives 'H' where the plain cycle would give 'G', so lost,
  // doubled or swapped stretches show up.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('A' + (i * 7 + i / 1000) % 26);

  TExternalAssemblerOutputFile* out = make_back_end("c_text")->writer;
  out->open_output(cut_normal);
  out->write_text("head ");
  out->write_c_text(text.c_str());
  out->close_output();
  EXPECT_EQ(read_file(dir_ + "c_text.s"), "head " + text);

  // A long string flushes each whole buffer's worth at once; the rest waits.
  out->open_output(cut_normal);
  // The buffer is empty after the reopening, so two full buffers go out and the remainder of the
  // 300000 characters waits. Reopening also starts the file afresh: the earlier "head " is gone
  // from the expected text.
  out->write_long_text(text);
  EXPECT_EQ(size_on_disk(dir_ + "c_text.s"), 2u * TExternalAssemblerOutputFile::buffer_size);
  EXPECT_EQ(out->buffered_count, 300000u - 2u * TExternalAssemblerOutputFile::buffer_size);
  out->write_long_text("");
  out->write_long_text_line("!");
  out->close_output();
  EXPECT_EQ(read_file(dir_ + "c_text.s"), text + "!\n");
}

TEST_F(AssemblerDriverTest, NothingWrittenSinceMarkKeepsTheWaitingBytes) {
  TExternalAssemblerOutputFile* out = make_back_end("mark")->writer;
  out->open_output(cut_normal);
  out->write_text_line("\t.text");
  out->mark_position();
  EXPECT_TRUE(out->nothing_written_since_mark());
  // Asked twice, because asking must not move the mark or drop the line that is still waiting in
  // the buffer.
  EXPECT_TRUE(out->nothing_written_since_mark());
  out->write_char_line('x');
  EXPECT_FALSE(out->nothing_written_since_mark());
  out->close_output();
  EXPECT_EQ(read_file(dir_ + "mark.s"), "\t.text\nx\n");
}

TEST_F(AssemblerDriverTest, LineEndingIsTheTargetsWhenLinkingOnTheTarget) {
  target_system.newline = "\r\n";
  TExternalAssemblerOutputFile* out = make_back_end("ending")->writer;
  out->open_output(cut_normal);
  out->write_text_line("host");
  // The switch changes in the middle of an open file, and just the second line ends in "\r\n". The
  // ending is thus looked up at each line and not fixed when the output is opened.
  current_settings.global_switches.include(cs_link_on_target);
  out->write_text_line("target");
  out->close_output();
  EXPECT_EQ(read_file(dir_ + "ending.s"), "host\ntarget\r\n");
}

TEST_F(AssemblerDriverTest, AssemblerFileTakesTheCompiledUnitFilesDate) {
  const std::string unit = dir_ + "dated.qxu";
  std::ofstream(unit) << "unit";
  // 400 days back, far enough that the copied date can't be mistaken for the time of writing.
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  fs::last_write_time(unit, old_time);

  asmdrv_textassembler* a = make_back_end("dated");
  a->unit_file_name = unit;
  a->writer->open_output(cut_normal);
  a->writer->write_text("x");
  a->writer->close_output();
  EXPECT_EQ(fs::last_write_time(dir_ + "dated.s"), old_time);

  // No compiled-unit file (or none there): the date of writing stays.
  a->unit_file_name = dir_ + "absent.qxu";
  a->writer->open_output(cut_normal);
  // Reopening and closing gives the file a new date, so the old date set by the first half of the
  // test does not survive by itself.
  a->writer->close_output();
  EXPECT_NE(fs::last_write_time(dir_ + "dated.s"), old_time);
}

TEST_F(AssemblerDriverTest, WriteFailuresSetTheErrorFlagAndNothingIsAssembled) {
  install_fake_assembler();
  asmdrv_textassembler* a = make_back_end("unused");
  // On Linux this device opens normally and refuses the bytes written to it, so the error comes at
  // the flush and not when the file is created.
  a->asm_file_name = "/dev/full";
  a->text = "\t.text\n";
  a->produce_object_file();
  EXPECT_TRUE(a->writer->io_error);
  // The fake assembler writes "args" as soon as it runs, so the missing file shows that it was not
  // started.
  EXPECT_FALSE(fs::exists(dir_ + "args"));
  EXPECT_FALSE(message_given(9009));

  free_and_nil(back_end_);
  // The directories in this name do not exist, so here the creation fails, which has a message of
  // its own.
  a = make_back_end("missing/dir/file");
  a->produce_object_file();
  EXPECT_TRUE(a->writer->io_error);
  EXPECT_EQ(message_text(9002), "Can't create assembler file: " + dir_ + "missing/dir/file.s");
  EXPECT_FALSE(fs::exists(dir_ + "args"));
}

TEST_F(AssemblerDriverTest, FailureWhileWritingLeavesNoHalfWrittenFile) {
  install_fake_assembler();
  asmdrv_textassembler* a = make_back_end("broken");
  a->text = std::string(1000, 'x');
  a->fail_while_writing = true;
  EXPECT_EQ(internal_error_of([&] { a->produce_object_file(); }), 2027010139);
  // The output was already open when the error was raised, so the driver has to remove the file on
  // its way out while still passing the error on.
  EXPECT_FALSE(fs::exists(dir_ + "broken.s"));
  EXPECT_FALSE(fs::exists(dir_ + "args"));
}

// ---------------------------------------------------------------------------
// The command line and the triplet.

TEST_F(AssemblerDriverTest, CommandLineReplacesThePlaceholders) {
  asmdrv_textassembler* a = make_back_end("a b'c");
  // Inside single quotes the shell has no escape, so a quote in a name is written as '\'': close
  // the string, add an escaped quote, open it again.
  const std::string obj = "'" + dir_ + "a b'\\''c.o'";
  const std::string src = "'" + dir_ + "a b'\\''c.s'";
  // The blanks of the template stay where an option is empty.
  EXPECT_EQ(a->build_command_line(), "-o " + obj + "  " + src);

  assembler_extra_options = "-g --fatal-warnings";
  EXPECT_EQ(a->build_command_line(), "-o " + obj + " -g --fatal-warnings " + src);
  assembler_extra_options.clear();

  struct placeholder_case {
    const char* template_text;
    bool pic, source_comments, big_endian;
    const char* expected;
  };
  // Row one has neither switch: $PIC is empty and $NOWARN gives -W. Row two has both, so -KPIC
  // appears and the warnings option goes, and it shows that lower case works too. In row three
  // $BIGOBJ is empty, while the triplet and the unknown word stay as written.
  const placeholder_case cases[] = {
      {"$PIC $NOWARN $ENDIAN", false, false, false, " -W -mlittle"},
      {"$pic $nowarn $endian", true, true, true, "-KPIC  -mbig"},
      {"$BIGOBJ|$TRIPLET|$Unknown", false, false, false, "|$TRIPLET|$Unknown"},
  };
  for (const placeholder_case& c : cases) {
    info_.command_line = c.template_text;
    current_settings.module_switches = c.pic ? tmoduleswitches{cs_create_pic} : tmoduleswitches();
    current_settings.global_switches = c.source_comments ? tglobalswitches{cs_asm_source} : tglobalswitches();
    target_system.endian = c.big_endian ? endian_big : endian_little;
    EXPECT_EQ(a->build_command_line(), c.expected) << c.template_text;
  }
}

// A file name holding a placeholder's text is not replaced again.
TEST_F(AssemblerDriverTest, CommandLinePlaceholdersInFileNamesStay) {
  asmdrv_textassembler* a = make_back_end("x$PIC$OBJ");
  info_.command_line = "$OBJ";
  // A second pass over the result would drop "$PIC", which is empty here, and paste the name in
  // again at "$OBJ". The quotes keep the shell from expanding either of them.
  EXPECT_EQ(a->build_command_line(), "'" + dir_ + "x$PIC$OBJ.o'");
}

TEST_F(AssemblerDriverTest, CommandLineForAPipe) {
  asmdrv_textassembler* a = make_back_end("piped");
  current_settings.global_switches.include(cs_asm_pipe);
  // $ASM becomes empty, because the text comes through standard input. The two trailing blanks are
  // those around the empty $EXTRAOPT.
  EXPECT_EQ(a->build_command_line(), "-o " + dir_ + "piped.o  ");

  info_.id = as_clang_llvm;
  // This assembler has to be told to read standard input, so "-" takes the place of the file name.
  EXPECT_EQ(a->build_command_line(), "-o " + dir_ + "piped.o  -");

  // Kept files and the script need a file: no pipe.
  for (tglobalswitch s : {cs_asm_leave, cs_asm_extern, cs_link_on_target}) {
    current_settings.global_switches = tglobalswitches{cs_asm_pipe, s};
    EXPECT_FALSE(a->uses_pipe());
  }
  // The pipe switch stands alone again, so the refusal below comes from the kind of assembler.
  current_settings.global_switches = tglobalswitches{cs_asm_pipe};
  info_.id = as_clang_asdarwin;
  EXPECT_FALSE(a->uses_pipe());
}

TEST_F(AssemblerDriverTest, TripletOnlyForLlvmAssemblers) {
  asmdrv_textassembler* a = make_back_end("t");
  info_.command_line = "-target $TRIPLET";
  // Without af_llvm the placeholder is not known and stays in the text; with the flag, the same
  // template gets the real triplet.
  EXPECT_EQ(a->build_command_line(), "-target $TRIPLET");
  info_.flags.include(af_llvm);
  EXPECT_EQ(a->build_command_line(), "-target " + target_triplet());
}

TEST_F(AssemblerDriverTest, TargetTriplets) {
  // The two minimum versions differ so that the table shows which one goes into which triplet.
  macos_min_version = "11.0";
  ios_min_version = "14.2";
  struct triplet_case {
    tsystem system;
    const char* rest;  // after the processor part
  };
  const triplet_case cases[] = {
      {system_aarch64_linux, "-unknown-linux-gnu"},
      {system_aarch64_android, "-unknown-linux-android"},
      {system_aarch64_darwin, "-apple-macosx11.0"},
      {system_aarch64_ios, "-apple-ios14.2"},
      {system_x86_64_win64, "-pc-windows-msvc19"},
      {system_arm_wince, "-windows-msvc19"},
      {system_x86_64_freebsd, "-unknown-freebsd"},
      {system_i386_solaris, "-sun-solaris2"},
      {system_powerpc64_aix, "-ibm-aix53"},
      {system_arm_embedded, "-none-elf"},
      {system_i386_haiku, "-unknown-haiku"},
      {system_i386_GO32V2, "-unknown"},
  };
  for (const triplet_case& c : cases) {
    target_system.system = c.system;
    // The processor part depends on the processor the tests are built for, so it is taken from the
    // function and the table holds just the rest.
    EXPECT_EQ(target_triplet(), target_triplet_processor_part() + c.rest) << c.rest;
  }

  // The loop leaves the last row's system behind, so it is set back before the complete names are
  // checked.
  target_system.system = system_aarch64_linux;
#if defined(QXC_CPU_AARCH64)
  EXPECT_EQ(target_triplet(), "aarch64-unknown-linux-gnu");
  target_system.system = system_aarch64_darwin;
  // The processor part can depend on the system too: the same processor is "aarch64" for Linux and
  // "arm64" here.
  EXPECT_EQ(target_triplet(), "arm64-apple-macosx11.0");
#elif defined(QXC_CPU_I386)
  // On this processor the name follows the selected processor type, not the machine that runs the
  // test.
  current_settings.cpu_type = cpu_Pentium2;
  EXPECT_EQ(target_triplet_processor_part(), "i686");
  current_settings.cpu_type = cpu_386;
  EXPECT_EQ(target_triplet_processor_part(), "i386");
#else
  EXPECT_EQ(target_triplet_processor_part(), "powerpc64le");
  // SetUp chose little-endian, which gave the "le" ending; the other byte order drops it.
  target_system.endian = endian_big;
  EXPECT_EQ(target_triplet_processor_part(), "powerpc64");
#endif
}

// ---------------------------------------------------------------------------
// Running the assembler.

TEST_F(AssemblerDriverTest, RunsTheAssemblerOnANameWithABlankAndAQuote) {
  install_fake_assembler();
  asmdrv_textassembler* a = make_back_end("a b'c");
  a->text = "\t.text\n";
  a->produce_object_file();
  // One argument per line: the shell has removed the quoting, the name with the blank arrives in
  // one piece, and the empty $EXTRAOPT adds no argument.
  EXPECT_EQ(read_file(dir_ + "args"), "-o\n" + dir_ + "a b'c.o\n" + dir_ + "a b'c.s\n");
  EXPECT_EQ(read_file(dir_ + "a b'c.o"), "\t.text\n");
  EXPECT_EQ(message_text(9009), "Assembling demo");
  EXPECT_EQ(message_text(9006), "Using assembler: " + dir_ + "fakeas");
  // Assembled: the assembler file is deleted.
  EXPECT_FALSE(fs::exists(dir_ + "a b'c.s"));
  EXPECT_EQ(current_error_count(), 0);
}

TEST_F(AssemblerDriverTest, KeptAssemblerFilesStay) {
  install_fake_assembler();
  current_settings.global_switches.include(cs_asm_leave);
  asmdrv_textassembler* a = make_back_end("kept");
  a->text = "text";
  a->produce_object_file();
  // The fake assembler copies its input, so a correct run leaves the same text in both files.
  EXPECT_EQ(read_file(dir_ + "kept.s"), "text");
  EXPECT_EQ(read_file(dir_ + "kept.o"), "text");
}

TEST_F(AssemblerDriverTest, FailingAssemblerIsAnError) {
  install_fake_assembler();
  // The fake assembler ends with this code after writing its object file, so the error comes from
  // the exit code and not from a missing output.
  setenv("QXC_FAKEAS_EXIT", "3", 1);
  asmdrv_textassembler* a = make_back_end("fails");
  a->text = "bad";
  a->produce_object_file();
  EXPECT_EQ(message_text(9007), "Error while assembling exitcode 3");
  EXPECT_GE(current_error_count(), 1);
  EXPECT_TRUE(fs::exists(dir_ + "fails.s"));
  // An assembler that runs and reports errors does not cause the switch to the script. That is
  // kept for one that is missing or can't be started.
  EXPECT_FALSE(current_settings.global_switches.contains(cs_asm_extern));
}

TEST_F(AssemblerDriverTest, AssemblerThatCannotStartSwitchesToTheScript) {
  // Written without execute permission: the search succeeds, so the failure comes at the start and
  // gives 9008 instead of the "not found" message 9005.
  install_fake_assembler(false);
  asmdrv_textassembler* a = make_back_end("nostart");
  a->produce_object_file();
  EXPECT_TRUE(message_given(9008));
  EXPECT_TRUE(current_settings.global_switches.contains(cs_asm_extern));
  // The switch goes into the initial settings as well, so it does not depend on the current
  // settings alone.
  EXPECT_TRUE(initial_settings.global_switches.contains(cs_asm_extern));
}

// The assembler starts through the installed tool runner, as every tool does.
TEST_F(AssemblerDriverTest, TheAssemblerStartsThroughTheInstalledToolRunner) {
  install_fake_assembler();
  trecordingtoolrunner runner;
  // The answer is looked up by the bare program name, while the recorded run below carries the
  // full path.
  runner.answers["fakeas"] = trecordingtoolrunner::tanswer::cannot_start;
  asmdrv_textassembler* a = make_back_end("recorded");
  a->text = "\t.text\n";
  a->produce_object_file();
  ASSERT_EQ(runner.runs.size(), 1u);
  const trecordingtoolrunner::trun& run = runner.runs[0];
  EXPECT_EQ(run.program, dir_ + "fakeas");
  EXPECT_EQ(run.parameters, "-o " + dir_ + "recorded.o  " + dir_ + "recorded.s");
  EXPECT_FALSE(run.through_shell);
  EXPECT_FALSE(run.link_step);
  const auto source = run.files.find(dir_ + "recorded.s");
  // Checked with ASSERT, because the next line reads through the iterator.
  ASSERT_NE(source, run.files.end());
  EXPECT_EQ(source->second, "\t.text\n");
  // The runner answered in place of the real script, which is installed and would have written
  // this file.
  EXPECT_FALSE(fs::exists(dir_ + "recorded.o")) << "nothing ran";
  EXPECT_TRUE(message_given(9008));
  EXPECT_TRUE(current_settings.global_switches.contains(cs_asm_extern));
}

TEST_F(AssemblerDriverTest, MissingAssemblerGivesScriptLines) {
  asmdrv_recordingscript* script = install_script();
  asmdrv_textassembler* a = make_back_end("later");
  a->text = "\t.text\n";
  a->produce_object_file();
  EXPECT_EQ(message_text(9005), "Assembler fakeas not found, switching to external assembling");
  EXPECT_TRUE(current_settings.global_switches.contains(cs_asm_extern));
  const std::string command = "-o " + dir_ + "later.o  " + dir_ + "later.s";
  EXPECT_EQ(script->recorded,
            (std::vector<std::string>{"assemble fakeas | " + command + " | demo", "delete " + dir_ + "later.s"}));
  // The file still exists although its delete command was recorded: that line is for the script to
  // carry out after assembling.
  EXPECT_EQ(read_file(dir_ + "later.s"), "\t.text\n");

  // The search ran once for this kind: the next module only adds its lines.
  asmdrv_messages.clear();
  free_and_nil(back_end_);
  a = make_back_end("later2");
  a->produce_object_file();
  EXPECT_FALSE(message_given(9005));
  EXPECT_FALSE(message_given(9009));
  // Two lines per module, assemble and delete, for two modules.
  EXPECT_EQ(script->recorded.size(), 4u);
}

TEST_F(AssemblerDriverTest, SmartlinkPiecesNameTheirNumberInTheScript) {
  asmdrv_recordingscript* script = install_script();
  // Set beforehand, so the call goes straight to the script and the test needs no installed
  // assembler.
  current_settings.global_switches.include(cs_asm_extern);
  asmdrv_textassembler* a = make_back_end("sm", true);
  a->smartlink_file_count = 4;
  // The result is true although nothing has been assembled yet: adding the line to the script
  // counts as success.
  EXPECT_TRUE(a->call_assembler("as", "-o x"));
  EXPECT_EQ(script->recorded, std::vector<std::string>{"assemble as | -o x | demo(4)"});
}

TEST_F(AssemblerDriverTest, PipedAssemblerReadsTheText) {
  install_fake_assembler();
  current_settings.global_switches.include(cs_asm_pipe);
  asmdrv_textassembler* a = make_back_end("piped");
  // 200001 bytes are more than the output buffer and a default Linux pipe hold, so the text has to
  // be passed on in parts while the assembler reads.
  a->text = std::string(200000, 'p') + "\n";
  a->produce_object_file();
  EXPECT_EQ(message_text(9001), "Assembling (pipe) " + dir_ + "piped.s");
  EXPECT_FALSE(message_given(9009));
  EXPECT_EQ(read_file(dir_ + "piped.o"), a->text);
  // The name appears in the message, but no file is created under it.
  EXPECT_FALSE(fs::exists(dir_ + "piped.s"));
  EXPECT_EQ(current_error_count(), 0);

  // A piped assembler that fails counts one error.
  setenv("QXC_FAKEAS_EXIT", "1", 1);
  a->produce_object_file();
  EXPECT_EQ(current_error_count(), 1);
}

// Without the assembler there is nothing to pipe into: the text goes to the
// file that the script lines assemble.
TEST_F(AssemblerDriverTest, PipeWithoutAssemblerWritesTheFileForTheScript) {
  asmdrv_recordingscript* script = install_script();
  current_settings.global_switches.include(cs_asm_pipe);
  asmdrv_textassembler* a = make_back_end("nopipe");
  a->text = "\t.text\n";
  a->produce_object_file();
  EXPECT_TRUE(message_given(9005));
  EXPECT_FALSE(message_given(9001));
  EXPECT_EQ(read_file(dir_ + "nopipe.s"), "\t.text\n");
  ASSERT_EQ(script->recorded.size(), 2u);
  // The command names the assembler file where the pipe form would leave a blank, so it has to be
  // built after the switch to external assembling.
  EXPECT_EQ(script->recorded[0], "assemble fakeas | -o " + dir_ + "nopipe.o  " + dir_ + "nopipe.s | demo");
  EXPECT_EQ(current_error_count(), 1);  // 09005 only
}

// ---------------------------------------------------------------------------
// Smartlinking.

TEST_F(AssemblerDriverTest, SmartlinkPieceNames) {
  std::ofstream(dir_ + "sm.s") << "";
  asmdrv_textassembler* a = make_back_end("sm");
  // Set after construction, with the directory given by hand, so the expected names do not depend
  // on what the constructor works out.
  a->smart = true;
  a->smartlink_directory = dir_ + "sm.sl/";
  a->next_smart_name(cut_normal);
  EXPECT_EQ(a->asm_file_name, dir_ + "sm.sl/demo0s1.s");
  EXPECT_EQ(a->obj_file_name, dir_ + "sm.sl/demo0s1.o");
  // The letter tells the kind of cut: s for normal, h for begin, t for end. The last number counts
  // pieces, and the number before the letter rises from 0 to 1 at cut_begin and stays for the
  // cut_end that follows.
  a->next_smart_name(cut_begin);
  EXPECT_EQ(a->asm_file_name, dir_ + "sm.sl/demo1h2.s");
  a->next_smart_name(cut_end);
  EXPECT_EQ(a->obj_file_name, dir_ + "sm.sl/demo1t3.o");
  std::vector<std::string> names;
  for (auto* item = smartlink_object_file_names.first_item(); item != nullptr;
       item = static_cast<TCmdStrListItem*>(item->next))
    names.push_back(item->str);
  EXPECT_EQ(names, (std::vector<std::string>{dir_ + "sm.sl/demo0s1.o", dir_ + "sm.sl/demo1h2.o",
                                             dir_ + "sm.sl/demo1t3.o"}));

  // The next piece is number 999999 and is still accepted. The one after it would be 1000000 and
  // stops the compiler with message 8000.
  a->smartlink_file_count = 999998;
  a->next_smart_name(cut_normal);
  EXPECT_THROW(a->next_smart_name(cut_normal), ECompilerAbort);
  EXPECT_TRUE(message_given(8000));
}

TEST_F(AssemblerDriverTest, SmartlinkDirectoryIsPreparedAndEmptied) {
  const std::string sl = dir_ + "unit.sl/";
  TAssembler::create_smartlink_directory(sl);
  ASSERT_TRUE(fs::is_directory(sl));
  // "c.so" begins like an object file's extension, so it survives just when the whole extension is
  // compared.
  for (const char* name : {"a.o", "b.s", "keep.txt", "c.so"}) std::ofstream(sl + name) << name;
  TAssembler::create_smartlink_directory(sl);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(sl)) left.push_back(entry.path().filename().string());
  // Directory entries come in no fixed order, so they are sorted before the comparison.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"c.so", "keep.txt"}));
}

TEST_F(AssemblerDriverTest, SmartlinkMessagesOnlyForTheFirstPiece) {
  install_fake_assembler();
  // run_assembler is called directly, without the step that writes the assembler file, so an empty
  // one is put there by hand.
  std::ofstream(dir_ + "smart.s") << "";
  asmdrv_textassembler* a = make_back_end("smart");
  a->smart = true;
  struct piece_case {
    std::int32_t file_count;
    bool to_script;
    bool announced;
  };
  for (const piece_case& c : {piece_case{1, false, true}, piece_case{2, false, false}, piece_case{1, true, false}}) {
    asmdrv_messages.clear();
    // Without the script, cs_asm_leave keeps the assembler file after the first run, so the second
    // piece still has something to assemble.
    current_settings.global_switches = c.to_script ? tglobalswitches{cs_asm_extern} : tglobalswitches{cs_asm_leave};
    a->smartlink_file_count = c.file_count;
    a->run_assembler();
    EXPECT_EQ(message_given(9010), c.announced) << c.file_count << c.to_script;
    EXPECT_FALSE(message_given(9009));
  }
}

// ---------------------------------------------------------------------------
// The writers' helpers.

TEST_F(AssemblerDriverTest, TempAndRealConstantComments) {
  asmdrv_textassembler* a = make_back_end("consts");
  a->writer->open_output(cut_normal);
  tai_tempalloc* alloc = tai_tempalloc::create_allocation(-16, 8);
  // The comment gives offset and size in that order, and the offset may be negative.
  tai_tempalloc* release = tai_tempalloc::create_release(24, 4);
  a->write_temp_comment(*alloc);
  a->write_temp_comment(*release);
  free_object(alloc);
  free_object(release);

  tai_realconst* one = tai_realconst::create_double(1.0);
  // 1.0 as a double is 3FF0000000000000 in hexadecimal, lowest byte first here: six zeros, then F0
  // = 240 and 3F = 63. The last argument asks for the line with the value in front.
  a->write_real_const_as_bytes(*one, "\t.byte\t", true);
  // A save size larger than the eight bytes of the value is filled up with zero bytes, two in this
  // case.
  one->save_size = 10;
  a->write_real_const_as_bytes(*one, "\t.byte\t", false);
  free_object(one);
  tai_realconst* half = tai_realconst::create_single(-0.5f);
  // -0.5 as a single is BF000000 in hexadecimal, so the one byte that is not zero is BF = 191,
  // written last.
  a->write_real_const_as_bytes(*half, "\t.byte\t", true);
  free_object(half);
  // A comp is written as a 64-bit integer: -2 in two's complement is 254 followed by seven times
  // 255.
  tai_realconst* comp = tai_realconst::create_comp(-2);
  a->write_real_const_as_bytes(*comp, "\t.byte\t", false);
  free_object(comp);
  a->writer->close_output();
  EXPECT_EQ(read_file(dir_ + "consts.s"),
            "// Temp -16,8 allocated\n"
            "// Temp 24,4 released\n"
            "// value: 0d+1.0000000000000000E+00\n"
            "\t.byte\t0,0,0,0,0,0,240,63\n"
            "\t.byte\t0,0,0,0,0,0,240,63,0,0\n"
            "// value: 0d-5.00000000E-01\n"
            "\t.byte\t0,0,0,191\n"
            "\t.byte\t254,255,255,255,255,255,255,255\n");

  // Big-endian targets get the bytes from the last one backwards.
  target_system.endian = endian_big;
  a->writer->open_output(cut_normal);
  tai_realconst* two = tai_realconst::create_double(2.0);
  // 2.0 is 4000000000000000 in hexadecimal; the highest byte, 40 = 64, now comes first.
  a->write_real_const_as_bytes(*two, "\t.byte\t", false);
  a->writer->close_output();
  EXPECT_EQ(read_file(dir_ + "consts.s"), "\t.byte\t64,0,0,0,0,0,0,0\n");

  // Changing the type of an existing constant reaches two separate checks: with the value line
  // asked for, the comment part fails first; without it, the byte part does.
  two->real_type = aitrealconst_s128bit;
  EXPECT_EQ(internal_error_of([&] { a->write_real_const_as_bytes(*two, "", true); }), 2014050604);
  EXPECT_EQ(internal_error_of([&] { a->write_real_const_as_bytes(*two, "", false); }), 2014051001);
  free_object(two);
}

TEST_F(AssemblerDriverTest, SourceLineTextIsCleaned) {
  EXPECT_EQ(fix_source_line_text(" \t x := 1;\t "), "x := 1;");
  // The literal is split because a hexadecimal escape takes in every hex digit that follows, so
  // "\x01b" would be a single character. Both control characters and the byte above ASCII become
  // dots.
  EXPECT_EQ(fix_source_line_text("a\x01" "b\x7f" "c\xe9"), "a.b.c.");
  EXPECT_EQ(fix_source_line_text(" \t "), "");
}

TEST_F(AssemblerDriverTest, SourceLinesAreListedOnceEach) {
  reset_fmodule_state();
  const std::string source = dir_ + "src.pp";
  const std::string lines[] = {"program src;", "  begin  ", "\tx := 1;", "end."};
  std::ofstream out(source);
  for (const std::string& l : lines) out << l << "\n";
  out.close();

  tmodule* module = create<tmodule>(nullptr, shortstring("SRC"), source, false);
  tinputfile* file = create<tdosinputfile>(source);
  module->source_files->enlist_file(file);
  std::int32_t offset = 0;
  for (int i = 0; i < 4; ++i) {
    file->record_line_start(i + 1, offset);
    // The extra 1 is the newline written after each line, so the lines start at 0, 13, 23 and 32.
    offset += static_cast<std::int32_t>(lines[i].size() + 1);
  }
  active_module = module;

  asmdrv_textassembler* a = make_back_end("lines");
  current_settings.global_switches.include(cs_asm_source);
  a->writer->open_output(cut_normal);
  tai_force_line* item = create<tai_force_line>();
  // Read after enlist_file, since the item must name the file by the index it has within its
  // module.
  item->position.file_index = static_cast<std::uint16_t>(file->file_index);
  item->position.module_index = static_cast<std::uint16_t>(module->module_index);
  // The repeated 2 gives nothing, 0 stands for no line, and going back to 2 and 3 does not list
  // them again. That leaves the header with the file name and two lines.
  for (std::int32_t line : {2, 2, 3, 0, 2, 3}) {
    item->position.line = line;
    a->write_source_line_comment(*item);
  }
  a->writer->close_output();
  EXPECT_EQ(read_file(dir_ + "lines.s"), "// [src.pp]\n// [2] begin\n// [3] x := 1;\n");

  // Without source comments only the position is followed.
  current_settings.global_switches.exclude(cs_asm_source);
  a->writer->open_output(cut_normal);
  item->position.line = 4;
  a->write_source_line_comment(*item);
  a->writer->close_output();
  EXPECT_EQ(read_file(dir_ + "lines.s"), "");
  EXPECT_EQ(a->last_source_line, 4);

  free_object(item);
  // Cleared before the module is freed, so that the global does not point at a dead module during
  // TearDown.
  active_module = nullptr;
  free_object(module);
}

// ---------------------------------------------------------------------------
// The module entry.

TEST_F(AssemblerDriverTest, NoBackEndForTheAssemblerIsFatal) {
  // No back end is registered under this id here, so the module entry gives message 8001 and
  // aborts.
  target_assembler.id = as_i386_nasmelf;
  EXPECT_THROW(generate_module_object(false), ECompilerAbort);
  EXPECT_EQ(message_text(8001), "Selected assembler output not supported");
}

TEST_F(AssemblerDriverTest, ModuleEntryTakesTheNamesOfTheModule) {
  reset_fmodule_state();
  install_fake_assembler();
  tmodule* module = create<tmodule>(nullptr, shortstring("Demo"), dir_ + "Demo.pp", true);
  active_module = module;
  // Static, because the creating function below captures nothing and can still reach it. The
  // record is static as well: its address goes to the registry, and it must stay valid after the
  // test body ends.
  static std::string written_by_entry;
  static const TAssembler_class text_record = {
      asmdrv_textassembler::static_class(), [](const tasminfo& description, bool smart) -> TAssembler* {
        auto* a = create<asmdrv_textassembler>(description, smart);
        // The names are noted as soon as the constructor has finished, which shows that it takes
        // them from active_module. The file names keep the capital of "Demo", while the module
        // name comes out in lower case.
        written_by_entry = a->asm_file_name + "|" + a->obj_file_name + "|" + a->module_name.str() + "|" +
                           a->unit_file_name;
        a->text = "entry";
        return a;
      }};
  add_assembler_to_registry(info_, &text_record);
  // Selects the kind of assembler that was just registered, so generate_module_object creates the
  // back end through text_record.
  target_assembler = info_;
  generate_module_object(false);
  EXPECT_EQ(written_by_entry, dir_ + "Demo.s|" + dir_ + "Demo.o|demo|" + dir_ + "Demo.qxu");
  EXPECT_EQ(read_file(dir_ + "Demo.o"), "entry");

  // A smartlinking back end puts its pieces into a directory named after
  // the assembler file.
  back_end_ = create<asmdrv_textassembler>(info_, true);
  EXPECT_EQ(back_end_->smartlink_directory, dir_ + "Demo.sl/");
  EXPECT_TRUE(fs::is_directory(dir_ + "Demo.sl"));
  active_module = nullptr;
  free_object(module);
}

}  // namespace
}  // namespace qxc
