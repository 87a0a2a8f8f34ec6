// Tests of the input files (buffering, reopening, line bookkeeping), the
// input-file manager and the module base with its derived file names.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/classes/cstreams.h"
#include "driver/comphook.h"
#include "driver/finput.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "link/targetdescdarwin.h"
#include "link/targetdesclinux.h"

using namespace qxc;

namespace {

// Runs the input files, their manager and the module base against real files in a scratch
// directory. Host and target are set to the same Linux description for each test, because derived
// file names depend on the target, and both are restored afterwards. The output options are
// globals, so they are cleared before and after a test, which leaves tests free to change them.
// The buffer tests read files as a scanner would, while the line tests first record line starts
// and then ask for the text of a line, which makes the file open, seek and read by itself.
class FinputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char templ[] = "/tmp/finput_test_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    // The trailing slash lets tests append a name directly, and it matches the form in which a
    // file reports its path.
    dir_ = std::string(templ) + "/";
    saved_host_ = host_system;
    saved_target_ = target_system;
    host_system = system_aarch64_linux_info;
    target_system = system_aarch64_linux_info;
    reset_finput_state();
    reset_cstreams_state();
    clear_output_options();
  }
  void TearDown() override {
    host_system = saved_host_;
    target_system = saved_target_;
    clear_output_options();
    reset_finput_state();
    std::filesystem::remove_all(dir_);
  }

  static void clear_output_options() {
    output_exe_dir.clear();
    output_unit_dir.clear();
    output_file_name.clear();
    output_prefix.clear();
    output_suffix.clear();
    compile_level = 0;
  }

  std::string write_file(const std::string& name, const std::string& contents) {
    // Binary mode keeps CR and CR LF as given. The temporary stream is closed at the end of this
    // statement, so the contents are on disk when the path is returned.
    std::ofstream(dir_ + name, std::ios::binary) << contents;
    return dir_ + name;
  }

  std::string dir_;

 private:
  tsysteminfo saved_host_{};
  tsysteminfo saved_target_{};
};

// Reads a whole file through its buffers, as the scanner does: the text of
// every buffer, and the number of buffers.
std::string read_through_buffers(tinputfile& file, int& buffers) {
  std::string text;
  buffers = 0;
  while (true) {
    file.read_next_buffer();
    // An empty read at the end is not counted as a buffer, which is why a file of size 0 gives 0
    // buffers.
    if (file.buffer_size == 0 && file.end_of_file_reached) break;
    ++buffers;
    // The data is followed by a NUL one position past buffer_size, so the buffer must have room
    // for one byte more than it reads.
    EXPECT_EQ(file.buffer[file.buffer_size], '\0');
    text.append(file.buffer, static_cast<std::size_t>(file.buffer_size));
    // The end is already flagged together with the last data, so a file of 32768 bytes takes one
    // read and no empty second one.
    if (file.end_of_file_reached) break;
  }
  return text;
}

// Records the line starts of a text the way the scanner does: CR, LF and
// CR LF each end one line.
void record_lines(tinputfile& file, const std::string& text) {
  std::int32_t line = 1;
  file.record_line_start(1, 0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (text[i] == '\r' || text[i] == '\n') file.record_line_start(++line, static_cast<std::int32_t>(i + 1));
  }
}

std::string pattern_text(std::size_t n) {
  std::string s(n, ' ');
  // The i / 26 term shifts each run of 26 letters by one, so the text repeats after 676 characters
  // and not after 26. As 32768 is not a multiple of 676, a buffer read from the wrong place shows
  // up in the comparison. The text has no line ends, so it can also serve as one line.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
  return s;
}

// ---------------------------------------------------------------------------
// Buffering.

TEST_F(FinputTest, FilesAreReadInBuffersOf32768Bytes) {
  struct Case {
    std::size_t size;
    // Sizes lie on and beside the buffer limit. 65536 is two full buffers without a third, and
    // 100000 is three full ones plus 1696 bytes.
    int buffers;
  } const cases[] = {{0, 0}, {1, 1}, {32767, 1}, {32768, 1}, {32769, 2}, {65536, 2}, {100000, 4}};
  for (const Case& c : cases) {
    const std::string contents = pattern_text(c.size);
    tdosinputfile file(write_file("buf.txt", contents));
    EXPECT_EQ(file.path, dir_);
    EXPECT_EQ(file.name, "buf.txt");
    EXPECT_TRUE(file.closed);
    EXPECT_EQ(file.buffer, nullptr);
    ASSERT_TRUE(file.open_for_reading()) << c.size;
    EXPECT_FALSE(file.closed);
    // Opening provides the buffer but reads no data yet; it holds just a terminator until
    // read_next_buffer is called.
    EXPECT_EQ(file.buffer[0], '\0');
    int buffers = 0;
    EXPECT_EQ(read_through_buffers(file, buffers), contents) << c.size;
    EXPECT_EQ(buffers, c.buffers) << c.size;
    EXPECT_TRUE(file.end_of_file_reached);
    // buffer_start is the file offset of the buffer's first byte, so start plus size gives the
    // file size once the end is reached: 98304 + 1696 for the largest case.
    EXPECT_EQ(file.buffer_start + file.buffer_size, static_cast<std::int32_t>(c.size));
    file.close_and_release();
    EXPECT_TRUE(file.closed);
    EXPECT_EQ(file.buffer, nullptr);
  }
}

TEST_F(FinputTest, AFileOfExactlyOneBufferEndsWithItsFirstRead) {
  tdosinputfile file(write_file("exact.txt", pattern_text(32768)));
  ASSERT_TRUE(file.open_for_reading());
  file.read_next_buffer();
  EXPECT_EQ(file.buffer_size, 32768);
  EXPECT_TRUE(file.end_of_file_reached);
  // Reading on after the end is allowed: the start moves past the data, to 32768, and the buffer
  // is empty.
  file.read_next_buffer();
  EXPECT_EQ(file.buffer_start, 32768);
  EXPECT_EQ(file.buffer_size, 0);
}

TEST_F(FinputTest, SuspendAndResumeContinueAtTheBufferStart) {
  const std::string contents = pattern_text(70000);
  tdosinputfile file(write_file("resume.txt", contents));
  ASSERT_TRUE(file.open_for_reading());
  file.read_next_buffer();
  file.read_next_buffer();  // the second buffer, from 32768
  // Stands for a scanner that has consumed part of the buffer. The offset is changed without
  // reading, and it is what suspending has to preserve.
  file.set_buffer_start(40000);
  file.suspend_file();
  EXPECT_TRUE(file.closed);
  EXPECT_EQ(file.buffer, nullptr);
  EXPECT_EQ(file.buffer_start, 40000);
  file.suspend_file();  // suspending again changes nothing
  EXPECT_TRUE(file.closed);
  EXPECT_EQ(file.buffer_start, 40000);

  ASSERT_TRUE(file.resume_file());
  EXPECT_FALSE(file.closed);
  EXPECT_EQ(file.buffer_start, 40000);
  // Resuming reads from the kept offset and not from the old buffer's start: 70000 - 40000 leaves
  // 30000 bytes, which fit in one buffer.
  ASSERT_EQ(file.buffer_size, 30000);
  EXPECT_EQ(std::string(file.buffer, 30000), contents.substr(40000));
  EXPECT_FALSE(file.resume_file());  // not closed

  // Seeking decides where the next read begins; without it the read would go on behind the current
  // buffer, at the end of the file.
  file.seek_buffer(5);
  file.read_next_buffer();
  EXPECT_EQ(file.buffer_start, 5);
  EXPECT_EQ(std::string(file.buffer, 10), contents.substr(5, 10));
}

TEST_F(FinputTest, MissingFilesDoNotOpen) {
  tdosinputfile missing(dir_ + "missing.pas");
  EXPECT_FALSE(missing.open_for_reading());
  EXPECT_TRUE(missing.closed);
  // Resuming opens the file again, so it fails like the first open. Asking for a line or the time
  // is harmless too and gives an empty text and -1.
  EXPECT_FALSE(missing.resume_file());
  EXPECT_EQ(missing.line_text(1), "");
  EXPECT_EQ(missing.modification_time(), -1);

  // A directory exists on disk but is not a file, so it has no time either.
  std::filesystem::create_directory(dir_ + "sub");
  tdosinputfile directory(dir_ + "sub");
  EXPECT_EQ(directory.modification_time(), -1);
}

TEST_F(FinputTest, ModificationTimeIsReadOnceThroughTheHook) {
  // Static, so that the lambda can count its calls without capturing anything; it is set to 0
  // separately because a static keeps its value when the test is repeated in one process.
  static int calls;
  calls = 0;
  tfiletimefunction saved = file_time_hook;
  file_time_hook = [](const std::string& name) -> std::int32_t {
    ++calls;
    return name.size() > 4 && name.substr(name.size() - 4) == ".pas" ? 1234567 : -1;
  };
  // No such file is needed, as the time comes from the hook. The stored -1 means not read yet; the
  // first call replaces it and the second answers from the stored value, so the hook runs once.
  tdosinputfile file("/some/where/unit1.pas");
  EXPECT_EQ(file.file_time, -1);
  EXPECT_EQ(file.modification_time(), 1234567);
  EXPECT_EQ(file.modification_time(), 1234567);
  EXPECT_EQ(calls, 1);
  // Put back before the next part, which needs the time of a file that is really on disk.
  file_time_hook = saved;

  tdosinputfile real(write_file("t.pas", "x"));
  EXPECT_GT(real.modification_time(), 0);
}

TEST_F(FinputTest, MemoryTexts) {
  tdosinputfile file("_Macro_.ABC");
  const char text[] = "one\ntwo";
  file.load_from_text(text, 7);
  EXPECT_TRUE(file.is_memory_text);
  EXPECT_TRUE(file.end_of_file_reached);
  EXPECT_TRUE(file.closed);
  EXPECT_EQ(file.buffer_size, 7);
  // Seven characters and the terminating NUL. The comparison below covers all eight bytes, so it
  // checks the NUL as well.
  EXPECT_EQ(file.buffer_capacity, 8);
  EXPECT_EQ(std::string(file.buffer, 8), std::string("one\ntwo", 8));

  EXPECT_TRUE(file.open_for_reading());  // nothing to open
  file.read_next_buffer();               // a memory text has no further buffers
  EXPECT_EQ(file.buffer_size, 7);

  // Resuming moves the bytes from the buffer start to the front.
  file.set_buffer_start(4);
  EXPECT_TRUE(file.resume_file());
  // The start returns to 0 because the remaining bytes now lie at the front; "two" was at offset 4
  // before.
  EXPECT_EQ(file.buffer_start, 0);
  EXPECT_EQ(std::string(file.buffer), "two");

  // Releasing a memory text clears its name and path as well. A disk file has to stay reachable
  // after the same call, as LineTextReopensAClosedFile shows.
  file.close_and_release();
  EXPECT_EQ(file.buffer, nullptr);
  EXPECT_EQ(file.name, "");
  EXPECT_EQ(file.path, "");
}

// ---------------------------------------------------------------------------
// Line bookkeeping.

TEST_F(FinputTest, LineTextWithTheThreeLineEndStyles) {
  struct Case {
    const char* name;
    std::string text;
  } const cases[] = {
      {"lf", "first\nsecond\n\nfourth"},
      {"crlf", "first\r\nsecond\r\n\r\nfourth\r\n"},
      {"cr", "first\rsecond\r\rfourth\r"},
      {"mixed", "first\r\nsecond\r\nfourth"},
  };
  for (const Case& c : cases) {
    tdosinputfile file(write_file(std::string(c.name) + ".pas", c.text));
    // The file is not opened here: line_text works from the recorded offsets and opens the file
    // when it needs the contents.
    record_lines(file, c.text);
    EXPECT_EQ(file.line_text(1), "first") << c.name;
    EXPECT_EQ(file.line_text(2), "second") << c.name;
    if (std::string(c.name) != "mixed") {
      EXPECT_EQ(file.line_text(3), "") << c.name;
      EXPECT_EQ(file.line_text(4), "fourth") << c.name;
    }
    EXPECT_EQ(file.line_text(1), "first") << c.name;  // back to an earlier line
  }
}

TEST_F(FinputTest, LineTableGrowsInSteps) {
  tdosinputfile file(write_file("lines.pas", "a\nb\n"));
  EXPECT_EQ(file.line_starts_size, 0);
  // Line numbers below 1 must not even allocate the table.
  file.record_line_start(0, 99);  // ignored
  file.record_line_start(-3, 99);
  EXPECT_EQ(file.line_starts_size, 0);
  file.record_line_start(1, 0);
  EXPECT_EQ(file.line_starts_size, 512);
  file.record_line_start(511, 2);
  EXPECT_EQ(file.line_starts_size, 512);
  file.record_line_start(512, 2);
  EXPECT_EQ(file.line_starts_size, 1024);
  file.record_line_start(2000, 2);
  EXPECT_EQ(file.line_starts_size, 2048);
  EXPECT_EQ(file.line_starts[1000], 0);  // zero-filled
  EXPECT_EQ(file.line_starts[2000], 2);

  EXPECT_EQ(file.line_text(2000), "b");
  // With 2048 entries the highest index is 2047, so 2048 is the first number outside. It gives an
  // empty text, as a negative number does.
  EXPECT_EQ(file.line_text(2048), "");   // beyond the table
  EXPECT_EQ(file.line_text(-1), "");
  EXPECT_EQ(file.line_text(700), "a");   // never recorded: offset 0, the first line
  file.record_line_start(3, -1);         // a negative offset p stands for 1 - p
  EXPECT_EQ(file.line_text(3), "b");
}

TEST_F(FinputTest, LineTextAcrossBufferEndsAndLongLines) {
  // Line 2 starts 10 bytes before the end of the first buffer and runs 100
  // bytes into the second; line 3 is 300 characters long.
  std::string text = std::string(32757, 'x') + "\n";
  const std::string line2 = pattern_text(110);
  const std::string line3(300, 'q');
  text += line2 + "\n" + line3 + "\r\nend";
  tdosinputfile file(write_file("long.pas", text));
  record_lines(file, text);
  EXPECT_EQ(file.line_text(1).view(), std::string(255, 'x'));  // reads the first buffer
  EXPECT_EQ(file.line_text(2).view(), line2);  // starts in the first buffer, ends in the second
  EXPECT_EQ(file.buffer_start, 32768);
  EXPECT_EQ(file.line_text(3).view(), line3.substr(0, 255));
  EXPECT_EQ(file.line_text(4), "end");
  EXPECT_EQ(file.line_text(2).view(), line2);  // before the buffer: it moves back
}

TEST_F(FinputTest, LineTextReopensAClosedFile) {
  const std::string text = "alpha\nbeta\ngamma\n";
  tdosinputfile file(write_file("reopen.pas", text));
  ASSERT_TRUE(file.open_for_reading());
  int buffers = 0;
  read_through_buffers(file, buffers);
  record_lines(file, text);
  // The line table has to survive the release of the buffer, since the lines below are found
  // through the starts recorded before it.
  file.close_and_release();
  EXPECT_EQ(file.line_text(3), "gamma");
  // line_text leaves the file open after reopening it, so the next request can use the buffer
  // already read.
  EXPECT_FALSE(file.closed);
  EXPECT_EQ(file.line_text(2), "beta");
}

// ---------------------------------------------------------------------------
// The input-file manager.

TEST_F(FinputTest, ManagerNumbersFilesAndFindsThem) {
  auto* manager = new tinputfilemanager();
  auto* a = create<tdosinputfile>(dir_ + "a.pas");
  auto* b = create<tdosinputfile>("/inc/b.inc");
  auto* macro = create<tdosinputfile>("_Macro_.X");
  macro->load_from_text("1", 1);
  manager->enlist_file(a);
  // The macro gets no number, so b is numbered 2 although it is enlisted third.
  manager->enlist_file(macro);  // memory texts are not enlisted
  manager->enlist_file(b);
  EXPECT_EQ(manager->file_count, 2);
  EXPECT_EQ(a->file_index, 1);
  EXPECT_EQ(b->file_index, 2);
  EXPECT_EQ(macro->file_index, 0);
  // New files go to the front of the list, so it runs from the highest number down to 1.
  EXPECT_EQ(manager->first_file, b);
  EXPECT_EQ(b->next, a);

  // The order of the cases matters: valid numbers, then 0 and 3, which are outside 1 to 2 and give
  // nil and empty names, then 1 again. The last lookup leaves file a in the cache for the checks
  // after the loop.
  struct Case {
    std::int32_t index;
    tinputfile* file;
    std::string name, path;
  } const cases[] = {
      {1, a, "a.pas", dir_}, {2, b, "b.inc", "/inc/"}, {0, nullptr, "", ""}, {3, nullptr, "", ""},
      {1, a, "a.pas", dir_},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(manager->file_by_index(c.index), c.file) << c.index;
    EXPECT_EQ(manager->file_name_by_index(c.index), c.name) << c.index;
    EXPECT_EQ(manager->file_path_by_index(c.index), c.path) << c.index;
  }
  EXPECT_EQ(manager->cached_file, a);
  EXPECT_EQ(manager->cached_index, 1);

  write_file("a.pas", "x");
  ASSERT_TRUE(a->open_for_reading());  // freed open: the destructor closes it
  // The manager frees the files enlisted with it, a and b. The macro was never taken over, so the
  // test frees it itself.
  free_object(manager);
  free_object(macro);
}

// ---------------------------------------------------------------------------
// The module base.

TEST_F(FinputTest, ModulesTakeNumbersAndKeepTheirNames) {
  auto* first = new tmodulebase("MyUnit");
  auto* second = new tmodulebase("other");
  EXPECT_EQ(first->module_index, 1);
  EXPECT_EQ(second->module_index, 2);
  // module_name is the upper-case form, while real_module_name keeps the spelling that was given.
  EXPECT_EQ(first->module_name.view(), "MYUNIT");
  EXPECT_EQ(first->real_module_name.view(), "MyUnit");
  EXPECT_EQ(first->state, ms_registered);
  // A new module already has its own file manager, with no files in it.
  ASSERT_NE(first->source_files, nullptr);
  EXPECT_EQ(first->source_files->file_count, 0);
  EXPECT_TRUE(first->main_source.empty());
  EXPECT_TRUE(first->unit_file_name.empty());
  free_object(first);
  free_object(second);
}

TEST_F(FinputTest, ModuleStateNames) {
  const std::vector<std::pair<tmodulestate, std::string>> names = {
      {ms_unknown, "Unknown"}, {ms_registered, "Registered"},         {ms_load, "Load"},
      {ms_compile, "Compile"}, {ms_second_load, "Second_Load"},       {ms_second_compile, "Second_Compile"},
      {ms_compiled, "Compiled"},
  };
  for (const auto& [state, name] : names) {
    EXPECT_EQ(module_state_name(state), name);
    // Checks the names in the table itself against the length limit, so a longer name added later
    // fails here.
    EXPECT_LE(std::string(module_state_names[state]).size(), module_state_name_length);
  }
  // A value outside the enumeration must give the fallback name and not read past the table.
  EXPECT_STREQ(module_state_name(static_cast<tmodulestate>(200)), "Unknown");
}

// A description whose every extension and prefix differs, so that a name
// built from the wrong field shows.
tsysteminfo distinct_target() {
  // Starts from a complete description so that the fields not replaced below stay valid.
  tsysteminfo t = system_aarch64_linux_info;
  t.asm_ext = ".as";
  t.obj_ext = ".ob";
  t.unit_ext = ".un";
  t.exe_ext = ".ex";
  t.shared_lib_ext = ".sh";
  t.shared_lib_prefix = "SP";
  t.static_lib_ext = ".st";
  t.static_lib_prefix = "TP";
  t.import_lib_ext = ".im";
  t.import_lib_prefix = "IP";
  return t;
}

TEST_F(FinputTest, DerivedFileNamesPerTarget) {
  struct Case {
    const char* name;
    tsysteminfo target;
    std::vector<std::string> expected;  // asm, obj, unit, implib, staticlib, export, exe, sharedlib, map, dbg
  } const cases[] = {
      {"linux", system_aarch64_linux_info,
       {"src/a/prog.s", "src/a/prog.o", "src/a/prog.qxu", "src/a/libimpprog.a", "src/a/libpprog.a",
        "src/a/expprog.o", "src/a/prog", "src/a/libprog.so", "src/a/prog.map", "src/a/prog.dbg"}},
      {"darwin", system_aarch64_darwin_info,
       {"src/a/prog.s", "src/a/prog.o", "src/a/prog.qxu", "src/a/libimpprog.a", "src/a/libpprog.a",
        "src/a/expprog.o", "src/a/prog", "src/a/libprog.dylib", "src/a/prog.map", "src/a/prog.dbg"}},
      {"distinct", distinct_target(),
       {"src/a/prog.as", "src/a/prog.ob", "src/a/prog.un", "src/a/IPprog.im", "src/a/TPprog.st",
        "src/a/expprog.ob", "src/a/prog.ex", "src/a/SPprog.sh", "src/a/prog.map", "src/a/prog.dbg"}},
  };
  for (const Case& c : cases) {
    // derive_file_names reads the target when it is called, so the target is set first. TearDown
    // restores the original.
    target_system = c.target;
    tmodulebase m("prog");
    m.derive_file_names("src/a/prog.pas", false);
    // In the same order as the expected names. The export file takes the object extension with the
    // prefix "exp", and ".map" and ".dbg" are the same for all three targets.
    const std::vector<std::string> got = {
        m.assembler_file_name, m.object_file_name,   m.unit_file_name,        m.import_library_file_name,
        m.static_library_file_name, m.export_file_name, m.executable_file_name, m.shared_library_file_name,
        m.map_file_name, m.debug_file_name};
    EXPECT_EQ(got, c.expected) << c.name;
    EXPECT_EQ(m.main_source, "src/a/prog.pas");
    EXPECT_EQ(m.source_path, "src/a/");
    EXPECT_EQ(m.output_path, "src/a/");
  }

  // A name in the current directory has empty directories.
  tmodulebase bare("x");
  // The target of the last case is still set, hence the extension ".un". The leading "./" is
  // dropped from the derived names.
  bare.derive_file_names("./x.pp", false);
  EXPECT_EQ(bare.source_path, "");
  EXPECT_EQ(bare.unit_file_name, "x.un");
}

TEST_F(FinputTest, OutputOptionsApplyOnlyWhenAskedFor) {
  // Set once for all cases. Both show in the shared library name alone, and not where the output
  // file name replaces it.
  output_prefix = "pre";
  output_suffix = "-1.2";

  // The unit directory serves object and unit files, with the executable directory as fallback; it
  // is not used for the executable in turn. The output file name needs level 1 as well as
  // use_output_options. It then replaces the executable and shared library names whole, extension
  // included, while the map file swaps the extension: final.bin gives final.map.
  struct Case {
    const char* name;
    bool use_output_options;
    std::uint16_t level;
    bool unit_dir, exe_dir, file_name;  // which options are set
    std::string object, unit, exe, shared, map;
  } const cases[] = {
      {"options unused", false, 1, true, true, true,
       "s/m.o", "s/m.qxu", "s/m", "s/prem-1.2.so", "s/m.map"},  // prefix and suffix always apply
      {"unit directory wins for units", true, 2, true, true, true,
       "units/m.o", "units/m.qxu", "bin/m", "bin/prem-1.2.so", "bin/m.map"},
      {"executable directory for units too", true, 2, false, true, false,
       "bin/m.o", "bin/m.qxu", "bin/m", "bin/prem-1.2.so", "bin/m.map"},
      {"unit directory alone", true, 2, true, false, false,
       "units/m.o", "units/m.qxu", "s/m", "s/prem-1.2.so", "s/m.map"},
      {"output name at level 1", true, 1, true, true, true,
       "units/m.o", "units/m.qxu", "bin/final.bin", "bin/final.bin", "bin/final.map"},
      {"output name without executable directory", true, 1, false, false, true,
       "s/m.o", "s/m.qxu", "s/final.bin", "s/final.bin", "s/final.map"},
  };
  for (const Case& c : cases) {
    output_unit_dir = c.unit_dir ? "units/" : "";
    output_exe_dir = c.exe_dir ? "bin/" : "";
    output_file_name = c.file_name ? "final.bin" : "";
    compile_level = c.level;
    // The globals are read while the names are derived, so they must be set before that call.
    tmodulebase m("M");
    m.derive_file_names("s/m.pas", c.use_output_options);
    EXPECT_EQ(m.use_output_options, c.use_output_options) << c.name;
    EXPECT_EQ(m.object_file_name, c.object) << c.name;
    EXPECT_EQ(m.unit_file_name, c.unit) << c.name;
    EXPECT_EQ(m.executable_file_name, c.exe) << c.name;
    EXPECT_EQ(m.shared_library_file_name, c.shared) << c.name;
    EXPECT_EQ(m.map_file_name, c.map) << c.name;
    // The output options redirect what is written; the source path stays as given in all cases.
    EXPECT_EQ(m.source_path, "s/") << c.name;
  }
}

TEST_F(FinputTest, LongPathsAreKeptWhole) {
  // The path is 503 characters long, beyond the 255 of a short string, so a name passing through
  // one would be cut. The files need not exist, because the names are just taken apart and put
  // together.
  const std::string deep = "/" + std::string(300, 'd') + "/" + std::string(200, 'e') + "/";
  tmodulebase m("deep");
  m.derive_file_names(deep + "deep.pas", false);
  EXPECT_EQ(m.source_path, deep);
  EXPECT_EQ(m.unit_file_name, deep + "deep.qxu");
  tdosinputfile file(deep + "deep.pas");
  EXPECT_EQ(file.path, deep);
  EXPECT_EQ(file.name, "deep.pas");
}

}  // namespace
