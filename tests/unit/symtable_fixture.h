// A test fixture for the symbol tables and the compiled-unit records: modules
// with a reference map, the numbered messages and internal errors given, and
// compiled-unit files written to and read back from memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "driver/classes/cstreams.h"
#include "driver/comphook.h"
#include "driver/messageout.h"
#include "scanner_fixture.h"
#include "symbols/symmodule.h"
#include "symbols/symtable.h"
#include "symbols/symtype.h"

namespace qxc::testing_symtable {

using testing_scanner::shown_messages;

// A module whose reference map numbers the other modules from 1 in the
// order it first names them.
class ttestmodule : public tsymbolmodule {
  QXC_CLASS(ttestmodule, tsymbolmodule)

  ttestmodule(std::string_view name, std::int32_t id) : tsymbolmodule(name), id(id) {}

  std::int32_t id;
  bool interface_only = false;  // the unit ended after its interface part
  inline static std::vector<ttestmodule*> loaded;

  bool ends_after_interface() const override { return interface_only; }
  std::vector<ttestmodule*> reference_map;

  std::uint16_t unit_number_for_module(std::int32_t module_id) override {
    for (std::size_t i = 0; i < reference_map.size(); ++i)
      if (reference_map[i]->id == module_id) return static_cast<std::uint16_t>(i + 1);
    for (ttestmodule* m : loaded)
      if (m->id == module_id) reference_map.push_back(m);
    return static_cast<std::uint16_t>(reference_map.size());
  }
  // Nil for a number the map does not hold (a damaged file names one).
  tsymbolmodule* module_for_unit_number(std::uint16_t number) override {
    return number >= 1 && number <= reference_map.size() ? reference_map[number - 1] : nullptr;
  }
};

inline ttestmodule* current_test_module = nullptr;

// The loaded test module of that id; nil when none.
inline tsymbolmodule* test_module_by_id(std::int32_t id) {
  for (ttestmodule* m : ttestmodule::loaded)
    if (m->id == id) return m;
  return nullptr;
}
inline std::vector<std::int32_t> internal_errors;

class SymtableFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_comphook_state();
    reset_messageout_state();
    init_messages();
    compiler_status.verbosity = vl_all;
    compiler_status.show_message_numbers = true;
    comment_hook = testing_scanner::capture_message;
    internal_error_hook = [](std::int32_t code) {
      internal_errors.push_back(code);
      return true;
    };
    reset_symtable_state();
    symtable_init();
    symbol_current_module = [] { return static_cast<tsymbolmodule*>(current_test_module); };
    current_module_unit_index = [](std::int32_t& unit_index) {
      if (current_test_module == nullptr) return false;
      unit_index = current_test_module->id;
      return true;
    };
    shown_messages.clear();
    internal_errors.clear();
  }

  void TearDown() override {
    current_test_module = nullptr;
    for (ttestmodule* m : ttestmodule::loaded) free_object(m);
    ttestmodule::loaded.clear();
    symbol_current_module = nullptr;
    reset_symtable_state();
    reset_messageout_state();
    reset_comphook_state();
  }

  // A new module, made current; it owns a global table of its own.
  ttestmodule* new_module(const char* name, std::int32_t id) {
    auto* m = create<ttestmodule>(name, id);
    ttestmodule::loaded.push_back(m);
    current_test_module = m;
    m->interface_symtable = create<tglobalsymtable>(name, id);
    return m;
  }

  // Writes the table's definitions, then loads them into a fresh interface
  // table of that name, which takes the old one's place in the module;
  // loading an interface table resolves its references at once.
  tglobalsymtable* write_and_load(ttestmodule* m, tglobalsymtable* table, const char* loaded_name) {
    table->register_all();
    table->build_reference_records();
    Tcompilerqxufile* f = write_and_reopen([&](Tcompilerqxufile& out) { table->write_to_unit_file(out); });
    for (std::int32_t i = 0; i < m->definitions->item_count(); ++i) m->definitions->set_item_at(i, nullptr);
    for (std::int32_t i = 0; i < m->symbols->item_count(); ++i) m->symbols->set_item_at(i, nullptr);
    TSymtable::release(table);
    auto* loaded = create<tglobalsymtable>(loaded_name, m->id);
    if (m->interface_symtable != table) TSymtable::release(m->interface_symtable);
    m->interface_symtable = loaded;
    loaded->load_from_unit_file(*f);
    return loaded;
  }

  // Writes through the body into memory, then opens the bytes for reading.
  Tcompilerqxufile* write_and_reopen(const std::function<void(Tcompilerqxufile&)>& body) {
    free_object(written_);
    written_ = create<TCMemoryStream>();
    auto* out = create<Tcompilerqxufile>("mem.qxu");
    EXPECT_TRUE(out->start_writing_on_stream(written_));
    try {
      body(*out);
    } catch (...) {
      // A body that ends in an internal error leaves no file behind.
      free_object(out);
      throw;
    }
    out->flush();
    out->store_header();
    EXPECT_FALSE(out->error);
    free_object(out);
    written_->move_to_position(0);
    free_object(reading_);
    reading_ = create<Tcompilerqxufile>("mem.qxu");
    EXPECT_TRUE(reading_->open_on_stream(written_));
    return reading_;
  }

  // The all-data checksum of the table as written.
  std::uint32_t checksum_of_written(tstoredsymtable* table) {
    std::uint32_t crc = 0;
    write_and_reopen([&](Tcompilerqxufile& out) {
      table->write_to_unit_file(out);
      crc = out.crc;
    });
    return crc;
  }

  // The numbers of the messages given so far.
  static std::vector<std::int32_t> message_numbers() {
    std::vector<std::int32_t> numbers;
    for (const auto& m : shown_messages) numbers.push_back(m.number);
    return numbers;
  }

  // Runs the action, which is expected to end the compilation; the texts of
  // the messages it gave.
  static std::vector<std::string> abort_messages(const std::function<void()>& action) {
    shown_messages.clear();
    internal_errors.clear();
    EXPECT_THROW(action(), ECompilerAbort);
    std::vector<std::string> texts;
    for (const auto& m : shown_messages) texts.push_back(std::to_string(m.number) + " " + m.text);
    return texts;
  }

  // The code of the internal error the action raises, 0 when none.
  static std::int32_t internal_error_of(const std::function<void()>& action) {
    internal_errors.clear();
    try {
      action();
    } catch (const ECompilerAbort&) {
      return internal_errors.empty() ? -1 : internal_errors.back();
    }
    return 0;
  }

  ~SymtableFixture() override {
    free_object(reading_);
    free_object(written_);
  }

 private:
  TCMemoryStream* written_ = nullptr;
  Tcompilerqxufile* reading_ = nullptr;
};

}  // namespace qxc::testing_symtable
