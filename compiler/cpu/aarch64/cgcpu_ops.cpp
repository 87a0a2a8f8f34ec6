// The AArch64 low-level code generator's integer operations with constants
// and registers (with and without overflow information), the bit scan,
// comparisons and jumps, flag materialisation, calls and the overflow and
// floating-point exception checks.
#include "cpu/aarch64/cgcpu.h"

#include <cstdint>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgutils.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "cpu/aarch64/aasmcpu.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/pasbase.h"

namespace qxc {

namespace {

// Register number 0: none.
constexpr TRegister a64ops_no_register = 0;
// The cumulative invalid-operation, divide-by-zero and overflow bits of the
// floating-point status register.
constexpr aint a64ops_fpsr_error_bits = 7;

// The opcodes of the register form of each operation; A_NONE where there is
// none (OP_NONE, and OP_ROL, which becomes a right rotation).
constexpr TAsmOp a64ops_register_opcode[topcg_count] = {
    A_NONE, A_MOV, A_ADD, A_AND, A_UDIV, A_SDIV, A_MUL, A_MUL, A_NEG,
    A_MVN,  A_ORR, A_ASRV, A_LSLV, A_LSRV, A_SUB, A_EOR, A_NONE, A_RORV};
// The immediate form differs only in the shifts and the rotation.
constexpr TAsmOp a64ops_immediate_opcode[topcg_count] = {
    A_NONE, A_MOV, A_ADD, A_AND, A_UDIV, A_SDIV, A_MUL, A_MUL, A_NEG,
    A_MVN,  A_ORR, A_ASR, A_LSL, A_LSR, A_SUB, A_EOR, A_NONE, A_ROR};

// Indexed by TOpCmp, so the entries must stay in the order of that enumeration. GT, LT, GE and LE
// read the flags as a signed comparison; LS, LO, HS and HI read them as an unsigned one.
constexpr TAsmCond a64ops_comparison_condition[TOpCmp_count] = {C_None, C_EQ, C_GT, C_LT, C_GE, C_LE,
                                                                 C_NE,   C_LS, C_LO, C_HS, C_HI};

// Signed and unsigned sizes both count, since these tests choose a register width and not an
// interpretation of the value.
bool a64ops_is_64bit(TCgSize size) { return size == OS_64 || size == OS_S64; }
bool a64ops_is_32bit(TCgSize size) { return size == OS_32 || size == OS_S32; }

// Records which condition means that an overflow happened; emit_overflow_check_with_location later
// branches on its inverse. The location is cleared first so that nothing of its former content
// remains.
void a64ops_set_flags_location(tlocation& overflow, TResFlags flags) {
  clear_location(overflow, LOC_FLAGS, OS_NO);
  overflow.resflags = flags;
}

// Adding a negative constant as subtracting its magnitude (and the other
// way round) keeps the result; it keeps the overflow test only where that
// test reads the signed overflow flag of a value whose magnitude exists.
// The carry of an unsigned 64-bit addition means the opposite of the borrow
// of the subtraction, and -2^63 is its own negation.
bool a64ops_may_swap_add_and_subtract(TCgSize size, aint value, bool set_flags) {
  // Adding -5 becomes subtracting 5, which suits the immediate forms, whose field is unsigned. The
  // unsigned 64-bit case is refused with flags, as is -2^63 for signed; narrower sizes may swap
  // since no flag location is reported for them.
  if (value >= 0) return false;
  if (!set_flags) return true;
  if (size == OS_64) return false;
  if (size == OS_S64) return value != INT64_MIN;
  return true;
}

// The most negative value of the width that a comparison works at: its
// magnitude is itself, so a compare-negative would set the overflow flag
// the other way.
bool a64ops_is_most_negative(TCgSize size, aint value) {
  if (a64ops_is_64bit(size)) return value == INT64_MIN;
  return value == INT32_MIN;
}

}  // namespace

// ---------------------------------------------------------------------------
// Calls.

void tcgaarch64::call_routine_by_name(TAsmList* list, const shortstring& name, bool weak) {
  // The branch with link puts the return address into x30, so a routine that calls needs the frame
  // record that saves it.
  TAsmSymbol* symbol = weak ? current_asmdata->reference_weak_external_symbol(name, AT_FUNCTION)
                            : current_asmdata->reference_external_symbol(name, AT_FUNCTION);
  list->append_item(taicpu::create_sym(A_BL, symbol));
}

void tcgaarch64::call_routine_by_register(TAsmList* list, TRegister r) {
  list->append_item(taicpu::create_reg(A_BLR, r));
}

// ---------------------------------------------------------------------------
// Bit scan: the index of the highest (reverse) or lowest set bit, 255 for an
// empty source.

void tcgaarch64::bit_scan_register(TAsmList* list, bool reverse, TCgSize sourcesize, TCgSize destinationsize,
                                   TRegister source, TRegister destination) {
  // The comparison comes first because the destination may share the register of the source. None
  // of the instructions up to the conditional select changes the flags, so its result is still
  // there when it is needed.
  list->append_item(taicpu::create_reg_const(A_CMP, source, 0));
  const TRegister scan = resize_register_to_tcgsize(destination, sourcesize);
  if (reverse) {
    list->append_item(taicpu::create_reg_reg(A_CLZ, scan, source));
    // The count of leading zeros runs from the top, and the XOR turns it into an index from the
    // bottom: for the 32-bit value 16 the count is 27, and 27 XOR 31 is 4.
    list->append_item(taicpu::create_reg_reg_const(A_EOR, scan, scan, a64ops_is_64bit(sourcesize) ? 63 : 31));
  } else {
    // There is no direct count of trailing zeros used here: reversing the bits makes the lowest
    // set bit the highest, so its leading zeros are the index. The value 24 gives 3.
    list->append_item(taicpu::create_reg_reg(A_RBIT, scan, source));
    list->append_item(taicpu::create_reg_reg(A_CLZ, scan, scan));
  }
  const TRegister result = resize_register_to_tcgsize(destination, destinationsize);
  const TRegister zero = a64ops_is_64bit(destinationsize) ? NR_XZR : NR_WZR;
  // For a source that is not zero the index is kept. Otherwise the zero register is inverted,
  // which gives all ones whatever the scan has left.
  list->append_item(taicpu::create_reg_reg_reg_cond(A_CSINV, result, result, zero, C_NE));
  const TRegister low = resize_register_to_tcgsize(destination, OS_32);
  // Cuts the all-ones value down to 255. A real index is at most 63 and passes unchanged.
  list->append_item(taicpu::create_reg_reg(A_UXT, low, low)->set_postfix(PF_B));
}

// ---------------------------------------------------------------------------
// Operations.

void tcgaarch64::normalise_small_result(TAsmList* list, topcg op, TCgSize size, TRegister r) {
  // Registers are at least 32 bits wide, so these operations can leave bits above an 8- or 16-bit
  // value: 200 + 100 in an unsigned byte gives 300 and must become 44. Operations not listed are
  // left as computed.
  switch (op) {
    case OP_ADD:
    case OP_SUB:
    case OP_IMUL:
    case OP_MUL:
    case OP_NEG:
    case OP_NOT:
    case OP_SHL: break;
    default: return;
  }
  if (size != OS_8 && size != OS_16 && size != OS_S8 && size != OS_S16) return;
  const TRegister w = resize_register_to_tcgsize(r, OS_32);
  // Source and target are the same register, yet this is no idle move: going from OS_32 to the
  // small size is what extends the value again.
  move_register_to_register(list, OS_32, size, w, w);
}

void tcgaarch64::operation_constant_register(TAsmList* list, topcg op, TCgSize size, aint value, TRegister r) {
  // May change both the operation and the value, so the switch has to look at them afterwards. It
  // can end as OP_NONE, where nothing is emitted, or as OP_MOVE, where a constant load is enough.
  simplify_constant_operation(size, op, value);
  switch (op) {
    case OP_NONE: return;
    case OP_MOVE: load_constant_to_register(list, size, value, r); return;
    // Negation and inversion take one operand and have no meaning with a constant beside the
    // register.
    case OP_NEG:
    case OP_NOT: report_internal_error(200306011);
    default: operation_constant_register_to_register(list, op, size, value, r, r); return;
  }
}

void tcgaarch64::operation_register_register(TAsmList* list, topcg op, TCgSize size, TRegister source,
                                             TRegister destination) {
  // The unary operations read the source and overwrite the destination. All others combine the
  // two, with the destination as left operand, so OP_SUB computes destination minus source.
  if (op == OP_NEG || op == OP_NOT) {
    list->append_item(taicpu::create_reg_reg(a64ops_register_opcode[op], destination, source));
    normalise_small_result(list, op, size, destination);
    return;
  }
  operation_register_register_to_register(list, op, size, source, destination, destination);
}

void tcgaarch64::operation_constant_register_to_register(TAsmList* list, topcg op, TCgSize size, aint value,
                                                         TRegister source, TRegister destination) {
  // Receives the overflow information that the shared routine wants to report; with flags off it
  // is not used.
  tlocation overflow;
  operation_constant_register_to_register_checked(list, op, size, value, source, destination, false, overflow);
}

void tcgaarch64::operation_register_register_to_register(TAsmList* list, topcg op, TCgSize size,
                                                         TRegister source1, TRegister source2,
                                                         TRegister destination) {
  // The rotation is done by computing width - n in a new register, so the source amount keeps its
  // value: left by 5 in 32 bits is right by 27. For n = 0 the amount is 32, which the instruction
  // takes modulo the width and so rotates by nothing.
  if (op == OP_ROL) {
    if (!a64ops_is_32bit(size) && !a64ops_is_64bit(size)) report_internal_error(2014111005);
    // A left rotation by n is a right rotation by width - n.
    const TRegister amount = new_integer_register(list, size);
    load_constant_to_register(list, size, a64ops_is_64bit(size) ? 64 : 32, amount);
    operation_register_register(list, OP_SUB, size, source1, amount);
    operation_register_register_to_register(list, OP_ROR, size, amount, source2, destination);
    return;
  }
  // The instruction rotates a full 32- or 64-bit register, so in a byte or halfword the bits would
  // leave the value at the wrong place.
  if (op == OP_ROR && !a64ops_is_32bit(size) && !a64ops_is_64bit(size)) report_internal_error(2014111006);
  const TAsmOp opcode = a64ops_register_opcode[op];
  if (opcode == A_NONE) report_internal_error(2014111007);
  // The second source is the left operand: OP_SUB gives source2 - source1, and a shift moves
  // source2 by source1. Swapping them would go unnoticed for addition but not for these.
  list->append_item(taicpu::create_reg_reg_reg(opcode, destination, source2, source1));
  normalise_small_result(list, op, size, destination);
}

void tcgaarch64::operation_constant_register_to_register_checked(TAsmList* list, topcg op, TCgSize size,
                                                                 aint value, TRegister source,
                                                                 TRegister destination, bool set_flags,
                                                                 tlocation& overflow) {
  // The location stays LOC_VOID unless flags are really produced, so a caller can tell whether
  // there is something to test.
  clear_location(overflow, LOC_VOID, OS_NO);
  if (op == OP_ADD || op == OP_SUB) {
    // This has to precede the simplification below, so that the immediate form is chosen for the
    // operation and value that are finally emitted.
    if (a64ops_may_swap_add_and_subtract(size, value, set_flags)) {
      op = op == OP_ADD ? OP_SUB : OP_ADD;
      value = wrap_neg(value);
    } else if (value < 0) {
      // The overflow test must see the operation as written.
      const TRegister constant = new_integer_register(list, size);
      load_constant_to_register(list, size, value, constant);
      operation_register_register_to_register_checked(list, op, size, constant, source, destination, set_flags,
                                                      overflow);
      return;
    }
  }
  simplify_constant_operation(size, op, value);
  switch (op) {
    case OP_NONE: move_register_to_register(list, size, size, source, destination); return;
    case OP_MOVE: load_constant_to_register(list, size, value, destination); return;
    case OP_ADD:
    case OP_SUB:
      // Unsigned overflow shows differently in the two operations: an addition sets the carry,
      // while a subtraction that borrows clears it, as 3 - 5 does. Signed overflow is the V flag
      // in both.
      emit_immediate_operation(list, a64ops_immediate_opcode[op], size, source, value, destination, a64ops_no_register,
                               set_flags, true);
      if (set_flags && size == OS_64) a64ops_set_flags_location(overflow, op == OP_ADD ? F_CS : F_CC);
      else if (set_flags && size == OS_S64) a64ops_set_flags_location(overflow, F_VS);
      break;
    case OP_AND:
    case OP_OR:
    case OP_XOR: {
      // Drops the sign extension of a narrower constant, so that -256 is tested as the 32-bit
      // pattern FFFFFF00 and not as a 64-bit one.
      if (!a64ops_is_64bit(size)) value = static_cast<aint>(static_cast<std::uint32_t>(value));
      // Logical immediates are limited to repeated patterns of a rotated run of ones. The value
      // 255 qualifies, whereas 0 and all ones have no encoding and would have to come from a
      // register.
      if (is_logical_immediate(static_cast<std::uint64_t>(value), size)) {
        list->append_item(
            taicpu::create_reg_reg_const(a64ops_immediate_opcode[op], destination, source, value));
        break;
      }
      const TRegister constant = new_integer_register(list, size);
      load_constant_to_register(list, size, value, constant);
      // Returns straight after this, since the register form has already normalised a small
      // result.
      operation_register_register_to_register(list, op, size, constant, source, destination);
      return;
    }
    case OP_DIV:
    case OP_IDIV:
    case OP_IMUL:
    // AArch64 has no multiplication or division by an immediate, so the constant takes a register.
    case OP_MUL: {
      // The register form re-extends the result itself.
      const TRegister constant = new_integer_register(list, size);
      load_constant_to_register(list, size, value, constant);
      operation_register_register_to_register_checked(list, op, size, constant, source, destination, set_flags,
                                                      overflow);
      return;
    }
    case OP_SAR:
    case OP_SHL:
    case OP_SHR: {
      // An 8- or 16-bit value is shifted in a 32-bit register, so amounts up to 31 are accepted
      // for it. A larger amount is reported and not reduced: 35 at 32 bits stops here.
      const aint mask = a64ops_is_64bit(size) ? 63 : 31;
      if ((value & ~mask) != 0) report_internal_error(2014112101);
      // A shift by zero still has to deliver the source in the destination.
      if ((value & mask) == 0) {
        move_register_to_register(list, size, size, source, destination);
        return;
      }
      list->append_item(
          taicpu::create_reg_reg_const(a64ops_immediate_opcode[op], destination, source, value & mask));
      break;
    }
    case OP_ROL:
    case OP_ROR: {
      // Only a right rotation exists as an instruction, so a left one by 8 in 32 bits is emitted
      // as a right one by 24. Small sizes are refused for the reason given by their width: the
      // register would rotate as a whole.
      aint width = 0;
      if (a64ops_is_32bit(size)) {
        if (value >= 32) report_internal_error(2014112102);
        width = 32;
      } else if (a64ops_is_64bit(size)) {
        if (value >= 64) report_internal_error(2014112103);
        width = 64;
      } else {
        report_internal_error(2014112104);
      }
      const aint amount = op == OP_ROL ? width - value : value;
      list->append_item(taicpu::create_reg_reg_const(A_ROR, destination, source, amount));
      break;
    }
    default: report_internal_error(2014111403);
  }
  // Reached by the cases that emitted an immediate form. Those that went through the register form
  // have returned before, so the extension is not emitted twice.
  normalise_small_result(list, op, size, destination);
}

void tcgaarch64::operation_register_register_to_register_checked(TAsmList* list, topcg op, TCgSize size,
                                                                 TRegister source1, TRegister source2,
                                                                 TRegister destination, bool set_flags,
                                                                 tlocation& overflow) {
  clear_location(overflow, LOC_VOID, OS_NO);
  // Only the 64-bit sizes report overflow through flags. For the rest the plain operation is
  // emitted and the location stays LOC_VOID.
  if (!set_flags || !a64ops_is_64bit(size)) {
    operation_register_register_to_register(list, op, size, source1, source2, destination);
    return;
  }
  switch (op) {
    case OP_ADD:
    case OP_SUB:
      // The S postfix makes the instruction set the flags, and nothing may change them before the
      // caller tests the location.
      list->append_item(
          taicpu::create_reg_reg_reg(a64ops_register_opcode[op], destination, source2, source1)->set_postfix(PF_S));
      a64ops_set_flags_location(overflow, size == OS_S64 ? F_VS : (op == OP_ADD ? F_CS : F_CC));
      return;
    case OP_DIV:
    case OP_IDIV: report_internal_error(2014122101);
    case OP_IMUL: {
      // The product fits when its high half is the sign of its low half.
      const TRegister high = new_integer_register(list, OS_64);
      // The high half is taken before the product is written, because the destination may be one
      // of the sources. For 2^62 * 2 the high half is 0 but the low half has its top bit set, so
      // its sign is all ones and the two differ.
      list->append_item(taicpu::create_reg_reg_reg(A_SMULH, high, source2, source1));
      operation_register_register_to_register(list, op, size, source1, source2, destination);
      const TRegister sign = new_integer_register(list, OS_64);
      // Shifting right by 63 spreads the top bit over the whole register, giving 0 or -1 to
      // compare with the high half.
      operation_constant_register_to_register(list, OP_SAR, OS_S64, 63, destination, sign);
      list->append_item(taicpu::create_reg_reg(A_CMP, high, sign));
      a64ops_set_flags_location(overflow, F_NE);
      return;
    }
    case OP_MUL: {
      const TRegister high = new_integer_register(list, OS_64);
      // The unsigned product fits when its high half is zero; 2^32 * 2^32 gives a high half of 1.
      // As above, it must be computed while both sources are intact.
      list->append_item(taicpu::create_reg_reg_reg(A_UMULH, high, source2, source1));
      list->append_item(taicpu::create_reg_const(A_CMP, high, 0));
      a64ops_set_flags_location(overflow, F_NE);
      // May follow the comparison because this multiplication leaves the flags alone, and a 64-bit
      // result gets no extension after it.
      operation_register_register_to_register(list, op, size, source1, source2, destination);
      return;
    }
    default: operation_register_register_to_register(list, op, size, source1, source2, destination); return;
  }
}

// ---------------------------------------------------------------------------
// Comparisons and jumps.

void tcgaarch64::jump_on_comparison(TAsmList* list, TOpCmp cmp, TAsmLabel* label) {
  // Reads the flags of the comparison emitted just before, so no instruction that sets flags may
  // come between.
  taicpu* jump = taicpu::create_cond_sym(A_B, a64ops_comparison_condition[cmp], label);
  jump->is_jump = true;
  list->append_item(jump);
}

// Branches when r stands in the relation cmp to value. Comparing with -5 is emitted as a
// compare-negative with 5, which adds 5 and sets the flags from that sum; the minimum of the width
// has no such magnitude and takes a register.
void tcgaarch64::compare_constant_register_and_branch(TAsmList* list, TCgSize size, TOpCmp cmp, aint value,
                                                      TRegister r, TAsmLabel* label) {
  if (a64ops_is_most_negative(size, value)) {
    const TRegister constant = new_integer_register(list, size);
    load_constant_to_register(list, size, value, constant);
    compare_register_register_and_branch(list, size, cmp, constant, r, label);
    return;
  }
  if (value < 0) emit_immediate_operation(list, A_CMN, size, r, wrap_neg(value), a64ops_no_register, a64ops_no_register, false, false);
  else emit_immediate_operation(list, A_CMP, size, r, value, a64ops_no_register, a64ops_no_register, false, false);
  jump_on_comparison(list, cmp, label);
}

void tcgaarch64::compare_register_register_and_branch(TAsmList* list, TCgSize /*size*/, TOpCmp cmp, TRegister r1,
                                                      TRegister r2, TAsmLabel* label) {
  // The operands are turned round on purpose: the condition reads as r2 cmp r1, which is why the
  // constant is passed as r1 above.
  list->append_item(taicpu::create_reg_reg(A_CMP, r2, r1));
  jump_on_comparison(list, cmp, label);
}

void tcgaarch64::jump_to_symbol(TAsmList* list, const shortstring& name) {
  // A plain branch leaves x30 as it is, so the target returns to the caller of this routine and
  // not to this place.
  taicpu* jump = taicpu::create_sym(A_B, current_asmdata->reference_external_symbol(name, AT_FUNCTION));
  jump->is_jump = true;
  list->append_item(jump);
}

void tcgaarch64::jump_always(TAsmList* list, TAsmLabel* label) {
  taicpu* jump = taicpu::create_sym(A_B, current_asmdata->reference_external_symbol(label->name_text(), AT_FUNCTION));
  jump->is_jump = true;
  list->append_item(jump);
}

void tcgaarch64::jump_on_flags(TAsmList* list, const TResFlags& flags, TAsmLabel* label) {
  // Emits no comparison of its own; the flags must still be those of the instruction that the
  // condition was derived from.
  taicpu* jump = taicpu::create_cond_sym(A_B, condition_of_flags(flags), label);
  jump->is_jump = true;
  list->append_item(jump);
}

void tcgaarch64::flags_to_register(TAsmList* list, TCgSize /*size*/, const TResFlags& flags, TRegister r) {
  // Leaves 1 in the register if the condition holds and 0 if not, without changing the flags.
  list->append_item(taicpu::create_reg_cond(A_CSET, r, condition_of_flags(flags)));
}

// ---------------------------------------------------------------------------
// Checks.

void tcgaarch64::emit_overflow_check(TAsmList* /*list*/, const tlocation& /*loc*/, tdef* /*def*/) {
  // The flags to test come with a location from the checked operations, so a check without one is
  // refused.
  report_internal_error(2014112303);
}

void tcgaarch64::emit_overflow_check_with_location(TAsmList* list, const tlocation& /*loc*/, tdef* /*def*/,
                                                   const tlocation& overflow) {
  // With the switch off nothing is emitted, and the kind of the location is not looked at either.
  if (!current_settings.local_switches.contains(cs_check_overflow)) return;
  TAsmLabel* no_overflow = nullptr;
  current_asmdata->create_jump_label(no_overflow);
  if (overflow.kind != LOC_FLAGS) report_internal_error(2014112304);
  // The flags name the overflow case, but the branch skips the call, so a copy is inverted: a set
  // V flag becomes a clear one. The location of the caller is const and stays as it was.
  TResFlags flags = overflow.resflags;
  inverse_flags(flags);
  jump_on_flags(list, flags, no_overflow);
  call_routine_by_name(list, "KZR_OVERFLOW", false);
  emit_label(list, no_overflow);
}

void tcgaarch64::adjust_self_parameter(TAsmList* /*list*/, tabstractprocdef* /*def*/, aint /*offset*/) {
  report_internal_error(2013020102);
}

void tcgaarch64::check_fpu_exceptions(TAsmList* list, bool force, bool clear) {
  if (!current_settings.local_switches.contains(cs_check_fpu_exceptions)) return;
  // Without force the check is emitted only while the current procedure has floating-point work
  // pending; a missing procedure counts as none.
  if (!force && (current_procinfo == nullptr || !current_procinfo->fpu_work_pending)) return;
  const TRegister status = new_integer_register(list, OS_64);
  const TRegister bits = new_integer_register(list, OS_64);
  // The status register cannot be tested directly, so it is copied to a general register first.
  list->append_item(taicpu::create_reg_reg(A_MRS, status, NR_FPSR));
  // The cumulative invalid-operation, divide-by-zero and overflow bits: the
  // exceptions a program does not mask by default.  Underflow, inexact and
  // input-denormal results are not errors (every third would be inexact).
  list->append_item(taicpu::create_reg_reg_const(A_AND, bits, status, a64ops_fpsr_error_bits));
  TAsmLabel* done_label = nullptr;
  current_asmdata->create_jump_label(done_label);
  // Branches on the register and not on the flags, so the AND needs no flag-setting form.
  taicpu* to_done = taicpu::create_reg_sym_offset(A_CBZ, bits, done_label, 0);
  to_done->is_jump = true;
  list->append_item(to_done);
  const tcpuregisterset destroyed = paramanager->volatile_integer_registers(pocall_stdcall);
  // The reservation covers just the call; on the path that skips it the registers are untouched,
  // but the allocator has to plan for both.
  reserve_cpu_register_set(list, R_INTREGISTER, destroyed);
  call_routine_by_name(list, "KZR_THROWFPUEXCEPTION", false);
  release_cpu_register_set(list, R_INTREGISTER, destroyed);
  emit_label(list, done_label);
  // This is state of the compiler and not of the generated code: later checks without force emit
  // nothing until the mark is set again.
  if (clear && current_procinfo != nullptr) current_procinfo->fpu_work_pending = false;
}

}  // namespace qxc
