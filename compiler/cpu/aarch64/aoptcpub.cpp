// The AArch64 register queries of the optimiser.
#include "cpu/aarch64/aoptcpub.h"

#include "codegen/aasmbase.h"
#include "cpu/aarch64/aasmcpu.h"

namespace qxc {

// Looks at explicit operands only. Comparing register type and super-register makes a write to w3
// count as a write to x3.
bool TAoptBaseCpu::instruction_writes_register(TRegister r, const tai* item) const {
  if (item == nullptr || item->item_kind != ait_instruction) return false;
  const auto* instruction = static_cast<const taicpu*>(item);
  for (int i = 0; i < instruction->operand_count; ++i) {
    const toper& operand = *instruction->operands[i];
    if (operand.operand_type == top_reg) {
      // An operand that is both read and written counts as written, since only a pure read is
      // excluded.
      if (register_type_of(operand.reg) == register_type_of(r) &&
          superregister_of(operand.reg) == superregister_of(r) &&
          instruction->get_operand_access_type(i) != operand_read)
        return true;
    } else if (operand.operand_type == top_ref) {
      const treference& ref = *operand.ref;
      // `ldr x0, [x1], #8` changes x1 although x1 is only part of the memory operand.
      if (ref.base == r && (ref.address_mode == AM_PREINDEXED || ref.address_mode == AM_POSTINDEXED))
        return true;
    }
  }
  return false;
}

// Ignores the condition, so the two predicates below can share it and test the condition
// themselves.
TAsmLabel* TAoptBaseCpu::jump_label_of(const tai* item) const {
  if (item == nullptr || item->item_kind != ait_instruction) return nullptr;
  const auto* instruction = static_cast<const taicpu*>(item);
  if (instruction->opcode != A_B || instruction->operand_count != 1 ||
      instruction->operands[0]->operand_type != top_ref)
    return nullptr;
  TAsmSymbol* symbol = instruction->operands[0]->ref->symbol;
  // A branch may also go to a symbol that is not a label, such as a function; that is no jump
  // within the list.
  if (symbol == nullptr || !symbol->is_a(TAsmLabel::static_class())) return nullptr;
  return static_cast<TAsmLabel*>(symbol);
}

bool TAoptBaseCpu::is_unconditional_jump_to_label(const tai* item) const {
  // The label test comes first because it also proves that the item is an instruction, which the
  // cast relies on.
  return jump_label_of(item) != nullptr && static_cast<const taicpu*>(item)->condition == C_None;
}

TAsmCond TAoptBaseCpu::inverse_jump_condition(TAsmCond c) const { return inverse_condition(c); }

bool TAoptBaseCpu::is_conditional_jump_to_label(const tai* item) const {
  if (jump_label_of(item) == nullptr) return false;
  const TAsmCond c = static_cast<const taicpu*>(item)->condition;
  // `C_AL` and `C_NV` are refused here and by the unconditional test too, so branches carrying
  // them count as neither kind of jump.
  return c != C_None && c != C_AL && c != C_NV;
}

bool TAoptBaseCpu::conditional_jump_may_target(const tai_cpu_abstract*, const TAsmLabel* target) const {
  return target->binding == AB_LOCAL;
}

}  // namespace qxc
