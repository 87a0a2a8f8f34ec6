// The AArch64 assembler-list optimiser: no peephole rules of its own, so
// only the framework's generic passes change a list.
//
// `TAoptBaseCpu` (which registers an instruction writes, by super-register,
// and the bases that pre- and post-indexing update; the branches `b` and
// `b.cond` to a label as the jumps the framework optimises, a conditional
// branch retargeted only to a local label) and `TCpuAsmOptimizer` (no rules
// of its own), installed by `aoptcpu_initialisation`.
#pragma once

#include "optimise/aopt.h"

namespace qxc {

class TCpuAsmOptimizer : public TAsmOptimizer {
  QXC_CLASS(TCpuAsmOptimizer, TAsmOptimizer)

  explicit TCpuAsmOptimizer(TAsmList* list) : TAsmOptimizer(list) {}
  static TAsmOptimizer* create_for_list(TAsmList* list) { return create<TCpuAsmOptimizer>(list); }

  bool main_pass_instruction(tai*& p) override;
};
extern const TAsmOptimizer_class TCpuAsmOptimizer_record;

// Makes TCpuAsmOptimizer the optimiser class.
void aoptcpu_initialisation();

}  // namespace qxc
