// A fixture for type-information tables as the assembler sees them: a
// program's declarations compiled, then chosen tables of its types written
// into fresh assembler data, written through the GNU writer, assembled by
// the target's assembler and read back with objdump.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "aasmcnst_assembled_fixture.h"
#include "codegen/aasmdata.h"
#include "codegen/paramgr.h"
#include "driver/buildcfg.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "link/targets_init.h"
#include "metadata/rttiwriter.h"
#include "modulecompile_fixture.h"
#include "modules/fmodule.h"
#include "output/aggas.h"
#include "parser/parsestart.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

#if defined(QXC_CPU_AARCH64)
#include "cpu/aarch64/cpupara.h"
#elif defined(QXC_CPU_I386)
#include "cpu/x86/cpupara.h"
#else
#include "cpu/powerpc64/cpupara.h"
#endif

namespace qxc::testing_rtti {

using rttibytes = std::vector<std::uint8_t>;

// The bytes a table should have, built field by field: little-endian
// values, pointers of the target's size (0 where the assembler leaves a
// relocation), and padding only where the tables are aligned.
class rttiexpect {
 public:
  explicit rttiexpect(bool aligned) : aligned_(aligned) {}
  static constexpr int pointer_size() { return static_cast<int>(build_pointer_size); }

  rttiexpect& u8(std::uint64_t v) { return put(v, 1); }
  rttiexpect& u16(std::uint64_t v) { return put(v, 2); }
  rttiexpect& u32(std::uint64_t v) { return put(v, 4); }
  rttiexpect& u64(std::uint64_t v) { return put(v, 8); }
  // A pointer or pointer-sized value.
  rttiexpect& ptr(std::uint64_t v = 0) { return put(v, pointer_size()); }
  rttiexpect& str(const std::string& text) {
    bytes.push_back(static_cast<std::uint8_t>(text.size()));
    for (char c : text) bytes.push_back(static_cast<std::uint8_t>(c));
    return *this;
  }
  // Padding to the boundary (at most 8) in aligned tables.
  rttiexpect& align(std::size_t boundary) {
    if (aligned_)
      while (bytes.size() % std::min<std::size_t>(boundary, 8) != 0) bytes.push_back(0);
    return *this;
  }
  // Padding to a pointer boundary.
  rttiexpect& align_ptr() { return align(static_cast<std::size_t>(pointer_size())); }

  rttibytes bytes;

 private:
  rttiexpect& put(std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  bool aligned_;
};

// The bytes as hexadecimal text, eight to a group, so that a mismatch
// shows where it is.
inline std::string rtti_hex(const rttibytes& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) text += i % 8 == 0 ? " | " : " ";
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

class TypeInfoTables : public testing_modules::ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    // Interface method tables describe the parameters' locations.
    saved_manager_ = paramanager;
    paramanager = nullptr;
    cpupara_initialisation();
    saved_settings_ = current_settings;
    saved_assembler_ = target_assembler;
    saved_system_ = target_system;
    reset_systems_state();
    init_target_units();
    ASSERT_TRUE(set_target(testing_nodes::build_linux_target()));
    tasminfo description{};
    description.id = as_gas;
    description.id_text = "AS";
    description.program_name = "as";
    description.flags = {af_needar, af_smartlink_sections};
    description.label_prefix = ".L";
    description.comment_prefix = "# ";
    description.dollar_sign = '$';
    target_assembler = description;
    std::string pattern = (std::filesystem::temp_directory_path() / "qxc_rtti_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }

  void TearDown() override {
    std::error_code ignored;
    if (std::getenv("QXC_KEEP_RTTI") == nullptr) std::filesystem::remove_all(directory_, ignored);
    if (tables_ != nullptr) {
      if (current_asmdata == tables_) current_asmdata = nullptr;
      free_object(tables_);
      tables_ = nullptr;
    }
    free_and_nil(writer_);
    if (saved_scanner_state_ != nullptr) lookup_scanner_state = saved_scanner_state_;
    current_settings = saved_settings_;
    target_assembler = saved_assembler_;
    reset_systems_state();
    target_system = saved_system_;
    ModuleFixture::TearDown();
    free_object(paramanager);
    paramanager = saved_manager_;
  }

  // Compiles the program up to its output stage, which ends it.
  void compile_program(const std::string& source) {
    testing_scanner::shown_messages.clear();
    compiler_status.error_count = 0;
    EXPECT_THROW(compile_module_from_file(write_file("main.pp", source)), ECompilerAbort);
    // The output stage is the only error: the declarations compiled.
    ASSERT_FALSE(testing_scanner::shown_messages.empty());
    EXPECT_EQ(testing_scanner::shown_messages.back().number, 8001) << shown_texts();
    EXPECT_EQ(compiler_status.error_count, 1) << shown_texts();
    compiler_status.error_count = 0;
    // The tables the program wrote itself are forgotten: each test writes
    // those it asks for into assembler data of its own.
    make_module_current(main_source_module);
    forget_written_tables(main_source_module->implementation_symtable);
    tables_ = create<TAsmData>(&main_source_module->asm_data_name);
    current_asmdata = tables_;
    writer_ = create<TRTTIWriter>();
    // The source is read; the tables' layout records are looked up by name
    // without counting as uses.
    saved_scanner_state_ = lookup_scanner_state;
    lookup_scanner_state = [] { return tlookupscannerstate::evaluating_expression; };
  }

  std::string shown_texts() const {
    std::string out;
    for (const auto& m : testing_scanner::shown_messages) out += std::to_string(m.number) + " " + m.text + "\n";
    return out;
  }

  static tsym* global_symbol(const char* name) {
    return static_cast<tsym*>(main_source_module->implementation_symtable->find_plain(symbol_lookup_name(shortstring(name))));
  }

  static tdef* type_named(const char* name) {
    tsym* sym = global_symbol(name);
    if (sym == nullptr || sym->sym_kind != typesym) {
      ADD_FAILURE() << "no type " << name;
      return nullptr;
    }
    return static_cast<ttypesym*>(sym)->type_def;
  }

  // The table's bytes as assembled: as many as the table's symbol says.
  // The table's section goes on with the table's indirect pointer on its
  // own boundary, which is left out.
  rttibytes table_bytes(tdef* def, trttitype kind) {
    write_table(def, kind);
    const std::string name = def->type_info_symbol_name(kind).str();
    rttibytes bytes = section_of(name);
    const std::size_t size = symbol_size(name);
    if (size + static_cast<std::size_t>(build_pointer_size) > bytes.size()) {
      ADD_FAILURE() << "no indirect pointer after the table";
      return bytes;
    }
    bytes.resize(size);
    return bytes;
  }

  // The size of a symbol of the assembled tables (objdump's symbol table).
  std::size_t symbol_size(const std::string& name) {
    const char* objdump = build_cpu == tbuild_cpu::aarch64 ? "aarch64-linux-gnu-objdump"
                          : build_cpu == tbuild_cpu::i386  ? "objdump"
                                                           : "powerpc64le-linux-gnu-objdump";
    std::string listing;
    EXPECT_TRUE(testing_nodes::tcb_run_command(std::string(objdump) + " -t " + directory_ + "/tables.o", listing))
        << listing;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::vector<std::string> words;
      for (std::string word; fields >> word;) words.push_back(word);
      if (words.size() < 3 || words.back() != name) continue;
      std::size_t at = words.size() - 2;
      if (words[at] == ".hidden") --at;
      return static_cast<std::size_t>(std::stoull(words[at], nullptr, 16));
    }
    ADD_FAILURE() << "no symbol " << name;
    return 0;
  }

  // Writes the table; a compilation stop is a failure with its messages.
  void write_table(tdef* def, trttitype kind) {
    testing_scanner::shown_messages.clear();
    try {
      writer_->write_rtti(def, kind);
    } catch (const ECompilerAbort&) {
      ADD_FAILURE() << "stopped: " << shown_texts();
    }
  }

  // The section of the data defined under the name, after every table
  // asked for so far is written.
  rttibytes section_of(const std::string& name) {
    std::map<std::string, rttibytes> sections = assembled_sections();
    std::string lower = name;
    for (char& c : lower) c = lower_case_table[static_cast<unsigned char>(c)];
    // The section is named after the data: ".data.n_" and the name.
    for (const auto& [section, bytes] : sections)
      if (section.size() > lower.size() && section.compare(section.size() - lower.size(), lower.size(), lower) == 0 &&
          (section[section.size() - lower.size() - 1] == '_' || section[section.size() - lower.size() - 1] == '.'))
        return bytes;
    ADD_FAILURE() << "no section for " << name;
    return {};
  }

  // Every section of the assembled tables by name.
  std::map<std::string, rttibytes> assembled_sections() {
    return testing_nodes::tcb_assembled_sections(directory_ + "/tables");
  }

  // The assembler text written for the tables so far.
  std::string assembler_text() {
    assembled_sections();
    std::string text;
    if (std::FILE* f = std::fopen((directory_ + "/tables.s").c_str(), "r")) {
      char buffer[4096];
      std::size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
      std::fclose(f);
    }
    return text;
  }

  // Whether the target's tables are aligned (else byte-packed).
  bool aligned() const { return writer_ != nullptr && writer_->rtti_alignment > 1; }
  rttiexpect expect() const { return rttiexpect(aligned()); }

  // Whether the assembler text holds the line (after its tab).
  bool text_has(const std::string& text, const std::string& line) const {
    return text.find("\t" + line + "\n") != std::string::npos;
  }

  TRTTIWriter* writer_ = nullptr;

 private:
  static void forget_written_tables(TSymtable* table) {
    if (table == nullptr) return;
    for (std::int32_t i = 0; i < table->definitions->item_count(); ++i) {
      auto* def = static_cast<tdef*>(table->definitions->item_at(i));
      def->states.exclude(ds_rtti_table_written);
      def->states.exclude(ds_init_table_written);
      if (def->def_kind == recorddef || def->def_kind == objectdef)
        forget_written_tables(static_cast<tabstractrecorddef*>(def)->member_table);
    }
  }

  std::string directory_;
  tsettings saved_settings_;
  tasminfo saved_assembler_;
  tsysteminfo saved_system_{};
  TAsmData* tables_ = nullptr;
  tlookupscannerstatefunction saved_scanner_state_ = nullptr;
  tparamanager* saved_manager_ = nullptr;
};

}  // namespace qxc::testing_rtti
