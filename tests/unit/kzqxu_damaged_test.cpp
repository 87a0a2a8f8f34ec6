// Compiled-unit files that are damaged or come from elsewhere: every count
// is bounded by its entry, a bad file ends in 10014 (or 10016 for an
// unknown entry) and never in a crash; a file of the other byte order is
// read with its values swapped; a real unit's file with any byte changed or
// cut short is never used.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/crcsum.h"
#include "kzqxu_fixture.h"

namespace qxc::testing_units {
namespace {

// Where a hand-made file puts its damage.
struct tdamage {
  // Label of the case, streamed into each check so that a failure names the damage.
  const char* what;
  std::function<void(Tcompilerqxufile&)> interface_part;       // before entry 252
  std::function<void(Tcompilerqxufile&)> implementation_part;  // before entry 253
  // Goes into the header only, so a value other than 0 contradicts the empty table that was
  // written.
  std::int32_t definition_count = 0;
  bool with_macro_entry = true;
  bool with_wpo_entry = true;
  // Number of the message the load must show; 0 means that the file must load.
  std::int32_t expected;
};

// Collects internal errors in a list instead of letting them pass unnoticed, so that a test can
// tell a properly reported bad file from a reader that tripped over its own checks.
class DamagedUnits : public UnitFixture {
 protected:
  void SetUp() override {
    UnitFixture::SetUp();
    // The list is static and outlives a test, so it starts empty here.
    internal_errors_.clear();
    internal_error_hook = [](std::int32_t code) {
      internal_errors_.push_back(code);
      return false;
    };
  }

  // A file of the module's name with an empty interface table, written
  // entry by entry, with the damage where the case puts it.
  void write_hand_made(const std::string& path, const tdamage& d) {
    // The tables are written for a module of their own, which is no unit.
    tmodule* holder = create<tmodule>(nullptr, shortstring("Holder"), path, false);
    register_loaded_module(holder);
    make_module_current(holder);
    auto* f = create<Tcompilerqxufile>(path);
    ASSERT_TRUE(f->open_for_writing());
    // Values are written first and complete_entry then closes them into an entry of the given
    // number. A case's damage function must therefore close its own entries, or its bytes would
    // end up in entry 252 or 253.
    f->write_shortstring(shortstring("Bad"));
    f->complete_entry(1);
    if (d.interface_part) d.interface_part(*f);
    f->complete_entry(252);
    auto* table = create<tglobalsymtable>("BAD", holder->module_number);
    table->write_to_unit_file(*f);
    TSymtable::release(table);
    if (d.with_macro_entry) {
      f->write_uint8(0);
      f->complete_entry(18);
    }
    if (d.implementation_part) d.implementation_part(*f);
    f->complete_entry(253);
    if (d.with_wpo_entry) f->complete_entry(83);
    f->flush();
    // Processor and target are those of the running compiler, so that a mismatch there is not what
    // gets the file refused.
    f->header.common.cpu = static_cast<std::uint16_t>(target_cpu);
    f->header.common.target = static_cast<std::uint16_t>(target_system.system);
    f->header.definition_count = d.definition_count;
    f->store_header();
    free_object(f);
    // The holder was current only for the writing; the load that follows starts from main_.
    make_module_current(main_);
  }

  // Static, so that the hook's lambda can reach it without a capture.
  static inline std::vector<std::int32_t> internal_errors_;
};

TEST_F(DamagedUnits, BadCountsAndEntriesEndInAMessageNotACrash) {
  // This is 2147483632, only 15 below the largest 32-bit signed value. It is positive, so a test
  // for negative counts alone lets it through; the case with -1 covers the sign.
  const std::int32_t huge = 0x7FFFFFF0;
  const tdamage cases[] = {
      {"no damage: the file loads", nullptr, nullptr, 0, true, true, 0},
      {"unit map count", [&](Tcompilerqxufile& f) { f.write_int32(huge); f.complete_entry(19); }, nullptr, 0, true,
       true, 10014},
      {"negative unit map count", [&](Tcompilerqxufile& f) { f.write_int32(-1); f.complete_entry(19); }, nullptr, 0,
       true, true, 10014},
      {"unit map names past the entry",
       [&](Tcompilerqxufile& f) {
         // A count of 3 is plausible, but the first name claims 200 characters and the entry ends
         // right after that length byte, 5 bytes in all.
         f.write_int32(3);
         f.write_uint8(200);
         f.complete_entry(19);
       },
       nullptr, 0, true, true, 10014},
      {"import library symbol count",
       [&](Tcompilerqxufile& f) {
         f.write_shortstring(shortstring("libc"));
         f.write_int32(huge);
         f.complete_entry(11);
       },
       nullptr, 0, true, true, 10014},
      {"definition count of the header", nullptr, nullptr, huge, true, true, 10014},
      {"unknown entry in the interface part", [&](Tcompilerqxufile& f) { f.complete_entry(77); }, nullptr, 0, true,
       true, 10016},
      {"used unit without a name", [&](Tcompilerqxufile& f) {
         // The three numbers after the empty name are present, so the entry is not short and only
         // the missing name is wrong.
         f.write_uint8(0);
         for (int i = 0; i < 3; ++i) f.write_uint32(0);
         f.complete_entry(3);
       },
       nullptr, 0, true, true, 10014},
      {"module options cut short", [&](Tcompilerqxufile& f) { f.write_uint8(1); f.complete_entry(85); }, nullptr, 0,
       true, true, 10014},
      {"assembler symbol count", nullptr,
       [&](Tcompilerqxufile& f) {
         // The leading byte is the list kind. It is acceptable here so that the count is at fault;
         // the next case turns this round with kind 9 and a count of 0.
         f.write_uint8(0);
         f.write_int32(huge);
         f.complete_entry(81);
       },
       0, true, true, 10014},
      {"assembler symbol list kind", nullptr,
       [&](Tcompilerqxufile& f) {
         f.write_uint8(9);
         f.write_int32(0);
         f.complete_entry(81);
       },
       0, true, true, 10014},
      {"foreign symbol count", nullptr,
       [&](Tcompilerqxufile& f) {
         f.write_int32(huge);
         f.complete_entry(86);
       },
       0, true, true, 10014},
      {"unknown entry in the implementation part", nullptr, [&](Tcompilerqxufile& f) { f.complete_entry(2); }, 0,
       true, true, 10016},
      {"entry 18 missing", nullptr, nullptr, 0, false, true, 10014},
      {"optimisation entry missing", nullptr, nullptr, 0, true, false, 10014},
  };
  for (const tdamage& d : cases) {
    // Each case reuses the name Bad and the same path, so it needs a fresh compilation.
    start_compilation();
    internal_errors_.clear();
    write_hand_made(dir() + "bad.qxu", d);
    // The undamaged case proves that the hand-made file is good in itself, so the other cases fail
    // because of their damage.
    if (d.expected == 0) {
      tqxumodule* u = load("Bad");
      EXPECT_EQ(u->state, ms_compiled) << d.what;
      continue;
    }
    EXPECT_THROW(load("Bad"), ECompilerAbort) << d.what;
    ASSERT_FALSE(shown_messages.empty()) << d.what;
    bool reported = false;
    // Other messages may be shown as well, so the expected number is looked for among all of them.
    for (const auto& m : shown_messages) reported = reported || m.number == d.expected;
    EXPECT_TRUE(reported) << d.what;
    // The streamed operands are evaluated only when the check fails, so front() then has an
    // element.
    EXPECT_TRUE(internal_errors_.empty()) << d.what << ": internal error " << internal_errors_.front();
    EXPECT_EQ(active_module, main_) << d.what << ": the caller is current again";
  }
}

TEST_F(DamagedUnits, TruncatedFilesOfAGoodUnitNeverCrash) {
  write_run({{"Cut", {{"A", 1}, {"B", 2}}, {{"C", 3}}, {}, ""}});
  std::string whole;
  {
    std::ifstream in(dir() + "cut.qxu", std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), {});
  }
  // With the source gone the unit cannot be compiled anew, so every load of a cut file has to end
  // in an abort.
  std::filesystem::remove(dir() + "cut.qx");
  // Steps of 7 take a sample of the lengths, starting with an empty file; the whole length is
  // never reached, as that file would be good.
  for (std::size_t length = 0; length < whole.size(); length += 7) {
    start_compilation();
    internal_errors_.clear();
    std::string cut = whole.substr(0, length);
    // The header's size field says the whole file, as a cut file would.
    std::ofstream(dir() + "cut.qxu", std::ios::binary | std::ios::trunc) << cut;
    try {
      tqxumodule* u = load("Cut");
      ADD_FAILURE() << "a file cut to " << length << " bytes loaded, state " << u->state;
    } catch (const ECompilerAbort&) {
    }
    EXPECT_TRUE(internal_errors_.empty()) << "cut to " << length;
  }
}

// ---------------------------------------------------------------------------
// The other byte order.  No build writes such a file; this writes one by
// hand: the header and every entry's size and numbers in big-endian order,
// and the big-endian mark in the flags.

std::string big_endian_u32(std::uint32_t v) {
  // The highest byte comes first: 0x11223344 becomes the bytes 11 22 33 44.
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
  return s;
}

// An entry is the size of its body in four bytes, a byte 1, the entry number and the body. The
// size leaves out those six leading bytes: entry 252 without a body is 00 00 00 00 01 FC.
std::string swapped_entry(std::uint8_t number, const std::string& body) {
  return big_endian_u32(static_cast<std::uint32_t>(body.size())) + std::string(1, '\1') +
         std::string(1, static_cast<char>(number)) + body;
}

// One length byte precedes the text, so the text, which may be a whole path, must stay below 256
// characters.
std::string short_text(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }

// Builds the body first, because the header holds its size, and then the checksum over both. The
// interface part stops at entry 252 with no symbol table after it, which is enough for a test that
// reads only up to there.
std::string write_byte_swapped_unit_file(const std::string& path, const std::string& source, std::uint32_t time,
                                         const std::vector<std::string>& map_names) {
  std::string body = swapped_entry(1, short_text("Swapped"));
  body += swapped_entry(2, short_text(source) + big_endian_u32(time));
  std::string map = big_endian_u32(static_cast<std::uint32_t>(map_names.size()));
  for (const std::string& n : map_names) map += short_text(n);
  body += swapped_entry(19, map);
  body += swapped_entry(252, "");
  std::string header = "QXU207";
  auto u16 = [](std::uint16_t v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v)}; };
  header += u16(1) + u16(static_cast<std::uint16_t>(target_cpu)) + u16(static_cast<std::uint16_t>(target_system.system));
  header += big_endian_u32(mf_big_endian | mf_init);
  // The size covers what follows the header: the body and the closing entries appended below.
  header += big_endian_u32(static_cast<std::uint32_t>(body.size() + qxu_data_checksum_tail));
  header += big_endian_u32(0x11223344) + big_endian_u32(0x55667788);  // checksum, interface checksum
  header += big_endian_u32(0) + big_endian_u32(0) + big_endian_u32(0x99AABBCC);
  // The data checksum over everything before it, in the writer's order too.
  const std::string data = header + body;
  const std::uint32_t crc = crc32_accumulate(0, data.data(), static_cast<std::int32_t>(data.size()));
  // The checksum entry and entry 255 come after the data and are not part of the sum.
  const std::string file = data + swapped_entry(qxu_data_checksum_entry, big_endian_u32(crc)) + swapped_entry(255, "");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
  return file;
}

TEST_F(DamagedUnits, AFileOfTheOtherByteOrderIsReadSwapped) {
  const std::string source = dir() + "swapped.qx";
  std::ofstream(source) << "unit Swapped;";
  // The source must exist before its time is taken. The same time goes into entry 2, which is why
  // the unit needs no compiling.
  const auto time = static_cast<std::uint32_t>(file_time_via_hook(source));
  write_byte_swapped_unit_file(dir() + "swapped.qxu", source, time, {"SYSTEM", "OTHER"});
  bool found = false;
  tqxumodule* u = search_and_read_header("Swapped", found);
  ASSERT_TRUE(found);
  EXPECT_TRUE(u->byte_order_differs);
  // The byte order mark is masked out, so the comparison shows that the other flags came through
  // the swap unchanged.
  EXPECT_EQ(u->flags & ~(mf_big_endian), mf_init);
  EXPECT_EQ(u->checksum, 0x11223344u);
  EXPECT_EQ(u->interface_checksum, 0x55667788u);
  EXPECT_EQ(u->indirect_checksum, 0x99AABBCCu);
  EXPECT_FALSE(u->compile_needed) << "the stored time reads back as the source's";
  EXPECT_EQ(u->main_source, source);
  make_module_current(main_);
}

// Mixes a class with a constructor and a virtual method, a generic record, an enumeration and an
// inline function, so that the damage strikes many kinds of stored data.
constexpr const char* damaged_test_unit =
    "unit shapes;\n{$mode objkzr}\ninterface\ntype\n"
    "  TShape = class\n    size: LongInt;\n    constructor Create(s: LongInt);\n"
    "    function Area: LongInt; virtual;\n  end;\n"
    "  generic TBox<T> = record\n    value: T;\n  end;\n"
    "  TColour = (red, green);\n"
    "function Answer: LongInt; inline;\n"
    "implementation\n"
    "constructor TShape.Create(s: LongInt);\nbegin\n  size := s;\nend;\n"
    "function TShape.Area: LongInt;\nbegin\n  Area := size * size;\nend;\n"
    "function Answer: LongInt;\nbegin\n  Answer := 42;\nend;\n"
    "end.\n";

std::string read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// At namespace scope, so that the lambda in unit_source_compiler can count without a capture.
std::int32_t damaged_unit_rebuilds = 0;

// A real unit's file (types, routines, a class, generics), written by the
// compiler of this deliverable with its run-time library, with every byte
// flipped in turn and cut at every length: never used, never a crash or an
// internal error.  Without the source the load ends in 10014 naming the
// file; with it the unit is compiled again.
TEST_F(DamagedUnits, EveryFlippedByteAndEveryCutOfARealUnitIsFound) {
  const std::string compiler = QXC_TEST_COMPILER;
  const std::string made = dir() + "made/";
  std::filesystem::create_directories(made);
  std::ofstream(made + "shapes.pas") << damaged_test_unit;
  // The variable QXC_EXEC_PATH is removed from the environment of the command, so that a setting
  // of the test run does not reach the compiler. Its output goes to out.txt.
  const std::string command = "env -u QXC_EXEC_PATH " + compiler + " -Cn -s -FU" + made + " -FE" + made + " " +
                              made + "shapes.pas > " + made + "out.txt 2>&1";
  if (std::system(command.c_str()) != 0 || !std::filesystem::exists(made + "shapes.qxu"))
    GTEST_SKIP() << "this compiler writes no unit file here (no code generator or no run-time library)";
  std::filesystem::remove(made + "shapes.pas");
  const std::string good = read_whole_file(made + "shapes.qxu");
  const std::string file = dir() + "shapes.qxu";

  // The good file has to be accepted first; otherwise refusing every damaged copy would prove
  // nothing.
  std::ofstream(file, std::ios::binary) << good;
  bool found = false;
  search_and_read_header("shapes", found);
  ASSERT_TRUE(found) << "the file as written is used";
  make_module_current(main_);

  std::int32_t failures = 0;
  // Tries one damaged copy twice: first without a source, where the load must abort with 10014
  // naming the file, then with a source beside it, where a rebuild must be requested. The copy
  // stays in place between the two rounds.
  auto check_copy = [&](const std::string& what, const std::string& copy) {
    // The temporary stream is closed at the end of this statement, so the load sees the complete
    // copy.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << copy;
    start_compilation();
    internal_errors_.clear();
    bool loaded = true;
    try {
      load("shapes");
    } catch (const ECompilerAbort&) {
      loaded = false;
    }
    make_module_current(main_);
    if (loaded || message_text(10014) != "Error reading QXU-File " + file || !internal_errors_.empty()) {
      ADD_FAILURE() << what << " without the source: " << message_text(10014);
      ++failures;
    }
    // One line is enough, since the hook below stands in for the compilation and never parses the
    // source.
    std::ofstream(dir() + "shapes.pas") << "unit shapes;\n";
    start_compilation();
    damaged_unit_rebuilds = 0;
    unit_source_compiler = [](const std::string&) {
      ++damaged_unit_rebuilds;
      // Ends the load as soon as the rebuild has been requested; the catch below expects this.
      throw ECompilerAbortSilent();
    };
    try {
      load("shapes");
    } catch (const ECompilerAbortSilent&) {
    }
    make_module_current(main_);
    // The next copy starts with the round that must find no source.
    std::filesystem::remove(dir() + "shapes.pas");
    // A count of 0 means the damaged file was used or the load gave up; more than 1 means the
    // rebuild was requested repeatedly.
    if (damaged_unit_rebuilds != 1 || !internal_errors_.empty()) {
      ADD_FAILURE() << what << " with the source: not compiled again";
      ++failures;
    }
  };
  // Stops after about ten failures to keep the log short. One copy can add two, so the count may
  // reach 11.
  for (std::size_t at = 0; at < good.size() && failures < 10; ++at) {
    std::string copy = good;
    // Exclusive or with 0x10 inverts a single bit, so the byte always changes: 0x41 becomes 0x51.
    copy[at] = static_cast<char>(copy[at] ^ 0x10);
    check_copy("byte " + std::to_string(at) + " flipped", copy);
  }
  // Runs from the empty file to one byte short of the whole; the failure count carries over from
  // the loop above.
  for (std::size_t length = 0; length < good.size() && failures < 10; ++length)
    check_copy("cut at " + std::to_string(length), good.substr(0, length));
}

}  // namespace
}  // namespace qxc::testing_units
