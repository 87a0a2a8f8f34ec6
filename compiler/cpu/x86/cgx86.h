// The x86 low-level code generator: the allocators' x86 rules, moves of
// integer values between registers, memory and constants, address
// computation, and references brought into a form the encoder accepts
// (global offset table, Darwin indirection, indirect symbols, thread
// variables).  The i386 build's code generator object derives from it.
//
// `tcgx86`, the x86 low-level code generator (its object is the i386 `tcg386`
// of `cpu/x86/cgcpu`): its own operand sizes `tcgsize_to_opsize` (64-bit
// integers as 32-bit halves), `x86_avx_available`, `x86_prefer_inc_dec`,
// `x86_prefer_leave`, the allocator rules (the x87 stack's "st", vector
// sub-registers by size, no FPU reservations), `check_register_size`,
// `choose_load_opcode`, constant loads and stores, loads, stores that widen
// through a new register, register moves (none onto the same register, no
// coalescing into esp or the frame pointer), addresses (a register move,
// `lea`, `mov` of a constant or a symbol, the GOT entry plus offset under
// PIC, Darwin non-lazy pointers and PIC base), `simplify_reference` (GOT
// entries, Darwin indirection), `resolve_indirect_symbol_reference`, thread
// variables through "___kzr_threadvar_offset" in gs or 06013; `cgx86_int`:
// `topcg_to_asmop`, `opcmp_to_condition`, the integer operations on registers
// and memory (inc/dec for size or the 80386, not for xor -1, shifts through
// cl, lea for sums and for multiplication by 3, 5, 9, three-operand imul,
// rorx/shlx/shrx with BMI2, the forms the processor lacks as internal
// errors), compare and branch (test for 0 in a register),
// `jump_on_comparison`, jumps and flag results with the parity of
// floating-point comparisons, bit scans (255 for zero), overflow checks by
// carry or overflow; `cgx86_call`: calls by name (PIC through the PLT,
// marking the GOT as needed; Darwin through one "L<name>$stub" per module in
// the import list, `darwin_call_stub`), static calls, calls through a
// register, jumps to named routines, profiling calls by target (the counter
// cell in edx on Win32, wdosx and the BSDs), block copies through registers,
// MMX or AVX registers or the string instructions (segment overrides through
// es and ds); `cgx86_float`: the x87 stack model (depth 0 to 7,
// `x86_float_load_opcode`, `x86_float_store_opcode`,
// `emit_float_load`/`emit_float_store` with fwait, in-place rounding through
// a temporary), SSE/AVX/MMX register moves, loads and stores by size and
// alignment, `scalar_mm_opcode`, conversions through a new register, the two-
// and three-operand vector operations; `cgx86_frame`: `allocate_stack_space`
// (lea; Win32/WinCE page probes, the edi loop from six pages),
// `emit_routine_entry` (interrupt pushes, ebp frame with its call-frame
// notes, locals aligned with the frame to the stack alignment, callee-saved
// pushes below the locals, the exception filter's parent frame),
// `restore_saved_registers`, `emit_frame_release`, callee-saved registers in
// temporaries only with a fixed outgoing area.
#pragma once

#include <cstdint>

#include "codegen/cgobj.h"
#include "cpu/x86/cpubase.h"

namespace qxc {

class trgx86fpu;

// The operand size of each TCgSize: 64-bit integers are register pairs, so
// their halves are 32 bits wide.
extern const topsize tcgsize_to_opsize[TCgSize_count];
// The instruction of each integer operation and the condition of each
// comparison.
extern const TAsmOp topcg_to_asmop[topcg_count];
extern const TAsmCond opcmp_to_condition[TOpCmp_count];

// The processor has AVX: by the floating-point unit or the processor type.
bool x86_avx_available();
// inc and dec instead of add and sub of 1: when optimising for size or for
// the 80386.
bool x86_prefer_inc_dec();
// leave to end a frame: when optimising for size or for a processor before
// the Pentium II.
bool x86_prefer_leave();

// The x87 load and the store-and-pop of a float size (200204043, 200204042).
void x86_float_load_opcode(TCgSize size, TAsmOp& opcode, topsize& opsize);
void x86_float_store_opcode(TCgSize size, TAsmOp& opcode, topsize& opsize);

class tcgx86 : public tcg {
  QXC_CLASS(tcgx86, tcg)

  // Frees the integer, vector, MMX and x87 allocators.
  void tear_down_register_allocators() override;
  // Always "st".
  TRegister new_fpu_register(TAsmList* list, TCgSize size) override;
  // A vector register with the sub-register of the size (200506041,
  // 2003121234).
  TRegister new_mm_register(TAsmList* list, TCgSize size) override;
  // FPU registers are not recorded.
  void record_register_use(tai_cpu_abstract* instruction, TRegister r) override;
  bool register_type_in_use(TRegisterType type) override;
  // Reserving an FPU register is internal error 2003121210.
  void reserve_cpu_register(TAsmList* list, TRegister r) override;
  void release_cpu_register(TAsmList* list, TRegister r) override;
  void reserve_cpu_register_set(TAsmList* list, TRegisterType type, const tcpuregisterset& set) override;
  void release_cpu_register_set(TAsmList* list, TRegisterType type, const tcpuregisterset& set) override;

  // A zero constant too is loaded with mov.
  void load_constant_to_register(TAsmList* list, TCgSize size, aint value, TRegister r) override;
  void store_constant_to_reference(TAsmList* list, TCgSize size, aint value, const treference& ref) override;
  // A store that widens goes through a new register of the destination size.
  void store_register_to_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister r,
                                   const treference& ref) override;
  // Nothing for a move onto the same register; moves into esp or the frame
  // pointer are not offered for coalescing.
  void move_register_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister source,
                                 TRegister destination) override;
  void load_reference_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, const treference& ref,
                                  TRegister r) override;
  void load_address_to_register(TAsmList* list, const treference& ref, TRegister r) override;

  // Integer operations, comparisons, jumps and flags (cgx86_int.cpp).
  void bit_scan_register(TAsmList* list, bool reverse, TCgSize sourcesize, TCgSize destinationsize,
                         TRegister source, TRegister destination) override;
  void operation_constant_register(TAsmList* list, topcg op, TCgSize size, aint value, TRegister r) override;
  void operation_constant_reference(TAsmList* list, topcg op, TCgSize size, aint value,
                                    const treference& ref) override;
  void operation_register_register(TAsmList* list, topcg op, TCgSize size, TRegister source,
                                   TRegister destination) override;
  void operation_register_reference(TAsmList* list, topcg op, TCgSize size, TRegister r,
                                    const treference& ref) override;
  void operation_reference_register(TAsmList* list, topcg op, TCgSize size, const treference& ref,
                                    TRegister r) override;
  void operation_constant_register_to_register(TAsmList* list, topcg op, TCgSize size, aint value,
                                               TRegister source, TRegister destination) override;
  void operation_register_register_to_register(TAsmList* list, topcg op, TCgSize size, TRegister source1,
                                               TRegister source2, TRegister destination) override;
  void compare_constant_register_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, aint value, TRegister r,
                                            TAsmLabel* label) override;
  void compare_constant_reference_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, aint value,
                                             const treference& ref, TAsmLabel* label) override;
  void compare_register_register_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, TRegister r1, TRegister r2,
                                            TAsmLabel* label) override;
  void compare_reference_register_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, const treference& ref,
                                             TRegister r, TAsmLabel* label) override;
  void compare_register_reference_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, TRegister r,
                                             const treference& ref, TAsmLabel* label) override;
  void jump_always(TAsmList* list, TAsmLabel* label) override;
  void jump_on_flags(TAsmList* list, const TResFlags& flags, TAsmLabel* label) override;
  void flags_to_register(TAsmList* list, TCgSize size, const TResFlags& flags, TRegister r) override;
  void flags_to_reference(TAsmList* list, TCgSize size, const TResFlags& flags, const treference& ref) override;
  // Carry for unsigned ordinals, Booleans, characters and pointers, overflow
  // otherwise; a failed check calls "KZR_OVERFLOW".
  void emit_overflow_check(TAsmList* list, const tlocation& loc, tdef* def) override;
  // A jump on the comparison's condition (always for OC_NONE).
  void jump_on_comparison(TAsmList* list, TOpCmp cmp, TAsmLabel* label);

  // Calls, symbol jumps, profiling calls and block copies (cgx86_call.cpp).
  void call_routine_by_name(TAsmList* list, const shortstring& name, bool weak) override;
  void call_routine_by_register(TAsmList* list, TRegister r) override;
  void call_routine_by_name_static(TAsmList* list, const shortstring& name) override;
  void jump_to_symbol(TAsmList* list, const shortstring& name) override;
  // Through integer registers, MMX or AVX registers, or the string
  // instructions, by length, processor and size optimisation.
  void copy_block(TAsmList* list, const treference& source, const treference& destination, aint length) override;
  void emit_profiling_call(TAsmList* list) override;
  // The Darwin import stub "L<name>$stub", made once per module.
  TAsmSymbol* darwin_call_stub(const shortstring& name, bool weak);

  // The load with `is_direct`: the reference's symbol is not resolved
  // through its indirect cell.
  virtual void load_reference_to_register_internal(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                                   const treference& ref, TRegister r, bool is_direct);

  // A new MMX register (2003121214 without its allocator).
  TRegister new_mmx_register(TAsmList* list);
  // Internal error 200306031 unless the size and the register's own size
  // have one operand size.
  static void check_register_size(TCgSize size, TRegister r);
  // The operand size and opcode of a load from `fromsize` into `tosize`
  // (200109221, 200109222, 200109223, 200109227).
  static void choose_load_opcode(TCgSize fromsize, TCgSize tosize, topsize& opsize, TAsmOp& opcode);
  // The reference in a form the encoder accepts: its GOT entry under PIC,
  // Darwin's non-lazy pointers and PIC base, and unless `is_direct` its
  // indirect symbol's cell.
  void simplify_reference_with_directness(TAsmList* list, treference& ref, bool is_direct);
  void simplify_reference(TAsmList* list, treference& ref) { simplify_reference_with_directness(list, ref, false); }
  // A symbol bound indirectly is replaced by a base register holding the
  // address loaded from its cell.
  void resolve_indirect_symbol_reference(TAsmList* list, treference& ref);

  // The x87 stack and the vector registers (cgx86_float.cpp).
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
  void mm_operation_reference_register(TAsmList* list, topcg op, TCgSize size, const treference& ref, TRegister r,
                                       pmmshuffle shuffle) override;
  void mm_operation_register_register_to_register(TAsmList* list, topcg op, TCgSize size, TRegister source1,
                                                  TRegister source2, TRegister destination,
                                                  pmmshuffle shuffle) override;
  void mm_operation_reference_register_to_register(TAsmList* list, topcg op, TCgSize size, const treference& ref,
                                                   TRegister source, TRegister destination,
                                                   pmmshuffle shuffle) override;
  // fld of the size from memory, the modelled stack one deeper.
  void emit_float_load(TAsmList* list, TCgSize size, const treference& ref);
  // fstp of the size into memory (fwait after it when asked), one less deep.
  void emit_float_store(TAsmList* list, TCgSize size, const treference& ref);
  // 2012062901 beyond seven values, 200604201 below none.
  void increment_fpu_stack_depth();
  void decrement_fpu_stack_depth();
  // The scalar move or conversion from one size to another (2018012920,
  // 2018012930, 2010060104, 200312205).
  static TAsmOp scalar_mm_opcode(TCgSize fromsize, TCgSize tosize);

  // Routine entry, stack allocation and the pieces of the exit
  // (cgx86_frame.cpp).
  // Lowers esp by lea; on Win32 and WinCE touches every page from the top.
  void allocate_stack_space(TAsmList* list, aint size) override;
  // Saves the frame pointer, allocates the locals with the frame aligned to
  // the target's stack alignment and pushes the callee-saved registers.
  void emit_routine_entry(TAsmList* list, aint local_size, bool no_stack_frame) override;
  // Save into temporaries only where parameters have a fixed outgoing area;
  // otherwise entry and exit push and pop.
  void save_callee_saved_registers(TAsmList* list) override;
  void restore_callee_saved_registers(TAsmList* list) override;
  // The callee-saved registers in reverse push order, popped or reloaded
  // from the routine's save area.
  void restore_saved_registers(TAsmList* list, bool use_pop);
  // leave, or mov ebp to esp and pop ebp.
  void emit_frame_release(TAsmList* list);
  // The callee-saved registers the routine uses, pushed; the bytes pushed.
  aint push_callee_saved_registers(TAsmList* list);
  void lower_stack_pointer(TAsmList* list, aint bytes);
  void raise_stack_pointer(TAsmList* list, aint bytes);

  trgx86fpu* fpu_allocator = nullptr;  // owned

 protected:
  void append_instruction(TAsmList* list, tai_cpu_abstract* instruction);

 private:
  // The vector instruction of an operation: packed without shuffle, scalar
  // with an empty one, AVX's three-operand forms when asked.
  static TAsmOp mm_operation_opcode(topcg op, TCgSize size, pmmshuffle shuffle, bool three_operands);
  std::uint8_t& fpu_stack_depth();
  // Adds the thread-variable offset of a gs reference to r, or 06013.
  void add_segment_offset(TAsmList* list, const treference& ref, TRegister r);
};

}  // namespace qxc
