// The PowerPC64 low-level code generator: allocators, calls, constants,
// moves, loads and stores with any displacement, addresses (cgcpu.cpp);
// operations, division by constants, comparisons and jumps (cgcpu_ops.cpp);
// routine entry and exit, profiling and block copies (cgcpu_frame.cpp).
//
// `tcgppc`, the 64-bit generator, and `create_low_level_code_generators`:
// allocators (r3-r12 then r31-r14, Darwin r2 first; f0-f13 then f31-f14),
// calls by name (`bl` and `nop`; Darwin stubs, AIX dot names), descriptor
// calls under the old ABI (`.ptrgl` under size optimisation), jumps,
// constants (`load_32bit_constant`: li/addis, lis, or lis/ori where the
// adjusted high half would wrap; 64-bit values in at most five instructions
// through r0), moves with extension (only plain copies offered for
// coalescing), loads by size with sign extension, addresses in five
// instructions for symbols, `load_store` with `fix_ds_displacement` and far
// displacements (the upper pieces of a symbol's address computed from the
// address plus 0x8000, so that the or-ed high part and the signed low
// displacement add up), `adjust_self_parameter`; `cgcpu_ops.cpp`: operations
// with constants and registers, results narrower than 64 bits re-extended
// (`normalise_result`, for every operation that can leave bits above the
// size), division by constants (shifts, `addze`, multiply-high with the magic
// numbers), compares with branches; `cgcpu_frame.cpp`:
// `saved_register_range`, routine entry and exit (ELFv2 global and local
// entry with `pi_needs_got`, saves below the caller's stack pointer, inline
// or through `_savegpr0_`/`_savegpr1_`/`_savefpr_` and
// `_restgpr0_`/`_restgpr1_`/`_restfpr_`, `stdu` or five instructions and
// `stdux` beyond 32 KiB), the profiling call ("_mcount"), block copies
// (pieces up to 8 bytes, words of 8 or, with an alignment of 1, 2 or 4, of 4
// bytes, a counted `ldu`/`stdu` loop from 5 words on, tails of 4, 2, 1).
#pragma once

#include <cstdint>

#include "cpu/powerpc64/cgppc.h"

namespace qxc {
class tprocdef;  // symbols/symdef.h
}

namespace qxc::powerpc64 {

class tcpuprocinfo;  // cpu/powerpc64/cpupi.h

class tcgppc : public tcgppcgen {
  QXC_CLASS(tcgppc, tcgppcgen)

  tcgppc() = default;

  // --- registers, calls, constants, moves, loads, addresses (cgcpu.cpp)
  void set_up_register_allocators() override;
  void tear_down_register_allocators() override;
  void call_routine_by_name(TAsmList* list, const shortstring& name, bool weak) override;
  void call_routine_by_register(TAsmList* list, TRegister r) override;
  void load_constant_to_register(TAsmList* list, TCgSize size, aint value, TRegister r) override;
  void move_register_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister source,
                                 TRegister destination) override;
  void load_reference_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, const treference& ref,
                                  TRegister r) override;
  void load_address_to_register(TAsmList* list, const treference& ref, TRegister r) override;
  void load_store(TAsmList* list, TAsmOp op, TRegister r, treference ref) override;
  void adjust_self_parameter(TAsmList* list, tabstractprocdef* def, aint offset) override;

  // --- operations, comparisons, jumps (cgcpu_ops.cpp)
  void operation_constant_register(TAsmList* list, topcg op, TCgSize size, aint value, TRegister r) override;
  void operation_register_register(TAsmList* list, topcg op, TCgSize size, TRegister source,
                                   TRegister destination) override;
  void operation_constant_register_to_register(TAsmList* list, topcg op, TCgSize size, aint value,
                                               TRegister source, TRegister destination) override;
  void operation_register_register_to_register(TAsmList* list, topcg op, TCgSize size, TRegister source1,
                                               TRegister source2, TRegister destination) override;
  void compare_constant_register_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, aint value, TRegister r,
                                            TAsmLabel* label) override;
  void compare_register_register_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, TRegister r1, TRegister r2,
                                            TAsmLabel* label) override;
  void jump_to_symbol(TAsmList* list, const shortstring& name) override;
  void jump_always(TAsmList* list, TAsmLabel* label) override;

  // --- frames, profiling, block copies (cgcpu_frame.cpp)
  void copy_block(TAsmList* list, const treference& source, const treference& destination, aint length) override;
  void emit_profiling_call(TAsmList* list) override;
  void emit_routine_entry(TAsmList* list, aint local_size, bool no_stack_frame) override;
  // The ELFv2 global entry (TOC pointer from r12) and the local entries of
  // the name and the routine's other names.
  void emit_toc_global_entry(TAsmList* list, const shortstring& name, const tprocdef* procdef);
  void emit_routine_exit(TAsmList* list, aint parameter_size, bool no_stack_frame) override;
  void save_callee_saved_registers(TAsmList* list) override;
  void restore_callee_saved_registers(TAsmList* list) override;

  // --- helpers
  // Loads a 32-bit value sign-extended in one or two instructions; true
  // when it is negative.
  bool load_32bit_constant(TAsmList* list, std::int32_t value, TRegister r);
  // bl (or another opcode) to the name, "." in front when asked, a nop
  // after it when asked, and the routine noted as making calls when asked.
  void call_symbol(TAsmList* list, TAsmOp op, const shortstring& name, bool weak, bool dot_prefix, bool add_nop,
                   bool note_call);
  // A jump to the name ("." in front when asked) with its jump flag.
  void jump_to_named_symbol(TAsmList* list, TAsmOp op, const shortstring& name, bool dot_prefix);
  // Re-extends a result narrower than 64 bits after the operations that
  // can leave bits above it.
  void normalise_result(TAsmList* list, topcg op, TCgSize size, TRegister r);
  // Makes the displacement of a DS-form access a multiple of 4.
  void fix_ds_displacement(TAsmList* list, TAsmOp op, treference& ref);
  // The first saved register (31 when none) and the count of saved
  // callee-saved registers (14 .. 31) of an allocator.
  void saved_register_range(TRegisterType type, int& first, int& count) const;

 private:
  // dst := src op a for a 64-bit division by a constant.
  void divide_by_constant_64(TAsmList* list, bool is_signed, aint divisor, TRegister source, TRegister destination);
  // r := the 64-bit address of the reference's symbol plus offset, x in
  // five instructions.
  void load_symbol_address_64(TAsmList* list, const treference& ref, TRegister r);
  // r0 := value in five instructions (the large frame adjustments).
  void load_frame_size_to_r0(TAsmList* list, std::int64_t value);
  // What the entry saves and the exit restores: the ranges of saved
  // floating-point and general registers, the frame, and whether the link
  // register goes with them.
  struct tsavedregisters {
    int first_fpu = 31;
    int fpu = 0;
    int first_general = 31;
    int general = 0;
    std::int64_t frame = 0;
    bool link_register = false;
  };
  tsavedregisters saved_registers(tcpuprocinfo& routine, bool no_stack_frame) const;
};

// Whether a size is one of the signed ones (internal error 2006050701 for a
// size that is no integer size).
bool is_signed_size(TCgSize size);
// Whether the value's magnitude is a power of two: the shift of its one
// bit, and whether the value was negative (the most negative value gives
// shift 63).
bool is_power_of_two(std::int64_t value, int& shift, bool& negative);
// Whether the reference can be used with a 16-bit displacement or as an
// index pair as it is (internal error 200208101 for an index without base).
bool is_simple_reference(const treference& ref);
// The stack offset of the TOC save slot on the target's ABI.
std::int64_t toc_save_offset();

// Creates tcgppc as the current low-level generator and the 128-bit pair
// generator beside it.
void create_low_level_code_generators();

}  // namespace qxc::powerpc64
