// The assembler driver.
#include "output/assemble.h"

#include "driver/messageout.h"
#include "driver/msgidx.h"

namespace qxc {

std::string last_assembler_path;
tasm last_assembler_search_kind = as_none;
bool assembler_searched = false;
TCmdStrList smartlink_object_file_names;

TAssembler::TAssembler(const tasminfo& description, bool smart_flag) : asm_info(&description), smart(smart_flag) {}

void TAssembler::next_smart_name(TCutPlace) {}
void TAssembler::create_smartlink_directory(const std::string&) {}

TExternalAssemblerOutputFile::TExternalAssemblerOutputFile(TExternalAssembler* owner_assembler)
    : owner(owner_assembler), buffer(new char[buffer_size]) {}
TExternalAssemblerOutputFile::~TExternalAssemblerOutputFile() = default;
void TExternalAssemblerOutputFile::remove_assembler_file() {}
void TExternalAssemblerOutputFile::write_line_ending() {}
void TExternalAssemblerOutputFile::write_char(char) {}
void TExternalAssemblerOutputFile::write_text(const shortstring&) {}
void TExternalAssemblerOutputFile::write_long_text(std::string_view) {}
void TExternalAssemblerOutputFile::write_c_text(const char*) {}
void TExternalAssemblerOutputFile::write_char_line(char) {}
void TExternalAssemblerOutputFile::write_text_line(const shortstring&) {}
void TExternalAssemblerOutputFile::write_long_text_line(std::string_view) {}
void TExternalAssemblerOutputFile::mark_position() {}
bool TExternalAssemblerOutputFile::nothing_written_since_mark() const { return true; }
void TExternalAssemblerOutputFile::open_output(TCutPlace) {}
void TExternalAssemblerOutputFile::close_output() {}
void TExternalAssemblerOutputFile::flush() {}
void TExternalAssemblerOutputFile::append_to_buffer(const char*, std::size_t) {}

TExternalAssembler::TExternalAssembler(const tasminfo& description, bool smart_flag)
    : TAssembler(description, smart_flag) {}
TExternalAssembler::TExternalAssembler(const tasminfo& description, TExternalAssemblerOutputFile* output_file,
                                       bool owns_output, bool smart_flag)
    : TAssembler(description, smart_flag), writer(output_file), owns_writer(owns_output) {}
TExternalAssembler::~TExternalAssembler() {
  if (owns_writer) free_object(writer);
}
void TExternalAssembler::after_construction() {}
void TExternalAssembler::produce_object_file() {}
std::string TExternalAssembler::single_to_text(float) { return {}; }
std::string TExternalAssembler::double_to_text(double) { return {}; }
std::string TExternalAssembler::extended_to_text(double) { return {}; }
TExternalAssemblerOutputFile* TExternalAssembler::create_output_file() {
  return create<TExternalAssemblerOutputFile>(this);
}
bool TExternalAssembler::run_assembler() { return true; }
std::string TExternalAssembler::build_command_line() { return {}; }
bool TExternalAssembler::uses_pipe() const { return false; }
std::string TExternalAssembler::find_assembler_program() { return {}; }
bool TExternalAssembler::call_assembler(const std::string&, const std::string&) { return true; }
void TExternalAssembler::write_real_const_as_bytes(const tai_realconst&, const shortstring&, bool) {}
void TExternalAssembler::write_source_line_comment(const tailineinfo&) {}
void TExternalAssembler::write_temp_comment(const tai_tempalloc&) {}

std::string fix_source_line_text(std::string_view line) { return std::string(line); }
std::string target_triplet() { return {}; }
std::string target_triplet_processor_part() { return {}; }

void generate_module_object(bool smart) {
  const TAssembler_class* cls = assembler_classes[target_assembler.id];
  if (cls == nullptr) {
    emit_message(asmw_f_selected_assembler_output_not);
    return;
  }
  TAssembler* back_end = cls->create_for_module(target_assembler, smart);
  try {
    back_end->produce_object_file();
  } catch (...) {
    free_object(back_end);
    throw;
  }
  free_object(back_end);
}

void reset_assemble_state() {}
void assemble_finalisation() {}

}  // namespace qxc
