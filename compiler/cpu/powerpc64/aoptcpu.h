// The PowerPC assembler-list optimiser: no peephole rules of its own, so
// only the framework's generic passes change a list.
//
// `TAoptBaseCpu` (the framework's register queries as they are; `b` and the
// simple `bc` on a condition-register field, with a label, as the jumps the
// framework optimises, the opposite test with the opposite hint, a
// conditional branch retargeted only to a local label; the optimiser object's
// parent in this build) and `TCpuAsmOptimizer` (no rules), installed by
// `aoptcpu_initialisation`.
#pragma once

#include "optimise/aopt.h"

namespace qxc::powerpc64 {

class TCpuAsmOptimizer : public TAsmOptimizer {
  QXC_CLASS(TCpuAsmOptimizer, TAsmOptimizer)

  explicit TCpuAsmOptimizer(TAsmList* list) : TAsmOptimizer(list) {}
  static TAsmOptimizer* create_for_list(TAsmList* list) { return create<TCpuAsmOptimizer>(list); }
};
extern const TAsmOptimizer_class TCpuAsmOptimizer_record;

// Makes TCpuAsmOptimizer the optimiser class.
void aoptcpu_initialisation();

}  // namespace qxc::powerpc64

namespace qxc {
using powerpc64::aoptcpu_initialisation;
}  // namespace qxc
