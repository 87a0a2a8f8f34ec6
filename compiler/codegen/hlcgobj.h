// The type-aware code generator: every operand is described by its language
// type, and code is emitted in terms of types and locations.  A back end
// whose instructions only care about operand sizes derives from `thlcg2ll`
// (codegen/hlcg2ll), which turns each type into an operand size and calls
// the low-level generator.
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

// The register file a value of the type lives in; R_INVALIDREGISTER for
// types no register holds (variants, files, forward types).
TRegisterType register_type_for_def(tdef* def);

class thlcgobj : public TObject {
  QXC_CLASS(thlcgobj, TObject)

  thlcgobj() = default;

  virtual void set_up_register_allocators();
  virtual void tear_down_register_allocators();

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

  // --- non-virtual
  void emit_label(TAsmList* list, TAsmLabel* label);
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

// Whether the routine's arguments are loaded first to last: the i386
// compiler's pascal and register conventions.
bool pushes_parameters_left_to_right(tabstractprocdef* pd);

// Frees the type-aware generator, clears its variable, then releases the
// low-level generators.
void release_code_generators();

}  // namespace qxc
