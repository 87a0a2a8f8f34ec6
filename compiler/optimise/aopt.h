// The assembler-list optimiser of a routine's code, made through the
// optimiser class variable that the back end sets at start-up.
#pragma once

#include "optimise/aoptobj.h"

namespace qxc {

class TAsmOptimizer : public TAOptObj {
  QXC_CLASS(TAsmOptimizer, TAOptObj)

  explicit TAsmOptimizer(TAsmList* list) : TAOptObj(list) {}
  static TAsmOptimizer* create_for_list(TAsmList* list) { return create<TAsmOptimizer>(list); }

  // Runs the passes over the list.
  virtual void run_all_passes();
};

struct TAsmOptimizer_class {
  const TClassInfo* info;
  TAsmOptimizer* (*create_for_list)(TAsmList* list);
};
extern const TAsmOptimizer_class TAsmOptimizer_record;
extern const TAsmOptimizer_class* asmoptimizer_class;

// Optimises the list with an optimiser of the installed class.
void optimize_assembler_list(TAsmList* list);
// Reorders the list's instructions for the processor's pipelines.
void schedule_assembler_list(TAsmList* list);

}  // namespace qxc
