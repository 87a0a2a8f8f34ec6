// The type-aware code generator: every operand is described by its language
// type, and code is emitted in terms of types and locations.  A back end
// whose instructions only care about operand sizes derives from `thlcg2ll`
// (codegen/hlcg2ll), which turns each type into an operand size and calls
// the low-level generator.
//
// `thlcgobj`, the type-aware code generator, and `current_hlcg`:
// `emit_interface_method_wrapper` (each back end's own),
// `register_type_for_def` and register requests by type, the generic loads,
// stores and copies (constants through a register of the destination type,
// identical references copy nothing), `point_reference_at_field`, the
// location dispatchers over every location kind, the generic operations and
// comparisons on registers, memory, bit fields and locations (the
// three-operand form keeps a first source that is its destination; the
// checked forms give no overflow location), `force_location_into_register`
// (jump locations give 1 or 0, all ones for a C-style Boolean; flags release
// the flags register; narrowing in both byte orders), the hooks to the
// code-generation utilities, `release_code_generators`; `hlcgobj_convert`:
// floating-point and vector moves between locations (single and double copied
// through the wider type), `force_location_into_memory` (a dynamic or open
// array by its pointer; a vector register only for a floating-point type),
// `force_location_into_fpu_register`, `force_location_into_mm_register` (a
// 32- or 64-bit integer moved as the float of its size),
// `reference_from_location`, `copy_location_to_new_registers` (the frame and
// stack pointers stay), the record fields by name (`named_field_reference`
// and the loads and stores through it); `give_register_variable_new_register`
// with its step `rename_register_in_node` (a register variable still read by
// an expression gets a new register; the walk stops below additions,
// comparisons, calls, dereferences and address nodes; a variable-location
// item notes the move), through `register_variable_access`; `hlcgobj_bits`:
// bit fields in registers and in memory (`tsubsetloadopt`, load units of 1 to
// 8 bytes, constant offsets and offsets in a bit-index register, fields
// straddling two units, both byte orders; a constant is written without sign
// extension into the field), single-bit tests and sets on registers, register
// fields, memory and locations; `hlcgobj_ops`: operations and comparisons
// with memory and bit-field operands, the vector operations with memory
// operands, the unaligned and stack-slot accesses, the generic Boolean jump
// of a node (`branch_on_boolean_node`: a constant gives one jump; through
// `node_jump_access`, internal error 2026122851 while it is not installed)
// and `evaluate_boolean_node_as_jump`; `hlcgobj_call.cpp`: values into
// parameter locations part by part (odd sizes assembled from 4-, 2- and
// 1-byte pieces in both byte orders, parts shifted to the high end of their
// register, a last part on the stack, a single's bit pattern into an integer
// part, floating-point and vector values into parts of every register file),
// calls by name and through a register with their result locations,
// `call_compiler_helper` (records the helper as used from the system unit
// unless the system unit is compiled), `call_helper_with_arguments` (the
// arguments of a support routine loaded in the order its convention pushes
// them, `pushes_parameters_left_to_right`), forwarding routines;
// `hlcgobj_managed.cpp`: initialisation, reference counting and finalisation
// of managed values through the support routines with the type information of
// the writer, short-string and variant assignment, the runs of array
// elements, the nil-object check, the private copy of a value open array;
// `hlcgobj_rangecheck.cpp`: `emit_range_check`; `hlcgobj_entry.cpp`: entry
// and end symbols (Darwin aliases chained), the processor's entry and exit
// sequences (`emit_routine_entry`, `emit_routine_exit`, through `tcg`), the
// local wrapper of an external routine, the generic incoming-parameter moves,
// value-parameter copies, managed parameters and temporaries at entry and
// exit, a program's and library's start-up and exit calls, unit-level
// register variables zeroed, the variable location comments, the function
// result, the stack check, the insertion of a finished routine into
// `al_procedures` or `al_pure_assembler`.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "codegen/cgbase.h"
#include "driver/pasbase.h"
#include "driver/shortstr.h"

namespace qxc {

class TAsmList;
class TAsmLabel;
class TCGPara;
class tdef;
class tnode;
class tfieldvarsym;
class tabstractprocdef;
class tprocdef;
class tsym;
class tparavarsym;
class tarraydef;
enum foreachnoderesult : std::uint8_t;  // nodes/nutils.h

// The register file a value of the type lives in; R_INVALIDREGISTER for
// types no register holds (variants, files, forward types).
TRegisterType register_type_for_def(tdef* def);

// Bytes of the temporary that holds a value of the type in memory: a
// dynamic or open array is held by its pointer.
std::int64_t memory_temp_size_of_type(tdef* def);
// Internal error 2012062301 unless the type is a floating-point type, the
// only values a vector register is put into memory as (one scalar).
void check_vector_register_holds_float(tdef* def);

// The registers a register variable moves between (the high ones for a
// 128-bit value in a pair), and what the walk over the node tree found.
struct treplaceregrec {
  TRegister old_register = 0;
  TRegister old_register_high = 0;
  TRegister new_register = 0;
  TRegister new_register_high = 0;
  bool pair = false;
  tsym* function_result = nullptr;
  tsym* variable_found = nullptr;
};

// How a bit-field store fills the field: with a register's bits (masked to
// the field first), with a register's bits known to be zero above the
// field, with zeros, or with ones.
enum tsubsetloadopt : std::uint8_t { SL_REG, SL_REGNOSRCMASK, SL_SETZERO, SL_SETMAX };

class thlcgobj : public TObject {
  QXC_CLASS(thlcgobj, TObject)

  thlcgobj() = default;

  virtual void set_up_register_allocators();
  virtual void tear_down_register_allocators();
  // The wrapper routine through which an interface reaches the method: self
  // adjusted by the interface offset, then on to the method.  Each back end
  // supplies its own.
  virtual void emit_interface_method_wrapper(TAsmList* list, tprocdef* procdef, const shortstring& labelname,
                                             aint ioffset);

  // Register requests by type.
  virtual TRegister new_integer_register(TAsmList* list, tdef* def);
  virtual TRegister new_address_register(TAsmList* list, tdef* def);
  virtual TRegister new_fpu_register(TAsmList* list, tdef* def);
  virtual TRegister new_mm_register(TAsmList* list, tdef* def);
  virtual TRegister new_flags_register(TAsmList* list, tdef* def);
  virtual TRegister new_temporary_register(TAsmList* list, tdef* def);
  // A new register of the register file of the type.
  TRegister new_register_matching_def(TAsmList* list, tdef* def);

  // Loads, stores and moves.
  virtual void load_constant_to_register(TAsmList* list, tdef* def, aint value, TRegister r);
  virtual void store_constant_to_reference(TAsmList* list, tdef* def, aint value, const treference& ref);
  virtual void store_register_to_reference(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                           const treference& ref);
  virtual void move_register_to_register(TAsmList* list, tdef* fromdef, tdef* todef, TRegister source,
                                         TRegister destination);
  virtual void load_reference_to_register(TAsmList* list, tdef* fromdef, tdef* todef, const treference& ref,
                                          TRegister r);
  virtual void load_address_to_register(TAsmList* list, tdef* fromdef, tdef* todef, const treference& ref,
                                        TRegister r);
  virtual void copy_reference_to_reference(TAsmList* list, tdef* fromdef, tdef* todef, const treference& source,
                                           const treference& destination);
  virtual void copy_block(TAsmList* list, tdef* def, const treference& source, const treference& destination);
  // Advances the reference to the field; its alignment becomes the one that
  // still holds at the field's offset.
  virtual void point_reference_at_field(TAsmList* list, tdef* recorddef, tfieldvarsym* field, treference& ref);

  // Location dispatchers.
  virtual void load_constant_to_location(TAsmList* list, tdef* def, aint value, const tlocation& loc);
  virtual void store_register_to_location(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                          const tlocation& loc);
  virtual void load_location_to_register(TAsmList* list, tdef* fromdef, tdef* todef, const tlocation& loc,
                                         TRegister r);
  virtual void store_location_to_reference(TAsmList* list, tdef* fromdef, tdef* todef, const tlocation& loc,
                                           const treference& ref);

  // Operations.
  virtual void operation_constant_register(TAsmList* list, topcg op, tdef* def, aint value, TRegister r);
  virtual void operation_register_register(TAsmList* list, topcg op, tdef* def, TRegister source,
                                           TRegister destination);
  virtual void operation_constant_register_to_register(TAsmList* list, topcg op, tdef* def, aint value,
                                                       TRegister source, TRegister destination);
  virtual void operation_register_register_to_register(TAsmList* list, topcg op, tdef* def, TRegister source1,
                                                       TRegister source2, TRegister destination);
  virtual void operation_constant_location(TAsmList* list, topcg op, tdef* def, aint value, const tlocation& loc);
  virtual void operation_register_location(TAsmList* list, topcg op, tdef* def, TRegister r,
                                           const tlocation& loc);

  // Comparisons and jumps.
  virtual void compare_constant_register_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, aint value,
                                                    TRegister r, TAsmLabel* label);
  virtual void compare_register_register_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, TRegister r1,
                                                    TRegister r2, TAsmLabel* label);
  virtual void compare_constant_location_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, aint value,
                                                    const tlocation& loc, TAsmLabel* label);
  virtual void compare_location_register_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, const tlocation& loc,
                                                    TRegister r, TAsmLabel* label);
  virtual void jump_always(TAsmList* list, TAsmLabel* label);
  virtual void jump_on_flags(TAsmList* list, const TResFlags& flags, TAsmLabel* label);
  virtual void flags_to_register(TAsmList* list, tdef* def, const TResFlags& flags, TRegister r);

  // Routine-level operations of the code-generation utilities.
  virtual void branch_on_boolean_node(TAsmList* list, tnode* node, TAsmLabel* true_label, TAsmLabel* false_label);
  virtual void store_incoming_parameters(TAsmList* list);
  virtual void store_incoming_parameter(TAsmList* list, tdef* def, const TCGPara& parameter, tlocation& destination,
                                        bool reuse);

  // Location conversions.
  virtual void force_location_into_register(TAsmList* list, tlocation& loc, tdef* fromdef, tdef* todef,
                                            bool may_stay_constant);

  // --- Call parameters and calls (hlcgobj_call.cpp)
  // A value into the one-part parameter location `para`; the location's
  // processor registers are claimed first.
  virtual void load_register_to_parameter(TAsmList* list, tdef* def, TRegister r, const TCGPara& para);
  virtual void load_constant_to_parameter(TAsmList* list, tdef* def, aint value, const TCGPara& para);
  // A value in memory over every part of the location, part by part.
  virtual void load_reference_to_parameter(TAsmList* list, tdef* def, const treference& ref, const TCGPara& para);
  virtual void load_location_to_parameter(TAsmList* list, tdef* def, const tlocation& loc, const TCGPara& para);
  // The address of the memory, typed as a pointer to `def`.
  virtual void load_address_to_parameter(TAsmList* list, tdef* def, const treference& ref, const TCGPara& para);
  // A floating-point value in memory; an integer part reads its bit pattern.
  virtual void load_fpu_reference_to_parameter(TAsmList* list, tdef* def, const treference& ref,
                                               const TCGPara& para);
  virtual void load_fpu_register_to_parameter(TAsmList* list, tdef* def, TRegister r, const TCGPara& para);
  virtual void load_mm_register_to_parameter(TAsmList* list, tdef* def, TRegister r, const TCGPara& para,
                                             pmmshuffle shuffle);
  virtual void load_mm_reference_to_parameter(TAsmList* list, tdef* def, const treference& ref, const TCGPara& para,
                                              pmmshuffle shuffle);
  virtual void load_mm_location_to_parameter(TAsmList* list, tdef* def, const tlocation& loc, const TCGPara& para,
                                             pmmshuffle shuffle);
  // A floating-point value in any register file or in memory.
  virtual void pass_location_value_to_parameter(TAsmList* list, tdef* def, const tlocation& loc,
                                                const TCGPara& para, aint size);
  // The call instruction; `result` receives the call's result location.
  virtual void call_routine_by_name(TAsmList* list, tprocdef* pd, const shortstring& name,
                                    std::span<TCGPara* const> paras, tdef* forced_def, bool weak,
                                    TCGPara& result) = 0;
  virtual void call_routine_by_register(TAsmList* list, tabstractprocdef* pd, TRegister r,
                                        std::span<TCGPara* const> paras, TCGPara& result) = 0;
  void call_routine_by_name_static(TAsmList* list, tprocdef* pd, const shortstring& name,
                                   std::span<TCGPara* const> paras, tdef* forced_def, TCGPara& result);
  void call_routine_by_name_plain(TAsmList* list, tprocdef* pd, const shortstring& name,
                                  std::span<TCGPara* const> paras, TCGPara& result);
  // With a forced type a new temporary location for that type, else a copy
  // of the routine's caller-side result location.
  virtual void call_result_location(tabstractprocdef* pd, tdef* forced_def, TCGPara& result);
  virtual void call_routine_definition(TAsmList* list, tprocdef* pd, std::span<TCGPara* const> paras,
                                       tdef* forced_def, TCGPara& result);
  virtual void reserve_volatile_registers(TAsmList* list);
  virtual void release_volatile_registers(TAsmList* list);
  virtual void jump_to_symbol(TAsmList* list, const shortstring& name);
  // A routine `symbol_name` that only jumps to `target_name`.
  virtual void emit_forwarding_routine(TAsmList* list, tprocdef* pd, const shortstring& symbol_name,
                                       const shortstring& target_name, bool global);
  // What a forwarding routine does at its start before it jumps: nothing
  // here; a processor whose callers from elsewhere leave their own global
  // data pointer sets its own up.
  virtual void emit_forwarding_entry(TAsmList* list, const shortstring& symbol_name);
  // A run-time support routine of the system unit; fatal 06046 when missing.
  void call_compiler_helper_by_name(TAsmList* list, const shortstring& name, std::span<TCGPara* const> paras,
                                    tdef* forced_def, TCGPara& result);
  void call_compiler_helper(TAsmList* list, tprocdef* pd, std::span<TCGPara* const> paras, tdef* forced_def,
                            TCGPara& result);
  // A support routine called for its effect: the arguments, each loaded by
  // its loader into the caller-side location of its parameter, in the
  // order the routine's convention pushes them; the result is dropped.
  using tparameterloader = std::function<void(const TCGPara& para)>;
  void call_helper_with_arguments(TAsmList* list, const shortstring& name,
                                  const std::vector<tparameterloader>& loaders);

  // --- Managed values and run-time support calls (hlcgobj_managed.cpp)
  virtual void assign_short_string(TAsmList* list, const treference& source, const treference& destination,
                                   tdef* string_def);
  virtual void assign_variant(TAsmList* list, const treference& source, const treference& destination,
                              tdef* variant_def);
  virtual void increment_reference_count(TAsmList* list, tdef* def, const treference& ref);
  virtual void initialize_managed_value(TAsmList* list, tdef* def, const treference& ref);
  virtual void finalize_managed_value(TAsmList* list, tdef* def, const treference& ref);
  // One of the helpers over runs of elements: first element, element type
  // information and high index + 1.
  virtual void call_managed_array_helper(TAsmList* list, tdef* element_def, const treference& ref,
                                         const tlocation& high_loc, const shortstring& name);
  bool rtti_needs_indirect_reference(tdef* def);
  // A nil object stops the program with run-time error 210, under object or
  // range checking only.
  void emit_nil_object_check(TAsmList* list, tdef* def, TRegister r);
  virtual void copy_value_open_array_to_heap(TAsmList* list, const treference& ref, const tlocation& high_loc,
                                             tarraydef* array_def, TRegister destination);
  virtual void free_value_open_array_copy(TAsmList* list, tdef* array_def, const tlocation& loc);

  // --- Range checks (hlcgobj_rangecheck.cpp)
  // Stops the program through "kzr_rangeerror" when the value converted
  // from `fromdef` lies outside `todef`.
  virtual void emit_range_check(TAsmList* list, const tlocation& loc, tdef* fromdef, tdef* todef);

  // --- Routine entry and exit (hlcgobj_entry.cpp)
  virtual void emit_routine_entry_symbols(TAsmList* list);
  // The processor's entry sequence for a frame of `frame_size` bytes and its
  // exit sequence removing `parameter_size` bytes of parameters.
  virtual void emit_routine_entry(TAsmList* list, aint frame_size, bool no_stack_frame);
  virtual void emit_routine_exit(TAsmList* list, aint parameter_size, bool no_stack_frame);
  virtual void emit_routine_end_symbol(TAsmList* list);
  virtual void make_external_routine_local_wrapper(TAsmList* list, tprocdef* pd, const shortstring& external_name);
  virtual void initialize_at_routine_entry(TAsmList* list);
  virtual void finalize_at_routine_exit(TAsmList* list);
  virtual void emit_body_start_code(TAsmList* list);
  virtual void emit_body_end_code(TAsmList* list);
  virtual void emit_profiling_call(TAsmList* list);
  virtual void initialize_managed_temps(TAsmList* list);
  virtual void finalize_managed_temps(TAsmList* list);
  virtual void zero_register_variable(tsym* sym, TAsmList* list);
  virtual void emit_variable_location_comment(TAsmList* list, tsym* sym);
  virtual void use_incoming_stack_location_for_parameter(tparavarsym* para);
  virtual void prepare_value_parameter(tsym* sym, TAsmList* list);
  virtual void result_never_assigned_hook(TAsmList* list, tprocdef* pd, tdef* result_def, const TCGPara& result);
  virtual void load_result_to_return_registers(TAsmList* list, tdef* def, const tlocation& loc);
  virtual void load_location_to_result_location(TAsmList* list, tdef* def, const tlocation& loc,
                                                const TCGPara& result);
  virtual void load_function_result(TAsmList* list);
  virtual void pass_frame_size_to_stack_checker(TAsmList* list);
  virtual void call_stack_checker(TAsmList* list);
  virtual void insert_routine_code_into_output(tprocdef* pd, TAsmList* code, TAsmList* data);
  void initialize_managed_parameter(tsym* sym, TAsmList* list);
  void finalize_managed_parameter(tsym* sym, TAsmList* list);

  // --- floating-point and vector registers
  virtual void move_fpu_register_to_register(TAsmList* list, tdef* fromdef, tdef* todef, TRegister source,
                                             TRegister destination);
  virtual void load_reference_to_fpu_register(TAsmList* list, tdef* fromdef, tdef* todef, const treference& ref,
                                              TRegister r);
  virtual void store_fpu_register_to_reference(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                               const treference& ref);
  virtual void copy_fpu_reference_to_reference(TAsmList* list, tdef* fromdef, tdef* todef, const treference& source,
                                               const treference& destination);
  virtual void load_fpu_location_to_register(TAsmList* list, tdef* fromdef, tdef* todef, const tlocation& loc,
                                             TRegister r);
  virtual void store_fpu_location_to_reference(TAsmList* list, tdef* fromdef, tdef* todef, const tlocation& loc,
                                               const treference& ref);
  virtual void store_fpu_register_to_location(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                              const tlocation& loc);
  virtual void move_mm_register_to_register(TAsmList* list, tdef* fromdef, tdef* todef, TRegister source,
                                            TRegister destination, pmmshuffle shuffle);
  virtual void load_reference_to_mm_register(TAsmList* list, tdef* fromdef, tdef* todef, const treference& ref,
                                             TRegister r, pmmshuffle shuffle);
  virtual void store_mm_register_to_reference(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                              const treference& ref, pmmshuffle shuffle);
  virtual void copy_reference_to_reference_via_mm(TAsmList* list, tdef* fromdef, tdef* todef,
                                                  const treference& source, const treference& destination,
                                                  pmmshuffle shuffle);
  virtual void load_location_to_mm_register(TAsmList* list, tdef* fromdef, tdef* todef, const tlocation& loc,
                                            TRegister r, pmmshuffle shuffle);
  virtual void store_mm_register_to_location(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                             const tlocation& loc, pmmshuffle shuffle);
  virtual void store_location_to_reference_via_mm(TAsmList* list, tdef* fromdef, tdef* todef, const tlocation& loc,
                                                  const treference& ref, pmmshuffle shuffle);
  virtual void move_integer_register_to_mm_register(TAsmList* list, tdef* fromdef, tdef* todef, TRegister source,
                                                    TRegister destination, pmmshuffle shuffle);
  virtual void move_mm_register_to_integer_register(TAsmList* list, tdef* fromdef, tdef* todef, TRegister source,
                                                    TRegister destination, pmmshuffle shuffle);

  // --- the rest of the operations: checked forms, bit scans, flags into
  // memory, overflow checks, vector operations, unaligned and stack-slot
  // accesses, pointer retyping
  virtual void operation_constant_register_to_register_checked(TAsmList* list, topcg op, tdef* def, aint value,
                                                               TRegister source, TRegister destination,
                                                               bool want_overflow, tlocation& overflow);
  virtual void operation_register_register_to_register_checked(TAsmList* list, topcg op, tdef* def,
                                                               TRegister source1, TRegister source2,
                                                               TRegister destination, bool want_overflow,
                                                               tlocation& overflow);
  virtual void bit_scan_register(TAsmList* list, bool reverse, tdef* fromdef, tdef* todef, TRegister source,
                                 TRegister destination);
  virtual void flags_to_reference(TAsmList* list, tdef* def, const TResFlags& flags, const treference& ref);
  virtual void emit_overflow_check(TAsmList* list, const tlocation& loc, tdef* def);
  virtual void emit_overflow_check_with_location(TAsmList* list, const tlocation& loc, tdef* def,
                                                 const tlocation& overflow);
  virtual void mm_operation_register_register(TAsmList* list, topcg op, tdef* def, TRegister source,
                                              TRegister destination, pmmshuffle shuffle);
  virtual void mm_operation_reference_register(TAsmList* list, topcg op, tdef* def, const treference& ref,
                                               TRegister r, pmmshuffle shuffle);
  virtual void mm_operation_location_register(TAsmList* list, topcg op, tdef* def, const tlocation& loc,
                                              TRegister r, pmmshuffle shuffle);
  virtual void mm_operation_register_reference(TAsmList* list, topcg op, tdef* def, TRegister r,
                                               const treference& ref, pmmshuffle shuffle);
  virtual void store_register_to_unaligned_reference(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                                     const treference& ref);
  virtual void load_unaligned_reference_to_register(TAsmList* list, tdef* fromdef, tdef* todef,
                                                    const treference& ref, TRegister r);
  virtual void store_register_to_stack_temp(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                            const treference& ref);
  virtual void store_constant_to_stack_temp(TAsmList* list, tdef* def, aint value, const treference& ref);
  virtual void load_stack_temp_to_register(TAsmList* list, tdef* fromdef, tdef* todef, const treference& ref,
                                           TRegister r);
  virtual void discard_stack_temp(TAsmList* list, const treference& ref);
  virtual void copy_block_unaligned(TAsmList* list, tdef* def, const treference& source,
                                    const treference& destination);
  virtual void retype_pointer_register(TAsmList* list, tdef* fromdef, tdef* todef, TRegister& r);
  virtual void retype_reference(TAsmList* list, tdef* fromdef, tdef* todef, treference& ref);

  // --- location conversions
  virtual void force_location_into_fpu_register(TAsmList* list, tlocation& loc, tdef* def, bool may_stay_variable);
  virtual void force_location_into_memory(TAsmList* list, tlocation& loc, tdef* def);
  // The type becomes the one the vector register holds.
  virtual void force_location_into_mm_register(TAsmList* list, tlocation& loc, tdef*& def, bool may_stay_variable);
  // The reference of the data the location designates; with `holds_pointer`
  // the location holds the data's address.
  virtual void reference_from_location(TAsmList* list, tdef* pointed_def, const tlocation& loc, treference& ref,
                                       bool holds_pointer, std::uint8_t alignment);
  // A copy of the location that shares no register with a variable.
  virtual void copy_location_to_new_registers(TAsmList* list, tdef* def, const tlocation& source,
                                              tlocation& destination);
  // A node whose value is a register variable's register gets a new
  // register, and every use of the old one that the walk over the node
  // reaches is renamed; with `copy` the old value moves into the new one.
  virtual void give_register_variable_new_register(TAsmList* list, tnode*& node, bool copy);
  // The walk's step for one node.
  virtual foreachnoderesult rename_register_in_node(tnode*& node, treplaceregrec& replacement);
  virtual void init_base_offset_reference(tdef* pointed_def, treference& ref, TRegister base, aint offset,
                                          treftemppos temp_position, std::uint8_t alignment,
                                          tvolatilityset volatility);
  // A new register of the register type holding a copy of `r`; the type
  // sizes it.
  void copy_to_new_register_of_type(TAsmList* list, tdef* def, TRegister r, TRegister& copy, TRegisterType type);

  // --- operations with memory operands, on bit fields and on locations
  virtual void operation_constant_reference(TAsmList* list, topcg op, tdef* def, aint value, const treference& ref);
  virtual void operation_register_reference(TAsmList* list, topcg op, tdef* def, TRegister r, const treference& ref);
  virtual void operation_reference_register(TAsmList* list, topcg op, tdef* def, const treference& ref, TRegister r);
  virtual void operation_constant_register_bitfield(TAsmList* list, topcg op, tdef* def, tdef* fielddef, aint value,
                                                    const tsubsetregister& sreg);
  virtual void operation_constant_memory_bitfield(TAsmList* list, topcg op, tdef* def, tdef* fielddef, aint value,
                                                  const tsubsetreference& sref);
  virtual void operation_register_register_bitfield(TAsmList* list, topcg op, tdef* def, tdef* fielddef, TRegister r,
                                                    const tsubsetregister& sreg);
  virtual void operation_register_memory_bitfield(TAsmList* list, topcg op, tdef* def, tdef* fielddef, TRegister r,
                                                  const tsubsetreference& sref);
  virtual void operation_reference_location(TAsmList* list, topcg op, tdef* def, const treference& ref,
                                            const tlocation& loc);
  virtual void compare_constant_reference_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, aint value,
                                                     const treference& ref, TAsmLabel* label);
  virtual void compare_reference_register_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, const treference& ref,
                                                     TRegister r, TAsmLabel* label);
  virtual void compare_register_reference_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, TRegister r,
                                                     const treference& ref, TAsmLabel* label);
  virtual void compare_register_bitfield_register_and_branch(TAsmList* list, tdef* fielddef, tdef* def, TOpCmp cmp,
                                                             const tsubsetregister& sreg, TRegister r,
                                                             TAsmLabel* label);
  virtual void compare_memory_bitfield_register_and_branch(TAsmList* list, tdef* fielddef, tdef* def, TOpCmp cmp,
                                                           const tsubsetreference& sref, TRegister r,
                                                           TAsmLabel* label);
  virtual void compare_reference_location_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, const treference& ref,
                                                     const tlocation& loc, TAsmLabel* label);
  // Jumps when the location compared with the register holds.
  void compare_register_location_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, TRegister r,
                                            const tlocation& loc, TAsmLabel* label);

  // --- bit fields in registers (the field type's signedness decides the
  // extension) and in memory
  virtual void load_register_bitfield_to_register(TAsmList* list, tdef* fielddef, tdef* todef,
                                                  const tsubsetregister& sreg, TRegister r);
  virtual void store_register_to_register_bitfield(TAsmList* list, tdef* fromdef, tdef* fielddef, TRegister r,
                                                   const tsubsetregister& sreg);
  virtual void copy_register_bitfield_to_register_bitfield(TAsmList* list, tdef* fromfielddef, tdef* tofielddef,
                                                           const tsubsetregister& source,
                                                           const tsubsetregister& destination);
  virtual void store_register_bitfield_to_reference(TAsmList* list, tdef* fielddef, tdef* todef,
                                                    const tsubsetregister& sreg, const treference& ref);
  virtual void load_reference_to_register_bitfield(TAsmList* list, tdef* fromdef, tdef* fielddef,
                                                   const treference& ref, const tsubsetregister& sreg);
  virtual void load_constant_to_register_bitfield(TAsmList* list, tdef* fielddef, aint value,
                                                  const tsubsetregister& sreg);
  virtual void store_register_bitfield_to_location(TAsmList* list, tdef* fielddef, tdef* todef,
                                                   const tsubsetregister& sreg, const tlocation& loc);
  virtual void load_memory_bitfield_to_register(TAsmList* list, tdef* fielddef, tdef* todef,
                                                const tsubsetreference& sref, TRegister r);
  virtual void store_register_to_memory_bitfield(TAsmList* list, tdef* fromdef, tdef* fielddef, TRegister r,
                                                 const tsubsetreference& sref);
  virtual void copy_memory_bitfield_to_memory_bitfield(TAsmList* list, tdef* fromfielddef, tdef* tofielddef,
                                                       const tsubsetreference& source,
                                                       const tsubsetreference& destination);
  virtual void store_memory_bitfield_to_reference(TAsmList* list, tdef* fielddef, tdef* todef,
                                                  const tsubsetreference& sref, const treference& ref);
  virtual void load_reference_to_memory_bitfield(TAsmList* list, tdef* fromdef, tdef* fielddef,
                                                 const treference& ref, const tsubsetreference& sref);
  virtual void load_constant_to_memory_bitfield(TAsmList* list, tdef* fielddef, aint value,
                                                const tsubsetreference& sref);
  virtual void store_memory_bitfield_to_location(TAsmList* list, tdef* fielddef, tdef* todef,
                                                 const tsubsetreference& sref, const tlocation& loc);
  virtual void copy_memory_bitfield_to_register_bitfield(TAsmList* list, tdef* fromfielddef, tdef* tofielddef,
                                                         const tsubsetreference& sref, const tsubsetregister& sreg);
  virtual void copy_register_bitfield_to_memory_bitfield(TAsmList* list, tdef* fromfielddef, tdef* tofielddef,
                                                         const tsubsetregister& sreg, const tsubsetreference& sref);
  virtual void store_location_to_register_bitfield(TAsmList* list, tdef* fromdef, tdef* fielddef,
                                                   const tlocation& loc, const tsubsetregister& sreg);
  virtual void store_location_to_memory_bitfield(TAsmList* list, tdef* fromdef, tdef* fielddef,
                                                 const tlocation& loc, const tsubsetreference& sref);
  // Joins the two units of a field that straddles them: `v` holds the
  // first, `w` the second (constant offset) or is loaded here (offset in
  // the bit-index register).
  virtual void merge_split_memory_bitfield(TAsmList* list, tdef* fielddef, std::int32_t unit_bits,
                                           const tsubsetreference& sref, TRegister v, TRegister w);
  virtual void merge_split_memory_bitfield_indexed(TAsmList* list, tdef* fielddef, std::int32_t unit_bits,
                                                   const tsubsetreference& sref, TRegister v);
  // `source` is unused for the two fill options.
  virtual void store_to_memory_bitfield_with_option(TAsmList* list, tdef* fromdef, tdef* fielddef, TRegister source,
                                                    const tsubsetreference& sref, tsubsetloadopt option);
  virtual void store_to_register_bitfield_with_option(TAsmList* list, tdef* fromdef, tdef* fielddef,
                                                      TRegister source, const tsubsetregister& sreg,
                                                      tsubsetloadopt option);
  // The unsigned type of the units the field is read and written in, and
  // whether it may straddle two of them.
  void memory_bitfield_load_unit(const tsubsetreference& sref, tdef*& unitdef, bool& extra_load);

  // --- single bits: a test gives 0 or 1 of the destination type
  tsubsetregister bit_as_register_bitfield(tdef* valuedef, aint bit, TRegister r);
  tsubsetreference bit_as_memory_bitfield(aint bit, tdef* valuedef, const treference& ref);
  tsubsetreference register_indexed_bit_as_memory_bitfield(TAsmList* list, tdef* numberdef, tdef* valuedef,
                                                           TRegister number, const treference& ref);
  virtual void test_bit_register_index_in_register(TAsmList* list, tdef* numberdef, tdef* valuedef, tdef* todef,
                                                   TRegister number, TRegister value, TRegister destination);
  virtual void test_bit_constant_index_in_reference(TAsmList* list, tdef* valuedef, tdef* todef, aint bit,
                                                    const treference& ref, TRegister destination);
  virtual void test_bit_constant_index_in_register(TAsmList* list, tdef* valuedef, tdef* todef, aint bit,
                                                   TRegister value, TRegister destination);
  virtual void test_bit_constant_index_in_register_bitfield(TAsmList* list, tdef* valuedef, tdef* todef, aint bit,
                                                            const tsubsetregister& sreg, TRegister destination);
  virtual void test_bit_register_index_in_reference(TAsmList* list, tdef* numberdef, tdef* valuedef, tdef* todef,
                                                    TRegister number, const treference& ref, TRegister destination);
  virtual void test_bit_register_index_in_location(TAsmList* list, tdef* numberdef, tdef* valuedef, tdef* todef,
                                                   TRegister number, const tlocation& loc, TRegister destination);
  virtual void test_bit_constant_index_in_location(TAsmList* list, tdef* valuedef, tdef* todef, aint bit,
                                                   const tlocation& loc, TRegister destination);
  virtual void set_bit_register_index_in_register(TAsmList* list, bool set, tdef* numberdef, tdef* valuedef,
                                                  TRegister number, TRegister r);
  virtual void set_bit_constant_index_in_reference(TAsmList* list, bool set, tdef* valuedef, aint bit,
                                                   const treference& ref);
  virtual void set_bit_constant_index_in_register(TAsmList* list, bool set, tdef* valuedef, aint bit, TRegister r);
  virtual void set_bit_constant_index_in_register_bitfield(TAsmList* list, bool set, tdef* valuedef, aint bit,
                                                           const tsubsetregister& sreg);
  virtual void set_bit_register_index_in_reference(TAsmList* list, bool set, tdef* numberdef, tdef* valuedef,
                                                   TRegister number, const treference& ref);
  virtual void set_bit_register_index_in_location(TAsmList* list, bool set, tdef* numberdef, tdef* valuedef,
                                                  TRegister number, const tlocation& loc);
  virtual void set_bit_constant_index_in_location(TAsmList* list, bool set, tdef* valuedef, aint bit,
                                                  const tlocation& loc);

  // --- non-virtual
  void emit_label(TAsmList* list, TAsmLabel* label);
  // Record fields by name, for the records the compiler builds itself;
  // internal error 2015111901 unless the name is a field of the record.
  void named_field_reference(TAsmList* list, tdef* recorddef, const shortstring& name, const treference& recref,
                             treference& fieldref, tdef*& fielddef);
  void store_register_to_named_field(TAsmList* list, tdef* fromdef, tdef* recorddef, TRegister r,
                                     const shortstring& name, const treference& recref);
  void store_constant_to_named_field(TAsmList* list, tdef* recorddef, aint value, const shortstring& name,
                                     const treference& recref);
  void load_named_field_to_register(TAsmList* list, tdef* recorddef, tdef* todef, const shortstring& name,
                                    const treference& recref, TRegister r);
  void load_named_field_to_new_register(TAsmList* list, tdef* recorddef, const shortstring& name,
                                        const treference& recref, tdef*& fielddef, TRegister& r);
  // The node's value as jumps to its own labels when it already has a jump
  // location, otherwise to two new ones.
  void evaluate_boolean_node_as_jump(TAsmList* list, tnode* node);
};

// The type-aware code generator of the code being generated; nil between
// the creation of the generators and their release.
extern thlcgobj* current_hlcg;

// The code-generation utilities of the node tree, reached through these
// hooks that their unit installs; nil until it has.
using tbranch_on_boolean_location_proc = void (*)(TAsmList* list, tnode* node, TAsmLabel* true_label,
                                                 TAsmLabel* false_label);
using tstore_incoming_parameter_values_proc = void (*)(TAsmList* list);
using tload_parameter_from_incoming_location_proc = void (*)(TAsmList* list, tdef* def, const TCGPara& parameter,
                                                            tlocation& destination, bool reuse);
extern tbranch_on_boolean_location_proc branch_on_boolean_location_hook;
extern tstore_incoming_parameter_values_proc store_incoming_parameter_values_hook;
extern tload_parameter_from_incoming_location_proc load_parameter_from_incoming_location_hook;

// What the range check of a conversion from `fromdef` to `todef` comes to:
// nothing, the error alone (no value of the source fits), or the test
// unsigned(x - low) <= width of the value loaded as `work`.
enum class trangechecktest : std::uint8_t { nothing, always_fails, compare };
struct trangecheckplan {
  trangechecktest test = trangechecktest::nothing;
  tdef* work = nullptr;
  std::uint64_t low = 0;
  std::uint64_t width = 0;
};
trangecheckplan plan_range_check(tdef* fromdef, tdef* todef);

// Whether the routine's arguments are loaded first to last: the i386
// compiler's pascal and register conventions.
bool pushes_parameters_left_to_right(tabstractprocdef* pd);

// What the generic Boolean jump reads and changes of a node.  The node tree
// lies above the code generator, so the node code generation's utilities
// install the record (ncg/ncgutil); nil until they have.
struct tnodejumpaccess {
  bool (*has_error)(tnode* node);
  // Makes the node's position the current one for messages and line
  // information.
  void (*make_position_current)(tnode* node);
  tdef* (*result_type)(tnode* node);
  // False when the node is no Boolean constant.
  bool (*boolean_constant)(tnode* node, bool& value);
  tlocation& (*location)(tnode* node);
  // Writes the tree to standard output.
  void (*print_tree)(tnode* node);
};
extern const tnodejumpaccess* node_jump_access;

// What the renaming of a register variable reads of the node tree and of
// the flow-control state of the node code generation, installed with the
// record above.
struct tregistervariableaccess {
  // None of fc_inflowcontrol, fc_gotolabel and fc_lefthandled is set.
  bool (*may_move_register_variables)();
  // fc_exit is set.
  bool (*exit_pending)();
  // Walks the tree in pre-order with the generator's step; true when a
  // node changed.
  bool (*walk)(tnode*& tree, thlcgobj* generator, treplaceregrec& replacement);
  // The node-reading part of the step.
  foreachnoderesult (*rename_step)(tnode*& node, treplaceregrec& replacement, bool exit_pending);
};
extern const tregistervariableaccess* register_variable_access;

// Frees the type-aware generator, clears its variable, then releases the
// low-level generators.
void release_code_generators();

// What every back end's interface wrapper requires of its method: a
// procedure or function (internal error 200006137) of a class that is no
// class, static or method-pointer routine, no interrupt routine and has no
// I/O check (200006138), declared in an object symbol table (200109191).
void check_interface_wrapper_routine(tprocdef* procdef);

// Whether an interface wrapper of the i386 and PowerPC64 back ends must be
// visible outside its object file: outside units, under smart linking, or
// for a class of a unit's interface.
bool interface_wrapper_is_global(tprocdef* procdef);

}  // namespace qxc
