// Code-generation utilities shared by the code-generating nodes, the
// type-aware code generator's bridge and the routine-body driver: the
// registers of a location, operand order, Boolean values as jumps, fresh
// registers for a location and the incoming parameters of a routine.
#pragma once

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

// Releases the physical registers (and the temporary, where outgoing
// parameters have a fixed area) of a parameter or result location.
void release_location_registers(TAsmList* list, const tlocation& loc);
// Swaps the operands when the right one should be generated first.
void order_binary_operands(tbinarynode* node);
// Subtracts a constant from a value in LOC_REGISTER or LOC_CREGISTER; a
// register variable is left alone and the result put in a fresh register.
void subtract_constant_from_register_location(TAsmList* list, tdef* def, tlocation& loc, aint value);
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

// Installs the routines above as the type-aware code generator's hooks.
void ncgutil_initialisation();

}  // namespace qxc
