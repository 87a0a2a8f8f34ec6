// The i386 type-aware code generator: stack temporaries pushed and popped
// where parameters are pushed (no fixed outgoing area), and the GOT
// register in ebx for calls of external routines from position-independent
// code.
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

#include "cpu/x86/hlcgx86.h"

namespace qxc {

class thlcgcpu : public thlcgx86 {
  QXC_CLASS(thlcgcpu, thlcgx86)

  // Outside the Darwin family, a PIC call of an external routine with the
  // target's GOT in ebx: ebx is reserved and loaded from the routine's GOT
  // register around the call.
  void call_routine_by_name(TAsmList* list, tprocdef* pd, const shortstring& name, std::span<TCGPara* const> paras,
                            tdef* forced_def, bool weak, TCGPara& result) override;
  // Without a fixed outgoing area: push, push, pop, and pop into eax to
  // discard; with one the base's memory temporaries.
  void store_register_to_stack_temp(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                    const treference& ref) override;
  void store_constant_to_stack_temp(TAsmList* list, tdef* def, aint value, const treference& ref) override;
  void load_stack_temp_to_register(TAsmList* list, tdef* fromdef, tdef* todef, const treference& ref,
                                   TRegister r) override;
  void discard_stack_temp(TAsmList* list, const treference& ref) override;
  // Self lowered by the interface offset, then a jump to the method: a
  // virtual one through its slot (ecx), or, when a register-convention
  // method needs ecx, through a pushed slot and ret.
  void emit_interface_method_wrapper(TAsmList* list, tprocdef* procdef, const shortstring& labelname,
                                     aint ioffset) override;
  // Floating-point, vector and memory values into parameters: an esp-based
  // slot without a fixed outgoing area is made by lowering esp or pushing.
  void pass_location_value_to_parameter(TAsmList* list, tdef* def, const tlocation& loc, const TCGPara& para,
                                        aint size) override;
  // With a fixed outgoing area the copy goes to the heap (the area would
  // meet a copy below esp); otherwise below esp, where it goes with the
  // frame.
  void copy_value_open_array_to_heap(TAsmList* list, const treference& ref, const tlocation& high_loc,
                                     tarraydef* array_def, TRegister destination) override;
  void free_value_open_array_copy(TAsmList* list, tdef* array_def, const tlocation& loc) override;
};

// Creates the type-aware generator of this back end, then the low-level ones
// (tcg386 and the pair generator tcg64f386).
void make_code_generators();

}  // namespace qxc
