// Constant propagation and dead store elimination on a routine's node tree.
//
// `propagate_constants` (`-OoCONSTPROP`): after x := constant (ordinal or
// string) the reads of x in the statements that follow become the constant,
// up to a loop, case, jump, call or write of x, rounds until nothing changes,
// then simplified; `eliminate_dead_stores` (`-OoDEADSTORE` after `-OoDFA`):
// stores of droppable values to local variables and value parameters that no
// path reads become empty statements (not in routines with nested routines).
#pragma once

namespace qxc {

class tnode;

// Each returns the (possibly changed) code.
tnode* propagate_constants(tnode*& code);
tnode* eliminate_dead_stores(tnode*& code);

}  // namespace qxc
