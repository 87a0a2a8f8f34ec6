// The Intel-syntax assembler writer for the DOS and Windows assemblers
// "tasm", "masm" and "wasm": one writer class for the three dialects, told
// apart by the selected description, and the registration of the three
// descriptions.
//
// `Tx86IntelAssembler`, the Intel-syntax writer of the three dialects TASM,
// MASM and WASM told apart by the description: the header (`.386p`, TASM's
// `LOCALS @@`, WASM's `.686p`/`.xmm`), `EXTRN` lines (MASM and WASM with `:
// NEAR`), every list between "Begin/End asmlist" comments, segments (`_CODE`,
// `_DATA`, `_BSS`, `_TLS` with `intel_alignment_text`, WASM always DWORD)
// opened and closed, strings in lines of 70 bytes, constants packed 25 a line
// up to 70 characters, LEB128 constants as their bytes
// (`leb128_byte_list_text`; of a symbol distance, internal error 2026123040),
// reals in exponent form (`intel_real_text`, which the NASM writer shares; WASM's infinities and NaNs as bytes, comp as its
// integer), labels and symbols without colon before their data, WASM's
// case-duplicate names, prefixes joined with their instruction, operands with
// `ptr` size keywords, `offset`, far and indirect jumps; register variables
// as comments; `run_assembler` moves MASM's and WASM's ".obj" to the object
// name (a quoted `mv` in the script); `agx86int_initialisation` registers
// "TASM", "MASM", "WASM".
#pragma once

#include <cstdint>
#include <string>

#include "codegen/aasmtai.h"
#include "cpu/x86/cpubase.h"
#include "output/assemble.h"

namespace qxc {

struct treference;
class taicpu;  // cpu/x86/aasmcpu.h

class Tx86IntelAssembler : public TExternalAssembler {
  QXC_CLASS(Tx86IntelAssembler, TExternalAssembler)

  using TExternalAssembler::TExternalAssembler;

  // The value in scientific notation with the full precision of its type,
  // "e" for the exponent letter and no "+" in the exponent; a non-negative
  // value keeps its leading blank.
  std::string single_to_text(float value) override;
  std::string double_to_text(double value) override;
  std::string extended_to_text(bestreal value) override;
  // The inherited run; then the object file that MASM and WASM name with
  // ".obj" is moved to the expected name (or the script is told to).
  bool run_assembler() override;
  void write_list(TAsmList* list) override;
  void write_assembler_file() override;

  // Operand texts.  The destination flag picks the larger size keyword of
  // the extending sizes.
  std::string write_reference(const treference& ref) const;
  std::string write_operand(const toper& operand, topsize size, bool destination, TAsmOp opcode) const;
  std::string write_jump_operand(const toper& operand, topsize size) const;
  // The name with `suffix` appended, then two tabs when that is shorter than
  // 8 characters, one tab otherwise.
  static std::string pad_label_text(const std::string& name, char suffix = '\0');
  // One EXTRN line per external symbol of the module.
  void write_externals();

 private:
  bool is_tasm() const { return asm_info->id == as_i386_tasm; }
  bool is_masm() const { return asm_info->id == as_i386_masm; }
  bool is_wasm() const { return asm_info->id == as_i386_wasm; }
  // The header lines of a file (and of each smart-link piece).
  void write_header_lines();
  // The "_NAME\t\tENDS" line of an open segment.
  void close_open_segment();
  // The instruction and, with a lone prefix before it, the instruction
  // after it; returns the last item consumed, nil when the prefix ends
  // the list.
  tai* write_instruction_item(taicpu* instruction);
  // Returns the last constant written on the line.
  tai* write_constant_item(tai_const* item);
  void write_real_constant_item(const tai_realconst& item);
  void write_string_item(const tai_string& item);
  tai* write_cut_item(tai* item);
};

extern const TAssembler_class Tx86IntelAssembler_record;

// The three descriptions, in the order they are registered.
extern const tasminfo x86_intel_assembler_infos[3];

// A real number in scientific notation with `digits` decimals and at least
// `exponent_digits` exponent digits, a blank before a non-negative value;
// the exponent letter in lower case and its "+" dropped.
std::string intel_real_text(bestreal value, int digits, int exponent_digits);

// The alignment keyword of a segment: "BYTE", "WORD", "DWORD", "PARA",
// "PAGE", or "ALIGN(n)".
std::string intel_alignment_text(std::int32_t alignment);

// The bytes of a LEB128 constant as the operands of a byte directive:
// "229,142,38".
std::string leb128_byte_list_text(const tai_const& item);

// Registers the descriptions with their writer.
void agx86int_initialisation();

}  // namespace qxc
