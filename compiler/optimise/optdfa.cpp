// Data-flow analysis.  No life information is computed yet: no node is
// tracked, so no variable is checked.
#include "optimise/optdfa.h"

namespace qxc {

void TDFABuilder::create_dfa_info(tnode*) {}

void TDFABuilder::check_and_warn(tnode*, tnode*) {}

void check_uninitialised_use(TDFABuilder*, tnode*) {}

}  // namespace qxc
