// The type-aware code generator's operations and comparisons with memory
// and bit-field operands: each is reduced to the register forms.
#include "codegen/cgobj.h"
#include "codegen/hlcgobj.h"
#include "driver/messageout.h"

namespace qxc {

namespace {

bool hlcgops_is_unary(topcg op) { return op == OP_NEG || op == OP_NOT; }

}  // namespace

void thlcgobj::operation_constant_reference(TAsmList* list, topcg op, tdef* def, aint value, const treference& ref) {
  const TRegister r = new_integer_register(list, def);
  load_reference_to_register(list, def, def, ref, r);
  operation_constant_register(list, op, def, value, r);
  store_register_to_reference(list, def, def, r, ref);
}

void thlcgobj::operation_register_reference(TAsmList* list, topcg op, tdef* def, TRegister r, const treference& ref) {
  const TRegister t = new_integer_register(list, def);
  load_reference_to_register(list, def, def, ref, t);
  // A unary operation works on the loaded value alone.
  operation_register_register(list, op, def, hlcgops_is_unary(op) ? t : r, t);
  store_register_to_reference(list, def, def, t, ref);
}

void thlcgobj::operation_reference_register(TAsmList* list, topcg op, tdef* def, const treference& ref, TRegister r) {
  if (hlcgops_is_unary(op)) {
    load_reference_to_register(list, def, def, ref, r);
    operation_register_register(list, op, def, r, r);
    return;
  }
  const TRegister t = new_integer_register(list, def);
  load_reference_to_register(list, def, def, ref, t);
  operation_register_register(list, op, def, t, r);
}

void thlcgobj::operation_constant_register_bitfield(TAsmList* list, topcg op, tdef* def, tdef* fielddef, aint value,
                                                    const tsubsetregister& sreg) {
  const TRegister r = new_integer_register(list, def);
  load_register_bitfield_to_register(list, fielddef, def, sreg, r);
  operation_constant_register(list, op, def, value, r);
  store_register_to_register_bitfield(list, def, fielddef, r, sreg);
}

void thlcgobj::operation_constant_memory_bitfield(TAsmList* list, topcg op, tdef* def, tdef* fielddef, aint value,
                                                  const tsubsetreference& sref) {
  const TRegister r = new_integer_register(list, def);
  load_memory_bitfield_to_register(list, fielddef, def, sref, r);
  operation_constant_register(list, op, def, value, r);
  store_register_to_memory_bitfield(list, def, fielddef, r, sref);
}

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

void thlcgobj::operation_reference_location(TAsmList* list, topcg op, tdef* def, const treference& ref,
                                            const tlocation& loc) {
  if (is_integer_register_kind(loc.kind)) {
    operation_reference_register(list, op, def, ref, loc.register_);
  } else if (loc.kind == LOC_SUBSETREG || loc.kind == LOC_CSUBSETREG) {
    const TRegister t = new_integer_register(list, def);
    load_register_bitfield_to_register(list, def, def, loc.sreg, t);
    operation_reference_register(list, op, def, ref, t);
    store_register_to_register_bitfield(list, def, def, t, loc.sreg);
  } else if (is_subset_reference_kind(loc.kind)) {
    const TRegister t = new_integer_register(list, def);
    load_memory_bitfield_to_register(list, def, def, loc.sref, t);
    operation_reference_register(list, op, def, ref, t);
    store_register_to_memory_bitfield(list, def, def, t, loc.sref);
  } else if (is_memory_kind(loc.kind)) {
    const TRegister t = new_integer_register(list, def);
    load_reference_to_register(list, def, def, ref, t);
    operation_register_reference(list, op, def, t, loc.reference);
  } else {
    report_internal_error(2010120429);
  }
}

void thlcgobj::compare_constant_reference_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, aint value,
                                                     const treference& ref, TAsmLabel* label) {
  const TRegister r = new_register_matching_def(list, def);
  load_reference_to_register(list, def, def, ref, r);
  compare_constant_register_and_branch(list, def, cmp, value, r, label);
}

void thlcgobj::compare_reference_register_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, const treference& ref,
                                                     TRegister r, TAsmLabel* label) {
  const TRegister t = new_integer_register(list, def);
  load_reference_to_register(list, def, def, ref, t);
  compare_register_register_and_branch(list, def, cmp, t, r, label);
}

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

void thlcgobj::compare_reference_location_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, const treference& ref,
                                                     const tlocation& loc, TAsmLabel* label) {
  if (loc.kind == LOC_CONSTANT) {
    compare_constant_reference_and_branch(list, def, swapped_comparison(cmp), static_cast<aint>(loc.value), ref,
                                          label);
  } else if (is_integer_register_kind(loc.kind)) {
    compare_reference_register_and_branch(list, def, cmp, ref, loc.register_, label);
  } else if (loc.kind == LOC_SUBSETREG || loc.kind == LOC_CSUBSETREG) {
    const TRegister r = new_integer_register(list, def);
    load_reference_to_register(list, def, def, ref, r);
    compare_register_bitfield_register_and_branch(list, def, def, swapped_comparison(cmp), loc.sreg, r, label);
  } else if (is_subset_reference_kind(loc.kind)) {
    const TRegister r = new_integer_register(list, def);
    load_reference_to_register(list, def, def, ref, r);
    compare_memory_bitfield_register_and_branch(list, def, def, swapped_comparison(cmp), loc.sref, r, label);
  } else if (is_memory_kind(loc.kind)) {
    const TRegister r = new_integer_register(list, def);
    load_reference_to_register(list, def, def, loc.reference, r);
    compare_reference_register_and_branch(list, def, cmp, ref, r, label);
  } else {
    report_internal_error(2010120432);
  }
}

void thlcgobj::compare_register_location_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, TRegister r,
                                                    const tlocation& loc, TAsmLabel* label) {
  compare_location_register_and_branch(list, def, swapped_comparison(cmp), loc, r, label);
}

}  // namespace qxc
