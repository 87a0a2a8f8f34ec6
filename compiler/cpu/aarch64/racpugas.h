// The AArch64 inline-assembler reader in GNU syntax: opcodes with their
// conditions and postfixes, the register names and aliases, the operand and
// reference grammar, and the registration of the reader's modes.
//
// The AArch64 inline-assembler reader `taarch64attreader` over `tattreader`:
// opcodes with the postfixes SB SH SW B H W S and `b.cond`, registers with
// the aliases fp, lr, ip0, ip1, condition operands of the conditional
// instructions, shifter operands at the positions the opcode takes them
// (07099), operands (07021, 07049, 07054, 07057, 05004; `__RESULT`, `__SELF`,
// `__OLDEBP`, `__HIGH`), memory references with offsets, pre- and
// post-indexing, index registers with LSL, UXTW, SXTW, SXTX (07014, 07125)
// and `@PAGEOFF`/`@GOTPAGEOFF`, symbols with `@PAGE`, `@PAGEOFF`, `@GOTPAGE`,
// `@GOTPAGEOFF` (07026), label operands of branches and of `ldr`, `adr`,
// `adrp`, record fields of locals and parameters; `TAArch64Instruction` (the
// postfix, condition and shifter operands of the item), `TAArch64Operand`;
// `racpugas_initialisation` registers the modes "GAS" and "STANDARD".
#pragma once

#include "cpu/aarch64/cpubase.h"
#include "output/raatt.h"

namespace qxc {

class TAArch64Operand : public TOperand {
  QXC_CLASS(TAArch64Operand, TOperand)
};

class TAArch64Instruction : public TInstruction {
  QXC_CLASS(TAArch64Instruction, TInstruction)

  TAArch64Instruction();

  TOpPostfix postfix = PF_None;

  tai_cpu_abstract* emit_to_list(TAsmList* list) override;
  // Operand 1 is a 64-bit integer register.
  bool is_64bit() const;
  // OS_NO for a single memory operand, else the size of operand 1's
  // register as the postfix narrows it.
  TCgSize operation_size() const;

 protected:
  void set_item_operand(tai_cpu_abstract* item, int n, const TOperand& operand) override;
};

class taarch64attreader : public tattreader {
  QXC_CLASS(taarch64attreader, tattreader)

  void parse_instruction() override;
  bool recognise_opcode(const std::string& text) override;
  bool try_register_name(const std::string& text) override;
  int opcode_count() const override { return TAsmOp_count; }
  const char* opcode_name(int opcode) const override { return opcode_text(static_cast<TAsmOp>(opcode)); }

  TOpPostfix current_postfix = PF_None;
  TAsmOp current_opcode = A_NONE;
  TAsmCond current_condition = C_None;

 private:
  void read_instruction(TAArch64Instruction& instruction);
  void read_operand(TAArch64Instruction& instruction, TOperand& operand, bool is_64bit);
  bool try_shifter_operand(TAArch64Instruction& instruction, int n);
  void read_memory_reference(TAArch64Instruction& instruction, TOperand& operand);
  void read_relocation_operator(TOperand& operand);
  void read_field_path(TOperand& operand);
  void read_label_operand(TAArch64Instruction& instruction, TOperand& operand, TAsmLabel* label);
  TAsmCond condition_of_word(const std::string& text, bool as_operand) const;

  // The identifier an operand began with, where a field path starts.
  std::string last_identifier_;
  // A memory reference of the current operand was reported as malformed.
  bool reference_failed_ = false;
};

// Registers the modes "GAS" and "STANDARD" with the reader.
void racpugas_initialisation();

}  // namespace qxc
