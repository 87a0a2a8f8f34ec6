// The AArch64 assembler-list optimiser: no peephole rules of its own, so
// only the framework's generic passes change a list.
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
