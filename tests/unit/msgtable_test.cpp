// Tests of the message table: indexing, lookup with arguments, state bytes,
// message files with their errors, and the built-in block.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "driver/msgidx.h"
#include "driver/msgtable.h"

using namespace qxc;

namespace {

// A small block in the built-in form: a "-" entry, an entry outside the
// table, a later entry replacing an earlier one and one without levels.
const char small_block[] =
    "01000_T_Compiler: $1\0"
    "01019_bytes code\0"
    "04106_-W_Explicit cast from \"$1\" to \"$2\"\0"
    "09999_E_outside the table\0"
    "05020_E_first text\0"
    "05020_E_label already defined\0";

// Construction yields a table with no texts, so a lookup in it gives the fallback "msg nr N" until
// a block or file is loaded. The raw pointer from construct belongs to the caller, hence the
// immediate wrap in unique_ptr.
std::unique_ptr<TMessage> new_table() {
  return std::unique_ptr<TMessage>(TMessage::construct(max_message_parts, message_area_sizes));
}

// The length is sizeof minus one because the literal ends with its own written \0 and then the
// implicit terminator. Dropping the implicit one leaves a block whose last byte closes the last
// entry, the same shape as the real built-in block.
std::unique_ptr<TMessage> small_table() {
  auto t = new_table();
  t->load_builtin(small_block, sizeof small_block - 1, builtin_message_code_page);
  return t;
}

std::unique_ptr<TMessage> builtin_table() {
  auto t = new_table();
  std::span<const char> block = builtin_message_block();
  t->load_builtin(block.data(), static_cast<std::int32_t>(block.size()), builtin_message_code_page);
  return t;
}

// Gives each test a private directory for its message files. Tests load files through load(),
// which pairs the loader's result with what it printed, since errors are reported as text on
// stdout.
class MessageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/qxc_msgtable_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The conversion hook is global. Without this reset, a test that installs one would change the
    // texts seen by every test run after it in the same process.
    message_code_page_conversion = nullptr;
    std::filesystem::remove_all(dir_);
  }

  std::string write_file(const std::string& name, const std::string& content) {
    std::string path = dir_ + "/" + name;
    // Binary mode keeps \n and \r\n exactly as given, which the line-ending cases depend on. The
    // temporary stream is closed at the end of the statement, so the content is on disk before the
    // path is handed to the loader.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  // Loads the file into the table and returns what was written on stdout.
  std::string load(TMessage& t, const std::string& path, bool& ok) {
    // Capturing must be ended by GetCapturedStdout before another capture starts, so the load is
    // the only step between the two. The loader's result leaves through ok because the return
    // value carries the output.
    testing::internal::CaptureStdout();
    ok = t.load_file(path);
    return testing::internal::GetCapturedStdout();
  }

  std::string dir_;
};

// Four parts with only three sizes give no table. With sizes 5, 6 and 7, area 3 has the indexes 0
// to 6: 3006 is its last number, 3007 lies just past it, and 4000 names an area that does not
// exist.
TEST(MessageTable, ConstructChecksTheSizes) {
  const std::int32_t sizes[3] = {5, 6, 7};
  EXPECT_EQ(TMessage::construct(4, std::span<const std::int32_t>(sizes, 3)), nullptr);
  std::unique_ptr<TMessage> t(TMessage::construct(3, std::span<const std::int32_t>(sizes, 3)));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->part_count, 3);
  EXPECT_EQ(t->area_size[2], 7);
  EXPECT_EQ(t->state_of(3006), ms_on_global);
  EXPECT_FALSE(t->set_state(3007, ms_off));
  EXPECT_FALSE(t->set_state(4000, ms_off));
}

// A number splits into area (thousands) and index (the rest), and set_state tells by its result
// whether the pair exists. Area 1 has 28 indexes, so 1027 is accepted and 1028 is not; the areas
// from 14 up to 20 take index 0 alone. Numbers below 1000 or negative must be refused without
// touching any state.
TEST(MessageTable, NumbersInsideAndOutsideTheTable) {
  auto t = new_table();
  struct {
    std::int32_t number;
    bool accepted;
  } cases[] = {{999, false},  {1000, true},  {1027, true},  {1028, false}, {14000, true},
               {14001, false}, {19000, true}, {20000, true}, {20001, false}, {21000, false}, {-1000, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(t->set_state(c.number, ms_off), c.accepted) << c.number;
    // The areas of size 1 and area 20 have no texts.
    if (c.number >= 14000) {
      EXPECT_EQ(t->get(c.number), "msg nr " + std::to_string(c.number)) << c.number;
    }
  }
}

TEST(MessageTable, IndexOfABlock) {
  auto t = small_table();
  EXPECT_TRUE(t->from_builtin);
  // A built-in block adds nothing to alloc_size; only file texts make it grow, as the partial file
  // test shows.
  EXPECT_EQ(t->alloc_size, 0);
  EXPECT_EQ(t->get(1000, {"qxc"}), "T_Compiler: qxc");
  EXPECT_EQ(t->get(1019), "bytes code");
  // The "-" is no part of the text; it switches the message off globally.
  EXPECT_EQ(t->get(4106, {"a", "b"}), "W_Explicit cast from \"a\" to \"b\"");
  EXPECT_EQ(t->state_of(4106), ms_off_global);
  EXPECT_EQ(t->state_of(1000), ms_on_global);
  // A later entry replaces an earlier one; index 999 of area 9 is outside.
  EXPECT_EQ(t->get(5020), "E_label already defined");
  EXPECT_EQ(t->get(9999), "msg nr 9999");
  EXPECT_EQ(t->get(1001), "msg nr 1001");
}

// A "$" followed by a digit from 1 to 9 is replaced, and everything else stays. In "$x$$1" the
// first two dollars have no such digit behind them and are copied, then "$1" becomes 12. A digit
// beyond the given arguments turns into nothing, so "$9" vanishes, while "$0" is ordinary text.
TEST(MessageTable, SubstituteArguments) {
  const std::string_view three[] = {"12", "0.3", ""};
  struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"$1 lines compiled, $2 sec$3", "12 lines compiled, 0.3 sec"},
      {"$0 and $", "$0 and $"},
      {"$x$$1", "$x$12"},
      {"$9 is beyond the arguments", " is beyond the arguments"},
      {"$KZRDATE $2$2", "$KZRDATE 0.30.3"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TMessage::substitute_arguments(c.text, tmsgargs(three, 3)), c.expected) << c.text;
}

// A state byte holds the global state in its upper hex digit and the local one in its lower.
// Message 1000 is on globally, so switching it off locally gives 0x12; 4106 is off globally, so
// switching it on locally gives 0x21. A reset returns each message to its global state.
TEST(MessageTable, StatesLocalGlobalAndReset) {
  auto t = small_table();
  EXPECT_FALSE(t->has_local_changes);
  ASSERT_TRUE(t->set_state(1000, ms_off));
  EXPECT_EQ(t->state_of(1000), 0x12);
  EXPECT_TRUE(t->has_local_changes);
  // Setting a global state goes through the same call as a local one, but the reset below must not
  // undo it.
  ASSERT_TRUE(t->set_state(5020, ms_off_global));
  ASSERT_TRUE(t->set_state(4106, ms_on));  // off by default, locally on
  EXPECT_EQ(t->state_of(4106), 0x21);
  ASSERT_TRUE(t->set_state(1019, ms_error));
  t->reset_local_states();
  EXPECT_FALSE(t->has_local_changes);
  EXPECT_EQ(t->state_of(1000), ms_on_global);
  EXPECT_EQ(t->state_of(5020), ms_off_global);  // global changes survive
  EXPECT_EQ(t->state_of(4106), ms_off_global);
  EXPECT_EQ(t->state_of(1019), ms_on_global);
}

TEST(MessageTable, ResetWithoutLocalChangesKeepsMixedBytes) {
  // The flag decides: states set by a global change are left alone.
  auto t = small_table();
  // Writing the byte directly bypasses set_state, so has_local_changes stays false. Area 1 is at
  // index 0 of states, which makes this message 1000.
  t->states[0][0] = 0x12;
  t->reset_local_states();
  EXPECT_EQ(t->state_of(1000), 0x12);
}

// Checks the block that is compiled in, through the same loader as the small one. Entries are
// separated by \0, so reading the start of the block as a C string gives just the first entry.
TEST(MessageTable, BuiltinBlock) {
  std::span<const char> block = builtin_message_block();
  ASSERT_FALSE(block.empty());
  EXPECT_STREQ(block.data(), "01000_T_Compiler: $1");
  EXPECT_EQ(block.back(), '\0');
  auto t = builtin_table();
  EXPECT_EQ(t->get(general_i_lines_compiled, {"12", "0.3", ""}), "I_12 lines compiled, 0.3 sec");
  EXPECT_EQ(t->get(general_x_bytes_code), "bytes code");
  EXPECT_EQ(t->get(general_x_bytes_data), "bytes data");
  EXPECT_EQ(t->get(unit_f_there_errors_compiling_module, {"50"}),
            "F_There were 50 errors compiling module, stopping");
  for (std::int32_t n : {4106, 4107, 4116}) EXPECT_EQ(t->state_of(n), ms_off_global) << n;
  EXPECT_EQ(t->get(4106).substr(0, 2), "W_");
  // The multi-line texts start right after the number.
  const char* cursor = nullptr;
  // The text is kept in a named string because cursor points into its characters; a temporary
  // would be gone before the line is taken.
  std::string logo = t->get(option_x_compiler_logo);
  cursor = logo.c_str();
  EXPECT_FALSE(take_line_from_text(cursor).empty());
  EXPECT_NE(logo.find('\n'), std::string::npos);
}

// Each call returns one line and moves the cursor past its newline. The cursor becomes null when
// no text is left, also after a final newline, so "second\n" yields no extra empty line. An empty
// line in the middle returns "" with a cursor that is not null, so a loop has to test the cursor
// and not the line.
TEST(MessageTable, TakeLineFromText) {
  const char* cursor = "first\nsecond\n";
  EXPECT_EQ(take_line_from_text(cursor), "first");
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(take_line_from_text(cursor), "second");
  EXPECT_EQ(cursor, nullptr);

  cursor = "last line";
  EXPECT_EQ(take_line_from_text(cursor), "last line");
  EXPECT_EQ(cursor, nullptr);

  cursor = "\nx";
  EXPECT_EQ(take_line_from_text(cursor), "");
  EXPECT_STREQ(cursor, "x");

  // A line longer than 255 characters is cut, and the rest of it is skipped: of 300 letters 45 are
  // dropped, and the cursor stands at "b" rather than at the forty-five left over.
  std::string long_line(300, 'a');
  long_line += "\nb";
  cursor = long_line.c_str();
  EXPECT_EQ(take_line_from_text(cursor).length(), 255);
  EXPECT_STREQ(cursor, "b");
}

TEST_F(MessageFiles, ErrorsAreReportedAndLeaveTheTable) {
  struct {
    const char* content;
    std::vector<std::string> errors;  // "line: text"
  } cases[] = {
      {"a=1000_T_four digits\n", {"1: number length is not 5"}},
      {"# comment\nb=_T_no digits\n", {"2: no number found", "2: number length is not 5"}},
      {"c=123456_T_six digits\n", {"1: number length is not 5"}},
      {"% x\n; y\n\nno equals sign\n", {"4: no = found"}},
      {"d=01000_[\nline one\nline two\n", {"3: still in multiline mode"}},
      {"e=01000_T_ok\nf=1_x\ng=01001_D_ok\nno equals\n", {"2: number length is not 5", "4: no = found"}},
      {"# CodePage 28591x\ne=01000_T_ok\n", {"1: code page is not a number"}},
      {"# CodePage  \ne=01000_T_ok\n", {"1: code page is not a number"}},
  };
  int i = 0;
  for (const auto& c : cases) {
    // Every case starts from a fresh table, so the checks at the end prove that this load alone
    // left the built-in texts in place.
    auto t = small_table();
    std::string path = write_file("bad" + std::to_string(i++) + ".msg", c.content);
    bool ok = true;
    std::string out = load(*t, path, ok);
    std::string expected;
    for (const std::string& e : c.errors) {
      std::size_t colon = e.find(':');
      expected += "*** QXC, file " + path + ", error in line " + e.substr(0, colon) + ":" + e.substr(colon + 1) + "\n";
    }
    EXPECT_FALSE(ok) << c.content;
    EXPECT_EQ(out, expected) << c.content;
    EXPECT_TRUE(t->from_builtin);
    EXPECT_EQ(t->get(1000, {"x"}), "T_Compiler: x");
  }
}

// A file that cannot be opened has its own message without a line number, and the table keeps its
// texts.
TEST_F(MessageFiles, UnopenableFile) {
  auto t = small_table();
  std::string path = dir_ + "/missing.msg";
  bool ok = true;
  EXPECT_EQ(load(*t, path, ok), "*** QXC, can not open message file " + path + "\n");
  EXPECT_FALSE(ok);
  EXPECT_EQ(t->get(1000, {"x"}), "T_Compiler: x");
}

TEST_F(MessageFiles, FilesThatCannotBeReadWhole) {
  // A directory cannot be read; /dev/zero never ends and is refused at the
  // size bound instead of filling memory.
  for (const std::string& path : {dir_, std::string("/dev/zero")}) {
    // Both paths must end like a missing file: the same message, a false result and the built-in
    // index still in use.
    auto t = small_table();
    bool ok = true;
    EXPECT_EQ(load(*t, path, ok), "*** QXC, can not open message file " + path + "\n");
    EXPECT_FALSE(ok);
    EXPECT_TRUE(t->from_builtin);
    EXPECT_EQ(t->get(1000, {"x"}), "T_Compiler: x");
  }
}

TEST_F(MessageFiles, FileReadOnceFromAPipe) {
  // A pipe gives its text once: the loader must not need to read it twice.
  std::string path = dir_ + "/pipe.msg";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // Opening a pipe for writing blocks until someone opens it for reading, so the writer needs its
  // own thread while the loader reads here.
  std::thread writer([&] {
    std::ofstream out(path, std::ios::binary);
    out << "a=01000_T_from the pipe $1\nlogo=11023_[\nline\n]\n";
  });
  auto t = small_table();
  bool ok = false;
  std::string out = load(*t, path, ok);
  // The join comes before the first ASSERT, which returns from the test on failure. Destroying a
  // thread that is still joinable would terminate the process.
  writer.join();
  EXPECT_EQ(out, "");
  ASSERT_TRUE(ok);
  EXPECT_EQ(t->get(1000, {"x"}), "T_from the pipe x");
  EXPECT_EQ(t->get(11023), "line");
}

TEST_F(MessageFiles, FileGrowingWhileItIsLoaded) {
  // Another process appends to the file while it is being loaded: every
  // load sees one text, whole entries or, when it caught a line half
  // written, the error of that line; the table stays sound either way.
  std::string path = write_file("growing.msg", "a=01000_T_first\n");
  // The flag is shared with the appender, so it is read and written only through the atomic
  // builtins. The loop count bounds the file's size even if the loads below take long.
  bool done = false;
  std::thread appender([&] {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    for (int i = 0; i < 20000 && !__atomic_load_n(&done, __ATOMIC_ACQUIRE); ++i)
      out << "b" << i << "=01002_I_entry " << i << "\n" << std::flush;
  });
  // The loop uses EXPECT and continue but no ASSERT, so the join after it is always reached.
  for (int i = 0; i < 50; ++i) {
    auto t = small_table();
    bool ok = false;
    std::string out = load(*t, path, ok);
    // A cut line such as "b7=010" has too short a number and fails the load. Searching backwards
    // from position 0 tests whether the output starts with the given text; the line number after
    // it varies.
    if (!ok) {
      EXPECT_EQ(out.rfind("*** QXC, file " + path + ", error in line ", 0), 0u) << out;
      EXPECT_EQ(t->get(1000, {"x"}), "T_Compiler: x");
      continue;
    }
    EXPECT_EQ(out, "");
    EXPECT_EQ(t->get(1000), "T_first");
    // The last line read may be one cut short by the appender.
    std::string last = t->get(1002);
    // Three outcomes are valid: nothing appended yet, a full entry, or a beginning of "I_entry ".
    // The last includes the empty text, which a line cut right after its number leaves.
    EXPECT_TRUE(last == "msg nr 1002" || last.rfind("I_entry ", 0) == 0 ||
                std::string("I_entry ").rfind(last, 0) == 0)
        << last;
  }
  __atomic_store_n(&done, true, __ATOMIC_RELEASE);
  appender.join();
}

// Loading an empty file succeeds and clears from_builtin, yet the built-in index stays because
// there are no entries to replace it with. The second half shows that this holds for the built-in
// index only.
TEST_F(MessageFiles, EmptyFileKeepsTheIndexInUse) {
  auto t = small_table();
  bool ok = false;
  EXPECT_EQ(load(*t, write_file("empty.msg", ""), ok), "");
  ASSERT_TRUE(ok);
  EXPECT_FALSE(t->from_builtin);
  EXPECT_EQ(t->alloc_size, 0);
  EXPECT_EQ(t->get(1000, {"x"}), "T_Compiler: x");
  // Over a file, an empty file leaves no texts.
  load(*t, write_file("one.msg", "a=01000_T_one\n"), ok);
  load(*t, write_file("empty.msg", ""), ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(t->get(1000), "msg nr 1000");
}

// Loading a file over the built-in block merges the two: its numbers win and the rest stay. The
// names before "=" play no part in this, since the number alone places a text.
TEST_F(MessageFiles, PartialFileReplacesOnlyItsNumbers) {
  auto t = small_table();
  // The content collects the forms a line can take: \r\n endings that must not reach the texts, a
  // "#" line inside a multi-line text that belongs to it, a "-" that switches a message off, and a
  // second "=" that is part of the text.
  std::string path = write_file("de.msg",
                                "# translation\r\n"
                                "# CodePage 28591\r\n"
                                "\r\n"
                                "general_t_compiler=01000_T_Uebersetzer: $1\r\n"
                                "logo=11023_[\r\n"
                                "first line\r\n"
                                "# not a comment here\r\n"
                                "]\r\n"
                                "off=05024_-H_Parameter $1 unbenutzt\r\n"
                                "eq=05020_E_a=b\r\n");
  bool ok = false;
  EXPECT_EQ(load(*t, path, ok), "");
  ASSERT_TRUE(ok);
  EXPECT_FALSE(t->from_builtin);
  EXPECT_EQ(t->code_page, 28591);
  // File texts are counted in alloc_size, unlike those of the built-in block.
  EXPECT_GT(t->alloc_size, 0);
  EXPECT_EQ(t->get(1000, {"qxc"}), "T_Uebersetzer: qxc");
  EXPECT_EQ(t->get(11023), "first line\n# not a comment here");
  EXPECT_EQ(t->get(5024, {"p"}), "H_Parameter p unbenutzt");
  EXPECT_EQ(t->state_of(5024), ms_off_global);
  EXPECT_EQ(t->get(5020), "E_a=b");
  // Numbers the file does not hold keep the built-in texts.
  EXPECT_EQ(t->get(1019), "bytes code");
  EXPECT_EQ(t->get(4106, {"a", "b"}), "W_Explicit cast from \"a\" to \"b\"");
}

TEST_F(MessageFiles, FileWithoutCodePageAndEdgeEntries) {
  auto t = small_table();
  // The line starts with the ten characters "a=01000_T_", so the cut at 255 leaves 245 of the 300
  // letters.
  std::string long_text(300, 'x');
  std::string path = write_file("edge.msg",
                                "a=01000_T_" + long_text + "\n"
                                "empty=01001_[\n"
                                "]\n"
                                "bare=01002\n"
                                "area0=00123_E_no area\n");
  bool ok = false;
  EXPECT_EQ(load(*t, path, ok), "");
  ASSERT_TRUE(ok);
  EXPECT_EQ(t->code_page, 0);
  // Lines are cut at 255 characters: "a=" and the first 253.
  EXPECT_EQ(t->get(1000), "T_" + std::string(245, 'x'));
  // An empty multi-line text and a bare number are both entries with an empty text. That differs
  // from a number without an entry, which would give "msg nr 1001".
  EXPECT_EQ(t->get(1001), "");
  EXPECT_EQ(t->get(1002), "");
  // Area 0 does not exist, so the entry is dropped without an error and the load still succeeds.
  EXPECT_EQ(t->get(123), "msg nr 123");
  EXPECT_FALSE(t->set_state(123, ms_off));
}

// Only the built-in index is merged with a file. A second file starts from nothing, so what the
// first one took over from the built-in block goes with it.
TEST_F(MessageFiles, SecondFileReplacesTheFirst) {
  auto t = small_table();
  bool ok = false;
  load(*t, write_file("one.msg", "a=01000_T_one\nb=01002_I_two\n"), ok);
  ASSERT_TRUE(ok);
  load(*t, write_file("two.msg", "a=01002_I_second\n"), ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(t->get(1002), "I_second");
  // The index of the first file is gone, built-in texts included.
  EXPECT_EQ(t->get(1000), "msg nr 1000");
  EXPECT_EQ(t->get(1019), "msg nr 1019");
}

TEST_F(MessageFiles, CodePageConversionOfFileTexts) {
  // A static local can be used in the lambda without a capture. It also outlives the test, so it
  // is cleared first in case the test is repeated in one process.
  static std::vector<std::uint16_t> pages;
  pages.clear();
  message_code_page_conversion = [](std::string_view text, std::uint16_t page) {
    pages.push_back(page);
    return "<" + std::string(text) + ">";
  };
  auto t = small_table();
  // The built-in texts are tagged 20127 and converted like any other.
  EXPECT_EQ(t->get(1000, {"$1"}), "<T_Compiler: $1>");
  bool ok = false;
  load(*t, write_file("cp.msg", "# CodePage 1252\na=01000_T_x $1\n"), ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(t->get(1000, {"y"}), "<T_x y>");
  load(*t, write_file("nocp.msg", "a=01000_T_z\n"), ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(t->get(1000), "T_z");  // code page 0: no conversion
  // Three lookups gave two calls, since code page 0 skips the hook. The small block holds several
  // entries but left a single 20127, so texts are converted when looked up and not when loaded.
  EXPECT_EQ(pages, (std::vector<std::uint16_t>{20127, 1252}));
}

}  // namespace
