// The AArch64 answers to the optimiser's register queries.
#pragma once

#include "optimise/aoptbase.h"

namespace qxc {

class TAoptBaseCpu : public TAoptBase {
  QXC_CLASS(TAoptBaseCpu, TAoptBase)

  // True when a register operand of the same register (any sub-register)
  // is written, or a pre- or post-indexed memory operand updates it as base.
  bool instruction_writes_register(TRegister r, const tai* item) const override;
};

}  // namespace qxc
