// The i386 answers to the optimiser's jump questions: which instructions are
// jumps to labels and how their conditions invert.  The register queries are
// the x86 optimiser's own (cpu/x86/aoptx86.h).
#pragma once

#include "optimise/aoptbase.h"

namespace qxc {

class TAoptBaseCpu : public TAoptBase {
  QXC_CLASS(TAoptBaseCpu, TAoptBase)

  // The jumps to labels are jmp and jcc with one memory operand whose
  // symbol is a label.
  TAsmLabel* jump_label_of(const tai* item) const override;
  bool is_unconditional_jump_to_label(const tai* item) const override;
  bool is_conditional_jump_to_label(const tai* item) const override;
  TAsmCond inverse_jump_condition(TAsmCond c) const override;
  bool same_jump_condition(TAsmCond a, TAsmCond b) const override;
  // A conditional jump reaches every label of the routine.
  bool conditional_jump_may_target(const tai_cpu_abstract*, const TAsmLabel*) const override { return true; }
};

}  // namespace qxc
