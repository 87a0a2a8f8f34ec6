// Code-generation utilities shared by the code-generating nodes, the
// type-aware code generator's bridge and the routine-body driver: Boolean
// values as jumps and the incoming parameters of a routine.
#pragma once

#include "codegen/cgbase.h"

namespace qxc {

class TAsmList;
class TAsmLabel;
class TCGPara;
class tdef;
class tnode;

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
