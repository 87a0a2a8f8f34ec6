// The i386 binary operator node: 64-bit operators on register pairs, 64-bit
// comparisons as two 32-bit ones, the 64-bit product and the widening and
// carry-checked 32-bit products; and its class record.
#include "cpu/x86/n386add.h"

#include <cstdint>

#include "codegen/aasmdata.h"
#include "codegen/cg64.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/tgobj.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cgx86.h"
#include "cpu/x86/x86emit.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "nodes/node.h"
#include "nodes/nopt.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

// Generates i386 code for operators that need two 32-bit registers for an operand or a result, and
// turns a short string plus a character into an append node before the inherited first pass runs.
// generate_ordinal_op and generate_int64_op choose between the multiplication emitters and the
// general path, and both emitters normally end in set_multiply_result_location, which takes the
// product out of edx:eax. Comparisons produce jumps to two labels instead of a value. Operands may
// be exchanged on the way, so nf_swapped must be kept in step with every exchange for subtraction
// and ordering to stay correct.
tnode* ti386addnode::first_pass() {
  if (is_shortstring_type(resultdef) && is_shortstring_type(left->resultdef) && can_use_append_char(this))
    return make_append_char_node(this);
  return tx86addnode::first_pass();
}

namespace {

TAsmList* n386add_list() { return current_asmdata->current_list; }
tcgx86* n386add_cg() { return static_cast<tcgx86*>(current_cg); }

bool n386add_in_register(const tlocation& loc) { return loc.kind == LOC_REGISTER || loc.kind == LOC_CREGISTER; }
bool n386add_in_memory(const tlocation& loc) { return loc.kind == LOC_REFERENCE || loc.kind == LOC_CREFERENCE; }
tregister64 n386add_pair_of(const tlocation& loc) { return make_register_pair(loc.register_, loc.register_high); }

// False for a signed 64-bit type too; callers use it to decide whether the operation is unsigned.
bool n386add_is_qword(tdef* def) {
  return def->def_kind == orddef && static_cast<torddef*>(def)->ord_kind == u64bit;
}

std::int32_t n386add_low_half(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint64_t>(value)); }
// The shift is done on the unsigned value so that no sign bits are involved. For
// 0x0000000180000000 the high half is 1 and the low half is -2147483648, the same bits as
// 0x80000000.
std::int32_t n386add_high_half(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint64_t>(value) >> 32);
}

// The high half lies 4 bytes above the low one in memory. The change is made on a copy, so the
// caller's reference still addresses the low half.
treference n386add_high_reference(const treference& ref) {
  treference high = ref;
  high.offset += 4;
  return high;
}

// A jump over the call of the overflow routine when the flags say the last
// operation did not overflow.
void n386add_overflow_check(TAsmList* list, TResFlags fine_flags) {
  TAsmLabel* fine = nullptr;
  current_asmdata->create_jump_label(fine);
  current_cg->jump_on_flags(list, fine_flags, fine);
  current_cg->call_routine_by_name(list, "KZR_OVERFLOW", false);
  current_cg->emit_label(list, fine);
}

}  // namespace

bool ti386addnode::int64_multiply_by_helper() { return false; }

bool ti386addnode::int64_multiply_helper_wanted() {
  return localswitches.contains(cs_check_overflow) || current_settings.optimizer_switches.contains(cs_opt_size);
}

// ---------------------------------------------------------------------------
// 32-bit products into edx:eax

void ti386addnode::generate_ordinal_op() {
  // The product counts as signed only when both operands are signed; one unsigned operand is
  // enough for mul.
  bool unsigned_ = !(is_signed_type(left->resultdef) && is_signed_type(right->resultdef));
  const bool wide_result = is_64bit_ordinal_type(resultdef);
  // The low 32 bits of a product are the same for mul and imul, so without an overflow check or a
  // 64-bit result the sign does not matter and the general path can be taken. Two u32bit operands
  // with a 32-bit result therefore come to emit_multiply only under overflow checking, while two
  // signed ones with a 64-bit result come there with `unsigned_` false.
  if (!localswitches.contains(cs_check_overflow) && !wide_result) unsigned_ = false;
  if (nodetype == muln && (unsigned_ || wide_result)) emit_multiply(unsigned_);
  else tx86addnode::generate_ordinal_op();
}

void ti386addnode::emit_multiply(bool unsigned_) {
  TAsmList* list = n386add_list();
  generate_operands();
  tdef* native = integer_type_for_ordtype(u32bit);
  // mul and imul read a 32-bit operand: a narrower one goes through a
  // register.
  const bool full_width = tcgsize_byte_size[left->location.size] == 4;
  bool in_memory = false;
  treference ref;
  TRegister factor = NR_NO;
  if (full_width && n386add_in_register(left->location)) {
    factor = left->location.register_;
  } else if (full_width && n386add_in_memory(left->location)) {
    // Simplifying a copy leaves left->location as it was for the release of its temporary at the
    // end.
    ref = left->location.reference;
    n386add_cg()->simplify_reference(list, ref);
    in_memory = true;
  } else {
    factor = current_cg->new_integer_register(list, OS_32);
    current_hlcg->load_location_to_register(list, left->resultdef, native, left->location, factor);
  }

  // The left factor is settled before eax is reserved, and the right operand is then loaded
  // straight into eax, the implicit operand of the multiplication. edx must be reserved before the
  // instruction as well, because the high half overwrites it even when the result has only 32
  // bits.
  current_cg->reserve_cpu_register(list, NR_EAX);
  current_hlcg->load_location_to_register(list, right->resultdef, native, right->location, NR_EAX);
  current_cg->reserve_cpu_register(list, NR_EDX);
  const TAsmOp op = unsigned_ ? A_MUL : A_IMUL;
  if (in_memory) emit_x86_reference(op, S_L, ref);
  else emit_x86_register(op, S_L, factor);

  // mul sets the carry when edx is not 0, that is, when the product does not fit in 32 bits.
  // 0x10000 * 0x10000 gives edx = 1 and eax = 0, so the overflow routine is called. The check has
  // to come before the product is moved out.
  if (localswitches.contains(cs_check_overflow) && !is_64bit_ordinal_type(resultdef))
    n386add_overflow_check(list, F_AE);
  set_multiply_result_location();
}

// Expects the product in edx:eax with both registers still reserved, and releases them itself. It
// also releases the temporaries of both operands, so callers must have finished reading them.
void ti386addnode::set_multiply_result_location() {
  TAsmList* list = n386add_list();
  clear_location(location, LOC_REGISTER, tcgsize_of_type(resultdef));
  current_cg->release_cpu_register(list, NR_EDX);
  // eax stays reserved while the high half is moved, so the register chosen for the high half
  // cannot be eax while that still holds the low half. For a 32-bit result edx is simply dropped.
  if (is_64bit_ordinal_type(resultdef)) {
    location.register_high = current_cg->new_integer_register(list, OS_32);
    current_cg->move_register_to_register(list, OS_32, OS_32, NR_EDX, location.register_high);
    current_cg->release_cpu_register(list, NR_EAX);
    location.register_ = current_cg->new_integer_register(list, OS_32);
    current_cg->move_register_to_register(list, OS_32, OS_32, NR_EAX, location.register_);
  } else {
    location.register_ = current_cg->new_integer_register(list, OS_32);
    current_cg->release_cpu_register(list, NR_EAX);
    current_cg->move_register_to_register(list, OS_32, OS_32, NR_EAX, location.register_);
  }
  release_location_temp(list, left->location);
  release_location_temp(list, right->location);
}

// ---------------------------------------------------------------------------
// 64-bit operators

void ti386addnode::generate_int64_op() {
  TAsmList* list = n386add_list();
  generate_operands();
  topcg op = OP_NONE;
  bool may_overflow = false;
  switch (nodetype) {
    case addn: op = OP_ADD; may_overflow = true; break;
    case subn: op = OP_SUB; may_overflow = true; break;
    case xorn: op = OP_XOR; break;
    case orn: op = OP_OR; break;
    case andn: op = OP_AND; break;
    case muln: emit_int64_multiply(); return;
    default: report_internal_error(200109051);
  }
  const bool unsigned_ = n386add_is_qword(left->resultdef) || n386add_is_qword(right->resultdef);
  const TCgSize size = tcgsize_of_type(resultdef);

  // Only LOC_REGISTER may be overwritten; a left operand in LOC_CREGISTER is copied to a new pair
  // like one in memory. If the right operand already is in such a pair, exchanging the two saves
  // the load, and nf_swapped records the exchange.
  if (left->location.kind != LOC_REGISTER) {
    if (right->location.kind == LOC_REGISTER) {
      swap_locations(left->location, right->location);
      toggle_node_flag(this, nf_swapped);
    } else {
      const tregister64 pair = make_register_pair(current_cg->new_integer_register(list, OS_32),
                                                  current_cg->new_integer_register(list, OS_32));
      current_cg64->load_location_to_register_pair(list, left->location, pair);
      // clear_location wipes the old description, so a copy is kept for releasing its temporary.
      const tlocation old = left->location;
      clear_location(left->location, LOC_REGISTER, size);
      left->location.register_ = pair.reglo;
      left->location.register_high = pair.reghi;
      release_location_temp(list, old);
    }
  }

  // After an exchange the left location holds the value to subtract and the right one the value to
  // subtract from. The commutative operators need no such distinction.
  const bool reversed_subtraction = nodetype == subn && flags.contains(nf_swapped);
  if (right->location.kind == LOC_REGISTER) {
    if (reversed_subtraction) {
      // The source pair comes first and the destination second, so this computes right - left into
      // the right pair. For 10 - 3 exchanged, left holds 3 and right 10; right becomes 7, and the
      // exchange below puts it back on the left and restores the flag.
      current_cg64->operation_register_pair_register_pair(list, op, size, n386add_pair_of(left->location),
                                                          n386add_pair_of(right->location));
      swap_locations(left->location, right->location);
      toggle_node_flag(this, nf_swapped);
    } else {
      current_cg64->operation_register_pair_register_pair(list, op, size, n386add_pair_of(right->location),
                                                          n386add_pair_of(left->location));
    }
  } else {
    if (reversed_subtraction) {
      // right - left, half by half through one register.
      const TRegister t = current_cg->new_integer_register(list, OS_32);
      current_cg64->load_low_half_from_location(list, right->location, t);
      // The borrow of the low halves must survive until the sbb, so the flags are marked as in use
      // while the high half is loaded. mov does not change flags, which also keeps those of the
      // sbb for the overflow check. For 0x100000000 - 1 the low halves give 0xFFFFFFFF with a
      // borrow, and the high halves 1 - 0 - 1 = 0.
      current_cg->mark_register_allocated(list, NR_EFLAGS);
      emit_x86_register_register(A_SUB, S_L, left->location.register_, t);
      emit_x86_register_register(A_MOV, S_L, t, left->location.register_);
      current_cg64->load_high_half_from_location(list, right->location, t);
      emit_x86_register_register(A_SBB, S_L, left->location.register_high, t);
      current_cg->mark_register_released(list, NR_EFLAGS);
      emit_x86_register_register(A_MOV, S_L, t, left->location.register_high);
    } else {
      current_cg64->operation_location_register_pair(list, op, size, right->location,
                                                     n386add_pair_of(left->location));
    }
    release_location_temp(list, right->location);
  }

  // The flags are those of the high halves' operation.
  if (may_overflow && localswitches.contains(cs_check_overflow) && !flags.contains(nf_internal))
    n386add_overflow_check(list, unsigned_ ? F_AE : F_NO);
  duplicate_location(location, left->location);
}

// ---------------------------------------------------------------------------
// The 64-bit product: lo(l)*lo(r) + ((lo(l)*hi(r) + hi(l)*lo(r)) shl 32)

void ti386addnode::emit_int64_multiply() {
  TAsmList* list = n386add_list();
  // A left operand neither in registers nor in memory (a constant the
  // operands were not swapped for) is loaded into a pair.
  if (!n386add_in_register(left->location) && !n386add_in_memory(left->location))
    current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, false);
  if (n386add_in_memory(left->location)) n386add_cg()->simplify_reference(list, left->location.reference);
  if (n386add_in_memory(right->location)) n386add_cg()->simplify_reference(list, right->location.reference);

  if (right->location.kind == LOC_CONSTANT && right->location.value == 0) {
    // Neither partial product exists: the product is 0.
    release_location_temp(list, left->location);
    clear_location(location, LOC_CONSTANT, tcgsize_of_type(resultdef));
    location.value = 0;
    return;
  }

  TRegister t1 = NR_NO;
  TRegister t2 = NR_NO;
  // A zero half of the constant makes its cross product 0, so neither a register nor an
  // instruction is spent on it. Here t1 takes hi(l)*lo(r) and t2 takes lo(l)*hi(r). The
  // three-operand imul leaves the left operand unchanged for the final mul.
  if (right->location.kind == LOC_CONSTANT) {
    const std::int32_t low = n386add_low_half(right->location.value);
    const std::int32_t high = n386add_high_half(right->location.value);
    if (low != 0) t1 = current_cg->new_integer_register(list, OS_32);
    if (high != 0) t2 = current_cg->new_integer_register(list, OS_32);
    if (n386add_in_register(left->location)) {
      if (t1 != NR_NO) emit_x86_constant_register_register(A_IMUL, S_L, low, left->location.register_high, t1);
      if (t2 != NR_NO) emit_x86_constant_register_register(A_IMUL, S_L, high, left->location.register_, t2);
    } else if (n386add_in_memory(left->location)) {
      const treference& ref = left->location.reference;
      if (t2 != NR_NO) list->append_item(taicpu::create_with_constant_reference_register(A_IMUL, S_L, high, ref, t2));
      if (t1 != NR_NO)
        list->append_item(
            taicpu::create_with_constant_reference_register(A_IMUL, S_L, low, n386add_high_reference(ref), t1));
    } else {
      report_internal_error(2014011602);
    }
  } else {
    // The two-operand imul overwrites its destination, so both halves of the left operand are
    // copied first; its low half is needed again below. In this branch t1 becomes lo(l)*hi(r) and
    // t2 hi(l)*lo(r).
    t1 = current_cg->new_integer_register(list, OS_32);
    t2 = current_cg->new_integer_register(list, OS_32);
    current_cg64->load_low_half_from_location(list, left->location, t1);
    current_cg64->load_high_half_from_location(list, left->location, t2);
    if (n386add_in_register(right->location)) {
      emit_x86_register_register(A_IMUL, S_L, right->location.register_high, t1);
      emit_x86_register_register(A_IMUL, S_L, right->location.register_, t2);
    } else if (n386add_in_memory(right->location)) {
      const treference& ref = right->location.reference;
      emit_x86_reference_register(A_IMUL, S_L, ref, t2);
      emit_x86_reference_register(A_IMUL, S_L, n386add_high_reference(ref), t1);
    } else {
      report_internal_error(2014011603);
    }
  }
  if (t1 != NR_NO && t2 != NR_NO) emit_x86_register_register(A_ADD, S_L, t2, t1);

  // The cross products are finished before eax and edx are reserved, so the two registers are tied
  // up only for the last product.
  current_cg->reserve_cpu_register(list, NR_EAX);
  current_cg64->load_low_half_from_location(list, right->location, NR_EAX);
  current_cg->reserve_cpu_register(list, NR_EDX);
  // This one must be the unsigned mul whatever the operand types are, because a low half has no
  // sign bit of its own and its carry into edx counts.
  if (n386add_in_register(left->location)) emit_x86_register(A_MUL, S_L, left->location.register_);
  else if (n386add_in_memory(left->location)) emit_x86_reference(A_MUL, S_L, left->location.reference);
  else report_internal_error(2014011604);
  // At least one of t1 and t2 exists here, since the constant 0 returned early and any other
  // constant has a nonzero half. When both exist, t1 already holds their sum.
  emit_x86_register_register(A_ADD, S_L, t1 != NR_NO ? t1 : t2, NR_EDX);
  set_multiply_result_location();
}

// ---------------------------------------------------------------------------
// 64-bit comparisons

void ti386addnode::jump_after_high_compare(bool unsigned_, TAsmLabel* shortcut) {
  TAsmList* list = n386add_list();
  TAsmLabel* true_label = location.true_label;
  TAsmLabel* false_label = location.false_label;
  switch (nodetype) {
    case ltn:
    case gtn:
      if (true_label != shortcut) current_cg->jump_on_flags(list, result_flags(unsigned_), true_label);
      // Toggling nf_swapped makes result_flags give the opposite strict condition, so the second
      // jump covers high halves that differ the other way. The second toggle restores the flag,
      // which the low comparison still needs.
      toggle_node_flag(this, nf_swapped);
      if (false_label != shortcut) current_cg->jump_on_flags(list, result_flags(unsigned_), false_label);
      toggle_node_flag(this, nf_swapped);
      break;
    case lten:
    case gten: {
      const tnodetype saved = nodetype;
      // <= and >= need strict tests here, as equal high halves decide nothing yet. For a <= b,
      // high halves 1 and 2 jump to the true label, 2 and 1 to the false label, and 2 and 2 fall
      // through. nodetype is changed only while the flags are asked for and must be restored
      // before the low comparison.
      nodetype = saved == lten ? ltn : gtn;
      if (true_label != shortcut) current_cg->jump_on_flags(list, result_flags(unsigned_), true_label);
      nodetype = nodetype == ltn ? gtn : ltn;
      if (false_label != shortcut) current_cg->jump_on_flags(list, result_flags(unsigned_), false_label);
      nodetype = saved;
      break;
    }
    // Different high halves already settle equality, so one jump is enough.
    case equaln: current_cg->jump_on_flags(list, F_NE, false_label); break;
    case unequaln: current_cg->jump_on_flags(list, F_NE, true_label); break;
    default: break;
  }
}

// Runs only when the high halves were equal, so here the node's own operator applies, including
// the equal case of <= and >=. Each operator ends in an unconditional jump, so control does not
// run on past the comparison.
void ti386addnode::jump_after_low_compare() {
  TAsmList* list = n386add_list();
  switch (nodetype) {
    case ltn:
    case lten:
    case gtn:
    case gten:
      // The low halves are compared unsigned even for signed operands: in 0x80000000 > 1 as 64-bit
      // values, a signed test would take the low half 0x80000000 as negative.
      current_cg->jump_on_flags(list, result_flags(true), location.true_label);
      current_cg->jump_always(list, location.false_label);
      break;
    case equaln:
      current_cg->jump_on_flags(list, F_NE, location.false_label);
      current_cg->jump_always(list, location.true_label);
      break;
    case unequaln:
      current_cg->jump_on_flags(list, F_NE, location.true_label);
      current_cg->jump_always(list, location.false_label);
      break;
    default: break;
  }
}

void ti386addnode::generate_int64_compare() {
  TAsmList* list = n386add_list();
  generate_operands();
  const bool unsigned_ = n386add_is_qword(left->resultdef) || n386add_is_qword(right->resultdef);
  TAsmLabel* true_label = nullptr;
  TAsmLabel* false_label = nullptr;
  current_asmdata->create_jump_label(true_label);
  current_asmdata->create_jump_label(false_label);
  // The result is control flow to one of these two labels, not a value in a register. The labels
  // are only created and jumped to here, not placed.
  make_jump_location(location, true_label, false_label);

  // With a constant whose low half is 0, the comparison of the low halves
  // cannot change the outcome of >= (always true) or < (always false).
  TAsmLabel* shortcut = nullptr;
  if (right->location.kind == LOC_CONSTANT && n386add_low_half(right->location.value) == 0) {
    // result_flags is asked rather than nodetype, so an earlier exchange of the operands is taken
    // into account. For unsigned x >= 0x200000000, a high half below 2 jumps to the false label
    // and everything else goes to the true label without looking at the low half.
    const TResFlags low_flags = result_flags(true);
    if (low_flags == F_AE) shortcut = true_label;
    else if (low_flags == F_B) shortcut = false_label;
  }

  // A value in memory is compared with the constant in place, which saves loading it into a pair.
  if (right->location.kind == LOC_CONSTANT && n386add_in_memory(left->location)) {
    treference ref = left->location.reference;
    n386add_cg()->simplify_reference(list, ref);
    emit_x86_constant_reference(A_CMP, S_L, n386add_high_half(right->location.value), n386add_high_reference(ref));
    jump_after_high_compare(unsigned_, shortcut);
    if (shortcut != nullptr) {
      current_cg->jump_always(list, shortcut);
    } else {
      emit_x86_constant_reference(A_CMP, S_L, n386add_low_half(right->location.value), ref);
      jump_after_low_compare();
    }
    release_location_temp(list, left->location);
    return;
  }

  const bool left_pair = n386add_in_register(left->location);
  const bool right_pair = n386add_in_register(right->location);
  // From here on the left operand has to be a register pair. If neither operand is one, the left
  // is loaded; if only the right is one, they are exchanged and nf_swapped makes result_flags
  // reverse the ordering tests.
  if (!left_pair && !right_pair) {
    current_hlcg->force_location_into_register(list, left->location, left->resultdef, left->resultdef, true);
  } else if (!left_pair) {
    swap_locations(left->location, right->location);
    toggle_node_flag(this, nf_swapped);
  }
  switch (right->location.kind) {
    case LOC_REGISTER:
    case LOC_CREGISTER:
      // cmp subtracts its first operand here from the second, so the flags describe left against
      // right.
      emit_x86_register_register(A_CMP, S_L, right->location.register_high, left->location.register_high);
      jump_after_high_compare(unsigned_, shortcut);
      emit_x86_register_register(A_CMP, S_L, right->location.register_, left->location.register_);
      jump_after_low_compare();
      break;
    case LOC_REFERENCE:
    case LOC_CREFERENCE: {
      treference ref = right->location.reference;
      n386add_cg()->simplify_reference(list, ref);
      emit_x86_reference_register(A_CMP, S_L, n386add_high_reference(ref), left->location.register_high);
      jump_after_high_compare(unsigned_, shortcut);
      emit_x86_reference_register(A_CMP, S_L, ref, left->location.register_);
      jump_after_low_compare();
      release_location_temp(list, right->location);
      break;
    }
    case LOC_CONSTANT:
      emit_x86_constant_register(A_CMP, S_L, n386add_high_half(right->location.value),
                                 left->location.register_high);
      jump_after_high_compare(unsigned_, shortcut);
      if (shortcut != nullptr) {
        current_cg->jump_always(list, shortcut);
      } else {
        emit_x86_constant_register(A_CMP, S_L, n386add_low_half(right->location.value), left->location.register_);
        jump_after_low_compare();
      }
      break;
    default:
      report_internal_error(200203282);
  }
}

// ---------------------------------------------------------------------------
// Class record

namespace {

tbinopnode* n386add_new_operator(tnodetype nodetype, tnode* left, tnode* right) {
  return new ti386addnode(nodetype, left, right);
}

// The functions in the record create an empty node, fill an empty node from a unit file, and build
// an operator from two operands. The record has static storage because addnode_class keeps
// pointing to it.
taddnode_class n386add_record{
    {{ti386addnode::static_class(), []() -> tnode* { return new ti386addnode(tnode_empty); },
      [](tnodetype t, Tcompilerqxufile& f) { return finish_loading_node(new ti386addnode(tnode_empty), t, f); }},
     n386add_new_operator}};

}  // namespace

void register_n386add_classes() { addnode_class = &n386add_record; }

}  // namespace qxc
