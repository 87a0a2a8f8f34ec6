// The AArch64 answers to the optimiser's register queries.
//
// `TAoptBaseCpu` (which registers an instruction writes, by super-register,
// and the bases that pre- and post-indexing update; the branches `b` and
// `b.cond` to a label as the jumps the framework optimises, a conditional
// branch retargeted only to a local label) and `TCpuAsmOptimizer` (no rules
// of its own), installed by `aoptcpu_initialisation`.
#pragma once

#include "optimise/aoptbase.h"

namespace qxc {

class TAoptBaseCpu : public TAoptBase {
  QXC_CLASS(TAoptBaseCpu, TAoptBase)

  // True when a register operand of the same register (any sub-register)
  // is written, or a pre- or post-indexed memory operand updates it as base.
  bool instruction_writes_register(TRegister r, const tai* item) const override;

  // The jumps to labels are the branches "b" and "b.cond" to a label.
  TAsmLabel* jump_label_of(const tai* item) const override;
  bool is_unconditional_jump_to_label(const tai* item) const override;
  bool is_conditional_jump_to_label(const tai* item) const override;
  TAsmCond inverse_jump_condition(TAsmCond c) const override;
  bool same_jump_condition(TAsmCond a, TAsmCond b) const override { return a == b; }
  // A conditional branch reaches only labels of the same object.
  bool conditional_jump_may_target(const tai_cpu_abstract* jump, const TAsmLabel* target) const override;
};

}  // namespace qxc
