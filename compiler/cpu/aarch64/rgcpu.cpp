// The AArch64 register allocators' spill code and sp conflicts.
#include "cpu/aarch64/rgcpu.h"

namespace qxc {

TSubRegister trgcpu::spill_subregister(TRegister r) const { return trgobj::spill_subregister(r); }

void trgcpu::insert_spill_load(TAsmList* list, tai* position, const treference& spill_temp, TRegister temp_register,
                               TSuperRegister spilled) {
  trgobj::insert_spill_load(list, position, spill_temp, temp_register, spilled);
}

void trgcpu::insert_spill_store(TAsmList* list, tai* position, const treference& spill_temp,
                                TRegister temp_register, TSuperRegister spilled) {
  trgobj::insert_spill_store(list, position, spill_temp, temp_register, spilled);
}

void trgcpu::spill_through_index_register(TAsmList* list, TAsmOp opcode, tai* position,
                                          const treference& spill_temp, TRegister temp_register,
                                          TSuperRegister spilled) {
  if (opcode == A_LDR)
    trgobj::insert_spill_load(list, position, spill_temp, temp_register, spilled);
  else
    trgobj::insert_spill_store(list, position, spill_temp, temp_register, spilled);
}

void trgintcpu::note_instruction_register_conflicts(tai* item) { trgcpu::note_instruction_register_conflicts(item); }

}  // namespace qxc
