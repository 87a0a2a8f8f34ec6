// A test fixture for the entry and compiled-unit files: a scratch directory,
// files written through a callback, and the raw bytes of files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "driver/classes/cstreams.h"
#include "driver/systems.h"
#include "modules/qxu.h"

namespace qxc::testing_entryfile {

using bytes = std::vector<std::uint8_t>;

inline std::int32_t int32_at(const bytes& b, std::size_t offset) {
  std::int32_t v;
  std::memcpy(&v, b.data() + offset, 4);
  return v;
}

inline std::uint32_t uint32_at(const bytes& b, std::size_t offset) {
  return static_cast<std::uint32_t>(int32_at(b, offset));
}

class EntryFileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_cstreams_state();
    saved_target_ = target_system.system;
    saved_cpu_ = target_cpu;
    std::string pattern = (std::filesystem::temp_directory_path() / "qxc_entfile_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
  }

  void TearDown() override {
    std::filesystem::remove_all(dir_);
    target_system.system = saved_target_;
    target_cpu = saved_cpu_;
    reset_cstreams_state();
  }

  std::string path(const std::string& name) const { return dir_ + name; }

  // Writes a compiled-unit file: the body writes and completes its entries,
  // the header is stored at the end.
  std::string write_unit(const std::string& name, const std::function<void(tqxufile&)>& body) {
    tqxufile* f = create<tqxufile>(path(name));
    EXPECT_TRUE(f->open_for_writing());
    body(*f);
    f->store_header();
    EXPECT_FALSE(f->error);
    free_object(f);
    return path(name);
  }

  bytes file_bytes(const std::string& file) const {
    std::ifstream in(file, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  void put_file_bytes(const std::string& file, const bytes& b) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }

  // An object open for reading on the file; nil (with a test failure) when
  // it cannot be opened.
  tqxufile* open_unit(const std::string& file) {
    tqxufile* f = create<tqxufile>(file);
    if (!f->open_for_reading()) {
      ADD_FAILURE() << "cannot open " << file;
      free_object(f);
      return nullptr;
    }
    return f;
  }

 private:
  std::string dir_;
  tsystem saved_target_{};
  tsystemcpu saved_cpu_{};
};

}  // namespace qxc::testing_entryfile
