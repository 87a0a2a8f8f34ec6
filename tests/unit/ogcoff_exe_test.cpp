// The COFF executable writer: base relocations, the relocation fix-up of
// both flavours, the room for the headers, and whole images linked from
// hand-made objects by scripts of the internal language (PE images read by
// the host's PE readers, go32 executables by their bytes).
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codegen_fixture.h"
#include "formats/ogcoff.h"
#include "formats/ogcoff_exe.h"
#include "link_session_fixture.h"
#include "output/owbase.h"
#include "targets/targetdescgo32v2.h"
#include "targets/targetdescwindows.h"
#include "test_support.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;
using qxc_test::run_command;
using qxc_test::shell_quoted;

// Reads through stream-buffer iterators, so a file that cannot be opened gives an empty vector and
// no failure. Callers check the size, or read through coffexe_u32 and coffexe_u16, which answer a
// marker beyond the end.
std::vector<std::uint8_t> coffexe_file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A section without data, such as a .bss, gives an empty vector. Otherwise the data is rewound
// first, and its position is left at the end.
std::vector<std::uint8_t> coffexe_section_bytes(TObjSection* section) {
  std::vector<std::uint8_t> bytes(section->data != nullptr ? section->data->total_size() : 0);
  if (!bytes.empty()) {
    section->data->seek_to(0);
    section->data->read_bytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  }
  return bytes;
}

// The section must have data, with the four bytes inside it. The data's position moves behind the
// field, so a test that writes afterwards must seek again.
std::uint32_t coffexe_field(TObjSection* section, std::uint64_t offset) {
  std::uint8_t bytes[4] = {};
  section->data->seek_to(static_cast<std::uint32_t>(offset));
  section->data->read_bytes(bytes, 4);
  return coff_get32(bytes);
}

// The bytes land in the object's current section, the one created or selected last, so a call
// belongs directly after create_section.
void coffexe_zeros(TObjData& object, std::size_t count) {
  const std::vector<std::uint8_t> zeros(count);
  object.write_bytes(zeros.data(), zeros.size());
}

const TObjSectionOptions coffexe_code{oso_Data, oso_load, oso_executable};
const TObjSectionOptions coffexe_data{oso_Data, oso_load, oso_write};

// Drives a COFF image pass by pass: new_image runs the load pass, objects and sections are added,
// order() maps them to image sections and place() gives them addresses. The steps must keep this
// order. Tests of whole images leave image_ null and work through tcoffsession.
class CoffExe : public LinkerTest {
 protected:
  void SetUp() override {
    LinkerTest::SetUp();
    saved_target_ = target_system;
    // A go32 image made by new_image(false) differs in its writer class only; this global stays at
    // Windows for it too.
    target_system = system_i386_Win32_info;
    compiler_status.max_error_count = 1000000;
  }
  void TearDown() override {
    // The image goes first, while the target it was made under is still set.
    free_object(image_);
    target_system = saved_target_;
    LinkerTest::TearDown();
  }

  // An image of the flavour whose load pass has run.
  TCoffexeoutput& new_image(bool pe) {
    // A former image is not freed here, so a test that makes several calls free_and_nil(image_)
    // between them.
    image_ = pe ? static_cast<TCoffexeoutput*>(create<TPECoffexeoutput>())
                : static_cast<TCoffexeoutput*>(create<TDJCoffexeoutput>());
    image_->begin_load_pass();
    return *image_;
  }
  TPECoffexeoutput& pe_image() { return static_cast<TPECoffexeoutput&>(new_image(true)); }

  // An input object of the image's flavour.
  TObjData* new_object(const std::string& name) {
    // The class comes from the image, so a PE image gets PE objects and a go32 image go32 ones
    // without the test choosing.
    TObjData* object = image_->object_data_class->construct(name);
    image_->add_object_data(object);
    return object;
  }
  static TObjSection* new_section(TObjData* object, const std::string& name, std::uint32_t size,
                                  TObjSectionOptions options) {
    // The last argument asks for a new section even if one of that name exists. It becomes the
    // current section, so the zeros, and a symbol defined next, belong to it.
    TObjSection* section = object->create_section(name, 4, options, false);
    coffexe_zeros(*object, size);
    return section;
  }

  // The ordering pass: one image section per name taking the input
  // sections that begin with it, in the order given.
  void order(const std::vector<std::string>& names) {
    // The name serves twice: as the image section's name and, with a star, as the pattern for
    // input sections. So ".text" also collects an input section ".text.n_unused".
    image_->begin_order_pass();
    for (const std::string& name : names) {
      image_->start_exe_section(name);
      image_->add_object_sections(name + "*");
      image_->end_exe_section();
    }
    image_->end_order_pass();
  }
  // The address pass over the HEADER and the sections.
  void place(const std::vector<std::string>& names) {
    // The headers are reserved before the first section because they take the lowest addresses. A
    // name whose image section was dropped as empty may still be listed, as one test does with
    // ".reloc".
    image_->begin_data_position_pass();
    image_->reserve_header_data();
    for (const std::string& name : names) {
      image_->position_exe_section_data(name);
      image_->end_exe_section_data();
    }
  }

  // Owned by the fixture: freed in TearDown, or earlier by tests that make more than one image.
  TCoffexeoutput* image_ = nullptr;

 private:
  tsysteminfo saved_target_;
};

// ---------------------------------------------------------------------------
// Base relocations.

// A data section at 0x1000 with absolute relocations at the offsets, and a
// ".reloc" section when the script has one.
void coffexe_relocated_image(CoffExe& test, TCoffexeoutput& image, const std::vector<std::uint32_t>& offsets,
                             bool with_reloc_section) {
  (void)test;
  // Only loads and orders; the caller places the sections. The relocations are added in the order
  // given, which matters because the base relocation blocks are built for rising pages.
  TObjData* object = image.object_data_class->construct("a.o");
  image.add_object_data(object);
  TObjSection* data = object->create_section(".data", 4, coffexe_data, false);
  // From address 0x1000 these bytes reach to 0x3010, so the field at offset 0x2008 still lies
  // inside the section, in its third page.
  coffexe_zeros(*object, 0x2010);
  for (const std::uint32_t offset : offsets) data->add_section_reloc(offset, data, RELOC_ABSOLUTE);
  // Neither an address-relative one nor one of a section that is not
  // loaded asks for a base relocation.
  data->add_section_reloc(0x10, data, RELOC_RVA);
  TObjSection* debug = object->create_section(".debug_info", 1, {oso_Data, oso_debug}, false);
  coffexe_zeros(*object, 8);
  debug->add_section_reloc(0, data, RELOC_ABSOLUTE);
  image.begin_order_pass();
  for (const char* name : {".data", ".debug_info", ".reloc"}) {
    // An image without this section has nowhere to put base relocations, which is the case that
    // must end in an internal error.
    if (!with_reloc_section && std::string(name) == ".reloc") continue;
    image.start_exe_section(name);
    image.add_object_sections(std::string(name) + "*");
    image.end_exe_section();
  }
  image.end_order_pass();
}

TEST_F(CoffExe, AbsoluteRelocationsBecomeBlocksOfOnePageEach) {
  relocation_section = true;
  TPECoffexeoutput& image = pe_image();
  coffexe_relocated_image(*this, image, {0x4, 0xFFC, 0x2008}, true);
  // At this moment ".reloc" is still empty, as its blocks are made later, in place(). With the
  // setting on, the section must survive this call or there would be nothing to fill.
  image.disable_empty_sections();
  place({".data", ".debug_info", ".reloc"});
  EXPECT_EQ(image.find_exe_section(".data")->memory_position, 0x1000u);
  TObjSection* reloc = image.internal_object_data->find_section(".reloc");
  ASSERT_NE(reloc, nullptr);
  // A block is a page address, its own size and 16-bit entries with type 3 in the top four bits.
  // Offset 0x4 lies at 0x1004 and gives 0x3004; 0xFFC lies at 0x1FFC and gives 0x3FFC, so the
  // block has 8 + 2 * 2 = 12 bytes. Offset 0x2008 lies at 0x3008, and a zero entry pads its block
  // to a multiple of four. Page 0x2000 has no relocation and therefore no block.
  const std::vector<std::uint8_t> expected = {
      0x00, 0x10, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x04, 0x30, 0xFC, 0x3F,  // page 0x1000, size 12
      0x00, 0x30, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x08, 0x30, 0x00, 0x00,  // page 0x3000, padded
  };
  EXPECT_EQ(coffexe_section_bytes(reloc), expected);
  TExeSection* exe = image.find_exe_section(".reloc");
  ASSERT_NE(exe, nullptr);
  // Two blocks of 12 bytes; the RVA and the debug relocation added nothing.
  EXPECT_EQ(exe->size, 24u);
  EXPECT_FALSE(exe->options.contains(oso_load));  // discardable in the header
  // A second address pass (after a separate debug file) makes nothing more.
  place({".data", ".debug_info", ".reloc"});
  // Blocks written a second time behind the first would make this 48.
  EXPECT_EQ(reloc->size, 24u);
}

TEST_F(CoffExe, WithoutTheRelocationSettingTheEmptyRelocSectionIsDropped) {
  relocation_section = false;
  TPECoffexeoutput& image = pe_image();
  coffexe_relocated_image(*this, image, {0x4, 0xFFC, 0x2008}, true);
  image.disable_empty_sections();
  place({".data", ".debug_info", ".reloc"});
  // Gone from both sides: the image section and the input section in the image's own object.
  EXPECT_EQ(image.find_exe_section(".reloc"), nullptr);
  EXPECT_EQ(image.internal_object_data->find_section(".reloc"), nullptr);
}

TEST_F(CoffExe, RelocationsOutOfPageOrderAndAScriptWithoutRelocAreInternalErrors) {
  relocation_section = true;
  {
    TPECoffexeoutput& image = pe_image();
    // Offset 0x2008 lies in the page at 0x3000 and 0x4 in the one at 0x1000, so the second
    // relocation steps back to a lower page.
    coffexe_relocated_image(*this, image, {0x2008, 0x4}, true);
    EXPECT_EQ(internal_error_of([&] { place({".data", ".debug_info", ".reloc"}); }), 2007062701);
    // Needed because the next pe_image() overwrites the pointer.
    free_and_nil(image_);
  }
  TPECoffexeoutput& image = pe_image();
  // One absolute relocation is enough: it needs a block, and the script has placed no section for
  // it.
  coffexe_relocated_image(*this, image, {0x4}, false);
  EXPECT_EQ(internal_error_of([&] { place({".data", ".debug_info"}); }), 2012072401);
}

// ---------------------------------------------------------------------------
// The relocation fix-up.

struct tfixupcase {
  // One row of the fix-up table: other_object and against_symbol choose the target, field is the
  // value stored before the fix-up and expected the value read after it.
  const char* what;
  bool pe;
  TObjRelocationType type;
  bool other_object;
  bool against_symbol;
  std::uint32_t field;
  std::uint32_t expected;
};

// The field at 0x10 of a code section at 0x1000 refers to the data of its
// own object (at 0x2000, first read from its file at 0x40) or of another
// (at 0x2100, first at 0x80), through a section or through the symbol 0x10
// into that section; both lie in the image section ".data" at 0x2000, the
// image base is 0x400000.
TEST_F(CoffExe, RelocationsAreFixedUpByKindAndByTheObjectTheyComeFrom) {
  // With the setting on, absolute relocations in an image without ".reloc" are an internal error,
  // and only ".text" and ".data" are ordered here.
  relocation_section = false;
  // PE relative fields count from the end of the field: 0x2010 - 0x1014 + 5 = 0x1001. The go32
  // flavour subtracts only the section's address: 0x2110 - 0x1000 + 5 = 0x1115. A reference to a
  // section of the same object already contains that section's first address, so 0x48 - 0x40 = 8
  // gives 0x2008, while another object's section takes its 8 as it stands and gives 0x2108.
  // Section offsets count from the image section: 0x100 + 0x10 + 4 = 0x114. Absolute kinds add the
  // image base.
  const tfixupcase cases[] = {
      {"PE relative, same object", true, RELOC_RELATIVE, false, true, 5, 0x2010 - 0x1000 - 0x14 + 5},
      {"PE relative, other object", true, RELOC_RELATIVE, true, true, 5, 0x2110 - 0x1000 - 0x14 + 5},
      {"go32 relative", false, RELOC_RELATIVE, true, true, 5, 0x2110 - 0x1000 + 5},
      {"RVA of the own section", true, RELOC_RVA, false, false, 0x48, 0x2008},
      {"RVA of another object's section", true, RELOC_RVA, true, false, 8, 0x2108},
      {"RVA of another object's symbol", true, RELOC_RVA, true, true, 0, 0x2110},
      {"section offset, same object", true, RELOC_SECREL32, false, true, 4, 0x14},
      {"section offset, other object", true, RELOC_SECREL32, true, true, 4, 0x114},
      {"absolute, own section", true, RELOC_ABSOLUTE, false, false, 0x48, 0x402008},
      {"absolute, other object's symbol", true, RELOC_ABSOLUTE, true, true, 4, 0x402114},
      {"go32 absolute, own section", false, RELOC_ABSOLUTE, false, false, 0x48, 0x402008},
      {"zeroed table entry", true, RELOC_ZERO, true, true, 0x1234, 0},
  };
  // The fix-up rewrites section data in place, so a case cannot reuse the image of the one before.
  for (const tfixupcase& c : cases) {
    SCOPED_TRACE(c.what);
    TCoffexeoutput& image = new_image(c.pe);
    image.image_base = 0x400000;
    TObjData* own = new_object("own.o");
    TObjSection* code = new_section(own, ".text", 0x20, coffexe_code);
    TObjSection* own_data = new_section(own, ".data", 0x100, coffexe_data);
    TObjSymbol* own_symbol = own->define_symbol_here("own_symbol", AB_GLOBAL, AT_DATA);
    // The symbol is defined after the section was filled, so its offset is set by hand to the 0x10
    // that the expected values count with.
    own_symbol->offset = 0x10;
    TObjData* other = new_object("other.o");
    TObjSection* other_data = new_section(other, ".data", 0x100, coffexe_data);
    TObjSymbol* other_symbol = other->define_symbol_here("other_symbol", AB_GLOBAL, AT_DATA);
    other_symbol->offset = 0x10;
    // Two different first addresses, so that subtracting the wrong one, or subtracting where
    // nothing should be, changes the result.
    static_cast<TCoffObjSection*>(own_data)->original_address = 0x40;
    static_cast<TCoffObjSection*>(other_data)->original_address = 0x80;
    order({".text", ".data"});
    place({".text", ".data"});
    // The expected values are built on these addresses. A changed layout stops here instead of
    // showing up as a wrong fix-up.
    ASSERT_EQ(code->memory_position, 0x1000u);
    ASSERT_EQ(other_data->memory_position, 0x2100u);
    // The field is written before the fix-up because the stored value takes part in the result.
    code->data->seek_to(0x10);
    std::uint8_t field[4];
    coff_put32(field, c.field);
    code->data->write_bytes(field, 4);
    if (c.against_symbol)
      code->add_symbol_reloc(0x10, c.other_object ? other_symbol : own_symbol, c.type);
    else
      code->add_section_reloc(0x10, c.other_object ? other_data : own_data, c.type);
    image.fix_up_all_relocations();
    EXPECT_EQ(coffexe_field(code, 0x10), c.expected);
    free_and_nil(image_);
  }
}

TEST_F(CoffExe, ReferencesToRemovedSectionsAndUnknownKindsStopTheFixUp) {
  TCoffexeoutput& image = new_image(true);
  TObjData* object = new_object("a.o");
  TObjSection* code = new_section(object, ".text", 8, coffexe_code);
  TObjSection* debug = new_section(object, ".debug_info", 8, {oso_Data, oso_debug});
  TObjSection* removed = new_section(object, ".text.n_unused", 8, coffexe_code);
  // The pattern for ".text" takes the section to be removed as well, so it belongs to the image
  // and is marked unused only afterwards.
  order({".text", ".debug_info"});
  removed->used = false;
  // Debug information about removed code reads 0.
  debug->data->seek_to(0);
  // Bytes other than zero, so that reading 0 afterwards proves the field was written.
  const std::uint8_t ones[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  debug->data->write_bytes(ones, 4);
  debug->add_section_reloc(0, removed, RELOC_ABSOLUTE);
  // Applied to the one section directly and without place(), as these outcomes do not depend on
  // addresses.
  image.apply_section_relocations(debug);
  EXPECT_EQ(coffexe_field(debug, 0), 0u);
  // The same relocation in loaded code: there a reference to removed code cannot be passed over as
  // it can in debug information.
  code->add_section_reloc(0, removed, RELOC_ABSOLUTE);
  EXPECT_EQ(internal_error_of([&] { image.apply_section_relocations(code); }), 200603061);
  // Otherwise the relocation against the removed section would raise the first error again before
  // the new kind is reached.
  code->relocations->clear_all();
  code->add_section_reloc(4, code, RELOC_GOTOFF);
  EXPECT_EQ(internal_error_of([&] { image.apply_section_relocations(code); }), 200604014);
}

// ---------------------------------------------------------------------------
// The room of the headers.

TEST_F(CoffExe, TheFirstSectionFollowsTheHeadersOfAllButTwoSections) {
  relocation_section = false;
  // Six sections reserve 6 - 2 = 4 headers of 40 bytes. The 376 before them are 128 of DOS
  // program, 4 of signature, 20 of file header and 224 of optional header, which makes 536 in all.
  // Rounded up to 16, ".text" begins at 544; with the fixed alignment it begins at the next page,
  // 0x1000.
  const std::vector<std::string> names = {".text", ".data", ".rdata", ".pdata", ".idata", ".rsrc"};
  for (const bool fixed : {true, false}) {
    SCOPED_TRACE(fixed ? "fixed alignment" : "own alignment");
    TCoffexeoutput& image = new_image(true);
    TObjData* object = new_object("a.o");
    // An alignment of 16 instead of the 4 from new_section, because 536 is already a multiple of 4
    // and would not show the rounding.
    for (const std::string& name : names) new_section(object, name, 4, coffexe_data)->alignment = 16;
    order(names);
    image.fixed_section_alignment = fixed;
    image.begin_data_position_pass();
    image.reserve_header_data();
    EXPECT_EQ(image.current_memory_position, 376u + 40u * 4u);
    image.position_exe_section_data(".text");
    EXPECT_EQ(image.find_exe_section(".text")->memory_position, fixed ? 0x1000u : 544u);
    free_and_nil(image_);
  }
  // The go32 flavour does not count sections for this: without a single one the position is
  // already a page.
  TCoffexeoutput& go32 = new_image(false);
  go32.reserve_header_data();
  EXPECT_EQ(go32.current_memory_position, 0x1000u);
}

TEST_F(CoffExe, SectionsMatchedByADollarPatternAreSortedByName) {
  relocation_section = false;
  new_image(true);
  TObjData* object = new_object("a.o");
  // Both groups are created out of alphabetical order, so one must come out sorted and the other
  // as it was given.
  for (const char* name : {".CRT$XT", ".CRT$XC", ".CRT$XIA", ".data_b", ".data_a"})
    new_section(object, name, 4, coffexe_data);
  order({".CRT$X", ".data"});
  // Joins the names with a blank after each, the last included, which is why the expected strings
  // end in one.
  const auto names_in = [&](const char* exe_name) {
    std::string out;
    TExeSection* exe = image_->find_exe_section(exe_name);
    for (std::int32_t i = 0; i < exe->object_sections->item_count(); ++i)
      out += std::string(static_cast<TObjSection*>(exe->object_sections->item_at(i))->name_text().view()) + " ";
    return out;
  };
  EXPECT_EQ(names_in(".CRT$X"), ".CRT$XC .CRT$XIA .CRT$XT ");
  EXPECT_EQ(names_in(".data"), ".data_b .data_a ");
}

// ---------------------------------------------------------------------------
// Whole images.

// A linker whose script is the test's, with the writer of the flavour.
class tcoffscriptlinker : public TInternalLinker {
  QXC_CLASS(tcoffscriptlinker, TInternalLinker)

  tcoffscriptlinker() {
    // The classes are chosen once, on construction, from the global target, so the target must be
    // set before the linker is created.
    const bool pe = target_system.system != system_i386_GO32V2;
    exe_output_class = pe ? &TPECoffexeoutput_record : &TDJCoffexeoutput_record;
    object_input_class = pe ? &TPECoffObjInput_record : &TDJCoffObjInput_record;
  }
  // Hands the test's lines over unchanged, so script must be filled before make_executable or
  // make_shared_library is called.
  void set_default_script() override {
    for (const std::string& line : script) link_script->append_string(line);
  }
  std::vector<std::string> script;
};

using tcoffsession = tlinksession<tcoffscriptlinker>;

// Consumes the object: it is freed once written, and the caller must not use it afterwards. The
// path is returned so that the call can stand inside a READOBJECT line.
std::string coffexe_write_object(TObjData* object, const std::string& path) {
  // The flavour is read from the object itself, because the output class has to match the object's
  // class.
  const bool pe = static_cast<TCoffObjData*>(object)->pe_flavour;
  auto* writer = create<tobjectwriter>();
  TObjOutput* output = pe ? static_cast<TObjOutput*>(create<TPECoffObjOutput>(writer))
                          : static_cast<TObjOutput*>(create<TDJCoffObjOutput>(writer));
  output->start_object_file(path);
  output->write_object_file(object);
  // The output was created over the writer and so goes before it.
  free_object(output);
  free_object(writer);
  free_object(object);
  return path;
}

// A program: its entry calls a routine imported by name and one imported by
// ordinal, reads an imported variable and a table of its own, which holds
// the entry's address; an input section ".gnu_debuglink" when asked for.
std::string coffexe_program_object(const std::string& path, bool debug_link, const std::string& also_read = "") {
  // The ".data" section is created first, so that the code can refer to its table, and filled
  // last, when the entry symbol exists.
  auto* object = create<TPECoffObjData>("prog.o");
  object->create_section(".data", 4, coffexe_data, false);
  TObjSymbol* table = object->define_symbol_here("table", AB_GLOBAL, AT_DATA);
  object->create_section(".text", 16, coffexe_code, false);
  TObjSymbol* entry = object->define_symbol_here("_mainCRTStartup", AB_GLOBAL, AT_FUNCTION);
  const std::uint8_t call = 0xE8, mov = 0xA1, ret = 0xC3;
  // The import test reads this code by offset: calls at 0 and 5 with their fields at 1 and 6,
  // loads at 10, 15 and 20 with fields at 11, 16 and 21. A change in the order here must be
  // followed there.
  object->write_bytes(&call, 1);
  // The symbol is created but not defined in this object, which leaves it to the linker to find it
  // among the imports. The field itself starts as 0.
  object->write_relocated_value(0, 4, object->create_symbol("_ExitProcess@4"), RELOC_RELATIVE);
  object->write_bytes(&call, 1);
  object->write_relocated_value(0, 4, object->create_symbol("_OrdinalFive"), RELOC_RELATIVE);
  object->write_bytes(&mov, 1);
  object->write_relocated_value(0, 4, object->create_symbol("SomeVariable"), RELOC_ABSOLUTE);
  object->write_bytes(&mov, 1);
  object->write_relocated_value(0, 4, table, RELOC_ABSOLUTE);
  // A variable of another DLL, its only import.
  object->write_bytes(&mov, 1);
  object->write_relocated_value(0, 4, object->create_symbol("UserVariable"), RELOC_ABSOLUTE);
  // One more load, which makes the program refer to a symbol that only the script defines.
  if (!also_read.empty()) {
    object->write_bytes(&mov, 1);
    object->write_relocated_value(0, 4, object->create_symbol(also_read), RELOC_ABSOLUTE);
  }
  object->write_bytes(&ret, 1);
  // Nothing was written to this section so far, so the two addresses land at its start, where the
  // table symbol points.
  object->set_current_section(object->find_section(".data"));
  object->write_relocated_value(0, 4, entry, RELOC_ABSOLUTE);
  object->write_relocated_value(0, 4, table, RELOC_ABSOLUTE);
  object->create_section(".bss", 4, {oso_load, oso_write}, false);
  // Reserves the bytes without contents; the section has no oso_Data, so zeros could not be
  // written into it.
  object->alloc(16);
  if (debug_link) {
    object->create_section(".gnu_debuglink", 4, {oso_Data, oso_debug}, false);
    // The eight characters fill the array without a terminator. The four zeros behind them end the
    // name.
    const char name[8] = {'p', 'r', 'o', 'g', '.', 'd', 'b', 'g'};
    object->write_bytes(name, sizeof name);
    coffexe_zeros(*object, 4);
  }
  return coffexe_write_object(object, path);
}

std::vector<std::string> coffexe_pe_script(const std::string& object, bool library) {
  // The final SYMBOLS line has to stay last, because one test inserts a further section directly
  // before it.
  std::vector<std::string> script = {"READOBJECT " + object};
  if (library) script.push_back("ISSHAREDLIBRARY");
  // The order inside ".idata" is what the import directory needs: the descriptors, 20 zeros as the
  // empty descriptor that ends them, the lookup tables, then the address tables between the two
  // __IAT symbols. Those symbols mark the range that the address table directory describes.
  script = script + std::vector<std::string>{"ENTRYNAME _mainCRTStartup", "IMAGEBASE $00400000", "HEADER",
                                             "EXESECTION .text", "  OBJSECTION .text*", "ENDEXESECTION",
                                             "EXESECTION .data", "  OBJSECTION .data*", "ENDEXESECTION",
                                             "EXESECTION .bss", "  OBJSECTION .bss*", "ENDEXESECTION",
                                             "EXESECTION .idata", "  OBJSECTION .idata$2*",
                                             "  OBJSECTION .idata$3*", "  ZEROS 20", "  OBJSECTION .idata$4*",
                                             "  SYMBOL __IAT_start__", "  OBJSECTION .idata$5*",
                                             "  SYMBOL __IAT_end__", "  OBJSECTION .idata$6*",
                                             "  OBJSECTION .idata$7*", "ENDEXESECTION",
                                             "EXESECTION .reloc", "  OBJSECTION .reloc*", "ENDEXESECTION",
                                             "EXESECTION .gnu_debuglink", "  OBJSECTION .gnu_debuglink*",
                                             "ENDEXESECTION", "SYMBOLS"};
  return script;
}

void coffexe_add_kernel32_imports(tcoffscriptlinker& linker) {
  // The arguments are the DLL, the name it exports, the symbol that objects use, an ordinal with 0
  // for an import by name, and whether it is a variable. A function that is called gets a stub and
  // a slot, a variable a slot alone.
  linker.add_import_symbol("kernel32.dll", "ExitProcess", "_ExitProcess@4", 0, false);
  linker.add_import_symbol("kernel32.dll", "OrdinalFive", "_OrdinalFive", 5, false);
  linker.add_import_symbol("kernel32.dll", "SomeVariable", "SomeVariable", 0, true);
  // Imported but never referenced: no entry.
  linker.add_import_symbol("kernel32.dll", "Unused", "_Unused@0", 0, false);
  // Nothing in the program refers to this function, so user32.dll is kept for its variable alone.
  linker.add_import_symbol("user32.dll", "MessageBoxA", "_MessageBoxA@16", 0, false);
  linker.add_import_symbol("user32.dll", "UserVariable", "UserVariable", 0, true);
}

// The shell's "command -v" exits with zero only when it finds the name.
bool coffexe_have_tool(const std::string& name) { return run_command("command -v " + name).exit_code == 0; }

// The value of the first line of the tool's output that begins (after
// blanks) with the key.
std::string coffexe_line_value(const std::string& output, const std::string& key) {
  // Keys match as prefixes and the first match wins, so "Name" finds the first DLL and
  // "Characteristics" the file header's line. From "  ImageBase: 0x400000" the key "ImageBase"
  // gives "0x400000".
  std::size_t at = 0;
  while (at < output.size()) {
    std::size_t end = output.find('\n', at);
    // The last line may lack its newline.
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(at, end - at);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line.compare(first, key.size(), key) == 0) {
      std::string value = line.substr(first + key.size());
      const std::size_t v = value.find_first_not_of(" \t:");
      return v == std::string::npos ? std::string() : value.substr(v);
    }
    at = end + 1;
  }
  // Tells a missing key apart from one with nothing behind it, which gives an empty string.
  return "(none)";
}

// Beyond the end of the file comes a marker instead of a read outside the vector, so a file that
// is too short fails an expectation. The 16-bit reader below does the same.
std::uint32_t coffexe_u32(const std::vector<std::uint8_t>& file, std::size_t at) {
  return at + 4 <= file.size() ? coff_get32(file.data() + at) : 0xDEADBEEF;
}
std::uint16_t coffexe_u16(const std::vector<std::uint8_t>& file, std::size_t at) {
  return at + 2 <= file.size() ? coff_get16(file.data() + at) : 0xDEAD;
}

// The file offset of an image address, through the section headers.
std::size_t coffexe_file_offset(const std::vector<std::uint8_t>& file, std::uint32_t rva) {
  // The section headers begin at 376, and the file header holds their number at 134. In a header,
  // 8 is the size in memory, 12 the address and 20 the file offset. For a section at 0x2000 with
  // its contents at 0x600, the address 0x2010 gives 0x610.
  const std::size_t headers = 376;
  const std::uint16_t count = coffexe_u16(file, 134);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t h = headers + 40 * i;
    const std::uint32_t address = coffexe_u32(file, h + 12), size = coffexe_u32(file, h + 8);
    if (rva >= address && rva < address + size) return coffexe_u32(file, h + 20) + (rva - address);
  }
  // An address in no section gives the file's size, where coffexe_u32 answers its marker.
  return file.size();
}

TEST_F(CoffExe, AProgramWithImportsAsThePeReadersSeeIt) {
  relocation_section = true;
  tcoffsession s(system_i386_Win32_info);
  tcoffscriptlinker& linker = s.make_linker();
  linker.script = coffexe_pe_script(coffexe_program_object(s.dir + "prog.o", false), false);
  coffexe_add_kernel32_imports(linker);
  ASSERT_TRUE(linker.make_executable());
  ASSERT_EQ(current_error_count(), 0) << messages();
  const std::string exe = s.dir + "prog";
  const std::vector<std::uint8_t> file = coffexe_file_bytes(exe);
  // The ranges taken from the front below need this many bytes to exist, so a short file has to
  // stop the test here.
  ASSERT_GT(file.size(), 1024u);
  // The DOS program in front, its new-header offset, the signature.
  EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 128),
            std::vector<std::uint8_t>(pe_dos_stub, pe_dos_stub + 128));
  EXPECT_EQ(coffexe_u32(file, 0x3C), 0x80u);
  EXPECT_EQ(coffexe_u32(file, 128), 0x00004550u);
  // Relocations kept, no debug sections, symbols kept: 0x0106 + 0x0200.
  EXPECT_EQ(coffexe_u16(file, 150), 0x0306);

  // The import directory and the address table.
  const std::size_t optional = 152;
  // The data directories begin 96 bytes into the optional header, eight bytes each, address before
  // size. Number 1 is the import directory and 12 the address table, so their sizes stand at 100
  // plus the same multiples.
  const std::uint32_t import_rva = coffexe_u32(file, optional + 96 + 8);
  const std::uint32_t iat_rva = coffexe_u32(file, optional + 96 + 12 * 8);
  ASSERT_NE(import_rva, 0u);
  ASSERT_NE(iat_rva, 0u);
  // Two DLL descriptors and the empty one; the lookup tables follow them.
  EXPECT_EQ(coffexe_u32(file, optional + 100 + 8), 60u);
  const std::size_t descriptor = coffexe_file_offset(file, import_rva);
  // A descriptor begins with the address of its lookup table and holds the address of its address
  // table at 16.
  const std::uint32_t lookup_rva = coffexe_u32(file, descriptor);
  const std::uint32_t first_thunk = coffexe_u32(file, descriptor + 16);
  EXPECT_EQ(first_thunk, iat_rva);
  // Three slots and the end for kernel32, one and the end for user32.
  EXPECT_EQ(coffexe_u32(file, optional + 100 + 12 * 8), 24u);
  const std::size_t lookup = coffexe_file_offset(file, lookup_rva), slots = coffexe_file_offset(file, iat_rva);
  // The second entry is the import by ordinal: the top bit marks it and the low bits hold 5. In
  // the file both tables say the same; at load time the address table is overwritten.
  EXPECT_EQ(coffexe_u32(file, lookup + 4), 0x80000005u);
  EXPECT_EQ(coffexe_u32(file, slots + 4), 0x80000005u);
  // The fourth entry is the zero that ends kernel32's list, so the function nobody refers to took
  // no place in it.
  EXPECT_EQ(coffexe_u32(file, lookup + 12), 0u);
  // The stubs begin the code: FF 25 and the absolute address of their slot.
  const std::uint32_t code_rva = coffexe_u32(file, optional + 20);
  const std::size_t code = coffexe_file_offset(file, code_rva);
  EXPECT_EQ(file[code], 0xFF);
  EXPECT_EQ(file[code + 1], 0x25);
  EXPECT_EQ(coffexe_u32(file, code + 2), 0x400000u + iat_rva);
  // The stubs lie 16 bytes apart in the order of their slots, so the second one uses the slot 4
  // bytes further on.
  EXPECT_EQ(file[code + 16], 0xFF);
  EXPECT_EQ(file[code + 17], 0x25);
  EXPECT_EQ(coffexe_u32(file, code + 18), 0x400000u + iat_rva + 4);
  // The entry calls the first stub.
  const std::uint32_t entry_rva = coffexe_u32(file, optional + 16);
  const std::size_t entry = coffexe_file_offset(file, entry_rva);
  EXPECT_EQ(file[entry], 0xE8);
  // A relative call counts from the next instruction, 5 bytes after the entry. The stub lies
  // before the entry, so the field is negative and the unsigned sum wraps round to the right
  // address.
  EXPECT_EQ(entry_rva + 5 + coffexe_u32(file, entry + 1), code_rva);
  EXPECT_EQ(entry_rva + 10 + coffexe_u32(file, entry + 6), code_rva + 16);
  // The variable is read through its slot.
  EXPECT_EQ(coffexe_u32(file, entry + 11), 0x400000u + iat_rva + 8);

  // The checks on the bytes have run by now; without the tools only the comparison with outside
  // readers is left out.
  if (!coffexe_have_tool("llvm-readobj-14") || !coffexe_have_tool("objdump")) GTEST_SKIP() << "no PE readers";
  const qxc_test::tcommandrun readobj =
      run_command("llvm-readobj-14 --file-headers --coff-imports --coff-basereloc " + shell_quoted(exe));
  ASSERT_EQ(readobj.exit_code, 0) << readobj.output;
  const std::string& r = readobj.output;
  EXPECT_EQ(coffexe_line_value(r, "Characteristics"), "[ (0x306)");
  EXPECT_EQ(coffexe_line_value(r, "ImageBase"), "0x400000");
  EXPECT_EQ(coffexe_line_value(r, "SectionAlignment"), "4096");
  EXPECT_EQ(coffexe_line_value(r, "FileAlignment"), "512");
  EXPECT_EQ(coffexe_line_value(r, "Subsystem"), "IMAGE_SUBSYSTEM_WINDOWS_CUI (0x3)");
  EXPECT_EQ(coffexe_line_value(r, "SizeOfStackCommit"), "4096");
  EXPECT_EQ(coffexe_line_value(r, "SizeOfHeapReserve"), "1048576");
  EXPECT_EQ(coffexe_line_value(r, "SizeOfHeapCommit"), "4096");
  // The reader prints the address in upper-case hexadecimal without leading zeros, so the expected
  // text is built the same way.
  EXPECT_EQ(coffexe_line_value(r, "AddressOfEntryPoint"), "0x" + [&] {
    char text[16];
    std::snprintf(text, sizeof text, "%X", entry_rva);
    return std::string(text);
  }());
  EXPECT_EQ(coffexe_line_value(r, "Name"), "kernel32.dll");
  EXPECT_NE(r.find("Symbol: ExitProcess (0)"), std::string::npos) << r;
  EXPECT_NE(r.find("Symbol: SomeVariable (0)"), std::string::npos) << r;
  // An import by ordinal has no name to print, which leaves two blanks before its number.
  EXPECT_NE(r.find("Symbol:  (5)"), std::string::npos) << r;
  EXPECT_EQ(r.find("Unused"), std::string::npos) << r;
  // A DLL of which only a variable is used has its table and no stub.
  EXPECT_NE(r.find("Name: user32.dll"), std::string::npos) << r;
  EXPECT_NE(r.find("Symbol: UserVariable (0)"), std::string::npos) << r;
  EXPECT_EQ(r.find("MessageBoxA"), std::string::npos) << r;
  // A third stub would begin here, 32 bytes into the code.
  EXPECT_NE(file[code + 32], 0xFF);
  // Absolute references: the stubs' two, the code's three, the table's two.
  std::size_t highlow = 0;
  // The two calls are missing from this count because relative fields need no base relocation.
  for (std::size_t at = r.find("HIGHLOW"); at != std::string::npos; at = r.find("HIGHLOW", at + 1)) ++highlow;
  EXPECT_EQ(highlow, 7u) << r;

  const qxc_test::tcommandrun objdump = run_command("objdump -p " + shell_quoted(exe));
  ASSERT_EQ(objdump.exit_code, 0) << objdump.output;
  EXPECT_NE(objdump.output.find("pei-i386"), std::string::npos) << objdump.output;
  EXPECT_NE(objdump.output.find("DLL Name: kernel32.dll"), std::string::npos) << objdump.output;
  // objdump numbers the directories in hexadecimal: 1 is the import directory and c, the twelfth,
  // the address table.
  EXPECT_NE(objdump.output.find("Entry 1 "), std::string::npos) << objdump.output;
  EXPECT_NE(objdump.output.find("Entry c "), std::string::npos) << objdump.output;
}

TEST_F(CoffExe, TheFileHeaderCharacteristicsFollowTheImage) {
  struct tcase {
    const char* what;
    bool library, strip, debug_link, reloc;
    std::uint32_t set_pe_flags;
    bool set_pe_flags_given;
    std::uint16_t expected;
  };
  // The rows share 0x0106: runnable, no line numbers, 32-bit. Added to it are 0x0001 without
  // relocations, 0x0008 when stripped, 0x0200 when the file has no debug section and 0x2000 for a
  // library. The last row is 0x0106 + 0x0200 + 0x0008 + 0x0001 + 0x0020 = 0x032F: flags that are
  // given join the computed ones and do not replace them.
  const tcase cases[] = {
      {"program", false, false, false, true, 0, false, 0x0306},
      {"stripped", false, true, false, true, 0, false, 0x030E},
      {"without relocations", false, false, false, false, 0, false, 0x0307},
      {"with a debug link", false, false, true, true, 0, false, 0x0106},
      {"library", true, false, false, true, 0, false, 0x2306},
      {"SETPEFLAGS", false, true, false, false, 0x20, true, 0x032F},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    relocation_section = c.reloc;
    // The value and the mark that it was given are separate globals. Both are set in each round,
    // so that no row inherits them from the one before.
    pe_flags = c.set_pe_flags;
    pe_flags_given = c.set_pe_flags_given;
    tcoffsession s(system_i386_Win32_info);
    if (c.strip) current_settings.global_switches.include(cs_link_strip);
    tcoffscriptlinker& linker = s.make_linker();
    linker.script = coffexe_pe_script(coffexe_program_object(s.dir + "prog.o", c.debug_link), c.library);
    coffexe_add_kernel32_imports(linker);
    ASSERT_TRUE(c.library ? linker.make_shared_library() : linker.make_executable());
    ASSERT_EQ(current_error_count(), 0) << messages();
    // The library comes out as libprog.so, though its contents are a PE image.
    const std::vector<std::uint8_t> file = coffexe_file_bytes(c.library ? s.dir + "libprog.so" : s.dir + "prog");
    EXPECT_EQ(coffexe_u16(file, 150), c.expected);
    const std::uint16_t sections = coffexe_u16(file, 134);
    bool named_debug_link = false;
    // A section name of more than eight characters is stored as a slash and its offset in the
    // string table. The first string stands at 4, behind the table's size, so "/4" is
    // ".gnu_debuglink". Comparing the zero as well keeps a name such as "/40" from matching.
    for (std::size_t i = 0; i < sections; ++i)
      named_debug_link |= std::memcmp(file.data() + 376 + 40 * i, "/4\0", 3) == 0;
    EXPECT_EQ(named_debug_link, c.debug_link);
    // Stripped files carry no symbol table.
    EXPECT_EQ(coffexe_u32(file, 144) == 0, c.strip);
  }
  // Globals outlive the test, so the next one must find them unset.
  pe_flags = 0;
  pe_flags_given = false;
}

// The number of the section that the symbol table gives the symbol.
std::int32_t coffexe_symbol_section(const std::vector<std::uint8_t>& file, const std::string& name) {
  // The file header gives the table's file offset at 140 and the number of its 18-byte records at
  // 144. The string table follows directly behind the last record.
  const std::uint32_t table = coffexe_u32(file, 140), count = coffexe_u32(file, 144);
  const std::size_t strings = table + 18 * static_cast<std::size_t>(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = table + 18 * static_cast<std::size_t>(i);
    // A count that runs past the file ends the search, and the symbol then counts as not found.
    if (at + 18 > file.size()) break;
    std::string symbol_name;
    // Four zero bytes mark a long name. The next four are its offset in the string table, counted
    // from the table's start.
    if (coffexe_u32(file, at) == 0) {
      for (std::size_t c = strings + coffexe_u32(file, at + 4); c < file.size() && file[c] != 0; ++c)
        symbol_name += static_cast<char>(file[c]);
    } else {
      // A name of exactly eight characters fills the field and has no zero behind it, hence the
      // bound.
      for (std::size_t c = at; c < at + 8 && file[c] != 0; ++c) symbol_name += static_cast<char>(file[c]);
    }
    // The number is signed, as the format uses negative ones for symbols outside the sections; -1
    // is an absolute symbol.
    if (symbol_name == name) return static_cast<std::int16_t>(coffexe_u16(file, at + 12));
  }
  // Differs from both -1 and 0, so a missing symbol is not mistaken for one without a section.
  return 0x7FFF;
}

TEST_F(CoffExe, ASymbolOfAnImageSectionDroppedAsEmptyHasNoSection) {
  relocation_section = true;
  tcoffsession s(system_i386_Win32_info);
  tcoffscriptlinker& linker = s.make_linker();
  std::vector<std::string> script =
      coffexe_pe_script(coffexe_program_object(s.dir + "prog.o", false, "___tls_start__"), false);
  // Inserted before the closing SYMBOLS line. The section holds a symbol and no input, so it is
  // empty and gets dropped, while the program's extra load still refers to the symbol.
  script.insert(script.end() - 1, {"EXESECTION .tls", "  SYMBOL ___tls_start__", "ENDEXESECTION"});
  linker.script = script;
  coffexe_add_kernel32_imports(linker);
  ASSERT_TRUE(linker.make_executable());
  ASSERT_EQ(current_error_count(), 0) << messages();
  const std::vector<std::uint8_t> file = coffexe_file_bytes(s.dir + "prog");
  // ".text" is the first image section of the script, hence 1.
  EXPECT_EQ(coffexe_symbol_section(file, "_mainCRTStartup"), 1);
  EXPECT_EQ(coffexe_symbol_section(file, "___tls_start__"), -1);
}

TEST_F(CoffExe, WithoutLookupTablesTheImportDirectoryCoversAllOfIdata) {
  relocation_section = false;
  tcoffsession s(system_i386_Win32_info);
  tcoffscriptlinker& linker = s.make_linker();
  // An ".idata" of a script that places no lookup or address tables: the
  // terminating zeros and an import section of the object.
  auto* object = create<TPECoffObjData>("plain.o");
  object->create_section(".data", 4, coffexe_data, false);
  TObjSymbol* value = object->define_symbol_here("value", AB_GLOBAL, AT_DATA);
  coffexe_zeros(*object, 4);
  object->create_section(".text", 16, coffexe_code, false);
  object->define_symbol_here("_mainCRTStartup", AB_GLOBAL, AT_FUNCTION);
  const std::uint8_t mov = 0xA1, ret = 0xC3;
  object->write_bytes(&mov, 1);
  object->write_relocated_value(0, 4, value, RELOC_ABSOLUTE);
  object->write_bytes(&ret, 1);
  // The script still collects this section. Its 8 bytes and the script's 20 zeros make the 28
  // expected below as the directory's size.
  object->create_section(".idata$7", 4, coffexe_data, false);
  coffexe_zeros(*object, 8);
  std::vector<std::string> script;
  // Takes the usual script without the lines for lookup tables, address tables and the symbols
  // around them; the ZEROS line stays.
  for (const std::string& line : coffexe_pe_script(coffexe_write_object(object, s.dir + "plain.o"), false))
    if (line.find(".idata$4") == std::string::npos && line.find(".idata$5") == std::string::npos &&
        line.find("__IAT") == std::string::npos)
      script.push_back(line);
  linker.script = script;
  // The answer 0 means that no internal error was raised during the link.
  EXPECT_EQ(internal_error_of([&] { linker.make_executable(); }), 0) << messages();
  ASSERT_EQ(current_error_count(), 0) << messages();
  const std::vector<std::uint8_t> file = coffexe_file_bytes(s.dir + "prog");
  EXPECT_NE(coffexe_u32(file, 152 + 96 + 8), 0u);
  EXPECT_EQ(coffexe_u32(file, 152 + 100 + 8), 28u);
  EXPECT_EQ(coffexe_u32(file, 152 + 96 + 12 * 8), 0u);  // no address table
  EXPECT_EQ(coffexe_u16(file, 150) & 0x0001, 0x0001);   // relocations stripped
}

// ---------------------------------------------------------------------------
// go32 executables.

TEST_F(CoffExe, AGo32ExecutableIsTheStubAndACoffImageBehindIt) {
  tcoffsession s(system_i386_GO32V2_info);
  tcoffscriptlinker& linker = s.make_linker();
  auto* object = create<TDJCoffObjData>("go.o");
  // ".text" is created first, with the entry at its start, but filled last, when the symbols it
  // reads have been defined.
  object->create_section(".text", 4, coffexe_code, false);
  object->define_symbol_here("start", AB_GLOBAL, AT_FUNCTION);
  object->create_section(".data", 4, coffexe_data, false);
  TObjSymbol* value = object->define_symbol_here("value", AB_GLOBAL, AT_DATA);
  coffexe_zeros(*object, 8);
  object->create_section(".bss", 4, {oso_load, oso_write}, false);
  TObjSymbol* buffer = object->define_symbol_here("buffer", AB_GLOBAL, AT_DATA);
  object->alloc(32);
  // mov value, %eax; mov buffer, %eax; ret
  object->set_current_section(object->find_section(".text"));
  const std::uint8_t mov = 0xA1, ret = 0xC3;
  object->write_bytes(&mov, 1);
  object->write_relocated_value(0, 4, value, RELOC_ABSOLUTE);
  object->write_bytes(&mov, 1);
  object->write_relocated_value(0, 4, buffer, RELOC_ABSOLUTE);
  object->write_bytes(&ret, 1);
  // There is no IMAGEBASE line, and the addresses in the code come out as the plain section
  // addresses 0x2000 and 0x3000.
  linker.script = {"READOBJECT " + coffexe_write_object(object, s.dir + "go.o"), "ENTRYNAME start", "HEADER",
                   "EXESECTION .text", "  OBJSECTION .text*", "ENDEXESECTION", "EXESECTION .data",
                   "  OBJSECTION .data*", "ENDEXESECTION", "EXESECTION .bss", "  OBJSECTION .bss*",
                   "ENDEXESECTION", "SYMBOLS"};
  // Without a symbol table the header's table offset and symbol count are zero, as the golden
  // bytes have them.
  current_settings.global_switches.include(cs_link_strip);
  ASSERT_TRUE(linker.make_executable());
  ASSERT_EQ(current_error_count(), 0) << messages();
  const std::vector<std::uint8_t> file = coffexe_file_bytes(s.dir + "prog");
  // The stub, 20 + 28 bytes of file header and optional header, and three section headers of 40
  // bytes.
  ASSERT_GT(file.size(), 2048u + 48u + 120u);
  EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 2048),
            std::vector<std::uint8_t>(go32_stub, go32_stub + 2048));
  EXPECT_EQ(file[0], 'M');
  EXPECT_EQ(file[1], 'Z');
  // The COFF headers behind the stub; section contents 512 bytes after the
  // stub, so the headers say 0x200 for the file offset 0xA00.
  const std::vector<std::uint8_t> golden = {
      // File header: i386, 3 sections, no symbols, 28-byte optional header, 0x0107.
      0x4C, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x1C, 0x00, 0x07, 0x01,
      // Optional header: magic, the sizes of code, data and bss, entry 0x1000, code at 0x1000,
      // data at 0x2000.
      0x0B, 0x01, 0x00, 0x00, 0x0B, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00,
      0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00,
      // .text at 0x1000, 11 bytes at 0x200, text flags.
      '.', 't', 'e', 'x', 't', 0, 0, 0, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x0B, 0x00, 0x00,
      0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x20, 0x00, 0x00, 0x00,
  };
  ASSERT_GE(file.size(), 2048 + golden.size());
  const std::vector<std::uint8_t> headers(file.begin() + 2048, file.begin() + 2048 + static_cast<std::ptrdiff_t>(golden.size()));
  EXPECT_EQ(headers, golden);
  // The code at the real offset reads the data and the bss by address.
  EXPECT_EQ(file[2048 + 0x200], 0xA1);
  // The operand follows the opcode by one byte. The second load begins at 5, so its operand stands
  // at 6.
  EXPECT_EQ(coffexe_u32(file, 2048 + 0x200 + 1), 0x2000u);
  EXPECT_EQ(coffexe_u32(file, 2048 + 0x200 + 6), 0x3000u);
  // .data behind .text in the file, .bss without contents.
  EXPECT_EQ(coffexe_u32(file, 2048 + 48 + 40 + 20), 0x400u);
  // Section headers lie 40 bytes apart behind the first 48, so 80 leads to ".bss". Inside one, 12
  // is the address and 20 the file offset, which is 0 for a section without contents.
  EXPECT_EQ(coffexe_u32(file, 2048 + 48 + 80 + 12), 0x3000u);
  EXPECT_EQ(coffexe_u32(file, 2048 + 48 + 80 + 20), 0u);
}

TEST(Go32Stub, IsADosProgramOfTwoKilobytesAssembledFromItsSource) {
  EXPECT_EQ(go32_stub[0], 'M');
  EXPECT_EQ(go32_stub[1], 'Z');
  // 4 full pages, a header of 2 paragraphs.
  EXPECT_EQ(coff_get16(go32_stub + 2), 0);
  // A count of 0 bytes in the last page means that this page is full, so 4 pages of 512 bytes are
  // the stub's 2048.
  EXPECT_EQ(coff_get16(go32_stub + 4), 4);
  EXPECT_EQ(coff_get16(go32_stub + 8), 2);
  // The header checks above need no tools; only rebuilding the stub does.
  if (!coffexe_have_tool("as") || !coffexe_have_tool("ld")) GTEST_SKIP() << "no assembler to compare with";
  const std::string root = std::string(link_harness_dir) + "/../../..";
  // The script writes to the path it is given, so the committed table is only read.
  const std::string assembled = (std::filesystem::temp_directory_path() / "qxc_go32stub_test.inc").string();
  const qxc_test::tcommandrun made =
      run_command("sh " + shell_quoted(root + "/scripts/make_go32stub.sh") + " " + shell_quoted(assembled));
  ASSERT_EQ(made.exit_code, 0) << made.output;
  const std::vector<std::uint8_t> fresh = coffexe_file_bytes(assembled);
  // The two files are compared as text, so a difference in their layout counts as much as a
  // changed byte.
  const std::vector<std::uint8_t> committed = coffexe_file_bytes(root + "/compiler/formats/go32stub.inc");
  std::filesystem::remove(assembled);
  // Compared as a bool, so a failure prints the advice and not the contents of both files.
  EXPECT_TRUE(fresh == committed) << "go32stub.inc is not the assembled go32stub.s: run scripts/make_go32stub.sh";
}

}  // namespace
}  // namespace qxc

#endif
