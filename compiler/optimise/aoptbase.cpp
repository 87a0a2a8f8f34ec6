// The optimiser's processor-independent register queries.
#include "optimise/aoptbase.h"

namespace qxc {

bool TAoptBase::instruction_writes_register(TRegister, const tai*) const { return true; }

}  // namespace qxc
