// The PowerPC register allocators: spill loads and stores that reach a spill
// temporary beyond the 16-bit displacement through addis into a helper
// register.
//
// `trgcpu` (floating-point and vector allocators) and `trgintcpu`: spill
// slots beyond the 16-bit displacement through `addis` of the high part into
// a helper register (a new register of the integer allocator confined to the
// two instructions, or from the current generator for the other types) and
// the access at the low part.
#pragma once

#include "codegen/rgobj.h"

namespace qxc::powerpc64 {

// The allocator of the floating-point and vector registers, and the base
// of the integer one.
class trgcpu : public trgobj {
  QXC_CLASS(trgcpu, trgobj)

  using trgobj::trgobj;

  void insert_spill_load(TAsmList* list, tai* position, const treference& spill_temp, TRegister temp_register,
                         TSuperRegister spilled) override;
  void insert_spill_store(TAsmList* list, tai* position, const treference& spill_temp, TRegister temp_register,
                          TSuperRegister spilled) override;

 private:
  // addis h,base,ha(offset) and the load or store at lo(offset)(h); a
  // temporary with an index register is internal error 200704201.
  void spill_through_high_part(TAsmList* list, tai* position, const treference& spill_temp, TRegister temp_register,
                               bool is_load);
};

// The allocator of the integer registers.
class trgintcpu : public trgcpu {
  QXC_CLASS(trgintcpu, trgcpu)

  using trgcpu::trgcpu;
};

}  // namespace qxc::powerpc64
