// The move and extension rules of the x86 peephole optimiser: copies
// through a register that dies, loads and stores of one location, dead
// stores before the routine's return, load-operate-store sequences folded
// into one memory operation, and masks turned into zero extensions.
#include <cstdint>
#include <optional>

#include "codegen/procinfo.h"
#include "cpu/x86/aoptx86.h"
#include "cpu/x86/cpubase.h"
#include "driver/messageout.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

namespace {

// Checks the operand shapes and not the opcode, so the caller must already know that it holds a
// move.
bool is_plain_register_move(const taicpu* i) {
  return i->operand_count == 2 && is_register_operand(i, 0) && is_register_operand(i, 1);
}

// The frame offset of the current routine's result variable, when it has
// one in the frame.
bool result_variable_frame_offset(aint& offset) {
  // On every false return `offset` is left as the caller set it, so it may be read only after a
  // true answer.
  if (current_procinfo == nullptr || current_procinfo->procdef == nullptr) return false;
  tsym* result = current_procinfo->procdef->result_symbol;
  if (result == nullptr || !result->is_a(tabstractnormalvarsym::static_class())) return false;
  const tlocation& location = static_cast<tabstractnormalvarsym*>(result)->local_loc;
  // A result kept in a register, or addressed through something other than the frame pointer,
  // counts as having no frame offset. Its offset could not be compared with that of a store into
  // the frame.
  if (location.kind != LOC_REFERENCE || location.reference.base != current_procinfo->frame_pointer) return false;
  offset = location.reference.offset;
  return true;
}

// The operand rewritten to work on `size` bytes: a constant is cut to the
// width, a register takes the sub-register of `like`.
void narrow_operand_to(taicpu* i, int n, topsize size, TRegister like) {
  // The constant is sign extended from the new width: 0x1234 cut to 8 bits becomes 0x34, and 0xff
  // becomes -1. A size without a width in topsize_bits leaves the constant as it is.
  if (is_constant_operand(i, n) && topsize_bits[size] != 0) {
    i->set_constant_operand(n, x86_sign_extend(static_cast<std::uint64_t>(operand_constant(i, n)),
                                               topsize_bits[size]));
  } else if (is_register_operand(i, n)) {
    // The super-register stays and the part changes: with `like` being %al, %ecx becomes %cl.
    // Whether such a byte register exists has to be settled by the caller beforehand.
    TRegister r = operand_register(i, n);
    set_subregister(r, subregister_of(like));
    i->set_register_operand(n, r);
  }
}

// The load-operate-store fold: the operation `op` on a register, whose
// value came from X and goes back to X through `store`, works on X itself
// at the store's size.
void fold_operation_into_location(taicpu* op, const toper& x, const taicpu* store) {
  // Size and stored register are taken from the store, because after the fold the operation must
  // write exactly the bytes the store wrote. `x` is an operand of the load, so both callers fold
  // first and remove the load and the store afterwards.
  const topsize size = store->opsize;
  const TRegister stored = operand_register(store, 0);
  op->set_operand_size(size);
  if (op->operand_count == 1) {
    op->set_operand_from(0, x);
    // When X is a register it may be named at another width than the store uses, so it takes the
    // sub-register of the stored one. A memory operand needs no such change, since the
    // instruction's size decides how much is accessed.
    if (x.operand_type == top_reg) narrow_operand_to(op, 0, size, stored);
  } else if (op->operand_count == 2) {
    op->set_operand_from(1, x);
    if (x.operand_type == top_reg) narrow_operand_to(op, 1, size, stored);
    // A shift count is independent of the operand size: it is a constant or stays in %cl. For
    // other operations the second operand has to shrink with the first, so that addl %ecx,%eax
    // stored as a byte becomes addb %cl,X.
    if (op->opcode != A_SHL && op->opcode != A_SHR && op->opcode != A_SAR) narrow_operand_to(op, 0, size, stored);
  } else {
    report_internal_error(2008042701);
  }
}

bool is_stack_or_frame_reference(const treference& ref) {
  const TRegister frame = current_procinfo != nullptr ? current_procinfo->frame_pointer : NR_NO;
  // Plain base plus offset is accepted; an index, a symbol or a segment could lead outside the
  // stack and the frame. Without a current procedure the stack pointer is the one base that
  // qualifies.
  return (ref.base == NR_STACK_POINTER_REG || (frame != NR_NO && ref.base == frame)) && ref.index == NR_NO &&
         ref.symbol == nullptr && ref.relative_symbol == nullptr && ref.segment == NR_NO;
}

}  // namespace

// 2. A move into a register followed by a mask of it.
std::optional<bool> TX86AsmOptimizer::mov_then_mask(tai*& p, taicpu* i, taicpu* hp1) {
  // An engaged result ends main_pass_mov with that value, while nullopt lets the later move rules
  // try the same pair. The caller has checked that hp1 is an and of a constant into a register.
  const toper& source = *i->operands[0];
  const TRegister r = i->operands[1]->reg;
  const TRegister r2 = operand_register(hp1, 1);
  const std::int64_t c = operand_constant(hp1, 0);
  if (r2 == r) {
    // All bits of the operand are kept, so the mask changes no value. It still sets the flags,
    // which the move does not, and therefore it may go only when nobody reads them.
    const bool no_change = (hp1->opsize == S_L && constant_has_bits(c, 0xFFFFFFFFu, 32)) ||
                           (hp1->opsize == S_Q && c == -1);
    if (no_change && flags_dead_after(hp1, {next_list_item(p)})) {
      remove_instruction(hp1);
      return true;
    }
  } else if (is_same_super_register(r2, r) && source.operand_type != top_const &&
             (subregister_of(r) == R_SUBL || subregister_of(r) == R_SUBW)) {
    // Only a mask of a wider register keeps exactly the bits the move
    // wrote into its low part: that is a zero extension.
    topsize extension = S_NO;
    // For example movb x,%al; andl $0xff,%eax becomes movzbl x,%eax. The constant must be exactly
    // 0xff: 0x7f would also clear bit 7 of the loaded byte, which a zero extension keeps.
    if (i->opsize == S_B && c == 0xff && subregister_of(r) == R_SUBL) {
      if (hp1->opsize == S_W) extension = S_BW;
      if (hp1->opsize == S_L) extension = S_BL;
    } else if (i->opsize == S_W && c == 0xffff && subregister_of(r) == R_SUBW) {
      if (hp1->opsize == S_L) extension = S_WL;
    }
    if (extension != S_NO) {
      i->opcode = A_MOVZX;
      i->set_operand_size(extension);
      i->set_register_operand(1, r2);
      // With the flags still read, the mask stays behind the extension. It no longer changes any
      // bit then, but it gives its reader the flags it expects.
      if (flags_dead_after(hp1, {next_list_item(p)})) remove_instruction(hp1);
      return true;
    }
  }
  return std::nullopt;
}

// 3. A copy through a register that dies: the value goes straight on.
std::optional<bool> TX86AsmOptimizer::mov_copy_through_dying_register(tai*& p, taicpu* i, taicpu* hp1) {
  // The caller has made sure that hp1 copies R, that hp1's destination is not addressed through R,
  // and that R is dead after hp1. Under these conditions nobody notices that R is no longer
  // written.
  const toper& source = *i->operands[0];
  const toper& final_destination = *hp1->operands[1];
  const bool into_register = final_destination.operand_type == top_reg;
  bool allowed = false;
  // x86 has no move from memory to memory, so a loaded value can go straight on into a register
  // but not into another location. A register source can go to either.
  switch (source.operand_type) {
    case top_reg: allowed = true; break;
    case top_ref: allowed = into_register; break;
    case top_const:
      // A 64-bit store takes an immediate of 32 bits that is sign extended, while a register can
      // be loaded with a full 64-bit one. The range is tested whatever the operand size, so
      // 2147483648 is refused for memory even in a 32-bit store.
      allowed = into_register || (source.val >= -2147483648LL && source.val <= 2147483647LL);
      break;
    default: break;
  }
  if (!allowed) return std::nullopt;
  // The final register now receives its value at the first move instead of the second, so its
  // allocation has to reach back to `p`.
  if (into_register) keep_register_allocated_between(final_destination.reg, p, hp1, used_regs);
  // `final_destination` refers to an operand of hp1, so it is handed to the first move before hp1
  // is removed.
  i->set_operand_from(1, final_destination);
  remove_instruction(hp1);
  return true;
}

// 4. A copy tested for its value: the test looks at the original.
std::optional<bool> TX86AsmOptimizer::mov_copy_tested(tai*& p, taicpu* i, taicpu* hp1) {
  // The caller has checked that hp1 is an or, and or test of R with itself. Each of these leaves
  // its operand unchanged and sets flags from its value, so running it on A gives the same flags
  // and does not disturb A.
  const TRegister a = i->operands[0]->reg;
  const TRegister r = i->operands[1]->reg;
  keep_register_allocated_between(a, p, hp1, used_regs);
  taicpu* after = next_instruction_after(hp1);
  const bool jump_follows = after != nullptr && (after->is_jump || after->opcode == A_Jcc || after->opcode == A_JMP);
  const bool copy_dies = !register_used_after_advancing(r, hp1, {});
  hp1->set_register_operand(0, a);
  hp1->set_register_operand(1, a);
  // If R is still needed, or no jump follows, the test reads A but the copy remains and nullopt
  // lets the later rules look at it. Otherwise the copy goes and `p` moves on to the test.
  if (jump_follows && copy_dies) {
    remove_instruction(i);
    p = hp1;
    return false;
  }
  return std::nullopt;
}

// 5. A store and what follows it.
std::optional<bool> TX86AsmOptimizer::mov_store_then(tai*& p, taicpu* i, taicpu* hp1) {
  const toper& source = *i->operands[0];
  const toper& destination = *i->operands[1];
  // 5.1 A store into the frame just before the routine returns.
  if (source.operand_type == top_reg && destination.operand_type == top_ref && current_procinfo != nullptr &&
      is_routine_exit_sequence(hp1)) {
    const treference& mem = *destination.ref;
    aint result_offset = 0;
    const bool has_result = result_variable_frame_offset(result_offset);
    if (mem.base == current_procinfo->frame_pointer && mem.index == NR_NO &&
        (!has_result || mem.offset >= result_offset)) {
      // The item in front is looked up while the store is still linked. It is the starting point
      // for clearing the deallocations of the result register once the store is gone.
      tai* before_store = previous_list_item(p);
      remove_instruction(i);
      p = hp1;
      if (before_store != nullptr) remove_result_register_deallocations(*this, before_store);
      return false;
    }
  }
  // 5.2 A compare of the location just stored: the register holds it.
  if (source.operand_type == top_reg && destination.operand_type == top_ref &&
      (hp1->opcode == A_CMP || hp1->opcode == A_TEST) && hp1->opsize == i->opsize && hp1->operand_count == 2 &&
      is_reference_operand(hp1, 1) && references_equal(*hp1->operands[1]->ref, *destination.ref)) {
    // The sizes are equal, so the register holds exactly the bytes that were just written. The
    // store itself stays; only the memory read of the compare disappears, as in movl %eax,x; cmpl
    // $3,x becoming movl %eax,x; cmpl $3,%eax.
    hp1->set_register_operand(1, source.reg);
    keep_register_allocated_between(source.reg, p, hp1, used_regs);
  }
  return std::nullopt;
}

// 6.1 mov A,B; mov B,A, and mov A,mem1; mov mem2,A; cmp mem1,A.
bool TX86AsmOptimizer::mov_then_move_back(tai*& p, taicpu* i, taicpu* hp1) {
  const toper& source = *i->operands[0];
  const toper& destination = *i->operands[1];
  const toper& hp1_source = *hp1->operands[0];
  if (plain_operands_match(hp1_source, destination)) {
    // mov A,B; mov B,A
    if (source.operand_type == top_reg) keep_register_allocated_between(source.reg, p, hp1, used_regs);
    // The caller has already matched hp1's destination with this move's source. After movl %eax,x
    // the following movl x,%eax would load what %eax holds anyway.
    remove_instruction(hp1);
    return true;
  }
  // mov A,mem1; mov mem2,A; cmp mem1,A  becomes  mov A,mem1; cmp A,mem2
  taicpu* hp2 = next_instruction_after(hp1);
  // The old compare computes the new A minus mem1, which is mem2 minus the old A. With A = 5 and
  // mem2 = 9 both forms compute 9 - 5, so every condition keeps its meaning. A must be dead
  // afterwards, because it is no longer loaded from mem2.
  if (destination.operand_type == top_ref && hp1_source.operand_type == top_ref &&
      hp1_source.ref->address_kind == addr_no && source.operand_type == top_reg && hp2 != nullptr &&
      hp2->opcode == A_CMP && hp2->opsize == i->opsize && hp2->operand_count == 2 &&
      is_reference_operand(hp2, 0) && references_equal(*hp2->operands[0]->ref, *destination.ref) &&
      is_register_operand(hp2, 1) && operand_register(hp2, 1) == source.reg &&
      !register_used_after_advancing(source.reg, hp2, {next_list_item(hp1)})) {
    const TRegister a = source.reg;
    // The reference is copied because the next steps overwrite the operand that holds it: mem2
    // moves from operand 0 to operand 1 of the same instruction.
    const treference mem2 = *hp1_source.ref;
    remove_instruction(hp2);
    hp1->opcode = A_CMP;
    hp1->set_register_operand(0, a);
    hp1->set_reference_operand(1, mem2);
    keep_register_allocated_between(a, p, hp1, used_regs);
  }
  return false;
}

// 6.2 mov A,mem; mov mem,C, and mov mem1,R; mov R,mem2; mov mem2,S.
std::optional<bool> TX86AsmOptimizer::mov_then_crosswise_move(tai*& p, taicpu* i, taicpu* hp1) {
  // Reached when the second move's operand kinds mirror the first's. A nullopt means that neither
  // shape fitted, and mov_then_move goes on to its remaining rules.
  const toper& source = *i->operands[0];
  const toper& destination = *i->operands[1];
  const toper& hp1_source = *hp1->operands[0];
  const toper& hp1_destination = *hp1->operands[1];
  const TRegister r = destination.operand_type == top_reg ? destination.reg : NR_NO;
  if (destination.operand_type == top_ref && references_equal(*destination.ref, *hp1_source.ref) &&
      source.operand_type == top_reg) {
    // mov A,mem; mov mem,C  reads A instead of the memory.
    keep_register_allocated_between(source.reg, p, hp1, used_regs);
    // The store is kept, since the memory may be read later; what goes is the load that would
    // fetch the same value back.
    hp1->set_register_operand(0, source.reg);
    return false;
  }
  taicpu* hp2 = next_instruction_after(hp1);
  if (!(source.operand_type == top_ref && destination.operand_type == top_reg && hp2 != nullptr &&
        hp2->opcode == A_MOV && hp2->opsize == i->opsize && hp2->operand_count == 2 &&
        is_reference_operand(hp2, 0) && is_register_operand(hp2, 1) &&
        references_equal(*hp2->operands[0]->ref, *hp1_destination.ref) &&
        is_register_operand(hp1, 0) && operand_register(hp1, 0) == r))
    return std::nullopt;
  // mov mem1,R; mov R,mem2; mov mem2,S
  const TRegister s = operand_register(hp2, 1);
  // Both references are copied first, because the cases below exchange operands between the three
  // instructions and would otherwise overwrite one that is still needed.
  const treference mem1 = *source.ref;
  const treference mem2 = *hp1_destination.ref;
  // R is needed just to carry the value, so the load goes directly into S, S is stored and the
  // reload vanishes. S must not address mem2: it is now written before the store, which would then
  // go to another place.
  if (!reference_uses_register(s, *hp2->operands[0]->ref) &&
      !register_used_after_advancing(r, hp1, {next_list_item(p)})) {
    keep_register_allocated_between(s, p, hp2, used_regs);
    i->set_register_operand(1, s);
    hp1->set_register_operand(0, s);
    remove_instruction(hp2);
  } else if (r != s && !reference_uses_register(r, mem1) && !reference_uses_register(s, mem2)) {
    hp1->set_reference_operand(0, mem1);
    hp1->set_register_operand(1, s);
    hp2->set_register_operand(0, r);
    hp2->set_reference_operand(1, mem2);
    keep_register_allocated_between(r, p, hp2, used_regs);
    keep_register_allocated_between(s, hp1, hp2, used_regs);
    // mem1 is now read twice, so the registers that address it have to stay allocated beyond the
    // first load.
    for (TRegister address : {mem1.base, mem1.index})
      if (address != NR_NO && register_type_of(address) == R_INTREGISTER && superregister_of(address) <= 5)
        keep_register_allocated_between(address, p, hp2, used_regs);
  } else if (r == s) {
    // R has just been stored to mem2 and is S itself, so the reload would bring back the value it
    // already holds.
    remove_instruction(hp2);
  } else {
    // The order cannot be changed here, but S can still be copied from R instead of being read
    // back from mem2.
    hp2->set_register_operand(0, r);
    keep_register_allocated_between(r, p, hp2, used_regs);
  }
  return false;
}

// 6. Two moves of one size.
bool TX86AsmOptimizer::mov_then_move(tai*& p, taicpu* i, taicpu* hp1) {
  const toper& source = *i->operands[0];
  const toper& destination = *i->operands[1];
  const toper& hp1_source = *hp1->operands[0];
  const toper& hp1_destination = *hp1->operands[1];
  const bool destination_register = destination.operand_type == top_reg;
  const TRegister r = destination_register ? destination.reg : NR_NO;
  // Crosswise compares operand kinds, not the operands themselves: register to memory followed by
  // memory to register, for instance. A constant source is left out, since no move can have a
  // constant as its destination.
  const bool crosswise = hp1_source.operand_type == destination.operand_type &&
                         hp1_destination.operand_type == source.operand_type &&
                         source.operand_type != top_const;
  if (crosswise && plain_operands_match(hp1_destination, source)) return mov_then_move_back(p, i, hp1);
  if (crosswise) {
    if (const std::optional<bool> done = mov_then_crosswise_move(p, i, hp1)) return *done;
  }
  // For example movl $5,x; movl x,%eax becomes movl $5,%eax; movl %eax,x. The register is now
  // written before the store, so it must not take part in the address of the location.
  if (source.operand_type == top_const && destination.operand_type == top_ref &&
      hp1_source.operand_type == top_ref && hp1_destination.operand_type == top_reg &&
      references_equal(*hp1_source.ref, *destination.ref) &&
      !reference_uses_register(hp1_destination.reg, *hp1_source.ref)) {
    // mov $c,mem; mov mem,R  becomes  mov $c,R; mov R,mem
    const TRegister target = hp1_destination.reg;
    const treference mem = *destination.ref;
    keep_register_allocated_between(target, p, hp1, used_regs);
    i->set_register_operand(1, target);
    hp1->set_register_operand(0, target);
    hp1->set_reference_operand(1, mem);
    // The second instruction now does the storing that the first one did, so it takes over that
    // source position.
    hp1->position = i->position;
    return false;
  }
  // The first value is overwritten unread. An address counts as a read: in movl x,%eax; movl
  // 4(%eax),%eax the first load is needed and stays.
  if (destination_register && hp1_destination.operand_type == top_reg && hp1_destination.reg == r &&
      !operand_uses_register(r, hp1_source)) {
    // mov X,R; mov Y,R
    update_used_register_sets(used_regs, next_list_item(p));
    remove_instruction(i);
    p = hp1;
    return true;
  }
  return false;
}

// 7. Load, operate, store back: the operation works on the location.
void TX86AsmOptimizer::mov_operate_store_back(tai*& p, taicpu* i, taicpu* hp1, taicpu* hp2) {
  const toper& source = *i->operands[0];
  const TRegister r = i->operands[1]->reg;
  // The stored part must be the operation's low bits: a narrower store of
  // a right shift would take bits shifted in from above.
  const TRegister stored = operand_register(hp2, 0);
  // Take a long 0x1234 shifted right by 4 and stored as a byte. The long shift gives 0x123 and
  // stores 0x23, but a byte shift of 0x34 would give 0x03. Additions, logical operations and left
  // shifts get their low bits from low bits alone.
  const bool right_shift = hp1->opcode == A_SHR || hp1->opcode == A_SAR;
  const bool low_part = subregister_of(stored) != R_SUBH && register_covers_register(r, stored) &&
                        (!right_shift || hp2->opsize == hp1->opsize);
  // A byte operation needs its other register in byte form, which in 32-bit code registers like
  // %esi do not have. Shifts are exempt, because fold_operation_into_location leaves their count
  // alone.
  const bool other_has_size = hp2->opsize != S_B || hp1->operand_count != 2 || !is_register_operand(hp1, 0) ||
                              right_shift || hp1->opcode == A_SHL || has_byte_register_form(operand_register(hp1, 0));
  // R no longer receives the result, so it must be dead after the store. At another size the
  // operation would also set other flags, for example a carry out of bit 7 instead of bit 31, so
  // then the flags must be dead too.
  if (low_part && other_has_size && !register_used_after_advancing(r, hp2, {next_list_item(p), next_list_item(hp1)}) &&
      (hp2->opsize == hp1->opsize || flags_dead_after(hp2, {next_list_item(p), next_list_item(hp1)}))) {
    fold_operation_into_location(hp1, source, hp2);
    remove_instruction(hp2);
    remove_instruction(i);
    p = hp1;
  }
}

// 8. mov $0,R; bts N,R; or Y,R  becomes  mov Y,R; bts N,R
bool TX86AsmOptimizer::mov_zero_bts_or(tai*& p, taicpu* i, taicpu* hp1, taicpu* hp2) {
  // Both orders give Y with bit N set. With N = 3 and Y = 0x11 the old code makes 8 and then 0x19,
  // the new code loads 0x11 and makes 0x19. The final flags come from bts instead of or, so nobody
  // may read them.
  const TRegister r = i->operands[1]->reg;
  if (!(operand_is_constant(*i->operands[0], 0) && hp2 != nullptr && hp1->opcode == A_BTS &&
        hp1->opsize == i->opsize && hp1->operand_count == 2 && is_register_operand(hp1, 1) &&
        operand_register(hp1, 1) == r && !operand_uses_register(r, *hp1->operands[0]) && hp2->opcode == A_OR &&
        hp2->opsize == i->opsize && hp2->operand_count == 2 && is_register_operand(hp2, 1) &&
        operand_register(hp2, 1) == r && !operand_uses_register(r, *hp2->operands[0]) &&
        flags_dead_after(hp2, {next_list_item(p), next_list_item(hp1)})))
    return false;
  hp2->opcode = A_MOV;
  // The bts is unlinked and put back behind the new move; it is not freed. Before the move, its
  // bit would be overwritten by Y.
  asm_list->unlink_item(hp1);
  asm_list->link_after(hp1, hp2);
  remove_instruction(i);
  p = hp1;
  // True says that the rule applied. main_pass_mov uses it to stop looking at further rules and
  // itself returns false.
  return true;
}

// 9. mov mem,R; lea (D,R),D  becomes  add mem,D
void TX86AsmOptimizer::mov_then_lea_sum(tai*& p, taicpu* i, taicpu* hp1) {
  const toper& source = *i->operands[0];
  const TRegister r = i->operands[1]->reg;
  if (!(source.operand_type == top_ref && hp1->opcode == A_LEA && hp1->opsize == S_L && hp1->operand_count == 2 &&
        is_reference_operand(hp1, 0) && is_register_operand(hp1, 1)))
    return;
  const treference& ref = *hp1->operands[0]->ref;
  const TRegister d = operand_register(hp1, 1);
  // The address must be the bare sum D + R. An offset or a scaled index, as in 4(%eax,%ecx,2),
  // would be lost in a single add.
  const bool sum = ref.offset == 0 && ref.scale_factor <= 1 && ref.segment == NR_NO && ref.symbol == nullptr &&
                   ref.relative_symbol == nullptr && d != r &&
                   ((ref.base == d && ref.index == r) || (ref.base == r && ref.index == d));
  // The add reads memory directly and leaves R unset, so R must be dead. It also writes the flags,
  // which lea leaves alone.
  if (sum && !register_used_after_advancing(r, hp1, {}) && flags_dead_after(hp1, {})) {
    const treference mem = *source.ref;
    hp1->opcode = A_ADD;
    hp1->set_reference_operand(0, mem);
    remove_instruction(i);
    p = hp1;
  }
}

bool TX86AsmOptimizer::main_pass_mov(tai*& p) {
  taicpu* i = static_cast<taicpu*>(p);
  if (i->operand_count != 2) return false;
  toper& source = *i->operands[0];
  toper& destination = *i->operands[1];
  tai* hp1_item = nullptr;
  step_to_next_instruction(p, hp1_item);
  taicpu* hp1 = x86_instruction_of(hp1_item);

  // 1. A move of an operand onto itself.
  if (source.operand_type != top_const && plain_operands_match(source, destination)) {
    update_used_register_sets(used_regs, next_list_item(p));
    remove_instruction(i);
    p = hp1_item;
    return true;
  }

  const bool destination_register = destination.operand_type == top_reg;
  const TRegister r = destination_register ? destination.reg : NR_NO;
  std::optional<bool> done;
  // At most one of these four groups is tried for a move, and the store rules are reached only if
  // no register shape matched. A group that finds nothing to do still leaves the move to the rules
  // further down.
  if (hp1 != nullptr && destination_register && hp1->opcode == A_AND && hp1->operand_count == 2 &&
      is_constant_operand(hp1, 0) && is_register_operand(hp1, 1)) {
    done = mov_then_mask(p, i, hp1);
  } else if (hp1 != nullptr && destination_register && hp1->opcode == A_MOV && hp1->operand_count == 2 &&
             is_register_operand(hp1, 0) && operand_register(hp1, 0) == r &&
             !operand_uses_register(r, *hp1->operands[1]) &&
             !register_used_after_advancing(r, hp1, {next_list_item(p)})) {
    done = mov_copy_through_dying_register(p, i, hp1);
  } else if (hp1 != nullptr && is_plain_register_move(i) &&
             (hp1->opcode == A_OR || hp1->opcode == A_AND || hp1->opcode == A_TEST) && hp1->operand_count == 2 &&
             is_register_operand(hp1, 0) && is_register_operand(hp1, 1) && operand_register(hp1, 0) == r &&
             operand_register(hp1, 1) == r) {
    done = mov_copy_tested(p, i, hp1);
  } else if (hp1 != nullptr) {
    done = mov_store_then(p, i, hp1);
  }
  // This asks whether the optional holds a value, not whether that value is true: a rule that
  // answered false has also finished with this move.
  if (done) return *done;

  // Equal sizes are needed before equal operands can stand for the same bytes.
  if (hp1 != nullptr && hp1->opcode == A_MOV && hp1->opsize == i->opsize && hp1->operand_count == 2)
    return mov_then_move(p, i, hp1);
  if (hp1 == nullptr) return false;

  taicpu* hp2 = next_instruction_after(hp1);
  // X must not be addressed through R, because the load changes R and the store would then reach
  // another location than the load. The width and flag conditions are left to
  // mov_operate_store_back.
  if (destination_register && hp2 != nullptr && hp2->opcode == A_MOV && hp2->operand_count == 2 &&
      is_register_operand(hp2, 0) && plain_operands_match(*hp2->operands[1], source) &&
      is_same_super_register(operand_register(hp2, 0), r) && is_foldable_arithmetic_on_register(hp1, r) &&
      source.operand_type != top_const && !operand_uses_register(r, source)) {
    mov_operate_store_back(p, i, hp1, hp2);
    return false;
  }
  if (destination_register && mov_zero_bts_or(p, i, hp1, hp2)) return false;
  if (destination_register) mov_then_lea_sum(p, i, hp1);
  return false;
}

bool TX86AsmOptimizer::main_pass_extension(tai*& p) {
  taicpu* i = static_cast<taicpu*>(p);
  if (i->operand_count != 2 || !is_register_operand(i, 1)) return false;
  const toper& x = *i->operands[0];
  const TRegister r = operand_register(i, 1);
  taicpu* hp1 = next_instruction_after(p);
  const bool zero = i->opcode == A_MOVZX;

  // 1. Extend, operate, store the low part back where it came from.
  taicpu* hp2 = hp1 != nullptr ? next_instruction_after(hp1) : nullptr;
  // The width that is read from X, which the store has to match so that the folded operation
  // touches the same bytes.
  const topsize loaded = i->opsize == S_WL ? S_W : S_B;
  if (hp2 != nullptr && is_foldable_arithmetic_on_register(hp1, r) && hp2->opcode == A_MOV &&
      hp2->operand_count == 2 && is_register_operand(hp2, 0) && plain_operands_match(*hp2->operands[1], x) &&
      x.operand_type != top_const && !operand_uses_register(r, x)) {
    const TRegister stored = operand_register(hp2, 0);
    const bool other_is_byte_register =
        hp2->opsize != S_B || !is_register_operand(hp1, 0) || hp1->operand_count != 2 ||
        has_byte_register_form(operand_register(hp1, 0));
    // A right shift of the extended value equals one of the narrow value
    // only when it fills with what the extension filled in.
    const bool shift_fits = (hp1->opcode != A_SHR || zero) && (hp1->opcode != A_SAR || !zero);
    // The flags must be dead because they are now set at the narrow width: 0xff plus 1 is 0x100
    // and not zero as a long, but zero with a carry as a byte.
    if (is_same_super_register(stored, r) && subregister_of(stored) != R_SUBH && hp2->opsize == loaded &&
        other_is_byte_register && shift_fits &&
        !register_used_after_advancing(stored, hp2, {next_list_item(p), next_list_item(hp1)}) &&
        flags_dead_after(hp2, {next_list_item(p), next_list_item(hp1)})) {
      fold_operation_into_location(hp1, x, hp2);
      remove_instruction(hp2);
      remove_instruction(i);
      p = hp1;
      return false;
    }
  }
  // The rules below rely on the upper bits being zero, so a sign extension ends here.
  if (!zero) return false;

  // 2.1 A mask that keeps exactly the extended bits.
  const bool mask_follows = hp1 != nullptr && hp1->opcode == A_AND && hp1->operand_count == 2 && is_constant_operand(hp1, 0) &&
                            is_register_operand(hp1, 1) && operand_register(hp1, 1) == r;
  if (mask_follows) {
    const std::int64_t c = operand_constant(hp1, 0);
    // movzbl has already cleared the bits above 0xff, so the same mask adds nothing but the flags
    // it sets.
    const bool same_mask = ((i->opsize == S_BW || i->opsize == S_BL) && c == 0xff) || (i->opsize == S_WL && c == 0xffff);
    if (same_mask && flags_dead_after(hp1, {next_list_item(p)})) {
      remove_instruction(hp1);
      return false;
    }
  }
  if (x.operand_type == top_reg) {
    // 2.2 From the low part of a register.
    const TRegister s = x.reg;
    const TSubRegister low = i->opsize == S_WL ? R_SUBW : R_SUBL;
    // A source such as %ah is refused: as part of the whole register its bits are not at the
    // bottom, so neither a mask nor a wide copy would deliver them.
    if (subregister_of(s) != low || (i->opsize != S_BW && i->opsize != S_BL && i->opsize != S_WL)) return false;
    const topsize size = i->opsize == S_BW ? S_W : S_L;
    const std::int64_t keep = i->opsize == S_WL ? 0xffff : 0xff;
    if (is_same_super_register(s, r) && !peephole_optimises_for_size()) {
      // movzbl %al,%eax becomes andl $0xff,%eax. The extension leaves the flags alone and the and
      // does not, hence the check.
      if (flags_dead_after(p, {})) {
        i->opcode = A_AND;
        i->set_operand_size(size);
        i->set_constant_operand(0, keep);
      }
    } else if (mask_follows) {
      TRegister wide = s;
      set_subregister(wide, size == S_W ? R_SUBW : R_SUBD);
      i->opcode = A_MOV;
      i->set_operand_size(size);
      i->set_register_operand(0, wide);
      // The wide copy brings in upper bits that the extension used to clear, so the mask must
      // clear them now. With a byte source, a mask of 0x1f0 becomes 0xf0.
      hp1->set_constant_operand(0, operand_constant(hp1, 0) & keep);
    }
    return false;
  }
  if (x.operand_type == top_ref && mask_follows) {
    // 2.3 A load of the wider size, masked: only from the stack or the
    // frame, where the bytes above the value are there to be read.
    std::int64_t keep = 0;
    topsize size = S_NO;
    switch (i->opsize) {
      case S_BW: size = S_W; keep = 0xff; break;
      case S_BL: size = S_L; keep = 0xff; break;
      case S_WL: size = S_L; keep = 0xffff; break;
      default: report_internal_error(2017050704);
    }
    if (is_stack_or_frame_reference(*x.ref)) {
      i->opcode = A_MOV;
      i->set_operand_size(size);
      // As with a register source, the mask takes over the clearing, here of the neighbouring
      // bytes that the wider load reads along with the value.
      hp1->set_constant_operand(0, operand_constant(hp1, 0) & keep);
    }
  }
  return false;
}

}  // namespace qxc
