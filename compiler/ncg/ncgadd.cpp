// The code generation of the binary operator nodes shared by every back end:
// operand evaluation, boolean, small-set, 64-bit and ordinal operations.
#include "ncg/ncgadd.h"

#include "codegen/aasmdata.h"
#include "codegen/cg64.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "driver/globals.h"
#include "driver/pasbase.h"
#include "driver/rtlprocess.h"
#include "driver/systems.h"
#include "driver/messageout.h"
#include "ncg/ncgutil.h"
#include "ncg/pass_2.h"
#include "nodes/nset.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// Generates code for binary operator nodes. generate_code picks a path from the left operand's
// type, a dispatch method separates comparisons from operations that yield a value, and a generate
// method emits the instructions. The integer, small-set and full boolean paths call
// generate_operands, load_operands_into_registers and set_register_result_location in this order,
// since each works on the locations left by the step before. Short-circuit booleans yield a pair
// of jump labels instead. Operands may change sides on the way, so subtraction consults nf_swapped
// to recover the source order.
TAsmList* ncgadd_list() { return current_asmdata->current_list; }

// These are the kinds an operand may keep when a caller allows constants; everything else except
// LOC_REGISTER is forced into a register first.
bool ncgadd_is_constant_or_cregister(const tlocation& loc) {
  return loc.kind == LOC_CONSTANT || loc.kind == LOC_CREGISTER;
}

// The type a constant operand is loaded in: the integer operation's own
// (one that propagation put into an operation narrowed to 32 bits may be
// of a 64-bit type); a comparison's or a Boolean operation's operand keeps
// its type.
tdef* ncgadd_constant_type(const tnode* operation, tdef* operand_def) {
  // For an addition with a 32-bit result and a constant typed as 64-bit, this returns the 32-bit
  // type. For a comparison the result is boolean, so the operand's own type is returned and the
  // constant is not narrowed to a boolean's width.
  tdef* result = operation->resultdef;
  return is_ordinal_type(result) && !is_boolean_type(result) ? result : operand_def;
}

// A node without a result type counts as no pointer. One pointer operand on either side is enough
// to turn the overflow check off.
bool ncgadd_is_pointer_operand(const tnode* node) {
  return node->resultdef != nullptr && node->resultdef->def_kind == pointerdef;
}

#if defined(QXC_CPU_I386)
bool ncgadd_is_pair(const tlocation& loc) { return loc.size == OS_64 || loc.size == OS_S64; }
// Meaningful just for a location of a 64-bit size, where register_ and register_high each hold one
// 32-bit half.
tregister64 ncgadd_pair_of(const tlocation& loc) { return make_register_pair(loc.register_, loc.register_high); }
#endif

}  // namespace

// ---------------------------------------------------------------------------
// Dispatch

void tcgaddnode::generate_code() {
  tdef* leftdef = left->resultdef;
  // The choice rests on the left operand's type; the right one is looked at here just to confirm a
  // boolean operation.
  switch (leftdef->def_kind) {
    case orddef:
      // Booleans are tested before the 64-bit case so that a boolean type of 64 bits still gets
      // boolean treatment. If just one side is boolean, the operation is handled as an integer
      // one.
      if (is_boolean_type(leftdef) && is_boolean_type(right->resultdef)) dispatch_boolean_operation();
      else if (is_64bit_ordinal_type(leftdef)) dispatch_int64_operation();
      else dispatch_ordinal_operation();
      break;
    case floatdef:
      dispatch_float_operation();
      break;
    case setdef:
      if (!is_small_set_type(leftdef)) report_internal_error(200109041);
      dispatch_set_operation();
      break;
    case stringdef:
      generate_string_op();
      break;
    case arraydef:
      // The dynamic array test comes first because such a value is a single pointer and can be
      // treated like an ordinal. The vector test needs its global switch, and an array type that
      // fits no case is an internal error.
      if (is_dynamic_array_type(leftdef)) dispatch_ordinal_operation();
      else if (current_settings.global_switches.contains(cs_support_vectors) &&
               is_single_or_double_array_type(leftdef))
        generate_vector_op();
#if defined(QXC_CPU_I386)
      else if (is_mmx_array_type(leftdef)) generate_mmx_op();
#endif
      else report_internal_error(200306016);
      break;
    default:
      dispatch_ordinal_operation();
      break;
  }
}

namespace {

// Relies on the order of tnodetype: the comparison kinds must stay contiguous from ltn to
// unequaln, and a kind inserted between them would be taken for a comparison.
bool ncgadd_is_comparison(tnodetype t) { return t >= ltn && t <= unequaln; }

}  // namespace

void tcgaddnode::dispatch_set_operation() {
  // An operand is either a set-element node or must have a small set type; other mixes stop with
  // an internal error before code is emitted.
  const bool left_element = left->is_a(tsetelementnode::static_class());
  const bool right_element = right->is_a(tsetelementnode::static_class());
  if ((!left_element && !is_small_set_type(left->resultdef)) || (!right_element && !is_small_set_type(right->resultdef)))
    report_internal_error(200203302);
  // Elements are tested before comparisons, and generate_set_element_add takes nothing but addn,
  // so a comparison with an element operand ends in its internal error.
  if (left_element || right_element) generate_set_element_add();
  else if (ncgadd_is_comparison(nodetype)) generate_set_compare();
  else generate_set_op();
}

void tcgaddnode::dispatch_boolean_operation() {
  if (ncgadd_is_comparison(nodetype)) generate_boolean_compare();
  else generate_boolean_op();
}

void tcgaddnode::dispatch_int64_operation() {
  if (ncgadd_is_comparison(nodetype)) generate_int64_compare();
  else generate_int64_op();
}

void tcgaddnode::dispatch_float_operation() {
  if (ncgadd_is_comparison(nodetype)) generate_float_compare();
  else generate_float_op();
}

void tcgaddnode::dispatch_ordinal_operation() {
  if (ncgadd_is_comparison(nodetype)) generate_ordinal_compare();
  else generate_ordinal_op();
}

// ---------------------------------------------------------------------------
// Operands

void tcgaddnode::generate_operands() {
  TAsmList* list = ncgadd_list();
  // The order is fixed before any code is emitted. An ordinal constant is then moved to the right,
  // where the operations below have a form that takes a constant directly: 5 + x is treated as x +
  // 5.
  order_binary_operands(this);
  if (left->nodetype == ordconstn) swap_operands();
  generate_node_code(left);
  // A result held in the processor flags or as jump labels must become a register value now,
  // because the code of the right operand would overwrite the flags, and pending jumps cannot wait
  // behind it.
  if (left->location.kind == LOC_JUMP || left->location.kind == LOC_FLAGS)
    current_hlcg->force_location_into_register(list, left->location, left->resultdef, resultdef, false);
  generate_node_code(right);
  // The right operand needs the same treatment, since the operations that follow take registers or
  // constants.
  if (right->location.kind == LOC_JUMP || right->location.kind == LOC_FLAGS)
    current_hlcg->force_location_into_register(list, right->location, right->resultdef, resultdef, false);
}

void tcgaddnode::load_operands_into_registers(bool allow_swap, bool allow_constant) {
  TAsmList* list = ncgadd_list();
  // Two constants reach here only where folding had to keep the operation
  // (an overflow-checked sum of propagated constants): the left one goes
  // into a register.
  const bool both_constant = left->location.kind == LOC_CONSTANT && right->location.kind == LOC_CONSTANT;
  // A constant on the left that a caller cannot take on the right (one
  // that propagation made after the first pass had ordered the operands)
  // goes into a register too.
  const bool left_stays = allow_constant && ncgadd_is_constant_or_cregister(left->location) && !both_constant &&
                          (allow_swap || left->location.kind != LOC_CONSTANT);
  // With x in a register and 5 on the left, allow_swap and allow_constant together let the 5 stay
  // here for the exchange at the end; without allow_swap it is loaded into a register. For two
  // constants the left is loaded and the right may stay.
  if (left->location.kind != LOC_REGISTER && !left_stays) {
    // A constant goes into a register of the operation's width.
    tdef* target = left->location.kind == LOC_CONSTANT ? ncgadd_constant_type(this, left->resultdef) : left->resultdef;
    current_hlcg->force_location_into_register(list, left->location, left->resultdef, target, false);
  }
  // The right operand may stay a constant or LOC_CREGISTER only if the left is not a constant by
  // now, so at least one side is no constant when this step ends.
  if (right->location.kind != LOC_REGISTER &&
      !(allow_constant && ncgadd_is_constant_or_cregister(right->location) && left->location.kind != LOC_CONSTANT))
    current_hlcg->force_location_into_register(list, right->location, right->resultdef, right->resultdef, false);
  // Reached with a constant only if it was allowed to stay above, which requires allow_swap; the
  // internal error guards that rule. The exchange puts the constant on the right, so callers that
  // pass allow_swap must consult nf_swapped for a subtraction.
  if (left->location.kind == LOC_CONSTANT) {
    if (!allow_swap) report_internal_error(200307043);
    swap_operands();
  }
}

// Allocates a fresh register, so the operands' registers are still intact when the operation reads
// them. It must run before anything uses location.register_ as a destination.
void tcgaddnode::set_register_result_location() {
  const TCgSize size = tcgsize_of_type(resultdef);
  clear_location(location, LOC_REGISTER, size);
#if defined(QXC_CPU_I386)
  // A 64-bit result is a register pair.
  if (size == OS_64 || size == OS_S64) {
    // Two separate 32-bit registers are requested, and code that handles the result has to write
    // both halves.
    location.register_ = current_cg->new_integer_register(ncgadd_list(), OS_32);
    location.register_high = current_cg->new_integer_register(ncgadd_list(), OS_32);
    return;
  }
#endif
  location.register_ = current_hlcg->new_integer_register(ncgadd_list(), resultdef);
}

// The unsigned conditions differ from the signed ones as soon as the top bit is set: as 32-bit
// values, 0xFFFFFFFF is above 1 unsigned but below it signed. Equality needs no such distinction,
// and a node type that is no comparison is an internal error.
TOpCmp tcgaddnode::comparison_condition(tnodetype nodetype, bool unsigned_compare) {
  switch (nodetype) {
    case ltn: return unsigned_compare ? OC_B : OC_LT;
    case lten: return unsigned_compare ? OC_BE : OC_LTE;
    case gtn: return unsigned_compare ? OC_A : OC_GT;
    case gten: return unsigned_compare ? OC_AE : OC_GTE;
    case equaln: return OC_EQ;
    case unequaln: return OC_NE;
    default: report_internal_error(2011010412);
  }
}

// ---------------------------------------------------------------------------
// Slots a back end fills

void tcgaddnode::generate_string_op() { report_internal_error(2002072402); }
// This default and the similar ones below end the compiler with a run-time error, so a back end
// must supply its own version of each operation it lets through the dispatch.
void tcgaddnode::generate_float_op() { run_time_error(rte_abstract_method); }
#if defined(QXC_CPU_I386)
void tcgaddnode::generate_mmx_op() { run_time_error(rte_abstract_method); }
#endif
void tcgaddnode::generate_vector_op() { run_time_error(rte_abstract_method); }
void tcgaddnode::generate_float_compare() { run_time_error(rte_abstract_method); }
// Booleans are compared like ordinals by default, so a back end that supplies the ordinal
// comparison gets this one with it.
void tcgaddnode::generate_boolean_compare() { generate_ordinal_compare(); }
void tcgaddnode::generate_set_compare() { run_time_error(rte_abstract_method); }
void tcgaddnode::generate_int64_compare() { run_time_error(rte_abstract_method); }
void tcgaddnode::generate_ordinal_compare() { run_time_error(rte_abstract_method); }

// ---------------------------------------------------------------------------
// Booleans

void tcgaddnode::generate_boolean_op() {
  TAsmList* list = ncgadd_list();
  // xor always needs both values, so it never takes the short-circuit path. For the others the
  // full-evaluation switch decides, unless nf_short_bool on the node overrides it.
  const bool full = nodetype == xorn || (localswitches.contains(cs_full_boolean_eval) && !flags.contains(nf_short_bool));
  if (full) {
    topcg op = OP_NONE;
    switch (nodetype) {
      case orn: op = OP_OR; break;
      case xorn: op = OP_XOR; break;
      case andn: op = OP_AND; break;
      default: report_internal_error(200203247);
    }
    generate_operands();
    // Exchanging sides is not allowed here, so a constant on the left is loaded into a register
    // and just the right operand can be a constant below.
    load_operands_into_registers(false, true);
    set_register_result_location();
#if defined(QXC_CPU_I386)
    // A 64-bit boolean result lives in two registers and has to go through the pair generator; the
    // single-register calls below would handle one half.
    if (ncgadd_is_pair(location)) {
      if (right->location.kind == LOC_CONSTANT)
        current_cg64->operation_constant_register_pair_to_register_pair(
            list, op, location.size, right->location.value, ncgadd_pair_of(left->location), ncgadd_pair_of(location));
      else
        current_cg64->operation_register_pair_register_pair_to_register_pair(
            list, op, location.size, ncgadd_pair_of(right->location), ncgadd_pair_of(left->location),
            ncgadd_pair_of(location));
      return;
    }
#endif
    if (right->location.kind == LOC_CONSTANT)
      current_hlcg->operation_constant_register_to_register(list, op, resultdef, right->location.value,
                                                            left->location.register_, location.register_);
    else
      current_hlcg->operation_register_register_to_register(list, op, resultdef, right->location.register_,
                                                            left->location.register_, location.register_);
    return;
  }

  // From here on the right operand is evaluated only if the left one does not settle the result,
  // which is possible for or and and alone.
  if (nodetype != orn && nodetype != andn) report_internal_error(200307044);
  generate_node_code(left);
  // Turns the left result into jumps to two labels. These have to be copied before the right
  // operand's code is generated, because they become part of this node's own result.
  current_hlcg->evaluate_boolean_node_as_jump(list, left);
  TAsmLabel* left_true = left->location.true_label;
  TAsmLabel* left_false = left->location.false_label;
  TAsmLabel* fresh = nullptr;
  current_asmdata->create_jump_label(fresh);
  if (nodetype == orn) {
    // For "a or b", a true a jumps straight to the shared true label and skips b. A false a lands
    // here, where the code of b follows, and a false b goes to the fresh label.
    current_hlcg->emit_label(list, left_false);
    make_jump_location(location, left_true, fresh);
  } else {
    // The mirror case: for "a and b", a true a falls into the code of b, while a false a leaves
    // through the label it shares with a false b.
    current_hlcg->emit_label(list, left_true);
    make_jump_location(location, fresh, left_false);
  }
  // The right operand's code may be skipped at run time, so it is generated with the flow-control
  // mark set. The earlier state is remembered so that an enclosing construct that set the mark
  // keeps it.
  const bool was_in_flow_control = active_flow_control.contains(fc_inflowcontrol);
  active_flow_control.include(fc_inflowcontrol);
  generate_node_code(right);
  // Both outcomes of the right operand end at this node's labels. The labels not emitted here are
  // left for whoever uses the jump location.
  current_hlcg->branch_on_boolean_node(list, right, location.true_label, location.false_label);
  if (!was_in_flow_control) active_flow_control.exclude(fc_inflowcontrol);
}

// ---------------------------------------------------------------------------
// Small sets

void tcgaddnode::generate_set_op() {
  TAsmList* list = ncgadd_list();
  generate_operands();
  // Here the operands may change sides, which does not matter for union, intersection and
  // symmetric difference; the difference looks at nf_swapped instead.
  load_operands_into_registers(true, true);
  set_register_result_location();
  switch (nodetype) {
    case addn:
    case muln:
    case symdifn: {
      // Sets are bit masks, so union is or, intersection is and, symmetric difference is xor:
      // 0b0110 and 0b0011 give 0b0111, 0b0010 and 0b0101.
      const topcg op = nodetype == addn ? OP_OR : nodetype == muln ? OP_AND : OP_XOR;
      if (left->location.kind == LOC_CONSTANT) swap_operands();
      if (right->location.kind == LOC_CONSTANT)
        current_hlcg->operation_constant_register_to_register(list, op, resultdef, right->location.value,
                                                              left->location.register_, location.register_);
      else
        current_hlcg->operation_register_register_to_register(list, op, resultdef, right->location.register_,
                                                              left->location.register_, location.register_);
      break;
    }
    case subn: {
      // The subtrahend is the right operand unless the operands were
      // exchanged.
      tnode* subtrahend = flags.contains(nf_swapped) ? left : right;
      tnode* minuend = flags.contains(nf_swapped) ? right : left;
      if (subtrahend->location.kind == LOC_CONSTANT) {
        // Removing a constant set becomes one and with its complement: taking 0b0101 from 0b0111
        // leaves 0b0010. The minuend is in a register here, since two constants never remain after
        // the loading step.
        const aint mask = static_cast<aint>(~static_cast<std::uint64_t>(subtrahend->location.value));
        current_hlcg->operation_constant_register_to_register(list, OP_AND, resultdef, mask,
                                                              minuend->location.register_, location.register_);
        break;
      }
      // Puts the operands back in source order, so that from here on left is the minuend and right
      // the subtrahend. The two pointers above were taken before this and are not used again.
      if (flags.contains(nf_swapped)) swap_operands();
      const TCgSize size = tcgsize_of_type(resultdef);
      // The complement and the and work on whole registers, so operands of another width than the
      // result would bring in stray bits or lose some.
      if (tcgsize_byte_size[left->location.size] != tcgsize_byte_size[size] ||
          tcgsize_byte_size[right->location.size] != tcgsize_byte_size[size])
        report_internal_error(2010123001);
      // A LOC_REGISTER operand is complemented in place and becomes the result register, which
      // destroys its old value. A LOC_CREGISTER is left unchanged, and its complement goes into
      // the fresh register.
      if (right->location.kind == LOC_REGISTER) location.register_ = right->location.register_;
      current_hlcg->operation_register_register(list, OP_NOT, resultdef, right->location.register_,
                                                location.register_);
      // The minuend can be a constant: for the constant 0b0111 less a set holding 0b0101, the
      // complement is masked with 0b0111, giving 0b0010.
      if (left->location.kind == LOC_CONSTANT)
        current_hlcg->operation_constant_register_to_register(list, OP_AND, resultdef, left->location.value,
                                                              location.register_, location.register_);
      else
        current_hlcg->operation_register_register_to_register(list, OP_AND, resultdef, left->location.register_,
                                                              location.register_, location.register_);
      break;
    }
    default:
      report_internal_error(2002072701);
  }
}

void tcgaddnode::generate_set_element_add() {
  TAsmList* list = ncgadd_list();
  if (nodetype != addn) report_internal_error(20080302);
  // The element can be on either side at this point; a second value hanging on its node is not
  // handled here and stops with an internal error.
  tnode* element_node = right->is_a(tsetelementnode::static_class()) ? right : left;
  if (static_cast<tsetelementnode*>(element_node)->right != nullptr) report_internal_error(20080303);
  generate_operands();
  // Brings the set back to the left and the element to the right, which the code below takes for
  // granted.
  if (flags.contains(nf_swapped) && left->is_a(tsetelementnode::static_class())) swap_operands();
  // Neither constants nor an exchange are allowed, so both operands are in registers and keep
  // their sides.
  load_operands_into_registers(false, false);
  set_register_result_location();

  tdef* setdef_ = resultdef;
  tlocation element;
  // Works on a copy of the location, so that widening the element to the set's type and
  // subtracting the base do not alter the location recorded in the right node.
  duplicate_location(element, right->location);
  current_hlcg->force_location_into_register(list, element, right->resultdef, setdef_, false);
  auto* set_type = static_cast<tsetdef*>(setdef_->def_kind == setdef ? setdef_ : left->resultdef);
  // Bit numbers count from the set's base: with a base of 8, element 10 becomes bit 2.
  if (set_type->set_base != 0) subtract_constant_from_register_location(list, setdef_, element, set_type->set_base);

  const TRegister bit = current_hlcg->new_integer_register(list, setdef_);
  const TRegister one = current_hlcg->new_integer_register(list, setdef_);
  if (target_system.endian == endian_little) {
    // On a little-endian target element n is bit n counted from the lowest: element 3 gives 1 shl
    // 3 = 8.
    current_hlcg->load_constant_to_register(list, setdef_, 1, one);
    current_hlcg->operation_register_register_to_register(list, OP_SHL, setdef_, element.register_, one, bit);
  } else {
    // On a big-endian target elements count down from the highest bit: for a 4-byte set the start
    // value is 0x80000000, and element 3 gives 0x10000000. The shift is done unsigned, so an
    // 8-byte set can reach bit 63.
    const std::int64_t top = static_cast<std::int64_t>(std::uint64_t{1} << (8 * setdef_->byte_size() - 1));
    current_hlcg->load_constant_to_register(list, setdef_, top, one);
    current_hlcg->operation_register_register_to_register(list, OP_SHR, setdef_, element.register_, one, bit);
  }
  // The or makes adding an element that is already present harmless: the set keeps its value.
  current_hlcg->operation_register_register_to_register(list, OP_OR, setdef_, bit, left->location.register_,
                                                        location.register_);
}

// ---------------------------------------------------------------------------
// Integers

void tcgaddnode::emit_integer_operation(topcg op, bool check) {
  TAsmList* list = ncgadd_list();
  tlocation overflow;
  // Starts out empty; the checked operation may record here where its overflow state is, and
  // emit_overflow_check_with_location reads it at the end.
  clear_location(overflow, LOC_VOID, OS_NO);
  if (nodetype == subn) {
    // Subtraction is the one operation here that depends on the order of its operands, so the
    // source order is restored first. This can put a constant back on the left.
    if (flags.contains(nf_swapped)) swap_operands();
    // For 10 - x the constant is the value subtracted from and has no direct form, so it is loaded
    // into a new register. The calls take the subtrahend first and the minuend second, so the
    // result is constant less right.
    if (left->location.kind == LOC_CONSTANT) {
      tdef* constant_def = ncgadd_constant_type(this, left->resultdef);
      const TRegister constant = current_hlcg->new_integer_register(list, constant_def);
      current_hlcg->load_constant_to_register(list, constant_def, left->location.value, constant);
      current_hlcg->operation_register_register_to_register_checked(list, op, resultdef, right->location.register_,
                                                                    constant, location.register_, check, overflow);
    } else if (right->location.kind == LOC_CONSTANT) {
      current_hlcg->operation_constant_register_to_register_checked(list, op, resultdef, right->location.value,
                                                                    left->location.register_, location.register_,
                                                                    check, overflow);
    } else {
      current_hlcg->operation_register_register_to_register_checked(list, op, resultdef, right->location.register_,
                                                                    left->location.register_, location.register_,
                                                                    check, overflow);
    }
  } else if (right->location.kind == LOC_CONSTANT) {
    // The remaining operations give the same result with their sides exchanged, so nf_swapped is
    // not looked at, and the loading step has ensured that the left operand is no constant.
    current_hlcg->operation_constant_register_to_register_checked(list, op, resultdef, right->location.value,
                                                                  left->location.register_, location.register_,
                                                                  check, overflow);
  } else {
    current_hlcg->operation_register_register_to_register_checked(list, op, resultdef, right->location.register_,
                                                                  left->location.register_, location.register_,
                                                                  check, overflow);
  }
  // The check must directly follow the operation, before other code can disturb the state it
  // tests.
  if (check) current_hlcg->emit_overflow_check_with_location(list, location, resultdef, overflow);
}

#if defined(QXC_CPU_I386)
// The operations on register pairs, through the pair generator.
void tcgaddnode::generate_int64_op() {
  TAsmList* list = ncgadd_list();
  generate_operands();
  load_operands_into_registers(false, true);
  set_register_result_location();
  // Pointer operands and nodes marked nf_internal are never checked, even with the overflow switch
  // on; neither are the bitwise operations, which cannot overflow.
  const bool check = (nodetype == addn || nodetype == subn) && !ncgadd_is_pointer_operand(left) &&
                     !ncgadd_is_pointer_operand(right) && localswitches.contains(cs_check_overflow) &&
                     !flags.contains(nf_internal);
  topcg op = OP_NONE;
  switch (nodetype) {
    case addn: op = OP_ADD; break;
    case subn: op = OP_SUB; break;
    case orn: op = OP_OR; break;
    case xorn: op = OP_XOR; break;
    case andn: op = OP_AND; break;
    // A 64-bit multiplication must have been replaced by something else before code generation;
    // arriving here is an internal error.
    case muln: report_internal_error(200109051);
    default: report_internal_error(2002072705);
  }
  if (nodetype == subn && flags.contains(nf_swapped)) swap_operands();
  // Undoing an exchange for a subtraction can bring a constant to the left, and the pair
  // operations need registers there.
  if (left->location.kind == LOC_CONSTANT)
    current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, false);
  tlocation overflow;
  clear_location(overflow, LOC_VOID, OS_NO);
  // Taken from location after set_register_result_location has filled both halves; earlier the
  // pair would name no registers.
  const tregister64 destination = ncgadd_pair_of(location);
  if (right->location.kind == LOC_CONSTANT)
    current_cg64->operation_constant_register_pair_to_register_pair_checked(
        list, op, location.size, right->location.value, ncgadd_pair_of(left->location), destination, check,
        overflow);
  else
    current_cg64->operation_register_pair_register_pair_to_register_pair_checked(
        list, op, location.size, ncgadd_pair_of(right->location), ncgadd_pair_of(left->location), destination,
        check, overflow);
  if (check) current_hlcg->emit_overflow_check_with_location(list, location, resultdef, overflow);
}
#else
// With registers wide enough for 64 bits this follows the same steps as generate_ordinal_op,
// except that multiplication is refused.
void tcgaddnode::generate_int64_op() {
  generate_operands();
  load_operands_into_registers(false, true);
  set_register_result_location();
  const bool check = (nodetype == addn || nodetype == subn) && !ncgadd_is_pointer_operand(left) &&
                     !ncgadd_is_pointer_operand(right) && localswitches.contains(cs_check_overflow) &&
                     !flags.contains(nf_internal);
  topcg op = OP_NONE;
  switch (nodetype) {
    case addn: op = OP_ADD; break;
    case subn: op = OP_SUB; break;
    case orn: op = OP_OR; break;
    case xorn: op = OP_XOR; break;
    case andn: op = OP_AND; break;
    case muln: report_internal_error(200109051);
    default: report_internal_error(2002072705);
  }
  emit_integer_operation(op, check);
}
#endif

void tcgaddnode::generate_ordinal_op() {
  generate_operands();
  // A constant may stay on the right but never on the left, which emit_integer_operation relies on
  // for everything but subtraction.
  load_operands_into_registers(false, true);
  set_register_result_location();
  // Multiplication is checked here too, unlike in the 64-bit variant.
  const bool check = (nodetype == addn || nodetype == subn || nodetype == muln) && !ncgadd_is_pointer_operand(left) &&
                     !ncgadd_is_pointer_operand(right) && localswitches.contains(cs_check_overflow) &&
                     !flags.contains(nf_internal);
  topcg op = OP_NONE;
  switch (nodetype) {
    case addn: op = OP_ADD; break;
    case subn: op = OP_SUB; break;
    // The signed multiplication needs both operands signed; one unsigned operand is enough to
    // select OP_MUL, which matters for the overflow check because the two overflow at different
    // limits.
    case muln: op = is_signed_type(left->resultdef) && is_signed_type(right->resultdef) ? OP_IMUL : OP_MUL; break;
    case orn: op = OP_OR; break;
    case xorn: op = OP_XOR; break;
    case andn: op = OP_AND; break;
    default: report_internal_error(2013120104);
  }
  emit_integer_operation(op, check);
}

// ---------------------------------------------------------------------------
// Class record

namespace {

// Creates the node with new and hands back the raw pointer, so the caller takes over the tree that
// holds it.
tbinopnode* ncgadd_new_operator(tnodetype nodetype, tnode* left, tnode* right) {
  return new tcgaddnode(nodetype, left, right);
}

// Bundles the class with its two factories. The loading one starts with an empty node, because the
// real node type and the contents are supplied by finish_loading_node from the unit file.
taddnode_class ncgadd_record{
    {{tcgaddnode::static_class(), []() -> tnode* { return new tcgaddnode(tnode_empty); },
      [](tnodetype t, Tcompilerqxufile& f) { return finish_loading_node(new tcgaddnode(tnode_empty), t, f); }},
     ncgadd_new_operator}};

}  // namespace

// Stores a pointer to a record with static lifetime. It must run before add nodes are created
// through addnode_class, and a later assignment to that variable replaces this choice.
void ncgadd_initialisation() { addnode_class = &ncgadd_record; }

}  // namespace qxc
