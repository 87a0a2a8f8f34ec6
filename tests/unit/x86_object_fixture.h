// The internal assembler's kit for the i386 tests: an assembler data on the
// Linux target with the ELF description installed, lists to fill, the
// internal assembler run on them into a scratch directory, and the object
// read back through the ELF reader.
//
// (i386 build) `X86ObjectFixture`, an assembler data on the Linux target with
// the ELF description installed and a scratch directory: lists to fill
// (`emit`, labels and symbols), the internal assembler run on them
// (`assemble`, smartlinked into an archive), the object read back through the
// ELF reader (`read_object`, `section_bytes`) and the messages and texts
// shown; the encoder, object model, ELF and archive tests
// (`x86_encoder_test`, `ogbase_test`, `ogbase_link_test` with a test image
// and an archive in memory, `ogelf_test`, `owar_test`) build on it, the last
// two also with the host's readelf, ld, ar and nm.
#pragma once

#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "cpu/x86/aasmcpu.h"
#include "output/ogelf.h"
#include "scanner_fixture.h"

namespace qxc_test {

class X86ObjectFixture : public qxc::testing_scanner::ScannerFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The list of the given kind, created on first use.
  qxc::TAsmList* list(qxc::TAsmListType kind = qxc::al_procedures);
  // Appends to the code list.
  template <typename... Items>
  void emit(Items*... items) {
    (list()->append_item(items), ...);
  }
  // A code section item followed by nothing else.
  qxc::tai_section* code_section(const std::string& suffix = "");
  // Labels and symbols of the assembler data.
  qxc::TAsmLabel* new_label();
  qxc::TAsmSymbol* global(const std::string& name, qxc::TAsmsymtype type = qxc::AT_FUNCTION);
  qxc::TAsmSymbol* external(const std::string& name, qxc::TAsmsymtype type = qxc::AT_FUNCTION);

  // Runs the internal ELF assembler on the lists into <scratch>/<name>.o
  // (smartlinking: into the archive <scratch>/<name>.o.a), which readelf
  // must find nothing to say against; the path of the object.
  std::string assemble(const std::string& name = "t", bool smart = false);
  // The object file read back (owned by the fixture; nil on a read error).
  qxc::TObjData* read_object(const std::string& path);
  // The bytes of a section of object data read back.
  static std::vector<std::uint8_t> section_bytes(qxc::TObjData* data, const std::string& section);
  // The code the instructions encode to (each in its own list item order,
  // one .text section), assembled and read back.
  std::vector<std::uint8_t> encode(std::initializer_list<qxc::taicpu*> instructions);
  // The numbers of the messages shown so far, separated by ';'.
  std::string message_numbers() const;
  // Runs a shell command; its exit code.
  int run(const std::string& command) const;


 public:
  // Every text the message output was given (also those without a number).
  static inline std::vector<std::string> texts;

  std::string scratch_;  // the scratch directory, with a trailing '/'
  qxc::TAsmData* data = nullptr;
  std::vector<qxc::TObjData*> read_back_;
  qxc::shortstring module_name_{"MYUNIT"};
  qxc::tsysteminfo saved_target_{};
  qxc::tasminfo saved_assembler_{};
  qxc::TElfTarget saved_elf_target_{};
};

// Hexadecimal bytes "05 2C 01 00 00".
std::string hex_bytes(const std::vector<std::uint8_t>& bytes);

}  // namespace qxc_test

#endif
