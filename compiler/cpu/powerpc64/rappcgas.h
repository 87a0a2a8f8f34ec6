// The PowerPC inline-assembler reader in GNU syntax: mnemonics with their
// branch conditions and prediction hints, the operand grammar (registers,
// constants, memory references with relocation modifiers, condition-register
// fields and bits, Pascal symbols, local labels), the fix-ups of branch
// operands, the ELFv2 directive ".localentry", and the registration of the
// reader's modes.
//
// The PowerPC inline-assembler reader `tppcattreader` over `tattreader`:
// mnemonics from the opcode table (a hint on one is 07053 and leaves the
// statement out; `bt` and `bf` read as the branches on a condition bit), the
// conditional branches from "b", the condition name and "lr" or "ctr" with
// their hints (field conditions on CR0 unless a CR field operand names
// another), condition bits as `crN*4+lt|gt|eq|so`, the explicit BO and BI
// form (two operands for the branches to the link and count registers),
// registers by assembler name with `sp` and `rtoc`, constants, references
// with displacement, base and index, the relocation pieces `@l` ...
// `@highesta` (on Darwin only `@l` and `@ha`), `sym(r2)` as a TOC reference
// (entered into the TOC on AIX), local labels, Pascal labels, variables,
// fields, routines, `__RESULT`, `__SELF`, `__OLDEBP`, `__HIGH`; jump targets
// as symbols (the dot names under function descriptors); what the writer
// cannot take (an empty operand, a branch without condition or target, a
// displacement beyond 16 bits, a memory operand's symbol without the piece of
// its address, which the writer would drop) is 07049 or 07014; `.localentry`
// under ELFv2; `TPPCInstruction`, `TPPCOperand`; `rappcgas_initialisation`
// registers the modes "GAS" and "STANDARD".
#pragma once

#include <string>

#include "cpu/powerpc64/cpubase.h"
#include "output/raatt.h"

namespace qxc::powerpc64 {

class TPPCOperand : public TOperand {
  QXC_CLASS(TPPCOperand, TOperand)
};

// One statement as read; its operands are the reader's, at most five.
class TPPCInstruction : public TInstruction {
  QXC_CLASS(TPPCInstruction, TInstruction)

  TPPCInstruction();
};

class tppcattreader : public tattreader {
  QXC_CLASS(tppcattreader, tattreader)

  void parse_instruction() override;
  bool recognise_opcode(const std::string& text) override;
  bool try_register_name(const std::string& text) override;
  bool accepts_target_directive(const std::string& text) override;
  void process_target_directive() override;
  int opcode_count() const override { return TAsmOp_count; }
  const char* opcode_name(int opcode) const override;

  TAsmOp current_opcode = A_NONE;
  TAsmCond current_condition = no_condition;

 private:
  void read_operands(TPPCInstruction& instruction);
  void read_operand(TPPCInstruction& instruction, TOperand& operand);
  void read_register_operand(TPPCInstruction& instruction, TOperand& operand);
  void read_identifier_operand(TPPCInstruction& instruction, TOperand& operand);
  // After "("; a displacement was read before it.
  void read_reference(TOperand& operand, bool displacement_read);
  void read_relocation_modifier(TOperand& operand);
  void read_symbol_operand(TOperand& operand);
  void apply_field_and_offset(TOperand& operand);
  void add_label_operand(TPPCInstruction& instruction, TOperand& operand, TAsmLabel* label);
  void fix_branch_operands(TPPCInstruction& instruction);
  // What the writer and the encoding cannot take, found once the statement
  // is whole.
  void check_operands(TPPCInstruction& instruction);

  // The identifier an operand began with, where a field path starts.
  std::string last_identifier_;
  // The current operand was the CR field of the branch's condition.
  bool operand_was_condition_field_ = false;
  // A reference of the current operand was reported as malformed and its
  // statement skipped.
  bool reference_failed_ = false;
  // The mnemonic of the current statement had a hint it cannot take.
  bool hint_refused_ = false;
};

// Registers the reader for the modes "GAS" and "STANDARD".
void rappcgas_initialisation();

}  // namespace qxc::powerpc64

namespace qxc {
using powerpc64::rappcgas_initialisation;
using powerpc64::tppcattreader;
}  // namespace qxc
