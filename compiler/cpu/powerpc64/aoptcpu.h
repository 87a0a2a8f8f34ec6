// The PowerPC assembler-list optimiser: no peephole rules of its own, so
// only the framework's generic passes change a list.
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
