// The i386 register allocator: 8-bit virtual registers stay away from the
// registers without an 8-bit part.
//
// `trgx86`: spill loads and stores of the register's own width, and
// `try_spill_operand_in_place`, the spilled register replaced by its
// temporary inside the instruction where it takes memory there (a high byte
// one above the slot, lea of spilled base plus destination as an add, aligned
// vector moves as scalar ones; 200410101, 200704282, 200704283); `trgx86fpu`,
// the x87 stack (always "st", `correct_register` to st(n), the depth and used
// set); `trgcpu`: new byte registers interfere with esi, edi and ebp.
#pragma once

#include "cpu/x86/rgx86.h"

namespace qxc {

class trgcpu : public trgx86 {
  QXC_CLASS(trgcpu, trgx86)

  using trgx86::trgx86;

  // A new low- or high-byte register interferes with esi, edi and ebp.
  void constrain_new_register(TRegister r) override;
};

}  // namespace qxc
