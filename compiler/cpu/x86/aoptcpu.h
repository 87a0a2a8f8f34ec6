// The i386 peephole optimiser: its pass schedule, the four walkers that
// hand each instruction to the rules of its opcode, and the jump
// optimisations of the main pass.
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

#include "cpu/x86/aoptx86.h"

namespace qxc {

class TCpuAsmOptimizer : public TX86AsmOptimizer {
  QXC_CLASS(TCpuAsmOptimizer, TX86AsmOptimizer)

  explicit TCpuAsmOptimizer(TAsmList* list) : TX86AsmOptimizer(list) {}
  static TAsmOptimizer* create_for_list(TAsmList* list) { return create<TCpuAsmOptimizer>(list); }

  void run_pre_pass() override;
  void run_main_pass() override;
  void run_second_pass() override;
  void run_post_pass() override;
  // Four iterations at level 3 (the first with the pre-pass and two main
  // passes, the last with the post-pass), one below it.
  void run_all_passes() override;

  // Retargets the jump to the end of the chain of jumps its label leads to,
  // at most 20 jumps deep; false when the chain is too deep or loops.
  bool follow_jump_chain(taicpu* jump, int depth);

 private:
  // The main pass's handling of a jump to a label; answers whether the walk
  // goes on at the item left in `p` without moving.
  bool optimise_jump(tai*& p);
  // Removes the unreachable instructions behind an unconditional jump.
  void remove_code_after_jump(tai* jump);
  bool main_pass_rule(tai*& p);
  bool second_pass_rule(tai*& p);
  bool post_pass_rule(tai*& p);
};
extern const TAsmOptimizer_class TCpuAsmOptimizer_record;

// The label that directly follows the item, past alignment and the items
// that are not code.
bool find_label_after(tai* item, TAsmLabel*& label);

// Makes TCpuAsmOptimizer the optimiser class.
void aoptcpu_initialisation();

}  // namespace qxc
