// The AArch64 low-level code generator: its register allocators, references
// made encodable, loads, stores, moves, constants, addresses and vector moves
// (cgcpu.cpp); arithmetic, comparisons, jumps, calls and checks
// (cgcpu_ops.cpp); routine frames and block copies (cgcpu_frame.cpp).
//
// `tcgaarch64`, the AArch64 low-level generator, and
// `create_low_level_code_generators` (it and the 128-bit pair generator as
// the current ones): allocators `trgintcpu` (x0-x17, x19-x28) and `trgcpu`
// (v0-v31), vector registers by precision; `make_simple_reference` (symbols
// through adrp with the page offset or the global offset table, the module's
// global data directly without `cs_create_pic`, base plus index with shifter
// operands, unscaled `ldur`/`stur` for small offsets, far offsets split at
// bit 12 or added whole, pair offsets, pre-indexed bases moved first,
// absolute addresses loaded with the alignment of their value),
// `emit_load_store` (a plain load or store of a directly addressed symbol
// through its page offset, `adrp`; `ldr [x, :lo12:sym]`),
// `emit_immediate_operation` (12-bit, shifted 12-bit, else
// through a scratch or new register), constants in at most four of
// movz/movn/movk/orr, loads and stores with the access width and extension,
// zero stored from the zero register, unaligned 64-bit values in two halves
// (a pair where the alignment is 4), moves between sizes (plain moves for
// coalescing, `uxt`/`sxt`/`ubfiz`), addresses, floating point only in vector
// registers (`fmov`, `fcvt` after the exception check, `ins`, `umov`, `movi`
// of 0); `cgcpu_ops.cpp` and `cgcpu_frame.cpp` below.
//
// cgcpu_ops.cpp: `tcgaarch64`'s operations with constants and registers
// (immediates, the add/subtract swap for negative constants where the
// overflow test keeps its meaning, logical immediates, shifts and rotations,
// re-extension of 8- and 16-bit results), the checked forms with their
// overflow flags (carry, borrow, signed overflow, high half of the product),
// the bit scan, comparisons with constants (compare-negative for negative
// values but the most negative, which is compared through a register), jumps,
// `cset`, calls, the overflow check and the floating-point exception check.
//
// cgcpu_frame.cpp: `tcgaarch64`'s routine entry and exit (x29/x30 pair,
// callee-saved x19-x28 and d8-d15 in pairs, the odd one paired with itself
// and restored alone, locals rounded to 16 and kept as the routine's
// `final_local_size`, sp-based variables moved onto x29 when nested routines
// reach the frame; the call-frame writer told of the frame address, the frame
// record and every saved register, and after the epilogue of sp as the frame
// address again) and block copies (one access, unrolled loads before stores,
// loops with post-indexed bases, tails of 8, 4, 2, 1 bytes, and "KZR_MOVE"
// beyond the inline limits).
#pragma once

#include <cstdint>

#include "codegen/cgobj.h"
#include "cpu/aarch64/cpubase.h"

namespace qxc {

class tcgaarch64 : public tcg {
  QXC_CLASS(tcgaarch64, tcg)

  tcgaarch64() = default;

  // --- registers and allocators (cgcpu.cpp)
  void set_up_register_allocators() override;
  void tear_down_register_allocators() override;
  TRegister new_fpu_register(TAsmList* list, TCgSize size) override;
  TRegister new_mm_register(TAsmList* list, TCgSize size) override;

  // --- constants, loads, stores, moves, addresses (cgcpu.cpp)
  void load_constant_to_register(TAsmList* list, TCgSize size, aint value, TRegister r) override;
  void store_constant_to_reference(TAsmList* list, TCgSize size, aint value, const treference& ref) override;
  void store_register_to_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister r,
                                   const treference& ref) override;
  void store_register_to_unaligned_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister r,
                                             const treference& ref) override;
  void move_register_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister source,
                                 TRegister destination) override;
  void load_reference_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, const treference& ref,
                                  TRegister r) override;
  void load_unaligned_reference_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                            const treference& ref, TRegister r) override;
  void load_address_to_register(TAsmList* list, const treference& ref, TRegister r) override;

  // --- floating point lives in the vector registers (cgcpu.cpp)
  void move_fpu_register_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister source,
                                     TRegister destination) override;
  void load_reference_to_fpu_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, const treference& ref,
                                      TRegister r) override;
  void store_fpu_register_to_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister r,
                                       const treference& ref) override;
  void move_mm_register_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister source,
                                    TRegister destination, pmmshuffle shuffle) override;
  void load_reference_to_mm_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, const treference& ref,
                                     TRegister r, pmmshuffle shuffle) override;
  void store_mm_register_to_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister r,
                                      const treference& ref, pmmshuffle shuffle) override;
  void mm_operation_register_register(TAsmList* list, topcg op, TCgSize size, TRegister source,
                                      TRegister destination, pmmshuffle shuffle) override;
  void move_integer_register_to_mm_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister source,
                                            TRegister destination, pmmshuffle shuffle) override;
  void move_mm_register_to_integer_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister source,
                                            TRegister destination, pmmshuffle shuffle) override;

  // --- calls, arithmetic, comparisons, jumps, checks (cgcpu_ops.cpp)
  void call_routine_by_name(TAsmList* list, const shortstring& name, bool weak) override;
  void call_routine_by_register(TAsmList* list, TRegister r) override;
  void bit_scan_register(TAsmList* list, bool reverse, TCgSize sourcesize, TCgSize destinationsize,
                         TRegister source, TRegister destination) override;
  void operation_constant_register(TAsmList* list, topcg op, TCgSize size, aint value, TRegister r) override;
  void operation_register_register(TAsmList* list, topcg op, TCgSize size, TRegister source,
                                   TRegister destination) override;
  void operation_constant_register_to_register(TAsmList* list, topcg op, TCgSize size, aint value,
                                               TRegister source, TRegister destination) override;
  void operation_register_register_to_register(TAsmList* list, topcg op, TCgSize size, TRegister source1,
                                               TRegister source2, TRegister destination) override;
  void operation_constant_register_to_register_checked(TAsmList* list, topcg op, TCgSize size, aint value,
                                                       TRegister source, TRegister destination, bool set_flags,
                                                       tlocation& overflow) override;
  void operation_register_register_to_register_checked(TAsmList* list, topcg op, TCgSize size,
                                                       TRegister source1, TRegister source2,
                                                       TRegister destination, bool set_flags,
                                                       tlocation& overflow) override;
  void compare_constant_register_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, aint value, TRegister r,
                                            TAsmLabel* label) override;
  void compare_register_register_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, TRegister r1, TRegister r2,
                                            TAsmLabel* label) override;
  void jump_to_symbol(TAsmList* list, const shortstring& name) override;
  void jump_always(TAsmList* list, TAsmLabel* label) override;
  void jump_on_flags(TAsmList* list, const TResFlags& flags, TAsmLabel* label) override;
  void flags_to_register(TAsmList* list, TCgSize size, const TResFlags& flags, TRegister r) override;
  void emit_overflow_check(TAsmList* list, const tlocation& loc, tdef* def) override;
  void emit_overflow_check_with_location(TAsmList* list, const tlocation& loc, tdef* def,
                                         const tlocation& overflow) override;
  void adjust_self_parameter(TAsmList* list, tabstractprocdef* def, aint offset) override;
  void check_fpu_exceptions(TAsmList* list, bool force, bool clear) override;

  // --- frames and block copies (cgcpu_frame.cpp)
  void emit_routine_entry(TAsmList* list, aint local_size, bool no_stack_frame) override;
  void emit_routine_exit(TAsmList* list, aint parameter_size, bool no_stack_frame) override;
  void save_callee_saved_registers(TAsmList* list) override;
  void restore_callee_saved_registers(TAsmList* list) override;
  void copy_block(TAsmList* list, const treference& source, const treference& destination, aint length) override;

  // --- helpers used throughout the back end (cgcpu.cpp)

  // Rewrites the reference, and sometimes the opcode, so that the
  // instruction can encode it, appending the address arithmetic to the list.
  // Computed addresses go into `preferred` when it is given (for a symbol
  // only when it is neither base nor index), else into a new address
  // register.
  void make_simple_reference(TAsmList* list, TAsmOp& op, TCgSize size, TOpPostfix postfix, treference& ref,
                             TRegister preferred);
  // make_simple_reference without preferred register, then the access
  // itself; returns the reference used.
  treference emit_load_store(TAsmList* list, TAsmOp op, TCgSize size, TOpPostfix postfix, TRegister r,
                             const treference& ref);
  // One add, subtract or compare with an immediate operand: 0..4095 as it
  // is, multiples of 4096 below 2^24 shifted, anything else through the
  // scratch register (claimed when given, else a new one).  Without
  // `use_destination` the form is (source, operand), as for compares.
  void emit_immediate_operation(TAsmList* list, TAsmOp op, TCgSize size, TRegister source, aint value,
                                TRegister destination, TRegister scratch, bool set_flags, bool use_destination);
  // The register viewed in the sub-register of the size, without a resize
  // marker.
  TRegister resize_register_to_tcgsize(TRegister r, TCgSize size);

  // --- helpers of the operations (cgcpu_ops.cpp)

  // A conditional branch to the label on the condition of the comparison.
  void jump_on_comparison(TAsmList* list, TOpCmp cmp, TAsmLabel* label);
  // Re-extends an 8- or 16-bit result after an operation that can leave
  // bits above it.
  void normalise_small_result(TAsmList* list, topcg op, TCgSize size, TRegister r);

  // --- helpers of frames and copies (cgcpu_frame.cpp)

  // Pushes the used registers of the type from `lowest` to `highest`
  // (super-registers) in pairs; returns the bytes pushed.
  aint save_register_range(TAsmList* list, TRegisterType type, std::uint16_t lowest, std::uint16_t highest,
                           TSubRegister subregister);
  // Pops what save_register_range pushed, in reverse order.
  void restore_register_range(TAsmList* list, TRegisterType type, std::uint16_t lowest, std::uint16_t highest,
                              TSubRegister subregister);
  // Copies the block through the run-time move routine.
  void copy_block_by_move_call(TAsmList* list, const treference& source, const treference& destination,
                               aint length);
};

// Creates a tcgaarch64 as the current low-level generator and the 128-bit
// pair generator beside it.
void create_low_level_code_generators();

}  // namespace qxc
