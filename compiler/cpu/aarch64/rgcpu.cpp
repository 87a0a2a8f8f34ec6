// The AArch64 register allocators: spill loads and stores that reach any
// spill slot through an index register, and the interference edges with sp
// that keep it out of instructions that cannot encode it.
#include "cpu/aarch64/rgcpu.h"

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "cpu/aarch64/aasmcpu.h"
#include "cpu/aarch64/aasmcpu_spill.h"
#include "cpu/aarch64/cpubase.h"

namespace qxc {

namespace {

// The super-register of sp in the integer allocator.
constexpr TSuperRegister rgcpu_stack_pointer = 32;

bool rgcpu_is_integer_register(TRegister r) { return r != 0 && register_type_of(r) == R_INTREGISTER; }

}  // namespace

// ---------------------------------------------------------------------------
// trgcpu

TSubRegister trgcpu::spill_subregister(TRegister r) const {
  if (register_type_of(r) == R_MMREGISTER) return subregister_of(r);
  return default_subregister;
}

void trgcpu::insert_spill_load(TAsmList* list, tai* position, const treference& spill_temp, TRegister temp_register,
                               TSuperRegister spilled) {
  spill_through_index_register(list, A_LDR, position, spill_temp, temp_register, spilled);
}

void trgcpu::insert_spill_store(TAsmList* list, tai* position, const treference& spill_temp,
                                TRegister temp_register, TSuperRegister spilled) {
  spill_through_index_register(list, A_STR, position, spill_temp, temp_register, spilled);
}

void trgcpu::spill_through_index_register(TAsmList* list, TAsmOp opcode, tai* position,
                                          const treference& spill_temp, TRegister temp_register,
                                          TSuperRegister spilled) {
  if (classify_reference(opcode, tcgsize_of_register(temp_register), PF_None, spill_temp) == sr_simple) {
    if (opcode == A_LDR)
      trgobj::insert_spill_load(list, position, spill_temp, temp_register, spilled);
    else
      trgobj::insert_spill_store(list, position, spill_temp, temp_register, spilled);
    return;
  }
  // The slot's offset goes into a helper register that indexes the base.
  TAsmList* helper_list = create<TAsmList>();
  const bool integer_temp = register_type_of(temp_register) == R_INTREGISTER;
  TRegister helper;
  if (integer_temp) {
    TSubRegisterSet subs;
    subs.include(R_SUBQ);
    helper = new_register_for_subregister_set(helper_list, subs);
  } else {
    helper = current_cg->new_address_register(helper_list, OS_64);
  }
  current_cg->load_constant_to_register(helper_list, OS_64, spill_temp.offset, helper);
  treference ref;
  clear_reference(ref, 8, tvolatilityset());
  ref.base = spill_temp.base;
  ref.index = helper;
  ref.offset = 0;
  tai_cpu_abstract* access =
      opcode == A_LDR ? spilling_create_load(ref, temp_register) : spilling_create_store(temp_register, ref);
  helper_list->append_item(access);
  // The instruction hook tells the uses while registers are allocated; a
  // temporary or helper it missed still needs its live range.
  if (register_type_of(temp_register) == register_type && reginfo[superregister_of(temp_register)].live_start == nullptr)
    record_register_use(access, temp_register, 1);
  if (integer_temp) {
    const TSuperRegister n = superregister_of(helper);
    if (reginfo[n].live_start == nullptr) record_register_use(access, helper, 1);
    live_registers.remove(n);
    insert_live_range_markers(helper_list, n);
  }
  note_instruction_register_conflicts(access);
  if (position == nullptr)
    list->move_list_to_front(*helper_list);
  else
    list->move_list_after(position, *helper_list);
  free_object(helper_list);
}

// ---------------------------------------------------------------------------
// trgintcpu

void trgintcpu::note_instruction_register_conflicts(tai* item) {
  if (item->item_kind != ait_instruction) return;
  auto* instruction = static_cast<tai_cpu_abstract*>(item);
  const int count = instruction->operand_count;
  if (count == 0) return;
  const toper& last = *instruction->operands[count - 1];
  switch (instruction->opcode) {
    case A_MOV:
      // A move from or to sp is encodable.
      return;
    case A_AND:
    case A_EOR:
    case A_ORR:
    case A_TST:
      // The immediate forms may write sp.
      if (last.operand_type == top_const) return;
      break;
    case A_ADD:
    case A_SUB:
    case A_CMP:
    case A_CMN: {
      bool general = false;
      if (last.operand_type == top_shifterop) {
        const auto* shift = static_cast<const tshifterop*>(last.shifterop);
        const toper& first = *instruction->operands[0];
        const bool is_64bit = first.operand_type == top_reg && subregister_of(first.reg) == R_SUBQ;
        general = !is_valid_shifter_operand(instruction->opcode, false, true, is_64bit, shift->shiftmode,
                                            shift->shiftimm);
      }
      if (general) break;
      // Only the last register operand, the one that may be shifted or
      // extended, cannot be sp.
      const int n = last.operand_type == top_shifterop ? count - 2 : count - 1;
      if (n >= 0) {
        const toper& operand = *instruction->operands[n];
        if (operand.operand_type == top_reg && rgcpu_is_integer_register(operand.reg))
          add_edge(superregister_of(operand.reg), rgcpu_stack_pointer);
      }
      return;
    }
    default:
      break;
  }
  for (int i = 0; i < count; ++i) {
    const toper& operand = *instruction->operands[i];
    if (operand.operand_type == top_reg) {
      if (rgcpu_is_integer_register(operand.reg)) add_edge(superregister_of(operand.reg), rgcpu_stack_pointer);
    } else if (operand.operand_type == top_ref) {
      const treference& ref = *operand.ref;
      if (rgcpu_is_integer_register(ref.index)) add_edge(superregister_of(ref.index), rgcpu_stack_pointer);
      // A register the instruction transfers is never its written-back base.
      if ((ref.address_mode == AM_PREINDEXED || ref.address_mode == AM_POSTINDEXED) &&
          rgcpu_is_integer_register(ref.base)) {
        for (int j = 0; j < i; ++j) {
          const toper& before = *instruction->operands[j];
          if (before.operand_type == top_reg && rgcpu_is_integer_register(before.reg))
            add_edge(superregister_of(before.reg), superregister_of(ref.base));
        }
      }
    }
  }
}

}  // namespace qxc
