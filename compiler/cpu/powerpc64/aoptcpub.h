// The PowerPC base of the assembler-list optimiser's object: the framework's
// register queries as they are, and the branches it optimises.
//
// `TAoptBaseCpu` (the framework's register queries as they are; `b` and the
// simple `bc` on a condition-register field, with a label, as the jumps the
// framework optimises, the opposite test with the opposite hint, a
// conditional branch retargeted only to a local label; the optimiser object's
// parent in this build) and `TCpuAsmOptimizer` (no rules), installed by
// `aoptcpu_initialisation`.
#pragma once

#include "optimise/aoptbase.h"

namespace qxc::powerpc64 {

class TAoptBaseCpu : public TAoptBase {
  QXC_CLASS(TAoptBaseCpu, TAoptBase)

  // The jumps to labels are "b" and the simple "bc" that tests a field of
  // the condition register, each with the label as its one operand; the
  // counting branches are left alone.
  TAsmLabel* jump_label_of(const tai* item) const override;
  bool is_unconditional_jump_to_label(const tai* item) const override;
  bool is_conditional_jump_to_label(const tai* item) const override;
  // The opposite test of the same field, with the opposite hint; two
  // conditions are the same only as tests of the same field.
  TAsmCond inverse_jump_condition(TAsmCond c) const override;
  bool same_jump_condition(TAsmCond a, TAsmCond b) const override;
  // A conditional branch reaches only labels of the same object.
  bool conditional_jump_may_target(const tai_cpu_abstract* jump, const TAsmLabel* target) const override;
};

}  // namespace qxc::powerpc64
