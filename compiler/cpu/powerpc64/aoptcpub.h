// The PowerPC base of the assembler-list optimiser's object: the framework's
// register queries as they are.
#pragma once

#include "optimise/aoptbase.h"

namespace qxc::powerpc64 {

class TAoptBaseCpu : public TAoptBase {
  QXC_CLASS(TAoptBaseCpu, TAoptBase)
};

}  // namespace qxc::powerpc64
