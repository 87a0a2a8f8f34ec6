// COFF objects of the i386 build: the codecs and section names, relocated
// values, the objects the internal assemblers write (checked with the
// host's PE readers where they exist, by bytes for go32), big objects and
// relocation overflow, the reader on files of the host's tools, on our own
// and on small hand-made images, and the export names of a DLL.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen_fixture.h"
#include "cpu/x86/aasmcpu.h"
#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "formats/ogcoff.h"
#include "output/owbase.h"
#include "targets/targetdescgo32v2.h"
#include "targets/targetdescnativent.h"
#include "targets/targetdescwdosx.h"
#include "targets/targetdescwindows.h"
#include "test_support.h"
#include "x86_object_fixture.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;
using qxc_test::run_command;
using qxc_test::shell_quoted;

// Goes through a stream buffer iterator, so the bytes arrive unchanged, whitespace and zeros
// included. A file that can't be opened gives an empty vector and no error, so check the size
// before indexing at fixed offsets.
std::vector<std::uint8_t> coff_file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void coff_put_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // Truncation matters because tests reuse one path for several images: a shorter image written
  // over a longer one would otherwise keep the old tail, and the reader would see a string table
  // followed by leftovers.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The shell's own lookup answers, and exit code 0 means the name was found. The name goes into the
// command unquoted, so pass a plain program name without spaces or shell characters.
bool coff_have_tool(const std::string& name) { return run_command("command -v " + name).exit_code == 0; }

std::string coff_options_text(TObjSectionOptions options) {
  // Indexed by the ordinal of TObjSectionOption, so the entries must stay in the enumeration's
  // order and reach up to oso_comdat. An option inserted in the enumeration without a name at the
  // same place shifts the later names.
  static const char* const names[] = {"Data", "load", "write", "executable", "keep",      "plt",
                                      "debug", "strings", "debug_copy", "rela", "sparse", "comdat"};
  std::string out;
  // Walks the ordinals rather than the set, so the text is in enumeration order however the set
  // was built. The set {oso_Data, oso_load, oso_comdat} gives "Data,load,comdat", and an empty set
  // gives an empty string.
  for (int i = 0; i <= oso_comdat; ++i)
    if (options.contains(static_cast<TObjSectionOption>(i))) out += std::string(out.empty() ? "" : ",") + names[i];
  return out;
}

// Appends zero bytes to the current section.
void coff_zeros(TObjData& object, std::size_t count) {
  const std::vector<std::uint8_t> zeros(count);
  object.write_bytes(zeros.data(), zeros.size());
}

// ---------------------------------------------------------------------------
// Codecs.

TEST(CoffCodecs, PeSectionFlags) {
  struct tcase {
    TObjSectionOptions options;
    std::int32_t alignment;
    std::uint32_t flags;
  };
  // Bits 20 to 23 hold the alignment as its base-2 logarithm plus one: 16 gives 5, 4 gives 3, 1
  // gives 1 and 8192 gives 0xE. The rows with 3, which is no power of two, and with 0 both come
  // out as 5, the code of 16. The last row shows that oso_comdat adds no bit of its own, since
  // 0x1000 is absent from 0x40400040.
  const tcase cases[] = {
      {{oso_Data, oso_load, oso_executable}, 16, 0x60500020},
      {{oso_Data, oso_load, oso_write}, 3, 0xC0500040},
      {{oso_Data, oso_load}, 8192, 0x40E00040},
      {{oso_load, oso_write}, 4, 0xC0300080},
      {{oso_Data, oso_debug}, 1, 0x42100040},
      {{oso_Data, oso_load}, 0, 0x40500040},
      {{oso_Data, oso_load, oso_comdat}, 8, 0x40400040},
  };
  for (const tcase& c : cases) EXPECT_EQ(encode_pe_section_flags(c.options, c.alignment), c.flags) << c.alignment;

  struct tdecode {
    std::uint32_t flags;
    const char* options;
    std::int32_t alignment;
  };
  // The way back: alignment code n becomes 1 shifted left by n - 1, so 0xE gives 8192 and 3 gives
  // 4, while code 0 stays alignment 0. Uninitialized data (0x80) loses oso_Data but keeps
  // oso_load. The COMDAT bit 0x1000, which the encoder leaves out, is recognized here.
  const tdecode decoded[] = {
      {0x60000020, "Data,load,executable", 0},
      {0x42000040, "Data,debug", 0},
      {0x40E00040, "Data,load", 8192},
      {0xC0300080, "load,write", 4},
      {0x40301840, "Data,comdat", 4},  // link remove: not loaded
      {0x60501020, "Data,load,executable,comdat", 16},
  };
  for (const tdecode& d : decoded) {
    TObjSectionOptions options;
    // Starts at a value no row expects, so a decoder that left the alignment untouched would fail
    // even the rows that expect 0.
    std::int32_t alignment = -1;
    decode_pe_section_flags(d.flags, options, alignment);
    EXPECT_EQ(coff_options_text(options), d.options) << std::hex << d.flags;
    EXPECT_EQ(alignment, d.alignment) << std::hex << d.flags;
  }
  TObjSectionOptions options;
  std::int32_t alignment = 0;
  // Alignment code 0xF is one past 8192 and has no meaning, so the codec stops with an internal
  // error. The reader has to catch such a field before it gets here, and the "alignment field"
  // case of TheReadersCases checks that it gives a normal read error.
  EXPECT_EQ(internal_error_of([&] { decode_pe_section_flags(0xF00000, options, alignment); }), 2009050401);
}

TEST(CoffCodecs, Go32SectionFlagsInTheirOrder) {
  struct tcase {
    TObjSectionOptions options;
    std::uint32_t flags;
  };
  // The content kind alone decides the go32 flags: no bits for access rights or alignment appear,
  // and data that is neither loaded nor debug encodes as 0. Decoding is therefore no exact
  // inverse: writable data encodes as 0x40, which decodes to "Data,load" without the write option.
  const tcase encoded[] = {
      {{oso_Data, oso_load, oso_executable}, 0x20}, {{oso_Data, oso_load, oso_write}, 0x40},
      {{oso_load, oso_write}, 0x80},                {{oso_Data, oso_debug}, 0x200},
      {{oso_Data}, 0},
  };
  for (const tcase& c : encoded) EXPECT_EQ(encode_go32_section_flags(c.options), c.flags);
  // Text wins over bss, bss over data, data over info.
  const std::pair<std::uint32_t, const char*> decoded[] = {
      {0x20, "Data,load,executable"}, {0xE0, "Data,load,executable"}, {0xC0, "load"}, {0x40, "Data,load"},
      {0x240, "Data,load"},           {0x200, "Data,debug"},          {0x8, "Data"},
  };
  for (const auto& [flags, text] : decoded) EXPECT_EQ(coff_options_text(decode_go32_section_flags(flags)), text) << flags;
}

TEST(CoffCodecs, LongNameOffsets) {
  // The name field has 8 bytes. A slash leaves room for seven decimal digits, so 9999999 is the
  // last offset written in decimal. From 10000000 on, two slashes and six base64 digits are used:
  // AAmJaA has the digits 0, 0, 38, 9, 26, 0, and 38 * 262144 + 9 * 4096 + 26 * 64 = 10000000.
  EXPECT_EQ(coff_long_name_field(4), "/4");
  EXPECT_EQ(coff_long_name_field(9999999), "/9999999");
  EXPECT_EQ(coff_long_name_field(10000000), "//AAmJaA");
  EXPECT_EQ(encode_base64_string_offset(4), "AAAAAE");
  // Six digits of 6 bits end at 2^36 - 1, so 2^36 is the first offset that can't be encoded.
  EXPECT_EQ(internal_error_of([] { encode_base64_string_offset(std::uint64_t{1} << 36); }), 2020091601);
  struct tcase {
    const char* text;
    bool valid;
    std::uint32_t offset;
  };
  // The length is checked apart from the value: seven digits are refused even though they are all
  // zero, while an empty text is valid and means 0. At the 32-bit limit, "D/////" is 3 * 2^30 +
  // 2^30 - 1, the largest offset, and "EAAAAA" is 4 * 2^30, one more than fits.
  const tcase cases[] = {{"AAAAAE", true, 4},     {"AAmJaA", true, 10000000}, {"!", false, 0},
                         {"AAAAAAA", false, 0},   {"+/", true, 62 * 64 + 63}, {"", true, 0},
                         // Six digits hold 36 bits, an offset 32.
                         {"D/////", true, 0xFFFFFFFFu},
                         {"EAAAAA", false, 0}};
  for (const tcase& c : cases) {
    std::uint32_t offset = 12345;
    EXPECT_EQ(decode_base64_string_offset(c.text, offset), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(offset, c.offset) << c.text;
    }
  }
}

// ---------------------------------------------------------------------------
// Object data.

class CoffObjects : public qxc_test::X86ObjectFixture {
 protected:
  // Tests here provoke errors on purpose, so the limit is raised far above what they produce. It
  // is set after the base SetUp, so nothing done there can replace it.
  void SetUp() override {
    X86ObjectFixture::SetUp();
    compiler_status.max_error_count = 1000000;
  }
  // Forgets the messages given and the errors counted (the writer writes
  // nothing after errors).
  static void clear_messages() {
    // Call this before a read or write whose messages are compared, because all_texts() and
    // texts.front() would otherwise still show those of an earlier step.
    texts.clear();
    testing_scanner::shown_messages.clear();
    compiler_status.error_count = 0;
  }
  // Section names depend on the system and the assembler together, as the WDOSX rows of the name
  // test show, so both globals are replaced in one step. Choose the target before creating object
  // data or assembling.
  void use_target(const tsysteminfo& system, const tasminfo& assembler) {
    target_system = system;
    target_assembler = assembler;
  }
  void use_win32() { use_target(system_i386_Win32_info, i386_pecoff_assembler_info); }
  void use_go32() { use_target(system_i386_GO32V2_info, i386_coff_assembler_info); }

  // Writes the object data with the writer of its flavour.
  std::string write(TObjData* object, const std::string& name) {
    // The object's own flavour picks the output class, not the current target, so a test can write
    // PE and go32 objects under one target. The cast requires that the object is a TCoffObjData.
    const bool pe = static_cast<TCoffObjData*>(object)->pe_flavour;
    auto* writer = create<tobjectwriter>();
    TObjOutput* output = pe ? static_cast<TObjOutput*>(create<TPECoffObjOutput>(writer))
                            : static_cast<TObjOutput*>(create<TDJCoffObjOutput>(writer));
    const std::string path = scratch_ + name;
    try {
      output->start_object_file(path);
      output->write_object_file(object);
    } catch (...) {
      // The output was constructed on the writer, so it is freed first. The exception is passed on
      // after the cleanup, because callers check for internal errors and for ECompilerAbort.
      free_object(output);
      free_object(writer);
      throw;
    }
    free_object(output);
    free_object(writer);
    return path;
  }

  // Runs the internal COFF assembler of the target on the lists.
  std::string assemble_coff(const std::string& name) {
    // Here the current target decides, unlike in write(), so use_win32() or use_go32() has to come
    // before. The assembler takes its input from the lists that emit() has filled.
    TInternalAssembler* assembler = target_assembler.id == as_i386_coff
                                        ? static_cast<TInternalAssembler*>(create<TDJCoffAssembler>(target_assembler, false))
                                        : create<TPECoffassembler>(target_assembler, false);
    assembler->obj_file_name = scratch_ + name;
    assembler->asm_file_name = scratch_ + name + ".s";
    assembler->smartlink_directory = scratch_;
    assembler->smartlink_prefix = shortstring(name);
    try {
      assembler->produce_object_file();
    } catch (...) {
      free_object(assembler);
      throw;
    }
    free_object(assembler);
    return scratch_ + name;
  }

  // The file read back (owned by the fixture); nil after a read error.
  TObjData* read_coff(const std::string& path, bool pe) {
    auto* reader = create<tobjectreader>();
    TObjData* result = nullptr;
    // A file that can't be opened takes the same way out as a failed read: the caller gets nil and
    // looks in the message texts for the reason.
    if (reader->open_file(path)) {
      TCoffObjInput* input = pe ? static_cast<TCoffObjInput*>(create<TPECoffObjInput>())
                                : static_cast<TCoffObjInput*>(create<TDJCoffObjInput>());
      bool ok = false;
      try {
        // ECompilerAbort is swallowed here because a read error is an ordinary result for these
        // tests. ok stays false in that case, and the message is already recorded in the texts.
        ok = input->read_object_data(reader, result);
      } catch (const ECompilerAbort&) {
      }
      // Reading can fail after the object data was created, so whatever exists is handed to the
      // fixture before the result is judged. Testing ok first would leave a half-read object
      // without an owner.
      if (result != nullptr) read_back_.push_back(result);
      if (!ok) result = nullptr;
      free_object(input);
    }
    free_object(reader);
    return result;
  }

  // Every text given so far, one a line.
  static std::string all_texts() {
    std::string out;
    for (const std::string& t : texts) out += t + "\n";
    return out;
  }

  static TObjSection* section(TObjData* object, const std::string& name) { return object->find_section(name); }
};

TEST_F(CoffObjects, SectionNamesByTypeTargetAndSmartLinking) {
  struct tcase {
    const tsysteminfo* system;
    const tasminfo* assembler;
    TAsmSectiontype type;
    const char* suffix;
    TAsmSectionOrder order;
    const char* name;
  };
  // A suffix is joined with a marker for the order: .b_ for begin, .n_ for default and .z_ for
  // end, which also sort in that order. Without a suffix the plain name remains, and for sec_user
  // the suffix is the whole name. Read-only data is .rdata on Win32 and WinCE, but .data on go32,
  // WDOSX and native NT.
  const tcase cases[] = {
      {&system_i386_Win32_info, &i386_pecoff_assembler_info, sec_code, "foo", secorder_default, ".text.n_foo"},
      {&system_i386_Win32_info, &i386_pecoff_assembler_info, sec_code, "foo", secorder_begin, ".text.b_foo"},
      {&system_i386_Win32_info, &i386_pecoff_assembler_info, sec_code, "foo", secorder_end, ".text.z_foo"},
      {&system_i386_Win32_info, &i386_pecoff_assembler_info, sec_code, "", secorder_default, ".text"},
      // WDOSX's assembler has no smart-linking sections.
      {&system_i386_wdosx_info, &i386_pecoffwdosx_assembler_info, sec_code, "foo", secorder_default, ".text"},
      {&system_i386_Win32_info, &i386_pecoff_assembler_info, sec_rodata, "", secorder_default, ".rdata"},
      {&system_i386_wince_info, &i386_pecoffwince_assembler_info, sec_rodata_norel, "", secorder_default, ".rdata"},
      {&system_i386_GO32V2_info, &i386_coff_assembler_info, sec_rodata, "", secorder_default, ".data"},
      {&system_i386_wdosx_info, &i386_pecoffwdosx_assembler_info, sec_rodata, "", secorder_default, ".data"},
      {&system_i386_nativent_info, &i386_pecoff_assembler_info, sec_rodata, "", secorder_default, ".data"},
      {&system_i386_Win32_info, &i386_pecoff_assembler_info, sec_user, "my.section", secorder_default, "my.section"},
      {&system_i386_Win32_info, &i386_pecoff_assembler_info, sec_idata5, "", secorder_default, ".idata$5"},
      {&system_i386_Win32_info, &i386_pecoff_assembler_info, sec_objc_nlcatlist, "", secorder_default,
       ".objc_nlcatlist"},
      {&system_i386_Win32_info, &i386_pecoff_assembler_info, sec_objc_data, "", secorder_default,
       "__DATA,__objc_data"},
  };
  for (const tcase& c : cases) {
    use_target(*c.system, *c.assembler);
    // The PE class is used for the go32 row too, and that row still expects .data for read-only
    // data: the name follows the current target and not the class. The object is made inside the
    // loop, after the target is set.
    TPECoffObjData object("names.o");
    EXPECT_EQ(object.section_name_for(c.type, c.suffix, c.order), c.name) << c.system->short_name.view();
  }
  // Read-only data takes the alignment of its own section on Windows and of
  // the data elsewhere.
  use_win32();
  EXPECT_EQ(TPECoffObjData("a.o").default_section_alignment(sec_rodata), 4);
  use_go32();
  EXPECT_EQ(TDJCoffObjData("a.o").default_section_alignment(sec_rodata), 16);
}

TEST_F(CoffObjects, RelocatedValues) {
  use_win32();
  for (bool pe : {true, false}) {
    SCOPED_TRACE(pe ? "PE" : "go32");
    TCoffObjData* object = pe ? static_cast<TCoffObjData*>(create<TPECoffObjData>("values.o"))
                              : static_cast<TCoffObjData*>(create<TDJCoffObjData>("values.o"));
    // From here the fixture owns the object, so a failing assertion that leaves the test early
    // doesn't leak it.
    read_back_.push_back(object);
    TObjSection* data = object->create_section_of_type(sec_data, "", secorder_default);
    coff_zeros(*object, 0x20);
    // Defined after the 0x20 zero bytes, so its offset is 0x20. The expected values for the
    // reference across sections are built from that number.
    TObjSymbol* far = object->define_symbol_here("far", AB_GLOBAL, AT_DATA);
    TObjSection* text = object->create_section_of_type(sec_code, "", secorder_default);
    coff_zeros(*object, 6);
    TObjSymbol* near = object->define_symbol_here("near", AB_LOCAL, AT_LABEL);
    // Code is now 6 + 2 = 8 bytes long, so the 4-byte values that follow land at offsets 8, 12,
    // 16, 20 and 24. The expectations below use these positions; changing the padding moves them
    // all.
    coff_zeros(*object, 2);
    TObjSymbol* common = object->create_symbol("shared");
    common->bind = AB_COMMON;
    common->size = 24;
    TObjSymbol* outside = object->create_symbol("outside");
    // 8: relative to the same section: no relocation, the distance.
    object->write_relocated_value(0, 4, near, RELOC_RELATIVE);
    EXPECT_EQ(text->relocations->item_count(), 0);
    // 12: relative to another section's symbol.
    object->write_relocated_value(0, 4, far, RELOC_RELATIVE);
    // 16: absolute to the same section: a relocation against it.
    object->write_relocated_value(1, 4, near, RELOC_ABSOLUTE);
    // 20: absolute to a common symbol and 24 relative to an external.
    object->write_relocated_value(0, 4, common, RELOC_ABSOLUTE);
    object->write_relocated_value(0, 4, outside, RELOC_RELATIVE);
    std::vector<std::uint8_t> bytes(text->size);
    text->data->seek_to(0);
    text->data->read_bytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    auto value_at = [&](std::size_t at) {
      return static_cast<std::int32_t>(coff_get32(bytes.data() + at));
    };
    // A relative value counts from the end of its field: the field at 8 ends at 12, the symbol is
    // at 6, and 6 - 12 = -6. Both flavours agree because the distance within one section is final
    // and needs no relocation.
    EXPECT_EQ(value_at(8), 6 - 4 - 8);
    // PE: symbol address + value + 4 - length; go32: minus the field's
    // position and length.
    EXPECT_EQ(value_at(12), pe ? 0x20 : 0x20 - (4 + 12));
    // The symbol's offset 6 plus the value 1 that was passed in. The relocation later adds the
    // address of the section.
    EXPECT_EQ(value_at(16), 7);
    // For a common symbol go32 stores its size, 24, in the field, while PE stores 0. For the
    // external one go32 stores minus the field's position and length, -(24 + 4) = -28, and PE
    // again stores 0.
    EXPECT_EQ(value_at(20), pe ? 0 : 24);
    EXPECT_EQ(value_at(24), pe ? 0 : -(4 + 24));
    // Five values were written but the first needed no relocation, so four remain, in the order
    // written. References to defined symbols name the section, since the symbol's offset is
    // already in the field. Common and external symbols have no section here and are named
    // themselves.
    ASSERT_EQ(text->relocations->item_count(), 4);
    auto relocation = [&](int i) { return static_cast<TObjRelocation*>(text->relocations->item_at(i)); };
    EXPECT_EQ(relocation(0)->section, data);
    EXPECT_EQ(relocation(0)->data_offset, 12u);
    EXPECT_EQ(relocation(1)->section, text);
    EXPECT_EQ(relocation(2)->symbol, common);
    EXPECT_EQ(relocation(3)->symbol, outside);
    EXPECT_EQ(relocation(3)->effective_type(), RELOC_RELATIVE);
    // A plain value has no relocation; an RVA needs a symbol.
    object->write_relocated_value(5, 2, nullptr, RELOC_ABSOLUTE);
    EXPECT_EQ(text->relocations->item_count(), 4);
    EXPECT_EQ(internal_error_of([&] { object->write_relocated_value(0, 4, nullptr, RELOC_RVA); }), 200603033);
    EXPECT_EQ(internal_error_of([&] { object->write_relocated_value(0, 4, near, RELOC_GOTOFF); }), 200604013);
  }
}

TEST_F(CoffObjects, StabsSectionsAndSectionRelocations) {
  use_win32();
  // The debug format is a global that outlives this test, so its value is kept here and put back
  // after the loop.
  const tdbginfo saved = target_debug_format;
  for (tdbg format : {dbg_stabs, dbg_dwarf2}) {
    target_debug_format.id = format;
    TPECoffObjData object("debug.o");
    object.create_debug_sections();
    // With a format other than stabs the call must leave the object empty: no stab section and no
    // other section either.
    if (format != dbg_stabs) {
      EXPECT_EQ(object.stab_section, nullptr);
      EXPECT_EQ(object.sections->item_count(), 0);
      continue;
    }
    ASSERT_NE(object.stab_section, nullptr);
    ASSERT_NE(object.stab_string_section, nullptr);
    EXPECT_EQ(object.stab_section->name_text().view(), ".stab");
    EXPECT_EQ(object.stab_string_section->name_text().view(), ".stabstr");
    // Discardable data, not loaded.
    EXPECT_EQ(encode_pe_section_flags(object.stab_section->options, object.stab_section->alignment), 0x42300040u);
    EXPECT_EQ(encode_pe_section_flags(object.stab_string_section->options, object.stab_string_section->alignment),
              0x42100040u);
    // A relocation against a section at the current end, then the value.
    TObjSection* text = object.create_section_of_type(sec_code, "", secorder_default);
    // These three bytes make .text the current section with a length other than 0. The relocation
    // must still go to offset 0 of .stab, the section it is called on, and not to the end of the
    // current one.
    coff_zeros(object, 3);
    object.stab_section->add_section_relocation(text, 0x1234, 4, RELOC_SECREL32);
    ASSERT_EQ(object.stab_section->relocations->item_count(), 1);
    auto* relocation = static_cast<TObjRelocation*>(object.stab_section->relocations->item_at(0));
    EXPECT_EQ(relocation->data_offset, 0u);
    EXPECT_EQ(relocation->section, text);
    EXPECT_EQ(relocation->effective_type(), RELOC_SECREL32);
    EXPECT_EQ(object.stab_section->size, 4u);
    // The value 0x1234 is stored as four little-endian bytes in the place that the relocation
    // refers to.
    EXPECT_EQ(qxc_test::hex_bytes(section_bytes(&object, ".stab")), "34 12 00 00");
  }
  target_debug_format = saved;
}

// ---------------------------------------------------------------------------
// Written objects.

// A module with code: a call to an external, references to a global of
// another section, a common and a local symbol, relative and absolute,
// and a section whose name is longer than 8 characters.
void build_coff_module(TCoffObjData& object) {
  // Several tests depend on this layout. In .data, table is at 8 and hidden at 12, with 16 bytes
  // in all. The sections are numbered in the order of creation: .data 1, .text$longname 2, .bss 3.
  // Tests that patch or inspect the second section header count on that order.
  object.create_section_of_type(sec_data, "", secorder_default);
  coff_zeros(object, 8);
  TObjSymbol* table = object.define_symbol_here("table", AB_GLOBAL, AT_DATA);
  coff_zeros(object, 4);
  TObjSymbol* hidden = object.define_symbol_here("hidden", AB_LOCAL, AT_DATA);
  coff_zeros(object, 4);
  TObjSymbol* outside = object.create_symbol("outside");
  TObjSymbol* shared = object.create_symbol("shared");
  // The binding and a size turn the symbol into a common one. Without them it would stay an
  // external like "outside".
  shared->bind = AB_COMMON;
  shared->size = 32;
  // The name has 14 characters and can't fit the 8-byte field of the section header, so the writer
  // has to use the string table.
  object.create_section(".text$longname", 16, {oso_Data, oso_load, oso_executable}, false);
  object.define_symbol_here("entry", AB_GLOBAL, AT_FUNCTION);
  const std::uint8_t call = 0xE8;
  // The opcodes stand at 0, 5, 10, 15 and 20, each one byte before its 4-byte field, so the
  // relocations are at 1, 6, 0xB, 0x10 and 0x15. The return at 25 makes the section 26 bytes long.
  object.write_bytes(&call, 1);
  object.write_relocated_value(0, 4, outside, RELOC_RELATIVE);
  const std::uint8_t mov = 0xA1;
  object.write_bytes(&mov, 1);
  object.write_relocated_value(0, 4, table, RELOC_ABSOLUTE);
  object.write_bytes(&mov, 1);
  object.write_relocated_value(0, 4, shared, RELOC_ABSOLUTE);
  object.write_bytes(&mov, 1);
  object.write_relocated_value(2, 4, hidden, RELOC_ABSOLUTE);
  object.write_bytes(&call, 1);
  object.write_relocated_value(0, 4, table, RELOC_RELATIVE);
  const std::uint8_t ret = 0xC3;
  object.write_bytes(&ret, 1);
  object.create_section_of_type(sec_bss, "", secorder_default);
  // Only reserves space: the section gets a size of 64 but no contents in the file.
  object.alloc(64);
}

TEST_F(CoffObjects, APeModuleAsTheHostToolsSeeIt) {
  if (!coff_have_tool("objdump") || !coff_have_tool("llvm-readobj-14")) GTEST_SKIP() << "no PE readers";
  use_win32();
  // A source name of 24 characters: the ".file" record holds 18.
  testing_scanner::test_module =
      create<tmodule>(nullptr, shortstring(), scratch_ + "abcdefghijklmnopqrst.pas", false);
  main_source_module = testing_scanner::test_module;
  // The writer takes the source name for the ".file" record from the module, so the module has to
  // be in place before the object is written. The name is 20 letters plus ".pas", 24 characters.
  make_module_current(testing_scanner::test_module);
  auto* object = create<TPECoffObjData>("module.o");
  read_back_.push_back(object);
  build_coff_module(*object);
  const std::string path = write(object, "module.o");

  const std::string dump = run_command("objdump -b pe-i386 -x -r -t " + shell_quoted(path)).output;
  EXPECT_NE(dump.find("file format pe-i386"), std::string::npos) << dump;
  // 0x10C is 0x100 for a 32-bit machine, 8 for stripped local symbols and 4 for stripped line
  // numbers. The second fits the check further down that the local symbol "hidden" is not in the
  // file.
  EXPECT_NE(dump.find("Characteristics 0x10c"), std::string::npos) << dump;
  EXPECT_NE(dump.find(".text$longname"), std::string::npos) << dump;
  // References to table and hidden show up against .data, since relocations to defined symbols are
  // made against their section. The call to the external and the load of the common symbol keep
  // the symbol's own name.
  for (const char* line : {"00000001 DISP32            outside", "00000006 dir32             .data",
                           "0000000b dir32             shared", "00000010 dir32             .data",
                           "00000015 DISP32            .data"})
    EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
  // The first 18 letters must be there and the 19th must not, which shows that the name is cut to
  // one record and doesn't run on into a second.
  EXPECT_NE(dump.find("abcdefghijklmnopqr"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("abcdefghijklmnopqrs"), std::string::npos) << dump;

  const std::string readobj =
      run_command("llvm-readobj-14 --file-headers --sections --relocations --symbols " + shell_quoted(path)).output;
  for (const char* text : {"Machine: IMAGE_FILE_MACHINE_I386", "SectionCount: 3", "Characteristics [ (0x10C)",
                           "Name: .text$longname", "IMAGE_SCN_CNT_UNINITIALIZED_DATA", "IMAGE_SCN_ALIGN_16BYTES",
                           "IMAGE_REL_I386_REL32 outside", "IMAGE_REL_I386_DIR32 shared", "Name: table",
                           "StorageClass: External (0x2)"})
    EXPECT_NE(readobj.find(text), std::string::npos) << text << "\n" << readobj;
  EXPECT_EQ(readobj.find("hidden"), std::string::npos) << readobj;

  // The long name is in the string table twice; the header names the
  // second copy.
  const std::vector<std::uint8_t> bytes = coff_file_bytes(path);
  // Everything below reads at fixed places, so the file has to hold at least the 20-byte header
  // and three section headers of 40 bytes.
  ASSERT_GE(bytes.size(), 20u + 3 * 40);
  // The file header has the position of the symbol table at 8 and the number of records at 12. A
  // record is 18 bytes long, and the string table follows directly after the last one.
  const std::uint32_t symbols = coff_get32(bytes.data() + 8);
  const std::uint32_t strings = symbols + coff_get32(bytes.data() + 12) * 18;
  ASSERT_LT(strings + 4, bytes.size());
  // The table is taken with its 4-byte size field, because string offsets count from the start of
  // that field. A position found in this string is therefore the same number that the header has
  // to name.
  const std::string table(bytes.begin() + strings, bytes.end());
  const std::size_t first = table.find(".text$longname");
  const std::size_t second = table.find(".text$longname", first + 1);
  ASSERT_NE(second, std::string::npos);
  // Section 2 is the one with the long name, so its header starts at 20 + 40. The field is padded
  // with zeros when the text is shorter than 8 characters, and the comparison stops at the first
  // zero.
  const std::string field(reinterpret_cast<const char*>(bytes.data() + 20 + 40), 8);
  EXPECT_EQ(field.substr(0, field.find('\0')), "/" + std::to_string(second));
  EXPECT_EQ(coff_get32(bytes.data() + strings), table.size());
}

TEST_F(CoffObjects, TheInternalAssemblerWritesPeObjects) {
  if (!coff_have_tool("llvm-readobj-14")) GTEST_SKIP() << "no PE readers";
  use_win32();
  TAsmSymbol* routine = external("routine");
  TAsmSymbol* entry = global("entry");
  // The call needs a relocation against the external routine, since its address is unknown. The
  // address of entry stored in .data below becomes one against .text, because entry is defined
  // there.
  emit(code_section(), create<tai_symbol>(entry, 0, true), taicpu::create_with_symbol_operand(A_CALL, S_NO, routine),
       taicpu::create_bare(A_RET));
  emit(create<tai_section>(sec_data, shortstring(), 4, secorder_default),
       create<tai_symbol>(global("table", AT_DATA), 8, true), tai_const::new_symbol_address(entry),
       tai_const::new_int32(7));
  const std::string path = assemble_coff("asm.o");
  const std::string readobj = run_command("llvm-readobj-14 --sections --relocations --symbols " + shell_quoted(path)).output;
  for (const char* text : {"Name: .text", "Name: .data", "IMAGE_REL_I386_REL32 routine", "IMAGE_REL_I386_DIR32 .text",
                           "Name: entry", "Name: table"})
    EXPECT_NE(readobj.find(text), std::string::npos) << text << "\n" << readobj;
  TObjData* read = read_coff(path, true);
  ASSERT_NE(read, nullptr) << all_texts();
  // Six bytes take 17 characters as hex text: two digits for each and five spaces between. The
  // call's field is 0, as PE stores nothing there for an external symbol. The comparison leaves
  // out whatever follows the return.
  EXPECT_EQ(qxc_test::hex_bytes(section_bytes(read, ".text")).substr(0, 17), "E8 00 00 00 00 C3");
}

// The go32 flavour has no host reader: the bytes of a small module.
TEST_F(CoffObjects, AGo32ModuleByItsBytes) {
  use_go32();
  auto* object = create<TDJCoffObjData>("small.o");
  read_back_.push_back(object);
  object->create_section_of_type(sec_code, "", secorder_default);
  const std::uint8_t ret = 0xC3;
  object->write_bytes(&ret, 1);
  object->create_section_of_type(sec_data, "", secorder_default);
  object->define_symbol_here("value", AB_GLOBAL, AT_DATA);
  object->write_relocated_value(0, 4, object->create_symbol("ext"), RELOC_ABSOLUTE);
  object->create_section_of_type(sec_bss, "", secorder_default);
  object->alloc(8);
  // An address in both header fields.
  static_cast<TObjSection*>(object->sections->item_at(2))->memory_position = 0x30;
  const std::vector<std::uint8_t> bytes = coff_file_bytes(write(object, "small.o"));
  // The positions follow from the sizes: 20 + 3 * 40 = 0x8C, rounded up to 0x90 for the code. Its
  // one byte ends at 0x91, so .data starts at 0xA0. Its 4 bytes end at 0xA4, where the single
  // relocation of 10 bytes brings the symbol table to 0xAE.
  const std::string expected =
      // header: machine, 3 sections, time 0, symbols at 0xAE, 10 records,
      // no optional header, characteristics 0x10C
      "4C 01 03 00 00 00 00 00 AE 00 00 00 0A 00 00 00 00 00 0C 01 "
      // .text: flags 0x20, data at 0x90, no relocations (at 0xA4)
      "2E 74 65 78 74 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 90 00 00 00 A4 00 00 00 00 00 00 00 "
      "00 00 00 00 20 00 00 00 "
      // .data: flags 0x40, data at 0xA0, one relocation at 0xA4
      "2E 64 61 74 61 00 00 00 00 00 00 00 00 00 00 00 04 00 00 00 A0 00 00 00 A4 00 00 00 00 00 00 00 "
      "01 00 00 00 40 00 00 00 "
      // .bss: address 0x30 twice, no data, flags 0x80
      "2E 62 73 73 00 00 00 00 30 00 00 00 30 00 00 00 08 00 00 00 00 00 00 00 AE 00 00 00 00 00 00 00 "
      "00 00 00 00 80 00 00 00 "
      // the code, aligned to 16, and the data
      "00 00 00 00 C3 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
      // the relocation: offset 0, symbol 9 (ext), dir32
      "00 00 00 00 09 00 00 00 06 00";
  EXPECT_EQ(qxc_test::hex_bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 0xAE)), expected);
  // The symbol table: .file, three sections with their records, value and
  // ext; an empty string table.
  ASSERT_EQ(bytes.size(), 0xAEu + 10 * 18 + 4);
  const std::uint8_t* symbols = bytes.data() + 0xAE;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(symbols), 5), ".file");
  // Section number -2 marks a debugging entry, and storage class 103 is the one for a source file
  // name.
  EXPECT_EQ(static_cast<std::int16_t>(coff_get16(symbols + 12)), -2);
  EXPECT_EQ(symbols[16], 103);
  const std::uint8_t* bss = symbols + 6 * 18;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bss), 4), ".bss");
  EXPECT_EQ(coff_get32(bss + 8), 0x30u);
  EXPECT_EQ(coff_get32(bss + 18), 8u);  // the length in the auxiliary record
  const std::uint8_t* value = symbols + 8 * 18;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(value), 5), "value");
  // Section 2 is .data, as section numbers start at 1, and storage class 2 is external.
  EXPECT_EQ(coff_get16(value + 12), 2);
  EXPECT_EQ(value[16], 2);
  // The size field counts itself, so 4 means there are no strings. All names in this object fit
  // into their 8-byte fields.
  EXPECT_EQ(coff_get32(bytes.data() + bytes.size() - 4), 4u);
}

TEST_F(CoffObjects, BigObjectsAndTheirSectionLimit) {
  use_win32();
  // A source name of 24 characters: a big object's ".file" record holds 20.
  testing_scanner::test_module =
      create<tmodule>(nullptr, shortstring(), scratch_ + "abcdefghijklmnopqrst.pas", false);
  main_source_module = testing_scanner::test_module;
  make_module_current(testing_scanner::test_module);
  for (bool pe : {true, false}) {
    SCOPED_TRACE(pe ? "PE" : "go32");
    TCoffObjData* object = pe ? static_cast<TCoffObjData*>(create<TPECoffObjData>("big.o"))
                              : static_cast<TCoffObjData*>(create<TDJCoffObjData>("big.o"));
    read_back_.push_back(object);
    // A normal COFF symbol stores its section number in a signed 16-bit field, which ends at
    // 32767. With 32768 sections, one more than that, a PE object has to take the big form. go32
    // has no such form and ends in an internal error.
    for (int i = 0; i < 32768; ++i)
      object->create_section(".s" + std::to_string(i), 4, {oso_Data, oso_load}, false);
    // The section created last is the current one, so these bytes go into .s32767, and "last" gets
    // offset 4 there. The symbol's section number is 32768, the first that a normal record can't
    // hold.
    coff_zeros(*object, 4);
    object->define_symbol_here("last", AB_GLOBAL, AT_DATA);
    if (!pe) {
      EXPECT_EQ(internal_error_of([&] { write(object, "big_go32.o"); }), 2017020302);
      continue;
    }
    const std::string path = write(object, "big.o");
    const std::vector<std::uint8_t> bytes = coff_file_bytes(path);
    ASSERT_GE(bytes.size(), 56u);
    // A count of 0xFFFF in the place of the normal section count marks the big header. The real
    // fields come later: the section count at 44, the symbol table's position at 48 and the number
    // of records at 52.
    EXPECT_EQ(coff_get16(bytes.data() + 2), 0xFFFF);
    EXPECT_EQ(coff_get32(bytes.data() + 44), 32768u);
    // .file with its record, two records per section and "last".
    EXPECT_EQ(coff_get32(bytes.data() + 52), 2u + 2 * 32768 + 1);
    const std::uint32_t symbols = coff_get32(bytes.data() + 48);
    ASSERT_LT(symbols + 40u, bytes.size());
    // The auxiliary record follows the first 20-byte record. Being 2 bytes wider than a normal
    // one, it holds 20 characters of the name, so just the ".pas" is cut off.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + symbols + 20), 20), "abcdefghijklmnopqrst");
    // 20-byte records, then the string table, which holds the whole rest.
    const std::size_t strings = symbols + (2u + 2 * 32768 + 1) * 20;
    ASSERT_LE(strings + 4, bytes.size());
    EXPECT_EQ(coff_get32(bytes.data() + strings), bytes.size() - strings);
    if (coff_have_tool("llvm-readobj-14")) {
      const std::string readobj = run_command("llvm-readobj-14 --file-headers " + shell_quoted(path)).output;
      EXPECT_NE(readobj.find("SectionCount: 32768"), std::string::npos) << readobj.substr(0, 2000);
      const std::string last = run_command("llvm-readobj-14 --symbols " + shell_quoted(path) + " | grep -A3 'Name: last'").output;
      EXPECT_NE(last.find("Section: .s32767 (32768)"), std::string::npos) << last;
    }
    TObjData* read = read_coff(path, true);
    ASSERT_NE(read, nullptr) << all_texts();
    EXPECT_EQ(read->sections->item_count(), 32768);
    auto* symbol = static_cast<TObjSymbol*>(read->symbols->find_by_name(shortstring("last")));
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->section, section(read, ".s32767"));
    EXPECT_EQ(symbol->offset, 4u);
  }
}

TEST_F(CoffObjects, RelocationOverflow) {
  use_win32();
  // More than the 65535 that the 16-bit count in a section header can hold, so the PE writer has
  // to use the overflow form.
  constexpr int count = 70000;
  auto fill = [&](TCoffObjData& object) {
    object.create_section_of_type(sec_data, "", secorder_default);
    TObjSymbol* outside = object.create_symbol("outside");
    for (int i = 0; i < count; ++i) object.write_relocated_value(i, 4, outside, RELOC_ABSOLUTE);
  };
  auto* pe = create<TPECoffObjData>("many.o");
  read_back_.push_back(pe);
  fill(*pe);
  const std::string path = write(pe, "many.o");
  const std::vector<std::uint8_t> bytes = coff_file_bytes(path);
  // The header count is stuck at 0xFFFF and a section flag says that the real count is elsewhere:
  // in the address field of the first relocation record. That record counts itself, so 70000
  // relocations are stored as 70001.
  EXPECT_EQ(coff_get16(bytes.data() + 20 + 32), 0xFFFF);
  EXPECT_EQ(coff_get32(bytes.data() + 20 + 36) & pe_section_relocation_overflow, pe_section_relocation_overflow);
  const std::uint32_t relocations = coff_get32(bytes.data() + 20 + 24);
  EXPECT_EQ(coff_get32(bytes.data() + relocations), static_cast<std::uint32_t>(count + 1));
  if (coff_have_tool("objdump")) {
    const qxc_test::tcommandrun run =
        run_command("objdump -b pe-i386 -r " + shell_quoted(path) + " | grep -c 'dir32 *outside'");
    EXPECT_EQ(run.output, std::to_string(count) + "\n");
  }
  TObjData* read = read_coff(path, true);
  ASSERT_NE(read, nullptr) << all_texts();
  TObjSection* data = section(read, ".data");
  // The reader must drop the record with the count and keep the 70000 real ones. The last field is
  // at 4 * 69999 = 279996; being off by one record would show here.
  ASSERT_EQ(data->relocations->item_count(), count);
  EXPECT_EQ(static_cast<TObjRelocation*>(data->relocations->item_at(count - 1))->data_offset, 4u * (count - 1));

  // go32 objects have no overflow record.
  use_go32();
  auto* go32 = create<TDJCoffObjData>("many.o");
  read_back_.push_back(go32);
  go32->create_section_of_type(sec_data, "", secorder_default);
  TObjSymbol* outside = go32->create_symbol("outside");
  // 65536 is the first number that doesn't fit in 16 bits. It has to end in a reported error and
  // must leave no object file behind, as the checks below require.
  for (int i = 0; i < 65536; ++i) go32->write_relocated_value(0, 4, outside, RELOC_ABSOLUTE);
  clear_messages();
  EXPECT_THROW(write(go32, "many_go32.o"), ECompilerAbort);
  EXPECT_FALSE(std::filesystem::exists(scratch_ + "many_go32.o"));
  EXPECT_EQ(message_numbers(), "8026;");
  EXPECT_NE(message_text(8026).find("Relocation count for section many.o(.data) exceeds 65535"), std::string::npos)
      << message_text(8026);
}

// ---------------------------------------------------------------------------
// Reading.

// What a file read back holds and keeps when it is written again: the
// sections with their options (of those that are not loaded only that they
// are not: the writer gives them all the discardable mark), contents and
// relocations, and the symbols the writer writes, which are all but the
// local ones.
std::string coff_model_text(TObjData* object) {
  std::string out;
  for (std::int32_t i = 0; i < object->sections->item_count(); ++i) {
    auto* s = static_cast<TObjSection*>(object->sections->item_at(i));
    out += "section " + std::string(s->name_text().view()) + " size " + std::to_string(s->size) + " align " +
           std::to_string(s->alignment) + " [" +
           (s->options.contains(oso_load) ? coff_options_text(s->options) : std::string("not loaded")) + "]";
    // Sections without contents, such as .bss, may have no data object at all, so their line ends
    // after the options.
    if (s->data != nullptr) {
      std::vector<std::uint8_t> bytes(s->data->total_size());
      s->data->seek_to(0);
      s->data->read_bytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
      out += " " + qxc_test::hex_bytes(bytes);
    }
    out += "\n";
    for (std::int32_t r = 0; r < s->relocations->item_count(); ++r) {
      auto* relocation = static_cast<TObjRelocation*>(s->relocations->item_at(r));
      // The target is given by name and not by number, because symbols can get other numbers when
      // the object is written again, and that would be no real difference.
      out += "  reloc " + std::to_string(relocation->data_offset) + " " + std::to_string(relocation->effective_type()) +
             " " + relocation->target_name() + "\n";
    }
  }
  for (std::int32_t i = 0; i < object->symbols->item_count(); ++i) {
    auto* symbol = static_cast<TObjSymbol*>(object->symbols->item_at(i));
    // Local symbols are left out of written objects, so listing them would make the first model
    // differ from the second for no fault of the reader.
    if (symbol->bind == AB_LOCAL) continue;
    out += "symbol " + std::string(symbol->name_text().view()) + " bind " + std::to_string(symbol->bind) + " " +
           (symbol->section != nullptr ? std::string(symbol->section->name_text().view()) : "-") + "+" +
           std::to_string(symbol->offset) + " size " + std::to_string(symbol->size) + "\n";
  }
  return out;
}

TEST_F(CoffObjects, ObjectsOfTheHostToolsAndOurOwnReadBackAndWriteAgain) {
  use_win32();
  std::vector<std::string> inputs;
  auto* own = create<TPECoffObjData>("own.o");
  read_back_.push_back(own);
  build_coff_module(*own);
  inputs.push_back(write(own, "own.o"));
  const std::string c_source = scratch_ + "unit.c";
  std::ofstream(c_source) << "extern int counter;\nstatic int hidden = 5;\nint table[4] = {1, 2, 3, 4};\n"
                             "int *address = &table[2];\nint get(void) { return counter + hidden + table[1]; }\n";
  // Compiled for a Windows target, so the relocations come from a tool that writes COFF directly.
  // If the tool is missing or fails, the input is left out here and the count check below reports
  // it.
  if (coff_have_tool("clang-14") &&
      run_command("clang-14 -target i686-pc-windows-msvc -O1 -c -o " + shell_quoted(scratch_ + "clang.o") + " " +
                  shell_quoted(c_source))
              .exit_code == 0)
    inputs.push_back(scratch_ + "clang.o");
  // objcopy converts the symbols and contents of an ELF object, but keeps
  // the ELF numbers of its relocations, which no PE reader takes: a read
  // error names them.
  std::string converted;
  // The two sources differ in one line: "call helper" makes the assembler emit a relocation.
  // Without it the converted object has none and can be read. With it, the ELF type for a relative
  // 32-bit field, 2, remains in the file and is the number in the expected message.
  for (const char* name : {"gas", "gas_relocated"}) {
    const std::string s_source = scratch_ + name + ".s";
    const bool relocated = std::string(name) == "gas_relocated";
    std::ofstream(s_source) << ".text\n.globl get\nget:\n  movl $5, %eax\n  ret\n"
                            << (relocated ? "  call helper\n" : "")
                            << ".data\n.globl table\ntable:\n  .long 1, 2\n.bss\n.lcomm buffer, 64\n";
    const std::string elf = scratch_ + name + ".elf", pe = scratch_ + name + ".o";
    if (!coff_have_tool("as") || !coff_have_tool("objcopy") ||
        run_command("as --32 -o " + shell_quoted(elf) + " " + shell_quoted(s_source) + " && objcopy -O pe-i386 " +
                    shell_quoted(elf) + " " + shell_quoted(pe))
                .exit_code != 0)
      continue;
    if (!relocated) {
      inputs.push_back(pe);
      continue;
    }
    clear_messages();
    EXPECT_EQ(read_coff(pe, true), nullptr);
    EXPECT_EQ(all_texts(), "Failed reading coff file, illegal reloctype $0002 while reading " + pe + "\n");
  }
  EXPECT_EQ(inputs.size(), 3u) << "host tools missing";
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    clear_messages();
    TObjData* first = read_coff(input, true);
    ASSERT_NE(first, nullptr) << all_texts();
    // Something of what the source said.
    auto* table = static_cast<TObjSymbol*>(first->symbols->find_by_name(shortstring(
        input.find("clang") != std::string::npos ? "_table" : "table")));
    ASSERT_NE(table, nullptr) << coff_model_text(first);
    EXPECT_EQ(table->bind, AB_GLOBAL);
    ASSERT_NE(table->section, nullptr);
    std::int32_t relocations = 0;
    for (std::int32_t i = 0; i < first->sections->item_count(); ++i)
      relocations += static_cast<TObjSection*>(first->sections->item_at(i))->relocations->item_count();
    // The converted object was chosen because it has no relocations. The other inputs refer to
    // several symbols, so a count below 2 would mean that the reader lost some.
    if (input.find("gas") == std::string::npos) {
      EXPECT_GE(relocations, 2) << coff_model_text(first);
    }
    const std::string again = write(first, "again.o");
    if (coff_have_tool("llvm-readobj-14")) {
      EXPECT_EQ(run_command("llvm-readobj-14 --sections " + shell_quoted(again) + " > /dev/null").exit_code, 0);
    }
    TObjData* second = read_coff(again, true);
    ASSERT_NE(second, nullptr) << all_texts();
    // Reading the rewritten file must give the same model as the first reading. This compares the
    // two readings with each other and not the files byte by byte, since the layout of a file may
    // change when it is written again.
    EXPECT_EQ(coff_model_text(second), coff_model_text(first));
  }
}

// A COFF image put together by hand, for the reader's cases.
struct tcoffimage {
  struct tsection {
    std::string field;  // the 8-byte name field
    std::uint32_t address = 0;
    std::uint32_t flags = 0x40300040;
    std::vector<std::uint8_t> data;
    std::vector<std::array<std::uint32_t, 3>> relocations;  // address, symbol, type
    // Lets a test state a count in the header that differs from the records present, as the
    // overflow form needs with 0xFFFF.
    std::int32_t header_relocations = -1;                    // -1: the real count

    // header_relocations is not a parameter, so a test that needs another count sets the field
    // after constructing the section.
    tsection(std::string name, std::uint32_t at, std::uint32_t section_flags, std::vector<std::uint8_t> contents,
             std::vector<std::array<std::uint32_t, 3>> records = {})
        : field(std::move(name)), address(at), flags(section_flags), data(std::move(contents)),
          relocations(std::move(records)) {}
  };
  struct tsymbol {
    std::string name;
    std::uint32_t value = 0;
    // Counted from 1. With 0 the symbol belongs to no section, and it is external or common
    // depending on its value; -1 stands for an absolute value.
    std::int32_t section = 0;
    std::uint8_t storage_class = 2;
    std::vector<std::vector<std::uint8_t>> aux = {};
  };
  bool big = false;
  std::vector<std::uint8_t> class_id{coff_big_object_class_id, coff_big_object_class_id + 16};
  std::vector<tsection> sections;
  std::vector<tsymbol> symbols;
  std::string strings;  // after the size field
  // Lets an image claim a string table longer than the bytes that follow.
  std::int64_t string_size = -1;  // -1: the real size

  // Lays the image out as header, section headers, contents and relocations section by section,
  // symbol records and string table. Values are written as given, without checks, so a test can
  // describe an image that the reader has to refuse.
  std::vector<std::uint8_t> bytes() const {
    const std::uint32_t record = big ? 20 : 18;
    const std::uint32_t header = big ? 56 : 20;
    std::vector<std::uint8_t> out(header + 40 * sections.size());
    std::uint32_t records = 0;
    // Auxiliary records count as records of their own, and relocations refer to symbols by record
    // number. A symbol after one with an auxiliary record is therefore two numbers further on.
    for (const tsymbol& s : symbols) records += 1 + static_cast<std::uint32_t>(s.aux.size());
    std::vector<std::uint8_t> body;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> places;  // data, relocations
    for (const tsection& s : sections) {
      // The body is collected apart from the headers, so a file position is the size of both
      // together. This holds only while out keeps its size, which is why body is appended after
      // all positions are known.
      const std::uint32_t data_at = static_cast<std::uint32_t>(out.size() + body.size());
      body.insert(body.end(), s.data.begin(), s.data.end());
      const std::uint32_t reloc_at = static_cast<std::uint32_t>(out.size() + body.size());
      for (const auto& r : s.relocations) {
        std::uint8_t entry[10];
        coff_put32(entry, r[0]);
        coff_put32(entry + 4, r[1]);
        coff_put16(entry + 8, r[2]);
        body.insert(body.end(), entry, entry + 10);
      }
      places.emplace_back(data_at, reloc_at);
    }
    const std::uint32_t symbol_at = static_cast<std::uint32_t>(out.size() + body.size());
    if (big) {
      // The first two bytes stay 0, and together with 0xFFFF they take the place of machine and
      // section count in a normal header. The version 2 and the i386 machine number 0x14C follow,
      // and the class id at 12 tells big objects from other files that start the same way.
      coff_put16(out.data() + 2, 0xFFFF);
      coff_put16(out.data() + 4, 2);
      coff_put16(out.data() + 6, 0x14C);
      std::memcpy(out.data() + 12, class_id.data(), 16);
      coff_put32(out.data() + 44, static_cast<std::uint32_t>(sections.size()));
      coff_put32(out.data() + 48, symbol_at);
      coff_put32(out.data() + 52, records);
    } else {
      coff_put16(out.data(), 0x14C);
      coff_put16(out.data() + 2, static_cast<std::uint32_t>(sections.size()));
      coff_put32(out.data() + 8, symbol_at);
      coff_put32(out.data() + 12, records);
    }
    for (std::size_t i = 0; i < sections.size(); ++i) {
      const tsection& s = sections[i];
      std::uint8_t* h = out.data() + header + 40 * i;
      // The field is copied without a terminator: a name of 8 characters fills it, a shorter one
      // is padded by the zeros already there, and a longer one is cut.
      std::memcpy(h, s.field.data(), std::min<std::size_t>(8, s.field.size()));
      coff_put32(h + 12, s.address);
      coff_put32(h + 16, static_cast<std::uint32_t>(s.data.size()));
      coff_put32(h + 20, places[i].first);
      coff_put32(h + 24, places[i].second);
      coff_put16(h + 32, s.header_relocations >= 0 ? static_cast<std::uint32_t>(s.header_relocations)
                                                   : static_cast<std::uint32_t>(s.relocations.size()));
      coff_put32(h + 36, s.flags);
    }
    out.insert(out.end(), body.begin(), body.end());
    for (const tsymbol& s : symbols) {
      std::vector<std::uint8_t> r(record);
      std::memcpy(r.data(), s.name.data(), std::min<std::size_t>(8, s.name.size()));
      coff_put32(r.data() + 8, s.value);
      if (big)
        coff_put32(r.data() + 12, static_cast<std::uint32_t>(s.section));
      else
        coff_put16(r.data() + 12, static_cast<std::uint32_t>(s.section) & 0xFFFF);
      r[record - 2] = s.storage_class;
      r[record - 1] = static_cast<std::uint8_t>(s.aux.size());
      out.insert(out.end(), r.begin(), r.end());
      for (std::vector<std::uint8_t> a : s.aux) {
        // The copy is brought to the record length of the image, so an auxiliary record written
        // with 18 bytes also fits a big object, padded with two zeros.
        a.resize(record);
        out.insert(out.end(), a.begin(), a.end());
      }
    }
    std::uint8_t size[4];
    coff_put32(size, string_size >= 0 ? static_cast<std::uint32_t>(string_size)
                                      : static_cast<std::uint32_t>(strings.size() + 4));
    out.insert(out.end(), size, size + 4);
    out.insert(out.end(), strings.begin(), strings.end());
    return out;
  }
};

// The section-definition record with a COMDAT selection.
std::vector<std::uint8_t> comdat_record(std::uint8_t selection, std::uint16_t associated = 0) {
  // Gives the normal 18-byte form, with the associated section's number at 12 and the selection at
  // 14. The other fields stay 0.
  std::vector<std::uint8_t> aux(18);
  coff_put16(aux.data() + 12, associated);
  aux[14] = selection;
  return aux;
}

TEST_F(CoffObjects, TheReadersCases) {
  struct tcase {
    const char* name;
    bool pe;
    tcoffimage image;
    const char* file_name;
    // What the model shows, or the first text given when reading fails.
    const char* expected;
  };
  const std::vector<std::uint8_t> word(4);
  tcoffimage big_other;
  big_other.big = true;
  // One changed bit is enough: the start of the header still looks like a big object, but the
  // class id no longer matches.
  big_other.class_id[15] ^= 1;
  tcoffimage idata;
  // Three names use all 8 bytes of the field and so have no terminating zero. The expected names
  // show that the import section also gets the name of the object file, without its directory, and
  // that .text is the one not marked keep.
  idata.sections = {{".idata$5", 0, 0xC0300040, word}, {".rsrc$01", 0, 0x40300040, word},
                    {".kzr.n_l", 0, 0x40300040, word}, {".text", 0, 0x60500020, word}};
  tcoffimage long_names;
  // The decimal and the base64 form both say 4, the first position after the size field, so both
  // sections must get the same name.
  long_names.sections = {{"/4", 0, 0x40300040, word}, {"//AAAAAE", 0, 0x40300040, word}};
  long_names.strings = std::string(".kzr.n_links") + '\0';
  tcoffimage go32;
  go32.sections = {{".data", 0x1000, 0x40, std::vector<std::uint8_t>(0x20)}};
  // In go32 objects a symbol's value is an address and the reader subtracts the section's address:
  // 0x1010 - 0x1000 = 16. The second value, 0x10, lies below the section, and the expected offset
  // is then 0 and not a negative number.
  go32.symbols = {{"inside", 0x1010, 1, 2, {}}, {"below", 0x10, 1, 2, {}}};
  tcoffimage common;
  common.sections = {{".data", 0, 0x40300040, word}};
  // Neither symbol has a section. The value makes the difference: 16 makes the first a common
  // symbol of that size, and 0 makes the second an external one.
  common.symbols = {{"shared", 16, 0, 2, {}}, {"outside", 0, 0, 2, {}}};
  tcoffimage absolute;
  absolute.sections = {{".data", 0, 0x40300040, word, {{0, 0, 6}}}};
  // An absolute static symbol gives no symbol in the object data, so the relocation that names it
  // has nothing to refer to.
  absolute.symbols = {{"@feat.00", 1, -1, 3, {}}};
  tcoffimage selections;
  selections.sections = {{".text$a", 0, 0x60301020, word}, {".text$b", 0, 0x60301020, word},
                         {".text$c", 0, 0x60301020, word}};
  // The first section gets two selections, 6 (largest) and then 2 (any). The second is reported as
  // a mismatch and the first stays in force. The values 0 and 7 lie outside the accepted range and
  // leave their sections without a selection.
  selections.symbols = {{".text$a", 0, 1, 3, {comdat_record(6)}}, {".text$a", 0, 1, 3, {comdat_record(2)}},
                        {".text$b", 0, 2, 3, {comdat_record(0)}}, {".text$c", 0, 3, 3, {comdat_record(7)}}};
  tcoffimage unresolved = absolute;
  // Record 5 doesn't exist, as the image has a single symbol.
  unresolved.sections[0].relocations = {{0, 5, 6}};
  tcoffimage bad_type = absolute;
  bad_type.sections[0].relocations = {{0, 0, 0x1F}};
  // Replaces the absolute symbol by a section symbol that can be resolved, so the unknown type
  // 0x1F is the one thing left to complain about.
  bad_type.symbols = {{".data", 0, 1, 3, {}}};
  tcoffimage no_names;
  no_names.sections = {{".data", 0, 0x40300040, word}};
  // Four zero bytes say that the name is in the string table, at the offset in the next four. The
  // appended literal ends at its first zero, so it adds just the byte 4, and the zeros of the
  // record complete the offset. The table is empty and ends at 4, so the offset points past it.
  no_names.symbols = {{std::string(4, '\0') + "\x04\0\0\0", 0, 1, 2, {}}};
  tcoffimage short_strings = long_names;
  // The table has 4 + 13 = 17 bytes, so a size of 100 goes beyond the end of the file.
  short_strings.string_size = 100;
  tcoffimage bad_section = common;
  bad_section.symbols = {{"global", 0, 7, 2, {}}};
  tcoffimage storage = common;
  storage.symbols = {{"weak", 0, 0, 105, {}}};
  tcoffimage empty_name = common;
  // The first byte is zero but the second isn't, so the field is no string table reference. It is
  // a short name that ends at once.
  empty_name.symbols = {{std::string("\0x", 2), 0, 1, 2, {}}};
  tcoffimage alignment = common;
  alignment.sections[0].flags = 0x40F00040;
  tcoffimage outside = absolute;
  outside.symbols = {{".data", 0, 1, 3, {}}};
  // The section has 4 bytes, and a 4-byte field at 2 would end at 6. The start lies inside the
  // section, so a check of the start alone would let it through.
  outside.sections[0].relocations = {{2, 0, 6}};

  const tcase cases[] = {
      {"big object with another class", true, big_other, "big.o", "Illegal Big Obj COFF Magic"},
      {"kept sections", true, idata, "dir/k32imp.o",
       "section .idata$5.k32imp.o [Data,load,write,keep]\nsection .rsrc$01 [Data,load,keep]\n"
       "section .kzr.n_l [Data,load,keep]\nsection .text [Data,load,executable]\n"},
      {"long names", true, long_names, "long.o",
       "section .kzr.n_links [Data,load,keep]\nsection .kzr.n_links [Data,load,keep]\n"},
      {"go32 offsets", false, go32, "go32.o",
       "section .data [Data,load]\nsymbol inside global .data+16\nsymbol below global .data+0\n"},
      {"common", true, common, "common.o",
       "section .data [Data,load]\nsymbol shared common size 16\nsymbol outside external size 0\n"},
      {"absolute static", true, absolute, "abs.o", "Failed reading coff file, can't resolve symbol of relocation"},
      {"relocation to nothing", true, unresolved, "un.o",
       "Failed reading coff file, can't resolve symbol of relocation"},
      {"relocation type", true, bad_type, "type.o", "Failed reading coff file, illegal reloctype $001F"},
      {"relocation outside", true, outside, "out.o",
       "Failed reading coff file, relocation outside its section"},
      {"COMDAT selections", true, selections, "comdat.o",
       "(9212) COMDAT section selection mode doesn't match for section \".text$a\" and symbol \".text$a\"\n"
       "(9210) Invalid COMDAT section selection mode 0 for section \".text$b\"\n"
       "(9210) Invalid COMDAT section selection mode 7 for section \".text$c\"\n"},
      {"no string table", true, no_names, "nonames.o",
       "Failed reading coff file, invalid string table offset"},
      {"short string table", true, short_strings, "short.o", "Error reading COFF string table"},
      {"section number", true, bad_section, "number.o",
       "Failed reading coff file, invalid section index"},
      {"storage class", true, storage, "storage.o", "Unsupported COFF symbol type 105 at index 0"},
      {"empty short name", true, empty_name, "empty.o", "Failed reading coff file, empty symbol name"},
      {"alignment field", true, alignment, "align.o", "Illegal COFF section alignment"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.name);
    clear_messages();
    std::filesystem::create_directories(scratch_ + "dir");
    const std::string path = scratch_ + c.file_name;
    coff_put_file(path, c.image.bytes());
    TObjData* read = read_coff(path, c.pe);
    const std::string expected = c.expected;
    // The start of the expected text selects the check: "section " compares the whole model and
    // requires that no message was given, "(" compares numbered COMDAT messages, and anything else
    // is the first message of a failed read. A new case has to keep to these beginnings.
    if (expected.rfind("section ", 0) == 0) {
      ASSERT_NE(read, nullptr) << all_texts();
      std::string shown;
      for (std::int32_t i = 0; i < read->sections->item_count(); ++i) {
        auto* s = static_cast<TObjSection*>(read->sections->item_at(i));
        shown += "section " + std::string(s->name_text().view()) + " [" + coff_options_text(s->options) + "]\n";
      }
      // Indexed by the symbol's bind value, so the order has to match the binding constants.
      static const char* const binds[] = {"none", "external", "common", "local", "global"};
      for (std::int32_t i = 0; i < read->symbols->item_count(); ++i) {
        auto* s = static_cast<TObjSymbol*>(read->symbols->item_at(i));
        shown += "symbol " + std::string(s->name_text().view()) + " " + binds[s->bind] +
                 (s->section != nullptr ? " " + std::string(s->section->name_text().view()) + "+" +
                                              std::to_string(s->offset)
                                        : " size " + std::to_string(s->size)) +
                 "\n";
      }
      EXPECT_EQ(shown, expected);
      EXPECT_EQ(all_texts(), "");
    } else if (expected.rfind("(", 0) == 0) {
      // Reading goes on after COMDAT errors.
      EXPECT_NE(read, nullptr);
      std::string numbered;
      for (const std::string& t : texts)
        if (t.rfind("(92", 0) == 0) numbered += t.substr(t.find("(")) + "\n";
      EXPECT_EQ(numbered, expected);
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(section(read, ".text$a")->comdat_selection, oscs_largest);
      EXPECT_EQ(section(read, ".text$b")->comdat_selection, oscs_none);
      EXPECT_EQ(section(read, ".text$c")->comdat_selection, oscs_none);
    } else {
      EXPECT_EQ(read, nullptr);
      ASSERT_FALSE(texts.empty());
      // The first message is the one compared, since it names the cause; the reader may add others
      // after it.
      EXPECT_EQ(texts.front(), expected + " while reading " + path);
    }
  }
}

TEST_F(CoffObjects, AnOverflowRecordCountsItself) {
  for (std::uint32_t first : {70000u, 65536u}) {
    tcoffimage image;
    // The flags include 0x01000000, the mark for the overflow form. The section has 280000 bytes,
    // so all fields lie inside it and no other check fails first.
    image.sections = {{".data", 0, 0x41300040, std::vector<std::uint8_t>(4 * 70000)}};
    image.sections[0].header_relocations = 0xFFFF;
    // The first record carries the count in its address field. 70000 includes the record itself,
    // which leaves 69999 real relocations. With 65536 there are 65535, which the header could have
    // held, so the reader refuses the file.
    image.sections[0].relocations.push_back({first, 0, 0});
    for (std::uint32_t i = 1; i < first; ++i) image.sections[0].relocations.push_back({4 * (i - 1), 0, 6});
    image.symbols = {{".data", 0, 1, 3, {}}};
    const std::string path = scratch_ + "overflow.o";
    coff_put_file(path, image.bytes());
    clear_messages();
    TObjData* read = read_coff(path, true);
    if (first == 70000) {
      ASSERT_NE(read, nullptr) << all_texts();
      EXPECT_EQ(section(read, ".data")->relocations->item_count(), 69999);
    } else {
      // A count that fits the header is no overflow record.
      EXPECT_EQ(read, nullptr);
      ASSERT_FALSE(texts.empty());
      EXPECT_NE(texts.front().find("illegal relocation overflow count while reading"), std::string::npos);
    }
  }
}

TEST_F(CoffObjects, DamagedFilesAreReadErrorsNamingThem) {
  use_win32();
  auto* object = create<TPECoffObjData>("whole.o");
  read_back_.push_back(object);
  build_coff_module(*object);
  const std::vector<std::uint8_t> whole = coff_file_bytes(write(object, "whole.o"));
  const std::string path = scratch_ + "cut.o";
  // Every cut short of the whole file.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    coff_put_file(path, std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
    clear_messages();
    EXPECT_EQ(read_coff(path, true), nullptr) << length;
    ASSERT_FALSE(texts.empty()) << length;
    // The last message is checked for the file name, because the cause differs with the place of
    // the cut and the text is not the same for all lengths.
    EXPECT_NE(texts.back().find(" while reading " + path), std::string::npos) << texts.back();
  }
  // Offsets and counts beyond the file.
  struct tdamage {
    std::size_t at;
    std::uint32_t value;
    const char* text;
  };
  // Places 2, 8 and 12 are in the file header: section count, position of the symbol table and
  // number of records. 20 + 20 is the data position of the first section. Those from 20 + 40 on
  // are in the header of the second, which has the code: its size, relocation position and
  // relocation count.
  const tdamage damages[] = {
      {8, 0xFFFFFF00, "Error reading coff symbol table"},
      {12, 0x10000000, "Error reading coff symbol table"},
      {2, 0x7FFF, "Error reading COFF Section Headers"},
      {20 + 20, 0xFFFFFFF0, "Can't read object data"},
      {20 + 40 + 16, 0x7FFFFFF0, "Can't read object data"},
      {20 + 40 + 24, 0xFFFFFFF0, "Error reading COFF relocations"},
      {20 + 40 + 32, 0xFFFF, "Error reading COFF relocations"},
  };
  for (const tdamage& d : damages) {
    std::vector<std::uint8_t> damaged = whole;
    // These two fields have 16 bits. Writing 32 would also overwrite the field behind them, and
    // the error might then come from another damage than the one named.
    if (d.at == 2)
      coff_put16(damaged.data() + d.at, d.value);
    else if (d.at == 20 + 40 + 32)
      coff_put16(damaged.data() + d.at, d.value);
    else
      coff_put32(damaged.data() + d.at, d.value);
    coff_put_file(path, damaged);
    clear_messages();
    EXPECT_EQ(read_coff(path, true), nullptr) << d.text;
    ASSERT_FALSE(texts.empty()) << d.text;
    EXPECT_EQ(texts.front(), std::string(d.text) + " while reading " + path);
  }
}

// ---------------------------------------------------------------------------
// DLL exports.

TEST_F(CoffObjects, TheExportNamesOfADll) {
  if (!coff_have_tool("lld-link") || !coff_have_tool("clang-14")) GTEST_SKIP() << "no PE linker";
  const std::string source = scratch_ + "lib.c";
  std::ofstream(source) << "int zeta(void) { return 1; }\nint alpha(void) { return 2; }\nint mid(void) { return 3; }\n";
  ASSERT_EQ(run_command("clang-14 -target i686-pc-windows-msvc -c -o " + shell_quoted(scratch_ + "lib.o") + " " +
                        shell_quoted(source))
                .exit_code,
            0);
  const std::string dll = scratch_ + "three.dll";
  // The exports are given in an order that is not alphabetical, so the sorted result below shows
  // that the names come from the DLL's name table and not from the order on the command line.
  const qxc_test::tcommandrun link =
      run_command("lld-link /dll /noentry /machine:x86 /nodefaultlib /export:zeta /export:alpha /export:mid /out:" +
                  shell_quoted(dll) + " " + shell_quoted(scratch_ + "lib.o"));
  ASSERT_EQ(link.exit_code, 0) << link.output;
  const std::string none = scratch_ + "none.dll";
  // The same object linked without exports gives a valid DLL that has no export table. That must
  // produce a message and no call of the callback.
  ASSERT_EQ(run_command("lld-link /dll /noentry /machine:x86 /nodefaultlib /out:" + shell_quoted(none) + " " +
                        shell_quoted(scratch_ + "lib.o"))
                .exit_code,
            0);
  std::vector<std::string> calls;
  auto record = [&](const std::string& dll_name, const std::string& name) {
    calls.push_back(extract_file_name(dll_name) + ":" + name);
  };
  const tdllexportcallback callback = tdllexportcallback::from(record);
  read_dll_exports(dll, callback);
  // The name table is sorted.
  EXPECT_EQ(calls, (std::vector<std::string>{"three.dll:alpha", "three.dll:mid", "three.dll:zeta"}));
  EXPECT_EQ(all_texts(), "");

  calls.clear();
  clear_messages();
  read_dll_exports(none, callback);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(all_texts(), "DLL " + none + " does not contain any exports\n");

  struct tbad {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string text;
  };
  std::vector<std::uint8_t> no_pe = coff_file_bytes(dll);
  // The 32-bit value at 60 of the DOS header is the position of the PE signature. Replacing its
  // first letter keeps the DOS header valid, so the check of the signature has to catch it.
  no_pe[coff_get32(no_pe.data() + 60)] = 'X';
  std::vector<std::uint8_t> cut = coff_file_bytes(dll);
  // Signature and file header take 24 bytes and the 32-bit optional header 224, so 20 more bytes
  // end the file in the middle of the first 40-byte section header.
  cut.resize(coff_get32(cut.data() + 60) + 24 + 224 + 20);
  // An object file has no DOS header, so it fails at the first check. The three cases fail one
  // step later each time: DOS header, PE signature, section headers.
  const tbad bad[] = {
      {"object.dll", coff_file_bytes(scratch_ + "lib.o"), "Invalid DLL " + scratch_ + "object.dll, Dos Header invalid"},
      {"nope.dll", no_pe, "Invalid DLL " + scratch_ + "nope.dll: invalid magic code"},
      {"cut.dll", cut, "Error reading coff file " + scratch_ + "cut.dll"},
  };
  for (const tbad& b : bad) {
    coff_put_file(scratch_ + b.name, b.bytes);
    clear_messages();
    calls.clear();
    // Errors come as messages here and not as exceptions, so the call returns normally. The
    // callback must not have been called, and the one expected message must be all there is.
    read_dll_exports(scratch_ + b.name, callback);
    EXPECT_TRUE(calls.empty()) << b.name;
    EXPECT_EQ(all_texts(), b.text + "\n");
  }
}

}  // namespace
}  // namespace qxc

#endif
