// The drivers of the type check and the first pass over a node slot: they
// follow replacements, make the node's position and switches current and
// turn reported errors into nf_error.
//
// The type-check and first-pass drivers over a node slot
// (`check_types_in_place`, `first_pass_in_place` and their report forms):
// replacements followed to the end, the node's position, local switches and
// verbosity current during its pass, reported errors turned into `nf_error`
// and the error type, the first pass run once.
#pragma once

#include "nodes/node.h"

namespace qxc {

// The slot holds a node (never nil); a pass may put a replacement into it.
// `changed` tells whether the slot ends with another node than it began with.
void check_types_in_place_noting_change(tnode*& slot, bool& changed);
void check_types_in_place(tnode*& slot);

// Clear the error flag first, so that the result says whether this tree
// reported an error; the flag keeps that value afterwards.
bool check_types_report_error_noting_change(tnode*& slot, bool& changed);
bool check_types_report_error(tnode*& slot);

// The first pass, with the type check first when the node has none yet.
void first_pass_in_place(tnode*& slot);
bool first_pass_report_error(tnode*& slot);

}  // namespace qxc
