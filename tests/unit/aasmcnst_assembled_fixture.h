// A fixture for typed-constant data as the assembler sees it: the module's
// lists written through the GNU writer, assembled by the target's
// assembler and read back with objdump.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "codegen/aasmcnst.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "fixturesystem.h"
#include "link/targets_init.h"
#include "nodetestkit.h"
#include "output/aggas.h"
#include "output/assemble.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symtable.h"

namespace qxc::testing_nodes {


// Data only: an instruction would be a fault of the test.
class tcbnoinstrwriter : public TCPUInstrWriter {
  QXC_CLASS(tcbnoinstrwriter, TCPUInstrWriter)

  using TCPUInstrWriter::TCPUInstrWriter;
  void emit_instruction_text(tai_cpu_abstract*) override { ADD_FAILURE() << "an instruction in constant data"; }
};

class tcbdatawriter : public TGNUAssembler {
  QXC_CLASS(tcbdatawriter, TGNUAssembler)

  using TGNUAssembler::TGNUAssembler;
};

inline bool tcb_run_command(const std::string& command, std::string& output) {
  output.clear();
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  return pclose(pipe) == 0;
}

// The contents of every section of an `objdump -s` listing.
inline std::map<std::string, std::vector<std::uint8_t>> tcb_section_contents(const std::string& listing) {
  std::map<std::string, std::vector<std::uint8_t>> sections;
  std::vector<std::uint8_t>* current = nullptr;
  std::istringstream lines(listing);
  std::string line;
  const std::string heading = "Contents of section ";
  while (std::getline(lines, line)) {
    if (line.rfind(heading, 0) == 0) {
      std::string name = line.substr(heading.size());
      if (!name.empty() && name.back() == ':') name.pop_back();
      current = &sections[name];
      continue;
    }
    if (current == nullptr || line.size() < 2 || line[0] != ' ') continue;
    // " ADDR HHHHHHHH HHHHHHHH HHHHHHHH HHHHHHHH  ascii": the hex groups
    // take 36 columns after the address.
    const std::size_t address_end = line.find(' ', 1);
    if (address_end == std::string::npos) continue;
    const std::string hex = line.substr(address_end + 1, 36);
    std::string digits;
    for (char c : hex)
      if (c != ' ') digits.push_back(c);
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
      current->push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  }
  return sections;
}

// Writes the current assembler data's lists to "<stem>.s" with the data-only
// writer, assembles them with the build's assembler and gives the contents
// of the object's sections by name.
inline std::map<std::string, std::vector<std::uint8_t>> tcb_assembled_sections(const std::string& stem) {
  auto* output = create<TExternalAssemblerOutputFile>(nullptr);
  auto* writer = create<tcbdatawriter>(target_assembler, output, true, false);
  output->owner = writer;
  writer->instr_writer = create<tcbnoinstrwriter>(writer);
  const std::string source = stem + ".s";
  writer->writer->output = std::fopen(source.c_str(), "w");
  writer->write_assembler_file();
  writer->writer->flush();
  std::fclose(writer->writer->output);
  writer->writer->output = nullptr;
  free_object(writer);

  const char* assembler = build_cpu == tbuild_cpu::aarch64 ? "aarch64-linux-gnu-as"
                          : build_cpu == tbuild_cpu::i386  ? "as --32"
                                                           : "powerpc64le-linux-gnu-as";
  const char* objdump = build_cpu == tbuild_cpu::aarch64 ? "aarch64-linux-gnu-objdump"
                        : build_cpu == tbuild_cpu::i386  ? "objdump"
                                                         : "powerpc64le-linux-gnu-objdump";
  const std::string object = stem + ".o";
  std::string listing;
  EXPECT_TRUE(tcb_run_command(std::string(assembler) + " -o " + object + " " + source, listing)) << listing;
  EXPECT_TRUE(tcb_run_command(std::string(objdump) + " -s " + object, listing)) << listing;
  return tcb_section_contents(listing);
}

class AssembledTypedConstants : public NodeTreeFixture {
 protected:
  void SetUp() override {
    NodeTreeFixture::SetUp();
    enter_routine();
    saved_settings_ = current_settings;
    saved_assembler_ = target_assembler;
    reset_systems_state();
    init_target_units();
    ASSERT_TRUE(set_target(build_linux_target()));
    tasminfo description{};
    description.id = as_gas;
    description.id_text = "AS";
    description.program_name = "as";
    description.flags = {af_needar, af_smartlink_sections};
    description.label_prefix = ".L";
    // A line that starts with "#" is a comment to every GNU assembler.
    description.comment_prefix = "# ";
    description.dollar_sign = '$';
    target_assembler = description;
    std::string pattern = (std::filesystem::temp_directory_path() / "qxc_tcb_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    main_source_name = "consts.pas";
  }

  void TearDown() override {
    std::error_code ignored;
    if (std::getenv("QXC_KEEP_TCB") == nullptr) std::filesystem::remove_all(directory_, ignored);
    current_settings = saved_settings_;
    reset_systems_state();
    target_assembler = saved_assembler_;
    NodeTreeFixture::TearDown();
  }

  // Seals the builder's data under a global symbol in a data section of its
  // own, named after the case, into the typed constants.
  static void seal(ttai_typedconstbuilder* builder, const std::string& name, tdef* def) {
    TAsmSymbol* sym = current_asmdata->enter_plain_symbol_definition(shortstring(name), AB_GLOBAL, AT_DATA, def);
    TAsmList* data = builder->finalize_list(sym, def, sec_data, shortstring(name), 8);
    TAsmList* target = current_asmdata->lists[al_typedconsts];
    target->section_count += data->section_count;
    data->section_count = 0;
    target->append_list(*data);
    free_object(builder);
  }

  // Writes the module's lists, assembles them and gives the contents of the
  // sections by name.
  std::map<std::string, std::vector<std::uint8_t>> assembled_sections() {
    return tcb_assembled_sections(directory_ + "/consts");
  }

  // The section whose name ends in the case's name.
  static std::vector<std::uint8_t> section_ending_in(const std::map<std::string, std::vector<std::uint8_t>>& sections,
                                                     const std::string& name) {
    for (const auto& [section, bytes] : sections)
      if (section.size() >= name.size() && section.compare(section.size() - name.size(), name.size(), name) == 0)
        return bytes;
    ADD_FAILURE() << "no section for " << name;
    return {};
  }

  static trecorddef* record_of(std::int8_t packing, const std::vector<tdef*>& types) {
    trecorddef* record = crecorddef->construct_internal(shortstring(), packing, 1, 8);
    for (tdef* type : types) record->append_field(shortstring(), type);
    record->member_table->align_record_size();
    return record;
  }

  static void emit_record(ttai_typedconstbuilder* builder, trecorddef* record, const std::vector<std::int64_t>& values) {
    builder->open_aggregate(record);
    for (std::size_t i = 0; i < values.size(); ++i) {
      auto* field = static_cast<tfieldvarsym*>(record->member_table->symbols->item_at(static_cast<std::int32_t>(i)));
      builder->add_sized_integer_constant(values[i], field->var_def);
    }
    builder->close_aggregate(record);
  }

 private:
  std::string directory_;
  tsettings saved_settings_;
  tasminfo saved_assembler_;
};

}  // namespace qxc::testing_nodes
