// The kit of the tests of the Intel-syntax and NASM writers (i386 build): a
// writer of either class on a temporary file, the text it wrote, and lists
// of items built in the test.
#pragma once

#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <cstdio>
#include <cstring>
#include <string_view>
#include <initializer_list>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen_fixture.h"
#include "cpu/x86/aasmcpu.h"
#include "driver/globals.h"
#include "output/assemble.h"
#include "x86_fixture.h"

namespace qxc_test {

// A zero-terminated copy in new[] memory, as text and string items take
// their text over.
inline char* owned_bytes(std::string_view text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

class X86TextWriterFixture : public AsmDataFixture {
 protected:
  void SetUp() override {
    AsmDataFixture::SetUp();
    qxc::target_system.system = qxc::system_i386_Win32;
    saved_settings_ = qxc::current_settings;
  }
  void TearDown() override {
    close_writer();
    for (qxc::TAsmList* l : lists_) qxc::free_object(l);
    qxc::clear_nasm_external_names();
    qxc::current_settings = saved_settings_;
    AsmDataFixture::TearDown();
  }

  // A writer of class W for the description, writing into a temporary file.
  template <class W>
  W* make_writer(const qxc::tasminfo& description, bool smart = false) {
    close_writer();
    auto* output = qxc::create<qxc::TExternalAssemblerOutputFile>(nullptr);
    W* w = qxc::create<W>(description, output, true, smart);
    output->owner = w;
    w->writer->output = std::tmpfile();
    writer_ = w;
    return w;
  }

  void close_writer() {
    if (writer_ == nullptr) return;
    if (writer_->writer->output != nullptr) std::fclose(writer_->writer->output);
    writer_->writer->output = nullptr;
    qxc::free_object(writer_);
    writer_ = nullptr;
  }

  // Everything the writer wrote so far.
  std::string text() {
    writer_->writer->flush();
    std::FILE* f = writer_->writer->output;
    std::fflush(f);
    const long end = std::ftell(f);
    std::string result(static_cast<std::size_t>(end), '\0');
    std::rewind(f);
    result.resize(std::fread(result.data(), 1, result.size(), f));
    std::fseek(f, 0, SEEK_END);
    return result;
  }

  qxc::TAsmList* list_of(std::initializer_list<qxc::tai*> items) {
    lists_.push_back(qxc::create<qxc::TAsmList>());
    for (qxc::tai* item : items) lists_.back()->append_item(item);
    return lists_.back();
  }

  // The text of one list written in the given section; the writer's
  // earlier text is dropped.
  std::string write(std::initializer_list<qxc::tai*> items, qxc::TAsmSectiontype section = qxc::sec_code) {
    qxc::TAsmList* list = list_of(items);
    const std::size_t before = text().size();
    writer_->last_section_type = section;
    writer_->write_list(list);
    return text().substr(before);
  }

  qxc::TAsmSymbol* defined(const char* name, qxc::TAsmsymbind bind = qxc::AB_GLOBAL) {
    return data->enter_plain_symbol_definition(name, bind, qxc::AT_DATA, nullptr);
  }
  qxc::TAsmSymbol* external(const char* name) { return data->reference_external_symbol(name, qxc::AT_DATA); }
  qxc::treference symbol_reference(const char* name, std::int32_t offset, qxc::trefaddr kind = qxc::addr_no) {
    qxc::treference ref = x86_reference(qxc::NR_NO, qxc::NR_NO, 0, offset);
    ref.symbol = external(name);
    ref.address_kind = kind;
    return ref;
  }
  // A label that an instruction refers to.
  qxc::TAsmLabel* used_label() {
    qxc::TAsmLabel* label = nullptr;
    data->create_jump_label(label);
    label->count_reference();
    return label;
  }

  qxc::TExternalAssembler* writer_ = nullptr;
  std::vector<qxc::TAsmList*> lists_;
  qxc::tsettings saved_settings_{};
};

}  // namespace qxc_test

#endif
