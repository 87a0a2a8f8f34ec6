// Execution weights.  Every node keeps the weight its record starts with.
#include "optimise/optutils.h"

namespace qxc {

void calc_execution_weights(tnode*, std::int32_t) {}

}  // namespace qxc
