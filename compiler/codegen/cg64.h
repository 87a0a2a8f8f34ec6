// The 64-bit pair generator of the 32-bit compiler: the interface of the
// operations on 64-bit integers in two 32-bit registers, with the generic
// three-operand forms; the 32-bit back end supplies the rest.
//
// `tcg64`, the interface of the 64-bit pair generator of the i386 compiler
// with its three-operand forms and bit-packed field operations, and
// `current_cg64`.
#pragma once

#include "codegen/cgbase.h"
#include "codegen/cgobj.h"
#include "driver/pasbase.h"

namespace qxc {

// Declares the operations by which 64-bit integers are handled as pairs of 32-bit registers when
// the target is i386. A value can come from a constant, a memory reference, a bit field, a
// register pair or a general location, and the methods move it between these, combine it with an
// operation, pass it as a parameter or range-check it. The virtual methods are the points a
// derived generator can override, while the bit-field arithmetic at the end is fixed and takes its
// scratch registers from `new_register_pair`. Each method receives the instruction list to work
// on, so the class declares no data of its own.
class TAsmList;
class TCGPara;
class tdef;

#if defined(QXC_CPU_I386)
// The type and `current_cg64` exist only under QXC_CPU_I386, so code shared with the 64-bit
// targets must place each use of them under the same condition or it does not compile there.
class tcg64 : public TObject {
  QXC_CLASS(tcg64, TObject)

  virtual void store_constant_to_reference(TAsmList* list, std::int64_t value, const treference& ref);
  virtual void store_register_pair_to_reference(TAsmList* list, tregister64 pair, const treference& ref);
  virtual void load_reference_to_register_pair(TAsmList* list, const treference& ref, tregister64 pair);
  virtual void move_register_pair_to_register_pair(TAsmList* list, tregister64 source, tregister64 destination);
  // Constants travel as `std::int64_t` and not as `aint`, which is 32 bits wide on this target and
  // would drop the upper half. The value 0x0000000100000002, for example, has 2 as its low half
  // and 1 as its high half.
  virtual void load_constant_to_register_pair(TAsmList* list, std::int64_t value, tregister64 pair);
  virtual void load_location_to_register_pair(TAsmList* list, const tlocation& loc, tregister64 pair);
  virtual void store_location_to_reference(TAsmList* list, const tlocation& loc, const treference& ref);
  virtual void load_constant_to_location(TAsmList* list, std::int64_t value, const tlocation& loc);
  virtual void store_register_pair_to_location(TAsmList* list, tregister64 pair, const tlocation& loc);
  // No type is passed along, so the sign of a field shorter than 64 bits can only be known from
  // `sref.signed_field`. Whoever builds the record must set it, or a negative field value cannot
  // be told from a large positive one.
  virtual void load_subset_reference_to_register_pair(TAsmList* list, const tsubsetreference& sref,
                                                      tregister64 pair);
  // A nonzero `bit_index_register` in `sref` means that the field's position is known only at run
  // time, so an override cannot rely on `start_bit` alone.
  virtual void store_register_pair_to_subset_reference(TAsmList* list, tregister64 pair,
                                                       const tsubsetreference& sref);
  virtual void store_constant_to_subset_reference(TAsmList* list, std::int64_t value,
                                                  const tsubsetreference& sref);
  virtual void copy_reference_to_subset_reference(TAsmList* list, const treference& ref,
                                                  const tsubsetreference& sref);
  virtual void copy_subset_reference_to_subset_reference(TAsmList* list, const tsubsetreference& source,
                                                         const tsubsetreference& destination);
  virtual void copy_subset_reference_to_reference(TAsmList* list, const tsubsetreference& sref,
                                                  const treference& ref);
  // The half operations take a single `TRegister` because one half fills a 32-bit register. i386
  // is little-endian: for a 64-bit value at offset 8, the low half lies at offset 8 and the high
  // half at offset 12.
  virtual void store_high_half_to_reference(TAsmList* list, TRegister r, const treference& ref);
  virtual void store_low_half_to_reference(TAsmList* list, TRegister r, const treference& ref);
  virtual void load_high_half_from_reference(TAsmList* list, const treference& ref, TRegister r);
  virtual void load_low_half_from_reference(TAsmList* list, const treference& ref, TRegister r);
  // Unlike the reference form, this one has to look at `loc.kind` first, as the union inside the
  // location is valid only for the variant that `kind` names.
  virtual void load_high_half_from_location(TAsmList* list, const tlocation& loc, TRegister r);
  virtual void load_low_half_from_location(TAsmList* list, const tlocation& loc, TRegister r);
  virtual void operation_reference_register_pair(TAsmList* list, topcg op, TCgSize size, const treference& ref,
                                                 tregister64 pair);
  // `size` accompanies the operation because OS_64 and OS_S64 are both eight bytes wide and differ
  // only in signedness, which a register pair does not record.
  virtual void operation_register_pair_register_pair(TAsmList* list, topcg op, TCgSize size, tregister64 source,
                                                     tregister64 destination);
  virtual void operation_register_pair_reference(TAsmList* list, topcg op, TCgSize size, tregister64 pair,
                                                 const treference& ref);
  virtual void operation_constant_register_pair(TAsmList* list, topcg op, TCgSize size, std::int64_t value,
                                                tregister64 pair);
  virtual void operation_constant_reference(TAsmList* list, topcg op, TCgSize size, std::int64_t value,
                                            const treference& ref);
  virtual void operation_constant_location(TAsmList* list, topcg op, TCgSize size, std::int64_t value,
                                           const tlocation& loc);
  virtual void operation_register_pair_location(TAsmList* list, topcg op, TCgSize size, tregister64 pair,
                                                const tlocation& loc);
  virtual void operation_location_register_pair(TAsmList* list, topcg op, TCgSize size, const tlocation& loc,
                                                tregister64 pair);
  virtual void operation_constant_register_pair_to_register_pair(TAsmList* list, topcg op, TCgSize size,
                                                                 std::int64_t value, tregister64 source,
                                                                 tregister64 destination);
  // destination := source2 op source1.
  virtual void operation_register_pair_register_pair_to_register_pair(TAsmList* list, topcg op, TCgSize size,
                                                                      tregister64 source1, tregister64 source2,
                                                                      tregister64 destination);
  // `overflow` is a non-const reference, so the location record itself can be filled in for the
  // caller, unlike the `const tlocation&` parameters elsewhere, which only name an operand.
  virtual void operation_constant_register_pair_to_register_pair_checked(TAsmList* list, topcg op, TCgSize size,
                                                                         std::int64_t value, tregister64 source,
                                                                         tregister64 destination, bool set_flags,
                                                                         tlocation& overflow);
  virtual void operation_register_pair_register_pair_to_register_pair_checked(
      TAsmList* list, topcg op, TCgSize size, tregister64 source1, tregister64 source2, tregister64 destination,
      bool set_flags, tlocation& overflow);
  // `TCGPara` is only forward-declared here, which is enough for a reference. Code that looks
  // inside the parameter location must include its full definition.
  virtual void load_register_pair_to_parameter(TAsmList* list, tregister64 pair, const TCGPara& location);
  virtual void load_constant_to_parameter(TAsmList* list, std::int64_t value, const TCGPara& location);
  virtual void load_reference_to_parameter(TAsmList* list, const treference& ref, const TCGPara& location);
  virtual void load_location_to_parameter(TAsmList* list, const tlocation& loc, const TCGPara& location);
  // `mmsize` is the vector register's size (8 bytes).
  virtual void move_register_pair_to_mm_register(TAsmList* list, TCgSize mmsize, tregister64 pair, TRegister r);
  virtual void move_mm_register_to_register_pair(TAsmList* list, TCgSize mmsize, TRegister r, tregister64 pair);
  // Emits what it can of `pair` op `value` half by half; true when nothing
  // is left for the caller to emit.  May change all three.
  virtual bool simplify_constant_operation(TAsmList* list, topcg& op, std::int64_t& value, tregister64& pair);
  virtual void emit_range_check(TAsmList* list, const tlocation& loc, tdef* from_def, tdef* to_def);

  // Operations on bit-packed 64-bit fields, through a new pair.
  void operation_constant_subset_reference(TAsmList* list, topcg op, TCgSize size, std::int64_t value,
                                           const tsubsetreference& sref);
  // Not virtual, so a call through a `tcg64*` runs this class's version whatever the generator's
  // dynamic type. A back end changes its effect through the virtual methods, not by redeclaring
  // it.
  void operation_register_pair_subset_reference(TAsmList* list, topcg op, TCgSize size, tregister64 pair,
                                                const tsubsetreference& sref);
  void operation_reference_subset_reference(TAsmList* list, topcg op, TCgSize size, const treference& ref,
                                            const tsubsetreference& sref);
  void store_location_to_subset_reference(TAsmList* list, const tlocation& loc, const tsubsetreference& sref);
  void load_subset_reference_to_location(TAsmList* list, const tsubsetreference& sref, const tlocation& loc);

 protected:
  // Protected, so derived generators can obtain scratch pairs too, while outside callers have to
  // bring their own registers.
  tregister64 new_register_pair(TAsmList* list);
};

// The pair generator of the routine body being compiled; nil between bodies.
extern tcg64* current_cg64;
#endif

}  // namespace qxc
