// Load-modify-store rewriting.  No assignment is rewritten yet.
#include "optimise/optloadmodifystore.h"

namespace qxc {

// The walk's "go on, no hit" (fen_false): nothing was visited.
foreachnoderesult optimize_load_modify_store(tnode*&) { return foreachnoderesult{}; }

}  // namespace qxc
