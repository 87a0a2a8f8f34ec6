// Loop unrolling.  For now no loop is unrolled: every loop stays as written.
#include "optimise/optloop.h"

namespace qxc {

tnode* unroll_for_loop(tnode*) { return nullptr; }

}  // namespace qxc
