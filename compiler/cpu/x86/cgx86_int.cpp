// The x86 code generator's integer operations, comparisons, jumps, flag
// results, bit scans and overflow checks.
#include <cstdint>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "codegen/procinfo.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cgx86.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "symbols/symdef.h"

namespace qxc {

const TAsmOp topcg_to_asmop[topcg_count] = {A_NONE, A_MOV, A_ADD, A_AND, A_DIV, A_IDIV, A_IMUL, A_MUL, A_NEG,
                                            A_NOT,  A_OR,  A_SAR, A_SHL, A_SHR, A_SUB,  A_XOR,  A_ROL, A_ROR};

const TAsmCond opcmp_to_condition[TOpCmp_count] = {C_None, C_E,  C_G,  C_L, C_GE, C_LE,
                                                   C_NE,   C_BE, C_B, C_AE, C_A};

namespace {

bool cgint_checks_overflow() { return current_settings.local_switches.contains(cs_check_overflow); }

bool cgint_is_shift(topcg op) {
  return op == OP_SAR || op == OP_SHL || op == OP_SHR || op == OP_ROL || op == OP_ROR;
}

bool cgint_has(tcpuflags flag) { return x86_cpu_capabilities[current_settings.cpu_type].contains(flag); }

// The unchecked form of an unsigned multiplication is the signed one.
topcg cgint_unchecked_multiply(topcg op) { return op == OP_MUL && !cgint_checks_overflow() ? OP_IMUL : op; }

bool cgint_is_word_size(TCgSize size) { return size == OS_32 || size == OS_64 || size == OS_S32 || size == OS_S64; }

// The flag that a floating-point comparison's flag tests without parity.
TResFlags cgint_integer_flag(TResFlags f) {
  switch (f) {
    case F_FE: return F_E;
    case F_FNE: return F_NE;
    case F_FA: return F_A;
    case F_FAE: return F_AE;
    case F_FB: return F_B;
    case F_FBE: return F_BE;
    default: return f;
  }
}

taicpu* cgint_conditional(TAsmOp opcode, TAsmCond condition, topsize size, TRegister r) {
  taicpu* instruction = taicpu::create_with_register(opcode, size, r);
  instruction->condition = condition;
  return instruction;
}

taicpu* cgint_jump(TAsmCond condition, TAsmLabel* label) {
  taicpu* jump = taicpu::create_conditional_with_symbol(A_Jcc, condition, S_NO, label);
  jump->is_jump = true;
  return jump;
}

// The destination of an operation with a constant: a register or memory.
struct tcgint_destination {
  const TRegister r;
  const treference* ref;  // nil for the register

  taicpu* one(TAsmOp opcode, topsize size) const {
    return ref != nullptr ? taicpu::create_with_reference(opcode, size, *ref) : taicpu::create_with_register(opcode, size, r);
  }
  taicpu* two(TAsmOp opcode, topsize size, std::int32_t constant) const {
    return ref != nullptr ? taicpu::create_with_constant_then_reference(opcode, size, constant, *ref)
                          : taicpu::create_with_constant_then_register(opcode, size, constant, r);
  }
};

// The additions, logical operations and shifts with a constant that a
// register and memory share; false for the other operations.  A shift
// count of 32 or more is internal error `shift_error` after the shift by
// its low five bits.
bool cgint_constant_operation(TAsmList* list, topcg op, topsize size, aint value, const tcgint_destination& where,
                              std::int32_t shift_error) {
  const auto constant = static_cast<std::int32_t>(value);
  switch (op) {
    case OP_ADD:
    case OP_SUB:
      if (!cgint_checks_overflow() && value == 1 && x86_prefer_inc_dec())
        list->append_item(where.one(op == OP_ADD ? A_INC : A_DEC, size));
      else
        list->append_item(where.two(topcg_to_asmop[op], size, constant));
      return true;
    case OP_AND:
    case OP_OR: list->append_item(where.two(topcg_to_asmop[op], size, constant)); return true;
    case OP_XOR:
      if (static_cast<std::uint32_t>(value) == 0xFFFFFFFFu)
        list->append_item(where.one(A_NOT, size));
      else
        list->append_item(where.two(A_XOR, size, constant));
      return true;
    case OP_SAR:
    case OP_SHL:
    case OP_SHR:
    case OP_ROL:
    case OP_ROR:
      if ((value & 31) != 0) list->append_item(where.two(topcg_to_asmop[op], size, static_cast<std::int32_t>(value & 31)));
      if ((static_cast<std::uint64_t>(value) >> 5) != 0) report_internal_error(shift_error);
      return true;
    default: return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Operations

void tcgx86::operation_constant_register(TAsmList* list, topcg op, TCgSize size, aint value, TRegister r) {
  simplify_constant_operation(size, op, value);
  check_register_size(size, r);
  const topsize opsize = tcgsize_to_opsize[size];
  switch (op) {
    case OP_NONE: return;
    case OP_MOVE: load_constant_to_register(list, size, value, r); return;
    case OP_DIV:
    case OP_IDIV: report_internal_error(200109224);
    case OP_MUL:
    case OP_IMUL:
      if (cgint_unchecked_multiply(op) == OP_MUL) report_internal_error(200109225);
      append_instruction(list, taicpu::create_with_constant_then_register(A_IMUL, opsize,
                                                                         static_cast<std::int32_t>(value), r));
      return;
    case OP_NEG:
    case OP_NOT: report_internal_error(200609072);
    default: cgint_constant_operation(list, op, opsize, value, tcgint_destination{r, nullptr}, 200609071);
  }
}

void tcgx86::operation_constant_reference(TAsmList* list, topcg op, TCgSize size, aint value,
                                          const treference& ref) {
  simplify_constant_operation(size, op, value);
  if (op == OP_NONE) return;
  if (op == OP_MOVE) {
    store_constant_to_reference(list, size, value, ref);
    return;
  }
  treference simplified = ref;
  simplify_reference(list, simplified);
  switch (op) {
    case OP_DIV:
    case OP_IDIV: report_internal_error(200109231);
    case OP_MUL:
    case OP_IMUL:
      if (cgint_unchecked_multiply(op) == OP_MUL) report_internal_error(200109232);
      tcg::operation_constant_reference(list, OP_IMUL, size, value, simplified);
      return;
    default:
      if (!cgint_constant_operation(list, op, tcgsize_to_opsize[size], value, tcgint_destination{0, &simplified},
                                    2013111002))
        report_internal_error(68992);
  }
}

void tcgx86::operation_register_register(TAsmList* list, topcg op, TCgSize size, TRegister source,
                                         TRegister destination) {
  if (!cgint_is_shift(op)) check_register_size(size, source);
  check_register_size(size, destination);
  op = cgint_unchecked_multiply(op);
  const topsize opsize = tcgsize_to_opsize[size];
  if (op == OP_NEG || op == OP_NOT) {
    if (source != destination) move_register_to_register(list, size, size, source, destination);
    append_instruction(list, taicpu::create_with_register(topcg_to_asmop[op], opsize, destination));
    return;
  }
  if (op == OP_DIV || op == OP_IDIV || op == OP_MUL) report_internal_error(200109233);
  if (cgint_is_shift(op)) {
    reserve_cpu_register(list, NR_ECX);
    move_register_to_register(list, x86_register_cgsize(source), OS_32, source, NR_ECX);
    append_instruction(list, taicpu::create_with_two_registers(topcg_to_asmop[op], opsize, NR_CL, destination));
    release_cpu_register(list, NR_ECX);
    return;
  }
  if (x86_register_operand_size(source) != opsize) report_internal_error(200109226);
  append_instruction(list, taicpu::create_with_two_registers(topcg_to_asmop[op], opsize, source, destination));
}

void tcgx86::operation_reference_register(TAsmList* list, topcg op, TCgSize size, const treference& ref,
                                          TRegister r) {
  treference simplified = ref;
  simplify_reference(list, simplified);
  check_register_size(size, r);
  op = cgint_unchecked_multiply(op);
  switch (op) {
    case OP_DIV:
    case OP_IDIV:
    case OP_MUL: report_internal_error(200109239);
    case OP_IMUL:
    case OP_NEG:
    case OP_NOT: tcg::operation_reference_register(list, op, size, simplified, r); return;
    default:
      append_instruction(list, taicpu::create_with_reference_then_register(
                                   topcg_to_asmop[op], tcgsize_to_opsize[size], simplified, resize_register(list, r, size)));
  }
}

void tcgx86::operation_register_reference(TAsmList* list, topcg op, TCgSize size, TRegister r,
                                          const treference& ref) {
  treference simplified = ref;
  simplify_reference(list, simplified);
  if (op != OP_NEG && op != OP_NOT && !cgint_is_shift(op)) check_register_size(size, r);
  op = cgint_unchecked_multiply(op);
  const topsize opsize = tcgsize_to_opsize[size];
  if (op == OP_NEG || op == OP_NOT) {
    if (r != 0) report_internal_error(200109237);
    append_instruction(list, taicpu::create_with_reference(topcg_to_asmop[op], opsize, simplified));
    return;
  }
  if (cgint_is_shift(op)) {
    reserve_cpu_register(list, NR_ECX);
    move_register_to_register(list, x86_register_cgsize(r), OS_32, r, NR_ECX);
    append_instruction(list, taicpu::create_with_register_then_reference(topcg_to_asmop[op], opsize, NR_CL, simplified));
    release_cpu_register(list, NR_ECX);
    return;
  }
  if (op == OP_IMUL) {
    tcg::operation_register_reference(list, op, size, r, simplified);
    return;
  }
  if (op == OP_DIV || op == OP_IDIV || op == OP_MUL) report_internal_error(200109238);
  append_instruction(list, taicpu::create_with_register_then_reference(topcg_to_asmop[op], opsize, r, simplified));
}

void tcgx86::operation_constant_register_to_register(TAsmList* list, topcg op, TCgSize size, aint value,
                                                     TRegister source, TRegister destination) {
  simplify_constant_operation(size, op, value);
  const topsize opsize = tcgsize_to_opsize[size];
  if (op == OP_NONE) {
    move_register_to_register(list, size, size, source, destination);
    return;
  }
  if (op == OP_MOVE) {
    load_constant_to_register(list, size, value, destination);
    return;
  }
  std::int32_t exponent = 0;
  if ((op == OP_IMUL || op == OP_MUL) && cgint_is_word_size(size)) {
    if (!cgint_checks_overflow() && value > 1 && log2_if_power_of_two(value - 1, exponent) && exponent >= 1 &&
        exponent <= 3) {
      treference sum;
      clear_reference(sum, 4, tvolatilityset());
      sum.base = source;
      sum.index = source;
      sum.scale_factor = static_cast<std::uint8_t>(value - 1);
      append_instruction(list, taicpu::create_with_reference_then_register(A_LEA, opsize, sum, destination));
      return;
    }
    if (value >= 2 && value <= 0x7FFFFFFF && !log2_if_power_of_two(value, exponent)) {
      if (op == OP_MUL && cgint_checks_overflow()) report_internal_error(2014011801);
      append_instruction(list, taicpu::create_with_constant_then_two_registers(
                                   A_IMUL, opsize, static_cast<std::int32_t>(value), source, destination));
      return;
    }
  }
  if ((op == OP_ADD || op == OP_SUB) && !cgint_checks_overflow() &&
      (size == OS_32 || size == OS_S32 || (size == OS_64 && value >= 0 && value <= 0x7FFFFFFF) ||
       (size == OS_S64 && value >= -0x7FFFFFFF && value <= 0x7FFFFFFF))) {
    treference sum;
    clear_reference(sum, 4, tvolatilityset());
    sum.base = source;
    sum.offset = op == OP_ADD ? value : -value;
    append_instruction(list, taicpu::create_with_reference_then_register(A_LEA, opsize, sum, destination));
    return;
  }
  if ((op == OP_ROR || op == OP_ROL) && cgint_has(CPUX86_HAS_BMI2) && (size == OS_32 || size == OS_S32)) {
    const std::int32_t count = op == OP_ROR ? static_cast<std::int32_t>(value) : static_cast<std::int32_t>(32 - value);
    append_instruction(list, taicpu::create_with_constant_then_two_registers(A_RORX, opsize, count, source, destination));
    return;
  }
  tcg::operation_constant_register_to_register(list, op, size, value, source, destination);
}

void tcgx86::operation_register_register_to_register(TAsmList* list, topcg op, TCgSize size, TRegister source1,
                                                     TRegister source2, TRegister destination) {
  const topsize opsize = tcgsize_to_opsize[size];
  if (op == OP_ADD && cgint_is_word_size(size) && !cgint_checks_overflow()) {
    treference sum;
    clear_reference(sum, 4, tvolatilityset());
    sum.base = source1;
    sum.index = source2;
    append_instruction(list, taicpu::create_with_reference_then_register(A_LEA, opsize, sum, destination));
    return;
  }
  if ((op == OP_SHL || op == OP_SHR) && cgint_has(CPUX86_HAS_BMI2) && (size == OS_32 || size == OS_S32)) {
    append_instruction(list, taicpu::create_with_three_registers(op == OP_SHL ? A_SHLX : A_SHRX, opsize, source1,
                                                                 source2, destination));
    return;
  }
  tcg::operation_register_register_to_register(list, op, size, source1, source2, destination);
}

// ---------------------------------------------------------------------------
// Bit scans

void tcgx86::bit_scan_register(TAsmList* list, bool reverse, TCgSize sourcesize, TCgSize destinationsize,
                               TRegister source, TRegister destination) {
  if (sourcesize == OS_8 || sourcesize == OS_S8) {
    const TRegister widened = new_integer_register(list, OS_32);
    move_register_to_register(list, sourcesize, OS_32, source, widened);
    source = widened;
    sourcesize = OS_32;
  }
  const TRegister work = tcgsize_byte_size[sourcesize] == tcgsize_byte_size[destinationsize]
                             ? destination
                             : new_integer_register(list, sourcesize);
  const topsize opsize = tcgsize_to_opsize[sourcesize];
  append_instruction(list, taicpu::create_with_two_registers(reverse ? A_BSR : A_BSF, opsize, source, work));
  TAsmLabel* found = nullptr;
  current_asmdata->create_jump_label(found);
  jump_on_comparison(list, OC_NE, found);
  append_instruction(list, taicpu::create_with_constant_then_register(A_MOV, opsize, 255, work));
  emit_label(list, found);
  if (work != destination) move_register_to_register(list, sourcesize, destinationsize, work, destination);
}

// ---------------------------------------------------------------------------
// Comparisons and jumps

void tcgx86::compare_constant_register_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, aint value,
                                                  TRegister r, TAsmLabel* label) {
  const topsize opsize = tcgsize_to_opsize[size];
  mark_register_allocated(list, NR_EFLAGS);
  if (value == 0)
    append_instruction(list, taicpu::create_with_two_registers(A_TEST, opsize, r, r));
  else
    append_instruction(list,
                       taicpu::create_with_constant_then_register(A_CMP, opsize, static_cast<std::int32_t>(value), r));
  jump_on_comparison(list, cmp, label);
  mark_register_released(list, NR_EFLAGS);
}

void tcgx86::compare_constant_reference_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, aint value,
                                                   const treference& ref, TAsmLabel* label) {
  treference simplified = ref;
  simplify_reference(list, simplified);
  append_instruction(list, taicpu::create_with_constant_then_reference(A_CMP, tcgsize_to_opsize[size],
                                                                      static_cast<std::int32_t>(value), simplified));
  jump_on_comparison(list, cmp, label);
}

void tcgx86::compare_register_register_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, TRegister r1,
                                                  TRegister r2, TAsmLabel* label) {
  check_register_size(size, r1);
  check_register_size(size, r2);
  append_instruction(list, taicpu::create_with_two_registers(A_CMP, tcgsize_to_opsize[size], r1, r2));
  jump_on_comparison(list, cmp, label);
}

void tcgx86::compare_reference_register_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, const treference& ref,
                                                   TRegister r, TAsmLabel* label) {
  treference simplified = ref;
  simplify_reference(list, simplified);
  check_register_size(size, r);
  append_instruction(list, taicpu::create_with_reference_then_register(A_CMP, tcgsize_to_opsize[size], simplified, r));
  jump_on_comparison(list, cmp, label);
}

void tcgx86::compare_register_reference_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, TRegister r,
                                                   const treference& ref, TAsmLabel* label) {
  treference simplified = ref;
  simplify_reference(list, simplified);
  check_register_size(size, r);
  append_instruction(list, taicpu::create_with_register_then_reference(A_CMP, tcgsize_to_opsize[size], r, simplified));
  jump_on_comparison(list, cmp, label);
}

void tcgx86::jump_on_comparison(TAsmList* list, TOpCmp cmp, TAsmLabel* label) {
  if (cmp == OC_NONE) {
    taicpu* jump = taicpu::create_with_symbol_operand(A_JMP, S_NO, label);
    jump->is_jump = true;
    append_instruction(list, jump);
    return;
  }
  append_instruction(list, cgint_jump(opcmp_to_condition[cmp], label));
}

void tcgx86::jump_always(TAsmList* list, TAsmLabel* label) { jump_on_comparison(list, OC_NONE, label); }

void tcgx86::jump_on_flags(TAsmList* list, const TResFlags& flags, TAsmLabel* label) {
  switch (flags) {
    case F_FNE:
      append_instruction(list, cgint_jump(C_P, label));
      append_instruction(list, cgint_jump(x86_flags_to_condition(F_NE), label));
      return;
    case F_FE:
    case F_FA:
    case F_FAE:
    case F_FB:
    case F_FBE: {
      TAsmLabel* skip = nullptr;
      current_asmdata->create_jump_label(skip);
      append_instruction(list, cgint_jump(C_P, skip));
      append_instruction(list, cgint_jump(x86_flags_to_condition(cgint_integer_flag(flags)), label));
      emit_label(list, skip);
      return;
    }
    default: append_instruction(list, cgint_jump(x86_flags_to_condition(flags), label));
  }
}

void tcgx86::flags_to_register(TAsmList* list, TCgSize size, const TResFlags& flags, TRegister r) {
  TResFlags f = flags;
  TRegister parity = 0;
  TAsmOp combine = A_NONE;
  if (f == F_FE || f == F_FNE || f == F_FB || f == F_FBE) {
    parity = new_integer_register(list, OS_8);
    append_instruction(list, cgint_conditional(A_SETcc, f == F_FNE ? C_P : C_NP, S_B, parity));
    combine = f == F_FNE ? A_OR : A_AND;
  }
  f = cgint_integer_flag(f);
  const TRegister low = resize_register(list, r, OS_8);
  append_instruction(list, cgint_conditional(A_SETcc, x86_flags_to_condition(f), S_B, low));
  if (parity != 0) append_instruction(list, taicpu::create_with_two_registers(combine, S_B, parity, low));
  if (low != r) move_register_to_register(list, OS_8, size, low, r);
}

void tcgx86::flags_to_reference(TAsmList* list, TCgSize size, const TResFlags& flags, const treference& ref) {
  if (flags == F_FE || flags == F_FNE || flags == F_FB || flags == F_FBE) {
    tcg::flags_to_reference(list, size, flags, ref);
    return;
  }
  const TResFlags f = cgint_integer_flag(flags);
  treference simplified = ref;
  simplify_reference(list, simplified);
  if (size != OS_8 && size != OS_S8)
    store_constant_to_reference(list, size == OS_64 || size == OS_S64 ? OS_32 : size, 0, simplified);
  taicpu* set = taicpu::create_with_reference(A_SETcc, S_B, simplified);
  set->condition = x86_flags_to_condition(f);
  append_instruction(list, set);
  if (size == OS_64 || size == OS_S64) {
    treference high = simplified;
    high.offset += 4;
    store_constant_to_reference(list, OS_32, 0, high);
  }
}

// ---------------------------------------------------------------------------
// Overflow checks

void tcgx86::emit_overflow_check(TAsmList* list, const tlocation& /*loc*/, tdef* def) {
  if (!cgint_checks_overflow()) return;
  TAsmLabel* fine = nullptr;
  current_asmdata->create_jump_label(fine);
  bool carry = def->def_kind == pointerdef;
  if (def->def_kind == orddef) {
    switch (static_cast<torddef*>(def)->ord_kind) {
      case u8bit:
      case u16bit:
      case u32bit:
      case u64bit:
      case pasbool1:
      case pasbool8:
      case pasbool16:
      case pasbool32:
      case pasbool64:
      case uchar:
      case uwidechar: carry = true; break;
      default: break;
    }
  }
  append_instruction(list, cgint_jump(carry ? C_NB : C_NO, fine));
  call_routine_by_name(list, "KZR_OVERFLOW", false);
  emit_label(list, fine);
}

}  // namespace qxc
