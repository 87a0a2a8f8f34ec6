// The PowerPC64 operations: with constants (immediates, shifts for powers of
// two, multiply-high sequences for division) and registers, the
// re-extension of results narrower than 64 bits, and comparisons with
// branches.
#include "cpu/powerpc64/cgcpu.h"

#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "cpu/powerpc64/aasmcpu.h"
#include "driver/globals.h"
#include "driver/messageout.h"

namespace qxc::powerpc64 {

namespace {

bool cgops_is_64bit(TCgSize size) { return size == OS_64 || size == OS_S64; }
// The range of the signed 16-bit immediates taken by addi, mulli and the signed compare
// instructions.
bool cgops_is_16bit(aint value) { return value >= -32768 && value <= 32767; }

// The register-form opcode of an operation by width.
TAsmOp cgops_opcode(topcg op, bool wide) {
  // Operations whose low result bits do not depend on the upper operand bits share one opcode for
  // both widths. Division and right shifts do depend on them and need separate word forms, which
  // also serve 8-bit and 16-bit operands.
  switch (op) {
    case OP_MOVE: return a_mr;
    case OP_ADD: return a_add;
    case OP_AND: return a_and;
    case OP_DIV: return wide ? A_DIVDU : a_divwu;
    case OP_IDIV: return wide ? A_DIVD : a_divw;
    // Signed and unsigned products agree in their low half, so both kinds of multiplication use
    // the same instruction.
    case OP_IMUL:
    case OP_MUL: return wide ? A_MULLD : a_mullw;
    case OP_NEG: return a_neg;
    case OP_NOT: return a_not;
    case OP_OR: return a_or;
    case OP_SAR: return wide ? A_SRAD : a_sraw;
    case OP_SHL: return wide ? A_SLD : a_slw;
    case OP_SHR: return wide ? A_SRD : a_srw;
    case OP_SUB: return a_sub;
    case OP_XOR: return a_xor;
    // Rotations have no entry in this table; the operations below select their instructions
    // directly.
    default: report_internal_error(200109091);
  }
}

TAsmOp cgops_shift_immediate_opcode(topcg op, bool wide) {
  switch (op) {
    case OP_SAR: return wide ? A_SRADI : a_srawi;
    case OP_SHL: return wide ? A_SLDI : a_slwi;
    // Stands for the logical right shift, since the one caller passes nothing but the three shift
    // operations.
    default: return wide ? A_SRDI : a_srwi;
  }
}

// Relies on the order of the size enumeration, with the unsigned and the signed sizes each forming
// an unbroken run. 32-bit sizes count as narrow.
bool cgops_is_narrow(TCgSize size) { return (size >= OS_8 && size <= OS_32) || (size >= OS_S8 && size <= OS_S32); }

}  // namespace

// Registers hold narrow values extended to 64 bits, and arithmetic can leave stray bits above the
// operand's size. Moving the register onto itself from 64 bits to the narrow size extends it
// again: an 8-bit sum of 200 and 100 leaves 300 in the register and becomes 44.
void tcgppc::normalise_result(TAsmList* list, topcg op, TCgSize size, TRegister r) {
  if (!cgops_is_narrow(size)) return;
  switch (op) {
    // Logical operations keep a value extended as its size says, and so do
    // logical right shifts of zero-extended values.
    case OP_AND: case OP_OR: case OP_XOR: case OP_MOVE: case OP_NONE: return;
    // A logical right shift of a signed narrow value brings in zeros at the top and so breaks its
    // sign extension, which is why signed sizes fall through to the move.
    case OP_SHR:
      if (size >= OS_8 && size <= OS_32) return;
      [[fallthrough]];
    default: move_register_to_register(list, OS_64, size, r, r);
  }
}

// ---------------------------------------------------------------------------
// Operations with a constant.

void tcgppc::operation_constant_register(TAsmList* list, topcg op, TCgSize size, aint value, TRegister r) {
  operation_constant_register_to_register(list, op, size, value, r, r);
}

// Picks the cheapest form for the constant: a move, an immediate instruction, a short sequence or,
// failing that, a register operation. Cases that go through a register return at once, since the
// register form extends its own result, while the others reach the common step at the end.
void tcgppc::operation_constant_register_to_register(TAsmList* list, topcg op, TCgSize size, aint a,
                                                     TRegister source, TRegister destination) {
  const bool wide = cgops_is_64bit(size);
  const auto ua = static_cast<std::uint64_t>(a);
  // Captures op and a by reference, so after a subtraction has been rewritten as an addition it
  // loads the negated constant and emits an add, which keeps the two consistent.
  auto through_register = [&] {
    const TRegister t = new_integer_register(list, size);
    load_constant_to_register(list, size, a, t);
    operation_register_register_to_register(list, op, size, t, source, destination);
    // A constant with bits above a narrow size or-ed in sets them.
    if ((op == OP_OR || op == OP_XOR) && cgops_is_narrow(size))
      move_register_to_register(list, OS_64, size, destination, destination);
  };
  auto move = [&] { move_register_to_register(list, size, size, source, destination); };
  // Subtraction becomes addition of the negated constant, so 5 turns into an addi of -5. The
  // negation is done unsigned, where the most negative value wraps to itself instead of
  // overflowing. ua keeps the constant as it was passed in.
  if (op == OP_SUB) {
    op = OP_ADD;
    a = static_cast<aint>(0 - ua);
  }
  switch (op) {
    case OP_ADD:
      if (a == 0) {
        move();
      } else if (cgops_is_16bit(a)) {
        emit(list, taicpu::create_reg_reg_const(a_addi, destination, source, a));
      } else {
        through_register();
        return;
      }
      break;
    // A mask below 65536 fits the zero-extended immediate of andi., which exists only in the form
    // that also sets CR0, so no comparison result may be kept in CR0 across it. Negative masks
    // other than -1 look huge as unsigned values and go through a register.
    case OP_AND:
      if (a == 0) {
        load_constant_to_register(list, size, 0, destination);
      } else if (a == -1) {
        move();
      } else if (ua < 65536) {
        emit(list, taicpu::create_reg_reg_const(a_andi_, destination, source, a));
      } else {
        through_register();
        return;
      }
      break;
    case OP_OR:
    case OP_XOR: {
      const bool is_or = op == OP_OR;
      if (a == 0) {
        move();
      } else if (a == -1) {
        if (is_or)
          load_constant_to_register(list, size, -1, destination);
        else
          emit(list, taicpu::create_reg_reg(a_not, destination, source));
      } else if (ua < (std::uint64_t{1} << 32)) {
        // ori and oris each cover one 16-bit half. For 12345 hex, ori with 2345 writes the
        // destination and oris with 1 then works on that result. If the low half is zero, oris
        // reads the source directly. The constant is not zero here, so at least one of the two is
        // emitted.
        TRegister from = source;
        if ((ua & 0xFFFF) != 0) {
          emit(list, taicpu::create_reg_reg_const(is_or ? a_ori : a_xori, destination, from, ua & 0xFFFF));
          from = destination;
        }
        if ((ua >> 16) != 0)
          emit(list, taicpu::create_reg_reg_const(is_or ? a_oris : a_xoris, destination, from, ua >> 16));
      } else {
        through_register();
        return;
      }
      // A negative operand sets the bits above a narrow value.
      if (a < 0 && cgops_is_narrow(size)) move_register_to_register(list, OS_64, size, destination, destination);
      break;
    }
    case OP_MUL:
    case OP_IMUL: {
      // The product is formed on the full register for every size, and the common step at the end
      // cuts a narrow result back. The tests for 0, -1 and 1 come before the power-of-two test so
      // that they get their simpler forms.
      int shift = 0;
      bool negative = false;
      if (a == 0) {
        load_constant_to_register(list, size, 0, destination);
      } else if (a == -1) {
        emit(list, taicpu::create_reg_reg(a_neg, destination, source));
      } else if (a == 1) {
        move_register_to_register(list, OS_64, OS_64, source, destination);
      } else if (is_power_of_two(a, shift, negative)) {
        // The shift uses the magnitude of the constant and the sign is applied afterwards: a
        // factor of -8 becomes a left shift by 3 and a negation.
        emit(list, taicpu::create_reg_reg_const(A_SLDI, destination, source, shift));
        if (negative) emit(list, taicpu::create_reg_reg(a_neg, destination, destination));
      } else if (cgops_is_16bit(a)) {
        emit(list, taicpu::create_reg_reg_const(a_mulli, destination, source, a));
      } else {
        through_register();
        return;
      }
      break;
    }
    case OP_DIV:
    case OP_IDIV:
      // Without this optimisation level the divisor is loaded into a register and an ordinary
      // divide instruction is emitted.
      if (!current_settings.optimizer_switches.contains(cs_opt_level1)) {
        through_register();
        return;
      }
      // Must precede the call. An unsigned zero would pass the power-of-two test in
      // divide_by_constant_64, whose search for the exponent would then find no match.
      if (a == 0) report_internal_error(2005061701);
      // Divides at 64 bits for every size, which relies on narrow operands being extended in their
      // registers.
      divide_by_constant_64(list, op == OP_IDIV, a, source, destination);
      break;
    case OP_SAR:
    case OP_SHL:
    case OP_SHR: {
      // 8-bit and 16-bit shifts use the word instructions, so they share the limit of 32. A count
      // of 0 has been turned into a move before the check, and a negative count fails it because
      // it is compared as unsigned.
      const int width_bits = wide ? 6 : 5;
      const std::uint64_t limit = std::uint64_t{1} << width_bits;
      if (a == 0) {
        move();
        break;
      }
      if (ua >= limit) report_internal_error(68991);
      emit(list, taicpu::create_reg_reg_const(cgops_shift_immediate_opcode(op, wide), destination, source, a));
      break;
    }
    case OP_ROL:
    // The hardware rotates left only, so a right rotation becomes a left one by the complement:
    // right by 8 in 32 bits is left by 24. The outer mask turns the full width back into 0 when
    // the count is 0.
    case OP_ROR: {
      const bool left = op == OP_ROL;
      if (wide) {
        const aint count = left ? (a & 63) : ((64 - (a & 63)) & 63);
        emit(list, taicpu::create_reg_reg_const_const(A_RLDICL, destination, source, count, 0));
      } else if (size == OS_32 || size == OS_S32) {
        const aint count = left ? (a & 31) : ((32 - (a & 31)) & 31);
        emit(list, taicpu::create_reg_reg_const_const_const(a_rlwinm, destination, source, count, 0, 31));
      } else {
        // The rotate instructions work on words and doublewords, so 8-bit and 16-bit rotations are
        // refused here.
        report_internal_error(left ? 2008091303 : 2008091304);
      }
      break;
    }
    default: report_internal_error(200109091);
  }
  normalise_result(list, op, size, destination);
}

// Replaces a 64-bit division by shifts for powers of two and by a multiply-high with a precomputed
// multiplier for other divisors. The divisor must not be 0.
void tcgppc::divide_by_constant_64(TAsmList* list, bool is_signed, aint d, TRegister source, TRegister destination) {
  if (d == 1) {
    move_register_to_register(list, OS_64, OS_64, source, destination);
    return;
  }
  if (is_signed && d == -1) {
    // Negating the most negative value overflows, so with overflow checking on the form that
    // records overflow is used.
    const bool checked = current_settings.local_switches.contains(cs_check_overflow);
    emit(list, taicpu::create_reg_reg(checked ? a_nego : a_neg, destination, source));
    return;
  }
  int shift = 0;
  bool negative = false;
  if (is_signed && is_power_of_two(d, shift, negative)) {
    // An arithmetic shift rounds down, while division must round towards zero. sradi sets the
    // carry when a negative value loses one bits, and addze adds it: -7 / 4 shifts to -2 with
    // carry set and becomes -1. Nothing that changes the carry may be placed between the two.
    emit(list, taicpu::create_reg_reg_const(A_SRADI, destination, source, shift));
    emit(list, taicpu::create_reg_reg(a_addze, destination, destination));
    if (negative) emit(list, taicpu::create_reg_reg(a_neg, destination, destination));
    return;
  }
  const auto ud = static_cast<std::uint64_t>(d);
  // A power of two has a single bit set, so clearing its lowest bit gives 0. The unsigned test
  // also accepts the divisor with only the top bit set.
  if (!is_signed && (ud & (ud - 1)) == 0) {
    int k = 0;
    while ((std::uint64_t{1} << k) != ud) ++k;
    emit(list, taicpu::create_reg_reg_const(A_SRDI, destination, source, k));
    return;
  }
  const TRegister t = new_integer_register(list, OS_64);
  if (!is_signed) {
    aword magic = 0;
    bool add = false;
    std::uint8_t s = 0;
    unsigned_division_magic(64, ud, magic, add, s);
    load_constant_to_register(list, OS_64, static_cast<aint>(magic), t);
    emit(list, taicpu::create_reg_reg_reg(A_MULHDU, destination, source, t));
    // When add is false the multiplier fits 64 bits, and the high half of the product needs just
    // the final shift.
    if (!add) {
      operation_constant_register_to_register(list, OP_SHR, OS_64, s, destination, destination);
      return;
    }
    // Here the true multiplier is 2^64 larger than magic, so the source has to be added to the
    // high half, and that sum may need 65 bits. Halving the difference first avoids the overflow:
    // for a source of 10 and a high half of 4, (10 - 4) / 2 + 4 gives 7, the same as (10 + 4) / 2.
    operation_register_register_to_register(list, OP_SUB, OS_64, destination, source, t);
    operation_constant_register_to_register(list, OP_SHR, OS_64, 1, t, t);
    operation_register_register_to_register(list, OP_ADD, OS_64, destination, t, t);
    // One bit of the shift was already spent on the halving, hence s - 1.
    operation_constant_register_to_register(list, OP_SHR, OS_64, s - 1, t, destination);
    return;
  }
  aint magic = 0;
  std::uint8_t s = 0;
  signed_division_magic(64, d, magic, s);
  load_constant_to_register(list, OS_64, magic, t);
  emit(list, taicpu::create_reg_reg_reg(A_MULHD, destination, source, t));
  // The multiplier is read as a signed number. If its sign differs from the divisor's, it is off
  // by 2^64, which amounts to one source too few or too many in the high half; these two lines
  // correct for that.
  if (d > 0 && magic < 0) operation_register_register_to_register(list, OP_ADD, OS_64, source, destination, destination);
  if (d < 0 && magic > 0) operation_register_register_to_register(list, OP_SUB, OS_64, source, destination, destination);
  operation_constant_register_to_register(list, OP_SAR, OS_64, s, destination, destination);
  // The shifted product is rounded down, so a negative quotient is one too low, and adding the
  // sign bit repairs it: -7 / 3 gives -3 and then -2. For a positive divisor the source has the
  // quotient's sign; for a negative one the sign is taken from the quotient itself.
  operation_constant_register_to_register(list, OP_SHR, OS_64, 63, d > 0 ? source : destination, t);
  operation_register_register_to_register(list, OP_ADD, OS_64, t, destination, destination);
}

// ---------------------------------------------------------------------------
// Operations on registers.

void tcgppc::operation_register_register(TAsmList* list, topcg op, TCgSize size, TRegister source,
                                         TRegister destination) {
  operation_register_register_to_register(list, op, size, source, destination, destination);
}

// Computes source2 op source1, so for subtraction, division and shifts source1 is the right-hand
// operand: the subtrahend, the divisor or the count. Negation and complement read source1 alone.
void tcgppc::operation_register_register_to_register(TAsmList* list, topcg op, TCgSize size, TRegister source1,
                                                     TRegister source2, TRegister destination) {
  const bool wide = cgops_is_64bit(size);
  switch (op) {
    case OP_NEG:
    case OP_NOT:
      emit(list, taicpu::create_reg_reg(op == OP_NEG ? a_neg : a_not, destination, source1));
      break;
    // Returns directly, as the move is already given the operand size and needs no further
    // extension.
    case OP_MOVE: move_register_to_register(list, size, size, source1, destination); return;
    case OP_ROL:
    case OP_ROR: {
      TRegister count = source1;
      if (op == OP_ROR) {
        // A right rotation uses the negated count. The rotate instructions look only at the low 6
        // or 5 bits, so -8 acts as 56 for 64 bits and as 24 for 32 bits. The negation goes to a
        // new register to leave the caller's count intact.
        count = new_integer_register(list, OS_64);
        emit(list, taicpu::create_reg_reg(a_neg, count, source1));
      }
      if (wide)
        emit(list, taicpu::create_reg_reg_reg_const(A_RLDCL, destination, source2, count, 0));
      else if (size == OS_32 || size == OS_S32)
        emit(list, taicpu::create_reg_reg_reg_const_const(a_rlwnm, destination, source2, count, 0, 31));
      else
        report_internal_error(op == OP_ROL ? 2008091301 : 2008091302);
      break;
    }
    case OP_SHL:
    case OP_SHR:
    case OP_SAR: {
      // The count wraps at the operation's width, as the shift
      // instructions would otherwise read one bit more of it.
      const TRegister count = new_integer_register(list, OS_64);
      // The masks keep the low 6 bits for 64-bit operands and the low 5 for all narrower ones. A
      // 32-bit shift by 33 therefore shifts by 1, and so does an 8-bit one.
      if (wide)
        emit(list, taicpu::create_reg_reg_const_const(A_RLDICL, count, source1, 0, 58));
      else
        emit(list, taicpu::create_reg_reg_const_const_const(a_rlwinm, count, source1, 0, 27, 31));
      emit(list, taicpu::create_reg_reg_reg(cgops_opcode(op, wide), destination, source2, count));
      break;
    }
    // The operands are swapped for the instruction because sub and the divides take the left-hand
    // operand first.
    default: emit(list, taicpu::create_reg_reg_reg(cgops_opcode(op, wide), destination, source2, source1));
  }
  normalise_result(list, op, size, destination);
}

// ---------------------------------------------------------------------------
// Comparisons and branches.

void tcgppc::compare_constant_register_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, aint a, TRegister r,
                                                  TAsmLabel* label) {
  const auto ua = static_cast<std::uint64_t>(a);
  // The ordering conditions without an unsigned meaning compare signed. Equality works either way,
  // so the form is chosen by which immediate fits: 40000 fits the unsigned compare, while -5
  // exceeds 65535 as an unsigned value and uses the signed one.
  const bool is_signed = cmp == OC_GT || cmp == OC_LT || cmp == OC_GTE || cmp == OC_LTE ||
                         ((cmp == OC_EQ || cmp == OC_NE) && ua > 65535);
  if (tcgsize_byte_size[size] < 4) {
    const TCgSize widened = is_signed ? OS_S32 : OS_32;
    // There are no byte or halfword compares here, so the value is widened to 32 bits first. This
    // rewrites r itself, not a copy.
    move_register_to_register(list, size, widened, r, r);
    size = widened;
  }
  const bool wide = cgops_is_64bit(size);
  // Constants outside the 16-bit range of the chosen form are loaded into a register, and the same
  // signedness is kept for the register compare.
  if (is_signed ? cgops_is_16bit(a) : ua < 65536) {
    const TAsmOp op = is_signed ? (wide ? A_CMPDI : a_cmpwi) : (wide ? A_CMPLDI : a_cmplwi);
    emit(list, taicpu::create_reg_reg_const(op, NR_CR0, r, a));
  } else {
    const TRegister t = new_integer_register(list, size);
    load_constant_to_register(list, size, a, t);
    const TAsmOp op = is_signed ? (wide ? A_CMPD : a_cmpw) : (wide ? A_CMPLD : a_cmplw);
    emit(list, taicpu::create_reg_reg_reg(op, NR_CR0, r, t));
  }
  emit_jump_on_comparison(list, cmp, label);
}

void tcgppc::compare_register_register_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, TRegister r1,
                                                  TRegister r2, TAsmLabel* label) {
  // Equality uses the unsigned instruction, which gives the same answer as the signed one when
  // both operands are registers.
  const bool is_signed = cmp == OC_GT || cmp == OC_LT || cmp == OC_GTE || cmp == OC_LTE;
  const bool wide = cgops_is_64bit(size);
  const TAsmOp op = is_signed ? (wide ? A_CMPD : a_cmpw) : (wide ? A_CMPLD : a_cmplw);
  // The operands are swapped: the condition tested is r2 cmp r1. Operands of 8 and 16 bits are
  // compared as words without widening, so both registers must already hold properly extended
  // values.
  emit(list, taicpu::create_reg_reg_reg(op, NR_CR0, r2, r1));
  emit_jump_on_comparison(list, cmp, label);
}

}  // namespace qxc::powerpc64
