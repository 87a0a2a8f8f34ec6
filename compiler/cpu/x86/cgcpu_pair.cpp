// 64-bit operations on register pairs and memory for the i386: every
// instruction is 32 bits wide; a memory operand's low half is at its
// offset and its high half four bytes further.
#include "cpu/x86/cgcpu_pair.h"

#include "codegen/aasmdata.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cgx86.h"
#include "driver/globals.h"
#include "driver/messageout.h"

namespace qxc {

namespace {

// The unchecked downcast relies on the current generator being an x86 one; it is needed to reach
// `simplify_reference`.
tcgx86* cgpair_cg() { return static_cast<tcgx86*>(current_cg); }

void cgpair_append(TAsmList* list, taicpu* instruction) { list->append_item(instruction); }

// Both halves come back as signed 32-bit values, the form the immediate operands take. For
// 0x00000001FFFFFFFF the low half is -1 and the high half is 1.
aint cgpair_low(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint64_t>(v)); }
// The shift is done on the unsigned value, so no sign bits are smeared in before the cast; -1
// gives a high half of -1 and 0x8000000000000000 gives the lowest 32-bit value.
aint cgpair_high(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint64_t>(v) >> 32); }

// Works on a copy, so the caller's reference stays as it was. Any instructions the simplification
// needs go onto the list here, so callers do this before they start a carry chain or branch, and
// derive the upper half from the result so that both halves share one address.
treference cgpair_simplified(TAsmList* list, const treference& ref) {
  treference copy = ref;
  cgpair_cg()->simplify_reference(list, copy);
  return copy;
}

treference cgpair_upper(const treference& ref) {
  treference upper = ref;
  upper.offset += 4;
  return upper;
}

// Only addition and subtraction pass a carry or borrow from the low half to the high half; the
// bitwise operations treat the halves independently and need no flags kept.
bool cgpair_carries(topcg op) { return op == OP_ADD || op == OP_SUB; }

// Marks the flags as in use from before the low instruction until the high one has consumed the
// carry. Each hold must be paired with a release on the same path.
void cgpair_hold_flags(TAsmList* list) { current_cg->mark_register_allocated(list, NR_EFLAGS); }
void cgpair_release_flags(TAsmList* list) { current_cg->mark_register_released(list, NR_EFLAGS); }

void cgpair_move(TAsmList* list, TRegister source, TRegister destination) {
  current_cg->move_register_to_register(list, OS_32, OS_32, source, destination);
}

void cgpair_load(TAsmList* list, const treference& ref, TRegister r) {
  current_cg->load_reference_to_register(list, OS_32, OS_32, ref, r);
}

void cgpair_store(TAsmList* list, TRegister r, const treference& ref) {
  current_cg->store_register_to_reference(list, OS_32, OS_32, r, ref);
}

void cgpair_store_zero(TAsmList* list, const treference& ref) {
  current_cg->store_constant_to_reference(list, OS_32, 0, ref);
}

void cgpair_register_register(TAsmList* list, TAsmOp op, TRegister source, TRegister destination) {
  cgpair_append(list, taicpu::create_with_two_registers(op, S_L, source, destination));
}

void cgpair_constant_register(TAsmList* list, TAsmOp op, aint c, TRegister r) {
  cgpair_append(list, taicpu::create_with_constant_then_register(op, S_L, static_cast<std::int32_t>(c), r));
}

void cgpair_constant_reference(TAsmList* list, TAsmOp op, aint c, const treference& ref) {
  cgpair_append(list, taicpu::create_with_constant_then_reference(op, S_L, static_cast<std::int32_t>(c), ref));
}

bool cgpair_optimise_size() { return current_settings.optimizer_switches.contains(cs_opt_size); }

// The start of a shift by the count in cl: ecx holds the count, and the
// test of its bit 5 jumps to `below` for counts under 32.
void cgpair_begin_register_shift(TAsmList* list, TRegister count, TAsmLabel*& below, TAsmLabel*& done) {
  // ecx is reserved before the count is copied and remains so until the caller releases it after
  // the `done` label, because both branches shift by cl. The caller must emit both labels, `below`
  // and `done`, and the jump over the second branch.
  current_cg->reserve_cpu_register(list, NR_ECX);
  cgpair_move(list, count, NR_ECX);
  current_asmdata->create_jump_label(below);
  current_asmdata->create_jump_label(done);
  // Only bit 5 is tested, so the count acts modulo 64: 40 has the bit set and takes the
  // fall-through path, while 64 has it clear and jumps to `below`, where its low five bits shift
  // by zero.
  cgpair_append(list, taicpu::create_with_constant_then_register(A_TEST, S_B, 32, NR_CL));
  current_cg->jump_on_flags(list, F_E, below);
}

void cgpair_shift_opcode(topcg op, TAsmOp& opcode) {
  // Anything other than OP_SHL and OP_SHR becomes an arithmetic right shift, so callers must pass
  // one of the three shift operations.
  opcode = op == OP_SHL ? A_SHL : op == OP_SHR ? A_SHR : A_SAR;
}

}  // namespace

// The high opcode of an addition or subtraction takes in the carry left by the low one, so the low
// instruction must be emitted first with nothing that changes the flags in between. Negation,
// complement and shifts have no such pair and end in the internal error; callers handle them
// beforehand.
void x86_64bit_opcode_pair(topcg op, TAsmOp& low, TAsmOp& high) {
  switch (op) {
    case OP_ADD: low = A_ADD; high = A_ADC; return;
    case OP_SUB: low = A_SUB; high = A_SBB; return;
    case OP_AND: low = high = A_AND; return;
    case OP_OR: low = high = A_OR; return;
    case OP_XOR: low = high = A_XOR; return;
    default: report_internal_error(200203241);
  }
}

void tcg64f386::operation_reference_register_pair(TAsmList* list, topcg op, TCgSize size, const treference& ref,
                                                  tregister64 pair) {
  // The unary operations take their operand from memory and overwrite the pair, whereas the others
  // combine memory with the value the pair already holds. Loading first lets the register form do
  // the work in place.
  if (op == OP_NEG || op == OP_NOT) {
    load_reference_to_register_pair(list, ref, pair);
    operation_register_pair_register_pair(list, op, size, pair, pair);
    return;
  }
  TAsmOp low, high;
  x86_64bit_opcode_pair(op, low, high);
  // The address is simplified before the flags are held, since instructions emitted for it between
  // the two halves could destroy the carry.
  const treference memory = cgpair_simplified(list, ref);
  if (cgpair_carries(op)) cgpair_hold_flags(list);
  cgpair_append(list, taicpu::create_with_reference_then_register(low, S_L, memory, pair.reglo));
  cgpair_append(list, taicpu::create_with_reference_then_register(high, S_L, cgpair_upper(memory), pair.reghi));
  if (cgpair_carries(op)) cgpair_release_flags(list);
}

// For the unary operations the destination receives the result of the source; for shifts the
// destination is shifted by the count in the source's low register and its high register is
// ignored; otherwise the source is combined into the destination.
void tcg64f386::operation_register_pair_register_pair(TAsmList* list, topcg op, TCgSize, tregister64 source,
                                                      tregister64 destination) {
  const TRegister lo = destination.reglo;
  const TRegister hi = destination.reghi;
  switch (op) {
    case OP_NEG:
      // Only the low registers are compared, so a source that shares its low register with the
      // destination must share the high one too.
      if (source.reglo != lo) move_register_pair_to_register_pair(list, source, destination);
      // Negation is the complement plus one, with the one reaching the high half only when the low
      // half is zero. `neg` sets the carry unless its operand was zero, and subtracting -1 with
      // borrow adds 1 minus that carry. For the value 1, hi goes 0 to 0xFFFFFFFF and stays there,
      // and lo becomes 0xFFFFFFFF, giving -1. `not` leaves the flags alone.
      cgpair_append(list, taicpu::create_with_register(A_NOT, S_L, hi));
      cgpair_hold_flags(list);
      cgpair_append(list, taicpu::create_with_register(A_NEG, S_L, lo));
      cgpair_constant_register(list, A_SBB, -1, hi);
      cgpair_release_flags(list);
      return;
    case OP_NOT:
      if (source.reglo != lo) move_register_pair_to_register_pair(list, source, destination);
      cgpair_append(list, taicpu::create_with_register(A_NOT, S_L, hi));
      cgpair_append(list, taicpu::create_with_register(A_NOT, S_L, lo));
      return;
    case OP_SHL:
    case OP_SHR:
    case OP_SAR: {
      TAsmLabel* below = nullptr;
      TAsmLabel* done = nullptr;
      // The count is copied to ecx before either destination half changes, so it may live in the
      // destination's own low register.
      cgpair_begin_register_shift(list, source.reglo, below, done);
      // Counts of 32 and more: the processor shifts by the count's low
      // five bits, that is by count - 32.
      if (op == OP_SHL) {
        cgpair_register_register(list, A_SHL, NR_CL, lo);
        cgpair_move(list, lo, hi);
        cgpair_register_register(list, A_XOR, lo, lo);
      } else if (op == OP_SHR) {
        cgpair_register_register(list, A_SHR, NR_CL, hi);
        cgpair_move(list, hi, lo);
        cgpair_register_register(list, A_XOR, hi, hi);
      } else {
        // The high half moves down first, then sar by 31 fills the old high register with copies
        // of the sign. A count of 40 shifts the moved half by 8.
        cgpair_move(list, hi, lo);
        cgpair_register_register(list, A_SAR, NR_CL, lo);
        cgpair_constant_register(list, A_SAR, 31, hi);
      }
      current_cg->jump_always(list, done);
      current_cg->emit_label(list, below);
      if (op == OP_SHL) {
        // The double shift must come first because it feeds the top bits of the still unshifted
        // low half into the high half; shifting lo earlier would lose them. The right shifts
        // mirror this with the halves exchanged.
        cgpair_append(list, taicpu::create_with_three_registers(A_SHLD, S_L, NR_CL, lo, hi));
        cgpair_register_register(list, A_SHL, NR_CL, lo);
      } else {
        cgpair_append(list, taicpu::create_with_three_registers(A_SHRD, S_L, NR_CL, hi, lo));
        cgpair_register_register(list, op == OP_SHR ? A_SHR : A_SAR, NR_CL, hi);
      }
      current_cg->emit_label(list, done);
      current_cg->release_cpu_register(list, NR_ECX);
      return;
    }
    default: {
      TAsmOp low, high;
      x86_64bit_opcode_pair(op, low, high);
      if (cgpair_carries(op)) cgpair_hold_flags(list);
      // The low half is written before the source's high half is read, so the destination's low
      // register must not be the source's high register.
      cgpair_register_register(list, low, source.reglo, lo);
      cgpair_register_register(list, high, source.reghi, hi);
      if (cgpair_carries(op)) cgpair_release_flags(list);
    }
  }
}

void tcg64f386::operation_register_pair_reference(TAsmList* list, topcg op, TCgSize, tregister64 pair,
                                                  const treference& ref) {
  switch (op) {
    // The unary operations work on the memory operand alone and ignore the register pair.
    case OP_NOT: {
      const treference memory = cgpair_simplified(list, ref);
      cgpair_append(list, taicpu::create_with_reference(A_NOT, S_L, memory));
      cgpair_append(list, taicpu::create_with_reference(A_NOT, S_L, cgpair_upper(memory)));
      return;
    }
    case OP_NEG: {
      const treference memory = cgpair_simplified(list, ref);
      // Same carry scheme as the register form: the high half is complemented first, then `neg` on
      // the low half supplies the borrow for the `sbb` of -1.
      cgpair_append(list, taicpu::create_with_reference(A_NOT, S_L, cgpair_upper(memory)));
      cgpair_hold_flags(list);
      cgpair_append(list, taicpu::create_with_reference(A_NEG, S_L, memory));
      cgpair_constant_reference(list, A_SBB, -1, cgpair_upper(memory));
      cgpair_release_flags(list);
      return;
    }
    case OP_SHL:
    case OP_SHR:
    case OP_SAR: {
      TAsmLabel* below = nullptr;
      TAsmLabel* done = nullptr;
      current_cg->reserve_cpu_register(list, NR_ECX);
      cgpair_move(list, pair.reglo, NR_ECX);
      // The address is worked out ahead of the test, so that both branches can use it and no
      // instruction for it falls between the test and the jump that reads its flags.
      const treference low = cgpair_simplified(list, ref);
      const treference high = cgpair_upper(low);
      current_asmdata->create_jump_label(below);
      current_asmdata->create_jump_label(done);
      cgpair_append(list, taicpu::create_with_constant_then_register(A_TEST, S_B, 32, NR_CL));
      current_cg->jump_on_flags(list, F_E, below);
      const TRegister t = current_cg->new_integer_register(list, OS_32);
      TAsmOp shift;
      cgpair_shift_opcode(op, shift);
      if (op == OP_SHL) {
        // With a count of 32 or more, the shifted low half becomes the high half and zero replaces
        // the low one. The right shifts below do the reverse.
        cgpair_load(list, low, t);
        cgpair_register_register(list, A_SHL, NR_CL, t);
        cgpair_store(list, t, high);
        cgpair_store_zero(list, low);
      } else {
        cgpair_load(list, high, t);
        cgpair_register_register(list, shift, NR_CL, t);
        cgpair_store(list, t, low);
        if (op == OP_SHR) {
          cgpair_store_zero(list, high);
        } else {
          // `t` still holds the shifted high half, whose sign bit equals the original one, so sar
          // by 31 yields the all-zeros or all-ones high half.
          cgpair_constant_register(list, A_SAR, 31, t);
          cgpair_store(list, t, high);
        }
      }
      current_cg->jump_always(list, done);
      current_cg->emit_label(list, below);
      // The half the other one's bits move into, then the other in place.
      const treference& from = op == OP_SHL ? low : high;
      const treference& into = op == OP_SHL ? high : low;
      // `t` is loaded afresh on this path because the load on the other path was jumped over. The
      // double shift reads `t` without changing it, so it still holds the original half for the
      // step that follows.
      cgpair_load(list, from, t);
      cgpair_append(list, taicpu::create_with_two_registers_then_reference(op == OP_SHL ? A_SHLD : A_SHRD, S_L,
                                                                          NR_CL, t, into));
      // Shifting in memory takes one instruction in place of a register shift and a store.
      if (cgpair_optimise_size()) {
        cgpair_append(list, taicpu::create_with_register_then_reference(shift, S_L, NR_CL, from));
      } else {
        cgpair_register_register(list, shift, NR_CL, t);
        cgpair_store(list, t, from);
      }
      current_cg->emit_label(list, done);
      current_cg->release_cpu_register(list, NR_ECX);
      return;
    }
    default: {
      TAsmOp low, high;
      x86_64bit_opcode_pair(op, low, high);
      const treference memory = cgpair_simplified(list, ref);
      if (cgpair_carries(op)) cgpair_hold_flags(list);
      cgpair_append(list, taicpu::create_with_register_then_reference(low, S_L, pair.reglo, memory));
      cgpair_append(list, taicpu::create_with_register_then_reference(high, S_L, pair.reghi, cgpair_upper(memory)));
      if (cgpair_carries(op)) cgpair_release_flags(list);
    }
  }
}

void tcg64f386::operation_constant_register_pair(TAsmList* list, topcg op, TCgSize, std::int64_t value,
                                                 tregister64 pair) {
  const TRegister lo = pair.reglo;
  const TRegister hi = pair.reghi;
  switch (op) {
    case OP_AND:
    case OP_OR:
    case OP_XOR:
      // No carry links the halves, so each can go through the general 32-bit operation on its own.
      current_cg->operation_constant_register(list, op, OS_32, cgpair_low(value), lo);
      current_cg->operation_constant_register(list, op, OS_32, cgpair_high(value), hi);
      return;
    case OP_ADD:
    case OP_SUB: {
      TAsmOp low, high;
      x86_64bit_opcode_pair(op, low, high);
      cgpair_hold_flags(list);
      // Both instructions are emitted directly, even when a half is zero, because the high one
      // reads the carry the low one sets. Adding 1 to 0x00000000FFFFFFFF leaves lo zero with carry
      // set, and adding 0 with carry makes hi 1.
      cgpair_constant_register(list, low, cgpair_low(value), lo);
      cgpair_constant_register(list, high, cgpair_high(value), hi);
      cgpair_release_flags(list);
      return;
    }
    case OP_SHL:
    case OP_SHR:
    case OP_SAR: {
      // The count is reduced modulo 64, matching the variable shifts, and a remaining count of
      // zero emits nothing.
      const aint n = static_cast<aint>(value & 63);
      if (n == 0) return;
      // Doubling the pair by adding it to itself: the top bit of lo leaves as the carry and `adc`
      // brings it into the lowest bit of hi.
      if (n == 1 && op == OP_SHL && current_settings.optimize_cpu_type <= cpu_486 && !cgpair_optimise_size()) {
        cgpair_hold_flags(list);
        cgpair_register_register(list, A_ADD, lo, lo);
        cgpair_register_register(list, A_ADC, hi, hi);
        cgpair_release_flags(list);
        return;
      }
      if (n == 1 && cgpair_optimise_size()) {
        cgpair_hold_flags(list);
        // The bit leaving the first half travels through the carry into the second, so a left
        // shift starts at lo and a right shift at hi. For hi 1 and lo 0, `shr` leaves hi zero with
        // carry set and `rcr` turns lo into 0x80000000.
        if (op == OP_SHL) {
          cgpair_constant_register(list, A_SHL, 1, lo);
          cgpair_constant_register(list, A_RCL, 1, hi);
        } else {
          cgpair_constant_register(list, op == OP_SHR ? A_SHR : A_SAR, 1, hi);
          cgpair_constant_register(list, A_RCR, 1, lo);
        }
        cgpair_release_flags(list);
        return;
      }
      if (n >= 32) {
        // One half crosses over whole and only the rest, `m`, is still to be shifted; for a count
        // of 40 that is 8, and for exactly 32 the extra shift is dropped.
        const aint m = n - 32;
        if (op == OP_SAR) {
          cgpair_move(list, hi, lo);
          cgpair_constant_register(list, A_SAR, 31, hi);
          if (m != 0) cgpair_constant_register(list, A_SAR, m, lo);
        } else if (op == OP_SHR) {
          cgpair_move(list, hi, lo);
          cgpair_register_register(list, A_XOR, hi, hi);
          if (m != 0) cgpair_constant_register(list, A_SHR, m, lo);
        } else {
          cgpair_move(list, lo, hi);
          cgpair_register_register(list, A_XOR, lo, lo);
          if (m != 0) cgpair_constant_register(list, A_SHL, m, hi);
        }
        return;
      }
      if (op == OP_SHL) {
        // Counts 1 to 31 reach this point. Shifting 0x00000000F0000001 left by 4 first moves 0xF
        // into hi, then leaves 0x00000010 in lo; the other order would feed hi from an already
        // shifted lo.
        cgpair_append(list, taicpu::create_with_constant_then_two_registers(A_SHLD, S_L, n, lo, hi));
        cgpair_constant_register(list, A_SHL, n, lo);
      } else {
        cgpair_append(list, taicpu::create_with_constant_then_two_registers(A_SHRD, S_L, n, hi, lo));
        cgpair_constant_register(list, op == OP_SHR ? A_SHR : A_SAR, n, hi);
      }
      return;
    }
    default:
      report_internal_error(200204021);
  }
}

void tcg64f386::operation_constant_reference(TAsmList* list, topcg op, TCgSize, std::int64_t value,
                                             const treference& ref) {
  // One simplified address serves both halves, and it is prepared before any flags are held.
  const treference low = cgpair_simplified(list, ref);
  const treference high = cgpair_upper(low);
  switch (op) {
    case OP_AND:
    case OP_OR:
    case OP_XOR:
      current_cg->operation_constant_reference(list, op, OS_32, cgpair_low(value), low);
      current_cg->operation_constant_reference(list, op, OS_32, cgpair_high(value), high);
      return;
    case OP_ADD:
    case OP_SUB: {
      TAsmOp lop, hop;
      x86_64bit_opcode_pair(op, lop, hop);
      cgpair_hold_flags(list);
      // The low half in memory must be updated first, as its carry or borrow goes into the `adc`
      // or `sbb` on the high half.
      cgpair_constant_reference(list, lop, cgpair_low(value), low);
      cgpair_constant_reference(list, hop, cgpair_high(value), high);
      cgpair_release_flags(list);
      return;
    }
    case OP_SHL:
    case OP_SHR:
    case OP_SAR: {
      const aint n = static_cast<aint>(value & 63);
      if (n == 0) return;
      TAsmOp shift;
      cgpair_shift_opcode(op, shift);
      // A shift by one is done entirely in memory, whatever the optimiser settings, and needs no
      // scratch register: the carry takes the bit across, starting from low for a left shift and
      // from high for a right shift.
      if (n == 1) {
        cgpair_hold_flags(list);
        if (op == OP_SHL) {
          cgpair_constant_reference(list, A_SHL, 1, low);
          cgpair_constant_reference(list, A_RCL, 1, high);
        } else {
          cgpair_constant_reference(list, shift, 1, high);
          cgpair_constant_reference(list, A_RCR, 1, low);
        }
        cgpair_release_flags(list);
        return;
      }
      const TRegister t = current_cg->new_integer_register(list, OS_32);
      if (n >= 32) {
        const aint m = n - 32;
        if (op == OP_SHL) {
          cgpair_load(list, low, t);
          if (m != 0) cgpair_constant_register(list, A_SHL, m, t);
          cgpair_store(list, t, high);
          cgpair_store_zero(list, low);
        } else {
          // The sign fill for OP_SAR can be taken from `t` after it was shifted and stored, since
          // an arithmetic shift keeps the sign bit.
          cgpair_load(list, high, t);
          if (m != 0) cgpair_constant_register(list, shift, m, t);
          cgpair_store(list, t, low);
          if (op == OP_SHR) {
            cgpair_store_zero(list, high);
          } else {
            cgpair_constant_register(list, A_SAR, 31, t);
            cgpair_store(list, t, high);
          }
        }
        return;
      }
      // `from` loses the bits that `into` gains. For OP_SHR by 8 with high 0x12 and low
      // 0x34000000, `shrd` makes low 0x12340000 from the copy of high in `t`, and then high
      // becomes 0.
      const treference& from = op == OP_SHL ? low : high;
      const treference& into = op == OP_SHL ? high : low;
      cgpair_load(list, from, t);
      cgpair_append(list, taicpu::create_with_constant_register_reference(op == OP_SHL ? A_SHLD : A_SHRD, S_L,
                                                                         static_cast<std::int32_t>(n), t, into));
      if (cgpair_optimise_size()) {
        cgpair_constant_reference(list, shift, n, from);
      } else {
        cgpair_constant_register(list, shift, n, t);
        cgpair_store(list, t, from);
      }
      return;
    }
    default:
      report_internal_error(200204022);
  }
}

}  // namespace qxc
