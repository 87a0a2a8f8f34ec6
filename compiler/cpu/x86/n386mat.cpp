// The i386 code generation of 64-bit shifts and of the short signed
// division by a power of two, and the installation of the i386 classes of
// div and mod, the shifts, negation and not.
#include "cpu/x86/n386mat.h"

#include <cstdint>

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "cpu/x86/cgx86.h"
#include "cpu/x86/cpubase.h"
#include "cpu/x86/x86emit.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "ncg/pass_2.h"
#include "nodes/ncon.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// Generates the i386 forms of signed division by a power of two and of 64-bit shifts held in a
// pair of 32-bit registers, and installs the four arithmetic node classes. Division falls back to
// the x86 class unless its short form applies. Shifts work on a low and a high half: a constant
// count is resolved at compile time, a variable one by a run-time test and two code paths that end
// in the same register pair. Instructions are appended to the current assembler list, so the order
// of calls is the order of the code.
TAsmList* n386mat_list() { return current_asmdata->current_list; }

}  // namespace

// ---------------------------------------------------------------------------
// div and mod

void ti386moddivnode::generate_code() {
  if (is_64bit_ordinal_type(resultdef)) report_internal_error(200109052);
  std::int32_t p = 0;
  // Only a quotient qualifies, since the sequence yields no remainder. The test order matters: the
  // cast to a constant node is valid only once is_ordinal_constant has passed. A divisor of 8 sets
  // p to 3.
  const bool short_form =
      nodetype == divn && is_ordinal_constant(right) && is_signed_type(left->resultdef) &&
      log2_if_power_of_two(static_cast<tordconstnode*>(right)->value.svalue, p) &&
      (current_settings.optimize_cpu_type == cpu_386 || current_settings.optimizer_switches.contains(cs_opt_size));
  if (!short_form) {
    tx86moddivnode::generate_code();
    return;
  }
  TAsmList* list = n386mat_list();
  generate_node_code(left);
  if (code_generation_failed) return;
  generate_node_code(right);
  if (code_generation_failed) return;
  // The sequence below changes this register in place, and it then becomes the result.
  current_hlcg->force_location_into_register(list, left->location, left->resultdef, resultdef, false);
  const TRegister r = left->location.register_;
  // A negative dividend is biased by 2^p - 1, so that the shift rounds
  // toward zero.
  TAsmLabel* not_negative = nullptr;
  current_asmdata->create_jump_label(not_negative);
  // EFLAGS stays marked as in use from the test to the jump that reads it.
  current_cg->mark_register_allocated(list, NR_EFLAGS);
  // Testing the register with itself changes nothing but the flags; F_NS then skips the bias for
  // zero and positive dividends.
  emit_x86_register_register(A_TEST, S_L, r, r);
  current_cg->jump_on_flags(list, F_NS, not_negative);
  current_cg->mark_register_released(list, NR_EFLAGS);
  // With p = 1 the bias is 1, so a single increment does. With p = 3 it is 7: -9 + 7 = -2, and -2
  // shifted right by 3 gives -1, as -9 div 8 should; unbiased, the shift would give -2.
  if (p == 1)
    emit_x86_register(A_INC, S_L, r);
  else
    emit_x86_constant_register(A_ADD, S_L, static_cast<std::int32_t>((std::uint64_t{1} << p) - 1), r);
  current_cg->emit_label(list, not_negative);
  emit_x86_constant_register(A_SAR, S_L, p, r);
  clear_location(location, LOC_REGISTER, tcgsize_of_type(resultdef));
  location.register_ = r;
}

// ---------------------------------------------------------------------------
// 64-bit shifts

tnode* ti386shlshrnode::first_pass_64bit_helper_call() { return nullptr; }

// Shifts the pair by a constant or a variable count. Both ways take the count modulo 64, and right
// shifts fill with zeros.
void ti386shlshrnode::generate_int64_shift() {
  TAsmList* list = n386mat_list();
  const TCgSize size = tcgsize_of_type(resultdef);
  const bool shift_left = nodetype == shln;

  if (is_ordinal_constant(right)) {
    // Keeps the low six bits, so a count of 65 shifts by 1.
    const std::uint32_t k = static_cast<std::uint32_t>(static_cast<tordconstnode*>(right)->value.uvalue & 63);
    // A register variable whose halves only change places is not copied;
    // a narrow operand (left so by the narrowing of a 32-bit result) is
    // widened first.
    const bool pair = left->location.size == OS_64 || left->location.size == OS_S64;
    // With k equal to 0 or 32 no instruction below writes to lo or hi, so even a register variable
    // can be used without a copy.
    const bool in_place =
        pair && (left->location.kind == LOC_REGISTER || (left->location.kind == LOC_CREGISTER && (k & 31) == 0));
    if (!in_place) current_hlcg->force_location_into_register(list, left->location, left->resultdef, resultdef, false);
    // The result may share the operand's registers, so it keeps the operand's location kind.
    clear_location(location, left->location.kind, size);
    const TRegister lo = left->location.register_;
    const TRegister hi = left->location.register_high;
    location.register_ = lo;
    location.register_high = hi;
    // One half is lost entirely here. Shifting left by 40 leaves rest = 8: the low half shifted by
    // 8 becomes the high half, and the zero register becomes the low one. A right shift mirrors
    // this.
    if (k > 31) {
      const TRegister zero = current_cg->new_integer_register(list, OS_32);
      emit_x86_register_register(A_XOR, S_L, zero, zero);
      const std::int32_t rest = static_cast<std::int32_t>(k & 31);
      if (shift_left) {
        if (rest != 0) emit_x86_constant_register(A_SHL, S_L, rest, lo);
        location.register_ = zero;
        location.register_high = lo;
      } else {
        if (rest != 0) emit_x86_constant_register(A_SHR, S_L, rest, hi);
        location.register_ = hi;
        location.register_high = zero;
      }
    } else if (k != 0) {
      if (shift_left) {
        // SHLD has to come first, because it takes the bits entering hi from the unshifted lo.
        // With k = 4, lo = 0xF0000001 and hi = 0, hi becomes 0xF and lo becomes 0x10.
        emit_x86_constant_register_register(A_SHLD, S_L, static_cast<std::int32_t>(k), lo, hi);
        emit_x86_constant_register(A_SHL, S_L, static_cast<std::int32_t>(k), lo);
      } else {
        // For the same reason SHRD reads hi before SHR changes it.
        emit_x86_constant_register_register(A_SHRD, S_L, static_cast<std::int32_t>(k), hi, lo);
        emit_x86_constant_register(A_SHR, S_L, static_cast<std::int32_t>(k), hi);
      }
    }
    return;
  }

  clear_location(location, LOC_REGISTER, size);
  current_hlcg->force_location_into_register(list, left->location, left->resultdef, resultdef, false);
  const TRegister lo = left->location.register_;
  const TRegister hi = left->location.register_high;
  // Variable shifts take their count from CL, so ECX is reserved until both paths have joined.
  current_cg->reserve_cpu_register(list, NR_ECX);
  current_hlcg->load_location_to_register(list, right->resultdef, ulong_type, right->location, NR_ECX);
  TAsmLabel* below_32 = nullptr;
  TAsmLabel* done = nullptr;
  current_asmdata->create_jump_label(below_32);
  current_asmdata->create_jump_label(done);
  current_cg->mark_register_allocated(list, NR_EFLAGS);
  // Bit 5 separates counts of 32 to 63 from smaller ones. A count of 64 has it clear and shifts by
  // 0, which agrees with the masking of constant counts.
  emit_x86_constant_register(A_TEST, S_B, 32, NR_CL);
  current_cg->jump_on_flags(list, F_E, below_32);
  current_cg->mark_register_released(list, NR_EFLAGS);
  // 32 and more: the processor shifts by the count's low five bits, the
  // count less 32, and one half moves over the other.
  if (shift_left) {
    // A count of 40 shifts by 8 here, since the processor ignores bit 5 of CL for 32-bit operands.
    emit_x86_register_register(A_SHL, S_L, NR_CL, lo);
    emit_x86_register_register(A_MOV, S_L, lo, hi);
    emit_x86_register_register(A_XOR, S_L, lo, lo);
  } else {
    emit_x86_register_register(A_SHR, S_L, NR_CL, hi);
    emit_x86_register_register(A_MOV, S_L, hi, lo);
    emit_x86_register_register(A_XOR, S_L, hi, hi);
  }
  current_cg->jump_always(list, done);
  current_cg->emit_label(list, below_32);
  if (shift_left) {
    // The double shift again precedes the single one that destroys its source bits.
    emit_x86_three_registers(A_SHLD, S_L, NR_CL, lo, hi);
    emit_x86_register_register(A_SHL, S_L, NR_CL, lo);
  } else {
    emit_x86_three_registers(A_SHRD, S_L, NR_CL, hi, lo);
    emit_x86_register_register(A_SHR, S_L, NR_CL, hi);
  }
  current_cg->emit_label(list, done);
  current_cg->release_cpu_register(list, NR_ECX);
  // Both paths leave the result in the same two registers, so one location serves whichever ran.
  location.register_ = lo;
  location.register_high = hi;
}

// ---------------------------------------------------------------------------
// Class records

namespace {

// The class variables keep pointers to these records, which therefore have static lifetime.
tmoddivnode_class n386mat_moddiv_record{};
tshlshrnode_class n386mat_shlshr_record{};
tunaryminusnode_class n386mat_unaryminus_record{};
tnotnode_class n386mat_not_record{};

// Builds the part common to the four records: the class, the maker of an empty node and the
// loader.
template <class T>
tnode_class n386mat_head() {
  return {T::static_class(), &bare_node<T>, &load_node<T>};
}

}  // namespace

// Fills each record before publishing its address. The records are not copied from the installed
// ones, so a field not set here keeps its initial value.
void n386mat_initialisation() {
  static_cast<tnode_class&>(n386mat_unaryminus_record) = n386mat_head<ti386unaryminusnode>();
  n386mat_unaryminus_record.create_negate = [](tnode* operand) -> tunaryminusnode* {
    return new ti386unaryminusnode(operand);
  };
  unaryminusnode_class = &n386mat_unaryminus_record;

  static_cast<tnode_class&>(n386mat_moddiv_record) = n386mat_head<ti386moddivnode>();
  n386mat_moddiv_record.create_binary_operator = [](tnodetype t, tnode* l, tnode* r) -> tbinopnode* {
    return new ti386moddivnode(t, l, r);
  };
  moddivnode_class = &n386mat_moddiv_record;

  static_cast<tnode_class&>(n386mat_shlshr_record) = n386mat_head<ti386shlshrnode>();
  n386mat_shlshr_record.create_binary_operator = [](tnodetype t, tnode* l, tnode* r) -> tbinopnode* {
    return new ti386shlshrnode(t, l, r);
  };
  shlshrnode_class = &n386mat_shlshr_record;

  static_cast<tnode_class&>(n386mat_not_record) = n386mat_head<ti386notnode>();
  n386mat_not_record.create_not = [](tnode* operand) -> tnotnode* { return new ti386notnode(operand); };
  notnode_class = &n386mat_not_record;
}

}  // namespace qxc
