// A fixture for the unit loader: units made by hand in a scratch directory
// (an interface table of ordinal constants, optionally an implementation
// table), written by the loader's writer and loaded back in a fresh
// compilation, as a second run of the compiler would.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "driver/cfileutl.h"
#include "driver/crcsum.h"
#include "driver/globals.h"
#include "driver/utilroutines.h"
#include "link/targets_init.h"
#include "modulecompile_fixture.h"
#include "modules/kzqxu.h"

namespace qxc::testing_units {

using testing_scanner::shown_messages;

// What a unit holds: its interface and implementation constants and the
// units its interface uses.
struct tunitshape {
  std::string name;
  std::vector<std::pair<std::string, std::int64_t>> interface_consts;
  std::vector<std::pair<std::string, std::int64_t>> implementation_consts;
  std::vector<std::string> interface_uses;
  std::string subdir{};  // where the source and the file go, below the scratch directory
  // The interface constants take their type from the first definition of
  // this used unit's interface (a reference into another unit).
  std::string type_from{};
};

class UnitFixture : public testing_modules::ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    // The whole target: its file extensions name the files.
    reset_systems_state();
    init_target_units();
    ASSERT_TRUE(set_target(testing_nodes::build_linux_target()));
    reset_kzqxu_state();
    compiled_sources.clear();
    current_shapes.clear();
    saved_unit_path_ = unit_search_path;
    start_compilation();
  }

  void TearDown() override {
    // The messages of a failed test say where loading went.
    if (HasFailure())
      for (const auto& m : shown_messages) std::fprintf(stderr, "  (%d) %s\n", m.number, m.text.c_str());
    make_module_current(nullptr);
    reset_kzqxu_state();
    unit_search_path = saved_unit_path_;
    if (own_unit_path_ != nullptr) free_and_nil(own_unit_path_);
    build_all_modules = false;
    release_unit = false;
    reset_systems_state();
    ModuleFixture::TearDown();
  }

  // A new run: the modules of the previous one go, a main program in the
  // scratch directory becomes the current module.
  void start_compilation() {
    make_module_current(nullptr);
    reset_kzqxu_state();
    loaded_modules->free_all_items();
    main_ = create<tmodule>(nullptr, shortstring(), dir() + "main.pp", false);
    register_loaded_module(main_);
    main_source_module = main_;
    main_->state = ms_compile;
    make_module_current(main_);
    shown_messages.clear();
    compiler_status.error_count = 0;
  }

  // Compiles the shape by hand and writes its file through the writer (the
  // checksum pass first, as the unit compiler runs it); the unit is left
  // compiled and the main program current.
  tqxumodule* write_unit(const tunitshape& shape, bool write_source = true) {
    const std::string folder = shape.subdir.empty() ? dir() : dir() + shape.subdir + "/";
    std::filesystem::create_directories(folder);
    const std::string source = folder + lower(shape.name) + ".qx";
    if (write_source) std::ofstream(source) << "unit " << shape.name << ";\n";
    tqxumodule* unit = register_unit(main_, shortstring(shape.name), std::string());
    unit->derive_file_names(source, false);
    unit->state = ms_compile;
    compile_shape_into(unit, shape, write_source);
    make_module_current(main_);
    return unit;
  }

  // What the unit compiler does for the shape in the unit, which is
  // registered and named after its source: the used units loaded, the
  // tables filled, the checksums taken and the file written.
  static void compile_shape_into(tqxumodule* unit, const tunitshape& shape, bool with_source) {
    tmodule* caller = active_module;
    make_module_current(unit);
    if (with_source) unit->source_files->enlist_file(create<tdosinputfile>(unit->main_source));
    for (const std::string& used : shape.interface_uses) {
      tqxumodule* other = register_unit(unit, shortstring(used), std::string());
      other->load_unit();
      unit->add_used_unit(other, true, nullptr);
    }
    unit->update_unit_map();
    auto* intf = create<tglobalsymtable>(unit->module_name.view(), unit->module_number);
    unit->interface_symtable = intf;
    tdef* foreign_type = nullptr;
    if (!shape.type_from.empty()) {
      tmodule* from = find_loaded_unit(upcase_ansistring(shape.type_from));
      EXPECT_NE(from, nullptr) << shape.type_from;
      if (from != nullptr) foreign_type = static_cast<tdef*>(from->interface_symtable->definitions->item_at(0));
    }
    fill_table(intf, shape.interface_consts, foreign_type);
    unit->compute_interface_checksums();
    unit->parsing_interface = false;
    unit->interface_done = true;
    if (!shape.implementation_consts.empty()) {
      auto* impl = create<tstaticsymtable>(unit->module_name.view(), unit->module_number);
      unit->implementation_symtable = impl;
      fill_table(impl, shape.implementation_consts);
    }
    unit->write_unit_file();
    unit->state = ms_compiled;
    make_module_current(caller);
  }

  // The units a load compiles from source, by the shapes they now have; the
  // names of the sources compiled, in order.
  static inline std::vector<tunitshape> current_shapes;
  static inline std::vector<std::string> compiled_sources;
  static void compile_by_current_shape(const std::string& source) {
    compiled_sources.push_back(extract_file_name(source));
    auto* unit = static_cast<tqxumodule*>(active_module);
    for (const tunitshape& shape : current_shapes)
      if (upcase_ansistring(shape.name) == unit->module_name.value().str()) {
        compile_shape_into(unit, shape, true);
        return;
      }
    ADD_FAILURE() << "no shape for " << source;
  }
  void compile_from_shapes(const std::vector<tunitshape>& shapes) {
    current_shapes = shapes;
    compiled_sources.clear();
    unit_source_compiler = &compile_by_current_shape;
  }

  // Writes the units of one run in order and starts a new run.
  void write_run(const std::vector<tunitshape>& shapes) {
    for (const tunitshape& s : shapes) write_unit(s);
    start_compilation();
  }

  // The unit as the main program's uses clause loads it.
  tqxumodule* load(const std::string& name, const std::string& in_name = std::string()) {
    tqxumodule* unit = register_unit(main_, shortstring(name), in_name);
    unit->load_unit();
    return unit;
  }

  // Makes the unit current, finds its file and reads the interface header
  // part: what load_unit decides before it loads or compiles.
  tqxumodule* search_and_read_header(const std::string& name, bool& found) {
    tqxumodule* unit = register_unit(main_, shortstring(name), std::string());
    make_module_current(unit);
    found = unit->search_unit_files(false);
    if (found && !unit->compile_needed) unit->load_interface_header();
    return unit;
  }

  void add_unit_path(const std::string& folder) {
    if (own_unit_path_ == nullptr) own_unit_path_ = create<TSearchPathList>();
    own_unit_path_->add_one_directory(folder, false);
    unit_search_path = own_unit_path_;
  }

  // A file whose bytes a test changed on purpose gets the data checksum that
  // a writer of those bytes gives it (the CRC-32 before its last 16 bytes,
  // stored 10 bytes before the end), so that it reads as written so.
  static void reseal_data_checksum(const std::string& file) {
    std::string bytes;
    {
      std::ifstream in(file, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GE(bytes.size(), static_cast<std::size_t>(qxu_header_size + qxu_data_checksum_tail));
    const std::size_t tail = bytes.size() - qxu_data_checksum_tail;
    const std::uint32_t crc = crc32_accumulate(0, bytes.data(), static_cast<std::int32_t>(tail));
    std::memcpy(&bytes[tail + 6], &crc, 4);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  }

  // Sets the file's modification time some seconds later than it is.
  static void touch_later(const std::string& file, int seconds) {
    auto t = std::filesystem::last_write_time(file);
    std::filesystem::last_write_time(file, t + std::chrono::seconds(seconds));
  }

  static std::vector<std::int32_t> numbers() {
    std::vector<std::int32_t> out;
    for (const auto& m : shown_messages) out.push_back(m.number);
    return out;
  }
  static bool shown(std::int32_t number) {
    for (const auto& m : shown_messages)
      if (m.number == number) return true;
    return false;
  }

  static std::int64_t const_value(TSymtable* table, const std::string& name) {
    auto* sym = static_cast<tconstsym*>(table->find_plain(shortstring(upcase_ansistring(name))));
    if (sym == nullptr) return -999999;
    return sym->value.ordinal.svalue;
  }

  static std::string lower(const std::string& s) { return lowercase_ansistring(s); }

  tmodule* main_ = nullptr;

 private:
  static void fill_table(tstoredsymtable* table, const std::vector<std::pair<std::string, std::int64_t>>& consts,
                         tdef* type = nullptr) {
    if (type == nullptr) {
      type = create<torddef>(s32bit, constexprint_from_int64(INT32_MIN), constexprint_from_int64(INT32_MAX), false);
      table->add_definition(type);
    }
    for (const auto& [name, v] : consts)
      table->insert_symbol(tconstsymclass->construct_ordinal(shortstring(name), constord, constexprint_from_int64(v), type),
                           false);
  }

  TSearchPathList* own_unit_path_ = nullptr;
  TSearchPathList* saved_unit_path_ = nullptr;
};

}  // namespace qxc::testing_units
