// The i386 jump questions of the optimiser.
#include "cpu/x86/aoptcpub.h"

#include "codegen/aasmbase.h"
#include "cpu/x86/aasmcpu.h"

namespace qxc {

// Null is the answer for everything that is not such a jump, a null item included, so callers can
// pass list neighbours unchecked. A call to a label is turned away by its opcode, although its
// operand may look the same.
TAsmLabel* TAoptBaseCpu::jump_label_of(const tai* item) const {
  if (item == nullptr || item->item_kind != ait_instruction) return nullptr;
  const auto* instruction = static_cast<const taicpu*>(item);
  if ((instruction->opcode != A_JMP && instruction->opcode != A_Jcc) || instruction->operand_count != 1 ||
      instruction->operands[0]->operand_type != top_ref)
    return nullptr;
  const treference& ref = *instruction->operands[0]->ref;
  // A jump through a table or a register is no jump to the label.
  if (ref.base != NR_NO || ref.index != NR_NO || ref.symbol == nullptr ||
      !ref.symbol->is_a(TAsmLabel::static_class()))
    return nullptr;
  return static_cast<TAsmLabel*>(ref.symbol);
}

bool TAoptBaseCpu::is_unconditional_jump_to_label(const tai* item) const {
  // The label test has to stand first: only a non-null label proves that the item is an
  // instruction, which the two casts behind it rely on.
  return jump_label_of(item) != nullptr && static_cast<const taicpu*>(item)->opcode == A_JMP &&
         static_cast<const taicpu*>(item)->condition == C_None;
}

bool TAoptBaseCpu::is_conditional_jump_to_label(const tai* item) const {
  return jump_label_of(item) != nullptr && static_cast<const taicpu*>(item)->opcode == A_Jcc &&
         static_cast<const taicpu*>(item)->condition != C_None;
}

// The condition itself is the index into the table, so it must be a valid one; C_None is not
// screened here.
TAsmCond TAoptBaseCpu::inverse_jump_condition(TAsmCond c) const { return x86_inverse_condition[c]; }

bool TAoptBaseCpu::same_jump_condition(TAsmCond a, TAsmCond b) const { return x86_conditions_equal(a, b); }

}  // namespace qxc
