// ELF executables and shared objects of the internal linker (i386 build):
// hand-built objects linked through the image passes in the driver's order,
// checked with readelf and run natively, static and against the system's C
// library.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "formats/cpuelf.h"
#include "output/ogelf.h"
#include "output/owbase.h"
#include "test_support.h"
#include "x86_object_fixture.h"

namespace qxc {
namespace {

using qxc_test::run_command;

const char* const c_library = "/usr/lib32/libc.so.6";
const char* const math_library = "/usr/lib32/libm.so.6";
const char* const dynamic_linker = "/lib/ld-linux.so.2";

bool have_readelf() { return run_command("command -v readelf").exit_code == 0; }
// Both files are needed: link() reads the library to resolve imports, and the finished program
// names the dynamic linker as its interpreter, so it could not start without it.
bool have_c_library() { return std::filesystem::exists(c_library) && std::filesystem::exists(dynamic_linker); }

// Binary mode keeps the bytes as they are on disk, which the comparison of two images relies on. A
// file that cannot be opened gives an empty string and no error.
std::string elf_exe_file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The guard keeps the copy inside the vector: with 32 bytes, offset 28 is the last one read, and
// offset 29 gives 0. memcpy avoids an unaligned access, needed because instruction operands start
// at offsets such as 18 and 23.
std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  std::uint32_t v = 0;
  if (offset + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

std::string elf_exe_name_of(const TKZHashObject* object) { return std::string(object->name_text().view()); }

// Rewinds the section's stream first, since writing and relocating leave it at some other
// position, and leaves it after the bytes read. A section without a data stream comes back as
// zeros of its full size.
std::vector<std::uint8_t> contents(const TObjSection* section) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(section->size));
  if (section->data != nullptr && !bytes.empty()) {
    section->data->seek_to(0);
    section->data->read_bytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  }
  return bytes;
}

// One program header line of `readelf -lW`.
struct tprogramheader {
  std::string type;
  std::uint64_t offset = 0, address = 0, file_size = 0, memory_size = 0;
};

// The link plan: what the script of the target's linker would give.
struct tlinkplan {
  bool shared = false;
  // Names handed to the image as its exports. They must match symbols the test defines, as in the
  // shared object tests, which look them up in the result.
  std::vector<std::string> exported;
  // Shared objects read in advance, with their as-needed flag.
  std::vector<std::pair<std::string, bool>> shared_objects;
  bool separate_debug = false;
};

// Tests build objects with object(), section(), put() and reloc(), then call link(), which hands
// them to a new image in `out`. The objects and sections stay readable through that image until
// the next link() or TearDown, so tests can inspect relocated contents after linking.
class ElfImages : public qxc_test::X86ObjectFixture {
 protected:
  void SetUp() override {
    X86ObjectFixture::SetUp();
    saved_switches_ = current_settings.global_switches;
    // Takes out the switches that would change the shape of the image, so the expected headers do
    // not depend on earlier settings. A test that wants one includes it again before it calls
    // link().
    current_settings.global_switches -= tglobalswitches{cs_link_staticflag, cs_link_strip, cs_link_separate_dbg_file,
                                                        cs_link_opt_vtable, cs_link_map};
  }
  void TearDown() override {
    // The image goes before the libraries because it refers to their symbols. Objects still
    // pending here were never handed to an image, so nothing else frees them.
    free_object(out);
    free_object(libraries_);
    for (TObjData* d : pending_) free_object(d);
    current_settings.global_switches = saved_switches_;
    X86ObjectFixture::TearDown();
  }

  // A hand-built input object.
  TElfObjData* object(const std::string& name) {
    auto* d = create<TElfObjData>(name);
    // Registered at once, so the object is freed by TearDown if the test stops before link(), and
    // is linked in order of creation otherwise.
    pending_.push_back(d);
    return d;
  }
  // The new section also becomes the current one, so the put(), reloc() and define_symbol_here()
  // calls that follow land in it. Creating a second section therefore redirects later writes until
  // set_current_section() is called.
  static TObjSection* section(TObjData* d, const std::string& name, TObjSectionOptions options, std::int32_t align) {
    TObjSection* s = d->create_section(name, align, options, true);
    d->set_current_section(s);
    return s;
  }
  static void put(TObjData* d, std::initializer_list<std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes) d->write_bytes(&b, 1);
  }
  // Writes a four-byte field at the current position together with its relocation; `value` is the
  // addend. The target may be defined later or not at all in this object, as with "value" in
  // add_static_program() and "_exit" in add_c_library_program().
  static void reloc(TObjData* d, const std::string& target, TObjRelocationType type, std::int64_t value = 0) {
    d->write_relocated_value(value, 4, d->find_or_create_symbol(target), type);
  }
  static TObjSectionOptions code() { return {oso_Data, oso_load, oso_executable}; }
  static TObjSectionOptions data() { return {oso_Data, oso_load, oso_write}; }

  // exit(status) through the system call; status is in EBX.
  static void exit_through_ebx(TObjData* d) { put(d, {0xB8, 0x01, 0x00, 0x00, 0x00, 0xCD, 0x80}); }

  // Links the pending objects in the order the linker driver takes the
  // image through its passes; the output path, or "" when errors were
  // counted.
  std::string link(const std::string& name, const tlinkplan& plan = {}) {
    // A test may link several times in a loop, so the previous image and then its libraries are
    // released first. Pointers into the earlier image, such as sections kept by the test, are not
    // valid after this.
    free_object(out);
    free_object(libraries_);
    out = static_cast<TElfExeOutput*>(TElfExeOutput386_record.construct());
    out->interpreter = dynamic_linker;
    out->begin_load_pass();
    if (plan.shared) {
      out->set_shared_library();
      // The suffix is added to the name given, while the file itself is written under the bare
      // name. For link("librel.so") the file is librel.so and the recorded soname is librel.so.so,
      // as the test of relative records expects.
      out->shared_library_name = scratch_ + name + ".so";
    } else {
      out->set_entry_name("_start");
    }
    for (TObjData* d : pending_) out->add_object_data(d);
    // The image owns the objects from here on. The list is emptied without freeing them, so that
    // TearDown does not free them twice and the next link() starts with no inputs.
    pending_.clear();
    out->exported_names = plan.exported;
    // The shared objects live as long as the image that refers to them.
    libraries_ = create<TKZObjectList>(true);
    TKZObjectList* libraries = libraries_;
    for (const auto& [path, as_needed] : plan.shared_objects) {
      // Reader and input serve only to load the file and are freed at once; the object data they
      // produce lives on inside the library entry. A file that yields no data has already failed
      // an expectation and is left out of the list.
      auto* reader = create<tobjectreader>();
      EXPECT_TRUE(reader->open_file(path)) << path;
      auto* input = create<TElfObjInput>();
      TObjData* shared = nullptr;
      EXPECT_TRUE(input->read_object_data(reader, shared)) << path;
      free_object(input);
      free_object(reader);
      if (shared == nullptr) continue;
      TStaticLibrary* library = TStaticLibrary::create_object(shared);
      // The flag decides whether a library that resolves nothing is still listed as needed by the
      // image.
      library->as_needed = as_needed;
      libraries->append(library);
    }
    // Resolution must see the libraries before imports can be made for the symbols found there,
    // and undefined symbols are reported last, once the names supplied by a shared object have
    // been dealt with.
    out->resolve_symbols(libraries);
    out->generate_library_imports(nullptr);
    out->report_undefined_symbols();
    // The list is walked once for ordering and again for each position pass, so the sequence here
    // is the sequence in the image. The places matter: .tdata and .tbss are neighbours so that one
    // TLS segment can cover both, and .dynbss is taken into .bss ahead of the ordinary zero data.
    // Sections matching no pattern are the orphans.
    const std::vector<std::pair<std::string, std::vector<std::string>>> script = {
        {".interp", {".interp"}},
        {".note", {".note*"}},
        {".hash", {".hash"}},
        {".dynsym", {".dynsym"}},
        {".dynstr", {".dynstr"}},
        {".gnu.version", {".gnu.version"}},
        {".gnu.version_d", {".gnu.version_d"}},
        {".gnu.version_r", {".gnu.version_r"}},
        {".rel.dyn", {".rel.dyn"}},
        {".rel.plt", {".rel.plt", ".rel.iplt"}},
        {".plt", {".plt"}},
        {".text", {".text*"}},
        {".rodata", {".rodata*"}},
        {".tdata", {".tdata", ".tdata.*"}},
        {".tbss", {".tbss", ".tbss.*"}},
        {".dynamic", {".dynamic"}},
        {".got", {".got"}},
        {".got.plt", {".got.plt"}},
        {".data", {".data*"}},
        {".bss", {".dynbss", ".bss*"}},
        {".debug_info", {".debug_info"}},
    };
    if (current_error_count() == 0) {
      out->begin_order_pass();
      for (const auto& [exe_section, patterns] : script) {
        out->start_exe_section(exe_section);
        for (const std::string& pattern : patterns) out->add_object_sections(pattern);
        out->end_exe_section();
      }
      out->end_order_pass();
    }
    // Also reached when the order pass was skipped because of errors in loading or resolving, so
    // both cases end here with an empty path and no file written.
    if (current_error_count() != 0) return "";
    // Drops input sections that nothing kept refers to. Tests whose sections must survive without
    // a reference from _start therefore add a table marked oso_keep that points at them.
    out->remove_unreferenced_sections();
    out->merge_stabs();
    out->disable_empty_sections();
    out->finish_section_layout();
    if (current_error_count() != 0) return "";
    // Kept as a lambda because a link with a separate debug file needs it twice: the set of
    // sections changes between the two files.
    const auto address_pass = [&] {
      out->begin_data_position_pass();
      for (const auto& entry : script) out->position_exe_section_data(entry.first);
    };
    const auto file_pass_and_write = [&](const std::string& path) {
      out->begin_memory_position_pass();
      for (const auto& entry : script) out->position_exe_section_memory(entry.first);
      return out->write_exe_file(path);
    };
    address_pass();
    // Runs once, after the first positioning and before any file is written, so the debug file and
    // the executable are both written from contents that are already relocated.
    out->fix_up_all_relocations();
    if (current_error_count() != 0) return "";
    out->remove_dropped_exe_symbols();
    const std::string path = scratch_ + name;
    // The image is written twice from the same state. The debug-only file goes first, while the
    // debug sections still exist; then they are removed, the link section is added, and positions
    // are computed anew for the executable. Swapping the steps would leave nothing to put in the
    // .dbg file.
    if (plan.separate_debug) {
      out->write_mode = ewm_dbgonly;
      EXPECT_TRUE(file_pass_and_write(path + ".dbg"));
      out->write_mode = ewm_exeonly;
      out->remove_debug_exe_sections();
      // The link holds the bare file name without the scratch directory, although the file itself
      // is written beside the executable under its full path.
      out->add_debug_link(shortstring(name + ".dbg"), 0x12345678);
      address_pass();
    }
    EXPECT_TRUE(file_pass_and_write(path));
    // The driver's part: an executable gets its mode.
    if (!plan.shared && std::filesystem::exists(path)) std::filesystem::permissions(path, std::filesystem::perms(0755));
    // Errors counted while writing are caught here too, so a path that is not empty means the
    // whole link went through without an error.
    return current_error_count() == 0 ? path : "";
  }

  // Error output is merged into the result, so when an expectation prints the text, readelf's own
  // complaints show up with it.
  static std::string readelf(const std::string& options, const std::string& path) {
    return run_command("readelf -W " + options + " " + path + " 2>&1").output;
  }
  // readelf has nothing to say against the headers and tables.
  static void expect_readelf_clean(const std::string& path) {
    // The order of the redirections matters: standard error is first tied to the captured output,
    // and only then is standard output discarded. The other way round both would be discarded and
    // the check would pass whatever readelf said.
    const qxc_test::tcommandrun run = run_command("readelf -W -lSdr " + path + " 2>&1 >/dev/null");
    EXPECT_EQ(run.output, "") << path;
  }
  // Reads the table between its title line and the blank line or the section mapping after it. The
  // line naming the interpreter sits inside the table under INTERP and is skipped, as it has no
  // numeric columns.
  static std::vector<tprogramheader> program_headers(const std::string& path) {
    std::vector<tprogramheader> result;
    std::istringstream in(readelf("-l", path));
    bool table = false;
    for (std::string line; std::getline(in, line);) {
      if (line.find("Type ") != std::string::npos && line.find("Offset") != std::string::npos) {
        table = true;
        continue;
      }
      if (!table) continue;
      if (line.empty() || line.find("Section to Segment") != std::string::npos) break;
      if (line.find("[Requesting") != std::string::npos) continue;
      std::istringstream fields(line);
      tprogramheader h;
      std::string offset, address, physical, file_size, memory_size;
      // The columns are read by position, so the physical address is taken only to step over it. A
      // line "LOAD 0x001000 0x08049000 0x08049000 0x00010 0x00014" gives offset 0x1000, address
      // 0x08049000, file size 0x10 and memory size 0x14.
      fields >> h.type >> offset >> address >> physical >> file_size >> memory_size;
      h.offset = std::stoull(offset, nullptr, 16);
      h.address = std::stoull(address, nullptr, 16);
      h.file_size = std::stoull(file_size, nullptr, 16);
      h.memory_size = std::stoull(memory_size, nullptr, 16);
      result.push_back(h);
    }
    return result;
  }
  static std::vector<std::string> types_of(const std::vector<tprogramheader>& headers) {
    std::vector<std::string> types;
    for (const tprogramheader& h : headers) types.push_back(h.type);
    return types;
  }
  // Every loadable segment's address agrees with its file offset modulo the
  // page size.
  static void expect_congruent_segments(const std::vector<tprogramheader>& headers) {
    // The loader maps whole pages, so a segment at address 0x08049010 must lie at an offset such
    // as 0x1010: both leave 0x010. Other header types are not mapped by themselves and are passed
    // over.
    for (const tprogramheader& h : headers) {
      if (h.type == "LOAD") {
        EXPECT_EQ(h.address % 0x1000, h.offset % 0x1000) << std::hex << h.address;
      }
    }
  }
  // Null when the image has no such section, which the static test uses to show that .interp and
  // .dynamic are absent.
  TElfExeSection* exe_section(const std::string& name) const {
    return static_cast<TElfExeSection*>(out->find_exe_section(name));
  }
  // Gives 0 when the name is unknown or has no object symbol behind it, so a missing symbol shows
  // up as a wrong address and not as a crash.
  std::uint64_t symbol_address(const std::string& name) const {
    auto* symbol = static_cast<TExeSymbol*>(out->exe_symbols->find_by_name(shortstring(name)));
    return symbol != nullptr && symbol->object_symbol != nullptr ? symbol->object_symbol->address() : 0;
  }

  // A program whose _start exits with the value of a data word (42),
  // which it reads through an absolute address.
  void add_static_program() {
    // Exit status 42 shows several things at once: the entry point was found, the absolute field
    // was relocated, and the data segment was mapped with its contents. Other tests add this
    // program to check that their image still runs.
    TElfObjData* d = object("prog.o");
    section(d, ".text", code(), 16);
    d->define_symbol_here("_start", AB_GLOBAL, AT_FUNCTION);
    put(d, {0x8B, 0x1D});  // mov ebx, [value]
    reloc(d, "value", RELOC_ABSOLUTE);
    exit_through_ebx(d);
    section(d, ".data", data(), 4);
    d->define_symbol_here("value", AB_GLOBAL, AT_DATA);
    put(d, {42, 0, 0, 0});
  }
  // A program that calls the C library's _exit(42).
  void add_c_library_program() {
    TElfObjData* d = object("cprog.o");
    section(d, ".text", code(), 16);
    d->define_symbol_here("_start", AB_GLOBAL, AT_FUNCTION);
    put(d, {0x6A, 42, 0xE8});  // push 42; call _exit
    reloc(d, "_exit", RELOC_RELATIVE);
    // A hlt, which is privileged and faults in user mode. _exit does not return, so reaching it
    // means the call went wrong, and the program dies instead of running on into whatever follows.
    put(d, {0xF4});
  }

  TElfExeOutput* out = nullptr;

 private:
  std::vector<TObjData*> pending_;
  TKZObjectList* libraries_ = nullptr;
  tglobalswitches saved_switches_;
};

// Without writable data the second LOAD segment disappears, while GNU_STACK stays in both rows. No
// shared object is given, so the image must also have neither an interpreter nor a dynamic
// section.
TEST_F(ElfImages, AStaticProgramHasItsLoadSegmentsAndTheStackOnlyAndRuns) {
  if (!have_readelf()) GTEST_SKIP() << "no readelf";
  const struct {
    const char* what;
    bool with_data;
    std::vector<std::string> headers;
  } rows[] = {{"code and data", true, {"LOAD", "LOAD", "GNU_STACK"}},
              {"code alone", false, {"LOAD", "GNU_STACK"}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.with_data) {
      add_static_program();
    } else {
      TElfObjData* d = object("code.o");
      section(d, ".text", code(), 16);
      d->define_symbol_here("_start", AB_GLOBAL, AT_FUNCTION);
      put(d, {0xBB, 42, 0, 0, 0});  // mov ebx, 42
      exit_through_ebx(d);
    }
    const std::string path = link(row.with_data ? "static" : "codeonly");
    ASSERT_NE(path, "") << message_numbers();
    expect_readelf_clean(path);
    const std::vector<tprogramheader> headers = program_headers(path);
    EXPECT_EQ(types_of(headers), row.headers);
    expect_congruent_segments(headers);
    EXPECT_EQ(exe_section(".interp"), nullptr);
    EXPECT_EQ(exe_section(".dynamic"), nullptr);
    EXPECT_NE(readelf("-h", path).find("EXEC (Executable file)"), std::string::npos);
    EXPECT_EQ(run_command(path).exit_code, 42);
  }
  // The same inputs give the same bytes.
  const std::string first = elf_exe_file_bytes(scratch_ + "static");
  add_static_program();
  // The second link uses a different output name on purpose: equal bytes then also show that the
  // name of the file does not find its way into the image.
  ASSERT_NE(link("static2"), "");
  EXPECT_EQ(elf_exe_file_bytes(scratch_ + "static2"), first);
}

TEST_F(ElfImages, AProgramCallsTheCLibraryThroughItsPltAndRuns) {
  if (!have_readelf() || !have_c_library()) GTEST_SKIP() << "no i386 C library or dynamic linker";
  add_c_library_program();
  tlinkplan plan;
  plan.shared_objects = {{c_library, false}};
  const std::string path = link("dynamic", plan);
  ASSERT_NE(path, "") << message_numbers();
  expect_readelf_clean(path);
  const std::vector<tprogramheader> headers = program_headers(path);
  EXPECT_EQ(types_of(headers),
            (std::vector<std::string>{"PHDR", "INTERP", "LOAD", "LOAD", "DYNAMIC", "GNU_STACK"}));
  expect_congruent_segments(headers);
  EXPECT_NE(readelf("-d", path).find("Shared library: [libc.so.6]"), std::string::npos);
  // The first entry pushes the table's second word and jumps through its
  // third; the routine's entry jumps through its slot, pushes its record's
  // offset and jumps back to the first entry.
  const std::uint32_t got_plt = static_cast<std::uint32_t>(exe_section(".got.plt")->memory_position);
  const std::uint32_t plt = static_cast<std::uint32_t>(exe_section(".plt")->memory_position);
  const std::vector<std::uint8_t> entries = contents(out->plt_section);
  // Two entries of 16 bytes: the common first one and one for _exit, the only routine imported.
  ASSERT_EQ(entries.size(), 32u);
  const std::vector<std::uint8_t> first(entries.begin(), entries.begin() + 16);
  EXPECT_EQ(qxc_test::hex_bytes({first[0], first[1], first[6], first[7], first[12], first[13], first[14], first[15]}),
            "FF 35 FF 25 90 90 90 90");
  // The first three words of .got.plt are reserved by the i386 convention, at offsets 0, 4 and 8.
  // The slot of the first routine therefore lies at offset 12, which the checks below use.
  EXPECT_EQ(u32_at(first, 2), got_plt + 4);
  EXPECT_EQ(u32_at(first, 8), got_plt + 8);
  EXPECT_EQ(entries[16], 0xFF);
  EXPECT_EQ(entries[17], 0x25);
  EXPECT_EQ(u32_at(entries, 18), got_plt + 12);
  EXPECT_EQ(entries[22], 0x68);
  // The pushed number is a byte offset into the .rel.plt records, not an index; it is 0 because
  // this is the first record.
  EXPECT_EQ(u32_at(entries, 23), 0u);
  EXPECT_EQ(entries[27], 0xE9);
  // The displacement counts from the end of the jump, which is byte 32 of the table. Reaching byte
  // 0 takes -32, stored as 0xFFFFFFE0, and the unsigned sum wraps round to plt.
  EXPECT_EQ(plt + 32 + u32_at(entries, 28), plt);  // the jump lands on the first entry
  // The slot leads to the push until the routine is bound.
  EXPECT_EQ(u32_at(contents(out->got_plt_section), 12), plt + 16 + 6);
  const std::string relocations = readelf("-r", path);
  EXPECT_NE(relocations.find("R_386_JUMP_SLOT"), std::string::npos) << relocations;
  char slot[16];
  // readelf prints record offsets as eight lower-case hex digits, so the slot's address is
  // formatted the same way before it is searched for.
  std::snprintf(slot, sizeof slot, "%08x", got_plt + 12);
  EXPECT_NE(relocations.find(slot), std::string::npos) << relocations;
  EXPECT_EQ(run_command(path).exit_code, 42);
}

TEST_F(ElfImages, ASharedObjectResolvingNothingIsNeededUnlessNamedAsNeeded) {
  if (!have_readelf() || !have_c_library() || !std::filesystem::exists(math_library))
    GTEST_SKIP() << "no i386 C and math libraries";
  const struct {
    bool as_needed;
    bool needed;
  } rows[] = {{true, false}, {false, true}};
  for (const auto& row : rows) {
    add_c_library_program();
    tlinkplan plan;
    // The program uses nothing but _exit, so the math library resolves no symbol and its flag
    // alone decides whether it is listed. The C library is needed in both rows.
    plan.shared_objects = {{math_library, row.as_needed}, {c_library, false}};
    const std::string path = link(row.as_needed ? "as_needed" : "always", plan);
    ASSERT_NE(path, "") << message_numbers();
    const std::string dynamic = readelf("-d", path);
    EXPECT_EQ(dynamic.find("[libm.so.6]") != std::string::npos, row.needed) << dynamic;
    EXPECT_NE(dynamic.find("[libc.so.6]"), std::string::npos);
    EXPECT_EQ(run_command(path).exit_code, 42);
  }
}

TEST_F(ElfImages, TheHashTableIsSizedByTheDynamicSymbols) {
  if (!have_readelf()) GTEST_SKIP() << "no readelf";
  const struct {
    int symbols;
    // The chain count is the number of dynamic symbols including the null symbol at index 0, hence
    // 4 for three routines and 17 for sixteen.
    std::uint32_t buckets, chains;
  } rows[] = {{3, 3, 4}, {16, 17, 17}};
  for (const auto& row : rows) {
    TElfObjData* d = object("lib.o");
    section(d, ".text", code(), 16);
    tlinkplan plan;
    plan.shared = true;
    for (int i = 0; i < row.symbols; ++i) {
      const std::string name = "routine" + std::to_string(i);
      d->define_symbol_here(name, AB_GLOBAL, AT_FUNCTION);
      // One ret for each routine gives the symbols distinct addresses one byte apart.
      put(d, {0xC3});
      plan.exported.push_back(name);
    }
    const std::string path = link("lib" + std::to_string(row.symbols) + ".so", plan);
    ASSERT_NE(path, "") << message_numbers();
    expect_readelf_clean(path);
    const std::vector<std::uint8_t> hash = contents(out->hash_section);
    EXPECT_EQ(u32_at(hash, 0), row.buckets);
    EXPECT_EQ(u32_at(hash, 4), row.chains);
    // The table is two header words, then the buckets, then the chains, four bytes each: 4 * (2 +
    // 3 + 4) = 36 bytes for the first row and 4 * (2 + 17 + 17) = 144 for the second.
    EXPECT_EQ(hash.size(), 4u * (2 + row.buckets + row.chains));
    // Every exported name is found through the table by the dynamic linker's
    // lookup.
    const std::string symbols = readelf("--dyn-syms --use-dynamic", path);
    for (const std::string& name : plan.exported) {
      EXPECT_NE(symbols.find(name), std::string::npos) << name;
    }
    EXPECT_NE(readelf("-h", path).find("DYN (Shared object file)"), std::string::npos);
  }
}

TEST_F(ElfImages, ASharedObjectRelocatesItsOwnAddressesThroughRelativeRecords) {
  if (!have_readelf()) GTEST_SKIP() << "no readelf";
  TElfObjData* d = object("lib.o");
  section(d, ".text", code(), 16);
  d->define_symbol_here("answer", AB_GLOBAL, AT_FUNCTION);
  put(d, {0xB8, 42, 0, 0, 0, 0xC3});
  // The section ends up with three words: the exported one at offset 0, local_word at 4, and at 8
  // the address of local_word, which is the field that needs a record.
  TObjSection* table = section(d, ".data", data(), 4);
  d->define_symbol_here("table", AB_GLOBAL, AT_DATA);
  put(d, {0, 0, 0, 0});
  TObjSymbol* local = d->define_symbol_here("local_word", AB_LOCAL, AT_DATA);
  put(d, {7, 0, 0, 0});
  d->set_current_section(table);
  // A second word of the table: the local word's address.
  d->write_relocated_value(0, 4, local, RELOC_ABSOLUTE);
  tlinkplan plan;
  plan.shared = true;
  plan.exported = {"answer", "table"};
  const std::string path = link("librel.so", plan);
  ASSERT_NE(path, "") << message_numbers();
  expect_readelf_clean(path);
  const std::uint64_t table_address = symbol_address("table");
  const std::vector<std::uint8_t> words = contents(table);
  // i386 records carry no addend of their own, so the field must already hold the address for a
  // load base of zero; the dynamic linker then adds the actual base to it.
  EXPECT_EQ(u32_at(words, 8), table_address + 4);  // the final address of the local word
  char place[16];
  std::snprintf(place, sizeof place, "%08llx", static_cast<unsigned long long>(table_address + 8));
  std::istringstream in(readelf("-r", path));
  bool relative = false;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(place, 0) == 0) relative = line.find("R_386_RELATIVE") != std::string::npos;
  EXPECT_TRUE(relative) << readelf("-r", path);
  EXPECT_NE(readelf("-d", path).find("Library soname: [librel.so.so]"), std::string::npos);
}

TEST_F(ElfImages, TwoGotReferencesToOneSymbolShareItsSlot) {
  if (!have_readelf()) GTEST_SKIP() << "no readelf";
  // GOT32X (of other assemblers' objects) is a GOT32 that may be relaxed.
  const struct {
    const char* what;
    std::uint32_t raw_type;  // 0: the model's GOT32
  } rows[] = {{"GOT32", 0}, {"GOT32X", R_386_GOT32X}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TElfObjData* d = object("lib.o");
    TObjSection* text = section(d, ".text", code(), 16);
    d->define_symbol_here("bump", AB_GLOBAL, AT_FUNCTION);
    // call 1f; 1: pop ebx; add ebx, _GLOBAL_OFFSET_TABLE_+[.-1b]
    put(d, {0xE8, 0, 0, 0, 0, 0x5B, 0x81, 0xC3});
    // The addend makes up for the distance between the field and the label: pop ebx is at offset
    // 5, the field at offset 8, and 8 - 5 = 3. The value is table + 3 - field address, and adding
    // the popped address of offset 5 leaves exactly the table's address in ebx.
    reloc(d, "_GLOBAL_OFFSET_TABLE_", RELOC_GOTPC, 3);
    for (const std::uint8_t opcode : {0x83, 0x8B}) {  // mov eax/ecx, counter@GOT(ebx)
      put(d, {0x8B, opcode});
      if (row.raw_type == 0) {
        reloc(d, "counter", RELOC_GOT32);
      } else {
        // The raw record takes the section's current size as its place, so it must be appended
        // before the four zero bytes that form the field are written.
        text->relocations->append(TObjRelocation::create_raw(text->size, d->find_or_create_symbol("counter"), row.raw_type));
        put(d, {0, 0, 0, 0});
      }
    }
    put(d, {0xC3});
    section(d, ".data", data(), 4);
    d->define_symbol_here("counter", AB_GLOBAL, AT_DATA)->size = 4;
    put(d, {0, 0, 0, 0});
    tlinkplan plan;
    plan.shared = true;
    plan.exported = {"bump", "counter"};
    const std::string path = link("libgot.so", plan);
    ASSERT_NE(path, "") << message_numbers();
    expect_readelf_clean(path);
    // One four-byte slot, although two instructions load from it; a slot for each reference would
    // make this 8.
    EXPECT_EQ(out->got_section->size, 4u);
    const std::string relocations = readelf("-r", path);
    std::size_t glob_dat = 0;
    for (std::size_t p = relocations.find("R_386_GLOB_DAT"); p != std::string::npos;
         p = relocations.find("R_386_GLOB_DAT", p + 1))
      ++glob_dat;
    EXPECT_EQ(glob_dat, 1u) << relocations;
    // Both loads name the one slot, relative to the table's address.
    const std::vector<std::uint8_t> bytes = contents(text);
    // If the slot lies below the table's address, the subtraction wraps to the 32-bit form of the
    // negative offset, which is what the instruction field holds.
    const std::uint32_t slot =
        static_cast<std::uint32_t>(out->got_section->memory_position - symbol_address("_GLOBAL_OFFSET_TABLE_"));
    // The first twelve bytes set up ebx. Each load is a two-byte opcode and a four-byte field,
    // which puts the fields at 14 and 20.
    EXPECT_EQ(u32_at(bytes, 14), slot);
    EXPECT_EQ(u32_at(bytes, 20), slot);
  }
}

TEST_F(ElfImages, ADebugReferenceToARemovedSectionBecomesZero) {
  if (!have_readelf()) GTEST_SKIP() << "no readelf";
  add_static_program();
  TElfObjData* d = object("unused.o");
  section(d, ".text.unused", code(), 16);
  d->define_symbol_here("unused_routine", AB_GLOBAL, AT_FUNCTION);
  put(d, {0xC3});
  TObjSection* info = section(d, ".debug_info", {oso_Data, oso_debug}, 1);
  put(d, {0xAA, 0xAA, 0xAA, 0xAA});
  // The only reference to the routine comes from debug information, which must not keep the code
  // section alive. The field sits at offset 4, behind four marker bytes that show the neighbouring
  // contents are left alone.
  reloc(d, "unused_routine", RELOC_ABSOLUTE);
  const std::string path = link("debugref");
  ASSERT_NE(path, "") << message_numbers();
  EXPECT_EQ(u32_at(contents(info), 4), 0u);
  EXPECT_EQ(u32_at(contents(info), 0), 0xAAAAAAAAu);
  EXPECT_EQ(readelf("-s", path).find("unused_routine"), std::string::npos);
  EXPECT_EQ(run_command(path).exit_code, 42);
}

TEST_F(ElfImages, ThreadLocalZeroDataTakesNoRoomInTheImage) {
  if (!have_readelf()) GTEST_SKIP() << "no readelf";
  add_static_program();
  TElfObjData* d = object("tls.o");
  auto* tdata = static_cast<TElfObjSection*>(section(d, ".tdata", data(), 4));
  // The options passed to section() say nothing about thread-local storage, so the ELF flag is set
  // by hand on both sections; the TLS segment is expected to cover them.
  tdata->section_flags |= SHF_TLS;
  put(d, {1, 2, 3, 4});
  auto* tbss = static_cast<TElfObjSection*>(section(d, ".tbss", {oso_load, oso_write}, 4));
  tbss->section_flags |= SHF_TLS;
  // The section was created without oso_Data, so this only raises its size and no bytes are
  // stored.
  d->alloc(0x400);
  // A kept table refers to both, so that they stay.
  TObjSection* refs = section(d, ".data.refs", data(), 4);
  put(d, {0, 0, 0, 0, 0, 0, 0, 0});
  refs->relocations->append(TObjRelocation::create_for_section(0, tdata, RELOC_ABSOLUTE));
  refs->relocations->append(TObjRelocation::create_for_section(4, tbss, RELOC_ABSOLUTE));
  refs->set_options({oso_keep});
  const std::string path = link("tls");
  ASSERT_NE(path, "") << message_numbers();
  expect_readelf_clean(path);
  const TElfExeSection* tbss_out = exe_section(".tbss");
  const TElfExeSection* data_out = exe_section(".data");
  ASSERT_NE(tbss_out, nullptr);
  ASSERT_NE(data_out, nullptr);
  EXPECT_EQ(tbss_out->size, 0x400u);
  // What follows the .tbss starts below its end, in memory and in the file.
  EXPECT_LT(data_out->memory_position, tbss_out->memory_position + 0x400);
  EXPECT_LT(data_out->data_position, tbss_out->data_position + 0x400);
  const std::vector<tprogramheader> headers = program_headers(path);
  bool tls = false;
  for (const tprogramheader& h : headers) {
    if (h.type == "TLS") {
      tls = true;
      EXPECT_EQ(h.file_size, 4u);
      // Four bytes of .tdata plus 0x400 of .tbss. The file size above counts .tdata alone.
      EXPECT_EQ(h.memory_size, 0x404u);
    }
  }
  EXPECT_TRUE(tls);
  expect_congruent_segments(headers);
  EXPECT_EQ(run_command(path).exit_code, 42);
}

TEST_F(ElfImages, TheSeparateDebugFileHoldsOnlyTheDebugContents) {
  if (!have_readelf()) GTEST_SKIP() << "no readelf";
  add_static_program();
  TElfObjData* d = object("debug.o");
  section(d, ".debug_info", {oso_Data, oso_debug}, 1);
  put(d, {1, 2, 3, 4, 5, 6, 7, 8});
  tlinkplan plan;
  plan.separate_debug = true;
  // Set before link(), since SetUp() has cleared it; TearDown() restores the saved switches.
  current_settings.global_switches.include(cs_link_separate_dbg_file);
  const std::string path = link("withdebug", plan);
  ASSERT_NE(path, "") << message_numbers();
  expect_readelf_clean(path);
  expect_readelf_clean(path + ".dbg");
  std::istringstream in(readelf("-S", path + ".dbg"));
  int checked = 0;
  for (std::string line; std::getline(in, line);) {
    // The columns are taken from behind the bracket because readelf pads short numbers, as in "[
    // 1]", and that blank would shift the fields. The title line carries "Nr]" and is skipped.
    const std::size_t close = line.find(']');
    if (line.find('[') == std::string::npos || close == std::string::npos || line.find("Nr]") != std::string::npos)
      continue;
    std::istringstream fields(line.substr(close + 1));
    std::string name, type;
    fields >> name >> type;
    // The section at index 0 has no name, so the first word read from its line is its type.
    if (name == "NULL") continue;
    const bool kept = name.rfind(".debug", 0) == 0 || name == ".shstrtab" || name == ".symtab" || name == ".strtab";
    // Sections of the program keep their headers but are marked NOBITS, so they occupy no space in
    // the debug file; debug sections and the symbol and string tables keep their contents.
    EXPECT_EQ(type == "NOBITS", !kept) << line;
    ++checked;
  }
  // Guards against a change in readelf's layout that would let the loop match no lines and pass
  // without checking anything.
  EXPECT_GE(checked, 4);
  const std::string sections = readelf("-S", path);
  EXPECT_NE(sections.find(".gnu_debuglink"), std::string::npos);
  EXPECT_EQ(sections.find(".debug_info"), std::string::npos);
  EXPECT_EQ(run_command(path).exit_code, 42);
}


TEST_F(ElfImages, AnImportedVariableIsCopiedIntoTheImage) {
  if (!have_readelf() || !have_c_library()) GTEST_SKIP() << "no i386 C library or dynamic linker";
  // exit(optind): the C library starts it at 1.
  TElfObjData* d = object("copy.o");
  section(d, ".text", code(), 16);
  d->define_symbol_here("_start", AB_GLOBAL, AT_FUNCTION);
  put(d, {0x8B, 0x1D});  // mov ebx, [optind]
  reloc(d, "optind", RELOC_ABSOLUTE);
  exit_through_ebx(d);
  tlinkplan plan;
  plan.shared_objects = {{c_library, false}};
  const std::string path = link("copy", plan);
  ASSERT_NE(path, "") << message_numbers();
  expect_readelf_clean(path);
  const std::string relocations = readelf("-r", path);
  EXPECT_NE(relocations.find("R_386_COPY"), std::string::npos) << relocations;
  EXPECT_NE(relocations.find("optind"), std::string::npos) << relocations;
  // optind is the only variable imported, so it is the first copied symbol. Its room is in .dynbss
  // with the size the C library gives it, and the dynamic linker fills it at start, which is why
  // the program sees 1.
  const TObjSymbol* copy = static_cast<TObjSymbol*>(out->copied_symbols->item_at(0));
  EXPECT_EQ(copy->section, out->dynbss_section);
  EXPECT_EQ(copy->size, 4u);
  EXPECT_EQ(run_command(path).exit_code, 1);
}

// None of the four orphan names matches a pattern of the script. Their options alone must decide
// the place: executable after .text, read-only after .rodata, writable after .data and without
// contents after .bss.
TEST_F(ElfImages, OrphanSectionsFollowTheSectionOfTheirKind) {
  const struct {
    const char* name;
    TObjSectionOptions options;
    const char* after;
  } rows[] = {{".extra_code", {oso_Data, oso_load, oso_executable}, ".text"},
              {".extra_ro", {oso_Data, oso_load}, ".rodata"},
              {".extra_data", {oso_Data, oso_load, oso_write}, ".data"},
              {".extra_bss", {oso_load, oso_write}, ".bss"}};
  add_static_program();
  TElfObjData* d = object("orphans.o");
  // The read-only and the zero data orphan can only follow sections that exist, so .rodata and
  // .bss get some contents here; .text and .data come from the static program.
  TObjSection* rodata = section(d, ".rodata", {oso_Data, oso_load}, 4);
  put(d, {1, 2, 3, 4});
  TObjSection* bss = section(d, ".bss", {oso_load, oso_write}, 4);
  d->alloc(16);
  // A kept table refers to the anchors and the orphans.
  TObjSection* keep = section(d, ".data.keep", data(), 4);
  keep->set_options({oso_keep});
  for (TObjSection* anchor : {rodata, bss}) {
    // The size of the kept table is the offset of the word about to be written, so the record has
    // to be made before put() grows the section.
    keep->relocations->append(TObjRelocation::create_for_section(keep->size, anchor, RELOC_ABSOLUTE));
    put(d, {0, 0, 0, 0});
  }
  for (const auto& row : rows) {
    TObjSection* orphan = section(d, row.name, row.options, 4);
    if (row.options.contains(oso_Data))
      put(d, {9, 9, 9, 9});
    else
      d->alloc(4);
    keep->relocations->append(TObjRelocation::create_for_section(keep->size, orphan, RELOC_ABSOLUTE));
    // section() has made the orphan current, so the table must be selected again, or its word
    // would be written into the orphan.
    d->set_current_section(keep);
    put(d, {0, 0, 0, 0});
  }
  const std::string path = link("orphans");
  ASSERT_NE(path, "") << message_numbers();
  for (const auto& row : rows) {
    const std::int32_t at = out->exe_sections->find_index(out->find_exe_section(row.name));
    // An index of 0 would leave no section before it, and a missing section must not reach the
    // lookup below.
    ASSERT_GT(at, 0) << row.name;
    EXPECT_EQ(elf_exe_name_of(out->exe_sections->item_at(at - 1)), row.after) << row.name;
  }
  EXPECT_EQ(run_command(path).exit_code, 42);
}

TEST_F(ElfImages, FaultsOfTheInputsAreNumberedErrorsNamingThem) {
  const struct {
    const char* what;
    std::uint32_t raw_type;  // 0: an offset past the section's end instead
    bool shared;
    const char* message;
  } rows[] = {{"unsupported type", 200, false, "9055"},
              {"field outside the section", 0, false, "9054"},
              {"initialisation array of a library", R_386_NONE, true, "9051"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Messages and the error count carry over from one row to the next. Without the reset, link()
    // would see the old errors and a row could pass on the message of an earlier one.
    texts.clear();
    qxc::testing_scanner::shown_messages.clear();
    compiler_status.error_count = 0;
    TElfObjData* d = object("bad.o");
    TObjSection* text = section(d, ".text", code(), 16);
    d->define_symbol_here("_start", AB_GLOBAL, AT_FUNCTION);
    put(d, {0x90, 0x90, 0x90, 0x90, 0xC3});
    // Tested ahead of raw_type, because R_386_NONE is 0 as well and the row would otherwise fall
    // into the branch for a field outside the section.
    if (std::string(row.message) == "9051") {
      section(d, ".preinit_array", data(), 4);
      put(d, {0, 0, 0, 0});
    } else if (row.raw_type != 0) {
      text->relocations->append(TObjRelocation::create_raw(0, d->find_or_create_symbol("_start"), row.raw_type));
    } else {
      // The section holds 5 bytes and a 32-bit field at offset 3 would cover bytes 3 to 6, two
      // more than there are.
      text->relocations->append(TObjRelocation::create_raw(3, d->find_or_create_symbol("_start"), R_386_32));
    }
    tlinkplan plan;
    plan.shared = row.shared;
    if (row.shared) plan.exported = {"_start"};
    EXPECT_EQ(link("bad", plan), "");
    EXPECT_NE(message_numbers().find(row.message), std::string::npos) << message_numbers();
    if (std::string(row.message) != "9051") {
      bool named = false;
      // Faults tied to a relocation must name the place as object and section, "bad.o(.text)". The
      // row for the initialisation array is not about one field and is checked by its number only.
      for (const std::string& t : texts) named = named || t.find("bad.o(.text)") != std::string::npos;
      EXPECT_TRUE(named);
    }
  }
}

}  // namespace
}  // namespace qxc

#endif
