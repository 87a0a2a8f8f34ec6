// A fixture for packages: the unit loader's fixture on a target that
// supports packages (the deliverable's Linux target with package support
// added; no compiler has it), a linker that records what it is given, and
// every shown text kept, numbered or not.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/classes/cclasses.h"
#include "kzqxu_fixture.h"
#include "link/link.h"
#include "modules/kzrp.h"
#include "modules/packagesupport.h"
#include "modules/pcp.h"
#include "modules/qxu.h"

namespace qxc::testing_packages {

// Keeps what it is asked to make; links nothing.
class trecordinglinker : public TLinker {
  QXC_CLASS(trecordinglinker, TLinker)

  bool make_shared_library() override {
    ++shared_libraries_made;
    return true;
  }
  bool make_executable() override {
    ++executables_made;
    return true;
  }
  int shared_libraries_made = 0;
  int executables_made = 0;
};

// Every text the messages show, with its number when it has one.
inline std::vector<std::string> shown_texts;
inline bool capture_every_text(std::uint32_t level, const std::string& text) {
  shown_texts.push_back(text);
  return testing_scanner::capture_message(level, text);
}

inline std::string package_file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 32-bit little-endian value of a file's bytes.
inline std::uint32_t package_u32_at(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

class PackageFixture : public testing_units::UnitFixture {
 protected:
  void SetUp() override {
    UnitFixture::SetUp();
    target_system.flags.include(tf_supports_packages);
    comment_hook = capture_every_text;
    shown_texts.clear();
    reset_packagesupport_state();
    saved_package_path_ = package_search_path;
    own_package_path_ = create<TSearchPathList>();
    own_package_path_->add_one_directory(dir(), false);
    package_search_path = own_package_path_;
    saved_linker_ = active_linker;
    linker = create<trecordinglinker>();
    active_linker = linker;
    output_unit_dir = dir();
  }

  void TearDown() override {
    if (HasFailure())
      for (const auto& t : shown_texts) std::fprintf(stderr, "  %s\n", t.c_str());
    reset_packagesupport_state();
    active_linker = saved_linker_;
    free_and_nil(linker);
    package_search_path = saved_package_path_;
    free_and_nil(own_package_path_);
    output_unit_dir.clear();
    UnitFixture::TearDown();
  }

  // A compiled unit in the scratch directory that may go into a package:
  // statically linked, with one object file and one shared library.
  tqxumodule* write_linked_unit(const std::string& name, std::uint32_t extra_flags = mf_static_linked) {
    const std::string source = dir() + lower(name) + ".qx";
    std::ofstream(source) << "unit " << name << ";\n";
    tqxumodule* unit = register_unit(main_, shortstring(name), std::string());
    unit->derive_file_names(source, false);
    unit->state = ms_compile;
    unit->flags |= extra_flags;
    unit->unit_object_files->add_name(lower(name) + ".o", lf_static);
    unit->other_shared_libraries->add_name("libextra" + lower(name) + ".so", lf_always);
    compile_shape_into(unit, testing_units::tunitshape{name, {{name + "_C", 7}}, {}, {}}, true);
    make_module_current(main_);
    return unit;
  }

  // A package module that holds the given units, saved as "<name>.pcp".
  bool save_package(const std::string& name, const std::vector<tmodule*>& units,
                    const std::vector<tpcppackage*>& required = {}) {
    tmodule* package_module = new_module(name, false);
    package_module->set_module_name(shortstring(name));
    package_module->shared_library_file_name = dir() + "lib" + lower(name) + ".so";
    make_module_current(package_module);
    auto* package = create<tpcppackage>(shortstring(name));
    for (tmodule* u : units) package->add_unit(u);
    for (tpcppackage* r : required) package->add_required_package(r);
    package->set_library_name(package_module);
    const bool saved = package->save();
    free_object(package);
    make_module_current(main_);
    return saved;
  }

  static std::string file_bytes(const std::string& path) { return package_file_bytes(path); }
  static void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::uint32_t u32_at(const std::string& bytes, std::size_t at) { return package_u32_at(bytes, at); }
  static void put_u32(std::string& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  static bool text_shown(const std::string& part) {
    for (const auto& t : shown_texts)
      if (t.find(part) != std::string::npos) return true;
    return false;
  }

  trecordinglinker* linker = nullptr;

 private:
  TSearchPathList* saved_package_path_ = nullptr;
  TSearchPathList* own_package_path_ = nullptr;
  TLinker* saved_linker_ = nullptr;
};

}  // namespace qxc::testing_packages
