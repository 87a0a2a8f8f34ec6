// The assembler-list optimiser's driver.
#include "optimise/aopt.h"

namespace qxc {

// The passes and the generic jump optimisations come with the optimiser
// framework; until then the list stays as it is.
void TAsmOptimizer::run_all_passes() {}

const TAsmOptimizer_class TAsmOptimizer_record = {TAsmOptimizer::static_class(), &TAsmOptimizer::create_for_list};
const TAsmOptimizer_class* asmoptimizer_class = &TAsmOptimizer_record;

void optimize_assembler_list(TAsmList* list) {
  TAsmOptimizer* optimizer = asmoptimizer_class->create_for_list(list);
  optimizer->run_all_passes();
  free_object(optimizer);
}

// No instruction scheduler exists yet: the order stays.
void schedule_assembler_list(TAsmList*) {}

}  // namespace qxc
