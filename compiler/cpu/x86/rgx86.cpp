// The x86 register allocators: a spilled register replaced by its frame
// temporary in the instruction itself, and the x87 register stack.
#include "cpu/x86/rgx86.h"

#include <initializer_list>

#include "codegen/aasmtai.h"
#include "cpu/x86/cpubase.h"
#include "driver/messageout.h"

namespace qxc {

namespace {

bool rgx86_opcode_in(TAsmOp opcode, std::initializer_list<TAsmOp> opcodes) {
  for (TAsmOp o : opcodes)
    if (o == opcode) return true;
  return false;
}

// Relies on the declaration order of TAsmOp, both ends included: an opcode inserted between
// `first` and `last` joins the set without any change here.
bool rgx86_opcode_between(TAsmOp opcode, TAsmOp first, TAsmOp last) { return opcode >= first && opcode <= last; }

// The scalar SSE and VEX operations that take memory only as their source.
bool rgx86_refuses_memory_destination(TAsmOp opcode) {
  return rgx86_opcode_in(opcode, {A_MOVSX,     A_MOVZX,    A_SHLD,      A_SHRD,      A_CMOVcc,   A_ADDSS,
                                  A_ANDPS,     A_COMISS,   A_CVTPI2PS,  A_CVTPS2PI,  A_CVTSI2SS, A_CVTSS2SI,
                                  A_CVTTPS2PI, A_CVTTSS2SI, A_DIVSS,    A_MULSS,     A_ORPS,     A_SHUFPS,
                                  A_SQRTSS,    A_SUBSS,    A_UNPCKHPS,  A_UNPCKLPS,  A_XORPS,    A_ADDSD,
                                  A_ANDPD,     A_COMISD,   A_DIVSD,     A_MULSD,     A_ORPD,     A_SHUFPD,
                                  A_SQRTSD,    A_SUBSD,    A_XORPD,     A_VCOMISD,   A_VCOMISS}) ||
         rgx86_opcode_between(opcode, A_CVTDQ2PD, A_CVTTSD2SI);
}

// Operations whose operands 1 and 2 must stay registers. `rgx86_operand_may_be_memory` asks this
// for both indices, so operand 0, the source, is left as the candidate for memory.
bool rgx86_is_scalar_vex_operation(TAsmOp opcode) {
  return rgx86_opcode_in(opcode, {A_VADDSD, A_VADDSS, A_VANDPD, A_VANDPS, A_VDIVSD, A_VDIVSS, A_VMULSD, A_VMULSS,
                                  A_VORPD, A_VORPS, A_VSHUFPD, A_VSQRTSD, A_VSQRTSS, A_VSUBSD, A_VSUBSS,
                                  A_VUNPCKHPS, A_VUNPCKLPS, A_VXORPD, A_VXORPS}) ||
         rgx86_opcode_between(opcode, A_VCVTDQ2PD, A_VCVTTSS2SI);
}

// Whether operand `r` of the instruction may become memory.
bool rgx86_operand_may_be_memory(const tai_cpu_abstract* instruction, int r) {
  // Operands are counted source first, destination last, so the same index means different things
  // for two and three operands.
  const TAsmOp opcode = instruction->opcode;
  switch (r) {
    case 0:
      // The bit tests take their bit number, operand 0, from a register or an immediate; only the
      // tested operand can be memory.
      return !rgx86_opcode_in(opcode, {A_BT, A_BTC, A_BTR, A_BTS, A_SHUFPS, A_UNPCKLPS, A_SHUFPD, A_UNPCKLPD});
    case 1:
      // Two-operand imul writes operand 1, which has to be a register. In `imul $3, rm, reg`
      // operand 1 is the source and may be memory.
      if (opcode == A_IMUL && instruction->operand_count == 2) return false;
      return !rgx86_refuses_memory_destination(opcode) && !rgx86_is_scalar_vex_operation(opcode);
    case 2:
      // With an immediate first (vroundsd $3, rm, vvvv, reg) only operand 1
      // takes memory.
      if (instruction->operand_count == 4) return false;
      // Reached by the three-operand imul, shld and shrd: `imul $3, rm, reg` is refused its
      // destination, while `shld $3, reg, rm` may have it in memory.
      return opcode != A_IMUL && !rgx86_is_scalar_vex_operation(opcode);
    default:
      return true;
  }
}

}  // namespace

TSubRegister trgx86::spill_subregister(TRegister r) const { return subregister_of(r); }

// Picks at most one operand `r` to become the temporary, tests it, and only then edits. Each
// `return false` comes before the first change, so a refused instruction is still intact; true
// means it has been rewritten.
bool trgx86::try_spill_operand_in_place(tai_cpu_abstract* instruction, tspillreginfo& entry) const {
  const TSuperRegister spilled = entry.spilled_register;
  // Superregister numbers are meaningful only within one register type, so the type is compared
  // before the number.
  auto is_ours = [&](int n) {
    const toper& o = *instruction->operands[n];
    return o.operand_type == top_reg && register_type_of(o.reg) == register_type;
  };
  auto is_spilled = [&](int n) { return is_ours(n) && get_alias(superregister_of(instruction->operands[n]->reg)) == spilled; };
  auto is_register = [&](int n) { return instruction->operands[n]->operand_type == top_reg; };
  // Registers coalesced into the spilled one carry their own numbers: an
  // operand names it when any of its registers has it as alias.
  auto names_spilled = [&](int n) {
    const toper& o = *instruction->operands[n];
    if (o.operand_type == top_reg) return is_spilled(n);
    if (o.operand_type != top_ref) return false;
    for (TRegister reg : {o.ref->base, o.ref->index})
      if (reg != 0 && register_type_of(reg) == register_type && get_alias(superregister_of(reg)) == spilled)
        return true;
    return false;
  };
  auto is_constant = [&](int n) { return instruction->operands[n]->operand_type == top_const; };
  auto same_register = [&](int a, int b) {
    return is_register(a) && is_register(b) && instruction->operands[a]->reg == instruction->operands[b]->reg;
  };

  const TAsmOp opcode = instruction->opcode;
  // Stays -1 while no operand qualifies, which ends in a refusal.
  int r = -1;
  bool check_limits = true;
  if (instruction->operand_count == 1) {
    if (is_ours(0)) {
      // The sole operand is a register of this type, so it must be the spilled one; anything else
      // means the caller passed an unrelated instruction.
      if (!is_spilled(0)) report_internal_error(200410101);
      r = 0;
    }
  } else if (instruction->operand_count == 3 && opcode != A_IMUL && opcode != A_SHLD && opcode != A_SHRD) {
    // The branches below choose only the operand position that can be memory, so the opcode tables
    // are not consulted.
    check_limits = false;
    // These shifts and rotates take memory in the middle operand, unlike the other three-operand
    // forms, which take it in operand 0.
    if (rgx86_opcode_in(opcode, {A_RORX, A_SARX, A_SHLX, A_SHRX})) {
      if (is_spilled(1)) r = 1;
    } else if (is_register(0) && is_register(1) && is_register(2)) {
      // `vaddsd s, b, c` with `s` spilled becomes `vaddsd temp, b, c`. If operand 0 is also
      // operand 1 or 2, the register would still be needed, so nothing is chosen.
      if (!(is_ours(1) && same_register(0, 1)) && !(is_ours(2) && same_register(0, 2)) && is_spilled(0)) r = 0;
    }
  } else if (opcode == A_LEA) {
    const treference& ref = *instruction->operands[0]->ref;
    const TRegister destination = instruction->operands[1]->reg;
    auto spilled_register = [&](TRegister reg) {
      return reg != 0 && register_type_of(reg) == register_type && get_alias(superregister_of(reg)) == spilled;
    };
    // With no offset and no scaling, `lea (s,d), d` computes d + s, which is `add temp, d`. An add
    // has no place for a displacement or a scale, and the other addend must already be the
    // destination.
    if (ref.offset == 0 && ref.scale_factor <= 1 &&
        ((spilled_register(ref.base) && ref.index == destination) ||
         (spilled_register(ref.index) && ref.base == destination)))
      r = 0;
  } else if (instruction->operand_count >= 2) {
    // The last two operands decide; a leading immediate or count, as in `shld $3, a, b`, is
    // skipped.
    const int k = instruction->operand_count - 2;
    // One register beside a memory operand gets no replacement, as x86 has no such form with two
    // memory operands. The same register twice, as in `xor s, s`, is left alone for that reason
    // too.
    if (!(is_register(k) && is_register(k + 1)) || (is_ours(k) && same_register(k, k + 1))) {
      if (is_register(k) && is_constant(k + 1)) {
        if (!is_spilled(k)) report_internal_error(200704282);
        r = k;
      } else if (is_constant(k) && is_register(k + 1)) {
        // In `add $5, s` the register is the only one that can be spilled, and the result is `add
        // $5, temp`.
        if (!is_spilled(k + 1)) report_internal_error(200704283);
        r = k + 1;
      }
    } else if (is_spilled(k)) {
      r = k;
    } else if (is_spilled(k + 1)) {
      r = k + 1;
    }
  }
  if (r < 0) return false;
  // Only the operand that becomes the temporary may name the register:
  // another one would keep it (a move between two registers coalesced into
  // it would read the temporary into a register that no longer exists).
  for (int n = 0; n < instruction->operand_count; ++n)
    if (n != r && names_spilled(n)) return false;
  if (check_limits && opcode != A_LEA && !rgx86_operand_may_be_memory(instruction, r)) return false;

  // A local copy, so the offset adjustment below does not move the recorded spill slot.
  treference temp = spill_info[spilled].spill_location;
  if (opcode == A_LEA) {
    instruction->opcode = A_ADD;
    instruction->set_reference_operand(0, temp);
    return true;
  }
  // Must come before the operand is overwritten, since the subregister is read from it. Bytes are
  // stored low first: with the slot at -8, the high byte is at -7.
  if (subregister_of(instruction->operands[r]->reg) == R_SUBH) temp.offset += 1;
  instruction->set_reference_operand(r, temp);
  // The aligned moves access a whole vector and fault on a misaligned address. The scalar forms
  // touch only 4 or 8 bytes and have no such demand.
  switch (instruction->opcode) {
    case A_MOVAPS: instruction->opcode = A_MOVSS; break;
    case A_MOVAPD: instruction->opcode = A_MOVSD; break;
    case A_VMOVAPD: instruction->opcode = A_VMOVSD; break;
    case A_VMOVAPS: instruction->opcode = A_VMOVSS; break;
    default: break;
  }
  return true;
}

// No number is allocated here: each call yields the same stack top, and the position is filled in
// by `correct_register`.
TRegister trgx86fpu::new_register() const { return NR_ST; }

// `r` is a copy, so the caller's register keeps its number and must be replaced by the result;
// depth 2 gives st(2).
TRegister trgx86fpu::correct_register(TRegister r, std::uint8_t depth) {
  set_superregister(r, depth);
  return r;
}

}  // namespace qxc
