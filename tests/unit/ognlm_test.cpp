// The NLM writer: the options of the link script, the header and section
// table sizes, and whole modules linked by the NetWare internal linker from
// hand-made objects and read back by their bytes.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codegen_fixture.h"
#include "formats/ognlm.h"
#include "link/export.h"
#include "link_session_fixture.h"
#include "output/owbase.h"
#include "targets/t_nwm.h"
#include "targets/targetdescnetware.h"

namespace qxc {
namespace {

using qxc_test::internal_error_of;

// Every text the compiler showed, numbered or not.
std::vector<std::string> nlm_texts;
// Installed as the compiler's comment hook. It keeps the text for nlm_shown and then passes it on
// to the shared capture routine, whose answer decides the return value, so that routine still sees
// each message.
bool nlm_capture(std::uint32_t level, const std::string& text) {
  nlm_texts.push_back(text);
  return testing_scanner::capture_message(level, text);
}
// Plain substring search over all texts gathered since nlm_texts was last cleared. A test that
// runs several rounds has to clear the list itself, or a message of an earlier round would match.
bool nlm_shown(const std::string& part) {
  for (const std::string& text : nlm_texts)
    if (text.find(part) != std::string::npos) return true;
  return false;
}
// Printed with failed expectations, so that the messages of the link stand next to the mismatch.
std::string nlm_all_texts() {
  std::string out;
  for (const std::string& text : nlm_texts) out += text + "\n";
  return out;
}

// A file that cannot be opened gives an empty vector, which the size checks and the range checks
// of nlm_u32 and nlm_slice then turn into failed expectations.
std::vector<std::uint8_t> nlm_file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads the word low byte first. A position whose four bytes do not all lie in the file gives
// 0xDEADBEEF, so a wrong offset shows up as a failed comparison and not as a read past the end.
std::uint32_t nlm_u32(const std::vector<std::uint8_t>& file, std::size_t at) {
  return at + 4 <= file.size() ? static_cast<std::uint32_t>(file[at]) | static_cast<std::uint32_t>(file[at + 1]) << 8 |
                                     static_cast<std::uint32_t>(file[at + 2]) << 16 |
                                     static_cast<std::uint32_t>(file[at + 3]) << 24
                               : 0xDEADBEEF;
}

// A range that runs past the end gives an empty vector, not a shortened one, so it cannot match
// expected bytes that are not empty.
std::vector<std::uint8_t> nlm_slice(const std::vector<std::uint8_t>& file, std::size_t at, std::size_t length) {
  if (at + length > file.size()) return {};
  return std::vector<std::uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(at),
                                   file.begin() + static_cast<std::ptrdiff_t>(at + length));
}

// Little-endian words and length-prefixed names, for expected bytes.
struct tbytes {
  // The sole member and public, so expected bytes can also start from a brace list, as in
  // tbytes{{'.', 'a', 'b', 0}}, and go on with u32.
  std::vector<std::uint8_t> b;
  // Returns the object itself so that calls can be chained. The lowest byte goes first:
  // u32(0x40000011) appends 11 00 00 40.
  tbytes& u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  // One length byte and then the characters, with no closing zero. The length is cut to a byte, so
  // a name here must not be longer than 255 characters.
  tbytes& name(const std::string& s) {
    b.push_back(static_cast<std::uint8_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
};

// One entry of the section table of a file.
struct tnlmsection {
  std::string name;
  // The offset counts from the start of the file, in bytes.
  std::uint32_t offset, size;
};

// The section table that follows the headers (its position and length are
// in the custom header, which precedes the cygnus one).
std::vector<tnlmsection> nlm_section_table(const std::vector<std::uint8_t>& file) {
  std::vector<tnlmsection> out;
  // Zero stands for "not found". It cannot be a real position, because the search starts behind
  // the fixed header of 130 bytes.
  std::size_t custom = 0;
  for (std::size_t at = 130; at + 8 <= file.size(); ++at)
    if (std::string(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at + 8)) ==
        "CuStHeAd") {
      custom = at;
      break;
    }
  if (custom == 0) return out;
  // The stamp takes 8 bytes and a length word follows it, so the table's position is at 12 and its
  // length at 16.
  std::size_t at = nlm_u32(file, custom + 12);
  const std::size_t end = at + nlm_u32(file, custom + 16);
  // Bounded by the table's stated end and by the file size, so a wrong length word cannot make the
  // loop run on.
  while (at < end && at < file.size()) {
    std::string name;
    while (at < file.size() && file[at] != 0) name += static_cast<char>(file[at++]);
    const std::size_t n = name.size();
    // The position is now on the zero behind the name. This skips that zero and the padding up to
    // a multiple of four: ".text" has 5 characters, 5 - 6 % 4 = 3, so the name takes 8 bytes. With
    // 3 characters the step is 5, also 8 bytes in all, because a name that would just fill its
    // words gets one more word of zeros.
    at += 5 - ((n + 1) % 4);
    out.push_back({name, nlm_u32(file, at), nlm_u32(file, at + 4)});
    at += 8;
  }
  return out;
}

// The pointer leads into the given vector and holds as long as that vector is neither changed nor
// destroyed. A name that is not in the table gives nullptr.
const tnlmsection* nlm_find(const std::vector<tnlmsection>& table, const std::string& name) {
  for (const tnlmsection& s : table)
    if (s.name == name) return &s;
  return nullptr;
}

// The two kinds differ in one option: code is executable and not writable, data is writable and
// not executable.
const TObjSectionOptions nlm_code{oso_Data, oso_load, oso_executable};
const TObjSectionOptions nlm_data{oso_Data, oso_load, oso_write};

// Takes the object over: it is freed here and the caller's pointer is dead afterwards. The path
// comes back so that the call can stand directly inside append_string or a script line.
std::string nlm_write_object(TObjData* object, const std::string& path) {
  auto* writer = create<tobjectwriter>();
  TObjOutput* output = create<TNLMCoffObjOutput>(writer);
  output->start_object_file(path);
  output->write_object_file(object);
  // The output was created on the writer, so it goes first.
  free_object(output);
  free_object(writer);
  free_object(object);
  return path;
}

// Appends to the object's current section, at the place where define_symbol_here would put the
// next symbol.
void nlm_put(TObjData* object, std::initializer_list<std::uint8_t> bytes) {
  const std::vector<std::uint8_t> v(bytes);
  object->write_bytes(v.data(), v.size());
}

// The prelude: "_Prelude" calls the C library's printf (named by the
// prelude's import file) and the program's _main; "_Stop" and the unload
// check follow it.
std::string nlm_prelude_object(const std::string& path) {
  // The tests count on these offsets: the call of printf has its field at 1, the call of _main at
  // 6, the return is at 10, _Stop at 11 and the check at 12. That makes 15 bytes, so the next code
  // section, aligned to 4, starts at 16.
  auto* object = create<TNLMCoffObjData>("nwpre.o");
  object->create_section(".text", 4, nlm_code, false);
  object->define_symbol_here("_Prelude", AB_GLOBAL, AT_FUNCTION);
  nlm_put(object, {0xE8});
  object->write_relocated_value(0, 4, object->create_symbol("printf"), RELOC_RELATIVE);
  nlm_put(object, {0xE8});
  object->write_relocated_value(0, 4, object->create_symbol("_main"), RELOC_RELATIVE);
  nlm_put(object, {0xC3});
  object->define_symbol_here("_Stop", AB_GLOBAL, AT_FUNCTION);
  nlm_put(object, {0xC3});
  object->define_symbol_here("KZR_NW_CHECKFUNCTION", AB_GLOBAL, AT_FUNCTION);
  // xor %eax, %eax and ret: the check answers 0.
  nlm_put(object, {0x31, 0xC0, 0xC3});
  return nlm_write_object(object, path);
}

// The program: code reading data and taking a routine's address, a code
// section whose first field calls an import, data pointing at data and at
// code, and uninitialised data.  With `bad_import_calls` the references to
// imports are of the wrong kind.
std::string nlm_program_object(const std::string& path, const std::vector<std::string>& imports = {"sin", "cos"},
                               bool bad_import_calls = false) {
  auto* object = create<TNLMCoffObjData>("prog.o");
  // Created ahead of their definitions, because the pointers in .data and the code refer to them
  // before define_symbol_here gives them a place.
  TObjSymbol* var_data = object->create_symbol("var_data");
  TObjSymbol* helper = object->create_symbol("_helper");
  TObjSymbol* call_table = object->create_symbol("call_table");
  // data_ptr: &var_data; code_ptr: &_helper; table_ptr: &call_table; var_data.
  object->create_section(".data", 4, nlm_data, false);
  // Three pointers at 0, 4 and 8 put var_data at 12 and make the section 16 bytes long. The first
  // module test expects these very numbers.
  object->define_symbol_here("data_ptr", AB_GLOBAL, AT_DATA);
  object->write_relocated_value(0, 4, var_data, RELOC_ABSOLUTE);
  object->define_symbol_here("code_ptr", AB_GLOBAL, AT_DATA);
  object->write_relocated_value(0, 4, helper, RELOC_ABSOLUTE);
  object->define_symbol_here("table_ptr", AB_GLOBAL, AT_DATA);
  object->write_relocated_value(0, 4, call_table, RELOC_ABSOLUTE);
  object->define_symbol_here("var_data", AB_GLOBAL, AT_DATA);
  nlm_put(object, {0x44, 0x33, 0x22, 0x11});
  object->create_section(".bss", 4, {oso_load, oso_write}, false);
  // Kept in a variable because the last code section reads it. The 16 bytes are only reserved, so
  // they take no room in the object's data.
  TObjSymbol* buffer = object->define_symbol_here("buffer", AB_GLOBAL, AT_DATA);
  object->alloc(16);
  object->create_section(".text", 4, nlm_code, false);
  // The load is at 0 with its field at 1, the second move at 5 with its field at 6, the return at
  // 10 and _helper at 11. Behind the 16 bytes of the prelude this gives _main at 16 and _helper at
  // 27.
  object->define_symbol_here("_main", AB_GLOBAL, AT_FUNCTION);
  nlm_put(object, {0xA1});  // mov var_data, %eax
  object->write_relocated_value(0, 4, var_data, RELOC_ABSOLUTE);
  nlm_put(object, {0xB8});  // mov $_helper, %eax
  object->write_relocated_value(0, 4, helper, RELOC_ABSOLUTE);
  nlm_put(object, {0xC3});
  object->define_symbol_here("_helper", AB_GLOBAL, AT_FUNCTION);
  nlm_put(object, {0xC3});
  // A table of calls whose first field is the first call's operand, then
  // a read of the buffer.
  object->create_section(".text.tab", 4, nlm_code, false);
  // The section starts directly with a 4-byte field, with no call opcode before it. This is the
  // edge case of a reference at offset 0, where the section has no byte in front that could be
  // looked at.
  object->define_symbol_here("call_table", AB_GLOBAL, AT_FUNCTION);
  for (std::size_t i = 0; i < imports.size(); ++i) {
    // Each later field gets its own call opcode. With bad_import_calls a nop stands there, so the
    // field is still relative but no longer belongs to a call.
    if (i > 0) nlm_put(object, {static_cast<std::uint8_t>(bad_import_calls ? 0x90 : 0xE8)});
    // In the bad variant the first reference is absolute and the others stay relative, so the
    // wrong relocation kind and the missing call opcode come from different fields.
    object->write_relocated_value(0, 4, object->create_symbol(imports[i]),
                                  bad_import_calls && i == 0 ? RELOC_ABSOLUTE : RELOC_RELATIVE);
  }
  // With two imports this load is at 9 of the section and its field at 10. As call_table is at 28
  // of the code image, the field lands at 38.
  nlm_put(object, {0xA1});
  object->write_relocated_value(0, 4, buffer, RELOC_ABSOLUTE);
  if (bad_import_calls) {
    // Data cannot refer to an import.
    object->set_current_section(object->find_section(".data"));
    // Appended behind var_data, at 16 of the section, so the offsets of the earlier data symbols
    // do not move.
    object->write_relocated_value(0, 4, object->create_symbol(imports[0]), RELOC_ABSOLUTE);
  }
  return nlm_write_object(object, path);
}

// Base of the tests that run a whole link. The gathered texts are a global, so each test starts by
// emptying them.
class NlmLink : public LinkerTest {
 protected:
  void SetUp() override {
    LinkerTest::SetUp();
    // A high limit, so that tests which provoke errors can count them without reaching the point
    // where the compiler gives up.
    compiler_status.max_error_count = 1000000;
    nlm_texts.clear();
  }
};

using tnlmsession = tlinksession<TInternalLinkerNetware>;

// The session's scratch folder on the object and library paths, with the
// prelude and its import file.
void nlm_prepare(tnlmsession& s, const std::string& import_file = "# the C library\n  printf  \n\n\tputs\n") {
  // Has to run before the link. A test that wants another prelude writes its own nwpre.o over this
  // one afterwards.
  comment_hook = nlm_capture;
  object_search_path->add_one_directory(s.dir, false);
  library_search_path->add_one_directory(s.dir, false);
  nlm_prelude_object(s.dir + "nwpre.o");
  // The default text mixes a comment line, an empty line and names with blanks and a tab around
  // them. printf and puts must be found all the same.
  s.write("nwpre.imp", import_file);
}

// The item hangs on the module's export list in the order of the calls. The variable flag decides
// whether the address word in the publics carries bit 31, as the expected bytes of the first
// module test show.
texported_item* nlm_export(tmodule* module, const std::string& name, bool variable) {
  auto* item = create<texported_item>();
  item->name = pshortstring(name);
  item->options.include(eo_name);
  item->is_variable = variable;
  module->export_list->append_item(item);
  return item;
}

// ---------------------------------------------------------------------------
// Whole modules.

TEST_F(NlmLink, AModuleWithImportsExportsAndBothImagesByItsBytes) {
  // The same module is linked twice. Everything up to the last section must be equal in both
  // rounds, and just the debug records behind it differ.
  for (const bool strip : {false, true}) {
    SCOPED_TRACE(strip ? "stripped" : "with debug records");
    // SetUp runs once for the test and not per round, so the texts of the first round are dropped
    // here.
    nlm_texts.clear();
    tnlmsession s(system_i386_Netware_info);
    nlm_prepare(s);
    if (strip) s.set(cs_link_strip);
    description_text = "abc";
    // Lower than what the header will hold: the writer lifts the value to 32768 and stores it back
    // in this global, which is checked further down.
    stack_size = 8192;
    linker_option_text = " STACK 8192";
    // 19 characters without the extension. The name field has room for 13, so the header is
    // expected to hold the first 13 in upper case.
    s.module->executable_file_name = s.dir + "averylongmodulename.nlm";
    TInternalLinkerNetware& linker = s.make_linker();
    linker.object_files->append_string(nlm_program_object(s.dir + "prog.o"));
    linker.add_import_symbol("mathlib", "sin", "sin", 0, false);
    linker.add_import_symbol("mathlib", "cos", "cos", 0, false);
    // Never referenced: no entry.
    linker.add_import_symbol("mathlib", "tan", "tan", 0, false);
    nlm_export(s.module, "_helper", false);
    nlm_export(s.module, "var_data", true);
    // The exports were put on s.module. It is the active module just for the length of the link.
    active_module = s.module;
    EXPECT_TRUE(linker.make_executable());
    active_module = nullptr;
    // Ends the test at once when the link reported errors, since the byte checks below would only
    // add noise.
    ASSERT_EQ(current_error_count(), 0) << nlm_all_texts();
    // The NLM options are the writer's lines, not unknown ones of the script.
    EXPECT_FALSE(nlm_shown("internal linker script")) << nlm_all_texts();
    const std::vector<std::uint8_t> file = nlm_file_bytes(s.dir + "averylongmodulename.nlm");
    // The string comparisons below build iterators straight from fixed offsets, without the range
    // check of nlm_slice, so the file must be long enough first.
    ASSERT_GT(file.size(), 600u);

    // The fixed header.
    EXPECT_EQ(std::string(file.begin(), file.begin() + 24), std::string("NetWare Loadable Module\x1A"));
    EXPECT_EQ(nlm_u32(file, 24), 4u);
    // One length byte and 13 characters fill the field of 14 bytes.
    EXPECT_EQ(nlm_slice(file, 28, 14),
              (tbytes{}.name("AVERYLONGMODU").b));
    // Header of 352 bytes for the description "abc"; seven sections in a
    // table of 124 bytes; the data from 480.
    const std::vector<tnlmsection> table = nlm_section_table(file);
    // The order is compared too, because the offsets below rely on it.
    std::vector<std::string> names;
    for (const tnlmsection& t : table) names.push_back(t.name);
    EXPECT_EQ(names, (std::vector<std::string>{".text", ".data", ".bss", ".imports", ".modules", ".exports", ".reloc"}));
    const tnlmsection* text = nlm_find(table, ".text");
    const tnlmsection* data = nlm_find(table, ".data");
    const tnlmsection* bss = nlm_find(table, ".bss");
    const tnlmsection* imports = nlm_find(table, ".imports");
    const tnlmsection* modules = nlm_find(table, ".modules");
    const tnlmsection* exports = nlm_find(table, ".exports");
    const tnlmsection* reloc = nlm_find(table, ".reloc");
    ASSERT_TRUE(text && data && bss && imports && modules && exports && reloc);
    // The header's 352 bytes and the table's 124 end at 476, and the next multiple of 16 is 480.
    EXPECT_EQ(text->offset, 480u);
    EXPECT_EQ(nlm_u32(file, 42), 480u);
    EXPECT_EQ(nlm_u32(file, 46), text->size);
    // The data image follows the code without a gap.
    EXPECT_EQ(data->offset, 480u + text->size);
    EXPECT_EQ(nlm_u32(file, 50), data->offset);
    // The three pointers and var_data, four bytes each.
    EXPECT_EQ(nlm_u32(file, 54), 16u);
    EXPECT_EQ(nlm_u32(file, 58), bss->size);
    // A lower bound, since the section may hold more than the 16 bytes of buffer.
    EXPECT_GE(bss->size, 16u);
    EXPECT_EQ(nlm_u32(file, 62), 0u);  // no custom data
    EXPECT_EQ(nlm_u32(file, 66), 0u);
    // The section begins with a zero word. The header points behind it, at the first
    // length-prefixed name.
    EXPECT_EQ(nlm_u32(file, 70), modules->offset + 4);
    EXPECT_EQ(nlm_u32(file, 74), 1u);
    EXPECT_EQ(nlm_u32(file, 78), reloc->offset);
    // One per absolute field: those at 17, 22 and 38 of the code and the pointers at 0, 4 and 8 of
    // the data. The relative call of _main needs none, since both ends move together.
    EXPECT_EQ(nlm_u32(file, 82), 6u);
    // The zero word at the start is skipped here too. The three entries are sin, cos and printf.
    EXPECT_EQ(nlm_u32(file, 86), imports->offset + 4);
    EXPECT_EQ(nlm_u32(file, 90), 3u);
    EXPECT_EQ(nlm_u32(file, 94), exports->offset);
    EXPECT_EQ(nlm_u32(file, 98), 2u);
    EXPECT_EQ(nlm_u32(file, 110), 0u);   // _Prelude
    EXPECT_EQ(nlm_u32(file, 114), 11u);  // _Stop
    EXPECT_EQ(nlm_u32(file, 118), 12u);  // KZR_NW_CHECKFUNCTION
    EXPECT_EQ(nlm_u32(file, 122), 0u);
    EXPECT_EQ(nlm_u32(file, 126), 0u);
    // Description, the stack raised to 32768, " LONG", empty names, version.
    EXPECT_EQ(nlm_slice(file, 130, 5), (std::vector<std::uint8_t>{3, 'a', 'b', 'c', 0}));
    // The length byte, three characters and the zero of the description take 130 to 134, so this
    // word is not aligned. Every later offset depends on the length of the description.
    EXPECT_EQ(nlm_u32(file, 135), 32768u);
    EXPECT_EQ(stack_size, 32768u);
    EXPECT_EQ(nlm_u32(file, 139), 0u);
    EXPECT_EQ(std::string(file.begin() + 143, file.begin() + 148), " LONG");
    EXPECT_EQ(nlm_slice(file, 148, 4), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    // The version header takes 32 bytes: the stamp, three version words and three date words. That
    // leads to 184 for the next one.
    EXPECT_EQ(std::string(file.begin() + 152, file.begin() + 160), "VeRsIoN#");
    EXPECT_EQ(std::string(file.begin() + 184, file.begin() + 192), "MeSsAgEs");
    EXPECT_EQ(std::string(file.begin() + 308, file.begin() + 316), "CuStHeAd");
    EXPECT_EQ(nlm_u32(file, 316), 16u);
    // The same two numbers stand in both headers in opposite order: here the table's position
    // comes first and then its length, at 336 the length comes first.
    EXPECT_EQ(nlm_u32(file, 320), 352u);
    EXPECT_EQ(nlm_u32(file, 324), 124u);
    EXPECT_EQ(std::string(file.begin() + 328, file.begin() + 336), "CyGnUsEx");
    EXPECT_EQ(nlm_u32(file, 336), 124u);
    EXPECT_EQ(nlm_u32(file, 340), 352u);
    // Table entries of 16 bytes for ".data" and ".bss", 20 for ".imports".
    tbytes data_entry;
    data_entry.b = {'.', 'd', 'a', 't', 'a', 0, 0, 0};
    // The entry of ".text" takes the first 16 bytes of the table, so ".data" follows at 16 and
    // ".bss" at 32.
    EXPECT_EQ(nlm_slice(file, 352 + 16, 16), data_entry.u32(data->offset).u32(16).b);
    EXPECT_EQ(nlm_slice(file, 352 + 32, 8), (std::vector<std::uint8_t>{'.', 'b', 's', 's', 0, 0, 0, 0}));
    EXPECT_EQ(nlm_slice(file, 476, 4), (std::vector<std::uint8_t>{0, 0, 0, 0}));  // padding

    // The code image: the prelude at 0 (its call of printf patched to -4),
    // the program at 16, the call table at 28.
    const std::size_t code = text->offset;
    EXPECT_EQ(file[code], 0xE8);
    // That is -4, the value expected in an import's field when a call opcode stands before it.
    EXPECT_EQ(nlm_u32(file, code + 1), 0xFFFFFFFCu);
    EXPECT_EQ(file[code + 5], 0xE8);
    // A relative field counts from its own end: it is at 6, ends at 10 and the target is at 16, so
    // it holds 6.
    EXPECT_EQ(nlm_u32(file, code + 6), 16u - 10u);  // _main, relative
    EXPECT_EQ(file[code + 16], 0xA1);
    // Absolute fields hold an offset from the start of the image their target lies in. The fixup
    // list tells which image that is.
    EXPECT_EQ(nlm_u32(file, code + 17), 12u);  // var_data within the data image
    EXPECT_EQ(file[code + 21], 0xB8);
    EXPECT_EQ(nlm_u32(file, code + 22), 27u);  // _helper within the code image
    // The field opens its section, and 0 is expected in it where the other two imports have -4.
    EXPECT_EQ(nlm_u32(file, code + 28), 0u);   // the import called at offset 0
    EXPECT_EQ(file[code + 32], 0xE8);
    EXPECT_EQ(nlm_u32(file, code + 33), 0xFFFFFFFCu);
    // Uninitialised data is addressed as a continuation of the data image, so its first byte has
    // the offset 16.
    EXPECT_EQ(nlm_u32(file, code + 38), 16u);  // buffer, behind the data
    // Fixups: data from code bit 30, code from code both; code from data
    // bit 31, data from data neither.
    EXPECT_EQ(nlm_slice(file, reloc->offset, reloc->size),
              (tbytes{}.u32(0x40000011).u32(0xC0000016).u32(0x40000026).u32(0x00000000).u32(0x80000004).u32(0x80000008).b));
    // The three pointers in their order: var_data at 12, _helper at 16 + 11 = 27 and call_table at
    // 28.
    EXPECT_EQ(nlm_u32(file, data->offset), 12u);
    EXPECT_EQ(nlm_u32(file, data->offset + 4), 27u);
    EXPECT_EQ(nlm_u32(file, data->offset + 8), 28u);
    // External references in the order of the libraries; the prelude's
    // printf from "!clib"; puts and tan are never referenced.
    EXPECT_EQ(nlm_slice(file, imports->offset, imports->size), (tbytes{}
                                                                    .u32(0)
                                                                    .name("sin")
                                                                    .u32(1)
                                                                    .u32(0x40000000 | 28)
                                                                    .name("cos")
                                                                    .u32(1)
                                                                    .u32(0x40000000 | 33)
                                                                    .name("printf")
                                                                    .u32(1)
                                                                    .u32(0x40000000 | 1)
                                                                    .b));
    // One dependency for the two routines of mathlib, none for "!clib".
    EXPECT_EQ(nlm_slice(file, modules->offset, modules->size), (tbytes{}.u32(0).name("mathlib.nlm").b));
    // Publics: the routine's address word with bit 31, the variable's without.
    EXPECT_EQ(nlm_slice(file, exports->offset, exports->size),
              (tbytes{}.name("_helper").u32(0x80000000u | 27).u32(0).name("var_data").u32(12).u32(0).b));

    // Debug records only unstripped, behind the last section's data.
    const std::uint32_t end_of_data = reloc->offset + reloc->size;
    // Without records both header words are zero and the file ends with the last byte of ".reloc".
    if (strip) {
      EXPECT_EQ(nlm_u32(file, 102), 0u);
      EXPECT_EQ(nlm_u32(file, 106), 0u);
      EXPECT_EQ(file.size(), end_of_data);
    } else {
      EXPECT_EQ(nlm_u32(file, 102), end_of_data);
      const std::uint32_t count = nlm_u32(file, 106);
      EXPECT_GT(count, 0u);
      std::size_t at = end_of_data;
      std::vector<std::string> seen;
      // A record is one byte of kind, a word of offset, a length byte and the name, so the fixed
      // part is 6 bytes. The size check stops the loop when the count promises more records than
      // the file has.
      for (std::uint32_t i = 0; i < count && at + 6 <= file.size(); ++i) {
        const std::uint8_t kind = file[at];
        const std::uint32_t offset = nlm_u32(file, at + 1);
        const std::string name(file.begin() + static_cast<std::ptrdiff_t>(at + 6),
                               file.begin() + static_cast<std::ptrdiff_t>(at + 6 + file[at + 5]));
        at += 6 + file[at + 5];
        if (name == "_main") {
          // Checks both values in one comparison: kind 1 and offset 16 give 1016. For var_data,
          // kind 0 and offset 12 give 12.
          EXPECT_EQ(kind * 1000 + offset, 1016u);
        } else if (name == "var_data") {
          EXPECT_EQ(kind * 1000 + offset, 12u);
        } else if (name == "buffer") {
          // Just the kind is checked: uninitialised data counts as data.
          EXPECT_EQ(kind, 0);
        }
        seen.push_back(name);
      }
      // The count and all name lengths are right only if the walk ends exactly at the end of the
      // file.
      EXPECT_EQ(at, file.size());
      for (const char* name : {"_Prelude", "_main", "var_data", "buffer"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), name), seen.end()) << name;
      // Imported names and the linker's own marker symbol have no place in the debug records.
      for (const char* name : {"printf", "sin", "__reloc_start__"})
        EXPECT_EQ(std::find(seen.begin(), seen.end(), name), seen.end()) << name;
    }
    // These two are globals that outlive the session, so they are put back before the next round
    // or test.
    linker_option_text.clear();
    description_text = "";
  }
}

TEST_F(NlmLink, DependenciesAreWholeNamesWithoutLimit) {
  tnlmsession s(system_i386_Netware_info);
  nlm_prepare(s);
  TInternalLinkerNetware& linker = s.make_linker();
  // "lib.nlm" after "clib.nlm", then more names than 255 characters hold.
  std::vector<std::string> routines = {"c_routine", "lib_routine"};
  // The order matters: "lib.nlm" is the tail of "clib.nlm", so a plain text search in the names
  // listed so far would wrongly take it as already present.
  linker.add_import_symbol("clib", "c_routine", "c_routine", 0, false);
  // The directory is dropped and the extension added: "lib.nlm" is expected.
  linker.add_import_symbol("/some/dir/lib", "lib_routine", "lib_routine", 0, false);
  // Starts with the zero word that opens the section. The names are appended below in the order in
  // which the libraries are added.
  std::vector<std::uint8_t> expected = tbytes{}.u32(0).name("clib.nlm").name("lib.nlm").b;
  for (int i = 0; i < 30; ++i) {
    // Comes in mixed case and already with an extension. The expected name is in lower case and
    // the extension is not doubled.
    const std::string library = "Library_Number_" + std::to_string(i) + ".NLM";
    const std::string routine = "routine_" + std::to_string(i);
    linker.add_import_symbol(library, routine, routine, 0, false);
    routines.push_back(routine);
    // 20 characters for a one-digit number and 21 for two digits. With the length bytes the thirty
    // names take 10 * 21 + 20 * 22 = 650 bytes, far beyond one short string.
    const std::vector<std::uint8_t> name = tbytes{}.name("library_number_" + std::to_string(i) + ".nlm").b;
    expected.insert(expected.end(), name.begin(), name.end());
  }
  // A library named with "!" gives no dependency.
  linker.add_import_symbol("!hidden", "hidden_routine", "hidden_routine", 0, false);
  // Still called by the program, so the routine is a real import and just the dependency is left
  // out.
  routines.push_back("hidden_routine");
  // All routines go into the call table, because an import that is not referenced leaves no entry.
  linker.object_files->append_string(nlm_program_object(s.dir + "prog.o", routines));
  EXPECT_TRUE(linker.make_executable());
  ASSERT_EQ(current_error_count(), 0) << nlm_all_texts();
  // No executable name is set in this test, so the output is read under the name "prog".
  const std::vector<std::uint8_t> file = nlm_file_bytes(s.dir + "prog");
  const std::vector<tnlmsection> table = nlm_section_table(file);
  const tnlmsection* modules = nlm_find(table, ".modules");
  ASSERT_NE(modules, nullptr);
  // clib, lib and the thirty numbered libraries. "!hidden" and the import file's "!clib" are not
  // counted.
  EXPECT_EQ(nlm_u32(file, 74), 32u);
  EXPECT_EQ(nlm_slice(file, modules->offset, modules->size), expected);
}

TEST_F(NlmLink, WithoutImportsOrDataTheTablesHoldTheirZeroWord) {
  tnlmsession s(system_i386_Netware_info);
  // An import file with nothing but a comment, so the prelude's library brings no symbol.
  nlm_prepare(s, "# nothing\n");
  TInternalLinkerNetware& linker = s.make_linker();
  auto* object = create<TNLMCoffObjData>("plain.o");
  object->create_section(".text", 4, nlm_code, false);
  object->define_symbol_here("_main", AB_GLOBAL, AT_FUNCTION);
  nlm_put(object, {0xC3});
  linker.object_files->append_string(nlm_write_object(object, s.dir + "plain.o"));
  // A prelude without calls.
  auto* prelude = create<TNLMCoffObjData>("nwpre.o");
  prelude->create_section(".text", 4, nlm_code, false);
  prelude->define_symbol_here("_Prelude", AB_GLOBAL, AT_FUNCTION);
  nlm_put(prelude, {0xC3});
  nlm_write_object(prelude, s.dir + "nwpre.o");
  // 0 means that no internal error was raised. The link's own result is checked inside the lambda.
  EXPECT_EQ(internal_error_of([&] { EXPECT_TRUE(linker.make_executable()); }), 0) << nlm_all_texts();
  ASSERT_EQ(current_error_count(), 0) << nlm_all_texts();
  const std::vector<std::uint8_t> file = nlm_file_bytes(s.dir + "prog");
  const std::vector<tnlmsection> table = nlm_section_table(file);
  const tnlmsection* imports = nlm_find(table, ".imports");
  const tnlmsection* modules = nlm_find(table, ".modules");
  const tnlmsection* data = nlm_find(table, ".data");
  ASSERT_TRUE(imports && modules && data);
  // Without initialised data the data image is empty but present.
  EXPECT_EQ(data->size, 0u);
  // The header still names the place of the empty image.
  EXPECT_EQ(nlm_u32(file, 50), data->offset);
  EXPECT_EQ(imports->size, 4u);
  EXPECT_EQ(modules->size, 4u);
  EXPECT_EQ(nlm_u32(file, imports->offset), 0u);
  // The position behind the zero word is given even though the count is 0. The dependencies below
  // are treated differently: with none of them their position is 0 as well.
  EXPECT_EQ(nlm_u32(file, 86), imports->offset + 4);
  EXPECT_EQ(nlm_u32(file, 90), 0u);
  EXPECT_EQ(nlm_u32(file, 70), 0u);  // no dependency
  EXPECT_EQ(nlm_u32(file, 74), 0u);
  // No publics: ".exports" was empty and is gone.
  EXPECT_EQ(nlm_find(table, ".exports"), nullptr);
  // With the section gone the position of the publics is 0.
  EXPECT_EQ(nlm_u32(file, 94), 0u);
}

// The exit and unload-check routines that only the header names survive
// the removal of unreferenced sections; another unreferenced routine does
// not.
TEST_F(NlmLink, TheHeadersExitAndCheckRoutinesAreKept) {
  tnlmsession s(system_i386_Netware_info);
  nlm_prepare(s, "# nothing\n");
  TInternalLinkerNetware& linker = s.make_linker();
  // Replaces the nwpre.o of nlm_prepare and is the sole object of this link. Each routine has a
  // section of its own, since unreferenced code is dropped by whole sections.
  auto* prelude = create<TNLMCoffObjData>("nwpre.o");
  prelude->create_section(".text.n_prelude", 4, nlm_code, false);
  prelude->define_symbol_here("_Prelude", AB_GLOBAL, AT_FUNCTION);
  nlm_put(prelude, {0x90, 0x90, 0x90, 0xC3});
  // The unused routine stands first on purpose. Were it kept, it would take offset 4 and push
  // _Stop to 8 and the check to 12. Each body is a different byte, so the image shows which
  // routine ended up where.
  const struct {
    const char* section;
    const char* symbol;
    std::uint8_t body;
  } routines[] = {{".text.n_unused", "unused_routine", 0xCC},
                  {".text.n_stop", "_Stop", 0xC3},
                  {".text.n_check", "KZR_NW_CHECKFUNCTION", 0xC2}};
  for (const auto& r : routines) {
    prelude->create_section(r.section, 4, nlm_code, false);
    prelude->define_symbol_here(r.symbol, AB_GLOBAL, AT_FUNCTION);
    nlm_put(prelude, {r.body});
  }
  nlm_write_object(prelude, s.dir + "nwpre.o");
  EXPECT_TRUE(linker.make_executable());
  ASSERT_EQ(current_error_count(), 0) << nlm_all_texts();
  const std::vector<std::uint8_t> file = nlm_file_bytes(s.dir + "prog");
  const std::uint32_t code = nlm_u32(file, 42);
  // The entry at 0, then the two routines aligned to 4; the unused one gone.
  EXPECT_EQ(nlm_u32(file, 110), 0u);
  EXPECT_EQ(nlm_u32(file, 114), 4u);
  EXPECT_EQ(nlm_u32(file, 118), 8u);
  // Four bytes of the entry, then _Stop with three bytes of 0x90 filling up to the next multiple
  // of 4, then the check at 8.
  EXPECT_EQ(nlm_slice(file, code, 9), (std::vector<std::uint8_t>{0x90, 0x90, 0x90, 0xC3, 0xC3, 0x90, 0x90, 0x90, 0xC2}));
  // The whole code image, by the offset and size in the header, searched for the byte of the
  // unused routine.
  const std::vector<std::uint8_t> image = nlm_slice(file, code, nlm_u32(file, 46));
  EXPECT_EQ(std::count(image.begin(), image.end(), 0xCC), 0);
}

TEST_F(NlmLink, ImportReferencesOfTheWrongKindAreErrors) {
  tnlmsession s(system_i386_Netware_info);
  nlm_prepare(s);
  TInternalLinkerNetware& linker = s.make_linker();
  // The last argument selects the wrong references: an absolute one to sin, a relative one to cos
  // behind a nop, and a pointer to sin in .data.
  linker.object_files->append_string(nlm_program_object(s.dir + "prog.o", {"sin", "cos"}, true));
  linker.add_import_symbol("mathlib", "sin", "sin", 0, false);
  linker.add_import_symbol("mathlib", "cos", "cos", 0, false);
  // The link goes through to the end and returns true in spite of the errors. They show in the
  // error count and the messages, not in the result.
  EXPECT_TRUE(linker.make_executable());
  EXPECT_GT(current_error_count(), 0);
  EXPECT_TRUE(nlm_shown("reference to external symbols must be RELOC_RELATIVE")) << nlm_all_texts();
  EXPECT_TRUE(nlm_shown("no rcall (E8) before imported symbol target address")) << nlm_all_texts();
  EXPECT_TRUE(nlm_shown("Importing of symbols only supported for .text")) << nlm_all_texts();
}

// An imported variable is defined by an import symbol like a routine: a
// module that only names it links, one whose code reads it is told that
// only calls can be imported; neither stops the link inside.
TEST_F(NlmLink, ImportedVariablesAreRefusedWhereTheCodeUsesThem) {
  for (const bool read : {false, true}) {
    SCOPED_TRACE(read ? "read by the code" : "only named");
    nlm_texts.clear();
    // Both rounds run in one test, and the exact count at the end of each must not include errors
    // of the other.
    compiler_status.error_count = 0;
    tnlmsession s(system_i386_Netware_info);
    nlm_prepare(s);
    TInternalLinkerNetware& linker = s.make_linker();
    auto* object = create<TNLMCoffObjData>("prog.o");
    object->create_section(".text", 4, nlm_code, false);
    object->define_symbol_here("_main", AB_GLOBAL, AT_FUNCTION);
    // In the other round the variable is imported but the code has no reference to it, so there is
    // nothing to complain about.
    if (read) {
      nlm_put(object, {0xA1});  // mov errno_value, %eax
      object->write_relocated_value(0, 4, object->create_symbol("errno_value"), RELOC_ABSOLUTE);
    }
    nlm_put(object, {0xC3});
    linker.object_files->append_string(nlm_write_object(object, s.dir + "prog.o"));
    // The last argument marks the import as a variable.
    linker.add_import_symbol("clib", "errno_value", "errno_value", 0, true);
    // -1 remains if an internal error cuts the link short before the count is read, so the
    // comparison with 0 or 2 then fails as well.
    std::int32_t errors = -1;
    EXPECT_EQ(internal_error_of([&] {
                EXPECT_TRUE(linker.make_executable());
                errors = current_error_count();
              }),
              0)
        << nlm_all_texts();
    EXPECT_EQ(nlm_shown("reference to external symbols must be RELOC_RELATIVE"), read) << nlm_all_texts();
    EXPECT_EQ(nlm_shown("no rcall (E8) before imported symbol target address"), read) << nlm_all_texts();
    // One bad field gives two errors: its relocation is not relative, and the byte before it is
    // 0xA1 where a call would have 0xE8.
    EXPECT_EQ(errors, read ? 2 : 0) << nlm_all_texts();
  }
}

TEST_F(NlmLink, AnExportWithoutSymbolStopsThePublics) {
  tnlmsession s(system_i386_Netware_info);
  nlm_prepare(s);
  TInternalLinkerNetware& linker = s.make_linker();
  linker.object_files->append_string(nlm_program_object(s.dir + "prog.o"));
  linker.add_import_symbol("mathlib", "sin", "sin", 0, false);
  linker.add_import_symbol("mathlib", "cos", "cos", 0, false);
  // Stands before the valid export, so the error comes up while another item is still waiting in
  // the list.
  nlm_export(s.module, "Missing", false);
  nlm_export(s.module, "_helper", false);
  active_module = s.module;
  // The result is true here too, so the missing symbol has to be looked for in the messages.
  EXPECT_TRUE(linker.make_executable());
  active_module = nullptr;
  EXPECT_TRUE(nlm_shown("exported symbol Missing not found")) << nlm_all_texts();
  // _helper is defined by the program, so no message may name it.
  EXPECT_FALSE(nlm_shown("_helper")) << nlm_all_texts();
}

// ---------------------------------------------------------------------------
// Hand-written scripts.

class tnlmscriptlinker : public TInternalLinker {
  QXC_CLASS(tnlmscriptlinker, TInternalLinker)

  tnlmscriptlinker() {
    // The class records choose which writer makes the executable and which reader loads the object
    // files.
    exe_output_class = &TNLMexeoutput_record;
    object_input_class = &TNLMCoffObjInput_record;
  }
  // Copies the lines when the linker asks for its default script, so the script member has to be
  // filled before make_executable.
  void set_default_script() override {
    for (const std::string& line : script) link_script->append_string(line);
  }
  std::vector<std::string> script;
};

TEST_F(NlmLink, ScriptsWithoutTheNeededSectionsAreInternalErrors) {
  struct tcase {
    const char* what;
    std::vector<std::string> sections;
    // The number of the expected internal error, 0 for a link without one.
    std::int32_t expected;
  };
  // The object's code reads its data, so a script needs both images and a place for the fixup.
  // Each of the first three cases takes one of these away, and the last one shows that the script
  // is otherwise complete.
  const tcase cases[] = {
      {"no .reloc", {".text", ".data", ".imports", ".modules"}, 2012072602},
      {"no .text", {".data", ".imports", ".modules", ".reloc"}, 200602231},
      {"no .data", {".text", ".imports", ".modules", ".reloc"}, 200602231},
      {"all there", {".text", ".data", ".imports", ".modules", ".reloc"}, 0},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    tlinksession<tnlmscriptlinker> s(system_i386_Netware_info);
    // nlm_prepare is not used here, as these scripts read neither a prelude nor an import file.
    comment_hook = nlm_capture;
    auto* object = create<TNLMCoffObjData>("a.o");
    object->create_section(".text", 4, nlm_code, false);
    // Named before it is defined, since the code that reads it comes ahead of the data section.
    TObjSymbol* value = object->create_symbol("value");
    object->define_symbol_here("start", AB_GLOBAL, AT_FUNCTION);
    nlm_put(object, {0xA1});
    object->write_relocated_value(0, 4, value, RELOC_ABSOLUTE);
    nlm_put(object, {0xC3});
    object->create_section(".data", 4, nlm_data, false);
    object->define_symbol_here("value", AB_GLOBAL, AT_DATA);
    nlm_put(object, {1, 2, 3, 4});
    tnlmscriptlinker& linker = s.make_linker();
    // The object is written while this line is built, so it is on disk before the linker carries
    // out READOBJECT.
    linker.script = {"READOBJECT " + nlm_write_object(object, s.dir + "a.o"), "ENTRYNAME start", "HEADER"};
    // Each listed name becomes one section of the executable that collects the object sections
    // beginning with that name.
    for (const std::string& name : c.sections)
      linker.script = linker.script + std::vector<std::string>{"EXESECTION " + name, "  OBJSECTION " + name + "*",
                                                               "ENDEXESECTION"};
    EXPECT_EQ(internal_error_of([&] { linker.make_executable(); }), c.expected) << nlm_all_texts();
  }
}

// ---------------------------------------------------------------------------
// The writer on its own.

class NlmWriter : public LinkerTest {
 protected:
  void SetUp() override {
    LinkerTest::SetUp();
    saved_target_ = target_system;
    target_system = system_i386_Netware_info;
    compiler_status.max_error_count = 1000000;
    saved_hook_ = comment_hook;
    comment_hook = nlm_capture;
    nlm_texts.clear();
    image_ = create<TNLMexeoutput>();
    // Each image enters the load pass before options are read. Tests that put a new object into
    // image_ have to do the same.
    image_->begin_load_pass();
  }
  void TearDown() override {
    free_object(image_);
    comment_hook = saved_hook_;
    target_system = saved_target_;
    LinkerTest::TearDown();
  }

  // Feeds lines to the writer as if they came from a link script. The list is freed right after
  // the call, so the image must have taken over what it needs. Later calls add to the same image.
  void options(const std::vector<std::string>& lines) {
    auto* script = create<TCmdStrList>();
    for (const std::string& line : lines) script->append_string(line);
    image_->read_target_script_options(script);
    free_object(script);
  }

  // Owned by the fixture. A test may free it and store a new one, and TearDown frees whatever is
  // there at the end.
  TNLMexeoutput* image_ = nullptr;

 private:
  tsysteminfo saved_target_;
  decltype(comment_hook) saved_hook_{};
};

TEST_F(NlmWriter, OptionLinesByTable) {
  struct tcase {
    const char* line;
    const char* error;  // "" for none
    // The state expected after the line, where 0 also stands for a value that was refused. A bad
    // part does not discard the rest: "VERSION 3 100 2" keeps major 3 and revision 2. A revision
    // above 26 becomes 0 without a message.
    std::uint32_t major, minor, revision, month, day, year, flags, type;
  };
  // Each line is read by a fresh image after "FLAG ON 1025".
  const tcase cases[] = {
      {"VERSION 3 11 27", "", 3, 11, 0, 0, 0, 0, 0x401, 0},
      {"version 3 11 26", "", 3, 11, 26, 0, 0, 0, 0x401, 0},
      {"VERSION 3 100 2", "invalid minor version", 3, 0, 2, 0, 0, 0, 0x401, 0},
      {"VERSION x 5 2", "invalid major version", 0, 5, 2, 0, 0, 0, 0x401, 0},
      {"VERSION 1 2 z", "invalid revision z", 1, 2, 0, 0, 0, 0, 0x401, 0},
      {"FLAG ON 1024", "", 0, 0, 0, 0, 0, 0, 0x401, 0},
      {"FLAG OFF 1024", "", 0, 0, 0, 0, 0, 0, 0x001, 0},
      {"FLAG MAYBE 4", "FLAG: invalid", 0, 0, 0, 0, 0, 0, 0x401, 0},
      {"FLAG ON 0", "FLAG: invalid", 0, 0, 0, 0, 0, 0, 0x401, 0},
      {"FLAG ON $10000", "", 0, 0, 0, 0, 0, 0, 0x10401, 0},
      {"DATE 13 5 2001", "DATE: invalid month", 0, 0, 0, 0, 5, 2001, 0x401, 0},
      {"DATE 12 32 2001", "DATE: invalid day", 0, 0, 0, 12, 0, 2001, 0x401, 0},
      {"DATE 1 2 1899", "DATE: invalid year", 0, 0, 0, 1, 2, 0, 0x401, 0},
      {"TYPE 17", "invalid TYPE", 0, 0, 0, 0, 0, 0, 0x401, 0},
      {"TYPE 16", "", 0, 0, 0, 0, 0, 0, 0x401, 16},
      {"AUTOUNLOAD", "", 0, 0, 0, 0, 0, 0, 0x441, 0},
      {"MULTIPLE", "", 0, 0, 0, 0, 0, 0, 0x403, 0},
      {"OS_DOMAIN", "", 0, 0, 0, 0, 0, 0, 0x411, 0},
      {"PSEUDOPREEMPTION", "", 0, 0, 0, 0, 0, 0, 0x409, 0},
      {"SYNCHRONIZE", "", 0, 0, 0, 0, 0, 0, 0x405, 0},
      {"# TYPE 17", "", 0, 0, 0, 0, 0, 0, 0x401, 0},
      {"NOSUCHOPTION 1", "", 0, 0, 0, 0, 0, 0, 0x401, 0},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.line);
    // A new image per line, so no value is left over from the line before. 1025 is 0x401: from
    // there "FLAG OFF 1024" leaves 0x001, AUTOUNLOAD adds 0x40 and gives 0x441, and "$10000" is
    // read as hexadecimal and gives 0x10401.
    free_object(image_);
    image_ = create<TNLMexeoutput>();
    image_->begin_load_pass();
    nlm_texts.clear();
    options({"FLAG ON 1025", c.line});
    // Lines without an expected error must stay silent altogether. This holds for the comment line
    // and for the unknown option too.
    if (*c.error != 0)
      EXPECT_TRUE(nlm_shown(c.error)) << nlm_all_texts();
    else
      EXPECT_TRUE(nlm_texts.empty()) << nlm_all_texts();
    EXPECT_EQ(image_->major_version, c.major);
    EXPECT_EQ(image_->minor_version, c.minor);
    EXPECT_EQ(image_->revision, c.revision);
    EXPECT_EQ(image_->date_month, c.month);
    EXPECT_EQ(image_->date_day, c.day);
    EXPECT_EQ(image_->date_year, c.year);
    EXPECT_EQ(image_->module_flags, c.flags);
    EXPECT_EQ(image_->module_type, c.type);
  }
}

TEST_F(NlmWriter, TextOptionsAreCutAndStackSizesChecked) {
  const std::string long_text(200, 'd');
  // Double quotes, no quotes and single quotes are all tried. The blanks inside the quoted thread
  // name must be kept.
  options({"DESCRIPTION \"" + long_text + "\"", "SCREENNAME " + long_text, "THREADNAME 'a b c " + long_text + "'",
           "COPYRIGHT \"(c) someone\""});
  // A description is cut to 127 characters, the screen and thread names to 71.
  EXPECT_EQ(image_->description, long_text.substr(0, 127));
  EXPECT_EQ(image_->screen_name, long_text.substr(0, 71));
  EXPECT_EQ(image_->thread_name, ("a b c " + long_text).substr(0, 71));
  EXPECT_EQ(image_->copyright, "(c) someone");
  // A known value beforehand shows that the refused line leaves the global alone.
  stack_size = 100;
  options({"STACK 0"});
  EXPECT_TRUE(nlm_shown("invalid stacksize"));
  EXPECT_EQ(stack_size, 100u);
  // STACKSIZE is read like STACK, and the accepted value goes straight into the global.
  options({"STACKSIZE 65536"});
  EXPECT_EQ(stack_size, 65536u);
}

TEST_F(NlmWriter, FilesBecomeSectionsAndMissingOnesAreReported) {
  const std::string dir = ::testing::TempDir();
  const std::string file = dir + "qxc_nlm_custom.bin";
  std::string contents(5000, 'x');
  contents[4999] = 'y';
  std::ofstream(file, std::ios::binary) << contents;
  // One file serves all four options, and the missing one comes last, so its error cannot hide
  // what the others did.
  options({"CUSTOM " + file, "MESSAGES " + file, "HELP " + file, "XDCDATA " + file,
           "CUSTOM " + dir + "qxc_nlm_missing.bin"});
  // Removed before the sections are looked at: by then the options must have read the file.
  std::remove(file.c_str());
  for (const char* name : {".custom", ".messages", ".help", ".xdc"}) {
    TObjSection* section = image_->internal_object_data->find_section(name);
    ASSERT_NE(section, nullptr) << name;
    EXPECT_EQ(section->size, 5000u) << name;
    // Nothing in a module refers to these sections, so they carry the option to be kept.
    EXPECT_TRUE(section->options.contains(oso_keep));
  }
  EXPECT_TRUE(nlm_shown("can not find custom data file " + dir + "qxc_nlm_missing.bin")) << nlm_all_texts();
}

TEST_F(NlmWriter, HeaderAndSectionTableSizes) {
  // 349 and the stored texts; a copyright adds its record.
  options({"DESCRIPTION abc"});
  // 349 bytes and the three characters of "abc".
  EXPECT_EQ(image_->header_size(), 352u);
  image_->copyright = std::string(255, 'c');
  // One of the 255 characters is cut. The record adds 12 bytes around the text: the stamp of 10, a
  // length byte and a closing zero.
  EXPECT_EQ(image_->header_size(), 352u + 254u + 12u);
  image_->copyright.clear();
  // Entries of names of 3, 4, 5 and 6 characters.
  for (const std::uint32_t n : {3u, 4u, 5u, 6u}) EXPECT_EQ(nlm_section_entry_size(n), 16u) << n;
  // Offset and size take 8 bytes, and the name with at least one zero is padded to whole words: 8
  // characters take 12 bytes and 2 take 4. nlm_section_table steps over the entries by the same
  // rule.
  EXPECT_EQ(nlm_section_entry_size(8), 20u);
  EXPECT_EQ(nlm_section_entry_size(2), 12u);
  // Headers and table ending at 500: the data starts at 512.
  image_->description = std::string(27, 'd');
  image_->begin_order_pass();
  for (const char* name : {".text", ".data", ".bss", ".imports", ".modules", ".exports", ".reloc"}) {
    image_->start_exe_section(name);
    image_->end_exe_section();
  }
  image_->end_order_pass();
  // The table's length depends on the names of the sections, so they must all be known before the
  // space is reserved.
  image_->reserve_header_memory();
  EXPECT_EQ(image_->header_size() + static_cast<std::uint32_t>(image_->section_table_length), 500u);
  // 500 is 4 above a multiple of 16, so 12 bytes lead to 512.
  EXPECT_EQ(image_->header_padding, 12);
  EXPECT_EQ(image_->current_data_position, 512u);
}

// A module of one routine, one word of data and one of a section with a
// 3-character name, laid out and written by the passes of the internal
// linker.
std::vector<std::uint8_t> nlm_write_small_module(TNLMexeoutput& image, const std::string& path) {
  auto* object = create<TNLMCoffObjData>("small.o");
  object->create_section(".text", 4, nlm_code, false);
  nlm_put(object, {0xC3});
  object->create_section(".data", 4, nlm_data, false);
  nlm_put(object, {1, 2, 3, 4});
  object->create_section(".ab", 4, nlm_data, false);
  nlm_put(object, {9, 8, 7, 6});
  image.add_object_data(object);
  // No import libraries at all.
  image.generate_library_imports(nullptr);
  // Each pass below walks this list in the same order. ".ab" stands right behind ".data", so its
  // bytes follow the data word in the file.
  const std::vector<std::string> names = {".text", ".data", ".ab", ".imports", ".modules", ".reloc"};
  image.begin_order_pass();
  for (const std::string& name : names) {
    image.start_exe_section(name);
    image.add_object_sections(name + "*");
    image.end_exe_section();
  }
  image.end_order_pass();
  image.begin_data_position_pass();
  image.reserve_header_data();
  for (const std::string& name : names) {
    image.position_exe_section_data(name);
    image.end_exe_section_data();
  }
  // Comes after the sections have their places in the file and before they get their places in
  // memory.
  image.fix_up_all_relocations();
  image.begin_memory_position_pass();
  image.reserve_header_memory();
  for (const std::string& name : names) {
    image.position_exe_section_memory(name);
    image.end_exe_section_memory();
  }
  EXPECT_TRUE(image.write_exe_file(path));
  // The file is read back before it is removed, so nothing stays behind in the temporary folder.
  std::vector<std::uint8_t> file = nlm_file_bytes(path);
  std::remove(path.c_str());
  return file;
}

TEST_F(NlmWriter, TheCopyrightRecordAndTheDateOfTheVersionHeader) {
  struct tcase {
    const char* what;
    std::string copyright;
    const char* date_line;  // nullptr: none
  };
  const tcase cases[] = {
      {"a copyright of 255 characters, no date", std::string(254, 'c') + "X", nullptr},
      {"no copyright, a date", "", "DATE 5 6 2001"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    free_object(image_);
    image_ = create<TNLMexeoutput>();
    image_->begin_load_pass();
    if (c.date_line != nullptr) options({c.date_line});
    // Set directly and not by an option line, so the full length reaches the writer.
    image_->copyright = c.copyright;
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    // The expected default is the local date. tm_year counts from 1900 and tm_mon from 0, which
    // the comparison below makes good.
    localtime_r(&now, &today);
    const std::vector<std::uint8_t> file = nlm_write_small_module(*image_, ::testing::TempDir() + "qxc_nlm_small.nlm");
    ASSERT_GT(file.size(), 400u);
    // Description, stack, zeros, " LONG" and the two names: the version
    // header at 149.
    EXPECT_EQ(std::string(file.begin() + 149, file.begin() + 157), "VeRsIoN#");
    if (c.date_line != nullptr) {
      // The date words lie 20 bytes into the version header, behind the stamp and the three
      // version words. The line gives month, day and year, the header stores year, month and day.
      EXPECT_EQ(nlm_slice(file, 169, 12), (tbytes{}.u32(2001).u32(5).u32(6).b));
    } else {
      EXPECT_EQ(nlm_slice(file, 169, 12),
                (tbytes{}
                     .u32(static_cast<std::uint32_t>(today.tm_year + 1900))
                     .u32(static_cast<std::uint32_t>(today.tm_mon + 1))
                     .u32(static_cast<std::uint32_t>(today.tm_mday))
                     .b));
    }
    std::size_t at = 181;
    if (!c.copyright.empty()) {
      EXPECT_EQ(std::string(file.begin() + 181, file.begin() + 191), "CoPyRiGhT=");
      EXPECT_EQ(file[191], 254);
      EXPECT_EQ(std::string(file.begin() + 192, file.begin() + 192 + 254), std::string(254, 'c'));
      EXPECT_EQ(file[192 + 254], 0);
      // The stamp ends at 191, the length byte is there, the text runs from 192 to 445 and its
      // zero is at 446, so the next header is at 447.
      at = 192 + 255;
    }
    EXPECT_EQ(std::string(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at + 8)),
              "MeSsAgEs");
    const std::uint32_t h = 349 + (c.copyright.empty() ? 0 : 254 + 12);
    // The custom header comes 124 bytes after the start of the messages header. Its word at 12 is
    // the table's position, which equals the size of the headers.
    EXPECT_EQ(nlm_u32(file, at + 124 + 12), h);
    // The section table's entries of ".data" and ".ab", 16 bytes each.
    const std::uint32_t data_at = nlm_u32(file, 50);
    EXPECT_EQ(nlm_slice(file, h + 16, 16),
              (tbytes{{'.', 'd', 'a', 't', 'a', 0, 0, 0}}.u32(data_at).u32(4).b));
    // A name of 3 characters takes 8 bytes: its zero fills the first word and a whole word of
    // zeros follows.
    EXPECT_EQ(nlm_slice(file, h + 32, 16),
              (tbytes{{'.', 'a', 'b', 0, 0, 0, 0, 0}}.u32(data_at + 4).u32(4).b));
    EXPECT_EQ(nlm_slice(file, data_at + 4, 4), (std::vector<std::uint8_t>{9, 8, 7, 6}));
    // The code and the data at the offsets of the header.
    EXPECT_EQ(file[nlm_u32(file, 42)], 0xC3);
    // The bytes 1, 2, 3, 4 read as one little-endian word.
    EXPECT_EQ(nlm_u32(file, nlm_u32(file, 50)), 0x04030201u);
  }
}

TEST(NlmNames, KindsOfSectionAndSymbolNames) {
  // The table of script symbols is a global. The test works on one of its own and puts the old one
  // back at the end.
  TKZHashList* saved = netware_script_symbols;
  netware_script_symbols = create<TKZHashList>();
  enter_netware_script_symbol("etext", Section_text);
  enter_netware_script_symbol("edata", Section_data);
  // The first entry counts: "etext" must stay Section_text below, although it is entered again as
  // data.
  enter_netware_script_symbol("etext", Section_data);  // entered once
  struct tcase {
    const char* name;
    TsecType kind;
  };
  // Names with a dot are judged by their beginning, so ".text.n_main" and ".data$x" belong to the
  // code and the data, while ".tex" is too short and ".rdata" matches nothing. Other names must be
  // in the table, and the empty name is of no special kind.
  const tcase cases[] = {{".text", Section_text},  {".text.n_main", Section_text}, {".data", Section_data},
                         {".data$x", Section_data}, {".bss", Section_data},        {".bss.n_b", Section_data},
                         {".tex", Section_other},  {".rdata", Section_other},     {"etext", Section_text},
                         {"edata", Section_data},  {"other", Section_other},      {"", Section_other}};
  for (const tcase& c : cases) EXPECT_EQ(nlm_kind_of_name(c.name), c.kind) << c.name;
  free_object(netware_script_symbols);
  netware_script_symbols = saved;
}

}  // namespace
}  // namespace qxc

#endif
