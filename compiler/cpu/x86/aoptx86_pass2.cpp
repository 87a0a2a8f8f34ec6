// The peephole rules of the second pass (every iteration) and of the
// post-pass (the last iteration): conditional sequences become carry
// arithmetic and conditional moves, and shorter encodings are chosen once
// no rule depends on the longer forms.
#include <cstring>

#include "codegen/aasmbase.h"
#include "codegen/procinfo.h"
#include "cpu/x86/aoptx86.h"
#include "driver/globals.h"
#include "driver/messageout.h"

namespace qxc {

namespace {

// How many instructions a look for a reader of the flags examines.
constexpr int flags_scan_limit = 32;

// The item found may be something other than an instruction, such as a label. The answer is then
// null, so a rule does not join code across a place that can be jumped to.
taicpu* pass2_next_instruction_of(tai* item) {
  tai* next = nullptr;
  if (!TAoptBase::step_to_next_instruction(item, next) || next->item_kind != ait_instruction) return nullptr;
  return static_cast<taicpu*>(next);
}

taicpu* pass2_previous_instruction_of(tai* item) {
  tai* previous = nullptr;
  if (!TAoptBase::step_to_previous_instruction(item, previous) || previous->item_kind != ait_instruction)
    return nullptr;
  return static_cast<taicpu*>(previous);
}

bool pass2_has_two_registers(const taicpu& instruction) {
  return instruction.operand_count == 2 && instruction.operands[0]->operand_type == top_reg &&
         instruction.operands[1]->operand_type == top_reg;
}

// The item is gone afterwards, so a neighbour that is still needed has to be looked up before the
// call.
void pass2_unlink_and_free(TAsmList* list, tai* item) {
  list->unlink_item(item);
  free_object(item);
}

// The one operand X of inc/dec becomes the second of adc/sbb $0,X.
void make_carry_arithmetic(taicpu& instruction) {
  const bool increment = instruction.opcode == A_INC;
  // The operand is copied because operand 0 is about to become the constant.
  const toper operand = *instruction.operands[0];
  instruction.set_operand_from(1, operand);
  instruction.set_constant_operand(0, 0);
  // adc $0,X adds the carry and sbb $0,X subtracts it, so X changes by one exactly when the carry
  // is set. The caller has to arrange the carry that way.
  instruction.opcode = increment ? A_ADC : A_SBB;
}

// inc/dec turned into add/sub $1 of the same operand.
void make_add_or_sub_one(taicpu& instruction) {
  const toper operand = *instruction.operands[0];
  instruction.set_operand_from(1, operand);
  instruction.set_constant_operand(0, 1);
  // Anything other than inc becomes sub, so the caller must keep neg away from here. Unlike inc
  // and dec, the new instruction also writes the carry.
  instruction.opcode = instruction.opcode == A_INC ? A_ADD : A_SUB;
}

// These conditions look at the zero flag alone, so they survive a change of the carry or the
// overflow flag.
bool is_flag_safe_condition(TAsmCond c) { return c == C_E || c == C_NE || c == C_NZ || c == C_Z; }

bool has_cmov() { return x86_cpu_capabilities[current_settings.cpu_type].contains(CPUX86_HAS_CMOV); }

bool is_label_item_of(const tai* item, const TAsmLabel* label) {
  return item != nullptr && item->item_kind == ait_label && static_cast<const tai_label*>(item)->label == label;
}

// The item after `item` past the items that are not code.
tai* next_code_item(tai* item) {
  // Alignment items are not passed over here; callers test for them, because an alignment may have
  // to be removed together with its label. The answer is null at the end of the list.
  tai* p = next_list_item(item);
  while (p != nullptr && is_non_code_item(p)) p = next_list_item(p);
  return p;
}

// Removes a label item and its entry in the label table.
void remove_label_item(TAsmList* list, TLabelInfo* info, tai* item) {
  const TAsmLabel* label = static_cast<tai_label*>(item)->label;
  // The table is indexed from low_label, so with low_label 100 the label 103 has entry 3. The
  // entry is cleared only if it names this very item; left in place, it would lead a later lookup
  // to a freed item.
  if (info != nullptr && info->label_table != nullptr && label->label_number >= info->low_label &&
      label->label_number <= info->high_label && info->label_table[label->label_number - info->low_label] == item)
    info->label_table[label->label_number - info->low_label] = nullptr;
  pass2_unlink_and_free(list, item);
}

bool opcode_name_starts_with(TAsmOp op, const char* prefix) {
  // Comparing only the length of the prefix takes in variants such as pushf without naming each of
  // them.
  return std::strncmp(x86_intel_opcode_names[op], prefix, std::strlen(prefix)) == 0;
}

// The routine's code never moves the stack pointer: no push or pop, no
// frame and no instruction that names esp.  A call from it then finds the
// stack as the routine found it.
bool routine_keeps_stack_pointer(TAsmList* list) {
  for (tai* p = static_cast<tai*>(list->first); p != nullptr; p = next_list_item(p)) {
    // The start of an assembler block is enough to answer no, whatever instructions the block
    // contains.
    if (p->item_kind == ait_marker && static_cast<tai_marker*>(p)->marker == mark_AsmBlockStart) return false;
    if (p->item_kind != ait_instruction) continue;
    const auto* instruction = static_cast<const taicpu*>(p);
    if (opcode_name_starts_with(instruction->opcode, "push") || opcode_name_starts_with(instruction->opcode, "pop") ||
        instruction->opcode == A_ENTER || instruction->opcode == A_LEAVE)
      return false;
    // Only a direct register operand counts. An address such as 4(%esp) reads the stack pointer
    // without moving it.
    for (int i = 0; i < instruction->operand_count; ++i) {
      const toper& operand = *instruction->operands[i];
      if (operand.operand_type == top_reg && TAoptBase::is_same_super_register(operand.reg, NR_ESP)) return false;
    }
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Flags

bool TX86AsmOptimizer::flags_unused_from(tai* start, int& budget) {
  tai* p = start;
  while (p != nullptr) {
    // Every item visited uses up the budget, labels and non-code items too. The budget is passed
    // by reference, so it also bounds a chain of jumps: a loop like L: jmp L ends with the answer
    // false.
    if (--budget < 0) return false;
    if (p->item_kind == ait_label || p->item_kind == ait_align || is_non_code_item(p)) {
      p = next_list_item(p);
      continue;
    }
    if (p->item_kind != ait_instruction) return false;
    auto* instruction = static_cast<taicpu*>(p);
    // A call passes no flags and leaves none behind that code relies on.
    if (instruction->opcode == A_CALL) return true;
    // Reading is tested before writing, because an instruction such as adc does both and still
    // needs the old flags.
    if (instruction_reads_register(NR_EFLAGS, instruction)) return false;
    if (instruction_loads_new_value(NR_EFLAGS, instruction)) return true;
    if (instruction->opcode == A_RET) return true;
    if (instruction->opcode == A_JMP || instruction->is_jump) {
      TAsmLabel* label = jump_label_of(instruction);
      // Only an unconditional jump can be followed to a single place. Any other jump, or one
      // without a known label, gets the cautious answer that the flags may be used.
      if (label == nullptr || instruction->opcode != A_JMP) return false;
      tai* target = label_item_of(label);
      return target != nullptr && flags_unused_from(target, budget);
    }
    p = next_list_item(p);
  }
  // Running off the end of the list proves nothing, so it counts as a possible use.
  return false;
}

bool TX86AsmOptimizer::flags_unused_after(tai* p) {
  // `used_regs` has to describe the state at `p`; if it lists the flags as in use, no search is
  // needed.
  if (register_in_used_sets(NR_EFLAGS, used_regs)) return false;
  int budget = flags_scan_limit;
  auto* instruction = static_cast<taicpu*>(p);
  if (instruction->item_kind == ait_instruction && instruction->is_jump && instruction->opcode == A_Jcc) {
    // Both ways on from a conditional jump.
    TAsmLabel* label = jump_label_of(instruction);
    // The target and the fall-through path share one budget, and both must be free of a reader.
    // The search then goes on behind the jump as for other instructions.
    tai* target = label != nullptr ? label_item_of(label) : nullptr;
    if (target == nullptr || !flags_unused_from(target, budget)) return false;
  }
  return flags_unused_from(next_list_item(p), budget);
}

// ---------------------------------------------------------------------------
// The second pass

bool TX86AsmOptimizer::second_pass_mov(tai*& p) {
  auto* move = static_cast<taicpu*>(p);
  if (move->operand_count != 2) return false;
  taicpu* hp1 = pass2_next_instruction_of(p);
  if (hp1 == nullptr) return false;
  const toper& source = *move->operands[0];
  const toper& destination = *move->operands[1];
  if (pass2_has_two_registers(*move)) {
    const TRegister a = source.reg;
    const TRegister b = destination.reg;
    if ((hp1->opcode == A_MOVZX || hp1->opcode == A_MOVSX) && pass2_has_two_registers(*hp1) && hp1->operands[0]->reg == b) {
      // mov A,B; movzx B,C  ->  movzx A,C (and the move goes when B is C's
      // own register or dead).
      keep_register_allocated_between(a, p, hp1, used_regs);
      hp1->set_register_operand(0, a);
      // Either the extension overwrites B itself or nobody reads B later, so the copy is useless
      // once the extension reads A. Otherwise the copy stays, but the extension has still been
      // redirected to A.
      if (is_same_super_register(b, hp1->operands[1]->reg) ||
          !register_used_after_advancing(b, hp1, {next_list_item(p), next_list_item(hp1)})) {
        pass2_unlink_and_free(asm_list, p);
        p = hp1;
        return true;
      }
      return false;
    }
    if ((hp1->opcode == A_MOV || hp1->opcode == A_MOVZX || hp1->opcode == A_MOVSX) && hp1->operand_count == 2 &&
        hp1->operands[0]->operand_type == top_ref && hp1->operands[1]->operand_type == top_reg) {
      treference& ref = *hp1->operands[0]->ref;
      const TRegister c = hp1->operands[1]->reg;
      // mov A,B; mov (B),B  ->  mov (A),B: only where the load replaces the
      // whole of B, whose copy of A is then never seen.
      if ((ref.base == b || ref.index == b) && register_covers_register(c, b)) {
        keep_register_allocated_between(a, p, hp1, used_regs);
        // B can be base and index at once, as in (%ebx,%ebx), so both are checked independently.
        if (ref.base == b) ref.base = a;
        if (ref.index == b) ref.index = a;
        pass2_unlink_and_free(asm_list, p);
        p = hp1;
        return true;
      }
    }
    return false;
  }
  // From here the first instruction must be a load from memory, with the operation and the store
  // back to the same location behind it.
  if (source.operand_type != top_ref || destination.operand_type != top_reg) return false;
  // mov X,R; op ...,R; mov R,X  ->  op ...,X
  const TRegister r = destination.reg;
  taicpu* hp2 = pass2_next_instruction_of(hp1);
  if (hp2 == nullptr || hp2->opcode != A_MOV || hp2->operand_count != 2 || hp2->operands[0]->operand_type != top_reg ||
      hp2->operands[1]->operand_type != top_ref || !references_equal(*hp2->operands[1]->ref, *source.ref))
    return false;
  const TRegister stored = hp2->operands[0]->reg;
  const toper& last = *hp1->operands[hp1->operand_count > 0 ? hp1->operand_count - 1 : 0];
  // The middle instruction must deliver its result in the very register that is stored. For a lea
  // this may be another register than R.
  if (hp1->operand_count == 0 || last.operand_type != top_reg || last.reg != stored) return false;
  // The memory operand must not be addressed through what hp1 changes.
  if (reference_uses_register(stored, *source.ref) || reference_uses_register(r, *source.ref)) return false;
  const bool foldable = is_foldable_arithmetic_on_register(hp1, r);
  bool lea_form = false;
  TRegister lea_addend = NR_NO;
  if (!foldable && hp1->opcode == A_LEA && hp1->operand_count == 2 && hp1->operands[0]->operand_type == top_ref) {
    const treference& ref = *hp1->operands[0]->ref;
    // R plus another register can become an add of that register to memory. R may be base or
    // index, so both positions are tried, and the other register is remembered as the addend.
    if (ref.base == r && ref.index != NR_NO && ref.index != r && reference_matches(ref, r, ref.index)) {
      lea_form = true;
      lea_addend = ref.index;
    } else if (ref.index == r && ref.base != NR_NO && ref.base != r && reference_matches(ref, ref.base, r)) {
      lea_form = true;
      lea_addend = ref.base;
    } else if (ref.segment == NR_NO && ref.symbol == nullptr && ref.relative_symbol == nullptr &&
               ((ref.base == r && ref.index == NR_NO) || (ref.index == r && ref.base == NR_NO && ref.scale_factor <= 1))) {
      // R plus a constant: movl x,%eax; leal 4(%eax),%ecx; movl %ecx,x becomes addl $4,x.
      // lea_addend stays NR_NO, which later selects the constant.
      lea_form = true;
    }
    // lea leaves the flags alone, add does not.
    if (lea_form && (stored != r && register_used_after_advancing(r, hp1, {}))) lea_form = false;
    if (lea_form && !flags_unused_after(hp2)) lea_form = false;
    if (lea_form && lea_addend != NR_NO && reference_uses_register(lea_addend, *source.ref)) lea_form = false;
  }
  if (!foldable && !lea_form) return false;
  // The result now exists only in memory, so the register that was stored must not be read again.
  if (register_used_after_advancing(stored, hp2, {next_list_item(p), next_list_item(hp1)})) return false;
  if (foldable) {
    if (hp1->operand_count == 1)
      hp1->set_reference_operand(0, *source.ref);
    else
      hp1->set_reference_operand(1, *source.ref);
  } else {
    // The offset is read out before operand 0, which contains it, is overwritten with the addend.
    const std::int64_t offset = hp1->operands[0]->ref->offset;
    const treference memory = *source.ref;
    hp1->opcode = A_ADD;
    if (lea_addend != NR_NO)
      hp1->set_register_operand(0, lea_addend);
    else
      hp1->set_constant_operand(0, offset);
    hp1->set_reference_operand(1, memory);
  }
  pass2_unlink_and_free(asm_list, hp2);
  pass2_unlink_and_free(asm_list, p);
  p = hp1;
  return false;
}

bool TX86AsmOptimizer::second_pass_imul(tai*& p) {
  auto* multiply = static_cast<taicpu*>(p);
  if (multiply->operand_count < 2 || multiply->operands[1]->operand_type != top_reg) return false;
  const TRegister r = multiply->operands[1]->reg;
  const toper& factor = *multiply->operands[0];
  // The three-operand form multiplies by an immediate only: a constant or
  // a symbol's address.
  if (factor.operand_type != top_const && !(factor.operand_type == top_ref && factor.ref->address_kind == addr_full &&
                                            factor.ref->base == NR_NO && factor.ref->index == NR_NO))
    return false;
  // A three-operand multiply qualifies only if its destination is again R, as in imul
  // $10,%eax,%eax. With another destination R would keep the copy of A, which is lost when the
  // move goes.
  if (multiply->operand_count == 3 &&
      !(multiply->operands[2]->operand_type == top_reg && multiply->operands[2]->reg == r))
    return false;
  taicpu* q = pass2_previous_instruction_of(p);
  // The copy must have the multiply's own size, so that A supplies the same bits that R would have
  // supplied.
  if (q == nullptr || q->opcode != A_MOV || !pass2_has_two_registers(*q) || q->operands[1]->reg != r ||
      q->opsize != multiply->opsize)
    return false;
  // mov A,R; imul c,R  ->  imul c,A,R: R is written whole from A.
  const TRegister a = q->operands[0]->reg;
  // A is now read by the multiply rather than by the earlier move, so it has to stay allocated
  // that much longer.
  keep_register_allocated_between(a, q, p, used_regs);
  // For example movl %ecx,%eax; imull $10,%eax becomes imull $10,%ecx,%eax.
  multiply->set_register_operand(2, r);
  multiply->set_register_operand(1, a);
  pass2_unlink_and_free(asm_list, q);
  return true;
}

bool TX86AsmOptimizer::second_pass_jmp(tai*& p) {
  auto* jump = static_cast<taicpu*>(p);
  TAsmLabel* label = jump_label_of(jump);
  if (label == nullptr || jump->condition != C_None) return false;
  tai* label_item = label_item_of(label);
  tai* target = nullptr;
  // Labels and non-code items behind the target may be passed over, but the first instruction
  // there must be the return.
  if (label_item == nullptr || !pass_over_labels_and_non_code(label_item, target) ||
      target->item_kind != ait_instruction || static_cast<taicpu*>(target)->opcode != A_RET)
    return false;
  const auto* ret = static_cast<const taicpu*>(target);
  if (ret->operand_count > 1 || (ret->operand_count == 1 && ret->operands[0]->operand_type != top_const))
    report_internal_error(2016041301);
  // jmp L ... L: ret $n  ->  ret $n
  label->drop_reference();
  // A copy is needed because the return at the label remains in use. It takes the jump's source
  // position and is linked in while the jump still marks the place.
  auto* copy = static_cast<taicpu*>(ret->make_copy());
  copy->position = jump->position;
  asm_list->link_after(copy, jump);
  pass2_unlink_and_free(asm_list, jump);
  p = copy;
  return true;
}

bool TX86AsmOptimizer::second_pass_jcc(tai*& p) {
  auto* jump = static_cast<taicpu*>(p);
  TAsmLabel* label = jump_label_of(jump);
  if (label == nullptr || jump->condition == C_None) return false;
  taicpu* hp1 = pass2_next_instruction_of(p);
  // Carry arithmetic: jb L; inc X; L:  ->  cmc; adc $0,X.
  if (hp1 != nullptr && (hp1->opcode == A_INC || hp1->opcode == A_DEC) && hp1->operand_count == 1) {
    tai* after = next_list_item(hp1);
    // The label must come directly behind the inc or dec, so that this one instruction is all the
    // jump skips.
    const bool label_follows = after != nullptr && find_label(label, after);
    const TAsmCond c = jump->condition;
    // jb skips the inc when the carry is 1, so the inc runs at carry 0; cmc turns that into 1 and
    // adc $0 adds it. jae skips at carry 0, so the carry already has the right value and no cmc is
    // needed. The flags after adc differ from those after inc, so they must be unused.
    if (label_follows && (c == C_B || c == C_NAE || c == C_AE || c == C_NB) && flags_unused_after(hp1)) {
      make_carry_arithmetic(*hp1);
      if (c == C_B || c == C_NAE) {
        taicpu* complement = taicpu::create_without_operands(A_CMC, S_NO);
        complement->position = jump->position;
        asm_list->link_after(complement, jump);
        pass2_unlink_and_free(asm_list, jump);
        p = complement;
      } else {
        pass2_unlink_and_free(asm_list, jump);
        p = hp1;
      }
      return true;
    }
  }
  // A jump to the label right behind it.
  tai* next = next_code_item(p);
  tai* alignment = nullptr;
  if (next != nullptr && next->item_kind == ait_align) {
    alignment = next;
    next = next_code_item(next);
  }
  if (is_label_item_of(next, label)) {
    label->drop_reference();
    pass2_unlink_and_free(asm_list, p);
    // The alignment and the label go only when the last reference is gone. The item behind them is
    // fetched first, since `p` must continue from an item that still exists.
    if (!label->is_referenced()) {
      tai* following = next_list_item(next);
      if (alignment != nullptr) pass2_unlink_and_free(asm_list, alignment);
      remove_label_item(asm_list, label_info, next);
      p = following;
      return true;
    }
    // Other jumps still use the label, so it stays and the pass continues from it.
    p = next;
    return false;
  }
  if (!has_cmov()) return false;
  // Conditional moves: a run of register moves jumped over.
  int n = 0;
  tai* h = p;
  taicpu* first_move = nullptr;
  for (;;) {
    tai* following = nullptr;
    // When the run ends, `h` is the item that stopped it. This should be the label for the simple
    // form, or a jump over a second run for the two-sided one.
    if (!step_to_next_instruction(h, following) || !can_become_conditional_move(following)) {
      h = following;
      break;
    }
    if (first_move == nullptr) first_move = static_cast<taicpu*>(following);
    h = following;
    ++n;
  }
  if (h == nullptr || n == 0) return false;
  // The moves run when the jump is not taken, so they need the opposite condition: je L; mov
  // becomes cmovne.
  const TAsmCond inverse = x86_inverse_condition[jump->condition];
  tai* label_item = h;
  // find_label moves `label_item` on to the label itself, while `h` keeps the item that ended the
  // run, which may be an alignment in front of the label.
  if (find_label(label, label_item)) {
    if (n > 4) return false;
    // jcc L; mov ...; L:  ->  cmov!cc ...
    for (tai* m = first_move; m != label_item && m != nullptr; m = next_list_item(m))
      if (m->item_kind == ait_instruction) {
        // Neither mov nor cmov changes the flags, so every move in the run still sees the ones the
        // jump would have tested.
        static_cast<taicpu*>(m)->opcode = A_CMOVcc;
        static_cast<taicpu*>(m)->condition = inverse;
      }
    label->drop_reference();
    // Read before the label can be freed, because `p` continues from here.
    tai* following = next_list_item(label_item);
    if (!label->is_referenced()) {
      if (h != label_item && h->item_kind == ait_align) pass2_unlink_and_free(asm_list, h);
      remove_label_item(asm_list, label_info, label_item);
    }
    pass2_unlink_and_free(asm_list, p);
    p = following;
    return true;
  }
  // jcc L; mov ...; jmp M; L: mov ...; M:  ->  cmov!cc ...; cmovcc ...
  if (n > 3 || !is_unconditional_jump_to_label(h) || label->get_reference_count() != 1) return false;
  auto* over = static_cast<taicpu*>(h);
  TAsmLabel* end_label = jump_label_of(over);
  tai* second = next_list_item(over);
  tai* second_alignment = nullptr;
  while (second != nullptr && is_non_code_item(second)) second = next_list_item(second);
  if (second != nullptr && second->item_kind == ait_align) {
    second_alignment = second;
    second = next_code_item(second);
  }
  // Between the jump over and the label only non-code items and one alignment may stand. Anything
  // else there would belong to neither run.
  if (!is_label_item_of(second, label)) return false;
  tai* second_label = second;
  tai* e = second_label;
  taicpu* second_first = nullptr;
  for (;;) {
    tai* following = nullptr;
    if (!step_to_next_instruction(e, following) || !can_become_conditional_move(following)) {
      e = following;
      break;
    }
    if (second_first == nullptr) second_first = static_cast<taicpu*>(following);
    e = following;
  }
  tai* end_item = e;
  // The second run must end at the very label that the first one jumps to, so that both paths meet
  // again there.
  if (e == nullptr || !find_label(end_label, end_item)) return false;
  for (tai* m = first_move; m != over; m = next_list_item(m))
    if (m->item_kind == ait_instruction) {
      static_cast<taicpu*>(m)->opcode = A_CMOVcc;
      static_cast<taicpu*>(m)->condition = inverse;
    }
  for (tai* m = second_first; m != nullptr && m != e; m = next_list_item(m))
    if (m->item_kind == ait_instruction) {
      static_cast<taicpu*>(m)->opcode = A_CMOVcc;
      // The second run was reached by taking the jump, so it gets the jump's own condition. For je
      // L the first run becomes cmovne and the second cmove; whichever way the condition goes, one
      // of the two has no effect.
      static_cast<taicpu*>(m)->condition = jump->condition;
    }
  label->drop_reference();
  if (second_alignment != nullptr) pass2_unlink_and_free(asm_list, second_alignment);
  // The reference count was checked to be one, so without the jump nothing leads to this label any
  // more.
  remove_label_item(asm_list, label_info, second_label);
  pass2_unlink_and_free(asm_list, over);
  pass2_unlink_and_free(asm_list, p);
  tai* following = next_list_item(end_item);
  // A count of one stands for the jump over the second run, which has just been removed, so this
  // label and an alignment in front of it can go as well.
  if (end_label->get_reference_count() == 1) {
    end_label->drop_reference();
    if (e != end_item && e->item_kind == ait_align) pass2_unlink_and_free(asm_list, e);
    remove_label_item(asm_list, label_info, end_item);
  } else {
    following = end_item;
  }
  p = following;
  return true;
}

// ---------------------------------------------------------------------------
// The post-pass

bool TX86AsmOptimizer::post_pass_call(tai*& p) {
  auto* call = static_cast<taicpu*>(p);
  if (current_settings.module_switches.contains(cs_create_pic)) return false;
  taicpu* hp1 = pass2_next_instruction_of(p);
  if (hp1 == nullptr) return false;
  if (current_settings.optimize_cpu_type < cpu_Pentium2 && hp1->opcode == A_JMP && hp1->opsize == S_NO &&
      hp1->operand_count == 1 && hp1->operands[0]->operand_type == top_ref &&
      hp1->operands[0]->ref->address_kind == addr_full && hp1->operands[0]->ref->symbol != nullptr &&
      hp1->operands[0]->ref->base == NR_NO && hp1->operands[0]->ref->index == NR_NO) {
    // call f; jmp L  ->  pushl $L; jmp f
    taicpu* push = taicpu::create_with_symbol_operand(A_PUSH, S_L, hp1->operands[0]->ref->symbol);
    push->position = call->position;
    insert_item_between(previous_list_item(p), p, push);
    call->opcode = A_JMP;
    call->is_jump = true;
    pass2_unlink_and_free(asm_list, hp1);
    return true;
  }
  // Only a plain ret qualifies: the return inside f now goes straight to this routine's caller,
  // and nothing would be left to release the bytes of a ret $n.
  if (current_settings.optimizer_switches.contains(cs_opt_level4) && hp1->opcode == A_RET && hp1->opsize == S_NO &&
      hp1->operand_count == 0 && routine_keeps_stack_pointer(asm_list)) {
    // call f; ret  ->  jmp f, where nothing was pushed for f.
    call->opcode = A_JMP;
    call->is_jump = true;
    pass2_unlink_and_free(asm_list, hp1);
    return true;
  }
  return false;
}

bool TX86AsmOptimizer::post_pass_cmp(tai*& p) {
  auto* compare = static_cast<taicpu*>(p);
  if (compare->operand_count != 2 || !operand_is_constant(*compare->operands[0], 0) ||
      compare->operands[1]->operand_type != top_reg)
    return false;
  // cmp $0,R  ->  test R,R
  compare->opcode = A_TEST;
  compare->set_register_operand(0, compare->operands[1]->reg);
  return true;
}

bool TX86AsmOptimizer::post_pass_lea(tai*& p) {
  auto* lea = static_cast<taicpu*>(p);
  if (lea->operand_count != 2 || lea->operands[0]->operand_type != top_ref || lea->operands[1]->operand_type != top_reg)
    return false;
  const treference ref = *lea->operands[0]->ref;
  const TRegister d = lea->operands[1]->reg;
  // D may be base or index. The other register is what gets added, and NR_NO left here means that
  // the address is not such a sum.
  TRegister addend = NR_NO;
  if (ref.base == d && ref.index != NR_NO && reference_matches(ref, d, ref.index))
    addend = ref.index;
  else if (ref.index == d && ref.base != NR_NO && reference_matches(ref, ref.base, d))
    addend = ref.base;
  // The add writes the flags while lea leaves them alone, so a later reader of older flags rules
  // the change out.
  if (addend == NR_NO || !flags_unused_after(p)) return false;
  // lea (D,I),D  ->  add I,D
  lea->opcode = A_ADD;
  lea->set_register_operand(0, addend);
  return true;
}

bool TX86AsmOptimizer::post_pass_mov(tai*& p) {
  auto* move = static_cast<taicpu*>(p);
  // xor writes the flags and mov does not. A mov that stands between a compare and its jump
  // therefore has to keep its form.
  if (move->operand_count != 2 || !operand_is_constant(*move->operands[0], 0) ||
      move->operands[1]->operand_type != top_reg || !flags_unused_after(p))
    return false;
  // mov $0,R  ->  xor R,R
  move->opcode = A_XOR;
  move->set_register_operand(0, move->operands[1]->reg);
  return true;
}

void TX86AsmOptimizer::post_pass_movzx(tai*& p) {
  auto* extension = static_cast<taicpu*>(p);
  if (current_settings.optimizer_switches.contains(cs_opt_regvar) ||
      current_settings.optimizer_switches.contains(cs_opt_size) || current_settings.optimize_cpu_type != cpu_Pentium ||
      extension->opsize != S_BL || extension->operand_count != 2 || extension->operands[1]->operand_type != top_reg)
    return;
  const TRegister r = extension->operands[1]->reg;
  if (!has_byte_register_form(r)) return;
  const toper& source = *extension->operands[0];
  // The xor clears what the source is read from, and the flags.
  if (source.operand_type == top_reg ? is_same_super_register(source.reg, r)
                                     : (source.operand_type != top_ref || reference_uses_register(r, *source.ref)))
    return;
  if (!flags_unused_after(p)) return;
  // movzbl X,R  ->  xorl R,R; movb X,R8
  taicpu* clear = taicpu::create_with_two_registers(A_XOR, S_L, r, r);
  clear->position = extension->position;
  // The xor goes in front of `p`, so the upper bits are zero before the byte arrives. `p` remains
  // the same instruction, now a byte move.
  insert_item_between(previous_list_item(p), p, clear);
  TRegister low = r;
  set_subregister(low, R_SUBL);
  extension->opcode = A_MOV;
  extension->set_operand_size(S_B);
  extension->set_register_operand(1, low);
}

bool TX86AsmOptimizer::post_pass_or_test(tai*& p) {
  auto* test = static_cast<taicpu*>(p);
  if (test->operand_count != 2) return false;
  const bool all_ones = test->opcode == A_TEST && operand_is_constant(*test->operands[0], -1);
  // Testing an operand with itself and testing it with all ones both set the flags from its plain
  // value, so the two forms are handled alike.
  const bool same = test->operands[0]->operand_type != top_const &&
                    test->operands[0]->operand_type == test->operands[1]->operand_type &&
                    operands_match(*test->operands[0], *test->operands[1]);
  // The fallback when the test cannot be dropped. It always returns false, even after it has
  // rewritten the operand.
  const auto register_form = [&] {
    // test $-1,R  ->  test R,R
    if (all_ones && test->operands[1]->operand_type == top_reg)
      test->set_register_operand(0, test->operands[1]->reg);
    return false;
  };
  if (!all_ones && !same) return false;
  taicpu* q = pass2_previous_instruction_of(p);
  taicpu* hp1 = pass2_next_instruction_of(p);
  // The rules need to know which condition is read, so the test must be followed directly by a
  // conditional set, jump or move.
  if (q == nullptr || hp1 == nullptr || (hp1->opcode != A_SETcc && hp1->opcode != A_Jcc && hp1->opcode != A_CMOVcc) ||
      q->operand_count == 0)
    return register_form();
  const toper& tested = *test->operands[1];
  const toper& changed = *q->operands[q->operand_count - 1];
  const bool flag_safe = is_flag_safe_condition(hp1->condition);
  // The last operand is the one the previous instruction writes. Unless it is the tested one, the
  // flags left by that instruction describe another value.
  if (changed.operand_type != tested.operand_type || changed.operand_type == top_const || !operands_match(changed, tested))
    return register_form();
  switch (q->opcode) {
    case A_AND:
    case A_OR:
    case A_XOR:
      // The same flags as the test's, but for the auxiliary carry.
      if (q->operand_count != 2) return false;
      // and, or and xor clear carry and overflow just as test does, so any condition may follow
      // and later readers do not matter.
      pass2_unlink_and_free(asm_list, p);
      p = hp1;
      return true;
    case A_ADD:
    case A_SUB:
      // Carry and overflow can be set here where test would clear them: 1 - 2 leaves a carry. The
      // reader must therefore look at the zero flag alone, and nobody may read the flags after it.
      if (q->operand_count != 2 || !flag_safe || !flags_unused_after(hp1)) return false;
      pass2_unlink_and_free(asm_list, p);
      p = hp1;
      return true;
    case A_DEC:
    case A_INC:
    case A_NEG:
      if (q->operand_count != 1 || !flag_safe || !flags_unused_after(hp1)) return false;
      // inc and dec become add and sub of one; neg stays as it is, since it already sets the zero
      // flag from its result.
      if (q->opcode != A_NEG) make_add_or_sub_one(*q);
      pass2_unlink_and_free(asm_list, p);
      p = hp1;
      return true;
    case A_SAL:
    case A_SAR:
    case A_SHL:
    case A_SHR:
      // A shift by zero leaves the flags untouched, and the processor masks the count, so 32 acts
      // as 0 on a long. A count in %cl could be zero at run time, so only a constant is accepted.
      if (q->operand_count != 2 || q->operands[0]->operand_type != top_const || (q->operands[0]->val & 31) == 0 ||
          !flag_safe || !flags_unused_after(hp1))
        return false;
      pass2_unlink_and_free(asm_list, p);
      p = hp1;
      return true;
    default: return register_form();
  }
}

}  // namespace qxc
