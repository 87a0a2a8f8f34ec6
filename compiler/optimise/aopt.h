// The assembler-list optimiser of a routine's code, made through the
// optimiser class variable that the back end sets at start-up, and the
// instruction scheduler made through its own class variable.
//
// `TAsmOptimizer` (block preparation with the label table and the repair of
// allocation notes, `run_all_passes` over the blocks between inline assembler
// blocks), its class reference `TAsmOptimizer_class` in `asmoptimizer_class`
// (set by the back end at start-up), `TAsmScheduler` with
// `asmscheduler_class` (nil: no processor has a scheduler, and
// `schedule_assembler_list` then keeps the order), `optimize_assembler_list`.
//
// The assembler-list optimiser (aopt, aoptobj, aoptbase) includes, beyond the
// rule of optimise/, codegen/ (the lists and instructions it works on) and
// the back end's aoptcpub.h (the register or jump queries its object class
// derives from).
#pragma once

#include "optimise/aoptobj.h"

namespace qxc {

class TAsmOptimizer : public TAOptObj {
  QXC_CLASS(TAsmOptimizer, TAOptObj)

  explicit TAsmOptimizer(TAsmList* list);
  ~TAsmOptimizer() override;
  static TAsmOptimizer* create_for_list(TAsmList* list) { return create<TAsmOptimizer>(list); }

  // Runs the passes over every block of the list; inline assembler blocks
  // are left as they are.
  virtual void run_all_passes();

  // The label range of the block from block_start, which also finds block_end.
  void find_low_high_labels();
  // The label table of the block, and the register allocation notes
  // repaired: second allocations dropped, releases moved behind the last
  // reads.
  void build_label_table();
  void prepare_block();
  void clear_label_table();

 private:
  TLabelInfo owned_label_info;
};

struct TAsmOptimizer_class {
  const TClassInfo* info;
  TAsmOptimizer* (*create_for_list)(TAsmList* list);
};
extern const TAsmOptimizer_class TAsmOptimizer_record;
extern const TAsmOptimizer_class* asmoptimizer_class;

class TAsmScheduler : public TAOptObj {
  QXC_CLASS(TAsmScheduler, TAOptObj)

  explicit TAsmScheduler(TAsmList* list) : TAOptObj(list, nullptr, nullptr, nullptr) {}

  // Handles the item and moves it on; false leaves the stepping to the caller.
  virtual bool schedule_instruction(tai*& p) = 0;
  void schedule();
};

struct TAsmScheduler_class {
  const TClassInfo* info;
  TAsmScheduler* (*create_for_list)(TAsmList* list);
};
// Nil while the processor has no scheduler.
extern const TAsmScheduler_class* asmscheduler_class;

// Optimises the list with an optimiser of the installed class.
void optimize_assembler_list(TAsmList* list);
// Reorders the list's instructions for the processor's pipelines; without a
// scheduler of the processor the order stays.
void schedule_assembler_list(TAsmList* list);

}  // namespace qxc
