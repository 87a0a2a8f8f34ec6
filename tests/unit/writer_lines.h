// The text a GNU-syntax writer writes for a few instructions: the tests of
// the processors' instruction writers share it.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codegen/aasmtai.h"
#include "output/aggas.h"

namespace qxc_test {

// Writes the instructions through the writer's instruction writer into
// `path` and returns the file's text.  The writer and the instructions are
// freed, also when writing fails (and then nothing is left behind).
inline std::string write_instruction_lines(qxc::TExternalAssembler* writer, const std::string& path,
                                           std::vector<qxc::tai_cpu_abstract*> pending) {
  using namespace qxc;
  writer->asm_file_name = path;
  writer->writer->open_output(cut_normal);
  try {
    for (std::size_t i = 0; i < pending.size(); ++i) {
      static_cast<TGNUAssembler*>(writer)->instr_writer->emit_instruction_text(pending[i]);
      free_object(pending[i]);
      pending[i] = nullptr;
    }
  } catch (...) {
    for (tai_cpu_abstract* instruction : pending) free_object(instruction);
    writer->writer->abandon_output();
    free_object(writer);
    throw;
  }
  writer->writer->close_output();
  free_object(writer);
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace qxc_test
