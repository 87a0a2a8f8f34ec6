// The PowerPC code generator of the binary operator nodes.
#include "cpu/powerpc64/nppcadd.h"

#include <cstdint>

#include "codegen/aasmdata.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "cpu/powerpc64/aasmcpu.h"
#include "cpu/powerpc64/cgcpu.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "ncg/ncgutil.h"
#include "ncg/pass_2.h"
#include "nodes/nset.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc::powerpc64 {

namespace {

// Generates code for arithmetic, logical, set and comparison operators. The left operand's type
// selects a Boolean, set, float or ordinal path, which evaluates the operands, prepares the result
// location, brings the operands into registers and emits the operation. Comparisons yield a
// condition flag, in CR0 or for floats in CR1, instead of a register. The paths share nf_swapped,
// which tells whether the operands stand exchanged, so flags must be derived after the last swap
// and non-commutative operators must undo it.
TAsmList* nppcadd_list() { return current_asmdata->current_list; }
tcgppc* nppcadd_cg() { return static_cast<tcgppc*>(current_cg); }
taicpu* nppcadd_emit(taicpu* instruction) {
  nppcadd_list()->append_item(instruction);
  return instruction;
}

// Relies on the comparison operators being contiguous in the enumeration, from ltn to unequaln.
bool nppcadd_is_comparison(tnodetype t) { return t >= ltn && t <= unequaln; }
bool nppcadd_in_register(const tlocation& loc) { return loc.kind == LOC_REGISTER || loc.kind == LOC_CREGISTER; }
bool nppcadd_is_pointer(const tnode* node) {
  return node->resultdef != nullptr && node->resultdef->def_kind == pointerdef;
}
// The logical compares zero-extend their 16-bit immediate and the arithmetic ones sign-extend it:
// 40000 fits only an unsigned compare, -1 only a signed one.
bool nppcadd_fits_immediate(aint value, bool unsigned_compare) {
  return unsigned_compare ? value >= 0 && value <= 65535 : value >= -32768 && value <= 32767;
}

void nppcadd_flags_location(tlocation& loc, TResFlags flags) {
  clear_location(loc, LOC_FLAGS, OS_NO);
  loc.resflags = flags;
}

// The unsigned integer type of a Boolean type's size.
tdef* nppcadd_boolean_register_type(tdef* def) {
  switch (def->byte_size()) {
    case 1: return integer_type_for_ordtype(u8bit);
    case 2: return integer_type_for_ordtype(u16bit);
    case 4: return integer_type_for_ordtype(u32bit);
    default: return integer_type_for_ordtype(u64bit);
  }
}

// dst := left op right (or constant) at the size.
void nppcadd_operation(topcg op, TCgSize size, const tlocation& right, TRegister left, TRegister destination) {
  // The generator takes the right operand before the left one, which matters for OP_SUB: the
  // result is left - right. The left operand must already be in a register, since only the right
  // one may be a constant.
  if (right.kind == LOC_CONSTANT)
    nppcadd_cg()->operation_constant_register_to_register(nppcadd_list(), op, size, right.value, left, destination);
  else
    nppcadd_cg()->operation_register_register_to_register(nppcadd_list(), op, size, right.register_, left,
                                                          destination);
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared parts

void tgenppcaddnode::load_operands(bool comparison, bool load_constants) {
  TAsmList* list = nppcadd_list();
  for (tnode* operand : {left, right}) {
    // Operands already in a register are used where they are, including the registers of
    // variables, so later code must not write to them.
    if (nppcadd_in_register(operand->location)) continue;
    // Constants are kept when the caller wants to try an immediate form; it then has to handle a
    // constant on either side.
    if (operand->location.kind == LOC_CONSTANT && !load_constants) continue;
    current_hlcg->force_location_into_register(list, operand->location, operand->resultdef, operand->resultdef,
                                               true);
  }
  // The result gets a fresh register, distinct from both operands. The caller must have set up
  // location beforehand, because clearing it afterwards would lose this register.
  if (!comparison) location.register_ = nppcadd_cg()->new_integer_register(list, OS_64);
}

// Translates the operator into a condition, mirrored when the operands are exchanged: a < b
// evaluated as b against a becomes F_GT. The condition register is numbered from 1 here, so 1
// means CR0 and 2 means CR1. Float orderings get flags of their own, which generate_float_op
// reduces to single bits.
TResFlags tgenppcaddnode::result_flags() const {
  const bool is_float = left->resultdef->def_kind == floatdef;
  const bool swapped = flags.contains(nf_swapped);
  TResFlags result{static_cast<std::uint8_t>(is_float ? 2 : 1), F_EQ};
  switch (nodetype) {
    case equaln: result.flag = F_EQ; break;
    case unequaln: result.flag = F_NE; break;
    case ltn: result.flag = is_float ? (swapped ? F_FA : F_FB) : (swapped ? F_GT : F_LT); break;
    case lten: result.flag = is_float ? (swapped ? F_FAE : F_FBE) : (swapped ? F_GE : F_LE); break;
    case gtn: result.flag = is_float ? (swapped ? F_FB : F_FA) : (swapped ? F_LT : F_GT); break;
    case gten: result.flag = is_float ? (swapped ? F_FBE : F_FAE) : (swapped ? F_LE : F_GE); break;
    default:
      if (is_float) report_internal_error(swapped ? 2014031902 : 2014031903);
      break;
  }
  return result;
}

// Has no implementation at this level; a descendant must override it before generate_set_op can
// compare sets for equality.
void tgenppcaddnode::emit_ordinal_compare(bool) { report_internal_error(2026123190); }

void tgenppcaddnode::generate_float_op() {
  TAsmList* list = nppcadd_list();
  generate_operands();
  // The left operand's type alone decides between the single and double forms.
  const bool single = static_cast<tfloatdef*>(left->resultdef)->float_kind == s32real;
  const bool comparison = nppcadd_is_comparison(nodetype);
  TAsmOp op = A_NONE;
  switch (nodetype) {
    case addn: op = single ? a_fadds : a_fadd; break;
    case muln: op = single ? a_fmuls : a_fmul; break;
    case subn: op = single ? a_fsubs : a_fsub; break;
    case slashn: op = single ? a_fdivs : a_fdiv; break;
    default:
      if (!comparison) report_internal_error(200403182);
      // The two compares set the same condition bits; fcmpo additionally signals an invalid
      // operation for quiet NaNs.
      op = target_assembler.id == as_clang_asdarwin || target_assembler.id == as_clang_gas ? a_fcmpu : a_fcmpo;
      break;
  }
  // Restores the source order, since subtraction and division are not commutative. The comparison
  // flags are derived after this and so match the order in which the operands are emitted.
  if (flags.contains(nf_swapped)) swap_operands();
  current_hlcg->force_location_into_fpu_register(list, right->location, right->resultdef, true);
  current_hlcg->force_location_into_fpu_register(list, left->location, left->resultdef, true);
  if (comparison) {
    nppcadd_flags_location(location, result_flags());
    nppcadd_emit(taicpu::create_reg_reg_reg(op, NR_CR1, left->location.register_, right->location.register_));
    // The outcome as one bit of CR1, so that its negation (the bit clear)
    // holds for unordered operands: not (x < y) is true for a NaN.
    constexpr int lt_bit = 4, gt_bit = 5, eq_bit = 6;
    switch (location.resflags.flag) {
      case F_FB: location.resflags.flag = F_LT; break;
      case F_FA: location.resflags.flag = F_GT; break;
      case F_FBE:
        // Merges "equal" into the "less" bit. For 2.0 <= 2.0 bit 6 is set and bit 4 becomes set,
        // so F_LT holds; for a NaN both are clear and the result is false.
        nppcadd_emit(taicpu::create_const_const_const(a_cror, lt_bit, lt_bit, eq_bit));
        location.resflags.flag = F_LT;
        break;
      case F_FAE:
        nppcadd_emit(taicpu::create_const_const_const(a_cror, gt_bit, gt_bit, eq_bit));
        location.resflags.flag = F_GT;
        break;
      default: break;
    }
    return;
  }
  clear_location(location, LOC_FPUREGISTER, tcgsize_of_type(resultdef));
  location.register_ = nppcadd_cg()->new_fpu_register(list, location.size);
  nppcadd_emit(taicpu::create_reg_reg_reg(op, location.register_, left->location.register_, right->location.register_));
}

void tgenppcaddnode::generate_boolean_op() {
  TAsmList* list = nppcadd_list();
  const bool comparison = nppcadd_is_comparison(nodetype);
  // Short-circuit evaluation of "and" and "or" is left to the inherited code. Comparisons and xor
  // need both operands in any case, so they are handled here whatever the switches say.
  const bool full = localswitches.contains(cs_full_boolean_eval) && !flags.contains(nf_short_bool);
  if (!full && !comparison && nodetype != xorn) {
    tcgaddnode::generate_boolean_op();
    return;
  }
  order_binary_operands(this);
  if (left->nodetype == ordconstn || left->nodetype == realconstn) swap_operands();
  for (tnode* operand : {left, right}) {
    generate_node_code(operand);
    // An operand must produce jumps exactly when that was expected of it; a mismatch in either
    // direction is an internal error.
    if ((operand->expectloc == LOC_JUMP) != (operand->location.kind == LOC_JUMP))
      report_internal_error(operand == left ? 2003122901 : 200312292);
    // Done right after each operand's own code: the condition flags of the left operand would not
    // survive the code of the right one.
    if (operand->location.kind == LOC_JUMP || operand->location.kind == LOC_FLAGS)
      current_hlcg->force_location_into_register(list, operand->location, operand->resultdef,
                                                 nppcadd_boolean_register_type(operand->resultdef), false);
  }
  if (comparison) nppcadd_flags_location(location, result_flags());
  else clear_location(location, LOC_REGISTER, tcgsize_of_type(resultdef));
  load_operands(comparison, false);
  // An immediate can only be the right operand, so a constant on the left changes sides.
  if (left->location.kind == LOC_CONSTANT) swap_operands();
  if (!comparison) {
    topcg op = OP_NONE;
    switch (nodetype) {
      case orn: op = OP_OR; break;
      case xorn: op = OP_XOR; break;
      case andn: op = OP_AND; break;
      default: report_internal_error(200203247);
    }
    nppcadd_operation(op, OS_64, right->location, left->location.register_, location.register_);
    return;
  }
  // Derived again because the swap just above may have exchanged the operands since the location
  // was set: a "less" then has to become a "greater".
  location.resflags = result_flags();
  if (right->location.kind == LOC_CONSTANT)
    nppcadd_emit(taicpu::create_reg_reg_const(a_cmplwi, NR_CR0, left->location.register_, right->location.value));
  else
    nppcadd_emit(taicpu::create_reg_reg_reg(a_cmplw, NR_CR0, left->location.register_, right->location.register_));
}

void tgenppcaddnode::generate_set_op() {
  TAsmList* list = nppcadd_list();
  const bool left_element = left->is_a(tsetelementnode::static_class());
  const bool right_element = right->is_a(tsetelementnode::static_class());
  // On little-endian targets an operation that involves a set element takes this other route; the
  // bit numbering used below, with element 0 as the top bit, is not applied there.
  if (target_system.endian == endian_little && (left_element || right_element)) {
    dispatch_set_operation();
    return;
  }
  generate_operands();
  if ((!left_element && !is_small_set_type(left->resultdef)) || (!right_element && !is_small_set_type(right->resultdef)))
    report_internal_error(200203359);
  const bool comparison = nodetype == lten || nodetype == gten || nodetype == equaln || nodetype == unequaln;
  if (comparison) nppcadd_flags_location(location, TResFlags{1, F_EQ});
  else clear_location(location, LOC_REGISTER, tcgsize_of_type(resultdef));
  load_operands(comparison, false);
  // One operand may be a single element, so the set type, which supplies the base and the size, is
  // taken from whichever side is a set.
  tdef* set_type = left->resultdef->def_kind == setdef ? left->resultdef : right->resultdef;
  const std::int64_t set_base = static_cast<tsetdef*>(set_type)->set_base;
  const TCgSize size = tcgsize_of_type(set_type);
  // Puts the set on the left and the element on the right, as the code for adding an element
  // expects, and restores the order of a difference.
  if (flags.contains(nf_swapped) && (nodetype == subn || left->is_a(tsetelementnode::static_class()))) swap_operands();
  // The operations below need at least one operand in a register.
  if (left->location.kind == LOC_CONSTANT && right->location.kind == LOC_CONSTANT)
    current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, false);
  topcg op = OP_NONE;
  switch (nodetype) {
    case addn:
      if (right->is_a(tsetelementnode::static_class())) {
        // Element 0 is the most significant bit of the set's size.
        if (static_cast<tsetelementnode*>(right)->right != nullptr) report_internal_error(43244);
        // For a 4-byte set top is 0x80000000, and with base 0 element 3 becomes 0x80000000 >> 3 =
        // 0x10000000. With base 8, element 10 is shifted by only 2, giving 0x20000000.
        const std::uint64_t top = std::uint64_t{1} << (8 * tcgsize_byte_size[size] - 1);
        if (right->location.kind == LOC_CONSTANT) {
          const aint bit = static_cast<aint>(top >> (right->location.value - set_base));
          nppcadd_cg()->operation_constant_register_to_register(list, OP_OR, OS_64, bit, left->location.register_,
                                                                location.register_);
          return;
        }
        current_hlcg->force_location_into_register(list, right->location, right->resultdef,
                                                   integer_type_for_ordtype(u32bit), false);
        TRegister element = right->location.register_;
        if (set_base != 0) {
          // The base is subtracted into a new register, because the element's own register may
          // belong to a variable.
          const TRegister rebased = nppcadd_cg()->new_integer_register(list, OS_32);
          nppcadd_cg()->operation_constant_register_to_register(list, OP_SUB, OS_32, set_base, element, rebased);
          element = rebased;
        }
        const TRegister bit = nppcadd_cg()->new_integer_register(list, OS_64);
        nppcadd_cg()->load_constant_to_register(list, size, static_cast<aint>(top), bit);
        // The shift runs at the set's size, matching the top bit loaded for that size; the
        // resulting single bit is then merged into the set.
        nppcadd_cg()->operation_register_register_to_register(list, OP_SHR, size, element, bit, bit);
        nppcadd_cg()->operation_register_register_to_register(list, OP_OR, OS_64, bit, left->location.register_,
                                                              location.register_);
        return;
      }
      op = OP_OR;
      break;
    case symdifn: op = OP_XOR; break;
    case muln: op = OP_AND; break;
    case subn:
      // A difference keeps the bits of left that are not in right. A constant right side is
      // complemented now and used in an "and": removing 0x0F becomes an "and" with ~0x0F.
      // Otherwise andc complements the register as part of the operation.
      if (right->location.kind == LOC_CONSTANT) {
        nppcadd_cg()->operation_constant_register_to_register(
            list, OP_AND, OS_64, static_cast<aint>(~static_cast<std::uint64_t>(right->location.value)),
            left->location.register_, location.register_);
      } else {
        if (left->location.kind == LOC_CONSTANT)
          current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, false);
        nppcadd_emit(taicpu::create_reg_reg_reg(a_andc, location.register_, left->location.register_,
                                                right->location.register_));
      }
      return;
    case lten:
    case gten: {
      // Whether left is a subset of right: nothing of left outside right.
      const bool swapped = flags.contains(nf_swapped);
      // a >= b asks whether b is a subset of a, so its operands are exchanged, unless they already
      // are. For a <= b it is the reverse: only an earlier exchange has to be undone.
      if ((nodetype == gten) != swapped) swap_operands();
      if (left->location.kind == LOC_CONSTANT)
        current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, false);
      const TRegister rest = nppcadd_cg()->new_integer_register(list, OS_64);
      if (right->location.kind == LOC_CONSTANT)
        nppcadd_cg()->operation_constant_register_to_register(
            list, OP_AND, OS_64, static_cast<aint>(~static_cast<std::uint64_t>(right->location.value)),
            left->location.register_, rest);
      else
        nppcadd_emit(taicpu::create_reg_reg_reg(a_andc, rest, left->location.register_, right->location.register_));
      // No bits left over means a subset: left 0110 and right 0111 leave 0, while left 1001 and
      // right 0111 leave 1000.
      nppcadd_emit(taicpu::create_reg_reg_const(a_cmpwi, NR_CR0, rest, 0));
      // The test is now for zero, so the flag is fixed to "equal" and not taken from result_flags,
      // which would answer for the original ordering operator.
      location.resflags = TResFlags{1, F_EQ};
      return;
    }
    case equaln:
    case unequaln:
      emit_ordinal_compare(true);
      return;
    default: report_internal_error(2002072701);
  }
  // Only the commutative or, xor and "and" arrive here, so a constant may change sides freely.
  if (left->location.kind == LOC_CONSTANT) swap_operands();
  nppcadd_operation(op, OS_64, right->location, left->location.register_, location.register_);
}

// ---------------------------------------------------------------------------
// The 64-bit variant

void tppcaddnode::emit_ordinal_compare(bool unsigned_compare) {
  TAsmList* list = nppcadd_list();
  // Moves a constant to the right, where it can become an immediate. The condition is computed
  // further down, after this exchange, and is mirrored accordingly.
  if (left->location.kind == LOC_CONSTANT) swap_operands();
  // Two constants (an operand that optimisations turned into a block ending
  // in a constant): the left one is compared from a register.
  if (left->location.kind == LOC_CONSTANT)
    current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, false);
  const bool constant = right->location.kind == LOC_CONSTANT;
  // Equality does not depend on signedness, so the other kind of compare is tried when the
  // constant does not fit this one: 40000 in a signed compare turns into an unsigned one, and -1
  // in an unsigned compare into a signed one.
  if ((nodetype == equaln || nodetype == unequaln) && constant &&
      !nppcadd_fits_immediate(right->location.value, unsigned_compare))
    unsigned_compare = !unsigned_compare;
  // Narrow operands are compared as 32-bit values; a variable's register is
  // widened into a copy.
  bool narrow = false;
  for (tnode* operand : {left, right}) {
    if (operand->location.kind == LOC_CONSTANT) continue;
    const TCgSize size = operand->location.size;
    const std::int32_t bytes = tcgsize_byte_size[size];
    // A single 4-byte operand is enough to make the whole comparison a 32-bit one.
    if (bytes == 4) narrow = true;
    if (bytes != 1 && bytes != 2) continue;
    narrow = true;
    TRegister widened = operand->location.register_;
    if (operand->location.kind == LOC_CREGISTER) widened = nppcadd_cg()->new_integer_register(list, OS_64);
    // The extension follows unsigned_compare after its possible change above, so that the widened
    // value and the chosen instruction agree on the sign.
    nppcadd_cg()->move_register_to_register(list, size, unsigned_compare ? OS_32 : OS_S32,
                                            operand->location.register_, widened);
    operand->location.register_ = widened;
  }
  // Zero means that no register is compared against and the immediate form is used.
  TRegister against = 0;
  // A constant that still does not fit, such as 100000, has to be loaded into a register first.
  if (constant && !nppcadd_fits_immediate(right->location.value, unsigned_compare)) {
    against = nppcadd_cg()->new_integer_register(list, OS_64);
    nppcadd_cg()->load_constant_to_register(list, OS_64, right->location.value, against);
  } else if (!constant) {
    against = right->location.register_;
  }
  nppcadd_flags_location(location, result_flags());
  if (against == 0) {
    const TAsmOp op = unsigned_compare ? (narrow ? a_cmplwi : A_CMPLDI) : (narrow ? a_cmpwi : A_CMPDI);
    nppcadd_emit(taicpu::create_reg_reg_const(op, NR_CR0, left->location.register_, right->location.value));
  } else {
    const TAsmOp op = unsigned_compare ? (narrow ? a_cmplw : A_CMPLD) : (narrow ? a_cmpw : A_CMPD);
    nppcadd_emit(taicpu::create_reg_reg_reg(op, NR_CR0, left->location.register_, against));
  }
}

// Dispatches on the left operand's type. Strings and large sets must have been turned into
// something else before code generation and are internal errors here; whatever has no case of its
// own, pointers included, is treated as an ordinal.
void tppcaddnode::generate_code() {
  tdef* leftdef = left->resultdef;
  switch (leftdef->def_kind) {
    case orddef:
      // Both sides have to be Boolean; with only one, the operation continues on the ordinal path.
      if (is_boolean_type(leftdef) && is_boolean_type(right->resultdef)) {
        generate_boolean_op();
        return;
      }
      break;
    case stringdef: report_internal_error(2002072402);
    case setdef:
      if (!is_small_set_type(leftdef)) report_internal_error(200109041);
      generate_set_op();
      return;
    case floatdef:
      generate_float_op();
      return;
    default: break;
  }
  generate_ordinal_code();
}

void tppcaddnode::generate_ordinal_code() {
  TAsmList* list = nppcadd_list();
  tcgppc* cg = nppcadd_cg();
  const bool comparison = nppcadd_is_comparison(nodetype);
  // The operation is signed only if both operands are; one unsigned operand makes it unsigned.
  // This selects the compare instructions and, without overflow checks, the kind of
  // multiplication.
  const bool unsigned_compare = !(is_signed_type(left->resultdef) && is_signed_type(right->resultdef));
  generate_operands();
  // Operands must arrive as values; a condition left in the flags is not converted on this path.
  if (left->location.kind == LOC_FLAGS || right->location.kind == LOC_FLAGS) report_internal_error(2002072602);
  if (comparison) nppcadd_flags_location(location, TResFlags{1, F_EQ});
  else clear_location(location, LOC_REGISTER, tcgsize_of_type(resultdef));
  // Pointer arithmetic is never checked for overflow, even with the switch on, and neither are the
  // logical operators.
  const bool check = (nodetype == addn || nodetype == muln || nodetype == subn) &&
                     localswitches.contains(cs_check_overflow) && !nppcadd_is_pointer(left) &&
                     !nppcadd_is_pointer(right);
  // Constants stay constants, so the unchecked operations and the comparisons can use immediates.
  load_operands(comparison, false);
  if (comparison) {
    emit_ordinal_compare(unsigned_compare);
    return;
  }
  // The operation at the result's size, so that a narrow result is
  // re-extended like every value in a register.
  const TCgSize size = location.size;
  const TRegister destination = location.register_;
  if (!check) {
    topcg op = OP_NONE;
    switch (nodetype) {
      case addn: op = OP_ADD; break;
      case muln: op = unsigned_compare ? OP_MUL : OP_IMUL; break;
      case orn: op = OP_OR; break;
      case xorn: op = OP_XOR; break;
      case andn: op = OP_AND; break;
      case subn: op = OP_SUB; break;
      default: report_internal_error(2013120112);
    }
    if (op == OP_SUB) {
      // Subtraction needs the source order back before either side is examined.
      if (flags.contains(nf_swapped)) swap_operands();
      if (left->location.kind == LOC_CONSTANT) {
        // In 10 - x the constant is the left operand, which has to be a register, so it is loaded
        // into one of its own.
        const TRegister constant = cg->new_integer_register(list, OS_64);
        cg->load_constant_to_register(list, OS_64, left->location.value, constant);
        nppcadd_operation(OP_SUB, size, right->location, constant, destination);
        return;
      }
    } else if (left->location.kind == LOC_CONSTANT) {
      // The remaining operators are commutative, so a constant simply moves to the right.
      swap_operands();
    }
    nppcadd_operation(op, size, right->location, left->location.register_, destination);
    return;
  }
  // With overflow checks every operand is a register.
  if (nodetype == subn && flags.contains(nf_swapped)) swap_operands();
  for (tnode* operand : {left, right})
    if (operand->location.kind == LOC_CONSTANT)
      current_hlcg->force_location_into_register(list, operand->location, operand->resultdef, operand->resultdef,
                                                 false);
  const TRegister a = left->location.register_;
  const TRegister b = right->location.register_;
  // The signed forms used here record an overflow in the XER register as a by-product, so no
  // separate compare is needed before the check.
  if (is_signed_type(resultdef)) {
    switch (nodetype) {
      case addn: nppcadd_emit(taicpu::create_reg_reg_reg(a_addo, destination, a, b)); break;
      case subn: nppcadd_emit(taicpu::create_reg_reg_reg(a_subo, destination, a, b)); break;
      case muln: nppcadd_emit(taicpu::create_reg_reg_reg(A_MULLDO, destination, a, b)); break;
      default: report_internal_error(2002072601);
    }
    cg->emit_overflow_check(list, location, resultdef);
    return;
  }
  switch (nodetype) {
    case addn:
      nppcadd_emit(taicpu::create_reg_reg_reg(a_add, destination, a, b));
      // An unsigned sum that wrapped is smaller than its operand: 2^64 - 1 plus 2 gives 1. The
      // test needs a unchanged, which holds because destination is a register of its own.
      nppcadd_emit(taicpu::create_reg_reg_reg(A_CMPLD, NR_CR0, destination, a));
      cg->emit_overflow_check(list, location, resultdef);
      break;
    case subn:
      nppcadd_emit(taicpu::create_reg_reg_reg(a_sub, destination, a, b));
      // A borrow makes the difference larger than a: 3 - 5 gives 2^64 - 2. The operands are given
      // in the opposite order to the addition, so that "less" means overflow in both cases.
      nppcadd_emit(taicpu::create_reg_reg_reg(A_CMPLD, NR_CR0, a, destination));
      cg->emit_overflow_check(list, location, resultdef);
      break;
    case muln: {
      cg->reserve_cpu_register(list, NR_R0);
      // The high half of the 128-bit product is wanted only for its effect on CR0: zero means the
      // product fits in 64 bits, while 2^32 times 2^32 has a high half of 1. That is why r0 can be
      // released at once.
      nppcadd_emit(taicpu::create_reg_reg_reg(A_MULHDU_, NR_R0, a, b));
      cg->release_cpu_register(list, NR_R0);
      // This form leaves CR0 alone, so the branch below still tests the high half. If it is zero,
      // the call of the overflow routine is skipped.
      nppcadd_emit(taicpu::create_reg_reg_reg(A_MULLD, destination, a, b));
      TAsmLabel* past = nullptr;
      current_asmdata->create_jump_label(past);
      cg->jump_on_flags(list, TResFlags{1, F_EQ}, past);
      cg->call_routine_by_name(list, shortstring("KZR_OVERFLOW"), false);
      cg->emit_label(list, past);
      break;
    }
    default: report_internal_error(2002072601);
  }
}

// ---------------------------------------------------------------------------
// Class record

namespace {

tbinopnode* nppcadd_new_operator(tnodetype nodetype, tnode* left, tnode* right) {
  return new tppcaddnode(nodetype, left, right);
}

// Combines the ways a node comes into being: empty, read back from a file and then completed by
// finish_loading_node, or built from an operator and its two operands.
taddnode_class nppcadd_record{
    {{tppcaddnode::static_class(), []() -> tnode* { return new tppcaddnode(tnode_empty); },
      [](tnodetype t, Tcompilerqxufile& f) { return finish_loading_node(new tppcaddnode(tnode_empty), t, f); }},
     nppcadd_new_operator}};

}  // namespace

// Stores the address of the record, which lives as long as the program. It has to run before
// operator nodes are created through addnode_class, or they would not be of this class.
void nppcadd_initialisation() { addnode_class = &nppcadd_record; }

}  // namespace qxc::powerpc64
