// Load-modify-store rewriting.  No assignment is rewritten yet.
#include "optimise/optloadmodifystore.h"

#include "nodes/nutils.h"

namespace qxc {

foreachnoderesult optimize_load_modify_store(tnode*&) { return fen_false; }

}  // namespace qxc
