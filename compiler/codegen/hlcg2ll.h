// The bridge from the type-aware code generator to the low-level one: each
// type becomes its operand size and the operation of the same name on the
// current low-level generator does the work.  Bit-packed locations still go
// through the type-aware generator's own code.
//
// `thlcg2ll`, the bridge: each type becomes its operand size (for a vector
// register its floating-point size, `float_size_for_mm_register`) and the
// `tcg` operation of the same name does the work, for the integer,
// floating-point and vector loads, stores, moves and operations and the
// vector parameter loads, the memory-operand operations and comparisons, the
// checked forms, bit scans, overflow checks and unaligned accesses;
// bit-packed locations go to `thlcgobj`'s own code;
// `force_location_into_memory` stores register pairs through the pair
// generator; in the i386 build 64-bit constants into locations and 64-bit
// values into result and parameter locations go to the pair generator too;
// the routine-level operations through the hooks of `ncg/ncgutil` (internal
// error 2026122851 while none is installed); `hlcg2ll_call.cpp`: the
// caller-side parameter loads, the calls and the profiling call through
// `tcg`.
#pragma once

#include "codegen/hlcgobj.h"

namespace qxc {

class thlcg2ll : public thlcgobj {
  QXC_CLASS(thlcg2ll, thlcgobj)

  thlcg2ll() = default;

  void set_up_register_allocators() override;
  void tear_down_register_allocators() override;

  void load_constant_to_register(TAsmList* list, tdef* def, aint value, TRegister r) override;
  void store_constant_to_reference(TAsmList* list, tdef* def, aint value, const treference& ref) override;
  void store_register_to_reference(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                   const treference& ref) override;
  void move_register_to_register(TAsmList* list, tdef* fromdef, tdef* todef, TRegister source,
                                 TRegister destination) override;
  void load_reference_to_register(TAsmList* list, tdef* fromdef, tdef* todef, const treference& ref,
                                  TRegister r) override;
  void load_address_to_register(TAsmList* list, tdef* fromdef, tdef* todef, const treference& ref,
                                TRegister r) override;
  void copy_reference_to_reference(TAsmList* list, tdef* fromdef, tdef* todef, const treference& source,
                                   const treference& destination) override;
  void copy_block(TAsmList* list, tdef* def, const treference& source, const treference& destination) override;

  void load_constant_to_location(TAsmList* list, tdef* def, aint value, const tlocation& loc) override;
  void store_register_to_location(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                  const tlocation& loc) override;
  void load_location_to_register(TAsmList* list, tdef* fromdef, tdef* todef, const tlocation& loc,
                                 TRegister r) override;
  void store_location_to_reference(TAsmList* list, tdef* fromdef, tdef* todef, const tlocation& loc,
                                   const treference& ref) override;

  void operation_constant_register(TAsmList* list, topcg op, tdef* def, aint value, TRegister r) override;
  void operation_register_register(TAsmList* list, topcg op, tdef* def, TRegister source,
                                   TRegister destination) override;
  void operation_constant_register_to_register(TAsmList* list, topcg op, tdef* def, aint value, TRegister source,
                                               TRegister destination) override;
  void operation_register_register_to_register(TAsmList* list, topcg op, tdef* def, TRegister source1,
                                               TRegister source2, TRegister destination) override;
  void operation_constant_location(TAsmList* list, topcg op, tdef* def, aint value, const tlocation& loc) override;
  void operation_register_location(TAsmList* list, topcg op, tdef* def, TRegister r, const tlocation& loc) override;

  void compare_constant_register_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, aint value, TRegister r,
                                            TAsmLabel* label) override;
  void compare_register_register_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, TRegister r1, TRegister r2,
                                            TAsmLabel* label) override;
  void compare_constant_location_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, aint value,
                                            const tlocation& loc, TAsmLabel* label) override;
  void compare_location_register_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, const tlocation& loc,
                                            TRegister r, TAsmLabel* label) override;
  void jump_always(TAsmList* list, TAsmLabel* label) override;
  void jump_on_flags(TAsmList* list, const TResFlags& flags, TAsmLabel* label) override;
  void flags_to_register(TAsmList* list, tdef* def, const TResFlags& flags, TRegister r) override;

  void branch_on_boolean_node(TAsmList* list, tnode* node, TAsmLabel* true_label, TAsmLabel* false_label) override;
  void store_incoming_parameters(TAsmList* list) override;
  void store_incoming_parameter(TAsmList* list, tdef* def, const TCGPara& parameter, tlocation& destination,
                                bool reuse) override;

  // Calls and parameters (hlcg2ll_call.cpp).
  void load_register_to_parameter(TAsmList* list, tdef* def, TRegister r, const TCGPara& para) override;
  void load_constant_to_parameter(TAsmList* list, tdef* def, aint value, const TCGPara& para) override;
  void load_reference_to_parameter(TAsmList* list, tdef* def, const treference& ref, const TCGPara& para) override;
  void load_address_to_parameter(TAsmList* list, tdef* def, const treference& ref, const TCGPara& para) override;
  void load_fpu_register_to_parameter(TAsmList* list, tdef* def, TRegister r, const TCGPara& para) override;
  void load_fpu_reference_to_parameter(TAsmList* list, tdef* def, const treference& ref,
                                       const TCGPara& para) override;
  void call_routine_by_name(TAsmList* list, tprocdef* pd, const shortstring& name, std::span<TCGPara* const> paras,
                            tdef* forced_def, bool weak, TCGPara& result) override;
  void call_routine_by_register(TAsmList* list, tabstractprocdef* pd, TRegister r, std::span<TCGPara* const> paras,
                                TCGPara& result) override;
  void emit_profiling_call(TAsmList* list) override;

  void operation_constant_reference(TAsmList* list, topcg op, tdef* def, aint value,
                                    const treference& ref) override;
  void operation_register_reference(TAsmList* list, topcg op, tdef* def, TRegister r,
                                    const treference& ref) override;
  void operation_reference_register(TAsmList* list, topcg op, tdef* def, const treference& ref,
                                    TRegister r) override;
  void operation_reference_location(TAsmList* list, topcg op, tdef* def, const treference& ref,
                                    const tlocation& loc) override;
  void compare_constant_reference_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, aint value,
                                             const treference& ref, TAsmLabel* label) override;
  void compare_reference_register_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, const treference& ref,
                                             TRegister r, TAsmLabel* label) override;
  void compare_register_reference_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, TRegister r,
                                             const treference& ref, TAsmLabel* label) override;
  void compare_reference_location_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, const treference& ref,
                                             const tlocation& loc, TAsmLabel* label) override;

  void operation_constant_register_to_register_checked(TAsmList* list, topcg op, tdef* def, aint value,
                                                       TRegister source, TRegister destination, bool want_overflow,
                                                       tlocation& overflow) override;
  void operation_register_register_to_register_checked(TAsmList* list, topcg op, tdef* def, TRegister source1,
                                                       TRegister source2, TRegister destination, bool want_overflow,
                                                       tlocation& overflow) override;
  void bit_scan_register(TAsmList* list, bool reverse, tdef* fromdef, tdef* todef, TRegister source,
                         TRegister destination) override;
  void flags_to_reference(TAsmList* list, tdef* def, const TResFlags& flags, const treference& ref) override;
  void emit_overflow_check(TAsmList* list, const tlocation& loc, tdef* def) override;
  void emit_overflow_check_with_location(TAsmList* list, const tlocation& loc, tdef* def,
                                         const tlocation& overflow) override;
  void mm_operation_register_register(TAsmList* list, topcg op, tdef* def, TRegister source, TRegister destination,
                                      pmmshuffle shuffle) override;
  void mm_operation_reference_register(TAsmList* list, topcg op, tdef* def, const treference& ref, TRegister r,
                                       pmmshuffle shuffle) override;
  void mm_operation_location_register(TAsmList* list, topcg op, tdef* def, const tlocation& loc, TRegister r,
                                      pmmshuffle shuffle) override;
  void mm_operation_register_reference(TAsmList* list, topcg op, tdef* def, TRegister r, const treference& ref,
                                       pmmshuffle shuffle) override;
  void store_register_to_unaligned_reference(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                             const treference& ref) override;
  void load_unaligned_reference_to_register(TAsmList* list, tdef* fromdef, tdef* todef, const treference& ref,
                                            TRegister r) override;
  void copy_block_unaligned(TAsmList* list, tdef* def, const treference& source,
                            const treference& destination) override;

  // Floating-point and vector registers: the types become their sizes, for a
  // vector register its floating-point size.
  void move_fpu_register_to_register(TAsmList* list, tdef* fromdef, tdef* todef, TRegister source,
                                     TRegister destination) override;
  void load_reference_to_fpu_register(TAsmList* list, tdef* fromdef, tdef* todef, const treference& ref,
                                      TRegister r) override;
  void store_fpu_register_to_reference(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                       const treference& ref) override;
  void copy_fpu_reference_to_reference(TAsmList* list, tdef* fromdef, tdef* todef, const treference& source,
                                       const treference& destination) override;
  void load_fpu_location_to_register(TAsmList* list, tdef* fromdef, tdef* todef, const tlocation& loc,
                                     TRegister r) override;
  void store_fpu_register_to_location(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                      const tlocation& loc) override;
  void move_mm_register_to_register(TAsmList* list, tdef* fromdef, tdef* todef, TRegister source,
                                    TRegister destination, pmmshuffle shuffle) override;
  void load_reference_to_mm_register(TAsmList* list, tdef* fromdef, tdef* todef, const treference& ref,
                                     TRegister r, pmmshuffle shuffle) override;
  void store_mm_register_to_reference(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                      const treference& ref, pmmshuffle shuffle) override;
  void load_location_to_mm_register(TAsmList* list, tdef* fromdef, tdef* todef, const tlocation& loc, TRegister r,
                                    pmmshuffle shuffle) override;
  void store_mm_register_to_location(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                     const tlocation& loc, pmmshuffle shuffle) override;
  void load_mm_register_to_parameter(TAsmList* list, tdef* def, TRegister r, const TCGPara& para,
                                     pmmshuffle shuffle) override;
  void load_mm_reference_to_parameter(TAsmList* list, tdef* def, const treference& ref, const TCGPara& para,
                                      pmmshuffle shuffle) override;
  void load_mm_location_to_parameter(TAsmList* list, tdef* def, const tlocation& loc, const TCGPara& para,
                                     pmmshuffle shuffle) override;
  void move_integer_register_to_mm_register(TAsmList* list, tdef* fromdef, tdef* todef, TRegister source,
                                            TRegister destination, pmmshuffle shuffle) override;
  void move_mm_register_to_integer_register(TAsmList* list, tdef* fromdef, tdef* todef, TRegister source,
                                            TRegister destination, pmmshuffle shuffle) override;

  // Register values twice as wide as a register go through the pair
  // generator, floating-point and vector registers through their stores.
  void force_location_into_memory(TAsmList* list, tlocation& loc, tdef* def) override;
#if defined(QXC_CPU_I386)
  // A 64-bit integer value into a 64-bit result or parameter location goes
  // to the pair generator half by half; everything else as the base does.
  void load_location_to_result_location(TAsmList* list, tdef* def, const tlocation& loc,
                                        const TCGPara& result) override;
#endif

  // For a vector register the integer sizes of 4, 8 and 16 bytes become the
  // floating-point and whole-register sizes; anything else is unchanged.
  virtual TCgSize float_size_for_mm_register(TRegister r, TCgSize size);
};

}  // namespace qxc
