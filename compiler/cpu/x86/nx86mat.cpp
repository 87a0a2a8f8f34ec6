// The x86 code generation of div and mod, the MMX shifts, negation and not.
#include "cpu/x86/nx86mat.h"

#include <cstdint>

#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/tgobj.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cgx86.h"
#include "cpu/x86/cpubase.h"
#include "cpu/x86/x86emit.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "ncg/pass_2.h"
#include "nodes/passdriver.h"
#include "nodes/ncon.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// Emits x86 instructions for integer division and remainder, MMX shifts, negation and not,
// appending them to the current assembler list. The generators read their operands' locations and
// record where the result is in the node's own location. Division looks at the divisor first:
// constants can lead to shifts, masks, a comparison or a multiplication by a magic number, and the
// remaining cases use the divide instruction. The division helpers take their operand size from
// location, so generate_code sets it before calling them. Multiplication and division work in eax
// and edx, which stay reserved while their contents are needed.
TAsmList* nx86mat_list() { return current_asmdata->current_list; }

// The unchecked cast relies on current_cg being the x86 generator whenever this code runs.
tcgx86* nx86mat_cg() { return static_cast<tcgx86*>(current_cg); }

// eax or edx in the sub-register that a value of the size occupies.
TRegister nx86mat_fixed(TRegister r, TCgSize size) {
  return make_register(R_INTREGISTER, superregister_of(r), x86_cgsize_to_subregister(R_INTREGISTER, size));
}

bool nx86mat_is_64bit(TCgSize size) { return size == OS_64 || size == OS_S64; }

// The flags are live between the instruction that sets them and the one
// that reads them.
void nx86mat_hold_flags() { current_cg->mark_register_allocated(nx86mat_list(), NR_EFLAGS); }
void nx86mat_release_flags() { current_cg->mark_register_released(nx86mat_list(), NR_EFLAGS); }

void nx86mat_append(taicpu* instruction) { nx86mat_list()->append_item(instruction); }

// A memory operand of an MMX instruction in encodable form.
treference nx86mat_mmx_reference(const treference& ref) {
  // The work is done on a copy, so the operand's own location keeps its reference. Simplifying may
  // append address instructions to the list, so callers build the reference before they append the
  // instruction that uses it.
  treference simplified = ref;
  nx86mat_cg()->simplify_reference_with_directness(nx86mat_list(), simplified, false);
  return simplified;
}

}  // namespace

// ---------------------------------------------------------------------------
// div and mod

void tx86moddivnode::generate_code() {
  TAsmList* list = nx86mat_list();
  // Both operands are generated before either location is read, and a failure in one stops the
  // work before its location could be used.
  generate_node_code(left);
  if (code_generation_failed) return;
  generate_node_code(right);
  if (code_generation_failed) return;

  const TCgSize s = tcgsize_of_type(resultdef);
  if (s != OS_32 && s != OS_S32 && !nx86mat_is_64bit(s)) report_internal_error(2013102702);
  clear_location(location, LOC_REGISTER, s);
  // The dividend must be in a register that this node may overwrite, because several of the paths
  // below add to, shift or mask n in place.
  current_hlcg->force_location_into_register(list, left->location, left->resultdef, resultdef, false);
  const TRegister n = left->location.register_;
  const topsize o = tcgsize_to_opsize[s];
  const std::int32_t w = static_cast<std::int32_t>(resultdef->byte_size() * 8);
  const bool is_signed = is_signed_type(left->resultdef);

  // Without a constant divisor nothing can be worked out ahead, so both div and mod go to the
  // divide instruction.
  if (!is_ordinal_constant(right)) {
    location.register_ = divide_by_instruction(n);
    return;
  }
  const Tconstexprint value = static_cast<tordconstnode*>(right)->value;
  const std::uint32_t c = static_cast<std::uint32_t>(value.uvalue);
  // The lowest value with the top bit set, 2^31 for a 32-bit result. An unsigned divisor at or
  // above it fits into a dividend at most once, which is what the large-divisor helpers depend on.
  const std::uint64_t top_bit = std::uint64_t{1} << (w - 1);
  std::int32_t p = 0;
  // p receives the exponent of the divisor's magnitude, so -8 counts as a power of two with p = 3.
  // The sign is dealt with separately after the shift.
  const bool power_of_two = constexprint_log2_of_magnitude(value, p);

  if (nodetype == divn) {
    if (power_of_two && is_signed) {
      // The dividend biased by 2^p - 1 when negative, so that the shift
      // rounds toward zero.
      const TRegister t = current_cg->new_integer_register(list, s);
      emit_x86_register_register(A_MOV, o, n, t);
      if (p == 1) {
        // For a divisor of 2 or -2 the bias is just the sign bit, so one logical shift leaves 1
        // for a negative dividend and 0 otherwise, and no mask is needed.
        current_cg->operation_constant_register(list, OP_SHR, s, w - 1, t);
      } else {
        // The arithmetic shift spreads the sign over the whole register and the mask keeps p bits
        // of it. For -7 div 4, p is 2 and t becomes 3; -7 + 3 is -4, and shifting right by 2 gives
        // -1. Without the bias, the shift of -7 would give -2.
        current_cg->operation_constant_register(list, OP_SAR, s, w - 1, t);
        current_cg->operation_constant_register(list, OP_AND, s,
                                                static_cast<aint>((std::uint64_t{1} << p) - 1), t);
      }
      emit_x86_register_register(A_ADD, o, t, n);
      current_cg->operation_constant_register(list, OP_SAR, s, p, n);
      // The shifts divided by the magnitude only, so a negative divisor flips the sign at the end:
      // -7 div -4 first yields -1, then 1.
      if (value.is_signed && value.svalue < 0) emit_x86_register(A_NEG, o, n);
      location.register_ = n;
    } else if (power_of_two) {
      // An unsigned dividend needs no bias, since a logical shift already rounds toward zero.
      current_cg->operation_constant_register(list, OP_SHR, s, p, n);
      location.register_ = n;
    } else if (is_signed) {
      location.register_ = divide_by_signed_magic(n, static_cast<std::int32_t>(c));
    } else if (c >= top_bit) {
      location.register_ = divide_by_large_unsigned(n, c);
    } else {
      location.register_ = divide_by_unsigned_magic(n, c);
    }
    return;
  }

  // modn: only an unsigned dividend is taken apart here.  Every remainder
  // by 1 or -1 is 0; the divide instruction would stop the program on the
  // lowest value divided by -1.
  if (is_signed && power_of_two && p == 0) {
    location.register_ = current_cg->new_integer_register(list, s);
    current_cg->load_constant_to_register(list, s, 0, location.register_);
    return;
  }
  if (!is_signed) {
    if (power_of_two) {
      // The remainder is the low p bits. For 29 mod 8, p is 3, the mask is 7 and the result is 5.
      // This holds only for unsigned dividends, as a negative one would need a negative or zero
      // remainder.
      current_cg->operation_constant_register(list, OP_AND, s, static_cast<aint>((std::uint64_t{1} << p) - 1), n);
      location.register_ = n;
      return;
    }
    if (c >= top_bit) {
      // The helper needs a conditional move. On a processor type without it, control leaves the
      // nested tests and ends at the divide instruction below.
      if (x86_cpu_capabilities[current_settings.cpu_type].contains(CPUX86_HAS_CMOV)) {
        location.register_ = remainder_by_large_unsigned(n, c);
        return;
      }
    } else {
      location.register_ = remainder_by_unsigned_magic(n, c);
      return;
    }
  }
  // Reached by signed remainders whose divisor is not 1 or -1, and by large unsigned divisors when
  // there is no conditional move.
  location.register_ = divide_by_instruction(n);
}

// A multiplication by the magic number; the high half of the product,
// corrected for the signs, is the quotient.
TRegister tx86moddivnode::divide_by_signed_magic(TRegister n, std::int32_t c) {
  TAsmList* list = nx86mat_list();
  const TCgSize s = location.size;
  const topsize o = tcgsize_to_opsize[s];
  const TRegister a = nx86mat_fixed(NR_EAX, s);
  const TRegister d = nx86mat_fixed(NR_EDX, s);
  aint magic = 0;
  std::uint8_t k = 0;
  signed_division_magic(static_cast<int>(resultdef->byte_size() * 8), c, magic, k);
  const std::int32_t m = static_cast<std::int32_t>(magic);
  // eax is reserved before the magic number goes in, and edx before the multiplication writes the
  // high half there, so neither can be handed out for another value in between. The low half is
  // never read, so eax is freed straight after.
  current_cg->reserve_cpu_register(list, a);
  emit_x86_constant_register(A_MOV, o, m, a);
  current_cg->reserve_cpu_register(list, d);
  emit_x86_register(A_IMUL, o, n);
  current_cg->release_cpu_register(list, a);
  // The magic number is multiplied as a signed value, so one with its top bit set counts as 2^32
  // too small in 32 bits. Adding n puts that back. For 100 div 7 with magic 0x92492493 and shift
  // 2, the high half is -43; adding 100 gives 57, and the shift gives 14.
  if (c > 0 && m < 0) emit_x86_register_register(A_ADD, o, n, d);
  // The mirror case: a negative divisor whose magic number came out positive is 2^32 too large, so
  // n is taken off the high half.
  if (c < 0 && m > 0) emit_x86_register_register(A_SUB, o, n, d);
  if (k != 0) emit_x86_constant_register(A_SAR, o, k, d);
  // One more for a negative dividend, or for a negative quotient when the
  // divisor is negative.
  if (c < 0) emit_x86_register_register(A_MOV, o, d, n);
  // Only the sign bit of n is left, as 0 or 1. This destroys the dividend, or the quotient copied
  // over it, so n must not be read as a value after this point. Adding the bit turns rounding down
  // into rounding toward zero.
  emit_x86_constant_register(A_SHR, o, static_cast<std::int32_t>(left->resultdef->byte_size() * 8 - 1), n);
  emit_x86_register_register(A_ADD, o, n, d);
  const TRegister result = current_cg->new_integer_register(list, s);
  current_cg->move_register_to_register(list, s, s, d, result);
  current_cg->release_cpu_register(list, d);
  return result;
}

// Multiplies by the magic number and shifts the high half of the product right by k. With magic
// 0xAAAAAAAB and k = 1 for a divisor of 3, a dividend of 10 gives a high half of 6 and a quotient
// of 3.
TRegister tx86moddivnode::divide_by_unsigned_magic(TRegister n, std::uint32_t c) {
  TAsmList* list = nx86mat_list();
  const TCgSize s = location.size;
  const topsize o = tcgsize_to_opsize[s];
  const TRegister a = nx86mat_fixed(NR_EAX, s);
  const TRegister d = nx86mat_fixed(NR_EDX, s);
  aword magic = 0;
  bool add = false;
  std::uint8_t k = 0;
  unsigned_division_magic(static_cast<int>(resultdef->byte_size() * 8), c, magic, add, k);
  current_cg->reserve_cpu_register(list, a);
  emit_x86_constant_register(A_MOV, o, static_cast<std::int32_t>(magic), a);
  current_cg->reserve_cpu_register(list, d);
  emit_x86_register(A_MUL, o, n);
  current_cg->release_cpu_register(list, a);
  // Some divisors need a magic number one bit wider than the register. The missing top bit is
  // worth n once more in the high half, hence the addition, whose result can itself need an extra
  // bit.
  if (add) {
    // The carry of the sum becomes its top bit.
    nx86mat_hold_flags();
    emit_x86_register_register(A_ADD, o, n, d);
    emit_x86_constant_register(A_RCR, o, 1, d);
    nx86mat_release_flags();
    // The rotate has already shifted by one place, so one less remains; this form therefore needs
    // k to be at least 1. For 100 div 7 with magic 0x24924925 and k = 3, the high half 14 plus 100
    // is 114, the rotate gives 57, and a shift by 2 gives 14.
    --k;
  }
  if (k != 0) emit_x86_constant_register(A_SHR, o, k, d);
  const TRegister result = current_cg->new_integer_register(list, s);
  current_cg->move_register_to_register(list, s, s, d, result);
  current_cg->release_cpu_register(list, d);
  return result;
}

// With a divisor of at least half the unsigned range the quotient can only be 0 or 1, so it is the
// outcome of the unsigned comparison n >= c and no multiplication is needed.
TRegister tx86moddivnode::divide_by_large_unsigned(TRegister n, std::uint32_t c) {
  TAsmList* list = nx86mat_list();
  const TCgSize s = location.size;
  const topsize o = tcgsize_to_opsize[s];
  const TRegister r = current_cg->new_integer_register(list, s);
  // The register is cleared before the comparison for two reasons: SETcc writes only the low byte,
  // so the upper bits must already be zero, and XOR changes the flags, so it may not stand between
  // the comparison and SETcc.
  emit_x86_register_register(A_XOR, o, r, r);
  nx86mat_hold_flags();
  if (nx86mat_is_64bit(s)) {
    const TRegister t = current_cg->new_integer_register(list, s);
    emit_x86_constant_register(A_MOV, o, static_cast<std::int32_t>(c), t);
    emit_x86_register_register(A_CMP, o, t, n);
  } else {
    emit_x86_constant_register(A_CMP, o, static_cast<std::int32_t>(c), n);
  }
  taicpu* set = taicpu::create_with_register(A_SETcc, S_B, current_cg->resize_register(list, r, OS_8));
  set->condition = C_AE;
  nx86mat_append(set);
  nx86mat_release_flags();
  return r;
}

// n - c when n >= c, else n: the subtraction chosen by a conditional move.
TRegister tx86moddivnode::remainder_by_large_unsigned(TRegister n, std::uint32_t c) {
  TAsmList* list = nx86mat_list();
  const TCgSize s = location.size;
  const topsize o = tcgsize_to_opsize[s];
  const TRegister r = current_cg->new_integer_register(list, s);
  const TRegister t = current_cg->new_integer_register(list, s);
  TRegister u = 0;
  if (nx86mat_is_64bit(s)) {
    u = current_cg->new_integer_register(list, s);
    emit_x86_constant_register(A_MOV, o, static_cast<std::int32_t>(c), u);
  }
  // t holds -c modulo the register size, so that one addition can serve both outcomes. With c =
  // 0x80000001, t is 0x7FFFFFFF; for n = 0x80000005 the sum wraps round to 4, the remainder.
  emit_x86_constant_register(A_MOV, o, static_cast<std::int32_t>(0u - c), t);
  // r starts at zero, the amount added when n is below c. The XOR has to precede the comparison
  // because it overwrites the flags that the conditional move reads.
  emit_x86_register_register(A_XOR, o, r, r);
  nx86mat_hold_flags();
  if (u != 0)
    emit_x86_register_register(A_CMP, o, u, n);
  else
    emit_x86_constant_register(A_CMP, o, static_cast<std::int32_t>(c), n);
  taicpu* move = taicpu::create_with_two_registers(A_CMOVcc, o, t, r);
  move->condition = C_AE;
  nx86mat_append(move);
  nx86mat_release_flags();
  emit_x86_register_register(A_ADD, o, n, r);
  return r;
}

// n - (n div c) * c, the quotient by the magic number.
TRegister tx86moddivnode::remainder_by_unsigned_magic(TRegister n, std::uint32_t c) {
  TAsmList* list = nx86mat_list();
  const TCgSize s = location.size;
  const topsize o = tcgsize_to_opsize[s];
  const TRegister a = nx86mat_fixed(NR_EAX, s);
  const TRegister d = nx86mat_fixed(NR_EDX, s);
  aword magic = 0;
  bool add = false;
  std::uint8_t k = 0;
  unsigned_division_magic(static_cast<int>(resultdef->byte_size() * 8), c, magic, add, k);
  current_cg->reserve_cpu_register(list, a);
  emit_x86_constant_register(A_MOV, o, static_cast<std::int32_t>(magic), a);
  current_cg->reserve_cpu_register(list, d);
  emit_x86_register(A_MUL, o, n);
  current_cg->release_cpu_register(list, a);
  const TRegister q = current_cg->new_integer_register(list, s);
  // The final subtraction works on this copy of the dividend, since d is needed for the quotient
  // and its product with c.
  emit_x86_register_register(A_MOV, o, n, q);
  // The same wide-magic correction as in divide_by_unsigned_magic, so a change to one sequence
  // must be made in the other too.
  if (add) {
    nx86mat_hold_flags();
    emit_x86_register_register(A_ADD, o, n, d);
    emit_x86_constant_register(A_RCR, o, 1, d);
    nx86mat_release_flags();
    --k;
  }
  if (k != 0) emit_x86_constant_register(A_SHR, o, k, d);
  if (nx86mat_is_64bit(s)) {
    const TRegister t = current_cg->new_integer_register(list, s);
    emit_x86_constant_register(A_MOV, o, static_cast<std::int32_t>(c), t);
    emit_x86_register_register(A_IMUL, o, t, d);
  } else {
    // The signed multiply serves here because the low half of a product is the same for signed and
    // unsigned factors. For 100 mod 7 the quotient 14 becomes 98, and 100 - 98 leaves 2.
    emit_x86_constant_register(A_IMUL, o, static_cast<std::int32_t>(c), d);
  }
  emit_x86_register_register(A_SUB, o, d, q);
  current_cg->release_cpu_register(list, d);
  return q;
}

// edx:eax divided by the right operand: the quotient in eax, the remainder
// in edx.
TRegister tx86moddivnode::divide_by_instruction(TRegister n) {
  TAsmList* list = nx86mat_list();
  const TCgSize s = location.size;
  const topsize o = tcgsize_to_opsize[s];
  const TRegister a = nx86mat_fixed(NR_EAX, s);
  const TRegister d = nx86mat_fixed(NR_EDX, s);
  // Both registers stay reserved until the result is copied out, so a divisor loaded into a new
  // register below cannot land on the dividend.
  current_cg->reserve_cpu_register(list, a);
  emit_x86_register_register(A_MOV, o, n, a);
  current_cg->reserve_cpu_register(list, d);
  if (is_signed_type(left->resultdef)) {
    // CDQ extends eax into edx and so fits only a 4-byte dividend; a signed dividend of another
    // size is an internal error.
    if (left->resultdef->byte_size() != 4) report_internal_error(2013102701);
    emit_x86_none(A_CDQ, S_NO);
  } else {
    // The divide instruction reads edx as the upper half of the dividend. Anything left there
    // would change the quotient or make it too large for eax, which raises a divide error.
    emit_x86_register_register(A_XOR, o, d, d);
  }
  const TAsmOp op = is_signed_type(resultdef) ? A_IDIV : A_DIV;
  switch (right->location.kind) {
    case LOC_REFERENCE:
    case LOC_CREFERENCE: emit_x86_reference(op, o, right->location.reference); break;
    case LOC_REGISTER:
    case LOC_CREGISTER: emit_x86_register(op, o, right->location.register_); break;
    // The divide instruction has no immediate form, so a constant divisor, like a value in any
    // other kind of location, is loaded into a register first.
    default: {
      const TRegister divisor = current_hlcg->new_integer_register(list, right->resultdef);
      current_hlcg->load_location_to_register(list, right->resultdef, right->resultdef, right->location, divisor);
      emit_x86_register(op, o, divisor);
    }
  }
  const TRegister result = current_cg->new_integer_register(list, s);
  current_cg->move_register_to_register(list, s, s, nodetype == divn ? a : d, result);
  current_cg->release_cpu_register(list, d);
  current_cg->release_cpu_register(list, a);
  return result;
}

// ---------------------------------------------------------------------------
// MMX shifts

void tx86shlshrnode::generate_mmx_shift() {
  // The operands are not generated here: the locations of left and right must already be filled in
  // when this is called.
  TAsmList* list = nx86mat_list();
  clear_location(location, LOC_MMXREGISTER, tcgsize_of_type(resultdef));
  const tmmxtype element = vector_element_code_of_array(left->resultdef);
  const bool words = element == mmxu16bit || element == mmxs16bit;
  const bool doublewords = element == mmxu32bit || element == mmxs32bit;
  TAsmOp op = A_NONE;
  switch (nodetype) {
    case shrn:
      // Only 16-bit and 32-bit elements are accepted, as MMX has no shift for bytes. A right shift
      // is logical for signed elements too, so zeros come in from the left.
      if (!words && !doublewords) report_internal_error(2018022504);
      op = words ? A_PSRLW : A_PSRLD;
      break;
    case shln:
      if (!words && !doublewords) report_internal_error(2018022503);
      op = words ? A_PSLLW : A_PSLLD;
      break;
    default: report_internal_error(2018022502);
  }

  TRegister value = 0;
  switch (left->location.kind) {
    // This register is shifted in place and becomes the result. The other two cases load a new
    // register, because a constant register or a memory operand must keep its value.
    case LOC_MMXREGISTER: value = left->location.register_; break;
    case LOC_CMMXREGISTER:
      value = nx86mat_cg()->new_mmx_register(list);
      nx86mat_append(taicpu::create_with_two_registers(A_MOVQ, S_NO, left->location.register_, value));
      break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      value = nx86mat_cg()->new_mmx_register(list);
      nx86mat_append(
          taicpu::create_with_reference_then_register(A_MOVQ, S_NO, nx86mat_mmx_reference(left->location.reference), value));
      break;
    default: report_internal_error(2018022505);
  }
  // The left operand's location now names the register being shifted, so anything reading it later
  // sees the shifted value.
  clear_location(left->location, LOC_MMXREGISTER, left->location.size);
  left->location.register_ = value;

  switch (right->location.kind) {
    case LOC_MMXREGISTER:
    case LOC_CMMXREGISTER:
      // A count in an MMX register or in memory is read as one 64-bit number that applies to every
      // element alike.
      nx86mat_append(taicpu::create_with_two_registers(op, S_NO, right->location.register_, value));
      break;
    case LOC_CONSTANT:
      nx86mat_append(
          taicpu::create_with_constant_then_register(op, S_NO, static_cast<std::int32_t>(right->location.value), value));
      break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      nx86mat_append(
          taicpu::create_with_reference_then_register(op, S_NO, nx86mat_mmx_reference(right->location.reference), value));
      break;
    default: report_internal_error(2018022506);
  }
  location.register_ = value;
  // Released only now, because the shift may have read its count from that temporary.
  release_location_temp(list, right->location);
}

// ---------------------------------------------------------------------------
// Negation

tnode* tx86unaryminusnode::first_pass() {
  // Settles only where the result will be. Floating-point and MMX operands are handled here, and a
  // null result keeps this node in the tree; other operands go to the inherited pass.
  // generate_float_negate later reads expectloc to choose between the x87 and the vector form, so
  // the two have to agree.
  first_pass_in_place(left);
  if (error_already_reported) return nullptr;
  if (left->resultdef->def_kind == floatdef) {
    expectloc =
        floats_in_vector_registers(static_cast<tfloatdef*>(left->resultdef)) ? LOC_MMREGISTER : LOC_FPUREGISTER;
  } else if (current_settings.local_switches.contains(cs_mmx) && is_mmx_array_type(left->resultdef)) {
    expectloc = LOC_MMXREGISTER;
  } else {
    return tcgunaryminusnode::first_pass();
  }
  return nullptr;
}

void tx86unaryminusnode::generate_mmx_negate() {
  TAsmList* list = nx86mat_list();
  generate_node_code(left);
  clear_location(location, LOC_MMXREGISTER, OS_NO);
  const TRegister zero = nx86mat_cg()->new_mmx_register(list);
  // A register XORed with itself gives zero without a constant in memory. The subtraction
  // overwrites its destination, so the zero goes there and the operand is the source.
  nx86mat_append(taicpu::create_with_two_registers(A_PXOR, S_NO, zero, zero));
  TRegister r = 0;
  switch (left->location.kind) {
    case LOC_MMXREGISTER: r = left->location.register_; break;
    case LOC_CMMXREGISTER:
      r = nx86mat_cg()->new_mmx_register(list);
      nx86mat_append(taicpu::create_with_two_registers(A_MOVQ, S_NO, left->location.register_, r));
      break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      r = nx86mat_cg()->new_mmx_register(list);
      nx86mat_append(
          taicpu::create_with_reference_then_register(A_MOVQ, S_NO, nx86mat_mmx_reference(left->location.reference), r));
      break;
    default: report_internal_error(200203225);
  }
  TAsmOp op = A_NONE;
  const tmmxtype element = vector_element_code_of_array(resultdef);
  // With saturation, results are clamped to the element's range: a signed byte of -128 becomes
  // 127, and an unsigned element becomes 0 whatever its value. Elements of 32 bits have no
  // saturating subtraction, so they end in the internal error below.
  if (current_settings.local_switches.contains(cs_mmx_saturation)) {
    switch (element) {
      case mmxu8bit: op = A_PSUBUSB; break;
      case mmxs8bit: op = A_PSUBSB; break;
      case mmxu16bit: op = A_PSUBUSW; break;
      case mmxs16bit: op = A_PSUBSW; break;
      default: break;
    }
  } else {
    // Wrapping subtraction yields the same bits for signed and unsigned elements, so one
    // instruction per width is enough: a byte holding 5 becomes 251, which is also -5, and -128
    // stays -128.
    switch (element) {
      case mmxu8bit:
      case mmxs8bit: op = A_PSUBB; break;
      case mmxu16bit:
      case mmxs16bit: op = A_PSUBW; break;
      case mmxu32bit:
      case mmxs32bit: op = A_PSUBD; break;
      default: break;
    }
  }
  if (op == A_NONE) report_internal_error(201408202);
  // 0 - x, element by element.
  nx86mat_append(taicpu::create_with_two_registers(op, S_NO, r, zero));
  // The difference was formed in the zero register, so it is copied back to r, the register
  // reported as the result.
  nx86mat_append(taicpu::create_with_two_registers(A_MOVQ, S_NO, zero, r));
  location.register_ = r;
}

void tx86unaryminusnode::generate_float_negate() {
  TAsmList* list = nx86mat_list();
  generate_node_code(left);
  const TCgSize size = tcgsize_of_type(resultdef);
  // The x87 form brings the operand to the top of the stack and changes its sign there, so the
  // result is always in NR_ST.
  if (expectloc != LOC_MMREGISTER) {
    clear_location(location, LOC_FPUREGISTER, size);
    location.register_ = NR_ST;
    switch (left->location.kind) {
      case LOC_REFERENCE:
      case LOC_CREFERENCE:
        current_cg->load_reference_to_fpu_register(list, left->location.size, size, left->location.reference, NR_ST);
        break;
      case LOC_FPUREGISTER:
      case LOC_CFPUREGISTER:
        current_cg->move_fpu_register_to_register(list, left->location.size, size, left->location.register_, NR_ST);
        break;
      default: report_internal_error(200312241);
    }
    emit_x86_none(A_FCHS, S_NO);
    return;
  }

  tdef* operand_def = left->resultdef;
  current_hlcg->force_location_into_mm_register(list, left->location, operand_def, true);
  clear_location(location, LOC_MMREGISTER, size);
  location.register_ = current_cg->new_mm_register(list, size);

  // The sign mask fills a whole 16-byte vector, 16-aligned: the AVX form
  // takes it as a memory operand of that width.
  TAsmLabel* mask_label = nullptr;
  current_asmdata->create_data_label(mask_label);
  TAsmList* constants = current_asmdata->lists[al_typedconsts];
  append_section_with_alignment(constants, sec_rodata_norel, mask_label->name_text(), 16, secorder_default);
  constants->append_item(tai_label::create_for_label(mask_label));
  // Only the top bit of each element is set. Flipping it by XOR also turns 0.0 into -0.0, which
  // subtracting from zero would not do.
  switch (size) {
    case OS_F32:
      for (int i = 0; i < 4; ++i) constants->append_item(tai_const::new_int32(0x80000000u));
      break;
    case OS_F64:
      for (int i = 0; i < 2; ++i) {
        // The low doubleword comes first in memory, so the zero precedes the word that holds the
        // sign bit of the double.
        constants->append_item(tai_const::new_int32(0));
        constants->append_item(tai_const::new_int32(0x80000000u));
      }
      break;
    default: report_internal_error(2004110215);
  }
  treference mask;
  make_symbol_reference(mask, mask_label, 0, 16, tvolatilityset());

  if (x86_avx_available()) {
    // The three-operand form leaves the source register unchanged and needs no separate load of
    // the mask.
    current_cg->mm_operation_reference_register_to_register(list, OP_XOR, left->location.size, mask,
                                                            left->location.register_, location.register_, nullptr);
    return;
  }
  const TRegister t = current_cg->new_mm_register(list, size);
  current_cg->load_reference_to_mm_register(list, size, size, mask, t, scalar_move_shuffle);
  // The two-operand XOR overwrites its destination, so the value is first copied to the result
  // register and the operand's register is kept intact.
  current_cg->move_mm_register_to_register(list, left->location.size, size, left->location.register_,
                                           location.register_, scalar_move_shuffle);
  current_cg->mm_operation_register_register(list, OP_XOR, left->location.size, t, location.register_, nullptr);
}

// ---------------------------------------------------------------------------
// not

void tx86notnode::generate_boolean_not() {
  // When this returns true the negation has been dealt with and no value needs to be computed.
  if (negate_jump_operand()) return;
  TAsmList* list = nx86mat_list();
  generate_node_code(left);
  const TCgSize s = tcgsize_of_type(resultdef);
  switch (left->location.kind) {
    case LOC_FLAGS:
      // A floating-point ordering holds only for ordered operands, so its
      // negation must hold for unordered ones (a NaN): above and above or
      // equal are false for them already, and their complements are the
      // plain integer conditions; below and below or equal test the parity
      // too, and their negation takes the value as a register.
      location = left->location;
      switch (location.resflags) {
        case F_FA: location.resflags = F_BE; return;
        case F_FAE: location.resflags = F_B; return;
        case F_FB:
        case F_FBE:
          // A value made from these flags is 0 when the ordering fails, which includes the
          // unordered case. Testing it for zero below therefore makes the negation true for a NaN.
          current_hlcg->force_location_into_register(list, left->location, left->resultdef, resultdef, false);
          emit_x86_register_register(A_TEST, tcgsize_to_opsize[s], left->location.register_,
                                     left->location.register_);
          break;
        // The remaining conditions have an exact opposite, so the flags stay as the operand left
        // them and no instruction is emitted.
        default: invert_x86_flags(location.resflags); return;
      }
      break;
    case LOC_CONSTANT:
    case LOC_REGISTER:
    case LOC_CREGISTER:
    case LOC_SUBSETREG:
    case LOC_CSUBSETREG:
    case LOC_SUBSETREF:
    case LOC_CSUBSETREF:
      if (is_64bit_ordinal_type(resultdef)) {
        current_hlcg->force_location_into_register(list, left->location, left->resultdef, resultdef, false);
        // A 64-bit value is zero only if both halves are, and OR sets the zero flag from the two
        // together. It overwrites the low half, unlike the TEST used for smaller sizes, which
        // changes no register.
        emit_x86_register_register(A_OR, S_L, left->location.register_high, left->location.register_);
      } else {
        current_hlcg->force_location_into_register(list, left->location, left->resultdef, resultdef, true);
        emit_x86_register_register(A_TEST, tcgsize_to_opsize[s], left->location.register_,
                                   left->location.register_);
      }
      break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      if (is_64bit_ordinal_type(resultdef)) {
        const TRegister r = current_cg->new_integer_register(list, OS_32);
        treference ref = left->location.reference;
        // The reference is simplified once, before either access, so both halves are reached
        // through the same address parts and only the offset moves by 4.
        nx86mat_cg()->simplify_reference_with_directness(list, ref, false);
        current_cg->load_reference_to_register(list, OS_32, OS_32, ref, r);
        ref.offset += 4;
        current_cg->operation_reference_register(list, OP_OR, OS_32, ref, r);
      } else {
        // The comparison reads memory directly, so no register is taken up.
        emit_x86_constant_reference(A_CMP, tcgsize_to_opsize[s], 0, left->location.reference);
      }
      break;
    default: report_internal_error(200203224);
  }
  // The value was zero.
  clear_location(location, LOC_FLAGS, OS_NO);
  // The equal condition makes the result true exactly for a zero operand, so any non-zero value
  // counts as true, not just 1.
  location.resflags = F_E;
}

void tx86notnode::generate_mmx_not() {
  TAsmList* list = nx86mat_list();
  generate_node_code(left);
  clear_location(location, LOC_MMXREGISTER, OS_NO);
  const TRegister ones = current_cg->new_integer_register(list, OS_32);
  // MMX has no instruction that complements a register, so the bits are flipped by XOR with ones,
  // built from a general register rather than from a constant in memory.
  emit_x86_constant_register(A_MOV, S_L, -1, ones);
  switch (left->location.kind) {
    // The operand's own register is taken over and flipped in place; a constant register or a
    // memory operand is copied to a new one first.
    case LOC_MMXREGISTER: duplicate_location(location, left->location); break;
    case LOC_CMMXREGISTER:
      location.register_ = nx86mat_cg()->new_mmx_register(list);
      nx86mat_append(taicpu::create_with_two_registers(A_MOVQ, S_NO, left->location.register_, location.register_));
      break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      location.register_ = nx86mat_cg()->new_mmx_register(list);
      nx86mat_append(taicpu::create_with_reference_then_register(
          A_MOVQ, S_NO, nx86mat_mmx_reference(left->location.reference), location.register_));
      break;
    default: report_internal_error(2026122971);
  }
  // All ones in the low half, then in the high half.
  const TRegister t = nx86mat_cg()->new_mmx_register(list);
  // MOVD clears the upper 32 bits of t, so the first XOR touches only the low half. The shift then
  // moves the ones up and brings zeros in below, so the second touches only the high half. Thus
  // 0x00000000FFFFFFFF becomes 0 and then 0xFFFFFFFF00000000.
  nx86mat_append(taicpu::create_with_two_registers(A_MOVD, S_NO, ones, t));
  nx86mat_append(taicpu::create_with_two_registers(A_PXOR, S_NO, t, location.register_));
  nx86mat_append(taicpu::create_with_constant_then_register(A_PSLLQ, S_NO, 32, t));
  nx86mat_append(taicpu::create_with_two_registers(A_PXOR, S_NO, t, location.register_));
}

}  // namespace qxc
