// The internal linker's image model on hand-built object data: the script
// commands of the load and ordering passes, the layout passes, symbol
// resolution with archives, groups, COMDAT, PROVIDE and COMMON symbols, the
// garbage collection of sections and of table entries, the stabs merge, the
// debug link, the writing of section contents and the map file.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "output/ogbase.h"
#include "output/ogelf.h"
#include "output/ogmap.h"
#include "output/owbase.h"
#include "codegen_fixture.h"
#include "x86_object_fixture.h"

namespace qxc {
namespace {

// An image whose relocations are 32-bit absolute addresses and whose file
// is the section contents alone.
class LinkTestImage : public TExeOutput {
  QXC_CLASS(LinkTestImage, TExeOutput)

 public:
  // Inputs are checked against the class set here, which is where the message about an expected
  // TElfObjData comes from. The limit is the highest 32-bit address; a test that wants to reach it
  // lowers it first.
  LinkTestImage() {
    object_data_class = &TElfObjData_record;
    max_memory_position = 0xFFFFFFFFu;
  }
  // No header comes before the contents, so a byte's place in the file is exactly the
  // data_position that the layout passes gave its section.
  bool write_executable() override {
    write_exe_section_contents();
    return true;
  }
  // Writes the final address over the four bytes at each relocation. What stood there before is
  // not added in, and a relocation whose effective type is not absolute still has its four bytes
  // overwritten, with zero. The table elimination tests read those zeros.
  void apply_section_relocations(TObjSection* section) override {
    for (std::int32_t i = 0; i < section->relocations->item_count(); ++i) {
      auto* r = static_cast<TObjRelocation*>(section->relocations->item_at(i));
      std::uint32_t value = 0;
      if (r->effective_type() == RELOC_ABSOLUTE) {
        if (r->symbol != nullptr) {
          TObjSymbol* target = r->symbol;
          // A global name may be defined in several inputs, so the definition chosen for the whole
          // image is used instead of the object's own symbol. Local names are not shared between
          // objects and keep their own symbol.
          if (target->bind != AB_LOCAL && target->exe_symbol != nullptr)
            target = static_cast<TExeSymbol*>(target->exe_symbol)->object_symbol;
          // Symbol addresses are relative to the image, so the base is added here. With a base of
          // 0x400000 and a symbol at 8 the four bytes hold 0x400008.
          value = static_cast<std::uint32_t>(target->address() + image_base);
        } else if (r->section != nullptr) {
          value = static_cast<std::uint32_t>(r->section->memory_position + image_base);
        }
      }
      section->data->seek_to(static_cast<std::uint32_t>(r->data_offset));
      section->data->write_bytes(&value, 4);
    }
  }
};

// A library archive in memory: a member per name, made when it is read.
class LinkTestArchive : public tobjectreader {
  QXC_CLASS(LinkTestArchive, tobjectreader)

 public:
  using member_builder = std::function<TObjData*()>;
  // The member that defines each symbol, and how to build a member.
  std::map<std::string, std::string> index;
  // A builder runs each time its member is read and returns new object data, because the image
  // takes ownership of what it is given.
  std::map<std::string, member_builder> members;
  // Set by open_file() and read by display_name() and by LinkTestInput::read_object_data(), so a
  // member must be read before close_file() clears it.
  std::string current;
  std::string name = "lib.a";

  std::string display_name() const override { return name + "(" + current + ")"; }
  // The argument is a symbol name, not a file name: the index leads from it to the member. False
  // tells the caller that this archive does not define the symbol.
  bool open_file(const std::string& symbol) override {
    auto found = index.find(symbol);
    if (found == index.end()) return false;
    current = found->second;
    return true;
  }
  void close_file() override { current.clear(); }
};

// The reading half of the archive: LinkTestArchive picks the member, and this class turns the
// picked member into object data.
class LinkTestInput : public TObjInput {
  QXC_CLASS(LinkTestInput, TObjInput)

 public:
  // The cast holds because link_test_input_record is handed over together with a LinkTestArchive
  // in archive(). The lookup uses at(), so an index entry that names an unknown member throws
  // instead of yielding null.
  bool read_object_data(tobjectreader* reader, TObjData*& data) override {
    auto* archive = static_cast<LinkTestArchive*>(reader);
    data = archive->members.at(archive->current)();
    return true;
  }
};

// Pairs the input class with its factory. Passed to create_archive() so that the library can make
// a reader for its members.
const TObjInput_class link_test_input_record = {LinkTestInput::static_class(),
                                                []() -> TObjInput* { return create<LinkTestInput>(); }};

// oso_Data means that the section has contents. section() depends on it: with it bytes are
// written, without it, as in bss_options, space is only reserved. The debug options lack oso_load,
// which sets those sections apart from the loaded ones.
const TObjSectionOptions code_options{oso_Data, oso_load, oso_executable};
const TObjSectionOptions data_options{oso_Data, oso_load, oso_write};
const TObjSectionOptions bss_options{oso_load, oso_write};
const TObjSectionOptions debug_options{oso_Data, oso_debug};

// The fixture runs the link in steps that the tests call in this order: load(), resolve(),
// order(), lay_out(), then relocation and writing where a test needs them. Each step uses what the
// one before left in the image, and a test may replace a step by its own commands.
class ExeModel : public qxc_test::X86ObjectFixture {
 protected:
  void SetUp() override {
    X86ObjectFixture::SetUp();
    // Saved after the base class has set up its target, so that TearDown() puts back the state
    // that the base class expects to find.
    saved_switches_ = current_settings.global_switches;
    saved_host_ = host_system;
    // Host and target are described by the same record, so nothing in the link can see a
    // difference between them.
    host_system = target_system;
    image = create<LinkTestImage>();
  }
  // The map is a global, so it is freed and cleared here in case a test left it open; otherwise
  // the next test would go on writing to it. The base class comes last because it takes down what
  // its own SetUp() made.
  void TearDown() override {
    free_object(exemap);
    exemap = nullptr;
    free_object(image);
    // Holds just the libraries that are still the fixture's. A test that gives its libraries to an
    // owning list has to empty libraries_ first, or they would be freed twice.
    for (TStaticLibrary* l : libraries_) free_object(l);
    current_settings.global_switches = saved_switches_;
    host_system = saved_host_;
    X86ObjectFixture::TearDown();
  }

  // Object data that the image will own once it is added.
  static TObjData* object(const std::string& name) { return create<TElfObjData>(name); }
  // The contents are bytes of 0x90, so a test that reads them back can tell untouched contents
  // from the zeros or addresses that relocation writes.
  static TObjSection* section(TObjData* d, const std::string& name, TObjSectionOptions options = code_options,
                              std::size_t size = 4, std::int32_t alignment = 4) {
    TObjSection* s = d->create_section(name, alignment, options, false);
    if (options.contains(oso_Data)) {
      std::vector<std::uint8_t> bytes(size, 0x90);
      s->write_data(bytes.data(), bytes.size());
    } else {
      s->alloc(size);
    }
    return s;
  }
  // A definition at the offset of the section.
  static TObjSymbol* define(TObjSection* s, const std::string& name, TAsmsymbind bind = AB_GLOBAL,
                            std::uint64_t offset = 0, std::uint64_t size = 0) {
    TObjSymbol* sym = s->object_data->create_symbol(name);
    sym->bind = bind;
    // Definitions are typed as functions even in data sections; the tests look at where a symbol
    // stands and how it binds, not at its type.
    sym->symbol_type = AT_FUNCTION;
    sym->section = s;
    sym->offset = offset;
    sym->size = size;
    return sym;
  }
  // The symbol has no section: that and the binding make it an open reference. AB_WEAK_EXTERNAL
  // makes a reference that may stay unresolved.
  static TObjSymbol* reference(TObjData* d, const std::string& name, TAsmsymbind bind = AB_EXTERNAL) {
    TObjSymbol* sym = d->create_symbol(name);
    sym->bind = bind;
    return sym;
  }
  // A COMMON symbol has a size but no section. Resolution gives it space in the image's common
  // section unless an input defines the name properly.
  static TObjSymbol* common(TObjData* d, const std::string& name, std::uint64_t size) {
    TObjSymbol* sym = d->create_symbol(name);
    sym->bind = AB_COMMON;
    sym->symbol_type = AT_DATA;
    sym->size = size;
    return sym;
  }
  // A 32-bit absolute reference from the section's start plus offset.
  static void refer(TObjSection* from, TObjSymbol* to, std::uint64_t offset = 0) {
    // The relocation does two jobs: the garbage collection follows it from section to section, and
    // later the address is written over the four bytes at this offset.
    from->add_symbol_reloc(offset, to, RELOC_ABSOLUTE);
  }

  // The load pass over the inputs.
  void load(std::initializer_list<TObjData*> inputs) {
    // Must come first: it makes the internal object data, which therefore has index 0 in
    // object_data_list. With one input the list holds two items.
    image->begin_load_pass();
    for (TObjData* d : inputs) image->add_object_data(d);
  }
  TStaticLibrary* archive(LinkTestArchive* reader) {
    TStaticLibrary* l = TStaticLibrary::create_archive(reader->name, reader, &link_test_input_record);
    libraries_.push_back(l);
    return l;
  }
  void resolve(std::initializer_list<TStaticLibrary*> libraries = {}) {
    // The list does not own its items, since the libraries stay in libraries_ and are freed by
    // TearDown().
    TKZObjectList* list = create<TKZObjectList>(false);
    for (TStaticLibrary* l : libraries) list->append(l);
    image->resolve_symbols(list);
    free_object(list);
    // Undefined names are reported in a call of its own, so a test can run resolve_symbols() alone
    // and look only at the messages of that step.
    image->report_undefined_symbols();
  }
  // The ordering pass of a plain script: code, data, uninitialised data and
  // the stabs.
  void order() {
    image->begin_order_pass();
    // The pattern for .stab has no star: ".stab*" would also match .stabstr and put the strings
    // among the entries. In the code and data lines the star is wanted, so that .text.b joins
    // .text.
    const char* lines[][2] = {{".text", ".text*"}, {".data", ".data*"}, {".bss", ".bss*"},
                              {".stab", ".stab"},  {".stabstr", ".stabstr"}, {".debug_info", ".debug_info*"}};
    for (const auto& line : lines) {
      image->start_exe_section(line[0]);
      image->add_object_sections(line[1]);
      image->end_exe_section();
    }
    image->end_order_pass();
  }
  // Garbage collection and the address pass.
  void lay_out() {
    // The order matters. The stabs merge must know which code is gone in order to drop its
    // entries, and a section emptied by the collection must be disabled before addresses are given
    // out.
    image->remove_unreferenced_sections();
    image->merge_stabs();
    image->disable_empty_sections();
    place_addresses();
  }
  void place_addresses() {
    // The pass called data position gives sections their memory addresses. The file positions come
    // from the memory position pass, which tests run themselves when they write or check the file.
    image->begin_data_position_pass();
    for (std::int32_t i = 0; i < image->exe_sections->item_count(); ++i)
      image->position_exe_section_data(std::string(image->exe_sections->item_at(i)->name_text().view()));
  }

  // Gives null for a name the image does not have, which is how tests check that a removed symbol
  // is gone.
  TExeSymbol* exe_symbol(const std::string& name) const {
    return static_cast<TExeSymbol*>(image->exe_symbols->find_by_name(shortstring(name)));
  }
  // The names of the object data that the placed sections of an image
  // section come from, "data(section)" each.
  std::vector<std::string> placed(const std::string& exe_section) const {
    std::vector<std::string> out;
    TExeSection* s = image->find_exe_section(exe_section);
    // A section that was disabled and one that was never started both give an empty list, as does
    // one with nothing placed in it.
    if (s == nullptr) return out;
    for (std::int32_t i = 0; i < s->object_sections->item_count(); ++i)
      out.push_back(static_cast<TObjSection*>(s->object_sections->item_at(i))->full_name());
    return out;
  }
  // Looks for a part of any message collected in texts. Messages of earlier steps are still there,
  // so a test that asks about one step clears texts first.
  static bool has_text(const std::string& wanted) {
    for (const std::string& t : texts)
      if (t.find(wanted) != std::string::npos) return true;
    return false;
  }
  // Counts messages that contain the text, not occurrences: two hits within one message count
  // once.
  static int count_text(const std::string& wanted) {
    int n = 0;
    for (const std::string& t : texts)
      if (t.find(wanted) != std::string::npos) ++n;
    return n;
  }
  // Sets the global map that the link steps write to. It has to be open before the step whose
  // lines a test wants, and opening it late keeps earlier output away.
  void open_map() { exemap = create<texemap>(scratch_ + "t.map"); }
  std::vector<std::string> map_lines() {
    // Freeing the map finishes the file before it is read. It also ends the map, so a further
    // map_lines() needs a new open_map().
    free_object(exemap);
    exemap = nullptr;
    std::ifstream in(scratch_ + "t.map");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Compares whole lines, with their leading blanks and column spacing, unlike has_text().
  static bool contains_line(const std::vector<std::string>& lines, const std::string& wanted) {
    for (const std::string& l : lines)
      if (l == wanted) return true;
    return false;
  }

  // Tests that loop over cases free this image and make another in each round, so that nothing
  // from one case reaches the next.
  LinkTestImage* image = nullptr;
  std::vector<TStaticLibrary*> libraries_;
  tglobalswitches saved_switches_;
  tsysteminfo saved_host_{};
};

// ---------------------------------------------------------------------------
// Commands of the ordering pass.

TEST_F(ExeModel, PatternsPlaceEachInputSectionOnce) {
  TObjData* a = object("a.o");
  section(a, ".text");
  section(a, ".text.b");
  section(a, ".data", data_options);
  load({a});
  image->start_exe_section(".text");
  // Takes .text.b alone, as .text has no second dot. The wider pattern that follows then finds
  // just .text, which is why .text.b comes first in the result.
  image->add_object_sections(".text.*");
  image->add_object_sections(".text*");
  // Takes whatever is left, in the order of the object data. The internal object data is first in
  // that list, so its .bss comes before a.o's .data.
  image->add_object_sections("*");
  image->end_exe_section();
  EXPECT_EQ(placed(".text"), (std::vector<std::string>{"a.o(.text.b)", "a.o(.text)", "*Internal*(.bss)", "a.o(.data)"}));
  // Both commands need an image section to be open, and the one above was closed: using them now
  // is an internal error.
  EXPECT_EQ(qxc_test::internal_error_of([&] { image->add_object_sections("*"); }), 200602181);
  EXPECT_EQ(qxc_test::internal_error_of([&] { image->end_exe_section(); }), 200602184);
}

TEST_F(ExeModel, ZeroFillsAreBoundedAndNumberedWithAlignments) {
  load({});
  image->start_exe_section(".data");
  image->insert_alignment("16");
  image->insert_zero_fill("1024");
  // A fill of zero or fewer bytes adds no section and uses up no number: after *zeros2 the next
  // alignment is *align3. Alignments and fills share one counter.
  image->insert_zero_fill("0");
  image->insert_zero_fill("-5");
  image->insert_alignment("8");
  EXPECT_EQ(placed(".data"),
            (std::vector<std::string>{"*Internal*(*align1)", "*Internal*(*zeros2)", "*Internal*(*align3)"}));
  EXPECT_EQ(image->internal_object_data->find_section("*zeros2")->size, 1024u);
  // The image section takes the larger of its alignments, 16 and 8, not the last one given.
  EXPECT_EQ(image->find_exe_section(".data")->alignment, 16);
  // 1024 is the largest fill accepted, and one byte more is an internal error. Text that is not a
  // number is milder: it gives a message and places nothing, so the count stays at three.
  EXPECT_EQ(qxc_test::internal_error_of([&] { image->insert_zero_fill("1025"); }), 200602254);
  texts.clear();
  image->insert_zero_fill("ten");
  EXPECT_TRUE(has_text("Invalid number ten"));
  EXPECT_EQ(placed(".data").size(), 3u);
}

TEST_F(ExeModel, ValueListsAreWrittenInTheTargetsByteOrder) {
  load({});
  image->start_exe_section(".data");
  // The first argument is the size of a value in bytes. Blanks around values and a comma at the
  // end are accepted, so this list gives exactly the bytes 1, 2 and 3.
  image->Order_values(1, " 1, 2 ,3,");
  // A negative value is extended to the full size: -1 in eight bytes is eight times 0xFF. The next
  // call shows $ as the hexadecimal prefix, with 0x1234 stored as 0x34, 0x12.
  image->Order_values(8, "-1");
  image->Order_values(2, "$1234");
  TObjData* internal = image->internal_object_data;
  EXPECT_EQ(qxc_test::X86ObjectFixture::section_bytes(internal, "*values1"), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(qxc_test::X86ObjectFixture::section_bytes(internal, "*values2"), std::vector<std::uint8_t>(8, 0xFF));
  EXPECT_EQ(qxc_test::X86ObjectFixture::section_bytes(internal, "*values3"),
            (std::vector<std::uint8_t>{0x34, 0x12}));
  // The value sections count apart from the fills.
  image->insert_zero_fill("4");
  EXPECT_NE(internal->find_section("*zeros1"), nullptr);
}

TEST_F(ExeModel, ValueListsHoldAtMost127Values) {
  load({});
  image->start_exe_section(".data");
  const auto list_of = [](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += (i != 0 ? "," : "") + std::to_string(i);
    return text;
  };
  // The longest list allowed: 127 values of four bytes make a section of 508 bytes.
  image->Order_values(4, list_of(127));
  EXPECT_EQ(image->internal_object_data->find_section("*values1")->size, 127u * 4);
  texts.clear();
  // One value too many gives the message and then an internal error. The refused list leaves no
  // section behind, since *values2 below is 8 bytes and not the 512 this list would have filled.
  EXPECT_EQ(qxc_test::internal_error_of([&] { image->Order_values(4, list_of(128)); }), 200602254);
  EXPECT_TRUE(has_text("Too many values "));
  texts.clear();
  image->Order_values(4, " , ");
  // The message quotes the whole list as it was written, blanks included, not the single value
  // that could not be read.
  EXPECT_TRUE(has_text("Invalid number  , "));
  image->Order_values(4, "1,x,2");
  EXPECT_TRUE(has_text("Invalid number 1,x,2"));
  EXPECT_EQ(image->internal_object_data->find_section("*values2")->size, 8u);
}

TEST_F(ExeModel, AnImageSectionOpenedByValuesTakesTheKindOfItsFirstInput) {
  TObjData* a = object("a.o");
  section(a, ".data", data_options);
  load({a});
  image->start_exe_section(".data");
  image->Order_values(4, "0");
  image->insert_zero_fill("4");
  // With nothing but inserted contents the options are data and keep, which says nothing about
  // loading or writing.
  EXPECT_EQ(image->find_exe_section(".data")->options, (TObjSectionOptions{oso_Data, oso_keep}));
  // The first input section replaces these options by its own, and even oso_keep goes. Values
  // inserted after it no longer change the kind of the image section.
  image->add_object_sections(".data");
  image->Order_values(4, "0");
  image->end_exe_section();
  // Loaded and writable as the input is: the values alone said neither.
  EXPECT_EQ(image->find_exe_section(".data")->options, data_options);
  EXPECT_EQ(placed(".data"), (std::vector<std::string>{"*Internal*(*values1)", "*Internal*(*zeros1)", "a.o(.data)",
                                                       "*Internal*(*values2)"}));
}

TEST_F(ExeModel, DataInsertedAmongUninitialisedSectionsIsIncompatible) {
  TObjData* a = object("a.o");
  section(a, ".bss", bss_options);
  section(a, ".bss.x", data_options);
  load({a});
  texts.clear();
  image->start_exe_section(".bss");
  // The first input sets the kind: no contents. The next section has contents and is reported, but
  // the kind does not change.
  image->add_object_sections(".bss");
  image->add_object_sections(".bss.x");
  EXPECT_EQ(count_text("Incompatible section options"), 1);
  EXPECT_FALSE(image->find_exe_section(".bss")->options.contains(oso_Data));
  // A zero fill counts as data too, so it gives a second message even though its bytes are all
  // zero.
  image->insert_zero_fill("4");
  EXPECT_EQ(count_text("Incompatible section options"), 2);
}

TEST_F(ExeModel, ScriptSymbolsStandWhereTheirCommandStands) {
  TObjData* a = object("a.o");
  section(a, ".data", data_options, 8);
  define(section(a, ".data.end", data_options, 4), "end_marker");
  load({a});
  // A defined symbol is placed without condition, while a provided one is used only if no input
  // defines the name. Both must be known before resolve(), which makes that choice.
  image->define_script_symbol("_start_of_data");
  image->provide_script_symbol("end_marker");
  image->provide_script_symbol("_end");
  resolve();
  image->start_exe_section(".data");
  image->place_symbol_section("_start_of_data");
  image->add_object_sections(".data");
  // a.o defines end_marker, so this command places no section for it; _end has no other definition
  // and gets the section *_end.
  image->place_provided_symbol("end_marker");
  image->place_provided_symbol("_end");
  image->add_object_sections(".data.end");
  image->end_exe_section();
  image->end_order_pass();
  place_addresses();
  // The input's definition stands; the provided one nothing defines wins.
  EXPECT_EQ(exe_symbol("end_marker")->object_symbol->object_data()->name, "a.o");
  EXPECT_EQ(exe_symbol("_end")->object_symbol->object_data(), image->internal_object_data);
  EXPECT_EQ(placed(".data"),
            (std::vector<std::string>{"*Internal*(*_start_of_data)", "a.o(.data)", "*Internal*(*_end)", "a.o(.data.end)"}));
  // The symbol sections have no size. *_start_of_data stands at 0, the eight bytes of .data follow
  // from 0, *_end stands at 8 and .data.end also starts at 8.
  EXPECT_EQ(exe_symbol("_start_of_data")->object_symbol->address(), 0u);
  EXPECT_EQ(exe_symbol("end_marker")->object_symbol->address(), 8u);
  // Placing a name that no script command defined is an internal error, not a message to the user.
  EXPECT_EQ(qxc_test::internal_error_of([&] { image->place_symbol_section("nothing"); }), 200603041);
}

TEST_F(ExeModel, TheImageBaseIsAScriptNumber) {
  // Hexadecimal is written with 0x or $, and digits alone are decimal. A trailing h or a minus
  // sign is refused, and then the base stays 0.
  struct {
    const char* text;
    std::uint64_t base;
    bool readable;
  } cases[] = {{"0x8048000", 0x8048000, true}, {"$400000", 0x400000, true}, {"4096", 4096, true},
               {"08048000h", 0, false}, {"-1", 0, false}};
  for (const auto& c : cases) {
    free_object(image);
    // A new image for each case, because the base and the __image_base__ symbol belong to the
    // image.
    image = create<LinkTestImage>();
    texts.clear();
    load({});
    image->set_image_base(c.text);
    EXPECT_EQ(image->image_base, c.base) << c.text;
    EXPECT_EQ(has_text(std::string("Invalid number ") + c.text), !c.readable) << c.text;
    // The symbol stands even for a base that could not be read.
    ASSERT_NE(exe_symbol("__image_base__"), nullptr);
    EXPECT_EQ(exe_symbol("__image_base__")->object_symbol->section->name_text(), shortstring("*__image_base__"));
  }
}

TEST_F(ExeModel, InputsOfAnotherFormatAreReportedAndKept) {
  TObjData* wrong = create<TObjData>("w.o");
  // Set on an input of the wrong class to show that it is still taken in after the message: its
  // wish for an executable stack reaches the image.
  wrong->executable_stack = true;
  load({wrong});
  EXPECT_TRUE(has_text("Invalid input object format for w.o got TObjData expected TElfObjData"));
  // The internal object data and w.o.
  EXPECT_EQ(image->object_data_list->item_count(), 2);
  EXPECT_TRUE(image->executable_stack);
}

// ---------------------------------------------------------------------------
// Layout passes.

TEST_F(ExeModel, FixedAlignmentStartsEverySectionOnItsBoundary) {
  TObjData* a = object("a.o");
  section(a, ".text", code_options, 5, 1);
  section(a, ".data", data_options, 3, 2);
  section(a, ".bss", bss_options, 7, 8);
  load({a});
  order();
  image->section_memory_alignment = 0x1000;
  image->section_data_alignment = 0x200;
  image->begin_data_position_pass();
  // Both passes are given 0x34 bytes of file already in use. With a file alignment of 0x200 .text
  // therefore starts at 0x200 and ends at 0x205, and .data moves on to 0x400.
  image->current_data_position = 0x34;
  for (const char* name : {".text", ".data", ".bss"}) image->position_exe_section_data(name);
  // The file pass comes second: it works on sections that already have their memory addresses and
  // sizes.
  image->begin_memory_position_pass();
  image->current_data_position = 0x34;
  for (const char* name : {".text", ".data", ".bss"}) image->position_exe_section_memory(name);
  TExeSection* text = image->find_exe_section(".text");
  TExeSection* data = image->find_exe_section(".data");
  TExeSection* bss = image->find_exe_section(".bss");
  EXPECT_EQ(text->memory_position, 0u);
  EXPECT_EQ(data->memory_position, 0x1000u);
  EXPECT_EQ(bss->memory_position, 0x2000u);
  // The size is what the section takes in memory; the check of current_data_position below shows
  // that none of it is taken in the file.
  EXPECT_EQ(bss->size, 7u);
  EXPECT_EQ(text->data_position, 0x200u);
  EXPECT_EQ(data->data_position, 0x400u);
  // Uninitialised data takes no room in the file.
  EXPECT_EQ(image->current_data_position, 0x403u);

  // Without fixed alignment each section keeps its own.
  image->fixed_section_alignment = false;
  image->begin_data_position_pass();
  for (const char* name : {".text", ".data", ".bss"}) image->position_exe_section_data(name);
  // .text takes 0 to 4, so .data with its alignment of 2 starts at 6. It ends at 9, and .bss with
  // its alignment of 8 starts at 16.
  EXPECT_EQ(data->memory_position, 6u);
  EXPECT_EQ(bss->memory_position, 16u);
}

TEST_F(ExeModel, TheDebugOnlyPassPlacesOnlyDebugSections) {
  TObjData* a = object("a.o");
  section(a, ".text");
  section(a, ".debug_info", debug_options, 6, 1);
  load({a});
  order();
  place_addresses();
  // From here the image stands for the separate debug file, which does not carry the contents of
  // the loaded sections.
  image->write_mode = ewm_dbgonly;
  image->fixed_section_alignment = false;
  image->begin_memory_position_pass();
  image->current_data_position = 0x40;
  image->position_exe_section_memory(".text");
  image->position_exe_section_memory(".debug_info");
  // .text gets no file position and uses no room, so .debug_info starts at the unchanged 0x40.
  EXPECT_EQ(image->find_exe_section(".text")->data_position, 0u);
  EXPECT_EQ(image->find_exe_section(".debug_info")->data_position, 0x40u);
}

TEST_F(ExeModel, AnImageBeyondItsLimitIsFatal) {
  image->max_memory_position = 0x100;
  // The limit itself is still accepted, as a position may be equal to it; one more byte aborts the
  // compilation.
  image->set_current_memory_position(0x100);
  EXPECT_THROW(image->set_current_memory_position(0x101), ECompilerAbort);
  EXPECT_EQ(testing_scanner::shown_messages.back().number, 9200);
}

TEST_F(ExeModel, ReorderingKeepsOnlyTheListedSections) {
  load({});
  // A new image section may be started while another is open; a single end at the last one is
  // enough.
  for (const char* name : {"a", "b", "c"}) image->start_exe_section(name);
  image->end_exe_section();
  TKZObjectList* order_list = create<TKZObjectList>(false);
  order_list->append(image->find_exe_section("c"));
  order_list->append(image->find_exe_section("a"));
  // The list gives both the new order and the choice: b is not in it and is afterwards unknown to
  // find_exe_section() as well. The list can be freed at once, since the image does not keep it.
  image->reorder_exe_sections(order_list);
  free_object(order_list);
  ASSERT_EQ(image->exe_sections->item_count(), 2);
  EXPECT_EQ(image->exe_sections->item_at(0)->name_text(), shortstring("c"));
  EXPECT_EQ(image->exe_sections->item_at(1)->name_text(), shortstring("a"));
  EXPECT_EQ(image->find_exe_section("b"), nullptr);
  EXPECT_NE(image->find_exe_section("a"), nullptr);
}

// ---------------------------------------------------------------------------
// Symbol resolution.

// Archive cases: which members a link includes and what stays undefined.
struct ArchiveCase {
  // Also becomes the name of the test, with its blanks replaced by underscores.
  const char* title;
  bool grouped;         // both archives in one group
  bool needing_first;   // the archive that needs the other's symbol comes first
  std::vector<std::string> included;
  const char* undefined;  // the one name left undefined, or ""
};

// Runs the fixture's link once for each ArchiveCase.
class ArchiveResolution : public ExeModel, public ::testing::WithParamInterface<ArchiveCase> {};

TEST_P(ArchiveResolution, MembersArePulledWhileReferencesRemain) {
  const ArchiveCase& c = GetParam();
  // The program needs f; lib1 defines f in f.o, which needs g from g.o of
  // the same archive, which needs h; h is in lib2 in h.o, which needs k
  // back from lib1.
  TObjData* main = object("main.o");
  refer(section(main, ".text"), reference(main, "f"));
  auto* lib1 = create<LinkTestArchive>();
  lib1->name = "lib1.a";
  // The index names k.o, but a member is built only when something needs its symbol.
  lib1->index = {{"f", "f.o"}, {"g", "g.o"}, {"k", "k.o"}};
  lib1->members["f.o"] = [] {
    TObjData* d = object("f.o");
    TObjSection* s = section(d, ".text");
    define(s, "f");
    refer(s, reference(d, "g"));
    return d;
  };
  lib1->members["g.o"] = [] {
    TObjData* d = object("g.o");
    TObjSection* s = section(d, ".text");
    define(s, "g");
    refer(s, reference(d, "h"));
    return d;
  };
  lib1->members["k.o"] = [] {
    TObjData* d = object("k.o");
    define(section(d, ".text"), "k");
    return d;
  };
  auto* lib2 = create<LinkTestArchive>();
  lib2->name = "lib2.a";
  lib2->index = {{"h", "h.o"}};
  lib2->members["h.o"] = [] {
    TObjData* d = object("h.o");
    TObjSection* s = section(d, ".text");
    define(s, "h");
    refer(s, reference(d, "k"));
    return d;
  };
  TStaticLibrary* first = archive(lib1);
  TStaticLibrary* second = archive(lib2);
  libraries_.clear();  // the list or the group owns them now
  TStaticLibrary* group = TStaticLibrary::create_group();
  load({main});
  // This list owns its items, unlike the one in resolve(): freeing it frees the archives, or the
  // group that holds them.
  TKZObjectList* list = create<TKZObjectList>(true);
  if (c.grouped) {
    // The first sweep takes f.o and g.o from lib1 and h.o from lib2. Only h.o needs k, so k.o
    // comes in when lib1 is searched again, which is why it is last in the expected list.
    group->group_members()->append(first);
    group->group_members()->append(second);
    list->append(group);
  } else {
    // No list takes the group in this branch, so it is freed here.
    free_object(group);
    list->append(c.needing_first ? first : second);
    list->append(c.needing_first ? second : first);
  }
  // Opened before resolution because the lines about included members are written during it.
  open_map();
  image->resolve_symbols(list);
  image->report_undefined_symbols();
  free_object(list);
  std::vector<std::string> included;
  // Skips the internal object data and main.o, the first two items, so that just the archive
  // members remain, in the order in which they came in.
  for (std::int32_t i = 2; i < image->object_data_list->item_count(); ++i)
    included.push_back(static_cast<TObjData*>(image->object_data_list->item_at(i))->name);
  EXPECT_EQ(included, c.included) << c.title;
  // At most one name is reported. With lib2 first h.o never comes in, so nobody asks for k and
  // just h is open.
  EXPECT_EQ(count_text("Undefined symbol: "), *c.undefined != 0 ? 1 : 0) << c.title;
  if (*c.undefined != 0) {
    EXPECT_TRUE(has_text(std::string("Undefined symbol: ") + c.undefined)) << c.title;
  }
  const std::vector<std::string> lines = map_lines();
  EXPECT_TRUE(contains_line(lines, "Archive member included because of file (symbol)"));
  EXPECT_TRUE(contains_line(lines, "lib1.a(f.o) - (f)"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveResolution,
    ::testing::Values(
        // lib1 is searched once: k, needed by lib2's member, stays open.
        ArchiveCase{"lib1 before lib2", false, true, {"f.o", "g.o", "h.o"}, "k"},
        // lib2 first: h is not needed yet when lib2 is searched.
        ArchiveCase{"lib2 before lib1", false, false, {"f.o", "g.o"}, "h"},
        // A group sweeps until nothing more enters.
        ArchiveCase{"group", true, true, {"f.o", "g.o", "h.o", "k.o"}, ""}),
    [](const ::testing::TestParamInfo<ArchiveCase>& info) {
      // Test names may hold letters, digits and underscores, so the blanks of the title cannot
      // stay.
      std::string name = info.param.title;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

TEST_F(ExeModel, WeakReferencesPullNothingAndStaySilent) {
  TObjData* main = object("main.o");
  refer(section(main, ".text"), reference(main, "w", AB_WEAK_EXTERNAL));
  auto* lib = create<LinkTestArchive>();
  lib->index = {{"w", "w.o"}};
  lib->members["w.o"] = [] {
    TObjData* d = object("w.o");
    define(section(d, ".text"), "w");
    return d;
  };
  load({main});
  // The archive does define w, so its absence afterwards shows that a weak reference alone is no
  // reason to take a member.
  resolve({archive(lib)});
  // The internal object data and main.o; w.o was not read.
  EXPECT_EQ(image->object_data_list->item_count(), 2);
  EXPECT_EQ(exe_symbol("w")->state, symstate_undefweak);
  EXPECT_FALSE(has_text("Undefined symbol"));
  // The unresolved weak reference is left for the format.
  EXPECT_EQ(image->external_symbols->item_count(), 1);
}

TEST_F(ExeModel, AStrongReferenceOverridesAWeakOne) {
  TObjData* a = object("a.o");
  // The weak reference is loaded first, so the strong one in b.o has to raise the state of a
  // symbol that already exists.
  refer(section(a, ".text"), reference(a, "x", AB_WEAK_EXTERNAL));
  TObjData* b = object("b.o");
  refer(section(b, ".text"), reference(b, "x"));
  load({a, b});
  resolve();
  EXPECT_EQ(exe_symbol("x")->state, symstate_undefined);
  // Both references share one image symbol, so the name is reported once.
  EXPECT_EQ(count_text("Undefined symbol: x"), 1);
}

TEST_F(ExeModel, DuplicateDefinitionsOutsideComdatAreReportedOnce) {
  TObjData* a = object("a.o");
  define(section(a, ".text"), "twice");
  TObjData* b = object("b.o");
  define(section(b, ".text"), "twice");
  load({a, b});
  resolve();
  // resolve() goes on after the duplicate, and neither the later steps nor the report of undefined
  // names adds a second message.
  EXPECT_EQ(testing_scanner::shown_messages.size(), 1u);
  EXPECT_EQ(testing_scanner::shown_messages[0].number, 9209);
  EXPECT_NE(testing_scanner::shown_messages[0].text.find("\"twice\""), std::string::npos);
  // The definition loaded first stands.
  EXPECT_EQ(exe_symbol("twice")->object_symbol->object_data()->name, "a.o");
}

// The selections and symbol sizes of two copies, with the number of the one message expected and
// the object whose definition is kept.
struct ComdatCase {
  TObjSectionComdatSelection first;
  TObjSectionComdatSelection second;
  std::uint64_t first_size;
  std::uint64_t second_size;
  int message;
  const char* winner;
};

class ComdatSelection : public ExeModel, public ::testing::WithParamInterface<ComdatCase> {};

TEST_P(ComdatSelection, TheSelectionDecidesBetweenDuplicates) {
  const ComdatCase& c = GetParam();
  TObjSectionOptions comdat = code_options;
  comdat.include(oso_comdat);
  TObjData* a = object("a.o");
  TObjSection* sa = section(a, ".text.x", comdat);
  sa->comdat_selection = c.first;
  // Both sections hold the same four bytes; what differs between the cases is the size of the
  // symbols, so the comparison of sizes goes by the symbol and not by the section.
  define(sa, "x", AB_GLOBAL, 0, c.first_size);
  TObjData* b = object("b.o");
  TObjSection* sb = section(b, ".text.x", comdat);
  sb->comdat_selection = c.second;
  define(sb, "x", AB_GLOBAL, 0, c.second_size);
  load({a, b});
  // No library list is needed, and undefined names are not reported, so the single message comes
  // from the comparison of the two copies.
  image->resolve_symbols(nullptr);
  ASSERT_EQ(testing_scanner::shown_messages.size(), 1u);
  EXPECT_EQ(testing_scanner::shown_messages[0].number, c.message);
  EXPECT_EQ(exe_symbol("x")->object_symbol->object_data()->name, c.winner);
}

// The first copy is kept in each case but the last, where the largest is wanted and 8 is more than
// 4. Selections that differ have a message of their own, while none and associative give the
// number of a plain duplicate definition.
INSTANTIATE_TEST_SUITE_P(Cases, ComdatSelection,
                         ::testing::Values(ComdatCase{oscs_any, oscs_same_size, 4, 4, 9220, "a.o"},
                                           ComdatCase{oscs_none, oscs_none, 4, 4, 9209, "a.o"},
                                           ComdatCase{oscs_associative, oscs_associative, 4, 4, 9209, "a.o"},
                                           ComdatCase{oscs_any, oscs_any, 4, 8, 9214, "a.o"},
                                           ComdatCase{oscs_same_size, oscs_same_size, 4, 4, 9215, "a.o"},
                                           ComdatCase{oscs_same_size, oscs_same_size, 4, 8, 9218, "a.o"},
                                           ComdatCase{oscs_exact_match, oscs_exact_match, 4, 4, 9216, "a.o"},
                                           ComdatCase{oscs_exact_match, oscs_exact_match, 8, 4, 9219, "a.o"},
                                           ComdatCase{oscs_largest, oscs_largest, 4, 8, 9217, "b.o"}));

// The smaller copy's own object refers to the routine through that copy's
// symbol: the reference reaches the larger copy, and the smaller one goes.
TEST_F(ExeModel, ReferencesThroughAReplacedComdatDefinitionReachTheLargerOne) {
  TObjSectionOptions comdat = code_options;
  comdat.include(oso_comdat);
  TObjData* a = object("a.o");
  TObjSection* small = section(a, ".text.x", comdat, 4);
  small->comdat_selection = oscs_largest;
  TObjSymbol* x = define(small, "x", AB_GLOBAL, 0, 4);
  TObjSection* main = section(a, ".text.main");
  define(main, "main");
  // The relocation names a.o's own symbol, which belongs to the small copy. If the collection
  // followed it directly it would keep the small section; it has to go through the image symbol,
  // which now leads to b.o.
  refer(main, x);
  TObjData* b = object("b.o");
  TObjSection* large = section(b, ".text.x", comdat, 8);
  large->comdat_selection = oscs_largest;
  define(large, "x", AB_GLOBAL, 0, 8);
  load({a, b});
  image->set_entry_name("main");
  resolve();
  order();
  lay_out();
  EXPECT_EQ(placed(".text"), (std::vector<std::string>{"a.o(.text.main)", "b.o(.text.x)"}));
}

TEST_F(ExeModel, TheSecondCopyOfAComdatGroupRefersToTheFirst) {
  TObjData* a = object("a.o");
  TObjSection* sa = section(a, ".text.g");
  // The groups of the two objects belong together because they have the same name and both are
  // marked as COMDAT.
  sa->group = a->create_section_group("grp");
  sa->group->is_comdat = true;
  define(sa, "inline_routine");
  TObjData* b = object("b.o");
  TObjSection* sb = section(b, ".text.g");
  sb->group = b->create_section_group("grp");
  sb->group->is_comdat = true;
  TObjSymbol* second = define(sb, "inline_routine");
  TObjSection* user = section(b, ".text");
  refer(user, second);
  define(user, "main");
  load({a, b});
  image->set_entry_name("main");
  resolve();
  // Unlike two plain definitions of a name, the second copy of a group is dropped without any
  // message.
  EXPECT_TRUE(testing_scanner::shown_messages.empty());
  // The copy's definition became a reference that now sees the first.
  EXPECT_EQ(second->section, sa);
  order();
  lay_out();
  // b.o's .text.g is missing although b.o itself refers to the routine: that reference was moved
  // to a.o's copy.
  EXPECT_EQ(placed(".text"), (std::vector<std::string>{"a.o(.text.g)", "b.o(.text)"}));
}

TEST_F(ExeModel, CommonSymbolsAreAllocatedOnceAtTheirLargestSize) {
  TObjData* a = object("a.o");
  common(a, "buffer", 6);
  common(a, "flag", 1);
  TObjData* b = object("b.o");
  common(b, "buffer", 20);
  // Longer than the name column of the map, so the name gets a line of its own and its size
  // follows on the next one under the columns.
  common(b, "a_common_symbol_of_length_30_xx", 2);
  TObjData* c = object("c.o");
  // A real definition of four bytes, loaded after b.o asked for eight as COMMON. The definition
  // wins in spite of its smaller size and the later load, and the difference is reported.
  define(section(c, ".data", data_options), "counter")->size = 4;
  common(b, "counter", 8);
  load({a, b, c});
  open_map();
  resolve();
  TObjSymbol* buffer = exe_symbol("buffer")->object_symbol;
  EXPECT_EQ(buffer->section, image->common_section);
  // The larger of 6 and 20. Two COMMON sizes that differ are normal and give no message.
  EXPECT_EQ(buffer->size, 20u);
  EXPECT_EQ(buffer->offset % 32, 0u);
  // buffer fills offsets 0 to 19, and flag, a single byte, follows at 20 without a gap.
  EXPECT_EQ(exe_symbol("flag")->object_symbol->offset, 20u);
  EXPECT_EQ(exe_symbol("counter")->object_symbol->object_data()->name, "c.o");
  EXPECT_TRUE(has_text("Size of common symbol counter is different, expected 8 got 4"));
  EXPECT_FALSE(has_text("Size of common symbol buffer"));
  // Every COMMON declaration now stands where the space was given.
  EXPECT_EQ(static_cast<TObjSymbol*>(b->symbols->find_by_name(shortstring("buffer")))->section, image->common_section);
  const std::vector<std::string> lines = map_lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Allocating common symbols"), 1);
  EXPECT_TRUE(contains_line(lines, "Common symbol       size              file"));
  // 0x14 is the 20 bytes given to buffer, shown with the internal object data as the file because
  // the space lies there.
  EXPECT_TRUE(contains_line(lines, "buffer              0x14            *Internal*"));
  EXPECT_TRUE(contains_line(lines, "a_common_symbol_of_length_30_xx"));
  EXPECT_TRUE(contains_line(lines, "                    0x2             *Internal*"));
}

TEST_F(ExeModel, TheEntrySymbolMustBeDefined) {
  for (const char* entry : {"_start", "main"}) {
    free_object(image);
    image = create<LinkTestImage>();
    texts.clear();
    TObjData* a = object("a.o");
    define(section(a, ".text"), "_start");
    load({a});
    // Only the name is stored here; resolve() looks for the symbol and sets entry_symbol, which
    // stays null if nothing defines the name.
    image->set_entry_name(entry);
    open_map();
    resolve();
    const bool found = std::string(entry) == "_start";
    EXPECT_EQ(image->entry_symbol != nullptr, found) << entry;
    if (found) {
      EXPECT_EQ(image->entry_symbol, exe_symbol("_start")->object_symbol);
    }
    // map_lines() also closes the map, so the next round can open the same file again.
    EXPECT_EQ(contains_line(map_lines(), std::string("Entry symbol ") + entry), found) << entry;
    EXPECT_EQ(has_text(std::string("Entrypoint ") + entry + " not defined"), !found) << entry;
  }
}

TEST_F(ExeModel, ResolutionReportsTheOpenReferencesAtEachStage) {
  TObjData* a = object("a.o");
  TObjSection* s = section(a, ".text");
  refer(s, reference(a, "from_archive"));
  refer(s, reference(a, "provided"));
  refer(s, reference(a, "nowhere"));
  auto* lib = create<LinkTestArchive>();
  lib->index = {{"from_archive", "m.o"}};
  lib->members["m.o"] = [] {
    TObjData* d = object("m.o");
    define(section(d, ".text"), "from_archive");
    return d;
  };
  load({a});
  image->provide_script_symbol("provided");
  resolve({archive(lib)});
  // The provided name is a COMMON definition of the internal object data,
  // which comes first: it never counts as open.
  EXPECT_TRUE(has_text("Number of unresolved externals in objects 2"));
  // The member m.o answers from_archive, so 2 becomes 1. The later stages have nothing for
  // nowhere, and the count stays.
  EXPECT_TRUE(has_text("Number of unresolved externals after static libraries 1"));
  EXPECT_TRUE(has_text("Number of unresolved externals after defining symbols provided by link script 1"));
  EXPECT_TRUE(has_text("Number of unresolved externals after defining COMMON symbols 1"));
  EXPECT_EQ(count_text("Undefined symbol: "), 1);
  EXPECT_TRUE(has_text("Undefined symbol: nowhere"));
  EXPECT_EQ(exe_symbol("provided")->object_symbol->object_data(), image->internal_object_data);
  // The name is still undefined; only the report is held back, and it can be called again at any
  // time after resolution.
  image->allow_undefined_symbols = true;
  texts.clear();
  image->report_undefined_symbols();
  EXPECT_FALSE(has_text("Undefined symbol: "));
}

TEST_F(ExeModel, LibraryPayloadsAnswerOnlyForTheirKind) {
  TStaticLibrary* group = TStaticLibrary::create_group();
  libraries_.push_back(group);
  // A library holds an archive, a group or object data, and asking for a payload of another kind
  // is an internal error instead of a null result.
  EXPECT_EQ(qxc_test::internal_error_of([&] { group->archive_reader(); }), 2012071501);
  EXPECT_EQ(qxc_test::internal_error_of([&] { group->object_data(); }), 2012071503);
  TStaticLibrary* shared = TStaticLibrary::create_object(object("libc.so"));
  libraries_.push_back(shared);
  EXPECT_EQ(qxc_test::internal_error_of([&] { shared->group_members(); }), 2012071502);
}

// ---------------------------------------------------------------------------
// Garbage collection.

TEST_F(ExeModel, OnlySectionsReachableFromTheRootsStay) {
  TObjData* a = object("a.o");
  TObjSection* entry = section(a, ".text.entry");
  // The root of the collection: set_entry_name() names it below, and resolution turns that name
  // into the symbol.
  define(entry, "_start");
  TObjSection* used = section(a, ".text.used");
  refer(entry, define(used, "used"));
  // A cycle nothing reachable refers to.
  TObjSection* c1 = section(a, ".text.c1");
  TObjSection* c2 = section(a, ".text.c2");
  refer(c1, define(c2, "c2"));
  refer(c2, define(c1, "c1"));
  // Referenced only from the cycle.
  TObjSection* only_from_cycle = section(a, ".text.x");
  refer(c2, define(only_from_cycle, "x"));
  TObjSectionOptions keep = data_options;
  // oso_keep makes a section a root of its own, so what it refers to stays too, as .data.k does
  // here.
  keep.include(oso_keep);
  TObjSection* kept = section(a, ".data.kept", keep);
  TObjSection* from_kept = section(a, ".data.k", data_options);
  kept->add_section_reloc(0, from_kept, RELOC_ABSOLUTE);
  // The section is marked to be kept, but it is used only for its references: .data.l stays
  // because of it, while the section itself is removed.
  TObjSection* links = section(a, ".kzr.n_links", keep);
  TObjSection* from_links = section(a, ".data.l", data_options);
  links->add_section_reloc(0, from_links, RELOC_ABSOLUTE);
  TObjSection* debug = section(a, ".debug_info", debug_options);
  // A debug section stays without keeping what it describes, so .text.dbg goes although
  // .debug_info refers to it.
  refer(debug, define(section(a, ".text.dbg"), "only_debug"));
  load({a});
  image->set_entry_name("_start");
  resolve();
  image->begin_order_pass();
  // Written out instead of calling order(), which has no line for .kzr.
  for (const char* name : {".text", ".data", ".kzr", ".debug_info"}) {
    image->start_exe_section(name);
    image->add_object_sections(std::string(name) + "*");
    image->end_exe_section();
  }
  image->end_order_pass();
  open_map();
  lay_out();
  EXPECT_EQ(placed(".text"), (std::vector<std::string>{"a.o(.text.entry)", "a.o(.text.used)"}));
  EXPECT_EQ(placed(".data"), (std::vector<std::string>{"a.o(.data.kept)", "a.o(.data.k)", "a.o(.data.l)"}));
  EXPECT_EQ(image->find_exe_section(".kzr"), nullptr);  // disabled: nothing left in it
  EXPECT_EQ(placed(".debug_info"), (std::vector<std::string>{"a.o(.debug_info)"}));
  // Removal also frees the contents, so the bytes of a removed section must not be read
  // afterwards.
  EXPECT_EQ(c1->data, nullptr);
  image->fix_up_all_relocations();
  // After this step the names from removed sections can no longer be found, while a name that is
  // in use remains.
  image->remove_dropped_exe_symbols();
  EXPECT_EQ(exe_symbol("c1"), nullptr);
  EXPECT_EQ(exe_symbol("x"), nullptr);
  ASSERT_NE(exe_symbol("used"), nullptr);
  EXPECT_TRUE(exe_symbol("used")->used);
  const std::vector<std::string> lines = map_lines();
  EXPECT_TRUE(contains_line(lines, "Removing unreferenced sections"));
  EXPECT_TRUE(contains_line(lines, "Keeping a.o(.text.entry) 1 references"));
  EXPECT_TRUE(contains_line(lines, "  References  used in a.o(.text.used)"));
  EXPECT_TRUE(contains_line(lines, "  References a.o(.data.k)"));
  EXPECT_TRUE(contains_line(lines, "Removing a.o(.text.c1)"));
  EXPECT_TRUE(contains_line(lines, "Removing a.o(.kzr.n_links)"));
}

TEST_F(ExeModel, DebugSectionsGoOnlyWhenStrippedWithoutADebugFile) {
  // Stripping removes debug sections unless a separate debug file is asked for, as they are then
  // still needed to fill that file.
  struct {
    bool strip;
    bool separate;
    bool kept;
  } cases[] = {{false, false, true}, {true, false, false}, {true, true, true}};
  for (const auto& c : cases) {
    free_object(image);
    image = create<LinkTestImage>();
    // Put back in each round, because include() adds to the switches that the round before had
    // set.
    current_settings.global_switches = saved_switches_;
    if (c.strip) current_settings.global_switches.include(cs_link_strip);
    if (c.separate) current_settings.global_switches.include(cs_link_separate_dbg_file);
    TObjData* a = object("a.o");
    section(a, ".debug_info", debug_options);
    load({a});
    resolve();
    order();
    lay_out();
    EXPECT_EQ(image->find_exe_section(".debug_info") != nullptr, c.kept) << c.strip << c.separate;
  }
}

// Virtual-table elimination: a parent table P with two entries, a child C
// overriding entry 1, and the call sites naming the entries they use.
class TableElimination : public ExeModel {
 protected:
  void SetUp() override {
    ExeModel::SetUp();
    // Without this switch the tables would be ordinary sections whose relocations keep each method
    // they name.
    current_settings.global_switches.include(cs_link_opt_vtable);
    a = object("a.o");
    // Two tables of two entries, four bytes each: P takes offsets 0 to 7 and C takes 8 to 15.
    TObjSection* tables = section(a, ".data.vmt", data_options, 16);
    define(tables, "VMT_P", AB_GLOBAL, 0, 8);
    define(tables, "VMT_C", AB_GLOBAL, 8, 8);
    // Method i fills the entry at offset 4 * i: m0 and m1 are entries 0 and 1 of P, m2 and m3 are
    // entries 0 and 1 of C.
    for (int i = 0; i < 4; ++i) {
      TObjSection* method = section(a, ".text.m" + std::to_string(i));
      refer(tables, define(method, "m" + std::to_string(i)), 4 * static_cast<std::uint64_t>(i));
    }
    // The marker names the table and then its parent after $$. P is at the top of the tree and
    // names itself as its parent.
    define(tables, "VTINHERIT_VMT_P$$VMT_P", AB_LOCAL);
    define(tables, "VTINHERIT_VMT_C$$VMT_P", AB_LOCAL);
    // The number after $$ is the index of the entry, not its offset. Markers are local because
    // each object may carry the same ones.
    for (const char* marker : {"VTENTRY_VMT_P$$0", "VTENTRY_VMT_P$$1", "VTENTRY_VMT_C$$0", "VTENTRY_VMT_C$$1"})
      define(tables, marker, AB_LOCAL);
    b = object("b.o");
    entry = section(b, ".text.main");
    define(entry, "main");
    // Reaches the section with both tables, so the tables stay; which methods stay is then up to
    // the call markers.
    refer(entry, reference(b, "VMT_P"));
  }
  void link() {
    load({a, b});
    image->set_entry_name("main");
    resolve();
    order();
    lay_out();
    // Writes the table contents, which the tests compare: an address for an entry in use, zero for
    // one that is switched off.
    image->fix_up_all_relocations();
  }
  bool kept(int method) const {
    for (const std::string& name : placed(".text"))
      if (name == "a.o(.text.m" + std::to_string(method) + ")") return true;
    return false;
  }
  TObjData* a = nullptr;
  TObjData* b = nullptr;
  TObjSection* entry = nullptr;
};

TEST_F(TableElimination, MethodsThatNoCallSiteNamesAreRemoved) {
  // main uses the table but marks no call, so no entry is in use and none of the four methods is
  // reached.
  link();
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(kept(i)) << i;
  // The switched-off entries are written as zero.
  EXPECT_EQ(qxc_test::X86ObjectFixture::section_bytes(a, ".data.vmt"), std::vector<std::uint8_t>(16, 0));
}

TEST_F(TableElimination, ACallThroughTheParentKeepsEveryOverride) {
  // Stands for a call of entry 1 through P. The object may really be a C, so entry 1 of each is
  // kept, which is m1 and m3; the entries with index 0 go.
  define(entry, "VTREF_VMT_P$$1", AB_LOCAL);
  link();
  EXPECT_FALSE(kept(0));
  EXPECT_TRUE(kept(1));
  EXPECT_FALSE(kept(2));
  EXPECT_TRUE(kept(3));
  const std::vector<std::uint8_t> tables = qxc_test::X86ObjectFixture::section_bytes(a, ".data.vmt");
  std::uint32_t m1 = 0;
  // Entry 1 of P is at offset 4. The image base is 0 in this test, so the stored value equals the
  // symbol's address.
  std::memcpy(&m1, tables.data() + 4, 4);
  EXPECT_EQ(m1, exe_symbol("m1")->object_symbol->address());
}

TEST_F(TableElimination, ACallThroughARemovedTableKeepsNothing) {
  // Nothing refers to the tables, so their section goes; the call site's
  // entry is restored but leads nowhere.
  entry->relocations->clear_all();
  define(entry, "VTREF_VMT_C$$0", AB_LOCAL);
  link();
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(kept(i)) << i;
  EXPECT_TRUE(placed(".data").empty());
}

TEST_F(TableElimination, BadMarkersAreInternalErrors) {
  // What follows $$ has to be a number. The markers are read when the collection starts, so the
  // earlier steps still run through without an error.
  define(entry, "VTREF_VMT_P$$x", AB_LOCAL);
  load({a, b});
  image->set_entry_name("main");
  resolve();
  order();
  EXPECT_EQ(qxc_test::internal_error_of([&] { image->remove_unreferenced_sections(); }), 200603317);
}

// ---------------------------------------------------------------------------
// Stabs.

// Stab entries of one input: (type, string, offset of a relocation's target
// in the given section or none).
struct StabLine {
  // Copied as it is into the type byte of the entry.
  std::uint8_t type;
  std::string text;
  TObjSection* target;
};

void write_stabs(TObjData* d, const std::vector<StabLine>& lines) {
  TObjSection* stab = d->create_section(".stab", 4, debug_options, false);
  TObjSection* strings = d->create_section(".stabstr", 1, debug_options, false);
  // The first byte of the strings is a zero, so that offset 0 can mean an entry without text.
  strings->write_zeros(1);
  tstabentry header{};
  // The first entry is a header of 12 bytes. It is left zero in the inputs; the merge writes the
  // counts into the header of the merged list.
  stab->write_data(&header, 12);
  for (const StabLine& line : lines) {
    tstabentry e{};
    e.type = line.type;
    // write_data() returns the offset at which the text was put. One byte more than the length is
    // written so that the terminating zero goes along.
    if (!line.text.empty()) e.string_offset = static_cast<std::uint32_t>(strings->write_data(line.text.c_str(), line.text.size() + 1));
    const std::uint64_t at = stab->write_data(&e, 12);
    // The address belongs in the value field, 8 bytes into the entry, so that is where the
    // relocation points.
    if (line.target != nullptr) stab->add_section_reloc(at + 8, line.target, RELOC_ABSOLUTE);
  }
}

// "type:string" of each entry after the header.
std::vector<std::string> merged_stab_strings(const std::vector<std::uint8_t>& entries,
                                             const std::vector<std::uint8_t>& text) {
  std::vector<std::string> out;
  // Starts behind the header and stops when fewer than 12 bytes are left.
  for (std::size_t at = 12; at + 12 <= entries.size(); at += 12) {
    tstabentry e;
    std::memcpy(&e, entries.data() + at, 12);
    out.push_back(std::to_string(e.type) + ":" +
                  (e.string_offset != 0 ? std::string(reinterpret_cast<const char*>(text.data()) + e.string_offset)
                                        : std::string()));
  }
  return out;
}

TEST_F(ExeModel, StabsOfRemovedCodeAreDroppedFromTheMergedList) {
  TObjData* a = object("a.o");
  TObjSection* kept = section(a, ".text.kept");
  define(kept, "_start");
  TObjSection* gone = section(a, ".text.gone");
  // Far longer than the other texts, to show that the merge does not cut a long string.
  const std::string long_name(1500, 'n');
  // From GONE:F1 up to and including the 0xE0 entry each line goes, also those without a
  // relocation. After helper:f1 just the two lines that point at the removed section go, so the
  // long text at the end stays. The expected list below shows the types in decimal, 0x24 as 36.
  write_stabs(a, {{0x64, "a.pas", nullptr},
                  {0x24, "KEPT:F1", kept},
                  {0x44, "", kept},
                  {0xE0, "", kept},
                  {0x24, "GONE:F1", gone},
                  {0x44, "", nullptr},
                  {0x80, "local:1", nullptr},
                  {0xE0, "", nullptr},
                  {0x24, "helper:f1", gone},
                  {0x44, "", gone},
                  {0x80, long_name, nullptr}});
  load({a});
  image->set_entry_name("_start");
  resolve();
  order();
  lay_out();
  EXPECT_EQ(merged_stab_strings(section_bytes(image->internal_object_data, ".stab"),
                                section_bytes(image->internal_object_data, ".stabstr")),
            (std::vector<std::string>{"100:a.pas", "36:KEPT:F1", "68:", "224:", "128:" + long_name}));
  const std::vector<std::uint8_t> stab = qxc_test::X86ObjectFixture::section_bytes(image->internal_object_data, ".stab");
  tstabentry header;
  std::memcpy(&header, stab.data(), 12);
  // The entries after the header: five of the eleven written are left. The value field holds the
  // size of the merged strings.
  EXPECT_EQ(header.description, 5);
  EXPECT_EQ(header.value, image->internal_object_data->find_section(".stabstr")->size);
  // The relocations moved with their entries.
  TObjSection* merged = image->internal_object_data->find_section(".stab");
  // Three of the entries left had a relocation: KEPT:F1 and the two after it. The first is entry
  // 2, behind the header and a.pas, so its value field is at 2 * 12 + 8 = 32.
  ASSERT_EQ(merged->relocations->item_count(), 3);
  EXPECT_EQ(static_cast<TObjRelocation*>(merged->relocations->item_at(0))->data_offset, 2u * 12 + 8);
  // The inputs' own sections are replaced by the single merged one of the internal object data.
  EXPECT_EQ(placed(".stab"), (std::vector<std::string>{"*Internal*(.stab)"}));
}

TEST_F(ExeModel, InputsWithoutStabsLeaveTheStabSectionsAlone) {
  TObjData* a = object("a.o");
  define(section(a, ".text"), "_start");
  load({a});
  image->set_entry_name("_start");
  resolve();
  order();
  lay_out();
  // With nothing to merge no empty list with a bare header is made.
  EXPECT_EQ(image->internal_object_data->find_section(".stab"), nullptr);
}

// ---------------------------------------------------------------------------
// Debug link and writing.

TEST_F(ExeModel, TheDebugLinkHoldsTheNamePaddedAndTheChecksum) {
  // The name and its terminating zero are filled up to a multiple of four, then four bytes of
  // checksum follow. "prog.dbg" takes 9, so 12 + 4 = 16; "abc.dbg" takes exactly 8, so 8 + 4 = 12;
  // "ab.dbg" takes 7, so again 8 + 4 = 12.
  struct {
    const char* name;
    std::size_t size;
  } cases[] = {{"prog.dbg", 16}, {"abc.dbg", 12}, {"ab.dbg", 12}};
  for (const auto& c : cases) {
    free_object(image);
    image = create<LinkTestImage>();
    load({});
    image->add_debug_link(shortstring(c.name), 0x11223344);
    const std::vector<std::uint8_t> bytes =
        qxc_test::X86ObjectFixture::section_bytes(image->internal_object_data, ".gnu_debuglink");
    ASSERT_EQ(bytes.size(), c.size) << c.name;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), c.name);
    // Covers the terminating zero of the name and the fill, up to the checksum.
    for (std::size_t i = std::strlen(c.name); i < c.size - 4; ++i) EXPECT_EQ(bytes[i], 0) << c.name << i;
    // The checksum is stored with its lowest byte first.
    EXPECT_EQ(bytes[c.size - 4], 0x44);
    EXPECT_EQ(bytes[c.size - 1], 0x11);
    EXPECT_EQ(image->find_exe_section(".gnu_debuglink")->alignment, 4);
  }
}

TEST_F(ExeModel, SectionsAreWrittenAtTheirFilePositions) {
  TObjData* a = object("a.o");
  TObjSection* t1 = section(a, ".text", code_options, 5, 1);
  TObjSection* t2 = section(a, ".text.b", code_options, 2, 4);
  TObjSymbol* b = define(t2, "b");
  refer(t1, b);
  section(a, ".data", data_options, 1, 1);
  refer(section(a, ".data.p", data_options, 4, 4), b);
  section(a, ".bss", bss_options, 8, 4);
  // No entry is named in this test, so without oso_keep the collection would find no root for
  // these sections.
  for (std::int32_t i = 0; i < a->sections->item_count(); ++i)
    static_cast<TObjSection*>(a->sections->item_at(i))->options.include(oso_keep);
  load({a});
  resolve();
  order();
  image->fixed_section_alignment = false;
  lay_out();
  // Must come before writing, because the section contents go to the file as they stand.
  image->fix_up_all_relocations();
  image->begin_memory_position_pass();
  // The first 0x10 bytes of the file belong to no section and are read back as zeros.
  image->current_data_position = 0x10;
  for (std::int32_t i = 0; i < image->exe_sections->item_count(); ++i)
    image->position_exe_section_memory(std::string(image->exe_sections->item_at(i)->name_text().view()));
  ASSERT_TRUE(image->write_exe_file(scratch_ + "image"));
  std::ifstream in(scratch_ + "image", std::ios::binary);
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // .text from 0x10: five bytes whose first four hold the address of b (8),
  // three bytes of fill, the two of .text.b; .data from 0x1C: its byte,
  // fill up to its pointer at 0x20.  Uninitialised data takes no room.
  std::vector<std::uint8_t> expected(0x24, 0);
  expected[0x10] = 8;
  // The fifth byte of .text lies behind the four that hold the address, so it keeps its 0x90.
  expected[0x14] = 0x90;
  expected[0x18] = expected[0x19] = 0x90;
  expected[0x1C] = 0x90;
  expected[0x20] = 8;
  EXPECT_EQ(qxc_test::hex_bytes(file), qxc_test::hex_bytes(expected));
}

TEST_F(ExeModel, NothingIsWrittenAfterErrors) {
  load({});
  count_one_error();
  // With an error counted the call does nothing and still returns true, so the result alone does
  // not tell whether a file exists.
  EXPECT_TRUE(image->write_exe_file(scratch_ + "image"));
  struct stat st;
  EXPECT_NE(::stat((scratch_ + "image").c_str(), &st), 0);
  // Without errors the file is really created, and a directory that does not exist then ends in a
  // message and an abort.
  compiler_status.error_count = 0;
  EXPECT_THROW(image->write_exe_file(scratch_ + "missing/dir/image"), ECompilerAbort);
  EXPECT_TRUE(has_text("Can't create executable "));
}

TEST_F(ExeModel, APlacementGapBeyondTheAlignmentIsAnInternalError) {
  TObjData* a = object("a.o");
  TObjSection* s1 = section(a, ".text", code_options, 4, 1);
  define(s1, "_start");
  TObjSection* s2 = section(a, ".text.b", code_options, 4, 4);
  s1->options.include(oso_keep);
  s2->options.include(oso_keep);
  load({a});
  image->set_entry_name("_start");
  resolve();
  order();
  image->fixed_section_alignment = false;
  lay_out();
  // Moves the section after its address was given: s1 ends at 4 and s2 now starts at 12. The gap
  // of 8 is more than an alignment of 4 can explain, so writing stops instead of filling it.
  s2->memory_position += 8;
  image->begin_memory_position_pass();
  image->position_exe_section_memory(".text");
  // The file is opened through the writer directly so that the step that writes the contents can
  // be run, and its error caught, on its own.
  ASSERT_TRUE(image->writer->create_file(scratch_ + "image"));
  EXPECT_EQ(qxc_test::internal_error_of([&] { image->write_exe_section_contents(); }), 200602251);
  // The internal error left the file open.
  image->writer->close_file();
}

// ---------------------------------------------------------------------------
// Memory map.

TEST_F(ExeModel, TheMemoryMapListsSectionsAndTheirSymbols) {
  TObjData* a = object("a.o");
  TObjSection* t = section(a, ".text", code_options, 0x10, 4);
  TObjSection* t2 = section(a, ".text_with_a_long_name", code_options, 0x20, 16);
  define(t, "_start");
  // Sorted by address, the later section's symbol comes first at 0x10; the
  // listing of .text still takes its own symbol at its end.
  define(t2, "second");
  // Offset 0x10 is the end of .text and also the start of the next section, so at_end and second
  // have the same address and the listing must tell them apart by their section.
  define(t, "at_end", AB_GLOBAL, 0x10);
  // Undefined names stand at address 0 and are not listed.
  reference(a, "weak_thing", AB_WEAK_EXTERNAL);
  t2->options.include(oso_keep);
  load({a});
  image->set_entry_name("_start");
  resolve();
  order();
  lay_out();
  // Set after the layout: addresses stay relative to the image, and the map adds the base when it
  // prints them.
  image->image_base = 0x400000;
  // Opened this late so that the file holds the memory map alone and can be compared as a whole.
  open_map();
  image->print_memory_map();
  const std::vector<std::string> lines = map_lines();
  std::ostringstream all;
  for (const std::string& l : lines) all << l << "\n";
  EXPECT_EQ(all.str(),
            "\n"
            "Memory map (ImageBase=0x0000000000400000)\n"
            "\n"
            ".text           0x0000000000400000      0x30\n"
            " .text          0x0000000000400000      0x10 a.o\n"
            "                0x0000000000400000        _start\n"
            "                0x0000000000400010        at_end\n"
            " .text_with_a_long_name\n"
            "                0x0000000000400010      0x20 a.o\n"
            "                0x0000000000400010        second\n");
}

TEST_F(ExeModel, MapColumnsFollowTheirValues) {
  EXPECT_EQ(map_hex_text(0), shortstring("0x0"));
  EXPECT_EQ(map_hex_text(255), shortstring("0xff"));
  EXPECT_EQ(pad_left_short(shortstring("ab"), 4), shortstring("  ab"));
  // Text that is already wider than the column is returned whole, not cut.
  EXPECT_EQ(pad_left_short(shortstring("abcde"), 4), shortstring("abcde"));
  open_map();
  // With a base of 0 the heading leaves out the part about the image base.
  exemap->add_memory_map_header(0);
  EXPECT_EQ(map_lines(), (std::vector<std::string>{"", "Memory map", ""}));
}

}  // namespace
}  // namespace qxc

#endif
