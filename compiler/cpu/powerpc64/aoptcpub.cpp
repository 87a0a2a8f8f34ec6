// The PowerPC answers to the optimiser's jump queries.
#include "cpu/powerpc64/aoptcpub.h"

#include "codegen/aasmbase.h"
#include "cpu/powerpc64/aasmcpu.h"

namespace qxc::powerpc64 {

namespace {

// A simple condition on a field of the condition register: the tests that
// have an opposite (the bit and counter tests have none, or not always).
bool tests_condition_field(const TAsmCond& c) { return c.simple && c.cond >= C_LT && c.cond <= C_NU; }

}  // namespace

TAsmLabel* TAoptBaseCpu::jump_label_of(const tai* item) const {
  if (item == nullptr || item->item_kind != ait_instruction) return nullptr;
  const auto* instruction = static_cast<const taicpu*>(item);
  if ((instruction->opcode != a_b && instruction->opcode != a_bc) || instruction->operand_count != 1 ||
      instruction->operands[0]->operand_type != top_ref)
    return nullptr;
  if (instruction->opcode == a_bc && !tests_condition_field(instruction->condition)) return nullptr;
  const treference& ref = *instruction->operands[0]->ref;
  if (ref.symbol == nullptr || ref.offset != 0 || ref.base != 0 || !ref.symbol->is_a(TAsmLabel::static_class()))
    return nullptr;
  return static_cast<TAsmLabel*>(ref.symbol);
}

bool TAoptBaseCpu::is_unconditional_jump_to_label(const tai* item) const {
  return jump_label_of(item) != nullptr && static_cast<const taicpu*>(item)->opcode == a_b;
}

bool TAoptBaseCpu::is_conditional_jump_to_label(const tai* item) const {
  return jump_label_of(item) != nullptr && static_cast<const taicpu*>(item)->opcode == a_bc &&
         tests_condition_field(static_cast<const taicpu*>(item)->condition);
}

TAsmCond TAoptBaseCpu::inverse_jump_condition(TAsmCond c) const {
  // The other branches have no opposite here: one that matches nothing.
  if (!tests_condition_field(c)) return no_condition;
  TAsmCond inverse = invert_condition(c);
  if (inverse.dirhint == DH_Plus)
    inverse.dirhint = DH_Minus;
  else if (inverse.dirhint == DH_Minus)
    inverse.dirhint = DH_Plus;
  return inverse;
}

bool TAoptBaseCpu::same_jump_condition(TAsmCond a, TAsmCond b) const {
  return tests_condition_field(a) && same_condition(a, b);
}

bool TAoptBaseCpu::conditional_jump_may_target(const tai_cpu_abstract*, const TAsmLabel* target) const {
  return target->binding == AB_LOCAL;
}

}  // namespace qxc::powerpc64
