// The processor-independent code generation of negation, div and mod, the
// shifts and not.
#include "ncg/ncgmat.h"

#include <span>

#include "codegen/aasmdata.h"
#if defined(QXC_CPU_I386)
#include "codegen/cg64.h"
#endif
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/parabase.h"
#include "codegen/paramgr.h"
#include "codegen/tgobj.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/rtlprocess.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "ncg/pass_2.h"
#include "nodes/ncon.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

TAsmList* ncgmat_list() { return current_asmdata->current_list; }

// The lowest value of a signed integer of the size, as the comparisons see it.
aint ncgmat_lowest_signed_value(TCgSize size) {
  // The switch goes by byte count, so signed and unsigned sizes of the same width give the same
  // bound: 4 bytes gives -2147483648. Any width other than 1, 2 or 4 bytes takes the 64-bit bound.
  switch (tcgsize_byte_size[size]) {
    case 1: return INT8_MIN;
    case 2: return INT16_MIN;
    case 4: return INT32_MIN;
    default: return static_cast<aint>(INT64_MIN);
  }
}

// Picks an integer type that can carry the raw bits of a value. A 4-byte float travels as
// ulong_type and an 8-byte one as qword_type, so no conversion touches the bits.
tdef* ncgmat_unsigned_of_size(std::int64_t bytes) {
  return bytes > 4 ? static_cast<tdef*>(qword_type) : ulong_type;
}

}  // namespace

// ---------------------------------------------------------------------------
// Unary minus

void tcgunaryminusnode::generate_code() {
#if defined(QXC_CPU_I386)
  // On this target a 64-bit ordinal occupies a register pair, so it has to be caught before the
  // general integer path, which works on a single register.
  if (is_64bit_ordinal_type(left->resultdef)) {
    generate_int64_negate();
    return;
  }
  if (current_settings.local_switches.contains(cs_mmx) && is_mmx_array_type(left->resultdef)) {
    generate_mmx_negate();
    return;
  }
#endif
  // Each branch below generates the operand itself, so nothing may be emitted for left before the
  // choice is made.
  if (left->resultdef->def_kind != floatdef) {
    generate_integer_negate();
  } else if (current_settings.module_switches.contains(cs_fp_emulation)) {
    generate_soft_float_negate();
  } else {
    generate_float_negate();
  }
}

// Negates into a new register, leaving the operand's register unchanged, and then, with overflow
// checking on, tests the result rather than the operand.
void tcgunaryminusnode::generate_integer_negate() {
  TAsmList* list = ncgmat_list();
  generate_node_code(left);
  tdef* operation_def = native_sint_type;
  // The work is done at native width, or at 64 bits for a wider operand. The overflow test below
  // therefore compares with the lowest value of this width, not of the operand's declared type.
  if (left->resultdef->byte_size() > native_sint_type->byte_size()) operation_def = int64_type;
  if (!is_integer_register_kind(left->location.kind))
    current_hlcg->force_location_into_register(list, left->location, left->resultdef, operation_def, false);
  clear_location(location, LOC_REGISTER, tcgsize_of_type(operation_def));
  location.register_ = current_hlcg->new_integer_register(list, operation_def);
  current_hlcg->operation_register_register(list, OP_NEG, operation_def, left->location.register_,
                                            location.register_);
  if (!current_settings.local_switches.contains(cs_check_overflow)) return;
  // Only the lowest value is its own negation.
  TAsmLabel* fine = nullptr;
  current_asmdata->create_jump_label(fine);
  // The branch skips the helper for ordinary results. At 32 bits, negating 5 gives -5 and jumps to
  // the label, while negating -2147483648 gives -2147483648 again and falls through into the call.
  current_hlcg->compare_constant_register_and_branch(list, operation_def, OC_NE,
                                                     ncgmat_lowest_signed_value(location.size), location.register_,
                                                     fine);
  TCGPara result;
  current_hlcg->call_compiler_helper_by_name(list, "kzr_overflow", {}, nullptr, result);
  result.clear_if_temporary();
  current_hlcg->emit_label(list, fine);
}

// Brings the operand into a register of its own and lets negate_float_via_temp flip the sign
// there. The location starts out as an FPU register and its kind is corrected wherever the value
// ends up in an MM register.
void tcgunaryminusnode::generate_float_negate() {
  TAsmList* list = ncgmat_list();
  generate_node_code(left);
  clear_location(location, LOC_FPUREGISTER, tcgsize_of_type(resultdef));
  switch (left->location.kind) {
    case LOC_FPUREGISTER:
    case LOC_CFPUREGISTER:
      // The copy is needed because the negation writes its result back into the same register.
      // Without it the operand's register, which may be a constant one (LOC_CFPUREGISTER), would
      // change as well.
      location.register_ = current_hlcg->new_fpu_register(list, resultdef);
      current_hlcg->move_fpu_register_to_register(list, left->resultdef, resultdef, left->location.register_,
                                                  location.register_);
      break;
    case LOC_MMREGISTER:
    case LOC_CMMREGISTER:
      // The kind must follow the register: clear_location above has set LOC_FPUREGISTER, which
      // would describe an MM register wrongly to the users of this node.
      location.kind = LOC_MMREGISTER;
      location.register_ = current_hlcg->new_mm_register(list, resultdef);
      current_hlcg->move_mm_register_to_register(list, left->resultdef, resultdef, left->location.register_,
                                                 location.register_, scalar_move_shuffle);
      break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE:
      // For a value in memory the register class depends on the type, so the register is allocated
      // first and its class then decides which load is used.
      location.register_ = current_hlcg->new_register_matching_def(list, resultdef);
      switch (register_type_of(location.register_)) {
        case R_FPUREGISTER:
          current_hlcg->load_reference_to_fpu_register(list, left->resultdef, resultdef, left->location.reference,
                                                       location.register_);
          break;
        case R_MMREGISTER:
          location.kind = LOC_MMREGISTER;
          current_hlcg->load_reference_to_mm_register(list, left->resultdef, resultdef, left->location.reference,
                                                      location.register_, scalar_move_shuffle);
          break;
        default: report_internal_error(2015091004);
      }
      break;
    default: report_internal_error(200306021);
  }
  negate_float_via_temp(location.register_, resultdef);
}

// Negates by storing the register to a temp, inverting the sign bit there with an integer XOR and
// loading the value back into the same register. Zero becomes negative zero this way, which
// subtracting from zero would not give.
void tcgunaryminusnode::negate_float_via_temp(TRegister r, tdef* def) {
  TAsmList* list = ncgmat_list();
  treference temp;
  // The temp has the full size of the type, so that the store, the XOR on one of its words and the
  // reload all address the same memory.
  current_tg->allocate_temp_for_type(list, def->byte_size(), def, tt_normal, temp);
  switch (register_type_of(r)) {
    case R_FPUREGISTER: current_hlcg->store_fpu_register_to_reference(list, def, def, r, temp); break;
    case R_MMREGISTER: current_hlcg->store_mm_register_to_reference(list, def, def, r, temp, scalar_move_shuffle); break;
    default: report_internal_error(2015091005);
  }
  // The check has to come before the cast to tfloatdef below, which is unchecked.
  if (def->def_kind != floatdef) report_internal_error(2014012211);
  // The 32-bit word that holds the sign.
  treference sign_word = temp;
  switch (static_cast<tfloatdef*>(def)->float_kind) {
    // A single is one 32-bit word, so the sign word is the temp itself and the offset stays as it
    // is.
    case s32real: break;
    case s64real:
    case s64comp:
    case s64currency:
      // Little-endian memory holds the high half of a 64-bit value last, 4 bytes in; big-endian
      // memory holds it first. For the double 1.5, 0x3FF8000000000000, the word wanted is
      // 0x3FF80000.
      if (target_system.endian == endian_little) sign_word.offset += 4;
      break;
    default: report_internal_error(200406021);
  }
  // Only the top bit of the word changes: 0x3FF80000 becomes 0xBFF80000, which turns 1.5 into
  // -1.5. Exponent and mantissa keep their bits.
  current_hlcg->operation_constant_reference(list, OP_XOR, ulong_type, static_cast<aint>(0x80000000u), sign_word);
  switch (register_type_of(r)) {
    case R_FPUREGISTER: current_hlcg->load_reference_to_fpu_register(list, def, def, temp, r); break;
    case R_MMREGISTER: current_hlcg->load_reference_to_mm_register(list, def, def, temp, r, scalar_move_shuffle); break;
    default: report_internal_error(2015091006);
  }
  // The release must follow the reload, since until then the temp holds the only copy of the
  // negated value.
  current_tg->release_temp(list, temp);
}

// With emulated floating point the value lives in integer registers, so negation is one XOR of the
// sign bit, with neither a temp nor a helper call.
void tcgunaryminusnode::generate_soft_float_negate() {
  TAsmList* list = ncgmat_list();
  generate_node_code(left);
  // The value is handled as the integer bit pattern of its size.
  tdef* bits_def = ncgmat_unsigned_of_size(left->resultdef->byte_size());
  current_hlcg->force_location_into_register(list, left->location, bits_def, bits_def, false);
  // The result takes over the operand's register and the XOR below changes it in place. This
  // differs from the integer path, which allocates a separate result register.
  location = left->location;
  switch (location.size) {
    case OS_32:
      current_cg->operation_constant_register(list, OP_XOR, OS_32, static_cast<aint>(0x80000000u), location.register_);
      break;
    case OS_64:
      // On a 64-bit target one register holds the whole value and INT64_MIN has just bit 63 set.
      // Otherwise the value is a pair whose sign is bit 31 of the high register, and the low
      // register needs no change.
      if (build_word_size == 8)
        current_cg->operation_constant_register(list, OP_XOR, OS_64, static_cast<aint>(INT64_MIN), location.register_);
      else
        current_cg->operation_constant_register(list, OP_XOR, OS_32, static_cast<aint>(0x80000000u),
                                                location.register_high);
      break;
    default: report_internal_error(2014033101);
  }
}

#if defined(QXC_CPU_I386)
// Base version that raises a run-time error when reached. A target that lets MMX arrays get this
// far has to override it.
void tcgunaryminusnode::generate_mmx_negate() { run_time_error(rte_abstract_method); }

// The register pair counterpart of generate_integer_negate: same plan, but the overflow test takes
// two comparisons.
void tcgunaryminusnode::generate_int64_negate() {
  TAsmList* list = ncgmat_list();
  generate_node_code(left);
  current_hlcg->force_location_into_register(list, left->location, left->resultdef, resultdef, true);
  const tregister64 source = make_register_pair(left->location.register_, left->location.register_high);
  clear_location(location, LOC_REGISTER, tcgsize_of_type(resultdef));
  // Separate result registers keep the source pair intact while the two halves are negated.
  location.register_ = current_cg->new_integer_register(list, OS_32);
  location.register_high = current_cg->new_integer_register(list, OS_32);
  current_cg64->operation_register_pair_register_pair(list, OP_NEG, location.size, source,
                                                      make_register_pair(location.register_, location.register_high));
  if (!current_settings.local_switches.contains(cs_check_overflow)) return;
  // Only the lowest value, high word 0x80000000 and low word 0, is its own
  // negation.
  TAsmLabel* fine = nullptr;
  current_asmdata->create_jump_label(fine);
  // A different high word already rules out the lowest value, so one comparison settles most
  // results.
  current_cg->compare_constant_register_and_branch(list, OS_32, OC_NE, static_cast<aint>(0x80000000u),
                                                   location.register_high, fine);
  // The low word must be tested too. Negating 2^63 - 1 gives 0x8000000000000001, whose high word
  // matches although the result is valid; its low word 1 takes this branch past the helper.
  current_cg->compare_constant_register_and_branch(list, OS_32, OC_NE, 0, location.register_, fine);
  TCGPara result;
  current_hlcg->call_compiler_helper_by_name(list, "kzr_overflow", {}, nullptr, result);
  result.clear_if_temporary();
  current_hlcg->emit_label(list, fine);
}
#endif

// ---------------------------------------------------------------------------
// div and mod

void tcgmoddivnode::emit_div(bool, TRegister, TRegister) { run_time_error(rte_abstract_method); }
// The arguments are signedness, divisor and numerator. generate_code reads the result from the
// numerator register, so an override must leave the remainder there, just as emit_div must leave
// the quotient.
void tcgmoddivnode::emit_mod(bool, TRegister, TRegister) { run_time_error(rte_abstract_method); }
#if defined(QXC_CPU_I386)
// Called for div and mod alike without being told which, so an override has to look at the node
// type itself. The result is expected in the second pair, the numerator's.
void tcgmoddivnode::emit_div64(bool, const tregister64&, const tregister64&) { report_internal_error(200109052); }
#endif

void tcgmoddivnode::generate_code() {
  TAsmList* list = ncgmat_list();
  generate_node_code(left);
  // After a failure the operand's location can't be relied on, so no further code is built on it.
  if (code_generation_failed) return;
  generate_node_code(right);
  if (code_generation_failed) return;

  location = left->location;
  // The dividend alone decides between signed and unsigned division; the type of the divisor isn't
  // consulted.
  const bool is_signed = is_signed_type(left->resultdef);
#if defined(QXC_CPU_I386)
  if (is_64bit_ordinal_type(left->resultdef)) {
    // The pairs of the 64-bit type of the dividend's signedness.
    tdef* wide_def = is_signed ? static_cast<tdef*>(int64_type) : static_cast<tdef*>(qword_type);
    current_hlcg->force_location_into_register(list, left->location, left->resultdef, wide_def, false);
    current_hlcg->force_location_into_register(list, right->location, right->resultdef, wide_def, false);
    // This pair serves as both input and output: emit_div64 overwrites it, and it becomes the
    // node's location below.
    const tregister64 numerator = make_register_pair(left->location.register_, left->location.register_high);
    emit_div64(is_signed, make_register_pair(right->location.register_, right->location.register_high), numerator);
    clear_location(location, LOC_REGISTER, tcgsize_of_type(wide_def));
    location.register_ = numerator.reglo;
    location.register_high = numerator.reghi;
    return;
  }
#endif
  tdef* operation_def = is_signed ? native_sint_type : native_uint_type;
  current_hlcg->force_location_into_register(list, left->location, left->resultdef, operation_def, false);
  // Everything below works on this register in place, and it ends up as the location of the
  // result.
  const TRegister numerator = left->location.register_;
  const TCgSize size = tcgsize_of_type(operation_def);

  std::int32_t n = 0;
  // Only div takes the shift shortcut; mod by a power of two goes through emit_mod. The call also
  // fills in n, so a constant divisor of 8 arrives below as n = 3.
  if (nodetype == divn && is_ordinal_constant(right) &&
      log2_if_power_of_two(static_cast<tordconstnode*>(right)->value.svalue, n)) {
    divide_by_power_of_two(numerator, operation_def, is_signed, n);
  } else {
    // The divisor gets a register of its own, so the zero check and the division read a stable
    // copy wherever the operand was located.
    const TRegister divisor = current_hlcg->new_integer_register(list, native_uint_type);
    current_hlcg->load_location_to_register(list, right->resultdef, native_uint_type, right->location, divisor);
    // The value of a constant is known at compile time, so only a divisor computed at run time
    // gets the test.
    if (!is_ordinal_constant(right)) emit_division_by_zero_check(divisor);
    if (nodetype == modn)
      emit_mod(is_signed, divisor, numerator);
    else
      emit_div(is_signed, divisor, numerator);
  }
  clear_location(location, LOC_REGISTER, size);
  location.register_ = numerator;
  // This must come after the location is filled in, because the check is handed that location.
  current_cg->emit_overflow_check(list, location, resultdef);
}

// A signed numerator below 1 is biased by 2^n - 1 first, so that the shift
// rounds toward zero.
void tcgmoddivnode::divide_by_power_of_two(TRegister numerator, tdef* operation_def, bool is_signed, std::int32_t n) {
  TAsmList* list = ncgmat_list();
  if (!is_signed) {
    // For unsigned values a logical shift already is the division rounded down: 13 shifted right
    // by 2 gives 3.
    current_hlcg->operation_constant_register(list, OP_SHR, operation_def, n, numerator);
    return;
  }
  TAsmLabel* positive = nullptr;
  current_asmdata->create_jump_label(positive);
  // Zero takes the biased path as well, harmlessly: with n = 2 it becomes 3, and 3 shifted right
  // by 2 is 0 again.
  current_hlcg->compare_constant_register_and_branch(list, operation_def, OC_GT, 0, numerator, positive);
  current_hlcg->operation_constant_register(list, OP_ADD, operation_def,
                                            static_cast<aint>((std::uint64_t{1} << n) - 1), numerator);
  current_hlcg->emit_label(list, positive);
  // The arithmetic shift keeps the sign. Dividing -7 by 4 has n = 2 and bias 3, so -4 is shifted
  // to -1; without the bias, -7 would shift to -2.
  current_hlcg->operation_constant_register(list, OP_SAR, operation_def, n, numerator);
}

// Emits a test that jumps over the error call when the divisor isn't zero. It must be placed
// before the division, which would otherwise run with the zero divisor first.
void tcgmoddivnode::emit_division_by_zero_check(TRegister divisor) {
  TAsmList* list = ncgmat_list();
  TAsmLabel* fine = nullptr;
  current_asmdata->create_jump_label(fine);
  current_hlcg->compare_constant_register_and_branch(list, native_uint_type, OC_NE, 0, divisor, fine);
  // When the routine isn't found no call is emitted, and the branch simply lands on the label that
  // follows it.
  tprocdef* handler = find_runtime_helper_routine("kzr_handleerror");
  if (handler != nullptr) {
    // The parameter locations have to be worked out before one of them can be asked for by index.
    handler->ensure_parameter_locations(callerside);
    TCGPara para;
    paramanager->parameter_location_by_index(handler, 1, para);
    current_cg->load_constant_to_parameter(list, OS_S32, 200, para);
    current_cg->call_routine_by_name(list, "KZR_HANDLEERROR", false);
    // The parameter's registers stay reserved until the call has been emitted, so nothing else can
    // be allocated over the argument.
    paramanager->release_parameter_registers(list, para);
  }
  current_hlcg->emit_label(list, fine);
}

// ---------------------------------------------------------------------------
// Shifts

void tcgshlshrnode::generate_code() {
  // Both operands are generated here, before the choice of routine, so the shift routines find the
  // locations ready and must not generate them again. The negation and not routines generate their
  // own operand.
  generate_node_code(left);
  generate_node_code(right);
#if defined(QXC_CPU_I386)
  if (current_settings.local_switches.contains(cs_mmx) && is_mmx_array_type(left->resultdef)) {
    generate_mmx_shift();
    return;
  }
  // The narrowing of a 32-bit result leaves a 64-bit shift of a narrow
  // operand, which is widened first.
  if (is_64bit_ordinal_type(left->resultdef) || is_64bit_ordinal_type(resultdef)) {
    generate_int64_shift();
    return;
  }
#endif
  generate_integer_shift();
}

#if defined(QXC_CPU_I386)
void tcgshlshrnode::generate_mmx_shift() { run_time_error(rte_abstract_method); }
// Base version: reaching it is an internal error, so a target with 64-bit shifts on register pairs
// must override it.
void tcgshlshrnode::generate_int64_shift() { report_internal_error(2002081501); }
#endif

// Picks the operator from the node type and a working type from operand and result, shifts into a
// new register and finally converts to the result type if that differs.
void tcgshlshrnode::generate_integer_shift() {
  TAsmList* list = ncgmat_list();
  topcg op = OP_NONE;
  switch (nodetype) {
    // The shift is logical even for a signed operand; signedness affects only the type used. A
    // 32-bit -8, 0xFFFFFFF8, shifted right by 1 gives 0x7FFFFFFC, not -4.
    case shrn: op = OP_SHR; break;
    case shln: op = OP_SHL; break;
    default: report_internal_error(2013120102);
  }
  const bool is_signed = is_signed_type(left->resultdef);
  // Operands of up to 4 bytes are worked on at 32 bits, so a byte or word operand is extended
  // before it is shifted.
  const bool wide = left->resultdef->byte_size() > 4;
  tdef* operation_def = wide ? (is_signed ? static_cast<tdef*>(int64_type) : static_cast<tdef*>(qword_type))
                             : (is_signed ? static_cast<tdef*>(longint_type) : ulong_type);
  // A shift whose operand the narrowing of a 32-bit result made narrow
  // still shifts the whole width of its result: the count may exceed 31.
  if (!wide && resultdef->byte_size() > 4 && is_integer_type(resultdef)) operation_def = resultdef;
  const TCgSize size = tcgsize_of_type(operation_def);
  // A register that already has the working size is used as it is. One of another size has to be
  // converted, or the shift would work on a value that was never extended to the full width.
  if (!is_integer_register_kind(left->location.kind) || left->location.size != size)
    current_hlcg->force_location_into_register(list, left->location, left->resultdef, operation_def, true);
  clear_location(location, LOC_REGISTER, size);
  location.register_ = current_hlcg->new_integer_register(list, operation_def);
  if (is_ordinal_constant(right)) {
    const aint count = static_cast<aint>(static_cast<tordconstnode*>(right)->value.uvalue & (wide ? 63u : 31u));
    current_hlcg->operation_constant_register_to_register(list, op, operation_def, count, left->location.register_,
                                                          location.register_);
  } else {
    // A count known only at run time is brought to the same type as the operand, since the
    // register form takes both in one type.
    current_hlcg->force_location_into_register(list, right->location, right->resultdef, operation_def, true);
    current_hlcg->operation_register_register_to_register(list, op, operation_def, right->location.register_,
                                                          left->location.register_, location.register_);
  }
  // This compares the type objects, not their sizes, so a different type of equal width still
  // passes through the move below.
  if (operation_def == resultdef) return;
  const TRegister result = current_hlcg->new_integer_register(list, resultdef);
  current_hlcg->move_register_to_register(list, operation_def, resultdef, location.register_, result);
  location.register_ = result;
  // The size has to change together with the register, or later users would read the new register
  // at the width of the shift.
  location.size = tcgsize_of_type(resultdef);
}

// ---------------------------------------------------------------------------
// not

void tcgnotnode::generate_boolean_not() { run_time_error(rte_abstract_method); }

void tcgnotnode::generate_code() {
  // The boolean test comes first and looks at the result type, because a logical not is a
  // different operation from inverting every bit of an integer.
  if (is_boolean_type(resultdef)) {
    generate_boolean_not();
    return;
  }
#if defined(QXC_CPU_I386)
  if (current_settings.local_switches.contains(cs_mmx) && is_mmx_array_type(left->resultdef)) {
    generate_mmx_not();
    return;
  }
  if (is_64bit_ordinal_type(left->resultdef)) {
    generate_int64_not();
    return;
  }
#endif
  generate_integer_not();
}

#if defined(QXC_CPU_I386)
void tcgnotnode::generate_mmx_not() { run_time_error(rte_abstract_method); }

void tcgnotnode::generate_int64_not() {
  TAsmList* list = ncgmat_list();
  generate_node_code(left);
  current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, true);
  const tregister64 source = make_register_pair(left->location.register_, left->location.register_high);
  clear_location(location, LOC_REGISTER, left->location.size);
  location.register_ = current_cg->new_integer_register(list, OS_32);
  location.register_high = current_cg->new_integer_register(list, OS_32);
  // Not has no carry between the halves, so each result word is the complement of its own source
  // word.
  current_cg64->operation_register_pair_register_pair(list, OP_NOT, location.size, source,
                                                      make_register_pair(location.register_, location.register_high));
}
#endif

// The complement is taken in the operand's own type, not at native width as in integer negation.
// For an 8-bit operand 0x0F gives 0xF0.
void tcgnotnode::generate_integer_not() {
  TAsmList* list = ncgmat_list();
  generate_node_code(left);
  if (!is_integer_register_kind(left->location.kind))
    current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, false);
  clear_location(location, LOC_REGISTER, left->location.size);
  location.register_ = current_hlcg->new_integer_register(list, left->resultdef);
  current_hlcg->operation_register_register(list, OP_NOT, left->resultdef, left->location.register_,
                                            location.register_);
}

// Negates a condition held as a pair of jump labels without emitting an instruction for it. False
// means that nothing has been generated yet and the caller must still handle the operand; true
// means that the location is set.
bool tcgnotnode::negate_jump_operand() {
  if (left->expectloc != LOC_JUMP) return false;
  generate_node_code(left);
  if (left->nodetype == ordconstn && is_boolean_type(left->resultdef)) report_internal_error(2014010101);
  // The expected location was only a forecast, so the actual one is checked before its labels are
  // read.
  if (left->location.kind != LOC_JUMP) report_internal_error(2012081306);
  // The labels change places: where the operand jumps to its true label when it holds, that same
  // label is now this node's false label.
  make_jump_location(location, left->location.false_label, left->location.true_label);
  return true;
}

// ---------------------------------------------------------------------------
// Class records

namespace {

// The records have static storage because the class pointers set below keep their addresses after
// the initialisation returns.
tmoddivnode_class ncgmat_moddiv_record{};
tshlshrnode_class ncgmat_shlshr_record{};
tunaryminusnode_class ncgmat_unaryminus_record{};
tnotnode_class ncgmat_not_record{};

// Builds the part common to all four records for node class T: its class identity and the
// functions that make a bare node and load one.
template <class T>
tnode_class ncgmat_head() {
  return {T::static_class(), &bare_node<T>, &load_node<T>};
}

}  // namespace

// Fills each record and then points the matching global class pointer at it. It has to run before
// nodes are created through those pointers, and each pointer keeps whichever record was installed
// last.
void ncgmat_initialisation() {
  // The cast limits the assignment to the base part of the record. The creation function belongs
  // to the derived part and is set separately.
  static_cast<tnode_class&>(ncgmat_moddiv_record) = ncgmat_head<tcgmoddivnode>();
  ncgmat_moddiv_record.create_binary_operator = [](tnodetype t, tnode* l, tnode* r) -> tbinopnode* {
    return new tcgmoddivnode(t, l, r);
  };
  moddivnode_class = &ncgmat_moddiv_record;

  static_cast<tnode_class&>(ncgmat_unaryminus_record) = ncgmat_head<tcgunaryminusnode>();
  ncgmat_unaryminus_record.create_negate = [](tnode* operand) -> tunaryminusnode* {
    return new tcgunaryminusnode(operand);
  };
  unaryminusnode_class = &ncgmat_unaryminus_record;

  static_cast<tnode_class&>(ncgmat_shlshr_record) = ncgmat_head<tcgshlshrnode>();
  ncgmat_shlshr_record.create_binary_operator = [](tnodetype t, tnode* l, tnode* r) -> tbinopnode* {
    return new tcgshlshrnode(t, l, r);
  };
  shlshrnode_class = &ncgmat_shlshr_record;

  static_cast<tnode_class&>(ncgmat_not_record) = ncgmat_head<tcgnotnode>();
  ncgmat_not_record.create_not = [](tnode* operand) -> tnotnode* { return new tcgnotnode(operand); };
  notnode_class = &ncgmat_not_record;
}

}  // namespace qxc
