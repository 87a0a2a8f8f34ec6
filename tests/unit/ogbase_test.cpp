// The object model and the internal assembler's passes: symbols defined
// over the passes, sections, alignments and constants of the sizing and
// write passes, and the buffered writer and whole-file reader of object
// files.  (In the i386 build, whose ELF description the passes write with.)
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "driver/messageout.h"
#include "output/assemble.h"
#include "output/ogbase.h"
#include "output/ogelf.h"
#include "output/owbase.h"
#include "codegen_fixture.h"
#include "x86_object_fixture.h"

namespace qxc {
namespace {

bool file_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

long long file_size_of(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

tai_string* string_of(int count, char c = 'x') {
  char* bytes = new char[count + 1];
  for (int i = 0; i < count; ++i) bytes[i] = c;
  bytes[count] = 0;
  return tai_string::create_from_buffer(bytes, count);
}

class ObjectModel : public qxc_test::X86ObjectFixture {
 protected:
  void TearDown() override {
    free_object(assembler);
    X86ObjectFixture::TearDown();
  }

  // An internal assembler with fresh object data, driven pass by pass.
  TObjData& begin_passes() {
    assembler = create<TElfAssembler>(target_assembler, false);
    assembler->object_output = create<TElfObjectOutput>(nullptr);
    assembler->object_data = create<TElfObjData>("t.o");
    return *assembler->object_data;
  }
  void start_pass(std::uint8_t pass) {
    TObjData& d = *assembler->object_data;
    d.current_pass = pass;
    d.definition_pass = pass;
    d.reset_sections();
    d.create_section_of_type(sec_code, "", secorder_default);
  }
  tai* first() { return static_cast<tai*>(list()->first); }

  TInternalAssembler* assembler = nullptr;
};

TEST_F(ObjectModel, AnAlignmentTakesItsLargestFillFirst) {
  TObjData& d = begin_passes();
  auto* align = tai_align_abstract::create_with_alignment(8);
  emit(create<tai_section>(sec_user, shortstring(".mine"), 1, secorder_default), string_of(13), align);
  start_pass(0);
  d.create_section(".mine", 1, TObjSectionOptions{oso_Data, oso_load}, true);
  assembler->size_pass(first());
  TObjSection* mine = d.find_section(".mine");
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(align->fill_size, 8);
  EXPECT_EQ(mine->size, 21u);
  EXPECT_EQ(mine->alignment, 8);
  start_pass(1);
  assembler->address_pass(first());
  EXPECT_EQ(align->fill_size, 3);
  EXPECT_EQ(mine->size, 16u);
}

TEST_F(ObjectModel, LabelDifferencesAreValuesInOneSectionAndRelocationsAcross) {
  TAsmLabel* a = new_label();
  TAsmLabel* b = new_label();
  TAsmLabel* s = new_label();
  emit(code_section(), create<tai_label>(a), string_of(5), create<tai_label>(b),
       tai_const::new_symbol_distance(aitconst_32bit, a, b));
  emit(create<tai_section>(sec_data, shortstring(), 4, secorder_default), create<tai_label>(s),
       tai_const::new_symbol_distance(aitconst_32bit, s, b));
  TObjData* read = read_object(assemble());
  ASSERT_NE(read, nullptr);
  const std::vector<std::uint8_t> text = section_bytes(read, ".text");
  ASSERT_GE(text.size(), 9u);
  EXPECT_EQ(qxc_test::hex_bytes({text.begin() + 5, text.begin() + 9}), "05 00 00 00");
  EXPECT_EQ(read->find_section(".text")->relocations->item_count(), 0);
  TObjSection* data_section = read->find_section(".data");
  ASSERT_NE(data_section, nullptr);
  ASSERT_EQ(data_section->relocations->item_count(), 1);
  auto* relocation = static_cast<TObjRelocation*>(data_section->relocations->item_at(0));
  EXPECT_EQ(relocation->reloc_type, 2u);  // R_386_PC32, against the code section
  EXPECT_EQ(relocation->target_name(), ".text");
  // The field holds b's offset less the field's own distance from s.
  const std::vector<std::uint8_t> bytes = section_bytes(read, ".data");
  EXPECT_EQ(qxc_test::hex_bytes({bytes.begin(), bytes.begin() + 4}), "05 00 00 00");
}

TEST_F(ObjectModel, AnUnsignedLeb128ThatGrowsAfterTheSizingIsAnInternalError) {
  // The distance from a label before it to one 16,382 bytes after it: as
  // one byte in the first pass, 16,383 (two bytes) in the second, then
  // 16,384, which needs three.
  TAsmLabel* before = new_label();
  TAsmLabel* after = new_label();
  emit(code_section(), create<tai_label>(before), tai_const::new_symbol_distance(aitconst_uleb128bit, before, after),
       string_of(16382), create<tai_label>(after));
  EXPECT_EQ(qxc_test::internal_error_of([&] { assemble(); }), 200709271);
}

TEST_F(ObjectModel, ALabelDefinedTwiceIsReportedOnceAndNoObjectIsWritten) {
  TAsmLabel* twice = new_label();
  emit(code_section(), create<tai_label>(twice), string_of(1), create<tai_label>(twice));
  const std::string path = assemble();
  EXPECT_EQ(message_numbers(), "8016;");
  EXPECT_FALSE(file_exists(path));
}

TEST_F(ObjectModel, CommonSymbols) {
  TObjData& d = begin_passes();
  start_pass(0);
  TObjSymbol* c = d.create_symbol("c");
  c->bind = AB_COMMON;
  // Still common while it was defined in no pass.
  c->set_address(0, d.current_section, AB_GLOBAL, AT_DATA);
  EXPECT_EQ(c->bind, AB_COMMON);
  EXPECT_EQ(c->symbol_type, AT_DATA);
  c->set_address(1, d.current_section, AB_GLOBAL, AT_DATA);
  EXPECT_EQ(c->bind, AB_COMMON);
  // Once defined in a pass, a global definition makes it global.
  TObjSymbol* g = d.create_symbol("g");
  g->bind = AB_COMMON;
  g->pass_number = 1;
  g->set_address(2, d.current_section, AB_GLOBAL, AT_FUNCTION);
  EXPECT_EQ(g->bind, AB_GLOBAL);
  EXPECT_EQ(g->symbol_type, AT_FUNCTION);
  EXPECT_EQ(qxc_test::internal_error_of([&] { g->set_address(2, d.current_section, AB_EXTERNAL, AT_DATA); }),
            200603016);
  EXPECT_EQ(qxc_test::internal_error_of([&] { g->set_address(2, nullptr, AB_GLOBAL, AT_DATA); }), 200603017);
}

TEST_F(ObjectModel, SectionsOfATypeAreReusedUnlessAskedOtherwise) {
  TObjData& d = begin_passes();
  TObjSection* code = d.create_section_of_type(sec_code, "", secorder_default);
  code->set_options({oso_keep});
  EXPECT_EQ(d.create_section_of_type(sec_code, "", secorder_default), code);
  EXPECT_TRUE(code->options.contains(oso_keep));
  EXPECT_EQ(code->alignment, 16);
  TObjSection* again = d.create_section(".text", 4, TObjSectionOptions{oso_Data}, false);
  EXPECT_NE(again, code);
  EXPECT_EQ(d.sections->item_count(), 2);
  EXPECT_EQ(d.current_section, again);
  // A section without data reserves; writing into it is an internal error.
  TObjSection* bss = d.create_section_of_type(sec_bss, "", secorder_default);
  bss->alloc(5);
  EXPECT_EQ(bss->size, 5u);
  EXPECT_EQ(bss->data, nullptr);
  EXPECT_EQ(qxc_test::internal_error_of([&] { bss->write_data("x", 1); }), 200602289);
  EXPECT_EQ(code->full_name(), "t.o(.text)");
}

TEST_F(ObjectModel, TheWriterBuffersAWholeBlock) {
  const std::string path = scratch_ + "out.bin";
  auto* writer = create<tobjectwriter>();
  std::vector<std::uint8_t> bytes(32769, 0xAB);
  ASSERT_TRUE(writer->create_file(path));
  writer->write(bytes.data(), 32768);
  EXPECT_EQ(writer->buffered, 32768u);
  EXPECT_EQ(file_size_of(path), 0);
  writer->close_file();
  EXPECT_EQ(file_size_of(path), 32768);
  ASSERT_TRUE(writer->create_file(path));
  writer->write(bytes.data(), 32769);
  EXPECT_EQ(writer->buffered, 1u);
  EXPECT_EQ(file_size_of(path), 32768);
  writer->close_file();
  EXPECT_EQ(file_size_of(path), 32769);
  // A file created and closed without a byte is gone.
  ASSERT_TRUE(writer->create_file(path));
  writer->close_file();
  EXPECT_FALSE(file_exists(path));
  // One that cannot be created: 09003.
  EXPECT_FALSE(writer->create_file(scratch_ + "no/such/dir/x.o"));
  EXPECT_EQ(message_numbers(), "9003;");
  free_object(writer);
}

TEST_F(ObjectModel, TheReaderCopiesWhatIsLeft) {
  const std::string path = scratch_ + "in.bin";
  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 100; ++i) out.put(static_cast<char>(i));
  }
  auto* reader = create<tobjectreader>();
  ASSERT_TRUE(reader->open_file(path));
  ASSERT_TRUE(reader->seek(95));
  std::uint8_t into[10] = {};
  EXPECT_FALSE(reader->read(into, 10));
  EXPECT_EQ(into[0], 95);
  EXPECT_EQ(into[4], 99);
  EXPECT_EQ(into[5], 0);
  EXPECT_EQ(reader->position(), 100);
  EXPECT_FALSE(reader->has_more_data());
  // Offsets outside the file are refused, and the position stays.
  EXPECT_FALSE(reader->seek(101));
  EXPECT_FALSE(reader->seek(-1));
  EXPECT_EQ(reader->position(), 100);
  reader->close_file();
  EXPECT_FALSE(reader->open_file(scratch_ + "missing.o"));
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(texts.back().find("Can't open object file: "), std::string::npos);
  free_object(reader);
}

TEST_F(ObjectModel, NoObjectFileAfterAnError) {
  emit(code_section(), string_of(4));
  count_one_error();
  const std::string path = assemble();
  EXPECT_FALSE(file_exists(path));
}

}  // namespace
}  // namespace qxc

#endif
