// The peephole rules of x87 and SSE/AVX code: loads that feed a popping
// operation, a store reloaded just before the return, and register moves
// around scalar arithmetic.
#include "codegen/procinfo.h"
#include "cpu/x86/aoptx86.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

namespace {

constexpr TRegister NR_ST1 = x86_register(x86_fpu_type, 0, 1);

taicpu* fpu_next_instruction_of(tai* item) {
  tai* next = nullptr;
  if (!TAoptBase::step_to_next_instruction(item, next) || next->item_kind != ait_instruction) return nullptr;
  return static_cast<taicpu*>(next);
}

taicpu* fpu_previous_instruction_of(tai* item) {
  tai* previous = nullptr;
  if (!TAoptBase::step_to_previous_instruction(item, previous) || previous->item_kind != ait_instruction)
    return nullptr;
  return static_cast<taicpu*>(previous);
}

bool is_register_operand(const taicpu& instruction, int n, TRegister r) {
  return n < instruction.operand_count && instruction.operands[n]->operand_type == top_reg &&
         instruction.operands[n]->reg == r;
}

bool fpu_has_two_registers(const taicpu& instruction) {
  return instruction.operand_count == 2 && instruction.operands[0]->operand_type == top_reg &&
         instruction.operands[1]->operand_type == top_reg;
}

// The non-popping form that does what a popping operation does to a value
// loaded just before it; A_NONE for other opcodes.
TAsmOp replacement_of_popping(TAsmOp op) {
  switch (op) {
    case A_FADDP: return A_FADD;
    case A_FMULP: return A_FMUL;
    case A_FSUBP: return A_FSUBR;
    case A_FSUBRP: return A_FSUB;
    case A_FDIVP: return A_FDIVR;
    case A_FDIVRP: return A_FDIV;
    default: return A_NONE;
  }
}

// The operation on %st and %st(1) of a popping opcode, as the code
// generator writes it.
bool is_popping_on_top_two(const taicpu& instruction) {
  return replacement_of_popping(instruction.opcode) != A_NONE && instruction.operand_count == 2 &&
         is_register_operand(instruction, 0, NR_ST) && is_register_operand(instruction, 1, NR_ST1);
}

void fpu_unlink_and_free(TAsmList* list, tai* item) {
  list->unlink_item(item);
  free_object(item);
}

}  // namespace

// Nothing reads the routine's frame below the saved frame pointer after the
// routine has returned; the result variable, when it lives there, is
// returned from it and so only stores at or above it can go.
bool frame_store_is_dead_at_exit(const treference& ref) {
  if (current_procinfo == nullptr || current_procinfo->frame_pointer != NR_EBP) return false;
  if (ref.base != NR_EBP || ref.index != NR_NO || ref.symbol != nullptr || ref.relative_symbol != nullptr ||
      ref.segment != NR_NO)
    return false;
  // The saved frame pointer and the return address are no variables.
  if (ref.offset >= 0 && ref.offset < 8) return false;
  const tprocdef* procdef = current_procinfo->procdef;
  if (procdef != nullptr && procdef->result_symbol != nullptr &&
      procdef->result_symbol->is_a(tabstractnormalvarsym::static_class())) {
    const tlocation& location = static_cast<const tabstractnormalvarsym*>(procdef->result_symbol)->local_loc;
    if ((location.kind == LOC_REFERENCE || location.kind == LOC_CREFERENCE) &&
        location.reference.base == NR_EBP && ref.offset < location.reference.offset)
      return false;
  }
  return true;
}

bool TX86AsmOptimizer::main_pass_fld(tai*& p) {
  auto* fld = static_cast<taicpu*>(p);
  taicpu* hp1 = fpu_next_instruction_of(p);
  if (hp1 == nullptr || fld->operand_count != 1) return false;
  const toper& source = *fld->operands[0];
  if (source.operand_type == top_reg) {
    // fld %st(i); fop(p) %st,%st(1)  ->  fop(r) %st(i),%st
    if (!is_popping_on_top_two(*hp1)) return false;
    hp1->opcode = replacement_of_popping(hp1->opcode);
    hp1->set_register_operand(0, source.reg);
    hp1->set_register_operand(1, NR_ST);
    fpu_unlink_and_free(asm_list, p);
    p = hp1;
    return true;
  }
  if (source.operand_type != top_ref || (fld->opsize != S_FS && fld->opsize != S_FL)) return false;
  if (!(fpu_has_two_registers(*hp1) && is_register_operand(*hp1, 0, NR_ST) && is_register_operand(*hp1, 1, NR_ST1)))
    return false;
  // A second load of what the previous instruction loaded is a copy of the
  // top.  (A store leaves the top unrounded, so only a load qualifies.)
  taicpu* previous = fpu_previous_instruction_of(p);
  if (previous != nullptr && previous->opcode == A_FLD && previous->opsize == fld->opsize &&
      previous->operand_count == 1 && previous->operands[0]->operand_type == top_ref &&
      references_equal(*previous->operands[0]->ref, *source.ref)) {
    if (hp1->opcode == A_FADDP || hp1->opcode == A_FMULP) {
      fpu_unlink_and_free(asm_list, p);
      p = previous;
      hp1->opcode = hp1->opcode == A_FADDP ? A_FADD : A_FMUL;
      hp1->set_register_operand(0, NR_ST);
      hp1->set_register_operand(1, NR_ST);
    } else {
      fld->set_register_operand(0, NR_ST);
      fld->set_operand_size(S_FL);
    }
    return false;
  }
  if (replacement_of_popping(hp1->opcode) == A_NONE) return false;
  // fld mem; fop(p) %st,%st(1)  ->  fop(r) mem
  fld->opcode = replacement_of_popping(hp1->opcode);
  fpu_unlink_and_free(asm_list, hp1);
  return false;
}

bool TX86AsmOptimizer::store_before_exit(tai*& p) {
  auto* store = static_cast<taicpu*>(p);
  if (store->opsize != S_FX || store->operand_count != 1 || store->operands[0]->operand_type != top_ref) return false;
  taicpu* load = fpu_next_instruction_of(p);
  const TAsmOp load_opcode = store->opcode == A_FSTP ? A_FLD : A_FILD;
  if (load == nullptr || load->opcode != load_opcode || load->opsize != S_FX || load->operand_count != 1 ||
      load->operands[0]->operand_type != top_ref || !references_equal(*load->operands[0]->ref, *store->operands[0]->ref))
    return false;
  taicpu* exit = fpu_next_instruction_of(load);
  if (exit == nullptr || !is_routine_exit_sequence(exit) || !frame_store_is_dead_at_exit(*store->operands[0]->ref))
    return false;
  fpu_unlink_and_free(asm_list, load);
  fpu_unlink_and_free(asm_list, p);
  p = exit;
  remove_result_register_deallocations(*this, p);
  return true;
}

bool TX86AsmOptimizer::main_pass_scalar_move(tai*& p) {
  auto* move = static_cast<taicpu*>(p);
  if (move->operand_count != 2) return false;
  taicpu* hp1 = fpu_next_instruction_of(p);
  if (hp1 == nullptr || hp1->opcode != move->opcode || hp1->opsize != move->opsize || hp1->operand_count != 2) return false;
  const toper& a = *move->operands[0];
  const toper& b = *move->operands[1];
  // mov A,B; mov B,A: the second move changes nothing.
  if (hp1->operands[0]->operand_type != b.operand_type || hp1->operands[1]->operand_type != a.operand_type ||
      a.operand_type == top_const || b.operand_type == top_const || !operands_match(*hp1->operands[0], b) ||
      !operands_match(*hp1->operands[1], a))
    return false;
  if (a.operand_type == top_reg) keep_register_allocated_between(a.reg, p, hp1, used_regs);
  if (b.operand_type == top_reg && !register_used_after_advancing(b.reg, hp1, {})) {
    // Nothing reads B afterwards: the first move goes too.
    tai* following = next_list_item(hp1);
    fpu_unlink_and_free(asm_list, p);
    p = following;
  }
  fpu_unlink_and_free(asm_list, hp1);
  return true;
}

bool TX86AsmOptimizer::main_pass_commutative_scalar(tai*& p) {
  auto* operation = static_cast<taicpu*>(p);
  if (!fpu_has_two_registers(*operation)) return false;
  const TRegister a = operation->operands[0]->reg;
  const TRegister b = operation->operands[1]->reg;
  taicpu* hp1 = fpu_next_instruction_of(p);
  // op A,B; movapX B,A with B dead: op B,A.
  if (hp1 == nullptr || (hp1->opcode != A_MOVAPD && hp1->opcode != A_MOVAPS) || hp1->opsize != S_NO ||
      !fpu_has_two_registers(*hp1) || hp1->operands[0]->reg != b || hp1->operands[1]->reg != a ||
      register_used_after_advancing(b, hp1, {next_list_item(p)}))
    return false;
  operation->set_register_operand(0, b);
  operation->set_register_operand(1, a);
  fpu_unlink_and_free(asm_list, hp1);
  return true;
}

bool TX86AsmOptimizer::main_pass_aligned_move(tai*& p) {
  auto* move = static_cast<taicpu*>(p);
  if (!fpu_has_two_registers(*move)) return false;
  const TRegister a = move->operands[0]->reg;
  const TRegister b = move->operands[1]->reg;
  taicpu* hp1 = fpu_next_instruction_of(p);
  if (hp1 == nullptr || hp1->operand_count != 2 || !is_register_operand(*hp1, 1, b)) return false;
  const bool single = move->opcode == A_MOVAPS;
  const bool fits = single ? instruction_matches(hp1, {A_ADDSS, A_DIVSS, A_MULSS, A_SUBSS})
                           : instruction_matches(hp1, {A_ADDSD, A_DIVSD, A_MULSD, A_SUBSD});
  if (!fits) return false;
  taicpu* hp2 = fpu_next_instruction_of(hp1);
  if (hp2 == nullptr || hp2->opcode != move->opcode || !fpu_has_two_registers(*hp2) || hp2->operands[0]->reg != b ||
      hp2->operands[1]->reg != a || register_used_after_advancing(b, hp2, {next_list_item(p), next_list_item(hp1)}))
    return false;
  // movapX A,B; op X,B; movapX B,A  ->  op X,A (the first move stays when
  // the operation reads B twice: X is B itself).
  const bool reads_b_twice = operands_match(*hp1->operands[0], *hp1->operands[1]);
  if (reads_b_twice) {
    hp1->set_register_operand(1, a);
  } else {
    hp1->set_register_operand(1, a);
    fpu_unlink_and_free(asm_list, p);
  }
  fpu_unlink_and_free(asm_list, hp2);
  p = hp1;
  return true;
}

bool TX86AsmOptimizer::main_pass_avx_aligned_move(tai*& p) {
  auto* move = static_cast<taicpu*>(p);
  if (!fpu_has_two_registers(*move)) return false;
  const TRegister a = move->operands[0]->reg;
  const TRegister b = move->operands[1]->reg;
  if (a == b) {
    tai* following = next_list_item(p);
    fpu_unlink_and_free(asm_list, p);
    p = following;
    return true;
  }
  taicpu* hp1 = fpu_next_instruction_of(p);
  if (hp1 == nullptr) return false;
  if (hp1->opcode == move->opcode && hp1->opsize == S_NO && fpu_has_two_registers(*hp1) && hp1->operands[0]->reg == b) {
    if (!register_used_after_advancing(b, hp1, {next_list_item(p)})) {
      // vmovapX A,B; vmovapX B,C with B dead: vmovapX A,C.
      move->set_register_operand(1, hp1->operands[1]->reg);
      fpu_unlink_and_free(asm_list, hp1);
      return true;
    }
    if (hp1->operands[1]->reg == a) {
      // vmovapX A,B; vmovapX B,A: the second changes nothing.
      fpu_unlink_and_free(asm_list, hp1);
      return true;
    }
    return false;
  }
  if (!instruction_matches(hp1, {A_VFMADD132PD, A_VFNMADD231SD, A_VFMADD231SD}) || hp1->opsize != S_NO ||
      hp1->operand_count != 3 || !is_register_operand(*hp1, 2, b))
    return false;
  taicpu* hp2 = fpu_next_instruction_of(hp1);
  if (hp2 == nullptr || (hp2->opcode != A_VMOVAPD && hp2->opcode != A_VMOVAPS) || hp2->opsize != S_NO ||
      !fpu_has_two_registers(*hp2) || hp2->operands[0]->reg != b || hp2->operands[1]->reg != a ||
      register_used_after_advancing(b, hp2, {next_list_item(p), next_list_item(hp1)}))
    return false;
  // vmovapX A,B; vfmadd X,Y,B; vmovapX B,A  ->  vfmadd X,Y,A
  hp1->set_register_operand(2, a);
  fpu_unlink_and_free(asm_list, p);
  fpu_unlink_and_free(asm_list, hp2);
  p = hp1;
  return false;
}

bool TX86AsmOptimizer::main_pass_avx_operation(tai*& p) {
  auto* operation = static_cast<taicpu*>(p);
  if (operation->operand_count != 3 || operation->operands[2]->operand_type != top_reg) return false;
  const TRegister result = operation->operands[2]->reg;
  taicpu* hp1 = fpu_next_instruction_of(p);
  // vop X,Y,B; vmovapX B,C with B dead: vop X,Y,C.
  if (hp1 == nullptr || (hp1->opcode != A_VMOVAPD && hp1->opcode != A_VMOVAPS) || hp1->opsize != S_NO ||
      !fpu_has_two_registers(*hp1) || hp1->operands[0]->reg != result ||
      register_used_after_advancing(result, hp1, {next_list_item(p)}))
    return false;
  operation->set_register_operand(2, hp1->operands[1]->reg);
  fpu_unlink_and_free(asm_list, hp1);
  return true;
}

}  // namespace qxc
