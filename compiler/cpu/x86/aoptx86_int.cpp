// The integer rules of the x86 peephole optimiser: multiplications by small
// constants, shift pairs and xor of a register with itself before the main
// pass; and, cmp, lea, sub, shifts to the left, setcc and push in it.
#include <cstdint>

#include "codegen/procinfo.h"
#include "cpu/x86/aoptx86.h"
#include "cpu/x86/cpubase.h"
#include "driver/globals.h"
#include "driver/messageout.h"

namespace qxc {

namespace {

// The mask of an operand size with the low k bits cleared (k modulo 32).
std::int64_t cleared_low_bits_mask(topsize size, std::int64_t k, std::int32_t error) {
  const int bits = topsize_bits[size];
  // The caller passes its own error number, so a failure here tells which of the rewrites asked
  // for a mask of an unsupported size.
  if (size != S_B && size != S_W && size != S_L && size != S_Q) report_internal_error(error);
  const std::uint64_t all = x86_low_bits_mask(bits);
  // Computed in 64 bits, so the second masking is needed to drop what the shift moved above the
  // operand. For S_W and k = 4, 0xffff becomes 0xffff0 and then 0xfff0.
  return static_cast<std::int64_t>((all << (static_cast<std::uint64_t>(k) % 32)) & all);
}

// The kinds of item the walk from a stack adjustment to its push passes.
bool passable_before_push(const tai* item) {
  // Instructions are let through here whatever they do; the walk in main_pass_sub itself stops at
  // the first one that touches the stack pointer.
  switch (item->item_kind) {
    case ait_section: case ait_comment: case ait_instruction: case ait_symbol: case ait_symbol_end:
    case ait_directive: case ait_stab: case ait_force_line: case ait_function_name: case ait_regalloc:
    case ait_tempalloc: case ait_varloc: case ait_seh_directive:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared list surgery

taicpu* TX86AsmOptimizer::next_instruction_after(tai* item) {
  tai* next = nullptr;
  // Null stands for "no usable neighbour", and a null item is accepted, so the rules can chain
  // calls and need only test the result before they look at an opcode.
  if (item == nullptr || !step_to_next_instruction(item, next)) return nullptr;
  return x86_instruction_of(next);
}

taicpu* TX86AsmOptimizer::previous_instruction_before(tai* item) {
  tai* previous = nullptr;
  if (item == nullptr || !step_to_previous_instruction(item, previous)) return nullptr;
  return x86_instruction_of(previous);
}

// Unlinks and frees in one step, so anything still needed from the item, its list successor
// included, must be read before the call.
void TX86AsmOptimizer::remove_instruction(tai* item) {
  asm_list->unlink_item(item);
  free_object(item);
}

// Swaps the instruction under the caller's cursor. The source position and the list place both
// come from the old instruction, so it is freed last, and p is passed by reference so that the
// caller never keeps a pointer to freed memory. References into the old operands are dead
// afterwards.
void TX86AsmOptimizer::replace_instruction(tai*& p, taicpu* replacement) {
  replacement->position = static_cast<taicpu*>(p)->position;
  asm_list->link_before(replacement, p);
  remove_instruction(p);
  p = replacement;
}

// The place must itself be an instruction, since its source position is copied to the new one.
// Unlike replace_instruction, this leaves the caller's cursor alone.
void TX86AsmOptimizer::insert_instruction_after(tai* place, taicpu* instruction) {
  instruction->position = static_cast<taicpu*>(place)->position;
  asm_list->link_after(instruction, place);
}

// Tells whether a rewrite may leave different flags behind the instruction. Two tests must agree:
// the register tracking, advanced over the listed items, and a direct look at whether the next
// instruction reads the flags. With no next instruction the tracking alone decides.
bool TX86AsmOptimizer::flags_dead_after(tai* instruction, std::initializer_list<tai*> advance_over) {
  if (register_used_after_advancing(NR_EFLAGS, instruction, advance_over)) return false;
  taicpu* next = next_instruction_after(instruction);
  return next == nullptr || !instruction_reads_register(NR_EFLAGS, next);
}

// ---------------------------------------------------------------------------
// Pre-pass

bool TX86AsmOptimizer::pre_pass_imul(tai*& p) {
  // Rewrites a 32-bit multiplication by a constant as lea, add or mov. The operands are constant,
  // source and, in the three-operand form, a separate destination; with two operands the source is
  // the destination as well.
  taicpu* i = static_cast<taicpu*>(p);
  if (!is_constant_operand(i, 0) || !is_register_operand(i, 1) || i->opsize != S_L) return false;
  const std::int64_t c = operand_constant(i, 0);
  const TRegister r1 = operand_register(i, 1);
  const bool three = i->operand_count == 3;
  if (c == 1) {
    if (!three) {
      // The cursor moves on before the instruction it points to is freed.
      p = next_list_item(p);
      remove_instruction(i);
      return true;
    }
    if (!is_register_operand(i, 2)) return false;
    replace_instruction(p, taicpu::create_with_two_registers(A_MOV, S_L, r1, operand_register(i, 2)));
    return false;
  }
  // Zero and negative constants pass this test and are turned away by the default case of the
  // switch below.
  if ((three && !is_register_operand(i, 2)) || c > 12 || peephole_optimises_for_size()) return false;
  // A jump on overflow asks whether the product fitted, which lea cannot answer because it sets no
  // flags.
  if (taicpu* next = next_instruction_after(p);
      next != nullptr && next->opcode == A_Jcc && (next->condition == C_O || next->condition == C_NO))
    return false;
  const TRegister dst = three ? operand_register(i, 2) : r1;
  // The two-step forms read the source after writing the destination: with
  // both the same register they are the two-operand forms.
  const bool separate = three && dst != r1;
  const bool old_processor = current_settings.optimize_cpu_type <= cpu_386;
  taicpu* first = nullptr;
  taicpu* second = nullptr;
  switch (c) {
    // One lea does it, as base plus scaled index: for 5 the scale is 4, giving r1 + r1*4. The
    // scales 2, 4 and 8 that result from 3, 5 and 9 are all encodable.
    case 3: case 5: case 9:
      first = taicpu::create_with_reference_then_register(
          A_LEA, S_L, x86_plain_reference(r1, r1, static_cast<std::uint8_t>(c - 1)), dst);
      break;
    // With separate registers, 6 is 2*r1 and then dst + 4*r1: for r1 = 5 that is 10, then 10 + 20
    // = 30. In a single register the source is gone after the first step, so 3*r1 is doubled
    // instead: 15, then 30.
    case 6:
      if (!old_processor) return false;
      if (separate) {
        first = taicpu::create_with_reference_then_register(A_LEA, S_L, x86_plain_reference(NR_NO, r1, 2), dst);
        second = taicpu::create_with_reference_then_register(A_LEA, S_L, x86_plain_reference(dst, r1, 4), dst);
      } else {
        first = taicpu::create_with_reference_then_register(A_LEA, S_L, x86_plain_reference(r1, r1, 2), dst);
        second = taicpu::create_with_two_registers(A_ADD, S_L, dst, dst);
      }
      break;
    // Five times the source, then doubled. The second step reads dst alone, so the same pair
    // serves whether or not dst is r1.
    case 10:
      if (!old_processor) return false;
      first = taicpu::create_with_reference_then_register(A_LEA, S_L, x86_plain_reference(r1, r1, 4), dst);
      second = taicpu::create_with_two_registers(A_ADD, S_L, dst, dst);
      break;
    // Separate registers give 4*r1 and then dst + 8*r1; a single register gives 3*r1 and then four
    // times that. For r1 = 5 the steps are 20 and 60, or 15 and 60.
    case 12:
      if (!old_processor) return false;
      if (separate) {
        first = taicpu::create_with_reference_then_register(A_LEA, S_L, x86_plain_reference(NR_NO, r1, 4), dst);
        second = taicpu::create_with_reference_then_register(A_LEA, S_L, x86_plain_reference(dst, r1, 8), dst);
      } else {
        first = taicpu::create_with_reference_then_register(A_LEA, S_L, x86_plain_reference(r1, r1, 2), dst);
        second = taicpu::create_with_reference_then_register(A_LEA, S_L, x86_plain_reference(NR_NO, dst, 4), dst);
      }
      break;
    default:
      return false;
  }
  replace_instruction(p, first);
  if (second != nullptr) {
    insert_instruction_after(p, second);
    // The cursor ends on the last instruction of the pair, so the pass carries on behind both.
    p = second;
  }
  return false;
}

// Joins a right shift with the left shift that follows it on the same operand and at the same
// size. The net effect is one shift by the difference plus a mask for the bits that the pair would
// have cleared.
bool TX86AsmOptimizer::pre_pass_shift_right(tai*& p) {
  taicpu* i = static_cast<taicpu*>(p);
  taicpu* hp1 = next_instruction_after(p);
  if (!is_constant_operand(i, 0) || i->operand_count != 2 || hp1 == nullptr || hp1->opcode != A_SHL ||
      hp1->operand_count != 2 || !is_constant_operand(hp1, 0) || hp1->opsize != i->opsize ||
      !operands_match(*i->operands[1], *hp1->operands[1]))
    return false;
  const std::int64_t c1 = operand_constant(i, 0), c2 = operand_constant(hp1, 0);
  // Shifting right by 5 and left by 3 becomes a right shift by 2 and a mask that clears the low 3
  // bits. This is still two instructions, the mask with a wider constant, so it is not done when
  // optimising for size.
  if (c1 > c2 && !peephole_optimises_for_size()) {
    i->set_constant_operand(0, c1 - c2);
    hp1->opcode = A_AND;
    // The mask follows the shift here, so it clears the c2 low bits that the left shift would have
    // filled with zeros.
    hp1->set_constant_operand(0, cleared_low_bits_mask(hp1->opsize, c2, 2017050703));
  } else if (c1 < c2 && !peephole_optimises_for_size()) {
    // Here the mask comes first and clears the c1 bits that the right shift would have dropped.
    // Right by 3 and left by 5 becomes a mask of the low 3 bits and a left shift by 2.
    i->opcode = A_AND;
    i->set_constant_operand(0, cleared_low_bits_mask(i->opsize, c1, 2017050702));
    hp1->set_constant_operand(0, c2 - c1);
  } else if (c1 == c2) {
    i->opcode = A_AND;
    i->set_constant_operand(0, cleared_low_bits_mask(i->opsize, c1, 2017050701));
    remove_instruction(hp1);
  }
  return false;
}

bool TX86AsmOptimizer::pre_pass_xor(tai*& p) {
  taicpu* i = static_cast<taicpu*>(p);
  // Whole register numbers are compared, not super registers: al with ah is a real computation and
  // stays as it is.
  if (i->operand_count == 2 && is_register_operand(i, 0) && is_register_operand(i, 1) && operand_register(i, 0) == operand_register(i, 1)) {
    // The mov form writes the register without reading it, so the old value no longer counts as an
    // input.
    i->opcode = A_MOV;
    i->set_constant_operand(0, 0);
  }
  return false;
}

// ---------------------------------------------------------------------------
// Main pass

bool TX86AsmOptimizer::main_pass_and(tai*& p) {
  // Tries the rewrites that depend on the following instruction first, then the two that change
  // just the and itself: into a test when its result is not needed, and into a register form when
  // its mask is all ones.
  taicpu* i = static_cast<taicpu*>(p);
  taicpu* hp1 = next_instruction_after(p);
  const bool constant_into_register = i->operand_count == 2 && is_constant_operand(i, 0) && is_register_operand(i, 1);
  if (hp1 != nullptr && constant_into_register) {
    const TRegister r = operand_register(i, 1);
    const std::int64_t c = operand_constant(i, 0);
    if (hp1->opcode == A_AND && hp1->operand_count == 2 && is_constant_operand(hp1, 0) && is_register_operand(hp1, 1) &&
        is_same_super_register(r, operand_register(hp1, 1))) {
      // Two masks of one register: the second takes both when the first
      // one's bits lie within the second one's.  The first leaves the bits
      // of the wider register outside its own unchanged, and the high byte
      // is no part of a narrower or differently placed register.
      const TRegister r2 = operand_register(hp1, 1);
      const TSubRegister s1 = subregister_of(r), s2 = subregister_of(r2);
      // The subregister order stands for width, so the first register must be no wider than the
      // second. The low and high byte are ruled out as a pair, since neither contains the other.
      const bool nested = s1 <= s2 && !(s1 == R_SUBL && s2 == R_SUBH) && !(s1 == R_SUBH && s2 != R_SUBH);
      if (nested) {
        const std::uint64_t first_mask = x86_low_bits_mask(integer_subregister_bits(r));
        // Bits outside the first register count as ones, which leaves them to the second mask.
        // With 0xf0 on al and then 0x3c on eax, first ends in ...fff0 and the combined mask is
        // 0x30.
        const std::uint64_t first = (static_cast<std::uint64_t>(c) & first_mask) | ~first_mask;
        const std::int64_t combined =
            x86_sign_extend(first & static_cast<std::uint64_t>(operand_constant(hp1, 0)), integer_subregister_bits(r2));
        // The combined mask has to fit a sign-extended 32-bit immediate; otherwise both
        // instructions stay.
        if (combined > -2147483648LL && combined < 2147483648LL) {
          hp1->set_constant_operand(0, combined);
          remove_instruction(i);
          p = hp1;
          return true;
        }
      }
    } else if ((hp1->opcode == A_MOVZX || hp1->opcode == A_MOVSX) && hp1->operand_count == 2 &&
               is_register_operand(hp1, 0) && is_register_operand(hp1, 1) && operand_register(hp1, 1) == r) {
      // The extension of the register's own low part after a mask that
      // already leaves the extended bits as the extension would.
      const TRegister source = operand_register(hp1, 0);
      const bool sizes_pair = (i->opsize == S_W && hp1->opsize == S_BW) ||
                              (i->opsize == S_L && (hp1->opsize == S_BL || hp1->opsize == S_WL));
      const TSubRegister low = hp1->opsize == S_WL ? R_SUBW : R_SUBL;
      if (sizes_pair && is_same_super_register(source, r) && subregister_of(source) == low) {
        const bool zero = hp1->opcode == A_MOVZX;
        // A sign extension repeats the top bit of the low part, so that bit must be known to be
        // zero, hence 0x7f rather than 0xff. After a mask of 0x7f both extensions of the byte are
        // redundant; after 0xff just the zero extension is.
        const std::int64_t keep = hp1->opsize == S_WL ? (zero ? 0xffff : 0x7fff) : (zero ? 0xff : 0x7f);
        if ((c & keep) == c) {
          remove_instruction(hp1);
          return false;
        }
      }
    } else if (hp1->opcode == A_SHL && hp1->operand_count == 2 && is_constant_operand(hp1, 0) && is_register_operand(hp1, 1) &&
               is_same_super_register(operand_register(hp1, 1), r)) {
      // The mask clears bits 32 and up, which the shift pushes out of the operand anyway if it is
      // long enough. In a 64-bit shift by 32 the sum is 64 and the mask goes; by 31 it is 63 and
      // the mask stays.
      if (c == 0x00000000FFFFFFFFLL && 32 + operand_constant(hp1, 0) >= topsize_bits[hp1->opsize]) {
        // The cursor jumps straight to the shift, so the register sets are advanced past the
        // removed item here, while p still gives its place in the list.
        update_used_register_sets(used_regs, next_list_item(p));
        remove_instruction(i);
        p = hp1;
        return true;
      }
    }
  }
  // When the register is not in use any more, the jump needs only the flags, and test sets them as
  // and does without writing the register.
  if (hp1 != nullptr && i->operand_count == 2 && is_register_operand(i, 1) && (hp1->opcode == A_Jcc || (hp1->is_jump && hp1->opcode != A_JMP)) &&
      !register_in_used_sets(operand_register(i, 1), used_regs)) {
    i->opcode = A_TEST;
    return false;
  }
  if (constant_into_register) {
    const std::int64_t c = operand_constant(i, 0);
    const bool all_ones = (i->opsize == S_B && constant_has_bits(c, 0xff, 8)) ||
                          (i->opsize == S_W && constant_has_bits(c, 0xffff, 16)) ||
                          (i->opsize == S_L && constant_has_bits(c, 0xffffffff, 32));
    // A mask of all ones changes nothing but the flags. The register with itself gives the same
    // value and flags, and no immediate has to be encoded.
    if (all_ones) i->set_register_operand(0, operand_register(i, 1));
  }
  return false;
}

bool TX86AsmOptimizer::main_pass_cmp(tai*& p) {
  taicpu* i = static_cast<taicpu*>(p);
  // Byte, word and 32-bit compares are the accepted sizes; the callers must not bring another one
  // here.
  if (i->opsize != S_B && i->opsize != S_W && i->opsize != S_L) report_internal_error(2013112905);
  const int bits = topsize_bits[i->opsize];
  if (i->operand_count != 2 || !is_constant_operand(i, 0)) return false;
  taicpu* hp1 = next_instruction_after(p);
  if (hp1 == nullptr || hp1->opcode != A_Jcc) return false;
  const std::int64_t c = operand_constant(i, 0);
  // Against the smallest number of the size: negating it overflows exactly
  // when the register holds it.
  if (is_register_operand(i, 1) && constant_has_bits(c, std::uint64_t{1} << (bits - 1), bits) &&
      (hp1->condition == C_E || hp1->condition == C_NE) && !register_in_used_sets(operand_register(i, 1), used_regs)) {
    // Saved first, because the slot that holds it is cleared before the register moves to operand
    // 0.
    const TRegister r = operand_register(i, 1);
    i->opcode = A_NEG;
    i->clear_operand(1);
    i->operand_count = 1;
    i->set_register_operand(0, r);
    hp1->condition = hp1->condition == C_E ? C_O : C_NO;
    return true;
  }
  // cmp $0,X; jbe/jle L; dec X; jmp M; L:  becomes  sub $1,X; jae/jge M; L:
  // The decrement then happens on the path to L as well, so X must be a
  // register that is dead there.
  if (c != 0 || !is_register_operand(i, 1) || (hp1->condition != C_BE && hp1->condition != C_LE)) return false;
  taicpu* hp2 = next_instruction_after(hp1);
  if (hp2 == nullptr || hp2->opcode != A_DEC || hp2->operand_count != 1 ||
      !operands_match(*hp2->operands[0], *i->operands[1]))
    return false;
  taicpu* hp3 = next_instruction_after(hp2);
  if (hp3 == nullptr || hp3->opcode != A_JMP || hp3->condition != C_None || x86_jump_label(hp3) == nullptr)
    return false;
  TAsmLabel* target = x86_jump_label(hp1);
  tai* label_item = hp3;
  // The first jump must lead to the label right behind the second one, so that falling through the
  // new conditional jump arrives at the same place.
  if (target == nullptr || !find_label(target, label_item)) return false;
  const TRegister x = operand_register(i, 1);
  if (register_used_after_advancing(x, hp3, {next_list_item(p), next_list_item(hp1), next_list_item(hp2)}))
    return false;
  // The new jump needs a borrow to test, and dec leaves the carry flag alone, so the decrement
  // becomes a subtraction of 1. With X = 0 it borrows and control falls through to L; with X = 5
  // it leaves 4 and jumps to M.
  hp2->opcode = A_SUB;
  hp2->set_constant_operand(0, 1);
  hp2->set_register_operand(1, x);
  hp3->opcode = A_Jcc;
  // The unsigned test turns into no borrow and the signed one into greater or equal. The old
  // condition is read here, before its jump is removed.
  hp3->condition = hp1->condition == C_BE ? C_AE : C_GE;
  remove_instruction(hp1);
  remove_instruction(i);
  p = hp2;
  return true;
}

bool TX86AsmOptimizer::main_pass_lea(tai*& p) {
  taicpu* i = static_cast<taicpu*>(p);
  if (i->operand_count != 2 || !is_reference_operand(i, 0) || !is_register_operand(i, 1)) return false;
  treference& ref = *i->operands[0]->ref;
  // lea computes an address without accessing memory, so a segment has no effect on the result.
  ref.segment = NR_NO;
  const TRegister d = operand_register(i, 1);
  // A lone base register is needed, with no index or symbol, and of the same width as the
  // destination, so that the address is a plain register value plus offset.
  if (ref.base != NR_NO && ref.index == NR_NO && ref.symbol == nullptr && ref.relative_symbol == nullptr &&
      d != NR_STACK_POINTER_REG && subregister_of(ref.base) == subregister_of(d)) {
    const TRegister base = ref.base;
    const aint offset = ref.offset;
    if (base != d && offset == 0) {
      replace_instruction(p, taicpu::create_with_two_registers(A_MOV, i->opsize, base, d));
      return true;
    }
    // Adding zero to a register in place does nothing and lea sets no flags, so the instruction
    // can go without replacement.
    if (base == d && offset == 0) {
      p = next_list_item(p);
      remove_instruction(i);
      return true;
    }
  }
  // The arithmetic forms change the flags, which lea leaves alone.
  if (ref.base == d && ref.index == NR_NO && ref.symbol == nullptr && ref.relative_symbol == nullptr &&
      d != NR_STACK_POINTER_REG && flags_dead_after(p, {})) {
    const aint offset = ref.offset;
    // inc and dec are shorter than add and sub with a constant, but they are chosen just for size
    // or for the 386.
    const bool inc_dec_allowed = peephole_optimises_for_size() || current_settings.cpu_type == cpu_386;
    taicpu* replacement = nullptr;
    if (offset == 1 && inc_dec_allowed)
      replacement = taicpu::create_with_register(A_INC, i->opsize, d);
    else if (offset == -1 && inc_dec_allowed)
      replacement = taicpu::create_with_register(A_DEC, i->opsize, d);
    else if (offset >= 0 || offset == -2147483648LL)
      replacement = taicpu::create_with_constant_then_register(A_ADD, i->opsize, 0, d);
    else
      replacement = taicpu::create_with_constant_then_register(A_SUB, i->opsize, 0, d);
    // The replacement was built with a zero in place of the constant; the real one is filled in
    // once the opcode is settled.
    if (replacement->opcode == A_ADD) replacement->set_constant_operand(0, offset);
    if (replacement->opcode == A_SUB) replacement->set_constant_operand(0, -offset);
    replace_instruction(p, replacement);
    return true;
  }
  taicpu* hp1 = next_instruction_after(p);
  // An address computed into d and then just copied is computed straight into the copy's target.
  // This holds only if nothing reads d after the mov, since d no longer receives the value.
  if (hp1 != nullptr && hp1->opcode == A_MOV && hp1->opsize == i->opsize && hp1->operand_count == 2 &&
      is_register_operand(hp1, 0) && is_register_operand(hp1, 1) && operand_register(hp1, 0) == d && d != NR_STACK_POINTER_REG &&
      !register_used_after_advancing(d, hp1, {next_list_item(p)})) {
    i->set_register_operand(1, operand_register(hp1, 1));
    remove_instruction(hp1);
    return true;
  }
  return false;
}

bool TX86AsmOptimizer::main_pass_sub(tai*& p) {
  taicpu* i = static_cast<taicpu*>(p);
  if (i->operand_count != 2 || !is_constant_operand(i, 0) || !is_register_operand(i, 1)) return false;
  const TRegister r = operand_register(i, 1);
  std::int64_t c = operand_constant(i, 0);
  taicpu* q = previous_instruction_before(p);
  // Two bytes of padding followed by a 16-bit push take the same four bytes as one 32-bit push,
  // and the word lands at the same address, with the upper half filling the padding. A sub
  // directly after the frame pointer is set from the stack pointer is left out of this.
  if (c == 2 && r == NR_STACK_POINTER_REG) {
    const bool frame_set_up = q != nullptr && q->opcode == A_MOV && q->opsize == S_L && q->operand_count == 2 &&
                              is_register_operand(q, 0) && is_register_operand(q, 1) && operand_register(q, 0) == NR_ESP &&
                              operand_register(q, 1) == NR_EBP;
    if (!frame_set_up) {
      tai* walk = next_list_item(p);
      // Stops at the first instruction that uses the stack pointer, as moving the adjustment past
      // it would change what it sees. That instruction must then be the 16-bit push itself.
      while (walk != nullptr && passable_before_push(walk) &&
             !(walk->item_kind == ait_instruction && (instruction_reads_register(NR_ESP, walk) ||
                                                      instruction_writes_register(NR_ESP, walk))))
        walk = next_list_item(walk);
      taicpu* push = x86_instruction_of(walk);
      // Only pushes that read nothing beyond their two bytes are widened.
      if (push != nullptr && push->opcode == A_PUSH && push->opsize == S_W && push->operand_count == 1 &&
          (is_register_operand(push, 0) || is_constant_operand(push, 0))) {
        push->opsize = S_L;
        if (is_register_operand(push, 0)) {
          TRegister wide = operand_register(push, 0);
          // The 32-bit push needs the full register, so ax becomes eax.
          set_subregister(wide, R_SUBD);
          push->set_register_operand(0, wide);
        }
        p = next_list_item(p);
        remove_instruction(i);
        return true;
      }
    }
  }
  if (q == nullptr || q->opsize != i->opsize) return false;
  // The second rewrite merges this subtraction with an add, sub or dec of the same register right
  // before it.
  const bool q_add = q->opcode == A_ADD && q->operand_count == 2 && is_constant_operand(q, 0) && is_register_operand(q, 1) &&
                     operand_register(q, 1) == r;
  const bool q_sub = q->opcode == A_SUB && q->operand_count == 2 && is_constant_operand(q, 0) && is_register_operand(q, 1) &&
                     operand_register(q, 1) == r;
  const bool q_dec = q->opcode == A_DEC && q->operand_count == 1 && is_register_operand(q, 0) && operand_register(q, 0) == r;
  if (!q_add && !q_sub && !q_dec) return false;
  // The combined adjustment leaves other carry and overflow flags, none at
  // all when it cancels out.
  if (!flags_dead_after(p, {})) return false;
  // The result stays a subtraction, so an earlier add counts against it: add 8 then sub 3 gives c
  // = -5, sub 8 then sub 3 gives 11, dec then sub 3 gives 4.
  if (q_add) c -= operand_constant(q, 0);
  if (q_sub) c += operand_constant(q, 0);
  if (q_dec) c += 1;
  if (c < -2147483648LL || c > 2147483647LL) return false;
  remove_instruction(q);
  if (c != 0) {
    i->set_constant_operand(0, c);
    return false;
  }
  // Both adjustments cancel out. The successor is fetched before the removal, and the cursor then
  // steps back to the instruction before it, if there is one, as that now has a new neighbour to
  // be matched with.
  tai* successor = next_list_item(p);
  remove_instruction(i);
  p = successor;
  if (successor != nullptr)
    if (taicpu* before = previous_instruction_before(successor)) p = before;
  return true;
}

bool TX86AsmOptimizer::main_pass_shift_left(tai*& p) {
  // Turns a 32-bit shift by 0 to 3 into a scaled lea, folding in additions that follow, and a
  // shift by one of another size into an addition on older processors.
  taicpu* i = static_cast<taicpu*>(p);
  if (i->operand_count != 2 || !is_constant_operand(i, 0) || !is_register_operand(i, 1)) return false;
  const TRegister r = operand_register(i, 1);
  const std::int64_t k = operand_constant(i, 0);
  const bool old_processor = current_settings.optimize_cpu_type <= cpu_Pentium;
  if (i->opsize == S_L && k >= 0 && k <= 3) {
    treference ref = x86_plain_reference(NR_NO, r, static_cast<std::uint8_t>(1 << k));
    // The additions and subtractions on the shifted register that follow
    // fold into the address, while none of them leaves flags that the next
    // instruction reads.
    taicpu* folded[16];
    int count = 0;
    tai* last = p;
    // shl $2 on eax, then add $8, add ebx and dec fold into one lea of 7 + ebx + eax*4 into eax.
    for (taicpu* next = next_instruction_after(last); next != nullptr && count < 16;
         next = next_instruction_after(last)) {
      tai* after = nullptr;
      const bool has_after = step_to_next_instruction(next, after);
      // Looks one instruction further than the candidate: folding it removes the flags it would
      // have set, so a possible reader or a label behind it ends the collection.
      if (has_after && may_read_flags_or_is_label(after)) break;
      const bool on_r = (next->operand_count == 2 && is_register_operand(next, 1) && operand_register(next, 1) == r) ||
                        (next->operand_count == 1 && is_register_operand(next, 0) && operand_register(next, 0) == r);
      if (!on_r || next->opsize != S_L) break;
      std::int64_t offset = ref.offset;
      if (next->opcode == A_ADD && is_constant_operand(next, 0))
        offset += operand_constant(next, 0);
      else if (next->opcode == A_SUB && is_constant_operand(next, 0))
        offset -= operand_constant(next, 0);
      else if (next->opcode == A_INC && next->operand_count == 1)
        offset += 1;
      else if (next->opcode == A_DEC && next->operand_count == 1)
        offset -= 1;
      else if (next->opcode == A_ADD && is_register_operand(next, 0) && ref.base == NR_NO &&
               !is_same_super_register(operand_register(next, 0), r) && subregister_of(operand_register(next, 0)) == R_SUBD)
        ref.base = operand_register(next, 0);
      else
        break;
      // Tested before the candidate is recorded, so ref and the folded list always describe the
      // same instructions.
      if (offset < -2147483648LL || offset > 2147483647LL) break;
      ref.offset = static_cast<aint>(offset);
      folded[count++] = next;
      last = next;
    }
    taicpu* replacement = nullptr;
    if (count > 0) {
      // Without anything to fold, the shift is replaced only for older processors and not when
      // optimising for size. For k = 1 the addition of the register to itself sets the carry, zero
      // and sign flags as the shift would, so it skips the flag test that lea has to pass.
      replacement = taicpu::create_with_reference_then_register(A_LEA, S_L, ref, r);
    } else if (old_processor && !peephole_optimises_for_size()) {
      replacement = k == 1 ? taicpu::create_with_two_registers(A_ADD, S_L, r, r)
                           : taicpu::create_with_reference_then_register(
                                 A_LEA, S_L, x86_plain_reference(NR_NO, r, static_cast<std::uint8_t>(1 << k)), r);
    }
    if (replacement == nullptr) return false;
    // lea leaves the flags as they were before the shift.
    if (replacement->opcode == A_LEA) {
      // The flags are looked up behind the last folded instruction, using a copy of the register
      // sets, so that used_regs stays at the shift whether or not the rewrite goes ahead.
      TAllUsedRegs copy{};
      make_used_register_sets(used_regs, copy);
      for (int n = 0; n < count; ++n) update_used_register_sets(copy, next_list_item(folded[n]));
      const bool used = is_register_used_after(NR_EFLAGS, last, copy);
      free_used_register_sets(copy);
      taicpu* after = next_instruction_after(last);
      if (used || (after != nullptr && instruction_reads_register(NR_EFLAGS, after))) {
        // The new lea was never linked into the list, so it has to be freed here when the shift is
        // kept.
        free_object(replacement);
        return false;
      }
    }
    for (int n = 0; n < count; ++n) remove_instruction(folded[n]);
    replace_instruction(p, replacement);
    return false;
  }
  // Shifts that the 32-bit part above did not take arrive here; only a shift by one equals an
  // addition of the register to itself.
  if (old_processor && k == 1) replace_instruction(p, taicpu::create_with_two_registers(A_ADD, i->opsize, r, r));
  return false;
}

bool TX86AsmOptimizer::main_pass_setcc(tai*& p) {
  // Lets a conditional jump use the flags that setcc itself read, instead of testing the byte it
  // produced. setcc leaves the flags unchanged, so they are still there once the test is gone.
  taicpu* i = static_cast<taicpu*>(p);
  if (i->operand_count != 1 || !is_register_operand(i, 0)) return false;
  const TRegister r = operand_register(i, 0);
  taicpu* hp1 = next_instruction_after(p);
  if (hp1 == nullptr || hp1->opcode != A_TEST || hp1->opsize != S_B || hp1->operand_count != 2 ||
      !is_register_operand(hp1, 0) || !is_register_operand(hp1, 1) || operand_register(hp1, 0) != r || operand_register(hp1, 1) != r)
    return false;
  taicpu* hp2 = next_instruction_after(hp1);
  if (hp2 == nullptr || hp2->opcode != A_Jcc) return false;
  TAsmCond condition = C_None;
  // A jump on zero is taken when setcc stored 0, that is when its condition failed, so sete, test,
  // je becomes jne. A jump on not zero takes the condition over unchanged.
  if (hp2->condition == C_E || hp2->condition == C_Z)
    condition = x86_inverse_condition[i->condition];
  else if (hp2->condition == C_NE || hp2->condition == C_NZ)
    condition = i->condition;
  else
    return false;
  if (condition == C_None) report_internal_error(2018061401);
  // Worked out before the test is removed, as that item is one of those the register tracking
  // advances over.
  const bool dead = !register_used_after_advancing(r, hp2, {next_list_item(p), next_list_item(hp1)});
  remove_instruction(hp1);
  hp2->condition = condition;
  // If the byte is still read later, setcc stays and only the test has been saved.
  if (dead) {
    remove_instruction(i);
    p = hp2;
    return true;
  }
  return false;
}

bool TX86AsmOptimizer::main_pass_push(tai*& p) {
  // Joins two 16-bit constant pushes into one 32-bit push with the same bytes on the stack.
  taicpu* i = static_cast<taicpu*>(p);
  taicpu* hp1 = next_instruction_after(p);
  if (i->opsize != S_W || i->operand_count != 1 || !is_constant_operand(i, 0) || hp1 == nullptr || hp1->opcode != A_PUSH ||
      hp1->opsize != S_W || hp1->operand_count != 1 || !is_constant_operand(hp1, 0))
    return false;
  // The first push lies at the higher address and so forms the upper half: pushing 1 and then 2
  // gives 0x00010002. The second constant is cut to 16 bits, or the sign bits of a negative one
  // would spill into the first.
  const std::uint64_t combined = (static_cast<std::uint64_t>(operand_constant(i, 0)) << 16) +
                                 (static_cast<std::uint64_t>(operand_constant(hp1, 0)) & 0xffff);
  i->opsize = S_L;
  // Sign extension from bit 31 also drops anything the shift moved above 32 bits, so 0x80000001 is
  // stored as -2147483647.
  i->set_constant_operand(0, x86_sign_extend(combined, 32));
  remove_instruction(hp1);
  return false;
}

}  // namespace qxc
