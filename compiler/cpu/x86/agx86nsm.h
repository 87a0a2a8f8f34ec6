// The writer of source text for the Netwide Assembler "nasm", and the
// registration of its eight descriptions (one per object format and target
// family).
//
// `TX86NasmAssembler`, the NASM writer: `BITS 32` and `CPU`
// (`nasm_processor_name`), `EXTERN` lines, `SECTION` lines
// (`nasm_section_name`; smart-link section names with code/rdata/data and
// their alignment, Windows `.tls`), `ALIGN`/`ALIGNB`, strings in lines of 64
// bytes, constants up to 64 characters a line, LEB128 constants as bytes,
// reals as bytes, `GLOBAL` names, `%LINE` directives, NASM register names
// (`nasm_register_name`: st0 ... st7), size prefixes without `ptr`, lock on
// its instruction's line, the x87, string, `xlatb`, return and segment-prefix
// forms; with smart assembly every name used is declared `EXTERN` in the
// piece that does not define it; `$FORMAT` by target (coff, win32, macho32,
// obj, elf); `agx86nsm_initialisation` registers the eight descriptions
// "NASMCOFF", "NASMWIN32", "NASMWDOSX", "NASMOBJ", "NASMELF" (BeOS, Haiku,
// Linux) and "NASM".
#pragma once

#include <cstdint>
#include <string>

#include "codegen/aasmtai.h"
#include "cpu/x86/cpubase.h"
#include "output/assemble.h"

namespace qxc {

struct treference;
class taicpu;  // cpu/x86/aasmcpu.h

class TX86NasmAssembler : public TExternalAssembler {
  QXC_CLASS(TX86NasmAssembler, TExternalAssembler)

  using TExternalAssembler::TExternalAssembler;
  // Forgets the external names collected for the last file.
  ~TX86NasmAssembler() override;

  // The value in scientific notation with the full precision of its type,
  // "e" for the exponent letter and no "+" in the exponent.
  std::string single_to_text(float value) override;
  std::string double_to_text(double value) override;
  std::string extended_to_text(bestreal value) override;
  void write_list(TAsmList* list) override;
  void write_assembler_file() override;
  // The inherited expansion, then $FORMAT: the object format of the target.
  std::string build_command_line() override;

  // The size keyword of an operand ("byte ", "dword " ...); the destination
  // flag picks the larger size of the extending sizes.
  static std::string size_prefix_text(topsize size, bool destination);
  std::string write_reference(const treference& ref);
  std::string write_operand(const toper& operand, topsize size, TAsmOp opcode, int operand_count,
                            bool destination);
  std::string write_jump_operand(const toper& operand, const taicpu& instruction);
  // An empty line and the SECTION line.
  void write_section(TAsmSectiontype type, const std::string& name, std::int32_t alignment);
  void write_header();
  // One EXTERN line per external symbol of the module.
  void write_externals();
  // With smart assembly: one EXTERN line per collected name that this file
  // does not define.
  void write_smart_externals();

 private:
  // A name an operand or constant refers to: with smart assembly it may
  // have to be declared external in the piece that uses it.
  void note_external_use(const TAsmSymbol* symbol);
  void note_definition(const std::string& name);
  tai* write_instruction_item(taicpu* instruction);
  std::string string_instruction_text(taicpu& instruction);
  tai* write_constant_item(tai_const* item);
  tai* write_cut_item(tai* item);
  void write_alignment_item(const tai_align_abstract& item);
  void write_string_item(const tai_string& item);
  // A %LINE line after a source position that changed the file or line.
  void write_line_directive(bool file_changed);

  // The next %LINE line names its file (the first of a list, the first
  // after a cut).
  bool line_directive_names_file_ = true;
};

extern const TAssembler_class TX86NasmAssembler_record;

// The eight descriptions, in the order they are registered.
extern const tasminfo x86_nasm_assembler_infos[8];

// The NASM spelling of a register: the Intel name, but "st0" ... "st7" for
// the FPU stack (and "st0" for its top).
shortstring nasm_register_name(std::uint32_t r);
// The NASM name of a processor type ("386", "p4", "ia64" ...).
const char* nasm_processor_name(tcputype cpu);
// The section name of a type ("" for a type without one).
const char* nasm_section_name(TAsmSectiontype type);

// Registers the descriptions with their writer.
void agx86nsm_initialisation();

}  // namespace qxc
