// The x86 register allocators: spilled registers replaced in place by their
// frame temporaries where the instruction takes a memory operand there,
// spill loads and stores of the exact sub-register, and the model of the
// x87 register stack.
//
// `trgx86`: spill loads and stores of the register's own width, and
// `try_spill_operand_in_place`, the spilled register replaced by its
// temporary inside the instruction where it takes memory there (a high byte
// one above the slot, lea of spilled base plus destination as an add, aligned
// vector moves as scalar ones; 200410101, 200704282, 200704283); `trgx86fpu`,
// the x87 stack (always "st", `correct_register` to st(n), the depth and used
// set); `trgcpu`: new byte registers interfere with esi, edi and ebp.
#pragma once

#include <cstdint>

#include "codegen/rgobj.h"

namespace qxc {

class trgx86 : public trgobj {
  QXC_CLASS(trgx86, trgobj)

  using trgobj::trgobj;

  // Spill loads and stores keep the register's own width.
  TSubRegister spill_subregister(TRegister r) const override;
  // Turns the operand that holds the spilled register into the register's
  // temporary when the instruction allows a memory operand there; false
  // when it does not (the register is then loaded and stored around it).
  bool try_spill_operand_in_place(tai_cpu_abstract* instruction, tspillreginfo& entry) const override;
};

// The x87 register stack: every value lives in "st", whose position below
// the top the code generator keeps as the stack depth.
class trgx86fpu : public TObject {
  QXC_CLASS(trgx86fpu, TObject)

  trgx86fpu() = default;

  // Always "st".
  TRegister new_register() const;
  void release_register(TRegister r) const { (void)r; }
  // The register at stack position `depth`: "st" at depth n becomes st(n).
  static TRegister correct_register(TRegister r, std::uint8_t depth);
  void add_used(std::uint32_t registers) { used_registers |= registers; }

  std::uint8_t stack_depth = 0;
  std::uint32_t used_registers = 0;
};

}  // namespace qxc
