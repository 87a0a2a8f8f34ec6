// The x86 operand and instruction of the inline-assembler readers: the
// x86 operand size beside the generic one, the sizes an instruction's
// memory operands and the instruction itself take from the opcode and the
// other operands, the agreement checks of sizes, the x87 forms written
// without their stack operands, and the making of the instruction item.
// Both syntaxes fill the operands in AT&T order (source first, destination
// last) before any of these operations run.
//
// The x86 operand and instruction of the inline-assembler readers, operands
// in AT&T order: `Tx86Operand` (the x86 size beside the generic one: 16 and
// 32 bytes as vector memory, the x87 and integer sizes of the opcode's suffix
// class, the frame-offset warnings 07102 to 07105 and the
// position-independence check 07107, the global offset table as the one
// PIC-safe global), `Tx86Instruction` (`check_non_commutative_opcodes` for
// the Intel reader; `add_reference_sizes`: vector memory against the opcode's
// size 07121 to 07123, unsized operands from the opcode's size class
// 07124/07083, from the neighbouring register or the instruction 07098/07083;
// `set_instruction_opsize`, `check_operand_sizes` 07046/07045;
// `emit_to_list`: the item's size, the x87 forms without stack operands
// 07030, 07086 to 07088, 07135, 07031, references simplified, the size bits
// of memory operands, jumps marked, also the short-only ones),
// `is_x86_prefix_opcode`, `is_x86_override_opcode`.
#pragma once

#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cpubase.h"
#include "output/rautils.h"

namespace qxc {

class Tx86Operand : public TOperand {
  QXC_CLASS(Tx86Operand, TOperand)

  // S_NO while the size is not known.
  topsize opsize = S_NO;

  // The generic size from the byte count, then 16 and 32 bytes as vector
  // memory; the x86 size follows the generic one.
  void apply_byte_size(std::int64_t count, bool force) override;
  // The x87 and vector sizes of the opcode's suffix class.
  void adjust_size_for_opcode(TAsmOp opcode) override;
  // The frame-offset warnings; false for a reference that position
  // independent code cannot use (07107).
  bool validate_frame_use() override;

  bool is_register() const { return opr.kind == OPR_REGISTER; }
  bool is_memory() const { return opr.kind == OPR_LOCAL || opr.kind == OPR_REFERENCE; }
};

extern const TOperand_class Tx86Operand_record;

class Tx86Instruction : public TInstruction {
  QXC_CLASS(Tx86Instruction, TInstruction)

  // At most four operands are used; the operands are of `operand_class`,
  // which must make Tx86Operand objects.
  explicit Tx86Instruction(const TOperand_class& operand_class = Tx86Operand_record);

  // The size the instruction was written with (a suffix, or the size of an
  // Intel operand), S_NO when none.
  topsize opsize = S_NO;

  Tx86Operand& operand(int n) { return *static_cast<Tx86Operand*>(operands[n]); }
  const Tx86Operand& operand(int n) const { return *static_cast<const Tx86Operand*>(operands[n]); }

  // The Intel reader's order of the reversed x87 subtractions and
  // divisions.
  void check_non_commutative_opcodes();
  // Sizes of memory and constant operands from the opcode and from the
  // neighbouring operands.
  virtual void add_reference_sizes();
  // The instruction's size from its operands when it was written without.
  void set_instruction_opsize();
  // 07046 (07045 with range checks outside the system unit) where the
  // integer operands do not have the instruction's size.
  void check_operand_sizes();
  // Syntax-specific rewrites before the item is made; none here.
  virtual void fixup_opcode() {}

  // The item, or nullptr when an operand failed validate_frame_use or is
  // empty.
  tai_cpu_abstract* emit_to_list(TAsmList* list) override;

 private:
  // The errors counted when the instruction was made.
  std::int32_t errors_at_start_;
};

// lock, rep and the other prefixes, emitted as instructions of their own.
bool is_x86_prefix_opcode(TAsmOp opcode);
// The segment-override opcodes (segcs ... segss).
bool is_x86_override_opcode(TAsmOp opcode);

}  // namespace qxc
