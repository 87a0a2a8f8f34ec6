// The internal assembler's kit for the i386 tests.
#include "x86_object_fixture.h"

#if defined(QXC_CPU_I386)

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <stdlib.h>

#include "cpu/x86/cpubase.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "formats/cpuelf.h"
#include "link/targetdesclinux.h"
#include "output/owbase.h"

namespace qxc_test {

using namespace qxc;

namespace {

// Keeps the text for the tests, prints it when QXC_SHOW_TEXTS is set, and then passes it on to the
// scanner's own capture, whose answer it returns. Without that last step this hook would replace
// the scanner's capture altogether.
bool x86o_capture(std::uint32_t level, const std::string& text) {
  X86ObjectFixture::texts.push_back(text);
  if (std::getenv("QXC_SHOW_TEXTS")) std::fprintf(stderr, "TEXT: %s\n", text.c_str());
  return testing_scanner::capture_message(level, text);
}

}  // namespace

void X86ObjectFixture::SetUp() {
  ScannerFixture::SetUp();
  // mkdtemp writes the name it chose over the X characters, so the pattern must be a writable
  // array and not a string literal.
  char pattern[] = "/tmp/qxc_x86o_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  scratch_ = std::string(pattern) + "/";
  comment_hook = x86o_capture;
  // The vector is static and outlives each fixture, so texts of the previous test would still be
  // in it.
  texts.clear();
  cgbase_initialisation();
  saved_target_ = target_system;
  saved_assembler_ = target_assembler;
  saved_elf_target_ = elf_target;
  // The globals are switched only after all three have been saved, and before the assembler data
  // is created.
  target_system = system_i386_linux_info;
  target_assembler = i386_elf_assembler_info;
  install_i386_elf_target();
  data = create<TAsmData>(&module_name_);
  current_asmdata = data;
  init_x86_assembler_tables();
}

// Objects read back belong to the fixture and go first. current_asmdata is cleared before data is
// freed, so it doesn't point at a dead object.
void X86ObjectFixture::TearDown() {
  for (TObjData* d : read_back_) free_object(d);
  read_back_.clear();
  current_asmdata = nullptr;
  free_object(data);
  target_system = saved_target_;
  target_assembler = saved_assembler_;
  elf_target = saved_elf_target_;
  std::error_code ignored;
  // The overload with an error code doesn't throw, so a directory that can't be removed doesn't
  // stop the rest of the teardown.
  std::filesystem::remove_all(scratch_, ignored);
  ScannerFixture::TearDown();
}

TAsmList* X86ObjectFixture::list(TAsmListType kind) {
  if (data->lists[kind] == nullptr) data->lists[kind] = create<TAsmList>();
  return data->lists[kind];
}

tai_section* X86ObjectFixture::code_section(const std::string& suffix) {
  return create<tai_section>(sec_code, shortstring(suffix), 16, secorder_default);
}

TAsmLabel* X86ObjectFixture::new_label() {
  TAsmLabel* label = nullptr;
  data->create_jump_label(label);
  return label;
}

TAsmSymbol* X86ObjectFixture::global(const std::string& name, TAsmsymtype type) {
  return data->enter_plain_symbol_definition(shortstring(name), AB_GLOBAL, type, nullptr);
}

TAsmSymbol* X86ObjectFixture::external(const std::string& name, TAsmsymtype type) {
  return data->reference_external_symbol(shortstring(name), type);
}

std::string X86ObjectFixture::assemble(const std::string& name, bool smart) {
  const tasminfo* description = &target_assembler;
  TInternalAssembler* assembler = create<TElfAssembler>(*description, smart);
  assembler->obj_file_name = scratch_ + name + ".o";
  assembler->asm_file_name = scratch_ + name + ".s";
  assembler->smartlink_directory = scratch_;
  assembler->smartlink_prefix = shortstring(name);
  // An internal error leaves produce_object_file as an exception. The assembler is freed on that
  // path too, and the exception goes on to the test that expects it.
  try {
    assembler->produce_object_file();
  } catch (...) {
    free_object(assembler);
    throw;
  }
  free_object(assembler);
  return scratch_ + name + ".o";
}

// Null means that the file couldn't be opened or its contents couldn't be read. Only an object
// that was read successfully is recorded for TearDown, so callers must not free it.
TObjData* X86ObjectFixture::read_object(const std::string& path) {
  auto* reader = create<tobjectreader>();
  TObjData* result = nullptr;
  if (reader->open_file(path)) {
    auto* input = create<TElfObjInput>();
    if (!input->read_object_data(reader, result)) result = nullptr;
    free_object(input);
  }
  free_object(reader);
  if (result != nullptr) read_back_.push_back(result);
  return result;
}

// A null object, a missing section and a section without data all give an empty vector, so encode
// can pass on a failed read without checking it.
std::vector<std::uint8_t> X86ObjectFixture::section_bytes(TObjData* object, const std::string& section) {
  std::vector<std::uint8_t> bytes;
  TObjSection* s = object != nullptr ? object->find_section(section) : nullptr;
  if (s == nullptr || s->data == nullptr) return bytes;
  bytes.resize(s->data->total_size());
  // Reading starts at the current position of the data, so it is moved to the beginning first.
  s->data->seek_to(0);
  s->data->read_bytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return bytes;
}

std::vector<std::uint8_t> X86ObjectFixture::encode(std::initializer_list<taicpu*> instructions) {
  for (taicpu* i : instructions) list()->append_item(i);
  return section_bytes(read_object(assemble()), ".text");
}

std::string X86ObjectFixture::message_numbers() const {
  std::string out;
  for (const auto& m : testing_scanner::shown_messages) out += std::to_string(m.number) + ";";
  return out;
}

// std::system returns a wait status and not the exit code itself, so it has to be decoded. A
// command ended by a signal gives -1.
int X86ObjectFixture::run(const std::string& command) const {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string hex_bytes(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  // Two digits and the terminating zero fit. The value 5 is padded to 05, so each byte takes the
  // same width.
  char buffer[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02X", b);
    if (!out.empty()) out += ' ';
    out += buffer;
  }
  return out;
}

}  // namespace qxc_test

#endif
