// The type-aware code generator's operations and comparisons with memory
// and bit-field operands: each is reduced to the register forms.
#include <vector>

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "symbols/defutil.h"
#include "driver/rtlprocess.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// Turns operations and comparisons on memory, bit-field and vector operands into a load, a
// register operation and, where the operand is also the destination, a store back. The location
// forms dispatch on the kind of the tlocation and hand over to the narrower forms. The last part
// turns a boolean node into jumps to a true and a false label and rewrites the node's location to
// match. Operations name the source before the destination, and comparisons read the second
// operand as the left side of the relation.
bool hlcgops_is_unary(topcg op) { return op == OP_NEG || op == OP_NOT; }

// Stands in as the body of operations that have no generic reduction, so reaching one stops with a
// run-time error instead of silently emitting nothing.
[[noreturn]] void hlcgops_abstract() { run_time_error(rte_abstract_method); }

}  // namespace

// Generic form without overflow detection: it performs the plain operation, and want_overflow must
// be false.
void thlcgobj::operation_constant_register_to_register_checked(TAsmList* list, topcg op, tdef* def, aint value,
                                                               TRegister source, TRegister destination,
                                                               bool want_overflow, tlocation& overflow) {
  // The overflow location is set before the test, so the caller gets a defined LOC_VOID, meaning
  // there is no overflow result to check.
  overflow.kind = LOC_VOID;
  if (want_overflow) report_internal_error(2010122910);
  operation_constant_register_to_register(list, op, def, value, source, destination);
}

// Follows the same contract as the constant form, with a separate error number to tell the two
// apart.
void thlcgobj::operation_register_register_to_register_checked(TAsmList* list, topcg op, tdef* def,
                                                               TRegister source1, TRegister source2,
                                                               TRegister destination, bool want_overflow,
                                                               tlocation& overflow) {
  overflow.kind = LOC_VOID;
  if (want_overflow) report_internal_error(2010122911);
  operation_register_register_to_register(list, op, def, source1, source2, destination);
}

// Bit scans, storing flags, overflow checks and the vector register operation cannot be built from
// the other operations here, so a code generator that needs them must supply its own.
void thlcgobj::bit_scan_register(TAsmList*, bool, tdef*, tdef*, TRegister, TRegister) { hlcgops_abstract(); }
void thlcgobj::flags_to_reference(TAsmList*, tdef*, const TResFlags&, const treference&) { hlcgops_abstract(); }
void thlcgobj::emit_overflow_check(TAsmList*, const tlocation&, tdef*) { hlcgops_abstract(); }
void thlcgobj::emit_overflow_check_with_location(TAsmList*, const tlocation&, tdef*, const tlocation&) {
  hlcgops_abstract();
}
void thlcgobj::mm_operation_register_register(TAsmList*, topcg, tdef*, TRegister, TRegister, pmmshuffle) {
  hlcgops_abstract();
}

// The shuffle is applied once, by the load into t; r is both the second operand and the
// destination.
void thlcgobj::mm_operation_reference_register(TAsmList* list, topcg op, tdef* def, const treference& ref,
                                               TRegister r, pmmshuffle shuffle) {
  const TRegister t = new_mm_register(list, def);
  load_reference_to_mm_register(list, def, def, ref, t, shuffle);
  // The loaded value is already in place: the operation moves no elements.
  if (shuffle_reorders(shuffle)) {
    std::vector<std::uint8_t> in_place = in_place_shuffle_copy(shuffle);
    // The in-place copy is passed because the original shuffle would move the elements a second
    // time. The vector owns the bytes behind the pointer, so it has to live until the call
    // returns.
    mm_operation_register_register(list, op, def, t, r, reinterpret_cast<tmmshuffle*>(in_place.data()));
  } else {
    mm_operation_register_register(list, op, def, t, r, shuffle);
  }
}

// Accepts vector registers and memory only; an operand of another kind has to be loaded by the
// caller first.
void thlcgobj::mm_operation_location_register(TAsmList* list, topcg op, tdef* def, const tlocation& loc,
                                              TRegister r, pmmshuffle shuffle) {
  if (is_mm_register_kind(loc.kind))
    mm_operation_register_register(list, op, def, loc.register_, r, shuffle);
  else if (is_memory_kind(loc.kind))
    mm_operation_reference_register(list, op, def, loc.reference, r, shuffle);
  else
    report_internal_error(2012071201);
}

// Read, modify, write: memory is loaded into t, r is applied to t, and t is stored back. r itself
// is only a source.
void thlcgobj::mm_operation_register_reference(TAsmList* list, topcg op, tdef* def, TRegister r,
                                               const treference& ref, pmmshuffle shuffle) {
  const TRegister t = new_mm_register(list, def);
  load_reference_to_mm_register(list, def, def, ref, t, shuffle);
  if (shuffle_reorders(shuffle)) {
    // One in-place copy serves both the operation and the store, since t already holds its
    // elements in their final order after the load. The vector must outlive both calls.
    std::vector<std::uint8_t> in_place_bytes = in_place_shuffle_copy(shuffle);
    auto* in_place = reinterpret_cast<tmmshuffle*>(in_place_bytes.data());
    mm_operation_register_register(list, op, def, r, t, in_place);
    store_mm_register_to_reference(list, def, def, t, ref, in_place);
  } else {
    mm_operation_register_register(list, op, def, r, t, shuffle);
    store_mm_register_to_reference(list, def, def, t, ref, shuffle);
  }
}

// The generic unaligned and stack-temp forms treat the reference as ordinary memory and forward
// every argument unchanged.
void thlcgobj::store_register_to_unaligned_reference(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                                     const treference& ref) {
  store_register_to_reference(list, fromdef, todef, r, ref);
}
void thlcgobj::load_unaligned_reference_to_register(TAsmList* list, tdef* fromdef, tdef* todef,
                                                    const treference& ref, TRegister r) {
  load_reference_to_register(list, fromdef, todef, ref, r);
}
void thlcgobj::store_register_to_stack_temp(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                            const treference& ref) {
  store_register_to_reference(list, fromdef, todef, r, ref);
}
void thlcgobj::store_constant_to_stack_temp(TAsmList* list, tdef* def, aint value, const treference& ref) {
  store_constant_to_reference(list, def, value, ref);
}
void thlcgobj::load_stack_temp_to_register(TAsmList* list, tdef* fromdef, tdef* todef, const treference& ref,
                                           TRegister r) {
  load_reference_to_register(list, fromdef, todef, ref, r);
}
// The stack-temp forms above go through plain loads and stores and keep no state of their own, so
// there is nothing to undo here.
void thlcgobj::discard_stack_temp(TAsmList*, const treference&) {}
void thlcgobj::copy_block_unaligned(TAsmList* list, tdef* def, const treference& source,
                                    const treference& destination) {
  copy_block(list, def, source, destination);
}
// Retyping emits no code and leaves the register or reference as it is; the pointer's type has no
// effect on its representation at this level.
void thlcgobj::retype_pointer_register(TAsmList*, tdef*, tdef*, TRegister&) {}
void thlcgobj::retype_reference(TAsmList*, tdef*, tdef*, treference&) {}

// Works on a copy in r and writes it back. With OP_SUB, value 3 and memory holding 10, r is loaded
// with 10, becomes 7, and 7 is stored.
void thlcgobj::operation_constant_reference(TAsmList* list, topcg op, tdef* def, aint value, const treference& ref) {
  const TRegister r = new_integer_register(list, def);
  load_reference_to_register(list, def, def, ref, r);
  operation_constant_register(list, op, def, value, r);
  store_register_to_reference(list, def, def, r, ref);
}

// The loaded value must be in the destination register t, because t is what gets stored; r is left
// unchanged for the caller.
void thlcgobj::operation_register_reference(TAsmList* list, topcg op, tdef* def, TRegister r, const treference& ref) {
  const TRegister t = new_integer_register(list, def);
  load_reference_to_register(list, def, def, ref, t);
  // A unary operation works on the loaded value alone.
  operation_register_register(list, op, def, hlcgops_is_unary(op) ? t : r, t);
  store_register_to_reference(list, def, def, t, ref);
}

// The result stays in r and memory is only read. For a unary operation the old content of r does
// not matter.
void thlcgobj::operation_reference_register(TAsmList* list, topcg op, tdef* def, const treference& ref, TRegister r) {
  if (hlcgops_is_unary(op)) {
    // Loading straight into r saves a temporary: the operation has a single operand, so nothing in
    // r needs to be kept.
    load_reference_to_register(list, def, def, ref, r);
    operation_register_register(list, op, def, r, r);
    return;
  }
  // A binary operation still needs the old value of r as its second operand, so the memory operand
  // goes to a separate register.
  const TRegister t = new_integer_register(list, def);
  load_reference_to_register(list, def, def, ref, t);
  operation_register_register(list, op, def, t, r);
}

// The field is extracted into a full register of type def, changed there and inserted again.
// fielddef describes the value inside the field and def the width of the calculation, which is why
// the two swap places between load and store.
void thlcgobj::operation_constant_register_bitfield(TAsmList* list, topcg op, tdef* def, tdef* fielddef, aint value,
                                                    const tsubsetregister& sreg) {
  const TRegister r = new_integer_register(list, def);
  load_register_bitfield_to_register(list, fielddef, def, sreg, r);
  operation_constant_register(list, op, def, value, r);
  store_register_to_register_bitfield(list, def, fielddef, r, sreg);
}

// Differs from the register form only in where the field lives; the extract and insert steps go
// through the memory bit-field accessors.
void thlcgobj::operation_constant_memory_bitfield(TAsmList* list, topcg op, tdef* def, tdef* fielddef, aint value,
                                                  const tsubsetreference& sref) {
  const TRegister r = new_integer_register(list, def);
  load_memory_bitfield_to_register(list, fielddef, def, sref, r);
  operation_constant_register(list, op, def, value, r);
  store_register_to_memory_bitfield(list, def, fielddef, r, sref);
}

// t holds the extracted field and is also the destination. For OP_NEG and OP_NOT it is the source
// too, so r is ignored.
void thlcgobj::operation_register_register_bitfield(TAsmList* list, topcg op, tdef* def, tdef* fielddef, TRegister r,
                                                    const tsubsetregister& sreg) {
  const TRegister t = new_integer_register(list, def);
  load_register_bitfield_to_register(list, fielddef, def, sreg, t);
  operation_register_register(list, op, def, hlcgops_is_unary(op) ? t : r, t);
  store_register_to_register_bitfield(list, def, fielddef, t, sreg);
}

void thlcgobj::operation_register_memory_bitfield(TAsmList* list, topcg op, tdef* def, tdef* fielddef, TRegister r,
                                                  const tsubsetreference& sref) {
  const TRegister t = new_integer_register(list, def);
  load_memory_bitfield_to_register(list, fielddef, def, sref, t);
  operation_register_register(list, op, def, hlcgops_is_unary(op) ? t : r, t);
  store_register_to_memory_bitfield(list, def, fielddef, t, sref);
}

// ref is the source operand and loc receives the result. Bit-field destinations are unpacked to a
// register, operated on and packed again.
void thlcgobj::operation_reference_location(TAsmList* list, topcg op, tdef* def, const treference& ref,
                                            const tlocation& loc) {
  if (is_integer_register_kind(loc.kind)) {
    operation_reference_register(list, op, def, ref, loc.register_);
  } else if (is_subset_register_kind(loc.kind)) {
    const TRegister t = new_integer_register(list, def);
    // def is passed for both the field and the register type, because the location form receives
    // no separate field type.
    load_register_bitfield_to_register(list, def, def, loc.sreg, t);
    operation_reference_register(list, op, def, ref, t);
    store_register_to_register_bitfield(list, def, def, t, loc.sreg);
  } else if (is_subset_reference_kind(loc.kind)) {
    const TRegister t = new_integer_register(list, def);
    load_memory_bitfield_to_register(list, def, def, loc.sref, t);
    operation_reference_register(list, op, def, ref, t);
    store_register_to_memory_bitfield(list, def, def, t, loc.sref);
  } else if (is_memory_kind(loc.kind)) {
    // With both operands in memory the source is loaded first; the register-to-memory form then
    // does the read, modify and write on the destination.
    const TRegister t = new_integer_register(list, def);
    load_reference_to_register(list, def, def, ref, t);
    operation_register_reference(list, op, def, t, loc.reference);
  } else {
    report_internal_error(2010120429);
  }
}

// Unlike the other comparisons here, this one asks for a register that matches def instead of
// always an integer register.
void thlcgobj::compare_constant_reference_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, aint value,
                                                     const treference& ref, TAsmLabel* label) {
  const TRegister r = new_register_matching_def(list, def);
  load_reference_to_register(list, def, def, ref, r);
  compare_constant_register_and_branch(list, def, cmp, value, r, label);
}

// Keeps the operand order of the caller, memory first and r second; exchanging them would reverse
// an ordering test such as less-than.
void thlcgobj::compare_reference_register_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, const treference& ref,
                                                     TRegister r, TAsmLabel* label) {
  const TRegister t = new_integer_register(list, def);
  load_reference_to_register(list, def, def, ref, t);
  compare_register_register_and_branch(list, def, cmp, t, r, label);
}

// The mirror of the form above: r stays first and the loaded value second, so cmp needs no change.
void thlcgobj::compare_register_reference_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, TRegister r,
                                                     const treference& ref, TAsmLabel* label) {
  const TRegister t = new_integer_register(list, def);
  load_reference_to_register(list, def, def, ref, t);
  compare_register_register_and_branch(list, def, cmp, r, t, label);
}

void thlcgobj::compare_register_bitfield_register_and_branch(TAsmList* list, tdef* fielddef, tdef* def, TOpCmp cmp,
                                                             const tsubsetregister& sreg, TRegister r,
                                                             TAsmLabel* label) {
  const TRegister t = new_integer_register(list, def);
  load_register_bitfield_to_register(list, fielddef, def, sreg, t);
  compare_register_register_and_branch(list, def, cmp, t, r, label);
}

void thlcgobj::compare_memory_bitfield_register_and_branch(TAsmList* list, tdef* fielddef, tdef* def, TOpCmp cmp,
                                                           const tsubsetreference& sref, TRegister r,
                                                           TAsmLabel* label) {
  const TRegister t = new_integer_register(list, def);
  load_memory_bitfield_to_register(list, fielddef, def, sref, t);
  compare_register_register_and_branch(list, def, cmp, t, r, label);
}

// Branches when loc cmp ref holds. Some of the helpers used take the two operands the other way
// round, and those calls need the swapped comparison; equality tests are unaffected by the swap.
void thlcgobj::compare_reference_location_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, const treference& ref,
                                                     const tlocation& loc, TAsmLabel* label) {
  if (loc.kind == LOC_CONSTANT) {
    // The constant form puts the memory value on the left. For a constant 5 and less-than, 5 < ref
    // becomes ref > 5.
    compare_constant_reference_and_branch(list, def, swapped_comparison(cmp), static_cast<aint>(loc.value), ref,
                                          label);
  } else if (is_integer_register_kind(loc.kind)) {
    compare_reference_register_and_branch(list, def, cmp, ref, loc.register_, label);
  } else if (is_subset_register_kind(loc.kind)) {
    const TRegister r = new_integer_register(list, def);
    load_reference_to_register(list, def, def, ref, r);
    // The bit-field is the first operand of this helper while ref was first here, so the relation
    // is swapped to keep its meaning.
    compare_register_bitfield_register_and_branch(list, def, def, swapped_comparison(cmp), loc.sreg, r, label);
  } else if (is_subset_reference_kind(loc.kind)) {
    const TRegister r = new_integer_register(list, def);
    load_reference_to_register(list, def, def, ref, r);
    compare_memory_bitfield_register_and_branch(list, def, def, swapped_comparison(cmp), loc.sref, r, label);
  } else if (is_memory_kind(loc.kind)) {
    // Only loc is loaded here; ref is loaded by the called form, which keeps the order and so
    // takes cmp unchanged.
    const TRegister r = new_integer_register(list, def);
    load_reference_to_register(list, def, def, loc.reference, r);
    compare_reference_register_and_branch(list, def, cmp, ref, r, label);
  } else {
    report_internal_error(2010120432);
  }
}

// Reduces to the location-first form by exchanging the operands, which requires the mirrored
// relation.
void thlcgobj::compare_register_location_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, TRegister r,
                                                    const tlocation& loc, TAsmLabel* label) {
  compare_location_register_and_branch(list, def, swapped_comparison(cmp), loc, r, label);
}

// ---------------------------------------------------------------------------
// Boolean nodes as jumps.

namespace {

// Node properties are reached through this table of accessors, which must be installed before any
// boolean node is turned into jumps.
const tnodejumpaccess& hlcgops_node_access() {
  if (node_jump_access == nullptr) report_internal_error(2026122851);
  return *node_jump_access;
}

// Puts the current position back however the jump code is left.
class hlcgops_position_guard {
 public:
  // The position is saved on construction, so the guard has to exist before the position is
  // changed.
  hlcgops_position_guard() : saved_(current_file_position) {}
  ~hlcgops_position_guard() { current_file_position = saved_; }
  // A copy would write the saved position back a second time, at the end of its own lifetime.
  hlcgops_position_guard(const hlcgops_position_guard&) = delete;
  hlcgops_position_guard& operator=(const hlcgops_position_guard&) = delete;

 private:
  tfileposinfo saved_;
};

}  // namespace

// Emits jumps so that control reaches true_label or false_label; neither label is placed here, so
// the caller has to emit both. A node with an error is left alone, including its location.
void thlcgobj::branch_on_boolean_node(TAsmList* list, tnode* node, TAsmLabel* true_label, TAsmLabel* false_label) {
  const tnodejumpaccess& access = hlcgops_node_access();
  if (access.has_error(node)) return;
  // Declared before the node's position becomes current; the other way round it would save and
  // restore the wrong position.
  hlcgops_position_guard position;
  access.make_position_current(node);
  tdef* def = access.result_type(node);
  if (def == nullptr || !is_boolean_type(def)) report_internal_error(2011010419);
  tlocation& loc = access.location(node);
  bool value = false;
  if (access.boolean_constant(node, value)) {
    // A constant needs one unconditional jump and its location is not looked at.
    jump_always(list, value ? true_label : false_label);
  } else if (loc.kind == LOC_JUMP) {
    // The node has already been compiled into jumps to its own labels. Where these are the
    // requested ones nothing is needed; otherwise the old label is placed and forwards to the new
    // one.
    if (loc.true_label != true_label) {
      emit_label(list, loc.true_label);
      // This jump also keeps the true path from running into the old false label placed next.
      jump_always(list, true_label);
    }
    if (loc.false_label != false_label) {
      emit_label(list, loc.false_label);
      jump_always(list, false_label);
    }
  } else if (loc.kind == LOC_FLAGS) {
    // The flags are consumed first, before other code can change them; the false jump is reached
    // only when the condition does not hold.
    jump_on_flags(list, loc.resflags, true_label);
    // The conditional jump was the last use of the flags, so their register is released after it
    // and not before.
    current_cg->mark_register_released(list, make_register(R_SPECIALREGISTER, 0, R_SUBNONE));
    jump_always(list, false_label);
  } else if (is_integer_register_kind(loc.kind) || is_memory_kind(loc.kind) || is_bitpacked_kind(loc.kind)) {
    // Any nonzero value counts as true, so both 1 and 255 branch to true_label.
    compare_constant_location_and_branch(list, def, OC_NE, 0, loc, true_label);
    jump_always(list, false_label);
  } else {
    access.print_tree(node);
    report_internal_error(2011010418);
  }
  // Comes last because loc refers to the node's own location, which the cases above still read.
  // From here on the node is LOC_JUMP with the requested labels.
  make_jump_location(loc, true_label, false_label);
}

// Picks the labels itself. A node that is already LOC_JUMP keeps its own, so the call below finds
// them equal and emits no forwarding jumps; otherwise a fresh pair is created.
void thlcgobj::evaluate_boolean_node_as_jump(TAsmList* list, tnode* node) {
  const tlocation& loc = hlcgops_node_access().location(node);
  TAsmLabel* true_label = nullptr;
  TAsmLabel* false_label = nullptr;
  if (loc.kind == LOC_JUMP) {
    true_label = loc.true_label;
    false_label = loc.false_label;
  } else {
    current_asmdata->create_jump_label(true_label);
    current_asmdata->create_jump_label(false_label);
  }
  branch_on_boolean_node(list, node, true_label, false_label);
}

}  // namespace qxc
