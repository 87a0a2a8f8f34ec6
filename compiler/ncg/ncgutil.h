// Code-generation utilities shared by the code-generating nodes, the
// type-aware code generator's bridge and the routine-body driver: the
// registers of a location, operand order, Boolean values as jumps, fresh
// registers for a location and the incoming parameters of a routine, and the
// routine-level work: variable locations, entry and exit code, callee-saved
// registers, alias symbols and the register variables of loops.
//
// `release_location_registers`, `order_binary_operands`,
// `branch_on_boolean_location` (constants, jump locations relabelled, flags,
// registers and memory, 128-bit pairs and on i386 64-bit pairs or-ed, bit
// fields in registers and memory),
// `subtract_constant_from_register_location`,
// `force_location_into_vector_register` (a fresh `OS_M128` register unless
// the value is in one), `allocate_register_location`,
// `allocate_variable_registers`, `announce_register_variable`,
// `release_parameter_part_register`/`reserve_parameter_part_register`,
// `load_parameter_from_incoming_location` (into memory part by part, into
// registers: 128-bit values in two 8-byte or four 4-byte parts, a float part
// through memory, several parts through a temporary; in the i386 build a
// 64-bit integer into a register pair, two 4-byte parts half by half, one
// memory part by one pair load, other shapes through a temporary; register
// variables, loop synchronisation and released locations treat those pairs
// like the 128-bit ones), `store_incoming_parameter_values` (every incoming
// register claimed before any parameter moves, then the moves, the
// variable-location notes of register parameters, value-parameter copies and
// managed parameters), installed by `ncgutil_initialisation` as the
// type-aware code generator's hooks, together with `node_jump_access`, what
// the generic Boolean jump reads and changes of a node (error flag, position,
// result type, Boolean constant, location, tree dump), and
// `register_variable_access`, the renaming's walk and per-node step over
// loads of variables and temporaries and its view of `active_flow_control`;
// `ncgutil_routine.cpp`: the routine-level work in the driver's order:
// `allocate_variable_locations` (static and local variables and parameters
// into register variables, persistent frame temporaries or the incoming
// memory used in place; the result of a frameless assembler function in its
// result location, the unused result of a Delphi-mode assembler function in
// integer register 0; an exception filter's parent frame in the frame
// register; an open array's upper bound kept alive),
// `release_variable_locations`,
// `save_used_callee_saved_registers`/`restore_used_callee_saved_registers`,
// `emit_routine_entry_code` (call-frame entry, the "Temps allocated between"
// comment under `cs_asm_source`, 03324, the processor's entry) and
// `emit_routine_exit_code` (the parameter bytes the callee removes, the
// processor's exit, result registers released, call-frame entry closed),
// `emit_routine_alias_symbols`/`remove_routine_alias_symbols`,
// `procedure_code_alignment`, and the loops' register variables
// (`tloopregistersets`, `collect_loop_register_variables`,
// `synchronise_register_sets`).
#pragma once

#include <cstdint>

#include "codegen/cgbase.h"

namespace qxc {

class TAsmList;
class TAsmLabel;
class TCGPara;
struct TCGParaLocation;
class tabstractnormalvarsym;
class tbinarynode;
class tdef;
class tnode;
class tprocdef;
class TSymtable;
enum foreachnoderesult : std::uint8_t;

// Releases the physical registers (and the temporary, where outgoing
// parameters have a fixed area) of a parameter or result location.
void release_location_registers(TAsmList* list, const tlocation& loc);
// Swaps the operands when the right one should be generated first.
void order_binary_operands(tbinarynode* node);
// Subtracts a constant from a value in LOC_REGISTER or LOC_CREGISTER; a
// register variable is left alone and the result put in a fresh register.
void subtract_constant_from_register_location(TAsmList* list, tdef* def, tlocation& loc, aint value);
// The location in a fresh full-width (OS_M128) vector register unless it is
// in one already; a register variable stays with `allow_constant`.
void force_location_into_vector_register(TAsmList* list, tlocation& loc, bool allow_constant);
// Fresh virtual registers for a value of the type.
void allocate_register_location(TAsmList* list, tlocation& loc, tdef* def, bool constant);
// Fresh registers for a register-variable location.
void allocate_variable_registers(TAsmList* list, tlocation& loc, tdef* def);
// The registers, synchronisation markers and location note of a register
// variable; with `allocate` its registers are made first.
void announce_register_variable(TAsmList* list, tabstractnormalvarsym* variable, bool allocate);
// Release or claim the physical register of one parameter part.
void release_parameter_part_register(TAsmList* list, const TCGParaLocation& part);
void reserve_parameter_part_register(TAsmList* list, const TCGParaLocation& part);

// Evaluates a Boolean node's location as conditional jumps.
void branch_on_boolean_location(TAsmList* list, tnode* node, TAsmLabel* true_label, TAsmLabel* false_label);
// At routine entry, moves all parameters into their local locations.
void store_incoming_parameter_values(TAsmList* list);
// Moves a parameter from its incoming description into the destination.
void load_parameter_from_incoming_location(TAsmList* list, tdef* def, const TCGPara& parameter,
                                           tlocation& destination, bool reuse);

// --- Routine entry, exit and variables (ncgutil_routine.cpp)

// Gives every symbol of the table its location for the body of the routine
// being compiled: register variables, frame temporaries, or the incoming
// parameter memory used in place.
void allocate_variable_locations(TAsmList* list, tprocdef* pd, TSymtable* table);
// Frees the frame temporaries of the table's variables; register variables
// get a synchronisation marker in a routine with labels.
void release_variable_locations(TAsmList* list, TSymtable* table);
// The call-frame entry, the temporaries comment, 03324 and the processor's
// entry sequence; the processor's exit sequence, the result registers
// released and the call-frame entry closed.
void emit_routine_entry_code(TAsmList* list);
void emit_routine_exit_code(TAsmList* list);
// The entry of an exception filter: the parent's frame pointer, passed in
// the first parameter register, into the frame pointer register (201201142
// without parameters, 201201143 when it is not in a register).
void load_exception_filter_parent_frame(TAsmList* list);
// Nothing for an assembler routine.
void save_used_callee_saved_registers(TAsmList* list);
void restore_used_callee_saved_registers(TAsmList* list);
// The routine's alias names as assembler symbols of the current module.
void emit_routine_alias_symbols(tprocdef* pd);
void remove_routine_alias_symbols(tprocdef* pd);
// 16 under profiling, else the procedure alignment of the settings.
std::int8_t procedure_code_alignment();

// The register variables that a loop reads, by register file; each set
// holds a super-register at most once.
struct tloopregistersets {
  Tsuperregisterworklist integer_registers;
  Tsuperregisterworklist address_registers;
  Tsuperregisterworklist fpu_registers;
  Tsuperregisterworklist mm_registers;

  tloopregistersets();
  ~tloopregistersets();
  tloopregistersets(const tloopregistersets&) = delete;
  tloopregistersets& operator=(const tloopregistersets&) = delete;
};
// Adds the register of a register-variable location to its set.
void add_location_register_to_sets(const tlocation& loc, tloopregistersets& sets);
// The registers of the variables, array bounds and temporaries that the
// subtree reads.
void collect_loop_register_variables(tnode* loop, tloopregistersets& sets);
// The walk's step: `sets` is the tloopregistersets being filled.
foreachnoderesult collect_register_variable_use(tnode*& node, void* sets);
// A synchronisation marker for each register of the sets.
void synchronise_register_sets(TAsmList* list, const tloopregistersets& sets);

// Installs the routines above as the type-aware code generator's hooks.
void ncgutil_initialisation();

}  // namespace qxc
