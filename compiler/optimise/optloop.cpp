// Loop unrolling and induction variables.  For now no loop is unrolled or
// strength-reduced: every loop stays as written.
#include "optimise/optloop.h"

namespace qxc {

tnode* unroll_for_loop(tnode*) { return nullptr; }

bool optimize_induction_variables(tnode*) { return false; }

}  // namespace qxc
