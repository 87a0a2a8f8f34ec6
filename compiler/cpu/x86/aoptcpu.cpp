// The i386 peephole optimiser's schedule, walkers and jump optimisations.
#include "cpu/x86/aoptcpu.h"

#include "codegen/aasmbase.h"
#include "codegen/aasmcfi.h"
#include "driver/globals.h"
#include "driver/messageout.h"

namespace qxc {

namespace {

// Iterations of the schedule at level 3; one below it.
constexpr int level3_iterations = 4;
// The chain of jumps behind a label is followed at most this deep.
constexpr int max_jump_chain_depth = 20;

bool peephole_on() { return current_settings.optimizer_switches.contains(cs_opt_peephole); }

// The instructions the walkers hand to rules: every instruction but those
// that address memory through a segment register of their own.
taicpu* walked_instruction(tai* item) {
  if (item->item_kind != ait_instruction) return nullptr;
  auto* instruction = static_cast<taicpu*>(item);
  return has_segment_override_reference(instruction) ? nullptr : instruction;
}

// A reference with only a scaled-by-one index reads better, and encodes
// shorter, with the index as its base.
void index_to_base(taicpu& instruction) {
  for (int i = 0; i < instruction.operand_count; ++i) {
    toper& operand = *instruction.operands[i];
    if (operand.operand_type != top_ref) continue;
    treference& ref = *operand.ref;
    if (ref.base == NR_NO && ref.index != NR_NO && ref.scale_factor <= 1) {
      ref.base = ref.index;
      ref.index = NR_NO;
      ref.scale_factor = 0;
    }
  }
}

// From an inline assembler block's start marker to its end marker (nil at
// the end of the list).
tai* skip_inline_assembler_block(tai* start) {
  tai* p = start;
  while (p != nullptr && !is_marker_of_kind(p, mark_AsmBlockEnd)) p = next_list_item(p);
  return p;
}

}  // namespace

bool find_label_after(tai* item, TAsmLabel*& label) { return find_label_following(item, label); }

// ---------------------------------------------------------------------------
// The schedule

void TCpuAsmOptimizer::run_all_passes() {
  const bool level3 = current_settings.optimizer_switches.contains(cs_opt_level3);
  for (int iteration = 0;; ++iteration) {
    const bool last = !level3 || iteration >= level3_iterations - 1;
    block_start = static_cast<tai*>(asm_list->first);
    prepare_block();
    while (block_start != nullptr) {
      if (peephole_on()) {
        // A rule may remove the block's first item: each pass starts
        // after the item before the block, which no rule removes.
        tai* const before_block = previous_list_item(block_start);
        const auto start_block = [&] {
          block_start = before_block != nullptr ? next_list_item(before_block) : static_cast<tai*>(asm_list->first);
        };
        if (iteration == 0) {
          run_pre_pass();
          start_block();
          run_main_pass();
          start_block();
        }
        run_main_pass();
        start_block();
        run_second_pass();
        start_block();
        if (last) {
          run_post_pass();
          start_block();
        }
      }
      clear_label_table();
      block_start = block_end;
      while (is_marker_of_kind(block_start, mark_AsmBlockStart)) {
        block_start = skip_inline_assembler_block(block_start);
        tai* following = block_start != nullptr ? next_list_item(block_start) : nullptr;
        if (following != nullptr && !is_marker_of_kind(following, mark_AsmBlockStart)) {
          prepare_block();
        } else {
          block_start = following;
        }
      }
    }
    if (last) break;
  }
  clear_label_table();
}

// ---------------------------------------------------------------------------
// The walkers

void TCpuAsmOptimizer::run_pre_pass() {
  tai* p = block_start;
  while (p != nullptr && p != block_end) {
    if (taicpu* instruction = walked_instruction(p)) {
      bool again = false;
      switch (instruction->opcode) {
        case A_IMUL: again = pre_pass_imul(p); break;
        case A_SAR:
        case A_SHR: again = pre_pass_shift_right(p); break;
        case A_XOR: again = pre_pass_xor(p); break;
        default: break;
      }
      if (again) continue;
      if (p == nullptr) return;
    }
    p = next_list_item(p);
  }
}

void TCpuAsmOptimizer::run_main_pass() {
  clear_used_register_sets();
  tai* p = block_start;
  while (p != nullptr && p != block_end) {
    if (taicpu* instruction = walked_instruction(p)) {
      current_file_position = instruction->position;
      track_used_registers_to(next_list_item(p));
      const bool again = instruction->is_jump ? optimise_jump(p) : main_pass_rule(p);
      if (again) continue;
      if (p == nullptr) return;
    }
    track_used_registers_to(p);
    p = next_list_item(p);
  }
}

void TCpuAsmOptimizer::run_second_pass() {
  clear_used_register_sets();
  tai* p = block_start;
  while (p != nullptr && p != block_end) {
    if (walked_instruction(p) != nullptr) {
      track_used_registers_to(next_list_item(p));
      if (second_pass_rule(p)) continue;
      if (p == nullptr) return;
    }
    track_used_registers_to(p);
    p = next_list_item(p);
  }
}

void TCpuAsmOptimizer::run_post_pass() {
  clear_used_register_sets();
  tai* p = block_start;
  while (p != nullptr && p != block_end) {
    if (walked_instruction(p) != nullptr) {
      track_used_registers_to(next_list_item(p));
      if (post_pass_rule(p)) continue;
      if (p == nullptr) break;
    }
    track_used_registers_to(p);
    p = next_list_item(p);
  }
  // The references in their shortest form, now that no rule looks at them.
  for (tai* q = block_start; q != nullptr && q != block_end; q = next_list_item(q)) {
    taicpu* instruction = walked_instruction(q);
    if (instruction == nullptr) continue;
    for (int i = 0; i < instruction->operand_count; ++i)
      if (instruction->operands[i]->operand_type == top_ref) optimize_x86_reference(*instruction->operands[i]->ref, false);
  }
}

bool TCpuAsmOptimizer::main_pass_rule(tai*& p) {
  auto* instruction = static_cast<taicpu*>(p);
  index_to_base(*instruction);
  switch (instruction->opcode) {
    case A_AND: return main_pass_and(p);
    case A_CMP: return main_pass_cmp(p);
    case A_LEA: return main_pass_lea(p);
    case A_SUB: return main_pass_sub(p);
    case A_SAL:
    case A_SHL: return main_pass_shift_left(p);
    case A_SETcc: return main_pass_setcc(p);
    case A_PUSH: return main_pass_push(p);
    case A_MOV: return main_pass_mov(p);
    case A_MOVSX:
    case A_MOVZX: return main_pass_extension(p);
    case A_FLD: return main_pass_fld(p);
    case A_FSTP:
    case A_FISTP: return store_before_exit(p);
    case A_MOVSD:
    case A_MOVSS:
    case A_VMOVSD:
    case A_VMOVSS: return main_pass_scalar_move(p);
    case A_ADDSS:
    case A_MULSS:
    case A_ADDSD:
    case A_MULSD: return main_pass_commutative_scalar(p);
    case A_MOVAPS:
    case A_MOVAPD: return main_pass_aligned_move(p);
    case A_VMOVAPS:
    case A_VMOVAPD: return main_pass_avx_aligned_move(p);
    case A_VADDSD:
    case A_VADDSS:
    case A_VANDPD:
    case A_VANDPS:
    case A_VDIVSD:
    case A_VDIVSS:
    case A_VMULSD:
    case A_VMULSS:
    case A_VORPD:
    case A_VORPS:
    case A_VSUBSD:
    case A_VSUBSS:
    case A_VXORPD:
    case A_VXORPS: return main_pass_avx_operation(p);
    default: return false;
  }
}

bool TCpuAsmOptimizer::second_pass_rule(tai*& p) {
  switch (static_cast<taicpu*>(p)->opcode) {
    case A_FSTP:
    case A_FISTP: return store_before_exit(p);
    case A_IMUL: return second_pass_imul(p);
    case A_JMP: return second_pass_jmp(p);
    case A_MOV: return second_pass_mov(p);
    case A_Jcc: return second_pass_jcc(p);
    default: return false;
  }
}

bool TCpuAsmOptimizer::post_pass_rule(tai*& p) {
  switch (static_cast<taicpu*>(p)->opcode) {
    case A_CALL: return post_pass_call(p);
    case A_CMP: return post_pass_cmp(p);
    case A_LEA: return post_pass_lea(p);
    case A_MOV: return post_pass_mov(p);
    case A_MOVZX: post_pass_movzx(p); return false;
    case A_OR:
    case A_TEST: return post_pass_or_test(p);
    default: return false;
  }
}

// ---------------------------------------------------------------------------
// The jump optimisations

void TCpuAsmOptimizer::remove_code_after_jump(tai* jump) {
  tai* p = next_list_item(jump);
  while (p != nullptr && p != block_end && p->item_kind != ait_label) {
    if (p->item_kind == ait_align || is_non_code_item(p)) return;
    tai* following = next_list_item(p);
    // Markers stay, and so do the call-frame items, which describe the
    // frame for every later address.
    if (p->item_kind != ait_marker && p->item_kind != ait_cfi) {
      asm_list->unlink_item(p);
      free_object(p);
    }
    p = following;
  }
}

bool TCpuAsmOptimizer::optimise_jump(tai*& p) {
  auto* jump = static_cast<taicpu*>(p);
  TAsmLabel* label = jump_label_of(jump);
  if (jump->opcode == A_JMP && jump->condition == C_None) remove_code_after_jump(jump);
  if (label == nullptr) return false;
  tai* hp1 = nullptr;
  if (!step_to_next_instruction(jump, hp1)) {
    follow_jump_chain(jump, 0);
    return false;
  }
  tai* label_item = hp1;
  if (p != block_start && find_label(label, label_item)) {
    // A jump to the label right behind it.
    asm_list->unlink_item(jump);
    free_object(jump);
    p = next_list_item(label_item);
    return true;
  }
  // A conditional jump over an unconditional jump to the label right behind
  // that: the inverted jump goes to the other target.  A label between the
  // two jumps keeps the unconditional one, which its jumps still need.
  tai* hp2 = nullptr;
  if (is_unconditional_jump_to_label(hp1) && step_to_next_instruction(hp1, hp2) && find_label(label, hp2)) {
    if (jump->opcode == A_Jcc) {
      jump->condition = inverse_jump_condition(jump->condition);
      label->drop_reference();
      set_jump_label(jump, jump_label_of(hp1));
      asm_list->unlink_item(hp1);
      free_object(hp1);
    }
  }
  follow_jump_chain(jump, 0);
  return false;
}

bool TCpuAsmOptimizer::follow_jump_chain(taicpu* jump, int depth) {
  if (depth > max_jump_chain_depth) return false;
  TAsmLabel* label = jump_label_of(jump);
  if (label == nullptr) return true;
  tai* label_item = label_item_of(label);
  if (label_item == nullptr) return true;
  tai* t_item = nullptr;
  if (!pass_over_labels_and_non_code(label_item, t_item) || t_item->item_kind != ait_instruction ||
      !static_cast<taicpu*>(t_item)->is_jump || jump_label_of(t_item) == nullptr)
    return true;
  auto* target = static_cast<taicpu*>(t_item);
  const TAsmCond inverse = inverse_jump_condition(jump->condition);
  bool follows = target->condition == C_None || target->condition == jump->condition;
  if (!follows && target->condition == inverse) {
    // Where the jump at the label does not jump, the one after it may.
    tai* after = nullptr;
    if (pass_over_labels_and_non_code(target, after) && after->item_kind == ait_instruction &&
        static_cast<taicpu*>(after)->is_jump && jump_label_of(after) != nullptr &&
        (static_cast<taicpu*>(after)->condition == C_None || static_cast<taicpu*>(after)->condition == jump->condition)) {
      target = static_cast<taicpu*>(after);
      follows = true;
    }
  }
  if (follows) {
    TAsmLabel* final_label = jump_label_of(target);
    if (final_label == label || !follow_jump_chain(target, depth + 1)) return false;
    final_label = jump_label_of(target);
    label->drop_reference();
    set_jump_label(jump, final_label);
    final_label->count_reference();
    return true;
  }
  if (target->condition == inverse) {
    // The jump at the label is taken exactly when this one is not: go to
    // the code behind it.
    TAsmLabel* behind = nullptr;
    if (find_label_after(target, behind)) {
      behind->count_reference();
      set_jump_label(jump, behind);
      if (!follow_jump_chain(jump, depth + 1)) return false;
    } else {
      TAsmLabel* fresh = nullptr;
      current_asmdata->create_jump_label(fresh);
      insert_item_between(target, next_list_item(target), tai_label::create_for_label(fresh));
      label->drop_reference();
      set_jump_label(jump, fresh);
      fresh->count_reference();
    }
  }
  return true;
}

const TAsmOptimizer_class TCpuAsmOptimizer_record = {TCpuAsmOptimizer::static_class(),
                                                     &TCpuAsmOptimizer::create_for_list};

void aoptcpu_initialisation() { asmoptimizer_class = &TCpuAsmOptimizer_record; }

}  // namespace qxc
