#include "cpu/x86/rax86.h"

namespace qxc {

const TOperand_class Tx86Operand_record{Tx86Operand::static_class(),
                                        []() -> TOperand* { return create<Tx86Operand>(); }};

void Tx86Operand::apply_byte_size(std::int64_t count, bool force) { TOperand::apply_byte_size(count, force); }

void Tx86Operand::adjust_size_for_opcode(TAsmOp /*opcode*/) {}

bool Tx86Operand::validate_frame_use() { return true; }

Tx86Instruction::Tx86Instruction(const TOperand_class& operand_class) : TInstruction(operand_class) {}

void Tx86Instruction::check_non_commutative_opcodes() {}
void Tx86Instruction::add_reference_sizes() {}
void Tx86Instruction::set_instruction_opsize() {}
void Tx86Instruction::check_operand_sizes() {}

tai_cpu_abstract* Tx86Instruction::emit_to_list(TAsmList* list) { return TInstruction::emit_to_list(list); }

bool is_x86_prefix_opcode(TAsmOp opcode) {
  switch (opcode) {
    case A_LOCK: case A_REP: case A_REPE: case A_REPNE: case A_REPNZ: case A_REPZ: case A_XACQUIRE:
    case A_XRELEASE:
      return true;
    default: return false;
  }
}

bool is_x86_override_opcode(TAsmOp opcode) {
  switch (opcode) {
    case A_SEGCS: case A_SEGES: case A_SEGDS: case A_SEGFS: case A_SEGGS: case A_SEGSS: return true;
    default: return false;
  }
}

}  // namespace qxc
