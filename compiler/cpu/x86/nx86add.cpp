// The integer, Boolean, pointer and small-set operators and comparisons of
// the x86 binary operator node, its shared operand helpers and its class
// record.
#include "cpu/x86/nx86add.h"

#include <cstdint>

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/tgobj.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cgx86.h"
#include "cpu/x86/x86emit.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "ncg/ncgutil.h"
#include "nodes/node.h"
#include "nodes/nset.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// Generates x86 code for binary operators on ordinals, pointers and small sets; comparisons leave
// their answer in the processor flags. The generating methods evaluate the operands and choose an
// opcode and a width. Sets and comparisons mostly pass through left_must_be_register and then
// emit_generic_code, while ordinal arithmetic uses the code generator objects. Operand locations
// may be exchanged on the way; nf_swapped tells whether left and right stand in reverse, which
// subtraction and ordering comparisons must take into account.
TAsmList* nx86add_list() { return current_asmdata->current_list; }
// Valid only while the installed code generator is a tcgx86, as the cast is unchecked.
tcgx86* nx86add_cg() { return static_cast<tcgx86*>(current_cg); }

bool nx86add_in_register(const tlocation& loc) { return loc.kind == LOC_REGISTER || loc.kind == LOC_CREGISTER; }
bool nx86add_in_memory(const tlocation& loc) { return loc.kind == LOC_REFERENCE || loc.kind == LOC_CREFERENCE; }
// Values that occupy part of a register or of memory; they are extracted into a register before an
// instruction uses them.
bool nx86add_in_field(const tlocation& loc) {
  return loc.kind == LOC_SUBSETREG || loc.kind == LOC_CSUBSETREG || loc.kind == LOC_SUBSETREF ||
         loc.kind == LOC_CSUBSETREF;
}

// Relies on the comparison node types being contiguous, from ltn to unequaln.
bool nx86add_is_comparison(tnodetype t) { return t >= ltn && t <= unequaln; }

// The standard integer type of an operation size (unsigned unless the size
// is signed).
tdef* nx86add_integer_type(TCgSize size) {
  // The second condition rules out a size that is its own entry in both tables and so has no
  // separate unsigned form.
  const bool is_signed = tcgsize_signed[size] == size && tcgsize_unsigned[size] != size;
  switch (tcgsize_byte_size[size]) {
    case 1: return integer_type_for_ordtype(is_signed ? s8bit : u8bit);
    case 2: return integer_type_for_ordtype(is_signed ? s16bit : u16bit);
    case 8: return integer_type_for_ordtype(is_signed ? s64bit : u64bit);
    default: return integer_type_for_ordtype(is_signed ? s32bit : u32bit);
  }
}

// A constant as the immediate of an instruction of the size: its low bytes,
// sign-extended, so that a complemented byte or word stays in range.
std::int32_t nx86add_immediate(aint value, TCgSize size) {
  // For a byte, 0xFF becomes -1 and 0xFFFFFF0F becomes 15.
  switch (tcgsize_byte_size[size]) {
    case 1: return static_cast<std::int8_t>(value);
    case 2: return static_cast<std::int16_t>(value);
    default: return static_cast<std::int32_t>(value);
  }
}

// The answer lives in the flags and not in a register, hence no operand size. It must be used
// before another instruction changes them.
void nx86add_set_flags_location(tlocation& loc, TResFlags flags) {
  clear_location(loc, LOC_FLAGS, OS_NO);
  loc.resflags = flags;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared operand helpers

void tx86addnode::emit_generic_code(TAsmOp op, TCgSize size, bool unsigned_, bool extra_not,
                                    bool overflow_possible) {
  TAsmList* list = nx86add_list();
  const topsize opsize = tcgsize_to_opsize[size];
  // When swapped, the left location holds the subtrahend, so right minus left has to be computed.
  // Set difference also arrives here as subn, with A_AND and extra_not.
  const bool reversed_subtraction = nodetype == subn && flags.contains(nf_swapped);
  if (right->location.kind == LOC_REGISTER) {
    if (reversed_subtraction) {
      if (extra_not) emit_x86_register(A_NOT, opsize, left->location.register_);
      // The right register holds the minuend and is the destination. Exchanging the locations
      // afterwards puts the result in left->location, where callers look for it.
      emit_x86_register_register(op, opsize, left->location.register_, right->location.register_);
      swap_locations(left->location, right->location);
      toggle_node_flag(this, nf_swapped);
    } else {
      // Unswapped, the right operand is the subtrahend, so it is the one to complement.
      if (extra_not) emit_x86_register(A_NOT, opsize, right->location.register_);
      // The result lands in the former right register, which is free.
      if (op == A_ADD || op == A_OR || op == A_AND || op == A_XOR || op == A_IMUL)
        swap_locations(left->location, right->location);
      // For the operators listed above the order does not matter, so nf_swapped needs no change.
      // A_CMP and A_SUB are not exchanged, because their operand order decides the outcome.
      emit_x86_register_register(op, opsize, right->location.register_, left->location.register_);
    }
  } else if (reversed_subtraction) {
    if (extra_not) current_cg->operation_register_register(list, OP_NOT, size, left->location.register_,
                                                           left->location.register_);
    // The minuend is not in a writable register, so a fresh one takes it. With 3 on the left and
    // 10 in memory on the right, fresh goes from 10 to 7 and is then moved to the left register.
    const TRegister fresh = current_cg->new_integer_register(list, size);
    current_hlcg->load_location_to_register(list, right->resultdef, nx86add_integer_type(size), right->location,
                                            fresh);
    emit_x86_register_register(op, opsize, left->location.register_, fresh);
    current_cg->move_register_to_register(list, size, size, fresh, left->location.register_);
  } else {
    const bool constant = right->location.kind == LOC_CONSTANT;
    const aint value = constant ? right->location.value : 0;
    const bool checking = localswitches.contains(cs_check_overflow);
    std::int32_t power = 0;
    if (op == A_CMP && (nodetype == equaln || nodetype == unequaln) && constant && value == 0) {
      current_cg->mark_register_allocated(list, NR_EFLAGS);
      // Testing against an all-ones mask sets the zero flag just as a compare with 0 would, and
      // equality reads no other flag.
      emit_x86_constant_register(A_TEST, opsize, -1, left->location.register_);
    } else if (op == A_ADD && constant && value == 1 && !checking && x86_prefer_inc_dec()) {
      // INC does not change the carry flag, which the unsigned overflow check reads, so this form
      // is left to unchecked code.
      emit_x86_register(A_INC, opsize, left->location.register_);
    } else if (op == A_SUB && constant && value == 1 && !checking && x86_prefer_inc_dec()) {
      emit_x86_register(A_DEC, opsize, left->location.register_);
    } else if (op == A_IMUL && constant && !checking && value > 0 && log2_if_power_of_two(value, power)) {
      // Multiplying by 8 becomes a shift by 3. Under overflow checking the multiplication stays,
      // because a shift does not report a lost product in the flags.
      emit_x86_constant_register(A_SHL, opsize, power, left->location.register_);
    } else if (op == A_IMUL && constant && !checking && (value == 3 || value == 5 || value == 9)) {
      treference sum;
      make_base_reference(sum, left->location.register_, 0, no_temp_position, 4, tvolatilityset());
      sum.index = left->location.register_;
      // Base plus scaled index gives the product: for 5 the scale is 4, so x + 4x. The factors 3,
      // 5 and 9 give the scales 2, 4 and 8, which x86 addressing can encode. LEA sets no flags,
      // hence the exclusion under checking.
      sum.scale_factor = static_cast<std::uint8_t>(value - 1);
      // The reference already names the old register, so replacing the left one here changes the
      // destination and not the source.
      left->location.register_ = current_cg->new_integer_register(list, size);
      emit_x86_reference_register(A_LEA, opsize, sum, left->location.register_);
    } else if (extra_not) {
      // The right operand may be in memory or a register variable, so its complement is formed in
      // a copy.
      const TRegister fresh = current_cg->new_integer_register(list, size);
      current_hlcg->load_location_to_register(list, right->resultdef, nx86add_integer_type(size), right->location,
                                              fresh);
      emit_x86_register(A_NOT, opsize, fresh);
      emit_x86_register_register(A_AND, opsize, fresh, left->location.register_);
    } else {
      emit_operation_right_left(op, size);
    }
  }

  // Reads the flags of the operation just emitted, so nothing that alters them may come between.
  // No carry means an unsigned result fits, no overflow flag a signed one; otherwise the helper is
  // called.
  if (overflow_possible && localswitches.contains(cs_check_overflow)) {
    TAsmLabel* fine = nullptr;
    current_asmdata->create_jump_label(fine);
    current_cg->jump_on_flags(list, unsigned_ ? F_AE : F_NO, fine);
    current_cg->call_routine_by_name(list, "KZR_OVERFLOW", false);
    current_cg->emit_label(list, fine);
  }
}

// Leaves the left operand in a register and both operands at the operation's width. Unless no_swap
// is set, it may exchange the locations and toggle nf_swapped, so the flag has to be read after
// this call.
void tx86addnode::left_must_be_register(tdef* optype, TCgSize size, bool no_swap) {
  TAsmList* list = nx86add_list();
  if (left->location.kind != LOC_REGISTER) {
    // A comparison does not write to its left operand, so a register variable may serve directly;
    // other operators need a register they can overwrite.
    const bool keep_constant = nx86add_is_comparison(nodetype);
    // The right operand is already in a writable register, so exchanging the two saves a load.
    if (!no_swap && right->location.kind == LOC_REGISTER) {
      swap_locations(left->location, right->location);
      toggle_node_flag(this, nf_swapped);
    } else if (!no_swap && right->location.kind == LOC_CREGISTER) {
      swap_locations(left->location, right->location);
      toggle_node_flag(this, nf_swapped);
      current_hlcg->force_location_into_register(list, left->location, left->resultdef, optype, keep_constant);
      duplicate_location(location, left->location);
    } else {
      current_hlcg->force_location_into_register(list, left->location, left->resultdef, optype, keep_constant);
    }
  }
  // Comparing the unsigned forms of the sizes makes a mere difference in signedness count as
  // equal. A constant is exempt, since it is fitted to the width when emitted.
  if (right->location.kind != LOC_CONSTANT && tcgsize_unsigned[right->location.size] != tcgsize_unsigned[size])
    current_hlcg->force_location_into_register(list, right->location, right->resultdef, optype, true);
  if (tcgsize_unsigned[left->location.size] != tcgsize_unsigned[size])
    current_hlcg->force_location_into_register(list, left->location, left->resultdef, optype, false);
}

// Computes left op right into the left register, which must already be loaded; the right operand
// may be a register, memory or a constant.
void tx86addnode::emit_operation_right_left(TAsmOp op, TCgSize size) {
  TAsmList* list = nx86add_list();
  if (nx86add_in_field(right->location))
    current_hlcg->force_location_into_register(list, right->location, right->resultdef, right->resultdef, true);
  const topsize opsize = tcgsize_to_opsize[size];
  switch (right->location.kind) {
    case LOC_REGISTER:
    case LOC_CREGISTER:
      emit_x86_register_register(op, opsize, right->location.register_, left->location.register_);
      break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE: {
      // Works on a copy, so that simplifying the address does not change the operand's own
      // location.
      treference ref = right->location.reference;
      nx86add_cg()->simplify_reference(list, ref);
      emit_x86_reference_register(op, opsize, ref, left->location.register_);
      break;
    }
    case LOC_CONSTANT:
      emit_x86_constant_register(op, opsize, nx86add_immediate(right->location.value, size),
                                 left->location.register_);
      break;
    default:
      report_internal_error(200203232);
  }
}

// Translates the node type into the condition to test after a compare. If the operands were
// exchanged, the ordering is mirrored: a < b was emitted as a compare of b with a, so it holds on
// F_A or F_G. Equality needs no mirroring. Unsigned operands use the above and below conditions,
// signed ones greater and less.
TResFlags tx86addnode::result_flags(bool unsigned_) {
  const bool swapped = flags.contains(nf_swapped);
  switch (nodetype) {
    case equaln: return F_E;
    case unequaln: return F_NE;
    case ltn: return unsigned_ ? (swapped ? F_A : F_B) : (swapped ? F_G : F_L);
    case lten: return unsigned_ ? (swapped ? F_AE : F_BE) : (swapped ? F_GE : F_LE);
    case gtn: return unsigned_ ? (swapped ? F_B : F_A) : (swapped ? F_L : F_G);
    case gten: return unsigned_ ? (swapped ? F_BE : F_AE) : (swapped ? F_LE : F_GE);
    default:
      if (unsigned_) report_internal_error(swapped ? 2013120107 : 2013120108);
      report_internal_error(swapped ? 2013120105 : 2013120106);
  }
}

// ---------------------------------------------------------------------------
// Small sets

// One element added to a small set takes the small-set form (a bit set by
// bts) rather than the shifted bit of the shared code.
void tx86addnode::generate_set_element_add() { generate_set_op(); }

// Maps set operators to bit operations: union to OR or BTS, intersection to AND, symmetric
// difference to XOR, and difference to AND with the complement of the subtrahend.
void tx86addnode::generate_set_op() {
  TAsmList* list = nx86add_list();
  generate_operands();
  tdef* optype = resultdef;
  TCgSize size = tcgsize_of_type(resultdef);
  // Either operand may be the lone element, so the set type is taken from whichever side has one;
  // its base is the element that bit 0 stands for.
  tdef* settype = left->resultdef->def_kind == setdef ? left->resultdef : right->resultdef;
  const aint set_base = settype->def_kind == setdef ? static_cast<tsetdef*>(settype)->set_base : 0;

  TAsmOp op = A_NONE;
  bool extra_not = false;
  bool all_members = false;
  bool no_swap = false;
  const bool swapped = flags.contains(nf_swapped);
  switch (nodetype) {
    case addn:
      // Moves a lone element to the right, so that the test below has one arrangement to handle.
      if (swapped && left->is_a(tsetelementnode::static_class())) swap_operands();
      if (right->is_a(tsetelementnode::static_class())) {
        // An element node with a right child of its own is not handled here.
        if (static_cast<tsetelementnode*>(right)->right != nullptr) report_internal_error(43244);
        // bts has no byte form.
        if (size == OS_8) {
          // The wider size holds until the end of the method, where the result is converted back.
          size = OS_32;
          optype = integer_type_for_ordtype(u32bit);
        }
        current_hlcg->force_location_into_register(list, left->location, left->resultdef, optype, false);
        current_hlcg->force_location_into_register(list, right->location, right->resultdef, optype, true);
        // Turns the element into a bit number: with a set base of 8, element 11 becomes bit 3.
        subtract_constant_from_register_location(list, optype, right->location, set_base);
        op = A_BTS;
        // BTS takes the bit number and the set in fixed roles, so the operands must not be
        // exchanged.
        no_swap = true;
      } else {
        op = A_OR;
      }
      break;
    case muln: op = A_AND; break;
    case subn: {
      op = A_AND;
      // The swap flag tells which side is subtracted; the three cases below depend on knowing it.
      tnode* minuend = swapped ? right : left;
      tnode* subtrahend = swapped ? left : right;
      // Only the low 32 bits are compared, as a small set uses no more.
      if (minuend->location.kind == LOC_CONSTANT && (minuend->location.uvalue & 0xFFFFFFFFu) == 0xFFFFFFFFu)
        all_members = true;
      else if (subtrahend->location.kind == LOC_CONSTANT)
        subtrahend->location.uvalue ^= 0xFFFFFFFFu;
      else
        extra_not = true;
      break;
    }
    case symdifn: op = A_XOR; break;
    case orn: op = A_OR; break;
    case xorn: op = A_XOR; break;
    case andn: op = A_AND; break;
    default: report_internal_error(2003042215);
  }

  if (all_members) {
    // All members minus s is the complement of s.
    if (flags.contains(nf_swapped)) {
      // Brings the subtrahend to the right, where the complement is formed.
      swap_locations(left->location, right->location);
      toggle_node_flag(this, nf_swapped);
    }
    // NOT overwrites its operand, so the set must not stay in a register variable.
    current_hlcg->force_location_into_register(list, right->location, right->resultdef, optype, false);
    emit_x86_register(A_NOT, tcgsize_to_opsize[size], right->location.register_);
    duplicate_location(location, right->location);
  } else if (op == A_AND && extra_not && x86_cpu_capabilities[current_settings.cpu_type].contains(CPUX86_HAS_BMI1) &&
             resultdef->byte_size() == 4) {
    clear_location(location, LOC_REGISTER, left->location.size);
    // ANDN has a separate destination, so neither operand register is overwritten.
    location.register_ = current_cg->new_integer_register(list, left->location.size);
    if (flags.contains(nf_swapped)) {
      // Puts the subtrahend on the right. That operand is complemented and must be in a register,
      // while the minuend may stay in memory.
      swap_locations(left->location, right->location);
      toggle_node_flag(this, nf_swapped);
    }
    current_hlcg->force_location_into_register(list, right->location, right->resultdef, optype, true);
    // Constants and fields cannot be an operand of ANDN, so they are loaded; after this the left
    // side is a register or memory.
    if (!nx86add_in_register(left->location) && !nx86add_in_memory(left->location))
      current_hlcg->force_location_into_register(list, left->location, left->resultdef, optype, false);
    // andn computes the second operand and not the first.
    if (nx86add_in_register(left->location)) {
      emit_x86_three_registers(A_ANDN, S_L, left->location.register_, right->location.register_,
                               location.register_);
    } else if (nx86add_in_memory(left->location)) {
      treference ref = left->location.reference;
      nx86add_cg()->simplify_reference(list, ref);
      emit_x86_reference_register_register(A_ANDN, S_L, ref, right->location.register_, location.register_);
    } else {
      report_internal_error(2018040201);
    }
    release_location_temp(list, left->location);
    release_location_temp(list, right->location);
  } else {
    left_must_be_register(optype, size, no_swap);
    // Set operations have no overflow to check, so the signedness passed here has no effect.
    emit_generic_code(op, size, true, extra_not, false);
    release_location_temp(list, right->location);
    // Whichever way the operands were exchanged, emit_generic_code leaves the result in the left
    // location.
    duplicate_location(location, left->location);
  }

  // Back from the widened form of bts to the set's own size.
  if (size != tcgsize_of_type(resultdef))
    current_hlcg->force_location_into_register(list, location, optype,
                                               nx86add_integer_type(tcgsize_of_type(resultdef)), false);
}

// Compares two small sets for equality or containment. Containment is reduced to an equality, so
// both end in the same compare.
void tx86addnode::generate_set_compare() {
  TAsmList* list = nx86add_list();
  generate_operands();
  tdef* optype = left->resultdef;
  const TCgSize size = tcgsize_of_type(optype);
  switch (nodetype) {
    case equaln:
    case unequaln:
      break;
    case lten:
    case gten: {
      // Whether the right set is contained in the left one: left and right
      // equals right.
      const bool swapped = flags.contains(nf_swapped);
      // Arranges for the possible superset to be on the left. For an unswapped lten that is the
      // right operand, so the two change places.
      if ((nodetype == lten && !swapped) || (nodetype == gten && swapped)) swap_operands();
      // The AND below overwrites the left operand, so it needs a register of its own.
      current_hlcg->force_location_into_register(list, left->location, left->resultdef, optype, false);
      // With 0111 on the left and 0101 on the right the AND gives 0101, equal to the right:
      // contained. With 1001 on the right it gives 0001, which differs.
      emit_operation_right_left(A_AND, size);
      // Changes the node itself, so that emit_generic_code and result_flags treat the rest as an
      // equality.
      nodetype = equaln;
      break;
    }
    default:
      report_internal_error(2003042215);
  }
  left_must_be_register(optype, size, false);
  emit_generic_code(A_CMP, size, true, false, false);
  release_location_temp(list, left->location);
  release_location_temp(list, right->location);
  nx86add_set_flags_location(location, result_flags(true));
}

// ---------------------------------------------------------------------------
// Ordinals and pointers

void tx86addnode::generate_int64_op() { report_internal_error(200402042); }
// This class generates no 64-bit arithmetic or comparison of its own; reaching either method is an
// internal error.
void tx86addnode::generate_int64_compare() { report_internal_error(200402043); }

// Generates integer and pointer arithmetic in a three-operand form with a new result register, or
// in a two-operand form that reuses a writable operand register.
void tx86addnode::generate_ordinal_op() {
  TAsmList* list = nx86add_list();
  // One unsigned operand is enough to make the operation unsigned, which selects OP_MUL over
  // OP_IMUL.
  const bool unsigned_ = !(is_signed_type(left->resultdef) && is_signed_type(right->resultdef));
  topcg op = OP_NONE;
  bool may_overflow = false;
  switch (nodetype) {
    case addn: op = OP_ADD; may_overflow = true; break;
    case subn: op = OP_SUB; may_overflow = true; break;
    case muln: op = unsigned_ ? OP_MUL : OP_IMUL; may_overflow = true; break;
    case xorn: op = OP_XOR; break;
    case orn: op = OP_OR; break;
    case andn: op = OP_AND; break;
    default: report_internal_error(2015022501);
  }
  // Compiler-made arithmetic (addresses, loop counts) is never checked.
  const bool check = may_overflow && !is_pointer_type(left->resultdef) && !is_pointer_type(right->resultdef) &&
                     localswitches.contains(cs_check_overflow) && !flags.contains(nf_internal);
  const TCgSize size = tcgsize_of_type(left->resultdef);
  generate_operands();

  tlocation overflow;
  // Stays LOC_VOID in the two-operand form; the three-operand calls below receive it as an
  // argument.
  clear_location(overflow, LOC_VOID, OS_NO);
  auto constant_or_register = [](const tlocation& loc) {
    return loc.kind == LOC_CONSTANT || nx86add_in_register(loc);
  };
  // Chosen when neither operand is in a writable register, so that there is nothing to reuse, and
  // for additions of registers and constants.
  const bool three_operands =
      (left->location.kind != LOC_REGISTER && right->location.kind != LOC_REGISTER) ||
      (nodetype == addn && constant_or_register(left->location) && constant_or_register(right->location));
  if (three_operands) {
    load_operands_into_registers(false, true);
    set_register_result_location();
    // The other operators give the same result in either order, so nf_swapped matters for
    // subtraction alone.
    if (nodetype != subn) {
      if (right->location.kind == LOC_CONSTANT)
        current_hlcg->operation_constant_register_to_register_checked(list, op, resultdef, right->location.value,
                                                                      left->location.register_,
                                                                      location.register_, check, overflow);
      else
        current_hlcg->operation_register_register_to_register_checked(list, op, resultdef,
                                                                      right->location.register_,
                                                                      left->location.register_,
                                                                      location.register_, check, overflow);
    } else {
      // Puts the minuend on the left before either operand is read.
      if (flags.contains(nf_swapped)) swap_operands();
      TRegister minuend = left->location.register_;
      // A constant minuend, as in 10 - x, has to be loaded, because the calls below take the
      // minuend in a register.
      if (left->location.kind == LOC_CONSTANT) {
        minuend = current_hlcg->new_integer_register(list, resultdef);
        current_hlcg->load_constant_to_register(list, resultdef, left->location.value, minuend);
      }
      if (right->location.kind == LOC_CONSTANT)
        current_hlcg->operation_constant_register_to_register_checked(list, OP_SUB, resultdef,
                                                                      right->location.value, minuend,
                                                                      location.register_, check, overflow);
      else
        current_hlcg->operation_register_register_to_register_checked(list, OP_SUB, resultdef,
                                                                      right->location.register_, minuend,
                                                                      location.register_, check, overflow);
    }
  } else {
    // The two-operand form overwrites the left register. At least one operand is a LOC_REGISTER
    // here, or the other form would have been chosen.
    if (left->location.kind != LOC_REGISTER) {
      if (right->location.kind != LOC_REGISTER) report_internal_error(2018031102);
      swap_locations(left->location, right->location);
      toggle_node_flag(this, nf_swapped);
    }
    // Computed after the possible exchange above, which may have toggled the flag.
    const bool reversed_subtraction = nodetype == subn && flags.contains(nf_swapped);
    if (right->location.kind == LOC_REGISTER) {
      if (reversed_subtraction) {
        // Subtracts left from right in the right register; the exchange that follows makes that
        // register the left location again.
        current_cg->operation_register_register(list, op, size, left->location.register_,
                                                right->location.register_);
        swap_locations(left->location, right->location);
        toggle_node_flag(this, nf_swapped);
      } else {
        current_cg->operation_register_register(list, op, size, right->location.register_,
                                                left->location.register_);
      }
    } else {
      // A field cannot be combined directly, so it is first extracted at the left operand's type.
      if (nx86add_in_field(right->location))
        current_hlcg->force_location_into_register(list, right->location, right->resultdef, left->resultdef, true);
      if (reversed_subtraction) {
        // Keeps the subtrahend's register while a new one takes the minuend and then the
        // difference.
        const TRegister subtrahend = left->location.register_;
        left->location.register_ = current_cg->new_integer_register(list, size);
        current_cg->load_location_to_register(list, size, right->location, left->location.register_);
        current_cg->operation_register_register(list, op, size, subtrahend, left->location.register_);
      } else {
        current_cg->operation_location_register(list, op, size, right->location, left->location.register_);
      }
      release_location_temp(list, right->location);
    }
    // In each branch above the result has ended in the left register.
    duplicate_location(location, left->location);
  }
  if (check) current_hlcg->emit_overflow_check_with_location(list, location, resultdef, overflow);
}

// Compares two ordinals or pointers. The comparison is signed only if both operand types are, and
// the answer is left as a flags condition.
void tx86addnode::generate_ordinal_compare() {
  TAsmList* list = nx86add_list();
  const bool unsigned_ = !(is_signed_type(left->resultdef) && is_signed_type(right->resultdef));
  generate_operands();
  tdef* optype = left->resultdef;
  const TCgSize size = tcgsize_of_type(optype);
  // A constant can be compared with memory directly, without a register. The operands keep their
  // places, so nf_swapped stays as it was.
  if (right->location.kind == LOC_CONSTANT && nx86add_in_memory(left->location)) {
    treference ref = left->location.reference;
    nx86add_cg()->simplify_reference(list, ref);
    emit_x86_constant_reference(A_CMP, tcgsize_to_opsize[size], nx86add_immediate(right->location.value, size),
                                ref);
    release_location_temp(list, left->location);
  } else {
    left_must_be_register(optype, size, false);
    emit_generic_code(A_CMP, size, unsigned_, false, false);
    release_location_temp(list, left->location);
    release_location_temp(list, right->location);
  }
  // Evaluated after the compare is emitted, because left_must_be_register may have toggled
  // nf_swapped and so changed the condition to test.
  nx86add_set_flags_location(location, result_flags(unsigned_));
}

// ---------------------------------------------------------------------------
// Class record

namespace {

tbinopnode* nx86add_new_operator(tnodetype nodetype, tnode* left, tnode* right) {
  return new tx86addnode(nodetype, left, right);
}

// Initialised in full at its definition: the class, the maker of an empty node, the loader and the
// operator creator. The loader makes an empty node and has finish_loading_node complete it from
// the file.
taddnode_class nx86add_record{
    {{tx86addnode::static_class(), []() -> tnode* { return new tx86addnode(tnode_empty); },
      [](tnodetype t, Tcompilerqxufile& f) { return finish_loading_node(new tx86addnode(tnode_empty), t, f); }},
     nx86add_new_operator}};

}  // namespace

// The record is already complete, so registration is a single pointer assignment; it replaces
// whatever class was installed before.
void register_nx86add_classes() { addnode_class = &nx86add_record; }

}  // namespace qxc
