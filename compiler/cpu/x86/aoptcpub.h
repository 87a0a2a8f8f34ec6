// The i386 answers to the optimiser's jump questions: which instructions are
// jumps to labels and how their conditions invert.  The register queries are
// the x86 optimiser's own (cpu/x86/aoptx86.h).
//
// `TAoptBaseCpu` (jmp and jcc with one label operand as the jumps the
// framework knows, the inverse-condition table) and `TCpuAsmOptimizer` of
// qxc386, installed by `aoptcpu_initialisation`: the schedule (four
// iterations at level 3: pre-pass and two main passes in the first, the
// post-pass in the last; one below level 3; nothing without
// `cs_opt_peephole`), the four walkers that pass over inline assembler blocks
// and segment-override instructions and dispatch by opcode to the rules of
// `aoptx86`, the main pass's jump optimisations (code after jmp, a jump to
// the label behind it, jcc over jmp, `follow_jump_chain` 20 deep) and
// index-only references made base references; the x87/SSE rules in
// `aoptx86_fpu`, the second-pass and post-pass rules in `aoptx86_pass2` (with
// `flags_unused_after`, a forward look for a reader of the flags).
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
