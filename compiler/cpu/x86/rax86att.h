// The x86 inline-assembler reader in AT&T syntax: mnemonics with their size
// suffixes and conditions, registers after "%", the operand forms
// (immediates, displacement(base,index,scale) references, segment
// overrides, indirect jump targets, Pascal names with fields, type casts
// and the special names), prefixes as instructions of their own, and the
// checks of the string instructions' operands.
//
// The AT&T reader `tx86attreader` over `tattreader` (`ti386attreader` adds
// nothing): the opcode table with the first of opcodes that share a name,
// mnemonics with the 13 suffixes and the condition families cmov, j and set,
// registers after "%" with `%st(n)` (07064, 07063) and "%" before a digit as
// modulo, prefixes and segment overrides as instructions of their own (also
// on the instruction's line), operands (immediates,
// displacement(base,index,scale) with 07019, 07070, 07014, segment overrides
// 07071 and 07111, `*` targets 07049, local and Pascal labels, constants,
// type casts, variables with `-symbol` and `@GOT` (07014 on Darwin),
// `__HIGH`, `__RESULT`, `__SELF`, `__OLDEBP`, fields 07069, 07028), 07057
// (the fourth operand kept), 07054, the sized string instructions with
// operands in their generic form and their operands against (%esi) and (%edi)
// 07133, 07132, 07134; `Tx86attInstruction` (the suffix's size for the memory
// of vector instructions of several sizes); `ra386att_initialisation`
// registers the modes "ATT" and "STANDARD".
#pragma once

#include <string>

#include "cpu/x86/rax86.h"
#include "output/raatt.h"

namespace qxc {

class Tx86attInstruction : public Tx86Instruction {
  QXC_CLASS(Tx86attInstruction, Tx86Instruction)

  Tx86attInstruction() = default;

  // The suffix's size reaches the unsized memory operands of the vector
  // instructions that have several memory sizes, before the common rules.
  void add_reference_sizes() override;
  void fixup_opcode() override {}
};

class tx86attreader : public tattreader {
  QXC_CLASS(tx86attreader, tattreader)

  TAsmList* read_assembler_block() override;
  void parse_instruction() override;
  bool recognise_opcode(const std::string& text) override;
  bool try_register_name(const std::string& text) override;
  void read_after_percent() override;
  int opcode_count() const override;
  const char* opcode_name(int opcode) const override;

  TAsmOp current_opcode{};
  TAsmCond current_condition{};
  topsize current_opsize = S_NO;

 private:
  void read_operand(Tx86attInstruction& instruction, Tx86Operand& operand);
  void read_identifier_operand(Tx86attInstruction& instruction, Tx86Operand& operand);
  void read_label_operand(Tx86attInstruction& instruction, Tx86Operand& operand, TAsmLabel* label);
  void read_variable_suffixes(Tx86Operand& operand);
  void read_field_access(Tx86Operand& operand, const std::string& start);
  void add_constant_expression(Tx86Operand& operand);
  // From "(": displacement, base, index and scale; false after a reported
  // fault.
  bool read_base_index(Tx86Operand& operand);
  std::uint8_t read_scale();
  // What follows a segment override or "*": false when no reference starts
  // here (the caller reports).
  bool read_reference_after_segment(Tx86attInstruction& instruction, Tx86Operand& operand);
  void fail_reference();
  void check_string_operands(Tx86attInstruction& instruction);

  // A segment override stands before the reference being read (also when
  // its register was no segment register).
  bool segment_written_ = false;
};

}  // namespace qxc
