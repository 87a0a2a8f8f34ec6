// The generators of implicit code and data tables.  Only the class variable
// is here so far; the generators are built by a later step.
#include "nodes/ngenutil.h"

namespace qxc {

const tnodeutils_class* nodeutils_class = nullptr;

}  // namespace qxc
