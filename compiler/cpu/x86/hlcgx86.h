// The x86 part of the type-aware code generator: jumps to named routines
// through their global symbol, and a floating-point result that was never
// assigned left on the x87 stack as 0.0.
//
// `thlcgx86`: jumps to named routines through their global function symbol
// (PIC form outside the Darwin and simulator targets; i386 Darwin as the
// base), `fldz` for a floating-point result never assigned; `thlcgcpu`: calls
// of external routines from PIC code with the GOT in ebx (targets whose GOT
// lives there, outside the Darwin family), stack temporaries pushed and
// popped (discarded into eax) without a fixed outgoing area; interface
// wrappers (self lowered by the offset, a virtual method through its slot by
// ecx, or by push/push/ret when a register-convention method needs ecx; the
// others by a jump to the method; the checks shared with the other back ends
// as `check_interface_wrapper_routine` of `hlcgobj`); `make_code_generators`
// (installed as `code_generator_maker` and `make_export_code_generators`);
// value open arrays copied to the heap with a fixed outgoing area (the base's
// copy, freed at exit), below esp otherwise
// (`tcg386.copy_value_open_array_to_stack`, nothing freed); floating-point,
// vector and memory values into parameter slots (esp lowered first for an
// esp-based slot where parameters are pushed, a memory value then pushed; x87
// values for integer registers through a temporary).
#pragma once

#include "codegen/hlcg2ll.h"

namespace qxc {

class thlcgx86 : public thlcg2ll {
  QXC_CLASS(thlcgx86, thlcg2ll)

  // A jmp to the global function symbol (PIC form where the target needs
  // it); i386 Darwin as the base.
  void jump_to_symbol(TAsmList* list, const shortstring& name) override;
  void result_never_assigned_hook(TAsmList* list, tprocdef* pd, tdef* result_def, const TCGPara& result) override;
};

}  // namespace qxc
