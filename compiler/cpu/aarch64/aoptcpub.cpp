// The AArch64 register queries of the optimiser.
#include "cpu/aarch64/aoptcpub.h"

#include "cpu/aarch64/aasmcpu.h"

namespace qxc {

bool TAoptBaseCpu::instruction_writes_register(TRegister r, const tai* item) const {
  if (item == nullptr || item->item_kind != ait_instruction) return false;
  const auto* instruction = static_cast<const taicpu*>(item);
  for (int i = 0; i < instruction->operand_count; ++i) {
    const toper& operand = *instruction->operands[i];
    if (operand.operand_type == top_reg) {
      if (register_type_of(operand.reg) == register_type_of(r) &&
          superregister_of(operand.reg) == superregister_of(r) &&
          instruction->get_operand_access_type(i) != operand_read)
        return true;
    } else if (operand.operand_type == top_ref) {
      const treference& ref = *operand.ref;
      if (ref.base == r && (ref.address_mode == AM_PREINDEXED || ref.address_mode == AM_POSTINDEXED))
        return true;
    }
  }
  return false;
}

}  // namespace qxc
