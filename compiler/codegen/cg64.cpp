// The 64-bit pair generator's generic three-operand forms and bit-packed
// field operations; every other slot belongs to the 32-bit back end.
#include "codegen/cg64.h"

#include "driver/messageout.h"
#include "driver/rtlprocess.h"

namespace qxc {

#if defined(QXC_CPU_I386)

// Supplies the 64-bit operations that can be composed from simpler pair operations, each pair
// being two 32-bit registers. The simpler operations stop with an abstract-method run-time error
// here, so the composed ones work only on a generator that replaces the ones they call.
// Three-operand forms copy one operand to the destination and then operate on it in place.
// Operations on bit-packed fields load the field into a new pair, change it there and store it
// back. The two location dispatchers at the end choose a copy routine by the kind of location.
tcg64* current_cg64 = nullptr;

namespace {

// Because this never returns, a slot with a result, such as simplify_constant_operation, can
// consist of this call alone without a return statement.
[[noreturn]] void cg64_abstract() { run_time_error(rte_abstract_method); }

bool cg64_shares_register(tregister64 a, tregister64 b) {
  // All four combinations are compared because a register may be the low half of one pair and the
  // high half of the other. For a = (r1, r2) and b = (r2, r3) only the test of a.reghi against
  // b.reglo matches, yet writing b would still change a.
  return a.reglo == b.reglo || a.reglo == b.reghi || a.reghi == b.reglo || a.reghi == b.reghi;
}


}  // namespace

tregister64 tcg64::new_register_pair(TAsmList* list) {
  // The halves are two separate 32-bit allocations, low first, so code using the pair must not
  // assume that the registers are neighbours.
  TRegister low = current_cg->new_integer_register(list, OS_32);
  TRegister high = current_cg->new_integer_register(list, OS_32);
  return make_register_pair(low, high);
}

// From here to emit_range_check each slot only raises the abstract-method error. A generator must
// replace the loads, stores, moves and in-place operations that the composed methods below rely
// on, or the first such call ends the run.
void tcg64::store_constant_to_reference(TAsmList*, std::int64_t, const treference&) { cg64_abstract(); }
void tcg64::store_register_pair_to_reference(TAsmList*, tregister64, const treference&) { cg64_abstract(); }
void tcg64::load_reference_to_register_pair(TAsmList*, const treference&, tregister64) { cg64_abstract(); }
void tcg64::move_register_pair_to_register_pair(TAsmList*, tregister64, tregister64) { cg64_abstract(); }
void tcg64::load_constant_to_register_pair(TAsmList*, std::int64_t, tregister64) { cg64_abstract(); }
void tcg64::load_location_to_register_pair(TAsmList*, const tlocation&, tregister64) { cg64_abstract(); }
void tcg64::store_location_to_reference(TAsmList*, const tlocation&, const treference&) { cg64_abstract(); }
void tcg64::load_constant_to_location(TAsmList*, std::int64_t, const tlocation&) { cg64_abstract(); }
void tcg64::store_register_pair_to_location(TAsmList*, tregister64, const tlocation&) { cg64_abstract(); }
void tcg64::load_subset_reference_to_register_pair(TAsmList*, const tsubsetreference&, tregister64) {
  cg64_abstract();
}
void tcg64::store_register_pair_to_subset_reference(TAsmList*, tregister64, const tsubsetreference&) {
  cg64_abstract();
}
void tcg64::store_constant_to_subset_reference(TAsmList*, std::int64_t, const tsubsetreference&) {
  cg64_abstract();
}
void tcg64::copy_reference_to_subset_reference(TAsmList*, const treference&, const tsubsetreference&) {
  cg64_abstract();
}
void tcg64::copy_subset_reference_to_subset_reference(TAsmList*, const tsubsetreference&,
                                                      const tsubsetreference&) {
  cg64_abstract();
}
void tcg64::copy_subset_reference_to_reference(TAsmList*, const tsubsetreference&, const treference&) {
  cg64_abstract();
}
void tcg64::store_high_half_to_reference(TAsmList*, TRegister, const treference&) { cg64_abstract(); }
void tcg64::store_low_half_to_reference(TAsmList*, TRegister, const treference&) { cg64_abstract(); }
void tcg64::load_high_half_from_reference(TAsmList*, const treference&, TRegister) { cg64_abstract(); }
void tcg64::load_low_half_from_reference(TAsmList*, const treference&, TRegister) { cg64_abstract(); }
void tcg64::load_high_half_from_location(TAsmList*, const tlocation&, TRegister) { cg64_abstract(); }
void tcg64::load_low_half_from_location(TAsmList*, const tlocation&, TRegister) { cg64_abstract(); }
void tcg64::operation_reference_register_pair(TAsmList*, topcg, TCgSize, const treference&, tregister64) {
  cg64_abstract();
}
void tcg64::operation_register_pair_register_pair(TAsmList*, topcg, TCgSize, tregister64, tregister64) {
  cg64_abstract();
}
void tcg64::operation_register_pair_reference(TAsmList*, topcg, TCgSize, tregister64, const treference&) {
  cg64_abstract();
}
void tcg64::operation_constant_register_pair(TAsmList*, topcg, TCgSize, std::int64_t, tregister64) {
  cg64_abstract();
}
void tcg64::operation_constant_reference(TAsmList*, topcg, TCgSize, std::int64_t, const treference&) {
  cg64_abstract();
}
void tcg64::operation_constant_location(TAsmList*, topcg, TCgSize, std::int64_t, const tlocation&) {
  cg64_abstract();
}
void tcg64::operation_register_pair_location(TAsmList*, topcg, TCgSize, tregister64, const tlocation&) {
  cg64_abstract();
}
void tcg64::operation_location_register_pair(TAsmList*, topcg, TCgSize, const tlocation&, tregister64) {
  cg64_abstract();
}
void tcg64::load_register_pair_to_parameter(TAsmList*, tregister64, const TCGPara&) { cg64_abstract(); }
void tcg64::load_constant_to_parameter(TAsmList*, std::int64_t, const TCGPara&) { cg64_abstract(); }
void tcg64::load_reference_to_parameter(TAsmList*, const treference&, const TCGPara&) { cg64_abstract(); }
void tcg64::load_location_to_parameter(TAsmList*, const tlocation&, const TCGPara&) { cg64_abstract(); }
void tcg64::move_register_pair_to_mm_register(TAsmList*, TCgSize, tregister64, TRegister) { cg64_abstract(); }
void tcg64::move_mm_register_to_register_pair(TAsmList*, TCgSize, TRegister, tregister64) { cg64_abstract(); }
bool tcg64::simplify_constant_operation(TAsmList*, topcg&, std::int64_t&, tregister64&) { cg64_abstract(); }
void tcg64::emit_range_check(TAsmList*, const tlocation&, tdef*, tdef*) { cg64_abstract(); }

// Computes in destination: source is copied there first and the constant is then applied in place.
// The constant occupies no register, so unlike the form with two register pairs this one needs no
// overlap test against destination.
void tcg64::operation_constant_register_pair_to_register_pair(TAsmList* list, topcg op, TCgSize size,
                                                              std::int64_t value, tregister64 source,
                                                              tregister64 destination) {
  move_register_pair_to_register_pair(list, source, destination);
  operation_constant_register_pair(list, op, size, value, destination);
}

// The result is source2 combined with source1, in that order: source2 is copied to the working
// pair and source1 is applied to it. Swapping the two would matter for operations that are not
// commutative, such as subtraction.
void tcg64::operation_register_pair_register_pair_to_register_pair(TAsmList* list, topcg op, TCgSize size,
                                                                   tregister64 source1, tregister64 source2,
                                                                   tregister64 destination) {
  // Destination can be the working pair only if writing it leaves source1 intact. Sharing
  // registers with source2 does not force the detour, since source2 is not read again after the
  // move.
  if (!cg64_shares_register(source1, destination)) {
    move_register_pair_to_register_pair(list, source2, destination);
    operation_register_pair_register_pair(list, op, size, source1, destination);
    return;
  }
  // Here the early move would clobber source1. With source1 = (r1, r2) and destination = (r2, r5),
  // copying source2 into destination overwrites r2 before the operation reads it. Working in a new
  // pair delays every write to destination until source1 has been used.
  tregister64 t = new_register_pair(list);
  move_register_pair_to_register_pair(list, source2, t);
  operation_register_pair_register_pair(list, op, size, source1, t);
  move_register_pair_to_register_pair(list, t, destination);
}

// The unnamed flag has no influence on the code generated here; the work is that of the unchecked
// form.
void tcg64::operation_constant_register_pair_to_register_pair_checked(TAsmList* list, topcg op, TCgSize size,
                                                                      std::int64_t value, tregister64 source,
                                                                      tregister64 destination, bool,
                                                                      tlocation& overflow) {
  // LOC_VOID tells the caller that this form yields no overflow location, so there is nothing to
  // test afterwards.
  overflow.kind = LOC_VOID;
  operation_constant_register_pair_to_register_pair(list, op, size, value, source, destination);
}

// Like the checked constant form, this ignores the flag and sets the overflow location to
// LOC_VOID. Overlap between source1 and destination is still handled, because the unchecked form
// does the work.
void tcg64::operation_register_pair_register_pair_to_register_pair_checked(TAsmList* list, topcg op, TCgSize size,
                                                                           tregister64 source1,
                                                                           tregister64 source2,
                                                                           tregister64 destination, bool,
                                                                           tlocation& overflow) {
  overflow.kind = LOC_VOID;
  operation_register_pair_register_pair_to_register_pair(list, op, size, source1, source2, destination);
}

// A bit-packed field cannot be operated on in place here, so its value goes through a new pair.
// The field is the operand being changed and value is the one applied to it; the final store
// writes the result back through the same sref.
void tcg64::operation_constant_subset_reference(TAsmList* list, topcg op, TCgSize size, std::int64_t value,
                                                const tsubsetreference& sref) {
  tregister64 t = new_register_pair(list);
  load_subset_reference_to_register_pair(list, sref, t);
  operation_constant_register_pair(list, op, size, value, t);
  store_register_pair_to_subset_reference(list, t, sref);
}

// The operation targets the temporary pair, with the caller's pair only as its source operand, so
// the result reaches the field and not the caller's registers.
void tcg64::operation_register_pair_subset_reference(TAsmList* list, topcg op, TCgSize size, tregister64 pair,
                                                     const tsubsetreference& sref) {
  tregister64 t = new_register_pair(list);
  load_subset_reference_to_register_pair(list, sref, t);
  operation_register_pair_register_pair(list, op, size, pair, t);
  store_register_pair_to_subset_reference(list, t, sref);
}

// The memory operand is applied directly to the loaded field, so only one temporary pair is
// allocated. It is read after the field has been loaded and before the field is written back.
void tcg64::operation_reference_subset_reference(TAsmList* list, topcg op, TCgSize size, const treference& ref,
                                                 const tsubsetreference& sref) {
  tregister64 t = new_register_pair(list);
  load_subset_reference_to_register_pair(list, sref, t);
  operation_reference_register_pair(list, op, size, ref, t);
  store_register_pair_to_subset_reference(list, t, sref);
}

// Each kind of source has its own copy routine, and a kind that matches no test is an internal
// error. For registers, the pair is put together from register_ as the low half and register_high
// as the high half.
void tcg64::store_location_to_subset_reference(TAsmList* list, const tlocation& loc, const tsubsetreference& sref) {
  if (loc.kind == LOC_CONSTANT) store_constant_to_subset_reference(list, loc.value, sref);
  else if (is_integer_register_kind(loc.kind))
    store_register_pair_to_subset_reference(list, make_register_pair(loc.register_, loc.register_high), sref);
  else if (is_subset_reference_kind(loc.kind)) copy_subset_reference_to_subset_reference(list, loc.sref, sref);
  else if (is_memory_kind(loc.kind)) copy_reference_to_subset_reference(list, loc.reference, sref);
  else report_internal_error(2006082210);
}

// The reverse direction, with the field as source. There is no branch for LOC_CONSTANT because a
// constant can supply a value but cannot receive one.
void tcg64::load_subset_reference_to_location(TAsmList* list, const tsubsetreference& sref, const tlocation& loc) {
  if (is_integer_register_kind(loc.kind))
    load_subset_reference_to_register_pair(list, sref, make_register_pair(loc.register_, loc.register_high));
  else if (is_subset_reference_kind(loc.kind)) copy_subset_reference_to_subset_reference(list, sref, loc.sref);
  else if (is_memory_kind(loc.kind)) copy_subset_reference_to_reference(list, sref, loc.reference);
  else report_internal_error(2006082211);
}

#endif

}  // namespace qxc
