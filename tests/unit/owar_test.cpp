// ar archives: the layout the writer gives (member names short and long,
// the symbol index, padding), the host's tools reading it, and the reader
// on archives of its own and of the host's ar, with its errors.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "output/ogelf.h"
#include "output/owar.h"
#include "test_support.h"
#include "x86_object_fixture.h"

namespace qxc {
namespace {

using qxc_test::run_command;

// Reads in binary mode so that offsets and line feeds in the string match the file byte for byte.
// A file that can't be opened gives an empty string, not an error.
std::string ar_file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Index numbers are stored most significant byte first, so 00 00 00 03 gives 3. The cast to an
// unsigned byte keeps values from 0x80 up from being sign-extended into the higher bits. The
// caller ensures that at + 3 lies within bytes.
std::uint32_t ar_big_endian(const std::string& bytes, std::size_t at) {
  return (std::uint32_t{static_cast<std::uint8_t>(bytes[at])} << 24) |
         (std::uint32_t{static_cast<std::uint8_t>(bytes[at + 1])} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(bytes[at + 2])} << 8) | static_cast<std::uint8_t>(bytes[at + 3]);
}

class Archives : public qxc_test::X86ObjectFixture {
 protected:
  // An archive of members (name, bytes, symbols each defines).
  struct tmember {
    std::string name;
    std::string bytes;
    // Handed to the writer as given, so they can name symbols for bytes that aren't an object file
    // at all, such as "12345".
    std::vector<std::string> symbols;
  };
  std::string write_archive(const std::string& file, const std::vector<tmember>& members) {
    const std::string path = scratch_ + file;
    auto* writer = create<tarobjectwriter>(path);
    for (const tmember& m : members) {
      // The directory part must not reach the archive: the tests expect only the name in the
      // member header.
      writer->create_file("/some/dir/" + m.name);
      writer->write(m.bytes.data(), static_cast<std::uint32_t>(m.bytes.size()));
      // Symbols are written while their member is still open, which ties them to it in the index.
      for (const std::string& s : m.symbols) writer->write_symbol(shortstring(s));
      writer->close_file();
    }
    // Callers read the file as soon as they have the path, so the writer has to be finished with
    // it by then.
    free_object(writer);
    return path;
  }
  // An ELF object defining the global symbols (a ret each).
  std::string object_defining(const std::string& name, const std::vector<std::string>& symbols) {
    // The list is shared between calls. Without this, a second object would also contain the
    // symbols of the first.
    list()->free_all_items();
    emit(code_section());
    for (const std::string& s : symbols) emit(create<tai_symbol>(global(s), 0, true), taicpu::create_bare(A_RET));
    return ar_file_bytes(assemble(name));
  }
};

TEST_F(Archives, MemberNamesTheIndexAndPadding) {
  // The header's name field has 16 bytes and a short name needs one of them for its closing "/".
  // Fifteen characters just fit, while sixteen need the long name member.
  const std::string path = write_archive(
      "names.a", {{"fifteen_chars.o", "12345", {"alpha", "beta"}}, {"sixteen_chars.o1", "abcdef", {"gamma"}}});
  const std::string bytes = ar_file_bytes(path);
  ASSERT_EQ(bytes.compare(0, 8, "!<arch>\n"), 0);
  // The index: three symbols, their offsets and names, padded to even.
  ASSERT_EQ(bytes.compare(8, 16, "/               "), 0);
  // 8 bytes of magic and a 60-byte member header put the index data at 68.
  const std::size_t index = 8 + 60;
  EXPECT_EQ(ar_big_endian(bytes, index), 3u);
  // Skips the 4-byte count and three 4-byte offsets, to 84.
  const std::size_t names = index + 4 + 12;
  // The explicit length of 17 is needed because the names are separated by zero bytes, at which a
  // plain literal would end.
  EXPECT_EQ(bytes.compare(names, 17, std::string("alpha\0beta\0gamma\0", 17)), 0);
  EXPECT_EQ(bytes.compare(56, 10, "34        "), 0);  // 4 + 12 + 17 and the padding byte
  // The long name: "/0" in the header, the name with "/" and a line feed
  // in the "//" member.
  const std::size_t long_names = index + 34;
  ASSERT_EQ(bytes.compare(long_names, 16, "//              "), 0);
  EXPECT_EQ(bytes.compare(long_names + 60, 18, "sixteen_chars.o1/\n"), 0);
  // Each symbol's offset is that of its member's header.
  const std::uint32_t first = ar_big_endian(bytes, index + 4);
  // alpha and beta are both defined by the first member, so their entries hold the same offset.
  EXPECT_EQ(ar_big_endian(bytes, index + 8), first);
  const std::uint32_t second = ar_big_endian(bytes, index + 12);
  EXPECT_EQ(bytes.compare(first, 16, "fifteen_chars.o/"), 0);
  EXPECT_EQ(bytes.compare(first + 48, 10, "6         "), 0);  // 5 bytes and the padding byte
  EXPECT_EQ(bytes.compare(first + 40, 8, "644     "), 0);
  EXPECT_EQ(bytes.compare(second, 16, "/0              "), 0);
  // Without symbols no index, without long names no "//" member.
  const std::string plain = ar_file_bytes(write_archive("plain.a", {{"a.o", "xy", {}}}));
  EXPECT_EQ(plain.compare(8, 16, "a.o/            "), 0);
  EXPECT_EQ(plain.find("//"), std::string::npos);
  // "xy" has an even length and gets no padding byte, so the total is exactly 70 and leaves no
  // room for another member.
  EXPECT_EQ(plain.size(), 8u + 60 + 2);
}

TEST_F(Archives, TheHostToolsAgreeWithTheWriter) {
  if (run_command("command -v ar && command -v nm").exit_code != 0) GTEST_SKIP() << "no binutils";
  // The braced list is evaluated from left to right, and each call returns a copy of the object's
  // bytes, so the second object can reuse the assembler list.
  const std::string path = write_archive(
      "lib.a", {{"first.o", object_defining("first", {"one", "two"}), {"one", "two"}},
                {"a_member_with_a_long_name.o", object_defining("second", {"three"}), {"three"}}});
  const qxc_test::tcommandrun listed = run_command("ar t " + path);
  EXPECT_EQ(listed.exit_code, 0);
  EXPECT_EQ(listed.output, "first.o\na_member_with_a_long_name.o\n");
  const qxc_test::tcommandrun index = run_command("nm -s " + path);
  EXPECT_EQ(index.exit_code, 0) << index.output;
  // A search, not a comparison of the whole output, because nm goes on to list the symbols of each
  // member after the index.
  EXPECT_NE(index.output.find("Archive index:\none in first.o\ntwo in first.o\nthree in a_member_with_a_long_name.o\n"),
            std::string::npos)
      << index.output;
}

TEST_F(Archives, TheReaderFindsTheMemberOfASymbol) {
  if (run_command("command -v ar").exit_code != 0) GTEST_SKIP() << "no binutils";
  // An archive of the host's ar.
  const std::string first = scratch_ + "m1.o";
  // Longer than 15 characters, so the reader also has to resolve a long name written by the host's
  // ar.
  const std::string second = scratch_ + "member_of_the_host_archive.o";
  {
    // Each stream is a temporary that is closed at the end of its statement, so both files are
    // complete before ar runs.
    std::ofstream(first, std::ios::binary) << object_defining("m1tmp", {"left"});
    std::ofstream(second, std::ios::binary) << object_defining("m2tmp", {"right"});
  }
  const std::string path = scratch_ + "host.a";
  ASSERT_EQ(run_command("ar rcs " + path + " " + first + " " + second).exit_code, 0);
  auto* reader = create<tarobjectreader>(path, false);
  EXPECT_TRUE(reader->is_archive());
  // open_file takes the name of a symbol, not of a member. An unknown symbol gives false and no
  // message, which the empty texts confirm.
  EXPECT_FALSE(reader->open_file("missing"));
  EXPECT_TRUE(texts.empty());
  ASSERT_TRUE(reader->open_file("right"));
  EXPECT_EQ(reader->display_name(), path + "(member_of_the_host_archive.o)");
  // Positions count from the start of the opened member, not of the archive, so the object reader
  // can treat it like a file of its own.
  EXPECT_EQ(reader->position(), 0);
  auto* input = create<TElfObjInput>();
  EXPECT_TRUE(input->can_read_file(reader));
  TObjData* data = nullptr;
  ASSERT_TRUE(input->read_object_data(reader, data));
  ASSERT_NE(data, nullptr);
  auto* symbol = static_cast<TObjSymbol*>(data->symbols->find_by_name(shortstring("right")));
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->bind, AB_GLOBAL);
  free_object(data);
  free_object(input);
  reader->close_file();
  // Closing the member leaves the archive itself open, and the name goes back to the bare path.
  EXPECT_EQ(reader->display_name(), path);
  free_object(reader);
}

TEST_F(Archives, ReadErrorsNameTheFile) {
  // The name has 20 characters, so this one archive has an index, a long name member and a "/0"
  // header to damage. Each replacement below keeps the length, so all other offsets stay valid.
  const std::string valid = ar_file_bytes(write_archive("v.a", {{"a_long_member_name.o", "xyz", {"s"}}}));
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;
  };
  std::string bad_index = valid;
  // The size field starts 48 bytes into a header. Three bytes can't even hold the 4-byte symbol
  // count.
  bad_index.replace(8 + 48, 10, "3         ");  // an index shorter than its count
  std::string bad_name = valid;
  // The headers "/ " and "//" don't match this pattern, so the first hit is the header of the
  // member itself.
  const std::size_t member = valid.find("/0 ");
  ASSERT_NE(member, std::string::npos);
  // The long name data is only 22 bytes, the name with "/" and a line feed, so offset 99 lies
  // beyond its end.
  bad_name.replace(member, 3, "/99");
  std::string bad_size = valid;
  bad_size.replace(member + 48, 10, "0         ");
  const Case cases[] = {
      {"magic", "!<arch>", "Not a ar file, illegal magic: x.a"},
      {"index", bad_index, "Illegal symtable in ar file x.a"},
      {"long name", bad_name, "Invalid ar member lfn name index in x.a"},
      {"size", bad_size, "Invalid ar member size in x.a"},
  };
  for (const Case& c : cases) {
    // Otherwise a message left by an earlier case could satisfy this one.
    texts.clear();
    auto* reader = create<tarobjectreader>(std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()), "x.a", false);
    // The symbol is in the valid index, so opening it leads on to the member's header with its
    // name and size. The result is ignored, as only the message counts, whether it came from the
    // constructor or from here.
    reader->open_file("s");
    bool found = false;
    for (const std::string& t : texts) found |= t.find(c.error) != std::string::npos;
    EXPECT_TRUE(found) << c.what;
    free_object(reader);
  }
}

}  // namespace
}  // namespace qxc

#endif
