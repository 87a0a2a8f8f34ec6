// The AArch64 register allocators: spill code that reaches every spill slot,
// and the integer allocator's rule that keeps sp out of instructions that
// cannot encode it.
//
// `trgcpu` (vector allocator: spilled vector registers keep their view) and
// `trgintcpu` (integer allocator); spill loads and stores that reach a slot
// the access cannot encode through an index register holding its offset
// (`spill_through_index_register`); the interference edges with sp for
// operands that cannot encode it and between a transferred register and a
// written-back base.
#pragma once

#include "codegen/rgobj.h"

namespace qxc {

// The allocator of the vector registers, and the base of the integer one.
class trgcpu : public trgobj {
  QXC_CLASS(trgcpu, trgobj)

  using trgobj::trgobj;

  TSubRegister spill_subregister(TRegister r) const override;
  void insert_spill_load(TAsmList* list, tai* position, const treference& spill_temp, TRegister temp_register,
                         TSuperRegister spilled) override;
  void insert_spill_store(TAsmList* list, tai* position, const treference& spill_temp, TRegister temp_register,
                          TSuperRegister spilled) override;

 protected:
  // The spill load or store through `opcode` (A_LDR or A_STR); a slot that
  // the access cannot reach directly is addressed through an index register
  // holding its offset.
  void spill_through_index_register(TAsmList* list, TAsmOp opcode, tai* position, const treference& spill_temp,
                                    TRegister temp_register, TSuperRegister spilled);
};

// The allocator of the integer registers.
class trgintcpu : public trgcpu {
  QXC_CLASS(trgintcpu, trgcpu)

  using trgcpu::trgcpu;

  void note_instruction_register_conflicts(tai* item) override;
};

}  // namespace qxc
