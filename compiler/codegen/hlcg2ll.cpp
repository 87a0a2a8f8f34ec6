// The bridge from the type-aware code generator to the low-level one.
#include "codegen/hlcg2ll.h"

#include "codegen/cg128.h"
#include "codegen/cg64.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/parabase.h"
#include "codegen/tgobj.h"
#include "driver/messageout.h"
#include "symbols/defutil.h"
#include "symbols/symtype.h"

namespace qxc {

namespace {

// The size with which a location of one type is read as another.
TCgSize hlcg2ll_location_read_size(tdef* fromdef, tdef* todef, const tlocation& loc) {
  // Types are compared by identity, so two separate definitions of equal width count as different.
  // With one and the same type the location's own size is kept; otherwise the target type decides
  // how much is read, so an 8-byte location read as a 4-byte type is read with the 4-byte size.
  return fromdef == todef ? loc.size : tcgsize_of_type(todef);
}

// The size a vector register holds a value of the type in.
TCgSize hlcg2ll_vector_size(thlcg2ll* hl, tdef* def, TRegister r) {
  // The call goes through the virtual method, so a derived generator that changes the mapping
  // changes it for every vector move and load built on this helper. A type whose vector size is
  // OS_64 gives OS_F64 when r is a vector register and stays OS_64 when it is not.
  return hl->float_size_for_mm_register(r, vector_tcgsize_of_type(def));
}

}  // namespace

// Set-up and tear-down each use the generator that current_cg names at the moment of the call. It
// must therefore be set before the first and still name the same generator at the second.
void thlcg2ll::set_up_register_allocators() { current_cg->set_up_register_allocators(); }
void thlcg2ll::tear_down_register_allocators() { current_cg->tear_down_register_allocators(); }

// The value is passed on at full aint width; only the size argument tells the low-level generator
// how much of it matters.
void thlcg2ll::load_constant_to_register(TAsmList* list, tdef* def, aint value, TRegister r) {
  current_cg->load_constant_to_register(list, tcgsize_of_type(def), value, r);
}
void thlcg2ll::store_constant_to_reference(TAsmList* list, tdef* def, aint value, const treference& ref) {
  current_cg->store_constant_to_reference(list, tcgsize_of_type(def), value, ref);
}
// Two sizes are handed down, the one the register holds and the one memory takes. Where they
// differ, the low-level store does the conversion; nothing is widened or cut here.
void thlcg2ll::store_register_to_reference(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                           const treference& ref) {
  current_cg->store_register_to_reference(list, tcgsize_of_type(fromdef), tcgsize_of_type(todef), r, ref);
}
void thlcg2ll::move_register_to_register(TAsmList* list, tdef* fromdef, tdef* todef, TRegister source,
                                         TRegister destination) {
  current_cg->move_register_to_register(list, tcgsize_of_type(fromdef), tcgsize_of_type(todef), source,
                                        destination);
}
// The first size describes memory and the second the register, so loading a 1-byte type into a
// 4-byte one asks for a 1-byte read and a 4-byte result. Swapping them would read the wrong number
// of bytes.
void thlcg2ll::load_reference_to_register(TAsmList* list, tdef* fromdef, tdef* todef, const treference& ref,
                                          TRegister r) {
  current_cg->load_reference_to_register(list, tcgsize_of_type(fromdef), tcgsize_of_type(todef), ref, r);
}
// Both types are ignored: an address has the same width whatever it points at, so the low-level
// call takes no size.
void thlcg2ll::load_address_to_register(TAsmList* list, tdef*, tdef*, const treference& ref, TRegister r) {
  current_cg->load_address_to_register(list, ref, r);
}
void thlcg2ll::copy_reference_to_reference(TAsmList* list, tdef* fromdef, tdef* todef, const treference& source,
                                           const treference& destination) {
  current_cg->copy_reference_to_reference(list, tcgsize_of_type(fromdef), tcgsize_of_type(todef), source,
                                          destination);
}
// The low-level generator knows nothing of types, so the length is fixed here as the type's byte
// size. The low-level call takes the length last, after both references.
void thlcg2ll::copy_block(TAsmList* list, tdef* def, const treference& source, const treference& destination) {
  current_cg->copy_block(list, source, destination, def->byte_size());
}

// The low-level calls take the width from loc.size; def is used only on the bit-packed path. In
// the i386 build the 64-bit test has to come first, since a bit-packed field of that size would
// otherwise take the bit-packed branch.
void thlcg2ll::load_constant_to_location(TAsmList* list, tdef* def, aint value, const tlocation& loc) {
#if defined(QXC_CPU_I386)
  // A 64-bit destination takes both halves, a bit-packed field too.
  if (loc.size == OS_64 || loc.size == OS_S64)
    current_cg64->load_constant_to_location(list, value, loc);
  else
#endif
  if (is_bitpacked_kind(loc.kind))
    thlcgobj::load_constant_to_location(list, def, value, loc);
  else
    current_cg->load_constant_to_location(list, value, loc);
}

void thlcg2ll::store_register_to_location(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                          const tlocation& loc) {
  // A bit-packed location does not cover whole addressable bytes, so the inherited code, which
  // still has both types, must handle it before any operand size is chosen.
  if (is_bitpacked_kind(loc.kind)) {
    thlcgobj::store_register_to_location(list, fromdef, todef, r, loc);
    return;
  }
  // The size chosen below describes the value in r, not the destination; loc brings its own size
  // to the low-level store.
  TCgSize size;
  // Floating-point types are kept out of this shortcut even when both types are the same, because
  // r is then described by an integer size of equal width and not by the size recorded in the
  // location.
  if (fromdef == todef && fromdef->def_kind != floatdef) {
    size = loc.size;
  } else {
    // The width comes from the source type alone. A 4-byte floating-point value held in r is
    // stored with the integer size for 4 bytes, so its bits move unchanged.
    const aint bytes = fromdef->byte_size();
    // Sixteen bytes is chosen by hand as OS_128; every other width goes through integer_tcgsize.
    size = bytes == 16 ? OS_128 : integer_tcgsize(bytes);
  }
  current_cg->store_register_to_location(list, size, r, loc);
}

void thlcg2ll::load_location_to_register(TAsmList* list, tdef* fromdef, tdef* todef, const tlocation& loc,
                                         TRegister r) {
  // On the low-level path fromdef matters only through the identity test in the size helper: same
  // type, the location's size; different type, the size of todef.
  if (is_bitpacked_kind(loc.kind))
    thlcgobj::load_location_to_register(list, fromdef, todef, loc, r);
  else
    current_cg->load_location_to_register(list, hlcg2ll_location_read_size(fromdef, todef, loc), loc, r);
}

void thlcg2ll::store_location_to_reference(TAsmList* list, tdef* fromdef, tdef* todef, const tlocation& loc,
                                           const treference& ref) {
  // The width written follows the same rule as a load into a register: loc.size when both types
  // are the same definition, otherwise the size of todef. The reference itself carries no operand
  // size.
  if (is_bitpacked_kind(loc.kind))
    thlcgobj::store_location_to_reference(list, fromdef, todef, loc, ref);
  else
    current_cg->store_location_to_reference(list, hlcg2ll_location_read_size(fromdef, todef, loc), loc, ref);
}

void thlcg2ll::operation_constant_register(TAsmList* list, topcg op, tdef* def, aint value, TRegister r) {
  current_cg->operation_constant_register(list, op, tcgsize_of_type(def), value, r);
}
void thlcg2ll::operation_register_register(TAsmList* list, topcg op, tdef* def, TRegister source,
                                           TRegister destination) {
  current_cg->operation_register_register(list, op, tcgsize_of_type(def), source, destination);
}
// The source and destination registers are separate arguments, so the caller can keep the source
// value; the two-operand forms above name only one register for both the input and the result.
void thlcg2ll::operation_constant_register_to_register(TAsmList* list, topcg op, tdef* def, aint value,
                                                       TRegister source, TRegister destination) {
  current_cg->operation_constant_register_to_register(list, op, tcgsize_of_type(def), value, source, destination);
}
// The operand order source1, source2 is handed down unchanged. It matters for operations that do
// not commute, such as subtraction and shifts.
void thlcg2ll::operation_register_register_to_register(TAsmList* list, topcg op, tdef* def, TRegister source1,
                                                       TRegister source2, TRegister destination) {
  current_cg->operation_register_register_to_register(list, op, tcgsize_of_type(def), source1, source2,
                                                      destination);
}
// def reaches only the bit-packed path. The low-level form has no size argument and works from the
// location alone, so loc.size must already be right for the operation.
void thlcg2ll::operation_constant_location(TAsmList* list, topcg op, tdef* def, aint value,
                                           const tlocation& loc) {
  if (is_bitpacked_kind(loc.kind))
    thlcgobj::operation_constant_location(list, op, def, value, loc);
  else
    current_cg->operation_constant_location(list, op, value, loc);
}
void thlcg2ll::operation_register_location(TAsmList* list, topcg op, tdef* def, TRegister r,
                                           const tlocation& loc) {
  if (is_bitpacked_kind(loc.kind))
    thlcgobj::operation_register_location(list, op, def, r, loc);
  else
    current_cg->operation_register_location(list, op, r, loc);
}

// cmp is passed through as it is, signed or unsigned; the type contributes only the operand size.
// The caller must have picked a condition that suits the signedness of the type.
void thlcg2ll::compare_constant_register_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, aint value,
                                                    TRegister r, TAsmLabel* label) {
  current_cg->compare_constant_register_and_branch(list, tcgsize_of_type(def), cmp, value, r, label);
}
void thlcg2ll::compare_register_register_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, TRegister r1,
                                                    TRegister r2, TAsmLabel* label) {
  current_cg->compare_register_register_and_branch(list, tcgsize_of_type(def), cmp, r1, r2, label);
}
void thlcg2ll::compare_constant_location_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, aint value,
                                                    const tlocation& loc, TAsmLabel* label) {
  // Unlike the operations on locations, the low-level comparison is given a size, taken from def
  // and not from loc.size.
  if (is_bitpacked_kind(loc.kind))
    thlcgobj::compare_constant_location_and_branch(list, def, cmp, value, loc, label);
  else
    current_cg->compare_constant_location_and_branch(list, tcgsize_of_type(def), cmp, value, loc, label);
}
// The location stays the first operand and the register the second. For an ordering condition,
// exchanging them would reverse the meaning of the branch.
void thlcg2ll::compare_location_register_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, const tlocation& loc,
                                                    TRegister r, TAsmLabel* label) {
  if (is_bitpacked_kind(loc.kind))
    thlcgobj::compare_location_register_and_branch(list, def, cmp, loc, r, label);
  else
    current_cg->compare_location_register_and_branch(list, tcgsize_of_type(def), cmp, loc, r, label);
}
void thlcg2ll::jump_always(TAsmList* list, TAsmLabel* label) { current_cg->jump_always(list, label); }
void thlcg2ll::jump_on_flags(TAsmList* list, const TResFlags& flags, TAsmLabel* label) {
  current_cg->jump_on_flags(list, flags, label);
}
// The type decides how wide the resulting truth value is in r; the flags themselves have no size.
void thlcg2ll::flags_to_register(TAsmList* list, tdef* def, const TResFlags& flags, TRegister r) {
  current_cg->flags_to_register(list, tcgsize_of_type(def), flags, r);
}

// The code-generation utilities install their routines at start-up; a call
// before that is a fault of the compiler.
void thlcg2ll::branch_on_boolean_node(TAsmList* list, tnode* node, TAsmLabel* true_label, TAsmLabel* false_label) {
  // The check runs before the call because the hook is a plain pointer that stays null until it is
  // installed; calling through it then would crash without a message.
  if (branch_on_boolean_location_hook == nullptr) report_internal_error(2026122851);
  branch_on_boolean_location_hook(list, node, true_label, false_label);
}
void thlcg2ll::store_incoming_parameters(TAsmList* list) {
  // Each of the three hooks is tested on its own, in the method that uses it, so having one
  // installed says nothing about the others. They share one error number, so the number alone does
  // not tell which was absent.
  if (store_incoming_parameter_values_hook == nullptr) report_internal_error(2026122851);
  store_incoming_parameter_values_hook(list);
}
// destination is a non-const reference handed straight to the hook, so the hook can rewrite the
// caller's location record. reuse is likewise passed on without being looked at here.
void thlcg2ll::store_incoming_parameter(TAsmList* list, tdef* def, const TCGPara& parameter,
                                        tlocation& destination, bool reuse) {
  if (load_parameter_from_incoming_location_hook == nullptr) report_internal_error(2026122851);
  load_parameter_from_incoming_location_hook(list, def, parameter, destination, reuse);
}

TCgSize thlcg2ll::float_size_for_mm_register(TRegister r, TCgSize size) {
  // The register's type is tested first, so the same size gives different answers: OS_32 stays
  // OS_32 for an integer register and becomes OS_F32 for a vector register.
  if (register_type_of(r) != R_MMREGISTER) return size;
  switch (size) {
    case OS_32:
      return OS_F32;
    case OS_64:
      return OS_F64;
    case OS_128:
      // The 16-byte case names the whole register, OS_M128, and not a single floating-point number
      // of 16 bytes.
      return OS_M128;
    default:
      // Sizes not listed, such as OS_F64 or OS_M128, come back as they are. Applying the mapping a
      // second time therefore changes nothing.
      return size;
  }
}

// ---------------------------------------------------------------------------
// Floating-point and vector registers.

void thlcg2ll::move_fpu_register_to_register(TAsmList* list, tdef* fromdef, tdef* todef, TRegister source,
                                             TRegister destination) {
  current_cg->move_fpu_register_to_register(list, tcgsize_of_type(fromdef), tcgsize_of_type(todef), source,
                                            destination);
}
// When the sizes differ, as for a 4-byte value in memory loaded as an 8-byte one, the pair of
// sizes is what tells the low-level generator to convert.
void thlcg2ll::load_reference_to_fpu_register(TAsmList* list, tdef* fromdef, tdef* todef, const treference& ref,
                                              TRegister r) {
  current_cg->load_reference_to_fpu_register(list, tcgsize_of_type(fromdef), tcgsize_of_type(todef), ref, r);
}
void thlcg2ll::store_fpu_register_to_reference(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                               const treference& ref) {
  current_cg->store_fpu_register_to_reference(list, tcgsize_of_type(fromdef), tcgsize_of_type(todef), r, ref);
}
// This is a separate route from copy_reference_to_reference so that differing floating-point
// formats are handled by the floating-point code and not as integers of different widths.
void thlcg2ll::copy_fpu_reference_to_reference(TAsmList* list, tdef* fromdef, tdef* todef, const treference& source,
                                               const treference& destination) {
  current_cg->copy_fpu_reference_to_reference(list, tcgsize_of_type(fromdef), tcgsize_of_type(todef), source,
                                              destination);
}
// The source type is not needed because loc already carries the size of the stored value; todef
// gives the size wanted in r.
void thlcg2ll::load_fpu_location_to_register(TAsmList* list, tdef* /*fromdef*/, tdef* todef, const tlocation& loc,
                                             TRegister r) {
  current_cg->load_location_to_fpu_register(list, tcgsize_of_type(todef), loc, r);
}
void thlcg2ll::store_fpu_register_to_location(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                              const tlocation& loc) {
  // The register's own size: the store narrows (and rounds) to the
  // location's size where the two differ.
  TCgSize size = tcgsize_of_type(fromdef != nullptr ? fromdef : todef);
  // The range test relies on the floating-point sizes lying together in the enumeration from
  // OS_F32 to OS_F128. A type that maps to an integer size outside it is turned into the
  // floating-point size of equal width: OS_64 has 8 bytes, so float_tcgsize(8) is used.
  if (size < OS_F32 || size > OS_F128) size = float_tcgsize(tcgsize_byte_size[size]);
  current_cg->store_fpu_register_to_location(list, size, r, loc);
}

// Each side is mapped with its own register, so a move between two types can have a different size
// at either end.
void thlcg2ll::move_mm_register_to_register(TAsmList* list, tdef* fromdef, tdef* todef, TRegister source,
                                            TRegister destination, pmmshuffle shuffle) {
  current_cg->move_mm_register_to_register(list, hlcg2ll_vector_size(this, fromdef, source),
                                           hlcg2ll_vector_size(this, todef, destination), source, destination,
                                           shuffle);
}
// Only the register side goes through the floating-point mapping. Memory has no register type to
// test, so it keeps the plain vector size of its type.
void thlcg2ll::load_reference_to_mm_register(TAsmList* list, tdef* fromdef, tdef* todef, const treference& ref,
                                             TRegister r, pmmshuffle shuffle) {
  current_cg->load_reference_to_mm_register(list, vector_tcgsize_of_type(fromdef), hlcg2ll_vector_size(this, todef, r),
                                            ref, r, shuffle);
}
// The mirror of the load: here the source size is mapped, because the source is the register, and
// the size for memory is taken as it is.
void thlcg2ll::store_mm_register_to_reference(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                              const treference& ref, pmmshuffle shuffle) {
  current_cg->store_mm_register_to_reference(list, hlcg2ll_vector_size(this, fromdef, r), vector_tcgsize_of_type(todef),
                                             r, ref, shuffle);
}
void thlcg2ll::load_location_to_mm_register(TAsmList* list, tdef* fromdef, tdef* todef, const tlocation& loc,
                                            TRegister r, pmmshuffle shuffle) {
  // The low-level load reads the width from loc, not from fromdef, so a disagreement between them
  // would load the wrong number of bytes. It stops the compiler instead.
  if (vector_tcgsize_of_type(fromdef) != loc.size) report_internal_error(2012071226);
  // Neither a constant nor a bit-packed field can be the operand of an ordinary vector load, so
  // both are first brought into a general register.
  if (loc.kind == LOC_CONSTANT || is_bitpacked_kind(loc.kind)) {
    // Through an integer register of the location's size.
    const TRegister t = current_cg->new_integer_register(list, loc.size);
    // fromdef is given as both types so that no conversion happens on this step. For a constant
    // the size helper then returns loc.size, the very size t was allocated with.
    load_location_to_register(list, fromdef, fromdef, loc, t);
    // The change to todef happens only here: the integer side has the ordinary operand size of
    // fromdef, the vector side the mapped size for r. The shuffle is applied at this step too.
    current_cg->move_integer_register_to_mm_register(list, tcgsize_of_type(fromdef),
                                                     hlcg2ll_vector_size(this, todef, r), t, r, shuffle);
    // The value is already in r; going on would emit a second load from a location the vector load
    // cannot take.
    return;
  }
  // fromdef is not passed, which is sound only because the check above has shown that loc.size
  // stands for it.
  current_cg->load_location_to_mm_register(list, hlcg2ll_vector_size(this, todef, r), loc, r, shuffle);
}
void thlcg2ll::store_mm_register_to_location(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                             const tlocation& loc, pmmshuffle shuffle) {
  // The location is the destination here, so its size is compared with todef, where the load
  // compares with fromdef.
  if (vector_tcgsize_of_type(todef) != loc.size) report_internal_error(2012071216);
  current_cg->store_mm_register_to_location(list, hlcg2ll_vector_size(this, fromdef, r), r, loc, shuffle);
}
void thlcg2ll::load_mm_register_to_parameter(TAsmList* list, tdef* def, TRegister r, const TCGPara& para,
                                             pmmshuffle shuffle) {
  current_cg->load_mm_register_to_parameter(list, hlcg2ll_vector_size(this, def, r), r, para, shuffle);
}
void thlcg2ll::load_mm_reference_to_parameter(TAsmList* list, tdef* def, const treference& ref, const TCGPara& para,
                                              pmmshuffle shuffle) {
  current_cg->load_mm_reference_to_parameter(list, vector_tcgsize_of_type(def), ref, para, shuffle);
}
void thlcg2ll::load_mm_location_to_parameter(TAsmList* list, tdef* def, const tlocation& loc, const TCGPara& para,
                                             pmmshuffle shuffle) {
  // The low-level call takes no size of its own and relies on loc.size, so the type has to agree
  // with it before the call.
  if (vector_tcgsize_of_type(def) != loc.size) report_internal_error(2012071220);
  current_cg->load_mm_location_to_parameter(list, loc, para, shuffle);
}
// The two sides use different size functions: tcgsize_of_type for the integer register, the mapped
// vector size for the other. An 8-byte integer type can thus move as an integer size on one side
// and OS_F64 on the other.
void thlcg2ll::move_integer_register_to_mm_register(TAsmList* list, tdef* fromdef, tdef* todef, TRegister source,
                                                    TRegister destination, pmmshuffle shuffle) {
  current_cg->move_integer_register_to_mm_register(list, tcgsize_of_type(fromdef),
                                                   hlcg2ll_vector_size(this, todef, destination), source,
                                                   destination, shuffle);
}
void thlcg2ll::move_mm_register_to_integer_register(TAsmList* list, tdef* fromdef, tdef* todef, TRegister source,
                                                    TRegister destination, pmmshuffle shuffle) {
  current_cg->move_mm_register_to_integer_register(list, hlcg2ll_vector_size(this, fromdef, source),
                                                   tcgsize_of_type(todef), source, destination, shuffle);
}

// ---------------------------------------------------------------------------
// Location conversions.

void thlcg2ll::force_location_into_memory(TAsmList* list, tlocation& loc, tdef* def) {
  // A constant counts as being in a register here, although it occupies none, because it is
  // written to the temporary by the same location stores.
  const bool in_register = loc.kind == LOC_CONSTANT || is_integer_register_kind(loc.kind);
  // All remaining kinds, such as values already in memory, are left to the inherited method, and
  // no temporary is allocated for them here.
  if (!in_register && !is_fpu_register_kind(loc.kind) && !is_mm_register_kind(loc.kind)) {
    thlcgobj::force_location_into_memory(list, loc, def);
    return;
  }
  // The type is checked before the temporary is allocated and before any store is emitted.
  if (is_mm_register_kind(loc.kind)) check_vector_register_holds_float(def);
  treference temp;
  // The temporary must exist before the stores below, which all write to it. loc still describes
  // the old place of the value until they are done.
  current_tg->allocate_temp_for_type(list, memory_temp_size_of_type(def), def, tt_normal, temp);
  if (in_register) {
#if defined(QXC_CPU_I386)
    // On this processor a 64-bit integer needs two 32-bit registers, and an ordinary store handles
    // one. A 4-byte value takes the other branch.
    if (loc.size == OS_64 || loc.size == OS_S64)
      current_cg64->store_location_to_reference(list, loc, temp);
    else
      store_location_to_reference(list, def, def, loc, temp);
#else
    // With 64-bit registers the pair begins at 128 bits, so the same choice is made one size
    // higher.
    if (loc.size == OS_128 || loc.size == OS_S128)
      current_cg128->store_register_pair_location_to_reference(list, loc, temp);
    else
      store_location_to_reference(list, def, def, loc, temp);
#endif
  } else if (is_fpu_register_kind(loc.kind)) {
    // loc.size is used for both sides, so the value is written in the format it has in the
    // register, with no conversion to def.
    current_cg->store_fpu_register_to_reference(list, loc.size, loc.size, loc.register_, temp);
  } else {
    // The scalar shuffle marks the value as a single element, which fits the check above that the
    // type is a floating-point one.
    current_cg->store_mm_register_to_reference(list, loc.size, loc.size, loc.register_, temp, scalar_move_shuffle);
  }
  // The record is turned into a reference only after every store has read it. The size is carried
  // across the clearing, so the value keeps its operand size and only its place changes.
  const TCgSize size = loc.size;
  clear_reference_location(loc, LOC_REFERENCE, size, static_cast<std::uint8_t>(def->natural_alignment()),
                           tvolatilityset());
  // The assignment of temp replaces the whole reference, alignment included, so the alignment from
  // the set-up is kept aside and put back. With a natural alignment of 4 and a temporary aligned
  // to 16, the location ends up with 4.
  const std::uint8_t alignment = loc.reference.alignment;
  loc.reference = temp;
  loc.reference.alignment = alignment;
  // The volatility is cleared again for the same reason: the assignment brought in whatever the
  // temporary's reference held.
  loc.reference.volatility = tvolatilityset();
}

#if defined(QXC_CPU_I386)
void thlcg2ll::load_location_to_result_location(TAsmList* list, tdef* def, const tlocation& loc,
                                                const TCGPara& result) {
  const TCGParaLocation* part = result.first_part;
  // Signedness may differ between the two sides: OS_S64 into OS_64 still counts as a pair. A
  // 32-bit value into a 64-bit result does not, and goes to the inherited method.
  const bool pair_sizes = (loc.size == OS_64 || loc.size == OS_S64) && (result.size == OS_64 || result.size == OS_S64);
  // The null test must stay in front, since part->loc is read right after it. Only the first part
  // is inspected. Floating-point types and registers are kept out even at 8 bytes, because
  // splitting them into integer halves is not how they are returned.
  if (part != nullptr && part->loc != LOC_VOID && pair_sizes && def->def_kind != floatdef &&
      !is_fpu_register_kind(loc.kind) && !is_fpu_register_kind(part->loc) &&
      (loc.kind == LOC_CONSTANT || is_integer_register_kind(loc.kind) || is_memory_kind(loc.kind))) {
    // The pair generator has no separate routine for results here; a result is described by a
    // TCGPara just like a parameter, so the parameter load fills it.
    current_cg64->load_location_to_parameter(list, loc, result);
    return;
  }
  thlcgobj::load_location_to_result_location(list, def, loc, result);
}
#endif

// ---------------------------------------------------------------------------
// Checked operations, bit scans, overflow checks, vector operations,
// unaligned accesses.

void thlcg2ll::operation_constant_register_to_register_checked(TAsmList* list, topcg op, tdef* def, aint value,
                                                               TRegister source, TRegister destination,
                                                               bool want_overflow, tlocation& overflow) {
  current_cg->operation_constant_register_to_register_checked(list, op, tcgsize_of_type(def), value, source,
                                                              destination, want_overflow, overflow);
}
void thlcg2ll::operation_register_register_to_register_checked(TAsmList* list, topcg op, tdef* def,
                                                               TRegister source1, TRegister source2,
                                                               TRegister destination, bool want_overflow,
                                                               tlocation& overflow) {
  current_cg->operation_register_register_to_register_checked(list, op, tcgsize_of_type(def), source1, source2,
                                                              destination, want_overflow, overflow);
}
// Source and destination have separate sizes, since the bit index can be held in a register of
// another width than the value scanned. reverse selects the direction.
void thlcg2ll::bit_scan_register(TAsmList* list, bool reverse, tdef* fromdef, tdef* todef, TRegister source,
                                 TRegister destination) {
  current_cg->bit_scan_register(list, reverse, tcgsize_of_type(fromdef), tcgsize_of_type(todef), source,
                                destination);
}
void thlcg2ll::flags_to_reference(TAsmList* list, tdef* def, const TResFlags& flags, const treference& ref) {
  current_cg->flags_to_reference(list, tcgsize_of_type(def), flags, ref);
}
// The type itself is handed down and not its operand size; the low-level check takes a tdef here,
// unlike most calls in this class.
void thlcg2ll::emit_overflow_check(TAsmList* list, const tlocation& loc, tdef* def) {
  current_cg->emit_overflow_check(list, loc, def);
}
void thlcg2ll::emit_overflow_check_with_location(TAsmList* list, const tlocation& loc, tdef* def,
                                                 const tlocation& overflow) {
  // The call works from a local copy of the overflow location, so changes to the caller's record
  // while the check is being emitted do not reach it.
  const tlocation copy = overflow;
  current_cg->emit_overflow_check_with_location(list, loc, def, copy);
}
// The vector size is used without the floating-point mapping that moves apply. A type whose vector
// size is OS_64 keeps it here, where a move in a vector register would use OS_F64, so the
// operation still sees an integer element.
void thlcg2ll::mm_operation_register_register(TAsmList* list, topcg op, tdef* def, TRegister source,
                                              TRegister destination, pmmshuffle shuffle) {
  current_cg->mm_operation_register_register(list, op, vector_tcgsize_of_type(def), source, destination, shuffle);
}
void thlcg2ll::mm_operation_reference_register(TAsmList* list, topcg op, tdef* def, const treference& ref,
                                               TRegister r, pmmshuffle shuffle) {
  current_cg->mm_operation_reference_register(list, op, vector_tcgsize_of_type(def), ref, r, shuffle);
}
void thlcg2ll::mm_operation_location_register(TAsmList* list, topcg op, tdef* def, const tlocation& loc,
                                              TRegister r, pmmshuffle shuffle) {
  current_cg->mm_operation_location_register(list, op, vector_tcgsize_of_type(def), loc, r, shuffle);
}
// The operand order is reversed from the form above: the register is the source and the memory
// operand comes second.
void thlcg2ll::mm_operation_register_reference(TAsmList* list, topcg op, tdef* def, TRegister r,
                                               const treference& ref, pmmshuffle shuffle) {
  current_cg->mm_operation_register_reference(list, op, vector_tcgsize_of_type(def), r, ref, shuffle);
}
// Alignment is the only reason for this separate entry; the sizes are derived just as for the
// ordinary store. The caller has to choose it, since ref.alignment is not tested here.
void thlcg2ll::store_register_to_unaligned_reference(TAsmList* list, tdef* fromdef, tdef* todef, TRegister r,
                                                     const treference& ref) {
  current_cg->store_register_to_unaligned_reference(list, tcgsize_of_type(fromdef), tcgsize_of_type(todef), r,
                                                    ref);
}
void thlcg2ll::load_unaligned_reference_to_register(TAsmList* list, tdef* fromdef, tdef* todef,
                                                    const treference& ref, TRegister r) {
  current_cg->load_unaligned_reference_to_register(list, tcgsize_of_type(fromdef), tcgsize_of_type(todef), ref,
                                                   r);
}
void thlcg2ll::copy_block_unaligned(TAsmList* list, tdef* def, const treference& source,
                                    const treference& destination) {
  current_cg->copy_block_unaligned(list, source, destination, def->byte_size());
}

// ---------------------------------------------------------------------------
// Operations and comparisons with memory operands.

void thlcg2ll::operation_constant_reference(TAsmList* list, topcg op, tdef* def, aint value,
                                            const treference& ref) {
  current_cg->operation_constant_reference(list, op, tcgsize_of_type(def), value, ref);
}
void thlcg2ll::operation_register_reference(TAsmList* list, topcg op, tdef* def, TRegister r,
                                            const treference& ref) {
  current_cg->operation_register_reference(list, op, tcgsize_of_type(def), r, ref);
}
void thlcg2ll::operation_reference_register(TAsmList* list, topcg op, tdef* def, const treference& ref,
                                            TRegister r) {
  current_cg->operation_reference_register(list, op, tcgsize_of_type(def), ref, r);
}
void thlcg2ll::operation_reference_location(TAsmList* list, topcg op, tdef* def, const treference& ref,
                                            const tlocation& loc) {
  // The test is on loc, the second operand; ref is always ordinary memory. On the low-level path
  // the size again comes from the location and not from def.
  if (is_bitpacked_kind(loc.kind))
    thlcgobj::operation_reference_location(list, op, def, ref, loc);
  else
    current_cg->operation_reference_location(list, op, ref, loc);
}
void thlcg2ll::compare_constant_reference_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, aint value,
                                                     const treference& ref, TAsmLabel* label) {
  current_cg->compare_constant_reference_and_branch(list, tcgsize_of_type(def), cmp, value, ref, label);
}
void thlcg2ll::compare_reference_register_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, const treference& ref,
                                                     TRegister r, TAsmLabel* label) {
  current_cg->compare_reference_register_and_branch(list, tcgsize_of_type(def), cmp, ref, r, label);
}
// This is not a duplicate of the method above: the register is the first operand here and the
// reference the second, so "less than" means the register is below memory.
void thlcg2ll::compare_register_reference_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, TRegister r,
                                                     const treference& ref, TAsmLabel* label) {
  current_cg->compare_register_reference_and_branch(list, tcgsize_of_type(def), cmp, r, ref, label);
}
void thlcg2ll::compare_reference_location_and_branch(TAsmList* list, tdef* def, TOpCmp cmp, const treference& ref,
                                                     const tlocation& loc, TAsmLabel* label) {
  // Here def does supply the size on the low-level path, so it must describe both the memory
  // operand and the location.
  if (is_bitpacked_kind(loc.kind))
    thlcgobj::compare_reference_location_and_branch(list, def, cmp, ref, loc, label);
  else
    current_cg->compare_reference_location_and_branch(list, tcgsize_of_type(def), cmp, ref, loc, label);
}

}  // namespace qxc
