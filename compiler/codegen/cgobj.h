// The low-level code generator: the register door to the allocators, the
// abstract instruction core a back end supplies, and the loads, stores,
// arithmetic, parameter transfers and routine support built on that core.
//
// `tcg`, the low-level code generator, and `current_cg`: registers through
// one allocator per register type and the instruction hook,
// processor-register claims and the volatile claims around helper calls, the
// 21 abstract operations a back end supplies, the composite loads, stores and
// arithmetic with `simplify_constant_operation`, unaligned accesses,
// transfers between register files, the location dispatchers
// (`cgobj_loadstore`), parameter passing on both sides (`cgobj_para`),
// callee-saved registers, `self` adjustment, indirect symbols and division by
// a constant (`cgobj_routine`); `make_register_pair` and `tregister64`
// (i386).
#pragma once

#include <cstdint>
#include <vector>

#include "codegen/cgbase.h"
#include "driver/pasbase.h"
#include "driver/shortstr.h"

namespace qxc {

class TAsmList;
class TAsmLabel;
class TCGPara;
struct TCGParaLocation;
class tai;
class tai_cpu_abstract;
class tdef;
class tabstractprocdef;
class trgobj;
// The fixed underlying type is what allows the enumeration to be named before its definition. It
// must stay the same in both places, or the compiler rejects the definition.
enum TRADirection : std::uint8_t;

// The location kinds the generators tell apart, each with its read-only form.
inline bool is_integer_register_kind(TCGLoc kind) { return kind == LOC_REGISTER || kind == LOC_CREGISTER; }
inline bool is_fpu_register_kind(TCGLoc kind) { return kind == LOC_FPUREGISTER || kind == LOC_CFPUREGISTER; }
inline bool is_mm_register_kind(TCGLoc kind) { return kind == LOC_MMREGISTER || kind == LOC_CMMREGISTER; }
// A bit field in memory does not count as memory here: LOC_SUBSETREF gives false. Code that
// branches on this test has to handle is_subset_reference_kind separately.
inline bool is_memory_kind(TCGLoc kind) { return kind == LOC_REFERENCE || kind == LOC_CREFERENCE; }
inline bool is_subset_reference_kind(TCGLoc kind) { return kind == LOC_SUBSETREF || kind == LOC_CSUBSETREF; }
// In the same way, a bit field held in a register is not matched by is_integer_register_kind,
// since it covers just part of the register and cannot be read or written as a whole one.
inline bool is_subset_register_kind(TCGLoc kind) { return kind == LOC_SUBSETREG || kind == LOC_CSUBSETREG; }
// The bit fields, in a register or in memory.
inline bool is_bitpacked_kind(TCGLoc kind) { return is_subset_register_kind(kind) || is_subset_reference_kind(kind); }

// A copy of the shuffle, with all its entries, whose element moves are
// reduced to in-place ones; the bytes hold a tmmshuffle.
std::vector<std::uint8_t> in_place_shuffle_copy(const tmmshuffle* shuffle);

// The form of an operation with a constant that does the same work more
// cheaply; OP_NONE means nothing but a move, OP_MOVE a constant load.
void simplify_constant_operation(TCgSize size, topcg& op, aint& value);

// Emits instructions for one routine body into the lists it is given. Allocators are set up first;
// the new_ methods then hand out virtual registers, and emitted instructions report their uses
// through the hook. When the body is complete, allocate_registers_in_list runs the allocators over
// it, and tear-down clears them. A back end derives from this class and overrides the abstract
// core, on which the composite operations rest, and may replace a composite with something better.
// The allocator table and execution_weight are the state shared by these steps.
class tcg : public TObject {
  QXC_CLASS(tcg, TObject)

  tcg();

  // The weight with which register uses are recorded for spill decisions.
  std::int32_t execution_weight = 0;
  // One allocator per register type; nil where the back end has none.
  trgobj* allocators[TRegisterType_count] = {};

  // --- registers and allocators
  virtual void set_up_register_allocators();
  // After this call the new_ methods report internal errors and recorded uses are dropped, so it
  // belongs after the last instruction of the body.
  virtual void tear_down_register_allocators();
  // The result is a virtual register, which becomes a processor register during allocation. Do not
  // compare it with fixed registers; claim those with reserve_cpu_register.
  virtual TRegister new_integer_register(TAsmList* list, TCgSize size);
  // The base ignores the size and returns a register of pointer width, from the address file if
  // there is one and from the integer file if not.
  virtual TRegister new_address_register(TAsmList* list, TCgSize size);
  // Needs a floating-point allocator. On a processor that keeps such values in vector registers,
  // ask new_mm_register instead; there is no fallback between the two.
  virtual TRegister new_fpu_register(TAsmList* list, TCgSize size);
  virtual TRegister new_mm_register(TAsmList* list, TCgSize size);
  // Ends in an internal error unless a back end overrides it.
  virtual TRegister new_flags_register(TAsmList* list);
  // Like an address register it has pointer width, but it needs an allocator of its own and does
  // not fall back to the integer file.
  virtual TRegister new_temporary_register(TAsmList* list);
  // Each use is recorded at the current execution_weight, so code that changes the weight must do
  // it before emitting the instructions concerned.
  virtual void record_register_use(tai_cpu_abstract* instruction, TRegister r);
  // Meant for register moves, so the allocator can consider giving both sides the same register.
  // The first operand must be a register whose type has an allocator.
  virtual void record_move_instruction(tai_cpu_abstract* instruction);
  // Tells more than whether an allocator exists: the allocator itself must also say that it is in
  // use. The volatile claims rely on this to skip idle register files.
  virtual bool register_type_in_use(TRegisterType type);
  // Keeps the allocator from using a particular processor register from this point of the list on.
  // Pair it with release_cpu_register for the same register.
  virtual void reserve_cpu_register(TAsmList* list, TRegister r);
  virtual void release_cpu_register(TAsmList* list, TRegister r);
  // Claims several registers of one file at once. The set says nothing about its file, so the type
  // passed must be the one the set was built for.
  virtual void reserve_cpu_register_set(TAsmList* list, TRegisterType type, const tcpuregisterset& set);
  virtual void release_cpu_register_set(TAsmList* list, TRegisterType type, const tcpuregisterset& set);
  // Claims the registers that the stdcall convention lets a callee destroy. Code that emits its
  // own helper call has to claim and release around it, as call_helper_by_name does.
  virtual void reserve_volatile_registers(TAsmList* list);
  virtual void release_volatile_registers(TAsmList* list);
  // Runs each allocator present over the list, one register file after another, starting from
  // head. Virtual registers should not be requested for this list afterwards, as nothing would
  // assign them.
  virtual void allocate_registers_in_list(TAsmList* list, tai* head);
  // Use the returned register from here on: r is passed by value, so the caller's own variable
  // keeps the old width.
  virtual TRegister resize_register(TAsmList* list, TRegister r, TCgSize size);
  virtual void emit_label(TAsmList* list, TAsmLabel* label);

  // --- caller-side parameters
  virtual void load_register_to_parameter(TAsmList* list, TCgSize size, TRegister r, const TCGPara& location);
  virtual void load_constant_to_parameter(TAsmList* list, TCgSize size, aint value, const TCGPara& location);
  virtual void load_reference_to_parameter(TAsmList* list, TCgSize size, const treference& ref,
                                           const TCGPara& location);
  virtual void copy_reference_to_parameter_reference(TAsmList* list, TCgSize size, aint count,
                                                     const treference& source, const treference& destination,
                                                     const TCGPara& location, const TCGParaLocation& part);
  virtual void load_address_to_parameter(TAsmList* list, const treference& ref, const TCGPara& location);

  // --- the integer core
  virtual void call_routine_by_name(TAsmList* list, const shortstring& name, bool weak);
  // For targets known just at run time. It claims no volatile registers, so the caller has to.
  virtual void call_routine_by_register(TAsmList* list, TRegister r);
  // Falls back to call_routine_by_name with weak set to false.
  virtual void call_routine_by_name_static(TAsmList* list, const shortstring& name);
  virtual void load_constant_to_register(TAsmList* list, TCgSize size, aint value, TRegister r);
  virtual void store_constant_to_reference(TAsmList* list, TCgSize size, aint value, const treference& ref);
  // The register holds a value of fromsize and memory receives tosize, so the two may differ. The
  // same pair of sizes, source first, appears throughout the loads and stores.
  virtual void store_register_to_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister r,
                                           const treference& ref);
  virtual void store_register_to_unaligned_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                                     TRegister r, const treference& ref);
  // Both registers have the same type, so the compiler does not notice swapped arguments; the
  // source comes first.
  virtual void move_register_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister source,
                                         TRegister destination);
  virtual void load_reference_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, const treference& ref,
                                          TRegister r);
  virtual void load_unaligned_reference_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                                    const treference& ref, TRegister r);
  virtual void copy_reference_to_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                           const treference& source, const treference& destination);
  // Yields the address that ref describes, not the value stored there. For the value use
  // load_reference_to_register.
  virtual void load_address_to_register(TAsmList* list, const treference& ref, TRegister r);
  // The base reports an internal error, so a caller must know that the back end supports bit scans
  // before asking for one.
  virtual void bit_scan_register(TAsmList* list, bool reverse, TCgSize sourcesize, TCgSize destinationsize,
                                 TRegister source, TRegister destination);
  // destination := the high half of the full product of the two sources.
  virtual void multiply_high_registers(TAsmList* list, TCgSize size, TRegister source1, TRegister source2,
                                       TRegister destination);

  // --- floating point
  virtual void move_fpu_register_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister source,
                                             TRegister destination);
  virtual void load_reference_to_fpu_register(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                              const treference& ref, TRegister r);
  virtual void store_fpu_register_to_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister r,
                                               const treference& ref);
  virtual void load_fpu_register_to_parameter(TAsmList* list, TCgSize size, TRegister r, const TCGPara& location);
  virtual void load_fpu_reference_to_parameter(TAsmList* list, TCgSize size, const treference& ref,
                                               const TCGPara& location);
  virtual void move_integer_register_to_fpu_register(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                                     TRegister source, TRegister destination);

  // --- vector registers
  virtual void move_mm_register_to_register(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister source,
                                            TRegister destination, pmmshuffle shuffle);
  // Vector loads, stores and moves end in internal errors in the base, not in the abstract-method
  // error, since a back end without vector registers may leave them out.
  virtual void load_reference_to_mm_register(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                             const treference& ref, TRegister r, pmmshuffle shuffle);
  virtual void store_mm_register_to_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize, TRegister r,
                                              const treference& ref, pmmshuffle shuffle);
  virtual void load_mm_register_to_parameter(TAsmList* list, TCgSize size, TRegister r, const TCGPara& location,
                                             pmmshuffle shuffle);
  virtual void load_mm_reference_to_parameter(TAsmList* list, TCgSize size, const treference& ref,
                                              const TCGPara& location, pmmshuffle shuffle);
  virtual void load_mm_location_to_parameter(TAsmList* list, const tlocation& loc, const TCGPara& location,
                                             pmmshuffle shuffle);
  virtual void mm_operation_register_register(TAsmList* list, topcg op, TCgSize size, TRegister source,
                                              TRegister destination, pmmshuffle shuffle);
  virtual void mm_operation_reference_register(TAsmList* list, topcg op, TCgSize size, const treference& ref,
                                               TRegister r, pmmshuffle shuffle);
  virtual void mm_operation_location_register(TAsmList* list, topcg op, TCgSize size, const tlocation& loc,
                                              TRegister r, pmmshuffle shuffle);
  virtual void mm_operation_register_reference(TAsmList* list, topcg op, TCgSize size, TRegister r,
                                               const treference& ref, pmmshuffle shuffle);
  virtual void mm_operation_location_register_to_register(TAsmList* list, topcg op, TCgSize size,
                                                          const tlocation& loc, TRegister source,
                                                          TRegister destination, pmmshuffle shuffle);
  // Both three-operand vector forms are optional, and the base rejects them. The two sources and
  // the destination share one type, so their order is not checked by the compiler.
  virtual void mm_operation_register_register_to_register(TAsmList* list, topcg op, TCgSize size,
                                                          TRegister source1, TRegister source2,
                                                          TRegister destination, pmmshuffle shuffle);
  virtual void mm_operation_reference_register_to_register(TAsmList* list, topcg op, TCgSize size,
                                                           const treference& ref, TRegister source,
                                                           TRegister destination, pmmshuffle shuffle);
  virtual void move_integer_register_to_mm_register(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                                    TRegister source, TRegister destination, pmmshuffle shuffle);
  virtual void move_mm_register_to_integer_register(TAsmList* list, TCgSize fromsize, TCgSize tosize,
                                                    TRegister source, TRegister destination, pmmshuffle shuffle);

  // --- arithmetic
  virtual void operation_constant_register(TAsmList* list, topcg op, TCgSize size, aint value, TRegister r);
  virtual void operation_constant_reference(TAsmList* list, topcg op, TCgSize size, aint value,
                                            const treference& ref);
  // destination := destination op source.
  virtual void operation_register_register(TAsmList* list, topcg op, TCgSize size, TRegister source,
                                           TRegister destination);
  virtual void operation_register_reference(TAsmList* list, topcg op, TCgSize size, TRegister r,
                                            const treference& ref);
  virtual void operation_reference_register(TAsmList* list, topcg op, TCgSize size, const treference& ref,
                                            TRegister r);
  virtual void operation_constant_register_to_register(TAsmList* list, topcg op, TCgSize size, aint value,
                                                       TRegister source, TRegister destination);
  // destination := source2 op source1.
  virtual void operation_register_register_to_register(TAsmList* list, topcg op, TCgSize size, TRegister source1,
                                                       TRegister source2, TRegister destination);
  // The overflow location is passed by modifiable reference so that the operation can tell the
  // caller where the overflow state ended up. Hand the same location to
  // emit_overflow_check_with_location.
  virtual void operation_constant_register_to_register_checked(TAsmList* list, topcg op, TCgSize size, aint value,
                                                               TRegister source, TRegister destination,
                                                               bool set_flags, tlocation& overflow);
  virtual void operation_register_register_to_register_checked(TAsmList* list, topcg op, TCgSize size,
                                                               TRegister source1, TRegister source2,
                                                               TRegister destination, bool set_flags,
                                                               tlocation& overflow);

  // --- comparisons and jumps; each jumps when the second operand compared
  // with the first by `cmp` holds.
  virtual void compare_constant_register_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, aint value,
                                                    TRegister r, TAsmLabel* label);
  // The constant is the first operand and memory the second: with a less-than test and value 10,
  // the jump is taken when memory holds 9.
  virtual void compare_constant_reference_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, aint value,
                                                     const treference& ref, TAsmLabel* label);
  // The order reads backwards at first sight: with r1 holding 3, r2 holding 5 and a greater-than
  // test, the jump is taken, because 5 is greater than 3.
  virtual void compare_register_register_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, TRegister r1,
                                                    TRegister r2, TAsmLabel* label);
  // Here the register is the second operand, so it stands on the left of the comparison.
  virtual void compare_reference_register_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp,
                                                     const treference& ref, TRegister r, TAsmLabel* label);
  // Memory is the second operand here. Exchanging this with the previous form reverses ordered
  // comparisons, while tests for equality give the same answer.
  virtual void compare_register_reference_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, TRegister r,
                                                     const treference& ref, TAsmLabel* label);
  virtual void jump_to_symbol(TAsmList* list, const shortstring& name);
  virtual void jump_always(TAsmList* list, TAsmLabel* label);
  // The flags must still be those left by the comparing instruction, so nothing that alters them
  // may be emitted in between.
  virtual void jump_on_flags(TAsmList* list, const TResFlags& flags, TAsmLabel* label);
  virtual void flags_to_register(TAsmList* list, TCgSize size, const TResFlags& flags, TRegister r);
  virtual void flags_to_reference(TAsmList* list, TCgSize size, const TResFlags& flags, const treference& ref);
  // Rewrites both op and value in place, so callers must read both again after the call. Inside
  // the class this name hides the free function of the same name, which is then reached as
  // qxc::simplify_constant_operation.
  virtual void simplify_constant_operation(TCgSize size, topcg& op, aint& value);

  // --- blocks, checks, frames
  virtual void copy_block(TAsmList* list, const treference& source, const treference& destination, aint length);
  // Falls back to copy_block, so the back end decides whether alignment makes a difference.
  virtual void copy_block_unaligned(TAsmList* list, const treference& source, const treference& destination,
                                    aint length);
  virtual void emit_overflow_check(TAsmList* list, const tlocation& loc, tdef* def);
  // The base ignores the overflow argument and calls emit_overflow_check with loc and def.
  virtual void emit_overflow_check_with_location(TAsmList* list, const tlocation& loc, tdef* def,
                                                 const tlocation& overflow);
  virtual void emit_profiling_call(TAsmList* list);
  // Not every target needs this; the base reports an internal error when it is called.
  virtual void allocate_stack_space(TAsmList* list, aint size);
  virtual void emit_routine_entry(TAsmList* list, aint local_size, bool no_stack_frame);
  virtual void emit_routine_exit(TAsmList* list, aint parameter_size, bool no_stack_frame);
  virtual void save_callee_saved_registers(TAsmList* list);
  // Has to match what save_callee_saved_registers stored for the same routine, otherwise the
  // caller of that routine gets wrong register contents back.
  virtual void restore_callee_saved_registers(TAsmList* list);
  virtual void adjust_self_parameter(TAsmList* list, tabstractprocdef* def, aint offset);
  // Does nothing in the base, which suits targets that need no such register.
  virtual void set_up_got_register(TAsmList* list);
  // A plain jump_always by default, so overriding that operation changes this one too.
  virtual void emit_local_unwind_jump(TAsmList* list, TAsmLabel* label);
  virtual void divide_by_constant(TAsmList* list, TCgSize size, aint value, TRegister source,
                                  TRegister destination);
  // Empty in the base. after_fpu_operation calls it with force false and clear true, so an
  // override decides itself whether an unforced check emits anything.
  virtual void check_fpu_exceptions(TAsmList* list, bool force, bool clear);
  virtual void reserved_hook();
  // The flags should describe the symbol as indirect_symbol_flags does, with is_weak for a weak
  // external and is_data for anything but a function.
  virtual TRegister load_indirect_symbol(TAsmList* list, const shortstring& name, tindsymflags flags);

  // --- non-virtual
  void mark_register_allocated(TAsmList* list, TRegister r);
  // Accepts register 0 and then adds nothing. mark_register_allocated has no such test and needs a
  // real register.
  void mark_register_released(TAsmList* list, TRegister r);
  // Adds a marker and also counts as a use of r at the current weight, so r has to hold its value
  // up to this point.
  void mark_register_synchronised(TAsmList* list, TRegister r);
  // Applies to all allocators present, so the setting cannot differ between register files. It
  // stays in force until changed again, so a caller that switches it for some code should switch
  // it back.
  void set_live_range_direction(TRADirection direction);
  // Useful once allocation has run, for registers recorded outside the instructions. The argument
  // is overwritten with the result.
  void map_virtual_to_real_register(TRegister& r);
  tindsymflags indirect_symbol_flags(const TAsmSymbol* symbol);
  // Call this after emitting a floating-point operation that may raise an exception. It marks the
  // current routine as having pending work, then asks for a check.
  void after_fpu_operation(TAsmList* list);
  // Covers a complete helper call including the volatile claims. Parameters must already be in
  // place, and a result in a volatile register has to be fetched right afterwards, since its claim
  // has ended.
  void call_helper_by_name(TAsmList* list, const shortstring& name);

  // Location dispatchers; the location's own size is used for its side.
  void load_constant_to_location(TAsmList* list, aint value, const tlocation& loc);
  // The size describes the register r alone; the memory or register behind loc is accessed at the
  // size stored in loc.
  void store_register_to_location(TAsmList* list, TCgSize size, TRegister r, const tlocation& loc);
  void load_location_to_register(TAsmList* list, TCgSize size, const tlocation& loc, TRegister r);
  void store_location_to_reference(TAsmList* list, TCgSize size, const tlocation& loc, const treference& ref);
  void operation_constant_location(TAsmList* list, topcg op, aint value, const tlocation& loc);
  void operation_register_location(TAsmList* list, topcg op, TRegister r, const tlocation& loc);
  void operation_reference_location(TAsmList* list, topcg op, const treference& ref, const tlocation& loc);
  void operation_location_register(TAsmList* list, topcg op, TCgSize size, const tlocation& loc, TRegister r);
  void compare_constant_location_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, aint value,
                                            const tlocation& loc, TAsmLabel* label);
  void compare_location_register_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, const tlocation& loc,
                                            TRegister r, TAsmLabel* label);
  void compare_register_location_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, TRegister r,
                                            const tlocation& loc, TAsmLabel* label);
  void compare_reference_location_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, const treference& ref,
                                             const tlocation& loc, TAsmLabel* label);
  void load_location_to_mm_register(TAsmList* list, TCgSize size, const tlocation& loc, TRegister r,
                                    pmmshuffle shuffle);
  void store_mm_register_to_location(TAsmList* list, TCgSize size, TRegister r, const tlocation& loc,
                                     pmmshuffle shuffle);
  void load_location_to_fpu_register(TAsmList* list, TCgSize size, const tlocation& loc, TRegister r);
  void store_fpu_register_to_location(TAsmList* list, TCgSize size, TRegister r, const tlocation& loc);
  void copy_fpu_reference_to_reference(TAsmList* list, TCgSize fromsize, TCgSize tosize, const treference& source,
                                       const treference& destination);
  void load_location_to_parameter(TAsmList* list, const tlocation& loc, const TCGPara& location);
  // Callee side: the value that arrived in one part into memory or a register.
  void store_parameter_part_to_reference(TAsmList* list, const TCGParaLocation& part, const treference& ref,
                                         aint count, std::uint8_t alignment);
  void load_parameter_part_to_register(TAsmList* list, TCgSize size, const TCGParaLocation& part, TRegister r,
                                       std::uint8_t alignment);

  // Frees the current low-level generator, then the pair generator, and
  // clears both globals.
  static void release_low_level_code_generators();

 private:
  // Shared by the integer, floating-point and vector requests. Each passes its own error number,
  // so a missing allocator can be traced to the kind of register that was asked for.
  TRegister new_register_of_type(TAsmList* list, TRegisterType type, TCgSize size, std::int32_t error);
  // Saving and restoring go through one walk, so both visit the registers in the same way; restore
  // selects the direction of the transfer.
  void walk_callee_saved_registers(TAsmList* list, bool restore);
};

// A value twice as wide as an integer register, in two registers.
#if defined(QXC_CPU_I386)
struct tregister64 {
  // The low half must stay the first field: make_register_pair fills the structure by position,
  // and swapping the fields would exchange the halves without any compiler message.
  TRegister reglo;
  TRegister reghi;
};
tregister64 make_register_pair(TRegister low, TRegister high);
#else
// Same name and argument order as in the i386 build, with just the result type differing, so calls
// that pass the low register first compile for either.
tregister128 make_register_pair(TRegister low, TRegister high);
#endif

// The low-level code generator of the routine body being compiled; nil
// between bodies.
extern tcg* current_cg;

}  // namespace qxc
